/*
 * Collects debug shapes and texts as records in per-kind lists and hands copies of them to a
 * consumer. Larger shapes are broken down into lines or triangles, while boxes and bases are
 * stored whole. The primitive calls take the lock and stamp the record with the current tag; the
 * composite shapes take no lock themselves, so another thread's records or a hand-over can fall
 * between their parts. HandOver copies the lists and then ages them, which makes lifetimes count
 * in hand-overs as well as in time. Tags opened with StartTag let a caller remove a group of
 * records before their time.
 */
#include "Rendering/MXRenderDebugManager.h"

#include "Foundation/MXError.h"
#include "Foundation/MXRandom.h"
#include "Framework/MXStatistics.h"
#include "Geometry/MXPolyLine2.h"
#include "Geometry/MXSpline3.h"
#include "MemoryManager/MXMemoryManager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

namespace
{
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kPi = std::numbers::pi_v<float>;

// Ages the records of one list and drops those whose time is up.
template <typename T> void Age(MXDebugRecordList<T>& list, float fDelta)
{
    list.RemoveIf(
        [fDelta](T& record)
        {
            // A negative lifetime never runs out; such a record stays until its tag is removed.
            if (record.m_fLifetime < 0.0f)
                return false;
            // With a lifetime of 0.05 and steps of 0.02 the value goes 0.03, 0.01, -0.01, so the
            // record is dropped after its third hand-over.
            record.m_fLifetime -= fDelta;
            return record.m_fLifetime <= 0.0f;
        });
}

template <typename T> void RemoveTag(MXDebugRecordList<T>& list, int32_t iTag)
{
    list.RemoveIf([iTag](const T& record) { return record.m_iTag == iTag; });
}

// Guards the divisions by the segment count: a shape with too few segments is reported and not
// drawn at all.
bool HasSegments(uint32_t ulSegments, uint32_t ulMinimum, const char* szShape)
{
    if (ulSegments >= ulMinimum)
        return true;
    MXWarning("A debug %s needs at least %u segments, %u given", szShape, ulMinimum, ulSegments);
    return false;
}
} // namespace

// Every operation that adds records holds the lock and pushes the manager's memory area.
#define MX_DEBUG_ADD_SCOPE()                                                                                 \
    MXScopedLock lock(m_Lock);                                                                               \
    MXMemoryManager::AreaOverride area(MXMemoryManager::ALLOC_CPU, m_ulMemoryArea)

MXRenderDebugManager::MXRenderDebugManager()
{
    // From here on the published interface leads to this object, replacing whichever manager was
    // published before.
    MXDebugDrawInterface::Publish(this);
}

MXRenderDebugManager::~MXRenderDebugManager()
{
    // A manager published later must stay reachable, so the interface is cleared only if it still
    // points here.
    if (MXDebugDrawInterface::GetInterface() == this)
        MXDebugDrawInterface::Publish(nullptr);
}

// Copying and ageing happen under one lock, so no record can be added in between and expire
// without having been handed over. The copy comes first: a record with lifetime 0 is thus handed
// over exactly once.
void MXRenderDebugManager::HandOver(tDrawLists& out, float fDelta)
{
    MXScopedLock lock(m_Lock);
    out.m_Lines.CopyFrom(m_Lines);
    out.m_Boxes.CopyFrom(m_Boxes);
    out.m_Bases.CopyFrom(m_Bases);
    out.m_Triangles.CopyFrom(m_Triangles);
    out.m_Lines2D.CopyFrom(m_Lines2D);
    out.m_Texts.CopyFrom(m_Texts);
    out.m_LogTexts.CopyFrom(m_LogTexts);
    // Log texts are left out of the ageing; they have no lifetime and go when newer lines push
    // them out or ClearLogText is called.
    Age(m_Lines, fDelta);
    Age(m_Boxes, fDelta);
    Age(m_Bases, fDelta);
    Age(m_Triangles, fDelta);
    Age(m_Lines2D, fDelta);
    Age(m_Texts, fDelta);
}

