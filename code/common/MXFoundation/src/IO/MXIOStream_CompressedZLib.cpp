#include "IO/MXIOStream_CompressedZLib.h"

#include "Foundation/MXError.h"

#include <algorithm>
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
// Compressed input is inflated from the wrapped stream in pieces of this size.
constexpr uint64_t kInputChunk = 64 * 1024;

bool BeginsWithSignature(const void* buffer, uint64_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    return length >= 3 && bytes[0] == 0x1F && bytes[1] == 0x8B && bytes[2] == 0x08;
}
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
    // A Read of 0 bytes cannot report damage, so a member claiming to hold nothing (as zero padding or
    // an empty second member behind the real one does) is checked here, where -1 can say so.
    if (stored == 0)
    {
        const char* problem = nullptr;
        const bool whole = InflateMember(nullptr, 0, problem);
        m_pWrapped->Seek(static_cast<uint64_t>(position));
        if (!whole)
        {
            ReportDamaged(problem);
            return -1;
        }
    }
    m_uqUncompressedSize = stored;
    return static_cast<int64_t>(stored);
}

bool MXIOStream_CompressedZLib::InflateMember(void* output, uint64_t length, const char*& problem)
{
    const int64_t compressedSize = m_pWrapped->GetSize();
    if (compressedSize < kMinimumMemberSize || static_cast<uint64_t>(compressedSize) > kLargestMember)
    {
        problem = "unsupported compressed size";
        return false;
    }
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
    {
        problem = "decompression cannot start";
        return false;
    }
    uint8_t none = 0; // zlib wants an output address even for no output
    stream.next_out = length ? static_cast<Bytef*>(output) : &none;
    stream.avail_out = static_cast<uInt>(length);
    std::unique_ptr<uint8_t[]> chunk(new uint8_t[kInputChunk]);
    uint64_t remaining = static_cast<uint64_t>(compressedSize);
    m_pWrapped->Seek(0);
    int result = Z_OK;
    problem = "the compressed data is corrupt";
    while (result == Z_OK)
    {
        if (stream.avail_in == 0)
        {
            if (remaining == 0)
                break; // the data ends inside the member
            const uint64_t piece = std::min(remaining, kInputChunk);
            if (m_pWrapped->Read(chunk.get(), piece) != static_cast<int64_t>(piece))
            {
                problem = "the compressed data cannot be read";
                break;
            }
            remaining -= piece;
            stream.next_in = chunk.get();
            stream.avail_in = static_cast<uInt>(piece);
        }
        // Output that does not fit makes no progress and ends the loop with Z_BUF_ERROR.
        result = inflate(&stream, Z_NO_FLUSH);
    }
    const bool trailing = result == Z_STREAM_END && (stream.avail_in != 0 || remaining != 0);
    inflateEnd(&stream);
    // One member that fills the output exactly and nothing behind it: anything else is not a file this
    // stream wrote, and gzip itself would not read it as one either.
    if (trailing)
        problem = "data after the gzip member";
    return result == Z_STREAM_END && !trailing && stream.avail_out == 0;
}

int64_t MXIOStream_CompressedZLib::Read(void* buffer, uint64_t length)
{
    if (m_bPassThrough)
        return m_pWrapped->Read(buffer, length);
    if (m_bDamaged)
        return 0;
    if (length != m_uqUncompressedSize)
        MXFatal("Cannot currently decompress partial streams for now");

    const char* problem = nullptr;
    if (!InflateMember(buffer, length, problem))
    {
        ReportDamaged(problem);
        return 0;
    }
    return static_cast<int64_t>(length);
}

int64_t MXIOStream_CompressedZLib::WriteMember(const void* member, uint64_t size, uint64_t length)
{
    // The caller gave length bytes; all of them were taken only when the whole member is stored.
    const int64_t written = m_pWrapped->Write(member, size);
    return written == static_cast<int64_t>(size) ? static_cast<int64_t>(length)
                                                 : std::min<int64_t>(written, 0);
}

int64_t MXIOStream_CompressedZLib::Write(const void* buffer, uint64_t length)
{
    if (m_pWrapped->Tell() != 0)
        MXFatal("Can only write the whole stream in one call for now");
    // Plain content that begins with the signature would be read back as a (damaged) member.
    const bool looksCompressed = BeginsWithSignature(buffer, length);
    // The stored size is 32-bit: larger content could not be read back compressed, so it stays plain.
    if (length >= kLargestMember)
    {
        if (looksCompressed)
        {
            MXWarning("Cannot store '%s': content of 4 GiB or more that begins like a gzip member",
                      m_pWrapped->GetName().c_str());
            return -1;
        }
        m_bPassThrough = true;
        return m_pWrapped->Write(buffer, length);
    }

    // Level 9 into no more room than the content itself; level 0 (stored blocks) always fits its bound.
    auto deflateInto = [&](int level, std::unique_ptr<uint8_t[]>& output, uLong& outputSize)
    {
        z_stream stream{};
        if (deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return false;
        uLong room =
            level == 0 ? deflateBound(&stream, static_cast<uLong>(length)) : static_cast<uLong>(length);
        output.reset(new uint8_t[room ? room : 1]);
        stream.next_in = static_cast<Bytef*>(const_cast<void*>(buffer));
        stream.avail_in = static_cast<uInt>(length);
        stream.next_out = output.get();
        stream.avail_out = static_cast<uInt>(room);
        const int result = deflate(&stream, Z_FINISH);
        outputSize = stream.total_out;
        deflateEnd(&stream);
        return result == Z_STREAM_END;
    };
    std::unique_ptr<uint8_t[]> output;
    uLong compressedSize = 0;
    if (deflateInto(9, output, compressedSize))
        return WriteMember(output.get(), compressedSize, length);
    if (!looksCompressed)
    {
        m_bPassThrough = true;
        return m_pWrapped->Write(buffer, length);
    }
    if (deflateInto(0, output, compressedSize))
        return WriteMember(output.get(), compressedSize, length);
    MXWarning("Cannot store '%s': compression failed", m_pWrapped->GetName().c_str());
    return -1;
}
