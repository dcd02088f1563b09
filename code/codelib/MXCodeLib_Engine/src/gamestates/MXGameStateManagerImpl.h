#pragma once

#include "Foundation/MXRefCounter.h"
#include "gamestates/MXGameStateManager.h"

#include <list>
#include <vector>

class MXGameStateManagerImpl final : public MXGameStateManager
{
public:
    // Becomes the input process's receiver (or the pending one until the process exists).
    MXGameStateManagerImpl();
    // Pops every state; queued states are released without being entered.
    ~MXGameStateManagerImpl() override;
    MXGameStateManagerImpl(const MXGameStateManagerImpl&) = delete;
    MXGameStateManagerImpl& operator=(const MXGameStateManagerImpl&) = delete;

    bool HandleInput(MXInputState* input) override;
    void ManagerHook2(bool duplicateChecks) override { m_bDuplicateChecks = duplicateChecks; }
    void Update(float dt) override;
    void UpdatePostWorld(float dt) override;
    MXGameState* GetTopState() override;
    MXGameState* GetPreviousState() override;
    MXGameState* GetBottomState() override;
    void GetStates(std::vector<MXGameState*>& out) const override
    {
        for (const MXRefPtr<MXGameState>& state : m_apStack)
            out.push_back(state.get());
    }
    void AddStateToStack(MXGameState* state, bool keepBelow) override;
    void PopAllStates() override { PopUntil(nullptr); }
    void PopUntil(MXGameState* state) override;
    MXGameState* FindState(const MXTypeInfo* type, bool pending) override;
    void AddListener(MXGameStateCallback* listener) override;
    void RemoveListener(MXGameStateCallback* listener) override;

    // Whether a state on the stack covers the world. The states above a covering one (the faded switch's
    // wait) do not uncover it.
    bool IsWorldCovered() const;
    // The stack, bottom first: what a program test reads as the player's road.
    const std::vector<MXRefPtr<MXGameState>>& GetStack() const { return m_apStack; }

private:
    struct tPendingState
    {
        MXRefPtr<MXGameState> m_pState; // may be null
        bool m_bKeepBelow;
    };

    void Pop();
    void NotifyListeners();

    std::vector<MXRefPtr<MXGameState>> m_apStack; // bottom first
    std::list<tPendingState> m_PendingStates;     // in request order
    bool m_bDuplicateChecks = false;
    std::vector<MXGameStateCallback*> m_apListeners; // not owned, in registration order
};
