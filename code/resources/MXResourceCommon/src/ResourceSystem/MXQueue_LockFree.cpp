/*
 * A last-in, first-out stack of pointers whose top word doubles as its lock. Push and Pop swap
 * kLocked into m_Top, move a node between the free list and the stack, then store the new top,
 * which also unlocks.
 */
#include "ResourceSystem/MXQueue_LockFree.h"

#include <sched.h>

MXQueue_LockFree::MXQueue_LockFree(uint32_t nodeCount) : m_ulBlockSize(nodeCount ? nodeCount : 1)
{
    AddBlock();
}

MXQueue_LockFree::~MXQueue_LockFree() = default;

void MXQueue_LockFree::AddBlock()
{
    auto block = std::make_unique<tNode[]>(m_ulBlockSize);
    // With three nodes, 0 links to 1, 1 to 2, and 2 to the old free list.
    for (uint32_t i = 0; i < m_ulBlockSize; ++i)
        block[i].m_pNext = i + 1 < m_ulBlockSize ? &block[i + 1] : m_pFree;
    m_pFree = block.get();
    m_aBlocks.push_back(std::move(block));
}

uintptr_t MXQueue_LockFree::Lock()
{
    for (;;)
    {
        // A waiter overwrites kLocked with kLocked, so only the thread that gets a real top back
        // owns the lock.
        const uintptr_t old = m_Top.exchange(kLocked, std::memory_order_acquire);
        if (old != kLocked)
            return old;
        // Held only for a few instructions (or one block allocation): give the holder the processor.
        sched_yield();
    }
}

bool MXQueue_LockFree::Push(void* value)
{
    const uintptr_t top = Lock();
    if (!m_pFree)
        AddBlock();
    tNode* node = m_pFree;
    m_pFree = node->m_pNext;
    node->m_pValue = value;
    node->m_pNext = reinterpret_cast<tNode*>(top);
    m_Top.store(reinterpret_cast<uintptr_t>(node), std::memory_order_release);
    return true;
}

bool MXQueue_LockFree::Pop(void*& value)
{
    const uintptr_t top = Lock();
    if (top == 0)
    {
        // Puts the empty top back to unlock; value stays untouched.
        m_Top.store(0, std::memory_order_release);
        return false;
    }
    tNode* node = reinterpret_cast<tNode*>(top);
    tNode* next = node->m_pNext;
    value = node->m_pValue;
    node->m_pNext = m_pFree;
    m_pFree = node;
    m_Top.store(reinterpret_cast<uintptr_t>(next), std::memory_order_release);
    return true;
}

uint32_t MXQueue_LockFree::GetCapacity()
{
    // Locked because a Push may be growing m_aBlocks.
    const uintptr_t top = Lock();
    const auto capacity = static_cast<uint32_t>(m_aBlocks.size()) * m_ulBlockSize;
    m_Top.store(top, std::memory_order_release);
    return capacity;
}
