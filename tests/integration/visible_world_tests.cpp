// The visible world end to end, offscreen: the real start-up on the sample game folder shows the sample
// world through its camera set-up. The visibility pass gathers the props' mesh pawns, the geometry pass
// draws them into the G-buffer and the lighting passes show them lit over the backdrop; what the G-buffer
// holds and what was presented is read back where the camera puts the props.
#include "Framework/MXFramework.h"
#include "Framework/MXTime.h"
#include "MXBootstrap.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ProjectData/MXProjectData_Core_CameraShake.h"
#include "RenderGL/MXRenderer_GL.h"
#include "RenderGL/MXTexture.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Geometry.h"
#include "Rendering/MXProjectData_Core_Material.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderNode.h"
#include "Rendering/MXRenderPipeline.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "SampleEngine.h"
#include "TargetReadback.h"
#include "TestLog.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorld.h"
#include "worldcomponents/MXWorldComponent_Camera.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <unistd.h>
#include <vector>

TEST(VisibleWorld, ThePropsLandInTheGBufferAndOnScreenWhereTheCameraPutsThem)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleEngine engine = BootSampleEngine();
    MXResourceSystem_Impl* resources = engine.m_pResources;
    MXFramework* framework = engine.m_pFramework;
    MXTestLogInterface log;
    auto* pipeline = static_cast<MXRenderPipelineImpl*>(InitializeRendering());
    ASSERT_NE(pipeline, nullptr);
    // The start-up runs the frames: the start state shows the sample world.
    framework->SetFrameLimit(60);
    StartGame(resources, framework);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, ""), 0) << "the frames rendered with warnings";

    // The camera the pipeline drew from is the sample's set-up: above the far side, looking back at the
    // props.
    std::vector<MXRenderCamera*> cameras;
    pipeline->CollectCameras(cameras);
    ASSERT_EQ(cameras.size(), 1u);
    MXVector3 eye;
    cameras[0]->GetPosition(eye);
    EXPECT_EQ(eye, MXVector3(0.0f, 1500.0f, 400.0f));

    // Every prop, the floor and the swaying chain were gathered.
    MXRenderNodeHandler_CalculateVisiblePawns* visibility = nullptr;
    MXRenderNodeHandler_Draw_MeshShape_EditorPawns* geometry = nullptr;
    for (MXRenderNodeImpl* node : pipeline->GetActiveNodes())
    {
        if (auto* handler = dynamic_cast<MXRenderNodeHandler_CalculateVisiblePawns*>(node->GetHandler()))
            visibility = handler;
        if (auto* handler = dynamic_cast<MXRenderNodeHandler_Draw_MeshShape_EditorPawns*>(node->GetHandler()))
            geometry = handler;
    }
    ASSERT_NE(visibility, nullptr);
    ASSERT_NE(geometry, nullptr);
    // The lights, the lighting preset, the particle-system actors and the terrain's codes have pawns too: the
    // meshes are those with a shape, the three posed chains among them (the swaying chain, the walker, the
    // leaning chain; skinned_particle_draw_tests.cpp reads the first back). The navigation level's mobs
    // (two, and the worm's head, three segments and tail) are gathered as well but stand far out of view:
    // only the start layer's 22 (its 17, the heroes' platform, ledge and drop-through platform and its two
    // mobs) are drawn, each mob's figure in three parts (body, second colour, eyes): 26 draws.
    const auto& visible = visibility->GetVisiblePawns();
    EXPECT_EQ(std::count_if(visible.begin(), visible.end(),
                            [](const MXProjectData_Core_Raw_EditorPawn* pawn)
                            { return pawn->m_ppMesh && *pawn->m_ppMesh; }),
              22 + 7);
    EXPECT_EQ(geometry->GetDrawCount(), 26u);

    const tTargetImage albedo = ReadPipelineBuffer(*pipeline, "GBuffer_Albedo");
    const tTargetImage material = ReadPipelineBuffer(*pipeline, "GBuffer_Material");
    MXRenderWindow* swapChain = pipeline->GetSwapChain();
    ASSERT_NE(swapChain, nullptr);
    const tTargetImage presented =
        ReadGLTexture(swapChain->m_uBackBufferTexture, swapChain->m_ulWidth, swapChain->m_ulHeight);

    // The front corners: a red prop (prop10 at (-600, 400, 50), checker under 230, 40, 30) and a plain cube
    // (prop12 at (600, 400, 50)), nothing between them and the camera.
    // The materials the shapes' layers draw with (a mesh may own a material of the same name).
    auto layerMaterial = [](const char* shape) -> const MXProjectData_Core_Raw_Material*
    {
        const auto* found = MXProjectData_Core_Raw_RenderShapeMesh::FindByName(shape);
        return found && !found->m_apLods.empty() ? found->m_apLods[0]->m_apLayers[0]->m_pMaterial : nullptr;
    };
    const MXProjectData_Core_Raw_Material* red = layerMaterial("prop_red");
    const MXProjectData_Core_Raw_Material* plain = layerMaterial("sample_cube");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_GE(red->m_iMaterialTableIndex, 1);
    ASSERT_GE(plain->m_iMaterialTableIndex, 1);
    EXPECT_NE(red->m_iMaterialTableIndex, plain->m_iMaterialTableIndex);
    struct tProbe
    {
        const char* m_szName;
        MXVector3 m_vWorld;
        const MXProjectData_Core_Raw_Material* m_pMaterial;
        bool m_bRed;
    };
    const tProbe probes[] = {{"red prop", {-600.0f, 400.0f, 50.0f}, red, true},
                             {"plain cube", {600.0f, 400.0f, 50.0f}, plain, false}};
    for (const tProbe& probe : probes)
    {
        SCOPED_TRACE(probe.m_szName);
        MXVector3 screen;
        ASSERT_TRUE(cameras[0]->WorldToScreen(screen, probe.m_vWorld));
        const std::array<uint8_t, 4> texel = albedo.At(screen.x, screen.y);
        EXPECT_EQ(texel[3], 0) << "no geometry drawn there";
        if (probe.m_bRed)
            EXPECT_GT(texel[0], texel[1] + 10) << "the red material's colour";
        else
            EXPECT_NEAR(texel[0], texel[1], 2) << "the plain cube's grey";
        // (index + 0.5) / 255 in an 8-bit target: the byte rounds to the index or the one above.
        const int32_t byte = material.At(screen.x, screen.y)[0];
        EXPECT_GE(byte, probe.m_pMaterial->m_iMaterialTableIndex) << "the material's table index as a byte";
        EXPECT_LE(byte, probe.m_pMaterial->m_iMaterialTableIndex + 1)
            << "the material's table index as a byte";
        // The lighting passes light the albedo (lighting_tests.cpp reads the light back): the prop covers
        // the sky and keeps its material's hue.
        const std::array<uint8_t, 4> shown = presented.At(screen.x, screen.y);
        EXPECT_NE(shown, (std::array<uint8_t, 4>{48, 96, 160, 255}));
        if (probe.m_bRed)
        {
            EXPECT_GT(shown[0], shown[1]) << "the red material's hue";
        }
    }

    // Above the horizon nothing was drawn: the G-buffer keeps its clear colour and the blue sky shows.
    const std::array<uint8_t, 4> sky = albedo.At(0.5f, 0.15f);
    EXPECT_EQ(sky, (std::array<uint8_t, 4>{0, 64, 0, 255}));
    const std::array<uint8_t, 4> shownSky = presented.At(0.5f, 0.15f);
    EXPECT_GT(shownSky[2], shownSky[0] + 20);

    framework->Shutdown();
    delete resources;
}

