// Translators turn raw input into the game's command states: per controller and command, 3 pressed this
// frame (or a repeat fired), 2 held, 1 released this frame, 0 up, plus an analog value. The input process
// calls OnStartInput before its receiver and OnEndInput after it. The game owns translators and destroys
// them before their configuration. Main thread only.
#pragma once

#include <cstdint>

class MXInputState;
class MXPlatform_Controller;
class MXProjectData_Core_Raw_InputTranslator;

inline constexpr int32_t COMMANDSTATE_UP = 0;
inline constexpr int32_t COMMANDSTATE_RELEASED = 1;
inline constexpr int32_t COMMANDSTATE_HELD = 2;
inline constexpr int32_t COMMANDSTATE_PRESSED = 3;

class MXInputTranslator
{
public:
    virtual ~MXInputTranslator() = default;
    virtual void OnStartInput(MXInputState* state) = 0;
    virtual void OnEndInput(MXInputState* state) = 0;
    // The controller may be null: the first tracked controller answers.
    virtual int32_t GetCommandState(const MXPlatform_Controller* controller, uint32_t commandId) = 0;
    // The first element of the command's mapping: its button, key or analog control (-1 when none), its
    // type and, for analog elements, its trigger value.
    virtual int32_t GetCommandMappedInput(uint32_t mappingIndex, uint32_t commandId, int32_t& elementType,
                                          float& triggerValue) = 0;
    virtual int32_t GetCommandMappedInput(uint32_t mappingIndex, uint32_t commandId,
                                          int32_t& elementType) = 0;
    // Rebinds every element of the mapping; writes into the configuration.
    virtual void SetCommandMappedInput(uint32_t mappingIndex, uint32_t commandId, int32_t elementType,
                                       int32_t value, float triggerValue) = 0;
    virtual int32_t GetCommandNumMappedInputs(uint32_t commandId) = 0;
    virtual void SetSticksSwapped(bool swapped) = 0;
    virtual bool AreSticksSwapped() = 0;
    virtual float GetAnalogControl(const MXPlatform_Controller* controller, MXInputState* state,
                                   int32_t control) = 0;
    virtual float GetAnalogControlByCommand(const MXPlatform_Controller* controller, uint32_t commandId) = 0;
    virtual void ResetCommandStates() = 0;
    virtual MXProjectData_Core_Raw_InputTranslator* GetConfig() = 0;
};
