/*
 * Checks vectors, matrices, quaternions, transforms, boxes, frusta, splines, half floats and
 * colours against hand-worked results, mostly as tables of rows walked by a loop whose
 * SCOPED_TRACE identifies the failing row. Small helpers at the top build rotations from degrees
 * and compare results within a tolerance, and the later sections lean on them. The expectations
 * share one convention: points are row vectors, so translation sits in row 3 of a matrix and the
 * left factor of a product acts first. Default-constructed matrices, quaternions and transforms
 * are used throughout as the identity. Death tests run the faulty call in a child process, while
 * an MXTestLogInterface object counts the warnings of calls that carry on.
 */
#include "Geometry/MXAABB.h"
#include "Geometry/MXColorF.h"
#include "Geometry/MXHalfFloat.h"
#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXMatrix4x4.h"
#include "Geometry/MXPlane.h"
#include "Geometry/MXPolyLine2.h"
#include "Geometry/MXQuaternion.h"
#include "Geometry/MXRect.h"
#include "Geometry/MXRigidTransform.h"
#include "Geometry/MXSpline3.h"
#include "Geometry/MXTransformSpace.h"
#include "Geometry/MXVector2.h"
#include "Geometry/MXVector3.h"
#include "Geometry/MXVector4.h"

#include "TestLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The tables give angles in degrees and the engine's SetFromYawPitchRoll takes radians, so 90
// becomes 90 * pi / 180, about 1.5708.
float Rad(float fDegrees)
{
    return fDegrees * kPi / 180.0f;
}

