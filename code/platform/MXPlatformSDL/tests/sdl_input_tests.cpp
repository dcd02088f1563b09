/*
 * Feeds made-up SDL events and virtual pads through the SDL input providers and checks what the
 * game would read from them. A typical fixture test queues events or scripts a pad, runs some
 * frames by hand and then looks at the input state; the extra frames are needed because input
 * reaches the game later than the poll that read it. States that last a single frame are sampled
 * by a receiver during the frame. The tests at the end do without the fixture and call the cursor
 * and hat maths or the event dispatcher directly. The event queue and the dispatcher are shared by
 * the process, so leftovers are drained and dispatcher listeners removed.
 */
#include "Input/MXInputReceiver.h"
#include "SDLInputTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace
{
void PushEvent(SDL_Event event)
{
    // SDL returns 1 for a queued event, 0 for a filtered one and a negative value on error, so a
    // filtered event fails here too. A failure leaves this helper but does not stop the calling
    // test.
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void PushFocus(SDL_Window* window, bool gained)
{
    // This queues the notice alone; the hidden window does not gain or lose the real focus.
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    event.window.windowID = SDL_GetWindowID(window);
    PushEvent(event);
}

void PushKey(SDL_Scancode scancode, bool down)
{
    // The window id and the key symbol stay zero, so the results rest on the scancode and the
    // state.
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = scancode;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    PushEvent(event);
}

void PushMotion(SDL_Window* window, int32_t x, int32_t y, int32_t dx, int32_t dy)
{
    // Position and movement are separate fields and nothing ties them together, so a test can
    // check the absolute and the relative readings independently.
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SDL_GetWindowID(window);
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    PushEvent(event);
}
} // namespace

TEST_F(SDLInputTest, AVirtualControllerConnectsReadsAndKeepsItsSlot)
{
    Frame(2); // the first collection announces all four slots, none attached
    // This first notice of an empty slot is the baseline for the disconnect counts further down.
    EXPECT_EQ(m_Callback.Count(MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER, 0, false), 1);
    EXPECT_TRUE(Registered(MX_CONTROLLER_KIND_GAMEPAD).empty());

    const int32_t device = AttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, 15, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(device));
    SDL_Joystick* joystick = SDL_JoystickOpen(device); // the test's own handle, to script the pad
    ASSERT_NE(joystick, nullptr);
    Frame(4);
    EXPECT_EQ(m_Callback.Count(MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER, 0, true), 1);
    auto pads = Registered(MX_CONTROLLER_KIND_GAMEPAD);
    ASSERT_EQ(pads.size(), 1u);
    const uint64_t id = pads[0]->GetId();
    MXInputState* state = m_pProcess->GetInputState();

    // SDL's y grows downwards: full deflection up and right reads (0.7071, 0.7071).
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    std::vector<uint32_t> edges;
    // The button goes down before the first of these six frames and up before the fifth, so the
    // samples span the press, the hold and the release.
    for (int i = 0; i < 6; ++i)
    {
        if (i == 4)
            SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 0);
        Frame();
        edges.push_back(state->GetButtonState(pads[0].get(), BUTTON_A));
    }
    // Edges as the receiver sees them before the frame ends: set in frame 3 (two frames of pipeline).
    EXPECT_EQ(edges.back(), INPUTSTATE_UP);
    // Looks for the hold anywhere in the samples, so the test does not depend on the exact frame
    // in which it starts.
    EXPECT_NE(std::find(edges.begin(), edges.end(), INPUTSTATE_HELD), edges.end());
    // Both axes at full deflection make a vector of length 1.4142. Brought back to length 1, each
    // part is 1 / 1.4142 = 0.7071, so the stick is limited to a circle and not axis by axis.
    EXPECT_NEAR(state->GetAnalogValue(pads[0].get(), ANALOGCONTROL_LEFT_THUMB_X), 0.7071f, 1e-3f);
    EXPECT_NEAR(state->GetAnalogValue(pads[0].get(), ANALOGCONTROL_LEFT_THUMB_Y), 0.7071f, 1e-3f);
    EXPECT_EQ(state->GetButtonState(pads[0].get(), BUTTON_LEFT_TRIGGER), INPUTSTATE_UP);

    // Unplugging unregisters it; plugging it back in takes the same slot and controller.
    SDL_JoystickClose(joystick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
    Frame(3);
    EXPECT_TRUE(Registered(MX_CONTROLLER_KIND_GAMEPAD).empty());
    // One from the announcement of the empty slot and one from the unplugging.
    EXPECT_EQ(m_Callback.Count(MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER, 0, false), 2);
    const int32_t again = AttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, 15, 0);
    ASSERT_GE(again, 0);
    Frame(3);
    pads = Registered(MX_CONTROLLER_KIND_GAMEPAD);
    ASSERT_EQ(pads.size(), 1u);
    EXPECT_EQ(pads[0]->GetId(), id);
    // One notice each way, both about the same controller.
    EXPECT_EQ(m_Callback.Count(MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER, 0, true), 2);
    EXPECT_EQ(m_Callback.Count(MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER, 0, false), 2);
    // Even the notice sent before any pad was attached must carry this id: the controller belongs
    // to the slot, not to the device in it.
    for (const MXCountingCallback::tEntry& entry : m_Callback.m_aEntries)
    {
        if (entry.m_iProvider == MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER && entry.m_iIndex == 0)
        {
            EXPECT_EQ(entry.m_uqId, id);
        }
    }
    // SDL gives a re-attached device a new instance id, so the test asks for a valid one and not
    // for a fixed number; -1 marks an empty slot.
    EXPECT_GE(GameControllers()->GetSlotInstance(0), 0);
    EXPECT_EQ(GameControllers()->GetSlotInstance(1), -1);
}

