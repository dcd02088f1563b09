/*
 * Carries triggers between the peers of a session. On the sending side QueueTriggerEvent
 * serializes each payload into a pending batch, which the next update sends as one datagram. On
 * the receiving side OnNetworkDatagram checks the sender, and FireReceivedEvent checks actor,
 * class, payload and rules before it fires the trigger locally. Joining a session registers the
 * dispatcher for these batches and leaving withdraws it. The firing peer and the rules are shared
 * by all dispatchers.
 */
#include "worldcomponents/MXWorldComponent_NetworkTriggerDispatcher.h"

#include "Foundation/MXError.h"
#include "IO/MXIOStream_Memory.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionInterface.h"
#include "TypeManager/MXTypeManager.h"
#include "actor/MXActorEntry.h"
#include "actortrigger/MXActorTrigger.h"
#include "world/MXWorldImpl.h"

#include <vector>

namespace
{
// Main thread only, as every trigger.
MXPlatformNetworkPlayerHandle* s_pFiringPeer = nullptr;
// Not owned: SetForwardingRules only stores the pointer, so the rules must be reset to null before
// their object dies. With null, no verdict is asked and the other checks alone decide.
MXForwardedTriggerRules* s_pRules = nullptr;
// Send kind 2: reliable, in order.
constexpr int32_t kTriggerBatchSendKind = 2;
} // namespace

MX_IMPLEMENT_REFLECTED_TYPE(MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEvent, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_usActor);
    MX_MEMBER(declaration, m_ulTriggerType);
    MX_MEMBER(declaration, m_acDataBlob);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_apEvents);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXWorldComponent_CameraTriggerDatagram_S2P_TriggerEvent, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    // Left, right, top, bottom, in the order the camera component fills them.
    MX_MEMBER(declaration, m_vCamBounds);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXGameSession_Datagram_S2P_LightExclusionVolumes, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_avMin);
    MX_MEMBER(declaration, m_avMax);
}

// The batch owns its events as raw pointers, made with new in QueueTriggerEvent; this is where
// they are freed.
void MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch::Clear()
{
    for (MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEvent* event : m_apEvents)
        delete event;
    m_apEvents.clear();
}

MX_IMPLEMENT_TYPE(MXWorldComponent_NetworkTriggerDispatcher, MXWorldCode)

