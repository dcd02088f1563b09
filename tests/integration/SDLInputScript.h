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

// A game controller plugged in as a virtual device with every axis and button; its device index, or -1
// with SDL's error set.
inline int32_t AttachVirtualGamepad(const char* name, Uint16 productId)
{
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.vendor_id = 0x1234;
    desc.product_id = productId;
    desc.name = name;
    return SDL_JoystickAttachVirtualEx(&desc);
}
