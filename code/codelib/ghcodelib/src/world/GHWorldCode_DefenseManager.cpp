/*
 * Runs a defense mission in two phases. Each area opens a group, and actors that join afterwards
 * belong to the newest one. While the mission status is 0, updates count the armed targets and
 * steer indicators towards the nearest unarmed one; once all are armed the status becomes 1. From
 * then on a timer activates random groups with an armed target, at intervals scaled after each
 * round, and reported threat levels are turned into the mission status. Destroy callbacks take
 * dead actors out of the lists.
 */
#include "world/GHWorldCode_DefenseManager.h"

#include "Foundation/MXError.h"
#include "Foundation/MXRandom.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Spawner.h"
#include "actorcode/GHDefenseActorCodes.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "codelib/GHWorldAccess.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_ArcConnector.h"
#include "world/MXWorld.h"
#include "worldcomponents/MXWorldComponent_Camera.h"

#include <algorithm>

MX_IMPLEMENT_TYPE(GHWorldCode_DefenseManager, MXWorldCode)
GH_IMPLEMENT_REFLECTED_TYPE(GHWorldCode_DefenseManager, declaration)
{
    using T = GHWorldCode_DefenseManager;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareAssetReference(declaration, &T::m_pOffscreenIndicatorPrefab, "m_pOffscreenIndicatorPrefab",
                            "MXProjectData_Core_Raw_ActorPrefab");
    // RunActivation scales these two times in place, so the values set here are the starting
    // interval and not a constant.
    MX_MEMBER(declaration, m_fMinTimeBetween);
    MX_MEMBER(declaration, m_fMaxTimeBetween);
    MX_MEMBER(declaration, m_vIndicatorOffset);
}

namespace
{
GHActorCode_DefendTarget* DefenseTargetOf(MXActorEntry* actor)
{
    return actor ? actor->GetActorCode<GHActorCode_DefendTarget>() : nullptr;
}

// A missing session reads as 0, the same as the arming phase.
uint32_t DefenseMissionStatus()
{
    GHGameSession* session = GHGameSession::GetInstance();
    return session ? session->GetCoopSession().GetMissionStatus() : 0;
}

// Several players share this screen: offline, with a local guest in slot 1-3.
bool DefenseSharedScreen()
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session || session->GetCoopSession().GetNetworkSession())
        return false;
    for (uint32_t slot = 1; slot < GHGameSession::kPlayerSlots; ++slot)
        if (session->GetPlatformPlayer(slot))
            return true;
    return false;
}
} // namespace

// Returns false and leaves centre as it was when there is no session or no living hero with a
// position, so the caller must give it a start value, as UpdateArming does with the origin.
bool GHGetDefenseTrueCentre(MXWorld* world, MXVector3& centre)
{
    if (const GHWorldCode_ArcConnector* connector = GHWorldCode_ArcConnector::Find(world))
    {
        connector->GetTrueCenter(centre);
        return true;
    }
    // A world without the connector: the same centre, the living heroes' average.
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session)
        return false;
    MXVector3 sum(0.0f, 0.0f, 0.0f);
    uint32_t count = 0;
    for (uint32_t slot = 0; slot < GHGameSession::kPlayerSlots; ++slot)
    {
        const auto& status = session->GetCoopSession().GetPlayerStatus(slot);
        if (status.m_usNetworkId == 0xFFFF || status.m_bIsDead)
            continue;
        MXActorEntry* hero = session->GetPlayer(static_cast<int32_t>(slot), true);
        const auto* place = hero ? hero->GetComponent<MXActorComponent_Object3D>() : nullptr;
        if (!place)
            continue;
        sum = sum + place->m_vPosition;
        ++count;
    }
    if (count == 0)
        return false;
    centre = sum * (1.0f / static_cast<float>(count));
    return true;
}

GHWorldCode_DefenseManager::~GHWorldCode_DefenseManager()
{
    // Reset leaves the indicators alone, so their callbacks are removed separately below. The
    // indicator actors themselves are not destroyed here.
    Reset();
    for (MXActorEntry*& indicator : m_apIndicators)
        if (indicator)
            indicator->RemoveDestroyCallback(this);
}

