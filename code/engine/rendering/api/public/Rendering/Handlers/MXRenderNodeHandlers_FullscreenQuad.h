// The handlers that draw one screen-filling or screen-placed textured quad, or copy a texture, into a
// render target: a quad with one shader, quads composing four or eight textures, a plain copy, cinematic
// letterbox bars, a full-screen fade and the loading splash with its spinner. None has an output record
// or work in OnTask_Update; all record in OnTask_GenerateCommandBuffer (render job or command-buffer
// worker). The four- and eight-texture quads write texture assignments into the shared compiled pass, so
// two nodes using one pass with other textures must not be recorded at the same time.
#pragma once

#include "Rendering/Handlers/MXRenderNodeHandlerRecords.h"
#include "Rendering/MXRenderNodeHandler.h"

#include <cstdint>

class MXStateGroupBlend;
class MXTextureSource;

class MXRenderNodeHandler_DrawFullscreenQuad final
    : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_DrawFullscreenQuad_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_DrawFullscreenQuad)

    void Init(MXRenderInterface* pInterface) override;
    void OnTask_Update(MXRenderInterface*) override {}
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override;
    bool HasCommandBuffer() override { return true; }

    // Draws in the last frame: none while the quad could not change its target.
    uint32_t GetDrawCount() const { return m_ulDrawCount; }
    // The rectangle (left, top, right, bottom pixels) the last draw was held to by its pass's scissor test,
    // or null when it covered the whole target.
    const int32_t* GetScissor() const { return m_bScissored ? m_aiScissor : nullptr; }

private:
    MXTextureSource* m_pRenderTarget = nullptr;
    MXTextureSource* m_pDepthStencil = nullptr;
    uint32_t m_ulDrawCount = 0;
    bool m_bScissored = false;
    int32_t m_aiScissor[4] = {};
};

class MXRenderNodeHandler_DrawFullscreenQuad_4Sampler final
    : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_DrawFullscreenQuad_4Sampler_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_DrawFullscreenQuad_4Sampler)

    // Also fixes the first three sampler names of the input.
    void Init(MXRenderInterface* pInterface) override;
    void OnTask_Update(MXRenderInterface*) override {}
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override;
    bool HasCommandBuffer() override { return true; }

private:
    MXTextureSource* m_pRenderTarget = nullptr;
    MXTextureSource* m_pDepthStencil = nullptr;
};

class MXRenderNodeHandler_DrawFullscreenQuad_8Sampler final
    : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_DrawFullscreenQuad_8Sampler_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_DrawFullscreenQuad_8Sampler)

    void Init(MXRenderInterface* pInterface) override;
    void OnTask_Update(MXRenderInterface*) override {}
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override;
    bool HasCommandBuffer() override { return true; }

private:
    MXTextureSource* m_pRenderTarget = nullptr;
    MXTextureSource* m_pDepthStencil = nullptr;
};

class MXRenderNodeHandler_CopyRenderTarget final
    : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_CopyRenderTarget_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_CopyRenderTarget)

    void Init(MXRenderInterface*) override {}
    void OnTask_Update(MXRenderInterface*) override {}
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override;
    bool HasCommandBuffer() override { return true; }
};

class MXRenderNodeHandler_Letterbox final
    : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_Letterbox_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_Letterbox)

    void Init(MXRenderInterface* pInterface) override;
    // Tells the interface which rows this frame's bars will cover, so the passes before them leave those
    // rows out (a margin short of the bars, for filters reaching across).
    void OnTask_Update(MXRenderInterface* pInterface) override;
    // Moves the bars one step of simulation time toward the bool pin, then draws them; every row is drawn
    // again from here on.
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override;
    bool HasCommandBuffer() override { return true; }

    float GetAmount() const { return m_fAmount; }
    // Rows of the full height kept drawn beside the bars: the widest reach of a screen filter (occlusion
    // blur and its filtered read at half size, anti-aliasing) across the bars' edge.
    static constexpr float kHiddenRowsMargin = 0.025f;

private:
    float NextAmount() const;

    float m_fAmount = 0.0f; // 0 hidden .. 1 full height
};

class MXRenderNodeHandler_Fade final : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_Fade_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_Fade)

    void Init(MXRenderInterface*) override {}
    void OnTask_Update(MXRenderInterface*) override {}
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override;
    bool HasCommandBuffer() override { return true; }

    // Overlay alpha for a fade amount: 255 (covered) at 0, 0 (clear) at 1; amounts outside 0..1 are held
    // at the nearer end.
    static uint8_t OverlayAlpha(float fFadeAmount);
    // Whether an overlay of this alpha drawn through the blend state leaves the target as it is (alpha 0
    // through a source-alpha blend): such a frame skips the draw.
    static bool LeavesImageUnchanged(const MXStateGroupBlend& blend, uint8_t ucAlpha);
};

class MXRenderNodeHandler_DrawFullscreenSplashScreen final
    : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_DrawFullscreenSplashScreen_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_DrawFullscreenSplashScreen)

    enum eState : int32_t
    {
        STATE_HIDDEN = 0,
        STATE_FADING_IN = 1,
        STATE_SHOWN = 2,
    };

    void Init(MXRenderInterface* pInterface) override;
    // Starts the fade-in.
    virtual void Show();
    void OnTask_Update(MXRenderInterface*) override {}
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override;
    bool HasCommandBuffer() override { return true; }

    eState GetState() const { return m_eState; }
    float GetSpinnerAngle() const { return m_fSpinnerAngle; }

private:
    MXTextureSource* m_pRenderTarget = nullptr;
    MXTextureSource* m_pDepthStencil = nullptr; // cached, never bound
    float m_fSpinnerAngle = 0.0f;               // radians
    bool m_bFirstFrame = true;
    eState m_eState = STATE_HIDDEN;
    float m_fElapsedFadeIn = 0.0f; // seconds of drawn fade-in since the last Show
};
