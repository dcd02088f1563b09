/*
 * Rounds each request to a size class, reuses a freed block of that class if one fits the
 * alignment, and otherwise cuts a new block at the bump offset. Free takes the class from the
 * block's header, so callers pass no size, and links the block through its own first bytes. Both
 * run under the busy flag and keep the live and free-listed counters in step. Once the last live
 * block goes, Free restarts the range, the state that decommitting relies on.
 */
#include "MemoryManager/MXAllocationStrategy_ShearFreelist.h"

#include "Foundation/MXError.h"
#include "Foundation/MXStringFormat.h"
#include "MemoryManager/MXMemoryArea.h"
#include "MemoryManager/MXMemoryHelpers.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace
{
// Headers and free-list links sit at addresses of any alignment.
uint32_t LoadU32(const void* address)
{
    uint32_t value;
    std::memcpy(&value, address, sizeof(value));
    return value;
}
void StoreU32(void* address, uint32_t value)
{
    std::memcpy(address, &value, sizeof(value));
}
// The link lies in the first bytes of the freed block itself, so the smallest class, 8 bytes, must
// be able to hold a pointer.
uint8_t* LoadNext(const uint8_t* block)
{
    uint8_t* next;
    std::memcpy(&next, block, sizeof(next));
    return next;
}
void StoreNext(uint8_t* block, uint8_t* next)
{
    std::memcpy(block, &next, sizeof(next));
}
bool IsAligned(const void* address, uint32_t alignment)
{
    return reinterpret_cast<uintptr_t>(address) % alignment == 0;
}
// The value must not be zero, which would give -1; for 320 the result is 8.
int HighestBit(uint64_t value)
{
    return 63 - std::countl_zero(value);
}
} // namespace

// Alloc and Free hold one for their whole run, and the destructor clears the flag on every return
// path. Reset runs inside Free's scope and must not open its own, which would look like a second
// thread.
class MXAllocationStrategy_ShearFreelist::BusyScope
{
public:
    explicit BusyScope(std::atomic<uint8_t>& flag) : m_rFlag(flag)
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (m_rFlag.load(std::memory_order_relaxed))
            MXFatal("Found two threads writing to the same memory area");
        m_rFlag.store(1, std::memory_order_relaxed);
    }
    ~BusyScope()
    {
        m_rFlag.store(0, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_seq_cst);
    }

private:
    std::atomic<uint8_t>& m_rFlag;
};

// Moving the start four bytes in leaves room for a header even in front of a block at offset 0. A
// size of 4 or less gives capacity 0, and then every Alloc returns null.
MXAllocationStrategy_ShearFreelist::MXAllocationStrategy_ShearFreelist(void* memory, uint32_t size,
                                                                       MXMemoryArea* area)
    : m_pArea(area), m_pMemoryStart(static_cast<uint8_t*>(memory) + 4), m_ulCapacity(size > 4 ? size - 4 : 0)
{
}

uint32_t MXAllocationStrategy_ShearFreelist::GetClassSize(uint32_t size)
{
    if (size <= 8)
        return 8;
    if (size <= 12)
        return 12;
    uint64_t classSize = (uint64_t(size) + 15) & ~uint64_t(15);
    if (classSize > 256)
    {
        // Eight evenly spaced classes per power of two: for 300 the highest bit is 8, the granule
        // 32 and the class 320.
        const uint64_t granule = uint64_t(1) << (HighestBit(size) - 3);
        classSize = (uint64_t(size) + granule - 1) & ~(granule - 1);
    }
    // Codes must stay below 256.
    return classSize <= 0xF0000000u ? static_cast<uint32_t>(classSize) : 0;
}

// The upper bits hold the exponent, the low three the bits after the leading one: 320 gives (8 <<
// 3) | 2 = 66, and GetCodeSize(66) returns (8 | 2) << 5 = 320. The class must be at least 8, or
// the shift by m - 3 turns negative.
uint32_t MXAllocationStrategy_ShearFreelist::GetClassCode(uint32_t classSize)
{
    const int m = HighestBit(classSize);
    return (uint32_t(m) << 3) | ((classSize >> (m - 3)) & 7);
}

uint32_t MXAllocationStrategy_ShearFreelist::GetCodeSize(uint32_t code)
{
    return (8u | (code & 7)) << ((code >> 3) - 3);
}

uint32_t MXAllocationStrategy_ShearFreelist::ReadHeader(const void* block)
{
    return LoadU32(static_cast<const uint8_t*>(block) - 4);
}

void* MXAllocationStrategy_ShearFreelist::Alloc(uint32_t size, uint32_t alignment)
{
    BusyScope busy(m_bBusy);
    const uint32_t classSize = GetClassSize(size);
    if (classSize == 0)
        return nullptr;
    const uint32_t code = GetClassCode(classSize);
    if (alignment == 0)
        alignment = 1;

    uint8_t* previous = nullptr;
    for (uint8_t* block = m_apFreeLists[code]; block; previous = block, block = LoadNext(block))
    {
        if (!IsAligned(block, alignment))
            continue;
        if (previous)
            StoreNext(previous, LoadNext(block));
        else
            m_apFreeLists[code] = LoadNext(block);
        StoreU32(block - 4, ReadHeader(block) | kAllocatedBit);
        ++m_ulLiveBlocks;
        --m_ulFreeListedBlocks;
        m_ulLiveBytes += classSize;
        m_ulFreeListedBytes -= classSize;
        return block;
    }

    const uintptr_t start = reinterpret_cast<uintptr_t>(m_pMemoryStart) + m_ulBumpOffset;
    // If the address leaves a remainder of 4 at alignment 16, the padding is 12. The skipped bytes
    // belong to no block and come back only with Reset.
    const uint32_t padding = static_cast<uint32_t>((alignment - start % alignment) % alignment);
    if (uint64_t(m_ulBumpOffset) + classSize + padding >= m_ulCapacity)
        return nullptr;
    m_ulBumpOffset += padding;
    uint8_t* block = m_pMemoryStart + m_ulBumpOffset;
    StoreU32(block - 4, kAllocatedBit | ((m_pArea->GetId() & kAreaIdMask) << 8) | code);
    // The extra 4 bytes are the next block's header, so the offset already points at where its
    // data could begin.
    m_ulBumpOffset += classSize + 4;
    ++m_ulLiveBlocks;
    m_ulLiveBytes += classSize;
    return block;
}

