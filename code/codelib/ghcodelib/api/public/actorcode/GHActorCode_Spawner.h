// Fills a mission with mobs. While a player stands within range the spawner arms one of its groups at a
// time (in list order or at random), counts the group's interval down, telegraphs the spawn and has the
// world create the group's prefab at its spawn point; it waits for the last wave's death (or, for
// health-bound groups, for its health to fall below the group's threshold), may stop after a maximum
// number of spawns, counts as a mob-kills objective and can show every player a bar of the spawns left.
// It does anything only in a world with a mission progress tracker. Main thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "Reflection/MXArray.h"
#include "actor/MXActorCallbacks.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"
#include "playerdata/GHPlayerDataTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class MXActorComponent_Effects;
class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_Effect;
class GHActorComponent_SpawnerHealthTracker;

struct GHSpawnerGroup
{
    MX_DECLARE_REFLECTED_TYPE(GHSpawnerGroup)
    std::string m_strName;
    float m_fSpawnIntMin = 0.5f;
    float m_fSpawnIntMax = 1.0f;
    uint32_t m_ulMaxSpawnCount = 1; // data only
    MXProjectData_Core_Raw_ActorPrefab* m_pPrefab = nullptr;
    bool m_bHealthBound = true;
    float m_fHealthThreshold = 1.0f;
};

class GHActorCode_Spawner final : public MXActorCode,
                                  public MXActorCreateCallback,
                                  public MXActorDestroyCallback
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_Spawner)

    static constexpr uint32_t kNoGroup = 9999;

    GHActorCode_Spawner() = default;
    GHActorCode_Spawner(const GHActorCode_Spawner&) = delete;
    GHActorCode_Spawner& operator=(const GHActorCode_Spawner&) = delete;
    // Trackers forget it, spawned actors lose its callback, the bar goes and the groups are deleted.
    ~GHActorCode_Spawner() override;

    // The spawn point, once, from the initial transform.
    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry* entryData,
                            MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    void Update(float dt) override;
    void Init_PostComponents(int32_t) override;
    void OnActorCreated(MXActorEntry* actor) override;
    void OnActorDestroyed(MXActorEntry* actor) override;
    MXActorEntry* GetOwnerActor() override { return m_pActorEntry; }

    // A defense activation: the living tracked mobs make the new total and count afresh.
    void ResetSpawns();
    void SetDeactivated(bool deactivated);
    void ShowHealthBar();
    void RemoveHealthBar();
    // The first "player"-tagged actor within [min, max] range of the spawn point.
    bool IsPlayerInRange() const;
    // The objective type of the first mob, quest item or level exit among the codes; none otherwise.
    static eGHMissionObjectiveType GetObjectiveType(const MXArray<MXActorCode*>& codes);
    // A tracked mob goes: its start health leaves the total and the tracker the list.
    void OnTrackerDestroyed(GHActorComponent_SpawnerHealthTracker* tracker);

    MXArray<GHSpawnerGroup*> m_apSpawnerGroups; // owned
    float m_fSpawnRngMin = 800.0f;
    float m_fSpawnRngMax = 3000.0f;
    uint32_t m_uiMaxSpawns = 0;
    bool m_bRandomSpawn = false;
    bool m_bDefenseLinked = false;
    uint32_t m_uiRampingThreshold = 0;
    bool m_bActiveOffscreen = false;
    bool m_bAdvTriggerBlocked = false;
    MXActorComponent_Effects* m_pEffectsComponent = nullptr;
    MXProjectData_Core_Raw_Effect* m_pActiveEffect = nullptr;
    MXProjectData_Core_Raw_Effect* m_pOpenSpawnerEffect = nullptr;
    MXProjectData_Core_Raw_Effect* m_pSpawnWaveEffect = nullptr;
    MXProjectData_Core_Raw_Effect* m_pSingleSpawnEffect = nullptr;
    MXProjectData_Core_Raw_Effect* m_pOnDeactivateEffect = nullptr;
    float m_fRedLightTelegraphTime = 1.5f;
    MXVector3 m_vSpawnOffset{0.0f, 0.0f, 50.0f};
    bool m_bShowBossHealthBar = false;
    std::string m_strHealthBarName = "str_kill_all_enemies";
    float m_fMaximumTimeToKillAfterLastSpawn = 45.0f;

    // Run-time state, public for the defense manager and tests.
    MXVector3 m_vSpawnPoint{0.0f, 0.0f, 0.0f};
    uint32_t m_uiGroupIndex = kNoGroup;
    bool m_bArmed = false;
    float m_fSpawnCountdown = 0.0f;
    bool m_bTelegraphPending = false;
    bool m_bReadyToSpawn = true;
    uint32_t m_uiSpawnCount = 0;
    float m_fKillTimer = 45.0f;
    bool m_bPlayerInRange = false;
    bool m_bObjectiveRegistered = false;
    bool m_bDefenseActivated = false;
    std::vector<MXActorEntry*> m_apSpawnedActors;
    std::vector<GHActorComponent_SpawnerHealthTracker*> m_apHealthTrackers;
    float m_fHealthTotal = 0.0f;
    std::string m_strHealthBarId;

private:
    bool HasTracker() const;
    void Play(MXProjectData_Core_Raw_Effect* effect, bool restart);
    void Stop(MXProjectData_Core_Raw_Effect* effect);
    GHSpawnerGroup* CurrentGroup() const;
    // True while the last wave holds the next group back.
    bool WaitingForLastWave(float dt);
    // False when the group was skipped.
    bool ArmGroup();
    void Spawn();
};
