// A stream that owns a growable byte buffer (clones, saved resources, datagrams, save games). Writing past
// the end grows it with zero bytes; the size is the high-water mark of everything written.
#pragma once

#include "IO/MXIOStream.h"

#include <vector>

class MXIOStream_MemoryDynamic : public MXIOStream
{
    MX_DECLARE_TYPE(MXIOStream_MemoryDynamic)

    MXIOStream_MemoryDynamic() = default;
    ~MXIOStream_MemoryDynamic() override = default;

    bool Open(const char*, int32_t) override { return true; }
    void Close() override {}
    bool IsEOF() override { return m_uqPosition >= m_uqSize; }
    // Fatal until something has been written.
    void Seek(uint64_t position) override;
    int64_t Read(void* buffer, uint64_t length) override;
    int64_t Write(const void* buffer, uint64_t length) override;
    int64_t GetSize() override { return static_cast<int64_t>(m_uqSize); }
    int64_t Tell() override { return static_cast<int64_t>(m_uqPosition); }
    std::string GetName() override { return "MXIOStream_MemoryDynamic"; }

    // Lets decoders work on the bytes in place; GetSize() bytes are valid until the next write.
    const uint8_t* GetBuffer() const { return m_aBuffer.data(); }

private:
    uint64_t m_uqPosition = 0;
    uint64_t m_uqSize = 0;
    std::vector<uint8_t> m_aBuffer;
};
