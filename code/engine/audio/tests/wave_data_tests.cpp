// The RIFF walk on images written byte by byte from the WAVE layout: where it succeeds, what it points
// at, and the damaged images it must refuse without reading past their end.
#include "Audio/MXOpenALWaveData.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Builds an image by appending; each step returns the image itself so that calls can be chained.
// Sizes are written as given and not checked against what follows, which is how the damaged images
// are made. A parsed record points into m_aBytes, so the image must stay alive and must not grow
// while the record is in use.
struct tImage
{
    std::vector<uint8_t> m_aBytes;

    tImage& Bytes(std::initializer_list<uint8_t> bytes)
    {
        m_aBytes.insert(m_aBytes.end(), bytes);
        return *this;
    }
    // Reads exactly four characters and writes no terminator; a shorter id would be read past its
    // end.
    tImage& Id(const char* id)
    {
        return Bytes({uint8_t(id[0]), uint8_t(id[1]), uint8_t(id[2]), uint8_t(id[3])});
    }
    // Low byte first, as RIFF requires: 0x0161 becomes 61 01. Bits above the sixteenth are
    // dropped.
    tImage& U16(uint32_t v) { return Bytes({uint8_t(v), uint8_t(v >> 8)}); }
    tImage& U32(uint32_t v)
    {
        return Bytes({uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    }
    // The RIFF size stays 0 in every image, including those that must parse, so the walk has to go
    // by the length of the buffer.
    tImage& Riff() { return Id("RIFF").U32(0).Id("WAVE"); }
    // "fmt " of 16-bit PCM: 1 channel, 22050 Hz.
    tImage& PcmFormat() { return Id("fmt ").U32(16).U16(1).U16(1).U32(22050).U32(44100).U16(2).U16(16); }
    // Adds no pad byte for an odd size, unlike Chunk. The odd data chunks further down are written
    // by hand for that reason.
    tImage& Data(uint32_t size, uint8_t fill = 0x11)
    {
        Id("data").U32(size);
        m_aBytes.insert(m_aBytes.end(), size, fill);
        return *this;
    }
    // The header keeps the odd size while the body is rounded up: a size of 5 is followed by 6
    // bytes.
    tImage& Chunk(const char* id, uint32_t size)
    {
        Id(id).U32(size);
        m_aBytes.insert(m_aBytes.end(), size + (size & 1), 0);
        return *this;
    }
    bool Parse(MXOpenALWaveData& record) const
    {
        return MXOpenALWaveHelper::GetWaveFormatFromMemory(m_aBytes.data(), m_aBytes.size(), &record);
    }
};
} // namespace

TEST(WaveData, CanonicalPcmPointsIntoTheImage)
{
    tImage image;
    image.Riff().PcmFormat().Data(8);
    // 12 bytes of RIFF header, 8 + 16 of format, 8 of data header and 8 of data. The samples
    // therefore start at 12 + 24 + 8 = 44.
    ASSERT_EQ(image.m_aBytes.size(), 52u);
    MXOpenALWaveData record;
    ASSERT_TRUE(image.Parse(record));
    EXPECT_EQ(record.m_Format.m_uFormatTag, AUDIO_FORMAT_PCM);
    EXPECT_EQ(record.m_Format.m_uChannels, 1);
    EXPECT_EQ(record.m_Format.m_ulSamplesPerSec, 22050u);
    EXPECT_EQ(record.m_Format.m_uBitsPerSample, 16);
    EXPECT_FALSE(record.m_bOwnsFormat);
    EXPECT_EQ(record.m_pAudioData, image.m_aBytes.data() + 44);
    EXPECT_EQ(record.m_ulAudioBytes, 8u);
    EXPECT_EQ(record.m_ulFlags, MXOpenALWaveData::kEndOfStream);
    EXPECT_EQ(record.m_ulFormatSize, 16u);
    // One 16-bit channel takes 2 bytes per frame, so 8 bytes are 4 frames.
    EXPECT_EQ(record.GetFrameCount(), 4u);
}

TEST(WaveData, FormatAfterDataAndSkippedChunks)
{
    MXTestLogInterface log;
    tImage image;
    // The walk must step over the pad byte of the 5-byte LIST to land on "data", and must go on
    // after the data to find the format.
    image.Riff().Chunk("LIST", 5).Data(6).Id("fact").U32(4).U32(3).PcmFormat();
    MXOpenALWaveData record;
    ASSERT_TRUE(image.Parse(record));
    EXPECT_EQ(record.m_ulAudioBytes, 6u);
    EXPECT_EQ(record.m_Format.m_ulSamplesPerSec, 22050u);
    // One warning per unknown chunk; "seek"/"smpl"/"wsmp" pass silently and "fact" is read.
    EXPECT_EQ(log.Count(3, "fourcc-code: LIST"), 1);
    EXPECT_EQ(log.Count(3, "fourcc-code: fact"), 0);
    EXPECT_TRUE(record.m_bHasFact);
    EXPECT_EQ(record.m_ulFactFrames, 3u);
}

// Two mono MS-ADPCM blocks of 256 bytes hold 2 x 500 frames; the fact chunk says 700 are sound.
TEST(WaveData, AnMsAdpcmSoundEndsAtItsFactCountNotAtItsPadding)
{
    const auto adpcm = [](bool fact, uint32_t frames)
    {
        tImage image;
        // The 20 bytes are the 16 common ones, an extra size of 2 and the samples per block. For a
        // mono block of 256 bytes that is (256 - 7) * 2 + 2 = 500.
        image.Riff().Id("fmt ").U32(20).U16(2).U16(1).U32(22050).U32(11155).U16(256).U16(4).U16(2).U16(500);
        if (fact)
            image.Id("fact").U32(4).U32(frames);
        return image.Data(512);
    };
    const struct
    {
        const char* m_szName;
        tImage m_Image;
        uint32_t m_ulFrames;
    } cases[] = {
        {"fact 700", adpcm(true, 700), 700},
        {"no fact", adpcm(false, 0), 1000},
        {"fact beyond the blocks", adpcm(true, 5000), 1000},
    };
    // The frame count is the smaller of the fact count and what the blocks hold, so 5000 is cut to
    // 2 * 500 = 1000.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        MXOpenALWaveData record;
        ASSERT_TRUE(c.m_Image.Parse(record));
        EXPECT_EQ(record.GetFrameCount(), c.m_ulFrames);
    }
}

