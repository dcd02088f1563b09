// Defense missions: areas open groups that later targets and spawners join; a player's touch arms a target
// and all armed starts the defense; activations come at once and then at shrinking random intervals never
// below 2 s, reset and ramp the group's spawners and mark its targets; unguarded mobs press a target tick by
// tick; thresholds turn the group threat into levels and the levels into the mission status; the last level
// loses once, and a win is never later reported lost. Edge indicators show the highest request of a frame.
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXTime.h"
#include "GHNavTestWorld.h"
#include "GHNetworkTestSupport.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/GHActorCode_Spawner.h"
#include "actorcode/GHDefenseActorCodes.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "projectdata/GHMobComponents.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_DefenseManager.h"
#include "world/GHWorldCode_MissionProgressTracker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using tContact = MXActorTrigger_TriggerShapeContact_Payload;
using tManager = GHWorldCode_DefenseManager;
using tTracker = GHWorldCode_MissionProgressTracker;

class DefenseTest : public GHSessionTest
{
public:
    void SetUp() override
    {
        GHSessionTest::SetUp();
        GHTestReflection();
        if (!MXTime::GetTimeData())
        {
            MXTime::InitTimeData(m_Clock);
            m_ClockCell.Set(&m_Clock);
        }
        MXTime::GetTimeData()->m_fTotal = 100.0f;
        m_pLevel = std::make_unique<tNavLevel>();
        m_pPlayerTag = std::make_unique<tNavLevel::tPlayerTag>();
        m_pMobTag = std::make_unique<tMobTag>();
        m_World = m_pLevel->m_pWorld.get();
        m_World->m_bDeferDestruction = true;
        m_Tracker.SetWorld(m_World);
        m_Manager.SetWorld(m_World);
        m_World->m_apWorldCodes.push_back(&m_Tracker);
        m_World->m_apWorldCodes.push_back(&m_Manager);
        m_Config.m_pMission->m_fPerActivationScaling = 0.5f;
        m_Body.m_fThreat = 2.0f;
    }
    void TearDown() override
    {
        m_pLevel.reset();
        m_pMobTag.reset();
        m_pPlayerTag.reset();
        if (m_ClockCell.Get() == &m_Clock)
            m_ClockCell.Set(nullptr);
        GHSessionTest::TearDown();
    }
    MXProjectData_ContactTag* PlayerTag() const { return m_pPlayerTag->m_pTag; }
    MXProjectData_ContactTag* MobTag() const { return m_pMobTag->m_pTag; }
    uint32_t Status() const { return m_pSession->GetCoopSession().GetMissionStatus(); }

    GHActorCode_DefendArea* NewArea(const MXVector3& at = {})
    {
        auto* code = new GHActorCode_DefendArea;
        m_World->NewActor(at).m_pEntry->AddActorCode(code);
        code->Init_PostComponents(0);
        return code;
    }
    GHActorCode_DefendTarget* NewTarget(const MXVector3& at = {})
    {
        tNavTestWorld::tActor& actor = m_World->NewActor(at);
        auto* triggers = new MXActorComponent_Trigger;
        actor.m_pEntry->AddComponent(triggers);
        auto* code = new GHActorCode_DefendTarget;
        code->m_pTriggerComponent = triggers;
        actor.m_pEntry->AddActorCode(code);
        code->Init_PostComponents(0);
        return code;
    }
    GHActorCode_Spawner* NewSpawner(uint32_t rampingThreshold)
    {
        auto* code = new GHActorCode_Spawner;
        code->m_bDefenseLinked = true;
        code->m_uiRampingThreshold = rampingThreshold;
        MXActorEntry* entry = m_World->NewActor({}).m_pEntry.get();
        entry->AddActorCode(code);
        m_Manager.JoinDefenseGroup(entry);
        return code;
    }
    // A mob of the fixture's body (threat 2), or a "mob"-tagged actor without a mob code.
    MXActorEntry* NewMob(const MXVector3& at, bool withCode = true)
    {
        MXActorEntry* entry = m_World->NewActor(at, MobTag(), 20.0f).m_pEntry.get();
        if (withCode)
        {
            auto* mob = new GHActorCode_GenericMob;
            mob->m_pBody = &m_Body;
            entry->AddActorCode(mob);
        }
        return entry;
    }
    MXActorEntry* NewPlayer(const MXVector3& at)
    {
        return m_World->NewActor(at, PlayerTag(), 20.0f).m_pEntry.get();
    }
    static void Touch(GHActorCode_DefendTarget* target, MXActorEntry* toucher,
                      uint32_t kind = tContact::kEnter)
    {
        tContact contact;
        contact.m_pActorA = target->GetActorEntry();
        contact.m_pActorB = toucher;
        contact.m_ulData = kind;
        target->m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->Fire(
            &contact, tContact::GetReflectedDataType());
    }
    void PlayToTheEnd(bool survive);
    void Frame(float dt = 0.1f)
    {
        MXTime::GetTimeData()->m_fTotal += dt;
        m_Manager.Update_PostActorComponents(dt);
    }

