// DirectInput key codes to SDL scancodes (key positions on a US layout); SDL_SCANCODE_UNKNOWN where SDL
// has no such key.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

const std::array<SDL_Scancode, 256>& MXGetDIKScancodes();
