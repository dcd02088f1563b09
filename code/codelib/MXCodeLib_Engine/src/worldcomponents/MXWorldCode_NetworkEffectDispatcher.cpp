/*
 * Carries effect changes on actors this machine has authority over to the connected peers, and
 * applies the changes peers report for theirs. Queue methods record an event and refresh a key
 * frame entry; Update_PostActorComponents later sends both as unreliable datagrams, events when
 * queued and key frames on a countdown. On arrival OnNetworkDatagram splits by type: events are
 * applied at once or wait by network id until their actor exists, while key frames only stop
 * effects whose stop was lost. Registration with the session follows joining and leaving, and
 * sending needs a session and an active network.
 */
#include "worldcomponents/MXWorldCode_NetworkEffectDispatcher.h"

#include "Foundation/MXError.h"
#include "Geometry/MXHalfFloat.h"
#include "Geometry/MXMatrix3x3.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Particles/MXProjectData_Core_EffectBank.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionInterface.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "world/MXWorldImpl.h"

#include <algorithm>

namespace
{
constexpr int32_t kEffectSendUnreliable = 0;
// These values travel in m_ucEventFlag, so they are part of the wire format: renumbering one makes
// peers running another build apply the wrong action. ApplyEvent ignores a value outside this
// list.
constexpr uint8_t kEffectKindPause = 1;
constexpr uint8_t kEffectKindAlpha = 2;
constexpr uint8_t kEffectKindCustomValue1 = 3;
constexpr uint8_t kEffectKindCustomValue0 = 4;
constexpr uint8_t kEffectKindStop = 5;
constexpr uint8_t kEffectKindRelease = 6;
constexpr uint8_t kEffectKindReleaseAndSend = 7;
constexpr uint8_t kEffectKindBankAdded = 8;
constexpr uint8_t kEffectKindBankRemoved = 9;
constexpr uint8_t kEffectKindPlay = 10;
constexpr uint8_t kEffectKindPlayAtPosition = 11;
// The type id and the element count that lead every batch.
constexpr uint32_t kEffectBatchHeaderBytes = 6;

// Measures by serializing the item into a scratch stream. A fixed size per type would not do,
// since a key frame entry grows with its list of statuses.
uint32_t EffectDispatchEncodedSize(const void* item, MXReflectedDataType* type)
{
    MXIOStream_MemoryDynamic stream;
    MXReflectionInterface::GetInstance()->SerializeNetwork(&stream, item, type, true);
    return static_cast<uint32_t>(stream.GetSize());
}

// Sends the items in batches of at most 151 and of one packet's bytes, each batch to every recipient.
template <typename Batch, typename Item, typename Items>
void EffectDispatchSendSplit(MXPlatformNetworkSession& session,
                             const std::vector<MXPlatformNetworkPlayerHandle*>& recipients, const Items& items,
                             MXArray<Item*> Batch::*list, bool Batch::*owns)
{
    Batch batch;
    // The batch only borrows its items. With the flag left true, its destructor would delete
    // objects that the queue or the key frame map still owns.
    batch.*owns = false;
    uint32_t bytes = kEffectBatchHeaderBytes;
    const auto flush = [&]()
    {
        // Spares an empty datagram when there was nothing to send, or when the last item had just
        // filled a batch and flushed it.
        if ((batch.*list).empty())
            return;
        for (MXPlatformNetworkPlayerHandle* recipient : recipients)
            session.SendDatagram(recipient, &batch, Batch::GetReflectedDataType(), kEffectSendUnreliable);
        (batch.*list).clear();
        // The count restarts at the header, not at zero, because each new batch carries its own.
        bytes = kEffectBatchHeaderBytes;
    };
    for (const auto& item : items)
    {
        // Works for both callers: the event queue holds unique_ptrs, the key frame list raw
        // pointers, and dereferencing either gives the item.
        Item* raw = &*item;
        const uint32_t size = EffectDispatchEncodedSize(raw, Item::GetReflectedDataType());
        // Tested before the item is added, so the batch leaves without the item that would
        // overfill it. With items of 20 bytes, three make 6 + 60 = 66, and the fourth joins only
        // if 86 is within the limit. An item too big on its own is still sent, as a batch of one.
        if (bytes + size > MXWorldCode_NetworkEffectDispatcher::kMaxDatagramBytes)
            flush();
        (batch.*list).push_back(raw);
        bytes += size;
        if ((batch.*list).size() >= MXWorldCode_NetworkEffectDispatcher::kMaxBatchCount)
            flush();
    }
    flush();
}
} // namespace

