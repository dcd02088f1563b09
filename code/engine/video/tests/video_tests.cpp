// The movie player: the decoder against clips encoded here from known pictures, the kit's clip timer,
// frame queue and sound, and the player manager on a scratch data folder (without a renderer: the texture
// sets stay empty, everything else runs).
#include "FileManager/MXFileSystemManager.h"
#include "MXYCbCrToRgb.h"
#include "ScratchFolder.h"
#include "TestLog.h"
#include "Video/MXTheoraDecoder.h"
#include "Video/MXTheoraVideoManager.h"
#include "Video/MXVideoClipEncoder.h"
#include "Video/MXVideoPlayerManager.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <theora/theoraenc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

// libvorbisenc 1.3.7 loses one setup block whenever it encodes six channels; the test's 5.1 clip meets it.
extern "C" const char* __lsan_default_suppressions()
{
    // The second: a death test's child, forked beside threads with thread-local destructors (TestMachine.cpp).
    return "leak:vorbis_encode_setup_init\nleak:__cxa_thread_atexit_impl\n";
}

namespace
{
// Flips 64 bytes three quarters in, among the data pages.
std::vector<uint8_t> DamageClip(std::vector<uint8_t> bytes)
{
    // Flipping with a non-zero mask changes each byte it touches, so the Ogg checksum of a page
    // hit here no longer matches. A 1000-byte clip is changed at 750..813. The second bound
    // matters for clips under 256 bytes, where 64 bytes from the three-quarter mark would run past
    // the end; an empty clip comes back unchanged.
    for (std::size_t i = bytes.size() * 3 / 4; i < bytes.size() * 3 / 4 + 64 && i < bytes.size(); ++i)
        bytes[i] ^= 0x5A;
    return bytes;
}

// Runs the encoder with a callback that paints each requested frame through
// MXMakeSampleVideoFrame, so a test can paint the same picture again from the index and the total
// and compare it with the decoded one. A failed encode is recorded as a test failure but does not
// stop the caller, which then goes on with whatever bytes there are.
std::vector<uint8_t> EncodeSampleClip(tVideoClipSpec spec)
{
    std::vector<uint8_t> bytes;
    std::string error;
    const uint32_t frames = spec.m_ulFrames;
    const bool ok = MXEncodeVideoClip(
        spec,
        [&](uint32_t index, uint8_t* rgb)
        { MXMakeSampleVideoFrame(index, frames, spec.m_ulWidth, spec.m_ulHeight, rgb); },
        bytes, error);
    EXPECT_TRUE(ok) << error;
    return bytes;
}

// The same clip with every stream's serial number moved by `shift`, as the next link of a chain has.
std::vector<uint8_t> ReserialiseClip(const std::vector<uint8_t>& bytes, uint32_t shift)
{
    std::vector<uint8_t> out;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The whole clip goes into libogg's buffer in one piece, so the page loop below needs no
    // refill. The copy has to come between ogg_sync_buffer, which makes the room, and
    // ogg_sync_wrote, which declares the bytes valid.
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    ogg_page page;
    // A result of 1 is a complete page. Both 0 (more data needed) and -1 (bytes skipped to find a
    // page) end the loop, so the input has to be a clean run of pages from its first byte.
    while (ogg_sync_pageout(&sync, &page) == 1)
    {
        const uint32_t serial = static_cast<uint32_t>(ogg_page_serialno(&page)) + shift;
        // An Ogg page header holds the serial number in bytes 14 to 17, lowest byte first. Serial
        // 7 moved by 16 becomes 23 and is stored as 17 00 00 00 in hex.
        for (int i = 0; i < 4; ++i)
            page.header[14 + i] = static_cast<unsigned char>(serial >> (8 * i));
        // The checksum covers the header too, so it has to be worked out after the new serial is
        // in place; with the old one a reader would throw the page away.
        ogg_page_checksum_set(&page);
        // The page's pointers lead into the sync state's own buffer, so header and body are copied
        // out before the next ogg_sync_pageout call.
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
    ogg_sync_clear(&sync);
    return out;
}

// Twelve frames at 24 a second make half a second. Tests below rely on these numbers: 12 frames,
// last index 11, duration 0.5, and about 0.5 * 44100 * 2 = 44100 stereo floats of sound.
tVideoClipSpec SmallSpec()
{
    tVideoClipSpec spec;
    spec.m_ulWidth = 64;
    spec.m_ulHeight = 48;
    spec.m_ulFrames = 12;
    spec.m_ulFramesPerSecond = 24;
    return spec;
}

// Each picture of a clip without sound as the per-pixel formula gives it from libtheora's own planes.
std::vector<std::vector<uint8_t>> FormulaPictures(const std::vector<uint8_t>& bytes, uint32_t bytesPerPixel)
{
    // This is a second, plain decode straight through libogg and libtheora. Comparing
    // MXTheoraDecoder with it shows differences in the conversion and cropping, since the codec's
    // own loss is the same on both sides.
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0);
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    th_info_init(&info);
    th_comment_init(&comment);
    std::vector<std::vector<uint8_t>> pictures;
    int headers = 0;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1)
    {
        // The stream starts with a placeholder serial and takes the real one from the page that
        // begins the stream. With a second stream in the file, the later beginning page would win
        // and the other stream's pages would be refused, which is why the clip must have no sound.
        if (ogg_page_bos(&page))
            ogg_stream_reset_serialno(&stream, ogg_page_serialno(&page));
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) == 1)
        {
            // Theora puts three header packets before the first picture. Each one accepted adds 1
            // to the count, and the decoder can be allocated only once the setup data from the
            // third is there.
            if (headers < 3)
            {
                headers += th_decode_headerin(&info, &comment, &setup, &packet) > 0;
                continue;
            }
            if (!decoder)
                decoder = th_decode_alloc(&info, setup);
            // A packet without data leaves the decoder's picture as it was, and the planes are
            // still read out below. A repeated frame therefore adds a picture of its own, keeping
            // the list's index equal to the frame number.
            th_decode_packetin(decoder, &packet, nullptr);
            th_ycbcr_buffer planes;
            th_decode_ycbcr_out(decoder, planes);
            // 4:4:4 keeps chroma at full size, 4:2:2 halves its width and 4:2:0 halves both
            // directions, so the column shift is 0 for 4:4:4 alone and the row shift is 1 for
            // 4:2:0 alone.
            const int xShift = info.pixel_fmt == TH_PF_444 ? 0 : 1;
            const int yShift = info.pixel_fmt == TH_PF_420 ? 1 : 0;
            std::vector<uint8_t>& picture =
                pictures.emplace_back(std::size_t(info.pic_width) * info.pic_height * bytesPerPixel);
            for (uint32_t y = 0; y < info.pic_height; ++y)
                for (uint32_t x = 0; x < info.pic_width; ++x)
                {
                    // The picture's offset is added before the chroma shift, because chroma pairs
                    // are counted from the frame's edge and not the picture's. With pic_x 3,
                    // picture columns 0, 1 and 2 are frame columns 3, 4 and 5 and read chroma
                    // columns 1, 2 and 2; shifting x by itself would give 1, 1 and 2.
                    const uint32_t row = info.pic_y + y, column = info.pic_x + x;
                    const std::ptrdiff_t chroma1 =
                        std::ptrdiff_t(row >> yShift) * planes[1].stride + (column >> xShift);
                    const std::ptrdiff_t chroma2 =
                        std::ptrdiff_t(row >> yShift) * planes[2].stride + (column >> xShift);
                    uint8_t* pixel = &picture[(std::size_t(y) * info.pic_width + x) * bytesPerPixel];
                    MXConvertYCbCrPixel(planes[0].data[std::ptrdiff_t(row) * planes[0].stride + column],
                                        planes[1].data[chroma1], planes[2].data[chroma2], pixel);
                    // The pixel formula writes three bytes, so alpha is filled in here for the
                    // four-byte layout.
                    if (bytesPerPixel == 4)
                        pixel[3] = 255;
                }
        }
    }
    // The decoder is still null if the clip held no picture packet; th_decode_free accepts that,
    // as th_setup_free does for the setup data.
    th_decode_free(decoder);
    th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
    ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return pictures;
}

