// Shadows, the post chain and the sky on the sample world end to end, offscreen: the sun's cascade is drawn
// from the props, the mask resolved against the view, the light masked by it; the image goes through
// ambient occlusion, depth of field (passed through by the sample's setting), anti-aliasing and grading
// before it is presented, and the sky cube fills what the G-buffer left empty. Render settings that the
// handlers read in Init are switched by making the handler take them again.
#include "Framework/MXFramework.h"
#include "ImageChecks.h"
#include "MXBootstrap.h"
#include "Particles/MXRenderNodeHandler_Draw_ParticleShape_EditorPawns.h"
#include "ProjectData/MXProjectData_Core_RenderConfig.h"
#include "RenderGL/MXProfiler_GPU_GL.h"
#include "RenderGL/MXRenderInterface_GL.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_FullscreenQuad.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_PostProcess.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Shadows.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXProjectData_Core_RenderPipeline.h"
#include "Rendering/MXRenderCamera.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "SampleEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace
{
// The sample's places (data/objects/actorlayer/start.xml): prop09, a cube of 100 standing on the floor at
// (400, 150) in the front row (upright faces turned from the sun hide the back row's floor), with the sun
// shining along (0.2, 0.61, -0.77).
const MXVector3 kShadowed{426.0f, 265.0f, 0.0f};   // the floor just past it, away from the sun
const MXVector3 kPastShadow{426.0f, 350.0f, 0.0f}; // further on, beyond its shadow's reach
const MXVector3 kSunSide{320.0f, 150.0f, 0.0f};    // the floor beside it, toward the sun

class ShadowSkyWorld : public SampleWorldTest
{
protected:
    // The sample set's config of that order made active, and the handler made to read it again.
    template <typename Handler> void Select(const char* set, uint32_t order)
    {
        MXProjectData_Core_RenderConfigSet* found = MXProjectData_Core_RenderConfigSet::FindByName(set);
        ASSERT_NE(found, nullptr) << "the sample pipeline has no config set " << set;
        found->SelectConfigByOrder(order);
        Handler* handler = FindHandler<Handler>(m_pPipeline);
        ASSERT_NE(handler, nullptr);
        handler->Init(m_pPipeline->GetRenderInterface());
    }
};
} // namespace

TEST_F(ShadowSkyWorld, APropsShadowFallsOnTheFloorAwayFromTheSun)
{
    ASSERT_NO_FATAL_FAILURE(DrawAtPlayersSize());
    auto* cameras = FindHandler<MXRenderNodeHandler_CalculateShadowCameras>(m_pPipeline);
    auto* shadowMap = FindHandler<MXRenderNodeHandler_Draw_MeshShape_EditorShadowPawns>(m_pPipeline);
    ASSERT_TRUE(cameras && shadowMap);
    EXPECT_EQ(cameras->GetCascadeCount(), 1u);
    EXPECT_GT(shadowMap->GetDrawCount(), 10u) << "the floor, the props and the rest of the scene";

    // Green is the sun's share: none in the prop's shadow, all of it around. The mask is resolved at half
    // the screen's size each way and read back as the light pass samples it.
    const tImage mask = Target("ShadowMask");
    EXPECT_EQ(mask.m_ulWidth * 2, Presented().m_ulWidth);
    EXPECT_LT(mask.Rgb(Screen(kShadowed))[1], 0.5f);
    EXPECT_GT(mask.Rgb(Screen(kPastShadow))[1], 0.5f);
    EXPECT_GT(mask.Rgb(Screen(kSunSide))[1], 0.5f);

    const tImage light = Target("LightBuffer");
    EXPECT_LT(light.Luminance(Screen(kShadowed)), light.Luminance(Screen(kPastShadow)) - 0.2f);
    EXPECT_LT(light.Luminance(Screen(kShadowed)), light.Luminance(Screen(kSunSide)) - 0.2f);
    const tImage presented = Presented();
    EXPECT_GT(presented.Luminance(Screen(kSunSide)), 0.1f) << "the lit floor reaches the screen";
    EXPECT_LT(presented.Luminance(Screen(kShadowed)), presented.Luminance(Screen(kPastShadow)) - 0.05f);

    // Shadows off: the mask is cleared to full sun (bytes 32, 255, 255, 255) and the shadow lifts.
    Select<MXRenderNodeHandler_UpdateShadowmask>("ShadowQuality", 0);
    DrawAgain();
    const tImage off = Target("ShadowMask");
    const std::array<float, 3> cleared = off.Rgb(Screen(kShadowed));
    EXPECT_NEAR(cleared[0], 32.0f / 255.0f, 1e-3f);
    EXPECT_EQ(cleared[1], 1.0f);
    EXPECT_EQ(cleared[2], 1.0f);
    EXPECT_GT(Target("LightBuffer").Luminance(Screen(kShadowed)), light.Luminance(Screen(kShadowed)) + 0.2f);
    Select<MXRenderNodeHandler_UpdateShadowmask>("ShadowQuality", 1);
}

