// The posed chain and the sample effects on screen, offscreen on the real start-up: the geometry pass draws
// the swaying chain's skinned column where its animation graph leans it (read back from the G-buffer), and
// the particle pass draws the live particles of the sample effects into the particle buffer, the same with
// and without the geometry stage, which the pipeline lays over the lit image; the fire's flames, held in
// the pit's own space, are drawn where that space puts them.
#include "Animation/MXAnimGraph.h"
#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "Framework/MXFramework.h"
#include "MXBootstrap.h"
#include "Particles/MXParticlesProcess.h"
#include "Particles/MXRenderNodeHandler_Draw_ParticleShape_EditorPawns.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "RenderGL/MXRenderer_GL.h"
#include "RenderGL/MXTexture.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_FullscreenQuad.h"
#include "Rendering/MXProjectData_Core_Material.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderNode.h"
#include "Rendering/MXRenderPipeline.h"
#include "Rendering/MXShaderSystem.h"
#include "SampleChecks.h"
#include "SampleEngine.h"
#include "TargetReadback.h"
#include "TestLog.h"
#include "WorldChecks.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_ParticleShape.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorldImpl.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <unistd.h>
#include <vector>

namespace
{
// The real start-up offscreen on the sample, past its first frames; the caller shuts it down.
MXRenderPipelineImpl* StartDrawingSample(tSampleEngine& engine)
{
    engine = BootSampleEngine();
    auto* pipeline = static_cast<MXRenderPipelineImpl*>(InitializeRendering());
    if (!pipeline)
        return nullptr;
    engine.m_pFramework->SetFrameLimit(2);
    StartGame(engine.m_pResources, engine.m_pFramework);
    return pipeline;
}

template <typename T> T* FindHandler(MXRenderPipelineImpl& pipeline)
{
    for (MXRenderNodeImpl* node : pipeline.GetActiveNodes())
        if (auto* handler = dynamic_cast<T*>(node->GetHandler()))
            return handler;
    return nullptr;
}

// Where a bind-pose point of a chain bone lands in the model under the pose: each bone turns and moves
// its children, bone j's bind place is j lengths up (as the skinning rows compute it).
MXVector3 PosedPoint(MXSkeletonPose& pose, uint32_t bone, const MXVector3& bindPoint, float boneLength)
{
    MXVector3 position(0.0f, 0.0f, 0.0f);
    MXQuaternion rotation;
    for (uint32_t j = 0; j <= bone; ++j)
    {
        MXVector3 p;
        MXQuaternion r;
        float s = 1.0f;
        pose.GetBoneTransform(j, TRANSFORMSPACE_LOCAL, p, r, s);
        position = j == 0 ? p : position + rotation.RotateVector(p);
        rotation = j == 0 ? r : rotation * r;
    }
    const MXVector3 fromBone = bindPoint - MXVector3(0.0f, 0.0f, boneLength * static_cast<float>(bone));
    return position + rotation.RotateVector(fromBone);
}
} // namespace

