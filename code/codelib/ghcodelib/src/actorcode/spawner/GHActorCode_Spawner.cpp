/*
 * Spawns prefabs group by group while a player stands within a distance range, and reports the
 * objective it registered once its spawn cap is reached. Init_PreComponents fixes the spawn point
 * and Init_PostComponents registers the objective; after that Update drives a cycle: wait for the
 * last wave to thin out, arm a group, count down, spawn. New actors come in through
 * OnActorCreated, which follows them either by health or by destruction. Both lists hold raw
 * pointers, so the destructor and the destroy handlers must keep them and their back links in
 * step.
 */
#include "actorcode/GHActorCode_Spawner.h"

#include "Foundation/MXError.h"
#include "Foundation/MXRandom.h"
#include "Geometry/MXTransformSpace.h"
#include "Particles/MXProjectData_Core_EffectBank.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/GHMissionActorCodes.h"
#include "actorcomponents/GHMissionComponents.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "codelib/GHWorldAccess.h"
#include "interfacecode/GHInterfaceCode_DynamicDisplays.h"
#include "projectdata/GHTags.h"
#include "session/GHGameSession.h"
#include "session/GHGameSessionDatagrams.h"
#include "world/GHWorldCode_DefenseManager.h"
#include "world/GHWorldCode_MissionProgressTracker.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <cstdio>
#include <functional>

GH_IMPLEMENT_REFLECTED_TYPE(GHSpawnerGroup, declaration)
{
    using T = GHSpawnerGroup;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    declaration.Member(&T::m_strName, "m_strName")
        .With<MXAttribute_DisplayNameFromMember>("SpawnerGroup: %s");
    MX_MEMBER(declaration, m_fSpawnIntMin);
    MX_MEMBER(declaration, m_fSpawnIntMax);
    MX_MEMBER(declaration, m_ulMaxSpawnCount);
    GHDeclareAssetReference(declaration, &T::m_pPrefab, "m_pPrefab", "MXProjectData_Core_Raw_ActorPrefab");
    MX_MEMBER(declaration, m_bHealthBound);
    MX_MEMBER(declaration, m_fHealthThreshold);
}

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_Spawner)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_Spawner, declaration)
{
    using T = GHActorCode_Spawner;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    MX_MEMBER(declaration, m_apSpawnerGroups);
    MX_MEMBER(declaration, m_fSpawnRngMin);
    MX_MEMBER(declaration, m_fSpawnRngMax);
    MX_MEMBER(declaration, m_uiMaxSpawns);
    MX_MEMBER(declaration, m_bRandomSpawn);
    MX_MEMBER(declaration, m_bDefenseLinked);
    MX_MEMBER(declaration, m_uiRampingThreshold);
    MX_MEMBER(declaration, m_bActiveOffscreen);
    MX_MEMBER(declaration, m_bAdvTriggerBlocked);
    GHDeclareActorLink(declaration, &T::m_pEffectsComponent, "m_pEffectsComponent",
                       "MXActorComponent_Effects");
    GHDeclareAssetReference(declaration, &T::m_pActiveEffect, "m_pActiveEffect",
                            "MXProjectData_Core_Raw_Effect");
    GHDeclareAssetReference(declaration, &T::m_pOpenSpawnerEffect, "m_pOpenSpawnerEffect",
                            "MXProjectData_Core_Raw_Effect");
    GHDeclareAssetReference(declaration, &T::m_pSpawnWaveEffect, "m_pSpawnWaveEffect",
                            "MXProjectData_Core_Raw_Effect");
    GHDeclareAssetReference(declaration, &T::m_pSingleSpawnEffect, "m_pSingleSpawnEffect",
                            "MXProjectData_Core_Raw_Effect");
    GHDeclareAssetReference(declaration, &T::m_pOnDeactivateEffect, "m_pOnDeactivateEffect",
                            "MXProjectData_Core_Raw_Effect");
    MX_MEMBER(declaration, m_fRedLightTelegraphTime);
    MX_MEMBER(declaration, m_vSpawnOffset);
    declaration.Member(&T::m_bShowBossHealthBar, "m_bShowBossHealthBar")
        .With<MXAttribute_CategoryName>("Health bar");
    declaration.Member(&T::m_strHealthBarName, "m_strHealthBarName")
        .With<MXAttribute_CategoryName>("Health bar");
    MX_MEMBER(declaration, m_fMaximumTimeToKillAfterLastSpawn);
}

