// Bump allocator over one contiguous range with an exact-size free list per size class. When the last
// live block is freed the whole range is empty again at once. Serves one thread at a time; a busy flag
// catches overlapping calls, the critical-section wrapper makes it shareable.
//
// Every block has a 4-byte header in front of it: bit 31 allocated, bits 8-30 the owning area's id,
// bits 0-7 the size-class code.
#pragma once

#include "MemoryManager/MXAllocationStrategy.h"

#include <atomic>
#include <cstdint>

class MXMemoryArea;

class MXAllocationStrategy_ShearFreelist final : public MXAllocationStrategy
{
public:
    static constexpr uint32_t kAllocatedBit = 0x80000000u;
    static constexpr uint32_t kAreaIdMask = 0x7FFFFF;
    static constexpr uint32_t kClassCount = 256;

    MXAllocationStrategy_ShearFreelist(void* memory, uint32_t size, MXMemoryArea* area);

    // Size class of a request; 0 when no class can hold it.
    static uint32_t GetClassSize(uint32_t size);
    static uint32_t GetClassCode(uint32_t classSize);
    static uint32_t GetCodeSize(uint32_t code);
    static uint32_t ReadHeader(const void* block);

    void* Alloc(uint32_t size, uint32_t alignment) override;
    bool Free(void* pointer) override;
    uint32_t GetBlockSize(const void* pointer) override;
    void Validate() override;
    void EnsureComitted() override;
    void EnsureDecomitted() override;
    void PrintStatistics(float& position) override;
    void DescribeUsage(std::string& text) override;
    bool IsEmpty() override { return m_ulLiveBlocks == 0; }
    bool DumpAllocations() override { return false; }
    bool Owns(const void*) override { return false; }

    uint32_t GetLiveBlocks() const { return m_ulLiveBlocks; }
    uint32_t GetLiveBytes() const { return m_ulLiveBytes; }
    uint32_t GetFreeListedBlocks() const { return m_ulFreeListedBlocks; }
    uint32_t GetFreeListedBytes() const { return m_ulFreeListedBytes; }
    uint32_t GetBumpOffset() const { return m_ulBumpOffset; }
    uint8_t* GetMemoryStart() const { return m_pMemoryStart; }

private:
    class BusyScope;

    // Changed only inside Alloc and Free, read without the area's lock by IsEmpty and the statistics:
    // relaxed atomics make those reads defined and cost what plain loads and stores cost.
    class RelaxedCounter
    {
    public:
        constexpr explicit RelaxedCounter(uint32_t value = 0) : m_ulValue(value) {}
        RelaxedCounter(const RelaxedCounter&) = delete;
        RelaxedCounter& operator=(const RelaxedCounter&) = delete;

        operator uint32_t() const { return m_ulValue.load(std::memory_order_relaxed); }
        RelaxedCounter& operator=(uint32_t value)
        {
            m_ulValue.store(value, std::memory_order_relaxed);
            return *this;
        }
        RelaxedCounter& operator+=(uint32_t delta) { return *this = *this + delta; }
        RelaxedCounter& operator-=(uint32_t delta) { return *this = *this - delta; }
        RelaxedCounter& operator++() { return *this += 1; }
        RelaxedCounter& operator--() { return *this -= 1; }

    private:
        std::atomic<uint32_t> m_ulValue;
    };

    void Reset();

    MXMemoryArea* m_pArea;
    uint8_t* m_pMemoryStart;
    uint32_t m_ulCapacity;
    RelaxedCounter m_ulBumpOffset{4};
    uint8_t* m_apFreeLists[kClassCount] = {};
    RelaxedCounter m_ulLiveBlocks;
    RelaxedCounter m_ulLiveBytes;
    RelaxedCounter m_ulFreeListedBlocks;
    RelaxedCounter m_ulFreeListedBytes;
    // A plain flag between full barriers: a best-effort check, not a lock.
    std::atomic<uint8_t> m_bBusy{0};
    uint8_t m_bCommitted = 1;
};
