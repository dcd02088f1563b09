#include "Translator/MXInputTranslatorImpl.h"

#include "Foundation/MXError.h"
#include "Input/MXInputProcess.h"
#include "Input/MXInputState.h"
#include "Platform/MXPlatformController.h"
#include "ProjectData/MXProjectData_Core_Raw_InputTranslator.h"

#include <cstring>

namespace
{
constexpr uint32_t kUnmapped = 0xFFFFFFFF;
} // namespace

MXInputTranslatorImpl::MXInputTranslatorImpl(MXProjectData_Core_Raw_InputTranslator* config,
                                             const MXEnumConverterBase* commandEnum)
    : m_pConfig(config)
{
    if (!config)
        MXFatal("No config asset provided!");
    if (!commandEnum)
        MXFatal("No enum converter specified!");
    config->AttachTranslator(this);
    (void)config->Validate();
    const int32_t count = commandEnum->GetCount();
    m_aCommandMap.assign(count > 0 ? static_cast<size_t>(count) : 0, kUnmapped);
    for (size_t id = 0; id < m_aCommandMap.size(); ++id)
    {
        const char* name = commandEnum->GetString(static_cast<uint32_t>(id));
        for (size_t c = 0; c < config->m_apCommands.size(); ++c)
        {
            const MXProjectData_Core_Raw_InputCommand* command = config->m_apCommands[c];
            if (command && name && command->m_strName == name)
            {
                m_aCommandMap[id] = static_cast<uint32_t>(c);
                break;
            }
        }
    }
    m_apScratch.reserve(16);
}

MXInputTranslatorImpl::~MXInputTranslatorImpl()
{
    if (MXInputProcess* process = MXInputProcess::GetInstance())
        process->RemoveInputTranslator(this);
    if (m_pConfig)
        m_pConfig->DetachTranslator(this);
}

void MXInputTranslatorImpl::OnConfigDestroyed()
{
    m_pConfig = nullptr;
    m_bConfigDestroyed = true;
}

size_t MXInputTranslatorImpl::GetCommandCount() const
{
    return m_pConfig ? m_pConfig->m_apCommands.size() : 0;
}

eInputAnalogControl MXInputTranslatorImpl::SwapStickControl(eInputAnalogControl control)
{
    switch (control)
    {
    case ANALOGCONTROL_LEFT_THUMB_X:
        return ANALOGCONTROL_RIGHT_THUMB_X;
    case ANALOGCONTROL_LEFT_THUMB_Y:
        return ANALOGCONTROL_RIGHT_THUMB_Y;
    case ANALOGCONTROL_RIGHT_THUMB_X:
        return ANALOGCONTROL_LEFT_THUMB_X;
    case ANALOGCONTROL_RIGHT_THUMB_Y:
        return ANALOGCONTROL_LEFT_THUMB_Y;
    default:
        return control;
    }
}

uint32_t MXInputTranslatorImpl::MapCommand(uint32_t commandId) const
{
    if (commandId >= m_aCommandMap.size())
    {
        MXWarning("Invalid command ID specified");
        return kUnmapped;
    }
    return m_aCommandMap[commandId];
}

bool MXInputTranslatorImpl::IsElementActive(const MXPlatform_Controller* controller,
                                            const MXProjectData_Core_Raw_InputElement& element,
                                            MXInputState* state, bool& valid) const
{
    valid = element.IsValid();
    if (!valid)
        return false;
    switch (element.m_eType)
    {
    case INPUTELEMENT_BUTTON:
        return MXIsInputStateDown(state->GetButtonState(controller, element.m_eButton));
    case INPUTELEMENT_KEY:
        return MXIsInputStateDown(state->GetKeyState(controller, element.m_eKey));
    default:
    {
        const eInputAnalogControl control =
            m_bSticksSwapped ? SwapStickControl(element.m_eAnalogControl) : element.m_eAnalogControl;
        const float value = state->GetAnalogValue(controller, control);
        const float trigger = element.m_fTriggerValue;
        return trigger > 0.0f ? value > trigger : value < trigger;
    }
    }
}

bool MXInputTranslatorImpl::IsElementSetActive(const MXPlatform_Controller* controller,
                                               const MXProjectData_Core_Raw_InputElementSet* set,
                                               MXInputState* state) const
{
    if (!set || set->m_aElements.empty())
        return false;
    for (const MXProjectData_Core_Raw_InputElement& element : set->m_aElements)
    {
        bool valid = true;
        const bool active = IsElementActive(controller, element, state, valid);
        // A binding that indexes nothing never matches, whatever state it asks for.
        if (!valid || active != element.m_bActive)
            return false;
    }
    return true;
}

