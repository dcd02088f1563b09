// The hero's anim states on a real graph bound to an actor: a stand-in hero code answers the states'
// questions and records what they ask of it; the test steps the graph and its input by hand.
#include "Animation/MXAnimationData.h"
#include "GHAnimStateTestGraph.h"
#include "GHNetworkTestSupport.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectedClassType.h"
#include "Rendering/MXRenderDebugManager.h"
#include "TestLog.h"
#include "TypeManager/MXTypeManager.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/MXActorTrigger_WorldGeomContact.h"
#include "animstatecode/hero/GHAnimStateCode_Hero.h"
#include "codelib/GHReflection.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "world/GHWorldCode_ArcConnector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

// The states talk to this class through the host interface, while the tests read and write its
// public fields directly. Setters store what they are given and a few calls count or append to
// lists, so a test can tell what a state asked for. Timers such as the recover and post-dash times
// do not run down by themselves; a test changes them by hand.
class GHTestHero final : public GHHeroAnimHost
{
    MX_DECLARE_ACTOR_TYPE(GHTestHero)

    void UpdateHorizontalVelocity(MXVector3& velocity, float dt, bool applyGravity) override
    {
        // The horizontal speed is replaced, not accumulated: full input gives 100 units a second
        // at once. Gravity does add up, about -16.7 per frame of 1/60 s.
        velocity.x = m_fMoveX * 100.0f;
        if (applyGravity)
            velocity.z -= 1000.0f * dt;
    }
    // Reports the same length for whatever task it is asked about. Jump takes this as the duration
    // of its rise, which is how the tests choose a 0.5 s, zero or negative clip.
    float UpdateAnimTaskParameters(MXAnimTask*, bool) override { return m_fClipLength; }
    // The tests use 0 for a command that is up, 2 for one that is held and 3 for one pressed this
    // frame. The command indexes the array directly, so its value must stay below 20.
    int32_t GetCommandState(eGHInputCommand command) const override { return m_aiCommands[command]; }
    bool HasController() const override { return true; }
    void TriggerUpgradeProcs(eGHUpgradeActionTrigger trigger) override { m_aeProcs.push_back(trigger); }
    MXActorComponent_Effects* GetEffects() const override { return m_pEffects; }
    // Records the effect's name and returns null, so the tests compare names and need no effect
    // data. Because the method is const, the list it appends to has to be mutable.
    const MXProjectData_Core_Raw_Effect* GetHeroEffect(eGHHeroEffects effect) const override
    {
        m_astrEffects.emplace_back(MXEnumConverter<eGHHeroEffects>::Get().GetString(effect));
        return nullptr;
    }
    int32_t GetJumpsLeft() const override { return m_iJumpsLeft; }
    void SetJumpsLeft(int32_t jumps) override { m_iJumpsLeft = jumps; }
    void SetAirborneFromJump(bool airborne) override { m_bAirborneFromJump = airborne; }
    bool IsDroppingThrough() const override { return m_bDroppingThrough; }
    void SetDroppingThrough(bool dropping) override { m_bDroppingThrough = dropping; }
    float GetRecoverTimer() const override { return m_fRecoverTimer; }
    float GetMoveInputX() const override { return m_fMoveX; }
    float GetAimY() const override { return m_fAimY; }
    bool IsDashAvailable() const override { return m_bDashAvailable; }
    bool IsDead() const override { return m_bDead; }
    bool IsDiveSlamAllowed() const override { return m_bDiveSlamAllowed; }
    bool HasHoverCharge() const override { return m_bHoverCharge; }
    void RequestDash() override { ++m_iDashRequests; }
    void OnRevived() override { m_bDead = false; }
    float GetGoopSlowTimer() const override { return m_fGoop; }
    // No other method here changes the goop time, so a state that wants to end it has to pass the
    // time that is left: 1.5 - 1.5 leaves exactly 0.
    void UpdateSlowTimers(float dt) override { m_fGoop -= dt; }
    void ClearDashRequest() override { ++m_iDashCleared; }
    // Counts just the calls that ask for gravity, as the bool adds 0 or 1. The velocity is not
    // touched, so a test that expects falling through this call checks the counter and not the
    // speed.
    void UpdateMovement(float, bool applyGravity) override { m_iGravityMoves += applyGravity; }
    bool IsRevivalPending() const override { return m_bRevivalPending; }
    void SetRevivalPending(bool pending) override { m_bRevivalPending = pending; }
    void SetIdleEffects(bool hide) override { m_bIdleEffectsHidden = hide; }
    void ListenToTriggers() override { m_strListening = "all"; }
    void StopListeningToTriggers() override { m_strListening = "none"; }
    void ListenToTriggersWhileDead() override { m_strListening = "dead"; }
    float GetFootstepTimeL() const override { return 0.2f; }
    float GetFootstepTimeR() const override { return 0.0f; }
    float GetHoverTimeLeft() const override { return m_fHoverTimeLeft; }
    // Without m_bEquipped a state gets null, as for a hero with no equipment stats. Tests of hover
    // boots, the dive slam's hang time or the shockwave armour must set the flag as well as the
    // stats.
    const GHEquipmentStats* GetEquipmentStats() const override { return m_bEquipped ? &m_Stats : nullptr; }
    bool IsHoverAllowed() const override { return m_bHoverAllowed; }
    void SetHoverCharge(bool available) override { m_bHoverCharge = available; }
    void SetHoverTimeLeft(float seconds) override { m_fHoverTimeLeft = seconds; }
    void SetMoveInput(float x, float) override { m_fMovedInput = x; }
    float GetAimX() const override { return m_fAimX; }
    void SetDiveSlamAllowed(bool allowed) override { m_bDiveSlamAllowed = allowed; }
    bool IsDiveSlamDash() const override { return m_bDiveSlamDash; }
    void SetDiveSlamDash(bool dash) override { m_bDiveSlamDash = dash; }
    // An aim of exactly 0 counts as facing right, since only a negative aim turns the yaw to 180.
    float GetFacingYawForAim() const override { return m_fAimX < 0.0f ? 180.0f : 0.0f; }
    void SetDashAvailable(bool available) override { m_bDashAvailable = available; }
    void SetDashCooldown(float seconds) override { m_fDashCooldown = seconds; }
    float GetPostDashTimer() const override { return m_fPostDash; }
    void SetPostDashTimer(float seconds) override { m_fPostDash = seconds; }
    bool IsDashPatternSpent() const override { return m_bPatternSpent; }
    void SetDashPatternSpent(bool spent) override { m_bPatternSpent = spent; }
    bool IsEvadingDamage() const override { return m_bEvade; }
    bool IsBouncingBullets() const override { return m_bBounce; }
    void SetEvadingDamage(bool on) override { m_bEvade = on; }
    void SetBouncingBullets(bool on) override { m_bBounce = on; }
    void SendStatus() override { ++m_iStatusSent; }
    float GetDragTimer() const override { return m_fDragTimer; }
    MXVector3 GetDragTarget() const override { return m_vDragTarget; }
    GHProjectData_ShotPattern* GetDashPattern() const override { return m_pDashPattern; }
    // Keeps the pattern and angle of the shot and reports success, so the number of entries is the
    // number of shots fired. Nothing is spawned and the last argument is ignored.
    bool ShootFromHero(GHProjectData_ShotPattern* pattern, float angle, bool) override
    {
        m_aShots.emplace_back(pattern, angle);
        return true;
    }

    void PlayHeroVibration(eGHVibration vibration) override { m_aeVibrations.push_back(vibration); }
    // Answers for the evasion perk and gives 0 for others, so a test of one perk cannot be
    // disturbed by another.
    float GetHeroPerkValue(eGHPerk perk) const override { return perk == GHPERK_EVASION ? m_fEvasion : 0.0f; }
    bool IsPullRequested() const override { return m_bPullRequest; }
    void SetPullRequested(bool requested) override { m_bPullRequest = requested; }
    bool IsPulling() const override { return m_bPulling; }
    void SetPulling(bool pulling) override { m_bPulling = pulling; }
    MXVector3 GetPullTarget() const override { return m_vPullTarget; }
    void SetPullTarget(const MXVector3& target) override { m_vPullTarget = target; }
    float GetPullSpeed() const override { return m_fPullSpeed; }
    void SetPullSpeed(float speed) override { m_fPullSpeed = speed; }
    void SetPullTimer(float seconds) override { m_fPullTimer = seconds; }
    bool IsPulled() const override { return m_bPulled; }
    void SetPulled(bool pulled) override { m_bPulled = pulled; }
    float GetArcPullCooldownReduction() const override { return m_fPullReduction; }
    GHWorldCode_ArcConnector* GetArcConnector() const override { return m_pArc; }

