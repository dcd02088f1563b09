/*
 * Runs a barrel that can be pushed about and that, after enough damage or a hard enough push,
 * burns down a fuse and bursts into a shot pattern. Its state moves forward from kIdle through
 * kPrimed and kExplosionDue to kExploded and does not go back. Triggers and the fuse merely mark
 * the explosion as due; a later Update carries it out, so the blast does not run inside a trigger
 * call. While the barrel is moving, contact with a tagged actor hands its push on through that
 * actor's take-damage trigger, the same kind this code listens to.
 */
#include "actorcode/interactable/GHActorCode_ExplodingBarrel.h"

#include "Foundation/MXError.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHActorComponent_ForceWeight.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/GHNavigation.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_ParticleShape.h"
#include "actorcomponents/MXActorComponent_Physics.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "actortrigger/MXActorTrigger_WorldGeomContact.h"
#include "projectdata/GHTags.h"
#include "world/GHWorldNetworkRecords.h"

#include <cmath>

namespace
{
// An exact comparison: any remaining velocity, however small, still counts as moving.
bool GHBarrelIsZero(const MXVector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}
} // namespace

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_ExplodingBarrel)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_ExplodingBarrel, declaration)
{
    using T = GHActorCode_ExplodingBarrel;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
    GHDeclareActorLink(declaration, &T::m_pShootComponent, "m_pShootComponent",
                       "GHActorComponent_ProjectileShooter");
    GHDeclareAssetReference(declaration, &T::m_pExplodedShape, "m_pExplodedShape",
                            "MXProjectData_Core_Raw_RenderShapeMesh");
    GHDeclareAssetReference(declaration, &T::m_pExplosionEffect, "m_pExplosionEffect",
                            "MXProjectData_Core_Raw_ParticleSystem");
    GHDeclareAssetReference(declaration, &T::m_pPrimedEffect, "m_pPrimedEffect",
                            "MXProjectData_Core_Raw_ParticleSystem");
    GHDeclareAssetReference(declaration, &T::m_pTelegraphEffect, "m_pTelegraphEffect",
                            "MXProjectData_Core_Raw_Effect");
    GHDeclareAssetReference(declaration, &T::m_pExplode_Effect, "m_pExplode_Effect",
                            "MXProjectData_Core_Raw_Effect");
    GHDeclareAssetReference(declaration, &T::m_pShotPattern, "m_pShotPattern", "GHProjectData_ShotPattern");
    MX_MEMBER(declaration, m_fHealth);
    MX_MEMBER(declaration, m_fPrimeTime);
    MX_MEMBER(declaration, m_fActivationDelay);
}

GHActorCode_ExplodingBarrel::~GHActorCode_ExplodingBarrel()
{
    if (!m_pTriggerComponent)
        return;
    // These three removals mirror the three listeners added in Init_PostComponents; a listener
    // added there needs its counterpart here.
    m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->RemoveListener(this);
    m_pTriggerComponent->GetTrigger<GHActorTrigger_TakeDamage>()->RemoveListener(this);
    m_pTriggerComponent->GetTrigger<MXActorTrigger_WorldGeomContact>()->RemoveListener(this);
}

void GHActorCode_ExplodingBarrel::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                                     MXProjectData_Core_Raw_MXObjectTransform*)
{
    // Looked up once and kept for the contact test in HandleTrigger. If there is no such tag,
    // shape contacts are ignored.
    m_pPhysicsTag = GHGetContactTag(GH_TAG_PHYSICS);
    if (m_pActorEntry)
        m_pActorEntry->m_bBuiltFromNetwork = 1;
}

void GHActorCode_ExplodingBarrel::Init_PostComponents(int32_t)
{
    // Prefabs leave the links to the actor's own components unnamed.
    if (!m_pTriggerComponent && m_pActorEntry)
        m_pTriggerComponent = m_pActorEntry->GetComponent<MXActorComponent_Trigger>();
    if (!m_pShootComponent && m_pActorEntry)
        m_pShootComponent = m_pActorEntry->GetComponent<GHActorComponent_ProjectileShooter>();
    // The blast bursts where the barrel stands: off the heroes' plane its shards keep its depth, or they
    // would fly past the barrels beside it.
    if (m_pShootComponent)
        m_pShootComponent->m_b3DMuzzle = true;
    if (m_pTriggerComponent)
    {
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->AddListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_TakeDamage>()->AddListener(this);
        m_pTriggerComponent->GetTrigger<MXActorTrigger_WorldGeomContact>()->AddListener(this);
    }
    if (auto* motion = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Motion>() : nullptr)
        motion->m_uiQueryGroupMask = kMotionFilter;
    // Loaded here but counted down only while primed, so the delay runs from priming and not from
    // spawning. With a delay of 0.5, a barrel primed at second 10 can be set off by contact from
    // about 10.5.
    m_fActivationCountdown = m_fActivationDelay;
    if (auto* nav = m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_TempNavSpace>() : nullptr)
        nav->SetActive(true);
}