MX_IMPLEMENT_REFLECTED_TYPE(MXNetwork_EffectEvent, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_SparseNetwork>();
    MX_MEMBER(declaration, m_usActorNetworkId);
    MX_MEMBER(declaration, m_ucEventFlag);
    MX_MEMBER(declaration, m_pEffect).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pEffectBank).With<MXAttribute_XRef>();
    // The meaning depends on the event kind: pause for a pause, immediate for a stop, release for
    // a release and restart for a play. Queue methods and ApplyEvent must agree on this.
    MX_MEMBER(declaration, m_bPayloadA);
    MX_MEMBER(declaration, m_bPayloadB);
    // Half floats, again read by kind: A is the alpha, a custom value, the play scale or x; B is
    // the play's custom value or y; C is z.
    MX_MEMBER(declaration, m_usPayloadPackedA);
    MX_MEMBER(declaration, m_usPayloadPackedB);
    MX_MEMBER(declaration, m_usPayloadPackedC);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXNetwork_EffectEvents_P2P, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    // m_bOwnsEvents is not declared here, as ownership concerns only the local object and not the
    // peer.
    MX_MEMBER(declaration, m_apEvents);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXNetwork_EffectStatus, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_pEffect).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pEffectBank).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_bActive);
    MX_MEMBER(declaration, m_effectPhase);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXNetwork_EffectKeyFrame_Entry, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_usActorNetworkId);
    MX_MEMBER(declaration, m_apStatus);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXNetwork_EffectKeyFrame_P2P, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_apEntries);
}

// Payloads a kind does not use go out as half-float zero instead of uninitialized bits.
MXNetwork_EffectEvent::MXNetwork_EffectEvent()
    : m_usPayloadPackedA(MXConvertFloatToHalf(0.0f)), m_usPayloadPackedB(MXConvertFloatToHalf(0.0f)),
      m_usPayloadPackedC(MXConvertFloatToHalf(0.0f))
{
}

MXNetwork_EffectEvents_P2P::~MXNetwork_EffectEvents_P2P()
{
    if (m_bOwnsEvents)
        for (MXNetwork_EffectEvent* event : m_apEvents)
            delete event;
}

// Unlike the two batch types this has no ownership flag: the statuses are allocated for the entry
// in RefreshKeyFrameEntry and go with it.
MXNetwork_EffectKeyFrame_Entry::~MXNetwork_EffectKeyFrame_Entry()
{
    for (MXNetwork_EffectStatus* status : m_apStatus)
        delete status;
}

MXNetwork_EffectKeyFrame_P2P::~MXNetwork_EffectKeyFrame_P2P()
{
    if (m_bOwnsEntries)
        for (MXNetwork_EffectKeyFrame_Entry* entry : m_apEntries)
            delete entry;
}

MX_IMPLEMENT_TYPE(MXWorldCode_NetworkEffectDispatcher, MXWorldCode)

