// Viewports, scissor, clears, constants, textures, samplers and the state groups of passes.
#include "RenderGL/MXRenderInterface_GL.h"

#include "Foundation/MXError.h"
#include "RenderGL/MXGLDevice.h"
#include "RenderGL/MXTextureFormat_GL.h"
#include "Rendering/MXConstantBuffer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// Applies viewports, clears, constants, textures, samplers and pass states to OpenGL, mostly by
// comparing with what was last set and skipping equal values. Global constants are written to a
// shadow copy in memory and reach the GPU when a draw calls BindConstantBuffers. Most of them go
// into fresh space of a mapped stream split into fenced quarters, while the shape and game buffers
// are updated in place over their dirty range. SetShaderPass switches pipeline, state groups and
// samplers together. Clears change masks behind the tracked states, so RestoreAfterClear must
// follow them.
constexpr uint32_t kRegisterBytes = 16;
// The bases lie 16 units apart, so slot 3 of the vertex stage is unit 19. More than 16 slots in
// the pixel or vertex stage would run into the next one's units.
constexpr uint32_t kStageUnitBase[3] = {0, 16, 32}; // pixel, vertex, geometry
constexpr uint32_t kStagePixel = 0;
constexpr uint32_t kStageVertex = 1;
constexpr uint32_t kStageGeometry = 2;
// Global buffers in upload order.
constexpr uint32_t kUploadOrder[] = {0, 1, 3, 6, 4, 5};
} // namespace

// --- Viewports, scissor, clears ------------------------------------------------------------------------

void MXRenderInterface_GL::SetScissor(int32_t iLeft, int32_t iTop, int32_t iRight, int32_t iBottom)
{
    // The unsigned comparison turns a negative left edge into a huge number, so left -1 with right
    // 100 selects the full first target, as does left 50 with right 20.
    if (static_cast<uint32_t>(iLeft) > static_cast<uint32_t>(iRight))
    {
        if (m_apTargets[0])
            glScissor(0, 0, static_cast<GLsizei>(m_apTargets[0]->GetWidth()),
                      static_cast<GLsizei>(m_apTargets[0]->GetHeight()));
        else
            glScissor(0, 0, 0, 0); // no rectangle: nothing passes a scissor test
        CountGLCalls();
        return;
    }
    const int32_t left = std::max(0, iLeft);
    const int32_t top = std::max(0, iTop);
    const int32_t right = std::max(0, iRight);
    const int32_t bottom = std::max(0, iBottom);
    // A bottom above the top gives a height of 0, since OpenGL rejects negative sizes. This sets
    // only the box; whether the test is on comes from the rasterizer state.
    glScissor(left, top, std::max(0, right - left), std::max(0, bottom - top));
    CountGLCalls();
}

void MXRenderInterface_GL::SetViewports(const MXRectI* pRects, uint32_t ulCount)
{
    // Rectangles past kMaxViewports are dropped without a message.
    ulCount = std::min(ulCount, kMaxViewports);
    for (uint32_t i = 0; i < ulCount; ++i)
    {
        const MXRectI& r = pRects[i];
        // OpenGL takes a corner and a size, so a rectangle from x 100 to 740 becomes x 100 with a
        // width of 640.
        glViewportIndexedf(i, static_cast<float>(r.x0), static_cast<float>(r.y0),
                           static_cast<float>(r.x1 - r.x0), static_cast<float>(r.y1 - r.y0));
        glDepthRangeIndexed(i, 0.0, 1.0);
        m_aViewports[i] = r;
    }
    // The count only serves GetViewports. Viewports above it keep their older rectangles in
    // OpenGL.
    m_ulViewportCount = ulCount;
    CountGLCalls(2 * ulCount);
}

