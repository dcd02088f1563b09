// The game's state machinery on a game-logic process of the test's own: the fade ramp and the aim cursor's
// extent, the faded switch (black after its fade, the next state entered at black, the picture back after
// the hold), a switch with no next state, the loading screen leaving by itself offline and a client giving
// up after its timeout, the mission's defeat and victory screens and the pause menu on focus loss, and the
// remembered menu.
#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "GHCoopTestNetwork.h"
#include "GHNetworkTestSupport.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "StandaloneFramework.h"
#include "TestLog.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHGameStates_Hub.h"
#include "gamestates/GHGameStates_MissionMenus.h"
#include "gamestates/GHGameStates_Multiplayer.h"
#include "gamestates/GHRenderEffects.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_LoadingScreen.h"
#include "interfacecode/GHInterfaceCode_MainMenu.h"
#include "interfacecode/GHInterfaceCode_PauseMenu.h"
#include "Foundation/MXRandom.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicProcess.h"
#include "projectdata/GHProjectData_Interface.h"
#include "session/GHHeroStats.h"
#include "session/GHMenuState.h"
#include "world/GHWorldCode_LevelTemplate.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// What the states of a test saw: each entry names the state and the fade amount at that moment.
std::vector<std::string> g_aGHStateLog;
} // namespace

class GHTestRecordingState final : public GHGameState_Declared
{
    MX_DECLARE_TYPE(GHTestRecordingState)
    explicit GHTestRecordingState(std::string name = "") : m_strName(std::move(name)) {}
    void OnEnter() override
    {
        GHRenderEffects* effects = GHRenderEffects::GetInstance();
        g_aGHStateLog.push_back("enter " + m_strName + " at " + std::to_string(effects->m_fFadeAmount));
    }
    void OnExit() override { g_aGHStateLog.push_back("exit " + m_strName); }
    std::string m_strName;
};
MX_IMPLEMENT_TYPE(GHTestRecordingState, MXGameState)

TEST(RenderEffects, TheFadeFallsHoldsAtBlackForItsDelayAndComesBackByItself)
{
    GHRenderEffects effects;
    EXPECT_EQ(effects.m_fFadeAmount, 1.0f);
    EXPECT_EQ(effects.m_fFadeSpeed, 0.0f);

    // A delay written while the picture shows is not counted.
    effects.m_fFadeDelay = 4.0f;
    effects.UpdateFade(1.0f);
    EXPECT_EQ(effects.m_fFadeDelay, 4.0f);

    effects.m_fFadeSpeed = -1.0f;
    float seconds = 0.0f;
    while (effects.m_fFadeAmount > 0.0f && seconds < 10.0f)
    {
        effects.UpdateFade(0.25f);
        seconds += 0.25f;
    }
    EXPECT_EQ(seconds, 1.0f) << "black after one second";
    EXPECT_EQ(effects.m_fFadeSpeed, 0.0f) << "at rest at black";
    while (effects.m_fFadeSpeed == 0.0f && seconds < 20.0f)
    {
        effects.UpdateFade(0.25f);
        seconds += 0.25f;
    }
    // The update that reaches black already counts its step of the hold.
    EXPECT_EQ(seconds, 4.75f) << "the hold is counted from black";
    EXPECT_EQ(effects.m_fFadeSpeed, 1.0f);
    EXPECT_EQ(effects.m_fFadeAmount, 0.0f) << "the update that ends the hold does not move the picture";
    effects.UpdateFade(0.5f);
    EXPECT_EQ(effects.m_fFadeAmount, 0.5f);
    // A large step stays within the range and comes to rest.
    effects.UpdateFade(100.0f);
    EXPECT_EQ(effects.m_fFadeAmount, 1.0f);
    EXPECT_EQ(effects.m_fFadeSpeed, 0.0f);
    effects.m_fFadeSpeed = -3.0f;
    effects.UpdateFade(100.0f);
    EXPECT_EQ(effects.m_fFadeAmount, 0.0f);
    EXPECT_EQ(effects.m_fFadeSpeed, 0.0f) << "no delay: black for good";
    effects.UpdateFade(100.0f);
    EXPECT_EQ(effects.m_fFadeAmount, 0.0f);
}

