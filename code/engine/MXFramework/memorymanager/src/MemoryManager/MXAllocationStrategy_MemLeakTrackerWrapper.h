// Records the call stack of every live block of the area it wraps and writes them, with function names,
// to "mem_dump_<n>.txt". Its own records are charged to the area "MemLeakTrackerOverhead". Takes no lock:
// a shared area puts the critical-section wrapper around it.
#pragma once

#include "MemoryManager/MXAllocationStrategy.h"

#include <cstdint>

class MXAllocationStrategy_MemLeakTrackerWrapper final : public MXAllocationStrategy
{
public:
    static constexpr uint32_t kSkippedFrames = 4;
    static constexpr uint32_t kRecordedFrames = 8;

    struct tAllocationRecord
    {
        uint64_t m_auqAddresses[kRecordedFrames];
    };

    explicit MXAllocationStrategy_MemLeakTrackerWrapper(MXAllocationStrategy* wrapped);
    ~MXAllocationStrategy_MemLeakTrackerWrapper() override;

    void* Alloc(uint32_t size, uint32_t alignment) override;
    bool Free(void* pointer) override;
    uint32_t GetBlockSize(const void* pointer) override { return m_pWrapped->GetBlockSize(pointer); }
    void Validate() override { m_pWrapped->Validate(); }
    void EnsureComitted() override { m_pWrapped->EnsureComitted(); }
    void EnsureDecomitted() override { m_pWrapped->EnsureDecomitted(); }
    void PrintStatistics(float& position) override { m_pWrapped->PrintStatistics(position); }
    void DescribeUsage(std::string& text) override { m_pWrapped->DescribeUsage(text); }
    bool IsEmpty() override { return m_pWrapped->IsEmpty(); }
    bool DumpAllocations() override;
    bool Owns(const void*) override { return false; }

    // The record index kept in the block's last four bytes.
    uint32_t GetRecordIndex(const void* block);
    uint32_t GetRecordCount() const { return m_Records.m_ulCount; }
    const tAllocationRecord& GetRecord(uint32_t index) const { return m_Records.m_pData[index]; }

private:
    // A growable array whose storage comes from the thread's current override area.
    template <typename T>
    struct tAreaArray
    {
        T* m_pData = nullptr;
        uint32_t m_ulCount = 0;
        uint32_t m_ulCapacity = 0;
        uint32_t m_ulAreaId = 0xFFFFFFFF;

        void Push(const T& value);
        void Release();
    };

    uint32_t m_ulOverheadAreaId;
    MXAllocationStrategy* m_pWrapped;
    tAreaArray<tAllocationRecord> m_Records;
    tAreaArray<uint32_t> m_FreeIndices;
};
