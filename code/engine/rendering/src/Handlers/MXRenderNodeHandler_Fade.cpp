#include "MXHandlerAssets.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_FullscreenQuad.h"
#include "Rendering/MXRenderInterface.h"

#include <algorithm>
#include <cmath>

using namespace MXHandlerAssets;

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_Fade)

uint8_t MXRenderNodeHandler_Fade::OverlayAlpha(float fFadeAmount)
{
    // Outside 0..1 the byte would wrap (1.5 showing a half-covered screen): hold it at the nearer end. NaN
    // counts as fully covered.
    const float amount = std::isnan(fFadeAmount) ? 0.0f : std::clamp(fFadeAmount, 0.0f, 1.0f);
    return static_cast<uint8_t>(255 - static_cast<int>(amount * 255.0f));
}

void MXRenderNodeHandler_Fade::OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface)
{
    MXCompiledShaderPass* pass = m_pInput && m_pInput->m_pShader ? RequestPass(m_pInput->m_pShader) : nullptr;
    if (!m_pInput || !m_pInput->m_pfFadeAmount || !m_pInput->m_pRenderTarget || !m_pInput->m_pTexture ||
        !pass)
        return;
    MXTextureSource* texture = AssetTexture(m_pInput->m_pTexture);
    MXTextureSource* renderTarget = PinTexture(m_pInput->m_pRenderTarget);
    if (!texture || !renderTarget)
        return;
    pInterface->ResetRenderTargets();
    pInterface->SetRenderTarget(0, renderTarget, true);
    const uint8_t color[4] = {255, 255, 255, OverlayAlpha(m_pInput->m_pfFadeAmount->m_fData)};
    pInterface->DrawFullscreenQuad(texture, pass, color);
}