uint32_t MXRenderInterface_GL::GetViewports(MXRectI* pRects, uint32_t ulCapacity)
{
    const uint32_t count = std::min(m_ulViewportCount, ulCapacity);
    // The whole output array is written: with one viewport set and room for four, the call returns
    // 1 and the other three come back as empty rectangles. The array must therefore really hold
    // ulCapacity entries.
    for (uint32_t i = 0; i < ulCapacity; ++i)
        pRects[i] = i < count ? m_aViewports[i] : MXRectI{0, 0, 0, 0};
    return count;
}

void MXRenderInterface_GL::Clear(uint32_t ulFlags, const uint8_t aucColor[4], float fDepth,
                                 uint32_t ulStencil)
{
    // Bytes map to 0..1, so 255 becomes 1.0 and 51 becomes 0.2.
    const float color[4] = {aucColor[0] / 255.0f, aucColor[1] / 255.0f, aucColor[2] / 255.0f,
                            aucColor[3] / 255.0f};
    // The device's clears obey scissor and write masks; ours clear the whole target.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    CountGLCalls(4);
    // Bits 0 to 3 pick single targets: bits 0 and 2 together clear the first and third. An empty
    // slot is passed over and does not end the loop, unlike when targets are bound for drawing.
    for (uint32_t i = 0; i < 4; ++i)
    {
        MXRenderBuffer* target = m_apTargets[i];
        if (!(ulFlags & (1u << i)) && !(ulFlags & kClearAllTargets))
            continue;
        if (!target || !target->HasRenderTargetView())
            continue;
        // Each target is cleared through a cached framebuffer of its own, by name. The framebuffer
        // bound for drawing stays bound, and targets can be cleared one at a time.
        tFramebufferKey key;
        key.m_auAttachments[0] = target->GetResource();
        const GLuint framebuffer = GetFramebuffer(key, 1);
        if (MXGetTextureFormatGL(target->GetFormat()).m_bInteger)
        {
            // Integer targets receive the bytes as they are, 0 to 255. Clearing them with the
            // float call would leave undefined contents.
            const GLuint values[4] = {aucColor[0], aucColor[1], aucColor[2], aucColor[3]};
            glClearNamedFramebufferuiv(framebuffer, GL_COLOR, 0, values);
        }
        else
            glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, color);
        CountGLCalls();
    }
    if (m_pDepthTarget && m_pDepthTarget->HasDepthStencilView() && (ulFlags & (kClearDepth | kClearStencil)))
    {
        if (ulStencil > 255)
        {
            MXWarning("Invalid stencil value of %i (>255)", static_cast<int32_t>(ulStencil));
            // Only the low eight bits are kept, so 300 clears to 44.
            ulStencil &= 0xFF;
        }
        tFramebufferKey key;
        key.m_auAttachments[4] = m_pDepthTarget->GetResource();
        const GLuint framebuffer = GetFramebuffer(key, 0);
        const GLint stencil = static_cast<GLint>(ulStencil);
        const bool hasStencil = MXGetTextureFormatGL(m_pDepthTarget->GetFormat()).m_bStencil;
        // Bits 5 and 6 of the flags move down to bits 0 and 1: 1 means depth, 2 stencil, 3 both.
        const uint32_t what = (ulFlags >> 5) & 3;
        // Both parts go in one call if the format has stencil. For a format without it, a request
        // for both clears depth and leaves out the stencil part.
        if (what == 3 && hasStencil)
            glClearNamedFramebufferfi(framebuffer, GL_DEPTH_STENCIL, 0, fDepth, stencil);
        else
        {
            if (what & 1)
                glClearNamedFramebufferfv(framebuffer, GL_DEPTH, 0, &fDepth);
            if ((what & 2) && hasStencil)
                glClearNamedFramebufferiv(framebuffer, GL_STENCIL, 0, &stencil);
        }
        CountGLCalls();
    }
    RestoreAfterClear();
}

void MXRenderInterface_GL::RestoreAfterClear()
{
    // The state objects are applied directly, because SetBlendState and its siblings would see an
    // unchanged hash and skip. A state that has not been set yet is null, and then the clear's own
    // settings stay.
    if (m_pBlendState)
        ApplyBlend(*m_pBlendState);
    if (m_pDepthStencilState)
        ApplyDepthStencil(*m_pDepthStencilState, m_ulStencilRef);
    if (m_pRasterizerState)
        ApplyRasterizer(*m_pRasterizerState);
}

