// Decides when a mission is won or lost. Whatever forms part of the mission's goal registers objectives by
// type (primary ones decide success, secondary ones only feed the ratings) and reports completions; each
// frame the host checks the primary table, runs the survive or time-limit timer, fails the mission when
// every player is dead, waits for the end-level drop pod when one is linked, and finishes the mission
// through the game session. Clients only advance the timer they show. Main thread only.
#pragma once

#include "Framework/MXActorReactionHandler.h"
#include "codelib/GHReflection.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "world/MXWorldCode.h"

#include <cstdint>

class MXActorEntry;
class MXWorld;

class GHWorldCode_MissionProgressTracker final : public MXWorldCode, public MXActorReactionHandler
{
    MX_DECLARE_TYPE(GHWorldCode_MissionProgressTracker)
    MX_DECLARE_REFLECTED_TYPE(GHWorldCode_MissionProgressTracker)

    enum eState : int32_t
    {
        STATE_WAITING = 0,
        STATE_IN_PROGRESS = 1,
        STATE_OBJECTIVES_DONE = 2,
        STATE_FAILED = 3,
        STATE_SUCCEEDED = 4,
    };
    struct tObjectiveCount
    {
        uint32_t m_ulRequired = 0;
        uint32_t m_ulCompleted = 0;
    };
    static constexpr int32_t kTypes = QUESTOBJECTIVE_COUNT;

    // The world's tracker; null without a world or one.
    static GHWorldCode_MissionProgressTracker* Find(MXWorld* world);

    void Update_PostActorComponents(float dt) override;

    // Signed counts; a type outside the tables is ignored, and a count never falls below 0 (warned), so a
    // leave without an enter cannot wrap into an instant win.
    virtual void AddRequiredObjectives(eGHMissionObjectiveType type, int32_t count, bool primary);
    virtual void OnSpawnedObjective(eGHMissionObjectiveType type, uint32_t count, bool primary);
    virtual void AddCompletedObjectives(eGHMissionObjectiveType type, int32_t count, bool primary);
    // Ends the mission as lost; nothing on a client or once the mission has ended either way.
    virtual void FailMission();

    // 0..1 for a secondary objective type; 0 for a type outside the tables.
    float GetSecondaryRating(eGHMissionObjectiveType type) const;
    // Every used player slot dead: fails the mission and returns true. False without a local player.
    bool CheckAllPlayersDead();
    // Offline or host, once per tracker at the end of level loading: the survive slot or the time-limit
    // bonus and the timer of the selected mission.
    void ArmForMission();

    int32_t GetState() const { return m_eState; }
    const tObjectiveCount& GetObjectives(eGHMissionObjectiveType type, bool primary) const;
    MXActorEntry* GetLinkedActor() const { return m_pLinkedActor; }
    void SetLinkedActor(MXActorEntry* actor) { m_pLinkedActor = actor; }

    float m_fMissionTimer = 0.0f;
    bool m_bTimerRunning = false;
    float m_fTimerLastTime = 0.0f; // frame clock total time of the last advance
    bool m_bTimerPaused = false;   // offline, another state covers the mission
    float m_fCompletionDelay = 3.0f;

private:
    static float Now();
    static bool InTables(eGHMissionObjectiveType type) { return type >= 0 && type < kTypes; }
    static void AddClamped(uint32_t& value, int64_t change, const char* what);
    void AdvanceTimer();
    bool AllPrimaryDone() const;
    void RunState(float dt);

    int32_t m_eState = STATE_WAITING;
    tObjectiveCount m_aSecondaryObjectives[kTypes];
    tObjectiveCount m_aPrimaryObjectives[kTypes];
    MXActorEntry* m_pLinkedActor = nullptr; // the end-level drop pod's actor, not owned
    bool m_bArmed = false;
};