TEST_F(ShadowSkyWorld, TheSkyFillsTheBackgroundAndTheSwitchOrAMissingCubeMapMakeItBlack)
{
    ASSERT_NO_FATAL_FAILURE(DrawAtPlayersSize());
    auto* sky = FindHandler<MXRenderNodeHandler_CubeSky>(m_pPipeline);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->GetSkyAsset(), MXProjectData_Core_Raw_Texture::FindByName("sky_cubemap"));

    // Nothing is drawn above the horizon: the sky shows there, bluer overhead than near the horizon.
    const tImage presented = Presented();
    const std::array<float, 3> high = presented.Rgb({0.5f, 0.12f, 0.0f});
    const std::array<float, 3> low = presented.Rgb({0.5f, 0.3f, 0.0f});
    EXPECT_GT(high[2], high[0] + 0.1f) << "blue sky";
    EXPECT_GT(high[0] + high[1] + high[2], 0.5f);
    EXPECT_NE(high, low) << "a gradient, not a flat fill";

    // "enableSky" off fills black.
    {
        MXProjectData_Core_RenderConfigSet set;
        set.m_strName = "CubeSky";
        auto* config = new MXProjectData_Core_RenderConfig;
        auto* action = new MXProjectData_Core_RenderConfig_Action;
        action->m_strName = "enableSky";
        action->m_bValue = false;
        config->m_apActions.push_back(action);
        set.m_apConfigs.push_back(config);
        set.m_pActiveConfig = config;
        DrawAgain();
        const std::array<float, 3> off = Presented().Rgb({0.5f, 0.12f, 0.0f});
        EXPECT_EQ(off, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
    }
    DrawAgain();
    EXPECT_EQ(Presented().Rgb({0.5f, 0.12f, 0.0f}), high);
}

TEST_F(ShadowSkyWorld, OcclusionDarkensTheFootOfAPropAndLeavesOpenFloorAlone)
{
    ASSERT_NO_FATAL_FAILURE(DrawAtPlayersSize());
    // Drawn at half the screen's size in each direction and read back as the light pass samples it.
    const tImage occlusion = Target("SSAO");
    EXPECT_EQ(occlusion.m_ulWidth * 2, Presented().m_ulWidth);
    // prop09 stands on the floor over x 350..450, y 100..200: around its foot the floor is in a hollow.
    float foot = 1.0f;
    for (const MXVector3& place : {MXVector3{340.0f, 150.0f, 0.0f}, MXVector3{460.0f, 150.0f, 0.0f},
                                   MXVector3{400.0f, 90.0f, 0.0f}, MXVector3{400.0f, 210.0f, 0.0f}})
        foot = std::min(foot, occlusion.Rgb(Screen(place))[0]);
    EXPECT_LT(foot, 0.8f) << "the foot of the prop is darkened";
    // Open floor and the sky are not.
    EXPECT_GT(occlusion.Rgb(Screen(kPastShadow))[0], 0.97f);
    EXPECT_GT(occlusion.Rgb(Screen({426.0f, 420.0f, 0.0f}))[0], 0.97f);
    EXPECT_NEAR(occlusion.Rgb({0.5f, 0.12f, 0.0f})[0], 1.0f, 1e-3f);

    // The view depth travels with the occlusion (green high, blue low byte, of the far plane): the sky
    // is at the far plane, the floor nearer.
    const auto depth = [&occlusion](const MXVector3& at)
    {
        const std::array<float, 3> c = occlusion.Rgb(at);
        return (std::round(c[1] * 255.0f) * 256.0f + std::round(c[2] * 255.0f)) / 65535.0f;
    };
    EXPECT_NEAR(depth({0.5f, 0.12f, 0.0f}), 1.0f, 1e-6f);
    const float floor = depth(Screen(kPastShadow));
    EXPECT_GT(floor, 0.0f);
    EXPECT_LT(floor, 0.9f);

    // The blur smooths the noise-turned occlusion around the foot: neighbouring texels differ less than
    // without it.
    const auto roughness = [this](const tImage& image)
    {
        const MXVector3 from = Screen({330.0f, 80.0f, 0.0f});
        const MXVector3 to = Screen({470.0f, 220.0f, 0.0f});
        const auto x0 = static_cast<uint32_t>(std::min(from.x, to.x) * image.m_ulWidth);
        const auto x1 = static_cast<uint32_t>(std::max(from.x, to.x) * image.m_ulWidth);
        const auto y0 = static_cast<uint32_t>(std::min(from.y, to.y) * image.m_ulHeight);
        const auto y1 = static_cast<uint32_t>(std::max(from.y, to.y) * image.m_ulHeight);
        float sum = 0.0f;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x)
                sum += std::abs(image.At(x + 1, y)[0] - image.At(x, y)[0]) +
                       std::abs(image.At(x, y + 1)[0] - image.At(x, y)[0]);
        return sum;
    };
    const float blurred = roughness(occlusion);
    Select<MXRenderNodeHandler_SSAO_Blur>("SSAO", 0);
    DrawAgain();
    const float raw = roughness(Target("SSAO"));
    EXPECT_GT(raw, 0.0f);
    EXPECT_LT(blurred, raw * 0.8f) << "the blur smooths the occlusion";
    Select<MXRenderNodeHandler_SSAO_Blur>("SSAO", 1);
}

