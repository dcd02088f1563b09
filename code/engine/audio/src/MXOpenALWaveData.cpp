/*
 * Parses a WAVE image in memory into a record of format, audio bytes, frame limit and seek table,
 * and computes the sound's length in frames. GetWaveFormatFromMemory walks the chunks in file
 * order, passes format chunks to ReadFormat, and succeeds as soon as both a format and audio data
 * are known. The audio is not copied: the record points into the image, which must stay in memory
 * as long as that pointer is used. GetFrameCount then works from the fields the parser filled in.
 */
#include "Audio/MXOpenALWaveData.h"

#include "Foundation/MXError.h"

#include <cstring>

namespace
{
// Packs the letters lowest byte first, the order Read32 uses, so an id read from the image
// compares directly. The array of five admits exactly four letters and the terminator.
constexpr uint32_t FourCC(const char (&text)[5])
{
    return static_cast<uint32_t>(text[0]) | (static_cast<uint32_t>(text[1]) << 8) |
           (static_cast<uint32_t>(text[2]) << 16) | (static_cast<uint32_t>(text[3]) << 24);
}

// Built byte by byte, so it works at odd addresses and on any host byte order. The caller checks
// the bounds, as for Read32.
uint16_t Read16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}
uint32_t Read32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

// The format chunk's minimum sizes: the common part, with the extra-size field, and the extensible form.
constexpr uint32_t kPlainFormatBytes = 16;
constexpr uint32_t kExFormatBytes = 18;
constexpr uint32_t kExtensibleFormatBytes = 40;

// Needs at least 16 bytes of payload. Fields beyond those are read only when the size covers them
// and otherwise stay zero.
void ReadCommonFormat(const uint8_t* payload, uint32_t size, tAudioWaveFormat& format)
{
    format = {};
    format.m_uFormatTag = Read16(payload);
    format.m_uChannels = Read16(payload + 2);
    format.m_ulSamplesPerSec = Read32(payload + 4);
    format.m_ulAvgBytesPerSec = Read32(payload + 8);
    format.m_uBlockAlign = Read16(payload + 12);
    format.m_uBitsPerSample = Read16(payload + 14);
    if (size >= kExFormatBytes)
        format.m_uExtraSize = Read16(payload + 16);
    // Two more bytes must be present and also be announced by the extra-size field.
    if (size >= kExFormatBytes + 2 && format.m_uExtraSize >= 2)
        format.m_uSamples = Read16(payload + 18);
}

