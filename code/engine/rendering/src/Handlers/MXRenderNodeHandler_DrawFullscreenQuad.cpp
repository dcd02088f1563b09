#include "MXHandlerAssets.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_FullscreenQuad.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXRenderInterface.h"

using namespace MXHandlerAssets;

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_DrawFullscreenQuad)

namespace
{
constexpr uint8_t kWhite[4] = {255, 255, 255, 255};

// True when blending transparent black through the pass leaves the target as it was.
bool KeepsTargetUnderNothing(const MXStateGroupBlend& blend)
{
    const auto keeps = [](eBlendOp op, eBlendMode dest)
    { return op == BLEND_OP_ADD && (dest == BLEND_ONE || dest == BLEND_INV_SRC_ALPHA); };
    if (!(blend.m_ucBlendMask & 1) || !keeps(blend.m_eBlendOp, blend.m_eDestBlend))
        return false;
    return !blend.m_bSeparateAlphaBlend || keeps(blend.m_eBlendOpAlpha, blend.m_eDestBlendAlpha);
}
} // namespace

void MXRenderNodeHandler_DrawFullscreenQuad::Init(MXRenderInterface*)
{
    m_pRenderTarget = PinTexture(m_pInput->m_pRenderTarget);
    m_pDepthStencil = PinTexture(m_pInput->m_pDepthStencil);
}

void MXRenderNodeHandler_DrawFullscreenQuad::OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface)
{
    m_ulDrawCount = 0;
    if (!m_pRenderTarget)
        return;
    // Still loading: the texture is drawn with the default pass this frame.
    MXCompiledShaderPass* pass = m_pInput->m_pShader ? RequestPass(m_pInput->m_pShader) : nullptr;
    if (pass && m_pInput->m_pTexture && m_pInput->m_pTexture->m_bBlank &&
        KeepsTargetUnderNothing(pass->m_Blend))
        return;
    pInterface->ResetRenderTargets();
    pInterface->SetDepthBuffer(m_pDepthStencil, false);
    pInterface->SetRenderTarget(0, m_pRenderTarget, true);
    pInterface->DrawFullscreenQuad(PinTexture(m_pInput->m_pTexture), pass, kWhite);
    ++m_ulDrawCount;
}
