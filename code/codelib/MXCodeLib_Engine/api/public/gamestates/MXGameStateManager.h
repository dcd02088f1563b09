// The stack of game states. Requests (push over the top, or replace it) are queued and applied at the
// start of the next Update, in request order; only the top state is updated and gets input. Listeners
// hear when the top changes. Owned by the game-logic process; main thread only.
#pragma once

#include "gamestates/MXGameState.h"

#include <vector>

class MXTypeInfo;

class MXGameStateManager : public MXInputReceiver
{
public:
    ~MXGameStateManager() override = default;

    // The top state's answer; false on an empty stack.
    bool HandleInput(MXInputState* input) override = 0;
    // Turns on the fatal checks against queuing a state whose class is already queued or on the stack.
    virtual void ManagerHook2(bool duplicateChecks) = 0;
    // Applies the queued requests, then updates (or pops, when finished) the top state.
    virtual void Update(float dt) = 0;
    virtual void UpdatePostWorld(float dt) = 0;
    virtual MXGameState* GetTopState() = 0;
    // The state right below the top; null with fewer than two.
    virtual MXGameState* GetPreviousState() = 0;
    virtual MXGameState* GetBottomState() = 0;
    // The states on the stack, bottom first (what peers compare; the queue is left out).
    virtual void GetStates(std::vector<MXGameState*>& out) const = 0;
    // Queues the state: keepBelow pushes it over the current top, otherwise it replaces the top (and
    // every finished state right below). Nothing changes before the next Update.
    virtual void AddStateToStack(MXGameState* state, bool keepBelow) = 0;
    virtual void PopAllStates() = 0;
    // Pops at once, without telling the listeners, until the state is the top; a state that is not on
    // the stack (or null) empties it.
    virtual void PopUntil(MXGameState* state) = 0;
    // The first unfinished state of the class or a class derived from it, in the queue (first to last)
    // or on the stack (bottom to top).
    virtual MXGameState* FindState(const MXTypeInfo* type, bool pending) = 0;
    // Not owned; the same listener may be added twice and is then told twice.
    virtual void AddListener(MXGameStateCallback* listener) = 0;
    // Removes the first entry of the listener.
    virtual void RemoveListener(MXGameStateCallback* listener) = 0;
};
