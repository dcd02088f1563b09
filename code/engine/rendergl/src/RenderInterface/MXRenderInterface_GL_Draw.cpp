// Vertex streams through the vertex-array cache, draws, render targets through the framebuffer cache, copies.
#include "RenderGL/MXRenderInterface_GL.h"

#include "Foundation/MXError.h"
#include "RenderGL/MXTextureFormat_GL.h"
#include "Rendering/MXConstantBuffer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// Records vertex streams, an index buffer and render targets, and turns them into cached OpenGL
// vertex arrays and framebuffers for draws. SetVertexBufferStreams only notes elements and
// buffers; at the draw, EnsureStreamSet finds or builds the vertex array for that element list and
// the shader's input locations, and BindStreamsAndIndices attaches the buffers to it. A shader
// pass must be set before the streams, because its stream mask filters which slots are noted.
// Targets are also stored first and become a framebuffer in EnsureRenderTargetsBound, at once or
// on a later call. The copies at the end work on textures directly and bypass the draw path.
struct tAttributeFormat
{
    GLint m_iSize;
    GLenum m_uType;
    bool m_bNormalized;
    bool m_bInteger;
};

// Vertex element size codes; code 11 has no format.
bool AttributeFormat(int32_t iCode, tAttributeFormat& out)
{
    // Indexed directly by the code, so the order of entries is fixed: code 5 gives three floats,
    // code 8 two shorts normalized to -1..1, code 9 two unsigned shorts that stay integers.
    static constexpr tAttributeFormat kTable[] = {
        {4, GL_BYTE, false, true},        {4, GL_UNSIGNED_BYTE, false, true},
        {4, GL_BYTE, true, false},        {4, GL_UNSIGNED_BYTE, true, false},
        {4, GL_FLOAT, false, false},      {3, GL_FLOAT, false, false},
        {2, GL_FLOAT, false, false},      {1, GL_FLOAT, false, false},
        {2, GL_SHORT, true, false},       {2, GL_UNSIGNED_SHORT, false, true},
        {2, GL_HALF_FLOAT, false, false}, {0, 0, false, false},
        {4, GL_HALF_FLOAT, false, false}, {3, GL_UNSIGNED_INT_10F_11F_11F_REV, false, false},
    };
    // A size of 0 marks the hole in the table. On false the output is left as it was, so callers
    // must test the result before reading it.
    if (iCode < 0 || iCode >= static_cast<int32_t>(std::size(kTable)) || kTable[iCode].m_iSize == 0)
        return false;
    out = kTable[iCode];
    return true;
}

const MXVertexBufferSource_tVertexComponent*
ComponentOfSlot(const MXVertexBufferSource_tVertexDeclaration& decl, uint32_t ulSlot)
{
    // The declaration is asked with a one-bit mask, so slot 3 asks for 8. The result can be null,
    // which SetVertexBufferStreams tests before use.
    return decl.GetStreamComponent(1u << ulSlot);
}

uint32_t ListHash(const std::vector<MXRenderInterface_GL::tInputElement>& list)
{
    // Seeding with the length separates lists that differ only by elements whose words are zero.
    uint32_t hash = static_cast<uint32_t>(list.size());
    const uint32_t words =
        static_cast<uint32_t>(list.size() * sizeof(MXRenderInterface_GL::tInputElement) / 4);
    // The raw bytes are hashed, so two equal lists reach the same bucket only if their bytes agree
    // too, padding included.
    for (uint32_t j = 0; j < words; ++j)
    {
        uint32_t word = 0;
        std::memcpy(&word, reinterpret_cast<const uint8_t*>(list.data()) + 4 * j, 4);
        // The shift makes the order of words count, but it also drops high bits: at j = 31 only
        // the lowest bit of a word survives. Different lists can therefore share a hash, and
        // EnsureStreamSet compares whole lists within a bucket.
        hash ^= word << (j % 32);
    }
    return hash;
}
} // namespace

// --- Vertex streams ------------------------------------------------------------------------------------

