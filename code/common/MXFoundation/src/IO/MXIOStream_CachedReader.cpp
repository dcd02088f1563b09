/*
 * Serves short reads from one buffered window of a wrapped stream, so that many of them cost few
 * wrapped reads. Read refills the window on a miss and passes requests of at least the buffer's
 * capacity to ReadLarge. The reader keeps its own position and seeks the wrapped stream before
 * reading from it, so that stream's position need not be kept in between.
 */
#include "IO/MXIOStream_CachedReader.h"

#include <algorithm>
#include <cstring>

MX_IMPLEMENT_ABSTRACT_TYPE(MXIOStream_CachedReader, MXIOStream)

MXIOStream_CachedReader::MXIOStream_CachedReader(MXIOStream* wrapped, uint32_t capacity)
    : m_pBuffer(new uint8_t[capacity]), m_ulCapacity(capacity), m_pWrapped(wrapped)
{
}

void MXIOStream_CachedReader::Close()
{
    EmptyWindow();
    m_pWrapped->Close();
}

int64_t MXIOStream_CachedReader::ReadLarge(uint8_t* destination, uint64_t length)
{
    // The chunks below pass through m_pBuffer and overwrite the window's bytes, so the window must
    // stop claiming them first.
    EmptyWindow();
    const int64_t size = m_pWrapped->GetSize();
    if (size <= static_cast<int64_t>(m_uqPosition))
        return 0;
    uint64_t remaining = std::min(length, static_cast<uint64_t>(size) - m_uqPosition);
    uint64_t copied = 0;
    while (remaining > 0)
    {
        // With a capacity of 4096, 10000 bytes arrive as 4096, 4096 and 1808; a short chunk ends
        // the loop with what was copied so far.
        const uint64_t chunk = std::min<uint64_t>(remaining, m_ulCapacity);
        m_pWrapped->Seek(m_uqPosition);
        const int64_t got = m_pWrapped->Read(m_pBuffer.get(), chunk);
        if (got < 1)
            break;
        const uint64_t count = std::min(static_cast<uint64_t>(got), chunk);
        std::memcpy(destination + copied, m_pBuffer.get(), count);
        copied += count;
        m_uqPosition += count;
        remaining -= count;
        if (count < chunk)
            break;
    }
    return static_cast<int64_t>(copied);
}

int64_t MXIOStream_CachedReader::Read(void* buffer, uint64_t length)
{
    auto* destination = static_cast<uint8_t*>(buffer);
    if (length >= m_ulCapacity)
        return ReadLarge(destination, length);

    // A partial overlap counts as a miss: with a window of 0 to 100, 20 bytes at 90 would end at
    // 110, so the window restarts at 90.
    if (m_uqPosition < m_uqWindowStart || m_uqPosition + length > m_uqWindowEnd)
    {
        m_uqWindowStart = m_uqPosition;
        m_pWrapped->Seek(m_uqPosition);
        const int64_t got = m_pWrapped->Read(m_pBuffer.get(), m_ulCapacity);
        // A failed read holds nothing: the buffer's old bytes must not pass for this window.
        m_uqWindowEnd = m_uqWindowStart + static_cast<uint64_t>(std::clamp<int64_t>(got, 0, m_ulCapacity));
    }

    const int64_t size = m_pWrapped->GetSize();
    if (size <= static_cast<int64_t>(m_uqPosition))
        return 0;
    const uint64_t count =
        std::min({length, m_uqWindowEnd - m_uqPosition, static_cast<uint64_t>(size) - m_uqPosition});
    std::memcpy(destination, m_pBuffer.get() + (m_uqPosition - m_uqWindowStart), count);
    m_uqPosition = std::min(m_uqPosition + count, static_cast<uint64_t>(size));
    return static_cast<int64_t>(count);
}
