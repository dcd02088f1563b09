/*
 * Turns lighting presets into interface state and draws the directional light. The shared pin
 * helpers resolve an actor pin to a preset or gradient region and read quality settings, with null
 * or a fallback when something is absent. One handler copies fog, fading and frame colour on
 * update and later hands them to each interface. The other resolves its pins in Init, computes
 * direction, colour and shader on update, and records the clears and a full-screen light quad from
 * those members.
 */
#include "MXHandlerAssets.h"
#include "ProjectData/MXProjectData_Core_RenderConfig.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Lighting.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXConstantBuffer.h"
#include "Rendering/MXLightingSources.h"
#include "Rendering/MXProjectData_Core_Shader.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderInterface.h"

#include <memory>

using namespace MXHandlerAssets;

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_BindLightingConstants)
MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_LPP_DirectionalLight)

namespace
{
constexpr uint8_t kDirectionalLightWhite[4] = {255, 255, 255, 255};
constexpr uint32_t kClearTarget0 = 0x01;
constexpr uint32_t kClearStencilOnly = 0x40;
} // namespace

namespace MXLightingPins
{
// Null covers a missing pin, a pin without an object and a missing lighting service alike, so
// callers need just one test before using their defaults. The type stored in the pin is passed
// along because the object pointer alone does not tell what it points to.
const MXLightingPresetParams* Preset(const tPinActorCode* pPin)
{
    const MXLightingSources* sources = MXLightingSources::Get();
    if (!pPin || !pPin->m_pActorCode || !sources)
        return nullptr;
    return sources->AsPreset(pPin->m_pActorCode, pPin->m_pActorCodeType);
}

const MXLayeredGradientParams* Gradient(const tPinActorCode* pPin)
{
    const MXLightingSources* sources = MXLightingSources::Get();
    if (!pPin || !pPin->m_pActorCode || !sources)
        return nullptr;
    return sources->AsGradient(pPin->m_pActorCode, pPin->m_pActorCodeType);
}

// Looks up the active configuration of the named set and returns the value of its first action
// called "quality". A missing set, no active configuration or no such action all give the caller's
// fallback, so each caller decides what an unset quality means.
uint32_t Quality(const char* szConfigSet, uint32_t ulFallback)
{
    const MXProjectData_Core_RenderConfigSet* set =
        MXProjectData_Core_RenderConfigSet::FindByName(szConfigSet);
    const MXProjectData_Core_RenderConfig* config = set ? set->GetActiveConfig() : nullptr;
    if (!config)
        return ulFallback;
    // The list may hold null entries, which are skipped.
    for (const MXProjectData_Core_RenderConfig_Action* action : config->m_apActions)
        if (action && action->m_strName == "quality")
            return action->m_ulValue;
    return ulFallback;
}
} // namespace MXLightingPins

// --- Lighting constants -------------------------------------------------------------------------------

MXRenderNodeHandler_BindLightingConstants::tConstants
MXRenderNodeHandler_BindLightingConstants::MakeConstants(const MXLightingPresetParams* pPreset)
{
    // Without a preset, fog and ambient fading both run from 100 to 5000 and the frame colour is
    // mid grey. With one, the ranges come from the preset and the frame colour is plain white.
    if (!pPreset)
        return {100.0f, 5000.0f, 100.0f, 5000.0f, {0.5f, 0.5f, 0.5f, 1.0f}};
    return {pPreset->m_fFogStart,
            pPreset->m_fFogEnd,
            pPreset->m_fAmbientFadingRangeStart,
            pPreset->m_fAmbientFadingRangeEnd,
            {1.0f, 1.0f, 1.0f, 1.0f}};
}

// Keeps the values, not the preset pointer, so the hook below can run later without touching the
// preset.
void MXRenderNodeHandler_BindLightingConstants::OnTask_Update(MXRenderInterface*)
{
    m_Constants = MakeConstants(MXLightingPins::Preset(m_pInput->m_pLightPreset));
}

// Gives every non-null interface in the list the same values, so passes recorded on different
// interfaces agree on fog and fading.
void MXRenderNodeHandler_BindLightingConstants::HandlerHook4(
    const std::vector<MXRenderInterface*>& interfaces)
{
    const tConstants& constants = m_Constants;
    for (MXRenderInterface* renderInterface : interfaces)
    {
        if (!renderInterface)
            continue;
        renderInterface->SetFogRange(constants.m_fFogStart, constants.m_fFogEnd);
        renderInterface->SetAmbientFadingRange(constants.m_fFadingStart, constants.m_fFadingEnd);
        renderInterface->SetFrameColor(constants.m_vFrameColor);
    }
}

// --- Directional light --------------------------------------------------------------------------------

void MXRenderNodeHandler_LPP_DirectionalLight::MakeLight(const MXLightingPresetParams* pPreset,
                                                         const MXMatrix4x4* pTransform, MXVector4& vDirection,
                                                         MXVector4& vColor)
{
    if (!pPreset)
    {
        // The fallback direction is not unit length: (1, 1, -1) is about 1.73 long. It is passed
        // on as it stands.
        vDirection = {1.0f, 1.0f, -1.0f, 0.0f};
        vColor = {1.0f, 1.0f, 1.0f, 1.0f};
        return;
    }
    const MXMatrix4x4 identity;
    const MXMatrix4x4& transform = pTransform ? *pTransform : identity;
    // The direction is the first row of the transform, with w at 0. A preset without a transform
    // uses the identity, which gives (1, 0, 0).
    vDirection = {transform[0][0], transform[0][1], transform[0][2], 0.0f};
    const tLightColor& c = pPreset->m_colMainLightCol;
    const float m = pPreset->m_fLightMult;
    // Bytes become 0..1 and are then multiplied, alpha included, with no upper limit: a channel of
    // 255 with a multiplier of 2 gives 2.0.
    vColor = {c.r / 255.0f * m, c.g / 255.0f * m, c.b / 255.0f * m, c.a / 255.0f * m};
}

