// Every button of every screen a player reaches, pressed as a player presses it: the crawler starts at the
// title, reads the buttons each screen's movie shows, clicks each one through SDL's event queue, presses
// Escape, and follows every press that opens a screen not seen yet. After each press the game must still be
// playable: a state on the stack, its movie drawn, the focus moved by the keyboard, and no network session
// left behind by a screen the player backed out of. A new button in a movie is crawled without a new test.
#include "Foundation/MXError.h"
#include "Input/MXInputTranslator.h"
#include "Input/MXInputTypes.h"
#include "Interface/MXInterface.h"
#include "Interface/MXInterfaceInternalization.h"
#include "Interface/MXInterfaceProcess.h"
#include "MXScreenshot.h"
#include "MissionPlay.h"
#include "Movie/MXMovie.h"
#include "Platform/MXPlatformServiceMatchmaking.h"
#include "Platform/MXPlatformServices.h"
#include "ProjectData/MXProjectData_Core_RenderConfig.h"
#include "RenderGL/MXRenderer_GL.h"
#include "ResourceSystem/MXResourceSystem.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Shadows.h"
#include "Rendering/MXRenderNode.h"
#include "Rendering/MXRenderPipeline.h"
#include "SDLInputScript.h"
#include "SampleSession.h"
#include "StateSteps.h"
#include "TargetReadback.h"
#include "TestLog.h"
#include "actor/MXActorEntry.h"
#include "codelib/GHInputCommand.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHGameStates_Hub.h"
#include "gamestates/GHGameStates_MissionMenus.h"
#include "gamestates/GHGameStates_Multiplayer.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_LoadingScreen.h"
#include "interfacecode/GHInterfaceCode_MissionResults.h"
#include "interfacecode/GHInterfaceCode_OptionsMenu.h"
#include "interfacecode/GHInterfaceCode_TutorialMessages.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "session/GHCoopSession.h"
#include "session/GHGameSession.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr float kCrawlerStep = 1.0f / 30.0f;

// A screen: the top state's class and the movie shown over everything else (a box over a menu is a screen
// of its own).
struct tCrawlScreen
{
    std::string m_strState;
    std::string m_strMovie;
    bool operator==(const tCrawlScreen&) const = default;
    bool operator<(const tCrawlScreen& other) const
    {
        return m_strState != other.m_strState ? m_strState < other.m_strState : m_strMovie < other.m_strMovie;
    }
    std::string Name() const { return m_strState + " / " + m_strMovie; }
};

// How a screen is reached from a fresh main menu: the buttons pressed on the way, with the screen each was
// pressed on.
struct tCrawlRouteStep
{
    tCrawlScreen m_From;
    std::string m_strButton;
};
struct tCrawlTarget
{
    tCrawlScreen m_Screen;
    std::vector<tCrawlRouteStep> m_aRoute;
};

// The states that play a mission or the hub: reached and checked here, their own screens are another walk.
bool InTheFrontEnd(const tCrawlScreen& screen)
{
    static const std::set<std::string> kWorld = {"GHGameState_LoadingScreen", "GHGameStateGame_LevelEntry",
                                                 "GHGameStateGame_PlayMission", "GHGameStateInterface_HQ"};
    return !kWorld.count(screen.m_strState);
}

class ScreenCrawlerTest : public ::testing::Test, protected tStateSteps
{
protected:
    ScreenCrawlerTest() : tStateSteps("crawler", kCrawlerStep) {}
    void SetUp() override
    {
        ASSERT_EQ(chdir(MX_DATA_DIR), 0);
        m_pEngine = std::make_unique<tSampleSessionEngine>();
        m_pFramework = m_pEngine->m_Engine.m_pFramework;
        m_pStates = MXGameLogicInterface::GetInstance()->GetGameStateManager();
        m_pFramework->SetFrameLimit(1);
        StartGame(m_pEngine->m_Engine.m_pResources, m_pFramework);
        MXTime::GetTimeData()->m_fFixedDelta = kCrawlerStep;
        FocusProgramWindow();
    }
    void TearDown() override { m_pEngine.reset(); }

    // The movie drawn over every other: the last of the drawn layer with the highest draw order that shows
    // anything.
    static MXMovieInstance* TopMovie()
    {
        MXInterfaceProcess* interfaces = MXInterfaceProcess::GetInstance();
        if (!interfaces)
            return nullptr;
        MXMovieInstance* top = nullptr;
        for (const MXRefPtr<MXMovieInstance>& movie : interfaces->GetInterfaces())
        {
            if (!movie->FindMovie() || movie->GetLayer() == 0)
                continue;
            const auto capture = movie->GetDisplayHandle()->GetLatestCapture();
            if (!capture || capture->m_aItems.empty())
                continue;
            if (!top || movie->GetDrawOrder() >= top->GetDrawOrder())
                top = movie.get();
        }
        return top;
    }
    // The matchmaking screen is no declared state: its class's name is its base's.
    static std::string StateName(MXGameState* state)
    {
        if (!state)
            return "(empty stack)";
        if (dynamic_cast<GHGameStateInterface_MultiplayerMatchmaking*>(state))
            return "GHGameStateInterface_MultiplayerMatchmaking";
        return state->GetType()->m_strName;
    }
    // A movie of several pages names the one shown in its text "pageName": each page is a screen of its own.
    tCrawlScreen Current() const
    {
        MXMovieInstance* movie = TopMovie();
        std::string name = movie ? movie->GetName() : "(no movie)";
        std::string page;
        if (movie && movie->FindMovie()->GetText("pageName", false, page) && !page.empty())
            name += "#" + page;
        return {StateName(m_pStates->GetTopState()), name};
    }
    static std::vector<tMovieButtonInfo> ShownButtons()
    {
        std::vector<tMovieButtonInfo> buttons;
        if (MXMovieInstance* movie = TopMovie())
            movie->FindMovie()->GetShownButtons(buttons);
        return buttons;
    }
    // What the top movie draws, to see the focus move.
    static std::string Picture()
    {
        MXMovieInstance* movie = TopMovie();
        const auto capture = movie ? movie->GetDisplayHandle()->GetLatestCapture() : nullptr;
        std::string picture;
        if (!capture)
            return picture;
        for (const tMovieDrawItem& item : capture->m_aItems)
        {
            char line[128];
            std::snprintf(line, sizeof(line), "%u %.0f %.0f %.0f %.0f %02x%02x%02x%02x %zu|", item.m_eKind,
                          item.m_fX, item.m_fY, item.m_fWidth, item.m_fHeight, item.m_aucColor[0],
                          item.m_aucColor[1], item.m_aucColor[2], item.m_aucColor[3], item.m_strText.size());
            picture += line;
            picture.append(item.m_strText.begin(), item.m_strText.end());
        }
        return picture;
    }

