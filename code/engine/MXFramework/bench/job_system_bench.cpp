// The job system against oneTBB doing the same work in the same run: submit-to-run latency against an
// arena's enqueue, and a frame of 10,000 tiny jobs against a task group. Both use two workers.
#include "Foundation/MXSharedMemoryPtr.h"
#include "JobSystem/MXJob.h"
#include "JobSystem/MXJobSystemImpl.h"
#include "MessageSystem/MXMessageInterface.h"

#include <benchmark/benchmark.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

class MXStampJob : public MXJob
{
public:
    void Run() override { m_RanAt = Clock::now(); }
    Clock::time_point m_RanAt;
};

class MXTinyJob : public MXJob
{
public:
    void Run() override { m_iValue.fetch_add(1, std::memory_order_relaxed); }
    static inline std::atomic<int> m_iValue{0};
};

// Workers serve the message system at each wake-up, as in the program.
void EnsureMessageSystem()
{
    MXSharedMemoryPtr<MXMessageInterface> cell("MXMessageInterface", "CORE_FRAMEWORK");
    if (!cell.Get())
        MXMessageInterface::CreateMessageSystem();
}
} // namespace

// From AddJob with a wake-up to the start of Run on a sleeping worker.
static void BM_JobSubmitToRun(benchmark::State& state)
{
    EnsureMessageSystem();
    MXJobSystemImpl system;
    const uint32_t group = system.AcquireJobGroup();
    MXRefPtr<MXStampJob> job(new MXStampJob);
    job->SetJobGroupId(group);
    job->SetThreadHint(int32_t(state.range(0)));
    for (auto _ : state)
    {
        const Clock::time_point submitted = Clock::now();
        system.AddJob(job.get(), true);
        system.WaitForGroups(1u << group, nullptr, false);
        state.SetIterationTime(std::chrono::duration<double>(job->m_RanAt - submitted).count());
    }
    system.ReleaseJobGroup(group);
}
BENCHMARK(BM_JobSubmitToRun)->Arg(0)->Arg(1)->UseManualTime()->ArgName("hint");

// AddJob to WaitForGroups returning: run, hand-back and wake-up of the waiter.
static void BM_JobRoundTrip(benchmark::State& state)
{
    EnsureMessageSystem();
    MXJobSystemImpl system;
    const uint32_t group = system.AcquireJobGroup();
    MXRefPtr<MXTinyJob> job(new MXTinyJob);
    job->SetJobGroupId(group);
    job->SetThreadHint(0);
    for (auto _ : state)
    {
        system.AddJob(job.get(), true);
        system.WaitForGroups(1u << group, nullptr, false);
    }
    system.ReleaseJobGroup(group);
}
BENCHMARK(BM_JobRoundTrip);

// One frame: 10,000 tiny jobs, a wait (helping or not) and the frame update. Hints "mixed": half the jobs
// for either worker, a quarter named to each (as particle jobs name theirs); "any": every job for either.
static void BM_TenThousandTinyJobsPerFrame(benchmark::State& state)
{
    constexpr int kJobs = 10000;
    const bool help = state.range(0) != 0;
    const bool named = state.range(1) == 0;
    EnsureMessageSystem();
    MXJobSystemImpl system;
    const uint32_t group = system.AcquireJobGroup();
    std::vector<MXRefPtr<MXTinyJob>> jobs;
    for (int i = 0; i < kJobs; ++i)
    {
        jobs.emplace_back(new MXTinyJob);
        jobs.back()->SetJobGroupId(group);
        jobs.back()->SetThreadHint(i % 2 || !named ? 0 : (i % 4 ? 3 : 8));
    }
    for (auto _ : state)
    {
        for (int i = 0; i < kJobs; ++i)
            system.AddJob(jobs[i].get(), i == kJobs - 1);
        system.WaitForGroups(1u << group, nullptr, help);
        system.Update();
    }
    state.SetItemsProcessed(state.iterations() * kJobs);
    system.ReleaseJobGroup(group);
}
BENCHMARK(BM_TenThousandTinyJobsPerFrame)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"help", "any"})
    ->Unit(benchmark::kMillisecond);

// --- Peers ----------------------------------------------------------------------------------------------

// From enqueue to the start of the task on one of the arena's two workers (the main thread only waits).
static void BM_TbbEnqueueToRun(benchmark::State& state)
{
    tbb::task_arena arena(2, 0);
    std::atomic<bool> ran{false};
    Clock::time_point ranAt;
    for (auto _ : state)
    {
        ran.store(false, std::memory_order_relaxed);
        const Clock::time_point submitted = Clock::now();
        arena.enqueue(
            [&]
            {
                ranAt = Clock::now();
                ran.store(true, std::memory_order_release);
            });
        // Spins, then lets the workers have the processor, as WaitForGroups does.
        for (int spins = 0; !ran.load(std::memory_order_acquire); ++spins)
        {
            if (spins > 1000)
                std::this_thread::yield();
        }
        state.SetIterationTime(std::chrono::duration<double>(ranAt - submitted).count());
    }
}
BENCHMARK(BM_TbbEnqueueToRun)->UseManualTime();

// 10,000 tiny tasks in a group; the calling thread helps in wait(), as a helping WaitForGroups does.
static void BM_TbbTaskGroupTenThousandTinyTasks(benchmark::State& state)
{
    constexpr int kJobs = 10000;
    tbb::task_arena arena(3, 1); // two workers and the calling thread
    std::atomic<int> value{0};
    for (auto _ : state)
    {
        arena.execute(
            [&]
            {
                tbb::task_group group;
                for (int i = 0; i < kJobs; ++i)
                    group.run([&value] { value.fetch_add(1, std::memory_order_relaxed); });
                group.wait();
            });
    }
    state.SetItemsProcessed(state.iterations() * kJobs);
}
BENCHMARK(BM_TbbTaskGroupTenThousandTinyTasks)->Unit(benchmark::kMillisecond);