TEST(SkinnedChainDrawing, TheColumnIsDrawnWhereThePoseLeansItNotWhereItStandsUnposed)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    MXTestLog log;
    tSampleEngine engine;
    MXRenderPipelineImpl* pipeline = StartDrawingSample(engine);
    ASSERT_NE(pipeline, nullptr);
    MXFramework* framework = engine.m_pFramework;
    auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    ASSERT_NE(world, nullptr);
    MXActorEntry* chain = FindActorOfEntry(*world, "chain");
    ASSERT_NE(chain, nullptr);
    auto* animation = chain->GetComponent<MXActorComponent_AnimationGraph>();
    auto* shape = chain->GetComponent<MXActorComponent_MeshShape>();
    ASSERT_TRUE(animation && animation->GetGraph() && animation->GetPose() && shape && shape->GetPawn());
    // Held on the clip's widest lean: the pose, and so the drawn column, stays put from frame to frame.
    MXAnimGraph* graph = animation->GetGraph();
    graph->SwitchToState(graph->GetState(1));
    RunSampleFrames(*framework, 90);

    MXSkeletonPose& pose = *animation->GetPose();
    const MXProjectData_Core_Raw_EditorPawn& pawn = *shape->GetPawn();
    ASSERT_NE(pawn.m_pTransform, nullptr);
    const MXMatrix4x4& placement = pawn.m_pTransform->m_WorldTransform->m_mScaled;
    // The middle of the top box (bone 2, 80 to 120 up when standing).
    const MXVector3 bindMiddle(0.0f, 0.0f, 100.0f);
    const MXVector3 posed = placement.TransformPoint(PosedPoint(pose, 2, bindMiddle, 40.0f));
    const MXVector3 unposed = placement.TransformPoint(bindMiddle);
    const MXVector3 lean = posed - unposed;
    ASSERT_GT(lean.x * lean.x + lean.y * lean.y, 24.0f * 24.0f) << "the held pose leans the top box aside";

    std::vector<MXRenderCamera*> cameras;
    pipeline->CollectCameras(cameras);
    ASSERT_EQ(cameras.size(), 1u);
    MXVector3 posedScreen;
    MXVector3 unposedScreen;
    ASSERT_TRUE(cameras[0]->WorldToScreen(posedScreen, posed));
    ASSERT_TRUE(cameras[0]->WorldToScreen(unposedScreen, unposed));

    const auto* chainShape = MXProjectData_Core_Raw_RenderShapeMesh::FindByName("sway_chain");
    ASSERT_TRUE(chainShape && !chainShape->m_apLods.empty());
    const MXProjectData_Core_Raw_Material* material = chainShape->m_apLods[0]->m_apLayers[0]->m_pMaterial;
    ASSERT_NE(material, nullptr);
    ASSERT_GE(material->m_iMaterialTableIndex, 1);
    const tTargetImage albedo = ReadPipelineBuffer(*pipeline, "GBuffer_Albedo");
    const tTargetImage table = ReadPipelineBuffer(*pipeline, "GBuffer_Material");
    // (index + 0.5) / 255 in an 8-bit target: the byte is the index or the one above, which may be the next
    // material's; the chain's yellow albedo tells them apart.
    const auto isChain = [&](const MXVector3& screen)
    {
        const int32_t byte = table.At(screen)[0];
        const std::array<uint8_t, 4> texel = albedo.At(screen);
        return (byte == material->m_iMaterialTableIndex || byte == material->m_iMaterialTableIndex + 1) &&
               texel[3] == 0 && texel[1] > texel[2] + 40;
    };
    EXPECT_TRUE(isChain(posedScreen)) << "the posed top box is in the G-buffer";
    EXPECT_FALSE(isChain(unposedScreen)) << "nothing of the chain where it would stand unposed";

    ExpectOnlyKnownSampleWarnings(log);
    framework->Shutdown();
    delete engine.m_pResources;
}

namespace
{
// The sample drawn at the player's size (the tests count the particles' pixels), 40 frames in; shut down
// at the end.
class ParticleDrawingWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(chdir(MX_DATA_DIR), 0);
        m_pPipeline = StartDrawingSample(m_Engine);
        ASSERT_NE(m_pPipeline, nullptr);
        m_pFramework = m_Engine.m_pFramework;
        RunSampleFrames(*m_pFramework, 40);
        m_pParticles = FindHandler<MXRenderNodeHandler_Draw_ParticleShape_EditorPawns>(*m_pPipeline);
        m_pComposite = FindHandler<MXRenderNodeHandler_DrawFullscreenQuad>(*m_pPipeline);
        ASSERT_TRUE(m_pParticles && m_pComposite);
    }
    void TearDown() override
    {
        ExpectOnlyKnownSampleWarnings(m_Log);
        if (m_pFramework)
            m_pFramework->Shutdown();
        delete m_Engine.m_pResources;
    }

    const tPlayersPictureSize m_PlayersSize;
    MXTestLog m_Log;
    tSampleEngine m_Engine;
    MXRenderPipelineImpl* m_pPipeline = nullptr;
    MXFramework* m_pFramework = nullptr;
    MXRenderNodeHandler_Draw_ParticleShape_EditorPawns* m_pParticles = nullptr;
    MXRenderNodeHandler_DrawFullscreenQuad* m_pComposite = nullptr;
};
} // namespace