    // Until no faded switch is under way and the screen has stayed the same for a while.
    void Settle()
    {
        tCrawlScreen last = Current();
        int still = 0;
        const auto hang = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        for (int frame = 0; (frame < 600 || Reloading()) && still < 20 && std::chrono::steady_clock::now() < hang;
             ++frame)
        {
            Frame();
            const tCrawlScreen now = Current();
            const bool fading = Top<GHGameStateGame_WaitForFade>() != nullptr;
            const bool reloading = Reloading();
            if (reloading)
            {
                // The program's loop steps the resource system before every frame; a stepped frame does
                // not, so a load the loader's thread finished after the frame's last update would wait
                // for good.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                MXResourceSystem_RefImpl::GetInstance()->Update();
            }
            still = now == last && !fading && !reloading ? still + 1 : 0;
            last = now;
        }
    }
    // A loading screen whose loader is busy loads on threads of its own and draws next to nothing meanwhile:
    // its frames pass in no time, so it is waited for by its loading, not by a count of frames.
    bool Reloading() const
    {
        uint32_t pending = 0;
        MXResourceSystem_RefImpl* resources = MXResourceSystem_RefImpl::GetInstance();
        return Top<GHGameState_LoadingScreen>() && resources && !resources->IsLoaderIdle(pending);
    }

    // A left click on the button's centre, in window pixels of the stage shown whole.
    // Where a button's centre is drawn on the picture, in the picture's pixels.
    std::pair<int, int> OnPicture(const tMovieButtonInfo& button) const
    {
        MXMovieInstance* movie = TopMovie();
        if (!movie)
            return {-1, -1};
        float stageWidth = 0.0f, stageHeight = 0.0f;
        movie->FindMovie()->GetStageSize(stageWidth, stageHeight);
        const tPictureSize drawn = DrawnPictureSize();
        const double scale = std::min(drawn.m_ulWidth / stageWidth, drawn.m_ulHeight / stageHeight);
        return {static_cast<int>((drawn.m_ulWidth - stageWidth * scale) / 2.0 + button.m_fCentreX * scale),
                static_cast<int>((drawn.m_ulHeight - stageHeight * scale) / 2.0 + button.m_fCentreY * scale)};
    }
    // The button of that path as the top movie shows it now; an empty path when it shows none.
    static tMovieButtonInfo ShownButton(const std::string& path)
    {
        for (const tMovieButtonInfo& button : ShownButtons())
            if (button.m_strPath == path)
                return button;
        return {};
    }
    void ClickButton(const tMovieButtonInfo& button)
    {
        ASSERT_NE(TopMovie(), nullptr);
        // A menu may lay its rows out again while the pointer moves (the main menu adds or takes away its
        // "rejoin" row when its search of the network answers): press where the button is then.
        std::pair<int, int> at = OnPicture(button);
        for (int aim = 0; aim < 10; ++aim)
        {
            PushMouseMotion(at.first, at.second);
            Frames(2);
            const tMovieButtonInfo now = ShownButton(button.m_strPath);
            if (now.m_strPath.empty() || OnPicture(now) == at)
                break;
            at = OnPicture(now);
        }
        for (const bool down : {true, false})
        {
            PushMouseButton(SDL_BUTTON_LEFT, down, at.first, at.second);
            Frames(3);
        }
    }
    bool PressShownButton(const std::string& path)
    {
        const tMovieButtonInfo button = ShownButton(path);
        if (button.m_strPath.empty())
            return false;
        ClickButton(button);
        return true;
    }