// Compares component by component with an absolute, inclusive tolerance, so a tolerance of 0
// demands equal values, with -0 and 0 counting as equal. A NaN on either side makes its comparison
// false and the check fails. The first argument picks the overload, which lets callers write the
// expected value as a braced list, or as {} for the origin.
testing::AssertionResult Near(const MXVector3& a, const MXVector3& b, float fTolerance)
{
    if (std::fabs(a.x - b.x) <= fTolerance && std::fabs(a.y - b.y) <= fTolerance &&
        std::fabs(a.z - b.z) <= fTolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

// Shared body of the two matrix overloads of Near. N is passed explicitly because the element
// loops need the size and the matrix type alone does not tell it here.
template <typename Matrix, int N>
testing::AssertionResult NearMatrix(const Matrix& a, const Matrix& b, float fTolerance)
{
    // Stops at the first element that is out of tolerance and reports its indices. The test is
    // written as a negated <= rather than as >, since a NaN difference would slip through a >
    // comparison.
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            if (!(std::fabs(a[i][j] - b[i][j]) <= fTolerance))
                return testing::AssertionFailure()
                       << "[" << i << "][" << j << "] " << a[i][j] << " vs " << b[i][j];
    return testing::AssertionSuccess();
}
testing::AssertionResult Near(const MXMatrix3x3& a, const MXMatrix3x3& b, float fTolerance)
{
    return NearMatrix<MXMatrix3x3, 3>(a, b, fTolerance);
}
testing::AssertionResult Near(const MXMatrix4x4& a, const MXMatrix4x4& b, float fTolerance)
{
    return NearMatrix<MXMatrix4x4, 4>(a, b, fTolerance);
}

// q and -q are the same rotation.
testing::AssertionResult SameRotation(const MXQuaternion& a, const MXQuaternion& b, float fTolerance)
{
    // For unit quaternions the absolute dot product is the cosine of half the angle between the
    // two rotations, and fabs folds q and -q together. The check is therefore loose in angle: 1 -
    // cos(angle / 2) is about angle² / 8, so a tolerance of 1e-6 admits roughly 0.16 degrees. It
    // presumes unit length, which the callers check separately where it is in doubt.
    const float fDot = std::fabs(a.Dot(b));
    if (std::fabs(fDot - 1.0f) <= fTolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs ("
                                       << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

// Argument order is yaw, pitch, roll. Going by the half-turn rows of the quaternion test, yaw
// turns about z, pitch about x and roll about y. A yaw of 90 takes (1, 0, 0) to (0, -1, 0), a fact
// many expected values below are built on.
MXMatrix3x3 FromYawPitchRollDegrees(float fYaw, float fPitch, float fRoll)
{
    MXMatrix3x3 m;
    m.SetFromYawPitchRoll(Rad(fYaw), Rad(fPitch), Rad(fRoll));
    return m;
}

// Builds rotation followed by translation. The matrix begins as the identity, which supplies the
// 0, 0, 0, 1 of the fourth column that a row-vector affine matrix needs.
MXMatrix4x4 Affine(const MXMatrix3x3& mRotation, const MXVector3& vTranslation)
{
    MXMatrix4x4 m;
    m.SetMatrix3x3(mRotation);
    m.SetTranslation(vTranslation);
    return m;
}

// Left-handed perspective with a 90° field of view, near 1 and far 100 (w = view z).
MXMatrix4x4 Perspective()
{
    // This is far / (far - near). A point at view depth z gets clip z = z * q - q and w = z, so
    // depth 1 maps to 0 / 1 = 0 and depth 100 maps to 99 * q / 100 = 1.
    const float q = 100.0f / 99.0f;
    // The identity's 1s at [0][0] and [1][1] are kept: they are the cotangent of 45°, half the
    // field of view.
    MXMatrix4x4 m;
    m[2][2] = q;
    m[2][3] = 1.0f;
    m[3][2] = -q;
    // The identity starts with 1 here, which would make w equal z + 1 instead of z and spoil the
    // perspective divide.
    m[3][3] = 0.0f;
    return m;
}

} // namespace

// --- Vectors -------------------------------------------------------------------------------------------

TEST(GeometryVectors, ZeroTestsNormalizeAndNaNDivisor)
{
    struct tRow
    {
        MXVector2 v;
        bool bZero;
        MXVector2 vNormalized;
    };
    const tRow rows[] = {
        {{0.0f, 0.0f}, true, {0.0f, 0.0f}},  // a zero vector stays zero, no NaN
        {{-0.0f, 0.0f}, true, {0.0f, 0.0f}}, // -0 is zero
        {{3.0f, 4.0f}, false, {0.6f, 0.8f}},
        {{0.0f, -2.0f}, false, {0.0f, -1.0f}},
    };
    for (const tRow& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.v.x << ", " << row.v.y);
        EXPECT_EQ(row.v.IsZero(), row.bZero);
        EXPECT_EQ(row.v.IsNonZero(), !row.bZero);
        // Normalize works in place and the row is const, so a copy is changed.
        MXVector2 v = row.v;
        v.Normalize();
        EXPECT_NEAR(v.x, row.vNormalized.x, 1e-6f);
        EXPECT_NEAR(v.y, row.vNormalized.y, 1e-6f);
    }
    // A NaN component is non-zero for both vector kinds.
    EXPECT_TRUE(MXVector2(kNaN, 0.0f).IsNonZero());
    EXPECT_FALSE(MXVector3(0.0f, kNaN, 0.0f).IsZero());
    EXPECT_TRUE(MXVector3(-0.0f, 0.0f, -0.0f).IsZero());

    MXVector3 v3(0.0f, 0.0f, 0.0f);
    v3.Normalize();
    // Dividing by a zero length would leave NaN components, and a vector with a NaN is not zero,
    // so this one check catches that too.
    EXPECT_TRUE(v3.IsZero());

    // A NaN divisor passes the zero test and divides.
    const MXVector3 vDivided = MXVector3(1.0f, 2.0f, 3.0f) / kNaN;
    EXPECT_TRUE(std::isnan(vDivided.x) && std::isnan(vDivided.y) && std::isnan(vDivided.z));
    MXVector4 v4(2.0f, 4.0f, 6.0f, 8.0f);
    v4 /= 2.0f;
    // Exact equality is fair because halving these values loses no bits.
    EXPECT_EQ(v4, MXVector4(1.0f, 2.0f, 3.0f, 4.0f));
}

// The suite name ends in DeathTest, which makes GoogleTest run it ahead of the ordinary suites.
// The four operators covered are / and /= on MXVector3, / on MXVector2 and /= on MXVector4.
TEST(GeometryVectorsDeathTest, DivisionByZeroIsFatal)
{
    // -0 compares equal to 0, so it is refused as well.
    for (const float fZero : {0.0f, -0.0f})
    {
        // The two values compare equal, so the label has to be taken from the sign bit.
        SCOPED_TRACE(std::signbit(fZero) ? "-0" : "+0");
        // The class [234] lets one pattern serve the messages of the three vector types.
        const auto matcher = testing::ContainsRegex("Default::.*MXVector[234].*Tried to divide by zero");
        // EXPECT_EXIT matches the pattern against the child's standard error only. The dup2 call
        // points standard output at it, so a message printed on either stream is seen. The
        // statement runs in a child process, hence the redirection does not touch the test program
        // itself.
        EXPECT_EXIT(
            {
                dup2(2, 1);
                (void)(MXVector3(1.0f, 1.0f, 1.0f) / fZero);
            },
            testing::ExitedWithCode(255), matcher);
        EXPECT_EXIT(
            {
                dup2(2, 1);
                MXVector3 v(1.0f, 1.0f, 1.0f);
                v /= fZero;
            },
            testing::ExitedWithCode(255), matcher);
        EXPECT_EXIT(
            {
                dup2(2, 1);
                (void)(MXVector2(1.0f, 1.0f) / fZero);
            },
            testing::ExitedWithCode(255), matcher);
        EXPECT_EXIT(
            {
                dup2(2, 1);
                MXVector4 v(1.0f, 1.0f, 1.0f, 1.0f);
                v /= fZero;
            },
            testing::ExitedWithCode(255), matcher);
    }
}

// --- Matrices ------------------------------------------------------------------------------------------

TEST(GeometryMatrices, YawPitchRollRoundTrip)
{
    struct tRow
    {
        const char* m_szName;
        float m_afIn[3];  // yaw, pitch, roll in degrees
        float m_afOut[3]; // expected read-back
    };
    // In the gimbal rows yaw and roll turn about the same axis, so only one combined angle can be
    // recovered: 40 - 15 = 25 for pitch 90 and 40 + 15 = 55 for pitch -90, with roll read back as
    // 0.
    const tRow rows[] = {
        {"zero", {0, 0, 0}, {0, 0, 0}},
        {"general", {30, 20, 10}, {30, 20, 10}},
        {"negative angles", {-170, 60, -45}, {-170, 60, -45}},
        {"pitch close to the limit", {179, -89, 120}, {179, -89, 120}},
        // Gimbal lock: roll folds into yaw (yaw - roll looking up, yaw + roll looking down).
        {"pitch up only", {0, 90, 0}, {0, 90, 0}},
        {"gimbal up", {40, 90, 15}, {25, 90, 0}},
        {"gimbal down", {40, -90, 15}, {55, -90, 0}},
    };
    for (const tRow& row : rows)
    {
        SCOPED_TRACE(row.m_szName);
        const MXMatrix3x3 m = FromYawPitchRollDegrees(row.m_afIn[0], row.m_afIn[1], row.m_afIn[2]);
        float fYaw, fPitch, fRoll;
        m.GetYawPitchRoll(fYaw, fPitch, fRoll);
        // The tolerance is in radians, and 1e-4 is about 0.006 degrees.
        EXPECT_NEAR(fYaw, Rad(row.m_afOut[0]), 1e-4f);
        EXPECT_NEAR(fPitch, Rad(row.m_afOut[1]), 1e-4f);
        EXPECT_NEAR(fRoll, Rad(row.m_afOut[2]), 1e-4f);
        // Whichever branch was taken, the angles rebuild the same rotation.
        MXMatrix3x3 mRebuilt;
        mRebuilt.SetFromYawPitchRoll(fYaw, fPitch, fRoll);
        EXPECT_TRUE(Near(mRebuilt, m, 1e-5f));
    }

    // Looking straight up, row 1 is (0, 0, -1).
    MXMatrix3x3 mUp;
    mUp.SetFromYawPitchRoll(0.0f, kPi / 2.0f, 0.0f);
    EXPECT_TRUE(Near(mUp.GetRow(1), {0.0f, 0.0f, -1.0f}, 1e-6f));

    // Products of rotations drift just past -1; the pitch must stay a number.
    mUp[1][2] = std::nextafter(-1.0f, -2.0f);
    float fYaw, fPitch, fRoll;
    mUp.GetYawPitchRoll(fYaw, fPitch, fRoll);
    // The inverse sine of a value beyond ±1 is NaN, so this holds only if the reader limits the
    // element before using it. EXPECT_NEAR fails on NaN, which covers the pitch; the yaw is merely
    // required to be a number.
    EXPECT_NEAR(fPitch, kPi / 2.0f, 1e-6f);
    EXPECT_FALSE(std::isnan(fYaw));
}

// Angles of data made outside the engine: a, b, c in degrees, read back as the engine's yaw/pitch/roll.
TEST(GeometryMatrices, EulerDegreesFromOutsideData)
{
    // The expected matrices are written out by hand instead of being built with
    // FromYawPitchRollDegrees, because the senses differ. An a of 30 takes x towards +y, where a
    // positive yaw takes it towards -y, and a c of 30 takes y towards +z, where a positive pitch
    // takes it towards -z.
    struct tRow
    {
        const char* m_szName;
        float m_afABC[3];
        MXMatrix3x3 m_mExpected;
    };
    const float s30 = 0.5f, c30 = std::sqrt(3.0f) / 2.0f;
    const tRow rows[] = {
        {"zero", {0, 0, 0}, MXMatrix3x3()},
        {"b quarter turn", {0, 90, 0}, {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}}},
        {"a only", {30, 0, 0}, {{{c30, s30, 0}, {-s30, c30, 0}, {0, 0, 1}}}},
        {"c only", {0, 0, 30}, {{{1, 0, 0}, {0, c30, s30}, {0, -s30, c30}}}},
    };
    for (const tRow& row : rows)
    {
        SCOPED_TRACE(row.m_szName);
        MXMatrix3x3 m;
        m.SetFromEulerDegrees(row.m_afABC[0], row.m_afABC[1], row.m_afABC[2]);
        EXPECT_TRUE(Near(m, row.m_mExpected, 1e-6f));
    }

    // The read-back in degrees rebuilds the same rotation through the engine's own construction.
    MXMatrix3x3 m;
    // Three different non-zero angles are used so that a wrong order of the turns changes the
    // result, which the one-angle rows above cannot show.
    m.SetFromEulerDegrees(25.0f, -40.0f, 70.0f);
    float fYaw, fPitch, fRoll;
    m.GetYawPitchRollDegrees(fYaw, fPitch, fRoll);
    float afRadians[3];
    m.GetYawPitchRoll(afRadians[0], afRadians[1], afRadians[2]);
    // The factor is 180 / pi in single precision. EXPECT_FLOAT_EQ allows 4 units in the last
    // place, enough for rounding but not for a coarser constant.
    EXPECT_FLOAT_EQ(fYaw, afRadians[0] * 57.29578f);
    EXPECT_FLOAT_EQ(fPitch, afRadians[1] * 57.29578f);
    EXPECT_FLOAT_EQ(fRoll, afRadians[2] * 57.29578f);
    EXPECT_TRUE(Near(FromYawPitchRollDegrees(fYaw, fPitch, fRoll), m, 1e-5f));

    // Three rows of four floats: the fourth column is skipped.
    const float afRows[12] = {1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99};
    MXMatrix3x3 mRows;
    // The 99s would betray a wrong stride: read as three packed floats per row, the second row
    // would begin with 99 instead of 4. The tolerance of 0 below asks for a plain copy.
    mRows.FromRows3x4(afRows);
    EXPECT_TRUE(Near(mRows, {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}, 0.0f));
}

TEST(GeometryMatrices, ProductsAndInverses)
{
    // A × B applies A first.
    const MXMatrix4x4 mMove = Affine(MXMatrix3x3(), {1.0f, 0.0f, 0.0f});
    const MXMatrix4x4 mTurn = Affine(FromYawPitchRollDegrees(90, 0, 0), {});
    // The origin is first moved to (1, 0, 0) and then turned by yaw 90 to (0, -1, 0). In the
    // opposite order the turn leaves the origin where it is and only the move shows.
    EXPECT_TRUE(Near((mMove * mTurn).TransformPoint({}), {0.0f, -1.0f, 0.0f}, 1e-6f));
    EXPECT_TRUE(Near((mTurn * mMove).TransformPoint({}), {1.0f, 0.0f, 0.0f}, 1e-6f));
    MXMatrix4x4 mProduct = mMove;
    mProduct *= mTurn;
    // The compound form must multiply on the right, giving the same elements as mMove * mTurn. A
    // swapped order would give the other product checked above.
    EXPECT_TRUE(Near(mProduct, mMove * mTurn, 0.0f));
    // The w of 1 is what lets row 3, the translation, contribute; with w = 0 the vector would only
    // be turned.
    MXVector4 vRow(0.0f, 0.0f, 0.0f, 1.0f);
    vRow.Transform(mProduct);
    EXPECT_TRUE(Near(vRow.GetXYZ(), {0.0f, -1.0f, 0.0f}, 1e-6f));

    // Rows are stretched by 2, 3 and 4, giving a determinant of 24. The inverse is then no longer
    // the transpose, so an inversion that took that shortcut would fail here.
    MXMatrix3x3 mScaledRotation = FromYawPitchRollDegrees(30, 20, 10);
    for (int i = 0; i < 3; ++i)
        mScaledRotation.SetRow(i, mScaledRotation.GetRow(i) * static_cast<float>(i + 2));
    MXMatrix3x3 mFlat; // small integers, so the determinant comes out exactly 0
    // The determinant is 1 * (45 - 48) - 2 * (36 - 42) + 3 * (32 - 35) = -3 + 12 - 9 = 0.
    mFlat.SetRow(0, {1, 2, 3});
    mFlat.SetRow(1, {4, 5, 6});
    mFlat.SetRow(2, {7, 8, 9});
    // With 1e-3 on the diagonal and zeros elsewhere the determinant is about 1e-9.
    MXMatrix3x3 mTiny;
    for (int i = 0; i < 3; ++i)
        mTiny[i][i] = 1e-3f; // invertible, but below the singularity threshold

    struct tRow4
    {
        const char* m_szName;
        MXMatrix4x4 m;
        bool m_bFallsBackToIdentity;
    };
    // A default matrix is the identity, so clearing its diagonal is enough to make it zero.
    MXMatrix4x4 mZero;
    for (int i = 0; i < 4; ++i)
        mZero[i][i] = 0.0f;
    // The fourth column is 0, 0, 0, 1, so the 4x4 determinant equals that of mFlat, again 0,
    // whatever the translation.
    MXMatrix4x4 mFlat4 = Affine(mFlat, {1, 2, 3});
    const tRow4 rows4[] = {
        {"scaled affine", Affine(mScaledRotation, {5, 6, 7}), false},
        {"perspective", Perspective(), false},
        {"view times perspective", Affine(FromYawPitchRollDegrees(-60, 10, 5), {3, -2, 8}) * Perspective(),
         false},
        {"flat", mFlat4, true},
        {"zero", mZero, true},
    };
    for (const tRow4& row : rows4)
    {
        SCOPED_TRACE(row.m_szName);
        // Invert overwrites its matrix. The product with the untouched original must be the
        // identity, except for the singular rows, where the result itself must be exactly the
        // identity.
        MXMatrix4x4 mInverse = row.m;
        mInverse.Invert();
        if (row.m_bFallsBackToIdentity)
            EXPECT_TRUE(Near(mInverse, MXMatrix4x4(), 0.0f));
        else
            EXPECT_TRUE(Near(row.m * mInverse, MXMatrix4x4(), 1e-5f));
    }

    // The orthonormal shortcut agrees with the general inverse on a rigid matrix.
    const MXMatrix4x4 mRigid = Affine(FromYawPitchRollDegrees(-60, 10, 5), {3, -2, 8});
    // The shortcut may rely on perpendicular unit rows, where the transpose is the inverse
    // rotation. That is why the input is rigid and why the scaled rows above are not used for it.
    MXMatrix4x4 mShortcut = mRigid, mGeneral = mRigid;
    mShortcut.InvertOrthonormal();
    mGeneral.Invert();
    EXPECT_TRUE(Near(mShortcut, mGeneral, 1e-5f));

    struct tRow3
    {
        const char* m_szName;
        MXMatrix3x3 m;
        bool m_bFallsBackToIdentity;
    };
    const tRow3 rows3[] = {
        {"scaled rotation", mScaledRotation, false},
        {"flat", mFlat, true},
        {"tiny determinant", mTiny, true},
    };
    for (const tRow3& row : rows3)
    {
        SCOPED_TRACE(row.m_szName);
        // Constructed anew for each row and before Invert, so the count covers this row's warning
        // alone. Two rows expect exactly one message, which a shared log would add up to two.
        MXTestLogInterface log;
        MXMatrix3x3 mInverse = row.m;
        mInverse.Invert();
        EXPECT_EQ(log.Count("A singular matrix can't be inverted"), row.m_bFallsBackToIdentity ? 1 : 0);
        if (row.m_bFallsBackToIdentity)
            EXPECT_TRUE(Near(mInverse, MXMatrix3x3(), 0.0f));
        else
            EXPECT_TRUE(Near(row.m * mInverse, MXMatrix3x3(), 1e-5f));
    }
}

TEST(GeometryMatrices, BasesAndLookAt)
{
    struct tRow
    {
        MXVector3 m_vDirection;
        MXVector3 m_vUp;
    };
    const tRow rows[] = {
        {{0, 0, 5}, {0, 1, 0}},
        {{1, 0, 0}, {0, 1, 0}},
        {{1, -2, 3}, {0.2f, 1, 0.1f}},
        {{0, 4, 0}, {0, 1, 0}}, // parallel to up: the cross product stays zero
    };
    for (const tRow& row : rows)
    {
        SCOPED_TRACE(testing::Message()
                     << row.m_vDirection.x << ", " << row.m_vDirection.y << ", " << row.m_vDirection.z);
        MXVector3 d = row.m_vDirection;
        d.Normalize();
        // Tests the same cross product that both constructions depend on, so the row itself tells
        // which expectations apply. For (0, 4, 0) with up (0, 1, 0) it is exactly zero.
        const bool bParallel = row.m_vUp.Cross(d).IsZero();

        MXMatrix3x3 mZ, mX;
        // The direction becomes row 2 here and row 0 in the other construction, normalised in both
        // cases; it is the up vector that gives way when the two are not perpendicular.
        mZ.SetFromZAxisAndUp(row.m_vDirection, row.m_vUp);
        mX.SetFromXAxisAndUp(row.m_vDirection, row.m_vUp);
        EXPECT_TRUE(Near(mZ.GetRow(2), d, 1e-6f));
        EXPECT_TRUE(Near(mX.GetRow(0), d, 1e-6f));
        if (bParallel)
        {
            // The first axis derived from the cross product has no length and must stay zero, not
            // become NaN through normalising. That is row 0 when z is given and row 1 when x is
            // given.
            EXPECT_TRUE(mZ.GetRow(0).IsZero());
            EXPECT_TRUE(mX.GetRow(1).IsZero());
            // A basis with a zero row cannot pass the orthonormality checks that follow.
            continue;
        }
        // Orthonormal and right-handed in the row sense (row 0 × row 1 = row 2).
        for (const MXMatrix3x3* m : {&mZ, &mX})
        {
            // Holds the dot products of the rows with one another. It equals the identity exactly
            // when the rows have unit length and are perpendicular.
            MXMatrix3x3 mTransposeProduct;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    mTransposeProduct[i][j] = m->GetRow(i).Dot(m->GetRow(j));
            EXPECT_TRUE(Near(mTransposeProduct, MXMatrix3x3(), 1e-5f));
            // The dot products cannot tell a basis from its mirror image, so the orientation is
            // checked on its own.
            EXPECT_TRUE(Near(m->GetRow(0).Cross(m->GetRow(1)), m->GetRow(2), 1e-5f));
        }
        // The up vector keeps a non-negative share of the second axis.
        EXPECT_GE(mZ.GetRow(1).Dot(row.m_vUp), 0.0f);
    }

    // A view matrix takes the eye to the origin and the target onto +z.
    struct tLook
    {
        MXVector3 m_vEye, m_vTarget, m_vUp;
    };
    const tLook looks[] = {
        {{1, 2, 3}, {1, 2, 13}, {0, 1, 0}},
        {{0, 0, 0}, {10, 0, 0}, {0, 1, 0}},
        {{-4, 7, 2}, {3, -1, 5}, {0, 0, 1}},
    };
    for (const tLook& look : looks)
    {
        MXMatrix4x4 mView;
        MXMatrix4x4LookAt(mView, look.m_vEye, look.m_vTarget, look.m_vUp);
        // The view matrix keeps lengths, so the target must land this far along z: 10 for the
        // first row and the square root of 49 + 64 + 9 = 122, about 11.05, for the third.
        const float fDistance = (look.m_vTarget - look.m_vEye).Length();
        EXPECT_TRUE(Near(mView.TransformPoint(look.m_vEye), {}, 1e-5f));
        EXPECT_TRUE(Near(mView.TransformPoint(look.m_vTarget), {0, 0, fDistance}, 1e-4f));
        // A step from the eye along up must rise in view space. This fixes the roll about the line
        // of sight, which the eye and target checks leave open.
        EXPECT_GT(mView.TransformPoint(look.m_vEye + look.m_vUp).y, 0.0f);
        // Together with [3][3] this checks that the view matrix stays affine, so that points keep
        // w = 1.
        EXPECT_EQ(mView[0][3], 0.0f);
        EXPECT_EQ(mView[3][3], 1.0f);
    }
}

// --- Quaternions and rigid transforms ------------------------------------------------------------------

TEST(GeometryQuaternions, MatrixRoundTrip)
{
    struct tRow
    {
        const char* m_szName;
        float m_afYPR[3];
        std::optional<MXQuaternion> m_qExpected; // up to sign
    };
    // The sine and cosine of 45°, since a quaternion stores half the angle of its rotation, here
    // half of 90°.
    const float h = std::sqrt(0.5f);
    const tRow rows[] = {
        {"identity", {0, 0, 0}, MXQuaternion(0, 0, 0, 1)},
        {"quarter turn about z", {90, 0, 0}, MXQuaternion(0, 0, -h, h)},
        // Half turns have w = 0 and take the largest-diagonal branch, one per axis.
        {"half turn about z", {180, 0, 0}, MXQuaternion(0, 0, 1, 0)},
        {"half turn about x", {0, 180, 0}, MXQuaternion(1, 0, 0, 0)},
        {"half turn about y", {0, 0, 180}, MXQuaternion(0, 1, 0, 0)},
        {"general", {30, 20, 10}, std::nullopt},
        {"nearly a half turn", {10, 179.5f, -170}, std::nullopt},
    };
    const MXVector3 v(1.0f, 2.0f, 3.0f);
    for (const tRow& row : rows)
    {
        SCOPED_TRACE(row.m_szName);
        const MXMatrix3x3 m = FromYawPitchRollDegrees(row.m_afYPR[0], row.m_afYPR[1], row.m_afYPR[2]);
        // Deliberately not a unit quaternion, so a component that SetFromMatrix3x3 failed to write
        // would show up in the length check.
        MXQuaternion q(5, 5, 5, 5);
        q.SetFromMatrix3x3(m);
        EXPECT_NEAR(q.Length(), 1.0f, 1e-6f);
        // Rows without a hand-worked quaternion are still held to the matrix round trip and the
        // rotated vector below.
        if (row.m_qExpected)
        {
            EXPECT_TRUE(SameRotation(q, *row.m_qExpected, 1e-6f));
        }
        MXMatrix3x3 mBack;
        q.GetMatrix3x3(mBack);
        EXPECT_TRUE(Near(mBack, m, 1e-5f));
        // The quaternion rotates a row vector exactly as its matrix does.
        EXPECT_TRUE(Near(q.RotateVector(v), v * m, 1e-5f));
    }

    MXQuaternion qIdentity;
    qIdentity.SetFromMatrix3x3(MXMatrix3x3());
    // The identity is required to the last bit, whereas the rows above are compared within a
    // tolerance.
    EXPECT_EQ(qIdentity, MXQuaternion(0, 0, 0, 1));
    MXQuaternion qAny(0.1f, 0.2f, 0.3f, 0.9f);
    EXPECT_EQ(MXQuaternion() * qAny, qAny);
    MXQuaternion qZero(0, 0, 0, 0);
    qZero.Normalize();
    // Also rules out NaN, as a NaN component never compares equal.
    EXPECT_EQ(qZero, MXQuaternion(0, 0, 0, 0));
}

TEST(GeometryQuaternions, Slerp)
{
    struct tRow
    {
        const char* m_szName;
        MXQuaternion a, b;
        float t;
        MXQuaternion m_qExpected; // exact components, not up to sign
    };
    const float s45 = std::sin(Rad(45)), c45 = std::cos(Rad(45));
    // The midpoint of a 90° turn is a 45° turn, which is stored as the sine and cosine of 22.5°.
    const float s22 = std::sin(Rad(22.5f)), c22 = std::cos(Rad(22.5f));
    const MXQuaternion qIdentity;
    const MXQuaternion qQuarterZ(0, 0, s45, c45);
    // Its dot product with the identity is about -0.71, so Slerp has to negate it first. At
    // parameter 1 the result is therefore qQuarterZ and not the quaternion that was passed in.
    const MXQuaternion qQuarterZFlipped(0, 0, -s45, -c45);
    const MXQuaternion qHalfX(1, 0, 0, 0);
    const float sTiny = std::sin(Rad(0.25f)), cTiny = std::cos(Rad(0.25f)); // cosine above 0.9999
    const MXQuaternion qTiny(0, 0, sTiny, cTiny);
    const tRow rows[] = {
        {"start", qIdentity, qQuarterZ, 0.0f, qIdentity},
        {"middle", qIdentity, qQuarterZ, 0.5f, {0, 0, s22, c22}},
        {"end", qIdentity, qQuarterZ, 1.0f, qQuarterZ},
        // The far representation of the same rotation is flipped onto the short arc.
        {"flipped middle", qIdentity, qQuarterZFlipped, 0.5f, {0, 0, s22, c22}},
        {"flipped end", qIdentity, qQuarterZFlipped, 1.0f, qQuarterZ},
        {"half turn middle", qIdentity, qHalfX, 0.5f, {s45, 0, 0, c45}},
        {"nearly equal, linear", qIdentity, qTiny, 0.5f, {0, 0, sTiny / 2, (1 + cTiny) / 2}},
    };
    for (const tRow& row : rows)
    {
        SCOPED_TRACE(row.m_szName);
        MXQuaternion q = row.a;
        MXQuaternion::Slerp(q, q, row.b, row.t); // the output may alias an input
        EXPECT_NEAR(q.x, row.m_qExpected.x, 1e-6f);
        EXPECT_NEAR(q.y, row.m_qExpected.y, 1e-6f);
        EXPECT_NEAR(q.z, row.m_qExpected.z, 1e-6f);
        // This component pins the linear branch. For the nearly equal row the plain blend gives (1
        // + cos 0.25°) / 2, about 0.9999952, while a true slerp or a renormalised blend would give
        // cos 0.125°, about 0.9999976. The gap of 2.4e-6 is wider than the tolerance, so such a
        // change would fail.
        EXPECT_NEAR(q.w, row.m_qExpected.w, 1e-6f);
    }
}

TEST(GeometryQuaternions, RigidTransforms)
{
    auto make = [](float fYaw, float fPitch, float fRoll, const MXVector3& vPosition)
    {
        MXRigidTransform t;
        t.m_qRotation.SetFromMatrix3x3(FromYawPitchRollDegrees(fYaw, fPitch, fRoll));
        t.m_vPosition = vPosition;
        return t;
    };
    // Rotation comes before translation, and the expected results of combining and inverting below
    // are defined through this order.
    auto apply = [](const MXRigidTransform& t, const MXVector3& v)
    { return t.m_qRotation.RotateVector(v) + t.m_vPosition; };
    struct tRow
    {
        MXRigidTransform a, b;
    };
    const tRow rows[] = {
        {make(0, 0, 0, {}), make(30, 20, 10, {1, 2, 3})},
        {make(90, 0, 0, {10, 0, 0}), make(0, 0, 0, {1, 0, 0})},
        {make(-45, 60, 170, {-3, 4, 5}), make(120, -30, 15, {7, -8, 9})},
    };
    const MXVector3 v(0.5f, -1.5f, 2.0f);
    for (const tRow& row : rows)
    {
        // The combination applies b first, then a.
        MXRigidTransform combined;
        // In the second row, b moves the origin to (1, 0, 0), then a turns that to (0, -1, 0) and
        // adds (10, 0, 0), giving (10, -1, 0). The separate b-then-a application serves as the
        // reference.
        MXCombineRigidTransforms(combined, row.a, row.b);
        EXPECT_TRUE(Near(apply(combined, v), apply(row.a, apply(row.b, v)), 1e-4f));
        EXPECT_NEAR(combined.m_qRotation.Length(), 1.0f, 1e-6f);

        // Inverting undoes the transform.
        MXRigidTransform inverse = row.a;
        MXInvertRigidTransform(inverse);
        EXPECT_TRUE(Near(apply(inverse, apply(row.a, v)), v, 1e-4f));
        // The inverse applied after the original must be the identity both as a rotation and as a
        // position, which also tests the two functions against each other.
        MXCombineRigidTransforms(combined, inverse, row.a);
        EXPECT_TRUE(SameRotation(combined.m_qRotation, MXQuaternion(), 1e-6f));
        EXPECT_TRUE(Near(combined.m_vPosition, {}, 1e-5f));
    }
    // A zero product is left unnormalised rather than turned into NaN.
    MXRigidTransform zero;
    zero.m_qRotation = {0, 0, 0, 0};
    // The output is the first input as well, so the function has to cope with overwriting its own
    // operand. Dividing the zero product by its length would give NaN and fail the comparison.
    MXCombineRigidTransforms(zero, zero, make(30, 0, 0, {1, 1, 1}));
    EXPECT_EQ(zero.m_qRotation, MXQuaternion(0, 0, 0, 0));
}

// --- Boxes, planes and frusta --------------------------------------------------------------------------

TEST(GeometryBoxes, GrowAndTransform)
{
    MXAABB box;
    // The bits are those of FLT_MAX, and of -FLT_MAX on the next line. An empty box is stored
    // inside out, so that any finite point added becomes both its minimum and its maximum.
    EXPECT_EQ(std::bit_cast<uint32_t>(box.m_vMin.x), 0x7F7FFFFFu);
    EXPECT_EQ(std::bit_cast<uint32_t>(box.m_vMax.z), 0xFF7FFFFFu);
    box.AddPoint({1, -2, 3});
    EXPECT_EQ(box.m_vMin, MXVector3(1, -2, 3));
    EXPECT_EQ(box.m_vMax, MXVector3(1, -2, 3));
    // The union is taken per axis: the minimum becomes (-1, -2, 0) and the maximum (1, 5, 3),
    // mixing corners of both boxes.
    box.AddBox(MXAABB({-1, 0, 0}, {0, 5, 1}));
    EXPECT_EQ(box.m_vMin, MXVector3(-1, -2, 0));
    EXPECT_EQ(box.m_vMax, MXVector3(1, 5, 3));
    // Empties the box again; otherwise the bounds gathered above would be merged into the
    // transformed box below.
    box.Reset();
    EXPECT_EQ(box.m_vMin.y, FLT_MAX);

    // A quarter turn about z maps (x, y) to (y, -x); all eight corners count.
    box.AddTransformedAABB(MXAABB({0, 0, 0}, {1, 2, 3}),
                           Affine(FromYawPitchRollDegrees(90, 0, 0), {10, 20, 30}));
    // With the offset, x is y + 10 and runs from 10 to 12, y is 20 - x and runs from 19 to 20, and
    // z runs from 30 to 33. Transforming just the two extreme corners without sorting them again
    // would swap the y bounds.
    EXPECT_TRUE(Near(box.m_vMin, {10, 19, 30}, 1e-5f));
    EXPECT_TRUE(Near(box.m_vMax, {12, 20, 33}, 1e-5f));
}

TEST(GeometryFrustum, BoxClassification)
{
    // Cube frustum |x|, |y|, |z| < 0.5 (the planes come out scaled by 2 and must be normalised), and a
    // perspective camera at (0, 0, -10) looking along +z with near 1, far 100 and a 90° field of view.
    tFrustum cube, camera;
    MXMatrix4x4 mHalve;
    // Doubling the coordinates halves the accepted region: x = 0.5 lands on the clip limit 1.
    mHalve[0][0] = mHalve[1][1] = mHalve[2][2] = 2.0f;
    MXFrustumFromViewProjection(cube, MXMatrix4x4(), mHalve);
    MXMatrix4x4 mView;
    MXMatrix4x4LookAt(mView, {0, 0, -10}, {0, 0, 0}, {0, 1, 0});
    MXFrustumFromViewProjection(camera, mView, Perspective());

    // Plane 0 is the right side, -x + 0.5 after the division by 2. It is positive inside, so plane
    // normals point into the frustum.
    EXPECT_NEAR(cube.m_aPlanes[0].a, -1.0f, 1e-6f);
    EXPECT_NEAR(cube.m_aPlanes[0].d, 0.5f, 1e-6f);
    EXPECT_TRUE(Near(camera.m_vPosition, {0, 0, -10}, 1e-5f));

    struct tRow
    {
        const char* m_szName;
        const tFrustum* m_pFrustum;
        MXAABB m_Box;
        // One bit per plane that has the whole box behind it, in the order right, left, bottom,
        // top, far, near. Zero means that no single plane rejects the box. The 0x2F row sets all
        // but the far bit, as a box behind the eye is outside the four sides and the near plane.
        uint32_t m_ulMask;
    };
    const tRow rows[] = {
        {"inside", &cube, {{-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}}, 0},
        {"beyond right", &cube, {{1, 0, 0}, {2, 0.1f, 0.1f}}, 1u << 0},
        {"beyond left", &cube, {{-2, 0, 0}, {-1, 0.1f, 0.1f}}, 1u << 1},
        {"below", &cube, {{0, -2, 0}, {0.1f, -1, 0.1f}}, 1u << 2},
        {"above", &cube, {{0, 1, 0}, {0.1f, 2, 0.1f}}, 1u << 3},
        {"beyond far", &cube, {{0, 0, 1}, {0.1f, 0.1f, 2}}, 1u << 4},
        {"before near", &cube, {{0, 0, -2}, {0.1f, 0.1f, -1}}, 1u << 5},
        {"straddling a plane", &cube, {{0.4f, 0, 0}, {0.6f, 0.1f, 0.1f}}, 0},
        {"touching a plane from outside", &cube, {{0.5f, 0, 0}, {1, 0.1f, 0.1f}}, 1u << 0},
        {"beyond a corner", &cube, {{1, 1, 0}, {2, 2, 0.1f}}, (1u << 0) | (1u << 3)},
        // Corners on both sides of every plane: "no bounds yet" is never culled.
        {"empty box", &cube, MXAABB(), 0},
        {"empty box before a camera", &camera, MXAABB(), 0},
        // An inverted box has the same eight corners as the box it inverts.
        {"inverted, inside", &cube, {{0.1f, 0.1f, 0.1f}, {-0.1f, -0.1f, -0.1f}}, 0},
        {"inverted, beyond right", &cube, {{2, 0.1f, 0.1f}, {1, 0, 0}}, 1u << 0},
        {"inverted on one axis, beyond left", &cube, {{-1, 0, 0}, {-2, 0.1f, 0.1f}}, 1u << 1},
        {"in view", &camera, {{-1, -1, -1}, {1, 1, 1}}, 0},
        {"beyond the far plane", &camera, {{-1, -1, 95}, {1, 1, 96}}, 1u << 4},
        {"right of the view", &camera, {{20, -1, -1}, {21, 1, 1}}, 1u << 0},
        {"behind the eye", &camera, {{-0.1f, -0.1f, -11}, {0.1f, 0.1f, -10.5f}}, 0x2Fu},
        // Outside, past the edge between the right and far planes, yet behind neither plane alone.
        {"outside near an edge", &camera, {{101, -1, 85}, {120, 1, 110}}, 0},
    };
    for (const tRow& row : rows)
    {
        SCOPED_TRACE(row.m_szName);
        EXPECT_EQ(MXFrustumAABBRejectMask(row.m_pFrustum->m_aPlanes, row.m_Box), row.m_ulMask);
        // Overlap means no more than an empty mask, so it can be true for a box that is wholly
        // outside. In the last row the corner (101, 1, 110) has view depth 120 and passes the
        // right plane, while corners at z = 85 have depth 95 and pass the far plane, yet no point
        // of the box passes both.
        EXPECT_EQ(MXFrustumOverlapsAABB(row.m_pFrustum->m_aPlanes, row.m_Box), row.m_ulMask == 0);
    }
}

TEST(GeometryFrustum, AgreesWithTheEightCornerTest)
{
    // Any box, proper, flat, inverted on some axes or empty, against planes of every orientation.
    auto eightCorners = [](const MXPlane& p, const MXAABB& box)
    {
        for (int corner = 0; corner < 8; ++corner)
        {
            // The three bits of the counter pick minimum or maximum per axis; corner 5, binary
            // 101, takes the maximum x, minimum y and maximum z.
            const float x = corner & 1 ? box.m_vMax.x : box.m_vMin.x;
            const float y = corner & 2 ? box.m_vMax.y : box.m_vMin.y;
            const float z = corner & 4 ? box.m_vMax.z : box.m_vMin.z;
            // One corner strictly in front keeps the box. A corner lying on the plane counts as
            // behind, matching the touching row of the previous test, and a NaN distance counts as
            // in front.
            if (!(p.a * x + p.b * y + p.c * z + p.d <= 0.0f))
                return false;
        }
        return true;
    };
    // The fixed seed makes a failing round come back when the same build is run again.
    std::mt19937 generator(5);
    std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
    int rejected = 0;
    for (int round = 0; round < 20000; ++round)
    {
        MXPlane planes[6];
        for (MXPlane& plane : planes)
        {
            plane = MXPlane(coordinate(generator), coordinate(generator), coordinate(generator),
                            coordinate(generator));
            plane.Normalize();
        }
        // The two corners are drawn independently, so on each axis about half of the boxes have
        // minimum and maximum swapped.
        MXAABB box({coordinate(generator), coordinate(generator), coordinate(generator)},
                   {coordinate(generator), coordinate(generator), coordinate(generator)});
        // One round in ten, 2000 in total, uses the empty box with its huge inverted bounds.
        if (round % 10 == 0)
            box = MXAABB();
        uint32_t expected = 0;
        for (uint32_t i = 0; i < 6; ++i)
            expected |= uint32_t(eightCorners(planes[i], box)) << i;
        // ASSERT ends the test at the first disagreement, sparing the log thousands of repeats,
        // and the round number tells which draw to replay.
        ASSERT_EQ(MXFrustumAABBRejectMask(planes, box), expected) << "round " << round;
        ASSERT_EQ(MXFrustumOverlapsAABB(planes, box), expected == 0) << "round " << round;
        rejected += expected != 0;
    }
    EXPECT_GT(rejected, 1000); // both answers are exercised
}

TEST(GeometryPlanes, NormalizeAndPlaneSpace)
{
    MXTestLogInterface log;
    MXPlane plane(0, 3, 4, 10);
    plane.Normalize();
    // The normal (0, 3, 4) has length 5, and the distance is divided along with it: 10 / 5 = 2.
    // Left undivided, the plane would move.
    EXPECT_NEAR(plane.b, 0.6f, 1e-6f);
    EXPECT_NEAR(plane.c, 0.8f, 1e-6f);
    EXPECT_NEAR(plane.d, 2.0f, 1e-6f);
    EXPECT_EQ(log.Count("Tried to normalize a plane with zero-length normal vector"), 0);
    MXPlane flat(0, 0, 0, 5);
    flat.Normalize();
    // A zero normal is reported once and replaced by the plane (0, 1, 0, 0); the old distance of 5
    // is dropped too. The same log serves both planes, so the earlier count of 0 had to be taken
    // first.
    EXPECT_EQ(log.Count("Tried to normalize a plane with zero-length normal vector"), 1);
    EXPECT_EQ(flat.a, 0.0f);
    EXPECT_EQ(flat.b, 1.0f);
    EXPECT_EQ(flat.c, 0.0f);
    EXPECT_EQ(flat.d, 0.0f);

    // Unit vectors along the axes and oblique ones, as MXPlaneSpace has to find perpendicular
    // directions for each. The checks leave the sign and order of p and q open.
    const MXVector3 normals[] = {{0, 0, 1},       {0, 0, -1},      {1, 0, 0},
                                 {0.6f, 0, 0.8f}, {0.6f, 0.8f, 0}, {0.48f, 0.6f, 0.64f}};
    for (const MXVector3& n : normals)
    {
        SCOPED_TRACE(testing::Message() << n.x << ", " << n.y << ", " << n.z);
        MXVector3 p, q;
        MXPlaneSpace(n, p, q);
        EXPECT_NEAR(p.Length(), 1.0f, 1e-6f);
        EXPECT_NEAR(q.Length(), 1.0f, 1e-6f);
        EXPECT_NEAR(p.Dot(n), 0.0f, 1e-6f);
        EXPECT_NEAR(q.Dot(n), 0.0f, 1e-6f);
        EXPECT_NEAR(p.Dot(q), 0.0f, 1e-6f);
    }
}

// --- Rectangles and poly-lines -------------------------------------------------------------------------

TEST(GeometryRects, AnchorPoints)
{
    const MXRectF rect(0, 0, 10, 20);
    struct tRow
    {
        // Bits 1 and 2 choose the x0 or x1 side, bits 4 and 8 the y0 or y1 side, and an axis
        // without a bit takes its middle: 1 gives (0, 10) and 6 gives (10, 0). No bits at all, or
        // both bits of one axis as in 3 and 12, name no point.
        uint8_t m_ucKind;
        std::optional<MXVector2> m_vExpected; // none: the point is left as it was
    };
    const tRow rows[] = {
        {1, MXVector2(0, 10)}, {2, MXVector2(10, 10)}, {4, MXVector2(5, 0)},  {5, MXVector2(0, 0)},
        {6, MXVector2(10, 0)}, {8, MXVector2(5, 20)},  {9, MXVector2(0, 20)}, {10, MXVector2(10, 20)},
        {0, std::nullopt},     {3, std::nullopt},      {12, std::nullopt},    {15, std::nullopt},
        {255, std::nullopt},
    };
    for (const tRow& row : rows)
    {
        SCOPED_TRACE(static_cast<int>(row.m_ucKind));
        // Lies outside the rectangle, so an untouched result cannot be mistaken for an anchor
        // point.
        MXVector2 v(-7, -7);
        rect.GetAnchorPoint(v, row.m_ucKind);
        EXPECT_EQ(v, row.m_vExpected.value_or(MXVector2(-7, -7)));
    }

    const MXRectI empty;
    // An empty rectangle is inside out like an empty MXAABB, with its lower edges at the largest
    // integer and its upper edges at the smallest.
    EXPECT_EQ(empty.x0, INT32_MAX);
    EXPECT_EQ(empty.y0, INT32_MAX);
    EXPECT_EQ(empty.x1, INT32_MIN);
    EXPECT_EQ(empty.y1, INT32_MIN);
}

namespace
{
// Lets the test see and seed the polygon's cached values.
class MXTestPolygon2 : public MXPolygon2
{
public:
    // Seeds both values with the same number; it must not be 0, which is what IsCacheClear takes
    // for cleared.
    void SetCache(float f) { m_afCached[0] = m_afCached[1] = f; }
    bool IsCacheClear() const { return m_afCached[0] == 0.0f && m_afCached[1] == 0.0f; }
};
} // namespace

TEST(GeometryPolyLines, EditingAndSegments)
{
    struct tRow
    {
        const char* m_szName;
        std::vector<float> m_afStart; // x of the starting points (y = 0)
        // Takes the base class, so one edit runs on both the open line and the polygon. The
        // lambdas capture nothing, which is what allows them to convert to a plain function
        // pointer.
        void (*m_pEdit)(MXPolyLine2&);
        std::vector<float> m_afEnd;
        uint32_t m_ulLineSegments;
        // An open line of n points has n - 1 segments, while a polygon closes back to its start
        // and has n. Two points thus give 1 and 2, and fewer than two give 0 for both.
        uint32_t m_ulPolygonSegments;
    };
    const tRow rows[] = {
        {"one point",
         {},
         [](MXPolyLine2& l) {
             l.AddPoint({1, 0});
         },
         {1},
         0,
         0},
        {"two points",
         {1},
         [](MXPolyLine2& l) {
             l.AddPoint({2, 0});
         },
         {1, 2},
         1,
         2},
        {"three points",
         {1, 2},
         [](MXPolyLine2& l) {
             l.AddPoint({3, 0});
         },
         {1, 2, 3},
         2,
         3},
        {"insert before",
         {1, 2},
         [](MXPolyLine2& l) {
             l.InsertPoint({9, 0}, 1);
         },
         {1, 9, 2},
         2,
         3},
        {"insert at the count appends",
         {1, 2},
         [](MXPolyLine2& l) {
             // An index equal to the count is valid for insertion and appends; one further is
             // fatal, as the death test below shows.
             l.InsertPoint({9, 0}, 2);
         },
         {1, 2, 9},
         2,
         3},
        {"insert into empty",
         {},
         [](MXPolyLine2& l) {
             l.InsertPoint({9, 0}, 0);
         },
         {9},
         0,
         0},
        {"insert front",
         {1, 2},
         [](MXPolyLine2& l) {
             l.InsertFront({9, 0});
         },
         {9, 1, 2},
         2,
         3},
        {"remove shifts down", {1, 2, 3}, [](MXPolyLine2& l) { l.RemovePoint(0); }, {2, 3}, 1, 2},
        {"set",
         {1, 2, 3},
         [](MXPolyLine2& l) {
             l.SetPoint({9, 0}, 2);
         },
         {1, 2, 9},
         2,
         3},
        {"clear", {1, 2, 3}, [](MXPolyLine2& l) { l.Clear(); }, {}, 0, 0},
    };
    for (const tRow& row : rows)
    {
        SCOPED_TRACE(row.m_szName);
        MXPolyLine2 line;
        MXTestPolygon2 polygon;
        // The cast gives both list entries the same pointer type, without which the type of the
        // braced list could not be deduced.
        for (MXPolyLine2* pShape : {&line, static_cast<MXPolyLine2*>(&polygon)})
        {
            for (const float x : row.m_afStart)
                pShape->AddPoint({x, 0});
            // Must come after the starting points are added and before the edit. AddPoint clears
            // the cached values itself, so seeding earlier would hide an edit that forgot to.
            polygon.SetCache(5.0f);
            row.m_pEdit(*pShape);
            std::vector<float> afEnd;
            for (const MXVector2& v : pShape->GetPoints())
                afEnd.push_back(v.x);
            EXPECT_EQ(afEnd, row.m_afEnd);
        }
        EXPECT_EQ(line.GetSegmentCount(), row.m_ulLineSegments);
        EXPECT_EQ(polygon.GetSegmentCount(), row.m_ulPolygonSegments);
        EXPECT_TRUE(polygon.IsCacheClear());
    }
}

TEST(GeometryPolyLinesDeathTest, IndexPastThePointsIsFatal)
{
    MXPolygon2 polygon;
    for (int i = 0; i < 3; ++i)
        polygon.AddPoint({static_cast<float>(i), 0});
    // Three points have indices 0 to 2. Setting and removing therefore fail at 3, while inserting
    // still accepts 3 and fails at 4, which is why the pattern allows both digits.
    const auto matcher = testing::ContainsRegex("Point index [34] out of range \\(3 points\\)");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            polygon.SetPoint({}, 3);
        },
        testing::ExitedWithCode(255), matcher);
    EXPECT_EXIT(
        {
            dup2(2, 1);
            polygon.RemovePoint(3);
        },
        testing::ExitedWithCode(255), matcher);
    EXPECT_EXIT(
        {
            dup2(2, 1);
            polygon.InsertPoint({}, 4);
        },
        testing::ExitedWithCode(255), matcher);
}