void GHActorCode_ExplodingBarrel::Prime()
{
    // Keeps later hits from restarting a fuse that is already burning.
    if (m_eBarrelState != kIdle)
        return;
    // The navigation space is given up as soon as the barrel is primed, before it explodes.
    if (auto* nav = m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_TempNavSpace>() : nullptr)
        nav->SetActive(false);
    m_fFuse = m_fPrimeTime;
    m_eBarrelState = kPrimed;
    if (m_pActorEntry && m_pPrimedEffect && m_pActorEntry->GetComponent<MXActorComponent_Effects>())
        if (auto* particles = m_pActorEntry->GetComponent<MXActorComponent_ParticleShape>())
            particles->SetParticleSystem(m_pPrimedEffect);
}

MXVector3 GHActorCode_ExplodingBarrel::CarriedVelocity() const
{
    // A barrel without a force weight reports zero, which HandleTrigger reads as standing still.
    const auto* weight =
        m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_ForceWeight>() : nullptr;
    return weight ? weight->GetPushVelocity() : MXVector3(0.0f, 0.0f, 0.0f);
}

void GHActorCode_ExplodingBarrel::Update(float dt)
{
    if (!m_pActorEntry)
        return;
    auto* motion = m_pActorEntry->GetComponent<MXActorComponent_Motion>();
    // The motion velocity is overwritten just when a force weight exists to supply it; otherwise
    // the zero from CarriedVelocity would stop motion that came from elsewhere.
    if (motion && m_pActorEntry->GetComponent<GHActorComponent_ForceWeight>())
    {
        motion->m_vVelocity = CarriedVelocity();
        // Any z part in the push turns ground snapping off, so that snapping does not cancel that
        // part of the movement.
        motion->m_bRaycastControllerSnapToGround = motion->m_vVelocity.z == 0.0f;
    }
    if (m_eBarrelState == kPrimed)
    {
        m_fFuse -= dt;
        auto* effects = m_pActorEntry->GetComponent<MXActorComponent_Effects>();
        // The warning plays once, in the last second of the fuse. With 3 seconds and steps of 0.5
        // the fuse reaches 1.0, which is not yet below the limit, and the effect starts at 0.5. A
        // fuse set shorter than a second gets it on the first primed update.
        if (!m_bTelegraphPlayed && m_fFuse < 1.0f && effects && m_pTelegraphEffect)
        {
            effects->PlayEffect(m_pTelegraphEffect, false, 1.0f, 0.0f, false, true, false);
            m_bTelegraphPlayed = true;
        }
        // A fuse of exactly 0 burns one more step. Once it is below 0 the explosion is due, and
        // Explode runs in the following update.
        if (m_fFuse < 0.0f)
            m_eBarrelState = kExplosionDue;
        m_fActivationCountdown -= dt;
    }
    else if (m_eBarrelState == kExplosionDue)
        Explode();
}

void GHActorCode_ExplodingBarrel::Explode()
{
    // Set before anything else so that triggers reaching the barrel while it explodes are refused
    // by HandleTrigger.
    m_eBarrelState = kExploded;
    auto* effects = m_pActorEntry->GetComponent<MXActorComponent_Effects>();
    if (effects && m_pTelegraphEffect)
        effects->StopEffect(m_pTelegraphEffect, false, true);
    // The actor is not destroyed here: it stays with the exploded mesh, and the trigger shape and
    // physics body are removed below so that the remains take no further part in collisions.
    if (auto* shape = m_pActorEntry->GetComponent<MXActorComponent_MeshShape>())
        shape->SetMesh(m_pExplodedShape, MXActorComponent_MeshShape::kAllSubMeshes);
    if (auto* particles = m_pActorEntry->GetComponent<MXActorComponent_ParticleShape>())
        particles->SetParticleSystem(m_pExplosionEffect);
    if (auto* trigger = m_pActorEntry->GetComponent<MXActorComponent_TriggerShape>())
        trigger->Shutdown();
    if (auto* physics = m_pActorEntry->GetComponent<MXActorComponent_Physics>())
        physics->RemovePhysicsActor();
    const auto* place = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    if (place && effects && m_pExplode_Effect)
        effects->PlayEffectAtPosition(place->m_vPosition, m_pExplode_Effect, MXMatrix3x3(), true);
    // Without a shot pattern the explosion is effects and mesh alone, and the shooter is not
    // needed. The fatal error below therefore concerns just barrels that are meant to fire.
    if (!m_pShotPattern)
        return;
    if (!m_pShootComponent)
        MXFatal("Explosive Barrel has no GHActorComponent_ProjectileShooter, please add one.");
    // Prefers the position of the Object3D component and falls back to the one stored in the actor
    // entry.
    const MXVector3 origin = place ? place->m_vPosition : m_pActorEntry->m_vPosition;
    const MXVector3 zero(0.0f, 0.0f, 0.0f);
    m_pShootComponent->Shoot(m_pShotPattern, origin, 0.0f, true, false, zero, false, zero, true, false);
}

