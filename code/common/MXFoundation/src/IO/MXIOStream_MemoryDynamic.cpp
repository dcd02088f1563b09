/*
 * Keeps a stream's content in a vector that grows as it is written, with one position shared by
 * Read and Write. m_uqSize, not the vector's size, marks where readable content ends.
 */
#include "IO/MXIOStream_MemoryDynamic.h"

#include "Foundation/MXError.h"

#include <algorithm>
#include <cstring>

MX_IMPLEMENT_TYPE(MXIOStream_MemoryDynamic, MXIOStream)

void MXIOStream_MemoryDynamic::Seek(uint64_t position)
{
    if (m_aBuffer.empty())
        MXFatal("No buffer specified!");
    m_uqPosition = position;
}

int64_t MXIOStream_MemoryDynamic::Read(void* buffer, uint64_t length)
{
    if (m_uqPosition >= m_uqSize)
        return 0;
    const uint64_t count = std::min(length, m_uqSize - m_uqPosition);
    std::memcpy(buffer, m_aBuffer.data() + m_uqPosition, count);
    m_uqPosition += count;
    return static_cast<int64_t>(count);
}

int64_t MXIOStream_MemoryDynamic::Write(const void* buffer, uint64_t length)
{
    if (length == 0)
        return 0;
    // The sum is unsigned and may wrap; as length is not 0 here, end > m_uqPosition proves that it
    // did not.
    const uint64_t end = m_uqPosition + length;
    MXCheck(end > m_uqPosition, "Write of %llu bytes at %llu overflows the stream",
            static_cast<unsigned long long>(length), static_cast<unsigned long long>(m_uqPosition));
    if (end > m_aBuffer.size())
        m_aBuffer.resize(end); // amortised growth; new bytes are zero
    std::memcpy(m_aBuffer.data() + m_uqPosition, buffer, length);
    m_uqPosition = end;
    // Rewriting earlier bytes must not shrink the content: with 100 bytes stored, writing 10 at 20
    // leaves the size at 100.
    m_uqSize = std::max(m_uqSize, m_uqPosition);
    return static_cast<int64_t>(length);
}