// False, with a warning, when the format chunk is too short for what its tag says it holds.
bool ReadFormat(const uint8_t* payload, uint32_t size, MXOpenALWaveData& record)
{
    // The tag alone takes two bytes, and it decides how much more is needed.
    if (size < 2)
    {
        MXWarningOn("Audio", "The wav-file has a format chunk of %u bytes", size);
        return false;
    }
    const uint16_t tag = Read16(payload);
    const uint32_t needed = tag == AUDIO_FORMAT_EXTENSIBLE ? kExtensibleFormatBytes
                            : (tag == AUDIO_FORMAT_WMAUDIO2 || tag == AUDIO_FORMAT_WMAUDIO3)
                                ? kExFormatBytes
                                : kPlainFormatBytes;
    if (size < needed)
    {
        MXWarningOn("Audio", "The wav-file's format chunk (tag %#x) has %u bytes, at least %u are needed",
                    tag, size, needed);
        return false;
    }
    if (tag == AUDIO_FORMAT_EXTENSIBLE)
    {
        ReadCommonFormat(payload, size, record.m_Format);
        record.m_Format.m_uSamples = Read16(payload + 18);
        record.m_Format.m_ulChannelMask = Read32(payload + 20);
        // Ends at byte 40, exactly the minimum size checked above.
        std::memcpy(record.m_Format.m_aSubFormat, payload + 24, 16);
        // MS-ADPCM keeps its valid bits (4) in the union; its samples per block follow the sub-format, or
        // come from the block size when the chunk ends there.
        if (record.m_Format.GetEffectiveTag() == AUDIO_FORMAT_MSADPCM)
        {
            // Each channel's 7-byte block header holds two samples, and every further byte holds
            // two more. Example: mono with 256-byte blocks gives 249 * 2 + 2 = 500, stereo gives
            // 242 * 2 / 2 + 2 = 244.
            const tAudioWaveFormat& format = record.m_Format;
            if (size >= kExtensibleFormatBytes + 2)
                record.m_Format.m_uSamples = Read16(payload + kExtensibleFormatBytes);
            else if (format.m_uChannels >= 1 && format.m_uChannels <= 2 &&
                     format.m_uBlockAlign > 7 * format.m_uChannels)
                record.m_Format.m_uSamples = static_cast<uint16_t>(
                    (format.m_uBlockAlign - 7 * format.m_uChannels) * 2 / format.m_uChannels + 2);
            else
                record.m_Format.m_uSamples = 0;
        }
        record.m_bOwnsFormat = true;
    }
    else if (tag == AUDIO_FORMAT_WMAUDIO2 || tag == AUDIO_FORMAT_WMAUDIO3)
    {
        // Passing 18 as the size keeps the reader off any codec bytes that follow the extra-size
        // field.
        ReadCommonFormat(payload, kExFormatBytes, record.m_Format);
        record.m_Format.m_uExtraSize = 0;
        record.m_Format.m_uSamples = 0;
        record.m_bOwnsFormat = true;
    }
    else
    {
        // The first plain format stays; a later plain one is ignored.
        if (record.m_bHasFormat)
            return true;
        ReadCommonFormat(payload, size, record.m_Format);
        record.m_bOwnsFormat = false;
    }
    // Chunks are padded to even length, so 17 bytes count as 18.
    record.m_ulFormatSize = size + (size & 1u);
    record.m_bHasFormat = true;
    return true;
}
} // namespace

void MXOpenALWaveData::Release()
{
    // The link to the sample is the one thing that outlives the reset.
    MXProjectData_Core_Raw_AudioSample* sample = m_pSample;
    *this = MXOpenALWaveData{};
    m_pSample = sample;
}

uint32_t MXOpenALWaveData::GetFrameCount() const
{
    const uint16_t tag = m_Format.GetEffectiveTag();
    if (m_Format.m_uBlockAlign == 0)
        return 0;
    // An incomplete last frame is dropped. Example: 176400 bytes of 16-bit stereo, 4 bytes per
    // frame, are 44100 frames.
    if (tag == AUDIO_FORMAT_PCM || tag == AUDIO_FORMAT_IEEE_FLOAT)
        return m_ulAudioBytes / m_Format.m_uBlockAlign;
    if (tag == AUDIO_FORMAT_MSADPCM)
    {
        // Only whole blocks count. Example: 10 blocks of 500 samples are 5000 frames; a fact value
        // of 4800 shortens that, while one of 6000 changes nothing.
        const uint32_t blocks = (m_ulAudioBytes / m_Format.m_uBlockAlign) * m_Format.m_uSamples;
        return m_bHasFact && m_ulFactFrames < blocks ? m_ulFactFrames : blocks;
    }
    return 0;
}

