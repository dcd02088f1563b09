#include "JobSystem/MXJob.h"
#include "JobSystem/MXJobSystemImpl.h"
#include "MessageSystem/MXMessage.h"
#include "MessageSystem/MXMessageDelegate.h"
#include "MessageSystem/MXMessageInterface.h"
#include "MessageSystem/MXMessageRecipient.h"
#include "MessageSystem/MXMessageSystem.h"
#include "TypeManager/MXObjectFactory.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace
{
struct tJobStats
{
    std::atomic<int> m_iRuns{0};
    std::atomic<int> m_iDestroyed{0};
    std::atomic<int> m_iDestroyedOffMainThread{0};
    std::thread::id m_MainThread = std::this_thread::get_id();
};

class MXCountingJob : public MXJob
{
public:
    MXCountingJob(tJobStats& stats, uint32_t groupId, int32_t hint = 1) : m_rStats(stats)
    {
        SetJobGroupId(groupId);
        SetThreadHint(hint);
    }
    ~MXCountingJob() override
    {
        ++m_rStats.m_iDestroyed;
        if (std::this_thread::get_id() != m_rStats.m_MainThread)
            ++m_rStats.m_iDestroyedOffMainThread;
    }
    void Run() override
    {
        m_pRanOn = MXJobRunner::GetCurrent();
        m_bRan = true;
        ++m_rStats.m_iRuns;
    }

    tJobStats& m_rStats;
    std::atomic<const MXJobRunner*> m_pRanOn{nullptr};
    std::atomic<bool> m_bRan{false};
};

// Blocks its worker until opened.
class MXGate
{
public:
    void Open()
    {
        std::lock_guard lock(m_Lock);
        m_bOpen = true;
        m_Condition.notify_all();
    }
    void Pass()
    {
        std::unique_lock lock(m_Lock);
        m_Condition.wait(lock, [this] { return m_bOpen; });
    }
    // Opens after the given time unless opened before; a timed wait, not a sleep.
    void OpenAfter(std::chrono::milliseconds delay)
    {
        std::unique_lock lock(m_Lock);
        m_Condition.wait_for(lock, delay, [this] { return m_bOpen; });
        m_bOpen = true;
        m_Condition.notify_all();
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Condition;
    bool m_bOpen = false;
};

class MXGateJob : public MXCountingJob
{
public:
    MXGateJob(tJobStats& stats, MXGate& gate, uint32_t groupId, int32_t hint)
        : MXCountingJob(stats, groupId, hint), m_rGate(gate)
    {
    }
    void Run() override
    {
        m_rGate.Pass();
        MXCountingJob::Run();
    }
    MXGate& m_rGate;
};

class MXJobTestMessage : public MXMessage
{
    MX_DECLARE_TYPE(MXJobTestMessage)
};

class MXJobTestRecipient : public MXTypedObject, public MXMessageRecipient
{
    MX_DECLARE_TYPE(MXJobTestRecipient)
    MXJobTestRecipient() : MXMessageRecipient(*GetStaticType()) {}
    void OnMessage(MXJobTestMessage*) { ++m_iReceived; }
    int m_iReceived = 0;
};

MX_IMPLEMENT_TYPE(MXJobTestMessage, MXMessage)
MX_IMPLEMENT_TYPE(MXJobTestRecipient, MXTypedObject)
const bool g_bJobSystemDelegateRegistered = MXMessageSystem::RegisterMessageCallback(
    *MXJobTestRecipient::GetStaticType(),
    new MXMessageDelegate<MXJobTestRecipient, MXJobTestMessage>(&MXJobTestRecipient::OnMessage));

class MXBroadcastJob : public MXJob
{
public:
    void Run() override { (new MXJobTestMessage)->Broadcast(false); }
};

double ProcessCpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The processors this thread may run on, in order.
std::vector<int> AllowedProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    pthread_getaffinity_np(pthread_self(), sizeof(set), &set);
    std::vector<int> processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            processors.push_back(cpu);
    return processors;
}

void AllowProcessors(const std::vector<int>& processors)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : processors)
        CPU_SET(cpu, &set);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof(set), &set), 0);
}

