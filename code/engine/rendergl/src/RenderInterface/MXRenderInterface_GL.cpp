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
constexpr uint32_t kRegisterBytes = 16;
constexpr uint32_t kStageUnitBase[3] = {0, 16, 32}; // pixel, vertex, geometry
constexpr uint32_t kStagePixel = 0;
constexpr uint32_t kStageVertex = 1;
constexpr uint32_t kStageGeometry = 2;
// Global buffers in upload order.
constexpr uint32_t kUploadOrder[] = {0, 1, 3, 6, 4, 5};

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
    static constexpr tAttributeFormat kTable[] = {
        {4, GL_BYTE, false, true},        {4, GL_UNSIGNED_BYTE, false, true},
        {4, GL_BYTE, true, false},        {4, GL_UNSIGNED_BYTE, true, false},
        {4, GL_FLOAT, false, false},      {3, GL_FLOAT, false, false},
        {2, GL_FLOAT, false, false},      {1, GL_FLOAT, false, false},
        {2, GL_SHORT, true, false},       {2, GL_UNSIGNED_SHORT, false, true},
        {2, GL_HALF_FLOAT, false, false}, {0, 0, false, false},
        {4, GL_HALF_FLOAT, false, false}, {3, GL_UNSIGNED_INT_10F_11F_11F_REV, false, false},
    };
    if (iCode < 0 || iCode >= static_cast<int32_t>(std::size(kTable)) || kTable[iCode].m_iSize == 0)
        return false;
    out = kTable[iCode];
    return true;
}

const MXVertexBufferSource_tVertexComponent*
ComponentOfSlot(const MXVertexBufferSource_tVertexDeclaration& decl, uint32_t ulSlot)
{
    return decl.GetStreamComponent(1u << ulSlot);
}

uint32_t ListHash(const std::vector<MXRenderInterface_GL::tInputElement>& list)
{
    uint32_t hash = static_cast<uint32_t>(list.size());
    const uint32_t words =
        static_cast<uint32_t>(list.size() * sizeof(MXRenderInterface_GL::tInputElement) / 4);
    for (uint32_t j = 0; j < words; ++j)
    {
        uint32_t word = 0;
        std::memcpy(&word, reinterpret_cast<const uint8_t*>(list.data()) + 4 * j, 4);
        hash ^= word << (j % 32);
    }
    return hash;
}
} // namespace

MXRenderInterface_GL::MXRenderInterface_GL(bool bPumpMessages) : m_bPumpMessages(bPumpMessages)
{
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 45)
        MXFatal("Could find main D3D interface");
    for (uint32_t i = 0; i < MATRIX_COUNT; ++i)
    {
        m_amMatrices[i].SetIdentity();
        m_abCurrent[i] = false;
    }
    m_bLayoutDirty = true;
    m_ulCurrentHash = 0;
    InvalidateSamplerCache();
    for (bool& dirty : m_abDirty)
        dirty = true;

    // D3D's conventions: row 0 on top, depth 0 to 1.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glCreateVertexArrays(1, &m_uEmptyVertexArray);
    // The shape and game buffers take partial uploads in place; the others stream whole.
    for (uint32_t slot : {g_ConstantBufferShape, g_ConstantBufferGame})
    {
        glCreateBuffers(1, &m_auGlobalBuffers[slot]);
        glNamedBufferStorage(m_auGlobalBuffers[slot], kGlobalBufferBytes[slot], nullptr,
                             GL_DYNAMIC_STORAGE_BIT);
        m_aConstantBuffers[slot] = {m_auGlobalBuffers[slot], 0, 0};
    }
    GLint alignment = 256;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    m_ulStreamAlignment = static_cast<uint32_t>(std::max(alignment, 16));
    const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    glCreateBuffers(1, &m_uStreamBuffer);
    glNamedBufferStorage(m_uStreamBuffer, kStreamBytes, nullptr, flags);
    m_pStreamMapping = static_cast<uint8_t*>(glMapNamedBufferRange(m_uStreamBuffer, 0, kStreamBytes, flags));
    MXVertexBufferSource_tVertexDeclaration quad;
    quad.m_usVertexStride = 36;
    quad.m_position = {0, VERTEX_FORMAT_FLOAT32x3};
    quad.m_uv[0] = {12, VERTEX_FORMAT_FLOAT32x2};
    quad.m_color = {20, VERTEX_FORMAT_FLOAT32x4};
    m_pQuadBuffer.reset(new MXVertexBuffer(quad, 4, nullptr, false, "RI_QuadBuffer", 1));
    m_pQuadVertices = m_pQuadBuffer.get();
    ResetState();
}

