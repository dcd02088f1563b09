// The generic boss on a real graph in the navigation test world: the attack records' defaults, the
// per-track weighted draw, sequences and their delays, variable actions feeding later conditions, the
// 20 s target and a destroyed target, movements to a marker, and the death's loot and removal.
#include "Animation/MXAnimTask_Directional.h"
#include "Foundation/MXRandom.h"
#include "GHBossStateGraph.h"
#include "GHNavTestWorld.h"
#include "GHProcExplosionBuilds.h"
#include "GHRagdollPushRecorder.h"
#include "Particles/MXProjectData_Core_EffectBank.h"
#include "ProjectData/MXCurve.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "actorcode/GHActorCode_GenericBoss.h"
#include "actorcode/GHBossAttack.h"
#include "actorcode/GHMissionActorCodes.h"
#include "actorcode/interactable/GHActorCode_ExplodingBarrel.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger.h"
#include "animstatecode/genericboss/GHAnimStateCode_GenericBoss.h"
#include "projectdata/GHMobComponents.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Tables.h"
#include "projectdata/GHShotPattern.h"
#include "session/GHGameSession.h"
#include "world/GHWorldNetworkRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Drives a boss frame by frame at 30 steps a second and checks what it does through its runtime
// records, its graph state, its target and the actors it has built. The BossFight fixture supplies
// a level with ground, tags and a body record; a test adds heroes, hands its attacks to NewBoss,
// then calls Frame repeatedly. An attack is addressed afterwards by its index in the list given to
// NewBoss. Damage is sent straight to the boss's HandleTrigger, and prefab builds are observed
// through a hook on the world. The first and the last test need no world and work on bare records
// and a bare state code.
constexpr float kBossStep = 1.0f / 30.0f;

// The suite's tags, registered for the whole run and named while a fight lives.
MXProjectData_ContactTag* BossTag(uint32_t which)
{
    // Built on the first call and never deleted, so the pointers stay valid for every fixture of
    // the run. The index must be 0, 1 or 2: player team, mob and movement marker, as the fixture's
    // name members use them.
    static MXProjectData_ContactTag* s_apTags[3] = {
        new MXProjectData_ContactTag, new MXProjectData_ContactTag, new MXProjectData_ContactTag};
    return s_apTags[which];
}

// The world outlives the members declared here, because base classes are destroyed after the
// derived class's own members. The graph is owned by m_pGraph, while the boss's animation
// component holds a plain copy of that pointer, so both must be changed together.
class BossFight : public testing::Test, public tNavLevel, public tBossStateGraph
{
protected:
    BossFight()
    {
        // The three name members are already constructed when this body runs, so the tags carry
        // their names before GHResolveNavTags is called.
        m_pPlayerTeam = m_PlayerTeamName.Get();
        m_pMobTag = m_MobName.Get();
        m_pMarkerTag = m_MarkerName.Get();
        GHResolveNavTags();
        AddBossStates();
        // These numbers are the base of later expectations: 1000 health caps a damage share, and
        // 600 units a second covers the 1200 units to a marker in about 2 s.
        m_Body.m_fHealth = 1000.0f;
        m_Body.m_fMoveSpeed_Alarmed = 600.0f;
        m_Body.m_fTurningSpeed = 0.0f;
        m_Body.m_fPhysicsClearanceHeight = 50.0f;
        AddGround(-3000.0f, 3000.0f);
        Settle();
    }
    // Clears the component's copy of the graph pointer before the owner frees the graph, so the
    // actor is not left pointing at freed memory when the world goes. A test that never made a
    // boss has m_pBoss null and skips the first step.
    ~BossFight() override
    {
        if (m_pBoss)
            m_pBoss->GetActorEntry()->GetComponent<MXActorComponent_AnimationGraph>()->m_pGraph = nullptr;
        m_pGraph.reset();
    }

    // An attack of no kind on the track that ends right after its trigger.
    static GHBossAttack* Plain(const char* name, uint32_t track, float priority)
    {
        auto* attack = new GHBossAttack;
        attack->m_strAttackName = name;
        attack->m_ulTrack = track;
        attack->m_fRelativePriority = priority;
        // The record's default is true. These attacks have no animation to wait for, so the flag
        // is turned off and the attack runs on its delays alone; movement tests turn it on again.
        attack->m_bWaitForAnimFinish = false;
        return attack;
    }

