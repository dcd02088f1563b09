/*
 * Keeps ribbon trails as rings of timed edge pairs and turns them into triangle strips. AddPoint
 * smooths the path with a spline and stores points through AppendPoint; AgePoints, which the
 * manager's UpdateTrails calls for its trails, fades and expires them against m_fTime. The live
 * points run from m_uTail up to but not including m_uHead, wrapping at m_uCapacity, and equal
 * indices mean empty. For drawing, MXTrailsVertexDemand gives a buffer size that is enough for
 * MXTrailsFillVertices on the same, unchanged list.
 */
#include "Rendering/MXTrails.h"

#include "Foundation/MXDebugDrawInterface.h"
#include "Foundation/MXError.h"
#include "Geometry/MXAABB.h"
#include "Rendering/MXNativeAction_Mesh.h"

#include <algorithm>
#include <cmath>

namespace
{
// The curve passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape it in between.
MXVector3 TrailCatmullRom(const MXVector3& p0, const MXVector3& p1, const MXVector3& p2, const MXVector3& p3,
                          float t)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    return p1 + (p2 - p0) * (0.5f * t) + (p0 * 1.0f - p1 * 2.5f + p2 * 2.0f - p3 * 0.5f) * t2 +
           (p0 * -0.5f + p1 * 1.5f - p2 * 1.5f + p3 * 0.5f) * t3;
}

void TrailDebugBox(const MXVector3& centre, float halfSize, uint32_t colour)
{
    if (MXDebugDrawInterface* draw = MXDebugDrawInterface::GetInterface())
    {
        const MXVector3 half(halfSize, halfSize, halfSize);
        draw->DrawBox(MXAABB(centre - half, centre + half), 5.0f, colour);
    }
}

constexpr uint32_t TrailColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
           static_cast<uint32_t>(a) << 24;
}
} // namespace

MXTrailEffectImpl::MXTrailEffectImpl(float fLifetime, float fFadeTime, float fSpacing,
                                     MXProjectData_Core_Raw_Texture* pTexture,
                                     MXCompiledShaderPass_Ref* pShader, bool bDebugDraw)
    : m_aPoints(kInitialCapacity), m_fLifetime(fLifetime),
      m_fFadeTime(std::min(fLifetime, std::max(fFadeTime, 0.0f))), m_fSpacing(fSpacing),
      m_bDebugDraw(bDebugDraw), m_pTexture(pTexture),
      m_pShader(pShader ? pShader : MXFindShaderPassRef("Trail"))
{
}

uint32_t MXTrailEffectImpl::GetLiveCount() const
{
    if (m_uHead == m_uTail)
        return 0;
    // In the wrapped case, capacity 8, tail 6 and head 2 give 2 + 8 - 6 = 4 points.
    return m_uHead > m_uTail ? m_uHead - m_uTail : m_uHead + m_uCapacity - m_uTail;
}

void MXTrailEffectImpl::AppendPoint(const tTrailPoint& point)
{
    m_aPoints[m_uHead] = point;
    m_uHead = (m_uHead + 1) % m_uCapacity;
    // A head that meets the tail would read as empty, so the ring grows at once and is never left
    // full.
    if (m_uHead != m_uTail)
        return;
    // Full: double the ring, oldest point first.
    const uint32_t oldCapacity = m_uCapacity;
    std::vector<tTrailPoint> grown(2u * oldCapacity);
    for (uint32_t i = 0; i < oldCapacity; ++i)
        grown[i] = m_aPoints[(m_uTail + i) % oldCapacity];
    m_aPoints.swap(grown);
    m_uHead = oldCapacity;
    // m_uPrevious is a slot index and has to move with its point: with capacity 4 and tail 2, slot
    // 1 becomes (1 + 4 - 2) % 4 = 3.
    m_uPrevious = (m_uPrevious + oldCapacity - m_uTail) % oldCapacity;
    m_uTail = 0;
    m_uCapacity = 2u * oldCapacity;
}

