// 4x4 float matrix: world, view and projection transforms.
// Row-major (element [r][c] at index 4r + c); vectors are rows (v' = v × M); A × B applies A first.
// An affine matrix keeps its translation in row 3 and has column 3 = (0, 0, 0, 1).
#pragma once

#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXVector3.h"

struct MXMatrix4x4
{
    // Identity when default-constructed.
    float m_af[4][4] = {
        {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};

    float* operator[](int iRow) { return m_af[iRow]; }
    const float* operator[](int iRow) const { return m_af[iRow]; }

    void SetIdentity() { *this = MXMatrix4x4(); }

    MXMatrix4x4 operator*(const MXMatrix4x4& o) const
    {
        MXMatrix4x4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                r.m_af[i][j] = m_af[i][0] * o.m_af[0][j] + m_af[i][1] * o.m_af[1][j] + m_af[i][2] * o.m_af[2][j] +
                               m_af[i][3] * o.m_af[3][j];
        return r;
    }
    MXMatrix4x4& operator*=(const MXMatrix4x4& o) { return *this = *this * o; }

    // Inverse by cofactors; a determinant of exactly 0 gives the identity.
    void Invert();
    // Inverse of a rotation-plus-translation matrix: transposed rotation, translation brought back.
    void InvertOrthonormal();

    MXVector3 GetTranslation() const { return {m_af[3][0], m_af[3][1], m_af[3][2]}; }
    void SetTranslation(const MXVector3& v)
    {
        m_af[3][0] = v.x;
        m_af[3][1] = v.y;
        m_af[3][2] = v.z;
    }
    MXMatrix3x3 GetMatrix3x3() const
    {
        MXMatrix3x3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m_af[i][j] = m_af[i][j];
        return r;
    }
    // Replaces the upper 3x3 part; row 3 and column 3 are kept.
    void SetMatrix3x3(const MXMatrix3x3& m)
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m_af[i][j] = m.m_af[i][j];
    }

    // (x, y, z, 1) × M, returning x, y, z (no division by w).
    MXVector3 TransformPoint(const MXVector3& v) const
    {
        return {v.x * m_af[0][0] + v.y * m_af[1][0] + v.z * m_af[2][0] + m_af[3][0],
                v.x * m_af[0][1] + v.y * m_af[1][1] + v.z * m_af[2][1] + m_af[3][1],
                v.x * m_af[0][2] + v.y * m_af[1][2] + v.z * m_af[2][2] + m_af[3][2]};
    }
};

static_assert(sizeof(MXMatrix4x4) == 16 * sizeof(float), "stored as sixteen floats row by row");

// View matrix of a camera at eye looking at target (left-handed: the view direction becomes +z).
void MXMatrix4x4LookAt(MXMatrix4x4& mOut, const MXVector3& vEye, const MXVector3& vTarget, const MXVector3& vUp);
