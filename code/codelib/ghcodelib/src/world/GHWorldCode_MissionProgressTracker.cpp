/*
 * Counts required and completed mission objectives, runs the mission timer and decides when the
 * mission is won or lost. ArmForMission turns the selected mission into objectives and a timer,
 * and other code adds to the primary and secondary tables by objective type. RunState then moves
 * from waiting to in progress, to objectives done and to succeeded, while FailMission can end it
 * before that. Online clients skip the states and just advance their timer, so the result is
 * decided off the clients. m_fTimerLastTime is the clock reading the next timer step is measured
 * from, so the states refresh it as they leave.
 */
#include "world/GHWorldCode_MissionProgressTracker.h"

#include "Foundation/MXError.h"
#include "Framework/MXTime.h"
#include "Platform/MXPlatformNetworkSession.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_EndLevelDropPod.h"
#include "codelib/GHWorldAccess.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_ArcConnector.h"
#include "world/GHWorldCode_DefenseManager.h"
#include "world/GHWorldCode_LevelTemplate.h"
#include "world/MXWorld.h"

#include <algorithm>

MX_IMPLEMENT_TYPE(GHWorldCode_MissionProgressTracker, MXWorldCode)
GH_IMPLEMENT_REFLECTED_TYPE(GHWorldCode_MissionProgressTracker, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

namespace
{
GHActorCode_EndLevelDropPod* PodOf(MXActorEntry* actor)
{
    return actor ? actor->GetActorCode<GHActorCode_EndLevelDropPod>() : nullptr;
}

bool IsClient(GHGameSession* session)
{
    return session && session->GetCoopSession().IsOnlineClient();
}

// A defend mission's targets show its end.
void NotifyDefense(MXWorld* world, bool won)
{
    if (auto* defense = GHWorldCode_DefenseManager::Find(world ? world : GHGetActiveWorld()))
        defense->NotifyMissionResult(won);
}
} // namespace

GHWorldCode_MissionProgressTracker* GHWorldCode_MissionProgressTracker::Find(MXWorld* world)
{
    return world ? static_cast<GHWorldCode_MissionProgressTracker*>(world->GetWorldCode(*GetStaticType()))
                 : nullptr;
}

// Reads 0 when there is no clock, so two such readings give a step of 0.
float GHWorldCode_MissionProgressTracker::Now()
{
    const tTimeData* clock = MXTime::GetTimeData();
    return clock ? clock->m_fTotal : 0.0f;
}

// The sum is made in 64 bits so that a negative change cannot wrap: 2 with a change of -5 gives
// -3, which is reported and stored as 0. A sum above UINT32_MAX is capped there without a warning.
void GHWorldCode_MissionProgressTracker::AddClamped(uint32_t& value, int64_t change, const char* what)
{
    const int64_t result = static_cast<int64_t>(value) + change;
    if (result < 0)
    {
        MXWarning("%s objectives would fall below 0 (%lld) - kept at 0", what,
                  static_cast<long long>(result));
        value = 0;
        return;
    }
    value = static_cast<uint32_t>(std::min<int64_t>(result, UINT32_MAX));
}

// count is signed, so a negative value takes requirements away again.
void GHWorldCode_MissionProgressTracker::AddRequiredObjectives(eGHMissionObjectiveType type, int32_t count,
                                                               bool primary)
{
    if (!InTables(type))
        return;
    AddClamped((primary ? m_aPrimaryObjectives : m_aSecondaryObjectives)[type].m_ulRequired, count,
               "Required");
}

// Lowers the required count by objectives that were counted before they spawned: 3 required and 2
// spawned leaves 1. The comparison comes before the subtraction because the values are unsigned,
// and 1 - 2 would wrap to a huge requirement.
void GHWorldCode_MissionProgressTracker::OnSpawnedObjective(eGHMissionObjectiveType type, uint32_t count,
                                                            bool primary)
{
    if (!InTables(type))
        return;
    uint32_t& required = (primary ? m_aPrimaryObjectives : m_aSecondaryObjectives)[type].m_ulRequired;
    if (required < count)
    {
        MXWarning(
            "Tried to remove a spawned objective from the prespawn count, but we had less objectives than "
            "requested - check with a programmer on the spawner logic for registering quest objectives");
        required = 0;
        return;
    }
    required -= count;
}

void GHWorldCode_MissionProgressTracker::AddCompletedObjectives(eGHMissionObjectiveType type, int32_t count,
                                                                bool primary)
{
    if (!InTables(type))
        return;
    AddClamped((primary ? m_aPrimaryObjectives : m_aSecondaryObjectives)[type].m_ulCompleted, count,
               "Completed");
}

const GHWorldCode_MissionProgressTracker::tObjectiveCount&
GHWorldCode_MissionProgressTracker::GetObjectives(eGHMissionObjectiveType type, bool primary) const
{
    // Static, so that the returned reference stays valid after the call.
    static const tObjectiveCount kNone;
    if (!InTables(type))
        return kNone;
    return (primary ? m_aPrimaryObjectives : m_aSecondaryObjectives)[type];
}

void GHWorldCode_MissionProgressTracker::FailMission()
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (IsClient(session))
        return;
    // After a win too: a late failure (a defend area still ticking) must not report a second result.
    if (m_eState == STATE_FAILED || m_eState == STATE_SUCCEEDED)
        return;
    // Set before the calls below, so that a FailMission made from inside them returns at the check
    // above. A required survive count of 1 is how this class recognises a defend mission.
    m_eState = STATE_FAILED;
    if (m_aPrimaryObjectives[QUESTOBJECTIVE_SURVIVE_TIME].m_ulRequired == 1)
        NotifyDefense(m_pWorld, false);
    if (session)
        session->FinishMission(false, 0.0f, 0.0f, false);
}