GHWorldCode_DefenseManager* GHWorldCode_DefenseManager::Find(MXWorld* world)
{
    return world ? static_cast<GHWorldCode_DefenseManager*>(world->GetWorldCode(*GetStaticType())) : nullptr;
}

void GHWorldCode_DefenseManager::Reset()
{
    // An actor sits in one member list at most once per join; let go of each once.
    std::vector<MXActorEntry*> released;
    // The target lists need no walk of their own, because JoinDefenseGroup puts each target in the
    // member list as well.
    for (std::vector<MXActorEntry*>& members : m_aGroupMembers)
        for (MXActorEntry* actor : members)
            if (actor && std::find(released.begin(), released.end(), actor) == released.end())
            {
                actor->RemoveDestroyCallback(this);
                released.push_back(actor);
            }
    for (MXActorEntry* actor : m_apUnlisted)
        if (std::find(released.begin(), released.end(), actor) == released.end())
        {
            actor->RemoveDestroyCallback(this);
            released.push_back(actor);
        }
    m_apUnlisted.clear();
    for (uint32_t list = 0; list < kLists; ++list)
    {
        m_aGroupMembers[list].clear();
        m_aGroupTargets[list].clear();
    }
    m_uiGroupCount = 0;
    m_uiActivationCount = 0;
    m_fActivationTimer = 0.0f;
    m_bArmingDone = false;
}

// Group numbers start at 1; 0 means that the area got no group.
uint32_t GHWorldCode_DefenseManager::NewDefenseGroup(MXActorEntry* area)
{
    if (!area)
        return 0;
    // The callback is added before the limit is checked. An area that is turned away therefore
    // goes into m_apUnlisted, or Reset would not know that it still holds a callback to this
    // object.
    area->AddDestroyCallback(this);
    if (m_uiGroupCount >= kMaxGroups)
    {
        MXWarning("Too Many Defense Areas in Mission");
        m_apUnlisted.push_back(area);
        return 0;
    }
    ++m_uiGroupCount;
    m_aGroupMembers[m_uiGroupCount].push_back(area);
    return m_uiGroupCount;
}

// The actor joins the group opened last, so an area has to register before its actors do. Anything
// earlier lands in list 0, which RunActivation does not draw, although its targets still count for
// arming and for the mission status. A null actor changes nothing and gets the current number.
uint32_t GHWorldCode_DefenseManager::JoinDefenseGroup(MXActorEntry* actor)
{
    if (!actor)
        return m_uiGroupCount;
    if (m_uiGroupCount == 0)
        MXWarning("Actor joined defense group before defend area was activated.");
    actor->AddDestroyCallback(this);
    m_aGroupMembers[m_uiGroupCount].push_back(actor);
    if (DefenseTargetOf(actor))
        m_aGroupTargets[m_uiGroupCount].push_back(actor);
    return m_uiGroupCount;
}

// Walks the live lists, list 0 included, so visit must not add or remove actors. Actors without
// target code are passed over.
template <typename F> void GHWorldCode_DefenseManager::ForEachTarget(F&& visit) const
{
    for (const std::vector<MXActorEntry*>& list : m_aGroupTargets)
        for (MXActorEntry* actor : list)
            if (GHActorCode_DefendTarget* target = DefenseTargetOf(actor))
                visit(target);
}

// Gives callers a separate list to loop over, so a change to the group lists during the loop does
// not disturb it.
std::vector<GHActorCode_DefendTarget*> GHWorldCode_DefenseManager::AllTargets() const
{
    std::vector<GHActorCode_DefendTarget*> targets;
    ForEachTarget([&](GHActorCode_DefendTarget* target) { targets.push_back(target); });
    return targets;
}

// Sums the threat of every target in the group, whether it is armed or not. A number out of range
// counts as 0.
float GHWorldCode_DefenseManager::GetGroupThreat(uint32_t group) const
{
    if (group >= kLists)
        return 0.0f;
    float threat = 0.0f;
    for (MXActorEntry* actor : m_aGroupTargets[group])
        if (const GHActorCode_DefendTarget* target = DefenseTargetOf(actor))
            threat += target->m_fThreat;
    return threat;
}

