/*
 * Runs a taxi that players trigger, that carries them along a fixed offset and then blows up and
 * removes itself. A trigger or enough damage takes it from idle to priming, where a countdown ends
 * in Launch. Launch starts the grab animation and attaches the players, and the end of that
 * animation starts the flight through StartFlight. The flight ends in Arrive, which frees the
 * players, fires the shot pattern and restarts the same countdown for the removal. The animation
 * states at the end of the code are thus part of the control flow and not just visuals.
 */
#include "actorcode/interactable/GHActorCode_MoverRocket.h"

#include "Animation/MXAnimTask.h"
#include "Animation/MXAnimationDefinition.h"
#include "Foundation/MXError.h"
#include "Foundation/MXRandom.h"
#include "Particles/MXProjectData_Core_EffectBank.h"
#include "ProjectData/MXAttachmentTemplates.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionInterface.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/interactable/GHPickupFall.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/GHNavigation.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_ParticleShape.h"
#include "actorcomponents/MXActorComponent_Physics.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/MXActorTrigger.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "actortrigger/MXActorTrigger_WorldGeomContact.h"
#include "codelib/GHWorldAccess.h"
#include "projectdata/GHTags.h"
#include "session/GHCoopSession.h"
#include "session/GHGameSession.h"
#include "world/MXWorld.h"
#include "worldcomponents/MXWorldComponent_NetworkTriggerDispatcher.h"

#include <cmath>
#include <vector>

namespace
{
// Entry k belongs with entry k of the landing offsets: DragPlayers uses one index for both, so the
// two orders must match.
constexpr const char* kSquidBones[GHActorCode_MoverRocket::kPlayerSlots] = {"AT_Squid_01", "AT_Squid_02",
                                                                            "AT_Squid_03", "AT_Squid_04"};

// Every actor the world lists under the "player" contact tag, in the order the tag query gives.
std::vector<MXActorEntry*> GHPlayerTagged()
{
    std::vector<MXActorEntry*> players;
    MXActorComponent_TriggerShape::GetActorsWithContactTag(GHGetContactTag(GH_TAG_PLAYER), players);
    return players;
}

// Does nothing for a null actor, an actor without an effects component or a null effect, so
// callers need no checks.
void GHEndEffect(MXActorEntry* actor, const MXProjectData_Core_Raw_Effect* effect)
{
    auto* effects = actor ? actor->GetComponent<MXActorComponent_Effects>() : nullptr;
    if (effects && effect)
        effects->StopEffect(effect, false, true);
}

void GHShutDownTriggerShape(MXActorEntry* actor)
{
    if (auto* shape = actor ? actor->GetComponent<MXActorComponent_TriggerShape>() : nullptr)
        shape->Shutdown();
}
} // namespace

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_MoverRocket)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_MoverRocket, declaration)
{
    using T = GHActorCode_MoverRocket;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    // These three links may be null after loading. Init_PostComponents then fills them from the
    // actor itself.
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
    GHDeclareActorLink(declaration, &T::m_pShootComponent, "m_pShootComponent",
                       "GHActorComponent_ProjectileShooter");
    GHDeclareActorLink(declaration, &T::m_pGraphComponent, "m_pGraphComponent",
                       "MXActorComponent_AnimationGraph");
    GHDeclareAssetReference(declaration, &T::m_pExplodedShape, "m_pExplodedShape",
                            "MXProjectData_Core_Raw_RenderShapeMesh");
    GHDeclareAssetReference(declaration, &T::m_pExplosionEffect, "m_pExplosionEffect",
                            "MXProjectData_Core_Raw_ParticleSystem");
    GHDeclareAssetReference(declaration, &T::m_pPrimedEffect, "m_pPrimedEffect",
                            "MXProjectData_Core_Raw_ParticleSystem");
    GHDeclareAssetReference(declaration, &T::m_pTelegraphEffect, "m_pTelegraphEffect",
                            "MXProjectData_Core_Raw_Effect");
    GHDeclareAssetReference(declaration, &T::m_pShotPattern, "m_pShotPattern", "GHProjectData_ShotPattern");
    GHDeclareAssetReference(declaration, &T::m_pSquidProjectilePattern, "m_pSquidProjectilePattern",
                            "GHProjectData_ShotPattern");
    MX_MEMBER(declaration, m_fHealth);
    // Damage the taxi takes beyond zero health before its priming is cut short. A value of 0 turns
    // that shortcut off.
    MX_MEMBER(declaration, m_fExtraHealth);
    MX_MEMBER(declaration, m_fPrimeTime);
    // Landing places relative to the position the taxi launches from, one for each bone.
    GHDeclareElements(declaration, &T::m_avPlayerPosition, "m_avPlayerPosition");
    // An offset from the launch position, not a world position. Its length also sets the duration
    // of the flight.
    MX_MEMBER(declaration, m_vRocketTarget);
    MX_MEMBER(declaration, m_fTravelSpeed);
    // The attach range is for players without a tether and the detach range for those who have
    // one. A detach range above the attach range keeps a tether from flickering at the border.
    MX_MEMBER(declaration, m_fTetherAttachRange);
    MX_MEMBER(declaration, m_fTetherDetachRange);
    MX_MEMBER(declaration, m_eImpactForce);
    MX_MEMBER(declaration, m_fForceValue);
}

