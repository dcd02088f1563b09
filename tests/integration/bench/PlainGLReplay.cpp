/*
 * Records one stretch of a program's OpenGL work and plays it back with as few calls as it can.
 * Begin swaps a set of epoxy dispatch pointers for hooks that note each call as an event and then
 * pass it on to the saved pointer; draws, clears and blits also take a snapshot of the context
 * state they ran under. End puts the pointers back and sizes a persistently mapped ring buffer for
 * the uniform data. Replay then walks the events in order, and Apply sets just the state that
 * differs from the last snapshot applied. Events name GL objects by their recorded names, so those
 * objects must still exist when Replay runs, and Replay is to be called after End.
 */
#include "PlainGLReplay.h"

#include <algorithm>
#include <cstring>

namespace
{
// The hooks have plain GL signatures with no room for a context argument, so they find the
// recorder here. It is non-null for as long as the hooks are installed, and it allows one recorder
// to be active at a time.
MXPlainGLReplay* g_pReplayRecording = nullptr;

// The dispatch pointers as they were before the hooks went in.
struct tReplayOriginals
{
    // Begin fills this struct by position, so the order of the members here must match the order
    // of its initializer list.
    decltype(epoxy_glDrawArrays) m_DrawArrays;
    decltype(epoxy_glDrawElementsBaseVertex) m_DrawElementsBaseVertex;
    decltype(epoxy_glClearNamedFramebufferfv) m_ClearFv;
    decltype(epoxy_glClearNamedFramebufferiv) m_ClearIv;
    decltype(epoxy_glClearNamedFramebufferuiv) m_ClearUiv;
    decltype(epoxy_glClearNamedFramebufferfi) m_ClearFi;
    decltype(epoxy_glBlitNamedFramebuffer) m_Blit;
    decltype(epoxy_glCopyImageSubData) m_CopyImage;
    decltype(epoxy_glNamedBufferSubData) m_BufferSubData;
    decltype(epoxy_glMapNamedBufferRange) m_MapRange;
    decltype(epoxy_glUnmapNamedBuffer) m_Unmap;
} g_ReplayOriginals;

// Value-initialises the event, so fields that a kind does not use stay zero. Uploads and image
// copies thus keep state index 0, which Replay does not read for them.
MXPlainGLReplay::tEvent ReplayEvent(MXPlainGLReplay::eKind kind)
{
    MXPlainGLReplay::tEvent event{};
    event.m_eKind = kind;
    return event;
}

// The pattern of the hooks that capture state: fill in an event, capture it with the context as it
// stands, then make the real call through the saved pointer. Calling glDrawArrays by name here
// would enter the hook again.
void GLAPIENTRY HookDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    auto event = ReplayEvent(MXPlainGLReplay::eKind::DRAW_ARRAYS);
    event.m_auEnums[0] = mode;
    event.m_aiValues[0] = first;
    event.m_aiValues[1] = count;
    g_pReplayRecording->Capture(event, true);
    g_ReplayOriginals.m_DrawArrays(mode, first, count);
}

// The indices argument is a byte offset into the bound element buffer, not a client pointer, so it
// is stored as an integer and turned back into a pointer for the replayed draw.
void GLAPIENTRY HookDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices,
                                           GLint baseVertex)
{
    auto event = ReplayEvent(MXPlainGLReplay::eKind::DRAW_ELEMENTS);
    event.m_auEnums[0] = mode;
    event.m_auEnums[1] = type;
    event.m_aiValues[0] = count;
    event.m_aiValues[1] = baseVertex;
    event.m_iOffset = static_cast<GLint64>(reinterpret_cast<uintptr_t>(indices));
    g_pReplayRecording->Capture(event, true);
    g_ReplayOriginals.m_DrawElementsBaseVertex(mode, count, type, indices, baseVertex);
}

// Serves the float, int and unsigned clears alike. The values are copied as raw bits into the
// float array, 16 bytes for a colour clear and 4 for depth or stencil; Replay casts the array back
// to the type that the event's kind stands for.
template <typename Value>
MXPlainGLReplay::tEvent ClearEvent(MXPlainGLReplay::eKind kind, GLuint framebuffer, GLenum buffer,
                                   GLint drawBuffer, const Value* value)
{
    auto event = ReplayEvent(kind);
    event.m_auNames[0] = framebuffer;
    event.m_auEnums[0] = buffer;
    event.m_aiValues[0] = drawBuffer;
    // Colour clears take four values, depth and stencil one.
    std::memcpy(event.m_afValues, value, (buffer == GL_COLOR ? 4 : 1) * sizeof(Value));
    return event;
}

// Clears name their framebuffer themselves but still obey the context's scissor box and write
// masks, which is why they are captured with state like the draws.
void GLAPIENTRY HookClearFv(GLuint framebuffer, GLenum buffer, GLint drawBuffer, const GLfloat* value)
{
    g_pReplayRecording->Capture(
        ClearEvent(MXPlainGLReplay::eKind::CLEAR_FV, framebuffer, buffer, drawBuffer, value), true);
    g_ReplayOriginals.m_ClearFv(framebuffer, buffer, drawBuffer, value);
}

