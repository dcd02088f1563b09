#include "Geometry/MXPlane.h"

#include "Foundation/MXError.h"

#include <cmath>

void MXPlane::Normalize()
{
    const float fLength = std::sqrt(a * a + b * b + c * c);
    if (fLength == 0.0f)
    {
        MXWarning("Tried to normalize a plane with zero-length normal vector");
        *this = {0.0f, 1.0f, 0.0f, 0.0f};
        return;
    }
    a /= fLength;
    b /= fLength;
    c /= fLength;
    d /= fLength;
}

void MXFrustumFromViewProjection(tFrustum& out, const MXMatrix4x4& mView, const MXMatrix4x4& mProjection)
{
    const MXMatrix4x4 m = mView * mProjection;
    auto column = [&m](int i) { return MXPlane(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const MXPlane c0 = column(0), c1 = column(1), c2 = column(2), c3 = column(3);
    auto add = [](const MXPlane& p, const MXPlane& q, float s)
    { return MXPlane(p.a + s * q.a, p.b + s * q.b, p.c + s * q.c, p.d + s * q.d); };
    out.m_aPlanes[0] = add(c3, c0, -1.0f);
    out.m_aPlanes[1] = add(c3, c0, 1.0f);
    out.m_aPlanes[2] = add(c3, c1, 1.0f);
    out.m_aPlanes[3] = add(c3, c1, -1.0f);
    out.m_aPlanes[4] = add(c3, c2, -1.0f);
    out.m_aPlanes[5] = add(c3, c2, 1.0f);
    for (MXPlane& plane : out.m_aPlanes)
        plane.Normalize();

    const MXVector3 t = mView.GetTranslation();
    out.m_vPosition = {-(t.x * mView[0][0] + t.y * mView[1][0] + t.z * mView[2][0]),
                       -(t.x * mView[0][1] + t.y * mView[1][1] + t.z * mView[2][1]),
                       -(t.x * mView[0][2] + t.y * mView[1][2] + t.z * mView[2][2])};
}

namespace
{
// The larger of two products; NaN wins, as a NaN corner is never on the non-positive side.
inline float Farther(float p, float q)
{
    return (p > q || p != p) ? p : q;
}
} // namespace

// The corner farthest along the plane's normal has the largest distance of all eight, so one corner per
// plane decides whether the whole box lies on the non-positive side. The corner is chosen by comparing
// both ends of each axis, not by assuming minimum <= maximum: an empty box (minimum +FLT_MAX, maximum
// -FLT_MAX) or an inverted one has corners on both sides of every plane and is never rejected.
static inline bool IsBoxBehindPlane(const MXPlane& p, const MXAABB& box)
{
    const float x = Farther(p.a * box.m_vMin.x, p.a * box.m_vMax.x);
    const float y = Farther(p.b * box.m_vMin.y, p.b * box.m_vMax.y);
    const float z = Farther(p.c * box.m_vMin.z, p.c * box.m_vMax.z);
    return x + y + z + p.d <= 0.0f;
}

bool MXFrustumOverlapsAABB(const MXPlane aPlanes[6], const MXAABB& box)
{
    for (int i = 0; i < 6; ++i)
    {
        if (IsBoxBehindPlane(aPlanes[i], box))
            return false;
    }
    return true;
}

uint32_t MXFrustumAABBRejectMask(const MXPlane aPlanes[6], const MXAABB& box)
{
    uint32_t ulMask = 0;
    for (uint32_t i = 0; i < 6; ++i)
        ulMask |= static_cast<uint32_t>(IsBoxBehindPlane(aPlanes[i], box)) << i;
    return ulMask;
}

void MXPlaneSpace(const MXVector3& n, MXVector3& p, MXVector3& q)
{
    if (std::fabs(n.z) > 0.707f)
    {
        const float a = n.y * n.y + n.z * n.z;
        const float k = 1.0f / std::sqrt(a);
        p = {0.0f, -n.z * k, n.y * k};
        q = {a * k, -n.x * p.z, n.x * p.y};
    }
    else
    {
        const float a = n.x * n.x + n.y * n.y;
        const float k = 1.0f / std::sqrt(a);
        p = {-n.y * k, n.x * k, 0.0f};
        q = {-n.z * p.y, n.z * p.x, a * k};
    }
}
