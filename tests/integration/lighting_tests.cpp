// The lit sample world end to end, offscreen: the real start-up on the sample game folder lights the
// G-buffer with the sample's lighting preset (the sun), its point and spot lights and its fog, and leaves
// the light-exclusion box unlit. The light buffer and the presented image are read back where the camera
// puts the props, the lamps' pools and the box; quality levels are switched by render config sets and the
// frames drawn again.
#include "Animation/MXAnimGraph.h"
#include "Framework/MXFramework.h"
#include "ImageChecks.h"
#include "MXBootstrap.h"
#include "ProjectData/MXProjectData_Core_RenderConfig.h"
#include "RenderGL/MXCompiledShaderPass_GL.h"
#include "RenderGL/MXRenderer_GL.h"
#include "RenderGL/MXTexture.h"
#include "Rendering/Handlers/MXHandlerAssets.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Lighting.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXLightExclusion.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderNode.h"
#include "Rendering/MXRenderPipeline.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "SampleChecks.h"
#include "SampleEngine.h"
#include "TestLog.h"
#include "WorldChecks.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorldImpl.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <unistd.h>
#include <vector>

namespace
{
// While it lives, the sample pipeline's config set of that name has the config whose order is the value
// active (the sample's "quality" levels are their orders); the lighting passes read it every update.
struct tQualitySet
{
    tQualitySet(const char* name, uint32_t value)
    {
        m_pSet = MXProjectData_Core_RenderConfigSet::FindByName(name);
        EXPECT_NE(m_pSet, nullptr) << "the sample pipeline has no config set " << name;
        if (!m_pSet)
            return;
        m_pSaved = m_pSet->GetActiveConfig();
        m_pSet->SelectConfigByOrder(value);
    }
    ~tQualitySet()
    {
        if (m_pSet)
            m_pSet->m_pActiveConfig = m_pSaved;
    }
    MXProjectData_Core_RenderConfigSet* m_pSet = nullptr;
    MXProjectData_Core_RenderConfig* m_pSaved = nullptr;
};

// The lit sample, 60 frames in.
class LitWorld : public SampleWorldImageTest
{
protected:
    // The swaying chain moves between draws; held on its widest lean it stays put from frame to frame.
    void HoldTheChain()
    {
        auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
        MXActorEntry* chain = world ? FindActorOfEntry(*world, "chain") : nullptr;
        auto* animation = chain ? chain->GetComponent<MXActorComponent_AnimationGraph>() : nullptr;
        ASSERT_TRUE(animation && animation->GetGraph());
        animation->GetGraph()->SwitchToState(animation->GetGraph()->GetState(1));
        RunSampleFrames(*m_Engine.m_pFramework, 90);
    }

    tImage Light() const { return Target("LightBuffer"); }

    // The node of a handler drawn again alone, over the targets its frame left, and waited out.
    void DrawAlone(MXRenderNodeHandler* handler)
    {
        MXRenderInterface* renderInterface = m_pPipeline->GetRenderInterface();
        for (MXRenderNodeImpl* node : m_pPipeline->GetActiveNodes())
            if (node->GetHandler() == handler)
            {
                node->BeginGenerate({renderInterface});
                node->GenerateCommandBuffer(renderInterface);
            }
        glFinish();
    }

    // The same with the depth and stencil states the device binds for a pass changed by `change` (the
    // interface binds every pass afresh after the change), then put back.
    template <typename Change>
    void DrawAloneWith(MXRenderNodeHandler* handler, MXCompiledShaderPass* pass, Change change)
    {
        auto* device = dynamic_cast<MXCompiledShaderPass_GL*>(pass);
        ASSERT_NE(device, nullptr);
        MXStateGroupDepthStencil& state = device->GetDepthStencil();
        const MXStateGroupDepthStencil saved = state;
        change(state);
        state.Commit();
        m_pPipeline->GetRenderInterface()->ResetState();
        DrawAlone(handler);
        state = saved;
        state.Commit();
        m_pPipeline->GetRenderInterface()->ResetState();
    }

    // Every texel of a pipeline buffer set to one colour.
    void Fill(const char* name, const std::array<uint8_t, 4>& colour)
    {
        auto* texture = reinterpret_cast<MXTexture*>(m_pPipeline->FindRenderBufferTexture(name));
        ASSERT_NE(texture, nullptr) << name;
        glClearTexImage(texture->GetResource(), 0, GL_RGBA, GL_UNSIGNED_BYTE, colour.data());
    }

