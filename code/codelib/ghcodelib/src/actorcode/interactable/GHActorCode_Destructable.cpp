/*
 * Runs a breakable prop that loses health to damage triggers, swaps its looping effects as health
 * falls and breaks apart when health runs out. Init_PostComponents fills in the component links
 * and subscribes to the take-damage trigger; from then on HandleTrigger drives everything, leading
 * to RefreshStateEffects for a surviving prop or to Destruct for a broken one. Destruct spawns the
 * pieces, strips the actor of mesh, collision and navigation space, and queues it for destruction.
 * m_bDestroyed is set at the end of that and makes breaking a one-time event.
 */
#include "actorcode/interactable/GHActorCode_Destructable.h"

#include "Reflection/MXAttributes.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "actor/MXActorEntry.h"
#include "actorcode/interactable/GHActorCode_Debris.h"
#include "actorcomponents/GHNavigation.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_Physics.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "codelib/GHWorldAccess.h"
#include "session/GHGameSession.h"
#include "world/MXWorld.h"

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_Destructable)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_Destructable, declaration)
{
    using T = GHActorCode_Destructable;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
    GHDeclareActorLink(declaration, &T::m_pEffectComponent, "m_pEffectComponent", "MXActorComponent_Effects");
    GHDeclareAssetReference(declaration, &T::m_pExplodedShape, "m_pExplodedShape",
                            "MXProjectData_Core_Raw_RenderShapeMesh");
    GHDeclareAssetReference(declaration, &T::m_pOnDestructEffect, "m_pOnDestructEffect",
                            "MXProjectData_Core_Raw_Effect");
    GHDeclareAssetReference(declaration, &T::m_pWhileActiveEffect, "m_pWhileActiveEffect",
                            "MXProjectData_Core_Raw_Effect");
    GHDeclareAssetReference(declaration, &T::m_pWhileHealthyEffect, "m_pWhileHealthyEffect",
                            "MXProjectData_Core_Raw_Effect");
    GHDeclareAssetReference(declaration, &T::m_pWhileDamagedEffect, "m_pWhileDamagedEffect",
                            "MXProjectData_Core_Raw_Effect");
    MX_MEMBER(declaration, m_fHealth);
    MX_MEMBER(declaration, m_bForceDestruction);
    MX_MEMBER(declaration, m_fDebrisForceMultiplier);
    MX_MEMBER(declaration, m_bIndestructible);
}

GHActorCode_Destructable::~GHActorCode_Destructable()
{
    // The listener added in Init_PostComponents is this object itself, so it has to come off the
    // trigger before the object goes away.
    if (m_pTriggerComponent)
        m_pTriggerComponent->GetTrigger<GHActorTrigger_TakeDamage>()->RemoveListener(this);
}

void GHActorCode_Destructable::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                                  MXProjectData_Core_Raw_MXObjectTransform*)
{
    // Clears just the update bit and leaves the other code flags alone; the prop works from
    // triggers, not from a per-frame step.
    m_uiCodeFlags &= ~kUpdateFlag;
}

void GHActorCode_Destructable::Init_PostComponents(int32_t)
{
    // Prefabs leave the links to the actor's own components unnamed.
    if (!m_pTriggerComponent && m_pActorEntry)
        m_pTriggerComponent = m_pActorEntry->GetComponent<MXActorComponent_Trigger>();
    if (!m_pEffectComponent && m_pActorEntry)
        m_pEffectComponent = m_pActorEntry->GetComponent<MXActorComponent_Effects>();
    if (m_pTriggerComponent)
        m_pTriggerComponent->GetTrigger<GHActorTrigger_TakeDamage>()->AddListener(this);
    // m_fHealth stays the configured maximum while m_fCurrentHealth counts down. It has to be
    // filled before RefreshStateEffects, which compares the two to choose the loops.
    m_fCurrentHealth = m_fHealth;
    RefreshStateEffects();
    if (auto* nav = m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_TempNavSpace>() : nullptr)
        nav->SetActive(true);
}

void GHActorCode_Destructable::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    // The payload is untyped, so its type must be checked before the cast below. m_bIndestructible
    // also wins over m_bForceDestruction, because it returns before either kind of damage is
    // looked at.
    if (m_bDestroyed || m_bIndestructible || !payload ||
        payloadType != GHActorTrigger_TakeDamage_Payload::GetReflectedDataType())
        return;
    const auto& hit = *static_cast<const GHActorTrigger_TakeDamage_Payload*>(payload);
    // With m_bForceDestruction set, the damage amount is ignored: a hit needs both the blast
    // element and a force class other than GH_FORCECLASS_0, and then it empties the health at
    // once. Other hits leave the health as it was.
    if (!m_bForceDestruction)
        m_fCurrentHealth -= hit.m_fAmount;
    else if ((hit.m_uiElementMask & kBlastElement) != 0 && hit.m_eForceClass != GH_FORCECLASS_0)
        m_fCurrentHealth = 0.0f;
    // With 100 health, a hit of 60 leaves 40 and refreshes the loops; a further hit of 40 leaves
    // exactly 0, which already counts as broken.
    if (m_fCurrentHealth <= 0.0f)
        Destruct(hit.m_vForceVec);
    else
        RefreshStateEffects();
}

