/*
 * Fires a single-use or repeatable switch from three sources: damage, a player's touch, or players
 * staying near. HandleTrigger sorts incoming payloads to HandleDamage or HandleTouch, Update
 * gathers proximity, and these paths meet in Activate, which queues one tagged group nearby for
 * destruction and passes another to React. Init_PostComponents registers the listeners that the
 * destructor removes. A suppressed trigger ignores events and updates until the flag is cleared,
 * which another trigger's React can do.
 */
#include "actorcode/GHActorCode_AdvancedTrigger.h"

#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_CustomCameraZone.h"
#include "actorcode/GHActorCode_EndLevelDropPod.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/GHActorCode_Spawner.h"
#include "actorcode/GHActorCode_StationaryTurret.h"
#include "actorcode/GHDefenseActorCodes.h"
#include "actorcode/interactable/GHActorCode_MoveMe.h"
#include "actorcode/interactable/GHActorCode_MoverRocket.h"
#include "actorcomponents/GHActorComponents.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_Physics.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "codelib/GHWorldAccess.h"
#include "projectdata/GHMobComponents.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Tables.h"
#include "projectdata/GHTags.h"
#include "session/GHCoopSession.h"
#include "session/GHGameSession.h"
#include "session/GHGameSessionDatagrams.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <vector>

namespace
{
const GHProjectData_ConfigMob& GHTriggerMobConfig()
{
    // The result is a reference, so the fallback has to be a static that outlives the call.
    static const GHProjectData_ConfigMob s_Defaults;
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    return config && config->m_pMob ? *config->m_pMob : s_Defaults;
}

// The pointer leads into the actor's transform component, so it must not be kept past that
// component's life. Null means no actor or no transform.
const MXVector3* PositionOf(const MXActorEntry* actor)
{
    const auto* transform = actor ? actor->GetComponent<MXActorComponent_Object3D>() : nullptr;
    return transform ? &transform->m_vPosition : nullptr;
}

// Every actor under the tag whose transform is strictly nearer than the range.
std::vector<MXActorEntry*> TaggedWithin(const MXProjectData_ContactTag* tag, const MXVector3& centre,
                                        float range)
{
    std::vector<MXActorEntry*> tagged;
    MXActorComponent_TriggerShape::GetActorsWithContactTag(tag, tagged);
    // A range of 0 matches nothing, not even an actor at the centre, and an actor without a
    // transform is left out. The separate list lets callers destroy or change actors while they
    // walk it.
    std::vector<MXActorEntry*> within;
    for (MXActorEntry* actor : tagged)
        if (const MXVector3* at = PositionOf(actor); at && (*at - centre).Length() < range)
            within.push_back(actor);
    return within;
}
} // namespace

// Settings and links are declared for reflection, but running state such as the remaining damage,
// the proximity amount and the fired flag is not, so the Init methods have to set it.
MX_IMPLEMENT_ACTOR_CODE(GHActorCode_AdvancedTrigger)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_AdvancedTrigger, declaration)
{
    using T = GHActorCode_AdvancedTrigger;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pMeshComponent, "m_pMeshComponent", "MXActorComponent_MeshShape");
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
    GHDeclareAssetReference(declaration, &T::m_pTagToActivate, "m_pTagToActivate",
                            "MXProjectData_ContactTag");
    GHDeclareAssetReference(declaration, &T::m_pDamagedShape, "m_pDamagedShape",
                            "MXProjectData_Core_Raw_RenderShapeMesh");
    MX_MEMBER(declaration, m_fToActivateRange);
    MX_MEMBER(declaration, m_bTriggerOnDamage);
    MX_MEMBER(declaration, m_fDamageTriggerAmount);
    MX_MEMBER(declaration, m_bTriggerOnContact);
    MX_MEMBER(declaration, m_bTriggerOnProximity);
    MX_MEMBER(declaration, m_fProximityThreshold);
    MX_MEMBER(declaration, m_fProximityGainPPS);
    MX_MEMBER(declaration, m_fProximityRange);
    MX_MEMBER(declaration, m_bAllowMultiTrigger);
    MX_MEMBER(declaration, m_bSelfDestructOnTrigger);
    MX_MEMBER(declaration, m_bSuppressedByComplexTrigger);
    MX_MEMBER(declaration, m_bHostOnly).With<MXAttribute_CategoryName>("Teleport");
    MX_MEMBER(declaration, m_bSummonToHost).With<MXAttribute_CategoryName>("Teleport");
    MX_MEMBER(declaration, m_bUseOffsetForTeleport).With<MXAttribute_CategoryName>("Teleport");
    MX_MEMBER(declaration, m_vTeleportOffset).With<MXAttribute_CategoryName>("Teleport");
    GHDeclareAssetReference(declaration, &T::m_pTagToDestroy, "m_pTagToDestroy", "MXProjectData_ContactTag");
}