// A clip of the given chroma layout whose picture sits at (picX, picY) inside its padded frame, with
// moving gradients so that later frames are coded against earlier ones; each frame of `repeats` is
// followed by one repeat (a packet without data).
std::vector<uint8_t> EncodeLayoutClip(th_pixel_fmt format, uint32_t picX, uint32_t picY, uint32_t picWidth,
                                      uint32_t picHeight, uint32_t frames,
                                      const std::vector<uint32_t>& repeats)
{
    th_info info;
    th_info_init(&info);
    // Theora codes frames in whole 16-pixel blocks, so the far edge of the picture is rounded up
    // to the next multiple of 16. A picture 85 wide at column 3 ends at 88 and gets a frame 96
    // wide; 97 high at row 5 ends at 102 and gets 112.
    info.frame_width = (picX + picWidth + 15) & ~15u;
    info.frame_height = (picY + picHeight + 15) & ~15u;
    info.pic_width = picWidth;
    info.pic_height = picHeight;
    info.pic_x = picX;
    info.pic_y = picY;
    info.pixel_fmt = format;
    info.fps_numerator = 24;
    info.fps_denominator = 1;
    info.quality = 48;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    std::vector<uint8_t> out;
    // th_encode_alloc returns null for settings it does not accept. The failure is recorded here
    // and an empty clip returned, so the calling test fails on opening it instead of crashing.
    if (!encoder)
    {
        ADD_FAILURE() << "the encoder refused the layout";
        return out;
    }
    auto append = [&out](const ogg_page& page)
    {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_stream_state stream;
    // The fixed serial 7 means two clips made here clash if they are joined as they are; a chain
    // has to pass one of them through ReserialiseClip first.
    ogg_stream_init(&stream, 7);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    ogg_page page;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0)
        ogg_stream_packetin(&stream, &packet);
    th_comment_clear(&comment);
    // Flushing closes the header pages before any picture packet goes in, since Theora's data has
    // to begin on a fresh page. ogg_stream_pageout would hold back the small headers until more
    // data had gathered.
    while (ogg_stream_flush(&stream, &page))
        append(page);
    const uint32_t chromaWidth = format == TH_PF_444 ? info.frame_width : info.frame_width / 2;
    const uint32_t chromaHeight = format == TH_PF_420 ? info.frame_height / 2 : info.frame_height;
    // The planes cover the whole padded frame, not just the picture, because the encoder reads the
    // frame. The pointers stored in planes lead into these vectors, so the vectors must keep their
    // size while the loop refills them.
    std::vector<uint8_t> luma(std::size_t(info.frame_width) * info.frame_height);
    std::vector<uint8_t> cb(std::size_t(chromaWidth) * chromaHeight), cr(cb.size());
    th_ycbcr_buffer planes;
    planes[0] = {int(info.frame_width), int(info.frame_height), int(info.frame_width), luma.data()};
    planes[1] = {int(chromaWidth), int(chromaHeight), int(chromaWidth), cb.data()};
    planes[2] = {int(chromaWidth), int(chromaHeight), int(chromaWidth), cr.data()};
    for (uint32_t frame = 0; frame < frames; ++frame)
    {
        // The gradient spans 16..235, the video range of luma, and wraps at 220: in frame 0,
        // column 95 of row 0 gives 285 % 220 = 65 and is stored as 81. Adding 5 per frame shifts
        // the pattern, so no two neighbouring frames are alike.
        for (uint32_t y = 0; y < info.frame_height; ++y)
            for (uint32_t x = 0; x < info.frame_width; ++x)
                luma[std::size_t(y) * info.frame_width + x] = uint8_t(16 + (x * 3 + y * 2 + frame * 5) % 220);
        for (uint32_t y = 0; y < chromaHeight; ++y)
            for (uint32_t x = 0; x < chromaWidth; ++x)
            {
                // Cb changes along the row and Cr mainly down the column, both within 40..219. A
                // chroma sample read from the wrong row, the wrong column or the other plane
                // therefore tends to give a visibly different colour.
                cb[std::size_t(y) * chromaWidth + x] = uint8_t(40 + (x * 5 + frame * 3) % 180);
                cr[std::size_t(y) * chromaWidth + x] = uint8_t(40 + (y * 7 + x + frame * 9) % 180);
            }
        if (std::find(repeats.begin(), repeats.end(), frame) != repeats.end())
        {
            int one = 1;
            // The count applies to the next frame handed in, so it has to be set before
            // th_encode_ycbcr_in. With 5 frames and repeats {1, 3} the packets show 0, 1, 1, 2, 3,
            // 3, 4, seven pictures in all.
            th_encode_ctl(encoder, TH_ENCCTL_SET_DUP_COUNT, &one, sizeof(one));
        }
        EXPECT_EQ(th_encode_ycbcr_in(encoder, planes), 0);
        const int last = frame + 1 == frames;
        // Packets are drawn until the encoder has none left, as the extra repeats would otherwise
        // be lost. The last flag makes the encoder mark the end of the stream on its final packet.
        while (th_encode_packetout(encoder, last, &packet) > 0)
            ogg_stream_packetin(&stream, &packet);
        // Pages are written as they fill up; after the last frame a flush forces out the
        // part-filled page, without which the end of the clip would be missing.
        while (last ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page))
            append(page);
    }
    ogg_stream_clear(&stream);
    th_encode_free(encoder);
    th_info_clear(&info);
    return out;
}

