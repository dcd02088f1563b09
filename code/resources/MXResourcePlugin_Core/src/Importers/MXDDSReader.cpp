/*
 * Turns the bytes of a DDS stream into per-face lists of mips. MXReadDDSHeader consumes the
 * fixed-size header and settles format, face count, mip count and masks; MXReadDDSFaces then reads
 * on from where the stream stands, so the two are called in that order on the same stream.
 * tDDSHeader carries what the second needs from the first. MipBytes supplies the sizes both for
 * the check against the stream and for the reads, and Reorder works on a mip only after its stored
 * bytes are in.
 */
#include "Importers/MXDDSReader.h"

#include "Foundation/MXError.h"
#include "IO/MXIOStream.h"

#include <algorithm>
#include <bit>
#include <string>

namespace
{
constexpr uint32_t kFlagAlphaPixels = 0x1;
constexpr uint32_t kFlagAlpha = 0x2;
constexpr uint32_t kFlagFourCC = 0x4;
constexpr uint32_t kFlagRGB = 0x40;
constexpr uint32_t kFlagLuminance = 0x20000;
constexpr uint32_t kCaps2CubeMap = 0x200;

constexpr uint32_t FourCC(const char (&code)[5])
{
    // The first letter lands in the lowest byte, the same order DDSReaderReadU32 gives, so the two
    // values compare directly: "DXT1" becomes 0x31545844.
    return static_cast<uint32_t>(static_cast<uint8_t>(code[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(code[3])) << 24;
}

uint32_t DDSReaderReadU32(const uint8_t* bytes, std::size_t offset)
{
    // Each byte is widened to unsigned before the shift; a plain byte would be promoted to int,
    // and 24 bits up could reach its sign bit. Going byte by byte also makes the result
    // independent of host byte order and alignment.
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

uint8_t Channel(uint32_t value, uint32_t mask)
{
    // countr_zero(0) is 32, and shifting a 32-bit value by 32 is undefined, so an absent channel
    // leaves here as 0.
    if (mask == 0)
        return 0;
    return static_cast<uint8_t>((value & mask) >> std::countr_zero(mask));
}

uint32_t BytesPerPixel(tTextureFormat format)
{
    switch (format)
    {
    case FORMAT_R8:
        return 1;
    case FORMAT_G8R8:
        return 2;
    case FORMAT_RGBA:
        return 4;
    default:
        return 3;
    }
}

// Each mip is sized from its own sides, as encoders write them: block formats in whole 4x4 blocks (a 2x1
// mip is one block), the others in whole pixels. Wide: two 32-bit sides times four overflow 64 bits.
unsigned __int128 MipBytes(const tDDSHeader& header, uint32_t mip)
{
    // mip < 32: the chain is clamped to the larger side's bits.
    const uint32_t width = std::max<uint32_t>(1, header.m_ulWidth >> mip);
    // The lower bound of 1 matters for long images: 8x2 at mip 2 is 2x1, not 2x0.
    const uint32_t height = std::max<uint32_t>(1, header.m_ulHeight >> mip);
    if (header.m_bBlockCompressed)
    {
        // The 3 is added in 64 bits so that a side near the 32-bit limit does not wrap. A 5x3 DXT1
        // mip is 2 by 1 blocks of 8 bytes, 16 in all.
        const unsigned __int128 blocks =
            static_cast<unsigned __int128>((width + 3ull) / 4) * ((height + 3ull) / 4);
        return blocks * header.m_ulBlockSize;
    }
    return static_cast<unsigned __int128>(width) * height * BytesPerPixel(header.m_eFormat);
}

// Rewrites the mip's pixels in red, green, blue(, alpha) byte order; three-byte pixels grow to four.
void Reorder(const tDDSHeader& header, MXArray<uint8_t>& data)
{
    const uint32_t* masks = header.m_aulMasks;
    if (header.m_ulPixelBytes == 4)
    {
        for (std::size_t at = 0; at + 4 <= data.size(); at += 4)
        {
            // The whole pixel is read before its bytes are overwritten, which is what allows
            // working in place. Bytes 10 20 30 40 (hex) give 0x40302010; with red mask 0xFF0000,
            // green 0xFF00, blue 0xFF and alpha 0xFF000000 they become 30 20 10 40.
            const uint32_t value = DDSReaderReadU32(data.data(), at);
            for (uint32_t channel = 0; channel < 4; ++channel)
                data[at + channel] = Channel(value, masks[channel]);
        }
        return;
    }
    const std::size_t pixels = data.size() / 3;
    MXArray<uint8_t> widened;
    // The output is longer than the input, so writing in place would overwrite pixels not yet
    // read.
    widened.resize(pixels * 4);
    for (std::size_t pixel = 0; pixel < pixels; ++pixel)
    {
        const std::size_t at = pixel * 3;
        const uint32_t value = static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
                               static_cast<uint32_t>(data[at + 2]) << 16;
        for (uint32_t channel = 0; channel < 3; ++channel)
            widened[pixel * 4 + channel] = Channel(value, masks[channel]);
        widened[pixel * 4 + 3] = 0xFF;
    }
    data = std::move(widened);
}
} // namespace

bool MXReadDDSHeader(MXIOStream* stream, tDDSHeader& header)
{
    uint8_t bytes[tDDSHeader::kSize] = {};
    // Taken before the null test because the warning below needs a name even when there is no
    // stream.
    const std::string name = stream ? stream->GetName() : std::string();
    if (!stream || stream->Read(bytes, sizeof(bytes)) != static_cast<int64_t>(sizeof(bytes)))
    {
        MXWarning("Texture file %s is shorter than a DDS header", name.c_str());
        return false;
    }
    // Clears whatever the caller left in the header. A short read returns before this and leaves
    // the header as it was; the later failures leave it partly filled.
    header = tDDSHeader();
    header.m_ulHeight = DDSReaderReadU32(bytes, 12);
    header.m_ulWidth = DDSReaderReadU32(bytes, 16);
    const uint32_t mipCount = DDSReaderReadU32(bytes, 28);
    const uint32_t flags = DDSReaderReadU32(bytes, 80);
    const uint32_t fourCC = DDSReaderReadU32(bytes, 84);
    for (uint32_t channel = 0; channel < 4; ++channel)
        header.m_aulMasks[channel] = DDSReaderReadU32(bytes, 92 + 4 * channel);
    const uint32_t caps2 = DDSReaderReadU32(bytes, 112);
    if (header.m_ulWidth == 0 || header.m_ulHeight == 0)
    {
        MXWarning("Texture file %s has no pixels (%ux%u)", name.c_str(), header.m_ulWidth, header.m_ulHeight);
        return false;
    }
    const bool withAlpha = (flags & (kFlagAlphaPixels | kFlagAlpha)) != 0;

    // The flags are tested in a fixed order, so a file that sets several is read as four-character
    // code first, then luminance, then RGB.
    if (flags & kFlagFourCC)
    {
        header.m_bBlockCompressed = true;
        if (fourCC == FourCC("DXT1"))
            header.m_eFormat = FORMAT_DXT1, header.m_ulBlockSize = 8;
        else if (fourCC == FourCC("DXT3"))
            header.m_eFormat = FORMAT_DXT3, header.m_ulBlockSize = 16;
        else if (fourCC == FourCC("DXT5"))
            header.m_eFormat = FORMAT_DXT5, header.m_ulBlockSize = 16;
        else
        {
            MXWarning("Texture format not handled for file %s", name.c_str());
            return false;
        }
    }
    else if (flags & kFlagLuminance)
        header.m_eFormat = withAlpha ? FORMAT_G8R8 : FORMAT_R8;
    else if (flags & kFlagRGB)
    {
        const uint32_t* masks = header.m_aulMasks;
        // Red in the lowest bits means red is the first byte in the file, which is already the
        // order wanted. The alpha mask counts only when the pixel format declares alpha.
        const bool stored = masks[0] == 0xFF && masks[1] == 0xFF00 && masks[2] == 0xFF0000;
        header.m_eFormat = withAlpha ? FORMAT_RGBA : FORMAT_RGB;
        header.m_ulPixelBytes = withAlpha ? 4 : 3;
        header.m_bReorder = withAlpha ? !(stored && masks[3] == 0xFF000000u) : !stored;
    }
    else
    {
        MXWarning("Texture format not handled for file %s", name.c_str());
        return false;
    }

    if (caps2 & kCaps2CubeMap)
    {
        header.m_eDims = TEXTUREDIMS_CUBE;
        header.m_ulFaces = 6;
    }
    // A chain ends at 1x1: more mips than that would shift the sizes past their width.
    const uint32_t fullChain =
        static_cast<uint32_t>(std::bit_width(std::max(header.m_ulWidth, header.m_ulHeight)));
    // For 256x64 the full chain is bit_width(256) = 9 mips, so a stated count of 20 becomes 9, and
    // a stated 0 becomes 1.
    header.m_ulMipCount = std::clamp<uint32_t>(mipCount, 1, std::max<uint32_t>(fullChain, 1));
    return true;
}

uint64_t MXGetDDSMipByteCount(const tDDSHeader& header, uint32_t mip)
{
    const unsigned __int128 bytes = MipBytes(header, mip);
    // Saturates instead of wrapping, so an oversized mip cannot come out as a small number.
    return bytes > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(bytes);
}

bool MXReadDDSFaces(MXIOStream* stream, const tDDSHeader& header, uint32_t faceCount,
                    MXProjectData_Core_Raw_Texture_Level* levels)
{
    // The header's sizes are checked against the file before anything is allocated.
    unsigned __int128 needed = 0;
    for (uint32_t mip = 0; mip < header.m_ulMipCount; ++mip)
        needed += MipBytes(header, mip);
    needed *= faceCount;
    // Needs a valid stream already standing behind the header, since only the bytes from the
    // current position on count. Bytes left over after the last mip are accepted.
    const int64_t size = stream->GetSize();
    const int64_t position = stream->Tell();
    if (size < 0 || position < 0 || position > size ||
        needed > static_cast<unsigned __int128>(size - position))
    {
        MXWarning("Texture file %s holds fewer bytes than its header describes", stream->GetName().c_str());
        return false;
    }

    for (uint32_t face = 0; face < faceCount; ++face)
    {
        MXArray<MXProjectData_Core_Raw_Texture_Mip>& mips = levels[face].m_aMips;
        mips.resize(header.m_ulMipCount);
        for (uint32_t mip = 0; mip < header.m_ulMipCount; ++mip)
        {
            MXArray<uint8_t>& data = mips[mip].m_aPixelData;
            const uint64_t bytes = MXGetDDSMipByteCount(header, mip);
            data.resize(static_cast<std::size_t>(bytes));
            if (stream->Read(data.data(), bytes) != static_cast<int64_t>(bytes))
            {
                MXWarning("Texture file %s could not be read whole", stream->GetName().c_str());
                // Clears the faces read so far and the one that failed; the levels after it have
                // not been touched yet.
                for (uint32_t done = 0; done <= face; ++done)
                    levels[done].m_aMips.clear();
                return false;
            }
            // Comes after the read because the byte count describes the stored pixels; widening
            // makes the array a third longer than that count.
            if (header.m_bReorder)
                Reorder(header, data);
        }
    }
    return true;
}

tTextureFormat MXGetDDSStoredFormat(const tDDSHeader& header)
{
    return header.m_bReorder && header.m_ulPixelBytes == 3 ? FORMAT_RGBA : header.m_eFormat;
}