// Workers take the second and third allowed processor, the first staying with the main thread; with
// fewer than three they are not pinned.
int ExpectedProcessor(const std::vector<int>& allowed, uint32_t runner)
{
    return allowed.size() > 2 && allowed[2] < 32 ? allowed[1 + runner] : -1;
}

class MXProcessorJob : public MXJob
{
public:
    explicit MXProcessorJob(int32_t hint)
    {
        SetJobGroupId(0);
        SetThreadHint(hint);
    }
    void Run() override { m_iProcessor = sched_getcpu(); }
    std::atomic<int> m_iProcessor{-1};
};

constexpr double kIdleCpuMargin = 0.05; // seconds of CPU over a 0.3 s wait
} // namespace

TEST(JobSystem, TenThousandJobsOfAnAcquiredGroupRunAndAreReleased)
{
    for (bool help : {false, true})
    {
        SCOPED_TRACE(help ? "helping" : "waiting");
        tJobStats stats;
        MXJobSystemImpl system;
        EXPECT_EQ(system.GetWorkerCount(), 2u);
        const uint32_t group = system.AcquireJobGroup();
        constexpr int kJobs = 10000;
        for (int i = 0; i < kJobs; ++i)
        {
            static const int32_t kHints[] = {0, 3, 8};
            MXRefPtr<MXCountingJob> job(new MXCountingJob(stats, group, kHints[i % 3]));
            system.AddJob(job.get(), i == kJobs - 1); // a batch wakes with its last job
        }
        EXPECT_FALSE(system.WaitForGroups(1u << group, nullptr, help));
        EXPECT_EQ(stats.m_iRuns, kJobs);
        EXPECT_EQ(stats.m_iDestroyed, kJobs);
        EXPECT_EQ(stats.m_iDestroyedOffMainThread, 0);
        EXPECT_EQ(system.GetGroup(group).GetPendingCount(), 0);
        EXPECT_EQ(system.GetGroup(group).GetFinishedCount(), 0);
        system.ReleaseJobGroup(group);
    }
}

TEST(JobSystem, ThreadHintsChooseTheQueue)
{
    const std::vector<int> allowed = AllowedProcessors();
    const struct
    {
        int32_t m_iHint;
        int m_iRunner; // -1: the shared queue
    } cases[] = {{-3, -1}, {0, -1}, {1, 0}, {2, 0},   {4, 0},  {5, -1},
                 {6, 1},   {7, 1},  {9, 1}, {10, -1}, {12, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_iHint);
        tJobStats stats;
        MXJobSystemImpl system; // fresh: its workers have never been woken
        EXPECT_EQ(system.GetRunner(0).GetProcessorIndex(), ExpectedProcessor(allowed, 0));
        EXPECT_EQ(system.GetRunner(1).GetProcessorIndex(), ExpectedProcessor(allowed, 1));
        MXRefPtr<MXCountingJob> job(new MXCountingJob(stats, 0, c.m_iHint));
        system.AddJob(job.get(), false);
        EXPECT_EQ(system.GetSharedQueue().GetCount(), c.m_iRunner == -1 ? 1u : 0u);
        EXPECT_EQ(system.GetRunner(0).GetQueue().PopOwn() == job.get(), c.m_iRunner == 0);
        EXPECT_EQ(system.GetRunner(1).GetQueue().PopOwn() == job.get(), c.m_iRunner == 1);
        if (c.m_iRunner != -1)
            system.GetRunner(c.m_iRunner).GetQueue().Push(job.get());
        EXPECT_EQ(job->GetRefCount(), 2);
        EXPECT_FALSE(job->m_bRan);

        system.Update(); // the wake-up it did not ask for
        EXPECT_TRUE(system.WaitForGroups(1, nullptr, false));
        EXPECT_TRUE(job->m_bRan);
        if (c.m_iRunner == -1)
            EXPECT_NE(job->m_pRanOn.load(), nullptr);
        else
            EXPECT_EQ(job->m_pRanOn.load(), &system.GetRunner(c.m_iRunner));
        EXPECT_EQ(job->GetRefCount(), 1); // the system's reference is gone, the creator's stays
    }
}