    std::vector<eGHVibration> m_aeVibrations;
    float m_fEvasion = 0.0f;
    bool m_bPullRequest = false;
    bool m_bPulling = false;
    MXVector3 m_vPullTarget{0.0f, 0.0f, 0.0f};
    float m_fPullSpeed = 0.0f;
    float m_fPullTimer = 0.0f;
    bool m_bPulled = false;
    float m_fPullReduction = 1.0f;
    // Borrowed from a test's stack. The test must set it back to null before its connector goes
    // out of scope, because the hero lives on until TearDown.
    GHWorldCode_ArcConnector* m_pArc = nullptr;
    float m_fClipLength = 0.5f;
    int32_t m_aiCommands[20] = {};
    int32_t m_iJumpsLeft = 2;
    bool m_bAirborneFromJump = false;
    bool m_bDroppingThrough = false;
    float m_fRecoverTimer = 0.0f;
    float m_fMoveX = 0.0f;
    float m_fAimY = 0.0f;
    bool m_bDashAvailable = true;
    bool m_bDead = false;
    bool m_bDiveSlamAllowed = false;
    bool m_bHoverCharge = false;
    int32_t m_iDashRequests = 0;
    float m_fGoop = 0.0f;
    int32_t m_iDashCleared = 0;
    int32_t m_iGravityMoves = 0;
    bool m_bRevivalPending = false;
    bool m_bIdleEffectsHidden = false;
    std::string m_strListening = "all";
    MXActorComponent_Effects* m_pEffects = nullptr;
    mutable std::vector<std::string> m_astrEffects;
    std::vector<eGHUpgradeActionTrigger> m_aeProcs;
    float m_fHoverTimeLeft = 0.0f;
    bool m_bEquipped = false;
    GHEquipmentStats m_Stats;
    bool m_bHoverAllowed = true;
    float m_fMovedInput = 0.0f;
    float m_fAimX = 1.0f;
    bool m_bDiveSlamDash = false;
    float m_fDashCooldown = 0.0f;
    float m_fPostDash = 0.0f;
    float m_fDragTimer = 0.0f;
    MXVector3 m_vDragTarget{0.0f, 0.0f, 0.0f};
    // Starts as spent, so a test that finds it false after entering Dash knows that the dash
    // itself cleared it.
    bool m_bPatternSpent = true;
    bool m_bEvade = false;
    bool m_bBounce = false;
    int32_t m_iStatusSent = 0;
    GHProjectData_ShotPattern* m_pDashPattern = nullptr;
    std::vector<std::pair<GHProjectData_ShotPattern*, float>> m_aShots;
};
MX_IMPLEMENT_ACTOR_TYPE(GHTestHero, "GHHeroAnimHost")
GH_IMPLEMENT_REFLECTED_TYPE(GHTestHero, declaration) {}

namespace
{
constexpr float kFrameStep = 1.0f / 60.0f;

// The table stores function addresses instead of their results. The types are therefore looked up
// when a test runs, after the reflection has been set up, and not during static initialisation.
struct tStateEntry
{
    const char* m_szName;
    MXReflectedDataType* (*m_pfnType)();
    MXTypeInfo** (*m_pfnStatic)();
};
// Builds the display name and both functions from one token, so a state's name in the graph cannot
// drift from the class it stands for.
#define GH_STATE(Name)                                                                                       \
    {                                                                                                        \
#Name, &GHAnimStateCode_Hero_##Name::GetReflectedDataType,                                           \
            &GHAnimStateCode_Hero_##Name::GetStaticType                                                      \
    }
// The order is part of the tests: it becomes the order of the graph's states, and tests address
// FallStart as 7, Revival as 19 and Jump as 6. Idle comes first and is the state the tests expect
// before any input. Add new entries at the end, or adjust those indices and the expected count of
// 20.
const tStateEntry kStates[] = {
    GH_STATE(Idle),     GH_STATE(Run),  GH_STATE(Land),       GH_STATE(Recover),  GH_STATE(LevelStart),
    GH_STATE(Victory),  GH_STATE(Jump), GH_STATE(FallStart),  GH_STATE(FallLoop), GH_STATE(Hover),
    GH_STATE(DiveSlam), GH_STATE(Dash), GH_STATE(DashImpact), GH_STATE(DashMiss), GH_STATE(Kick),
    GH_STATE(KickEnd),  GH_STATE(Pull), GH_STATE(TaxiDrag),   GH_STATE(Die),      GH_STATE(Revival),
};
#undef GH_STATE

// The definition, the process and the graph pointer come from the graph helper; the hero and its
// components are added here. The graph is built as late as possible, so a test can still change
// the definition or the hero before any state code exists.
class HeroAnimStates : public testing::Test, public tAnimStateTestGraph
{
protected:
    // The definition has to be complete before the first call of Graph(), which builds from it.
    // The clip is therefore patched into the Dash tasks here, straight after the states are added.
    void SetUp() override
    {
        GHTestReflection();
        // Eight tasks: the dash states pick theirs by index, up to 7.
        for (const tStateEntry& state : kStates)
            AddState(state.m_szName, state.m_pfnStatic, 8);
        // The dash refuses a task without a clip; no animation system runs here, so the clip is a name only.
        for (MXProjectData_Core_Raw_AnimationState* state : m_Definition.m_apStates)
            if (state->m_strName == "Dash")
                for (MXProjectData_Core_Raw_AnimationTask* task : state->m_apTasks)
                    static_cast<MXAnimTask_Simple*>(task->m_pData)->m_pRef->m_pClip = &m_DashClip;
        GHTestHero::GetStaticType();
        // These are plain pointers that the fixture never deletes. They are handed to m_Actor just
        // below, and must not be used once TearDown has torn the actor down.
        m_pHero = new GHTestHero;
        m_pMotion = new MXActorComponent_Motion;
        m_pPosition = new MXActorComponent_Object3D;
        m_pEffects = new MXActorComponent_Effects;
        m_Actor.AddActorCode(m_pHero);
        m_Actor.AddComponent(m_pPosition);
        m_Actor.AddComponent(m_pMotion);
        m_Actor.AddComponent(m_pEffects);
        m_pMotion->m_pPositionComponent = m_pPosition;
        // Tests start on the ground, because a hero in the air would leave Idle or Run for
        // FallLoop at the first frame.
        m_pMotion->m_bOnGround = true;
        m_pHero->m_pEffects = m_pEffects;
    }
    void TearDown() override
    {
        // The graph goes first, because its state codes hold pointers to the hero and the
        // components that belong to the actor.
        m_pGraph.reset();
        m_Actor.Teardown();
    }

    // Builds the graph on first use. A test that resets m_pGraph gets a new graph with fresh state
    // codes at the next call, but the hero, the motion and the definition keep their values, which
    // is why the case loops set those again for each row.
    MXAnimGraph& Graph()
    {
        if (!m_pGraph)
            m_pGraph.reset(m_Process.CreateAnimGraph(&m_Definition, &m_Actor));
        return *m_pGraph;
    }
    template <typename T> void Enter() { Graph().SwitchToStateByType(T::GetReflectedDataType(), false); }
    // Gives null when the current state's code is of another type, so dereferencing the result
    // also relies on being in the expected state.
    template <typename T> T* Current() { return MXTypedCast<T>(Graph().GetCurrentStateCode()); }
    const char* CurrentName() { return Graph().GetCurrentState()->GetStateName(); }
    // One frame: input, then the graph; returns the height the motion would have moved the hero by.
    float Frame(float dt = kFrameStep)
    {
        // Input comes first because it may switch the state, and the update then already runs in
        // the new one. Tests that need to see the switch alone call HandleInput without this
        // helper.
        Graph().HandleInput(nullptr);
        Graph().Update(dt, nullptr, &m_Actor);
        // The motion component is never updated in this fixture, so the position stays where the
        // test puts it. The height is worked out from the speed the state left behind, and adding
        // up the results gives the whole climb.
        return m_pMotion->m_vVelocity.z * dt;
    }

    // The Dash tasks point at this member, so it has to stay alive as long as a graph may play
    // them.
    MXProjectData_Core_Raw_AnimationClip m_DashClip;
    MXActorEntry m_Actor;
    GHTestHero* m_pHero = nullptr;
    MXActorComponent_Motion* m_pMotion = nullptr;
    MXActorComponent_Object3D* m_pPosition = nullptr;
    MXActorComponent_Effects* m_pEffects = nullptr;
};
} // namespace

