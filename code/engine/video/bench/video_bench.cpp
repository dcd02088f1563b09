// One 1080p movie frame: our demux, decode and conversion to RGBA rows, and our demux and decode with the
// planes copied out as the player hands them to the renderer (converted where they are drawn), against
// libtheora's own decode of the same packets (no demuxing, no conversion) in the same run, and against that
// decode plus a plain write of an RGBA picture's bytes. Compare the medians per frame.
#include "Video/MXTheoraDecoder.h"
#include "Video/MXVideoClipEncoder.h"

#include <benchmark/benchmark.h>

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kBenchFrames = 8;

const std::vector<uint8_t>& BenchClip()
{
    static const std::vector<uint8_t> s_Clip = []
    {
        tVideoClipSpec spec;
        spec.m_ulWidth = 1920;
        spec.m_ulHeight = 1080;
        spec.m_ulFrames = kBenchFrames;
        spec.m_ulFramesPerSecond = 30;
        spec.m_fToneFrequency = 0.0f;
        std::vector<uint8_t> bytes;
        std::string error;
        MXEncodeVideoClip(
            spec,
            [](uint32_t index, uint8_t* rgb)
            { MXMakeSampleVideoFrame(index, kBenchFrames, 1920, 1080, rgb); },
            bytes, error);
        return bytes;
    }();
    return s_Clip;
}

void RunOurDecode(benchmark::State& state, int32_t outputMode)
{
    const std::vector<uint8_t>& clip = BenchClip();
    MXVideoMemorySource source(clip.data(), clip.size());
    MXTheoraDecoder decoder(&source, outputMode);
    if (!decoder.Open())
    {
        state.SkipWithError("the bench clip does not open");
        return;
    }
    std::vector<uint8_t> picture(decoder.GetFrameBytes());
    uint32_t index = 0;
    for (auto _ : state)
    {
        if (!decoder.DecodeFrame(picture.data(), index))
        {
            state.PauseTiming();
            decoder.Rewind();
            state.ResumeTiming();
            decoder.DecodeFrame(picture.data(), index);
        }
        benchmark::DoNotOptimize(picture.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_OurDecodeAndConvert(benchmark::State& state)
{
    RunOurDecode(state, MXTheoraDecoder::OUTPUT_RGBA);
}
BENCHMARK(BM_OurDecodeAndConvert)->Unit(benchmark::kMillisecond);

void BM_OurDecodeToPlanes(benchmark::State& state)
{
    RunOurDecode(state, MXTheoraDecoder::OUTPUT_YCBCR);
}
BENCHMARK(BM_OurDecodeToPlanes)->Unit(benchmark::kMillisecond);

// The Theora packets of the clip, demuxed once, decoded by libtheora; with a picture, each frame also writes
// as many bytes as an RGBA picture holds (the least any conversion to RGBA must store).
void RunLibTheoraDecode(benchmark::State& state, std::vector<uint8_t>* picture)
{
    const std::vector<uint8_t>& clip = BenchClip();
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(clip.size()));
    std::memcpy(buffer, clip.data(), clip.size());
    ogg_sync_wrote(&sync, long(clip.size()));
    ogg_stream_state stream;
    bool streamReady = false;
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_info_init(&info);
    th_comment_init(&comment);
    std::vector<std::vector<uint8_t>> frames;
    ogg_page page;
    int headers = 0;
    while (ogg_sync_pageout(&sync, &page) > 0)
    {
        if (!streamReady)
        {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            streamReady = true;
        }
        if (ogg_page_serialno(&page) != stream.serialno)
            continue;
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) > 0)
        {
            if (headers < 3 && th_decode_headerin(&info, &comment, &setup, &packet) > 0)
                ++headers;
            else
                frames.emplace_back(packet.packet, packet.packet + packet.bytes);
        }
    }
    th_dec_ctx* decoder = th_decode_alloc(&info, setup);
    std::size_t next = 0;
    int64_t packetNumber = 0;
    for (auto _ : state)
    {
        if (next == frames.size())
        {
            state.PauseTiming();
            th_decode_free(decoder);
            decoder = th_decode_alloc(&info, setup);
            next = 0;
            state.ResumeTiming();
        }
        ogg_packet packet{};
        packet.packet = frames[next].data();
        packet.bytes = long(frames[next].size());
        packet.packetno = packetNumber++;
        ++next;
        th_decode_packetin(decoder, &packet, nullptr);
        th_ycbcr_buffer planes;
        th_decode_ycbcr_out(decoder, planes);
        benchmark::DoNotOptimize(planes[0].data);
        if (picture)
        {
            std::memset(picture->data(), planes[0].data[0], picture->size());
            benchmark::DoNotOptimize(picture->data());
        }
    }
    state.SetItemsProcessed(state.iterations());
    th_decode_free(decoder);
    th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
    if (streamReady)
        ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
}

void BM_LibTheoraDecode(benchmark::State& state)
{
    RunLibTheoraDecode(state, nullptr);
}
BENCHMARK(BM_LibTheoraDecode)->Unit(benchmark::kMillisecond);

// Our path's physical floor: libtheora's decode and the picture's bytes written.
void BM_LibTheoraDecodeAndPictureWrite(benchmark::State& state)
{
    std::vector<uint8_t> picture(std::size_t(1920) * 1080 * 4);
    RunLibTheoraDecode(state, &picture);
}
BENCHMARK(BM_LibTheoraDecodeAndPictureWrite)->Unit(benchmark::kMillisecond);
} // namespace
