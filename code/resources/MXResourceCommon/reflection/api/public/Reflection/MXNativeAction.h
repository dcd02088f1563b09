// Undoable editing operations a type offers on its objects (through MXAttribute_NativeAction). Concrete
// actions belong to the subsystems whose data they change; an editing tool runs Do and Undo. Actions are
// reference-counted and held through MXRefPtr.
#pragma once

#include "Foundation/MXTypedObject.h"
#include "TypeManager/MXObjectFactory.h"

#include <tuple>
#include <vector>

class MXReflectedDataType;

class MXNativeAction : public MXTypedObject
{
    MX_DECLARE_TYPE(MXNativeAction)

    // Composed by each concrete action in its constructor, for example "Update prefab %s".
    virtual const char* GetDescription() const = 0;
    // Performs the action and records what Undo needs.
    virtual void Do() = 0;
    // Restores the state from before Do.
    virtual void Undo() = 0;
    virtual void GetAffectedObjects(std::vector<void*>& out) = 0;
};

class MXReflectedObjectAction : public MXNativeAction
{
    MX_DECLARE_TYPE(MXReflectedObjectAction)

    // (type, first object, second object): what an entry lists depends on whether Do has run.
    using tChangedEntry = std::tuple<MXReflectedDataType*, void*, void*>;

    virtual void GetRelatedObjects(std::vector<void*>& out) = 0;
    // A fixed property of each concrete action class.
    virtual bool QueryClassFlag() const = 0;
    virtual void GetChangedEntries(std::vector<tChangedEntry>& out) = 0;
};
