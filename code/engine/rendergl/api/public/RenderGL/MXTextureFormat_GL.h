// How each engine texture format lives on the GL device: storage format, the client format and type of
// uploads, and the bytes that make up row pitches. Formats without a device form must not reach textures.
#pragma once

#include "Rendering/MXTextureFormat.h"

#include <cstdint>

struct tTextureFormatGL
{
    uint32_t m_uInternalFormat = 0; // 0: no device form
    uint32_t m_uFormat = 0;         // client format of uploads and clears
    uint32_t m_uType = 0;           // client type of uploads
    uint32_t m_ulBytesPerTexel = 0; // bytes per 4x4 block for block-compressed formats
    bool m_bCompressed = false;
    bool m_bInteger = false; // sampled through integer samplers
    bool m_bDepth = false;   // a depth (and maybe stencil) target
    bool m_bStencil = false;
};

// The entry of a format; formats outside 0..29 give the empty entry.
const tTextureFormatGL& MXGetTextureFormatGL(int32_t iFormat);
bool MXIsDepthFormat(int32_t iFormat);

// Bytes of one row of mip m (one block row for compressed formats).
uint32_t MXGetTextureRowPitch(int32_t iFormat, uint32_t ulWidth, uint32_t ulMip);
// Rows of mip m (block rows for compressed formats).
uint32_t MXGetTextureRowCount(int32_t iFormat, uint32_t ulHeight, uint32_t ulMip);
