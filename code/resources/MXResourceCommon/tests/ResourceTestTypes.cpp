/*
 * Registers the members of the test raw types for reflection and builds the two test descriptors
 * that tie them to the resource system. The attributes mark which members take the resource's
 * name, its handle, its payload or the static flag. Each descriptor is a singleton made on first
 * use, with its raw data type set before the pointer is handed out.
 */
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "ResourceTestSupport.h"

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_TestThing_Payload, declaration)
{
    MX_MEMBER(declaration, m_aData);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_TestThing, declaration)
{
    MX_MEMBER(declaration, m_strName).With<MXAttribute_SetFromResourceName>();
    MX_MEMBER(declaration, m_pResource).With<MXAttribute_SetResourceHandle>().With<MXAttribute_NoSerialize>();
    MX_MEMBER(declaration, m_pPayload).With<MXAttribute_SetPayloadHandle>().With<MXAttribute_NoSerialize>();
    MX_MEMBER(declaration, m_bStatic).With<MXAttribute_StaticFlag>();
    MX_MEMBER(declaration, m_Guid).With<MXAttribute_SetFromResourceName>();
    MX_MEMBER(declaration, m_ulValue);
}

// Carries the same four attributes as the type above, but the name sits on a static string and
// neither handle member is excluded from serialization.
MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_BadlyTagged, declaration)
{
    MX_MEMBER(declaration, m_acName, REFLECTED_STATIC_STRING).With<MXAttribute_SetFromResourceName>();
    MX_MEMBER(declaration, m_ulHandle).With<MXAttribute_SetResourceHandle>();
    MX_MEMBER(declaration, m_ulPayload).With<MXAttribute_SetPayloadHandle>();
    MX_MEMBER(declaration, m_ulStatic).With<MXAttribute_StaticFlag>();
}

MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_TestThing, MXResource)
MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_BadlyTagged, MXResource)

MXResourceDescriptor_Core_TestThing* MXResourceDescriptor_Core_TestThing::GetInstance()
{
    // The lambda runs once, under the language's thread-safe initialisation of statics, so a
    // caller cannot get the descriptor before its raw type is set.
    static MXResourceDescriptor_Core_TestThing* s_pInstance = []
    {
        static MXResourceDescriptor_Core_TestThing s_Descriptor;
        Reflection();
        s_Descriptor.m_pRawDataType = MXProjectData_Core_Raw_TestThing::GetReflectedDataType();
        return &s_Descriptor;
    }();
    return s_pInstance;
}

MXResourceDescriptor_Core_BadlyTagged* MXResourceDescriptor_Core_BadlyTagged::GetInstance()
{
    static MXResourceDescriptor_Core_BadlyTagged* s_pInstance = []
    {
        static MXResourceDescriptor_Core_BadlyTagged s_Descriptor;
        Reflection();
        s_Descriptor.m_pRawDataType = MXProjectData_Core_Raw_BadlyTagged::GetReflectedDataType();
        return &s_Descriptor;
    }();
    return s_pInstance;
}
