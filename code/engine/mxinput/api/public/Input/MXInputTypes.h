// The raw input elements: element kinds, gamepad and mouse buttons, analog controls and keyboard keys. The
// values index the input state's arrays and are stored in translator configurations and saved settings, so
// they never change; the names are what data files and editors use.
//
// Keys follow the DirectInput keyboard code order: 1-83 equal their code, 84-144 take the remaining codes
// in ascending order, 145-159 are second names of keys already listed and 160 is "any key".
#pragma once

#include "Foundation/MXEnumConverter.h"

#include <cstdint>

// Says in which numbering an element's value is to be read, since the three enums below overlap.
// The value 5 is BUTTON_LEFT_TRIGGER as a button, the key named "4" as a key and
// ANALOGCONTROL_RIGHT_THUMB_Y as an analog control, so a value means nothing without its element
// type.
enum eInputElementType : int32_t
{
    INPUTELEMENT_BUTTON = 0,
    INPUTELEMENT_KEY = 1,
    INPUTELEMENT_ANALOG = 2,
    // Not an element kind but the exclusive upper bound for the range check and the name table
    // below. The same holds for the COUNT entries of the other enums; a new entry has to go before
    // it and needs its own AddString line.
    INPUTELEMENT_COUNT = 3,
};

// Pad and mouse buttons share one numbering: 0-15 belong to the pad, 16-19 to the mouse.
enum eInputButton : int32_t
{
    // Zero is a real button here, unlike key 0, so a zero-filled button field means A and not
    // "unbound"; BUTTON_NONE is the value for that.
    BUTTON_A = 0,
    BUTTON_B = 1,
    BUTTON_X = 2,
    BUTTON_Y = 3,
    BUTTON_LEFT_SHOULDER = 4,
    // The triggers exist twice: as buttons 5 and 7 here, with up and down states, and as analog
    // controls 0 and 1, with a value.
    BUTTON_LEFT_TRIGGER = 5,
    BUTTON_RIGHT_SHOULDER = 6,
    BUTTON_RIGHT_TRIGGER = 7,
    BUTTON_LEFT_THUMB = 8,
    BUTTON_RIGHT_THUMB = 9,
    BUTTON_START = 10,
    BUTTON_BACK = 11,
    BUTTON_DPAD_UP = 12,
    BUTTON_DPAD_DOWN = 13,
    BUTTON_DPAD_LEFT = 14,
    BUTTON_DPAD_RIGHT = 15,
    BUTTON_LMB = 16,
    BUTTON_RMB = 17,
    BUTTON_WHEEL = 18,
    BUTTON_MB4 = 19,
    BUTTON_ANY = 20,  // any of 0-19
    // Lies below BUTTON_COUNT, so it passes MXIsValidInputButton and can index an array of
    // BUTTON_COUNT entries like a real button.
    BUTTON_NONE = 21, // never set
    BUTTON_COUNT = 22,
};

// Controls 0-5 are the pad's triggers and sticks, 6-14 the mouse. The mouse position appears in
// several coordinate systems, each as an X and Y pair with X first.
enum eInputAnalogControl : int32_t
{
    ANALOGCONTROL_LEFT_TRIGGER = 0,
    ANALOGCONTROL_RIGHT_TRIGGER = 1,
    ANALOGCONTROL_LEFT_THUMB_X = 2,
    ANALOGCONTROL_LEFT_THUMB_Y = 3, // positive up
    ANALOGCONTROL_RIGHT_THUMB_X = 4,
    ANALOGCONTROL_RIGHT_THUMB_Y = 5,
    ANALOGCONTROL_MOUSE_X = 6, // movement of the poll
    ANALOGCONTROL_MOUSE_Y = 7,
    ANALOGCONTROL_MOUSE_WHEEL = 8,
    ANALOGCONTROL_ABS_MOUSE_X = 9, // window client coordinates
    ANALOGCONTROL_ABS_MOUSE_Y = 10,
    ANALOGCONTROL_REL_MOUSE_X = 11, // relative to the window size
    ANALOGCONTROL_REL_MOUSE_Y = 12,
    ANALOGCONTROL_DESKTOP_MOUSE_X = 13, // screen coordinates plus the cursor offset
    ANALOGCONTROL_DESKTOP_MOUSE_Y = 14,
    ANALOGCONTROL_COUNT = 15,
};

