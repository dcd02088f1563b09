// The movie pass drawn offscreen with the sample data's own HLSL (video.hlsl): Y, Cb and Cr planes in
// single-channel textures, converted where they are sampled, read back against the player's integer formula.
#include "DataPassTestSupport.h"
#include "MXYCbCrToRgb.h"

using namespace gl_test;

namespace
{
// Cooks and binds the movie pass for each test and makes the plane textures it samples. The test
// body supplies the plane contents and the picture's place in the frame.
class VideoPassTest : public DataPassTest
{
protected:
    void SetUp() override
    {
        DataPassTest::SetUp();
        CopySources({"common.hlsl", "quad_vertex.hlsl", "video.hlsl"});
        MXCompiledShaderPass_Ref* pass = AddPass("MXInterface_Video", "#include \"video.hlsl\"\n");
        // The order matters: luma, Cb, Cr is also the order of the slots the test hands to the
        // quad.
        for (const char* name : {"g_tLuma", "g_tCb", "g_tCr"})
        {
            auto* sampler = new MXProjectData_Core_Raw_Sampler;
            sampler->m_strName = name;
            // Point filtering returns stored bytes unblended and clamping keeps the borders from
            // wrapping round. Both are needed to compare against a formula that reads single
            // texels.
            sampler->m_eFilter = FILTER_MIN_MAG_MIP_POINT;
            sampler->m_eWrappingModeU = TEXTURE_ADDRESS_CLAMP;
            sampler->m_eWrappingModeV = TEXTURE_ADDRESS_CLAMP;
            pass->m_apStages[1]->m_apSamplers.push_back(sampler);
        }
        // A fatal failure inside a helper only leaves the helper. The wrapper makes it end SetUp
        // as well, before the pass is looked up.
        ASSERT_NO_FATAL_FAILURE(CookAndBind());
        m_pPass = m_Shaders.FindShaderPass("MXInterface_Video");
        ASSERT_NE(m_pPass, nullptr);
    }

    // The bytes are tightly packed, one per texel, so the row pitch equals the width and the
    // vector must hold at least width * height of them.
    std::unique_ptr<MXTextureSource> Plane(uint32_t width, uint32_t height, const std::vector<uint8_t>& bytes)
    {
        MXRenderTargetDesc desc;
        desc.m_strName = "VideoPlane";
        desc.m_ulWidth = width;
        desc.m_ulHeight = height;
        desc.m_eFormat = FORMAT_R8;
        desc.m_bUpdatedFromCPU = true;
        std::unique_ptr<MXTextureSource> plane(m_pInterface->CreateTexture(desc));
        plane->UploadMipData(0, bytes.data(), width, FORMAT_R8);
        return plane;
    }

    // Points to a pass found in the fixture's shader set; not released here.
    MXCompiledShaderPass* m_pPass = nullptr;
};
} // namespace