MXRenderInterface_GL::~MXRenderInterface_GL()
{
    for (auto& [hash, entries] : m_VertexArrays)
    {
        for (auto& entry : entries)
            glDeleteVertexArrays(1, &entry->m_uVertexArray);
    }
    for (auto& [key, framebuffer] : m_Framebuffers)
        glDeleteFramebuffers(1, &framebuffer);
    glDeleteVertexArrays(1, &m_uEmptyVertexArray);
    for (GLuint buffer : m_auGlobalBuffers)
    {
        if (buffer)
            glDeleteBuffers(1, &buffer);
    }
    for (void* fence : m_apStreamFences)
    {
        if (fence)
            glDeleteSync(static_cast<GLsync>(fence));
    }
    if (m_uStreamBuffer)
    {
        glUnmapNamedBuffer(m_uStreamBuffer);
        glDeleteBuffers(1, &m_uStreamBuffer);
    }
}

// --- Resources -----------------------------------------------------------------------------------------

MXVertexBufferSource*
MXRenderInterface_GL::CreateVertexBuffer(const MXVertexBufferSource_tVertexDeclaration& declaration,
                                         uint32_t ulVertexCount, const void* pData, bool bImmutable,
                                         const char* szName, uint32_t ulBufferCount)
{
    return new MXVertexBuffer(declaration, ulVertexCount, pData, bImmutable, szName, ulBufferCount);
}

MXIndexBufferSource* MXRenderInterface_GL::CreateIndexBuffer(uint32_t ulIndexCount, uint32_t ulBytesPerIndex,
                                                             const void* pData, bool bImmutable,
                                                             const char* szName, uint32_t ulBufferCount,
                                                             uint32_t ulTag)
{
    return new MXIndexBuffer(ulIndexCount, ulBytesPerIndex, pData, bImmutable, szName, ulBufferCount > 1,
                             ulTag);
}

MXTextureSource* MXRenderInterface_GL::CreateTexture(const MXRenderTargetDesc& desc)
{
    MXTextureDesc texture;
    texture.m_ulType = TEXTURE_DIMENSION_2D;
    texture.m_eFormat = desc.m_eFormat;
    texture.m_ulWidth = static_cast<uint32_t>(static_cast<float>(desc.m_ulWidth) * desc.m_fResolutionMult);
    texture.m_ulHeight = static_cast<uint32_t>(static_cast<float>(desc.m_ulHeight) * desc.m_fResolutionMult);
    texture.m_ulMipLevels = 1;
    texture.m_ulSlices = 1;
    texture.m_bCreateOnDevice = true;
    texture.m_bImmutable = false;
    texture.m_bRenderTarget = true;
    if (desc.m_bUpdatedFromCPU)
        return new MXTexture(texture, desc.m_strName.c_str());
    return new MXRenderBuffer(texture, desc.m_strName.c_str());
}

MXConstantBuffer* MXRenderInterface_GL::CreateConstantBuffer(const MXConstantBufferBuilder& builder)
{
    // The builder's end register is one past the last written, so that is the register count.
    const uint32_t count =
        static_cast<uint32_t>(std::clamp(builder.m_iEndRegister, 0, MXConstantBufferBuilder::kRegisterCount));
    auto* buffer =
        new MXConstantBuffer_GL(static_cast<uint32_t>(builder.m_iBufferType), count, builder.m_aRegisters);
    buffer->Upload(this);
    return buffer;
}

MXStateGroupBlend* MXRenderInterface_GL::CreateStateGroupBlend()
{
    return new MXStateGroupBlend_GL;
}

