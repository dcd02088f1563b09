// Scripted input for the booted program: SDL events pushed onto the queue the program's window and input
// read, as a player's keys would arrive.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

// Keys are read while a window of the program has the focus.
inline void FocusProgramWindow()
{
    for (Uint32 id = 1; id < 16; ++id)
        if (SDL_GetWindowFromID(id))
        {
            SDL_Event event{};
            event.type = SDL_WINDOWEVENT;
            event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            event.window.windowID = id;
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
            return;
        }
    FAIL() << "the program has no window";
}

inline void PushKey(SDL_Scancode scancode, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = scancode;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

inline void PushMouseButton(Uint8 button, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}
