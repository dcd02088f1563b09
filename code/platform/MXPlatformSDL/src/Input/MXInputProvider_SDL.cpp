/*
 * Feeds the input process from SDL in two halves that meet in a snapshot guarded by m_Lock.
 * RefreshOnMainThread pumps SDL, reopens devices if a plug event asked for it and writes the
 * snapshot; Poll reads the snapshot and broadcasts it as messages. The message handlers turn these
 * into pending events, which TakeEvents moves into the input process's queue. Connections take a
 * detour: a device change is broadcast, and readings of a pad flow only once OnControllerConnected
 * has supplied its controller object. SDL calls on devices stay on the main thread.
 */
#include "Input/MXInputProvider_SDL.h"

#include "Foundation/MXError.h"
#include "Input/MXInputKeyScancodes_SDL.h"
#include "Input/MXInputProcess.h"
#include "Input/MXInputProvider_SDLJoystick_Mapping.h"
#include "MessageSystem/MXMessageDelegate.h"
#include "MessageSystem/MXMessageInterface.h"
#include "MessageSystem/MXMessageSystem.h"
#include "Platform/MXPlatformServices.h"
#include "PlatformSDL/MXInputProviders_SDL.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

MX_IMPLEMENT_TYPE(MXSDLGameControllerMessage, MXMessage)
MX_IMPLEMENT_TYPE(MXSDLJoystickMessage, MXMessage)
MX_IMPLEMENT_TYPE(MXInputProvider_SDLGameController, MXTypedObject)
MX_IMPLEMENT_TYPE(MXInputProvider_SDLJoystick, MXTypedObject)

namespace
{
// The variable exists only for its initialiser: the registration runs during static initialisation
// and ties the message type to the member function that receives it.
[[maybe_unused]] const bool s_bGameControllerRegistered = MXMessageSystem::RegisterMessageCallback(
    *MXInputProvider_SDLGameController::GetStaticType(),
    new MXMessageDelegate<MXInputProvider_SDLGameController, MXSDLGameControllerMessage>(
        &MXInputProvider_SDLGameController::OnSDLGameControllerMessage));
[[maybe_unused]] const bool s_bJoystickRegistered = MXMessageSystem::RegisterMessageCallback(
    *MXInputProvider_SDLJoystick::GetStaticType(),
    new MXMessageDelegate<MXInputProvider_SDLJoystick, MXSDLJoystickMessage>(
        &MXInputProvider_SDLJoystick::OnSDLJoystickMessage));

// The standard pads stamp their connection events with the last value, the joystick provider
// stamps its own with the first.
constexpr uint32_t kConnectionStampLast = 0xFFFFFFFF; // after every reading of the update
constexpr uint32_t kConnectionStampFirst = 0;         // before every reading of the update
// A generic pad's Z axis counts as a trigger beyond 30/255 of its travel either way from the centre.
constexpr int32_t kZTriggerDeadBand = 32767 * 30 / 255;

// add picks the message type: true introduces a controller under this provider and index, false
// reports a changed state of one already introduced. Both carry the same four fields. immediate is
// handed to Broadcast: the joystick provider's device refresh passes true, the game-controller
// provider passes false throughout.
void BroadcastControllerMessage(bool add, int32_t kind, int32_t provider, int32_t index, bool connected,
                                bool immediate)
{
    if (add)
    {
        MXRefPtr<MXPlatformServiceInputSDL_AddControllerMsg> message(
            new MXPlatformServiceInputSDL_AddControllerMsg);
        message->m_iKind = kind;
        message->m_iProvider = provider;
        message->m_iIndex = index;
        message->m_bConnected = connected;
        message->Broadcast(immediate);
    }
    else
    {
        MXRefPtr<MXPlatformServiceInputSDL_ControllerStatusChangedMsg> message(
            new MXPlatformServiceInputSDL_ControllerStatusChangedMsg);
        message->m_iKind = kind;
        message->m_iProvider = provider;
        message->m_iIndex = index;
        message->m_bConnected = connected;
        message->Broadcast(immediate);
    }
}

// Identifies a device across re-plugging (SDL's instance ids change).
std::string DeviceKey(int32_t deviceIndex)
{
    char guid[64] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(deviceIndex), guid, sizeof(guid));
    const char* path = SDL_JoystickPathForIndex(deviceIndex);
    std::string key = guid;
    // The separator is added even when SDL knows no path, so a key is never empty and an empty
    // m_strKey can mark a slot never used. Two pads of one model without paths get equal keys; the
    // slot searches therefore also test whether a slot is taken.
    key += '|';
    key += path ? path : "";
    return key;
}

// Null for a null pointer and for controllers of another class, so callers can pass whatever the
// service reports.
MXPlatformController_SDL* AsSDLController(MXPlatform_Controller* controller)
{
    return dynamic_cast<MXPlatformController_SDL*>(controller);
}

// Null while the platform services do not exist; callers must test the result.
MXPlatformServiceInput* GetInputService()
{
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    return services ? services->GetInputService() : nullptr;
}

// SDL's Y axes grow downwards, the gamepad state's grow upwards. Plain negation of -32768 gives
// 32768, which does not fit 16 bits and would wrap back to -32768, so full up is capped at 32767.
int16_t InvertAxis(int16_t value)
{
    return value == -32768 ? int16_t{32767} : static_cast<int16_t>(-value);
}

// Maps 0..32767 to 0..255, rounded to the nearest step: 64 gives 0, 65 gives 1, 16384 gives 128
// and 32767 gives 255. Adding 16383, half the divisor, does the rounding; negative values count as
// released.
uint8_t TriggerByte(int16_t value)
{
    return value <= 0 ? 0 : static_cast<uint8_t>((static_cast<int32_t>(value) * 255 + 16383) / 32767);
}

