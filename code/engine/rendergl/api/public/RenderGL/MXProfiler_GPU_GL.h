// GPU and CPU time per named marker, from GL timestamp queries, averaged over blocks of 32 samples and
// drawn as a table of debug text. The render interface forwards its frame and marker hooks to an attached
// profiler. Results of a frame are read when the ring of frame records comes back to it, so the table lags
// the GPU by the ring's size. All calls come from the rendering thread with the device context current.
//
// A software rasteriser draws a frame's passes only when it is flushed, tile by tile and all passes of a
// tile together, so its timestamps cannot tell the passes apart. There the profiler waits for the device
// at each marker and takes the wall time from the marker's begin to its work being done.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class MXProfiler_GPU_GL
{
public:
    static constexpr uint32_t kRingSize = 4;
    static constexpr uint32_t kSamplesPerAverage = 32;
    static constexpr uint32_t kStaleFrames = 100;

    struct tStatistics
    {
        uint32_t m_ulSamples = 0;
        uint32_t m_ulLastFrame = 0;
        float m_fAverageGPUms = 0.0f;
        float m_fAverageCPUms = 0.0f;
        std::vector<float> m_afGPUSamples; // at most 32, emptied when averaged
        std::vector<float> m_afCPUSamples;
    };

    // `bWaitPerPass` chooses the waiting form; by default it is chosen for the current device.
    MXProfiler_GPU_GL();
    explicit MXProfiler_GPU_GL(bool bWaitPerPass);
    ~MXProfiler_GPU_GL();
    MXProfiler_GPU_GL(const MXProfiler_GPU_GL&) = delete;
    MXProfiler_GPU_GL& operator=(const MXProfiler_GPU_GL&) = delete;

    // Collects the results of the frame record about to be reused, waiting for the GPU when they are not
    // ready yet.
    void BeginFrame();
    void BeginPass(const char* name);
    // Fatal unless `name` is the innermost marker begun.
    void EndPass(const char* name);
    void EndFrame();
    // Drops statistics not measured for 100 frames and draws the table.
    void Report();

    const tStatistics* FindStatistics(const char* name) const;
    size_t GetStatisticsCount() const { return m_Statistics.size(); }
    uint32_t GetFrameCounter() const { return m_ulFrameCounter; }
    bool WaitsPerPass() const { return m_bWaitPerPass; }

private:
    struct tMarker
    {
        uint32_t m_uBeginQuery = 0;
        uint32_t m_uEndQuery = 0;
        uint64_t m_uqCPUStartNs = 0;
        double m_dCPUSeconds = 0.0;
        double m_dWaitedSeconds = 0.0; // begin to done, when waiting per pass
        std::string m_strName;
    };
    struct tFrame
    {
        uint32_t m_ulFrame = 0;
        uint32_t m_ulUsed = 0;
        std::vector<tMarker> m_aMarkers;
    };
    void Collect(tFrame& frame);
    void Record(const tMarker& marker, float fGPUms);

    bool m_bWaitPerPass = false;
    tFrame m_aRing[kRingSize];
    std::vector<uint32_t> m_aulStack; // indices into the current frame's markers, innermost last
    uint32_t m_ulFrameCounter = 0;
    std::unordered_map<std::string, tStatistics> m_Statistics;
};