TEST(WaveData, LeadingOnesAreSkipped)
{
    tImage image;
    image.Bytes({1, 1, 1}).Riff().PcmFormat().Data(4);
    MXOpenALWaveData record;
    ASSERT_TRUE(image.Parse(record));
    // The 3 skipped bytes shift the usual offset of 44 to 47.
    EXPECT_EQ(record.m_pAudioData, image.m_aBytes.data() + 47);
}

TEST(WaveData, ExtensibleAndXwmaFormatsAreCopied)
{
    tImage ext;
    // The tag 0xFFFE defers to the sub-format, whose first bytes hold 3, the float tag. A frame is
    // 2 channels of 4 bytes, so 16 bytes of data give 2 frames.
    ext.Riff()
        .Id("fmt ")
        .U32(40)
        .U16(0xFFFE)
        .U16(2)
        .U32(44100)
        .U32(352800)
        .U16(8)
        .U16(32)
        .U16(22)
        .U16(32)
        .U32(3)
        .Bytes({3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71})
        .Data(16);
    MXOpenALWaveData record;
    ASSERT_TRUE(ext.Parse(record));
    EXPECT_TRUE(record.m_bOwnsFormat);
    EXPECT_EQ(record.m_Format.GetEffectiveTag(), AUDIO_FORMAT_IEEE_FLOAT);
    EXPECT_EQ(record.m_Format.m_ulChannelMask, 3u);
    EXPECT_EQ(record.m_Format.m_uSamples, 32);
    EXPECT_EQ(record.GetFrameCount(), 2u);

    tImage wma;
    wma.Riff()
        .Id("fmt ")
        .U32(18)
        .U16(0x0161)
        .U16(2)
        .U32(44100)
        .U32(6000)
        .U16(2230)
        .U16(16)
        .U16(7)
        .Id("dpds")
        .U32(12)
        .U32(100)
        .U32(200)
        .U32(300)
        .Data(4);
    MXOpenALWaveData xwma;
    ASSERT_TRUE(wma.Parse(xwma));
    // The image claims 7 extra bytes, but its chunk ends after 18. The record must report 0, or a
    // reader would take the next chunk for format data.
    EXPECT_EQ(xwma.m_Format.m_uExtraSize, 0);
    EXPECT_EQ(xwma.m_aulSeekTable, (std::vector<uint32_t>{100, 200, 300}));
    EXPECT_EQ(xwma.m_ulSeekTableBytes, 12u);
}

