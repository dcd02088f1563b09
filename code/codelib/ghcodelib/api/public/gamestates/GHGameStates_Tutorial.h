// The tutorial pages over a frozen world: opened by the game session on demand (from play or from the pause
// menu) and ended when the player closes the pages; opened from the pause menu, a fresh pause menu takes
// its place again. Main thread only.
#pragma once

#include "gamestates/GHGameStates.h"

#include <cstdint>
#include <string>

class GHInterfaceCode_Tutorial;

class GHGameStateInterface_Tutorial final : public GHGameState_Declared
{
    MX_DECLARE_TYPE(GHGameStateInterface_Tutorial)
    MX_DECLARE_REFLECTED_TYPE(GHGameStateInterface_Tutorial)
    static constexpr const char* kDefinitionName = "interface_tutorial";
    // A follow-up with a longer delay than this fades; a shorter one replaces the state at once.
    static constexpr float kFadeThreshold = 0.5f;
    static constexpr float kFollowFadeSpeed = -2.0f;

    GHGameStateInterface_Tutorial() = default;
    explicit GHGameStateInterface_Tutorial(const MXReflectedObjCtorContext& context)
        : m_pInterfaceTemplate(GHGetContextInterface(context))
    {
    }
    ~GHGameStateInterface_Tutorial() override;

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    bool HandleInput(MXInputState* input) override;

    GHInterfaceCode_Tutorial* GetCode() const { return m_pCode; }
    bool IsLeaving() const { return m_bLeaving; }

    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;
    // Not declared: set by the code that opens it. Empty: the state below resumes.
    std::string m_strNextState;
    float m_fNextStateFadeDelay = 0.0f;

private:
    GHInterfaceCode_Tutorial* m_pCode = nullptr; // owned
    bool m_bLeaving = false;
    bool m_bSavedWorldUpdate = true;
};
