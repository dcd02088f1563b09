// Textures reloaded while the sample pipeline draws with them: a texture-quality change unloads every
// texture and loads it again; the sample world's sky draws black meanwhile, then its cube map again, and
// never a texture that was freed.
#include "Framework/MXFramework.h"
#include "MXBootstrap.h"
#include "RenderGL/MXRenderer_GL.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXRenderPipeline.h"
#include "Rendering/MXRendererInterface.h"
#include "SampleEngine.h"
#include "StandInPipeline.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <unistd.h>
#include <vector>

namespace
{
// A texel of the sky above the sample world's horizon.
std::vector<uint8_t> SkyTexel(const MXRenderWindow& swapChain)
{
    std::vector<uint8_t> texels(static_cast<size_t>(swapChain.m_ulWidth) * swapChain.m_ulHeight * 4u);
    glGetTextureImage(swapChain.m_uBackBufferTexture, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      static_cast<GLsizei>(texels.size()), texels.data());
    const size_t at =
        (static_cast<size_t>(swapChain.m_ulHeight / 8) * swapChain.m_ulWidth + swapChain.m_ulWidth / 2) * 4u;
    return std::vector<uint8_t>(texels.begin() + at, texels.begin() + at + 4);
}
} // namespace

TEST(TextureReloadTest, AQualityChangeReloadsTheSkyWhileThePipelineDrawsIt)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleEngine engine = BootSampleEngine();
    MXFramework* framework = engine.m_pFramework;
    std::unique_ptr<MXProjectData_Core_RenderPipeline> standIn;
    if (!MXProjectData_Core_RenderPipeline::FindByName("deferred_pipeline"))
        standIn = MakeStandInPipeline();
    auto* pipeline = static_cast<MXRenderPipelineImpl*>(InitializeRendering());
    ASSERT_NE(pipeline, nullptr);
    MXRenderWindow* swapChain = pipeline->GetSwapChain();
    ASSERT_NE(swapChain, nullptr);
    framework->SetFrameLimit(2);
    StartGame(engine.m_pResources, framework);
    MXProjectData_Core_Raw_Texture* sky = MXProjectData_Core_Raw_Texture::FindByName("sky_cubemap");
    ASSERT_NE(sky, nullptr);
    // The program's frames (each updates the resource system, then draws) until the texture is bound at the
    // start and still bound at the end of a frame, bounded in time. A skip change and an explicit reload can
    // each unbind it, so one bound moment is not yet the end of the reloading.
    framework->SetFrameLimit(1);
    auto drawUntilLoaded = [&]
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline)
        {
            const bool boundBefore = sky->GetCookedHandle() != nullptr;
            framework->RunLoop();
            if (boundBefore && sky->GetCookedHandle())
                break;
        }
    };
    drawUntilLoaded();
    ASSERT_NE(sky->GetCookedHandle(), nullptr);
    const std::vector<uint8_t> colour = SkyTexel(*swapChain);
    EXPECT_GT(colour[2], colour[0] + 20) << "the blue sky";

    // Each reload frees the device texture the pipeline drew with the frame before.
    MXRendererInterface* renderer = MXRendererInterface::GetInstance();
    ASSERT_NE(renderer, nullptr);
    for (int32_t skip : {1, 0})
    {
        SCOPED_TRACE(skip);
        renderer->SetTextureMipSkip(skip);
        framework->RunLoop();
        renderer->ReloadTextures(nullptr);
        framework->RunLoop();
        drawUntilLoaded();
        ASSERT_NE(sky->GetCookedHandle(), nullptr);
        EXPECT_EQ(SkyTexel(*swapChain), colour);
    }

    framework->Shutdown();
    standIn.reset();
    delete engine.m_pResources;
}
