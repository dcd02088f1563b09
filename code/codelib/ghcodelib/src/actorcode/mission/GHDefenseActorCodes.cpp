/*
 * Runs the defense objects of a mission: targets that gather threat, areas that turn it into a
 * level, an offscreen indicator and a switchable barrier. A player's touch arms a target, and
 * TickThreat then adds up the mobs nearby. An area reads its group's threat from the defense
 * manager, reports the level back and fails the mission at the last level. The group number taken
 * in Init_PostComponents ties a target or an area to the manager. Indicator requests last for one
 * Update, and the barrier shows its state through the actor's position and mesh.
 */
#include "actorcode/GHDefenseActorCodes.h"

#include "Foundation/MXError.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcomponents/GHNavigation.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "codelib/GHWorldAccess.h"
#include "projectdata/GHMobComponents.h"
#include "projectdata/GHTags.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_DefenseManager.h"
#include "world/GHWorldCode_MissionProgressTracker.h"
#include "world/MXWorld.h"

#include <algorithm>

namespace
{
using tContact = MXActorTrigger_TriggerShapeContact_Payload;

// Without a session the status is 0, which makes TickThreat do nothing.
uint32_t DefenseCodesMissionStatus()
{
    GHGameSession* session = GHGameSession::GetInstance();
    return session ? session->GetCoopSession().GetMissionStatus() : 0;
}

// Looping status and result effects are played without restarting, at scale 1, and forwarded to peers.
void DefensePlay(MXActorComponent_Effects* effects, const MXProjectData_Core_Raw_Effect* effect, bool restart)
{
    // An unset effect or a missing component is passed over quietly, so callers can hand in
    // optional data unchecked.
    if (effects && effect)
        effects->PlayEffect(effect, restart, 1.0f, 0.0f, false, true, false);
}

void DefenseStop(MXActorComponent_Effects* effects, const MXProjectData_Core_Raw_Effect* effect)
{
    if (effects && effect)
        effects->StopEffect(effect, true, true);
}

MXActorEntry* DefenseSpawnAt(MXWorld* world, MXProjectData_Core_Raw_ActorPrefab* prefab, const MXVector3& at)
{
    if (!world || !prefab)
        return nullptr;
    MXProjectData_Core_Raw_MXObjectTransform transform;
    // The position goes into the local transform, so UpdateTransforms has to run before the actor
    // is created from it.
    transform.m_LocalTransform->m_vPosition = at;
    transform.UpdateTransforms();
    return world->CreateActor(prefab, &transform, nullptr, true, nullptr, false);
}
} // namespace

// ---- Defend target ----

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_DefendTarget)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_DefendTarget, declaration)
{
    using T = GHActorCode_DefendTarget;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
    GHDeclareActorLink(declaration, &T::m_pEffects, "m_pEffects", "MXActorComponent_Effects");
    GHDeclareXRefElements(declaration, &T::m_pStatusEffect, "m_pStatusEffect",
                          GHTypeByName("MXProjectData_Core_Raw_Effect"));
    GHDeclareAssetReference(declaration, &T::m_pFailEffect, "m_pFailEffect", "MXProjectData_Core_Raw_Effect");
    GHDeclareAssetReference(declaration, &T::m_pSucceedEffect, "m_pSucceedEffect",
                            "MXProjectData_Core_Raw_Effect");
    GHDeclareAssetReference(declaration, &T::m_pDetonatorPrefab, "m_pDetonatorPrefab",
                            "MXProjectData_Core_Raw_ActorPrefab");
    GHDeclareAssetReference(declaration, &T::m_pDynamitePrefab, "m_pDynamitePrefab",
                            "MXProjectData_Core_Raw_ActorPrefab");
    GHDeclareAssetReference(declaration, &T::m_pPrimedEffect, "m_pPrimedEffect",
                            "MXProjectData_Core_Raw_ParticleSystem");
    MX_MEMBER(declaration, m_fTickInterval);
    MX_MEMBER(declaration, m_fThreatDistance);
    MX_MEMBER(declaration, m_fPlayerDistance);
}

