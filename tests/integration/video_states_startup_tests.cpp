// The states that show a video or a movie, on the real players: the logo video at start-up plays, goes on
// to its next state when it ends or when Escape is released (a press or a hold does not skip it), always
// with the long fade, and goes on at once when its video cannot be played; the attract video loops over a
// silenced game until input comes after its first second; the movie check shows its movie for a second
// and then puts the main menu in its place; a story video shows its subtitle lines at the video's own time
// and gives way to its next state; a boss's introduction holds the boss and ends when its movie says so.
#include "Framework/MXTime.h"
#include "Interface/MXInterfaceInternalization.h"
#include "Movie/MXMovie.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "SampleSession.h"
#include "ScriptedInputState.h"
#include "Video/MXVideoPlayerManager.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHRenderEffects.h"
#include "gamestates/MXGameStateManager.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHProjectData_Tables.h"
#include "session/GHGameSession.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct tBumperRun
{
    tBumperRun()
    {
        EXPECT_EQ(chdir(MX_DATA_DIR), 0);
        m_pEngine = std::make_unique<tSampleSessionEngine>();
        m_pFramework = m_pEngine->m_Engine.m_pFramework;
        m_pFramework->SetFrameLimit(1);
        StartGame(m_pEngine->m_Engine.m_pResources, m_pFramework);
        m_pStates = MXGameLogicInterface::GetInstance()->GetGameStateManager();
        MXTime::GetTimeData()->m_fFixedDelta = kStep;
        // What the logo leads to: any declared state.
        m_pNextDefinition = std::make_unique<MXProjectData_Core_GameState>(
            *GHGameStateInterface_Multiplayer::GetStaticType());
        m_pNextDefinition->m_strName = "after_logo";
    }
    // The state on top, after a frame.
    template <typename State> State* Run(State* state)
    {
        m_pStates->AddStateToStack(state, true);
        m_pFramework->RunFrame();
        return state;
    }
    void Frames(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += kStep)
            m_pFramework->RunFrame();
    }
    ~tBumperRun() { MXTime::GetTimeData()->m_fFixedDelta = 0.0f; }

    GHGameState_BumperVideo* Push(const char* video)
    {
        auto* bumper = new GHGameState_BumperVideo();
        if (video)
            bumper->m_strVideo = video;
        bumper->m_pNextState = m_pNextDefinition.get();
        m_pStates->AddStateToStack(bumper, false);
        m_pFramework->RunFrame();
        return bumper;
    }
    // Seconds until the next state is on top, up to the limit.
    float UntilNext(float limit)
    {
        float seconds = 0.0f;
        for (; seconds < limit && !IsNextOnTop(); seconds += kStep)
            m_pFramework->RunFrame();
        return seconds;
    }
    bool IsNextOnTop() const
    {
        MXGameState* top = m_pStates->GetTopState();
        return top && top->IsA<GHGameStateInterface_Multiplayer>();
    }

    static constexpr float kStep = 0.125f;
    std::unique_ptr<tSampleSessionEngine> m_pEngine;
    MXFramework* m_pFramework = nullptr;
    MXGameStateManager* m_pStates = nullptr;
    std::unique_ptr<MXProjectData_Core_GameState> m_pNextDefinition;
};
} // namespace

TEST(BumperVideoAtStartup, TheLogoPlaysToItsEndAndGoesOnWithTheLongFade)
{
    tBumperRun run;
    GHGameState_BumperVideo* bumper = run.Push(nullptr);
    ASSERT_NE(bumper->GetPlayer(), nullptr) << "the studio logo plays";
    EXPECT_EQ(run.m_pStates->GetTopState(), bumper);
    GHRenderEffects* effects = GHRenderEffects::GetInstance();
    float seconds = 0.0f;
    for (; seconds < 10.0f && effects->m_fFadeSpeed >= 0.0f; seconds += tBumperRun::kStep)
        run.m_pFramework->RunFrame();
    EXPECT_GT(seconds, 1.0f) << "not before the video has played";
    EXPECT_EQ(effects->m_fFadeSpeed, GHGameState_BumperVideo::kNextFadeSpeed);
    // Read as the logo hands over: the next state may start a fade of its own once it is on top.
    EXPECT_GT(effects->m_fFadeDelay, 8.0f) << "the picture stays dark for the long delay";
    EXPECT_LE(run.UntilNext(2.0f), 1.0f);
    EXPECT_TRUE(run.IsNextOnTop());
}