// Signal-to-noise ratio in decibels over the three colour bytes. The expected picture has 3 bytes
// a pixel and the actual one actualStride, so alpha is stepped over. An error of 8 levels in each
// byte gives a mean square of 64 and 10 * log10(65025 / 64), about 30.1 dB. The pixel count must
// not be 0.
double Psnr(const uint8_t* expected, const uint8_t* actual, std::size_t pixels, uint32_t actualStride)
{
    double squares = 0.0;
    for (std::size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c)
        {
            const double d = double(expected[i * 3 + c]) - double(actual[i * actualStride + c]);
            squares += d * d;
        }
    const double mse = squares / double(pixels * 3);
    // Identical pictures would divide by zero, so they get 99, a value above the limit used by the
    // tests.
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Keeps what a clip hands on.
class MXVideoTestAudio final : public MXTheoraAudioInterface
{
public:
    using MXTheoraAudioInterface::MXTheoraAudioInterface;
    // The count is a number of floats, not of stereo pairs: samples + count is the end of the
    // range copied. The copy is needed because the test looks at the sound long after the call.
    void InsertData(const float* samples, uint32_t count) override
    {
        m_aSamples.insert(m_aSamples.end(), samples, samples + count);
    }
    std::vector<float> m_aSamples;
};

// Hands the kit a new collecting sink and remembers the latest one, so that the test can read its
// samples. The factory does not delete what it creates, and m_pLast is a plain pointer that a
// further CreateInstance overwrites; the test is finished with it before it destroys the clip.
class MXVideoTestAudioFactory final : public MXTheoraAudioInterfaceFactory
{
public:
    MXTheoraAudioInterface* CreateInstance(MXTheoraVideoClip* clip, uint32_t channels, uint32_t rate) override
    {
        m_pLast = new MXVideoTestAudio(clip, channels, rate);
        return m_pLast;
    }
    MXVideoTestAudio* m_pLast = nullptr;
};

// Waits (bounded) until the worker has filled the queue or reached the end.
void WaitForFrames(MXTheoraVideoClip& clip, uint32_t count)
{
    // Gives up after 2000 sleeps of at least a millisecond, so a stuck worker fails the test
    // rather than hanging it. Nothing tells the caller which condition ended the wait, so callers
    // check the result themselves. The end-of-file test is needed near the end, where fewer than
    // count frames may remain.
    for (int i = 0; i < 2000 && clip.GetNumReadyFrames() < count && !clip.IsEndOfFile(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Plays a clip at the given step until its end, taking each due frame; the frame numbers seen.
std::vector<uint32_t> PlayToEnd(MXTheoraVideoManager& kit, MXTheoraVideoClip& clip, float step)
{
    std::vector<uint32_t> seen;
    clip.Play();
    for (int i = 0; i < 1000; ++i)
    {
        // Waiting before each step keeps a slow worker thread from making frames late, so which
        // frames are seen depends on the step and not on the machine's speed.
        WaitForFrames(clip, 2);
        // The frame is taken before the clock moves, which lets frame 0 be seen at time 0. No
        // frame may be due yet, in which case the clock simply advances.
        if (MXTheoraVideoFrame* frame = clip.GetNextFrame())
        {
            seen.push_back(frame->m_ulFrameNumber);
            clip.PopFrame();
        }
        // Both conditions are needed: the worker reaches the end of the file while decoded frames
        // are still queued, and stopping on the first condition alone would lose them.
        if (clip.IsEndOfFile() && !clip.GetFirstWaitingFrame())
            break;
        kit.Update(step);
    }
    return seen;
}
} // namespace

TEST(VideoDecoder, DecodedFramesMatchTheEncodersPicturesWithinTheCodecsError)
{
    struct tCase
    {
        uint32_t m_ulWidth, m_ulHeight;
        int32_t m_iOutputMode;
        uint32_t m_ulChannels;
    };
    // An uneven size is cropped from the padded coded frame; mono and 5.1 sound come out stereo.
    for (const tCase& c :
         {tCase{96, 64, MXTheoraDecoder::OUTPUT_RGBA, 2}, tCase{100, 58, MXTheoraDecoder::OUTPUT_RGB, 1},
          tCase{64, 48, MXTheoraDecoder::OUTPUT_RGBA, 6}})
    {
        // The trace names the case in each failure message, since the same checks run for all
        // three.
        SCOPED_TRACE(testing::Message() << c.m_ulWidth << "x" << c.m_ulHeight << " mode " << c.m_iOutputMode);
        tVideoClipSpec spec;
        spec.m_ulWidth = c.m_ulWidth;
        spec.m_ulHeight = c.m_ulHeight;
        spec.m_ulFrames = 24;
        spec.m_ulFramesPerSecond = 24;
        spec.m_ulChannels = c.m_ulChannels;
        // The encoded bytes are declared before the source and the decoder, so they outlive both.
        const std::vector<uint8_t> bytes = EncodeSampleClip(spec);
        MXVideoMemorySource source(bytes.data(), bytes.size());
        MXTheoraDecoder decoder(&source, c.m_iOutputMode);
        ASSERT_TRUE(decoder.Open()) << decoder.GetError();
        EXPECT_EQ(decoder.GetWidth(), c.m_ulWidth);
        EXPECT_EQ(decoder.GetHeight(), c.m_ulHeight);
        EXPECT_FLOAT_EQ(decoder.GetFramesPerSecond(), 24.0f);
        EXPECT_EQ(decoder.GetFrameCount(), 24u) << "read from the last page";
        ASSERT_TRUE(decoder.HasAudio());
        EXPECT_EQ(decoder.GetSampleRate(), 44100u);
        EXPECT_EQ(decoder.GetSourceChannels(), c.m_ulChannels);

        std::vector<uint8_t> picture(decoder.GetFrameBytes());
        // The reference picture has 3 bytes a pixel whatever the output mode; Psnr gets the
        // decoder's own pixel size as the stride for the other side.
        std::vector<uint8_t> expected(std::size_t(c.m_ulWidth) * c.m_ulHeight * 3);
        std::vector<float> sound;
        uint32_t index = 0;
        uint32_t frames = 0;
        double worst = 99.0;
        while (decoder.DecodeFrame(picture.data(), index))
        {
            // Indexes have to run 0, 1, 2 without gaps. The index also selects the reference
            // picture, so a misnumbered frame would be compared with the wrong one.
            EXPECT_EQ(index, frames);
            MXMakeSampleVideoFrame(index, 24, c.m_ulWidth, c.m_ulHeight, expected.data());
            // The worst frame is kept instead of an average, so a single broken picture cannot
            // hide among 23 good ones.
            worst =
                std::min(worst, Psnr(expected.data(), picture.data(), std::size_t(c.m_ulWidth) * c.m_ulHeight,
                                     decoder.GetBytesPerPixel()));
            if (decoder.GetBytesPerPixel() == 4)
            {
                EXPECT_EQ(picture[3], 255);
            }
            ++frames;
        }
        // The sound is collected after the last picture, by which time the decoder has gone
        // through the whole file.
        decoder.TakeAudio(sound);
        EXPECT_EQ(frames, 24u);
        EXPECT_FALSE(decoder.IsDamaged());
        EXPECT_GT(worst, 30.0) << "dB";
        // One second of stereo; the tone's peak survives the mix-down within the codec's error.
        EXPECT_NEAR(double(sound.size()), 2 * 44100.0, 2 * 2048.0);
        // The lower bound catches sound that was lost or mixed far too quietly, the upper one a
        // mix-down that overshoots full scale.
        float peak = 0.0f;
        for (float sample : sound)
            peak = std::max(peak, std::fabs(sample));
        EXPECT_GT(peak, 0.2f);
        EXPECT_LE(peak, 1.0f);

        // Rewinding starts again at frame 0 with the same picture.
        std::vector<uint8_t> again(decoder.GetFrameBytes());
        // The decoder has run to its end here, so this also covers leaving the end-of-clip state.
        ASSERT_TRUE(decoder.Rewind());
        ASSERT_TRUE(decoder.DecodeFrame(again.data(), index));
        EXPECT_EQ(index, 0u);
    }
}

// Each channel alone at full level: where it lands in the stereo mix, for every Vorbis layout.
TEST(VideoDecoder, EveryChannelOfEachLayoutReachesTheStereoMixAndTheLfeIsLeftOut)
{
    // 0.7071 is 1 / sqrt(2), a cut of 3 dB. A centre channel goes to both sides at this level, and
    // surround channels go at the same level to their own side.
    constexpr float h = 0.7071f;
    struct tCase
    {
        uint32_t m_ulChannels;
        std::vector<std::pair<float, float>> m_aLeftRight; // per channel alone
    };
    // The rows follow the Vorbis channel order, which puts the centre second from three channels
    // on, except with four, and the LFE last from six on. Channel 1 is thus the right side in the
    // stereo row but the centre in the row with three. The rear centre of seven channels is spread
    // at 0.5 to each side.
    const std::vector<tCase> cases = {
        {1, {{1, 1}}},
        {2, {{1, 0}, {0, 1}}},
        {3, {{1, 0}, {h, h}, {0, 1}}},
        {4, {{1, 0}, {0, 1}, {h, 0}, {0, h}}},
        {5, {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}}},
        {6, {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}, {0, 0}}},
        {7, {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}, {0.5f, 0.5f}, {0, 0}}},
        {8, {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}, {h, 0}, {0, h}, {0, 0}}},
    };
    for (const tCase& c : cases)
        for (uint32_t alone = 0; alone < c.m_ulChannels; ++alone)
        {
            SCOPED_TRACE(testing::Message() << c.m_ulChannels << " channels, channel " << alone);
            std::vector<float> samples(c.m_ulChannels, 0.0f);
            samples[alone] = 1.0f;
            std::vector<const float*> pcm;
            // The loop variable has to be a reference: each pointer must lead to the element in
            // samples, which serves as a channel buffer holding one sample.
            for (const float& sample : samples)
                pcm.push_back(&sample);
            // -2 lies outside the sample range, so an output the mixer leaves unwritten fails the
            // comparison, even where 0 is expected.
            float left = -2.0f, right = -2.0f;
            MXTheoraMixToStereo(pcm.data(), c.m_ulChannels, 0, left, right);
            EXPECT_NEAR(left, c.m_aLeftRight[alone].first, 1e-4f);
            EXPECT_NEAR(right, c.m_aLeftRight[alone].second, 1e-4f);
        }
}

