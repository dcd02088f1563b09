/*
 * Carries device readings from a time-sorted queue into an MXInputState. The queue owns its events
 * until Clear deletes them. Each state event is a full snapshot of the parts it covers, so buttons
 * are written up as well as down and the later of two readings of one controller stands.
 * Game-controller sticks pass through one dead zone for the whole stick, joystick sticks through
 * one per axis, and both kinds share the button and trigger helpers. Connection events travel in
 * the same queue, so controllers are registered and unregistered in order with the readings around
 * them.
 */
#include "Input/MXInputEvent.h"

#include "Foundation/MXError.h"
#include "Input/MXInputState.h"
#include "Platform/MXPlatformController.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
struct tButtonBit
{
    uint16_t m_usBit;
    eInputButton m_eButton;
};

// Applied in this order.
constexpr tButtonBit kButtonBits[] = {
    {GAMEPAD_DPAD_UP, BUTTON_DPAD_UP},
    {GAMEPAD_DPAD_DOWN, BUTTON_DPAD_DOWN},
    {GAMEPAD_DPAD_LEFT, BUTTON_DPAD_LEFT},
    {GAMEPAD_DPAD_RIGHT, BUTTON_DPAD_RIGHT},
    {GAMEPAD_START, BUTTON_START},
    {GAMEPAD_BACK, BUTTON_BACK},
    {GAMEPAD_LEFT_THUMB, BUTTON_LEFT_THUMB},
    {GAMEPAD_RIGHT_THUMB, BUTTON_RIGHT_THUMB},
    {GAMEPAD_LEFT_SHOULDER, BUTTON_LEFT_SHOULDER},
    {GAMEPAD_RIGHT_SHOULDER, BUTTON_RIGHT_SHOULDER},
    {GAMEPAD_A, BUTTON_A},
    {GAMEPAD_B, BUTTON_B},
    {GAMEPAD_X, BUTTON_X},
    {GAMEPAD_Y, BUTTON_Y},
};

// The threshold itself still gives 0 here, while ApplyGamepadButtonsAndTriggers already counts it
// as pressed: at exactly MX_TRIGGER_THRESHOLD the trigger button is down with an analog value of
// 0, and one step above gives 1/225.
float TriggerValue(uint8_t trigger)
{
    return trigger > MX_TRIGGER_THRESHOLD ? static_cast<float>(trigger - MX_TRIGGER_THRESHOLD) / 225.0f
                                          : 0.0f;
}

void ApplyGamepadButtonsAndTriggers(MXInputState* state, const MXPlatform_Controller* controller,
                                    const tInputGamepadState& gamepad)
{
    // Released buttons are written too, so ending a press needs no comparison with the reading
    // before.
    for (const tButtonBit& entry : kButtonBits)
        state->SetButton(controller, entry.m_eButton, (gamepad.m_usButtons & entry.m_usBit) != 0);
    state->SetButton(controller, BUTTON_LEFT_TRIGGER, gamepad.m_ucLeftTrigger >= MX_TRIGGER_THRESHOLD);
    state->SetButton(controller, BUTTON_RIGHT_TRIGGER, gamepad.m_ucRightTrigger >= MX_TRIGGER_THRESHOLD);
}

void ApplyTriggerValues(MXInputState* state, const MXPlatform_Controller* controller,
                        const tInputGamepadState& gamepad)
{
    state->SetAnalogValue(controller, ANALOGCONTROL_LEFT_TRIGGER, TriggerValue(gamepad.m_ucLeftTrigger),
                          false);
    state->SetAnalogValue(controller, ANALOGCONTROL_RIGHT_TRIGGER, TriggerValue(gamepad.m_ucRightTrigger),
                          false);
}
} // namespace

void MXApplyRadialDeadZone(int16_t x, int16_t y, float deadZone, float out[2])
{
    // Squared as floats because two axes at -32768 sum to 2147483648, one more than a 32-bit int
    // can hold.
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    const float magnitude = std::sqrt(fx * fx + fy * fy);
    // The test for zero keeps the divisions below from 0/0 whatever dead zone is passed.
    if (magnitude == 0.0f || magnitude <= deadZone)
    {
        out[0] = out[1] = 0.0f;
        return;
    }
    // Rescales what lies beyond the dead zone, so the output starts at 0 on its edge instead of
    // jumping. With a dead zone of 8000, (20000, 0) gives 12000 / 24767, about 0.48. The corner
    // (32767, 32767) has a magnitude of 46340, capped to 32767, so the scale is 1 and each axis
    // gets about 0.71. The dead zone must stay below 32767.
    const float scale = (std::min(magnitude, 32767.0f) - deadZone) / (32767.0f - deadZone);
    out[0] = fx / magnitude * scale;
    out[1] = fy / magnitude * scale;
}

