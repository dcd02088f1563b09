// The abstract render API everything above the back end draws through: resource creation, targets,
// viewports, scissor, shader passes, textures, samplers, state groups, the shared constant buffers, draws
// and presentation. One back end implements it; an interface is driven by one thread at a time.
// The base part keeps the matrices and fixed constant registers and writes them through the back end.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "Geometry/MXMatrix4x4.h"
#include "Geometry/MXRect.h"
#include "Geometry/MXVector2.h"
#include "Geometry/MXVector4.h"
#include "Rendering/MXTextureFormat.h"

#include <cstdint>
#include <string>
#include <vector>

class MXRenderInterface;
class MXCompiledShaderPass;
class MXStateGroupBlend;
class MXStateGroupDepthStencil;
class MXStateGroupRasterizer;
class MXStateGroupSampler;
class MXVertexBufferSource_tVertexDeclaration;
class MXRenderWindow;
class MXRenderInterfaceProvider;
class MXRenderCamera;
struct MXConstantBufferBuilder;

// A texture as render code sees it; the back end derives its device texture from it.
class MXTextureSource : public MXRefCounter
{
public:
    ~MXTextureSource() override = default;
    virtual uint32_t GetWidth() const = 0;
    virtual uint32_t GetHeight() const = 0;
    // Row length in bytes of the source rows; kKeepFormat takes the texture's own format.
    virtual void UploadMipData(uint32_t ulMip, const void* pData, uint32_t ulRowLength,
                               int32_t iSourceFormat) = 0;
    virtual void Reserved() {}

    static constexpr int32_t kKeepFormat = 39;
};

class MXVertexBufferSource
{
public:
    virtual ~MXVertexBufferSource() = default;
    virtual uint32_t GetVertexCount() const = 0;
    virtual const MXVertexBufferSource_tVertexDeclaration& GetDeclaration() const = 0;
    virtual bool IsDynamic() const = 0;
    // Each lock hands out the next buffer of a ring, so the one the GPU may still read is left alone.
    virtual void* LockData(MXRenderInterface* pInterface) = 0;
    virtual void FillWithData(MXRenderInterface* pInterface, const void* pData) = 0;
    virtual void UnlockData(MXRenderInterface* pInterface) = 0;
};

class MXIndexBufferSource
{
public:
    virtual ~MXIndexBufferSource() = default;
    virtual uint32_t GetIndexCount() const = 0;
    virtual uint32_t GetBytesPerIndex() const = 0;
    virtual uint32_t GetTag() const = 0;
};

// A GPU constant buffer with its CPU image; only the dirty register range reaches the GPU.
class MXConstantBuffer
{
public:
    struct tRegister
    {
        uint32_t m_aulValues[4];
    };

    virtual ~MXConstantBuffer() = default;
    virtual void Upload(MXRenderInterface* pInterface) = 0;

    bool m_bDirty = false;
    uint32_t m_ulFirstRegister = 0;
    uint32_t m_ulRegisterCount = 0;
    // When not 0, only m_ulRunCount runs of this many registers, m_ulRunStride apart from
    // m_ulFirstRegister, are dirty: the three tables of a bone palette filled for a small skeleton. The
    // upload resets it to 0 (the whole range from m_ulFirstRegister).
    uint32_t m_ulRunRegisters = 0;
    uint32_t m_ulRunCount = 0;
    uint32_t m_ulRunStride = 0;
    std::vector<tRegister> m_aRegisters;
    uint32_t m_ulSlot = 0; // the buffer type, 0 to 9
};

// What a pipeline asks for when it makes a render target or a texture the CPU fills.
struct MXRenderTargetDesc
{
    std::string m_strName;
    uint32_t m_ulWidth = 0;
    uint32_t m_ulHeight = 0;
    tTextureFormat m_eFormat = FORMAT_RGBA;
    float m_fResolutionMult = 1.0f;
    bool m_bUpdatedFromCPU = false; // a plain texture instead of a render target
};

struct MXPointI
{
    int32_t x = 0;
    int32_t y = 0;
};

