// The render interface on the GL 4.5 device. It keeps a copy of everything it last bound, so repeated binds
// cost no GL call: state groups by content hash, textures by name, vertex layouts through a cache of vertex
// arrays, targets through a cache of framebuffers. The six global constant buffers live in one CPU shadow
// and reach the GPU when dirty.
//
// Conventions: clip origin upper left with depth 0 to 1, so row 0 is the top and viewports, scissor and
// pixel positions are the same numbers as the render passes use. Uniform buffer bindings 0-9 are the
// constant-buffer types; pixel textures use units 0-15 with the sampler objects of the pass, vertex
// textures units 16-31, geometry textures units 32-47.
//
// Threads: used by one thread at a time, the one whose GL context is current; nothing takes a lock.
#pragma once

#include "RenderGL/MXBuffers_GL.h"
#include "RenderGL/MXCompiledShaderPass_GL.h"
#include "RenderGL/MXTexture.h"
#include "Rendering/MXRenderInterface.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class MXProfiler_GPU_GL;

class MXRenderInterface_GL final : public MXRenderInterface
{
public:
    // Sizes of the global constant buffers, 0 where none is made.
    static constexpr uint32_t kGlobalBufferBytes[kConstantBufferTypeCount] = {464, 368, 0, 2048, 256,
                                                                              352, 128, 0, 0,    0};
    static constexpr uint32_t kShadowOffset[kConstantBufferTypeCount] = {0,    464,  832, 1984, 4160,
                                                                         4416, 4032, 0,   0,    0};
    static constexpr uint32_t kShadowBytes = 4768;
    static constexpr uint32_t kInputSlots = 13;
    // The ring the whole-buffer constant uploads stream into, fenced by quarters.
    static constexpr uint32_t kStreamBytes = 4u << 20;
    static constexpr uint32_t kStreamSegments = 4;
    static constexpr uint32_t kStreams = 16;

    // One input element as the layout hash sees it: eight 32-bit words.
    struct tInputElement
    {
        const char* m_szSemantic = "UNKNOWN";
        uint32_t m_ulSemanticIndex = 255;
        int32_t m_iFormat = 0; // a vertex element size code; VERTEX_FORMAT_NONE for the terminator
        uint32_t m_ulInputSlot = 0;
        uint32_t m_ulOffset = 0;
        uint32_t m_ulPerInstance = 0;
        uint32_t m_ulStepRate = 0;
        bool operator==(const tInputElement&) const = default;
    };
    static_assert(sizeof(tInputElement) == 32, "eight words per element");

    // What the caches saved and what reached the device since the last reset of the counters.
    struct tStats
    {
        uint64_t m_ullGLCalls = 0;
        uint64_t m_ullSkippedStateChanges = 0;
        uint64_t m_ullConstantBytesUploaded = 0;
        uint64_t m_ullVertexArraysCreated = 0;
        uint64_t m_ullFramebuffersCreated = 0;
        uint64_t m_ullDraws = 0;
    };

    // Needs a GL context current on this thread; without one it is fatal.
    explicit MXRenderInterface_GL(bool bPumpMessages = true);
    ~MXRenderInterface_GL() override;

    MXVertexBufferSource* CreateVertexBuffer(const MXVertexBufferSource_tVertexDeclaration& declaration,
                                             uint32_t ulVertexCount, const void* pData, bool bImmutable,
                                             const char* szName, uint32_t ulBufferCount) override;
    MXIndexBufferSource* CreateIndexBuffer(uint32_t ulIndexCount, uint32_t ulBytesPerIndex, const void* pData,
                                           bool bImmutable, const char* szName, uint32_t ulBufferCount,
                                           uint32_t ulTag) override;
    MXTextureSource* CreateTexture(const MXRenderTargetDesc& desc) override;
    MXConstantBuffer* CreateConstantBuffer(const MXConstantBufferBuilder& builder) override;
    MXStateGroupBlend* CreateStateGroupBlend() override;
    MXStateGroupDepthStencil* CreateStateGroupDepthStencil() override;
    void InvalidateSamplerCache(uint32_t ulIgnored) override;