// --- Splines -------------------------------------------------------------------------------------------

namespace
{
// Straight pieces with handles at thirds, so that arc length is proportional to the parameter.
std::vector<MXSpline3::tControlPoint> StraightPath(const std::vector<MXVector3>& aPositions)
{
    // A cubic Bézier piece whose handles lie at one and two thirds of the chord reduces to a
    // straight line at constant speed. From 0 to 10 the handles are at 3.33 and 6.67, and a
    // parameter of 0.3 gives exactly the position 3 in theory. An empty list gives an empty path.
    std::vector<MXSpline3::tControlPoint> aPoints(aPositions.size());
    for (size_t i = 0; i < aPositions.size(); ++i)
    {
        aPoints[i].m_vPosition = aPositions[i];
        // The first and last points have no neighbour on one side and stand in for it themselves,
        // so their outer handles fall onto the point. The index tests also keep i - 1 from
        // wrapping below zero.
        const MXVector3 vPrevious = i > 0 ? aPositions[i - 1] : aPositions[i];
        const MXVector3 vNext = i + 1 < aPositions.size() ? aPositions[i + 1] : aPositions[i];
        aPoints[i].m_vIncoming = aPositions[i] + (vPrevious - aPositions[i]) * (1.0f / 3.0f);
        aPoints[i].m_vOutgoing = aPositions[i] + (vNext - aPositions[i]) * (1.0f / 3.0f);
    }
    return aPoints;
}
} // namespace

