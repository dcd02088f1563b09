// The handlers of the light pre-pass: the lighting constants every recorder starts the frame with (fog,
// ambient fading, frame colour), the main directional light, the point and spot lights of the visible
// set, the ambient and fog composition that turns the G-buffer and the accumulated light into the image,
// and the light-exclusion boxes marked in the depth-stencil target. The lighting preset and gradient come
// from the visibility pass's actor-code pins (read through MXLightingSources). All record on the render
// job; the constants hook runs there before any recording.
#pragma once

#include "Geometry/MXAABB.h"
#include "Geometry/MXMatrix4x4.h"
#include "Geometry/MXVector4.h"
#include "Rendering/Handlers/MXRenderNodeHandlerRecords.h"
#include "Rendering/MXProjectData_Core_RenderPipeline.h"
#include "Rendering/MXRenderNodeHandler.h"

#include <cstdint>
#include <vector>

class MXCompiledShaderPass;
class MXConstantBuffer;
class MXIndexBufferSource;
class MXRenderCamera;
class MXTextureSource;
class MXVertexBufferSource;
struct MXLightingPresetParams;
struct MXLayeredGradientParams;

namespace MXLightingPins
{
// The preset on an actor-code pin; null for an empty pin or another object.
const MXLightingPresetParams* Preset(const tPinActorCode* pPin);
const MXLayeredGradientParams* Gradient(const tPinActorCode* pPin);
// The value of the action "quality" of the active config of the named render config set; the fallback
// when the set, its active config or the action is missing.
uint32_t Quality(const char* szConfigSet, uint32_t ulFallback);
} // namespace MXLightingPins

// --- Lighting constants -------------------------------------------------------------------------------

class MXRenderNodeHandler_BindLightingConstants final
    : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_BindLightingConstants_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_BindLightingConstants)

    bool DrawsTheWorld() const override { return true; }

    struct tConstants
    {
        float m_fFogStart, m_fFogEnd;
        float m_fFadingStart, m_fFadingEnd;
        MXVector4 m_vFrameColor;
    };
    // From the preset, or the defaults without one.
    static tConstants MakeConstants(const MXLightingPresetParams* pPreset);

    void Init(MXRenderInterface*) override {}
    // Sets the frame constants on every interface that records this frame, in list order.
    void HandlerHook4(const std::vector<MXRenderInterface*>& interfaces) override;
    // Takes the preset's values while the game waits: the hook runs beside the game update, which may
    // destroy the preset's actor.
    void OnTask_Update(MXRenderInterface*) override;
    void OnTask_GenerateCommandBuffer(MXRenderInterface*) override {}
    bool HasCommandBuffer() override { return false; }

private:
    tConstants m_Constants = MakeConstants(nullptr);
};

// --- Directional light --------------------------------------------------------------------------------

class MXRenderNodeHandler_LPP_DirectionalLight final
    : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_LPP_DirectionalLight_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_LPP_DirectionalLight)

    bool DrawsTheWorld() const override { return true; }

    // Direction (the preset's X axis, not normalised) and colour (bytes / 255 times the multiplier), or
    // (1, 1, -1) and white without a preset.
    static void MakeLight(const MXLightingPresetParams* pPreset, const MXMatrix4x4* pTransform,
                          MXVector4& vDirection, MXVector4& vColor);
    // High quality unless "DLQuality" says 0. Read in every update, so a change shows the next frame.
    MXCompiledShaderPass_Ref* SelectShader() const;

    ~MXRenderNodeHandler_LPP_DirectionalLight() override;
    void Init(MXRenderInterface* pInterface) override;
    void OnTask_Update(MXRenderInterface* pInterface) override;
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override;
    bool HasCommandBuffer() override { return true; }

    const MXVector4& GetLightDirection() const { return m_vLightDirection; }
    const MXVector4& GetLightColor() const { return m_vLightColor; }

private:
    MXTextureSource* m_pTarget = nullptr;
    MXTextureSource* m_pDepthStencil = nullptr;
    MXRenderCamera* m_pRenderCamera = nullptr;
    MXConstantBuffer* m_pConstantBuffer = nullptr; // c2-c5 inverse projection, c6-c9 view
    MXVector4 m_vLightDirection{0.0f, 0.0f, 0.0f, 0.0f};
    MXVector4 m_vLightColor{1.0f, 1.0f, 1.0f, 1.0f};
    // Chosen while the game waits: the reflection registry is not read from the render job.
    MXCompiledShaderPass_Ref* m_pSelectedShader = nullptr;
};

// --- Point and spot lights -----------------------------------------------------------------------------

