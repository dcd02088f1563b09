// The hero's anim-state codes: one class per state of the hero's graph, each bound to the hero's actor
// (its actor code, motion and position) when the graph is built. The ground states keep the hero on its
// feet, Jump raises it along a quarter sine, FallLoop brings it down, Die and Revival carry a fallen hero to
// its revival; the dash, hover, kick, pull and taxi states are registered and bound but have no behaviour
// yet. Main thread only.
#pragma once

#include "Animation/MXAnimGraph.h"
#include "animstatecode/GHNeutralAnimStateCode.h"
#include "animstatecode/hero/GHHeroAnimHost.h"

#include <cstdint>

class MXActorComponent_Motion;
class MXActorComponent_Object3D;
class MXActorComponent_Ragdoll;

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
    // Idle, Run and Land: jump, dash request or kick from the commands, then the weapons.
    void HandleGroundInput(bool testDashAvailable);
    // Idle and Recover: the standing step (no downward speed, gravity, a double turn, the task fed); false
    // when there is nothing to update or the hero lost its footing and falls.
    bool StandStill(float dt);
    // In the air: DiveSlam while allowed with MoveDown pressed or held, else Dash.
    void DashOrDiveSlam();
    // The exit of the states that hold the hero to the ground while current; lets the switch happen.
    bool ReleaseGroundSnap();
    // True when the motion is missing or skips this update.
    bool MotionSkips() const;
};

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

// States whose behaviour comes later: bound like the others, they keep the neutral answers.
#define GH_DECLARE_HERO_STATE_WITHOUT_BEHAVIOUR(Class)                                                       \
    class Class final : public GHAnimStateCode_HeroBase                                                      \
    {                                                                                                        \
        GH_DECLARE_HERO_STATE(Class)                                                                         \
    };
GH_DECLARE_HERO_STATE_WITHOUT_BEHAVIOUR(GHAnimStateCode_Hero_Hover)
GH_DECLARE_HERO_STATE_WITHOUT_BEHAVIOUR(GHAnimStateCode_Hero_DiveSlam)
GH_DECLARE_HERO_STATE_WITHOUT_BEHAVIOUR(GHAnimStateCode_Hero_Dash)
GH_DECLARE_HERO_STATE_WITHOUT_BEHAVIOUR(GHAnimStateCode_Hero_DashImpact)
GH_DECLARE_HERO_STATE_WITHOUT_BEHAVIOUR(GHAnimStateCode_Hero_DashMiss)
GH_DECLARE_HERO_STATE_WITHOUT_BEHAVIOUR(GHAnimStateCode_Hero_Kick)
GH_DECLARE_HERO_STATE_WITHOUT_BEHAVIOUR(GHAnimStateCode_Hero_KickEnd)
GH_DECLARE_HERO_STATE_WITHOUT_BEHAVIOUR(GHAnimStateCode_Hero_Pull)
GH_DECLARE_HERO_STATE_WITHOUT_BEHAVIOUR(GHAnimStateCode_Hero_TaxiDrag)
#undef GH_DECLARE_HERO_STATE_WITHOUT_BEHAVIOUR

// Registers every hero state code (and the hero class family their members name) with the type manager.
void GHDeclareHeroAnimStateCodes();