MXStateGroupDepthStencil* MXRenderInterface_GL::CreateStateGroupDepthStencil()
{
    return new MXStateGroupDepthStencil_GL;
}

void MXRenderInterface_GL::FreeMemory(void** ppBlock)
{
    if (ppBlock && *ppBlock)
    {
        std::free(*ppBlock);
        *ppBlock = nullptr;
    }
}

// --- Frame and cached state ----------------------------------------------------------------------------

void MXRenderInterface_GL::InvalidateSamplerCache(uint32_t /*ulIgnored*/)
{
    InvalidateSamplerCache();
}

void MXRenderInterface_GL::InvalidateSamplerCache()
{
    m_aulSamplerHashes.fill(0);
}

void MXRenderInterface_GL::ResetCachedState()
{
    m_ulBlendHash = 0;
    m_ulDepthStencilHash = 0;
    m_ulRasterizerHash = 0;
    m_pBlendState.reset();
    m_pDepthStencilState.reset();
    m_pRasterizerState.reset();
    InvalidateSamplerCache();
    m_auBoundTextures.fill(0);
    m_ulCurrentHash = 0xFFFFFFFFu;
    m_aCurrentList.clear();
    m_aiCurrentLocations.clear();
    m_pCurrentVertexArray = nullptr;
    m_bLayoutDirty = true;
    m_pCurrentPass = nullptr;
}

void MXRenderInterface_GL::ClearDeviceState()
{
    // What a fresh context holds: nothing bound, every test off, full write masks.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_uBoundFramebuffer = 0;
    glBindProgramPipeline(0);
    m_uBoundPipeline = 0;
    glBindVertexArray(m_uEmptyVertexArray);
    m_uBoundVertexArray = m_uEmptyVertexArray;
    glBindTextures(0, 3 * kTextureSlots, nullptr);
    glBindSamplers(0, kTextureSlots, nullptr);
    glBindBuffersBase(GL_UNIFORM_BUFFER, 0, kConstantBufferTypeCount, nullptr);
    std::fill(std::begin(m_aBoundUniformBuffers), std::end(m_aBoundUniformBuffers), tUniformBinding{});
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_DEPTH_CLAMP);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Pixel stores are shared with uploads: keep them byte-exact.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (MXRectI& viewport : m_aViewports)
        viewport = {0, 0, 0, 0};
    m_ulViewportCount = 0;
    m_uIndexBuffer = 0;
    m_uIndexType = GL_UNSIGNED_SHORT;
    m_ulIndexBytes = 2;
    m_aStreams.fill({});
    CountGLCalls(19);
}

void MXRenderInterface_GL::ResetState()
{
    ResetCachedState();
    ClearDeviceState();
}

void MXRenderInterface_GL::BeginFrame()
{
    BeginGPUProfilerFrame();
}

void MXRenderInterface_GL::EndFrame()
{
    ClearDeviceState();
    ResetState();
    EndGPUProfilerFrame();
}

void MXRenderInterface_GL::Present(MXRenderWindow* /*pWindow*/)
{
    // The window's swap chain presents; the plug-in that owns windows calls it (nothing offscreen).
}

void MXRenderInterface_GL::PumpWindowMessages(MXRenderWindow* /*pWindow*/) {}

// --- Viewports, scissor, clears ------------------------------------------------------------------------

void MXRenderInterface_GL::SetScissor(int32_t iLeft, int32_t iTop, int32_t iRight, int32_t iBottom)
{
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
    glScissor(left, top, std::max(0, right - left), std::max(0, bottom - top));
    CountGLCalls();
}

void MXRenderInterface_GL::SetViewports(const MXRectI* pRects, uint32_t ulCount)
{
    ulCount = std::min(ulCount, kMaxViewports);
    for (uint32_t i = 0; i < ulCount; ++i)
    {
        const MXRectI& r = pRects[i];
        glViewportIndexedf(i, static_cast<float>(r.x0), static_cast<float>(r.y0),
                           static_cast<float>(r.x1 - r.x0), static_cast<float>(r.y1 - r.y0));
        glDepthRangeIndexed(i, 0.0, 1.0);
        m_aViewports[i] = r;
    }
    m_ulViewportCount = ulCount;
    CountGLCalls(2 * ulCount);
}