TEST_F(HeroAnimStates, TwentyCodesAreRegisteredAndBoundToTheHeroActor)
{
    MXTypeInfo* base = MXTypeManagerImpl::GetInstance()->FindTypeByName("MXAnimStateCode");
    ASSERT_NE(base, nullptr);
    for (const tStateEntry& state : kStates)
    {
        const std::string name = std::string("GHAnimStateCode_Hero_") + state.m_szName;
        const MXTypeInfo* type = MXTypeManagerImpl::GetInstance()->FindTypeByName(name.c_str());
        ASSERT_NE(type, nullptr) << name;
        EXPECT_TRUE(type->IsDerivedFrom(base)) << name;
        EXPECT_EQ(std::string(state.m_pfnType()->GetName()), name);
    }
    Graph();
    ASSERT_EQ(Graph().GetStateCount(), 20u);
    // States are matched to kStates by index, which relies on the graph keeping the order in which
    // SetUp added them.
    for (uint32_t i = 0; i < Graph().GetStateCount(); ++i)
    {
        auto* code = static_cast<GHAnimStateCode_HeroBase*>(Graph().GetState(i)->GetStateCode());
        ASSERT_NE(code, nullptr) << kStates[i].m_szName;
        const bool unbound = i == 7;   // FallStart declares no members
        const bool heroOnly = i == 19; // Revival declares the hero alone
        // A member is bound only if the state declares it. FallStart declares none, so even its
        // hero pointer stays null, and Revival has the hero but no motion.
        EXPECT_EQ(code->m_pHeroCode, unbound ? nullptr : m_pHero) << kStates[i].m_szName;
        EXPECT_EQ(code->m_pMotion, unbound || heroOnly ? nullptr : m_pMotion) << kStates[i].m_szName;
    }
    EXPECT_EQ(Current<GHAnimStateCode_Hero_FallLoop>(), nullptr);
    Enter<GHAnimStateCode_Hero_FallLoop>();
    EXPECT_EQ(Current<GHAnimStateCode_Hero_FallLoop>()->m_pPosition, m_pPosition);

    // The jump state alone is declared without the attribute; FallLoop's members keep their order.
    EXPECT_FALSE(GHAnimStateCode_Hero_Jump::GetReflectedDataType()->GetAttribute(
                     *MXAttribute_NoSkipVirtualNode::GetStaticType()) != nullptr);
    EXPECT_TRUE(GHAnimStateCode_Hero_Idle::GetReflectedDataType()->GetAttribute(
                    *MXAttribute_NoSkipVirtualNode::GetStaticType()) != nullptr);
    MXReflectedDataType* fall = GHAnimStateCode_Hero_FallLoop::GetReflectedDataType();
    ASSERT_EQ(fall->GetMemberCount(), 3u);
    EXPECT_STREQ(fall->GetMemberInfo(0)->GetName(), "m_pMotion");
    EXPECT_STREQ(fall->GetMemberInfo(2)->GetName(), "m_pHeroCode");
    EXPECT_EQ(GHAnimStateCode_Hero_FallStart::GetReflectedDataType()->GetMemberCount(), 0u);
    MXReflectedDataType* die = GHAnimStateCode_Hero_Die::GetReflectedDataType();
    ASSERT_EQ(die->GetMemberCount(), 4u);
    const char* dieMembers[] = {"m_pHeroCode", "m_pPosition", "m_pMotion", "m_pRagdoll"};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_STREQ(die->GetMemberInfo(i)->GetName(), dieMembers[i]);
    EXPECT_EQ(GHAnimStateCode_Hero_Revival::GetReflectedDataType()->GetMemberCount(), 1u);
}

// Die stops the hero, ends its goop and dash, plays the death effect and, once its task is over, hides
// the idle effects and listens to the dead hero's few triggers until the next state; Revival without a
// pending revival (so without a pod) stands the hero up at its first update and goes on in Idle.
TEST_F(HeroAnimStates, DieHoldsTheBodyUntilItsTaskEndsAndRevivalWithoutAPodStandsUpAtOnce)
{
    m_pHero->m_bDead = true;
    m_pHero->m_fGoop = 1.5f;
    // A speed on two axes makes the stop at entry visible; starting from rest, the check below
    // would pass even if Die did nothing.
    m_pMotion->m_vVelocity = MXVector3(300.0f, 0.0f, 200.0f);
    Enter<GHAnimStateCode_Hero_Die>();
    EXPECT_STREQ(CurrentName(), "Die");
    EXPECT_EQ(m_pMotion->m_vVelocity, MXVector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_pHero->m_fGoop, 0.0f) << "the goop ends at once";
    EXPECT_EQ(m_pHero->m_iDashCleared, 1);
    EXPECT_EQ(std::count(m_pHero->m_astrEffects.begin(), m_pHero->m_astrEffects.end(), "Hero_Death"), 1);

    // Standing, the body stays put; in the air it falls.
    m_pHero->m_fMoveX = 1.0f;
    Frame();
    EXPECT_EQ(m_pMotion->m_vVelocity, MXVector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_pHero->m_iGravityMoves, 0);
    m_pMotion->m_bOnGround = false;
    Frame();
    EXPECT_EQ(m_pHero->m_iGravityMoves, 1);
    m_pMotion->m_bOnGround = true;

    auto* die = Current<GHAnimStateCode_Hero_Die>();
    EXPECT_FALSE(die->m_bDeathFinished);
    ASSERT_NE(Graph().GetCurrentTask(), nullptr);
    // The task has no running clip that could end it, so the test ends it by hand. The results are
    // checked after one more frame.
    Graph().GetCurrentTask()->Finish();
    Frame();
    EXPECT_TRUE(die->m_bDeathFinished);
    EXPECT_TRUE(m_pHero->m_bIdleEffectsHidden);
    EXPECT_EQ(m_pHero->m_strListening, "dead");
    EXPECT_TRUE(m_pMotion->m_bSkipNextUpdate) << "the hidden body does not move by itself";
    // Nothing in this fixture consumes the flag, so without this line it would stay set for the
    // rest of the test.
    m_pMotion->m_bSkipNextUpdate = false;

    // Leaving Die and standing up are separate steps: the exit restores the triggers, while the
    // hero stays dead until Revival's first update calls OnRevived.
    Enter<GHAnimStateCode_Hero_Revival>();
    EXPECT_EQ(m_pHero->m_strListening, "all") << "leaving Die listens to everything again";
    EXPECT_TRUE(m_pHero->m_bDead);
    Frame();
    EXPECT_FALSE(m_pHero->m_bDead);
    EXPECT_STREQ(CurrentName(), "Idle");

    // A second death starts over.
    m_pHero->m_bDead = true;
    // The state code lives as long as its graph, so m_bDeathFinished is still true from the first
    // death. Entering has to reset it, or the second death would count as finished at once.
    Graph().SwitchToStateByType(GHAnimStateCode_Hero_Die::GetReflectedDataType(), true);
    EXPECT_FALSE(Current<GHAnimStateCode_Hero_Die>()->m_bDeathFinished);
    EXPECT_EQ(std::count(m_pHero->m_astrEffects.begin(), m_pHero->m_astrEffects.end(), "Hero_Death"), 2);
}