void MXRenderInterface_GL::ResetVertexStreams()
{
    // Slots at or above m_ulSlotsInUse have not been written since the last reset, so clearing
    // those below it is enough. The buffers in m_aStreams stay recorded; without elements that
    // refer to them they feed nothing.
    for (uint32_t slot = 0; slot < m_ulSlotsInUse; ++slot)
        m_aElements[slot] = tInputElement{};
    m_ulSlotsInUse = 0;
    m_bLayoutDirty = true;
}

void MXRenderInterface_GL::SetVertexBufferStreams(uint32_t ulStream, MXVertexBufferSource* pBuffer,
                                                  uint32_t ulMask, uint32_t ulOffset)
{
    // A null buffer changes nothing: the stream keeps its earlier buffer and its elements.
    if (!pBuffer)
        return;
    if (!m_pCurrentPass)
        MXFatal("No shader was bound!");
    MXCheck(ulStream < kStreams, "Vertex stream %u past the %u streams", ulStream, kStreams);
    const MXVertexBufferSource_tVertexDeclaration& declaration = pBuffer->GetDeclaration();
    for (uint32_t slot = 0; slot < kInputSlots; ++slot)
    {
        const uint32_t bit = 1u << slot;
        const MXVertexBufferSource_tVertexComponent* component = ComponentOfSlot(declaration, slot);
        // A slot is taken only if the caller's mask, the pass's mask and the declaration all have
        // it. With ulMask 0b0111 and a pass mask of 0b0101, slots 0 and 2 remain. A slot passed
        // over keeps the element an earlier call gave it.
        if (!(ulMask & bit) || !(m_pCurrentPass->m_ulStreamMask & bit) || !component ||
            !component->IsPresent())
            continue;
        const tVertexStreamSemantic semantic = MXGetVertexStreamSemantic(slot);
        tInputElement element;
        element.m_szSemantic = semantic.m_szSemantic;
        element.m_ulSemanticIndex = semantic.m_ulSemanticIndex;
        element.m_iFormat = component->m_size;
        element.m_ulInputSlot = ulStream;
        element.m_ulOffset = component->m_usOffset;
        // Comparing first keeps the layout clean when only the buffer changes, so drawing many
        // meshes of one vertex format needs no new vertex array lookup.
        if (!(m_aElements[slot] == element))
        {
            m_aElements[slot] = element;
            m_bLayoutDirty = true;
        }
        // One past the highest slot used: slot 5 gives 6. It only grows until ResetVertexStreams,
        // and gaps below it are dropped later.
        m_ulSlotsInUse = std::max(m_ulSlotsInUse, slot + 1);
    }
    const auto* buffer = static_cast<const MXVertexBuffer*>(pBuffer);
    // Buffer, start offset and stride belong to the stream and not to the layout, which is why
    // setting them does not mark the layout dirty. BindStreamsAndIndices compares them separately.
    m_aStreams[ulStream] = {buffer->GetBuffer(), ulOffset, declaration.m_usVertexStride};
    m_ulLastVertexCount = pBuffer->GetVertexCount();
}

void MXRenderInterface_GL::SetIndexBuffer(MXIndexBufferSource* pBuffer)
{
    const auto* buffer = static_cast<const MXIndexBuffer*>(pBuffer);
    if (buffer && buffer->GetBuffer())
    {
        m_uIndexBuffer = buffer->GetBuffer();
        // Any size other than 2 is treated as 4 bytes. Size and type must change together, as the
        // draw uses one for the byte offset and the other for reading the indices.
        m_ulIndexBytes = buffer->GetBytesPerIndex() == 2 ? 2 : 4;
        m_uIndexType = m_ulIndexBytes == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    }
    else
    {
        // Buffer 0 is a real setting: the next BindStreamsAndIndices detaches the old index buffer
        // from the vertex array.
        m_uIndexBuffer = 0;
        m_ulIndexBytes = 2;
        m_uIndexType = GL_UNSIGNED_SHORT;
    }
}

