/*
 * Tests the input state, the event queue and the enum and key tables without a running input
 * process. Values reach MXInputStateImpl either through its setters or through a gamepad event
 * applied directly, and the tests read them back as edge states, analog values or controller
 * slots. Edges depend on the order of calls: a change shows as pressed or released until
 * AdvanceFrame, which turns it into held or up. As numbers these states are 0 pressed, 1 held, 2
 * released, 3 up. Controllers have to be registered first to get a slot of their own.
 */
#include "Input/MXInputEvent.h"
#include "Input/MXInputProvider_SDLJoystick_Mapping.h"
#include "InputTestSupport.h"
#include "State/MXInputStateImpl.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A state with one registered gamepad. Tests that run a table of cases build a new one for each,
// so no edge or axis value carries over.
struct tPadFixture
{
    MXInputStateImpl m_State;
    MXRefPtr<MXPlatformController_SDL> m_pPad = MakeController(7, MX_CONTROLLER_KIND_GAMEPAD);
    tPadFixture() { m_State.RegisterController(m_pPad.get()); }

    void Read(const tInputGamepadState& gamepad)
    {
        MXInputEvent_SDLGameControllerState(0, m_pPad.get(), gamepad).ApplyEvent(&m_State);
    }
};
} // namespace

TEST(InputEnums, NamesAreExactAndCountValuesReadNone)
{
    EXPECT_EQ(MXFindInputEnumValue<eInputButton>("BUTTON_B"), BUTTON_B);
    // An unknown button name falls back to BUTTON_A, so the caller cannot tell a misspelt name
    // from the real one; keys have INPUTKEY_NONE for this.
    EXPECT_EQ(MXFindInputEnumValue<eInputButton>("button_b"), BUTTON_A);
    EXPECT_EQ(MXFindInputEnumValue<tInputKey>("no such key"), INPUTKEY_NONE);
    EXPECT_EQ(MXFindInputEnumValue<tInputKey>("[NONE]"), INPUTKEY_NONE);
    EXPECT_STREQ(MXEnumConverter<eInputButton>::Get().GetString(BUTTON_B), "BUTTON_B");
    // 3, 22, 15 and 161 are one past the last value of their enums and have no name of their own.
    EXPECT_STREQ(MXEnumConverter<eInputElementType>::Get().GetString(3), "[NONE]");
    EXPECT_STREQ(MXEnumConverter<eInputButton>::Get().GetString(22), "[NONE]");
    EXPECT_STREQ(MXEnumConverter<eInputAnalogControl>::Get().GetString(15), "[NONE]");
    EXPECT_STREQ(MXEnumConverter<tInputKey>::Get().GetString(0), "[NONE]");
    EXPECT_STREQ(MXEnumConverter<tInputKey>::Get().GetString(161), "[NONE]");
    // Aliases keep their own names.
    EXPECT_STREQ(MXEnumConverter<tInputKey>::Get().GetString(145), "backspace");
    EXPECT_STREQ(MXEnumConverter<tInputKey>::Get().GetString(14), "back");
    EXPECT_STREQ(MXEnumConverter<tInputKey>::Get().GetString(160), "any key");
}