TEST(RenderEffects, TheAimCursorExtentFollowsTheResolutionsAspect)
{
    const struct
    {
        uint32_t m_ulWidth, m_ulHeight;
        int32_t m_iY;
    } cases[] = {{1920, 1080, 56}, {1280, 1024, 40}, {1280, 720, 56}, {1024, 0, 32768}};
    for (const auto& c : cases)
    {
        int32_t x = 0;
        int32_t y = 0;
        GHRenderEffects::AimCursorExtent(c.m_ulWidth, c.m_ulHeight, x, y);
        EXPECT_EQ(x, 32) << c.m_ulWidth << "x" << c.m_ulHeight;
        EXPECT_EQ(y, c.m_iY) << c.m_ulWidth << "x" << c.m_ulHeight;
    }
}

TEST(HeroStats, LargeSumsDoNotWrap)
{
    GHHeroStats::Reset();
    GHHeroStats::AddDamage(1, INT32_MAX);
    GHHeroStats::AddDamage(1, INT32_MAX);
    EXPECT_EQ(GHHeroStats::GetDamage(1), 2 * static_cast<int64_t>(INT32_MAX));
    GHHeroStats::Reset();
}

class GameStateTest : public GHGameSessionFixture
{
public:
    GameStateTest() : GHGameSessionFixture("player") {}
    void SetUp() override
    {
        GHGameSessionFixture::SetUp();
        g_aGHStateLog.clear();
        m_pGameLogic = std::make_unique<MXGameLogicProcess>();
    }
    void TearDown() override
    {
        m_pGameLogic.reset();
        m_pNetwork.reset();
        GHGameSessionFixture::TearDown();
    }
    MXGameStateManager& States() { return *m_pGameLogic->GetGameStateManager(); }
    GHRenderEffects& Effects() { return m_pSession->GetRenderEffects(); }
    // One frame as the program runs it: the session's fade, then the state stack.
    void Frame(float dt = 0.25f)
    {
        Effects().UpdateFade(dt);
        States().Update(dt);
        m_fSeconds += dt;
    }
    template <typename Check> bool RunUntil(Check check, float limit = 60.0f)
    {
        while (!check())
        {
            if (m_fSeconds > limit)
                return false;
            Frame();
        }
        return true;
    }
    // A definition of that name holding a state of the class, found by name while the test runs.
    void Define(const char* name, const MXTypeInfo* stateClass)
    {
        auto definition = std::make_unique<MXProjectData_Core_GameState>(stateClass);
        definition->m_strName = name;
        m_apDefinitions.push_back(std::move(definition));
    }

    std::unique_ptr<MXGameLogicProcess> m_pGameLogic;
    std::unique_ptr<GHCoopTestNetwork> m_pNetwork;
    std::vector<std::unique_ptr<MXProjectData_Core_GameState>> m_apDefinitions;
    GHCoopTestPeer m_aPeers[2] = {GHCoopTestPeer("host"), GHCoopTestPeer("other")};
    float m_fSeconds = 0.0f;
};

TEST_F(GameStateTest, AFadedSwitchIsBlackAfterItsFadeEntersTheNextStateAtBlackAndFadesIn)
{
    States().AddStateToStack(new GHTestRecordingState("menu"), true);
    Frame();
    auto* mission = new GHTestRecordingState("mission");
    SwitchStateWithFade(mission, 4.0f, -1.0f, nullptr);
    m_fSeconds = 0.0f;
    ASSERT_TRUE(RunUntil([this] { return Effects().m_fFadeAmount == 0.0f; }));
    EXPECT_EQ(m_fSeconds, 1.0f);
    ASSERT_TRUE(RunUntil([this, mission] { return States().GetTopState() == mission; }));
    EXPECT_LE(m_fSeconds, 1.5f);
    EXPECT_EQ(States().GetPreviousState(), nullptr) << "the whole stack was replaced";
    EXPECT_EQ(g_aGHStateLog,
              (std::vector<std::string>{"enter menu at 1.000000", "exit menu", "enter mission at 0.000000"}));
    ASSERT_TRUE(RunUntil([this] { return Effects().m_fFadeSpeed > 0.0f; }));
    EXPECT_EQ(m_fSeconds, 4.75f) << "the picture returns four seconds after the update that went black";
    ASSERT_TRUE(RunUntil([this] { return Effects().m_fFadeAmount == 1.0f; }));
    EXPECT_EQ(States().GetTopState(), mission);
}

