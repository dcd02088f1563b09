// Runs a defense mission. Defend areas open up to four groups; the targets and defense-linked spawners made
// after an area join its group. While the players arm the targets it counts them and points the edge
// indicators at the nearest unarmed one; once all are armed it activates a random group with an armed
// target at shrinking random intervals (its spawners restart and ramp up, its targets become the mobs'
// goals), turns the targets' threat levels into the session's mission status, and tells every target how
// the mission ended. It reports only through the game session. Main thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "actor/MXActorCallbacks.h"
#include "codelib/GHReflection.h"
#include "world/MXWorldCode.h"

#include <cstdint>
#include <vector>

class MXActorEntry;
class MXProjectData_Core_Raw_ActorPrefab;
class MXWorld;
class GHActorCode_DefendTarget;

class GHWorldCode_DefenseManager final : public MXWorldCode, public MXActorDestroyCallback
{
    MX_DECLARE_TYPE(GHWorldCode_DefenseManager)
    MX_DECLARE_REFLECTED_TYPE(GHWorldCode_DefenseManager)

    static constexpr uint32_t kMaxGroups = 4;
    static constexpr uint32_t kLists = kMaxGroups + 1; // list 0: actors that joined before any area
    static constexpr int kActivationDraws = 20;
    static constexpr float kMinTimeBetweenFloor = 2.0f;

    GHWorldCode_DefenseManager() = default;
    GHWorldCode_DefenseManager(const GHWorldCode_DefenseManager&) = delete;
    GHWorldCode_DefenseManager& operator=(const GHWorldCode_DefenseManager&) = delete;
    // Lets go of every member's destroy callback.
    ~GHWorldCode_DefenseManager() override;

    // The world's manager; null without a world or one.
    static GHWorldCode_DefenseManager* Find(MXWorld* world);

    // A defend area opens the next group: its index 1-4, or 0 once four are open (warned).
    uint32_t NewDefenseGroup(MXActorEntry* area);
    // A target or defense-linked spawner joins the current group (0 before any area, warned).
    uint32_t JoinDefenseGroup(MXActorEntry* actor);
    // The summed threat of the group's targets; 0 for a group outside 0-4.
    float GetGroupThreat(uint32_t group) const;
    // Stores the level on the group's targets (armed and targeted ones show it), then refreshes the status.
    void SetGroupThreatLevel(uint32_t group, uint32_t level);
    // A request for the side's indicator (0 left, 1 right) with status 0-5 toward the position; within a
    // frame the highest status wins and the last call places it.
    void UpdateIndicator(int32_t status, uint32_t side, const MXVector3& position);
    // The targeted target nearest to the position (the mob's own when a mob is given); the position
    // becomes the target's. Null, position untouched, when none is targeted.
    MXActorEntry* FindNearestTargetedTarget(MXVector3& position, MXActorEntry* mob) const;
    // Every target shows how the mission ended.
    void NotifyMissionResult(bool won);
    bool GroupHasArmedTarget(uint32_t group) const;

    void Update_PostActorComponents(float dt) override;
    void OnActorDestroyed(MXActorEntry* actor) override;

    // Arming count: the session's bomb counts, the indicators, and status 1 once all are armed.
    void UpdateArming();
    // The timer ran out: count, draw a group with an armed target, shrink the bounds, draw the next time.
    void RunActivation();
    void ActivateGroup(uint32_t group);
    void RefreshMissionStatus();
    void Reset();

    uint32_t GetGroupCount() const { return m_uiGroupCount; }
    const std::vector<MXActorEntry*>& GetMembers(uint32_t list) const { return m_aGroupMembers[list]; }
    const std::vector<MXActorEntry*>& GetTargets(uint32_t list) const { return m_aGroupTargets[list]; }

    // Designer data.
    MXProjectData_Core_Raw_ActorPrefab* m_pOffscreenIndicatorPrefab = nullptr;
    float m_fMinTimeBetween = 10.0f; // seconds; shrunk at every activation
    float m_fMaxTimeBetween = 30.0f;
    MXVector3 m_vIndicatorOffset{1500.0f, 0.0f, 0.0f}; // x from the camera, y height, z depth

    // Run time.
    uint32_t m_uiActivationCount = 0;
    float m_fActivationTimer = 0.0f; // 0: the first defense-phase frame activates
    bool m_bArmingDone = false;
    uint32_t m_uiArmedTargets = 0;
    uint32_t m_uiTotalTargets = 0;
    MXActorEntry* m_apIndicators[2] = {nullptr, nullptr}; // left, right; the world owns them

private:
    // Every defend target of every list, in list order (a snapshot, for callers that may change the lists).
    std::vector<GHActorCode_DefendTarget*> AllTargets() const;
    // The same without a copy, for the per-frame readers; the visit must leave the lists alone.
    template <typename F> void ForEachTarget(F&& visit) const;

    uint32_t m_uiGroupCount = 0;
    std::vector<MXActorEntry*> m_aGroupMembers[kLists];
    std::vector<MXActorEntry*> m_aGroupTargets[kLists];
    // Areas past the fourth: watched, in no group.
    std::vector<MXActorEntry*> m_apUnlisted;
};

// Where the party stands, as the defense decides left and right: the arc connector's true centre, or in a
// world without one the living players' mean position. False while no living player has a place there.
bool GHGetDefenseTrueCentre(MXWorld* world, MXVector3& centre);

void GHDeclareDefenseTypes();