TEST(InputState, ButtonEdgesAndAnyButton)
{
    tPadFixture pad;
    MXInputStateImpl& state = pad.m_State;
    const MXPlatform_Controller* c = pad.m_pPad.get();

    state.SetButton(c, BUTTON_X, true);
    EXPECT_EQ(state.GetButtonState(c, BUTTON_X), INPUTSTATE_PRESSED);
    EXPECT_EQ(state.GetButtonState(c, BUTTON_ANY), INPUTSTATE_PRESSED);
    state.AdvanceFrame();
    EXPECT_EQ(state.GetButtonState(c, BUTTON_ANY), INPUTSTATE_HELD);
    state.SetButton(c, BUTTON_X, true); // repeated state: nothing changes
    EXPECT_EQ(state.GetButtonState(c, BUTTON_X), INPUTSTATE_HELD);
    state.SetButton(c, BUTTON_X, false);
    // The stored "any" is already up, but the released button still answers for it this frame.
    EXPECT_EQ(state.GetButtonState(c, BUTTON_ANY), INPUTSTATE_RELEASED);
    state.AdvanceFrame();
    EXPECT_EQ(state.GetButtonState(c, BUTTON_X), INPUTSTATE_UP);
    EXPECT_EQ(state.GetButtonState(c, BUTTON_ANY), INPUTSTATE_UP);

    // Within one frame: press and release ends released; press, release, press ends pressed.
    state.SetButton(c, BUTTON_Y, true);
    state.SetButton(c, BUTTON_Y, false);
    EXPECT_EQ(state.GetButtonState(c, BUTTON_Y), INPUTSTATE_RELEASED);
    state.SetButton(c, BUTTON_Y, true);
    EXPECT_EQ(state.GetButtonState(c, BUTTON_Y), INPUTSTATE_PRESSED);
}

TEST(InputState, ScriptedPadReadingsGiveEdgeStates)
{
    tPadFixture pad;
    tInputGamepadState down;
    down.m_usButtons = GAMEPAD_A;
    tInputGamepadState up;
    std::vector<uint32_t> seen;
    for (const tInputGamepadState* reading :
         std::initializer_list<const tInputGamepadState*>{&down, &down, &up, &up})
    {
        pad.Read(*reading);
        seen.push_back(pad.m_State.GetButtonState(pad.m_pPad.get(), BUTTON_A));
        pad.m_State.AdvanceFrame();
    }
    // The state is read before AdvanceFrame: the first down gives 0, the second finds it aged and
    // gives 1, and the two up readings give 2 and 3.
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 1, 2, 3}));
}

TEST(InputState, SticksAndTriggersThroughDeadZones)
{
    struct tCase
    {
        int16_t m_sX, m_sY;
        float m_fX, m_fY;
    };
    // 7849 is the radius of the dead zone, and a stick right on it still reads 0. In the corner,
    // 32767 on both axes is a length of about 46340, which is cut to 1, leaving 0.7071 for each
    // axis. -32768 comes out as -1.
    const tCase sticks[] = {{7849, 0, 0.0f, 0.0f},
                            {32767, 0, 1.0f, 0.0f},
                            {32767, 32767, 0.70710677f, 0.70710677f},
                            {0, -32768, 0.0f, -1.0f}};
    for (const tCase& c : sticks)
    {
        tPadFixture pad;
        tInputGamepadState reading;
        reading.m_sThumbLX = c.m_sX;
        reading.m_sThumbLY = c.m_sY;
        pad.Read(reading);
        EXPECT_NEAR(pad.m_State.GetAnalogValue(pad.m_pPad.get(), ANALOGCONTROL_LEFT_THUMB_X), c.m_fX, 1e-4f)
            << c.m_sX;
        EXPECT_NEAR(pad.m_State.GetAnalogValue(pad.m_pPad.get(), ANALOGCONTROL_LEFT_THUMB_Y), c.m_fY, 1e-4f)
            << c.m_sY;
    }
    struct tTrigger
    {
        uint8_t m_ucValue;
        uint32_t m_ulButton;
        float m_fValue;
    };
    // The button counts as pressed from 30 on, but the analog value starts from 0 there: 31 gives
    // (31 - 30) / (255 - 30) = 1/225, and 255 gives 225/225 = 1.
    const tTrigger triggers[] = {{29, INPUTSTATE_UP, 0.0f},
                                 {30, INPUTSTATE_PRESSED, 0.0f},
                                 {31, INPUTSTATE_PRESSED, 1.0f / 225.0f},
                                 {255, INPUTSTATE_PRESSED, 1.0f}};
    for (const tTrigger& t : triggers)
    {
        tPadFixture pad;
        tInputGamepadState reading;
        reading.m_ucRightTrigger = t.m_ucValue;
        pad.Read(reading);
        EXPECT_EQ(pad.m_State.GetButtonState(pad.m_pPad.get(), BUTTON_RIGHT_TRIGGER), t.m_ulButton)
            << int(t.m_ucValue);
        EXPECT_FLOAT_EQ(pad.m_State.GetAnalogValue(pad.m_pPad.get(), ANALOGCONTROL_RIGHT_TRIGGER),
                        t.m_fValue);
    }
    EXPECT_FLOAT_EQ(MXApplyAxialDeadZone(32767, 7849), 1.0f);
    // This function does not cut off at -1: 24919 / 24918 goes slightly past it.
    EXPECT_FLOAT_EQ(MXApplyAxialDeadZone(-32768, 7849), -(32768.0f - 7849.0f) / (32767.0f - 7849.0f));
    EXPECT_FLOAT_EQ(MXApplyAxialDeadZone(7849, 7849), 0.0f);
}