TEST_F(GameStateTest, ASwitchWithNoNextStateOnlyPopsToItsTargetAndAMissingDefinitionChangesNothing)
{
    auto* bottom = new GHTestRecordingState("bottom");
    auto* middle = new GHTestRecordingState("middle");
    States().AddStateToStack(bottom, true);
    States().AddStateToStack(middle, true);
    States().AddStateToStack(new GHTestRecordingState("top"), true);
    Frame();
    SwitchStateWithFade(nullptr, 0.0f, -2.0f, middle);
    ASSERT_TRUE(RunUntil([&] { return States().GetTopState() == middle; }));
    EXPECT_EQ(States().GetPreviousState(), bottom);
    Frame();
    EXPECT_EQ(States().GetTopState(), middle);

    EXPECT_EQ(CloneStateDefinition("no_such_state"), nullptr);
    MXTestLogInterface log;
    EXPECT_FALSE(SwitchToDefinitionWithFade("no_such_state", 10.0f, -2.0f, nullptr));
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "No gamestate def 'no_such_state' to switch to"), 1);
    Frame();
    EXPECT_EQ(States().GetTopState(), middle);
    EXPECT_EQ(Effects().m_fFadeSpeed, 0.0f) << "the picture was not taken away";
}

TEST_F(GameStateTest, AnOfflineLoadingScreenWithNothingPendingShowsAHundredAndLeavesByItself)
{
    EXPECT_EQ(GHGameState_LoadingScreen::ComputeProgress(0, 0), 100u);
    EXPECT_EQ(GHGameState_LoadingScreen::ComputeProgress(8, 2), 75u);
    EXPECT_EQ(GHGameState_LoadingScreen::ComputeProgress(3, 2), 33u);
    EXPECT_EQ(GHGameState_LoadingScreen::ComputeProgress(2, 5), 100u) << "more pending than first seen";

    auto* below = new GHTestRecordingState("below");
    States().AddStateToStack(below, true);
    auto* loading = new GHGameState_LoadingScreen(true, true);
    const MXRefPtr<MXGameState> keep(loading);
    States().AddStateToStack(loading, true);
    Frame();
    ASSERT_EQ(States().GetTopState(), loading);
    ASSERT_TRUE(RunUntil([&] { return States().GetTopState() == below; }, 10.0f));
    EXPECT_EQ(loading->GetProgress(), 100u);
    EXPECT_LE(m_fSeconds, 2.0f) << "gone once its fade-out reached black";
    EXPECT_EQ(Effects().m_fFadeAmount, 0.0f);
    EXPECT_GT(Effects().m_fFadeDelay, 2.0f) << "the picture comes back three seconds later";
}

