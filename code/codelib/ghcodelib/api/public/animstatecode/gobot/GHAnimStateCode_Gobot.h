// The gobot's anim states, bound to the actor's generic mob code, transform, motion and gobot code. Idle
// is the hub: it attacks, waits, walks or resumes a turn. Move walks one step after the other on
// alternating feet, turning about within a step when the target is behind. AnimatedTurn finishes a turn
// that was cut short. RangedAttack runs the four timed phases with the tasks of the foot it stands on.
// Falling and dying use the generic mob's states. Main thread only.
#pragma once

#include "Geometry/MXQuaternion.h"
#include "animstatecode/GHNeutralAnimStateCode.h"
#include "projectdata/GHMobComponents.h"

class GHActorCode_GenericMob;
class GHActorCode_Gobot;
class GHActorComponent_ProjectileShooter;
class MXActorComponent_Effects;
class MXActorComponent_Motion;
class MXActorComponent_Object3D;
class MXProjectData_Core_Raw_Effect;

class GHAnimStateCode_GobotBase : public GHNeutralAnimStateCode
{
public:
    // A hit that left the mob without health starts the generic mob's death.
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;

    GHActorCode_GenericMob* m_pActorCode = nullptr;
    MXActorComponent_Object3D* m_pPosition = nullptr;
    MXActorComponent_Motion* m_pMotion = nullptr;

protected:
    virtual GHActorCode_Gobot* Gobot() const = 0;
    void GoTo(MXReflectedDataType* state) const;
    // The mob, its transform and motion are bound.
    bool Bound() const;
    // The forward axis's world x: +1 facing +x, -1 facing -x.
    float ForwardX() const;
    // 1 while the gobot stands on its other foot, else 0.
    int32_t FootVariant() const;
    MXAnimTask* Spawn(int32_t index, const MXTypeInfo* expectedType) const;
};

#define GH_DECLARE_GOBOT_STATE(Class)                                                                        \
    MX_DECLARE_TYPE(Class)                                                                                   \
    MX_DECLARE_REFLECTED_TYPE(Class)

class GHAnimStateCode_Gobot_Idle final : public GHAnimStateCode_GobotBase
{
    GH_DECLARE_GOBOT_STATE(GHAnimStateCode_Gobot_Idle)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;

    GHActorCode_Gobot* m_pGobot = nullptr;

protected:
    GHActorCode_Gobot* Gobot() const override { return m_pGobot; }
};

class GHAnimStateCode_Gobot_Move final : public GHAnimStateCode_GobotBase
{
    GH_DECLARE_GOBOT_STATE(GHAnimStateCode_Gobot_Move)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    // A step has played: the footstep, the other foot, the next step.
    void OnTaskFinished(MXAnimTask* task) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    // The next step's task, or none when the gobot attacks or has arrived.
    MXAnimTask* StartStep();

    GHActorCode_Gobot* m_pGobot = nullptr;

    float m_fStepSpeed = 0.0f;  // signed speed along x
    float m_fCurrentYaw = 0.0f; // degrees, while a turning step runs
    float m_fTargetYaw = 0.0f;
    float m_fYawRate = 0.0f; // degrees per second, signed

protected:
    GHActorCode_Gobot* Gobot() const override { return m_pGobot; }
};

class GHAnimStateCode_Gobot_AnimatedTurn final : public GHAnimStateCode_GobotBase
{
    GH_DECLARE_GOBOT_STATE(GHAnimStateCode_Gobot_AnimatedTurn)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;

    GHActorCode_Gobot* m_pGobot = nullptr;

    MXQuaternion m_qStart;
    MXQuaternion m_qEnd;
    float m_fTimeLeft = 0.0f;

protected:
    GHActorCode_Gobot* Gobot() const override { return m_pGobot; }
};

class GHAnimStateCode_Gobot_RangedAttack final : public GHAnimStateCode_GobotBase
{
    GH_DECLARE_GOBOT_STATE(GHAnimStateCode_Gobot_RangedAttack)
    void Reset(MXProjectData_Core_Raw_AnimationState* definition) override;
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    void OnTaskFinished(MXAnimTask* task) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    // Enters the phase; with spawn, plays the phase's task of the foot it stands on, skipping phases
    // without a clip up to the recovery.
    void SetPhase(eGHAttackPhase phase, bool spawn);
    // Fits a simple task to the phase time, or starts the committed timer.
    void UpdateAnimTime(MXAnimTask* task);

    GHActorComponent_ProjectileShooter* m_pShooter = nullptr;
    MXActorComponent_Effects* m_pEffectsComponent = nullptr;
    GHActorCode_Gobot* m_pGobot = nullptr;

    float m_fCommittedTimer = 0.0f;
    float m_fAimAngle = 0.0f; // degrees, 0 towards +x; fixed as the committed phase begins
    eGHAttackPhase m_ePhase = ATTACK_PREPARATION;
    MXProjectData_Core_Raw_Effect* m_pFireEffect = nullptr;
    float m_fFireEffectTimer = -1.0f;

protected:
    GHActorCode_Gobot* Gobot() const override { return m_pGobot; }

private:
    const tGhAttackTiming* Timing() const;
};

void GHDeclareGobotAnimStateCodes();
