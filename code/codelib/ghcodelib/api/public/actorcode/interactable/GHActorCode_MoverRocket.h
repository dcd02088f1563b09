// The squid taxi: a prop that carries the party across a level. While it waits, players who come near are
// tethered to it; once primed (by a player's primary weapon, an advanced trigger or a peer's request) it
// counts down, grabs the living players, flies in a straight line at constant speed to its target with
// them attached to its bones, lets them go at their landing offsets, explodes and goes 5 s later. Its anim
// states (idle variations, grab, take-off, flight) live here too: the end of the grab starts the flight.
// Main thread only.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Geometry/MXVector3.h"
#include "actor/MXActorCallbacks.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "actortrigger/GHActorTriggers.h"
#include "animstatecode/GHNeutralAnimStateCode.h"
#include "codelib/GHReflection.h"

#include <cstdint>

class MXActorComponent_AnimationGraph;
class MXActorComponent_Motion;
class MXActorComponent_Object3D;
class MXActorComponent_Trigger;
class MXProjectData_Core_Raw_Effect;
class MXProjectData_Core_Raw_ParticleSystem;
class MXProjectData_Core_Raw_RenderShapeMesh;
class GHActorComponent_ProjectileShooter;
class GHProjectData_ShotPattern;

enum eGHMoverRocketState : int32_t
{
    MOVERROCKET_IDLE = 0,
    MOVERROCKET_PRIMING = 1,
    MOVERROCKET_GRABBING = 2,
    MOVERROCKET_FLYING = 3,
    MOVERROCKET_ARRIVED = 4,
    MOVERROCKET_FINISHED = 5,
};

class GHActorCode_MoverRocket final : public MXActorCode, public MXActorDestroyCallback
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_MoverRocket)

    static constexpr uint32_t kPlayerSlots = 4;
    static constexpr uint32_t kMotionFilterMask = 0x19E011u;
    static constexpr float kRemovalDelay = 5.0f; // s after arrival
    static constexpr float kRestingDepth = -400.0f;

    GHActorCode_MoverRocket() = default;
    GHActorCode_MoverRocket(const GHActorCode_MoverRocket&) = delete;
    GHActorCode_MoverRocket& operator=(const GHActorCode_MoverRocket&) = delete;
    // Stops listening and stops watching the linked actor.
    ~GHActorCode_MoverRocket() override;

    // Links the actor the world built just before this one when it is the ancestor the taxi is built
    // under: it goes together with the taxi.
    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override;
    void Init_PostComponents(int32_t) override;
    void Update(float dt) override;
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;
    // The linked actor went first: it is no longer held.
    void OnActorDestroyed(MXActorEntry* actor) override;
    MXActorEntry* GetOwnerActor() override { return m_pActorEntry; }

    // Primes an idle taxi (and asks the authority copy to do the same); nothing in any other state.
    void TriggerSquid();
    // A dragged player's request: the squid shot toward the flight's direction.
    void SquidShot();
    // Every present player hears the tethers end; the flags stay as they are.
    void ReleaseTethers();
    // Called by the grab anim state when the grab animation ends.
    void StartFlight() { m_eState = MOVERROCKET_FLYING; }

    eGHMoverRocketState GetState() const { return m_eState; }
    MXActorEntry* GetLinkedActor() const { return m_pLinkedActor; }

    // Designer data.
    MXActorComponent_Trigger* m_pTriggerComponent = nullptr;             // link on the same actor
    GHActorComponent_ProjectileShooter* m_pShootComponent = nullptr;     // link on the same actor
    MXActorComponent_AnimationGraph* m_pGraphComponent = nullptr;        // link on the same actor
    MXProjectData_Core_Raw_RenderShapeMesh* m_pExplodedShape = nullptr;  // not owned
    MXProjectData_Core_Raw_ParticleSystem* m_pExplosionEffect = nullptr; // not owned
    MXProjectData_Core_Raw_ParticleSystem* m_pPrimedEffect = nullptr;    // not owned
    MXProjectData_Core_Raw_Effect* m_pTelegraphEffect = nullptr;         // not owned
    GHProjectData_ShotPattern* m_pShotPattern = nullptr;                 // not owned
    GHProjectData_ShotPattern* m_pSquidProjectilePattern = nullptr;      // not owned
    float m_fHealth = 100.0f;
    float m_fExtraHealth = 0.0f;                  // 0: no early launch
    float m_fPrimeTime = 4.0f;                    // lowered once per player slot each update
    MXVector3 m_avPlayerPosition[kPlayerSlots]{}; // landing offsets from the flight's start
    MXVector3 m_vRocketTarget{0.0f, 0.0f, 0.0f};  // flight offset from the start
    float m_fTravelSpeed = 800.0f;
    float m_fTetherAttachRange = 400.0f;
    float m_fTetherDetachRange = 400.0f;
    eGHForceClass m_eImpactForce = GH_FORCECLASS_4; // data only
    float m_fForceValue = 500.0f;                   // data only

    // Run time.
    eGHMoverRocketState m_eState = MOVERROCKET_IDLE;
    float m_fCountdown = 0.0f;
    float m_fTravelTimeLeft = 0.0f;
    MXVector3 m_vStartPosition{0.0f, 0.0f, 0.0f};
    bool m_abTethered[kPlayerSlots]{};