TEST(InputState, ControllerTableAndSlots)
{
    MXTestLog log;
    MXInputStateImpl state;
    std::vector<MXRefPtr<MXPlatformController_SDL>> pads;
    for (uint64_t id = 1; id <= 16; ++id)
        pads.push_back(MakeController(id, MX_CONTROLLER_KIND_GAMEPAD));
    for (int i = 0; i < 15; ++i)
        state.RegisterController(pads[i].get());
    state.RegisterController(pads[0].get()); // twice: one entry
    EXPECT_TRUE(log.Contains(MX_LOG_INFO, "Controller '1' already registered at 0"));
    // Indexes 0 to 14 are taken. The sixteenth controller gets no entry; both messages appear, and
    // it answers with slot 15, which serves whoever has no entry.
    state.RegisterController(pads[15].get());
    EXPECT_TRUE(log.Contains(MX_LOG_INFO, "Register controller '16' at 15"));
    EXPECT_TRUE(log.Contains(MX_LOG_WARNING, "Cannot handle more than 16 controllers right now"));
    EXPECT_EQ(state.GetControllerSlot(pads[15].get()), 15u);
    state.RegisterController(nullptr);
    EXPECT_TRUE(log.Contains(MX_LOG_WARNING, "Cannot register nullptr controller"));

    // Input of the rejected controller lands in slot 15; a freed index is reused first.
    state.SetButton(pads[15].get(), BUTTON_B, true);
    // Null has no entry either, so it reads the same slot 15 and sees the button of controller 16.
    EXPECT_EQ(state.GetButtonState(nullptr, BUTTON_B), INPUTSTATE_PRESSED);
    state.UnregisterController(pads[3].get());
    EXPECT_TRUE(log.Contains(MX_LOG_INFO, "Unregister controller '4' from 3"));
    state.RegisterController(pads[15].get());
    EXPECT_EQ(state.GetControllerSlot(pads[15].get()), 3u);
    EXPECT_EQ(state.GetButtonState(pads[15].get(), BUTTON_B), INPUTSTATE_UP); // a fresh slot

    // Identity is the id, not the object.
    auto same = MakeController(2, MX_CONTROLLER_KIND_GAMEPAD);
    // A second object with id 2 finds the entry of pads[1].
    EXPECT_EQ(state.GetControllerSlot(same.get()), 1u);
    const size_t before = log.m_aMessages.size();
    // The temporary reference keeps the controller alive until the call has returned. An unknown
    // id is passed over without a message.
    state.UnregisterController(MakeController(99, MX_CONTROLLER_KIND_GAMEPAD).get());
    EXPECT_EQ(log.m_aMessages.size(), before);
}