// The light a pad was asked to show reaches the pad once, at its provider's next refresh; of colours asked
// for between two refreshes only the last.
TEST_F(SDLInputTest, APadShowsTheLightColourItWasAskedForOnce)
{
    // SDL takes a plain function pointer, so the lambda below cannot capture and needs a static to
    // write to. The static survives a repeated run in the same process, hence the clear.
    static std::vector<uint32_t> s_aLights;
    s_aLights.clear();
    const auto recordLight = [](void*, Uint8 red, Uint8 green, Uint8 blue)
    {
        // Packs the colour as 0xRRGGBB: (255, 204, 0) becomes 0xFFCC00.
        s_aLights.push_back((uint32_t(red) << 16) | (uint32_t(green) << 8) | blue);
        // Zero tells SDL that the light was set.
        return 0;
    };
    const int32_t device =
        AttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, 15, 0, recordLight);
    ASSERT_GE(device, 0) << SDL_GetError();
    Frame(4);
    auto pads = Registered(MX_CONTROLLER_KIND_GAMEPAD);
    ASSERT_EQ(pads.size(), 1u);
    pads[0]->SetLightColor(255, 204, 0);
    Frame();
    // A second frame with no new request would expose a colour that is sent again.
    Frame();
    // The list was not cleared after the pad connected, so an exact match also rules out a colour
    // sent during connection.
    EXPECT_EQ(s_aLights, std::vector<uint32_t>{0xFFCC00});
    pads[0]->SetLightColor(0, 153, 255);
    pads[0]->SetLightColor(255, 0, 0);
    // Both requests fall between two refreshes, so 0x0099FF must not show up in the list.
    Frame();
    EXPECT_EQ(s_aLights, (std::vector<uint32_t>{0xFFCC00, 0xFF0000})) << "only the last colour asked for";
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
    Frame(3);
}

