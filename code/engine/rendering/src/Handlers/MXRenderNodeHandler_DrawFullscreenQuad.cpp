#include "MXHandlerAssets.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_FullscreenQuad.h"
#include "Rendering/MXRenderInterface.h"

using namespace MXHandlerAssets;

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_DrawFullscreenQuad)

namespace
{
constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
}

void MXRenderNodeHandler_DrawFullscreenQuad::Init(MXRenderInterface*)
{
    m_pRenderTarget = PinTexture(m_pInput->m_pRenderTarget);
    m_pDepthStencil = PinTexture(m_pInput->m_pDepthStencil);
}

void MXRenderNodeHandler_DrawFullscreenQuad::OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface)
{
    if (!m_pRenderTarget)
        return;
    // Still loading: the texture is drawn with the default pass this frame.
    MXCompiledShaderPass* pass = m_pInput->m_pShader ? RequestPass(m_pInput->m_pShader) : nullptr;
    pInterface->ResetRenderTargets();
    pInterface->SetDepthBuffer(m_pDepthStencil, false);
    pInterface->SetRenderTarget(0, m_pRenderTarget, true);
    pInterface->DrawFullscreenQuad(PinTexture(m_pInput->m_pTexture), pass, kWhite);
}