    // From the logo past the title to the main menu, by keys.
    void PastTheTitle()
    {
        ASSERT_TRUE(WaitFor<GHGameState_BumperVideo>());
        TapKey(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu_PressStart>());
        TapKey(SDL_SCANCODE_SPACE);
        ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu>(10.0f));
        Settle();
    }
    // The options opened by a click on the main menu's button; null (and a failure) when they do not open.
    GHGameStateInterface_OptionsMenu* OpenOptions()
    {
        EXPECT_TRUE(PressShownButton("menu.button_options.hit"));
        Settle();
        auto* options = Top<GHGameStateInterface_OptionsMenu>();
        EXPECT_NE(options, nullptr);
        return options;
    }
    // A text field of the options movie on top, as the player reads it; empty without the options.
    std::string OptionsText(const std::string& path) const
    {
        auto* options = Top<GHGameStateInterface_OptionsMenu>();
        std::string text;
        if (options && options->GetMovie())
            static_cast<MXMovieInstance*>(options->GetMovie())
                ->FindMovie()
                ->GetText(path.c_str(), false, text);
        return text;
    }

    // The local hero, standing and not on its way out.
    MXActorEntry* Hero() const
    {
        MXActorEntry* hero = m_pEngine->Session()->GetPlayer(-1, false);
        return hero && !hero->m_bDestructionQueued ? hero : nullptr;
    }

    // A fresh main menu, as the game opens it again (the player, once bound, skips the press-start prompt).
    void ToFreshMainMenu()
    {
        // The tutorial pages are the session's movie, which outlives the states: they are put away as the
        // player puts them away before the stack is emptied under them.
        if (GHInterfaceCode_TutorialMessages* pages = GHInterfaceTutorialMessages::GetActiveScreen();
            pages && pages->IsTutorialOpen())
        {
            TapKey(SDL_SCANCODE_RETURN);
            Settle();
        }
        m_pStates->PopAllStates();
        MXGameState* menu = CloneStateDefinition("interface_mainmenu");
        ASSERT_NE(menu, nullptr);
        m_pStates->AddStateToStack(menu, false);
        ASSERT_TRUE(RunUntil(
            [this] {
                return Top<GHGameStateInterface_MainMenu>() ||
                       Top<GHGameStateInterface_MainMenu_PressStart>();
            },
            10.0f));
        if (Top<GHGameStateInterface_MainMenu_PressStart>())
            TapKey(SDL_SCANCODE_SPACE);
        ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu>(10.0f));
        Settle();
        // The crawl goes on past a box the menu should not show: the failure is told once, where it is met.
        ExpectPlayable("the main menu opened again");
        if (TopMovie() && TopMovie()->GetName() == "interface_messagebox.gfx" && !ShownButtons().empty())
        {
            ClickButton(ShownButtons().front());
            Settle();
        }
    }
    // The screen, from where the game is now when that lies on its route, else from a fresh main menu.
    bool Reach(const tCrawlTarget& target)
    {
        // After a failed check the screen may be stuck in what went wrong: the next press starts afresh.
        const bool fresh = std::exchange(m_bFailedSinceReached, false);
        if (!fresh && Current() == target.m_Screen)
            return true;
        size_t from = target.m_aRoute.size();
        for (size_t step = 0; step < target.m_aRoute.size(); ++step)
            if (target.m_aRoute[step].m_From == Current())
                from = step;
        if (fresh || from == target.m_aRoute.size())
        {
            ToFreshMainMenu();
            if (HasFatalFailure())
                return false;
            from = 0;
        }
        for (size_t step = from; step < target.m_aRoute.size(); ++step)
        {
            const tCrawlRouteStep& on = target.m_aRoute[step];
            if ((!on.m_From.m_strState.empty() && !(Current() == on.m_From)) || !DoStep(on.m_strButton))
                return false;
            Settle();
        }
        return target.m_Screen.m_strState.empty() || Current() == target.m_Screen;
    }
    // A step of a route: a button's path, or what is no button: "key:Escape"; "loaded", the loading screen
    // offering to go on; "mission", the mission entered; "won" and "lost", its end; "lastwon", the run's
    // last mission won; "finished", through its results to the screen of the run's end; "hub", Enter through
    // the won mission's results and the hub's loading screen; "terminal", the hero walked to the hub's menu
    // terminal and Interact pressed there.
    bool DoStep(const std::string& step)
    {
        GHGameSession* session = m_pEngine->Session();
        if (step == "lastwon")
        {
            session->FinishMission(true, 0.0f, 0.0f, false);
            const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
            if (!config || !session->GetPlayerData())
                return false;
            // The run's ceiling past the missions for victory, as the last of them leaves it.
            session->GetPlayerData()->m_iDifficultyMax =
                static_cast<int32_t>(config->m_uiNumMissionsForVictory) + 1;
            return true;
        }
        if (step == "finished")
            return RunUntil(
                [this]
                {
                    auto* finish = Top<GHGameStateInterface_FinishGame>();
                    if (finish && finish->GetMovie())
                        return true;
                    // The results, then what the run's end shows before its own screen: the video skipped,
                    // the rest read.
                    if (auto* results = Top<GHGameStateInterface_SuccessfulMissionMenu>())
                    {
                        if (results->GetCode() && results->GetCode()->GetInterface())
                            TapKey(SDL_SCANCODE_RETURN);
                        return false;
                    }
                    if (!finish && !Top<GHGameStateGame_WaitForFade>())
                        TapKey(Top<GHGameStateInterface_SubtitledVideo>() ? SDL_SCANCODE_ESCAPE
                                                                          : SDL_SCANCODE_RETURN);
                    return false;
                },
                60.0f);
        if (step == "hub")
            return RunUntil(
                [this]
                {
                    auto* results = Top<GHGameStateInterface_SuccessfulMissionMenu>();
                    auto* loading = Top<GHGameState_LoadingScreen>();
                    if ((results && results->GetCode() && results->GetCode()->GetInterface()) ||
                        (loading && loading->GetCode() && loading->GetCode()->m_bButtonShown))
                        TapKey(SDL_SCANCODE_RETURN);
                    return Top<GHGameStateInterface_HQ>() && Hero();
                },
                60.0f);
        if (step == "terminal")
        {
            // The terminal stands halfway to the bench on the start's line; its reach is 120 either way.
            PushKey(SDL_SCANCODE_A, true);
            const bool there = RunUntil([this] { return Hero() && Hero()->m_vPosition.x < -440.0f; }, 10.0f);
            PushKey(SDL_SCANCODE_A, false);
            if (!there)
                return false;
            Frames(10);
            TapKey(SDL_SCANCODE_R);
            return WaitFor<GHGameStateInterface_Singleplayer>(3.0f);
        }
        if (step == "key:Escape")
            TapKey(SDL_SCANCODE_ESCAPE);
        else if (step == "loaded")
            return RunUntil(
                [this]
                {
                    auto* loading = Top<GHGameState_LoadingScreen>();
                    return loading && loading->GetCode() && loading->GetCode()->m_bButtonShown;
                });
        else if (step == "mission")
        {
            GHGameStateGame_PlayMission* play =
                PlayUntilMissionEntered(m_pFramework, m_pStates, kCrawlerStep);
            return play && play->IsLevelEntryFinished() && WaitFor<GHGameStateGame_PlayMission>();
        }
        else if (step == "won" || step == "lost")
            session->FinishMission(step == "won", 0.0f, 0.0f, false);
        else
            return PressShownButton(step);
        return true;
    }

    // A binding box of the options that waits for a pad takes no key but Escape, which it names: the crawl,
    // which has no pad, leaves it so, and the box must close.
    void LeaveAPadBindingWait()
    {
        auto* options = Top<GHGameStateInterface_OptionsMenu>();
        GHInterfaceCode_OptionsMenu* code = options ? options->GetCode() : nullptr;
        if (!code || !code->m_bWaitingForBinding ||
            code->m_ucBindingDevice != GHInterfaceCode_OptionsMenu::BINDING_GAMEPAD)
            return;
        TapKey(SDL_SCANCODE_ESCAPE);
        Settle();
        EXPECT_FALSE(code->m_bWaitingForBinding) << "Escape leaves the wait for a pad input";
    }

    // What holds after every press on every screen.
    void ExpectPlayable(const std::string& what)
    {
        const int failedBefore =
            ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        ExpectPlayableHere(what);
        if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() !=
            failedBefore)
            m_bFailedSinceReached = true;
    }
    void ExpectPlayableHere(const std::string& what)
    {
        SCOPED_TRACE(what);
        MXGameState* top = m_pStates->GetTopState();
        ASSERT_NE(top, nullptr) << "the state stack is empty: a black screen for good";
        const int fallbacks = m_Log.Count(MX_LOG_WARNING, "finished the last game state");
        EXPECT_EQ(fallbacks, m_iFallbacks)
            << "a state finished the last one and the game fell back to the main menu";
        m_iFallbacks = fallbacks;
        MXMovieInstance* movie = TopMovie();
        ASSERT_NE(movie, nullptr) << "no movie is drawn over " << top->GetType()->m_strName;
        const std::string state = StateName(top);
        // Only the screens of a network game hold one: finding or making it, its lobby, and what it plays.
        const bool online = state == "GHGameStateInterface_MultiplayerMatchmaking" ||
                            state == "GHGameStateInterface_MultiplayerCharSelection" ||
                            state == "GHGameStateGame_WaitForFade" || !InTheFrontEnd({state, ""});
        if (!online)
        {
            GHGameSession* session = m_pEngine->Session();
            MXPlatformServiceMatchmaking* matchmaking =
                MXPlatformServices::GetInstance()->GetMatchmakingService();
            EXPECT_EQ(session->GetCoopSession().GetNetworkSession(), nullptr)
                << state << " keeps the network session of a game the player left";
            EXPECT_EQ(matchmaking ? matchmaking->GetSession() : nullptr, nullptr)
                << state << " keeps the platform session of a game the player left";
        }
        if (state == "GHGameStateInterface_MainMenu")
        {
            EXPECT_NE(movie->GetName(), "interface_messagebox.gfx")
                << "a box over the main menu after the player left on purpose";
        }
        // The keyboard still moves the focus (down, or right or left on a screen laid out in a row), and
        // back. A list of one row and a back button has nowhere to move it; the lobby's keys choose a class,
        // and the sample unlocks one.
        if (ShownButtons().size() < 3 || state == "GHGameStateInterface_MultiplayerCharSelection")
            return;
        const std::string before = Picture();
        for (const auto& [there, back] :
             {std::pair{SDL_SCANCODE_DOWN, SDL_SCANCODE_UP}, std::pair{SDL_SCANCODE_RIGHT, SDL_SCANCODE_LEFT},
              std::pair{SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}})
        {
            TapKey(there);
            Frames(2);
            const bool moved = Picture() != before;
            TapKey(back);
            Frames(2);
            if (moved)
                return;
        }
        ADD_FAILURE() << "no arrow key changes what " << movie->GetName() << " shows";
    }

    // Presses every shown button of every screen reached from the queue's targets, and Escape on each;
    // `crawled` says which screens' own buttons are followed (the others are checked where they are
    // reached). The screens met, in the order they were met.
    std::vector<tCrawlScreen> Crawl(std::deque<tCrawlTarget> queue,
                                    const std::function<bool(const tCrawlScreen&)>& crawled,
                                    const std::set<std::pair<std::string, std::string>>& skipped)
    {
        std::vector<tCrawlScreen> met;
        std::set<tCrawlScreen> seen;
        for (const tCrawlTarget& target : queue)
            seen.insert(target.m_Screen);
        while (!queue.empty() && !HasFatalFailure())
        {
            tCrawlTarget target = queue.front();
            queue.pop_front();
            if (!Reach(target))
            {
                ADD_FAILURE() << "cannot reach " << target.m_Screen.Name() << " again; the game shows "
                              << Current().Name();
                continue;
            }
            // A start named by its route alone is the screen its route leads to.
            if (target.m_Screen.m_strState.empty())
            {
                target.m_Screen = Current();
                if (!seen.insert(target.m_Screen).second)
                    continue;
                ExpectPlayable("reached by " + target.m_aRoute.back().m_strButton);
            }
            met.push_back(target.m_Screen);
            std::printf("crawler: %s, %zu buttons\n", target.m_Screen.Name().c_str(), ShownButtons().size());
            std::vector<std::string> pressed;
            for (const tMovieButtonInfo& button : ShownButtons())
                pressed.push_back(button.m_strPath);
            auto follow = [&](const std::string& step)
            {
                const tCrawlScreen now = Current();
                if (seen.count(now) || !crawled(now))
                    return;
                seen.insert(now);
                tCrawlTarget next{now, target.m_aRoute};
                next.m_aRoute.push_back({target.m_Screen, step});
                queue.push_back(std::move(next));
            };
            for (const std::string& path : pressed)
            {
                if (skipped.count({target.m_Screen.m_strState, path}))
                    continue;
                if (!Reach(target))
                {
                    ADD_FAILURE() << "cannot reach " << target.m_Screen.Name() << " again to press " << path;
                    break;
                }
                // An earlier press may have changed what the screen shows.
                if (!PressShownButton(path))
                    continue;
                Settle();
                LeaveAPadBindingWait();
                ExpectPlayable(target.m_Screen.Name() + ": " + path);
                if (HasFatalFailure())
                    return met;
                follow(path);
            }
            if (!Reach(target))
                continue;
            TapKey(SDL_SCANCODE_ESCAPE);
            Settle();
            ExpectPlayable(target.m_Screen.Name() + ": Escape");
            follow("key:Escape");
        }
        return met;
    }

    tScopedEnv m_Preview{"KELVARAN_PREVIEW", nullptr};
    MXTestLogInterface m_Log;
    int m_iFallbacks = 0;
    bool m_bFailedSinceReached = false;
    std::unique_ptr<tSampleSessionEngine> m_pEngine;
};

} // namespace