TEST(GeometrySplines, EvalPointSmooth)
{
    // Open: (0,0,0) → (10,0,0) → (10,10,0), length 20. Looped: a 10-10-10 right triangle back to its start.
    MXSpline3 open, looped;
    open.SetControlPoints(StraightPath({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}), false);
    // The loop is closed by repeating the first position as the last control point, in addition to
    // passing true.
    looped.SetControlPoints(StraightPath({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}), true);
    EXPECT_NEAR(open.GetLength(), 20.0f, 1e-3f);

    struct tRow
    {
        const char* m_szName;
        MXSpline3* m_pSpline; // rows on one spline run in order, so its cached segment carries over
        float t;
        MXVector3 m_vPoint;
        int32_t m_iSegment;
        float m_fLocalT;
        bool m_bWarns;
    };
    // Half of the loop, about 34.142 long, is 17.071 units, which is 7.071 into the second side
    // with a local parameter of 0.7071. A parameter of 1.25 wraps to 0.25, or 8.536 units along
    // the first side.
    const float fLoopLength = 20.0f + std::sqrt(200.0f);
    tRow rows[] = {
        {"open start", &open, 0.0f, {0, 0, 0}, 0, 0.0f, false},
        {"open second segment", &open, 0.75f, {10, 5, 0}, 1, 0.5f, false},
        {"open back before the cached segment", &open, 0.25f, {5, 0, 0}, 0, 0.5f, false},
        {"open onwards from the cache", &open, 0.6f, {10, 2, 0}, 1, 0.2f, false},
        {"open end", &open, 1.0f, {10, 10, 0}, 2, 1.0f, false},
        {"open past the end", &open, 1.5f, {10, 10, 0}, 2, 1.0f, true},
        {"looped middle",
         &looped,
         0.5f,
         {10, 0.5f * fLoopLength - 10, 0},
         1,
         (0.5f * fLoopLength - 10) / 10,
         false},
        {"looped end is its start", &looped, 1.0f, {0, 0, 0}, 0, 0.0f, false},
        {"looped past the end wraps",
         &looped,
         1.25f,
         {0.25f * fLoopLength, 0, 0},
         0,
         0.25f * fLoopLength / 10,
         true},
    };
    for (const tRow& row : rows)
    {
        SCOPED_TRACE(row.m_szName);
        MXTestLogInterface log;
        // The three outputs start with values that no row expects, so one left unwritten is
        // noticed.
        float fLocalT = -1.0f;
        int32_t iSegment = -2;
        MXVector3 vPoint(-1, -1, -1);
        row.m_pSpline->EvalPointSmooth(row.t, fLocalT, iSegment, vPoint);
        // The arc-length search stops at a parameter step of 1e-4 on 10-unit segments.
        EXPECT_TRUE(Near(vPoint, row.m_vPoint, 2e-3f));
        // At the end of the open spline the index is that of the last control point, 2, with a
        // local parameter of 1, though only pieces 0 and 1 exist. The end of the loop reports
        // piece 0 at 0 instead.
        EXPECT_EQ(iSegment, row.m_iSegment);
        EXPECT_NEAR(fLocalT, row.m_fLocalT, 2e-4f);
        // A parameter above 1 is reported but still evaluated, by clamping on the open spline and
        // by wrapping on the loop.
        EXPECT_EQ(log.Count("The parameter _fT must be between 0 and 1 !"), row.m_bWarns ? 1 : 0);
    }
    // Open at t = 1 is exact.
    float fLocalT;
    int32_t iSegment;
    MXVector3 vPoint;
    open.EvalPointSmooth(1.0f, fLocalT, iSegment, vPoint);
    EXPECT_EQ(vPoint, MXVector3(10, 10, 0));
    EXPECT_EQ(fLocalT, 1.0f);
}