void GLAPIENTRY HookClearIv(GLuint framebuffer, GLenum buffer, GLint drawBuffer, const GLint* value)
{
    g_pReplayRecording->Capture(
        ClearEvent(MXPlainGLReplay::eKind::CLEAR_IV, framebuffer, buffer, drawBuffer, value), true);
    g_ReplayOriginals.m_ClearIv(framebuffer, buffer, drawBuffer, value);
}

void GLAPIENTRY HookClearUiv(GLuint framebuffer, GLenum buffer, GLint drawBuffer, const GLuint* value)
{
    g_pReplayRecording->Capture(
        ClearEvent(MXPlainGLReplay::eKind::CLEAR_UIV, framebuffer, buffer, drawBuffer, value), true);
    g_ReplayOriginals.m_ClearUiv(framebuffer, buffer, drawBuffer, value);
}

// The combined clear has one float and one integer value. The stencil goes to integer slot 1,
// since slot 0 holds the draw buffer as in the other clears, and the depth goes to float slot 0.
void GLAPIENTRY HookClearFi(GLuint framebuffer, GLenum buffer, GLint drawBuffer, GLfloat depth, GLint stencil)
{
    auto event = ReplayEvent(MXPlainGLReplay::eKind::CLEAR_FI);
    event.m_auNames[0] = framebuffer;
    event.m_auEnums[0] = buffer;
    event.m_aiValues[0] = drawBuffer;
    event.m_aiValues[1] = stencil;
    event.m_afValues[0] = depth;
    g_pReplayRecording->Capture(event, true);
    g_ReplayOriginals.m_ClearFi(framebuffer, buffer, drawBuffer, depth, stencil);
}

// The eight coordinates keep the order of the GL arguments, source rectangle in slots 0 to 3 and
// destination in 4 to 7, and Replay passes them back by index. A blit is captured with state
// because the scissor test applies to it.
void GLAPIENTRY HookBlit(GLuint read, GLuint draw, GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1,
                         GLint dstX0, GLint dstY0, GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter)
{
    auto event = ReplayEvent(MXPlainGLReplay::eKind::BLIT);
    event.m_auNames[0] = read;
    event.m_auNames[1] = draw;
    const GLint values[] = {srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1};
    std::copy(std::begin(values), std::end(values), event.m_aiValues);
    event.m_auEnums[0] = mask;
    event.m_auEnums[1] = filter;
    g_pReplayRecording->Capture(event, true);
    g_ReplayOriginals.m_Blit(read, draw, srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter);
}

// An image copy takes everything it needs from its arguments and nothing from the context
// bindings, so no snapshot is made. Slots 0 to 3 are the source level and position, 4 to 7 the
// destination's, 8 to 10 the size.
void GLAPIENTRY HookCopyImage(GLuint srcName, GLenum srcTarget, GLint srcLevel, GLint srcX, GLint srcY,
                              GLint srcZ, GLuint dstName, GLenum dstTarget, GLint dstLevel, GLint dstX,
                              GLint dstY, GLint dstZ, GLsizei width, GLsizei height, GLsizei depth)
{
    auto event = ReplayEvent(MXPlainGLReplay::eKind::COPY_IMAGE);
    event.m_auNames[0] = srcName;
    event.m_auNames[1] = dstName;
    event.m_auEnums[0] = srcTarget;
    event.m_auEnums[1] = dstTarget;
    const GLint values[] = {srcLevel, srcX, srcY, srcZ, dstLevel, dstX, dstY, dstZ, width, height, depth};
    std::copy(std::begin(values), std::end(values), event.m_aiValues);
    g_pReplayRecording->Capture(event, false);
    g_ReplayOriginals.m_CopyImage(srcName, srcTarget, srcLevel, srcX, srcY, srcZ, dstName, dstTarget, dstLevel,
                                  dstX, dstY, dstZ, width, height, depth);
}

// Shared by direct uploads and unmapped ranges. The bytes are copied into the pool at once,
// because the caller may reuse its memory as soon as the GL call returns; the event keeps only
// their pool offset and count.
void RecordUpload(GLuint buffer, GLintptr offset, GLsizeiptr size, const void* data)
{
    auto event = ReplayEvent(MXPlainGLReplay::eKind::UPLOAD);
    event.m_auNames[0] = buffer;
    event.m_iOffset = offset;
    event.m_ulByteCount = static_cast<uint32_t>(size);
    event.m_ulBytes = g_pReplayRecording->StoreBytes(data, event.m_ulByteCount);
    g_pReplayRecording->Capture(event, false);
}

void GLAPIENTRY HookBufferSubData(GLuint buffer, GLintptr offset, GLsizeiptr size, const void* data)
{
    RecordUpload(buffer, offset, size, data);
    g_ReplayOriginals.m_BufferSubData(buffer, offset, size, data);
}

void* GLAPIENTRY HookMapRange(GLuint buffer, GLintptr offset, GLsizeiptr length, GLbitfield access)
{
    // The real call comes first, since the mapped pointer is its result. A failed map returns null
    // and is not noted, and neither is a map without write access, which cannot change the buffer.
    void* data = g_ReplayOriginals.m_MapRange(buffer, offset, length, access);
    // Persistent maps stay open across frames: what is written there is seen at the draws that read it.
    if (data && (access & GL_MAP_WRITE_BIT) && !(access & GL_MAP_PERSISTENT_BIT))
        g_pReplayRecording->m_aMappings.push_back({buffer, offset, length, data});
    return data;
}