// The sample's camera shake is loaded with the data; played on the sample world's camera it moves the view
// the pipeline draws from and lets it go back to the camera set-up once it ends. A suite of its own: the
// engine is booted once per process.
TEST(SampleCameraShake, MovesTheViewWhilePlayingAndEnds)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleEngine engine = BootSampleEngine();
    MXFramework* framework = engine.m_pFramework;
    MXTestLogInterface log;
    auto* pipeline = static_cast<MXRenderPipelineImpl*>(InitializeRendering());
    ASSERT_NE(pipeline, nullptr);
    tTimeData& time = *MXTime::GetTimeData();
    const float fixedDelta = time.m_fFixedDelta;
    time.m_fFixedDelta = 1.0f / 30.0f;
    framework->SetFrameLimit(5);
    StartGame(engine.m_pResources, framework);

    const MXProjectData_Core_CameraShake* shake = MXProjectData_Core_CameraShake::FindByName("sample_rumble");
    ASSERT_NE(shake, nullptr) << "the sample's camera shake was not loaded";
    EXPECT_FLOAT_EQ(shake->m_fShakeDuration, 1.5f);
    MXWorld* world = MXGameLogicInterface::GetInstance()->GetWorld();
    ASSERT_NE(world, nullptr);
    auto* camera =
        static_cast<MXWorldComponent_Camera*>(world->GetWorldCode(*MXWorldComponent_Camera::GetStaticType()));
    ASSERT_NE(camera, nullptr);
    std::vector<MXRenderCamera*> cameras;
    pipeline->CollectCameras(cameras);
    ASSERT_EQ(cameras.size(), 1u);
    const MXVector3 setUp(0.0f, 1500.0f, 400.0f);
    MXVector3 eye;
    cameras[0]->GetPosition(eye);
    EXPECT_EQ(eye, setUp);

    camera->PlayShake(shake);
    framework->SetFrameLimit(8); // about a quarter of a second in
    framework->RunLoop();
    cameras[0]->GetPosition(eye);
    const MXVector3 moved = eye - setUp;
    EXPECT_GT(moved.x * moved.x + moved.y * moved.y + moved.z * moved.z, 1.0f)
        << "the shake did not move the view";
    EXPECT_LE(moved.x * moved.x + moved.y * moved.y + moved.z * moved.z, 2.0f * 40.0f * 40.0f + 1.0f);

    framework->SetFrameLimit(60); // past its second and a half
    framework->RunLoop();
    EXPECT_TRUE(camera->GetShakes().empty());
    cameras[0]->GetPosition(eye);
    EXPECT_EQ(eye, setUp);
    for (const tLoggedMessage& message : log.m_aMessages)
        EXPECT_NE(message.m_ulLevel, MX_LOG_WARNING) << message.m_strText;

    time.m_fFixedDelta = fixedDelta;
    framework->Shutdown();
    delete engine.m_pResources;
}

