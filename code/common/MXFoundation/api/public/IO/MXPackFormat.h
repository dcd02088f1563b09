// The pack file format, shared by the reader and the pack tool. All words are 32-bit; the header and the
// directory are stored in one byte order, told by the byte-order mark. Every byte of a pack is XOR-ed with
// one scramble byte, and the name table is scrambled once more by a key stream; both keys are settings.
//
// Header (52 bytes): 20 identification bytes, byte-order mark 0x01020304 at 20, reserved at 24, version
// 0x00010000 at 28, checksum at 32, entry count at 36, initial hint at 40, data start at 44, reserved at 48.
// Directory: 16-byte entries {size, offset from the data start, name field, directory field}, sorted by
// the hash of the path and then its bytes read from the end. The name and directory fields hold offsets
// into the name table in bits 0-23; their top bytes hold the high and low byte of the entry's hint.
// Name table: name records (big-endian 16-bit path hash, file name reversed, NUL) and directory strings
// (reversed, NUL); directory offset 0 means the member has no directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace MXPackFormat
{
inline constexpr uint32_t kHeaderSize = 52;
inline constexpr uint32_t kEntrySize = 16;
inline constexpr uint32_t kByteOrderMark = 0x01020304;
inline constexpr uint32_t kVersion = 0x00010000;
inline constexpr uint32_t kOffsetByteOrderMark = 20;
inline constexpr uint32_t kOffsetReserved = 24;
inline constexpr uint32_t kOffsetVersion = 28;
inline constexpr uint32_t kOffsetChecksum = 32;
inline constexpr uint32_t kOffsetCount = 36;
inline constexpr uint32_t kOffsetHint = 40;
inline constexpr uint32_t kOffsetDataStart = 44;
inline constexpr uint32_t kOffsetReservedValue = 48;
inline constexpr uint32_t kNameOffsetMask = 0x00FFFFFF;

// The keys both sides must agree on. The defaults are what shipped packs use.
struct tScrambleSettings
{
    uint8_t m_ucDataKey = 0xA5;    // XOR-ed into every byte of the file
    uint16_t m_usNameKey = 0x4B17; // seeds the name table's key stream
};

// 'A'-'Z' lower-cased, '/' turned into '\'; nothing else changes.
inline char NormalizeChar(char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<char>(c - 'A' + 'a');
    return c == '/' ? '\\' : c;
}

// h = h * 31 + c over the normalised path, modulo 2^16.
inline uint16_t HashPath(std::string_view normalisedPath)
{
    uint16_t hash = 0;
    for (char c : normalisedPath)
        hash = static_cast<uint16_t>(hash * 31u + static_cast<uint8_t>(c));
    return hash;
}

// XORs the name table with a key stream from a 16-bit generator; applying it twice restores the bytes.
// The alternative form seeds the generator with the key's bytes swapped.
inline void ScrambleNames(uint8_t* bytes, std::size_t size, uint16_t nameKey, bool alternative)
{
    uint16_t state = alternative ? static_cast<uint16_t>(nameKey << 8 | nameKey >> 8) : nameKey;
    for (std::size_t i = 0; i < size; ++i)
    {
        state = static_cast<uint16_t>(state * 0x6255u + 0x3619u);
        bytes[i] ^= static_cast<uint8_t>(state >> 8);
    }
}

// CRC-32 register (reflected 0xEDB88320) from 0xFFFFFFFF, without the final inversion; continue a running
// value by passing it back.
uint32_t UpdateChecksum(uint32_t running, const uint8_t* bytes, std::size_t size);
inline constexpr uint32_t kChecksumStart = 0xFFFFFFFF;
} // namespace MXPackFormat
