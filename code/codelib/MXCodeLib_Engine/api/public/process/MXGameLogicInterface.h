// What game code sees of the game-logic process: the active world, the game-state manager, pause and
// single step. A process-wide singleton: EnsureInstancePointer, then GetInstance (null while there is no
// game-logic process). Main thread only.
#pragma once

#include "Foundation/MXAutoSingleton_ProcessShared.h"

#include <cstdint>

template <typename T> class MXArray;
class MXGameStateManager;
class MXProjectData_Core_Raw_ActorWorldCode;
class MXWorld;

class MXGameLogicInterface : public MXAutoSingleton_ProcessShared<MXGameLogicInterface>
{
public:
    static constexpr const char* kCellTypeKey = "MXGameLogicInterface";
    static constexpr const char* kCellGroupKey = "instance";

    ~MXGameLogicInterface() override = default;

    virtual MXWorld* GetWorld() = 0;
    // Makes the named world resource the active world and returns it. The active world is kept when it
    // was built from that resource (the extra codes are then ignored) and destroyed otherwise; null
    // ends it. Null when no world resource has the name. The extra world codes may be null.
    virtual MXWorld*
    ActivateWorld(const char* name,
                  const MXArray<MXProjectData_Core_Raw_ActorWorldCode*>* extraWorldCodes) = 0;
    virtual MXGameStateManager* GetGameStateManager() = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual bool IsPaused() = 0;
    // Updates that ran; wraps.
    virtual uint32_t GetUpdateCount() = 0;
    // Lets exactly one update through while paused; asked while running, it waits for the next pause.
    virtual void StepOneFrame() = 0;
    // The world name given at the last attach; empty, never null, when none.
    virtual const char* GetActiveWorldName() = 0;
};
