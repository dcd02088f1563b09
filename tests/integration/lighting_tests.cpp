// The lit sample world end to end, offscreen: the real start-up on the sample game folder lights the
// G-buffer with the sample's lighting preset (the sun), its point and spot lights and its fog, and leaves
// the light-exclusion box unlit. The light buffer and the presented image are read back where the camera
// puts the props, the lamps' pools and the box; quality levels are switched by render config sets and the
// frames drawn again.
#include "Animation/MXAnimGraph.h"
#include "Framework/MXFrameworkImpl.h"
#include "MXBootstrap.h"
#include "ProjectData/MXProjectData_Core_RenderConfig.h"
#include "RenderGL/MXRenderer_GL.h"
#include "RenderGL/MXTexture.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Lighting.h"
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

#include <array>
#include <cmath>
#include <unistd.h>
#include <vector>

namespace
{
// Four floats per texel, row 0 on top.
struct tImage
{
    uint32_t m_ulWidth = 0;
    uint32_t m_ulHeight = 0;
    std::vector<float> m_afTexels;

    std::array<float, 3> At(const MXVector3& screen) const
    {
        const uint32_t x = std::min(static_cast<uint32_t>(screen.x * m_ulWidth), m_ulWidth - 1);
        const uint32_t y = std::min(static_cast<uint32_t>(screen.y * m_ulHeight), m_ulHeight - 1);
        const float* texel = &m_afTexels[(static_cast<size_t>(y) * m_ulWidth + x) * 4u];
        return {texel[0], texel[1], texel[2]};
    }
    float Luminance(const MXVector3& screen) const
    {
        const std::array<float, 3> c = At(screen);
        return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
    }
};

tImage ReadBack(uint32_t glTexture, uint32_t width, uint32_t height)
{
    tImage image;
    image.m_ulWidth = width;
    image.m_ulHeight = height;
    image.m_afTexels.resize(static_cast<size_t>(width) * height * 4u);
    glGetTextureImage(glTexture, 0, GL_RGBA, GL_FLOAT,
                      static_cast<GLsizei>(image.m_afTexels.size() * sizeof(float)), image.m_afTexels.data());
    return image;
}

tImage ReadTarget(MXTextureSource* target)
{
    auto* texture = reinterpret_cast<MXTexture*>(target);
    return ReadBack(texture->GetResource(), texture->GetWidth(), texture->GetHeight());
}

// A config set of that name whose active config's "quality" is the value; the lighting passes find it by
// name while it lives.
struct tQualitySet
{
    tQualitySet(const char* name, uint32_t value)
    {
        m_Set.m_strName = name;
        auto* config = new MXProjectData_Core_RenderConfig;
        auto* action = new MXProjectData_Core_RenderConfig_Action;
        action->m_strName = "quality";
        action->m_ulValue = value;
        config->m_apActions.push_back(action);
        m_Set.m_apConfigs.push_back(config);
        m_Set.m_pActiveConfig = config;
    }
    MXProjectData_Core_RenderConfigSet m_Set;
};

template <typename T> T* FindHandler(MXRenderPipelineImpl* pipeline)
{
    for (MXRenderNodeImpl* node : pipeline->GetActiveNodes())
        if (auto* handler = dynamic_cast<T*>(node->GetHandler()))
            return handler;
    return nullptr;
}

class LitWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(chdir(MX_DATA_DIR), 0);
        m_Engine = BootSampleEngine();
        m_pPipeline = static_cast<MXRenderPipelineImpl*>(InitializeRendering());
        ASSERT_NE(m_pPipeline, nullptr);
        m_Engine.m_pFramework->SetFrameLimit(60);
        StartGame(m_Engine.m_pResources, m_Engine.m_pFramework);
        std::vector<MXRenderCamera*> cameras;
        m_pPipeline->CollectCameras(cameras);
        ASSERT_EQ(cameras.size(), 1u);
        m_pCamera = cameras[0];
    }
    void TearDown() override
    {
        m_Engine.m_pFramework->Shutdown();
        delete m_Engine.m_pResources;
    }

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

    // A few more frames, so every recording sees what changed.
    void DrawAgain()
    {
        m_Engine.m_pFramework->SetFrameLimit(6);
        m_Engine.m_pFramework->RunLoop();
    }
    MXVector3 Screen(const MXVector3& world) const
    {
        MXVector3 screen;
        EXPECT_TRUE(m_pCamera->WorldToScreen(screen, world));
        EXPECT_TRUE(screen.x > 0.0f && screen.x < 1.0f && screen.y > 0.0f && screen.y < 1.0f)
            << "off screen: " << world.x << ", " << world.y << ", " << world.z;
        return screen;
    }
    tImage Light() const { return ReadTarget(m_pPipeline->FindRenderBufferTexture("LightBuffer")); }
    tImage Presented() const
    {
        MXRenderWindow* swapChain = m_pPipeline->GetSwapChain();
        return ReadBack(swapChain->m_uBackBufferTexture, swapChain->m_ulWidth, swapChain->m_ulHeight);
    }

    tSampleEngine m_Engine;
    MXRenderPipelineImpl* m_pPipeline = nullptr;
    MXRenderCamera* m_pCamera = nullptr;
};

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
    HoldTheChain();
    const tImage lightHigh = Light();
    const tImage foggy = Presented();
    const float fogRatio = foggy.Luminance(Screen(kFarCubeTop)) / foggy.Luminance(Screen(kNearCubeTop));
    EXPECT_LT(fogRatio, 0.95f) << "the far cube is darker";

    // Ambient quality 0 leaves the fog out: the far cube keeps more of its brightness; where nothing was
    // drawn the backdrop is the same.
    {
        tQualitySet low("ALQuality", 0);
        DrawAgain();
        const tImage clear = Presented();
        EXPECT_GT(clear.Luminance(Screen(kFarCubeTop)) / clear.Luminance(Screen(kNearCubeTop)),
                  fogRatio + 0.02f);
        EXPECT_EQ(clear.At({0.5f, 0.15f, 0.0f}), foggy.At({0.5f, 0.15f, 0.0f}));
    }
    {
        tQualitySet medium("ALQuality", 1);
        DrawAgain();
        EXPECT_NE(Presented().At(Screen(kNearCubeTop)), foggy.At(Screen(kNearCubeTop))) << "a flat ambient";
    }
    // Directional quality 0 draws no highlight: the light differs on lit geometry, nowhere else.
    tQualitySet low("DLQuality", 0);
    DrawAgain();
    const tImage lightLow = Light();
    uint32_t differing = 0;
    uint32_t differingUnlit = 0;
    for (size_t i = 0; i < lightHigh.m_afTexels.size(); i += 4)
    {
        const bool differs = std::fabs(lightHigh.m_afTexels[i] - lightLow.m_afTexels[i]) > 1e-3f;
        differing += differs;
        differingUnlit += differs && lightHigh.m_afTexels[i] == 0.0f;
    }
    EXPECT_GT(differing, 100u);
    // The walker and the leaning chain keep moving between the two captures: the few texels they cross are
    // the only unlit ones that may differ.
    EXPECT_LT(differingUnlit * 100u, differing);
}