    // The stencil of a depth-stencil buffer, row 0 at the top.
    std::vector<uint8_t> Stencil(const char* name) const
    {
        auto* texture = reinterpret_cast<MXTexture*>(m_pPipeline->FindRenderBufferTexture(name));
        EXPECT_NE(texture, nullptr) << name;
        if (!texture)
            return {};
        std::vector<uint32_t> packed(static_cast<size_t>(texture->GetWidth()) * texture->GetHeight());
        glGetTextureImage(texture->GetResource(), 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
                          static_cast<GLsizei>(packed.size() * sizeof(uint32_t)), packed.data());
        std::vector<uint8_t> stencil(packed.size());
        for (size_t i = 0; i < packed.size(); ++i)
            stencil[i] = static_cast<uint8_t>(packed[i] & 0xFFu);
        return stencil;
    }
};

// A stencil test no pixel passes.
void FailEveryStencilTest(MXStateGroupDepthStencil& state)
{
    state.m_bStencil = true;
    state.m_eStencilComparisonFunc_Front = COMPARISON_NEVER;
    state.m_eStencilComparisonFunc_Back = COMPARISON_NEVER;
}

// The sample's places (data/objects/actorlayer/start.xml).
const MXVector3 kNearCubeTop{600.0f, 400.0f, 100.0f};  // prop12, a plain cube in the front row
const MXVector3 kNearCubeFront{600.0f, 450.0f, 50.0f}; // its face toward the camera, away from the sun
const MXVector3 kFarCubeTop{500.0f, -200.0f, 100.0f};  // prop05, the same cube in the back row
const MXVector3 kWarmPool{-450.0f, 650.0f, 0.0f};      // the floor under the warm lamp
const MXVector3 kNegativePool{450.0f, 650.0f, 0.0f};   // under the negative lamp
const MXVector3 kOpenFloor{0.0f, 650.0f, 0.0f};        // between them, out of both lamps' reach
const MXVector3 kExcluded{900.0f, 150.0f, 100.0f};     // on the exclusion box's far face
const MXVector3 kBesideExcluded{700.0f, 150.0f, 100.0f};
} // namespace

TEST_F(LitWorld, TheSunLightsFacesTurnedToItAndThePassesTakeThePresetAndTheLights)
{
    auto* directional = FindHandler<MXRenderNodeHandler_LPP_DirectionalLight>(m_pPipeline);
    auto* lights = FindHandler<MXRenderNodeHandler_Draw_LightShape_EditorPawns>(m_pPipeline);
    auto* ambient = FindHandler<MXRenderNodeHandler_LPP_Ambient>(m_pPipeline);
    auto* exclusion = FindHandler<MXRenderNodeHandler_LPP_LightExclusionVolumes>(m_pPipeline);
    ASSERT_TRUE(directional && lights && ambient && exclusion);
    // The sun's X axis (yaw -71.7, roll -50.4) and its colour times 0.9.
    EXPECT_NEAR(directional->GetLightDirection().x, 0.2f, 0.01f);
    EXPECT_NEAR(directional->GetLightDirection().y, 0.606f, 0.01f);
    EXPECT_NEAR(directional->GetLightDirection().z, -0.77f, 0.01f);
    EXPECT_NEAR(directional->GetLightColor().x, 0.9f, 1e-4f);
    EXPECT_EQ(lights->GetDrawCount(), 4u) << "three point lights and the spot light";
    EXPECT_TRUE(ambient->HasDrawn());
    ASSERT_EQ(exclusion->GetVolumes().size(), 1u);
    EXPECT_EQ(exclusion->GetVolumes()[0].m_vMin, MXVector3(850.0f, 150.0f, 50.0f));
    EXPECT_EQ(exclusion->GetDrawCount(), 1u);

    const tImage light = Light();
    const tImage presented = Presented();
    EXPECT_GT(light.Luminance(Screen(kNearCubeTop)), 0.5f);
    EXPECT_LT(light.Luminance(Screen(kNearCubeFront)), 0.05f) << "turned away from the sun";
    EXPECT_GT(presented.Luminance(Screen(kNearCubeTop)), presented.Luminance(Screen(kNearCubeFront)) + 0.1f);
}

TEST_F(LitWorld, APointLightsPoolShowsOnTheFloorANegativeOneDarkensAndTheExclusionBoxStaysUnlit)
{
    const tImage light = Light();
    const float open = light.Luminance(Screen(kOpenFloor));
    EXPECT_GT(open, 0.3f) << "the sun on the floor";
    EXPECT_GT(light.Luminance(Screen(kWarmPool)), open + 0.5f);
    EXPECT_LT(light.Luminance(Screen(kNegativePool)), open - 0.2f);
    // The pool fades with distance: halfway to the edge of the lamp's reach it is weaker than under it.
    EXPECT_LT(light.Luminance(Screen({-450.0f + 150.0f, 650.0f, 0.0f})), light.Luminance(Screen(kWarmPool)));
    const tImage presented = Presented();
    EXPECT_GT(presented.Luminance(Screen(kWarmPool)), presented.Luminance(Screen(kOpenFloor)));

    EXPECT_LT(light.Luminance(Screen(kExcluded)), 0.01f) << "the box's footprint is masked";
    EXPECT_GT(light.Luminance(Screen(kBesideExcluded)), 0.3f);
}