uint32_t MXRenderInterface_GL::GetViewports(MXRectI* pRects, uint32_t ulCapacity)
{
    const uint32_t count = std::min(m_ulViewportCount, ulCapacity);
    for (uint32_t i = 0; i < ulCapacity; ++i)
        pRects[i] = i < count ? m_aViewports[i] : MXRectI{0, 0, 0, 0};
    return count;
}

void MXRenderInterface_GL::Clear(uint32_t ulFlags, const uint8_t aucColor[4], float fDepth,
                                 uint32_t ulStencil)
{
    const float color[4] = {aucColor[0] / 255.0f, aucColor[1] / 255.0f, aucColor[2] / 255.0f,
                            aucColor[3] / 255.0f};
    // The device's clears obey scissor and write masks; ours clear the whole target.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    CountGLCalls(4);
    for (uint32_t i = 0; i < 4; ++i)
    {
        MXRenderBuffer* target = m_apTargets[i];
        if (!(ulFlags & (1u << i)) && !(ulFlags & kClearAllTargets))
            continue;
        if (!target || !target->HasRenderTargetView())
            continue;
        tFramebufferKey key;
        key.m_auAttachments[0] = target->GetResource();
        const GLuint framebuffer = GetFramebuffer(key, 1);
        if (MXGetTextureFormatGL(target->GetFormat()).m_bInteger)
        {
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
            ulStencil &= 0xFF;
        }
        tFramebufferKey key;
        key.m_auAttachments[4] = m_pDepthTarget->GetResource();
        const GLuint framebuffer = GetFramebuffer(key, 0);
        const GLint stencil = static_cast<GLint>(ulStencil);
        const bool hasStencil = MXGetTextureFormatGL(m_pDepthTarget->GetFormat()).m_bStencil;
        const uint32_t what = (ulFlags >> 5) & 3;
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
    if (iBuffer != g_GlobalConstantBufferFrame && iBuffer != g_GlobalConstantBufferObject &&
        iBuffer != g_GlobalConstantDynLight)
        MXFatal("Wrong constant buffer type");
    const uint32_t registers = kGlobalBufferBytes[iBuffer] / kRegisterBytes;
    MXCheck(ulFirstRegister + ulRegisterCount <= registers, "Registers %u..%u lie outside constant buffer %i",
            ulFirstRegister, ulFirstRegister + ulRegisterCount, iBuffer);
    std::memcpy(m_aucShadow + kShadowOffset[iBuffer] + ulFirstRegister * kRegisterBytes, pData,
                ulRegisterCount * kRegisterBytes);
    m_abDirty[iBuffer] = true;
}

void MXRenderInterface_GL::SetVertexShaderConstantF(int32_t iBuffer, uint32_t ulFirstRegister,
                                                    const void* pData, uint32_t ulRegisterCount)
{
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
    uint32_t offset =
        (m_ulStreamOffset + m_ulStreamAlignment - 1) / m_ulStreamAlignment * m_ulStreamAlignment;
    if (offset + ulBytes > kStreamBytes)
        offset = 0;
    const uint32_t from = m_ulStreamOffset / segmentBytes;
    const uint32_t to = offset / segmentBytes;
    if (from != to)
    {
        // Leaving a quarter: fence it; entering one: wait until the GPU is done with what it held before.
        if (m_apStreamFences[from])
            glDeleteSync(static_cast<GLsync>(m_apStreamFences[from]));
        m_apStreamFences[from] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        if (GLsync fence = static_cast<GLsync>(m_apStreamFences[to]))
        {
            glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 10'000'000'000ull);
            glDeleteSync(fence);
            m_apStreamFences[to] = nullptr;
        }
        CountGLCalls(3);
        // The fence covers every draw that read the quarter left behind only if no binding stays there:
        // every streamed buffer moves to the new quarter before the next draw.
        for (uint32_t slot : {g_GlobalConstantBufferFrame, g_GlobalConstantBufferObject,
                              g_GlobalConstantDynLight, g_GlobalConstantShadowData})
            m_abDirty[slot] = true;
        m_bStreamCrossed = true;
    }
    m_ulStreamOffset = offset + ulBytes;
    return offset;
}

void MXRenderInterface_GL::UploadGlobalBuffer(uint32_t ulSlot)
{
    if (!m_abDirty[ulSlot] || !kGlobalBufferBytes[ulSlot])
        return;
    if (ulSlot != g_ConstantBufferShape && ulSlot != g_ConstantBufferGame)
    {
        const uint32_t bytes = kGlobalBufferBytes[ulSlot];
        const uint32_t offset = AllocateStream(bytes);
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
        const uint32_t first = std::min(m_aulDirtyFirst[ulSlot], registers);
        const uint32_t count = std::min(m_aulDirtyCount[ulSlot], registers - first);
        offset = first * kRegisterBytes;
        bytes = count * kRegisterBytes;
    }
    if (bytes)
    {
        glNamedBufferSubData(m_auGlobalBuffers[ulSlot], offset, bytes,
                             m_aucShadow + kShadowOffset[ulSlot] + offset);
        CountGLCalls();
        CountConstantBytes(bytes);
    }
    m_abDirty[ulSlot] = false;
    m_aulDirtyCount[ulSlot] = 0;
}

void MXRenderInterface_GL::BindConstantBuffers()
{
    if (!m_pCurrentPass)
        return;
    if (!m_abCurrent[MATRIX_WORLD_VIEW])
    {
        m_amMatrices[MATRIX_WORLD_VIEW] = m_amMatrices[MATRIX_WORLD] * m_amMatrices[MATRIX_VIEW];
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
    do
    {
        m_bStreamCrossed = false;
        for (uint32_t slot : kUploadOrder)
            UploadGlobalBuffer(slot);
    } while (m_bStreamCrossed);
    // One binding namespace for every stage: the buffer types are the binding points.
    for (uint32_t slot = 0; slot < kConstantBufferTypeCount; ++slot)
    {
        const tUniformBinding& wanted = m_aConstantBuffers[slot];
        if (m_aBoundUniformBuffers[slot] == wanted)
        {
            ++m_Stats.m_ullSkippedStateChanges;
            continue;
        }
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
        const uint32_t view = texture ? texture->GetShaderResourceView() : 0;
        if (m_auBoundTextures[base + ulFirst + i] != view)
        {
            m_auBoundTextures[base + ulFirst + i] = view;
            changed = true;
        }
    }
    if (!changed)
    {
        ++m_Stats.m_ullSkippedStateChanges;
        return;
    }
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
    if (!pSampler || ulSlot >= kTextureSlots)
        return;
    // Every stage's samplers land on the pixel units.
    m_aulSamplerHashes[ulSlot] = pSampler->GetHash();
    const uint32_t object = static_cast<MXStateGroupSampler_GL*>(pSampler)->GetSamplerObject();
    if (object)
    {
        glBindSampler(ulSlot, object);
        CountGLCalls();
    }
}

// --- State groups --------------------------------------------------------------------------------------

void MXRenderInterface_GL::ApplyBlend(const tBlendStateGL& state)
{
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
    glBlendColor(1.0f, 1.0f, 1.0f, 1.0f);
    CountGLCalls(33);
}

void MXRenderInterface_GL::ApplyDepthStencil(const tDepthStencilStateGL& state, uint32_t ulStencilRef)
{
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
        glCullFace(state.m_uCullFace);
    }
    else
        glDisable(GL_CULL_FACE);
    glFrontFace(state.m_uFrontFace);
    const bool bias = state.m_fDepthBias != 0.0f || state.m_fSlopeScaledDepthBias != 0.0f;
    if (bias)
    {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffsetClamp(state.m_fSlopeScaledDepthBias, state.m_fDepthBias, state.m_fDepthBiasClamp);
    }
    else
        glDisable(GL_POLYGON_OFFSET_FILL);
    if (state.m_bDepthClamp)
        glEnable(GL_DEPTH_CLAMP);
    else
        glDisable(GL_DEPTH_CLAMP);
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
    if (hash != 0 && hash == m_ulBlendHash)
    {
        ++m_Stats.m_ullSkippedStateChanges;
        return;
    }
    m_ulBlendHash = hash;
    if (MXRefPtr<tBlendStateGL> device = static_cast<MXStateGroupBlend_GL*>(pState)->GetDeviceState())
    {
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
    if (MXRefPtr<tRasterizerStateGL> device = group->GetDeviceState())
    {
        m_pRasterizerState = device;
        ApplyRasterizer(*device);
    }
}

bool MXRenderInterface_GL::SetShaderPass(MXCompiledShaderPass* pPass)
{
    auto* pass = static_cast<MXCompiledShaderPass_GL*>(pPass);
    if (pass != m_pCurrentPass)
        m_bLayoutDirty = true;
    if (pass == m_pCurrentPass)
    {
        ++m_Stats.m_ullSkippedStateChanges;
        return true;
    }
    m_pCurrentPass = pass;
    const uint32_t pipeline = pass ? pass->GetPipeline() : 0;
    if (pipeline != m_uBoundPipeline)
    {
        glBindProgramPipeline(pipeline);
        m_uBoundPipeline = pipeline;
        CountGLCalls();
    }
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
        for (uint32_t i = 0; i < samplers.size(); ++i)
            SetSamplers(i, samplers[i].get(),
                        table == MXCompiledShaderPass_GL::kTableVertex ? 0
                        : table == 2                                   ? 1
                                                                       : 2);
    }
    return false;
}

// --- Vertex streams ------------------------------------------------------------------------------------

void MXRenderInterface_GL::ResetVertexStreams()
{
    for (uint32_t slot = 0; slot < m_ulSlotsInUse; ++slot)
        m_aElements[slot] = tInputElement{};
    m_ulSlotsInUse = 0;
    m_bLayoutDirty = true;
}

void MXRenderInterface_GL::SetVertexBufferStreams(uint32_t ulStream, MXVertexBufferSource* pBuffer,
                                                  uint32_t ulMask, uint32_t ulOffset)
{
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
        if (!(m_aElements[slot] == element))
        {
            m_aElements[slot] = element;
            m_bLayoutDirty = true;
        }
        m_ulSlotsInUse = std::max(m_ulSlotsInUse, slot + 1);
    }
    const auto* buffer = static_cast<const MXVertexBuffer*>(pBuffer);
    m_aStreams[ulStream] = {buffer->GetBuffer(), ulOffset, declaration.m_usVertexStride};
    m_ulLastVertexCount = pBuffer->GetVertexCount();
}

