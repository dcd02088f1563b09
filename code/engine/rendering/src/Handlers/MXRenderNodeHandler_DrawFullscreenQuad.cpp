#include "MXHandlerAssets.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_FullscreenQuad.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXRenderInterface.h"

#include <algorithm>

using namespace MXHandlerAssets;

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_DrawFullscreenQuad)

namespace
{
constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
// A left edge beyond the right one: the scissor rectangle of the whole target.
constexpr int32_t kWholeTarget[4] = {1, 0, 0, 0};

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
    m_bScissored = false;
    if (!m_pRenderTarget)
        return;
    // Still loading: the texture is drawn with the default pass this frame.
    MXCompiledShaderPass* pass = m_pInput->m_pShader ? RequestPass(m_pInput->m_pShader) : nullptr;
    tPinTexture* pin = m_pInput->m_pTexture;
    // The test is of the pass really drawn: building the default one for a blank texture would cost the
    // first frame a program and a draw that change nothing.
    const MXCompiledShaderPass* drawn = pass ? pass : MXRenderInterface::DefaultQuadPass();
    if (drawn && pin && pin->m_bBlank && KeepsTargetUnderNothing(drawn->m_Blend))
        return;
    pInterface->ResetRenderTargets();
    pInterface->SetDepthBuffer(m_pDepthStencil, false);
    pInterface->SetRenderTarget(0, m_pRenderTarget, true);
    MXTextureSource* texture = PinTexture(pin);
    // A pass with a scissor test lays the texture over the rectangle its writer drew in alone, where the
    // texture covers the target texel for texel and the rest would keep the target as it is.
    const bool scissorTest = pass && pass->m_Rasterizer.m_bFlag_ScissorTest;
    m_bScissored = scissorTest && pin && pin->m_bBounded && texture &&
                   KeepsTargetUnderNothing(pass->m_Blend) &&
                   texture->GetWidth() == m_pRenderTarget->GetWidth() &&
                   texture->GetHeight() == m_pRenderTarget->GetHeight();
    if (m_bScissored)
    {
        std::copy(pin->m_aiBounds, pin->m_aiBounds + 4, m_aiScissor);
        pInterface->SetScissor(m_aiScissor[0], m_aiScissor[1], m_aiScissor[2], m_aiScissor[3]);
    }
    else if (scissorTest)
        pInterface->SetScissor(kWholeTarget[0], kWholeTarget[1], kWholeTarget[2], kWholeTarget[3]);
    pInterface->DrawFullscreenQuad(texture, pass, kWhite);
    // The passes after that enable the test find the whole target's rectangle.
    if (scissorTest)
        pInterface->SetScissor(kWholeTarget[0], kWholeTarget[1], kWholeTarget[2], kWholeTarget[3]);
    ++m_ulDrawCount;
}
