// Drawing through the render interface, checked by reading the target back: quads, the state of a pass,
// clears, scissor, the vertex-array cache, and what happens to bad targets.
#include "RenderInterfaceTestSupport.h"

using namespace gl_test;

namespace
{
// Opaque colours in red, green, blue, alpha order, compared byte for byte with what is read back
// from the targets.
constexpr tPixel kBlack = {0, 0, 0, 255};
constexpr tPixel kRed = {255, 0, 0, 255};
constexpr tPixel kGreen = {0, 255, 0, 255};
constexpr tPixel kBlue = {0, 0, 255, 255};

// Compares channel by channel, alpha included. The default tolerance of 1 is for results such as
// 0.5 * 255 = 127.5, which a device may round either way.
bool Near(tPixel a, tPixel b, int tolerance = 1)
{
    for (int i = 0; i < 4; ++i)
    {
        if (std::abs(int(a[i]) - int(b[i])) > tolerance)
            return false;
    }
    return true;
}

// Writes the channels as decimal numbers, so that a failed check shows the colour it found.
std::string Text(tPixel p)
{
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
           std::to_string(p[3]);
}
} // namespace

TEST_F(RenderInterfaceTest, QuadFillsTheTargetWithItsColour)
{
    auto target = Target(64, 32);
    auto pass = Compile(CookedPass("colour").get());
    auto quad = Quad(FullQuad(1, 0, 0, 1));
    m_pInterface->SetRenderTarget(0, target.get(), true);
    // The clear colour differs from the quad's, so a pixel the quad misses is counted as wrong.
    ClearColor(1, kBlue);
    DrawQuad(pass.get(), quad.get());

    const std::vector<tPixel> pixels = ReadPixels(*target);
    int wrong = 0;
    // Counting first gives one failure message at most, not one for each of the 64 * 32 = 2048
    // pixels.
    for (const tPixel& p : pixels)
        wrong += p != kRed;
    EXPECT_EQ(wrong, 0) << "first pixel " << Text(pixels[0]);
    // The clear before the quad does not count as a draw.
    EXPECT_EQ(m_pInterface->GetStats().m_ullDraws, 1u);
}

// Start-up makes every pass of the data; a frame draws few of them. The driver compiles a pass when it is
// first used, once for the pass and every copy of it, and a stage that fails is reported then.
TEST_F(RenderInterfaceTest, APassCompilesWhenFirstUsedOnceForItAndItsCopies)
{
    MXTestLogInterface log;
    // Only the pixel stage is broken; the vertex stage keeps its default source, which the input
    // lookup below relies on.
    auto broken = Compile(CookedPass("broken", kColorVertexShader, "#version 450\nnot a shader").get());
    auto copy = Compile(CookedPass("copy").get());
    // The copy is taken before either pass has compiled, so the result of the later compile has to
    // be shared between them and cannot simply be copied here.
    copy->CopyFrom(*broken);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "Failed to create shader for pass 'broken'"), 0);
    // Asking for the pipeline is what triggers the compile. The result is non-zero even though one
    // stage failed.
    EXPECT_NE(copy->GetPipeline(), 0u);
    EXPECT_EQ(copy->FindInputLocation("POSITION", 0), 0);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "Failed to create shader for pass 'broken'"), 1);
    // The original finds the pipeline its copy has already made, so the warning count stays at 1.
    EXPECT_EQ(broken->GetPipeline(), copy->GetPipeline());
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "Failed to create shader for pass 'broken'"), 1);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "'copy'"), 0) << "the copy's own stages were never needed";
}

TEST_F(RenderInterfaceTest, UpperRowsOfTheImageAreTheTopOfClipSpace)
{
    auto target = Target(16, 16);
    auto pass = Compile(CookedPass("colour").get());
    // The upper half of clip space only.
    auto quad = Quad({{{-1, 1, 0.5f, 0, 1, 0, 1},
                       {1, 1, 0.5f, 0, 1, 0, 1},
                       {-1, 0, 0.5f, 0, 1, 0, 1},
                       {1, 0, 0.5f, 0, 1, 0, 1}}});
    m_pInterface->SetRenderTarget(0, target.get(), true);
    ClearColor(1, kBlack);
    DrawQuad(pass.get(), quad.get());
    const std::vector<tPixel> pixels = ReadPixels(*target);
    // The quad spans y from 1 down to 0, which is rows 0 to 7 of 16. Row 0 is therefore covered
    // and row 15 keeps the clear colour; a flipped image would swap the two.
    EXPECT_EQ(PixelAt(pixels, 16, 8, 0), kGreen);
    EXPECT_EQ(PixelAt(pixels, 16, 8, 15), kBlack);
}

