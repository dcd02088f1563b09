#include "Input/MXInputProvider_SDLJoystick_Mapping.h"

#include "Foundation/MXError.h"

#include <array>

namespace
{
// Keys 84-144 in ascending code order.
constexpr uint8_t kUpperCodes[] = {
    0x56, 0x57, 0x58, 0x64, 0x65, 0x66, 0x70, 0x73, 0x79, 0x7B, 0x7D, 0x7E, 0x8D, 0x90, 0x91, 0x92,
    0x93, 0x94, 0x95, 0x96, 0x97, 0x99, 0x9C, 0x9D, 0xA0, 0xA1, 0xA2, 0xA4, 0xAE, 0xB0, 0xB2, 0xB3,
    0xB5, 0xB7, 0xB8, 0xC5, 0xC7, 0xC8, 0xC9, 0xCB, 0xCD, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3, 0xDB, 0xDC,
    0xDD, 0xDE, 0xDF, 0xE3, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED};
static_assert(sizeof(kUpperCodes) == 144 - 84 + 1);

// Keys 145-160: second names and "any key" (which reads the space bar).
constexpr uint8_t kAliasCodes[] = {0x0E, 0x37, 0x38, 0x3A, 0x4A, 0x4E, 0x53, 0xB5,
                                   0xB8, 0xC8, 0xC9, 0xCB, 0xCD, 0xD0, 0xD1, 0x39};
static_assert(sizeof(kAliasCodes) == 160 - 145 + 1);

constexpr std::array<uint8_t, INPUTKEY_COUNT> MakeKeyToCode()
{
    std::array<uint8_t, INPUTKEY_COUNT> table{};
    for (int32_t key = 1; key <= 83; ++key)
        table[key] = static_cast<uint8_t>(key);
    for (int32_t key = 84; key <= 144; ++key)
        table[key] = kUpperCodes[key - 84];
    for (int32_t key = 145; key <= 160; ++key)
        table[key] = kAliasCodes[key - 145];
    return table;
}
constexpr std::array<uint8_t, INPUTKEY_COUNT> kKeyToCode = MakeKeyToCode();
static_assert(kKeyToCode[152] == 0xB5 && kKeyToCode[160] == 0x39 && kKeyToCode[144] == 0xED);
static_assert(kKeyToCode[153] == 0xB8 && kKeyToCode[154] == 0xC8);

constexpr std::array<uint8_t, 256> MakeCodeToKey()
{
    std::array<uint8_t, 256> table{};
    for (int32_t key = 1; key <= 144; ++key)
        table[kKeyToCode[key]] = static_cast<uint8_t>(key);
    return table;
}
constexpr std::array<uint8_t, 256> kCodeToKey = MakeCodeToKey();

// Virtual keys of scan codes 0x01-0x58 on a US layout, as a scan-code-to-virtual-key translation that does
// not tell left from right gives them; the extended codes (0x80 and above) have none.
constexpr uint8_t kLowCodeVirtualKeys[0x59] = {
    0x00, 0x1B, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x30, 0xBD, 0xBB, 0x08, 0x09, // 0x00
    0x51, 0x57, 0x45, 0x52, 0x54, 0x59, 0x55, 0x49, 0x4F, 0x50, 0xDB, 0xDD, 0x0D, 0x11, 0x41, 0x53, // 0x10
    0x44, 0x46, 0x47, 0x48, 0x4A, 0x4B, 0x4C, 0xBA, 0xDE, 0xC0, 0x10, 0xDC, 0x5A, 0x58, 0x43, 0x56, // 0x20
    0x42, 0x4E, 0x4D, 0xBC, 0xBE, 0xBF, 0x10, 0x6A, 0x12, 0x20, 0x14, 0x70, 0x71, 0x72, 0x73, 0x74, // 0x30
    0x75, 0x76, 0x77, 0x78, 0x79, 0x90, 0x91, 0x24, 0x26, 0x21, 0x6D, 0x25, 0x0C, 0x27, 0x6B, 0x23, // 0x40
    0x28, 0x22, 0x2D, 0x2E, 0x00, 0x00, 0xE2, 0x7A, 0x7B};                                          // 0x50

int32_t CodeToVirtualKey(uint8_t code)
{
    if (code < sizeof(kLowCodeVirtualKeys))
        return kLowCodeVirtualKeys[code];
    switch (code)
    {
    case 0x64:
        return 0x7C; // F13
    case 0x65:
        return 0x7D;
    case 0x66:
        return 0x7E;
    default:
        return 0;
    }
}

struct tKeyName
{
    int32_t m_iKey;
    const char* m_szName;
};

constexpr tKeyName kKeyNames[] = {
    {0, "none"},
    {1, "escape"},
    {14, "backspace"},
    {145, "backspace"},
    {15, "tab"},
    {28, "return"},
    {29, "control_left"},
    {42, "shift_left"},
    {54, "shift_right"},
    {55, "numpad_multiply"},
    {146, "numpad_multiply"},
    {56, "alt_left"},
    {147, "alt_left"},
    {57, "space"},
    {58, "caps_lock"},
    {148, "caps_lock"},
    {59, "F1"},
    {60, "F2"},
    {61, "F3"},
    {62, "F4"},
    {63, "F5"},
    {64, "F6"},
    {65, "F7"},
    {66, "F8"},
    {67, "F9"},
    {68, "F10"},
    {70, "scroll"},
    {71, "numpad_home"},
    {72, "numpad_up"},
    {73, "numpad_page_up"},
    {74, "numpad_minus"},
    {149, "numpad_minus"},
    {75, "numpad_left"},
    {76, "numpad_center"},
    {77, "numpad_right"},
    {78, "numpad_plus"},
    {150, "numpad_plus"},
    {79, "numpad_end"},
    {80, "numpad_down"},
    {81, "numpad_page_down"},
    {82, "numpad_insert"},
    {83, "numpad_delete"},
    {151, "numpad_delete"},
    {85, "F11"},
    {86, "F12"},
    {106, "numpad_return"},
    {107, "control_right"},
    {116, "numpad_divide"},
    {152, "numpad_divide"},
    {117, "print"},
    {118, "alt_right"},
    {153, "alt_right"},
    {119, "pause"},
    {120, "home"},
    {121, "up"},
    {154, "up"},
    {122, "page_up"},
    {155, "page_up"},
    {123, "left"},
    {156, "left"},
    {124, "right"},
    {157, "right"},
    {125, "end"},
    {126, "down"},
    {158, "down"},
    {127, "page_down"},
    {159, "page_down"},
    {128, "insert"},
    {129, "delete"},
    {160, "any_key"},
};
} // namespace

