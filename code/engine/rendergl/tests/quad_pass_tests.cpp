// The full-screen quad passes drawn offscreen with the sample data's own HLSL (quad.hlsl), read back: the
// fade by its amount, the letterbox bars by their height and fade time, the splash by its fade-in time.
#include "DataPassTestSupport.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXSimulationTime.h"
#include "Framework/MXTime.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_FullscreenQuad.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"

#include <cmath>

using namespace gl_test;

namespace
{
// A texture asset that is loaded: one texel of the colour.
struct tLoadedTexture
{
    explicit tLoadedTexture(tPixel color) : m_Color(color)
    {
        MXTextureDesc desc;
        desc.m_ulWidth = 1;
        desc.m_ulHeight = 1;
        desc.m_bImmutable = true;
        desc.m_pData = m_Color.data();
        m_pTexture = std::make_unique<MXTexture>(desc, "texel");
        m_Handle.m_pRenderTexture = m_pTexture.get();
        m_Raw.SetCookedHandle(&m_Handle);
    }
    ~tLoadedTexture() { m_Raw.SetCookedHandle(nullptr); }
    tPixel m_Color;
    std::unique_ptr<MXTexture> m_pTexture;
    MXProjectData_Core_Cooked_TextureHandle m_Handle;
    MXProjectData_Core_Raw_Texture m_Raw;
};

class QuadPassTest : public DataPassTest
{
protected:
    static constexpr tPixel kImage = {0, 200, 0, 255};

    void SetUp() override
    {
        DataPassTest::SetUp();
        MXDeclareRenderPipelineTypes();
        CopySources({"common.hlsl", "quad_vertex.hlsl", "quad.hlsl"});
        // The sample's passes; the plain one stands in for the interface pass the letterbox draws with.
        m_pFadePass = AddPass("Quad_Fade", "#define MX_QUAD_FADE 1\n#include \"quad.hlsl\"\n");
        m_pSplashPass = AddPass("Quad_Splash", "#include \"quad.hlsl\"\n");
        AddPass("MXInterface_Default", "#include \"quad.hlsl\"\n");
        ASSERT_NO_FATAL_FAILURE(CookAndBind());
        ASSERT_NE(m_Shaders.FindShaderPass("MXInterface_Default"), nullptr);

        // The frame clock the passes step by.
        MXTime::InitTimeData(m_Time);
        m_Time.m_fDelta = 1.0f / 60.0f;
        m_Time.m_fMinStep = 0.0f;
        // A framework made earlier in the process owns the record there now: it comes back afterwards.
        m_pProcessTime = m_TimeCell.Get();
        m_TimeCell.Set(&m_Time);
    }
    void TearDown() override
    {
        m_TimeCell.Set(m_pProcessTime);
        DataPassTest::TearDown();
    }

    // A target filled with the image colour, as its pin.
    tPinTexture* ImageTarget(uint32_t width, uint32_t height)
    {
        m_pTarget = Target(width, height);
        m_pInterface->SetRenderTarget(0, m_pTarget.get(), true);
        ClearColor(MXRenderInterface::kClearAllTargets, kImage);
        m_TargetPin.m_pRenderTexture = static_cast<MXTextureSource*>(m_pTarget.get());
        return &m_TargetPin;
    }
    std::vector<tPixel> Pixels() { return ReadPixels(*m_pTarget); }

    MXCompiledShaderPass_Ref* m_pFadePass = nullptr;
    MXCompiledShaderPass_Ref* m_pSplashPass = nullptr;
    tTimeData m_Time{};
    tTimeData* m_pProcessTime = nullptr;
    MXSharedMemoryPtr<tTimeData> m_TimeCell{tTimeData::kCellTypeKey, tTimeData::kCellGroupKey};
    std::unique_ptr<MXRenderBuffer> m_pTarget;
    tPinTexture m_TargetPin;
};

// Colour channels only: what blending leaves in alpha is the blend state's business.
void ExpectNear(tPixel actual, tPixel expected, int tolerance = 2)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "channel " << i;
}
} // namespace