bool GHWorldCode_DefenseManager::GroupHasArmedTarget(uint32_t group) const
{
    if (group >= kLists)
        return false;
    return std::any_of(m_aGroupTargets[group].begin(), m_aGroupTargets[group].end(),
                       [](MXActorEntry* actor)
                       {
                           const GHActorCode_DefendTarget* target = DefenseTargetOf(actor);
                           return target && target->m_bArmed;
                       });
}

void GHWorldCode_DefenseManager::SetGroupThreatLevel(uint32_t group, uint32_t level)
{
    if (group >= kLists)
        return;
    // A copy is walked because SetStatus runs the target's own code, which may change the group
    // list.
    for (MXActorEntry* actor : std::vector<MXActorEntry*>(m_aGroupTargets[group]))
    {
        GHActorCode_DefendTarget* target = DefenseTargetOf(actor);
        if (!target)
            continue;
        // The status is one above the level and stops at 4: level 2 gives 3, while levels 3 and 4
        // both give 4. Targets that are unarmed or not yet targeted keep their status but still
        // take the new level.
        if (target->m_bArmed && target->m_bTargeted)
            target->SetStatus(std::min(level + 1, 4u));
        target->m_uiThreatLevel = level;
    }
    RefreshMissionStatus();
}

void GHWorldCode_DefenseManager::RefreshMissionStatus()
{
    uint32_t highest = 0;
    ForEachTarget([&](const GHActorCode_DefendTarget* target)
                  { highest = std::max(highest, target->m_uiThreatLevel); });
    GHGameSession* session = GHGameSession::GetInstance();
    // Status 0 is left alone because it marks the arming phase: writing 1 here would make the next
    // update go on to activations before all targets are armed.
    if (!session || DefenseMissionStatus() == 0)
        return;
    // The highest level of any target decides: 0 gives status 1, 1 and 2 give 2, 3 gives 3, and
    // anything above gives 4.
    const uint32_t status = highest == 0 ? 1 : highest <= 2 ? 2 : highest == 3 ? 3 : 4;
    session->SetMissionStatus(status);
}

void GHWorldCode_DefenseManager::Update_PostActorComponents(float dt)
{
    if (m_uiGroupCount == 0)
        return;
    // Both conditions are needed. Without a session the status stays 0, and the flag alone ends
    // arming; if the status is raised from elsewhere, arming ends although the flag is still
    // unset.
    if (!m_bArmingDone && DefenseMissionStatus() == 0)
    {
        UpdateArming();
        return;
    }
    // Reset leaves the timer at 0, so the first activation after it comes with the first update
    // past arming.
    m_fActivationTimer -= dt;
    if (m_fActivationTimer <= 0.0f)
        RunActivation();
}

// Counts afresh on each update, so targets that were destroyed or have changed their armed state
// are reflected at once.
void GHWorldCode_DefenseManager::UpdateArming()
{
    m_uiArmedTargets = 0;
    m_uiTotalTargets = 0;
    MXVector3 centre(0.0f, 0.0f, 0.0f);
    GHGetDefenseTrueCentre(m_pWorld, centre);
    bool found = false;
    float nearest = 0.0f;
    MXVector3 nearestPosition;
    uint32_t side = 0;
    ForEachTarget(
        [&](GHActorCode_DefendTarget* target)
        {
            ++m_uiTotalTargets;
            if (target->m_bArmed)
            {
                ++m_uiArmedTargets;
                return;
            }
            const auto* place = target->GetActorEntry()->GetComponent<MXActorComponent_Object3D>();
            if (!place)
                return;
            const float distance = (place->m_vPosition - centre).Length();
            // At equal distance the target found first is kept, so the choice does not flip
            // between two of them.
            if (found && distance >= nearest)
                return;
            found = true;
            nearest = distance;
            nearestPosition = place->m_vPosition;
            // Side 1 is towards larger x as seen from the heroes' centre. A target at exactly the
            // same x counts as side 0.
            side = place->m_vPosition.x > centre.x ? 1 : 0;
        });
    GHGameSession* session = GHGameSession::GetInstance();
    if (session)
        session->SetBombs(m_uiArmedTargets, m_uiTotalTargets);
    // With no targets at all the counts are 0 and 0, so arming is over at once.
    if (m_uiArmedTargets != m_uiTotalTargets)
    {
        // The side on which the target lies gets status 1 and the opposite side gets 0.
        UpdateIndicator(1, side, nearestPosition);
        UpdateIndicator(0, 1 - side, nearestPosition);
        return;
    }
    if (session)
        session->SetMissionStatus(1);
    m_bArmingDone = true;
}