// --- Constants -----------------------------------------------------------------------------------------

void MXRenderInterface_GL::SetShaderConstantF(int32_t iBuffer, uint32_t ulFirstRegister, const void* pData,
                                              uint32_t ulRegisterCount)
{
    // The shape and game buffers are refused here because their uploads need a dirty range, which
    // only SetGlobalBufferRegisters keeps.
    if (iBuffer != g_GlobalConstantBufferFrame && iBuffer != g_GlobalConstantBufferObject &&
        iBuffer != g_GlobalConstantDynLight)
        MXFatal("Wrong constant buffer type");
    // A register is 16 bytes, so a buffer of 256 bytes holds registers 0 to 15.
    const uint32_t registers = kGlobalBufferBytes[iBuffer] / kRegisterBytes;
    MXCheck(ulFirstRegister + ulRegisterCount <= registers, "Registers %u..%u lie outside constant buffer %i",
            ulFirstRegister, ulFirstRegister + ulRegisterCount, iBuffer);
    // The data is copied at once, so the caller may reuse its memory afterwards. It must supply 16
    // bytes for each register.
    std::memcpy(m_aucShadow + kShadowOffset[iBuffer] + ulFirstRegister * kRegisterBytes, pData,
                ulRegisterCount * kRegisterBytes);
    // Marks the whole buffer: a streamed buffer gets new space on each upload, so all its
    // registers have to be written again.
    m_abDirty[iBuffer] = true;
}

void MXRenderInterface_GL::SetVertexShaderConstantF(int32_t iBuffer, uint32_t ulFirstRegister,
                                                    const void* pData, uint32_t ulRegisterCount)
{
    // Vertex and pixel constants share one shadow copy, so writing a register through either
    // setter replaces the value for both.
    SetShaderConstantF(iBuffer, ulFirstRegister, pData, ulRegisterCount);
}

void MXRenderInterface_GL::SetPixelShaderConstantF(int32_t iBuffer, uint32_t ulFirstRegister,
                                                   const void* pData, uint32_t ulRegisterCount)
{
    SetShaderConstantF(iBuffer, ulFirstRegister, pData, ulRegisterCount);
}

void MXRenderInterface_GL::SetGlobalBufferRegisters(int32_t iBuffer, uint32_t ulFirstRegister,
                                                    const void* pData, uint32_t ulRegisterCount)
{
    // Takes just the two buffers that are updated in place; the others go through
    // SetShaderConstantF.
    if (iBuffer != g_ConstantBufferShape && iBuffer != g_ConstantBufferGame)
        MXFatal("Wrong constant buffer type");
    const uint32_t registers = kGlobalBufferBytes[iBuffer] / kRegisterBytes;
    MXCheck(ulFirstRegister + ulRegisterCount <= registers, "Registers %u..%u lie outside constant buffer %i",
            ulFirstRegister, ulFirstRegister + ulRegisterCount, iBuffer);
    std::memcpy(m_aucShadow + kShadowOffset[iBuffer] + ulFirstRegister * kRegisterBytes, pData,
                ulRegisterCount * kRegisterBytes);
    // Writes since the last upload widen one range.
    uint32_t first = ulFirstRegister;
    uint32_t end = ulFirstRegister + ulRegisterCount;
    // Pending registers 2 to 4 joined with a write of 10 and 11 become first 2 and count 10. The
    // registers between are sent again, harmlessly, since the shadow copy holds their current
    // values.
    if (m_abDirty[iBuffer] && m_aulDirtyCount[iBuffer])
    {
        first = std::min(first, m_aulDirtyFirst[iBuffer]);
        end = std::max(end, m_aulDirtyFirst[iBuffer] + m_aulDirtyCount[iBuffer]);
    }
    m_aulDirtyFirst[iBuffer] = first;
    m_aulDirtyCount[iBuffer] = end - first;
    m_abDirty[iBuffer] = true;
}