    // The "mob" tag: one already registered, else a record of its own (the game's index), named for the
    // fixture's life. Tag records outlive every test: lookups keep them.
    struct tMobTag
    {
        tMobTag()
        {
            MXCachedXRefLookup::GetInstance()->Clear();
            m_pTag = GHGetContactTag(GH_TAG_MOB);
            if (m_pTag)
                return;
            static MXProjectData_ContactTag* s_pRecord = new MXProjectData_ContactTag;
            m_pTag = s_pRecord;
            m_pTag->m_strName = "mob";
            m_bOwn = true;
            MXCachedXRefLookup::GetInstance()->Clear();
        }
        ~tMobTag()
        {
            if (m_bOwn)
                m_pTag->m_strName.clear();
            MXCachedXRefLookup::GetInstance()->Clear();
        }
        MXProjectData_ContactTag* m_pTag = nullptr;
        bool m_bOwn = false;
    };
    std::unique_ptr<tNavLevel::tPlayerTag> m_pPlayerTag;
    std::unique_ptr<tMobTag> m_pMobTag;
    tTimeData m_Clock{};
    MXSharedMemoryPtr<tTimeData> m_ClockCell{tTimeData::kCellTypeKey, tTimeData::kCellGroupKey};
    GHProjectData_GlobalConfig m_Config;
    GHMobComponent_Body m_Body;
    std::unique_ptr<tNavLevel> m_pLevel;
    tNavTestWorld* m_World = nullptr;
    tTracker m_Tracker;
    tManager m_Manager;
};
} // namespace

// Areas open groups 1-4 and a fifth gets none; targets join the group open when they are made (0 before any
// area). Only a player beginning a contact arms a target, once; the counts go to the session, and all armed
// sets status 1 once.
TEST_F(DefenseTest, GroupsFormInCreationOrderAndTouchingEveryTargetStartsTheDefense)
{
    struct tMade
    {
        bool m_bArea;
        uint32_t m_uiGroup;
    };
    const tMade kOrder[] = {{false, 0}, {true, 1}, {false, 1}, {false, 1}, {true, 2},
                            {false, 2}, {true, 3}, {true, 4},  {true, 0},  {false, 4}};
    std::vector<GHActorCode_DefendTarget*> targets;
    for (size_t i = 0; i < std::size(kOrder); ++i)
    {
        SCOPED_TRACE(i);
        if (kOrder[i].m_bArea)
            EXPECT_EQ(NewArea()->m_uiGroup, kOrder[i].m_uiGroup);
        else
        {
            targets.push_back(NewTarget({static_cast<float>(i) * 300.0f, 0.0f, 0.0f}));
            EXPECT_EQ(targets.back()->m_uiGroup, kOrder[i].m_uiGroup);
            EXPECT_EQ(targets.back()->m_uiStatus, 0u) << "unarmed shows status 0";
        }
    }
    EXPECT_EQ(m_Manager.GetGroupCount(), 4u);
    EXPECT_EQ(m_Manager.GetTargets(1).size(), 2u);

    MXActorEntry* player = NewPlayer({5000.0f, 0.0f, 0.0f});
    MXActorEntry* stranger = m_World->NewActor({5000.0f, 0.0f, 0.0f}, MobTag(), 20.0f).m_pEntry.get();
    Touch(targets[0], stranger);
    Touch(targets[0], player, tContact::kLeave);
    EXPECT_FALSE(targets[0]->m_bArmed) << "a stranger or a leaving player arms nothing";
    Frame();
    EXPECT_EQ(m_pSession->GetCoopSession().GetActiveBombs(), 0u);
    EXPECT_EQ(m_pSession->GetCoopSession().GetTotalBombs(), 5u);
    for (size_t i = 0; i < targets.size(); ++i)
    {
        EXPECT_EQ(Status(), 0u) << i << " armed";
        Touch(targets[i], player);
        Touch(targets[i], player);
        EXPECT_TRUE(targets[i]->m_bArmed);
        EXPECT_EQ(targets[i]->m_uiStatus, 1u) << "armed at level 0 shows status 1";
        Frame();
        EXPECT_EQ(m_pSession->GetCoopSession().GetActiveBombs(), i + 1);
    }
    EXPECT_EQ(Status(), 1u);
    EXPECT_TRUE(m_Manager.m_bArmingDone);
}

