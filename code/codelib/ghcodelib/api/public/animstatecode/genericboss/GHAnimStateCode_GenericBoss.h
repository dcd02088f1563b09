// The boss's anim states, bound to the boss code, transform and motion when the graph is built. Idle is
// where every attack returns (the scheduler waits for it); Fall drops a ground-bound boss until it lands;
// AnimatedTurn turns it to face the other way over its turning time; Move carries it to the move target
// the scheduler chose; the attacks run the four timed phases on the current attack's weapon; Die does the
// death work once and removes the boss after its second task. Main thread only.
#pragma once

#include "Animation/MXAnimGraph.h"
#include "Geometry/MXQuaternion.h"
#include "Geometry/MXVector3.h"
#include "animstatecode/GHNeutralAnimStateCode.h"
#include "projectdata/GHMobComponents.h"

#include <map>
#include <utility>
#include <vector>

class GHActorCode_GenericBoss;
class GHActorComponent_ProjectileShooter;
class MXActorComponent_Motion;
class MXActorComponent_Object3D;
class MXActorComponent_Effects;
class MXActorComponent_Ragdoll;
struct MXMatrix3x3;

// Turns the orientation toward the direction t by the fraction k of the shortest arc from its forward
// axis; exactly opposite directions turn about the up axis.
void GHBossTurnToward(MXMatrix3x3& orientation, const MXVector3& t, float k);

class GHAnimStateCode_GenericBossBase : public GHNeutralAnimStateCode
{
public:
    // A take-damage trigger that leaves the boss without health starts its death.
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;

    GHActorCode_GenericBoss* m_pActorCode = nullptr;
    MXActorComponent_Object3D* m_pPosition = nullptr;
    MXActorComponent_Motion* m_pMotion = nullptr;

protected:
    void GoTo(MXReflectedDataType* state) const;
    bool Bound() const;
    MXVector3 Forward() const;
    // The custom idle of the current attack when the graph has it, else idle.
    void EndAttack() const;
    bool Falls() const;
};

#define GH_DECLARE_BOSS_STATE(Class)                                                                         \
    MX_DECLARE_TYPE(Class)                                                                                   \
    MX_DECLARE_REFLECTED_TYPE(Class)

class GHAnimStateCode_GenericBoss_Idle final : public GHAnimStateCode_GenericBossBase
{
    GH_DECLARE_BOSS_STATE(GHAnimStateCode_GenericBoss_Idle)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
};

class GHAnimStateCode_GenericBoss_Fall final : public GHAnimStateCode_GenericBossBase
{
    GH_DECLARE_BOSS_STATE(GHAnimStateCode_GenericBoss_Fall)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;
};

class GHAnimStateCode_GenericBoss_AnimatedTurn final : public GHAnimStateCode_GenericBossBase
{
    GH_DECLARE_BOSS_STATE(GHAnimStateCode_GenericBoss_AnimatedTurn)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;

    MXQuaternion m_quatTurnStart;
    MXQuaternion m_quatTurnTarget;
    float m_fTurnTimeLeft = 0.0f;
};

class GHAnimStateCode_GenericBoss_Move final : public GHAnimStateCode_GenericBossBase
{
    GH_DECLARE_BOSS_STATE(GHAnimStateCode_GenericBoss_Move)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;

    float m_fLastDistance = 0.0f;
    float m_fStuckTime = 0.0f;
    float m_fMovementTolerance = 200.0f;
    MXVector3 m_vStartPosition;
    MXQuaternion m_quatStartRotation;
    float m_fStateTime = 0.0f;

private:
    void Face(float dt);
    void EndMove();
};

class GHAnimStateCode_GenericBoss_Die final : public GHAnimStateCode_GenericBossBase
{
    GH_DECLARE_BOSS_STATE(GHAnimStateCode_GenericBoss_Die)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    void OnTaskFinished(MXAnimTask* task) override;
    void OnTaskBlendOut(MXAnimTask* task) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    // A dead boss ignores further triggers.
    void HandleTrigger(void*, MXReflectedDataType*) override {}

    MXActorComponent_Ragdoll* m_pRagdoll = nullptr;
    bool m_bEntered = false;
    int32_t m_eDeathStage = 2; // 2 nothing pending, 0 first task, 1 second task, 3 queued for destruction
    bool m_bDespawnPlayed = false;

private:
    void SpawnLoot();
};