GHActorCode_MoverRocket::~GHActorCode_MoverRocket()
{
    // The pointer is cleared when the linked actor dies, so a non-null one still refers to a live
    // actor.
    if (m_pLinkedActor)
        m_pLinkedActor->RemoveDestroyCallback(this);
    // The flag ensures that only listeners that were added are removed. This list has to mirror
    // the one in Init_PostComponents, or a trigger would keep a pointer to a destroyed object.
    if (m_bListening && m_pTriggerComponent)
    {
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->RemoveListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_TakeDamage>()->RemoveListener(this);
        m_pTriggerComponent->GetTrigger<MXActorTrigger_WorldGeomContact>()->RemoveListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_ShootSquid>()->RemoveListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_TriggerSquid>()->RemoveListener(this);
    }
}

void GHActorCode_MoverRocket::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                                 MXProjectData_Core_Raw_MXObjectTransform*)
{
    MXWorld* world = m_pActorEntry ? GHGetActorWorld(m_pActorEntry) : nullptr;
    MXActorEntry* last = world ? world->GetLastCreatedActor() : nullptr;
    // Only an actor of the taxi's own creation, the ancestor it is built under, goes with it: the actor
    // built last before a taxi at a layer's root may be anything of the level. It is watched, since the taxi
    // queues it long after creation.
    if (last && last != m_pActorEntry && last == world->GetActorUnderConstruction())
        Watch(last);
}

// Holds one actor at a time. A second call would replace the pointer without taking the callback
// off the first actor.
void GHActorCode_MoverRocket::Watch(MXActorEntry* actor)
{
    m_pLinkedActor = actor;
    actor->AddDestroyCallback(this);
}

void GHActorCode_MoverRocket::OnActorDestroyed(MXActorEntry* actor)
{
    // Clearing the pointer keeps the removal step from queueing a dead actor and the destructor
    // from calling into it.
    if (actor == m_pLinkedActor)
        m_pLinkedActor = nullptr;
}

void GHActorCode_MoverRocket::Init_PostComponents(int32_t)
{
    // Prefab data cannot name the actor's own components: the actor's are the ones.
    if (m_pActorEntry)
    {
        if (!m_pTriggerComponent)
            m_pTriggerComponent = m_pActorEntry->GetComponent<MXActorComponent_Trigger>();
        if (!m_pShootComponent)
            m_pShootComponent = m_pActorEntry->GetComponent<GHActorComponent_ProjectileShooter>();
        if (!m_pGraphComponent)
            m_pGraphComponent = m_pActorEntry->GetComponent<MXActorComponent_AnimationGraph>();
    }
    // The flag keeps a repeated init from adding the same listeners twice, which would handle each
    // hit twice.
    if (m_pTriggerComponent && !m_bListening)
    {
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->AddListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_TakeDamage>()->AddListener(this);
        m_pTriggerComponent->GetTrigger<MXActorTrigger_WorldGeomContact>()->AddListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_ShootSquid>()->AddListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_TriggerSquid>()->AddListener(this);
        m_bListening = true;
    }
    if (auto* motion = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Motion>() : nullptr)
    {
        motion->m_uiQueryGroupMask = kMotionFilterMask;
        motion->m_vPositionConstraintMask = MXVector3(1.0f, 1.0f, 1.0f);
    }
    if (auto* nav = m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_TempNavSpace>() : nullptr)
        nav->SetActive(true);
    m_fCountdown = m_fPrimeTime;
    // The placed height is overridden. Launch later takes its start position from here, so the
    // flight begins at this depth too.
    if (MXActorComponent_Object3D* place = Place(); place && place->m_vPosition.y != kRestingDepth)
        place->m_vPosition.y = kRestingDepth;
}