TEST_F(DefenseTest, GroupsWithoutATargetStartTheDefenseOnTheFirstUpdate)
{
    NewArea();
    Frame();
    EXPECT_EQ(m_pSession->GetCoopSession().GetTotalBombs(), 0u);
    EXPECT_EQ(Status(), 1u);
}

// The first activation comes on the first defense frame; each one shrinks both bounds by the scaling (0.5
// here) but never below 2 s, and draws the next time between them. An activation that finds no armed
// target still counts; a found group's spawners reset and ramp by their thresholds, its targets are marked.
TEST_F(DefenseTest, ActivationsComeAtShrinkingIntervalsNeverBelowTwoSecondsAndRampTheGroup)
{
    NewArea();
    GHActorCode_DefendTarget* target = NewTarget();
    GHActorCode_Spawner* early = NewSpawner(1);
    GHActorCode_Spawner* late = NewSpawner(3);
    m_pSession->SetMissionStatus(1); // the defense has begun; nothing is armed yet

    Frame();
    EXPECT_EQ(m_Manager.m_uiActivationCount, 1u);
    EXPECT_FALSE(target->m_bTargeted) << "no group with an armed target: nothing activated";
    EXPECT_FALSE(early->m_bDefenseActivated);

    MXActorEntry* player = NewPlayer({0.0f, 0.0f, 0.0f});
    Touch(target, player);
    const struct
    {
        float m_fMin, m_fMax;
        bool m_bLateActive;
    } kBounds[] = {{2.5f, 7.5f, false}, {2.0f, 3.75f, true}, {2.0f, 2.0f, true}, {2.0f, 2.0f, true}};
    for (size_t i = 0; i < std::size(kBounds); ++i)
    {
        SCOPED_TRACE(i);
        const uint32_t before = m_Manager.m_uiActivationCount;
        m_Manager.m_fActivationTimer = 0.05f;
        Frame(0.1f);
        EXPECT_EQ(m_Manager.m_uiActivationCount, before + 1);
        EXPECT_FLOAT_EQ(m_Manager.m_fMinTimeBetween, kBounds[i].m_fMin);
        EXPECT_FLOAT_EQ(m_Manager.m_fMaxTimeBetween, kBounds[i].m_fMax);
        EXPECT_GE(m_Manager.m_fActivationTimer, kBounds[i].m_fMin);
        EXPECT_LE(m_Manager.m_fActivationTimer, kBounds[i].m_fMax);
        EXPECT_TRUE(target->m_bTargeted);
        EXPECT_TRUE(early->m_bDefenseActivated);
        EXPECT_EQ(late->m_bDefenseActivated, kBounds[i].m_bLateActive) << "activation " << before + 1;
    }
    // Between activations the timer only runs down.
    const uint32_t count = m_Manager.m_uiActivationCount;
    m_Manager.m_fActivationTimer = 1.0f;
    Frame(0.5f);
    EXPECT_EQ(m_Manager.m_uiActivationCount, count);
}

