/*
 * Handles what happens to a mob rather than what it chooses: being stunned, sliding under a push,
 * and dying. Stun and slide read the push from the force and weight component, raise the stunned
 * flag on entry and undo their changes in AllowStateChange, so the cleanup runs whichever state
 * follows. Death does nearly everything on entry: it switches off collision, plays effects, drops
 * loot, tells the registered listeners and starts the ragdoll. The actor lives on until its death
 * task finishes and is then queued for destruction.
 */
#include "animstatecode/genericmob/GHGenericMobStateSupport.h"

#include "Animation/MXAnimTask.h"
#include "Animation/MXAnimTask_Ragdoll.h"
#include "Foundation/MXError.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXTime.h"
#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXQuaternion.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHActorComponent_ExtendedBody.h"
#include "actorcomponents/GHActorComponent_ForceWeight.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/GHActorComponents.h"
#include "actorcomponents/GHNavigation.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_Physics.h"
#include "actorcomponents/MXActorComponent_Ragdoll.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger_WorldGeomContact.h"
#include "projectdata/GHProjectData_Tables.h"
#include "projectdata/GHShotPattern.h"
#include "session/GHCoopSession.h"
#include "session/GHGameSession.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
// Accepts a null mob and a mob without an entry, so callers have just the result to test.
GHActorComponent_ForceWeight* ForceWeightOf(const GHActorCode_GenericMob* mob)
{
    MXActorEntry* entry = mob ? mob->GetActorEntry() : nullptr;
    return entry ? entry->GetComponent<GHActorComponent_ForceWeight>() : nullptr;
}

// The shared pointer is set up on the first call and kept. It may yield null, so callers test the
// result.
const tTimeData* FrameClock()
{
    static MXSharedMemoryPtr<tTimeData> s_Clock(tTimeData::kCellTypeKey, tTimeData::kCellGroupKey);
    return s_Clock.Get();
}

// Played on the mob and let go at once: it plays on where the mob was after the mob is gone.
void PlayAndRelease(MXActorComponent_Effects* effects, eGHGenericMobEffects kind)
{
    const MXProjectData_Core_Raw_Effect* effect = effects ? GHGetGenericMobEffect(kind) : nullptr;
    if (!effect)
        return;
    effects->PlayEffect(effect, false, 1.0f, 0.0f, false, true, false);
    effects->ReleaseEffect(effect, false, true);
}

// A static inside the function is built on first use, so a listener can register during static
// initialisation, whatever the order.
std::vector<std::pair<GHMobDeathListener, void*>>& DeathListeners()
{
    static std::vector<std::pair<GHMobDeathListener, void*>> s_aListeners;
    return s_aListeners;
}
} // namespace

// ---- hit stun --------------------------------------------------------------------------------------

GH_IMPLEMENT_MOB_STATE(GHAnimStateCode_GenericMob_HitStun)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericMob_HitStun, declaration)
{
    GHDeclareMobStateMembers(declaration);
}

