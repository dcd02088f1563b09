// WAVE images as the OpenAL back end plays them: a bounded walk over the RIFF chunks of an image in memory
// that finds its format and its sound data. The record points into the image (the image must outlive it)
// and, once a sample is played, names the OpenAL buffer made from it. Images come from data files and
// movie streams, so every chunk is checked against the image: nothing is read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class MXProjectData_Core_Raw_AudioSample;

enum eAudioFormatTag : uint16_t
{
    AUDIO_FORMAT_PCM = 1,
    AUDIO_FORMAT_MSADPCM = 2,
    AUDIO_FORMAT_IEEE_FLOAT = 3,
    AUDIO_FORMAT_WMAUDIO2 = 0x0161,
    AUDIO_FORMAT_WMAUDIO3 = 0x0162,
    AUDIO_FORMAT_EXTENSIBLE = 0xFFFE,
};

// The fields of a WAVE format chunk, read from their little-endian offsets (a copy: the image gives no
// alignment). Fields a shorter chunk does not hold stay 0.
struct tAudioWaveFormat
{
    uint16_t m_uFormatTag = 0;
    uint16_t m_uChannels = 0;
    uint32_t m_ulSamplesPerSec = 0;
    uint32_t m_ulAvgBytesPerSec = 0;
    uint16_t m_uBlockAlign = 0;
    uint16_t m_uBitsPerSample = 0;
    uint16_t m_uExtraSize = 0;
    // Extensible: valid bits; MS-ADPCM: samples per block.
    uint16_t m_uSamples = 0;
    uint32_t m_ulChannelMask = 0;
    uint8_t m_aSubFormat[16] = {};

    // The tag, with an extensible format resolved through the first two bytes of its sub-format.
    uint16_t GetEffectiveTag() const
    {
        return m_uFormatTag == AUDIO_FORMAT_EXTENSIBLE
                   ? static_cast<uint16_t>(m_aSubFormat[0] | (m_aSubFormat[1] << 8))
                   : m_uFormatTag;
    }
};

struct MXOpenALWaveData
{
    static constexpr uint32_t kEndOfStream = 0x40;

    // A format copy the record made itself (extensible and xWMA formats).
    bool m_bOwnsFormat = false;
    bool m_bHasFormat = false;
    MXProjectData_Core_Raw_AudioSample* m_pSample = nullptr; // null for stream data
    tAudioWaveFormat m_Format;
    // The buffer: flags, bytes and where they are (inside the image).
    uint32_t m_ulFlags = 0;
    uint32_t m_ulAudioBytes = 0;
    const uint8_t* m_pAudioData = nullptr;
    std::vector<uint32_t> m_aulSeekTable; // xWMA packet table
    uint32_t m_ulSeekTableBytes = 0;
    uint32_t m_ulFormatSize = 0; // chunk sizes rounded up to even
    uint32_t m_ulDataSize = 0;
    // The "fact" chunk's count of sample frames: block formats pad their last block beyond it.
    bool m_bHasFact = false;
    uint32_t m_ulFactFrames = 0;
    // The OpenAL buffer made from the data on the current device; 0 until first played.
    uint32_t m_uBuffer = 0;
    // The sound bytes, kept by a record the back end loaded: a restart uploads them again even when the
    // sample's own bytes are gone.
    std::vector<uint8_t> m_aAudioCopy;
    std::string m_strSampleName; // for diagnostics: the sample itself may be gone

    // Forgets everything but the sample; never frees the image. The OpenAL buffer must be gone already.
    void Release();
    // Frames of sound in the buffer, 0 for formats without a fixed frame size; for MS-ADPCM at most the
    // "fact" count, the padding of the last block left out.
    uint32_t GetFrameCount() const;
};

class MXOpenALWaveHelper
{
public:
    // True when a format chunk and a data chunk were found. Warnings on channel "Audio".
    static bool GetWaveFormatFromMemory(const uint8_t* image, std::size_t size, MXOpenALWaveData* record);
};