// With the defaults (tick 1 s, threat box 800 wide, player box 2000 wide) a mob of threat 2 in the box adds 2
// a tick while no player guards; a guard holds it back below level 3, not at 3; a mob without a mob code
// adds nothing; a destroyed mob takes its whole contribution with it.
TEST_F(DefenseTest, UnguardedMobsPressAnArmedTargetTickByTick)
{
    NewArea();
    GHActorCode_DefendTarget* target = NewTarget({0.0f, 0.0f, 0.0f});
    MXActorEntry* player = NewPlayer({5000.0f, 0.0f, 0.0f});
    MXActorEntry* mob = NewMob({300.0f, 0.0f, 0.0f});
    NewMob({-300.0f, 0.0f, 0.0f}, false);
    NewMob({500.0f, 0.0f, 0.0f}); // outside the threat box
    m_pLevel->Settle();
    Touch(target, player);
    const auto tick = [&] { target->Update(1.01f); };
    tick();
    EXPECT_FLOAT_EQ(target->m_fThreat, 0.0f) << "no threat while the players arm";
    m_pSession->SetMissionStatus(1);
    for (int i = 0; i < 4; ++i)
        tick();
    EXPECT_FLOAT_EQ(target->m_fThreat, 8.0f);

    m_pLevel->m_pWorld->Destroy(player);
    player = NewPlayer({900.0f, 0.0f, 0.0f});
    m_pLevel->Settle();
    tick();
    EXPECT_FLOAT_EQ(target->m_fThreat, 8.0f) << "guarded below level 3";
    target->m_uiThreatLevel = 3;
    tick();
    EXPECT_FLOAT_EQ(target->m_fThreat, 10.0f) << "a guard no longer helps at level 3";

    m_World->Destroy(mob);
    tick();
    EXPECT_FLOAT_EQ(target->m_fThreat, 0.0f);
    EXPECT_TRUE(target->m_aThreatContributions.empty());
}

TEST_F(DefenseTest, ThresholdsTurnTheGroupThreatIntoALevel)
{
    using tThresholds = float[GHActorCode_DefendArea::kThresholds];
    const tThresholds tens = {10.0f, 10.0f, 10.0f, 10.0f, 10.0f};
    const tThresholds zeros = {};
    const tThresholds first = {10.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const struct
    {
        const tThresholds& m_aThresholds;
        float m_fThreat;
        uint32_t m_uiLevel;
    } kCases[] = {{tens, 0.0f, 0},  {tens, 9.9f, 0},  {tens, 25.0f, 2}, {tens, 30.0f, 3},  {tens, 50.0f, 5},
                  {tens, 80.0f, 5}, {zeros, 0.0f, 0}, {zeros, 0.1f, 5}, {first, 10.0f, 1}, {first, 10.5f, 5}};
    for (const auto& c : kCases)
        EXPECT_EQ(GHActorCode_DefendArea::LevelForThreat(c.m_fThreat, c.m_aThresholds), c.m_uiLevel)
            << "threat " << c.m_fThreat;
}

// The area evaluates half a second in and then every interval; each level reaches the targets and the
// status (1 for 0, 2 for 1-2, 3, then 4), an armed and targeted target shows level + 1 up to 4.
TEST_F(DefenseTest, ThreatLevelsRaiseTheMissionStatusAndTheTargetsEffects)
{
    GHActorCode_DefendArea* area = NewArea({0.0f, 0.0f, 0.0f});
    area->m_fTickInterval = 2.0f;
    for (float& threshold : area->m_fThreatThreshold)
        threshold = 10.0f;
    GHActorCode_DefendTarget* watched = NewTarget({0.0f, 0.0f, 0.0f});
    GHActorCode_DefendTarget* idle = NewTarget({0.0f, 0.0f, 0.0f});
    MXActorEntry* player = NewPlayer({0.0f, 0.0f, 0.0f});
    Touch(watched, player);
    Touch(idle, player);
    Frame();
    ASSERT_EQ(Status(), 1u);
    watched->m_bTargeted = true;

    watched->m_fThreat = 15.0f;
    area->Update(0.4f);
    area->Update(0.2f);
    EXPECT_EQ(area->m_uiThreatLevel, 0u) << "the first evaluation comes after half a second";
    area->Update(0.1f);
    EXPECT_EQ(area->m_uiThreatLevel, 1u);
    const struct
    {
        float m_fThreat;
        uint32_t m_uiLevel, m_uiStatus, m_uiEffect;
    } kSteps[] = {{25.0f, 2, 2, 3}, {35.0f, 3, 3, 4}, {45.0f, 4, 4, 4}, {5.0f, 0, 1, 1}};
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.m_fThreat);
        watched->m_fThreat = step.m_fThreat;
        area->Update(1.9f);
        EXPECT_EQ(area->m_uiThreatLevel, step.m_uiLevel == 0 ? 4u : step.m_uiLevel - 1) << "not before 2 s";
        area->Update(0.2f);
        area->Update(0.0f);
        EXPECT_EQ(area->m_uiThreatLevel, step.m_uiLevel);
        EXPECT_EQ(Status(), step.m_uiStatus);
        EXPECT_EQ(watched->m_uiStatus, step.m_uiEffect);
        EXPECT_EQ(idle->m_uiStatus, 1u) << "not targeted: its effect stays";
        EXPECT_EQ(idle->m_uiThreatLevel, step.m_uiLevel);
    }
}

