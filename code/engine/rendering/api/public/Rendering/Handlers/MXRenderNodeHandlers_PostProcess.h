// The screen-space passes around the lit image: ambient occlusion from the G-buffer with a random-vector
// texture and its separable blur, depth of field (or a pass-through), anti-aliasing with colour grading (or
// grading alone), and the cube sky behind everything. Render settings choose the cheaper forms; each is
// read once, in Init, so a change shows when the pipeline's handlers are made again. All record on the
// render job; the grading matrix and the sky texture are chosen in the update, while the game waits.
#pragma once

#include "Geometry/MXMatrix4x4.h"
#include "Geometry/MXVector4.h"
#include "Rendering/Handlers/MXRenderNodeHandlerRecords.h"
#include "Rendering/MXRenderNodeHandler.h"

#include <cstdint>

class MXConstantBuffer;
class MXIndexBufferSource;
class MXRenderCamera;
class MXTextureSource;
class MXVertexBufferSource;
struct MXLightingPresetParams;

// The bool value of the named action in the active config of the named render config set; the fallback
// when the set, its active config or the action is missing.
bool MXRenderConfigBool(const char* szSet, const char* szAction, bool bFallback);

// --- Ambient occlusion -----------------------------------------------------------------------------------

class MXRenderNodeHandler_SSAO final : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_SSAO_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_SSAO)

    bool DrawsTheWorld() const override { return true; }

    static constexpr uint32_t kNoiseSize = 4;
    // The 4 x 4 random vectors, four floats a texel in row order; the same in every run.
    static const float (&NoiseTable())[kNoiseSize * kNoiseSize][4];

    ~MXRenderNodeHandler_SSAO() override;
    void Init(MXRenderInterface* pInterface) override;
    void OnTask_Update(MXRenderInterface*) override {}
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override;
    bool HasCommandBuffer() override { return true; }

private:
    MXTextureSource* m_pRenderTarget = nullptr;
    MXTextureSource* m_pDepthStencil = nullptr;
    MXConstantBuffer* m_pConstantBuffer = nullptr;
};

class MXRenderNodeHandler_SSAO_Blur final
    : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_SSAO_Blur_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_SSAO_Blur)

    bool DrawsTheWorld() const override { return true; }

    // c0 of the horizontal and the vertical step for a target of that size.
    static MXVector4 HorizontalStep(float fStepMul, uint32_t ulWidth);
    static MXVector4 VerticalStep(float fStepMul, uint32_t ulHeight);
    // False when the active "SSAO" config is named exactly "Off".
    static bool BlurEnabled();

    ~MXRenderNodeHandler_SSAO_Blur() override;
    void Init(MXRenderInterface* pInterface) override;
    void OnTask_Update(MXRenderInterface*) override {}
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override;
    bool HasCommandBuffer() override { return true; }

    bool IsEnabled() const { return m_bEnabled != 0; }
    uint32_t GetDrawCount() const { return m_ulDrawCount; }

private:
    MXTextureSource* m_pBlurTarget = nullptr;
    MXTextureSource* m_pBlurScratch = nullptr;
    MXConstantBuffer* m_pConstantBuffer = nullptr;
    uint8_t m_bEnabled = 1;
    uint32_t m_ulDrawCount = 0;
};

// --- Depth of field --------------------------------------------------------------------------------------

class MXRenderNodeHandler_DepthOfField final
    : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_DepthOfField_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_DepthOfField)

    bool DrawsTheWorld() const override { return true; }

    // c1: (1 / w, 1 / h, 1 / (w / 4), 1 / (h / 4)).
    static MXVector4 TexelSizes(uint32_t ulWidth, uint32_t ulHeight);

    ~MXRenderNodeHandler_DepthOfField() override;
    void Init(MXRenderInterface* pInterface) override;
    void OnTask_Update(MXRenderInterface*) override {}
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override;
    bool HasCommandBuffer() override { return true; }

    bool IsEnabled() const { return m_bEnableDOF != 0; }
    // Draws in the last frame: none while the image would pass through unchanged.
    uint32_t GetDrawCount() const { return m_ulDrawCount; }

