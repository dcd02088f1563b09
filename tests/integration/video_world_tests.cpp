// The sample movie in the running engine, offscreen: the KELVARAN_MOVIE setting makes the sample state
// play the data builder's movie; each frame the test stands in for the interface draw pass, asks the player
// for its texture set and reads the uploaded picture back; at its end the state lets the player go.
#include "RenderGL/MXTexture.h"
#include "Rendering/MXRendererProcess.h"
#include "SampleChecks.h"
#include "SampleEngine.h"
#include "ScopedEnv.h"
#include "TestLog.h"
#include "Video/MXVideoClipEncoder.h"
#include "Video/MXVideoProcess.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include <unistd.h>

namespace
{
double VideoWorldPsnr(const std::vector<uint8_t>& rgb, const std::vector<uint8_t>& rgba)
{
    double squares = 0.0;
    const std::size_t pixels = rgb.size() / 3;
    for (std::size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c)
        {
            const double d = double(rgb[i * 3 + c]) - double(rgba[i * 4 + c]);
            squares += d * d;
        }
    const double mse = squares / double(pixels * 3);
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}
} // namespace

TEST(VideoWorldTest, TheSampleMoviePlaysIntoItsTexturesAndItsPlayerGoesAtTheEnd)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv movie("KELVARAN_MOVIE", "sample");
    MXTestLog log;
    tSampleEngine engine = BootSampleEngine();
    MXFramework* framework = engine.m_pFramework;
    ASSERT_NE(InitializeRendering(), nullptr);
    framework->SetFrameLimit(1);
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

    MXRendererProcess* renderer = MXRendererProcess::GetInstance();
    ASSERT_NE(renderer, nullptr);
    std::vector<uint8_t> expected(128u * 96u * 3u);
    std::vector<uint8_t> texels(128u * 96u * 4u);
    bool compared = false;
    uint32_t frames = 0;
    for (; frames < 600 && video->GetPlayerCount() != 0; ++frames)
    {
        RunSampleFrames(*framework, 1);
        if (video->GetPlayerCount() == 0)
            break;
        renderer->BeginRenderThreadAccess();
        MXVideoTextureSet* set = player->GetTextureSetToDraw();
        ASSERT_NE(set, nullptr);
        ASSERT_NE(set->m_pTexture, nullptr);
        const uint32_t shown = player->GetCurFrame();
        // Halfway: the picture just uploaded is one of the source pictures, at or after the last one
        // counted as shown (late frames are dropped without being counted).
        if (!compared && shown >= 24)
        {
            auto* texture = static_cast<MXTexture*>(set->m_pTexture);
            EXPECT_EQ(texture->GetWidth(), 128u);
            EXPECT_EQ(texture->GetHeight(), 96u);
            glGetTextureImage(texture->GetResource(), 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(texels.size()),
                              texels.data());
            double best = 0.0;
            uint32_t bestFrame = 0;
            for (uint32_t frame = 0; frame < 48; ++frame)
            {
                MXMakeSampleVideoFrame(frame, 48, 128, 96, expected.data());
                const double psnr = VideoWorldPsnr(expected, texels);
                if (psnr > best)
                {
                    best = psnr;
                    bestFrame = frame;
                }
            }
            EXPECT_GT(best, 28.0) << "frame " << bestFrame;
            EXPECT_GE(bestFrame + 1, shown);
            compared = true;
        }
        renderer->EndRenderThreadAccess();
    }
    EXPECT_TRUE(compared);
    // Two seconds of movie at 60 frames a second, and the frame that notices the end.
    EXPECT_GE(frames, 110u);
    EXPECT_LT(frames, 200u);
    EXPECT_EQ(video->GetPlayerCount(), 0u) << "the sample state released the finished movie";
    RunSampleFrames(*framework, 1);
    EXPECT_FALSE(video->HasPlayers());

    ExpectOnlyKnownSampleWarnings(log);
    framework->Shutdown();
    delete engine.m_pResources;
}
