/*
 * Encodes generated RGB frames, with an optional sine tone, into an Ogg file in memory holding
 * Theora video and Vorbis sound. MXEncodeVideoClip checks the settings, writes the headers of both
 * streams in the order Ogg demands, then asks the frame maker for one picture at a time, converts
 * it to 4:2:0 planes and encodes it. Sound is produced up to the end of each frame, so the pages
 * of both streams stay interleaved. MXMakeSampleVideoFrame paints a test picture with the frame
 * index and buffer such a frame maker receives.
 */
#include "Video/MXVideoClipEncoder.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// The page points into memory owned by the Ogg stream, so its bytes are copied before the next
// call on that stream.
void AppendOggPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

uint8_t EncoderClampByte(float value)
{
    // Adding 0.5 before the cut to an integer rounds to the nearest value: 235.6 becomes 236,
    // while 300 is held at 255 and -3 at 0.
    return static_cast<uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
}
} // namespace

// Draws a bright vertical bar that travels from the left edge to the right over the clip, on a
// gradient that depends only on the position. The buffer must hold width * height * 3 bytes.
void MXMakeSampleVideoFrame(uint32_t frameIndex, uint32_t frameCount, uint32_t width, uint32_t height,
                            uint8_t* rgb)
{
    // With 5 frames and a width of 101, frame 2 puts the bar at 2 * 100 / 4 = 50. A single frame
    // would divide by zero, so it stays at 0.
    const uint32_t bar = frameCount > 1 ? frameIndex * (width - 1) / (frameCount - 1) : 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            uint8_t* pixel = rgb + (std::size_t(y) * width + x) * 3;
            // Written as x + 4 because bar - 4 would wrap around in unsigned arithmetic near the
            // left edge. A bar at 50 covers columns 46 to 54.
            const bool onBar = x + 4 >= bar && x <= bar + 4;
            pixel[0] = onBar ? 240 : static_cast<uint8_t>(32 + 160 * x / std::max(width, 1u));
            pixel[1] = onBar ? 240 : static_cast<uint8_t>(32 + 160 * y / std::max(height, 1u));
            pixel[2] = onBar ? 240 : 96;
        }
}