// Gives 0 to 1 for a counted objective: one completion is enough for the full 1, and more add
// nothing. A type outside the tables, such as an unused secondary slot could hold, rates 0.
float GHWorldCode_MissionProgressTracker::GetSecondaryRating(eGHMissionObjectiveType type) const
{
    if (!InTables(type))
        return 0.0f;
    if (type == QUESTOBJECTIVE_RUSH)
        if (const GHWorldCode_ArcConnector* arc = GHWorldCode_ArcConnector::Find(m_pWorld))
            return arc->GetRushRating();
    // Without the arc connector the rush rating is counted like any other secondary objective.
    return m_aSecondaryObjectives[type].m_ulCompleted >= 1 ? 1.0f : 0.0f;
}

// Fails the mission and returns true when no occupied slot has a living player; callers must then
// leave their state alone. Without a session or a player to ask for, nobody counts as dead yet.
bool GHWorldCode_MissionProgressTracker::CheckAllPlayersDead()
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session || !session->GetPlayer(-1, false))
        return false;
    const GHCoopSession& coop = session->GetCoopSession();
    for (uint32_t slot = 0; slot < GHGameSession::kPlayerSlots; ++slot)
    {
        const auto& status = coop.GetPlayerStatus(slot);
        // A network id of 0xFFFF marks an empty slot, which must not count as a survivor.
        if (status.m_usNetworkId != 0xFFFF && !status.m_bIsDead)
            return false;
    }
    FailMission();
    return true;
}

// Takes the clock time since the last reading off the timer: 10 s left, last read at 100.0 and now
// 100.5, leaves 9.5. The timer may end slightly below 0, so expiry is tested with <= 0.
void GHWorldCode_MissionProgressTracker::AdvanceTimer()
{
    if (!m_bTimerRunning || m_fMissionTimer <= 0.0f)
        return;
    const float now = Now();
    // While paused the last reading still moves on, so the paused time is not charged in one lump
    // on resuming.
    if (!m_bTimerPaused)
        m_fMissionTimer -= now - m_fTimerLastTime;
    m_fTimerLastTime = now;
}

// A type with nothing required passes at once, since 0 completed is enough for 0 needed.
bool GHWorldCode_MissionProgressTracker::AllPrimaryDone() const
{
    uint32_t players = 1;
    GHGameSession* session = GHGameSession::GetInstance();
    if (MXPlatformNetworkSession* network = session ? session->GetCoopSession().GetNetworkSession() : nullptr)
        players = static_cast<uint32_t>(std::max(network->GetPlayerCount(), 1));
    for (int32_t type = 0; type < kTypes; ++type)
    {
        // With 3 players and 1 required location, 3 completions are needed. The product is made in
        // 64 bits so that it cannot wrap to a small number.
        const tObjectiveCount& slot = m_aPrimaryObjectives[type];
        // Every player must stand in a location at once.
        const uint64_t needed = type == QUESTOBJECTIVE_LOCATION
                                    ? static_cast<uint64_t>(slot.m_ulRequired) * players
                                    : slot.m_ulRequired;
        if (slot.m_ulCompleted < needed)
            return false;
    }
    return true;
}

void GHWorldCode_MissionProgressTracker::Update_PostActorComponents(float dt)
{
    if (IsClient(GHGameSession::GetInstance()))
    {
        AdvanceTimer();
        return;
    }
    RunState(dt);
}

