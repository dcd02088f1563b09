// The world's half of co-op play: network actor ids, the replication records, the peers' states, the
// datagrams sent each network round and what a received one does. Main thread only.
//
// Every datagram is another peer's word. Ids are checked against the sender's id block, messages only the
// host may send are taken only from the host, and the component table a replica is built from makes
// nothing but components.
#include "Foundation/MXError.h"
#include "Foundation/MXRandom.h"
#include "Foundation/MXStringFormat.h"
#include "Geometry/MXHalfFloat.h"
#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXPlane.h"
#include "Platform/MXPlatformServiceMatchmaking.h"
#include "Platform/MXPlatformServices.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionInterface.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "world/MXWorldCode.h"
#include "world/MXWorldImpl.h"
#include "world/MXWorldNetworkMessages.h"
#include "worldcomponents/MXWorldComponent_Camera.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr uint16_t kHostIdCapacity = 0x4000;
constexpr uint16_t kClientIdCapacity = 0x800;
constexpr uint16_t kFirstReservedId = 0xFFFE;
// Send kinds of the session: unreliable, unreliable (sequenced), reliable.
constexpr int32_t kSendUpdate = 0;
constexpr int32_t kSendHeartbeat = 1;
constexpr int32_t kSendReliable = 2;

MXReflectedDataType* const* ReplicationDatagramTypes()
{
    static MXReflectedDataType* const s_apTypes[] = {
        MXWorldDatagram_P2S_RequestInitialWorldState::GetReflectedDataType(),
        MXNetworkMessage_S2P_WorldDestroyed::GetReflectedDataType(),
        MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType(),
        MXNetworkMessage_UpdateWorldState::GetReflectedDataType(),
        MXNetworkMessage_UpdateNetworkFinished::GetReflectedDataType(),
        MXNetworkMessage_Keyframe_UpdateWorldState::GetReflectedDataType(),
        MXNetworkMessage_Keyframe_UpdateWorldStateSnapshot::GetReflectedDataType(),
        MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType(),
        MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType(),
        MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType(),
        MXNetworkMessage_P2P_Heartbeat_Discovery::GetReflectedDataType(),
        nullptr,
    };
    return s_apTypes;
}

MXVector3 ReplicationDecodePosition(const tNetwork_TransformQuantized& transform)
{
    return {MXConvertHalfToFloat(transform.m_usPosX), MXConvertHalfToFloat(transform.m_usPosY),
            MXConvertHalfToFloat(transform.m_usPosZ)};
}

MXQuaternion ReplicationDecodeRotation(const tNetwork_TransformQuantized& transform)
{
    MXMatrix3x3 rotation;
    MXUnpackQuantizedRotation(rotation, transform);
    MXQuaternion quaternion;
    quaternion.SetFromMatrix3x3(rotation);
    return quaternion;
}

MXVector3 ReplicationDecodeAnimation(const tNetworkUpdate_AnimationData& data)
{
    return {MXConvertHalfToFloat(data.m_usAnimTaskData2X), MXConvertHalfToFloat(data.m_usAnimTaskData2Y),
            MXConvertHalfToFloat(data.m_usAnimTaskData2Z)};
}

MXVector3 ReplicationBoundsCentre(const MXAABB& box)
{
    return (box.m_vMin + box.m_vMax) * 0.5f;
}

// The only array of an update record is its attachment list; every other member is plain bytes.
void ReplicationCopyMember(tNetworkUpdate_ActorState& to, const tNetworkUpdate_ActorState& from,
                           const MXReflectedPrimitive& member)
{
    if (member.m_eType == REFLECTED_ARRAY)
    {
        to.m_aAttachedActors = from.m_aAttachedActors;
        return;
    }
    std::memcpy(member.GetAddress(static_cast<void*>(&to)),
                member.GetAddress(static_cast<const void*>(&from)), member.m_ulMemberSize);
}

// The world codes' snapshots in an initial world state are the world's to free, sent or received.
void ReplicationDestroySnapshots(MXNetworkMessage_S2P_InitialWorldState& message)
{
    for (MXNetworkMessage_S2P_InitialWorldState_WorldCodeEntry& entry : message.m_aWorldCode)
    {
        if (entry.m_pDataType && entry.m_pData && entry.m_pDataType->GetObjectConstructor())
            entry.m_pDataType->GetObjectConstructor()->Destroy(entry.m_pData);
        entry.m_pData = nullptr;
    }
}

// An actor's bounds grown by 600 units on every side against the view; an actor without bounds is its
// position.
bool ReplicationInView(const tFrustum& view, const MXActorEntry& actor)
{
    constexpr float kMargin = 600.0f;
    MXAABB box = actor.GetBounds();
    if (!(box.m_vMin.x <= box.m_vMax.x && box.m_vMin.y <= box.m_vMax.y && box.m_vMin.z <= box.m_vMax.z))
        box = MXAABB(actor.m_vPosition, actor.m_vPosition);
    const MXVector3 margin{kMargin, kMargin, kMargin};
    return MXFrustumOverlapsAABB(view.m_aPlanes, MXAABB(box.m_vMin - margin, box.m_vMax + margin));
}

bool ReplicationHasParent(uint16_t parent)
{
    return parent != 0xFFFE && parent != 0xFFFF;
}

// Where the members of an update record lie, worked out once from its reflected type, so that a round
// compares what the components wrote with the last record as words of memory instead of walking the type's
// members: each plain value (a nested record by its own values, so its padding never counts) belongs to
// the 8-byte word it lies in, and only the values of a word that changed are looked at.
struct tReplicationLayout
{
    struct tSpan
    {
        uint32_t m_ulOffset;
        uint32_t m_ulSize;
        uint32_t m_ulBit;
    };
    // Per word of the record: the spans lying in it, [first, end) of m_aSpans.
    struct tWord
    {
        uint32_t m_ulOffset;
        uint32_t m_ulFirst;
        uint32_t m_ulEnd;
    };
    std::vector<tSpan> m_aSpans;
    std::vector<tWord> m_aWords;
    // Values wider than a word or across two: compared every round.
    std::vector<tSpan> m_aWideSpans;
    // Each change bit's member, as a span of the record (no pointers into the reflection system kept).
    tSpan m_aMembers[32] = {};
    uint32_t m_ulMemberMask = 0;
    uint32_t m_ulAlwaysMask = 0; // members that always travel
    uint32_t m_ulArrayMask = 0;  // the attachment list, compared by length and elements

