#include "MXLanPlay_Impl.h"

#include <SDL.h>
#include <cstring>

namespace
{
// Input is read only while a program window has the focus: the first window there is gets it. Its id, 0
// without a window.
Uint32 FocusFirstWindow()
{
    for (Uint32 id = 1; id < 16; ++id)
        if (SDL_GetWindowFromID(id))
        {
            SDL_Event event{};
            event.type = SDL_WINDOWEVENT;
            event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            event.window.windowID = id;
            SDL_PushEvent(&event);
            return id;
        }
    return 0;
}
} // namespace

// A key pressed or let go as the keyboard would, into the focused program window.
void MXLanPlay::PushKey(const char* name, const char* way)
{
    const SDL_Scancode scancode = SDL_GetScancodeFromName(name);
    const bool down = std::strcmp(way, "down") == 0;
    if (scancode == SDL_SCANCODE_UNKNOWN || (!down && std::strcmp(way, "up") != 0))
    {
        Say("key takes a key name and down or up: '%s %s'", Printable(name).c_str(), Printable(way).c_str());
        return;
    }
    FocusFirstWindow();
    SDL_Event event{};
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

// A mouse button pressed or let go as the mouse would (the left one fires the primary weapon), over the
// window's corner: where the pointer stands is left as it is.
void MXLanPlay::PushButton(const char* name, const char* way)
{
    static const struct
    {
        const char* m_szName;
        Uint8 m_uiButton;
    } kButtons[] = {{"left", SDL_BUTTON_LEFT}, {"middle", SDL_BUTTON_MIDDLE}, {"right", SDL_BUTTON_RIGHT}};
    Uint8 button = 0;
    for (const auto& known : kButtons)
        if (std::strcmp(name, known.m_szName) == 0)
            button = known.m_uiButton;
    const bool down = std::strcmp(way, "down") == 0;
    if (!button || (!down && std::strcmp(way, "up") != 0))
    {
        Say("button takes left, middle or right and down or up: '%s %s'", Printable(name).c_str(),
            Printable(way).c_str());
        return;
    }
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = FocusFirstWindow();
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    if (SDL_PushEvent(&event) != 1)
    {
        Say("button %s could not be pushed: %s", name, SDL_GetError());
        return;
    }
    Say("button %s %s", name, down ? "down" : "up");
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
