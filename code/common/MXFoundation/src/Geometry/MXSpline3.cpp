/*
 * Evaluates a chain of cubic Bezier segments by distance travelled, so that equal steps of the
 * parameter cover about equal lengths of curve. SetControlPoints measures the segments once, and
 * EvalPointSmooth turns its parameter into a distance, finds the segment holding it and walks
 * along that segment. The last segment found is kept as the starting point for the next search, so
 * evaluation changes the object's state.
 */
#include "Geometry/MXSpline3.h"

#include "Foundation/MXError.h"

#include <cmath>
#include <utility>

void MXSpline3::SetControlPoints(std::vector<tControlPoint> aPoints, bool bLooped)
{
    m_aControlPoints = std::move(aPoints);
    m_bLooped = bLooped;
    m_afSegmentLengths.clear();
    m_fLength = 0.0f;
    // n points give n - 1 lengths, and looping adds no closing segment. Writing the test as i + 1
    // avoids an unsigned wrap for an empty list.
    for (size_t i = 0; i + 1 < m_aControlPoints.size(); ++i)
    {
        m_afSegmentLengths.push_back(GetSegmentLength(m_aControlPoints[i], m_aControlPoints[i + 1]));
        m_fLength += m_afSegmentLengths.back();
    }
    // The cached segment and its start distance belong to the old points and must not outlive
    // them.
    m_iCachedSegment = -1;
    m_fCachedSegmentStart = 0.0f;
}

float MXSpline3::GetLength() const
{
    if (m_fLength == 0.0f && m_aControlPoints.size() >= 2)
        MXWarning("Invalid spline length");
    return m_fLength;
}

// The handles are absolute positions, not offsets from their points. At fS = 0.5 the four weights
// are 1/8, 3/8, 3/8 and 1/8.
MXVector3 MXSpline3::EvalSegment(const tControlPoint& a, const tControlPoint& b, float fS)
{
    const float u = 1.0f - fS;
    return a.m_vPosition * (u * u * u) + a.m_vOutgoing * (3.0f * fS * u * u) +
           b.m_vIncoming * (3.0f * fS * fS * u) + b.m_vPosition * (fS * fS * fS);
}

// Adds up 100 straight chords, so a curved segment measures slightly short.
float MXSpline3::GetSegmentLength(const tControlPoint& a, const tControlPoint& b)
{
    float fLength = 0.0f;
    MXVector3 vPrevious = a.m_vPosition;
    float fS = 0.0f;
    for (int i = 0; i < 100; ++i)
    {
        fS += 0.01f;
        const MXVector3 vPoint = EvalSegment(a, b, fS);
        fLength += (vPoint - vPrevious).Length();
        vPrevious = vPoint;
    }
    return fLength;
}

MXVector3 MXSpline3::GetArcLengthPoint(const tControlPoint& a, const tControlPoint& b, float fSegmentLength,
                                       float fDistance)
{
    if (fDistance >= fSegmentLength)
        return b.m_vPosition;
    // Walk along the curve in parameter steps, halving the step whenever it would overshoot.
    float fStep = 0.01f;
    float fS = 0.0f;
    float fTravelled = 0.0f;
    MXVector3 vPrevious = a.m_vPosition;
    MXVector3 vCandidate = a.m_vPosition;
    // The step halves from 0.01 until it falls below 1e-4, after seven halvings. The loop can end
    // only after a rejected step, so the point returned lies just past the distance, by a
    // parameter step of about 0.00016 at most.
    while (fStep > 1e-4f)
    {
        vCandidate = EvalSegment(a, b, fS + fStep);
        const float fLength = fTravelled + (vCandidate - vPrevious).Length();
        if (fLength <= fDistance)
        {
            fTravelled = fLength;
            fS += fStep;
            vPrevious = vCandidate;
        }
        else
        {
            fStep *= 0.5f;
        }
    }
    return vCandidate;
}

void MXSpline3::EvalPointSmooth(float fT, float& fLocalT, int32_t& iSegment, MXVector3& vPoint)
{
    if (fT < 0.0f || fT > 1.0f)
        MXWarning("The parameter _fT must be between 0 and 1 !");

    const float fLength = GetLength();
    const int32_t iLast = static_cast<int32_t>(m_aControlPoints.size()) - 1;
    iSegment = iLast;
    float d = fT * fLength;
    // At the end an open spline returns its last point exactly, while a looped one wraps: 1.25
    // becomes 0.25, and 1 becomes the start.
    if (d >= fLength)
    {
        if (!m_bLooped)
        {
            if (iLast >= 0)
                vPoint = m_aControlPoints[iLast].m_vPosition;
            fLocalT = 1.0f;
            return;
        }
        d = std::fmod(fT, 1.0f) * fLength;
    }

    int32_t iCurrent = 0;
    float fStart = 0.0f;
    // The cache helps only when moving forward. A distance before the cached start has to be
    // searched from the first segment again.
    if (m_iCachedSegment != -1 && m_iCachedSegment < iLast && m_fCachedSegmentStart <= d)
    {
        iCurrent = m_iCachedSegment;
        fStart = m_fCachedSegmentStart;
        d -= fStart;
    }
    // Also covers splines with fewer than two points: no segment to walk into.
    if (iCurrent >= iLast)
        return;
    // With lengths 2 and 3, fT = 0.6 gives d = 3; taking off 2 leaves d = 1 in segment 1 and a
    // local parameter of 1/3. The tolerance keeps a rounding error at a joint from skipping to the
    // next segment.
    while (d > m_afSegmentLengths[iCurrent] + 1e-4f)
    {
        d -= m_afSegmentLengths[iCurrent];
        fStart += m_afSegmentLengths[iCurrent];
        if (++iCurrent >= iLast)
            return;
    }

    const float fSegmentLength = m_afSegmentLengths[iCurrent];
    vPoint = GetArcLengthPoint(m_aControlPoints[iCurrent], m_aControlPoints[iCurrent + 1], fSegmentLength, d);
    m_iCachedSegment = iCurrent;
    m_fCachedSegmentStart = fStart;
    iSegment = iCurrent;
    // A zero-length segment (coincident points) has nothing to divide by.
    fLocalT = fSegmentLength > 0.0f ? d / fSegmentLength : 0.0f;
}