// A stick that SDL has no game controller mapping for must still reach the game as a gamepad, with
// its hat as the d-pad and its Z axis as the two triggers.
TEST_F(SDLInputTest, AVirtualJoystickArrivesInGamepadForm)
{
    m_pWindow = SDL_CreateWindow("input", 0, 0, 320, 200, SDL_WINDOW_HIDDEN);
    ASSERT_NE(m_pWindow, nullptr) << SDL_GetError();
    PushFocus(m_pWindow, true); // pads are read while a window of ours has the focus
    const int32_t device = AttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 5, 10, 1);
    ASSERT_GE(device, 0) << SDL_GetError();
    // If SDL took the device for a game controller, the test would not exercise the joystick
    // provider.
    ASSERT_FALSE(SDL_IsGameController(device));
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr);
    // One hat position stands for two directions, so both up and right have to read as down while
    // the opposite direction stays up.
    SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_RIGHTUP);
    SDL_JoystickSetVirtualAxis(joystick, 0, 32767);  // X
    SDL_JoystickSetVirtualAxis(joystick, 2, -32768); // Z: the right trigger
    SDL_JoystickSetVirtualAxis(joystick, 3, 0);
    SDL_JoystickSetVirtualButton(joystick, 1, 1); // B
    Frame(5);
    auto pads = Registered(MX_CONTROLLER_KIND_GAMEPAD);
    ASSERT_EQ(pads.size(), 1u);
    MXInputState* state = m_pProcess->GetInputState();
    EXPECT_TRUE(MXIsInputStateDown(state->GetButtonState(pads[0].get(), BUTTON_DPAD_UP)));
    EXPECT_TRUE(MXIsInputStateDown(state->GetButtonState(pads[0].get(), BUTTON_DPAD_RIGHT)));
    EXPECT_FALSE(MXIsInputStateDown(state->GetButtonState(pads[0].get(), BUTTON_DPAD_DOWN)));
    EXPECT_TRUE(MXIsInputStateDown(state->GetButtonState(pads[0].get(), BUTTON_B)));
    EXPECT_TRUE(MXIsInputStateDown(state->GetButtonState(pads[0].get(), BUTTON_RIGHT_TRIGGER)));
    EXPECT_FALSE(MXIsInputStateDown(state->GetButtonState(pads[0].get(), BUTTON_LEFT_TRIGGER)));
    // With Y at rest, full X keeps its whole length of 1, unlike the diagonal in the game
    // controller test.
    EXPECT_FLOAT_EQ(state->GetAnalogValue(pads[0].get(), ANALOGCONTROL_LEFT_THUMB_X), 1.0f);
    // A centred Z axis presses neither trigger, not only at exactly one value.
    SDL_JoystickSetVirtualAxis(joystick, 2, 1200);
    // 1200 of 32767 is about 4 % of the travel, which must still count as centred.
    Frame(3);
    EXPECT_FALSE(MXIsInputStateDown(state->GetButtonState(pads[0].get(), BUTTON_RIGHT_TRIGGER)));
    EXPECT_FALSE(MXIsInputStateDown(state->GetButtonState(pads[0].get(), BUTTON_LEFT_TRIGGER)));

    // Re-plugged, it returns in its slot as the same controller.
    SDL_JoystickClose(joystick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
    Frame(3);
    ASSERT_GE(AttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 5, 10, 1), 0);
    Frame(3);
    // A device put into a new slot instead of its old one would make this 2.
    EXPECT_EQ(Joysticks()->GetGamepadSlotCount(), 1u);
    auto back = Registered(MX_CONTROLLER_KIND_GAMEPAD);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->GetId(), pads[0]->GetId());
}