// Without a time stamp provider every reading carries 0.
uint32_t GetStamp(MXTimeStampProvider* provider)
{
    return provider ? provider->GetTimeStamp() : 0;
}
} // namespace

// Scales a desktop position to the window's mode. At 960, 270 on a 1920x1080 desktop with a
// 1280x720 mode, normalized is 0.5, 0.25 and the cursor 640, 180. Nothing is clamped: a screenX of
// 2880 on that desktop gives 1.5 and 1920. Fractions of a pixel are cut off towards zero.
void MXComputeFullscreenCursor(int32_t screenX, int32_t screenY, int32_t desktopWidth, int32_t desktopHeight,
                               int32_t modeWidth, int32_t modeHeight, int32_t cursor[2], float normalized[2])
{
    // A zero-sized desktop (no display) gives 0 rather than a division by zero.
    normalized[0] = desktopWidth > 0 ? static_cast<float>(screenX) / static_cast<float>(desktopWidth) : 0.0f;
    normalized[1] =
        desktopHeight > 0 ? static_cast<float>(screenY) / static_cast<float>(desktopHeight) : 0.0f;
    cursor[0] = static_cast<int32_t>(static_cast<float>(modeWidth) * normalized[0]);
    cursor[1] = static_cast<int32_t>(static_cast<float>(modeHeight) * normalized[1]);
}

// Each direction is tested on its own bit because SDL reports diagonals as two bits at once:
// right-up sets both GAMEPAD_DPAD_RIGHT and GAMEPAD_DPAD_UP. A centred hat gives 0.
uint16_t MXHatToDpad(uint8_t hat)
{
    uint16_t bits = 0;
    if (hat & SDL_HAT_UP)
        bits |= GAMEPAD_DPAD_UP;
    if (hat & SDL_HAT_DOWN)
        bits |= GAMEPAD_DPAD_DOWN;
    if (hat & SDL_HAT_LEFT)
        bits |= GAMEPAD_DPAD_LEFT;
    if (hat & SDL_HAT_RIGHT)
        bits |= GAMEPAD_DPAD_RIGHT;
    return bits;
}

// One axis stands for both triggers, so they can never both be set from here, and a trigger is
// either fully pressed or left as it was. The dead band works out at 3854: a value of 3854 changes
// nothing, 3855 presses the left trigger and -3855 the right one.
void MXZAxisToTriggers(int16_t value, tInputGamepadState& gamepad)
{
    if (value < -kZTriggerDeadBand)
        gamepad.m_ucRightTrigger = 255;
    else if (value > kZTriggerDeadBand)
        gamepad.m_ucLeftTrigger = 255;
}

// Reads the state SDL holds from its last pump, so it must follow the pump on the main thread. The
// controller must be open.
tInputGamepadState MXReadGameControllerState(SDL_GameController* controller)
{
    struct tButton
    {
        SDL_GameControllerButton m_eButton;
        uint16_t m_usBit;
    };
    // Buttons missing from this table, such as the guide button, are never reported. The order
    // does not matter, since each row sets its own bit.
    static constexpr tButton kButtons[] = {
        {SDL_CONTROLLER_BUTTON_A, GAMEPAD_A},
        {SDL_CONTROLLER_BUTTON_B, GAMEPAD_B},
        {SDL_CONTROLLER_BUTTON_X, GAMEPAD_X},
        {SDL_CONTROLLER_BUTTON_Y, GAMEPAD_Y},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, GAMEPAD_LEFT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, GAMEPAD_RIGHT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_BACK, GAMEPAD_BACK},
        {SDL_CONTROLLER_BUTTON_START, GAMEPAD_START},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, GAMEPAD_LEFT_THUMB},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, GAMEPAD_RIGHT_THUMB},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, GAMEPAD_DPAD_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, GAMEPAD_DPAD_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, GAMEPAD_DPAD_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, GAMEPAD_DPAD_RIGHT},
    };
    tInputGamepadState gamepad;
    for (const tButton& button : kButtons)
    {
        if (SDL_GameControllerGetButton(controller, button.m_eButton))
            gamepad.m_usButtons |= button.m_usBit;
    }
    gamepad.m_ucLeftTrigger =
        TriggerByte(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    gamepad.m_ucRightTrigger =
        TriggerByte(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    gamepad.m_sThumbLX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    // Only the Y axes are turned over; X already grows to the right on both sides.
    gamepad.m_sThumbLY = InvertAxis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    gamepad.m_sThumbRX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
    gamepad.m_sThumbRY = InvertAxis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
    return gamepad;
}

// --- Standard pads --------------------------------------------------------------------------------------

MXInputProvider_SDLGameController::MXInputProvider_SDLGameController(MXTimeStampProvider* timeStampProvider)
    : MXInputProvider(timeStampProvider), MXMessageRecipient(*GetStaticType())
{
    // clear() in TakeEvents keeps this capacity, so the vector reallocates only if more than 1024
    // events wait at once.
    m_apPendingEvents.reserve(1024);
    MXSDLEventDispatcher& dispatcher = MXSDLEventDispatcher::Get();
    // The first caller's thread becomes the pumping thread, so this constructor must run on the
    // main thread. The service listener is not added here; TakeEvents does that.
    dispatcher.Initialize();
    dispatcher.AddListener(this);
}

MXInputProvider_SDLGameController::~MXInputProvider_SDLGameController()
{
    // Leaves the dispatcher first, so no event can reach an object that is being taken apart.
    MXSDLEventDispatcher::Get().RemoveListener(this);
    // The service may have gone or been replaced since registration. The stored pointer is only
    // compared, and it is used only if it still is the current service.
    if (m_pCallbackService && GetInputService() == m_pCallbackService)
        m_pCallbackService->RemoveControllerListener(this);
    for (tDevice& device : m_aDevices)
    {
        if (device.m_pHandle)
            SDL_GameControllerClose(device.m_pHandle);
    }
    // Events not yet taken still belong to the provider; those handed over in TakeEvents have left
    // this list.
    for (MXInputEvent* event : m_apPendingEvents)
        delete event;
}

// Only notes that something changed. The device list is read after the pump, so several plug
// events in one pump cost one rescan and no device index from an event can go stale.
void MXInputProvider_SDLGameController::OnSDLEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
        m_bRescanPending = true;
        break;
    default:
        break;
    }
}