TEST_F(GameStateTest, AClientsLoadingScreenOffersCancelAtItsTimeoutAndCancellingRecordsALoss)
{
    Define("interface_mainmenu", *GHGameStateInterface_MainMenu::GetStaticType());
    m_pNetwork = std::make_unique<GHCoopTestNetwork>(
        false, std::vector<GHCoopTestPeer*>{&m_aPeers[0], &m_aPeers[1]}, &m_aPeers[0]);
    m_pSession->JoinAsClient(m_pNetwork.get());
    GHGameSession::tMissionList missions;
    missions.push_back(std::make_unique<tMissionInstance>());
    m_pSession->SetSelectedMission(std::move(missions.front()));

    auto* loading = new GHGameState_LoadingScreen(true, false);
    const MXRefPtr<MXGameState> keep(loading);
    States().AddStateToStack(new GHTestRecordingState("mission"), true);
    States().AddStateToStack(loading, true);
    Frame();
    ASSERT_TRUE(RunUntil([&] { return loading->GetCode()->m_bButtonShown; }, 40.0f));
    EXPECT_GT(m_fSeconds, GHGameState_LoadingScreen::kClientTimeout);
    EXPECT_LE(m_fSeconds, GHGameState_LoadingScreen::kClientTimeout + 1.0f);
    EXPECT_FALSE(m_pNetwork->SentTo<GHGameSession_Datagram_P2S_ShouldWaitForLoad>(&m_aPeers[0]).empty());
    EXPECT_EQ(m_pSession->GetMissionState(), GHGameSession::MISSIONSTATE_NONE);

    loading->GetCode()->m_iCancelRequested = 1;
    Frame();
    EXPECT_EQ(m_pSession->GetMissionState(), GHGameSession::MISSIONSTATE_LOST);
    EXPECT_TRUE(m_pSession->IsAbortingMission());
    Frame();
    // The whole stack was replaced by the menu, which binds the player through press start over itself.
    MXGameState* bottom = States().GetBottomState();
    ASSERT_NE(bottom, nullptr);
    EXPECT_TRUE(bottom->IsA<GHGameStateInterface_MainMenu>());
    EXPECT_TRUE(States().GetTopState() == bottom ||
                (States().GetTopState()->IsA<GHGameStateInterface_MainMenu_PressStart>() &&
                 States().GetPreviousState() == bottom));
    m_pNetwork->End();
}

TEST_F(GameStateTest, LosingFocusOfflineOpensThePauseMenuForPlayerZeroOnlyWhileTheMissionIsOnTop)
{
    // Any declared menu state stands in for the pause menu.
    Define("interface_pausemenu", *GHGameStateInterface_Multiplayer::GetStaticType());
    MXTestLogInterface log;
    auto* play = new GHGameStateGame_PlayMission();
    States().AddStateToStack(play, true);
    Frame();
    // Without a selected mission it warns and, with no hub to go to, stays without a world.
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "no mission was present in the game session - returning to HQ"), 1);
    ASSERT_EQ(States().GetTopState(), play);
    EXPECT_EQ(play->GetWorld(), nullptr);

    m_pSession->SetPauseOpenerIndex(2);
    MXFramework* framework = MXStandaloneFramework();
    framework->NotifyEvent(FRAMEWORK_EVENT_APP_DEACTIVATED, nullptr);
    Frame();
    ASSERT_TRUE(States().GetTopState()->IsA<GHGameStateInterface_Multiplayer>());
    EXPECT_EQ(m_pSession->GetPauseOpenerIndex(), 0u);
    EXPECT_FALSE(m_pSession->IsGameplayActive()) << "covered";
    // Covered, the mission ignores a further focus loss.
    framework->NotifyEvent(FRAMEWORK_EVENT_APP_DEACTIVATED, nullptr);
    Frame();
    EXPECT_EQ(States().GetPreviousState(), play);
    States().PopUntil(play);
    EXPECT_TRUE(m_pSession->IsGameplayActive());

    // In a network session the game never pauses.
    m_pNetwork = std::make_unique<GHCoopTestNetwork>(
        false, std::vector<GHCoopTestPeer*>{&m_aPeers[0], &m_aPeers[1]}, &m_aPeers[0]);
    m_pSession->JoinAsClient(m_pNetwork.get());
    framework->NotifyEvent(FRAMEWORK_EVENT_APP_DEACTIVATED, nullptr);
    Frame();
    EXPECT_EQ(States().GetTopState(), play);
    m_pNetwork->End();

    // Leaving the mission stops listening.
    States().PopUntil(nullptr);
    framework->NotifyEvent(FRAMEWORK_EVENT_APP_DEACTIVATED, nullptr);
    Frame();
    EXPECT_EQ(States().GetTopState(), nullptr);
}

