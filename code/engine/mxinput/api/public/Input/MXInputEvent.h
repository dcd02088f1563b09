// Input events: one per device reading, plus connection events when controllers come and go. Providers
// make them on the main thread; the input process sorts a frame's events by time stamp and applies them to
// the input state.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "Input/MXInputRecycler.h"
#include "Input/MXInputTypes.h"

#include <cstdint>
#include <vector>

class MXInputState;
class MXPlatform_Controller;

// A standard pad's reading: buttons as a bit mask, triggers 0-255, sticks with positive y up.
struct tInputGamepadState
{
    uint16_t m_usButtons = 0;
    uint8_t m_ucLeftTrigger = 0;
    uint8_t m_ucRightTrigger = 0;
    int16_t m_sThumbLX = 0;
    int16_t m_sThumbLY = 0;
    int16_t m_sThumbRX = 0;
    int16_t m_sThumbRY = 0;
};

// Bits of tInputGamepadState::m_usButtons.
inline constexpr uint16_t GAMEPAD_DPAD_UP = 0x0001;
inline constexpr uint16_t GAMEPAD_DPAD_DOWN = 0x0002;
inline constexpr uint16_t GAMEPAD_DPAD_LEFT = 0x0004;
inline constexpr uint16_t GAMEPAD_DPAD_RIGHT = 0x0008;
inline constexpr uint16_t GAMEPAD_START = 0x0010;
inline constexpr uint16_t GAMEPAD_BACK = 0x0020;
inline constexpr uint16_t GAMEPAD_LEFT_THUMB = 0x0040;
inline constexpr uint16_t GAMEPAD_RIGHT_THUMB = 0x0080;
inline constexpr uint16_t GAMEPAD_LEFT_SHOULDER = 0x0100;
inline constexpr uint16_t GAMEPAD_RIGHT_SHOULDER = 0x0200;
inline constexpr uint16_t GAMEPAD_A = 0x1000;
inline constexpr uint16_t GAMEPAD_B = 0x2000;
inline constexpr uint16_t GAMEPAD_X = 0x4000;
inline constexpr uint16_t GAMEPAD_Y = 0x8000;

// Mouse movement of one poll and its four buttons (high bit set = down).
struct tInputMouseState
{
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    int32_t m_iZ = 0;
    uint8_t m_aucButtons[4] = {};
};

inline constexpr float MX_LEFT_THUMB_DEADZONE = 7849.0f;
inline constexpr float MX_RIGHT_THUMB_DEADZONE = 8689.0f;
inline constexpr uint8_t MX_TRIGGER_THRESHOLD = 30;

// Length clamped to 1; (0, 0) inside the dead zone.
void MXApplyRadialDeadZone(int16_t x, int16_t y, float deadZone, float out[2]);
// Per axis; a full negative deflection gives a hair beyond -1.
float MXApplyAxialDeadZone(int16_t value, int16_t deadZone);

class MXInputEvent
{
public:
    explicit MXInputEvent(uint32_t timeStamp) : m_ulTimeStamp(timeStamp) {}
    virtual ~MXInputEvent() = default;
    virtual void ApplyEvent(MXInputState* state) = 0;

    uint32_t GetTimeStamp() const { return m_ulTimeStamp; }

protected:
    uint32_t m_ulTimeStamp;
};

// Registers or unregisters a controller.
class MXInputEvent_Common_ConnectionEvent final : public MXInputEvent
{
public:
    MXInputEvent_Common_ConnectionEvent(uint32_t timeStamp, bool connected,
                                        MXPlatform_Controller* controller);
    ~MXInputEvent_Common_ConnectionEvent() override;
    void ApplyEvent(MXInputState* state) override;

private:
    bool m_bConnected;
    MXRefPtr<MXPlatform_Controller> m_pController;
};

// A standard pad's reading.
class MXInputEvent_SDLGameControllerState final : public MXInputEvent,
                                                  public MXInputRecycled<MXInputEvent_SDLGameControllerState>
{
public:
    MXInputEvent_SDLGameControllerState(uint32_t timeStamp, MXPlatform_Controller* controller,
                                        const tInputGamepadState& gamepad)
        : MXInputEvent(timeStamp), m_pController(controller), m_Gamepad(gamepad)
    {
    }
    void ApplyEvent(MXInputState* state) override;

private:
    MXPlatform_Controller* m_pController; // not owned
    tInputGamepadState m_Gamepad;
};

// A keyboard-and-mouse reading or another pad's reading in gamepad form.
class MXInputEvent_SDLJoystickState final : public MXInputEvent,
                                            public MXInputRecycled<MXInputEvent_SDLJoystickState>
{
public:
    // keys: INPUTKEY_COUNT bytes, non-zero = down.
    MXInputEvent_SDLJoystickState(uint32_t timeStamp, MXPlatform_Controller* controller,
                                  const tInputMouseState& mouse, const int32_t cursor[2],
                                  const int32_t screen[2], const float normalized[2], const uint8_t* keys,
                                  const tInputGamepadState& gamepad, bool isGamepad);
    void ApplyEvent(MXInputState* state) override;

private:
    MXPlatform_Controller* m_pController; // not owned
    tInputMouseState m_Mouse;
    int32_t m_aiCursor[2];
    int32_t m_aiScreen[2];
    float m_afNormalized[2];
    uint8_t m_aucKeys[256]; // held in place: one allocation per event
    tInputGamepadState m_Gamepad;
    bool m_bIsGamepad;
};

// The frame's events, owned until Clear.
class MXInputEventQueue
{
public:
    virtual ~MXInputEventQueue() = default;
    virtual void Clear() = 0;
    // Takes ownership.
    virtual void AddEvent(MXInputEvent* event) = 0;
    // Ascending unsigned time stamps; equal stamps in no defined order.
    virtual void Sort() = 0;
    virtual uint32_t GetEventCount() const = 0;
    virtual MXInputEvent* GetEvent(uint32_t index) const = 0;
};

class MXInputEventQueueImpl final : public MXInputEventQueue
{
public:
    MXInputEventQueueImpl();
    ~MXInputEventQueueImpl() override;
    void Clear() override;
    void AddEvent(MXInputEvent* event) override;
    void Sort() override;
    uint32_t GetEventCount() const override { return static_cast<uint32_t>(m_apEvents.size()); }
    MXInputEvent* GetEvent(uint32_t index) const override { return m_apEvents[index]; }

private:
    std::vector<MXInputEvent*> m_apEvents;
};
