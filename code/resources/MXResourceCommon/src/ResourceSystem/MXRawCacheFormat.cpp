#include "IO/MXIOStream.h"
#include "ResourceSystem/MXRawCache.h"

namespace
{
// Name length, type length, data length and stamp: the least an entry takes.
constexpr uint64_t kSmallestEntry = 4 + 4 + 4 + 8;
constexpr uint64_t kTrailerSize = 8;

void WriteU32(MXIOStream& stream, uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    stream.Write(bytes, 4);
}

void WriteU64(MXIOStream& stream, uint64_t value)
{
    WriteU32(stream, static_cast<uint32_t>(value));
    WriteU32(stream, static_cast<uint32_t>(value >> 32));
}
} // namespace

uint32_t MXRawCacheNameHash(std::string_view name)
{
    uint32_t hash = 0;
    for (char c : name)
    {
        const auto value = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)));
        hash = ((hash >> 25) + value) ^ (hash * 65u);
    }
    return hash;
}

MXRawCacheReader::MXRawCacheReader(MXIOStream* stream) : m_pStream(stream)
{
    const int64_t size = stream ? stream->GetSize() : -1;
    const int64_t position = stream ? stream->Tell() : -1;
    if (size < 0 || position < 0 || position > size)
    {
        m_bFailed = true;
        return;
    }
    m_uqSize = static_cast<uint64_t>(size);
    m_uqPosition = static_cast<uint64_t>(position);
}

bool MXRawCacheReader::ReadU32(uint32_t& value)
{
    uint8_t bytes[4];
    if (m_bFailed || Remaining() < 4 || m_pStream->Read(bytes, 4) != 4)
        return !(m_bFailed = true);
    m_uqPosition += 4;
    value =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return true;
}

bool MXRawCacheReader::ReadU64(uint64_t& value)
{
    uint32_t low = 0;
    uint32_t high = 0;
    if (!ReadU32(low) || !ReadU32(high))
        return false;
    value = uint64_t(high) << 32 | low;
    return true;
}

bool MXRawCacheReader::ReadText(std::string& text)
{
    uint32_t length = 0;
    if (!ReadU32(length))
        return false;
    if (length > Remaining())
        return !(m_bFailed = true);
    text.resize(length);
    if (length && m_pStream->Read(text.data(), length) != static_cast<int64_t>(length))
        return !(m_bFailed = true);
    m_uqPosition += length;
    return true;
}

bool MXRawCacheReader::ReadVersion(uint32_t& version)
{
    return ReadU32(version);
}

bool MXRawCacheReader::ReadEntryCount(uint32_t& count)
{
    if (!ReadU32(count))
        return false;
    if (count > (Remaining() < kTrailerSize ? 0 : (Remaining() - kTrailerSize) / kSmallestEntry))
    {
        count = 0; // never a size to reserve
        return !(m_bFailed = true);
    }
    return true;
}

bool MXRawCacheReader::ReadEntry(MXRawCacheEntry& entry)
{
    if (!ReadText(entry.m_strName) || !ReadText(entry.m_strTypeName) || !ReadU32(entry.m_ulDataLength) ||
        !ReadU64(entry.m_uqStamp))
        return false;
    // Checked before the buffer exists: a damaged length never becomes a huge allocation.
    if (entry.m_ulDataLength > Remaining())
        return !(m_bFailed = true);
    // Not zeroed first: the read fills it, and a short read fails the entry.
    entry.m_pData =
        std::make_unique_for_overwrite<uint8_t[]>(entry.m_ulDataLength ? entry.m_ulDataLength : 1);
    if (entry.m_ulDataLength && m_pStream->Read(entry.m_pData.get(), entry.m_ulDataLength) !=
                                    static_cast<int64_t>(entry.m_ulDataLength))
        return !(m_bFailed = true);
    m_uqPosition += entry.m_ulDataLength;
    return true;
}

bool MXRawCacheReader::ReadTrailer(uint32_t& nameCheck)
{
    uint32_t marker = 0;
    if (!ReadU32(nameCheck) || !ReadU32(marker))
        return false;
    if (marker != kRawCacheEndMarker || Remaining() != 0)
        return !(m_bFailed = true);
    return true;
}

void MXWriteRawCacheHeader(MXIOStream& stream, uint32_t count)
{
    WriteU32(stream, kRawCacheVersion);
    WriteU32(stream, count);
}

void MXWriteRawCacheEntry(MXIOStream& stream, std::string_view name, std::string_view typeName,
                          uint64_t stamp, const uint8_t* data, uint32_t length)
{
    WriteU32(stream, static_cast<uint32_t>(name.size()));
    stream.Write(name.data(), name.size());
    WriteU32(stream, static_cast<uint32_t>(typeName.size()));
    stream.Write(typeName.data(), typeName.size());
    WriteU32(stream, length);
    WriteU64(stream, stamp);
    if (length)
        stream.Write(data, length);
}

void MXWriteRawCacheTrailer(MXIOStream& stream, uint32_t nameCheck)
{
    WriteU32(stream, nameCheck);
    WriteU32(stream, kRawCacheEndMarker);
}