GLboolean GLAPIENTRY HookUnmap(GLuint buffer)
{
    // What the program wrote through the pointer is complete only now, so the upload is recorded
    // at the unmap and not at the map. This must come before the real unmap, after which the
    // pointer is no longer valid.
    auto& mappings = g_pReplayRecording->m_aMappings;
    const auto open = std::find_if(mappings.begin(), mappings.end(),
                                   [buffer](const MXPlainGLReplay::tMapping& m) { return m.m_uBuffer == buffer; });
    // Maps that HookMapRange did not note, such as read-only or persistent ones, and those opened
    // before Begin have no entry here and are simply passed on.
    if (open != mappings.end())
    {
        RecordUpload(buffer, open->m_iOffset, open->m_iLength, open->m_pData);
        mappings.erase(open);
    }
    return g_ReplayOriginals.m_Unmap(buffer);
}

bool SameVertexBinding(const MXPlainGLReplay::tVertexBinding& a, const MXPlainGLReplay::tVertexBinding& b)
{
    return a.m_uBuffer == b.m_uBuffer && a.m_iStride == b.m_iStride && a.m_iOffset == b.m_iOffset;
}

// Compares the pool offset of the contents, not the contents. CaptureState gives unchanged
// contents the offset of the snapshot before, so equal offsets mean equal bytes; differing offsets
// may still hold equal bytes, which costs one more copy but does no harm.
bool SameUniformBinding(const MXPlainGLReplay::tUniformBinding& a, const MXPlainGLReplay::tUniformBinding& b)
{
    return a.m_uBuffer == b.m_uBuffer && a.m_iOffset == b.m_iOffset && a.m_iSize == b.m_iSize &&
           a.m_ulBytes == b.m_ulBytes;
}

// The position in this table is the index into the raster state's enable flags, for the capture
// and for Apply alike. Blending must stay at index 0, where CaptureState queries it per draw
// buffer.
constexpr GLenum kReplayCaps[8] = {GL_BLEND,           GL_DEPTH_TEST,          GL_STENCIL_TEST, GL_CULL_FACE,
                                   GL_SCISSOR_TEST,    GL_POLYGON_OFFSET_FILL, GL_DEPTH_CLAMP,  GL_MULTISAMPLE};
} // namespace

MXPlainGLReplay::~MXPlainGLReplay()
{
    // End comes first so that no dispatch pointer is left leading to a hook whose recorder is
    // gone. It may also create the ring, so the ring is looked at only afterwards. The GL context
    // must still be current here.
    End();
    if (m_uRing)
    {
        glUnmapNamedBuffer(m_uRing);
        glDeleteBuffers(1, &m_uRing);
    }
}

// Drops the last recording but keeps the ring, which End reuses if it is large enough. Each Begin
// must be matched by an End before the next one: the pointers saved here have to be the real ones,
// or a hook would pass its call on to itself.
void MXPlainGLReplay::Begin()
{
    m_aEvents.clear();
    m_aStates.clear();
    m_aBytePool.clear();
    m_aMappings.clear();
    m_ulDraws = 0;
    m_uqUploadBytes = 0;
    // Set before the first hook goes in, because the hooks use it without a null check.
    g_pReplayRecording = this;
    g_ReplayOriginals = {epoxy_glDrawArrays,
                         epoxy_glDrawElementsBaseVertex,
                         epoxy_glClearNamedFramebufferfv,
                         epoxy_glClearNamedFramebufferiv,
                         epoxy_glClearNamedFramebufferuiv,
                         epoxy_glClearNamedFramebufferfi,
                         epoxy_glBlitNamedFramebuffer,
                         epoxy_glCopyImageSubData,
                         epoxy_glNamedBufferSubData,
                         epoxy_glMapNamedBufferRange,
                         epoxy_glUnmapNamedBuffer};
    epoxy_glDrawArrays = HookDrawArrays;
    epoxy_glDrawElementsBaseVertex = HookDrawElementsBaseVertex;
    epoxy_glClearNamedFramebufferfv = HookClearFv;
    epoxy_glClearNamedFramebufferiv = HookClearIv;
    epoxy_glClearNamedFramebufferuiv = HookClearUiv;
    epoxy_glClearNamedFramebufferfi = HookClearFi;
    epoxy_glBlitNamedFramebuffer = HookBlit;
    epoxy_glCopyImageSubData = HookCopyImage;
    epoxy_glNamedBufferSubData = HookBufferSubData;
    epoxy_glMapNamedBufferRange = HookMapRange;
    epoxy_glUnmapNamedBuffer = HookUnmap;
    m_bHooked = true;
}

