// The generic mob's anim states, each bound to the mob's code, transform and motion when the graph is
// built. Idle is the hub that decides every frame; Move walks to the move goal the mob code keeps; Patrol
// walks back and forth on the platform; AnimatedTurn turns half round over the body's turning time. The
// attacks run the four timed phases (preparation, imminent, committed, recovery); hit stun and stagger
// react to hits; Die does the death work and removes the mob; the air states jump gaps and fall.
// Main thread only.
#pragma once

#include "Animation/MXAnimGraph.h"
#include "Geometry/MXQuaternion.h"
#include "animstatecode/GHNeutralAnimStateCode.h"
#include "projectdata/GHMobComponents.h"

class GHActorCode_GenericMob;
class GHActorComponent_ProjectileShooter;
class MXActorComponent_Effects;
class MXActorComponent_Motion;
class MXActorComponent_Object3D;
class MXActorComponent_Ragdoll;
class MXProjectData_Core_Raw_Effect;
class MXWorld;

// What every mob locomotion state shares: the bound pointers (not owned), the switch by code type and the
// common reaction to damage triggers.
class GHAnimStateCode_GenericMobBase : public GHNeutralAnimStateCode
{
public:
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;

    GHActorCode_GenericMob* m_pActorCode = nullptr;
    MXActorComponent_Object3D* m_pPosition = nullptr;
    MXActorComponent_Motion* m_pMotion = nullptr;

protected:
    void GoTo(MXReflectedDataType* state) const;
    // True when the mob code, its body and the motion are all there.
    bool Bound() const;
    // The mob's forward axis in the world.
    MXVector3 Forward() const;
    // Faces +x for a positive `x`, else -x.
    void Face(float x) const;
    // Ends the max step limit that Move and Patrol set.
    void ReleaseStepLimit() const;
    // The navigation component finds its space again where the mob now stands.
    void RefreshNavSpace() const;
};

#define GH_DECLARE_MOB_STATE(Class)                                                                          \
    MX_DECLARE_TYPE(Class)                                                                                   \
    MX_DECLARE_REFLECTED_TYPE(Class)

class GHAnimStateCode_GenericMob_Idle final : public GHAnimStateCode_GenericMobBase
{
    GH_DECLARE_MOB_STATE(GHAnimStateCode_GenericMob_Idle)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
};

class GHAnimStateCode_GenericMob_Move final : public GHAnimStateCode_GenericMobBase
{
    GH_DECLARE_MOB_STATE(GHAnimStateCode_GenericMob_Move)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;

    float m_fPreviousDistance = 0.0f;
    float m_fStuckTimer = 0.0f;
};

class GHAnimStateCode_GenericMob_Patrol final : public GHAnimStateCode_GenericMobBase
{
    GH_DECLARE_MOB_STATE(GHAnimStateCode_GenericMob_Patrol)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;

    // Gives the velocity the facing's sign, then flips at once or turns over the turning time.
    void TurnAround(const MXVector3& forward);

    float m_fPauseTimer = 0.0f;
    float m_fPauseLength = 2.0f;
    bool m_bFirstFrame = true;
};

class GHAnimStateCode_GenericMob_AnimatedTurn final : public GHAnimStateCode_GenericMobBase
{
    GH_DECLARE_MOB_STATE(GHAnimStateCode_GenericMob_AnimatedTurn)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;

    MXQuaternion m_qStart;
    MXQuaternion m_qEnd;
    float m_fTimeLeft = 0.0f;
};

class GHAnimStateCode_GenericMob_RailMove final : public GHAnimStateCode_GenericMobBase
{
    GH_DECLARE_MOB_STATE(GHAnimStateCode_GenericMob_RailMove)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
};

// ---- attacks ---------------------------------------------------------------------------------------

// The phase machine the timed attacks share: phase i plays task i of the state, fitted to the phase time
// of the attack's timing record.
class GHAnimStateCode_GenericMobAttack : public GHAnimStateCode_GenericMobBase
{
public:
    eGHAttackPhase m_ePhase = ATTACK_PREPARATION;
    float m_fCommittedTimer = -1.0f;

