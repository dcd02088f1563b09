// Interface of everything that takes the frame's input: the game-state manager, game states, the world,
// actor codes and the game session. The input process hands its state to one installed receiver.
#pragma once

class MXInputState;

class MXInputReceiver
{
public:
    virtual ~MXInputReceiver() = default;
    // True when the input was handled.
    virtual bool HandleInput(MXInputState* input) = 0;
};