TEST_F(LitWorld, FogDarkensDistantPropsAndEachQualityLevelRenders)
{
    // The highest levels first: a software rasteriser starts from lower ones.
    tQualitySet ambientHigh("ALQuality", 2);
    tQualitySet directionalHigh("DLQuality", 1);
    HoldTheChain();
    const tImage lightHigh = Light();
    const tImage foggy = Presented();
    const float fogRatio = foggy.Luminance(Screen(kFarCubeTop)) / foggy.Luminance(Screen(kNearCubeTop));
    EXPECT_LT(fogRatio, 0.95f) << "the far cube is darker";

    // Ambient quality 0 leaves the fog out: the far cube keeps more of its brightness; where nothing was
    // drawn the sky is the same.
    {
        tQualitySet low("ALQuality", 0);
        DrawAgain();
        const tImage clear = Presented();
        EXPECT_GT(clear.Luminance(Screen(kFarCubeTop)) / clear.Luminance(Screen(kNearCubeTop)),
                  fogRatio + 0.02f);
        EXPECT_EQ(clear.Rgb({0.5f, 0.15f, 0.0f}), foggy.Rgb({0.5f, 0.15f, 0.0f})) << "the sky is the same";
    }
    {
        tQualitySet medium("ALQuality", 1);
        DrawAgain();
        EXPECT_NE(Presented().Rgb(Screen(kNearCubeTop)), foggy.Rgb(Screen(kNearCubeTop))) << "a flat ambient";
    }
    // Directional quality 0 draws no highlight: the light differs on lit geometry, nowhere else.
    tQualitySet low("DLQuality", 0);
    DrawAgain();
    const tImage lightLow = Light();
    uint32_t differing = 0;
    uint32_t differingUnlit = 0;
    for (size_t i = 0; i < lightHigh.m_aTexels.size(); i += 4)
    {
        const bool differs = std::fabs(lightHigh.m_aTexels[i] - lightLow.m_aTexels[i]) > 1e-3f;
        differing += differs;
        differingUnlit += differs && lightHigh.m_aTexels[i] == 0.0f;
    }
    EXPECT_GT(differing, 100u);
    // The walker and the leaning chain keep moving between the two captures: the few texels they cross are
    // the only unlit ones that may differ.
    EXPECT_LT(differingUnlit * 100u, differing);
}

TEST_F(LitWorld, TheSunsDepthTestLeavesOutTheSkyAndNothingElse)
{
    auto* directional = FindHandler<MXRenderNodeHandler_LPP_DirectionalLight>(m_pPipeline);
    ASSERT_NE(directional, nullptr);
    for (uint32_t quality : {0u, 1u})
    {
        SCOPED_TRACE(quality ? "high quality" : "low quality");
        tQualitySet set("DLQuality", quality);
        DrawAgain();
        // The sky shows (nothing drawn: albedo alpha 1), so the test leaves some pixels out.
        const tTargetImage albedo = ReadPipelineBuffer(*m_pPipeline, "GBuffer_Albedo");
        MXCompiledShaderPass* pass = MXHandlerAssets::BoundPass(directional->SelectShader());
        ASSERT_NE(pass, nullptr);
        ASSERT_TRUE(pass->m_DepthStencil.m_bDepth) << "the sun's pass tests depth";
        DrawAlone(directional);
        const tImage tested = Light();
        DrawAloneWith(directional, pass, [](MXStateGroupDepthStencil& state) { state.m_bDepth = false; });
        const tImage untested = Light();
        // The changed states are the ones drawn with: failing every pixel leaves only the buffer's clear.
        DrawAloneWith(directional, pass, FailEveryStencilTest);
        const tImage none = Light();
        ASSERT_EQ(tested.m_aTexels.size(), albedo.m_aTexels.size());
        uint32_t sky = 0;
        uint32_t litSky = 0;
        uint32_t wrong = 0;
        bool dark = true;
        for (size_t i = 0; i < none.m_aTexels.size(); i += 4)
        {
            const bool black = tested.m_aTexels[i] == 0.0f && tested.m_aTexels[i + 1] == 0.0f &&
                               tested.m_aTexels[i + 2] == 0.0f;
            dark = dark && none.m_aTexels[i] == 0.0f && none.m_aTexels[i + 1] == 0.0f &&
                   none.m_aTexels[i + 2] == 0.0f;
            // The pixel stage reads no depth: only the test keeps the sun off the sky.
            if (albedo.m_aTexels[i + 3] > 127)
            {
                ++sky;
                litSky += !black;
            }
            else
                wrong += !std::equal(tested.m_aTexels.begin() + i, tested.m_aTexels.begin() + i + 3,
                                     untested.m_aTexels.begin() + i);
        }
        EXPECT_TRUE(dark);
        ASSERT_GT(sky * 10u, albedo.m_aTexels.size() / 4u) << "a tenth of the screen or more is sky";
        EXPECT_EQ(litSky, 0u);
        EXPECT_EQ(wrong, 0u) << "the test leaves out no pixel a mesh was drawn at";
    }
}

