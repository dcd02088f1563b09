// A thrown ability object that moves by itself: a "tank" drives straight on and slides along what it meets,
// a "buzzsaw" rolls along the ground under gravity and turns back at walls, a "bouncy" one falls and
// bounces. Touching a mob fires its impact pattern through its own projectile shooter. It goes when it
// leaves the camera's view or its lifetime runs out. The thrower gives it its velocity and lifetime after
// creating it. Runs where the actor is the authority; main thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"
#include "projectdata/GHHeroClass.h"

#include <vector>

class MXActorComponent_Object3D;
class MXActorEntry;
class MXActorComponent_Trigger;
class MXPhysicsQueryInterface;
class GHProjectData_ShotPattern;

class GHActorCode_SpawnAbility final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_SpawnAbility)

    // What the movers' rays and sweeps hit: the level's geometry and bodies.
    static constexpr uint32_t kQueryFilter = 0x1C001u;

    GHActorCode_SpawnAbility() = default;
    GHActorCode_SpawnAbility(const GHActorCode_SpawnAbility&) = delete;
    GHActorCode_SpawnAbility& operator=(const GHActorCode_SpawnAbility&) = delete;
    ~GHActorCode_SpawnAbility() override;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    // Listens to the trigger shape's contacts and takes its radius; a buzzsaw without one is fatal.
    void Init_PostComponents(int32_t) override;
    // Lifetime, the view test, then one step of the mover.
    void Update(float dt) override;
    // A mob's contact beginning fires the impact pattern, every time.
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;

    // The thrower's launch: velocity in units a second, lifetime in seconds (0: until it leaves the view).
    void Launch(const MXVector3& velocity, float lifetime);

    // One step of the mover from p at velocity v through the query (null: nothing is hit); p and v are
    // updated. Pure but for the query, so the movers can be checked on their own.
    void Step(MXPhysicsQueryInterface* query, float dt, MXVector3& p, MXVector3& v);

    MXActorComponent_Trigger* m_pTriggerComponent = nullptr;   // link on the same actor
    MXActorComponent_Object3D* m_pPositionComponent = nullptr; // link on the same actor
    float m_fSpeed = 300.0f;
    float m_fGravity = 500.0f;
    float m_fTerminalVelocity = 2000.0f;
    float m_fBounceFactor = 0.8f;
    eQVNSpawnAbility m_eAbilityType = SPAWNABILITY_NONE;
    GHProjectData_ShotPattern* m_pImpactPattern = nullptr; // not owned

    // Run time.
    MXVector3 m_vVelocity{0.0f, 0.0f, 0.0f};
    float m_fLifetimeLeft = 0.0f; // 0: unlimited
    float m_fRadius = 0.0f;
    MXVector3 m_vLastHitPoint{0.0f, 0.0f, 0.0f};
    int32_t m_iImpacts = 0; // impact patterns fired
};

// Seconds a thrown ability object spawned by a shot lives at most.
constexpr float kGHThrownAbilityLifetime = 4.0f;

// The thrower's part: when the actor carries a spawn ability, it is launched along the direction at the
// speed (the ability's own `m_fSpeed` for a speed of 0 or less) for the lifetime.
void GHLaunchSpawnAbility(MXActorEntry* actor, MXVector3 direction, float speed, float lifetime);