void MXRenderDebugManager::DrawLineSegment(const tSegment& segment, float fLifetime, uint32_t ulColor)
{
    DrawLine(segment.m_vStart, segment.m_vEnd, fLifetime, ulColor);
}

void MXRenderDebugManager::DrawLine2D(const MXVector2& vStart, const MXVector2& vEnd, float fLifetime,
                                      uint32_t ulColor)
{
    MX_DEBUG_ADD_SCOPE();
    Line2D record;
    record.m_vStart = vStart;
    record.m_vEnd = vEnd;
    record.m_ulColor = ulColor;
    record.m_fLifetime = fLifetime;
    // The tag is read under the lock because StartTag and EndTag change it under the same lock.
    record.m_iTag = m_iCurrentTag;
    m_Lines2D.PushBack(record);
}

void MXRenderDebugManager::DrawLine(const MXVector3& vStart, const MXVector3& vEnd, float fLifetime,
                                    uint32_t ulColor)
{
    MX_DEBUG_ADD_SCOPE();
    Line record;
    record.m_vStart = vStart;
    record.m_vEnd = vEnd;
    record.m_ulColor = ulColor;
    record.m_fLifetime = fLifetime;
    record.m_iTag = m_iCurrentTag;
    m_Lines.PushBack(record);
}

// Marks the middle of the line with a tick 15 units long. For a line in the xy plane the tick
// stands at right angles to it: from (0, 0, 0) to (30, 0, 0) the scale is 0.5 and the tick runs
// from (15, 0, 0) to (15, 15, 0).
void MXRenderDebugManager::DrawLineWithTick(const MXVector3& vStart, const MXVector3& vEnd, float fLifetime,
                                            uint32_t ulColor)
{
    DrawLine(vStart, vEnd, fLifetime, ulColor);
    const MXVector3 d = vEnd - vStart;
    const MXVector3 mid = (vStart + vEnd) * 0.5f;
    const float length = d.Length();
    // A zero-length line has no direction; its tick collapses onto the midpoint.
    const float scale = length != 0.0f ? 15.0f / length : 1.0f;
    DrawLine(mid, {mid.x - d.y * scale, mid.y + d.x * scale, mid.z + d.z * scale}, fLifetime, ulColor);
}

void MXRenderDebugManager::DrawText2D(const char* szText, const MXVector2& vScreen, float fLifetime,
                                      uint32_t ulColor)
{
    MX_DEBUG_ADD_SCOPE();
    Text record;
    // A null text is stored as an empty one, since a string must not be built from a null pointer.
    record.m_strText = szText ? szText : "";
    record.m_vPosition = {vScreen.x, vScreen.y, 0.0f};
    record.m_ulColor = ulColor;
    record.m_fLifetime = fLifetime;
    // Both kinds of text share one list; this flag tells the reader that the position is a screen
    // position and not a point in the world.
    record.m_bScreen = 1;
    record.m_iTag = m_iCurrentTag;
    m_Texts.PushBack(record);
}

void MXRenderDebugManager::DrawText3D(const char* szText, const MXVector3& vWorld, float fLifetime,
                                      uint32_t ulColor)
{
    MX_DEBUG_ADD_SCOPE();
    Text record;
    record.m_strText = szText ? szText : "";
    record.m_vPosition = vWorld;
    record.m_ulColor = ulColor;
    record.m_fLifetime = fLifetime;
    record.m_bScreen = 0;
    record.m_iTag = m_iCurrentTag;
    m_Texts.PushBack(record);
}

void MXRenderDebugManager::DrawText2DAt(const char* szText, float fX, float fY, float fLifetime,
                                        uint32_t ulColor)
{
    DrawText2D(szText, {fX, fY}, fLifetime, ulColor);
}