// Keyboard keys 0-160; only the values that code names are listed.
enum tInputKey : int32_t
{
    // Has no entry in the name table below, so looking up an unknown key name yields this same
    // value.
    INPUTKEY_NONE = 0,
    INPUTKEY_ESCAPE = 1,
    INPUTKEY_BACK = 14,
    INPUTKEY_Q = 16,
    INPUTKEY_A = 30,
    INPUTKEY_LEFT_SHIFT = 42,
    INPUTKEY_SPACE = 57,
    // Marks where the second names begin and is no key of its own, which is why it shares 145 with
    // INPUTKEY_BACKSPACE. A key number at or above it, 160 aside, stands for a key that also has a
    // lower number: 145 "backspace" is 14 "back".
    INPUTKEY_FIRST_ALIAS = 145,
    INPUTKEY_BACKSPACE = 145,
    // Sits inside the valid range, directly after the last second name, so range checks let it
    // through as they do a real key.
    INPUTKEY_ANY = 160,
    INPUTKEY_COUNT = 161,
};

// Element states of buttons and keys in the input state.
inline constexpr uint32_t INPUTSTATE_PRESSED = 0;  // pressed this frame
// These numbers run opposite to the COMMANDSTATE values of the translators, where 3 is pressed and
// 0 is up. Here 0 is pressed and 3 is up, so the two kinds must not be compared with each other.
inline constexpr uint32_t INPUTSTATE_HELD = 1;     // down since an earlier frame
inline constexpr uint32_t INPUTSTATE_RELEASED = 2; // released this frame
// Up is not zero: zero-filled storage would read as every element just pressed, so element states
// have to be set to this value explicitly.
inline constexpr uint32_t INPUTSTATE_UP = 3;

// Depends on the order of the constants above: the two down states are 0 and 1, so one comparison
// covers both. Pressed (0) and held (1) give true, released (2) and up (3) give false; renumbering
// the states would break it.
inline constexpr bool MXIsInputStateDown(uint32_t state)
{
    return state <= INPUTSTATE_HELD;
}

// Values read from configurations and saves are checked with these before they index anything.
inline constexpr bool MXIsValidInputElementType(int32_t value)
{
    // The parameter is signed so that negative numbers, such as -1 for "none", fail the first
    // comparison instead of turning into large indices. 0 to 2 pass, 3 fails.
    return value >= 0 && value < INPUTELEMENT_COUNT;
}
// Accepts the two pseudo-buttons as well: 20 (any) and 21 (none) pass, 22 fails. A caller that
// needs a physical button has to exclude them itself.
inline constexpr bool MXIsValidInputButton(int32_t value)
{
    return value >= 0 && value < BUTTON_COUNT;
}
inline constexpr bool MXIsValidAnalogControl(int32_t value)
{
    return value >= 0 && value < ANALOGCONTROL_COUNT;
}
// Tells only that the number can index a key array. It accepts 0 (none), the second names 145-159
// and 160 (any key), so it is wider than what MXInputKeyMapping::MapKeyToDIK takes: that is fatal
// for 0, which passes here.
inline constexpr bool MXIsValidInputKey(int32_t value)
{
    return value >= 0 && value < INPUTKEY_COUNT;
}

// Specializations of this template give an enum its entry count and its names.
// MXFindInputEnumValue uses kCount as the bound for the values it returns, so the count and the
// table must be kept in step with the enum.
template <> struct MXEnumDeclaration<eInputElementType>
{
    static constexpr int32_t kCount = INPUTELEMENT_COUNT;
    static void Declare(MXEnumConverterBase& table)
    {
        table.AddString(INPUTELEMENT_BUTTON, "button");
        table.AddString(INPUTELEMENT_KEY, "key");
        table.AddString(INPUTELEMENT_ANALOG, "analog");
    }
};