// Returns false with a text in error on failure. Settings out of range leave out untouched, but a
// later failure can leave some pages in it, so callers must go by the result.
bool MXEncodeVideoClip(const tVideoClipSpec& spec, const tVideoFrameMaker& makeFrame,
                       std::vector<uint8_t>& out, std::string& error)
{
    const uint32_t w = spec.m_ulWidth;
    const uint32_t h = spec.m_ulHeight;
    // Both sides must be even, since each chroma sample is averaged from a full 2 x 2 block of the
    // picture.
    if (w < 16 || h < 16 || w > 4096 || h > 4096 || (w | h) & 1 || spec.m_ulFrames == 0 ||
        spec.m_ulFramesPerSecond == 0 || spec.m_iQuality < 0 || spec.m_iQuality > 63 ||
        spec.m_ulChannels == 0 || spec.m_ulChannels > 6 || spec.m_ulSampleRate < 8000 ||
        spec.m_ulSampleRate > 48000)
    {
        error = "the clip's size, frame count, rate, quality or sound is out of range";
        return false;
    }
    out.clear();

    th_info info;
    th_info_init(&info);
    // Theora codes whole 16 x 16 macroblocks, so the frame is rounded up while the picture size
    // keeps the real one: a width of 100 gives a frame of 112.
    info.frame_width = (w + 15) & ~15u;
    info.frame_height = (h + 15) & ~15u;
    info.pic_width = w;
    info.pic_height = h;
    info.pic_x = 0;
    info.pic_y = 0;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    info.fps_numerator = spec.m_ulFramesPerSecond;
    info.fps_denominator = 1;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.quality = spec.m_iQuality;
    // A target bitrate of zero makes the encoder work by the quality value.
    info.target_bitrate = 0;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_info_clear(&info);
    if (!encoder)
    {
        error = "the Theora encoder refused the settings";
        return false;
    }
    std::unique_ptr<th_enc_ctx, void (*)(th_enc_ctx*)> encoderOwner(encoder, th_encode_free);

    ogg_stream_state video;
    // The serial numbers, 1 for video and 2 for sound, must differ, because a reader tells the
    // streams apart by them.
    ogg_stream_init(&video, 1);
    ogg_packet packet;
    ogg_page page;
    th_comment comment;
    th_comment_init(&comment);
    // The first header opens the video stream's first page; the others follow after every stream began.
    std::vector<ogg_packet> videoHeaders;
    std::vector<std::vector<uint8_t>> headerBytes;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0)
    {
        // The encoder owns the packet's memory and may reuse it on the next call, so the bytes are
        // copied.
        headerBytes.emplace_back(packet.packet, packet.packet + packet.bytes);
        videoHeaders.push_back(packet);
        videoHeaders.back().packet = headerBytes.back().data();
    }
    th_comment_clear(&comment);
    // Packets point into headerBytes, which no longer grows.
    for (std::size_t i = 0; i < videoHeaders.size(); ++i)
        videoHeaders[i].packet = headerBytes[i].data();
    ogg_stream_packetin(&video, &videoHeaders[0]);
    while (ogg_stream_flush(&video, &page))
        AppendOggPage(out, page);

    const bool withSound = spec.m_fToneFrequency > 0.0f;
    ogg_stream_state audio{};
    vorbis_info audioInfo;
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    // Initialised even without sound, so that the clear at the end is valid either way.
    vorbis_info_init(&audioInfo);
    if (withSound)
    {
        if (vorbis_encode_init_vbr(&audioInfo, static_cast<long>(spec.m_ulChannels),
                                   static_cast<long>(spec.m_ulSampleRate), 0.3f) != 0)
        {
            // Only the Theora encoder has an owner that frees it, so this early return must clear
            // the rest by hand.
            vorbis_info_clear(&audioInfo);
            ogg_stream_clear(&video);
            error = "the Vorbis encoder refused the settings";
            return false;
        }
        vorbis_analysis_init(&dsp, &audioInfo);
        vorbis_block_init(&dsp, &block);
        ogg_stream_init(&audio, 2);
        vorbis_comment audioComment;
        vorbis_comment_init(&audioComment);
        ogg_packet identification, commentHeader, codebooks;
        vorbis_analysis_headerout(&dsp, &audioComment, &identification, &commentHeader, &codebooks);
        ogg_stream_packetin(&audio, &identification);
        // Flushing forces a page holding just the identification header. Ogg requires the first
        // pages of all streams to come before any other page.
        while (ogg_stream_flush(&audio, &page))
            AppendOggPage(out, page);
        ogg_stream_packetin(&audio, &commentHeader);
        ogg_stream_packetin(&audio, &codebooks);
        vorbis_comment_clear(&audioComment);
    }
    for (std::size_t i = 1; i < videoHeaders.size(); ++i)
        ogg_stream_packetin(&video, &videoHeaders[i]);
    // Flushing the remaining headers lets the first frame's data begin on a fresh page.
    while (ogg_stream_flush(&video, &page))
        AppendOggPage(out, page);
    if (withSound)
        while (ogg_stream_flush(&audio, &page))
            AppendOggPage(out, page);

    // Planes of the padded frame; the picture sits at its top left.
    const uint32_t fw = (w + 15) & ~15u;
    const uint32_t fh = (h + 15) & ~15u;
    // Luma 16 with chroma 128 is black in video range, so the padding beyond the picture is black.
    std::vector<uint8_t> luma(std::size_t(fw) * fh, 16);
    std::vector<uint8_t> cb(std::size_t(fw / 2) * (fh / 2), 128);
    std::vector<uint8_t> cr(std::size_t(fw / 2) * (fh / 2), 128);
    std::vector<uint8_t> rgb(std::size_t(w) * h * 3);
    th_ycbcr_buffer planes;
    planes[0] = {static_cast<int>(fw), static_cast<int>(fh), static_cast<int>(fw), luma.data()};
    planes[1] = {static_cast<int>(fw / 2), static_cast<int>(fh / 2), static_cast<int>(fw / 2), cb.data()};
    planes[2] = {static_cast<int>(fw / 2), static_cast<int>(fh / 2), static_cast<int>(fw / 2), cr.data()};

    // 30 frames at 25 per second and 48000 Hz give 57600 samples per channel.
    const uint64_t totalSamples = uint64_t(spec.m_ulFrames) * spec.m_ulSampleRate / spec.m_ulFramesPerSecond;
    uint64_t samplesWritten = 0;
    double videoTime = 0.0;
    bool ok = true;
    for (uint32_t frame = 0; frame < spec.m_ulFrames && ok; ++frame)
    {
        makeFrame(frame, rgb.data());
        // BT.601 video range, chroma averaged over 2 x 2 pixels.
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
            {
                const uint8_t* p = &rgb[(std::size_t(y) * w + x) * 3];
                // White gives 16 + 0.859 * 255, about 235, and black gives 16. Rows step by fw,
                // not w, because the plane includes the padding.
                luma[std::size_t(y) * fw + x] =
                    EncoderClampByte(16.0f + 0.257f * p[0] + 0.504f * p[1] + 0.098f * p[2]);
            }
        for (uint32_t y = 0; y < h; y += 2)
            for (uint32_t x = 0; x < w; x += 2)
            {
                float r = 0, g = 0, b = 0;
                for (uint32_t dy = 0; dy < 2; ++dy)
                    for (uint32_t dx = 0; dx < 2; ++dx)
                    {
                        const uint8_t* p = &rgb[(std::size_t(y + dy) * w + x + dx) * 3];
                        r += p[0];
                        g += p[1];
                        b += p[2];
                    }
                r *= 0.25f;
                g *= 0.25f;
                b *= 0.25f;
                // The three weights add up to zero, so any grey lands on 128.
                cb[std::size_t(y / 2) * (fw / 2) + x / 2] =
                    EncoderClampByte(128.0f - 0.148f * r - 0.291f * g + 0.439f * b);
                cr[std::size_t(y / 2) * (fw / 2) + x / 2] =
                    EncoderClampByte(128.0f + 0.439f * r - 0.368f * g - 0.071f * b);
            }
        if (th_encode_ycbcr_in(encoder, planes) != 0)
        {
            error = "the Theora encoder refused a frame";
            ok = false;
            break;
        }
        const bool last = frame + 1 == spec.m_ulFrames;
        // The flag on the final frame makes the encoder mark its last packet as the end of the
        // stream.
        while (th_encode_packetout(encoder, last ? 1 : 0, &packet) > 0)
            ogg_stream_packetin(&video, &packet);
        videoTime = double(frame + 1) / spec.m_ulFramesPerSecond;

        // Sound up to the same time, then pages of both streams in time order.
        if (withSound)
        {
            // The last frame takes the exact total, so rounding of videoTime cannot cut off the
            // end of the sound.
            const uint64_t target =
                last ? totalSamples
                     : std::min<uint64_t>(totalSamples, uint64_t(videoTime * spec.m_ulSampleRate));
            while (samplesWritten < target)
            {
                // Sound goes in by blocks of at most 1024 samples: a target 1920 samples ahead
                // takes 1024, then 896.
                const int count = static_cast<int>(std::min<uint64_t>(1024, target - samplesWritten));
                float** buffer = vorbis_analysis_buffer(&dsp, count);
                for (int i = 0; i < count; ++i)
                {
                    // Time comes from the running sample count, so the sine continues without a
                    // jump across blocks and frames.
                    const double t = double(samplesWritten + i) / spec.m_ulSampleRate;
                    const float value = spec.m_fToneAmplitude *
                                        static_cast<float>(std::sin(2.0 * M_PI * spec.m_fToneFrequency * t));
                    for (uint32_t c = 0; c < spec.m_ulChannels; ++c)
                        buffer[c][i] = value;
                }
                vorbis_analysis_wrote(&dsp, count);
                samplesWritten += static_cast<uint64_t>(count);
            }
            // Writing zero samples tells Vorbis that the sound has ended, so the loop below also
            // drains what it still holds.
            if (last)
                vorbis_analysis_wrote(&dsp, 0);
            while (vorbis_analysis_blockout(&dsp, &block) == 1)
            {
                vorbis_analysis(&block, nullptr);
                vorbis_bitrate_addblock(&block);
                ogg_packet audioPacket;
                while (vorbis_bitrate_flushpacket(&dsp, &audioPacket))
                    ogg_stream_packetin(&audio, &audioPacket);
            }
            // Pageout yields a page once enough data has gathered; after the last frame, flush
            // forces out the remainder.
            while (last ? ogg_stream_flush(&audio, &page) : ogg_stream_pageout(&audio, &page))
                AppendOggPage(out, page);
        }
        while (last ? ogg_stream_flush(&video, &page) : ogg_stream_pageout(&video, &page))
            AppendOggPage(out, page);
    }

    if (withSound)
    {
        // The block and the analysis state refer to audioInfo, so they are cleared before it. A
        // refused frame also comes through here.
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        ogg_stream_clear(&audio);
    }
    vorbis_info_clear(&audioInfo);
    ogg_stream_clear(&video);
    return ok;
}