// Log lines carry neither a lifetime nor a tag, so RemoveTagged does not touch them. The list is
// kept to kMaxLogLines by dropping the oldest line.
void MXRenderDebugManager::AddLogText(const char* szText, uint32_t ulColor)
{
    MX_DEBUG_ADD_SCOPE();
    LogText record;
    record.m_strText = szText ? szText : "";
    record.m_ulColor = ulColor;
    m_LogTexts.PushBack(record);
    if (m_LogTexts.GetCount() > kMaxLogLines)
        m_LogTexts.PopFront();
}

void MXRenderDebugManager::DrawAxesQuat(const MXVector3& vPosition, const MXQuaternion& qRotation,
                                        float fLength, float fLifetime)
{
    MXMatrix3x3 rotation;
    qRotation.GetMatrix3x3(rotation);
    DrawAxes(vPosition, rotation, fLength, fLifetime);
}

// The rows of the matrix are taken as the axes. They are not normalised, so a scaled matrix gives
// longer or shorter lines.
void MXRenderDebugManager::DrawAxes(const MXVector3& vPosition, const MXMatrix3x3& mRotation, float fLength,
                                    float fLifetime)
{
    // Red sits in the lowest byte and alpha in the highest, which makes x red, y green and z blue.
    static constexpr uint32_t kAxisColors[3] = {0xff0000ffu, 0xff00ff00u, 0xffff0000u};
    for (int axis = 0; axis < 3; ++axis)
        DrawLine(vPosition, vPosition + mRotation.GetRow(axis) * fLength, fLifetime, kAxisColors[axis]);
}

void MXRenderDebugManager::DrawBasisQuat(const MXVector3& vPosition, const MXQuaternion& qRotation,
                                         float fLifetime, float fSize, uint32_t ulColor)
{
    MXMatrix3x3 rotation;
    qRotation.GetMatrix3x3(rotation);
    DrawBasis(vPosition, rotation, fLifetime, fSize, ulColor);
}

// Stored as a single record with its size, unlike DrawAxes, which adds three separate lines.
void MXRenderDebugManager::DrawBasis(const MXVector3& vPosition, const MXMatrix3x3& mRotation,
                                     float fLifetime, float fSize, uint32_t ulColor)
{
    MX_DEBUG_ADD_SCOPE();
    Basis record;
    record.m_mRotation = mRotation;
    record.m_vPosition = vPosition;
    record.m_ulColor = ulColor;
    record.m_fLifetime = fLifetime;
    record.m_fSize = fSize;
    record.m_iTag = m_iCurrentTag;
    m_Bases.PushBack(record);
}

// The box stays in its local space and the transform travels with it, so the corners are not
// worked out here.
void MXRenderDebugManager::DrawBoxTransformed(const MXAABB& box, const MXMatrix4x4& mTransform,
                                              float fLifetime, uint32_t ulColor)
{
    MX_DEBUG_ADD_SCOPE();
    Box record;
    record.m_Box = box;
    record.m_mTransform = mTransform;
    record.m_ulColor = ulColor;
    record.m_fLifetime = fLifetime;
    record.m_iTag = m_iCurrentTag;
    m_Boxes.PushBack(record);
}

void MXRenderDebugManager::DrawBoxOriented(const MXAABB& box, const MXVector3& vPosition,
                                           const MXMatrix3x3& mRotation, float fLifetime, uint32_t ulColor)
{
    MXMatrix4x4 transform;
    transform.SetMatrix3x3(mRotation);
    transform.SetTranslation(vPosition);
    DrawBoxTransformed(box, transform, fLifetime, ulColor);
}

void MXRenderDebugManager::DrawBox(const MXAABB& box, float fLifetime, uint32_t ulColor)
{
    // A default matrix serves as the identity: the box is already given in world space.
    DrawBoxTransformed(box, MXMatrix4x4(), fLifetime, ulColor);
}