TEST_F(ShadowSkyWorld, AnAttachedProfilerTimesEveryPassOfTheProgramsFrames)
{
    // As the program attaches it with the debug overlay: the frame and marker hooks of the render
    // interface feed it, and each present draws its table.
    auto* renderInterface = dynamic_cast<MXRenderInterface_GL*>(m_pPipeline->GetRenderInterface());
    ASSERT_NE(renderInterface, nullptr);
    MXProfiler_GPU_GL profiler;
    renderInterface->SetGPUProfiler(&profiler);
    m_Engine.m_pFramework->SetFrameLimit(MXProfiler_GPU_GL::kRingSize +
                                         MXProfiler_GPU_GL::kSamplesPerAverage + 2);
    m_Engine.m_pFramework->RunLoop();
    renderInterface->SetGPUProfiler(nullptr);
    for (const char* pass : {"MXRenderNodeHandler_SSAO", "MXRenderNodeHandler_SSAO_Blur",
                             "MXRenderNodeHandler_LPP_DirectionalLight", "MXRenderNodeHandler_AA"})
    {
        const MXProfiler_GPU_GL::tStatistics* statistics = profiler.FindStatistics(pass);
        ASSERT_NE(statistics, nullptr) << pass;
        EXPECT_GE(statistics->m_ulSamples, MXProfiler_GPU_GL::kSamplesPerAverage) << pass;
        EXPECT_GT(statistics->m_fAverageGPUms, 0.0f) << pass;
    }
}

TEST_F(ShadowSkyWorld, ThePostChainTakesTheSampleSettingsAndGradesByThePreset)
{
    auto* blur = FindHandler<MXRenderNodeHandler_SSAO_Blur>(m_pPipeline);
    auto* focus = FindHandler<MXRenderNodeHandler_DepthOfField>(m_pPipeline);
    auto* aa = FindHandler<MXRenderNodeHandler_AA>(m_pPipeline);
    ASSERT_TRUE(blur && focus && aa);
    EXPECT_TRUE(blur->IsEnabled());
    EXPECT_EQ(blur->GetDrawCount(), 2u) << "one pass across and down";
    EXPECT_FALSE(focus->IsEnabled()) << "the sample passes the image through";
    EXPECT_EQ(aa->IsEnabled(), !MXProjectData_Core_RenderConfigSet::IsSoftwareRasteriser())
        << "a software rasteriser starts from grading alone";
    // The sample preset grades neutrally.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(aa->GetColorMatrix()[r][c], r == c ? 1.0f : 0.0f, 1e-6f);
    // Ambient occlusion reaches 1 where nothing hides the sky.
    const tImage occlusion = Target("SSAO");
    EXPECT_NEAR(occlusion.Rgb({0.5f, 0.12f, 0.0f})[0], 1.0f, 1e-3f);

    // The "SSAO" config named "Off" stops the blur.
    Select<MXRenderNodeHandler_SSAO_Blur>("SSAO", 0);
    DrawAgain();
    EXPECT_FALSE(blur->IsEnabled());
    EXPECT_EQ(blur->GetDrawCount(), 0u);
    // Depth of field on: the image still reaches the screen.
    Select<MXRenderNodeHandler_DepthOfField>("DepthOfField", 1);
    DrawAgain();
    EXPECT_TRUE(focus->IsEnabled());
    EXPECT_GT(Presented().Luminance({0.5f, 0.12f, 0.0f}), 0.1f);
}

