/*
 * Inverts 4x4 matrices in place and builds view matrices, all for row vectors, with the
 * translation in row 3. Invert handles general matrices through cofactors, while InvertOrthonormal
 * takes a cheaper route that holds only for a rotation plus a translation. MXMatrix4x4LookAt needs
 * neither, because it writes the inverse of the camera's placement directly.
 */
#include "Geometry/MXMatrix4x4.h"

void MXMatrix4x4::Invert()
{
    // Adjugate over the determinant. The formula is the same for either storage order, because the
    // inverse of the transpose is the transpose of the inverse.
    const float* m = &m_af[0][0];
    // The cofactors go to a separate array because m points into this matrix: writing a result
    // early would corrupt the terms that still read it.
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

    // Expanding along the first row reuses four finished cofactors. For a diagonal of 2, 2, 2, 1,
    // inv[0] is 4 and the determinant 2 * 4 = 8, so the first element becomes 4 / 8 = 0.5.
    const float fDet = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // A singular matrix turns into the identity. The test is for exact zero, so a nearly singular
    // matrix is still divided and can give very large elements.
    if (fDet == 0.0f)
    {
        SetIdentity();
        return;
    }
    const float r = 1.0f / fDet;
    for (int i = 0; i < 16; ++i)
        m_af[i / 4][i % 4] = inv[i] * r;
}

// Transposes the 3x3 part, which equals its inverse only while the rows are unit length and
// perpendicular. A matrix that carries scale needs Invert.
void MXMatrix4x4::InvertOrthonormal()
{
    // Both loops read the old rotation after elements have been overwritten, hence the copy.
    const MXMatrix4x4 old = *this;
    const MXVector3 t = old.GetTranslation();
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            m_af[i][j] = old.m_af[j][i];
        m_af[i][3] = 0.0f;
    }
    // New translation: -t · r_i for each old rotation row r_i.
    for (int i = 0; i < 3; ++i)
        m_af[3][i] = -(t.x * old.m_af[i][0] + t.y * old.m_af[i][1] + t.z * old.m_af[i][2]);
    m_af[3][3] = 1.0f;
}

// The camera looks along +z of view space. With the eye at (0, 0, -5), the target at the origin
// and up (0, 1, 0), f is (0, 0, 1), r is (1, 0, 0) and row 3 becomes (0, 0, 5), so the target
// lands five units ahead.
void MXMatrix4x4LookAt(MXMatrix4x4& mOut, const MXVector3& vEye, const MXVector3& vTarget, const MXVector3& vUp)
{
    MXVector3 f = vTarget - vEye;
    f.Normalize();
    // vUp must not be parallel to f, nor the eye equal to the target: the cross product is then
    // zero and gives no right axis.
    MXVector3 r = vUp.Cross(f);
    r.Normalize();
    // f and r are already unit length and perpendicular, so u needs no normalizing.
    const MXVector3 u = f.Cross(r);
    const MXVector3 axes[3] = {r, u, f};
    for (int c = 0; c < 3; ++c)
    {
        mOut.m_af[0][c] = axes[c].x;
        mOut.m_af[1][c] = axes[c].y;
        mOut.m_af[2][c] = axes[c].z;
        // The negated projection of the eye on each axis moves the eye itself to the view-space
        // origin.
        mOut.m_af[3][c] = -axes[c].Dot(vEye);
    }
    mOut.m_af[0][3] = mOut.m_af[1][3] = mOut.m_af[2][3] = 0.0f;
    mOut.m_af[3][3] = 1.0f;
}