// A boss introduction whose movie cannot be made never hears "intro_finished": it must leave on its own and
// give the mission back, while the enemies still hold for its time.
TEST_F(GameStateTest, ABossIntroWithoutAMovieFinishesAndGivesTheMissionBack)
{
    auto* mission = new GHTestRecordingState("mission");
    States().AddStateToStack(mission, true);
    Frame();
    auto* intro = new GHGameStateInterface_BossIntro();
    MXTestLogInterface log;
    States().AddStateToStack(intro, true);
    Frame();
    Frame();
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "The boss introduction has no movie to play"), 1);
    EXPECT_EQ(States().GetTopState(), mission);
    EXPECT_TRUE(m_pSession->IsBossIntroRunning()) << "the enemies hold for the intro's time all the same";
}

// A client's hub keeps the host's world and choice, and follows the host into the mission it chose on its
// first update as the top state; a hub without a world offline only warns.
TEST_F(GameStateTest, AClientsHubKeepsTheHostsChoiceAndFollowsItIntoTheMission)
{
    // Any declared state stands in for the mission.
    Define("game_mission", *GHGameStateInterface_Multiplayer::GetStaticType());
    {
        MXTestLogInterface log;
        auto* offline = new GHGameStateInterface_HQ();
        States().AddStateToStack(offline, true);
        Frame();
        EXPECT_EQ(
            log.Count(MX_LOG_WARNING, "No world was specified - please set a world to be spawned on preview"),
            1);
        EXPECT_TRUE(m_pSession->IsInHub());
        Frame();
        EXPECT_EQ(States().GetTopState(), offline) << "no world: no loading screen";
        States().PopUntil(nullptr);
        EXPECT_FALSE(m_pSession->IsInHub());
    }

    m_pNetwork = std::make_unique<GHCoopTestNetwork>(
        false, std::vector<GHCoopTestPeer*>{&m_aPeers[0], &m_aPeers[1]}, &m_aPeers[0]);
    m_pSession->JoinAsClient(m_pNetwork.get());
    auto* hub = new GHGameStateInterface_HQ();
    States().AddStateToStack(hub, true);
    Frame();
    Frame();
    ASSERT_TRUE(States().GetTopState()->IsA<GHGameState_LoadingScreen>()) << "the hub loads under its cover";
    States().PopUntil(hub);
    Frame();
    EXPECT_TRUE(States().GetTopState() == hub) << "no choice yet: the hub stays";
    m_pSession->SetSelectedMission(std::make_unique<tMissionInstance>()); // the host's choice arrives
    const tMissionInstance* chosen = m_pSession->GetSelectedMission();
    ASSERT_TRUE(RunUntil(
        [&] {
            return States().GetTopState() && States().GetTopState()->IsA<GHGameStateInterface_Multiplayer>();
        }))
        << "the client follows the host";
    EXPECT_EQ(m_pSession->GetSelectedMission(), chosen);
    EXPECT_EQ(States().GetBottomState(), States().GetTopState()) << "the hub made way for the mission";
    EXPECT_FALSE(m_pSession->IsInHub());
    m_pNetwork->End();
}

TEST_F(GameStateTest, TheRememberedMenuStartsEmptyAndResets)
{
    GHMenuState& menu = m_pSession->GetMenuState();
    EXPECT_EQ(menu.GetMenuName(), "");
    menu.SetMenuName("rejoin");
    EXPECT_EQ(menu.GetMenuName(), "rejoin");
    menu.Reset();
    EXPECT_EQ(menu.GetMenuName(), "");
}