// 0 covers the image with the fade texture, 1 leaves it without drawing; amounts outside 0..1 are held at
// the nearer end instead of wrapping the alpha byte (1.5 would otherwise show a half-covered screen).
TEST_F(QuadPassTest, FadeCoversTheImageByItsClampedAmount)
{
    tLoadedTexture black({0, 0, 0, 255});
    struct tCase
    {
        float m_fAmount;
        tPixel m_Expected;
        uint64_t m_ullDraws;
    };
    const tCase cases[] = {
        {0.0f, {0, 0, 0, 255}, 1}, {1.0f, kImage, 0},          {0.5f, {0, 100, 0, 255}, 1},
        {1.5f, kImage, 0},         {-0.5f, {0, 0, 0, 255}, 1}, {NAN, {0, 0, 0, 255}, 1},
    };
    for (const auto& [amount, expected, draws] : cases)
    {
        SCOPED_TRACE(amount);
        MXRenderNodeHandler_Fade_Input input;
        MXProjectData_Core_RenderNodePinData_Float fade;
        fade.m_fData = amount;
        input.m_pfFadeAmount = &fade;
        input.m_pRenderTarget = ImageTarget(16, 16);
        input.m_pTexture = &black.m_Raw;
        input.m_pShader = m_pFadePass;
        MXRefPtr<MXRenderNodeHandler_Fade> handler(new MXRenderNodeHandler_Fade);
        handler->Setup(&input, nullptr, nullptr, m_pInterface.get(), nullptr);
        m_pInterface->ResetStats();
        handler->OnTask_GenerateCommandBuffer(m_pInterface.get());
        EXPECT_EQ(m_pInterface->GetStats().m_ullDraws, draws);
        const std::vector<tPixel> pixels = Pixels();
        ExpectNear(PixelAt(pixels, 16, 0, 0), expected);
        ExpectNear(PixelAt(pixels, 16, 15, 15), expected);
    }
}

// Only a blend that keeps the target at alpha 0 lets the fade skip its draw.
TEST(FadeSkip, OnlyATransparentOverlayThroughASourceAlphaBlendIsSkipped)
{
    MXStateGroupBlend alpha;
    alpha.m_ucBlendMask = 1;
    alpha.m_eSrcBlend = BLEND_SRC_ALPHA;
    alpha.m_eDestBlend = BLEND_INV_SRC_ALPHA;
    MXStateGroupBlend opaque;
    MXStateGroupBlend replacing = alpha;
    replacing.m_eDestBlend = BLEND_ZERO;
    MXStateGroupBlend alphaOverwritten = alpha;
    alphaOverwritten.m_eDestBlendAlpha = BLEND_ZERO;
    MXStateGroupBlend masked = opaque;
    masked.m_ulColorWriteMask = 0xFFFFFFF0u;
    EXPECT_TRUE(MXRenderNodeHandler_Fade::LeavesImageUnchanged(alpha, 0));
    EXPECT_FALSE(MXRenderNodeHandler_Fade::LeavesImageUnchanged(alpha, 1));
    EXPECT_FALSE(MXRenderNodeHandler_Fade::LeavesImageUnchanged(opaque, 0));
    EXPECT_FALSE(MXRenderNodeHandler_Fade::LeavesImageUnchanged(replacing, 0));
    EXPECT_FALSE(MXRenderNodeHandler_Fade::LeavesImageUnchanged(alphaOverwritten, 0));
    EXPECT_TRUE(MXRenderNodeHandler_Fade::LeavesImageUnchanged(masked, 255));
}

