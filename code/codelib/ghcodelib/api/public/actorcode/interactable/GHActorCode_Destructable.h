// A breakable prop: it counts its health down as it takes damage, switches its looping effects from
// healthy to damaged, and at zero health (or when told to) breaks once: the intact mesh and body go, its
// temporary nav space closes, one debris piece per part of its exploded mesh flies off here and on every
// other peer, and the actor leaves the world. It runs where the actor is the authority (hits on a replica
// are forwarded there). Main thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "actortrigger/GHActorTriggers.h"
#include "codelib/GHReflection.h"

class MXActorComponent_Effects;
class MXActorComponent_Trigger;
class MXProjectData_Core_Raw_Effect;
class MXProjectData_Core_Raw_RenderShapeMesh;

class GHActorCode_Destructable final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_Destructable)

    // The element bit of an explosive's blast stage: the one hit that breaks a force-destruction prop.
    static constexpr uint32_t kBlastElement = 0x40;

    GHActorCode_Destructable() = default;
    GHActorCode_Destructable(const GHActorCode_Destructable&) = delete;
    GHActorCode_Destructable& operator=(const GHActorCode_Destructable&) = delete;
    ~GHActorCode_Destructable() override;

    // The world never updates the prop.
    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override;
    void Update(float) override {}
    void Init_PostComponents(int32_t) override;
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;

    // Breaks the prop, the debris flying at the force times the multiplier; nothing once broken.
    void Destruct(const MXVector3& force);
    void SpawnExplodedPieces(const MXVector3& velocity);
    void RefreshStateEffects();

    MXActorComponent_Trigger* m_pTriggerComponent = nullptr; // link on the same actor
    MXActorComponent_Effects* m_pEffectComponent = nullptr;  // link on the same actor
    MXProjectData_Core_Raw_RenderShapeMesh* m_pExplodedShape = nullptr;
    MXProjectData_Core_Raw_Effect* m_pOnDestructEffect = nullptr;
    MXProjectData_Core_Raw_Effect* m_pWhileActiveEffect = nullptr;
    MXProjectData_Core_Raw_Effect* m_pWhileHealthyEffect = nullptr;
    MXProjectData_Core_Raw_Effect* m_pWhileDamagedEffect = nullptr;
    float m_fHealth = 1.0f;
    bool m_bForceDestruction = false; // only a blast breaks it
    float m_fDebrisForceMultiplier = 1000.0f;
    bool m_bIndestructible = false; // damage is ignored; Destruct still breaks it

    // Run time.
    bool m_bDestroyed = false;
    float m_fCurrentHealth = 0.0f;
    // Kept for the hero's orbital shields, which spawn destructables and animate them; never read here.
    float m_fOrbitTimer = 0.0f;
    MXVector3 m_vOrbitSpin{0.0f, 0.0f, 0.0f};

private:
    void PlayLoop(MXProjectData_Core_Raw_Effect* effect);
    void StopLoop(MXProjectData_Core_Raw_Effect* effect);
};
