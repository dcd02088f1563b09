// The player's hero in the booted sample's mission: spawned into the local slot from the configured hero
// prefab, on the ground at its start, driven by keys that reach it through SDL's event queue through its
// run, jump, fall and landing states, kept in the follow camera's view, and a second player's hero that
// stays out of the camera's view is brought back to the leader.
#include "Animation/MXAnimGraph.h"
#include "Framework/MXTime.h"
#include "Platform/MXPlatformController.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRendererInterface.h"
#include "SampleSession.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_LoadingScreen.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHProjectData_GlobalConfig.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Keys are read while a window of the program has the focus.
void FocusProgramWindow()
{
    for (Uint32 id = 1; id < 16; ++id)
        if (SDL_GetWindowFromID(id))
        {
            SDL_Event event{};
            event.type = SDL_WINDOWEVENT;
            event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            event.window.windowID = id;
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
            return;
        }
    FAIL() << "the program has no window";
}

void PushKey(SDL_Scancode scancode, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = scancode;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

constexpr float kStep = 1.0f / 30.0f;

// The program's clock steps a fixed 1/30 s per frame while the test runs.
struct tFixedFrames
{
    tFixedFrames() { MXTime::GetTimeData()->m_fFixedDelta = kStep; }
    ~tFixedFrames() { MXTime::GetTimeData()->m_fFixedDelta = 0.0f; }
};

// Starts the booted sample's mission, presses "Play" on the loading screen once it shows, and runs until
// the level entry is over.
void EnterMission(tSampleSessionEngine& engine)
{
    MXFramework* framework = engine.m_Engine.m_pFramework;
    MXGameStateManager* states = MXGameLogicInterface::GetInstance()->GetGameStateManager();
    framework->SetFrameLimit(1);
    StartGame(engine.m_Engine.m_pResources, framework);
    auto* play = dynamic_cast<GHGameStateGame_PlayMission*>(states->GetBottomState());
    ASSERT_NE(play, nullptr);
    for (float seconds = 0.0f; seconds < 60.0f && !play->IsLevelEntryFinished(); seconds += kStep)
    {
        framework->RunFrame();
        auto* loading = dynamic_cast<GHGameState_LoadingScreen*>(states->GetTopState());
        if (loading && loading->GetCode()->m_bButtonShown)
            loading->GetCode()->m_iCancelRequested = 1;
    }
    ASSERT_TRUE(play->IsLevelEntryFinished());
}

void RunFrames(MXFramework* framework, int frames)
{
    for (int frame = 0; frame < frames; ++frame)
        framework->RunFrame();
}

// Where a point shows on the game's render camera, 0..1 from the top left.
MXVector3 OnScreen(const MXVector3& point)
{
    std::vector<MXRenderCamera*> cameras;
    MXRendererInterface::GetInstance()->CollectCameras(cameras);
    MXVector3 screen(-1.0f, -1.0f, -1.0f);
    if (!cameras.empty())
        cameras.front()->WorldToScreen(screen, point);
    return screen;
}

std::string StateOf(const GHActorCode_Hero& hero)
{
    return hero.m_pGraphComponent->GetGraph()->GetCurrentState()->GetStateName();
}
} // namespace