// Closes detached pads before it looks for new ones, so a pad unplugged and plugged in again
// within one pump finds its old slot free. It broadcasts nothing: Poll notices the change by
// comparing the snapshot with m_abConnected.
void MXInputProvider_SDLGameController::Rescan()
{
    m_bRescanPending = false;
    for (tDevice& device : m_aDevices)
    {
        if (device.m_pHandle && !SDL_GameControllerGetAttached(device.m_pHandle))
        {
            // m_strKey is kept on purpose of the search below: it reserves the slot for this
            // device while unused slots remain.
            SDL_GameControllerClose(device.m_pHandle);
            device.m_pHandle = nullptr;
            device.m_iInstance = -1;
        }
    }
    const int32_t count = SDL_NumJoysticks();
    for (int32_t index = 0; index < count; ++index)
    {
        if (!SDL_IsGameController(index))
            continue;
        const int32_t instance = SDL_JoystickGetDeviceInstanceID(index);
        // A pad already open keeps its slot; without this test each rescan would open it again in
        // a second one.
        if (std::any_of(m_aDevices.begin(), m_aDevices.end(),
                        [instance](const tDevice& device) { return device.m_iInstance == instance; }))
            continue;
        const std::string key = DeviceKey(index);
        // The device's own slot first, then a slot never used, then any free one.
        auto free = [](const tDevice& device) { return device.m_pHandle == nullptr; };
        // With pad A in slot 0 and B in slot 1, A is unplugged and C arrives: C takes slot 2, so A
        // returns to slot 0 later. Only when no unused slot is left does a new pad take over a
        // remembered slot, and the old key is then lost.
        auto slot =
            std::find_if(m_aDevices.begin(), m_aDevices.end(),
                         [&](const tDevice& device) { return free(device) && device.m_strKey == key; });
        if (slot == m_aDevices.end())
            slot =
                std::find_if(m_aDevices.begin(), m_aDevices.end(),
                             [&](const tDevice& device) { return free(device) && device.m_strKey.empty(); });
        if (slot == m_aDevices.end())
            slot = std::find_if(m_aDevices.begin(), m_aDevices.end(), free);
        if (slot == m_aDevices.end())
            continue; // more pads than user slots
        // The slot is written only after the open succeeds. A failed pad leaves it free with its
        // old key and is tried again at the next rescan, which needs another plug event.
        SDL_GameController* handle = SDL_GameControllerOpen(index);
        if (!handle)
        {
            MXWarningOn("Input", "Cannot open game controller %i: %s", static_cast<int>(index),
                        SDL_GetError());
            continue;
        }
        slot->m_pHandle = handle;
        slot->m_iInstance = instance;
        slot->m_strKey = key;
    }
}

void MXInputProvider_SDLGameController::RefreshOnMainThread()
{
    // The client is known by its address alone. The cast fixes which base's address is passed,
    // since an object with several bases has more than one.
    MXSDLEventDispatcher::Get().PumpFor(static_cast<MXSDLEventListener*>(this));
    // Runs after the pump, whose events set the flag, and before the lock is taken, so Poll never
    // waits for a device to be opened.
    if (m_bRescanPending)
        Rescan();
    std::lock_guard lock(m_Lock);
    for (int32_t i = 0; i < kSlotCount; ++i)
    {
        SDL_GameController* handle = m_aDevices[i].m_pHandle;
        m_aSnapshot[i].m_bAttached = handle != nullptr;
        // An empty slot gets a fresh state, so no button of a removed pad stays pressed.
        m_aSnapshot[i].m_Gamepad = handle ? MXReadGameControllerState(handle) : tInputGamepadState();
        // A pad without a light refuses; that is no error.
        uint32_t rgb = 0;
        MXPlatform_Controller* controller = m_apControllers[i].load();
        // The colour is asked for only when the slot has an open pad to show it. It is packed as
        // 0xRRGGBB: 0xFF8000 is sent as 255, 128, 0.
        if (handle && controller && controller->TakeLightColor(rgb))
            SDL_GameControllerSetLED(handle, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                                     static_cast<Uint8>(rgb));
    }
}

// A null controller addresses every open pad. The call reads m_aDevices without the lock, so it
// must run on the thread that runs Rescan.
void MXInputProvider_SDLGameController::SetVibration(MXPlatform_Controller* controller, float small,
                                                     float big)
{
    // SDL takes strengths of 0..65535: 0.5 becomes 32768, and values outside 0..1 are clamped
    // first, as they would wrap in 16 bits. SDL expects the low-frequency motor first, which is
    // why big is passed before small.
    const auto motor = [](float strength)
    { return static_cast<Uint16>(std::lround(std::clamp(strength, 0.0f, 1.0f) * 65535.0f)); };
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
    {
        SDL_GameController* handle = m_aDevices[slot].m_pHandle;
        if (!handle || (controller && m_apControllers[slot].load() != controller))
            continue;
        // A duration of 0 holds the strengths until the next call, as the pads' own motors do. A pad
        // without motors refuses; that is no error.
        SDL_GameControllerRumble(handle, motor(big), motor(small), 0);
    }
}

