// A loot spot: rolls its loot table the moment it is created and places the drawn items around itself,
// one position per player; when one of its items is gone it rolls again after its respawn delay.
// Main thread only.
#pragma once

#include "Geometry/MXTransformSpace.h"
#include "actor/MXActorCallbacks.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"

#include <vector>

class MXActorComponent_Effects;
class MXActorEntry;
class MXProjectData_Core_Raw_Effect;
class GHLootTable;

class GHActorCode_LootTableSelector final : public MXActorCode, public MXActorDestroyCallback
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_LootTableSelector)

    GHActorCode_LootTableSelector() = default;
    GHActorCode_LootTableSelector(const GHActorCode_LootTableSelector&) = delete;
    GHActorCode_LootTableSelector& operator=(const GHActorCode_LootTableSelector&) = delete;
    // Stops watching the items; they stay in the world.
    ~GHActorCode_LootTableSelector() override;

    // Keeps the placement and spawns at once, before the spot's own components exist.
    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    void Init_PostComponents(int32_t) override {}
    void Update(float dt) override;
    bool SpawnsActorsOnInit() override { return true; }
    void OnActorDestroyed(MXActorEntry* actor) override;

    void SpawnLoot();

    MXActorComponent_Effects* m_pEffectsComponent = nullptr; // link on the same actor
    float m_fRespawnDelay = -1.0f;                           // negative: never respawns
    MXProjectData_Core_Raw_Effect* m_pRespawnEffect = nullptr;
    GHLootTable* m_pLootTable = nullptr; // not owned

    // Run time.
    float m_fRespawnTimer = -1.0f; // negative: no respawn pending
    MXProjectData_Core_Raw_MXObjectTransform m_SpawnTransform;
    MXProjectData_Core_Raw_MXObjectTransform m_ParentTransform;
    std::vector<MXActorEntry*> m_apSpawnedLoot; // not owned; watched by the destroy callback
};