GHActorCode_DefendTarget::~GHActorCode_DefendTarget()
{
    if (m_bListening && m_pTriggerComponent)
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->RemoveListener(this);
    // OnActorDestroyed drops a record when its mob goes, so the pointers left here are to living
    // mobs. Without this loop such a mob would later call back a deleted target.
    for (const tThreatContribution& record : m_aThreatContributions)
        if (record.m_pMob)
            record.m_pMob->RemoveDestroyCallback(this);
    if (m_pDetonator)
        m_pDetonator->RemoveDestroyCallback(this);
}

MXActorComponent_Effects* GHActorCode_DefendTarget::Effects() const
{
    // A component linked in the data wins over the actor's own.
    if (m_pEffects)
        return m_pEffects;
    return m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Effects>() : nullptr;
}

void GHActorCode_DefendTarget::Init_PostComponents(int32_t)
{
    // The actor's own trigger component when the data named none.
    if (!m_pTriggerComponent && m_pActorEntry)
        m_pTriggerComponent = m_pActorEntry->GetComponent<MXActorComponent_Trigger>();
    if (m_pTriggerComponent && !m_bListening)
    {
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->AddListener(this);
        m_bListening = true;
    }
    const auto* place = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Object3D>() : nullptr;
    if (!place)
        MXFatal("DefendTarget with no MXActorComponent_Object3D - please correct the data.");
    // The boxes are fixed here and do not follow the target if it moves later. Along y they reach
    // 500 either way whatever the distance. At x 100 with a threat distance of 800, the threat box
    // spans x from -700 to 900.
    const MXVector3& p = place->m_vPosition;
    m_tThreatBox = MXAABB({p.x - m_fThreatDistance, p.y - 500.0f, p.z - m_fThreatDistance},
                          {p.x + m_fThreatDistance, p.y + 500.0f, p.z + m_fThreatDistance});
    m_tPlayerBox = MXAABB({p.x - m_fPlayerDistance, p.y - 500.0f, p.z - m_fPlayerDistance},
                          {p.x + m_fPlayerDistance, p.y + 500.0f, p.z + m_fPlayerDistance});
    if (auto* manager = GHWorldCode_DefenseManager::Find(GHGetActorWorld(m_pActorEntry)))
        m_uiGroup = manager->JoinDefenseGroup(m_pActorEntry);
    SetStatus(0);
}

void GHActorCode_DefendTarget::SetStatus(uint32_t status)
{
    // The result is final: threat levels set after it must not bring a status effect back.
    if (status == m_uiStatus || m_bFinished)
        return;
    MXActorComponent_Effects* effects = Effects();
    // The old effect is stopped before the new one starts. A status beyond the effect slots is
    // still recorded, but nothing is played or stopped for it.
    if (m_uiStatus < kStatusEffects)
        DefenseStop(effects, m_pStatusEffect[m_uiStatus]);
    if (status < kStatusEffects)
        DefensePlay(effects, m_pStatusEffect[status], false);
    m_uiStatus = status;
}

void GHActorCode_DefendTarget::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    if (payloadType != tContact::GetReflectedDataType() || !payload)
        return;
    const auto& contact = *static_cast<const tContact*>(payload);
    if (contact.m_ulData != tContact::kEnter ||
        !contact.DoesOtherActorHaveTag(GHGetContactTag(GH_TAG_PLAYER)))
        return;
    Arm();
}

void GHActorCode_DefendTarget::Arm()
{
    // Arming happens once; a later touch would otherwise spawn a second dynamite and detonator and
    // lose track of the first.
    if (m_bArmed)
        return;
    m_bArmed = true;
    // Status 0 is thus left for an unarmed target: level 0 gives 1, level 3 gives 4, and anything
    // higher stays at 4.
    SetStatus(std::min(m_uiThreatLevel + 1, 4u));
    MXWorld* world = GHGetActorWorld(m_pActorEntry);
    const MXVector3 at = m_pActorEntry->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
    m_pDynamite = DefenseSpawnAt(world, m_pDynamitePrefab, at);
    m_pDetonator = DefenseSpawnAt(world, m_pDetonatorPrefab, at);
    // The detonator is touched again when the mission is lost; the world may have removed it by then.
    if (m_pDetonator)
        m_pDetonator->AddDestroyCallback(this);
}

