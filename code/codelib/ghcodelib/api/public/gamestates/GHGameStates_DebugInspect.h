// A developer's actor inspector laid over a running level: the simulation creeps, the visibility pass
// draws for inspection, and the mouse picks actors under the cursor, whose names, network id and the
// session's seed are printed on screen. Escape or F2 ends it. Nothing in the game pushes it: a state
// definition of this class is pushed by the tool that wants it. Main thread only.
#pragma once

#include "gamestates/GHGameStates.h"

#include <cstdint>

class MXActorEntry;
class MXWorld;

class GHGameStateGame_DebugInspect final : public GHGameState_Declared
{
    MX_DECLARE_TYPE(GHGameStateGame_DebugInspect)
    MX_DECLARE_REFLECTED_TYPE(GHGameStateGame_DebugInspect)
    // Just above the scale under which the simulation stops: it still creeps.
    static constexpr float kCreepTimeScale = 0.0011f;
    static constexpr float kPickLength = 10000000.0f;
    static constexpr int32_t kKeyEscape = 1; // keyboard scan codes
    static constexpr int32_t kKeyF2 = 60;
    static constexpr float kLineSpacing = 20.0f;

    void OnEnter() override;
    void OnExit() override;
    bool HandleInput(MXInputState* input) override;

    // Which of `hits` hits along the ray the pick index names: the wheel may turn it past either end.
    static uint32_t PickSlot(int32_t pickIndex, uint32_t hits)
    {
        return hits ? static_cast<uint32_t>(pickIndex) % hits : 0;
    }
    // The "enableDebugInspect" action of the "DebugInspect" render config set; false when either is missing.
    static bool SetInspectDrawing(bool enabled);

    MXActorEntry* GetSelected() const { return m_pSelected; }
    int32_t GetPickIndex() const { return m_iPickIndex; }
    float GetTextX() const { return m_fTextX; }
    float GetTextY() const { return m_fTextY; }

private:
    // The selected actor while the world still holds it.
    MXActorEntry* LiveSelection();
    void DrawSelection();

    MXWorld* m_pWorld = nullptr;
    MXActorEntry* m_pSelected = nullptr;
    int32_t m_iPickIndex = 0;
    float m_fTextX = 100.0f;
    float m_fTextY = 180.0f;
    bool m_bSavedSubchunkDebug = false;
};
