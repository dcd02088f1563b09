/*
 * Grows a box so that it also encloses the eight corners of another box after a matrix transform.
 */
#include "Geometry/MXAABB.h"

void MXAABB::AddTransformedAABB(const MXAABB& box, const MXMatrix4x4& m)
{
    for (int i = 0; i < 8; ++i)
    {
        // Bits 0, 1 and 2 of i choose max over min for x, y and z: i = 5 gives (max, min, max).
        const MXVector3 corner{(i & 1) ? box.m_vMax.x : box.m_vMin.x, (i & 2) ? box.m_vMax.y : box.m_vMin.y,
                               (i & 4) ? box.m_vMax.z : box.m_vMin.z};
        AddPoint(m.TransformPoint(corner));
    }
}
