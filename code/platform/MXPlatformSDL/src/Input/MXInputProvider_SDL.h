// The two SDL input providers and their messages.
//
// SDL is touched on the main thread only: RefreshOnMainThread pumps the event dispatcher, opens and closes
// devices and copies what they read into a snapshot under the provider's lock. Poll, on the input job's
// worker, reads that snapshot under the same lock and broadcasts messages; the main thread turns them into
// events one frame later. Pads keep their slot across re-plugging: a slot remembers the device's GUID and
// path and takes the same device back first.
#pragma once

#include "Input/MXInputEvent.h"
#include "Input/MXInputProvider.h"
#include "Input/MXInputRecycler.h"
#include "MessageSystem/MXMessage.h"
#include "MessageSystem/MXMessageRecipient.h"
#include "Platform/MXPlatformServiceInput.h"
#include "PlatformSDL/MXSDLEventDispatcher.h"

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

struct _SDL_GameController;
struct _SDL_Joystick;

class MXSDLGameControllerMessage : public MXMessage, public MXInputRecycled<MXSDLGameControllerMessage>
{
    MX_DECLARE_TYPE(MXSDLGameControllerMessage)

    uint32_t m_ulTimeStamp = 0;
    MXPlatform_Controller* m_pController = nullptr; // no reference
    tInputGamepadState m_Gamepad;
};

class MXSDLJoystickMessage : public MXMessage, public MXInputRecycled<MXSDLJoystickMessage>
{
    MX_DECLARE_TYPE(MXSDLJoystickMessage)

    MXPlatform_Controller* m_pController = nullptr; // no reference
    uint32_t m_ulTimeStamp = 0;
    tInputMouseState m_MouseState;
    int32_t m_aiCursor[2] = {};       // client coordinates, or scaled to the full-screen mode
    int32_t m_aiScreen[2] = {};       // desktop coordinates plus the cursor offset
    float m_afNormalized[2] = {};     // relative to the window (or desktop) size
    uint8_t m_aucKeyStates[256] = {}; // by input key; non-zero = down
    tInputGamepadState m_Gamepad;
    bool m_bIsGamepad = false;
};

// Full screen: the cursor relative to the desktop, scaled to the mode.
void MXComputeFullscreenCursor(int32_t screenX, int32_t screenY, int32_t desktopWidth, int32_t desktopHeight,
                               int32_t modeWidth, int32_t modeHeight, int32_t cursor[2], float normalized[2]);
// A game controller's axes in the gamepad record: triggers 0..32767 to 0..255, y turned to positive up.
tInputGamepadState MXReadGameControllerState(_SDL_GameController* controller);
// SDL's hat bits as d-pad bits.
uint16_t MXHatToDpad(uint8_t hat);
// A generic pad's Z axis as the two digital triggers, with a dead band around the centre.
void MXZAxisToTriggers(int16_t value, tInputGamepadState& gamepad);

class MXInputProvider_SDLGameController final : public MXInputProvider,
                                                public MXMessageRecipient,
                                                public MXTypedObject,
                                                public MXPlatfromServiceInput_Callback,
                                                public MXSDLEventListener
{
    MX_DECLARE_TYPE(MXInputProvider_SDLGameController)

    static constexpr int32_t kSlotCount = 4;

    explicit MXInputProvider_SDLGameController(MXTimeStampProvider* timeStampProvider = nullptr);
    ~MXInputProvider_SDLGameController() override;

    uint32_t TakeEvents(MXInputEventQueue* queue) override;
    void Poll() override;
    void RefreshOnMainThread() override;
    void OnSDLEvent(const SDL_Event& event) override;
    void OnControllerConnected(MXPlatform_Controller* controller) override;
    void OnControllerDisconnected(MXPlatform_Controller* controller) override;
    void OnSDLGameControllerMessage(MXSDLGameControllerMessage* message);
    // Main thread. Strengths are clamped to 0..1 (small: the high-frequency motor, big: the
    // low-frequency one) and hold until changed; null sets every pad.
    void SetVibration(MXPlatform_Controller* controller, float small, float big) override;

    // Which device a slot holds, for tests; -1 when none.
    int32_t GetSlotInstance(int32_t slot) const;

private:
    struct tDevice
    {
        _SDL_GameController* m_pHandle = nullptr;
        int32_t m_iInstance = -1;
        std::string m_strKey; // GUID and path; kept after unplugging
    };
    struct tSnapshot
    {
        bool m_bAttached = false;
        tInputGamepadState m_Gamepad;
    };

    void Rescan();

    bool m_bRegisterCallbackPending = true;
    bool m_bAnnouncePending = true;
    std::array<bool, kSlotCount> m_abConnected{}; // as the last poll saw them; under the lock
    std::mutex m_Lock;
    std::vector<MXInputEvent*> m_apPendingEvents;
    std::array<std::atomic<MXPlatform_Controller*>, kSlotCount> m_apControllers{};
    std::array<tDevice, kSlotCount> m_aDevices;    // main thread
    std::array<tSnapshot, kSlotCount> m_aSnapshot; // under the lock
    bool m_bRescanPending = true;
    MXPlatformServiceInput* m_pCallbackService = nullptr;
};