// Four separate lines around the rectangle, each starting where the one before it ended.
void MXRenderDebugManager::DrawRect2D(const MXRectF& rect, float fLifetime, uint32_t ulColor)
{
    const MXVector2 topLeft(rect.x0, rect.y0), topRight(rect.x1, rect.y0), bottomRight(rect.x1, rect.y1),
        bottomLeft(rect.x0, rect.y1);
    DrawLine2D(topLeft, topRight, fLifetime, ulColor);
    DrawLine2D(topRight, bottomRight, fLifetime, ulColor);
    DrawLine2D(bottomRight, bottomLeft, fLifetime, ulColor);
    DrawLine2D(bottomLeft, topLeft, fLifetime, ulColor);
}

// Turns one point step by step around the centre, so sine and cosine are needed only once. With 4
// segments the offsets are (0, r), (-r, 0), (0, -r) and (r, 0); the start is reached last and
// therefore not added beforehand.
void MXRenderDebugManager::DrawCircle(const MXVector3& vCentre, float fRadius, float fLifetime,
                                      uint32_t ulColor, float fHeightOffset, uint32_t ulSegments,
                                      bool bVertical)
{
    if (!HasSegments(ulSegments, 1, "circle"))
        return;
    const float step = kTwoPi / static_cast<float>(ulSegments);
    const float c = std::cos(step), s = std::sin(step);
    MXPolygon2 polygon;
    float x = fRadius, y = 0.0f;
    for (uint32_t i = 0; i < ulSegments; ++i)
    {
        // Kept apart from x because the next line still needs the old x.
        const float rx = x * c - y * s;
        y = x * s + y * c;
        x = rx;
        polygon.AddPoint({vCentre.x + x, vCentre.y + y});
    }
    DrawPolygon(polygon, vCentre.z + fHeightOffset, fLifetime, ulColor, bVertical);
}

void MXRenderDebugManager::DrawHalfCircle(const MXVector3& vCentre, const MXVector2& vDirection,
                                          float fRadius, float fLifetime, uint32_t ulColor,
                                          float fHeightOffset, uint32_t ulSegments)
{
    if (!HasSegments(ulSegments, 1, "half circle"))
        return;
    // The direction's length is divided out below, so only its angle counts; a zero vector has no
    // angle and would divide by zero.
    const float length = vDirection.Length();
    if (length == 0.0f)
    {
        MXWarning("A debug half circle needs a direction");
        return;
    }
    const float step = kPi / static_cast<float>(ulSegments);
    const float c = std::cos(step), s = std::sin(step);
    float x = fRadius * vDirection.x / length, y = -fRadius * vDirection.y / length;
    MXPolygon2 polygon;
    for (uint32_t i = 0; i < ulSegments; ++i)
    {
        const float rx = x * c - y * s;
        y = x * s + y * c;
        x = rx;
        polygon.AddPoint({vCentre.x + x, vCentre.y + y});
    }
    DrawPolygon(polygon, vCentre.z + fHeightOffset, fLifetime, ulColor, false);
}

// A fan of triangles around the centre, each sharing an edge with the one before. With 4 segments
// the first triangle is the centre, (r, 0) and (0, r).
void MXRenderDebugManager::DrawDisc(const MXVector3& vCentre, float fRadius, float fLifetime,
                                    uint32_t ulColor, float fHeightOffset, uint32_t ulSegments)
{
    if (!HasSegments(ulSegments, 1, "disc"))
        return;
    const float z = vCentre.z + fHeightOffset;
    const MXVector3 centre(vCentre.x, vCentre.y, z);
    const float step = kTwoPi / static_cast<float>(ulSegments);
    MXVector3 previous(vCentre.x + fRadius, vCentre.y, z);
    for (uint32_t i = 1; i <= ulSegments; ++i)
    {
        const float angle = step * static_cast<float>(i);
        const MXVector3 rim(vCentre.x + fRadius * std::cos(angle), vCentre.y + fRadius * std::sin(angle), z);
        DrawTriangle(centre, previous, rim, fLifetime, ulColor);
        previous = rim;
    }
}

