// Makes any strategy usable from several threads: the six operations that change or walk the blocks
// run under one lock; statistics, IsEmpty and Owns are read without it.
#pragma once

#include "MemoryManager/MXAllocationStrategy.h"

#include <mutex>

class MXAllocationStrategy_CriticalSectionWrapper final : public MXAllocationStrategy
{
public:
    explicit MXAllocationStrategy_CriticalSectionWrapper(MXAllocationStrategy* wrapped) : m_pWrapped(wrapped) {}

    void* Alloc(uint32_t size, uint32_t alignment) override
    {
        std::lock_guard lock(m_Lock);
        return m_pWrapped->Alloc(size, alignment);
    }
    bool Free(void* pointer) override
    {
        std::lock_guard lock(m_Lock);
        return m_pWrapped->Free(pointer);
    }
    uint32_t GetBlockSize(const void* pointer) override
    {
        std::lock_guard lock(m_Lock);
        return m_pWrapped->GetBlockSize(pointer);
    }
    void Validate() override
    {
        std::lock_guard lock(m_Lock);
        m_pWrapped->Validate();
    }
    void EnsureComitted() override
    {
        std::lock_guard lock(m_Lock);
        m_pWrapped->EnsureComitted();
    }
    void EnsureDecomitted() override
    {
        std::lock_guard lock(m_Lock);
        m_pWrapped->EnsureDecomitted();
    }
    void PrintStatistics(float& position) override { m_pWrapped->PrintStatistics(position); }
    void DescribeUsage(std::string& text) override { m_pWrapped->DescribeUsage(text); }
    bool IsEmpty() override { return m_pWrapped->IsEmpty(); }
    // A locked area cannot be dumped.
    bool DumpAllocations() override { return false; }
    bool Owns(const void* pointer) override { return m_pWrapped->Owns(pointer); }

    MXAllocationStrategy* GetWrapped() const { return m_pWrapped; }

private:
    MXAllocationStrategy* m_pWrapped;
    std::recursive_mutex m_Lock;
};
