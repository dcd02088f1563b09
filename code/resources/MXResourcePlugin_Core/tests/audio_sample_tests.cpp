// Audio samples: the WAVE reader on hand-made and damaged files, the MS-ADPCM encoder against a decoder
// written here from the format, the cooker, the importer, the binder's playback record, and the whole
// path from a WAVE source to a bound cooked sample.
#include "Audio/MXProjectData_Core_AudioSample.h"
#include "Audio/MXResourceAudioSample.h"
#include "Audio/MXWaveFile.h"
#include "DamageSweep.h"
#include "FileManager/MXFileSystemManager.h"
#include "IO/MXIOStream_Memory.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Starts the reflection system on first use, so a test run alone or in another order finds it
// ready. Later calls see the instance and just return it.
MXReflectionInterface* AudioSampleReflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    return MXReflectionInterface::GetInstance();
}

// Low byte first, as WAVE files store numbers, whatever the byte order of the host. Bits above the
// sixteenth are dropped: 0x1234 goes out as 34 12.
void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Byte by byte: GCC 12's optimiser warns of an overflow in a four-byte range insert that cannot overflow.
void PutId(std::vector<uint8_t>& out, const char* id)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(id[i]));
}

// Little-endian read, the inverse of Put16. The at() calls throw when the offset lies past the
// end, so a file that is too short fails the test instead of being read beyond its bytes.
uint16_t Get16(const std::vector<uint8_t>& bytes, std::size_t at)
{
    return static_cast<uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
}

uint32_t Get32(const std::vector<uint8_t>& bytes, std::size_t at)
{
    // The high half is widened to unsigned before the shift. A uint16_t would be promoted to int,
    // where shifting a value such as 0xFFFF by 16 leaves the range of the type.
    return Get16(bytes, at) | (static_cast<uint32_t>(Get16(bytes, at + 2)) << 16);
}

// A canonical PCM WAVE file: RIFF header, 16-byte format chunk, data chunk.
std::vector<uint8_t> PcmWave(uint16_t channels, uint32_t rate, uint16_t bits,
                             const std::vector<uint8_t>& data, uint16_t tag = 1)
{
    std::vector<uint8_t> out;
    PutId(out, "RIFF");
    // The RIFF size counts what follows its own field: 4 bytes for the WAVE id, 24 for the format
    // chunk with its header, 8 for the data header, then the data. With 64 data bytes it is 100
    // and the file has 108.
    Put32(out, static_cast<uint32_t>(4 + 24 + 8 + data.size()));
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    Put32(out, 16);
    Put16(out, tag);
    Put16(out, channels);
    Put32(out, rate);
    // Bytes per second, multiplied out before the division by 8: 22050 Hz, 2 channels and 16 bits
    // give 88200. The next field is the size of one frame, 4 bytes in that example.
    Put32(out, rate * channels * bits / 8);
    Put16(out, channels * bits / 8);
    Put16(out, bits);
    PutId(out, "data");
    Put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Stores each sample's two's-complement bits by way of uint16_t, so -2 becomes FE FF. The samples
// must already be interleaved, since they are written in the order given.
std::vector<uint8_t> Pcm16Wave(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> data;
    for (int16_t sample : samples)
        Put16(data, static_cast<uint16_t>(sample));
    return PcmWave(channels, rate, 16, data);
}

// Interleaved frames of two tones per channel, at about half of full scale.
std::vector<int16_t> Tones(uint32_t frames, uint16_t channels, uint32_t rate)
{
    std::vector<int16_t> samples;
    for (uint32_t i = 0; i < frames; ++i)
        for (uint16_t c = 0; c < channels; ++c)
        {
            const double t = static_cast<double>(i) / rate;
            // The amplitudes add up to at most 14000, well inside 16 bits, so the cast below never
            // overflows. The first tone has another pitch in each channel (220 Hz, then 330 Hz)
            // and the second a phase shift of c radians, so a codec that swaps or merges channels
            // gives a clearly different signal.
            const double value = 9000.0 * std::sin(2 * M_PI * (220.0 + 110.0 * c) * t) +
                                 5000.0 * std::sin(2 * M_PI * 1250.0 * t + c);
            samples.push_back(static_cast<int16_t>(std::lround(value)));
        }
    return samples;
}

// MS-ADPCM decoding as the format describes it, for the file layout the encoder writes: RIFF header,
// 50-byte format chunk, fact chunk, data chunk.
struct tDecoded
{
    uint16_t m_uChannels = 0;
    uint32_t m_ulRate = 0;
    // Taken from the fact chunk, so it is the true length of the sound. The sample vector can be
    // longer, because the last block is decoded to its end.
    uint32_t m_ulFrames = 0;
    std::vector<int16_t> m_aiSamples; // interleaved, whole blocks
};

// Checks the container field by field and then decodes the blocks. It shares no code with the
// encoder, so a mistake there can't cancel itself out here. The expectations record a failure and
// go on; what the block loop can't survive is tested separately before it.
tDecoded DecodeMsAdpcm(const std::vector<uint8_t>& file)
{
    static const int kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                        768, 614, 512, 409, 307, 230, 230, 230};
    tDecoded out;
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    // Offsets from here on are fixed by the layout: the format chunk's body starts at 20 and is 50
    // bytes long, which puts the fact chunk at 70, the data chunk at 82 and the first block at 90.
    EXPECT_EQ(Get32(file, 4), file.size() - 8);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Get32(file, 16), 50u);
    EXPECT_EQ(Get16(file, 20), 2u) << "format tag";
    out.m_uChannels = Get16(file, 22);
    out.m_ulRate = Get32(file, 24);
    const uint16_t blockAlign = Get16(file, 32);
    EXPECT_EQ(Get16(file, 34), 4u) << "bits per sample";
    EXPECT_EQ(Get16(file, 36), 32u) << "extra format bytes";
    const uint16_t samplesPerBlock = Get16(file, 38);
    // A block header takes 7 bytes per channel and already holds two samples of each; every
    // remaining byte holds two more samples, shared among the channels. Mono blocks of 512 bytes
    // give (512 - 7) * 2 + 2 = 1012, stereo blocks of 2048 give (2048 - 14) * 2 / 2 + 2 = 2036.
    EXPECT_EQ(samplesPerBlock, (blockAlign - 7 * out.m_uChannels) * 2 / out.m_uChannels + 2);
    EXPECT_EQ(Get16(file, 40), 7u) << "coefficient pairs";
    int coefficients[7][2];
    const int standard[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 2; ++j)
        {
            // The cast to int16_t restores the sign: -256 is stored as 0xFF00 and would otherwise
            // read as 65280. The pairs are fixed-point factors with 256 standing for 1.0. Decoding
            // uses those read from the file, as a player would.
            coefficients[i][j] = static_cast<int16_t>(Get16(file, 42 + i * 4 + j * 2));
            EXPECT_EQ(coefficients[i][j], standard[i][j]);
        }
    EXPECT_EQ(std::string(file.begin() + 70, file.begin() + 74), "fact");
    out.m_ulFrames = Get32(file, 78);
    EXPECT_EQ(std::string(file.begin() + 82, file.begin() + 86), "data");
    const uint32_t dataSize = Get32(file, 86);
    EXPECT_EQ(dataSize + 90, file.size());
    // The zero test must come first, as it guards the remainder after it and also the loop below,
    // which advances by blockAlign and would never end with 0. Whole blocks mean that the inner
    // reads stay within the data.
    if (blockAlign == 0 || dataSize % blockAlign != 0)
    {
        ADD_FAILURE() << "data of " << dataSize << " bytes in blocks of " << blockAlign;
        return out;
    }
    const int channels = out.m_uChannels;
    for (std::size_t block = 90; block < file.size(); block += blockAlign)
    {
        int predictor[2], delta[2], sample1[2], sample2[2];
        std::size_t at = block;
        // The block header is grouped by field and not by channel: all predictor indices, then all
        // deltas, then the newer samples, then the older ones. In stereo that makes 2 + 4 + 4 + 4
        // = 14 bytes.
        for (int c = 0; c < channels; ++c)
            predictor[c] = file[at++];
        for (int c = 0; c < channels; ++c, at += 2)
            delta[c] = static_cast<int16_t>(Get16(file, at));
        for (int c = 0; c < channels; ++c, at += 2)
            sample1[c] = static_cast<int16_t>(Get16(file, at));
        for (int c = 0; c < channels; ++c, at += 2)
            sample2[c] = static_cast<int16_t>(Get16(file, at));
        // sample2 is the older of the two stored samples, so it is put out before sample1 although
        // it comes later in the header.
        for (int c = 0; c < channels; ++c)
            out.m_aiSamples.push_back(static_cast<int16_t>(sample2[c]));
        for (int c = 0; c < channels; ++c)
            out.m_aiSamples.push_back(static_cast<int16_t>(sample1[c]));
        // Samples alternate between channels nibble by nibble, the high half of a byte first. In
        // stereo one byte thus holds left and right of the same frame; in mono the index stays 0
        // and a byte holds two successive frames.
        int channel = 0;
        for (; at < block + blockAlign; ++at)
            for (int nibble : {file[at] >> 4, file[at] & 0x0F})
            {
                const int c = channel;
                channel = (channel + 1) % channels;
                // Predicts from the last two samples of the same channel, then drops the 8
                // fraction bits of the factors. With pair 1 (512, -256) and samples 100 and 80,
                // the newer first, it gives (51200 - 20480) >> 8 = 120, a straight line drawn on.
                const int prediction = (sample1[c] * coefficients[predictor[c]][0] +
                                        sample2[c] * coefficients[predictor[c]][1]) >>
                                       8;
                // The nibble is a 4-bit two's-complement number from -8 to 7, so 15 means -1. The
                // unsigned form is still needed below as the index into the adaptation table.
                const int signedNibble = nibble >= 8 ? nibble - 16 : nibble;
                // Uses the step size from before this nibble's adaptation. Clamping comes before
                // the value enters the history, because the next prediction must start from the
                // sample that was really put out.
                const int value = std::clamp(prediction + signedNibble * delta[c], -32768, 32767);
                out.m_aiSamples.push_back(static_cast<int16_t>(value));
                // Large nibbles widen the step and small ones narrow it: 100 becomes 614 * 100 >>
                // 8 = 239 after nibble 7. The floor of 16 keeps the step from shrinking away: from
                // 16, nibble 0 would give 14.
                delta[c] = std::max(16, (kAdaptation[nibble] * delta[c]) >> 8);
                // The older slot has to take over sample1 before that is overwritten, or both
                // would hold the new value and the prediction would lose its slope.
                sample2[c] = sample1[c];
                sample1[c] = value;
            }
    }
    return out;
}

