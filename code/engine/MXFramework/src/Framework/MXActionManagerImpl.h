// The action manager's implementation: two stacks of owned actions.
#pragma once

#include "Framework/MXActionManager.h"

#include <vector>

class MXActionManagerImpl final : public MXActionManager
{
public:
    MXActionManagerImpl() = default;
    ~MXActionManagerImpl() override { Clear(); }
    MXActionManagerImpl(const MXActionManagerImpl&) = delete;
    MXActionManagerImpl& operator=(const MXActionManagerImpl&) = delete;

    void Clear() override;
    MXAction* Undo() override;
    MXAction* Redo() override;
    uint32_t GetUndoCount() override { return static_cast<uint32_t>(m_apUndo.size()); }
    uint32_t GetRedoCount() override { return static_cast<uint32_t>(m_apRedo.size()); }

    std::vector<MXAction*> m_apUndo; // done, newest last
    std::vector<MXAction*> m_apRedo; // undone, newest last
};
