// The bytes of a stream from its current position, as far as a decoder asks for them. Memory streams are
// used in place; any other stream is read only as far as the decoder's own lengths reach, in bounded
// chunks, so neither the rest of the stream nor a damaged length decides what is read or allocated.
#pragma once

#include "IO/MXIOStream.h"
#include "IO/MXIOStream_Memory.h"
#include "IO/MXIOStream_MemoryDynamic.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

class MXStreamWindow
{
public:
    explicit MXStreamWindow(MXIOStream* stream)
        : m_pStream(stream), m_uqStart(static_cast<uint64_t>(std::max<int64_t>(stream->Tell(), 0)))
    {
        const uint8_t* buffer = nullptr;
        if (auto* memory = MXTypedCast<MXIOStream_Memory>(stream))
            buffer = memory->GetBuffer();
        else if (auto* dynamic = MXTypedCast<MXIOStream_MemoryDynamic>(stream))
            buffer = dynamic->GetBuffer();
        const uint64_t size = static_cast<uint64_t>(std::max<int64_t>(stream->GetSize(), 0));
        if (buffer && size >= m_uqStart)
        {
            m_pDirect = buffer + m_uqStart;
            m_uqDirectSize = size - m_uqStart;
        }
    }

    // Stream position of the first byte.
    uint64_t GetStart() const { return m_uqStart; }

    // The bytes [from, from + count) counted from the first byte, or null when the stream ends before.
    // A later call may move what an earlier one returned.
    const uint8_t* Get(uint64_t from, uint64_t count)
    {
        if (from > UINT64_MAX - count)
            return nullptr;
        const uint64_t end = from + count;
        if (m_pDirect)
            return end <= m_uqDirectSize ? m_pDirect + from : nullptr;
        while (m_aBuffer.size() < end && !m_bEnded)
        {
            const uint64_t want = std::min<uint64_t>(end - m_aBuffer.size(), kChunk);
            const std::size_t used = m_aBuffer.size();
            m_aBuffer.resize(used + static_cast<std::size_t>(want));
            const int64_t got = m_pStream->Read(m_aBuffer.data() + used, want);
            m_aBuffer.resize(used + static_cast<std::size_t>(std::max<int64_t>(got, 0)));
            if (got < static_cast<int64_t>(want))
                m_bEnded = true;
        }
        return end <= m_aBuffer.size() ? m_aBuffer.data() + from : nullptr;
    }

    // Position of the first 0 byte at or after `from`, or -1 when the stream ends first.
    int64_t FindZero(uint64_t from)
    {
        if (m_pDirect)
        {
            if (from >= m_uqDirectSize)
                return -1;
            const void* zero =
                std::memchr(m_pDirect + from, 0, static_cast<std::size_t>(m_uqDirectSize - from));
            return zero ? static_cast<const uint8_t*>(zero) - m_pDirect : -1;
        }
        for (uint64_t at = from;; ++at)
        {
            const uint8_t* byte = Get(at, 1);
            if (!byte)
                return -1;
            if (*byte == 0)
                return static_cast<int64_t>(at);
        }
    }

    // Bytes the stream holds after `from`, without reading them.
    uint64_t Available(uint64_t from) const
    {
        uint64_t size = m_uqDirectSize;
        if (!m_pDirect)
        {
            const uint64_t streamSize = static_cast<uint64_t>(std::max<int64_t>(m_pStream->GetSize(), 0));
            size = streamSize > m_uqStart ? streamSize - m_uqStart : 0;
        }
        return size > from ? size - from : 0;
    }

    // Leaves the stream just after the bytes the decoder used.
    void SeekPast(uint64_t used) { m_pStream->Seek(m_uqStart + used); }

private:
    static constexpr uint64_t kChunk = 64 * 1024;

    MXIOStream* m_pStream;
    uint64_t m_uqStart;
    const uint8_t* m_pDirect = nullptr;
    uint64_t m_uqDirectSize = 0;
    std::vector<uint8_t> m_aBuffer;
    bool m_bEnded = false;
};