void MXPlainGLReplay::End()
{
    // Makes a second End harmless, and lets the destructor call it whether or not a recording is
    // open.
    if (!m_bHooked)
        return;
    epoxy_glDrawArrays = g_ReplayOriginals.m_DrawArrays;
    epoxy_glDrawElementsBaseVertex = g_ReplayOriginals.m_DrawElementsBaseVertex;
    epoxy_glClearNamedFramebufferfv = g_ReplayOriginals.m_ClearFv;
    epoxy_glClearNamedFramebufferiv = g_ReplayOriginals.m_ClearIv;
    epoxy_glClearNamedFramebufferuiv = g_ReplayOriginals.m_ClearUiv;
    epoxy_glClearNamedFramebufferfi = g_ReplayOriginals.m_ClearFi;
    epoxy_glBlitNamedFramebuffer = g_ReplayOriginals.m_Blit;
    epoxy_glCopyImageSubData = g_ReplayOriginals.m_CopyImage;
    epoxy_glNamedBufferSubData = g_ReplayOriginals.m_BufferSubData;
    epoxy_glMapNamedBufferRange = g_ReplayOriginals.m_MapRange;
    epoxy_glUnmapNamedBuffer = g_ReplayOriginals.m_Unmap;
    g_pReplayRecording = nullptr;
    m_bHooked = false;

    // The ring holds every uniform range the replay writes, each aligned.
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &m_iRingAlignment);
    // Adds up one aligned slot for each bound uniform range of each snapshot. Apply skips the
    // ranges that have not changed, so a replay may use less than this sum but not more, and the
    // ring cannot overrun within one replay.
    GLint64 needed = 0;
    m_auUniformBuffers.clear();
    for (const tState& state : m_aStates)
        for (const tUniformBinding& binding : state.m_aUniforms)
            if (binding.m_uBuffer)
            {
                // Rounds up to the alignment that uniform range offsets need. With an alignment of
                // 256, a range of 100 bytes takes (100 + 255) / 256 * 256 = 256 and one of 300
                // bytes takes 512. Apply must advance its cursor by the same formula.
                needed += (binding.m_iSize + m_iRingAlignment - 1) / m_iRingAlignment * m_iRingAlignment;
                if (std::find(m_auUniformBuffers.begin(), m_auUniformBuffers.end(), binding.m_uBuffer) ==
                    m_auUniformBuffers.end())
                    m_auUniformBuffers.push_back(binding.m_uBuffer);
            }
    // The ring only grows. Its storage is immutable, so a larger one means a new buffer, and the
    // old one is unmapped and deleted first. A recording without uniform ranges needs 0 bytes and
    // leaves the ring as it is.
    if (needed > m_iRingSize)
    {
        if (m_uRing)
        {
            glUnmapNamedBuffer(m_uRing);
            glDeleteBuffers(1, &m_uRing);
        }
        m_iRingSize = needed;
        // Persistent and coherent: the ring stays mapped while draws read from it, and what Apply
        // writes becomes visible to later draws without a flush or an unmap. The storage and the
        // mapping must ask for the same access.
        const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
        glCreateBuffers(1, &m_uRing);
        glNamedBufferStorage(m_uRing, m_iRingSize, nullptr, flags);
        m_pRing = static_cast<uint8_t*>(glMapNamedBufferRange(m_uRing, 0, m_iRingSize, flags));
    }
    // Counts only the bytes that Replay uploads itself. This needs the complete list of uniform
    // buffers, so it runs after the loop over the snapshots.
    for (const tEvent& event : m_aEvents)
        if (event.m_eKind == eKind::UPLOAD &&
            std::find(m_auUniformBuffers.begin(), m_auUniformBuffers.end(), event.m_auNames[0]) ==
                m_auUniformBuffers.end())
            m_uqUploadBytes += event.m_ulByteCount;
}

// Returns an offset and not a pointer, since the pool may move when it grows. Offsets are 32 bits
// wide, which limits one recording's pool to 4 GiB.
uint32_t MXPlainGLReplay::StoreBytes(const void* data, uint32_t count)
{
    const auto at = static_cast<uint32_t>(m_aBytePool.size());
    m_aBytePool.resize(at + count);
    if (count)
        std::memcpy(m_aBytePool.data() + at, data, count);
    return at;
}

void MXPlainGLReplay::Capture(const tEvent& event, bool withState)
{
    tEvent stored = event;
    if (withState)
    {
        // The index is taken before the snapshot is appended, so it is that of the new element.
        // Each snapshot belongs to exactly one event and is therefore applied once per replay.
        stored.m_ulState = static_cast<uint32_t>(m_aStates.size());
        m_aStates.emplace_back();
        CaptureState(m_aStates.back());
    }
    // Clears and blits carry state as well, but they do not count as draws.
    if (event.m_eKind == eKind::DRAW_ARRAYS || event.m_eKind == eKind::DRAW_ELEMENTS)
        ++m_ulDraws;
    m_aEvents.push_back(stored);
}

