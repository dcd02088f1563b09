/*
 * Runs the pod that ends a mission as a timed state machine on the host, and also holds a small
 * actor that fires a shot pattern and the pod's animation states. Activate arms the machine,
 * Update moves it from digging out to ready and from victory to finished, and HandleTrigger feeds
 * in contacts and interface activations. The leader's contact requests a prompt, and an activation
 * starts the victory only while that request stands. m_fTimer is shared by the dig-out and victory
 * waits, and m_uiPromptPlayerIndex says whose prompt is being shown or hidden.
 */
#include "actorcode/GHActorCode_EndLevelDropPod.h"

#include "Animation/MXAnimGraph.h"
#include "Foundation/MXError.h"
#include "Particles/MXProjectData_Core_EffectBank.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "codelib/GHWorldAccess.h"
#include "interfacecode/GHInterfaceCode_HUD.h"
#include "process/MXCachedXRefLookup.h"
#include "projectdata/GHShotPattern.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_MissionProgressTracker.h"
#include "world/MXWorld.h"

namespace
{
// The array carries names without enum values, so position is what ties each name to its effect.
// Keep the order in step with eGHEndLevelDropPodEffects.
const char* const kDropPodEffectNames[] = {"explosion_telegraph", "Item_OnPickup", "Item_OnInteract"};

// Gives null both when there is no session and when this machine is not the host, so callers cover
// both cases with one test.
GHGameSession* HostSession()
{
    GHGameSession* session = GHGameSession::GetInstance();
    return session && session->GetCoopSession().IsHost() ? session : nullptr;
}
} // namespace

void MXEnumDeclaration<eGHEndLevelDropPodEffects>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kDropPodEffectNames);
}

MXProjectData_Core_Raw_Effect* GHGetEndLevelDropPodEffect(eGHEndLevelDropPodEffects effect)
{
    // The cast relies on the data type asked for in this same call; the two have to change
    // together.
    return static_cast<MXProjectData_Core_Raw_Effect*>(MXCachedXRefLookup::GetInstance()->Lookup(
        &MXEnumConverter<eGHEndLevelDropPodEffects>::Get(),
        MXProjectData_Core_Raw_Effect::GetReflectedDataType(), static_cast<uint32_t>(effect)));
}

// ---- Drop pod ----

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_EndLevelDropPod)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_EndLevelDropPod, declaration)
{
    using T = GHActorCode_EndLevelDropPod;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
    GHDeclareAssetReference(declaration, &T::m_pTagToActivate, "m_pTagToActivate",
                            "MXProjectData_ContactTag");
    MX_MEMBER(declaration, m_fToActivateRange);
    MX_MEMBER(declaration, m_fTimerBeforeTriggerActive);
    MX_MEMBER(declaration, m_fAnimationVictoryDelay);
    MX_MEMBER(declaration, m_fTakeOffDelay);
    MX_MEMBER(declaration, m_vInitialOffset);
    MX_MEMBER(declaration, m_vPerPlayerOffset);
}

GHActorCode_EndLevelDropPod::~GHActorCode_EndLevelDropPod()
{
    // m_pTriggerComponent is also a reflected link, so a non-null pointer alone does not prove
    // that the listeners were added. m_bListening records that they were.
    if (m_bListening && m_pTriggerComponent)
    {
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->RemoveListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_ActivateInterface>()->RemoveListener(this);
    }
}

void GHActorCode_EndLevelDropPod::Init_PostComponents(int32_t)
{
    if (!m_pActorEntry)
        return;
    // Replaces any link that was set before with the actor's own trigger component, or with null
    // if it has none.
    m_pTriggerComponent = m_pActorEntry->GetComponent<MXActorComponent_Trigger>();
    if (m_pTriggerComponent)
    {
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->AddListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_ActivateInterface>()->AddListener(this);
        m_bListening = true;
    }
    m_pEffects = m_pActorEntry->GetComponent<MXActorComponent_Effects>();
    m_pAnimationGraph = m_pActorEntry->GetComponent<MXActorComponent_AnimationGraph>();
    // Hidden until the dig-out state shows it.
    if (auto* mesh = m_pActorEntry->GetComponent<MXActorComponent_MeshShape>(); mesh && mesh->GetPawn())
        mesh->GetPawn()->m_ulViewMask = 0;
    m_bPromptRequested = false;
    m_bInteractable = false;
    if (auto* tracker = GHWorldCode_MissionProgressTracker::Find(GHGetActorWorld(m_pActorEntry)))
        tracker->SetLinkedActor(m_pActorEntry);
}

