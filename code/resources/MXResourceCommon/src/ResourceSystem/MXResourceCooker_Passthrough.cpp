/*
 * Cooks a resource by writing its raw data unchanged to the output, preferring the target
 * platform's entry over the common one.
 */
#include "ResourceSystem/MXResourceCooker_Passthrough.h"

#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceDescriptor.h"

int32_t MXResourceCooker_Passthrough::CookData(MXIOStream* out, MXResource* resource,
                                               MXPlatformInfo* platform, MXRenderApiInfo*)
{
    void* raw = nullptr;
    for (MXResource::tDataEntry* entry : resource->GetRawDataTable()->m_apData)
    {
        // A null platform matches nothing here; the common entry, whose key is null, is found by
        // the fallback below.
        if (entry && entry->m_pKey == platform && platform)
        {
            raw = entry->m_pData;
            break;
        }
    }
    if (!raw)
        raw = resource->GetCommonRawData();
    if (raw)
        MXReflectionInterface::GetInstance()->Serialize(out, raw, m_pDescriptor->GetRawDataType(), nullptr,
                                                        true);
    return COOK_OK;
}
