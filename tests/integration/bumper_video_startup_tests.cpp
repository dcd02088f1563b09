// The logo video at start-up on the real video player: it plays, goes on to its next state when it ends or
// when Escape is released (a press or a hold does not skip it), always with the long fade, and goes on at
// once when its video cannot be played.
#include "Framework/MXTime.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "SampleSession.h"
#include "ScriptedInputState.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHRenderEffects.h"
#include "gamestates/MXGameStateManager.h"
#include "process/MXGameLogicInterface.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

namespace
{
// Boots the sample game and drives one logo state through it. The pushed state keeps a raw pointer
// to the definition owned here, so the run has to outlive any frame in which the logo may still
// move on.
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
        // With a fixed delta each RunFrame advances the game by kStep, so the seconds counted
        // below are game time and don't depend on how fast the machine is.
        MXTime::GetTimeData()->m_fFixedDelta = kStep;
        // What the logo leads to: any declared state.
        m_pNextDefinition = std::make_unique<MXProjectData_Core_GameState>(
            *GHGameStateInterface_Multiplayer::GetStaticType());
        m_pNextDefinition->m_strName = "after_logo";
    }
    // The time data is shared beyond this run, so the fixed step is taken back for whatever runs
    // next.
    ~tBumperRun() { MXTime::GetTimeData()->m_fFixedDelta = 0.0f; }

    // A null video leaves the state's own default name in place. Both fields are set before the
    // state goes on the stack, and one frame runs before returning, so callers can check the
    // player and the fade straight away.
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
        // The check comes before each frame, so 0 means the state was already on top. A state that
        // never comes gives the full limit: with 2.0 that is 16 frames, which also fails a check
        // for at most 1.0.
        for (; seconds < limit && !IsNextOnTop(); seconds += kStep)
            m_pFramework->RunFrame();
        return seconds;
    }
    bool IsNextOnTop() const
    {
        MXGameState* top = m_pStates->GetTopState();
        return top && top->IsA<GHGameStateInterface_Multiplayer>();
    }

    // An eighth is exact in binary, so eight steps add up to exactly 1.0 and the comparisons with
    // whole seconds have no rounding error.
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
    // A negative fade speed marks the start of the way out; the ten seconds only bound a video
    // that never ends.
    for (; seconds < 10.0f && effects->m_fFadeSpeed >= 0.0f; seconds += tBumperRun::kStep)
        run.m_pFramework->RunFrame();
    EXPECT_GT(seconds, 1.0f) << "not before the video has played";
    EXPECT_EQ(effects->m_fFadeSpeed, GHGameState_BumperVideo::kNextFadeSpeed);
    EXPECT_LE(run.UntilNext(2.0f), 1.0f);
    EXPECT_TRUE(run.IsNextOnTop());
    EXPECT_GT(effects->m_fFadeDelay, 8.0f) << "the picture stays dark for the long delay";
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
        // The frame gives a skip that waits for the next update the chance to show as well.
        run.m_pFramework->RunFrame();
        EXPECT_GE(GHRenderEffects::GetInstance()->m_fFadeSpeed, 0.0f) << "key state " << held;
    }
    input.m_Keys[INPUTKEY_ESCAPE] = INPUTSTATE_RELEASED;
    bumper->HandleInput(&input);
    // No frame runs in between: HandleInput itself has to start the fade.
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