uint32_t MXRenderInterface_GL::AllocateStream(uint32_t ulBytes)
{
    const uint32_t segmentBytes = kStreamBytes / kStreamSegments;
    // Rounds up to the alignment: with 256, an offset of 300 becomes 512 and 512 stays. Ranges of
    // uniform buffers must start at aligned offsets.
    uint32_t offset =
        (m_ulStreamOffset + m_ulStreamAlignment - 1) / m_ulStreamAlignment * m_ulStreamAlignment;
    // A block is not split over the end. The rest of the stream is left unused and writing starts
    // again at 0.
    if (offset + ulBytes > kStreamBytes)
        offset = 0;
    // An allocation that ended exactly at the end of the stream still belongs to its last quarter.
    const uint32_t from = std::min(m_ulStreamOffset / segmentBytes, kStreamSegments - 1);
    const uint32_t to = offset / segmentBytes;
    // Blocks that start in the same quarter need no fence work, so most of the cost falls on the
    // crossings.
    if (from != to)
    {
        // Leaving a quarter: fence it; entering one: wait until the GPU is done with what it held before.
        if (m_apStreamFences[from])
            glDeleteSync(static_cast<GLsync>(m_apStreamFences[from]));
        m_apStreamFences[from] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        if (GLsync fence = static_cast<GLsync>(m_apStreamFences[to]))
        {
            if (MXGLDevice::WaitForFence(fence, 10'000'000'000ull) == MXGLDevice::eFenceWait::TimedOut)
                MXWarningOn("Renderer_GL",
                            "GL stream quarter %u still read by a draw after 10 s: overwriting it anyway", to);
            glDeleteSync(fence);
            // Cleared so that the deleted fence is neither waited on nor deleted again the next
            // time round.
            m_apStreamFences[to] = nullptr;
        }
        CountGLCalls(3);
        // The fence covers every draw that read the quarter left behind only if no binding stays there:
        // every streamed buffer moves to the new quarter before the next draw.
        for (uint32_t slot : {g_GlobalConstantBufferFrame, g_GlobalConstantBufferObject,
                              g_GlobalConstantDynLight, g_GlobalConstantShadowData})
            m_abDirty[slot] = true;
        // Tells BindConstantBuffers that buffers it has already uploaded were marked dirty again
        // and need another round.
        m_bStreamCrossed = true;
    }
    m_ulStreamOffset = offset + ulBytes;
    return offset;
}

void MXRenderInterface_GL::UploadGlobalBuffer(uint32_t ulSlot)
{
    // A size of 0 means that the slot has no global buffer, so there is nothing to send even if it
    // is marked dirty.
    if (!m_abDirty[ulSlot] || !kGlobalBufferBytes[ulSlot])
        return;
    // Streamed buffers get new space each time because earlier draws may still be reading the
    // previous values. That is why the full buffer is copied, not just the changed registers.
    if (ulSlot != g_ConstantBufferShape && ulSlot != g_ConstantBufferGame)
    {
        const uint32_t bytes = kGlobalBufferBytes[ulSlot];
        const uint32_t offset = AllocateStream(bytes);
        // A plain memory write into the mapped stream with no OpenGL call, so only the bytes are
        // counted. The new offset takes effect when BindConstantBuffers binds the range.
        std::memcpy(m_pStreamMapping + offset, m_aucShadow + kShadowOffset[ulSlot], bytes);
        // A buffer bound to this slot by BindConstantBuffer stays until the next upload of the global one.
        m_aConstantBuffers[ulSlot] = {m_uStreamBuffer, offset, bytes};
        CountConstantBytes(bytes);
        m_abDirty[ulSlot] = false;
        return;
    }
    uint32_t offset = 0;
    uint32_t bytes = kGlobalBufferBytes[ulSlot];
    if (ulSlot == g_ConstantBufferShape || ulSlot == g_ConstantBufferGame)
    {
        // Only the dirty range, written where it belongs: the registers around it keep their values.
        const uint32_t registers = kGlobalBufferBytes[ulSlot] / kRegisterBytes;
        // Both values are held inside the buffer, so an empty dirty range yields zero bytes and
        // the upload below is skipped.
        const uint32_t first = std::min(m_aulDirtyFirst[ulSlot], registers);
        const uint32_t count = std::min(m_aulDirtyCount[ulSlot], registers - first);
        offset = first * kRegisterBytes;
        bytes = count * kRegisterBytes;
    }
    if (bytes)
    {
        // The same offset applies on both sides: registers 2 to 11 are bytes 32 to 191 of the
        // shadow copy and of the GPU buffer.
        glNamedBufferSubData(m_auGlobalBuffers[ulSlot], offset, bytes,
                             m_aucShadow + kShadowOffset[ulSlot] + offset);
        CountGLCalls();
        CountConstantBytes(bytes);
    }
    m_abDirty[ulSlot] = false;
    // A count of 0 makes the next write start a new range and not widen the one just sent.
    m_aulDirtyCount[ulSlot] = 0;
}

void MXRenderInterface_GL::BindConstantBuffers()
{
    // Without a pass nothing is computed or sent; the dirty flags stay set for a later draw.
    if (!m_pCurrentPass)
        return;
    // Products are computed only when a draw needs them. This one must come first, because the
    // product with the projection is built from it, and both must precede the uploads, because
    // they write registers of the object buffer.
    if (!m_abCurrent[MATRIX_WORLD_VIEW])
    {
        m_amMatrices[MATRIX_WORLD_VIEW] = m_amMatrices[MATRIX_WORLD] * m_amMatrices[MATRIX_VIEW];
        // A matrix of four rows takes four registers: world-view fills 0 to 3 and
        // world-view-projection 4 to 7.
        SetVertexShaderConstantF(g_GlobalConstantBufferObject, 0, &m_amMatrices[MATRIX_WORLD_VIEW], 4);
        m_abCurrent[MATRIX_WORLD_VIEW] = true;
    }
    if (!m_abCurrent[MATRIX_WORLD_VIEW_PROJECTION])
    {
        m_amMatrices[MATRIX_WORLD_VIEW_PROJECTION] =
            m_amMatrices[MATRIX_WORLD_VIEW] * m_amMatrices[MATRIX_PROJECTION];
        SetVertexShaderConstantF(g_GlobalConstantBufferObject, 4, &m_amMatrices[MATRIX_WORLD_VIEW_PROJECTION],
                                 4);
        m_abCurrent[MATRIX_WORLD_VIEW_PROJECTION] = true;
    }
    // If the third upload enters a new quarter, the first two still point into the old one. They
    // are dirty again by then, so another round moves them, while slots that stayed clean return
    // at once.
    do
    {
        m_bStreamCrossed = false;
        for (uint32_t slot : kUploadOrder)
            UploadGlobalBuffer(slot);
    } while (m_bStreamCrossed);
    // One binding namespace for every stage: the buffer types are the binding points.
    for (uint32_t slot = 0; slot < kConstantBufferTypeCount; ++slot)
    {
        // Buffer, offset and size are all compared. A streamed buffer gets a new offset with each
        // upload and is therefore bound again, although the buffer object is the same.
        const tUniformBinding& wanted = m_aConstantBuffers[slot];
        if (m_aBoundUniformBuffers[slot] == wanted)
        {
            ++m_Stats.m_ullSkippedStateChanges;
            continue;
        }
        // A size of 0 stands for the whole buffer, as BindConstantBuffer records it;
        // glBindBufferRange would reject a size of 0.
        if (wanted.m_ulSize)
            glBindBufferRange(GL_UNIFORM_BUFFER, slot, wanted.m_uBuffer, wanted.m_ulOffset, wanted.m_ulSize);
        else
            glBindBufferBase(GL_UNIFORM_BUFFER, slot, wanted.m_uBuffer);
        m_aBoundUniformBuffers[slot] = wanted;
        CountGLCalls();
    }
}

void MXRenderInterface_GL::BindConstantBuffer(MXConstantBuffer* pBuffer)
{
    if (!pBuffer || pBuffer->m_ulRegisterCount == 0 || pBuffer->m_ulSlot >= kConstantBufferTypeCount)
        return;
    // Uploading comes first, then the buffer is only recorded for its slot. The OpenGL binding
    // follows in BindConstantBuffers at the next draw.
    pBuffer->Upload(this);
    m_aConstantBuffers[pBuffer->m_ulSlot] = {static_cast<MXConstantBuffer_GL*>(pBuffer)->GetBuffer(), 0, 0};
}

// --- Textures and samplers -----------------------------------------------------------------------------

void MXRenderInterface_GL::SetTexturesOfStage(uint32_t ulStage, uint32_t ulFirst,
                                              MXTextureSource* const* ppTextures, uint32_t ulCount)
{
    MXCheck(ulFirst + ulCount <= kTextureSlots, "Texture slots %u..%u past the %u of a stage", ulFirst,
            ulFirst + ulCount, kTextureSlots);
    const uint32_t base = kStageUnitBase[ulStage];
    bool changed = false;
    for (uint32_t i = 0; i < ulCount; ++i)
    {
        const auto* texture = static_cast<const MXTexture*>(ppTextures[i]);
        // A null texture gives view 0, which unbinds the unit.
        const uint32_t view = texture ? texture->GetShaderResourceView() : 0;
        if (m_auBoundTextures[base + ulFirst + i] != view)
        {
            m_auBoundTextures[base + ulFirst + i] = view;
            changed = true;
        }
    }
    // Also reached for a count of 0, since no unit was compared.
    if (!changed)
    {
        ++m_Stats.m_ullSkippedStateChanges;
        return;
    }
    // The whole range is bound in one call even if a single unit changed. The tracked array
    // doubles as the argument, so it must be updated before this call.
    glBindTextures(base + ulFirst, static_cast<GLsizei>(ulCount), &m_auBoundTextures[base + ulFirst]);
    CountGLCalls();
}

void MXRenderInterface_GL::SetTextures(uint32_t ulFirst, MXTextureSource* const* ppTextures, uint32_t ulCount)
{
    SetTexturesOfStage(kStagePixel, ulFirst, ppTextures, ulCount);
}

void MXRenderInterface_GL::SetVertexTextures(uint32_t ulFirst, MXTextureSource* const* ppTextures,
                                             uint32_t ulCount)
{
    SetTexturesOfStage(kStageVertex, ulFirst, ppTextures, ulCount);
}

void MXRenderInterface_GL::SetGeometryTextures(uint32_t ulFirst, MXTextureSource* const* ppTextures,
                                               uint32_t ulCount)
{
    SetTexturesOfStage(kStageGeometry, ulFirst, ppTextures, ulCount);
}

void MXRenderInterface_GL::SetSamplers(uint32_t ulSlot, MXStateGroupSampler* pSampler, uint32_t /*ulStage*/)
{
    // A null sampler leaves the one bound to the slot in place.
    if (!pSampler || ulSlot >= kTextureSlots)
        return;
    // Every stage's samplers land on the pixel units.
    m_aulSamplerHashes[ulSlot] = pSampler->GetHash();
    const uint32_t object = static_cast<MXStateGroupSampler_GL*>(pSampler)->GetSamplerObject();
    // A group without a sampler object leaves the unit's earlier sampler bound, although its hash
    // has been recorded.
    if (object)
    {
        glBindSampler(ulSlot, object);
        CountGLCalls();
    }
}

// --- State groups --------------------------------------------------------------------------------------

void MXRenderInterface_GL::ApplyBlend(const tBlendStateGL& state)
{
    // All eight targets are set each time, including those with blending off, because the write
    // mask applies to them too.
    for (uint32_t i = 0; i < 8; ++i)
    {
        const tBlendStateGL::tTarget& t = state.m_aTargets[i];
        if (t.m_bEnable)
            glEnablei(GL_BLEND, i);
        else
            glDisablei(GL_BLEND, i);
        glBlendFuncSeparatei(i, t.m_uSrc, t.m_uDest, t.m_uSrcAlpha, t.m_uDestAlpha);
        glBlendEquationSeparatei(i, t.m_uOp, t.m_uOpAlpha);
        glColorMaski(i, t.m_abWrite[0], t.m_abWrite[1], t.m_abWrite[2], t.m_abWrite[3]);
    }
    // The blend constant is fixed at white, so blend factors that use it act as one.
    glBlendColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Four calls for each of eight targets plus the blend colour.
    CountGLCalls(33);
}

void MXRenderInterface_GL::ApplyDepthStencil(const tDepthStencilStateGL& state, uint32_t ulStencilRef)
{
    // Turning the depth test off also stops depth writes in OpenGL, whatever the depth mask says.
    if (state.m_bDepth)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(state.m_bDepthWrite ? GL_TRUE : GL_FALSE);
    glDepthFunc(state.m_uDepthFunc);
    if (state.m_bStencil)
        glEnable(GL_STENCIL_TEST);
    else
        glDisable(GL_STENCIL_TEST);
    // The reference is cut to eight bits, so 256 acts as 0. Both faces share it and the masks;
    // functions and operations are set per face.
    const GLint ref = static_cast<GLint>(ulStencilRef & 0xFF);
    glStencilFuncSeparate(GL_FRONT, state.m_Front.m_uFunc, ref, state.m_ulReadMask);
    glStencilFuncSeparate(GL_BACK, state.m_Back.m_uFunc, ref, state.m_ulReadMask);
    glStencilOpSeparate(GL_FRONT, state.m_Front.m_uFail, state.m_Front.m_uDepthFail, state.m_Front.m_uPass);
    glStencilOpSeparate(GL_BACK, state.m_Back.m_uFail, state.m_Back.m_uDepthFail, state.m_Back.m_uPass);
    glStencilMask(state.m_ulWriteMask);
    CountGLCalls(9);
}

void MXRenderInterface_GL::ApplyRasterizer(const tRasterizerStateGL& state)
{
    glPolygonMode(GL_FRONT_AND_BACK, state.m_uPolygonMode);
    if (state.m_bCull)
    {
        glEnable(GL_CULL_FACE);
        // Set only while culling is on; with culling off the face choice has no effect.
        glCullFace(state.m_uCullFace);
    }
    else
        glDisable(GL_CULL_FACE);
    glFrontFace(state.m_uFrontFace);
    // Either value alone is enough to switch the offset on. OpenGL takes the slope factor first
    // and the constant bias second.
    const bool bias = state.m_fDepthBias != 0.0f || state.m_fSlopeScaledDepthBias != 0.0f;
    if (bias)
    {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffsetClamp(state.m_fSlopeScaledDepthBias, state.m_fDepthBias, state.m_fDepthBiasClamp);
    }
    else
        glDisable(GL_POLYGON_OFFSET_FILL);
    // With clamping on, geometry beyond the near and far planes keeps a clamped depth and is not
    // clipped away.
    if (state.m_bDepthClamp)
        glEnable(GL_DEPTH_CLAMP);
    else
        glDisable(GL_DEPTH_CLAMP);
    // Clears and CopyRowsOpaque leave the scissor test off, so reapplying the rasterizer state is
    // what turns it on again.
    if (state.m_bScissor)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
    if (state.m_bMultisample)
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
    CountGLCalls(8);
}

void MXRenderInterface_GL::SetBlendState(MXStateGroupBlend* pState)
{
    if (!pState)
        return;
    const uint32_t hash = pState->GetHash();
    // Equal hashes are taken as equal states. A hash of 0 does not count as known, so such a group
    // is applied each time.
    if (hash != 0 && hash == m_ulBlendHash)
    {
        ++m_Stats.m_ullSkippedStateChanges;
        return;
    }
    m_ulBlendHash = hash;
    if (MXRefPtr<tBlendStateGL> device = static_cast<MXStateGroupBlend_GL*>(pState)->GetDeviceState())
    {
        // The state object is kept with a counted reference, so RestoreAfterClear can apply it
        // again even if the group has gone.
        m_pBlendState = device;
        ApplyBlend(*device);
    }
}

void MXRenderInterface_GL::SetDepthStencilState(MXStateGroupDepthStencil* pState)
{
    if (!pState)
        return;
    const uint32_t hash = pState->GetHash();
    if (hash != 0 && hash == m_ulDepthStencilHash)
    {
        ++m_Stats.m_ullSkippedStateChanges;
        return;
    }
    m_ulDepthStencilHash = hash;
    if (MXRefPtr<tDepthStencilStateGL> device =
            static_cast<MXStateGroupDepthStencil_GL*>(pState)->GetDeviceState())
    {
        m_pDepthStencilState = device;
        // The stencil reference is not part of the device state, so it is kept beside it for
        // RestoreAfterClear.
        m_ulStencilRef = pState->m_ulStencilRef;
        ApplyDepthStencil(*device, m_ulStencilRef);
    }
}

void MXRenderInterface_GL::SetRasterizerState(MXStateGroupRasterizer* pState)
{
    if (!pState)
        return;
    auto* group = static_cast<MXStateGroupRasterizer_GL*>(pState);
    const uint32_t hash = group->GetHash();
    if (hash != 0 && hash == m_ulRasterizerHash)
    {
        ++m_Stats.m_ullSkippedStateChanges;
        return;
    }
    m_ulRasterizerHash = hash;
    // Without a device state the earlier rasterizer settings stay active.
    if (MXRefPtr<tRasterizerStateGL> device = group->GetDeviceState())
    {
        m_pRasterizerState = device;
        ApplyRasterizer(*device);
    }
}

bool MXRenderInterface_GL::SetShaderPass(MXCompiledShaderPass* pPass)
{
    auto* pass = static_cast<MXCompiledShaderPass_GL*>(pPass);
    // The locations at which elements are read depend on the pass, so a new pass needs a new
    // vertex array lookup even with unchanged streams.
    if (pass != m_pCurrentPass)
        m_bLayoutDirty = true;
    if (pass == m_pCurrentPass)
    {
        ++m_Stats.m_ullSkippedStateChanges;
        // True means that the pass was already set and nothing was done; each path that switches
        // passes returns false.
        return true;
    }
    m_pCurrentPass = pass;
    const uint32_t pipeline = pass ? pass->GetPipeline() : 0;
    // Different passes can share a pipeline, and then only their states and samplers are set.
    if (pipeline != m_uBoundPipeline)
    {
        glBindProgramPipeline(pipeline);
        m_uBoundPipeline = pipeline;
        CountGLCalls();
    }
    // A null pass unbinds the pipeline but leaves the states and samplers of the previous pass in
    // place.
    if (!pass)
        return false;
    SetBlendState(&pass->GetBlend());
    SetDepthStencilState(&pass->GetDepthStencil());
    SetRasterizerState(&pass->GetRasterizer());
    // Vertex, then geometry, then pixel samplers: where slots overlap the pixel stage's stay bound.
    for (uint32_t table : {MXCompiledShaderPass_GL::kTableVertex, MXCompiledShaderPass_GL::kTableGeometry,
                           MXCompiledShaderPass_GL::kTablePixel})
    {
        const auto& samplers = pass->GetStage(table).m_apSamplers;
        // SetSamplers ignores null entries, so a slot this pass leaves empty keeps the sampler of
        // an earlier pass.
        for (uint32_t i = 0; i < samplers.size(); ++i)
            SetSamplers(i, samplers[i].get(),
                        table == MXCompiledShaderPass_GL::kTableVertex ? 0
                        : table == 2                                   ? 1
                                                                       : 2);
    }
    return false;
}
