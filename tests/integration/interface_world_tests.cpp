// The sample interface movie over the sample world, on the real engine offscreen: the start state shows
// the panel with its title set by the game, a click on its button reaches the game, and a hidden panel is
// no longer drawn.
#include "Audio/MXAudioPlayers.h"
#include "Audio/MXOpenALLibraryWrapper.h"
#include "Interface/MXInterfaceInternalization.h"
#include "Interface/MXInterfaceProcess.h"
#include "Movie/MXMovie.h"
#include "RenderGL/MXRenderer_GL.h"
#include "Rendering/Handlers/MXHandlerAssets.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXRenderPipeline.h"
#include "SampleChecks.h"
#include "SampleEngine.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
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
    // The sample panel plays beside the overlays the game session keeps (flying texts, tutorial messages).
    MXMovieInstance* panel = SamplePanel(interface);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetName(), "sample_panel.gfx");
    MXMovie* movie = panel->FindMovie();
    ASSERT_NE(movie, nullptr);
    std::string title;
    movie->GetText("panel.title", false, title);
    EXPECT_EQ(title, "Sample panel") << "the game's SetTitle key in English";

    // The panel's back (stage 40..460 x 88..288 of 1280x720) covers the world where nothing else of it is.
    MXRenderWindow* swapChain = pipeline->GetSwapChain();
    ASSERT_NE(swapChain, nullptr);
    auto presented = [&]
    { return ReadGLTexture(swapChain->m_uBackBufferTexture, swapChain->m_ulWidth, swapChain->m_ulHeight); };
    const tTargetImage shown = presented();
    ASSERT_GT(shown.m_ulWidth, 0u);
    const float u = 430.0f / 1280.0f, v = 273.0f / 720.0f;
    const auto back = shown.At(u, v);
    EXPECT_GT(int(back[2]), int(back[0])) << "the panel's dark blue";
    // The whole panel shows below the letterbox bar over the top tenth of the screen, which stays black.
    tMovieDisplayInfo placed;
    movie->GetDisplayInfo("panel", placed);
    EXPECT_GE(placed.m_dY, 720.0 * 0.1) << "the panel starts below the bar";
    const auto panelTop = shown.At(u, float(placed.m_dY + 3.0) / 720.0f);
    EXPECT_GT(int(panelTop[2]), int(panelTop[0])) << "the panel's top edge is seen";
    const auto bar = shown.At(u, 0.05f);
    EXPECT_EQ(int(bar[0]) + int(bar[1]) + int(bar[2]), 0) << "the bar";

    // A scripted click on the button, in window pixels.
    int32_t width = 0, height = 0;
    movie->GetViewport(width, height);
    ASSERT_GT(width, 0);
    const float scale = std::min(float(width) / 1280.0f, float(height) / 720.0f);
    const float x = (float(width) - 1280.0f * scale) / 2.0f + (40 + 150 + 60) * scale;
    const float y = (float(height) - 720.0f * scale) / 2.0f + (88 + 130 + 24) * scale;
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

namespace
{
// The program's start-up with the game session, which hands the interface its default font, and the
// platform services, whose language the start-up gives the interface.
class InterfaceGameTest : public testing::Test
{
    // It looks at the picture.
    tPlayersPictureSize m_PlayersPictureSize;

public:
    void SetUp() override { ASSERT_EQ(chdir(MX_DATA_DIR), 0); }
    void TearDown() override
    {
        if (!m_Engine.m_pFramework)
            return;
        ShutdownWithPads(m_Engine);
        delete m_Engine.m_pResources;
    }
    void Boot(uint32_t frames)
    {
        m_Engine = BootSampleEngine(true, true);
        ASSERT_NE(m_Engine.m_pPipeline, nullptr);
        m_Engine.m_pFramework->SetFrameLimit(frames);
        StartGame(m_Engine.m_pResources, m_Engine.m_pFramework);
    }
    tTargetImage Presented()
    {
        MXRenderWindow* swapChain = static_cast<MXRenderPipelineImpl*>(m_Engine.m_pPipeline)->GetSwapChain();
        return swapChain ? ReadGLTexture(swapChain->m_uBackBufferTexture, swapChain->m_ulWidth,
                                         swapChain->m_ulHeight)
                         : tTargetImage();
    }

