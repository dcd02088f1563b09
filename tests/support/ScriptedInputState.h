// An input state whose buttons, keys and axes a test sets; everything else reads as idle.
#pragma once

#include "Input/MXInputState.h"

#include <map>
#include <vector>

// Answers button, key and axis queries from public maps the test fills directly. The controller
// argument is ignored, so every controller reads alike. Reset and the setters do nothing, so a
// scripted entry holds until the test edits its map.
class tScriptedInputState final : public MXInputState
{
public:
    std::map<int32_t, uint32_t> m_Buttons, m_Keys;
    std::map<int32_t, float> m_Analog;
    void Reset() override {}
    uint32_t GetButtonState(const MXPlatform_Controller*, eInputButton button) const override
    {
        auto it = m_Buttons.find(button);
        // 3 stands for idle, so a button that must read otherwise needs an entry; a stored 0 is
        // returned as 0, not taken as missing.
        return it == m_Buttons.end() ? 3u : it->second;
    }
    float GetAnalogValue(const MXPlatform_Controller*, eInputAnalogControl control) const override
    {
        auto it = m_Analog.find(control);
        return it == m_Analog.end() ? 0.0f : it->second;
    }
    float GetDeltaTime() const override { return 0.0f; }
    uint32_t GetTimeStamp() const override { return 0; }
    void SetFrameInfo(float, uint32_t) override {}
    void AdvanceFrame() override {}
    void SetButton(const MXPlatform_Controller*, eInputButton, bool) override {}
    void SetAnalogValue(const MXPlatform_Controller*, eInputAnalogControl, float, bool) override {}
    // True even with empty maps.
    bool HasInput(const MXPlatform_Controller*) const override { return true; }
    void SetKey(const MXPlatform_Controller*, tInputKey, bool) override {}
    uint32_t GetKeyState(const MXPlatform_Controller*, tInputKey key) const override
    {
        auto it = m_Keys.find(key);
        return it == m_Keys.end() ? 3u : it->second;
    }
    // Does not look in m_Keys: a key scripted there still reads 3 here, unlike in GetKeyState.
    uint32_t GetKeyStateAnyController(tInputKey) const override { return 3; }
    bool GetMousePosition(float*, const MXInputWindow*, bool) const override { return false; }
    void RegisterController(MXPlatform_Controller*) override {}
    void UnregisterController(const MXPlatform_Controller*) override {}
    void GetControllers(std::vector<MXRefPtr<MXPlatform_Controller>>&) const override {}
};