TEST(VideoDecoder, DamagedOrForeignFilesEndWithAReason)
{
    const std::vector<uint8_t> valid = EncodeSampleClip(SmallSpec());
    struct tCase
    {
        const char* m_szName;
        std::vector<uint8_t> m_aBytes;
        bool m_bOpens;
        bool m_bDamaged;
    };
    // The damage starts three quarters in, behind the headers, so this file still opens and the
    // fault comes to light while its pictures are being decoded.
    const std::vector<uint8_t> flipped = DamageClip(valid);
    const std::vector<tCase> cases = {
        {"empty", {}, false, false},
        {"not Ogg", std::vector<uint8_t>(500, 'x'), false, false},
        {"headers cut", std::vector<uint8_t>(valid.begin(), valid.begin() + 200), false, false},
        {"data bytes flipped", flipped, true, true},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        MXVideoMemorySource source(c.m_aBytes.data(), c.m_aBytes.size());
        MXTheoraDecoder decoder(&source, MXTheoraDecoder::OUTPUT_RGBA);
        ASSERT_EQ(decoder.Open(), c.m_bOpens) << decoder.GetError();
        // A file that does not open must give a reason, and there is no frame size to go on with,
        // so the case ends here.
        if (!c.m_bOpens)
        {
            EXPECT_FALSE(decoder.GetError().empty());
            continue;
        }
        std::vector<uint8_t> picture(decoder.GetFrameBytes());
        uint32_t index = 0;
        uint32_t frames = 0;
        while (decoder.DecodeFrame(picture.data(), index))
            ++frames;
        // The decoder has to end early rather than deliver the full 12 frames, and IsDamaged tells
        // this end from a normal one.
        EXPECT_LT(frames, 12u);
        EXPECT_EQ(decoder.IsDamaged(), c.m_bDamaged);
    }
}

// Layouts other players accept: a chain of two movies plays both, bytes before the first page are
// skipped; a file cut short ends early as damaged, with the reason.
TEST(VideoDecoder, ChainedAndJunkPrefixedFilesPlayWholeAndACutFileEndsWithItsReason)
{
    const std::vector<uint8_t> valid = EncodeSampleClip(SmallSpec());
    std::vector<uint8_t> chained = valid;
    // Each link of a chain needs its own stream serials, so the copy is renumbered before it is
    // appended.
    const std::vector<uint8_t> second = ReserialiseClip(valid, 16);
    chained.insert(chained.end(), second.begin(), second.end());
    // The filler is a fixed pattern, the same on each run, and 777 bytes long so that the first
    // page starts at an odd offset.
    std::vector<uint8_t> junk(777);
    for (std::size_t i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<uint8_t>(i * 37 + 11);
    junk.insert(junk.end(), valid.begin(), valid.end());
    const std::vector<uint8_t> cut(valid.begin(),
                                   valid.begin() + static_cast<std::ptrdiff_t>(valid.size() * 4 / 5));
    // The same picture size, placed further into a wider frame: the planes handed over would not fit.
    std::vector<uint8_t> moved = EncodeLayoutClip(TH_PF_420, 0, 0, 64, 48, 5, {});
    // The first link's frame is 64 wide, the second's (16 + 64 + 15) & ~15 = 80, while the picture
    // stays 64x48 in both. Converted output therefore fits the same buffer and gives 5 + 5 frames,
    // but planes would need a larger one, so that mode stops after 5.
    const std::vector<uint8_t> movedSecond =
        ReserialiseClip(EncodeLayoutClip(TH_PF_420, 16, 0, 64, 48, 5, {}), 16);
    moved.insert(moved.end(), movedSecond.begin(), movedSecond.end());
    struct tCase
    {
        const char* m_szName;
        const std::vector<uint8_t>& m_aBytes;
        uint32_t m_ulFrames; // 0: fewer than the whole clip
        bool m_bDamaged;
        const char* m_szError;
        int32_t m_iMode = MXTheoraDecoder::OUTPUT_RGBA;
    };
    // The table holds references to the byte vectors above, which therefore have to stay alive and
    // unchanged while the cases run.
    const tCase cases[] = {
        {"chained", chained, 24, false, ""},
        {"chained, planes", chained, 24, false, "", MXTheoraDecoder::OUTPUT_YCBCR},
        {"777 junk bytes first", junk, 12, false, ""},
        {"cut short", cut, 0, true, "the file ends before its last frame"},
        {"chained, moved in its frame", moved, 10, false, ""},
        {"chained, moved in its frame, planes", moved, 5, true, "a chained part of another plane layout",
         MXTheoraDecoder::OUTPUT_YCBCR},
    };
    std::map<std::string, std::size_t> soundSamples;
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        MXVideoMemorySource source(c.m_aBytes.data(), c.m_aBytes.size());
        MXTheoraDecoder decoder(&source, c.m_iMode);
        ASSERT_TRUE(decoder.Open()) << decoder.GetError();
        std::vector<uint8_t> picture(decoder.GetFrameBytes());
        uint32_t index = 0, frames = 0;
        std::vector<float> sound;
        while (decoder.DecodeFrame(picture.data(), index))
        {
            // In a chain the numbering carries on across the join: the second link's first picture
            // is frame 12, not frame 0 again.
            EXPECT_EQ(index, frames);
            ++frames;
        }
        decoder.TakeAudio(sound);
        if (c.m_ulFrames)
            EXPECT_EQ(frames, c.m_ulFrames);
        else
            EXPECT_LT(frames, 12u);
        EXPECT_EQ(decoder.IsDamaged(), c.m_bDamaged);
        EXPECT_EQ(decoder.GetError(), c.m_szError);
        // After decoding, the reported count has to match the pictures delivered, also for the cut
        // file and for the chain that stops after its first link.
        EXPECT_EQ(decoder.GetFrameCount(), frames);
        soundSamples[c.m_szName] = sound.size();
    }
    // The sound of both links is played (a link's last packets may end with the link's pictures).
    EXPECT_GT(soundSamples["777 junk bytes first"], 0u);
    // One link holds about 44100 floats, so the chain must exceed roughly 66000. Sound from the
    // first link alone would stay below that.
    EXPECT_GT(soundSamples["chained"], soundSamples["777 junk bytes first"] * 3 / 2);
}

