// Pixel formats of textures and render targets, stored as 4-byte values; the numbering is fixed by the
// stored data.
#pragma once

#include "Foundation/MXEnumConverter.h"

#include <cstdint>

// Values run implicitly from 0 (FORMAT_RGB) to 38 (FORMAT_RGBA_PVRTC_2BPP), so inserting, removing
// or reordering an entry shifts the later ones and makes stored textures read as another format.
enum tTextureFormat : int32_t
{
    FORMAT_RGB,
    FORMAT_RGBA,
    FORMAT_BGR,
    FORMAT_BGRA,
    // The DXT formats store 4x4 pixel blocks, 8 bytes each for DXT1 and 16 for DXT3 and DXT5, so
    // even a 1x1 mip takes a whole block.
    FORMAT_DXT1,
    FORMAT_DXT3,
    FORMAT_DXT5,
    FORMAT_RGB555,
    FORMAT_RGB565,
    FORMAT_RGBA1555,
    FORMAT_RGBA4444,
    FORMAT_R8,
    FORMAT_R16,
    FORMAT_R16F,
    FORMAT_R32F,
    FORMAT_G8R8,
    FORMAT_G16R16,
    FORMAT_G32R32,
    FORMAT_G16R16F,
    FORMAT_G32R32F,
    FORMAT_RGBA16,
    FORMAT_RGBA32,
    FORMAT_RGBA16F,
    FORMAT_RGBA32F,
    FORMAT_D24S8,
    FORMAT_D24X8,
    FORMAT_D16,
    FORMAT_D32,
    FORMAT_D32F,
    FORMAT_D24FS8,
    FORMAT_A2R10G10B10,
    FORMAT_A2B10G10R10,
    FORMAT_A2B10G10R10F_EDRAM,
    FORMAT_G16R16_EDRAM,
    FORMAT_A16B16G16R16_EDRAM,
    FORMAT_RGB_PVRTC_4BPP,
    FORMAT_RGBA_PVRTC_4BPP,
    FORMAT_RGB_PVRTC_2BPP,
    FORMAT_RGBA_PVRTC_2BPP,
};

template <> struct MXEnumDeclaration<tTextureFormat>
{
    // Equals the last enumerator plus one (38 + 1); a format appended to the enum must raise it
    // too.
    static constexpr int32_t kCount = 39;
    static void Declare(MXEnumConverterBase& table);
};
