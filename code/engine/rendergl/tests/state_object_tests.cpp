// State groups on the device and how a compiled pass binds them: samplers, independent blending, the
// hash that skips repeated binds, copies between targets.
#include "RenderInterfaceTestSupport.h"

using namespace gl_test;

// The vertex stage and the pixel stage both put a sampler in slot 0, so both claim texture unit 0.
// The two address modes differ (clamp against mirror once), so the wrap mode read back from the
// unit tells which stage won.
TEST_F(RenderInterfaceTest, PassSamplersLandOnPixelUnitsAndThePixelStageWinsOverlaps)
{
    MXRefPtr<MXCompiledShaderPass> cooked = CookedPass("samplers");
    cooked->m_VertexShader.m_aSamplers.resize(1);
    cooked->m_VertexShader.m_aSamplers[0].m_eTextureAddressMode_U = TEXTURE_ADDRESS_CLAMP;
    cooked->m_PixelShader.m_aSamplers.resize(2);
    cooked->m_PixelShader.m_aSamplers[0].m_eTextureAddressMode_U = TEXTURE_ADDRESS_MIRROR_ONCE;
    cooked->m_PixelShader.m_aSamplers[1].m_eFilter = FILTER_COMPARISON_MIN_MAG_MIP_POINT;
    // Level and device limit must be in place before Compile, and both are put back before the
    // pass is bound. The 8 read from the sampler further down therefore has to be stored in the
    // sampler object by then, not looked up at bind time.
    MXTextureQuality::SetAnisotropy(8);
    const uint32_t deviceLimit = s_pDevice->GetMaxSamplerAnisotropy();
    // A limit of 16 leaves room for level 8, so the expected value does not depend on the limit
    // the device started with.
    s_pDevice->SetMaxSamplerAnisotropy(16);
    auto pass = Compile(cooked.get());
    s_pDevice->SetMaxSamplerAnisotropy(deviceLimit);
    MXTextureQuality::SetAnisotropy(0);
    m_pInterface->SetShaderPass(pass.get());

    GLint bound = 0;
    glGetIntegeri_v(GL_SAMPLER_BINDING, 0, &bound);
    const GLuint unit0 = static_cast<GLuint>(bound);
    EXPECT_EQ(unit0,
              pass->GetStage(MXCompiledShaderPass_GL::kTablePixel).m_apSamplers[0]->GetSamplerObject());
    GLint wrap = 0;
    glGetSamplerParameteriv(unit0, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_MIRROR_CLAMP_TO_EDGE);
    // The default filter takes the renderer's anisotropy, never the stored one.
    GLfloat anisotropy = 0;
    glGetSamplerParameterfv(unit0, GL_TEXTURE_MAX_ANISOTROPY, &anisotropy);
    EXPECT_EQ(anisotropy, 8.0f);
    // Slot 1 exists in the pixel stage alone. Its comparison filter has to turn on depth
    // comparison in the sampler object, besides choosing point filtering.
    glGetIntegeri_v(GL_SAMPLER_BINDING, 1, &bound);
    GLint compare = 0;
    glGetSamplerParameteriv(static_cast<GLuint>(bound), GL_TEXTURE_COMPARE_MODE, &compare);
    EXPECT_EQ(compare, GL_COMPARE_REF_TO_TEXTURE);

    EXPECT_EQ(pass->GetSamplerCount(MXCompiledShaderPass_GL::kTableVertex), 1u);
    EXPECT_EQ(pass->GetSamplerCount(3), 0u);
    // The log is created before the call whose message it counts. Index 3 on a stage with one
    // sampler gives null and exactly one message.
    MXTestLogInterface log;
    EXPECT_EQ(pass->GetTexture(MXCompiledShaderPass_GL::kTableVertex, 3), nullptr);
    EXPECT_EQ(log.Count("Invalid index '3' specified, shader only had 1 samplers for table 0"), 1);
}

