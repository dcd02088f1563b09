/*
 * Slides two black bars in from the top and bottom while a flag is set and tells the interface
 * which rows they will hide. Update predicts this frame's amount without storing it and announces
 * the hidden rows, so other passes can leave them out. The recording task then clears that
 * announcement, stores the same step and draws the bars.
 */
#include "Framework/MXSimulationTime.h"
#include "MXHandlerAssets.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_FullscreenQuad.h"
#include "Rendering/MXRenderInterface.h"

#include <algorithm>

using namespace MXHandlerAssets;

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_Letterbox)

void MXRenderNodeHandler_Letterbox::Init(MXRenderInterface*)
{
    m_fAmount = 0.0f;
}

// Moves linearly towards 1 or 0 without passing it. With a fade time of 0.5 and a frame of 0.1 the
// step is 0.2, so 0.9 goes to exactly 1. The lower limit on the fade time keeps the division
// finite. Both callers check the pins first.
float MXRenderNodeHandler_Letterbox::NextAmount() const
{
    const float fadeTime = std::max(m_pInput->m_fFadeTime, 0.001f);
    const float step = MXSimulationTime::GetDeltaTime() / fadeTime;
    const float target = m_pInput->m_pbActive->m_bData ? 1.0f : 0.0f;
    return std::clamp(m_fAmount + std::clamp(target - m_fAmount, -step, step), 0.0f, 1.0f);
}

void MXRenderNodeHandler_Letterbox::OnTask_Update(MXRenderInterface* pInterface)
{
    if (!pInterface)
        return;
    // Cleared before the checks, so each early return leaves no rows hidden.
    pInterface->SetHiddenRows(0.0f, 0.0f, 0.0f);
    if (!m_pInput || !m_pInput->m_pbActive || !m_pInput->m_pRenderTarget ||
        !IsAssetTextureLoaded(m_pInput->m_pTexture))
        return;
    MXTextureSource* renderTarget = PinTexture(m_pInput->m_pRenderTarget);
    if (!renderTarget || renderTarget->GetWidth() == 0 || renderTarget->GetHeight() == 0)
        return;
    // The amount the bars will be drawn at this frame, as the recording below will step it.
    const float amount = NextAmount();
    // Uses the squared amount like the bars themselves, less a margin so that no visible row is
    // dropped. The limit of 0.5 is where the two bars meet.
    const float hidden = std::min(m_pInput->m_fHeight, 0.5f) * amount * amount - kHiddenRowsMargin;
    if (hidden > 0.0f)
        pInterface->SetHiddenRows(hidden, hidden,
                                  static_cast<float>(renderTarget->GetWidth()) /
                                      static_cast<float>(renderTarget->GetHeight()));
}

void MXRenderNodeHandler_Letterbox::OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface)
{
    // The bars lie in the very rows that were announced as hidden, so the announcement is lifted
    // before they are drawn.
    pInterface->SetHiddenRows(0.0f, 0.0f, 0.0f);
    if (!m_pInput || !m_pInput->m_pbActive || !m_pInput->m_pRenderTarget || !m_pInput->m_pTexture)
        return;
    // Kept before anything else, so the bars keep moving while the texture is away.
    m_fAmount = NextAmount();
    // An exact comparison is enough, as the clamped step lands on 0 itself when fading out.
    if (m_fAmount == 0.0f)
        return;
    MXTextureSource* texture = AssetTexture(m_pInput->m_pTexture);
    MXTextureSource* renderTarget = PinTexture(m_pInput->m_pRenderTarget);
    if (!texture || !renderTarget)
        return;
    pInterface->ResetRenderTargets();
    pInterface->SetRenderTarget(0, renderTarget, true);
    const float w = static_cast<float>(renderTarget->GetWidth());
    const float h = static_cast<float>(renderTarget->GetHeight());
    // Bars ease in quadratically.
    const float bar = m_pInput->m_fHeight * m_fAmount * m_fAmount;
    constexpr uint8_t kBlack[4] = {0, 0, 0, 255};
    // With a bar of 0.1 on 1080 rows, the first quad covers rows 0 to 108 and the second 972 to
    // 1080.
    pInterface->DrawScreenQuad(texture, nullptr, kBlack, {0.0f, 0.0f}, {w, bar * h}, {0.0f, 0.0f},
                               {1.0f, 1.0f}, false, 0.0f);
    pInterface->DrawScreenQuad(texture, nullptr, kBlack, {0.0f, (1.0f - bar) * h}, {w, h}, {0.0f, 0.0f},
                               {1.0f, 1.0f}, false, 0.0f);
}
