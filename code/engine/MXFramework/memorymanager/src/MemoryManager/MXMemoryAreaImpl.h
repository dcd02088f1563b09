// A memory area as the manager creates it: a range, a name, an id and the outermost strategy that
// serves it (free list innermost, then the leak tracker, then the lock).
#pragma once

#include "MemoryManager/MXAllocationStrategy.h"
#include "MemoryManager/MXMemoryArea.h"

class MXMemoryAreaImpl final : public MXMemoryArea
{
public:
    // The name is not copied: it must live as long as the area.
    MXMemoryAreaImpl(void* begin, void* end, const char* name, uint32_t id, int32_t allocType, uint32_t size);

    uint32_t GetId() const override { return m_ulId; }
    int32_t GetType() const override { return m_iAllocType; }
    uint32_t GetSize() const override { return m_ulSize; }
    const char* GetName() const override { return m_szName; }
    // Never a tail call: the leak tracker's skipped frames count this one in every build.
    void* Alloc(uint32_t size, uint32_t alignment) override
    {
        void* block = m_pStrategy->Alloc(size, alignment);
        asm volatile("");
        return block;
    }
    bool Free(void* pointer) override { return !pointer || m_pStrategy->Free(pointer); }
    uint32_t GetBlockSize(const void* pointer) override { return m_pStrategy->GetBlockSize(pointer); }
    void EnsureComitted() override { m_pStrategy->EnsureComitted(); }
    void EnsureDecomitted() override { m_pStrategy->EnsureDecomitted(); }
    void PrintStatistics(float& position) override;
    void DescribeUsage(std::string& text) override { m_pStrategy->DescribeUsage(text); }
    bool AssertEmpty(bool warnOnly) override;
    bool DumpAllocations() override { return m_pStrategy->DumpAllocations(); }
    bool Owns(const void* pointer) override;

    void SetAllocationStrategy(MXAllocationStrategy* strategy);
    MXAllocationStrategy* GetAllocationStrategy() const { return m_pStrategy; }

private:
    const char* m_szName;
    uint32_t m_ulId;
    int32_t m_iAllocType;
    uint32_t m_ulSize;
    MXAllocationStrategy* m_pStrategy = nullptr;
};