bool MXAllocationStrategy_ShearFreelist::Free(void* pointer)
{
    BusyScope busy(m_bBusy);
    uint8_t* block = static_cast<uint8_t*>(pointer);
    const uint32_t header = ReadHeader(block);
    if (!(header & kAllocatedBit))
        MXFatalOn("MemoryManager", "Tried to free memory block %p twice!", pointer);
    // The cleared bit is what lets a second Free be noticed, as long as the block has not been
    // handed out or its header overwritten since.
    StoreU32(block - 4, header & ~kAllocatedBit);
    const uint32_t code = header & 0xFF;
    const uint32_t classSize = GetCodeSize(code);
    --m_ulLiveBlocks;
    ++m_ulFreeListedBlocks;
    m_ulLiveBytes -= classSize;
    m_ulFreeListedBytes += classSize;
    // The last live block is not linked, because Reset drops all the lists anyway.
    if (m_ulLiveBlocks > 0)
    {
        StoreNext(block, m_apFreeLists[code]);
        m_apFreeLists[code] = block;
    }
    else
    {
        Reset();
    }
    return true;
}

void MXAllocationStrategy_ShearFreelist::Reset()
{
    m_ulBumpOffset = 0;
    m_ulLiveBlocks = 0;
    m_ulLiveBytes = 0;
    m_ulFreeListedBlocks = 0;
    m_ulFreeListedBytes = 0;
    std::memset(m_apFreeLists, 0, sizeof(m_apFreeLists));
    m_bCommitted = 1;
}

uint32_t MXAllocationStrategy_ShearFreelist::GetBlockSize(const void* pointer)
{
    return GetCodeSize(ReadHeader(pointer) & 0xFF);
}

void MXAllocationStrategy_ShearFreelist::Validate()
{
    const uint32_t areaId = m_pArea->GetId();
    for (uint8_t* list : m_apFreeLists)
    {
        for (uint8_t* block = list; block; block = LoadNext(block))
        {
            const uint32_t header = ReadHeader(block);
            if (header & kAllocatedBit)
                MXFatalOn("MemoryManager", "Pointer in free list wasn't marked as free!");
            const uint32_t blockArea = (header >> 8) & kAreaIdMask;
            if (blockArea != (areaId & kAreaIdMask))
                MXFatalOn("MemoryManager",
                          "Pointer in free list belonged to a different memory area! %i vs %i",
                          int(blockArea), int(areaId));
        }
    }
}

// No page reference table is ever attached here, so only the whole range can change state, and only
// while nothing is live.
void MXAllocationStrategy_ShearFreelist::EnsureDecomitted()
{
    if (!m_bCommitted)
        return;
    m_bCommitted = 0;
    // Free has reset the lists by the time no block is live, so no link is lost with the pages.
    // Alloc does not commit them again; EnsureComitted must run before it.
    if (m_ulLiveBlocks == 0)
    {
        MXMemoryHelpers::SystemDecommit(m_pMemoryStart, m_ulCapacity);
        return;
    }
    MXWarningOn("MemoryManager", "No page reference count table was present! Unable to decommit memory!");
}

void MXAllocationStrategy_ShearFreelist::EnsureComitted()
{
    if (m_bCommitted)
    {
        MXWarningOn("MemoryManager",
                    "No page reference count table was present but memory was already committed!");
        return;
    }
    m_bCommitted = 1;
    MXMemoryHelpers::SystemCommit(m_pMemoryStart, m_ulCapacity);
}

void MXAllocationStrategy_ShearFreelist::PrintStatistics(float& position)
{
    // Each counter is read once: another thread may change them meanwhile.
    const uint32_t bumpOffset = m_ulBumpOffset;
    const uint32_t freeListedBytes = m_ulFreeListedBytes;
    // The offset can end up to 3 bytes past the capacity, since Alloc adds the next header's 4
    // bytes after its check; without this test the subtraction would wrap.
    const uint32_t untouched = m_ulCapacity > bumpOffset ? m_ulCapacity - bumpOffset : 0;
    std::printf("%s  %i alloc   %i unalloc  %i free list    %i total free\n", m_pArea->GetName(),
                int(uint32_t(m_ulLiveBytes)), int(untouched), int(freeListedBytes),
                int(freeListedBytes + untouched));
    position += 20.0f;
}

void MXAllocationStrategy_ShearFreelist::DescribeUsage(std::string& text)
{
    const uint32_t liveBytes = m_ulLiveBytes;
    // Areas with fewer than 512 live bytes yield an empty text.
    text = liveBytes > 511 ? MXStringFormat("%s %i", m_pArea->GetName(), int(liveBytes)) : std::string();
}
