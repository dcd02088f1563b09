#include "IO/MXIOStream_CompressedZLib.h"

#include "Foundation/MXError.h"

#include <cstring>
#include <memory>
#include <zlib.h>

namespace
{
// Header (10) + the shortest deflate data (2) + CRC-32 and ISIZE (8).
constexpr int64_t kMinimumMemberSize = 20;
// Deflate cannot expand a byte of input into more than 1032 bytes of output.
constexpr uint64_t kMaximumInflateRatio = 1032;
constexpr uint64_t kLargestMember = 0xFFFFFFFFull; // ISIZE and zlib's counts are 32-bit
} // namespace

MXIOStream_CompressedZLib::MXIOStream_CompressedZLib(MXIOStream* wrapped) : m_pWrapped(wrapped)
{
    if (!wrapped)
        MXFatal("Must provide valid MXIOStream for compressed ZLib");
}

bool MXIOStream_CompressedZLib::Open(const char* path, int32_t mode)
{
    m_bPassThrough = true;
    m_bDamaged = false;
    m_uqUncompressedSize = 0;
    if (!m_pWrapped->Open(path, mode))
        return false;
    uint8_t signature[4] = {};
    m_pWrapped->Read(signature, sizeof(signature));
    m_pWrapped->Seek(0);
    if (signature[0] == 0x1F && signature[1] == 0x8B && signature[2] == 0x08)
        m_bPassThrough = false;
    return true;
}

void MXIOStream_CompressedZLib::Seek(uint64_t position)
{
    if (m_bPassThrough)
        return m_pWrapped->Seek(position);
    if (position != 0)
        MXFatal("Seeking is currently not supported for compressed streams");
}

void MXIOStream_CompressedZLib::ReportDamaged(const char* reason)
{
    if (!m_bDamaged)
        MXWarning("Damaged compressed file '%s': %s", m_pWrapped->GetName().c_str(), reason);
    m_bDamaged = true;
    m_uqUncompressedSize = 0;
}

int64_t MXIOStream_CompressedZLib::GetSize()
{
    if (m_bPassThrough)
        return m_pWrapped->GetSize();
    if (m_bDamaged)
        return -1;
    if (m_uqUncompressedSize != 0)
        return static_cast<int64_t>(m_uqUncompressedSize);

    const int64_t compressedSize = m_pWrapped->GetSize();
    if (compressedSize < kMinimumMemberSize)
    {
        ReportDamaged("shorter than a gzip member");
        return -1;
    }
    const int64_t position = m_pWrapped->Tell();
    m_pWrapped->Seek(static_cast<uint64_t>(compressedSize) - 4);
    uint8_t trailer[4] = {};
    const int64_t got = m_pWrapped->Read(trailer, sizeof(trailer));
    m_pWrapped->Seek(static_cast<uint64_t>(position));
    if (got != static_cast<int64_t>(sizeof(trailer)))
    {
        ReportDamaged("the stored size cannot be read");
        return -1;
    }

    const uint64_t stored = uint64_t(trailer[0]) | uint64_t(trailer[1]) << 8 | uint64_t(trailer[2]) << 16 |
                            uint64_t(trailer[3]) << 24;
    // The stored size will size the caller's buffer: refuse one the compressed bytes cannot produce.
    if (stored > static_cast<uint64_t>(compressedSize) * kMaximumInflateRatio)
    {
        ReportDamaged("the stored size does not fit the compressed data");
        return -1;
    }
    m_uqUncompressedSize = stored;
    return static_cast<int64_t>(stored);
}

int64_t MXIOStream_CompressedZLib::Read(void* buffer, uint64_t length)
{
    if (m_bPassThrough)
        return m_pWrapped->Read(buffer, length);
    if (m_bDamaged)
        return 0;
    if (length != m_uqUncompressedSize)
        MXFatal("Cannot currently decompress partial streams for now");

    const int64_t compressedSize = m_pWrapped->GetSize();
    if (compressedSize < kMinimumMemberSize || static_cast<uint64_t>(compressedSize) > kLargestMember)
    {
        ReportDamaged("unsupported compressed size");
        return 0;
    }
    std::unique_ptr<uint8_t[]> compressed(new uint8_t[compressedSize]);
    m_pWrapped->Seek(0);
    if (m_pWrapped->Read(compressed.get(), static_cast<uint64_t>(compressedSize)) != compressedSize)
    {
        ReportDamaged("the compressed data cannot be read");
        return 0;
    }

    uint8_t none = 0; // zlib wants an output address even for no output
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
    {
        MXWarning("Cannot start decompressing '%s'", m_pWrapped->GetName().c_str());
        return 0;
    }
    stream.next_in = compressed.get();
    stream.avail_in = static_cast<uInt>(compressedSize);
    stream.next_out = length ? static_cast<Bytef*>(buffer) : &none;
    stream.avail_out = static_cast<uInt>(length);
    const int result = inflate(&stream, Z_FINISH);
    const uInt leftOver = stream.avail_in;
    inflateEnd(&stream);
    // One member and nothing behind it: anything else is not a file this stream wrote.
    if (result != Z_STREAM_END || leftOver != 0)
    {
        ReportDamaged(result == Z_STREAM_END ? "data after the gzip member"
                                             : "the compressed data is corrupt");
        return 0;
    }
    return static_cast<int64_t>(length);
}

int64_t MXIOStream_CompressedZLib::Write(const void* buffer, uint64_t length)
{
    if (m_pWrapped->Tell() != 0)
        MXFatal("Can only write the whole stream in one call for now");
    // The stored size is 32-bit: larger content could not be read back, so it stays plain.
    if (length >= kLargestMember)
    {
        m_bPassThrough = true;
        return m_pWrapped->Write(buffer, length);
    }

    std::unique_ptr<uint8_t[]> output(new uint8_t[length ? length : 1]);
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return m_pWrapped->Write(buffer, length);
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(buffer));
    stream.avail_in = static_cast<uInt>(length);
    stream.next_out = output.get();
    stream.avail_out = static_cast<uInt>(length);
    const int result = deflate(&stream, Z_FINISH);
    const uLong compressedSize = stream.total_out;
    deflateEnd(&stream);

    if (result == Z_STREAM_END)
        return m_pWrapped->Write(output.get(), compressedSize);
    m_bPassThrough = true;
    return m_pWrapped->Write(buffer, length);
}