class MXRenderInterface
{
public:
    // The constant-buffer slots shaders and the render interface share.
    enum tConstantBufferType : int32_t
    {
        g_GlobalConstantBufferFrame = 0,
        g_GlobalConstantBufferObject = 1,
        g_ConstantBufferCustom = 2,
        g_ConstantBufferShape = 3,
        g_GlobalConstantDynLight = 4,
        g_ConstantBufferGame = 5,
        g_GlobalConstantShadowData = 6,
        g_ConstantBufferMaterial = 7,
        g_GlobalSkinning = 8,
        g_GameLogicExposed = 9,
    };
    static constexpr int32_t kConstantBufferTypeCount = 10;

    // Primitive types of the draw operations.
    enum ePrimitiveType : int32_t
    {
        PRIMITIVE_POINT_LIST = 0,
        PRIMITIVE_LINE_LIST = 1,
        PRIMITIVE_LINE_STRIP = 2,
        PRIMITIVE_TRIANGLE_LIST = 3,
        PRIMITIVE_TRIANGLE_LIST_ADJ = 4, // not drawable
        PRIMITIVE_TRIANGLE_STRIP = 5,
    };

    // Clear flags: bits 0-3 single colour targets.
    static constexpr uint32_t kClearAllTargets = 0x10;
    static constexpr uint32_t kClearDepth = 0x20;
    static constexpr uint32_t kClearStencil = 0x40;

    static constexpr uint32_t kTextureSlots = 16;
    static constexpr uint32_t kMaxViewports = 16;

    enum eMatrix : uint32_t
    {
        MATRIX_PROJECTION,
        MATRIX_VIEW,
        MATRIX_INVERSE_VIEW,
        MATRIX_WORLD,
        MATRIX_WORLD_VIEW,
        MATRIX_WORLD_VIEW_PROJECTION,
        MATRIX_COUNT,
    };

    MXRenderInterface();
    virtual ~MXRenderInterface() = default;
    MXRenderInterface(const MXRenderInterface&) = delete;
    MXRenderInterface& operator=(const MXRenderInterface&) = delete;

    // --- Resources. The caller owns what it gets.
    virtual MXVertexBufferSource*
    CreateVertexBuffer(const MXVertexBufferSource_tVertexDeclaration& declaration, uint32_t ulVertexCount,
                       const void* pData, bool bImmutable, const char* szName, uint32_t ulBufferCount) = 0;
    virtual MXIndexBufferSource* CreateIndexBuffer(uint32_t ulIndexCount, uint32_t ulBytesPerIndex,
                                                   const void* pData, bool bImmutable, const char* szName,
                                                   uint32_t ulBufferCount, uint32_t ulTag) = 0;
    virtual MXTextureSource* CreateTexture(const MXRenderTargetDesc& desc) = 0;
    // A buffer of the builder's end register count for its buffer type, holding the builder's registers.
    virtual MXConstantBuffer* CreateConstantBuffer(const MXConstantBufferBuilder& builder) = 0;
    virtual MXStateGroupBlend* CreateStateGroupBlend() = 0;
    virtual MXStateGroupDepthStencil* CreateStateGroupDepthStencil() = 0;
    virtual void InvalidateSamplerCache(uint32_t ulIgnored) = 0;