TEST_F(RenderInterfaceTest, BlendStateOfThePassMixesWithTheTarget)
{
    auto target = Target(8, 8);
    MXRefPtr<MXCompiledShaderPass> cooked = CookedPass("blend");
    cooked->m_Blend.m_ucBlendMask = 1;
    cooked->m_Blend.m_eSrcBlend = BLEND_SRC_ALPHA;
    cooked->m_Blend.m_eDestBlend = BLEND_INV_SRC_ALPHA;
    // Alpha has its own factors and is replaced, not mixed. With the colour factors it would come
    // out as 0.5 * 0.5 + 1 * 0.5 = 0.75, about 191, and not 128.
    cooked->m_Blend.m_eSrcBlendAlpha = BLEND_ONE;
    cooked->m_Blend.m_eDestBlendAlpha = BLEND_ZERO;
    auto pass = Compile(cooked.get());
    auto quad = Quad(FullQuad(1, 0, 0, 0.5f));
    m_pInterface->SetRenderTarget(0, target.get(), true);
    ClearColor(1, kBlue);
    DrawQuad(pass.get(), quad.get());
    const tPixel p = ReadPixels(*target)[0];
    // Red is 255 * 0.5 and blue is 255 * (1 - 0.5), both 127.5, so either neighbouring byte is
    // accepted.
    EXPECT_TRUE(Near(p, {128, 0, 127, 128})) << Text(p);

    // A write mask without red keeps the target's red.
    cooked = CookedPass("mask");
    // Only the lowest bit is cleared, and that bit is red. White over black then changes green and
    // blue but leaves red at 0.
    cooked->m_Blend.m_ulColorWriteMask = 0xFFFFFFFE;
    auto masked = Compile(cooked.get());
    auto white = Quad(FullQuad(1, 1, 1, 1), "white");
    ClearColor(1, kBlack);
    DrawQuad(masked.get(), white.get());
    EXPECT_EQ(ReadPixels(*target)[0], (tPixel{0, 255, 255, 255}));
}

TEST_F(RenderInterfaceTest, DepthStateOfThePassRejectsFartherQuads)
{
    auto target = Target(8, 8);
    MXTextureDesc depthDesc;
    depthDesc.m_eFormat = FORMAT_D24S8;
    depthDesc.m_ulWidth = 8;
    depthDesc.m_ulHeight = 8;
    MXRenderBuffer depth(depthDesc, "depth");
    MXRefPtr<MXCompiledShaderPass> cooked = CookedPass("depth");
    cooked->m_DepthStencil = MXStateGroupDepthStencil(); // test on, writes on, less-equal
    auto pass = Compile(cooked.get());
    auto nearQuad = Quad(FullQuad(1, 0, 0, 1, 0.25f), "near");
    auto farQuad = Quad(FullQuad(0, 1, 0, 1, 0.75f), "far");

    // In a group of target changes only the last call passes true, so the colour and depth targets
    // are bound together.
    m_pInterface->SetRenderTarget(0, target.get(), false);
    m_pInterface->SetDepthBuffer(&depth, true);
    // Depth is cleared to 1, the farthest value, so the first quad passes wherever it lies. The
    // second, at 0.75, then fails against the stored 0.25.
    m_pInterface->Clear(0x10 | MXRenderInterface::kClearDepth, kBlack.data(), 1.0f, 0);
    DrawQuad(pass.get(), nearQuad.get());
    DrawQuad(pass.get(), farQuad.get());
    EXPECT_EQ(ReadPixels(*target)[0], kRed) << "the far quad fails the depth test";

    // Cleared to 0.5: the near quad passes, the far one does not.
    m_pInterface->Clear(0x10 | MXRenderInterface::kClearDepth, kBlack.data(), 0.5f, 0);
    DrawQuad(pass.get(), farQuad.get());
    EXPECT_EQ(ReadPixels(*target)[0], kBlack);
    // This also pins the depth range: 0.25 must reach the depth buffer as it is. Mapped from a
    // range of -1 to 1 it would become 0.625 and fail against 0.5.
    DrawQuad(pass.get(), nearQuad.get());
    EXPECT_EQ(ReadPixels(*target)[0], kRed);
}

