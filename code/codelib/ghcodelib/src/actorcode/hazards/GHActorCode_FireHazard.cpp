/*
 * Runs a hazard that hurts whatever touches it, either steadily or in alternating active and
 * resting phases. Init_PostComponents subscribes to three triggers and folds the element drop-down
 * into the bit mask m_uiElements. Update then drives lifetime, phase and damage tick, while
 * HandleTrigger answers contacts, element procs and blow-chunk events between updates.
 * m_bPhaseActive gates both sides: a resting hazard ignores its triggers and shows its resting
 * effect. m_uiElements decides the damage mask, the looping effects, what spreads to others and
 * which bit prefab is thrown, so RefreshEffects has to follow a change to it.
 */
#include "actorcode/hazards/GHActorCode_FireHazard.h"

#include "Foundation/MXError.h"
#include "Foundation/MXRandom.h"
#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXTransformSpace.h"
#include "Physics/MXPhysicsInterface.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHActorComponent_ForceWeight.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_ParticleShape.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "codelib/GHWorldAccess.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// The highest force class a push can carry; a lightning push past it would count as none at all.
constexpr uint32_t kGHHazardHighestForceClass = 7;
// The largest finite float, written to all three coordinates of a damage origin to mean that the
// hit has no point of origin.
constexpr float kGHHazardNoOrigin = 3.4028235e38f;
} // namespace

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_FireHazard)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_FireHazard, declaration)
{
    using T = GHActorCode_FireHazard;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    // May stay empty in the data; Init_PostComponents then takes the actor's own trigger
    // component.
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
    MX_MEMBER(declaration, m_bInitiallyActive).With<MXAttribute_CategoryName>("Base");
    MX_MEMBER(declaration, m_fMaxActiveRange).With<MXAttribute_CategoryName>("Base");
    MX_MEMBER(declaration, m_bIgnoreGravity).With<MXAttribute_CategoryName>("Base");
    MX_MEMBER(declaration, m_bPeriodicHazard).With<MXAttribute_CategoryName>("Active Periodic");
    MX_MEMBER(declaration, m_fActiveDuration).With<MXAttribute_CategoryName>("Active Periodic");
    MX_MEMBER(declaration, m_fRestingDuration).With<MXAttribute_CategoryName>("Active Periodic");
    // Covers only the effects that go through PauseOrStop: the three element loops and the fire
    // telegraph. The active and resting effects are stopped whatever this says.
    MX_MEMBER(declaration, m_bUsePause)
        .With<MXAttribute_CategoryName>("Active Periodic")
        .With<MXAttribute_Description>("TRUE: Use Pause for the Effects. FALSE: Stop Effects if not active");
    MX_MEMBER(declaration, m_bForceRestart)
        .With<MXAttribute_CategoryName>("Active Periodic")
        .With<MXAttribute_Description>("TRUE: Restarts the Effect. FALSE: Continues if the effect is paused");
    MX_MEMBER(declaration, m_fFadeOutTimeSound)
        .With<MXAttribute_CategoryName>("Active Periodic")
        .With<MXAttribute_Description>("Fadeout time of Soundeffects");
    // Time between damage ticks for actors that stay in contact. Entering hurts at once and does
    // not wait for it. At zero or less, each update becomes a tick.
    MX_MEMBER(declaration, m_fTimeInterval).With<MXAttribute_CategoryName>("Active Contant");
    MX_MEMBER(declaration, m_bCanHitPlayer).With<MXAttribute_CategoryName>("Damage");
    MX_MEMBER(declaration, m_fDamage).With<MXAttribute_CategoryName>("Damage");
    // Cooldown between bursts of elemental bits. Zero or less turns the bursts off, because
    // HandleTrigger asks for a positive value first.
    MX_MEMBER(declaration, m_fMaxBlowTimer).With<MXAttribute_CategoryName>("Damage");
    MX_MEMBER(declaration, m_fLightningPushModifier).With<MXAttribute_CategoryName>("Damage");
    // Remaining life, counted down in place by Update. A value of zero or less from the start
    // means no time limit.
    MX_MEMBER(declaration, m_fDuration).With<MXAttribute_CategoryName>("Termination");
    // Measured back from the end of the rest. If it is longer than m_fRestingDuration, the warning
    // plays as soon as the rest begins.
    MX_MEMBER(declaration, m_fTelegraphTime).With<MXAttribute_CategoryName>("Visual Effects");
    const char* effect = "MXProjectData_Core_Raw_Effect";
    GHDeclareAssetReference(declaration, &T::m_pFireEffect, "m_pFireEffect", effect)
        .With<MXAttribute_CategoryName>("Visual Effects");
    GHDeclareAssetReference(declaration, &T::m_pGoopEffect, "m_pGoopEffect", effect)
        .With<MXAttribute_CategoryName>("Visual Effects");
    GHDeclareAssetReference(declaration, &T::m_pLightningEffect, "m_pLightningEffect", effect)
        .With<MXAttribute_CategoryName>("Visual Effects");
    GHDeclareAssetReference(declaration, &T::m_pRestingEffect, "m_pRestingEffect", effect)
        .With<MXAttribute_CategoryName>("Visual Effects");
    GHDeclareAssetReference(declaration, &T::m_pActiveEffect, "m_pActiveEffect", effect)
        .With<MXAttribute_CategoryName>("Visual Effects");
    GHDeclareAssetReference(declaration, &T::m_pTelegraphFireEffect, "m_pTelegraphFireEffect", effect)
        .With<MXAttribute_CategoryName>("Visual Effects");
    GHDeclareAssetReference(declaration, &T::m_pTelegraphGoopEffect, "m_pTelegraphGoopEffect", effect)
        .With<MXAttribute_CategoryName>("Visual Effects");
    GHDeclareAssetReference(declaration, &T::m_pTelegraphLightingEffect, "m_pTelegraphLightingEffect", effect)
        .With<MXAttribute_CategoryName>("Visual Effects");
    MX_MEMBER(declaration, m_elementDropDown).With<MXAttribute_HideVirtualNode>();
}

