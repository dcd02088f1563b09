// How one memory area hands out and takes back blocks. Wrappers (locking, leak tracking) hold the
// strategy they wrap and forward to it; a strategy never reports running out of memory itself.
#pragma once

#include <cstdint>
#include <string>

class MXAllocationStrategy
{
public:
    // Null when the request does not fit.
    virtual void* Alloc(uint32_t size, uint32_t alignment) = 0;
    virtual bool Free(void* pointer) = 0;
    // The size class of a live block.
    virtual uint32_t GetBlockSize(const void* pointer) = 0;
    virtual void Validate() = 0;
    virtual void EnsureComitted() = 0;
    virtual void EnsureDecomitted() = 0;
    // Prints one line and advances the text position.
    virtual void PrintStatistics(float& position) = 0;
    virtual void DescribeUsage(std::string& text) = 0;
    virtual bool IsEmpty() = 0;
    virtual bool DumpAllocations() { return false; }
    virtual bool Owns(const void*) { return false; }
    virtual ~MXAllocationStrategy() = default;
};
