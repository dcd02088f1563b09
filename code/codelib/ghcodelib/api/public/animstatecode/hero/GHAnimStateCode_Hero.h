// The hero's anim-state codes: one class per state of the hero's graph, each bound to the hero's actor
// (its actor code, motion and position) when the graph is built. The ground states keep the hero on its
// feet, Jump raises it along a quarter sine, FallLoop brings it down, Die and Revival carry a fallen hero to
// its revival; Hover and DiveSlam hold it in the air, Dash, DashImpact and DashMiss carry the dash, Kick and
// KickEnd the dead hero's lunge, Pull flies it through the arc connector and TaxiDrag holds it under a
// taxi's drag. Main thread only.
#pragma once

#include "Animation/MXAnimGraph.h"
#include "Reflection/MXAttributes.h"
#include "animstatecode/GHNeutralAnimStateCode.h"
#include "animstatecode/hero/GHHeroAnimHost.h"

#include <cstdint>

class MXActorComponent_Motion;
class MXActorComponent_Object3D;
class MXActorComponent_Ragdoll;
class MXProjectData_ContactTag;

// What every hero state shares: the bound pointers (not owned) and the switch by code type. Overrides
// nothing the graph calls beyond the neutral answers.
class GHAnimStateCode_HeroBase : public GHNeutralAnimStateCode
{
public:
    GHHeroAnimHost* m_pHeroCode = nullptr;
    MXActorComponent_Motion* m_pMotion = nullptr;

protected:
    // Switches this code's graph to the state of code class T; nothing when that state is current.
    template <typename T> void GoTo() { GetAnimState()->GoToState(T::GetReflectedDataType()); }
    // Plays (or stops) a hero effect when the hero has an effects component and the effect exists.
    void PlayHeroEffect(eGHHeroEffects effect, bool restart) const;
    void PlayHeroEffectAtHero(eGHHeroEffects effect) const;
    // Each effect replicated; `pause` fades over 0 s.
    void StopHeroEffect(eGHHeroEffects effect) const;
    void PauseHeroEffect(eGHHeroEffects effect) const;
    void ReleaseHeroEffect(eGHHeroEffects effect) const;
    // The task the graph played last, fed with the hero's blend inputs.
    void FeedNewestTask() const;
    // A hero dropping through a platform while aiming down falls at least at the configured boost.
    void ApplyDropThroughBoost() const;
    // Idle, Run and Land: jump, dash request or kick from the commands, then the weapons.
    void HandleGroundInput(bool testDashAvailable);
    // Idle and Recover: the standing step (no downward speed, gravity, a double turn, the task fed); false
    // when there is nothing to update or the hero lost its footing and falls.
    bool StandStill(float dt);
    // In the air: DiveSlam while allowed with MoveDown pressed or held, else Dash.
    void DashOrDiveSlam();
    // Hover and DiveSlam: a dash press dashes (kicks when dead), else a jump press with jumps left jumps
    // again; false when neither happened.
    bool DashKickOrAirJump(GHHeroAnimHost& hero);
    // Hover and DiveSlam on leaving: the jump boots pause, the hover effect stops.
    void EndHoverEffects() const;
    // The exit of the states that hold the hero to the ground while current; lets the switch happen.
    bool ReleaseGroundSnap();
    // True when the motion is missing or skips this update.
    bool MotionSkips() const;
};

// The hero and motion members every bound hero state declares first. The hero member binds by class name:
// the hero's class family must be known by then.
template <typename T> void GHDeclareHeroStateMembers(MXReflectedTypeDeclaration<T>& declaration)
{
    GHHeroAnimHost::GetStaticType();
    MX_MEMBER(declaration, m_pHeroCode).template With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pMotion).template With<MXAttribute_XRef>();
}

#define GH_DECLARE_HERO_STATE(Class)                                                                         \
    MX_DECLARE_TYPE(Class)                                                                                   \
    MX_DECLARE_REFLECTED_TYPE(Class)

class GHAnimStateCode_Hero_Idle final : public GHAnimStateCode_HeroBase
{
    GH_DECLARE_HERO_STATE(GHAnimStateCode_Hero_Idle)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    bool HandleInput(MXInputState* input) override;
};