TEST(HeroInTheMission, TheLocalHeroSpawnsFromTheHeroPrefabAndKeysSteerIt)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    tSampleSessionEngine engine;
    MXFramework* framework = engine.m_Engine.m_pFramework;
    tFixedFrames frames;
    ASSERT_NO_FATAL_FAILURE(EnterMission(engine));

    GHGameSession* session = engine.Session();
    MXActorEntry* actor = session->GetPlayer(-1, false);
    ASSERT_NE(actor, nullptr);
    EXPECT_STREQ(actor->m_pPrefab->m_strName.c_str(), "hero_gunner");
    GHActorCode_Hero* hero = actor->GetActorCode<GHActorCode_Hero>();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->GetPlayerIndex(), 0u);
    EXPECT_EQ(hero->m_fMoveSpeed, 800.0f);
    EXPECT_EQ(hero->m_fDefaultMaxHealth, 100.0f);
    EXPECT_TRUE(hero->IsRegisteredForInput());
    ASSERT_NE(hero->m_pMotionComponent, nullptr);
    EXPECT_NEAR(actor->m_vPosition.z, 0.0f, 1.0f) << "standing on the ground at its start";

    // Holding "d" steers right from the frame after the press; "a" then steers left.
    FocusProgramWindow();
    PushKey(SDL_SCANCODE_D, true);
    for (int frame = 0; frame < 5; ++frame)
        framework->RunFrame();
    ASSERT_NE(hero->GetController(), nullptr);
    EXPECT_EQ(hero->GetController()->GetDeviceKind(), MX_CONTROLLER_KIND_KEYBOARD_MOUSE);
    EXPECT_EQ(hero->m_vMoveInput.x, 1.0f);
    EXPECT_EQ(hero->m_vMoveDirection.x, 1.0f);
    PushKey(SDL_SCANCODE_D, false);
    PushKey(SDL_SCANCODE_A, true);
    for (int frame = 0; frame < 5; ++frame)
        framework->RunFrame();
    EXPECT_EQ(hero->m_vMoveInput.x, -1.0f);
    EXPECT_EQ(hero->m_vMoveDirection.x, -1.0f);
    PushKey(SDL_SCANCODE_A, false);
    for (int frame = 0; frame < 3; ++frame)
        framework->RunFrame();
    EXPECT_EQ(hero->m_vMoveInput.x, 0.0f);

    // Its status reaches the session's slot within the second.
    for (int frame = 0; frame < 40; ++frame)
        framework->RunFrame();
    EXPECT_EQ(session->GetCoopSession().GetPlayerStatus(0).m_usNetworkId, actor->m_usNetworkId);
    EXPECT_EQ(session->GetCoopSession().GetPlayerStatus(0).m_fCurrentMaxHealth, 100.0f);
}

// Run, jump, fall and land on the real program: the keys go through SDL's queue, the states are the hero
// graph's own, the position is the character controller's.
TEST(HeroInTheMission, HeldKeysRunJumpFallAndLandThroughTheHerosStates)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    tSampleSessionEngine engine;
    MXFramework* framework = engine.m_Engine.m_pFramework;
    tFixedFrames frames;
    ASSERT_NO_FATAL_FAILURE(EnterMission(engine));
    MXActorEntry* actor = engine.Session()->GetPlayer(-1, false);
    ASSERT_NE(actor, nullptr);
    GHActorCode_Hero* hero = actor->GetActorCode<GHActorCode_Hero>();
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(hero->m_pGraphComponent, nullptr);
    ASSERT_NE(hero->m_pGraphComponent->GetGraph(), nullptr);
    const MXVector3& at = actor->m_vPosition;
    for (int frame = 0; frame < 60 && StateOf(*hero) != "Idle"; ++frame)
        framework->RunFrame();
    ASSERT_EQ(StateOf(*hero), "Idle");
    FocusProgramWindow();

    const MXVector3 start = at;
    PushKey(SDL_SCANCODE_D, true);
    RunFrames(framework, 10);
    EXPECT_EQ(StateOf(*hero), "Run");
    EXPECT_GT(at.x, start.x + 100.0f) << "a third of a second at up to 800 units a second";
    EXPECT_NEAR(at.z, start.z, 1.0f) << "along the ground";
    PushKey(SDL_SCANCODE_D, false);
    for (int frame = 0; frame < 30 && StateOf(*hero) != "Idle"; ++frame)
        framework->RunFrame();
    EXPECT_EQ(StateOf(*hero), "Idle") << "coasting stops";

    const float ground = at.z;
    PushKey(SDL_SCANCODE_SPACE, true);
    RunFrames(framework, 2);
    EXPECT_EQ(StateOf(*hero), "Jump");
    const float early = at.z;
    RunFrames(framework, 3);
    EXPECT_GT(early, ground + 10.0f);
    EXPECT_GT(at.z, early + 10.0f) << "still rising while Jump is held";

    PushKey(SDL_SCANCODE_SPACE, false);
    std::vector<std::string> seen{StateOf(*hero)};
    float top = at.z;
    for (int frame = 0; frame < 90 && !(hero->m_pMotionComponent->m_bOnGround && seen.back() == "Idle");
         ++frame)
    {
        framework->RunFrame();
        top = std::max(top, at.z);
        if (seen.back() != StateOf(*hero))
            seen.push_back(StateOf(*hero));
    }
    ASSERT_GE(seen.size(), 4u) << testing::PrintToString(seen);
    EXPECT_EQ(seen.front(), "Jump");
    EXPECT_EQ(seen[seen.size() - 3], "FallLoop") << testing::PrintToString(seen);
    EXPECT_EQ(seen[seen.size() - 2], "Land") << testing::PrintToString(seen);
    EXPECT_EQ(seen.back(), "Idle") << testing::PrintToString(seen);
    EXPECT_GT(top, ground + 40.0f);
    EXPECT_NEAR(at.z, ground, 1.0f) << "back on the ground";
}

