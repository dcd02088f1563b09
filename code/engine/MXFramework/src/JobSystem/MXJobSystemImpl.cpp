#include "JobSystem/MXJobSystemImpl.h"

#include "Foundation/MXError.h"
#include "JobSystem/MXJob.h"
#include "MessageSystem/MXMessageInterface.h"

#include <sched.h>

#include <mutex>
#include <vector>

namespace
{
thread_local const MXJobRunner* t_pCurrentRunner = nullptr;

constexpr int32_t kAnyRunner = -1;
// How many times a worker that ran out of jobs, or a waiter, looks again before it sleeps: a few
// microseconds of pause instructions, no yield. A longer watch, or one that yields, costs more than it saves
// once the processors are shared with busy processes: the watching thread spends the share of the processor
// that the jobs named to it then wait for (a frame of tiny jobs took 4x as long under two busy processes).
constexpr uint32_t kSpinRounds = 64;

void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Looks until `ready` holds or the rounds are used up; true when it held.
template <typename Ready> bool SpinUntil(Ready&& ready)
{
    for (uint32_t round = 0; round < kSpinRounds; ++round)
    {
        if (ready())
            return true;
        CpuRelax();
    }
    return ready();
}

// The processors the workers may be pinned to: the second and third of those this process may use, so
// the first stays with the main thread. None when the process has fewer than three, or when one of them
// does not fit the 32-bit affinity mask.
std::vector<int32_t> ChooseWorkerProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return {};
    std::vector<int32_t> processors;
    for (int32_t cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    {
        if (CPU_ISSET(cpu, &allowed))
            processors.push_back(cpu);
    }
    if (processors.size() <= MXJobSystemImpl::kRunnerCount || processors[MXJobSystemImpl::kRunnerCount] >= 32)
        return {};
    return {processors.begin() + 1, processors.begin() + 1 + MXJobSystemImpl::kRunnerCount};
}

// Marks jobs that have run against their groups (given by id), a run of one group at a time; true when a
// group was left with nothing to run.
bool MarkGroupsRun(MXJobGroup* groups, const uint32_t* groupIds, uint32_t count)
{
    bool groupDone = false;
    for (uint32_t first = 0, end = 1; first < count; first = end++)
    {
        const uint32_t groupId = groupIds[first];
        while (end < count && groupIds[end] == groupId)
            ++end;
        groupDone |= groups[groupId].MarkRun(end - first);
    }
    return groupDone;
}

template <uint32_t N> bool MarkJobsRun(MXJobGroup* groups, MXJob* const* jobs, uint32_t count)
{
    uint32_t groupIds[N];
    for (uint32_t i = 0; i < count; ++i)
        groupIds[i] = jobs[i]->GetJobGroupId();
    return MarkGroupsRun(groups, groupIds, count);
}

int32_t GetRunnerForHint(int32_t hint)
{
    if (hint >= 1 && hint <= 4)
        return 0;
    if (hint >= 6 && hint <= 9)
        return 1;
    return kAnyRunner;
}
} // namespace

// --- Queue
// ---------------------------------------------------------------------------------------------------

MXJobQueue_Locked::MXJobQueue_Locked(MXJobQueue_Locked* parent) : m_pParent(parent)
{
    m_Sentinel.m_pNext = m_Sentinel.m_pPrevious = &m_Sentinel;
    m_Sentinel.m_pJob = nullptr;
}

MXJobQueue_Locked::~MXJobQueue_Locked()
{
    while (PopOwn())
    {
    }
    // Heap nodes that went back to the free list.
    while (tNode* node = m_pFreeNodes)
    {
        m_pFreeNodes = node->m_pNext;
        if (node < m_aPool || node >= m_aPool + kPoolSize)
            delete node;
    }
}

MXJobQueue_Locked::tNode* MXJobQueue_Locked::TakeNode()
{
    if (tNode* node = m_pFreeNodes)
    {
        m_pFreeNodes = node->m_pNext;
        return node;
    }
    if (m_ulPoolCursor < kPoolSize)
        return &m_aPool[m_ulPoolCursor++];
    return new tNode;
}

void MXJobQueue_Locked::ReturnNode(tNode* node)
{
    // Heap nodes stay on the free list until the queue goes: a frame that queues more than the pool holds
    // would otherwise allocate and free every node again, inside the lock.
    node->m_pNext = m_pFreeNodes;
    m_pFreeNodes = node;
}

