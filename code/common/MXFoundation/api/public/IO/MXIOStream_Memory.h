// A stream over a buffer the caller owns and keeps alive; the stream never frees or grows it. Reads and
// writes stop at the buffer's size. The owner may re-point the stream at other memory between uses.
#pragma once

#include "IO/MXIOStream.h"

class MXIOStream_Memory : public MXIOStream
{
    MX_DECLARE_TYPE(MXIOStream_Memory)

    // A null buffer is fatal; so is creating one by name, which has no buffer to give.
    MXIOStream_Memory() : MXIOStream_Memory(nullptr, 0) {}
    MXIOStream_Memory(void* buffer, uint64_t size);
    ~MXIOStream_Memory() override = default;

    bool Open(const char*, int32_t) override { return true; }
    void Close() override {}
    bool IsEOF() override { return m_uqPosition >= m_uqSize; }
    void Seek(uint64_t position) override;
    int64_t Read(void* buffer, uint64_t length) override;
    int64_t Write(const void* buffer, uint64_t length) override;
    int64_t GetSize() override { return static_cast<int64_t>(m_uqSize); }
    int64_t Tell() override { return static_cast<int64_t>(m_uqPosition); }
    std::string GetName() override { return "MXIOStream_Memory"; }

    // The position is kept; the caller keeps the new memory alive.
    void SetBuffer(void* buffer) { m_pBuffer = static_cast<uint8_t*>(buffer); }
    // The valid length of the current buffer.
    void SetSize(uint64_t size) { m_uqSize = size; }
    // Lets decoders work on the bytes in place; GetSize() bytes are valid.
    const uint8_t* GetBuffer() const { return m_pBuffer; }

private:
    uint64_t Available() const { return m_uqPosition < m_uqSize ? m_uqSize - m_uqPosition : 0; }

    uint64_t m_uqPosition = 0;
    uint64_t m_uqSize = 0;
    uint8_t* m_pBuffer = nullptr;
};