template <> struct MXEnumDeclaration<eInputButton>
{
    static constexpr int32_t kCount = BUTTON_COUNT;
    // The strings repeat the enumerator names letter for letter. Renaming an enumerator must leave
    // its string alone, because data files refer to the string.
    static void Declare(MXEnumConverterBase& table)
    {
        table.AddString(BUTTON_A, "BUTTON_A");
        table.AddString(BUTTON_B, "BUTTON_B");
        table.AddString(BUTTON_X, "BUTTON_X");
        table.AddString(BUTTON_Y, "BUTTON_Y");
        table.AddString(BUTTON_LEFT_SHOULDER, "BUTTON_LEFT_SHOULDER");
        table.AddString(BUTTON_LEFT_TRIGGER, "BUTTON_LEFT_TRIGGER");
        table.AddString(BUTTON_RIGHT_SHOULDER, "BUTTON_RIGHT_SHOULDER");
        table.AddString(BUTTON_RIGHT_TRIGGER, "BUTTON_RIGHT_TRIGGER");
        table.AddString(BUTTON_LEFT_THUMB, "BUTTON_LEFT_THUMB");
        table.AddString(BUTTON_RIGHT_THUMB, "BUTTON_RIGHT_THUMB");
        table.AddString(BUTTON_START, "BUTTON_START");
        table.AddString(BUTTON_BACK, "BUTTON_BACK");
        table.AddString(BUTTON_DPAD_UP, "BUTTON_DPAD_UP");
        table.AddString(BUTTON_DPAD_DOWN, "BUTTON_DPAD_DOWN");
        table.AddString(BUTTON_DPAD_LEFT, "BUTTON_DPAD_LEFT");
        table.AddString(BUTTON_DPAD_RIGHT, "BUTTON_DPAD_RIGHT");
        table.AddString(BUTTON_LMB, "BUTTON_LMB");
        table.AddString(BUTTON_RMB, "BUTTON_RMB");
        table.AddString(BUTTON_WHEEL, "BUTTON_WHEEL");
        table.AddString(BUTTON_MB4, "BUTTON_MB4");
        table.AddString(BUTTON_ANY, "BUTTON_ANY");
        table.AddString(BUTTON_NONE, "BUTTON_NONE");
    }
};

// As with the buttons, the names equal the enumerators, prefix included: a data file has to say
// "ANALOGCONTROL_MOUSE_X", not "MOUSE_X".
template <> struct MXEnumDeclaration<eInputAnalogControl>
{
    static constexpr int32_t kCount = ANALOGCONTROL_COUNT;
    static void Declare(MXEnumConverterBase& table)
    {
        table.AddString(ANALOGCONTROL_LEFT_TRIGGER, "ANALOGCONTROL_LEFT_TRIGGER");
        table.AddString(ANALOGCONTROL_RIGHT_TRIGGER, "ANALOGCONTROL_RIGHT_TRIGGER");
        table.AddString(ANALOGCONTROL_LEFT_THUMB_X, "ANALOGCONTROL_LEFT_THUMB_X");
        table.AddString(ANALOGCONTROL_LEFT_THUMB_Y, "ANALOGCONTROL_LEFT_THUMB_Y");
        table.AddString(ANALOGCONTROL_RIGHT_THUMB_X, "ANALOGCONTROL_RIGHT_THUMB_X");
        table.AddString(ANALOGCONTROL_RIGHT_THUMB_Y, "ANALOGCONTROL_RIGHT_THUMB_Y");
        table.AddString(ANALOGCONTROL_MOUSE_X, "ANALOGCONTROL_MOUSE_X");
        table.AddString(ANALOGCONTROL_MOUSE_Y, "ANALOGCONTROL_MOUSE_Y");
        table.AddString(ANALOGCONTROL_MOUSE_WHEEL, "ANALOGCONTROL_MOUSE_WHEEL");
        table.AddString(ANALOGCONTROL_ABS_MOUSE_X, "ANALOGCONTROL_ABS_MOUSE_X");
        table.AddString(ANALOGCONTROL_ABS_MOUSE_Y, "ANALOGCONTROL_ABS_MOUSE_Y");
        table.AddString(ANALOGCONTROL_REL_MOUSE_X, "ANALOGCONTROL_REL_MOUSE_X");
        table.AddString(ANALOGCONTROL_REL_MOUSE_Y, "ANALOGCONTROL_REL_MOUSE_Y");
        table.AddString(ANALOGCONTROL_DESKTOP_MOUSE_X, "ANALOGCONTROL_DESKTOP_MOUSE_X");
        table.AddString(ANALOGCONTROL_DESKTOP_MOUSE_Y, "ANALOGCONTROL_DESKTOP_MOUSE_Y");
    }
};