void GHActorCode_DefendTarget::TickThreat(float dt)
{
    if (DefenseCodesMissionStatus() == 0)
        return;
    // During a mission the timer runs down even before arming, so a target armed after a long wait
    // takes its first sample on the next tick.
    m_fTickTimer -= dt;
    if (!m_bArmed || m_fTickTimer >= 0.0f)
        return;
    // Restarted before the player check, so a guarded target waits a whole interval before it
    // looks again. The threat gathered so far is kept meanwhile.
    m_fTickTimer = m_fTickInterval;
    std::vector<MXActorEntry*> found;
    // Players standing guard hold the threat back until level 3.
    if (m_uiThreatLevel < 3 && MXActorComponent_TriggerShape::GetActorsInBoxWithContactTags(
                                   {GHGetContactTag(GH_TAG_PLAYER)}, m_tPlayerBox, found) > 0)
        return;
    found.clear();
    MXActorComponent_TriggerShape::GetActorsInBoxWithContactTags({GHGetContactTag(GH_TAG_MOB)}, m_tThreatBox,
                                                                 found);
    for (MXActorEntry* actor : found)
    {
        const auto* mob = actor ? actor->GetActorCode<GHActorCode_GenericMob>() : nullptr;
        if (!mob || !mob->m_pBody)
            continue;
        const float threat = mob->m_pBody->m_fThreat;
        auto record =
            std::find_if(m_aThreatContributions.begin(), m_aThreatContributions.end(),
                         [actor](const tThreatContribution& entry) { return entry.m_pMob == actor; });
        // Threat builds up per sample: a mob with a threat of 2 that is in the box for three
        // samples has contributed 6. It keeps that share after walking out, until it is destroyed.
        if (record != m_aThreatContributions.end())
            record->m_fThreat += threat;
        else
        {
            // The callback is added together with a new record, not on later samples, so one
            // removal in the destructor is enough.
            m_aThreatContributions.push_back({threat, actor});
            actor->AddDestroyCallback(this);
        }
    }
    // Summed afresh from the records, so a destroyed mob's share leaves the total at the next full
    // sample, not at the moment of its death.
    m_fThreat = 0.0f;
    for (const tThreatContribution& record : m_aThreatContributions)
        m_fThreat += record.m_fThreat;
}

void GHActorCode_DefendTarget::OnActorDestroyed(MXActorEntry* actor)
{
    // One callback serves both the detonator and the recorded mobs, so both are looked up.
    // Clearing the pointer keeps NotifyMissionResult and the destructor off a removed actor.
    if (actor == m_pDetonator)
        m_pDetonator = nullptr;
    auto record = std::find_if(m_aThreatContributions.begin(), m_aThreatContributions.end(),
                               [actor](const tThreatContribution& entry) { return entry.m_pMob == actor; });
    if (record != m_aThreatContributions.end())
        m_aThreatContributions.erase(record);
}

void GHActorCode_DefendTarget::NotifyMissionResult(bool won)
{
    MXActorComponent_Effects* effects = Effects();
    if (m_uiStatus < kStatusEffects)
        DefenseStop(effects, m_pStatusEffect[m_uiStatus]);
    // With m_bFinished set, SetStatus returns at once, so the result effect started below is the
    // last one this target plays.
    m_uiStatus = kNoStatus;
    m_bFinished = true;
    DefensePlay(effects, won ? m_pSucceedEffect : m_pFailEffect, true);
    // Only a loss hides the detonator, and by taking off its mesh: the actor itself stays in the
    // world with its destroy callback.
    if (won || !m_pDetonator)
        return;
    auto* mesh = m_pDetonator->GetComponent<MXActorComponent_MeshShape>();
    if (mesh && mesh->GetMesh())
        mesh->SetMesh(nullptr, 255);
}

// ---- Defend area ----

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_DefendArea)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_DefendArea, declaration)
{
    using T = GHActorCode_DefendArea;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    MX_MEMBER(declaration, m_fTickInterval);
    GHDeclareElements(declaration, &T::m_fThreatThreshold, "m_fThreatThreshold");
}

void GHActorCode_DefendArea::Init_PostComponents(int32_t)
{
    // An area opens a group, whereas a target joins one.
    if (auto* manager = GHWorldCode_DefenseManager::Find(GHGetActorWorld(m_pActorEntry)))
        m_uiGroup = manager->NewDefenseGroup(m_pActorEntry);
}

