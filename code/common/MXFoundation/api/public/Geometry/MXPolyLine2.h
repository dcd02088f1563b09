// 2D poly-lines (open) and polygons (closed): ordered point lists with segment counts.
#pragma once

#include "Foundation/MXError.h"
#include "Geometry/MXVector2.h"

#include <cstdint>
#include <vector>

class MXPolyLine2
{
public:
    virtual ~MXPolyLine2() = default;

    // An index past the points is a broken contract and fatal.
    virtual void SetPoint(const MXVector2& vPoint, uint32_t ulIndex);
    virtual void AddPoint(const MXVector2& vPoint);
    // Inserts before the index; an index equal to the count appends.
    virtual void InsertPoint(const MXVector2& vPoint, uint32_t ulIndex);
    virtual void InsertFront(const MXVector2& vPoint);
    virtual void Clear();
    virtual void RemovePoint(uint32_t ulIndex);
    // count - 1 with at least two points, else 0.
    virtual uint32_t GetSegmentCount() const;

    uint32_t GetPointCount() const { return static_cast<uint32_t>(m_aPoints.size()); }
    const MXVector2& GetPoint(uint32_t ulIndex) const
    {
        MXCheck(ulIndex < m_aPoints.size(), "Point index %u out of range (%u points)", ulIndex,
                GetPointCount());
        return m_aPoints[ulIndex];
    }
    const std::vector<MXVector2>& GetPoints() const { return m_aPoints; }

protected:
    std::vector<MXVector2> m_aPoints;
};

// Closed polygon: the last point connects back to the first. Every change clears the two cached
// values derived from the points.
class MXPolygon2 : public MXPolyLine2
{
public:
    void SetPoint(const MXVector2& vPoint, uint32_t ulIndex) override;
    void AddPoint(const MXVector2& vPoint) override;
    void InsertPoint(const MXVector2& vPoint, uint32_t ulIndex) override;
    void InsertFront(const MXVector2& vPoint) override;
    void Clear() override;
    void RemovePoint(uint32_t ulIndex) override;
    // The point count with at least two points, else 0.
    uint32_t GetSegmentCount() const override;

protected:
    void ResetCache()
    {
        m_afCached[0] = 0.0f;
        m_afCached[1] = 0.0f;
    }

    float m_afCached[2] = {0.0f, 0.0f};
};