// Anisotropy reaches only the filters that ask for it (the renderer's choice included), as on the device
// the data was written for, and never beyond the device's limit; a point or linear sampler keeps one sample
// per lookup.
TEST_F(RenderInterfaceTest, OnlyAnisotropicFiltersTakeTheRenderersAnisotropyWithinTheDevicesLimit)
{
    struct tCase
    {
        eFilterMode m_eFilter;
        uint32_t m_ulLevel;
        uint32_t m_ulDeviceLimit;
        float m_fExpected;
    };
    // For the filters that ask for anisotropy the result is the smaller of level and limit, and at
    // least 1: level 8 with limit 4 gives 4, level 8 with limit 1 gives 1, level 0 gives 1. The
    // point and linear rows expect 1 although level and limit would allow 8.
    const tCase cases[] = {
        {FILTER_DEFAULT, 8, 16, 8.0f},
        {FILTER_ANISOTROPIC, 8, 16, 8.0f},
        {FILTER_COMPARISON_ANISOTROPIC, 4, 16, 4.0f},
        {FILTER_MIN_MAG_MIP_POINT, 8, 16, 1.0f},
        {FILTER_MIN_MAG_MIP_LINEAR, 8, 16, 1.0f},
        {FILTER_COMPARISON_MIN_MAG_MIP_POINT, 8, 16, 1.0f},
        {FILTER_DEFAULT, 0, 16, 1.0f},
        {FILTER_ANISOTROPIC, 0, 16, 1.0f},
        {FILTER_DEFAULT, 8, 4, 4.0f},
        {FILTER_ANISOTROPIC, 8, 1, 1.0f},
    };
    // The device is shared, so its own limit is read once here and put back in every pass of the
    // loop before anything is checked.
    const uint32_t deviceLimit = s_pDevice->GetMaxSamplerAnisotropy();
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "filter " << c.m_eFilter << " level " << c.m_ulLevel << " limit "
                                        << c.m_ulDeviceLimit);
        MXStateGroupSampler description;
        description.m_eFilter = c.m_eFilter;
        // No row expects 16, so a sampler that used this value would fail wherever the limit is
        // 16.
        description.m_ulMaxAni = 16; // the stored value never counts
        MXTextureQuality::SetAnisotropy(c.m_ulLevel);
        s_pDevice->SetMaxSamplerAnisotropy(c.m_ulDeviceLimit);
        MXStateGroupSampler_GL sampler(description);
        // Commit has to run while the row's level and limit are set. The check below reads the
        // finished GL object, which the resets no longer affect.
        sampler.Commit();
        s_pDevice->SetMaxSamplerAnisotropy(deviceLimit);
        MXTextureQuality::SetAnisotropy(0);
        GLfloat anisotropy = 0;
        glGetSamplerParameterfv(sampler.GetSamplerObject(), GL_TEXTURE_MAX_ANISOTROPY, &anisotropy);
        EXPECT_EQ(anisotropy, c.m_fExpected);
    }
}

// The blend mask holds one bit per target and the write mask four bits per target, so eight
// targets fill 8 and 32 bits. Independent blending is needed as soon as one target's bits differ
// from another's; all on or all off can share one state.
TEST_F(RenderInterfaceTest, BlendGroupTurnsIndependentBlendingOnWhenTargetsDiffer)
{
    struct tCase
    {
        uint8_t m_ucBlendMask;
        uint32_t m_ulWriteMask;
        bool m_bIndependent;
    };
    const tCase cases[] = {
        {0x01, 0xFFFFFFFF, true}, // targets 1 to 7 do not blend
        {0xFF, 0xFFFFFFFF, false},
        {0x00, 0xFFFFFFFF, false},
        {0x00, 0xFFFFFFF0, true}, // target 0 writes nothing
    };
    for (const tCase& c : cases)
    {
        MXStateGroupBlend_GL blend;
        blend.m_ucBlendMask = c.m_ucBlendMask;
        blend.m_ulColorWriteMask = c.m_ulWriteMask;
        // The device state is derived from the masks here, so they have to be set first.
        blend.Commit();
        // The cast makes the mask print as a number, since a stream would print a uint8_t as a
        // character.
        EXPECT_EQ(blend.GetDeviceState()->m_bIndependent, c.m_bIndependent)
            << int(c.m_ucBlendMask) << " " << c.m_ulWriteMask;
    }
}