// Leaving by the pause menu: a member of a network group goes back to the group's lobby (a client by its
// exit, the host by exit or abort) with every slot to choose again and the lobby keeping its players; alone,
// to the main menu. Unseen news comes first, leading on to that screen after two seconds.
TEST_F(GameStateTest, LeavingByThePauseMenuGoesToTheGroupsLobbyInAGroupAndToTheMainMenuAlone)
{
    Define("interface_pausemenu", *GHGameStateInterface_PauseMenu::GetStaticType());
    Define("interface_mainmenu", *GHGameStateInterface_MainMenu::GetStaticType());
    Define("interface_multiplayercharselection",
           *GHGameStateInterface_MultiplayerCharSelection::GetStaticType());
    Define("interface_newspaper", *GHGameStateInterface_Newspaper::GetStaticType());
    GHProjectData_Interface screen; // the pause menu's code, as the data names it
    screen.m_strName = "interface_pausemenu";
    screen.m_apCode.push_back(
        new GHProjectData_Core_InterfaceCodeRef(*GHInterfaceCode_PauseMenu::GetStaticType()));
    enum eGroup
    {
        ALONE,
        CLIENT,
        HOST
    };
    struct tCase
    {
        eGroup m_eGroup;
        int32_t m_iAction;
        bool m_bNews;
        const char* m_szNext; // the definition the player ends on
    };
    const char* lobby = "interface_multiplayercharselection";
    // Whether a state is of the class the named definition makes.
    const auto isOf = [](const MXGameState* state, const std::string& name)
    {
        const MXProjectData_Core_GameState* definition =
            MXProjectData_Core_GameState::FindByName(name.c_str());
        return state && definition && definition->m_pDataType &&
               state->GetType()->m_strName == definition->m_pDataType->GetName();
    };
    const tCase cases[] = {
        {CLIENT, GHInterfaceCode_PauseMenu::ACTION_EXIT, false, lobby},
        {CLIENT, GHInterfaceCode_PauseMenu::ACTION_EXIT, true, lobby},
        {HOST, GHInterfaceCode_PauseMenu::ACTION_ABORTMISSION, false, lobby},
        {HOST, GHInterfaceCode_PauseMenu::ACTION_EXIT, true, lobby},
        {ALONE, GHInterfaceCode_PauseMenu::ACTION_EXIT, false, "interface_mainmenu"},
        {ALONE, GHInterfaceCode_PauseMenu::ACTION_EXIT, true, "interface_mainmenu"},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.m_eGroup) + " action " + std::to_string(test.m_iAction) +
                     (test.m_bNews ? " with news" : ""));
        if (m_pNetwork)
            m_pNetwork->End();
        m_pNetwork.reset();
        if (test.m_eGroup != ALONE)
        {
            const bool host = test.m_eGroup == HOST;
            m_pNetwork = std::make_unique<GHCoopTestNetwork>(
                host, std::vector<GHCoopTestPeer*>{&m_aPeers[0], &m_aPeers[1]},
                host ? nullptr : &m_aPeers[0]);
            if (host)
                m_pSession->BecomeHost(m_pNetwork.get());
            else
                m_pSession->JoinAsClient(m_pNetwork.get());
        }
        m_pSession->SetReturningToSelection(false);
        m_pSession->GetCoopSession().SetPlayerHeroClass(1, nullptr, true);
        GHPlayerUnlockableData* unlocks = m_pSession->GetPlayerData()->m_pUnlockables;
        ASSERT_NE(unlocks, nullptr);
        unlocks->m_abUnlockedHeroIsNew.clear();
        unlocks->m_abUnlockedHeroIsNew.push_back(test.m_bNews);

        auto* below = new GHTestRecordingState("mission");
        States().AddStateToStack(below, true);
        States().AddStateToStack(CloneStateDefinition("interface_pausemenu"), true);
        Frame();
        auto* pause = dynamic_cast<GHGameStateInterface_PauseMenu*>(States().GetTopState());
        ASSERT_NE(pause, nullptr);
        ASSERT_NE(pause->GetCode(), nullptr);
        pause->GetCode()->m_iPendingAction = test.m_iAction;
        States().Update(0.0f); // the switch is asked for
        States().Update(0.0f); // and pushed
        auto* fade = dynamic_cast<GHGameStateGame_WaitForFade*>(States().GetTopState());
        ASSERT_NE(fade, nullptr) << "a faded switch";
        MXGameState* next = fade->GetNext();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(m_pSession->GetMissionState(), GHGameSession::MISSIONSTATE_LOST);
        const bool group = test.m_eGroup != ALONE;
        EXPECT_EQ(m_pSession->IsReturningToSelection(), group);
        EXPECT_EQ(m_pSession->GetCoopSession().GetHeroClassRecord(1).m_bPlayerIsReady, !group)
            << "back in the lobby every slot chooses again";
        if (test.m_bNews)
        {
            auto* newspaper = dynamic_cast<GHGameStateInterface_Newspaper*>(next);
            ASSERT_NE(newspaper, nullptr) << "the news first";
            EXPECT_EQ(newspaper->m_strNextState, test.m_szNext);
            EXPECT_EQ(newspaper->m_fNextFadeDelay, 2.0f);
            EXPECT_EQ(Effects().m_fFadeDelay, 2.0f);
        }
        else
        {
            EXPECT_TRUE(isOf(next, test.m_szNext)) << next->GetType()->m_strName;
            EXPECT_EQ(Effects().m_fFadeDelay, 10.0f);
        }
        States().PopAllStates();
        Frame();
    }
    if (m_pNetwork)
        m_pNetwork->End();
}