TEST(InputState, KeysBelongToKeyboardsOnly)
{
    MXInputStateImpl state;
    auto keyboard = MakeController(1, MX_CONTROLLER_KIND_KEYBOARD_MOUSE);
    auto pad = MakeController(2, MX_CONTROLLER_KIND_GAMEPAD);
    state.RegisterController(keyboard.get());
    state.RegisterController(pad.get());
    // Keys set on a gamepad are dropped: they read as up and do not count as input below.
    state.SetKey(pad.get(), INPUTKEY_A, true);
    EXPECT_EQ(state.GetKeyState(pad.get(), INPUTKEY_A), INPUTSTATE_UP);
    state.SetKey(keyboard.get(), INPUTKEY_Q, true);
    EXPECT_EQ(state.GetKeyState(keyboard.get(), INPUTKEY_Q), INPUTSTATE_PRESSED);
    EXPECT_EQ(state.GetKeyState(keyboard.get(), INPUTKEY_ANY), INPUTSTATE_PRESSED);
    EXPECT_EQ(state.GetKeyStateAnyController(INPUTKEY_Q), INPUTSTATE_PRESSED);
    // Null does not mean any controller; that question has a method of its own,
    // GetKeyStateAnyController.
    EXPECT_EQ(state.GetKeyState(nullptr, INPUTKEY_Q), INPUTSTATE_UP);
    EXPECT_TRUE(state.HasInput(keyboard.get()));
    EXPECT_FALSE(state.HasInput(pad.get()));
    // Values from saved data outside the tables read as up and are never stored.
    state.SetKey(keyboard.get(), static_cast<tInputKey>(400), true);
    EXPECT_EQ(state.GetKeyState(keyboard.get(), static_cast<tInputKey>(400)), INPUTSTATE_UP);
    EXPECT_EQ(state.GetButtonState(pad.get(), static_cast<eInputButton>(-1)), INPUTSTATE_UP);
}

namespace
{
// Places the client area at (100, 50) on the desktop: the desktop point (110, 70) becomes (10,
// 20).
class tFakeWindow final : public MXInputWindow
{
public:
    bool ScreenToClient(int32_t& x, int32_t& y) const override
    {
        x -= 100;
        y -= 50;
        return true;
    }
    bool IsFullscreen() const override { return m_bFullscreen; }
    bool m_bFullscreen = false;
};
} // namespace

TEST(InputState, MousePositionConvertsOnlyTheDesktopPosition)
{
    MXInputStateImpl state;
    float none[2];
    EXPECT_FALSE(state.GetMousePosition(none, nullptr, false));
    auto keyboard = MakeController(1, MX_CONTROLLER_KIND_KEYBOARD_MOUSE);
    state.RegisterController(keyboard.get());
    state.SetAnalogValue(keyboard.get(), ANALOGCONTROL_ABS_MOUSE_X, 10.0f, false);
    state.SetAnalogValue(keyboard.get(), ANALOGCONTROL_ABS_MOUSE_Y, 20.0f, false);
    state.SetAnalogValue(keyboard.get(), ANALOGCONTROL_DESKTOP_MOUSE_X, 110.0f, false);
    state.SetAnalogValue(keyboard.get(), ANALOGCONTROL_DESKTOP_MOUSE_Y, 70.0f, false);
    tFakeWindow window;
    float out[2];
    // Had the absolute position been converted too, it would come out as (-90, -30).
    ASSERT_TRUE(state.GetMousePosition(out, &window, false));
    EXPECT_EQ(out[0], 10.0f);
    EXPECT_EQ(out[1], 20.0f);
    ASSERT_TRUE(state.GetMousePosition(out, &window, true));
    EXPECT_EQ(out[0], 10.0f);
    EXPECT_EQ(out[1], 20.0f);
    // In fullscreen the conversion is left out, so x stays 110 rather than 10.
    window.m_bFullscreen = true;
    ASSERT_TRUE(state.GetMousePosition(out, &window, true));
    EXPECT_EQ(out[0], 110.0f);
}