TEST_F(ScreenCrawlerTest, EveryButtonOfEveryFrontEndScreenLeavesAPlayableGame)
{
    ASSERT_TRUE(WaitFor<GHGameState_BumperVideo>());
    TapKey(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu_PressStart>());
    // The title's one button is the whole screen, once its intro has shown the prompt: a click anywhere
    // starts.
    ASSERT_TRUE(RunUntil([] { return ShownButtons().size() == 1; }, 10.0f));
    ASSERT_TRUE(PressShownButton(ShownButtons().front().m_strPath));
    ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu>(10.0f));
    Settle();
    ExpectPlayable("the title's button");
    const tCrawlScreen menu = Current();

    // Exit ends the program.
    const std::set<std::pair<std::string, std::string>> skipped = {
        {"GHGameStateInterface_MainMenu", "menu.button_exit.hit"}};
    const std::vector<tCrawlScreen> met = Crawl({{menu, {}}}, InTheFrontEnd, skipped);
    std::set<std::string> states;
    for (const tCrawlScreen& screen : met)
        states.insert(screen.m_strState);
    for (const char* expected :
         {"GHGameStateInterface_MainMenu", "GHGameStateInterface_CharSelection",
          "GHGameStateInterface_OptionsMenu", "GHGameStateInterface_UnlocksMenu",
          "GHGameStateInterface_StoryUnlocksMenu", "GHGameStateInterface_Multiplayer",
          "GHGameStateInterface_MultiplayerMatchmaking", "GHGameStateInterface_MultiplayerCharSelection"})
        EXPECT_TRUE(states.count(expected)) << expected << " was never reached";
}

