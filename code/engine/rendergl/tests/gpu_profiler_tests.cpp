// The GPU profiler on GL timestamp queries, on an offscreen device.
#include "FatalSetting.h"
#include "RenderGL/MXGLDevice.h"
#include "RenderGL/MXProfiler_GPU_GL.h"
#include "TestLog.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

namespace
{
class GPUProfilerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        m_pDevice = MXGLDevice::Create(false, error);
        ASSERT_TRUE(m_pDevice) << error;
    }
    // One frame with the given markers, each around a clear.
    void Frame(MXProfiler_GPU_GL& profiler, std::initializer_list<const char*> markers)
    {
        profiler.BeginFrame();
        for (const char* name : markers)
        {
            profiler.BeginPass(name);
            glClear(GL_COLOR_BUFFER_BIT);
            profiler.EndPass(name);
        }
        profiler.EndFrame();
        profiler.Report();
    }
    void ExpectAveragesAndStaleMarkers(bool waitPerPass);
    std::unique_ptr<MXGLDevice> m_pDevice;
};
} // namespace

TEST_F(GPUProfilerTest, AveragesAppearAfter32SamplesAndStaleMarkersLeave)
{
    // Both forms: timestamp queries, and waiting for the device at each marker.
    for (const bool waitPerPass : {false, true})
    {
        SCOPED_TRACE(waitPerPass ? "waiting per pass" : "timestamps");
        ExpectAveragesAndStaleMarkers(waitPerPass);
    }
}

TEST_F(GPUProfilerTest, EachPassIsChargedWithItsOwnWork)
{
    // On a software rasteriser nothing is drawn before a flush: a pass whose work is only queued must still
    // be charged with it, not the pass that happens to flush.
    GLuint target = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &target);
    glTextureStorage2D(target, 1, GL_RGBA8, 4096, 4096);
    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, target, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, 4096, 4096);
    MXProfiler_GPU_GL profiler;
    for (uint32_t frame = 0; frame < MXProfiler_GPU_GL::kRingSize + MXProfiler_GPU_GL::kSamplesPerAverage;
         ++frame)
    {
        profiler.BeginFrame();
        profiler.BeginPass("Heavy");
        for (int i = 0; i < 8; ++i)
        {
            glClearColor(0.1f * static_cast<float>(i), 0.5f, 0.25f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        profiler.EndPass("Heavy");
        profiler.BeginPass("Flush");
        glFlush();
        profiler.EndPass("Flush");
        profiler.EndFrame();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &target);
    const MXProfiler_GPU_GL::tStatistics* heavy = profiler.FindStatistics("Heavy");
    const MXProfiler_GPU_GL::tStatistics* flush = profiler.FindStatistics("Flush");
    ASSERT_TRUE(heavy && flush);
    EXPECT_GT(heavy->m_fAverageGPUms, 4.0f * flush->m_fAverageGPUms)
        << "heavy " << heavy->m_fAverageGPUms << " ms, flush " << flush->m_fAverageGPUms << " ms";
}

void GPUProfilerTest::ExpectAveragesAndStaleMarkers(bool waitPerPass)
{
    MXTestLogInterface log;
    MXProfiler_GPU_GL profiler(waitPerPass);
    // Results of a frame are read when the ring returns to its record.
    const uint32_t lag = MXProfiler_GPU_GL::kRingSize;
    for (uint32_t frame = 0; frame < lag + 31; ++frame)
        Frame(profiler, {"Shadows", "Lighting"});
    const MXProfiler_GPU_GL::tStatistics* shadows = profiler.FindStatistics("Shadows");
    ASSERT_NE(shadows, nullptr);
    EXPECT_EQ(shadows->m_ulSamples, 31u);
    EXPECT_EQ(shadows->m_fAverageCPUms, 0.0f); // no average before the 32nd sample
    Frame(profiler, {"Shadows", "Lighting"});
    shadows = profiler.FindStatistics("Shadows");
    EXPECT_EQ(shadows->m_ulSamples, 32u);
    EXPECT_GT(shadows->m_fAverageCPUms, 0.0f);
    EXPECT_GE(shadows->m_fAverageGPUms, 0.0f);
    EXPECT_TRUE(shadows->m_afCPUSamples.empty());

    // "Lighting" stops being measured: its last sample is read `lag` frames later, and it leaves the table
    // once 100 frames have passed after that.
    for (uint32_t frame = 0; frame < lag + MXProfiler_GPU_GL::kStaleFrames - 1; ++frame)
        Frame(profiler, {"Shadows"});
    EXPECT_NE(profiler.FindStatistics("Lighting"), nullptr);
    for (uint32_t frame = 0; frame < 3; ++frame)
        Frame(profiler, {"Shadows"});
    EXPECT_EQ(profiler.FindStatistics("Lighting"), nullptr);
    EXPECT_NE(profiler.FindStatistics("Shadows"), nullptr);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "Failed to get"), 0);
}

TEST_F(GPUProfilerTest, EndingAnotherThanTheInnermostMarkerIsFatal)
{
    MXProfiler_GPU_GL profiler;
    profiler.BeginFrame();
    profiler.BeginPass("Shadows");
    profiler.BeginPass("Lighting");
    MX_EXPECT_FATAL_THROWN(profiler.EndPass("Shadows"), "GPU Profiling markers don't match");
    profiler.EndPass("Lighting");
    profiler.EndPass("Shadows");
    profiler.EndFrame();
}