void GHWorldCode_DefenseManager::RunActivation()
{
    // Counted before the group is activated, so a spawner with threshold 1 already switches on in
    // the first round.
    ++m_uiActivationCount;
    MXRandomGeneratorCRT& random = MXRandomGeneratorCRT::GetProgramInstance();
    // The draws are independent, so the same group can come up twice. If none of them hits a group
    // with an armed target, nothing is activated, but the round still counts and the interval is
    // still scaled.
    for (int draw = 0; draw < kActivationDraws; ++draw)
    {
        const uint32_t group = random.GetRandom(1u, m_uiGroupCount);
        if (GroupHasArmedTarget(group))
        {
            ActivateGroup(group);
            break;
        }
    }
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    const float scaling = config && config->m_pMission ? config->m_pMission->m_fPerActivationScaling : 1.0f;
    // Scaling builds up from round to round: with a factor of 0.9, a minimum of 20 becomes 18 and
    // then 16.2. Both ends stop at the same floor, where the wait becomes constant. Without a
    // mission config the factor is 1.
    m_fMinTimeBetween = std::max(m_fMinTimeBetween * scaling, kMinTimeBetweenFloor);
    m_fMaxTimeBetween = std::max(m_fMaxTimeBetween * scaling, kMinTimeBetweenFloor);
    m_fActivationTimer = random.GetRandom(m_fMinTimeBetween, m_fMaxTimeBetween);
}

void GHWorldCode_DefenseManager::ActivateGroup(uint32_t group)
{
    if (group >= kLists)
        return;
    // Walks a copy, because resetting a spawner runs code that may alter the member list.
    for (MXActorEntry* actor : std::vector<MXActorEntry*>(m_aGroupMembers[group]))
    {
        if (!actor)
            continue;
        if (auto* spawner = actor->GetActorCode<GHActorCode_Spawner>())
        {
            // Every spawner in the group is reset, also one whose threshold is not reached. With a
            // threshold of 3, the flag stays off in rounds 1 and 2 and is set when the group is
            // drawn in round 3 or later.
            spawner->ResetSpawns();
            // A threshold once met stays met: the groups ramp up over the mission.
            if (m_uiActivationCount >= spawner->m_uiRampingThreshold)
                spawner->m_bDefenseActivated = true;
        }
        if (GHActorCode_DefendTarget* target = DefenseTargetOf(actor))
            target->m_bTargeted = true;
    }
}