float MXApplyAxialDeadZone(int16_t value, int16_t deadZone)
{
    // Moves the value toward zero by the dead zone, which must not be negative for the result to
    // fit 16 bits. With 7849, a reading of 20000 becomes 12151 / 24918, about 0.49, and -5000
    // becomes 0.
    int16_t shifted = 0;
    if (value > deadZone)
        shifted = static_cast<int16_t>(value - deadZone);
    else if (value < -deadZone)
        shifted = static_cast<int16_t>(value + deadZone);
    return static_cast<float>(shifted) / static_cast<float>(32767 - deadZone);
}

MXInputEvent_Common_ConnectionEvent::MXInputEvent_Common_ConnectionEvent(uint32_t timeStamp, bool connected,
                                                                         MXPlatform_Controller* controller)
    : MXInputEvent(timeStamp), m_bConnected(connected), m_pController(controller)
{
}

MXInputEvent_Common_ConnectionEvent::~MXInputEvent_Common_ConnectionEvent() = default;

void MXInputEvent_Common_ConnectionEvent::ApplyEvent(MXInputState* state)
{
    if (m_bConnected)
        state->RegisterController(m_pController.get());
    else
        state->UnregisterController(m_pController.get());
}

void MXInputEvent_SDLGameControllerState::ApplyEvent(MXInputState* state)
{
    if (!state)
        MXFatal("No input state passed!");
    // A reading without a controller is dropped with a warning, unlike
    // MXInputEvent_SDLJoystickState, which hands the null on to the state.
    if (!m_pController)
    {
        MXWarningOn("Input", "Failed to find controller for provided input (SDLGameController Gamepad )");
        return;
    }
    ApplyGamepadButtonsAndTriggers(state, m_pController, m_Gamepad);
    float left[2];
    float right[2];
    MXApplyRadialDeadZone(m_Gamepad.m_sThumbLX, m_Gamepad.m_sThumbLY, MX_LEFT_THUMB_DEADZONE, left);
    MXApplyRadialDeadZone(m_Gamepad.m_sThumbRX, m_Gamepad.m_sThumbRY, MX_RIGHT_THUMB_DEADZONE, right);
    state->SetAnalogValue(m_pController, ANALOGCONTROL_LEFT_THUMB_X, left[0], false);
    state->SetAnalogValue(m_pController, ANALOGCONTROL_LEFT_THUMB_Y, left[1], false);
    state->SetAnalogValue(m_pController, ANALOGCONTROL_RIGHT_THUMB_X, right[0], false);
    state->SetAnalogValue(m_pController, ANALOGCONTROL_RIGHT_THUMB_Y, right[1], false);
    ApplyTriggerValues(state, m_pController, m_Gamepad);
}

MXInputEvent_SDLJoystickState::MXInputEvent_SDLJoystickState(
    uint32_t timeStamp, MXPlatform_Controller* controller, const tInputMouseState& mouse,
    const int32_t cursor[2], const int32_t screen[2], const float normalized[2], const uint8_t* keys,
    const tInputGamepadState& gamepad, bool isGamepad)
    : MXInputEvent(timeStamp), m_pController(controller), m_Mouse(mouse), m_aiCursor{cursor[0], cursor[1]},
      m_aiScreen{screen[0], screen[1]}, m_afNormalized{normalized[0], normalized[1]}, m_Gamepad(gamepad),
      m_bIsGamepad(isGamepad)
{
    // The keys are copied because the event is applied later, from the queue. A null pointer
    // leaves every key up; otherwise it must point to at least INPUTKEY_COUNT bytes.
    std::memset(m_aucKeys, 0, sizeof(m_aucKeys));
    if (keys)
        std::memcpy(m_aucKeys, keys, INPUTKEY_COUNT);
}

