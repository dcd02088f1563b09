// "rawcache.dat": the raw files of every resource in one file, so start-up reads one file instead of
// thousands. Little-endian, no gaps:
//   u32 version (3), u32 entry count,
//   entries { u32 name length, name, u32 type-name length, type name, u32 data length, u64 stamp, data },
//   u32 name check (xor of the entries' name hashes), u32 end marker 0x12345678.
//
// The file is outside input: the reader checks every count and length against the bytes really left,
// so a truncated or damaged file is refused before anything is allocated for it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class MXIOStream;
class MXResource;

constexpr uint32_t kRawCacheVersion = 3;
constexpr uint32_t kRawCacheEndMarker = 0x12345678;
constexpr const char* kRawCacheFileName = "rawcache.dat";

// h = ((h >> 25) + c) ^ (h * 65) over the name's bytes taken as signed.
uint32_t MXRawCacheNameHash(std::string_view name);

// One entry as read; the loader threads release the data once it is loaded.
struct MXRawCacheEntry
{
    uint64_t m_uqStamp = 0;
    std::string m_strName;
    std::string m_strTypeName;
    MXResource* m_pResource = nullptr; // none until found or created
    uint32_t m_ulDataLength = 0;
    std::unique_ptr<uint8_t[]> m_pData;
};

// Reads the fields in file order. Every call answers false, and reads nothing further, once the stream
// holds fewer bytes than the field claims.
class MXRawCacheReader
{
public:
    explicit MXRawCacheReader(MXIOStream* stream);

    // False for an unreadable size or a file too short for its header.
    bool ReadVersion(uint32_t& version);
    // The count is refused (and set to 0) when the entries could not fit in the bytes left.
    bool ReadEntryCount(uint32_t& count);
    bool ReadEntry(MXRawCacheEntry& entry);
    // The name check, then the end marker, which must be the file's last bytes.
    bool ReadTrailer(uint32_t& nameCheck);

private:
    bool ReadU32(uint32_t& value);
    bool ReadU64(uint64_t& value);
    bool ReadText(std::string& text);
    uint64_t Remaining() const { return m_uqSize - m_uqPosition; }

    MXIOStream* m_pStream;
    uint64_t m_uqSize = 0;
    uint64_t m_uqPosition = 0;
    bool m_bFailed = false;
};

// The writer's side: one entry, and the header and trailer around them.
void MXWriteRawCacheHeader(MXIOStream& stream, uint32_t count);
void MXWriteRawCacheEntry(MXIOStream& stream, std::string_view name, std::string_view typeName,
                          uint64_t stamp, const uint8_t* data, uint32_t length);
void MXWriteRawCacheTrailer(MXIOStream& stream, uint32_t nameCheck);
