/*
 * Inverts 3x3 matrices and converts between rotations and angles or axes, with the axes stored as
 * rows. GetYawPitchRoll reads back the layout that SetFromYawPitchRoll writes, both in radians.
 * SetFromEulerDegrees writes a different layout, so its angles can't be recovered that way. The
 * setters overwrite all nine elements, whatever the matrix held before.
 */
#include "Geometry/MXMatrix3x3.h"

#include "Foundation/MXError.h"

#include <algorithm>
#include <cmath>

void MXMatrix3x3::Invert()
{
    const auto& m = m_af;
    const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const float fDet = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    // The limit is absolute, so a small scale counts as singular too: a uniform scale of 0.005 has
    // the determinant 1.25e-7 and ends as identity.
    if (std::fabs(fDet) < 1e-6f)
    {
        MXWarning("A singular matrix can't be inverted");
        SetIdentity();
        return;
    }
    const float r = 1.0f / fDet;
    // Built apart because `m` refers to this matrix's own elements, which the lines below still
    // read. The cofactors go in transposed: c01 lands in [1][0].
    MXMatrix3x3 inv;
    inv.m_af[0][0] = c00 * r;
    inv.m_af[1][0] = c01 * r;
    inv.m_af[2][0] = c02 * r;
    inv.m_af[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * r;
    inv.m_af[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * r;
    inv.m_af[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * r;
    inv.m_af[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * r;
    inv.m_af[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * r;
    inv.m_af[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * r;
    *this = inv;
}

void MXMatrix3x3::SetFromYawPitchRoll(float fYaw, float fPitch, float fRoll)
{
    const float sy = std::sin(fYaw), cy = std::cos(fYaw);
    const float sp = std::sin(fPitch), cp = std::cos(fPitch);
    const float sr = std::sin(fRoll), cr = std::cos(fRoll);
    m_af[0][0] = sp * sr * sy + cy * cr;
    m_af[0][1] = sp * sr * cy - sy * cr;
    m_af[0][2] = sr * cp;
    m_af[1][0] = sy * cp;
    m_af[1][1] = cp * cy;
    m_af[1][2] = -sp;
    m_af[2][0] = sp * cr * sy - sr * cy;
    m_af[2][1] = sp * cr * cy + sy * sr;
    m_af[2][2] = cp * cr;
}

void MXMatrix3x3::GetYawPitchRoll(float& fYaw, float& fPitch, float& fRoll) const
{
    // Products of rotations can drift just past ±1; asin would turn that into NaN.
    fPitch = -std::asin(std::clamp(m_af[1][2], -1.0f, 1.0f));
    const float cp = std::cos(fPitch);
    // asin keeps pitch within ±90 degrees, so cp is not negative and dividing by it leaves the
    // quadrants alone. The limit is reached about 0.29 degrees from straight up or down.
    if (std::fabs(cp) > 0.005f)
    {
        fYaw = std::atan2(m_af[1][0] / cp, m_af[1][1] / cp);
        fRoll = std::atan2(m_af[0][2] / cp, m_af[2][2] / cp);
    }
    else
    {
        // Gimbal lock: yaw and roll turn about the same axis, so yaw carries both.
        fYaw = std::atan2(-m_af[0][1], m_af[0][0]);
        // At pitch +90 only yaw minus roll can be recovered, at -90 only their sum: yaw 50 and
        // roll 20 degrees come back as yaw 30 or 70 with roll 0.
        fRoll = 0.0f;
    }
}

void MXMatrix3x3::GetYawPitchRollDegrees(float& fYaw, float& fPitch, float& fRoll) const
{
    GetYawPitchRoll(fYaw, fPitch, fRoll);
    fYaw *= MX_RAD_TO_DEG;
    fPitch *= MX_RAD_TO_DEG;
    fRoll *= MX_RAD_TO_DEG;
}

// fA turns the opposite way to yaw: with fA = 90 and the others 0, row 0 is (0, 1, 0), while a yaw
// of 90 degrees gives (0, -1, 0).
void MXMatrix3x3::SetFromEulerDegrees(float fA, float fB, float fC)
{
    const float c1 = std::cos(fA * MX_DEG_TO_RAD), s1 = std::sin(fA * MX_DEG_TO_RAD);
    const float c2 = std::cos(fB * MX_DEG_TO_RAD), s2 = std::sin(fB * MX_DEG_TO_RAD);
    const float c3 = std::cos(fC * MX_DEG_TO_RAD), s3 = std::sin(fC * MX_DEG_TO_RAD);
    m_af[0][0] = c1 * c2;
    m_af[0][1] = s1 * c2;
    m_af[0][2] = -s2;
    m_af[1][0] = s3 * s2 * c1 - s1 * c3;
    m_af[1][1] = s1 * s2 * s3 + c1 * c3;
    m_af[1][2] = s3 * c2;
    m_af[2][0] = c1 * c3 * s2 + s1 * s3;
    m_af[2][1] = s1 * c3 * s2 - s3 * c1;
    m_af[2][2] = c2 * c3;
}

// Skips the fourth float of each row: row 1 reads elements 4 to 6, and the last one read is 10.
void MXMatrix3x3::FromRows3x4(const float* pfRows)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_af[i][j] = pfRows[4 * i + j];
}

// vUp must not be parallel to vDirection, or the cross product is zero and gives no x axis.
// Direction (0, 0, 1) with up (0, 1, 0) gives identity.
void MXMatrix3x3::SetFromZAxisAndUp(const MXVector3& vDirection, const MXVector3& vUp)
{
    MXVector3 d = vDirection;
    d.Normalize();
    MXVector3 x = vUp.Cross(d);
    x.Normalize();
    SetRow(2, d);
    SetRow(0, x);
    // Needs no normalising, since d and x are perpendicular unit vectors.
    SetRow(1, d.Cross(x));
}

// Here vUp leads to row 2, not row 1: direction (1, 0, 0) with up (0, 0, 1) gives identity. The
// two must not be parallel.
void MXMatrix3x3::SetFromXAxisAndUp(const MXVector3& vDirection, const MXVector3& vUp)
{
    MXVector3 d = vDirection;
    d.Normalize();
    MXVector3 y = vUp.Cross(d);
    y.Normalize();
    MXVector3 z = d.Cross(y);
    z.Normalize();
    SetRow(0, d);
    SetRow(1, y);
    SetRow(2, z);
}
