#include "RenderGL/MXProjectData_Core_Cooked_Texture_GL.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "RenderGL/MXGLDevice.h"
#include "RenderGL/MXTexture.h"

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
    // Unbinding frees these first; a record destroyed while bound (its resource system going away with
    // the raw texture) frees them here, handing the device texture to the device's thread when this one
    // has no context. Without a device the texture went with its context.
    if (m_pTexture && MXGLDevice::GetInstance())
        m_pTexture->Release();
    delete m_pHandle;
}