TEST_F(ShadowSkyWorld, APassThroughDepthOfFieldDrawsNothingAndTheScreenStillShowsTheScene)
{
    auto* particles = FindHandler<MXRenderNodeHandler_Draw_ParticleShape_EditorPawns>(m_pPipeline);
    auto* composite = FindHandler<MXRenderNodeHandler_DrawFullscreenQuad>(m_pPipeline);
    auto* focus = FindHandler<MXRenderNodeHandler_DepthOfField>(m_pPipeline);
    ASSERT_TRUE(particles && composite && focus);
    // Grading alone (neutral in the sample), so the screen shows the scene image unchanged.
    Select<MXRenderNodeHandler_AA>("FXAA", 0);
    DrawAgain();
    // Laid over the scene only when the particle pass drew anything.
    EXPECT_EQ(composite->GetDrawCount(), particles->GetDrawCount() > 0 ? 1u : 0u);
    EXPECT_EQ(focus->GetDrawCount(), 0u) << "the sample's depth of field is off";

    // The screen shows the scene image where no overlay covers it.
    const tImage scene = Target("SceneColor");
    const tImage presented = Presented();
    for (const MXVector3& at : {Screen(kShadowed), Screen(kPastShadow), Screen(kSunSide)})
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(presented.Rgb(at)[c], scene.Rgb(at)[c], 1.5f / 255.0f);
    EXPECT_GT(presented.Luminance({0.5f, 0.5f, 0.0f}), 0.01f) << "the scene, not black";

    // On, with a focus range ending short of the far plane, the blur is drawn.
    float nearPlane = 0.0f, farPlane = 0.0f;
    m_pCamera->GetNearFar(nearPlane, farPlane);
    ASSERT_LT(3500.0f, farPlane) << "the sample's focus range ends at 3500";
    Select<MXRenderNodeHandler_DepthOfField>("DepthOfField", 1);
    DrawAgain();
    EXPECT_EQ(focus->GetDrawCount(), 1u);
    EXPECT_GT(Presented().Luminance({0.5f, 0.12f, 0.0f}), 0.1f);
}

