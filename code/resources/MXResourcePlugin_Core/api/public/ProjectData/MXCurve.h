// Authored curves: keys with tangents, evaluated as cubic Bezier segments. The particle runtime never
// evaluates them per particle: owners bake each curve into a table of evenly spaced values (optionally
// times a float the owner keeps) and read the table. Group curves bake one curve per colour or vector
// component into one table. Camera shakes and force feedback evaluate their curves directly.
#pragma once

#include "Geometry/MXColorF.h"
#include "Geometry/MXVector2.h"
#include "Geometry/MXVector3.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// One key: x is the curve's variable, y its value; the tangents are offsets from the key to the inner
// control points of the segments that end and start at it.
struct MXCurvePoint
{
    MX_DECLARE_REFLECTED_TYPE(MXCurvePoint)

    MXVector2 m_vPoint;
    MXVector2 m_vTangentIn;
    MXVector2 m_vTangentOut;
};

// A table position: NaN reads the first entry.
inline float MXCurveClamp01(float t)
{
    return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
}

// A baked table as its curve reads it: entry trunc(clamp(t) x scale), limited to the last entry, or the
// empty value for an empty table. Loops take one view rather than reading the curve per particle.
template <typename T> struct MXCurveTableView
{
    const T* m_pEntries = nullptr;
    std::size_t m_uCount = 0;
    float m_fScale = 0.0f;
    T m_Empty{};

    T Lookup(float t) const
    {
        if (m_uCount == 0)
            return m_Empty;
        const std::size_t index = static_cast<std::size_t>(MXCurveClamp01(t) * m_fScale);
        return m_pEntries[index < m_uCount - 1 ? index : m_uCount - 1];
    }
};

class MXCurve
{
    MX_DECLARE_REFLECTED_TYPE(MXCurve)

    MXCurve() = default;
    // That many all-zero keys.
    explicit MXCurve(uint32_t pointCount);

    // (0, 0) without keys, the key itself with one; else x is clamped to [0, largest key x] and the point
    // of the segment that ends at the first key at or past x is returned (callers use y).
    MXVector2 Evaluate(float x) const;
    void UpdateLargestKeyX();
    // Rebuilds the table with n entries; a non-null source replaces the stored multiplier source. Without
    // keys right of 0, or with n 0, the table stays empty and the entry count keeps its old value.
    void Bake(uint32_t entryCount, const float* pMultiplierSource = nullptr);
    // Keys (0, 0) or (0, 1), then (1, 1), zero tangents; bakes 128 entries keeping the multiplier source.
    void ResetToLine(bool bRising);
    void Resize(uint32_t pointCount);
    void AppendKey(const MXCurvePoint& key);
    void InsertKeys(uint32_t position, uint32_t count, const MXCurvePoint& key);

    // The runtime's one read: 0 for an empty table, else entry trunc(clamp(t) x entry count), limited to
    // the last entry. Inline: particles read it several times per particle and step.
    float Lookup(float t) const { return GetTableView().Lookup(t); }
    MXCurveTableView<float> GetTableView() const
    {
        return {m_afBaked.data(), m_afBaked.size(), m_fBakedEntryCount, 0.0f};
    }
    const MXArray<float>& GetTable() const { return m_afBaked; }
    float GetBakedEntryCount() const { return m_fBakedEntryCount; }
    float GetLargestKeyX() const { return m_fLargestKeyX; }
    const float* GetMultiplierSource() const { return m_pMultiplierSource; }

    MXArray<MXCurvePoint> m_avPoints;

private:
    MXArray<float> m_afBaked;
    float m_fBakedEntryCount = -1.0f;           // -1: no table was ever produced
    const float* m_pMultiplierSource = nullptr; // owned by the curve's owner
    float m_fLargestKeyX = -1.0f;               // -1: not computed since the keys were made
};

// N curves, one per component of T, baked into one table of T.
template <typename T, int N> class MXGroupCurve
{
    MX_DECLARE_REFLECTED_TYPE(MXGroupCurve)

    MXGroupCurve() = default;

    // Bakes every component with n entries and copies them into the table; a component whose own table
    // stays empty leaves that component of the entries as it was (1 in new entries).
    void Bake(uint32_t entryCount);
    // New entries have every component 1.
    void ResizeTable(uint32_t entryCount);
    // (1, 1, 1, 1) for an empty table, else entry trunc(clamp(t) x (entries - 1)).
    T Lookup(float t) const { return GetTableView().Lookup(t); }
    MXCurveTableView<T> GetTableView() const
    {
        return {m_aTable.data(), m_aTable.size(), m_fTableScale, EmptyLookup()};
    }
    const MXArray<T>& GetTable() const { return m_aTable; }
    float GetTableScale() const { return m_fTableScale; }

private:
    static T EmptyLookup();

    MXArray<T> m_aTable;

public:
    MXCurve m_pCurve[N]; // held by value; named as the data names them

private:
    float m_fTableScale = -1.0f; // entries - 1 after the first bake
    const float* m_pMultiplierSource = nullptr;
    float m_fLastMultiplier = 1.0f;
};

using MXGroupCurve_MXColorF = MXGroupCurve<MXColorF, 4>;
using MXGroupCurve_MXVector3 = MXGroupCurve<MXVector3, 3>;

template <> MXReflectedDataType* MXGroupCurve<MXColorF, 4>::GetReflectedDataType();
template <> MXReflectedDataType* MXGroupCurve<MXVector3, 3>::GetReflectedDataType();
extern template class MXGroupCurve<MXColorF, 4>;
extern template class MXGroupCurve<MXVector3, 3>;

// Inline: projectiles evaluate their speed and rotation curves every frame.
inline MXVector2 MXCurve::Evaluate(float x) const
{
    // A typed pointer difference: size() divides by the array's run-time element size.
    const size_t count = static_cast<size_t>(m_avPoints.end() - m_avPoints.begin());
    if (count == 0)
        return MXVector2(0.0f, 0.0f);
    if (count == 1)
        return m_avPoints[0].m_vPoint;
    const MXCurvePoint* keys = m_avPoints.begin();
    float largest = m_fLargestKeyX;
    size_t i = 1;
    if (count == 2)
    {
        // Most curves have two keys: the same largest x and the only segment, without the loops.
        if (largest < 0.0f)
            largest = std::max(std::max(0.0f, keys[0].m_vPoint.x), keys[1].m_vPoint.x);
        x = std::clamp(x, 0.0f, largest);
    }
    else
    {
        if (largest < 0.0f)
            for (size_t k = 0; k < count; ++k)
                largest = std::max(largest < 0.0f ? 0.0f : largest, keys[k].m_vPoint.x);
        x = std::clamp(x, 0.0f, largest);
        while (x > keys[i].m_vPoint.x && i + 1 < count)
            ++i;
    }
    const MXCurvePoint& a = m_avPoints[i - 1];
    const MXCurvePoint& b = m_avPoints[i];
    const MXVector2 p0 = a.m_vPoint;
    const MXVector2 p1 = a.m_vPoint + a.m_vTangentOut;
    const MXVector2 p3 = b.m_vPoint;
    const MXVector2 p2 = b.m_vPoint + b.m_vTangentIn;
    // Two keys at one x make a step: the later key's value, never a division by zero.
    const float t = p3.x > p0.x ? std::clamp((x - p0.x) / (p3.x - p0.x), 0.0f, 1.0f) : 1.0f;
    const float s = 1.0f - t;
    const float w0 = s * s * s;
    const float w1 = 3.0f * t * s * s;
    const float w2 = 3.0f * t * t * s;
    const float w3 = t * t * t;
    return MXVector2(w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x,
                     w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y);
}