void MXRenderInterface_GL::EnsureStreamSet()
{
    if (!m_bLayoutDirty)
        return;
    std::vector<tInputElement> list;
    list.reserve(kInputSlots + 1);
    for (uint32_t slot = 0; slot < m_ulSlotsInUse; ++slot)
    {
        // Semantic index 255 marks a slot without an element. Dropping such slots packs the list,
        // so slots 0 and 3 become entries 0 and 1.
        if (m_aElements[slot].m_ulSemanticIndex != 255)
            list.push_back(m_aElements[slot]);
    }
    // Taken before the terminator is added, so the loops over elements and locations stop short of
    // it.
    const uint32_t real = static_cast<uint32_t>(list.size());
    tInputElement terminator;
    terminator.m_iFormat = 0;
    // The terminator takes part in the hash and in the comparison, so cached lists and wanted
    // lists must both carry it.
    list.push_back(terminator);
    const uint32_t hash = ListHash(list);

    // Where the bound vertex shader reads each element: part of the key, since the vertex array holds it.
    std::vector<int32_t> locations(real, -1);
    // A location stays -1 if there is no pass. Negative locations are treated below as elements
    // the shader does not read.
    if (m_pCurrentPass)
    {
        for (uint32_t i = 0; i < real; ++i)
            locations[i] = m_pCurrentPass->FindInputLocation(list[i].m_szSemantic, list[i].m_ulSemanticIndex);
    }
    // The dirty flag only says that something may have changed. Resetting the streams and setting
    // the same elements again ends here, with the vertex array kept.
    if (hash == m_ulCurrentHash && list == m_aCurrentList && locations == m_aiCurrentLocations)
    {
        m_bLayoutDirty = false;
        ++m_Stats.m_ullSkippedStateChanges;
        return;
    }

    tVertexArray* found = nullptr;
    auto bucket = m_VertexArrays.find(hash);
    if (bucket != m_VertexArrays.end())
    {
        for (const std::unique_ptr<tVertexArray>& entry : bucket->second)
        {
            if (entry->m_aList == list && entry->m_aiLocations == locations)
            {
                // Entries are held by unique_ptr, so this pointer, and m_pCurrentVertexArray after
                // it, stays valid when the bucket's vector grows.
                found = entry.get();
                break;
            }
        }
    }
    if (!found && m_pCurrentPass && real != 0)
    {
        // The device does not check a layout against the shader: every input the program reads must come
        // from an element with a format.
        bool compatible = m_pCurrentPass->GetPipeline() != 0;
        for (uint32_t i = 0; i < real && compatible; ++i)
        {
            tAttributeFormat format;
            // An element the shader does not read may have any format, since no attribute is set
            // up for it.
            compatible = locations[i] < 0 || AttributeFormat(list[i].m_iFormat, format);
        }
        if (compatible && m_pCurrentPass->GetPrograms())
        {
            // With active inputs 0 and 2 and locations {0, -1, 1}, nothing feeds input 2 and the
            // layout is refused.
            for (uint32_t input : m_pCurrentPass->GetPrograms()->m_aulActiveInputs)
                compatible &= std::find(locations.begin(), locations.end(), static_cast<int32_t>(input)) !=
                              locations.end();
        }
        if (!compatible)
        {
            MXWarning(
                "Error creating input layout, please make sure the vertex format is compatible with the "
                "shader %s",
                m_pCurrentPass->m_strName.c_str());
            // The layout stays dirty on this path, so the next draw tries again and warns again,
            // while a new pass or new streams may resolve it.
            return;
        }
        auto entry = std::make_unique<tVertexArray>();
        entry->m_aList = list;
        entry->m_aiLocations = locations;
        glCreateVertexArrays(1, &entry->m_uVertexArray);
        for (uint32_t i = 0; i < real; ++i)
        {
            if (locations[i] < 0)
                continue;
            // Known to succeed: the check above refused the layout otherwise.
            tAttributeFormat format{};
            AttributeFormat(list[i].m_iFormat, format);
            const GLuint location = static_cast<GLuint>(locations[i]);
            glEnableVertexArrayAttrib(entry->m_uVertexArray, location);
            if (format.m_bInteger)
                glVertexArrayAttribIFormat(entry->m_uVertexArray, location, format.m_iSize, format.m_uType,
                                           list[i].m_ulOffset);
            else
                glVertexArrayAttribFormat(entry->m_uVertexArray, location, format.m_iSize, format.m_uType,
                                          format.m_bNormalized, list[i].m_ulOffset);
            // The binding index is the stream number, the same index BindStreamsAndIndices uses.
            // This split of format from buffer lets one vertex array serve many buffers.
            glVertexArrayAttribBinding(entry->m_uVertexArray, location, list[i].m_ulInputSlot);
            CountGLCalls(3);
        }
        CountGLCalls();
        ++m_Stats.m_ullVertexArraysCreated;
        found = entry.get();
        m_VertexArrays[hash].push_back(std::move(entry));
    }
    // The cache entry took its own copies earlier, so both vectors can be moved here. They must
    // not be read after this point.
    m_aCurrentList = std::move(list);
    m_aiCurrentLocations = std::move(locations);
    m_ulCurrentHash = hash;
    // Without a pass all locations are -1, which could match a cached entry whose shader read none
    // of the elements. The test on the pass keeps such a match from being used.
    m_pCurrentVertexArray = (real != 0 && m_pCurrentPass) ? found : nullptr;
    const GLuint vertexArray =
        m_pCurrentVertexArray ? m_pCurrentVertexArray->m_uVertexArray : m_uEmptyVertexArray;
    if (vertexArray != m_uBoundVertexArray)
    {
        glBindVertexArray(vertexArray);
        m_uBoundVertexArray = vertexArray;
        CountGLCalls();
    }
    m_bLayoutDirty = false;
}