MXAnimTask* GHAnimStateCode_GenericMob_HitStun::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    if (!m_pActorCode || !m_pMotion)
        return nullptr;
    GHActorCode_GenericMob& mob = *m_pActorCode;
    // A duration handed over by the mob overrides the formula. It is used up here, so the next
    // stun is computed afresh unless a new one is set.
    if (mob.m_fHitStunDuration > 0.0f)
    {
        m_fStunTimer = mob.m_fHitStunDuration;
        mob.m_fHitStunDuration = 0.0f;
    }
    else
    {
        const GHActorComponent_ForceWeight* weight = ForceWeightOf(&mob);
        // Without a given duration the stun depends on weight and force, so the component is
        // required.
        if (!weight)
            MXFatal("Mob moved to HitStun state with no ForceWeight component.");
        // A weight class of 0 counts as 1.
        const float w = static_cast<float>(std::max<uint32_t>(weight->GetEffectiveWeightClass(), 1));
        const float f = static_cast<float>(weight->m_uiForceClass);
        const tHitReactionParameter stun =
            mob.m_pBody ? mob.m_pBody->m_tHitParam[HITREACTION_STUN_DURATION] : tHitReactionParameter{};
        // A relevance of -w would divide by zero: no stun then, rather than an endless or negative one.
        const float divisor = w + stun.m_fRelevance;
        // Force 3 against weight 1 with relevance 1 and base 0.4 gives (3 + 1) / (1 + 1) * 0.4 =
        // 0.8 seconds. Equal force and weight give exactly the base, and a larger relevance pulls
        // other pairings towards it.
        m_fStunTimer = divisor != 0.0f ? (f + stun.m_fRelevance) / divisor * stun.m_fBase : 0.0f;
        if (!std::isfinite(m_fStunTimer))
            m_fStunTimer = 0.0f;
    }
    // A stun of no length leaves on the first update; its clip keeps its own speed meanwhile.
    if (auto* simple = dynamic_cast<MXAnimTask_Simple*>(entryTask); simple && m_fStunTimer > 0.0f)
        simple->SetSpeed(simple->GetClipLength() / m_fStunTimer);
    m_pMotion->m_vVelocity = MXVector3();
    mob.m_bStunned = true;
    return nullptr;
}

// Counts the stun down while one of three things moves the mob: a forced push, gravity, or nothing
// at all.
void GHAnimStateCode_GenericMob_HitStun::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (!m_pActorCode || !m_pMotion)
        return;
    GHActorCode_GenericMob& mob = *m_pActorCode;
    // The countdown stands still while the mob is harpooned, so the stun lasts until the tether
    // lets go.
    if (!mob.m_bHarpooned)
        m_fStunTimer -= dt;
    GHActorComponent_ForceWeight* weight = ForceWeightOf(&mob);
    if (weight && weight->m_bStunPush)
    {
        // A forced push carries the mob for as long as the stun lasts.
        if (m_fStunTimer <= 0.0f || weight->m_fPushSpeed == 0.0f)
        {
            // The push ends in this frame, but the move to Idle comes with the next update, when
            // this branch no longer applies.
            weight->m_bStunPush = false;
            weight->m_fPushSpeed = 0.0f;
            m_pMotion->m_vVelocity = MXVector3();
        }
        else
            m_pMotion->m_vVelocity = weight->GetPushVelocity();
    }
    else if (m_fStunTimer <= 0.0f)
        return GoTo(GHMobState::Idle());
    else if (mob.m_pBody && mob.m_pBody->m_eMovementType != MOBMOVEMENT_RAIL &&
             mob.m_pBody->m_eMovementType != MOBMOVEMENT_AIRBORNE && !m_pMotion->m_bOnGround)
        m_pMotion->m_vVelocity.z -= dt * GHMobGravity();
    // Comes last so that it overrides the push or the gravity set above.
    if (mob.m_bHarpooned)
        m_pMotion->m_vVelocity = MXVector3();
}

bool GHAnimStateCode_GenericMob_HitStun::AllowStateChange(MXAnimState*)
{
    if (!m_pActorCode)
        return true;
    const GHProjectData_GlobalConfig* config = GHMobGlobalConfig();
    m_pActorCode->m_fRailFadeTimer = config ? config->m_fRailFadeInTime : 0.5f;
    m_pActorCode->m_bStunned = false;
    if (m_pMotion)
        m_pMotion->m_vVelocity = MXVector3();
    // Covers a stun cut short while the tether still holds; the mob would otherwise stay attached
    // to its parent in the next state.
    if (m_pActorCode->m_bHarpooned)
        ReleaseHarpoon();
    return true;
}

void GHAnimStateCode_GenericMob_HitStun::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    // Damage is handled first and may already have requested another state; the tether check
    // follows in either case.
    GHAnimStateCode_GenericMobBase::HandleTrigger(payload, payloadType);
    if (payloadType != GHActorTrigger_HarpoonTether_Payload::GetReflectedDataType() || !payload)
        return;
    // A tether that is still active changes nothing; just its end is acted on below.
    if (static_cast<const GHActorTrigger_HarpoonTether_Payload*>(payload)->m_bTetherActive)
        return;
    if (GHActorComponent_ForceWeight* weight = ForceWeightOf(m_pActorCode))
        weight->m_fLighterByTwoTimer = 0.75f;
    // Sets the remaining stun to half a second. Clearing the harpooned flag then lets Update count
    // it down again.
    m_fStunTimer = 0.5f;
    ReleaseHarpoon();
}

