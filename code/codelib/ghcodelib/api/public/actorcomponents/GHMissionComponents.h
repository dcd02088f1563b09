// Components that tie an actor to its mission: the quest objective (one objective of the actor's kind in
// the mission progress tracker), the minimap marker (offered to the HUD's minimap the first time the actor
// is in view) and the spawner health tracker (the link through which a spawner reads a spawned mob's
// health and learns of its death). Main thread only.
#pragma once

#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"
#include "interfacecode/GHInterfaceCode_HUD.h"
#include "playerdata/GHPlayerDataTypes.h"

class MXActorComponent_Object3D;
class GHActorCode_Spawner;

class GHActorComponent_QuestObjective final : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_QuestObjective)

    void Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override
    {
        m_uiComponentFlags &= ~kUpdateFlag;
    }
    void Update(float) override {}

    // Once, from the owning actor code: one required objective of the type (refused with a warning when
    // already registered).
    void RegisterWithTracker(eGHMissionObjectiveType type);
    // One completion of the registered type; nothing without a tracker or before registering.
    void CompleteObjective();

    bool m_bIsPrimary = true;
    eGHMissionObjectiveType m_eObjectiveType = QUESTOBJECTIVE_COUNT; // none until registered
};

class GHActorComponent_ShowOnMinimap final : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_ShowOnMinimap)

    GHActorComponent_ShowOnMinimap() = default;
    GHActorComponent_ShowOnMinimap(const GHActorComponent_ShowOnMinimap&) = delete;
    GHActorComponent_ShowOnMinimap& operator=(const GHActorComponent_ShowOnMinimap&) = delete;
    ~GHActorComponent_ShowOnMinimap() override { RemoveFromMinimap(); }

    void Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    // Until shown: the first frame the actor is strictly inside all six planes of the world's camera.
    void Update(float dt) override;
    void UpdateReplica(float dt) override { Update(dt); }
    void WriteNetworkBuild(tNetworkBuild_ActorState& state) override;
    void ReadNetworkBuild(const tNetworkBuild_ActorState& state) override;

    void RemoveFromMinimap();
    bool IsOnMinimap() const { return m_bOnMinimap; }
    // The HUD rebuilt its grid: offer the object again when next in view.
    void OnMinimapReset() { m_bOnMinimap = false; }

    MXActorComponent_Object3D* m_pPositionComponent = nullptr;
    GHInterfaceCode_HUD::tMapObject m_eDisplayOnMapAs = GHInterfaceCode_HUD::MAPOBJECT_NONE;
    bool m_bVisible = true;

private:
    bool m_bOnMinimap = false;
};

class GHActorComponent_SpawnerHealthTracker final : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_SpawnerHealthTracker)

    GHActorComponent_SpawnerHealthTracker() = default;
    GHActorComponent_SpawnerHealthTracker(const GHActorComponent_SpawnerHealthTracker&) = delete;
    GHActorComponent_SpawnerHealthTracker& operator=(const GHActorComponent_SpawnerHealthTracker&) = delete;
    // Takes its start health off the spawner's total and leaves the spawner's list.
    ~GHActorComponent_SpawnerHealthTracker() override;

    void Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override
    {
        m_pfHealth = nullptr;
        m_uiComponentFlags &= ~kUpdateFlag;
    }
    void Update(float) override {}
    virtual void OnSpawnerEvent() {}

    float m_fStartHealth = 0.0f;
    float* m_pfHealth = nullptr;               // the mob's current health, set by the mob
    GHActorCode_Spawner* m_pSpawner = nullptr; // not owned
};

void GHDeclareMissionComponentTypes();