TEST_F(HeroAnimStates, AJumpRisesAlongAQuarterSineAndHangsAtTheTop)
{
    // A 0.5 s clip and a height of 300: 300 * sin(pi / 4) after 0.25 s, the full height at 0.5 s.
    EXPECT_NEAR(GHAnimStateCode_Hero_Jump::RiseHeight(300.0f, 0.25f, 0.5f), 212.13f, 0.01f);
    EXPECT_FLOAT_EQ(GHAnimStateCode_Hero_Jump::RiseHeight(300.0f, 0.5f, 0.5f), 300.0f);
    // Time past the clip must be clamped. Without that the sine would turn down again: at 0.9 of
    // 0.5 s it would give about 93 instead of 300.
    EXPECT_FLOAT_EQ(GHAnimStateCode_Hero_Jump::RiseHeight(300.0f, 0.9f, 0.5f), 300.0f);

    m_pPosition->m_vPosition.z = 40.0f;
    m_pHero->m_aiCommands[GHINPUTCOMMAND_JUMP] = 3;
    // Only input is handled, so the jump begins without any time passing and the 15 frames below
    // add up to exactly 0.25 s.
    Graph().HandleInput(nullptr);
    ASSERT_STREQ(CurrentName(), "Jump");
    EXPECT_EQ(m_pHero->m_iJumpsLeft, 1);
    EXPECT_TRUE(m_pHero->m_bAirborneFromJump);
    EXPECT_EQ(m_pHero->m_aeProcs, std::vector<eGHUpgradeActionTrigger>{UPGRADEACTION_ONJUMP});
    // Set after entry, because it must replace the height the state already holds, and before the
    // first update, so that the whole rise follows 300.
    Current<GHAnimStateCode_Hero_Jump>()->m_fJumpHeight = 300.0f; // whatever the global configuration says

    // Jump held, then pressed again with a jump left: the rise goes on and nothing is spent.
    float risen = 0.0f;
    // Frame 7 reports a new press while one jump is still left. A state that restarted would miss
    // the expected height, and the jump count would drop to 0.
    for (int frame = 0; frame < 15; ++frame)
    {
        m_pHero->m_aiCommands[GHINPUTCOMMAND_JUMP] = frame == 7 ? 3 : 2;
        m_pMotion->m_bOnGround = false;
        risen += Frame();
    }
    EXPECT_NEAR(risen, 212.13f, 0.05f);
    EXPECT_EQ(m_pHero->m_iJumpsLeft, 1);
    // With the first 15 frames this makes 35, about 0.58 s, which runs past the 0.5 s clip and so
    // covers the time at the top as well.
    for (int frame = 0; frame < 20; ++frame)
        risen += Frame();
    EXPECT_NEAR(risen, 300.0f, 0.05f);
    EXPECT_EQ(m_pMotion->m_vVelocity.z, 0.0f) << "hangs at the top until the clip ends";
    ASSERT_STREQ(CurrentName(), "Jump");
}

// A rise has two divisions to guard: by the clip's length to find the progress, and by the frame
// time to turn a height into a speed. The last row fixes their order: with both at zero the length
// decides, so the speed becomes 0 and is not kept at 123.
TEST_F(HeroAnimStates, AJumpOfNoLengthOrAStepOfNoTimeDividesByNothing)
{
    struct tCase
    {
        float m_fClipLength;
        float m_fDt;
        float m_fVelocityBefore;
        float m_fVelocityAfter;
    };
    const tCase cases[] = {
        {0.0f, kFrameStep, 500.0f, 0.0f},  // no rise to follow: it is over
        {-1.0f, kFrameStep, 500.0f, 0.0f}, // a negative length likewise
        {0.5f, 0.0f, 123.0f, 123.0f},      // a paused step keeps the speed
        {0.0f, 0.0f, 123.0f, 0.0f},        // both
    };
    for (const tCase& c : cases)
    {
        m_pGraph.reset();
        m_pHero->m_iJumpsLeft = 2;
        m_pHero->m_fClipLength = c.m_fClipLength;
        Enter<GHAnimStateCode_Hero_Jump>();
        ASSERT_STREQ(CurrentName(), "Jump");
        // Written after entry, so the value checked below comes from this one update and not from
        // what entering the state did to the speed.
        m_pMotion->m_vVelocity.z = c.m_fVelocityBefore;
        m_pHero->m_aiCommands[GHINPUTCOMMAND_JUMP] = 2;
        Graph().Update(c.m_fDt, nullptr, &m_Actor);
        EXPECT_TRUE(std::isfinite(m_pMotion->m_vVelocity.z)) << c.m_fClipLength << " " << c.m_fDt;
        EXPECT_EQ(m_pMotion->m_vVelocity.z, c.m_fVelocityAfter) << c.m_fClipLength << " " << c.m_fDt;
    }
}

TEST_F(HeroAnimStates, ReleasingJumpAndMoveUpEndsTheRise)
{
    m_pHero->m_aiCommands[GHINPUTCOMMAND_JUMP] = 3;
    m_pMotion->m_bOnGround = false;
    Frame();
    ASSERT_STREQ(CurrentName(), "Jump");
    EXPECT_GT(m_pMotion->m_vVelocity.z, 0.0f);

    // Jump let go while MoveUp is held: still rising.
    m_pHero->m_aiCommands[GHINPUTCOMMAND_JUMP] = 0;
    m_pHero->m_aiCommands[GHINPUTCOMMAND_MOVEUP] = 2;
    // Either command keeps the rise alive. The jump ends only once both are up, as the next step
    // shows.
    Frame();
    ASSERT_STREQ(CurrentName(), "Jump");
    // Both up: FallLoop at once, the rise stopped, the jump flag cleared.
    m_pHero->m_aiCommands[GHINPUTCOMMAND_MOVEUP] = 0;
    // No update follows, so the speed can be compared with exactly 0. A full frame would already
    // let FallLoop add its first gravity step.
    Graph().HandleInput(nullptr);
    EXPECT_STREQ(CurrentName(), "FallLoop");
    EXPECT_EQ(m_pMotion->m_vVelocity.z, 0.0f);
    EXPECT_FALSE(m_pHero->m_bAirborneFromJump);
    EXPECT_EQ(m_pHero->m_iJumpsLeft, 1);
}

TEST_F(HeroAnimStates, LeavingALedgeFallsWithTheAirJumpKeptAndTheLandingPlaysItsEffect)
{
    // Running off an edge: no jump is spent, so one is left for the air.
    m_pHero->m_fMoveX = 1.0f;
    Frame();
    ASSERT_STREQ(CurrentName(), "Run");
    m_pMotion->m_bOnGround = false;
    Frame();
    ASSERT_STREQ(CurrentName(), "FallLoop");
    EXPECT_EQ(m_pHero->m_iJumpsLeft, 2);
    Frame();
    EXPECT_LT(m_pMotion->m_vVelocity.z, 0.0f) << "gravity applies while falling";

    // Touch-down without steering: Land, its effect at the hero and the "onland" procs.
    m_pHero->m_fMoveX = 0.0f;
    m_pMotion->m_bOnGround = true;
    // The effects are compared as a complete list in order, so names recorded while running must
    // be removed first. The procs are not cleared, which also proves that running and falling
    // triggered none.
    m_pHero->m_astrEffects.clear();
    Frame();
    EXPECT_STREQ(CurrentName(), "Land");
    EXPECT_EQ(m_pMotion->m_vVelocity.z, 0.0f);
    const std::vector<std::string> effects = {"Hero_JumpBoot_L", "Hero_JumpBoot_R", "Hero_Land"};
    EXPECT_EQ(m_pHero->m_astrEffects, effects);
    EXPECT_EQ(m_pHero->m_aeProcs, std::vector<eGHUpgradeActionTrigger>{UPGRADEACTION_ONLAND});
    EXPECT_TRUE(m_pMotion->m_bStickToGround);
    // The landing clip ends (these tasks have no clip, so it is ended by hand): Idle without input.
    Frame();
    EXPECT_STREQ(CurrentName(), "Land");
    ASSERT_NE(Graph().GetCurrentTask(), nullptr);
    // Ending the task switches the state straight away, within this call; no further frame is run
    // before Idle is expected.
    Graph().GetCurrentTask()->Finish();
    EXPECT_STREQ(CurrentName(), "Idle");
    EXPECT_FALSE(m_pMotion->m_bStickToGround);
}

TEST_F(HeroAnimStates, TouchingDownWhileSteeringRunsUnlessTheRecoverTimerRuns)
{
    for (const float recover : {0.0f, 0.5f})
    {
        m_pGraph.reset();
        m_pHero->m_fMoveX = 1.0f;
        m_pHero->m_fRecoverTimer = recover;
        m_pMotion->m_bOnGround = false;
        Enter<GHAnimStateCode_Hero_FallLoop>();
        m_pMotion->m_bOnGround = true;
        // The landing is decided in the update alone, with no input handled. The ground flag is
        // set after FallLoop is entered, so the state sees the change from air to ground.
        Graph().Update(kFrameStep, nullptr, &m_Actor);
        if (recover == 0.0f)
        {
            // The run starts with its landing task (index 1).
            EXPECT_STREQ(CurrentName(), "Run");
            ASSERT_NE(Graph().GetCurrentTask(), nullptr);
            EXPECT_EQ(Graph().GetCurrentTask()->m_iTaskIndex, 1);
        }
        else
            EXPECT_STREQ(CurrentName(), "Land");
    }
}