// A screen that finishes with nothing below it (its opener forgot where it returns to) leaves no black
// screen: the game warns, naming it, and opens the main menu.
TEST_F(ScreenCrawlerTest, AStateThatFinishesTheLastStateReturnsToTheMainMenuWithAWarningNamingIt)
{
    ASSERT_NO_FATAL_FAILURE(PastTheTitle());
    // The options with no state to return to, alone on the stack.
    m_pStates->PopAllStates();
    MXGameState* options = CloneStateDefinition("interface_optionsmenu");
    ASSERT_NE(options, nullptr);
    m_pStates->AddStateToStack(options, false);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_OptionsMenu>());
    Settle();
    TapKey(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu>(10.0f)) << "back to the main menu, not to nothing";
    EXPECT_EQ(
        m_Log.Count(MX_LOG_WARNING,
                    "The state 'GHGameStateInterface_OptionsMenu' finished the last game state - returning "
                    "to the main menu"),
        1);
    Settle();
    EXPECT_NE(TopMovie(), nullptr) << "the menu is drawn";
}

namespace
{
// The screens of the front end proper, crawled by the walk above.
bool InAMissionOrTheHub(const tCrawlScreen& screen)
{
    static const std::set<std::string> kFrontEnd = {"GHGameStateInterface_MainMenu",
                                                    "GHGameStateInterface_MainMenu_PressStart",
                                                    "GHGameStateInterface_CharSelection",
                                                    "GHGameStateInterface_Multiplayer",
                                                    "GHGameStateInterface_MultiplayerMatchmaking",
                                                    "GHGameStateInterface_MultiplayerCharSelection",
                                                    "GHGameStateInterface_OptionsMenu",
                                                    "GHGameStateInterface_UnlocksMenu",
                                                    "GHGameStateInterface_StoryUnlocksMenu",
                                                    "GHGameStateInterface_MainMenu_SwitchProfile"};
    return !kFrontEnd.count(screen.m_strState);
}
} // namespace

// From the hero selection into the mission: its loading screen, the mission and what Escape opens there
// (the pause menu and its pages), the results of a won and a lost mission with what they lead to, the end of
// a run won with its last mission, and the hub with the single-player menu its terminal opens.
TEST_F(ScreenCrawlerTest, EveryButtonOfTheMissionsScreensLeavesAPlayableGame)
{
    ASSERT_NO_FATAL_FAILURE(PastTheTitle());
    const tCrawlScreen anywhere;
    const std::vector<tCrawlRouteStep> toTheMission = {{anywhere, "menu.button_singleplayer.hit"},
                                                       {anywhere, "choose"}};
    std::deque<tCrawlTarget> starts;
    for (const std::vector<std::string>& tail :
         std::vector<std::vector<std::string>>{{"loaded"},
                                               {"mission"},
                                               {"mission", "won"},
                                               {"mission", "lost"},
                                               {"mission", "lastwon", "finished"},
                                               {"mission", "won", "hub", "terminal"}})
    {
        tCrawlTarget start{anywhere, toTheMission};
        for (const std::string& step : tail)
            start.m_aRoute.push_back({anywhere, step});
        starts.push_back(std::move(start));
    }
    // Exit leaves for the main menu, crawled by itself.
    const std::vector<tCrawlScreen> met = Crawl(starts, InAMissionOrTheHub, {});
    std::set<std::string> states;
    for (const tCrawlScreen& screen : met)
        states.insert(screen.m_strState);
    for (const char* expected :
         {"GHGameState_LoadingScreen", "GHGameStateGame_PlayMission", "GHGameStateInterface_PauseMenu",
          "GHGameStateInterface_SuccessfulMissionMenu", "GHGameStateInterface_LostMissionMenu",
          "GHGameStateInterface_FinishGame", "GHGameStateInterface_Singleplayer"})
        EXPECT_TRUE(states.count(expected)) << expected << " was never reached";
}

