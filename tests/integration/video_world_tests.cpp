// The sample movie in the running engine, offscreen: the KELVARAN_MOVIE setting makes the sample state
// play the data builder's movie; the interface pass takes its frames and draws them over the screen, so
// the movie reaches its end and the state lets the player go.
#include "ProgramProcesses.h"
#include "Rendering/MXRenderPipeline.h"
#include "Rendering/MXRendererProcess.h"
#include "SampleChecks.h"
#include "SampleEngine.h"
#include "ScopedEnv.h"
#include "TargetReadback.h"
#include "TestLog.h"
#include "Video/MXVideoClipEncoder.h"
#include "Video/MXVideoProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include <unistd.h>

namespace
{
// How near the movie's part of the presented image is to a source picture, in dB: each picture texel is
// compared with the screen texel at its centre, where the interface panel does not cover it.
double VideoWorldPsnr(const std::vector<uint8_t>& rgb, const tTargetImage& shown, uint32_t width,
                      uint32_t height)
{
    // A 4:3 picture on a 16:9 target: full height, centred.
    const float scale = float(shown.m_ulHeight) / float(height);
    const float left = (float(shown.m_ulWidth) - float(width) * scale) / 2.0f;
    const float panelRight = 470.0f * float(shown.m_ulWidth) / 1280.0f;
    const float panelBottom = 250.0f * float(shown.m_ulHeight) / 720.0f;
    double squares = 0.0;
    uint32_t count = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            const float sx = left + (float(x) + 0.5f) * scale, sy = (float(y) + 0.5f) * scale;
            if (sx < panelRight && sy < panelBottom)
                continue;
            const auto texel = shown.At(uint32_t(sx), uint32_t(sy));
            for (int c = 0; c < 3; ++c)
            {
                const double d = double(rgb[(std::size_t(y) * width + x) * 3 + c]) - double(texel[c]);
                squares += d * d;
            }
            ++count;
        }
    const double mse = squares / double(count * 3);
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}
} // namespace