// Only resets and arms the machine; the dig-out begins in the next Update on the host. Calling it
// again starts the sequence over from DROPPOD_ACTIVATED with no prompt requested.
void GHActorCode_EndLevelDropPod::Activate()
{
    m_eState = DROPPOD_ACTIVATED;
    m_bInteractable = false;
    m_fTimer = 0.0f;
    m_bPromptRequested = false;
    m_bActive = true;
}

void GHActorCode_EndLevelDropPod::PlayPodEffect(eGHEndLevelDropPodEffects effect)
{
    if (m_pEffects)
        m_pEffects->PlayEffect(GHGetEndLevelDropPodEffect(effect), true, 1.0f, 0.0f, false, true, false);
}

void GHActorCode_EndLevelDropPod::Update(float dt)
{
    // Asked again on every call, so the timers and states move just on the machine that is host at
    // that moment.
    GHGameSession* session = HostSession();
    if (!m_bActive || !session)
        return;
    switch (m_eState)
    {
    case DROPPOD_ACTIVATED:
        // This step loads the timer without taking dt off it. With a wait of 3 seconds and steps
        // of 0.5, the pod becomes ready on the sixth update after this one.
        m_fTimer = m_fTimerBeforeTriggerActive;
        m_eState = DROPPOD_DIGGING_OUT;
        m_bInteractable = false;
        StartDigOut();
        break;
    case DROPPOD_DIGGING_OUT:
        m_fTimer -= dt;
        if (m_fTimer <= 0.0f)
        {
            PlayPodEffect(DROPPODEFFECT_ITEM_ONINTERACT);
            m_eState = DROPPOD_READY;
            // Opens the gate in HandleTrigger, which drops contacts and activations during the
            // dig-out. A leader who is already standing at the pod can still get the prompt
            // through a later kStay contact.
            m_bInteractable = true;
        }
        break;
    case DROPPOD_READY:
        // The prompt follows the leadership.
        if (m_bPromptRequested && m_uiPromptPlayerIndex != session->GetLeaderPlayerIndex())
        {
            // The hide message is addressed through m_uiPromptPlayerIndex, so it must go out
            // before the index is cleared. If the lead passes from slot 2 to slot 0, slot 2 loses
            // the prompt, and the new leader's next contact can request a fresh one.
            ShowPressInteractText(false);
            m_bPromptRequested = false;
            m_uiPromptPlayerIndex = 0;
        }
        break;
    case DROPPOD_VICTORY:
        // HandleActivation loaded the timer with m_fAnimationVictoryDelay; a second activation can
        // end this wait early.
        m_fTimer -= dt;
        if (m_fTimer <= 0.0f)
            m_eState = DROPPOD_FINISHED;
        break;
    case DROPPOD_FINISHED:
        break;
    }
}

void GHActorCode_EndLevelDropPod::StartDigOut()
{
    // A pod without an animation graph still plays the telegraph effect and still becomes ready,
    // since Update goes by m_fTimer and not by the animation.
    if (m_pAnimationGraph && m_pAnimationGraph->GetGraph())
        m_pAnimationGraph->GetGraph()->SwitchToStateByType(
            GHAnimStateCode_DropPod_DigOut::GetReflectedDataType(), false);
    PlayPodEffect(DROPPODEFFECT_EXPLOSION_TELEGRAPH);
}

void GHActorCode_EndLevelDropPod::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    // m_bInteractable stays true after the pod is ready, which lets a second activation through
    // during the victory wait.
    if (!m_bActive || !m_bInteractable || !HostSession())
        return;
    if (payloadType == MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType())
    {
        const auto& contact = *static_cast<const MXActorTrigger_TriggerShapeContact_Payload*>(payload);
        // The pod can be either side of the contact, so the other actor is whichever one is not
        // the pod. Contacts count just in the ready state, while activations are passed on in
        // later states too.
        if (m_eState == DROPPOD_READY)
            HandleContact(contact.m_pActorA == m_pActorEntry ? contact.m_pActorB : contact.m_pActorA,
                          contact.m_ulData);
    }
    else if (payloadType == GHActorTrigger_ActivateInterface_Payload::GetReflectedDataType())
        HandleActivation(
            static_cast<const GHActorTrigger_ActivateInterface_Payload*>(payload)->m_usTriggeringActor);
}

