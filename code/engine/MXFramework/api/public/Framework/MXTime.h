// The frame clock: measures each frame on the monotonic counter, scales it and decides through a minimum
// step whether the processes update this frame. Its record is published in the cell "MXTime"/"instance"
// by the framework and written only on the main thread at the start of a frame.
#pragma once

#include <cstdint>

// Counter ticks; MXSetPerformanceCounterSource swaps the source (tests drive the clock by hand).
using MXPerformanceCounterSource = int64_t (*)();
int64_t MXQueryPerformanceCounter();
uint64_t MXQueryPerformanceFrequency();
// Null restores the monotonic clock (nanoseconds).
void MXSetPerformanceCounterSource(MXPerformanceCounterSource source);

struct MXTimer
{
    uint8_t m_bRunning = 0;
    float m_fSeconds = 0.0f;
    int64_t m_iStartCounter = 0;

    void Start();
    // Keeps the given seconds as the stopped timer's value.
    void Stop(float seconds);
    // Seconds since Start while running, else the stored seconds.
    float GetElapsedSeconds() const;
};

struct tTimeData
{
    static constexpr const char* kCellTypeKey = "MXTime";
    static constexpr const char* kCellGroupKey = "instance";

    float m_fDelta; // seconds, scaled duration of the last frame
    float m_fTotal; // seconds, sum of all deltas
    MXTimer m_Timer;
    float m_fFixedDelta; // 0: measure real time
    float m_fMinStep;    // processes update once this much time has gathered; 0: every frame
    float m_fMaxStep;
    float m_fAccumulator;
    uint8_t m_bTick; // the processes update this frame
    float m_fTimeScale;
};

namespace MXTime
{
// Creation values; starts the timer.
void InitTimeData(tTimeData& data);
// The published record, or null before the framework exists.
tTimeData* GetTimeData();
// Advances the published clock by one frame.
void Update();
float GetDeltaTime();
// The delta held between the minimum and maximum step, unless the minimum step is 0.
float GetClampedDeltaTime();
} // namespace MXTime