// Does nothing for a null actor or one without a trigger component. The reflected type goes along
// with the payload because a listener receives an untyped pointer and, as HandleTrigger does here,
// picks its cast by that type.
void GHSendTakeDamage(MXActorEntry* actor, GHActorTrigger_TakeDamage_Payload& payload)
{
    auto* trigger = actor ? actor->GetComponent<MXActorComponent_Trigger>() : nullptr;
    if (trigger)
        trigger->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(
            &payload, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
}

// Writes 1 as the first custom value of the actor's particle effect, the mark used here for
// hazards that cannot hit the player. RefreshEffects passes the same 1 when it plays the element
// loops.
void GHMarkHazardParticles(MXActorEntry* actor)
{
    auto* particles = actor ? actor->GetComponent<MXActorComponent_ParticleShape>() : nullptr;
    if (particles && particles->GetParticleEffect())
        particles->SetEffectCustomValues(1.0f, 0.0f, 0.0f, 0.0f);
}

// Builds a rotation whose Z axis is the ground normal, so the hazard lies along a slope. For a
// normal of (0.6, 0, 0.8) the cross product with up is (0, 0.6, 0), squared length 0.36, so the
// matrix is turned.
MXMatrix3x3 GHActorCode_FireHazard::FlatOnGround(const MXVector3& normal)
{
    MXMatrix3x3 turn;
    const MXVector3 up(0.0f, 0.0f, 1.0f);
    // A normal parallel to up gives no sideways axis to build from, so the matrix is returned as
    // constructed. The length is squared: 1e-12 stands for a sine of about 1e-6 with a unit
    // normal.
    if (up.Cross(normal).LengthSquared() < 1.0e-12f)
        return turn;
    turn.SetFromZAxisAndUp(normal, up);
    return turn;
}

// Leaves the same three triggers that Init_PostComponents joined, so that none keeps a pointer to
// a destroyed listener. A trigger added there must be added here too.
GHActorCode_FireHazard::~GHActorCode_FireHazard()
{
    if (!m_pTriggerComponent)
        return;
    m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->RemoveListener(this);
    m_pTriggerComponent->GetTrigger<GHActorTrigger_Element>()->RemoveListener(this);
    m_pTriggerComponent->GetTrigger<GHActorTrigger_BlowChunks>()->RemoveListener(this);
}

void GHActorCode_FireHazard::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                                MXProjectData_Core_Raw_MXObjectTransform*)
{
    // Looked up once and reused for each contact. It may be null, which ApplyContact checks.
    m_pHazardTag = GHGetContactTag(GH_TAG_HAZARD);
}

