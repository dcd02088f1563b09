// WAVE files as the audio samples keep them: a bounded walk over the RIFF chunks, the format and data of a
// file, and the in-process MS-ADPCM encoder the audio cooker uses. The bytes come from import folders and
// payload files, so every read is checked against the buffer: a short or oversized chunk ends the walk,
// it never reads past the end or loops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum eWaveFormatTag : uint16_t
{
    WAVE_FORMAT_PCM = 1,
    WAVE_FORMAT_MSADPCM = 2,
    WAVE_FORMAT_EXTENSIBLE = 0xFFFE,
};

// The first "fmt " chunk and the first "data" chunk of a file.
struct tWaveInfo
{
    bool m_bHasFormat = false;
    uint16_t m_uFormatTag = 0;
    uint16_t m_uChannels = 0;
    uint32_t m_ulSampleRate = 0;
    uint32_t m_ulByteRate = 0;
    uint16_t m_uBlockAlign = 0;
    uint16_t m_uBitsPerSample = 0;
    // The format an extensible header stands for (the first two bytes of its sub-format GUID), when the
    // GUID is one of the standard WAVE sub-formats; else 0.
    uint16_t m_uSubFormatTag = 0;
    // MS-ADPCM only.
    uint16_t m_uSamplesPerBlock = 0;
    std::vector<int16_t> m_aiCoefficients; // pairs

    bool m_bHasData = false;
    std::size_t m_uqDataOffset = 0;
    std::size_t m_uqDataSize = 0; // only the bytes present, when the chunk claims more
    bool m_bDataTruncated = false;
    bool m_bHasFact = false;
    uint32_t m_ulFactSamples = 0;

    // The tag, with an extensible header resolved to the format it stands for.
    uint16_t GetEffectiveFormat() const
    {
        return m_uFormatTag == WAVE_FORMAT_EXTENSIBLE ? m_uSubFormatTag : m_uFormatTag;
    }
};

// Walks the chunks from the start of the bytes: "RIFF" is stepped into (identifier, size and form type
// skipped), any other chunk is skipped with its padding. False, with the reason, when the bytes hold no
// "fmt " chunk or the one there is too short.
bool MXReadWaveInfo(const uint8_t* bytes, std::size_t length, tWaveInfo& info, std::string* error = nullptr);

// Whether the first "fmt " chunk says MS-ADPCM: tag 2, or the extensible tag with the MS-ADPCM sub-format.
// Whether the data is whole and playable as its headers describe it: the data chunk holds every byte it
// declares, a fact chunk counts no more samples than the data holds, and an MS-ADPCM format's channels,
// block size, samples per block and coefficients fit together. False with the reason otherwise.
bool MXCheckWaveData(const tWaveInfo& info, std::string* error);

bool MXIsMSADPCMWave(const uint8_t* bytes, std::size_t length);

// Encodes a PCM WAVE (8 or 16 bits, one or two channels) as an MS-ADPCM WAVE file with the standard seven
// predictors, a "fact" chunk holding the true sample count, and the final block filled with silence. False,
// with the reason, for anything else.
bool MXEncodeWaveToMSADPCM(const uint8_t* bytes, std::size_t length, std::vector<uint8_t>& out,
                           std::string* error = nullptr);