MX_IMPLEMENT_REFLECTED_TYPE(MXWorldComponent_NetworkTriggerDispatcher, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

MXWorldComponent_NetworkTriggerDispatcher::~MXWorldComponent_NetworkTriggerDispatcher()
{
    // Null after OnNetworkSessionLeft, so a session already left is not called again.
    if (m_pSession)
        m_pSession->UnregisterForNetworkDatagram(
            MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch::GetReflectedDataType(), this);
}

void MXWorldComponent_NetworkTriggerDispatcher::OnNetworkSessionJoined(MXPlatformNetworkSession* session)
{
    m_pSession = session;
    session->RegisterForNetworkDatagram(MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch::GetReflectedDataType(),
                                        this);
}

void MXWorldComponent_NetworkTriggerDispatcher::OnNetworkSessionLeft(MXPlatformNetworkSession* session, bool ended)
{
    // Leaving some other session must not cut the link to the current one.
    if (session != m_pSession)
        return;
    if (!ended)
        session->UnregisterForNetworkDatagram(
            MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch::GetReflectedDataType(), this);
    m_pSession = nullptr;
}

// The payload is serialized at once, so the caller may release it after the call. The event has no
// field for the payload's type: the receiver gets it back from the blob. A missing payload or type
// queues nothing.
void MXWorldComponent_NetworkTriggerDispatcher::QueueTriggerEvent(uint16_t actorNetworkId, const void* payload,
                                                                  MXReflectedDataType* triggerType,
                                                                  MXReflectedDataType* payloadType)
{
    if (!payload || !triggerType || !payloadType)
        return;
    MXIOStream_MemoryDynamic stream;
    MXReflectionInterface::GetInstance()->SerializeNetwork(&stream, payload, payloadType, true);
    auto* event = new MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEvent();
    event->m_usActor = actorNetworkId;
    event->m_ulTriggerType = triggerType->GetNetworkTypeIndex();
    const uint8_t* bytes = stream.GetBuffer();
    for (int64_t i = 0; i < stream.GetSize(); ++i)
        event->m_acDataBlob.push_back(bytes[i]);
    m_Pending.m_apEvents.push_back(event);
}

void MXWorldComponent_NetworkTriggerDispatcher::Update_PostActorComponents(float)
{
    if (m_Pending.m_apEvents.empty())
        return;
    // Without a session the events are still cleared below, so triggers queued offline do not
    // reach a session joined later.
    if (m_pSession)
        m_pSession->SendDatagram(nullptr, &m_Pending,
                                 MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch::GetReflectedDataType(),
                                 kTriggerBatchSendKind);
    m_Pending.Clear();
}

void MXWorldComponent_NetworkTriggerDispatcher::OnNetworkDatagram(MXPlatformNetworkPlayerHandle* sender, void* object,
                                                                  MXReflectedDataType* type)
{
    // The object arrives untyped; this comparison is what allows the cast to the batch type below.
    if (!object || type != MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch::GetReflectedDataType())
        return;
    // Only a member of our session may ask our authorities to react.
    auto* world = static_cast<MXWorldImpl*>(m_pWorld);
    if (!world || !world->IsSessionMember(sender))
    {
        MXWarning("Forwarded triggers from a peer outside the session: ignored");
        return;
    }
    // While the batch fires, GetFiringPeer names the sender, so code reached from a trigger can
    // tell whose event it handles.
    const FiringPeerScope scope(sender);
    for (const MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEvent* event :
         static_cast<MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch*>(object)->m_apEvents)
        if (event)
            FireReceivedEvent(sender, *event);
}

void MXWorldComponent_NetworkTriggerDispatcher::SetForwardingRules(MXForwardedTriggerRules* rules)
{
    s_pRules = rules;
}

MXForwardedTriggerRules* MXWorldComponent_NetworkTriggerDispatcher::GetForwardingRules()
{
    return s_pRules;
}

// Null outside a FiringPeerScope.
MXPlatformNetworkPlayerHandle* MXWorldComponent_NetworkTriggerDispatcher::GetFiringPeer()
{
    return s_pFiringPeer;
}

// Scopes nest: if a scope for B opens inside one for A, its end restores A, not null.
MXWorldComponent_NetworkTriggerDispatcher::FiringPeerScope::FiringPeerScope(MXPlatformNetworkPlayerHandle* peer)
    : m_pPrevious(s_pFiringPeer)
{
    s_pFiringPeer = peer;
}

MXWorldComponent_NetworkTriggerDispatcher::FiringPeerScope::~FiringPeerScope()
{
    s_pFiringPeer = m_pPrevious;
}

// Each check relies on those before it: the actor, then the trigger class, then the payload, and
// last the rules, which see only a payload of the right type.
void MXWorldComponent_NetworkTriggerDispatcher::FireReceivedEvent(
    MXPlatformNetworkPlayerHandle* sender, const MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEvent& event)
{
    MXActorEntry* actor = m_pWorld->GetActorByNetworkId(event.m_usActor);
    // Of all peers only the authority fires it; replicas and unknown ids are skipped silently.
    if (!actor || (actor->m_eNetworkMode != ACTOR_NETWORK_AUTHORITY &&
                   actor->m_eNetworkMode != ACTOR_NETWORK_PARTIAL_CHILD))
        return;
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    // An index without a type is dropped silently, since there is no name to report; a known type
    // that is no concrete trigger class is reported.
    MXReflectedDataType* triggerType = reflection->GetNetworkDataType(event.m_ulTriggerType);
    const MXTypeInfo* triggerClass =
        triggerType ? MXTypeManagerImpl::GetInstance()->FindTypeByName(triggerType->GetName()) : nullptr;
    // The peer names the class: only trigger classes are made and fired.
    if (!triggerClass || triggerClass->m_bAbstract || !triggerClass->IsDerivedFrom(*MXActorTrigger::GetStaticType()))
    {
        if (triggerType)
            MXWarning("A forwarded trigger names '%s', which is no trigger class: ignored", triggerType->GetName());
        return;
    }
    if (event.m_acDataBlob.empty())
        return;
    std::vector<uint8_t> blob(event.m_acDataBlob.begin(), event.m_acDataBlob.end());
    MXIOStream_Memory stream(blob.data(), blob.size());
    MXReflectedDataType* payloadType = nullptr;
    void* payload = reflection->DeserializeNetwork(&stream, nullptr, nullptr, &payloadType, true);
    if (!payload || !payloadType)
        return;
    // From here on the payload belongs to this method, so the branches below must all run on to
    // the Destroy at the end and not return early. An actor without this trigger just drops the
    // event.
    auto* component = actor->GetComponent<MXActorComponent_Trigger>();
    MXActorTrigger* trigger = component ? component->GetTrigger(triggerType) : nullptr;
    if (trigger)
    {
        // Anything but exactly one payload of the trigger's own type would reach listeners that cast it.
        if (payloadType != trigger->GetPayloadType() || stream.Tell() != static_cast<int64_t>(blob.size()))
            MXWarning("A forwarded '%s' carries a '%s' of %lld of %zu bytes: ignored", triggerType->GetName(),
                      payloadType->GetName(), static_cast<long long>(stream.Tell()), blob.size());
        else if (const char* cause = s_pRules ? s_pRules->Judge(sender, actor, triggerType, payload) : nullptr)
        {
            // A hostile peer repeats its forgery with every batch: told once per peer, class and cause.
            const std::string name = sender ? sender->GetName() : std::string("?");
            const std::string text =
                MXStringFormat("Peer %s fired '%s' on actor %u, which %s: refused", name.c_str(),
                               triggerType->GetName(), static_cast<uint32_t>(event.m_usActor), cause);
            // The key holds class and cause but not the actor, so the same forgery tried on many
            // actors counts as one. Without a session each refusal is logged.
            if (m_pSession)
                m_pSession->WarnPeer(sender, std::string("trigger ") + triggerType->GetName() + ": " + cause, text);
            else
                MXWarning("%s", text.c_str());
        }
        else
            trigger->Fire(payload, payloadType);
    }
    // The payload is known only as a void pointer, so its reflected type has to destroy it. It is
    // gone after this, and listeners must not keep the pointer they got from Fire.
    payloadType->GetObjectConstructor()->Destroy(payload);
}