// -1 stands both for an empty slot and for a slot number out of range.
int32_t MXInputProvider_SDLGameController::GetSlotInstance(int32_t slot) const
{
    return slot >= 0 && slot < kSlotCount ? m_aDevices[slot].m_iInstance : -1;
}

// Works on the snapshot alone and calls no SDL function. One stamp is read up front, so all pads
// of a pass carry the same time. The broadcasts are not immediate, and this method does not flush
// them; the joystick provider's Poll ends with a flush.
void MXInputProvider_SDLGameController::Poll()
{
    const uint32_t stamp = GetStamp(m_pTimeStampProvider);
    std::lock_guard lock(m_Lock);
    for (int32_t i = 0; i < kSlotCount; ++i)
    {
        // A status message goes out only when a slot's state differs from the last poll, not on
        // every pass.
        const bool was = m_abConnected[i];
        const bool now = m_aSnapshot[i].m_bAttached;
        m_abConnected[i] = now;
        if (was != now)
            BroadcastControllerMessage(false, MX_CONTROLLER_KIND_GAMEPAD,
                                       MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER, i, now, false);
        MXPlatform_Controller* controller = m_apControllers[i].load();
        // A pad that has just been attached sends no readings until OnControllerConnected has
        // stored its controller, so every reading names one.
        if (now && controller)
        {
            MXRefPtr<MXSDLGameControllerMessage> message(new MXSDLGameControllerMessage);
            message->m_ulTimeStamp = stamp;
            message->m_pController = controller;
            message->m_Gamepad = m_aSnapshot[i].m_Gamepad;
            message->Broadcast(false);
        }
    }
}

// The events change owner here: the queue gets the pointers, and the list is cleared without
// deleting them. The count covers just the events moved by this call.
uint32_t MXInputProvider_SDLGameController::TakeEvents(MXInputEventQueue* queue)
{
    const uint32_t count = static_cast<uint32_t>(m_apPendingEvents.size());
    for (MXInputEvent* event : m_apPendingEvents)
        queue->AddEvent(event);
    m_apPendingEvents.clear();
    // Registration comes before the announcement below, so the provider is already listening when
    // the service answers it.
    if (m_bRegisterCallbackPending)
    {
        m_bRegisterCallbackPending = false;
        if ((m_pCallbackService = GetInputService()))
            m_pCallbackService->AddControllerListener(this);
    }
    if (m_bAnnouncePending)
    {
        m_bAnnouncePending = false;
        // Poll writes m_abConnected under the same lock. All slots are announced, empty ones with
        // connected false; later changes then travel as status messages from Poll.
        std::lock_guard lock(m_Lock);
        for (int32_t i = 0; i < kSlotCount; ++i)
            BroadcastControllerMessage(true, MX_CONTROLLER_KIND_GAMEPAD,
                                       MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER, i, m_abConnected[i], false);
    }
    return count;
}

// Copies the reading into an event of its own, so nothing depends on the message after this call.
void MXInputProvider_SDLGameController::OnSDLGameControllerMessage(MXSDLGameControllerMessage* message)
{
    m_apPendingEvents.push_back(new MXInputEvent_SDLGameControllerState(
        message->m_ulTimeStamp, message->m_pController, message->m_Gamepad));
}

void MXInputProvider_SDLGameController::OnControllerConnected(MXPlatform_Controller* controller)
{
    MXPlatformController_SDL* sdl = AsSDLController(controller);
    // The service reports controllers of every provider to its listeners. The index is checked
    // here because it goes straight into the slot array below.
    if (!sdl || sdl->GetProvider() != MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER || sdl->GetIndex() < 0 ||
        sdl->GetIndex() >= kSlotCount)
        return;
    // From now on Poll sends this slot's readings and vibration can find the pad by its
    // controller. The pointer is atomic because Poll and the main thread both read it.
    m_apControllers[sdl->GetIndex()].store(controller);
    m_apPendingEvents.push_back(
        new MXInputEvent_Common_ConnectionEvent(kConnectionStampLast, true, controller));
}

void MXInputProvider_SDLGameController::OnControllerDisconnected(MXPlatform_Controller* controller)
{
    MXPlatformController_SDL* sdl = AsSDLController(controller);
    if (!sdl || sdl->GetProvider() != MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER || sdl->GetIndex() < 0 ||
        sdl->GetIndex() >= kSlotCount)
        return;
    // Cleared so that Poll stops sending readings under a controller that is gone, even while the
    // device is still attached.
    m_apControllers[sdl->GetIndex()].store(nullptr);
    m_apPendingEvents.push_back(
        new MXInputEvent_Common_ConnectionEvent(kConnectionStampLast, false, controller));
}

// --- Keyboard, mouse and other pads ---------------------------------------------------------------------

MXInputProvider_SDLJoystick::MXInputProvider_SDLJoystick(MXTimeStampProvider* timeStampProvider)
    : MXInputProvider(timeStampProvider), MXMessageRecipient(*GetStaticType())
{
    m_apPendingEvents.reserve(1024);
    // The vector never grows beyond this, so its elements do not move when a pad is added.
    m_aGamepads.reserve(kMaxGamepads);
    // Registered before the keyboard is announced below: that broadcast is immediate, and its
    // answer would be missed by a listener added later.
    if ((m_pCallbackService = GetInputService()))
        m_pCallbackService->AddControllerListener(this);
    MXSDLEventDispatcher& dispatcher = MXSDLEventDispatcher::Get();
    dispatcher.Initialize();
    dispatcher.AddListener(this);
    if (dispatcher.IsVideoAvailable())
    {
        // A window that gained focus before this listener was added sent its event too early to be
        // seen, so the current focus is asked for once.
        if (SDL_Window* focus = SDL_GetKeyboardFocus())
            m_ulFocusWindow = SDL_GetWindowID(focus);
    }
    // Announced whatever the devices can do: without it every keyboard reading would name no controller.
    BroadcastControllerMessage(true, MX_CONTROLLER_KIND_KEYBOARD_MOUSE, MX_CONTROLLER_PROVIDER_SDLJOYSTICK, 0,
                               true, true);
    // Takes in the pads SDL already knows; later ones set m_bRefreshPending through their events.
    RefreshGamepads();
}

