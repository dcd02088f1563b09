/*
 * Drives two areas that act on other actors through trigger-shape contacts. Both start listening
 * once the actor's components exist and stop in their destructors. The push area answers the entry
 * of a projectile-tagged actor by firing a payload built from its own fields at it, and can count
 * down a duration that ends with its own destruction. The zap beam must be armed first: the next
 * Update makes it live, and mob-tagged actors take damage from contacts that arrive before the
 * Update after that.
 */
#include "actorcode/abilities/GHActorCode_PushArea.h"

#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHActorComponent_ForceWeight.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "codelib/GHWorldAccess.h"
#include "projectdata/GHTags.h"
#include "world/MXWorld.h"

#include <cfloat>

namespace
{
// Whether the actor's own trigger shape carries the tag; an actor without a shape carries none.
bool GHActorCarriesTag(MXActorEntry* actor, eGHTags which)
{
    const MXProjectData_ContactTag* tag = GHGetContactTag(which);
    auto* shape = actor ? actor->GetComponent<MXActorComponent_TriggerShape>() : nullptr;
    // A tag that cannot be found also answers no, so callers need not check the actor or the tag
    // themselves.
    return tag && shape && shape->HasContactTag(tag);
}

template <typename Trigger, typename Payload> void GHFireAtActor(MXActorEntry* actor, Payload& payload)
{
    // An actor without a trigger component is skipped silently. The reflected type goes along with
    // the untyped pointer because receivers compare it before they cast, as the HandleTrigger
    // methods below do.
    auto* triggers = actor ? actor->GetComponent<MXActorComponent_Trigger>() : nullptr;
    if (triggers)
        triggers->GetTrigger<Trigger>()->Fire(&payload, Payload::GetReflectedDataType());
}
} // namespace

// --- Push area
// -----------------------------------------------------------------------------------------------

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_PushArea)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_PushArea, declaration)
{
    using T = GHActorCode_PushArea;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
    GHDeclareAssetReference(declaration, &T::m_pTriggeredParticle, "m_pTriggeredParticle",
                            "MXProjectData_Core_Raw_ParticleSystem");
    MX_MEMBER(declaration, m_bEffectPlayerShot);
    MX_MEMBER(declaration, m_bEffectNPCShot);
    MX_MEMBER(declaration, m_fDuration);
    MX_MEMBER(declaration, m_vPushVector);
    MX_MEMBER(declaration, m_fDPSMod);
    MX_MEMBER(declaration, m_fRangeMod);
    MX_MEMBER(declaration, m_fSpeedMod);
    MX_MEMBER(declaration, m_fGravityMod);
    MX_MEMBER(declaration, m_eElementAdd).With<MXAttribute_HideVirtualNode>();
    MX_MEMBER(declaration, m_fProjectileMaxLifeTimeAfterContact);
}

GHActorCode_PushArea::~GHActorCode_PushArea()
{
    // Undoes the AddListener of Init_PostComponents, or the trigger would keep a pointer to a
    // destroyed listener.
    if (m_pTriggerComponent)
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->RemoveListener(this);
}

void GHActorCode_PushArea::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                              MXProjectData_Core_Raw_MXObjectTransform*)
{
    // An area that lives on has nothing to step; one with a duration must count it down, or it never goes.
    if (m_fDuration > 0.0f)
        m_uiCodeFlags |= kUpdateFlag;
    else
        m_uiCodeFlags &= ~kUpdateFlag;
}

void GHActorCode_PushArea::Init_PostComponents(int32_t)
{
    // Prefabs leave the link to the actor's own trigger component unnamed.
    if (!m_pTriggerComponent && m_pActorEntry)
        m_pTriggerComponent = m_pActorEntry->GetComponent<MXActorComponent_Trigger>();
    if (m_pTriggerComponent)
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->AddListener(this);
}

void GHActorCode_PushArea::Update(float dt)
{
    if (!(m_fDuration > 0.0f))
        return;
    // With 0.05 left and steps of 0.02 this goes 0.03, 0.01, -0.01, so the third Update queues the
    // destruction. Later calls stop at the check above, so it is queued once.
    m_fDuration -= dt;
    if (m_fDuration > 0.0f)
        return;
    if (MXWorld* world = GHGetActorWorld(m_pActorEntry))
        world->QueueActorDestruction(m_pActorEntry);
}

GHActorTrigger_GetPushed_Payload GHActorCode_PushArea::MakePushPayload() const
{
    GHActorTrigger_GetPushed_Payload push;
    push.m_vShoveVector = m_vPushVector;
    push.m_fDPSMod = m_fDPSMod;
    push.m_fRangeMod = m_fRangeMod;
    push.m_fSpeedMod = m_fSpeedMod;
    push.m_fGravityMod = m_fGravityMod;
    // The flags combine: goopy and flaming together give kGoop | kFire, neither gives 0.
    push.m_ulElementAdd = (m_eElementAdd.m_bGoopy ? kGoop : 0u) | (m_eElementAdd.m_bFlaming ? kFire : 0u);
    push.m_bEffectPlayerShot = m_bEffectPlayerShot;
    push.m_bEffectNPCShot = m_bEffectNPCShot;
    push.m_fProjectileMaxLifeTime = m_fProjectileMaxLifeTimeAfterContact;
    return push;
}

