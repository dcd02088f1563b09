/*
 * Drives the renderer settings that game states share: a fade amount, the letterbox switch and the
 * mouse cursor. Game states write m_fFadeSpeed and m_fFadeDelay; UpdateFade turns them into an
 * amount from 0 to 1 and hands it to every pipeline the renderer lists. The cursor functions pair
 * the chosen cursor image with an offset in the input process, so that both change together. When
 * the renderer or the input process does not exist, its part is skipped.
 */
#include "gamestates/GHRenderEffects.h"
#include "gamestates/GHGameStateConventions.h"

#include "Input/MXInputProcess.h"
#include "Rendering/MXRenderPipeline.h"
#include "Rendering/MXRendererInterface.h"
#include "interfacecode/GHInterfaceCodes.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "session/GHGameSession.h"

#include <algorithm>
#include <vector>

namespace
{
void GHForEachPipeline(void (*apply)(MXRenderPipeline&, float), float value)
{
    MXRendererInterface* renderer = MXRendererInterface::GetInstance();
    if (!renderer)
        return;
    // Kept between calls: the fade asks every frame.
    thread_local std::vector<MXRenderPipeline*> pipelines;
    pipelines.clear();
    renderer->GetPipelines(pipelines);
    for (MXRenderPipeline* pipeline : pipelines)
        if (pipeline)
            apply(*pipeline, value);
}

void GHSetAimExtent(int32_t x, int32_t y)
{
    if (MXInputProcess* input = MXInputProcess::GetInstance())
        input->SetCursorOffset(x, y);
}

void GHSelectCursor(const char* name)
{
    if (MXRendererInterface* renderer = MXRendererInterface::GetInstance())
        renderer->SetActiveCursor(name);
}
} // namespace

void GHRenderEffects::UpdateFade(float dt)
{
    const float speed = m_fFadeSpeed;
    // With a speed of 2 and a dt of 0.1 the amount rises by 0.2, so the way from 0 to 1 takes 0.5.
    // The clamp makes the exact comparisons with 0 and 1 below reliable.
    m_fFadeAmount = std::min(std::max(m_fFadeAmount + speed * dt, 0.0f), 1.0f);
    // The delay runs only while the amount rests at 0. It goes on after the speed has been zeroed
    // below, and its end starts the rise.
    if (m_fFadeAmount == 0.0f && m_fFadeDelay > 0.0f)
    {
        m_fFadeDelay -= dt;
        if (m_fFadeDelay <= 0.0f)
        {
            m_fFadeSpeed = 1.0f;
            return;
        }
    }
    // A finished fade stops itself; the amount is still sent to the pipelines.
    if ((speed < 0.0f && m_fFadeAmount == 0.0f) || (speed >= 0.0f && m_fFadeAmount == 1.0f))
        m_fFadeSpeed = 0.0f;
    GHForEachPipeline([](MXRenderPipeline& pipeline, float amount)
                      { pipeline.SetFloatPin(amount, "fade_amount"); },
                      m_fFadeAmount);
}

void GHRenderEffects::DisableLetterbox()
{
    GHForEachPipeline([](MXRenderPipeline& pipeline, float) { pipeline.SetBoolPin(false, "letterbox"); },
                      0.0f);
}

void GHRenderEffects::SetCursorVisible(bool show)
{
    GHInterfaceCode::SetCursorVisible(show);
}

void GHRenderEffects::AimCursorExtent(uint32_t width, uint32_t height, int32_t& x, int32_t& y)
{
    // Settings come from the user's file: a height of 0 must not divide.
    const float ratio = static_cast<float>(width) / static_cast<float>(std::max<uint32_t>(height, 1));
    // For 1920 by 1080 the ratio is about 1.78, which gives x = 32 and y = 56, since the cast
    // drops the fraction.
    x = 32;
    y = static_cast<int32_t>(32.0f * ratio);
}

void GHRenderEffects::SetAimCursor(bool aim)
{
    if (!aim)
    {
        GHSetAimExtent(0, 0);
        GHSelectCursor("mousecursor");
        return;
    }
    // Chosen before the settings are looked up: without settings the aim cursor still appears, and
    // the offset stays as it was.
    GHSelectCursor("aim");
    GHPlayerConfigSettings* settings = GHGetSessionSettings();
    if (!settings)
        return;
    int32_t x = 0;
    int32_t y = 0;
    AimCursorExtent(settings->m_ulResolution_Width, settings->m_ulResolution_Height, x, y);
    GHSetAimExtent(x, y);
}
