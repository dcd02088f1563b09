// A mission entered the way the program enters it with KELVARAN_MISSION: the selected mission's world comes
// up under the loading screen until the player presses its button, the level entry hides and places the
// players and drops a crate above each after four seconds, shows them again when the crate has landed, and
// the play state runs with the aim cursor; a lost mission then brings its defeat screen over the mission.
#include "Framework/MXTime.h"
#include "Input/MXInputProcess.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "SampleSession.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_LoadingScreen.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "world/GHWorldCode_LevelTemplate.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace
{
// The class of each new top state, in order, repeats left out.
class GHTopStateRecorder final : public MXGameStateCallback
{
public:
    void OnGameStateChanged(MXGameState* top) override
    {
        const std::string name = top ? top->GetType()->m_strName : "none";
        if (m_astrTops.empty() || m_astrTops.back() != name)
            m_astrTops.push_back(name);
    }
    std::vector<std::string> m_astrTops;
};

int32_t CountActorsOf(const char* prefab)
{
    auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    int32_t count = 0;
    for (MXActorEntry* actor : world ? world->GetAllActors() : std::vector<MXActorEntry*>{})
        if (actor->m_pPrefab && actor->m_pPrefab == MXProjectData_Core_Raw_ActorPrefab::FindByName(prefab) &&
            !actor->m_bDestructionQueued)
            ++count;
    return count;
}

bool IsShown(MXActorEntry* actor)
{
    auto* mesh = actor->GetComponent<MXActorComponent_MeshShape>();
    return mesh && mesh->GetPawn() && mesh->GetPawn()->m_ulViewMask != 0;
}
} // namespace

TEST(MissionFlowAtStartup, TheMissionRunsTheLoadingScreenThenTheLevelEntryThenPlay)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    tSampleSessionEngine engine;
    MXFramework* framework = engine.m_Engine.m_pFramework;
    MXGameStateManager* states = MXGameLogicInterface::GetInstance()->GetGameStateManager();
    GHTopStateRecorder recorder;
    states->AddListener(&recorder);
    framework->SetFrameLimit(1);
    StartGame(engine.m_Engine.m_pResources, framework);
    // A quarter of a second a frame, whatever the machine takes.
    constexpr float kStep = 0.25f;
    tTimeData* clock = MXTime::GetTimeData();
    clock->m_fFixedDelta = kStep;

    GHGameSession* session = engine.Session();
    ASSERT_NE(session->GetSelectedMission(), nullptr);
    auto* play = dynamic_cast<GHGameStateGame_PlayMission*>(states->GetBottomState());
    ASSERT_NE(play, nullptr);
    ASSERT_NE(play->GetWorld(), nullptr) << "the mission's world is active";
    EXPECT_EQ(std::string(play->GetWorld()->GetWorldName()),
              session->GetSelectedMission()->m_pMission->m_strName);

    // Through the loading screen until the level entry has hidden and placed the players.
    GHGameStateGame_LevelEntry* entry = nullptr;
    float seconds = 0.0f;
    for (; seconds < 30.0f && !entry; seconds += kStep)
    {
        framework->RunFrame();
        // Offline the loading screen waits for the player's "str_Play", pressed as the movie reports it.
        auto* loading = dynamic_cast<GHGameState_LoadingScreen*>(states->GetTopState());
        if (loading && loading->GetCode()->m_bButtonShown)
        {
            EXPECT_EQ(loading->GetProgress(), 100u);
            loading->GetCode()->m_iCancelRequested = 1;
        }
        auto* top = dynamic_cast<GHGameStateGame_LevelEntry*>(states->GetTopState());
        if (top && top->GetPhase() == GHGameStateGame_LevelEntry::PHASE_WAITING)
            entry = top;
    }
    ASSERT_NE(entry, nullptr) << "no level entry after a minute";
    ASSERT_EQ(entry->GetHeroes().size(), 1u);
    MXActorEntry* hero = entry->GetHeroes()[0];
    EXPECT_EQ(hero, session->GetPlayer(-1, false));
    EXPECT_FALSE(IsShown(hero)) << "hidden while it is dropped in";
    // The hero's capsule rests on the ground within its skin.
    const MXVector3 placed = hero->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
    const MXVector3 start = session->GetCoopSession().GetStartingLocation(0);
    EXPECT_EQ(placed.x, start.x);
    EXPECT_EQ(placed.y, start.y);
    EXPECT_NEAR(placed.z, start.z, 0.5f);
    const int32_t cratesBefore = CountActorsOf("crate");

    // The pod comes after four seconds.
    float dropped = 0.0f;
    for (; dropped < 10.0f && entry->GetPhase() == GHGameStateGame_LevelEntry::PHASE_WAITING;
         dropped += kStep)
        framework->RunFrame();
    EXPECT_NEAR(dropped, 4.0f, kStep);
    EXPECT_EQ(CountActorsOf("crate"), cratesBefore + 1) << "one pod for the one player";

    // It lands, the player shows again and the play state takes over with the aim cursor.
    GHPlayerConfigSettings* settings = session->GetConfigSettings();
    const uint32_t width = settings->m_ulResolution_Width;
    const uint32_t height = settings->m_ulResolution_Height;
    settings->m_ulResolution_Width = 1920;
    settings->m_ulResolution_Height = 1080;
    for (float wait = 0.0f; wait < 10.0f && !play->IsLevelEntryFinished(); wait += kStep)
        framework->RunFrame();
    ASSERT_TRUE(play->IsLevelEntryFinished());
    EXPECT_EQ(states->GetTopState(), play);
    EXPECT_TRUE(IsShown(hero));
    EXPECT_TRUE(session->IsIntroOver());
    EXPECT_TRUE(session->IsGameplayActive());
    int32_t aimX = 0;
    int32_t aimY = 0;
    MXInputProcess::GetInstance()->GetCursorOffset(aimX, aimY);
    EXPECT_EQ(aimX, 32);
    EXPECT_EQ(aimY, 56);
    settings->m_ulResolution_Width = width;
    settings->m_ulResolution_Height = height;
    // The wait for the fade pops the loading screen without a word to the listeners: the mission is heard
    // of again when the level entry leaves.
    const std::vector<std::string> order = {"GHGameState_LoadingScreen", "GHGameStateGame_WaitForFade",
                                            "GHGameStateGame_LevelEntry", "GHGameStateGame_PlayMission"};
    EXPECT_EQ(recorder.m_astrTops, order);

    // A lost mission brings the defeat screen over the mission, which stays below it.
    session->FinishMission(false, 0.0f, 0.0f, false);
    framework->RunFrame();
    framework->RunFrame();
    ASSERT_NE(states->GetTopState(), nullptr);
    EXPECT_TRUE(states->GetTopState()->IsA<GHGameStateInterface_LostMissionMenu>());
    EXPECT_EQ(states->GetPreviousState(), play);
    MXInputProcess::GetInstance()->GetCursorOffset(aimX, aimY);
    EXPECT_EQ(aimX, 0) << "the screen over the mission has the normal cursor";
    EXPECT_EQ(aimY, 0);

    states->RemoveListener(&recorder);
    clock->m_fFixedDelta = 0.0f;
}