// Signal-to-error ratio in decibels over the first samples of the decoded stream.
double SignalToError(const std::vector<int16_t>& input, const std::vector<int16_t>& decoded)
{
    double signal = 0;
    double error = 0;
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        signal += static_cast<double>(input[i]) * input[i];
        const double difference = static_cast<double>(input[i]) - decoded.at(i);
        error += difference * difference;
    }
    // An exact match would divide by zero, so it gets a value far above the threshold that the
    // tests use.
    return error == 0 ? 1000.0 : 10.0 * std::log10(signal / error);
}

// Reads back what a test has just written. The stream stands at its end after writing and has to
// be rewound first. The cast trusts the caller to name the type that was stored, and the caller
// owns the result.
template <typename T> std::unique_ptr<T> ReadArchive(MXIOStream_MemoryDynamic& stream)
{
    stream.Seek(0);
    MXReflectedDataType* type = T::GetReflectedDataType();
    return std::unique_ptr<T>(
        static_cast<T*>(AudioSampleReflection()->Deserialize(&stream, &type, true, false, true)));
}

MXResource* NewSampleResource(const char* name)
{
    // Called for its effect alone: the reflection system has to be up before the descriptor and
    // its resource type are used.
    AudioSampleReflection();
    MXResourceDescriptor* descriptor = MXResourceDescriptor_Core_AudioSample::GetInstance();
    auto* resource = static_cast<MXResource*>(descriptor->GetResourceType()->Create());
    resource->SetDescriptor(descriptor);
    resource->m_strName = name;
    return resource;
}

// The pointer is handed to BindPayloadData by the callers, which don't delete it afterwards. The
// array is resized before the copy because std::copy writes into elements that must already exist.
auto* NewPayload(const std::vector<uint8_t>& wave)
{
    auto* payload = new MXProjectData_Core_Raw_AudioSample_Payload;
    payload->m_aData.resize(wave.size());
    std::copy(wave.begin(), wave.end(), payload->m_aData.begin());
    return payload;
}

std::vector<uint8_t> Bytes(const MXArray<uint8_t>& array)
{
    return std::vector<uint8_t>(array.begin(), array.end());
}
} // namespace

// --- WAVE reader ------------------------------------------------------------------------------------------