TEST(GeometrySplines, DegenerateSplines)
{
    const MXVector3 vUntouched(7, 7, 7);
    struct tRow
    {
        const char* m_szName;
        std::vector<MXVector3> m_avPositions;
        bool m_bLooped;
        bool m_bLengthWarns;
        // With no points it is -1 and the point is left alone. Coincident points have no length to
        // travel, and the result is the last control point's index when open and 0 when looped.
        int32_t m_iSegment; // from EvalPointSmooth(0.5)
        MXVector3 m_vPoint;
    };
    const tRow rows[] = {
        {"no points", {}, false, false, -1, vUntouched},
        {"no points, looped", {}, true, false, -1, vUntouched},
        {"one point", {{1, 2, 3}}, false, false, 0, {1, 2, 3}},
        {"one point, looped", {{1, 2, 3}}, true, false, 0, vUntouched},
        // At the origin, so that the cubic's weights cannot round into a length.
        {"coincident points", {{}, {}}, false, true, 1, {}},
        {"coincident points, looped", {{}, {}}, true, true, 0, {}},
    };
    for (const tRow& row : rows)
    {
        SCOPED_TRACE(row.m_szName);
        MXSpline3 spline;
        spline.SetControlPoints(StraightPath(row.m_avPositions), row.m_bLooped);
        // Set up after SetControlPoints, so only what GetLength logs is counted.
        MXTestLogInterface log;
        EXPECT_EQ(spline.GetLength(), 0.0f);
        EXPECT_EQ(log.Count("Invalid spline length"), row.m_bLengthWarns ? 1 : 0);

        // Never reads past the points, and the local parameter stays a number.
        float fLocalT = 0.5f;
        int32_t iSegment = -2;
        MXVector3 vPoint = vUntouched;
        spline.EvalPointSmooth(0.5f, fLocalT, iSegment, vPoint);
        EXPECT_EQ(iSegment, row.m_iSegment);
        EXPECT_EQ(vPoint, row.m_vPoint);
        // Dividing by a zero arc length would give NaN or infinity here. Where the function leaves
        // the parameter alone, the initial 0.5 passes.
        EXPECT_TRUE(std::isfinite(fLocalT));
    }
}

