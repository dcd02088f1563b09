#include "Foundation/MXPageBlock.h"

#include <utility>

#include <sys/mman.h>

MXPageBlock::MXPageBlock(std::size_t bytes, ePageSize pageSize)
{
    if (bytes == 0)
        return;
    const bool huge = pageSize == ePageSize::Huge;
    const std::size_t size = huge ? (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes : bytes;
    // A huge page needs an aligned 2 MiB of the mapping: one more is asked for and what lies outside the
    // aligned part given back.
    const std::size_t reserved = huge ? size + kHugePageBytes : size;
    void* mapped = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return;
    auto* start = static_cast<uint8_t*>(mapped);
    if (huge)
    {
        const std::size_t head =
            (kHugePageBytes - reinterpret_cast<uintptr_t>(mapped) % kHugePageBytes) % kHugePageBytes;
        if (head != 0)
            munmap(mapped, head);
        munmap(start + head + size, kHugePageBytes - head);
        start += head;
    }
    // Only advice: where huge pages are off the block is on small ones anyway.
    madvise(start, size, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    m_pData = start;
    m_uSize = size;
}

MXPageBlock::~MXPageBlock()
{
    if (m_pData)
        munmap(m_pData, m_uSize);
}

MXPageBlock::MXPageBlock(MXPageBlock&& other) noexcept
    : m_pData(std::exchange(other.m_pData, nullptr)), m_uSize(std::exchange(other.m_uSize, 0))
{
}

MXPageBlock& MXPageBlock::operator=(MXPageBlock&& other) noexcept
{
    if (this != &other)
    {
        MXPageBlock old(std::move(*this));
        m_pData = std::exchange(other.m_pData, nullptr);
        m_uSize = std::exchange(other.m_uSize, 0);
    }
    return *this;
}

uint8_t* MXPageBlock::Release()
{
    m_uSize = 0;
    return std::exchange(m_pData, nullptr);
}