// The triggers know this object as a listener, so both registrations must be undone before it
// goes. m_bListening skips that for an object that never registered.
GHActorCode_AdvancedTrigger::~GHActorCode_AdvancedTrigger()
{
    if (!m_bListening || !m_pTriggerComponent)
        return;
    m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->RemoveListener(this);
    m_pTriggerComponent->GetTrigger<GHActorTrigger_TakeDamage>()->RemoveListener(this);
}

void GHActorCode_AdvancedTrigger::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                                     MXProjectData_Core_Raw_MXObjectTransform*)
{
    // This is the balance that HandleDamage counts down. An amount of 0 leaves nothing to count,
    // so damage then cannot fire the trigger.
    m_fRemainingDamage = m_fDamageTriggerAmount;
}

void GHActorCode_AdvancedTrigger::Init_PostComponents(int32_t)
{
    // Placed data cannot name a sibling: the actor's own components are the ones.
    if (m_pActorEntry)
    {
        if (!m_pTriggerComponent)
            m_pTriggerComponent = m_pActorEntry->GetComponent<MXActorComponent_Trigger>();
        if (!m_pMeshComponent)
            m_pMeshComponent = m_pActorEntry->GetComponent<MXActorComponent_MeshShape>();
    }
    // The flag keeps a repeated initialisation from registering the same listener twice.
    if (m_pTriggerComponent && !m_bListening)
    {
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->AddListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_TakeDamage>()->AddListener(this);
        m_bListening = true;
    }
    m_fProximityAmount = 0.0f;
    m_bHasFired = false;
}

void GHActorCode_AdvancedTrigger::Update(float dt)
{
    // Suppression also freezes a flash in progress, because UpdateFlash is not reached.
    if (m_bSuppressedByComplexTrigger)
        return;
    UpdateFlash(dt);
    if (!m_bTriggerOnProximity)
        return;
    const MXVector3* here = PositionOf(m_pActorEntry);
    if (!here)
        return;
    std::vector<MXActorEntry*> players;
    MXActorComponent_TriggerShape::GetActorsWithContactTag(GHGetContactTag(GH_TAG_PLAYER), players);
    // Players add up: two in range at a gain of 10 and a dt of 0.1 add 2 in one frame. The amount
    // does not drain when they leave; it stays for the next approach.
    for (MXActorEntry* player : players)
        if (const MXVector3* at = PositionOf(player); at && (*at - *here).Length() < m_fProximityRange)
            m_fProximityAmount += dt * m_fProximityGainPPS;
    // The amount must exceed the threshold, not just reach it. Clearing it makes a repeatable
    // trigger fill up from 0 again.
    if (m_fProximityAmount > m_fProximityThreshold)
    {
        m_fProximityAmount = 0.0f;
        Activate();
    }
}

void GHActorCode_AdvancedTrigger::UpdateFlash(float dt)
{
    if (!m_pMeshComponent || !m_bFlashActive)
        return;
    const GHProjectData_ConfigMob& config = GHTriggerMobConfig();
    // A configured duration of 0 would divide by zero, so 1 stands in. With a duration of 0.2, a
    // timer of 0.1 and a maximum whiteout of 0.8, the value written is 0.4.
    const float duration = config.m_fWhiteFlashDuration != 0.0f ? config.m_fWhiteFlashDuration : 1.0f;
    if (MXProjectData_Core_Raw_EditorPawn* pawn = m_pMeshComponent->GetPawn())
        pawn->m_vShading1.w = m_fFlashTimer / duration * config.m_fMaxWhiteout;
    // The flag falls only after a value computed from a timer of 0 has been written, so the mesh
    // is not left partly white.
    if (m_fFlashTimer == 0.0f)
        m_bFlashActive = false;
    m_fFlashTimer = std::min(std::max(m_fFlashTimer - dt, 0.0f), config.m_fWhiteFlashDuration);
}

