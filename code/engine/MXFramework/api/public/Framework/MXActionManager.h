// Undo and redo history: actions done (newest last) and actions undone (newest last). The manager owns
// the actions in both stacks.
#pragma once

#include <cstdint>

class MXAction
{
public:
    virtual ~MXAction() = default;
    virtual void Redo() = 0;
    virtual void Undo() = 0;
};

class MXActionManager
{
public:
    virtual ~MXActionManager() = default;
    // Deletes every action of both stacks.
    virtual void Clear() = 0;
    // Moves the newest done action to the redo stack and undoes it; null when there is none.
    virtual MXAction* Undo() = 0;
    // Moves the newest undone action to the undo stack and redoes it; null when there is none.
    virtual MXAction* Redo() = 0;
    virtual uint32_t GetUndoCount() = 0;
    virtual uint32_t GetRedoCount() = 0;
};