class MXInputProvider_SDLJoystick final : public MXInputProvider,
                                          public MXMessageRecipient,
                                          public MXTypedObject,
                                          public MXPlatfromServiceInput_Callback,
                                          public MXSDLEventListener
{
    MX_DECLARE_TYPE(MXInputProvider_SDLJoystick)

    static constexpr uint32_t kMaxGamepads = 16;

    explicit MXInputProvider_SDLJoystick(MXTimeStampProvider* timeStampProvider = nullptr);
    ~MXInputProvider_SDLJoystick() override;

    uint32_t TakeEvents(MXInputEventQueue* queue) override;
    void Poll() override;
    void OnDevicesChanged() override { m_bRefreshPending = true; }
    void RefreshOnMainThread() override;
    bool ProvidesKeyboard() const override { return true; }
    char GetKeyCharacter(uint8_t code) const override;
    void OnSDLEvent(const SDL_Event& event) override;
    void OnControllerConnected(MXPlatform_Controller* controller) override;
    void OnControllerDisconnected(MXPlatform_Controller* controller) override;
    void OnSDLJoystickMessage(MXSDLJoystickMessage* message);

    MXPlatform_Controller* GetKeyboardMouseController() const { return m_pKeyboardMouseController.load(); }
    uint32_t GetGamepadSlotCount() const { return static_cast<uint32_t>(m_aGamepads.size()); }

private:
    struct tGamepad
    {
        _SDL_Joystick* m_pDevice = nullptr;
        int32_t m_iInstance = -1;
        std::string m_strKey; // GUID and path
        MXPlatform_Controller* m_pController = nullptr;
        bool m_bAnnounced = false;
        bool m_bEverAnnounced = false; // a returning pad is reported as the controller it was
        bool m_bSeen = false;
    };
    // What one poll reads.
    struct tSnapshot
    {
        bool m_bInside = false;
        uint8_t m_aucKeys[INPUTKEY_COUNT] = {};
        tInputMouseState m_Mouse;
        int32_t m_aiCursor[2] = {};
        int32_t m_aiDesktop[2] = {};
        float m_afNormalized[2] = {};
        uint32_t m_ulPadCount = 0;
        std::array<MXPlatform_Controller*, kMaxGamepads> m_apPadControllers{};
        std::array<tInputGamepadState, kMaxGamepads> m_aPads{};
    };

    void RefreshGamepads();
    tInputGamepadState ReadGamepad(const tGamepad& pad) const;
    void TakeSnapshot();

    MXPlatformServiceInput* m_pCallbackService = nullptr;
    std::atomic<MXPlatform_Controller*> m_pKeyboardMouseController{nullptr};
    std::vector<MXInputEvent*> m_apPendingEvents;
    std::vector<tGamepad> m_aGamepads; // main thread only
    bool m_bRefreshPending = false;
    bool m_bFirstTakePending = true;

    // Main-thread device state, fed by events. A key or button pressed since the last snapshot stays
    // latched until that snapshot has read it, so a tap between two frames still reads as a press.
    static constexpr uint8_t kDown = 1;
    static constexpr uint8_t kLatched = 2;
    std::array<uint8_t, 512> m_aucScancodes{}; // SDL_NUM_SCANCODES
    uint32_t m_ulFocusWindow = 0;              // 0: no window of ours has the keyboard focus
    int32_t m_aiMotion[3] = {};
    uint8_t m_aucButtons[4] = {};
    int32_t m_aiWindowCursor[2] = {};
    uint32_t m_ulCursorWindow = 0;

    std::mutex m_Lock;
    tSnapshot m_Snapshot; // under the lock
    tSnapshot m_PollCopy; // the worker's copy, kept to avoid a large stack frame
};