void GHAnimStateCode_GenericMob_HitStun::ReleaseHarpoon() const
{
    if (!m_pActorCode)
        return;
    // Cleared before the entry is tested, so the flag is gone even if there is nothing to detach.
    m_pActorCode->m_bHarpooned = false;
    MXActorEntry* entry = m_pActorCode->GetActorEntry();
    if (!entry)
        return;
    // The parent is remembered before the entry's own link is cleared, since it still has to drop
    // the mob from its children.
    MXActorEntry* parent = entry->m_pParent;
    entry->m_ulAttachmentValue = 0;
    entry->m_pParent = nullptr;
    if (parent)
        parent->RemoveChild(entry, true);
    // Depth returns to the stored value, while x and z stay where the tether left the mob.
    if (m_pPosition)
        m_pPosition->m_vPosition.y = m_pActorCode->m_fHarpoonDepth;
}

// ---- stagger ---------------------------------------------------------------------------------------

GH_IMPLEMENT_MOB_STATE(GHAnimStateCode_GenericMob_Stagger)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericMob_Stagger, declaration)
{
    GHDeclareMobStateMembers(declaration);
}

MXAnimTask* GHAnimStateCode_GenericMob_Stagger::OnEnter(MXAnimState*, MXAnimTask*)
{
    if (!m_pActorCode)
        return nullptr;
    m_pActorCode->m_bRailHalted = true;
    m_pActorCode->m_bStunned = true;
    // These settings bridge the time to the first update, which sets both flags again from the
    // direction of the push.
    if (m_pActorCode->m_iLastForceLevel == 2 && m_pMotion)
    {
        m_pMotion->m_bRaycastControllerSnapToGround = true;
        m_pMotion->m_bRaycastControllerFollowGround = true;
    }
    return nullptr;
}

// Copies the push velocity into the motion every frame and leaves when it is exactly zero. A
// downward push goes to Fall instead.
void GHAnimStateCode_GenericMob_Stagger::Update(float, MXAnimGraph*, MXActorEntry*)
{
    if (!m_pMotion)
        return;
    const GHActorComponent_ForceWeight* weight = ForceWeightOf(m_pActorCode);
    // Only a push of the weight component brings a mob here; without one there is nothing to slide on.
    if (!weight)
        return GoTo(GHMobState::Idle());
    const MXVector3 velocity = weight->GetPushVelocity();
    m_pMotion->m_vVelocity = velocity;
    const bool moving = !(velocity == MXVector3());
    // An upward push has to release the floor, or snapping would pull the mob back down: a z of
    // 200 turns both flags off, 0 or -50 turns them on.
    m_pMotion->m_bRaycastControllerSnapToGround = velocity.z <= 0.0f;
    m_pMotion->m_bRaycastControllerFollowGround = velocity.z <= 0.0f;
    const MXAABB box(MXVector3(-80.0f, -25.0f, -25.0f), MXVector3(80.0f, 25.0f, 25.0f));
    // Caps the step at the free distance the sweep reports for a box of 160 by 50 by 50, so a hard
    // push stops at an obstacle.
    m_pMotion->m_fMaxStepLength = m_pMotion->SweepDistance(box, 1.0f, true, 25.0f);
    if (!moving)
        return GoTo(GHMobState::Idle());
    if (velocity.z < 0.0f)
        GoTo(GHMobState::Fall());
}

void GHAnimStateCode_GenericMob_Stagger::OnTaskFinished(MXAnimTask*)
{
    // Task 1 is the slide's loop: it replays until the push is spent.
    if (MXAnimState* state = GetAnimState())
        PlayTaskWithOwnBlend(state->SpawnTask(1, nullptr, 0.0f, false, 1.0f));
}

