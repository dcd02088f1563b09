// Angle bytes of the packed network transform.
#include "Geometry/MXMatrix3x3.h"
#include "world/MXNetworkTransform.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

// Packs rotations built from yaw, pitch and roll and checks the signed byte made for each angle.
// The expected values follow from wrapping an angle into one turn, taking it as a fraction of 2
// pi, multiplying by 127 and dropping the decimals, so negative angles land in the upper half of
// the range. The angles pass through a matrix first, so the bytes describe what can be read back
// from it.
TEST(NetworkTransform, RotationPacksIntoTurnFractionBytes)
{
    constexpr float kPi = std::numbers::pi_v<float>;
    struct tRow
    {
        const char* m_szName;
        float m_afYPR[3];       // radians
        int8_t m_acExpected[3]; // yaw, pitch, roll bytes
    };
    // Worked: -pi/2 wraps to 0.75 of a turn, 0.75 * 127 = 95.25, byte 95. In the gimbal row yaw
    // 0.5 less roll 0.25 leaves 0.25 radians, 5.05, byte 5.
    const tRow rows[] = {
        {"identity", {0, 0, 0}, {0, 0, 0}},
        {"just below a full turn", {-0.001f, 0, 0}, {126, 0, 0}},
        {"negative yaw wraps", {-kPi / 2, 0, 0}, {95, 0, 0}},
        {"half turn of yaw", {kPi, 0, 0}, {63, 0, 0}},
        {"pitch carries its own sign", {0, 0.5f, 0}, {0, 10, 0}},
        {"negative pitch", {0, -0.5f, 0}, {0, 116, 0}},
        {"roll", {0, 0, kPi / 2}, {0, 0, 31}},
        {"all three", {1.0f, 0.25f, -1.0f}, {20, 5, 106}},
        // Looking straight up: roll folds into yaw.
        {"gimbal lock", {0.5f, kPi / 2, 0.25f}, {5, 31, 0}},
    };
    for (const tRow& row : rows)
    {
        SCOPED_TRACE(row.m_szName);
        MXMatrix3x3 m;
        m.SetFromYawPitchRoll(row.m_afYPR[0], row.m_afYPR[1], row.m_afYPR[2]);
        tNetwork_TransformQuantized transform;
        transform.m_usPosX = 0x1234;
        MXPackQuantizedRotation(transform, m);
        EXPECT_EQ(transform.m_cYaw, row.m_acExpected[0]);
        EXPECT_EQ(transform.m_cPitch, row.m_acExpected[1]);
        EXPECT_EQ(transform.m_cRoll, row.m_acExpected[2]);
        // Only the angle bytes change.
        EXPECT_EQ(transform.m_usPosX, 0x1234);
        // 0x3C00 is 1.0 as a half float, the scale a new transform starts with.
        EXPECT_EQ(transform.m_usScaleX, 0x3C00);
    }

    // A broken rotation packs to zero bytes rather than an undefined conversion.
    MXMatrix3x3 broken;
    broken[1][0] = std::numeric_limits<float>::quiet_NaN();
    broken[0][2] = std::numeric_limits<float>::quiet_NaN();
    tNetwork_TransformQuantized transform;
    MXPackQuantizedRotation(transform, broken);
    EXPECT_EQ(transform.m_cYaw, 0);
    EXPECT_EQ(transform.m_cRoll, 0);
}