    // --- State and drawing.
    virtual void ResetState() = 0;
    virtual void SetScissor(int32_t iLeft, int32_t iTop, int32_t iRight, int32_t iBottom) = 0;
    // Rectangles as x0 = left, y0 = top, x1 = right, y1 = bottom.
    virtual void SetViewports(const MXRectI* pRects, uint32_t ulCount) = 0;
    virtual uint32_t GetViewports(MXRectI* pRects, uint32_t ulCapacity) = 0;
    virtual void BindConstantBuffers() = 0;
    virtual void Clear(uint32_t ulFlags, const uint8_t aucColor[4], float fDepth, uint32_t ulStencil) = 0;
    virtual void BindConstantBuffer(MXConstantBuffer* pBuffer) = 0;
    void SetTexture(uint32_t ulSlot, MXTextureSource* pTexture);
    virtual void SetTextures(uint32_t ulFirst, MXTextureSource* const* ppTextures, uint32_t ulCount) = 0;
    void SetVertexTexture(uint32_t ulSlot, MXTextureSource* pTexture);
    virtual void SetVertexTextures(uint32_t ulFirst, MXTextureSource* const* ppTextures,
                                   uint32_t ulCount) = 0;
    void SetGeometryTexture(uint32_t ulSlot, MXTextureSource* pTexture);
    virtual void SetGeometryTextures(uint32_t ulFirst, MXTextureSource* const* ppTextures,
                                     uint32_t ulCount) = 0;
    virtual void ResetVertexStreams() = 0;
    virtual void SetVertexBufferStreams(uint32_t ulStream, MXVertexBufferSource* pBuffer, uint32_t ulMask,
                                        uint32_t ulOffset) = 0;
    virtual void SetIndexBuffer(MXIndexBufferSource* pBuffer) = 0;
    virtual void EnsureStreamSet() = 0;
    virtual uint32_t RenderInterfaceValue25() { return 0xFFFFFFFFu; }
    // True when the pass was bound already.
    virtual bool SetShaderPass(MXCompiledShaderPass* pPass) = 0;
    virtual void DrawIndexedPrimitive(int32_t iType, int32_t iBaseVertex, uint32_t ulStartIndex,
                                      uint32_t ulPrimitiveCount) = 0;
    virtual void DrawPrimitive(int32_t iType, uint32_t ulStartVertex, uint32_t ulPrimitiveCount) = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void BeginGPUProfilerFrame() = 0;
    virtual void EndGPUProfilerFrame() = 0;
    virtual void BeginGPUMarker(const char* szName) = 0;
    virtual void EndGPUMarker(const char* szName) = 0;
    virtual void BeginThreadAccess() {}
    virtual void EndThreadAccess() {}
    virtual void RenderInterfaceHook37() {}
    virtual void SetSamplers(uint32_t ulSlot, MXStateGroupSampler* pSampler, uint32_t ulStage) = 0;
    virtual void SetBlendState(MXStateGroupBlend* pState) = 0;
    virtual void SetDepthStencilState(MXStateGroupDepthStencil* pState) = 0;
    virtual void SetRasterizerState(MXStateGroupRasterizer* pState) = 0;
    virtual void RenderInterfaceHook42() {}
    virtual void InvalidateSamplerCache() = 0;
    // Buffers 0, 1 and 4 only; the registers must lie inside the buffer.
    virtual void SetShaderConstantF(int32_t iBuffer, uint32_t ulFirstRegister, const void* pData,
                                    uint32_t ulRegisterCount) = 0;
    virtual void SetVertexShaderConstantF(int32_t iBuffer, uint32_t ulFirstRegister, const void* pData,
                                          uint32_t ulRegisterCount) = 0;
    virtual void SetPixelShaderConstantF(int32_t iBuffer, uint32_t ulFirstRegister, const void* pData,
                                         uint32_t ulRegisterCount) = 0;
    virtual void SetRenderTarget(uint32_t ulIndex, MXTextureSource* pTarget, bool bBindNow) = 0;
    virtual void RenderInterfaceHook48() {}
    virtual void RenderInterfaceHook49() {}
    virtual void SetDepthBuffer(MXTextureSource* pTarget, bool bBindNow) = 0;
    virtual void ResetRenderTargets() = 0;
    virtual void EnsureRenderTargetsBound() = 0;
    // Whole texture without rectangle and point; otherwise the rectangle (or all) of the source to the point.
    virtual void CopyTexture(MXTextureSource* pSource, MXTextureSource* pDestination, const MXRectI* pRect,
                             const MXPointI* pPoint) = 0;
    // Rows ulTop up to ulBottom of pSource into the same rows of pDestination, alpha set to 1 there. False,
    // with nothing done, unless the back end does it exactly: two textures of one size, both 8 bits a
    // channel normalised with alpha.
    virtual bool CopyRowsOpaque(MXTextureSource* /*pSource*/, MXTextureSource* /*pDestination*/,
                                uint32_t /*ulTop*/, uint32_t /*ulBottom*/)
    {
        return false;
    }
    virtual void Present(MXRenderWindow* pWindow) = 0;
    virtual void FinishRenderTarget(MXTextureSource* /*pTarget*/) {}
    virtual void PumpWindowMessages(MXRenderWindow* pWindow) = 0;
    virtual void OnBeforeDeviceChange() {}
    virtual void OnAfterDeviceChange() {}
    virtual bool RenderInterfaceFlag59() { return false; }
    virtual MXRenderInterfaceProvider* GetInterfaceProvider() = 0;
    virtual void FreeMemory(void** ppBlock) = 0;
    virtual void* FinishCommandList() { return nullptr; }