    void ResetState() override;
    void SetScissor(int32_t iLeft, int32_t iTop, int32_t iRight, int32_t iBottom) override;
    void SetViewports(const MXRectI* pRects, uint32_t ulCount) override;
    uint32_t GetViewports(MXRectI* pRects, uint32_t ulCapacity) override;
    void BindConstantBuffers() override;
    void Clear(uint32_t ulFlags, const uint8_t aucColor[4], float fDepth, uint32_t ulStencil) override;
    void BindConstantBuffer(MXConstantBuffer* pBuffer) override;
    void SetTextures(uint32_t ulFirst, MXTextureSource* const* ppTextures, uint32_t ulCount) override;
    void SetVertexTextures(uint32_t ulFirst, MXTextureSource* const* ppTextures, uint32_t ulCount) override;
    void SetGeometryTextures(uint32_t ulFirst, MXTextureSource* const* ppTextures, uint32_t ulCount) override;
    void ResetVertexStreams() override;
    void SetVertexBufferStreams(uint32_t ulStream, MXVertexBufferSource* pBuffer, uint32_t ulMask,
                                uint32_t ulOffset) override;
    void SetIndexBuffer(MXIndexBufferSource* pBuffer) override;
    void EnsureStreamSet() override;
    // False after EnsureStreamSet could not make a layout for the streams and the bound shader: the vertex
    // array still bound belongs to other streams, and a draw through it would read outside their buffers.
    bool HasInputLayout() const { return !m_bLayoutDirty; }
    bool SetShaderPass(MXCompiledShaderPass* pPass) override;
    void DrawIndexedPrimitive(int32_t iType, int32_t iBaseVertex, uint32_t ulStartIndex,
                              uint32_t ulPrimitiveCount) override;
    void DrawPrimitive(int32_t iType, uint32_t ulStartVertex, uint32_t ulPrimitiveCount) override;
    void BeginFrame() override;
    void EndFrame() override;
    // Forwarded to the attached profiler; nothing without one.
    void BeginGPUProfilerFrame() override;
    void EndGPUProfilerFrame() override;
    void BeginGPUMarker(const char* szName) override;
    void EndGPUMarker(const char* szName) override;
    void SetSamplers(uint32_t ulSlot, MXStateGroupSampler* pSampler, uint32_t ulStage) override;
    void SetBlendState(MXStateGroupBlend* pState) override;
    void SetDepthStencilState(MXStateGroupDepthStencil* pState) override;
    void SetRasterizerState(MXStateGroupRasterizer* pState) override;
    void InvalidateSamplerCache() override;
    void SetShaderConstantF(int32_t iBuffer, uint32_t ulFirstRegister, const void* pData,
                            uint32_t ulRegisterCount) override;
    void SetVertexShaderConstantF(int32_t iBuffer, uint32_t ulFirstRegister, const void* pData,
                                  uint32_t ulRegisterCount) override;
    void SetPixelShaderConstantF(int32_t iBuffer, uint32_t ulFirstRegister, const void* pData,
                                 uint32_t ulRegisterCount) override;
    void SetRenderTarget(uint32_t ulIndex, MXTextureSource* pTarget, bool bBindNow) override;
    void SetDepthBuffer(MXTextureSource* pTarget, bool bBindNow) override;
    void ResetRenderTargets() override;
    void EnsureRenderTargetsBound() override;
    void CopyTexture(MXTextureSource* pSource, MXTextureSource* pDestination, const MXRectI* pRect,
                     const MXPointI* pPoint) override;
    bool CopyRowsOpaque(MXTextureSource* pSource, MXTextureSource* pDestination, uint32_t ulTop,
                        uint32_t ulBottom) override;
    void Present(MXRenderWindow* pWindow) override;
    void PumpWindowMessages(MXRenderWindow* pWindow) override;
    // The one set by the plug-in, else the render API's plug-in the resource system knows, or null.
    MXRenderInterfaceProvider* GetInterfaceProvider() override;
    void FreeMemory(void** ppBlock) override;

