// The running world: the actors of the active level, built from a world resource. Owned by the
// game-logic process; main thread only.
#pragma once

#include "gamestates/MXInputReceiver.h"

class MXProjectData_Core_Raw_ActorWorld;

class MXWorld : public MXInputReceiver
{
public:
    ~MXWorld() override = default;
    virtual void Update(float dt) = 0;
    // The world resource the world was built from; never null.
    virtual MXProjectData_Core_Raw_ActorWorld* GetWorldData() const = 0;
};
