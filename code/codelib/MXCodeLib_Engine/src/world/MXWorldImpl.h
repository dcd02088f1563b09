#pragma once

#include "world/MXWorld.h"

template <typename T> class MXArray;
class MXProjectData_Core_Raw_ActorWorldCode;

// So far the world knows only the resource it was built from.
class MXWorldImpl final : public MXWorld
{
public:
    // The extra world codes are added to those of the resource, each type once.
    MXWorldImpl(MXProjectData_Core_Raw_ActorWorld* worldData,
                const MXArray<MXProjectData_Core_Raw_ActorWorldCode*>* extraWorldCodes);

    bool HandleInput(MXInputState*) override { return false; }
    void Update(float) override {}
    MXProjectData_Core_Raw_ActorWorld* GetWorldData() const override { return m_pWorldData; }

private:
    MXProjectData_Core_Raw_ActorWorld* m_pWorldData; // not owned
};
