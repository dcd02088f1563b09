// One named memory area: a range of memory served by an allocation strategy. Areas live until the
// process ends.
#pragma once

#include <cstdint>
#include <string>

class MXMemoryArea
{
public:
    virtual uint32_t GetId() const = 0;
    virtual int32_t GetType() const = 0;
    virtual uint32_t GetSize() const = 0;
    virtual const char* GetName() const = 0;
    virtual void GetRange(void*& begin, void*& end) const;
    // Null when the strategy has no room.
    virtual void* Alloc(uint32_t size, uint32_t alignment) = 0;
    // Null is accepted and answers true.
    virtual bool Free(void* pointer) = 0;
    virtual uint32_t GetBlockSize(const void* pointer) = 0;
    virtual void EnsureComitted() = 0;
    virtual void EnsureDecomitted() = 0;
    virtual void PrintStatistics(float& position) = 0;
    virtual void DescribeUsage(std::string& text) = 0;
    // Warns (warnOnly) or is fatal when blocks are live or no strategy is set; answers whether it is empty.
    virtual bool AssertEmpty(bool warnOnly) = 0;
    virtual bool DumpAllocations() = 0;
    // Whether the pointer lies in the area's range.
    virtual bool Owns(const void* pointer);
    virtual ~MXMemoryArea() = default;

protected:
    MXMemoryArea(void* begin, void* end) : m_pRangeBegin(begin), m_pRangeEnd(end) {}

    void* m_pRangeBegin;
    void* m_pRangeEnd;
};
