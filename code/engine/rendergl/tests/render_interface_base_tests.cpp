// The API-independent part of the render interface: where the camera, matrices and fixed values land in
// the shared constant buffers, read from the GL interface's CPU copy of them.
#include "RenderGLTestSupport.h"
#include "RenderInterfaceTestSupport.h"
#include "Rendering/MXRenderCamera.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
using namespace gl_test;

// Checks registers on the CPU side: each test calls a setter and reads the shadow copy straight
// back, so no draw and no read from the device is needed.
class RenderInterfaceBaseTest : public RenderInterfaceTest
{
protected:
    // Register r of a global buffer as four floats.
    MXVector4 Register(int32_t buffer, uint32_t r) const
    {
        MXVector4 v;
        // A register is four floats, 16 bytes, so register 17 starts 272 bytes after the start of
        // its buffer. Copying the bytes out avoids reading the raw storage through a vector
        // pointer.
        std::memcpy(&v, m_pInterface->GetConstantShadow() + MXRenderInterface_GL::kShadowOffset[buffer] + r * 16,
                    sizeof(v));
        return v;
    }
    void ExpectRegister(int32_t buffer, uint32_t r, const MXVector4& expected) const
    {
        const MXVector4 v = Register(buffer, r);
        // The comparison allows a few units in the last place, so reciprocals such as 0.01 and
        // byte colours such as 51 / 255 need not match bit for bit.
        EXPECT_FLOAT_EQ(v.x, expected.x) << "register " << r;
        EXPECT_FLOAT_EQ(v.y, expected.y) << "register " << r;
        EXPECT_FLOAT_EQ(v.z, expected.z) << "register " << r;
        EXPECT_FLOAT_EQ(v.w, expected.w) << "register " << r;
    }
    void ExpectMatrix(int32_t buffer, uint32_t first, const MXMatrix4x4& m) const
    {
        // Row n of the matrix is expected in register first + n, untransposed: a matrix at 4 takes
        // registers 4 to 7.
        for (uint32_t row = 0; row < 4; ++row)
            ExpectRegister(buffer, first + row, {m[row][0], m[row][1], m[row][2], m[row][3]});
    }
    static constexpr int32_t kFrame = MXRenderInterface::g_GlobalConstantBufferFrame;
    static constexpr int32_t kObject = MXRenderInterface::g_GlobalConstantBufferObject;
};
} // namespace

TEST_F(RenderInterfaceBaseTest, TheCameraFillsTheFrameRegistersAndLeavesTheWorldAlone)
{
    // The world matrix and object vector are set before the camera on purpose: the checks below
    // show that the first survives SetCamera and the second does not.
    MXMatrix4x4 world;
    world.SetTranslation({7.0f, 8.0f, 9.0f});
    m_pInterface->SetWorldMatrix(world);
    m_pInterface->SetObjectVector({1.0f, 2.0f, 3.0f, 4.0f});

    MXRenderCameraImpl camera;
    camera.SetPosition({1.0f, 2.0f, 3.0f});
    camera.SetNearFar(2.0f, 102.0f);
    m_pInterface->SetCamera(camera);

    MXMatrix4x4 view;
    camera.GetViewMatrix(view);
    MXMatrix4x4 projection;
    camera.GetProjectionMatrix(projection);
    // The expected inverse comes from the camera's own view matrix, so this checks where the
    // matrices land and not how the camera computes them.
    MXMatrix4x4 inverseView = view;
    inverseView.InvertOrthonormal();
    ExpectMatrix(kFrame, 0, projection);
    ExpectMatrix(kFrame, 4, view);
    ExpectMatrix(kFrame, 8, inverseView);
    // Near, far, 1 / (far - near) and far - near: 2 and 102 give 1 / 100 = 0.01 and 100.
    ExpectRegister(kFrame, 12, {2.0f, 102.0f, 0.01f, 100.0f});
    ExpectRegister(kFrame, 16, {0.0f, 0.0f, 0.0f, 0.0f}); // no clocks run here
    ExpectRegister(kFrame, 17, {1.0f, 2.0f, 3.0f, 1.0f});
    ExpectMatrix(kObject, 8, world);
    // Both products depend on the view, so a new camera must mark them out of date even though the
    // world matrix itself has not changed.
    EXPECT_FALSE(m_pInterface->IsMatrixCurrent(MXRenderInterface::MATRIX_WORLD_VIEW));
    EXPECT_FALSE(m_pInterface->IsMatrixCurrent(MXRenderInterface::MATRIX_WORLD_VIEW_PROJECTION));
    // The cached object vector and input layout are forgotten with the camera.
    EXPECT_EQ(m_pInterface->GetObjectVector().x, -1.0f);
    EXPECT_EQ(m_pInterface->GetObjectVector().w, 0.0f);
    EXPECT_EQ(m_pInterface->GetInputLayoutKey(), 0xFFFFFFFFu);

    // A 4x3 transform is a world matrix with (0, 0, 0, 1) as its last column.
    const float rows[4][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {5, 6, 7}};
    m_pInterface->SetWorldTransform(rows);
    // Row 0 gains a 0 as its fourth value. Row 3, the translation, gains a 1 and lands in register
    // 8 + 3 = 11.
    ExpectRegister(kObject, 8, {0.0f, 1.0f, 0.0f, 0.0f});
    ExpectRegister(kObject, 11, {5.0f, 6.0f, 7.0f, 1.0f});
}