TEST_F(SDLInputTest, KeyboardFollowsTheFocus)
{
    m_pWindow = SDL_CreateWindow("input", 0, 0, 320, 200, SDL_WINDOW_HIDDEN);
    ASSERT_NE(m_pWindow, nullptr) << SDL_GetError();
    // The keyboard is registered by this frame. It runs before the receiver exists, so the samples
    // below start with the frames under test.
    Frame();
    auto keyboards = Registered(MX_CONTROLLER_KIND_KEYBOARD_MOUSE);
    ASSERT_EQ(keyboards.size(), 1u);
    MXPlatform_Controller* keyboard = keyboards[0].get();
    MXInputState* state = m_pProcess->GetInputState();

    // What the game sees of key 30 ("a") while each frame's input is handed over.
    struct tReceiver final : MXInputReceiver
    {
        tReceiver() { MXInstallInputReceiver(this); }
        bool HandleInput(MXInputState* input) override
        {
            // Sampled during the hand-over because a press edge lasts one frame and would be gone
            // when the state is read after several frames.
            m_aulSeen.push_back(input->GetKeyStateAnyController(INPUTKEY_A));
            return true;
        }
        std::vector<uint32_t> m_aulSeen;
    } receiver;
    // The focus has to be queued ahead of the keys: events are delivered in order, and keys that
    // arrive without the focus read as up.
    PushFocus(m_pWindow, true);
    PushKey(SDL_SCANCODE_A, true);
    PushKey(SDL_SCANCODE_BACKSPACE, true);
    PushMotion(m_pWindow, 160, 50, 4, -2);
    Frame(3);
    // The first frame still hands over the state from before the events, the second shows the
    // press and the third the hold.
    EXPECT_EQ(receiver.m_aulSeen, (std::vector<uint32_t>{3, 0, 1})); // read by the poll of frame 1
    // Two names for the same key must give the same state.
    EXPECT_EQ(state->GetKeyState(keyboard, INPUTKEY_BACKSPACE), state->GetKeyState(keyboard, INPUTKEY_BACK));
    EXPECT_TRUE(MXIsInputStateDown(state->GetKeyState(keyboard, INPUTKEY_BACK)));
    EXPECT_EQ(state->GetAnalogValue(keyboard, ANALOGCONTROL_ABS_MOUSE_X), 160.0f);
    // Here 4 counts to the right read as 0.5 and 2 counts upwards as +0.25: one eighth per count,
    // with y turned round because SDL's y grows downwards.
    EXPECT_FLOAT_EQ(state->GetAnalogValue(keyboard, ANALOGCONTROL_REL_MOUSE_X), 0.5f);
    EXPECT_FLOAT_EQ(state->GetAnalogValue(keyboard, ANALOGCONTROL_REL_MOUSE_Y), 0.25f);

    // Without the focus keys read up and motion is 0, but the desktop position is still reported.
    PushFocus(m_pWindow, false);
    PushKey(SDL_SCANCODE_S, true);
    PushMotion(m_pWindow, 170, 60, 10, 10);
    Frame(3);
    // No release of A was queued; losing the focus alone has to let the key go.
    EXPECT_EQ(state->GetKeyState(keyboard, INPUTKEY_A), INPUTSTATE_UP);
    EXPECT_EQ(state->GetAnalogValue(keyboard, ANALOGCONTROL_MOUSE_X), 0.0f);
    int32_t x = 0;
    int32_t y = 0;
    SDL_GetWindowPosition(m_pWindow, &x, &y);
    // The desktop position is the window's origin plus the position inside it. The origin is asked
    // from SDL, since the window need not lie exactly where it was requested.
    EXPECT_EQ(state->GetAnalogValue(keyboard, ANALOGCONTROL_DESKTOP_MOUSE_X), static_cast<float>(x + 170));
    EXPECT_EQ(state->GetAnalogValue(keyboard, ANALOGCONTROL_ABS_MOUSE_X), 0.0f);
}

