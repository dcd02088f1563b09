/*
 * Cooks a texture resource for the GL render interface by pairing its raw data with an optional
 * payload in one cooked record and serialising that record to the output stream. CookData checks
 * the render API first, then has PickRawTexture choose the raw entry for the platform, and stops
 * with an error text if there is none.
 */
#include "RenderGL/MXResourceCooker_Texture.h"

#include "Reflection/MXReflectionInterface.h"
#include "RenderGL/MXProjectData_Core_Cooked_Texture_GL.h"
#include "RenderGL/MXResourcePlugin_Core_OGL.h"
#include "ResourceSystem/MXResource.h"

namespace
{
// The raw texture of the platform's entry, else of the last common entry.
MXProjectData_Core_Raw_Texture* PickRawTexture(MXResource* resource, MXPlatformInfo* platform)
{
    MXResource::tDataTable* table = resource->GetRawDataTable();
    if (!table)
        return nullptr;
    MXResource::tDataEntry* chosen = nullptr;
    for (MXResource::tDataEntry* entry : table->m_apData)
    {
        if (!entry)
            continue;
        // An exact platform match ends the search, while a common entry (null key) is replaced by
        // later ones. With entries common A, platform P, common B, a cook for P takes P and a cook
        // for another platform takes B.
        if (platform && entry->m_pKey == platform)
        {
            chosen = entry;
            break;
        }
        if (!entry->m_pKey)
            chosen = entry;
    }
    // The type test guards the cast below. It looks at the chosen entry alone, so a platform entry
    // of another type gives null even if a common raw texture exists.
    if (!chosen || chosen->m_pType != MXProjectData_Core_Raw_Texture::GetReflectedDataType())
        return nullptr;
    return static_cast<MXProjectData_Core_Raw_Texture*>(chosen->m_pData);
}
} // namespace

MXResourceCooker_Texture::MXResourceCooker_Texture(MXResourceDescriptor* descriptor)
    : m_pDescriptor(descriptor ? descriptor : MXResourceDescriptor_Core_Texture::GetInstance())
{
}

MXResourceDescriptor* MXResourceCooker_Texture::GetDescriptor() const
{
    return m_pDescriptor;
}

bool MXResourceCooker_Texture::SupportsRenderApi(MXRenderApiInfo* renderApi)
{
    return MXResourcePlugin_Core_OGL::IsOwnRenderApi(renderApi);
}

int32_t MXResourceCooker_Texture::CookData(MXIOStream* out, MXResource* resource, MXPlatformInfo* platform,
                                           MXRenderApiInfo* renderApi)
{
    m_strLastError.clear();
    if (!SupportsRenderApi(renderApi))
        return COOK_RENDER_API_UNSUPPORTED;
    MXResource::tDataEntry* payloadEntry = resource->GetPayloadEntry();
    MXProjectData_Core_Cooked_Texture_GL cooked;
    cooked.m_pRawData = PickRawTexture(resource, platform);
    // A cooked record without raw data would load as a texture with nothing behind it.
    if (!cooked.m_pRawData)
    {
        m_strLastError = "no raw texture data (was the source refused?)";
        return COOK_FAILED;
    }
    // The payload is optional: without an entry, or with one of another type, null is stored and
    // the cook goes on.
    cooked.m_pPayload = payloadEntry && payloadEntry->m_pType ==
                                            MXProjectData_Core_Raw_Texture_Payload::GetReflectedDataType()
                            ? static_cast<MXProjectData_Core_Raw_Texture_Payload*>(payloadEntry->m_pData)
                            : nullptr;
    cooked.m_strName = resource->GetName();
    MXReflectionInterface::GetInstance()->Serialize(
        out, &cooked, MXProjectData_Core_Cooked_Texture_GL::GetReflectedDataType(), nullptr, true);
    // The payload stays the resource's.
    cooked.m_pPayload = nullptr;
    return COOK_OK;
}
