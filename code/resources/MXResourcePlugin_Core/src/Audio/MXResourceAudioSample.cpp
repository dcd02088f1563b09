/*
 * Takes an audio sample from a source stream to a playable record. The importer reads the whole
 * WAVE stream into a payload and creates a raw object for name and GUID. The cooker finds both on
 * the resource, copies MS-ADPCM as it is or encodes PCM to it, and serializes the result. The
 * binder then gives the cooked object a playback record and lends its pointer to the raw object,
 * and unbinding takes both away again. Importer and cooker share one descriptor instance, and each
 * keeps its last failure as text.
 */
#include "Audio/MXResourceAudioSample.h"

#include "Audio/MXProjectData_Core_AudioSample.h"
#include "Audio/MXWaveFile.h"
#include "Foundation/MXError.h"
#include "IO/MXIOStream.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXResourceSystemTypes.h"

#include <cstring>

MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_AudioSample, MXResource)

namespace
{
// The raw sample the resource holds: the object of its first common entry, when it is one.
MXProjectData_Core_Raw_AudioSample* FindRawSample(MXResource* resource)
{
    MXResource::tDataTable* table = resource ? resource->GetRawDataTable() : nullptr;
    if (!table)
        return nullptr;
    for (MXResource::tDataEntry* entry : table->m_apData)
    {
        // An entry with a key belongs to one platform and is passed over here.
        if (!entry || entry->m_pKey)
            continue;
        // A common entry of another type ends the search instead of being skipped, so the cast
        // below is reached only for a matching type.
        if (entry->m_pType != MXProjectData_Core_Raw_AudioSample::GetReflectedDataType())
            return nullptr;
        return static_cast<MXProjectData_Core_Raw_AudioSample*>(entry->m_pData);
    }
    return nullptr;
}

// The platform's raw object, else the common one.
void* FindRawObject(MXResource* resource, MXPlatformInfo* platform)
{
    void* common = nullptr;
    for (MXResource::tDataEntry* entry : resource->GetRawDataTable()->m_apData)
    {
        if (!entry)
            continue;
        // The test for a non-null platform matters because common entries have a null key: without
        // it, a null platform would match them here and not go through the fallback.
        if (entry->m_pKey == platform && platform)
            return entry->m_pData;
        // The first common entry is kept, but the loop goes on because a platform entry may still
        // follow it.
        if (!entry->m_pKey && !common)
            common = entry->m_pData;
    }
    return common;
}
} // namespace

// --- Descriptor ------------------------------------------------------------------------------------------

namespace
{
// Type name, short name, import folder, then per render API, payload, cooked, raw load priority, static,
// critical, start-up import, payload at start-up.
constexpr tCoreTypeSettings kAudioSample = {"AudioSamples", "audiosamples", nullptr, false, true, true, 3,
                                            true,           false,          false,   false};
} // namespace

MXResourceDescriptor_Core_AudioSample* MXResourceDescriptor_Core_AudioSample::GetInstance()
{
    // Built on the first call and kept for the rest of the run, so every caller gets the same
    // pointer.
    static MXResourceDescriptor_Core_AudioSample s_Instance;
    return &s_Instance;
}

MXResourceDescriptor_Core_AudioSample::MXResourceDescriptor_Core_AudioSample()
    : MXResourceDescriptor_CoreType(kAudioSample)
{
    m_pRawDataType = MXProjectData_Core_Raw_AudioSample::GetReflectedDataType();
    m_pPayloadDataType = MXProjectData_Core_Raw_AudioSample_Payload::GetReflectedDataType();
    MXProjectData_Core_Cooked_AudioSample::GetReflectedDataType();
}

// --- Importer --------------------------------------------------------------------------------------------

MXResourceDescriptor* MXResourceImporter_ADPCM::GetDescriptor() const
{
    return MXResourceDescriptor_Core_AudioSample::GetInstance();
}

