// Stores the whole content of another stream as one gzip member, or passes it through unchanged when the
// stream does not begin with the gzip signature 1F 8B 08. Transfers are whole-stream only: one Write of
// everything at position 0, or GetSize followed by one Read of exactly that many bytes. Content that does
// not get smaller (or is 4 GiB or more) is stored plain, so writing never makes a file larger.
//
// Compressed input is untrusted: a damaged member (too short, a stored size the data cannot hold, a bad
// checksum) is a warning, GetSize answers -1 and Read answers 0; nothing is allocated from its stored size.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "IO/MXIOStream.h"

class MXIOStream_CompressedZLib : public MXIOStream
{
public:
    explicit MXIOStream_CompressedZLib(MXIOStream* wrapped);
    ~MXIOStream_CompressedZLib() override = default;

    // GetType stays that of MXIOStream: the class is not registered by name.
    bool Open(const char* path, int32_t mode) override;
    void Close() override { m_pWrapped->Close(); }
    bool IsEOF() override { return m_pWrapped->IsEOF(); }
    void Seek(uint64_t position) override;
    int64_t Read(void* buffer, uint64_t length) override;
    int64_t Write(const void* buffer, uint64_t length) override;
    int64_t GetSize() override;
    int64_t Tell() override { return m_bPassThrough ? m_pWrapped->Tell() : 0; }
    std::string GetName() override { return m_pWrapped->GetName(); }

    bool IsPassThrough() const { return m_bPassThrough; }

private:
    void ReportDamaged(const char* reason);

    MXRefPtr<MXIOStream> m_pWrapped;
    bool m_bPassThrough = true;
    bool m_bDamaged = false;
    uint64_t m_uqUncompressedSize = 0;
};
