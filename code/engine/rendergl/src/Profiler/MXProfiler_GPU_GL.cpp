/*
 * Measures the GPU and CPU time of named render passes and draws the averages as text on screen.
 * Each frame writes its passes into one slot of m_aRing, chosen by the frame counter modulo
 * kRingSize. BeginFrame reads a slot's old results just before reusing it, so timings arrive
 * kRingSize frames late and the GPU has usually finished them. GPU time comes from timestamp query
 * pairs or, with m_bWaitPerPass, from the clock around glFinish. The order of calls is BeginFrame,
 * nested BeginPass and EndPass pairs, then EndFrame; Report can only show what BeginFrame has
 * collected.
 */
#include "RenderGL/MXProfiler_GPU_GL.h"

#include "Foundation/MXDebugDrawInterface.h"
#include "Foundation/MXError.h"
#include "RenderGL/MXGLDevice.h"

#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
// The steady clock does not jump when the system time is changed, so the difference of two
// readings is a valid duration.
uint64_t NowNs()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// GL timestamps count nanoseconds: the frequency is fixed.
constexpr double kTimestampFrequency = 1e9;

// Red goes into the lowest byte: (255, 255, 0, 255) gives 0xFF00FFFF. The widening comes before
// the shifts because a uint8_t would be promoted to a signed int, which 255 << 24 does not fit.
uint32_t Colour(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
           static_cast<uint32_t>(a) << 24;
}

// The average moves only when a full batch of kSamplesPerAverage values is in. Until then the
// previous average stands, which keeps the displayed numbers steady enough to read.
void Push(std::vector<float>& samples, float value, float& average)
{
    samples.push_back(value);
    if (samples.size() == MXProfiler_GPU_GL::kSamplesPerAverage)
    {
        double sum = 0.0;
        for (float sample : samples)
            sum += sample;
        average = static_cast<float>(sum / static_cast<double>(samples.size()));
        samples.clear();
    }
}
} // namespace

// With no device yet, the test is false and timestamp queries are used. A software rasteriser gets
// the glFinish mode.
MXProfiler_GPU_GL::MXProfiler_GPU_GL()
    : MXProfiler_GPU_GL(MXGLDevice::GetInstance() && MXGLDevice::GetInstance()->IsSoftwareRasteriser())
{
}

MXProfiler_GPU_GL::MXProfiler_GPU_GL(bool bWaitPerPass) : m_bWaitPerPass(bWaitPerPass) {}

MXProfiler_GPU_GL::~MXProfiler_GPU_GL()
{
    // Goes over all markers a slot ever held, not just the m_ulUsed ones, since unused markers
    // keep their queries. Names of 0 belong to markers made in the waiting mode. A GL context must
    // be current here.
    for (tFrame& frame : m_aRing)
    {
        for (tMarker& marker : frame.m_aMarkers)
        {
            if (marker.m_uBeginQuery)
                glDeleteQueries(1, &marker.m_uBeginQuery);
            if (marker.m_uEndQuery)
                glDeleteQueries(1, &marker.m_uEndQuery);
        }
    }
}