TEST(VideoClip, PlaysInOrderDropsLateFramesAndRewindsOnStop)
{
    const std::vector<uint8_t> bytes = EncodeSampleClip(SmallSpec());
    // The factory is declared before the kit and so is destroyed after it; the kit holds its
    // address for as long as it exists.
    MXVideoTestAudioFactory audio;
    MXTheoraVideoManager kit;
    kit.SetAudioInterfaceFactory(&audio);
    kit.SetDefaultNumPrecachedFrames(8);
    MXTheoraVideoClip* clip =
        kit.CreateVideoClip("small", std::make_unique<MXVideoMemorySource>(bytes.data(), bytes.size()),
                            MXTheoraDecoder::OUTPUT_RGBA);
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->GetDuration(), 0.5f);
    // The clip has 12 frames and the queue is set to 8, so the wait ends with a full queue and the
    // end of the file not yet needed.
    WaitForFrames(*clip, 8);
    EXPECT_EQ(clip->GetNumReadyFrames(), 8u) << "eight frames precached";

    // At the clip's own rate every frame shows once, in order.
    std::vector<uint32_t> seen = PlayToEnd(kit, *clip, 1.0f / 24.0f);
    ASSERT_EQ(seen.size(), 12u);
    for (uint32_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], i);
    EXPECT_EQ(clip->GetNumDisplayedFrames(), 12u);
    ASSERT_NE(audio.m_pLast, nullptr);
    EXPECT_EQ(audio.m_pLast->m_ulChannels, 2u);
    // Half a second of stereo is 44100 floats; the margin of 4096 floats is 2048 stereo pairs.
    EXPECT_NEAR(double(audio.m_pLast->m_aSamples.size()), 0.5 * 44100 * 2, 4096.0);

    // Stop goes back to the first frame; slow updates drop what is late.
    clip->Stop();
    EXPECT_FALSE(clip->IsEndOfFile());
    EXPECT_EQ(clip->GetTimePosition(), 0.0f);
    // A step of 0.125 s is three frame periods at 24 a second, so roughly every third frame is
    // shown and the rest are dropped. The last frame, 11, still has to appear even though the
    // clock may have passed it.
    seen = PlayToEnd(kit, *clip, 0.125f);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0u);
    EXPECT_LT(seen.size(), 8u);
    EXPECT_EQ(seen.back(), 11u);

    // The gain scales the sound handed on, within 0..1.
    clip->Stop();
    clip->SetAudioGain(1.5f);
    EXPECT_EQ(clip->GetAudioGain(), 1.0f);
    clip->SetAudioGain(-1.0f);
    EXPECT_EQ(clip->GetAudioGain(), 0.0f);
    clip->SetAudioGain(0.5f);
    // The sink has kept the sound of the earlier passes, played at full gain, so it is emptied to
    // make the peak below that of this pass.
    audio.m_pLast->m_aSamples.clear();
    PlayToEnd(kit, *clip, 1.0f / 24.0f);
    float peak = 0.0f;
    for (float sample : audio.m_pLast->m_aSamples)
        peak = std::max(peak, std::fabs(sample));
    // At half gain the peak must be about half the tone's own, which the decoder test finds above
    // 0.2. Sound passed on unscaled would break the upper limit, and a gain still at 0 the lower
    // one.
    EXPECT_GT(peak, 0.09f);
    EXPECT_LT(peak, 0.16f);
    kit.DestroyVideoClip(clip);
    EXPECT_EQ(kit.GetClipCount(), 0u);
}

// Sets up a scratch data folder with two copies of the small clip and a manager whose clock moves
// by a fixed step. Tests create players by name and drive them through Update, so the results do
// not depend on real time.
class VideoPlayerManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Files.SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, m_Folder.EnginePath().c_str());
        m_Files.AddSearchPath(".", 0);
        // The clip has to be encoded before the first WriteClip, which writes out m_aClip.
        m_aClip = EncodeSampleClip(SmallSpec());
        WriteClip("videos/Intro/Logo.ogg");
        WriteClip("videos/small.ogg");
        // Each Update now counts as exactly one frame period of the clip, however long the test
        // really takes.
        m_Manager.SetTimeStepOverride(1.0f / 24.0f);
    }
    void WriteClip(const std::string& relative)
    {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // on disk before a player opens it. A write that fails shows up later, as a player that
        // cannot be created.
        std::ofstream(m_Folder.File(relative), std::ios::binary)
            .write(reinterpret_cast<const char*>(m_aClip.data()), std::streamsize(m_aClip.size()));
    }
    // Updates and draws until the player stops (bounded); the frames drawn.
    uint32_t PlayThrough(MXVideoPlayerInterface& player)
    {
        // The count is of updates, with one draw before each. The bound of 500 is far above the 12
        // frames of the clip and stops a player that never finishes from hanging the test.
        uint32_t updates = 0;
        for (; updates < 500 && player.GetState() == MXVideoPlayerManagerInterface::PLAYER_PLAYING; ++updates)
        {
            // FindEntry's result is used without a check, so the player must still belong to
            // m_Manager. The wait comes before the draw so that the worker's speed does not decide
            // which picture is ready.
            WaitForFrames(*m_Manager.FindEntry(player.GetId())->m_pClip, 2);
            EXPECT_NE(player.GetTextureSetToDraw(), nullptr);
            m_Manager.Update();
        }
        return updates;
    }

    // Members are destroyed in reverse order: the manager goes first, with its clips, while the
    // file system and the scratch folder still exist.
    tScratchFolder m_Folder;
    MXFileSystemManager m_Files;
    std::vector<uint8_t> m_aClip;
    MXVideoPlayerManager_Theora m_Manager;
};

