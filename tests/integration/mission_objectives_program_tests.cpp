// The booted sample's mission played to its end: the assembled level carries its quest item, level exit,
// drop pod, spawners, switches and story and tutorial zones; taking the item and reaching the exit wakes the
// pod, the leader's interaction in it wins the mission and the results follow; every player dead loses it and
// the defeat screen follows. The session records both.
#include "MissionPlay.h"
#include "SampleSession.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_AdvancedTrigger.h"
#include "actorcode/GHActorCode_EndLevelDropPod.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/GHActorCode_Spawner.h"
#include "actorcode/GHMissionActorCodes.h"
#include "actorcomponents/GHActorComponent_ComplexTrigger.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger.h"
#include "gamestates/GHGameStates_MissionMenus.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_MissionProgressTracker.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace
{
constexpr float kStep = 1.0f / 30.0f;
using tTracker = GHWorldCode_MissionProgressTracker;

class MissionObjectivesTest : public testing::Test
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
    // The sample's outpost mission, entered until the hero is in.
    void Enter()
    {
        m_Engine = BootSampleEngine(true, true);
        m_pFramework = m_Engine.m_pFramework;
        m_pStates = MXGameLogicInterface::GetInstance()->GetGameStateManager();
        m_pFramework->SetFrameLimit(1);
        StartGame(m_Engine.m_pResources, m_pFramework);
        MXTime::GetTimeData()->m_fFixedDelta = kStep;
        GHGameStateGame_PlayMission* play = PlayUntilMissionEntered(m_pFramework, m_pStates, kStep);
        ASSERT_NE(play, nullptr);
        ASSERT_TRUE(play->IsLevelEntryFinished());
        m_pWorld = static_cast<MXWorldImpl*>(play->GetWorld());
        m_pSession = GHGameSession::GetInstance();
        m_pTracker = tTracker::Find(m_pWorld);
        ASSERT_NE(m_pTracker, nullptr) << "the mission world lists its tracker";
    }
    bool RunUntil(const std::function<bool()>& done, float seconds)
    {
        for (float t = 0.0f; t < seconds; t += kStep)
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
    // Each primary objective as completed/required, for failure messages.
    std::string Counts() const
    {
        std::string text;
        for (int32_t type = 0; type < QUESTOBJECTIVE_COUNT; ++type)
        {
            const auto& slot = m_pTracker->GetObjectives(static_cast<eGHMissionObjectiveType>(type), true);
            text += std::to_string(slot.m_ulCompleted) + "/" + std::to_string(slot.m_ulRequired) + " ";
        }
        return text;
    }
    // A key pressed and let go as the player's keyboard does, a few frames apart.
    void PressKey(SDL_Scancode key)
    {
        FocusProgramWindow();
        PushKey(key, true);
        RunUntil([] { return false; }, 0.1f);
        PushKey(key, false);
        RunUntil([] { return false; }, 0.1f);
    }
    template <typename T> T* Top() const { return dynamic_cast<T*>(m_pStates->GetTopState()); }

    // The mission played to its win: the item, the exit, Interact in the pod; ends with the results up.
    void PlayToTheResults()
    {
        Enter();
        ASSERT_FALSE(HasFatalFailure());
        // What the chunks placed: one of each objective, the pod, two spawners and the two zones.
        const std::vector<MXActorEntry*> items = ActorsWith<GHActorCode_QuestItem>();
        const std::vector<MXActorEntry*> exits = ActorsWith<GHActorCode_LevelExit>();
        const std::vector<MXActorEntry*> pods = ActorsWith<GHActorCode_EndLevelDropPod>();
        ASSERT_EQ(items.size(), 1u);
        ASSERT_EQ(exits.size(), 1u);
        ASSERT_EQ(pods.size(), 1u);
        EXPECT_EQ(ActorsWith<GHActorCode_Spawner>().size(), 2u);
        // The exit chunk's sensor and the turret layer's.
        EXPECT_EQ(ActorsWith<GHActorCode_Sensor>().size(), 2u);
        EXPECT_EQ(ActorsWith<GHActorCode_StorylineObject>().size(), 1u);
        EXPECT_EQ(ActorsWith<GHActorCode_Tutorial>().size(), 1u);
        EXPECT_EQ(m_pTracker->GetState(), tTracker::STATE_IN_PROGRESS);
        EXPECT_EQ(m_pTracker->GetObjectives(QUESTOBJECTIVE_QUEST_ITEMS, true).m_ulRequired, 1u);
        EXPECT_EQ(m_pTracker->GetObjectives(QUESTOBJECTIVE_LOCATION, true).m_ulRequired, 1u);
        EXPECT_EQ(m_pTracker->GetLinkedActor(), pods[0]);

        // The switch pairs with the sensor before it; the hero's touch fires it, which wakes the linked
        // switch, and the hero lingering there fires that one too.
        GHActorCode_AdvancedTrigger* touched = nullptr;
        GHActorCode_AdvancedTrigger* linked = nullptr;
        // Other switches of the level (platforms, the taxi) have no pair and are not suppressed.
        for (MXActorEntry* actor : ActorsWith<GHActorCode_AdvancedTrigger>())
        {
            auto* code = actor->GetActorCode<GHActorCode_AdvancedTrigger>();
            if (code->m_bSuppressedByComplexTrigger)
                linked = code;
            else if (code->m_bTriggerOnContact && actor->GetComponent<GHActorComponent_ComplexTrigger>())
                touched = code;
        }
        ASSERT_NE(touched, nullptr);
        ASSERT_NE(linked, nullptr);
        const auto pairOf = [](MXActorEntry* actor)
        {
            const auto* component = actor->GetComponent<GHActorComponent_ComplexTrigger>();
            return component ? component->m_uiPairId : 0u;
        };
        EXPECT_NE(pairOf(touched->GetActorEntry()), 0u);
        const std::vector<MXActorEntry*> sensors = ActorsWith<GHActorCode_Sensor>();
        EXPECT_TRUE(std::any_of(sensors.begin(), sensors.end(),
                                [&](MXActorEntry* sensor)
                                { return pairOf(sensor) == pairOf(touched->GetActorEntry()); }));
        EXPECT_TRUE(linked->m_bSuppressedByComplexTrigger);
        // The exit's turrets shoot at heroes: a hit would knock the hero out of the switches' reach.
        m_pSession->GetPlayer(0, true)->GetActorCode<GHActorCode_Hero>()->m_bInvulnerable = true;
        m_pSession->PlaceHeroesAt(touched->GetActorEntry()->m_vPosition);
        ASSERT_TRUE(RunUntil([&] { return touched->m_bHasFired; }, 5.0f)) << "the hero's touch fires it";
        EXPECT_FALSE(linked->m_bSuppressedByComplexTrigger) << "the linked switch within range wakes";
        EXPECT_TRUE(RunUntil([&] { return linked->m_bHasFired; }, 5.0f)) << "the hero lingers near it";

        // The hero is taken to the item, then to the exit.
        auto* item = items[0]->GetActorCode<GHActorCode_QuestItem>();
        m_pSession->PlaceHeroesAt(items[0]->m_vPosition);
        ASSERT_TRUE(RunUntil([&] { return item->m_bPickedUp; }, 5.0f)) << "touching the item takes it";
        EXPECT_EQ(m_pTracker->GetState(), tTracker::STATE_IN_PROGRESS);
        // The camera follows the hero to the level's end, and the exit's part of the level wakes with it.
        // Placed again each second: the exit's spawners' mobs may push the hero about. Their strikes must not
        // kill it before the exit counts it: this test is about the objectives, not the fight.
        MXActorEntry* heroActor = m_pSession->GetPlayer(-1, false);
        ASSERT_NE(heroActor, nullptr);
        heroActor->GetActorCode<GHActorCode_Hero>()->m_bInvulnerable = true;
        int frames = 0;
        ASSERT_TRUE(RunUntil(
            [&]
            {
                if (frames++ % 30 == 0)
                    m_pSession->PlaceHeroesAt(exits[0]->m_vPosition);
                return m_pTracker->GetState() == tTracker::STATE_OBJECTIVES_DONE;
            },
            30.0f))
            << "with a pod linked, the objectives wake it at once; " << Counts() << ", state "
            << m_pTracker->GetState() << ", hero at " << heroActor->m_vPosition.x << ","
            << heroActor->m_vPosition.y << "," << heroActor->m_vPosition.z << " exit at "
            << exits[0]->m_vPosition.x << "," << exits[0]->m_vPosition.y << "," << exits[0]->m_vPosition.z
            << ", hero dead " << int(heroActor->GetActorCode<GHActorCode_Hero>()->m_bIsDead);

        // The pod digs out and, with the leader inside, asks for the interaction.
        auto* pod = pods[0]->GetActorCode<GHActorCode_EndLevelDropPod>();
        EXPECT_TRUE(pod->IsActive());
        ASSERT_TRUE(RunUntil([&] { return pod->IsInteractable(); }, 5.0f))
            << "usable two seconds after waking";
        m_pSession->PlaceHeroesAt(pods[0]->m_vPosition);
        ASSERT_TRUE(RunUntil([&] { return pod->IsPromptRequested(); }, 5.0f))
            << "the leader inside asks for it";
        EXPECT_NE(m_pSession->GetMissionState(), GHGameSession::MISSIONSTATE_WON)
            << "nothing is won before the pod";

        // The player presses Interact: the hero in the pod activates it. A second press cuts the victory
        // short.
        PressKey(SDL_SCANCODE_R);
        EXPECT_EQ(pod->GetState(), DROPPOD_VICTORY);
        PressKey(SDL_SCANCODE_R);
        ASSERT_TRUE(
            RunUntil([&] { return m_pSession->GetMissionState() == GHGameSession::MISSIONSTATE_WON; }, 2.0f));
        EXPECT_EQ(m_pTracker->GetState(), tTracker::STATE_SUCCEEDED);
        EXPECT_TRUE(m_pSession->IsMissionFinishedNormally());
        ASSERT_TRUE(
            RunUntil([&] { return Top<GHGameStateInterface_SuccessfulMissionMenu>() != nullptr; }, 5.0f))
            << "the results screen follows the win";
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
    tTracker* m_pTracker = nullptr;
};
} // namespace

TEST_F(MissionObjectivesTest, TheItemTheExitAndThePodWinTheMissionAndTheResultsFollow)
{
    PlayToTheResults();
    ASSERT_FALSE(HasFatalFailure());
    // Enter leaves the results for what comes next, which takes the mission's world down.
    auto* results = Top<GHGameStateInterface_SuccessfulMissionMenu>();
    ASSERT_TRUE(RunUntil([&] { return results->GetCode() && results->GetCode()->GetInterface(); }, 5.0f));
    const MXRefPtr<MXGameState> play(m_pStates->GetBottomState());
    PressKey(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(RunUntil([&] { return m_pStates->GetBottomState() != play.get(); }, 30.0f));
}

// Shut down under the results: the mission's world goes with the program, the hero's effects with it.
TEST_F(MissionObjectivesTest, ShuttingDownUnderTheResultsLeavesNothingBehind)
{
    PlayToTheResults();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(Top<GHGameStateInterface_SuccessfulMissionMenu>(), nullptr);
}

TEST_F(MissionObjectivesTest, EveryPlayerDeadLosesTheMissionOnceAndTheDefeatScreenFollows)
{
    Enter();
    ASSERT_FALSE(HasFatalFailure());
    MXActorEntry* hero = m_pSession->GetPlayer(-1, false);
    auto* code = hero ? hero->GetActorCode<GHActorCode_Hero>() : nullptr;
    ASSERT_NE(code, nullptr);
    RunUntil([] { return false; }, 1.0f);
    EXPECT_EQ(m_pTracker->GetState(), tTracker::STATE_IN_PROGRESS);
    // A blow past its health kills the hero; its death reaches the session through its status record.
    GHActorTrigger_TakeDamage_Payload blow;
    blow.m_fAmount = 100.0f * code->GetMaxHealth();
    hero->GetComponent<MXActorComponent_Trigger>()->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(
        &blow, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    EXPECT_TRUE(code->m_bIsDead);
    ASSERT_TRUE(
        RunUntil([&] { return m_pSession->GetMissionState() == GHGameSession::MISSIONSTATE_LOST; }, 5.0f));
    EXPECT_EQ(m_pTracker->GetState(), tTracker::STATE_FAILED);
    ASSERT_TRUE(RunUntil([&] { return Top<GHGameStateInterface_LostMissionMenu>() != nullptr; }, 5.0f))
        << "the defeat screen follows the loss";
    EXPECT_EQ(m_pSession->GetMissionState(), GHGameSession::MISSIONSTATE_LOST);
}
