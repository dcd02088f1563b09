// The menus over and after the booted sample's mission, driven by keys pushed through SDL's event queue as
// a player presses them: Escape pauses (offline the world stops) and the menu resumes, opens the options
// or leaves for the main menu; the options change the settings and the bindings, which the profile keeps
// across a restart; a finished mission shows its results.
#include "Framework/MXTime.h"
#include "Input/MXInputTranslator.h"
#include "Interface/MXInterfaceInternalization.h"
#include "Interface/MXInterfaceProcess.h"
#include "MXScreenshot.h"
#include "MissionPlay.h"
#include "Movie/MXMovie.h"
#include "Platform/MXPlatformController.h"
#include "Platform/MXPlatformServiceInput.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformServices.h"
#include "Platform/MXPlatformUser.h"
#include "ProjectData/MXProjectData_Core_RenderConfig.h"
#include "RenderGL/MXRenderer_GL.h"
#include "Rendering/MXRenderPipeline.h"
#include "Rendering/MXRendererInterface.h"
#include "SampleSession.h"
#include "TargetReadback.h"
#include "codelib/GHInputCommand.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHGameStates_MissionMenus.h"
#include "gamestates/GHGameStates_PlatformEvents.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_LoadingScreen.h"
#include "interfacecode/GHInterfaceCode_MissionResults.h"
#include "interfacecode/GHInterfaceCode_OptionsMenu.h"
#include "interfacecode/GHInterfaceCode_PauseMenu.h"
#include "interfacecode/GHInterfaceCode_TutorialMessages.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "world/MXWorld.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kMenuStep = 1.0f / 30.0f;
constexpr int32_t kElementKey = 1;
constexpr int32_t kKeyD = 32; // the engine's key codes
constexpr int32_t kKeyK = 37;

// The sample's mission on a profile in a user folder the test keeps, so that a second boot reads what the
// first saved.
class MissionMenusTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(chdir(MX_DATA_DIR), 0); }
    void TearDown() override
    {
        if (MXTime::GetTimeData())
            MXTime::GetTimeData()->m_fFixedDelta = 0.0f;
        Shutdown();
    }
    void Boot()
    {
        m_Engine = BootSampleEngine(true, true);
        m_pFramework = m_Engine.m_pFramework;
        m_pStates = MXGameLogicInterface::GetInstance()->GetGameStateManager();
        m_pFramework->SetFrameLimit(1);
        StartGame(m_Engine.m_pResources, m_pFramework);
        MXTime::GetTimeData()->m_fFixedDelta = kMenuStep;
    }
    void Shutdown()
    {
        if (!m_pFramework)
            return;
        ShutdownWithPads(m_Engine);
        delete m_Engine.m_pResources;
        m_Engine = tSampleEngine();
        m_pFramework = nullptr;
    }
    // Until the level entry is over, answering the loading screen's button when it shows.
    void PlayUntilTheHeroIsIn()
    {
        GHGameStateGame_PlayMission* play = PlayUntilMissionEntered(m_pFramework, m_pStates, kMenuStep);
        ASSERT_NE(play, nullptr);
        ASSERT_TRUE(play->IsLevelEntryFinished());
        FocusProgramWindow();
        Frames(2);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_pFramework->RunFrame();
    }
    // A press and release, a few frames each.
    void Tap(SDL_Scancode key)
    {
        PushKey(key, true);
        Frames(3);
        PushKey(key, false);
        Frames(3);
    }
    bool RunUntil(const std::function<bool()>& done, float seconds = 10.0f)
    {
        for (float t = 0.0f; t < seconds; t += kMenuStep)
        {
            if (done())
                return true;
            m_pFramework->RunFrame();
        }
        return done();
    }
    template <typename T> T* Top() const { return dynamic_cast<T*>(m_pStates->GetTopState()); }
    // The main menu shows under its press-start overlay until a player is bound.
    bool AtMainMenu() const
    {
        return Top<GHGameStateInterface_MainMenu>() || Top<GHGameStateInterface_MainMenu_PressStart>();
    }
    // Nothing but the main menu, with or without its press-start overlay, is left on the stack.
    bool OnlyTheMainMenu() const
    {
        MXGameState* bottom = m_pStates->GetBottomState();
        return dynamic_cast<GHGameStateInterface_MainMenu*>(bottom) &&
               (m_pStates->GetTopState() == bottom || Top<GHGameStateInterface_MainMenu_PressStart>());
    }
    static std::string Text(MXInterface* movie, const char* path)
    {
        std::string text;
        if (movie)
            static_cast<MXMovieInstance*>(movie)->FindMovie()->GetText(path, false, text);
        return text;
    }
    static int32_t Binding(MXInputTranslator* translator, uint32_t command, uint32_t index, int32_t& kind)
    {
        return translator->GetCommandMappedInput(index, command, kind);
    }

    tScratchFolder m_UserData;
    tScopedEnv m_Xdg{"XDG_DATA_HOME", m_UserData.Path().string()};
    tScopedEnv m_Mission{"KELVARAN_MISSION", "1"};
    tSampleEngine m_Engine;
    MXFramework* m_pFramework = nullptr;
    MXGameStateManager* m_pStates = nullptr;
};
} // namespace