TEST_F(ParticleDrawingWorld, LiveParticlesAppearTheSameWithAndWithoutTheGeometryStage)
{
    EXPECT_TRUE(m_pParticles->UsesGeometryShaders()) << "the GL device expands points in a geometry stage";
    EXPECT_GE(m_pParticles->GetDrawCount(), 3u) << "a layer of each of the sample's three effects at least";
    EXPECT_EQ(m_pComposite->GetDrawCount(), 1u) << "drawn particles are laid over the scene";
    uint32_t drawn = 0;
    for (const auto& call : m_pParticles->GetDrawCalls())
        drawn += call.m_ulParticleCount;
    EXPECT_GT(drawn, 10u);

    // Frozen, so both ways draw the same particles.
    MXParticlesProcess* process = MXParticlesProcess::GetInstance();
    ASSERT_NE(process, nullptr);
    const std::vector<MXParticleEffect*> effects = process->GetActiveEffects();
    ASSERT_GE(effects.size(), 3u);
    for (MXParticleEffect* effect : effects)
        process->SetEffectState(effect, true);
    RunSampleFrames(*m_pFramework, 3);
    const tTargetImage withStage = ReadPipelineBuffer(*m_pPipeline, "ParticleBuffer");
    MXRenderWindow* swapChain = m_pPipeline->GetSwapChain();
    ASSERT_NE(swapChain, nullptr);
    const tTargetImage presented =
        ReadGLTexture(swapChain->m_uBackBufferTexture, swapChain->m_ulWidth, swapChain->m_ulHeight);

    m_pParticles->RequestGeometryShaders(false);
    RunSampleFrames(*m_pFramework, 3);
    EXPECT_FALSE(m_pParticles->UsesGeometryShaders());
    EXPECT_GE(m_pParticles->GetDrawCount(), 3u);
    const tTargetImage withoutStage = ReadPipelineBuffer(*m_pPipeline, "ParticleBuffer");

    ASSERT_EQ(withStage.m_aTexels.size(), withoutStage.m_aTexels.size());
    uint32_t covered = 0;
    uint32_t differing = 0;
    uint32_t brightest = 0;
    size_t brightestAt = 0;
    for (size_t i = 0; i < withStage.m_aTexels.size(); i += 4)
    {
        const uint32_t sum = withStage.m_aTexels[i] + withStage.m_aTexels[i + 1] + withStage.m_aTexels[i + 2];
        covered += sum > 0 ? 1u : 0u;
        if (sum > brightest)
        {
            brightest = sum;
            brightestAt = i / 4;
        }
        for (size_t c = 0; c < 4; ++c)
            differing += std::abs(int(withStage.m_aTexels[i + c]) - int(withoutStage.m_aTexels[i + c])) > 2;
    }
    EXPECT_GT(covered, 100u) << "live particles drawn into the particle buffer";
    // Both draw the same quads; rounding on their edges may differ a little.
    EXPECT_LE(differing, covered / 10u) << "the two ways draw the same quads";

    // The additive sparks and fire leave the image behind them and add their light to it.
    const uint32_t x = static_cast<uint32_t>(brightestAt % withStage.m_ulWidth);
    const uint32_t y = static_cast<uint32_t>(brightestAt / withStage.m_ulWidth);
    const std::array<uint8_t, 4> particle = withStage.At(x, y);
    // Anti-aliasing may move a one-texel spark's light to a neighbour, depending on what lies behind it
    // this frame: the brightest of the texel and its neighbours carries it.
    const int32_t px = static_cast<int32_t>(x * presented.m_ulWidth / withStage.m_ulWidth);
    const int32_t py = static_cast<int32_t>(y * presented.m_ulHeight / withStage.m_ulHeight);
    std::array<int32_t, 3> shown{};
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
        {
            const int32_t nx = std::clamp(px + dx, 0, static_cast<int32_t>(presented.m_ulWidth) - 1);
            const int32_t ny = std::clamp(py + dy, 0, static_cast<int32_t>(presented.m_ulHeight) - 1);
            const std::array<uint8_t, 4> texel =
                presented.At(static_cast<uint32_t>(nx), static_cast<uint32_t>(ny));
            for (int c = 0; c < 3; ++c)
                shown[c] = std::max<int32_t>(shown[c], texel[c]);
        }
    for (int c = 0; c < 3; ++c)
        EXPECT_GE(shown[c] + 8, particle[c]) << c; // blending rounds in 8 bits

    for (MXParticleEffect* effect : effects)
        process->SetEffectState(effect, false);
}