void MXJobQueue_Locked::Push(MXJob* job)
{
    std::lock_guard lock(m_Lock);
    tNode* node = TakeNode();
    node->m_pJob = job;
    node->m_pNext = &m_Sentinel;
    node->m_pPrevious = m_Sentinel.m_pPrevious;
    m_Sentinel.m_pPrevious->m_pNext = node;
    m_Sentinel.m_pPrevious = node;
    m_ulCount.store(m_ulCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

MXJob* MXJobQueue_Locked::PopOwn()
{
    std::lock_guard lock(m_Lock);
    tNode* node = m_Sentinel.m_pNext;
    if (node == &m_Sentinel)
        return nullptr;
    m_Sentinel.m_pNext = node->m_pNext;
    node->m_pNext->m_pPrevious = &m_Sentinel;
    MXJob* job = node->m_pJob;
    ReturnNode(node);
    m_ulCount.store(m_ulCount.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    return job;
}

void MXJobQueue_Locked::PushMany(MXJob* const* jobs, uint32_t count)
{
    std::lock_guard lock(m_Lock);
    for (uint32_t i = 0; i < count; ++i)
    {
        tNode* node = TakeNode();
        node->m_pJob = jobs[i];
        node->m_pNext = &m_Sentinel;
        node->m_pPrevious = m_Sentinel.m_pPrevious;
        m_Sentinel.m_pPrevious->m_pNext = node;
        m_Sentinel.m_pPrevious = node;
    }
    m_ulCount.store(m_ulCount.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
}

uint32_t MXJobQueue_Locked::PopOwnMany(MXJob** jobs, uint32_t capacity)
{
    std::lock_guard lock(m_Lock);
    uint32_t count = 0;
    for (tNode* node = m_Sentinel.m_pNext; node != &m_Sentinel && count < capacity; node = m_Sentinel.m_pNext)
    {
        m_Sentinel.m_pNext = node->m_pNext;
        node->m_pNext->m_pPrevious = &m_Sentinel;
        jobs[count++] = node->m_pJob;
        ReturnNode(node);
    }
    m_ulCount.store(m_ulCount.load(std::memory_order_relaxed) - count, std::memory_order_relaxed);
    return count;
}

uint32_t MXJobQueue_Locked::PopOwnShare(MXJob** jobs, uint32_t capacity, uint32_t takers)
{
    // The count may be stale: the pop under the lock takes only what is there.
    const uint32_t queued = m_ulCount.load(std::memory_order_relaxed);
    const uint32_t share = queued / takers;
    return PopOwnMany(jobs, share == 0 ? 1 : share < capacity ? share : capacity);
}

MXJob* MXJobQueue_Locked::Pop()
{
    if (MXJob* job = PopOwn())
        return job;
    return m_pParent ? m_pParent->Pop() : nullptr;
}

uint32_t MXJobQueue_Locked::GetCount()
{
    std::lock_guard lock(m_Lock);
    return m_ulCount.load(std::memory_order_relaxed);
}

// --- Runner
// --------------------------------------------------------------------------------------------------

MXJobRunner::MXJobRunner(int32_t processorIndex, MXJobQueue_Locked* finishedQueue,
                         MXJobQueue_Locked* ownQueue, MXJobFinishedSignal* finishedSignal, MXJobGroup* groups)
    : m_iProcessorIndex(processorIndex),
      m_Thread(processorIndex >= 0 ? int32_t(1u << processorIndex) : -1, kStackSize, "[UNNAMED]"),
      m_pOwnQueue(ownQueue), m_pFinishedQueue(finishedQueue), m_pFinishedSignal(finishedSignal),
      m_pGroups(groups)
{
    m_Thread.Start(this);
}

MXJobRunner::~MXJobRunner()
{
    m_bRunning.store(0, std::memory_order_seq_cst);
    m_WakeSemaphore.Signal();
    m_Thread.Join();
    // Jobs taken or pinned here would otherwise vanish with the worker and leave their groups pending.
    if (MXJobQueue_Locked* parent = m_pOwnQueue->GetParent())
    {
        parent->PushMany(m_apBatch + m_ulBatchNext, m_ulBatchCount - m_ulBatchNext);
        while (MXJob* job = m_pOwnQueue->PopOwn())
            parent->Push(job);
    }
}

const MXJobRunner* MXJobRunner::GetCurrent()
{
    return t_pCurrentRunner;
}

MXJob* MXJobRunner::TakeJob()
{
    if (m_ulBatchNext < m_ulBatchCount)
        return m_apBatch[m_ulBatchNext++];
    m_ulBatchNext = 0;
    m_ulBatchCount = m_pOwnQueue->PopOwnMany(m_apBatch, kBatchSize);
    if (m_ulBatchCount == 0 && m_pOwnQueue->GetParent())
        m_ulBatchCount = m_pOwnQueue->GetParent()->PopOwnShare(m_apBatch, kBatchSize, kTakers);
    return m_ulBatchCount ? m_apBatch[m_ulBatchNext++] : nullptr;
}

bool MXJobRunner::HasQueuedJob() const
{
    return !m_pOwnQueue->LooksEmpty() ||
           (m_pOwnQueue->GetParent() && !m_pOwnQueue->GetParent()->LooksEmpty());
}

MXJob* MXJobRunner::SpinForJob()
{
    MXJob* job = nullptr;
    SpinUntil(
        [&]
        {
            if (!m_bRunning.load(std::memory_order_relaxed))
                return true;
            return HasQueuedJob() && (job = TakeJob()) != nullptr;
        });
    return job;
}

void MXJobRunner::Run()
{
    t_pCurrentRunner = this;
    MXJob* job = nullptr;
    bool justWorked = false; // a fresh worker sleeps at once: only jobs asked for with a wake-up wake it
    constexpr uint32_t kFinishedBatch = 32;
    MXJob* finished[kFinishedBatch];
    uint32_t finishedCount = 0;
    for (;;)
    {
        while (!job)
        {
            if (!m_bRunning.load(std::memory_order_seq_cst))
                return;
            if (justWorked)
            {
                justWorked = false;
                job = SpinForJob();
                // Going to sleep: the flag goes up before the last look, so whoever queues a job after that
                // look finds it up and signals. A job queued while it was down sent no signal: take it.
                while (!job)
                {
                    m_bSleeping.store(1, std::memory_order_seq_cst);
                    if (!HasQueuedJob() || !m_bRunning.load(std::memory_order_seq_cst))
                        break;
                    if (!m_bSleeping.exchange(0, std::memory_order_seq_cst))
                        break; // someone took the flag: its signal is on the way
                    job = TakeJob();
                }
                if (job)
                {
                    MXMessageInterface::GetInterface()->FlushOutgoingMessages();
                    break;
                }
            }
            // Idle workers sleep; a fresh worker starts here with its flag up.
            m_WakeSemaphore.Wait();
            m_bSleeping.store(0, std::memory_order_seq_cst);
            m_ulWakeCount.fetch_add(1, std::memory_order_relaxed);
            // Broadcasts of earlier jobs leave now; messages sent to this thread are handled here.
            MXMessageInterface* messages = MXMessageInterface::GetInterface();
            messages->FlushOutgoingMessages();
            messages->ProcessIncomingMessages();
            job = TakeJob();
            justWorked = job == nullptr; // woken for a job another took: watch before sleeping again
        }
        // A job in hand always runs, also when stopping: dropped, its group would stay pending for good.
        job->Run();
        // Handed back in batches while more jobs follow: one lock of the shared finished queue per batch.
        finished[finishedCount++] = job;
        job = m_bRunning.load(std::memory_order_seq_cst) ? TakeJob() : nullptr;
        if (!job || finishedCount == kFinishedBatch)
        {
            // Once handed back a job may be released and freed by the thread that counts it off: its group
            // is read before.
            uint32_t groupIds[kFinishedBatch];
            for (uint32_t i = 0; i < finishedCount; ++i)
                groupIds[i] = finished[i]->GetJobGroupId();
            m_pFinishedQueue->PushMany(finished, finishedCount);
            // Waiters wait for whole groups: woken for every batch, a waiter on the same processors as the
            // workers took the processor from them hundreds of times a frame.
            const bool groupDone = MarkGroupsRun(m_pGroups, groupIds, finishedCount);
            finishedCount = 0;
            if (groupDone)
                m_pFinishedSignal->NotifyWaiters();
        }
        // A worker kept busy never passes its wake-up: the broadcasts of the jobs it ran leave before the
        // next job starts.
        if (job)
            MXMessageInterface::GetInterface()->FlushOutgoingMessages();
        justWorked = true;
    }
}

// --- Job system
// ----------------------------------------------------------------------------------------------

MXJobSystemImpl::MXJobSystemImpl()
{
    for (uint32_t id = 1; id < kGroupCount; ++id)
        m_aulFreeGroupIds[m_ulFreeGroupCount++] = id;
    const std::vector<int32_t> processors = ChooseWorkerProcessors();
    for (uint32_t index = 0; index < kRunnerCount; ++index)
        m_apRunners.push_back(
            std::make_unique<MXJobRunner>(processors.empty() ? -1 : processors[index], &m_FinishedQueue,
                                          new MXJobQueue_Locked(&m_SharedQueue), &m_FinishedSignal,
                                          m_aGroups));
}

MXJobSystemImpl::~MXJobSystemImpl()
{
    while (AnyGroupPending())
    {
        CountOffFinishedJobs();
        WaitForFinishedJob(nullptr);
    }
    m_apRunners.clear();
}

void MXJobSystemImpl::CountOff(MXJob* const* jobs, uint32_t count)
{
    // Jobs of one group mostly finish together: each run of them is counted off under one lock.
    for (uint32_t first = 0, end = 1; first < count; first = end++)
    {
        const uint32_t groupId = jobs[first]->GetJobGroupId();
        while (end < count && jobs[end]->GetJobGroupId() == groupId)
            ++end;
        m_aGroups[groupId].AddFinished(jobs + first, end - first);
    }
    // A waiter may be waiting for exactly these groups.
    m_FinishedSignal.NotifyWaiters();
}

void MXJobSystemImpl::CountOffFinishedJobs()
{
    MXJob* jobs[64];
    while (const uint32_t count = m_FinishedQueue.PopOwnMany(jobs, 64))
        CountOff(jobs, count);
}

bool MXJobSystemImpl::AnyGroupPending()
{
    for (const MXJobGroup& group : m_aGroups)
        if (group.GetPendingCount() != 0)
            return true;
    return false;
}

void MXJobSystemImpl::WaitForFinishedJob(const MXJobGroup* group)
{
    if (group)
    {
        // A group's waiter waits for its last job to have run: counting the jobs off as they came kept it
        // awake beside the workers, and on processors shared with other programs that was their time.
        const auto ran = [group] { return group->GetUnfinishedCount() == 0; };
        if (SpinUntil(ran))
        {
            // Everything ran, but another thread holds the last jobs to count off: give it the processor.
            if (m_FinishedQueue.LooksEmpty() && group->GetPendingCount() != 0)
                sched_yield();
            return;
        }
        // Registered before looking, so the worker that runs the last job wakes us (see MarkGroupsRun).
        const uint32_t generation = m_FinishedSignal.AddWaiter();
        if (!ran())
            m_FinishedSignal.Wait(generation);
        m_FinishedSignal.RemoveWaiter();
        return;
    }
    const auto ready = [&] { return !m_FinishedQueue.LooksEmpty() || !AnyGroupPending(); };
    if (SpinUntil(ready))
    {
        if (MXJob* job = m_FinishedQueue.Pop())
            CountOff(&job, 1);
        return;
    }
    // Registered before looking, so a job finishing in between wakes us (see NotifyWaiters).
    const uint32_t generation = m_FinishedSignal.AddWaiter();
    MXJob* job = m_FinishedQueue.Pop();
    if (!job && AnyGroupPending())
        m_FinishedSignal.Wait(generation);
    m_FinishedSignal.RemoveWaiter();
    if (job)
        CountOff(&job, 1);
}

void MXJobSystemImpl::WakeRunners()
{
    for (auto& runner : m_apRunners)
    {
        if (runner->HasQueuedJob())
            runner->Wake();
    }
}

bool MXJobSystemImpl::WaitForGroups(uint32_t groupMask, MXThread::Runnable* idle, bool helpWithJobs)
{
    const bool allGroups = (groupMask & 1) != 0;
    for (uint32_t groupId = 0; groupId < kGroupCount; ++groupId)
    {
        if (!allGroups && !(groupMask & (1u << groupId)))
            continue;
        MXJobGroup& group = m_aGroups[groupId];
        while (group.GetPendingCount() != 0)
        {
            bool ranJob = false;
            if (helpWithJobs)
            {
                // A share of the shared jobs at a time, counted off together.
                MXJob* jobs[MXJobRunner::kBatchSize];
                const uint32_t count =
                    m_SharedQueue.PopOwnShare(jobs, MXJobRunner::kBatchSize, MXJobRunner::kTakers);
                for (uint32_t i = 0; i < count; ++i)
                    jobs[i]->Run();
                if (count)
                {
                    (void)MarkJobsRun<MXJobRunner::kBatchSize>(m_aGroups, jobs, count);
                    CountOff(jobs, count);
                    ranJob = true;
                }
            }
            // While it helps, the waiter leaves the finished queue to the workers: taken from them in the
            // middle, its lock could be held by a waiter that lost its processor, and the worker pushing a
            // batch then waited for a whole time slice of another program.
            if (ranJob)
                continue;
            if (!m_FinishedQueue.LooksEmpty())
            {
                CountOffFinishedJobs();
                continue;
            }
            // While the last jobs run elsewhere, what the group has finished is released already.
            if (group.GetFinishedCount() != 0)
            {
                group.ReleaseFinishedJobs();
                continue;
            }
            if (idle)
            {
                idle->Run();
                // The idle work is the caller's; between its calls give the workers the processor.
                sched_yield();
                continue;
            }
            // Jobs queued without a wake-up must not keep a helping waiter asleep.
            if (helpWithJobs)
                WakeRunners();
            WaitForFinishedJob(&group);
        }
        group.ReleaseFinishedJobs();
    }
    return allGroups;
}

bool MXJobSystemImpl::AreGroupsIdle(uint32_t groupMask)
{
    for (uint32_t groupId = 0; groupId < kGroupCount; ++groupId)
    {
        if ((groupMask & (1u << groupId)) && m_aGroups[groupId].GetPendingCount() != 0)
        {
            CountOffFinishedJobs();
            return false;
        }
    }
    return true;
}

void MXJobSystemImpl::ReleaseFinishedJobs(uint32_t groupMask)
{
    CountOffFinishedJobs();
    for (uint32_t groupId = 0; groupId < kGroupCount; ++groupId)
        if (groupMask & (1u << groupId))
            m_aGroups[groupId].ReleaseFinishedJobs();
}

void MXJobSystemImpl::Update()
{
    ReleaseFinishedJobs(1u << kDefaultGroup);
    WakeRunners();
}

void MXJobSystemImpl::Shutdown()
{
    WaitForGroups(0xFFFFFFFFu, nullptr, false);
    m_apRunners.clear();
}

uint32_t MXJobSystemImpl::AcquireJobGroup()
{
    if (m_ulFreeGroupCount == 0)
        MXFatal("Tried to get free job group - none were available - contact a programmer!");
    return m_aulFreeGroupIds[--m_ulFreeGroupCount];
}

void MXJobSystemImpl::ReleaseJobGroup(uint32_t groupId)
{
    if (groupId == kDefaultGroup)
        MXFatal("default job group cannot be acquired or released.");
    if (groupId >= kGroupCount)
        MXFatal("Invalid job group id %i. Max of %i job groups", int(groupId), int(kGroupCount));
    WaitForGroups(1u << groupId, nullptr, false);
    m_aulFreeGroupIds[m_ulFreeGroupCount++] = groupId;
}

void MXJobSystemImpl::AddJob(MXJob* job, bool wakeWorkers)
{
    const int32_t runner = GetRunnerForHint(job->GetThreadHint());
    const uint32_t groupId = job->GetJobGroupId();
    if (groupId >= kGroupCount)
        MXFatal("Invalid job group id %i. Max of %i job groups", int(groupId), int(kGroupCount));
    if (runner != kAnyRunner && uint32_t(runner) >= m_apRunners.size())
        MXFatal("Invalid thread ID. Only %i worker threads are present", int(m_apRunners.size()));

    m_aGroups[groupId].AddPending();
    job->AddRef(); // the job system's own reference, dropped when its group's finished jobs are released

    if (runner == kAnyRunner)
        m_SharedQueue.Push(job);
    else
        m_apRunners[runner]->GetQueue().Push(job);

    if (wakeWorkers)
    {
        if (runner == kAnyRunner)
            WakeRunners();
        else
            m_apRunners[runner]->Wake();
    }
}