// Null without an actor or without the component, so callers check the result or have a fallback.
MXActorComponent_Object3D* GHActorCode_MoverRocket::Place() const
{
    return m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Object3D>() : nullptr;
}

void GHActorCode_MoverRocket::Update(float dt)
{
    switch (m_eState)
    {
    // Tethers are kept up in all three states, but only priming counts down. Nothing here leads
    // out of grabbing: that waits for the end of the grab animation.
    case MOVERROCKET_IDLE:
    case MOVERROCKET_PRIMING:
    case MOVERROCKET_GRABBING:
        UpdateTethers(dt);
        break;
    case MOVERROCKET_FLYING:
        UpdateFlight(dt);
        break;
    // UpdateFlight only sets this state, so the arrival itself is handled one Update after the
    // last movement step.
    case MOVERROCKET_ARRIVED:
        Arrive();
        break;
    case MOVERROCKET_FINISHED:
        m_fCountdown -= dt;
        if (m_fCountdown < 0.0f)
            if (MXWorld* world = GHGetActorWorld(m_pActorEntry))
            {
                world->QueueActorDestruction(m_pActorEntry);
                // Null when the taxi was not built under another actor, or when that actor has
                // already been destroyed.
                if (m_pLinkedActor)
                    world->QueueActorDestruction(m_pLinkedActor);
            }
        break;
    }
}

void GHActorCode_MoverRocket::UpdateTethers(float dt)
{
    bool previous[kPlayerSlots];
    // The old values are needed twice below: to choose the range for each slot and to send a
    // trigger only when a tether changes.
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
    {
        previous[slot] = m_abTethered[slot];
        m_abTethered[slot] = false;
    }
    GHGameSession* session = GHGameSession::GetInstance();
    MXActorEntry* players[kPlayerSlots] = {};
    const MXActorComponent_Object3D* here = Place();
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
    {
        players[slot] = session ? session->GetPlayer(static_cast<int32_t>(slot), true) : nullptr;
        auto* there = players[slot] ? players[slot]->GetComponent<MXActorComponent_Object3D>() : nullptr;
        // A slot without a player, or a player without a position, stays untethered because the
        // flag was cleared above.
        if (!there || !here)
            continue;
        // With an attach range of 5 and a detach range of 8, a player at distance 6 keeps an
        // existing tether but does not gain a new one.
        const float range = previous[slot] ? m_fTetherDetachRange : m_fTetherAttachRange;
        m_abTethered[slot] = (there->m_vPosition - here->m_vPosition).Length() < range;
    }
    // While priming, one player in range tethers all four slots, empty ones included. The whole
    // group is therefore released only when nobody is in range any more, and from the next frame
    // on the detach range applies to each slot.
    if (m_eState == MOVERROCKET_PRIMING &&
        (m_abTethered[0] || m_abTethered[1] || m_abTethered[2] || m_abTethered[3]))
        for (bool& tethered : m_abTethered)
            tethered = true;
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
    {
        // Empty slots can be marked as tethered, so the player has to be checked before the
        // trigger is sent.
        if (players[slot] && m_abTethered[slot] != previous[slot])
        {
            GHActorTrigger_TaxiTether_Payload tether;
            tether.m_bTetherActive = m_abTethered[slot];
            tether.m_uiTaxiNetworkID = m_pActorEntry->m_usNetworkId;
            GHFirePickupTrigger<GHActorTrigger_TaxiTether>(players[slot], tether);
        }
        // Once per slot, present or not: the prime time runs four times as fast as it reads.
        if (m_eState == MOVERROCKET_PRIMING)
        {
            // A prime time of 2 is thus used up after about half a second.
            m_fCountdown -= dt;
            // Launch changes the state, so the test above fails for the remaining slots and the
            // launch happens once.
            if (m_fCountdown < 0.0f)
                Launch();
        }
    }
}

