// Game states (start screens, menus, loading, the mission, results) and the listeners that hear when the
// top of the state stack changes. States are reference-counted; the manager's stack and its queue each
// hold one reference. Main thread only.
#pragma once

#include "Foundation/MXTypedObject.h"
#include "TypeManager/MXObjectFactory.h"
#include "gamestates/MXInputReceiver.h"

class MXGameState;
class MXGameStateManager;
class MXProjectData_Core_GameState;

class MXGameStateCallback
{
public:
    virtual ~MXGameStateCallback() = default;
    // The new top state; null when the stack became empty.
    virtual void OnGameStateChanged(MXGameState* topState) = 0;
};

// Concrete states register with the type manager under parent "MXGameState" and, when they are made
// from game-state definitions, reflect their settings under the same name.
class MXGameState : public MXInputReceiver, public MXTypedObject
{
    MX_DECLARE_TYPE(MXGameState)

    ~MXGameState() override = default;

    // Once, right after the state was pushed.
    virtual void OnEnter() = 0;
    // When the state is popped, before it leaves the stack.
    virtual void OnExit() = 0;
    // Each manager update while this is the top state and not finished.
    virtual void OnUpdate(float dt) = 0;
    // Each frame on the top state after the world update.
    virtual void OnUpdatePostWorld(float) {}
    // Another state is being pushed over this one.
    virtual void GameStateHook6(MXGameState* newState) = 0;
    // The state above this one was popped.
    virtual void OnStatePopped(MXGameState* poppedState) = 0;
    // True for an opaque full-screen state: while it is on the stack the world goes on updating but is not
    // drawn.
    virtual bool CoversWorld() const { return false; }
    virtual void Finish() { m_bFinished = true; }
    virtual bool IsFinished() { return m_bFinished; }

    // Set by the manager when the state is pushed.
    MXGameStateManager* GetManager() const { return m_pManager; }

protected:
    friend class MXGameStateManagerImpl;

    // A state cloned from a definition may hold references still waiting to be resolved: they go with it.
    void DestroyReleased() const override;

    MXGameStateManager* m_pManager = nullptr; // not owned
    bool m_bFinished = false;
};

// A new state cloned from the definition's state object, or null with a warning (channel "GameLogic") when
// the definition holds no object of a class derived from MXGameState: definitions come from loaded data.
MXGameState* MXCloneGameState(const MXProjectData_Core_GameState& definition);