// Cuts the ties before the members go: trackers lose their pointer back and spawned actors lose
// the destroy callback, so neither can reach a dead spawner. The actors themselves live on, while
// the groups are owned here and deleted.
GHActorCode_Spawner::~GHActorCode_Spawner()
{
    for (GHActorComponent_SpawnerHealthTracker* tracker : m_apHealthTrackers)
        tracker->m_pSpawner = nullptr;
    for (MXActorEntry* actor : m_apSpawnedActors)
        actor->RemoveDestroyCallback(this);
    RemoveHealthBar();
    for (GHSpawnerGroup*& group : m_apSpawnerGroups)
    {
        delete group;
        group = nullptr;
    }
}

void GHActorCode_Spawner::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                             MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    // The offset passes through the world matrix, so it follows the actor's placement. The result
    // serves both as the place of creation and as the centre of the range test in IsPlayerInRange.
    m_vSpawnPoint = transform && transform->m_WorldTransform
                        ? transform->m_WorldTransform->m_mScaled.TransformPoint(m_vSpawnOffset)
                        : m_vSpawnOffset;
}

bool GHActorCode_Spawner::HasTracker() const
{
    return GHWorldCode_MissionProgressTracker::Find(GHGetActorWorld(m_pActorEntry)) != nullptr;
}

void GHActorCode_Spawner::Play(MXProjectData_Core_Raw_Effect* effect, bool restart)
{
    if (m_pEffectsComponent && effect)
        m_pEffectsComponent->PlayEffect(effect, restart, 1.0f, 0.0f, false, true, false);
}

void GHActorCode_Spawner::Stop(MXProjectData_Core_Raw_Effect* effect)
{
    if (m_pEffectsComponent && effect)
        m_pEffectsComponent->StopEffect(effect, false, true);
}

// Array order decides, not the order of the tests: a quest item listed ahead of a mob gives
// QUESTOBJECTIVE_QUEST_ITEMS. QUESTOBJECTIVE_COUNT stands for no match, which is also the answer
// for an empty list.
eGHMissionObjectiveType GHActorCode_Spawner::GetObjectiveType(const MXArray<MXActorCode*>& codes)
{
    for (MXActorCode* code : codes)
    {
        if (!code)
            continue;
        if (code->IsA<GHActorCode_GenericMob>())
            return QUESTOBJECTIVE_MOB_KILLS;
        if (code->IsA<GHActorCode_QuestItem>())
            return QUESTOBJECTIVE_QUEST_ITEMS;
        if (code->IsA<GHActorCode_LevelExit>())
            return QUESTOBJECTIVE_LOCATION;
    }
    return QUESTOBJECTIVE_COUNT;
}

namespace
{
// The first objective component found decides, and primary stays as the caller set it when there
// is none. The recorded type is compared before the cast, since the cast itself checks nothing.
bool HasQuestObjective(const MXArray<MXProjectData_Core_Raw_ActorComponent*>& components, bool& primary)
{
    for (const MXProjectData_Core_Raw_ActorComponent* component : components)
        if (component && component->m_pData &&
            component->m_pDataType == GHActorComponent_QuestObjective::GetReflectedDataType())
        {
            primary = static_cast<const GHActorComponent_QuestObjective*>(component->m_pData)->m_bIsPrimary;
            return true;
        }
    return false;
}

MXArray<MXActorCode*> CodesOf(const MXArray<MXProjectData_Core_Raw_ActorEntryCode*>& records)
{
    MXArray<MXActorCode*> codes;
    for (const MXProjectData_Core_Raw_ActorEntryCode* record : records)
        if (record && record->m_pData) // the data of a code record is always an actor code
            codes.push_back(static_cast<MXActorCode*>(record->m_pData));
    return codes;
}
} // namespace