    tReplicationLayout()
    {
        MXReflectedDataType* type = tNetworkUpdate_ActorState::GetReflectedDataType();
        std::vector<tSpan> spans;
        for (const MXReflectedPrimitive* member : type->GetMembers())
        {
            if (member->m_iDirtyIndex < 0 || member->m_iDirtyIndex >= 32)
                continue;
            const uint32_t bit = static_cast<uint32_t>(member->m_iDirtyIndex);
            m_aMembers[bit] = {member->m_ulOffset, member->m_ulMemberSize, bit};
            m_ulMemberMask |= 1u << bit;
            if (member->HasAttribute<MXAttribute_NoParticialUpdateCheck>())
                m_ulAlwaysMask |= 1u << bit;
            if (member->m_eType == REFLECTED_ARRAY)
                m_ulArrayMask |= 1u << bit;
            else if (member->m_eType != REFLECTED_STRING && member->m_eType != REFLECTED_WIDE_STRING)
                AddSpans(spans, *member, member->m_ulOffset, bit);
        }
        std::sort(spans.begin(), spans.end(),
                  [](const tSpan& a, const tSpan& b) { return a.m_ulOffset < b.m_ulOffset; });
        for (const tSpan& span : spans)
        {
            const uint32_t word = span.m_ulOffset / 8 * 8;
            if (span.m_ulOffset + span.m_ulSize > word + 8)
            {
                m_aWideSpans.push_back(span);
                continue;
            }
            if (m_aWords.empty() || m_aWords.back().m_ulOffset != word)
                m_aWords.push_back(
                    {word, static_cast<uint32_t>(m_aSpans.size()), static_cast<uint32_t>(m_aSpans.size())});
            m_aSpans.push_back(span);
            ++m_aWords.back().m_ulEnd;
        }
    }

    static void AddSpans(std::vector<tSpan>& spans, const MXReflectedPrimitive& member, uint32_t offset,
                         uint32_t bit)
    {
        if (member.m_eType == REFLECTED_NESTED && member.m_pPointerType)
        {
            for (const MXReflectedPrimitive* inner : member.m_pPointerType->GetMembers())
                AddSpans(spans, *inner, offset + inner->m_ulOffset, bit);
            return;
        }
        if (member.m_ulMemberSize != 0)
            spans.push_back({offset, member.m_ulMemberSize, bit});
    }