// At a low frame rate a tap or a click often begins and ends between two frames: it still reads as a
// press, and its release follows a frame later.
TEST_F(SDLInputTest, APressAndReleaseBetweenTwoFramesReadsAsAPress)
{
    m_pWindow = SDL_CreateWindow("input", 0, 0, 320, 200, SDL_WINDOW_HIDDEN);
    ASSERT_NE(m_pWindow, nullptr) << SDL_GetError();
    Frame();
    struct tReceiver final : MXInputReceiver
    {
        tReceiver() { MXInstallInputReceiver(this); }
        bool HandleInput(MXInputState* input) override
        {
            m_aulKey.push_back(input->GetKeyStateAnyController(INPUTKEY_A));
            std::vector<MXRefPtr<MXPlatform_Controller>> controllers;
            input->GetControllers(controllers);
            // Stays up when no keyboard and mouse controller is registered in that frame, so each
            // frame still adds one sample to both lists.
            uint32_t button = INPUTSTATE_UP;
            for (auto& controller : controllers)
            {
                if (controller->GetDeviceKind() == MX_CONTROLLER_KIND_KEYBOARD_MOUSE)
                    button = input->GetButtonState(controller.get(), BUTTON_LMB);
            }
            m_aulButton.push_back(button);
            return true;
        }
        std::vector<uint32_t> m_aulKey;
        std::vector<uint32_t> m_aulButton;
    } receiver;
    PushFocus(m_pWindow, true);
    // The focus gets a frame of its own, which adds the first of the five samples expected below.
    Frame();
    auto pushButton = [this](bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = SDL_GetWindowID(m_pWindow);
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = 10;
        event.button.y = 10;
        PushEvent(event);
    };
    // Press and release are both queued before a frame runs, so a single poll takes in the whole
    // tap. A provider that kept just the final state of the key would miss it.
    PushKey(SDL_SCANCODE_A, true);
    PushKey(SDL_SCANCODE_A, false);
    pushButton(true);
    pushButton(false);
    Frame(4);
    // Frame 1 took the focus; the tap is read by the next poll and reaches the game a frame later.
    const std::vector<uint32_t> expected{INPUTSTATE_UP, INPUTSTATE_UP, INPUTSTATE_PRESSED,
                                         INPUTSTATE_RELEASED, INPUTSTATE_UP};
    // One poll read both events, yet the game gets the press in the third sample and the release
    // in the fourth. The mouse button has to follow the same course as the key.
    EXPECT_EQ(receiver.m_aulKey, expected);
    EXPECT_EQ(receiver.m_aulButton, expected);

    // A tap spans no more than its own frame: a press held across frames is still seen as held.
    receiver.m_aulKey.clear();
    PushKey(SDL_SCANCODE_A, true);
    Frame(3);
    PushKey(SDL_SCANCODE_A, false);
    Frame(3);
    // Three polls see the key down and the next three see it up. Shifted by the one frame of
    // delay, that gives up, pressed, held, held, released, up.
    EXPECT_EQ(receiver.m_aulKey,
              (std::vector<uint32_t>{INPUTSTATE_UP, INPUTSTATE_PRESSED, INPUTSTATE_HELD, INPUTSTATE_HELD,
                                     INPUTSTATE_RELEASED, INPUTSTATE_UP}));
}

TEST_F(SDLInputTest, KeyNamesComeFromTheTablesAndTheLayout)
{
    std::string name;
    // This key yields a string id instead of a character, while the two below yield the character
    // on the key.
    EXPECT_EQ(m_pProcess->GetKeyName(42, name), "str_shift_left");
    EXPECT_EQ(m_pProcess->GetKeyName(16, name), "Q");
    EXPECT_EQ(m_pProcess->GetKeyName(2, name), "1");
    // The buffer still holds "1" from the call before, so a code without a name must come back
    // empty and not as the previous name.
    EXPECT_EQ(m_pProcess->GetKeyName(500, name), "");
}

TEST(SDLInputMath, FullscreenCursorScalesToTheMode)
{
    int32_t cursor[2];
    float normalized[2];
    // 1280 of 2560 and 720 of 1440 are both one half, which in a 1280 x 720 mode gives 640 and
    // 360.
    MXComputeFullscreenCursor(1280, 720, 2560, 1440, 1280, 720, cursor, normalized);
    EXPECT_EQ(cursor[0], 640);
    EXPECT_EQ(cursor[1], 360);
    EXPECT_FLOAT_EQ(normalized[0], 0.5f);
    EXPECT_FLOAT_EQ(normalized[1], 0.5f);
    MXComputeFullscreenCursor(10, 10, 0, 0, 1280, 720, cursor, normalized); // no display: no division by zero
    // The array still holds 640 from the first call, so a zero shows that the call did write a
    // result.
    EXPECT_EQ(cursor[0], 0);

    struct tHat
    {
        uint8_t m_ucHat;
        uint16_t m_usBits;
    };
    // Up is 0x1, down 0x2, left 0x4 and right 0x8, and a diagonal is the sum of its two: right and
    // up give 0x8 + 0x1 = 0x9, left and down 0x4 + 0x2 = 0x6.
    for (const tHat& h : {tHat{SDL_HAT_CENTERED, 0},
                          {SDL_HAT_UP, 0x1},
                          {SDL_HAT_RIGHTUP, 0x9},
                          {SDL_HAT_RIGHTDOWN, 0xA},
                          {SDL_HAT_LEFTUP, 0x5},
                          {SDL_HAT_LEFTDOWN, 0x6}})
        EXPECT_EQ(MXHatToDpad(h.m_ucHat), h.m_usBits) << int(h.m_ucHat);
}

