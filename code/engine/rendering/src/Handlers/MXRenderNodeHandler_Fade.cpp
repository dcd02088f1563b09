/*
 * Covers the whole render target with one texture, drawn as a white quad whose alpha rises as the
 * pinned fade amount falls: an amount of 1 leaves the image alone, 0 covers it at full alpha. The
 * recording task resolves pass, texture and target, turns the amount into an alpha byte and checks
 * that byte against the pass's blend state. It touches the interface only when the draw can change
 * the target.
 */
#include "MXHandlerAssets.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_FullscreenQuad.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXStateGroups.h"

#include <algorithm>
#include <cmath>

using namespace MXHandlerAssets;

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_Fade)

uint8_t MXRenderNodeHandler_Fade::OverlayAlpha(float fFadeAmount)
{
    // Outside 0..1 the byte would wrap (1.5 showing a half-covered screen): hold it at the nearer end. NaN
    // counts as fully covered.
    const float amount = std::isnan(fFadeAmount) ? 0.0f : std::clamp(fFadeAmount, 0.0f, 1.0f);
    // The product is cut to an integer before the subtraction, so in-between amounts round towards
    // more cover: 0.5 gives 127.5, cut to 127, and an alpha of 128.
    return static_cast<uint8_t>(255 - static_cast<int>(amount * 255.0f));
}

bool MXRenderNodeHandler_Fade::LeavesImageUnchanged(const MXStateGroupBlend& blend, uint8_t ucAlpha)
{
    // None of the four channel bits is set, so nothing can be written, whatever the alpha.
    if ((blend.m_ulColorWriteMask & 0xF) == 0)
        return true;
    // Colour: 0 * source + 1 * target; alpha: any factor * 0 + 1 * target.
    const bool keepsAlpha =
        blend.m_eBlendOpAlpha == BLEND_OP_ADD &&
        (blend.m_eDestBlendAlpha == BLEND_ONE || blend.m_eDestBlendAlpha == BLEND_INV_SRC_ALPHA);
    return ucAlpha == 0 && (blend.m_ucBlendMask & 1) && blend.m_eBlendOp == BLEND_OP_ADD &&
           blend.m_eSrcBlend == BLEND_SRC_ALPHA && blend.m_eDestBlend == BLEND_INV_SRC_ALPHA && keepsAlpha;
}

void MXRenderNodeHandler_Fade::OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface)
{
    // The pin block is tested before the shader is read through it. The pass is requested ahead of
    // the other pin checks, so a frame that returns early has still asked for it.
    MXCompiledShaderPass* pass = m_pInput && m_pInput->m_pShader ? RequestPass(m_pInput->m_pShader) : nullptr;
    if (!m_pInput || !m_pInput->m_pfFadeAmount || !m_pInput->m_pRenderTarget || !m_pInput->m_pTexture ||
        !pass)
        return;
    MXTextureSource* texture = AssetTexture(m_pInput->m_pTexture);
    MXTextureSource* renderTarget = PinTexture(m_pInput->m_pRenderTarget);
    if (!texture || !renderTarget)
        return;
    const uint8_t alpha = OverlayAlpha(m_pInput->m_pfFadeAmount->m_fData);
    // A full-screen blend that adds nothing costs the software rasteriser a whole pass.
    if (LeavesImageUnchanged(pass->m_Blend, alpha))
        return;
    pInterface->ResetRenderTargets();
    pInterface->SetRenderTarget(0, renderTarget, true);
    const uint8_t color[4] = {255, 255, 255, alpha};
    pInterface->DrawFullscreenQuad(texture, pass, color);
}