class GHAnimStateCode_Hero_Run final : public GHAnimStateCode_HeroBase
{
    GH_DECLARE_HERO_STATE(GHAnimStateCode_Hero_Run)
    void Reset(MXProjectData_Core_Raw_AnimationState* definition) override;
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    void OnTaskFinished(MXAnimTask* task) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    bool HandleInput(MXInputState* input) override;

    bool m_bLandedFromFall = false;        // set by FallLoop: the next entry starts with task 1
    float m_fPreviousFootstepTime = -1.0f; // play time at the last update; -1 before one and after a wrap
};

class GHAnimStateCode_Hero_Land final : public GHAnimStateCode_HeroBase
{
    GH_DECLARE_HERO_STATE(GHAnimStateCode_Hero_Land)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    void OnTaskFinished(MXAnimTask* task) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    bool HandleInput(MXInputState* input) override;
};

class GHAnimStateCode_Hero_Recover final : public GHAnimStateCode_HeroBase
{
    GH_DECLARE_HERO_STATE(GHAnimStateCode_Hero_Recover)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    bool HandleInput(MXInputState* input) override;
};

class GHAnimStateCode_Hero_LevelStart final : public GHAnimStateCode_HeroBase
{
    GH_DECLARE_HERO_STATE(GHAnimStateCode_Hero_LevelStart)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
};

class GHAnimStateCode_Hero_Victory final : public GHAnimStateCode_HeroBase
{
    GH_DECLARE_HERO_STATE(GHAnimStateCode_Hero_Victory)
    void OnTaskFinished(MXAnimTask* task) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;

    MXAnimTask* m_pCurrentTask = nullptr; // the victory task now playing, not owned
    int32_t m_iPhase = 0;                 // 0 first task, 1 second task, 2 finished
};

class GHAnimStateCode_Hero_Jump final : public GHAnimStateCode_HeroBase
{
    GH_DECLARE_HERO_STATE(GHAnimStateCode_Hero_Jump)
    void Reset(MXProjectData_Core_Raw_AnimationState* definition) override;
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    void OnTaskFinished(MXAnimTask* task) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    bool HandleInput(MXInputState* input) override;

    // The rise: h(t) = start + height * sin(t / riseTime * pi / 2), t clamped to [0, riseTime].
    static float RiseHeight(float jumpHeight, float elapsed, float riseTime);

    float m_fJumpHeight = 300.0f;
    float m_fRiseTime = 0.0f; // s, the jump clip's length
    float m_fElapsed = 0.0f;
    float m_fStartHeight = 0.0f;
    float m_fPreviousHeight = 0.0f;
};

class GHAnimStateCode_Hero_FallStart final : public GHAnimStateCode_HeroBase
{
    GH_DECLARE_HERO_STATE(GHAnimStateCode_Hero_FallStart)
};

class GHAnimStateCode_Hero_FallLoop final : public GHAnimStateCode_HeroBase
{
    GH_DECLARE_HERO_STATE(GHAnimStateCode_Hero_FallLoop)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    bool HandleInput(MXInputState* input) override;

    MXActorComponent_Object3D* m_pPosition = nullptr; // bound, not read
};

// A fallen hero: its body ragdolls (with the graph's ragdoll task), then hides at the leader and listens to
// healing, victory, camera zones and salvage only, until the health logic switches to Revival.
class GHAnimStateCode_Hero_Die final : public GHAnimStateCode_HeroBase
{
    GH_DECLARE_HERO_STATE(GHAnimStateCode_Hero_Die)
    void Reset(MXProjectData_Core_Raw_AnimationState* definition) override;
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    void OnTaskFinished(MXAnimTask* task) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;

    MXActorComponent_Object3D* m_pPosition = nullptr; // the hero's transform, bound
    MXActorComponent_Ragdoll* m_pRagdoll = nullptr;   // bound; null without one
    bool m_bDeathFinished = false;                    // the death task has ended
};

// A revived hero drops in a pod behind the leader and stands up when the pod's time is over.
class GHAnimStateCode_Hero_Revival final : public GHAnimStateCode_HeroBase
{
    GH_DECLARE_HERO_STATE(GHAnimStateCode_Hero_Revival)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    // The configured pod 75 behind the leader (in y); the wait becomes the pod's time. Nothing without a
    // leader's transform or a pod prefab.
    void SpawnDropPod();

    float m_fRevivalWait = 0.0f; // s
};