// A hit whitens its target: the whiteout the game puts in a mesh pawn's exposed value reaches the geometry
// pass, which draws the brawler's figure white while it lasts and in its own red again once it is gone. A
// suite of its own: the engine is booted once per process.
TEST(HitFlashDrawing, TheWhiteoutOfAPawnWhitensItsFigureInTheGBuffer)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleEngine engine = BootSampleEngine();
    MXFramework* framework = engine.m_pFramework;
    auto* pipeline = static_cast<MXRenderPipelineImpl*>(InitializeRendering());
    ASSERT_NE(pipeline, nullptr);
    framework->SetFrameLimit(60);
    StartGame(engine.m_pResources, framework);

    MXWorld* world = MXGameLogicInterface::GetInstance()->GetWorld();
    ASSERT_NE(world, nullptr);
    std::vector<MXRenderCamera*> cameras;
    pipeline->CollectCameras(cameras);
    ASSERT_FALSE(cameras.empty());
    // The start layer's brawler, in view (the navigation level's stands far off).
    auto body = [](MXActorEntry* actor) { return actor->m_vPosition + MXVector3(0.0f, 0.0f, 55.0f); };
    MXActorEntry* brawler = nullptr;
    for (MXActorEntry* actor : world->GetAllActors())
    {
        MXVector3 screen;
        if (actor->m_pPrefab && actor->m_pPrefab->m_strName == "mob_brawler" &&
            cameras[0]->WorldToScreen(screen, body(actor)) && screen.x > 0.0f && screen.x < 1.0f &&
            screen.y > 0.0f && screen.y < 1.0f)
            brawler = actor;
    }
    ASSERT_NE(brawler, nullptr) << "the sample world's brawler in view";
    auto* mesh = brawler->GetComponent<MXActorComponent_MeshShape>();
    ASSERT_TRUE(mesh && mesh->GetPawn());

    // The middle of its body, where the camera shows it this frame.
    auto bodyTexel = [&](float whiteout)
    {
        mesh->GetPawn()->m_vShading1.w = whiteout;
        framework->SetFrameLimit(1);
        framework->RunLoop();
        MXVector3 screen;
        EXPECT_TRUE(cameras[0]->WorldToScreen(screen, body(brawler)));
        return ReadPipelineBuffer(*pipeline, "GBuffer_Albedo").At(screen.x, screen.y);
    };
    const std::array<uint8_t, 4> flashed = bodyTexel(1.0f);
    EXPECT_EQ(flashed[3], 0) << "no geometry drawn there";
    for (int c = 0; c < 3; ++c)
        EXPECT_GE(flashed[c], 250) << "channel " << c << " of the whitened body";
    const std::array<uint8_t, 4> plain = bodyTexel(0.0f);
    EXPECT_EQ(plain[3], 0);
    EXPECT_GT(plain[0], plain[1] + 80) << "the brawler's own red";
    const std::array<uint8_t, 4> half = bodyTexel(0.5f);
    EXPECT_GT(half[1], plain[1] + 80) << "half a whiteout is half way to white";
    EXPECT_LT(half[1], 250);

    framework->Shutdown();
    delete engine.m_pResources;
}
