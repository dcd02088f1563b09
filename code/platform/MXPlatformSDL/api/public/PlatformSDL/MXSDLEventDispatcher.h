// The one SDL event pump of the program. SDL's events and device state belong to the main thread: the
// dispatcher initialises SDL there, and each Pump drains SDL's queue and hands every event to the listeners
// (the input providers now, the window later) in the order they were added. Main thread only.
#pragma once

#include <cstdint>
#include <thread>
#include <vector>

union SDL_Event;

class MXSDLEventListener
{
public:
    virtual ~MXSDLEventListener() = default;
    virtual void OnSDLEvent(const SDL_Event& event) = 0;
};

class MXSDLEventDispatcher
{
public:
    static MXSDLEventDispatcher& Get();

    // Initialises the event subsystem and, where a display (or the offscreen driver) exists, video. The
    // calling thread becomes the pumping thread. Later calls only report.
    void Initialize();
    bool IsVideoAvailable() const { return m_bVideo; }
    // Initialises the joystick and game-controller subsystems; the pads already there then arrive as
    // device-added events, as pads plugged in later do. The second frame's pump (PumpFor) does it: their
    // device scan is no part of what the first frame needs. Later calls do nothing.
    void StartPads();
    bool ArePadsStarted() const { return m_bPads; }

    void AddListener(MXSDLEventListener* listener);
    void RemoveListener(MXSDLEventListener* listener);
    // Dispatches everything SDL has queued; fatal off the pumping thread.
    void Pump();
    // For clients that each refresh once per frame: only the first client that asked pumps, so a frame
    // pumps once however many of them refresh. The second such pump starts the pads first.
    void PumpFor(const void* client);
    uint64_t GetPumpCount() const { return m_uqPumps; }

private:
    MXSDLEventDispatcher() = default;

    std::vector<MXSDLEventListener*> m_apListeners;
    const void* m_pPumpingClient = nullptr;
    std::thread::id m_MainThread;
    bool m_bInitialized = false;
    bool m_bVideo = false;
    bool m_bPads = false;
    uint64_t m_uqPumps = 0;
    uint64_t m_uqFramePumps = 0;
};
