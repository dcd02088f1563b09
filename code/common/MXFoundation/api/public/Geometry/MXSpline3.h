// Cubic 3D splines through control points, evaluated by arc length.
// Segment i runs from control point i to i + 1 (a looped spline repeats its first point at the end);
// each point carries an incoming and an outgoing handle.
#pragma once

#include "Geometry/MXVector3.h"

#include <cstdint>
#include <vector>

class MXSpline3
{
public:
    struct tControlPoint
    {
        MXVector3 m_vIncoming;
        MXVector3 m_vOutgoing;
        MXVector3 m_vPosition;
    };

    // Replaces the points and recomputes the segment lengths and the total length.
    void SetControlPoints(std::vector<tControlPoint> aPoints, bool bLooped);
    const std::vector<tControlPoint>& GetControlPoints() const { return m_aControlPoints; }
    bool IsLooped() const { return m_bLooped; }

    // The stored total length; warns when it is 0 although there are two or more points.
    float GetLength() const;

    // The point at fraction t of the total length. Outputs the point, its segment index and the local
    // parameter (distance into the segment over its length). A t outside [0, 1] warns and is used as
    // it is. Remembers the segment found, so that increasing t walks on from there.
    void EvalPointSmooth(float fT, float& fLocalT, int32_t& iSegment, MXVector3& vPoint);

private:
    // Cubic point of segment A→B at parameter s in [0, 1].
    static MXVector3 EvalSegment(const tControlPoint& a, const tControlPoint& b, float fS);
    // Length of segment A→B as the sum of 100 chords.
    static float GetSegmentLength(const tControlPoint& a, const tControlPoint& b);
    // The point at distance fDistance along segment A→B of the given (GetSegmentLength) length.
    static MXVector3 GetArcLengthPoint(const tControlPoint& a, const tControlPoint& b, float fSegmentLength,
                                       float fDistance);

    std::vector<tControlPoint> m_aControlPoints;
    bool m_bLooped = false;
    std::vector<float> m_afSegmentLengths;
    float m_fLength = 0.0f;
    int32_t m_iCachedSegment = -1;
    float m_fCachedSegmentStart = 0.0f;
};