// --- Object transforms ---------------------------------------------------------------------------------

namespace
{
// Plain values for one transform space, with angles in degrees. The defaults describe no move, no
// turn and unit scale, so a row lists just what it needs.
struct tSpace
{
    MXVector3 m_vPosition;
    MXVector3 m_vYPR;
    MXVector3 m_vScale{1, 1, 1};
    // Passed down to children, unlike m_vScale. In the last row the parent has a scale of 5 and a
    // uniform scale of 2, the child a uniform scale of 3: the child's world scale is 2 * 3 = 6 and
    // its offset of 1 becomes 2, with the 5 affecting neither.
    float m_fUniform = 1.0f;
};

// Fills in the local space alone; the world space keeps its old contents until UpdateTransforms is
// called. The local space pointer must not be null.
void SetLocal(MXProjectData_Core_Raw_MXObjectTransform& transform, const tSpace& space)
{
    transform.m_LocalTransform->m_vPosition = space.m_vPosition;
    transform.m_LocalTransform->m_vYPR = space.m_vYPR;
    transform.m_LocalTransform->m_vScale = space.m_vScale;
    transform.m_LocalTransform->m_fUniformHierarchyScale = space.m_fUniform;
}
} // namespace

TEST(GeometryTransforms, UpdateTransforms)
{
    const float c120 = std::cos(Rad(120)), s120 = std::sin(Rad(120));
    struct tRow
    {
        const char* m_szName;
        std::optional<tSpace> m_Parent;
        tSpace m_Child;
        tSpace m_ExpectedWorld;
        // Checks scale, rotation and position together. For the turned and scaled parent, (1, 0,
        // 0) is scaled to 6, turned to (0, -6, 0) and moved by (10, -2, 0), ending at (10, -8, 0).
        MXVector3 m_vUnitXPlaced; // where the world scaled matrix puts the child's (1, 0, 0)
    };
    const tRow rows[] = {
        {"no parent",
         std::nullopt,
         {{1, 2, 3}, {30, 20, 10}, {1, 2, 3}, 2},
         {{1, 2, 3}, {30, 20, 10}, {2, 4, 6}, 2},
         MXVector3(1, 2, 3) + FromYawPitchRollDegrees(30, 20, 10).GetRow(0) * 2},
        {"parent of uniform scale 2",
         tSpace{{}, {}, {1, 1, 1}, 2},
         {{1, 2, 3}, {}, {1.5f, 1, 0.5f}, 1},
         {{2, 4, 6}, {}, {3, 2, 1}, 2},
         {5, 4, 6}},
        {"turned parent",
         tSpace{{10, 0, 0}, {90, 0, 0}},
         {{1, 0, 0}, {30, 0, 0}},
         {{10, -1, 0}, {120, 0, 0}, {1, 1, 1}, 1},
         {10 + c120, -1 - s120, 0}},
        {"turned and scaled parent",
         tSpace{{10, 0, 0}, {90, 0, 0}, {5, 5, 5}, 2},
         {{1, 0, 0}, {}, {1, 1, 1}, 3},
         {{10, -2, 0}, {90, 0, 0}, {6, 6, 6}, 6},
         {10, -8, 0}},
    };
    for (const tRow& row : rows)
    {
        SCOPED_TRACE(row.m_szName);
        MXProjectData_Core_Raw_MXObjectTransform parent, child;
        EXPECT_EQ(child.m_pOwner, &child);
        EXPECT_TRUE(Near(child.m_WorldTransform->m_mScaled, MXMatrix4x4(), 0.0f));
        if (row.m_Parent)
        {
            SetLocal(parent, *row.m_Parent);
            // The parent has to be brought up to date before the child, whose world space is built
            // on the parent's.
            parent.UpdateTransforms();
            child.m_pParentTransform = &parent;
        }
        SetLocal(child, row.m_Child);
        child.UpdateTransforms();

        const MXTransformSpace& world = *child.m_WorldTransform;
        EXPECT_TRUE(Near(world.m_vPosition, row.m_ExpectedWorld.m_vPosition, 1e-5f));
        // These angles are in degrees, hence the wider tolerance than for the positions.
        EXPECT_TRUE(Near(world.m_vYPR, row.m_ExpectedWorld.m_vYPR, 1e-3f));
        EXPECT_TRUE(Near(world.m_vScale, row.m_ExpectedWorld.m_vScale, 1e-6f));
        EXPECT_EQ(world.m_fUniformHierarchyScale, row.m_ExpectedWorld.m_fUniform);
        EXPECT_TRUE(Near(world.m_mRigid.GetTranslation(), row.m_ExpectedWorld.m_vPosition, 1e-5f));
        EXPECT_TRUE(Near(world.m_mScaled.TransformPoint({1, 0, 0}), row.m_vUnitXPlaced, 1e-5f));
        // The rigid matrix carries no scale.
        EXPECT_NEAR(world.m_mRigid.GetMatrix3x3().GetRow(0).Length(), 1.0f, 1e-6f);
        EXPECT_EQ(world.m_mRigid[3][3], 1.0f);
        EXPECT_EQ(world.m_mScaled[0][3], 0.0f);
    }

    // A record without its local space (damaged data) is left alone.
    MXProjectData_Core_Raw_MXObjectTransform bare;
    delete bare.m_LocalTransform;
    // The pointer must be cleared after the delete, since a null is how the missing space is
    // recognised and a dangling pointer would be followed.
    bare.m_LocalTransform = nullptr;
    bare.UpdateTransforms();
    // The world space still holds the identity it was constructed with, showing that the update
    // did nothing.
    EXPECT_TRUE(Near(bare.m_WorldTransform->m_mRigid, MXMatrix4x4(), 0.0f));
}

