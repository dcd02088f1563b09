// The sample interface movie over the sample world, on the real engine offscreen: the start state shows
// the panel with its title set by the game, a click on its button reaches the game, and a hidden panel is
// no longer drawn.
#include "Interface/MXInterfaceProcess.h"
#include "Movie/MXMovie.h"
#include "RenderGL/MXRenderer_GL.h"
#include "Rendering/MXRenderPipeline.h"
#include "SampleChecks.h"
#include "SampleEngine.h"
#include "TargetReadback.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(InterfaceWorldTest, TheSamplePanelShowsItsTitleTakesAClickAndGoesWhenHidden)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    MXTestLog log;
    tSampleEngine engine = BootSampleEngine();
    const tSampleEngineShutdown shutdown{engine};
    auto* pipeline = static_cast<MXRenderPipelineImpl*>(InitializeRendering());
    ASSERT_NE(pipeline, nullptr);
    engine.m_pFramework->SetFrameLimit(10);
    StartGame(engine.m_pResources, engine.m_pFramework);

    MXInterfaceProcess* interface = MXInterfaceProcess::GetInstance();
    ASSERT_NE(interface, nullptr);
    ASSERT_EQ(interface->GetInterfaces().size(), 1u);
    MXMovieInstance* panel = interface->GetInterfaces()[0].get();
    EXPECT_EQ(panel->GetName(), "sample_panel.gfx");
    MXMovie* movie = panel->FindMovie();
    ASSERT_NE(movie, nullptr);
    std::string title;
    movie->GetText("panel.title", false, title);
    EXPECT_EQ(title, "Sample panel") << "the game's SetTitle key in English";

    // The panel's back (stage 40..460 x 40..240 of 1280x720) covers the world where nothing else of it is.
    MXRenderWindow* swapChain = pipeline->GetSwapChain();
    ASSERT_NE(swapChain, nullptr);
    auto presented = [&]
    { return ReadGLTexture(swapChain->m_uBackBufferTexture, swapChain->m_ulWidth, swapChain->m_ulHeight); };
    const tTargetImage shown = presented();
    ASSERT_GT(shown.m_ulWidth, 0u);
    const float u = 430.0f / 1280.0f, v = 225.0f / 720.0f;
    const auto back = shown.At(u, v);
    EXPECT_GT(int(back[2]), int(back[0])) << "the panel's dark blue";

    // A scripted click on the button, in window pixels.
    int32_t width = 0, height = 0;
    movie->GetViewport(width, height);
    ASSERT_GT(width, 0);
    const float scale = std::min(float(width) / 1280.0f, float(height) / 720.0f);
    const float x = (float(width) - 1280.0f * scale) / 2.0f + (40 + 150 + 60) * scale;
    const float y = (float(height) - 720.0f * scale) / 2.0f + (40 + 130 + 24) * scale;
    movie->HandleMouseButton(0, true, x, y);
    movie->HandleMouseButton(0, false, x, y);
    EXPECT_TRUE(log.Contains("Interface callback buttonPushed ok"));

    // Hidden, the panel no longer covers the world.
    MXRefPtr<MXInterfaceUIElement> element(panel->GetRootElement()->GetChildElement("panel"));
    ASSERT_TRUE(element);
    element->SetVisible(false);
    engine.m_pFramework->SetFrameLimit(4);
    engine.m_pFramework->RunLoop();
    const auto world = presented().At(u, v);
    EXPECT_NE(world, back) << "a hidden panel is not drawn";
    ExpectOnlyKnownSampleWarnings(log);
}
