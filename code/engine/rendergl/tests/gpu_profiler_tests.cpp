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
    std::unique_ptr<MXGLDevice> m_pDevice;
};
} // namespace

TEST_F(GPUProfilerTest, AveragesAppearAfter32SamplesAndStaleMarkersLeave)
{
    MXTestLogInterface log;
    MXProfiler_GPU_GL profiler;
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