// The jump boots hold the hero up while a hover button stays down and hover time is left; with the
// equipment's flight flag the hover is free flight until the hero lands.
class GHAnimStateCode_Hero_Hover final : public GHAnimStateCode_HeroBase
{
    GH_DECLARE_HERO_STATE(GHAnimStateCode_Hero_Hover)
    void Reset(MXProjectData_Core_Raw_AnimationState* definition) override;
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    bool HandleInput(MXInputState* input) override;

    float m_fHoverTime = 0.0f; // data only: the hero's hover time rules
    float m_fTimeToEqualize = 0.5f;
    float m_fTargetHoverVel = 50.0f;
    float m_fStartVerticalSpeed = 0.0f;
    float m_fBlendTimeLeft = 0.0f; // s
    bool m_bThrustHeld = false;
    bool m_bFlying = false;
};

// Hangs the hero for the equipment's hang time, then dashes it straight down.
class GHAnimStateCode_Hero_DiveSlam final : public GHAnimStateCode_HeroBase
{
    GH_DECLARE_HERO_STATE(GHAnimStateCode_Hero_DiveSlam)
    void Reset(MXProjectData_Core_Raw_AnimationState* definition) override;
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    bool HandleInput(MXInputState* input) override;

    float m_fTimeToEqualize = 0.5f;
    float m_fTargetHoverVel = 50.0f; // held while hanging, positive up
    float m_fHangTimeLeft = 0.0f;    // s
    bool m_bHanging = false;
};

// The dash: a fast lunge sideways (or down after a dive slam or into a level) that rams what it meets.
class GHAnimStateCode_Hero_Dash final : public GHAnimStateCode_HeroBase
{
    GH_DECLARE_HERO_STATE(GHAnimStateCode_Hero_Dash)
    // Task indices by the dash's direction against the hero's facing.
    static constexpr int32_t kForward = 2;
    static constexpr int32_t kDown = 4;
    static constexpr int32_t kBackward = 6;
    static constexpr uint32_t kNoDashGroup = 0x10000u;
    // Debug-draw tag of the dash line (m_bDrawDebugInfo).
    static constexpr int32_t kDebugDashTag = 0xFF01;

    void Reset(MXProjectData_Core_Raw_AnimationState* definition) override;
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    bool HandleInput(MXInputState* input) override;
    void HandleTrigger(void* payload, MXReflectedDataType* type) override;
    // Direction, velocity, distance, defence counters and timing from the dash angle.
    void SetUpDash();
    void FireDashPattern();

    int32_t GetDirection() const { return m_iDirection; }
    float GetRemainingDistance() const { return m_fRemainingDistance; }
    float GetSlowStart() const { return m_fSlowStart; }
    float GetSlowEnd() const { return m_fSlowEnd; }
    bool HasImpact() const { return m_bImpact; }

    float m_fAxeAttackOvershoot = 200.0f;
    float m_fAxeAttackSpeed = 3000.0f;
    float m_fAxeAttackSpeedDown = 4800.0f;
    float m_fAxeAttackLengthSide = 500.0f;
    float m_fAxeAttackLengthUp = 700.0f;
    float m_fAxeAttackLengthDown = 5120.0f;
    float m_fAxeAttackLengthDiagDown = 2000.0f;
    float m_fAxeAttackDelay = 0.2f;
    float m_fSlowPortion = 0.2f;
    bool m_bDrawDebugInfo = false;

private:
    float m_fAngle = 0.0f;
    int32_t m_iDirection = 0;
    float m_fVelocityX = 0.0f;
    float m_fVelocityZ = 0.0f;
    float m_fRemainingDistance = 0.0f;
    float m_fElapsed = 0.0f;
    float m_fSlowStart = 0.0f;
    float m_fSlowEnd = 0.0f;
    float m_fEvadeTime = 0.0f;
    float m_fShockwaveTime = 0.0f;
    float m_fReflectTime = 0.0f;
    bool m_bGroundedAtStart = false;
    bool m_bImpact = false;
    bool m_bDashHeld = false;
    MXProjectData_ContactTag* m_pPhysicsTag = nullptr;
};

// The recoil after a dash rammed something: a short hang in the air, then a fall without steering.
class GHAnimStateCode_Hero_DashImpact final : public GHAnimStateCode_HeroBase
{
    GH_DECLARE_HERO_STATE(GHAnimStateCode_Hero_DashImpact)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    void OnTaskFinished(MXAnimTask* task) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;

