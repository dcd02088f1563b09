/*
 * Draws a fullscreen quad that combines up to four input textures in one shader pass. Init
 * resolves the targets and fixes three sampler names; each frame matches the input names against
 * the pass's pixel samplers and hands the resulting slot table to the draw. The targets are bound
 * before the shader is checked, so they change even when no quad is drawn.
 */
#include "MXHandlerAssets.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_FullscreenQuad.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXRenderInterface.h"

using namespace MXHandlerAssets;

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_DrawFullscreenQuad_4Sampler)

namespace
{
constexpr uint8_t k4SamplerWhite[4] = {255, 255, 255, 255};
}

void MXRenderNodeHandler_DrawFullscreenQuad_4Sampler::Init(MXRenderInterface*)
{
    m_pRenderTarget = PinTexture(m_pInput->m_pRenderTarget);
    m_pDepthStencil = PinTexture(m_pInput->m_pDepthStencil);
    // The composition shader reads these three by fixed names; the fourth comes from the data.
    m_pInput->m_pstrSamplerName[0] = "BaseTexture";
    // Written into the input itself, over any names the data gave for these three entries.
    m_pInput->m_pstrSamplerName[1] = "ParticleResult";
    m_pInput->m_pstrSamplerName[2] = "Distortion";
}

void MXRenderNodeHandler_DrawFullscreenQuad_4Sampler::OnTask_GenerateCommandBuffer(
    MXRenderInterface* pInterface)
{
    pInterface->ResetRenderTargets();
    pInterface->SetDepthBuffer(m_pDepthStencil, false);
    pInterface->SetRenderTarget(0, m_pRenderTarget, true);
    if (!m_pInput->m_pShader)
        return;
    MXCompiledShaderPass* pass = RequestPass(m_pInput->m_pShader);
    if (!pass)
        return;
    const MXConstantBufferDescriptor* descriptor =
        pass->GetConstantBufferDescriptor(MXCompiledShaderPass::CONSTANT_TABLE_PIXEL);
    // This draw's textures by slot; the pass is shared, so nothing is written into it.
    MXTextureSource* slots[MXRenderInterface::kTextureSlots] = {};
    // Without a pixel descriptor the loop is skipped and the slot table stays all null.
    for (uint32_t i = 0; i < 4 && descriptor; ++i)
    {
        MXTextureSource* texture = PinTexture(m_pInput->m_pTexture[i]);
        if (!texture)
            continue;
        // A sampler's slot need not equal the input's index: if the entry named "Distortion" has
        // index 5, input 2 goes into slot 5.
        for (const MXConstantBufferDescriptor::tEntry& entry : descriptor->m_aSamplers)
        {
            if (entry.m_strName == m_pInput->m_pstrSamplerName[i])
            {
                // Keeps the write inside the table; a sampler with a higher index is left out.
                if (entry.m_ulIndex < MXRenderInterface::kTextureSlots)
                    slots[entry.m_ulIndex] = texture;
                break;
            }
        }
    }
    // Slots without a texture of their own sample texture 0.
    pInterface->DrawFullscreenQuad(PinTexture(m_pInput->m_pTexture[0]), pass, k4SamplerWhite, slots,
                                   MXRenderInterface::kTextureSlots);
}
