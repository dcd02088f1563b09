// One job group: the count of its jobs not yet counted off, and the list of its finished jobs waiting
// for release. The list's head word doubles as a spin lock (all ones = locked).
#pragma once

#include "Foundation/MXPageBlock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class MXJob;

class MXJobGroup
{
public:
    static constexpr uint32_t kPreallocatedNodes = 32768;

    MXJobGroup();
    // Fatal while jobs are pending; releases the finished jobs that nobody released.
    ~MXJobGroup();
    MXJobGroup(const MXJobGroup&) = delete;
    MXJobGroup& operator=(const MXJobGroup&) = delete;

    void AddPending()
    {
        m_iUnfinishedCount.fetch_add(1, std::memory_order_relaxed);
        m_iPendingCount.fetch_add(1, std::memory_order_seq_cst);
    }
    int32_t GetPendingCount() const { return m_iPendingCount.load(std::memory_order_seq_cst); }
    int32_t GetUnfinishedCount() const { return m_iUnfinishedCount.load(std::memory_order_seq_cst); }
    int32_t GetFinishedCount() const { return m_iFinishedCount.load(std::memory_order_relaxed); }
    // `count` jobs of this group have run (and, from a worker, sit in the finished queue); true when no job
    // of the group is left to run, which is when a waiter needs waking.
    bool MarkRun(uint32_t count)
    {
        return m_iUnfinishedCount.fetch_sub(int32_t(count), std::memory_order_seq_cst) == int32_t(count);
    }
    // Counts a finished job off and keeps it for release.
    void AddFinished(MXJob* job) { AddFinished(&job, 1); }
    // The same for `count` jobs of this group, under one lock.
    void AddFinished(MXJob* const* jobs, uint32_t count);
    // Drops the job system's reference to every finished job.
    void ReleaseFinishedJobs();

private:
    struct tNode
    {
        MXJob* m_pJob;
        tNode* m_pNext;
    };
    static constexpr size_t kPoolBytes = kPreallocatedNodes * sizeof(tNode);

    tNode* Lock();
    void Unlock(tNode* head);
    // Both under the spin lock.
    tNode* TakeNode();
    void ReturnNode(tNode* node);

    std::atomic<int32_t> m_iPendingCount{0};
    // Queued or running: pending less the jobs that ran but are not counted off yet.
    std::atomic<int32_t> m_iUnfinishedCount{0};
    std::atomic<tNode*> m_pHead{nullptr};
    MXPageBlock m_Pool;
    tNode* m_aNodes = nullptr; // kPreallocatedNodes of them, in m_Pool
    uint32_t m_ulNodeCursor = 0;
    tNode* m_pFreeNodes = nullptr;
    std::atomic<int32_t> m_iFinishedCount{0};
};