// Returns the new raw object and hands the new payload back through the reference. On failure it
// returns null, leaves payload untouched and keeps the reason in m_strLastError.
void* MXResourceImporter_ADPCM::ConvertToRaw(void*& payload, MXResource* resource, MXIOStream* source,
                                             void* currentRaw)
{
    const char* name = resource ? resource->GetName().c_str() : "";
    m_strLastError.clear();
    // A null source becomes size -1 and so fails the same test as an empty stream.
    const int64_t size = source ? source->GetSize() : -1;
    if (size <= 0)
    {
        m_strLastError = "the source is empty or cannot be read";
        MXWarning("Audio sample '%s': %s", name, m_strLastError.c_str());
        return nullptr;
    }
    auto* data = new MXProjectData_Core_Raw_AudioSample_Payload;
    data->m_aData.resize(static_cast<std::size_t>(size));
    // A short read counts as failure. From here on, each early return has to delete data, because
    // nothing else holds it yet.
    if (source->Read(data->m_aData.data(), static_cast<uint64_t>(size)) != size)
    {
        m_strLastError = "the source could not be read whole";
        MXWarning("Audio sample '%s': %s", name, m_strLastError.c_str());
        delete data;
        return nullptr;
    }
    tWaveInfo info;
    std::string error;
    // Reading succeeds as soon as there is a usable format chunk, so the missing data chunk is
    // tested apart. In that case error is still empty and the message below supplies its own text.
    if (!MXReadWaveInfo(data->m_aData.data(), data->m_aData.size(), info, &error) || !info.m_bHasData)
    {
        m_strLastError = "is not a WAVE file: " + (error.empty() ? std::string("no data chunk") : error);
        MXWarning("Audio sample '%s' %s", name, m_strLastError.c_str());
        delete data;
        return nullptr;
    }
    // A cut file would play (or be copied into the cooked data as MS-ADPCM) past what it holds.
    if (!MXCheckWaveData(info, &error))
    {
        m_strLastError = "is refused: " + error;
        MXWarning("Audio sample '%s' %s", name, m_strLastError.c_str());
        delete data;
        return nullptr;
    }
    // Created after the last check, so the failure paths above have just the payload to free.
    auto* raw = new MXProjectData_Core_Raw_AudioSample;
    raw->m_strName = name;
    // References to the sample name it by name and GUID: a new import keeps the GUID.
    if (currentRaw)
        raw->m_XRefGUID = static_cast<MXProjectData_Core_Raw_AudioSample*>(currentRaw)->m_XRefGUID;
    // Set together with the successful return, so the caller gets either both objects or neither.
    payload = data;
    return raw;
}

// --- Cooker ----------------------------------------------------------------------------------------------

MXResourceDescriptor* MXResourceCooker_Audio::GetDescriptor() const
{
    return MXResourceDescriptor_Core_AudioSample::GetInstance();
}

bool MXResourceCooker_Audio::SupportsRenderApi(MXRenderApiInfo* renderApi)
{
    // CookData ignores its render API argument, so both names accepted here get the same cooked
    // bytes.
    return renderApi && (renderApi->m_strShortName == "dx11" || renderApi->m_strShortName == "ogl");
}

void MXResourceCooker_Audio::GetLastError(std::string& out)
{
    // Without a stored error, out keeps what the caller had in it.
    if (!m_strLastError.empty())
        out = m_strLastError;
}

