// A barrel that blows up. It soaks up damage until its health is gone or a hit shoves it hard, then primes:
// its fuse runs, a telegraph warns in the last second, and it explodes: broken mesh and particles, no more
// contacts or body, an explosion effect where it stands and its explosion shot pattern fired through its
// shooter. The shots hurt what they reach, so a barrel among them primes in turn. A shoved barrel slides
// along its push, bounces off walls and knocks into physics objects; once primed long enough, touching one
// or a strongest shove sets it off at once. The exploded barrel stays, broken. It runs where the actor is
// the authority. Main thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "actortrigger/GHActorTriggers.h"
#include "codelib/GHReflection.h"

#include <cstdint>

class GHActorComponent_ProjectileShooter;
class GHProjectData_ShotPattern;
class MXActorComponent_Trigger;
class MXProjectData_ContactTag;
class MXProjectData_Core_Raw_Effect;
class MXProjectData_Core_Raw_ParticleSystem;
class MXProjectData_Core_Raw_RenderShapeMesh;

class GHActorCode_ExplodingBarrel final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_ExplodingBarrel)

    static constexpr uint32_t kIdle = 0;
    static constexpr uint32_t kPrimed = 1;
    static constexpr uint32_t kExplosionDue = 2;
    static constexpr uint32_t kExploded = 3;
    static constexpr uint32_t kMotionFilter = 0x19E011u;

    GHActorCode_ExplodingBarrel() = default;
    GHActorCode_ExplodingBarrel(const GHActorCode_ExplodingBarrel&) = delete;
    GHActorCode_ExplodingBarrel& operator=(const GHActorCode_ExplodingBarrel&) = delete;
    ~GHActorCode_ExplodingBarrel() override;

    // The body is kinematic: the barrel's code moves it.
    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override;
    void Init_PostComponents(int32_t) override;
    // Carried motion, the fuse and the explosion.
    void Update(float dt) override;
    // Damage, physics contacts and walls.
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;

    // Starts the fuse; nothing unless idle.
    void Prime();

    MXActorComponent_Trigger* m_pTriggerComponent = nullptr;         // link on the same actor
    GHActorComponent_ProjectileShooter* m_pShootComponent = nullptr; // link on the same actor
    MXProjectData_Core_Raw_RenderShapeMesh* m_pExplodedShape = nullptr;
    MXProjectData_Core_Raw_ParticleSystem* m_pExplosionEffect = nullptr;
    MXProjectData_Core_Raw_ParticleSystem* m_pPrimedEffect = nullptr;
    MXProjectData_Core_Raw_Effect* m_pTelegraphEffect = nullptr;
    MXProjectData_Core_Raw_Effect* m_pExplode_Effect = nullptr;
    GHProjectData_ShotPattern* m_pShotPattern = nullptr;
    float m_fHealth = 0.0f; // the current health
    float m_fPrimeTime = 0.0f;
    float m_fActivationDelay = 0.0f;

    // Run time.
    uint32_t m_eBarrelState = kIdle;
    MXProjectData_ContactTag* m_pPhysicsTag = nullptr;
    float m_fFuse = 0.0f;
    float m_fActivationCountdown = 0.0f;
    bool m_bTelegraphPlayed = false;

private:
    // The push velocity the barrel moves by; zero without a force-weight component.
    MXVector3 CarriedVelocity() const;
    void Explode();
    void KnockInto(MXActorEntry* other);
};
