/*
 * Owns a private anonymous memory mapping, advised to stay on small pages, and unmaps it on
 * destruction. Zero bytes or a failed mmap return without setting the members, so creation reports
 * no error.
 */
#include "Foundation/MXSmallPageBlock.h"

#include <utility>

#include <sys/mman.h>

MXSmallPageBlock::MXSmallPageBlock(std::size_t bytes)
{
    if (bytes == 0)
        return;
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        return;
    // Only advice: where huge pages are off the block is on small ones anyway.
    madvise(pages, bytes, MADV_NOHUGEPAGE);
    m_pData = static_cast<uint8_t*>(pages);
    m_uSize = bytes;
}

MXSmallPageBlock::~MXSmallPageBlock()
{
    if (m_pData)
        munmap(m_pData, m_uSize);
}

MXSmallPageBlock::MXSmallPageBlock(MXSmallPageBlock&& other) noexcept
    : m_pData(std::exchange(other.m_pData, nullptr)), m_uSize(std::exchange(other.m_uSize, 0))
{
}

MXSmallPageBlock& MXSmallPageBlock::operator=(MXSmallPageBlock&& other) noexcept
{
    if (this != &other)
    {
        // The old mapping moves into a local that unmaps it at the end of this scope.
        MXSmallPageBlock old(std::move(*this));
        m_pData = std::exchange(other.m_pData, nullptr);
        m_uSize = std::exchange(other.m_uSize, 0);
    }
    return *this;
}

uint8_t* MXSmallPageBlock::Release()
{
    // The caller now owns the mapping and needs its size for munmap, so the size must be read
    // before this call.
    m_uSize = 0;
    return std::exchange(m_pData, nullptr);
}