TEST(VideoWorldTest, TheSampleMovieIsDrawnOverTheScreenToItsEndAndItsPlayerGoes)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv movie("KELVARAN_MOVIE", "sample");
    MXTestLog log;
    tSampleEngine engine = BootSampleEngine();
    MXFramework* framework = engine.m_pFramework;
    MXRenderPipeline* pipeline = InitializeRendering();
    ASSERT_NE(pipeline, nullptr);
    framework->SetFrameLimit(1);
    // The movie's clock is the game's, from its first frame: time it from before that.
    const float started = MXTime::GetTimeData()->m_fTotal;
    StartGame(engine.m_pResources, framework);

    auto* video = static_cast<MXVideoProcess*>(MXVideoInterface::GetInstance());
    ASSERT_NE(video, nullptr);
    ASSERT_EQ(video->GetPlayerCount(), 1u);
    MXVideoPlayerInterface* player = video->GetPlayerByIndex(0);
    ASSERT_NE(player, nullptr);
    EXPECT_STREQ(player->GetVideoName(), "sample");
    EXPECT_EQ(player->GetState(), MXVideoPlayerManagerInterface::PLAYER_PLAYING);
    EXPECT_EQ(player->GetTotalFrames(), 48u);
    EXPECT_TRUE(player->GetDrawFlag());
    // Its sound goes to a stream of the audio back end.
    MXVideoPlayerManager_Theora::tPlayerEntry* entry = video->GetPlayerManager()->FindEntry(player->GetId());
    ASSERT_NE(entry, nullptr);
    auto* sound = dynamic_cast<MXTheoraAudioCallback*>(entry->m_pClip->GetAudioInterface());
    ASSERT_NE(sound, nullptr);
    EXPECT_NE(sound->GetStream(), nullptr);

    MXRenderWindow* swapChain = pipeline->GetSwapChain();
    ASSERT_NE(swapChain, nullptr);
    MXRendererProcess* renderer = MXRendererProcess::GetInstance();
    ASSERT_NE(renderer, nullptr);
    std::vector<uint8_t> expected(128u * 96u * 3u);
    bool compared = false;
    uint32_t frames = 0, shownMost = 0;
    for (; frames < 600 && video->GetPlayerCount() != 0; ++frames)
    {
        RunSampleFrames(*framework, 1);
        if (video->GetPlayerCount() == 0)
            break;
        const uint32_t shown = video->GetPlayerByIndex(0)->GetCurFrame();
        shownMost = std::max(shownMost, shown);
        if (compared || shown < 24)
            continue;
        // Halfway: the screen shows one of the source pictures, at or after the last one counted as
        // shown (late frames are dropped without being counted), with black bars beside it.
        renderer->BeginRenderThreadAccess();
        const tTargetImage screen =
            ReadGLTexture(swapChain->m_uBackBufferTexture, swapChain->m_ulWidth, swapChain->m_ulHeight);
        renderer->EndRenderThreadAccess();
        ASSERT_GT(screen.m_ulWidth, 0u);
        double best = 0.0;
        uint32_t bestFrame = 0;
        for (uint32_t frame = 0; frame < 48; ++frame)
        {
            MXMakeSampleVideoFrame(frame, 48, 128, 96, expected.data());
            const double psnr = VideoWorldPsnr(expected, screen, 128, 96);
            if (psnr > best)
            {
                best = psnr;
                bestFrame = frame;
            }
        }
        EXPECT_GT(best, 24.0) << "frame " << bestFrame;
        EXPECT_GE(bestFrame + 1, shown);
        const auto bar = screen.At(0.05f, 0.8f);
        EXPECT_LT(int(bar[0]) + bar[1] + bar[2], 12) << "the bar left of the picture is black";
        compared = true;
    }
    EXPECT_TRUE(compared);
    EXPECT_GE(shownMost, 24u) << "the pass took the movie's frames past its middle";
    // The movie runs on the game's clock, not by frames: its two seconds are not over sooner, however many
    // frames were drawn meanwhile (the test's frames are a sixtieth of a second each, whatever the machine).
    EXPECT_GE(MXTime::GetTimeData()->m_fTotal - started, 1.9f);
    EXPECT_GE(frames, 24u);
    EXPECT_LT(frames, 200u);
    EXPECT_EQ(video->GetPlayerCount(), 0u) << "the sample state released the finished movie";
    RunSampleFrames(*framework, 1);
    EXPECT_FALSE(video->HasPlayers());

    ExpectOnlyKnownSampleWarnings(log);
    framework->Shutdown();
    delete engine.m_pResources;
}

// The program as a user starts it with the movie setting: the movie plays on its screen to its end.
TEST(VideoWorldTest, TheProgramPlaysTheSampleMovieToItsEnd)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    tProcess program =
        StartProgram({MX_KELVARAN_EXECUTABLE}, {"KELVARAN_MOVIE=sample", "KELVARAN_FRAME_LIMIT=100000",
                                                "SDL_VIDEODRIVER=offscreen", "KELVARAN_NO_DIALOGS=1"});
    tProgramReaper reaper{{&program}};
    ASSERT_GT(program.m_iPid, 0);
    EXPECT_TRUE(WaitForOutput(program, "The movie 'sample' ended after showing", deadline))
        << program.m_strOutput;
    EXPECT_EQ(StopProgram(program, deadline), 0);
    const std::size_t at = program.m_strOutput.find("ended after showing ");
    ASSERT_NE(at, std::string::npos);
    unsigned shown = 0, total = 0;
    ASSERT_EQ(
        std::sscanf(program.m_strOutput.c_str() + at, "ended after showing %u of its %u", &shown, &total), 2);
    EXPECT_EQ(total, 48u);
    EXPECT_GE(shown, 12u) << "its frames were taken for the screen";
}