// Height 0.1 at full amount: the top and bottom tenth of the rows are black. With a fade time the bars
// grow one step of simulation time per frame, ease in quadratically, and shrink back from where they are.
TEST_F(QuadPassTest, LetterboxBarsCoverTheirShareOfTheRowsAfterTheFadeTime)
{
    tLoadedTexture texture({255, 255, 255, 255});
    MXProjectData_Core_RenderNodePinData_Bool active;
    active.m_bData = true;
    MXRenderNodeHandler_Letterbox_Input input;
    input.m_pbActive = &active;
    input.m_pRenderTarget = ImageTarget(8, 100);
    input.m_pTexture = &texture.m_Raw;
    input.m_fFadeTime = 0.0f; // one frame of 1 ms or more
    MXRefPtr<MXRenderNodeHandler_Letterbox> handler(new MXRenderNodeHandler_Letterbox);
    handler->Setup(&input, nullptr, nullptr, m_pInterface.get(), nullptr);
    handler->OnTask_GenerateCommandBuffer(m_pInterface.get());
    EXPECT_EQ(handler->GetAmount(), 1.0f);
    std::vector<tPixel> pixels = Pixels();
    for (uint32_t row = 0; row < 100; ++row)
    {
        const bool bar = row < 10 || row >= 90;
        const tPixel expected = bar ? tPixel{0, 0, 0, 255} : kImage;
        EXPECT_EQ(PixelAt(pixels, 8, 4, row), expected) << "row " << row;
    }

    // A rebuilt pipeline starts hidden; 0.25 s at 60 frames a second is 15 frames.
    input.m_fFadeTime = 0.25f;
    handler->Setup(&input, nullptr, nullptr, m_pInterface.get(), nullptr);
    EXPECT_EQ(handler->GetAmount(), 0.0f);
    for (int frame = 0; frame < 8; ++frame)
        handler->OnTask_GenerateCommandBuffer(m_pInterface.get());
    EXPECT_NEAR(handler->GetAmount(), 8.0f / 15.0f, 1e-4f);
    active.m_bData = false;
    handler->OnTask_GenerateCommandBuffer(m_pInterface.get());
    EXPECT_NEAR(handler->GetAmount(), 7.0f / 15.0f, 1e-4f) << "shrinks from where it is";
    active.m_bData = true;
    for (int frame = 0; frame < 20; ++frame)
        handler->OnTask_GenerateCommandBuffer(m_pInterface.get());
    EXPECT_EQ(handler->GetAmount(), 1.0f);

    // Half way the bars cover 0.1 x 0.5 x 0.5 = 2.5 % each.
    input.m_fFadeTime = 0.001f;
    m_Time.m_fDelta = 0.0005f;
    handler->Setup(&input, nullptr, nullptr, m_pInterface.get(), nullptr);
    input.m_pRenderTarget = ImageTarget(8, 400);
    handler->OnTask_GenerateCommandBuffer(m_pInterface.get());
    pixels = Pixels();
    EXPECT_EQ(PixelAt(pixels, 8, 4, 9), (tPixel{0, 0, 0, 255}));
    EXPECT_EQ(PixelAt(pixels, 8, 4, 10), kImage);
    EXPECT_EQ(PixelAt(pixels, 8, 4, 389), kImage);
    EXPECT_EQ(PixelAt(pixels, 8, 4, 390), (tPixel{0, 0, 0, 255}));
}

// While opaque bars are coming, full-screen quads of the bars' shape leave out the rows under them (short
// of the bars by the filters' margin); quads of another shape, and every quad once the bars are recorded,
// cover every row. Bars still fading in, going away or without their texture hide nothing.
TEST_F(QuadPassTest, FullScreenQuadsLeaveOutTheRowsTheLetterboxBarsWillCover)
{
    tLoadedTexture bars({0, 0, 0, 255});
    tLoadedTexture white({255, 255, 255, 255});
    MXProjectData_Core_Raw_Texture unloaded;
    MXProjectData_Core_RenderNodePinData_Bool active;
    active.m_bData = true;
    std::unique_ptr<MXRenderBuffer> backBuffer = Target(8, 200);
    tPinTexture backBufferPin;
    backBufferPin.m_pRenderTexture = static_cast<MXTextureSource*>(backBuffer.get());
    MXRenderNodeHandler_Letterbox_Input input;
    input.m_pbActive = &active;
    input.m_pRenderTarget = &backBufferPin;
    input.m_pTexture = &bars.m_Raw;
    input.m_fFadeTime = 0.0f;
    MXRefPtr<MXRenderNodeHandler_Letterbox> handler(new MXRenderNodeHandler_Letterbox);
    handler->Setup(&input, nullptr, nullptr, m_pInterface.get(), nullptr);

    // Rows [first, last) of a w x h image target drawn white by a full-screen quad, the others untouched.
    const auto expectRows = [&](uint32_t w, uint32_t h, uint32_t first, uint32_t last)
    {
        ImageTarget(w, h);
        m_pInterface->DrawFullscreenQuad(white.m_pTexture.get(), nullptr, white.m_Color.data());
        const std::vector<tPixel> pixels = Pixels();
        for (uint32_t row = 0; row < h; ++row)
        {
            const tPixel expected = row >= first && row < last ? white.m_Color : kImage;
            EXPECT_EQ(PixelAt(pixels, w, w / 2, row), expected) << w << " x " << h << ", row " << row;
        }
    };

    // 0.1 of the height under each bar, less the margin: 7.5 of 100 rows hidden at the top and bottom.
    handler->OnTask_Update(m_pInterface.get());
    const float hidden = 0.1f - MXRenderNodeHandler_Letterbox::kHiddenRowsMargin;
    EXPECT_FLOAT_EQ(m_pInterface->GetHiddenTopShare(), hidden);
    EXPECT_FLOAT_EQ(m_pInterface->GetHiddenBottomShare(), hidden);
    expectRows(4, 100, 7, 93);
    expectRows(100, 4, 0, 4);
    handler->OnTask_GenerateCommandBuffer(m_pInterface.get());
    expectRows(4, 100, 0, 100);

    struct tCase
    {
        const char* m_szWhat;
        bool m_bActive;
        float m_fFadeTime;
        MXProjectData_Core_Raw_Texture* m_pTexture;
    };
    const tCase cases[] = {
        {"fading in", true, 0.25f, &bars.m_Raw},
        {"going away", false, 0.0f, &bars.m_Raw},
        {"texture not loaded", true, 0.0f, &unloaded},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szWhat);
        handler->Setup(&input, nullptr, nullptr, m_pInterface.get(), nullptr);
        active.m_bData = true;
        input.m_fFadeTime = 0.0f;
        input.m_pTexture = &bars.m_Raw;
        handler->OnTask_GenerateCommandBuffer(m_pInterface.get());
        ASSERT_EQ(handler->GetAmount(), 1.0f);
        active.m_bData = c.m_bActive;
        input.m_fFadeTime = c.m_fFadeTime;
        input.m_pTexture = c.m_pTexture;
        if (c.m_bActive && c.m_fFadeTime > 0.0f)
            handler->Setup(&input, nullptr, nullptr, m_pInterface.get(), nullptr); // starts hidden again
        handler->OnTask_Update(m_pInterface.get());
        EXPECT_EQ(m_pInterface->GetHiddenTopShare(), 0.0f);
        EXPECT_EQ(m_pInterface->GetHiddenBottomShare(), 0.0f);
        expectRows(4, 100, 0, 100);
    }
}