MXInputProvider_SDLJoystick::~MXInputProvider_SDLJoystick()
{
    // Same order as in the other provider. Open pads are closed without announcing a disconnect.
    MXSDLEventDispatcher::Get().RemoveListener(this);
    if (m_pCallbackService && GetInputService() == m_pCallbackService)
        m_pCallbackService->RemoveControllerListener(this);
    for (tGamepad& pad : m_aGamepads)
    {
        if (pad.m_pDevice)
            SDL_JoystickClose(pad.m_pDevice);
    }
    for (MXInputEvent* event : m_apPendingEvents)
        delete event;
}

void MXInputProvider_SDLJoystick::OnSDLEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Keeps a scancode beyond the table from being used as an index.
        if (event.key.keysym.scancode > SDL_SCANCODE_UNKNOWN &&
            static_cast<std::size_t>(event.key.keysym.scancode) < m_aucScancodes.size())
        {
            uint8_t& key = m_aucScancodes[event.key.keysym.scancode];
            // kDown is the present state, kLatched remembers a press until a snapshot has shown
            // it. A key pressed and released within one pump goes from both bits to kLatched
            // alone: the next snapshot still reads it as pressed, the one after as released. With
            // kDown alone the tap would vanish.
            key = event.type == SDL_KEYDOWN ? (kDown | kLatched) : (key & kLatched);
        }
        break;
    case SDL_WINDOWEVENT:
        // When focus moves between two of our windows, the loss of the old one may arrive after
        // the gain of the new one. Only a loss reported by the window now on record clears the
        // state.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            m_ulFocusWindow = event.window.windowID;
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && event.window.windowID == m_ulFocusWindow)
        {
            m_ulFocusWindow = 0;
            // Keys let go elsewhere never report their release here.
            m_aucScancodes.fill(0);
            std::memset(m_aucButtons, 0, sizeof(m_aucButtons));
        }
        break;
    case SDL_MOUSEMOTION:
        // Motion adds up until the next snapshot: three events of 2 make 6. The position is not
        // summed; the last event wins, and its window is kept because the coordinates are relative
        // to it.
        m_aiMotion[0] += event.motion.xrel;
        m_aiMotion[1] += event.motion.yrel;
        m_aiWindowCursor[0] = event.motion.x;
        m_aiWindowCursor[1] = event.motion.y;
        m_ulCursorWindow = event.motion.windowID;
        break;
    case SDL_MOUSEWHEEL:
        // Vertical wheel steps only, positive when turned away from the user.
        m_aiMotion[2] += event.wheel.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        // SDL numbers the buttons left, middle, right, while the mouse state wants left, right,
        // middle, so the number cannot serve as the index. Buttons not listed leave -1 and are
        // ignored.
        int32_t index = -1;
        switch (event.button.button)
        {
        case SDL_BUTTON_LEFT:
            index = 0;
            break;
        case SDL_BUTTON_RIGHT:
            index = 1;
            break;
        case SDL_BUTTON_MIDDLE:
            index = 2;
            break;
        case SDL_BUTTON_X1:
            index = 3;
            break;
        default:
            break;
        }
        if (index >= 0)
        {
            uint8_t& button = m_aucButtons[index];
            button = event.type == SDL_MOUSEBUTTONDOWN ? (kDown | kLatched) : (button & kLatched);
        }
        break;
    }
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
        m_bRefreshPending = true;
        break;
    default:
        break;
    }
}