    // Enters the phase; with spawn, plays its task (the entry task is the graph's own).
    virtual void SetPhase(eGHAttackPhase phase, bool spawn) = 0;

protected:
    // The record the phases run on; null without one (no body or weapon).
    virtual const tGhAttackTiming* Timing() const = 0;
    // "melee", "ranged" or "charge", for warnings.
    virtual const char* AttackName() const = 0;
    // Task `phase` of the state; null with a warning when it cannot be spawned.
    MXAnimTask* SpawnPhaseTask(eGHAttackPhase phase, const MXTypeInfo* expectedType) const;
    // Fits a simple task's speed so its clip plays out in the running phase's time.
    void FitToPhase(MXAnimTask* task) const;
    // What entering the running phase does to its task; fitting it to the phase time unless a state
    // times that phase itself.
    virtual void FitPhase(MXAnimTask* task) { FitToPhase(task); }
    // Spawns the simple task of the phase, fits it and plays it.
    void PlaySimplePhase(eGHAttackPhase phase);
    float PhaseSpeed() const;
    // A ray along the direction from the eye point, as long as one frame's travel plus 200 per second;
    // true on a hit.
    bool WallAhead(const MXVector3& direction, float dt) const;
    // A wall ahead stops the mob: the committed phase gives way to the recovery, an earlier phase ends
    // the attack.
    void StopAtWall();
    // Fires the take-damage trigger of each of the actors with a hit of the body's melee damage; how many
    // took it.
    uint32_t DamageActors(const std::vector<MXActorEntry*>& actors) const;
};

class GHAnimStateCode_GenericMob_MeleeAttack final : public GHAnimStateCode_GenericMobAttack
{
    GH_DECLARE_MOB_STATE(GHAnimStateCode_GenericMob_MeleeAttack)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    void OnTaskFinished(MXAnimTask* task) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    void SetPhase(eGHAttackPhase phase, bool spawn) override;

    MXActorComponent_Effects* m_pEffects = nullptr;
    bool m_bPassedTarget = false;
    bool m_bDamageDone = false;
    float m_fDamageDelay = 0.0f;
    float m_fElapsed = 0.0f;
    bool m_bWeaponDrawn = false;

protected:
    const tGhAttackTiming* Timing() const override;
    const char* AttackName() const override { return "melee"; }
};

class GHAnimStateCode_GenericMob_RangedAttack final : public GHAnimStateCode_GenericMobAttack
{
    GH_DECLARE_MOB_STATE(GHAnimStateCode_GenericMob_RangedAttack)
    void Reset(MXProjectData_Core_Raw_AnimationState* definition) override;
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    void OnTaskFinished(MXAnimTask* task) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    void SetPhase(eGHAttackPhase phase, bool spawn) override;
    // False when it has left the state (a must-face weapon with the target behind).
    bool ComputeAim(bool faceCheck);
    void UpdateAim(MXAnimTask* task);
    // True when an element of the pattern fired.
    bool FireShot();

    GHActorComponent_ProjectileShooter* m_pShooter = nullptr;
    MXActorComponent_Effects* m_pEffectsComponent = nullptr;
    MXVector3 m_vMuzzlePoint;
    float m_fAimAngle = 0.0f; // degrees, 0 towards +x
    const MXProjectData_Core_Raw_Effect* m_pFireEffect = nullptr;
    float m_fFireEffectTimer = -1.0f;
    bool m_bRetargetPending = false;

protected:
    const tGhAttackTiming* Timing() const override;
    const char* AttackName() const override { return "ranged"; }

    void FitPhase(MXAnimTask* task) override;

private:
    void Move(float dt);
    void UpdateSingle(float dt);
    void UpdateSalvo();
};

class GHAnimStateCode_GenericMob_ChargeAttack final : public GHAnimStateCode_GenericMobAttack
{
    GH_DECLARE_MOB_STATE(GHAnimStateCode_GenericMob_ChargeAttack)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    void OnTaskFinished(MXAnimTask* task) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    void SetPhase(eGHAttackPhase phase, bool spawn) override;

    bool m_bChargeTowardsPositiveX = true;

protected:
    const tGhAttackTiming* Timing() const override;
    const char* AttackName() const override { return "charge"; }
    void FitPhase(MXAnimTask* task) override;
};

// ---- reactions and death ---------------------------------------------------------------------------