void GHActorCode_AdvancedTrigger::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    if (m_bSuppressedByComplexTrigger || !payload)
        return;
    // The payload arrives untyped, so its reflected type has to match before the cast.
    if (payloadType == GHActorTrigger_TakeDamage_Payload::GetReflectedDataType())
    {
        if (m_bTriggerOnDamage)
            HandleDamage(*static_cast<const GHActorTrigger_TakeDamage_Payload*>(payload));
        return;
    }
    if (payloadType != MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType())
        return;
    const auto& contact = *static_cast<const MXActorTrigger_TriggerShapeContact_Payload*>(payload);
    if (contact.m_ulData == MXActorTrigger_TriggerShapeContact_Payload::kEnter && m_bTriggerOnContact &&
        contact.DoesOtherActorHaveTag(GHGetContactTag(GH_TAG_PLAYER)))
        HandleTouch(contact.m_pActorA == m_pActorEntry ? contact.m_pActorB : contact.m_pActorA);
}

void GHActorCode_AdvancedTrigger::HandleDamage(const GHActorTrigger_TakeDamage_Payload& damage)
{
    // Hits are dropped once the balance is used up. That includes hits that come back in while
    // Activate is still running, since the refill follows it.
    if (!(m_fRemainingDamage > 0.0f))
        return;
    GHGameSession* session = GHGameSession::GetInstance();
    if (damage.m_bIsPrimaryWeapon && session)
        session->GetCoopSession().OnPrimaryWeaponHit(damage.m_uiPlayerIndex);
    // A switch on a mob takes damage scaled for the party as the mob's own body does.
    float amount = damage.m_fAmount;
    const auto* mob = m_pActorEntry ? m_pActorEntry->GetActorCode<GHActorCode_GenericMob>() : nullptr;
    if (mob && mob->m_pBody && mob->m_pBody->m_pMultiplayerDamageScaler)
        amount = mob->m_pBody->m_pMultiplayerDamageScaler->GetDealtDamage(amount);
    // The upper bound is held at 0 or more because std::clamp needs ordered bounds. With 30 left,
    // a hit of 45 gives 0, not -15, and a negative amount cannot lift the balance above its start.
    m_fRemainingDamage =
        std::clamp(m_fRemainingDamage - amount, 0.0f, std::max(m_fDamageTriggerAmount, 0.0f));
    m_fFlashTimer = GHTriggerMobConfig().m_fWhiteFlashDuration;
    m_bFlashActive = true;
    if (auto* bar = m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_HealthBar>() : nullptr)
    {
        // The bar shows the balance, so it empties as the trigger nears firing. The numbers are
        // stored even while it is hidden; just the redraw depends on IsShown.
        bar->m_fMaximumHealth = m_fDamageTriggerAmount;
        bar->m_fCurrentHealth = m_fRemainingDamage;
        if (bar->IsShown())
            bar->UpdateValue();
    }
    if (m_fRemainingDamage > 0.0f)
        return;
    if (auto* mesh = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_MeshShape>() : nullptr)
        mesh->SetMesh(m_pDamagedShape, 255);
    if (auto* physics = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Physics>() : nullptr)
        physics->RemovePhysicsActor();
    Activate();
    // This write comes after Activate, so it relies on self-destruction being queued there: an
    // immediate one would leave no object to write to.
    m_fRemainingDamage = m_bAllowMultiTrigger ? m_fDamageTriggerAmount : 0.0f;
}

