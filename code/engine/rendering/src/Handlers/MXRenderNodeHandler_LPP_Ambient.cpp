/*
 * Draws the ambient and fog part of the lighting as one full-screen quad that reads the G-buffer,
 * the light results and two depth gradients. Init resolves the target and creates a one-register
 * constant buffer. Each update then picks the shader for the quality setting and the gradient
 * pair: the light preset's or the global one, replaced by a gradient region's if there is one. The
 * recording task works from those members and draws nothing while either gradient is null.
 */
#include "MXHandlerAssets.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Lighting.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXConstantBuffer.h"
#include "Rendering/MXLightingSources.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXProjectData_Core_Shader.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderInterface.h"

#include <memory>

using namespace MXHandlerAssets;

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_LPP_Ambient)

namespace
{
constexpr uint8_t kAmbientWhite[4] = {255, 255, 255, 255};
constexpr const char* kGlobalAmbient = "gradients\\globalambientgradient";
constexpr const char* kGlobalFog = "gradients\\globalfoggradient";
} // namespace

// Only 0 and 1 pick a cheaper shader. Higher values, and the fallback of 2 used when no setting is
// found, end in the default case.
MXCompiledShaderPass_Ref* MXRenderNodeHandler_LPP_Ambient::SelectShader() const
{
    switch (MXLightingPins::Quality("ALQuality", 2))
    {
    case 0:
        return m_pInput->m_pLowQShader;
    case 1:
        return m_pInput->m_pMediumQShader;
    default:
        return m_pInput->m_pShader;
    }
}

// Packs start, end and the reciprocal of the length, which turns a depth into a 0..1 position by
// one subtraction and one multiplication: 100 to 300 gives 0.005, so depth 200 lands at 0.5. The
// two ends must differ, as their difference is the divisor.
MXVector4 MXRenderNodeHandler_LPP_Ambient::RegionConstants(float fStart, float fEnd)
{
    return {fStart, fEnd, 1.0f / (fEnd - fStart), 0.0f};
}

MXRenderNodeHandler_LPP_Ambient::~MXRenderNodeHandler_LPP_Ambient()
{
    delete m_pConstantBuffer;
}

void MXRenderNodeHandler_LPP_Ambient::Init(MXRenderInterface* pInterface)
{
    m_fRegionStart = -kLargest;
    m_fRegionEnd = kLargest;
    m_pTarget = PinTexture(m_pInput->m_pRenderTarget);
    // Init can run again, so the old buffer is freed first. The pointer is cleared before the
    // interface test, because returning with the old value would make the destructor delete it
    // twice.
    delete m_pConstantBuffer;
    m_pConstantBuffer = nullptr;
    if (!pInterface)
        return;
    auto builder = std::make_unique<MXConstantBufferBuilder>(MXRenderInterface::g_ConstantBufferCustom);
    // Reserves register 0 without data; the recording task fills it with the region constants
    // before binding.
    builder->InternalSetParameter(0, nullptr, 1);
    m_pConstantBuffer = pInterface->CreateConstantBuffer(*builder);
}

void MXRenderNodeHandler_LPP_Ambient::OnTask_Update(MXRenderInterface*)
{
    m_pSelectedShader = SelectShader();
    // Both gradients are cleared up front, so each early return below leaves them null and the
    // recording task skips its draw instead of using last frame's pair.
    m_pAmbientGradient = nullptr;
    m_pFogGradient = nullptr;
    if (const MXLightingPresetParams* preset = MXLightingPins::Preset(m_pInput->m_pLightPreset))
    {
        // A preset with only one gradient counts as having none. The global pair does not step in
        // for it.
        if (!preset->m_pAmbientGradient || !preset->m_pFogGradient)
            return;
        m_pAmbientGradient = preset->m_pAmbientGradient;
        m_pFogGradient = preset->m_pFogGradient;
    }
    else
    {
        MXProjectData_Core_Raw_Texture* ambient = MXProjectData_Core_Raw_Texture::FindByName(kGlobalAmbient);
        MXProjectData_Core_Raw_Texture* fog = MXProjectData_Core_Raw_Texture::FindByName(kGlobalFog);
        if (!IsAssetTextureLoaded(ambient) || !IsAssetTextureLoaded(fog))
        {
            // Asked for every frame until both are there.
            AssetTexture(ambient);
            AssetTexture(fog);
            return;
        }
        m_pAmbientGradient = ambient;
        m_pFogGradient = fog;
    }
    // Reached only once a preset or global pair has been found. A region replaces both gradients,
    // null ones included, and a null one stops the draw.
    if (const MXLayeredGradientParams* region = MXLightingPins::Gradient(m_pInput->m_pGradientRegion))
    {
        m_fRegionStart = region->m_fRegionStart;
        m_fRegionEnd = region->m_fRegionEnd;
        m_pAmbientGradient = region->m_pAmbientGradient;
        m_pFogGradient = region->m_pFogGradient;
    }
    else
    {
        // Without a region the range opens up again, otherwise the limits of a region used earlier
        // would stay in force.
        m_fRegionStart = -kLargest;
        m_fRegionEnd = kLargest;
    }
}

