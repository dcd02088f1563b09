// The hero's perks component: it names the hero for the editor and holds no behaviour of its own.
#pragma once

#include "actorcomponents/MXActorComponentCode.h"

class GHActorCode_Hero;

class GHActorComponent_Perks final : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_Perks)

    // Never updated: the perks fire from the hero's events.
    void Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override
    {
        m_uiComponentFlags = 0;
    }
    void Update(float) override {}

    GHActorCode_Hero* m_pHero = nullptr; // not owned
};