// Needs at least one used marker, because the last one is read by index m_ulUsed - 1; BeginFrame
// checks this before the call.
void MXProfiler_GPU_GL::Collect(tFrame& frame)
{
    if (m_bWaitPerPass)
    {
        for (uint32_t i = 0; i < frame.m_ulUsed; ++i)
            Record(frame.m_aMarkers[i], static_cast<float>(frame.m_aMarkers[i].m_dWaitedSeconds * 1000.0));
        return;
    }
    // No disjoint query in GL: a frame is ready when its last timestamp is.
    const tMarker& last = frame.m_aMarkers[frame.m_ulUsed - 1];
    GLint available = 0;
    glGetQueryObjectiv(last.m_uEndQuery, GL_QUERY_RESULT_AVAILABLE, &available);
    while (!available)
    {
        MXWarningOn("Renderer_GL", "stalling for GPU due to no frames left on the gpu profiler");
        std::this_thread::yield();
        glGetQueryObjectiv(last.m_uEndQuery, GL_QUERY_RESULT_AVAILABLE, &available);
    }
    for (uint32_t i = 0; i < frame.m_ulUsed; ++i)
    {
        const tMarker& marker = frame.m_aMarkers[i];
        GLuint64 begin = 0;
        GLuint64 end = 0;
        // Old errors are drained first, so that the glGetError checks below speak only of this
        // marker's two reads.
        while (glGetError() != GL_NO_ERROR)
        {
        }
        glGetQueryObjectui64v(marker.m_uBeginQuery, GL_QUERY_RESULT, &begin);
        if (glGetError() != GL_NO_ERROR)
            MXWarningOn("Renderer_GL", "Failed to get begin timestamp for %s", marker.m_strName.c_str());
        glGetQueryObjectui64v(marker.m_uEndQuery, GL_QUERY_RESULT, &end);
        if (glGetError() != GL_NO_ERROR)
            MXWarningOn("Renderer_GL", "Failed to get end timestamp for %s", marker.m_strName.c_str());
        // The cast to a signed type turns an end before its begin into a small negative time
        // instead of a huge one. The divisor is 1e6 nanoseconds per millisecond: a difference of
        // 2,500,000 gives 2.5 ms.
        Record(marker, static_cast<float>(static_cast<double>(static_cast<int64_t>(end - begin)) /
                                          (kTimestampFrequency / 1000.0)));
    }
}

// Passes with the same name share one entry, so a pass run twice in a frame adds two samples.
// m_ulLastFrame is the frame of collection, not the one in which the pass ran.
void MXProfiler_GPU_GL::Record(const tMarker& marker, float fGPUms)
{
    tStatistics& statistics = m_Statistics[marker.m_strName];
    Push(statistics.m_afGPUSamples, fGPUms, statistics.m_fAverageGPUms);
    Push(statistics.m_afCPUSamples, static_cast<float>(marker.m_dCPUSeconds * 1000.0),
         statistics.m_fAverageCPUms);
    ++statistics.m_ulSamples;
    statistics.m_ulLastFrame = m_ulFrameCounter;
}

void MXProfiler_GPU_GL::BeginFrame()
{
    tFrame& frame = m_aRing[m_ulFrameCounter % kRingSize];
    if (frame.m_ulUsed > 0)
        Collect(frame);
    frame.m_ulFrame = m_ulFrameCounter;
    frame.m_ulUsed = 0;
}

void MXProfiler_GPU_GL::BeginPass(const char* name)
{
    tFrame& frame = m_aRing[m_ulFrameCounter % kRingSize];
    // Markers and their queries are kept and reused from one use of the slot to the next; new ones
    // are made only when a frame has more passes than the slot has held before.
    if (frame.m_ulUsed == frame.m_aMarkers.size())
    {
        tMarker marker;
        if (!m_bWaitPerPass)
        {
            glGenQueries(1, &marker.m_uBeginQuery);
            glGenQueries(1, &marker.m_uEndQuery);
        }
        frame.m_aMarkers.push_back(marker);
    }
    const uint32_t index = frame.m_ulUsed++;
    tMarker& marker = frame.m_aMarkers[index];
    // Earlier work must not be counted to this pass.
    if (m_bWaitPerPass)
        glFinish();
    else
        glQueryCounter(marker.m_uBeginQuery, GL_TIMESTAMP);
    // Read after glFinish, so the wait for earlier work is not counted to this pass.
    marker.m_uqCPUStartNs = NowNs();
    marker.m_dCPUSeconds = 0.0;
    marker.m_strName = name ? name : "";
    // The stack holds indices, which stay valid when a nested pass makes m_aMarkers grow.
    m_aulStack.push_back(index);
}

