// The job system's implementation: locked FIFO queues (one shared, one per worker, one for finished
// jobs), the two workers and the 32 groups.
#pragma once

#include "Foundation/MXCriticalSection.h"
#include "Foundation/MXSemaphore.h"
#include "Foundation/MXThread.h"
#include "JobSystem/MXJobGroup.h"
#include "JobSystem/MXJobSystem.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class MXJobQueue
{
public:
    virtual ~MXJobQueue() = default;
    virtual void Push(MXJob* job) = 0;
    // Null when empty.
    virtual MXJob* Pop() = 0;
};

// FIFO under its own lock; Pop falls back to the parent queue (after releasing this one's lock, so at
// most one queue lock is held at a time). 256 nodes live in the object; more come from the heap.
class MXJobQueue_Locked final : public MXJobQueue
{
public:
    explicit MXJobQueue_Locked(MXJobQueue_Locked* parent = nullptr);
    ~MXJobQueue_Locked() override;

    void Push(MXJob* job) override;
    MXJob* Pop() override;
    // This queue only, without the parent.
    MXJob* PopOwn();
    uint32_t GetCount();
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
    MXCriticalSection m_Lock;
    tNode m_Sentinel;
    uint32_t m_ulCount = 0;
    tNode m_aPool[kPoolSize];
    uint32_t m_ulPoolCursor = 0;
    tNode* m_pFreeNodes = nullptr;
};

// Lets a thread that waits for finished jobs sleep instead of spinning: whoever finishes or counts off a
// job wakes the registered waiters.
class MXJobFinishedSignal
{
public:
    void AddWaiter() { m_iWaiters.fetch_add(1, std::memory_order_seq_cst); }
    void RemoveWaiter() { m_iWaiters.fetch_sub(1, std::memory_order_seq_cst); }
    void Wait() { m_Semaphore.Wait(); }
    void NotifyWaiters()
    {
        for (int32_t waiters = m_iWaiters.load(std::memory_order_seq_cst); waiters > 0; --waiters)
            m_Semaphore.Signal();
    }

private:
    std::atomic<int32_t> m_iWaiters{0};
    MXSemaphore m_Semaphore;
};

// One worker: sleeps on its semaphore; each wake-up flushes and drains the thread's messages (a message
// system must exist), then runs jobs from its own queue (falling back to the shared one) until both are
// empty.
class MXJobRunner final : public MXThread::Runnable
{
public:
    static constexpr int32_t kStackSize = 0x100000;

    // processorIndex: pinned to that processor, or -1. Owns ownQueue. Starts its thread at once.
    MXJobRunner(int32_t processorIndex, MXJobQueue_Locked* finishedQueue, MXJobQueue_Locked* ownQueue,
                MXJobFinishedSignal* finishedSignal);
    // Stops after the job in hand; queued jobs of its own go to the parent queue.
    ~MXJobRunner() override;

    void Run() override;
    void Wake() { m_WakeSemaphore.Signal(); }
    MXJobQueue_Locked& GetQueue() { return *m_pOwnQueue; }
    int32_t GetProcessorIndex() const { return m_iProcessorIndex; }
    // The runner whose thread calls this, or null.
    static const MXJobRunner* GetCurrent();

private:
    int32_t m_iProcessorIndex;
    MXThread m_Thread;
    std::unique_ptr<MXJobQueue_Locked> m_pOwnQueue;
    MXJobQueue_Locked* m_pFinishedQueue;
    MXJobFinishedSignal* m_pFinishedSignal;
    MXSemaphore m_WakeSemaphore;
    std::atomic<uint8_t> m_bRunning{1};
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
    void CountOff(MXJob* job);
    bool AnyGroupPending();
    // Sleeps until a job finishes or is counted off, unless one is ready now or the group (any group
    // for null) has nothing pending.
    void WaitForFinishedJob(const MXJobGroup* group);
    void WakeRunners();

    MXJobGroup m_aGroups[kGroupCount];
    std::vector<std::unique_ptr<MXJobRunner>> m_apRunners;
    MXJobQueue_Locked m_SharedQueue;
    MXJobQueue_Locked m_FinishedQueue;
    MXJobFinishedSignal m_FinishedSignal;
    uint32_t m_aulFreeGroupIds[kGroupCount];
    uint32_t m_ulFreeGroupCount = 0;
};