void GHActorCode_MoverRocket::Launch()
{
    m_eState = MOVERROCKET_GRABBING;
    if (MXAnimGraph* graph = m_pGraphComponent ? m_pGraphComponent->GetGraph() : nullptr)
        graph->SwitchToStateByType(GHAnimStateCode_Squid_Grab::GetReflectedDataType(), true);
    if (auto* physics = m_pActorEntry->GetComponent<MXActorComponent_Physics>())
        physics->RemovePhysicsActor();
    GHShutDownTriggerShape(m_pActorEntry);
    // A speed of 0 would make the flight endless: it counts as there at once.
    m_fTravelTimeLeft = m_fTravelSpeed > 0.0f ? m_vRocketTarget.Length() / m_fTravelSpeed : 0.0f;
    // The start position and the travel time must both be set before DragPlayers, which copies
    // them into each payload, and UpdateFlight builds on them as well.
    if (const MXActorComponent_Object3D* place = Place())
        m_vStartPosition = place->m_vPosition;
    if (auto* effects = m_pActorEntry->GetComponent<MXActorComponent_Effects>())
    {
        if (m_pTelegraphEffect)
            effects->StopEffect(m_pTelegraphEffect, false, true);
        if (m_pPrimedEffect)
        {
            if (auto* particles = m_pActorEntry->GetComponent<MXActorComponent_ParticleShape>())
                particles->SetParticleSystem(m_pPrimedEffect);
            auto* grab = static_cast<MXProjectData_Core_Raw_Effect*>(
                MXReflectionInterface::GetInstance()->FindXRefObjectByName(
                    "squid_grab_start", MXProjectData_Core_Raw_Effect::GetReflectedDataType()));
            // The effect is looked up by name and may not be found. The lookup is made only when a
            // primed effect is set.
            if (grab)
                effects->PlayEffect(grab, true, 1.0f, 0.0f, false, true, false);
        }
    }
    // Without a tether the taxi still flies, but it takes nobody along.
    if (m_abTethered[0] || m_abTethered[1] || m_abTethered[2] || m_abTethered[3])
        DragPlayers();
}

void GHActorCode_MoverRocket::DragPlayers()
{
    GHGameSession* session = GHGameSession::GetInstance();
    // Counts the players actually taken, not their slots, so bones and landing places fill without
    // gaps. If the second of three players is dead, the third gets the second bone.
    uint32_t k = 0;
    for (MXActorEntry* actor : GHPlayerTagged())
    {
        // The bones and landing offsets are four: a fifth actor under the tag stays behind.
        if (k >= kPlayerSlots)
            break;
        // An actor under the tag that matches no session slot is not skipped. Session players are
        // left out when they have no network id or are dead.
        bool skip = false;
        for (uint32_t slot = 0; session && slot < kPlayerSlots; ++slot)
            if (session->GetPlayer(static_cast<int32_t>(slot), true) == actor)
            {
                const auto& status = session->GetCoopSession().GetPlayerStatus(slot);
                skip = status.m_usNetworkId == MXActorEntry::kNoNetworkId || status.m_bIsDead;
                break;
            }
        if (skip)
            continue;
        GHActorTrigger_RocketDrag_Payload drag;
        drag.m_uiRocketNetworkID = m_pActorEntry->m_usNetworkId;
        drag.m_vRocketStartPos = m_vStartPosition;
        drag.m_vPlayerEndPos = m_vStartPosition + m_avPlayerPosition[k];
        // Players land at height 0, whatever the depth of the taxi.
        drag.m_vPlayerEndPos.y = 0.0f;
        drag.m_fTravelTime = m_fTravelTimeLeft;
        drag.m_strAttachBone = kSquidBones[k];
        MXAttachmentSlotTemplate* center = MXAttachmentSlotTemplate::FindByName("AT_Center");
        MXAttachmentSlotTemplate* bone = MXAttachmentSlotTemplate::FindByName(kSquidBones[k]);
        // The taxi could itself be listed under the tag, and an actor must not become its own
        // parent.
        if (actor != m_pActorEntry)
            actor->SetParent(m_pActorEntry, bone, center, true, nullptr);
        drag.m_vRocketEndPos = m_vStartPosition + m_vRocketTarget;
        GHFirePickupTrigger<GHActorTrigger_RocketDrag>(actor, drag);
        ++k;
    }
}