    // The boss with the attacks (owned by it from here) and variables at the position, facing +x.
    GHActorCode_GenericBoss& NewBoss(const MXVector3& position, std::vector<GHBossAttack*> attacks,
                                     std::vector<GHBossAttack_CustomVariable*> variables = {})
    {
        // The order matters here: the components come first, then the boss code with its attacks
        // and variables, then its initialisation, and last the graph, which is created for the
        // finished entry.
        tNavTestWorld::tActor& actor = m_pWorld->NewActor(position);
        MXActorEntry* entry = actor.m_pEntry.get();
        entry->AddComponent(new MXActorComponent_Trigger);
        m_pMotion = new MXActorComponent_Motion;
        m_pMotion->m_pPositionComponent = actor.m_pObject3D;
        // Set by hand so that the boss counts as standing before its first frame; Frame sets it
        // again after each motion step.
        m_pMotion->m_bOnGround = true;
        entry->AddComponent(m_pMotion);
        auto* graph = new MXActorComponent_AnimationGraph;
        entry->AddComponent(graph);
        m_pBoss = new GHActorCode_GenericBoss;
        m_pBoss->m_pBody = &m_Body;
        m_pBoss->m_pPosition = actor.m_pObject3D;
        // The order of this list is the index used by Runtime, Running and the values in
        // m_mapTracks. The lists are filled before Init_PostComponents runs.
        for (GHBossAttack* attack : attacks)
            m_pBoss->m_apAttacks.push_back(attack);
        for (GHBossAttack_CustomVariable* variable : variables)
            m_pBoss->m_apCustomVariables.push_back(variable);
        entry->AddActorCode(m_pBoss);
        m_pBoss->Init_PostComponents(0);
        m_pPosition = actor.m_pObject3D;
        // m_pGraph keeps ownership and the component gets the bare pointer on the next line.
        // Whoever resets m_pGraph has to null the component's pointer first, as the destructor and
        // the movement test do.
        m_pGraph.reset(m_Process.CreateAnimGraph(&m_Definition, entry));
        graph->m_pGraph = m_pGraph.get();
        return *m_pBoss;
    }
    tNavTestWorld::tActor& NewHero(const MXVector3& position, bool mobTagged = false)
    {
        // A hero is an actor of the player team with a shape. With mobTagged it also carries the
        // "mob" tag on that shape, added before Settle so that the tag is in place when the world
        // settles.
        tNavTestWorld::tActor& hero = m_pWorld->NewActor(position, m_pPlayerTeam, 40.0f);
        hero.m_pEntry->AddComponent(new MXActorComponent_Trigger);
        if (mobTagged)
        {
            auto* ref = new MXProjectData_ContactTagRef;
            ref->m_pTag = m_pMobTag;
            hero.m_pShape->m_apContactTags.push_back(ref);
        }
        Settle();
        return hero;
    }
    void NewMarker(const char* name, const MXVector3& position)
    {
        // The tag makes the actor a marker and the node's name tells it from other markers.
        // Attacks refer to it by that name, so two markers in one world need different names to be
        // told apart.
        tNavTestWorld::tActor& marker = m_pWorld->NewActor(position, m_pMarkerTag, 20.0f);
        auto* node = new GHActorCode_MarkerNode;
        node->m_strNodeName = name;
        marker.m_pEntry->AddActorCode(node);
        Settle();
    }
    // One frame as the world runs it: the boss's code, its graph, then its motion.
    void Frame()
    {
        // The boss's code goes first so that the graph sees this frame's decisions, and motion
        // goes last so that it moves the boss by what both have set. Tests that count frames rely
        // on this order.
        m_pBoss->Update(kBossStep);
        m_pGraph->Update(kBossStep, nullptr, m_pBoss->GetActorEntry());
        m_pMotion->Update(kBossStep);
        // Restored after the motion step, whatever that step found, so that each following frame
        // begins with a grounded boss.
        m_pMotion->m_bOnGround = true;
    }
    std::string State() const { return m_pGraph->GetCurrentState()->GetStateName(); }
    // The index is the attack's place in the list passed to NewBoss, so {light, heavy} gives 0 for
    // light and 1 for heavy.
    GHBossAttack_Runtime& Runtime(std::size_t i) { return m_pBoss->m_aRuntime[i]; }
    // Everything but the inactive state counts as running, the pre delay and post delay included.
    // An attack that waits out its cooldown is inactive and does not count.
    bool Running(std::size_t i) { return Runtime(i).m_eState != GHBossAttack_Runtime::STATE_INACTIVE; }

    // The boss keeps a pointer to this record rather than a copy. A test that needs other stages
    // or ragdoll values writes them here before it calls NewBoss.
    GHMobComponent_Body m_Body;
    MXProjectData_ContactTag* m_pPlayerTeam = nullptr;
    MXProjectData_ContactTag* m_pMobTag = nullptr;
    MXProjectData_ContactTag* m_pMarkerTag = nullptr;
    tGHNamedTag m_PlayerTeamName{BossTag(0), "player_team"};
    tGHNamedTag m_MobName{BossTag(1), "mob"};
    tGHNamedTag m_MarkerName{BossTag(2), "movement_marker"};
    // Not owned: the boss belongs to its actor entry in the world. It must be set to null once
    // that actor is destroyed, because the destructor and the movement loop take a non-null value
    // for a living boss.
    GHActorCode_GenericBoss* m_pBoss = nullptr;
    MXActorComponent_Motion* m_pMotion = nullptr;
    MXActorComponent_Object3D* m_pPosition = nullptr;
};
} // namespace

TEST(BossAttackData, FreshRecordsHaveTheirDefaultsAndTheEnumerationsTheirNames)
{
    // This test has no world fixture to set up reflection, which the enumeration names below
    // depend on. The check keeps the one-time initialisation from running twice when another test
    // has already done it.
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    GHBossAttack attack;
    EXPECT_EQ(attack.m_fRelativePriority, 1.0f);
    EXPECT_TRUE(attack.m_bWaitForAnimFinish);
    // One sum covers the pre delay, the post delay and the cooldown.
    EXPECT_EQ(attack.m_fPreDelay + attack.m_fPostDelay + attack.m_fCooldown, 0.0f);
    EXPECT_EQ(attack.m_eAttackType, BOSSATTACK_NONE);
    EXPECT_TRUE(attack.m_apAttackConditions.empty() && attack.m_apSequence.empty());
    GHBossAttackCondition condition;
    EXPECT_EQ(condition.m_eCondition, BOSSCONDITION_EQUAL);
    EXPECT_EQ(condition.m_eElement, BOSSELEMENT_FACING_TARGET);
    GHBossAttack_CustomVariable variable;
    EXPECT_EQ(variable.m_strName, "[UNNAMED]");
    GHBossAttack_MovementMarkerRef point;
    ASSERT_NE(point.m_pMovementCurve_X, nullptr);
    // The default movement curve reaches 1 at time 1, so a move along it ends on the marker itself
    // and not short of it.
    EXPECT_FLOAT_EQ(point.m_pMovementCurve_X->Evaluate(1.0f).y, 1.0f);
    // 0.5 at time 0.3 shows that the default yaw curve is not a plain ramp from 0 to 1, which
    // would give 0.3 there.
    EXPECT_FLOAT_EQ(point.m_pAimCurve_Yaw->Evaluate(0.3f).y, 0.5f);
    EXPECT_EQ(point.m_fAimCurveTime, 1.0f);

    struct tName
    {
        const char* m_szGot;
        const char* m_szWanted;
    };
    // The names are compared character by character, including the blank that ends
    // "GenericMob_RangedAttack ". Tidying such a string changes the name and fails the test.
    const tName names[] = {
        {MXEnumConverter<eGHBossAttackType>::Get().GetString(BOSSATTACK_SHOTPATTERN_NO_ANIM),
         "ShotPattern No Anim"},
        {MXEnumConverter<eGHBossAttackType>::Get().GetString(BOSSATTACK_MOVEMENT_ONLY), "Movement only"},
        {MXEnumConverter<eGHBossConditionType>::Get().GetString(BOSSCONDITION_GREATER_EQUAL),
         "Greater Equal"},
        {MXEnumConverter<eGHBossConditionElement>::Get().GetString(BOSSELEMENT_PLAYER_ELEVATION),
         "Player's relative elevation"},
        {MXEnumConverter<eGHBossVariableAction>::Get().GetString(BOSSVARIABLE_ADD), "Add"},
        {MXEnumConverter<eGHBossMovementStyle>::Get().GetString(BOSSMOVEMENT_CURVE_PING_PONG),
         "Animation Curve (Ping Pong)"},
        {MXEnumConverter<GHBossAttack_Runtime::eState>::Get().GetString(
             GHBossAttack_Runtime::STATE_POST_DELAY),
         "Post Delay"},
        {MXEnumConverter<eGHGenericBossEffects>::Get().GetString(GENERICBOSS_EFFECT_RANGEDATTACK),
         "GenericMob_RangedAttack "},
    };
    for (const tName& name : names)
        EXPECT_STREQ(name.m_szGot, name.m_szWanted);
}

