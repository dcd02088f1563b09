/*
 * Measures the time between frames and keeps the result in one shared record. A replaceable
 * counter feeds MXTimer; Update turns its reading, or a fixed step when one is set, into the frame
 * delta, adds that to the total, sets the tick flag and restarts the timer. InitTimeData has to
 * fill the record before the first Update, and the getters then report the last Update's delta.
 */
#include "Framework/MXTime.h"

#include "Foundation/MXError.h"
#include "Foundation/MXSharedMemoryPtr.h"

#include <atomic>
#include <time.h>

namespace
{
int64_t MonotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened before multiplying: in 32 bits the product would overflow after two seconds.
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::atomic<MXPerformanceCounterSource> s_CounterSource{&MonotonicNanoseconds};

tTimeData& GetCheckedTimeData()
{
    tTimeData* data = MXTime::GetTimeData();
    if (!data)
        MXFatal("The frame clock was used before the framework published it");
    return *data;
}
} // namespace

int64_t MXQueryPerformanceCounter()
{
    return s_CounterSource.load(std::memory_order_relaxed)();
}

uint64_t MXQueryPerformanceFrequency()
{
    return 1000000000;
}

// Null restores the monotonic clock. A source must count nanoseconds, since the reported frequency
// is fixed, and a timer already running would subtract a start value taken from the old source.
void MXSetPerformanceCounterSource(MXPerformanceCounterSource source)
{
    s_CounterSource.store(source ? source : &MonotonicNanoseconds);
}

void MXTimer::Start()
{
    m_bRunning = 1;
    m_iStartCounter = MXQueryPerformanceCounter();
}

void MXTimer::Stop(float seconds)
{
    m_bRunning = 0;
    m_fSeconds = seconds;
}

float MXTimer::GetElapsedSeconds() const
{
    if (!m_bRunning)
        return m_fSeconds;
    static const uint64_t s_uqFrequency = MXQueryPerformanceFrequency();
    const uint64_t elapsed = uint64_t(MXQueryPerformanceCounter() - m_iStartCounter);
    return float(elapsed) / float(s_uqFrequency);
}

void MXTime::InitTimeData(tTimeData& data)
{
    data.m_fDelta = 0.0f;
    data.m_fTotal = 0.0f;
    data.m_Timer = MXTimer{};
    data.m_Timer.Start();
    data.m_fFixedDelta = 0.0f;
    data.m_fMinStep = 0.002f;
    data.m_fMaxStep = 1.0f / 24.0f;
    data.m_fAccumulator = 0.0f;
    data.m_bTick = 0;
    data.m_fTimeScale = 1.0f;
}

tTimeData* MXTime::GetTimeData()
{
    // Held for the life of the process: a cell without holders would be found empty again.
    static auto* s_pCell =
        new MXSharedMemoryPtr<tTimeData>(tTimeData::kCellTypeKey, tTimeData::kCellGroupKey);
    return s_pCell->Get();
}

void MXTime::Update()
{
    tTimeData& data = GetCheckedTimeData();
    float delta;
    if (data.m_fFixedDelta == 0.0f)
    {
        delta = data.m_Timer.m_bRunning ? data.m_Timer.GetElapsedSeconds() : data.m_Timer.m_fSeconds;
        data.m_Timer.Stop(delta);
        // A long stall (loading, a debugger) must not become one giant step; NaN is caught too.
        if (!(delta <= 1.0f))
            delta = 1.0f;
    }
    else
    {
        delta = data.m_fFixedDelta;
    }

    // Scaling comes after the cap, so a long stall at scale 2 gives a delta of 2 seconds.
    delta *= data.m_fTimeScale;
    data.m_fDelta = delta;
    data.m_fTotal += delta;

    // With a minimum step of 0.002, two deltas of 0.0015 give no tick, then one at 0.003; the
    // excess 0.001 is dropped, not carried over.
    data.m_fAccumulator += delta;
    if (data.m_fAccumulator >= data.m_fMinStep)
    {
        data.m_bTick = 1;
        data.m_fAccumulator = 0.0f;
    }
    else
    {
        data.m_bTick = 0;
        if (data.m_fAccumulator < 0.0f)
            data.m_fAccumulator = 0.0f;
        else if (data.m_fAccumulator > 1.0f)
            data.m_fAccumulator = 1.0f;
    }
    // Restarted in fixed-step mode too, so a return to measured time does not count all the frames
    // in between.
    data.m_Timer.Start();
}

float MXTime::GetDeltaTime()
{
    return GetCheckedTimeData().m_fDelta;
}

float MXTime::GetClampedDeltaTime()
{
    const tTimeData& data = GetCheckedTimeData();
    // A zero minimum switches off the upper bound as well. With the initial limits, 0.0005 becomes
    // 0.002 and 0.1 becomes 1/24.
    if (data.m_fMinStep == 0.0f)
        return data.m_fDelta;
    float delta = data.m_fDelta;
    if (delta < data.m_fMinStep)
        delta = data.m_fMinStep;
    if (delta > data.m_fMaxStep)
        delta = data.m_fMaxStep;
    return delta;
}
