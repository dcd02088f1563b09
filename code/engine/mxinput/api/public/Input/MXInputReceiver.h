// The one object that takes the frame's input. Constructing a receiver installs it in the input process
// (or, before the process exists, in the pending cell the process reads at construction); the last one
// constructed wins. A destroyed receiver uninstalls itself.
#pragma once

class MXInputState;

class MXInputReceiver
{
public:
    MXInputReceiver();
    virtual ~MXInputReceiver();
    MXInputReceiver(const MXInputReceiver&) = delete;
    MXInputReceiver& operator=(const MXInputReceiver&) = delete;

    // True means consumed; the input process ignores the answer.
    virtual bool HandleInput(MXInputState* state) = 0;
};