TEST(WaveData, DamagedImagesFail)
{
    struct tCase
    {
        const char* m_szName;
        tImage m_Image;
        const char* m_szWarning;
    };
    std::vector<tCase> cases;
    cases.push_back({"two data chunks", tImage().Riff().Data(4).Data(4).PcmFormat(), "two 'data-chunks'"});
    cases.push_back({"no data", tImage().Riff().PcmFormat(), nullptr});
    cases.push_back({"no format", tImage().Riff().Data(4), nullptr});
    // 14 bytes stop just before the bits per sample.
    cases.push_back({"short plain format",
                     tImage().Riff().Id("fmt ").U32(14).U16(1).U16(1).U32(8000).U32(8000).U16(1).Data(4),
                     "at least 16"});
    cases.push_back(
        {"short xWMA format",
         tImage().Riff().Id("fmt ").U32(16).U16(0x161).U16(1).U32(8000).U32(8000).U16(1).U16(16).Data(4),
         "at least 18"});
    cases.push_back(
        {"short extensible format",
         tImage().Riff().Id("fmt ").U32(18).U16(0xFFFE).U16(1).U32(8000).U32(8000).U16(1).U16(16).U16(0).Data(
             4),
         "at least 40"});
    // Only 4 of the claimed 100 bytes are there.
    cases.push_back(
        {"data past the end", tImage().Riff().PcmFormat().Id("data").U32(100).U32(0), "claims 100"});
    cases.push_back(
        {"seek table past the end", tImage().Riff().PcmFormat().Id("dpds").U32(64).U32(0), "seek table"});
    // A size near 4 GiB would wrap a 32-bit next offset back to the chunk's own start.
    cases.push_back({"huge chunk", tImage().Riff().PcmFormat().Id("junk").U32(0xFFFFFFF8u).Data(4), nullptr});
    // Skipping the leading ones must stop at the end of the buffer when nothing else follows.
    cases.push_back({"only ones", tImage().Bytes({1, 1, 1, 1}), nullptr});
    // Three bytes remain where a chunk header needs eight.
    cases.push_back({"truncated header", tImage().Riff().PcmFormat().Bytes({'d', 'a', 't'}), nullptr});
    for (tCase& c : cases)
    {
        // A log for each case keeps one image's warning from satisfying the check of another. A
        // null warning text means that only the refusal is checked.
        MXTestLogInterface log;
        MXOpenALWaveData record;
        EXPECT_FALSE(c.m_Image.Parse(record)) << c.m_szName;
        if (c.m_szWarning)
        {
            EXPECT_TRUE(log.Contains(3, c.m_szWarning)) << c.m_szName;
        }
    }
    MXOpenALWaveData record;
    EXPECT_FALSE(MXOpenALWaveHelper::GetWaveFormatFromMemory(nullptr, 0, &record));
    const uint8_t empty[1] = {0};
    // Here the pointer is valid and the length alone says that nothing may be read.
    EXPECT_FALSE(MXOpenALWaveHelper::GetWaveFormatFromMemory(empty, 0, &record));
}

// A data size of 3 is rounded up to 4 when the pad byte exists. Without it the size stays at the 3
// bytes present, so the record does not reach past the image.
TEST(WaveData, OddDataKeepsThePadByteOnlyWhenPresent)
{
    tImage padded;
    padded.Riff().PcmFormat().Id("data").U32(3).Bytes({1, 2, 3, 0});
    MXOpenALWaveData record;
    ASSERT_TRUE(padded.Parse(record));
    EXPECT_EQ(record.m_ulAudioBytes, 4u);

    tImage unpadded;
    unpadded.Riff().PcmFormat().Id("data").U32(3).Bytes({1, 2, 3});
    MXOpenALWaveData clamped;
    ASSERT_TRUE(unpadded.Parse(clamped));
    EXPECT_EQ(clamped.m_ulAudioBytes, 3u);
}

// Extensible MS-ADPCM as ffmpeg and sox write it: the union holds the valid bits, the samples per block
// follow the sub-format; a chunk that ends at the sub-format leaves them to the block size.
TEST(WaveData, ExtensibleMSADPCMTakesItsSamplesPerBlockAfterTheSubFormat)
{
    // A size of 72 is the 40 bytes up to the end of the sub-format, two 16-bit fields and 14
    // coefficients of 2 bytes. With 40 that tail is left out, and the extra size follows as 54 or
    // 22.
    const auto image = [](uint32_t formatSize)
    {
        tImage wave;
        wave.Riff()
            .Id("fmt ")
            .U32(formatSize)
            .U16(0xFFFE)
            .U16(1)
            .U32(22050)
            .U32(11155)
            .U16(512)
            .U16(4)
            .U16(formatSize - 18)
            .U16(4) // valid bits
            .U32(4)
            .Bytes({2, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71});
        if (formatSize > 40)
        {
            wave.U16(1012).U16(7);
            // The cast keeps the two's complement bits of the negative coefficients, so -256 is
            // stored as 0xFF00.
            for (const int value : {256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232})
                wave.U16(static_cast<uint16_t>(value));
        }
        wave.Data(1024);
        return wave;
    };
    for (const uint32_t formatSize : {72u, 40u})
    {
        SCOPED_TRACE(formatSize);
        MXOpenALWaveData record;
        ASSERT_TRUE(image(formatSize).Parse(record));
        EXPECT_EQ(record.m_Format.GetEffectiveTag(), AUDIO_FORMAT_MSADPCM);
        // Both sizes give the same count: 72 reads it from the chunk, 40 derives it from the block
        // as (512 - 7) * 2 + 2 = 1012. The 4 valid bits must not be taken for it.
        EXPECT_EQ(record.m_Format.m_uSamples, 1012);
        EXPECT_EQ(record.GetFrameCount(), 2u * 1012u);
    }
}