// Writes one serialized cooked object to out. The raw object and the payload must both be there,
// and nothing is serialized on the failure paths.
int32_t MXResourceCooker_Audio::CookData(MXIOStream* out, MXResource* resource, MXPlatformInfo* platform,
                                         MXRenderApiInfo*)
{
    m_strLastError.clear();
    auto* raw = static_cast<MXProjectData_Core_Raw_AudioSample*>(FindRawObject(resource, platform));
    if (!raw)
    {
        m_strLastError = "no raw data";
        return COOK_FAILED;
    }
    MXResource::tDataEntry* payloadEntry = resource->GetPayloadEntry();
    // The entry holds an untyped pointer, so its type is compared before the cast. A payload of
    // another type is treated like none at all.
    auto* payload = payloadEntry && payloadEntry->m_pType ==
                                        MXProjectData_Core_Raw_AudioSample_Payload::GetReflectedDataType()
                        ? static_cast<MXProjectData_Core_Raw_AudioSample_Payload*>(payloadEntry->m_pData)
                        : nullptr;
    if (!payload)
    {
        m_strLastError = "no payload data";
        return COOK_FAILED;
    }

    // Lives just for this call, as the object that Serialize reads from.
    MXProjectData_Core_Cooked_AudioSample cooked;
    cooked.m_pRawData = raw;
    cooked.m_strName = resource->GetName();
    const uint8_t* wave = payload->m_aData.data();
    const std::size_t length = payload->m_aData.size();
    if (MXIsMSADPCMWave(wave, length))
    {
        // Copied as it is: only when its data is whole and fits its format (an older import may not be).
        tWaveInfo info;
        // Both functions write their reason straight into m_strLastError, so there is nothing to
        // add on failure.
        if (!MXReadWaveInfo(wave, length, info, &m_strLastError) || !MXCheckWaveData(info, &m_strLastError))
            return COOK_FAILED;
        cooked.m_acData = payload->m_aData;
    }
    else
    {
        // Encoded here: no temporary files, no other program.
        std::vector<uint8_t> encoded;
        // Data that is neither MS-ADPCM nor 8- or 16-bit PCM with one or two channels fails here,
        // and the encoder gives the reason.
        if (!MXEncodeWaveToMSADPCM(wave, length, encoded, &m_strLastError))
            return COOK_FAILED;
        cooked.m_acData.resize(encoded.size());
        // memcpy must not be given a null pointer even for zero bytes, and an empty vector may
        // return one.
        if (!encoded.empty())
            std::memcpy(cooked.m_acData.data(), encoded.data(), encoded.size());
    }
    MXReflectionInterface::GetInstance()->Serialize(
        out, &cooked, MXProjectData_Core_Cooked_AudioSample::GetReflectedDataType(), nullptr, true);
    return COOK_OK;
}

// --- Binder ----------------------------------------------------------------------------------------------

int32_t MXResourceBinder_AudioSample::BindData(MXResource* resource, int32_t, void* cookedObject,
                                               MXReflectedDataType* cookedType)
{
    MXProjectData_Core_Raw_AudioSample* raw = FindRawSample(resource);
    if (!raw)
    {
        // Not fatal: the sample stays silent.
        MXWarning("Couldn't find Raw data for %s.", resource->GetName().c_str());
        return PHASE_LOAD_COMPLETE;
    }
    // The type is compared before the untyped pointer is cast. Leaving here keeps raw->m_pPlayback
    // as it was.
    if (!cookedObject || cookedType != MXProjectData_Core_Cooked_AudioSample::GetReflectedDataType())
    {
        MXWarning("Couldn't find cooked data for %s.", resource->GetName().c_str());
        return PHASE_LOAD_COMPLETE;
    }
    auto* cooked = static_cast<MXProjectData_Core_Cooked_AudioSample*>(cookedObject);
    CreatePlaybackRecord(cooked);
    // The raw object only borrows the record. The cooked object owns it and deletes it.
    raw->m_pPlayback = cooked->m_pPlayback;
    return PHASE_LOAD_COMPLETE;
}

int32_t MXResourceBinder_AudioSample::UnbindData(MXResource* resource, int32_t, void* cookedObject,
                                                 MXReflectedDataType* cookedType)
{
    // Cleared before the record is deleted, so the raw object does not keep a pointer to freed
    // memory. This happens even when the cooked object is null or of another type.
    if (MXProjectData_Core_Raw_AudioSample* raw = FindRawSample(resource))
        raw->m_pPlayback = nullptr;
    if (cookedObject && cookedType == MXProjectData_Core_Cooked_AudioSample::GetReflectedDataType())
        DestroyPlaybackRecord(static_cast<MXProjectData_Core_Cooked_AudioSample*>(cookedObject));
    return kUnloadComplete;
}

void MXResourceBinder_AudioSample::CreatePlaybackRecord(MXProjectData_Core_Cooked_AudioSample* cooked)
{
    // Binding the same cooked object again replaces its record instead of leaking the earlier one.
    delete cooked->m_pPlayback;
    // The record points at the cooked object's own bytes, so that object must stay alive and in
    // place, with its data, for as long as the record is used.
    cooked->m_pPlayback = new MXAudioSamplePlayback{cooked->m_strName, &cooked->m_acData};
}

void MXResourceBinder_AudioSample::DestroyPlaybackRecord(MXProjectData_Core_Cooked_AudioSample* cooked)
{
    delete cooked->m_pPlayback;
    // Null marks the record as gone, both for the destructor and for a later CreatePlaybackRecord.
    cooked->m_pPlayback = nullptr;
}