template <> struct MXEnumDeclaration<tInputKey>
{
    // One more than the number of strings added below, because key 0 has no name while 1-160 each
    // have one.
    static constexpr int32_t kCount = INPUTKEY_COUNT;
    // Uses plain numbers since tInputKey lists just a few of the keys. A string's position does
    // not matter, only the number beside it.
    static void Declare(MXEnumConverterBase& table)
    {
        table.AddString(1, "escape");
        // For the digit row the name is the character on the key, not its number: "1" is key 2,
        // "9" is key 10 and "0" is key 11.
        table.AddString(2, "1");
        table.AddString(3, "2");
        table.AddString(4, "3");
        table.AddString(5, "4");
        table.AddString(6, "5");
        table.AddString(7, "6");
        table.AddString(8, "7");
        table.AddString(9, "8");
        table.AddString(10, "9");
        table.AddString(11, "0");
        table.AddString(12, "minus");
        table.AddString(13, "equals");
        table.AddString(14, "back");
        table.AddString(15, "tab");
        table.AddString(16, "q");
        table.AddString(17, "w");
        table.AddString(18, "e");
        table.AddString(19, "r");
        table.AddString(20, "t");
        table.AddString(21, "y");
        table.AddString(22, "u");
        table.AddString(23, "i");
        table.AddString(24, "o");
        table.AddString(25, "p");
        table.AddString(26, "left bracket");
        table.AddString(27, "right bracket");
        table.AddString(28, "return");
        table.AddString(29, "left control");
        table.AddString(30, "a");
        table.AddString(31, "s");
        table.AddString(32, "d");
        table.AddString(33, "f");
        table.AddString(34, "g");
        table.AddString(35, "h");
        table.AddString(36, "j");
        table.AddString(37, "k");
        table.AddString(38, "l");
        table.AddString(39, ";");
        table.AddString(40, "'");
        table.AddString(41, "~");
        table.AddString(42, "left shift");
        table.AddString(43, "backslash");
        table.AddString(44, "z");
        table.AddString(45, "x");
        table.AddString(46, "c");
        table.AddString(47, "v");
        table.AddString(48, "b");
        table.AddString(49, "n");
        table.AddString(50, "m");
        table.AddString(51, "comma");
        table.AddString(52, "period");
        table.AddString(53, "slash");
        table.AddString(54, "right shift");
        table.AddString(55, "multiply");
        table.AddString(56, "left menu");
        table.AddString(57, "space");
        table.AddString(58, "capital");
        table.AddString(59, "f1");
        table.AddString(60, "f2");
        table.AddString(61, "f3");
        table.AddString(62, "f4");
        table.AddString(63, "f5");
        table.AddString(64, "f6");
        table.AddString(65, "f7");
        table.AddString(66, "f8");
        table.AddString(67, "f9");
        table.AddString(68, "f10");
        table.AddString(69, "numlock");
        table.AddString(70, "scroll");
        table.AddString(71, "numpad7");
        table.AddString(72, "numpad8");
        table.AddString(73, "numpad9");
        table.AddString(74, "subtract");
        table.AddString(75, "numpad4");
        table.AddString(76, "numpad5");
        table.AddString(77, "numpad6");
        table.AddString(78, "add");
        table.AddString(79, "numpad1");
        table.AddString(80, "numpad2");
        table.AddString(81, "numpad3");
        table.AddString(82, "numpad0");
        table.AddString(83, "decimal");
        // From here on the key number is no longer the DirectInput code, as the unused codes are
        // skipped. "oem_102" is key 84 but code 86, and "f11" is key 85 but code 87, so converting
        // has to go through MXInputKeyMapping.
        table.AddString(84, "oem_102");
        table.AddString(85, "f11");
        table.AddString(86, "f12");
        table.AddString(87, "f13");
        table.AddString(88, "f14");
        table.AddString(89, "f15");
        table.AddString(90, "kana");
        table.AddString(91, "abnt_c1");
        table.AddString(92, "convert");
        table.AddString(93, "noconvert");
        table.AddString(94, "yen");
        table.AddString(95, "abnt_c2");
        table.AddString(96, "numpad equals");
        table.AddString(97, "prev track");
        table.AddString(98, "at");
        table.AddString(99, "colon");
        table.AddString(100, "underline");
        table.AddString(101, "kanji");
        table.AddString(102, "stop");
        table.AddString(103, "ax");
        table.AddString(104, "unlabeled");
        table.AddString(105, "next track");
        table.AddString(106, "numpad enter");
        table.AddString(107, "right control");
        table.AddString(108, "mute");
        table.AddString(109, "calculator");
        table.AddString(110, "play pause");
        table.AddString(111, "media stop");
        table.AddString(112, "volume down");
        table.AddString(113, "volume up");
        table.AddString(114, "web home");
        table.AddString(115, "numpad comma");
        table.AddString(116, "divide");
        table.AddString(117, "sysreq");
        table.AddString(118, "right menu");
        table.AddString(119, "pause");
        table.AddString(120, "home");
        table.AddString(121, "up");
        // "prior" and "next" (127) are the DirectInput names of page up and page down; the
        // familiar names follow as 155 and 159.
        table.AddString(122, "prior");
        table.AddString(123, "left");
        table.AddString(124, "right");
        table.AddString(125, "end");
        table.AddString(126, "down");
        table.AddString(127, "next");
        table.AddString(128, "insert");
        table.AddString(129, "delete");
        table.AddString(130, "left win");
        table.AddString(131, "right win");
        table.AddString(132, "apps");
        table.AddString(133, "power");
        table.AddString(134, "sleep");
        table.AddString(135, "wake");
        table.AddString(136, "websearch");
        table.AddString(137, "webfavorites");
        table.AddString(138, "webrefresh");
        table.AddString(139, "webstop");
        table.AddString(140, "webforward");
        table.AddString(141, "webback");
        table.AddString(142, "mycomputer");
        table.AddString(143, "mymail");
        table.AddString(144, "media select");
        // Second names let data files use the more common word: 147 "left alt" is 56 "left menu",
        // 148 "capslock" is 58 "capital", 152 "numpad slash" is 116 "divide". MapDIKToKey returns
        // the lower number, so a key obtained from it does not compare equal to the second one.
        table.AddString(145, "backspace");
        table.AddString(146, "numpad star");
        table.AddString(147, "left alt");
        table.AddString(148, "capslock");
        table.AddString(149, "numpad minus");
        table.AddString(150, "numpad plus");
        table.AddString(151, "numpad period");
        table.AddString(152, "numpad slash");
        table.AddString(153, "right alt");
        table.AddString(154, "up arrow");
        table.AddString(155, "page up");
        table.AddString(156, "left arrow");
        table.AddString(157, "right arrow");
        table.AddString(158, "down arrow");
        table.AddString(159, "page down");
        table.AddString(160, "any key");
    }
};

// Value by exact name; 0 for an unknown or missing name (also the value of the first entry).
template <typename E> E MXFindInputEnumValue(const char* name)
{
    uint32_t value = 0;
    // The null test comes first so that the converter is not asked about a missing name. The range
    // test then drops a value the enum has no room for, so the result can index an array of kCount
    // entries without another check.
    if (!name || !MXEnumConverter<E>::Get().GetValue(name, value) ||
        value >= static_cast<uint32_t>(MXEnumDeclaration<E>::kCount))
        return static_cast<E>(0);
    // For keys, "left alt" gives 147 and an unlisted name gives 0, INPUTKEY_NONE. For buttons an
    // unlisted name also gives 0, but that is BUTTON_A, so a caller that must tell the two apart
    // has to ask the converter directly.
    return static_cast<E>(value);
}
