// Key codes: the input keys' DirectInput key codes (the numbering saved settings and the option screens
// rely on), the Windows virtual-key numbers of those codes on a US layout, and the key-name ids the option
// screens show. Plain tables, usable on any thread.
#pragma once

#include "Input/MXInputTypes.h"

#include <cstdint>
#include <string>

namespace MXInputKeyMapping
{
// Keys 1-160; anything else is fatal "Invalid input key specified" (channel "Input").
uint8_t MapKeyToDIK(int32_t key);
// The code's key, 0 for a code no key has. Aliases never come back: the first name of a code wins.
int32_t MapDIKToKey(uint8_t code);
// -1 for 0, for the count and for anything out of range (saved settings may hold any number), and for a
// key without a virtual key.
int32_t GetVirtualKey(int32_t key);
// The US layout's character of a virtual key (letters upper case); 0 when it has none.
char GetVirtualKeyCharacter(int32_t virtualKey);
// The US layout's character of a DirectInput key code; 0 when it has none.
char GetUSLayoutCharacter(uint8_t code);
// "str_" + the key's name id for named keys; "" for keys without one (the caller then shows a character).
// Out-of-range keys give "".
void GetKeyNameId(int32_t key, std::string& out);
} // namespace MXInputKeyMapping
