/*
 * Converts between quaternions and 3x3 rotation matrices and interpolates between two rotations.
 * Both conversions share one sign convention, so a change of sign in one has to be mirrored in the
 * other.
 */
#include "Geometry/MXQuaternion.h"

#include <algorithm>
#include <cmath>

void MXQuaternion::SetFromMatrix3x3(const MXMatrix3x3& m)
{
    const float fTrace = m[0][0] + m[1][1] + m[2][2];
    // For a rotation matrix the trace plus one equals 4w², so this branch divides by s = 4w. The
    // identity has trace 3, which gives s = 4 and w = 1.
    if (fTrace + 1.0f > 1e-5f)
    {
        const float s = 2.0f * std::sqrt(fTrace + 1.0f);
        w = s / 4.0f;
        x = (m[1][2] - m[2][1]) / s;
        y = (m[2][0] - m[0][2]) / s;
        z = (m[0][1] - m[1][0]) / s;
    }
    else
    {
        // Near 180°: w is tiny, so build from the largest diagonal element instead.
        int i;
        // The largest diagonal element belongs to the largest of x, y and z, which keeps the
        // divisor s well away from zero. A half turn about x has the diagonal 1, -1, -1, so i = 0,
        // s = 4 and x = 1.
        if (m[2][2] > std::max(m[0][0], m[1][1]))
            i = 2;
        else if (m[0][0] > m[1][1])
            i = 0;
        else
            i = 1;
        // The cyclic order of i, j, k keeps the sign of w right for each choice of i.
        const int j = (i + 1) % 3;
        const int k = (j + 1) % 3;
        const float s = 2.0f * std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
        float* q[3] = {&x, &y, &z};
        *q[i] = s / 4.0f;
        *q[j] = (m[i][j] + m[j][i]) / s;
        *q[k] = (m[i][k] + m[k][i]) / s;
        w = (m[j][k] - m[k][j]) / s;
    }
    Normalize();
}

// Holds for unit quaternions only; any other length would bring scale and skew into the matrix.
void MXQuaternion::GetMatrix3x3(MXMatrix3x3& m) const
{
    m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    m[0][1] = 2.0f * (x * y + w * z);
    m[0][2] = 2.0f * (x * z - w * y);
    m[1][0] = 2.0f * (x * y - w * z);
    m[1][1] = 1.0f - 2.0f * (x * x + z * z);
    m[1][2] = 2.0f * (y * z + w * x);
    m[2][0] = 2.0f * (x * z + w * y);
    m[2][1] = 2.0f * (y * z - w * x);
    m[2][2] = 1.0f - 2.0f * (x * x + y * y);
}

void MXQuaternion::Slerp(MXQuaternion& qOut, const MXQuaternion& a, const MXQuaternion& b, float fT)
{
    MXQuaternion to = b;
    float fCos = a.Dot(b);
    // q and -q are the same rotation, so flipping one end on a negative dot product takes the
    // shorter arc.
    if (fCos < 0.0f)
    {
        fCos = -fCos;
        to = {-b.x, -b.y, -b.z, -b.w};
    }
    float fWeightA = 1.0f - fT;
    float fWeightB = fT;
    // Close together sin(angle) vanishes; the straight blend is as good there and stays finite.
    if (fCos < 0.9999f)
    {
        const float fAngle = std::acos(fCos);
        const float fInvSin = 1.0f / std::sin(fAngle);
        fWeightA = std::sin((1.0f - fT) * fAngle) * fInvSin;
        fWeightB = std::sin(fT * fAngle) * fInvSin;
    }
    qOut = {fWeightA * a.x + fWeightB * to.x, fWeightA * a.y + fWeightB * to.y,
            fWeightA * a.z + fWeightB * to.z, fWeightA * a.w + fWeightB * to.w};
}