void GHActorCode_Spawner::Init_PostComponents(int32_t)
{
    auto* tracker = GHWorldCode_MissionProgressTracker::Find(GHGetActorWorld(m_pActorEntry));
    if (!tracker)
        return;
    if (!m_pEffectsComponent && m_pActorEntry)
        m_pEffectsComponent = m_pActorEntry->GetComponent<MXActorComponent_Effects>();
    // A node's objective: the first mob, quest item or exit among its codes decides; one mob-kills objective
    // for the whole spawner at most.
    auto visit = [&](const MXProjectData_Core_Raw_ActorPrefab& prefab,
                     const MXArray<MXProjectData_Core_Raw_ActorComponent*>& components,
                     const MXArray<MXProjectData_Core_Raw_ActorEntryCode*>& codes)
    {
        bool primary = true;
        if (!HasQuestObjective(components, primary))
            return;
        // The type matters here just for the warning. What gets registered is one mob kill
        // whatever the type, the same kind and amount that Update reports when the spawns run out,
        // so the two calls have to stay matched.
        if (GetObjectiveType(CodesOf(codes)) == QUESTOBJECTIVE_COUNT)
            MXWarning(
                "Prefab '%s' had a quest objective component, but spawner couldn't determine objective type",
                prefab.m_strName.c_str());
        else if (primary && !m_bObjectiveRegistered)
        {
            tracker->AddRequiredObjectives(QUESTOBJECTIVE_MOB_KILLS, 1, true);
            m_bObjectiveRegistered = true;
        }
    };
    // A std::function rather than a plain lambda, because the body calls itself by name. The owner
    // passed down stays the group's prefab even inside instanced prefabs, so the warning names the
    // prefab that was set on the group.
    std::function<void(const MXProjectData_Core_Raw_ActorPrefab&, const MXProjectData_Core_Raw_ActorEntry&,
                       int)>
        walkEntry = [&](const MXProjectData_Core_Raw_ActorPrefab& owner,
                        const MXProjectData_Core_Raw_ActorEntry& entry, int depth)
    {
        visit(owner, entry.m_apComponents, entry.m_apActorCode);
        for (const MXProjectData_Core_Raw_ActorEntry* child : entry.m_apChildren)
            if (child)
                walkEntry(owner, *child, depth);
        // An instanced prefab's nodes belong to the walk too; the depth bounds a prefab naming itself.
        if (entry.m_pPrefab && depth < 16)
            for (const MXProjectData_Core_Raw_ActorEntry* child : entry.m_pPrefab->m_apActors)
                if (child)
                    walkEntry(owner, *child, depth + 1);
    };
    for (const GHSpawnerGroup* group : m_apSpawnerGroups)
    {
        if (!group || !group->m_pPrefab)
            continue;
        const MXProjectData_Core_Raw_ActorPrefab& prefab = *group->m_pPrefab;
        visit(prefab, prefab.m_apComponents, prefab.m_apActorCode);
        for (const MXProjectData_Core_Raw_ActorEntry* entry : prefab.m_apActors)
            if (entry)
                walkEntry(prefab, *entry, 0);
    }
    m_uiGroupIndex = kNoGroup;
    if (m_bDefenseLinked)
        if (auto* defense = GHWorldCode_DefenseManager::Find(GHGetActorWorld(m_pActorEntry)))
            defense->JoinDefenseGroup(m_pActorEntry);
    Play(m_pActiveEffect, true);
}