void MXRenderNodeHandler_LPP_Ambient::OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface)
{
    m_bDrawn = false;
    MXCompiledShaderPass_Ref* shader = m_pSelectedShader;
    // Requested before the pins are tested, so the shader is asked for even on frames that return
    // early.
    MXCompiledShaderPass* pass = RequestPass(shader);
    if (!m_pTarget || !m_pInput->m_pGBufferAmbient || !m_pInput->m_pGBufferDepth ||
        !m_pInput->m_pGBufferDiffuse || !m_pInput->m_pGBufferNormal || !m_pInput->m_pLPP_Material ||
        !m_pInput->m_pLPP_Result || !m_pAmbientGradient || !m_pFogGradient)
        return;
    if (m_pInput->m_pCamera && m_pInput->m_pCamera->m_pRenderCamera)
        pInterface->SetCamera(*static_cast<MXRenderCamera*>(m_pInput->m_pCamera->m_pRenderCamera));
    pInterface->ResetRenderTargets();
    // The G-buffer's depth-stencil goes with the target: its passes' stencil test can leave out the pixels
    // no mesh was drawn over before their pixel stage runs.
    pInterface->SetRenderTarget(0, m_pTarget, false);
    pInterface->SetDepthBuffer(PinTexture(m_pInput->m_pGBufferDepth), true);
    // The names are matched against the pass by SlotsByName, so the order here carries no meaning.
    // The shadow result is the one pin not tested above: its absence does not stop the draw.
    const tNamedTexture textures[] = {
        {"GBuffer_Ambient", PinTexture(m_pInput->m_pGBufferAmbient)},
        {"LPP_Depth", PinTexture(m_pInput->m_pGBufferDepth)},
        {"DiffuseResult", PinTexture(m_pInput->m_pGBufferDiffuse)},
        {"NormalResult", PinTexture(m_pInput->m_pGBufferNormal)},
        {"LPP_Material", PinTexture(m_pInput->m_pLPP_Material)},
        {"LPP_Result", PinTexture(m_pInput->m_pLPP_Result)},
        {"ShadowResult", PinTexture(m_pInput->m_pShadowResult)},
        {"DepthAmbientGradient", AssetTexture(m_pAmbientGradient)},
        {"DepthFogGradient", AssetTexture(m_pFogGradient)},
    };
    MXTextureSource* slots[MXRenderInterface::kTextureSlots] = {};
    SlotsByName(pass, textures, sizeof(textures) / sizeof(textures[0]), slots);
    if (m_pConstantBuffer)
    {
        const MXVector4 region = RegionConstants(m_fRegionStart, m_fRegionEnd);
        SetRegisters(m_pConstantBuffer, 0, &region, 1);
        pInterface->BindConstantBuffer(m_pConstantBuffer);
    }
    // A null pass may go on to the draw, a null shader reference may not. By now the target, depth
    // buffer and constants are already set.
    if (!shader)
        return;
    // While the pass loads the interface draws with its default pass.
    pInterface->DrawFullscreenQuad(nullptr, pass, kAmbientWhite, slots, MXRenderInterface::kTextureSlots);
    m_bDrawn = true;
}