TEST_F(HeroAnimStates, DroppingThroughWithTheAimDownFallsAtLeastAtThePermeableBoost)
{
    // The config is passed to nobody, yet the states use its values, so they look up the live
    // instance themselves. It has to stay in scope while they run.
    GHProjectData_GlobalConfig config;
    config.m_fPermeableGravityBoost = 800.0f;
    struct tCase
    {
        bool m_bDropping;
        float m_fAimY;
        float m_fVelocityBefore;
        float m_fVelocityAfter;
    };
    const tCase cases[] = {
        {true, -1.0f, -10.0f, -800.0f},
        {true, -1.0f, -900.0f, -900.0f}, // already faster
        {true, 0.0f, -10.0f, -10.0f},    // aim level
        {false, -1.0f, -10.0f, -10.0f},
    };
    for (const tCase& c : cases)
    {
        m_pGraph.reset();
        m_pHero->m_bDroppingThrough = c.m_bDropping;
        m_pHero->m_fAimY = c.m_fAimY;
        // The speed is set before entry, because the boost is applied on entering the fall. The
        // result is the lower of the two speeds: -10 becomes -800, while -900 stays.
        m_pMotion->m_vVelocity.z = c.m_fVelocityBefore;
        Enter<GHAnimStateCode_Hero_FallLoop>();
        EXPECT_EQ(m_pMotion->m_vVelocity.z, c.m_fVelocityAfter) << c.m_bDropping << " " << c.m_fAimY;
    }
    // Leaving the fall ends the drop.
    m_pHero->m_bDroppingThrough = true;
    Enter<GHAnimStateCode_Hero_Idle>();
    EXPECT_FALSE(m_pHero->m_bDroppingThrough);
}

TEST_F(HeroAnimStates, AJumpWithoutItsTaskWarnsAndStaysOnTheGround)
{
    // The definition holds raw pointers, so the tasks are deleted before the list is emptied. This
    // has to happen before the first Graph() call, which would build the state from them.
    for (MXProjectData_Core_Raw_AnimationTask* task : m_Definition.m_apStates[6]->m_apTasks)
        delete task;
    m_Definition.m_apStates[6]->m_apTasks.clear();
    MXTestLog log;
    m_pHero->m_aiCommands[GHINPUTCOMMAND_JUMP] = 3;
    Graph().HandleInput(nullptr);
    EXPECT_STREQ(CurrentName(), "Idle");
    // The missing task is noticed before anything is spent, so the hero keeps both jumps and stays
    // in Idle.
    EXPECT_EQ(m_pHero->m_iJumpsLeft, 2);
    EXPECT_EQ(log.Count("No animation task specified for the jump - impossible to determine jump velocity"),
              1);
}

TEST_F(HeroAnimStates, DashOnTheGroundIsRequestedAndADeadHeroKicksInstead)
{
    struct tCase
    {
        bool m_bDead;
        bool m_bDashAvailable;
        const char* m_szFrom;
        const char* m_szTo;
        int32_t m_iRequests;
    };
    const tCase cases[] = {
        {false, true, "Idle", "Idle", 1},
        {false, false, "Idle", "Idle", 1}, // Idle leaves the availability
                                           // to the request
        {false, false, "Run", "Run", 0},
        {true, true, "Idle", "Kick", 0},
        {true, true, "Land", "Kick", 0},
    };
    for (const tCase& c : cases)
    {
        m_pGraph.reset();
        m_pHero->m_bDead = c.m_bDead;
        m_pHero->m_bDashAvailable = c.m_bDashAvailable;
        m_pHero->m_iDashRequests = 0;
        // Run needs steering, or it would not be a state the hero stays in; the other starting
        // states are tested without it.
        m_pHero->m_fMoveX = std::string(c.m_szFrom) == "Run" ? 1.0f : 0.0f;
        Graph().SwitchToStateByName(c.m_szFrom, false);
        ASSERT_STREQ(CurrentName(), c.m_szFrom);
        m_pHero->m_aiCommands[GHINPUTCOMMAND_DASH] = 3;
        Graph().HandleInput(nullptr);
        EXPECT_STREQ(CurrentName(), c.m_szTo) << c.m_szFrom << " dead " << c.m_bDead;
        EXPECT_EQ(m_pHero->m_iDashRequests, c.m_iRequests) << c.m_szFrom << " dead " << c.m_bDead;
    }
}

TEST_F(HeroAnimStates, FootstepsFireWhenTheRunCyclePassesTheirTimesStrictly)
{
    // Left at 0.2 s, right at 0 s into the cycle.
    m_pHero->m_fMoveX = 1.0f;
    Enter<GHAnimStateCode_Hero_Run>();
    auto* cycle = MXTypedCast<MXAnimTask_Simple>(Graph().GetCurrentTask());
    ASSERT_NE(cycle, nullptr);
    struct tStep
    {
        float m_fTime;
        std::vector<std::string> m_astrFired;
    };
    const tStep steps[] = {
        {0.0f, {}},                  // the first update only marks the time
        {0.2f, {}},                  // equal to the left time: not past it
        {0.3f, {}},                  // equal to the previous time: not past it either
        {0.1f, {"Hero_Footstep_R"}}, // wrapped: a time of 0 is past -1
        {0.5f, {"Hero_Footstep_L"}},
    };
    // A step fires when its time lies strictly between the previous and the current time. Going
    // from 0.3 to 0.1 means the cycle wrapped, so the previous time counts as -1: the right foot
    // at 0 lies between -1 and 0.1, the left at 0.2 does not. From 0.1 to 0.5 it is the left
    // foot's turn.
    for (const tStep& step : steps)
    {
        m_pHero->m_astrEffects.clear();
        // The time is set by hand and the update gets a step of 0, so the cycle does not move on
        // by itself and the values compared are exact.
        cycle->m_fTime = step.m_fTime;
        Graph().Update(0.0f, nullptr, &m_Actor);
        EXPECT_EQ(m_pHero->m_astrEffects, step.m_astrFired) << step.m_fTime;
    }
}

TEST_F(HeroAnimStates, RecoverHoldsTheHeroUntilItsTimerRunsOutAndVictoryRevivesAndPlaysTwoTasks)
{
    m_pHero->m_fRecoverTimer = 0.5f;
    Enter<GHAnimStateCode_Hero_Run>();
    // Idle is asked for, but with recover time left its entry hands over to Recover at once,
    // before any update.
    Enter<GHAnimStateCode_Hero_Idle>();
    EXPECT_STREQ(CurrentName(), "Recover");
    m_pHero->m_aiCommands[GHINPUTCOMMAND_JUMP] = 3;
    Frame();
    EXPECT_STREQ(CurrentName(), "Recover") << "no jump while recovering";
    m_pHero->m_aiCommands[GHINPUTCOMMAND_JUMP] = 0;
    m_pHero->m_fRecoverTimer = 0.0f;
    Frame();
    EXPECT_STREQ(CurrentName(), "Idle");

    m_pHero->m_bDead = true;
    Enter<GHAnimStateCode_Hero_Victory>();
    auto* victory = Current<GHAnimStateCode_Hero_Victory>();
    EXPECT_FALSE(m_pHero->m_bDead);
    EXPECT_TRUE(m_pMotion->m_bSkipNextUpdate);
    ASSERT_EQ(Graph().GetCurrentTask(), victory->m_pCurrentTask);
    // Finishing a task calls back into the state, which raises its phase and replaces
    // m_pCurrentTask. The pointer is therefore read again for the second Finish and must not be
    // kept from here.
    victory->m_pCurrentTask->Finish();
    EXPECT_EQ(victory->m_iPhase, 1);
    ASSERT_EQ(Graph().GetCurrentTask(), victory->m_pCurrentTask);
    EXPECT_EQ(victory->m_pCurrentTask->m_iTaskIndex, 1);
    victory->m_pCurrentTask->Finish();
    EXPECT_EQ(victory->m_iPhase, 2);
    // The fixture gives each state eight tasks, so the stop after two is the state's own rule and
    // not a lack of tasks.
    EXPECT_EQ(Graph().GetCurrentTask(), nullptr) << "no third task";
}

