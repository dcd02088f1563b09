/*
 * Describes the raw, payload and cooked forms of an audio sample to the reflection system, member
 * by member, with attributes that steer editing, serialization and cross-references. The raw form
 * holds the name and GUID, the payload the imported bytes, and the cooked form the bytes for
 * playback plus a link back to the raw object. The cooked form also owns a playback record, which
 * its destructor frees.
 */
#include "Audio/MXProjectData_Core_AudioSample.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AudioSample, declaration)
{
    using tClass = MXProjectData_Core_Raw_AudioSample;
    declaration.TypeAttribute<MXAttribute_ReadOnly>();
    declaration.TypeAttribute<MXAttribute_Editor>("MXToolComponent_RenderView");
    declaration.TypeAttribute<MXAttribute_Icon>("icon_audio_sample");
    MX_MEMBER(declaration, m_strName).With<MXAttribute_XRefKey>().With<MXAttribute_SetFromResourceName>();
    MX_MEMBER(declaration, m_XRefGUID).With<MXAttribute_XRefKey>();
    MX_MEMBER(declaration, m_ulLocalIndex)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_NoSerialize>()
        .With<MXAttribute_ReadOnly>()
        .With<MXAttribute_HideInPropertyGrid>();
    declaration.Member(&tClass::m_pRunResource, "m_pRunResource", REFLECTED_OPAQUE_POINTER)
        .With<MXAttribute_SetResourceHandle>();
    declaration.Member(&tClass::m_pPayloadData, "m_pPayloadData", REFLECTED_OPAQUE_POINTER)
        .With<MXAttribute_SetPayloadHandle>();
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AudioSample_Payload, declaration)
{
    MX_MEMBER(declaration, m_aData);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Cooked_AudioSample, declaration)
{
    MX_MEMBER(declaration, m_pRawData).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_acData).With<MXAttribute_HideInPropertyGrid>();
}

MXProjectData_Core_Cooked_AudioSample::~MXProjectData_Core_Cooked_AudioSample()
{
    // Unbinding sets this pointer to null after deleting the record, so a cooked object destroyed
    // later does not delete it twice.
    delete m_pPlayback;
}
