// A read-only stream that serves small reads of another stream from one buffered window, so many small
// records cost one wrapped read per window. Reads at least as large as the window bypass it. The creator
// keeps the wrapped stream alive and open for the reader's lifetime.
#pragma once

#include "IO/MXIOStream.h"

#include <memory>

class MXIOStream_CachedReader : public MXIOStream
{
    MX_DECLARE_TYPE(MXIOStream_CachedReader)

    MXIOStream_CachedReader(MXIOStream* wrapped, uint32_t capacity);
    ~MXIOStream_CachedReader() override = default;

    bool Open(const char*, int32_t) override { return false; }
    void Close() override;
    bool IsEOF() override { return static_cast<int64_t>(m_uqPosition) >= m_pWrapped->GetSize(); }
    void Seek(uint64_t position) override { m_uqPosition = position; }
    int64_t Read(void* buffer, uint64_t length) override;
    int64_t Write(const void*, uint64_t) override { return 0; }
    int64_t GetSize() override { return m_pWrapped->GetSize(); }
    int64_t Tell() override { return static_cast<int64_t>(m_uqPosition); }
    std::string GetName() override { return m_pWrapped->GetName(); }

private:
    static constexpr uint64_t kNoWindow = UINT64_MAX;

    void EmptyWindow() { m_uqWindowStart = m_uqWindowEnd = kNoWindow; }
    int64_t ReadLarge(uint8_t* destination, uint64_t length);

    uint64_t m_uqPosition = 0;
    std::unique_ptr<uint8_t[]> m_pBuffer;
    uint32_t m_ulCapacity;
    // Positions in the wrapped stream that the buffer holds; both kNoWindow when empty.
    uint64_t m_uqWindowStart = kNoWindow;
    uint64_t m_uqWindowEnd = kNoWindow;
    MXIOStream* m_pWrapped;
};
