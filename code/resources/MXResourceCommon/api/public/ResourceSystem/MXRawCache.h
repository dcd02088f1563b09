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

// The bytes of a cache file in memory, shared by the reader and the entries that point into them: freed
// when the last of them lets go.
using tRawCacheBytes = std::shared_ptr<const uint8_t[]>;

// One entry as read; the loader threads release the data once it is loaded.
struct MXRawCacheEntry
{
    uint64_t m_uqStamp = 0;
    std::string m_strName;
    std::string m_strTypeName;
    MXResource* m_pResource = nullptr; // none until found or created
    uint32_t m_ulDataLength = 0;
    tRawCacheBytes m_pData; // into the file's bytes, which it keeps alive
};

// The rest of the stream (from its position) in memory in one piece, read in one call. Null, with size 0,
// when it cannot be had whole.
tRawCacheBytes MXTakeRawCacheBytes(MXIOStream& stream, uint64_t& size);

// Reads the fields in file order from bytes in memory; entries point into those bytes rather than copy
// them. Every call answers false, and reads nothing further, once fewer bytes are left than the field
// claims.
class MXRawCacheReader
{
public:
    // The rest of the stream, taken whole by MXTakeRawCacheBytes; a stream it cannot take reads as an
    // unreadable file.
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
    const uint8_t* Here() const { return m_pBytes.get() + m_uqPosition; }

    tRawCacheBytes m_pBytes;
    uint64_t m_uqSize = 0;
    uint64_t m_uqPosition = 0;
    bool m_bFailed = false;
};

// The writer's side: one entry, and the header and trailer around them.
void MXWriteRawCacheHeader(MXIOStream& stream, uint32_t count);
void MXWriteRawCacheEntry(MXIOStream& stream, std::string_view name, std::string_view typeName,
                          uint64_t stamp, const uint8_t* data, uint32_t length);
void MXWriteRawCacheTrailer(MXIOStream& stream, uint32_t nameCheck);