// Matches the devices present against the slots by key, opens and announces new ones, then closes
// a slot whose device was not seen. Slots are never erased: a slot's position is the index under
// which its controller was announced, and removing one would shift the others.
void MXInputProvider_SDLJoystick::RefreshGamepads()
{
    m_bRefreshPending = false;
    struct tFound
    {
        int32_t m_iIndex;
        std::string m_strKey;
    };
    std::vector<tFound> found;
    const int32_t count = SDL_NumJoysticks();
    for (int32_t index = 0; index < count; ++index)
    {
        // Standard pads belong to the game-controller provider.
        if (!SDL_IsGameController(index))
            found.push_back({index, DeviceKey(index)});
    }
    for (tGamepad& pad : m_aGamepads)
        pad.m_bSeen = false;
    for (const tFound& device : found)
    {
        // The test of m_bSeen lets two devices with equal keys take two slots: the first claims
        // its slot, and the second must look further.
        auto slot = std::find_if(m_aGamepads.begin(), m_aGamepads.end(),
                                 [&](const tGamepad& pad)
                                 { return pad.m_strKey == device.m_strKey && !pad.m_bSeen; });
        if (slot != m_aGamepads.end())
        {
            slot->m_bSeen = true;
            if (slot->m_pDevice)
                continue;
        }
        else
        {
            // Slots of vanished pads count as well, so the limit is on different devices met since
            // construction, not on those plugged in now.
            if (m_aGamepads.size() >= kMaxGamepads)
                continue;
            slot = m_aGamepads.emplace(m_aGamepads.end());
            slot->m_strKey = device.m_strKey;
            slot->m_bSeen = true;
        }
        // After a failed open the slot stays without a device, and the next refresh finds it by
        // its key and tries again.
        slot->m_pDevice = SDL_JoystickOpen(device.m_iIndex);
        if (!slot->m_pDevice)
            continue;
        slot->m_iInstance = SDL_JoystickInstanceID(slot->m_pDevice);
        if (!slot->m_bAnnounced)
        {
            // Both flags are set before the broadcast, because it is immediate and can lead to
            // OnControllerConnected before it returns.
            slot->m_bAnnounced = true;
            const int32_t index = static_cast<int32_t>(slot - m_aGamepads.begin());
            // A slot announced before comes back as the same controller rather than as a second one.
            const bool add = !slot->m_bEverAnnounced;
            slot->m_bEverAnnounced = true;
            // A pad new to slot 0 is sent as an added controller 0. After unplugging and plugging
            // in again it is sent as a status change to connected for the same index 0.
            BroadcastControllerMessage(add, MX_CONTROLLER_KIND_GAMEPAD, MX_CONTROLLER_PROVIDER_SDLJOYSTICK,
                                       index, true, true);
        }
    }
    // One vanished pad per refresh; a second one goes at the next.
    for (std::size_t i = 0; i < m_aGamepads.size(); ++i)
    {
        tGamepad& pad = m_aGamepads[i];
        if (pad.m_pDevice && pad.m_bAnnounced && !pad.m_bSeen)
        {
            // The slot keeps its key and m_bEverAnnounced after this, which is what lets the pad
            // return as the same controller.
            BroadcastControllerMessage(false, MX_CONTROLLER_KIND_GAMEPAD, MX_CONTROLLER_PROVIDER_SDLJOYSTICK,
                                       static_cast<int32_t>(i), false, true);
            SDL_JoystickClose(pad.m_pDevice);
            pad.m_pDevice = nullptr;
            pad.m_iInstance = -1;
            pad.m_bAnnounced = false;
            break;
        }
    }
}

// Guesses the layout from the number of axes, as a generic pad does not say what its axes are for.
// The device must be open.
tInputGamepadState MXInputProvider_SDLJoystick::ReadGamepad(const tGamepad& pad) const
{
    tInputGamepadState gamepad;
    SDL_Joystick* device = pad.m_pDevice;
    const int32_t axes = SDL_JoystickNumAxes(device);
    // Axes in evdev order: X, Y, Z, Rx, Ry, Rz. Without Rx and Ry, Z and Rz drive the right stick.
    auto axis = [device](int32_t index) { return SDL_JoystickGetAxis(device, index); };
    // The generic form of a pad: v = axis + 32768, x = v - 32768 and y = 32767 - v, so up is positive.
    auto up = [](int16_t value) { return static_cast<int16_t>(-1 - static_cast<int32_t>(value)); };
    if (axes >= 2)
    {
        gamepad.m_sThumbLX = axis(0);
        // up maps -32768 to 32767 and 32767 to -32768, so it cannot overflow as a plain negation
        // would. The price is that a centred stick reads -1, not 0.
        gamepad.m_sThumbLY = up(axis(1));
    }
    // Index 4 is the highest axis read; a sixth axis is ignored.
    if (axes >= 5)
    {
        MXZAxisToTriggers(axis(2), gamepad);
        gamepad.m_sThumbRX = axis(3);
        gamepad.m_sThumbRY = up(axis(4));
    }
    else if (axes == 4)
    {
        gamepad.m_sThumbRX = axis(2);
        gamepad.m_sThumbRY = up(axis(3));
    }
    else if (axes == 3)
        MXZAxisToTriggers(axis(2), gamepad);

    static constexpr uint16_t kButtonBits[] = {GAMEPAD_A,
                                               GAMEPAD_B,
                                               GAMEPAD_X,
                                               GAMEPAD_Y,
                                               GAMEPAD_LEFT_SHOULDER,
                                               GAMEPAD_RIGHT_SHOULDER,
                                               GAMEPAD_BACK,
                                               GAMEPAD_START,
                                               GAMEPAD_LEFT_THUMB,
                                               GAMEPAD_RIGHT_THUMB};
    // Button i of the device sets entry i of the table. The loop stops at the shorter of the two,
    // so buttons from the eleventh on are not reported.
    const int32_t buttons = SDL_JoystickNumButtons(device);
    for (int32_t i = 0; i < 10 && i < buttons; ++i)
    {
        if (SDL_JoystickGetButton(device, i))
            gamepad.m_usButtons |= kButtonBits[i];
    }
    // Only the first hat drives the direction pad.
    if (SDL_JoystickNumHats(device) > 0)
        gamepad.m_usButtons |= MXHatToDpad(SDL_JoystickGetHat(device, 0));
    return gamepad;
}

