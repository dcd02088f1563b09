// Construction, resource creation and the frame: what the render interface owns and how it starts clean.
#include "RenderGL/MXRenderInterface_GL.h"

#include "Foundation/MXError.h"
#include "RenderGL/MXGLDevice.h"
#include "RenderGL/MXProfiler_GPU_GL.h"
#include "RenderGL/MXTextureFormat_GL.h"
#include "Rendering/MXConstantBuffer.h"
#include "Rendering/MXRenderInterfaceProvider.h"
#include "ResourceSystem/MXResourceSystem.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{
// Interfaces that textures freed on any thread tell about. Never destroyed: textures may go at exit.
struct tLiveInterfaces
{
    // Guards the list and also the m_auForgottenTextures of every interface in it.
    std::mutex m_Lock;
    std::vector<MXRenderInterface_GL*> m_apInterfaces;
};
tLiveInterfaces& Live()
{
    static auto* s_pLive = new tLiveInterfaces;
    return *s_pLive;
}
} // namespace

// Only queues the name and makes no GL call, which is why it can run on any thread.
// DropFramebuffersOfForgottenTextures does the deleting later. Name 0 is no texture and is
// ignored.
void MXRenderInterface_GL::ForgetTexture(uint32_t uTexture)
{
    if (!uTexture)
        return;
    std::lock_guard lock(Live().m_Lock);
    for (MXRenderInterface_GL* renderInterface : Live().m_apInterfaces)
        renderInterface->m_auForgottenTextures.push_back(uTexture);
}

// Removes a deleted buffer from the wanted and the bound records of every interface. GL may hand
// out the same name again, and a stale record would then make the new buffer look bound already.
void MXRenderInterface_GL::ForgetConstantBuffer(uint32_t uBuffer)
{
    if (!uBuffer)
        return;
    std::lock_guard lock(Live().m_Lock);
    for (MXRenderInterface_GL* renderInterface : Live().m_apInterfaces)
    {
        for (uint32_t slot = 0; slot < kConstantBufferTypeCount; ++slot)
        {
            tUniformBinding& wanted = renderInterface->m_aConstantBuffers[slot];
            if (wanted.m_uBuffer == uBuffer)
            {
                // Back to the slot's own buffer; the streamed ones are written afresh on the next draw.
                wanted = {renderInterface->m_auGlobalBuffers[slot], 0, 0};
                renderInterface->m_abDirty[slot] = true;
            }
            // Deleting the name unbound it.
            if (renderInterface->m_aBoundUniformBuffers[slot].m_uBuffer == uBuffer)
                renderInterface->m_aBoundUniformBuffers[slot] = {};
        }
    }
}

// Deletes the cached framebuffers that have a forgotten texture attached. The cache is keyed by
// texture names, so a reused name could otherwise find a framebuffer made for the old texture.
void MXRenderInterface_GL::DropFramebuffersOfForgottenTextures()
{
    std::vector<uint32_t> forgotten;
    {
        std::lock_guard lock(Live().m_Lock);
        // Swapping empties the queue in one step, so the lock is not held during the search and
        // the GL calls below.
        forgotten.swap(m_auForgottenTextures);
    }
    if (forgotten.empty())
        return;
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        // Unused attachment slots hold 0 and are not compared.
        const auto& attachments = it->first.m_auAttachments;
        const bool holds = std::any_of(attachments.begin(), attachments.end(),
                                       [&](uint32_t texture)
                                       { return texture && std::ranges::count(forgotten, texture) != 0; });
        if (!holds)
        {
            ++it;
            continue;
        }
        // Copied out because erase destroys the map entry that holds the name.
        const GLuint framebuffer = it->second;
        glDeleteFramebuffers(1, &framebuffer);
        CountGLCalls();
        // Deleting the bound one binds the default framebuffer.
        if (m_uBoundFramebuffer == framebuffer)
            m_uBoundFramebuffer = 0;
        it = m_Framebuffers.erase(it);
    }
}