// The corners must follow each other around the quad. The solid form splits it along the diagonal
// from a to c; a crossed order would fold the two triangles over each other.
void MXRenderDebugManager::AddQuad(const MXVector3& a, const MXVector3& b, const MXVector3& c,
                                   const MXVector3& d, float fLifetime, uint32_t ulColor, bool bSolid)
{
    if (bSolid)
    {
        DrawTriangle(a, b, c, fLifetime, ulColor);
        DrawTriangle(a, c, d, fLifetime, ulColor);
        return;
    }
    DrawLine(a, b, fLifetime, ulColor);
    DrawLine(b, c, fLifetime, ulColor);
    DrawLine(c, d, fLifetime, ulColor);
    DrawLine(d, a, fLifetime, ulColor);
}

void MXRenderDebugManager::DrawSphere(const MXVector3& vCentre, float fRadius, float fLifetime,
                                      uint32_t ulColor, uint32_t ulSegments, bool bSolid)
{
    // n parallels from pole to pole need n - 1 steps.
    if (!HasSegments(ulSegments, 2, "sphere"))
        return;
    // One meridian more than there are parallels: 5 segments give 5 parallels, 4 bands and 6
    // meridians, hence 24 quads, drawn as 48 triangles or 96 lines.
    const uint32_t meridians = ulSegments + 1;
    const float meridianStep = kTwoPi / static_cast<float>(meridians);
    const float parallelStep = kPi / static_cast<float>(ulSegments - 1);
    auto point = [&](uint32_t parallel, uint32_t meridian)
    {
        const float theta = parallelStep * static_cast<float>(parallel);
        // The modulo brings the last meridian back to the first, so the closing quads use exactly
        // the same points and leave no gap from rounding.
        const float phi = meridianStep * static_cast<float>(meridian % meridians);
        return vCentre +
               MXVector3(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)) *
                   fRadius;
    };
    for (uint32_t parallel = 0; parallel + 1 < ulSegments; ++parallel)
    {
        // In the bands that touch a pole two corners of each quad coincide, so the quad shrinks to
        // a triangle.
        for (uint32_t meridian = 0; meridian < meridians; ++meridian)
            AddQuad(point(parallel, meridian), point(parallel, meridian + 1),
                    point(parallel + 1, meridian + 1), point(parallel + 1, meridian), fLifetime, ulColor,
                    bSolid);
    }
}

void MXRenderDebugManager::DrawSolidSphere(const MXVector3& vCentre, float fRadius, float fLifetime,
                                           uint32_t ulColor, uint32_t ulSegments)
{
    DrawSphere(vCentre, fRadius, fLifetime, ulColor, ulSegments, true);
}

void MXRenderDebugManager::DrawWireSphere(const MXVector3& vCentre, float fRadius, float fLifetime,
                                          uint32_t ulColor, uint32_t ulSegments)
{
    DrawSphere(vCentre, fRadius, fLifetime, ulColor, ulSegments, false);
}

// fHalfHeight reaches from the centre to the tip, caps included, along the local z axis. The caps
// are cones and take half of the length whatever the radius: with a half height of 10 the levels
// are at 10, 5, -5 and -10.
void MXRenderDebugManager::DrawCapsule(const MXVector3& vCentre, const MXQuaternion& qRotation, float fRadius,
                                       float fHalfHeight, float fLifetime, uint32_t ulColor,
                                       uint32_t ulSegments, bool bSolid)
{
    if (!HasSegments(ulSegments, 1, "capsule"))
        return;
    // Profile from the top: tip, upper rim, lower rim, bottom tip.
    const float radii[4] = {0.0f, fRadius, fRadius, 0.0f};
    const float heights[4] = {fHalfHeight, fHalfHeight * 0.5f, -fHalfHeight * 0.5f, -fHalfHeight};
    const float step = kTwoPi / static_cast<float>(ulSegments);
    auto point = [&](uint32_t angle, int level)
    {
        const float a = step * static_cast<float>(angle);
        const MXVector3 local(radii[level] * std::cos(a), radii[level] * std::sin(a), heights[level]);
        // The rotation is applied to the offset before the centre is added, so the capsule turns
        // about its own middle.
        return vCentre + qRotation.RotateVector(local);
    };
    for (uint32_t angle = 0; angle < ulSegments; ++angle)
    {
        // Three quads per segment: upper cone, straight side, lower cone.
        for (int level = 0; level < 3; ++level)
            AddQuad(point(angle, level), point(angle + 1, level), point(angle + 1, level + 1),
                    point(angle, level + 1), fLifetime, ulColor, bSolid);
    }
}