// Two attacks on one track with weights 1 and 3 are drawn about 1:3, and while one runs the other waits.
TEST_F(BossFight, TwoAttacksOnATrackAreDrawnByWeightAndNeverOverlap)
{
    NewHero({400.0f, 0.0f, 0.0f});
    GHBossAttack* light = Plain("light", 0, 1.0f);
    GHBossAttack* heavy = Plain("heavy", 0, 3.0f);
    // A post delay of 0.1 s is three frames, so a started attack is still running when the loop
    // looks at it after the frame.
    light->m_fPostDelay = heavy->m_fPostDelay = 0.1f;
    NewBoss({0.0f, 0.0f, 0.0f}, {light, heavy});
    // A fixed seed makes the draws the same on each run, so the measured ratio does not wander in
    // and out of its bounds.
    MXRandomGeneratorCRT::GetProgramInstance().Seed(7);
    int starts[2] = {0, 0};
    bool wasRunning[2] = {false, false};
    // 6000 frames are 200 s of play, enough for the draw counts to settle near their weights.
    for (int frame = 0; frame < 6000; ++frame)
    {
        Frame();
        for (std::size_t i = 0; i < 2; ++i)
        {
            // Counts a start only on the change from not running to running; without wasRunning,
            // each frame of the delay would count as another start.
            if (Running(i) && !wasRunning[i])
                ++starts[i];
            wasRunning[i] = Running(i);
        }
        // Stops at the first frame in which both run, since both are on track 0 and a track holds
        // one attack at a time.
        ASSERT_FALSE(Running(0) && Running(1)) << "frame " << frame;
    }
    // Guards the division below and makes sure that the ratio rests on a fair number of draws.
    ASSERT_GT(starts[0], 100);
    const float ratio = static_cast<float>(starts[1]) / static_cast<float>(starts[0]);
    // With weights 1 and 3 the heavy attack has 3 of 4 parts of the draw, so the ideal ratio is 3;
    // half a unit on either side is left for chance.
    EXPECT_GT(ratio, 2.5f);
    EXPECT_LT(ratio, 3.5f);
}

// An attack with two sequence elements runs three rounds of delays on one held track, then the attack's
// own cooldown, not an element's.
TEST_F(BossFight, ASequenceRunsEachElementsDelaysThenTheTopCooldown)
{
    NewHero({400.0f, 0.0f, 0.0f});
    GHBossAttack* top = Plain("top", 2, 1.0f);
    top->m_fPreDelay = 0.2f;
    top->m_fPostDelay = 0.3f;
    top->m_fCooldown = 2.0f;
    for (float delay : {0.4f, 0.5f})
    {
        GHBossAttack* element = Plain("element", 2, 1.0f);
        element->m_fPreDelay = delay;
        element->m_fPostDelay = delay;
        // Much longer than the attack's own 2 s, so that a boss using an element's cooldown would
        // miss the wait measured at the end by seconds.
        element->m_fCooldown = 9.0f;
        top->m_apSequence.push_back(element);
    }
    NewBoss({0.0f, 0.0f, 0.0f}, {top});
    std::vector<int32_t> elements;
    float held = 0.0f;
    // The first frame must already start the attack, as it is alone on its track and has no
    // conditions. The loop below would otherwise be skipped and measure nothing.
    Frame();
    ASSERT_TRUE(Running(0));
    // The limit of 10 s ends the loop if the attack never finishes; the checks on held then fail
    // instead of the test hanging.
    while (Running(0) && held < 10.0f)
    {
        // The map gives the index of the attack that holds a track, here 0 for the only attack,
        // and -1 once the track is free.
        EXPECT_EQ(m_pBoss->m_mapTracks[2], 0) << "the track stays held";
        // Records the index only when it changes. The attack's own round shows as -1 and the
        // elements follow as 0 and 1, so a skipped or repeated round would show in the list.
        if (elements.empty() || elements.back() != Runtime(0).m_iSequenceIndex)
            elements.push_back(Runtime(0).m_iSequenceIndex);
        held += kBossStep;
        Frame();
    }
    EXPECT_EQ(elements, (std::vector<int32_t>{-1, 0, 1}));
    // 0.2 + 0.3 + 2 x 0.4 + 2 x 0.5 of delays; each delay ends on the first frame that finds it run out.
    EXPECT_GE(held, 2.3f - kBossStep);
    // Three rounds with two delays each make six delays, and each can run past its end by part of
    // a frame or need a frame to change state. The 13 frames of slack are about 0.43 s, so the
    // upper bound is near 2.73 s.
    EXPECT_LE(held, 2.3f + 13 * kBossStep);
    EXPECT_EQ(m_pBoss->m_mapTracks[2], -1);
    // After the end the same timer counts the cooldown, and it starts from the attack's 2 s, not
    // from the 9 s of its elements.
    EXPECT_NEAR(Runtime(0).m_fTimer, 2.0f, kBossStep);
    float cooldown = 0.0f;
    // Measures the cooldown from outside as well, by counting frames until the attack is drawn
    // again; 5 s is the limit if it never is.
    while (!Running(0) && cooldown < 5.0f)
    {
        Frame();
        cooldown += kBossStep;
    }
    EXPECT_NEAR(cooldown, 2.0f, 2 * kBossStep);
}

