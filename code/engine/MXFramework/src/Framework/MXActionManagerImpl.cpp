/*
 * Moves owned actions between an undo and a redo stack, running each as it changes sides; Clear
 * deletes both stacks.
 */
#include "Framework/MXActionManagerImpl.h"

void MXActionManagerImpl::Clear()
{
    for (MXAction* action : m_apUndo)
        delete action;
    for (MXAction* action : m_apRedo)
        delete action;
    m_apUndo.clear();
    m_apRedo.clear();
}

MXAction* MXActionManagerImpl::Undo()
{
    if (m_apUndo.empty())
        return nullptr;
    // Stays owned by the manager after the return, so the caller must not delete it.
    MXAction* action = m_apUndo.back();
    m_apUndo.pop_back();
    m_apRedo.push_back(action);
    action->Undo();
    return action;
}

MXAction* MXActionManagerImpl::Redo()
{
    if (m_apRedo.empty())
        return nullptr;
    MXAction* action = m_apRedo.back();
    m_apRedo.pop_back();
    m_apUndo.push_back(action);
    action->Redo();
    return action;
}