TEST_F(VideoPlayerManagerTest, PlayersHaveIdsAndNamesPlayToTheEndAndRestartFromTheFirstFrame)
{
    MXTestLog log;
    ASSERT_TRUE(m_Manager.Initialize());
    MXRefPtr<MXVideoPlayerInterface> logo = m_Manager.CreatePlayer("Intro/Logo", 1, true);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->GetId(), 0xCAFEBABEu);
    // The name is stored in lower case with backslashes, although both the request and the file on
    // disk are written with capitals and a forward slash.
    EXPECT_STREQ(logo->GetVideoName(), "intro\\logo");
    EXPECT_TRUE(logo->GetDrawFlag());
    EXPECT_EQ(logo->GetState(), MXVideoPlayerManagerInterface::PLAYER_PAUSED);
    EXPECT_EQ(logo->GetTotalFrames(), 12u);
    EXPECT_FLOAT_EQ(logo->GetTotalTime(), 0.5f);
    EXPECT_FLOAT_EQ(logo->GetFrameRate(), 24.0f);

    // A second player leaves the first one's clip alone.
    MXRefPtr<MXVideoPlayerInterface> small = m_Manager.CreatePlayer("small", 1, false);
    ASSERT_NE(small, nullptr);
    // Ids are handed out in sequence, while GetPlayerByIndex counts from 0 in order of creation,
    // so index 1 is this player.
    EXPECT_EQ(small->GetId(), 0xCAFEBABEu + 1);
    EXPECT_EQ(m_Manager.GetPlayerCount(), 2u);
    EXPECT_EQ(m_Manager.GetPlayerByIndex(1), small.get());

    logo->Start();
    EXPECT_EQ(logo->GetState(), MXVideoPlayerManagerInterface::PLAYER_PLAYING);
    PlayThrough(*logo);
    EXPECT_EQ(logo->GetState(), MXVideoPlayerManagerInterface::PLAYER_STOPPED);
    EXPECT_EQ(logo->GetCurFrame(), 0u) << "stopping rewinds";

    // Pause then start plays again from the first frame; stop leaves a paused player paused.
    logo->Start();
    // Two updates of 1/24 s move the clock off zero, so the zero read after Pause shows a real
    // rewind.
    m_Manager.Update();
    m_Manager.Update();
    EXPECT_GT(logo->GetCurTime(), 0.0f);
    logo->Pause();
    EXPECT_EQ(logo->GetCurTime(), 0.0f);
    logo->Stop();
    EXPECT_EQ(logo->GetState(), MXVideoPlayerManagerInterface::PLAYER_PAUSED);
    logo->Start();
    WaitForFrames(*m_Manager.FindEntry(logo->GetId())->m_pClip, 1);
    // The head of the queue is looked at without being taken. Pictures decoded before the pause
    // must be gone, or a later frame number would show up here.
    MXTheoraVideoFrame* first = m_Manager.FindEntry(logo->GetId())->m_pClip->GetFirstWaitingFrame();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_ulFrameNumber, 0u);

    // With no new frame due the same set comes back.
    MXVideoTextureSet* set = logo->GetTextureSetToDraw();
    EXPECT_EQ(logo->GetTextureSetToDraw(), set);

    // Released players go; their entries are freed by the next update.
    logo = nullptr;
    // The count drops as soon as the last reference goes, before any update. The Update that
    // follows must then leave the remaining player intact, which the playback below shows.
    EXPECT_EQ(m_Manager.GetPlayerCount(), 1u);
    m_Manager.Update();
    small->Start();
    EXPECT_GT(PlayThrough(*small), 5u);
    EXPECT_EQ(small->GetState(), MXVideoPlayerManagerInterface::PLAYER_STOPPED);
    // The log has been collecting since the start of the test, so this covers creation, playback
    // and release: a normal run gives no warning.
    for (const tLoggedMessage& message : log.m_aMessages)
        EXPECT_NE(message.m_ulLevel, MX_LOG_WARNING) << message.m_strText;
}

TEST_F(VideoPlayerManagerTest, MissingMoviesUnknownIdsAndOutOfRangeValuesAreHandled)
{
    MXTestLog log;
    EXPECT_EQ(m_Manager.CreatePlayer("missing", 1, true), nullptr);
    EXPECT_EQ(m_Manager.CreatePlayer("../videos/small", 1, true), nullptr) << "only below the data roots";
    EXPECT_EQ(m_Manager.GetPlayerCount(), 0u);

    // No player exists yet, so id 7 is unknown. The calls answer with neutral values: 0 for the
    // state and rate, -1 for the loop count, and null for the texture set and name.
    EXPECT_EQ(m_Manager.GetPlayerState(7), 0u);
    EXPECT_EQ(m_Manager.GetPlayerLoopCount(7), -1);
    EXPECT_EQ(m_Manager.GetFrameRate(7), 0.0f);
    EXPECT_EQ(m_Manager.GetPlayerTextureSetToDraw(7), nullptr);
    EXPECT_EQ(m_Manager.GetPlayerVideoName(7), nullptr);
    // Five lookups with the unknown id, five warnings: one for each call above.
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "Could not find the video player with ID: 7"), 5);

    // Long names are cut, never overflow; volume is kept within 0..1; long frames advance by 0.05 s.
    const std::string longName(400, 'A');
    // The name is both cut and lowered: 400 capitals come out as 258 small letters.
    EXPECT_EQ(MXVideoPlayerManager_Theora::MakeEntryName(longName.c_str()), std::string(258, 'a'));
    // A step that is too long is not cut to the limit but replaced by a short one: 0.25 passes
    // unchanged, while 0.5 becomes 0.05. After a long stall the movie thus moves on by about one
    // frame instead of jumping.
    for (const auto& [delta, step] : std::map<float, float>{{0.01f, 0.01f}, {0.25f, 0.25f}, {0.5f, 0.05f}})
        EXPECT_EQ(MXVideoPlayerManager_Theora::ClampTimeStep(delta), step) << delta;
    MXRefPtr<MXVideoPlayerInterface> player = m_Manager.CreatePlayer("small", 1, true);
    ASSERT_NE(player, nullptr);
    player->SetVolume(1.5f);
    EXPECT_EQ(m_Manager.FindEntry(player->GetId())->m_pClip->GetAudioGain(), 1.0f);
    player->SetVolume(-1.0f);
    EXPECT_EQ(m_Manager.FindEntry(player->GetId())->m_pClip->GetAudioGain(), 0.0f);
    player->SetLoopCount(3);
    EXPECT_EQ(player->GetLoopCount(), 3);

    // A player released after its manager has gone answers neutrally and calls nobody back.
    MXRefPtr<MXVideoPlayerInterface> survivor;
    {
        // This manager is destroyed at the closing brace while survivor still holds its player, so
        // the calls below reach a player without a manager.
        MXVideoPlayerManager_Theora shortLived;
        survivor = shortLived.CreatePlayer("small", 1, true);
        ASSERT_NE(survivor, nullptr);
    }
    EXPECT_EQ(survivor->GetState(), 0u);
    EXPECT_EQ(survivor->GetTextureSetToDraw(), nullptr);
    // Releasing the last reference here, inside the test, makes the player's destruction run after
    // its manager's; a call back to the manager would touch freed memory.
    survivor = nullptr;
}

TEST_F(VideoPlayerManagerTest, ADamagedMovieEndsTheClipWithAWarning)
{
    MXTestLog log;
    const std::vector<uint8_t> damaged = DamageClip(m_aClip);
    // Written directly rather than through WriteClip, which writes the intact m_aClip.
    std::ofstream(m_Folder.File("videos/damaged.ogg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(damaged.data()), std::streamsize(damaged.size()));
    MXRefPtr<MXVideoPlayerInterface> player = m_Manager.CreatePlayer("damaged", 1, true);
    ASSERT_NE(player, nullptr);
    player->Start();
    PlayThrough(*player);
    EXPECT_EQ(player->GetState(), MXVideoPlayerManagerInterface::PLAYER_STOPPED);
    // The warning must come once for the movie, not again with each update, and must name the
    // player's entry.
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "'damaged' is damaged"), 1);
}

