#include "JobSystem/MXJobGroup.h"

#include "Foundation/MXError.h"
#include "JobSystem/MXJob.h"

#include <sched.h>

// The pool is on small pages of its own: the heap writes next to each block at once, and with the heap on
// huge pages that zeroes 2 MiB per group at start-up. A group pays only for the nodes it ever used.
MXJobGroup::MXJobGroup() : m_Pool(kPoolBytes, MXPageBlock::ePageSize::Small)
{
    if (!m_Pool.GetData())
        MXFatal("No memory for a job group's finished-list nodes");
    m_aNodes = reinterpret_cast<tNode*>(m_Pool.GetData());
}

MXJobGroup::~MXJobGroup()
{
    if (GetPendingCount() != 0)
        MXFatal("Tried to delete a job group with pending jobs!");
    // Finished jobs nobody released would hold their last reference for good.
    ReleaseFinishedJobs();
    tNode* poolBegin = m_aNodes;
    tNode* poolEnd = poolBegin + kPreallocatedNodes;
    while (tNode* node = m_pFreeNodes)
    {
        m_pFreeNodes = node->m_pNext;
        if (node < poolBegin || node >= poolEnd)
            delete node;
    }
}

MXJobGroup::tNode* MXJobGroup::Lock()
{
    // All ones in the head word marks the list as locked.
    tNode* const locked = reinterpret_cast<tNode*>(~uintptr_t(0));
    tNode* head;
    while ((head = m_pHead.exchange(locked, std::memory_order_acquire)) == locked)
        sched_yield();
    return head;
}

void MXJobGroup::Unlock(tNode* head)
{
    m_pHead.store(head, std::memory_order_release);
}

MXJobGroup::tNode* MXJobGroup::TakeNode()
{
    if (tNode* node = m_pFreeNodes)
    {
        m_pFreeNodes = node->m_pNext;
        return node;
    }
    // The pool is handed out in order, so pages nobody needed are never touched.
    if (m_ulNodeCursor < kPreallocatedNodes)
        return &m_aNodes[m_ulNodeCursor++];
    return new tNode;
}

void MXJobGroup::ReturnNode(tNode* node)
{
    node->m_pNext = m_pFreeNodes;
    m_pFreeNodes = node;
}

void MXJobGroup::AddFinished(MXJob* const* jobs, uint32_t count)
{
    if (GetPendingCount() < int32_t(count))
        MXFatal("Tried to flag a job as finished, but no pending jobs were present!");
    m_iPendingCount.fetch_sub(int32_t(count), std::memory_order_seq_cst);
    tNode* head = Lock();
    for (uint32_t i = 0; i < count; ++i)
    {
        tNode* node = TakeNode();
        node->m_pJob = jobs[i];
        node->m_pNext = head;
        head = node;
    }
    // Changed only under the lock: no locked add needed.
    m_iFinishedCount.store(m_iFinishedCount.load(std::memory_order_relaxed) + int32_t(count),
                           std::memory_order_relaxed);
    Unlock(head);
}

void MXJobGroup::ReleaseFinishedJobs()
{
    // The whole list is taken under one lock, the jobs released outside it (a job's destructor may run
    // here), and the nodes given back under one more.
    tNode* head = Lock();
    m_iFinishedCount.store(0, std::memory_order_relaxed);
    Unlock(nullptr);
    if (!head)
        return;
    tNode* last = head;
    for (tNode* node = head; node; node = node->m_pNext)
    {
        node->m_pJob->Release();
        last = node;
    }
    tNode* current = Lock();
    last->m_pNext = m_pFreeNodes;
    m_pFreeNodes = head;
    Unlock(current);
}