void GHActorCode_FireHazard::Init_PostComponents(int32_t)
{
    // Prefabs leave the link to the actor's own trigger component unnamed.
    if (!m_pTriggerComponent && m_pActorEntry)
        m_pTriggerComponent = m_pActorEntry->GetComponent<MXActorComponent_Trigger>();
    if (m_pTriggerComponent)
    {
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->AddListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_Element>()->AddListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_BlowChunks>()->AddListener(this);
    }
    const GHProjectData_ElementDropDown& elements = m_elementDropDown;
    // Each flag adds its own bit, so elements combine: goopy and flaming together give kGoop |
    // kFire. The explosive setting is a single choice and adds at most one bit; a value outside
    // the three tested below adds none.
    m_uiElements = (elements.m_bGoopy ? kGoop : 0u) | (elements.m_bShocking ? kLightning : 0u) |
                   (elements.m_bFlaming ? kFire : 0u);
    if (elements.m_eExplosive == GH_EXPLOSION_INERT)
        m_uiElements |= kInert;
    else if (elements.m_eExplosive == GH_EXPLOSION_PRIMED)
        m_uiElements |= kPrimed;
    else if (elements.m_eExplosive == GH_EXPLOSION_BLAST)
        m_uiElements |= kBlast;
    // UpdateCarriedMotion reads this mask back for its ground ray, so the ray hits what the motion
    // collides with.
    if (auto* motion = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Motion>() : nullptr)
        motion->m_uiQueryGroupMask = kMotionFilter;
    // Without m_bPeriodicHazard, Update does not flip this, so the hazard stays in its starting
    // phase.
    m_bPhaseActive = m_bInitiallyActive;
    if (!m_bCanHitPlayer)
        GHMarkHazardParticles(m_pActorEntry);
    // Comes last because it reads both the element mask and the phase set above.
    RefreshEffects();
}

void GHActorCode_FireHazard::Update(float dt)
{
    if (!m_pActorEntry)
        return;
    if (m_fDuration > 0.0f)
    {
        m_fDuration -= dt;
        // Landing exactly on 0 ends it too, or a hazard timed to a whole number of frames would live for
        // ever.
        if (m_fDuration <= 0.0f)
        {
            if (MXWorld* world = GHGetActorWorld(m_pActorEntry))
                world->QueueActorDestruction(m_pActorEntry);
            // An expired hazard starts no further phase, effect or damage tick in this update.
            return;
        }
    }
    auto* effects = m_pActorEntry->GetComponent<MXActorComponent_Effects>();
    if (m_bPeriodicHazard)
    {
        m_fPhaseTimer -= dt;
        // Plays the warning once per rest. With a rest of 3 seconds and a telegraph time of 1, it
        // starts when less than 1 second is left, about 2 seconds in. m_bTelegraphPlayed holds it
        // back on the updates after that.
        if (!m_bPhaseActive && !m_bTelegraphPlayed && m_fTelegraphTime > 0.0f &&
            m_fPhaseTimer < m_fTelegraphTime)
        {
            m_bTelegraphPlayed = true;
            const std::pair<MXProjectData_Core_Raw_Effect*, uint32_t> telegraphs[] = {
                {m_pTelegraphFireEffect, kFire},
                {m_pTelegraphGoopEffect, kGoop},
                {m_pTelegraphLightingEffect, kLightning}};
            for (const auto& [telegraph, bit] : telegraphs)
                if (effects && telegraph && (m_uiElements & bit) != 0)
                    effects->PlayEffect(telegraph, m_bForceRestart, 1.0f, 0.0f, false, true, false);
        }
        // The timer is reloaded, not topped up, so the overshoot is dropped and a phase lasts up
        // to one frame longer than its data value. A duration of 1.0 with steps of 0.3 reaches
        // -0.2 and flips after 1.2 seconds.
        if (m_fPhaseTimer < 0.0f)
        {
            m_bPhaseActive = !m_bPhaseActive;
            if (m_bPhaseActive)
                m_fPhaseTimer = m_fActiveDuration;
            else
            {
                m_fPhaseTimer = m_fRestingDuration;
                // Arms the warning again for the rest that starts now.
                m_bTelegraphPlayed = false;
            }
            RefreshEffects();
        }
    }
    if (m_fBlowCooldown > 0.0f)
        m_fBlowCooldown -= dt;
    if (!m_bIgnoreGravity)
        UpdateCarriedMotion();
    // The flag holds from this update to the next, which is when ApplyContact reads it for staying
    // contacts. One update raises at most one tick, even if dt spans several intervals.
    m_bDamageTick = false;
    m_fTickTimer -= dt;
    if (m_fTickTimer < 0.0f)
    {
        m_fTickTimer = m_fTimeInterval;
        m_bDamageTick = true;
    }
}