// Reads the state back from GL rather than tracking the calls that set it, so it holds whichever
// way the program made its bindings. The new snapshot is already the last element of the list when
// this runs.
void MXPlainGLReplay::CaptureState(tState& state)
{
    GLint value = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &value);
    state.m_uFramebuffer = static_cast<GLuint>(value);
    for (uint32_t i = 0; i < kViewports; ++i)
        glGetFloati_v(GL_VIEWPORT, i, state.m_afViewports[i]);
    glGetIntegerv(GL_PROGRAM_PIPELINE_BINDING, &value);
    state.m_uPipeline = static_cast<GLuint>(value);
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    state.m_uProgram = static_cast<GLuint>(value);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &value);
    state.m_uVertexArray = static_cast<GLuint>(value);
    // Cleared by hand because the queries below are skipped when no vertex array is bound; the
    // snapshot then says that nothing is attached.
    state.m_uElementBuffer = 0;
    for (tVertexBinding& binding : state.m_aVertex)
        binding = {};
    if (state.m_uVertexArray)
    {
        // The element buffer and the vertex buffer bindings belong to the vertex array object and
        // not to the context, so they are asked of the array by name.
        glGetVertexArrayiv(state.m_uVertexArray, GL_ELEMENT_ARRAY_BUFFER_BINDING, &value);
        state.m_uElementBuffer = static_cast<GLuint>(value);
        for (uint32_t i = 0; i < kVertexBindings; ++i)
        {
            tVertexBinding& binding = state.m_aVertex[i];
            glGetVertexArrayIndexediv(state.m_uVertexArray, i, GL_VERTEX_BINDING_BUFFER, &value);
            binding.m_uBuffer = static_cast<GLuint>(value);
            glGetVertexArrayIndexediv(state.m_uVertexArray, i, GL_VERTEX_BINDING_STRIDE, &binding.m_iStride);
            glGetVertexArrayIndexed64iv(state.m_uVertexArray, i, GL_VERTEX_BINDING_OFFSET, &binding.m_iOffset);
        }
    }

    // Textures are bound by name whatever their target: the unit's one non-zero binding is the name.
    GLint active = 0;
    // The texture and sampler queries below answer for the active unit, so the loop has to move
    // it. The program's own choice is restored afterwards, or its next texture call would land on
    // the wrong unit.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    constexpr GLenum kTargetBindings[] = {GL_TEXTURE_BINDING_2D,       GL_TEXTURE_BINDING_2D_ARRAY,
                                          GL_TEXTURE_BINDING_CUBE_MAP, GL_TEXTURE_BINDING_3D,
                                          GL_TEXTURE_BINDING_1D,       GL_TEXTURE_BINDING_CUBE_MAP_ARRAY,
                                          GL_TEXTURE_BINDING_BUFFER,   GL_TEXTURE_BINDING_2D_MULTISAMPLE};
    for (uint32_t unit = 0; unit < kTextureUnits; ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        state.m_auTextures[unit] = 0;
        for (const GLenum target : kTargetBindings)
        {
            glGetIntegerv(target, &value);
            if (value)
            {
                state.m_auTextures[unit] = static_cast<GLuint>(value);
                break;
            }
        }
        glGetIntegerv(GL_SAMPLER_BINDING, &value);
        state.m_auSamplers[unit] = static_cast<GLuint>(value);
    }
    glActiveTexture(static_cast<GLenum>(active));

    // Uniform ranges with their contents at the draw; the same contents as the slot's last draw share bytes.
    const tState* previous = m_aStates.size() > 1 ? &m_aStates[m_aStates.size() - 2] : nullptr;
    // Each slot's data is read back from the buffer itself, so writes made through persistent
    // maps, which no hook records, are caught as well.
    for (uint32_t slot = 0; slot < kUniformSlots; ++slot)
    {
        tUniformBinding& binding = state.m_aUniforms[slot];
        binding = {};
        glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, slot, &value);
        binding.m_uBuffer = static_cast<GLuint>(value);
        if (!binding.m_uBuffer)
            continue;
        glGetInteger64i_v(GL_UNIFORM_BUFFER_START, slot, &binding.m_iOffset);
        glGetInteger64i_v(GL_UNIFORM_BUFFER_SIZE, slot, &binding.m_iSize);
        // GL reports a size of 0 when the buffer was bound whole, without a range. The size is
        // then what lies between the offset and the end of the buffer: 1024 for a 1024-byte buffer
        // at offset 0.
        if (binding.m_iSize == 0)
        {
            GLint64 size = 0;
            glGetNamedBufferParameteri64v(binding.m_uBuffer, GL_BUFFER_SIZE, &size);
            binding.m_iSize = size - binding.m_iOffset;
        }
        std::vector<uint8_t> bytes(static_cast<size_t>(binding.m_iSize));
        glGetNamedBufferSubData(binding.m_uBuffer, binding.m_iOffset, binding.m_iSize, bytes.data());
        const tUniformBinding* last = previous ? &previous->m_aUniforms[slot] : nullptr;
        // The offset and size are compared first, so that the memcmp stays within the bytes stored
        // for the earlier range. Only the snapshot just before is looked at: contents that go A,
        // B, A are stored three times.
        if (last && last->m_uBuffer == binding.m_uBuffer && last->m_iOffset == binding.m_iOffset &&
            last->m_iSize == binding.m_iSize &&
            std::memcmp(m_aBytePool.data() + last->m_ulBytes, bytes.data(), bytes.size()) == 0)
            binding.m_ulBytes = last->m_ulBytes;
        else
            binding.m_ulBytes = StoreBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }

    tRaster& raster = state.m_Raster;
    raster = {};
    // Blending can be enabled per draw buffer, so draw buffer 0 is asked and stands for all of
    // them. The blend factors and the colour mask below are taken from buffer 0 too, and Apply
    // sets them for every buffer.
    for (uint32_t i = 0; i < 8; ++i)
        raster.m_aiEnabled[i] = i == 0 ? glIsEnabledi(GL_BLEND, 0) : glIsEnabled(kReplayCaps[i]);
    constexpr GLenum kBlend[6] = {GL_BLEND_SRC_RGB,   GL_BLEND_DST_RGB,        GL_BLEND_SRC_ALPHA,
                                  GL_BLEND_DST_ALPHA, GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA};
    for (uint32_t i = 0; i < 6; ++i)
        glGetIntegeri_v(kBlend[i], 0, &raster.m_aiBlend[i]);
    GLboolean mask[4] = {};
    glGetBooleani_v(GL_COLOR_WRITEMASK, 0, mask);
    for (uint32_t i = 0; i < 4; ++i)
        raster.m_aiColourMask[i] = mask[i];
    glGetIntegerv(GL_DEPTH_FUNC, &raster.m_iDepthFunc);
    glGetIntegerv(GL_DEPTH_WRITEMASK, &raster.m_iDepthMask);
    // Front face, then back face, each in the order function, reference, mask, stencil fail, depth
    // fail, pass. Apply hands the first three to glStencilFuncSeparate and the last three to
    // glStencilOpSeparate, so the order matters there.
    constexpr GLenum kStencil[2][6] = {
        {GL_STENCIL_FUNC, GL_STENCIL_REF, GL_STENCIL_VALUE_MASK, GL_STENCIL_FAIL, GL_STENCIL_PASS_DEPTH_FAIL,
         GL_STENCIL_PASS_DEPTH_PASS},
        {GL_STENCIL_BACK_FUNC, GL_STENCIL_BACK_REF, GL_STENCIL_BACK_VALUE_MASK, GL_STENCIL_BACK_FAIL,
         GL_STENCIL_BACK_PASS_DEPTH_FAIL, GL_STENCIL_BACK_PASS_DEPTH_PASS}};
    for (uint32_t face = 0; face < 2; ++face)
        for (uint32_t i = 0; i < 6; ++i)
            glGetIntegerv(kStencil[face][i], &raster.m_aiStencil[face][i]);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &raster.m_iStencilWriteMask);
    glGetIntegerv(GL_STENCIL_BACK_WRITEMASK, &raster.m_iStencilBackWriteMask);
    glGetIntegerv(GL_CULL_FACE_MODE, &raster.m_iCullFace);
    glGetIntegerv(GL_FRONT_FACE, &raster.m_iFrontFace);
    // Room for two values, since GL may return separate front and back modes. The first is kept
    // and applied to both faces.
    GLint polygonMode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    raster.m_iPolygonMode = polygonMode[0];
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &raster.m_afPolygonOffset[0]);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &raster.m_afPolygonOffset[1]);
    glGetFloatv(GL_POLYGON_OFFSET_CLAMP, &raster.m_afPolygonOffset[2]);
    glGetIntegerv(GL_SCISSOR_BOX, raster.m_aiScissor);
}

