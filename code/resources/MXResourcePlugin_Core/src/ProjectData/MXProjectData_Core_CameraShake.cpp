#include "ProjectData/MXProjectData_Core_CameraShake.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"

namespace
{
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