// The options from the main menu by mouse: a click on a binding row waits for the key rather than binding
// the click, and the next key is bound; "Revert" after trying a display mode brings back the stored size
// even where the display lists no such mode (a window needs none).
TEST_F(ScreenCrawlerTest, TheOptionsTakeTheKeyAfterARowsClickAndRevertToTheStoredSize)
{
    ASSERT_NO_FATAL_FAILURE(PastTheTitle());
    auto* options = OpenOptions();
    ASSERT_NE(options, nullptr);
    MXMovie* movie = static_cast<MXMovieInstance*>(options->GetMovie())->FindMovie();
    // The keyboard page's fifth row is Jump's.
    const std::string before = OptionsText("bind4.key0");
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(PressShownButton("tab_keyboard"));
    Frames(3);
    ASSERT_TRUE(PressShownButton("bind4.slot0"));
    Frames(3);
    EXPECT_TRUE(options->GetCode()->m_bWaitingForBinding) << "the click opened the wait";
    EXPECT_EQ(OptionsText("bind4.key0"), before) << "and bound nothing";
    TapKey(SDL_SCANCODE_K);
    Frames(3);
    EXPECT_FALSE(options->GetCode()->m_bWaitingForBinding);
    EXPECT_NE(OptionsText("bind4.key0"), before) << "the key is Jump's now";
    EXPECT_FALSE(OptionsText("bind4.key0").empty());

    GHPlayerConfigSettings* settings = m_pEngine->Session()->GetConfigSettings();
    settings->m_ulResolution_Width = 1000;
    settings->m_ulResolution_Height = 600;
    // The offscreen display lists no modes to try: the movie's "Revert" answer is given as its button would.
    const MXMovieValue revert = MXMovieValue::Bool(false);
    ASSERT_TRUE(movie->Invoke("_root", "answer", &revert, 1));
    ASSERT_TRUE(RunUntil(
        [] {
            return DrawnPictureSize() == tPictureSize{1000, 600};
        },
        3.0f))
        << "drawn at " << DrawnPictureSize().m_ulWidth << "x" << DrawnPictureSize().m_ulHeight;
}

// A key bound and then left with Back is undone; bound and accepted, it stays, also in the profile a next
// start reads.
TEST_F(ScreenCrawlerTest, BackUndoesARebindingAndAcceptKeepsIt)
{
    ASSERT_NO_FATAL_FAILURE(PastTheTitle());
    auto jumpLabel = [this] { return OptionsText("bind4.key0"); };
    auto rebindJump = [&](SDL_Scancode key)
    {
        ASSERT_NE(OpenOptions(), nullptr);
        ASSERT_TRUE(PressShownButton("tab_keyboard"));
        Frames(3);
        ASSERT_TRUE(PressShownButton("bind4.slot0"));
        Frames(3);
        TapKey(key);
        Frames(3);
    };
    ASSERT_NE(OpenOptions(), nullptr);
    const std::string before = jumpLabel();
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(PressShownButton("backButton"));
    Settle();

    ASSERT_NO_FATAL_FAILURE(rebindJump(SDL_SCANCODE_K));
    const std::string bound = jumpLabel();
    EXPECT_NE(bound, before);
    ASSERT_TRUE(PressShownButton("backButton"));
    Settle();
    ASSERT_NE(OpenOptions(), nullptr);
    EXPECT_EQ(jumpLabel(), before) << "Back undid the binding";
    ASSERT_TRUE(PressShownButton("backButton"));
    Settle();

    ASSERT_NO_FATAL_FAILURE(rebindJump(SDL_SCANCODE_K));
    ASSERT_TRUE(PressShownButton("accept"));
    Settle();
    ASSERT_TRUE(PressShownButton("backButton"));
    Settle();
    ASSERT_NE(OpenOptions(), nullptr);
    EXPECT_EQ(jumpLabel(), bound) << "Accept kept it";
}

// Reset page puts back the page shown and nothing else: a setting is changed on each page by mouse, then the
// pages are reset one by one, and after each only the pages reset so far are back. The keyboard change is a
// secondary key, which the page binds as it does a first one.
TEST_F(ScreenCrawlerTest, ResetPageResetsOnlyThePageShown)
{
    ASSERT_NO_FATAL_FAILURE(PastTheTitle());
    auto* options = OpenOptions();
    ASSERT_NE(options, nullptr);
    GHPlayerConfigSettings* settings = m_pEngine->Session()->GetConfigSettings();
    MXProjectData_Core_RenderConfigSet* shadows =
        MXProjectData_Core_RenderConfigSet::FindByName("ShadowQuality");
    ASSERT_NE(shadows, nullptr);
    const uint32_t volume = settings->GetGlobalVolume();
    const uint32_t shadow = shadows->GetDefaultConfigOrder();
    const bool vibration = settings->m_bVibration;
    const std::string leftSecond = OptionsText("bind0.key1");

    struct tPage
    {
        const char* m_szTab;
        std::vector<std::string> m_aChange; // buttons, or "key:K" for the key a wait takes
        std::function<bool()> m_Changed;
    };
    const std::vector<tPage> pages = {
        {"tab_audio", {"row_master.less"}, [&] { return settings->GetGlobalVolume() != volume; }},
        {"tab_video", {"row_shadows.more"}, [&] { return shadows->GetDefaultConfigOrder() != shadow; }},
        {"tab_gameplay", {"row_vibration.pick"}, [&] { return settings->m_bVibration != vibration; }},
        {"tab_keyboard", {"bind0.slot1", "key:K"}, [&] { return OptionsText("bind0.key1") != leftSecond; }},
    };
    for (const tPage& page : pages)
    {
        SCOPED_TRACE(page.m_szTab);
        ASSERT_TRUE(PressShownButton(page.m_szTab));
        Frames(3);
        for (const std::string& step : page.m_aChange)
        {
            if (step == "key:K")
                TapKey(SDL_SCANCODE_K);
            else
                ASSERT_TRUE(PressShownButton(step)) << step;
            Frames(3);
        }
        ASSERT_TRUE(page.m_Changed()) << "the change took";
    }
    for (size_t reset = 0; reset < pages.size(); ++reset)
    {
        ASSERT_TRUE(PressShownButton(pages[reset].m_szTab));
        Frames(3);
        ASSERT_TRUE(PressShownButton("reset"));
        Settle();
        for (size_t page = 0; page < pages.size(); ++page)
            EXPECT_EQ(pages[page].m_Changed(), page > reset)
                << pages[page].m_szTab << " after resetting " << pages[reset].m_szTab;
    }
    EXPECT_EQ(Top<GHGameStateInterface_OptionsMenu>(), options);
}