// Handles one state per call, except that waiting goes straight on to in progress. Every path that
// stays in a state or moves on normally stores the clock reading.
void GHWorldCode_MissionProgressTracker::RunState(float dt)
{
    switch (m_eState)
    {
    case STATE_WAITING:
    {
        if (CheckAllPlayersDead())
            return;
        const bool anyRequired =
            std::any_of(std::begin(m_aPrimaryObjectives), std::end(m_aPrimaryObjectives),
                        [](const tObjectiveCount& slot) { return slot.m_ulRequired > 0; });
        if (anyRequired)
        {
            MXLogInfo("Default", "Required objectives found - starting objective tracker");
            m_eState = STATE_IN_PROGRESS;
            // The state has changed already, so this second call enters the next case and goes no
            // deeper. The timer therefore starts in the same update as the objectives are found.
            RunState(dt);
            return;
        }
        m_fTimerLastTime = Now();
        return;
    }
    case STATE_IN_PROGRESS:
    {
        if (CheckAllPlayersDead())
            return;
        if (m_fMissionTimer > 0.0f)
        {
            AdvanceTimer();
            // Reached in the update in which the timer crosses 0. For a defend mission running out
            // is the goal and completes the survive objective; for a time limit it is the loss.
            if (m_fMissionTimer <= 0.0f)
            {
                tObjectiveCount& survive = m_aPrimaryObjectives[QUESTOBJECTIVE_SURVIVE_TIME];
                if (survive.m_ulRequired == 1)
                    survive.m_ulCompleted = 1;
                else
                {
                    FailMission();
                    return;
                }
            }
        }
        if (AllPrimaryDone())
        {
            if (!m_pLinkedActor)
            {
                // Without a linked actor the win is held back by this delay. It counts down in
                // updates where the objectives are met and is not reset if they stop being met: a
                // 2 s delay with 0.5 s used has 1.5 s left.
                m_fCompletionDelay -= dt;
                if (m_fCompletionDelay > 0.0f)
                {
                    m_fTimerLastTime = Now();
                    return;
                }
            }
            m_eState = STATE_OBJECTIVES_DONE;
            if (GHActorCode_EndLevelDropPod* pod = PodOf(m_pLinkedActor))
                pod->Activate();
        }
        m_fTimerLastTime = Now();
        return;
    }
    case STATE_OBJECTIVES_DONE:
    {
        if (CheckAllPlayersDead())
            return;
        // A linked drop pod holds the win back until it reports that it has finished. A linked
        // actor without pod code holds nothing back.
        if (m_pLinkedActor)
        {
            GHActorCode_EndLevelDropPod* pod = PodOf(m_pLinkedActor);
            if (pod && !pod->IsFinished())
            {
                m_fTimerLastTime = Now();
                return;
            }
            if (pod)
                pod->Deactivate();
        }
        m_eState = STATE_SUCCEEDED;
        if (m_aPrimaryObjectives[QUESTOBJECTIVE_SURVIVE_TIME].m_ulRequired == 1)
            NotifyDefense(m_pWorld, true);
        // Both ratings stay 0 when no mission is selected.
        float ratingA = 0.0f, ratingB = 0.0f;
        GHGameSession* session = GHGameSession::GetInstance();
        if (const tMissionInstance* mission = session ? session->GetSelectedMission() : nullptr)
        {
            ratingA = GetSecondaryRating(mission->m_eSecondaryMissionType_1);
            ratingB = GetSecondaryRating(mission->m_eSecondaryMissionType_2);
        }
        if (session)
            session->FinishMission(true, ratingA, ratingB, false);
        m_fTimerLastTime = Now();
        return;
    }
    default:
        m_fTimerLastTime = Now();
        return;
    }
}

// Takes effect once. The flag is set before the mission is looked up, so the mission has to be
// selected before the first call.
void GHWorldCode_MissionProgressTracker::ArmForMission()
{
    if (m_bArmed)
        return;
    m_bArmed = true;
    GHGameSession* session = GHGameSession::GetInstance();
    const tMissionInstance* mission = session ? session->GetSelectedMission() : nullptr;
    if (!mission)
        return;
    if (mission->m_ePrimaryMissionType == QUESTOBJECTIVE_SURVIVE_TIME)
    {
        AddRequiredObjectives(QUESTOBJECTIVE_SURVIVE_TIME, 1, true);
        m_fMissionTimer = mission->m_fPrimaryMissionData;
    }
    const bool first = mission->m_eSecondaryMissionType_1 == QUESTOBJECTIVE_TIMELIMIT;
    if (first || mission->m_eSecondaryMissionType_2 == QUESTOBJECTIVE_TIMELIMIT)
    {
        AddRequiredObjectives(QUESTOBJECTIVE_TIMELIMIT, 1, false);
        // The time limit counts as kept from the start, because breaking it fails the mission in
        // RunState. A won mission therefore rates 1 for it.
        AddCompletedObjectives(QUESTOBJECTIVE_TIMELIMIT, 1, false);
        // If both secondary slots are a time limit, the first one's value is used.
        m_fMissionTimer = first ? mission->m_fSecondaryMissionData1 : mission->m_fSecondaryMissionData2;
        m_bTimerRunning = true;
    }
    // A defend mission's timer waits for the defense to begin (the session's mission status).
    if (m_aPrimaryObjectives[QUESTOBJECTIVE_SURVIVE_TIME].m_ulRequired == 1)
        m_bTimerRunning = false;
    m_fTimerLastTime = Now();
}
