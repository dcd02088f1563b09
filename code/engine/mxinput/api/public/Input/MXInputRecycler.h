// Storage recycling for the objects input makes every frame (events, device messages): a class that derives
// from MXInputRecycled<Self> takes its storage from a small per-class free list, so steady input allocates
// nothing once the first frames have filled the lists. Blocks are made and freed on any thread.
#pragma once

#include <cstddef>
#include <mutex>
#include <new>

template <typename T> class MXInputRecycled
{
public:
    static void* operator new(std::size_t size)
    {
        if (size == sizeof(T))
        {
            tList& list = List();
            std::lock_guard lock(list.m_Lock);
            if (tBlock* block = list.m_pHead)
            {
                list.m_pHead = block->m_pNext;
                --list.m_uCount;
                return block;
            }
        }
        return ::operator new(size);
    }

    static void operator delete(void* pointer, std::size_t size)
    {
        if (!pointer)
            return;
        if (size == sizeof(T))
        {
            tList& list = List();
            std::lock_guard lock(list.m_Lock);
            if (list.m_uCount < kMaxKept)
            {
                auto* block = static_cast<tBlock*>(pointer);
                block->m_pNext = list.m_pHead;
                list.m_pHead = block;
                ++list.m_uCount;
                return;
            }
        }
        ::operator delete(pointer);
    }

private:
    // A frame holds at most a few per device; more than this is a burst not worth keeping.
    static constexpr std::size_t kMaxKept = 256;

    struct tBlock
    {
        tBlock* m_pNext;
    };
    struct tList
    {
        std::mutex m_Lock;
        tBlock* m_pHead = nullptr;
        std::size_t m_uCount = 0;
        ~tList()
        {
            while (tBlock* block = m_pHead)
            {
                m_pHead = block->m_pNext;
                ::operator delete(block);
            }
        }
    };
    static tList& List()
    {
        static tList s_List;
        return s_List;
    }
};