// The bindings pages by mouse, with a pad plugged in: a field of a command waits for the input, and the
// input is bound to that field (a first or a second one), a key also when it is held a while before it is
// let go.
TEST_F(ScreenCrawlerTest, TheBindingPagesBindPadButtonsAndKeysToTheFieldClicked)
{
    ASSERT_NO_FATAL_FAILURE(PastTheTitle());
    const int32_t device = AttachVirtualGamepad("Virtual Options Pad", 0x5780);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(device);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    Frames(5);
    auto* options = OpenOptions();
    ASSERT_NE(options, nullptr);

    struct tCase
    {
        const char* m_szTab;
        const char* m_szField;
        uint32_t m_ulCommand;
        uint32_t m_ulIndex; // among the command's mapped inputs
        int m_iPadButton;   // or -1: the key K, held
        int32_t m_iKind, m_iValue;
    };
    const tCase cases[] = {
        {"tab_gamepad", "pad4.slot0", GHINPUTCOMMAND_JUMP, 0, SDL_CONTROLLER_BUTTON_X, 0, BUTTON_X},
        // Move left has a second binding (the d-pad, the arrow key) on both devices.
        {"tab_gamepad", "pad0.slot1", GHINPUTCOMMAND_MOVELEFT, 1, SDL_CONTROLLER_BUTTON_Y, 0, BUTTON_Y},
        {"tab_keyboard", "bind0.slot1", GHINPUTCOMMAND_MOVELEFT, 1, -1, 1, 37}, // the engine's key code of K
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szField);
        MXInputTranslator* translator = c.m_iPadButton >= 0 ? g_pGamepadTranslator : g_pKeyboardTranslator;
        ASSERT_NE(translator, nullptr);
        const std::string field =
            std::string(c.m_szField).replace(std::string(c.m_szField).find("slot"), 4, "key");
        const std::string before = OptionsText(field);
        ASSERT_TRUE(PressShownButton(c.m_szTab));
        Frames(3);
        ASSERT_TRUE(PressShownButton(c.m_szField));
        Frames(3);
        ASSERT_TRUE(options->GetCode()->m_bWaitingForBinding);
        if (c.m_iPadButton >= 0)
            for (const Uint8 state : {Uint8(1), Uint8(0)})
            {
                ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, c.m_iPadButton, state), 0) << SDL_GetError();
                Frames(3);
            }
        else
        {
            PushKey(SDL_SCANCODE_K, true);
            Frames(40);
            EXPECT_TRUE(options->GetCode()->m_bWaitingForBinding) << "a key is taken as it is let go";
            PushKey(SDL_SCANCODE_K, false);
            Frames(3);
        }
        EXPECT_FALSE(options->GetCode()->m_bWaitingForBinding);
        int32_t kind = -1;
        EXPECT_EQ(translator->GetCommandMappedInput(c.m_ulIndex, c.m_ulCommand, kind), c.m_iValue);
        EXPECT_EQ(kind, c.m_iKind);
        EXPECT_NE(OptionsText(field), before) << "the field shows the new binding";
        EXPECT_FALSE(OptionsText(field).empty());
    }
    EXPECT_EQ(Top<GHGameStateInterface_OptionsMenu>(), options);
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(device);
}

// The bindings pages after a pad button and a second key are bound, drawn at 1280x720 and 1920x1080 (with
// MX_MENU_SHOTS=<folder> each picture is written there): every field of a command takes a key, the new
// bindings are named in their fields, and the mouse buttons are named in the third field, where they sit.
TEST_F(ScreenCrawlerTest, TheBindingPagesShowANewPadButtonASecondKeyAndTheMouseButtons)
{
    ASSERT_NO_FATAL_FAILURE(PastTheTitle());
    const int32_t device = AttachVirtualGamepad("Virtual Shots Pad", 0x5781);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(device);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    Frames(5);
    auto* options = OpenOptions();
    ASSERT_NE(options, nullptr);
    const char* shots = std::getenv("MX_MENU_SHOTS");
    auto named = [](const char* key) { return MXInterfaceInternalization::GetOrCreateInstance()->Translate(key); };
    // Shoot and Fire second weapon, the eighth and sixteenth commands.
    EXPECT_EQ(OptionsText("bind7.key2"), named("str_BUTTON_LMB"));
    EXPECT_EQ(OptionsText("bind15.key2"), named("str_BUTTON_RMB"));

    struct tCase
    {
        const char* m_szTab;
        const char* m_szField; // the clicked button
        const char* m_szText;  // its label
        int m_iPadButton;      // or -1: the key K
    };
    // Jump's first pad input, and Jump's second and Shoot's first key: fields that held no key.
    const tCase cases[] = {
        {"tab_gamepad", "pad4.slot0", "pad4.key0", SDL_CONTROLLER_BUTTON_X},
        {"tab_keyboard", "bind4.slot1", "bind4.key1", -1},
        {"tab_keyboard", "bind7.slot0", "bind7.key0", -1},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szField);
        const std::string before = OptionsText(c.m_szText);
        ASSERT_TRUE(PressShownButton(c.m_szTab));
        Frames(3);
        ASSERT_TRUE(PressShownButton(c.m_szField));
        Frames(3);
        ASSERT_TRUE(options->GetCode()->m_bWaitingForBinding);
        if (c.m_iPadButton >= 0)
            for (const Uint8 state : {Uint8(1), Uint8(0)})
            {
                ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, c.m_iPadButton, state), 0) << SDL_GetError();
                Frames(3);
            }
        else
            TapKey(SDL_SCANCODE_K);
        Frames(3);
        EXPECT_FALSE(options->GetCode()->m_bWaitingForBinding) << "the field took the input";
        if (options->GetCode()->m_bWaitingForBinding)
        {
            TapKey(SDL_SCANCODE_ESCAPE);
            Frames(3);
            continue;
        }
        EXPECT_NE(OptionsText(c.m_szText), before);
        EXPECT_FALSE(OptionsText(c.m_szText).empty());
        for (const tPictureSize size : {tPictureSize{1280, 720}, tPictureSize{1920, 1080}})
        {
            SCOPED_TRACE(size.m_ulWidth);
            ASSERT_TRUE(DrawPictureAt(m_pFramework, size));
            if (!shots)
                continue;
            MXRenderWindow* swapChain =
                static_cast<MXRenderPipelineImpl*>(m_pEngine->m_Engine.m_pPipeline)->GetSwapChain();
            ASSERT_NE(swapChain, nullptr);
            const tTargetImage shown =
                ReadGLTexture(swapChain->m_uBackBufferTexture, swapChain->m_ulWidth, swapChain->m_ulHeight);
            std::vector<uint8_t> rgba(shown.m_aTexels.begin(), shown.m_aTexels.end());
            std::string error;
            const std::string file = std::string(shots) + "/bindings_" + c.m_szField + "_" +
                                     std::to_string(size.m_ulWidth) + ".png";
            EXPECT_TRUE(MXWritePNG(file, shown.m_ulWidth, shown.m_ulHeight, rgba, error)) << error;
        }
    }
    // K went to Shoot and left Jump's second field, which says so.
    EXPECT_EQ(OptionsText("bind4.key1"), named("str_none"));
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(device);
}