TEST(SDLEventDispatcher, ListenersGetEventsInOrderOnlyOnTheMainThread)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    MXSDLEventDispatcher& dispatcher = MXSDLEventDispatcher::Get();
    dispatcher.Initialize();
    // Empties the queue before the listener is added, so nothing left by an earlier test reaches
    // it.
    dispatcher.Pump();
    struct tListener final : MXSDLEventListener
    {
        void OnSDLEvent(const SDL_Event& event) override
        {
            // SDL may add events of its own to the same pump, so all but the user events are
            // passed over.
            if (event.type == SDL_USEREVENT)
                m_aiCodes.push_back(event.user.code);
        }
        std::vector<int32_t> m_aiCodes;
    } listener;
    dispatcher.AddListener(&listener);
    for (int32_t code : {1, 2, 3})
    {
        SDL_Event event{};
        event.type = SDL_USEREVENT;
        event.user.code = code;
        SDL_PushEvent(&event);
    }
    dispatcher.Pump();
    // The dispatcher keeps the bare address of this local object, so it must be removed before the
    // test returns.
    dispatcher.RemoveListener(&listener);
    EXPECT_EQ(listener.m_aiCodes, (std::vector<int32_t>{1, 2, 3}));
    // The statement runs in a child process, because the fatal error ends the process it happens
    // in. The new thread has another id than the one stored at initialisation, which is what sets
    // the error off.
    EXPECT_DEATH(std::thread([&] { dispatcher.Pump(); }).join(),
                 "must be pumped on the thread that initialised SDL");
}

// A suite of its own, so a process of its own: nothing has started the pads before it.
TEST(SDLPadStartTest, PadsStartWithTheSecondFramesPumpAndAPadAlreadyThereArrives)
{
    struct tListener final : MXSDLEventListener
    {
        int32_t m_iAdded = 0;
        void OnSDLEvent(const SDL_Event& event) override
        {
            m_iAdded += event.type == SDL_CONTROLLERDEVICEADDED;
        }
    } listener;
    MXSDLEventDispatcher& dispatcher = MXSDLEventDispatcher::Get();
    // Started pads stay started for the life of the process, so the test cannot bring back the
    // state it needs and skips itself.
    if (dispatcher.ArePadsStarted())
        GTEST_SKIP() << "an earlier test of this process started the pads";
    dispatcher.Initialize();
    dispatcher.AddListener(&listener);
    constexpr Uint32 kPads = SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;

    // The first caller becomes the client whose pumps count as frames; calls by another one would
    // be ignored. This pump is number one, so the pads stay off.
    dispatcher.PumpFor(&listener);
    EXPECT_FALSE(dispatcher.ArePadsStarted());
    EXPECT_EQ(SDL_WasInit(kPads), 0u);
    // Plugged in before the pads start.
    ASSERT_GE(SDLInputTest::AttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, 15, 0),
              0)
        << SDL_GetError();
    // The second pump starts the pads before it polls, so the arrival that SDL queues for a pad
    // already present is delivered within this same call.
    dispatcher.PumpFor(&listener);
    EXPECT_TRUE(dispatcher.ArePadsStarted());
    EXPECT_EQ(SDL_WasInit(kPads), kPads);
    EXPECT_EQ(listener.m_iAdded, 1);
    dispatcher.PumpFor(&listener);
    // Neither a further pump nor the start itself may announce the same pad twice.
    EXPECT_EQ(listener.m_iAdded, 1);

    // This also gives up the listener's place as the pumping client, so a later caller can take
    // it.
    dispatcher.RemoveListener(&listener);
    SDL_JoystickDetachVirtual(0);
}