bool GHActorCode_Spawner::IsPlayerInRange() const
{
    std::vector<MXActorEntry*> players;
    MXActorComponent_TriggerShape::GetActorsWithContactTag(GHGetContactTag(GH_TAG_PLAYER), players);
    // Only the first player the registry lists counts.
    const auto* transform = players.empty() || !players.front()
                                ? nullptr
                                : players.front()->GetComponent<MXActorComponent_Object3D>();
    if (!transform)
        return false;
    // Measured from the spawn point, not from the actor, with both limits included. A minimum
    // above 0 makes a ring: with 5 and 20, a player at 12 counts and one at 3 doesn't.
    const float distance = (transform->m_vPosition - m_vSpawnPoint).Length();
    return distance >= m_fSpawnRngMin && distance <= m_fSpawnRngMax;
}

GHSpawnerGroup* GHActorCode_Spawner::CurrentGroup() const
{
    return m_uiGroupIndex < m_apSpawnerGroups.size() ? m_apSpawnerGroups[m_uiGroupIndex] : nullptr;
}

// Tells whether the last wave still holds back the next one. It also runs the kill timer, so it
// must be called just once per Update. Update gets here only with a player in range and the
// spawner ready; otherwise the timer stands still.
bool GHActorCode_Spawner::WaitingForLastWave(float dt)
{
    if (m_uiGroupIndex >= m_apSpawnerGroups.size())
        return false;
    const GHSpawnerGroup* group = m_apSpawnerGroups[m_uiGroupIndex];
    // Without a spawn cap the timer keeps the value ArmGroup gave it, so if that is above 0, only
    // the wave's losses can end the wait.
    if (m_uiMaxSpawns != 0)
        m_fKillTimer -= dt;
    if (group && group->m_bHealthBound)
    {
        // No health followed means nothing to wait for, and this keeps a zero total out of the
        // division below.
        if (m_fHealthTotal <= 0.0f)
            return false;
        float sum = 0.0f;
        for (const GHActorComponent_SpawnerHealthTracker* tracker : m_apHealthTrackers)
            if (tracker->m_pfHealth && *tracker->m_pfHealth > 0.0f)
                sum += *tracker->m_pfHealth;
        // Health is weighed over all living trackers together, earlier waves included. With a
        // total of 200, 50 left and a threshold of 0.3, the ratio 0.25 is not above 0.3 and the
        // next wave may come. A timer that has run out ends the wait whatever the health.
        return sum / m_fHealthTotal > group->m_fHealthThreshold && m_fKillTimer > 0.0f;
    }
    return !m_apSpawnedActors.empty() && m_fKillTimer > 0.0f;
}

// Makes the next group current and draws its delay. It needs at least one group, which Update
// checks: with none, groups - 1 would wrap around and the array access would be out of bounds.
bool GHActorCode_Spawner::ArmGroup()
{
    const auto groups = static_cast<uint32_t>(m_apSpawnerGroups.size());
    // The increment below shifts the random draw too: with 3 groups, a draw of 2 becomes 3 and
    // wraps to 0, and a draw of 0 ends at 1. In the fixed order the same wrap leads from the last
    // group back to the first.
    if (m_bRandomSpawn)
        m_uiGroupIndex = MXRandomGeneratorCRT::GetProgramInstance().GetRandom(0u, groups - 1);
    ++m_uiGroupIndex;
    m_fKillTimer = m_fMaximumTimeToKillAfterLastSpawn;
    if (m_uiGroupIndex >= groups)
        m_uiGroupIndex = 0;
    GHSpawnerGroup* group = m_apSpawnerGroups[m_uiGroupIndex];
    if (!group || !group->m_pPrefab)
    {
        MXWarning("Spawner with unset prefab, please get level designer to correct");
        return false;
    }
    if (group->m_fSpawnIntMin > group->m_fSpawnIntMax)
        std::swap(group->m_fSpawnIntMin, group->m_fSpawnIntMax);
    m_fSpawnCountdown =
        MXRandomGeneratorCRT::GetProgramInstance().GetRandom(group->m_fSpawnIntMin, group->m_fSpawnIntMax);
    m_bArmed = true;
    // A delay no longer than the telegraph time gets no telegraph: with a telegraph time of 2, a
    // draw of 1.5 spawns with no wave effect ahead of it.
    m_bTelegraphPending = m_fSpawnCountdown > m_fRedLightTelegraphTime;
    return true;
}