void MXPlainGLReplay::Apply(const tState& state)
{
    // On the first event of a replay the context may hold anything, so every comparison below is
    // bypassed and the full state is set. From then on the last applied snapshot says what the
    // context holds.
    const bool all = !m_bAnyApplied;
    tState& now = m_Applied;
    if (all || now.m_uFramebuffer != state.m_uFramebuffer)
        glBindFramebuffer(GL_FRAMEBUFFER, state.m_uFramebuffer);
    if (all || std::memcmp(now.m_afViewports, state.m_afViewports, sizeof(state.m_afViewports)) != 0)
        glViewportArrayv(0, kViewports, &state.m_afViewports[0][0]);
    // A non-zero program takes precedence over a bound pipeline, so both are restored, including a
    // program of 0, which lets the pipeline take effect.
    if (all || now.m_uProgram != state.m_uProgram)
        glUseProgram(state.m_uProgram);
    if (all || now.m_uPipeline != state.m_uPipeline)
        glBindProgramPipeline(state.m_uPipeline);
    if (all || now.m_uVertexArray != state.m_uVertexArray)
        glBindVertexArray(state.m_uVertexArray);
    if (state.m_uVertexArray)
    {
        // Buffer attachments stay with their vertex array while others are bound, so they are
        // compared with what this replay last gave the same array, not with the last snapshot. If
        // array 5 had buffer 8, array 6 is drawn, and array 5 returns with buffer 9, only that
        // binding is set again.
        auto array = std::find_if(m_aArrays.begin(), m_aArrays.end(), [&](const tArrayState& a)
                                  { return a.m_uVertexArray == state.m_uVertexArray; });
        if (array == m_aArrays.end())
        {
            // Unknown to this replay: set everything once.
            glVertexArrayElementBuffer(state.m_uVertexArray, state.m_uElementBuffer);
            for (uint32_t i = 0; i < kVertexBindings; ++i)
                glVertexArrayVertexBuffer(state.m_uVertexArray, i, state.m_aVertex[i].m_uBuffer,
                                          state.m_aVertex[i].m_iOffset, state.m_aVertex[i].m_iStride);
            m_aArrays.push_back({state.m_uVertexArray, state.m_uElementBuffer, state.m_aVertex});
        }
        else
        {
            if (array->m_uElementBuffer != state.m_uElementBuffer)
                glVertexArrayElementBuffer(state.m_uVertexArray, state.m_uElementBuffer);
            for (uint32_t i = 0; i < kVertexBindings; ++i)
                if (!SameVertexBinding(array->m_aVertex[i], state.m_aVertex[i]))
                    glVertexArrayVertexBuffer(state.m_uVertexArray, i, state.m_aVertex[i].m_uBuffer,
                                              state.m_aVertex[i].m_iOffset, state.m_aVertex[i].m_iStride);
            // The record must follow what was just set, or a later return to this array would be
            // compared with old attachments.
            array->m_uElementBuffer = state.m_uElementBuffer;
            array->m_aVertex = state.m_aVertex;
        }
    }

    // One call for the run of units that changed, as a renderer binding its table would.
    const auto bindChanged = [all](const std::array<GLuint, kTextureUnits>& was,
                                   const std::array<GLuint, kTextureUnits>& wanted, auto bind)
    {
        // Finds the first and last unit that differ and binds everything between. If units 2 and 5
        // changed, first is 2 and the count is 5 - 2 + 1 = 4, so units 3 and 4 are bound again to
        // what they had. If nothing changed, first stays at kTextureUnits and no call is made.
        uint32_t first = kTextureUnits;
        uint32_t last = 0;
        for (uint32_t unit = 0; unit < kTextureUnits; ++unit)
            if (all || was[unit] != wanted[unit])
            {
                first = std::min(first, unit);
                last = unit;
            }
        if (first < kTextureUnits)
            bind(first, static_cast<GLsizei>(last - first + 1), wanted.data() + first);
    };
    bindChanged(now.m_auTextures, state.m_auTextures,
                [](GLuint first, GLsizei count, const GLuint* names) { glBindTextures(first, count, names); });
    bindChanged(now.m_auSamplers, state.m_auSamplers,
                [](GLuint first, GLsizei count, const GLuint* names) { glBindSamplers(first, count, names); });

    for (uint32_t slot = 0; slot < kUniformSlots; ++slot)
    {
        const tUniformBinding& wanted = state.m_aUniforms[slot];
        if (!all && SameUniformBinding(now.m_aUniforms[slot], wanted))
            continue;
        // An empty slot has no bytes in the pool and was given no room in the ring, so it is
        // unbound without touching either.
        if (!wanted.m_uBuffer)
        {
            glBindBufferBase(GL_UNIFORM_BUFFER, slot, 0);
            continue;
        }
        // The slot is bound to a fresh range of the ring instead of the recorded buffer. Draws
        // issued earlier in this replay may not have run yet, so their ranges must not be
        // overwritten; the cursor only moves forward.
        std::memcpy(m_pRing + m_iRingCursor, m_aBytePool.data() + wanted.m_ulBytes,
                    static_cast<size_t>(wanted.m_iSize));
        glBindBufferRange(GL_UNIFORM_BUFFER, slot, m_uRing, m_iRingCursor, wanted.m_iSize);
        m_iRingCursor += (wanted.m_iSize + m_iRingAlignment - 1) / m_iRingAlignment * m_iRingAlignment;
    }

    const tRaster& r = state.m_Raster;
    const tRaster& was = now.m_Raster;
    for (uint32_t i = 0; i < 8; ++i)
        if (all || was.m_aiEnabled[i] != r.m_aiEnabled[i])
            r.m_aiEnabled[i] ? glEnable(kReplayCaps[i]) : glDisable(kReplayCaps[i]);
    if (all || std::memcmp(was.m_aiBlend, r.m_aiBlend, sizeof(r.m_aiBlend)) != 0)
    {
        // The order of the captured values is that of the arguments here: source and destination
        // colour factors, source and destination alpha factors, then the colour and alpha
        // equations.
        glBlendFuncSeparate(r.m_aiBlend[0], r.m_aiBlend[1], r.m_aiBlend[2], r.m_aiBlend[3]);
        glBlendEquationSeparate(r.m_aiBlend[4], r.m_aiBlend[5]);
    }
    if (all || std::memcmp(was.m_aiColourMask, r.m_aiColourMask, sizeof(r.m_aiColourMask)) != 0)
        glColorMask(r.m_aiColourMask[0], r.m_aiColourMask[1], r.m_aiColourMask[2], r.m_aiColourMask[3]);
    if (all || was.m_iDepthFunc != r.m_iDepthFunc)
        glDepthFunc(r.m_iDepthFunc);
    if (all || was.m_iDepthMask != r.m_iDepthMask)
        glDepthMask(r.m_iDepthMask ? GL_TRUE : GL_FALSE);
    if (all || std::memcmp(was.m_aiStencil, r.m_aiStencil, sizeof(r.m_aiStencil)) != 0)
    {
        const GLenum faces[2] = {GL_FRONT, GL_BACK};
        for (uint32_t face = 0; face < 2; ++face)
        {
            const GLint* s = r.m_aiStencil[face];
            glStencilFuncSeparate(faces[face], s[0], s[1], static_cast<GLuint>(s[2]));
            glStencilOpSeparate(faces[face], s[3], s[4], s[5]);
        }
    }
    if (all || was.m_iStencilWriteMask != r.m_iStencilWriteMask ||
        was.m_iStencilBackWriteMask != r.m_iStencilBackWriteMask)
    {
        glStencilMaskSeparate(GL_FRONT, static_cast<GLuint>(r.m_iStencilWriteMask));
        glStencilMaskSeparate(GL_BACK, static_cast<GLuint>(r.m_iStencilBackWriteMask));
    }
    if (all || was.m_iCullFace != r.m_iCullFace)
        glCullFace(r.m_iCullFace);
    if (all || was.m_iFrontFace != r.m_iFrontFace)
        glFrontFace(r.m_iFrontFace);
    if (all || was.m_iPolygonMode != r.m_iPolygonMode)
        glPolygonMode(GL_FRONT_AND_BACK, r.m_iPolygonMode);
    if (all || std::memcmp(was.m_afPolygonOffset, r.m_afPolygonOffset, sizeof(r.m_afPolygonOffset)) != 0)
        glPolygonOffsetClamp(r.m_afPolygonOffset[0], r.m_afPolygonOffset[1], r.m_afPolygonOffset[2]);
    if (all || std::memcmp(was.m_aiScissor, r.m_aiScissor, sizeof(r.m_aiScissor)) != 0)
        glScissor(r.m_aiScissor[0], r.m_aiScissor[1], r.m_aiScissor[2], r.m_aiScissor[3]);

    // Copied only once everything is set, since the comparisons above read the snapshot it
    // replaces.
    now = state;
    m_bAnyApplied = true;
}

