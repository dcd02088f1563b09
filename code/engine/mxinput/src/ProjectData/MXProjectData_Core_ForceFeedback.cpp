#include "ProjectData/MXProjectData_Core_ForceFeedback.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"

namespace
{
MXCurve* MakeDefaultMotorCurve()
{
    auto* curve = new MXCurve(2);
    curve->m_avPoints[0].m_vPoint = MXVector2(0.0f, 0.5f);
    curve->m_avPoints[1].m_vPoint = MXVector2(1.0f, 0.5f);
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