// The follow camera frames the hero: its body shows a tenth of the view's height or more, and it stays in the
// middle band of the view (the camera leads a third of the half-view towards where the hero faces) while it
// stands and after it ran.
TEST(HeroInTheMission, TheFollowCameraKeepsTheHeroPlainlyInTheMiddleOfTheView)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    tSampleSessionEngine engine;
    MXFramework* framework = engine.m_Engine.m_pFramework;
    tFixedFrames frames;
    ASSERT_NO_FATAL_FAILURE(EnterMission(engine));
    MXActorEntry* actor = engine.Session()->GetPlayer(-1, false);
    ASSERT_NE(actor, nullptr);
    auto* motion = actor->GetComponent<MXActorComponent_Motion>();
    ASSERT_NE(motion, nullptr);
    const float height = motion->m_fCharacterControllerCapsuleHeight;
    const auto expectFramed = [&](const char* when)
    {
        SCOPED_TRACE(when);
        const MXVector3& at = actor->m_vPosition;
        const MXVector3 feet = OnScreen(at);
        const MXVector3 head = OnScreen(MXVector3(at.x, at.y, at.z + height));
        const MXVector3 middle = OnScreen(MXVector3(at.x, at.y, at.z + height * 0.5f));
        EXPECT_GT(middle.x, 0.25f);
        EXPECT_LT(middle.x, 0.75f);
        EXPECT_GT(middle.y, 0.3f);
        EXPECT_LT(middle.y, 0.7f);
        EXPECT_GT(feet.y - head.y, 0.1f) << "plainly visible";
    };
    RunFrames(framework, 30);
    expectFramed("standing at the start");

    FocusProgramWindow();
    PushKey(SDL_SCANCODE_A, true);
    RunFrames(framework, 20);
    PushKey(SDL_SCANCODE_A, false);
    RunFrames(framework, 45);
    expectFramed("after running left");
}

// A second player's hero that the camera does not see counts down the configured time, then comes to the
// leader; the camera's frustum and the drawn flag are the running renderer's.
TEST(HeroInTheMission, ASecondHeroOutOfViewForTheConfiguredTimeTeleportsToTheLeader)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    tSampleSessionEngine engine;
    MXFramework* framework = engine.m_Engine.m_pFramework;
    tFixedFrames frames;
    ASSERT_NO_FATAL_FAILURE(EnterMission(engine));
    GHGameSession* session = engine.Session();
    MXActorEntry* leader = session->GetPlayer(0, true);
    ASSERT_NE(leader, nullptr);
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    ASSERT_NE(config, nullptr);
    const float wait = config->m_pPlayer->m_fOffscreenTeleportTime;

    constexpr float kFarAway = 12000.0f;
    session->GetCoopSession().SetStartingLocation(MXVector3(kFarAway, 0.0f, 0.0f), 1, false);
    session->SpawnPlayer(1, nullptr, true);
    MXActorEntry* second = session->GetPlayer(1, true);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(session->GetNumPlayers(), 2);
    GHActorCode_Hero* hero = second->GetActorCode<GHActorCode_Hero>();
    ASSERT_NE(hero, nullptr);

    // Counting down, with the off-screen effect on, and still where it was short of the time.
    const int short_of = static_cast<int>((wait - 0.2f) / kStep);
    RunFrames(framework, short_of);
    EXPECT_TRUE(hero->m_bOffscreenEffectPlaying);
    EXPECT_LT(hero->m_fOffscreenTimer, wait - 0.1f);
    EXPECT_GT(second->m_vPosition.x, kFarAway - 100.0f);

    for (int frame = 0; frame < 30 && second->m_vPosition.x > kFarAway / 2.0f; ++frame)
        framework->RunFrame();
    EXPECT_NEAR(second->m_vPosition.x, leader->m_vPosition.x, 300.0f) << "brought to the leader";
    EXPECT_FALSE(hero->m_bOffscreenEffectPlaying);
    EXPECT_FLOAT_EQ(hero->m_fOffscreenTimer, wait);
    session->DespawnPlayer(1);
    framework->RunFrame();
}