void GHActorCode_AdvancedTrigger::HandleTouch(MXActorEntry* toucher)
{
    // A game without a network session counts as its own host. A client leaves here, as does a
    // touch by anyone but the leader player, and the trigger stays unfired.
    if (m_bHostOnly)
    {
        GHGameSession* session = GHGameSession::GetInstance();
        if (!session)
            return;
        GHCoopSession& coop = session->GetCoopSession();
        if (coop.GetNetworkSession() && !coop.IsHost())
            return;
        if (!toucher || toucher != session->GetLeaderPlayer())
            return;
        if (m_bSummonToHost)
        {
            if (m_bUseOffsetForTeleport)
            {
                const MXVector3* here = PositionOf(m_pActorEntry);
                // Without a transform the offset counts from the origin. An actor at (100, 0, 50)
                // with an offset of (0, 0, 200) gives (100, 0, 250), and the datagram carries the
                // same point that is used locally.
                const MXVector3 target = (here ? *here : MXVector3(0.0f, 0.0f, 0.0f)) + m_vTeleportOffset;
                if (MXPlatformNetworkSession* network = coop.GetNetworkSession())
                {
                    GHGameSession_Datagram_S2P_SummonToHost summon;
                    summon.m_vPosition = target;
                    summon.m_bUsePosition = true;
                    network->SendDatagram(nullptr, &summon,
                                          GHGameSession_Datagram_S2P_SummonToHost::GetReflectedDataType(), 2);
                }
                session->PlaceHeroesAt(target);
            }
            else
                session->SummonPlayersToHost();
        }
        // The first accepted touch opens the gate: the summon is not repeated, and later touches
        // by players go straight to Activate.
        m_bHostOnly = false;
    }
    Activate();
}

void GHActorCode_AdvancedTrigger::Activate()
{
    if (!m_bAllowMultiTrigger && m_bHasFired)
        return;
    // Set before any reaction, so a chain of effects that leads back here finds a single-use
    // trigger already spent.
    m_bHasFired = true;
    const MXVector3* here = PositionOf(m_pActorEntry);
    MXWorld* world = GHGetActorWorld(m_pActorEntry);
    if (here && m_pTagToDestroy)
        for (MXActorEntry* doomed : TaggedWithin(m_pTagToDestroy, *here, m_fToActivateRange))
            if (MXWorld* its = GHGetActorWorld(doomed))
                its->QueueActorDestruction(doomed);
    if (!here || !m_pTagToActivate)
        return;
    // Copied because the pointer leads into the transform, and a reaction may move this very
    // actor.
    const MXVector3 centre = *here;
    for (MXActorEntry* target : TaggedWithin(m_pTagToActivate, centre, m_fToActivateRange))
        React(target);
    if (m_bSelfDestructOnTrigger && world && m_pActorEntry)
        world->QueueActorDestruction(m_pActorEntry);
}

// The checks are independent, so an actor with several of these codes reacts through each. The
// barrier state and the suppression flag are flipped, so a second firing restores them, while a
// spawner is just released and not blocked again.
void GHActorCode_AdvancedTrigger::React(MXActorEntry* target)
{
    if (auto* mover = target->GetActorCode<GHActorCode_MoveMe>())
        mover->SendToOtherEnd();
    if (auto* barrier = target->GetActorCode<GHActorCode_Barrier>())
        barrier->SetActive(!barrier->m_bActive);
    if (auto* spawner = target->GetActorCode<GHActorCode_Spawner>())
    {
        spawner->m_bAdvTriggerBlocked = false;
        spawner->SetDeactivated(false);
    }
    if (auto* taxi = target->GetActorCode<GHActorCode_MoverRocket>())
        taxi->TriggerSquid();
    if (auto* turret = target->GetActorCode<GHActorCode_StationaryTurret>())
        turret->ToggleComplexTrigger();
    if (auto* other = target->GetActorCode<GHActorCode_AdvancedTrigger>())
        other->m_bSuppressedByComplexTrigger = !other->m_bSuppressedByComplexTrigger;
    if (auto* exploder = target->GetActorCode<GHActorCode_Exploder>())
        exploder->Explode();
    if (auto* zone = target->GetActorCode<GHActorCode_CustomCameraZone>())
        zone->ToggleCameraEnabled();
}

void GHDeclareAdvancedTriggerTypes()
{
    GHActorCode_AdvancedTrigger::GetStaticType();
}
