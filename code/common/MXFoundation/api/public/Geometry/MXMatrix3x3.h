// 3x3 float matrix: rotation bases, built from and read back as yaw/pitch/roll.
// Row-major (element [r][c] at index 3r + c); vectors are rows (v' = v × M); A × B applies A first.
#pragma once

#include "Geometry/MXVector3.h"

struct MXMatrix3x3
{
    // Identity when default-constructed.
    float m_af[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

    float* operator[](int iRow) { return m_af[iRow]; }
    const float* operator[](int iRow) const { return m_af[iRow]; }

    void SetIdentity() { *this = MXMatrix3x3(); }
    MXVector3 GetRow(int iRow) const { return {m_af[iRow][0], m_af[iRow][1], m_af[iRow][2]}; }
    void SetRow(int iRow, const MXVector3& v)
    {
        m_af[iRow][0] = v.x;
        m_af[iRow][1] = v.y;
        m_af[iRow][2] = v.z;
    }

    MXMatrix3x3 operator*(const MXMatrix3x3& o) const
    {
        MXMatrix3x3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m_af[i][j] = m_af[i][0] * o.m_af[0][j] + m_af[i][1] * o.m_af[1][j] + m_af[i][2] * o.m_af[2][j];
        return r;
    }
    MXMatrix3x3& operator*=(const MXMatrix3x3& o) { return *this = *this * o; }

    // Inverse by cofactors; a singular matrix (|det| < 1e-6) warns and becomes the identity.
    void Invert();

    // Angles in radians. The rotation applies roll, then pitch, then yaw (for row vectors).
    void SetFromYawPitchRoll(float fYaw, float fPitch, float fRoll);
    // Reads the angles back; near pitch ±90° (|cos pitch| <= 0.005) roll is 0 and yaw takes the rest.
    void GetYawPitchRoll(float& fYaw, float& fPitch, float& fRoll) const;

    // Basis with the given direction as row 2 (z axis), row 0 from up × direction.
    void SetFromZAxisAndUp(const MXVector3& vDirection, const MXVector3& vUp);
    // Basis with the given direction as row 0 (x axis), row 1 from up × direction.
    void SetFromXAxisAndUp(const MXVector3& vDirection, const MXVector3& vUp);
};

// v × M, the vector taken as a row.
inline MXVector3 operator*(const MXVector3& v, const MXMatrix3x3& m)
{
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

static_assert(sizeof(MXMatrix3x3) == 9 * sizeof(float), "stored as nine floats row by row");