// The tutorial on demand: nothing before the first step was reached; over the pause menu it takes the
// menu's place and, once its pages are gone, a fresh pause menu comes back at once; over anything else it
// is pushed and finishes into the state below. The world stands still exactly while it is up.
TEST_F(GameStateTest, TheTutorialTakesThePauseMenusPlaceAndGivesItBackOrFinishesOverThePlay)
{
    Define("interface_tutorial", *GHGameStateInterface_Tutorial::GetStaticType());
    Define("interface_pausemenu", *GHGameStateInterface_PauseMenu::GetStaticType());
    auto* below = new GHTestRecordingState("play");
    States().AddStateToStack(below, true);
    Frame();
    m_pSession->GetPlayerData()->m_uiTutorialIndex = 0;
    m_pSession->OpenTutorial(true);
    Frame();
    EXPECT_EQ(States().GetTopState(), below) << "no step reached yet";

    m_pSession->GetPlayerData()->m_uiTutorialIndex = 2;
    m_pSession->SetPauseOpenerIndex(3);
    States().AddStateToStack(CloneStateDefinition("interface_pausemenu"), true);
    Frame();
    ASSERT_TRUE(States().GetTopState()->IsA<GHGameStateInterface_PauseMenu>());
    // Marked, so that a fresh pause menu is told from this one without comparing addresses, which the
    // allocator may hand out again: a clone of the definition has no music of its own.
    MXProjectData_Core_Raw_AudioSoundEntryCollection mark;
    static_cast<GHGameStateInterface_PauseMenu*>(States().GetTopState())->m_pMusicCollection = &mark;
    m_pSession->OpenTutorial(true);
    States().Update(0.0f);
    auto* tutorial = dynamic_cast<GHGameStateInterface_Tutorial*>(States().GetTopState());
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(States().GetPreviousState(), below) << "the pause menu made way";
    EXPECT_EQ(tutorial->m_strNextState, "interface_pausemenu");
    EXPECT_EQ(m_pSession->GetPauseOpenerIndex(), 0u);
    // No tutorial-messages screen in this test: the pages count as closed, and the pause menu is back
    // without a fade.
    Frame();
    Frame();
    ASSERT_TRUE(States().GetTopState()->IsA<GHGameStateInterface_PauseMenu>());
    EXPECT_NE(static_cast<GHGameStateInterface_PauseMenu*>(States().GetTopState())->m_pMusicCollection, &mark)
        << "a fresh pause menu";
    EXPECT_EQ(States().GetPreviousState(), below);

    States().PopUntil(below);
    m_pSession->OpenTutorial(true);
    Frame();
    ASSERT_NE(dynamic_cast<GHGameStateInterface_Tutorial*>(States().GetTopState()), nullptr);
    Frame();
    Frame();
    EXPECT_EQ(States().GetTopState(), below) << "over the play it finishes into it";

    // In co-op the tutorial is refused, not fatal.
    MXTestLogInterface log;
    m_pNetwork = std::make_unique<GHCoopTestNetwork>(
        false, std::vector<GHCoopTestPeer*>{&m_aPeers[0], &m_aPeers[1]}, &m_aPeers[0]);
    m_pSession->JoinAsClient(m_pNetwork.get());
    m_pSession->OpenTutorial(true);
    Frame();
    EXPECT_EQ(States().GetTopState(), below);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "Tutorial display available only in single player"), 1);
    m_pNetwork->End();
}

