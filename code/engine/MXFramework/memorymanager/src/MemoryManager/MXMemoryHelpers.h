// Committing and decommitting pages of memory that its owner reserved as virtual memory. Only whole
// pages inside the range are touched, so memory next to the range is never affected.
#pragma once

#include <cstdint>

namespace MXMemoryHelpers
{
void SystemCommit(void* address, uint32_t size);
// Drops the pages' contents and makes them inaccessible until committed again.
void SystemDecommit(void* address, uint32_t size);
} // namespace MXMemoryHelpers