// The thresholds are steps, not totals: each level uses up its own share of the threat. With first
// steps of 10, 20 and 30, a threat of 35 leaves 25, then 5, and falls short of the third, giving
// level 2. Exactly 10 gives level 1, and 0 or less gives level 0. However large the threat, the
// result stops at kLastLevel.
uint32_t GHActorCode_DefendArea::LevelForThreat(float threat, const float (&thresholds)[kThresholds])
{
    uint32_t level = 0;
    while (threat > 0.0f && level < kLastLevel)
    {
        threat -= thresholds[level];
        if (threat < 0.0f)
            break;
        ++level;
    }
    return level;
}

void GHActorCode_DefendArea::Update(float dt)
{
    MXWorld* world = GHGetActorWorld(m_pActorEntry);
    GHWorldCode_DefenseManager* manager = GHWorldCode_DefenseManager::Find(world);
    // Placed ahead of the timer's early return, so the indicator is refreshed every frame and not
    // once per interval. The status is the level plus 2, at most 5: level 1 gives 3, and levels 3
    // and 4 both give 5. The side is 1 when the area's x is at or above the centre's.
    if (m_uiThreatLevel > 0 && manager)
    {
        MXVector3 centre;
        const auto* place = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
        if (place && GHGetDefenseTrueCentre(world, centre))
            manager->UpdateIndicator(static_cast<int32_t>(std::min(m_uiThreatLevel + 2, 5u)),
                                     place->m_vPosition.x - centre.x >= 0.0f ? 1 : 0, place->m_vPosition);
    }
    // The Update that brings the timer to 0 or below still returns, so the sample is taken one
    // Update later. An interval of 0 samples on every Update.
    if (m_fTickTimer > 0.0f)
    {
        m_fTickTimer -= dt;
        return;
    }
    m_fTickTimer = m_fTickInterval;
    if (!manager)
        return;
    m_fGroupThreat = manager->GetGroupThreat(m_uiGroup);
    const uint32_t level = LevelForThreat(m_fGroupThreat, m_fThreatThreshold);
    // The manager is told of changes only, and these go both ways, since the death of a mob can
    // lower the threat.
    if (level != m_uiThreatLevel)
    {
        m_uiThreatLevel = level;
        manager->SetGroupThreatLevel(m_uiGroup, level);
    }
    // Repeated while the level stays at the last; the tracker acts once.
    if (level >= kLastLevel)
        if (auto* tracker = GHWorldCode_MissionProgressTracker::Find(world))
            tracker->FailMission();
}

// ---- Offscreen indicator ----

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_OffscreenIndicator)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_OffscreenIndicator, declaration)
{
    using T = GHActorCode_OffscreenIndicator;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pEffects, "m_pEffects", "MXActorComponent_Effects");
    GHDeclareXRefElements(declaration, &T::m_pStatusEffect, "m_pStatusEffect",
                          GHTypeByName("MXProjectData_Core_Raw_Effect"));
}

// The highest status asked for since the last Update wins: requests of 3, 5 and 4 leave 5, and a
// second 5 just replaces the alpha. m_bIdle lets the first request in whatever its status, and a
// negative one is stored as 0.
void GHActorCode_OffscreenIndicator::Request(int32_t status, float alpha)
{
    if (m_bIdle || status > static_cast<int32_t>(m_uiRequestedStatus))
    {
        m_bIdle = false;
        m_uiRequestedStatus = static_cast<uint32_t>(std::max(status, 0));
        m_fAlpha = alpha;
    }
    else if (status == static_cast<int32_t>(m_uiRequestedStatus))
        m_fAlpha = alpha;
}

