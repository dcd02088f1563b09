// A mission entered the way the program enters it with KELVARAN_MISSION: the selected mission's world comes
// up under the loading screen until the player presses its button, the level entry hides and places the
// players and drops a crate above each after four seconds, shows them again when the crate has landed, and
// the play state runs with the aim cursor; a lost mission then brings its defeat screen over the mission.
// The world is seen from the loading view while the screen covers it, then through the follow camera, which
// follows the player's actor.
#include "Framework/MXTime.h"
#include "Input/MXInputProcess.h"
#include "Interface/MXInterface.h"
#include "MissionPlay.h"
#include "Movie/MXMovie.h"
#include "Physics/MXPhysicsInterface.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Rendering/MXRenderPipeline.h"
#include "SampleSession.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHActorComponent_FollowCamera.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "gamestates/GHCameras.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_LoadingScreen.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "world/GHWorldCode_LevelTemplate.h"
#include "world/MXWorldImpl.h"
#include "worldcomponents/MXWorldComponent_Camera.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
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

MXWorldComponent_Camera* WorldCamera()
{
    MXWorld* world = MXGameLogicInterface::GetInstance()->GetWorld();
    return world ? static_cast<MXWorldComponent_Camera*>(
                       world->GetWorldCode(*MXWorldComponent_Camera::GetStaticType()))
                 : nullptr;
}

// The camera the world is seen through: the top of the world's camera stack.
MXGameLogicCamera* ActiveCamera()
{
    MXWorldComponent_Camera* cameras = WorldCamera();
    return cameras && !cameras->GetStack().empty() ? cameras->GetStack().back().m_pCamera : nullptr;
}

// The program started into its mission, its states heard by the listener from the first one on.
struct tMissionProgram
{
    explicit tMissionProgram(MXGameStateCallback* listener = nullptr)
    {
        m_pFramework = m_Engine.m_Engine.m_pFramework;
        m_pStates = MXGameLogicInterface::GetInstance()->GetGameStateManager();
        if (listener)
            m_pStates->AddListener(listener);
        m_pFramework->SetFrameLimit(1);
        StartGame(m_Engine.m_Engine.m_pResources, m_pFramework);
    }
    struct tInDataFolder
    {
        tInDataFolder() { EXPECT_EQ(chdir(MX_DATA_DIR), 0); }
    } m_Folder;
    tScopedEnv m_Mission{"KELVARAN_MISSION", "1"};
    tSampleSessionEngine m_Engine;
    MXFramework* m_pFramework = nullptr;
    MXGameStateManager* m_pStates = nullptr;
};

bool IsShown(MXActorEntry* actor)
{
    auto* mesh = actor->GetComponent<MXActorComponent_MeshShape>();
    return mesh && mesh->GetPawn() && mesh->GetPawn()->m_ulViewMask != 0;
}
} // namespace