// Relies on HandleTrigger having found a host session, which is why the session is used here
// without a null test. Contacts by anyone but the current leader are ignored.
void GHActorCode_EndLevelDropPod::HandleContact(MXActorEntry* other, uint32_t kind)
{
    GHGameSession* session = GHGameSession::GetInstance();
    MXActorEntry* leader = session->GetLeaderPlayer();
    if (!other || other != leader)
        return;
    // Leaving withdraws the request as well as the text, so an activation from farther away no
    // longer starts the victory.
    if (kind == MXActorTrigger_TriggerShapeContact_Payload::kLeave)
    {
        ShowPressInteractText(false);
        m_bPromptRequested = false;
        return;
    }
    if (kind != MXActorTrigger_TriggerShapeContact_Payload::kEnter &&
        kind != MXActorTrigger_TriggerShapeContact_Payload::kStay)
        return;
    const uint32_t slot = session->GetPlayerIndexOfActor(leader);
    // The slot is checked before it is used as an index; a slot out of range is treated as having
    // no pickup item.
    const uint32_t item = slot < GHGameSession::kPlayerSlots
                              ? session->GetCoopSession().GetPlayerStatus(slot).m_uiItemPickupID
                              : 0;
    // A pending item pickup takes precedence over the pod: with the request cleared,
    // HandleActivation will not start the victory. Once the item id is 0 again, the next kStay
    // contact can renew the request.
    if (item != 0)
    {
        m_bPromptRequested = false;
        MXLogInfo("Default", "LevelDropPod: Interact cancel due to pickup item");
        return;
    }
    // kStay contacts can keep coming while the leader stands there; without this test each one
    // would send the prompt to the peers again.
    if (m_bPromptRequested)
        return;
    MXLogInfo("Default", "LevelDropPod: Show press interact text show requested");
    // Must be set before the call below, which reads the index to address the prompt.
    m_uiPromptPlayerIndex = slot;
    ShowPressInteractText(true);
    m_bPromptRequested = true;
}

void GHActorCode_EndLevelDropPod::HandleActivation(uint16_t actorId)
{
    GHGameSession* session = GHGameSession::GetInstance();
    MXWorld* world = GHGetActorWorld(m_pActorEntry);
    MXActorEntry* actor = world ? world->GetActorByNetworkId(actorId) : nullptr;
    // The id has to resolve to the current leader's actor, and the coop session has to accept the
    // activation, before any state changes.
    if (!actor || actor != session->GetLeaderPlayer() ||
        !session->GetCoopSession().AcceptFromFiringPeer(actorId, "interface activation"))
        return;
    // The first activation starts the victory and its delay; another one during the delay goes
    // straight to DROPPOD_FINISHED. With a delay of 5 seconds, pressing again after 2 skips the
    // remaining 3.
    if (m_eState == DROPPOD_READY && m_bPromptRequested)
    {
        m_eState = DROPPOD_VICTORY;
        m_fTimer = m_fAnimationVictoryDelay;
        ShowPressInteractText(false);
        StartVictory();
        PlayPodEffect(DROPPODEFFECT_ITEM_ONPICKUP);
    }
    else if (m_eState == DROPPOD_VICTORY)
        m_eState = DROPPOD_FINISHED;
}

void GHActorCode_EndLevelDropPod::StartVictory()
{
    GHGameSession* session = GHGameSession::GetInstance();
    const auto* transform =
        m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Object3D>() : nullptr;
    if (!session || !transform)
        return;
    // Players are lined up from this point. With the pod at (10, 0, 0), an initial offset of (2,
    // 0, 0) and a per-player offset of (1, 0, 0), the first player gets x = 12 and the second x =
    // 13.
    MXVector3 position = transform->m_vPosition + m_vInitialOffset;
    for (int32_t slot = 0; slot < static_cast<int32_t>(GHGameSession::kPlayerSlots); ++slot)
    {
        MXActorEntry* player = session->GetPlayer(slot, true);
        auto* triggers = player ? player->GetComponent<MXActorComponent_Trigger>() : nullptr;
        if (!player)
            continue;
        if (triggers)
        {
            GHActorTrigger_StartVictory_Payload payload;
            payload.m_vPosition = position;
            payload.m_usPlayerNetworkId = player->m_usNetworkId;
            triggers->GetTrigger<GHActorTrigger_StartVictory>()->Fire(
                &payload, GHActorTrigger_StartVictory_Payload::GetReflectedDataType());
        }
        // Reached only for slots that have a player, so empty slots leave no gap: players in slots
        // 0 and 2 stand side by side. A player without a trigger component gets no message but
        // still takes up a place.
        position = position + m_vPerPlayerOffset;
    }
}

void GHActorCode_EndLevelDropPod::ShowPressInteractText(bool show)
{
    MXLogInfo("Default", "LevelDropPod: SendDisplayEndMissionMessage called %d", show ? 1 : 0);
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session)
        return;
    GHCoopSession& coop = session->GetCoopSession();
    // Peers are told over the network, while the host shows its own prompt directly below. That
    // way the prompt also works on a host with no network session.
    if (coop.GetNetworkSession())
    {
        GHGameSession_Datagram_S2P_SendDisplayEndMissionInteractStatus status;
        status.m_uiMessageId = 1;
        status.m_uiPlayerIndex = static_cast<uint8_t>(m_uiPromptPlayerIndex);
        status.m_bShow = show;
        coop.SendToAllPeers(
            &status, GHGameSession_Datagram_S2P_SendDisplayEndMissionInteractStatus::GetReflectedDataType());
    }
    if (coop.IsHost())
        session->ShowLevelEndPrompt(m_uiPromptPlayerIndex, show);
}