TEST_F(RenderInterfaceTest, CullStateFollowsTheWindingAsTheImageShowsIt)
{
    // Top left, top right, bottom left: clockwise as the image shows it (row 0 on top).
    const float z = 0.5f;
    // The triangle list reads only the first three vertices; the fourth repeats the third because
    // Quad takes four.
    const std::array<tColorVertex, 4> clockwise = {
        {{-1, 1, z, 1, 0, 0, 1}, {1, 1, z, 1, 0, 0, 1}, {-1, -1, z, 1, 0, 0, 1}, {-1, -1, z, 1, 0, 0, 1}}};
    struct tCase
    {
        // Each case pairs a winding flag with a cull mode and says whether the clockwise triangle
        // survives. The reserved mode is expected to cull nothing, like CULL_NONE.
        bool m_bFlagCCW;
        eCullMode m_eCull;
        bool m_bDrawn;
    };
    // The flag false makes counter-clockwise faces the front ones, so a clockwise triangle is a back face.
    const tCase cases[] = {
        {false, CULL_BACK, false}, {false, CULL_FRONT, true}, {true, CULL_BACK, true},
        {true, CULL_FRONT, false}, {false, CULL_NONE, true},  {false, CULL_RESERVED_0, true},
    };
    auto target = Target(8, 8);
    auto triangle = Quad(clockwise, "triangle");
    m_pInterface->SetRenderTarget(0, target.get(), true);
    for (const tCase& c : cases)
    {
        // The cull state is part of the cooked pass, so every case compiles a pass of its own.
        MXRefPtr<MXCompiledShaderPass> cooked = CookedPass("cull");
        cooked->m_Rasterizer.m_bFlag_CCW = c.m_bFlagCCW;
        cooked->m_Rasterizer.m_eCullMode = c.m_eCull;
        auto pass = Compile(cooked.get());
        // Without a clear in each round, red left by an earlier case would hide a triangle that
        // was culled.
        ClearColor(1, kBlack);
        m_pInterface->SetShaderPass(pass.get());
        m_pInterface->ResetVertexStreams();
        m_pInterface->SetVertexBufferStreams(0, triangle.get(), 0xFFFFFFFF, 0);
        // One triangle covers the top left half of the target, which includes pixel 0, the one
        // checked.
        m_pInterface->DrawPrimitive(MXRenderInterface::PRIMITIVE_TRIANGLE_LIST, 0, 1);
        EXPECT_EQ(ReadPixels(*target)[0], c.m_bDrawn ? kRed : kBlack)
            << "flag " << c.m_bFlagCCW << " cull " << c.m_eCull;
        // The pass is destroyed at the end of the round, so it is unbound first and the interface
        // is not left using it.
        m_pInterface->SetShaderPass(nullptr);
    }
}

TEST_F(RenderInterfaceTest, ClearIgnoresScissorAndWriteMasksAndReachesEveryTarget)
{
    std::unique_ptr<MXRenderBuffer> targets[4] = {Target(8, 8), Target(8, 8), Target(8, 8), Target(8, 8)};
    // Only the fourth call passes true, when all four targets are in place.
    for (uint32_t i = 0; i < 4; ++i)
        m_pInterface->SetRenderTarget(i, targets[i].get(), i == 3);
    // A pass that scissors everything away and writes no colour must not hold a clear back.
    MXRefPtr<MXCompiledShaderPass> cooked = CookedPass("closed");
    cooked->m_Rasterizer.m_bFlag_ScissorTest = true;
    cooked->m_Blend.m_ulColorWriteMask = 0;
    auto closed = Compile(cooked.get());
    m_pInterface->SetShaderPass(closed.get());
    // The rectangle leaves only pixel (0, 0) open. The check below reads pixel 63, the opposite
    // corner, which a clear held back by the scissor would miss.
    m_pInterface->SetScissor(0, 0, 1, 1);

    ClearColor(0x10, kGreen);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(ReadPixels(*targets[i])[63], kGreen) << "target " << i;
    // 0x10 reached all the bound targets, while the low bits choose single ones: 0x02 is target 1
    // alone, so its neighbours stay green.
    ClearColor(0x02, kRed);
    EXPECT_EQ(ReadPixels(*targets[0])[0], kGreen);
    EXPECT_EQ(ReadPixels(*targets[1])[0], kRed);
    EXPECT_EQ(ReadPixels(*targets[2])[0], kGreen);

    // The pass's masks are back after the clear: a draw changes nothing.
    auto quad = Quad(FullQuad(0, 0, 1, 1));
    m_pInterface->ResetVertexStreams();
    m_pInterface->SetVertexBufferStreams(0, quad.get(), 0xFFFFFFFF, 0);
    // The closed pass is still bound and is not set again, so its state must have been restored by
    // the clear. Pixel 0 lies inside the scissor rectangle, so it is the write mask, not the
    // scissor, that keeps the blue quad out.
    m_pInterface->DrawPrimitive(MXRenderInterface::PRIMITIVE_TRIANGLE_STRIP, 0, 2);
    EXPECT_EQ(ReadPixels(*targets[0])[0], kGreen);
}