// A quality accepted in the options reaches the picture at once: the program's pipeline takes the new shadow
// setting without a restart or a change of display.
TEST_F(ScreenCrawlerTest, AcceptedQualitiesReachThePipelineAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(PastTheTitle());
    auto* pipeline = static_cast<MXRenderPipelineImpl*>(m_pEngine->m_Engine.m_pPipeline);
    ASSERT_NE(pipeline, nullptr);
    auto shadowPass = [pipeline]() -> MXRenderNodeHandler_UpdateShadowmask*
    {
        for (MXRenderNodeImpl* node : pipeline->GetActiveNodes())
            if (auto* handler = dynamic_cast<MXRenderNodeHandler_UpdateShadowmask*>(node->GetHandler()))
                return handler;
        return nullptr;
    };
    ASSERT_NE(shadowPass(), nullptr);
    const bool before = shadowPass()->AreShadowsEnabled();
    MXProjectData_Core_RenderConfigSet* shadows =
        MXProjectData_Core_RenderConfigSet::FindByName("ShadowQuality");
    ASSERT_NE(shadows, nullptr);
    const uint32_t order = shadows->GetDefaultConfigOrder();

    ASSERT_NE(OpenOptions(), nullptr);
    ASSERT_TRUE(PressShownButton("tab_video"));
    Frames(3);
    ASSERT_TRUE(PressShownButton("row_shadows.more"));
    Frames(3);
    ASSERT_NE(shadows->GetDefaultConfigOrder(), order) << "the choice took";
    ASSERT_TRUE(PressShownButton("accept"));
    Settle();
    ASSERT_NE(shadowPass(), nullptr);
    EXPECT_EQ(shadowPass()->AreShadowsEnabled(), !before) << "the shadow pass follows the accepted setting";
}

// A texture quality accepted in the options the main menu opened reloads the textures behind the loading
// screen, which then leaves for the screen the options return to: the options took the menu's place, and
// nothing lies below them to go back to.
TEST_F(ScreenCrawlerTest, AnAcceptedTextureQualityReloadsAndReturnsToTheMainMenu)
{
    ASSERT_NO_FATAL_FAILURE(PastTheTitle());
    MXProjectData_Core_RenderConfigSet* textures =
        MXProjectData_Core_RenderConfigSet::FindByName("TextureQuality");
    ASSERT_NE(textures, nullptr);
    const uint32_t order = textures->GetDefaultConfigOrder();

    ASSERT_NE(OpenOptions(), nullptr);
    ASSERT_TRUE(PressShownButton("tab_video"));
    Frames(3);
    ASSERT_TRUE(PressShownButton("row_texture.more"));
    Frames(3);
    const uint32_t chosen = textures->GetDefaultConfigOrder();
    ASSERT_NE(chosen, order) << "the choice took";
    ASSERT_TRUE(PressShownButton("accept"));
    ASSERT_TRUE(WaitFor<GHGameState_LoadingScreen>(5.0f)) << "the textures reload behind the loading screen";
    Settle();
    ASSERT_FALSE(Top<GHGameState_LoadingScreen>()) << "the loading screen leaves once the textures are in";
    ExpectPlayable("the textures reloaded");
    EXPECT_NE(Top<GHGameStateInterface_MainMenu>(), nullptr) << "the options return to the main menu";
    EXPECT_EQ(m_pEngine->Session()->GetConfigSettings()->m_ulTextureQuality, chosen);
    // The menu the loading screen hands back to answers as one the player came back to.
    EXPECT_NE(OpenOptions(), nullptr);
}

// The roads to the two screens only the end of things shows: the last mission of a run won, its results read,
// lead to the end-of-game screen, whose button returns to the main menu; in the hub, the menu terminal
// opens the single-player menu, whose Back returns there too.
TEST_F(ScreenCrawlerTest, TheRunsEndAndTheHubsTerminalLeadToTheirScreensAndBackToTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(PastTheTitle());
    const struct
    {
        std::vector<std::string> m_aRoute;
        std::string m_strButton;
    } roads[] = {
        {{"menu.button_singleplayer.hit", "choose", "mission", "lastwon", "finished"}, "button"},
        {{"menu.button_singleplayer.hit", "choose", "mission", "won", "hub", "terminal"}, "menu.goBack"},
    };
    for (const auto& road : roads)
    {
        SCOPED_TRACE(road.m_aRoute.back());
        ToFreshMainMenu();
        for (const std::string& step : road.m_aRoute)
        {
            ASSERT_TRUE(DoStep(step)) << step << " on " << Current().Name();
            Settle();
        }
        ExpectPlayable(road.m_aRoute.back());
        ASSERT_TRUE(PressShownButton(road.m_strButton)) << Current().Name();
        ASSERT_TRUE(RunUntil([this] { return Top<GHGameStateInterface_MainMenu>() != nullptr; }, 20.0f))
            << "back to the main menu from " << Current().Name();
        Settle();
        ExpectPlayable(road.m_strButton);
    }
}