// Does not clear the record: a format or fact flag left from earlier use would make the new plain
// format or fact chunk be ignored, so pass a fresh or released one. On false, the record may be
// partly filled.
bool MXOpenALWaveHelper::GetWaveFormatFromMemory(const uint8_t* image, std::size_t size,
                                                 MXOpenALWaveData* record)
{
    // Leading bytes of value 1 are skipped, and the chunks are read from behind them.
    std::size_t position = 0;
    while (position < size && image[position] == 1)
        ++position;
    if (!record || !image || position >= size)
        return false;

    bool hasData = false;
    while (position < size)
    {
        // A chunk header that does not fit is not read: the image ends here.
        if (size - position < 8)
            break;
        const uint32_t id = Read32(image + position);
        const uint32_t chunkSize = Read32(image + position + 4);
        const std::size_t payloadAt = position + 8;
        if (id == FourCC("RIFF"))
        {
            // Steps over id, size and form type only, so the chunks inside are visited next. The
            // size in this header is not used.
            position += 12;
            continue;
        }
        // 64-bit offsets: a size near 4 GiB cannot wrap the next position back into the image.
        const std::size_t next = payloadAt + chunkSize + (chunkSize & 1u);
        // At least 8 bytes were left, so payloadAt is not beyond size and the subtraction cannot
        // wrap.
        const bool fits = chunkSize <= size - payloadAt;
        const uint8_t* payload = image + payloadAt;

        if (id == FourCC("fmt "))
        {
            if (!fits)
            {
                MXWarningOn("Audio", "The wav-file's format chunk reaches past the end of the file");
                return false;
            }
            if (!ReadFormat(payload, chunkSize, *record))
                return false;
            // The format may also come after the data; then the record is complete here.
            if (hasData)
                return true;
        }
        else if (id == FourCC("data"))
        {
            if (hasData)
            {
                MXWarningOn("Audio",
                            "The wav-file had two 'data-chunks'. Such formats are not supported. Please "
                            "save the file in a more standard way!'");
                return false;
            }
            if (!fits)
            {
                MXWarningOn("Audio", "The wav-file's data chunk claims %u bytes, only %u are there",
                            chunkSize, static_cast<uint32_t>(size - payloadAt));
                return false;
            }
            // The pad byte after odd data plays with the sound, when the image holds it.
            const uint32_t rounded = chunkSize + (chunkSize & 1u);
            // Example: a chunk of 5 bytes gives 6 when the image has a sixth, otherwise 5.
            const uint32_t bytes = rounded <= size - payloadAt ? rounded : chunkSize;
            record->m_pAudioData = payload;
            record->m_ulAudioBytes = bytes;
            record->m_ulDataSize = bytes;
            record->m_ulFlags = MXOpenALWaveData::kEndOfStream;
            hasData = true;
            // Chunks after this point are not read, so with the format first, fact and seek table
            // count only if they come before the data.
            if (record->m_bHasFormat)
                return true;
        }
        else if (id == FourCC("fact"))
        {
            // The first whole one counts; its frames end the sound before the last block's padding.
            if (fits && chunkSize >= 4 && !record->m_bHasFact)
            {
                record->m_bHasFact = true;
                record->m_ulFactFrames = Read32(payload);
            }
        }
        else if (id == FourCC("spil"))
        {
            if (record->m_bHasFormat && hasData)
                return true;
        }
        else if (id == FourCC("dpds"))
        {
            if (!fits)
            {
                MXWarningOn("Audio", "The wav-file's seek table reaches past the end of the file");
                return false;
            }
            // Bytes beyond the last whole entry are dropped: 10 bytes give 2 entries and a table
            // size of 8.
            const uint32_t count = chunkSize / 4;
            record->m_aulSeekTable.resize(count);
            for (uint32_t i = 0; i < count; ++i)
                record->m_aulSeekTable[i] = Read32(payload + 4 * i);
            record->m_ulSeekTableBytes = 4 * count;
        }
        else if (id != FourCC("seek") && id != FourCC("smpl") && id != FourCC("wsmp"))
        {
            // The id's bytes back in file order, with a terminator for printing. An unknown chunk
            // only causes the warning; reading goes on with the next one.
            const char text[5] = {static_cast<char>(id), static_cast<char>(id >> 8),
                                  static_cast<char>(id >> 16), static_cast<char>(id >> 24), 0};
            MXWarningOn(
                "Audio",
                "Not Used RIFF data, fourcc-code: %s, dataLength: %i! ABORT READING! (If this is happening "
                "over and over again, probably the music chunks are broken) \n'.",
                text, static_cast<int>(chunkSize + (chunkSize & 1u)));
        }
        position = next;
    }
    // The image ended before both a format and data were found.
    return false;
}
