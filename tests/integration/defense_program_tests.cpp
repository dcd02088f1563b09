// The sample's defend mission played to its win: its defense layer forms one group of two bomb sites and a
// spawner, and a switch lowers its barrier; the edge indicator points at the nearest unarmed site; the hero
// takes the item, touches both sites and the session reports 0/2, 1/2, 2/2 and the defense's status; the
// group is activated at once, its spawner's brawler heads for a targeted site, and the hero guards the sites
// until the survive timer has run out. Then the exit and the pod win the mission, every site shows the win,
// and nothing reports it lost afterwards.
#include "MessageSystem/MXMessageInterface.h"
#include "MissionPlay.h"
#include "ProgramProcesses.h"
#include "SampleSession.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_AdvancedTrigger.h"
#include "actorcode/GHActorCode_EndLevelDropPod.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/GHActorCode_Spawner.h"
#include "actorcode/GHDefenseActorCodes.h"
#include "actorcode/GHMissionActorCodes.h"
#include "gamestates/GHGameStates_MissionMenus.h"
#include "session/GHGameSession.h"
#include "session/GHProfileStorage.h"
#include "world/GHWorldCode_DefenseManager.h"
#include "world/GHWorldCode_MissionProgressTracker.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace
{
constexpr float kDefenseStep = 1.0f / 30.0f;
using tTracker = GHWorldCode_MissionProgressTracker;

class DefenseMissionTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(chdir(MX_DATA_DIR), 0); }
    void TearDown() override
    {
        if (MXTime::GetTimeData())
            MXTime::GetTimeData()->m_fFixedDelta = 0.0f;
        if (!m_pFramework)
            return;
        ShutdownWithPads(m_Engine);
        delete m_Engine.m_pResources;
    }
    bool RunUntil(const std::function<bool()>& done, float seconds)
    {
        for (float t = 0.0f; t < seconds; t += kDefenseStep)
        {
            if (done())
                return true;
            m_pFramework->RunFrame();
        }
        return done();
    }
    template <typename T> std::vector<MXActorEntry*> ActorsWith() const
    {
        std::vector<MXActorEntry*> found;
        for (MXActorEntry* actor : m_pWorld->GetAllActors())
            if (actor->GetActorCode<T>() && !actor->m_bDestructionQueued)
                found.push_back(actor);
        return found;
    }
    void PressKey(SDL_Scancode key)
    {
        FocusProgramWindow();
        PushKey(key, true);
        RunUntil([] { return false; }, 0.1f);
        PushKey(key, false);
        RunUntil([] { return false; }, 0.1f);
    }
    uint32_t Status() const { return m_pSession->GetCoopSession().GetMissionStatus(); }
    std::string Bombs() const
    {
        const GHCoopSession& coop = m_pSession->GetCoopSession();
        return std::to_string(coop.GetActiveBombs()) + "/" + std::to_string(coop.GetTotalBombs());
    }

    tScratchFolder m_UserData;
    tScopedEnv m_Xdg{"XDG_DATA_HOME", m_UserData.Path().string()};
    tScopedEnv m_Mission{"KELVARAN_MISSION", "1"};
    tScopedEnv m_Seed{"KELVARAN_SEED", "7"};
    tSampleEngine m_Engine;
    MXFramework* m_pFramework = nullptr;
    MXGameStateManager* m_pStates = nullptr;
    MXWorldImpl* m_pWorld = nullptr;
    GHGameSession* m_pSession = nullptr;
};
} // namespace

