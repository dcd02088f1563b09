// The input state: for up to sixteen controller slots, the element state of every button and key (with
// this frame's edges) and the value of every analog control, plus the table of registered controllers that
// decides in which slot a controller's input lands. Slot 15 takes the input of unregistered controllers.
// Main thread only.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "Input/MXInputTypes.h"

#include <cstdint>
#include <vector>

class MXPlatform_Controller;

// What GetMousePosition needs of a window: where its client area lies on the desktop.
class MXInputWindow
{
public:
    virtual ~MXInputWindow() = default;
    // Screen point to client point; false when the window has no native window.
    virtual bool ScreenToClient(int32_t& x, int32_t& y) const = 0;
    // A full-screen frame keeps positions as they are.
    virtual bool IsFullscreen() const = 0;
};

class MXInputState
{
public:
    virtual ~MXInputState() = default;
    // Everything up, analog values 0, delta 0, time stamp 0xFFFFFFFF; the controller table stays.
    virtual void Reset() = 0;
    virtual uint32_t GetButtonState(const MXPlatform_Controller* controller, eInputButton button) const = 0;
    virtual float GetAnalogValue(const MXPlatform_Controller* controller,
                                 eInputAnalogControl control) const = 0;
    virtual float GetDeltaTime() const = 0;
    virtual uint32_t GetTimeStamp() const = 0;
    virtual void SetFrameInfo(float delta, uint32_t timeStamp) = 0;
    // Edges of this frame become steady states.
    virtual void AdvanceFrame() = 0;
    virtual void SetButton(const MXPlatform_Controller* controller, eInputButton button, bool down) = 0;
    virtual void SetAnalogValue(const MXPlatform_Controller* controller, eInputAnalogControl control,
                                float value, bool accumulate) = 0;
    // Null asks about every slot.
    virtual bool HasInput(const MXPlatform_Controller* controller) const = 0;
    virtual void SetKey(const MXPlatform_Controller* controller, tInputKey key, bool down) = 0;
    virtual uint32_t GetKeyState(const MXPlatform_Controller* controller, tInputKey key) const = 0;
    virtual uint32_t GetKeyStateAnyController(tInputKey key) const = 0;
    // The first keyboard-and-mouse controller's cursor: desktop or client position. With a window, a
    // desktop position is turned into the window's client coordinates.
    virtual bool GetMousePosition(float out[2], const MXInputWindow* window, bool desktop) const = 0;
    virtual void RegisterController(MXPlatform_Controller* controller) = 0;
    virtual void UnregisterController(const MXPlatform_Controller* controller) = 0;
    // Appends a reference to every registered controller, in slot order.
    virtual void GetControllers(std::vector<MXRefPtr<MXPlatform_Controller>>& out) const = 0;
};