TEST(JobSystem, WaitSelectsGroupsByMask)
{
    tJobStats stats;
    MXGate gate;
    MXJobSystemImpl system;
    const uint32_t slow = system.AcquireJobGroup();
    const uint32_t quick = system.AcquireJobGroup();
    MXRefPtr<MXJob> held(new MXGateJob(stats, gate, slow, 1));
    MXRefPtr<MXJob> done(new MXCountingJob(stats, quick, 6));
    system.AddJob(held.get(), true);
    system.AddJob(done.get(), true);

    EXPECT_FALSE(system.WaitForGroups(1u << quick, nullptr, false));
    EXPECT_EQ(system.GetGroup(slow).GetPendingCount(), 1);
    EXPECT_TRUE(system.AreGroupsIdle(1u << quick));
    EXPECT_FALSE(system.AreGroupsIdle((1u << quick) | (1u << slow)));

    gate.Open();
    EXPECT_TRUE(system.WaitForGroups(1, nullptr, false)); // bit 0: every group
    EXPECT_EQ(system.GetGroup(slow).GetPendingCount(), 0);
    EXPECT_TRUE(system.AreGroupsIdle(0xFFFFFFFFu));
    EXPECT_EQ(stats.m_iRuns, 2);
}

TEST(JobSystem, FinishedJobsAreReleasedOnlyWithTheirGroup)
{
    tJobStats stats;
    {
        MXJobSystemImpl system;
        const uint32_t group = system.AcquireJobGroup();
        const uint32_t forgotten = system.AcquireJobGroup();
        // Runner 0 takes them in order, so each earlier job has finished when the last one has.
        system.AddJob(MXRefPtr<MXJob>(new MXCountingJob(stats, MXJobSystem::kDefaultGroup, 1)).get(), false);
        system.AddJob(MXRefPtr<MXJob>(new MXCountingJob(stats, forgotten, 1)).get(), false);
        MXRefPtr<MXCountingJob> kept(new MXCountingJob(stats, group, 1));
        system.AddJob(kept.get(), true);

        system.WaitForGroups(1u << group, nullptr, false);
        EXPECT_EQ(stats.m_iRuns, 3);
        EXPECT_EQ(system.GetGroup(MXJobSystem::kDefaultGroup).GetFinishedCount(),
                  1); // counted off, not released
        EXPECT_EQ(stats.m_iDestroyed, 0);
        EXPECT_EQ(kept->GetRefCount(), 1);

        system.Update(); // releases the default group
        EXPECT_EQ(stats.m_iDestroyed, 1);
        kept.reset();
        EXPECT_EQ(stats.m_iDestroyed, 2);
        EXPECT_EQ(system.GetGroup(forgotten).GetFinishedCount(), 1);
    }
    // Finished jobs nobody released go with the system instead of leaking.
    EXPECT_EQ(stats.m_iDestroyed, 3);
    EXPECT_EQ(stats.m_iDestroyedOffMainThread, 0);
}