void GHActorCode_MoverRocket::UpdateFlight(float dt)
{
    m_fTravelTimeLeft -= dt;
    if (m_fTravelTimeLeft < 0.0f)
    {
        // Clamping makes the fraction exactly 1, so the last step lands on the target even when
        // the frame overshoots the time.
        m_fTravelTimeLeft = 0.0f;
        m_eState = MOVERROCKET_ARRIVED;
    }
    // The same formula as in Launch. For an offset of (6, 0, 8) and a speed of 5 the total is 2
    // seconds. With 0.5 left the fraction is 0.75 and the taxi is at its start plus (4.5, 0, 6).
    const float total = m_fTravelSpeed > 0.0f ? m_vRocketTarget.Length() / m_fTravelSpeed : 0.0f;
    // A flight of no length is there at once (0/0 counts as the whole way).
    const float fraction = total > 0.0f ? 1.0f - m_fTravelTimeLeft / total : 1.0f;
    // Computed from the start position each time and not added up step by step, so rounding errors
    // do not build up.
    GHMoveActor(m_pActorEntry, m_vStartPosition + m_vRocketTarget * fraction);
}

void GHActorCode_MoverRocket::Arrive()
{
    ReleaseTethers();
    // State and countdown are set ahead of the early return below, so a taxi without a shot
    // pattern is removed as well.
    m_eState = MOVERROCKET_FINISHED;
    m_fCountdown = kRemovalDelay;
    GHEndEffect(m_pActorEntry, m_pTelegraphEffect);
    // Only replicas that have a parent are detached here. Players in other network modes keep
    // theirs. The list is a separate copy, so changing parents does not disturb the loop.
    for (MXActorEntry* actor : GHPlayerTagged())
        if (actor->m_eNetworkMode == ACTOR_NETWORK_REPLICA && actor->m_pParent)
            actor->SetParent(nullptr, nullptr, nullptr, true, nullptr);
    if (auto* mesh = m_pActorEntry->GetComponent<MXActorComponent_MeshShape>())
        mesh->SetMesh(m_pExplodedShape, 255);
    if (auto* particles = m_pActorEntry->GetComponent<MXActorComponent_ParticleShape>())
        particles->SetParticleSystem(m_pExplosionEffect);
    GHShutDownTriggerShape(m_pActorEntry);
    if (!m_pShotPattern)
        return;
    // The shooter is required only when a shot pattern is set, which is why this check comes after
    // the return.
    if (!m_pShootComponent)
        MXFatal("Squid Taxi has no GHActorComponent_ProjectileShooter, please add one.");
    const MXActorComponent_Object3D* place = Place();
    const MXVector3 origin = place ? place->m_vPosition : m_pActorEntry->m_vPosition;
    const MXVector3 zero(0.0f, 0.0f, 0.0f);
    m_pShootComponent->Shoot(m_pShotPattern, origin, 0.0f, true, false, zero, false, zero, true, false);
}

void GHActorCode_MoverRocket::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    // Only the arrived state shuts triggers out. In the others each handler decides for itself
    // what still applies.
    if (m_eState == MOVERROCKET_ARRIVED || !payload)
        return;
    // The type comparison is what makes the cast of the untyped payload valid. Contact payloads
    // match no branch and are ignored.
    if (payloadType == GHActorTrigger_ShootSquid_Payload::GetReflectedDataType())
        SquidShot();
    else if (payloadType == GHActorTrigger_TriggerSquid_Payload::GetReflectedDataType())
        TriggerSquid();
    else if (payloadType == GHActorTrigger_TakeDamage_Payload::GetReflectedDataType())
        HandleDamage(*static_cast<const GHActorTrigger_TakeDamage_Payload*>(payload));
}