TEST_F(RenderInterfaceBaseTest, FixedValuesLandInTheirRegisters)
{
    constexpr float kMax = std::numeric_limits<float>::max();
    struct tRange
    {
        // The third expected value is 1 / (end - start), so 10 to 20 gives 0.1.
        float m_fStart, m_fEnd;
        MXVector4 m_vExpected;
    };
    // (0, 0) means no fog: both ends become the largest float; an empty range has a reciprocal of 0, never
    // an infinity that would turn the shaders' fog into NaN.
    for (const tRange& range : {tRange{10.0f, 20.0f, {10.0f, 20.0f, 0.1f, 0.0f}},
                                tRange{0.0f, 0.0f, {kMax, kMax, 0.0f, 0.0f}},
                                tRange{5.0f, 5.0f, {5.0f, 5.0f, 0.0f, 0.0f}}})
    {
        // The 42 is not part of the expected register; it is read back through GetFogRange after
        // the loop.
        m_pInterface->SetFogRangeWithValue(range.m_fStart, range.m_fEnd, 42);
        ExpectRegister(kFrame, 19, range.m_vExpected);
        m_pInterface->SetAmbientFadingRange(range.m_fStart, range.m_fEnd);
        // The fading range shares the reciprocal rule but keeps its ends as given: (0, 0) stays
        // (0, 0) here, where the fog register gets the largest float.
        ExpectRegister(kFrame, 23, {range.m_fStart, range.m_fEnd, range.m_vExpected.z, 0.0f});
    }
    float start = 0.0f;
    float end = 0.0f;
    uint32_t value = 0;
    // The getter reports the last range of the loop, so the start is 5.
    m_pInterface->GetFogRange(start, end, value);
    EXPECT_EQ(start, 5.0f);
    EXPECT_EQ(value, 42u);

    // Bytes are divided by 255 and keep their order: 51 becomes 0.2.
    const uint8_t colour[4] = {255, 0, 51, 255};
    m_pInterface->SetFramePixelColor(colour);
    ExpectRegister(kFrame, 26, {1.0f, 0.0f, 0.2f, 1.0f});
    m_pInterface->SetFrameColorFromBytes(colour);
    ExpectRegister(kFrame, 21, {1.0f, 0.0f, 0.2f, 1.0f});
    EXPECT_FLOAT_EQ(m_pInterface->GetFrameColor().z, 0.2f);
    m_pInterface->SetLightDirection(1.0f, 2.0f, 3.0f);
    ExpectRegister(kFrame, 24, {1.0f, 2.0f, 3.0f, 0.0f});
    EXPECT_EQ(m_pInterface->GetLightDirection().y, 2.0f);

    // Each vector carries its index in x, so a shifted or reversed copy shows up: element 0
    // belongs in register 17 and element 5 in register 22.
    MXVector4 block[6];
    for (int i = 0; i < 6; ++i)
        block[i] = {static_cast<float>(i), 0.0f, 0.0f, 1.0f};
    m_pInterface->SetObjectPixelBlock(block);
    ExpectRegister(kObject, 17, {0.0f, 0.0f, 0.0f, 1.0f});
    ExpectRegister(kObject, 22, {5.0f, 0.0f, 0.0f, 1.0f});
    // Register 16 lies directly before the block just written.
    m_pInterface->SetObjectPixelVector({9.0f, 9.0f, 9.0f, 9.0f});
    ExpectRegister(kObject, 16, {9.0f, 9.0f, 9.0f, 9.0f});
    m_pInterface->SetObjectVector({3.0f, 2.0f, 1.0f, 0.0f});
    ExpectRegister(kObject, 12, {3.0f, 2.0f, 1.0f, 0.0f});

    // A disabled override reads as 0 whatever value comes with it; the same 7 is reported once the
    // flag is true.
    m_pInterface->SetTextureOverride(false, 7);
    EXPECT_EQ(m_pInterface->GetTextureOverride(), 0u);
    m_pInterface->SetTextureOverride(true, 7);
    EXPECT_EQ(m_pInterface->GetTextureOverride(), 7u);
}
