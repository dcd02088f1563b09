// Interface of everything that takes the frame's input: the game-state manager, game states, the world,
// actor codes and the game session. The input process hands its state to the one installed receiver; the
// object that wants the input installs itself (the last one installed wins), and a destroyed receiver is
// never called again.
#pragma once

class MXInputState;

class MXInputReceiver
{
public:
    MXInputReceiver() = default;
    // Uninstalls the receiver if it is the installed one.
    virtual ~MXInputReceiver();
    MXInputReceiver(const MXInputReceiver&) = default;
    MXInputReceiver& operator=(const MXInputReceiver&) = default;

    // True when the input was handled; the input process ignores the answer.
    virtual bool HandleInput(MXInputState* input) = 0;
};

// Makes the receiver the input process's, or, before the process exists, leaves it in the pending cell the
// process reads when it is made. Main thread.
void MXInstallInputReceiver(MXInputReceiver* receiver);
