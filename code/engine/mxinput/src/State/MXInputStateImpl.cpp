#include "State/MXInputStateImpl.h"

#include "Foundation/MXError.h"
#include "Platform/MXPlatformController.h"

#include <cinttypes>

namespace
{
// Analog values that count as input: triggers, sticks, mouse movement and wheel; positions do not.
constexpr int32_t kLastMovingAnalog = ANALOGCONTROL_MOUSE_WHEEL;

bool IsMouseButton(uint32_t button)
{
    return button >= BUTTON_LMB && button <= BUTTON_MB4;
}

// The shared edge rule of buttons and keys; false when nothing changed.
bool ApplyEdge(uint32_t& state, bool down)
{
    if (down == MXIsInputStateDown(state))
        return false;
    state = down ? INPUTSTATE_PRESSED : INPUTSTATE_RELEASED;
    return true;
}
} // namespace

MXInputStateImpl::MXInputStateImpl()
{
    Reset();
}

MXInputStateImpl::~MXInputStateImpl() = default;

void MXInputStateImpl::ResetSlot(tSlot& slot)
{
    slot.m_aulButtons.fill(INPUTSTATE_UP);
    slot.m_aulKeys.fill(INPUTSTATE_UP);
    slot.m_afAnalog.fill(0.0f);
}

void MXInputStateImpl::Reset()
{
    for (tSlot& slot : m_aSlots)
        ResetSlot(slot);
    m_fDeltaTime = 0.0f;
    m_ulTimeStamp = 0xFFFFFFFF;
}

uint32_t MXInputStateImpl::GetControllerSlot(const MXPlatform_Controller* controller) const
{
    if (!controller)
        return kUnregisteredSlot;
    const uint64_t id = controller->GetId();
    for (uint32_t i = 0; i < kSlotCount; ++i)
    {
        if (m_apControllers[i] && m_apControllers[i]->GetId() == id)
            return i;
    }
    return kUnregisteredSlot;
}

uint32_t MXInputStateImpl::GetButtonState(const MXPlatform_Controller* controller, eInputButton button) const
{
    if (!MXIsValidInputButton(button))
        return INPUTSTATE_UP;
    const tSlot& slot = m_aSlots[GetControllerSlot(controller)];
    if (button == BUTTON_ANY)
    {
        for (uint32_t i = 0; i < BUTTON_ANY; ++i)
        {
            if (slot.m_aulButtons[i] != INPUTSTATE_UP)
                return slot.m_aulButtons[i];
        }
    }
    return slot.m_aulButtons[button];
}

float MXInputStateImpl::GetAnalogValue(const MXPlatform_Controller* controller,
                                       eInputAnalogControl control) const
{
    if (!MXIsValidAnalogControl(control))
        return 0.0f;
    return m_aSlots[GetControllerSlot(controller)].m_afAnalog[control];
}

void MXInputStateImpl::SetFrameInfo(float delta, uint32_t timeStamp)
{
    m_fDeltaTime = delta;
    m_ulTimeStamp = timeStamp;
}

void MXInputStateImpl::AdvanceFrame()
{
    auto advance = [](uint32_t& state)
    {
        if (state == INPUTSTATE_PRESSED)
            state = INPUTSTATE_HELD;
        else if (state == INPUTSTATE_RELEASED)
            state = INPUTSTATE_UP;
    };
    for (tSlot& slot : m_aSlots)
    {
        for (uint32_t& state : slot.m_aulButtons)
            advance(state);
        for (uint32_t& state : slot.m_aulKeys)
            advance(state);
    }
}

void MXInputStateImpl::SetButton(const MXPlatform_Controller* controller, eInputButton button, bool down)
{
    if (!MXIsValidInputButton(button))
        return;
    tSlot& slot = m_aSlots[GetControllerSlot(controller)];
    if (down == MXIsInputStateDown(slot.m_aulButtons[button]))
        return;
    slot.m_aulButtons[BUTTON_ANY] = down ? INPUTSTATE_PRESSED : INPUTSTATE_UP;
    ApplyEdge(slot.m_aulButtons[button], down);
}

void MXInputStateImpl::SetAnalogValue(const MXPlatform_Controller* controller, eInputAnalogControl control,
                                      float value, bool accumulate)
{
    if (!MXIsValidAnalogControl(control))
        return;
    float& stored = m_aSlots[GetControllerSlot(controller)].m_afAnalog[control];
    stored = accumulate ? stored + value : value;
}

bool MXInputStateImpl::SlotHasInput(uint32_t slotIndex) const
{
    const tSlot& slot = m_aSlots[slotIndex];
    for (int32_t i = 0; i <= kLastMovingAnalog; ++i)
    {
        if (slot.m_afAnalog[i] != 0.0f)
            return true;
    }
    // An empty slot has no kind: only its mouse buttons count.
    const MXPlatform_Controller* controller = m_apControllers[slotIndex].get();
    const bool gamepad = controller && controller->GetDeviceKind() == MX_CONTROLLER_KIND_GAMEPAD;
    const bool keyboard = controller && controller->GetDeviceKind() == MX_CONTROLLER_KIND_KEYBOARD_MOUSE;
    for (uint32_t i = 0; i < BUTTON_COUNT; ++i)
    {
        if ((gamepad || IsMouseButton(i)) && MXIsInputStateDown(slot.m_aulButtons[i]))
            return true;
    }
    if (keyboard)
    {
        for (uint32_t state : slot.m_aulKeys)
        {
            if (MXIsInputStateDown(state))
                return true;
        }
    }
    return false;
}