TEST(JobSystem, HelpingAndIdleWaiters)
{
    tJobStats stats;
    MXJobSystemImpl system;
    // Queued without a wake-up: a helping waiter runs them itself if no worker does.
    std::vector<MXRefPtr<MXCountingJob>> jobs;
    for (int i = 0; i < 3; ++i)
    {
        jobs.emplace_back(new MXCountingJob(stats, 0, 0));
        system.AddJob(jobs.back().get(), false);
    }
    system.WaitForGroups(1, nullptr, true);
    EXPECT_EQ(stats.m_iRuns, 3);

    // An idle runnable is called while nothing finishes.
    struct MXOpener : MXThread::Runnable
    {
        MXGate* m_pGate;
        int m_iCalls = 0;
        void Run() override
        {
            ++m_iCalls;
            m_pGate->Open();
        }
    };
    MXGate gate;
    MXOpener opener;
    opener.m_pGate = &gate;
    system.AddJob(MXRefPtr<MXJob>(new MXGateJob(stats, gate, 0, 2)).get(), true);
    system.WaitForGroups(1, &opener, false);
    EXPECT_GE(opener.m_iCalls, 1);
    EXPECT_EQ(stats.m_iRuns, 4);
}

TEST(JobSystem, WorkerFlushesJobBroadcastsAtItsNextWakeUp)
{
    MXJobSystemImpl system;
    MXJobTestRecipient recipient; // on the main thread
    MXMessageInterface* messages = MXMessageInterface::GetInterface();
    MXRefPtr<MXJob> broadcaster(new MXBroadcastJob);
    broadcaster->SetJobGroupId(0);
    system.AddJob(broadcaster.get(), true);
    system.WaitForGroups(1, nullptr, false);
    messages->ProcessIncomingMessages();
    EXPECT_EQ(recipient.m_iReceived, 0); // still queued on the worker

    // The next job on the same worker runs after a wake-up, or straight after the last one while the
    // worker is busy; either way the broadcast leaves first.
    tJobStats stats;
    system.AddJob(MXRefPtr<MXJob>(new MXCountingJob(stats, 0, 1)).get(), true);
    system.WaitForGroups(1, nullptr, false);
    messages->ProcessIncomingMessages();
    EXPECT_EQ(recipient.m_iReceived, 1);

    // A worker kept busy passes no wake-up between its jobs.
    MXGate gate;
    system.AddJob(MXRefPtr<MXJob>(new MXGateJob(stats, gate, 0, 1)).get(), true);
    system.AddJob(broadcaster.get(), false);
    system.AddJob(MXRefPtr<MXJob>(new MXCountingJob(stats, 0, 1)).get(), false);
    gate.Open();
    system.WaitForGroups(1, nullptr, false);
    messages->ProcessIncomingMessages();
    EXPECT_EQ(recipient.m_iReceived, 2);
}

TEST(JobSystem, IdleWorkersAndWaitersUseNoProcessor)
{
    MXJobSystemImpl system;
    system.Update();
    MXGate never;
    double before = ProcessCpuSeconds();
    never.OpenAfter(std::chrono::milliseconds(300));
    EXPECT_LT(ProcessCpuSeconds() - before, kIdleCpuMargin) << "idle workers";

    for (bool help : {false, true})
    {
        SCOPED_TRACE(help ? "helping" : "waiting");
        tJobStats stats;
        MXGate gate;
        system.AddJob(MXRefPtr<MXJob>(new MXGateJob(stats, gate, 0, 1)).get(), true);
        std::thread opener([&gate] { gate.OpenAfter(std::chrono::milliseconds(300)); });
        before = ProcessCpuSeconds();
        system.WaitForGroups(1, nullptr, help);
        EXPECT_LT(ProcessCpuSeconds() - before, kIdleCpuMargin);
        EXPECT_EQ(stats.m_iRuns, 1);
        opener.join();
    }
}

TEST(JobSystem, AWakeUpReachesEveryWaiterRegisteredBeforeIt)
{
    // Waiter A wakes for a group that is not done and goes back to sleep before B has run: B must still
    // wake. Counted wake-ups let A take B's, and B slept on with its group done.
    MXJobFinishedSignal signal;
    const uint32_t a = signal.AddWaiter();
    const uint32_t b = signal.AddWaiter();
    signal.NotifyWaiters();
    signal.Wait(a);
    signal.RemoveWaiter();
    const uint32_t again = signal.AddWaiter();
    signal.Wait(b);
    signal.RemoveWaiter();
    std::thread notifier([&signal] { signal.NotifyWaiters(); });
    signal.Wait(again); // only a later notification ends this one
    signal.RemoveWaiter();
    notifier.join();
}

