// The program's frame end to end, offscreen: the real start-up on the sample game folder creates the
// renderer from the sample data's "deferred_pipeline", renders and presents each frame, and what it
// presented is read back from the swap chain's back buffer.
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "Framework/MXTime.h"
#include "HeapInUse.h"
#include "MXBootstrap.h"
#include "MessageSystem/MXMessageInterface.h"
#include "Reflection/MXReflectionInterface.h"
#include "RenderGL/MXCompiledShaderPass_GL.h"
#include "RenderGL/MXGLDevice.h"
#include "RenderGL/MXRenderer_GL.h"
#include "Rendering/MXProjectData_Core_Shader.h"
#include "Rendering/MXRenderNode.h"
#include "Rendering/MXRenderPipeline.h"
#include "Rendering/MXRendererInterface.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "TestLog.h"

#include "StandInPipeline.h"

#include "SampleChecks.h"
#include "SampleEngine.h"
#include <epoxy/gl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <tuple>
#include <unistd.h>
#include <vector>

TEST(FrameTest, StartUpRendersTheSamplePipelineOffscreenForAHundredFrames)
{
    const tPlayersPictureSize playersSize; // it checks the default output size
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleEngine engine = BootSampleEngine();
    MXResourceSystem_Impl* resources = engine.m_pResources;
    MXFramework* framework = engine.m_pFramework;

    std::unique_ptr<MXProjectData_Core_RenderPipeline> standIn;
    if (!MXProjectData_Core_RenderPipeline::FindByName("deferred_pipeline"))
        standIn = MakeStandInPipeline();
    MXTestLogInterface log;
    auto* pipeline = static_cast<MXRenderPipelineImpl*>(InitializeRendering());
    ASSERT_NE(pipeline, nullptr);
    ASSERT_NE(pipeline->GetInstance(), nullptr) << "the sample data has no \"deferred_pipeline\"";
    for (MXRenderNodeImpl* node : pipeline->GetActiveNodes())
        EXPECT_NE(node->GetHandler(), nullptr) << node->GetNodeType();
    MXRenderWindow* swapChain = pipeline->GetSwapChain();
    ASSERT_NE(swapChain, nullptr);
    EXPECT_EQ(swapChain->m_ulWidth, 1280u);
    EXPECT_EQ(swapChain->m_ulHeight, 720u);

    RunSampleFrames(*framework, 100);
    EXPECT_EQ(swapChain->m_uqPresents, 100u);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, ""), 0) << "the frames rendered with warnings";

    ExpectSampleFrame(*swapChain);

    framework->Shutdown();
    standIn.reset();
    delete resources;
}

namespace
{
// The anisotropy of every default-filtered sampler of the bound shader passes.
std::vector<float> BoundDefaultSamplerAnisotropy()
{
    std::vector<void*> references;
    MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(
        references, MXCompiledShaderPass_Ref::GetReflectedDataType(), false);
    std::vector<float> levels;
    for (void* object : references)
    {
        MXRefPtr<MXCompiledShaderPass> pass =
            static_cast<MXCompiledShaderPass_Ref*>(object)->PeekCompiledPass();
        if (!pass)
            continue;
        const auto& gl = static_cast<const MXCompiledShaderPass_GL&>(*pass);
        for (uint32_t table : {MXCompiledShaderPass_GL::kTableVertex, MXCompiledShaderPass_GL::kTablePixel})
            for (const auto& sampler : gl.GetStage(table).m_apSamplers)
            {
                if (!sampler || sampler->m_eFilter != FILTER_DEFAULT)
                    continue;
                GLfloat level = 0.0f;
                glGetSamplerParameterfv(sampler->GetSamplerObject(), GL_TEXTURE_MAX_ANISOTROPY, &level);
                levels.push_back(level);
            }
    }
    return levels;
}
} // namespace