bool MXInputStateImpl::HasInput(const MXPlatform_Controller* controller) const
{
    if (controller)
        return SlotHasInput(GetControllerSlot(controller));
    for (uint32_t i = 0; i < kSlotCount; ++i)
    {
        if (SlotHasInput(i))
            return true;
    }
    return false;
}

bool MXInputStateImpl::SlotTakesKeys(uint32_t slot) const
{
    if (slot == kUnregisteredSlot)
        return true;
    const MXPlatform_Controller* controller = m_apControllers[slot].get();
    return controller && controller->GetDeviceKind() == MX_CONTROLLER_KIND_KEYBOARD_MOUSE;
}

void MXInputStateImpl::SetKey(const MXPlatform_Controller* controller, tInputKey key, bool down)
{
    if (!MXIsValidInputKey(key))
        return;
    const uint32_t slot = GetControllerSlot(controller);
    if (SlotTakesKeys(slot))
        ApplyEdge(m_aSlots[slot].m_aulKeys[key], down);
}

uint32_t MXInputStateImpl::ReadKey(const tSlot& slot, tInputKey key) const
{
    if (key == INPUTKEY_ANY)
    {
        for (int32_t i = 0; i < INPUTKEY_ANY; ++i)
        {
            if (slot.m_aulKeys[i] != INPUTSTATE_UP)
                return slot.m_aulKeys[i];
        }
        return INPUTSTATE_UP;
    }
    return slot.m_aulKeys[key];
}

uint32_t MXInputStateImpl::GetKeyState(const MXPlatform_Controller* controller, tInputKey key) const
{
    if (!controller || !MXIsValidInputKey(key))
        return INPUTSTATE_UP;
    const uint32_t slot = GetControllerSlot(controller);
    if (slot == kUnregisteredSlot || !SlotTakesKeys(slot))
        return INPUTSTATE_UP;
    return ReadKey(m_aSlots[slot], key);
}

uint32_t MXInputStateImpl::GetKeyStateAnyController(tInputKey key) const
{
    if (!MXIsValidInputKey(key))
        return INPUTSTATE_UP;
    for (uint32_t i = 0; i < kSlotCount; ++i)
    {
        if (!SlotTakesKeys(i))
            continue;
        const uint32_t state = ReadKey(m_aSlots[i], key);
        if (state != INPUTSTATE_UP)
            return state;
    }
    return INPUTSTATE_UP;
}

bool MXInputStateImpl::GetMousePosition(float out[2], const MXInputWindow* window, bool desktop) const
{
    for (uint32_t i = 0; i < kUnregisteredSlot; ++i)
    {
        const MXPlatform_Controller* controller = m_apControllers[i].get();
        if (!controller || controller->GetDeviceKind() != MX_CONTROLLER_KIND_KEYBOARD_MOUSE)
            continue;
        const tSlot& slot = m_aSlots[i];
        out[0] = slot.m_afAnalog[desktop ? ANALOGCONTROL_DESKTOP_MOUSE_X : ANALOGCONTROL_ABS_MOUSE_X];
        out[1] = slot.m_afAnalog[desktop ? ANALOGCONTROL_DESKTOP_MOUSE_Y : ANALOGCONTROL_ABS_MOUSE_Y];
        if (!window || window->IsFullscreen())
            return true;
        // The client position is already in window coordinates; only the desktop one needs converting.
        if (!desktop)
            return true;
        int32_t x = static_cast<int32_t>(out[0]);
        int32_t y = static_cast<int32_t>(out[1]);
        if (!window->ScreenToClient(x, y))
            return false;
        out[0] = static_cast<float>(x);
        out[1] = static_cast<float>(y);
        return true;
    }
    return false;
}

void MXInputStateImpl::RegisterController(MXPlatform_Controller* controller)
{
    if (!controller)
    {
        MXWarningOn("Input", "Cannot register nullptr controller");
        return;
    }
    const uint64_t id = controller->GetId();
    uint32_t freeSlot = kUnregisteredSlot;
    for (uint32_t i = 0; i < kUnregisteredSlot; ++i)
    {
        if (!m_apControllers[i])
        {
            if (freeSlot == kUnregisteredSlot)
                freeSlot = i;
            continue;
        }
        if (m_apControllers[i]->GetId() == id)
        {
            MXLogInfo("Input", "Controller '%" PRIu64 "' already registered at %u", id, i);
            return;
        }
    }
    MXLogInfo("Input", "Register controller '%" PRIu64 "' at %u", id, freeSlot);
    if (freeSlot == kUnregisteredSlot)
    {
        MXWarningOn("Input", "Cannot handle more than %i controllers right now",
                    static_cast<int>(kSlotCount));
        return;
    }
    m_apControllers[freeSlot] = controller;
    ResetSlot(m_aSlots[freeSlot]);
}

void MXInputStateImpl::UnregisterController(const MXPlatform_Controller* controller)
{
    if (!controller)
        return;
    const uint64_t id = controller->GetId();
    for (uint32_t i = 0; i < kSlotCount; ++i)
    {
        if (m_apControllers[i] && m_apControllers[i]->GetId() == id)
        {
            MXLogInfo("Input", "Unregister controller '%" PRIu64 "' from %u", id, i);
            m_apControllers[i].reset();
            ResetSlot(m_aSlots[i]);
            return;
        }
    }
}

void MXInputStateImpl::GetControllers(std::vector<MXRefPtr<MXPlatform_Controller>>& out) const
{
    for (const MXRefPtr<MXPlatform_Controller>& controller : m_apControllers)
    {
        if (controller)
            out.push_back(controller);
    }
}
