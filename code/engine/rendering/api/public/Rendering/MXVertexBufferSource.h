// Vertex layouts: where each of the fixed vertex components lies in a vertex and in which element format.
// The same components number the vertex streams: bit n of a stream mask stands for one component, and a
// pass records the streams its vertex stage reads. A back end binds a component when its bit is set in
// both the requested streams and the pass's mask and the component is present.
#pragma once

#include "Reflection/MXReflectedDataType.h"

#include <cstdint>

// Element formats; the comment names the element each code denotes.
enum eVertexElementFormat : int32_t
{
    VERTEX_FORMAT_SINT8x4 = 0,   // four signed 8-bit integers
    VERTEX_FORMAT_UINT8x4 = 1,   // four unsigned 8-bit integers
    VERTEX_FORMAT_SNORM8x4 = 2,  // four signed normalised 8-bit values
    VERTEX_FORMAT_UNORM8x4 = 3,  // four unsigned normalised 8-bit values (colours)
    VERTEX_FORMAT_FLOAT32x4 = 4, // four 32-bit floats
    VERTEX_FORMAT_FLOAT32x3 = 5,
    VERTEX_FORMAT_FLOAT32x2 = 6,
    VERTEX_FORMAT_FLOAT32x1 = 7,
    VERTEX_FORMAT_SNORM16x2 = 8,
    VERTEX_FORMAT_UINT16x2 = 9,
    VERTEX_FORMAT_FLOAT16x2 = 10,
    VERTEX_FORMAT_NONE = 11, // no format
    VERTEX_FORMAT_FLOAT16x4 = 12,
    VERTEX_FORMAT_FLOAT11_11_10 = 13, // three packed floats of 11, 11 and 10 bits
};
inline constexpr int32_t kVertexElementFormatCount = 14;

// Bytes of one element of the format; 0 for "no format" and codes outside the table.
uint32_t MXGetVertexElementSize(int32_t format);

// Stream bits of the components.
enum eVertexStream : uint32_t
{
    VERTEX_STREAM_POSITION = 0x1,
    VERTEX_STREAM_NORMAL = 0x2,
    VERTEX_STREAM_TANGENT = 0x4,
    VERTEX_STREAM_BITANGENT = 0x8,
    VERTEX_STREAM_COLOR = 0x10,
    VERTEX_STREAM_UV0 = 0x20, // set n is VERTEX_STREAM_UV0 << n
};
inline constexpr uint32_t kVertexStreamCount = 13;
inline constexpr uint32_t kVertexUVSetCount = 8;

// One table for the shader cooker and the binding: the input semantic of each stream bit (texture
// coordinate sets share "TEXCOORD" with their set as the semantic index). Cooker and binder must name the
// bitangent the same way or its stream never reaches a shader.
struct tVertexStreamSemantic
{
    const char* m_szSemantic;
    uint32_t m_ulSemanticIndex;
};
tVertexStreamSemantic MXGetVertexStreamSemantic(uint32_t ulBit);
// The stream bit of an input semantic (case-blind, as shader semantics are; "BINORMAL" is the bitangent
// too); 0 for "SV_VertexID" and
// false for a semantic that no stream has.
[[nodiscard]] bool MXFindVertexStreamBit(const char* szSemantic, uint32_t ulSemanticIndex, uint32_t& ulMask);

class MXVertexBufferSource_tVertexComponent
{
    MX_DECLARE_REFLECTED_TYPE(MXVertexBufferSource_tVertexComponent)

    static constexpr uint16_t kAbsent = 0xFFFF;

    bool IsPresent() const { return m_usOffset != kAbsent; }

    uint16_t m_usOffset = kAbsent;            // bytes from the start of the vertex; 0 is a valid offset
    int32_t m_size = VERTEX_FORMAT_FLOAT32x4; // an eVertexElementFormat code
};

class MXVertexBufferSource_tVertexDeclaration
{
    MX_DECLARE_REFLECTED_TYPE(MXVertexBufferSource_tVertexDeclaration)

    MXVertexBufferSource_tVertexDeclaration() = default;

    // The component of a stream bit (exactly one bit set), or null.
    MXVertexBufferSource_tVertexComponent* GetStreamComponent(uint32_t ulBit);
    const MXVertexBufferSource_tVertexComponent* GetStreamComponent(uint32_t ulBit) const;
    // The stream bits that would bind: requested, read by the pass and present.
    uint32_t GetBoundStreams(uint32_t ulRequested, uint32_t ulPassStreamMask) const;

    uint16_t m_usVertexStride = 0;
    MXVertexBufferSource_tVertexComponent m_position;
    MXVertexBufferSource_tVertexComponent m_uv[kVertexUVSetCount];
    MXVertexBufferSource_tVertexComponent m_normal;
    MXVertexBufferSource_tVertexComponent m_tangent;
    MXVertexBufferSource_tVertexComponent m_bitangent;
    MXVertexBufferSource_tVertexComponent m_color;
};