float MXInputTranslatorImpl::GetElementSetAnalogValue(const MXPlatform_Controller* controller,
                                                      const MXProjectData_Core_Raw_InputElementSet* set,
                                                      MXInputState* state) const
{
    if (!set)
        return 0.0f;
    for (const MXProjectData_Core_Raw_InputElement& element : set->m_aElements)
    {
        if (element.m_eType != INPUTELEMENT_ANALOG || !element.IsValid())
            continue;
        const eInputAnalogControl control =
            m_bSticksSwapped ? SwapStickControl(element.m_eAnalogControl) : element.m_eAnalogControl;
        const float value = state->GetAnalogValue(controller, control);
        if (value == 0.0f)
            continue;
        const float trigger = element.m_fTriggerValue;
        if ((trigger > 0.0f && value >= trigger) || (trigger <= 0.0f && value <= trigger))
            return value;
    }
    return 0.0f;
}

void MXInputTranslatorImpl::OnStartInput(MXInputState* state)
{
    if (m_bConfigDestroyed)
        MXFatal(
            "Input config used after being deleted. Please check config settings construction/destruction.");
    const float delta = state->GetDeltaTime();
    const size_t commandCount = GetCommandCount();
    for (size_t c = 0; c < commandCount; ++c)
    {
        const MXProjectData_Core_Raw_InputCommand* command = m_pConfig->m_apCommands[c];
        if (!command)
            continue;
        const MXProjectData_Core_Raw_InputTypematicRateInfo* typematic = command->m_pTypematicInfo;
        for (tControllerEntry& entry : m_aControllers)
        {
            if (c >= entry.m_aStates.size())
                continue;
            const MXPlatform_Controller* controller = entry.m_pController.get();
            bool active = false;
            for (const MXProjectData_Core_Raw_InputElementSet* set : command->m_apElementSet)
            {
                if (IsElementSetActive(controller, set, state))
                {
                    active = true;
                    break;
                }
            }
            float value = 0.0f;
            for (const MXProjectData_Core_Raw_InputElementSet* set : command->m_apElementSet)
            {
                value = GetElementSetAnalogValue(controller, set, state);
                if (value != 0.0f)
                    break;
            }
            tCommandState& s = entry.m_aStates[c];
            const bool wasActive = s.m_iState == COMMANDSTATE_HELD || s.m_iState == COMMANDSTATE_PRESSED;
            s.m_fValue = value;
            if (active != wasActive)
            {
                s.m_iState = active ? COMMANDSTATE_PRESSED : COMMANDSTATE_RELEASED;
                if (typematic && active)
                    s.m_fRepeatTimer = typematic->m_fTypematicInitialDelay;
            }
            else if (typematic && active)
            {
                s.m_fRepeatTimer -= delta;
                if (s.m_fRepeatTimer <= 0.0f)
                {
                    s.m_iState = COMMANDSTATE_PRESSED;
                    s.m_fRepeatTimer = typematic->m_fTypematicRepeatDelay;
                }
            }
        }
    }
}

void MXInputTranslatorImpl::OnEndInput(MXInputState* state)
{
    SyncControllers(state);
    for (tControllerEntry& entry : m_aControllers)
    {
        for (tCommandState& s : entry.m_aStates)
        {
            if (s.m_iState == COMMANDSTATE_RELEASED)
                s.m_iState = COMMANDSTATE_UP;
            else if (s.m_iState == COMMANDSTATE_PRESSED)
                s.m_iState = COMMANDSTATE_HELD;
        }
    }
}

MXInputTranslatorImpl::tControllerEntry* MXInputTranslatorImpl::FindEntry(uint64_t id)
{
    for (tControllerEntry& entry : m_aControllers)
    {
        if (entry.m_uqId == id)
            return &entry;
    }
    return nullptr;
}