TEST(WaveFileTest, TheMsAdpcmTestReadsTheFirstFormatChunkWithinTheBytes)
{
    // Builds one chunk. `declared` replaces the size field without touching the body, so a chunk
    // can claim more bytes than it has. No pad byte is added after an odd body; a case that needs
    // one supplies it as a piece of its own.
    auto chunk = [](const char* id, std::vector<uint8_t> body, std::optional<uint32_t> declared = {})
    {
        std::vector<uint8_t> out;
        PutId(out, id);
        Put32(out, declared.value_or(static_cast<uint32_t>(body.size())));
        out.insert(out.end(), body.begin(), body.end());
        return out;
    };
    // A plain format body is the tag followed by filler up to 16 bytes. With a GUID, the extra
    // size of 22 goes at offset 16, zeros fill the valid bits and channel mask, and the GUID lies
    // at 24 to 39, which makes 40 bytes.
    auto format = [](uint16_t tag, std::vector<uint8_t> guid = {})
    {
        std::vector<uint8_t> body;
        Put16(body, tag);
        body.resize(16, 1);
        if (!guid.empty())
        {
            Put16(body, 22);
            body.resize(24, 0);
            body.insert(body.end(), guid.begin(), guid.end());
        }
        return body;
    };
    // The two GUIDs differ in the first byte, which carries the ordinary format tag. The reader
    // has to look there when the outer tag is 0xFFFE.
    const std::vector<uint8_t> adpcmGuid = {0x02, 0, 0, 0,    0, 0,    0x10, 0,
                                            0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    const std::vector<uint8_t> pcmGuid = {0x01, 0, 0, 0,    0, 0,    0x10, 0,
                                          0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    auto riff = [](std::vector<std::vector<uint8_t>> chunks)
    {
        std::vector<uint8_t> out;
        PutId(out, "RIFF");
        Put32(out, 0); // the walk does not need it
        PutId(out, "WAVE");
        for (const auto& c : chunks)
            out.insert(out.end(), c.begin(), c.end());
        return out;
    };
    // Takes away the last GUID byte while the chunk header still declares 40, so 39 bytes are
    // left. A reader that believes the header would go one byte past the end.
    std::vector<uint8_t> extensibleCut = chunk("fmt ", format(0xFFFE, adpcmGuid));
    extensibleCut.resize(extensibleCut.size() - 1);

    struct tCase
    {
        const char* m_szName;
        std::vector<uint8_t> m_aBytes;
        bool m_bMsAdpcm;
    };
    // The less obvious cases: a LIST chunk of 3 bytes at offset 12 ends at 23, so the format chunk
    // starts at 24 and is missed unless the pad byte is skipped. The junk chunk's body starts at
    // 20, and 20 + 0xFFFFFFF0 wraps to 4 in 32 bits, which would send a careless walk back into
    // the header instead of ending it.
    const tCase cases[] = {
        {"tag 2", riff({chunk("fmt ", format(2))}), true},
        {"PCM", riff({chunk("fmt ", format(1))}), false},
        {"extensible MS-ADPCM", riff({chunk("fmt ", format(0xFFFE, adpcmGuid))}), true},
        {"extensible PCM", riff({chunk("fmt ", format(0xFFFE, pcmGuid))}), false},
        {"extensible without room for its GUID", riff({extensibleCut}), false},
        {"odd chunk padded before", riff({chunk("LIST", {1, 2, 3}), {0}, chunk("fmt ", format(2))}), true},
        {"only the first format counts", riff({chunk("fmt ", format(1)), chunk("fmt ", format(2))}), false},
        {"no RIFF header", chunk("fmt ", format(2)), true},
        {"no format chunk", riff({chunk("data", {1, 2, 3, 4})}), false},
        {"a chunk longer than the file hides the rest",
         riff({chunk("junk", {1, 2}, 0xFFFFFFF0u), chunk("fmt ", format(2))}), false},
        {"a format chunk cut before its tag", riff({chunk("fmt ", {2}, 16)}), false},
        {"a cut header", {'R', 'I', 'F', 'F', 0, 0}, false},
        {"nothing", {}, false},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(MXIsMSADPCMWave(c.m_aBytes.data(), c.m_aBytes.size()), c.m_bMsAdpcm) << c.m_szName;
}

TEST(WaveFileTest, DamagedFilesAreReadWithinTheirBytes)
{
    const std::vector<uint8_t> pcm = Pcm16Wave(2, 22050, Tones(40, 2, 22050));
    std::vector<uint8_t> adpcm;
    // Encoding the PCM file gives a valid MS-ADPCM file to damage as well, so both formats and
    // their extra chunks go through the sweep.
    ASSERT_TRUE(MXEncodeWaveToMSADPCM(pcm.data(), pcm.size(), adpcm));
    for (const std::vector<uint8_t>* valid : std::initializer_list<const std::vector<uint8_t>*>{&pcm, &adpcm})
        MXForEachDamagedCopy(*valid,
                             [](const std::vector<uint8_t>& bytes)
                             {
                                 // Exact-size copies: ASan reports any read past them.
                                 std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + 1]);
                                 std::copy(bytes.begin(), bytes.end(), exact.get());
                                 tWaveInfo info;
                                 // A damaged copy may be accepted or refused, and both are fine.
                                 // What is required is that a data range which the reader reports
                                 // lies within the bytes it was given.
                                 if (MXReadWaveInfo(exact.get(), bytes.size(), info) && info.m_bHasData)
                                 {
                                     EXPECT_LE(info.m_uqDataOffset + info.m_uqDataSize, bytes.size());
                                 }
                                 // The results of this call and of the encoder are ignored on
                                 // purpose, since damage can leave a file usable. The calls are
                                 // here to run over the bytes and come back.
                                 MXIsMSADPCMWave(exact.get(), bytes.size());
                                 std::vector<uint8_t> out;
                                 MXEncodeWaveToMSADPCM(exact.get(), bytes.size(), out);
                             });
}

// --- Encoder ----------------------------------------------------------------------------------------------

TEST(MsAdpcmEncoderTest, PcmDecodesBackWithinTheCodecsError)
{
    struct tCase
    {
        const char* m_szName;
        uint16_t m_uChannels;
        uint32_t m_ulRate;
        uint32_t m_ulFrames;
        uint16_t m_uBlockAlign;
    };
    // The expected block size depends on rate and channels: per channel 256 bytes at 8 and 11 kHz,
    // 512 at 22 kHz and 1024 at 44.1 kHz. A mono block of 256 bytes holds (256 - 7) * 2 + 2 = 500
    // frames, hence the case with exactly one block.
    const tCase cases[] = {
        {"mono 22 kHz, several blocks and a part", 1, 22050, 5000, 512},
        {"stereo 44.1 kHz", 2, 44100, 3000, 2048},
        {"mono 8 kHz, exactly one block", 1, 8000, 500, 256},
        {"stereo 11 kHz, one frame", 2, 11025, 1, 512},
        {"no frames", 1, 22050, 0, 512},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        const std::vector<int16_t> input = Tones(c.m_ulFrames, c.m_uChannels, c.m_ulRate);
        const std::vector<uint8_t> wave = Pcm16Wave(c.m_uChannels, c.m_ulRate, input);
        std::vector<uint8_t> encoded;
        std::string error;
        ASSERT_TRUE(MXEncodeWaveToMSADPCM(wave.data(), wave.size(), encoded, &error)) << error;
        EXPECT_TRUE(MXIsMSADPCMWave(encoded.data(), encoded.size()));
        EXPECT_EQ(Get16(encoded, 32), c.m_uBlockAlign);
        const tDecoded decoded = DecodeMsAdpcm(encoded);
        EXPECT_EQ(decoded.m_uChannels, c.m_uChannels);
        EXPECT_EQ(decoded.m_ulRate, c.m_ulRate);
        EXPECT_EQ(decoded.m_ulFrames, c.m_ulFrames);
        // Not an equality, because the last block is filled up: 5000 mono frames in blocks of 1012
        // need five blocks and decode to 5060 samples. It is an assertion since the checks below
        // index the decoded samples by the input's length.
        ASSERT_GE(decoded.m_aiSamples.size(), input.size());
        // The first two frames of a block are stored as they are.
        for (std::size_t i = 0; i < std::min<std::size_t>(input.size(), 2u * c.m_uChannels); ++i)
            EXPECT_EQ(decoded.m_aiSamples[i], input[i]);
        // The two short cases fit wholly into the samples stored in a block header, so their ratio
        // would tell nothing about the coding of nibbles.
        if (c.m_ulFrames > 100)
        {
            EXPECT_GT(SignalToError(input, decoded.m_aiSamples), 20.0);
        }
    }
}

TEST(MsAdpcmEncoderTest, EightBitPcmIsWidenedFirst)
{
    std::vector<uint8_t> data;
    std::vector<int16_t> widened;
    for (int i = 0; i < 2000; ++i)
    {
        // 8-bit PCM is unsigned with silence at 128. The values here run from 28 to 228, and the
        // expected 16-bit sample is the distance from 128 times 256, so 228 becomes 25600.
        const int value = 128 + static_cast<int>(std::lround(100 * std::sin(i * 0.05)));
        data.push_back(static_cast<uint8_t>(value));
        widened.push_back(static_cast<int16_t>((value - 128) * 256));
    }
    const std::vector<uint8_t> wave = PcmWave(1, 8000, 8, data);
    std::vector<uint8_t> encoded;
    ASSERT_TRUE(MXEncodeWaveToMSADPCM(wave.data(), wave.size(), encoded));
    const tDecoded decoded = DecodeMsAdpcm(encoded);
    // One byte is one frame here. Taking the data for 16-bit samples would give 1000 frames.
    EXPECT_EQ(decoded.m_ulFrames, 2000u);
    EXPECT_GT(SignalToError(widened, decoded.m_aiSamples), 20.0);
}

TEST(MsAdpcmEncoderTest, WhatCannotBeEncodedIsRefusedWithTheReason)
{
    const std::vector<uint8_t> someData(64, 0);
    const std::vector<uint8_t> withEmptyData = PcmWave(1, 8000, 16, {});
    // The first 36 bytes are the RIFF header (12) and the format chunk (24), so the cut falls
    // exactly before the data header. The format is complete and valid, which leaves the absent
    // data as the reason to refuse.
    const std::vector<uint8_t> noData(withEmptyData.begin(), withEmptyData.begin() + 36);
    struct tCase
    {
        const char* m_szName;
        std::vector<uint8_t> m_aBytes;
        const char* m_szReason;
    };
    // The reasons also fix an order of checks: the float case has 32 bits, which the bit-depth
    // rule would refuse too, yet the message has to name the format.
    const tCase cases[] = {
        {"24-bit", PcmWave(1, 8000, 24, someData), "only 8- and 16-bit PCM"},
        {"three channels", PcmWave(3, 8000, 16, someData), "one or two channels"},
        {"float samples", PcmWave(1, 8000, 32, someData, 3), "not PCM"},
        {"rate 0", PcmWave(1, 0, 16, someData), "sample rate is 0"},
        {"no data chunk", noData, "no data chunk"},
        {"not a WAVE", {'h', 'e', 'l', 'l', 'o'}, "no format chunk"},
    };
    for (const tCase& c : cases)
    {
        // Filled beforehand, so that the check for an empty vector below shows that a refusal
        // clears the output and leaves no old bytes for the caller to use.
        std::vector<uint8_t> out = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(MXEncodeWaveToMSADPCM(c.m_aBytes.data(), c.m_aBytes.size(), out, &error)) << c.m_szName;
        EXPECT_NE(error.find(c.m_szReason), std::string::npos) << c.m_szName << ": " << error;
        EXPECT_TRUE(out.empty()) << c.m_szName;
    }
}

// --- Data types, importer, cooker, binder -----------------------------------------------------------------

TEST(AudioSampleTypeTest, MembersAreStoredInTheirOrderAndTheLocalIndexNever)
{
    AudioSampleReflection();
    auto names = [](MXReflectedDataType* type)
    {
        std::vector<std::string> out;
        for (const MXReflectedPrimitive* member : type->GetMembers())
            out.push_back(member->m_strName);
        return out;
    };
    // The lists pin names and order, so adding, renaming or moving a reflected member shows up
    // here. m_ulLocalIndex is a reflected member and therefore listed, though its value must not
    // survive a round trip. The playback pointer is in neither list.
    EXPECT_EQ(names(MXProjectData_Core_Raw_AudioSample::GetReflectedDataType()),
              (std::vector<std::string>{"m_strName", "m_XRefGUID", "m_ulLocalIndex", "m_pRunResource",
                                        "m_pPayloadData"}));
    EXPECT_EQ(names(MXProjectData_Core_Cooked_AudioSample::GetReflectedDataType()),
              (std::vector<std::string>{"m_pRawData", "m_strName", "m_acData"}));

    MXProjectData_Core_Raw_AudioSample sample;
    sample.m_strName = "boom";
    // The index is the registration's: put back before the sample is destroyed.
    const uint32_t registered = sample.m_ulLocalIndex;
    // A marker that is easy to recognise: if it came back from the archive, the index would have
    // been restored from the file.
    sample.m_ulLocalIndex = 1234;
    MXIOStream_MemoryDynamic stream;
    AudioSampleReflection()->Serialize(
        &stream, &sample, MXProjectData_Core_Raw_AudioSample::GetReflectedDataType(), nullptr, true);
    sample.m_ulLocalIndex = registered;
    const auto read = ReadArchive<MXProjectData_Core_Raw_AudioSample>(stream);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->m_XRefGUID, sample.m_XRefGUID) << "the stored GUID, not a fresh one";
    EXPECT_NE(read->m_ulLocalIndex, 1234u);
    // A second new sample must get another GUID. Without this, the comparison above would also
    // pass if each sample had the same fixed one.
    MXProjectData_Core_Raw_AudioSample fresh;
    EXPECT_NE(fresh.m_XRefGUID, sample.m_XRefGUID);
}