// Copies all that the events have gathered into the snapshot and then resets the gathered part,
// both under one lock, so Poll sees a complete frame. Must follow the pump on the main thread.
void MXInputProvider_SDLJoystick::TakeSnapshot()
{
    std::lock_guard lock(m_Lock);
    tSnapshot& snapshot = m_Snapshot;
    // Inside means that one of our windows has the keyboard focus, wherever the pointer is.
    snapshot.m_bInside = m_ulFocusWindow != 0;

    SDL_Window* window = nullptr;
    // Until the first mouse motion names a window, the focused one is used. If neither is known
    // the lookup gives null, and origin and size stay 0.
    if (MXSDLEventDispatcher::Get().IsVideoAvailable())
        window = SDL_GetWindowFromID(m_ulCursorWindow ? m_ulCursorWindow : m_ulFocusWindow);
    int32_t origin[2] = {0, 0};
    int32_t size[2] = {0, 0};
    if (window)
    {
        SDL_GetWindowPosition(window, &origin[0], &origin[1]);
        SDL_GetWindowSize(window, &size[0], &size[1]);
    }
    // SDL reports the cursor relative to its window: a window at 100, 50 with the cursor at 20, 30
    // gives 120, 80 on the desktop.
    snapshot.m_aiDesktop[0] = origin[0] + m_aiWindowCursor[0];
    snapshot.m_aiDesktop[1] = origin[1] + m_aiWindowCursor[1];
    // The desktop kind of full screen contains this bit too, so both kinds take this branch.
    if (window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN))
    {
        SDL_DisplayMode desktop{};
        // A window without a display index falls back to display 0. If the mode cannot be read,
        // the size becomes 0 and the helper returns 0 for every coordinate.
        if (SDL_GetDesktopDisplayMode(std::max(SDL_GetWindowDisplayIndex(window), 0), &desktop) != 0)
            desktop.w = desktop.h = 0;
        MXComputeFullscreenCursor(snapshot.m_aiDesktop[0], snapshot.m_aiDesktop[1], desktop.w, desktop.h,
                                  size[0], size[1], snapshot.m_aiCursor, snapshot.m_afNormalized);
    }
    else
    {
        snapshot.m_aiCursor[0] = m_aiWindowCursor[0];
        snapshot.m_aiCursor[1] = m_aiWindowCursor[1];
        // A window of size 0 (minimised, or none) has no relative position.
        snapshot.m_afNormalized[0] = size[0] > 0 ? static_cast<float>(m_aiWindowCursor[0]) / size[0] : 0.0f;
        snapshot.m_afNormalized[1] = size[1] > 0 ? static_cast<float>(m_aiWindowCursor[1]) / size[1] : 0.0f;
    }

    const std::array<SDL_Scancode, 256>& scancodes = MXGetDIKScancodes();
    // Key 0 is never pressed, and the loop starts behind it.
    snapshot.m_aucKeys[0] = 0;
    for (int32_t key = 1; key < INPUTKEY_COUNT; ++key)
    {
        // Two steps lead from the engine's key to SDL's: first to its DirectInput code, then to
        // the scancode. Any bit left in the scancode's state, down or latched, counts as pressed
        // and is reported as 0x80, the high bit DirectInput uses.
        const SDL_Scancode scancode = scancodes[MXInputKeyMapping::MapKeyToDIK(key)];
        snapshot.m_aucKeys[key] = scancode != SDL_SCANCODE_UNKNOWN && m_aucScancodes[scancode] ? 0x80 : 0;
    }
    snapshot.m_Mouse.m_iX = m_aiMotion[0];
    snapshot.m_Mouse.m_iY = m_aiMotion[1];
    snapshot.m_Mouse.m_iZ = m_aiMotion[2];
    for (std::size_t i = 0; i < std::size(m_aucButtons); ++i)
        snapshot.m_Mouse.m_aucButtons[i] = m_aucButtons[i] ? 0x80 : 0;
    // Must come after the copy above: each snapshot carries only the motion since the one before.
    m_aiMotion[0] = m_aiMotion[1] = m_aiMotion[2] = 0;
    // A press this snapshot has shown is spent; a release that came with it shows in the next one.
    for (uint8_t& key : m_aucScancodes)
        key &= kDown;
    for (uint8_t& button : m_aucButtons)
        button &= kDown;

    snapshot.m_ulPadCount = 0;
    for (const tGamepad& pad : m_aGamepads)
    {
        // A pad without a controller is left out, so the arrays are packed: a pad in slot 2 may
        // land at entry 0. The controller stored beside each reading tells whose it is, not the
        // position.
        if (!pad.m_pDevice || !pad.m_pController || snapshot.m_ulPadCount >= kMaxGamepads)
            continue;
        snapshot.m_apPadControllers[snapshot.m_ulPadCount] = pad.m_pController;
        snapshot.m_aPads[snapshot.m_ulPadCount] = ReadGamepad(pad);
        ++snapshot.m_ulPadCount;
    }
}

void MXInputProvider_SDLJoystick::RefreshOnMainThread()
{
    MXSDLEventDispatcher::Get().PumpFor(static_cast<MXSDLEventListener*>(this));
    // The refresh comes before the snapshot, so a pad whose controller is connected during the
    // refresh is read in the same frame. It also runs before the lock, since its broadcasts call
    // listeners at once.
    if (m_bRefreshPending)
        RefreshGamepads();
    TakeSnapshot();
}

void MXInputProvider_SDLJoystick::Poll()
{
    {
        // The lock covers only the copy; the messages are built from m_PollCopy, so the main
        // thread does not wait for them.
        std::lock_guard lock(m_Lock);
        m_PollCopy = m_Snapshot;
    }
    const tSnapshot& read = m_PollCopy;
    const uint32_t stamp = GetStamp(m_pTimeStampProvider);
    int32_t offset[2] = {0, 0};
    // The offset moves only the screen position sent below, not the window cursor. Without an
    // input process it stays 0.
    if (MXInputProcess* process = MXInputProcess::GetInstance())
        process->GetCursorOffset(offset[0], offset[1]);

    MXRefPtr<MXSDLJoystickMessage> message(new MXSDLJoystickMessage);
    message->m_pController = m_pKeyboardMouseController.load();
    message->m_ulTimeStamp = stamp;
    message->m_aiScreen[0] = read.m_aiDesktop[0] + offset[0];
    message->m_aiScreen[1] = read.m_aiDesktop[1] + offset[1];
    // Outside our windows: keys up, no motion, no pads; the desktop position is still reported.
    if (read.m_bInside)
    {
        message->m_MouseState = read.m_Mouse;
        message->m_aiCursor[0] = read.m_aiCursor[0];
        message->m_aiCursor[1] = read.m_aiCursor[1];
        message->m_afNormalized[0] = read.m_afNormalized[0];
        message->m_afNormalized[1] = read.m_afNormalized[1];
        std::memcpy(message->m_aucKeyStates, read.m_aucKeys, sizeof(read.m_aucKeys));
        for (uint32_t i = 0; i < read.m_ulPadCount; ++i)
        {
            // Each pad travels in a message of its own, marked by m_bIsGamepad, ahead of the
            // single message for keyboard and mouse. All share one stamp.
            MXRefPtr<MXSDLJoystickMessage> pad(new MXSDLJoystickMessage);
            pad->m_pController = read.m_apPadControllers[i];
            pad->m_ulTimeStamp = stamp;
            pad->m_Gamepad = read.m_aPads[i];
            pad->m_bIsGamepad = true;
            pad->Broadcast(false);
        }
    }
    message->Broadcast(false);
    // The broadcasts above are not immediate; this sends them on at the end of the poll instead of
    // leaving them queued.
    MXMessageInterface::GetInterface()->FlushOutgoingMessages();
}