TEST_F(MissionMenusTest, EscapePausesAndFreezesTheWorldEnterResumesAndQuitSwitchesToTheMainMenu)
{
    Boot();
    PlayUntilTheHeroIsIn();
    MXWorld* world = MXGameLogicInterface::GetInstance()->GetWorld();
    ASSERT_NE(world, nullptr);
    ASSERT_TRUE(world->IsUpdateEnabled());

    Tap(SDL_SCANCODE_ESCAPE);
    auto* pause = Top<GHGameStateInterface_PauseMenu>();
    ASSERT_NE(pause, nullptr) << "Escape in the mission pauses";
    EXPECT_FALSE(world->IsUpdateEnabled()) << "offline the world stops";
    MXInterface* movie = pause->GetMovie();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(Text(movie, "title"), "Paused");
    EXPECT_EQ(Text(movie, "confirm.question"), "Are you sure?");
    EXPECT_TRUE(pause->ShowsAbortMission());

    Tap(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(RunUntil([&] { return Top<GHGameStateGame_PlayMission>() != nullptr; }, 2.0f))
        << "Enter on the focused resume button";
    EXPECT_TRUE(world->IsUpdateEnabled());

    // A second pause by the same player shows the same movie again.
    Tap(SDL_SCANCODE_ESCAPE);
    pause = Top<GHGameStateInterface_PauseMenu>();
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->GetMovie(), movie);

    // Offline single player: resume, options, abort and quit are shown; down three times is quit, which
    // asks first; left chooses yes.
    for (int i = 0; i < 3; ++i)
        Tap(SDL_SCANCODE_DOWN);
    Tap(SDL_SCANCODE_RETURN);
    ASSERT_NE(Top<GHGameStateInterface_PauseMenu>(), nullptr) << "quit asks before it leaves";
    Tap(SDL_SCANCODE_LEFT);
    Tap(SDL_SCANCODE_RETURN);
    // Counted as lost while the fade runs; the main menu then resets the session.
    EXPECT_EQ(GHGameSession::GetInstance()->GetMissionState(), GHGameSession::MISSIONSTATE_LOST);
    ASSERT_TRUE(RunUntil([&] { return AtMainMenu(); }, 15.0f)) << "the faded switch ends at the main menu";
    EXPECT_TRUE(OnlyTheMainMenu()) << "the mission is gone";
}