MX_IMPLEMENT_REFLECTED_TYPE(MXWorldCode_NetworkEffectDispatcher, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

MXWorldCode_NetworkEffectDispatcher::~MXWorldCode_NetworkEffectDispatcher()
{
    // Passing false for ended makes the session drop its registrations, which would otherwise keep
    // pointing at this destroyed object.
    if (m_pSession)
        OnNetworkSessionLeft(m_pSession, false);
    // Runs before the map destroys the proxies, so none of them still refers to a bank when its
    // own destructor runs.
    for (auto& [bank, proxy] : m_mapBankProxies)
        proxy->m_pBank = nullptr;
}

void MXWorldCode_NetworkEffectDispatcher::OnNetworkSessionJoined(MXPlatformNetworkSession* session)
{
    m_pSession = session;
    session->RegisterForNetworkDatagram(MXNetwork_EffectEvents_P2P::GetReflectedDataType(), this);
    session->RegisterForNetworkDatagram(MXNetwork_EffectKeyFrame_P2P::GetReflectedDataType(), this);
}

void MXWorldCode_NetworkEffectDispatcher::OnNetworkSessionLeft(MXPlatformNetworkSession* session, bool ended)
{
    // A leave notice for a session other than the current one must not cut off the current one.
    if (session != m_pSession)
        return;
    // A session that has already ended is not called again; just the pointer is dropped.
    if (!ended)
    {
        session->UnregisterForNetworkDatagram(MXNetwork_EffectEvents_P2P::GetReflectedDataType(), this);
        session->UnregisterForNetworkDatagram(MXNetwork_EffectKeyFrame_P2P::GetReflectedDataType(), this);
    }
    m_pSession = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Queueing on the authority

MXNetwork_EffectEvent* MXWorldCode_NetworkEffectDispatcher::Queue(MXActorEntry* actor, uint8_t kind)
{
    // The one gate for all Queue methods: a null actor, or one this machine has no authority over,
    // gives null, and the caller then records nothing and leaves the key frame entry alone.
    if (!actor || actor->m_eNetworkMode != ACTOR_NETWORK_AUTHORITY)
        return nullptr;
    // Each event has its own heap allocation, so the returned pointer stays good when the vector
    // grows. It ends when SendQueuedEvents erases or clears the queue, so callers fill it in
    // straight away and do not keep it.
    auto& event = m_apQueuedEvents.emplace_back(std::make_unique<MXNetwork_EffectEvent>());
    // Storing the id and not the pointer lets the actor disappear before the send;
    // SendQueuedEvents looks the id up again.
    event->m_usActorNetworkId = actor->m_usNetworkId;
    event->m_ucEventFlag = kind;
    return event.get();
}

void MXWorldCode_NetworkEffectDispatcher::QueuePauseEffect(MXActorEntry* actor,
                                                           const MXProjectData_Core_Raw_Effect* effect, bool pause)
{
    if (MXNetwork_EffectEvent* event = Queue(actor, kEffectKindPause))
    {
        event->m_pEffect = const_cast<MXProjectData_Core_Raw_Effect*>(effect);
        event->m_bPayloadA = pause;
        // The entry records what the component is running at this moment. A change the component
        // makes after this call shows up only with the next refresh.
        RefreshKeyFrameEntry(actor);
    }
}

void MXWorldCode_NetworkEffectDispatcher::QueueSetEffectAlpha(MXActorEntry* actor,
                                                              const MXProjectData_Core_Raw_Effect* effect, float alpha)
{
    if (MXNetwork_EffectEvent* event = Queue(actor, kEffectKindAlpha))
    {
        event->m_pEffect = const_cast<MXProjectData_Core_Raw_Effect*>(effect);
        // Sixteen bits keep about three decimal digits: 0.5 arrives exactly, 0.1 slightly off.
        event->m_usPayloadPackedA = MXConvertFloatToHalf(alpha);
        RefreshKeyFrameEntry(actor);
    }
}

// No effect is named, because the value applies to the component as a whole; ApplyEvent passes on
// nothing but the number.
void MXWorldCode_NetworkEffectDispatcher::QueueSetParticleCustomValue1(MXActorEntry* actor, float value)
{
    if (MXNetwork_EffectEvent* event = Queue(actor, kEffectKindCustomValue1))
    {
        event->m_usPayloadPackedA = MXConvertFloatToHalf(value);
        RefreshKeyFrameEntry(actor);
    }
}

void MXWorldCode_NetworkEffectDispatcher::QueueSetParticleCustomValue0(MXActorEntry* actor, float value)
{
    if (MXNetwork_EffectEvent* event = Queue(actor, kEffectKindCustomValue0))
    {
        event->m_usPayloadPackedA = MXConvertFloatToHalf(value);
        RefreshKeyFrameEntry(actor);
    }
}

void MXWorldCode_NetworkEffectDispatcher::QueueStopEffect(MXActorEntry* actor,
                                                          const MXProjectData_Core_Raw_Effect* effect, bool immediate)
{
    if (MXNetwork_EffectEvent* event = Queue(actor, kEffectKindStop))
    {
        event->m_pEffect = const_cast<MXProjectData_Core_Raw_Effect*>(effect);
        event->m_bPayloadA = immediate;
        RefreshKeyFrameEntry(actor);
    }
}

void MXWorldCode_NetworkEffectDispatcher::QueueReleaseEffect(MXActorEntry* actor,
                                                             const MXProjectData_Core_Raw_Effect* effect, bool release)
{
    if (MXNetwork_EffectEvent* event = Queue(actor, kEffectKindRelease))
    {
        event->m_pEffect = const_cast<MXProjectData_Core_Raw_Effect*>(effect);
        event->m_bPayloadA = release;
        RefreshKeyFrameEntry(actor);
    }
}

void MXWorldCode_NetworkEffectDispatcher::QueueAddEffectBank(MXActorEntry* actor,
                                                             const MXProjectData_Core_Raw_EffectBank_Ref* bank)
{
    // The bank is read through the reference below, so a null reference queues nothing.
    if (!bank)
        return;
    if (MXNetwork_EffectEvent* event = Queue(actor, kEffectKindBankAdded))
    {
        // What is sent is the bank itself, not this local reference object. The receiver makes its
        // own reference for it in ApplyEvent.
        event->m_pEffectBank = bank->m_pBank;
        RefreshKeyFrameEntry(actor);
    }
}

void MXWorldCode_NetworkEffectDispatcher::QueueRemoveEffectBank(MXActorEntry* actor,
                                                                const MXProjectData_Core_Raw_EffectBank_Ref* bank)
{
    if (!bank)
        return;
    if (MXNetwork_EffectEvent* event = Queue(actor, kEffectKindBankRemoved))
    {
        event->m_pEffectBank = bank->m_pBank;
        RefreshKeyFrameEntry(actor);
    }
}

void MXWorldCode_NetworkEffectDispatcher::QueuePlayEffect(MXActorEntry* actor,
                                                          const MXProjectData_Core_Raw_Effect* effect, bool restart,
                                                          float scale, float customValue, bool additive)
{
    if (MXNetwork_EffectEvent* event = Queue(actor, kEffectKindPlay))
    {
        event->m_pEffect = const_cast<MXProjectData_Core_Raw_Effect*>(effect);
        // The two flags and two packed numbers are unpacked in this same arrangement by the
        // kEffectKindPlay case, so a change here needs the matching change there.
        event->m_bPayloadA = restart;
        event->m_usPayloadPackedA = MXConvertFloatToHalf(scale);
        event->m_usPayloadPackedB = MXConvertFloatToHalf(customValue);
        event->m_bPayloadB = additive;
        RefreshKeyFrameEntry(actor);
    }
}

void MXWorldCode_NetworkEffectDispatcher::QueuePlayEffectAtPosition(MXActorEntry* actor, const MXVector3& position,
                                                                    const MXProjectData_Core_Raw_Effect* effect)
{
    if (MXNetwork_EffectEvent* event = Queue(actor, kEffectKindPlayAtPosition))
    {
        // Half floats get coarser with distance from zero: between 1024 and 2048 they move in
        // steps of 1, so 1500.4 arrives as a whole number.
        event->m_usPayloadPackedA = MXConvertFloatToHalf(position.x);
        event->m_usPayloadPackedB = MXConvertFloatToHalf(position.y);
        event->m_usPayloadPackedC = MXConvertFloatToHalf(position.z);
        event->m_pEffect = const_cast<MXProjectData_Core_Raw_Effect*>(effect);
        RefreshKeyFrameEntry(actor);
    }
}

// Brings the actor's entry in line with its component by marking everything inactive and then
// reviving what still runs. An actor without an effects component gets no entry.
void MXWorldCode_NetworkEffectDispatcher::RefreshKeyFrameEntry(MXActorEntry* actor)
{
    auto* component = actor ? actor->GetComponent<MXActorComponent_Effects>() : nullptr;
    if (!component)
        return;
    // The lookup inserts an empty pointer for a new id, which the next check fills.
    std::unique_ptr<MXNetwork_EffectKeyFrame_Entry>& entry = m_mapKeyFrameEntries[actor->m_usNetworkId];
    if (!entry)
    {
        entry = std::make_unique<MXNetwork_EffectKeyFrame_Entry>();
        entry->m_usActorNetworkId = actor->m_usNetworkId;
    }
    // Statuses are cleared, not removed, since a listed but inactive effect is what tells a peer
    // to stop it. If A and B were active and only A still runs, both drop to 0, A returns to 1 and
    // B goes out as 0.
    for (MXNetwork_EffectStatus* status : entry->m_apStatus)
        status->m_bActive = 0;
    const std::vector<MXActorComponent_Effects::tRunningMap>& running = component->GetRunningEffects();
    // Slot i of the banks belongs to slot i of the running maps. Both lengths are tested so that
    // the shorter list ends the loop.
    for (size_t i = 0; i < component->m_apEffectBanks.size() && i < running.size(); ++i)
    {
        MXProjectData_Core_Raw_EffectBank* bank =
            component->m_apEffectBanks[i] ? component->m_apEffectBanks[i]->m_pBank : nullptr;
        for (const auto& [effect, run] : running[i])
        {
            // The bank is part of the match, so one effect running from two banks has two statuses
            // that can end separately.
            auto it = std::find_if(entry->m_apStatus.begin(), entry->m_apStatus.end(),
                                   [&](const MXNetwork_EffectStatus* status)
                                   {
                                       return status->m_pEffect == effect && status->m_pEffectBank == bank &&
                                              status->m_effectPhase == 0;
                                   });
            MXNetwork_EffectStatus* status = nullptr;
            if (it == entry->m_apStatus.end())
            {
                status = new MXNetwork_EffectStatus();
                status->m_pEffect = const_cast<MXProjectData_Core_Raw_Effect*>(effect);
                status->m_pEffectBank = bank;
                // From here the entry owns the status and deletes it in its destructor.
                entry->m_apStatus.push_back(status);
            }
            else
                status = *it;
            // A run can remain in the map after its effect actors are gone; it then counts as
            // stopped.
            status->m_bActive = run->m_apEffectActors.empty() ? 0 : 1;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Sending

void MXWorldCode_NetworkEffectDispatcher::Update_PostActorComponents(float dt)
{
    // Counts down even while nothing can be sent, so a key frame that fell due meanwhile goes out
    // on the first update that can send.
    m_fKeyFrameCountdown -= dt;
    // Refilled on each update, so handles of players who have left are not carried over.
    m_apRecipients.clear();
    auto* world = static_cast<MXWorldImpl*>(m_pWorld);
    if (!world)
        return;
    world->GetConnectedPeers(m_apRecipients);
    MXPlatformNetworkSession* session = world->GetNetworkSession();
    // The queue waits for a session and a world state like the peers'.
    if (!world->IsNetworkActive() || !session)
        return;
    SendQueuedEvents(*session);
    // Strictly below zero: were the interval 2 s and each update 0.5 s, the fourth would reach 0
    // and the fifth, at -0.5, would send. The countdown then restarts from the full interval and
    // drops the overshoot.
    if (m_fKeyFrameCountdown < 0.0f)
    {
        SendKeyFrame(*session);
        m_fKeyFrameCountdown = m_fKeyFrameInterval;
    }
}

bool MXWorldCode_NetworkEffectDispatcher::IsOwnAuthority(uint16_t id) const
{
    // Asked at sending time, so an id whose actor is gone or has passed to another authority
    // counts as not ours.
    const MXActorEntry* actor = m_pWorld ? m_pWorld->GetActorByNetworkId(id) : nullptr;
    return actor && actor->m_eNetworkMode == ACTOR_NETWORK_AUTHORITY;
}

void MXWorldCode_NetworkEffectDispatcher::SendQueuedEvents(MXPlatformNetworkSession& session)
{
    // What waited for the session may name actors that are ours no longer: a client builds its world
    // before the host's state comes, and then the host's actors stand under those ids.
    std::erase_if(m_apQueuedEvents, [this](const std::unique_ptr<MXNetwork_EffectEvent>& event)
                  { return !IsOwnAuthority(event->m_usActorNetworkId); });
    EffectDispatchSendSplit(session, m_apRecipients, m_apQueuedEvents, &MXNetwork_EffectEvents_P2P::m_apEvents,
                            &MXNetwork_EffectEvents_P2P::m_bOwnsEvents);
    // Has to follow the send, as the batches point into this queue. With no peers connected the
    // events are discarded here and not saved for someone who joins later.
    m_apQueuedEvents.clear();
}

void MXWorldCode_NetworkEffectDispatcher::SendKeyFrame(MXPlatformNetworkSession& session)
{
    // The map yields id and entry pairs, while the splitting helper expects something it can
    // dereference to an item, hence this list of borrowed pointers.
    std::vector<MXNetwork_EffectKeyFrame_Entry*> entries;
    for (auto& [id, entry] : m_mapKeyFrameEntries)
        if (IsOwnAuthority(id))
            entries.push_back(entry.get());
    EffectDispatchSendSplit(session, m_apRecipients, entries, &MXNetwork_EffectKeyFrame_P2P::m_apEntries,
                            &MXNetwork_EffectKeyFrame_P2P::m_bOwnsEntries);
    // Frees the entries just sent along with those skipped above. An actor not refreshed before
    // the next key frame is absent from it, and absence tells a peer nothing.
    m_mapKeyFrameEntries.clear();
}

// ---------------------------------------------------------------------------------------------------
// Receiving

void MXWorldCode_NetworkEffectDispatcher::OnNetworkDatagram(MXPlatformNetworkPlayerHandle* sender, void* object,
                                                            MXReflectedDataType* type)
{
    if (!object || !m_pWorld)
        return;
    // The cast is valid only because the type was compared first; a datagram of another type is
    // ignored.
    if (type == MXNetwork_EffectEvents_P2P::GetReflectedDataType())
        HandleEvents(sender, *static_cast<MXNetwork_EffectEvents_P2P*>(object));
    else if (type == MXNetwork_EffectKeyFrame_P2P::GetReflectedDataType())
        ApplyKeyFrame(sender, *static_cast<MXNetwork_EffectKeyFrame_P2P*>(object));
}

void MXWorldCode_NetworkEffectDispatcher::HandleEvents(MXPlatformNetworkPlayerHandle* sender,
                                                       const MXNetwork_EffectEvents_P2P& batch)
{
    auto* world = static_cast<MXWorldImpl*>(m_pWorld);
    // Counted so that a batch of bad events logs one warning instead of one for each event.
    uint32_t refused = 0;
    for (const MXNetwork_EffectEvent* event : batch.m_apEvents)
    {
        if (!event)
            continue;
        const uint16_t id = event->m_usActorNetworkId;
        // Only the actor's authority speaks for its effects; our own actors are never a peer's to change.
        if (!world->IsPeerNetworkId(sender, id))
        {
            ++refused;
            continue;
        }
        MXActorEntry* actor = world->GetActorByNetworkId(id);
        // Datagrams can overtake the creation of the actor they concern, so an event for an
        // unknown id is held, not lost.
        if (!actor)
        {
            std::vector<MXNetworkEffectPendingEvent>& pending = m_mapPendingEvents[id];
            // Two limits, one for a single id and one for all ids together, bound the memory a
            // peer can make this machine hold.
            if (pending.size() >= kMaxPendingPerActor || m_ulPendingTotal >= kMaxPendingTotal)
            {
                ++refused;
                continue;
            }
            // Stored as a copy with age zero, so the record does not depend on the batch's event
            // object.
            pending.push_back({0.0f, *event});
            ++m_ulPendingTotal;
            continue;
        }
        // Older waiting events go first to keep their order. If a held play ran after the stop
        // arriving now, the effect would be left playing. Zero seconds means that nothing ages
        // here.
        ProcessPendingEvents(id, 0.0f);
        if (auto* component = actor->GetComponent<MXActorComponent_Effects>())
            ApplyEvent(*event, *component);
    }
    if (refused > 0)
        MXWarning("%u effect events of a peer were refused: not its actors, or too many waiting", refused);
}

size_t MXWorldCode_NetworkEffectDispatcher::CountPendingEvents() const
{
    // A running total kept in step with the lists, which spares HandleEvents a walk over the map
    // for each event it holds.
    return m_ulPendingTotal;
}

void MXWorldCode_NetworkEffectDispatcher::AgePendingEvents(float seconds)
{
    for (auto it = m_mapPendingEvents.begin(); it != m_mapPendingEvents.end();)
    {
        const uint16_t id = it->first;
        // Advanced before the call, because ProcessPendingEvents erases this id's element and
        // would leave the iterator invalid.
        ++it;
        ProcessPendingEvents(id, seconds);
    }
}

// Ages the events waiting for one id, then drops the expired, applies those whose actor now exists
// and puts the rest back in their old order.
void MXWorldCode_NetworkEffectDispatcher::ProcessPendingEvents(uint16_t id, float seconds)
{
    auto found = m_mapPendingEvents.find(id);
    if (found == m_mapPendingEvents.end())
        return;
    std::vector<MXNetworkEffectPendingEvent> records;
    // The list is taken out of the map whole and subtracted from the total; survivors are added
    // back at the end. With 12 waiting in total and 5 of them here, the total falls to 7, and
    // keeping 3 brings it to 10.
    records.swap(found->second);
    m_ulPendingTotal -= records.size();
    m_mapPendingEvents.erase(found);
    std::vector<MXNetworkEffectPendingEvent> kept;
    for (MXNetworkEffectPendingEvent& record : records)
    {
        record.m_fAge += seconds;
        // Age is tested before the actor is looked up, so an expired event is dropped even if its
        // actor has just appeared. One exactly at the limit still counts.
        if (record.m_fAge > kMaxPendingAge)
            continue;
        MXActorEntry* actor = m_pWorld->GetActorByNetworkId(id);
        if (!actor)
        {
            kept.push_back(record);
            continue;
        }
        // An actor that exists but has no effects component uses the event up: it is neither
        // applied nor kept.
        if (auto* component = actor->GetComponent<MXActorComponent_Effects>())
            ApplyEvent(record.m_Event, *component);
    }
    // An emptied list goes: a peer naming ever new ids leaves nothing behind.
    if (!kept.empty())
    {
        m_ulPendingTotal += kept.size();
        m_mapPendingEvents[id] = std::move(kept);
    }
}

// Turns a received event into the matching component call, reading the payload fields in the
// arrangement the Queue methods wrote.
void MXWorldCode_NetworkEffectDispatcher::ApplyEvent(const MXNetwork_EffectEvent& event,
                                                     MXActorComponent_Effects& component)
{
    const MXProjectData_Core_Raw_Effect* effect = event.m_pEffect;
    const auto unpack = [](uint16_t half) { return MXConvertHalfToFloat(half); };
    switch (event.m_ucEventFlag)
    {
    case kEffectKindPause:
        component.PauseEffect(effect, event.m_bPayloadA != 0, false, 0.0f);
        break;
    case kEffectKindAlpha:
        component.SetEffectAlpha(effect, unpack(event.m_usPayloadPackedA), false);
        break;
    case kEffectKindCustomValue1:
        component.SetParticleCustomValue1(unpack(event.m_usPayloadPackedA), false);
        break;
    case kEffectKindCustomValue0:
        component.SetParticleCustomValue0(unpack(event.m_usPayloadPackedA), false);
        break;
    case kEffectKindStop:
        component.StopEffect(effect, event.m_bPayloadA != 0, false);
        break;
    case kEffectKindRelease:
    case kEffectKindReleaseAndSend: // a peer's event is never sent on in our name
        component.ReleaseEffect(effect, event.m_bPayloadA != 0, false);
        break;
    case kEffectKindBankAdded:
    case kEffectKindBankRemoved:
    {
        // One reference for each bank, shared by all actors here. The removal must hand the
        // component the same pointer the addition did, so the proxy stays in the map after a
        // removal, and the dispatcher remains its owner.
        std::unique_ptr<MXProjectData_Core_Raw_EffectBank_Ref>& proxy = m_mapBankProxies[event.m_pEffectBank];
        if (!proxy)
        {
            proxy = std::make_unique<MXProjectData_Core_Raw_EffectBank_Ref>();
            proxy->m_pBank = event.m_pEffectBank;
        }
        if (event.m_ucEventFlag == kEffectKindBankAdded)
            component.AddEffectBank(proxy.get());
        else
            component.RemoveEffectBank(proxy.get(), false);
        break;
    }
    case kEffectKindPlay:
        component.PlayEffect(effect, event.m_bPayloadA != 0, unpack(event.m_usPayloadPackedA),
                             unpack(event.m_usPayloadPackedB), event.m_bPayloadB != 0, false, false);
        break;
    case kEffectKindPlayAtPosition:
        component.PlayEffectAtPosition(
            {unpack(event.m_usPayloadPackedA), unpack(event.m_usPayloadPackedB), unpack(event.m_usPayloadPackedC)},
            effect, MXMatrix3x3(), false);
        break;
    // The flag comes from the network and may hold any byte; unknown kinds do nothing.
    default:
        break;
    }
}

// Compares a peer's key frame with what runs locally and stops what the peer lists as inactive. It
// starts nothing, so a lost play is not made good here.
void MXWorldCode_NetworkEffectDispatcher::ApplyKeyFrame(MXPlatformNetworkPlayerHandle* sender,
                                                        const MXNetwork_EffectKeyFrame_P2P& keyFrame)
{
    auto* world = static_cast<MXWorldImpl*>(m_pWorld);
    for (const MXNetwork_EffectKeyFrame_Entry* entry : keyFrame.m_apEntries)
    {
        // The same rule as in HandleEvents, though without a count or warning: a peer may describe
        // only its own actors.
        if (!entry || !world->IsPeerNetworkId(sender, entry->m_usActorNetworkId))
            continue;
        MXActorEntry* actor = world->GetActorByNetworkId(entry->m_usActorNetworkId);
        auto* component = actor ? actor->GetComponent<MXActorComponent_Effects>() : nullptr;
        if (!component)
            continue;
        // Stops are collected first and carried out after the search, so whatever StopEffect does
        // to the running maps cannot disturb the loops reading them.
        std::vector<const MXProjectData_Core_Raw_Effect*> stopped;
        const std::vector<MXActorComponent_Effects::tRunningMap>& running = component->GetRunningEffects();
        for (const MXNetwork_EffectStatus* status : entry->m_apStatus)
        {
            if (!status || status->m_bActive || !status->m_pEffect)
                continue;
            for (size_t i = 0; i < component->m_apEffectBanks.size() && i < running.size(); ++i)
            {
                const MXProjectData_Core_Raw_EffectBank_Ref* ref = component->m_apEffectBanks[i];
                // Banks are compared by the bank behind the reference, since a local reference and
                // a proxy may both stand for the same one.
                if (!ref || ref->m_pBank != status->m_pEffectBank)
                    continue;
                auto it = running[i].find(status->m_pEffect);
                // An effect is stopped only if it runs in the same phase and still has effect
                // actors; one that has already finished here is left alone.
                if (it != running[i].end() && it->second->m_iPhase == status->m_effectPhase &&
                    !it->second->m_apEffectActors.empty())
                    stopped.push_back(status->m_pEffect);
            }
        }
        // A fade-out, never a cut: the key frame only repairs a lost stop.
        for (const MXProjectData_Core_Raw_Effect* effect : stopped)
            component->StopEffect(effect, false, false);
    }
}