void MXRenderInterface_GL::BindStreamsAndIndices()
{
    tVertexArray* array = m_pCurrentVertexArray;
    if (!array)
        return;
    for (uint32_t stream = 0; stream < kStreams; ++stream)
    {
        const tStreamBinding& wanted = m_aStreams[stream];
        // Buffer bindings are part of each vertex array object, so what was applied is remembered
        // per array and not once for the whole interface. A stream without a buffer is left alone.
        if (!wanted.m_uBuffer || array->m_aApplied[stream] == wanted)
            continue;
        glVertexArrayVertexBuffer(array->m_uVertexArray, stream, wanted.m_uBuffer, wanted.m_ulOffset,
                                  static_cast<GLsizei>(wanted.m_ulStride));
        array->m_aApplied[stream] = wanted;
        CountGLCalls();
    }
    // The element buffer is vertex array state as well. Switching to another array brings back
    // that array's own index buffer, so the comparison has to be made against the array.
    if (array->m_uElementBuffer != m_uIndexBuffer)
    {
        glVertexArrayElementBuffer(array->m_uVertexArray, m_uIndexBuffer);
        array->m_uElementBuffer = m_uIndexBuffer;
        CountGLCalls();
    }
}

// --- Draws ---------------------------------------------------------------------------------------------

bool MXRenderInterface_GL::Topology(int32_t iType, uint32_t ulPrimitives, uint32_t& uMode, uint32_t& ulCount)
{
    // Turns a primitive count into a vertex count: ten triangles need 30 vertices as a list and 12
    // as a strip. For an unknown type the outputs stay untouched and the draws stop with a fatal
    // error.
    switch (iType)
    {
    case PRIMITIVE_POINT_LIST:
        uMode = GL_POINTS;
        ulCount = ulPrimitives;
        return true;
    case PRIMITIVE_LINE_LIST:
        uMode = GL_LINES;
        ulCount = 2 * ulPrimitives;
        return true;
    case PRIMITIVE_LINE_STRIP:
        uMode = GL_LINE_STRIP;
        ulCount = ulPrimitives + 1;
        return true;
    case PRIMITIVE_TRIANGLE_LIST:
        uMode = GL_TRIANGLES;
        ulCount = 3 * ulPrimitives;
        return true;
    case PRIMITIVE_TRIANGLE_STRIP:
        uMode = GL_TRIANGLE_STRIP;
        // Zero primitives still give two vertices here; OpenGL discards the incomplete triangle,
        // so nothing is drawn.
        ulCount = ulPrimitives + 2;
        return true;
    default:
        return false;
    }
}