TEST_F(RenderInterfaceTest, StencilAbove255WarnsAndClearsItsLowByte)
{
    MXTextureDesc desc;
    desc.m_eFormat = FORMAT_D24S8;
    desc.m_ulWidth = 4;
    desc.m_ulHeight = 4;
    MXRenderBuffer depth(desc, "depth");
    m_pInterface->SetDepthBuffer(&depth, true);
    MXTestLogInterface log;
    // The stencil value does not fit its 8 bits: 300 - 256 = 44 is what remains, and the warning
    // is expected exactly once.
    m_pInterface->Clear(MXRenderInterface::kClearDepth | MXRenderInterface::kClearStencil, kBlack.data(),
                        0.5f, 300);
    EXPECT_EQ(log.Count("Invalid stencil value of 300 (>255)"), 1);
    // One packed texel holds depth in the upper 24 bits and stencil in the lower 8. Dividing the
    // depth by 2^24 - 1 = 16777215 brings it back to 0 to 1; 0.5 has no exact 24-bit value, hence
    // the tolerance.
    uint32_t packed = 0;
    glGetTextureSubImage(depth.GetResource(), 0, 0, 0, 0, 1, 1, 1, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
                         sizeof(packed), &packed);
    EXPECT_EQ(packed & 0xFF, 44u);
    EXPECT_NEAR((packed >> 8) / 16777215.0, 0.5, 1e-6);
}

TEST_F(RenderInterfaceTest, ScissorCoversItsRectangleAndAReversedOneTheWholeTarget)
{
    auto target = Target(32, 32);
    MXRefPtr<MXCompiledShaderPass> cooked = CookedPass("scissor");
    cooked->m_Rasterizer.m_bFlag_ScissorTest = true;
    auto pass = Compile(cooked.get());
    auto quad = Quad(FullQuad(1, 0, 0, 1));
    m_pInterface->SetRenderTarget(0, target.get(), true);

    struct tCase
    {
        // Left, top, right and bottom, with right and bottom exclusive: {10, 10, 15, 15} covers 5
        // by 5 pixels.
        int32_t m_aiRect[4];
        int32_t m_aiCovered[4]; // left, top, right, bottom of what is drawn
    };
    const tCase cases[] = {
        {{10, 10, 15, 15}, {10, 10, 15, 15}},
        {{10, 10, 5, 5}, {0, 0, 32, 32}},    // left past right: the whole target
        {{-1, 0, 100, 100}, {0, 0, 32, 32}}, // left taken unsigned: past right too
        {{5, -3, 50, -2}, {0, 0, 0, 0}},     // clamped to (5, 0, 50, 0): nothing
    };
    for (const tCase& c : cases)
    {
        ClearColor(1, kBlack);
        // The rectangle is set before DrawQuad sets the pass, so it has to survive a change of
        // pass.
        m_pInterface->SetScissor(c.m_aiRect[0], c.m_aiRect[1], c.m_aiRect[2], c.m_aiRect[3]);
        DrawQuad(pass.get(), quad.get());
        const std::vector<tPixel> pixels = ReadPixels(*target);
        int wrong = 0;
        for (int32_t y = 0; y < 32; ++y)
        {
            for (int32_t x = 0; x < 32; ++x)
            {
                // The test is half-open like the rectangle itself, so the all-zero entry contains
                // no pixel and the whole target must stay black.
                const bool inside = x >= c.m_aiCovered[0] && x < c.m_aiCovered[2] && y >= c.m_aiCovered[1] &&
                                    y < c.m_aiCovered[3];
                wrong += PixelAt(pixels, 32, x, y) != (inside ? kRed : kBlack);
            }
        }
        EXPECT_EQ(wrong, 0) << "scissor " << c.m_aiRect[0] << "," << c.m_aiRect[1] << "," << c.m_aiRect[2]
                            << "," << c.m_aiRect[3];
    }
}

