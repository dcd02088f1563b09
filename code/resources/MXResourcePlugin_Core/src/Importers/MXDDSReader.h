// Reading DDS files into texture records: the 128-byte header (magic and header size are not looked at;
// no extended header), then per face the mip chain, largest first, each mip sized from its own sides
// (max(1, side >> mip)): block formats in whole 4x4 blocks, the others in whole pixels. Pixel data whose
// channel masks differ from the stored order are rewritten to red, green, blue(, alpha) bytes; three-byte
// pixels so rewritten become four-byte pixels with an opaque alpha.
#pragma once

#include "Rendering/MXProjectData_Core_Raw_Texture.h"

#include <cstdint>

class MXIOStream;

struct tDDSHeader
{
    static constexpr uint32_t kSize = 128;

    uint32_t m_ulWidth = 0;
    uint32_t m_ulHeight = 0;
    uint32_t m_ulMipCount = 1; // at least 1, at most a full chain for the larger side
    uint32_t m_ulFaces = 1;    // 6 for a cube map
    tTextureFormat m_eFormat = FORMAT_RGB;
    eTextureDims m_eDims = TEXTUREDIMS_2D;
    uint32_t m_ulBlockSize = 1;      // bytes of a 4x4 block of the block formats
    bool m_bBlockCompressed = false; // DXT formats
    bool m_bReorder = false;         // the masks differ from red, green, blue, alpha in byte order
    uint32_t m_ulPixelBytes = 0;     // of the pixels to reorder: 3 or 4
    uint32_t m_aulMasks[4] = {};     // red, green, blue, alpha
};

// Reads and checks the header. False with a warning naming the stream for a short header, a side of 0 or
// a pixel format the engine does not handle ("Texture format not handled for file %s").
bool MXReadDDSHeader(MXIOStream* stream, tDDSHeader& header);

// Byte count of a mip as stored.
uint64_t MXGetDDSMipByteCount(const tDDSHeader& header, uint32_t mip);

// Reads `faceCount` faces of every mip into levels[0 .. faceCount), which get their mips. False with a
// warning, leaving the levels empty, when the stream holds fewer bytes than that needs.
bool MXReadDDSFaces(MXIOStream* stream, const tDDSHeader& header, uint32_t faceCount,
                    MXProjectData_Core_Raw_Texture_Level* levels);

// The format of the data as read: reordered three-byte pixels are stored with four bytes.
tTextureFormat MXGetDDSStoredFormat(const tDDSHeader& header);