// Copies the push velocity of the force weight component into the motion component and tilts a
// grounded hazard to the slope. Relies on Update having checked m_pActorEntry.
void GHActorCode_FireHazard::UpdateCarriedMotion()
{
    auto* weight = m_pActorEntry->GetComponent<GHActorComponent_ForceWeight>();
    auto* motion = m_pActorEntry->GetComponent<MXActorComponent_Motion>();
    if (!weight || !motion)
        return;
    motion->m_vVelocity = weight->GetPushVelocity();
    // An exact comparison: any vertical push, however small, turns snapping off so that a launched
    // hazard can leave the ground.
    motion->m_bRaycastControllerSnapToGround = motion->m_vVelocity.z == 0.0f;
    auto* place = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    if (!motion->m_bOnGround || !place)
        return;
    MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance();
    MXPhysicsQueryInterface* query = physics ? physics->CreateQuery(0) : nullptr;
    MXPhysicsRaycastHit hit;
    // Starts 50 above the hazard and reaches 60 down, so it ends 10 below. For a hazard at height
    // 100 it covers 150 to 90. A miss leaves the rotation as it was.
    const MXVector3 from = place->m_vPosition + MXVector3(0.0f, 0.0f, 50.0f);
    if (query &&
        query->RaycastNearest(from, MXVector3(0.0f, 0.0f, -1.0f), 60.0f, motion->m_uiQueryGroupMask, &hit))
        place->m_mRotation = FlatOnGround(hit.m_vNormal);
}

// One entry point for all three triggers, told apart by payloadType, which must match before the
// payload is cast. A resting hazard drops them all, so it takes on no new element either.
void GHActorCode_FireHazard::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    if (!m_bPhaseActive || !payload)
        return;
    if (payloadType == MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType())
    {
        ApplyContact(*static_cast<const MXActorTrigger_TriggerShapeContact_Payload*>(payload));
        return;
    }
    if (payloadType == GHActorTrigger_Element_Payload::GetReflectedDataType())
    {
        const auto& proc = *static_cast<const GHActorTrigger_Element_Payload*>(payload);
        // Procs can repeat, and RefreshEffects restarts the loops. Comparing masks limits that to
        // the proc that adds a new bit: a second goop proc on a goopy hazard changes nothing.
        const uint32_t before = m_uiElements;
        if (proc.m_fGoopProc > 0.0f)
            m_uiElements |= kGoop;
        if (proc.m_fLightingProc > 0.0f)
            m_uiElements |= kLightning;
        if (proc.m_fFireProc > 0.0f)
            m_uiElements |= kFire;
        if (m_uiElements != before)
            RefreshEffects();
        return;
    }
    if (payloadType == GHActorTrigger_BlowChunks_Payload::GetReflectedDataType())
    {
        const auto& blow = *static_cast<const GHActorTrigger_BlowChunks_Payload*>(payload);
        if (m_fMaxBlowTimer > 0.0f && m_fBlowCooldown <= 0.0f)
        {
            m_fBlowCooldown = m_fMaxBlowTimer;
            SpawnElementalBits(blow.m_vSpawnPos, blow.m_vForceVector);
        }
    }
}

