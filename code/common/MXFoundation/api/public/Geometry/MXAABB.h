// Axis-aligned bounding boxes. The empty box has its minimum at +FLT_MAX and its maximum at -FLT_MAX,
// so the first point added makes it that point.
#pragma once

#include "Geometry/MXMatrix4x4.h"
#include "Geometry/MXVector3.h"

#include <algorithm>
#include <cfloat>

struct MXAABB
{
    MXVector3 m_vMin{FLT_MAX, FLT_MAX, FLT_MAX};
    MXVector3 m_vMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};

    constexpr MXAABB() = default;
    constexpr MXAABB(const MXVector3& vMin, const MXVector3& vMax) : m_vMin(vMin), m_vMax(vMax) {}

    void Reset() { *this = MXAABB(); }

    void AddPoint(const MXVector3& p)
    {
        m_vMin = {std::min(m_vMin.x, p.x), std::min(m_vMin.y, p.y), std::min(m_vMin.z, p.z)};
        m_vMax = {std::max(m_vMax.x, p.x), std::max(m_vMax.y, p.y), std::max(m_vMax.z, p.z)};
    }
    // Grows this box to include the other box's minimum and maximum corners.
    void AddBox(const MXAABB& box)
    {
        AddPoint(box.m_vMin);
        AddPoint(box.m_vMax);
    }
    // Grows this box by the eight corners of the given box, each transformed as (x, y, z, 1) × matrix.
    void AddTransformedAABB(const MXAABB& box, const MXMatrix4x4& m);
};
