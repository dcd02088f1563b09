// A last-in-first-out store of pointers shared by one producer and the raw-cache loader threads. One
// 64-bit word is both the top and the lock (0 empty, -1 locked, else the top node); the node pool and its
// free list are only touched while that word is locked, so no node is ever reused under a reader.
//
// The pool starts with a fixed number of nodes and grows by another block of that size when a push finds
// it empty: a producer that gets ahead of its consumers never writes past the pool.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class MXQueue_LockFree
{
public:
    static constexpr uint32_t kDefaultNodeCount = 0x8000;

    explicit MXQueue_LockFree(uint32_t nodeCount = kDefaultNodeCount);
    virtual ~MXQueue_LockFree();
    MXQueue_LockFree(const MXQueue_LockFree&) = delete;
    MXQueue_LockFree& operator=(const MXQueue_LockFree&) = delete;

    // Any thread. Always true.
    virtual bool Push(void* value);
    // Any thread. False when empty; never waits except while another thread holds the lock.
    virtual bool Pop(void*& value);

    // Nodes allocated so far (grows in blocks of the initial count).
    uint32_t GetCapacity();

private:
    struct tNode
    {
        void* m_pValue = nullptr;
        tNode* m_pNext = nullptr;
    };
    static constexpr uintptr_t kLocked = ~uintptr_t(0);

    uintptr_t Lock();
    void AddBlock();

    std::atomic<uintptr_t> m_Top{0};
    tNode* m_pFree = nullptr;
    uint32_t m_ulBlockSize;
    std::vector<std::unique_ptr<tNode[]>> m_aBlocks;
};