bool GHAnimStateCode_GenericMob_Stagger::AllowStateChange(MXAnimState*)
{
    // The slide carried the mob without a path, so navigation must learn which space it ended up
    // in.
    RefreshNavSpace();
    if (m_pActorCode)
        m_pActorCode->m_bStunned = false;
    if (m_pMotion)
    {
        // Update may have left snapping off and a short step cap; the next state expects normal
        // ground movement.
        m_pMotion->m_bRaycastControllerSnapToGround = true;
        m_pMotion->m_bRaycastControllerFollowGround = true;
        m_pMotion->m_fMaxStepLength = FLT_MAX;
    }
    if (GHActorComponent_ForceWeight* weight = ForceWeightOf(m_pActorCode))
    {
        // HitStun reads the force class for its duration, so a spent push must not leave its value
        // behind for a later stun.
        weight->m_uiForceClass = 0;
        weight->m_vPushDirection = MXVector3();
    }
    return true;
}

// Replaces the base handler instead of calling it, because the base would follow every reaction.
// Here contact with world geometry turns the push, and damage is filtered.
void GHAnimStateCode_GenericMob_Stagger::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    if (payloadType == MXActorTrigger_WorldGeomContact_Payload::GetReflectedDataType() && payload)
        if (GHActorComponent_ForceWeight* weight = ForceWeightOf(m_pActorCode))
        {
            const auto& contact = *static_cast<const MXActorTrigger_WorldGeomContact_Payload*>(payload);
            // The first contact point supplies the normal; the hit's own normal stands in when the
            // list is empty.
            weight->ReflectPush(contact.m_aContactPoints.empty()
                                    ? contact.m_Hit.m_vNormal
                                    : contact.m_aContactPoints.front().m_vNormal);
        }
    if (!m_pActorCode)
        return;
    MXReflectedDataType* reaction = m_pActorCode->GetDamageReactionState(payload, payloadType);
    // A hit that would merely stun does not cut the slide short. Other reactions pass, and null is
    // ignored by GoTo.
    if (reaction != GHMobState::HitStun())
        GoTo(reaction);
}

// ---- death -----------------------------------------------------------------------------------------

void GHAddMobDeathListener(GHMobDeathListener listener, void* context)
{
    // A null listener is ignored. Adding the same pair twice makes it run twice for each death.
    if (listener)
        DeathListeners().emplace_back(listener, context);
}

void GHRemoveMobDeathListener(GHMobDeathListener listener, void* context)
{
    // Removes every entry that matches in both function and context, so one call also undoes a
    // double registration. A pair that is not registered changes nothing.
    auto& listeners = DeathListeners();
    listeners.erase(std::remove(listeners.begin(), listeners.end(), std::make_pair(listener, context)),
                    listeners.end());
}

GH_IMPLEMENT_MOB_STATE(GHAnimStateCode_GenericMob_Die)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericMob_Die, declaration)
{
    GHDeclareMobStateMembers(declaration);
    // Both links may be empty; the code tests them before use.
    MX_MEMBER(declaration, m_pRagdoll).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pShooter).With<MXAttribute_XRef>();
}

// Drops loot first, then tells the listeners. They are told on clients too and for mobs without a
// loot table, and the world they receive can be null.
void GHAnimStateCode_GenericMob_Die::SpawnLoot()
{
    if (!m_pActorCode)
        return;
    MXWorld* world = GHGetActorWorld(m_pActorCode->GetActorEntry());
    // A client's world gets the host's drops by replication; dropping there too would double them.
    if (m_pActorCode->m_pLootTable && m_pPosition && world && world->HasAuthority())
    {
        std::vector<GHLootItem*> drawn;
        m_pActorCode->m_pLootTable->RollLoot(drawn, GHLootRollDifficulty());
        for (size_t i = 0; i < drawn.size(); ++i)
        {
            // Example: with a missing prefab at index 1, the item at index 2 still gets the third
            // offset.
            if (!drawn[i]->m_pPrefab)
                continue; // the index stays used: offsets belong to player numbers
            const MXVector3 offset = GHLootPlayerOffset(i);
            // Loot lands at depth 0 whatever depth the mob died at.
            MXProjectData_Core_Raw_MXObjectTransform transform;
            transform.m_LocalTransform->m_vPosition =
                MXVector3(m_pPosition->m_vPosition.x + offset.x, 0.0f, m_pPosition->m_vPosition.z + offset.z);
            // Just the local position was written, so the transform has to be updated before an
            // actor is placed with it.
            transform.UpdateTransforms();
            world->CreateActor(drawn[i]->m_pPrefab, &transform, nullptr, true, nullptr, false);
        }
    }
    // A copy: a listener may remove itself while it is told.
    const auto listeners = DeathListeners();
    // Because the list was copied, a listener removed by another one during this loop is still
    // called this time. Its context must stay valid until the loop ends.
    for (const auto& [listener, context] : listeners)
        listener(*m_pActorCode, world, context);
}