TEST_F(HeroAnimStates, DashHeldInTheAirDashesDivesOrHovers)
{
    struct tCase
    {
        int32_t m_iDash;
        int32_t m_iDown;
        bool m_bDashAvailable;
        bool m_bHoverCharge;
        const char* m_szTo;
    };
    // Held Dash picks the first move that is possible: with the dash available it dives if
    // MoveDown is held or just pressed, and otherwise dashes. With the dash used up it hovers if
    // there is a charge, and without one it keeps falling.
    const tCase cases[] = {
        {3, 0, true, true, "FallLoop"}, // the press alone is not enough
        {2, 0, true, false, "Dash"},    {2, 2, true, false, "DiveSlam"},  {2, 3, true, false, "DiveSlam"},
        {2, 0, false, true, "Hover"},   {2, 0, false, false, "FallLoop"},
    };
    for (const tCase& c : cases)
    {
        m_pGraph.reset();
        m_pMotion->m_bOnGround = false;
        m_pHero->m_iJumpsLeft = 0;
        // The dive is permitted in every row, so MoveDown alone decides between Dash and DiveSlam.
        m_pHero->m_bDiveSlamAllowed = true;
        m_pHero->m_bDashAvailable = c.m_bDashAvailable;
        m_pHero->m_bHoverCharge = c.m_bHoverCharge;
        m_pHero->m_aiCommands[GHINPUTCOMMAND_DASH] = c.m_iDash;
        m_pHero->m_aiCommands[GHINPUTCOMMAND_MOVEDOWN] = c.m_iDown;
        Enter<GHAnimStateCode_Hero_FallLoop>();
        Graph().HandleInput(nullptr);
        EXPECT_STREQ(CurrentName(), c.m_szTo) << c.m_iDash << " " << c.m_iDown << " " << c.m_bDashAvailable;
    }
}

// Hover from rest with the jump held: the vertical speed blends from 50 x (time left) down to 0 over
// 0.5 s; let go, the hero falls while the hover time runs on, and runs out into FallLoop.
TEST_F(HeroAnimStates, AHoverFromRestRisesAtAboutTwentyFiveAndSlowsToNothingByHalfASecond)
{
    m_pMotion->m_bOnGround = false;
    m_pHero->m_bHoverCharge = true;
    m_pHero->m_bEquipped = true;
    m_pHero->m_Stats.m_bHoverBoots = true;
    m_pHero->m_Stats.m_fHoverBootsDuration = 1.5f;
    m_pHero->m_aiCommands[GHINPUTCOMMAND_JUMP] = 2;
    Enter<GHAnimStateCode_Hero_Hover>();
    ASSERT_STREQ(CurrentName(), "Hover");
    EXPECT_FALSE(m_pHero->m_bHoverCharge) << "the charge is spent on the first hover";
    EXPECT_EQ(m_pHero->m_aeProcs, std::vector<eGHUpgradeActionTrigger>{UPGRADEACTION_ONHOVER});

    Frame();
    // After one frame 0.5 - 1/60 s of the blend is left, which at 50 per second of time left gives
    // about 24.2.
    EXPECT_NEAR(m_pMotion->m_vVelocity.z, 50.0f * (0.5f - kFrameStep), 1e-3f);
    EXPECT_GT(m_pMotion->m_vVelocity.z, 24.0f);
    // These 29 frames and the one above make 0.5 s, the end of the blend. They also use 0.5 of the
    // 1.5 s hover time, so 1.0 s is left.
    for (int frame = 1; frame < 30; ++frame)
        Frame();
    EXPECT_NEAR(m_pMotion->m_vVelocity.z, 0.0f, 1e-3f) << "level after 0.5 s";
    EXPECT_NEAR(m_pHero->m_fHoverTimeLeft, 1.0f, 1e-4f);
    EXPECT_EQ(m_pHero->m_iGravityMoves, 0);

    m_pHero->m_aiCommands[GHINPUTCOMMAND_JUMP] = 0;
    Frame();
    EXPECT_EQ(m_pHero->m_iGravityMoves, 1) << "without thrust the hero falls";
    ASSERT_STREQ(CurrentName(), "Hover");
    // About 59 frames of hover time remain. The limit of 90 leaves room for rounding and keeps the
    // loop from running forever if the state never changes.
    for (int frame = 0; frame < 90 && std::string(CurrentName()) == "Hover"; ++frame)
        Frame();
    EXPECT_STREQ(CurrentName(), "FallLoop") << "the hover time ran out";

    // Not allowed to hover at all: straight back to the ground or the fall.
    m_pHero->m_bHoverAllowed = false;
    Enter<GHAnimStateCode_Hero_Hover>();
    EXPECT_STREQ(CurrentName(), "FallLoop");
}

// A dive slam hangs the hero still for the hang time, then dashes it straight down; it clears the
// permission, so a second Dash with MoveDown in the same stay in the air is a plain dash.
TEST_F(HeroAnimStates, ADiveSlamHangsThenDashesDownAndASecondDiveIsRefused)
{
    m_pMotion->m_bOnGround = false;
    m_pHero->m_bDiveSlamAllowed = true;
    m_pHero->m_bEquipped = true;
    m_pHero->m_Stats.m_fDiveSlamHoverDuration = 0.1f;
    // Steering is held on purpose: the hang has to ignore it, or the sideways speed would be 100
    // instead of 0.
    m_pHero->m_fMoveX = 1.0f;
    m_pHero->m_aiCommands[GHINPUTCOMMAND_DASH] = 2;
    m_pHero->m_aiCommands[GHINPUTCOMMAND_MOVEDOWN] = 2;
    Enter<GHAnimStateCode_Hero_FallLoop>();
    Graph().HandleInput(nullptr);
    ASSERT_STREQ(CurrentName(), "DiveSlam");
    EXPECT_FALSE(m_pHero->m_bDiveSlamAllowed);
    m_pHero->m_aiCommands[GHINPUTCOMMAND_DASH] = 0;
    Graph().Update(kFrameStep, nullptr, &m_Actor);
    // Hanging means no sideways speed and a slight lift of 50, not a velocity of zero.
    EXPECT_EQ(m_pMotion->m_vVelocity, MXVector3(0.0f, 0.0f, 50.0f)) << "hangs without drifting";
    // The hang time of 0.1 s is six frames of 1/60 s. With the update above up to seven are run,
    // so a rounding error in the sum cannot leave the hero hanging.
    for (int frame = 0; frame < 6 && std::string(CurrentName()) == "DiveSlam"; ++frame)
        Graph().Update(kFrameStep, nullptr, &m_Actor);
    ASSERT_STREQ(CurrentName(), "Dash");
    EXPECT_EQ(Current<GHAnimStateCode_Hero_Dash>()->GetDirection(), GHAnimStateCode_Hero_Dash::kDown);
    Graph().Update(kFrameStep, nullptr, &m_Actor);
    EXPECT_EQ(m_pMotion->m_vVelocity.z, -4800.0f);

    Enter<GHAnimStateCode_Hero_FallLoop>();
    EXPECT_FALSE(m_pHero->m_bDiveSlamDash) << "leaving the dash clears the dive-slam dash";
    // Dashing used up the availability. Giving it back while MoveDown is still held leaves the
    // missing dive permission as the only reason for a plain dash.
    m_pHero->m_bDashAvailable = true;
    m_pHero->m_aiCommands[GHINPUTCOMMAND_DASH] = 2;
    Graph().HandleInput(nullptr);
    EXPECT_STREQ(CurrentName(), "Dash") << "the second dive is refused";
}

