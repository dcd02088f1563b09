// On the hero's actor: carries the hero along with the moving actor it stands on (a kinematic carrier is
// the controller's to follow, before the hero's own move; any other downward only in height) and tells the
// peers that the hero rides on it, as an offset from the carrier in place of the absolute position. Main
// thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"

#include <cstdint>

class MXActorEntry;

class GHActorComponent_DragHero final : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_DragHero)

    ~GHActorComponent_DragHero() override = default;
    void Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    void Update(float dt) override;
    // Must follow the transform's own write: it replaces the position while the hero is carried.
    void WriteNetworkUpdate(tNetworkUpdate_ActorState& record) override;

    // What the hero's controller reports it stands on: the owner of the body, or null.
    static MXActorEntry* FindGround(MXActorEntry* hero);

    int16_t m_sCarrierNetworkId = -1; // -1: not carried
    MXVector3 m_vCarrierOffset{0.0f, 0.0f, 0.0f};
};