MXAnimTask* GHAnimStateCode_GenericMob_Die::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    if (!m_pActorCode)
        return nullptr;
    GHActorCode_GenericMob& mob = *m_pActorCode;
    MXActorEntry* entry = mob.GetActorEntry();
    GHGameSession* session = GHGameSession::GetInstance();
    // Perks run on the authority only: a client hears of the death from the host.
    if (session && !mob.m_bPlayerTeam && !session->GetCoopSession().IsOnlineClient())
        session->OnEnemyDeadForLivingHeroes();
    // Update plays the despawn effect once and then clears this.
    m_bDespawnEffectPending = true;
    if (entry)
    {
        // The trigger shape and the physics actor go at once, although the actor itself stays
        // until its death task ends.
        if (auto* shape = entry->GetComponent<MXActorComponent_TriggerShape>())
            shape->Shutdown();
        if (auto* physics = entry->GetComponent<MXActorComponent_Physics>())
            physics->RemovePhysicsActor();
        if (auto* bar = entry->GetComponent<GHActorComponent_HealthBar>())
            bar->m_bShown = false;
        if (auto* navSpace = entry->GetComponent<GHActorComponent_TempNavSpace>();
            navSpace && navSpace->m_fHeight != FLT_MAX)
            navSpace->SetActive(false);
    }
    if (m_pMotion)
        m_pMotion->m_vVelocity = MXVector3();
    if (auto* effects = entry ? entry->GetComponent<MXActorComponent_Effects>() : nullptr)
    {
        // Status effects still running would otherwise stay with the corpse while it lies there.
        if (mob.m_pAblazeEffect)
            effects->StopEffect(mob.m_pAblazeEffect, false, true);
        if (mob.m_pGoopyEffect)
            effects->StopEffect(mob.m_pGoopyEffect, false, true);
        PlayAndRelease(effects, GENERICMOB_EFFECT_DEATH);
        const tTimeData* clock = FrameClock();
        const float start = session ? session->GetCoopSession().GetMissionStartTime() : 0.0f;
        // A mission counts as early until 5 seconds have passed: with a start of 100, a clock at
        // 104 is early and one at 106 is not. A start of zero or less, or no session, also counts
        // as early.
        const bool early = start <= 0.0f || (clock && clock->m_fTotal - start < 5.0f);
        if (mob.m_pWeapon_TriggerOnDeath && m_pShooter && m_pPosition &&
            (!mob.m_bOnlyTriggerAtMissionStart || early))
            m_pShooter->Shoot(mob.m_pWeapon_TriggerOnDeath->m_pShotPattern, m_pPosition->m_vPosition, 0.0f,
                              true, false, MXVector3(), true, MXVector3(), true, false);
    }
    SpawnLoot();
    if (session)
    {
        const tTimeData* clock = FrameClock();
        // Not limited to the authority, unlike the perks above. Without a clock the time is 0, and
        // without a body the category is 0.
        session->RecordMobDeath(mob.m_afDamageByPlayer[0], mob.m_afDamageByPlayer[1],
                                mob.m_afDamageByPlayer[2], mob.m_afDamageByPlayer[3],
                                clock ? clock->m_fTotal : 0.0f,
                                mob.m_pBody ? static_cast<uint32_t>(mob.m_pBody->m_eKillCategory) : 0u);
    }
    // The simulation needs a ragdoll task as the entry task; with another kind the mob just plays
    // that task.
    auto* ragdollTask = dynamic_cast<MXAnimTask_Ragdoll_Simulate*>(entryTask);
    if (m_pRagdoll && ragdollTask && m_pMotion && m_pPosition)
    {
        // The mesh is exchanged before the simulation starts, so the ragdoll moves the shape meant
        // for it.
        if (m_pRagdoll->m_pRagdollShape && entry)
            if (auto* mesh = entry->GetComponent<MXActorComponent_MeshShape>())
                mesh->SetMesh(m_pRagdoll->m_pRagdollShape, 255);
        MXQuaternion rotation;
        rotation.SetFromMatrix3x3(m_pMotion->m_mRotation);
        const MXVector3& p = m_pPosition->m_vPosition;
        // The start pose is seven floats in fixed order: quaternion x, y, z, w, then the position.
        // The rotation comes from the motion component.
        const float start[7] = {rotation.x, rotation.y, rotation.z, rotation.w, p.x, p.y, p.z};
        ragdollTask->StartSimulation(m_pRagdoll->GetRagdollActor(), start, m_pRagdoll->m_fMaxRagdollDuration,
                                     3);
    }
    if (auto* body = entry ? entry->GetComponent<GHActorComponent_ExtendedBody>() : nullptr)
    {
        // The effects belong to the segments, so they must play before the segments are destroyed.
        // The mob's own mesh is then cleared too, even if a ragdoll shape was just set.
        body->PlaySegmentDeathEffects();
        body->DestroySegments();
        if (auto* mesh = entry->GetComponent<MXActorComponent_MeshShape>())
            mesh->SetMesh(nullptr, 255);
    }
    return nullptr;
}