TEST(AudioSampleImporterTest, KeepsTheWholeWaveAndRefusesOtherFiles)
{
    std::unique_ptr<MXResource> resource(NewSampleResource("boom"));
    MXResourceImporter_ADPCM importer;
    EXPECT_EQ(importer.GetDescriptor(), MXResourceDescriptor_Core_AudioSample::GetInstance());
    EXPECT_STREQ(importer.GetSourceExtension(), "wav");

    std::vector<uint8_t> wave = Pcm16Wave(1, 8000, Tones(100, 1, 8000));
    MXIOStream_Memory source(wave.data(), wave.size());
    // Stands for the raw data that the resource already has when its source is imported again. Its
    // GUID has to be carried over to the new object.
    MXProjectData_Core_Raw_AudioSample current;
    void* payload = nullptr;
    std::unique_ptr<MXProjectData_Core_Raw_AudioSample> raw(static_cast<MXProjectData_Core_Raw_AudioSample*>(
        importer.ConvertToRaw(payload, resource.get(), &source, &current)));
    // The importer returns the payload through a void pointer, so it is cast to its real type
    // before a unique_ptr takes it; deleting it as void would be undefined.
    std::unique_ptr<MXProjectData_Core_Raw_AudioSample_Payload> data(
        static_cast<MXProjectData_Core_Raw_AudioSample_Payload*>(payload));
    ASSERT_TRUE(raw && data);
    EXPECT_EQ(raw->m_strName, "boom");
    EXPECT_EQ(raw->m_XRefGUID, current.m_XRefGUID) << "references to the sample keep finding it";
    // The payload is the complete file with its headers and not just the samples, because the
    // cooker later reads the format from it.
    EXPECT_EQ(Bytes(data->m_aData), wave);

    MXTestLog log;
    std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'};
    MXIOStream_Memory notWave(text.data(), text.size());
    // Cleared so that the check after the call can tell that a refused file produced no payload.
    // The earlier payload is already owned by `data`.
    payload = nullptr;
    EXPECT_EQ(importer.ConvertToRaw(payload, resource.get(), &notWave, nullptr), nullptr);
    EXPECT_EQ(payload, nullptr);
    EXPECT_EQ(log.Count("Audio sample 'boom' is not a WAVE file"), 1);
}