// ---- Exploder ----

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_Exploder)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_Exploder, declaration)
{
    using T = GHActorCode_Exploder;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pShootComponent, "m_pShootComponent",
                       "GHActorComponent_ProjectileShooter");
    GHDeclareAssetReference(declaration, &T::m_pShotPattern, "m_pShotPattern", "GHProjectData_ShotPattern");
    MX_MEMBER(declaration, m_fShotAngle);
}

void GHActorCode_Exploder::Init_PostComponents(int32_t)
{
    if (!m_pShootComponent && m_pActorEntry)
        m_pShootComponent = m_pActorEntry->GetComponent<GHActorComponent_ProjectileShooter>();
}

void GHActorCode_Exploder::Explode()
{
    // Tested before the shooter, so an actor with neither a pattern nor a shooter does nothing
    // instead of raising the fatal error.
    if (!m_pShotPattern)
        return;
    if (!m_pShootComponent)
        MXFatal("Exploder has no GHActorComponent_ProjectileShooter, please add one.");
    const auto* transform =
        m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Object3D>() : nullptr;
    // Without an Object3D component the shot starts from the world origin, not from the actor
    // entry's position.
    const MXVector3 origin = transform ? transform->m_vPosition : MXVector3{0.0f, 0.0f, 0.0f};
    const MXVector3 zero{0.0f, 0.0f, 0.0f};
    m_pShootComponent->Shoot(m_pShotPattern, origin, m_fShotAngle, true, false, zero, false, zero, true,
                             false);
}

// ---- Anim states ----

#define GH_IMPLEMENT_DROPPOD_STATE(Class)                                                                    \
    MX_IMPLEMENT_REFLECTED_CLASS_TYPE(Class, "MXAnimStateCode")                                              \
    GH_IMPLEMENT_REFLECTED_TYPE(Class, declaration)                                                          \
    {                                                                                                        \
        declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();                                          \
        GHDeclareActorLink(declaration, &Class::m_pActorCode, "m_pActorCode",                                \
                           "GHActorCode_EndLevelDropPod");                                                   \
    }

// Each of these lines registers a state and gives it a reflected m_pActorCode link to the pod
// code. A new state needs a line here and one in GHDeclareEndLevelDropPodTypes.
GH_IMPLEMENT_DROPPOD_STATE(GHAnimStateCode_DropPod_DigOut)
GH_IMPLEMENT_DROPPOD_STATE(GHAnimStateCode_DropPod_Idle)
GH_IMPLEMENT_DROPPOD_STATE(GHAnimStateCode_DropPod_TakeOff)

#undef GH_IMPLEMENT_DROPPOD_STATE

MXAnimTask* GHAnimStateCode_DropPodBase::OnEnter(MXAnimState*, MXAnimTask*)
{
    MXAnimState* state = GetAnimState();
    // The task is spawned on the state this code belongs to, not on the one passed in; without
    // such a state there is no task and the result is null.
    return state ? state->SpawnTask(0, nullptr, 0.0f, false, 0.0f) : nullptr;
}

void GHAnimStateCode_DropPodBase::ShowMesh(MXActorEntry* entry)
{
    auto* mesh = entry ? entry->GetComponent<MXActorComponent_MeshShape>() : nullptr;
    // Sets all 32 mask bits, undoing the zero mask with which Init_PostComponents hid the pod.
    if (mesh && mesh->GetPawn())
        mesh->GetPawn()->m_ulViewMask = 0xFFFFFFFFu;
}

void GHAnimStateCode_DropPod_DigOut::OnTaskFinished(MXAnimTask*)
{
    // The move to idle follows the end of the dig-out task, independently of the timer that makes
    // the pod ready for use.
    if (MXAnimState* state = GetAnimState())
        state->GoToState(GHAnimStateCode_DropPod_Idle::GetReflectedDataType());
}

void GHDeclareEndLevelDropPodTypes()
{
    // The results are dropped; the calls are made for what GetStaticType does when it runs.
    GHActorCode_EndLevelDropPod::GetStaticType();
    GHActorCode_Exploder::GetStaticType();
    GHAnimStateCode_DropPod_DigOut::GetStaticType();
    GHAnimStateCode_DropPod_Idle::GetStaticType();
    GHAnimStateCode_DropPod_TakeOff::GetStaticType();
}