void MXRenderInterface_GL::DrawIndexedPrimitive(int32_t iType, int32_t iBaseVertex, uint32_t ulStartIndex,
                                                uint32_t ulPrimitiveCount)
{
    // Constants are uploaded at the draw, so several register writes between two draws are
    // gathered together. This also computes the matrix products that are still out of date.
    BindConstantBuffers();
    EnsureStreamSet();
    uint32_t mode = 0;
    uint32_t count = 0;
    if (!Topology(iType, ulPrimitiveCount, mode, count))
        MXFatalOn("Renderer_GL", "Primitive type not handled");
    // EnsureStreamSet may have refused the layout; drawing without a matching one is skipped.
    if (!HasInputLayout())
        return;
    BindStreamsAndIndices();
    // The start index becomes a byte offset into the element buffer: index 100 with 2-byte indices
    // starts at byte 200. OpenGL adds iBaseVertex to each index after reading it.
    glDrawElementsBaseVertex(
        mode, static_cast<GLsizei>(count), m_uIndexType,
        reinterpret_cast<const void*>(static_cast<uintptr_t>(ulStartIndex) * m_ulIndexBytes), iBaseVertex);
    CountGLCalls();
    ++m_Stats.m_ullDraws;
}

void MXRenderInterface_GL::DrawPrimitive(int32_t iType, uint32_t ulStartVertex, uint32_t ulPrimitiveCount)
{
    BindConstantBuffers();
    EnsureStreamSet();
    uint32_t mode = 0;
    uint32_t count = 0;
    if (!Topology(iType, ulPrimitiveCount, mode, count))
        MXFatalOn("Renderer_GL", "Primitive type not handled");
    if (!HasInputLayout())
        return;
    BindStreamsAndIndices();
    glDrawArrays(mode, static_cast<GLint>(ulStartVertex), static_cast<GLsizei>(count));
    CountGLCalls();
    ++m_Stats.m_ullDraws;
}

// --- Targets and copies --------------------------------------------------------------------------------

uint32_t MXRenderInterface_GL::GetFramebuffer(const tFramebufferKey& key, uint32_t ulColorCount)
{
    // Keys are made of texture names, and OpenGL may hand out a deleted name again. Stale entries
    // have to go before the lookup, or a new texture could match an old framebuffer.
    DropFramebuffersOfForgottenTextures();
    // ulColorCount is not in the key. Callers must fill exactly the first ulColorCount
    // attachments, so that the key implies the count.
    auto found = m_Framebuffers.find(key);
    if (found != m_Framebuffers.end())
        return found->second;
    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    GLenum drawBuffers[4] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
    for (uint32_t i = 0; i < ulColorCount; ++i)
    {
        glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0 + i, key.m_auAttachments[i], 0);
        drawBuffers[i] = GL_COLOR_ATTACHMENT0 + i;
    }
    // A new framebuffer draws to colour attachment 0 by default, so a depth-only one must be
    // switched to none explicitly.
    if (ulColorCount)
        glNamedFramebufferDrawBuffers(framebuffer, static_cast<GLsizei>(ulColorCount), drawBuffers);
    else
        glNamedFramebufferDrawBuffer(framebuffer, GL_NONE);
    if (const GLuint depth = key.m_auAttachments[4])
    {
        GLint internalFormat = 0;
        // The key carries only a name, so the format is asked from OpenGL, once per framebuffer.
        // GL_DEPTH24_STENCIL8 is attached as depth and stencil together, any other format as depth
        // alone.
        glGetTextureLevelParameteriv(depth, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
        glNamedFramebufferTexture(framebuffer,
                                  internalFormat == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT
                                                                        : GL_DEPTH_ATTACHMENT,
                                  depth, 0);
    }
    CountGLCalls(ulColorCount + 3);
    ++m_Stats.m_ullFramebuffersCreated;
    m_Framebuffers.emplace(key, framebuffer);
    return framebuffer;
}

