// Device providers. A provider works in two halves: Poll, on the input job's worker once per frame, reads
// the devices and broadcasts what it read as messages to the main thread; there its message handlers make
// input events, which TakeEvents hands to the input process's queue.
//
// Device layers that may only be touched on the main thread (SDL) refresh a snapshot in
// RefreshOnMainThread, under a lock that Poll takes too; the worker never calls into them.
#pragma once

#include <cstdint>
#include <vector>

class MXInputEventQueue;
class MXPlatform_Controller;

class MXTimeStampProvider
{
public:
    // Milliseconds of the monotonic clock; wraps after 2^32.
    virtual uint32_t GetTimeStamp();
    virtual ~MXTimeStampProvider() = default;
};

class MXInputProvider
{
public:
    explicit MXInputProvider(MXTimeStampProvider* timeStampProvider) : m_pTimeStampProvider(timeStampProvider)
    {
    }
    // Main thread: hands over the pending events (the queue owns them) and answers how many.
    virtual uint32_t TakeEvents(MXInputEventQueue* queue) = 0;
    // The input job's worker.
    virtual void Poll() = 0;
    // No provider drives motors.
    virtual void SetVibration(MXPlatform_Controller* controller, float small, float big);
    virtual void OnDevicesChanged() {}
    virtual ~MXInputProvider() = default;

    // Main thread, before the frame's polling job starts.
    virtual void RefreshOnMainThread() {}
    // The provider of the keyboard answers the layout's character of a DirectInput key code, 0 for none.
    virtual bool ProvidesKeyboard() const { return false; }
    virtual char GetKeyCharacter(uint8_t code) const;

protected:
    MXTimeStampProvider* m_pTimeStampProvider; // not owned
};

// Makes the program's providers, in polling order (standard pads first, then keyboard, mouse and other
// pads). Installed by the platform layer; without one the input process has no providers.
using MXInputProviderFactory = void (*)(MXTimeStampProvider* timeStampProvider,
                                        std::vector<MXInputProvider*>& providers);
void MXSetInputProviderFactory(MXInputProviderFactory factory);
MXInputProviderFactory MXGetInputProviderFactory();