TEST_F(LitWorld, TheGBufferMarksWhereMeshesAreDrawnAndTheAmbientPassLeavesOutOnlyTheRest)
{
    // The stencil's bit 128 lies exactly where a mesh was drawn (albedo alpha 0), under the exclusion
    // box's bit 1 too.
    const tTargetImage albedo = ReadPipelineBuffer(*m_pPipeline, "GBuffer_Albedo");
    const std::vector<uint8_t> stencil = Stencil("GBuffer_Depth");
    ASSERT_EQ(stencil.size() * 4u, albedo.m_aTexels.size());
    uint32_t unmarked = 0;
    uint32_t wrong = 0;
    uint32_t excludedMeshes = 0;
    for (size_t i = 0; i < stencil.size(); ++i)
    {
        const bool mesh = albedo.m_aTexels[i * 4u + 3u] < 128;
        const bool marked = (stencil[i] & 128u) != 0;
        unmarked += !marked;
        wrong += mesh != marked;
        excludedMeshes += marked && (stencil[i] & 1u);
    }
    EXPECT_EQ(wrong, 0u);
    ASSERT_GT(unmarked * 10u, stencil.size()) << "a tenth of the screen or more is sky";
    EXPECT_GT(excludedMeshes, 100u);

    auto* ambient = FindHandler<MXRenderNodeHandler_LPP_Ambient>(m_pPipeline);
    ASSERT_NE(ambient, nullptr);
    constexpr std::array<uint8_t, 4> kMagenta = {255, 0, 255, 255};
    const auto Unfilled = [&kMagenta](const tTargetImage& image)
    {
        uint32_t count = 0;
        for (size_t i = 0; i < image.m_aTexels.size(); i += 4)
            count += !std::equal(kMagenta.begin(), kMagenta.end(), image.m_aTexels.begin() + i);
        return count;
    };
    for (uint32_t quality : {0u, 1u, 2u})
    {
        tQualitySet set("ALQuality", quality);
        DrawAgain();
        MXCompiledShaderPass* pass = MXHandlerAssets::BoundPass(ambient->SelectShader());
        ASSERT_NE(pass, nullptr);
        ASSERT_TRUE(pass->m_DepthStencil.m_bStencil) << "the ambient pass tests the stencil";
        Fill("SceneColor", kMagenta);
        DrawAlone(ambient);
        const tTargetImage tested = ReadPipelineBuffer(*m_pPipeline, "SceneColor");
        Fill("SceneColor", kMagenta);
        DrawAloneWith(ambient, pass, [](MXStateGroupDepthStencil& state) { state.m_bStencil = false; });
        const tTargetImage untested = ReadPipelineBuffer(*m_pPipeline, "SceneColor");
        // The pixel stage tests nothing itself: the stencil alone leaves the sky as it was, and only it.
        const std::vector<uint8_t> marks = Stencil("GBuffer_Depth");
        ASSERT_EQ(marks.size() * 4u, tested.m_aTexels.size());
        uint32_t wrong = 0;
        for (size_t i = 0; i < marks.size(); ++i)
        {
            const auto texel = tested.m_aTexels.begin() + i * 4u;
            wrong += (marks[i] & 128u) ? !std::equal(texel, texel + 4, untested.m_aTexels.begin() + i * 4u)
                                       : !std::equal(kMagenta.begin(), kMagenta.end(), texel);
        }
        EXPECT_EQ(wrong, 0u) << "quality " << quality;
        EXPECT_GT(Unfilled(tested) * 10u, stencil.size()) << "quality " << quality;
        // The changed states are the ones drawn with: failing every pixel leaves the fill alone.
        Fill("SceneColor", kMagenta);
        DrawAloneWith(ambient, pass, FailEveryStencilTest);
        EXPECT_EQ(Unfilled(ReadPipelineBuffer(*m_pPipeline, "SceneColor")), 0u) << "quality " << quality;
    }
}