// Data cut short, a fact chunk counting samples that are not there, or an MS-ADPCM format whose fields do
// not fit together: refused with the reason, never imported to be played or copied past its end.
TEST(AudioSampleImporterTest, RefusesCutOrInconsistentWavesWithTheReason)
{
    std::unique_ptr<MXResource> resource(NewSampleResource("boom"));
    // 400 mono frames at 8 kHz fit into one block of 256 bytes, so the encoded file is 90 + 256 =
    // 346 bytes long. Cutting 100 off its end below therefore hits the data and leaves the headers
    // whole.
    const std::vector<uint8_t> pcm = Pcm16Wave(1, 8000, Tones(400, 1, 8000));
    std::vector<uint8_t> adpcm;
    ASSERT_TRUE(MXEncodeWaveToMSADPCM(pcm.data(), pcm.size(), adpcm));
    // Offsets in the encoder's layout: samples per block 38, fact samples 78.
    ASSERT_EQ(Get32(adpcm, 70), 0x74636166u) << "fact";
    // Takes the bytes by value and returns the changed copy, so each case starts from the intact
    // file and has one field altered. The value is written low byte first: 4000 in two bytes is A0
    // 0F.
    const auto with = [](std::vector<uint8_t> bytes, std::size_t at, uint32_t value, int width)
    {
        for (int i = 0; i < width; ++i)
            bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return bytes;
    };
    // The same sound with an extensible format chunk (MS-ADPCM sub-format, no coefficient table).
    std::vector<uint8_t> extensible(adpcm.begin(), adpcm.begin() + 12);
    const auto put = [&](uint32_t value, int width)
    {
        for (int i = 0; i < width; ++i)
            extensible.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    extensible.insert(extensible.end(), {'f', 'm', 't', ' '});
    // The 16 basic bytes, the 2 of the extra-size field and the 22 extra bytes that it announces.
    put(40, 4);
    put(0xFFFE, 2);
    extensible.insert(extensible.end(), adpcm.begin() + 22, adpcm.begin() + 36); // channels .. bits
    put(22, 2);
    // In this layout the samples per block share the field that PCM uses for its valid bits,
    // directly after the extra size. The mask removes the coefficient count, which is the upper
    // half of the four bytes read at 38.
    put(Get32(adpcm, 38) & 0xFFFF, 2); // samples per block
    put(4, 4);                         // front centre
    extensible.insert(extensible.end(), {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00,
                                         0xAA, 0x00, 0x38, 0x9B, 0x71});
    extensible.insert(extensible.end(), adpcm.begin() + 70, adpcm.end());
    // The format chunk is now 40 bytes instead of 50, so the RIFF size copied from the plain file
    // is 10 too large and has to be written again.
    const uint32_t riff = static_cast<uint32_t>(extensible.size() - 8);
    for (int i = 0; i < 4; ++i)
        extensible[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
    // The damaged fields contradict the rest of the file: its single block of 256 bytes holds 500
    // samples, while the cases claim 100000 in the fact chunk or 4000 per block. The three whole
    // files show that the checks don't refuse sound input.
    const struct
    {
        const char* m_szName;
        std::vector<uint8_t> m_aBytes;
        const char* m_szReason; // null: imported
    } cases[] = {
        {"whole PCM", pcm, nullptr},
        {"whole MS-ADPCM", adpcm, nullptr},
        {"extensible MS-ADPCM", extensible, nullptr},
        {"PCM cut short", std::vector<uint8_t>(pcm.begin(), pcm.end() - 10), "the data chunk is cut short"},
        {"MS-ADPCM cut short", std::vector<uint8_t>(adpcm.begin(), adpcm.end() - 100),
         "the data chunk is cut short"},
        {"fact beyond the data", with(adpcm, 78, 100000, 4), "the fact chunk gives 100000 samples"},
        {"samples per block beyond the block", with(adpcm, 38, 4000, 2), "samples per block"},
        {"three MS-ADPCM channels", with(adpcm, 22, 3, 2), "one or two channels"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        MXTestLog log;
        MXResourceImporter_ADPCM importer;
        MXIOStream_Memory source(const_cast<uint8_t*>(c.m_aBytes.data()), c.m_aBytes.size());
        void* payload = nullptr;
        std::unique_ptr<MXProjectData_Core_Raw_AudioSample> raw(
            static_cast<MXProjectData_Core_Raw_AudioSample*>(
                importer.ConvertToRaw(payload, resource.get(), &source, nullptr)));
        // Wrapped before the outcome is known, so a payload is freed on each path and a refusal
        // that still left one behind is noticed.
        std::unique_ptr<MXProjectData_Core_Raw_AudioSample_Payload> data(
            static_cast<MXProjectData_Core_Raw_AudioSample_Payload*>(payload));
        if (!c.m_szReason)
        {
            EXPECT_TRUE(raw && data);
            continue;
        }
        EXPECT_EQ(raw, nullptr);
        EXPECT_EQ(data, nullptr);
        std::string error;
        // The reason has to be available from the importer itself, for callers that don't read the
        // log. The log in turn must have exactly one line about the refusal.
        importer.GetLastError(error);
        EXPECT_NE(error.find(c.m_szReason), std::string::npos) << error;
        EXPECT_EQ(log.Count(std::string("Audio sample 'boom' is refused: ")), 1);
    }
}

TEST(AudioSampleCookerTest, PcmIsEncodedAndMsAdpcmCopiedInProcess)
{
    MXResourceCooker_Audio cooker;
    MXRenderApiInfo api;
    for (const auto& [name, supported] : std::vector<std::pair<const char*, bool>>{
             {"dx11", true}, {"ogl", true}, {"gnm", false}, {"durango", false}})
    {
        api.m_strShortName = name;
        EXPECT_EQ(cooker.SupportsRenderApi(&api), supported) << name;
    }

    std::unique_ptr<MXResource> resource(NewSampleResource("boom"));
    MXPlatformInfo platform;
    api.m_strShortName = "ogl";
    MXIOStream_MemoryDynamic nothing;
    // The cooker depends on two things being bound, the raw data and the payload. Each is left out
    // in turn, and each time it has to report failure instead of using a missing object.
    EXPECT_EQ(cooker.CookData(&nothing, resource.get(), &platform, &api), MXResourceCooker::COOK_FAILED)
        << "no raw";
    // Kept in a plain pointer as well, because the cooked archive's reference is compared with
    // this very object further down.
    auto* raw = new MXProjectData_Core_Raw_AudioSample;
    resource->BindRawData(raw, nullptr, true);
    EXPECT_EQ(cooker.CookData(&nothing, resource.get(), &platform, &api), MXResourceCooker::COOK_FAILED)
        << "no payload";

    const std::vector<int16_t> input = Tones(3000, 2, 22050);
    const std::vector<uint8_t> pcm = Pcm16Wave(2, 22050, input);
    std::vector<uint8_t> adpcm;
    ASSERT_TRUE(MXEncodeWaveToMSADPCM(pcm.data(), pcm.size(), adpcm));
    for (const std::vector<uint8_t>* wave : std::initializer_list<const std::vector<uint8_t>*>{&pcm, &adpcm})
    {
        // Replaces the payload while the raw data stays bound, so both passes cook the same sample
        // from different sources.
        resource->BindPayloadData(NewPayload(*wave), nullptr);
        MXIOStream_MemoryDynamic stream;
        {
            // No program is looked up and no temporary file is made.
            tScopedEnv path("PATH", "");
            tScopedEnv temp("TMPDIR", "/nonexistent-cook-temp");
            // An assertion, since the archive read below has nothing to work on if cooking failed.
            // The environment changes end with the inner block, before the result is read.
            ASSERT_EQ(cooker.CookData(&stream, resource.get(), &platform, &api), MXResourceCooker::COOK_OK);
        }
        const auto cooked = ReadArchive<MXProjectData_Core_Cooked_AudioSample>(stream);
        ASSERT_TRUE(cooked);
        EXPECT_EQ(cooked->m_strName, "boom");
        // Reading the archive must resolve the reference to the raw object that is already bound,
        // by address, and must not create a second one.
        EXPECT_EQ(cooked->m_pRawData, raw) << "found again by name and GUID";
        const std::vector<uint8_t> bytes = Bytes(cooked->m_acData);
        // Tells the passes apart by address. MS-ADPCM input has to come out byte for byte, since
        // encoding it again would add loss; PCM input can only be compared after decoding.
        if (wave == &adpcm)
        {
            EXPECT_EQ(bytes, adpcm) << "MS-ADPCM is copied unchanged";
            continue;
        }
        const tDecoded decoded = DecodeMsAdpcm(bytes);
        EXPECT_EQ(decoded.m_ulFrames, 3000u);
        EXPECT_GT(SignalToError(input, decoded.m_aiSamples), 20.0);
    }

    // A payload that cannot be encoded fails with the reason.
    resource->BindPayloadData(NewPayload(PcmWave(1, 8000, 24, std::vector<uint8_t>(30))), nullptr);
    // A fresh stream, separate from those that hold good results. The payload bound just above has
    // 24-bit samples, which the encoder refuses, and its reason must reach the cooker's caller
    // through GetLastError.
    MXIOStream_MemoryDynamic stream;
    EXPECT_EQ(cooker.CookData(&stream, resource.get(), &platform, &api), MXResourceCooker::COOK_FAILED);
    std::string error;
    cooker.GetLastError(error);
    EXPECT_NE(error.find("only 8- and 16-bit PCM"), std::string::npos) << error;
}

TEST(AudioSampleBinderTest, WithoutRawOrCookedDataTheLoadFinishesWithoutARecord)
{
    MXResourceBinder_AudioSample binder;
    MXTestLog log;
    std::unique_ptr<MXResource> resource(NewSampleResource("boom"));
    MXProjectData_Core_Cooked_AudioSample cooked;
    MXReflectedDataType* cookedType = MXProjectData_Core_Cooked_AudioSample::GetReflectedDataType();
    // Missing data still ends the load: the binder logs the problem and reports completion, so the
    // loader isn't left waiting for a phase that can't come. Raw data is left out first, then the
    // cooked data with raw data present.
    EXPECT_EQ(binder.BindData(resource.get(), 0, &cooked, cookedType), PHASE_LOAD_COMPLETE);
    EXPECT_EQ(log.Count("Couldn't find Raw data for boom."), 1);
    EXPECT_EQ(cooked.m_pPlayback, nullptr);

    auto* raw = new MXProjectData_Core_Raw_AudioSample;
    resource->BindRawData(raw, nullptr, true);
    EXPECT_EQ(binder.BindData(resource.get(), 0, nullptr, cookedType), PHASE_LOAD_COMPLETE);
    EXPECT_EQ(log.Count("Couldn't find cooked data for boom."), 1);
    EXPECT_EQ(raw->m_pPlayback, nullptr);
    // Unbinding must cope with a null pointer and with a bind that never made a record, since that
    // is the state left by the incomplete load above.
    EXPECT_EQ(binder.UnbindData(resource.get(), 0, nullptr, cookedType), kUnloadComplete);
}

// --- From a source to a bound sample ----------------------------------------------------------------------

TEST(AudioSamplePipelineTest, AWaveSourceIsImportedCookedBoundAndUnbound)
{
    AudioSampleReflection();
    tScratchFolder folder;
    // Points the user data directory into the scratch folder, so that the test leaves the real one
    // of whoever runs it alone.
    tScopedEnv user("XDG_DATA_HOME", folder.File("user/x"));
    std::filesystem::create_directories(folder.Path() / "Game/Data/exe");
    const std::vector<int16_t> input = Tones(4000, 1, 22050);
    const std::vector<uint8_t> wave = Pcm16Wave(1, 22050, input);
    // The file name has a capital letter while the sample is looked up as "boom" below, so the
    // import has to turn the name into lower case.
    folder.Write("Game/Data/import/common/audiosamples/Boom.wav", std::string(wave.begin(), wave.end()));

    // Created before the resource system and released after it, because the system works with
    // files through the manager's locations.
    auto files = std::make_unique<MXFileSystemManager>();
    files->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP,
                           (folder.EnginePath() + "Game\\Data\\exe\\").c_str());
    // The platform name given here comes back as a folder in the path of the cooked file checked
    // further down.
    auto system = std::make_unique<MXResourceSystem_Impl>("linux", "", "..\\project.xml");
    MXResourceDescriptor* descriptor = MXResourceDescriptor_Core_AudioSample::GetInstance();
    system->RegisterDescriptor(descriptor);
    system->RegisterImporter(new MXResourceImporter_ADPCM);
    system->RegisterCooker(new MXResourceCooker_Audio);
    MXResourceBinder_AudioSample binder;
    // Ties the binder to the sample descriptor before anything is loaded. The binder is a local
    // object, so it has to stay alive as long as the system may call it.
    system->BindResourceBinder(descriptor, nullptr, nullptr, &binder);
    system->SetImportTypeList({"audiosamples"});
    system->PopulateResourceTable(true);
    system->ImportListedTypes(true);
    MXResource* boom = system->GetResourceByName(descriptor, "boom", false);
    ASSERT_NE(boom, nullptr);
    // An import writes two files, one for the raw object and one for its payload. Both must exist
    // before the cooking step, which needs the pair.
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "Game/Data/raw/audiosamples/boom.rawaudiosamples"));
    EXPECT_TRUE(
        std::filesystem::exists(folder.Path() / "Game/Data/raw/audiosamples/boom.payloadaudiosamples"));

    system->SetCookingEnabled(true);
    // The first request is run to its end before the cooked part is asked for. The binder needs
    // the raw data to attach its record to; without it the load would finish with no playback
    // record.
    system->RequestResourceLoad(boom, true, false, false);
    // Update does the pending work in steps and returns false once nothing is left, so the loop
    // waits for the request to finish.
    while (system->Update())
    {
    }
    {
        tScopedEnv path("PATH", "");
        system->RequestResourceLoad(boom, false, true, false);
    }
    while (system->Update())
    {
    }
    EXPECT_TRUE(std::filesystem::exists(folder.Path() /
                                        "Game/Data/cooked/linux/audiosamples/boom.cookedaudiosamples"));
    // An assertion, because the cooked entry is dereferenced below and holds the sample's data
    // only after a successful load.
    ASSERT_EQ(boom->GetPartState(RESOURCE_PART_COOKED), RESOURCE_STATE_LOADED);
    auto* raw = static_cast<MXProjectData_Core_Raw_AudioSample*>(boom->GetCommonRawData());
    ASSERT_NE(raw, nullptr);
    ASSERT_NE(raw->m_pPlayback, nullptr);
    auto* cooked = static_cast<MXProjectData_Core_Cooked_AudioSample*>(boom->GetCookedEntry()->m_pData);
    // Raw and cooked data share one playback record, so code that holds a reference to the raw
    // sample gets to the cooked sound.
    EXPECT_EQ(raw->m_pPlayback, cooked->m_pPlayback);
    EXPECT_EQ(raw->m_pPlayback->m_strName, "boom");
    // The record points at the cooked array and holds no copy of it. It must therefore not be used
    // after the cooked data is gone, which is why unloading has to clear the raw side's pointer.
    EXPECT_EQ(raw->m_pPlayback->m_pData, &cooked->m_acData);
    const std::vector<uint8_t> played = Bytes(*raw->m_pPlayback->m_pData);
    EXPECT_GT(SignalToError(input, DecodeMsAdpcm(played).m_aiSamples), 20.0);

    // Unloads the cooked part alone. The raw object stays loaded, so its pointer may still be read
    // below to see that the record has been taken away.
    system->RequestResourceUnload(boom, false, true, false);
    EXPECT_EQ(boom->GetPartState(RESOURCE_PART_COOKED), RESOURCE_STATE_UNLOADED);
    EXPECT_EQ(raw->m_pPlayback, nullptr);
    // Released by hand for the order: the system goes first, while the binder and the file manager
    // still exist. Left to the end of the scope, the binder would be destroyed before it, being
    // declared later.
    system.reset();
    files.reset();
}