void GHWorldCode_DefenseManager::UpdateIndicator(int32_t status, uint32_t side, const MXVector3& position)
{
    side = side ? 1 : 0;
    MXWorldComponent_Camera* cameras = GHGetWorldCameras(m_pWorld);
    if (!cameras)
        return;
    const float margin = DefenseSharedScreen() ? 400.0f : 0.0f;
    const MXVector3 camera = cameras->GetFinalPosition();
    const float dx = position.x - camera.x;
    const float dz = position.z - camera.z;
    // Height is left out, so the distance is measured on the ground plane from the camera.
    const float distance = std::sqrt(dx * dx + dz * dz);
    // Fades in from distance 500 to margin + 1500. With margin 0, a distance of 1000 gives 500 /
    // 1000 = 0.5; on a shared screen with margin 400, 1200 gives 700 / 1400 = 0.5. At the far end
    // the quotient is exactly 1, so there is no jump.
    const float alpha = distance < 500.0f             ? 0.0f
                        : distance < margin + 1500.0f ? (distance - 500.0f) / (margin + 1000.0f)
                                                      : 1.0f;
    // Held by reference, so the actor created below is stored in the slot for this side.
    MXActorEntry*& indicator = m_apIndicators[side];
    if (!indicator)
    {
        if (!m_pOffscreenIndicatorPrefab || !m_pWorld)
            return;
        MXProjectData_Core_Raw_MXObjectTransform transform;
        transform.m_LocalTransform->m_vPosition =
            MXVector3(camera.x + m_vIndicatorOffset.x, m_vIndicatorOffset.y, camera.z + m_vIndicatorOffset.z);
        transform.UpdateTransforms();
        // This call merely creates the actor. Status, alpha and its place at the edge follow from
        // the next call on.
        indicator =
            m_pWorld->CreateActor(m_pOffscreenIndicatorPrefab, &transform, nullptr, false, nullptr, false);
        // The world owns it; a world that tears it down first must not leave it here.
        if (indicator)
            indicator->AddDestroyCallback(this);
        return;
    }
    if (auto* code = indicator->GetActorCode<GHActorCode_OffscreenIndicator>())
        code->Request(status, alpha);
    const float reach = margin + m_vIndicatorOffset.x;
    const float edge = side ? camera.x + reach : camera.x - reach;
    // The indicator starts at the edge and moves onto the target once that lies inside it. On side
    // 1 with camera x 1000 and reach 800 the edge is 1800: a target at x 2500 leaves it at 1800,
    // one at 1500 pulls it to the target's x and z. The height stays that of the offset.
    MXVector3 place(edge, m_vIndicatorOffset.y, camera.z + m_vIndicatorOffset.z);
    if (side ? position.x < edge : position.x > edge)
    {
        place.x = position.x;
        place.z = position.z;
    }
    if (auto* transform = indicator->GetComponent<MXActorComponent_Object3D>())
        transform->m_vPosition = place;
}

// The position serves both ways: it is the starting point on entry and the found target's place on
// return. A mob with a position replaces the caller's starting point, and that replacement remains
// even when the result is null.
MXActorEntry* GHWorldCode_DefenseManager::FindNearestTargetedTarget(MXVector3& position,
                                                                    MXActorEntry* mob) const
{
    if (const auto* place = mob ? mob->GetComponent<MXActorComponent_Object3D>() : nullptr)
        position = place->m_vPosition;
    MXActorEntry* best = nullptr;
    float bestDistance = 0.0f;
    MXVector3 bestPosition;
    ForEachTarget(
        [&](const GHActorCode_DefendTarget* target)
        {
            // Targets not yet marked by ActivateGroup are no candidates, so the result is null
            // until a group with a target has been activated.
            const auto* place = target->m_bTargeted
                                    ? target->GetActorEntry()->GetComponent<MXActorComponent_Object3D>()
                                    : nullptr;
            if (!place)
                return;
            const float distance = (place->m_vPosition - position).Length();
            if (best && distance >= bestDistance)
                return;
            best = target->GetActorEntry();
            bestDistance = distance;
            bestPosition = place->m_vPosition;
        });
    if (best)
        position = bestPosition;
    return best;
}

void GHWorldCode_DefenseManager::NotifyMissionResult(bool won)
{
    for (GHActorCode_DefendTarget* target : AllTargets())
        target->NotifyMissionResult(won);
}

// The group count is not lowered, so the numbers already given to other actors keep pointing at
// their lists.
void GHWorldCode_DefenseManager::OnActorDestroyed(MXActorEntry* actor)
{
    for (uint32_t list = 0; list < kLists; ++list)
    {
        std::erase(m_aGroupMembers[list], actor);
        std::erase(m_aGroupTargets[list], actor);
    }
    std::erase(m_apUnlisted, actor);
    // An emptied slot makes UpdateIndicator create a new actor the next time it is called for that
    // side.
    for (MXActorEntry*& indicator : m_apIndicators)
        if (indicator == actor)
            indicator = nullptr;
}

void GHDeclareDefenseTypes()
{
    GHWorldCode_DefenseManager::GetStaticType();
    GHWorldCode_DefenseManager::GetReflectedDataType();
    GHActorCode_DefendTarget::GetStaticType();
    GHActorCode_DefendArea::GetStaticType();
    GHActorCode_OffscreenIndicator::GetStaticType();
    GHActorCode_Barrier::GetStaticType();
}
