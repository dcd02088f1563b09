// The sample's overlay passes on the real engine, offscreen: the world's trail service, the text label
// drawn in the debug font (made from a system font when the game folder was built), debug lines in
// batches, a widget drawn by the interface pass, and the particle systems read from their XML sources.
#include "Particles/MXProjectData_Core_ParticleSystem.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "Rendering/Handlers/MXRenderNodeHandler_DrawDebug.h"
#include "Rendering/Handlers/MXRenderNodeHandler_DrawInterface.h"
#include "Rendering/Handlers/MXRenderNodeHandler_Trails.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXRenderNode.h"
#include "Rendering/MXRenderPipeline.h"
#include "Rendering/MXRendererProcess.h"
#include "Rendering/MXTrails.h"
#include "SampleChecks.h"
#include "SampleEngine.h"
#include "TestLog.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// A widget of one rectangle and one wrapped line, counting the frames that asked for it.
class OverlayWidget final : public MXRenderWidget
{
public:
    void GetRenderElements(float fWidth, float fHeight, std::vector<tInterfaceElement>& out) override
    {
        ++m_ulFrames;
        m_fWidth = fWidth;
        m_fHeight = fHeight;
        tInterfaceElement box;
        box.m_iKind = 1;
        box.m_vPosition = MXVector2(20.0f, 20.0f);
        box.m_vSize = MXVector2(200.0f, 40.0f);
        box.m_afClip[2] = fWidth;
        box.m_afClip[3] = fHeight;
        out.push_back(box);
        tInterfaceElement text = box;
        text.m_iKind = 0;
        text.m_pFont = MXProjectData_Core_Font::FindByName("debug");
        text.m_strText = u"interface text";
        text.m_ulFlags = 1;
        out.push_back(text);
    }
    uint32_t m_ulFrames = 0;
    float m_fWidth = 0.0f, m_fHeight = 0.0f;
};

template <typename T> T* OverlayHandler(MXRenderPipelineImpl* pipeline)
{
    for (MXRenderNodeImpl* node : pipeline->GetActiveNodes())
        if (auto* handler = dynamic_cast<T*>(node->GetHandler()))
            return handler;
    return nullptr;
}
} // namespace

TEST(OverlayWorldTest, TheLabelTrailsAndDebugLinesAreDrawnOverTheSampleWorld)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    MXTestLog log;
    tSampleEngine engine = BootSampleEngine();
    auto* pipeline = static_cast<MXRenderPipelineImpl*>(InitializeRendering());
    ASSERT_NE(pipeline, nullptr);
    engine.m_pFramework->SetFrameLimit(30);
    StartGame(engine.m_pResources, engine.m_pFramework);

    // Particle systems came from their XML sources through the importer.
    const MXProjectData_Core_Raw_ParticleSystem* fire =
        MXProjectData_Core_Raw_ParticleSystem::FindByName("fire");
    ASSERT_NE(fire, nullptr);
    ASSERT_EQ(fire->m_pEffect->m_apLayers.size(), 2u);
    EXPECT_EQ(fire->m_pEffect->m_apLayers[1]->m_strName, "embers");
    EXPECT_EQ(fire->m_pEffect->m_apLayers[0]->m_Emitter.m_eType, PARTICLE_EMITTER_BOX);

    // The debug font was drawn at build time; its page is a texture.
    const MXProjectData_Core_Font* font = MXProjectData_Core_Font::FindByName("debug");
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->m_ulFontSize, 10u);
    EXPECT_GT(font->m_apCharacters['K'].m_vSize.x, 0.0f);
    EXPECT_EQ(font->m_apCharacters[200].m_vSize.x, 0.0f);
    EXPECT_NE(MXProjectData_Core_Raw_Texture::FindByName("debug_page"), nullptr);

    // The world's trail service: a streamed trail in front of the camera is drawn as one strip.
    MXTrailInterface* trails = MXTrailInterface::GetInstance();
    ASSERT_NE(trails, nullptr);
    MXTrailEffect* trail = trails->CreateTrailEffect(5.0f, 1.0f, 0.0f, nullptr, nullptr, false);
    for (int i = 0; i < 5; ++i)
        trail->AddPoint({-200.0f + 100.0f * static_cast<float>(i), 150.0f, 100.0f},
                        {-200.0f + 100.0f * static_cast<float>(i), 150.0f, 130.0f}, 0xFFFFFFFFu);
    MXDebugDrawInterface::GetInterface()->DrawLine({0, 0, 0}, {0, 0, 300}, 1000.0f, 0xFF0000FFu);

    OverlayWidget widget;
    MXSetPipelineWidget(pipeline, &widget);
    engine.m_pFramework->SetFrameLimit(10);
    engine.m_pFramework->RunLoop();
    MXSetPipelineWidget(pipeline, nullptr);
    ASSERT_NE(OverlayHandler<MXRenderNodeHandler_DrawInterface>(pipeline), nullptr);
    EXPECT_GE(widget.m_ulFrames, 9u) << "the interface pass asks the pipeline's widget every frame";
    EXPECT_GT(widget.m_fWidth, 0.0f);
    auto* trailPass = OverlayHandler<MXRenderNodeHandler_Trails>(pipeline);
    ASSERT_NE(trailPass, nullptr);
    ASSERT_EQ(trailPass->GetStrips().size(), 1u);
    EXPECT_EQ(trailPass->GetStrips()[0].m_ulPrimitiveCount, 9u);

    auto* debugPass = OverlayHandler<MXRenderNodeHandler_DrawDebug>(pipeline);
    ASSERT_NE(debugPass, nullptr);
    bool labelled = false;
    MXRendererProcess::GetInstance()->GetDebugDrawLists().m_Texts.ForEach(
        [&](const MXRenderDebugManager::Text& text)
        { labelled = labelled || text.m_strText == "Kelvaran sample"; });
    EXPECT_TRUE(labelled) << "the sample label is submitted every frame";
    EXPECT_EQ(debugPass->GetFontTriangles(), 2u * 15u)
        << "\"Kelvaran sample\": 15 glyphs, the blank an empty cell";
    EXPECT_GE(debugPass->GetDrawCount(), 2u) << "the line batch and the text";

    trails->RemoveTrailEffect(trail);
    EXPECT_EQ(log.Count("Too many points"), 0);
    engine.m_pFramework->Shutdown();
    delete engine.m_pResources;
}