    float m_fStunTime = 0.1f;
    float m_fOverrideTime = 0.0f;
    bool m_bGroundedAtStart = false;
    float m_fStunLeft = 0.0f;
};

// The end of a sideways dash that met nothing: the dash speed dies away into plain steering.
class GHAnimStateCode_Hero_DashMiss final : public GHAnimStateCode_HeroBase
{
    GH_DECLARE_HERO_STATE(GHAnimStateCode_Hero_DashMiss)
    void Reset(MXProjectData_Core_Raw_AnimationState* definition) override;
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    void OnTaskFinished(MXAnimTask* task) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    bool HandleInput(MXInputState* input) override;
    void HandleTrigger(void* payload, MXReflectedDataType* type) override;

    float m_fTimer_Max = 0.266f;
    MXVector3 m_vStartVelocity{0.0f, 0.0f, 0.0f};
    float m_fBlendTimeLeft = 0.0f;
    int32_t m_iDashDirection = 0;
    bool m_bAirborneAtStart = false;
    bool m_bDashHeld = false;
    bool m_bJumpRequested = false;
    MXProjectData_ContactTag* m_pPhysicsTag = nullptr;
};

// A dead hero's lunge: fires the dash pattern when it meets something.
class GHAnimStateCode_Hero_Kick final : public GHAnimStateCode_HeroBase
{
    GH_DECLARE_HERO_STATE(GHAnimStateCode_Hero_Kick)
    static constexpr float kKickSpeed = 3000.0f;

    void Reset(MXProjectData_Core_Raw_AnimationState* definition) override;
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    void HandleTrigger(void* payload, MXReflectedDataType* type) override;

    float m_fKickDistance = 100.0f;
    bool m_bDrawDebugInfo = false; // data only
    float m_fRemainingDistance = 0.0f;
    float m_fVelocityX = 0.0f;
    bool m_bHit = false;
    MXProjectData_ContactTag* m_pPhysicsTag = nullptr;
};

class GHAnimStateCode_Hero_KickEnd final : public GHAnimStateCode_HeroBase
{
    GH_DECLARE_HERO_STATE(GHAnimStateCode_Hero_KickEnd)
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    void OnTaskFinished(MXAnimTask* task) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;

    float m_fOverrideTime = 0.0f; // when not 0, the end task lasts this many seconds
};

// Flies the hero straight through the arc connector to the point beyond it in the connector's pull time,
// immune to damage in the second half, ramming what it meets with the dash pattern; ends in Hover.
class GHAnimStateCode_Hero_Pull final : public GHAnimStateCode_HeroBase
{
    GH_DECLARE_HERO_STATE(GHAnimStateCode_Hero_Pull)
    void Reset(MXProjectData_Core_Raw_AnimationState* definition) override;
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    bool AllowStateChange(MXAnimState* target) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    bool HandleInput(MXInputState* input) override;
    void HandleTrigger(void* payload, MXReflectedDataType* type) override;
    void StartPull();

    float GetPullTimeLeft() const { return m_fPullTimeLeft; }
    float GetDistanceSum() const { return m_fDistanceSum; }

private:
    float m_fPullTimeLeft = 0.0f; // s
    float m_fDistanceSum = 0.0f;  // the hero's distance to the target, summed over the updates
    MXProjectData_ContactTag* m_pPhysicsTag = nullptr;
};

// Carried by a taxi's rocket drag: while the hero hangs on the rocket the rocket carries it; otherwise it is
// held 90 below the drag target, and when the drag time is over it hops into FallLoop.
class GHAnimStateCode_Hero_TaxiDrag final : public GHAnimStateCode_HeroBase
{
    GH_DECLARE_HERO_STATE(GHAnimStateCode_Hero_TaxiDrag)
    static constexpr float kHangBelowTarget = 90.0f;
    static constexpr float kReleaseHopSpeed = 500.0f;

    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    void OnTaskFinished(MXAnimTask* task) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    bool HandleInput(MXInputState* input) override;

    MXActorComponent_Object3D* m_pPosition = nullptr; // bound, not read
};

// Registers every hero state code (and the hero class family their members name) with the type manager.
void GHDeclareHeroAnimStateCodes();
