// While it lives, every actor the test's nav world builds is made as a proc's explosion is (a projectile
// shooter and an exploding barrel) and kept in order: enemy damage tests read the explosions a hit spawned.
#pragma once

#include "GHNavTestWorld.h"
#include "actorcode/interactable/GHActorCode_ExplodingBarrel.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"

#include <vector>

class tGHProcExplosionBuilds
{
public:
    explicit tGHProcExplosionBuilds(tNavTestWorld& world) : m_pWorld(&world)
    {
        m_pWorld->m_Build = [this](MXProjectData_Core_Raw_ActorPrefab*,
                                   MXProjectData_Core_Raw_MXObjectTransform*, tNavTestWorld::tActor& actor)
        {
            actor.m_pEntry->AddComponent(new GHActorComponent_ProjectileShooter);
            actor.m_pEntry->AddActorCode(new GHActorCode_ExplodingBarrel);
            m_apBuilt.push_back(actor.m_pEntry.get());
        };
    }
    ~tGHProcExplosionBuilds() { m_pWorld->m_Build = nullptr; }
    tGHProcExplosionBuilds(const tGHProcExplosionBuilds&) = delete;
    tGHProcExplosionBuilds& operator=(const tGHProcExplosionBuilds&) = delete;

    std::vector<MXActorEntry*> m_apBuilt;

private:
    tNavTestWorld* m_pWorld;
};