// The last level loses once and every target shows the loss; a survived defense wins once, the targets show
// the win, and the area still failing afterwards reports nothing more.
void DefenseTest::PlayToTheEnd(bool survive)
{
    m_Tracker.AddRequiredObjectives(QUESTOBJECTIVE_SURVIVE_TIME, 1, true);
    m_Tracker.m_fMissionTimer = 5.0f;
    GHActorCode_DefendArea* area = NewArea();
    GHActorCode_DefendTarget* target = NewTarget();
    Touch(target, NewPlayer({}));
    Frame();
    ASSERT_EQ(Status(), 1u) << "the survive timer runs";
    ASSERT_TRUE(m_Tracker.m_bTimerRunning);
    const auto frames = [&](float seconds)
    {
        for (float t = 0.0f; t < seconds; t += 0.1f)
        {
            MXTime::GetTimeData()->m_fTotal += 0.1f;
            area->Update(0.1f);
            m_Manager.Update_PostActorComponents(0.1f);
            m_Tracker.Update_PostActorComponents(0.1f);
        }
    };
    if (survive)
    {
        frames(9.0f);
        EXPECT_EQ(m_pSession->GetMissionState(), GHGameSession::MISSIONSTATE_WON);
        EXPECT_EQ(target->m_uiStatus, GHActorCode_DefendTarget::kNoStatus) << "the win reached the target";
    }
    target->m_fThreat = 1.0f; // the thresholds are all 0: any threat is the last level
    frames(2.0f);
    EXPECT_EQ(area->m_uiThreatLevel, 5u);
    EXPECT_EQ(m_pSession->GetMissionState(),
              survive ? GHGameSession::MISSIONSTATE_WON : GHGameSession::MISSIONSTATE_LOST);
    EXPECT_EQ(m_Tracker.GetState(), survive ? tTracker::STATE_SUCCEEDED : tTracker::STATE_FAILED);
    EXPECT_EQ(target->m_uiStatus, GHActorCode_DefendTarget::kNoStatus);
}

TEST_F(DefenseTest, TheLastLevelLosesTheMissionOnce)
{
    PlayToTheEnd(false);
}

TEST_F(DefenseTest, AWonDefenseIsNeverLaterReportedLost)
{
    PlayToTheEnd(true);
}

// Within a frame the highest status wins with its own alpha; an idle indicator takes even status 0, which a
// higher request then replaces; an update shows what was asked and waits for the next request.
TEST_F(DefenseTest, AnIndicatorShowsTheHighestRequestOfTheFrameAndGoesDarkWithoutOne)
{
    const struct
    {
        std::vector<std::pair<int32_t, float>> m_aRequests;
        uint32_t m_uiStatus;
        float m_fAlpha;
    } kCases[] = {{{{3, 0.2f}, {5, 0.7f}}, 5, 0.7f},
                  {{{5, 0.7f}, {3, 0.2f}}, 5, 0.7f},
                  {{{5, 0.7f}, {5, 0.4f}}, 5, 0.4f},
                  {{{0, 0.1f}, {1, 0.9f}}, 1, 0.9f},
                  {{{0, 0.1f}}, 0, 0.1f}};
    for (const auto& c : kCases)
    {
        GHActorCode_OffscreenIndicator indicator;
        for (const auto& [status, alpha] : c.m_aRequests)
            indicator.Request(status, alpha);
        EXPECT_EQ(indicator.m_uiRequestedStatus, c.m_uiStatus);
        EXPECT_FLOAT_EQ(indicator.m_fAlpha, c.m_fAlpha);
        indicator.Update(0.1f);
        EXPECT_EQ(indicator.m_uiCurrentStatus, c.m_uiStatus);
        EXPECT_TRUE(indicator.m_bIdle);
        indicator.Update(0.1f);
        EXPECT_EQ(indicator.m_uiCurrentStatus, 0u) << "a frame without a request goes dark";
    }
}