void MXRenderDebugManager::DrawSolidCapsule(const MXVector3& vCentre, const MXQuaternion& qRotation,
                                            float fRadius, float fHalfHeight, float fLifetime,
                                            uint32_t ulColor, uint32_t ulSegments)
{
    DrawCapsule(vCentre, qRotation, fRadius, fHalfHeight, fLifetime, ulColor, ulSegments, true);
}

void MXRenderDebugManager::DrawWireCapsule(const MXVector3& vCentre, const MXQuaternion& qRotation,
                                           float fRadius, float fHalfHeight, float fLifetime,
                                           uint32_t ulColor, uint32_t ulSegments)
{
    DrawCapsule(vCentre, qRotation, fRadius, fHalfHeight, fLifetime, ulColor, ulSegments, false);
}

void MXRenderDebugManager::DrawTriangle(const MXVector3& vA, const MXVector3& vB, const MXVector3& vC,
                                        float fLifetime, uint32_t ulColor)
{
    MX_DEBUG_ADD_SCOPE();
    Triangle record;
    record.m_avCorners[0] = vA;
    record.m_avCorners[1] = vB;
    record.m_avCorners[2] = vC;
    record.m_ulColor = ulColor;
    record.m_fLifetime = fLifetime;
    record.m_iTag = m_iCurrentTag;
    m_Triangles.PushBack(record);
}

// Draws a closed outline: n points give n lines, and the points need not repeat the first at the
// end.
void MXRenderDebugManager::DrawPolygon(const MXPolygon2& polygon, float fHeight, float fLifetime,
                                       uint32_t ulColor, bool bVertical)
{
    const std::vector<MXVector2>& points = polygon.GetPoints();
    if (points.empty())
        return;
    auto place = [&](const MXVector2& p)
    { return bVertical ? MXVector3(p.x, 0.0f, fHeight + p.y) : MXVector3(p.x, p.y, fHeight); };
    // Starting from the last point makes the closing edge the first line drawn; the check above
    // keeps back() off an empty vector.
    MXVector3 previous = place(points.back());
    for (const MXVector2& p : points)
    {
        const MXVector3 current = place(p);
        DrawLine(previous, current, fLifetime, ulColor);
        previous = current;
    }
}

void MXRenderDebugManager::DrawSpline(MXSpline3& spline, float fLifetime, uint32_t ulColor)
{
    if (spline.GetControlPoints().empty())
        return;
    const int32_t count = static_cast<int32_t>(spline.GetLength() / 200.0f);
    MXVector3 previous = spline.GetControlPoints().front().m_vPosition;
    float localT = 0.0f;
    int32_t segment = 0;
    MXVector3 point;
    for (int32_t i = 1; i < count; ++i)
    {
        spline.EvalPointSmooth(static_cast<float>(i) / static_cast<float>(count), localT, segment, point);
        DrawLine(previous, point, fLifetime, ulColor);
        previous = point;
    }
    // The end is evaluated on its own, so the curve reaches it however the length was rounded.
    spline.EvalPointSmooth(1.0f, localT, segment, point);
    DrawLine(previous, point, fLifetime, ulColor);
}