// Sets up the context conventions and the buffers that live as long as the interface. ResetState
// comes last because it binds m_uEmptyVertexArray, which has to exist by then.
MXRenderInterface_GL::MXRenderInterface_GL(bool bPumpMessages) : m_bPumpMessages(bPumpMessages)
{
    // epoxy reports the version as ten times the major plus the minor number, so 4.5 is 45.
    // glClipControl and the glCreate and glNamed calls used below are core from that version on.
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 45)
        MXFatal("Could find main D3D interface");
    {
        std::lock_guard lock(Live().m_Lock);
        Live().m_apInterfaces.push_back(this);
    }
    for (uint32_t i = 0; i < MATRIX_COUNT; ++i)
    {
        m_amMatrices[i].SetIdentity();
        m_abCurrent[i] = false;
    }
    m_bLayoutDirty = true;
    m_ulCurrentHash = 0;
    InvalidateSamplerCache();
    // Every constant buffer counts as changed, so none is taken as up to date before its first
    // upload.
    for (bool& dirty : m_abDirty)
        dirty = true;

    // D3D's conventions: row 0 on top, depth 0 to 1.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glCreateVertexArrays(1, &m_uEmptyVertexArray);
    // The shape and game buffers take partial uploads in place; the others stream whole.
    for (uint32_t slot : {g_ConstantBufferShape, g_ConstantBufferGame})
    {
        // The storage is immutable in size. GL_DYNAMIC_STORAGE_BIT is what permits later
        // glNamedBufferSubData calls on it.
        glCreateBuffers(1, &m_auGlobalBuffers[slot]);
        glNamedBufferStorage(m_auGlobalBuffers[slot], kGlobalBufferBytes[slot], nullptr,
                             GL_DYNAMIC_STORAGE_BIT);
        m_aConstantBuffers[slot] = {m_auGlobalBuffers[slot], 0, 0};
    }
    // The initial 256 stands if the query writes nothing. The result is at least 16: a reported 4
    // becomes 16, a reported 64 stays 64.
    GLint alignment = 256;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    m_ulStreamAlignment = static_cast<uint32_t>(std::max(alignment, 16));
    // The storage must be created with the same persistent and coherent bits that the mapping asks
    // for, or the mapping fails. Coherent writes reach the GPU without an explicit flush, and the
    // pointer stays valid while the GPU reads the buffer.
    const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    glCreateBuffers(1, &m_uStreamBuffer);
    glNamedBufferStorage(m_uStreamBuffer, kStreamBytes, nullptr, flags);
    m_pStreamMapping = static_cast<uint8_t*>(glMapNamedBufferRange(m_uStreamBuffer, 0, kStreamBytes, flags));
    MXVertexBufferSource_tVertexDeclaration quad;
    // 12 bytes of position, 8 of texture coordinates and 16 of colour make 36, which gives the
    // offsets 0, 12 and 20 below.
    quad.m_usVertexStride = 36;
    quad.m_position = {0, VERTEX_FORMAT_FLOAT32x3};
    quad.m_uv[0] = {12, VERTEX_FORMAT_FLOAT32x2};
    quad.m_color = {20, VERTEX_FORMAT_FLOAT32x4};
    m_pQuadBuffer.reset(new MXVertexBuffer(quad, 4, nullptr, false, "RI_QuadBuffer", 1));
    // A plain alias; m_pQuadBuffer remains the owner.
    m_pQuadVertices = m_pQuadBuffer.get();
    ResetState();
}

// Leaves the list before anything is released, so that a texture or buffer freed on another thread
// no longer reaches this object. The GL deletions need the context to be current.
MXRenderInterface_GL::~MXRenderInterface_GL()
{
    {
        std::lock_guard lock(Live().m_Lock);
        std::erase(Live().m_apInterfaces, this);
    }
    // Several vertex arrays can share one hash, hence the list under each key.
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
        // Ends the persistent mapping; m_pStreamMapping must not be used after this.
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
    // Index buffers take a yes or no where vertex buffers take the count: 1 passes false, 2 or
    // more passes true.
    return new MXIndexBuffer(ulIndexCount, ulBytesPerIndex, pData, bImmutable, szName, ulBufferCount > 1,
                             ulTag);
}

