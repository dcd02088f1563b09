/*
 * Shows a background picture with a turning spinner on top, fading in from transparent. Init
 * resolves the targets and calls Show, which restarts the fade; each frame clears the target and,
 * once it has the pass and both textures, advances fade and spinner by the frame's time step.
 * Frames that return early for lack of one of these do not advance the fade.
 */
#include "Framework/MXTime.h"
#include "Geometry/MXRect.h"
#include "MXHandlerAssets.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_FullscreenQuad.h"
#include "Rendering/MXRenderInterface.h"

#include <cmath>

using namespace MXHandlerAssets;

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_DrawFullscreenSplashScreen)

void MXRenderNodeHandler_DrawFullscreenSplashScreen::Init(MXRenderInterface*)
{
    m_pRenderTarget = PinTexture(m_pInput->m_pRenderTarget);
    m_pDepthStencil = PinTexture(m_pInput->m_pDepthStencil);
    m_fSpinnerAngle = 0.0f;
    m_bFirstFrame = true;
    m_eState = STATE_HIDDEN;
    Show();
}

void MXRenderNodeHandler_DrawFullscreenSplashScreen::Show()
{
    // Every showing fades in from transparent.
    m_fElapsedFadeIn = 0.0f;
    m_eState = STATE_FADING_IN;
}

void MXRenderNodeHandler_DrawFullscreenSplashScreen::OnTask_GenerateCommandBuffer(
    MXRenderInterface* pInterface)
{
    if (!m_pRenderTarget)
        return;
    pInterface->ResetRenderTargets();
    pInterface->SetRenderTarget(0, m_pRenderTarget, true);
    constexpr uint8_t kClear[4] = {0, 0, 0, 0};
    // Cleared before the pass and the textures are checked, so a frame that still waits for them
    // leaves transparent black and no old picture.
    pInterface->Clear(MXRenderInterface::kClearAllTargets, kClear, 1.0f, 0);
    MXCompiledShaderPass* pass = m_pInput->m_pShader ? RequestPass(m_pInput->m_pShader) : nullptr;
    if (!pass)
        return;
    MXTextureSource* spinner =
        m_pInput->m_pSpinnerTexture ? AssetTexture(m_pInput->m_pSpinnerTexture) : nullptr;
    MXTextureSource* background =
        m_pInput->m_pBackgroundTexture ? AssetTexture(m_pInput->m_pBackgroundTexture) : nullptr;
    if (!spinner || !background)
        return;
    float dt = 0.0f;
    // The first frame to get this far counts as zero seconds, so a long loading frame cannot
    // swallow the start of the fade.
    if (m_bFirstFrame)
        m_bFirstFrame = false;
    else if (const tTimeData* time = MXTime::GetTimeData())
        dt = time->m_fDelta;
    if (m_eState == STATE_HIDDEN)
        return;
    float alpha = 255.0f;
    if (m_eState == STATE_FADING_IN)
    {
        m_fElapsedFadeIn += dt;
        // No fade-in time to divide by: shown opaque at once.
        alpha = m_pInput->m_fFadeInTime > 0.0f ? m_fElapsedFadeIn / m_pInput->m_fFadeInTime * 255.0f : 255.0f;
        if (alpha >= 255.0f)
        {
            m_eState = STATE_SHOWN;
            alpha = 255.0f;
        }
    }
    m_fSpinnerAngle += dt * m_pInput->m_fSpinnerSpeed;
    // The cap above keeps alpha within a byte: 0.5 s into a 2 s fade gives 63.75, stored as 63.
    // Background and spinner share the colour and so fade together.
    const uint8_t color[4] = {255, 255, 255, static_cast<uint8_t>(std::trunc(alpha))};
    pInterface->DrawFullscreenQuad(background, pass, color);

    MXRectI viewport{0, 0, 0, 0};
    pInterface->GetViewports(&viewport, 1);
    // The position is a fraction of the viewport, the size is in pixels: position 0.5 in a
    // viewport 1920 wide puts the centre at 960, and a size of 64 spans 928 to 992.
    const MXVector2 centre{static_cast<float>(viewport.x1 - viewport.x0) * m_pInput->m_vSpinnerPos.x,
                           static_cast<float>(viewport.y1 - viewport.y0) * m_pInput->m_vSpinnerPos.y};
    const MXVector2 half{m_pInput->m_vSpinnerSize.x * 0.5f, m_pInput->m_vSpinnerSize.y * 0.5f};
    pInterface->DrawScreenQuad(spinner, pass, color, {centre.x - half.x, centre.y - half.y},
                               {centre.x + half.x, centre.y + half.y}, {0.0f, 0.0f}, {1.0f, 1.0f}, false,
                               m_fSpinnerAngle);
}
