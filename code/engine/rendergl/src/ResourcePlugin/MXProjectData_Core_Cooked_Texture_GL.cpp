#include "RenderGL/MXProjectData_Core_Cooked_Texture_GL.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Cooked_Texture_GL, declaration)
{
    MX_MEMBER(declaration, m_XRefGUID).With<MXAttribute_XRefKey>();
    MX_MEMBER(declaration, m_ulLocalIndex)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_NoSerialize>()
        .With<MXAttribute_ReadOnly>()
        .With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_pRawData).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pPayload);
    MX_MEMBER(declaration, m_strName).With<MXAttribute_XRefKey>();
}

MXProjectData_Core_Cooked_Texture_GL::~MXProjectData_Core_Cooked_Texture_GL()
{
    delete m_pPayload;
}
