// Debug drawing for any code of the process: lines, boxes, axes, text, shapes and a short text log, each
// kept for a lifetime in seconds (0: one frame; negative: until its tag is removed). The renderer's debug
// manager publishes itself in the "MXDebugDrawInterface"/"instance" cell; until it does (and in programs
// without a renderer) GetInterface answers a stub that draws nothing, so callers never test for null.
//
// Colours are 32-bit values with red in the lowest byte, then green, blue and alpha.
#pragma once

#include "Geometry/MXAABB.h"
#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXMatrix4x4.h"
#include "Geometry/MXQuaternion.h"
#include "Geometry/MXRect.h"
#include "Geometry/MXVector2.h"
#include "Geometry/MXVector3.h"

#include <cstdint>

class MXPolygon2;
class MXSpline3;

class MXDebugDrawInterface
{
public:
    static constexpr const char* kCellTypeKey = "MXDebugDrawInterface";
    static constexpr const char* kCellGroupKey = "instance";

    struct tSegment
    {
        MXVector3 m_vStart;
        MXVector3 m_vEnd;
    };

    // The published interface, or the process's stub; never null.
    static MXDebugDrawInterface* GetInterface();
    // Publishes an implementation (null withdraws it); the renderer's debug manager calls it.
    static void Publish(MXDebugDrawInterface* implementation);

    virtual void DrawLineSegment(const tSegment& segment, float fLifetime, uint32_t ulColor) = 0;
    virtual void DrawLine2D(const MXVector2& vStart, const MXVector2& vEnd, float fLifetime,
                            uint32_t ulColor) = 0;
    virtual void DrawLine(const MXVector3& vStart, const MXVector3& vEnd, float fLifetime,
                          uint32_t ulColor) = 0;
    // The line plus a tick of length 15 from its midpoint.
    virtual void DrawLineWithTick(const MXVector3& vStart, const MXVector3& vEnd, float fLifetime,
                                  uint32_t ulColor) = 0;
    virtual void DrawText2D(const char* szText, const MXVector2& vScreen, float fLifetime,
                            uint32_t ulColor) = 0;
    virtual void DrawText3D(const char* szText, const MXVector3& vWorld, float fLifetime,
                            uint32_t ulColor) = 0;
    virtual void DrawText2DAt(const char* szText, float fX, float fY, float fLifetime, uint32_t ulColor) = 0;
    // Keeps the 16 newest lines until ClearLogText. Any thread.
    virtual void AddLogText(const char* szText, uint32_t ulColor) = 0;
    virtual void DrawAxesQuat(const MXVector3& vPosition, const MXQuaternion& qRotation, float fLength,
                              float fLifetime) = 0;
    virtual void DrawAxes(const MXVector3& vPosition, const MXMatrix3x3& mRotation, float fLength,
                          float fLifetime) = 0;
    virtual void DrawBasisQuat(const MXVector3& vPosition, const MXQuaternion& qRotation, float fLifetime,
                               float fSize, uint32_t ulColor) = 0;
    virtual void DrawBasis(const MXVector3& vPosition, const MXMatrix3x3& mRotation, float fLifetime,
                           float fSize, uint32_t ulColor) = 0;
    virtual void DrawBoxTransformed(const MXAABB& box, const MXMatrix4x4& mTransform, float fLifetime,
                                    uint32_t ulColor) = 0;
    virtual void DrawBoxOriented(const MXAABB& box, const MXVector3& vPosition, const MXMatrix3x3& mRotation,
                                 float fLifetime, uint32_t ulColor) = 0;
    virtual void DrawBox(const MXAABB& box, float fLifetime, uint32_t ulColor) = 0;
    // Screen rectangle from (x0, y0) to (x1, y1).
    virtual void DrawRect2D(const MXRectF& rect, float fLifetime, uint32_t ulColor) = 0;
    virtual void DrawCircle(const MXVector3& vCentre, float fRadius, float fLifetime, uint32_t ulColor,
                            float fHeightOffset, uint32_t ulSegments, bool bVertical) = 0;
    virtual void DrawHalfCircle(const MXVector3& vCentre, const MXVector2& vDirection, float fRadius,
                                float fLifetime, uint32_t ulColor, float fHeightOffset,
                                uint32_t ulSegments) = 0;
    virtual void DrawDisc(const MXVector3& vCentre, float fRadius, float fLifetime, uint32_t ulColor,
                          float fHeightOffset, uint32_t ulSegments) = 0;
    // Spheres need at least 2 segments.
    virtual void DrawSolidSphere(const MXVector3& vCentre, float fRadius, float fLifetime, uint32_t ulColor,
                                 uint32_t ulSegments) = 0;
    virtual void DrawWireSphere(const MXVector3& vCentre, float fRadius, float fLifetime, uint32_t ulColor,
                                uint32_t ulSegments) = 0;
    virtual void DrawSolidCapsule(const MXVector3& vCentre, const MXQuaternion& qRotation, float fRadius,
                                  float fHalfHeight, float fLifetime, uint32_t ulColor,
                                  uint32_t ulSegments) = 0;
    virtual void DrawWireCapsule(const MXVector3& vCentre, const MXQuaternion& qRotation, float fRadius,
                                 float fHalfHeight, float fLifetime, uint32_t ulColor,
                                 uint32_t ulSegments) = 0;
    virtual void DrawTriangle(const MXVector3& vA, const MXVector3& vB, const MXVector3& vC, float fLifetime,
                              uint32_t ulColor) = 0;
    // Each point (x, y) at (x, y, height), or at (x, 0, height + y) when vertical.
    virtual void DrawPolygon(const MXPolygon2& polygon, float fHeight, float fLifetime, uint32_t ulColor,
                             bool bVertical) = 0;
    virtual void DrawSpline(MXSpline3& spline, float fLifetime, uint32_t ulColor) = 0;
    // One level only: a nested StartTag keeps the outer tag.
    virtual void StartTag(int32_t iTag) = 0;
    virtual void EndTag() = 0;
    virtual void RemoveTagged(int32_t iTag) = 0;
    virtual void DrawStatistics() = 0;
    virtual void ClearLogText() = 0;
    virtual ~MXDebugDrawInterface() = default;
};