uint32_t MXInputProvider_SDLJoystick::TakeEvents(MXInputEventQueue* queue)
{
    const uint32_t count = static_cast<uint32_t>(m_apPendingEvents.size());
    for (MXInputEvent* event : m_apPendingEvents)
        queue->AddEvent(event);
    m_apPendingEvents.clear();
    if (m_bFirstTakePending)
    {
        // Cleared before the call, so a nested TakeEvents would not run it twice.
        m_bFirstTakePending = false;
        OnDevicesChanged();
    }
    return count;
}

// Gives the character the current keyboard layout has at that key, in upper case. On a German
// layout the key at the US Y position gives 'Z'. Keys without a printable ASCII character, such as
// Return, F1 or an umlaut, give 0. Any code is a valid index, as the table has 256 entries.
char MXInputProvider_SDLJoystick::GetKeyCharacter(uint8_t code) const
{
    const SDL_Scancode scancode = MXGetDIKScancodes()[code];
    if (scancode == SDL_SCANCODE_UNKNOWN)
        return 0;
    const SDL_Keycode key = SDL_GetKeyFromScancode(scancode);
    if (key < 32 || key > 126)
        return 0;
    return key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : static_cast<char>(key);
}

// Serves both kinds of message; m_bIsGamepad tells the reader of the event whether the pad or the
// keyboard and mouse part counts.
void MXInputProvider_SDLJoystick::OnSDLJoystickMessage(MXSDLJoystickMessage* message)
{
    m_apPendingEvents.push_back(new MXInputEvent_SDLJoystickState(
        message->m_ulTimeStamp, message->m_pController, message->m_MouseState, message->m_aiCursor,
        message->m_aiScreen, message->m_afNormalized, message->m_aucKeyStates, message->m_Gamepad,
        message->m_bIsGamepad));
}

void MXInputProvider_SDLJoystick::OnControllerConnected(MXPlatform_Controller* controller)
{
    MXPlatformController_SDL* sdl = AsSDLController(controller);
    if (!sdl || sdl->GetProvider() != MX_CONTROLLER_PROVIDER_SDLJOYSTICK)
        return;
    // Without this pointer the keyboard and mouse messages from Poll would name no controller. It
    // is atomic because Poll reads it without the lock.
    if (sdl->GetDeviceKind() == MX_CONTROLLER_KIND_KEYBOARD_MOUSE)
        m_pKeyboardMouseController.store(controller);
    else if (sdl->GetDeviceKind() == MX_CONTROLLER_KIND_GAMEPAD)
    {
        const int32_t index = sdl->GetIndex();
        // An index that fits no slot ends the call before an event is queued.
        if (index < 0 || static_cast<std::size_t>(index) >= m_aGamepads.size())
            return;
        // TakeSnapshot skips a pad until this pointer is set.
        m_aGamepads[static_cast<std::size_t>(index)].m_pController = controller;
        m_aGamepads[static_cast<std::size_t>(index)].m_bAnnounced = true;
    }
    m_apPendingEvents.push_back(
        new MXInputEvent_Common_ConnectionEvent(kConnectionStampFirst, true, controller));
}

void MXInputProvider_SDLJoystick::OnControllerDisconnected(MXPlatform_Controller* controller)
{
    MXPlatformController_SDL* sdl = AsSDLController(controller);
    if (!sdl || sdl->GetProvider() != MX_CONTROLLER_PROVIDER_SDLJOYSTICK)
        return;
    if (controller == m_pKeyboardMouseController.load())
        m_pKeyboardMouseController.store(nullptr);
    if (sdl->GetDeviceKind() == MX_CONTROLLER_KIND_GAMEPAD)
    {
        const int32_t index = sdl->GetIndex();
        if (index >= 0 && static_cast<std::size_t>(index) < m_aGamepads.size())
        {
            // Stops TakeSnapshot from reading the pad, while the slot itself stays for its return.
            // With m_bAnnounced cleared, the next time the pad is opened it is announced again.
            m_aGamepads[static_cast<std::size_t>(index)].m_pController = nullptr;
            m_aGamepads[static_cast<std::size_t>(index)].m_bAnnounced = false;
        }
    }
}

void MXInstallInputProviders_SDL()
{
    // Only stores the factory; SDL is not touched until the input process runs it and the
    // constructors initialise the dispatcher. The providers are handed over as raw pointers
    // through the list.
    MXSetInputProviderFactory(
        [](MXTimeStampProvider* timeStamps, std::vector<MXInputProvider*>& providers)
        {
            providers.push_back(new MXInputProvider_SDLGameController(timeStamps));
            providers.push_back(new MXInputProvider_SDLJoystick(timeStamps));
        });
}