// Zero alone selects the low quality shader; the fallback of 1 keeps the full one when nothing is
// configured.
MXCompiledShaderPass_Ref* MXRenderNodeHandler_LPP_DirectionalLight::SelectShader() const
{
    return MXLightingPins::Quality("DLQuality", 1) != 0 ? m_pInput->m_pShader : m_pInput->m_pLowQualityShader;
}

MXRenderNodeHandler_LPP_DirectionalLight::~MXRenderNodeHandler_LPP_DirectionalLight()
{
    delete m_pConstantBuffer;
}

void MXRenderNodeHandler_LPP_DirectionalLight::Init(MXRenderInterface* pInterface)
{
    // Target, depth-stencil and camera are resolved here and kept, so a change of these pins shows
    // only after the next Init.
    m_pTarget = PinTexture(m_pInput->m_pBufferTarget);
    m_pDepthStencil = PinTexture(m_pInput->m_pDepthStencil);
    m_pRenderCamera =
        m_pInput->m_pCamera ? static_cast<MXRenderCamera*>(m_pInput->m_pCamera->m_pRenderCamera) : nullptr;
    m_vLightDirection = {0.0f, 0.0f, 0.0f, 0.0f};
    m_vLightColor = {1.0f, 1.0f, 1.0f, 1.0f};
    delete m_pConstantBuffer;
    m_pConstantBuffer = nullptr;
    if (!pInterface)
        return;
    // Reserves registers 6 to 9 and 2 to 5, four for each matrix. The SetRegisters calls in the
    // recording task must use the same starts and counts.
    auto builder = std::make_unique<MXConstantBufferBuilder>(MXRenderInterface::g_ConstantBufferCustom);
    builder->InternalSetParameter(6, nullptr, 4);
    builder->InternalSetParameter(2, nullptr, 4);
    m_pConstantBuffer = pInterface->CreateConstantBuffer(*builder);
}

void MXRenderNodeHandler_LPP_DirectionalLight::OnTask_Update(MXRenderInterface*)
{
    const tPinActorCode* pin = m_pInput->m_pLightPreset;
    // The transform belongs to the pin and not to the preset, hence the separate null test.
    MakeLight(MXLightingPins::Preset(pin), pin ? pin->m_pTransform : nullptr, m_vLightDirection,
              m_vLightColor);
    m_pSelectedShader = SelectShader();
}

void MXRenderNodeHandler_LPP_DirectionalLight::OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface)
{
    // Nothing is recorded without target and camera, not even the clears.
    if (!m_pTarget || !m_pRenderCamera)
        return;
    pInterface->ResetRenderTargets();
    pInterface->SetRenderTarget(0, m_pTarget, false);
    pInterface->SetDepthBuffer(m_pDepthStencil, true);
    // Both clears come before the pass is looked up, so the target and stencil are reset even on
    // frames where the shader is not ready and no light is drawn.
    if (m_pInput->m_bClearStencil)
        pInterface->Clear(kClearStencilOnly, kDirectionalLightWhite, 1.0f, 0);
    if (m_pInput->m_bClearTarget)
    {
        // The clear alpha is forced to 127 whatever the pin says. This writes to the input block
        // itself, so the pin's own alpha is lost.
        m_pInput->m_ClearColor.a = 127;
        const uint8_t color[4] = {m_pInput->m_ClearColor.r, m_pInput->m_ClearColor.g,
                                  m_pInput->m_ClearColor.b, m_pInput->m_ClearColor.a};
        pInterface->Clear(kClearTarget0, color, 1.0f, 0);
    }
    if (m_pConstantBuffer)
    {
        MXMatrix4x4 projection;
        // The projection is inverted in place and goes to registers 2 to 5; the view matrix goes
        // to 6 to 9 as it is.
        m_pRenderCamera->GetProjectionMatrix(projection);
        projection.Invert();
        MXMatrix4x4 view;
        m_pRenderCamera->GetViewMatrix(view);
        SetRegisters(m_pConstantBuffer, 2, &projection, 4);
        SetRegisters(m_pConstantBuffer, 6, &view, 4);
        pInterface->BindConstantBuffer(m_pConstantBuffer);
    }
    // Unlike the ambient pass, this one does not draw with a null pass: it requests the shader and
    // leaves the target as the clears left it.
    MXCompiledShaderPass* pass = BoundPass(m_pSelectedShader);
    if (!pass)
    {
        RequestPass(m_pSelectedShader);
        return;
    }
    pInterface->SetLightColor(m_vLightColor);
    pInterface->SetLightDirection(m_vLightDirection.x, m_vLightDirection.y, m_vLightDirection.z);
    const tNamedTexture textures[] = {{"DepthTexture", PinTexture(m_pInput->m_pGBuffer_Depth)},
                                      {"NormalTexture", PinTexture(m_pInput->m_pGBuffer_Normal)},
                                      {"GBuffer_Ambient", PinTexture(m_pInput->m_pGBuffer_Ambient)},
                                      {"ShadowMask", PinTexture(m_pInput->m_pShadowMask)}};
    MXTextureSource* slots[MXRenderInterface::kTextureSlots] = {};
    // The count is written out and must follow the number of entries in the table above.
    SlotsByName(pass, textures, 4, slots);
    pInterface->DrawFullscreenQuad(nullptr, pass, kDirectionalLightWhite, slots,
                                   MXRenderInterface::kTextureSlots);
}