// The default sideways dash at 1 ms steps: 3000 units/s until t1 = 500 / 3000 x 0.8, slowing to 0 by
// t2 = 1.2 x t1, about 0.88 of its 500 units; goop (or the post-dash time) makes it slower and shorter.
TEST_F(HeroAnimStates, ASidewaysDashRunsFullSpeedUntilT1StopsByT2AndGoopShortensIt)
{
    GHProjectData_GlobalConfig config;
    config.m_pElement->m_fGoopSlowPercentPC = 0.5f;
    config.m_pPlayer->m_fPostDashTime = 0.75f;
    const struct
    {
        float m_fGoop;
        float m_fTopSpeed;
        float m_fCovered;
    } cases[] = {{0.0f, 3000.0f, 440.0f}, {1.0f, 1500.0f, 220.0f}};
    // The distance is the area under the speed curve: 3000 for 0.1333 s covers 400, and the even
    // slowdown to 0 over the next 0.0267 s adds 40. Goop halves the speed but not the times, so
    // the slowed dash covers 220.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_fGoop);
        m_pGraph.reset();
        m_pMotion->m_bOnGround = true;
        m_pMotion->m_uiQueryGroupMask = 0x1500Bu;
        m_pHero->m_bDashAvailable = true;
        m_pHero->m_fGoop = c.m_fGoop;
        // The exit of a dash leaves 0.75 here, and time left on this timer slows a dash just as
        // goop does. Clearing it keeps goop the only cause of a slower row.
        m_pHero->m_fPostDash = 0.0f;
        Enter<GHAnimStateCode_Hero_Dash>();
        ASSERT_STREQ(CurrentName(), "Dash");
        EXPECT_TRUE(m_pHero->m_bEvade) << "a dash lets shots pass";
        EXPECT_FALSE(m_pHero->m_bDashAvailable);
        auto* dash = Current<GHAnimStateCode_Hero_Dash>();
        EXPECT_NEAR(dash->GetSlowStart(), 0.13333f, 1e-4f);
        EXPECT_NEAR(dash->GetSlowEnd(), 0.16f, 1e-4f);

        const float dt = 0.001f;
        float covered = 0.0f, time = 0.0f, slowedAt = -1.0f, stoppedAt = -1.0f;
        for (int step = 0; step < 400 && std::string(CurrentName()) == "Dash"; ++step)
        {
            m_pHero->m_fGoop = c.m_fGoop; // the goop's own countdown is the hero's business
            Graph().Update(dt, nullptr, &m_Actor);
            // The update that leaves the state has already cleared the velocity, so it must not
            // count towards the distance or the recorded times.
            if (std::string(CurrentName()) != "Dash")
                break;
            const float v = m_pMotion->m_vVelocity.x;
            if (step == 0)
            {
                EXPECT_FLOAT_EQ(v, c.m_fTopSpeed);
            }
            // A value of -1 means not seen yet, so only the first step below top speed is kept.
            // The time is that of the step's start, which is why the checks allow one and a half
            // steps.
            if (slowedAt < 0.0f && v < c.m_fTopSpeed)
                slowedAt = time;
            if (stoppedAt < 0.0f && v == 0.0f)
                stoppedAt = time;
            covered += v * dt;
            time += dt;
        }
        EXPECT_NEAR(slowedAt, 0.1333f, 0.0015f);
        EXPECT_NEAR(stoppedAt, 0.16f, 0.0015f) << "the dash lasts as long slowed";
        EXPECT_NEAR(covered, c.m_fCovered, 3.0f);
        EXPECT_STREQ(CurrentName(), "Idle");
        EXPECT_EQ(m_pHero->m_fPostDash, 0.75f);
        EXPECT_EQ(m_pHero->m_fDashCooldown, 0.2f);
        EXPECT_FALSE(m_pHero->m_bEvade) << "the exit clears the flags";
        EXPECT_EQ(m_pMotion->m_vVelocity, MXVector3(0.0f, 0.0f, 0.0f));
    }
}

// With its debug flag the dash draws where it will end, under its own tag: a second dash replaces the
// first one's line instead of adding to it.
TEST_F(HeroAnimStates, ADebugDashDrawsItsPathUnderItsTagOneDashAtATime)
{
    GHProjectData_GlobalConfig config;
    // The dash finds this manager by itself, as nobody hands it over. It therefore has to exist
    // before the dashes begin.
    MXRenderDebugManager draw;
    // Fetches the Dash state without entering it, because the debug flag must be set before the
    // entry that draws the line.
    MXAnimState* state = Graph().FindStateByType(GHAnimStateCode_Hero_Dash::GetReflectedDataType());
    ASSERT_NE(state, nullptr);
    auto* dash = MXTypedCast<GHAnimStateCode_Hero_Dash>(state->GetStateCode());
    ASSERT_NE(dash, nullptr);
    dash->m_bDrawDebugInfo = true;
    m_pMotion->m_uiQueryGroupMask = 0x1500Bu;
    for (const float x : {100.0f, 400.0f})
    {
        m_pPosition->m_vPosition = MXVector3(x, 0.0f, 20.0f);
        Enter<GHAnimStateCode_Hero_Idle>(); // leaving a dash spends it
        m_pHero->m_bDashAvailable = true;
        Enter<GHAnimStateCode_Hero_Dash>();
        ASSERT_STREQ(CurrentName(), "Dash");
    }
    MXRenderDebugManager::tDrawLists lists;
    draw.HandOver(lists, 0.0f);
    std::vector<MXRenderDebugManager::Line> lines;
    lists.m_Lines.ForEach([&](const MXRenderDebugManager::Line& line) { lines.push_back(line); });
    // Two dashes were drawn but a single line is left, and its start at x = 400 shows that it
    // belongs to the second one.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].m_iTag, GHAnimStateCode_Hero_Dash::kDebugDashTag);
    EXPECT_EQ(lines[0].m_vStart, MXVector3(400.0f, 0.0f, 20.0f));
    EXPECT_EQ(lines[0].m_vEnd, MXVector3(400.0f + dash->m_fAxeAttackLengthSide, 0.0f, 20.0f));
    EXPECT_EQ(lines[0].m_ulColor, 0xFF0000FFu);
    EXPECT_EQ(draw.GetCurrentTag(), 0) << "the tag is closed again";
}

// A wall met while the dash still moves less than 2 units a frame is an impact; the shockwave armour fires
// the dash pattern once, on the first contact only.
TEST_F(HeroAnimStates, AWallGivesTheDashImpactAndTheShockwaveFiresItsPatternOnce)
{
    GHProjectData_ShotPattern pattern;
    m_pHero->m_pDashPattern = &pattern;
    m_pHero->m_bEquipped = true;
    m_pHero->m_Stats.m_abArmorAbilities[ARMORABILITY_SHOCKWAVE] = true;
    // The rows surround the limit of 2 units in both directions: -1.9 counts as stopped, so the
    // sign does not matter, while exactly 2.0 still counts as moving.
    const struct
    {
        float m_fMovedX;
        bool m_bImpact;
    } cases[] = {{0.5f, true}, {-1.9f, true}, {2.0f, false}, {30.0f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_fMovedX);
        m_pGraph.reset();
        m_pHero->m_aShots.clear();
        m_pHero->m_bDashAvailable = true;
        m_pMotion->m_bOnGround = true;
        // A dash takes bit 0x10000 out of this mask while it runs, so the full mask is set again
        // for each row.
        m_pMotion->m_uiQueryGroupMask = 0x1500Bu;
        Enter<GHAnimStateCode_Hero_Dash>();
        ASSERT_STREQ(CurrentName(), "Dash");
        EXPECT_FALSE(m_pHero->m_bPatternSpent) << "a shockwave dash may fire";
        EXPECT_EQ(m_pMotion->m_uiQueryGroupMask & 0x10000u, 0u) << "it passes the no-dash group";
        Graph().Update(kFrameStep, nullptr, &m_Actor);
        MXActorTrigger_WorldGeomContact_Payload wall;
        wall.m_vMovement = MXVector3(c.m_fMovedX, 0.0f, 0.0f);
        // The motion component does not run here, so the test supplies both parts of a contact:
        // the collision flags and the payload with the distance moved.
        m_pMotion->m_uiLastCollisionFlags = 1;
        for (int contact = 0; contact < 2; ++contact)
            Graph().HandleTrigger(&wall, MXActorTrigger_WorldGeomContact_Payload::GetReflectedDataType());
        // The contact only marks the impact. The state changes at the next update, so Dash is
        // still current and can be asked here.
        EXPECT_EQ(Current<GHAnimStateCode_Hero_Dash>()->HasImpact(), c.m_bImpact);
        EXPECT_EQ(m_pHero->m_aShots.size(), c.m_bImpact ? 1u : 0u) << "once, however many contacts";
        Graph().Update(kFrameStep, nullptr, &m_Actor);
        EXPECT_STREQ(CurrentName(), c.m_bImpact ? "DashImpact" : "Dash");
        // Leaving the dash puts the bit back, as the impact rows show. In the other rows the hero
        // is still dashing and the bit stays out.
        EXPECT_EQ(m_pMotion->m_uiQueryGroupMask & 0x10000u, c.m_bImpact ? 0x10000u : 0u);
    }
}

// A dead hero kicks 100 units: whatever the frame time, the lunge covers exactly its distance, then ends.
TEST_F(HeroAnimStates, AKickCoversAHundredUnitsAndEndsInKickEnd)
{
    const struct
    {
        float m_fAimX;
        float m_fDt;
    } cases[] = {{1.0f, 1.0f / 240.0f}, {0.0f, kFrameStep}, {-1.0f, kFrameStep}, {1.0f, 0.05f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_fAimX << " at " << c.m_fDt);
        m_pGraph.reset();
        m_pHero->m_bDead = true;
        m_pHero->m_fAimX = c.m_fAimX;
        Enter<GHAnimStateCode_Hero_Kick>();
        ASSERT_STREQ(CurrentName(), "Kick");
        float covered = 0.0f;
        // The limit only stops a kick that never ends. At the shortest step of 1/240 s it allows
        // about 0.42 s.
        for (int step = 0; step < 100 && std::string(CurrentName()) == "Kick"; ++step)
        {
            Graph().Update(c.m_fDt, nullptr, &m_Actor);
            // The update that switches to KickEnd is left out, since the speed is zero by then.
            // For the sum to meet 100 within 0.001 at all these frame times, the last frame of the
            // lunge must not overshoot.
            if (std::string(CurrentName()) == "Kick")
                covered += m_pMotion->m_vVelocity.x * c.m_fDt;
        }
        EXPECT_NEAR(covered, c.m_fAimX < 0.0f ? -100.0f : 100.0f, 1e-3f) << "aim 0 kicks right";
        EXPECT_STREQ(CurrentName(), "KickEnd");
        EXPECT_EQ(m_pMotion->m_vVelocity, MXVector3(0.0f, 0.0f, 0.0f));
    }
    m_pHero->m_bDead = false;
}