void MXTrailEffectImpl::AddPoint(const MXVector3& vEdgeA, const MXVector3& vEdgeB, uint32_t ulColor)
{
    tTrailPoint newPoint;
    newPoint.m_vEdgeA = vEdgeA;
    newPoint.m_vEdgeB = vEdgeB;
    newPoint.m_fAlpha = 1.0f;
    newPoint.m_fU = 1.0f;
    newPoint.m_uColor = ulColor;

    const uint32_t count = GetLiveCount();
    if (count >= kMaxPoints)
    {
        if (!m_bWarnedFull)
            MXWarning("A trail holds %u points: further points are not added until older ones expire", count);
        m_bWarnedFull = true;
        return;
    }
    if (count > 1 && m_fSpacing > 0.0f)
    {
        const uint32_t i1 = (m_uHead + m_uCapacity - 2) % m_uCapacity;
        const uint32_t i2 = (m_uHead + m_uCapacity - 1) % m_uCapacity;
        // These are copies, not references: AppendPoint below overwrites the slot of p2 and may
        // replace the whole vector.
        const tTrailPoint p1 = m_aPoints[i1];
        const tTrailPoint p2 = m_aPoints[i2];
        tTrailPoint control;
        // No live point precedes p1, so one is made up by extending the segment backwards: p1 at 1
        // and p2 at 3 give a control point at -1.
        if (i1 == m_uTail)
        {
            control.m_vEdgeA = p1.m_vEdgeA * 2.0f - p2.m_vEdgeA;
            control.m_vEdgeB = p1.m_vEdgeB * 2.0f - p2.m_vEdgeB;
            if (m_bDebugDraw)
                TrailDebugBox(control.m_vEdgeA, 3.0f, TrailColour(0, 255, 0, 255));
        }
        else
        {
            control = m_aPoints[m_uPrevious];
            if (m_bDebugDraw)
                TrailDebugBox(control.m_vEdgeA, 6.0f, TrailColour(0, 255, 0, 255));
        }
        const float length = (p2.m_vEdgeA - p1.m_vEdgeA).Length();
        // A length of 10 at spacing 3 gives 3 samples with a step of 1/3. A length below the
        // spacing gives 0 samples and an infinite step, which the test below rejects.
        const float samples = std::floor(length / m_fSpacing);
        const float step = 1.0f / samples;
        // Takes p2 out of the ring, and the samples from p1 to p2 go in its place. With no samples
        // the new point itself lands in this slot, so closely spaced points do not pile up.
        m_uHead = i2;
        m_uPrevious = i1;
        // The step is tested before the loop: no samples when the points are closer than one spacing.
        if (step <= 1.0f)
        {
            // Accumulated in single precision: ten steps of 0.1 pass 1, so the last sample may be missed.
            for (float t = step; t <= 1.0f; t += step)
            {
                if (GetLiveCount() + 1 >= kMaxPoints) // room for the new point
                    break;
                tTrailPoint sample;
                sample.m_vEdgeA =
                    TrailCatmullRom(control.m_vEdgeA, p1.m_vEdgeA, p2.m_vEdgeA, newPoint.m_vEdgeA, t);
                sample.m_vEdgeB =
                    TrailCatmullRom(control.m_vEdgeB, p1.m_vEdgeB, p2.m_vEdgeB, newPoint.m_vEdgeB, t);
                // The time is blended as well, so the samples age gradually from p1 to p2 and do
                // not all expire with one end.
                sample.m_fTime = (1.0f - t) * p1.m_fTime + t * p2.m_fTime;
                sample.m_fAlpha = 1.0f;
                sample.m_fU = 1.0f;
                sample.m_uColor = ulColor;
                AppendPoint(sample);
                if (m_bDebugDraw)
                    TrailDebugBox(sample.m_vEdgeA, 1.0f, TrailColour(255, 0, 0, 255));
            }
        }
    }
    newPoint.m_fTime = m_fTime;
    if (m_bDebugDraw)
        TrailDebugBox(newPoint.m_vEdgeA, 3.0f, TrailColour(0, 0, 255, 255));
    AppendPoint(newPoint);
}

bool MXTrailEffectImpl::AgePoints()
{
    if (m_bStatic)
        return true;
    const uint32_t count = GetLiveCount();
    m_uMaxCount = std::max(m_uMaxCount, count);
    const uint32_t span = m_uMaxCount > 2 ? m_uMaxCount - 1 : 1;
    const float step = 1.0f / static_cast<float>(span);
    // u is spread over the largest count seen so far: a maximum of 5 with 3 points left gives 0.5,
    // 0.75 and 1. Spreading it over the present count would make the texture slide along the trail
    // as old points expire.
    float u = static_cast<float>(m_uMaxCount - count) * step;
    bool anyAlive = false;
    uint32_t firstAlive = m_uTail;
    for (uint32_t i = m_uTail; i != m_uHead; i = (i + 1) % m_uCapacity)
    {
        tTrailPoint& point = m_aPoints[i];
        const float age = m_fTime - point.m_fTime;
        if (age < m_fLifetime)
        {
            if (!anyAlive)
                firstAlive = i;
            anyAlive = true;
            // With lifetime 2 and fade time 0.5, an age of 1.75 gives alpha 0.5. A fade time of
            // zero never passes this test, since age is below the lifetime here, so the division
            // by it is not reached.
            if (age > m_fLifetime - m_fFadeTime)
                point.m_fAlpha = std::max(0.0f, 1.0f - (age - m_fLifetime + m_fFadeTime) / m_fFadeTime);
        }
        point.m_fU = u;
        u += step;
    }
    // Every point expired: the trail is emptied, so an owner that stops feeding it sees it vanish.
    m_uTail = anyAlive ? firstAlive : m_uHead;
    m_bHasPoints = m_uHead != m_uTail;
    return m_bHasPoints;
}