// Works in two parts: damage on entering and on ticks while staying, then passing the elements on,
// which happens on entering only.
void GHActorCode_FireHazard::ApplyContact(const MXActorTrigger_TriggerShapeContact_Payload& contact)
{
    // The hazard can be either side of the contact, so the partner is the one that is not this
    // actor. It is null if that side has no actor.
    MXActorEntry* other = contact.m_pActorA != m_pActorEntry ? contact.m_pActorA : contact.m_pActorB;
    if (!other)
        return;
    const bool entering = contact.m_ulData == MXActorTrigger_TriggerShapeContact_Payload::kEnter;
    const bool staying = contact.m_ulData == MXActorTrigger_TriggerShapeContact_Payload::kStay;
    const MXProjectData_ContactTag* playerTag = GHGetContactTag(GH_TAG_PLAYER);
    if (entering || (staying && m_bDamageTick))
    {
        // Leaves the whole method, so a spared player skips the element part as well.
        if (!m_bCanHitPlayer && playerTag && contact.DoesOtherActorHaveTag(playerTag))
            return;
        GHActorTrigger_TakeDamage_Payload hurt;
        hurt.m_fAmount = m_fDamage;
        MXVector3 direction = contact.m_pActorA && contact.m_pActorB
                                  ? contact.m_pActorB->m_vPosition - contact.m_pActorA->m_vPosition
                                  : MXVector3(0.0f, 0.0f, 0.0f);
        // The push stays in the x and z plane. Depth is cleared before normalising so that the
        // rest has unit length: (3, 5, 4) becomes (3, 0, 4) and then (0.6, 0, 0.8).
        direction.y = 0.0f;
        direction.Normalize();
        hurt.m_vForceVec = direction;
        hurt.m_uiElementMask = m_uiElements;
        hurt.m_vDamageOrigin = MXVector3(kGHHazardNoOrigin, kGHHazardNoOrigin, kGHHazardNoOrigin);
        hurt.m_uiPlayerIndex = 4;
        hurt.m_bPlayerFriendly = !m_bCanHitPlayer;
        const MXProjectData_ContactTag* mobTag = GHGetContactTag(GH_TAG_MOB);
        // Mobs lose no health to goop or fire, but the payload is still sent, so its element mask
        // and force reach them.
        if ((m_uiElements & (kGoop | kFire)) != 0 && mobTag && contact.DoesOtherActorHaveTag(mobTag))
            hurt.m_fAmount = 0.0f;
        if ((m_uiElements & kLightning) != 0)
        {
            // Lightning replaces the sideways push with one straight up.
            hurt.m_vForceVec = MXVector3(0.0f, 0.0f, 1.0f);
            if (const auto* weight = other->GetComponent<GHActorComponent_ForceWeight>())
            {
                // Two classes above the weight lands the push at level 2; past the highest class a push
                // would count as none, so the heaviest are pushed by the highest.
                const uint32_t pushClass =
                    std::min(weight->GetEffectiveWeightClass() + 2, kGHHazardHighestForceClass);
                // A weight class of 3 gives 5; a class of 6 gives min(8, 7), which is 7.
                hurt.m_eForceClass = static_cast<eGHForceClass>(pushClass);
                hurt.m_fForceValue = m_fLightningPushModifier * weight->m_fWeightValue;
            }
            else
            {
                // Without a weight component the modifier alone is the force, as if the weight
                // value were 1.
                hurt.m_eForceClass = static_cast<eGHForceClass>(6);
                hurt.m_fForceValue = m_fLightningPushModifier;
            }
        }
        GHSendTakeDamage(other, hurt);
    }
    if (!entering)
        return;
    const MXProjectData_ContactTag* projectileTag = GHGetContactTag(GH_TAG_PROJECTILE);
    const bool passes = (m_pHazardTag && contact.DoesOtherActorHaveTag(m_pHazardTag)) ||
                        (projectileTag && contact.DoesOtherActorHaveTag(projectileTag));
    auto* trigger = other->GetComponent<MXActorComponent_Trigger>();
    if (!passes || !trigger)
        return;
    // The current mask picks the elements and the drop-down gives the amounts. A goop hazard set
    // alight by a proc therefore passes on fire too, at m_fFlamingProc. Absent elements stay at 0,
    // which a receiving HandleTrigger ignores.
    GHActorTrigger_Element_Payload proc;
    proc.m_fGoopProc = (m_uiElements & kGoop) != 0 ? m_elementDropDown.m_fGoopyProc : 0.0f;
    proc.m_fFireProc = (m_uiElements & kFire) != 0 ? m_elementDropDown.m_fFlamingProc : 0.0f;
    proc.m_fLightingProc = (m_uiElements & kLightning) != 0 ? m_elementDropDown.m_fShockingProc : 0.0f;
    trigger->GetTrigger<GHActorTrigger_Element>()->Fire(
        &proc, GHActorTrigger_Element_Payload::GetReflectedDataType());
}

// Accepts a null effect, so callers need not test optional ones. The sound fade applies to pausing
// only.
void GHActorCode_FireHazard::PauseOrStop(MXProjectData_Core_Raw_Effect* effect)
{
    auto* effects = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Effects>() : nullptr;
    if (!effects || !effect)
        return;
    if (m_bUsePause)
        effects->PauseEffect(effect, true, true, m_fFadeOutTimeSound);
    else
        effects->StopEffect(effect, true, true);
}