void MXInputEvent_SDLJoystickState::ApplyEvent(MXInputState* state)
{
    if (!state)
        MXFatal("No input state passed!");
    // A reading without a controller lands in the unregistered slot rather than stopping the program: the
    // keyboard-and-mouse controller is missing only while the device set-up failed.
    MXPlatform_Controller* controller = m_pController;
    // One class serves both kinds of device and the flag picks the half that counts: a gamepad
    // reading returns before its mouse and key data are looked at.
    if (m_bIsGamepad)
    {
        ApplyGamepadButtonsAndTriggers(state, controller, m_Gamepad);
        // Each axis has its own dead zone here: a left stick at (20000, 5000) gives (0.49, 0),
        // where the radial version would keep some of the 5000.
        state->SetAnalogValue(controller, ANALOGCONTROL_LEFT_THUMB_X,
                              MXApplyAxialDeadZone(m_Gamepad.m_sThumbLX, 7849), false);
        state->SetAnalogValue(controller, ANALOGCONTROL_LEFT_THUMB_Y,
                              MXApplyAxialDeadZone(m_Gamepad.m_sThumbLY, 7849), false);
        state->SetAnalogValue(controller, ANALOGCONTROL_RIGHT_THUMB_X,
                              MXApplyAxialDeadZone(m_Gamepad.m_sThumbRX, 8689), false);
        state->SetAnalogValue(controller, ANALOGCONTROL_RIGHT_THUMB_Y,
                              MXApplyAxialDeadZone(m_Gamepad.m_sThumbRY, 8689), false);
        ApplyTriggerValues(state, controller, m_Gamepad);
        return;
    }
    // Relies on the four mouse buttons having consecutive values from BUTTON_LMB on. Only the top
    // bit of a button byte means down, whereas for a key any non-zero byte does.
    for (int32_t i = 0; i < 4; ++i)
        state->SetButton(controller, static_cast<eInputButton>(BUTTON_LMB + i),
                         (m_Mouse.m_aucButtons[i] & 0x80) != 0);
    for (int32_t key = 0; key < INPUTKEY_COUNT; ++key)
        state->SetKey(controller, static_cast<tInputKey>(key), m_aucKeys[key] != 0);
    // Mouse values are passed on as plain counts, with no dead zone or scaling.
    state->SetAnalogValue(controller, ANALOGCONTROL_MOUSE_X, static_cast<float>(m_Mouse.m_iX), false);
    state->SetAnalogValue(controller, ANALOGCONTROL_MOUSE_Y, static_cast<float>(m_Mouse.m_iY), false);
    state->SetAnalogValue(controller, ANALOGCONTROL_MOUSE_WHEEL, static_cast<float>(m_Mouse.m_iZ), false);
    state->SetAnalogValue(controller, ANALOGCONTROL_ABS_MOUSE_X, static_cast<float>(m_aiCursor[0]), false);
    state->SetAnalogValue(controller, ANALOGCONTROL_ABS_MOUSE_Y, static_cast<float>(m_aiCursor[1]), false);
    state->SetAnalogValue(controller, ANALOGCONTROL_DESKTOP_MOUSE_X, static_cast<float>(m_aiScreen[0]),
                          false);
    state->SetAnalogValue(controller, ANALOGCONTROL_DESKTOP_MOUSE_Y, static_cast<float>(m_aiScreen[1]),
                          false);
    state->SetAnalogValue(controller, ANALOGCONTROL_REL_MOUSE_X, m_afNormalized[0], false);
    state->SetAnalogValue(controller, ANALOGCONTROL_REL_MOUSE_Y, m_afNormalized[1], false);
}

MXInputEventQueueImpl::MXInputEventQueueImpl()
{
    // Clear keeps the capacity, so frames of up to 512 events never regrow the list.
    m_apEvents.reserve(512);
}

MXInputEventQueueImpl::~MXInputEventQueueImpl()
{
    Clear();
}

void MXInputEventQueueImpl::Clear()
{
    for (MXInputEvent* event : m_apEvents)
        delete event;
    m_apEvents.clear();
}

// Takes ownership: the event must come from new and be added only once, or Clear would delete it
// twice.
void MXInputEventQueueImpl::AddEvent(MXInputEvent* event)
{
    m_apEvents.push_back(event);
}

void MXInputEventQueueImpl::Sort()
{
    // Not stable: equal stamps come out in no defined order. std::sort needs no buffer.
    std::sort(m_apEvents.begin(), m_apEvents.end(),
              [](const MXInputEvent* a, const MXInputEvent* b)
              { return a->GetTimeStamp() < b->GetTimeStamp(); });
}