void GHActorCode_ExplodingBarrel::KnockInto(MXActorEntry* other)
{
    // HandleTrigger has already checked m_pActorEntry. Both sides must take part: this barrel
    // needs a force weight to read the push from, and the other actor needs a trigger component to
    // receive it.
    auto* weight = m_pActorEntry->GetComponent<GHActorComponent_ForceWeight>();
    auto* trigger = other ? other->GetComponent<MXActorComponent_Trigger>() : nullptr;
    if (!weight || !trigger)
        return;
    GHActorTrigger_TakeDamage_Payload push;
    push.m_eForceClass = static_cast<eGHForceClass>(weight->m_uiForceClass);
    push.m_fForceValue = weight->m_fForceValue;
    MXVector3 direction = other->m_vPosition - m_pActorEntry->m_vPosition;
    // The push points from this barrel to the other actor with the y part removed: an offset of
    // (3, 5, 4) becomes (3, 0, 4), has length 5 and ends up as (0.6, 0, 0.8).
    direction.y = 0.0f;
    const float length = direction.Length();
    // Two actors that differ only in y leave a length of 0; the zero vector then avoids a division
    // by zero.
    push.m_vForceVec = length > 0.0f ? direction * (1.0f / length) : MXVector3(0.0f, 0.0f, 0.0f);
    const GHWorld_ProjectileShotInfo* shot = m_pShootComponent ? m_pShootComponent->GetShotInfo() : nullptr;
    // The push is credited to the player index in the shooter's shot info; without shot info the
    // fixed index 4 is used.
    push.m_uiPlayerIndex = shot ? shot->m_uiPlayerIndex : 4;
    push.m_vDamageOrigin = GHActorTrigger_TakeDamage_Payload::kNoDamageOrigin;
    push.m_bPlayerFriendly = false;
    trigger->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(
        &push, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    // Comes after the trigger has fired, so the payload carries the force class and value from
    // before the impact was registered.
    weight->RegisterImpact();
}

void GHActorCode_ExplodingBarrel::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    // From the moment the explosion is due, nothing can push, damage or prime the barrel any more.
    if (!payload || !m_pActorEntry || m_eBarrelState == kExplosionDue || m_eBarrelState == kExploded)
        return;
    if (payloadType == MXActorTrigger_WorldGeomContact_Payload::GetReflectedDataType())
    {
        const auto& contact = *static_cast<const MXActorTrigger_WorldGeomContact_Payload*>(payload);
        // A barrel that runs into world geometry has its push reflected by the surface normal
        // instead of handing it on.
        if (auto* weight = m_pActorEntry->GetComponent<GHActorComponent_ForceWeight>())
            weight->ReflectPush(contact.m_Hit.m_vNormal);
        return;
    }
    if (payloadType == MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType())
    {
        const auto& contact = *static_cast<const MXActorTrigger_TriggerShapeContact_Payload*>(payload);
        // Reacts to the start of a contact alone, so an actor that stays in touch is not pushed
        // again and again.
        if (contact.m_ulData != MXActorTrigger_TriggerShapeContact_Payload::kEnter || !m_pPhysicsTag ||
            !contact.DoesOtherActorHaveTag(m_pPhysicsTag))
            return;
        // Once the activation delay has passed, touching a tagged actor sets off a primed barrel
        // even if it stands still. Before that, the contact is handled as an ordinary knock below.
        if (m_eBarrelState == kPrimed && m_fActivationCountdown <= 0.0f)
        {
            m_eBarrelState = kExplosionDue;
            return;
        }
        if (!GHBarrelIsZero(CarriedVelocity()))
            KnockInto(contact.m_pActorB);
        return;
    }
    if (payloadType != GHActorTrigger_TakeDamage_Payload::GetReflectedDataType())
        return;
    const auto& hit = *static_cast<const GHActorTrigger_TakeDamage_Payload*>(payload);
    auto* weight = m_pActorEntry->GetComponent<GHActorComponent_ForceWeight>();
    // The force is applied before the state is looked at, so a primed barrel can still be knocked
    // around. Without a force weight the level is kNoPush.
    const uint32_t level = weight ? weight->ApplyForce(static_cast<uint32_t>(hit.m_eForceClass),
                                                       hit.m_fForceValue, hit.m_vForceVec)
                                  : GHActorComponent_ForceWeight::kNoPush;
    // An idle barrel can be primed by this hit but not set off by it, since the two cases are
    // exclusive branches. A primed one needs a later hit at kLaunch level, after the activation
    // delay; damage alone no longer matters to it.
    if (m_eBarrelState == kIdle)
    {
        // The configured health is itself counted down. With 30 health, a hit of 10 leaves 20 and
        // the barrel stays idle, unless the push reaches kStagger, which primes it whatever health
        // is left.
        m_fHealth -= hit.m_fAmount;
        if (m_fHealth <= 0.0f || level >= GHActorComponent_ForceWeight::kStagger)
            Prime();
    }
    else if (m_eBarrelState == kPrimed && m_fActivationCountdown <= 0.0f &&
             level == GHActorComponent_ForceWeight::kLaunch)
        m_eBarrelState = kExplosionDue;
}