    // Writes registers of the shape (3) or game (5) buffer; only the range written since the last upload
    // reaches the GPU. Other buffers are fatal.
    void SetGlobalBufferRegisters(int32_t iBuffer, uint32_t ulFirstRegister, const void* pData,
                                  uint32_t ulRegisterCount);

    // The profiler the frame and marker hooks feed, and whose table a present draws; null detaches. The
    // caller keeps it alive while attached and calls from the thread that renders.
    void SetGPUProfiler(MXProfiler_GPU_GL* pProfiler) { m_pProfiler = pProfiler; }
    MXProfiler_GPU_GL* GetGPUProfiler() const { return m_pProfiler; }

    // Set by the renderer plug-in that owns this interface.
    void SetInterfaceProvider(MXRenderInterfaceProvider* pProvider) { m_pProvider = pProvider; }

    // Buffers and the constant shadow count what they send through these.
    void CountGLCalls(uint32_t ulCount = 1) { m_Stats.m_ullGLCalls += ulCount; }
    void CountConstantBytes(uint32_t ulBytes) { m_Stats.m_ullConstantBytesUploaded += ulBytes; }
    const tStats& GetStats() const { return m_Stats; }
    void ResetStats() { m_Stats = {}; }

    MXVertexBuffer* GetQuadBuffer() const { return m_pQuadBuffer.get(); }
    const uint8_t* GetConstantShadow() const { return m_aucShadow; }
    // The buffer behind a binding point and where its range starts.
    uint32_t GetConstantBinding(uint32_t ulSlot, uint32_t& ulOffset) const
    {
        ulOffset = m_aConstantBuffers[ulSlot].m_ulOffset;
        return m_aConstantBuffers[ulSlot].m_uBuffer;
    }
    uint32_t GetCurrentFramebuffer() const { return m_uBoundFramebuffer; }

    // Called before a texture's name is deleted, from any thread. A deleted texture's storage lives on while
    // a framebuffer that is not bound holds it, and its name may come back for a new texture: every
    // interface drops its framebuffers holding it before it next binds targets.
    static void ForgetTexture(uint32_t uTexture);
    // Called where a constant buffer's name is deleted (on the render thread, where its GL calls run): no
    // interface may go on naming it, or a later buffer given the recycled name would be taken as bound.
    static void ForgetConstantBuffer(uint32_t uBuffer);

private:
    struct tStreamBinding
    {
        uint32_t m_uBuffer = 0;
        uint32_t m_ulOffset = 0;
        uint32_t m_ulStride = 0;
        bool operator==(const tStreamBinding&) const = default;
    };
    struct tVertexArray
    {
        std::vector<tInputElement> m_aList; // the elements and the terminator
        std::vector<int32_t> m_aiLocations; // per element, -1 where the shader reads nothing
        uint32_t m_uVertexArray = 0;
        std::array<tStreamBinding, kStreams> m_aApplied{};
        uint32_t m_uElementBuffer = 0;
    };
    struct tFramebufferKey
    {
        std::array<uint32_t, 5> m_auAttachments{}; // four colour textures and the depth texture
        auto operator<=>(const tFramebufferKey&) const = default;
    };

    void ApplyBlend(const tBlendStateGL& state);
    void ApplyDepthStencil(const tDepthStencilStateGL& state, uint32_t ulStencilRef);
    void ApplyRasterizer(const tRasterizerStateGL& state);
    // Puts back the write masks and scissor test that a clear had to open.
    void RestoreAfterClear();
    uint32_t GetFramebuffer(const tFramebufferKey& key, uint32_t ulColorCount);
    void BindFramebuffer(uint32_t uFramebuffer);
    void SetTexturesOfStage(uint32_t ulStage, uint32_t ulFirst, MXTextureSource* const* ppTextures,
                            uint32_t ulCount);
    void UploadGlobalBuffer(uint32_t ulSlot);
    void BindStreamsAndIndices();
    void ClearDeviceState();
    void ResetCachedState();
    // The GL mode of a primitive type and the elements drawn for n primitives; false for types not drawn.
    bool Topology(int32_t iType, uint32_t ulPrimitives, uint32_t& uMode, uint32_t& ulCount);