// GL calls here go through the same dispatch pointers that Begin hooks, so the recording must have
// ended: otherwise the replay would add to the event list it is walking. End also prepares the
// ring and the list of uniform buffers used here.
void MXPlainGLReplay::Replay()
{
    // The previous replay was waited out by the caller: the ring and every binding start afresh.
    m_iRingCursor = 0;
    m_bAnyApplied = false;
    // The program may have changed its vertex arrays since the last replay, so nothing remembered
    // about them is relied on.
    m_aArrays.clear();
    for (const tEvent& event : m_aEvents)
    {
        // These two kinds have no snapshot of their own; their index of 0 would wrongly bring back
        // the state of the first captured event.
        if (event.m_eKind != eKind::UPLOAD && event.m_eKind != eKind::COPY_IMAGE)
            Apply(m_aStates[event.m_ulState]);
        const GLint* v = event.m_aiValues;
        switch (event.m_eKind)
        {
        case eKind::DRAW_ARRAYS:
            glDrawArrays(event.m_auEnums[0], v[0], v[1]);
            break;
        case eKind::DRAW_ELEMENTS:
            glDrawElementsBaseVertex(event.m_auEnums[0], v[0], event.m_auEnums[1],
                                     reinterpret_cast<const void*>(static_cast<uintptr_t>(event.m_iOffset)),
                                     v[1]);
            break;
        case eKind::CLEAR_FV:
            glClearNamedFramebufferfv(event.m_auNames[0], event.m_auEnums[0], v[0], event.m_afValues);
            break;
        // The array holds the integer bits that ClearEvent copied in, so it is reinterpreted and
        // not converted; a conversion from float would give other values.
        case eKind::CLEAR_IV:
            glClearNamedFramebufferiv(event.m_auNames[0], event.m_auEnums[0], v[0],
                                      reinterpret_cast<const GLint*>(event.m_afValues));
            break;
        case eKind::CLEAR_UIV:
            glClearNamedFramebufferuiv(event.m_auNames[0], event.m_auEnums[0], v[0],
                                       reinterpret_cast<const GLuint*>(event.m_afValues));
            break;
        case eKind::CLEAR_FI:
            glClearNamedFramebufferfi(event.m_auNames[0], event.m_auEnums[0], v[0], event.m_afValues[0], v[1]);
            break;
        case eKind::BLIT:
            glBlitNamedFramebuffer(event.m_auNames[0], event.m_auNames[1], v[0], v[1], v[2], v[3], v[4], v[5],
                                   v[6], v[7], event.m_auEnums[0], event.m_auEnums[1]);
            break;
        case eKind::COPY_IMAGE:
            glCopyImageSubData(event.m_auNames[0], event.m_auEnums[0], v[0], v[1], v[2], v[3], event.m_auNames[1],
                               event.m_auEnums[1], v[4], v[5], v[6], v[7], v[8], v[9], v[10]);
            break;
        // Other uploads are made at their recorded place among the draws, so that a buffer updated
        // between two draws shows each draw the contents it had while recording.
        case eKind::UPLOAD:
            // Uniform data goes through the ring at the draws that read it.
            if (std::find(m_auUniformBuffers.begin(), m_auUniformBuffers.end(), event.m_auNames[0]) ==
                m_auUniformBuffers.end())
                glNamedBufferSubData(event.m_auNames[0], event.m_iOffset, event.m_ulByteCount,
                                     m_aBytePool.data() + event.m_ulBytes);
            break;
        }
    }
}
