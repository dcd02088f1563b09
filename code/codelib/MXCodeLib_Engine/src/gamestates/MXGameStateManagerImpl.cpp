/*
 * Runs a stack of game states in which only the top one receives input and updates. Requests wait
 * in a queue until Update applies them in order, whereas the popping methods act at once.
 * Listeners are told from Update alone, so a direct PopUntil does not notify them.
 */
#include "gamestates/MXGameStateManagerImpl.h"

#include "Foundation/MXError.h"
#include "TypeManager/MXReachCounter.h"
#include "TypeManager/MXTypeInfo.h"

#include <algorithm>

MXGameStateManagerImpl::MXGameStateManagerImpl()
{
    MXInstallInputReceiver(this);
}

MXGameStateManagerImpl::~MXGameStateManagerImpl()
{
    // Done while the members are still whole, since OnExit may call back into this manager.
    PopUntil(nullptr);
    m_apListeners.clear();
    m_PendingStates.clear();
    m_apStack.clear();
}

bool MXGameStateManagerImpl::HandleInput(MXInputState* input)
{
    MXGameState* top = GetTopState();
    return top ? top->HandleInput(input) : false;
}

void MXGameStateManagerImpl::AddStateToStack(MXGameState* state, bool keepBelow)
{
    // Finished states do not count as duplicates. A stacked state of the same type matters only
    // when the stack below is kept.
    if (m_bDuplicateChecks && state)
    {
        const MXTypeInfo* type = state->GetType();
        if (FindState(type, true))
            MXFatal("found duplicate pending game state '%s'", type->m_strName.c_str());
        if (keepBelow && FindState(type, false))
            MXFatal("found duplicate active game state '%s'", type->m_strName.c_str());
    }
    m_PendingStates.push_back({state, keepBelow});
}

void MXGameStateManagerImpl::Pop()
{
    if (m_apStack.empty())
        return;
    // Kept alive until OnExit and the state below have seen it.
    const MXRefPtr<MXGameState> popped = m_apStack.back();
    popped->OnExit();
    // The popped state is still on the stack here, so GetTopState returns it during both
    // callbacks.
    if (m_apStack.size() >= 2)
        m_apStack[m_apStack.size() - 2]->OnStatePopped(popped.get());
    m_apStack.pop_back();
}

void MXGameStateManagerImpl::Update(float dt)
{
    bool topChanged = false;
    // Requests queued meanwhile (an OnEnter that queues the next state) are applied in this update too.
    while (!m_PendingStates.empty())
    {
        // A copy, because pop_front destroys the queue's entry and its reference to the state.
        const tPendingState entry = m_PendingStates.front();
        m_PendingStates.pop_front();
        if (!entry.m_pState)
        {
            MXWarning("Empty target state found - skipping");
            continue;
        }
        // A replacement also clears finished states beneath the old top. With A, finished B and C
        // stacked, a request for D pops C and B, leaving A and D.
        if (!entry.m_bKeepBelow)
        {
            Pop();
            while (!m_apStack.empty() && m_apStack.back()->IsFinished())
                Pop();
        }
        if (!m_apStack.empty())
            m_apStack.back()->GameStateHook6(entry.m_pState.get());
        // Set before OnEnter, so the state can already reach its manager there.
        entry.m_pState->m_pManager = this;
        m_apStack.push_back(entry.m_pState);
        MXCountReached(entry.m_pState->GetType());
        entry.m_pState->OnEnter();
        topChanged = true;
    }

    MXGameState* top = GetTopState();
    // A top state that has finished gets no OnUpdate, even if it was entered just above.
    if (top && top->IsFinished())
    {
        // One finished state per update: one that becomes the top this way goes in the next update.
        Pop();
        NotifyListeners();
    }
    else
    {
        if (top)
            top->OnUpdate(dt);
        if (topChanged)
            NotifyListeners();
    }
}

void MXGameStateManagerImpl::UpdatePostWorld(float dt)
{
    if (MXGameState* top = GetTopState())
        top->OnUpdatePostWorld(dt);
}

MXGameState* MXGameStateManagerImpl::GetTopState()
{
    return m_apStack.empty() ? nullptr : m_apStack.back().get();
}

MXGameState* MXGameStateManagerImpl::GetPreviousState()
{
    return m_apStack.size() < 2 ? nullptr : m_apStack[m_apStack.size() - 2].get();
}

MXGameState* MXGameStateManagerImpl::GetBottomState()
{
    return m_apStack.empty() ? nullptr : m_apStack.front().get();
}

bool MXGameStateManagerImpl::IsWorldCovered() const
{
    for (const MXRefPtr<MXGameState>& state : m_apStack)
        if (state && state->CoversWorld())
            return true;
    return false;
}

// The given state itself stays on top. Null, or a state that is not stacked, empties the whole
// stack.
void MXGameStateManagerImpl::PopUntil(MXGameState* state)
{
    while (!m_apStack.empty() && m_apStack.back().get() != state)
        Pop();
}

MXGameState* MXGameStateManagerImpl::FindState(const MXTypeInfo* type, bool pending)
{
    // IsA also accepts derived classes. The stack is searched from the bottom, so the lowest match
    // wins.
    auto matches = [type](MXGameState* state) { return state && !state->IsFinished() && state->IsA(type); };
    if (pending)
    {
        for (const tPendingState& entry : m_PendingStates)
            if (matches(entry.m_pState.get()))
                return entry.m_pState.get();
        return nullptr;
    }
    for (const MXRefPtr<MXGameState>& state : m_apStack)
        if (matches(state.get()))
            return state.get();
    return nullptr;
}

void MXGameStateManagerImpl::AddListener(MXGameStateCallback* listener)
{
    m_apListeners.push_back(listener);
}

void MXGameStateManagerImpl::RemoveListener(MXGameStateCallback* listener)
{
    auto found = std::find(m_apListeners.begin(), m_apListeners.end(), listener);
    if (found != m_apListeners.end())
        m_apListeners.erase(found);
}

void MXGameStateManagerImpl::NotifyListeners()
{
    // A listener may add or remove listeners while it is told.
    const std::vector<MXGameStateCallback*> listeners = m_apListeners;
    for (MXGameStateCallback* listener : listeners)
        listener->OnGameStateChanged(GetTopState());
}