TEST_F(DefenseMissionTest, TheDefendMissionIsArmedByTouchSurvivedAndWon)
{
    m_Engine = BootSampleEngine(true, true);
    m_pFramework = m_Engine.m_pFramework;
    m_pStates = MXGameLogicInterface::GetInstance()->GetGameStateManager();
    m_pSession = GHGameSession::GetInstance();
    ASSERT_NE(m_pSession, nullptr);
    // A window only the mine's difficulties reach: the program draws the defend mission.
    GHPlayerData* profile = m_pSession->GetPlayerData();
    ASSERT_NE(profile, nullptr);
    profile->m_iDifficultyMin = 41;
    profile->m_iDifficultyMax = 60;
    m_pFramework->SetFrameLimit(1);
    StartGame(m_Engine.m_pResources, m_pFramework);
    MXTime::GetTimeData()->m_fFixedDelta = kDefenseStep;
    GHGameStateGame_PlayMission* play = PlayUntilMissionEntered(m_pFramework, m_pStates, kDefenseStep);
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->IsLevelEntryFinished());
    m_pWorld = static_cast<MXWorldImpl*>(play->GetWorld());
    const tMissionInstance* mission = m_pSession->GetSelectedMission();
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(mission->m_ePrimaryMissionType, QUESTOBJECTIVE_SURVIVE_TIME);
    tTracker* tracker = tTracker::Find(m_pWorld);
    auto* defense = GHWorldCode_DefenseManager::Find(m_pWorld);
    ASSERT_NE(tracker, nullptr);
    ASSERT_NE(defense, nullptr) << "the defend mission's world lists its defense manager";

    // One group: the area, its two sites and its spawner; the barrier stands.
    EXPECT_EQ(defense->GetGroupCount(), 1u);
    const std::vector<MXActorEntry*> sites = ActorsWith<GHActorCode_DefendTarget>();
    ASSERT_EQ(sites.size(), 2u);
    EXPECT_EQ(defense->GetTargets(1).size(), 2u);
    GHActorCode_Spawner* spawner = nullptr;
    for (MXActorEntry* actor : defense->GetMembers(1))
        if (auto* code = actor->GetActorCode<GHActorCode_Spawner>())
            spawner = code;
    ASSERT_NE(spawner, nullptr) << "the defense-linked spawner joined the group";
    const std::vector<MXActorEntry*> barriers = ActorsWith<GHActorCode_Barrier>();
    ASSERT_EQ(barriers.size(), 1u);
    EXPECT_TRUE(barriers[0]->GetActorCode<GHActorCode_Barrier>()->m_bActive);
    EXPECT_EQ(tracker->GetObjectives(QUESTOBJECTIVE_SURVIVE_TIME, true).m_ulRequired, 1u);

    // Arming: the counts reach the session, the timer waits, and an indicator points at a site.
    ASSERT_TRUE(RunUntil([&] { return m_pSession->GetCoopSession().GetTotalBombs() == 2; }, 2.0f));
    EXPECT_EQ(Bombs(), "0/2");
    EXPECT_EQ(Status(), 0u);
    EXPECT_FALSE(tracker->m_bTimerRunning);
    ASSERT_TRUE(RunUntil(
        [&]
        {
            for (MXActorEntry* indicator : defense->m_apIndicators)
                if (auto* code =
                        indicator ? indicator->GetActorCode<GHActorCode_OffscreenIndicator>() : nullptr)
                    if (code->m_uiCurrentStatus == 1)
                        return true;
            return false;
        },
        2.0f))
        << "the nearest unarmed site's side shows status 1";

    MXActorEntry* heroActor = m_pSession->GetPlayer(-1, false);
    ASSERT_NE(heroActor, nullptr);
    const MXVector3 guard = heroActor->m_vPosition; // where the level put it, between the sites' guards
    // This test is about the defense, not the fight: the brawlers must not end it early.
    heroActor->GetActorCode<GHActorCode_Hero>()->m_bInvulnerable = true;
    const std::vector<MXActorEntry*> items = ActorsWith<GHActorCode_QuestItem>();
    ASSERT_EQ(items.size(), 1u);
    m_pSession->PlaceHeroesAt(items[0]->m_vPosition);
    ASSERT_TRUE(RunUntil([&] { return items[0]->GetActorCode<GHActorCode_QuestItem>()->m_bPickedUp; }, 5.0f));
    EXPECT_EQ(Status(), 0u) << "nothing starts before the sites are armed";
    // The switch beside the barrier lowers it: lifted out of the way without its cube.
    auto* barrier = barriers[0]->GetActorCode<GHActorCode_Barrier>();
    const float standing = barriers[0]->m_vPosition.y;
    for (MXActorEntry* actor : ActorsWith<GHActorCode_AdvancedTrigger>())
        if (actor->GetActorCode<GHActorCode_AdvancedTrigger>()->m_fToActivateRange < 1000.0f)
            m_pSession->PlaceHeroesAt(actor->m_vPosition);
    ASSERT_TRUE(RunUntil([&] { return !barrier->m_bActive; }, 5.0f)) << "the hero's touch fires the switch";
    EXPECT_FLOAT_EQ(barriers[0]->m_vPosition.y, standing + 1000.0f);

    for (size_t i = 0; i < sites.size(); ++i)
    {
        auto* site = sites[i]->GetActorCode<GHActorCode_DefendTarget>();
        m_pSession->PlaceHeroesAt(sites[i]->m_vPosition);
        ASSERT_TRUE(RunUntil([&] { return site->m_bArmed; }, 5.0f)) << "touching site " << i << " arms it";
        EXPECT_EQ(site->m_uiStatus, 1u);
        ASSERT_TRUE(RunUntil([&] { return m_pSession->GetCoopSession().GetActiveBombs() == i + 1; }, 1.0f));
        EXPECT_EQ(Bombs(), std::to_string(i + 1) + "/2");
    }
    ASSERT_TRUE(RunUntil([&] { return Status() == 1; }, 1.0f)) << "all armed starts the defense";
    EXPECT_TRUE(tracker->m_bTimerRunning);
    ASSERT_TRUE(RunUntil([&] { return defense->m_uiActivationCount >= 1; }, 1.0f));
    EXPECT_TRUE(sites[0]->GetActorCode<GHActorCode_DefendTarget>()->m_bTargeted);
    EXPECT_TRUE(spawner->m_bDefenseActivated);

    // The hero guards both sites from the start, out of the brawlers' sight at their spawner: a brawler
    // heads for a targeted site; the timer runs out and the survive objective completes.
    m_pSession->PlaceHeroesAt(guard);
    bool brawlerHeadedForASite = false;
    int frames = 0;
    ASSERT_TRUE(RunUntil(
        [&]
        {
            if (frames++ % 60 == 0)
                m_pSession->PlaceHeroesAt(guard);
            for (MXActorEntry* actor : ActorsWith<GHActorCode_GenericMob>())
            {
                const MXActorEntry* target = actor->GetActorCode<GHActorCode_GenericMob>()->m_pTarget;
                brawlerHeadedForASite |= target && target->GetActorCode<GHActorCode_DefendTarget>();
            }
            return tracker->GetObjectives(QUESTOBJECTIVE_SURVIVE_TIME, true).m_ulCompleted == 1;
        },
        60.0f))
        << "timer " << tracker->m_fMissionTimer << ", status " << Status();
    EXPECT_TRUE(brawlerHeadedForASite);
    EXPECT_GE(defense->m_uiActivationCount, 3u);
    EXPECT_GE(defense->m_fMinTimeBetween, 2.0f);
    EXPECT_LT(defense->m_fMinTimeBetween, 4.0f) << "the intervals shrank";
    EXPECT_EQ(tracker->GetState(), tTracker::STATE_IN_PROGRESS);

    // The exit, then the pod.
    const std::vector<MXActorEntry*> exits = ActorsWith<GHActorCode_LevelExit>();
    const std::vector<MXActorEntry*> pods = ActorsWith<GHActorCode_EndLevelDropPod>();
    ASSERT_EQ(exits.size(), 1u);
    ASSERT_EQ(pods.size(), 1u);
    frames = 0;
    ASSERT_TRUE(RunUntil(
        [&]
        {
            if (frames++ % 30 == 0)
                m_pSession->PlaceHeroesAt(exits[0]->m_vPosition);
            return tracker->GetState() == tTracker::STATE_OBJECTIVES_DONE;
        },
        30.0f))
        << "state " << tracker->GetState() << ", status " << Status();
    auto* pod = pods[0]->GetActorCode<GHActorCode_EndLevelDropPod>();
    ASSERT_TRUE(RunUntil([&] { return pod->IsInteractable(); }, 5.0f));
    m_pSession->PlaceHeroesAt(pods[0]->m_vPosition);
    ASSERT_TRUE(RunUntil([&] { return pod->IsPromptRequested(); }, 5.0f));
    PressKey(SDL_SCANCODE_R);
    PressKey(SDL_SCANCODE_R);
    ASSERT_TRUE(
        RunUntil([&] { return m_pSession->GetMissionState() == GHGameSession::MISSIONSTATE_WON; }, 5.0f));
    EXPECT_EQ(tracker->GetState(), tTracker::STATE_SUCCEEDED);
    for (MXActorEntry* site : sites)
        EXPECT_EQ(site->GetActorCode<GHActorCode_DefendTarget>()->m_uiStatus,
                  GHActorCode_DefendTarget::kNoStatus)
            << "the win reached every site";

    // The sites' threat and the area go on; the result stays a win.
    RunUntil([] { return false; }, 3.0f);
    EXPECT_EQ(m_pSession->GetMissionState(), GHGameSession::MISSIONSTATE_WON);
    EXPECT_EQ(tracker->GetState(), tTracker::STATE_SUCCEEDED);
}

