// Input for hero tests and benchmarks: translators whose command states and values the caller sets, and an
// input state with nothing pressed.
#pragma once

#include "Input/MXInputState.h"
#include "Input/MXInputTranslator.h"

#include <cstdint>
#include <map>
#include <vector>

// Command states and values set by the test, answered for any controller.
class tGHScriptedTranslator final : public MXInputTranslator
{
public:
    void OnStartInput(MXInputState*) override {}
    void OnEndInput(MXInputState*) override {}
    int32_t GetCommandState(const MXPlatform_Controller*, uint32_t command) override
    {
        const auto found = m_aStates.find(command);
        return found == m_aStates.end() ? COMMANDSTATE_UP : found->second;
    }
    int32_t GetCommandMappedInput(uint32_t, uint32_t, int32_t&, float&) override { return -1; }
    int32_t GetCommandMappedInput(uint32_t, uint32_t, int32_t&) override { return -1; }
    void SetCommandMappedInput(uint32_t, uint32_t, int32_t, int32_t, float) override {}
    int32_t GetCommandNumMappedInputs(uint32_t) override { return 0; }
    void SetSticksSwapped(bool) override {}
    bool AreSticksSwapped() override { return false; }
    float GetAnalogControl(const MXPlatform_Controller*, MXInputState*, int32_t) override { return 0.0f; }
    float GetAnalogControlByCommand(const MXPlatform_Controller*, uint32_t command) override
    {
        const auto found = m_aValues.find(command);
        return found == m_aValues.end() ? 0.0f : found->second;
    }
    void ResetCommandStates() override {}
    MXProjectData_Core_Raw_InputTranslator* GetConfig() override { return nullptr; }

    // A key pressed this frame is held from the next frame on.
    void Press(uint32_t command) { m_aStates[command] = COMMANDSTATE_PRESSED; }
    void NextFrame()
    {
        for (auto& [command, state] : m_aStates)
            if (state == COMMANDSTATE_PRESSED)
                state = COMMANDSTATE_HELD;
            else if (state == COMMANDSTATE_RELEASED)
                state = COMMANDSTATE_UP;
    }
    std::map<uint32_t, int32_t> m_aStates;
    std::map<uint32_t, float> m_aValues;
};

// Every button up, every analogue value 0.
class tGHQuietInputState final : public MXInputState
{
public:
    void Reset() override {}
    uint32_t GetButtonState(const MXPlatform_Controller*, eInputButton) const override
    {
        return INPUTSTATE_UP;
    }
    float GetAnalogValue(const MXPlatform_Controller*, eInputAnalogControl) const override { return 0.0f; }
    float GetDeltaTime() const override { return 1.0f / 60.0f; }
    uint32_t GetTimeStamp() const override { return 0; }
    void SetFrameInfo(float, uint32_t) override {}
    void AdvanceFrame() override {}
    void SetButton(const MXPlatform_Controller*, eInputButton, bool) override {}
    void SetAnalogValue(const MXPlatform_Controller*, eInputAnalogControl, float, bool) override {}
    bool HasInput(const MXPlatform_Controller*) const override { return false; }
    void SetKey(const MXPlatform_Controller*, tInputKey, bool) override {}
    uint32_t GetKeyState(const MXPlatform_Controller*, tInputKey) const override { return INPUTSTATE_UP; }
    uint32_t GetKeyStateAnyController(tInputKey) const override { return INPUTSTATE_UP; }
    bool GetMousePosition(float[2], const MXInputWindow*, bool) const override { return false; }
    void RegisterController(MXPlatform_Controller*) override {}
    void UnregisterController(const MXPlatform_Controller*) override {}
    void GetControllers(std::vector<MXRefPtr<MXPlatform_Controller>>&) const override {}
};
