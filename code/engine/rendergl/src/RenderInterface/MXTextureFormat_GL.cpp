#include "RenderGL/MXTextureFormat_GL.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <iterator>

namespace
{
constexpr tTextureFormatGL kNone{};

// The UINT formats become integer textures; both 24-bit depth formats share one storage, sampled as depth.
constexpr tTextureFormatGL kFormats[] = {
    kNone,                                                             // FORMAT_RGB: widened on upload
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},                          // FORMAT_RGBA
    kNone,                                                             // FORMAT_BGR
    {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4},                          // FORMAT_BGRA
    {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 8, true},                 // FORMAT_DXT1
    {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 16, true},                // FORMAT_DXT3
    {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 16, true},                // FORMAT_DXT5
    kNone,                                                             // FORMAT_RGB555
    kNone,                                                             // FORMAT_RGB565
    kNone,                                                             // FORMAT_RGBA1555
    kNone,                                                             // FORMAT_RGBA4444
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1},                              // FORMAT_R8
    {GL_R16, GL_RED, GL_UNSIGNED_SHORT, 2},                            // FORMAT_R16
    {GL_R16F, GL_RED, GL_HALF_FLOAT, 2},                               // FORMAT_R16F
    {GL_R32F, GL_RED, GL_FLOAT, 4},                                    // FORMAT_R32F
    kNone,                                                             // FORMAT_G8R8
    {GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 4},                            // FORMAT_G16R16
    {GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT, 8, false, true},       // FORMAT_G32R32
    {GL_RG16F, GL_RG, GL_HALF_FLOAT, 4},                               // FORMAT_G16R16F
    {GL_RG32F, GL_RG, GL_FLOAT, 8},                                    // FORMAT_G32R32F
    {GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, 8, false, true}, // FORMAT_RGBA16
    {GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT, 16, false, true},  // FORMAT_RGBA32
    {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8},                           // FORMAT_RGBA16F
    {GL_RGBA32F, GL_RGBA, GL_FLOAT, 16},                               // FORMAT_RGBA32F
    {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, false, false, true,
     true}, // FORMAT_D24S8
    {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, false, false, true,
     true},                                                                       // FORMAT_D24X8
    kNone,                                                                        // FORMAT_D16
    kNone,                                                                        // FORMAT_D32
    {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4, false, false, true}, // FORMAT_D32F
    kNone,                                                                        // FORMAT_D24FS8
};
static_assert(std::size(kFormats) == FORMAT_D24FS8 + 1, "one entry per format up to the depth formats");

// Bytes per texel of formats without a device form still size the rows of data handed to uploads.
constexpr uint32_t kHostBytes[] = {3, 4, 3, 4, 8, 16, 16, 2, 2,  2, 2, 1, 2, 2, 4,
                                   2, 4, 8, 4, 8, 8,  16, 8, 16, 4, 4, 2, 4, 4, 4};
static_assert(std::size(kHostBytes) == std::size(kFormats));
} // namespace

const tTextureFormatGL& MXGetTextureFormatGL(int32_t iFormat)
{
    if (iFormat < 0 || iFormat >= static_cast<int32_t>(std::size(kFormats)))
        return kNone;
    return kFormats[iFormat];
}

bool MXIsDepthFormat(int32_t iFormat)
{
    return iFormat >= FORMAT_D24S8 && iFormat <= FORMAT_D32F;
}

namespace
{
// A mip's side; mips past the 32nd (only a damaged mip count asks for them) are one texel.
uint32_t MipSide(uint32_t ulSide, uint32_t ulMip)
{
    return std::max(1u, ulMip < 32 ? ulSide >> ulMip : 0u);
}
} // namespace

uint32_t MXGetTextureRowPitch(int32_t iFormat, uint32_t ulWidth, uint32_t ulMip)
{
    const uint32_t v = MipSide(ulWidth, ulMip);
    if (iFormat == FORMAT_DXT1)
        return std::max(8u, (v + 3) / 4 * 8);
    if (iFormat == FORMAT_DXT3 || iFormat == FORMAT_DXT5)
        return std::max(16u, (v + 3) / 4 * 16);
    const uint32_t bytes =
        iFormat >= 0 && iFormat < static_cast<int32_t>(std::size(kHostBytes)) ? kHostBytes[iFormat] : 0;
    return v * bytes;
}

uint32_t MXGetTextureRowCount(int32_t iFormat, uint32_t ulHeight, uint32_t ulMip)
{
    const uint32_t rows = MipSide(ulHeight, ulMip);
    // Whole block rows: 27 rows are 7 block rows, a 2-row mip is one.
    if (iFormat >= FORMAT_DXT1 && iFormat <= FORMAT_DXT5)
        return (rows + 3) / 4;
    return rows;
}