// The background fades in from transparent over the fade-in time of drawn frames (the first drawn frame
// counts no time), then stays opaque; the spinner turns by its speed. No fade-in time shows it at once.
TEST_F(QuadPassTest, SplashFadesInOverItsFadeInTime)
{
    tLoadedTexture background({255, 255, 255, 255});
    tLoadedTexture spinner({255, 0, 0, 255});
    MXRenderNodeHandler_DrawFullscreenSplashScreen_Input input;
    input.m_pBackgroundTexture = &background.m_Raw;
    input.m_pSpinnerTexture = &spinner.m_Raw;
    input.m_pShader = m_pSplashPass;
    input.m_pRenderTarget = ImageTarget(32, 32);
    input.m_vSpinnerSize = {8.0f, 8.0f};
    input.m_fSpinnerSpeed = 2.0f;
    input.m_fFadeInTime = 2.0f;
    m_Time.m_fDelta = 0.5f;
    MXRefPtr<MXRenderNodeHandler_DrawFullscreenSplashScreen> splash(
        new MXRenderNodeHandler_DrawFullscreenSplashScreen);
    splash->Setup(&input, nullptr, nullptr, m_pInterface.get(), nullptr);
    EXPECT_EQ(splash->GetState(), MXRenderNodeHandler_DrawFullscreenSplashScreen::STATE_FADING_IN);

    // Each frame clears to transparent black and draws the background at the frame's alpha.
    const uint8_t expected[] = {0, 63, 127, 191, 255, 255};
    for (size_t frame = 0; frame < std::size(expected); ++frame)
    {
        SCOPED_TRACE(frame);
        splash->OnTask_GenerateCommandBuffer(m_pInterface.get());
        const uint8_t alpha = expected[frame];
        const std::vector<tPixel> pixels = Pixels();
        ExpectNear(PixelAt(pixels, 32, 0, 0),
                   {alpha, alpha, alpha, static_cast<uint8_t>(alpha * alpha / 255)});
        EXPECT_FLOAT_EQ(splash->GetSpinnerAngle(), 2.0f * 0.5f * static_cast<float>(frame));
    }
    EXPECT_EQ(splash->GetState(), MXRenderNodeHandler_DrawFullscreenSplashScreen::STATE_SHOWN);
    ExpectNear(PixelAt(Pixels(), 32, 16, 16), {255, 0, 0, 255}); // the spinner in the middle

    // A fade-in of 0 or less would divide by zero: shown opaque on its first frame.
    for (float fadeIn : {0.0f, -1.0f})
    {
        input.m_fFadeInTime = fadeIn;
        splash->Setup(&input, nullptr, nullptr, m_pInterface.get(), nullptr);
        splash->OnTask_GenerateCommandBuffer(m_pInterface.get());
        EXPECT_EQ(splash->GetState(), MXRenderNodeHandler_DrawFullscreenSplashScreen::STATE_SHOWN);
        ExpectNear(PixelAt(Pixels(), 32, 0, 0), {255, 255, 255, 255});
    }
}

