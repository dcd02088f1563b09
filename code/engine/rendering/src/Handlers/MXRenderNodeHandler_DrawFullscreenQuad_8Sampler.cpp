#include "MXHandlerAssets.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_FullscreenQuad.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXRenderInterface.h"

#include <algorithm>

using namespace MXHandlerAssets;

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_DrawFullscreenQuad_8Sampler)

namespace
{
constexpr uint8_t k8SamplerWhite[4] = {255, 255, 255, 255};
}

void MXRenderNodeHandler_DrawFullscreenQuad_8Sampler::Init(MXRenderInterface*)
{
    m_pRenderTarget = PinTexture(m_pInput->m_pRenderTarget);
    m_pDepthStencil = PinTexture(m_pInput->m_pDepthStencil);
}

void MXRenderNodeHandler_DrawFullscreenQuad_8Sampler::OnTask_GenerateCommandBuffer(
    MXRenderInterface* pInterface)
{
    pInterface->ResetRenderTargets();
    pInterface->SetDepthBuffer(m_pDepthStencil, false);
    pInterface->SetRenderTarget(0, m_pRenderTarget, true);
    // This node never asks for its pass: another user of the pass loads it.
    MXCompiledShaderPass* pass = m_pInput->m_pShader ? BoundPass(m_pInput->m_pShader) : nullptr;
    if (!pass)
        return;
    const uint32_t count =
        std::min<uint32_t>(pass->GetSamplerCount(MXCompiledShaderPass::CONSTANT_TABLE_PIXEL), 8);
    // This draw's textures by slot; the pass is shared, so nothing is written into it.
    MXTextureSource* slots[8] = {};
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!pass->GetTexture(MXCompiledShaderPass::CONSTANT_TABLE_PIXEL, i))
            continue;
        tPinTexture* pin = m_pInput->m_pTexture[i];
        if (pin && pin->m_pTexture)
        {
            if (IsAssetTextureLoaded(pin->m_pTexture))
                slots[i] = AssetTexture(pin->m_pTexture);
            else if (CanLoadAssetTexture(pin->m_pTexture))
            {
                // Drawn once every texture is there; the targets stay bound.
                AssetTexture(pin->m_pTexture);
                return;
            }
        }
        else if (pin)
            slots[i] = PinTexture(pin);
    }
    pInterface->DrawFullscreenQuad(PinTexture(m_pInput->m_pTexture[0]), pass, k8SamplerWhite, slots, count);
}