TEST_F(RenderInterfaceTest, RepeatedStreamsMakeOneVertexArrayAndNoFurtherCalls)
{
    auto target = Target(8, 8);
    auto pass = Compile(CookedPass("colour").get());
    auto other = Compile(CookedPass("other").get());
    auto quad = Quad(FullQuad(1, 0, 0, 1));
    m_pInterface->SetRenderTarget(0, target.get(), true);
    DrawQuad(pass.get(), quad.get());
    // The first draw pays for the vertex array and the bindings, so the count is taken after it.
    const uint64_t callsAfterFirst = m_pInterface->GetStats().m_ullGLCalls;
    // Pass, streams and target are unchanged, so the count may rise by exactly one, the draw call
    // itself.
    m_pInterface->DrawPrimitive(MXRenderInterface::PRIMITIVE_TRIANGLE_STRIP, 0, 2);
    EXPECT_EQ(m_pInterface->GetStats().m_ullGLCalls, callsAfterFirst + 1)
        << "only the draw reaches the device";
    // Going through DrawQuad sets the same pass and streams again; the existing vertex array must
    // be found and not made anew.
    DrawQuad(pass.get(), quad.get());
    // Another pass reading the same semantics at the same places shares the vertex array.
    DrawQuad(other.get(), quad.get());
    EXPECT_EQ(m_pInterface->GetStats().m_ullVertexArraysCreated, 1u);
    EXPECT_EQ(ReadPixels(*target)[0], kRed);
}

TEST_F(RenderInterfaceTest, StreamsTheShaderCannotReadFailTheLayoutWithAWarning)
{
    auto target = Target(8, 8);
    // The vertex shader reads a texture coordinate the buffer does not have.
    auto pass = Compile(CookedPass("needs_uv", R"(#version 450
layout(location = 0) in vec3 inPosition;
layout(location = 5) in vec2 inUV;
out gl_PerVertex { vec4 gl_Position; };
void main() { gl_Position = vec4(inPosition + vec3(inUV, 0.0), 1.0); }
)",
                                   R"(#version 450
layout(location = 0) out vec4 outColor;
void main() { outColor = vec4(1.0); }
)")
                            .get());
    // These vertices carry a position and a colour only, so nothing can feed location 5 of the
    // shader.
    auto quad = Quad(FullQuad(1, 0, 0, 1));
    m_pInterface->SetRenderTarget(0, target.get(), true);
    // A good draw first, so that a vertex array of other streams is bound when the layout fails.
    auto colour = Compile(CookedPass("colour").get());
    auto green = Quad(FullQuad(0, 1, 0, 1));
    DrawQuad(colour.get(), green.get());
    // Taken after the good draw, so any increase would come from the failing pass.
    const uint64_t drawsBefore = m_pInterface->GetStats().m_ullDraws;
    MXTestLogInterface log;
    DrawQuad(pass.get(), quad.get());
    EXPECT_EQ(
        log.Count("Error creating input layout, please make sure the vertex format is compatible with the "
                  "shader needs_uv"),
        1);
    EXPECT_EQ(m_pInterface->GetStats().m_ullVertexArraysCreated, 1u) << "only the good draw's";
    // The layout stays dirty, so the next draw tries again.
    m_pInterface->DrawPrimitive(MXRenderInterface::PRIMITIVE_TRIANGLE_STRIP, 0, 2);
    // This shorter text matches both warnings: one from DrawQuad and one from the repeated draw.
    EXPECT_EQ(log.Count("Error creating input layout"), 2);
    // Neither draw went through the other streams' vertex array: the device reads no buffer it was not given.
    EXPECT_EQ(m_pInterface->GetStats().m_ullDraws, drawsBefore);
    // The failing pass would write white, so green shows that the good draw is still the last one
    // to have reached the target.
    EXPECT_EQ(ReadPixels(*target)[0], kGreen);
}