    tScratchFolder m_UserData;
    tScopedEnv m_Xdg{"XDG_DATA_HOME", m_UserData.Path().string()};
    tSampleEngine m_Engine;
};

// A stage point of the 1280x720 sample panel movie on the presented image (show all).
struct tInterfaceStage
{
    explicit tInterfaceStage(const tTargetImage& image)
        : m_fScale(std::min(float(image.m_ulWidth) / 1280.0f, float(image.m_ulHeight) / 720.0f)),
          m_fLeft((float(image.m_ulWidth) - 1280.0f * m_fScale) / 2.0f),
          m_fTop((float(image.m_ulHeight) - 720.0f * m_fScale) / 2.0f)
    {
    }
    uint32_t X(float x) const { return uint32_t(m_fLeft + x * m_fScale); }
    uint32_t Y(float y) const { return uint32_t(m_fTop + y * m_fScale); }
    float m_fScale, m_fLeft, m_fTop;
};
} // namespace

// The panel's title in the face of the font movie that the game's font mapping names: bright glyph pixels
// inside the title field, from its left edge, none in the panel's blank band under it. The badge shows
// its movie texture, turned by 45 degrees about its corner.
TEST_F(InterfaceGameTest, TheTitleIsDrawnInTheFontMoviesFaceAndTheBadgeInItsTextureTurnedAboutItsCorner)
{
    tScopedEnv language("LC_ALL", "en_US.UTF-8");
    MXTestLog log;
    Boot(6);
    MXInterfaceProcess* interface = MXInterfaceProcess::GetInstance();
    ASSERT_NE(interface, nullptr);
    EXPECT_EQ(interface->GetFontLibrary().ResolveFont("$DefaultFont"), "Sample Sans");
    // The badge's texture loads when it is first drawn; black stands in until then.
    const MXProjectData_Core_Raw_Texture* badge = MXProjectData_Core_Raw_Texture::FindByName("sample_badge");
    ASSERT_NE(badge, nullptr) << "the movie texture of the sample";
    for (int round = 0; round < 100 && !MXHandlerAssets::IsAssetTextureLoaded(badge); ++round)
    {
        m_Engine.m_pFramework->SetFrameLimit(1);
        m_Engine.m_pFramework->RunLoop();
    }
    ASSERT_TRUE(MXHandlerAssets::IsAssetTextureLoaded(badge));
    m_Engine.m_pFramework->SetFrameLimit(3);
    m_Engine.m_pFramework->RunLoop();

    const tTargetImage shown = Presented();
    ASSERT_GT(shown.m_ulWidth, 0u);
    const tInterfaceStage stage(shown);
    struct tBright
    {
        uint32_t m_ulCount = 0;
        float m_fMinX = 1e9f, m_fMaxX = -1e9f;
    };
    // White glyphs on the dark blue panel, in a stage rectangle.
    const auto bright = [&](float x0, float y0, float x1, float y1)
    {
        tBright found;
        for (uint32_t y = stage.Y(y0); y < stage.Y(y1); ++y)
            for (uint32_t x = stage.X(x0); x < stage.X(x1); ++x)
            {
                const auto texel = shown.At(x, y);
                if (texel[0] > 170 && texel[1] > 170 && texel[2] > 170)
                {
                    ++found.m_ulCount;
                    found.m_fMinX = std::min(found.m_fMinX, (float(x) - stage.m_fLeft) / stage.m_fScale);
                    found.m_fMaxX = std::max(found.m_fMaxX, (float(x) - stage.m_fLeft) / stage.m_fScale);
                }
            }
        return found;
    };
    // The title field: panel (40, 88) + (16, 14), 388 x 32; "Sample panel" at 24 units fills its left part.
    const tBright title = bright(56.0f, 102.0f, 444.0f, 134.0f);
    EXPECT_GT(title.m_ulCount, 60u);
    EXPECT_LT(title.m_fMinX, 70.0f) << "the text starts at the field's left edge";
    EXPECT_GT(title.m_fMaxX, 150.0f);
    EXPECT_LT(title.m_fMaxX, 260.0f) << "and ends where twelve letters of 24 units do";
    EXPECT_EQ(bright(300.0f, 136.0f, 444.0f, 148.0f).m_ulCount, 0u) << "the blank band under the title";

    // The badge: 28 units square at (400, 228), turned 45 degrees about that corner into a diamond whose
    // middle is (400, 247.8). Gold and amber texels there and at the diamond's left point; panel blue at
    // the corner of the unturned square that the turn moved away.
    const auto texel = [&](float x, float y) { return shown.At(stage.X(x), stage.Y(y)); };
    const auto gold = [](const std::array<uint8_t, 4>& t) { return t[0] > 150 && t[1] > 90 && t[2] < 100; };
    const auto text = [](const std::array<uint8_t, 4>& t)
    { return std::to_string(t[0]) + " " + std::to_string(t[1]) + " " + std::to_string(t[2]); };
    EXPECT_TRUE(gold(texel(400.0f, 247.8f))) << text(texel(400.0f, 247.8f));
    EXPECT_TRUE(gold(texel(385.0f, 247.8f)))
        << "left of the unturned square: drawn only when turned; " << text(texel(385.0f, 247.8f));
    EXPECT_FALSE(gold(texel(425.0f, 231.0f))) << "inside the unturned square, outside the diamond";
    ExpectOnlyKnownSampleWarnings(log);
}