    // --- Base operations: matrices and fixed registers, written through the operations above.
    // Frame registers 0-12, 16 (frame and simulation time) and 17 (camera position); forgets the cached
    // object vector and input layout.
    void SetCamera(MXRenderCamera& camera);
    void SetProjectionMatrix(const MXMatrix4x4& m);
    void SetViewMatrix(const MXMatrix4x4& m);
    void SetInverseViewMatrix(const MXMatrix4x4& m);
    void SetWorldMatrix(const MXMatrix4x4& m);
    // Rows 0-2 rotation and scale, row 3 translation.
    void SetWorldTransform(const float afRows[4][3]);
    void InvalidateMatrices();
    void SetLightDirection(float fX, float fY, float fZ); // frame register 24
    void SetLightColor(const MXVector4& v);               // frame register 25
    void SetFrameColor(const MXVector4& v);               // frame register 21, pixel stage
    const MXVector4& GetFrameColor() const { return m_vFrameColor; }
    void SetFogRange(float fStart, float fEnd);           // frame register 19
    void SetAmbientFadingRange(float fStart, float fEnd); // frame register 23
    const MXVector4& GetLightDirection() const { return m_vLightDirection; }
    const MXVector4& GetLightColor() const { return m_vLightColor; }
    void SetObjectVector(const MXVector4& v); // object register 12, vertex stage
    const MXVector4& GetObjectVector() const { return m_vObjectVector; }
    void SetObjectPixelVector(const MXVector4& v);          // object register 16, pixel stage
    void SetObjectPixelBlock(const MXVector4 av[6]);        // object registers 17-22, pixel stage
    void SetFramePixelColor(const uint8_t aucColor[4]);     // frame register 26 as bytes / 255
    void SetFrameColorFromBytes(const uint8_t aucColor[4]); // frame register 21 as bytes / 255
    void SetFramePixelScalar(float fValue);                 // frame register 16, pixel stage
    // A fog range of (0, 0) means none: both ends become the largest float. The value rides along.
    void SetFogRangeWithValue(float fStart, float fEnd, uint32_t ulValue);
    void SetFogRangeValue(uint32_t ulValue) { m_ulRangeValue = ulValue; }
    void GetFogRange(float& fStart, float& fEnd, uint32_t& ulValue) const;
    uint32_t GetInputLayoutKey() const { return m_ulInputLayoutKey; }
    void SetStreamValue(int32_t iValue) { m_iStreamValue = iValue; }
    int32_t GetStreamValue() const { return m_iStreamValue; }
    // Unbinds every pixel texture; the value is 0 unless enabled.
    void SetTextureOverride(bool bEnable, uint32_t ulValue);
    uint32_t GetTextureOverride() const { return m_ulTextureOverride; }
    virtual uint32_t RenderInterfaceValue81() { return 0; }
    virtual void RenderInterfaceHook83() {}
    void ClearAllTextures();
    // The texture over the first viewport with texture coordinates 0 to 1; a null pass means the default
    // interface pass. ppSlotTextures: see DrawScreenQuad.
    void DrawFullscreenQuad(MXTextureSource* pTexture, MXCompiledShaderPass* pPass, const uint8_t aucColor[4],
                            MXTextureSource* const* ppSlotTextures = nullptr, uint32_t ulSlotCount = 0);
    // What a full-screen quad of a pass writing each texel of pSource at its own place, clamped to 0..1 with
    // alpha 1, leaves in pTarget (the bound target 0, its whole size the viewport): the same rows, copied.
    // False, with nothing done, where the back end cannot copy them exactly; the caller draws the pass.
    [[nodiscard]] bool CopyAsOpaqueFullscreenQuad(MXTextureSource* pSource, MXTextureSource* pTarget);
    // Rows that something opaque drawn later this frame covers (letterbox bars), as shares of the height
    // at the top and at the bottom of any viewport whose width / height is fAspect: full-screen quads
    // there leave those rows out, since nothing drawn in them could show. 0, 0 draws every row again.
    void SetHiddenRows(float fTopShare, float fBottomShare, float fAspect);
    // The scissor rectangle of the rows a full-screen quad draws over the first viewport: for passes with a
    // scissor test whose pixels are read back only where they lie, so they leave the hidden rows out too.
    // With no rows hidden, the whole viewport.
    void ScissorToShownRows();
    float GetHiddenTopShare() const { return m_fHiddenTop; }
    float GetHiddenBottomShare() const { return m_fHiddenBottom; }
    // A rectangle in viewport pixels (row 0 on top), rotated by fRotation radians about its centre. Unless
    // bKeepPassTextures, each pixel texture slot i of the pass samples ppSlotTextures[i] when given for this
    // draw, else the slot's own texture, else pTexture; nothing is written into the pass, which other draws
    // share. Nothing is drawn without a pass and without "MXInterface_Default".
    // The pass a screen quad without its own pass is drawn with; null while the shader system lacks it.
    static MXCompiledShaderPass* DefaultQuadPass();
    void DrawScreenQuad(MXTextureSource* pTexture, MXCompiledShaderPass* pPass, const uint8_t aucColor[4],
                        const MXVector2& vTopLeft, const MXVector2& vBottomRight, const MXVector2& vUVTopLeft,
                        const MXVector2& vUVBottomRight, bool bKeepPassTextures, float fRotation,
                        MXTextureSource* const* ppSlotTextures = nullptr, uint32_t ulSlotCount = 0);

