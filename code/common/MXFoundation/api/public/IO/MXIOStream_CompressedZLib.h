// Stores the whole content of another stream as one gzip member, or passes it through unchanged when the
// stream does not begin with the gzip signature 1F 8B 08. Transfers are whole-stream only: one Write of
// everything at position 0, or GetSize followed by one Read of exactly that many bytes. Write answers the
// count of content bytes taken, however many bytes were stored. Content that does not get smaller (or is
// 4 GiB or more) is stored plain, so writing never makes a file larger, except content that itself begins
// with the signature: it goes into a member of stored blocks, so that it reads back as written.
//
// Compressed input is untrusted: a damaged member (too short, a stored size the data cannot hold, a bad
// checksum, anything behind the one member) is a warning, GetSize answers -1 or Read answers 0; nothing is
// allocated from its stored size.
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
    // Inflates the wrapped stream from its start into output; true only for one whole member of exactly
    // length bytes with nothing behind it. problem names what was wrong otherwise.
    bool InflateMember(void* output, uint64_t length, const char*& problem);
    int64_t WriteMember(const void* member, uint64_t size, uint64_t length);

    MXRefPtr<MXIOStream> m_pWrapped;
    bool m_bPassThrough = true;
    bool m_bDamaged = false;
    uint64_t m_uqUncompressedSize = 0;
};