private:
    // True when no pixel can be blurred: off, or the focus range reaches the far plane.
    bool LeavesImageUnchanged(const MXRenderCamera* pCamera) const;

    MXTextureSource* m_pRenderTarget = nullptr;
    uint8_t m_bEnableDOF = 1;
    uint32_t m_ulDrawCount = 0;
    MXConstantBuffer* m_pConstantBuffer = nullptr;
};

// --- Anti-aliasing and grading ---------------------------------------------------------------------------

class MXRenderNodeHandler_AA final : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_AA_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_AA)

    bool DrawsTheWorld() const override { return true; }

    // Saturation about the luminance weights, contrast about mid-grey, then brightness; applied to a
    // column (R, G, B, 1).
    static MXMatrix4x4 MakeColorMatrix(float fSaturation, float fContrast, float fBrightness);
    // Saturation, contrast and brightness of the preset (1, 1, 0 without), brightness through the modifier.
    static MXMatrix4x4 GradeFor(const MXLightingPresetParams* pPreset, const float* pfBrightnessModifier);
    // Exactly the identity: grading with it leaves every colour as it is.
    static bool IsIdentity(const MXMatrix4x4& m);

    ~MXRenderNodeHandler_AA() override;
    void Init(MXRenderInterface* pInterface) override;
    void OnTask_Update(MXRenderInterface* pInterface) override;
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override;
    bool HasCommandBuffer() override { return true; }

    bool IsEnabled() const { return m_bEnableFXAA != 0; }
    const MXMatrix4x4& GetColorMatrix() const { return m_mColorMatrix; }
    // The last frame copied the image instead of drawing the pass: grading alone, by the identity, so
    // the pass would have written each texel as it is with alpha 1.
    bool WasCopied() const { return m_bCopied; }

private:
    MXTextureSource* m_pRenderTarget = nullptr;
    uint8_t m_bEnableFXAA = 1;
    bool m_bCopied = false;
    MXMatrix4x4 m_mColorMatrix;
    MXConstantBuffer* m_pConstantBuffer = nullptr;
};

// --- Cube sky --------------------------------------------------------------------------------------------

class MXRenderNodeHandler_CubeSky final : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_CubeSky_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_CubeSky)

    bool DrawsTheWorld() const override { return true; }

    static constexpr uint32_t kVertexCount = 24;
    static constexpr uint32_t kIndexCount = 36;
    static constexpr float kScale = 400.0f;
    static constexpr float kNear = 5.0f;
    static constexpr float kFar = 132000.0f;

    struct tSkyVertex
    {
        float m_afPosition[3];
        float m_afNormal[3]; // the face's, not read by the declaration
    };
    static_assert(sizeof(tSkyVertex) == 24, "24-byte stride");
    static const tSkyVertex (&Vertices())[kVertexCount];
    static const uint16_t (&Indices())[kIndexCount];
    // "enableSky" of the "CubeSky" set, found by config name; true when either is missing.
    static bool SkyEnabled();
    // The sky's texture asset: the preset's sky box with a preset on the pin (may be null), else the
    // texture named "sky\sky_cubemap".
    static MXProjectData_Core_Raw_Texture* ChooseSkyAsset(const tPinActorCode* pPin);

    ~MXRenderNodeHandler_CubeSky() override;
    void Init(MXRenderInterface* pInterface) override;
    void OnTask_Update(MXRenderInterface* pInterface) override;
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override;
    bool HasCommandBuffer() override { return true; }

    MXProjectData_Core_Raw_Texture* GetSkyAsset() const { return m_pSkyAsset; }

private:
    MXTextureSource* m_pRenderTarget = nullptr;
    MXTextureSource* m_pDepthTarget = nullptr;
    MXVertexBufferSource* m_pVertices = nullptr;
    MXIndexBufferSource* m_pIndices = nullptr;
    MXProjectData_Core_Raw_Texture* m_pSkyAsset = nullptr;
    bool m_bSkyEnabled = true;
    MXRenderCamera* m_pSkyCamera = nullptr; // the copy drawn with, made once
};