// A quad whose pass is still loading draws its texture with the interface pass; a copy copies the whole
// source; the four-texture quad binds its textures by the fixed sampler names.
TEST_F(QuadPassTest, QuadAndCopyDrawTheirTexturesIntoTheTarget)
{
    tLoadedTexture blue({0, 0, 255, 255});
    tPinTexture source;
    source.m_pTexture = &blue.m_Raw;  // reaches the asset through the pin
    MXCompiledShaderPass_Ref loading; // no resource: never bound
    MXRenderNodeHandler_DrawFullscreenQuad_Input input;
    input.m_pTexture = &source;
    input.m_pRenderTarget = ImageTarget(8, 8);
    input.m_pShader = &loading;
    MXRefPtr<MXRenderNodeHandler_DrawFullscreenQuad> quad(new MXRenderNodeHandler_DrawFullscreenQuad);
    quad->Setup(&input, nullptr, nullptr, m_pInterface.get(), nullptr);
    quad->OnTask_GenerateCommandBuffer(m_pInterface.get());
    EXPECT_EQ(PixelAt(Pixels(), 8, 3, 3), (tPixel{0, 0, 255, 255}));
    EXPECT_EQ(source.m_pRenderTexture, nullptr) << "the shared pin keeps no asset texture that may go";

    // Copied over a target of another colour.
    tPinTexture* filled = input.m_pRenderTarget;
    std::unique_ptr<MXRenderBuffer> copyTarget = std::move(m_pTarget);
    tPinTexture copyPin;
    copyPin.m_pRenderTexture = static_cast<MXTextureSource*>(copyTarget.get());
    ImageTarget(8, 8);
    MXRenderNodeHandler_CopyRenderTarget_Input copy;
    copy.m_pSource = &copyPin;
    copy.m_pTarget = filled;
    MXRefPtr<MXRenderNodeHandler_CopyRenderTarget> copier(new MXRenderNodeHandler_CopyRenderTarget);
    copier->Setup(&copy, nullptr, nullptr, m_pInterface.get(), nullptr);
    copier->OnTask_GenerateCommandBuffer(m_pInterface.get());
    EXPECT_EQ(PixelAt(Pixels(), 8, 7, 7), (tPixel{0, 0, 255, 255}));
    copy.m_pSource = nullptr; // a copy without its source does nothing
    ImageTarget(8, 8);
    copier->OnTask_GenerateCommandBuffer(m_pInterface.get());
    EXPECT_EQ(PixelAt(Pixels(), 8, 7, 7), kImage);

    // The composition shader's names are fixed at Init; the fourth keeps its data value.
    MXRenderNodeHandler_DrawFullscreenQuad_4Sampler_Input four;
    four.m_pstrSamplerName[3] = "g_tQuad";
    four.m_pTexture[3] = &source;
    four.m_pRenderTarget = ImageTarget(8, 8);
    four.m_pShader = m_pSplashPass;
    MXRefPtr<MXRenderNodeHandler_DrawFullscreenQuad_4Sampler> composer(
        new MXRenderNodeHandler_DrawFullscreenQuad_4Sampler);
    composer->Setup(&four, nullptr, nullptr, m_pInterface.get(), nullptr);
    EXPECT_EQ(four.m_pstrSamplerName[0], "BaseTexture");
    EXPECT_EQ(four.m_pstrSamplerName[1], "ParticleResult");
    EXPECT_EQ(four.m_pstrSamplerName[2], "Distortion");
    composer->OnTask_GenerateCommandBuffer(m_pInterface.get());
    EXPECT_EQ(PixelAt(Pixels(), 8, 3, 3), (tPixel{0, 0, 255, 255})) << "texture 3 bound to its named slot";
}

