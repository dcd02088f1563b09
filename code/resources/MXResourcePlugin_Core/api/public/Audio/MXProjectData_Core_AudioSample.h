// Audio samples as resources: the raw sample (named, cross-referenced by sounds), its payload (the
// imported WAVE file) and its cooked object (the MS-ADPCM WAVE file the audio subsystem plays). While the
// cooked part is bound, a playback record points into the cooked bytes; the raw sample and the cooked
// object both hold it, the cooked object owns it.
#pragma once

#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"

#include <cstdint>
#include <string>

struct MXAudioSamplePlayback
{
    std::string m_strName;
    const MXArray<uint8_t>* m_pData = nullptr; // the cooked object's bytes
};

class MXProjectData_Core_Raw_AudioSample : public MXXRefObject<MXProjectData_Core_Raw_AudioSample>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AudioSample)

    MXProjectData_Core_Raw_AudioSample() = default;
    MXProjectData_Core_Raw_AudioSample(const MXProjectData_Core_Raw_AudioSample&) = delete;
    MXProjectData_Core_Raw_AudioSample& operator=(const MXProjectData_Core_Raw_AudioSample&) = delete;

    std::string m_strName; // the resource name
    void* m_pRunResource = nullptr;
    void* m_pPayloadData = nullptr; // the payload while it is loaded
    // Not reflected: set by the binder while the cooked part is bound; owned by the cooked object.
    MXAudioSamplePlayback* m_pPlayback = nullptr;
    void* m_pReserved = nullptr;
};

struct MXProjectData_Core_Raw_AudioSample_Payload
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AudioSample_Payload)

    MXArray<uint8_t> m_aData; // a whole WAVE file
};

struct MXProjectData_Core_Cooked_AudioSample
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Cooked_AudioSample)

    MXProjectData_Core_Cooked_AudioSample() = default;
    // Frees a playback record still held.
    ~MXProjectData_Core_Cooked_AudioSample();
    MXProjectData_Core_Cooked_AudioSample(const MXProjectData_Core_Cooked_AudioSample&) = delete;
    MXProjectData_Core_Cooked_AudioSample& operator=(const MXProjectData_Core_Cooked_AudioSample&) = delete;

    MXProjectData_Core_Raw_AudioSample* m_pRawData = nullptr; // a cross-reference, not owned
    std::string m_strName;
    MXArray<uint8_t> m_acData; // an MS-ADPCM WAVE file
    // Not reflected: made by the binder, null until bound.
    MXAudioSamplePlayback* m_pPlayback = nullptr;
};
