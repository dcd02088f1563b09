#include "MXLanPlay_Impl.h"

#include <SDL.h>
#include <cstring>

// A key pressed or let go as the keyboard would, into the focused program window (keys are read only
// while it has the focus).
void MXLanPlay::PushKey(const char* name, const char* way)
{
    const SDL_Scancode scancode = SDL_GetScancodeFromName(name);
    const bool down = std::strcmp(way, "down") == 0;
    if (scancode == SDL_SCANCODE_UNKNOWN || (!down && std::strcmp(way, "up") != 0))
    {
        Say("key takes a key name and down or up: '%s %s'", Printable(name).c_str(), Printable(way).c_str());
        return;
    }
    SDL_Event event{};
    for (Uint32 id = 1; id < 16 && !event.type; ++id)
        if (SDL_GetWindowFromID(id))
        {
            event.type = SDL_WINDOWEVENT;
            event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            event.window.windowID = id;
            SDL_PushEvent(&event);
        }
    event = SDL_Event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = scancode;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    if (SDL_PushEvent(&event) != 1)
    {
        Say("key %s could not be pushed: %s", Printable(name).c_str(), SDL_GetError());
        return;
    }
    Say("key %s %s", Printable(name).c_str(), down ? "down" : "up");
}

// Pressed now and let go two frames later: press and release never share a frame, and the key is held
// for one frame at most, so that it repeats (a menu moves again after a held 0.6 s) only when a single
// frame takes that long.
void MXLanPlay::TapKey(const char* name)
{
    if (SDL_GetScancodeFromName(name) == SDL_SCANCODE_UNKNOWN)
    {
        Say("tap takes a key name: '%s'", Printable(name).c_str());
        return;
    }
    PushKey(name, "down");
    m_aTaps.push_back({name, kTapFrames});
}

void MXLanPlay::ReleaseTappedKeys()
{
    for (auto tap = m_aTaps.begin(); tap != m_aTaps.end();)
    {
        if (--tap->second > 0)
        {
            ++tap;
            continue;
        }
        PushKey(tap->first.c_str(), "up");
        tap = m_aTaps.erase(tap);
    }
}