TEST_F(ParticleDrawingWorld, TheCompositeIsHeldToARectangleOutsideWhichTheParticleBufferIsClear)
{
    for (const bool stage : {true, false})
    {
        SCOPED_TRACE(stage ? "geometry stage" : "four corners");
        m_pParticles->RequestGeometryShaders(stage);
        RunSampleFrames(*m_pFramework, 3);
        ASSERT_EQ(m_pComposite->GetDrawCount(), 1u);
        const int32_t* scissor = m_pComposite->GetScissor();
        ASSERT_NE(scissor, nullptr) << "the sample's particles all face the camera in front of it";
        const tTargetImage buffer = ReadPipelineBuffer(*m_pPipeline, "ParticleBuffer");
        const int64_t area = int64_t(scissor[2] - scissor[0]) * (scissor[3] - scissor[1]);
        EXPECT_LT(area * 2, int64_t(buffer.m_ulWidth) * buffer.m_ulHeight) << "less than half the screen";
        uint32_t inside = 0;
        uint32_t outside = 0;
        for (uint32_t y = 0; y < buffer.m_ulHeight; ++y)
            for (uint32_t x = 0; x < buffer.m_ulWidth; ++x)
            {
                const std::array<uint8_t, 4> texel = buffer.At(x, y);
                if (texel == std::array<uint8_t, 4>{})
                    continue;
                const bool in = int32_t(x) >= scissor[0] && int32_t(x) < scissor[2] &&
                                int32_t(y) >= scissor[1] && int32_t(y) < scissor[3];
                (in ? inside : outside) += 1;
            }
        EXPECT_GT(inside, 100u);
        EXPECT_EQ(outside, 0u) << "every drawn texel lies in the rectangle the composite draws";
    }
}

TEST_F(ParticleDrawingWorld, TheFiresFlamesAreDrawnInThePitsSpaceWhereTheyRiseAndDie)
{
    auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    ASSERT_NE(world, nullptr);
    MXActorEntry* pit = FindActorOfEntry(*world, "fire_pit");
    ASSERT_NE(pit, nullptr);
    auto* shape = pit->GetComponent<MXActorComponent_ParticleShape>();
    ASSERT_TRUE(shape && shape->GetParticleEffect());
    MXParticleEffect* fire = shape->GetParticleEffect();
    MXParticleLayer* flames = fire->GetLayers().at(0);
    ASSERT_TRUE(flames && flames->m_pDefinition->m_bLocalSpace) << "the flames are held in the pit's space";

    // Well past the first flames' life: bounded means they keep dying above the pit, not drifting off.
    RunSampleFrames(*m_pFramework, 80);
    MXParticlesProcess* process = MXParticlesProcess::GetInstance();
    process->SetEffectState(fire, true);
    RunSampleFrames(*m_pFramework, 3);

    const MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::tDrawCall* call = nullptr;
    for (const auto& drawn : m_pParticles->GetDrawCalls())
        if (drawn.m_pRenderData && drawn.m_pRenderData->m_strName == "flames")
            call = &drawn;
    ASSERT_NE(call, nullptr) << "the flames are drawn";
    MXShaderSystemImpl* shaders = MXShaderSystemImpl::Get();
    ASSERT_NE(shaders, nullptr);
    EXPECT_EQ(call->m_pRenderData->m_Main.m_pPass, shaders->FindShaderPass("Particle_Standard_LS"));
    // The draw places the layer's space at the pit.
    const MXVector3 origin = call->m_mWorld.TransformPoint(MXVector3(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR((origin - fire->m_vPosition).Length(), 0.0f, 1.0f);

    std::vector<MXRenderCamera*> cameras;
    m_pPipeline->CollectCameras(cameras);
    ASSERT_EQ(cameras.size(), 1u);
    const tTargetImage buffer = ReadPipelineBuffer(*m_pPipeline, "ParticleBuffer");
    // The red prop stands in front of the pit, its top 100 up: from the camera it hides the flames' lowest
    // part. Those above it are seen where their layer's space puts them.
    constexpr float kClearOfTheProp = 110.0f;
    uint32_t live = 0;
    uint32_t clear = 0;
    uint32_t lit = 0;
    for (const tParticle& particle : flames->m_aParticles)
    {
        if (!particle.m_bAlive)
            continue;
        ++live;
        const MXVector3 place = call->m_mWorld.TransformPoint(particle.m_vPosition);
        const MXVector3 fromPit = place - fire->m_vPosition;
        EXPECT_TRUE(std::abs(fromPit.x) < 60.0f && std::abs(fromPit.y) < 60.0f && fromPit.z > -30.0f &&
                    fromPit.z < 300.0f)
            << fromPit.x << ", " << fromPit.y << ", " << fromPit.z;
        MXVector3 screen;
        if (fromPit.z < kClearOfTheProp || !cameras[0]->WorldToScreen(screen, place))
            continue;
        ++clear;
        lit += buffer.At(screen)[0] > 40 ? 1u : 0u;
    }
    EXPECT_GT(live, 10u);
    EXPECT_GE(clear * 3, live) << "a good part of the flames rise clear of the prop";
    EXPECT_EQ(lit, clear) << "each flame clear of the prop lit where it is";
    process->SetEffectState(fire, false);
}