void GHActorCode_Destructable::PlayLoop(MXProjectData_Core_Raw_Effect* effect)
{
    if (effect && m_pEffectComponent)
        m_pEffectComponent->PlayEffect(effect, false, 1.0f, 0.0f, false, true, false);
}

void GHActorCode_Destructable::StopLoop(MXProjectData_Core_Raw_Effect* effect)
{
    if (effect && m_pEffectComponent)
        m_pEffectComponent->StopEffect(effect, false, true);
}

void GHActorCode_Destructable::RefreshStateEffects()
{
    if (m_fCurrentHealth > 0.0f)
    {
        PlayLoop(m_pWhileActiveEffect);
        // Exactly half counts as damaged: with m_fHealth at 100, 51 plays the healthy loop and 50
        // the damaged one. Each branch stops the other's loop, so the two states don't overlap.
        if (m_fCurrentHealth > 0.5f * m_fHealth)
        {
            PlayLoop(m_pWhileHealthyEffect);
            StopLoop(m_pWhileDamagedEffect);
        }
        else
        {
            StopLoop(m_pWhileHealthyEffect);
            PlayLoop(m_pWhileDamagedEffect);
        }
        return;
    }
    StopLoop(m_pWhileActiveEffect);
    StopLoop(m_pWhileHealthyEffect);
    StopLoop(m_pWhileDamagedEffect);
}

void GHActorCode_Destructable::Destruct(const MXVector3& force)
{
    if (m_bDestroyed || !m_pActorEntry)
        return;
    // The force vector of the last hit becomes the velocity of the pieces: a force of (2, 0, 0)
    // with a multiplier of 3 gives (6, 0, 0).
    SpawnExplodedPieces(force * m_fDebrisForceMultiplier);
    if (m_pOnDestructEffect && m_pEffectComponent)
    {
        m_pEffectComponent->PlayEffect(m_pOnDestructEffect, false, 1.0f, 0.0f, false, true, false);
        // Its effect actors let go of the prop and end on their own once the prop is gone.
        m_pEffectComponent->ReleaseEffect(m_pOnDestructEffect, false, true);
    }
    if (auto* shape = m_pActorEntry->GetComponent<MXActorComponent_MeshShape>(); shape && shape->GetMesh())
        shape->SetMesh(nullptr, MXActorComponent_MeshShape::kAllSubMeshes);
    if (auto* trigger = m_pActorEntry->GetComponent<MXActorComponent_TriggerShape>())
        trigger->Shutdown();
    if (auto* physics = m_pActorEntry->GetComponent<MXActorComponent_Physics>())
        physics->RemovePhysicsActor();
    if (auto* nav = m_pActorEntry->GetComponent<GHActorComponent_TempNavSpace>())
        nav->SetActive(false);
    // The actor is queued rather than destroyed on the spot, which is why its mesh, trigger shape
    // and physics body are removed by hand above.
    if (MXWorld* world = GHGetActorWorld(m_pActorEntry))
        world->QueueActorDestruction(m_pActorEntry);
    // Hits that still arrive while the actor waits in the queue are turned away by this flag.
    m_bDestroyed = true;
}

void GHActorCode_Destructable::SpawnExplodedPieces(const MXVector3& velocity)
{
    // A prop without an exploded mesh, or with one that has no LODs, spawns no pieces; Destruct
    // still carries on with the teardown.
    if (!m_pExplodedShape || m_pExplodedShape->m_apLods.empty() || !m_pActorEntry)
        return;
    if (auto* effects = m_pActorEntry->GetComponent<MXActorComponent_Effects>();
        effects && m_pOnDestructEffect)
        effects->PlayEffect(m_pOnDestructEffect, true, 1.0f, 0.0f, false, true, false);
    const auto* place = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    if (!place)
        return;
    // The session gets one message for the whole break, with the same velocity and mesh that the
    // loop below uses for the local pieces.
    if (GHGameSession* session = GHGameSession::GetInstance())
        session->SendSpawnDestructible(place->m_vPosition, place->m_mRotation, velocity, m_pExplodedShape);
    const uint32_t parts = GHActorCode_Debris::CountParts(m_pExplodedShape);
    // The second bound keeps the kWholeMesh value from being passed as a part number and limits
    // what the narrowing to uint8_t has to hold. Three parts give the indices 0, 1 and 2.
    for (uint32_t part = 0; part < parts && part < GHActorCode_Debris::kWholeMesh; ++part)
        GHActorCode_Debris::SpawnDebrisFromActor(m_pActorEntry, static_cast<uint8_t>(part), velocity,
                                                 m_pExplodedShape);
}
