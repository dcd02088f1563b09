// A translator for hero tests and benchmarks: command states and values the caller sets, for any controller,
// and the mappings the binding labels read.
#pragma once

#include "Input/MXInputTranslator.h"

#include <cstdint>
#include <map>
#include <utility>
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
    int32_t GetCommandMappedInput(uint32_t index, uint32_t command, int32_t& kind, float&) override
    {
        return GetCommandMappedInput(index, command, kind);
    }
    int32_t GetCommandMappedInput(uint32_t index, uint32_t command, int32_t& kind) override
    {
        const auto found = m_aMappings.find(command);
        if (found == m_aMappings.end() || index >= found->second.size())
            return -1;
        kind = found->second[index].first;
        return found->second[index].second;
    }
    void SetCommandMappedInput(uint32_t, uint32_t, int32_t, int32_t, float) override {}
    int32_t GetCommandNumMappedInputs(uint32_t command) override
    {
        const auto found = m_aMappings.find(command);
        return found == m_aMappings.end() ? 0 : static_cast<int32_t>(found->second.size());
    }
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
    // Per command, its mappings in order: (element kind, element).
    std::map<uint32_t, std::vector<std::pair<int32_t, int32_t>>> m_aMappings;
};