// The order of the checks matters. The cap comes first, so the objective is reported even with no
// player near; the range test comes ahead of the wait, so the opening effect and the health bar
// follow the player while a wave is still alive.
void GHActorCode_Spawner::Update(float dt)
{
    auto* tracker = GHWorldCode_MissionProgressTracker::Find(GHGetActorWorld(m_pActorEntry));
    if (!tracker)
        return;
    // The count is of spawns, not kills. Clearing m_bObjectiveRegistered makes the report happen
    // once, and since only Init_PostComponents sets it, reaching the cap again after ResetSpawns
    // doesn't report a second time.
    if (m_uiMaxSpawns != 0 && m_uiSpawnCount >= m_uiMaxSpawns)
    {
        if (m_bObjectiveRegistered)
        {
            tracker->AddCompletedObjectives(QUESTOBJECTIVE_MOB_KILLS, 1, true);
            m_bObjectiveRegistered = false;
        }
        return;
    }
    if ((m_bDefenseLinked && !m_bDefenseActivated) || m_bAdvTriggerBlocked)
        return;
    const bool wasInRange = m_bPlayerInRange;
    m_bPlayerInRange = IsPlayerInRange();
    if (!m_bPlayerInRange)
    {
        if (wasInRange)
            Stop(m_pOpenSpawnerEffect);
        return;
    }
    if (!wasInRange)
    {
        Play(m_pOpenSpawnerEffect, false);
        ShowHealthBar();
    }
    if (!m_bReadyToSpawn)
        return;
    if (WaitingForLastWave(dt))
        return;
    // Without groups there is nothing to arm.
    if (m_apSpawnerGroups.empty())
        return;
    if (!m_bArmed && !ArmGroup())
        return;
    if (m_bShowBossHealthBar)
    {
        const auto groups = static_cast<uint32_t>(m_apSpawnerGroups.size());
        // The early return at the cap keeps this subtraction from wrapping. With a cap of 10 and 3
        // spawned, 7 is shown; without a cap, 4 groups at index 1 give 3.
        const uint32_t remaining =
            m_uiMaxSpawns != 0 ? m_uiMaxSpawns - m_uiSpawnCount : groups - m_uiGroupIndex;
        if (auto* displays = GHInterfaceDynamicDisplays::GetActiveScreen();
            displays && !m_strHealthBarId.empty())
            displays->UpdateEnemyHealthBarValue(m_strHealthBarId, remaining);
        GHGameSession* session = GHGameSession::GetInstance();
        if (session && session->GetCoopSession().GetNetworkSession())
        {
            GHGameSession_Datagram_P2P_UpdateHealthBarAmount update;
            update.m_strId = m_strHealthBarId;
            update.m_uiHP = remaining;
            session->GetCoopSession().SendToAllPeers(
                &update, GHGameSession_Datagram_P2P_UpdateHealthBarAmount::GetReflectedDataType(), 0);
        }
    }
    m_fSpawnCountdown -= dt;
    // Fires once per arming. With a delay of 3 and a telegraph time of 1, the wave effect starts
    // at the first Update that leaves less than 1.
    if (m_bTelegraphPending && m_fSpawnCountdown < m_fRedLightTelegraphTime)
    {
        Stop(m_pOpenSpawnerEffect);
        Play(m_pSpawnWaveEffect, true);
        m_bTelegraphPending = false;
    }
    if (m_fSpawnCountdown <= 0.0f)
        Spawn();
}