// Brings all effects in line with the current mask and phase. It works from state alone, so it can
// be called after any change to either.
void GHActorCode_FireHazard::RefreshEffects()
{
    auto* effects = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Effects>() : nullptr;
    if (!effects)
        return;
    const std::pair<MXProjectData_Core_Raw_Effect*, uint32_t> loops[] = {
        {m_pFireEffect, kFire}, {m_pGoopEffect, kGoop}, {m_pLightningEffect, kLightning}};
    for (const auto& [loop, bit] : loops)
    {
        if (!loop)
            continue;
        if (m_bPhaseActive && (m_uiElements & bit) != 0)
            effects->PlayEffect(loop, true, 1.0f, m_bCanHitPlayer ? 0.0f : 1.0f, false, true, false);
        else
            PauseOrStop(loop);
    }
    if (m_bPhaseActive)
    {
        if (m_pActiveEffect)
            effects->PlayEffect(m_pActiveEffect, true, 1.0f, 0.0f, false, true, false);
        if (m_pRestingEffect)
            effects->StopEffect(m_pRestingEffect, true, true);
        PauseOrStop(m_pTelegraphFireEffect);
        if (m_pTelegraphGoopEffect)
            effects->StopEffect(m_pTelegraphGoopEffect, false, true);
        if (m_pTelegraphLightingEffect)
            effects->StopEffect(m_pTelegraphLightingEffect, false, true);
        return;
    }
    if (m_pActiveEffect)
        effects->StopEffect(m_pActiveEffect, true, true);
    if (m_pRestingEffect)
        effects->PlayEffect(m_pRestingEffect, true, 1.0f, 0.0f, false, true, false);
}

void GHActorCode_FireHazard::SpawnElementalBits(const MXVector3& spawnPosition, const MXVector3& forceVector)
{
    MXRandomGeneratorCRT& random = MXRandomGeneratorCRT::GetProgramInstance();
    const uint32_t count = random.GetRandom(1u, 3u);
    // One burst throws one kind of bit: lightning goes before goop, and goop before fire. Fire is
    // also the choice when none of these bits is set.
    const uint32_t element = (m_uiElements & kLightning) != 0 ? GH_ELEMENT_LIGHTNING
                             : (m_uiElements & kGoop) != 0    ? GH_ELEMENT_GOOP
                                                              : GH_ELEMENT_FIRE;
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    MXProjectData_Core_Raw_ActorPrefab* prefab =
        config && config->m_pElement ? config->m_pElement->m_apElementalBitPrefab[element] : nullptr;
    if (!prefab)
    {
        MXWarning("FireHazard - Elemental bit not defined in Global Config.\n");
        return;
    }
    MXWorld* world = m_pActorEntry ? GHGetActorWorld(m_pActorEntry) : nullptr;
    if (!world)
        return;
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = spawnPosition;
    // Has to follow the write to the local position and come before CreateActor is given the
    // transform. All bits share it and part only through their launch angle.
    transform.UpdateTransforms();
    for (uint32_t i = 0; i < count; ++i)
    {
        MXActorEntry* bit = world->CreateActor(prefab, &transform, nullptr, true, nullptr, false);
        if (!bit)
            continue;
        // Up to 10 degrees either way, in radians. The force is turned by it in the x and z plane:
        // (0, 0, 100) at 10 degrees becomes about (-17.4, 0, 98.5).
        const float angle = random.GetRandom(-10.0f, 10.0f) * std::numbers::pi_v<float> / 180.0f;
        const MXVector3 launch(std::cos(angle) * forceVector.x - std::sin(angle) * forceVector.z, 0.0f,
                               std::sin(angle) * forceVector.x + std::cos(angle) * forceVector.z);
        if (auto* weight = bit->GetComponent<GHActorComponent_ForceWeight>())
            weight->Launch(launch, 0.25f);
        auto* hazard = bit->GetActorCode<GHActorCode_FireHazard>();
        if (!hazard)
            continue;
        // A bit can hurt the same targets as the hazard that threw it, whatever its prefab says.
        hazard->m_bCanHitPlayer = m_bCanHitPlayer;
        if (!m_bCanHitPlayer)
            GHMarkHazardParticles(bit);
        // The goop prefab was chosen over fire, so a burning goop hazard hands the fire on here.
        // RefreshEffects must follow, or the bit would carry fire without showing it.
        if (element == GH_ELEMENT_GOOP && (m_uiElements & kFire) != 0)
        {
            hazard->m_uiElements |= kFire;
            hazard->RefreshEffects();
        }
    }
}