// The mine as the program plays it: a profile saved at the mine's window makes the program start there, and
// while the bomb sites wait to be armed its defense keeps an edge indicator on either side of the screen.
TEST_F(DefenseMissionTest, AProgramOnAProfileAtTheMinesWindowStartsTheMineWithAnEdgeIndicatorEachSide)
{
    tScopedEnv user("KELVARAN_USER_ID", "4141");
    m_Engine = BootSampleEngine(true, true);
    m_pFramework = m_Engine.m_pFramework;
    m_pSession = GHGameSession::GetInstance();
    ASSERT_NE(m_pSession, nullptr);
    GHPlayerData* profile = m_pSession->GetPlayerData();
    ASSERT_NE(profile, nullptr);
    profile->m_iDifficultyMin = 41;
    profile->m_iDifficultyMax = 60;
    m_pSession->SaveProfile(false);
    const tDeadline deadline = ProgramDeadline();
    // The storage hands its result over as the session pumps it, as a repaired display mode's save waits.
    while (!m_pSession->IsSavingDone() && std::chrono::steady_clock::now() < deadline)
    {
        if (MXMessageInterface* messages = MXMessageInterface::GetInterface())
            messages->ProcessIncomingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(m_pSession->IsSavingDone());
    ASSERT_FALSE(m_pSession->GetProfileStorage().HasLastWriteFailed(GHProfileStorage::kSlotSaveGame));
    ShutdownWithPads(m_Engine);
    delete m_Engine.m_pResources;
    m_pFramework = nullptr;

    const std::string errors = m_UserData.Path().string() + "/program-stderr.txt";
    tProcess program = StartProgram({MX_KELVARAN_EXECUTABLE},
                                    {"XDG_DATA_HOME=" + m_UserData.Path().string(), "KELVARAN_USER_ID=4141",
                                     "KELVARAN_MISSION=1", "KELVARAN_SEED=7", "KELVARAN_LAN_COMMANDS=1",
                                     "KELVARAN_LAN_PORT=" + LanPortFor("minestart")},
                                    true, errors);
    tProgramReaper reaper{{&program}};
    ASSERT_GT(program.m_iPid, 0);
    ASSERT_TRUE(WaitForOutput(program, "LAN play: state GHGameState_LoadingScreen", deadline))
        << program.m_strOutput;
    // The loading screen offers to go on once the level is in; the hero lands after it.
    bool landed = false;
    while (!landed && std::chrono::steady_clock::now() < deadline)
    {
        SendLine(program, "tap Return");
        landed = WaitForOutputInFrames(program, "LAN play: this player's hero is actor ", 30, deadline);
    }
    ASSERT_TRUE(landed) << program.m_strOutput;
    EXPECT_EQ(CountSaid(program, "defend_target", deadline), 2) << "the mine's two bomb sites";
    long indicators = -1;
    for (int asked = 0; asked < 20 && indicators != 2; ++asked)
    {
        indicators = CountSaid(program, "offscreen_indicator", deadline);
        ASSERT_TRUE(indicators == 2 || WaitFrames(program, 10, deadline));
    }
    EXPECT_EQ(indicators, 2) << "one indicator on each side";
    EXPECT_EQ(StopProgram(program, deadline), 0);
    EXPECT_TRUE(UnexpectedErrorEntries(errors).empty());
}

// The mine's panels as the program shows them while the bomb sites wait: the timer counts the sites armed
// of those there are, under what to do about them, and the objective panel names the mission (a mine
// without its own label was titled "Mission", and its timer read "00:00" where the count was meant).
TEST_F(DefenseMissionTest, TheMinesTimerCountsTheArmedBombSitesAndItsObjectiveNamesTheMine)
{
    tScopedEnv user("KELVARAN_USER_ID", "4242");
    m_Engine = BootSampleEngine(true, true);
    m_pFramework = m_Engine.m_pFramework;
    m_pSession = GHGameSession::GetInstance();
    ASSERT_NE(m_pSession, nullptr);
    GHPlayerData* profile = m_pSession->GetPlayerData();
    ASSERT_NE(profile, nullptr);
    profile->m_iDifficultyMin = 41;
    profile->m_iDifficultyMax = 60;
    // A new profile's tutorial pages would cover the mission, and the HUD rests under them.
    profile->m_uiTutorialIndex = 5;
    m_pSession->SaveProfile(false);
    const tDeadline deadline = ProgramDeadline();
    while (!m_pSession->IsSavingDone() && std::chrono::steady_clock::now() < deadline)
    {
        if (MXMessageInterface* messages = MXMessageInterface::GetInterface())
            messages->ProcessIncomingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(m_pSession->IsSavingDone());
    ShutdownWithPads(m_Engine);
    delete m_Engine.m_pResources;
    m_pFramework = nullptr;

    tProcess program = StartProgram({MX_KELVARAN_EXECUTABLE},
                                    {"XDG_DATA_HOME=" + m_UserData.Path().string(), "KELVARAN_USER_ID=4242",
                                     "KELVARAN_MISSION=1", "KELVARAN_SEED=7", "KELVARAN_LAN_COMMANDS=1",
                                     "KELVARAN_LAN_PORT=" + LanPortFor("minepanels")},
                                    true);
    tProgramReaper reaper{{&program}};
    ASSERT_GT(program.m_iPid, 0);
    bool landed = false;
    while (!landed && std::chrono::steady_clock::now() < deadline)
    {
        SendLine(program, "tap Return");
        landed = WaitForOutputInFrames(program, "LAN play: this player's hero is actor ", 30, deadline);
    }
    ASSERT_TRUE(landed) << program.m_strOutput;
    // The line the program tells after `from`, whole; empty when it did not come in time.
    const auto told = [&](const std::string& head, size_t from)
    {
        if (!WaitForOutput(program, head, deadline, from))
            return std::string();
        const size_t at = program.m_strOutput.find(head, from);
        if (!WaitForOutput(program, "\n", deadline, at))
            return std::string();
        return program.m_strOutput.substr(at + head.size(),
                                          program.m_strOutput.find('\n', at) - at - head.size());
    };
    const std::string counting = "shown 'Find the bomb sites and arm them' '0/2'";
    // The objective panel shows while the heroes drop in and goes as play begins: its texts stay.
    const std::string named = " 'Mine' 'Hold both bomb sites, then board the pod.' 'Beat the clock'";
    std::string timer, objective;
    for (int asked = 0; asked < 180 && (timer != counting || !objective.ends_with(named)); ++asked)
    {
        ASSERT_TRUE(WaitFrames(program, 10, deadline));
        const size_t from = program.m_strOutput.size();
        SendLine(program, "hud");
        timer = told("LAN play: hud timer ", from);
        objective = told("LAN play: hud objective ", from);
    }
    EXPECT_EQ(timer, counting);
    EXPECT_TRUE(objective.ends_with(named)) << objective;
    EXPECT_EQ(StopProgram(program, deadline), 0);
}
