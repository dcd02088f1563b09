#include "ProjectData/MXProjectData_Core_ForceFeedback.h"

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
    MX_MEMBER(declaration, m_aKeys);
}

MXCurve::MXCurve(uint32_t keyCount)
{
    m_aKeys.resize(keyCount);
}

MXVector2 MXCurve::Evaluate(float x) const
{
    if (m_aKeys.empty())
        return MXVector2(0.0f, 0.0f);
    if (m_aKeys.size() == 1)
        return m_aKeys[0].m_vPoint;
    const float last = m_aKeys.back().m_vPoint.x;
    x = std::clamp(x, 0.0f, std::max(last, 0.0f));
    size_t end = 0;
    while (end + 1 < m_aKeys.size() && m_aKeys[end].m_vPoint.x < x)
        ++end;
    if (end == 0)
        return m_aKeys[0].m_vPoint;
    const MXCurvePoint& a = m_aKeys[end - 1];
    const MXCurvePoint& b = m_aKeys[end];
    const float span = b.m_vPoint.x - a.m_vPoint.x;
    const float s = span > 0.0f ? std::clamp((x - a.m_vPoint.x) / span, 0.0f, 1.0f) : 1.0f;
    const float r = 1.0f - s;
    const MXVector2 p0 = a.m_vPoint;
    const MXVector2 p1(a.m_vPoint.x + a.m_vTangentOut.x, a.m_vPoint.y + a.m_vTangentOut.y);
    const MXVector2 p2(b.m_vPoint.x + b.m_vTangentIn.x, b.m_vPoint.y + b.m_vTangentIn.y);
    const MXVector2 p3 = b.m_vPoint;
    const float w0 = r * r * r;
    const float w1 = 3.0f * r * r * s;
    const float w2 = 3.0f * r * s * s;
    const float w3 = s * s * s;
    return MXVector2(w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y);
}

namespace
{
MXCurve* MakeDefaultMotorCurve()
{
    auto* curve = new MXCurve(2);
    curve->m_aKeys[0].m_vPoint = MXVector2(0.0f, 0.5f);
    curve->m_aKeys[1].m_vPoint = MXVector2(1.0f, 0.5f);
    return curve;
}
} // namespace

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_ForceFeedback, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    declaration.XRefKeys();
    // Stored twice (archives carry the name twice); the attribute lands on the first record.
    MX_MEMBER(declaration, m_strName).With<MXAttribute_DisplayNameFromMember>("Force Feedback : %s");
    MX_MEMBER(declaration, m_fDuration);
    MX_MEMBER(declaration, m_fFadeOutTime);
    MX_MEMBER(declaration, m_fCurveMultiplier_Small);
    MX_MEMBER(declaration, m_fCurveMultiplier_Big);
    MX_MEMBER(declaration, m_pMotorCurve_Small);
    MX_MEMBER(declaration, m_pMotorCurve_Big);
}

MXProjectData_Core_ForceFeedback::MXProjectData_Core_ForceFeedback()
    : m_pMotorCurve_Small(MakeDefaultMotorCurve()), m_pMotorCurve_Big(MakeDefaultMotorCurve())
{
}

MXProjectData_Core_ForceFeedback::~MXProjectData_Core_ForceFeedback()
{
    delete m_pMotorCurve_Small;
    delete m_pMotorCurve_Big;
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_ForceFeedbackLibrary, declaration)
{
    MX_MEMBER(declaration, m_apForceFeedbacks);
}

MXProjectData_Core_ForceFeedbackLibrary::~MXProjectData_Core_ForceFeedbackLibrary()
{
    for (MXProjectData_Core_ForceFeedback* record : m_apForceFeedbacks)
        delete record;
}
