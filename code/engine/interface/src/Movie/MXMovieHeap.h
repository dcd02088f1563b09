// The allocator behind one movie's script heap. Scripts make and drop many small strings, objects and
// property tables on every call, so blocks up to 512 bytes come from per-size free lists carved out of
// 64 KiB chunks; larger blocks go to malloc. Every block carries its requested size so the heap's budget
// is kept exactly: an allocation that would pass it fails, which the script engine reports as an error in
// the script. One heap per movie, used only from the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class MXMovieHeap
{
public:
    static constexpr std::size_t kDefaultBudget = 64u << 20;
    static constexpr std::size_t kHeader = alignof(std::max_align_t);
    static constexpr std::size_t kLargestPooledBlock = 512; // header included
    static constexpr std::size_t kChunkBytes = 64u << 10;

    explicit MXMovieHeap(std::size_t budget = kDefaultBudget) : m_uBudget(budget) {}
    ~MXMovieHeap();
    MXMovieHeap(const MXMovieHeap&) = delete;
    MXMovieHeap& operator=(const MXMovieHeap&) = delete;

    // Null for size 0 or past the budget.
    void* Allocate(std::size_t size);
    // As realloc: null pointer allocates, size 0 frees (and gives null); on failure the block stays.
    void* Reallocate(void* pointer, std::size_t size);
    void Free(void* pointer);

    // Bytes the script engine holds now (requested sizes, headers and pooling not counted).
    std::size_t GetUsed() const { return m_uUsed; }
    std::size_t GetChunkCount() const { return m_apChunks.size(); }

    // The script engine's allocation callbacks; their user data is the heap.
    static void* Allocate(void* heap, std::size_t size)
    {
        return static_cast<MXMovieHeap*>(heap)->Allocate(size);
    }
    static void* Reallocate(void* heap, void* pointer, std::size_t size)
    {
        return static_cast<MXMovieHeap*>(heap)->Reallocate(pointer, size);
    }
    static void Free(void* heap, void* pointer) { static_cast<MXMovieHeap*>(heap)->Free(pointer); }

private:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kClasses = kLargestPooledBlock / kGranule;

    // Size class of a request, or kClasses when it goes to malloc.
    static std::size_t ClassOf(std::size_t size)
    {
        return size <= kLargestPooledBlock - kHeader ? (size + kHeader - 1) / kGranule : kClasses;
    }
    static std::size_t& SizeOf(void* pointer)
    {
        return *reinterpret_cast<std::size_t*>(static_cast<char*>(pointer) - kHeader);
    }
    void* TakePooled(std::size_t cls);
    void GivePooled(void* block, std::size_t cls);

    struct tFreeBlock
    {
        tFreeBlock* m_pNext;
    };
    tFreeBlock* m_apFree[kClasses] = {};
    std::vector<void*> m_apChunks;
    char* m_pCarve = nullptr;
    char* m_pCarveEnd = nullptr;
    std::size_t m_uUsed = 0;
    std::size_t m_uBudget;
};
