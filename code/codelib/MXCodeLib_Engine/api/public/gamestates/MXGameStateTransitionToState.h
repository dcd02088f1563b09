// Hands over to the state a definition in data names: on entry it asks its manager to replace it with a
// fresh copy of the target definition's state, so one definition can name the state that follows.
#pragma once

#include "Reflection/MXReflectedDataType.h"
#include "gamestates/MXGameState.h"

class MXGameStateTransitionToState : public MXGameState
{
    MX_DECLARE_TYPE(MXGameStateTransitionToState)
    MX_DECLARE_REFLECTED_TYPE(MXGameStateTransitionToState)

    bool HandleInput(MXInputState*) override { return false; }
    // Without a target it warns once and stays on top: nothing else would move the game on.
    void OnEnter() override;
    void OnExit() override {}
    void OnUpdate(float) override {}
    void GameStateHook6(MXGameState*) override {}
    void OnStatePopped(MXGameState*) override {}

    MXProjectData_Core_GameState* m_pTargetState = nullptr; // XRef
};