TEST_F(MissionMenusTest, OptionsFromThePauseChangeTheVolumeAndABindingWhichTheProfileKeepsAcrossARestart)
{
    Boot();
    PlayUntilTheHeroIsIn();
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_NE(Top<GHGameStateInterface_PauseMenu>(), nullptr);
    Tap(SDL_SCANCODE_DOWN);
    Tap(SDL_SCANCODE_RETURN);
    auto* options = Top<GHGameStateInterface_OptionsMenu>();
    ASSERT_NE(options, nullptr) << "the options open over the pause menu";
    ASSERT_TRUE(RunUntil([&] { return Text(options->GetMovie(), "row_master.value") == "100"; }, 2.0f));
    GHPlayerConfigSettings* settings = GHGameSession::GetInstance()->GetConfigSettings();

    // Left on the focused master volume lowers it by ten.
    Tap(SDL_SCANCODE_LEFT);
    EXPECT_EQ(settings->GetGlobalVolume(), 90u);
    EXPECT_EQ(Text(options->GetMovie(), "row_master.value"), "90");

    // Page Down past video and gameplay to the keyboard page, down to the Jump row, Enter waits for a key,
    // D takes it.
    ASSERT_NE(g_pKeyboardTranslator, nullptr);
    int32_t kind = -1;
    ASSERT_EQ(Binding(g_pKeyboardTranslator, GHINPUTCOMMAND_MOVERIGHT, 0, kind), kKeyD);
    for (int i = 0; i < 3; ++i)
        Tap(SDL_SCANCODE_PAGEDOWN);
    for (int i = 0; i < GHINPUTCOMMAND_JUMP - 1; ++i)
        Tap(SDL_SCANCODE_DOWN);
    Tap(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(options->GetCode()->m_bWaitingForBinding);
    EXPECT_EQ(options->GetCode()->m_ulBindingCommand, uint32_t(GHINPUTCOMMAND_JUMP));
    Tap(SDL_SCANCODE_D);
    EXPECT_FALSE(options->GetCode()->m_bWaitingForBinding);
    EXPECT_EQ(Binding(g_pKeyboardTranslator, GHINPUTCOMMAND_JUMP, 0, kind), kKeyD);
    EXPECT_EQ(kind, kElementKey);
    EXPECT_EQ(Binding(g_pKeyboardTranslator, GHINPUTCOMMAND_MOVERIGHT, 0, kind), 0)
        << "the key is taken from the command that had it";
    EXPECT_EQ(Top<GHGameStateInterface_OptionsMenu>(), options) << "the captured key does not go to the menu";

    // Down to Accept (after the last command), Enter saves; Escape goes back to the pause menu.
    for (int i = GHINPUTCOMMAND_JUMP; i <= GHINPUTCOMMAND_OPENTUTORIAL; ++i)
        Tap(SDL_SCANCODE_DOWN);
    Tap(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(RunUntil([&] { return GHGameSession::GetInstance()->IsSavingDone(); }, 10.0f));
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(RunUntil([&] { return Top<GHGameStateInterface_PauseMenu>() != nullptr; }, 2.0f))
        << "back with no return name closes the options";

    // The restarted program reads them from the profile and builds its translator from them.
    Shutdown();
    Boot();
    Frames(2);
    settings = GHGameSession::GetInstance()->GetConfigSettings();
    EXPECT_EQ(settings->GetGlobalVolume(), 90u);
    ASSERT_NE(g_pKeyboardTranslator, nullptr);
    EXPECT_EQ(Binding(g_pKeyboardTranslator, GHINPUTCOMMAND_JUMP, 0, kind), kKeyD);
    EXPECT_EQ(Binding(g_pKeyboardTranslator, GHINPUTCOMMAND_MOVERIGHT, 0, kind), 0);
}

// Settings of the pages added later, by keyboard alone: a render quality on the video page and a second
// key on the keyboard page, accepted, are what the restarted program reads.
TEST_F(MissionMenusTest, AQualityAndASecondKeyAcceptedInTheOptionsOutlastARestart)
{
    Boot();
    PlayUntilTheHeroIsIn();
    Tap(SDL_SCANCODE_ESCAPE);
    Tap(SDL_SCANCODE_DOWN);
    Tap(SDL_SCANCODE_RETURN);
    auto* options = Top<GHGameStateInterface_OptionsMenu>();
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(RunUntil([&] { return Text(options->GetMovie(), "row_master.value") == "100"; }, 2.0f));
    GHPlayerConfigSettings* settings = GHGameSession::GetInstance()->GetConfigSettings();
    const uint32_t ssao = settings->m_ulSSAOQuality;

    // The video page's fifth row is the ambient occlusion: Left chooses the other of its two options.
    Tap(SDL_SCANCODE_PAGEDOWN);
    for (int i = 0; i < 4; ++i)
        Tap(SDL_SCANCODE_DOWN);
    const std::string shown = Text(options->GetMovie(), "row_ssao.value");
    Tap(SDL_SCANCODE_LEFT);
    EXPECT_NE(Text(options->GetMovie(), "row_ssao.value"), shown);
    // Two pages on, the keyboard page opens on Move left; Right is its second key, Enter waits, K takes it.
    Tap(SDL_SCANCODE_PAGEDOWN);
    Tap(SDL_SCANCODE_PAGEDOWN);
    Tap(SDL_SCANCODE_RIGHT);
    Tap(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(options->GetCode()->m_bWaitingForBinding);
    EXPECT_EQ(options->GetCode()->m_ulBindingSlot, 1u);
    Tap(SDL_SCANCODE_K);
    ASSERT_FALSE(options->GetCode()->m_bWaitingForBinding);
    int32_t kind = -1;
    EXPECT_EQ(Binding(g_pKeyboardTranslator, GHINPUTCOMMAND_MOVELEFT, 1, kind), kKeyK);
    // Accept, below the nineteen commands.
    for (int i = 0; i < 19; ++i)
        Tap(SDL_SCANCODE_DOWN);
    Tap(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(RunUntil([&] { return GHGameSession::GetInstance()->IsSavingDone(); }, 10.0f));
    EXPECT_NE(settings->m_ulSSAOQuality, ssao) << "accept stored the quality";
    const uint32_t accepted = settings->m_ulSSAOQuality;
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(RunUntil([&] { return Top<GHGameStateInterface_PauseMenu>() != nullptr; }, 2.0f));

    Shutdown();
    Boot();
    Frames(2);
    settings = GHGameSession::GetInstance()->GetConfigSettings();
    EXPECT_EQ(settings->m_ulSSAOQuality, accepted);
    ASSERT_NE(g_pKeyboardTranslator, nullptr);
    EXPECT_EQ(Binding(g_pKeyboardTranslator, GHINPUTCOMMAND_MOVELEFT, 1, kind), kKeyK);
    EXPECT_EQ(kind, kElementKey);
}

// The texture quality by keyboard: the video page names the level the data marks as the default, Left
// takes the next lower one, and Accept stores it, hands its mip skip to the renderer and reloads the
// textures behind a loading screen that goes by itself; the restarted program starts at that level.
TEST_F(MissionMenusTest, ATextureQualityChosenInTheOptionsIsNamedAppliedAndKeptAcrossARestart)
{
    Boot();
    PlayUntilTheHeroIsIn();
    Tap(SDL_SCANCODE_ESCAPE);
    Tap(SDL_SCANCODE_DOWN);
    Tap(SDL_SCANCODE_RETURN);
    auto* options = Top<GHGameStateInterface_OptionsMenu>();
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(RunUntil([&] { return Text(options->GetMovie(), "row_master.value") == "100"; }, 2.0f));
    MXProjectData_Core_RenderConfigSet* textures = MXProjectData_Core_RenderConfigSet::FindByName("TextureQuality");
    ASSERT_NE(textures, nullptr) << "the sample's pipeline offers texture levels";
    MXRendererInterface* renderer = MXRendererInterface::GetInstance();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetTextureMipSkip(), 0) << "the default level keeps every mip";
    // The skip a level's data gives.
    auto mipSkipOf = [&](uint32_t order)
    {
        for (const MXProjectData_Core_RenderConfig* config : textures->m_apConfigs)
            if (config && config->m_ulOrder == order)
                for (const MXProjectData_Core_RenderConfig_Action* action : config->m_apActions)
                    if (action && action->m_strName == "MipSkip")
                        return static_cast<int32_t>(action->m_ulValue);
        return -1;
    };

    // The video page's ninth row is the textures'.
    Tap(SDL_SCANCODE_PAGEDOWN);
    for (int i = 0; i < 8; ++i)
        Tap(SDL_SCANCODE_DOWN);
    const std::string shown = Text(options->GetMovie(), "row_texture.value");
    auto named = [](const char* key) { return MXInterfaceInternalization::GetOrCreateInstance()->Translate(key); };
    EXPECT_EQ(shown, named("str_options_high")) << "the default level by its name";
    const uint32_t before = textures->GetDefaultConfigOrder();
    Tap(SDL_SCANCODE_LEFT);
    const uint32_t chosen = textures->GetDefaultConfigOrder();
    EXPECT_NE(chosen, before) << "Left chose another level";
    EXPECT_EQ(Text(options->GetMovie(), "row_texture.value"), named("str_options_medium"));
    ASSERT_GT(mipSkipOf(chosen), 0);
    // Accept, below the texture and anisotropy rows.
    Tap(SDL_SCANCODE_DOWN);
    Tap(SDL_SCANCODE_DOWN);
    Tap(SDL_SCANCODE_RETURN);
    GHPlayerConfigSettings* settings = GHGameSession::GetInstance()->GetConfigSettings();
    EXPECT_EQ(settings->m_ulTextureQuality, chosen) << "accept stored the level";
    EXPECT_EQ(renderer->GetTextureMipSkip(), mipSkipOf(chosen));
    // The loading screen of the reload takes the options' place and leaves by itself for the pause menu.
    bool loading = false;
    ASSERT_TRUE(RunUntil(
        [&]
        {
            loading = loading || Top<GHGameState_LoadingScreen>() ||
                      dynamic_cast<GHGameState_LoadingScreen*>(m_pStates->GetPreviousState());
            return loading && Top<GHGameStateInterface_PauseMenu>();
        }))
        << "loading screen seen: " << loading;
    ASSERT_TRUE(RunUntil([&] { return GHGameSession::GetInstance()->IsSavingDone(); }, 10.0f));

    Shutdown();
    Boot();
    Frames(2);
    EXPECT_EQ(GHGameSession::GetInstance()->GetConfigSettings()->m_ulTextureQuality, chosen);
    textures = MXProjectData_Core_RenderConfigSet::FindByName("TextureQuality");
    ASSERT_NE(textures, nullptr);
    EXPECT_EQ(textures->GetDefaultConfigOrder(), chosen);
    EXPECT_EQ(MXRendererInterface::GetInstance()->GetTextureMipSkip(), mipSkipOf(chosen))
        << "the start-up applies the stored level";
}

// A tested display mode is shown at once and taken back by Escape: the window returns to the stored mode and
// nothing reaches the settings. The offscreen display has one mode, so the screen is given two.
TEST_F(MissionMenusTest, ATestedResolutionCancelledByEscapeRestoresTheStoredModeAndStoresNothing)
{
    Boot();
    PlayUntilTheHeroIsIn();
    Tap(SDL_SCANCODE_ESCAPE);
    Tap(SDL_SCANCODE_DOWN);
    Tap(SDL_SCANCODE_RETURN);
    auto* options = Top<GHGameStateInterface_OptionsMenu>();
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(RunUntil([&] { return Text(options->GetMovie(), "row_master.value") == "100"; }, 2.0f));
    GHPlayerConfigSettings* settings = GHGameSession::GetInstance()->GetConfigSettings();
    // The window shows the stored mode: the suites' small picture is made the stored one.
    const tPictureSize drawn = DrawnPictureSize();
    settings->m_ulResolution_Width = drawn.m_ulWidth;
    settings->m_ulResolution_Height = drawn.m_ulHeight;
    const MXDisplayMode stored{settings->m_ulResolution_Width, settings->m_ulResolution_Height,
                               settings->m_ulResolution_RefreshRate,
                               settings->m_ulResolution_RefreshRate_Denominator, 0};
    const MXDisplayMode other{800, 600, 60, 1, 0};
    options->GetCode()->m_aDisplayModes = {stored, other};
    options->GetCode()->Refresh();
    MXRendererInterface* renderer = MXRendererInterface::GetInstance();
    ASSERT_NE(renderer, nullptr);
    auto backBuffer = [&]
    {
        int32_t width = 0, height = 0;
        renderer->GetBackBufferInfo(width, height);
        return std::make_pair(width, height);
    };
    const auto storedSize = std::make_pair(int32_t(stored.m_ulWidth), int32_t(stored.m_ulHeight));
    ASSERT_TRUE(RunUntil([&] { return backBuffer() == storedSize; }, 2.0f));

    // Page Down to the video page, whose first row is the display mode; Right to the other mode, Enter tests
    // it.
    Tap(SDL_SCANCODE_PAGEDOWN);
    Tap(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(Text(options->GetMovie(), "row_resolution.value"), "800x600x60Hz");
    Tap(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(RunUntil([&] { return backBuffer() == std::make_pair(800, 600); }, 2.0f))
        << "the tested mode is applied at once";
    EXPECT_EQ(settings->m_ulResolution_Width, stored.m_ulWidth) << "a test stores nothing";

    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(RunUntil([&] { return backBuffer() == storedSize; }, 2.0f))
        << "cancel restores the stored mode";
    EXPECT_EQ(settings->m_ulResolution_Width, stored.m_ulWidth);
    EXPECT_EQ(settings->m_ulResolution_Height, stored.m_ulHeight);
    EXPECT_EQ(Text(options->GetMovie(), "row_resolution.value"),
              std::to_string(stored.m_ulWidth) + "x" + std::to_string(stored.m_ulHeight) + "x60Hz")
        << "the stored mode is selected again";
    EXPECT_EQ(Top<GHGameStateInterface_OptionsMenu>(), options) << "the Escape answered the question only";
}

// The results follow the session's finish record. A run that has missions left returns to the hub, where
// the next mission is chosen; one level past the base game's missions ends the run (the game-end sequence,
// then the main menu).
TEST_F(MissionMenusTest, AWonMissionShowsItsResultsAndEnterGoesOnToTheHubOrTheEndOfTheRun)
{
    const struct
    {
        bool m_bEndOfBaseGame;
        const char* m_szNext;
    } runs[] = {{false, "interface_hq"}, {true, "interface_finishBaseGame"}};
    for (const auto& run : runs)
    {
        SCOPED_TRACE(run.m_szNext);
        Boot();
        PlayUntilTheHeroIsIn();
        GHGameSession* session = GHGameSession::GetInstance();
        const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
        ASSERT_NE(config, nullptr);
        session->FinishMission(true, 0.0f, 0.0f, false);
        session->GetPlayerData()->m_iDifficultyMax =
            run.m_bEndOfBaseGame ? int32_t(config->m_uiNumMissionsForVictoryBaseGame) + 1 : 2;
        ASSERT_TRUE(
            RunUntil([&] { return Top<GHGameStateInterface_SuccessfulMissionMenu>() != nullptr; }, 2.0f));
        auto* results = Top<GHGameStateInterface_SuccessfulMissionMenu>();
        const MXRefPtr<MXGameState> keep(results); // read after the switch has let it go
        ASSERT_TRUE(RunUntil([&] { return results->GetCode() && results->GetCode()->GetInterface(); }, 2.0f))
            << "the movie opens after its delay";
        MXInterface* movie = results->GetCode()->GetInterface();
        ASSERT_TRUE(RunUntil([&] { return Text(movie, "nextLabel") == "Back"; }, 2.0f))
            << "no rewards: the one page reads Back";
        EXPECT_EQ(Text(movie, "title"), "Mission complete");
        Tap(SDL_SCANCODE_RETURN);
        EXPECT_EQ(results->GetNextState(), run.m_szNext);
        if (run.m_bEndOfBaseGame)
        {
            // After the closing video the end screen waits for its button; Enter presses it.
            ASSERT_TRUE(RunUntil(
                [&]
                {
                    auto* finish = Top<GHGameStateInterface_FinishGame>();
                    return finish && finish->GetMovie();
                },
                20.0f))
                << "the game-end sequence shows its screen";
            EXPECT_EQ(Text(Top<GHGameStateInterface_FinishGame>()->GetMovie(), "title"), "The run is won");
            Frames(5);
            EXPECT_TRUE(Top<GHGameStateInterface_FinishGame>()) << "and stays until the player answers";
            Tap(SDL_SCANCODE_RETURN);
            ASSERT_TRUE(RunUntil([&] { return AtMainMenu(); }, 20.0f))
                << "the game-end screen returns to the main menu";
            EXPECT_TRUE(OnlyTheMainMenu());
        }
        else
        {
            // The faded switch empties the stack and the hub takes its place, with no mission chosen.
            ASSERT_TRUE(RunUntil(
                [&]
                { return dynamic_cast<GHGameStateInterface_HQ*>(m_pStates->GetBottomState()) != nullptr; },
                30.0f))
                << "the hub replaces the results";
            EXPECT_EQ(session->GetSelectedMission(), nullptr);
        }
        Shutdown();
    }
}

namespace
{
// Each screen's title field on the 1280x720 stage, and the text it must show there.
struct tScreenCheck
{
    const char* m_szState;
    float m_fX0, m_fY0, m_fX1, m_fY1;
};
constexpr tScreenCheck kScreens[] = {
    {"interface_pausemenu", 80.0f, 50.0f, 580.0f, 104.0f},
    {"interface_optionsmenu", 60.0f, 32.0f, 660.0f, 84.0f},
    {"interface_missionvictory", 60.0f, 32.0f, 860.0f, 88.0f},
    {"interface_missionfail", 60.0f, 204.0f, 1220.0f, 276.0f},
    {"interface_missionmap", 60.0f, 30.0f, 760.0f, 90.0f},
    {"interface_manageperks", 80.0f, 40.0f, 1200.0f, 110.0f},
    {"interface_armorymenu", 80.0f, 42.0f, 780.0f, 112.0f},
    {"interface_craftingmenu", 70.0f, 34.0f, 770.0f, 100.0f},
    {"interface_unlocksmenu", 80.0f, 40.0f, 1080.0f, 110.0f},
    {"interface_storyunlocksmenu", 80.0f, 40.0f, 1080.0f, 110.0f},
    // The newspaper's title is printed dark on its page: its light button label is measured instead.
    {"interface_newspaper", 920.0f, 640.0f, 1160.0f, 680.0f},
    {"interface_multiplayer", 80.0f, 56.0f, 1080.0f, 136.0f},
    {"interface_multiplayercharselection", 40.0f, 36.0f, 940.0f, 106.0f},
    {"interface_singleplayer", 80.0f, 56.0f, 1080.0f, 136.0f},
};

class MenuScreensDrawnTest : public MissionMenusTest
{
protected:
    static constexpr tPictureSize kSizes[] = {{1920, 1080}, {1280, 720}};

    // The profile stores the first size, as the options do; the window takes it at the next start-ups. The
    // answer is the suites' small size, which this start drew.
    tPictureSize StoreTheFirstSize()
    {
        Boot();
        const tPictureSize small = DrawnPictureSize();
        GHPlayerConfigSettings* settings = GHGameSession::GetInstance()->GetConfigSettings();
        settings->m_ulResolution_Width = kSizes[0].m_ulWidth;
        settings->m_ulResolution_Height = kSizes[0].m_ulHeight;
        GHGameSession::GetInstance()->SaveProfile(false);
        EXPECT_TRUE(RunUntil([&] { return GHGameSession::GetInstance()->IsSavingDone(); }));
        Shutdown();
        return small;
    }
    // A start-up at the stored size (the suites' small size set aside for it), with the start state's sample
    // panel put away so that only the screen shows.
    void BootAtTheStoredSize()
    {
        {
            tScopedEnv storedSize("KELVARAN_RENDER_SIZE", nullptr);
            Boot();
        }
        Frames(2);
        EXPECT_EQ(DrawnPictureSize(), kSizes[0]) << "the window takes the size the profile stores";
        for (const auto& movie : MXInterfaceProcess::GetInstance()->GetInterfaces())
            movie->GetRootElement()->SetVisible(false);
    }
    // Screens are brought up at the small size: only the frames read are drawn at the size checked.
    void DrawAt(tPictureSize size)
    {
        const auto style = int32_t(GHGameSession::GetInstance()->GetConfigSettings()->m_ulWindowStyle);
        ASSERT_TRUE(DrawPictureAt(m_pFramework, size, style)) << size.m_ulWidth << "x" << size.m_ulHeight;
    }
    tTargetImage Presented() const
    {
        MXRenderWindow* swapChain = static_cast<MXRenderPipelineImpl*>(m_Engine.m_pPipeline)->GetSwapChain();
        return swapChain ? ReadGLTexture(swapChain->m_uBackBufferTexture, swapChain->m_ulWidth,
                                         swapChain->m_ulHeight)
                         : tTargetImage();
    }
    // Bright glyph pixels inside a stage rectangle of the presented picture (shown whole, centred).
    static uint32_t BrightTexels(const tTargetImage& image, const tScreenCheck& field)
    {
        const float scale = std::min(float(image.m_ulWidth) / 1280.0f, float(image.m_ulHeight) / 720.0f);
        const float left = (float(image.m_ulWidth) - 1280.0f * scale) / 2.0f;
        const float top = (float(image.m_ulHeight) - 720.0f * scale) / 2.0f;
        uint32_t count = 0;
        for (uint32_t y = uint32_t(top + field.m_fY0 * scale); y < uint32_t(top + field.m_fY1 * scale); ++y)
            for (uint32_t x = uint32_t(left + field.m_fX0 * scale); x < uint32_t(left + field.m_fX1 * scale);
                 ++x)
            {
                const auto texel = image.At(x, y);
                count += texel[0] > 170 && texel[1] > 170 && texel[2] > 170;
            }
        return count;
    }
};
} // namespace

// Every screen over the booted sample, at 1920x1080 and 1280x720, in English and German: its title's glyphs
// are drawn in its title field. With MX_MENU_SHOTS=<folder> each picture is also written there.
TEST_F(MenuScreensDrawnTest, EachScreenDrawsItsTitleAtBothSizesInEnglishAndGerman)
{
    unsetenv("KELVARAN_MISSION");
    const char* shots = std::getenv("MX_MENU_SHOTS");
    const tPictureSize small = StoreTheFirstSize();
    for (const char* locale : {"en_US.UTF-8", "de_DE.UTF-8"})
    {
        SCOPED_TRACE(locale);
        tScopedEnv language("LC_ALL", locale);
        ASSERT_NO_FATAL_FAILURE(BootAtTheStoredSize());
        ASSERT_NO_FATAL_FAILURE(DrawAt(small));
        // The co-op lobby seats the first engaged player, as press start engages it.
        MXPlatformServiceUser* users = MXPlatformServices::GetInstance()->GetUserService();
        const MXRefPtr<MXPlatform_Controller> pad(new MXPlatformController_SDL(
            1, MX_CONTROLLER_KIND_GAMEPAD, MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER, 0, true,
            MX_CONTROLLER_NO_USER));
        MXPlatform_Player* engaged =
            users->GetFirstActivePlayer() ? nullptr : users->CreatePlayer(users->GetLocalUser(), pad.get());
        for (const tPictureSize& size : kSizes)
            for (const tScreenCheck& screen : kScreens)
            {
                SCOPED_TRACE(std::string(screen.m_szState) + " " + std::to_string(size.m_ulWidth));
                MXGameState* state = CloneStateDefinition(screen.m_szState);
                ASSERT_NE(state, nullptr);
                m_pStates->AddStateToStack(state, true);
                Frames(30); // the results open after half a second
                ASSERT_NO_FATAL_FAILURE(DrawAt(size));
                const tTargetImage shown = Presented();
                ASSERT_EQ(shown.m_ulWidth, size.m_ulWidth);
                ASSERT_EQ(shown.m_ulHeight, size.m_ulHeight);
                EXPECT_GT(BrightTexels(shown, screen), 150u * size.m_ulWidth / 1280u) << "the title's glyphs";
                if (shots)
                {
                    std::vector<uint8_t> rgba(shown.m_aTexels.begin(), shown.m_aTexels.end());
                    std::string error;
                    const std::string file = std::string(shots) + "/" + screen.m_szState + "_" +
                                             std::string(locale).substr(0, 2) + "_" +
                                             std::to_string(size.m_ulWidth) + ".png";
                    EXPECT_TRUE(MXWritePNG(file, shown.m_ulWidth, shown.m_ulHeight, rgba, error)) << error;
                }
                // The next screen replaces it.
                ASSERT_NO_FATAL_FAILURE(DrawAt(small));
                m_pStates->PopUntil(m_pStates->GetBottomState());
                Frames(2);
            }
        // The player is the test's: out of the session's slots, then gone.
        for (uint32_t slot = 0; slot < GHGameSession::kPlayerSlots; ++slot)
            if (engaged && GHGameSession::GetInstance()->GetPlatformPlayer(slot) == engaged)
                GHGameSession::GetInstance()->RemoveUIPlayer(slot);
        if (engaged)
            users->RemovePlayer(engaged);
        delete engaged;
        Shutdown();
    }
}

// The boxes of the platform events over the booted sample, at both sizes in English and German: the
// message's glyphs are drawn in the box's text field. MX_MENU_SHOTS=<folder> keeps the pictures too.
TEST_F(MenuScreensDrawnTest, ThePlatformEventBoxesDrawTheirMessageAtBothSizesInEnglishAndGerman)
{
    unsetenv("KELVARAN_MISSION");
    const char* shots = std::getenv("MX_MENU_SHOTS");
    // The box's message field: box (290, 210) + text (120, 36), 550 x 150 on the stage.
    constexpr tScreenCheck kMessage = {"message", 410.0f, 246.0f, 960.0f, 396.0f};
    const tPictureSize small = StoreTheFirstSize();
    for (const char* locale : {"en_US.UTF-8", "de_DE.UTF-8"})
    {
        SCOPED_TRACE(locale);
        tScopedEnv language("LC_ALL", locale);
        ASSERT_NO_FATAL_FAILURE(BootAtTheStoredSize());
        ASSERT_NO_FATAL_FAILURE(DrawAt(small));
        MXPlatformServiceUser* users = MXPlatformServices::GetInstance()->GetUserService();
        std::vector<MXRefPtr<MXPlatform_Controller>> controllers;
        MXPlatformServices::GetInstance()->GetInputService()->GetControllers(controllers);
        ASSERT_FALSE(controllers.empty());
        std::unique_ptr<MXPlatform_Player> player(
            users->CreatePlayer(users->GetLocalUser(), controllers.front().get()));
        ASSERT_NE(player, nullptr);
        const struct
        {
            const char* m_szName;
            std::function<MXGameState*()> m_Make;
        } boxes[] = {
            {"controller_disconnected",
             [&] { return new GHGameState_HandleControllerDisconnect(player.get(), true); }},
            {"signed_out", [&] { return new GHGameState_HandleConfirmNewUser(player.get(), false); }},
        };
        for (const tPictureSize& size : kSizes)
            for (const auto& box : boxes)
            {
                SCOPED_TRACE(std::string(box.m_szName) + " " + std::to_string(size.m_ulWidth));
                m_pStates->AddStateToStack(box.m_Make(), true);
                Frames(10);
                ASSERT_NO_FATAL_FAILURE(DrawAt(size));
                const tTargetImage shown = Presented();
                ASSERT_EQ(shown.m_ulWidth, size.m_ulWidth);
                EXPECT_GT(BrightTexels(shown, kMessage), 300u * size.m_ulWidth / 1280u)
                    << "the message's glyphs";
                if (shots)
                {
                    std::vector<uint8_t> rgba(shown.m_aTexels.begin(), shown.m_aTexels.end());
                    std::string error;
                    const std::string file = std::string(shots) + "/platformevent_" + box.m_szName + "_" +
                                             std::string(locale).substr(0, 2) + "_" +
                                             std::to_string(size.m_ulWidth) + ".png";
                    EXPECT_TRUE(MXWritePNG(file, shown.m_ulWidth, shown.m_ulHeight, rgba, error)) << error;
                }
                ASSERT_NO_FATAL_FAILURE(DrawAt(small));
                m_pStates->PopUntil(m_pStates->GetBottomState());
                Frames(2);
            }
        users->RemovePlayer(player.get());
        player.reset();
        Shutdown();
    }
}

// A page the profile unlocks while the player plays comes up over the mission by itself, and Enter puts it
// away with the page kept as reached; with a second player at this machine a pending page waits, since
// the pages are for one player alone.
TEST_F(MissionMenusTest, APageUnlockedInPlayComesUpOverTheMissionForASinglePlayerOnly)
{
    Boot();
    PlayUntilTheHeroIsIn();
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* profile = session->GetPlayerData();
    profile->m_uiTutorialIndex = 0;
    session->ResetTutorialTimer();
    ASSERT_TRUE(RunUntil([&] { return Top<GHGameStateInterface_Tutorial>() != nullptr; }, 8.0f))
        << "five seconds of play unlock the first page";
    EXPECT_TRUE(m_pStates->GetPreviousState()->IsA<GHGameStateGame_PlayMission>());
    Frames(5);
    Tap(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(RunUntil([&] { return Top<GHGameStateGame_PlayMission>() != nullptr; }, 2.0f))
        << "Enter closes the page";
    EXPECT_EQ(profile->m_uiTutorialIndex, 1u);
    EXPECT_FALSE(session->IsTutorialUnlockPending());
    Frames(30);
    EXPECT_NE(Top<GHGameStateGame_PlayMission>(), nullptr) << "the page comes once";

    // Players at the machine until there are two (the mission started from the command line may have
    // engaged none).
    MXPlatformServiceUser* users = MXPlatformServices::GetInstance()->GetUserService();
    std::vector<MXRefPtr<MXPlatform_Controller>> pads;
    std::vector<std::unique_ptr<MXPlatform_Player>> players;
    while (!session->IsLocalMultiplayer() && players.size() < 2)
    {
        pads.emplace_back(new MXPlatformController_SDL(1 + pads.size(), MX_CONTROLLER_KIND_GAMEPAD,
                                                       MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER,
                                                       int32_t(pads.size()), true, MX_CONTROLLER_NO_USER));
        players.emplace_back(users->CreatePlayer(users->GetLocalUser(), pads.back().get()));
        ASSERT_NE(players.back(), nullptr);
        ASSERT_TRUE(session->AddUIPlayer(players.back().get()));
    }
    ASSERT_TRUE(session->IsLocalMultiplayer());
    session->SetPendingTutorialUnlock(2);
    Frames(30);
    EXPECT_NE(Top<GHGameStateGame_PlayMission>(), nullptr) << "no page with two players at the machine";
    EXPECT_TRUE(session->IsTutorialUnlockPending());
    for (const std::unique_ptr<MXPlatform_Player>& player : players)
    {
        for (uint32_t slot = 0; slot < GHGameSession::kPlayerSlots; ++slot)
            if (session->GetPlatformPlayer(slot) == player.get())
                session->RemoveUIPlayer(slot);
        users->RemovePlayer(player.get());
    }
    players.clear();
    session->ClearPendingTutorialUnlock();
}

// F1 in the mission opens the tutorial pages over the frozen world and Enter closes them; F1 in the pause
// menu puts the pages in its place, and closing them brings the pause menu back.
TEST_F(MissionMenusTest, TheTutorialKeyOpensThePagesInTheMissionAndFromThePauseMenu)
{
    Boot();
    PlayUntilTheHeroIsIn();
    // The first page seen, and the second still five seconds of play away.
    GHGameSession::GetInstance()->GetPlayerData()->m_uiTutorialIndex = 1;
    GHGameSession::GetInstance()->ResetTutorialTimer();
    MXWorld* world = MXGameLogicInterface::GetInstance()->GetWorld();
    ASSERT_NE(world, nullptr);
    Tap(SDL_SCANCODE_F1);
    auto* tutorial = Top<GHGameStateInterface_Tutorial>();
    ASSERT_NE(tutorial, nullptr) << "F1 in the mission";
    EXPECT_FALSE(world->IsUpdateEnabled()) << "the world stands still under the pages";
    GHInterfaceCode_TutorialMessages* pages = GHInterfaceTutorialMessages::GetActiveScreen();
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(pages->IsTutorialOpen());
    Frames(5);
    Tap(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(RunUntil([&] { return Top<GHGameStateGame_PlayMission>() != nullptr; }, 2.0f))
        << "Enter closes the pages";
    EXPECT_TRUE(world->IsUpdateEnabled());
    EXPECT_EQ(GHGameSession::GetInstance()->GetPlayerData()->m_uiTutorialIndex, 1u);

    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_NE(Top<GHGameStateInterface_PauseMenu>(), nullptr);
    Tap(SDL_SCANCODE_F1);
    ASSERT_TRUE(RunUntil([&] { return Top<GHGameStateInterface_Tutorial>() != nullptr; }, 2.0f))
        << "F1 in the pause menu";
    EXPECT_TRUE(m_pStates->GetPreviousState()->IsA<GHGameStateGame_PlayMission>()) << "in the pause's place";
    Frames(5);
    Tap(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(RunUntil([&] { return Top<GHGameStateInterface_PauseMenu>() != nullptr; }, 2.0f))
        << "the pause menu comes back";
    EXPECT_FALSE(world->IsUpdateEnabled()) << "still paused";
}

// A tutorial state taken off the stack while its pages are up (as a return to the menu or a teardown does)
// takes the pages down with it; F1 brings them back, and Enter still closes them.
TEST_F(MissionMenusTest, ATutorialTakenOffTheStackTakesItsPagesDown)
{
    Boot();
    PlayUntilTheHeroIsIn();
    GHGameSession::GetInstance()->GetPlayerData()->m_uiTutorialIndex = 1;
    auto* play = Top<GHGameStateGame_PlayMission>();
    ASSERT_NE(play, nullptr);
    Tap(SDL_SCANCODE_F1);
    ASSERT_NE(Top<GHGameStateInterface_Tutorial>(), nullptr);
    GHInterfaceCode_TutorialMessages* pages = GHInterfaceTutorialMessages::GetActiveScreen();
    ASSERT_NE(pages, nullptr);
    ASSERT_NE(pages->GetTutorialMovie(), nullptr);
    const MXRefPtr<MXInterfaceUIElement> sheet(
        pages->GetTutorialMovie()->GetRootElement()->GetChildElement("pages"));
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->GetVisible());

    m_pStates->PopUntil(play);
    Frames(3);
    ASSERT_EQ(Top<GHGameStateGame_PlayMission>(), play);
    EXPECT_FALSE(pages->IsTutorialOpen());
    EXPECT_FALSE(sheet->GetVisible()) << "no pages left drawn over the mission";
    EXPECT_TRUE(MXGameLogicInterface::GetInstance()->GetWorld()->IsUpdateEnabled());

    Tap(SDL_SCANCODE_F1);
    ASSERT_NE(Top<GHGameStateInterface_Tutorial>(), nullptr) << "F1 again";
    EXPECT_TRUE(sheet->GetVisible());
    Frames(5);
    Tap(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(RunUntil([&] { return Top<GHGameStateGame_PlayMission>() != nullptr; }, 2.0f));
    EXPECT_FALSE(sheet->GetVisible());
}

// The pad's Back is the tutorial command of the pad bindings: in the mission it opens the pages as F1 does.
TEST_F(MissionMenusTest, ThePadsBackOpensTheTutorialInTheMission)
{
    Boot();
    PlayUntilTheHeroIsIn();
    // Page 1 reached and nothing pending: a page that came up by itself would take the press as its close.
    GHGameSession* session = GHGameSession::GetInstance();
    session->GetPlayerData()->m_uiTutorialIndex = 1;
    session->ClearPendingTutorialUnlock();
    session->ResetTutorialTimer();
    const int32_t device = AttachVirtualGamepad("Virtual Tutorial Pad", 0x577A);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(device);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    Frames(5);
    ASSERT_EQ(Top<GHGameStateInterface_Tutorial>(), nullptr) << "no page up before the press";
    for (const Uint8 state : {Uint8(1), Uint8(0)})
    {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_BACK, state), 0) << SDL_GetError();
        Frames(3);
    }
    EXPECT_NE(Top<GHGameStateInterface_Tutorial>(), nullptr) << "the pad's Back in the mission";
    Frames(5);
    Tap(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(RunUntil([&] { return Top<GHGameStateGame_PlayMission>() != nullptr; }, 2.0f));
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(device);
    Frames(3);
}