void MXRenderInterface_GL::BindFramebuffer(uint32_t uFramebuffer)
{
    // m_uBoundFramebuffer mirrors the draw binding, so code that binds another draw framebuffer
    // directly must update it, or a needed bind is skipped.
    if (uFramebuffer == m_uBoundFramebuffer)
    {
        ++m_Stats.m_ullSkippedStateChanges;
        return;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, uFramebuffer);
    m_uBoundFramebuffer = uFramebuffer;
    CountGLCalls();
}

void MXRenderInterface_GL::SetRenderTarget(uint32_t ulIndex, MXTextureSource* pTarget, bool bBindNow)
{
    MXCheck(ulIndex < 4, "Colour target %u past the four", ulIndex);
    // The array holds plain pointers and takes no ownership, so a target has to stay alive while
    // it is set. Passing false for bBindNow lets several targets be set before one bind.
    m_apTargets[ulIndex] = static_cast<MXRenderBuffer*>(pTarget);
    if (bBindNow)
        EnsureRenderTargetsBound();
}

void MXRenderInterface_GL::SetDepthBuffer(MXTextureSource* pTarget, bool bBindNow)
{
    m_pDepthTarget = static_cast<MXRenderBuffer*>(pTarget);
    if (bBindNow)
        EnsureRenderTargetsBound();
}

void MXRenderInterface_GL::ResetRenderTargets()
{
    for (MXRenderBuffer*& target : m_apTargets)
        target = nullptr;
    m_pDepthTarget = nullptr;
    // With all targets gone this binds framebuffer 0 and leaves the viewports as they are.
    EnsureRenderTargetsBound();
}

void MXRenderInterface_GL::EnsureRenderTargetsBound()
{
    tFramebufferKey key;
    uint32_t colorCount = 0;
    // Colour targets must be packed from slot 0: with slots 0 and 2 set and slot 1 empty, only
    // slot 0 is bound.
    for (; colorCount < 4 && m_apTargets[colorCount]; ++colorCount)
    {
        MXRenderBuffer* target = m_apTargets[colorCount];
        if (!target->HasRenderTargetView())
        {
            // Its creation already warned; binding stops here as at an empty slot.
            MXWarning("Color buffer %i was specified, but no render target view was created",
                      static_cast<int32_t>(colorCount));
            break;
        }
        key.m_auAttachments[colorCount] = target->GetResource();
    }
    const MXRenderBuffer* depth = m_pDepthTarget;
    if (depth && !depth->HasDepthStencilView())
    {
        MXWarning("Depth render buffer was specified, but no depthstencil view was created");
        // The depth target is left out and the colour targets are still bound.
        depth = nullptr;
    }
    if (depth)
        key.m_auAttachments[4] = depth->GetResource();
    const bool any = colorCount != 0 || depth;
    BindFramebuffer(any ? GetFramebuffer(key, colorCount) : 0);

    // The viewport follows the first colour target, or the depth target if there is no colour.
    // This replaces earlier viewports even when the framebuffer did not change, so custom
    // viewports must be set after the targets.
    const MXRenderBuffer* sized = colorCount ? m_apTargets[0] : depth;
    if (sized)
    {
        const MXRectI viewport{0, 0, static_cast<int32_t>(sized->GetWidth()),
                               static_cast<int32_t>(sized->GetHeight())};
        SetViewports(&viewport, 1);
    }
}