// The row conversion against the per-pixel formula: every width up to a few vector groups (so every
// tail), even and odd first columns, shared and full chroma, 3 and 4 bytes a pixel, on planes holding the
// extremes and a spread of values.
TEST(VideoColour, RowsConvertExactlyAsThePixelFormula)
{
    // The largest column read below is 39, so 64 entries leave a margin. The seed is fixed, which
    // makes a failure repeatable.
    std::vector<uint8_t> luma(64), cb(64), cr(64);
    uint32_t seed = 12345;
    for (std::size_t i = 0; i < luma.size(); ++i)
    {
        seed = seed * 1103515245u + 12345u;
        const uint8_t extremes[] = {0, 255, 16, 235, 128, 240};
        // The first six columns pair the extremes in different orders, so that results hit both
        // clamps. Column 0 has Y 0, Cb 240, Cr 16: R comes out negative and becomes 0, G is 7456
        // >> 8 = 29 and B is 53152 >> 8 = 207. The other columns take the higher bytes of the
        // seed, as the low bits of such a generator repeat quickly.
        luma[i] = i < 6 ? extremes[i] : uint8_t(seed >> 24);
        cb[i] = i < 6 ? extremes[5 - i] : uint8_t(seed >> 16);
        cr[i] = i < 6 ? extremes[(i + 2) % 6] : uint8_t(seed >> 8);
    }
    for (uint32_t bpp : {3u, 4u})
        for (int xShift : {0, 1})
            for (uint32_t first : {0u, 1u, 2u, 5u})
                for (uint32_t width = 0; width + first <= 40; ++width)
                {
                    SCOPED_TRACE(testing::Message() << bpp << " bytes, shift " << xShift << ", columns "
                                                    << first << " + " << width);
                    // The extra byte at the end is a guard: it must still be 0xEE after the call.
                    // It also lets width 0 be tested, where nothing at all may be written.
                    std::vector<uint8_t> got(width * bpp + 1, 0xEE);
                    MXConvertYCbCrRow(luma.data(), cb.data(), cr.data(), first, xShift, width, bpp,
                                      got.data());
                    for (uint32_t x = 0; x < width; ++x)
                    {
                        // Chroma is looked up by the column in the plane, not by the position in
                        // the output. With first 1 and shift 1, output pixels 0, 1 and 2 are
                        // columns 1, 2 and 3 and read chroma 0, 1 and 1, so the first pixel stands
                        // alone in its pair.
                        const uint32_t column = first + x;
                        // The formula fills the first three bytes; the 255 stands for the alpha
                        // that a four-byte row must carry. With 3 bytes a pixel it is not
                        // compared.
                        uint8_t expected[4] = {0, 0, 0, 255};
                        MXConvertYCbCrPixel(luma[column], cb[column >> xShift], cr[column >> xShift],
                                            expected);
                        for (uint32_t k = 0; k < bpp; ++k)
                            ASSERT_EQ(got[x * bpp + k], expected[k]) << "pixel " << x << " byte " << k;
                    }
                    EXPECT_EQ(got[width * bpp], 0xEE) << "nothing past the row";

                    // Two rows on the same chroma: the second row's luma runs the other way.
                    std::vector<uint8_t> second(width * bpp + 1, 0xEE);
                    // The buffer is wiped so that bytes left from the single-row call cannot pass
                    // for output of the pair call.
                    std::fill(got.begin(), got.end(), 0xEE);
                    // Different luma in the second row exposes a conversion that mixes up the two
                    // rows or writes one of them twice.
                    std::vector<uint8_t> reversed(luma.rbegin(), luma.rend());
                    MXConvertYCbCrRowPair(luma.data(), reversed.data(), cb.data(), cr.data(), first, xShift,
                                          width, bpp, got.data(), second.data());
                    for (uint32_t x = 0; x < width; ++x)
                    {
                        const uint32_t column = first + x;
                        uint8_t expected[4] = {0, 0, 0, 255};
                        uint8_t expectedSecond[4] = {0, 0, 0, 255};
                        MXConvertYCbCrPixel(luma[column], cb[column >> xShift], cr[column >> xShift],
                                            expected);
                        MXConvertYCbCrPixel(reversed[column], cb[column >> xShift], cr[column >> xShift],
                                            expectedSecond);
                        for (uint32_t k = 0; k < bpp; ++k)
                        {
                            ASSERT_EQ(got[x * bpp + k], expected[k]) << "pair, pixel " << x << " byte " << k;
                            ASSERT_EQ(second[x * bpp + k], expectedSecond[k])
                                << "pair, second row, pixel " << x << " byte " << k;
                        }
                    }
                    EXPECT_EQ(got[width * bpp], 0xEE) << "nothing past the first row of the pair";
                    EXPECT_EQ(second[width * bpp], 0xEE) << "nothing past the second row of the pair";
                }
    // Video range: 16 is black and 235 white.
    uint8_t pixel[3];
    // With neutral chroma, d and e are 0 and the three colours are equal. Y 16 gives 128 >> 8 = 0,
    // and Y 235 gives (298 * 219 + 128) >> 8 = 65390 >> 8 = 255 without needing the clamp.
    MXConvertYCbCrPixel(16, 128, 128, pixel);
    EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 3), (std::vector<uint8_t>{0, 0, 0}));
    MXConvertYCbCrPixel(235, 128, 128, pixel);
    EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 3), (std::vector<uint8_t>{255, 255, 255}));
}

// A real clip's pictures, row pairs and all, byte for byte as the per-pixel formula gives them from
// libtheora's planes of the same packets, whole and cropped, in both output layouts.
TEST(VideoColour, DecodedPicturesAreThePixelFormulaOfTheDecodersPlanes)
{
    for (const auto& [width, height] : {std::pair{96u, 64u}, std::pair{100u, 58u}})
        for (int32_t mode : {MXTheoraDecoder::OUTPUT_RGBA, MXTheoraDecoder::OUTPUT_RGB})
        {
            SCOPED_TRACE(testing::Message() << width << "x" << height << " mode " << mode);
            tVideoClipSpec spec;
            spec.m_ulWidth = width;
            spec.m_ulHeight = height;
            spec.m_ulFrames = 6;
            // A tone of 0 makes a clip without sound, which FormulaPictures needs because it
            // follows a single stream.
            spec.m_fToneFrequency = 0.0f;
            const std::vector<uint8_t> bytes = EncodeSampleClip(spec);
            MXVideoMemorySource source(bytes.data(), bytes.size());
            MXTheoraDecoder decoder(&source, mode);
            ASSERT_TRUE(decoder.Open()) << decoder.GetError();
            const std::vector<std::vector<uint8_t>> expected =
                FormulaPictures(bytes, decoder.GetBytesPerPixel());
            ASSERT_EQ(expected.size(), 6u);
            std::vector<uint8_t> picture(decoder.GetFrameBytes());
            uint32_t index = 0;
            uint32_t frames = 0;
            while (decoder.DecodeFrame(picture.data(), index))
            {
                // The index is checked before it is used on the list, so an extra frame fails the
                // test instead of reading past the end.
                ASSERT_LT(index, expected.size());
                // The comparison is wrapped in EXPECT_TRUE so that a mismatch prints the frame
                // number and not two whole pictures.
                EXPECT_TRUE(picture == expected[index]) << "frame " << index;
                ++frames;
            }
            // Without this count a decoder that delivered no frames would pass, as the loop body
            // would not run.
            EXPECT_EQ(frames, 6u);
        }
}

// The picture a frame's planes (OUTPUT_YCBCR) show, by the pixel formula at the layout's picture place.
std::vector<uint8_t> PlanesPicture(const std::vector<uint8_t>& planes, const MXVideoPlaneLayout& layout)
{
    // Filling with 255 sets the alpha in advance, since the pixel formula writes just the first
    // three bytes.
    std::vector<uint8_t> picture(std::size_t(layout.m_ulPictureWidth) * layout.m_ulPictureHeight * 4, 255);
    const uint8_t* cb = planes.data() + layout.GetPlaneOffset(1);
    const uint8_t* cr = planes.data() + layout.GetPlaneOffset(2);
    for (uint32_t y = 0; y < layout.m_ulPictureHeight; ++y)
        for (uint32_t x = 0; x < layout.m_ulPictureWidth; ++x)
        {
            // The planes lie without gaps, so a plane's width is also its row step, and both
            // chroma planes share one index. For 4:2:0 in a frame 96 wide with the picture at (3,
            // 5), its first pixel is luma 5 * 96 + 3 = 483 and chroma 2 * 48 + 1 = 97.
            const uint32_t row = layout.m_ulPictureY + y, column = layout.m_ulPictureX + x;
            const std::size_t chroma = std::size_t(row >> layout.m_ulChromaShiftY) * layout.GetPlaneWidth(1) +
                                       (column >> layout.m_ulChromaShiftX);
            MXConvertYCbCrPixel(planes[std::size_t(row) * layout.m_ulFrameWidth + column], cb[chroma],
                                cr[chroma], &picture[(std::size_t(y) * layout.m_ulPictureWidth + x) * 4]);
        }
    return picture;
}