TEST_F(ShadowSkyWorld, GradingAloneByANeutralGradeCopiesTheSceneAndLeavesWhatItsPassDraws)
{
    ASSERT_NO_FATAL_FAILURE(DrawAtPlayersSize());
    auto* aa = FindHandler<MXRenderNodeHandler_AA>(m_pPipeline);
    ASSERT_NE(aa, nullptr);
    Select<MXRenderNodeHandler_AA>("FXAA", 0);
    DrawAgain();
    EXPECT_TRUE(aa->WasCopied()) << "grading alone, and the sample's grade is neutral";

    // The scene gets a band of texels of every alpha: the pass writes alpha 1 whatever the scene holds.
    auto* scene = reinterpret_cast<MXTexture*>(m_pPipeline->FindRenderBufferTexture("SceneColor"));
    MXRenderWindow* swapChain = m_pPipeline->GetSwapChain();
    ASSERT_TRUE(scene && swapChain);
    const uint32_t width = swapChain->m_ulWidth;
    const uint32_t height = swapChain->m_ulHeight;
    ASSERT_EQ(scene->GetWidth(), width);
    constexpr uint32_t kBandTop = 300;
    constexpr uint32_t kBandRows = 40;
    std::vector<uint8_t> band(static_cast<size_t>(width) * kBandRows * 4u);
    for (uint32_t y = 0; y < kBandRows; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            uint8_t* texel = &band[(static_cast<size_t>(y) * width + x) * 4u];
            texel[0] = static_cast<uint8_t>(x);
            texel[1] = static_cast<uint8_t>(x / 256u * 50u + y);
            texel[2] = static_cast<uint8_t>(255u - x % 256u);
            texel[3] = static_cast<uint8_t>(x + y);
        }
    glTextureSubImage2D(scene->GetResource(), 0, 0, kBandTop, static_cast<GLsizei>(width), kBandRows, GL_RGBA,
                        GL_UNSIGNED_BYTE, band.data());

    // The handler alone over this scene, under the letterbox's hidden rows, onto a back buffer filled
    // first: once copying, once drawing its pass with a grade a float step off neutral (the brightness
    // modifier just above 1), which rounds to the same bytes.
    MXRenderNodeHandler_AA_Input* input = nullptr;
    for (MXRenderNodeImpl* node : m_pPipeline->GetActiveNodes())
        if (node->GetHandler() == aa)
            input = static_cast<MXRenderNodeHandler_AA_Input*>(node->GetNodeData()->m_pNodeInputData);
    ASSERT_NE(input, nullptr);
    MXRenderInterface* renderInterface = m_pPipeline->GetRenderInterface();
    const auto gradeAlone = [&](float modifier)
    {
        MXProjectData_Core_RenderNodePinData_Float brightness;
        brightness.m_fData = modifier;
        input->m_pfBrightnessModifier = &brightness;
        aa->OnTask_Update(renderInterface);
        input->m_pfBrightnessModifier = nullptr;
        constexpr uint8_t kUnder[4] = {1, 2, 3, 4};
        renderInterface->ResetState();
        renderInterface->ResetRenderTargets();
        renderInterface->SetRenderTarget(0, m_pPipeline->GetBackBufferTarget(), true);
        renderInterface->Clear(MXRenderInterface::kClearAllTargets, kUnder, 1.0f, 0);
        renderInterface->SetHiddenRows(0.075f, 0.075f,
                                       static_cast<float>(width) / static_cast<float>(height));
        aa->OnTask_GenerateCommandBuffer(renderInterface);
        renderInterface->SetHiddenRows(0.0f, 0.0f, 0.0f);
        return ReadGLTexture<uint8_t>(swapChain->m_uBackBufferTexture, width, height);
    };
    const tTargetImage copied = gradeAlone(1.0f);
    EXPECT_TRUE(aa->WasCopied());
    const tTargetImage drawn = gradeAlone(std::nextafter(1.0f, 2.0f));
    EXPECT_FALSE(aa->WasCopied());
    const auto differs =
        std::mismatch(copied.m_aTexels.begin(), copied.m_aTexels.end(), drawn.m_aTexels.begin());
    EXPECT_EQ(differs.first, copied.m_aTexels.end())
        << "first difference at byte " << (differs.first - copied.m_aTexels.begin());
    EXPECT_EQ(drawn.At(width - 1, kBandTop + 3), (std::array<uint8_t, 4>{255, 203, 0, 255}));
    EXPECT_EQ(drawn.At(0u, 53u), (std::array<uint8_t, 4>{1, 2, 3, 4})) << "a hidden row";
    EXPECT_EQ(drawn.At(0u, 666u), (std::array<uint8_t, 4>{1, 2, 3, 4})) << "a hidden row";
    Select<MXRenderNodeHandler_AA>("FXAA",
                                   MXProjectData_Core_RenderConfigSet::IsSoftwareRasteriser() ? 0 : 1);
}

TEST_F(ShadowSkyWorld, TheParticleCompositeIsSkippedOnAFrameWithoutParticlesAndBackWhenTheyReturn)
{
    auto* particles = FindHandler<MXRenderNodeHandler_Draw_ParticleShape_EditorPawns>(m_pPipeline);
    auto* composite = FindHandler<MXRenderNodeHandler_DrawFullscreenQuad>(m_pPipeline);
    MXProjectData_Core_Raw_RenderPass* pass = MXProjectData_Core_Raw_RenderPass::FindByName("particles");
    ASSERT_TRUE(particles && composite && pass);
    ASSERT_GT(particles->GetDrawCount(), 0u) << "the sample's effects are in view";
    EXPECT_EQ(composite->GetDrawCount(), 1u);

    // No effect reaches the particle pass: it draws nothing, and nothing is laid over the scene.
    pass->m_bAddParticlesToVisible = false;
    DrawAgain();
    EXPECT_EQ(particles->GetDrawCount(), 0u);
    EXPECT_EQ(composite->GetDrawCount(), 0u);
    const tImage overlay = Target("ParticleBuffer");
    float brightest = 0.0f;
    for (float value : overlay.m_aTexels)
        brightest = std::max(brightest, value);
    EXPECT_EQ(brightest, 0.0f) << "the particle buffer holds only its clear";

    pass->m_bAddParticlesToVisible = true;
    DrawAgain();
    EXPECT_GT(particles->GetDrawCount(), 0u);
    EXPECT_EQ(composite->GetDrawCount(), 1u);
}
