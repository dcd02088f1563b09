/*
 * Maps between the ways of naming a vertex stream: bit index, stream mask, shader semantic and
 * component of a vertex declaration. Indices 0 to 4 are the named streams, and those from 5 up are
 * UV sets. MXFindVertexStreamBit turns a shader input into a mask, and GetBoundStreams narrows a
 * requested mask to the streams that the pass uses and the declaration has. The declaration is
 * also described to the reflection system here.
 */
#include "Rendering/MXVertexBufferSource.h"

#include "Reflection/MXReflectionDeclaration.h"

#include <strings.h>

// Gives the bytes per element. A format out of range, negative ones included, gives 0, and so does
// index 11 of the table.
uint32_t MXGetVertexElementSize(int32_t format)
{
    static constexpr uint32_t s_aulSizes[kVertexElementFormatCount] = {4, 4, 4, 4, 16, 12, 8,
                                                                       4, 4, 4, 4, 0,  8,  4};
    return format >= 0 && format < kVertexElementFormatCount ? s_aulSizes[format] : 0;
}

namespace
{
constexpr const char* kStreamSemantics[5] = {"POSITION", "NORMAL", "TANGENT", "BITANGENT", "COLOR"};
constexpr uint32_t kFirstUVBit = 5;
} // namespace

tVertexStreamSemantic MXGetVertexStreamSemantic(uint32_t ulBit)
{
    MXCheck(ulBit < kVertexStreamCount, "Vertex stream bit %u out of range", ulBit);
    if (ulBit < kFirstUVBit)
        return {kStreamSemantics[ulBit], 0};
    // Bit 7, for example, gives TEXCOORD with index 2.
    return {"TEXCOORD", ulBit - kFirstUVBit};
}

bool MXFindVertexStreamBit(const char* szSemantic, uint32_t ulSemanticIndex, uint32_t& ulMask)
{
    ulMask = 0;
    if (!szSemantic)
        return false;
    // This is success with an empty mask: the vertex id is generated by the GPU and needs no
    // stream. Callers must therefore test the result and not the mask to spot an unknown semantic.
    if (strcasecmp(szSemantic, "SV_VertexID") == 0)
        return true;
    // Shaders name the bitangent either way; both must reach the one stream.
    if (strcasecmp(szSemantic, "BINORMAL") == 0)
    {
        ulMask = VERTEX_STREAM_BITANGENT;
        return true;
    }
    for (uint32_t bit = 0; bit < kFirstUVBit; ++bit)
    {
        if (strcasecmp(szSemantic, kStreamSemantics[bit]) == 0)
        {
            // Relies on kStreamSemantics being in the order of the stream bits: NORMAL, at index
            // 1, gives mask 2.
            ulMask = 1u << bit;
            return true;
        }
    }
    if (strcasecmp(szSemantic, "TEXCOORD") == 0 && ulSemanticIndex < kVertexUVSetCount)
    {
        ulMask = static_cast<uint32_t>(VERTEX_STREAM_UV0) << ulSemanticIndex;
        return true;
    }
    return false;
}

MX_IMPLEMENT_REFLECTED_TYPE(MXVertexBufferSource_tVertexComponent, declaration)
{
    // A plain 4-byte code: the formats have no name table.
    MX_MEMBER(declaration, m_usOffset);
    MX_MEMBER(declaration, m_size, REFLECTED_ENUM);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXVertexBufferSource_tVertexDeclaration, declaration)
{
    using tClass = MXVertexBufferSource_tVertexDeclaration;
    MXReflectedDataType* component = MXVertexBufferSource_tVertexComponent::GetReflectedDataType();
    MX_MEMBER(declaration, m_usVertexStride);
    MX_MEMBER(declaration, m_position);
    static constexpr const char* kUVNames[kVertexUVSetCount] = {"m_uv[0]", "m_uv[1]", "m_uv[2]", "m_uv[3]",
                                                                "m_uv[4]", "m_uv[5]", "m_uv[6]", "m_uv[7]"};
    const uint32_t firstUV = static_cast<uint32_t>(MXGetMemberOffset<tClass>(&tClass::m_uv));
    // Each UV set becomes a member of its own, named from kUVNames; set 3 lies three component
    // sizes past firstUV.
    for (uint32_t set = 0; set < kVertexUVSetCount; ++set)
        declaration.GetBuilder().AddMember(
            REFLECTED_NESTED, 0, component, kUVNames[set],
            firstUV + set * static_cast<uint32_t>(sizeof(MXVertexBufferSource_tVertexComponent)),
            sizeof(MXVertexBufferSource_tVertexComponent), nullptr);
    MX_MEMBER(declaration, m_normal);
    MX_MEMBER(declaration, m_tangent);
    MX_MEMBER(declaration, m_bitangent);
    MX_MEMBER(declaration, m_color);
}

// ulBit is a mask here, not the index that MXGetVertexStreamSemantic takes. Zero, or several bits
// together, matches no stream and gives null.
const MXVertexBufferSource_tVertexComponent*
MXVertexBufferSource_tVertexDeclaration::GetStreamComponent(uint32_t ulBit) const
{
    switch (ulBit)
    {
    case VERTEX_STREAM_POSITION:
        return &m_position;
    case VERTEX_STREAM_NORMAL:
        return &m_normal;
    case VERTEX_STREAM_TANGENT:
        return &m_tangent;
    case VERTEX_STREAM_BITANGENT:
        return &m_bitangent;
    case VERTEX_STREAM_COLOR:
        return &m_color;
    default:
        for (uint32_t set = 0; set < kVertexUVSetCount; ++set)
        {
            if (ulBit == (static_cast<uint32_t>(VERTEX_STREAM_UV0) << set))
                return &m_uv[set];
        }
        return nullptr;
    }
}

MXVertexBufferSource_tVertexComponent*
MXVertexBufferSource_tVertexDeclaration::GetStreamComponent(uint32_t ulBit)
{
    // Without as_const the call would pick this overload again and recurse without end.
    return const_cast<MXVertexBufferSource_tVertexComponent*>(std::as_const(*this).GetStreamComponent(ulBit));
}

uint32_t MXVertexBufferSource_tVertexDeclaration::GetBoundStreams(uint32_t ulRequested,
                                                                  uint32_t ulPassStreamMask) const
{
    uint32_t bound = 0;
    for (uint32_t bit = 0; bit < kVertexStreamCount; ++bit)
    {
        const uint32_t mask = 1u << bit;
        // The component is used without a null test, so each index below kVertexStreamCount needs
        // one in GetStreamComponent. A request of 0b111 with a pass mask of 0b101 and the third
        // stream absent binds 0b001.
        if ((ulRequested & ulPassStreamMask & mask) && GetStreamComponent(mask)->IsPresent())
            bound |= mask;
    }
    return bound;
}