TEST_F(RenderInterfaceTest, TargetWhoseStorageTheDeviceRefusesIsSkippedWhenBound)
{
    auto good = Target(8, 8);
    MXTestLogInterface log;
    // Past every device's size limit: the storage, made at the first binding, fails with a warning.
    auto bad = Target(1u << 20, 8, FORMAT_RGBA, "too_wide");
    // An empty text matches every message, so this counts all warnings so far.
    EXPECT_EQ(log.Count(MX_LOG_WARNING, ""), 0) << "nothing is asked of the device before the first use";

    m_pInterface->SetRenderTarget(0, good.get(), false);
    m_pInterface->SetRenderTarget(1, bad.get(), true);
    // One refused texture gives a chain of messages: the storage fails, then both views that need
    // it, and last the binding reports the slot it skips.
    EXPECT_EQ(log.Count("Failed to create texture 'too_wide'"), 1);
    EXPECT_EQ(log.Count("Failed to create shader resource view for texture 'too_wide'"), 1);
    EXPECT_EQ(log.Count("Failed to create render target view for texture 'too_wide'"), 1);
    EXPECT_EQ(log.Count("Color buffer 1 was specified, but no render target view was created"), 1);
    // The object stays usable after the refusal and reports its state through a false flag and
    // zero handles.
    EXPECT_FALSE(bad->HasRenderTargetView());
    EXPECT_EQ(bad->GetResource(), 0u);
    EXPECT_EQ(bad->GetShaderResourceView(), 0u);
    // A refusal is final: binding again skips the target without asking the device again.
    m_pInterface->SetRenderTarget(1, bad.get(), true);
    // The binding warning repeats with each attempt, while the creation warning stays at 1 because
    // the failure is remembered.
    EXPECT_EQ(log.Count("Color buffer 1 was specified, but no render target view was created"), 2);
    EXPECT_EQ(log.Count("Failed to create texture 'too_wide'"), 1);
    // Target 0 stays usable.
    auto pass = Compile(CookedPass("colour").get());
    auto quad = Quad(FullQuad(1, 0, 0, 1));
    DrawQuad(pass.get(), quad.get());
    EXPECT_EQ(ReadPixels(*good)[0], kRed);

    MXTextureDesc desc;
    desc.m_eFormat = FORMAT_D24S8;
    desc.m_ulWidth = 1u << 20;
    desc.m_ulHeight = 4;
    // Depth buffers follow the same path with a depth view in place of the target view, and with
    // their own text at the binding.
    MXRenderBuffer badDepth(desc, "too_wide_depth");
    m_pInterface->SetDepthBuffer(&badDepth, true);
    EXPECT_EQ(log.Count("Failed to create texture 'too_wide_depth'"), 1);
    EXPECT_EQ(log.Count("Failed to create depth stencil view view for texture 'too_wide_depth'"), 1);
    EXPECT_EQ(log.Count("Depth render buffer was specified, but no depthstencil view was created"), 1);
}

TEST_F(RenderInterfaceTest, BindingStopsAtTheFirstEmptyColourTarget)
{
    auto first = Target(8, 8);
    auto third = Target(8, 8);
    m_pInterface->SetRenderTarget(0, first.get(), false);
    // Slot 1 is left empty between the two targets, so binding must end before slot 2 is reached.
    m_pInterface->SetRenderTarget(2, third.get(), true);
    ClearColor(0x10, kBlack);
    // The pixel shader writes red to outputs 0 and 2. If slot 2 were bound after all, the third
    // target would turn red.
    auto pass = Compile(CookedPass("colour", kColorVertexShader, R"(#version 450
layout(location = 0) in vec4 vColor;
layout(location = 0) out vec4 out0;
layout(location = 2) out vec4 out2;
void main() { out0 = vColor; out2 = vColor; }
)")
                            .get());
    auto quad = Quad(FullQuad(1, 0, 0, 1));
    DrawQuad(pass.get(), quad.get());
    EXPECT_EQ(ReadPixels(*first)[0], kRed);
    EXPECT_EQ(ReadPixels(*third)[0], kBlack);
}

