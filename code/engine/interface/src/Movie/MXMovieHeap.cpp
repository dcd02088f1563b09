/*
 * Allocator with a byte budget that serves small sizes from pooled chunks and larger ones from
 * malloc. Each block starts with a header holding its requested size, from which Free and
 * Reallocate find the class and keep the used count right. Freed pool blocks go on a list per
 * class for reuse; their chunks are released only by the destructor.
 */
#include "Movie/MXMovieHeap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Pooled blocks hide reuse from the address sanitizer: free and uncarved bytes are poisoned by hand.
#define MX_MOVIE_HEAP_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define MX_MOVIE_HEAP_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
// The casts keep the arguments used, so builds without the sanitizer give no unused warnings.
#define MX_MOVIE_HEAP_POISON(address, size) ((void)(address), (void)(size))
#define MX_MOVIE_HEAP_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

// The header holds either a size or a link, so it must fit both.
static_assert(MXMovieHeap::kHeader >= sizeof(std::size_t) && MXMovieHeap::kHeader >= sizeof(void*));

MXMovieHeap::~MXMovieHeap()
{
    for (void* chunk : m_apChunks)
    {
        MX_MOVIE_HEAP_UNPOISON(chunk, kChunkBytes);
        std::free(chunk);
    }
}

// A pooled block is its header (the requested size while in use, the free-list link while free) and the
// class's bytes after it; the header stays readable, the bytes after it are poisoned while free.
void* MXMovieHeap::TakePooled(std::size_t cls)
{
    // The block size includes the header: class 0 is one granule, class 3 is four.
    const std::size_t bytes = (cls + 1) * kGranule;
    if (tFreeBlock* block = m_apFree[cls])
    {
        m_apFree[cls] = block->m_pNext;
        MX_MOVIE_HEAP_UNPOISON(reinterpret_cast<char*>(block) + kHeader, bytes - kHeader);
        return block;
    }
    // When the rest of the chunk is too short, a new chunk takes over and that rest is not carved
    // any more.
    if (static_cast<std::size_t>(m_pCarveEnd - m_pCarve) < bytes)
    {
        auto* chunk = static_cast<char*>(std::malloc(kChunkBytes));
        if (!chunk)
            return nullptr;
        m_apChunks.push_back(chunk);
        m_pCarve = chunk;
        m_pCarveEnd = chunk + kChunkBytes;
        MX_MOVIE_HEAP_POISON(chunk, kChunkBytes);
    }
    char* block = m_pCarve;
    m_pCarve += bytes;
    MX_MOVIE_HEAP_UNPOISON(block, bytes);
    return block;
}

void MXMovieHeap::GivePooled(void* block, std::size_t cls)
{
    auto* link = static_cast<tFreeBlock*>(block);
    link->m_pNext = m_apFree[cls];
    m_apFree[cls] = link;
    MX_MOVIE_HEAP_POISON(static_cast<char*>(block) + kHeader, (cls + 1) * kGranule - kHeader);
}

void* MXMovieHeap::Allocate(std::size_t size)
{
    // Written as a subtraction so that a huge size cannot wrap the sum. The budget counts
    // requested bytes, not headers or rounding.
    if (size == 0 || size > m_uBudget - m_uUsed)
        return nullptr;
    const std::size_t cls = ClassOf(size);
    void* block = cls < kClasses ? TakePooled(cls) : std::malloc(size + kHeader);
    if (!block)
        return nullptr;
    *static_cast<std::size_t*>(block) = size;
    m_uUsed += size;
    return static_cast<char*>(block) + kHeader;
}

void MXMovieHeap::Free(void* pointer)
{
    if (!pointer)
        return;
    const std::size_t size = SizeOf(pointer);
    m_uUsed -= size;
    void* block = static_cast<char*>(pointer) - kHeader;
    const std::size_t cls = ClassOf(size);
    if (cls < kClasses)
        GivePooled(block, cls);
    else
        std::free(block);
}

// When this returns null for a nonzero size, the old block is still valid and still counted.
void* MXMovieHeap::Reallocate(void* pointer, std::size_t size)
{
    if (!pointer)
        return Allocate(size);
    if (size == 0)
    {
        Free(pointer);
        return nullptr;
    }
    std::size_t& old = SizeOf(pointer);
    if (size > old && size - old > m_uBudget - m_uUsed)
        return nullptr;
    const std::size_t oldClass = ClassOf(old);
    const std::size_t newClass = ClassOf(size);
    // The block already has room for the new size, so only the header and the count change.
    if (oldClass == newClass && oldClass < kClasses)
    {
        m_uUsed = m_uUsed - old + size;
        old = size;
        return pointer;
    }
    if (oldClass == kClasses && newClass == kClasses)
    {
        auto* grown = static_cast<char*>(std::realloc(static_cast<char*>(pointer) - kHeader, size + kHeader));
        if (!grown)
            return nullptr;
        // The old block may be gone, so the previous size is read from the header that realloc
        // carried over.
        m_uUsed = m_uUsed - *reinterpret_cast<std::size_t*>(grown) + size;
        *reinterpret_cast<std::size_t*>(grown) = size;
        return grown + kHeader;
    }
    const std::size_t kept = std::min(old, size);
    // The old block is still counted while the new one is taken: make room for both only in the count.
    m_uUsed -= old;
    void* moved = Allocate(size);
    if (!moved)
    {
        m_uUsed += old;
        return nullptr;
    }
    std::memcpy(moved, pointer, kept);
    // Free subtracts the old size again, so it is put back first. With 80 used, growing 60 to 75
    // goes 20, 95, 155, 95.
    m_uUsed += old;
    Free(pointer);
    return moved;
}
