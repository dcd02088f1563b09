// 3x3 float matrix: rotation bases, built from and read back as yaw/pitch/roll.
// Row-major (element [r][c] at index 3r + c); vectors are rows (v' = v × M); A × B applies A first.
#pragma once

#include "Geometry/MXVector3.h"

// The engine's fixed conversion factors: peers and stored data use exactly these.
inline constexpr float MX_DEG_TO_RAD = 0.017453292f;
inline constexpr float MX_RAD_TO_DEG = 57.29578f;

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
                r.m_af[i][j] =
                    m_af[i][0] * o.m_af[0][j] + m_af[i][1] * o.m_af[1][j] + m_af[i][2] * o.m_af[2][j];
        return r;
    }
    MXMatrix3x3& operator*=(const MXMatrix3x3& o) { return *this = *this * o; }

    // Inverse by cofactors; a singular matrix (|det| < 1e-6) warns and becomes the identity.
    void Invert();

    // Angles in radians. The rotation applies roll, then pitch, then yaw (for row vectors).
    void SetFromYawPitchRoll(float fYaw, float fPitch, float fRoll);
    // Reads the angles back; near pitch ±90° (|cos pitch| <= 0.005) roll is 0 and yaw takes the rest.
    void GetYawPitchRoll(float& fYaw, float& fPitch, float& fRoll) const;
    // The same angles in degrees.
    void GetYawPitchRollDegrees(float& fYaw, float& fPitch, float& fRoll) const;
    // Rotation from three angles in degrees in the convention of data made outside the engine (rows:
    // (C1 C2, S1 C2, -S2), (S3 S2 C1 - S1 C3, S1 S2 S3 + C1 C3, S3 C2), (C1 C3 S2 + S1 S3, S1 C3 S2 - S3 C1,
    // C2 C3) for the cosines C and sines S of a, b, c). Read back with GetYawPitchRollDegrees to get
    // the engine's angles.
    void SetFromEulerDegrees(float fA, float fB, float fC);
    // The rotation held in three rows of four floats: elements 0-2, 4-6 and 8-10.
    void FromRows3x4(const float* pfRows);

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