class MXRenderNodeHandler_Draw_LightShape_EditorPawns final
    : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_Draw_LightShape_EditorPawns_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_Draw_LightShape_EditorPawns)

    bool DrawsTheWorld() const override { return true; }

    static constexpr uint32_t kRegisters = 12;

    // c10: (cos(angle / 2), 1 / (1 - cos(angle / 2)), 0, 0); a cosine of exactly 0 counts as 0.001.
    static MXVector4 SpotCone(float fProjectionAngle);
    // c1: the colour bytes / 255 times |intensity|.
    static MXVector4 LightColor(const MXVisibleLightEntry& light);
    // Registers c0, c1, c10 and c11 of a light seen through the view matrix.
    static void MakeLightRegisters(const MXVisibleLightEntry& light, const MXMatrix4x4& mView,
                                   MXVector4 avOut[kRegisters]);

    ~MXRenderNodeHandler_Draw_LightShape_EditorPawns() override;
    void Init(MXRenderInterface* pInterface) override;
    void OnTask_Update(MXRenderInterface*) override {}
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override;
    bool HasCommandBuffer() override { return true; }

    // Light volumes drawn by the last recording.
    uint32_t GetDrawCount() const { return m_ulDrawCount; }

private:
    MXTextureSource* m_apTargets[4] = {};
    MXTextureSource* m_pDepth = nullptr;
    MXRenderCamera* m_pRenderCamera = nullptr;
    MXConstantBuffer* m_pConstantBuffer = nullptr;
    uint32_t m_ulDrawCount = 0;
};

// --- Ambient and fog -----------------------------------------------------------------------------------

class MXRenderNodeHandler_LPP_Ambient final
    : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_LPP_Ambient_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_LPP_Ambient)

    bool DrawsTheWorld() const override { return true; }

    static constexpr float kLargest = 3.4028235e38f;

    // Low, medium or high by "ALQuality" (high when missing or above 1). Read in every update.
    MXCompiledShaderPass_Ref* SelectShader() const;
    // c0 of a region: (start, end, 1 / (end - start), 0); the unbounded region's difference overflows
    // and gives 0.
    static MXVector4 RegionConstants(float fStart, float fEnd);

    ~MXRenderNodeHandler_LPP_Ambient() override;
    void Init(MXRenderInterface* pInterface) override;
    void OnTask_Update(MXRenderInterface* pInterface) override;
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override;
    bool HasCommandBuffer() override { return true; }

    MXProjectData_Core_Raw_Texture* GetAmbientGradient() const { return m_pAmbientGradient; }
    MXProjectData_Core_Raw_Texture* GetFogGradient() const { return m_pFogGradient; }
    float GetRegionStart() const { return m_fRegionStart; }
    float GetRegionEnd() const { return m_fRegionEnd; }
    // Whether the last recording drew.
    bool HasDrawn() const { return m_bDrawn; }

private:
    MXTextureSource* m_pTarget = nullptr;
    MXProjectData_Core_Raw_Texture* m_pAmbientGradient = nullptr;
    MXProjectData_Core_Raw_Texture* m_pFogGradient = nullptr;
    float m_fRegionStart = -kLargest;
    float m_fRegionEnd = kLargest;
    MXConstantBuffer* m_pConstantBuffer = nullptr;
    MXCompiledShaderPass_Ref* m_pSelectedShader = nullptr; // chosen in OnTask_Update
    bool m_bDrawn = false;
};

// --- Light exclusion -------------------------------------------------------------------------------------

class MXRenderNodeHandler_LPP_LightExclusionVolumes final
    : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_LPP_LightExclusionVolumes_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_LPP_LightExclusionVolumes)

    bool DrawsTheWorld() const override { return true; }

    // Scales the unit quad at y = -0.5 onto the box's lower y face.
    static MXMatrix4x4 BoxMatrix(const MXAABB& box);

    ~MXRenderNodeHandler_LPP_LightExclusionVolumes() override;
    void Init(MXRenderInterface* pInterface) override;
    // Takes the boxes registered now.
    void OnTask_Update(MXRenderInterface* pInterface) override;
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override;
    bool HasCommandBuffer() override { return true; }

    const std::vector<MXAABB>& GetVolumes() const { return m_aVolumes; }
    uint32_t GetDrawCount() const { return m_ulDrawCount; }

private:
    MXTextureSource* m_pDepth = nullptr;
    MXRenderCamera* m_pRenderCamera = nullptr;
    MXVertexBufferSource* m_pVertices = nullptr;
    MXIndexBufferSource* m_pIndices = nullptr;
    std::vector<MXAABB> m_aVolumes;
    uint32_t m_ulDrawCount = 0;
};