void MXRenderInterface_GL::SetIndexBuffer(MXIndexBufferSource* pBuffer)
{
    const auto* buffer = static_cast<const MXIndexBuffer*>(pBuffer);
    if (buffer && buffer->GetBuffer())
    {
        m_uIndexBuffer = buffer->GetBuffer();
        m_ulIndexBytes = buffer->GetBytesPerIndex() == 2 ? 2 : 4;
        m_uIndexType = m_ulIndexBytes == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    }
    else
    {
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
        if (m_aElements[slot].m_ulSemanticIndex != 255)
            list.push_back(m_aElements[slot]);
    }
    const uint32_t real = static_cast<uint32_t>(list.size());
    tInputElement terminator;
    terminator.m_iFormat = 0;
    list.push_back(terminator);
    const uint32_t hash = ListHash(list);

    // Where the bound vertex shader reads each element: part of the key, since the vertex array holds it.
    std::vector<int32_t> locations(real, -1);
    if (m_pCurrentPass)
    {
        for (uint32_t i = 0; i < real; ++i)
            locations[i] = m_pCurrentPass->FindInputLocation(list[i].m_szSemantic, list[i].m_ulSemanticIndex);
    }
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
            compatible = locations[i] < 0 || AttributeFormat(list[i].m_iFormat, format);
        }
        if (compatible && m_pCurrentPass->GetPrograms())
        {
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
            tAttributeFormat format;
            AttributeFormat(list[i].m_iFormat, format);
            const GLuint location = static_cast<GLuint>(locations[i]);
            glEnableVertexArrayAttrib(entry->m_uVertexArray, location);
            if (format.m_bInteger)
                glVertexArrayAttribIFormat(entry->m_uVertexArray, location, format.m_iSize, format.m_uType,
                                           list[i].m_ulOffset);
            else
                glVertexArrayAttribFormat(entry->m_uVertexArray, location, format.m_iSize, format.m_uType,
                                          format.m_bNormalized, list[i].m_ulOffset);
            glVertexArrayAttribBinding(entry->m_uVertexArray, location, list[i].m_ulInputSlot);
            CountGLCalls(3);
        }
        CountGLCalls();
        ++m_Stats.m_ullVertexArraysCreated;
        found = entry.get();
        m_VertexArrays[hash].push_back(std::move(entry));
    }
    m_aCurrentList = std::move(list);
    m_aiCurrentLocations = std::move(locations);
    m_ulCurrentHash = hash;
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
        if (!wanted.m_uBuffer || array->m_aApplied[stream] == wanted)
            continue;
        glVertexArrayVertexBuffer(array->m_uVertexArray, stream, wanted.m_uBuffer, wanted.m_ulOffset,
                                  static_cast<GLsizei>(wanted.m_ulStride));
        array->m_aApplied[stream] = wanted;
        CountGLCalls();
    }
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
        ulCount = ulPrimitives + 2;
        return true;
    default:
        return false;
    }
}