// "Set" and "Add" run when an attack ends and open the conditions of the next: first, then second, then
// third, each once.
TEST_F(BossFight, SetAndAddActionsChangeWhichAttacksAreAvailable)
{
    NewHero({400.0f, 0.0f, 0.0f});
    // One variable record is shared by pointer between the boss's list, the conditions and the
    // actions, so all of them mean the same "phase".
    auto* phase = new GHBossAttack_CustomVariable;
    phase->m_strName = "phase";
    phase->m_iDefaultValue = 0;
    // Builds an attack that is open only while phase equals "when" and that changes phase as it
    // ends. The conditions are thus a chain: each attack closes its own condition and opens that
    // of the next.
    auto step = [phase](const char* name, int32_t when, eGHBossVariableAction action, int32_t value)
    {
        GHBossAttack* attack = Plain(name, 0, 1.0f);
        auto* condition = new GHBossAttackCondition;
        condition->m_eElement = BOSSELEMENT_CUSTOM_VARIABLE;
        condition->m_eCondition = BOSSCONDITION_EQUAL;
        // Conditions compare as float while variables are whole numbers; the small values used
        // here convert exactly, so testing for equality works.
        condition->m_fCompareValue = static_cast<float>(when);
        condition->m_pCustomVariable = phase;
        attack->m_apAttackConditions.push_back(condition);
        auto* change = new GHBossAttack_CustomVariableAction;
        change->m_pCustomVariable = phase;
        change->m_eAction = action;
        change->m_iValue = value;
        attack->m_apCustomVariablesActions.push_back(change);
        return attack;
    };
    // Listed from last to first, so that a boss that simply went through its list could not give
    // the expected order. Phase goes from 0 to 2 by "first", to 3 by "second" and to 10 by
    // "third".
    NewBoss({0.0f, 0.0f, 0.0f},
            {step("third", 3, BOSSVARIABLE_SET, 10), step("second", 2, BOSSVARIABLE_ADD, 1),
             step("first", 0, BOSSVARIABLE_SET, 2)},
            {phase});
    std::vector<std::string> order;
    // 60 frames are 2 s, far longer than three attacks without delays need, so a fourth attack
    // would have time to show up.
    for (int frame = 0; frame < 60; ++frame)
    {
        Frame();
        // The post delay state is visible after a frame even though these attacks have a post
        // delay of 0. An attack seen there in consecutive frames is written down once.
        for (std::size_t i = 0; i < 3; ++i)
            if (Runtime(i).m_eState == GHBossAttack_Runtime::STATE_POST_DELAY &&
                (order.empty() || order.back() != m_pBoss->m_apAttacks[i]->m_strAttackName))
                order.push_back(m_pBoss->m_apAttacks[i]->m_strAttackName);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
    // No condition asks for 10, so the chain stops here and the variable keeps this value.
    EXPECT_EQ(m_pBoss->Variable("phase"), 10);
}

// The nearest hero is kept for 20 s even when the other comes nearer; a "mob"-tagged candidate wins at
// once; a destroyed target is let go without its memory being read again.
TEST_F(BossFight, TheTargetIsKeptTwentySecondsAMobTaggedOneWinsAndADestroyedOneIsDropped)
{
    tNavTestWorld::tActor& far = NewHero({900.0f, 0.0f, 0.0f});
    tNavTestWorld::tActor& near = NewHero({500.0f, 0.0f, 0.0f});
    // This condition makes the boss work out the distance to its target whenever it considers the
    // attack, so the target is in real use while it changes and disappears.
    auto* distance = new GHBossAttackCondition;
    distance->m_eElement = BOSSELEMENT_PLAYER_DISTANCE;
    distance->m_eCondition = BOSSCONDITION_GREATER;
    GHBossAttack* reads = Plain("reads the target", 0, 1.0f);
    reads->m_apAttackConditions.push_back(distance);
    NewBoss({0.0f, 0.0f, 0.0f}, {reads});
    Frame();
    ASSERT_EQ(m_pBoss->GetAttackTarget(), near.m_pEntry.get());
    // The timer is set when the target is chosen, and the 20 s are counted down from there.
    EXPECT_NEAR(m_pBoss->m_fTargetStickyTimer, 20.0f, 0.01f);
    // From here "far" is the nearer of the two, at 100 against 500; only the sticky timer speaks
    // for the old target.
    far.m_pObject3D->m_vPosition.x = 100.0f;
    int frame = 0;
    // The limit of 25 s is past the expected switch, so a target that is never given up fails the
    // next check rather than looping for ever.
    for (; frame < 30 * 25 && m_pBoss->GetAttackTarget() == near.m_pEntry.get(); ++frame)
        Frame();
    EXPECT_NEAR(frame * kBossStep, 20.0f, 2 * kBossStep) << "switched once the 20 s were over";
    EXPECT_EQ(m_pBoss->GetAttackTarget(), far.m_pEntry.get());

    // Placed much farther away than both others and added just after a new 20 s hold has begun, so
    // neither distance nor the timer can explain the switch.
    tNavTestWorld::tActor& ally = NewHero({2500.0f, 0.0f, 0.0f}, true);
    Frame();
    EXPECT_EQ(m_pBoss->GetAttackTarget(), ally.m_pEntry.get()) << "mob-tagged beats a nearer sticky target";

    m_pWorld->Destroy(ally.m_pEntry.get());
    // Checked before another frame runs: the target must already be gone when it is asked for, not
    // only after the boss's next update.
    EXPECT_EQ(m_pBoss->GetAttackTarget(), nullptr);
    for (int i = 0; i < 5; ++i)
        Frame();
    // With the ally gone the ordinary rule applies again, and the hero at 100 wins over the one at
    // 500.
    EXPECT_EQ(m_pBoss->GetAttackTarget(), far.m_pEntry.get());
}

// A "Movement only" attack carries the boss to the named marker: by velocity within the move state's
// tolerance, or placed along its curves to the marker itself; a boss that makes no progress ends the move
// once it has been stuck for more than 0.5 s.
TEST_F(BossFight, AMovementCarriesTheBossToItsMarkerOrEndsWhenStuck)
{
    // A movement time of 0 selects movement by velocity and a positive one movement along the
    // curves. The end range is the boss's x position once the move is over.
    struct tCase
    {
        const char* m_szName;
        float m_fMovementTime;
        bool m_bHeld;
        float m_fEndMin;
        float m_fEndMax;
    };
    // The marker is at 1200 and the boss starts at 0. By velocity it may stop up to 200 short,
    // along the curves it must land exactly, and the held boss must stay within 1 of its start.
    const tCase cases[] = {
        {"direct", 0.0f, false, 1200.0f - 200.0f, 1200.0f},
        {"by curves", 1.0f, false, 1200.0f, 1200.0f},
        {"held in place", 0.0f, true, -1.0f, 1.0f},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        // From the second case on, the previous boss has to go first: unhook the graph from the
        // component, free the graph, then destroy the actor. In another order, something would
        // point to freed memory for a while.
        if (m_pBoss)
        {
            m_pBoss->GetActorEntry()->GetComponent<MXActorComponent_AnimationGraph>()->m_pGraph = nullptr;
            m_pGraph.reset();
            m_pWorld->Destroy(m_pBoss->GetActorEntry());
            m_pBoss = nullptr;
        }
        NewHero({-600.0f, 0.0f, 0.0f});
        // Named after the case, because the markers of earlier cases stay in the world and a
        // shared name would be ambiguous.
        NewMarker(c.m_szName, {1200.0f, 0.0f, 0.0f});
        // Just as far away on the other side, so the boss can only find the right marker by its
        // name.
        NewMarker("elsewhere", {-1200.0f, 0.0f, 0.0f});
        GHBossAttack* move = Plain("move", 0, 1.0f);
        move->m_eAttackType = BOSSATTACK_MOVEMENT_ONLY;
        // Turns the waiting back on that Plain switches off, so that the attack lasts as long as
        // the move.
        move->m_bWaitForAnimFinish = true;
        // Longer than the 6 s of the loop, so the attack runs once and the boss stays idle after
        // its move.
        move->m_fCooldown = 100.0f;
        auto* point = new GHBossAttack_MovementMarkerRef;
        point->m_strMovementNode = c.m_szName;
        point->m_fMovementTime = c.m_fMovementTime;
        move->m_apMovementPoints.push_back(point);
        NewBoss({0.0f, 0.0f, 0.0f}, {move});
        // Held by goop, the distance never changes: the stuck test ends the move.
        m_pBoss->m_bGoopImmobilized = c.m_bHeld;
        bool moved = false;
        int moveFrames = 0;
        int frame = 0;
        for (; frame < 30 * 6; ++frame)
        {
            Frame();
            moved = moved || State() == "Move";
            // The comparison adds 1 for a frame spent in the move state and 0 otherwise, which
            // gives the time measured for the held boss.
            moveFrames += State() == "Move";
            // Idle ends the loop only after a move was seen; the idle time before the move would
            // otherwise end it at once.
            if (moved && State() == "Idle")
                break;
        }
        EXPECT_TRUE(moved);
        EXPECT_EQ(State(), "Idle");
        EXPECT_NEAR(m_pBoss->m_vMoveTargetPosition.x, m_pPosition->m_vPosition.x, 0.01f)
            << "the move target becomes where the boss stopped";
        EXPECT_GE(m_pPosition->m_vPosition.x, c.m_fEndMin);
        EXPECT_LE(m_pPosition->m_vPosition.x, c.m_fEndMax);
        if (c.m_bHeld)
        {
            // Half a second is 15 frames. Three frames either way are allowed, since the stuck
            // time must be exceeded and the state change may take a frame.
            EXPECT_NEAR(moveFrames * kBossStep, 0.5f, 3 * kBossStep);
        }
        // The graph leaves the move state before the attack's record is closed, so the boss gets
        // two more frames to take note.
        Frame();
        Frame();
        EXPECT_EQ(Runtime(0).m_eState, GHBossAttack_Runtime::STATE_INACTIVE)
            << "the attack ended after the move";
    }
}

// A killed boss drops one loot roll per player at depth 0 with the players' offsets, and is removed only
// when its second death task ends.
TEST_F(BossFight, ADeadBossDropsLootForEveryPlayerAndGoesAfterItsSecondTask)
{
    GHProjectData_GlobalConfig config;
    // The y part of 40 is there to be ignored: the second drop is expected 100 to the side but
    // still at depth 0.
    config.m_pLoot->m_vPlayer2Offset = {100.0f, 40.0f, 0.0f};
    MXProjectData_Core_Raw_ActorPrefab item;
    GHLootTable table;
    table.m_eTableType = GH_LOOTTABLE_SEQUENTIAL;
    table.m_bMultiplayerScale = true;
    auto* entry = new GHLootItem;
    // A chance of 1 takes luck out of the roll, so the number of drops depends only on the number
    // of players.
    entry->m_fChance = 1.0f;
    entry->m_pPrefab = &item;
    table.m_apLootEntries.push_back(entry);
    std::vector<MXVector3> drops;
    // The hook notes only builds of the loot prefab, so that other actors built during the death
    // do not count. The position is copied, as the transform need not outlive the call.
    m_pWorld->m_Build = [&](MXProjectData_Core_Raw_ActorPrefab* prefab,
                            MXProjectData_Core_Raw_MXObjectTransform* transform, tNavTestWorld::tActor&)
    {
        if (prefab == &item)
            drops.push_back(transform->m_WorldTransform->m_vPosition);
    };
    // Static, so that the lambda below can return it without capturing anything.
    static tGHSessionPlayers s_Two{2, true};
    GHSetSessionPlayersQuery([] { return s_Two; });
    // Takes both hooks off when the test is left, also by a failing ASSERT. It is declared after
    // the item and the list, so it is destroyed before them and the build hook never outlives what
    // it refers to.
    struct tRestore
    {
        tNavTestWorld* m_pWorld;
        ~tRestore()
        {
            GHSetSessionPlayersQuery(nullptr);
            m_pWorld->m_Build = nullptr;
        }
    } restore{m_pWorld.get()};

    NewHero({400.0f, 0.0f, 0.0f});
    NewBoss({200.0f, 0.0f, 0.0f}, {});
    m_pBoss->m_pLootTable = &table;
    // Moved off depth 0 on purpose: with y at -250, drops found at y = 0 show that the depth is
    // set and not copied from the boss.
    m_pPosition->m_vPosition = {200.0f, -250.0f, 30.0f};
    GHActorTrigger_TakeDamage_Payload hit;
    // Five times the boss's health, so the player's share has to be cut down to the 1000 that were
    // left.
    hit.m_fAmount = 5000.0f;
    hit.m_uiPlayerIndex = 1;
    m_pBoss->HandleTrigger(&hit, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    EXPECT_LE(m_pBoss->m_fHealth, 0.0f);
    EXPECT_FLOAT_EQ(m_pBoss->m_afDamageShares[1], 1000.0f) << "a share is at most the health left";
    // Destruction is only queued from here on, so the boss can still be read after its removal has
    // been asked for.
    m_pWorld->m_bDeferDestruction = true;
    Frame();
    ASSERT_EQ(State(), "Die");
    // A further frame in the death state must not roll the loot again, hence exactly two drops.
    Frame();
    ASSERT_EQ(drops.size(), 2u) << "one roll per player, once";
    EXPECT_EQ(drops[0], MXVector3(200.0f, 0.0f, 30.0f));
    // The second player's drop is the boss's x of 200 plus the offset of 100, with the offset's y
    // left out.
    EXPECT_EQ(drops[1], MXVector3(300.0f, 0.0f, 30.0f));
    // Tells the state code that its current task has finished, in place of an animation that plays
    // to its end. It asks for the current task at each call, so the second call ends the second
    // task.
    auto endTask = [this] { m_pGraph->GetCurrentStateCode()->OnTaskFinished(m_pGraph->GetCurrentTask()); };
    endTask();
    EXPECT_FALSE(m_pBoss->GetActorEntry()->m_bDestructionQueued) << "the second task plays first";
    endTask();
    EXPECT_TRUE(m_pBoss->GetActorEntry()->m_bDestructionQueued);
}

// An element takes hold of the boss only from a player: goop from no player slows it and never holds it,
// a player's goop holds it and throws goop bits, and a player's burn throws fire bits at the boss.
TEST_F(BossFight, OnlyAPlayersElementsHoldTheBossAndThrowItsBits)
{
    GHProjectData_GlobalConfig config;
    MXProjectData_Core_Raw_ActorPrefab goopBit, fireBit;
    config.m_pElement->m_apElementalBitPrefab[GH_ELEMENT_GOOP] = &goopBit;
    config.m_pElement->m_apElementalBitPrefab[GH_ELEMENT_FIRE] = &fireBit;
    // Equal minimum and maximum fix the number of bits at 2, so the counts below do not depend on
    // chance.
    config.m_pElement->m_uiBitMinNum = 2;
    config.m_pElement->m_uiBitMaxNum = 2;
    std::vector<std::pair<MXProjectData_Core_Raw_ActorPrefab*, MXVector3>> bits;
    m_pWorld->m_Build = [&](MXProjectData_Core_Raw_ActorPrefab* prefab,
                            MXProjectData_Core_Raw_MXObjectTransform* transform, tNavTestWorld::tActor&)
    { bits.emplace_back(prefab, transform->m_WorldTransform->m_vPosition); };
    // Removes the hook on every way out of the test, before the list and prefabs it refers to are
    // destroyed.
    struct tRestore
    {
        tNavTestWorld* m_pWorld;
        ~tRestore() { m_pWorld->m_Build = nullptr; }
    } restore{m_pWorld.get()};
    NewHero({400.0f, 0.0f, 0.0f});
    NewBoss({200.0f, 0.0f, 0.0f}, {});
    // The mask has one bit for each element, so an element's number is shifted into place. The
    // damage of 1 is too small to kill the boss and start its death.
    const auto hit = [&](uint32_t elements, uint32_t player)
    {
        GHActorTrigger_TakeDamage_Payload damage;
        damage.m_fAmount = 1.0f;
        damage.m_uiElementMask = elements;
        damage.m_uiPlayerIndex = player;
        m_pBoss->HandleTrigger(&damage, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    };

    // 4 stands for a hit that comes from no player; the hits by players in this file use indices
    // from 0 to 3.
    hit(1u << GH_ELEMENT_GOOP, 4);
    EXPECT_FALSE(m_pBoss->m_bGoopImmobilized) << "no player's goop";
    EXPECT_TRUE(m_pBoss->m_bGoopSlowed);
    EXPECT_TRUE(bits.empty());

    // Wipes the slowing and its timer left by the first hit, so that the second one meets a boss
    // without goop.
    m_pBoss->m_bGoopSlowed = false;
    m_pBoss->m_fGoopTimer = 0.0f;
    hit(1u << GH_ELEMENT_GOOP, 0);
    EXPECT_TRUE(m_pBoss->m_bGoopImmobilized) << "a player's goop";
    ASSERT_EQ(bits.size(), 2u);
    EXPECT_EQ(bits[0].first, &goopBit);

    // Drops the goop bits from the list, so that the next count is of fire bits alone.
    bits.clear();
    hit(1u << GH_ELEMENT_FIRE, 1);
    ASSERT_EQ(bits.size(), 2u);
    for (const auto& [prefab, where] : bits)
    {
        EXPECT_EQ(prefab, &fireBit);
        EXPECT_EQ(where, m_pPosition->m_vPosition) << "thrown from the boss";
    }
}

// A player's explosion proc spawns the explosion on the boss, primed and shooting for that player, once per
// cooldown; the hit that kills the boss on its last stage pushes its ragdoll, an earlier stage's does not.
TEST_F(BossFight, AnExplosionProcIsPrimedForThePlayerAndOnlyTheLastStagesLethalHitPushesTheRagdoll)
{
    GHProjectData_GlobalConfig config;
    config.m_pElement->m_fMinTimeBetweenExplosions = 2.0f;
    MXProjectData_Core_Raw_ActorPrefab explosionPrefab;
    tGHProcExplosionBuilds built(*m_pWorld);
    const std::vector<MXActorEntry*>& explosions = built.m_apBuilt;
    // Written before NewBoss so that the boss starts with two stages. The first lethal hit then
    // uses up a stage, and only the second one kills.
    m_Body.m_ulNumHealthStages = 2;
    m_Body.m_fRagdollMultiplier = 10.0f;
    m_Body.m_fRagdollVariation = 0.5f;
    NewHero({400.0f, 0.0f, 0.0f});
    NewBoss({200.0f, 0.0f, 0.0f}, {});
    m_pBoss->m_pExplosionPrefab = &explosionPrefab;
    MXActorEntry* actor = m_pBoss->GetActorEntry();
    auto* ragdoll = new MXActorComponent_Ragdoll;
    actor->AddComponent(ragdoll);
    tGHRagdollPushRecorder pushes(*ragdoll);
    // Each hit has the same direction and force, the one that uses up a stage included. That no
    // push follows it is therefore due to the stage and not to a missing force.
    const auto hit = [&](float amount, uint32_t elements)
    {
        GHActorTrigger_TakeDamage_Payload damage;
        damage.m_fAmount = amount;
        damage.m_uiElementMask = elements;
        damage.m_uiPlayerIndex = 3;
        damage.m_fBaseDPS = 40.0f;
        damage.m_vForceVec = MXVector3(-1.0f, 0.0f, 0.0f);
        damage.m_fForceValue = 6.0f;
        m_pBoss->HandleTrigger(&damage, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    };

    hit(10.0f, 1u << GH_ELEMENT_PROC_EXPLODE);
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_EQ(explosions[0]->GetActorCode<GHActorCode_ExplodingBarrel>()->m_eBarrelState,
              GHActorCode_ExplodingBarrel::kPrimed);
    const GHWorld_ProjectileShotInfo* info =
        explosions[0]->GetComponent<GHActorComponent_ProjectileShooter>()->GetShotInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->m_uiPlayerIndex, 3u);
    // The damage per shot is the hit's base DPS of 40, not the 10 points the hit itself took off.
    EXPECT_FLOAT_EQ(info->m_fDamagePerShot, 40.0f);
    EXPECT_EQ(explosions[0]->m_pParent, actor);
    // No frame has run since the first proc, so no time has passed and the cooldown of 2 s is
    // still whole.
    hit(10.0f, 1u << GH_ELEMENT_PROC_EXPLODE);
    EXPECT_EQ(explosions.size(), 1u) << "inside the cooldown";

    // 1000 is a full stage's health, so it is lethal even though the two hits before it have
    // already taken some.
    hit(1000.0f, 0);
    EXPECT_EQ(m_pBoss->m_ulHealthStages, 1u);
    EXPECT_EQ(pushes.m_iPushes, 0) << "a stage was used, the boss lives";
    hit(1000.0f, 0);
    ASSERT_EQ(pushes.m_iPushes, 1);
    // The force of 6 times the body's multiplier of 10, along the hit's direction of -1 in x,
    // gives -60.
    EXPECT_FLOAT_EQ(pushes.m_vImpulse.x, -60.0f);
    EXPECT_FLOAT_EQ(pushes.m_fVariation, 0.5f);
}

// A full-body attack's ranged weapon brings its pattern's effect banks to the boss from its pre delay on;
// the end of the attack takes off the banks of the weapon current then, so a sequence's earlier element's
// banks stay.
TEST_F(BossFight, AnAttacksWeaponBringsItsEffectBanksAndTheEndTakesOffTheLastWeaponsOnes)
{
    MXProjectData_Core_Raw_EffectBank first, second;
    GHProjectData_ShotPattern firstPattern, secondPattern;
    GHMobComponent_Weapon firstWeapon, secondWeapon;
    const std::pair<GHProjectData_ShotPattern*, MXProjectData_Core_Raw_EffectBank*> kBanks[] = {
        {&firstPattern, &first}, {&secondPattern, &second}};
    // Gives each pattern one reference to its own bank, so that a bank in the boss's list tells
    // which weapon brought it.
    for (const auto& [pattern, bank] : kBanks)
    {
        auto* ref = new MXProjectData_Core_Raw_EffectBank_Ref; // owned by the pattern
        ref->m_pBank = bank;
        pattern->m_apEffectBanks.push_back(ref);
    }
    firstWeapon.m_pShotPattern = &firstPattern;
    secondWeapon.m_pShotPattern = &secondPattern;
    NewHero({400.0f, 0.0f, 0.0f});
    GHBossAttack* attack = Plain("two weapons", 0, 1.0f);
    attack->m_pRangedWeapon = &firstWeapon;
    // Keeps the attack from starting again within the ten frames, which would add further entries
    // to the recorded history.
    attack->m_fCooldown = 100.0f;
    GHBossAttack* element = Plain("second weapon", 0, 1.0f);
    element->m_pRangedWeapon = &secondWeapon;
    attack->m_apSequence.push_back(element);
    NewBoss({0.0f, 0.0f, 0.0f}, {attack});
    auto* effects = new MXActorComponent_Effects;
    m_pBoss->GetActorEntry()->AddComponent(effects);
    // Reads the banks in the component's order, so the comparison below covers the order in which
    // they were added too.
    const auto banks = [effects]
    {
        std::vector<MXProjectData_Core_Raw_EffectBank*> listed;
        for (const MXProjectData_Core_Raw_EffectBank_Ref* ref : effects->m_apEffectBanks)
            listed.push_back(ref->m_pBank);
        return listed;
    };
    using tBanks = std::vector<MXProjectData_Core_Raw_EffectBank*>;
    // Keeps a history of the list's different contents, so the test does not depend on the exact
    // frame of a change.
    std::vector<tBanks> seen;
    for (int frame = 0; frame < 10; ++frame)
    {
        Frame();
        if (seen.empty() || seen.back() != banks())
            seen.push_back(banks());
    }
    // Empty before the pre delay, then the first weapon's bank, then both once the element is
    // current. The end takes off the second only, as that weapon is the current one, and the first
    // stays.
    const std::vector<tBanks> expected = {tBanks{}, tBanks{&first}, tBanks{&first, &second}, tBanks{&first}};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(Running(0));
    // The component still lists a reference owned by a local pattern, so the banks are taken off
    // before the patterns are destroyed.
    for (const auto& [pattern, bank] : kBanks)
        effects->RemoveEffectBank(pattern->m_apEffectBanks[0], false);
}

// Full-body attacks on two tracks take turns: the second waits in its pre delay while the first holds the
// body. An attack whose weapon is missing is never drawn, and a sequence element without one skips its
// action and lets the sequence end.
TEST_F(BossFight, ASecondFullBodyAttackWaitsItsTurnAndMissingWeaponsSkipTheAction)
{
    NewHero({400.0f, 0.0f, 0.0f});
    GHBossAttack* first = Plain("first move", 0, 1.0f);
    GHBossAttack* second = Plain("second move", 1, 1.0f);
    // On different tracks, 0 and 1, so the tracks alone would let both run at once; what keeps
    // them apart is that both need the body.
    for (GHBossAttack* move : {first, second})
    {
        move->m_eAttackType = BOSSATTACK_MOVEMENT_ONLY;
        move->m_bWaitForAnimFinish = true;
    }
    GHBossAttack* unarmed = Plain("melee without its fist", 2, 1.0f);
    unarmed->m_eAttackType = BOSSATTACK_MELEE;
    GHBossAttack* sequence = Plain("sequence", 3, 1.0f);
    GHBossAttack* element = Plain("ranged without a weapon", 3, 1.0f);
    element->m_eAttackType = BOSSATTACK_RANGED;
    // The top attack has no kind and can be drawn without a weapon; the missing weapon is met only
    // when the sequence reaches its element.
    sequence->m_apSequence.push_back(element);
    NewBoss({0.0f, 0.0f, 0.0f}, {first, second, unarmed, sequence});
    // An attack in its pre delay is running but still waiting for its turn, so only the states
    // after it count as holding the body.
    const auto holdsBody = [this](std::size_t i)
    { return Running(i) && Runtime(i).m_eState != GHBossAttack_Runtime::STATE_PRE_DELAY; };
    int starts[2] = {0, 0};
    bool held[2] = {false, false};
    int sequenceEnds = 0;
    bool sequenceRan = false;
    for (int frame = 0; frame < 30 * 6; ++frame)
    {
        Frame();
        for (std::size_t i = 0; i < 2; ++i)
        {
            // Counts the change to holding the body. The old value is read here and replaced on
            // the next line, so the two must stay in this order.
            starts[i] += holdsBody(i) && !held[i];
            held[i] = holdsBody(i);
        }
        ASSERT_FALSE(held[0] && held[1]) << "frame " << frame;
        EXPECT_FALSE(Running(2)) << "never drawn without its melee record";
        // Counts the change from running to not running, which needs last frame's value;
        // sequenceRan is therefore updated only afterwards.
        sequenceEnds += sequenceRan && !Running(3);
        sequenceRan = Running(3);
    }
    // At least one turn for each shows that the waiting attack is not shut out for good. With no
    // cooldown they may come round several times, so no exact number is expected.
    EXPECT_GE(starts[0], 1);
    EXPECT_GE(starts[1], 1);
    EXPECT_GE(sequenceEnds, 1) << "the element skipped its action and the sequence ended";
}

// A three-directional task aims along the first shooter of the attack, whichever shooter component sits
// lower in memory, and tells the task which way the boss faces.
TEST(BossRangedAim, AThreeDirectionalTaskTakesTheAttacksFirstShooterAndTheFacing)
{
    // Elements of one array lie in address order, so "low" surely has the lower address; two
    // separate allocations would not promise that.
    auto shooters = std::make_unique<GHActorComponent_ProjectileShooter[]>(2);
    GHActorComponent_ProjectileShooter* low = &shooters[0];
    GHActorComponent_ProjectileShooter* high = &shooters[1];
    MXActorComponent_Object3D transform;
    GHAnimStateCode_GenericBoss_RangedAttack state;
    state.m_pPosition = &transform;
    MXAnimTask_3Directional task;
    MXAnimTask_Simple simple;

    state.SetThreeDirectionalAim(&task);
    EXPECT_EQ(task.m_fAngle, 0.0f) << "no shooters: left alone";
    // The call returns a reference and lists the shooter on first use, so the order of these two
    // calls is the order of the list. The higher address is entered first on purpose.
    state.ShooterAngle(high) = 30.0f;
    state.ShooterAngle(low) = -20.0f;
    EXPECT_EQ(state.ShooterAngle(high), 30.0f) << "a listed shooter keeps its angle";
    ASSERT_EQ(state.m_mapShooterAngles.size(), 2u);
    // A container sorted by address would have the low shooter in front, and the task would get
    // -20 instead of 30.
    EXPECT_EQ(state.m_mapShooterAngles.front().first, high);

    // A yaw of 0 faces +x and half a turn faces -x. The angle must be 30 both times, as it does
    // not depend on the facing.
    const struct
    {
        float m_fYaw;
        float m_fFacingX;
    } kCases[] = {{0.0f, 1.0f}, {3.14159265f, -1.0f}};
    for (const auto& facing : kCases)
    {
        transform.m_mRotation.SetFromYawPitchRoll(facing.m_fYaw, 0.0f, 0.0f);
        state.SetThreeDirectionalAim(&task);
        EXPECT_EQ(task.m_fAngle, 30.0f) << facing.m_fYaw;
        EXPECT_EQ(task.m_vFacing.x, facing.m_fFacingX) << facing.m_fYaw;
    }
    state.SetThreeDirectionalAim(&simple); // any other task kind is not aimed
    // Nothing is expected after this call but that it returns: a state may have no current task.
    state.SetThreeDirectionalAim(nullptr);
}