    static bool SameBytes(const uint8_t* a, const uint8_t* b, uint32_t size)
    {
        switch (size)
        {
        case 1:
            return *a == *b;
        case 2:
            return Load<uint16_t>(a) == Load<uint16_t>(b);
        case 4:
            return Load<uint32_t>(a) == Load<uint32_t>(b);
        case 8:
            return Load<uint64_t>(a) == Load<uint64_t>(b);
        default:
            return std::memcmp(a, b, size) == 0;
        }
    }
    template <typename T> static T Load(const uint8_t* bytes)
    {
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    // The change bits of the members of `current` that differ from `last`.
    uint32_t Changed(const tNetworkUpdate_ActorState& current, const tNetworkUpdate_ActorState& last) const
    {
        const auto* a = reinterpret_cast<const uint8_t*>(&current);
        const auto* b = reinterpret_cast<const uint8_t*>(&last);
        uint32_t mask = 0;
        for (const tWord& word : m_aWords)
        {
            if (SameBytes(a + word.m_ulOffset, b + word.m_ulOffset, 8))
                continue;
            for (uint32_t i = word.m_ulFirst; i < word.m_ulEnd; ++i)
            {
                const tSpan& span = m_aSpans[i];
                if (!SameBytes(a + span.m_ulOffset, b + span.m_ulOffset, span.m_ulSize))
                    mask |= 1u << span.m_ulBit;
            }
        }
        for (const tSpan& span : m_aWideSpans)
            if (!SameBytes(a + span.m_ulOffset, b + span.m_ulOffset, span.m_ulSize))
                mask |= 1u << span.m_ulBit;
        if (m_ulArrayMask)
        {
            const auto& x = current.m_aAttachedActors;
            const auto& y = last.m_aAttachedActors;
            if (x.size() != y.size() ||
                (!x.empty() && std::memcmp(x.data(), y.data(), x.size() * sizeof(x[0])) != 0))
                mask |= m_ulArrayMask;
        }
        return mask;
    }
};

// The members of an update that differ from the last one sent for the id; the ones marked to travel
// always are always taken. They are marked in the dirty mask, so that one changed back to its initial
// value still travels: the receiver keeps every unmarked member from its last record.
bool ReplicationCopyChanged(const tNetworkUpdate_ActorState& current, const tNetworkUpdate_ActorState& last,
                            tNetworkUpdate_ActorState& out)
{
    static const tReplicationLayout s_Layout;
    const uint32_t mask =
        (s_Layout.Changed(current, last) | s_Layout.m_ulAlwaysMask) & s_Layout.m_ulMemberMask;
    out.m_ulDirtyMask = mask;
    for (uint32_t bits = mask; bits != 0; bits &= bits - 1)
    {
        const uint32_t bit = static_cast<uint32_t>(std::countr_zero(bits));
        if (s_Layout.m_ulArrayMask & (1u << bit))
        {
            out.m_aAttachedActors = current.m_aAttachedActors;
            continue;
        }
        const tReplicationLayout::tSpan& member = s_Layout.m_aMembers[bit];
        std::memcpy(reinterpret_cast<uint8_t*>(&out) + member.m_ulOffset,
                    reinterpret_cast<const uint8_t*>(&current) + member.m_ulOffset, member.m_ulSize);
    }
    return mask != 0;
}

// The largest trigger any actor of the data has: a replica's trigger, whose size its owner tells, is never
// larger, whatever actor it stands for (replicas carry no prefab to compare with).
struct tLargestTrigger
{
    float m_fRadius = 0.0f;
    float m_fExtent = 0.0f; // the largest magnitude of a box corner's coordinate
};

void ReplicationTakeTrigger(const MXArray<MXProjectData_Core_Raw_ActorComponent*>& components,
                            tLargestTrigger& largest)
{
    for (const MXProjectData_Core_Raw_ActorComponent* component : components)
    {
        if (!component || !component->m_pData ||
            component->m_pDataType != MXActorComponent_TriggerShape::GetReflectedDataType())
            continue;
        const auto* shape = static_cast<const MXActorComponent_TriggerShape*>(component->m_pData);
        if (std::isfinite(shape->m_fTriggerRadius))
            largest.m_fRadius = std::max(largest.m_fRadius, std::fabs(shape->m_fTriggerRadius));
        for (const MXVector3& corner : {shape->m_vTriggerBox.m_vMin, shape->m_vTriggerBox.m_vMax})
            for (float coordinate : {corner.x, corner.y, corner.z})
                if (std::isfinite(coordinate))
                    largest.m_fExtent = std::max(largest.m_fExtent, std::fabs(coordinate));
    }
}

void ReplicationTakeEntries(const MXArray<MXProjectData_Core_Raw_ActorEntry*>& roots,
                            tLargestTrigger& largest)
{
    std::vector<const MXProjectData_Core_Raw_ActorEntry*> entries(roots.begin(), roots.end());
    while (!entries.empty())
    {
        const MXProjectData_Core_Raw_ActorEntry* entry = entries.back();
        entries.pop_back();
        if (!entry)
            continue;
        ReplicationTakeTrigger(entry->m_apComponents, largest);
        entries.insert(entries.end(), entry->m_apChildren.begin(), entry->m_apChildren.end());
    }
}

tLargestTrigger ReplicationLargestTrigger()
{
    tLargestTrigger largest;
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    std::vector<void*> objects;
    reflection->GetXRefObjectsOfType(objects, MXProjectData_Core_Raw_ActorPrefab::GetReflectedDataType(),
                                     false);
    for (void* object : objects)
    {
        const auto* prefab = static_cast<const MXProjectData_Core_Raw_ActorPrefab*>(object);
        ReplicationTakeTrigger(prefab->m_apComponents, largest);
        ReplicationTakeEntries(prefab->m_apActors, largest);
    }
    objects.clear();
    reflection->GetXRefObjectsOfType(objects, MXProjectData_Core_Raw_ActorLayer::GetReflectedDataType(),
                                     false);
    for (void* object : objects)
        ReplicationTakeEntries(static_cast<const MXProjectData_Core_Raw_ActorLayer*>(object)->m_apActors,
                               largest);
    return largest;
}

// The coordinate held to [-extent, extent] as a half float; true when it was outside.
bool ReplicationHoldHalf(uint16_t& half, float extent)
{
    const float value = MXConvertHalfToFloat(half);
    if (std::isfinite(value) && std::fabs(value) <= extent)
        return false;
    half = MXConvertFloatToHalf(std::isfinite(value) ? std::clamp(value, -extent, extent) : 0.0f);
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Session, peers, ids

void MXWorldImpl::FindNetworkSession()
{
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    MXPlatformServiceMatchmaking* matchmaking = services ? services->GetMatchmakingService() : nullptr;
    MXPlatformNetworkSession* session = matchmaking ? matchmaking->GetSession() : nullptr;
    // A client understands the game's datagrams once it has the host's type table.
    if (session && (session->IsHost() || session->HasNetworkTypeTables()))
        AttachNetworkSession(session);
}

void MXWorldImpl::AttachNetworkSession(MXPlatformNetworkSession* session)
{
    if (m_pSession == session || !session)
        return;
    DetachNetworkSession();
    m_pSession = session;
    EnsureReplicationRecords();
    for (MXReflectedDataType* const* type = ReplicationDatagramTypes(); *type; ++type)
        session->RegisterForNetworkDatagram(*type, this);
    session->AddDestroyCallback(this);
    for (MXWorldCode* code : m_apWorldCodes)
        code->OnNetworkSessionJoined(session);
    m_bWorldStateReady = session->IsHost();
    m_bClientWorld = !session->IsHost();
    ResetNetworkActorIds();
    // Our authorities made before the session are announced to the peers as they come.
    ResetReplicationMarks();
    if (session->IsHost() && !m_bPopulating && !m_apAllActors.empty())
        SendInitialWorldState(nullptr);
    // A client asks for the host's world state: the host announced its world once, to the members of that
    // moment, and a world made later on this side (a mission entered from the lobby) never heard it.
    if (!session->IsHost())
        if (MXPlatformNetworkPlayerHandle* host = session->GetHostPlayer())
        {
            MXWorldDatagram_P2S_RequestInitialWorldState request;
            session->SendDatagram(host, &request,
                                  MXWorldDatagram_P2S_RequestInitialWorldState::GetReflectedDataType(),
                                  kSendReliable);
        }
}

void MXWorldImpl::DetachNetworkSession()
{
    if (!m_pSession)
        return;
    for (MXReflectedDataType* const* type = ReplicationDatagramTypes(); *type; ++type)
        m_pSession->UnregisterForNetworkDatagram(*type, this);
    m_pSession->RemoveDestroyCallback(this);
    for (MXWorldCode* code : m_apWorldCodes)
        code->OnNetworkSessionLeft(m_pSession, false);
    m_pSession = nullptr;
}

void MXWorldImpl::OnNetworkSessionDestroyed(MXPlatformNetworkSession* session)
{
    if (session != m_pSession)
        return;
    m_pSession = nullptr;
    for (MXWorldCode* code : m_apWorldCodes)
        code->OnNetworkSessionLeft(session, true);
    // The peers went with the session; their replicas go at the next update.
    for (size_t i = m_aPeers.size(); i-- > 1;)
        DropPeer(m_aPeers[i].first);
    m_bClientWorld = false;
    m_bWorldStateReady = true;
}

void MXWorldImpl::EnsureReplicationRecords()
{
    if (m_aRecords.empty())
        m_aRecords.resize(kRecordCount);
}

MXWorldImpl::tPeerState& MXWorldImpl::SelectPeer(MXPlatformNetworkPlayerHandle* peer)
{
    for (auto& [handle, state] : m_aPeers)
        if (handle == peer)
            return *(m_pSelectedPeer = state.get());
    m_aPeers.emplace_back(peer, std::make_unique<tPeerState>());
    m_pSelectedPeer = m_aPeers.back().second.get();
    return *m_pSelectedPeer;
}

const MXWorldImpl::tPeerState* MXWorldImpl::FindPeerState(const MXPlatformNetworkPlayerHandle* peer) const
{
    for (const auto& [handle, state] : m_aPeers)
        if (handle == peer)
            return state.get();
    return nullptr;
}

uint16_t MXWorldImpl::GetNetworkIdCapacity() const
{
    return !m_pSession || m_pSession->IsHost() ? kHostIdCapacity : kClientIdCapacity;
}

void MXWorldImpl::ResetNetworkActorIds()
{
    m_usNetworkIdPrefix = 0;
    if (m_pSession)
    {
        const uint16_t prefix = m_pSession->GetNetworkIdPrefix(nullptr);
        // A member the session cannot place yet allocates in the host's block: nothing it sends is then
        // accepted, rather than colliding with another member's ids.
        m_usNetworkIdPrefix = prefix == 0xFFFF ? 0 : prefix;
    }
}

bool MXWorldImpl::IsNetworkIdSpaceLow() const
{
    if (!MXPlatformServices::GetInstance() && !m_pSession)
        return false;
    return m_iNetworkedActorCount > static_cast<int32_t>(GetNetworkIdCapacity()) - 232;
}

bool MXWorldImpl::IsPeerNetworkId(MXPlatformNetworkPlayerHandle* peer, uint16_t id) const
{
    if (id >= kFirstReservedId || !m_pSession || !peer)
        return false;
    const uint16_t prefix = m_pSession->GetNetworkIdPrefix(peer);
    if (prefix == 0xFFFF)
        return false;
    const uint16_t capacity = prefix == 0 ? kHostIdCapacity : kClientIdCapacity;
    return id >= prefix && id - prefix < capacity;
}

bool MXWorldImpl::IsSessionMember(const MXPlatformNetworkPlayerHandle* peer) const
{
    return m_pSession && peer && m_pSession->GetNetworkIdPrefix(peer) != 0xFFFF;
}

void MXWorldImpl::GetConnectedPeers(std::vector<MXPlatformNetworkPlayerHandle*>& out) const
{
    for (size_t i = 1; i < m_aPeers.size(); ++i)
        if (m_aPeers[i].second->m_fSinceHeartbeat <= 1.0f)
            out.push_back(m_aPeers[i].first);
}

void MXWorldImpl::ResetReplicationMarks()
{
    for (MXActorEntry* actor : m_apAllActors)
        actor->m_uiReplicationPass = 0;
}

const MXWorldImpl::tReplicationRecord* MXWorldImpl::GetReplicationRecord(uint16_t id) const
{
    return id < m_aRecords.size() ? &m_aRecords[id] : nullptr;
}

void MXWorldImpl::RemoveFromIdMaps(MXActorEntry* entry, uint16_t id)
{
    for (auto& [peer, state] : m_aPeers)
    {
        auto it = state->m_IdMap.find(id);
        if (it != state->m_IdMap.end() && it->second == entry)
            it->second = nullptr;
    }
}

void MXWorldImpl::ForgetSentRecords(uint16_t id)
{
    if (id < m_aRecords.size())
        m_aRecords[id].m_State = tNetworkUpdate_ActorState();
    for (size_t i = 1; i < m_aPeers.size(); ++i)
        m_aPeers[i].second->m_MissedRecords.erase(id);
}

// ---------------------------------------------------------------------------------------------------
// Sending

void MXWorldImpl::WriteBuildState(MXActorEntry* actor, tNetworkBuild_ActorState& state, bool reannounced)
{
    state = tNetworkBuild_ActorState();
    state.m_usActorNetworkId = actor->m_usNetworkId;
    state.m_bReannounced = reannounced;
    for (MXActorComponentCode* component : actor->GetComponents())
    {
        MXReflectedDataType* type =
            MXReflectionInterface::GetInstance()->FindDataType(component->GetType()->m_strName.c_str());
        const uint16_t index = type ? type->GetNetworkTypeIndex() : 0xFFFF;
        if (index == 0xFFFF)
            continue;
        state.m_ausComponentTable.push_back(index);
        component->WriteNetworkBuild(state);
    }
}

void MXWorldImpl::QueueBuildStateToPeers(MXActorEntry* actor, bool reannounced)
{
    if (!m_pSession || m_aPeers.size() < 2 || actor->m_usNetworkId == MXActorEntry::kNoNetworkId)
        return;
    tNetworkBuild_ActorState state;
    WriteBuildState(actor, state, reannounced);
    for (size_t i = 1; i < m_aPeers.size(); ++i)
        m_aPeers[i].second->m_aPendingBuildStates.push_back(state);
}

void MXWorldImpl::SendInitialWorldState(MXPlatformNetworkPlayerHandle* peer)
{
    if (!m_pSession)
        return;
    MXNetworkMessage_S2P_InitialWorldState message;
    message.m_pWorld = m_pWorldData;
    std::vector<std::pair<MXReflectedDataType*, void*>> snapshots;
    for (MXWorldCode* code : m_apWorldCodes)
        code->CollectInitialWorldState(snapshots);
    for (const auto& [type, data] : snapshots)
    {
        MXNetworkMessage_S2P_InitialWorldState_WorldCodeEntry& entry = message.m_aWorldCode.emplace_back();
        entry.m_pDataType = type;
        entry.m_pData = data;
    }
    m_pSession->SendDatagram(peer, &message, MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType(),
                             kSendReliable);
    ReplicationDestroySnapshots(message);
}

void MXWorldImpl::SendWorldDestroyed()
{
    // The clients' replicas and world state were the host's world's: they go with it.
    if (!m_pSession || !m_pSession->IsHost())
        return;
    MXNetworkMessage_S2P_WorldDestroyed destroyed;
    m_pSession->SendDatagram(nullptr, &destroyed, MXNetworkMessage_S2P_WorldDestroyed::GetReflectedDataType(),
                             kSendReliable);
}

void MXWorldImpl::NetworkSync(float dt)
{
    m_bNetworkUpdateSent = false;
    // A joiner announces nothing before the host's world state: its actors from before the session hold
    // ids of no block of its own, and that world is about to be rebuilt as the host's.
    if (m_bClientWorld && !m_bWorldStateReady)
        return;
    // Relevance: what the camera sees, with a margin. Without a camera world code, or before its camera has
    // a view, nothing is cut.
    const auto* camera =
        static_cast<const MXWorldComponent_Camera*>(GetWorldCode(*MXWorldComponent_Camera::GetStaticType()));
    const tFrustum* view = camera && camera->HasFrustum() ? &camera->GetFrustum() : nullptr;
    m_apRelevant.clear();
    for (MXActorEntry* actor : m_apAwakeActors)
    {
        if (actor->m_eNetworkMode != ACTOR_NETWORK_AUTHORITY ||
            actor->m_usNetworkId == MXActorEntry::kNoNetworkId || actor->m_bDestructionQueued ||
            !IsInsideActiveWindows(actor))
            continue;
        if (view && !actor->m_bAlwaysRelevant && !ReplicationInView(*view, *actor))
            continue;
        if (actor->m_uiReplicationPass != m_ulReplicationPass)
        {
            for (MXActorCode* code : actor->GetActorCodes())
                code->RefreshEffects();
            QueueBuildStateToPeers(actor, true);
            // A peer may build its replica anew from the announcement, with an empty record: a diff against
            // what an earlier replica had would leave it what it never got (an unmoved actor at the origin).
            ForgetSentRecords(actor->m_usNetworkId);
        }
        actor->m_uiReplicationPass = m_ulReplicationPass + 1;
        m_apRelevant.push_back(actor);
    }
    ++m_ulReplicationPass;

    bool updatesDue = false;
    for (size_t i = 1; i < m_aPeers.size(); ++i)
    {
        tPeerState& peer = *m_aPeers[i].second;
        peer.m_fSinceHeartbeat += dt;
        peer.m_fSinceUpdateSent += dt;
        peer.m_fSinceSnapshot += dt;
        peer.m_fSinceUpdateReceived += dt;
        updatesDue |= peer.m_fSinceUpdateSent > kNetworkUpdateInterval;
        // As the sending decides it: due, heard from within the second, and the last frame seen.
        peer.m_bTakesRound = peer.m_fSinceUpdateSent >= kNetworkUpdateInterval &&
                             peer.m_fSinceHeartbeat < 1.0f &&
                             peer.m_ulAcknowledgedFrame >= peer.m_ulFrameCounter;
        if (peer.m_fSinceSnapshot >= kNetworkUpdateInterval &&
            (!peer.m_aPendingBuildStates.empty() || !peer.m_ausPendingDestroyed.empty()))
        {
            SendKeyframes(m_aPeers[i].first, peer.m_aPendingBuildStates, peer.m_ausPendingDestroyed, 0);
            peer.m_aPendingBuildStates.clear();
            peer.m_ausPendingDestroyed.clear();
        }
    }
    if (!updatesDue)
        return;
    m_bNetworkUpdateSent = true;
    BuildUpdateBatches(m_apRelevant, dt);
    SendUpdates();
}

namespace
{
void ReplicationAppendUpdate(std::vector<MXNetworkMessage_UpdateWorldState>& batches,
                             const tNetworkUpdate_ActorState& update)
{
    if (batches.empty() ||
        batches.back().m_aUpdateActors.size() >= MXNetworkMessage_UpdateWorldState::kMaxUpdates)
        batches.emplace_back();
    batches.back().m_aUpdateActors.push_back(update);
}
} // namespace

void MXWorldImpl::BuildUpdateBatches(const std::vector<MXActorEntry*>& relevant, float dt)
{
    m_ausActiveIds.clear();
    m_aCurrentBuildStates.resize(relevant.size());
    m_aUpdateBatches.clear();
    // The shared records are what every peer that takes each round has. A peer that misses this round keeps
    // its own copy of each record the round changes; one that takes it with such copies gets batches of
    // its own. Peers in step (the usual case) cost nothing more.
    m_apMissingPeers.clear();
    m_apOwnBatchPeers.clear();
    for (size_t i = 1; i < m_aPeers.size(); ++i)
    {
        tPeerState& peer = *m_aPeers[i].second;
        peer.m_aOwnBatches.clear();
        peer.m_bOwnBatches = peer.m_bTakesRound && !peer.m_MissedRecords.empty();
        if (!peer.m_bTakesRound)
            m_apMissingPeers.push_back(&peer);
        else if (peer.m_bOwnBatches)
            m_apOwnBatchPeers.push_back(&peer);
    }
    size_t built = 0;
    for (MXActorEntry* actor : relevant)
    {
        const uint16_t id = actor->m_usNetworkId;
        m_ausActiveIds.push_back(id);
        WriteBuildState(actor, m_aCurrentBuildStates[built++], false);

        tNetworkUpdate_ActorState update;
        update.m_usActorNetworkId = id;
        if (actor->m_pParent)
            update.m_ucFlags |= tNetworkUpdate_ActorState::kAttachedFlag;
        for (MXActorComponentCode* component : actor->GetComponents())
            component->WriteNetworkUpdate(update);

        tReplicationRecord& record = m_aRecords[id];
        tNetworkUpdate_ActorState sent;
        bool send;
        if (record.m_State.m_fKeyframeCountdown <= 0.0f || record.m_State.m_usActorNetworkId != id)
        {
            sent = update;
            sent.m_ulDirtyMask = 0xFFFFFFFFu;
            update.m_fKeyframeCountdown =
                2.0f + MXRandomGeneratorCRT::GetProgramInstance().GetRandom(0.0f, 1.0f);
            send = true;
        }
        else
        {
            update.m_fKeyframeCountdown = record.m_State.m_fKeyframeCountdown - dt;
            send = ReplicationCopyChanged(update, record.m_State, sent);
            sent.m_usActorNetworkId = id;
        }
        for (tPeerState* peer : m_apOwnBatchPeers)
        {
            auto missed = peer->m_MissedRecords.find(id);
            if (missed == peer->m_MissedRecords.end())
            {
                if (send)
                    ReplicationAppendUpdate(peer->m_aOwnBatches, sent);
                continue;
            }
            tNetworkUpdate_ActorState own;
            bool ownSend = true;
            if (sent.m_ulDirtyMask == 0xFFFFFFFFu || missed->second.m_usActorNetworkId != id)
            {
                own = update;
                own.m_ulDirtyMask = 0xFFFFFFFFu;
            }
            else
            {
                ownSend = ReplicationCopyChanged(update, missed->second, own);
                own.m_usActorNetworkId = id;
            }
            peer->m_MissedRecords.erase(missed);
            if (ownSend)
                ReplicationAppendUpdate(peer->m_aOwnBatches, own);
        }
        // The first record a missing peer misses is the last it got: kept until it takes a round again.
        if (send)
            for (tPeerState* peer : m_apMissingPeers)
                peer->m_MissedRecords.try_emplace(id, record.m_State);
        record.m_vCurrentPosition = ReplicationDecodePosition(update.m_transform);
        record.m_State = update;
        if (send)
            ReplicationAppendUpdate(m_aUpdateBatches, sent);
    }
    m_aCurrentBuildStates.resize(built);
}

void MXWorldImpl::SendUpdates()
{
    for (size_t i = 1; i < m_aPeers.size(); ++i)
    {
        MXPlatformNetworkPlayerHandle* handle = m_aPeers[i].first;
        tPeerState& peer = *m_aPeers[i].second;
        if (peer.m_fSinceUpdateSent < kNetworkUpdateInterval)
            continue;
        MXNetworkMessage_S2P_Heartbeat heartbeat;
        heartbeat.m_ulFrameIndex = peer.m_ulHighestFrameIndex;
        m_pSession->SendDatagram(handle, &heartbeat, MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType(),
                                 kSendHeartbeat);
        if (peer.m_fSinceSnapshot >= kKeyframeInterval && peer.m_fSinceHeartbeat <= 1.0f)
        {
            peer.m_fSinceSnapshot = 0.0f;
            MXNetworkMessage_Keyframe_UpdateWorldStateSnapshot snapshot;
            for (const uint16_t id : m_ausActiveIds)
                snapshot.m_ausActiveActors.push_back(id);
            snapshot.m_ulFrameIndex = peer.m_ulFrameCounter;
            m_pSession->SendDatagram(
                handle, &snapshot, MXNetworkMessage_Keyframe_UpdateWorldStateSnapshot::GetReflectedDataType(),
                kSendHeartbeat);
            SendKeyframes(handle, m_aCurrentBuildStates, peer.m_ausPendingDestroyed, peer.m_ulFrameCounter);
            peer.m_aPendingBuildStates.clear();
            peer.m_ausPendingDestroyed.clear();
        }
        if (peer.m_fSinceHeartbeat >= 1.0f)
            continue;
        peer.m_fSinceUpdateSent = 0.0f;
        std::vector<MXNetworkMessage_UpdateWorldState>& batches =
            peer.m_bOwnBatches ? peer.m_aOwnBatches : m_aUpdateBatches;
        if (!peer.m_bTakesRound || batches.empty())
            continue;
        ++peer.m_ulFrameCounter;
        for (size_t b = 0; b < batches.size(); ++b)
        {
            MXNetworkMessage_UpdateWorldState& batch = batches[b];
            batch.m_bIsLastUpdate = b + 1 == batches.size();
            batch.m_ulFrameIndex = peer.m_ulFrameCounter;
            m_pSession->SendDatagram(handle, &batch,
                                     MXNetworkMessage_UpdateWorldState::GetReflectedDataType(), kSendUpdate);
        }
    }
}

void MXWorldImpl::SendKeyframes(MXPlatformNetworkPlayerHandle* peer,
                                const std::vector<tNetworkBuild_ActorState>& states,
                                const std::vector<uint16_t>& destroyed, uint32_t frameIndex)
{
    MXNetworkMessage_Keyframe_UpdateWorldState message;
    message.m_ulFrameIndex = frameIndex;
    const auto flush = [&]()
    {
        m_pSession->SendDatagram(peer, &message,
                                 MXNetworkMessage_Keyframe_UpdateWorldState::GetReflectedDataType(),
                                 kSendHeartbeat);
        message.m_aActiveActors.clear();
        message.m_ausDeletedActors.clear();
    };
    size_t s = 0;
    size_t d = 0;
    while (s < states.size() || d < destroyed.size())
    {
        if (s < states.size())
            message.m_aActiveActors.push_back(states[s++]);
        if (d < destroyed.size())
            message.m_ausDeletedActors.push_back(destroyed[d++]);
        if (message.m_aActiveActors.size() >= MXNetworkMessage_Keyframe_UpdateWorldState::kMaxBuildStates ||
            message.m_ausDeletedActors.size() >= MXNetworkMessage_Keyframe_UpdateWorldState::kMaxDeletedIds)
            flush();
    }
    if (!message.m_aActiveActors.empty() || !message.m_ausDeletedActors.empty())
        flush();
}

// ---------------------------------------------------------------------------------------------------
// Receiving

void MXWorldImpl::OnNetworkDatagram(MXPlatformNetworkPlayerHandle* sender, void* object,
                                    MXReflectedDataType* type)
{
    // The session's own join and drop notices carry no object.
    if (!m_pSession || !type || !sender ||
        (!object && type != MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType() &&
         type != MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType()))
        return;
    MXPlatformNetworkPlayerHandle* host = m_pSession->GetHostPlayer();
    if (type == MXWorldDatagram_P2S_RequestInitialWorldState::GetReflectedDataType())
    {
        if (m_pSession->IsHost())
            SendInitialWorldState(sender);
    }
    else if (type == MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType())
    {
        SelectPeer(sender);
        SelectNullPeer();
        if (m_pSession->IsHost())
            SendInitialWorldState(sender);
        ResetReplicationMarks();
        MXWorldDatagram_P2S_RequestInitialWorldState request;
        m_pSession->SendDatagram(sender, &request,
                                 MXWorldDatagram_P2S_RequestInitialWorldState::GetReflectedDataType(),
                                 kSendReliable);
    }
    else if (type == MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType())
    {
        auto* message = static_cast<MXNetworkMessage_S2P_InitialWorldState*>(object);
        // Only the host's world state is ours to take; a client's own world is never replaced by a peer.
        if (m_pSession->IsHost() || !sender || sender != host)
        {
            ReplicationDestroySnapshots(*message);
            return;
        }
        const bool firstState = !m_bWorldStateReady;
        // The host may answer both our request and the join with the same state: taken twice, the world's
        // codes would reseed what they already built from the first.
        if (!firstState && (!message->m_pWorld || message->m_pWorld == m_pWorldData))
        {
            ReplicationDestroySnapshots(*message);
            return;
        }
        SelectPeer(sender);
        SelectNullPeer();
        m_bWorldStateReady = true;
        // The session has placed us by now: what we make from here on takes ids from our own block.
        ResetNetworkActorIds();
        // The host's world is built again as a client's: its replicated actors come from the host. Another
        // world brings its own codes, and they, not the old world's, take the host's snapshots.
        const bool rebuild = message->m_pWorld && (firstState || message->m_pWorld != m_pWorldData);
        if (rebuild)
        {
            ClearReplicatedWorld();
            m_bWorldStateReady = true;
            if (message->m_pWorld != m_pWorldData)
            {
                m_pWorldData = message->m_pWorld;
                ReplaceWorldDataCodes();
            }
        }
        for (MXWorldCode* code : m_apWorldCodes)
            code->OnReceiveInitialWorldFromServer(message);
        ReplicationDestroySnapshots(*message);
        if (rebuild)
        {
            Populate();
            // The rebuild forgot every peer: the host is heard again at once, so that our heartbeats tell it
            // that we are here.
            SelectPeer(sender);
            SelectNullPeer();
        }
    }
    else if (type == MXNetworkMessage_S2P_WorldDestroyed::GetReflectedDataType())
    {
        if (m_pSession->IsHost() || !sender || sender != host)
            return;
        for (MXWorldCode* code : m_apWorldCodes)
            code->OnWorldDestroyed();
        ClearReplicatedWorld();
    }
    else if (type == MXNetworkMessage_Keyframe_UpdateWorldState::GetReflectedDataType())
        ReceiveKeyframe(sender, *static_cast<MXNetworkMessage_Keyframe_UpdateWorldState*>(object));
    else if (type == MXNetworkMessage_Keyframe_UpdateWorldStateSnapshot::GetReflectedDataType())
        ReceiveSnapshot(sender, *static_cast<MXNetworkMessage_Keyframe_UpdateWorldStateSnapshot*>(object));
    else if (type == MXNetworkMessage_UpdateWorldState::GetReflectedDataType())
        ReceiveUpdates(sender, *static_cast<MXNetworkMessage_UpdateWorldState*>(object));
    else if (type == MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType())
        DropPeer(sender);
    else if (type == MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType())
    {
        tPeerState& peer = SelectPeer(sender);
        peer.m_fLastHeartbeatGap = peer.m_fSinceHeartbeat;
        peer.m_fSinceHeartbeat = 0.0f;
        peer.m_ulAcknowledgedFrame = std::max(
            peer.m_ulAcknowledgedFrame, static_cast<MXNetworkMessage_S2P_Heartbeat*>(object)->m_ulFrameIndex);
        SelectNullPeer();
        MXNetworkMessage_P2P_Heartbeat_Discovery answer;
        m_pSession->SendDatagram(
            nullptr, &answer, MXNetworkMessage_P2P_Heartbeat_Discovery::GetReflectedDataType(), kSendUpdate);
    }
    else if (type == MXNetworkMessage_P2P_Heartbeat_Discovery::GetReflectedDataType())
    {
        SelectPeer(sender);
        SelectNullPeer();
    }
}

MXActorEntry* MXWorldImpl::BuildReplica(MXPlatformNetworkPlayerHandle* sender,
                                        const tNetworkBuild_ActorState& told)
{
    // A trigger larger than any of the data's would let the owner's replica touch what it never reaches.
    const tNetworkBuild_ActorState* built = &told;
    tNetworkBuild_ActorState held;
    if (told.m_bHasTrigger)
    {
        const tLargestTrigger largest = ReplicationLargestTrigger();
        bool larger = !(told.m_fTriggerRadius <= largest.m_fRadius);
        if (larger)
        {
            held = told;
            held.m_fTriggerRadius = std::isfinite(told.m_fTriggerRadius)
                                        ? std::clamp(told.m_fTriggerRadius, 0.0f, largest.m_fRadius)
                                        : 0.0f;
        }
        for (uint16_t tNetworkBuild_ActorState::*half :
             {&tNetworkBuild_ActorState::m_usTriggerBoxMinX, &tNetworkBuild_ActorState::m_usTriggerBoxMinY,
              &tNetworkBuild_ActorState::m_usTriggerBoxMinZ, &tNetworkBuild_ActorState::m_usTriggerBoxMaxX,
              &tNetworkBuild_ActorState::m_usTriggerBoxMaxY, &tNetworkBuild_ActorState::m_usTriggerBoxMaxZ})
        {
            uint16_t value = told.*half;
            if (!ReplicationHoldHalf(value, largest.m_fExtent))
                continue;
            if (!larger)
                held = told;
            larger = true;
            held.*half = value;
        }
        if (larger)
        {
            built = &held;
            const std::string text = MXStringFormat(
                "Peer %s built actor %u with a trigger larger than any actor's (radius %g, box coordinates "
                "up "
                "to %g): held to that size",
                sender ? sender->GetName().c_str() : "?", static_cast<uint32_t>(told.m_usActorNetworkId),
                static_cast<double>(largest.m_fRadius), static_cast<double>(largest.m_fExtent));
            if (m_pSession)
                m_pSession->WarnPeer(sender, "replica trigger", text);
            else
                MXWarning("%s", text.c_str());
        }
    }
    const tNetworkBuild_ActorState& state = *built;
    auto* replica = new MXActorEntry(this, state);
    SelectPeer(sender);
    AddActorEntry(replica);
    SelectNullPeer();
    replica->m_iLastKeyframe = static_cast<int32_t>(m_ulUpdateCounter);
    // The replica stands where its build state puts it until its first update.
    tReplicationRecord& record = m_aRecords[state.m_usActorNetworkId];
    record = tReplicationRecord();
    // A first update that is a diff (its sender took us for a peer with an older replica) finds the
    // build state's place for the transform it leaves out, not the origin.
    record.m_State.m_transform = state.m_transform;
    record.m_vCurrentPosition = record.m_vStartPosition = record.m_vTargetPosition = replica->m_vPosition;
    record.m_qCurrentRotation = record.m_qStartRotation = record.m_qTargetRotation =
        ReplicationDecodeRotation(state.m_transform);
    return replica;
}

void MXWorldImpl::ReceiveKeyframe(MXPlatformNetworkPlayerHandle* sender,
                                  const MXNetworkMessage_Keyframe_UpdateWorldState& message)
{
    tPeerState& peer = SelectPeer(sender);
    SelectNullPeer();
    peer.m_ulHighestFrameIndex = std::max(peer.m_ulHighestFrameIndex, message.m_ulFrameIndex);
    for (const tNetworkBuild_ActorState& state : message.m_aActiveActors)
    {
        const uint16_t id = state.m_usActorNetworkId;
        // Ids outside the sender's block would take over another peer's (or our own) records.
        if (!IsPeerNetworkId(sender, id))
        {
            MXWarning("A keyframe names actor id %u outside its sender's id block: ignored", id);
            continue;
        }
        auto it = peer.m_IdMap.find(id);
        if (it != peer.m_IdMap.end() && it->second)
        {
            it->second->m_iLastKeyframe = static_cast<int32_t>(m_ulUpdateCounter);
            continue;
        }
        if (GetActorByNetworkId(id))
            continue;
        BuildReplica(sender, state);
    }
    for (const uint16_t id : message.m_ausDeletedActors)
    {
        auto it = peer.m_IdMap.find(id);
        if (it == peer.m_IdMap.end() || !it->second)
            continue;
        QueueActorDestruction(it->second);
        it->second = nullptr;
    }
}

void MXWorldImpl::ReceiveSnapshot(MXPlatformNetworkPlayerHandle* sender,
                                  const MXNetworkMessage_Keyframe_UpdateWorldStateSnapshot& message)
{
    tPeerState& peer = SelectPeer(sender);
    SelectNullPeer();
    peer.m_ulHighestFrameIndex = std::max(peer.m_ulHighestFrameIndex, message.m_ulFrameIndex);
    if (message.m_ulFrameIndex != peer.m_ulHighestFrameIndex)
        return;
    for (auto& [id, actor] : peer.m_IdMap)
    {
        if (!actor || actor->m_eNetworkMode == ACTOR_NETWORK_LOCAL ||
            actor->m_eNetworkMode == ACTOR_NETWORK_EFFECT_NETWORKED ||
            actor->m_eNetworkMode == ACTOR_NETWORK_EFFECT_LOCAL)
            continue;
        if (std::find(message.m_ausActiveActors.begin(), message.m_ausActiveActors.end(), id) !=
            message.m_ausActiveActors.end())
            continue;
        QueueActorDestruction(actor);
        actor = nullptr;
    }
}

void MXWorldImpl::ReceiveUpdates(MXPlatformNetworkPlayerHandle* sender,
                                 const MXNetworkMessage_UpdateWorldState& message)
{
    tPeerState& peer = SelectPeer(sender);
    SelectNullPeer();
    peer.m_ulHighestFrameIndex = std::max(peer.m_ulHighestFrameIndex, message.m_ulFrameIndex);
    MXReflectedDataType* type = tNetworkUpdate_ActorState::GetReflectedDataType();
    for (const tNetworkUpdate_ActorState& received : message.m_aUpdateActors)
    {
        const uint16_t id = received.m_usActorNetworkId;
        if (id >= m_aRecords.size())
            continue;
        auto it = peer.m_IdMap.find(id);
        if (it == peer.m_IdMap.end() || !it->second)
            continue;
        tReplicationRecord& record = m_aRecords[id];
        const tReplicationRecord previous = record;
        tNetworkUpdate_ActorState update = received;
        // Members the sender left out are unchanged since the last record; strings never are.
        for (const MXReflectedPrimitive* member : type->GetMembers())
            if (member->m_iDirtyIndex >= 0 && !((update.m_ulDirtyMask >> member->m_iDirtyIndex) & 1u) &&
                member->m_eType != REFLECTED_STRING)
                ReplicationCopyMember(update, record.m_State, *member);

        const MXVector3 position = ReplicationDecodePosition(update.m_transform);
        const MXQuaternion rotation = ReplicationDecodeRotation(update.m_transform);
        const MXVector3 animation = ReplicationDecodeAnimation(update.m_animationData);
        const float distanceSquared = (position - previous.m_vCurrentPosition).LengthSquared();
        record.m_State = update;
        if (!ReplicationHasParent(update.m_usAttachParent) &&
            (previous.m_State.m_usActorNetworkId != id || distanceSquared > kSnapDistanceSquared))
        {
            record.m_vStartPosition = record.m_vTargetPosition = record.m_vCurrentPosition = position;
            record.m_qStartRotation = record.m_qTargetRotation = record.m_qCurrentRotation = rotation;
            record.m_vStartAnimation = record.m_vTargetAnimation = record.m_vCurrentAnimation = animation;
            record.m_fTimer = 0.0f;
            record.m_fDuration = 1.0f;
            continue;
        }
        record.m_vStartPosition = previous.m_vCurrentPosition;
        record.m_qStartRotation = previous.m_qCurrentRotation;
        record.m_vStartAnimation = previous.m_vCurrentAnimation;
        record.m_vCurrentPosition = previous.m_vCurrentPosition;
        record.m_qCurrentRotation = previous.m_qCurrentRotation;
        record.m_vTargetPosition = position;
        record.m_qTargetRotation = rotation;
        record.m_vTargetAnimation = animation;
        record.m_vLocalPosition = previous.m_vLocalPosition;
        record.m_fDuration = record.m_fTimer = 2.0f * peer.m_fSinceUpdateReceived + 0.001f;
        if (ReplicationHasParent(update.m_usAttachParent))
        {
            MXActorEntry* parent = GetActorByNetworkId(update.m_usAttachParent);
            if (record.m_vLocalPosition.LengthSquared() != 0.0f)
                record.m_vStartPosition = record.m_vCurrentPosition = record.m_vLocalPosition;
            else if (parent)
                record.m_vStartPosition = record.m_vCurrentPosition =
                    previous.m_vCurrentPosition - ReplicationBoundsCentre(parent->GetBounds());
        }
    }
    if (message.m_bIsLastUpdate)
        peer.m_fSinceUpdateReceived = 0.0f;
}

void MXWorldImpl::DropPeer(MXPlatformNetworkPlayerHandle* sender)
{
    // The null peer is this one: a drop naming it changes nothing.
    for (size_t i = 1; i < m_aPeers.size(); ++i)
    {
        if (m_aPeers[i].first != sender)
            continue;
        for (auto& [id, actor] : m_aPeers[i].second->m_IdMap)
            if (actor)
                QueueActorDestruction(actor);
        // The entry goes, not just its state: later loops over the peers must not meet an empty one.
        m_aPeers.erase(m_aPeers.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    SelectNullPeer();
}

void MXWorldImpl::ClearReplicatedWorld()
{
    // The last frame's scheduling job may still read the actors on a worker.
    WaitForSchedulingJob();
    for (uint32_t window = 0; window < kWindowBits; ++window)
        m_aapHibernationBuckets[window].clear();
    // All torn down before any is freed, as when the world goes.
    for (MXActorEntry* entry : m_apAllActors)
        entry->Teardown();
    for (MXActorEntry* entry : m_apAllActors)
        delete entry;
    m_apAllActors.clear();
    m_apAwakeActors.clear();
    m_apInputList.clear();
    m_apDestructionQueue.clear();
    m_iActorCount = 0;
    m_iNetworkedActorCount = 0;
    m_aPeers.clear();
    m_aPeers.emplace_back(nullptr, std::make_unique<tPeerState>());
    SelectNullPeer();
    m_usNetworkIdCounter = 0;
    m_bWorldStateReady = false;
    for (tReplicationRecord& record : m_aRecords)
        record = tReplicationRecord();
}

bool MXWorldImpl::IsRidingReplica(const MXActorEntry* actor) const
{
    const uint16_t id = actor->m_usNetworkId;
    return id < m_aRecords.size() && m_aRecords[id].m_State.m_usActorNetworkId == id &&
           ReplicationHasParent(m_aRecords[id].m_State.m_usAttachParent);
}

void MXWorldImpl::AdvanceReplica(MXActorEntry* actor, float dt)
{
    const uint16_t id = actor->m_usNetworkId;
    if (id < m_aRecords.size() && m_aRecords[id].m_State.m_usActorNetworkId == id)
    {
        InterpolateReplica(actor, dt);
        tNetworkUpdate_InterpolatedState state;
        state.m_State = m_aRecords[id].m_State;
        state.m_vPosition = m_aRecords[id].m_vCurrentPosition;
        state.m_qRotation = m_aRecords[id].m_qCurrentRotation;
        state.m_vVelocity = m_aRecords[id].m_vVelocity;
        for (MXActorComponentCode* component : actor->GetComponents())
            component->ReadNetworkUpdate(state);
    }
    if (!actor->m_pParent)
        actor->UpdateComponents(static_cast<float>(actor->m_uiFramesSinceUpdate) * dt);
    actor->m_uiFramesSinceUpdate = 0;
}

void MXWorldImpl::InterpolateReplica(MXActorEntry* actor, float dt)
{
    // The velocity divides by the step: a paused or stepped-back clock moves nothing.
    if (!(dt > 0.0f))
        return;
    tReplicationRecord& record = m_aRecords[actor->m_usNetworkId];
    record.m_fTimer = std::clamp(record.m_fTimer - dt, 0.0f, record.m_fDuration);
    const float e = record.m_fDuration > 0.0f ? 1.0f - record.m_fTimer / record.m_fDuration : 0.0f;
    const MXVector3 previous = record.m_vCurrentPosition;
    record.m_vCurrentPosition =
        record.m_vStartPosition + (record.m_vTargetPosition - record.m_vStartPosition) * e;
    MXQuaternion::Slerp(record.m_qCurrentRotation, record.m_qStartRotation, record.m_qTargetRotation, e);
    record.m_vCurrentAnimation =
        record.m_vStartAnimation + (record.m_vTargetAnimation - record.m_vStartAnimation) * e;
    const uint16_t parentId = record.m_State.m_usAttachParent;
    if (parentId != 0xFFFF)
        if (MXActorEntry* parent = GetActorByNetworkId(parentId))
        {
            record.m_vLocalPosition = record.m_vCurrentPosition;
            record.m_vCurrentPosition =
                record.m_vCurrentPosition + ReplicationBoundsCentre(parent->GetBounds());
        }
    record.m_vVelocity = (record.m_vCurrentPosition - previous) * (1.0f / dt);
    if (!IsInsideActiveWindows(actor))
        actor->SetPosition(record.m_vCurrentPosition, false);
    if (!(record.m_State.m_ucFlags & tNetworkUpdate_ActorState::kAttachedFlag) && actor->m_pParent)
    {
        const MXMatrix4x4 identity;
        actor->SetParent(nullptr, nullptr, nullptr, true, &identity);
    }
}
