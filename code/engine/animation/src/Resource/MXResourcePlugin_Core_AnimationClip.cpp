/*
 * Checks animation clip data as it is loaded: raw entries that fail are removed, and a failing
 * payload is swapped for an empty one. The base class runs its load phase first, and the checks
 * then work on the raw table or the payload entry, depending on which part the context names. The
 * payload is checked against the skeleton of the resource's own raw clip when there is one. The
 * descriptor names the two data types and registers the callback through which animation code can
 * ask for a payload to be loaded.
 */
#include "Animation/MXResourcePlugin_Core_AnimationClip.h"

#include "Animation/MXAnimationData.h"
#include "ResourceSystem/MXResourceSystem.h"

MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_AnimationClip, MXResource)

namespace
{
// Type name, short name, import folder, then per render API, payload, cooked, raw load priority, static,
// critical, start-up import, payload at start-up.
constexpr tCoreTypeSettings kAnimationClip = {
    "Animation_Clip", "animclip", nullptr, true, true, false, 0, true, false, false, true};

// The argument must have been an MXResource pointer when it became void*, because the cast checks
// nothing. A resource without an owner drops the request silently.
void RequestPayload(void* runResource)
{
    auto* resource = static_cast<MXResource*>(runResource);
    if (MXResourceSystem_RefImpl* owner = resource->GetOwner())
        owner->RequestResourceLoad(resource, false, false, true);
}

// The clip whose skeleton bounds the payload's tracks, when it has one.
MXProjectData_Core_Raw_AnimationClip* CommonClip(const MXResource& resource)
{
    MXResource::tDataTable* table = resource.GetRawDataTable();
    if (!table)
        return nullptr;
    // The first entry with no key and the clip type settles the search: if that clip has no
    // skeleton the result is null, and later entries are not tried.
    for (MXResource::tDataEntry* entry : table->m_apData)
        if (entry && !entry->m_pKey &&
            entry->m_pType == MXProjectData_Core_Raw_AnimationClip::GetReflectedDataType())
        {
            auto* clip = static_cast<MXProjectData_Core_Raw_AnimationClip*>(entry->m_pData);
            return clip && clip->m_pSkeleton ? clip : nullptr;
        }
    return nullptr;
}
} // namespace

int32_t MXResourcePlugin_Core_AnimationClip::OnLoadPhase(MXResourceLoadContext* context)
{
    // The base class result is returned unchanged at the end, so a failed check alters the data
    // but not the course of the load.
    const int32_t next = MXResource::OnLoadPhase(context);
    const char* name = GetName().c_str();
    if (context->m_iPart == RESOURCE_PART_RAW)
    {
        // Entries of another type than the clip's, or clips that fail their checks, are dropped.
        auto& entries = GetRawDataTable()->m_apData;
        // The index moves on only when an entry is kept, because erasing shifts the next entry
        // into the same slot. With good, bad, good, slot 1 is tested twice and the table ends with
        // two entries.
        for (std::size_t i = 0; i < entries.size();)
        {
            MXResource::tDataEntry* entry = entries[i];
            // The order matters: null and type are tested before the cast, since the validator
            // must only see real clip data.
            const bool usable =
                entry && entry->m_pData &&
                entry->m_pType == MXProjectData_Core_Raw_AnimationClip::GetReflectedDataType() &&
                MXValidateAnimationClip(*static_cast<MXProjectData_Core_Raw_AnimationClip*>(entry->m_pData),
                                        name);
            if (usable)
            {
                ++i;
                continue;
            }
            delete entry;
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    else if (context->m_iPart == RESOURCE_PART_PAYLOAD)
    {
        MXResource::tDataEntry* entry = GetPayloadEntry();
        if (entry->m_pData)
        {
            // The type is compared before the cast here too. CommonClip may give null, and the
            // validator then has no skeleton to compare the tracks with.
            const bool usable =
                entry->m_pType == MXProjectData_Core_Raw_AnimationClip_Payload::GetReflectedDataType() &&
                MXValidateAnimationClipPayload(
                    *static_cast<MXProjectData_Core_Raw_AnimationClip_Payload*>(entry->m_pData),
                    CommonClip(*this), name);
            if (!usable)
            {
                // An empty payload: sampling shows the bind pose instead of reading past the tracks.
                delete m_pPayloadData;
                m_pPayloadData = new tDataEntry;
            }
        }
    }
    return next;
}

MXResourceDescriptor_Core_AnimationClip* MXResourceDescriptor_Core_AnimationClip::GetInstance()
{
    static MXResourceDescriptor_Core_AnimationClip s_Instance;
    return &s_Instance;
}

MXResourceDescriptor_Core_AnimationClip::MXResourceDescriptor_Core_AnimationClip()
    : MXResourceDescriptor_CoreType(kAnimationClip)
{
    // Reflection has to be running before the two reflected types below are asked for, so it is
    // started here if nothing has done so yet.
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    m_pPayloadDataType = MXProjectData_Core_Raw_AnimationClip_Payload::GetReflectedDataType();
    m_pRawDataType = MXProjectData_Core_Raw_AnimationClip::GetReflectedDataType();
    // The callback is in place only once this constructor has run, which is at the first
    // GetInstance call.
    MXSetAnimationPayloadRequest(&RequestPayload);
}