// A blank texture over a target its pass keeps under transparent black is left out, with the pass really
// drawn: the default one while the node's own is still loading. Drawn, it would change nothing.
TEST_F(QuadPassTest, ABlankTextureIsLeftOutWhenThePassDrawnWouldKeepTheTarget)
{
    tLoadedTexture nothing({0, 0, 0, 0});
    tPinTexture source;
    source.m_pTexture = &nothing.m_Raw;
    MXCompiledShaderPass_Ref loading; // no resource: never bound
    MXRenderNodeHandler_DrawFullscreenQuad_Input input;
    input.m_pTexture = &source;
    input.m_pShader = &loading;
    MXRefPtr<MXRenderNodeHandler_DrawFullscreenQuad> quad(new MXRenderNodeHandler_DrawFullscreenQuad);
    for (const bool blank : {false, true})
    {
        SCOPED_TRACE(blank ? "marked blank" : "not marked");
        source.m_bBlank = blank;
        input.m_pRenderTarget = ImageTarget(8, 8);
        quad->Setup(&input, nullptr, nullptr, m_pInterface.get(), nullptr);
        quad->OnTask_GenerateCommandBuffer(m_pInterface.get());
        EXPECT_EQ(quad->GetDrawCount(), blank ? 0u : 1u);
        EXPECT_EQ(PixelAt(Pixels(), 8, 3, 3), kImage);
    }
}

// The composition quads hand their textures to their own draw: another node drawing with the same pass
// samples its own texture, not one a composition drew with earlier (which may be gone by then).
TEST_F(QuadPassTest, CompositionQuadsLeaveNoTexturesInTheSharedPass)
{
    tLoadedTexture blue({0, 0, 255, 255});
    tLoadedTexture red({255, 0, 0, 255});
    tPinTexture bluePin;
    bluePin.m_pTexture = &blue.m_Raw;
    tPinTexture redPin;
    redPin.m_pTexture = &red.m_Raw;

    MXRenderNodeHandler_DrawFullscreenQuad_4Sampler_Input four;
    four.m_pstrSamplerName[3] = "g_tQuad";
    four.m_pTexture[3] = &bluePin;
    MXRefPtr<MXRenderNodeHandler_DrawFullscreenQuad_4Sampler> composer4(
        new MXRenderNodeHandler_DrawFullscreenQuad_4Sampler);
    MXRenderNodeHandler_DrawFullscreenQuad_8Sampler_Input eight;
    eight.m_pTexture[0] = &bluePin;
    MXRefPtr<MXRenderNodeHandler_DrawFullscreenQuad_8Sampler> composer8(
        new MXRenderNodeHandler_DrawFullscreenQuad_8Sampler);

    for (int composer = 0; composer < 2; ++composer)
    {
        SCOPED_TRACE(composer == 0 ? "4 samplers" : "8 samplers");
        if (composer == 0)
        {
            four.m_pRenderTarget = ImageTarget(8, 8);
            four.m_pShader = m_pSplashPass;
            composer4->Setup(&four, nullptr, nullptr, m_pInterface.get(), nullptr);
            composer4->OnTask_GenerateCommandBuffer(m_pInterface.get());
        }
        else
        {
            eight.m_pRenderTarget = ImageTarget(8, 8);
            eight.m_pShader = m_pSplashPass;
            composer8->Setup(&eight, nullptr, nullptr, m_pInterface.get(), nullptr);
            composer8->OnTask_GenerateCommandBuffer(m_pInterface.get());
        }
        EXPECT_EQ(PixelAt(Pixels(), 8, 3, 3), (tPixel{0, 0, 255, 255})) << "the composition's own texture";

        MXRenderNodeHandler_DrawFullscreenQuad_Input input;
        input.m_pTexture = &redPin;
        input.m_pRenderTarget = ImageTarget(8, 8);
        input.m_pShader = m_pSplashPass;
        MXRefPtr<MXRenderNodeHandler_DrawFullscreenQuad> quad(new MXRenderNodeHandler_DrawFullscreenQuad);
        quad->Setup(&input, nullptr, nullptr, m_pInterface.get(), nullptr);
        quad->OnTask_GenerateCommandBuffer(m_pInterface.get());
        EXPECT_EQ(PixelAt(Pixels(), 8, 3, 3), (tPixel{255, 0, 0, 255})) << "the next node's own texture";
    }
}