TEST(GeometryTransforms, SetLocalFromWorld)
{
    struct tRow
    {
        const char* m_szName;
        std::optional<tSpace> m_Parent;
        float m_fScaleFactor;
        // The scale factor divided by the parent's uniform scale, as the target's own uniform
        // scale is 1: 3 / 2 = 1.5 in the last row.
        float m_fExpectedLocalUniform;
    };
    const tRow rows[] = {
        {"no parent", std::nullopt, 1.0f, 1.0f},
        {"turned parent", tSpace{{10, 0, 0}, {90, 0, 0}}, 1.0f, 1.0f},
        {"turned parent of uniform scale 2", tSpace{{-3, 5, 1}, {-40, 25, 70}, {1, 1, 1}, 2}, 3.0f, 1.5f},
    };
    for (const tRow& row : rows)
    {
        SCOPED_TRACE(row.m_szName);
        MXProjectData_Core_Raw_MXObjectTransform target;
        SetLocal(target, {{3, 4, 5}, {30, 20, 10}});
        // SetLocalFromWorld reads the target's world space, so that has to be computed first.
        target.UpdateTransforms();

        MXProjectData_Core_Raw_MXObjectTransform parent, child;
        if (row.m_Parent)
        {
            SetLocal(parent, *row.m_Parent);
            parent.UpdateTransforms();
            child.m_pParentTransform = &parent;
        }
        child.SetLocalFromWorld(*target.m_WorldTransform, child.m_pParentTransform, row.m_fScaleFactor);
        EXPECT_NEAR(child.m_LocalTransform->m_fUniformHierarchyScale, row.m_fExpectedLocalUniform, 1e-6f);
        // Rebuilding the world space from the derived local one closes the circle: whatever the
        // parent, the child must arrive at the target's position and angles.
        child.UpdateTransforms();
        EXPECT_TRUE(Near(child.m_WorldTransform->m_vPosition, {3, 4, 5}, 1e-4f));
        EXPECT_TRUE(Near(child.m_WorldTransform->m_vYPR, {30, 20, 10}, 1e-3f));
    }
}