// A pull flies the hero from where it is through the connector point to the point the pull distance
// beyond it, in the connector's pull time; it ignores damage in the second half (or, with the evasion perk,
// until the distances summed over the frames pass the perk's value), sets the pull timer to the pull time
// plus the extra time scaled by the overdrive, and ends in Hover. Without a request it bounces at once.
TEST_F(HeroAnimStates, APullFliesThroughTheConnectorImmuneInItsSecondHalfThenHovers)
{
    // Without a request the state leaves on entry, to Idle on the ground and FallLoop in the air.
    // No connector is set at this point, and no vibration or pulling flag may appear, so the
    // request has to be checked before anything else.
    m_pHero->m_bPullRequest = false;
    for (const bool grounded : {true, false})
    {
        m_pGraph.reset();
        m_pMotion->m_bOnGround = grounded;
        Enter<GHAnimStateCode_Hero_Pull>();
        EXPECT_STREQ(CurrentName(), grounded ? "Idle" : "FallLoop");
        EXPECT_TRUE(m_pHero->m_aeVibrations.empty());
        EXPECT_FALSE(m_pHero->m_bPulling);
    }

    GHWorldCode_ArcConnector arc; // its point rests at the origin
    m_pHero->m_pArc = &arc;
    struct tCase
    {
        float m_fEvasion;
        float m_fReduction;
        int m_iFirstImmuneFrame; // frames of 0.03 s: the second half starts after the ninth
    };
    // The hero starts 300 to the left: the target is 500 right of the connector, 800 away, at 1600 a second.
    // The distances summed are 800, then 752: 1550 is passed after two frames.
    const tCase cases[] = {{0.0f, 1.0f, 8}, {1550.0f, 0.5f, 0}};
    constexpr float kStep = 0.03f;
    // In the first row the ninth update reaches 0.27 s and passes half of the 0.5 s, which is
    // index 8. In the second the sum is 800 at the first update and 1552 at the second, so the
    // hero is immune from the start and no longer at index 2.
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "evasion " << c.m_fEvasion);
        m_pGraph.reset();
        m_pMotion->m_bOnGround = false;
        m_pPosition->m_vPosition = MXVector3(-300.0f, 0.0f, 0.0f);
        m_pHero->m_bPullRequest = true;
        m_pHero->m_bHoverCharge = true;
        m_pHero->m_fEvasion = c.m_fEvasion;
        m_pHero->m_fPullReduction = c.m_fReduction;
        m_pHero->m_aeVibrations.clear();
        Enter<GHAnimStateCode_Hero_Pull>();
        ASSERT_STREQ(CurrentName(), "Pull");
        EXPECT_FALSE(m_pHero->m_bPullRequest) << "used up";
        EXPECT_FALSE(m_pHero->m_bHoverCharge);
        EXPECT_TRUE(m_pHero->m_bPulling);
        EXPECT_EQ(m_pHero->m_aeVibrations, std::vector<eGHVibration>{GH_VIBRATION_HERO_ARC_PULL});
        EXPECT_EQ(m_pHero->m_vPullTarget, MXVector3(500.0f, 0.0f, 0.0f));
        EXPECT_FLOAT_EQ(m_pHero->m_fPullSpeed, 1600.0f);
        // The 0.5 s of flight and the extra time come to 1 s, and the factor scales the whole: 0.5
        // in the second row leaves 0.5 s.
        EXPECT_FLOAT_EQ(m_pHero->m_fPullTimer, 1.0f * c.m_fReduction);

        int frames = 0;
        int firstImmune = -1;
        std::vector<bool> immune;
        for (; frames < 40 && std::string(CurrentName()) == "Pull"; ++frames)
        {
            Graph().Update(kStep, nullptr, &m_Actor);
            if (std::string(CurrentName()) != "Pull")
                break;
            EXPECT_NEAR(m_pMotion->m_vVelocity.x, 1600.0f, 1e-2f);
            // The test moves the hero itself, because the motion component does not run and the
            // evasion sum depends on the distance still to go.
            m_pPosition->m_vPosition = m_pPosition->m_vPosition + m_pMotion->m_vVelocity * kStep;
            if (m_pHero->m_bPulled && firstImmune < 0)
                firstImmune = frames;
            immune.push_back(m_pHero->m_bPulled);
        }
        EXPECT_EQ(firstImmune, c.m_iFirstImmuneFrame);
        // Sixteen updates make 0.48 s at 48 units each, which takes the hero from -300 to 468,
        // just short of the target at 500.
        EXPECT_EQ(frames, 16) << "the 17th update ends the 0.5 s";
        EXPECT_STREQ(CurrentName(), "Hover");
        EXPECT_NEAR(m_pPosition->m_vPosition.x, -300.0f + 16.0f * 1600.0f * kStep, 1e-1f);
        EXPECT_FALSE(m_pHero->m_bPulled) << "leaving clears it";
        EXPECT_FALSE(m_pHero->m_bPulling);
        if (c.m_fEvasion > 0.0f)
        {
            ASSERT_GT(immune.size(), 2u);
            EXPECT_FALSE(immune[2]) << "the evasion ends once the distances pass its value";
        }
    }
    // The connector lives on this test's stack and the hero is torn down later, so the pointer
    // must not outlast it.
    m_pHero->m_pArc = nullptr;
}

// Dragged by a taxi: unparented, the hero is held 90 below the drag target (the whole way in one frame's
// speed); carried by the rocket, or in a step of no time, its speed is left alone (no division by the
// frame time); once the drag time is over it hops up at 500 into FallLoop.
TEST_F(HeroAnimStates, TaxiDragHoldsTheHeroUnderTheDragTargetAndHopsOffWhenTheDragEnds)
{
    MXActorEntry rocket;
    struct tCase
    {
        const char* m_szName;
        float m_fDragTimer;
        bool m_bCarried;
        float m_fDt;
        MXVector3 m_vVelocity;
        const char* m_szState;
    };
    // In the first row the goal is the target less 90 in height, (100, 0, 110). Covering that in
    // 0.1 s takes a speed of (1000, 0, 1100).
    const tCase cases[] = {
        {"held under the target", 1.0f, false, 0.1f, {1000.0f, 0.0f, 1100.0f}, "TaxiDrag"},
        {"carried", 1.0f, true, 0.1f, {7.0f, 0.0f, 7.0f}, "TaxiDrag"},
        {"no time", 1.0f, false, 0.0f, {7.0f, 0.0f, 7.0f}, "TaxiDrag"},
        {"over", 0.0f, false, 0.1f, {0.0f, 0.0f, 500.0f}, "FallLoop"},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        m_pGraph.reset();
        m_pPosition->m_vPosition = MXVector3(0.0f, 0.0f, 0.0f);
        m_pHero->m_vDragTarget = MXVector3(100.0f, 0.0f, 200.0f);
        m_pHero->m_fDragTimer = c.m_fDragTimer;
        // Only whether there is a parent matters here, so an empty actor can play the rocket.
        m_Actor.m_pParent = c.m_bCarried ? &rocket : nullptr;
        Graph().SwitchToStateByType(GHAnimStateCode_Hero_TaxiDrag::GetReflectedDataType(), true);
        ASSERT_STREQ(CurrentName(), "TaxiDrag");
        // The 7s are a marker, set after entry: finding them unchanged proves the update left the
        // speed alone, while the last row shows the hop replacing both of them.
        m_pMotion->m_vVelocity = MXVector3(7.0f, 0.0f, 7.0f);
        Graph().Update(c.m_fDt, nullptr, &m_Actor);
        EXPECT_NEAR(m_pMotion->m_vVelocity.x, c.m_vVelocity.x, 0.01f);
        EXPECT_NEAR(m_pMotion->m_vVelocity.z, c.m_vVelocity.z, 0.01f);
        EXPECT_STREQ(CurrentName(), c.m_szState);
    }
    // The rocket goes out of scope at the end of the test, before TearDown uses the actor, so the
    // link has to be cut first.
    m_Actor.m_pParent = nullptr;
}