void MXRenderInterface_GL::CopyTexture(MXTextureSource* pSource, MXTextureSource* pDestination,
                                       const MXRectI* pRect, const MXPointI* pPoint)
{
    const auto* source = static_cast<const MXTexture*>(pSource);
    const auto* destination = static_cast<const MXTexture*>(pDestination);
    if (!source || !destination || !source->GetResource() || !destination->GetResource())
        return;
    if (!pRect && !pPoint)
    {
        // The whole resource: every mip and slice both have.
        const uint32_t mips = std::max(1u, std::min(source->GetMipLevels(), destination->GetMipLevels()));
        const uint32_t slices = std::min(source->GetSlices(), destination->GetSlices());
        for (uint32_t m = 0; m < mips; ++m)
        {
            // Sizes halve per level and stop at 1: a 256x64 source at level 7 is copied as 2x1,
            // because 64 >> 7 is 0.
            glCopyImageSubData(source->GetResource(), source->GetTarget(), static_cast<GLint>(m), 0, 0, 0,
                               destination->GetResource(), destination->GetTarget(), static_cast<GLint>(m), 0,
                               0, 0, static_cast<GLsizei>(std::max(1u, source->GetWidth() >> m)),
                               static_cast<GLsizei>(std::max(1u, source->GetHeight() >> m)),
                               static_cast<GLsizei>(slices));
        }
        CountGLCalls(mips);
        return;
    }
    // With only a point given, the whole top level of the source goes to that point; with only a
    // rectangle, the rectangle lands at 0, 0.
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = static_cast<int32_t>(source->GetWidth());
    int32_t height = static_cast<int32_t>(source->GetHeight());
    if (pRect)
    {
        x = pRect->x0;
        y = pRect->y0;
        // The right and bottom edges are exclusive: x0 = 10 and x1 = 30 give a width of 20.
        width = pRect->x1 - pRect->x0;
        height = pRect->y1 - pRect->y0;
    }
    const int32_t toX = pPoint ? pPoint->x : 0;
    const int32_t toY = pPoint ? pPoint->y : 0;
    // Copies mip 0 and slice 0 without scaling or clipping. OpenGL rejects a region that leaves
    // either image, so the caller has to keep it inside both.
    glCopyImageSubData(source->GetResource(), source->GetTarget(), 0, x, y, 0, destination->GetResource(),
                       destination->GetTarget(), 0, toX, toY, 0, width, height, 1);
    CountGLCalls();
}

bool MXRenderInterface_GL::CopyRowsOpaque(MXTextureSource* pSource, MXTextureSource* pDestination,
                                          uint32_t ulTop, uint32_t ulBottom)
{
    const auto* source = static_cast<const MXTexture*>(pSource);
    const auto* destination = static_cast<const MXTexture*>(pDestination);
    // False means that nothing was copied, so the caller must move the rows in some other way.
    if (!source || !destination || source == destination || !source->GetResource() ||
        !destination->GetResource())
        return false;
    // Bytes copied as they are only where both read them the same way.
    const auto eightBitWithAlpha = [](const MXTexture& texture)
    {
        return texture.GetTarget() == GL_TEXTURE_2D &&
               MXGetTextureFormatGL(texture.GetFormat()).m_uInternalFormat == GL_RGBA8;
    };
    // Rows are half-open: 100 to 164 copies 64 rows, and equal bounds are refused as empty.
    if (!eightBitWithAlpha(*source) || !eightBitWithAlpha(*destination) ||
        source->GetWidth() != destination->GetWidth() || source->GetHeight() != destination->GetHeight() ||
        ulTop >= ulBottom || ulBottom > destination->GetHeight())
        return false;
    const auto width = static_cast<GLsizei>(destination->GetWidth());
    const auto top = static_cast<GLint>(ulTop);
    const auto rows = static_cast<GLsizei>(ulBottom - ulTop);
    glCopyImageSubData(source->GetResource(), GL_TEXTURE_2D, 0, 0, top, 0, destination->GetResource(),
                       GL_TEXTURE_2D, 0, 0, top, 0, width, rows, 1);
    // The copy carries the source's alpha: a clear of alpha alone over the same rows makes it 1.
    tFramebufferKey key;
    key.m_auAttachments[0] = destination->GetResource();
    const GLuint framebuffer = GetFramebuffer(key, 1);
    // RestoreAfterClear brings back the scissor test but not its box, so the box is read here and
    // written back by hand.
    GLint scissor[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, top, width, rows);
    // The clear obeys both the scissor and the colour mask. With only alpha writable, the copied
    // colours survive and rows outside the range keep their alpha.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    const float opaque[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, opaque);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    CountGLCalls(9);
    // The colour mask and scissor test were set behind the tracked states, whose hashes still
    // match. Without this a later pass with the same states would skip them and keep the wrong
    // settings.
    RestoreAfterClear();
    return true;
}
