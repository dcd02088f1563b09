#include "JobSystem/MXJobGroup.h"

#include "Foundation/MXError.h"
#include "JobSystem/MXJob.h"

#include <sched.h>

MXJobGroup::MXJobGroup() : m_aNodes(new tNode[kPreallocatedNodes]) {}

MXJobGroup::~MXJobGroup()
{
    if (GetPendingCount() != 0)
        MXFatal("Tried to delete a job group with pending jobs!");
    // Finished jobs nobody released would hold their last reference for good.
    ReleaseFinishedJobs();
    tNode* poolBegin = m_aNodes.get();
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

void MXJobGroup::AddFinished(MXJob* job)
{
    if (GetPendingCount() == 0)
        MXFatal("Tried to flag a job as finished, but no pending jobs were present!");
    m_iPendingCount.fetch_sub(1, std::memory_order_seq_cst);
    tNode* head = Lock();
    tNode* node = TakeNode();
    node->m_pJob = job;
    node->m_pNext = head;
    m_iFinishedCount.fetch_add(1, std::memory_order_relaxed);
    Unlock(node);
}

void MXJobGroup::ReleaseFinishedJobs()
{
    for (;;)
    {
        tNode* head = Lock();
        if (!head)
        {
            Unlock(nullptr);
            return;
        }
        MXJob* job = head->m_pJob;
        tNode* next = head->m_pNext;
        ReturnNode(head);
        m_iFinishedCount.fetch_sub(1, std::memory_order_relaxed);
        Unlock(next);
        // Outside the lock: the job's destructor may run here.
        job->Release();
    }
}