TEST_F(RenderInterfaceTest, EqualStateHashesSkipTheDeviceUntilTheFrameEnds)
{
    // Two separate pass objects with equal state descriptions: what is skipped below must be
    // recognised by the hash, not by the object's address.
    auto first = Compile(CookedPass("first").get());
    auto twin = Compile(CookedPass("twin").get());
    m_pInterface->SetShaderPass(first.get());
    // The first bind's calls are cleared away so that the counts below belong to the second bind
    // alone.
    m_pInterface->ResetStats();
    // Same descriptions: blend, depth-stencil and rasterizer all skipped, only the program changes.
    m_pInterface->SetShaderPass(twin.get());
    EXPECT_EQ(m_pInterface->GetStats().m_ullSkippedStateChanges, 3u);
    EXPECT_EQ(m_pInterface->GetStats().m_ullGLCalls, 1u);
    EXPECT_TRUE(m_pInterface->SetShaderPass(twin.get())) << "bound already";

    // Ending the frame drops what is remembered as bound. The same pass is then set again, and
    // none of its state may be skipped.
    m_pInterface->EndFrame();
    m_pInterface->ResetStats();
    m_pInterface->SetShaderPass(twin.get());
    EXPECT_EQ(m_pInterface->GetStats().m_ullSkippedStateChanges, 0u) << "a new frame binds everything again";
}

