// Joins its actor to a pair of the world's complex-trigger manager, such as a sensor and the turret it
// starts: actors pair up in the order they initialise. Main thread only.
#pragma once

#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"

#include <cstdint>

class GHActorComponent_ComplexTrigger final : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_ComplexTrigger)

    // Registers the actor with the world's manager (no pair without one: the id stays 0).
    void Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override;
    void Update(float) override {}

    // The pair was reset: the actor's sensor, if any, is armed again.
    void ResetSensor();

    bool m_bPairTrigger = false;
    uint32_t m_uiPairId = 0; // 0: in no pair
};
