// The cascaded shadows of the main light: the shadow-camera handler fits up to four orthographic cascades
// around the view on the CPU and publishes them in the shadow pin data and its constant buffer; the
// shadow-pawn handler draws the visible meshes' depth into the atlas (one tile per cascade, side by side);
// the shadow-mask handler resolves the atlas against the view's depth into a screen-space mask that the
// directional light samples. The fitting runs in the update; both drawing handlers only record, shadow
// map before shadow mask (the mask rewrites c0-c3 of the shared buffer after the map uploaded it).
#pragma once

#include "Geometry/MXMatrix4x4.h"
#include "Geometry/MXRect.h"
#include "Geometry/MXVector3.h"
#include "Geometry/MXVector4.h"
#include "Rendering/Handlers/MXRenderNodeHandlerRecords.h"
#include "Rendering/MXRenderNodeHandler.h"

#include <cstdint>

class MXCompiledShaderPass;
class MXConstantBuffer;
class MXRenderCamera;
class MXTextureSource;

// --- Shadow cameras --------------------------------------------------------------------------------------

class MXRenderNodeHandler_CalculateShadowCameras final
    : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_CalculateShadowCameras_Input,
                                       MXRenderNodeHandler_CalculateShadowCameras_Output>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_CalculateShadowCameras)

    bool DrawsTheWorld() const override { return true; }

    static constexpr uint32_t kMaxCascades = 4;
    static constexpr uint32_t kRegistersPerCascade = 6;

    // Light view of a (unit or not) light direction around the anchor, per the left-handed look-at from
    // 10000 units back along the light.
    static MXMatrix4x4 MakeLightView(const MXVector3& vDirection, const MXVector3& vAnchor);
    // Left-handed off-centre orthographic projection.
    static MXMatrix4x4 MakeOrthographic(float fLeft, float fRight, float fBottom, float fTop, float fNear,
                                        float fFar);
    // Registers c0 .. c(3 + 6n) of the shadow buffer for the light view and n cascade projections.
    static void FillConstants(const MXMatrix4x4& mLightView, const MXMatrix4x4* pProjections,
                              uint32_t ulCount, MXConstantBuffer& buffer);

    ~MXRenderNodeHandler_CalculateShadowCameras() override;
    void Init(MXRenderInterface* pInterface) override;
    void OnTask_Update(MXRenderInterface* pInterface) override;
    void OnTask_GenerateCommandBuffer(MXRenderInterface*) override {}
    bool HasCommandBuffer() override { return false; }

    uint32_t GetCascadeCount() const { return m_u32CascadeCount; }
    uint32_t GetCascadePartition(uint32_t ulIndex) const { return m_au32CascadePartitions[ulIndex]; }
    uint32_t GetCascadePartitionsMax() const { return m_u32CascadePartitionsMax; }
    const MXVector4& GetCascadeExtent(uint32_t ulIndex) const { return m_avCascadeExtents[ulIndex]; }

private:
    // Fits cascade i; false when the view's frustum gives no corners for it this frame.
    bool FitCascade(uint32_t ulIndex, const MXMatrix4x4& mLightView, MXMatrix4x4& mOut);

    uint32_t m_u32CascadeCount = 0;
    MXRenderCamera* m_pRenderCamera = nullptr;
    uint32_t m_au32CascadePartitions[kMaxCascades] = {};
    uint32_t m_u32CascadePartitionsMax = 0;
    MXVector4 m_avCascadeExtents[kMaxCascades] = {};
    MXConstantBuffer* m_pConstantBuffer = nullptr; // published in the shadow data
    bool m_bWarnedNoIntersection = false;          // until a view fits again
};

// --- Shadow map ------------------------------------------------------------------------------------------

class MXRenderNodeHandler_Draw_MeshShape_EditorShadowPawns final
    : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_Draw_MeshShape_EditorShadowPawns_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_Draw_MeshShape_EditorShadowPawns)

    bool DrawsTheWorld() const override { return true; }

    // Tile i of the atlas: (i r, 0, (i + 1) r, r).
    static void MakeViewports(uint32_t ulCascades, uint32_t ulResolution, MXRectI* pOut);
    // Bits 0 .. n-1 set, as a float (15 for four cascades).
    static float CascadeMask(uint32_t ulCascades);

    ~MXRenderNodeHandler_Draw_MeshShape_EditorShadowPawns() override;
    void Init(MXRenderInterface* pInterface) override;
    void OnTask_Update(MXRenderInterface*) override {}
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override;
    bool HasCommandBuffer() override { return true; }

    uint32_t GetDrawCount() const { return m_ulDrawCount; }

private:
    uint32_t m_u32NumActiveCascades = 0;
    MXTextureSource* m_pDepthStencil = nullptr;
    MXRenderCamera* m_pRenderCamera = nullptr;
    MXConstantBuffer* m_pSkinnedBuffer = nullptr;
    MXConstantBuffer* m_pStaticBuffer = nullptr;
    MXConstantBuffer* m_pCascadeMaskBuffer = nullptr;
    uint32_t m_ulDrawCount = 0;
};

// --- Shadow mask -----------------------------------------------------------------------------------------

class MXRenderNodeHandler_UpdateShadowmask final
    : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_UpdateShadowmask_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_UpdateShadowmask)

    bool DrawsTheWorld() const override { return true; }

    // What a disabled mask is cleared to: no shadow anywhere.
    static constexpr uint8_t kDisabledMask[4] = {32, 255, 255, 255};

    // "enableShadows" of the active "ShadowQuality" config; true when the set, config or action is missing.
    static bool ShadowsEnabled();

    ~MXRenderNodeHandler_UpdateShadowmask() override;
    void Init(MXRenderInterface* pInterface) override;
    void OnTask_Update(MXRenderInterface*) override;
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override;
    bool HasCommandBuffer() override { return true; }

    bool AreShadowsEnabled() const { return m_bEnableShadows != 0; }

private:
    MXRenderCamera* m_pRenderCamera = nullptr;
    MXTextureSource* m_pShadowMask = nullptr;
    MXConstantBuffer* m_pShadowConstants = nullptr; // the shadow data's, not owned
    MXConstantBuffer* m_pConstantBuffer = nullptr;  // c0-c3 camera to world, c4-c7 inverse projection
    // Looked up by name while the game waits until the shader resource that holds it is bound.
    MXCompiledShaderPass* m_pShaderPass = nullptr;
    uint8_t m_bEnableShadows = 1;
};