// Waits for the last second of the ragdoll to play the despawn effect: at 3.1 of 4 seconds, 0.9 is
// left and it starts. Without a ragdoll component there is no such effect.
void GHAnimStateCode_GenericMob_Die::Update(float, MXAnimGraph* graph, MXActorEntry*)
{
    if (!m_bDespawnEffectPending || !m_pRagdoll || !graph || !m_pActorCode)
        return;
    const auto* task = dynamic_cast<const MXAnimTask_Ragdoll_Simulate*>(graph->GetCurrentTask());
    if (!task || task->GetDuration() - task->GetTime(false) >= 1.0f)
        return;
    MXActorEntry* entry = m_pActorCode->GetActorEntry();
    PlayAndRelease(entry ? entry->GetComponent<MXActorComponent_Effects>() : nullptr,
                   GENERICMOB_EFFECT_DESPAWN);
    // Cleared even when the mob had no effects component, so the search is not repeated every
    // frame.
    m_bDespawnEffectPending = false;
}

// The end of the mob. The simulation stops while its actor still exists, then the weapon goes, and
// the actor is queued rather than deleted because this state is still running on it. A death whose
// task never finishes would leave the actor in the world.
void GHAnimStateCode_GenericMob_Die::OnTaskFinished(MXAnimTask* task)
{
    if (auto* ragdoll = dynamic_cast<MXAnimTask_Ragdoll_Simulate*>(task); ragdoll && m_pRagdoll)
        ragdoll->StopSimulation();
    if (!m_pActorCode)
        return;
    m_pActorCode->DestroyWeapon();
    if (MXWorld* world = GHGetActorWorld(m_pActorCode->GetActorEntry()))
        world->QueueActorDestruction(m_pActorCode->GetActorEntry());
}

// Covers a ragdoll task that is blended away before it finishes. Weapon and actor are left to
// OnTaskFinished.
void GHAnimStateCode_GenericMob_Die::OnTaskBlendOut(MXAnimTask* task)
{
    if (auto* ragdoll = dynamic_cast<MXAnimTask_Ragdoll_Simulate*>(task); ragdoll && m_pRagdoll)
        ragdoll->StopSimulation();
}