void MXInputTranslatorImpl::SyncControllers(MXInputState* state)
{
    m_apScratch.clear();
    state->GetControllers(m_apScratch);
    for (size_t i = m_aControllers.size(); i-- > 0;)
    {
        bool listed = false;
        for (const MXRefPtr<MXPlatform_Controller>& controller : m_apScratch)
            listed = listed || controller->GetId() == m_aControllers[i].m_uqId;
        if (!listed)
            m_aControllers.erase(m_aControllers.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (const MXRefPtr<MXPlatform_Controller>& controller : m_apScratch)
    {
        if (!FindEntry(controller->GetId()))
            AddController(controller.get());
    }
    m_apScratch.clear();
}

void MXInputTranslatorImpl::AddController(MXPlatform_Controller* controller)
{
    if (!controller)
        return;
    tControllerEntry* entry = FindEntry(controller->GetId());
    if (!entry)
    {
        entry = &m_aControllers.emplace_back();
        entry->m_uqId = controller->GetId();
    }
    entry->m_pController = controller;
    const size_t commandCount = GetCommandCount();
    if (entry->m_aStates.size() < commandCount)
        entry->m_aStates.resize(commandCount);
    for (size_t c = 0; c < commandCount; ++c)
    {
        entry->m_aStates[c].m_iState = COMMANDSTATE_UP;
        entry->m_aStates[c].m_fValue = 0.0f;
    }
}

void MXInputTranslatorImpl::ResetCommandStates()
{
    for (tControllerEntry& entry : m_aControllers)
        AddController(entry.m_pController.get());
}

int32_t MXInputTranslatorImpl::GetCommandState(const MXPlatform_Controller* controller, uint32_t commandId)
{
    const uint32_t mapped = MapCommand(commandId);
    tControllerEntry* entry = controller ? FindEntry(controller->GetId()) : nullptr;
    if (!entry && !m_aControllers.empty())
        entry = &m_aControllers.front();
    if (!entry || mapped >= entry->m_aStates.size())
        return COMMANDSTATE_UP;
    return entry->m_aStates[mapped].m_iState;
}

float MXInputTranslatorImpl::GetAnalogControlByCommand(const MXPlatform_Controller* controller,
                                                       uint32_t commandId)
{
    const uint32_t mapped = MapCommand(commandId);
    tControllerEntry* entry = controller ? FindEntry(controller->GetId()) : nullptr;
    if (!entry || mapped >= entry->m_aStates.size())
        return 0.0f;
    return entry->m_aStates[mapped].m_fValue;
}

int32_t MXInputTranslatorImpl::GetCommandNumMappedInputs(uint32_t commandId)
{
    const uint32_t mapped = MapCommand(commandId);
    if (mapped >= GetCommandCount() || !m_pConfig->m_apCommands[mapped])
        return 0;
    return static_cast<int32_t>(m_pConfig->m_apCommands[mapped]->m_apElementSet.size());
}

int32_t MXInputTranslatorImpl::GetCommandMappedInput(uint32_t mappingIndex, uint32_t commandId,
                                                     int32_t& elementType, float& triggerValue)
{
    const uint32_t mapped = MapCommand(commandId);
    if (mapped >= GetCommandCount() || !m_pConfig->m_apCommands[mapped])
        return -1;
    const MXProjectData_Core_Raw_InputCommand* command = m_pConfig->m_apCommands[mapped];
    if (mappingIndex >= command->m_apElementSet.size())
        return -1;
    const MXProjectData_Core_Raw_InputElementSet* set = command->m_apElementSet[mappingIndex];
    if (!set || set->m_aElements.empty())
        return -1;
    const MXProjectData_Core_Raw_InputElement& element = set->m_aElements.front();
    elementType = element.m_eType;
    switch (element.m_eType)
    {
    case INPUTELEMENT_BUTTON:
        return element.m_eButton;
    case INPUTELEMENT_KEY:
        return element.m_eKey;
    case INPUTELEMENT_ANALOG:
        if (m_bSticksSwapped)
            return SwapStickControl(element.m_eAnalogControl);
        triggerValue = element.m_fTriggerValue;
        return element.m_eAnalogControl;
    default:
        return -1;
    }
}

int32_t MXInputTranslatorImpl::GetCommandMappedInput(uint32_t mappingIndex, uint32_t commandId,
                                                     int32_t& elementType)
{
    float triggerValue = 0.0f;
    return GetCommandMappedInput(mappingIndex, commandId, elementType, triggerValue);
}

void MXInputTranslatorImpl::SetCommandMappedInput(uint32_t mappingIndex, uint32_t commandId,
                                                  int32_t elementType, int32_t value, float triggerValue)
{
    const uint32_t mapped = MapCommand(commandId);
    if (mapped >= GetCommandCount() || !m_pConfig->m_apCommands[mapped])
        return;
    MXProjectData_Core_Raw_InputCommand* command = m_pConfig->m_apCommands[mapped];
    if (mappingIndex >= command->m_apElementSet.size())
        return;
    MXProjectData_Core_Raw_InputElementSet* set = command->m_apElementSet[mappingIndex];
    if (!set || set->m_aElements.empty())
        return;
    // The binding comes from option screens and saved settings: one that indexes nothing is refused.
    const bool valid = (elementType == INPUTELEMENT_BUTTON && MXIsValidInputButton(value)) ||
                       (elementType == INPUTELEMENT_KEY && MXIsValidInputKey(value)) ||
                       (elementType == INPUTELEMENT_ANALOG && MXIsValidAnalogControl(value));
    if (!valid)
    {
        MXWarningOn("Input", "Invalid input binding (type %i, value %i) for command %u refused",
                    static_cast<int>(elementType), static_cast<int>(value), commandId);
        return;
    }
    for (MXProjectData_Core_Raw_InputElement& element : set->m_aElements)
    {
        element.m_eType = static_cast<eInputElementType>(elementType);
        switch (element.m_eType)
        {
        case INPUTELEMENT_BUTTON:
            element.m_eButton = static_cast<eInputButton>(value);
            break;
        case INPUTELEMENT_KEY:
            element.m_eKey = static_cast<tInputKey>(value);
            break;
        default:
            element.m_eAnalogControl = static_cast<eInputAnalogControl>(value);
            element.m_fTriggerValue = triggerValue;
            break;
        }
    }
}

float MXInputTranslatorImpl::GetAnalogControl(const MXPlatform_Controller* controller, MXInputState* state,
                                              int32_t control)
{
    if (!state || !MXIsValidAnalogControl(control))
        return 0.0f;
    const auto analog = static_cast<eInputAnalogControl>(control);
    return state->GetAnalogValue(controller, m_bSticksSwapped ? SwapStickControl(analog) : analog);
}
