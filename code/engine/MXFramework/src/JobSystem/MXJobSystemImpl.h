// The job system's implementation: locked FIFO queues (one shared, one per worker, one for finished
// jobs), the two workers and the 32 groups.
#pragma once

#include "Foundation/MXCriticalSection.h"
#include "Foundation/MXSemaphore.h"
#include "Foundation/MXThread.h"
#include "JobSystem/MXJobGroup.h"
#include "JobSystem/MXJobSystem.h"

#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class MXJobQueue
{
public:
    virtual ~MXJobQueue() = default;
    virtual void Push(MXJob* job) = 0;
    // Null when empty.
    virtual MXJob* Pop() = 0;
};

// The queues' lock: held for a few instructions by three threads at most, so waiting for it spins (and
// yields the processor after a while, for a holder that lost its own) instead of sleeping in the kernel.
class MXJobQueueLock
{
public:
    void lock()
    {
        while (m_bLocked.exchange(true, std::memory_order_acquire))
        {
            for (uint32_t spins = 0; m_bLocked.load(std::memory_order_relaxed); ++spins)
            {
                if (spins < 256)
                    Relax();
                else
                    sched_yield();
            }
        }
    }
    void unlock() { m_bLocked.store(false, std::memory_order_release); }

private:
    static void Relax()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    std::atomic<bool> m_bLocked{false};
};

// FIFO under its own lock; Pop falls back to the parent queue (after releasing this one's lock, so at
// most one queue lock is held at a time). 256 nodes live in the object; more come from the heap and are
// kept for reuse until the queue is destroyed.
class MXJobQueue_Locked final : public MXJobQueue
{
public:
    explicit MXJobQueue_Locked(MXJobQueue_Locked* parent = nullptr);
    ~MXJobQueue_Locked() override;

    void Push(MXJob* job) override;
    MXJob* Pop() override;
    // This queue only, without the parent.
    MXJob* PopOwn();
    // The jobs in order, under one lock.
    void PushMany(MXJob* const* jobs, uint32_t count);
    // Up to `capacity` jobs of this queue only, in order, under one lock; how many.
    uint32_t PopOwnMany(MXJob** jobs, uint32_t capacity);
    // The same, but at most one in `takers` of the jobs queued (at least one): a queue several threads
    // take from is not emptied by the first.
    uint32_t PopOwnShare(MXJob** jobs, uint32_t capacity, uint32_t takers);
    uint32_t GetCount();
    // Without the lock: a hint for spinning workers, exact only while nobody pushes or pops.
    bool LooksEmpty() const { return m_ulCount.load(std::memory_order_relaxed) == 0; }
    MXJobQueue_Locked* GetParent() const { return m_pParent; }

private:
    static constexpr uint32_t kPoolSize = 256;

    struct tNode
    {
        tNode* m_pNext;
        tNode* m_pPrevious;
        MXJob* m_pJob;
    };

    tNode* TakeNode();
    void ReturnNode(tNode* node);

    MXJobQueue_Locked* m_pParent;
    // Lock and count on lines of their own: spinning workers read the count while others push and pop.
    alignas(64) MXJobQueueLock m_Lock;
    tNode m_Sentinel;
    alignas(64) std::atomic<uint32_t> m_ulCount{0};
    tNode m_aPool[kPoolSize];
    uint32_t m_ulPoolCursor = 0;
    tNode* m_pFreeNodes = nullptr;
};

// Lets a thread that waits for finished jobs sleep instead of spinning: whoever finishes a group's last job
// or counts jobs off wakes every registered waiter. A broadcast, not a count of wake-ups: with a count, a
// waiter that woke for nothing and went back to sleep could take the wake-up of another, which then slept
// on with its group done.
class MXJobFinishedSignal
{
public:
    // Before the waiter's last look at what it waits for; the value goes to Wait.
    uint32_t AddWaiter()
    {
        m_iWaiters.fetch_add(1, std::memory_order_seq_cst);
        return m_ulGeneration.load(std::memory_order_seq_cst);
    }
    void RemoveWaiter() { m_iWaiters.fetch_sub(1, std::memory_order_seq_cst); }
    // Until a notification after AddWaiter returned `generation`.
    void Wait(uint32_t generation)
    {
        std::unique_lock lock(m_Mutex);
        m_Condition.wait(lock, [&] { return m_ulGeneration.load(std::memory_order_relaxed) != generation; });
    }
    void NotifyWaiters()
    {
        if (m_iWaiters.load(std::memory_order_seq_cst) <= 0)
            return;
        {
            std::lock_guard lock(m_Mutex);
            m_ulGeneration.fetch_add(1, std::memory_order_seq_cst);
        }
        m_Condition.notify_all();
    }

private:
    std::atomic<int32_t> m_iWaiters{0};
    std::atomic<uint32_t> m_ulGeneration{0};
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
};

