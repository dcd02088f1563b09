#include "IO/MXIOStream.h"
#include "ResourceSystem/MXRawCache.h"

#include <cstdint>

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

tRawCacheBytes MXTakeRawCacheBytes(MXIOStream& stream, uint64_t& size)
{
    size = 0;
    const int64_t total = stream.GetSize();
    const int64_t position = stream.Tell();
    if (total < 0 || position < 0 || position >= total)
        return nullptr;
    const auto length = static_cast<uint64_t>(total - position);
    // One block filled by one read, not a mapping: releasing a block this large also lifts the allocator's
    // threshold for fresh mappings, which the renderer's large buffers, made on the main thread meanwhile,
    // would otherwise pay for in page faults. A short read refuses the whole.
    std::shared_ptr<uint8_t[]> bytes(new uint8_t[length]);
    if (stream.Read(bytes.get(), length) != static_cast<int64_t>(length))
        return nullptr;
    size = length;
    return bytes;
}

MXRawCacheReader::MXRawCacheReader(MXIOStream* stream)
{
    if (stream)
        m_pBytes = MXTakeRawCacheBytes(*stream, m_uqSize);
    m_bFailed = !m_pBytes;
}

bool MXRawCacheReader::ReadU32(uint32_t& value)
{
    if (m_bFailed || Remaining() < 4)
        return !(m_bFailed = true);
    const uint8_t* bytes = Here();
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
    text.assign(reinterpret_cast<const char*>(Here()), length);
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
    // Checked before the entry points anywhere: a damaged length never reaches past the file's bytes.
    if (entry.m_ulDataLength > Remaining())
        return !(m_bFailed = true);
    // Shares the file's bytes rather than copying them out.
    entry.m_pData = tRawCacheBytes(m_pBytes, Here());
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