// Pictures are converted stripe by stripe as the decoder finishes them: each chroma layout, a picture at
// odd offsets inside its frame (rows and columns that do not start a chroma pair, stripes cut by the
// picture's edges) and repeated frames, which come without stripes, into a fresh buffer each time. Planes
// are copied out the same way, whole, with the layout that finds the picture in them.
TEST(VideoColour, EveryLayoutAndOffsetDecodesToThePixelFormula)
{
    struct tCase
    {
        th_pixel_fmt m_Format;
        uint32_t m_ulX, m_ulY, m_ulWidth, m_ulHeight;
    };
    const tCase cases[] = {
        {TH_PF_420, 3, 5, 85, 97}, {TH_PF_420, 0, 0, 96, 64}, {TH_PF_420, 16, 2, 64, 120},
        {TH_PF_422, 3, 5, 85, 97}, {TH_PF_444, 3, 5, 85, 97}, {TH_PF_444, 1, 0, 70, 48},
    };
    for (const tCase& c : cases)
        for (int32_t mode :
             {MXTheoraDecoder::OUTPUT_RGBA, MXTheoraDecoder::OUTPUT_RGB, MXTheoraDecoder::OUTPUT_YCBCR})
        {
            SCOPED_TRACE(testing::Message()
                         << "format " << c.m_Format << ", " << c.m_ulWidth << "x" << c.m_ulHeight << " at "
                         << c.m_ulX << "," << c.m_ulY << ", mode " << mode);
            // The repeats sit between ordinary frames, so each is followed by a picture that must
            // again be decoded in full.
            const std::vector<uint8_t> bytes =
                EncodeLayoutClip(c.m_Format, c.m_ulX, c.m_ulY, c.m_ulWidth, c.m_ulHeight, 5, {1, 3});
            MXVideoMemorySource source(bytes.data(), bytes.size());
            MXTheoraDecoder decoder(&source, mode);
            ASSERT_TRUE(decoder.Open()) << decoder.GetError();
            ASSERT_EQ(decoder.GetWidth(), c.m_ulWidth);
            ASSERT_EQ(decoder.GetHeight(), c.m_ulHeight);
            const bool planes = mode == MXTheoraDecoder::OUTPUT_YCBCR;
            const MXVideoPlaneLayout& layout = decoder.GetPlaneLayout();
            if (planes)
            {
                EXPECT_EQ(layout.m_ulFrameWidth, (c.m_ulX + c.m_ulWidth + 15) & ~15u);
                EXPECT_EQ(layout.m_ulFrameHeight, (c.m_ulY + c.m_ulHeight + 15) & ~15u);
                EXPECT_EQ(layout.m_ulPictureX, c.m_ulX);
                EXPECT_EQ(layout.m_ulPictureY, c.m_ulY);
                EXPECT_EQ(layout.m_ulChromaShiftX, c.m_Format == TH_PF_444 ? 0u : 1u);
                EXPECT_EQ(layout.m_ulChromaShiftY, c.m_Format == TH_PF_420 ? 1u : 0u);
                // For the 85x97 picture at (3, 5) in 4:2:0 the frame is 96x112: 10752 bytes of
                // luma and twice 48 * 56 = 2688 of chroma, 16128 in all.
                EXPECT_EQ(decoder.GetFrameBytes(), layout.GetPlaneBytes(0) + 2 * layout.GetPlaneBytes(1));
            }
            // In plane mode the comparison runs on what PlanesPicture builds, which has 4 bytes a
            // pixel.
            const std::vector<std::vector<uint8_t>> expected =
                FormulaPictures(bytes, planes ? 4 : decoder.GetBytesPerPixel());
            ASSERT_EQ(expected.size(), 7u) << "five pictures and two repeats";
            uint32_t index = 0;
            uint32_t frames = 0;
            for (;;)
            {
                // The new buffer holds 0xEE throughout, so a repeated frame that relied on the
                // previous picture still being in the caller's memory would fail.
                std::vector<uint8_t> picture(decoder.GetFrameBytes(), 0xEE);
                if (!decoder.DecodeFrame(picture.data(), index))
                    break;
                ASSERT_LT(index, expected.size());
                EXPECT_TRUE((planes ? PlanesPicture(picture, layout) : picture) == expected[index])
                    << "frame " << index;
                ++frames;
            }
            EXPECT_EQ(frames, 7u);
            EXPECT_FALSE(decoder.IsDamaged()) << decoder.GetError();
        }
}

// The vector sums split each product so that they fit in 16 bits: every luma value with every chroma pair,
// through each width of vector group the processor offers (and the pixels left over), against the formula.
TEST(VideoColour, EveryInputConvertsExactlyAsThePixelFormula)
{
    // 256 columns hold each luma value once, in whole groups of any of the three widths. The 31
    // that remain leave room for a group of 16, one of 8 and 7 single pixels.
    constexpr uint32_t kWidth = 256 + 16 + 8 + 7;
    std::vector<uint8_t> luma(kWidth), other(kWidth), cb(kWidth), cr(kWidth);
    std::vector<uint8_t> got(kWidth * 4), gotOther(kWidth * 4);
    uint64_t wrong = 0;
    for (uint32_t d = 0; d < 256; ++d)
        for (uint32_t e = 0; e < 256; ++e)
        {
            std::fill(cb.begin(), cb.end(), uint8_t(d));
            std::fill(cr.begin(), cr.end(), uint8_t(e));
            // Turned per chroma pair, so the shorter groups at the row's end meet every luma value too.
            for (uint32_t x = 0; x < kWidth; ++x)
            {
                // As 7 is odd, 7 * d takes 256 different values modulo 256 while d runs, so a
                // given column meets each luma value for every e. The second row's luma is the
                // complement and covers the same range.
                luma[x] = uint8_t(x + d * 7 + e * 13);
                other[x] = uint8_t(255 - luma[x]);
            }
            MXConvertYCbCrRowPair(luma.data(), other.data(), cb.data(), cr.data(), 0, 0, kWidth, 4,
                                  got.data(), gotOther.data());
            for (uint32_t x = 0; x < kWidth; ++x)
            {
                uint8_t expected[4] = {0, 0, 0, 255};
                uint8_t expectedOther[4] = {0, 0, 0, 255};
                MXConvertYCbCrPixel(luma[x], uint8_t(d), uint8_t(e), expected);
                MXConvertYCbCrPixel(other[x], uint8_t(d), uint8_t(e), expectedOther);
                // Mismatches are counted and checked once at the end, because about 37.6 million
                // pixels (65536 * 287 * 2) are compared and a test assertion on each would be
                // slow.
                wrong += std::memcmp(&got[x * 4], expected, 4) != 0;
                wrong += std::memcmp(&gotOther[x * 4], expectedOther, 4) != 0;
            }
        }
    EXPECT_EQ(wrong, 0u);
}
