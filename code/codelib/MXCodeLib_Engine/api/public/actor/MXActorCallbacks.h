// The small interfaces through which actors, codes and components watch each other.
#pragma once

#include "Framework/MXActorReactionHandler.h"

class MXActorEntry;

// Told of each actor an actor creation builds, right after it was built; the root comes last.
class MXActorCreateCallback
{
public:
    virtual ~MXActorCreateCallback() = default;
    virtual void OnActorCreated(MXActorEntry* entry) = 0;
};

// Told when a watched actor is torn down.
class MXActorDestroyCallback
{
public:
    virtual ~MXActorDestroyCallback() = default;
    virtual void OnActorDestroyed(MXActorEntry* entry) = 0;
    // The actor that owns this callback object; null for owners outside actors (world codes, the
    // session), whose callbacks an actor's teardown therefore never drops.
    virtual MXActorEntry* GetOwnerActor() { return nullptr; }
};