// A movie image whose texture is still loading is left out rather than drawn in the renderer's black
// stand-in: the badge's place shows the panel under it.
TEST_F(InterfaceGameTest, AnImageIsDrawnOnlyOnceItsTextureIsIn)
{
    Boot(1);
    const MXProjectData_Core_Raw_Texture* badge = MXProjectData_Core_Raw_Texture::FindByName("sample_badge");
    ASSERT_NE(badge, nullptr);
    if (MXHandlerAssets::IsAssetTextureLoaded(badge))
        GTEST_SKIP() << "the badge was in before the first frame was drawn";
    const tTargetImage shown = Presented();
    ASSERT_GT(shown.m_ulWidth, 0u);
    const tInterfaceStage stage(shown);
    const auto texel = shown.At(stage.X(400.0f), stage.Y(247.8f));
    EXPECT_GT(int(texel[2]), int(texel[0])) << "the panel's blue where the badge will be, not black";
}

// The platform's language reaches the interface at start-up: with a German locale the German table is
// chosen and the panel's title key shows its German text.
TEST_F(InterfaceGameTest, AGermanPlatformLanguageChoosesTheGermanStringTable)
{
    tScopedEnv language("LC_ALL", "de_DE.UTF-8");
    Boot(2);
    EXPECT_EQ(MXInterfaceInternalization::GetOrCreateInstance()->GetLanguage(), LOCALE_DE_DE);
    MXInterfaceProcess* interface = MXInterfaceProcess::GetInstance();
    ASSERT_NE(interface, nullptr);
    ASSERT_NE(SamplePanel(interface), nullptr);
    MXMovie* movie = SamplePanel(interface)->FindMovie();
    ASSERT_NE(movie, nullptr);
    std::string title;
    movie->GetText("panel.title", false, title);
    EXPECT_EQ(title, "Probefenster");
}

namespace
{
// A suite of its own: a process's first start-up (a sound entry of an earlier one in the same process can
// point at a freed sample).
class InterfaceSoundTest : public InterfaceGameTest
{
};
} // namespace

// The button asks for its UI sound ("play_sound" "sound" "beep"): the interface makes its UI sound player
// through the audio layer and the sample's "beep" plays on it (OpenAL's loopback device stands in).
TEST_F(InterfaceSoundTest, TheButtonsClickPlaysItsUISoundThroughTheAudioLayer)
{
    MXOpenALLibraryWrapper::SetDeviceSettings({true, 44100, false});
    Boot(2);
    MXInterfaceProcess* interface = MXInterfaceProcess::GetInstance();
    ASSERT_NE(interface, nullptr);
    ASSERT_NE(SamplePanel(interface), nullptr);
    EXPECT_EQ(interface->GetUISoundPlayer(), nullptr) << "made at the first UI sound";
    MXMovie* movie = SamplePanel(interface)->FindMovie();
    ASSERT_NE(movie, nullptr);
    int32_t width = 0, height = 0;
    movie->GetViewport(width, height);
    const float scale = std::min(float(width) / 1280.0f, float(height) / 720.0f);
    const float x = (float(width) - 1280.0f * scale) / 2.0f + (40 + 150 + 60) * scale;
    const float y = (float(height) - 720.0f * scale) / 2.0f + (88 + 130 + 24) * scale;
    movie->HandleMouseButton(0, true, x, y);
    movie->HandleMouseButton(0, false, x, y);
    MXAudioPlayerProxyInterface* player = interface->GetUISoundPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsPlaying());
    interface->StopUISound();
    EXPECT_FALSE(player->IsPlaying());
    MXOpenALLibraryWrapper::SetDeviceSettings({});
}