void GHActorCode_PushArea::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    if (!payload || payloadType != MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType())
        return;
    const auto& contact = *static_cast<const MXActorTrigger_TriggerShapeContact_Payload*>(payload);
    // Only the entry is answered, so a projectile that stays inside is not pushed again.
    if (contact.m_ulData != MXActorTrigger_TriggerShapeContact_Payload::kEnter || !m_bPushProjectiles)
        return;
    MXActorEntry* other = contact.m_pActorB;
    if (!GHActorCarriesTag(other, GH_TAG_PROJECTILE))
        return;
    GHActorTrigger_GetPushed_Payload push = MakePushPayload();
    GHFireAtActor<GHActorTrigger_GetPushed>(other, push);
}

// --- Zap beam
// ------------------------------------------------------------------------------------------------

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_ZapBeam)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_ZapBeam, declaration)
{
    using T = GHActorCode_ZapBeam;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
    MX_MEMBER(declaration, m_fPushMultiplier);
}

GHActorCode_ZapBeam::~GHActorCode_ZapBeam()
{
    if (m_pTriggerComponent)
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->RemoveListener(this);
}

void GHActorCode_ZapBeam::Init_PostComponents(int32_t)
{
    // Prefabs leave the link to the actor's own trigger component unnamed.
    if (!m_pTriggerComponent && m_pActorEntry)
        m_pTriggerComponent = m_pActorEntry->GetComponent<MXActorComponent_Trigger>();
    if (m_pTriggerComponent)
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->AddListener(this);
}

void GHActorCode_ZapBeam::Arm(float damage, bool push)
{
    // Damage and push are stored at once, so arming a beam that is already live also changes its
    // remaining hits. The live state itself waits for the next Update.
    m_fDamage = damage;
    m_bPush = push;
    m_bArmed = true;
}

void GHActorCode_ZapBeam::Update(float)
{
    // The live state ends before a pending arm is looked at. In the other order an armed beam
    // would go live and be spent within one Update, and no contact could hit. One Arm thus covers
    // the span between two Updates.
    if (m_bLive)
    {
        m_bLive = false;
        m_bSpent = true;
    }
    if (m_bArmed)
    {
        m_bArmed = false;
        m_bLive = true;
    }
}

GHActorTrigger_TakeDamage_Payload GHActorCode_ZapBeam::MakeDamagePayload(MXActorEntry* mob) const
{
    GHActorTrigger_TakeDamage_Payload hit;
    hit.m_fAmount = m_fDamage;
    hit.m_vDamageOrigin = MXVector3(FLT_MAX, FLT_MAX, FLT_MAX);
    hit.m_uiPlayerIndex = 4;
    // The beam is the players' weapon: its hit counts as theirs, as a shot of theirs would.
    hit.m_bPlayerFriendly = true;
    // Without push, or on a mob with no weight component, the force fields keep the payload's
    // defaults.
    auto* weight = m_bPush && mob ? mob->GetComponent<GHActorComponent_ForceWeight>() : nullptr;
    if (weight)
    {
        // Class and value both follow the target's weight: weight class 1 gives force class 3, and
        // a multiplier of 2 on a weight of 5 gives a force of 10.
        hit.m_eForceClass = static_cast<eGHForceClass>(weight->GetEffectiveWeightClass() + 2);
        hit.m_fForceValue = m_fPushMultiplier * weight->m_fWeightValue;
        hit.m_vForceVec = MXVector3(0.0f, 0.0f, 1.0f);
    }
    return hit;
}

void GHActorCode_ZapBeam::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    if (!m_bLive || !payload ||
        payloadType != MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType())
        return;
    const auto& contact = *static_cast<const MXActorTrigger_TriggerShapeContact_Payload*>(payload);
    // The beam may be on either side of the contact, so the other actor is found by comparison.
    MXActorEntry* other = contact.m_pActorA == m_pActorEntry ? contact.m_pActorB : contact.m_pActorA;
    // kStay itself passes, so a mob already inside when the beam goes live can still be hit.
    if (contact.m_ulData > MXActorTrigger_TriggerShapeContact_Payload::kStay ||
        !GHActorCarriesTag(other, GH_TAG_MOB))
        return;
    GHActorTrigger_TakeDamage_Payload hit = MakeDamagePayload(other);
    GHFireAtActor<GHActorTrigger_TakeDamage>(other, hit);
}