class GHAnimStateCode_GenericMob_HitStun final : public GHAnimStateCode_GenericMobBase
{
    GH_DECLARE_MOB_STATE(GHAnimStateCode_GenericMob_HitStun)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;
    // Lets go of the harpoon the mob hangs on and puts it back at its depth.
    void ReleaseHarpoon() const;

    float m_fStunTimer = 0.0f;
};

class GHAnimStateCode_GenericMob_Stagger final : public GHAnimStateCode_GenericMobBase
{
    GH_DECLARE_MOB_STATE(GHAnimStateCode_GenericMob_Stagger)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    void OnTaskFinished(MXAnimTask* task) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;
};

// Told once by the death state when a mob dies, as its loot drops (after its death effects and death
// weapon, before the kill is recorded and the ragdoll starts). `world` is the mob's world.
using GHMobDeathListener = void (*)(GHActorCode_GenericMob& mob, MXWorld* world, void* context);
void GHAddMobDeathListener(GHMobDeathListener listener, void* context);
void GHRemoveMobDeathListener(GHMobDeathListener listener, void* context);

class GHAnimStateCode_GenericMob_Die final : public GHAnimStateCode_GenericMobBase
{
    GH_DECLARE_MOB_STATE(GHAnimStateCode_GenericMob_Die)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    void OnTaskFinished(MXAnimTask* task) override;
    void OnTaskBlendOut(MXAnimTask* task) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    void HandleTrigger(void*, MXReflectedDataType*) override {}
    // Drops the mob's loot (the authority only), then tells the death listeners.
    void SpawnLoot();

    MXActorComponent_Ragdoll* m_pRagdoll = nullptr;
    GHActorComponent_ProjectileShooter* m_pShooter = nullptr;
    bool m_bDespawnEffectPending = false;
};

// ---- jumps and falls -------------------------------------------------------------------------------

class GHAnimStateCode_GenericMob_PreJump final : public GHAnimStateCode_GenericMobBase
{
    GH_DECLARE_MOB_STATE(GHAnimStateCode_GenericMob_PreJump)
    void OnTaskFinished(MXAnimTask* task) override;
};

class GHAnimStateCode_GenericMob_Jump final : public GHAnimStateCode_GenericMobBase
{
    GH_DECLARE_MOB_STATE(GHAnimStateCode_GenericMob_Jump)

    static constexpr float kFlightTime = 0.6f;
    // The launch velocity of a ballistic jump from start to end in the flight time, under the global
    // gravity; the nav links test their jumps with it too.
    static MXVector3 CalculateJumpVelocity(MXVector3 start, MXVector3 end, float flightTime);

    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    void OnTaskFinished(MXAnimTask* task) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;

    MXVector3 m_vStart;
    MXVector3 m_vLanding;
    MXVector3 m_vJumpVelocity;
    int32_t m_iJumpKind = 0; // 0 level, 1 up, 2 down: also the task played
    float m_fElapsed = 0.0f;
    uint32_t m_uiSavedQueryMask = 0;
    bool m_bHasStartAndLandAnims = false;
    float m_fFlightTime = kFlightTime;
};

class GHAnimStateCode_GenericMob_PostJump final : public GHAnimStateCode_GenericMobBase
{
    GH_DECLARE_MOB_STATE(GHAnimStateCode_GenericMob_PostJump)
    void OnTaskFinished(MXAnimTask* task) override;
};

class GHAnimStateCode_GenericMob_Fall final : public GHAnimStateCode_GenericMobBase
{
    GH_DECLARE_MOB_STATE(GHAnimStateCode_GenericMob_Fall)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;
};

class GHAnimStateCode_GenericMob_ClimbLedge final : public GHAnimStateCode_GenericMobBase
{
    GH_DECLARE_MOB_STATE(GHAnimStateCode_GenericMob_ClimbLedge)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    void OnTaskFinished(MXAnimTask* task) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;

    MXVector3 m_vStart;
    MXVector3 m_vLedge;
    uint32_t m_uiSavedQueryMask = 0;
};

class GHAnimStateCode_GenericMob_Launch final : public GHAnimStateCode_GenericMobBase
{
    GH_DECLARE_MOB_STATE(GHAnimStateCode_GenericMob_Launch)
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;
};

// Registers every mob state code (and the mob class their members name) with the type manager.
void GHDeclareGenericMobAnimStateCodes();
