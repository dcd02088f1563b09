// Input-translator configurations: for each of the game's commands (by name), the element sets (chords of
// keys, buttons and analog deflections) that trigger it, and optional keyboard-style repeat. Cloned into
// the player's settings, so the member layout is part of saved files. A configuration owns its commands,
// element sets, rate records and controller descriptor; commands only point at the shared sets.
#pragma once

#include "Input/MXInputTypes.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"

#include <cstdint>
#include <string>
#include <vector>

class MXInputTranslatorImpl;

class MXProjectData_Core_Raw_InputElement
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_InputElement)

    eInputElementType m_eType = INPUTELEMENT_BUTTON;
    bool m_bActive = false;       // the state asked for: down or deflected (true), or not
    float m_fTriggerValue = 0.0f; // analog: above it when positive, below it when zero or negative
    eInputButton m_eButton = BUTTON_A;
    eInputAnalogControl m_eAnalogControl = ANALOGCONTROL_LEFT_TRIGGER;
    tInputKey m_eKey = INPUTKEY_NONE;

    // False when a stored value indexes nothing (damaged or hand-edited data).
    bool IsValid() const;
};

class MXProjectData_Core_Raw_InputElementSet
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_InputElementSet)

    std::string m_strName;
    MXArray<MXProjectData_Core_Raw_InputElement> m_aElements; // all must hold
};

class MXProjectData_Core_Raw_InputTypematicRateInfo
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_InputTypematicRateInfo)

    float m_fTypematicInitialDelay = 0.0f; // seconds from the press to the first repeat
    float m_fTypematicRepeatDelay = 0.0f;  // seconds between further repeats
};

class MXProjectData_Core_Raw_InputCommand
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_InputCommand)

    MXProjectData_Core_Raw_InputCommand() = default;
    MXProjectData_Core_Raw_InputCommand(const MXProjectData_Core_Raw_InputCommand&) = delete;
    MXProjectData_Core_Raw_InputCommand& operator=(const MXProjectData_Core_Raw_InputCommand&) = delete;

    std::string m_strName; // a value name of the game's command enum
    MXArray<MXProjectData_Core_Raw_InputElementSet*> m_apElementSet; // the configuration's sets, shared
    MXProjectData_Core_Raw_InputTypematicRateInfo* m_pTypematicInfo =
        nullptr; // the configuration's; null: no repeat
};

// Read from the source and kept; nothing uses it.
class MXProjectData_Core_Raw_InputControllerDescriptor
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_InputControllerDescriptor)

    MXArray<int32_t> m_aFromButton;
    MXArray<int32_t> m_aToButton; // -1 when none was given
    MXArray<int32_t> m_aFromAnalog;
    MXArray<int32_t> m_aToAnalog;
};

class MXProjectData_Core_Raw_InputTranslator : public MXXRefObject<MXProjectData_Core_Raw_InputTranslator>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_InputTranslator)

    MXProjectData_Core_Raw_InputTranslator() = default;
    ~MXProjectData_Core_Raw_InputTranslator() override;
    MXProjectData_Core_Raw_InputTranslator(const MXProjectData_Core_Raw_InputTranslator&) = delete;
    MXProjectData_Core_Raw_InputTranslator& operator=(const MXProjectData_Core_Raw_InputTranslator&) = delete;

    // Warns about every element whose stored values index nothing; such elements never match.
    void PostLoad();
    // Warnings written; true when every element is valid.
    bool Validate() const;

    std::string m_strName;
    MXArray<MXProjectData_Core_Raw_InputCommand*> m_apCommands;
    MXArray<MXProjectData_Core_Raw_InputTypematicRateInfo*> m_apTypematicInfo;
    MXArray<MXProjectData_Core_Raw_InputElementSet*> m_apElementSets;
    MXProjectData_Core_Raw_InputControllerDescriptor* m_pControllerDescriptor = nullptr;

    // Not reflected: translators working on this configuration; told when it is destroyed, so none reads
    // it afterwards.
    void AttachTranslator(MXInputTranslatorImpl* translator);
    void DetachTranslator(MXInputTranslatorImpl* translator);

private:
    std::vector<MXInputTranslatorImpl*> m_apTranslators;
};