TEST(JobSystem, TwoThreadsWaitForTheirOwnGroups)
{
    tJobStats stats;
    MXGate gate;
    MXJobSystemImpl system;
    const uint32_t slow = system.AcquireJobGroup();
    const uint32_t quick = system.AcquireJobGroup();
    std::vector<MXRefPtr<MXJob>> jobs;
    jobs.emplace_back(new MXGateJob(stats, gate, slow, 1)); // holds the first worker
    for (int i = 0; i < 500; ++i)
        jobs.emplace_back(new MXCountingJob(stats, quick, 6));
    for (MXRefPtr<MXJob>& job : jobs)
        system.AddJob(job.get(), true);
    std::atomic<bool> slowDone{false};
    std::thread slowWaiter(
        [&]
        {
            system.WaitForGroups(1u << slow, nullptr, false);
            slowDone = true;
        });
    system.WaitForGroups(1u << quick, nullptr, false);
    EXPECT_EQ(system.GetGroup(quick).GetPendingCount(), 0);
    EXPECT_FALSE(slowDone.load());
    gate.Open();
    slowWaiter.join();
    EXPECT_EQ(stats.m_iRuns, 501);
    system.ReleaseJobGroup(quick);
    system.ReleaseJobGroup(slow);
}

TEST(JobSystem, StoppedRunnerLosesNoJob)
{
    // Mostly the runner is asleep when it is stopped: woken by the stop, it pops a job it must still run.
    for (int round = 0; round < 20; ++round)
    {
        tJobStats stats;
        MXJobQueue_Locked shared;
        MXJobQueue_Locked finished;
        MXJobFinishedSignal signal;
        MXGate probeRan;
        struct MXProbeJob : MXJob
        {
            MXGate* m_pGate;
            void Run() override { m_pGate->Open(); }
        };
        MXRefPtr<MXProbeJob> probe(new MXProbeJob);
        probe->m_pGate = &probeRan;
        probe->SetJobGroupId(0);
        MXJobGroup groups[1]; // every job here is of group 0
        MXRefPtr<MXCountingJob> jobs[] = {new MXCountingJob(stats, 0), new MXCountingJob(stats, 0)};
        {
            auto* own = new MXJobQueue_Locked(&shared);
            MXJobRunner runner(-1, &finished, own, &signal, groups);
            own->Push(probe.get());
            runner.Wake();
            probeRan.Pass(); // the runner is on its way back to sleep
            for (auto& job : jobs)
                own->Push(job.get()); // no wake-up: the stop wakes it
        }
        EXPECT_EQ(finished.Pop(), probe.get());
        for (auto& job : jobs)
        {
            // Either it ran and was handed over as finished, or it waits in the parent queue, unrun.
            if (job->m_bRan)
                EXPECT_EQ(finished.Pop(), job.get());
            else
                EXPECT_EQ(shared.Pop(), job.get());
        }
        EXPECT_EQ(finished.Pop(), nullptr);
        EXPECT_EQ(shared.Pop(), nullptr);
    }
}

TEST(JobSystem, QueueIsFifoBeyondItsNodePool)
{
    tJobStats stats;
    MXJobQueue_Locked parent;
    MXJobQueue_Locked queue(&parent);
    std::vector<MXRefPtr<MXCountingJob>> jobs;
    for (int i = 0; i < 600; ++i)
        jobs.emplace_back(new MXCountingJob(stats, 0));
    for (int round = 0; round < 2; ++round)
    {
        for (int i = 0; i < 300; ++i)
            queue.Push(jobs[i].get());
        parent.Push(jobs[300].get());
        EXPECT_EQ(queue.GetCount(), 300u);
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(queue.Pop(), jobs[i].get());
        EXPECT_EQ(queue.Pop(), jobs[300].get()); // then the parent
        EXPECT_EQ(queue.Pop(), nullptr);
    }
}