TEST(MissionFlowAtStartup, TheMissionRunsTheLoadingScreenThenTheLevelEntryThenPlay)
{
    GHTopStateRecorder recorder;
    tMissionProgram program(&recorder);
    tSampleSessionEngine& engine = program.m_Engine;
    MXFramework* framework = program.m_pFramework;
    MXGameStateManager* states = program.m_pStates;
    // A quarter of a second a frame, whatever the machine takes.
    constexpr float kStep = 0.25f;
    tTimeData* clock = MXTime::GetTimeData();
    clock->m_fFixedDelta = kStep;

    GHGameSession* session = engine.Session();
    ASSERT_NE(session->GetSelectedMission(), nullptr);
    auto* play = dynamic_cast<GHGameStateGame_PlayMission*>(states->GetBottomState());
    ASSERT_NE(play, nullptr);
    MarkTutorialPagesSeen(); // the mission's own states, without the pages over them
    ASSERT_NE(play->GetWorld(), nullptr) << "the mission's world is active";
    EXPECT_EQ(std::string(play->GetWorld()->GetWorldName()),
              session->GetSelectedMission()->m_pMission->m_strName);

    // Through the loading screen until the level entry has hidden and placed the players.
    GHGameStateGame_LevelEntry* entry = nullptr;
    GHCamera_LoadingScreen* loadingCamera = nullptr;
    auto* pipeline = static_cast<MXRenderPipelineImpl*>(engine.m_Engine.m_pPipeline);
    ASSERT_NE(pipeline, nullptr);
    int32_t coveredFrames = 0;
    int32_t drawnUnderCover = 0;
    uint32_t lastProgress = 0;
    float seconds = 0.0f;
    for (; seconds < 30.0f && !entry; seconds += kStep)
    {
        framework->RunFrame();
        // Offline the loading screen waits for the player's "str_Play", pressed as the movie reports it.
        auto* loading = dynamic_cast<GHGameState_LoadingScreen*>(states->GetTopState());
        if (loading)
        {
            ++coveredFrames;
            drawnUnderCover += pipeline->IsWorldShown();
            // The bar the player reads is the state's figure, made from what the loader still holds: it
            // never runs backwards.
            std::string percent;
            auto* movie = static_cast<MXMovieInstance*>(loading->GetCode()->GetInterface());
            ASSERT_NE(movie, nullptr);
            movie->FindMovie()->GetText("bar.percent", false, percent);
            EXPECT_EQ(percent, std::to_string(loading->GetProgress()) + "%");
            EXPECT_GE(loading->GetProgress(), lastProgress);
            lastProgress = loading->GetProgress();
        }
        if (loading && !loadingCamera && loading->GetCamera())
        {
            loadingCamera = loading->GetCamera();
            EXPECT_EQ(ActiveCamera(), loadingCamera) << "the covered world is seen from the loading view";
            EXPECT_EQ(loadingCamera->m_vAnchor, session->GetCoopSession().GetStartingLocation(0));
        }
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
    EXPECT_NE(loadingCamera, nullptr) << "the loading screen made its camera";
    EXPECT_GT(coveredFrames, 0);
    EXPECT_EQ(drawnUnderCover, 0) << "the world's passes rest behind the loading screen";
    auto* follow = dynamic_cast<GHActorComponent_FollowCamera*>(ActiveCamera());
    ASSERT_NE(follow, nullptr) << "the mission is seen through the follow camera";
    EXPECT_EQ(WorldCamera()->GetStack().size(), 1u) << "the loading view left with its screen";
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
    EXPECT_TRUE(pipeline->IsWorldShown()) << "uncovered, the mission's world is drawn";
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

    // The follow camera stands in front of the player's plane and goes where the player goes.
    EXPECT_EQ(ActiveCamera(), follow);
    EXPECT_TRUE(WorldCamera()->WasApplied()) << "its view reached the render cameras";
    EXPECT_NEAR(WorldCamera()->GetFinalPosition().y, -follow->m_fCameraDistance, 1.0f);
    // The hero's capsule holds its place, so it is teleported: to the open floor right of the climbing set.
    MXVector3& place = hero->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
    const float startX = follow->GetFocus().x;
    place.x += 900.0f;
    if (auto* motion = hero->GetComponent<MXActorComponent_Motion>())
        if (MXPhysicsCharacterController* capsule = motion->GetCharacterController())
            capsule->Move(place, false, 0, motion->m_uiQueryGroupMask, false);
    for (float wait = 0.0f; wait < 3.0f; wait += kStep)
        framework->RunFrame();
    EXPECT_GT(follow->GetFocus().x, startX + 750.0f) << "followed the player to the right";
    EXPECT_NEAR(WorldCamera()->GetFinalPosition().x, follow->GetFocus().x, 1.0f);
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

namespace
{
// A client's session whose host never answers: enough for the mission to know it does not own its world.
class GHSilentHostSession final : public MXPlatformNetworkSession
{
public:
    class tPeer final : public MXPlatformNetworkPlayerHandle
    {
    public:
        const std::string& GetName() const override { return m_strName; }
        std::string m_strName;
    };
    GHSilentHostSession() { m_Host.m_strName = "host"; }
    ~GHSilentHostSession() override
    {
        const auto callbacks = m_apDestroyCallbacks;
        for (MXPlatformNetworkSessionDestroyCallback* callback : callbacks)
            callback->OnNetworkSessionDestroyed(this);
    }
    void Update() override {}
    bool IsHost() override { return false; }
    void GetPlayers(std::vector<MXPlatformNetworkPlayerHandle*>& out) override { out = {&m_Local, &m_Host}; }
    MXPlatformNetworkPlayerHandle* GetHostPlayer() override { return &m_Host; }
    void GetSessionName(std::string& out) override { out = "mission"; }
    uint64_t GetSessionHandle() override { return 1; }
    int32_t GetPlayerCount() override { return 2; }
    bool HasNetworkTypeTables() override { return true; }
    void RegisterForNetworkDatagram(MXReflectedDataType*, MXNetworkDatagramCallback*) override {}
    void UnregisterForNetworkDatagram(MXReflectedDataType*, MXNetworkDatagramCallback*) override {}
    void SendDatagram(MXPlatformNetworkPlayerHandle*, const void*, MXReflectedDataType*, int32_t) override {}

    tPeer m_Local;
    tPeer m_Host;
};
} // namespace

TEST(MissionFlowAtStartup, AClientLeavingTheMissionKeepsItsWorldWhereOfflineItGoes)
{
    tMissionProgram program;
    tSampleSessionEngine& engine = program.m_Engine;
    MXFramework* framework = program.m_pFramework;
    MXGameStateManager* states = program.m_pStates;
    MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
    framework->RunFrame();
    auto* play = dynamic_cast<GHGameStateGame_PlayMission*>(states->GetBottomState());
    ASSERT_NE(play, nullptr);
    ASSERT_NE(play->GetWorld(), nullptr);

    // Offline, leaving the mission takes its world down.
    states->PopUntil(nullptr);
    framework->RunFrame();
    ASSERT_EQ(states->GetTopState(), nullptr);
    EXPECT_EQ(gameLogic->GetWorld(), nullptr);

    // As a client the world is the host's: leaving the mission keeps it, and a mission entered again
    // adopts it rather than building its own.
    auto* hosted = new GHGameStateGame_PlayMission();
    states->AddStateToStack(hosted, true);
    framework->RunFrame();
    MXWorld* world = hosted->GetWorld();
    ASSERT_NE(world, nullptr);
    GHGameSession* session = engine.Session();
    const tMissionInstance selected = *session->GetSelectedMission();
    GHSilentHostSession network;
    session->JoinAsClient(&network);
    // The host names the mission the client plays.
    session->SetSelectedMission(std::make_unique<tMissionInstance>(selected));
    states->PopUntil(nullptr);
    framework->RunFrame();
    EXPECT_EQ(gameLogic->GetWorld(), world) << "the client's world stays";

    auto* joined = new GHGameStateGame_PlayMission();
    states->AddStateToStack(joined, true);
    framework->RunFrame();
    EXPECT_EQ(joined->GetWorld(), world);
    states->PopUntil(nullptr);
    framework->RunFrame();
    EXPECT_EQ(gameLogic->GetWorld(), world);
}