void GHActorCode_OffscreenIndicator::Update(float)
{
    MXActorComponent_Effects* effects =
        m_pEffects ? m_pEffects
                   : (m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Effects>() : nullptr);
    // The old effect has to be stopped before the new status is recorded, while its slot is still
    // known. Status 0 means no effect, so slots are counted from 1 and status 3 uses element 2.
    if (m_uiRequestedStatus != m_uiCurrentStatus)
    {
        if (m_uiCurrentStatus != 0 && m_uiCurrentStatus <= kStatusEffects)
            DefenseStop(effects, m_pStatusEffect[m_uiCurrentStatus - 1]);
        m_uiCurrentStatus = m_uiRequestedStatus;
    }
    if (m_uiCurrentStatus != 0 && m_uiCurrentStatus <= kStatusEffects)
    {
        const MXProjectData_Core_Raw_Effect* effect = m_pStatusEffect[m_uiCurrentStatus - 1];
        // Asked for on every Update without a restart, so an effect that continues just takes on
        // the latest alpha.
        DefensePlay(effects, effect, false);
        if (effects && effect)
            effects->SetEffectAlpha(effect, m_fAlpha, true);
    }
    // The request is used up here. If nobody asks again before the next Update, the status drops
    // to 0 there and the effect is stopped, so callers must repeat their request every frame.
    m_uiRequestedStatus = 0;
    m_bIdle = true;
}

// ---- Barrier ----

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_Barrier)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_Barrier, declaration)
{
    using T = GHActorCode_Barrier;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pEffectComponent, "m_pEffectComponent", "MXActorComponent_Effects");
    GHDeclareAssetReference(declaration, &T::m_pOnDestructEffect, "m_pOnDestructEffect",
                            "MXProjectData_Core_Raw_Effect");
    GHDeclareAssetReference(declaration, &T::m_pWhileActiveEffect, "m_pWhileActiveEffect",
                            "MXProjectData_Core_Raw_Effect");
    MX_MEMBER(declaration, m_bStartsActive);
    MX_MEMBER(declaration, m_bDestroyOnInactive);
}

MXActorComponent_Effects* GHActorCode_Barrier::Effects() const
{
    if (m_pEffectComponent)
        return m_pEffectComponent;
    return m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Effects>() : nullptr;
}

void GHActorCode_Barrier::Init_PostComponents(int32_t)
{
    // The mesh has to be remembered before SetActive runs, because deactivating takes it off and
    // activating puts this one back.
    if (auto* mesh = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_MeshShape>() : nullptr)
        m_pCachedMesh = mesh->GetMesh();
    // The opposite first, so that the starting state is applied.
    m_bActive = !m_bStartsActive;
    SetActive(m_bStartsActive);
}

void GHActorCode_Barrier::SetActive(bool on)
{
    // This check also keeps the shifts below in balance: applying the same state twice would move
    // the actor by another 1000.
    if (on == m_bActive || !m_pActorEntry)
        return;
    auto* nav = m_pActorEntry->GetComponent<GHActorComponent_TempNavSpace>();
    auto* place = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    auto* mesh = m_pActorEntry->GetComponent<MXActorComponent_MeshShape>();
    MXActorComponent_Effects* effects = Effects();
    if (nav)
        nav->SetActive(on);
    if (on)
    {
        // On the first call the actor is still where it was placed, with its mesh on, so there is
        // nothing to undo. Shifting it then would leave it 1000 short of its place on y.
        if (m_bInitialised)
        {
            if (place)
                GHMoveActor(m_pActorEntry, place->m_vPosition - MXVector3(0.0f, 1000.0f, 0.0f));
            if (mesh)
                mesh->SetMesh(m_pCachedMesh, 255);
        }
        DefensePlay(effects, m_pWhileActiveEffect, false);
    }
    else
    {
        // A barrier that merely starts inactive is put away without the destruct effect.
        if (m_bInitialised)
        {
            DefensePlay(effects, m_pOnDestructEffect, false);
            DefenseStop(effects, m_pWhileActiveEffect);
        }
        // An inactive barrier is parked 1000 further along y without a mesh: from y 0 it waits at
        // 1000 and comes back to 0. The shift is relative, so a move made in between is carried
        // over.
        if (place)
            GHMoveActor(m_pActorEntry, place->m_vPosition + MXVector3(0.0f, 1000.0f, 0.0f));
        if (mesh)
            mesh->SetMesh(nullptr, 255);
        // This holds for the first call too: a barrier that starts inactive with this option is
        // queued for destruction during initialisation.
        if (m_bDestroyOnInactive)
            if (MXWorld* world = GHGetActorWorld(m_pActorEntry))
                world->QueueActorDestruction(m_pActorEntry);
    }
    m_bActive = on;
    m_bInitialised = true;
}
