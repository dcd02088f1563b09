// The audio-sample resource type and what the core plug-in registers for it: the importer of WAVE sources,
// the cooker that makes the MS-ADPCM cooked file (encoding in process), and the binder that hands cooked
// samples to the audio subsystem through the raw sample's playback record.
#pragma once

#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceBinder.h"
#include "ResourceSystem/MXResourceCooker.h"
#include "ResourceSystem/MXResourceImporter.h"
#include "ResourceTypes/MXResourceDescriptor_CoreType.h"

#include <string>

struct MXProjectData_Core_Cooked_AudioSample;

// "AudioSamples" / "audiosamples": payload and cooked parts, static, neither imported nor given its payload
// at start-up.
MX_DECLARE_CORE_RESOURCE_TYPE(MXResourceDescriptor_Core_AudioSample, MXResourcePlugin_Core_AudioSample)

// "wav" sources: the raw sample and, as payload, the whole file. A source that is not a WAVE file with a
// format and a data chunk is refused with a warning.
class MXResourceImporter_ADPCM : public MXResourceImporter
{
public:
    MXResourceDescriptor* GetDescriptor() const override;
    const char* GetSourceExtension() const override { return "wav"; }
    // Refuses a source that is not a WAVE file or whose data is cut short or does not fit its format.
    void* ConvertToRaw(void*& payload, MXResource* resource, MXIOStream* source, void* currentRaw) override;
    void GetLastError(std::string& out) override { out = m_strLastError; }

private:
    std::string m_strLastError;
};

class MXResourceCooker_Audio : public MXResourceCooker
{
public:
    MXResourceDescriptor* GetDescriptor() const override;
    // The payload's WAVE as MS-ADPCM: copied when it already is, else encoded here.
    int32_t CookData(MXIOStream* out, MXResource* resource, MXPlatformInfo* platform,
                     MXRenderApiInfo* renderApi) override;
    void GetLastError(std::string& out) override;
    // "dx11" and "ogl".
    bool SupportsRenderApi(MXRenderApiInfo* renderApi) override;

private:
    std::string m_strLastError;
};

class MXResourceBinder_AudioSample : public MXResourceBinder
{
public:
    // Makes the playback record and gives it to the raw sample. Without a raw sample or a cooked object
    // it warns and finishes without one.
    int32_t BindData(MXResource* resource, int32_t phase, void* cookedObject,
                     MXReflectedDataType* cookedType) override;
    // Clears the raw sample's record and frees it.
    int32_t UnbindData(MXResource* resource, int32_t phase, void* cookedObject,
                       MXReflectedDataType* cookedType) override;
    virtual void CreatePlaybackRecord(MXProjectData_Core_Cooked_AudioSample* cooked);
    virtual void DestroyPlaybackRecord(MXProjectData_Core_Cooked_AudioSample* cooked);
};
