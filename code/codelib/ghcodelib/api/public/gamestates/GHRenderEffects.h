// The game's full-screen effects outside the 3D scene: the screen fade every render pipeline receives as
// its "fade_amount" pin, the letterbox bars and the choice of mouse or aim cursor. One per game session
// (its constructor makes it, its update ramps the fade). States write the three fade fields directly and
// then wait until the speed is 0 again. Main thread only.
#pragma once

#include "Foundation/MXAutoSingleton_ProcessShared.h"

class GHRenderEffects final : public MXAutoSingleton_ProcessShared<GHRenderEffects>
{
public:
    static constexpr const char* kCellTypeKey = "GHRenderEffects";
    static constexpr const char* kCellGroupKey = "instance";

    GHRenderEffects() = default;
    ~GHRenderEffects() override = default;

    // One frame of the ramp with the simulation delta (seconds); then every pipeline gets the amount,
    // except on the frame the hold at black runs out.
    void UpdateFade(float dt);
    // The "letterbox" pin off on every pipeline.
    static void DisableLetterbox();
    // Under the editor the cursor always shows.
    static void SetCursorVisible(bool show);
    // The renderer cursor "aim" with the input's aim extent from the configured resolution, or the extent
    // (0, 0) and the cursor "mousecursor".
    static void SetAimCursor(bool aim);
    // The aim extent for a resolution: (32, trunc(32 * width / height)); a height of 0 counts as 1.
    static void AimCursorExtent(uint32_t width, uint32_t height, int32_t& x, int32_t& y);

    float m_fFadeAmount = 1.0f; // [0, 1]: 1 shows the scene, 0 is black
    float m_fFadeSpeed = 0.0f;  // per second; negative fades out, 0 is at rest
    float m_fFadeDelay = 0.0f;  // seconds held at black before fading in by itself
};