// Records added from now on carry iTag until the matching EndTag. A nested call keeps the outer
// tag but still counts: StartTag(3), StartTag(5), EndTag leaves 3 in force until a second EndTag.
void MXRenderDebugManager::StartTag(int32_t iTag)
{
    MXScopedLock lock(m_Lock);
    if (m_iTagDepth < 1)
        m_iCurrentTag = iTag;
    else
        MXWarning("Nested tags not allowed");
    ++m_iTagDepth;
}

void MXRenderDebugManager::EndTag()
{
    MXScopedLock lock(m_Lock);
    // Closing the outermost level returns to tag 0, which records added outside a pair then carry.
    if (m_iTagDepth == 1)
        m_iCurrentTag = 0;
    --m_iTagDepth;
    if (m_iTagDepth < 0)
    {
        MXWarning("EndTag() without StartTag()");
        // A stray EndTag must not leave the next tag open for good.
        m_iTagDepth = 0;
    }
}

// Takes out records whatever their lifetime, including those that never expire. Lists already
// copied by HandOver are not affected.
void MXRenderDebugManager::RemoveTagged(int32_t iTag)
{
    MXScopedLock lock(m_Lock);
    RemoveTag(m_Lines, iTag);
    RemoveTag(m_Lines2D, iTag);
    RemoveTag(m_Boxes, iTag);
    RemoveTag(m_Bases, iTag);
    RemoveTag(m_Triangles, iTag);
    RemoveTag(m_Texts, iTag);
}

// Plots the samples of each statistic as a curve with its name beside it. The records have
// lifetime 0, so this has to be called again for each hand-over that should show them.
void MXRenderDebugManager::DrawStatistics()
{
    MXStatistics* statistics = MXStatistics::GetInstance();
    if (!statistics)
        return;
    // The fixed seed repeats the same numbers on each call, so a curve keeps its colour as long as
    // the entries before it stay the same; a new entry shifts the colours of those after it.
    MXRandomGeneratorCRT colors(100);
    uint32_t index = 0;
    for (const auto& [name, statistic] : statistics->m_Statistics)
    {
        const uint32_t r = colors.NextValue() % 255, g = colors.NextValue() % 255,
                       b = colors.NextValue() % 255;
        const uint32_t color = r | (g << 8) | (b << 16) | 0xFF000000u;
        // An entry without a statistic counts as having no samples: its name is still listed, but
        // no curve is drawn.
        const uint32_t samples = statistic ? statistic->GetSampleCount() : 0;
        // A sample of 0 lies at y = 600 and one of 0.04 at y = 550, so larger samples have a
        // smaller y.
        auto height = [](float sample) { return 600.0f - sample / 0.04f * 50.0f; };
        // Starting from the first sample itself makes the first piece of the curve level.
        float previous = samples ? statistic->GetSample(0) : 0.0f;
        for (uint32_t k = 0; k < samples; ++k)
        {
            const float current = statistic->GetSample(k);
            const float x = 4.0f * static_cast<float>(k);
            DrawLine2D({x, height(previous)}, {x + 4.0f, height(current)}, 0.0f, color);
            previous = current;
        }
        DrawText2D(name.c_str(), {400.0f, 600.0f - 20.0f * static_cast<float>(index)}, 0.0f, color);
        ++index;
    }
}

// The environment is read on the first call and the answer kept, so a later change of the variable
// has no effect. Only the exact value 1 counts.
bool MXRenderDebugManager::OverlayRequested()
{
    static const bool s_bRequested = []
    {
        const char* overlay = std::getenv("KELVARAN_DEBUG_DRAW");
        return overlay && std::strcmp(overlay, "1") == 0;
    }();
    return s_bRequested;
}

void MXRenderDebugManager::ClearLogText()
{
    MXScopedLock lock(m_Lock);
    m_LogTexts.Clear();
}