void GHActorCode_MoverRocket::HandleDamage(const GHActorTrigger_TakeDamage_Payload& damage)
{
    GHGameSession* session = GHGameSession::GetInstance();
    // In a network session only the host counts damage. Without one the local game does, so the
    // test needs both conditions.
    if (session && session->GetCoopSession().GetNetworkSession() && !session->GetCoopSession().IsHost())
        return;
    if (damage.m_uiPlayerIndex == 4 || !damage.m_bIsPrimaryWeapon)
        return;
    m_fHealth -= damage.m_fAmount;
    // A hit of zero stops here, so it cannot set off a taxi whose health is already at or below
    // zero.
    if (damage.m_fAmount == 0.0f)
        return;
    // A single player with a running drag timer is enough: the health drops to its lower limit, so
    // this hit triggers an idle taxi whatever its damage.
    for (MXActorEntry* actor : GHPlayerTagged())
        if (auto* hero = actor->GetActorCode<GHActorCode_Hero>(); hero && hero->GetDragTimer() > 0.0f)
            m_fHealth = -m_fExtraHealth;
    if (m_fHealth <= 0.0f)
        TriggerSquid();
    // Comes after TriggerSquid on purpose, since that call may just have started the priming. With
    // health 10 and extra health 5, damage of 10 starts the countdown and a total of 15 ends it.
    // One hit of 15 does both, and the next Update launches.
    if (m_eState == MOVERROCKET_PRIMING && m_fExtraHealth != 0.0f && m_fHealth <= -m_fExtraHealth)
        m_fCountdown = 0.0f;
}

void GHActorCode_MoverRocket::TriggerSquid()
{
    // Further triggers or hits find a later state and change nothing, so the countdown and the
    // telegraph effect start only once.
    if (m_eState != MOVERROCKET_IDLE)
        return;
    MXWorld* world = m_pActorEntry ? GHGetActorWorld(m_pActorEntry) : nullptr;
    auto* dispatcher = world ? static_cast<MXWorldComponent_NetworkTriggerDispatcher*>(world->GetWorldCode(
                                   *MXWorldComponent_NetworkTriggerDispatcher::GetStaticType()))
                             : nullptr;
    // Passes the trigger on under the network id of this taxi. Without a dispatcher the priming
    // still starts locally.
    if (dispatcher)
    {
        GHActorTrigger_TriggerSquid_Payload request;
        dispatcher->QueueTriggerEvent(m_pActorEntry->m_usNetworkId, &request,
                                      GHActorTrigger_TriggerSquid::GetReflectedDataType(),
                                      GHActorTrigger_TriggerSquid_Payload::GetReflectedDataType());
    }
    m_fCountdown = m_fPrimeTime;
    m_eState = MOVERROCKET_PRIMING;
    if (auto* effects = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Effects>() : nullptr)
        if (m_pTelegraphEffect)
            effects->PlayEffect(m_pTelegraphEffect, false, 1.0f, 0.0f, false, true, false);
}

// Fires without touching the state, so it neither primes the taxi nor delays it.
void GHActorCode_MoverRocket::SquidShot()
{
    if (!m_pSquidProjectilePattern)
        return;
    if (!m_pShootComponent)
        MXFatal("Squid Taxi has no GHActorComponent_ProjectileShooter, please add one.");
    // Turns the flight direction into degrees, with 0 along negative z and 90 along positive x. An
    // offset of (0, 0, 10) gives atan2(-10, 0), which is -90 degrees, and so an angle of 180.
    const float angle = 90.0f - std::atan2(-m_vRocketTarget.z, m_vRocketTarget.x) * 57.29578f;
    const MXActorComponent_Object3D* place = Place();
    const MXVector3 origin = place ? place->m_vPosition : m_pActorEntry->m_vPosition;
    const MXVector3 zero(0.0f, 0.0f, 0.0f);
    m_pShootComponent->Shoot(m_pSquidProjectilePattern, origin, angle, true, false, zero, true, zero, true,
                             false);
}

void GHActorCode_MoverRocket::ReleaseTethers()
{
    // The flags still hold what the last UpdateTethers left, as the flight does not touch them.
    // One tether is enough to send the release to all players present, whichever slot held it.
    if (!(m_abTethered[0] || m_abTethered[1] || m_abTethered[2] || m_abTethered[3]))
        return;
    GHGameSession* session = GHGameSession::GetInstance();
    for (uint32_t slot = 0; session && slot < kPlayerSlots; ++slot)
        if (MXActorEntry* player = session->GetPlayer(static_cast<int32_t>(slot), true))
        {
            GHActorTrigger_TaxiTether_Payload tether;
            tether.m_bTetherActive = false;
            tether.m_uiTaxiNetworkID = m_pActorEntry->m_usNetworkId;
            GHFirePickupTrigger<GHActorTrigger_TaxiTether>(player, tether);
        }
}