private:
    void UpdateTethers(float dt);
    void Launch();
    void DragPlayers();
    void UpdateFlight(float dt);
    void Arrive();
    void HandleDamage(const GHActorTrigger_TakeDamage_Payload& damage);
    MXActorComponent_Object3D* Place() const;
    void Watch(MXActorEntry* actor);

    MXActorEntry* m_pLinkedActor = nullptr; // not owned; watched
    bool m_bListening = false;
};

// The squid's anim states. Idle picks a random idle variation at the end of each task and plays its entry
// task at a random speed; Idle02 returns to Idle; Grab's end starts the taxi's flight and the take-off;
// FlyStart leads into FlyLoop, which plays until the taxi is gone.
class GHAnimStateCode_SquidBase : public GHNeutralAnimStateCode
{
public:
    MXActorComponent_Object3D* m_pPosition = nullptr; // bound, not read
    MXActorComponent_Motion* m_pMotion = nullptr;     // bound, not read
    GHActorCode_MoverRocket* m_pMover = nullptr;
};

class GHAnimStateCode_Squid_Idle final : public GHAnimStateCode_SquidBase
{
    MX_DECLARE_ACTOR_TYPE(GHAnimStateCode_Squid_Idle)
    void OnTaskFinished(MXAnimTask* task) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    // Task 1 for a draw below 0.3, else task 0.
    static uint32_t ChooseVariation(float draw) { return draw < 0.3f ? 1u : 0u; }
};

class GHAnimStateCode_Squid_Idle02 final : public GHAnimStateCode_SquidBase
{
    MX_DECLARE_ACTOR_TYPE(GHAnimStateCode_Squid_Idle02)
    void OnTaskFinished(MXAnimTask* task) override;
};

class GHAnimStateCode_Squid_Grab final : public GHAnimStateCode_SquidBase
{
    MX_DECLARE_ACTOR_TYPE(GHAnimStateCode_Squid_Grab)
    void OnTaskFinished(MXAnimTask* task) override;
};

class GHAnimStateCode_Squid_FlyStart final : public GHAnimStateCode_SquidBase
{
    MX_DECLARE_ACTOR_TYPE(GHAnimStateCode_Squid_FlyStart)
    void OnTaskFinished(MXAnimTask* task) override;
};

class GHAnimStateCode_Squid_FlyLoop final : public GHAnimStateCode_SquidBase
{
    MX_DECLARE_ACTOR_TYPE(GHAnimStateCode_Squid_FlyLoop)
};
