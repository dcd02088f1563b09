/*
 * Describes camera shakes and their curves to the reflection system, evaluates a curve at a given
 * x, and manages the heap objects involved. A library deletes its shakes, and each shake deletes
 * the four curves that its constructor allocated. Curves hold points with in and out tangents,
 * which MXCurve::Evaluate blends as cubic Bezier segments.
 */
#include "ProjectData/MXProjectData_Core_CameraShake.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"

#include <algorithm>

MX_IMPLEMENT_REFLECTED_TYPE(MXCurvePoint, declaration)
{
    MX_MEMBER(declaration, m_vPoint);
    MX_MEMBER(declaration, m_vTangentIn);
    MX_MEMBER(declaration, m_vTangentOut);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXCurve, declaration)
{
    MX_MEMBER(declaration, m_avPoints);
}

MXCurve::MXCurve(uint32_t pointCount)
{
    m_avPoints.resize(pointCount);
}

// Returns the blended point, x and y together, not just a height. Points must be ordered by rising
// x, because the segment search stops at the first point that is not left of x.
MXVector2 MXCurve::Evaluate(float x) const
{
    if (m_avPoints.empty())
        return {0.0f, 0.0f};
    // The segment code below reads two neighbouring points, so a single point has to be answered
    // here.
    if (m_avPoints.size() == 1)
        return m_avPoints[0].m_vPoint;
    // Starting from 0 keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    float largest = 0.0f;
    for (const MXCurvePoint& point : m_avPoints)
        largest = std::max(largest, point.m_vPoint.x);
    x = std::clamp(x, 0.0f, largest);
    // With points at x 0, 1 and 2, an x of 1.5 moves end to 2, while an x of exactly 1 stays on
    // the first segment and yields its end point.
    std::size_t end = 1;
    while (end + 1 < m_avPoints.size() && m_avPoints[end].m_vPoint.x < x)
        ++end;
    const MXCurvePoint& a = m_avPoints[end - 1];
    const MXCurvePoint& b = m_avPoints[end];
    const float width = b.m_vPoint.x - a.m_vPoint.x;
    // The Bezier parameter is the linear share of the segment's width, not a solution of the curve
    // for x: between 2 and 6, an x of 3 gives 0.25. Points sharing one x give 1, which selects b
    // and avoids a division by zero.
    const float s = width > 0.0f ? std::clamp((x - a.m_vPoint.x) / width, 0.0f, 1.0f) : 1.0f;
    const float r = 1.0f - s;
    // Tangents are offsets from their own point, so adding them gives the two inner control
    // points.
    const MXVector2 p1 = a.m_vPoint + a.m_vTangentOut;
    const MXVector2 p2 = b.m_vPoint + b.m_vTangentIn;
    return a.m_vPoint * (r * r * r) + p1 * (3.0f * r * r * s) + p2 * (3.0f * r * s * s) +
           b.m_vPoint * (s * s * s);
}

namespace
{
// The caller owns the returned curve; MXProjectData_Core_CameraShake frees it in its destructor.
MXCurve* NewFlatCurve()
{
    auto* curve = new MXCurve(2);
    curve->m_avPoints[0].m_vPoint = {0.0f, 0.5f};
    curve->m_avPoints[1].m_vPoint = {1.0f, 0.5f};
    return curve;
}
} // namespace

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_CameraShake, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    MX_MEMBER(declaration, m_strName)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_DisplayNameFromMember>("Camera Shake : %s");
    MX_MEMBER(declaration, m_XRefGUID).With<MXAttribute_XRefKey>();
    MX_MEMBER(declaration, m_ulLocalIndex)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_NoSerialize>()
        .With<MXAttribute_ReadOnly>()
        .With<MXAttribute_HideInPropertyGrid>();
    // Declared a second time: archives carry the name at positions 1 and 4.
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_fShakeDuration);
    MX_MEMBER(declaration, m_fCurveScale_Translation);
    MX_MEMBER(declaration, m_fCurveScale_Rotation);
    MX_MEMBER(declaration, m_bRotational);
    MX_MEMBER(declaration, m_fFadeOutTime);
    MX_MEMBER(declaration, m_pYawCurve_Translation);
    MX_MEMBER(declaration, m_pPitchCurve_Translation);
    MX_MEMBER(declaration, m_pYawCurve_Rotation);
    MX_MEMBER(declaration, m_pPitchCurve_Rotation);
}

MXProjectData_Core_CameraShake::MXProjectData_Core_CameraShake()
    : m_pYawCurve_Translation(NewFlatCurve()), m_pPitchCurve_Translation(NewFlatCurve()),
      m_pYawCurve_Rotation(NewFlatCurve()), m_pPitchCurve_Rotation(NewFlatCurve())
{
}

MXProjectData_Core_CameraShake::~MXProjectData_Core_CameraShake()
{
    delete m_pYawCurve_Translation;
    delete m_pPitchCurve_Translation;
    delete m_pYawCurve_Rotation;
    delete m_pPitchCurve_Rotation;
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_CameraShakeLibrary, declaration)
{
    MX_MEMBER(declaration, m_apShakes);
}

MXProjectData_Core_CameraShakeLibrary::~MXProjectData_Core_CameraShakeLibrary()
{
    for (MXProjectData_Core_CameraShake* shake : m_apShakes)
        delete shake;
    m_apShakes.clear();
}