TEST(BumperVideoAtStartup, ReleasingEscapeSkipsTheLogoWherePressingAndHoldingDoNot)
{
    tBumperRun run;
    GHGameState_BumperVideo* bumper = run.Push("studiologo");
    ASSERT_NE(bumper->GetPlayer(), nullptr);
    tScriptedInputState input;
    for (uint32_t held : {INPUTSTATE_PRESSED, INPUTSTATE_HELD})
    {
        input.m_Keys[INPUTKEY_ESCAPE] = held;
        bumper->HandleInput(&input);
        run.m_pFramework->RunFrame();
        EXPECT_GE(GHRenderEffects::GetInstance()->m_fFadeSpeed, 0.0f) << "key state " << held;
    }
    input.m_Keys[INPUTKEY_ESCAPE] = INPUTSTATE_RELEASED;
    bumper->HandleInput(&input);
    EXPECT_EQ(GHRenderEffects::GetInstance()->m_fFadeSpeed, GHGameState_BumperVideo::kNextFadeSpeed);
    EXPECT_LE(run.UntilNext(2.0f), 1.0f);
    EXPECT_TRUE(run.IsNextOnTop());
}

TEST(BumperVideoAtStartup, ALogoThatCannotPlayGoesOnAtOnce)
{
    tBumperRun run;
    GHGameState_BumperVideo* bumper = run.Push("no_such_logo");
    EXPECT_EQ(bumper->GetPlayer(), nullptr);
    EXPECT_EQ(GHRenderEffects::GetInstance()->m_fFadeSpeed, GHGameState_BumperVideo::kNextFadeSpeed);
    EXPECT_LE(run.UntilNext(2.0f), 1.0f);
}

TEST(AttractAtStartup, TheVideoLoopsOverASilencedGameUntilInputAfterItsFirstSecond)
{
    tBumperRun run;
    GHPlayerConfigSettings* settings = GHGameSession::GetInstance()->GetConfigSettings();
    settings->SetGlobalVolume(70);
    // Driven by hand beside the running engine: on the stack every frame's input would end it after its
    // first second, and the loop would not be seen.
    const MXRefPtr<GHGameState_Attract> attract(new GHGameState_Attract());
    attract->OnEnter();
    ASSERT_NE(attract->GetPlayer(), nullptr);
    EXPECT_EQ(settings->GetGlobalVolume(), 0u) << "the game is silent under the video";

    tScriptedInputState input;
    attract->HandleInput(&input);
    EXPECT_FALSE(attract->IsFinished()) << "input in the first second is ignored";

    // The delay is counted in the state's own updates, one short of it input is still ignored. The video
    // (a second of the player's clock) is seen to end and start again. Wall time only bounds the wait:
    // the decoder works beside the frames at whatever pace the machine allows.
    const int delayUpdates =
        static_cast<int>(std::ceil(GHGameState_Attract::kInputDelay / tBumperRun::kStep));
    int updates = 0;
    bool ended = false;
    bool restarted = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((updates < delayUpdates || !restarted) && std::chrono::steady_clock::now() < deadline)
    {
        run.m_pFramework->RunFrame();
        ended = ended || attract->GetPlayer()->GetState() == MXVideoPlayerManagerInterface::PLAYER_STOPPED;
        attract->OnUpdate(tBumperRun::kStep);
        restarted = restarted || (ended && attract->GetPlayer()->GetState() ==
                                               MXVideoPlayerManagerInterface::PLAYER_PLAYING);
        if (++updates == delayUpdates - 1)
        {
            attract->HandleInput(&input);
            EXPECT_FALSE(attract->IsFinished()) << "input just before the first second is ignored";
        }
    }
    ASSERT_TRUE(ended) << "the video did not end in " << updates << " updates";
    ASSERT_TRUE(restarted) << "and starts again";
    EXPECT_FALSE(attract->IsFinished());
    EXPECT_EQ(attract->GetPlayer()->GetState(), MXVideoPlayerManagerInterface::PLAYER_PLAYING);

    settings->SetGlobalVolume(40); // changed elsewhere meanwhile
    attract->HandleInput(&input);
    EXPECT_TRUE(attract->IsFinished()) << "input after the first second ends it";
    attract->OnExit();
    EXPECT_EQ(attract->GetPlayer(), nullptr);
    EXPECT_EQ(settings->GetGlobalVolume(), 70u) << "exactly the volume from before";
}

