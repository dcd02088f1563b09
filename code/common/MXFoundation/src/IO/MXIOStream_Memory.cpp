/*
 * Reads and writes directly in the caller's fixed block of memory through one shared position.
 * Nothing grows: a transfer is cut to what Available() reports, and the returned count tells the
 * caller how much was moved.
 */
#include "IO/MXIOStream_Memory.h"

#include "Foundation/MXError.h"

#include <algorithm>
#include <cstring>

MX_IMPLEMENT_TYPE(MXIOStream_Memory, MXIOStream)

MXIOStream_Memory::MXIOStream_Memory(void* buffer, uint64_t size)
    : m_uqSize(size), m_pBuffer(static_cast<uint8_t*>(buffer))
{
    if (!buffer)
        MXFatal("No buffer specified");
}

void MXIOStream_Memory::Seek(uint64_t position)
{
    if (!m_pBuffer)
        MXFatal("No buffer specified!");
    m_uqPosition = position;
}

int64_t MXIOStream_Memory::Read(void* buffer, uint64_t length)
{
    // With a count of 0 the copy is skipped and the caller's buffer is not touched.
    const uint64_t count = std::min(length, Available());
    if (count)
        std::memcpy(buffer, m_pBuffer + m_uqPosition, count);
    m_uqPosition += count;
    return static_cast<int64_t>(count);
}

int64_t MXIOStream_Memory::Write(const void* buffer, uint64_t length)
{
    const uint64_t count = std::min(length, Available());
    if (count)
        std::memcpy(m_pBuffer + m_uqPosition, buffer, count);
    m_uqPosition += count;
    return static_cast<int64_t>(count);
}