// Each chroma layout, the picture whole and at odd offsets inside its frame (chroma texels shared across
// the picture's edge), drawn texel for texel: every pixel within 1 of the formula on the CPU. The bytes run
// through the extremes, where the clamps act.
TEST_F(VideoPassTest, PlanesConvertAsThePixelFormulaInEveryLayoutAndOffset)
{
    struct tCase
    {
        // The shifts turn a frame coordinate into a chroma coordinate: 1,1 halves both directions,
        // 1,0 only the width, and 0,0 keeps chroma at full size.
        uint32_t m_ulShiftX, m_ulShiftY;
        uint32_t m_ulX, m_ulY, m_ulWidth, m_ulHeight;
    };
    constexpr uint32_t kFrameWidth = 32, kFrameHeight = 16;
    const tCase cases[] = {
        {1, 1, 0, 0, 32, 16}, {1, 1, 3, 5, 27, 9},  {1, 0, 3, 5, 27, 9},
        {0, 0, 1, 2, 30, 13}, {0, 0, 0, 0, 32, 16},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "shift " << c.m_ulShiftX << "," << c.m_ulShiftY << ", " << c.m_ulWidth << "x"
                     << c.m_ulHeight << " at " << c.m_ulX << "," << c.m_ulY);
        // With shifts 1,1 the 32x16 frame gets 16x8 chroma planes.
        const uint32_t chromaWidth = kFrameWidth >> c.m_ulShiftX, chromaHeight = kFrameHeight >> c.m_ulShiftY;
        std::vector<uint8_t> luma(kFrameWidth * kFrameHeight), cb(chromaWidth * chromaHeight),
            cr(chromaWidth * chromaHeight);
        // An odd step modulo 256 visits every byte value once in 256 texels, so the 512 luma
        // texels cover the full range twice. Index 7 gives 264, stored as 8.
        for (uint32_t i = 0; i < luma.size(); ++i)
            luma[i] = uint8_t(i * 37 + 5);
        for (uint32_t i = 0; i < cb.size(); ++i)
        {
            cb[i] = uint8_t(i * 53 + 11);
            // The unsigned subtraction wraps round, and the cast keeps the low byte: index 9 gives
            // 255 - 261, stored as 250.
            cr[i] = uint8_t(255 - i * 29);
        }
        std::unique_ptr<MXTextureSource> planes[3] = {Plane(kFrameWidth, kFrameHeight, luma),
                                                      Plane(chromaWidth, chromaHeight, cb),
                                                      Plane(chromaWidth, chromaHeight, cr)};
        MXTextureSource* const slots[3] = {planes[0].get(), planes[1].get(), planes[2].get()};

        std::unique_ptr<MXRenderBuffer> target = Target(c.m_ulWidth, c.m_ulHeight);
        m_pInterface->SetRenderTarget(0, target.get(), true);
        // Cleared to zero alpha, so a pixel the quad misses fails the alpha check below even where
        // the expected colour is near black.
        ClearColor(MXRenderInterface::kClearAllTargets, {0, 0, 0, 0});
        constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
        const float w = float(c.m_ulWidth), h = float(c.m_ulHeight);
        const MXVector2 corner{float(c.m_ulX), float(c.m_ulY)};
        // Source and target rectangles have the same size, which maps one frame texel to one
        // pixel. The second case reads from (3,5) to (30,14) into a 27x9 target.
        m_pInterface->DrawScreenQuad(nullptr, m_pPass, kWhite, {0.0f, 0.0f}, {w, h}, corner,
                                     {corner.x + w, corner.y + h}, false, 0.0f, slots, 3);
        const std::vector<tPixel> pixels = ReadPixels(*target);

        uint32_t wrong = 0;
        for (uint32_t y = 0; y < c.m_ulHeight; ++y)
            for (uint32_t x = 0; x < c.m_ulWidth; ++x)
            {
                const uint32_t lx = c.m_ulX + x, ly = c.m_ulY + y;
                // For shifts 1,1 the picture's first pixel at frame position (3,5) uses chroma
                // texel (1,2), index 2 * 16 + 1 = 33. Column 2, outside the picture, uses the same
                // texel.
                const uint32_t chroma = (ly >> c.m_ulShiftY) * chromaWidth + (lx >> c.m_ulShiftX);
                uint8_t expected[3];
                MXConvertYCbCrPixel(luma[ly * kFrameWidth + lx], cb[chroma], cr[chroma], expected);
                const tPixel got = PixelAt(pixels, c.m_ulWidth, x, y);
                // One step of difference is allowed per channel for rounding between the shader's
                // arithmetic and the integer formula; alpha must be exact.
                bool near = got[3] == 255;
                for (int k = 0; k < 3; ++k)
                    near = near && std::abs(int(got[k]) - int(expected[k])) <= 1;
                // The count rises only for a bad pixel, and only the first five are printed. The
                // total still reaches the check after the loop.
                if (!near && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(got[0]) << " " << int(got[1])
                                  << " " << int(got[2]) << " " << int(got[3]) << ", expected "
                                  << int(expected[0]) << " " << int(expected[1]) << " " << int(expected[2]);
            }
        EXPECT_EQ(wrong, 0u);
    }
}