TEST(InputEventQueue, SortsByUnsignedStamp)
{
    MXInputEventQueueImpl queue;
    auto pad = MakeController(1, MX_CONTROLLER_KIND_GAMEPAD);
    // As signed numbers 0x80000000 and 0xFFFFFFFF are negative and would sort before 0. The order
    // in which the stamps are added is neither sorted nor reversed.
    for (uint32_t stamp : {0xFFFFFFFFu, 5u, 0u, 0x80000000u})
        queue.AddEvent(new MXInputEvent_Common_ConnectionEvent(stamp, true, pad.get()));
    queue.Sort();
    std::vector<uint32_t> order;
    for (uint32_t i = 0; i < queue.GetEventCount(); ++i)
        order.push_back(queue.GetEvent(i)->GetTimeStamp());
    EXPECT_EQ(order, (std::vector<uint32_t>{0u, 5u, 0x80000000u, 0xFFFFFFFFu}));
    queue.Clear();
    EXPECT_EQ(queue.GetEventCount(), 0u);
}

TEST(InputKeys, CodesVirtualKeysAndNames)
{
    struct tCode
    {
        int32_t m_iKey;
        uint8_t m_ucCode;
    };
    // Key 83 still has its own number as code (0x53), but 84 differs (0x56 is 86), so a code
    // cannot be taken from the number. 160, any key, answers with 0x39, the code DirectInput gives
    // to space.
    for (const tCode& c : {tCode{1, 0x01}, {83, 0x53}, {84, 0x56}, {144, 0xED}, {152, 0xB5}, {160, 0x39}})
        EXPECT_EQ(MXInputKeyMapping::MapKeyToDIK(c.m_iKey), c.m_ucCode) << c.m_iKey;
    // Here an invalid key is answered with -1, while MapKeyToDIK ends the process for it.
    for (int32_t key : {0, 161, 162, 4000, -5})
        EXPECT_EQ(MXInputKeyMapping::GetVirtualKey(key), -1) << key;
    EXPECT_EQ(MXInputKeyMapping::GetVirtualKey(INPUTKEY_Q), 'Q');
    EXPECT_EQ(MXInputKeyMapping::GetVirtualKey(121), -1); // extended codes have no virtual key

    struct tName
    {
        int32_t m_iKey;
        const char* m_szName;
    };
    const tName names[] = {{0, "str_none"},
                           {42, "str_shift_left"},
                           {145, "str_backspace"},
                           {14, "str_backspace"},
                           {117, "str_print"},
                           {160, "str_any_key"},
                           {59, "str_F1"},
                           {161, ""},
                           {162, ""},
                           {100000, ""},
                           {-1, ""},
                           {16, "Q"},
                           {2, "1"},
                           {39, ";"}};
    std::string text;
    for (const tName& n : names)
    {
        MXInputKeyMapping::GetKeyNameId(n.m_iKey, text);
        // An empty text means the key has no string id, and the character on the US layout stands
        // in: 16 gives Q. The range check has to come before MapKeyToDIK, which is fatal outside 1
        // to 160. Since text is reused, GetKeyNameId must also empty it: 161 comes right after
        // str_F1.
        if (text.empty() && n.m_iKey > 0 && n.m_iKey < INPUTKEY_COUNT)
            text.assign(1, MXInputKeyMapping::GetUSLayoutCharacter(MXInputKeyMapping::MapKeyToDIK(n.m_iKey)));
        EXPECT_EQ(text, n.m_szName) << n.m_iKey;
    }
    // No character on the layout: a one-character string holding 0.
    EXPECT_EQ(MXInputKeyMapping::GetUSLayoutCharacter(MXInputKeyMapping::MapKeyToDIK(69)), '\0');
}

// EXPECT_DEATH runs its call in a child process, so the fatal error does not end the test program.
// GoogleTest runs suites whose names end in DeathTest before the others.
TEST(InputKeysDeathTest, OutOfRangeCodeLookupIsFatal)
{
    EXPECT_DEATH(MXInputKeyMapping::MapKeyToDIK(0), "Invalid input key specified");
    EXPECT_DEATH(MXInputKeyMapping::MapKeyToDIK(161), "Invalid input key specified");
}
