// Planes and six-plane view frusta. A point p is on the positive (inside) side of a plane when
// a·p.x + b·p.y + c·p.z + d > 0; the frustum tests are conservative (they may accept boxes that lie
// outside near a corner or an edge, but never reject a visible one).
#pragma once

#include "Geometry/MXAABB.h"
#include "Geometry/MXMatrix4x4.h"
#include "Geometry/MXVector3.h"

#include <cstdint>

struct MXPlane
{
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    constexpr MXPlane() = default;
    constexpr MXPlane(float fA, float fB, float fC, float fD) : a(fA), b(fB), c(fC), d(fD) {}

    constexpr float GetDistance(const MXVector3& p) const { return a * p.x + b * p.y + c * p.z + d; }
    // Divides by the length of the normal; a zero normal warns and gives (0, 1, 0, 0).
    void Normalize();
};

// Planes 0-5: right, left, bottom, top, far, near (from the columns of view × projection); then the
// vector (-t·V0, -t·V1, -t·V2) of the view's translation t and its rotation columns Vi.
struct tFrustum
{
    MXPlane m_aPlanes[6];
    MXVector3 m_vPosition;
};

void MXFrustumFromViewProjection(tFrustum& out, const MXMatrix4x4& mView, const MXMatrix4x4& mProjection);
// False when some plane has all eight corners of the box on its non-positive side.
bool MXFrustumOverlapsAABB(const MXPlane aPlanes[6], const MXAABB& box);
// Bit i set for each plane i that has all eight corners of the box on its non-positive side.
uint32_t MXFrustumAABBRejectMask(const MXPlane aPlanes[6], const MXAABB& box);

// Two vectors p and q spanning the plane perpendicular to the unit normal n.
void MXPlaneSpace(const MXVector3& n, MXVector3& p, MXVector3& q);