TEST(AttractAtStartup, WithoutItsVideoTheAttractEndsAtOnceAndTheVolumeComesBack)
{
    tBumperRun run;
    GHPlayerConfigSettings* settings = GHGameSession::GetInstance()->GetConfigSettings();
    settings->SetGlobalVolume(55);
    auto* attract = new GHGameState_Attract();
    attract->m_strVideo = "no_such_attract";
    const MXRefPtr<MXGameState> keep(attract);
    run.Run(attract);
    EXPECT_EQ(attract->GetPlayer(), nullptr);
    EXPECT_TRUE(attract->IsFinished());
    run.m_pFramework->RunFrame();
    EXPECT_NE(run.m_pStates->GetTopState(), attract);
    EXPECT_EQ(settings->GetGlobalVolume(), 55u);
}

TEST(MovieCheckAtStartup, ItShowsItsMovieForASecondThenTheMainMenuTakesItsPlace)
{
    tBumperRun run;
    auto* check = new GHGameStateScaleformTest();
    check->m_pInterfaceTemplate = MXProjectData_Core_Raw_Interface::FindByName("interface_messagebox");
    ASSERT_NE(check->m_pInterfaceTemplate, nullptr);
    const MXRefPtr<MXGameState> keep(check);
    run.Run(check);
    EXPECT_NE(check->GetMovie(), nullptr);
    run.Frames(0.75f);
    EXPECT_EQ(run.m_pStates->GetTopState(), check) << "for its second";
    float seconds = 0.75f;
    for (; seconds < 3.0f && run.m_pStates->GetTopState() == check; seconds += tBumperRun::kStep)
        run.m_pFramework->RunFrame();
    ASSERT_NE(run.m_pStates->GetTopState(), nullptr);
    // The main menu took its place (with press start over it while no player is bound).
    MXGameState* menu = run.m_pStates->GetTopState();
    if (menu->IsA<GHGameStateInterface_MainMenu_PressStart>())
        menu = run.m_pStates->GetPreviousState();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsA<GHGameStateInterface_MainMenu>());
    EXPECT_LE(seconds, 1.0f + 2.0f * tBumperRun::kStep);
    EXPECT_EQ(check->GetMovie(), nullptr) << "its movie went with it";
}

namespace
{
// The outro definition's clone, its subtitle line as the player reads it and whether it shows.
struct tStoryVideoRun : tBumperRun
{
    GHGameStateInterface_SubtitledVideo* PushOutro(bool withNext)
    {
        const MXProjectData_Core_GameState* definition =
            MXProjectData_Core_GameState::FindByName("video_outro");
        EXPECT_NE(definition, nullptr);
        auto* video = dynamic_cast<GHGameStateInterface_SubtitledVideo*>(MXCloneGameState(*definition));
        EXPECT_NE(video, nullptr);
        if (withNext)
            video->m_pNextState = m_pNextDefinition.get();
        return Run(video);
    }
    static std::string Line(GHGameStateInterface_SubtitledVideo* video)
    {
        MXMovie* movie = static_cast<MXMovieInstance*>(video->GetMovie())->FindMovie();
        tMovieDisplayInfo info;
        if (!movie->GetDisplayInfo("line", info) || !info.m_bVisible)
            return "";
        std::string text;
        movie->GetText("line.caption", false, text);
        return text;
    }
};
} // namespace

TEST(StoryVideoAtStartup, TheLinesChangeAtTheirTimestampsAndTheNextStateTakesThePlaceAtTheEnd)
{
    tStoryVideoRun run;
    MXGameState* below = run.m_pStates->GetTopState();
    GHGameStateInterface_SubtitledVideo* video = run.PushOutro(true);
    const MXRefPtr<MXGameState> keep(video);
    ASSERT_NE(video->GetPlayer(), nullptr) << "the outro plays";
    ASSERT_NE(video->GetMovie(), nullptr);
    ASSERT_NE(video->m_pSubtitles, nullptr);
    MXInterfaceInternalization* texts = MXInterfaceInternalization::GetOrCreateInstance();
    const std::string first = texts->Translate("str_story_outro_1"),
                      second = texts->Translate("str_story_outro_2");
    ASSERT_NE(first, "str_story_outro_1") << "the lines are text keys of the string table";

    // Each frame's line against the video's time read before and after it; frames whose time crosses a
    // boundary (0.25, 1.5 and 2.75 s) may show either side.
    auto expected = [&](float t) -> std::string {
        return t >= 0.25f && t < 1.5f ? first : t >= 1.5f && t < 2.75f ? second : "";
    };
    std::vector<std::string> seen;
    const auto start = std::chrono::steady_clock::now();
    while (run.m_pStates->GetTopState() == video &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
    {
        const float before = video->GetPlayer() ? video->GetPlayer()->GetCurTime() : 99.0f;
        run.m_pFramework->RunFrame();
        if (run.m_pStates->GetTopState() != video || !video->GetPlayer() || !video->GetMovie())
            break;
        const float after = video->GetPlayer()->GetCurTime();
        const std::string line = tStoryVideoRun::Line(video);
        if (expected(before) == expected(after))
        {
            EXPECT_EQ(line, expected(after)) << "at " << after << " s";
        }
        if (seen.empty() || seen.back() != line)
            seen.push_back(line);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"", first, second, ""})) << "hidden, the two lines, hidden";
    EXPECT_LE(run.UntilNext(2.0f), 1.5f);
    EXPECT_TRUE(run.IsNextOnTop()) << "the next state replaces the video";
    EXPECT_EQ(run.m_pStates->GetPreviousState(), below) << "the states below it stay";
    EXPECT_EQ(video->GetPlayer(), nullptr);
}

