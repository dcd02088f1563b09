/*
 * Edits the point list shared by an open polyline and a closed polygon. Each polygon edit runs the
 * polyline version first and then resets the polygon's cache, so a new way to change the points
 * has to do the same. The two differ in their segment count, as the polygon also joins its last
 * point to its first.
 */
#include "Geometry/MXPolyLine2.h"

#include "Foundation/MXError.h"

void MXPolyLine2::SetPoint(const MXVector2& vPoint, uint32_t ulIndex)
{
    MXCheck(ulIndex < m_aPoints.size(), "Point index %u out of range (%u points)", ulIndex, GetPointCount());
    m_aPoints[ulIndex] = vPoint;
}

void MXPolyLine2::AddPoint(const MXVector2& vPoint)
{
    m_aPoints.push_back(vPoint);
}

void MXPolyLine2::InsertPoint(const MXVector2& vPoint, uint32_t ulIndex)
{
    // Unlike in SetPoint, an index equal to the size is valid here and appends.
    MXCheck(ulIndex <= m_aPoints.size(), "Point index %u out of range (%u points)", ulIndex, GetPointCount());
    m_aPoints.insert(m_aPoints.begin() + ulIndex, vPoint);
}

void MXPolyLine2::InsertFront(const MXVector2& vPoint)
{
    m_aPoints.insert(m_aPoints.begin(), vPoint);
}

void MXPolyLine2::Clear()
{
    m_aPoints.clear();
}

void MXPolyLine2::RemovePoint(uint32_t ulIndex)
{
    MXCheck(ulIndex < m_aPoints.size(), "Point index %u out of range (%u points)", ulIndex, GetPointCount());
    m_aPoints.erase(m_aPoints.begin() + ulIndex);
}

uint32_t MXPolyLine2::GetSegmentCount() const
{
    // The size test comes first because 0 - 1 would wrap around in unsigned arithmetic.
    return m_aPoints.size() >= 2 ? GetPointCount() - 1 : 0;
}

void MXPolygon2::SetPoint(const MXVector2& vPoint, uint32_t ulIndex)
{
    MXPolyLine2::SetPoint(vPoint, ulIndex);
    ResetCache();
}

void MXPolygon2::AddPoint(const MXVector2& vPoint)
{
    MXPolyLine2::AddPoint(vPoint);
    ResetCache();
}

void MXPolygon2::InsertPoint(const MXVector2& vPoint, uint32_t ulIndex)
{
    MXPolyLine2::InsertPoint(vPoint, ulIndex);
    ResetCache();
}

void MXPolygon2::InsertFront(const MXVector2& vPoint)
{
    MXPolyLine2::InsertFront(vPoint);
    ResetCache();
}

void MXPolygon2::Clear()
{
    MXPolyLine2::Clear();
    ResetCache();
}

void MXPolygon2::RemovePoint(uint32_t ulIndex)
{
    MXPolyLine2::RemovePoint(ulIndex);
    ResetCache();
}

uint32_t MXPolygon2::GetSegmentCount() const
{
    // Four points give four segments here, against three for the polyline; two points give two,
    // there and back.
    return m_aPoints.size() >= 2 ? GetPointCount() : 0;
}