void MXProfiler_GPU_GL::EndPass(const char* name)
{
    tFrame& frame = m_aRing[m_ulFrameCounter % kRingSize];
    if (m_aulStack.empty() || frame.m_aMarkers[m_aulStack.back()].m_strName != (name ? name : ""))
        MXFatalOn("Renderer_GL", "GPU Profiling markers don't match");
    tMarker& marker = frame.m_aMarkers[m_aulStack.back()];
    // Taken before glFinish, so it covers only the time spent issuing the pass. m_dWaitedSeconds
    // below runs from the same start and therefore includes it.
    marker.m_dCPUSeconds = static_cast<double>(NowNs() - marker.m_uqCPUStartNs) * 1e-9;
    if (m_bWaitPerPass)
    {
        glFinish();
        marker.m_dWaitedSeconds = static_cast<double>(NowNs() - marker.m_uqCPUStartNs) * 1e-9;
    }
    else
        glQueryCounter(marker.m_uEndQuery, GL_TIMESTAMP);
    m_aulStack.pop_back();
}

void MXProfiler_GPU_GL::EndFrame()
{
    // The indices belong to this frame's slot and would point at other markers in the next one.
    m_aulStack.clear();
    ++m_ulFrameCounter;
}

void MXProfiler_GPU_GL::Report()
{
    float gpuTotal = 0.0f;
    float cpuTotal = 0.0f;
    for (auto it = m_Statistics.begin(); it != m_Statistics.end();)
    {
        // A pass that is no longer drawn leaves the list once its last collection is more than
        // kStaleFrames frames back. This happens before the totals, so it does not dilute the
        // shares.
        if (it->second.m_ulLastFrame + kStaleFrames < m_ulFrameCounter)
        {
            it = m_Statistics.erase(it);
            continue;
        }
        gpuTotal += it->second.m_fAverageGPUms;
        cpuTotal += it->second.m_fAverageCPUms;
        ++it;
    }
    MXDebugDrawInterface* draw = MXDebugDrawInterface::GetInterface();
    char line[512];
    std::snprintf(line, sizeof(line), "GPU [ %06.2f %% | %06.2f ms ] CPU [ %06.2f %% | %06.2f ms ] %s", 100.0,
                  static_cast<double>(gpuTotal), 100.0, static_cast<double>(cpuTotal), "TOTAL");
    draw->DrawText2D(line, MXVector2(0.0f, 20.0f), 0.0f, Colour(255, 255, 255, 255));
    float y = 40.0f;
    for (const auto& [name, statistics] : m_Statistics)
    {
        // The zero test covers the time before the first full batch, when there is no average to
        // divide by.
        const double gpuShare = gpuTotal > 0.0f ? 100.0 * statistics.m_fAverageGPUms / gpuTotal : 0.0;
        const double cpuShare = cpuTotal > 0.0f ? 100.0 * statistics.m_fAverageCPUms / cpuTotal : 0.0;
        std::snprintf(line, sizeof(line), "GPU [ %06.2f %% | %06.2f ms ] CPU [ %06.2f %% | %06.2f ms ] %s",
                      gpuShare, static_cast<double>(statistics.m_fAverageGPUms), cpuShare,
                      static_cast<double>(statistics.m_fAverageCPUms), name.c_str());
        // Both shares must be under a limit to get its colour: 3 % GPU with 7 % CPU is yellow, and
        // 12 % GPU with 1 % CPU is red.
        const uint32_t colour = gpuShare < 5.0 && cpuShare < 5.0     ? Colour(0, 255, 0, 255)
                                : gpuShare < 10.0 && cpuShare < 10.0 ? Colour(255, 255, 0, 255)
                                                                     : Colour(255, 0, 0, 255);
        draw->DrawText2D(line, MXVector2(0.0f, y), 0.0f, colour);
        y += 20.0f;
    }
}

// The result points into m_Statistics, where Report erases stale entries, so do not keep it across
// a Report. An unknown name gives null.
const MXProfiler_GPU_GL::tStatistics* MXProfiler_GPU_GL::FindStatistics(const char* name) const
{
    const auto it = m_Statistics.find(name ? name : "");
    return it == m_Statistics.end() ? nullptr : &it->second;
}
