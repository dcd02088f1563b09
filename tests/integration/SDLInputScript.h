// Scripted input for the booted program: SDL events pushed onto the queue the program's window and input
// read, as a player's keys would arrive.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

inline SDL_Window* ProgramWindow()
{
    for (Uint32 id = 1; id < 16; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id))
            return window;
    return nullptr;
}

inline Uint32 ProgramWindowID()
{
    SDL_Window* window = ProgramWindow();
    return window ? SDL_GetWindowID(window) : 0;
}

// Keys are read while a window of the program has the focus.
inline void FocusProgramWindow()
{
    const Uint32 id = ProgramWindowID();
    ASSERT_NE(id, 0u) << "the program has no window";
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    event.window.windowID = id;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

inline void PushKey(SDL_Scancode scancode, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = scancode;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// Positions are window pixels.
inline void PushMouseMotion(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = ProgramWindowID();
    event.motion.x = x;
    event.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

inline void PushMouseButton(Uint8 button, bool down, int x = 0, int y = 0)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = ProgramWindowID();
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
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