uint8_t MXInputKeyMapping::MapKeyToDIK(int32_t key)
{
    if (key < 1 || key > INPUTKEY_ANY)
        MXFatalOn("Input", "Invalid input key specified");
    return kKeyToCode[static_cast<std::size_t>(key)];
}

int32_t MXInputKeyMapping::MapDIKToKey(uint8_t code)
{
    return kCodeToKey[code];
}

int32_t MXInputKeyMapping::GetVirtualKey(int32_t key)
{
    if (key <= 0 || key >= INPUTKEY_COUNT)
        return -1;
    const int32_t virtualKey = CodeToVirtualKey(MapKeyToDIK(key));
    return virtualKey ? virtualKey : -1;
}

char MXInputKeyMapping::GetVirtualKeyCharacter(int32_t virtualKey)
{
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        return static_cast<char>(virtualKey);
    switch (virtualKey)
    {
    case 0x08:
        return '\b';
    case 0x09:
        return '\t';
    case 0x0D:
        return '\r';
    case 0x1B:
        return 0x1B;
    case 0x20:
        return ' ';
    case 0x6A:
        return '*';
    case 0x6B:
        return '+';
    case 0x6D:
        return '-';
    case 0xBA:
        return ';';
    case 0xBB:
        return '=';
    case 0xBC:
        return ',';
    case 0xBD:
        return '-';
    case 0xBE:
        return '.';
    case 0xBF:
        return '/';
    case 0xC0:
        return '`';
    case 0xDB:
        return '[';
    case 0xDC:
        return '\\';
    case 0xDD:
        return ']';
    case 0xDE:
        return '\'';
    case 0xE2:
        return '\\';
    default:
        return 0;
    }
}

void MXInputKeyMapping::GetKeyNameId(int32_t key, std::string& out)
{
    out.clear();
    for (const tKeyName& entry : kKeyNames)
    {
        if (entry.m_iKey == key)
        {
            out = "str_";
            out += entry.m_szName;
            return;
        }
    }
}

char MXInputKeyMapping::GetUSLayoutCharacter(uint8_t code)
{
    const int32_t key = MapDIKToKey(code);
    return key ? GetVirtualKeyCharacter(GetVirtualKey(key)) : 0;
}