// --- Half floats and colours ---------------------------------------------------------------------------

TEST(GeometryHalfFloat, NotableValues)
{
    // The halves have 1 sign bit, 5 exponent bits and 10 mantissa bits, but exponent 31 is an
    // ordinary exponent here instead of marking infinity and NaN. So 0x7C00 is 65536 and 0x7FFF is
    // 65536 * 2047 / 1024 = 131008. In that top range the step is 64, which puts the rounding
    // limit at 131008 + 32 = 131040.
    struct tRow
    {
        const char* m_szName;
        float m_fValue;
        uint16_t m_usHalf;
        float m_fBack; // what the half reads back as
    };
    // The step between denormal halves, which have no implied leading 1: pattern n below 0x0400
    // stands for n times this value.
    const float fSmallestDenormal = std::ldexp(1.0f, -24);
    const tRow rows[] = {
        {"zero", 0.0f, 0x0000, 0.0f},
        {"negative zero", -0.0f, 0x8000, -0.0f},
        {"one", 1.0f, 0x3C00, 1.0f},
        {"minus two", -2.0f, 0xC000, -2.0f},
        {"third", 1.0f / 3.0f, 0x3555, 0.333251953125f},
        {"largest IEEE half", 65504.0f, 0x7BFF, 65504.0f},
        {"first value of exponent 31", 65520.0f, 0x7C00, 65536.0f},
        {"largest", 131008.0f, 0x7FFF, 131008.0f},
        {"just below saturation", 131039.0f, 0x7FFF, 131008.0f},
        {"saturates", 131040.0f, 0x7FFF, 131008.0f},
        {"saturates with sign", -1e9f, 0xFFFF, -131008.0f},
        {"infinity saturates", kInf, 0x7FFF, 131008.0f},
        {"negative infinity saturates", -kInf, 0xFFFF, -131008.0f},
        {"NaN saturates", kNaN, 0x7FFF, 131008.0f},
        {"smallest normal", std::ldexp(1.0f, -14), 0x0400, std::ldexp(1.0f, -14)},
        {"largest denormal", 1023.0f * fSmallestDenormal, 0x03FF, 1023.0f * fSmallestDenormal},
        {"smallest denormal", fSmallestDenormal, 0x0001, fSmallestDenormal},
        {"half the smallest denormal ties to even zero", fSmallestDenormal / 2, 0x0000, 0.0f},
        {"one and a half denormals tie to even two", fSmallestDenormal * 1.5f, 0x0002, 2 * fSmallestDenormal},
        {"tie above one rounds to even", 1.0f + std::ldexp(1.0f, -11), 0x3C00, 1.0f},
        {"tie above the next rounds up to even", 1.0f + 3 * std::ldexp(1.0f, -11), 0x3C02,
         1.0f + std::ldexp(1.0f, -9)},
        {"float denormal", 1e-45f, 0x0000, 0.0f},
        {"minus one", -1.0f, 0xBC00, -1.0f},
        {"half", 0.5f, 0x3800, 0.5f},
        {"largest that saturates by rounding", 131039.9921875f, 0x7FFF, 131008.0f},
        // Below 2^-24 the bits shifted out before rounding take no part in it.
        {"2^-25 ties to even zero", std::ldexp(1.0f, -25), 0x0000, 0.0f},
        {"just above 2^-25 still zero", 1.0001f * std::ldexp(1.0f, -25), 0x0000, 0.0f},
        {"further above 2^-25 rounds up", 1.001f * std::ldexp(1.0f, -25), 0x0001, fSmallestDenormal},
        {"1e-14", 1e-14f, 0x0000, 0.0f},
        {"-1e-15 keeps its sign", -1e-15f, 0x8000, -0.0f},
    };
    for (const tRow& row : rows)
    {
        SCOPED_TRACE(row.m_szName);
        const uint16_t usHalf = MXConvertFloatToHalf(row.m_fValue);
        EXPECT_EQ(usHalf, row.m_usHalf);
        const float fBack = MXConvertHalfToFloat(usHalf);
        // Comparing bits separates -0 from 0, which == would treat as equal.
        EXPECT_EQ(std::bit_cast<uint32_t>(fBack), std::bit_cast<uint32_t>(row.m_fBack));
    }
    // Only the low 16 bits are read.
    EXPECT_EQ(MXConvertHalfToFloat(0xABCD3C00u), 1.0f);

    uint16_t ausHalves[4];
    MXVector4(1.0f, -2.0f, 65504.0f, kNaN)
        .ConvertToHalf(ausHalves[0], ausHalves[1], ausHalves[2], ausHalves[3]);
    EXPECT_EQ(ausHalves[0], 0x3C00);
    EXPECT_EQ(ausHalves[1], 0xC000);
    EXPECT_EQ(ausHalves[2], 0x7BFF);
    EXPECT_EQ(ausHalves[3], 0x7FFF);
}

TEST(GeometryHalfFloat, EveryPatternRoundTrips)
{
    // The counter is wider than 16 bits on purpose: a uint16_t could not exceed 0xFFFF and the
    // loop would not end.
    for (uint32_t ulHalf = 0; ulHalf <= 0xFFFF; ++ulHalf)
    {
        const float f = MXConvertHalfToFloat(ulHalf);
        ASSERT_TRUE(std::isfinite(f)) << ulHalf;
        // Holds because a float represents each half exactly, so the way back has nothing to
        // round. Pattern 0x8000 passes through -0 and has to keep its sign.
        ASSERT_EQ(MXConvertFloatToHalf(f), ulHalf) << ulHalf;
    }
}

TEST(GeometryColors, ToColor)
{
    struct tRow
    {
        MXColorF m_Color;
        // Components are limited to 0 to 1, multiplied by 255 and cut off, not rounded: 0.5 gives
        // 127.5 and then 127, and 0.999 gives 254.7 and then 254. NaN becomes 0. Because the
        // fraction is dropped, a product falling just short of a whole number would lose one,
        // which the loop over the byte values at the end rules out.
        std::array<uint8_t, 4> m_aucExpected;
    };
    const tRow rows[] = {
        {{0.0f, 0.5f, 1.0f, 2.0f}, {0, 127, 255, 255}},
        {{-1.0f, kNaN, 0.999f, -kInf}, {0, 0, 254, 0}},
        {{kInf, 0.25f, 1e-9f, 0.1f}, {255, 63, 0, 25}},
    };
    for (const tRow& row : rows)
        EXPECT_EQ(row.m_Color.ToColor(), row.m_aucExpected);

    // Every byte value scaled by 1/255 in single precision comes back as itself.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(MXColorF(i * (1.0f / 255.0f), 0, 0, 0).ToColor()[0], i);
}
