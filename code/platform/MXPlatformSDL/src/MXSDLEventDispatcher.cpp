#include "PlatformSDL/MXSDLEventDispatcher.h"

#include "Foundation/MXError.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

MXSDLEventDispatcher& MXSDLEventDispatcher::Get()
{
    static MXSDLEventDispatcher s_Dispatcher;
    return s_Dispatcher;
}

void MXSDLEventDispatcher::Initialize()
{
    if (m_bInitialized)
        return;
    m_bInitialized = true;
    m_MainThread = std::this_thread::get_id();
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        MXWarningOn("Input", "SDL input could not start: %s", SDL_GetError());
    // Without a Wayland session only X is tried: probing Wayland's client library prints an error of its
    // own on standard error where no compositor runs (a headless start).
    const auto set = [](const char* name)
    {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (!set("SDL_VIDEODRIVER") && !set("WAYLAND_DISPLAY"))
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    // Without a display the keyboard and mouse stay silent; pads still work.
    m_bVideo = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!m_bVideo)
        MXLogInfo("Input", "No SDL video: keyboard and mouse read nothing (%s)", SDL_GetError());
}

void MXSDLEventDispatcher::StartPads()
{
    if (m_bPads)
        return;
    if (!m_bInitialized)
        Initialize();
    if (std::this_thread::get_id() != m_MainThread)
        MXFatal("SDL's pads must start on the thread that initialised SDL");
    m_bPads = true;
    // Pads are read whether or not a window of ours has the focus, as the system pad interface does.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0)
        MXWarningOn("Input", "SDL pads could not start: %s", SDL_GetError());
}

void MXSDLEventDispatcher::AddListener(MXSDLEventListener* listener)
{
    m_apListeners.push_back(listener);
}

void MXSDLEventDispatcher::RemoveListener(MXSDLEventListener* listener)
{
    m_apListeners.erase(std::remove(m_apListeners.begin(), m_apListeners.end(), listener),
                        m_apListeners.end());
    if (m_pPumpingClient == listener)
        m_pPumpingClient = nullptr;
}

void MXSDLEventDispatcher::PumpFor(const void* client)
{
    if (!m_pPumpingClient)
        m_pPumpingClient = client;
    if (client != m_pPumpingClient)
        return;
    if (++m_uqFramePumps == 2)
        StartPads();
    Pump();
}

void MXSDLEventDispatcher::Pump()
{
    if (!m_bInitialized)
        Initialize();
    if (std::this_thread::get_id() != m_MainThread)
        MXFatal("SDL events must be pumped on the thread that initialised SDL");
    ++m_uqPumps;
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1)
    {
        for (std::size_t i = 0; i < m_apListeners.size(); ++i)
            m_apListeners[i]->OnSDLEvent(event);
    }
}