// One worker: runs jobs from its own queue (falling back to the shared one) until both are empty, watches
// them a little longer (a job queued right after starts at once), then sleeps on its semaphore. Each
// wake-up flushes and drains the thread's messages (a message system must exist); between jobs it flushes.
class MXJobRunner final : public MXThread::Runnable
{
public:
    static constexpr int32_t kStackSize = 0x100000;
    // Jobs a worker (or a helping waiter) takes from the queues at once.
    static constexpr uint32_t kBatchSize = 16;
    // Threads that take from the shared queue: both workers and a helping waiter.
    static constexpr uint32_t kTakers = 3;

    // processorIndex: pinned to that processor, or -1. Owns ownQueue. Starts its thread at once.
    MXJobRunner(int32_t processorIndex, MXJobQueue_Locked* finishedQueue, MXJobQueue_Locked* ownQueue,
                MXJobFinishedSignal* finishedSignal, MXJobGroup* groups);
    // Stops after the job in hand; queued jobs of its own go to the parent queue.
    ~MXJobRunner() override;

    void Run() override;
    // Signals the semaphore only when the worker sleeps (or is about to): a spinning or busy worker finds
    // the job itself, and a wake-up nobody waits for would only cost a later empty round.
    void Wake()
    {
        // The job was published by a plain store: without the fence the flag could be read before that
        // store is visible, while the worker raises the flag and still finds no job; both would wait.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (m_bSleeping.load(std::memory_order_seq_cst) && m_bSleeping.exchange(0, std::memory_order_seq_cst))
            m_WakeSemaphore.Signal();
    }
    // Whether a job waits in its own queue or the shared one.
    bool HasQueuedJob() const;
    MXJobQueue_Locked& GetQueue() { return *m_pOwnQueue; }
    int32_t GetProcessorIndex() const { return m_iProcessorIndex; }
    // How often the worker came back from its semaphore.
    uint32_t GetWakeCount() const { return m_ulWakeCount.load(std::memory_order_relaxed); }
    // The runner whose thread calls this, or null.
    static const MXJobRunner* GetCurrent();

private:
    int32_t m_iProcessorIndex;
    MXThread m_Thread;
    std::unique_ptr<MXJobQueue_Locked> m_pOwnQueue;
    MXJobQueue_Locked* m_pFinishedQueue;
    MXJobFinishedSignal* m_pFinishedSignal;
    MXJobGroup* m_pGroups; // the job system's kGroupCount groups
    // The next job from the queues, looking for a short while before giving up.
    MXJob* SpinForJob();
    // The next job: from the jobs taken at once from the own queue (or a share of the shared one).
    MXJob* TakeJob();

    // Taken from the queues under one lock, run by this worker before it looks again; handed back to the
    // shared queue if it stops first.
    MXJob* m_apBatch[kBatchSize];
    uint32_t m_ulBatchCount = 0;
    uint32_t m_ulBatchNext = 0;

    MXSemaphore m_WakeSemaphore;
    std::atomic<uint8_t> m_bRunning{1};
    std::atomic<uint8_t> m_bSleeping{1};
    std::atomic<uint32_t> m_ulWakeCount{0}; // up while asleep or about to be: wake-ups then signal
};

class MXJobSystemImpl final : public MXJobSystem
{
public:
    static constexpr uint32_t kRunnerCount = 2;

    MXJobSystemImpl();
    ~MXJobSystemImpl() override;

    uint32_t GetWorkerCount() override { return uint32_t(m_apRunners.size()); }
    bool WaitForGroups(uint32_t groupMask, MXThread::Runnable* idle, bool helpWithJobs) override;
    bool AreGroupsIdle(uint32_t groupMask) override;
    void ReleaseFinishedJobs(uint32_t groupMask) override;
    void Update() override;
    void Shutdown() override;
    uint32_t AcquireJobGroup() override;
    void ReleaseJobGroup(uint32_t groupId) override;
    void AddJob(MXJob* job, bool wakeWorkers) override;

    MXJobRunner& GetRunner(uint32_t index) { return *m_apRunners[index]; }
    MXJobQueue_Locked& GetSharedQueue() { return m_SharedQueue; }
    MXJobGroup& GetGroup(uint32_t groupId) { return m_aGroups[groupId]; }

private:
    // Moves every finished job onto its group's finished list.
    void CountOffFinishedJobs();
    // Counts the jobs off against their groups and tells the waiters.
    void CountOff(MXJob* const* jobs, uint32_t count);
    bool AnyGroupPending();
    // For a group: until its last job has run (the caller counts them off). For null: until a job finishes
    // or is counted off, unless one is ready now or nothing is pending. Both look a short while first.
    void WaitForFinishedJob(const MXJobGroup* group);
    // Wakes the sleeping workers that have a job queued for them.
    void WakeRunners();

    MXJobGroup m_aGroups[kGroupCount];
    std::vector<std::unique_ptr<MXJobRunner>> m_apRunners;
    MXJobQueue_Locked m_SharedQueue;
    MXJobQueue_Locked m_FinishedQueue;
    MXJobFinishedSignal m_FinishedSignal;
    uint32_t m_aulFreeGroupIds[kGroupCount];
    uint32_t m_ulFreeGroupCount = 0;
};
