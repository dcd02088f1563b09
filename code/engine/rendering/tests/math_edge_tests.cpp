// The vector and quaternion edge rules that cameras, debug drawing and skinning rely on.
#include "Geometry/MXQuaternion.h"
#include "Geometry/MXSpline3.h"
#include "Geometry/MXVector2.h"
#include "Geometry/MXVector4.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace render_test;

// A zero vector has no direction, so normalising must leave it at zero and not divide by its
// length. The vector (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
TEST(VectorQuaternionEdges, ZeroVectorsQuaternionIdentityAndRotation)
{
    MXVector3 zero;
    zero.Normalize();
    EXPECT_EQ(zero, MXVector3(0, 0, 0));
    MXVector3 v(3, 0, 4);
    v.Normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    EXPECT_FLOAT_EQ(MXVector2(3, 4).Length(), 5.0f);

    // The squares of these components add up to 0.95, so this is not a unit quaternion, and
    // multiplying by the identity must not rescale it.
    const MXQuaternion q(0.1f, -0.7f, 0.3f, 0.6f);
    EXPECT_EQ(MXQuaternion() * q, q);
    EXPECT_EQ(q * MXQuaternion(), q);
    MXQuaternion inverse = q;
    inverse.Conjugate();
    EXPECT_EQ(inverse, MXQuaternion(-0.1f, 0.7f, -0.3f, 0.6f));

    const float half = 0.25f * static_cast<float>(M_PI); // 90 degrees about z
    const MXVector3 turned = MXQuaternion(0, 0, std::sin(half), std::cos(half)).RotateVector({1, 0, 0});
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.y, 1.0f, 1e-6f);
    EXPECT_NEAR(turned.z, 0.0f, 1e-6f);
}

TEST(VectorQuaternionEdges, DividingByZeroStopsAndShortSplinesStayQuiet)
{
    // Negative zero compares equal to zero but has another sign bit, so both must be caught.
    for (float divisor : {0.0f, -0.0f})
        ExpectFatal(
            [divisor]
            {
                MXVector4 v(1, 2, 3, 4);
                v /= divisor;
            },
            "Default", "Tried to divide by zero");

    MXTestLogInterface log;
    // One control point makes no segment: the length is 0, and asking for it must not log
    // anything.
    MXSpline3 single;
    single.SetControlPoints({{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}}, false);
    EXPECT_EQ(single.GetLength(), 0.0f);
    EXPECT_EQ(log.Count("Invalid spline length"), 0);
}