// Relies on a handshake with OnActorCreated: the ready flag is cleared here, this object is passed
// to CreateActor, and the flag is expected to be set again by the time that call returns. Clearing
// it after the call would wipe out the answer.
void GHActorCode_Spawner::Spawn()
{
    Play(m_pSingleSpawnEffect, true);
    m_bReadyToSpawn = false;
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = m_vSpawnPoint;
    transform.UpdateTransforms();
    MXWorld* world = GHGetActorWorld(m_pActorEntry);
    GHSpawnerGroup* group = CurrentGroup();
    if (world && group)
        world->CreateActor(group->m_pPrefab, &transform, this, true, nullptr, false);
    m_bArmed = false;
    // A spawn that made nothing uses up the cap as well, so such a prefab can't keep a capped
    // spawner going forever.
    ++m_uiSpawnCount;
    if (!m_bReadyToSpawn)
    {
        // Nothing was made: spawning again beats stalling for good.
        MXWarning("Spawner's prefab created no actor - ready to spawn again");
        m_bReadyToSpawn = true;
    }
    if (m_uiMaxSpawns != 0 && m_uiSpawnCount >= m_uiMaxSpawns)
    {
        RemoveHealthBar();
        SetDeactivated(true);
    }
}

// The flag is set before any check, so an actor that isn't followed still frees the spawner. The
// group decides how an actor is followed: by its health tracker if the group is health-bound, else
// by the destroy callback. CurrentGroup is still the group that spawned it, since Spawn leaves the
// index alone.
void GHActorCode_Spawner::OnActorCreated(MXActorEntry* actor)
{
    m_bReadyToSpawn = true;
    const GHSpawnerGroup* group = CurrentGroup();
    if (!actor || !group)
        return;
    if (group->m_bHealthBound)
    {
        auto* tracker = actor->GetComponent<GHActorComponent_SpawnerHealthTracker>();
        if (!tracker || !tracker->m_pfHealth)
            return;
        tracker->m_pSpawner = this;
        m_apHealthTrackers.push_back(tracker);
        tracker->m_fStartHealth = *tracker->m_pfHealth;
        m_fHealthTotal += tracker->m_fStartHealth;
        // Lets the mob notice players a little beyond the spawn range: a maximum of 20 gives 21.
        if (auto* mob = actor->GetActorCode<GHActorCode_GenericMob>())
            mob->m_fMinPerceptionRange = m_fSpawnRngMax * 1.05f;
        return;
    }
    m_apSpawnedActors.push_back(actor);
    actor->AddDestroyCallback(this);
}

void GHActorCode_Spawner::OnActorDestroyed(MXActorEntry* actor)
{
    auto it = std::find(m_apSpawnedActors.begin(), m_apSpawnedActors.end(), actor);
    if (it != m_apSpawnedActors.end())
        m_apSpawnedActors.erase(it);
}

// Takes the tracker's share out of the total, so the ratio in WaitingForLastWave covers the living
// alone: of two mobs with 100 each one dies, and the other at 60 counts as 0.6, not 0.3.
void GHActorCode_Spawner::OnTrackerDestroyed(GHActorComponent_SpawnerHealthTracker* tracker)
{
    auto it = std::find(m_apHealthTrackers.begin(), m_apHealthTrackers.end(), tracker);
    if (it == m_apHealthTrackers.end())
        return;
    m_fHealthTotal -= tracker->m_fStartHealth;
    m_apHealthTrackers.erase(it);
}