// Entering the main menu resets the session with one mood drawn from the configured moods: one draw of the
// program-wide generator, and the mood it drew stays (peers draw in step).
TEST_F(GameStateTest, TheMainMenuKeepsTheOneMoodItsSessionResetDrew)
{
    GHProjectData_GlobalConfig config;
    GHProjectData_Tag calm, tense, eerie;
    config.m_apMoodTags = {&calm, &tense, &eerie};
    MXRandomGeneratorCRT& program = MXRandomGeneratorCRT::GetProgramInstance();
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u})
    {
        SCOPED_TRACE(seed);
        program.Seed(seed);
        MXRandomGeneratorCRT once(seed);
        GHProjectData_Tag* expected = config.m_apMoodTags[once.GetRandom(0, 2)];
        auto* menu = new GHGameStateInterface_MainMenu();
        States().AddStateToStack(menu, false);
        Frame();
        ASSERT_EQ(States().GetBottomState(), menu);
        EXPECT_EQ(m_pSession->GetMoodTag(), expected);
        EXPECT_EQ(program.GetState(), once.GetState()) << "one draw";
        States().PopUntil(nullptr);
    }
}

// The main menu looks at its offers again as soon as a matchmaking that got its game is popped from over it,
// not when its next refresh falls due; a matchmaking that failed changes nothing.
TEST_F(GameStateTest, AMatchmakingThatGotItsGameMakesTheMainMenuRefreshAtOnce)
{
    GHProjectData_Interface screen;
    screen.m_strName = "interface_mainmenu";
    screen.m_apCode.push_back(
        new GHProjectData_Core_InterfaceCodeRef(*GHInterfaceCode_MainMenu::GetStaticType()));
    auto* menu = new GHGameStateInterface_MainMenu();
    States().AddStateToStack(menu, false);
    Frame();
    States().PopUntil(menu); // press start, as a player's key ends it
    ASSERT_NE(menu->GetCode(), nullptr);
    Frame(); // the first refresh; the next one is due in five seconds
    GHPlayerData* data = m_pSession->GetPlayerData();
    ASSERT_NE(data, nullptr);
    ASSERT_FALSE(menu->GetCode()->m_bContinueEnabled);
    data->m_bHasProgressSaved = true;

    const MXRefPtr<GHGameStateInterface_MultiplayerMatchmaking> failed(
        new GHGameStateInterface_MultiplayerMatchmaking(false));
    menu->OnStatePopped(failed.get());
    Frame(0.1f);
    EXPECT_FALSE(menu->GetCode()->m_bContinueEnabled) << "not yet due";

    const MXRefPtr<GHGameStateInterface_MultiplayerMatchmaking> connected(
        new GHGameStateInterface_MultiplayerMatchmaking(false));
    connected->OnSessionJoined(nullptr);
    ASSERT_EQ(connected->GetMatchmakingState(), MATCHMAKING_CONNECTED);
    menu->OnStatePopped(connected.get());
    Frame(0.1f);
    EXPECT_TRUE(menu->GetCode()->m_bContinueEnabled) << "refreshed at once";
    data->m_bHasProgressSaved = false;
    States().PopUntil(nullptr);
}