// Creates a single-level 2D target. One that the CPU updates becomes a plain MXTexture, any other
// an MXRenderBuffer, with the same texture description in both cases.
MXTextureSource* MXRenderInterface_GL::CreateTexture(const MXRenderTargetDesc& desc)
{
    MXTextureDesc texture;
    texture.m_ulType = TEXTURE_DIMENSION_2D;
    texture.m_eFormat = desc.m_eFormat;
    // The scaled size is cut off, not rounded: a width of 1001 at 0.5 gives 500.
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

// Uploads before returning, so the buffer is filled from the builder's registers straight away. A
// negative end register counts as 0 and one beyond kRegisterCount is cut to it.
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

// The block must come from malloc or its relatives, as std::free releases it. The caller's pointer
// is cleared, so a repeated call does nothing.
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

// Zero stands for a slot whose sampler is not known.
void MXRenderInterface_GL::InvalidateSamplerCache()
{
    m_aulSamplerHashes.fill(0);
}

// Forgets what was last set without making a GL call, so later draws cannot skip state by
// comparing with old records.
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

// Each GL call that has a matching record in this object updates that record beside it. The two
// must stay in step, since a record naming an object that is no longer bound would let a needed
// bind be skipped.
void MXRenderInterface_GL::ClearDeviceState()
{
    // What a fresh context holds: nothing bound, every test off, full write masks.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_uBoundFramebuffer = 0;
    glBindProgramPipeline(0);
    m_uBoundPipeline = 0;
    // The empty vertex array is bound instead of 0, because a core profile refuses to draw with no
    // vertex array.
    glBindVertexArray(m_uEmptyVertexArray);
    m_uBoundVertexArray = m_uEmptyVertexArray;
    // A null array unbinds the whole range in one call. The texture range covers three groups of
    // kTextureSlots units.
    glBindTextures(0, 3 * kTextureSlots, nullptr);
    glBindSamplers(0, kTextureSlots, nullptr);
    glBindBuffersBase(GL_UNIFORM_BUFFER, 0, kConstantBufferTypeCount, nullptr);
    // Clears only what is bound now. The wanted buffers in m_aConstantBuffers are kept for the
    // next draw to bind again.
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
    // Type and byte size belong together: an unsigned short index takes 2 bytes.
    m_uIndexType = GL_UNSIGNED_SHORT;
    m_ulIndexBytes = 2;
    m_aStreams.fill({});
    // The number of GL calls made above; adding or removing one means changing it.
    CountGLCalls(19);
}

// Records and device are reset together. Clearing the device alone would leave hashes that claim a
// state is still set.
void MXRenderInterface_GL::ResetState()
{
    ResetCachedState();
    ClearDeviceState();
}

// The device is optional here. Where there is one, its handed-over objects are deleted before its
// new frame begins.
void MXRenderInterface_GL::BeginFrame()
{
    if (MXGLDevice* device = MXGLDevice::GetInstance())
    {
        device->DeleteHandedOverObjects();
        device->BeginFrame();
    }
    BeginGPUProfilerFrame();
}

void MXRenderInterface_GL::EndFrame()
{
    ClearDeviceState();
    ResetState();
    // Comes after the reset, so the profiler's frame also covers those calls.
    EndGPUProfilerFrame();
}

void MXRenderInterface_GL::BeginGPUProfilerFrame()
{
    if (m_pProfiler)
        m_pProfiler->BeginFrame();
}

void MXRenderInterface_GL::EndGPUProfilerFrame()
{
    if (m_pProfiler)
        m_pProfiler->EndFrame();
}

// Markers do nothing without a profiler.
void MXRenderInterface_GL::BeginGPUMarker(const char* szName)
{
    if (m_pProfiler)
        m_pProfiler->BeginPass(szName);
}

void MXRenderInterface_GL::EndGPUMarker(const char* szName)
{
    if (m_pProfiler)
        m_pProfiler->EndPass(szName);
}

// A provider set on this object wins. Otherwise the resource system's factory is used if it is
// also a render interface provider, and null is returned if there is no system or the cast fails.
MXRenderInterfaceProvider* MXRenderInterface_GL::GetInterfaceProvider()
{
    if (m_pProvider)
        return m_pProvider;
    MXResourceSystem_RefImpl* system = MXResourceSystem_RefImpl::GetInstance();
    return system ? dynamic_cast<MXRenderInterfaceProvider*>(system->GetInterfaceFactory()) : nullptr;
}

void MXRenderInterface_GL::Present(MXRenderWindow* pWindow)
{
    // The plug-in owns windows and their swap chains; offscreen it shows nothing.
    if (!pWindow)
        return;
    // The provider may be null or may not present at all; dynamic_cast gives null in both cases
    // and the step is skipped. The profiler report below does not depend on it.
    if (auto* presenter = dynamic_cast<MXRenderWindowPresenter*>(GetInterfaceProvider()))
        presenter->Present(pWindow);
    if (m_pProfiler)
        m_pProfiler->Report();
}

void MXRenderInterface_GL::PumpWindowMessages(MXRenderWindow* pWindow)
{
    // Uses the same lookup as Present, so without a presenter no messages are pumped.
    if (auto* presenter = dynamic_cast<MXRenderWindowPresenter*>(GetInterfaceProvider()))
        presenter->PumpWindowMessages(pWindow);
}