// A non-empty id marks the bar as shown, so a player who leaves and comes back doesn't get a
// second one. The maximum follows the same rule as the remaining amount in Update: the cap if
// there is one, else the number of groups.
void GHActorCode_Spawner::ShowHealthBar()
{
    auto* displays = GHInterfaceDynamicDisplays::GetActiveScreen();
    if (!m_bShowBossHealthBar || !m_strHealthBarId.empty() || !displays || !m_pActorEntry)
        return;
    char id[16];
    std::snprintf(id, sizeof(id), "%i", static_cast<int>(m_pActorEntry->m_usNetworkId));
    m_strHealthBarId = id;
    const uint32_t maximum =
        m_uiMaxSpawns != 0 ? m_uiMaxSpawns : static_cast<uint32_t>(m_apSpawnerGroups.size());
    displays->CreateEnemyHealthBar(m_strHealthBarId, 0, 0, 1.0f, "boss", maximum, m_strHealthBarName);
    GHGameSession* session = GHGameSession::GetInstance();
    if (session && session->GetCoopSession().GetNetworkSession())
    {
        GHGameSession_Datagram_P2P_CreateHealthBar create;
        create.m_strId = m_strHealthBarId;
        create.m_fScale = 1.0f;
        create.m_strSize = "boss";
        create.m_uiMaxHP = maximum;
        create.m_strName = m_strHealthBarName;
        session->GetCoopSession().SendToAllPeers(
            &create, GHGameSession_Datagram_P2P_CreateHealthBar::GetReflectedDataType());
    }
}

// Once the bar is removed the id is empty, so the destructor's call does nothing after Spawn has
// already taken the bar down. The id is cleared last because the message to the peers carries it.
void GHActorCode_Spawner::RemoveHealthBar()
{
    auto* displays = GHInterfaceDynamicDisplays::GetActiveScreen();
    if (!displays || m_strHealthBarId.empty())
        return;
    displays->RemoveEnemyHealthBar(m_strHealthBarId);
    GHGameSession* session = GHGameSession::GetInstance();
    if (session && session->GetCoopSession().GetNetworkSession())
    {
        GHGameSession_Datagram_P2P_RemoveHealthBar remove;
        remove.m_strId = m_strHealthBarId;
        session->GetCoopSession().SendToAllPeers(
            &remove, GHGameSession_Datagram_P2P_RemoveHealthBar::GetReflectedDataType());
    }
    m_strHealthBarId.clear();
}

// Changes nothing but effects; what stops the spawning is the count that Update checks.
void GHActorCode_Spawner::SetDeactivated(bool deactivated)
{
    if (deactivated)
    {
        Stop(m_pActiveEffect);
        Stop(m_pSpawnWaveEffect);
        Stop(m_pOpenSpawnerEffect);
        Play(m_pOnDeactivateEffect, true);
    }
    else if (m_uiSpawnCount < m_uiMaxSpawns)
        Play(m_pActiveEffect, true);
}

// Starts the count over and destroys the actors followed by callback. Health-bound mobs stay alive
// and are measured anew from the health they have now.
void GHActorCode_Spawner::ResetSpawns()
{
    m_fHealthTotal = 0.0f;
    for (GHActorComponent_SpawnerHealthTracker* tracker : m_apHealthTrackers)
    {
        // A lone mob that started at 100 and has 40 left now counts as 40 of 40: the ratio is back
        // at 1, and its death brings the total to 0 rather than to -60.
        const float health = tracker->m_pfHealth ? *tracker->m_pfHealth : 0.0f;
        m_fHealthTotal += health;
        // Its later destruction takes off what it counts for now, not its full start health.
        tracker->m_fStartHealth = health;
    }
    MXWorld* world = GHGetActorWorld(m_pActorEntry);
    for (MXActorEntry* actor : m_apSpawnedActors)
    {
        // The callback goes first, so the coming destruction doesn't report an actor this spawner
        // no longer lists.
        actor->RemoveDestroyCallback(this);
        if (world)
            world->QueueActorDestruction(actor);
    }
    m_apSpawnedActors.clear();
    m_uiSpawnCount = 0;
    if (m_uiMaxSpawns != 0)
        Play(m_pActiveEffect, true);
    Stop(m_pSpawnWaveEffect);
    Stop(m_pOpenSpawnerEffect);
}