    const MXMatrix4x4& GetMatrix(eMatrix e) const { return m_amMatrices[e]; }
    bool IsMatrixCurrent(eMatrix e) const { return m_abCurrent[e]; }

protected:
    MXMatrix4x4 m_amMatrices[MATRIX_COUNT];
    bool m_abCurrent[MATRIX_COUNT] = {};
    MXVector4 m_vFrameColor;
    MXVector4 m_vLightDirection;
    MXVector4 m_vLightColor;
    MXVector4 m_vObjectVector{-1.0f, -1.0f, -1.0f, 0.0f};
    float m_fFogStart = 0.0f;
    float m_fFogEnd = 0.0f;
    uint32_t m_ulRangeValue = 0;
    uint32_t m_ulInputLayoutKey = 0xFFFFFFFFu;
    int32_t m_iStreamValue = 0;
    uint32_t m_ulTextureOverride = 0;
    // The back end's "RI_QuadBuffer": four vertices of position (3 floats), texture coordinate (2), colour
    // (4).
    MXVertexBufferSource* m_pQuadVertices = nullptr;
    // Rows top to bottom of a viewport of that size that a full-screen quad draws; false when none.
    bool FullscreenRows(float fWidth, float fHeight, float& fTop, float& fBottom) const;
    // The first viewport, and the rows of it a full-screen quad draws; false when none.
    bool ViewportRows(MXRectI& viewport, float& fTop, float& fBottom);
    float m_fHiddenTop = 0.0f;
    float m_fHiddenBottom = 0.0f;
    float m_fHiddenAspect = 0.0f;
};