TEST(StoryVideoAtStartup, ReleasingEscapeEndsTheVideoAndWithoutANextStateItFinishes)
{
    tStoryVideoRun run;
    GHGameStateInterface_SubtitledVideo* video = run.PushOutro(false);
    const MXRefPtr<MXGameState> keep(video);
    ASSERT_NE(video->GetPlayer(), nullptr);
    tScriptedInputState input;
    for (uint32_t state : {INPUTSTATE_PRESSED, INPUTSTATE_HELD})
    {
        input.m_Keys[INPUTKEY_ESCAPE] = state;
        EXPECT_TRUE(video->HandleInput(&input)) << "the video takes every input";
        run.m_pFramework->RunFrame();
        EXPECT_FALSE(video->IsFinished()) << "key state " << state;
    }
    input.m_Keys[INPUTKEY_ESCAPE] = INPUTSTATE_RELEASED;
    video->HandleInput(&input);
    run.m_pFramework->RunFrame();
    EXPECT_TRUE(video->IsFinished() || run.m_pStates->GetTopState() != video);
    run.m_pFramework->RunFrame();
    EXPECT_NE(run.m_pStates->GetTopState(), video);
    EXPECT_EQ(video->GetPlayer(), nullptr);
}

TEST(BossIntroAtStartup, TheIntroStopsTheHeroesHoldsTheBossAndEndsWhenItsMovieSaysSo)
{
    tBumperRun run;
    GHGameSession* session = GHGameSession::GetInstance();
    auto* movie = MXProjectData_Core_Raw_Interface::FindByName("interface_bossintro");
    ASSERT_NE(movie, nullptr);
    MXGameState* below = run.m_pStates->GetTopState();
    session->PushBossIntro(movie, 2.0f, true);
    auto* intro = dynamic_cast<GHGameStateInterface_BossIntro*>(
        run.m_pStates->FindState(*GHGameStateInterface_BossIntro::GetStaticType(), true));
    ASSERT_NE(intro, nullptr);
    const MXRefPtr<MXGameState> keep(intro);
    run.m_pFramework->RunFrame();
    ASSERT_EQ(run.m_pStates->GetTopState(), intro);
    ASSERT_NE(intro->GetMovie(), nullptr);
    EXPECT_TRUE(session->IsBossIntroRunning());
    EXPECT_GT(session->GetBossIntroTimer(), 1.5f) << "the boss holds for the intro's duration";
    EXPECT_TRUE(session->IsGameplayActive());

    // Not skippable: Escape's press does nothing.
    tScriptedInputState input;
    input.m_Keys[INPUTKEY_ESCAPE] = INPUTSTATE_PRESSED;
    EXPECT_FALSE(intro->HandleInput(&input));
    run.m_pFramework->RunFrame();
    EXPECT_EQ(run.m_pStates->GetTopState(), intro);
    // The movie reports the end of its three seconds.
    float seconds = 0.0f;
    for (; seconds < 6.0f && run.m_pStates->GetTopState() == intro; seconds += tBumperRun::kStep)
        run.m_pFramework->RunFrame();
    EXPECT_TRUE(intro->IsFinished());
    EXPECT_EQ(run.m_pStates->GetTopState(), below) << "the state below resumes";
    EXPECT_EQ(intro->GetMovie(), nullptr);
}