TEST_F(RenderInterfaceTest, CopyTextureTakesTheWholeTargetOrARectangleToAPoint)
{
    auto source = Target(8, 8);
    auto destination = Target(8, 8);
    m_pInterface->SetRenderTarget(0, source.get(), true);
    ClearColor(1, {255, 0, 0, 255});
    m_pInterface->SetRenderTarget(0, destination.get(), true);
    ClearColor(1, {0, 0, 0, 255});
    // The right and bottom edges are exclusive, so this is a block of 2 by 2 pixels. Placed at (5,
    // 6) it covers columns 5 and 6 and rows 6 and 7; the checks take two opposite corners and the
    // pixel just left of the block.
    const MXRectI rect{0, 0, 2, 2};
    const MXPointI point{5, 6};
    m_pInterface->CopyTexture(source.get(), destination.get(), &rect, &point);
    std::vector<tPixel> pixels = ReadPixels(*destination);
    EXPECT_EQ(PixelAt(pixels, 8, 5, 6), (tPixel{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(pixels, 8, 6, 7), (tPixel{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(pixels, 8, 4, 6), (tPixel{0, 0, 0, 255}));
    // Null for both rectangle and point copies the whole target. Pixel (0, 0) lay outside the
    // first copy and was still black, so red there shows the difference.
    m_pInterface->CopyTexture(source.get(), destination.get(), nullptr, nullptr);
    pixels = ReadPixels(*destination);
    EXPECT_EQ(PixelAt(pixels, 8, 0, 0), (tPixel{255, 0, 0, 255}));
}

TEST_F(RenderInterfaceTest, AScissorToTheShownRowsLeavesOutTheRowsAQuadLeavesOut)
{
    constexpr tPixel kUnder = {1, 2, 3, 4};
    auto target = Target(8, 8);
    MXRefPtr<MXCompiledShaderPass> cooked = CookedPass("scissored");
    // GL ignores the scissor box while the scissor test is off, so the pass has to ask for the
    // test.
    cooked->m_Rasterizer.m_bFlag_ScissorTest = true;
    auto pass = Compile(cooked.get());
    auto white = Quad(FullQuad(1, 1, 1, 1));
    struct tCase
    {
        const char* m_szWhat;
        float m_fTop;
        float m_fBottom;
        float m_fAspect;
        // The range is half open: the first row is drawn, the last one is not.
        uint32_t m_ulFirst; // rows drawn
        uint32_t m_ulLast;
    };
    // The shares are taken of the 8 rows: 0.25 hides rows 0 and 1, 0.125 hides row 7, which leaves
    // 2 up to 7. An aspect of 2 does not match the square target, so nothing is hidden there.
    const tCase cases[] = {
        {"a quarter hidden at the top, an eighth at the bottom", 0.25f, 0.125f, 1.0f, 2, 7},
        {"rows of viewports of another shape are all drawn", 0.25f, 0.25f, 2.0f, 0, 8},
        {"nothing hidden", 0.0f, 0.0f, 0.0f, 0, 8},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szWhat);
        m_pInterface->SetRenderTarget(0, target.get(), true);
        ClearColor(1, kUnder);
        // The hidden rows have to be set before the scissor is derived from them, and the clear
        // comes earlier still so that rows left out show kUnder.
        m_pInterface->SetHiddenRows(c.m_fTop, c.m_fBottom, c.m_fAspect);
        m_pInterface->ScissorToShownRows();
        // A mesh drawn over the whole target, as a light volume or the sky may be.
        DrawQuad(pass.get(), white.get());
        m_pInterface->SetHiddenRows(0.0f, 0.0f, 0.0f);
        const std::vector<tPixel> pixels = ReadPixels(*target);
        for (uint32_t row = 0; row < 8; ++row)
            EXPECT_EQ(PixelAt(pixels, 8, 3, row),
                      row >= c.m_ulFirst && row < c.m_ulLast ? (tPixel{255, 255, 255, 255}) : kUnder)
                << "row " << row;
    }
}

TEST_F(RenderInterfaceTest, AnOpaqueCopyTakesTheQuadsRowsWithAlphaOneAndRefusesWhatItCannotCopyExactly)
{
    // Source alpha is 0 and the destination's is 4, so an alpha of 255 can come from neither and
    // must be written by the copy.
    constexpr tPixel kSource = {10, 20, 30, 0};
    constexpr tPixel kUnder = {1, 2, 3, 4};
    auto source = Target(8, 8);
    auto destination = Target(8, 8);
    m_pInterface->SetRenderTarget(0, source.get(), true);
    ClearColor(1, kSource);
    const auto fillDestination = [&]
    {
        m_pInterface->SetRenderTarget(0, destination.get(), true);
        ClearColor(1, kUnder);
    };
    // Equal bounds such as (0, 0) expect every row to be untouched.
    const auto expectRows = [&](uint32_t first, uint32_t last)
    {
        const std::vector<tPixel> pixels = ReadPixels(*destination);
        for (uint32_t row = 0; row < 8; ++row)
            EXPECT_EQ(PixelAt(pixels, 8, 5, row),
                      row >= first && row < last ? (tPixel{10, 20, 30, 255}) : kUnder)
                << "row " << row;
    };

    // A pass bound first, whose state a later draw of it finds bound already.
    auto pass = Compile(CookedPass("white").get());
    auto white = Quad(FullQuad(1, 1, 1, 1));
    m_pInterface->SetRenderTarget(0, destination.get(), true);
    DrawQuad(pass.get(), white.get());

    // A quarter of the rows hidden at the top and at the bottom: the copy takes the rows a quad draws.
    fillDestination();
    // Column 5, which expectRows reads, lies outside this box, so a copy cut by the scissor would
    // be noticed. GL reports the box as origin and size, hence {1, 1, 2, 2} below.
    m_pInterface->SetScissor(1, 1, 3, 3);
    m_pInterface->SetHiddenRows(0.25f, 0.25f, 1.0f);
    // The quarter at each end of 8 rows is 2 rows, leaving rows 2 up to 6. A refused copy stops
    // the test, since the checks after it would mean nothing.
    ASSERT_TRUE(m_pInterface->CopyAsOpaqueFullscreenQuad(source.get(), destination.get()));
    m_pInterface->SetHiddenRows(0.0f, 0.0f, 0.0f);
    expectRows(2, 6);
    // Write mask and scissor are left as they were: a quad drawn next reaches every channel of every row.
    GLint scissor[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    EXPECT_EQ(std::vector<GLint>(scissor, scissor + 4), (std::vector<GLint>{1, 1, 2, 2}));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    // The pass's state counts as bound already, so this draw may not set the write mask again; a
    // mask left behind by the copy would show as a channel that is not 255. Rows 0 and 7 were
    // outside the copy, row 3 inside.
    DrawQuad(pass.get(), white.get());
    for (uint32_t row : {0u, 3u, 7u})
        EXPECT_EQ(PixelAt(ReadPixels(*destination), 8, 5, row), (tPixel{255, 255, 255, 255})) << row;

    // Nothing is done where a copy would not leave what the quad leaves.
    auto narrow = Target(8, 4);
    auto wide = Target(8, 8, FORMAT_RGBA16F);
    struct tCase
    {
        const char* m_szWhat;
        MXTextureSource* m_pSource;
        uint32_t m_ulTop;
        uint32_t m_ulBottom;
    };
    // Each row breaks one condition and keeps the others: the narrow source is asked for its own 4
    // rows, and the bottom is exclusive, so 8 would still fit where 9 does not.
    const tCase cases[] = {
        {"another size", narrow.get(), 0, 4},
        {"another format", wide.get(), 0, 8},
        {"the target itself", destination.get(), 0, 8},
        {"rows past the bottom", source.get(), 4, 9},
        {"no rows", source.get(), 3, 3},
    };
    // The quad left the target white. Filling it again lets the last check prove that none of the
    // refused copies wrote to the column it reads.
    fillDestination();
    for (const tCase& c : cases)
        EXPECT_FALSE(m_pInterface->CopyRowsOpaque(c.m_pSource, destination.get(), c.m_ulTop, c.m_ulBottom))
            << c.m_szWhat;
    // A viewport short of the whole target maps the quad's pixels elsewhere.
    const MXRectI part{0, 0, 4, 8};
    m_pInterface->SetViewports(&part, 1);
    EXPECT_FALSE(m_pInterface->CopyAsOpaqueFullscreenQuad(source.get(), destination.get()));
    expectRows(0, 0);
}

TEST_F(RenderInterfaceTest, ViewportsComeBackAsRectanglesAndTargetsSetTheirOwn)
{
    // Width and height differ so that swapped values would be noticed.
    auto target = Target(40, 30);
    m_pInterface->SetRenderTarget(0, target.get(), true);
    MXRectI viewports[3];
    // The array has room for three, but the return value is the number of viewports in use.
    // Setting the target replaced them with one that covers it.
    EXPECT_EQ(m_pInterface->GetViewports(viewports, 3), 1u);
    EXPECT_EQ(viewports[0].x1, 40);
    EXPECT_EQ(viewports[0].y1, 30);
    EXPECT_EQ(viewports[1].x1, 0) << "the caller's other entries are zeroed";

    const MXRectI two[2] = {{0, 0, 10, 10}, {10, 5, 30, 25}};
    m_pInterface->SetViewports(two, 2);
    EXPECT_EQ(m_pInterface->GetViewports(viewports, 3), 2u);
    EXPECT_EQ(viewports[1].x0, 10);
    EXPECT_EQ(viewports[1].y1, 25);
    GLfloat device[4] = {};
    // GL keeps a viewport as x, y, width and height, so the corners (10, 5) and (30, 25) become a
    // size of 20 by 20.
    glGetFloati_v(GL_VIEWPORT, 1, device);
    EXPECT_EQ(device[2], 20.0f);
    EXPECT_EQ(device[3], 20.0f);
}