// Pipelines free their targets and make new ones on every re-initialisation. A deleted texture's storage
// lives on while an unbound framebuffer still holds it.
TEST_F(RenderInterfaceTest, AFreedTargetIsHeldByNoFramebufferOfTheInterface)
{
    auto kept = Target(8, 8, FORMAT_RGBA, "kept");
    // The second round adds a depth target, so both kinds of attachment are checked for a leftover
    // reference.
    for (const bool depth : {false, true})
    {
        SCOPED_TRACE(depth ? "colour and depth" : "colour");
        auto freed = Target(8, 8);
        auto freedDepth = depth ? Target(8, 8, FORMAT_D24S8, "depth") : nullptr;
        m_pInterface->SetDepthBuffer(freedDepth.get(), false);
        m_pInterface->SetRenderTarget(0, freed.get(), true);
        ClearColor(1, kBlue);
        GLint framebuffer = 0;
        // The framebuffer's name is noted while the soon freed targets are attached, so that it
        // can be examined after they are gone.
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        ASSERT_NE(framebuffer, 0);

        m_pInterface->SetDepthBuffer(nullptr, false);
        // Moving to the kept target first means the old framebuffer is not bound when its textures
        // are deleted. OpenGL detaches a deleted texture only from bound framebuffers, so here the
        // interface has to let go of it itself.
        m_pInterface->SetRenderTarget(0, kept.get(), true);
        freed.reset();
        freedDepth.reset();
        // The same target is bound once more after the deletion; the interface has until then to
        // drop what it held, and the target must still draw correctly.
        m_pInterface->SetRenderTarget(0, kept.get(), true);
        ClearColor(1, kGreen);
        EXPECT_EQ(ReadPixels(*kept)[0], kGreen);

        // Deleting the framebuffer is one valid way to let go. If it still exists, neither its
        // colour nor its depth attachment may refer to anything.
        if (!glIsFramebuffer(static_cast<GLuint>(framebuffer)))
            continue;
        for (const GLenum attachment : {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT})
        {
            GLint type = GL_NONE;
            glGetNamedFramebufferAttachmentParameteriv(static_cast<GLuint>(framebuffer), attachment,
                                                       GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
            EXPECT_EQ(type, GL_NONE) << "attachment " << std::hex << attachment;
        }
    }
}

TEST_F(RenderInterfaceTest, BrokenCallsAreFatalWithTheirTexts)
{
    auto quad = Quad(FullQuad(1, 0, 0, 1));
    // This call has to come before any pass is set, because it is the missing pass that makes it
    // fatal.
    ExpectFatal([&] { m_pInterface->SetVertexBufferStreams(0, quad.get(), 1, 0); }, "No shader was bound!");
    auto pass = Compile(CookedPass("colour").get());
    m_pInterface->SetShaderPass(pass.get());
    const float registers[4] = {};
    ExpectFatal([&] { m_pInterface->SetShaderConstantF(2, 0, registers, 1); }, "Wrong constant buffer type");
    // The adjacency type is refused with an error and not drawn as a plain triangle list.
    ExpectFatal([&] { m_pInterface->DrawPrimitive(MXRenderInterface::PRIMITIVE_TRIANGLE_LIST_ADJ, 0, 1); },
                "Primitive type not handled");
}

TEST_F(RenderInterfaceTest, ScreenQuadsPlaceTheTextureInViewportPixels)
{
    // The shader passes the position through unchanged, so DrawScreenQuad itself must turn pixels
    // into clip space: on a 16 by 16 target, pixel (4, 4) is (-0.5, 0.5).
    const char* texturedVertex = R"(#version 450
layout(location = 0) in vec3 inPosition;
layout(location = 4) in vec4 inColor;
layout(location = 5) in vec2 inUV;
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vUV;
out gl_PerVertex { vec4 gl_Position; };
void main() { gl_Position = vec4(inPosition, 1.0); vColor = inColor; vUV = inUV; }
)";
    const char* texturedPixel = R"(#version 450
layout(binding = 0) uniform sampler2D diffuse;
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vUV;
layout(location = 0) out vec4 outColor;
void main() { outColor = texture(diffuse, vUV) * vColor; }
)";
    MXRefPtr<MXCompiledShaderPass> cooked = CookedPass("textured", texturedVertex, texturedPixel);
    cooked->m_PixelShader.m_aSamplers.resize(1);
    // Point sampling keeps the four texels unmixed, so exact colours can be expected across each
    // quarter of the quad.
    cooked->m_PixelShader.m_aSamplers[0].m_eFilter = FILTER_MIN_MAG_MIP_POINT;
    cooked->m_PixelShader.m_aTextures.resize(1);
    auto pass = Compile(cooked.get());
    // Rows top first: red, green / blue, white.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    MXTextureDesc desc;
    desc.m_ulWidth = 2;
    desc.m_ulHeight = 2;
    desc.m_bImmutable = true;
    desc.m_pData = texels;
    MXTexture texture(desc, "checker");

    auto target = Target(16, 16);
    m_pInterface->SetRenderTarget(0, target.get(), true);
    ClearColor(1, kBlack);
    const uint8_t white[4] = {255, 255, 255, 255};
    // The quad covers pixels 4 to 11 both ways, so each texel becomes a block of 4 by 4: red
    // starts at (4, 4) and green at (8, 4). Pixels 3 and 12 lie just outside and stay black.
    m_pInterface->DrawScreenQuad(&texture, pass.get(), white, {4, 4}, {12, 12}, {0, 0}, {1, 1}, false, 0.0f);
    std::vector<tPixel> pixels = ReadPixels(*target);
    EXPECT_EQ(PixelAt(pixels, 16, 5, 5), kRed);
    EXPECT_EQ(PixelAt(pixels, 16, 10, 5), kGreen);
    EXPECT_EQ(PixelAt(pixels, 16, 5, 10), kBlue);
    EXPECT_EQ(PixelAt(pixels, 16, 10, 10), (tPixel{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(pixels, 16, 3, 3), kBlack);
    EXPECT_EQ(PixelAt(pixels, 16, 12, 12), kBlack);

    // A quarter turn about the centre moves the red corner to the top right.
    ClearColor(1, kBlack);
    // 1.5707964 is half of pi. Red moves from the top left to the top right, so a positive angle
    // turns the image clockwise as it is seen.
    m_pInterface->DrawScreenQuad(&texture, pass.get(), white, {4, 4}, {12, 12}, {0, 0}, {1, 1}, false,
                                 1.5707964f);
    pixels = ReadPixels(*target);
    EXPECT_EQ(PixelAt(pixels, 16, 10, 5), kRed);

    // The whole viewport, tinted by the colour bytes.
    const uint8_t half[4] = {255, 255, 255, 128};
    // No clear is needed first, because the quad covers every pixel. Only the alpha byte differs
    // from white, so colours stay as they are and alpha becomes 128.
    m_pInterface->DrawFullscreenQuad(&texture, pass.get(), half);
    pixels = ReadPixels(*target);
    EXPECT_EQ(PixelAt(pixels, 16, 0, 0), (tPixel{255, 0, 0, 128}));
    EXPECT_EQ(PixelAt(pixels, 16, 15, 15), (tPixel{255, 255, 255, 128}));

    // No pass and no default interface pass: nothing is drawn.
    ClearColor(1, kBlack);
    m_pInterface->DrawFullscreenQuad(&texture, nullptr, white);
    EXPECT_EQ(ReadPixels(*target)[0], kBlack);
}

TEST_F(RenderInterfaceTest, IndexedDrawsTakeTheIndexSizeStartAndBaseVertex)
{
    auto target = Target(8, 8);
    auto pass = Compile(CookedPass("colour").get());
    // Two quads in one buffer: red at vertices 0-3, green at 4-7.
    std::array<tColorVertex, 8> vertices;
    const auto red = FullQuad(1, 0, 0, 1);
    const auto green = FullQuad(0, 1, 0, 1);
    std::copy(red.begin(), red.end(), vertices.begin());
    std::copy(green.begin(), green.end(), vertices.begin() + 4);
    // The create calls return raw pointers that the caller owns, so each is wrapped at once.
    std::unique_ptr<MXVertexBufferSource> buffer(
        m_pInterface->CreateVertexBuffer(ColorVertexDeclaration(), 8, vertices.data(), true, "two_quads", 1));
    // Two triangles, 0 1 2 and 2 1 3, draw the same area as the four-vertex strip.
    const uint16_t shortIndices[6] = {0, 1, 2, 2, 1, 3};
    // The three leading 7s are there to be skipped. If the start index were ignored, they would
    // form a triangle without area and the quad's second triangle would never be drawn.
    const uint32_t longIndices[9] = {7, 7, 7, 0, 1, 2, 2, 1, 3};
    std::unique_ptr<MXIndexBufferSource> shorts(
        m_pInterface->CreateIndexBuffer(6, 2, shortIndices, true, "u16", 1, 0));
    std::unique_ptr<MXIndexBufferSource> longs(
        m_pInterface->CreateIndexBuffer(9, 4, longIndices, true, "u32", 2, 5));
    EXPECT_EQ(longs->GetTag(), 5u);
    m_pInterface->SetRenderTarget(0, target.get(), true);
    m_pInterface->SetShaderPass(pass.get());
    m_pInterface->SetVertexBufferStreams(0, buffer.get(), 0xFFFFFFFF, 0);

    ClearColor(1, kBlack);
    m_pInterface->SetIndexBuffer(shorts.get());
    m_pInterface->DrawIndexedPrimitive(MXRenderInterface::PRIMITIVE_TRIANGLE_LIST, 0, 0, 2);
    // The last pixel is in the bottom right corner, which only the second triangle reaches, so it
    // shows that both were drawn.
    EXPECT_EQ(ReadPixels(*target)[63], kRed);

    // 32-bit indices from index 3, moved to the second quad by the base vertex.
    m_pInterface->SetIndexBuffer(longs.get());
    // Base vertex 4 is added to each index read: 0, 1, 2, 2, 1, 3 become 4, 5, 6, 6, 5, 7, the
    // green quad. The vertex stream stays bound while the index buffer changes, and green simply
    // covers the earlier red.
    m_pInterface->DrawIndexedPrimitive(MXRenderInterface::PRIMITIVE_TRIANGLE_LIST, 4, 3, 2);
    EXPECT_EQ(ReadPixels(*target)[63], kGreen);
}
