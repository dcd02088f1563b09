// DDS files written byte by byte from the format's layout: the 4-byte magic, then the header fields at
// their offsets, then the pixel data.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Describes one DDS test file. A test takes a preset from Compressed or Rgb, may change single
// fields to make an odd or broken header, and then asks for the bytes. Nothing is checked here, so
// contradictory values are written as they are.
struct tDDSFile
{
    uint32_t m_ulWidth = 4;
    uint32_t m_ulHeight = 4;
    uint32_t m_ulMipCount = 0;
    uint32_t m_ulFlags = 0;
    // Not owned. If set, it must point to at least four characters; null leaves the code field
    // zero.
    const char* m_szFourCC = nullptr;
    uint32_t m_aulMasks[4] = {};
    uint32_t m_ulCaps2 = 0;

    // The first four are pixel format flags and go into m_ulFlags; kCubeMap belongs in m_ulCaps2.
    static constexpr uint32_t kFourCC = 0x4, kRGB = 0x40, kAlphaPixels = 0x1, kLuminance = 0x20000,
                              kCubeMap = 0x200;

    static tDDSFile Compressed(const char* fourCC, uint32_t width, uint32_t height, uint32_t mips)
    {
        tDDSFile file;
        file.m_ulWidth = width, file.m_ulHeight = height, file.m_ulMipCount = mips;
        file.m_ulFlags = kFourCC, file.m_szFourCC = fourCC;
        return file;
    }
    static tDDSFile Rgb(uint32_t width, uint32_t height, uint32_t mips, bool alpha, uint32_t red,
                        uint32_t green, uint32_t blue, uint32_t alphaMask)
    {
        tDDSFile file;
        file.m_ulWidth = width, file.m_ulHeight = height, file.m_ulMipCount = mips;
        file.m_ulFlags = kRGB | (alpha ? kAlphaPixels : 0);
        file.m_aulMasks[0] = red, file.m_aulMasks[1] = green, file.m_aulMasks[2] = blue;
        file.m_aulMasks[3] = alphaMask;
        return file;
    }

    std::vector<uint8_t> Header() const
    {
        // 128 bytes are the magic plus a header of 124, the size stored at offset 4. Starting from
        // zeros leaves unset fields zero.
        std::vector<uint8_t> bytes(128, 0);
        std::memcpy(bytes.data(), "DDS ", 4);
        Put(bytes, 4, 124);
        // The format stores height before width.
        Put(bytes, 12, m_ulHeight);
        Put(bytes, 16, m_ulWidth);
        Put(bytes, 28, m_ulMipCount);
        // Size of the nested pixel format block, which starts here.
        Put(bytes, 76, 32);
        Put(bytes, 80, m_ulFlags);
        if (m_szFourCC)
            std::memcpy(bytes.data() + 84, m_szFourCC, 4);
        // Red, green, blue and alpha land at offsets 92, 96, 100 and 104.
        for (uint32_t channel = 0; channel < 4; ++channel)
            Put(bytes, 92 + 4 * channel, m_aulMasks[channel]);
        Put(bytes, 112, m_ulCaps2);
        return bytes;
    }
    // The header followed by `dataBytes` bytes counting up from `first`.
    std::vector<uint8_t> WithData(std::size_t dataBytes, uint8_t first = 0) const
    {
        std::vector<uint8_t> bytes = Header();
        // The cast wraps at 256: with `first` at 250, the seventh byte is 0.
        for (std::size_t at = 0; at < dataBytes; ++at)
            bytes.push_back(static_cast<uint8_t>(first + at));
        return bytes;
    }

    // Writes the lowest byte first on any host, so 0x0300 becomes 00 03 00 00. The four bytes must
    // already exist.
    static void Put(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes[offset + shift / 8] = static_cast<uint8_t>(value >> shift);
    }
};