TEST(JobSystemDeathTest, MisuseIsFatal)
{
    const struct
    {
        void (*m_pAction)();
        const char* m_szExpected;
    } cases[] = {
        {[]
         {
             MXJobSystemImpl system;
             EXPECT_EQ(system.AcquireJobGroup(), 31u);
             EXPECT_EQ(system.AcquireJobGroup(), 30u);
             system.ReleaseJobGroup(31);
             EXPECT_EQ(system.AcquireJobGroup(), 31u);
             for (int i = 0; i < 29; ++i)
                 system.AcquireJobGroup();
             system.AcquireJobGroup();
         },
         "Default::.*Tried to get free job group - none were available - contact a programmer!"},
        {[]
         {
             MXJobSystemImpl system;
             system.ReleaseJobGroup(0);
         },
         "default job group cannot be acquired or released\\."},
        {[]
         {
             tJobStats stats;
             MXJobSystemImpl system;
             system.AddJob(MXRefPtr<MXJob>(new MXCountingJob(stats, 32)).get(), true);
         },
         "Invalid job group id 32\\. Max of 32 job groups"},
        {[]
         {
             tJobStats stats;
             MXJobSystemImpl system;
             MXRefPtr<MXCountingJob> job(new MXCountingJob(stats, 0));
             job->SetJobGroupId(0xFFFFFFFF); // never set
             system.AddJob(job.get(), true);
         },
         "Invalid job group id -1\\. Max of 32 job groups"},
        {[]
         {
             tJobStats stats;
             MXJobSystemImpl system;
             system.Shutdown();
             system.AddJob(MXRefPtr<MXJob>(new MXCountingJob(stats, 0, 7)).get(), true);
         },
         "Invalid thread ID\\. Only 0 worker threads are present"},
        {[]
         {
             tJobStats stats;
             MXJobGroup group;
             MXRefPtr<MXJob> job(new MXCountingJob(stats, 0));
             group.AddFinished(job.get());
         },
         "Tried to flag a job as finished, but no pending jobs were present!"},
        {[]
         {
             MXJobGroup group;
             group.AddPending();
         },
         "Tried to delete a job group with pending jobs!"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(
            {
                dup2(2, 1);
                c.m_pAction();
            },
            testing::ExitedWithCode(255), c.m_szExpected);
}

TEST(JobSystem, JobDefaults)
{
    struct MXPlainJob : MXJob
    {
        void Run() override {}
    } job;
    EXPECT_STREQ(job.GetName(), "[UNNAMED]");
    EXPECT_EQ(job.GetThreadHint(), 1);
    EXPECT_EQ(job.GetJobGroupId(), 0xFFFFFFFFu);
}

TEST(JobSystem, WorkersArePinnedOnlyWithinTheProcessorsTheProcessMayUse)
{
    const std::vector<int> original = AllowedProcessors();
    std::vector<std::vector<int>> sets = {{original.front()}};
    if (original.size() >= 2)
        sets.push_back({original[0], original[1]});
    if (original.size() >= 3)
        sets.push_back(std::vector<int>(original.end() - 3, original.end())); // not starting at 0
    for (const std::vector<int>& set : sets)
    {
        SCOPED_TRACE(set.size());
        AllowProcessors(set);
        {
            MXJobSystemImpl system;
            EXPECT_EQ(system.GetRunner(0).GetProcessorIndex(), ExpectedProcessor(set, 0));
            EXPECT_EQ(system.GetRunner(1).GetProcessorIndex(), ExpectedProcessor(set, 1));
            MXRefPtr<MXProcessorJob> first(new MXProcessorJob(1));
            MXRefPtr<MXProcessorJob> second(new MXProcessorJob(6));
            system.AddJob(first.get(), true);
            system.AddJob(second.get(), true);
            system.WaitForGroups(1, nullptr, false);
            // Pinned or not, a worker runs only where the process may run.
            for (const auto& [job, runner] : {std::pair{first.get(), 0u}, std::pair{second.get(), 1u}})
            {
                const int expected = ExpectedProcessor(set, runner);
                if (expected >= 0)
                {
                    EXPECT_EQ(job->m_iProcessor.load(), expected);
                }
                else
                {
                    EXPECT_NE(std::find(set.begin(), set.end(), job->m_iProcessor.load()), set.end());
                }
            }
        }
        AllowProcessors(original);
    }
}

TEST(JobSystem, OnlyWorkersWithQueuedJobsAreWoken)
{
    MXJobSystemImpl system;
    for (int frame = 0; frame < 50; ++frame)
        system.Update();
    system.WaitForGroups(1, nullptr, true);
    EXPECT_EQ(system.GetRunner(0).GetWakeCount(), 0u);
    EXPECT_EQ(system.GetRunner(1).GetWakeCount(), 0u);

    // A job for runner 1, added without a wake-up: the next frame wakes that worker alone.
    tJobStats stats;
    MXRefPtr<MXCountingJob> job(new MXCountingJob(stats, 0, 7));
    system.AddJob(job.get(), false);
    system.Update();
    system.WaitForGroups(1, nullptr, false);
    EXPECT_TRUE(job->m_bRan);
    EXPECT_EQ(system.GetRunner(0).GetWakeCount(), 0u);
    EXPECT_EQ(system.GetRunner(1).GetWakeCount(), 1u);
}

TEST(JobSystem, AJobQueuedAsItsWorkerFallsAsleepStillWakesIt)
{
    // Jobs arrive at every moment of the worker's way back to sleep (it watches its queue for a while
    // first). A lost wake-up leaves the job queued with the worker asleep: the waiter notices after a
    // while and wakes it through the frame update instead of hanging. The while is long: on a machine
    // loaded many times over a worker pinned to a busy processor can wait a second for its turn.
    MXJobSystemImpl system;
    const uint32_t group = system.AcquireJobGroup();
    struct MXStampJob : MXJob
    {
        void Run() override { m_RanAt = std::chrono::steady_clock::now(); }
        std::chrono::steady_clock::time_point m_RanAt;
    };
    MXRefPtr<MXStampJob> job(new MXStampJob);
    job->SetJobGroupId(group);
    job->SetThreadHint(2);
    struct MXRescue : MXThread::Runnable
    {
        MXJobSystemImpl* m_pSystem;
        std::chrono::steady_clock::time_point m_Deadline;
        int m_iRescues = 0;
        void Run() override
        {
            if (std::chrono::steady_clock::now() < m_Deadline)
                return;
            ++m_iRescues;
            m_pSystem->Update();
            m_Deadline = std::chrono::steady_clock::time_point::max();
        }
    } rescue;
    rescue.m_pSystem = &system;
    system.AddJob(job.get(), true);
    system.WaitForGroups(1u << group, nullptr, false);
    uint32_t seed = 12345;
    for (int round = 0; round < 4000; ++round)
    {
        // Up to 20 microseconds after the last job ran: across the end of the worker's short watch, when
        // it raises its sleep flag and looks at its queue one last time.
        seed = seed * 1664525u + 1013904223u;
        const auto at = job->m_RanAt + std::chrono::nanoseconds((seed >> 8) % 20000);
        while (std::chrono::steady_clock::now() < at)
        {
        }
        system.AddJob(job.get(), true);
        rescue.m_Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        system.WaitForGroups(1u << group, &rescue, false);
    }
    EXPECT_EQ(rescue.m_iRescues, 0);
    system.ReleaseJobGroup(group);
}