    bool m_bPumpMessages;
    MXRenderInterfaceProvider* m_pProvider = nullptr;
    MXProfiler_GPU_GL* m_pProfiler = nullptr;
    tStats m_Stats;

    // Current state groups: only the hash decides whether a bind reaches the device.
    uint32_t m_ulBlendHash = 0;
    uint32_t m_ulDepthStencilHash = 0;
    uint32_t m_ulRasterizerHash = 0;
    MXRefPtr<tBlendStateGL> m_pBlendState;
    MXRefPtr<tDepthStencilStateGL> m_pDepthStencilState;
    MXRefPtr<tRasterizerStateGL> m_pRasterizerState;
    uint32_t m_ulStencilRef = 0;
    std::array<uint32_t, kTextureSlots> m_aulSamplerHashes{};

    // Input assembly.
    std::array<tInputElement, kInputSlots> m_aElements{};
    uint32_t m_ulSlotsInUse = 0;
    bool m_bLayoutDirty = true;
    std::vector<tInputElement> m_aCurrentList;
    std::vector<int32_t> m_aiCurrentLocations;
    uint32_t m_ulCurrentHash = 0;
    tVertexArray* m_pCurrentVertexArray = nullptr;
    uint32_t m_uEmptyVertexArray = 0;
    uint32_t m_uBoundVertexArray = 0;
    std::array<tStreamBinding, kStreams> m_aStreams{};
    uint32_t m_ulLastVertexCount = 0;
    std::unordered_map<uint32_t, std::vector<std::unique_ptr<tVertexArray>>> m_VertexArrays;
    uint32_t m_uIndexBuffer = 0;
    uint32_t m_uIndexType = 0;
    uint32_t m_ulIndexBytes = 2;

    // Constants.
    alignas(16) uint8_t m_aucShadow[kShadowBytes] = {};
    uint32_t m_aulDirtyFirst[kConstantBufferTypeCount] = {};
    uint32_t m_aulDirtyCount[kConstantBufferTypeCount] = {};
    bool m_abDirty[kConstantBufferTypeCount] = {};
    uint32_t m_auGlobalBuffers[kConstantBufferTypeCount] = {};
    // What each binding point gets: a buffer, and a range of it when the size is not 0.
    struct tUniformBinding
    {
        uint32_t m_uBuffer = 0;
        uint32_t m_ulOffset = 0;
        uint32_t m_ulSize = 0;
        bool operator==(const tUniformBinding&) const = default;
    };
    tUniformBinding m_aConstantBuffers[kConstantBufferTypeCount] = {};
    tUniformBinding m_aBoundUniformBuffers[kConstantBufferTypeCount] = {};
    // Whole-buffer uploads go to fresh places of one persistently mapped ring: rewriting a buffer the GPU
    // may still read would make the driver wait for it. Each quarter is fenced before it is reused.
    uint32_t m_uStreamBuffer = 0;
    uint8_t* m_pStreamMapping = nullptr;
    uint32_t m_ulStreamOffset = 0;
    uint32_t m_ulStreamAlignment = 256;
    void* m_apStreamFences[kStreamSegments] = {};
    bool m_bStreamCrossed = false;
    uint32_t AllocateStream(uint32_t ulBytes);

    // Targets and resources.
    MXRenderBuffer* m_apTargets[4] = {};
    MXRenderBuffer* m_pDepthTarget = nullptr;
    std::map<tFramebufferKey, uint32_t> m_Framebuffers;
    std::vector<uint32_t> m_auForgottenTextures; // under the lock of the live interfaces
    void DropFramebuffersOfForgottenTextures();
    uint32_t m_uBoundFramebuffer = 0;
    std::array<uint32_t, 3 * kTextureSlots> m_auBoundTextures{};
    std::array<MXRectI, kMaxViewports> m_aViewports{};
    uint32_t m_ulViewportCount = 0;

    MXCompiledShaderPass_GL* m_pCurrentPass = nullptr;
    uint32_t m_uBoundPipeline = 0;
    std::unique_ptr<MXVertexBuffer> m_pQuadBuffer;
};
