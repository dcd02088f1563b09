/*
 * Drives the frame clock from a fake counter, so each test decides exactly how long a frame took.
 * The fixture publishes its own time record in the shared cell that MXTime reads; Frame moves the
 * counter and then updates the clock. Simulation time takes its delta from that record, so the
 * clock has to be advanced or set before it. Counter source, cell and simulation record are shared
 * by the process, and SetUp therefore resets them for every test. The last test checks a global
 * flag published through a cell in the same way.
 */
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXGlobalInfo.h"
#include "Framework/MXSimulationTime.h"
#include "Framework/MXTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace
{
// Global because the counter source is a plain function pointer, which cannot carry a fixture
// object.
std::atomic<int64_t> g_iFakeCounter{0};

int64_t FakeCounter()
{
    return g_iFakeCounter.load();
}

// Publishes a frame clock driven by a hand-moved counter (nanoseconds).
class FrameClockTest : public testing::Test
{
protected:
    void SetUp() override
    {
        MXSetPerformanceCounterSource(&FakeCounter);
        // Set before InitTimeData, which takes the current count as the timer's start. A value
        // other than 0 shows that it was really read.
        g_iFakeCounter = 5'000'000'000;
        MXTime::InitTimeData(m_Data);
        // Another suite's framework may have published its clock: it is back afterwards.
        m_pClockBefore = m_Cell.Get();
        m_Cell.Set(&m_Data);
        *MXSimulationTime::GetTimeData() = {1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    }
    void TearDown() override
    {
        // Must happen before the fixture is destroyed, or the cell would keep pointing to its
        // m_Data.
        m_Cell.Set(m_pClockBefore);
        MXSetPerformanceCounterSource(nullptr);
    }
    // One frame that took the given time.
    void Frame(double seconds)
    {
        // Rounded, because a product such as seconds * 1e9 can land just below the whole number
        // and truncation would lose a nanosecond.
        g_iFakeCounter += int64_t(std::llround(seconds * 1e9));
        MXTime::Update();
    }

    tTimeData m_Data;
    MXSharedMemoryPtr<tTimeData> m_Cell{"MXTime", "instance"};
    tTimeData* m_pClockBefore = nullptr;
};
} // namespace

TEST_F(FrameClockTest, CreationValues)
{
    EXPECT_EQ(MXTime::GetTimeData(), &m_Data);
    EXPECT_EQ(m_Data.m_fDelta, 0.0f);
    EXPECT_EQ(m_Data.m_fTotal, 0.0f);
    EXPECT_EQ(m_Data.m_Timer.m_bRunning, 1);
    EXPECT_EQ(m_Data.m_Timer.m_iStartCounter, 5'000'000'000);
    EXPECT_EQ(m_Data.m_fFixedDelta, 0.0f);
    EXPECT_EQ(m_Data.m_fMinStep, 0.002f);
    // This is 1/24 s as a float.
    EXPECT_EQ(m_Data.m_fMaxStep, 0.041666668f);
    EXPECT_EQ(m_Data.m_fAccumulator, 0.0f);
    EXPECT_EQ(m_Data.m_bTick, 0);
    EXPECT_EQ(m_Data.m_fTimeScale, 1.0f);
}

TEST_F(FrameClockTest, DeltaStepAndTick)
{
    struct tCase
    {
        const char* m_szName;
        float m_fFixedDelta, m_fMinStep, m_fTimeScale;
        std::vector<double> m_adFrames;
        std::vector<float> m_afDeltas;
        std::vector<int> m_aiTicks;
    };
    // Time adds up until it reaches the minimum step, then the frame ticks and the sum returns to
    // 0. With a step of 0.05 and frames of 0.02 the sums are 0.02, 0.04, 0.06: the third frame
    // ticks and the excess 0.01 is dropped. If it were carried over, the fifth frame would tick
    // instead of the sixth. A fixed delta replaces the measured time but is still scaled: 3.0 *
    // 0.5 = 1.5.
    const tCase cases[] = {
        {"a 3 s frame is cut to 1 s", 0.0f, 0.002f, 1.0f, {3.0}, {1.0f}, {1}},
        {"the cut happens before scaling", 0.0f, 0.002f, 0.5f, {3.0}, {0.5f}, {1}},
        {"a fixed delta is not cut", 3.0f, 0.002f, 0.5f, {0.016, 7.0}, {1.5f, 1.5f}, {1, 1}},
        {"1 ms frames alternate",
         0.0f,
         0.002f,
         1.0f,
         {0.001, 0.001, 0.001, 0.001},
         {0.001f, 0.001f, 0.001f, 0.001f},
         {0, 1, 0, 1}},
        {"the accumulator restarts at 0 on a tick",
         0.0f,
         0.05f,
         1.0f,
         {0.02, 0.02, 0.02, 0.02, 0.02, 0.02},
         {0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f},
         {0, 0, 1, 0, 0, 1}},
        {"paused with a minimum step never ticks",
         0.0f,
         0.002f,
         0.0f,
         {0.5, 2.0, 0.01},
         {0.0f, 0.0f, 0.0f},
         {0, 0, 0}},
        {"a minimum step of 0 ticks every frame",
         0.0f,
         0.0f,
         0.0f,
         {0.5, 0.0, 0.01},
         {0.0f, 0.0f, 0.0f},
         {1, 1, 1}},
        // Without the limit the third frame would reach the step.
        {"the accumulator stays within 1 s",
         0.0f,
         2.5f,
         1.0f,
         {1.0, 1.0, 1.0},
         {1.0f, 1.0f, 1.0f},
         {0, 0, 0}},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        // Clears total and accumulator left by the previous case; the settings of the case have to
        // follow it, as it resets them too.
        MXTime::InitTimeData(m_Data);
        m_Data.m_fFixedDelta = c.m_fFixedDelta;
        m_Data.m_fMinStep = c.m_fMinStep;
        m_Data.m_fMaxStep = 1.0f;
        m_Data.m_fTimeScale = c.m_fTimeScale;
        float total = 0.0f;
        for (size_t i = 0; i < c.m_adFrames.size(); ++i)
        {
            Frame(c.m_adFrames[i]);
            EXPECT_FLOAT_EQ(MXTime::GetDeltaTime(), c.m_afDeltas[i]) << "frame " << i;
            EXPECT_EQ(m_Data.m_bTick, c.m_aiTicks[i]) << "frame " << i;
            EXPECT_GE(m_Data.m_fAccumulator, 0.0f);
            EXPECT_LE(m_Data.m_fAccumulator, 1.0f);
            if (m_Data.m_bTick)
            {
                EXPECT_EQ(m_Data.m_fAccumulator, 0.0f);
            }
            total += c.m_afDeltas[i];
        }
        // The total adds up the cut and scaled deltas, not the real time that passed.
        EXPECT_NEAR(m_Data.m_fTotal, total, 1e-5f);
        // Each frame restarts the timer.
        EXPECT_EQ(m_Data.m_Timer.m_bRunning, 1);
        EXPECT_EQ(m_Data.m_Timer.m_iStartCounter, g_iFakeCounter.load());
    }
}

TEST_F(FrameClockTest, StoppedTimerGivesItsStoredSeconds)
{
    // While the timer is stopped, the 3 s move of the counter does not count and the stored 0.25 s
    // is the delta. The update starts it again from the current count, so the next frame measures
    // just its own 0.1 s. That is above m_fMaxStep, which does not limit GetDeltaTime.
    m_Data.m_Timer.Stop(0.25f);
    Frame(3.0);
    EXPECT_FLOAT_EQ(MXTime::GetDeltaTime(), 0.25f);
    Frame(0.1); // running again
    EXPECT_FLOAT_EQ(MXTime::GetDeltaTime(), 0.1f);
}

TEST_F(FrameClockTest, ClampedDelta)
{
    // A minimum step of 0 switches off the upper limit as well: 0.5 stays 0.5 although it is above
    // 1/24.
    const struct
    {
        float m_fMinStep, m_fMaxStep, m_fDelta, m_fExpected;
    } cases[] = {
        {0.002f, 1.0f / 24, 0.001f, 0.002f}, {0.002f, 1.0f / 24, 0.5f, 1.0f / 24},
        {0.002f, 1.0f / 24, 0.01f, 0.01f},   {0.0f, 1.0f / 24, 0.5f, 0.5f},
        {0.0f, 1.0f / 24, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        m_Data.m_fMinStep = c.m_fMinStep;
        m_Data.m_fMaxStep = c.m_fMaxStep;
        m_Data.m_fDelta = c.m_fDelta;
        EXPECT_FLOAT_EQ(MXTime::GetClampedDeltaTime(), c.m_fExpected) << c.m_fMinStep << " " << c.m_fDelta;
    }
}

TEST_F(FrameClockTest, SimulationScale)
{
    m_Data.m_fMinStep = 0.0f;
    m_Data.m_fDelta = 0.2f;
    EXPECT_FLOAT_EQ(MXSimulationTime::GetDeltaTime(), 0.2f);
    MXSimulationTime::SetTimeScale(0.5f);
    EXPECT_FLOAT_EQ(MXSimulationTime::GetDeltaTime(), 0.1f);
    // The factor multiplies with the scale: 0.2 * 0.5 * 3 = 0.3.
    MXSimulationTime::GetTimeData()->m_fFactor = 3.0f;
    EXPECT_FLOAT_EQ(MXSimulationTime::GetDeltaTime(), 0.3f);
    // A scale this small becomes exactly 0, for current and target alike, so the scale does not
    // drift afterwards.
    MXSimulationTime::SetTimeScale(0.0005f);
    EXPECT_EQ(MXSimulationTime::GetTimeData()->m_fCurrentScale, 0.0f);
    EXPECT_EQ(MXSimulationTime::GetTimeData()->m_fTargetScale, 0.0f);
    EXPECT_EQ(MXSimulationTime::GetDeltaTime(), 0.0f);
}

TEST_F(FrameClockTest, SimulationScaleMovesTowardTargetAndStopsThere)
{
    MXSimulationTime::tTimeData& sim = *MXSimulationTime::GetTimeData();
    // With a rate of 1 per second each frame moves the scale by 0.1, so the distance of 0.5 takes
    // five frames. The other two show that it stays on the target. The expected totals are 0.55
    // going up and 0.5 going down.
    m_Data.m_fFixedDelta = 0.1f;
    for (float direction : {1.0f, -1.0f})
    {
        sim.m_fCurrentScale = direction > 0 ? 0.5f : 1.0f;
        sim.m_fTargetScale = direction > 0 ? 1.0f : 0.5f;
        sim.m_fScaleRate = 1.0f;
        sim.m_fTotal = 0.0f;
        float expectedTotal = 0.0f;
        for (int frame = 1; frame <= 7; ++frame)
        {
            const float before = sim.m_fCurrentScale;
            Frame(0.1);
            MXSimulationTime::Update();
            expectedTotal += 0.1f * before; // the total uses the scale before it moves
            // The fifth frame is left out, since rounding decides whether it lands on the target
            // or just short of it.
            if (frame < 5)
            {
                EXPECT_NEAR(sim.m_fCurrentScale, before + direction * 0.1f, 1e-6f);
            }
        }
        EXPECT_EQ(sim.m_fCurrentScale, sim.m_fTargetScale); // exactly, after 0.5 s of frame time
        EXPECT_NEAR(sim.m_fTotal, expectedTotal, 1e-5f);
    }
}

TEST(GlobalInfo, PublishedRecordIsReadAsTheFlag)
{
    // Needs a process in which no record is published yet; without one the flag reads as false.
    EXPECT_FALSE(MXGetGlobalInfoFlag());
    tGlobalInfo info;
    MXSharedMemoryPtr<tGlobalInfo> cell(tGlobalInfo::kCellTypeKey, tGlobalInfo::kCellGroupKey);
    cell.Set(&info);
    EXPECT_FALSE(MXGetGlobalInfoFlag());
    info.m_bFlag = 1;
    EXPECT_TRUE(MXGetGlobalInfoFlag());
    // The record is a local variable, so the cell is emptied before it goes out of scope.
    cell.Set(nullptr);
}