// Replaces the contents of the ring with four fixed points; m_bStatic makes AgePoints leave them
// alone, so they do not expire.
void MXTrailEffectImpl::SetQuad(const MXVector3& a, const MXVector3& b, const MXVector3& c,
                                const MXVector3& d, uint32_t, float fUEnd)
{
    m_uTail = 0;
    m_uHead = 4;
    m_bStatic = true;
    tTrailPoint& first = m_aPoints[0];
    tTrailPoint& last = m_aPoints[3];
    first.m_vEdgeA = a;
    first.m_vEdgeB = b;
    first.m_fTime = 0.0f;
    first.m_fAlpha = 0.0f;
    first.m_fU = 0.0f;
    last.m_vEdgeA = c;
    last.m_vEdgeB = d;
    last.m_fTime = 0.0f;
    last.m_fAlpha = 0.0f;
    last.m_fU = fUEnd;
    // The end points have alpha 0 and these two have alpha 1, so the quad fades over a tenth of
    // its length at each end.
    const float at[2] = {0.1f, 0.9f};
    for (uint32_t k = 0; k < 2; ++k)
    {
        tTrailPoint& point = m_aPoints[1 + k];
        const float t = at[k];
        point.m_vEdgeA = a + (c - a) * t;
        point.m_vEdgeB = b + (d - b) * t;
        point.m_fU = fUEnd * t;
        point.m_fTime = 0.0f;
        point.m_fAlpha = 1.0f;
    }
}

MXTrailManager::~MXTrailManager()
{
    for (MXTrailEffectImpl* trail : m_apTrails)
        delete trail;
    m_apTrails.clear();
}

MXTrailEffect* MXTrailManager::CreateTrailEffect(float fLifetime, float fFadeTime, float fSpacing,
                                                 MXProjectData_Core_Raw_Texture* pTexture,
                                                 MXCompiledShaderPass_Ref* pShader, bool bDebugDraw)
{
    auto* effect = new MXTrailEffectImpl(fLifetime, fFadeTime, fSpacing, pTexture, pShader, bDebugDraw);
    m_apTrails.push_back(effect);
    return effect;
}

// The manager owns its trails. pEffect is deleted even if it is not in the list, so the pointer
// must not be used afterwards.
void MXTrailManager::RemoveTrailEffect(MXTrailEffect* pEffect)
{
    const auto found = std::find(m_apTrails.begin(), m_apTrails.end(), pEffect);
    if (found != m_apTrails.end())
        m_apTrails.erase(found);
    delete pEffect;
}

void MXTrailManager::UpdateTrails()
{
    for (MXTrailEffectImpl* trail : m_apTrails)
        trail->AgePoints();
}

uint32_t MXTrailsVertexDemand(const std::vector<MXTrailEffectImpl*>& trails)
{
    uint64_t demand = 0;
    // Two vertices per point and two to spare, of which filling uses at most one. The sum is
    // 64-bit so that the clamp below sees the true total.
    for (const MXTrailEffectImpl* trail : trails)
        demand += 2u * static_cast<uint64_t>(trail->GetLiveCount()) + 2u;
    return static_cast<uint32_t>(std::min<uint64_t>(demand, UINT32_MAX));
}

uint32_t MXTrailsFillVertices(const std::vector<MXTrailEffectImpl*>& trails, tTrailVertex* pOut,
                              std::vector<tTrailStrip>& strips)
{
    strips.clear();
    uint32_t written = 0;
    for (const MXTrailEffectImpl* trail : trails)
    {
        const uint32_t first = written;
        const uint32_t count = trail->GetLiveCount();
        for (uint32_t k = 0; k < count; ++k)
        {
            const tTrailPoint& point = trail->GetLivePoint(k);
            pOut[written++] = {point.m_vEdgeB, point.m_fU, 0.0f, point.m_fAlpha, point.m_uColor};
            pOut[written++] = {point.m_vEdgeA, point.m_fU, 1.0f, point.m_fAlpha, point.m_uColor};
        }
        if (count >= 2)
        {
            // Repeats the last vertex, which adds one triangle of no area. Three points write 7
            // vertices, and a strip of 7 holds 5 triangles, the 2 * 3 - 1 stored below.
            pOut[written] = pOut[written - 1];
            ++written;
            strips.push_back({trail, first, 2u * count - 1u});
        }
    }
    return written;
}