void MXRenderInterface_GL::DrawIndexedPrimitive(int32_t iType, int32_t iBaseVertex, uint32_t ulStartIndex,
                                                uint32_t ulPrimitiveCount)
{
    BindConstantBuffers();
    EnsureStreamSet();
    uint32_t mode = 0;
    uint32_t count = 0;
    if (!Topology(iType, ulPrimitiveCount, mode, count))
        MXFatalOn("Renderer_GL", "Primitive type not handled");
    BindStreamsAndIndices();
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
    BindStreamsAndIndices();
    glDrawArrays(mode, static_cast<GLint>(ulStartVertex), static_cast<GLsizei>(count));
    CountGLCalls();
    ++m_Stats.m_ullDraws;
}

// --- Targets and copies --------------------------------------------------------------------------------

uint32_t MXRenderInterface_GL::GetFramebuffer(const tFramebufferKey& key, uint32_t ulColorCount)
{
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
    if (ulColorCount)
        glNamedFramebufferDrawBuffers(framebuffer, static_cast<GLsizei>(ulColorCount), drawBuffers);
    else
        glNamedFramebufferDrawBuffer(framebuffer, GL_NONE);
    if (const GLuint depth = key.m_auAttachments[4])
    {
        GLint internalFormat = 0;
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
    EnsureRenderTargetsBound();
}

void MXRenderInterface_GL::EnsureRenderTargetsBound()
{
    tFramebufferKey key;
    uint32_t colorCount = 0;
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
        depth = nullptr;
    }
    if (depth)
        key.m_auAttachments[4] = depth->GetResource();
    const bool any = colorCount != 0 || depth;
    BindFramebuffer(any ? GetFramebuffer(key, colorCount) : 0);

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
            glCopyImageSubData(source->GetResource(), source->GetTarget(), static_cast<GLint>(m), 0, 0, 0,
                               destination->GetResource(), destination->GetTarget(), static_cast<GLint>(m), 0,
                               0, 0, static_cast<GLsizei>(std::max(1u, source->GetWidth() >> m)),
                               static_cast<GLsizei>(std::max(1u, source->GetHeight() >> m)),
                               static_cast<GLsizei>(slices));
        }
        CountGLCalls(mips);
        return;
    }
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = static_cast<int32_t>(source->GetWidth());
    int32_t height = static_cast<int32_t>(source->GetHeight());
    if (pRect)
    {
        x = pRect->x0;
        y = pRect->y0;
        width = pRect->x1 - pRect->x0;
        height = pRect->y1 - pRect->y0;
    }
    const int32_t toX = pPoint ? pPoint->x : 0;
    const int32_t toY = pPoint ? pPoint->y : 0;
    glCopyImageSubData(source->GetResource(), source->GetTarget(), 0, x, y, 0, destination->GetResource(),
                       destination->GetTarget(), 0, toX, toY, 0, width, height, 1);
    CountGLCalls();
}
