/*
 * Gives an area its address range and passes its work to the strategy set last. The strategy is
 * null after construction, and Alloc and Free use it unchecked, so SetAllocationStrategy must come
 * first.
 */
#include "MemoryManager/MXMemoryAreaImpl.h"

#include "Foundation/MXError.h"

void MXMemoryArea::GetRange(void*& begin, void*& end) const
{
    begin = m_pRangeBegin;
    end = m_pRangeEnd;
}

// The range is half-open: its end address may already belong to a neighbour.
bool MXMemoryArea::Owns(const void* pointer)
{
    return pointer >= m_pRangeBegin && pointer < m_pRangeEnd;
}

MXMemoryAreaImpl::MXMemoryAreaImpl(void* begin, void* end, const char* name, uint32_t id, int32_t allocType,
                                   uint32_t size)
    : MXMemoryArea(begin, end), m_szName(name), m_ulId(id), m_iAllocType(allocType), m_ulSize(size)
{
}

void MXMemoryAreaImpl::SetAllocationStrategy(MXAllocationStrategy* strategy)
{
    if (!strategy)
        MXFatalOn("MemoryManager", "No allocator strategy was provided!");
    m_pStrategy = strategy;
}

void MXMemoryAreaImpl::PrintStatistics(float& position)
{
    if (m_pStrategy)
        m_pStrategy->PrintStatistics(position);
}

// A missing strategy counts as not empty, so the result is true only when a strategy confirms that
// nothing is live.
bool MXMemoryAreaImpl::AssertEmpty(bool warnOnly)
{
    if (!m_pStrategy)
    {
        if (!warnOnly)
            MXFatal("No allocation strategy was set for memory area %i,%s", int(m_ulId), m_szName);
        MXWarning("No allocation strategy was set for memory area %i,%s", int(m_ulId), m_szName);
        return false;
    }
    const bool empty = m_pStrategy->IsEmpty();
    if (!empty)
    {
        if (!warnOnly)
            MXFatal("Memory area %i,%s - assertion failed - allocations were present", int(m_ulId), m_szName);
        MXWarning("Memory area %i,%s - assertion failed - allocations were present", int(m_ulId), m_szName);
    }
    return empty;
}

bool MXMemoryAreaImpl::Owns(const void* pointer)
{
    // The free list's own Owns returns false, so the range decides for it.
    return (m_pStrategy && m_pStrategy->Owns(pointer)) || MXMemoryArea::Owns(pointer);
}
