/*
 * Reads the chunks of a WAVE file held in memory, checks that its data fits its format, and
 * encodes PCM to MS-ADPCM. Parsing and format detection share one bounded chunk walk that hands
 * each chunk to a callback, and the parser collects what it finds in a tWaveInfo. Checking works
 * on that structure alone, so it has to be filled first. The encoder parses its input, splits it
 * by channel, cuts it into fixed-size blocks, tries every predictor for each channel of a block
 * and writes a complete WAVE file. Nothing is kept between calls.
 */
#include "Audio/MXWaveFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>

namespace
{
uint16_t ReadU16(const uint8_t* p)
{
    // Put together byte by byte, low byte first, so neither the alignment of p nor the byte order
    // of the machine matters. The bytes 0x02 0x01 give 0x0102.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ReadU32(const uint8_t* p)
{
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The array type admits only four-letter literals plus their terminator, and the terminator is not
// compared. The caller must have four readable bytes at p.
bool IsChunk(const uint8_t* p, const char (&id)[5])
{
    return std::memcmp(p, id, 4) == 0;
}

// The standard WAVE sub-format GUIDs differ only in their first two bytes, which hold the format tag.
constexpr std::array<uint8_t, 14> kSubFormatTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr std::size_t kExtensibleGuidOffset = 24;
// 24 + 16 = 40 bytes, the least a format chunk needs to hold the whole sub-format GUID.
constexpr std::size_t kExtensibleFormatSize = kExtensibleGuidOffset + 16;

// Needs 16 readable bytes. Returns 0 when the tail is not the standard one, because the first two
// bytes are then no format tag.
uint16_t SubFormatTag(const uint8_t* guid)
{
    if (std::memcmp(guid + 2, kSubFormatTail.data(), kSubFormatTail.size()) != 0)
        return 0;
    return ReadU16(guid);
}

// Points into the caller's buffer, so it is valid only as long as that buffer is.
struct tChunk
{
    const uint8_t* m_pId;
    std::size_t m_uqBody;      // offset of the chunk data
    std::size_t m_uqAvailable; // data bytes present (at most the declared size)
    uint32_t m_ulDeclared;
};

// Calls visit for each chunk until it answers false. Every step moves on by at least eight bytes and
// never past the end, so the walk ends for any input.
template <typename Visit> void WalkChunks(const uint8_t* bytes, std::size_t length, Visit&& visit)
{
    std::size_t position = 0;
    // position never exceeds length, so the unsigned subtraction cannot wrap. Fewer than eight
    // bytes left cannot hold a chunk header.
    while (length - position >= 8)
    {
        const uint8_t* header = bytes + position;
        const uint32_t declared = ReadU32(header + 4);
        if (IsChunk(header, "RIFF"))
        {
            if (length - position < 12)
                return;
            // Steps into the RIFF chunk instead of over it, past its id, size and form type, so
            // the chunks inside are visited directly. Its declared size is not used.
            position += 12;
            continue;
        }
        const std::size_t body = position + 8;
        // The declared size comes from the input and may be larger than what is there. Visitors
        // must keep to the available count when they read.
        const std::size_t available = std::min<std::size_t>(declared, length - body);
        if (!visit(tChunk{header, body, available, declared}))
            return;
        // Chunks start at even offsets, so an odd size is followed by one pad byte: a body at 20
        // with 5 bytes puts the next header at 26. The sum is 64 bits wide because a declared size
        // near 4 GiB could wrap a 32-bit size_t.
        const uint64_t next = static_cast<uint64_t>(body) + declared + (declared & 1u);
        if (next >= length)
            return;
        position = static_cast<std::size_t>(next);
    }
}

void SetError(std::string* error, const char* text)
{
    // Callers may pass null when they do not want the reason.
    if (error)
        *error = text;
}

// --- MS-ADPCM ---------------------------------------------------------------------------------------------

constexpr int32_t kAdaptationTable[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                          768, 614, 512, 409, 307, 230, 230, 230};
// Weights for the last two samples, in units of 1/256. The pair {512, -256} continues a straight
// line: after 100 and then 110 it predicts (110 * 512 - 100 * 256) >> 8 = 120. The encoder also
// writes this table into its format chunk, and a block names its pair by index, so the order
// matters.
constexpr int16_t kCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                         {240, 0}, {460, -208}, {392, -232}};
// The step is a divisor in EncodeChannel, so it must not fall to zero.
constexpr int32_t kMinimumDelta = 16;

int16_t Clamp16(int32_t value)
{
    return static_cast<int16_t>(
        std::clamp<int32_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// One channel of one block, encoded the way a decoder will follow it.
struct tChannelBlock
{
    uint8_t m_uPredictor = 0;
    int16_t m_iDelta = kMinimumDelta;
    int16_t m_iSample1 = 0; // the second sample of the block
    int16_t m_iSample2 = 0; // the first
    // One 4-bit code per element, in the low half of the byte. They are packed in pairs when the
    // block is written.
    std::vector<uint8_t> m_aNibbles;
    uint64_t m_uqSquaredError = 0;
};

// Needs at least two samples, because the first two are stored uncoded and start the prediction.
// The step must be positive and fit 16 bits, since its starting value goes into the block header.
tChannelBlock EncodeChannel(const int16_t* samples, std::size_t count, uint8_t predictor, int32_t delta)
{
    tChannelBlock block;
    block.m_uPredictor = predictor;
    block.m_iDelta = static_cast<int16_t>(delta);
    block.m_iSample2 = samples[0];
    block.m_iSample1 = samples[1];
    const int32_t c1 = kCoefficients[predictor][0];
    const int32_t c2 = kCoefficients[predictor][1];
    int32_t sample1 = block.m_iSample1;
    int32_t sample2 = block.m_iSample2;
    block.m_aNibbles.reserve(count - 2);
    for (std::size_t i = 2; i < count; ++i)
    {
        const int32_t prediction = (sample1 * c1 + sample2 * c2) >> 8;
        const int32_t error = samples[i] - prediction;
        // Rounds to the nearest step. Integer division cuts toward zero, so negative errors are
        // negated first to round the same way: with a step of 16, an error of 50 gives 58 / 16 = 3
        // and an error of -40 gives -(48 / 16) = -3.
        int32_t code = error >= 0 ? (error + delta / 2) / delta : -((-error + delta / 2) / delta);
        // A signed 4-bit code reaches from -8 to 7. A larger error is cut off here and left for
        // the following samples to make up, with a wider step.
        code = std::clamp(code, -8, 7);
        // The value a decoder will arrive at. The next prediction builds on it and not on the
        // source sample, since otherwise the two would drift apart.
        const int32_t decoded = Clamp16(prediction + code * delta);
        const int64_t difference = static_cast<int64_t>(samples[i]) - decoded;
        block.m_uqSquaredError += static_cast<uint64_t>(difference * difference);
        // Keeps the low four bits in two's complement, so -3 becomes 13. The adaptation table is
        // indexed by the same form.
        block.m_aNibbles.push_back(static_cast<uint8_t>(code & 0x0F));
        // Table values are factors in 1/256: small codes shrink the step to about 0.9 of its size,
        // large ones widen it up to three times. Code 4 with a step of 100 gives (307 * 100) >> 8
        // = 119.
        delta = std::max(kMinimumDelta, (kAdaptationTable[code & 0x0F] * delta) >> 8);
        sample2 = sample1;
        sample1 = decoded;
    }
    return block;
}

// Tries every predictor with a starting step taken from its first prediction errors; keeps the closest.
tChannelBlock EncodeChannelBest(const int16_t* samples, std::size_t count)
{
    tChannelBlock best;
    bool haveBest = false;
    for (uint8_t predictor = 0; predictor < 7; ++predictor)
    {
        const int32_t c1 = kCoefficients[predictor][0];
        const int32_t c2 = kCoefficients[predictor][1];
        int64_t sum = 0;
        std::size_t taken = 0;
        // Measures up to four errors against the source samples themselves, as no decoded ones
        // exist yet.
        for (std::size_t i = 2; i < count && taken < 4; ++i, ++taken)
            sum += std::abs(samples[i] - ((samples[i - 1] * c1 + samples[i - 2] * c2) >> 8));
        // Half the mean error: errors of 100, 200, 300 and 400 give 1000 / 4 / 2 = 125. With only
        // two samples there is no error to measure, and the smallest step is used.
        int64_t delta = taken ? sum / static_cast<int64_t>(taken) / 2 : kMinimumDelta;
        // The upper limit is there because the block header stores the step as a signed 16-bit
        // number.
        delta = std::clamp<int64_t>(delta, kMinimumDelta, std::numeric_limits<int16_t>::max());
        tChannelBlock candidate = EncodeChannel(samples, count, predictor, static_cast<int32_t>(delta));
        // On a tie the earlier predictor stays, so silence ends up with predictor 0.
        if (!haveBest || candidate.m_uqSquaredError < best.m_uqSquaredError)
        {
            best = std::move(candidate);
            haveBest = true;
        }
    }
    return best;
}

void PutU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    PutU16(out, static_cast<uint16_t>(value));
    PutU16(out, static_cast<uint16_t>(value >> 16));
}

void PutId(std::vector<uint8_t>& out, const char (&id)[5])
{
    out.insert(out.end(), id, id + 4);
}
} // namespace

// Succeeds once a format chunk of at least 16 bytes is found. A missing or shortened data chunk is
// only recorded in info, for the caller or MXCheckWaveData to judge.
bool MXReadWaveInfo(const uint8_t* bytes, std::size_t length, tWaveInfo& info, std::string* error)
{
    info = tWaveInfo();
    // With length 0 the walk visits nothing, so null input ends as a missing format chunk.
    if (!bytes)
        length = 0;
    bool formatTooShort = false;
    WalkChunks(
        bytes, length,
        [&](const tChunk& chunk)
        {
            const uint8_t* body = bytes + chunk.m_uqBody;
            if (IsChunk(chunk.m_pId, "fmt ") && !info.m_bHasFormat && !formatTooShort)
            {
                if (chunk.m_uqAvailable < 16)
                {
                    // Remembered so that a later format chunk is not taken in its place. The walk
                    // still goes on through the other chunks.
                    formatTooShort = true;
                    return true;
                }
                info.m_bHasFormat = true;
                info.m_uFormatTag = ReadU16(body);
                info.m_uChannels = ReadU16(body + 2);
                info.m_ulSampleRate = ReadU32(body + 4);
                info.m_ulByteRate = ReadU32(body + 8);
                info.m_uBlockAlign = ReadU16(body + 12);
                info.m_uBitsPerSample = ReadU16(body + 14);
                if (info.m_uFormatTag == WAVE_FORMAT_EXTENSIBLE &&
                    chunk.m_uqAvailable >= kExtensibleFormatSize)
                    info.m_uSubFormatTag = SubFormatTag(body + kExtensibleGuidOffset);
                // Extensible MS-ADPCM, as ffmpeg and sox write it: the union after the extra size holds the
                // valid bits (4), and the codec's own fields follow the sub-format: samples per block,
                // the coefficient count and the pairs. Without them, the block size gives the samples
                // per block and the codec's standard seven pairs stand.
                if (info.m_uSubFormatTag == WAVE_FORMAT_MSADPCM)
                {
                    // Offsets from here: samples per block at 40, coefficient count at 42, pairs
                    // from 44. Without the first field, a mono block of 256 bytes gives (256 - 7)
                    // * 2 + 2 = 500 samples.
                    const std::size_t codec = kExtensibleFormatSize;
                    if (chunk.m_uqAvailable >= codec + 2)
                        info.m_uSamplesPerBlock = ReadU16(body + codec);
                    else if (info.m_uChannels >= 1 && info.m_uChannels <= 2 &&
                             info.m_uBlockAlign > 7 * info.m_uChannels)
                        info.m_uSamplesPerBlock = static_cast<uint16_t>(
                            (info.m_uBlockAlign - 7 * info.m_uChannels) * 2 / info.m_uChannels + 2);
                    const std::size_t pairs = codec + 4;
                    const std::size_t count = chunk.m_uqAvailable >= pairs ? ReadU16(body + codec + 2) : 0;
                    // A count larger than the pairs that fit in the chunk is not trimmed: the
                    // standard table replaces the whole list.
                    if (count && count <= (chunk.m_uqAvailable - pairs) / 4)
                        for (std::size_t i = 0; i < count * 2; ++i)
                            info.m_aiCoefficients.push_back(
                                static_cast<int16_t>(ReadU16(body + pairs + i * 2)));
                    else
                        for (const auto& pair : kCoefficients)
                            info.m_aiCoefficients.insert(info.m_aiCoefficients.end(), {pair[0], pair[1]});
                }
                // In the plain MS-ADPCM layout the samples per block are at 18, the coefficient
                // count at 20 and the pairs from 22, so 22 bytes are the least that holds the
                // fixed fields.
                if (info.m_uFormatTag == WAVE_FORMAT_MSADPCM && chunk.m_uqAvailable >= 22)
                {
                    info.m_uSamplesPerBlock = ReadU16(body + 18);
                    // Here the count is trimmed to the pairs present. A chunk of 50 bytes has room
                    // for (50 - 22) / 4 = 7.
                    const std::size_t coefficientCount =
                        std::min<std::size_t>(ReadU16(body + 20), (chunk.m_uqAvailable - 22) / 4);
                    for (std::size_t i = 0; i < coefficientCount * 2; ++i)
                        info.m_aiCoefficients.push_back(static_cast<int16_t>(ReadU16(body + 22 + i * 2)));
                }
            }
            else if (IsChunk(chunk.m_pId, "data") && !info.m_bHasData)
            {
                info.m_bHasData = true;
                info.m_uqDataOffset = chunk.m_uqBody;
                // Records the bytes present and not the declared size, so offset plus size stays
                // inside the buffer. The flag below remembers that the two differed.
                info.m_uqDataSize = chunk.m_uqAvailable;
                info.m_bDataTruncated = chunk.m_uqAvailable < chunk.m_ulDeclared;
            }
            else if (IsChunk(chunk.m_pId, "fact") && !info.m_bHasFact && chunk.m_uqAvailable >= 4)
            {
                info.m_bHasFact = true;
                info.m_ulFactSamples = ReadU32(body);
            }
            return true;
        });
    // Tells a format chunk that was too short from one that is absent, so that the message fits.
    if (formatTooShort && !info.m_bHasFormat)
    {
        SetError(error, "the format chunk is shorter than 16 bytes");
        return false;
    }
    if (!info.m_bHasFormat)
    {
        SetError(error, "no format chunk");
        return false;
    }
    return true;
}

// Needs an info filled by MXReadWaveInfo. For MS-ADPCM and PCM it works out how many samples per
// channel the data holds and compares that with the fact chunk.
bool MXCheckWaveData(const tWaveInfo& info, std::string* error)
{
    // Returns false after storing the text, so each check can report and leave in one statement.
    const auto fail = [&](std::string text)
    {
        if (error)
            *error = std::move(text);
        return false;
    };
    if (!info.m_bHasData)
        return fail("no data chunk");
    if (info.m_bDataTruncated)
        return fail("the data chunk is cut short: " + std::to_string(info.m_uqDataSize) +
                    " bytes are there of the ones its header gives");
    uint64_t samples = 0;
    const uint16_t format = info.GetEffectiveFormat();
    if (format == WAVE_FORMAT_MSADPCM)
    {
        const uint32_t channels = info.m_uChannels;
        if (channels < 1 || channels > 2)
            return fail("MS-ADPCM holds one or two channels, not " + std::to_string(channels));
        // Each channel's block header takes 7 bytes: predictor 1, step 2, two samples 4. A block
        // has to be larger than its headers, which also keeps the unsigned subtraction below from
        // wrapping.
        if (info.m_uBlockAlign <= 7 * channels)
            return fail("the MS-ADPCM block size " + std::to_string(info.m_uBlockAlign) +
                        " cannot hold the block headers");
        // Every byte after the headers holds two codes, shared among the channels, and the headers
        // add two samples for each channel. A stereo block of 1024 bytes gives (1024 - 14) * 2 / 2
        // + 2 = 1012.
        const uint32_t perBlock = (info.m_uBlockAlign - 7 * channels) * 2 / channels + 2;
        if (info.m_uSamplesPerBlock != perBlock)
            return fail("the MS-ADPCM format gives " + std::to_string(info.m_uSamplesPerBlock) +
                        " samples per block where its block size holds " + std::to_string(perBlock));
        if (info.m_aiCoefficients.empty())
            return fail("the MS-ADPCM format has no coefficients");
        // A last block cut short still holds its header and the samples of its whole bytes.
        const uint64_t whole = info.m_uqDataSize / info.m_uBlockAlign;
        const uint64_t rest = info.m_uqDataSize % info.m_uBlockAlign;
        // For mono blocks of 256 bytes, 600 data bytes are two whole blocks and 88 bytes more: 2 *
        // 500 + (88 - 7) * 2 + 2 = 1164 samples. A rest no longer than the headers adds nothing.
        samples = whole * perBlock + (rest > 7 * channels ? (rest - 7 * channels) * 2 / channels + 2 : 0);
    }
    else if (format == WAVE_FORMAT_PCM && info.m_uChannels != 0 && info.m_uBitsPerSample >= 8)
    {
        // Samples are counted per channel, as for MS-ADPCM: 1000 bytes of 16-bit stereo give 250.
        // The conditions above keep the divisor from being zero.
        samples = info.m_uqDataSize / (static_cast<uint64_t>(info.m_uBitsPerSample / 8) * info.m_uChannels);
    }
    else
    {
        // Other formats pass without a length check, because their sample count is not worked out
        // here.
        return true;
    }
    // Only a larger count is refused. A smaller one is normal, because the last MS-ADPCM block may
    // be filled up beyond the true end.
    if (info.m_bHasFact && info.m_ulFactSamples > samples)
        return fail("the fact chunk gives " + std::to_string(info.m_ulFactSamples) +
                    " samples, the data holds " + std::to_string(samples));
    return true;
}

// Looks at the format tag alone. Whether the data is whole is for MXCheckWaveData to say.
bool MXIsMSADPCMWave(const uint8_t* bytes, std::size_t length)
{
    if (!bytes)
        return false;
    bool answer = false;
    WalkChunks(bytes, length,
               [&](const tChunk& chunk)
               {
                   if (!IsChunk(chunk.m_pId, "fmt "))
                       return true;
                   // The first format chunk decides; one too short to hold its tag says no.
                   const uint8_t* body = bytes + chunk.m_uqBody;
                   if (chunk.m_uqAvailable >= 2)
                   {
                       const uint16_t tag = ReadU16(body);
                       if (tag == WAVE_FORMAT_MSADPCM)
                           answer = true;
                       else if (tag == WAVE_FORMAT_EXTENSIBLE && chunk.m_uqAvailable >= kExtensibleFormatSize)
                           answer = SubFormatTag(body + kExtensibleGuidOffset) == WAVE_FORMAT_MSADPCM;
                   }
                   // Ends the walk, so later format chunks have no say. MXReadWaveInfo also lets
                   // the first one decide.
                   return false;
               });
    return answer;
}

// On success out holds a complete WAVE file. All checks come before the first byte is written, so
// on failure out is empty.
bool MXEncodeWaveToMSADPCM(const uint8_t* bytes, std::size_t length, std::vector<uint8_t>& out,
                           std::string* error)
{
    out.clear();
    tWaveInfo info;
    if (!MXReadWaveInfo(bytes, length, info, error))
        return false;
    if (info.GetEffectiveFormat() != WAVE_FORMAT_PCM)
    {
        SetError(error, "the samples are not PCM");
        return false;
    }
    if (info.m_uChannels < 1 || info.m_uChannels > 2)
    {
        SetError(error, "MS-ADPCM holds one or two channels");
        return false;
    }
    if (info.m_uBitsPerSample != 8 && info.m_uBitsPerSample != 16)
    {
        SetError(error, "only 8- and 16-bit PCM is encoded");
        return false;
    }
    if (info.m_ulSampleRate == 0)
    {
        SetError(error, "the sample rate is 0");
        return false;
    }
    if (!info.m_bHasData)
    {
        SetError(error, "no data chunk");
        return false;
    }

    const uint32_t channels = info.m_uChannels;
    const std::size_t bytesPerSample = info.m_uBitsPerSample / 8;
    // A frame is one sample of every channel. An incomplete one at the end is dropped: 10 bytes of
    // 16-bit stereo give 2 frames.
    const std::size_t frames = info.m_uqDataSize / (bytesPerSample * channels);
    // The fact chunk stores this count in 32 bits.
    if (frames > std::numeric_limits<uint32_t>::max())
    {
        SetError(error, "too many samples");
        return false;
    }
    const uint8_t* data = bytes + info.m_uqDataOffset;
    std::vector<std::vector<int16_t>> samples(channels, std::vector<int16_t>(frames));
    for (std::size_t frame = 0; frame < frames; ++frame)
    {
        for (uint32_t channel = 0; channel < channels; ++channel)
        {
            const uint8_t* p = data + (frame * channels + channel) * bytesPerSample;
            // 8-bit WAVE samples are unsigned around 128, so 0 becomes -32768, 128 becomes 0 and
            // 255 becomes 32512. 16-bit samples are already signed.
            samples[channel][frame] = bytesPerSample == 1 ? static_cast<int16_t>((p[0] - 128) * 256)
                                                          : static_cast<int16_t>(ReadU16(p));
        }
    }

    // The customary block sizes: 256 bytes per channel up to 11 kHz, doubling with the rate up to 1 KiB.
    const uint32_t scale = std::clamp<uint32_t>(info.m_ulSampleRate / 11025, 1, 4);
    const uint32_t blockAlign = 256 * channels * scale;
    // The same count that MXCheckWaveData works out from the block size. At 44100 Hz, mono gives
    // (1024 - 7) * 8 / 4 + 2 = 2036, and stereo with 2048 bytes gives 2036 as well.
    const uint32_t samplesPerBlock = (blockAlign - 7 * channels) * 8 / (4 * channels) + 2;
    // Rounded up, so 2037 frames at 2036 per block need two blocks. No frames give no blocks, and
    // the result is a file with an empty data chunk.
    const std::size_t blockCount = (frames + samplesPerBlock - 1) / samplesPerBlock;
    const uint64_t dataSize = static_cast<uint64_t>(blockCount) * blockAlign;
    constexpr uint32_t kFormatSize = 50;
    // Counts everything after the RIFF id and size: the form type, the format and fact chunks, the
    // data header and the data. Those first eight bytes are added again when space is reserved.
    // The data size is a multiple of 256, so no pad byte is needed.
    const uint64_t riffSize = 4 + (8 + kFormatSize) + (8 + 4) + 8 + dataSize;
    // The data size is part of this sum, so passing here means that both 32-bit size fields can
    // hold their values.
    if (riffSize > std::numeric_limits<uint32_t>::max())
    {
        SetError(error, "the encoded file would exceed 4 GiB");
        return false;
    }

    out.reserve(static_cast<std::size_t>(riffSize + 8));
    PutId(out, "RIFF");
    PutU32(out, static_cast<uint32_t>(riffSize));
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    PutU32(out, kFormatSize);
    PutU16(out, WAVE_FORMAT_MSADPCM);
    PutU16(out, static_cast<uint16_t>(channels));
    PutU32(out, info.m_ulSampleRate);
    // Average bytes per second, rounded down: 44100 * 1024 / 2036 = 22179 for mono. The product is
    // taken in 64 bits because a high rate could overflow 32.
    PutU32(out,
           static_cast<uint32_t>(static_cast<uint64_t>(info.m_ulSampleRate) * blockAlign / samplesPerBlock));
    PutU16(out, static_cast<uint16_t>(blockAlign));
    PutU16(out, 4);
    // Samples per block and coefficient count take 2 bytes each and the seven pairs 28, 32 in all.
    // With the 16 basic bytes and this field itself, that makes the 50 of kFormatSize.
    PutU16(out, 32); // extra format bytes
    PutU16(out, static_cast<uint16_t>(samplesPerBlock));
    PutU16(out, 7);
    for (const auto& pair : kCoefficients)
    {
        PutU16(out, static_cast<uint16_t>(pair[0]));
        PutU16(out, static_cast<uint16_t>(pair[1]));
    }
    PutId(out, "fact");
    PutU32(out, 4);
    // The true number of frames, without the silence that fills the last block.
    PutU32(out, static_cast<uint32_t>(frames));
    PutId(out, "data");
    PutU32(out, static_cast<uint32_t>(dataSize));

    std::vector<int16_t> blockSamples(samplesPerBlock);
    std::vector<tChannelBlock> encoded(channels);
    for (std::size_t block = 0; block < blockCount; ++block)
    {
        const std::size_t first = block * samplesPerBlock;
        // With 2500 frames and 2036 per block, the second block takes 464 and leaves 1572 samples
        // of silence.
        const std::size_t taken = std::min<std::size_t>(samplesPerBlock, frames - first);
        for (uint32_t channel = 0; channel < channels; ++channel)
        {
            // The last block is filled up with silence; the fact chunk gives the true length.
            std::fill(blockSamples.begin(), blockSamples.end(), int16_t(0));
            std::copy_n(samples[channel].begin() + static_cast<std::ptrdiff_t>(first), taken,
                        blockSamples.begin());
            // All channels are encoded before any byte of the block is written, because the layout
            // below interleaves them.
            encoded[channel] = EncodeChannelBest(blockSamples.data(), samplesPerBlock);
        }
        // Each header field is written for all channels before the next field follows. The order
        // is predictor, step, second sample, first sample.
        for (uint32_t channel = 0; channel < channels; ++channel)
            out.push_back(encoded[channel].m_uPredictor);
        for (uint32_t channel = 0; channel < channels; ++channel)
            PutU16(out, static_cast<uint16_t>(encoded[channel].m_iDelta));
        for (uint32_t channel = 0; channel < channels; ++channel)
            PutU16(out, static_cast<uint16_t>(encoded[channel].m_iSample1));
        for (uint32_t channel = 0; channel < channels; ++channel)
            PutU16(out, static_cast<uint16_t>(encoded[channel].m_iSample2));
        // Nibbles in time order, channels interleaved, the high nibble first.
        const std::size_t nibbleCount = static_cast<std::size_t>(samplesPerBlock - 2) * channels;
        for (std::size_t i = 0; i < nibbleCount; i += 2)
        {
            // Code i belongs to channel i % channels at time i / channels. In stereo a byte holds
            // the first channel in its high half and the second in its low half, while in mono it
            // holds two successive samples.
            const uint8_t high = encoded[i % channels].m_aNibbles[i / channels];
            const uint8_t low = encoded[(i + 1) % channels].m_aNibbles[(i + 1) / channels];
            out.push_back(static_cast<uint8_t>((high << 4) | low));
        }
    }
    return true;
}