// Mobs without a target are sent to the nearest targeted target; untargeted ones are never chosen, and a
// destroyed target leaves every list at once.
TEST_F(DefenseTest, TheNearestTargetedTargetIsTheMobsGoal)
{
    NewArea();
    GHActorCode_DefendTarget* near = NewTarget({100.0f, 0.0f, 0.0f});
    GHActorCode_DefendTarget* far = NewTarget({900.0f, 0.0f, 0.0f});
    GHActorCode_DefendTarget* nearest = NewTarget({50.0f, 0.0f, 0.0f}); // not targeted
    MXActorEntry* mob = NewMob({0.0f, 0.0f, 0.0f});
    MXVector3 goal(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(m_Manager.FindNearestTargetedTarget(goal, mob), nullptr);
    far->m_bTargeted = true;
    near->m_bTargeted = true;
    EXPECT_EQ(m_Manager.FindNearestTargetedTarget(goal, mob), near->GetActorEntry());
    EXPECT_FLOAT_EQ(goal.x, 100.0f);
    m_World->Destroy(near->GetActorEntry());
    EXPECT_EQ(m_Manager.GetTargets(1).size(), 2u);
    EXPECT_EQ(m_Manager.FindNearestTargetedTarget(goal, mob), far->GetActorEntry());
    EXPECT_FALSE(nearest->m_bTargeted);
}

// A barrier that starts on stays where it was placed; one that starts off is lifted at once (and destroyed
// when asked); each later switch moves it by 1000 down (on) or up (off); switching to its state does nothing.
TEST_F(DefenseTest, ABarrierIsLiftedWhenOffAndLoweredWhenOnOnlyOnAChange)
{
    const struct
    {
        bool m_bStartsActive, m_bDestroyOnInactive;
        float m_fAfterInit;
        bool m_bDestroyed;
    } kCases[] = {{true, false, 0.0f, false}, {false, false, 1000.0f, false}, {false, true, 1000.0f, true}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.m_bStartsActive ? "on" : "off") +
                     (c.m_bDestroyOnInactive ? ", doomed" : ""));
        tNavTestWorld::tActor& actor = m_World->NewActor({0.0f, 0.0f, 0.0f});
        auto* barrier = new GHActorCode_Barrier;
        barrier->m_bStartsActive = c.m_bStartsActive;
        barrier->m_bDestroyOnInactive = c.m_bDestroyOnInactive;
        actor.m_pEntry->AddActorCode(barrier);
        barrier->Init_PostComponents(0);
        EXPECT_EQ(barrier->m_bActive, c.m_bStartsActive);
        EXPECT_FLOAT_EQ(actor.m_pObject3D->m_vPosition.y, c.m_fAfterInit);
        EXPECT_EQ(actor.m_pEntry->m_bDestructionQueued, c.m_bDestroyed);

        barrier->SetActive(c.m_bStartsActive);
        EXPECT_FLOAT_EQ(actor.m_pObject3D->m_vPosition.y, c.m_fAfterInit) << "no change, no move";
        barrier->SetActive(!c.m_bStartsActive);
        barrier->SetActive(c.m_bStartsActive);
        EXPECT_FLOAT_EQ(actor.m_pObject3D->m_vPosition.y, c.m_fAfterInit) << "down and up again";
        EXPECT_EQ(barrier->m_bActive, c.m_bStartsActive);
    }
}