// Draws nothing. A test's recorder derives from it and overrides only what it records.
class MXDebugDrawStub : public MXDebugDrawInterface
{
public:
    void DrawLineSegment(const tSegment&, float, uint32_t) override {}
    void DrawLine2D(const MXVector2&, const MXVector2&, float, uint32_t) override {}
    void DrawLine(const MXVector3&, const MXVector3&, float, uint32_t) override {}
    void DrawLineWithTick(const MXVector3&, const MXVector3&, float, uint32_t) override {}
    void DrawText2D(const char*, const MXVector2&, float, uint32_t) override {}
    void DrawText3D(const char*, const MXVector3&, float, uint32_t) override {}
    void DrawText2DAt(const char*, float, float, float, uint32_t) override {}
    void AddLogText(const char*, uint32_t) override {}
    void DrawAxesQuat(const MXVector3&, const MXQuaternion&, float, float) override {}
    void DrawAxes(const MXVector3&, const MXMatrix3x3&, float, float) override {}
    void DrawBasisQuat(const MXVector3&, const MXQuaternion&, float, float, uint32_t) override {}
    void DrawBasis(const MXVector3&, const MXMatrix3x3&, float, float, uint32_t) override {}
    void DrawBoxTransformed(const MXAABB&, const MXMatrix4x4&, float, uint32_t) override {}
    void DrawBoxOriented(const MXAABB&, const MXVector3&, const MXMatrix3x3&, float, uint32_t) override {}
    void DrawBox(const MXAABB&, float, uint32_t) override {}
    void DrawRect2D(const MXRectF&, float, uint32_t) override {}
    void DrawCircle(const MXVector3&, float, float, uint32_t, float, uint32_t, bool) override {}
    void DrawHalfCircle(const MXVector3&, const MXVector2&, float, float, uint32_t, float, uint32_t) override
    {
    }
    void DrawDisc(const MXVector3&, float, float, uint32_t, float, uint32_t) override {}
    void DrawSolidSphere(const MXVector3&, float, float, uint32_t, uint32_t) override {}
    void DrawWireSphere(const MXVector3&, float, float, uint32_t, uint32_t) override {}
    void DrawSolidCapsule(const MXVector3&, const MXQuaternion&, float, float, float, uint32_t,
                          uint32_t) override
    {
    }
    void DrawWireCapsule(const MXVector3&, const MXQuaternion&, float, float, float, uint32_t,
                         uint32_t) override
    {
    }
    void DrawTriangle(const MXVector3&, const MXVector3&, const MXVector3&, float, uint32_t) override {}
    void DrawPolygon(const MXPolygon2&, float, float, uint32_t, bool) override {}
    void DrawSpline(MXSpline3&, float, uint32_t) override {}
    void StartTag(int32_t) override {}
    void EndTag() override {}
    void RemoveTagged(int32_t) override {}
    void DrawStatistics() override {}
    void ClearLogText() override {}
};
