#include "MemoryManager/MXMemoryHelpers.h"

#include "Foundation/MXError.h"

#include <sys/mman.h>
#include <unistd.h>

namespace
{
// Whole pages inside [address, address + size); false when there are none.
bool GetInnerPages(void* address, uint32_t size, uintptr_t& begin, uintptr_t& end)
{
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(address);
    begin = (start + page - 1) & ~(page - 1);
    end = (start + size) & ~(page - 1);
    return begin < end;
}
} // namespace

void MXMemoryHelpers::SystemCommit(void* address, uint32_t size)
{
    uintptr_t begin, end;
    if (!GetInnerPages(address, size, begin, end))
        return;
    if (mprotect(reinterpret_cast<void*>(begin), end - begin, PROT_READ | PROT_WRITE) != 0)
        MXFatalOn("MemoryManager", "mprotect committing failed!");
}

void MXMemoryHelpers::SystemDecommit(void* address, uint32_t size)
{
    uintptr_t begin, end;
    if (!GetInnerPages(address, size, begin, end))
        return;
    // A fresh inaccessible mapping in place releases the pages and their commit charge.
    void* result = mmap(reinterpret_cast<void*>(begin), end - begin, PROT_NONE,
                        MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (result != reinterpret_cast<void*>(begin))
        MXFatalOn("MemoryManager", "mmap decommitting failed!");
}