// A changed anisotropy is adopted at the next frame and reaches the samplers of every bound pass.
TEST(FrameTest, AChangedAnisotropyReachesTheBoundPassesSamplersAtTheNextFrame)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleEngine engine = BootSampleEngine();
    MXFramework* framework = engine.m_pFramework;
    ASSERT_NE(InitializeRendering(), nullptr);
    // Every frame updates every process, as the program's loop has it: on the start-up's clock a frame
    // that follows the last by less than its least step runs no process, which a fast build's frames do.
    MXTime::GetTimeData()->m_fMinStep = 0.0f;
    framework->RunFrame();
    MXRendererInterface* renderer = MXRendererInterface::GetInstance();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetAnisotropy(), 2);
    // The passes were bound within the device's limit (1 on the software rasteriser); lifted for the rest,
    // as a hardware device has it.
    MXGLDevice* device = MXGLDevice::GetInstance();
    ASSERT_NE(device, nullptr);
    const uint32_t limit = device->GetMaxSamplerAnisotropy();
    const std::vector<float> before = BoundDefaultSamplerAnisotropy();
    ASSERT_FALSE(before.empty()) << "the sample's passes sample nothing with the default filter";
    EXPECT_THAT(before, testing::Each(static_cast<float>(std::min(2u, limit))));
    device->SetMaxSamplerAnisotropy(16);

    renderer->SetAnisotropy(8);
    EXPECT_EQ(renderer->GetAnisotropy(), 2) << "adopted only at the next update";
    EXPECT_THAT(BoundDefaultSamplerAnisotropy(), testing::Each(static_cast<float>(std::min(2u, limit))));
    framework->RunFrame();
    EXPECT_EQ(renderer->GetAnisotropy(), 8);
    const std::vector<float> after = BoundDefaultSamplerAnisotropy();
    EXPECT_EQ(after.size(), before.size());
    EXPECT_THAT(after, testing::Each(8.0f));

    // Changed and changed back within a frame, as a player steps through the options' list and back: the
    // level asked for last is the one drawn.
    renderer->SetAnisotropy(4);
    renderer->SetAnisotropy(8);
    framework->RunFrame();
    EXPECT_EQ(renderer->GetAnisotropy(), 8);
    EXPECT_THAT(BoundDefaultSamplerAnisotropy(), testing::Each(8.0f));

    device->SetMaxSamplerAnisotropy(limit);
    framework->Shutdown();
    delete engine.m_pResources;
}

// Offscreen, every present hands its frame to the driver: a software rasteriser that is never handed one
// keeps the draws of every frame, and the heap grows frame by frame.
TEST(FrameTest, OffscreenFramesLeaveTheHeapAsTheyFoundIt)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleEngine engine = BootSampleEngine();
    MXFramework* framework = engine.m_pFramework;
    std::unique_ptr<MXProjectData_Core_RenderPipeline> standIn;
    if (!MXProjectData_Core_RenderPipeline::FindByName("deferred_pipeline"))
        standIn = MakeStandInPipeline();
    ASSERT_NE(InitializeRendering(), nullptr);
    MXRenderer_GL* renderer = MXRenderer_GL::GetInstance();
    ASSERT_NE(renderer, nullptr);
    const bool paced = renderer->GetPacedPresents();
    renderer->SetPacedPresents(false);

    // As the program runs: the start state's world, every process every frame. Past the first frames'
    // pools and caches, the frames of the sample hold nothing more.
    framework->SetFrameLimit(100);
    StartGame(engine.m_pResources, framework);
    const std::size_t before = HeapInUse();
    constexpr uint64_t kFrames = 150;
    framework->SetFrameLimit(kFrames);
    framework->RunLoop();
    const std::size_t after = HeapInUse();
    const double growthPerFrame =
        (static_cast<double>(after) - static_cast<double>(before)) / static_cast<double>(kFrames);
    // A frame kept by the driver is some 150 KB here; what stays is allocator noise.
    EXPECT_LT(growthPerFrame, 32768.0)
        << "bytes per frame; " << before << " bytes in use before, " << after << " after";

    renderer->SetPacedPresents(paced);
    framework->Shutdown();
    standIn.reset();
    delete engine.m_pResources;
}