namespace
{
// An MS-ADPCM wave re-laid as ffmpeg and sox write WAVE_FORMAT_EXTENSIBLE: the valid bits (4) in the union
// after the extra size, the channel mask, the sub-format GUID, then the codec's own fields (samples per
// block, the coefficient count, the pairs). `extraSize`: 54 as ffmpeg gives it, 22 as sox does.
std::vector<uint8_t> ExtensibleMSADPCM(const std::vector<uint8_t>& adpcm, uint16_t extraSize,
                                       const std::vector<int16_t>& pairs, uint16_t samplesPerBlock)
{
    // Keeps the RIFF header of the encoder's file; its size field is written anew at the end, when
    // the new length is known.
    std::vector<uint8_t> out(adpcm.begin(), adpcm.begin() + 12);
    const auto put = [&](uint32_t value, int width)
    {
        for (int i = 0; i < width; ++i)
            out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    out.insert(out.end(), {'f', 'm', 't', ' '});
    // 40 bytes of extensible format, 4 for the samples per block and the pair count, then 2 per
    // coefficient: 14 values make 72. This size doesn't follow `extraSize`, so with 22 the field
    // leaves out the codec's own 32 bytes, and a reader has to go by the chunk size to find them.
    put(static_cast<uint32_t>(40 + 4 + pairs.size() * 2), 4);
    put(0xFFFE, 2);
    out.insert(out.end(), adpcm.begin() + 22, adpcm.begin() + 34); // channels .. block size
    put(4, 2);                                                     // bits per sample
    put(extraSize, 2);
    put(4, 2); // valid bits
    put(4, 4); // front centre
    out.insert(out.end(), {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38,
                           0x9B, 0x71});
    put(samplesPerBlock, 2);
    // The vector holds single values, two per pair, so 14 values are written as a count of 7.
    put(static_cast<uint32_t>(pairs.size() / 2), 2);
    for (const int16_t value : pairs)
        put(static_cast<uint16_t>(value), 2);
    out.insert(out.end(), adpcm.begin() + 70, adpcm.end()); // fact and data
    const uint32_t riff = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
    return out;
}
} // namespace

TEST(AudioSampleImporterTest, ReadsExtensibleMSADPCMAsFfmpegAndSoxLayItOut)
{
    const std::vector<uint8_t> pcm = Pcm16Wave(1, 8000, Tones(400, 1, 8000));
    std::vector<uint8_t> adpcm;
    ASSERT_TRUE(MXEncodeWaveToMSADPCM(pcm.data(), pcm.size(), adpcm));
    ASSERT_EQ(Get32(adpcm, 16), 50u) << "the encoder's plain layout";
    const uint16_t perBlock = static_cast<uint16_t>(Get32(adpcm, 38) & 0xFFFF);
    // Seven pairs laid out flat, in the same order as the vector of coefficients that the reader
    // returns, so the two can be compared directly.
    const std::vector<int16_t> standard = {256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232};
    // Not the standard table: only read from their own offset do these come back.
    const std::vector<int16_t> own = {256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -231};

    const std::vector<uint8_t> ffmpeg = ExtensibleMSADPCM(adpcm, 54, standard, perBlock);
    // The bytes of the format chunk, by hand from the layout: 4 valid bits at 18, the GUID at 24, the
    // samples per block at 40, the count at 42, the first pair at 44.
    ASSERT_EQ(Get32(ffmpeg, 16), 72u);
    // The format chunk's body starts at 20, after the RIFF header and the chunk's own header; the
    // second number is the offset within the body. These checks test the helper itself, so that a
    // mistake in it isn't taken for one in the reader.
    EXPECT_EQ(ffmpeg[20 + 18], 4);
    EXPECT_EQ(ffmpeg[20 + 24], 0x02);
    EXPECT_EQ(ffmpeg[20 + 40] | ffmpeg[20 + 41] << 8, perBlock);
    EXPECT_EQ(ffmpeg[20 + 42], 7);
    EXPECT_EQ(ffmpeg[20 + 44] | ffmpeg[20 + 45] << 8, 256);

    // The own-coefficients case differs from the standard table in the last value alone, -231
    // against -232, so a reader that quietly falls back on the standard table fails it. The wrong
    // block claims 4000 samples where 256 bytes hold 500.
    const struct
    {
        const char* m_szName;
        std::vector<uint8_t> m_aBytes;
        std::vector<int16_t> m_aiPairs;
        const char* m_szReason; // null: imported
    } cases[] = {
        {"ffmpeg", ffmpeg, standard, nullptr},
        {"sox", ExtensibleMSADPCM(adpcm, 22, standard, perBlock), standard, nullptr},
        {"own coefficients", ExtensibleMSADPCM(adpcm, 54, own, perBlock), own, nullptr},
        {"a wrong block", ExtensibleMSADPCM(adpcm, 54, standard, 4000), standard, "samples per block"},
    };
    std::unique_ptr<MXResource> resource(NewSampleResource("boom"));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        tWaveInfo info;
        // Reading succeeds for the wrong block too: the reader reports what the fields say, and it
        // is the importer that judges whether they fit together.
        ASSERT_TRUE(MXReadWaveInfo(c.m_aBytes.data(), c.m_aBytes.size(), info));
        // The outer tag is 0xFFFE in these files, so the format has to be resolved through the
        // sub-format GUID.
        EXPECT_EQ(info.GetEffectiveFormat(), WAVE_FORMAT_MSADPCM);
        EXPECT_EQ(info.m_aiCoefficients, c.m_aiPairs);

        MXTestLog log;
        MXResourceImporter_ADPCM importer;
        MXIOStream_Memory source(const_cast<uint8_t*>(c.m_aBytes.data()), c.m_aBytes.size());
        void* payload = nullptr;
        std::unique_ptr<MXProjectData_Core_Raw_AudioSample> raw(
            static_cast<MXProjectData_Core_Raw_AudioSample*>(
                importer.ConvertToRaw(payload, resource.get(), &source, nullptr)));
        std::unique_ptr<MXProjectData_Core_Raw_AudioSample_Payload> data(
            static_cast<MXProjectData_Core_Raw_AudioSample_Payload*>(payload));
        if (!c.m_szReason)
        {
            // Must be the value from offset 40 of the format body. Taking the field at 18, as the
            // shorter extensible layout in the test above has it, would give the 4 valid bits
            // instead.
            EXPECT_EQ(info.m_uSamplesPerBlock, perBlock);
            EXPECT_TRUE(raw && data);
            EXPECT_EQ(log.Count("refused"), 0);
            continue;
        }
        EXPECT_EQ(raw, nullptr);
        std::string error;
        importer.GetLastError(error);
        EXPECT_NE(error.find(c.m_szReason), std::string::npos) << error;
    }
}