// ---- Anim states ----

#define GH_IMPLEMENT_SQUID_STATE(Class)                                                                      \
    MX_IMPLEMENT_REFLECTED_CLASS_TYPE(Class, "MXAnimStateCode")                                              \
    GH_IMPLEMENT_REFLECTED_TYPE(Class, declaration)                                                          \
    {                                                                                                        \
        declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();                                          \
        GHDeclareActorLink(declaration, &Class::m_pPosition, "m_pPosition", "MXActorComponent_Object3D");    \
        GHDeclareActorLink(declaration, &Class::m_pMotion, "m_pMotion", "MXActorComponent_Motion");          \
        GHDeclareActorLink(declaration, &Class::m_pMover, "m_pMover", "GHActorCode_MoverRocket");            \
    }

// Each state gets links to the position, the motion and the mover. Idle keeps starting new tasks
// of its own and Idle02 leads back to it. Launch switches to Grab, which passes through FlyStart
// into FlyLoop, where the chain ends.
GH_IMPLEMENT_SQUID_STATE(GHAnimStateCode_Squid_Idle)
GH_IMPLEMENT_SQUID_STATE(GHAnimStateCode_Squid_Idle02)
GH_IMPLEMENT_SQUID_STATE(GHAnimStateCode_Squid_Grab)
GH_IMPLEMENT_SQUID_STATE(GHAnimStateCode_Squid_FlyStart)
GH_IMPLEMENT_SQUID_STATE(GHAnimStateCode_Squid_FlyLoop)

#undef GH_IMPLEMENT_SQUID_STATE

MXAnimTask* GHAnimStateCode_Squid_Idle::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    // A random speed between 0.8 and 1.2 keeps several taxis from idling in step.
    if (entryTask)
        entryTask->SetSpeed(MXRandomGeneratorCRT::GetProgramInstance().GetRandom(0.8f, 1.2f));
    return nullptr;
}

void GHAnimStateCode_Squid_Idle::OnTaskFinished(MXAnimTask*)
{
    MXAnimState* state = GetAnimState();
    const float draw = MXRandomGeneratorCRT::GetProgramInstance().GetRandom(0.0f, 1.0f);
    // The draw between 0 and 1 is mapped to one of the variations, so each finished idle is
    // followed by a newly chosen one.
    MXAnimTask* task = state ? state->SpawnTask(static_cast<int32_t>(ChooseVariation(draw)),
                                                *MXAnimTask_Simple::GetStaticType(), 0.0f, false, 0.0f)
                             : nullptr;
    if (!task)
        return;
    float blend = task->GetBlendTime();
    // A blend time of -1 means that the task has none of its own. The default of the state is used
    // then, or 0 when the state has no data.
    if (blend == -1.0f)
    {
        const MXProjectData_Core_Raw_AnimationState* data = state->GetStateData();
        blend = data ? data->m_fDefaultBlendTime : 0.0f;
    }
    state->GetAnimGraph()->PlayTask(task, blend);
}

void GHAnimStateCode_Squid_Idle02::OnTaskFinished(MXAnimTask*)
{
    if (MXAnimState* state = GetAnimState())
        state->GoToState(GHAnimStateCode_Squid_Idle::GetReflectedDataType());
}

void GHAnimStateCode_Squid_Grab::OnTaskFinished(MXAnimTask*)
{
    MXAnimState* state = GetAnimState();
    // Without a mover the graph stays in this state, because flying on in the animation while the
    // taxi stands still would split the two.
    if (!m_pMover || !state)
        return;
    state->GoToState(GHAnimStateCode_Squid_FlyStart::GetReflectedDataType());
    // This call takes the taxi out of grabbing, so the length of the grab animation decides when
    // the flight begins.
    m_pMover->StartFlight();
}

void GHAnimStateCode_Squid_FlyStart::OnTaskFinished(MXAnimTask*)
{
    // The start animation plays once and hands over to the loop. The movement does not wait for
    // it, as the flight began along with it.
    if (MXAnimState* state = GetAnimState())
        state->GoToState(GHAnimStateCode_Squid_FlyLoop::GetReflectedDataType());
}