// The four timed phases on a timing record of the current attack: phase i plays task i, fitted to the
// phase's time.
class GHAnimStateCode_GenericBossAttack : public GHAnimStateCode_GenericBossBase
{
public:
    eGHAttackPhase m_ePhase = ATTACK_PREPARATION;
    float m_fStateTime = 0.0f;
    float m_fPhaseTime = 0.0f;

protected:
    virtual const tGhAttackTiming* Timing() const = 0;
    virtual const char* AttackName() const = 0;
    // Spawns, fits and plays the task of the phase (no task: a warning, the phase is still entered).
    void SetPhase(eGHAttackPhase phase, bool spawn);
    // What entering a phase does beyond the task.
    virtual void OnPhase(eGHAttackPhase) {}
    // A phase's task was spawned and is about to be fitted and played.
    virtual void OnTaskSpawned(MXAnimTask*) {}
    // Whether the committed phase times itself instead of fitting its clip.
    virtual bool TimesCommitted() const { return false; }
    float PhaseSpeed() const;
    // Turns toward the target over the pre-aim delay and back over the last part of the recovery.
    void AimAtTarget(const MXVector3& startForward, const MXQuaternion* entryOrientation);
    void DamagePlayerTeam(const std::vector<MXActorEntry*>& victims, float amount) const;
    MXVector3 TargetPosition() const;
};

class GHAnimStateCode_GenericBoss_MeleeAttack final : public GHAnimStateCode_GenericBossAttack
{
    GH_DECLARE_BOSS_STATE(GHAnimStateCode_GenericBoss_MeleeAttack)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    void OnTaskFinished(MXAnimTask* task) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;

    bool m_bStopApproach = false;
    bool m_bDamageDealt = false;
    float m_fDamageDelay = 0.0f;
    bool m_bWeaponInHand = false;

protected:
    const tGhAttackTiming* Timing() const override;
    const char* AttackName() const override { return "melee"; }
    void OnPhase(eGHAttackPhase phase) override;
};

class GHAnimStateCode_GenericBoss_ChargeAttack final : public GHAnimStateCode_GenericBossAttack
{
    GH_DECLARE_BOSS_STATE(GHAnimStateCode_GenericBoss_ChargeAttack)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    void OnTaskFinished(MXAnimTask* task) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;

    bool m_bChargePositiveX = true;
    float m_fCommittedTimer = -1.0f;
    MXQuaternion m_quatEntryOrientation;

protected:
    const tGhAttackTiming* Timing() const override;
    const char* AttackName() const override { return "charge"; }
    void OnPhase(eGHAttackPhase phase) override;
    bool TimesCommitted() const override { return true; }
};

class GHAnimStateCode_GenericBoss_RangedAttack final : public GHAnimStateCode_GenericBossAttack
{
    GH_DECLARE_BOSS_STATE(GHAnimStateCode_GenericBoss_RangedAttack)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    void OnTaskFinished(MXAnimTask* task) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;

    bool m_bSalvoActive = false;
    bool m_bRetargetSalvo = false;
    float m_fCommittedTimer = 0.0f;
    MXActorComponent_Effects* m_pEffectsComponent = nullptr;
    // Shot angle (degrees) per shooter, in the order of the attack's shooter list, so the first entry,
    // which aims a three-directional task, is the attack's first shooter and not the lowest address.
    std::vector<std::pair<GHActorComponent_ProjectileShooter*, float>> m_mapShooterAngles;
    MXVector3 m_vStartForward;

    // The angle kept for the shooter; a shooter not yet listed is added with 0.
    float& ShooterAngle(GHActorComponent_ProjectileShooter* shooter);
    void SetThreeDirectionalAim(MXAnimTask* task);

    // The clamped world shot angle (degrees) toward the target for the shooter; false when a must-face
    // weapon finds the target behind (the attack then ends).
    bool AimShooter(GHActorComponent_ProjectileShooter& shooter);
    bool FireShooter(GHActorComponent_ProjectileShooter& shooter);

protected:
    const tGhAttackTiming* Timing() const override;
    const char* AttackName() const override { return "ranged"; }
    void OnPhase(eGHAttackPhase phase) override;
    bool TimesCommitted() const override;

private:
    bool IsSalvo() const;
    void FaceAndMove(bool aim);
    void OnTaskSpawned(MXAnimTask* task) override { SetThreeDirectionalAim(task); }
};

void GHDeclareGenericBossAnimStateCodes();
