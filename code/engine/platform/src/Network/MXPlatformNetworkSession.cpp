/*
 * Runs one LAN lobby session: reflected objects become framed datagrams sent by worker jobs, and
 * members' packets become objects again for registered receivers. A join goes from the host's
 * handshake and the joiner's answer to the host's type names, its type entries closed by an empty
 * one, and the joiner's ready message; a joiner's ordinary data waits for that table.
 * UpdateWithDelta first gets queued sends out, then checks for silent peers and reads what came
 * in. Peer handles move between a live and a dropped list, and the destructor frees both.
 */
#include "Platform/MXPlatformNetworkSession.h"

#include "Foundation/MXError.h"
#include "Foundation/MXRandom.h"
#include "Foundation/MXStringFormat.h"
#include "Framework/MXFramework.h"
#include "Framework/MXTime.h"
#include "IO/MXIOStream_Memory.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "JobSystem/MXJob.h"
#include "JobSystem/MXJobSystem.h"
#include "MXPlatformLists.h"
#include "Platform/MXPlatformNetworkPacket.h"
#include "Platform/MXPlatformServiceMatchmaking.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXNetworkTypeTable.h"
#include "Reflection/MXReflectionInterface.h"
#include "TypeManager/MXReachCounter.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <strings.h>
#include <sys/random.h>

MX_IMPLEMENT_REFLECTED_TYPE(MXNetworkMessage_S2P_Player_Joined, declaration)
{
    // BuildNetworkTypeTables collects types by this attribute, and ResolveTypes refuses a host's
    // type that lacks it here.
    declaration.TypeAttribute<MXAttribute_Network>();
}
MX_IMPLEMENT_REFLECTED_TYPE(MXNetworkMessage_S2P_Player_Dropped, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
}
// This type and tNetworkRelevantTypeInfo carry no network attribute: they travel nested inside
// tServerTypeInfoPacket and so need no entry of their own in the type table.
MX_IMPLEMENT_REFLECTED_TYPE(tNetworkRelevantXRef, declaration)
{
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_guid);
    MX_MEMBER(declaration, m_ulServerId);
}
MX_IMPLEMENT_REFLECTED_TYPE(tNetworkRelevantTypeInfo, declaration)
{
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_aXRef);
}
// It declares no members because the answer and the offer matter only through the packet header,
// which carries the control flag and the authentication id.
MX_IMPLEMENT_REFLECTED_TYPE(tHandshake, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
}
MX_IMPLEMENT_REFLECTED_TYPE(tServerInfoPacket, declaration)
{
    MX_MEMBER(declaration, m_strNetworkRelevantTypes);
    declaration.TypeAttribute<MXAttribute_Network>();
}
MX_IMPLEMENT_REFLECTED_TYPE(tServerTypeInfoPacket, declaration)
{
    MX_MEMBER(declaration, m_aNetworkRelevantTypes);
    declaration.TypeAttribute<MXAttribute_Network>();
}
MX_IMPLEMENT_REFLECTED_TYPE(tPlayerReadyToJoin, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
}
MX_IMPLEMENT_REFLECTED_TYPE(tServerCreatedLobby, declaration)
{
    MX_MEMBER(declaration, m_uqLobbyId);
    declaration.TypeAttribute<MXAttribute_Network>();
}
MX_IMPLEMENT_REFLECTED_TYPE(tDroppedPlayer, declaration)
{
    MX_MEMBER(declaration, m_uqPlayerId);
    declaration.TypeAttribute<MXAttribute_Network>();
}
MX_IMPLEMENT_REFLECTED_TYPE(tSessionRestricted, declaration)
{
    MX_MEMBER(declaration, m_bRestricted);
    declaration.TypeAttribute<MXAttribute_Network>();
}

namespace
{
constexpr const char* kChannel = "PLATFORM_SERVICE";
constexpr int32_t kSendThreadHint = 9;
constexpr int32_t kReliable = 2;
constexpr float kHandshakeInterval = 1.0f;
// HandlePacket points here when a payload has length 0, so the code that follows gets a readable
// address and not one just past the packet's end.
constexpr uint8_t kEmptyPayload[1] = {0};

// One send: the header is filled on the caller's thread, compression and sending happen on the worker.
class MXNetworkSendJob_Lan final : public MXJob
{
public:
    const char* GetName() const override { return "MXNetworkSendJob_Lan"; }
    // Runs on a worker, or directly inside SendDatagram when there is no job system. The done flag
    // is stored last because the main thread drops its reference to a job once it sees the flag;
    // set earlier, the job could be let go while it is still sending.
    void Run() override
    {
        MXBuildNetworkPacket(m_aHeader, m_aPayload.data(), m_aPayload.size(), m_aPacket);
        for (const uint64_t target : m_auqTargets)
            m_pNetwork->SendP2PPacket(target, m_aPacket.data(), m_aPacket.size(), m_iKind);
        m_bDone.store(true, std::memory_order_seq_cst);
    }

    uint8_t m_aHeader[kNetworkPacketHeaderSize] = {};
    // The job owns copies of header and payload, so the object that was sent may change or go as
    // soon as SendDatagram returns.
    std::vector<uint8_t> m_aPayload;
    std::vector<uint8_t> m_aPacket;
    int32_t m_iKind = kReliable;
    // Ids rather than handles: the worker then never touches a peer that the main thread is moving
    // or deleting.
    std::vector<uint64_t> m_auqTargets;
    MXPlatformLanNetwork* m_pNetwork = nullptr;
    std::atomic<bool> m_bDone{false};
};

// Every queued send of every session; the main thread alone touches it.
std::vector<MXRefPtr<MXNetworkSendJob_Lan>>& InFlight()
{
    static std::vector<MXRefPtr<MXNetworkSendJob_Lan>> s_aJobs;
    return s_aJobs;
}

MXJobSystem* JobSystem()
{
    MXFramework* framework = MXFramework::GetInstance();
    return framework ? framework->GetJobSystem() : nullptr;
}

void WaitForSendGroups()
{
    // Groups 29 and 30 are the two that UpdateWithDelta switches between, so waiting for both
    // covers sends queued before and after the latest switch. Without a job system there is
    // nothing to wait for, since such sends have already run in the caller.
    if (MXJobSystem* jobs = JobSystem())
        jobs->WaitForGroups((1u << 29) | (1u << 30), nullptr, false);
}

// A new id for every session of the process, never the previous one.
uint8_t NextAuthenticationId()
{
    static MXRandomGeneratorCRT s_Random = []
    {
        uint32_t seed = 1;
        if (getrandom(&seed, sizeof(seed), 0) != sizeof(seed))
            seed = 1;
        return MXRandomGeneratorCRT(seed);
    }();
    static int32_t s_iPrevious = static_cast<int32_t>(s_Random.NextValue() % 255);
    int32_t id = 0;
    do
        id = static_cast<int32_t>(s_Random.NextValue() % 25);
    while (id == s_iPrevious);
    s_iPrevious = id;
    return static_cast<uint8_t>(id);
}

// Zero means ordinary data. tServerCreatedLobby, tDroppedPlayer and tSessionRestricted get zero
// too: they travel through the registered receivers, which is why the session registers itself for
// them.
uint8_t ControlFlag(MXReflectedDataType* type)
{
    if (type == tHandshake::GetReflectedDataType())
        return NETWORK_PACKET_HANDSHAKE;
    if (type == tServerInfoPacket::GetReflectedDataType())
        return NETWORK_PACKET_SERVER_INFO;
    if (type == tServerTypeInfoPacket::GetReflectedDataType())
        return NETWORK_PACKET_SERVER_TYPE_INFO;
    if (type == tPlayerReadyToJoin::GetReflectedDataType())
        return NETWORK_PACKET_READY_TO_JOIN;
    return 0;
}

void DestroyObject(MXReflectedDataType* type, void* object)
{
    // The object is known here only as void, so its own reflected type has to destroy it.
    if (type && object)
        type->GetObjectConstructor()->Destroy(object);
}

// A control record decoded as the named type whatever id the sender put first: the peers' tables may
// not agree yet while the handshake runs.
template <typename T> std::unique_ptr<T> DecodeControl(const uint8_t* payload, uint32_t length)
{
    // The record starts after a two-byte type id, so a shorter payload holds none and gives null,
    // which the callers treat as unreadable.
    if (length < 2)
        return nullptr;
    MXIOStream_Memory stream(const_cast<uint8_t*>(payload + 2), length - 2);
    void* object = MXReflectionInterface::GetInstance()->DeserializeNetwork(
        &stream, nullptr, T::GetReflectedDataType(), nullptr, false);
    return std::unique_ptr<T>(static_cast<T*>(object));
}
} // namespace

MXPlatformServices_NetworkPlayerHandle_Lan::MXPlatformServices_NetworkPlayerHandle_Lan(uint64_t id)
    : m_strName(std::to_string(id)), m_uqId(id)
{
}

MXPlatformNetworkSession::~MXPlatformNetworkSession()
{
    // Walks a copy, so a callback can remove itself while it is told. The derived session is
    // already torn down when this base destructor runs, so callbacks may compare the pointer but
    // must not use it as a live LAN session.
    const std::vector<MXPlatformNetworkSessionDestroyCallback*> callbacks = m_apDestroyCallbacks;
    for (MXPlatformNetworkSessionDestroyCallback* callback : callbacks)
        callback->OnNetworkSessionDestroyed(this);
}

void MXPlatformNetworkSession::AddDestroyCallback(MXPlatformNetworkSessionDestroyCallback* callback)
{
    m_apDestroyCallbacks.push_back(callback);
}

void MXPlatformNetworkSession::RemoveDestroyCallback(MXPlatformNetworkSessionDestroyCallback* callback)
{
    // Removes every occurrence, so a callback added twice is gone after one call.
    std::erase(m_apDestroyCallbacks, callback);
}

bool MXPlatformNetworkSession::WarnPeer(const MXPlatformNetworkPlayerHandle* peer, const std::string& cause,
                                        const std::string& text)
{
    // Bounded: a session has a handful of members and causes.
    constexpr size_t kMaxWarned = 512;
    const std::string name = peer ? peer->GetName() : std::string("?");
    // The size is tested before the insertion, so once 512 pairs are stored new causes stay silent
    // for all peers. A pair that is already known fails the insertion, which limits a peer that
    // keeps sending bad packets to one log line per cause. The key is the name, so a member that
    // reconnects under the same id is not warned about again.
    if (m_aWarnedPeerCauses.size() >= kMaxWarned || !m_aWarnedPeerCauses.emplace(name, cause).second)
        return false;
    MXWarning("%s", text.c_str());
    return true;
}

void MXPlatformNetworkSession::KickUser(void*)
{
    MXFatalOn("PLATFORM_SERVICE", "The method or operation is not implemented.");
}

void MXPlatformServices_NetworkSession_Lan::DeclarePacketTypes()
{
    static std::once_flag s_Once;
    // The names are printed once per process, while the type requests below run for each new
    // session.
    std::call_once(s_Once,
                   []
                   {
                       for (const char* name :
                            {"tServerInfoPacket", "tServerTypeInfoPacket", "tPlayerReadyToJoin", "tHandshake",
                             "tServerCreatedLobby", "tDroppedPlayer", "tSessionRestricted"})
                           std::printf("MXPlatformServices_Matchmaking_Lan::%s\n", name);
                       std::printf("tNetworkRelevantTypeInfo\ntNetworkRelevantXRef\n");
                       std::fflush(stdout);
                   });
    tServerInfoPacket::GetReflectedDataType();
    tServerTypeInfoPacket::GetReflectedDataType();
    tPlayerReadyToJoin::GetReflectedDataType();
    tHandshake::GetReflectedDataType();
    tServerCreatedLobby::GetReflectedDataType();
    tDroppedPlayer::GetReflectedDataType();
    tSessionRestricted::GetReflectedDataType();
    MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType();
    MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType();
}

MXPlatformServices_NetworkSession_Lan::MXPlatformServices_NetworkSession_Lan(
    uint64_t lobby, uint8_t isHost, uint32_t openLobbyType, MXPlatformLanNetwork* network,
    MXPlatformServices_Matchmaking_Lan* matchmaking)
    : m_uqLobbyId(lobby), m_ulOpenLobbyType(openLobbyType), m_pNetwork(network), m_pMatchmaking(matchmaking)
{
    m_pNetwork->AddListener(this);
    m_ucAuthId = NextAuthenticationId();
    const uint32_t limit = m_pNetwork->GetLobbyMemberLimit(lobby);
    // The local player is not among the peers, so a limit of 8 reserves 7. The zero test is needed
    // because the limit is unsigned: 0 - 1 would wrap and ask for over four billion entries.
    m_apPeers.reserve(limit > 0 ? limit - 1 : 0);
    // Must be known before the first PrefixOfMember call, which gives the host block 0 and leaves
    // it out when counting clients.
    m_uqHostId = m_pNetwork->GetLobbyOwner(lobby);
    const uint64_t localId = m_pNetwork->GetLocalUserId();
    m_pLocalPlayer = std::make_unique<MXPlatformServices_NetworkPlayerHandle_Lan>(localId);
    for (uint32_t index = 0; index < m_pNetwork->GetNumLobbyMembers(lobby); ++index)
    {
        const uint64_t member = m_pNetwork->GetLobbyMemberByIndex(lobby, index);
        if (member != localId)
        {
            m_apPeers.push_back(new MXPlatformServices_NetworkPlayerHandle_Lan(member));
            m_apPeers.back()->m_usNetworkIdPrefix = PrefixOfMember(member);
        }
    }
    m_pLocalPlayer->m_usNetworkIdPrefix = PrefixOfMember(localId);
    m_usNetworkIdBase = m_pLocalPlayer->m_usNetworkIdPrefix;
    m_aReceiveBuffer.reserve(kNetworkPacketReceiveBuffer);
    DeclarePacketTypes();
    if (isHost)
    {
        // Both packets must exist and m_bIsHost must be set before the tables are built, because
        // BuildNetworkTypeTables fills the packets only under those conditions.
        m_pServerInfo = std::make_unique<tServerInfoPacket>();
        m_pServerTypeInfo = std::make_unique<tServerTypeInfoPacket>();
        m_bIsHost = true;
        BuildNetworkTypeTables();
    }
    // On a joiner no registrations exist yet, so the first of these calls also builds the local
    // type tables. On a host they were built just above, and building them later would clear these
    // registrations.
    RegisterForNetworkDatagram(tServerCreatedLobby::GetReflectedDataType(), this);
    RegisterForNetworkDatagram(tDroppedPlayer::GetReflectedDataType(), this);
    RegisterForNetworkDatagram(tSessionRestricted::GetReflectedDataType(), this);
    // From here on the lobby's owner decides the role, not the caller's isHost.
    m_bIsHost = m_pNetwork->GetLobbyOwner(lobby) == localId;
    // A joiner learns the current restriction from the lobby's data; later changes reach it as
    // tSessionRestricted messages.
    if (!m_bIsHost)
        m_bRestricted = strcasecmp(m_pNetwork->GetLobbyData(lobby, "ID_JOIN_RESTRICTED").c_str(), "1") == 0;
}

MXPlatformServices_NetworkSession_Lan::~MXPlatformServices_NetworkSession_Lan()
{
    // Tells the host that this member goes. tDroppedPlayer is not a control type, so SendDatagram
    // discards it when the joiner never got the whole type table.
    if (!m_bIsHost)
    {
        tDroppedPlayer dropped;
        dropped.m_uqPlayerId = m_pLocalPlayer->m_uqId;
        SendDatagram(GetHostPlayer(), &dropped, tDroppedPlayer::GetReflectedDataType(), kReliable);
    }
    // The queued sends use the network: they leave before the lobby is left.
    WaitForSendGroups();
    // The jobs have handed their packets to the network by now, and the flush follows while the
    // lobby is still joined.
    m_pNetwork->Flush();
    for (auto* peer : m_apPeers)
        delete peer;
    for (auto* peer : m_apDroppedPeers)
        delete peer;
    m_apPeers.clear();
    m_apDroppedPeers.clear();
    m_pLocalPlayer.reset();
    m_pServerInfo.reset();
    m_pNetwork->LeaveLobby(m_uqLobbyId);
    m_pNetwork->RemoveListener(this);
    auto& inFlight = InFlight();
    // The list is shared by the sessions of the process, so finished jobs of other sessions go as
    // well and unfinished ones stay.
    std::erase_if(inFlight, [](const MXRefPtr<MXNetworkSendJob_Lan>& job) { return job->m_bDone.load(); });
}

// Looks at live peers only. A dropped member and the local player both give null, and HandlePacket
// ignores packets whose sender is null.
MXPlatformServices_NetworkPlayerHandle_Lan* MXPlatformServices_NetworkSession_Lan::FindPeer(uint64_t id)
{
    MXPlatformServices_NetworkPlayerHandle_Lan* found = nullptr;
    for (auto* peer : m_apPeers)
    {
        if (peer->m_uqId == id)
            found = peer;
    }
    return found;
}

// The local player comes first. The peers follow in list order, which DropPlayer changes when it
// swaps a leaving peer to the end.
void MXPlatformServices_NetworkSession_Lan::GetPlayers(std::vector<MXPlatformNetworkPlayerHandle*>& out)
{
    out.clear();
    out.push_back(m_pLocalPlayer.get());
    out.insert(out.end(), m_apPeers.begin(), m_apPeers.end());
}

// Derives a member's block of network ids from its place among the lobby's clients, the host not
// counted. There are (0x10000 - 0x4000) / 0x800 = 24 blocks; the third client has two before it
// and gets 0x4000 + 2 * 0x800 = 0x5000. A member that is not listed, or that comes after the 24th
// client, gets 0xFFFF, meaning no block. The result follows the present lobby order, so it can
// change when someone leaves; PrefixOf therefore keeps the first value it gets.
uint16_t MXPlatformServices_NetworkSession_Lan::PrefixOfMember(uint64_t id) const
{
    constexpr uint16_t kFirstClientPrefix = 0x4000;
    constexpr uint16_t kClientBlock = 0x800;
    constexpr uint32_t kClientBlocks = (0x10000 - kFirstClientPrefix) / kClientBlock;
    if (id == m_uqHostId)
        return 0;
    uint32_t clients = 0;
    for (uint32_t index = 0; index < m_pNetwork->GetNumLobbyMembers(m_uqLobbyId); ++index)
    {
        const uint64_t member = m_pNetwork->GetLobbyMemberByIndex(m_uqLobbyId, index);
        if (member == m_uqHostId)
            continue;
        if (member == id)
            return clients < kClientBlocks
                       ? static_cast<uint16_t>(kFirstClientPrefix + clients * kClientBlock)
                       : 0xFFFF;
        ++clients;
    }
    return 0xFFFF;
}

namespace
{
// Lobby data the host writes: one key per placed member, and a mark that it places members at all.
constexpr const char* kPrefixesPublished = "ID_SLOTS";
std::string PrefixKey(uint64_t id)
{
    return "ID_SLOT_" + std::to_string(id);
}
} // namespace

uint16_t MXPlatformServices_NetworkSession_Lan::PublishedPrefix(uint64_t id) const
{
    const std::string value = m_pNetwork->GetLobbyData(m_uqLobbyId, PrefixKey(id));
    if (value.empty())
        return 0xFFFF;
    char* end = nullptr;
    // The whole text must be a number: "18432" is 0x4800 and passes, "18432x" leaves `end` short
    // of the terminator, and 17000 is no multiple of 2,048. An entry refused here counts as not
    // published.
    const unsigned long prefix = std::strtoul(value.c_str(), &end, 10);
    // A client's block starts past the host's and holds 2,048 ids below the reserved ones.
    if (*end != '\0' || prefix < 0x4000 || prefix > 0xF000 || prefix % 0x800 != 0)
        return 0xFFFF;
    return static_cast<uint16_t>(prefix);
}

// Settles a member's block by rank: the host has 0, then comes what the host published, and the
// order of arrival counts only where the host publishes nothing. The published value is read again
// on each call, so a new one from the host replaces the one kept in the handle.
uint16_t MXPlatformServices_NetworkSession_Lan::PrefixOf(MXPlatformServices_NetworkPlayerHandle_Lan* member)
{
    if (member->m_uqId == m_uqHostId)
        return member->m_usNetworkIdPrefix = 0;
    const uint16_t published = PublishedPrefix(member->m_uqId);
    if (published != 0xFFFF)
        return member->m_usNetworkIdPrefix = published;
    // Where the host places members, one it has not placed yet has no block: the order of arrival could
    // name a block a placed member holds.
    if (!m_pNetwork->GetLobbyData(m_uqLobbyId, kPrefixesPublished).empty())
        return 0xFFFF;
    // A member the lobby did not list yet when it was first seen gets its block once it is listed.
    if (member->m_usNetworkIdPrefix == 0xFFFF)
        member->m_usNetworkIdPrefix = PrefixOfMember(member->m_uqId);
    return member->m_usNetworkIdPrefix;
}

uint16_t
MXPlatformServices_NetworkSession_Lan::GetNetworkIdPrefix(const MXPlatformNetworkPlayerHandle* player)
{
    if (!player || player == m_pLocalPlayer.get())
    {
        // The host keeps base 0 even after SetNetworkIdBase was called. On a client a base given
        // that way wins over both the published block and the order of arrival.
        if (m_bIsHost)
            return m_usNetworkIdBase = 0;
        if (!m_bLocalPrefixGiven)
            m_usNetworkIdBase = PrefixOf(m_pLocalPlayer.get());
        return m_usNetworkIdBase;
    }
    // Compares addresses with the live peers and does not read the given handle, so one that has
    // been dropped gets 0xFFFF.
    for (MXPlatformServices_NetworkPlayerHandle_Lan* peer : m_apPeers)
        if (peer == player)
            return PrefixOf(peer);
    return 0xFFFF;
}

void MXPlatformServices_NetworkSession_Lan::SetNetworkIdBase(uint16_t base)
{
    // The mark set with the base makes GetNetworkIdPrefix return this value on a client and stop
    // asking PrefixOf.
    m_usNetworkIdBase = base;
    m_bLocalPrefixGiven = true;
}

void MXPlatformServices_NetworkSession_Lan::PublishNetworkIdPrefix(MXPlatformNetworkPlayerHandle* player,
                                                                   uint16_t prefix)
{
    if (!m_bIsHost || !player || player == m_pLocalPlayer.get())
        return;
    auto* member = static_cast<MXPlatformServices_NetworkPlayerHandle_Lan*>(player);
    // The mark goes in before the member's key: a reader that sees only the mark finds no block
    // yet, where without the mark it would fall back on the order of arrival.
    m_pNetwork->SetLobbyData(m_uqLobbyId, kPrefixesPublished, "1");
    // 0xFFFF is stored as an empty string, which PublishedPrefix reads as no block.
    m_pNetwork->SetLobbyData(m_uqLobbyId, PrefixKey(member->m_uqId),
                             prefix == 0xFFFF ? std::string() : std::to_string(prefix));
    member->m_usNetworkIdPrefix = prefix;
}

MXPlatformNetworkPlayerHandle* MXPlatformServices_NetworkSession_Lan::GetHostPlayer()
{
    // Gives null on the host itself, since FindPeer does not know the local player. Callers should
    // test for that, because SendDatagram takes a null peer to mean all peers.
    return FindPeer(m_pNetwork->GetLobbyOwner(m_uqLobbyId));
}

void MXPlatformServices_NetworkSession_Lan::GetSessionName(std::string& out)
{
    out = m_pNetwork->GetLobbyData(m_uqLobbyId, "ID_LOBBY_NAME");
}

int32_t MXPlatformServices_NetworkSession_Lan::GetPlayerCount()
{
    // The lobby's count includes the local user and can differ from the length of GetPlayers:
    // DropPlayer takes a peer off the session's list without touching the lobby.
    return static_cast<int32_t>(m_pNetwork->GetNumLobbyMembers(m_uqLobbyId));
}

// Walks the network types once and uses that one order for the local type table and, on a host,
// for the two packets joiners are sent. A joiner applies the host's order in turn, which is what
// makes both sides number the types alike.
void MXPlatformServices_NetworkSession_Lan::BuildNetworkTypeTables()
{
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    reflection->SetNetworkTypeRegistrationAllowed(true);
    std::vector<MXReflectedDataType*> types;
    reflection->GetDataTypesWithAttribute(types, *MXAttribute_Network::GetStaticType());
    std::vector<tNetworkTypeRecord> records;
    for (MXReflectedDataType* type : types)
    {
        // Makes an empty entry for each network type. Receivers registered earlier are lost here,
        // so a rebuild has to come before registration.
        m_aRegistrations[type].clear();
        if (m_bIsHost && m_pServerInfo)
            m_pServerInfo->m_strNetworkRelevantTypes.push_back(type->GetName());
        tNetworkTypeRecord& record = records.emplace_back();
        record.m_pType = type;
        tNetworkRelevantTypeInfo info;
        info.m_strName = type->GetName();
        std::vector<void*> objects;
        if (type->IsXRefType())
            reflection->GetXRefObjectsOfType(objects, type, false);
        for (void* object : objects)
        {
            tNetworkRelevantXRef xref;
            xref.m_strName = type->GetXRefName(object);
            type->GetXRefGUID(xref.m_guid, object);
            const int32_t index = type->GetXRefIndex(object);
            // An index that does not fit is sent as 0xFFFF; cut to 16 bits, 70000 would turn into
            // 4464 and name another object.
            xref.m_ulServerId = index < 0 || index >= 0xFFFF ? 0xFFFF : static_cast<uint16_t>(index);
            record.m_aXRefs.push_back({xref.m_strName, xref.m_guid, xref.m_ulServerId});
            info.m_aXRef.push_back(xref);
        }
        if (m_bIsHost && m_pServerTypeInfo)
            m_pServerTypeInfo->m_aNetworkRelevantTypes.push_back(info);
    }
    reflection->SetNetworkTypeTable(records);
}

void MXPlatformServices_NetworkSession_Lan::RegisterForNetworkDatagram(MXReflectedDataType* type,
                                                                       MXNetworkDatagramCallback* receiver)
{
    if (m_aRegistrations.empty())
        BuildNetworkTypeTables();
    if (!type || type->GetNetworkTypeIndex() == 0xFFFF)
    {
        MXWarning(
            "Reflected data type '%s' was being registered for, but it wasn't tagged as a network relevant "
            "callback",
            type ? type->GetName() : "");
        return;
    }
    // The list takes duplicates: a receiver registered twice is told twice, and each registration
    // needs its own unregistering, since that removes one occurrence at a time.
    m_aRegistrations[type].push_back(receiver);
}

void MXPlatformServices_NetworkSession_Lan::UnregisterForNetworkDatagram(MXReflectedDataType* type,
                                                                         MXNetworkDatagramCallback* receiver)
{
    if (!type || type->GetNetworkTypeIndex() == 0xFFFF)
    {
        MXWarning(
            "Reflected data type '%s' was being unregistered for, but it wasn't tagged as a network relevant "
            "callback",
            type ? type->GetName() : "");
        return;
    }
    const auto found = m_aRegistrations.find(type);
    // A receiver that is not in the list is passed over without a warning.
    if (found != m_aRegistrations.end())
        MXEraseFirst(found->second, receiver);
}

// Serializes an object on the calling thread and queues it for one peer, or for all live peers
// when `peer` is null. Nothing is reported back: a datagram that is held back, too long, empty or
// without a target is simply not sent. Call it on the main thread, because it reads the peer list
// and appends to the shared list of jobs.
void MXPlatformServices_NetworkSession_Lan::SendDatagram(MXPlatformNetworkPlayerHandle* peer,
                                                         const void* object, MXReflectedDataType* type,
                                                         int32_t kind)
{
    // Until the host's table is here a joiner numbers types its own way: nobody could read what it sent.
    if (!m_bIsHost && !m_bTypeTablesComplete && !ControlFlag(type))
        return;
    MXRefPtr<MXNetworkSendJob_Lan> job(new MXNetworkSendJob_Lan);
    // Kinds outside 0 to 3 are sent as reliable.
    job->m_iKind = kind >= 0 && kind <= 3 ? kind : kReliable;
    job->m_pNetwork = m_pNetwork;
    MXIOStream_MemoryDynamic stream;
    MXReflectionInterface::GetInstance()->SerializeNetwork(&stream, object, type, true);
    const uint64_t length = static_cast<uint64_t>(stream.GetSize());
    // The length field has 20 bits: a longer datagram would arrive cut.
    if (length > kNetworkPacketMaxPayload)
    {
        MXWarningOn(kChannel, "A '%s' datagram of %llu bytes is too long to send (at most %u): not sent",
                    type ? type->GetName() : "", static_cast<unsigned long long>(length),
                    kNetworkPacketMaxPayload);
        return;
    }
    job->m_aPayload.assign(stream.GetBuffer(), stream.GetBuffer() + length);
    MXCountReached(type);
    tNetworkPacketHeader header;
    // The size before compression; the receiver uses it to check what it inflated.
    header.m_ulLength = static_cast<uint32_t>(length);
    // All datagrams between two updates share this number. The receiver's sequence check accepts
    // an equal number, so they do not push each other out.
    header.m_usSequence = m_pLocalPlayer->m_usSequence;
    header.m_usTypeId = type ? type->GetNetworkTypeIndex() : 0xFFFF;
    // The compression flag is only a request here: the job clears it when the payload does not get
    // smaller.
    header.m_ucFlags = NETWORK_PACKET_COMPRESSED | ControlFlag(type);
    // Kinds 0 and 1 have the authentication id and the sequence checked on arrival; packets of the
    // other kinds skip both checks.
    if (job->m_iKind == 0 || job->m_iKind == 1)
        header.m_ucFlags |= NETWORK_PACKET_SEQUENCED;
    header.m_ucAuthId = m_ucAuthId;
    MXWriteNetworkPacketHeader(header, job->m_aHeader);
    job->m_auqTargets.reserve(32);
    // The given handle is only compared with the live peers, so sending to one that was dropped
    // finds no target and ends below.
    for (auto* handle : m_apPeers)
    {
        if (!peer || handle == peer)
            job->m_auqTargets.push_back(handle->m_uqId);
    }
    if (job->m_auqTargets.empty() || length == 0)
        return;
    MXJobSystem* jobs = JobSystem();
    if (!jobs)
    {
        job->Run();
        return;
    }
    job->SetThreadHint(kSendThreadHint);
    job->SetJobGroupId(m_ulSendJobGroup);
    // This reference keeps the job, and the buffers it sends from, until UpdateWithDelta or a
    // session's destructor sees that it is done.
    InFlight().push_back(job);
    jobs->AddJob(job.get(), true);
}

void MXPlatformServices_NetworkSession_Lan::SendTo(MXPlatformServices_NetworkPlayerHandle_Lan* peer,
                                                   const void* object, MXReflectedDataType* type)
{
    SendDatagram(peer, object, type, kReliable);
}

void MXPlatformServices_NetworkSession_Lan::Update()
{
    // Before the framework has time data the delta is 0, so the handshake timer and the silence
    // counters stand still.
    UpdateWithDelta(MXTime::GetTimeData() ? MXTime::GetDeltaTime() : 0.0f);
}

void MXPlatformServices_NetworkSession_Lan::UpdateWithDelta(float delta)
{
    if (m_fHandshakeTimer > 0.0f)
        m_fHandshakeTimer -= delta;
    for (auto* peer : m_apPeers)
    {
        // Repeats the handshake for a peer that has not answered; the first one goes out when the
        // member enters the lobby. A send sets the timer back to one second, which also ends the
        // repeats for this pass.
        if (m_bIsHost && m_fHandshakeTimer <= 0.0f && !peer->m_bHandshakeDone)
        {
            tHandshake handshake;
            SendTo(peer, &handshake, tHandshake::GetReflectedDataType());
            m_fHandshakeTimer = kHandshakeInterval;
        }
    }

    // Order matters here: wait for the current group, flush what its jobs handed over, and only
    // then switch groups, so that sends made from now on belong to the next pass.
    if (MXJobSystem* jobs = JobSystem())
        jobs->WaitForGroups(1u << m_ulSendJobGroup, nullptr, false);
    m_pNetwork->Flush();
    m_ulSendJobGroup = m_ulSendJobGroup == 30 ? 29 : 30;
    // Moves once per pass and wraps from 4095 to 0, the range of the header's 12 bits.
    m_pLocalPlayer->m_usSequence = static_cast<uint16_t>((m_pLocalPlayer->m_usSequence + 1) % 4096);
    std::erase_if(InFlight(), [](const MXRefPtr<MXNetworkSendJob_Lan>& job) { return job->m_bDone.load(); });

    // Iterates over a copy because DropPlayer reorders and shortens the live list. The copied
    // pointers stay good, since a dropped handle is moved to the other list and not deleted.
    const std::vector<MXPlatformServices_NetworkPlayerHandle_Lan*> peers = m_apPeers;
    for (auto* peer : peers)
    {
        // Silence counts only once a peer is ready, so a member still joining is not dropped for
        // being quiet. HandlePacket sets the counter back for each packet that decodes.
        if (!peer->m_bReady)
            continue;
        peer->m_fSilence += delta;
        if (peer->m_fSilence <= kSilenceLimit)
            continue;
        // The host drops any silent peer, while a client acts only on the host's silence and
        // leaves the other members to the host.
        if (m_bIsHost)
            DropPlayer(peer->m_uqId);
        else if (peer->m_uqId == m_uqHostId)
        {
            MXWarningOn(kChannel, "The host has been silent for %.0f seconds: the session is left",
                        kSilenceLimit);
            m_pMatchmaking->CloseSession();
            break;
        }
    }
    if (!m_bLeaving)
        HandleIncomingPackets();
}

void MXPlatformServices_NetworkSession_Lan::HandleIncomingPackets()
{
    uint64_t sender = 0;
    // The leaving flag is tested before each read because handling one packet can end the session.
    // The buffer is reused for the next packet, so whatever is kept must be copied, as
    // HoldEarlyPacket does.
    while (!m_bLeaving && m_pNetwork->ReadP2PPacket(m_aReceiveBuffer, sender))
    {
        MXPlatformServices_NetworkPlayerHandle_Lan* peer = FindPeer(sender);
        HandlePacket(peer, m_aReceiveBuffer.data(), m_aReceiveBuffer.size());
    }
}

// Compares with the host id taken at construction, not with the lobby's present owner. It is false
// throughout on the host, which has no host to obey.
bool MXPlatformServices_NetworkSession_Lan::IsFromHost(const MXPlatformNetworkPlayerHandle* sender) const
{
    const auto* handle = static_cast<const MXPlatformServices_NetworkPlayerHandle_Lan*>(sender);
    return handle && handle->m_uqId == m_uqHostId && m_uqHostId != m_pLocalPlayer->m_uqId;
}

bool MXPlatformServices_NetworkSession_Lan::IsAllowed(uint64_t id) const
{
    return std::find(m_auqAllowList.begin(), m_auqAllowList.end(), id) != m_auqAllowList.end();
}

// Takes a packet through its checks in a fixed order: decoding, control flags, holding back early
// data, then id and sequence. Only after that is it treated as a join step or as data. The
// refusals along the way go through WarnPeer and end the handling of that packet.
void MXPlatformServices_NetworkSession_Lan::HandlePacket(MXPlatformServices_NetworkPlayerHandle_Lan* sender,
                                                         const uint8_t* packet, size_t size)
{
    // Packets of anyone but a member are dropped without a word: the network layer reports floods.
    if (!sender)
        return;
    const char* name = sender->m_strName.c_str();
    tNetworkPacketHeader header;
    const uint8_t* payload = nullptr;
    const eNetworkPacketDecode decoded =
        MXDecodeNetworkPacket(packet, size, header, m_aInflateBuffer, payload);
    if (decoded == NETWORK_PACKET_INFLATE_FAILED)
    {
        WarnPeer(sender, "inflate",
                 MXStringFormat("Network Packet Decompression Failed. Packet was dropped. (peer %s)", name));
        return;
    }
    if (decoded != NETWORK_PACKET_DECODED)
    {
        WarnPeer(sender, "malformed",
                 MXStringFormat("A malformed network packet of %zu bytes from %s was dropped.", size, name));
        return;
    }
    // Any packet that decodes is a sign of life, even one refused further down; a malformed one is
    // not.
    sender->m_fSilence = 0.0f;
    const uint8_t control = header.m_ucFlags & NETWORK_PACKET_CONTROL_MASK;
    // Each control flag stands for one join step. The comparisons below test for a single flag, so
    // a mix would match none of them and pass as ordinary data.
    if (std::popcount(control) > 1)
    {
        WarnPeer(sender, "control flags",
                 MXStringFormat("A network packet from %s with several control flags (0x%02X) was dropped.",
                                name, header.m_ucFlags));
        return;
    }
    // The members' datagrams that overtake the host's type table are read once it is here.
    if (!control && !m_bIsHost && !m_bTypeTablesComplete)
    {
        HoldEarlyPacket(sender, packet, size);
        return;
    }
    // Handshakes go out as reliable and so skip this check, which lets a joiner take one before it
    // knows the host's id.
    if (header.m_ucFlags & NETWORK_PACKET_SEQUENCED)
    {
        if (header.m_ucAuthId != m_ucAuthId)
        {
            WarnPeer(sender, "authentication id",
                     MXStringFormat("Invalid Packet dropped. Packet did not have correct authentication ID "
                                    "(possibly queued data from an older session). (peer %s)",
                                    name));
            return;
        }
        if (MXCheckNetworkSequence(sender->m_usSequence, header.m_usSequence) == NETWORK_SEQUENCE_REJECT)
        {
            WarnPeer(
                sender, "sequence",
                MXStringFormat(
                    "Invalid Packet dropped. Packet is either too old or from an unknown source. (peer %s)",
                    name));
            return;
        }
    }
    if (!payload || header.m_ulLength == 0)
        payload = kEmptyPayload;
    const uint32_t length = header.m_ulLength;

    if (control == NETWORK_PACKET_HANDSHAKE)
    {
        if (m_bIsHost)
        {
            // The answer carries our own id back; the host's id is never taken from a peer.
            if (!sender->m_bHandshakeDone)
            {
                if (m_bRestricted && !IsAllowed(sender->m_uqId))
                {
                    MXWarningOn(kChannel, "Member %s is not allowed into the restricted session: dropped",
                                sender->m_strName.c_str());
                    DropPlayer(sender->m_uqId);
                    return;
                }
                // Set before the table is sent, so a second answer to a repeated handshake does
                // not send it all again.
                sender->m_bHandshakeDone = 1;
                SendTo(sender, m_pServerInfo.get(), tServerInfoPacket::GetReflectedDataType());
                for (const tNetworkRelevantTypeInfo& info : m_pServerTypeInfo->m_aNetworkRelevantTypes)
                {
                    // One type per packet, so that the references of all types need not fit
                    // together into one datagram's length limit.
                    tServerTypeInfoPacket one;
                    one.m_aNetworkRelevantTypes.push_back(info);
                    SendTo(sender, &one, tServerTypeInfoPacket::GetReflectedDataType());
                }
                // An entry without types closes the table. With 3 network types a joiner gets the
                // names, 3 entries and this one, 5 packets in all.
                tServerTypeInfoPacket end;
                SendTo(sender, &end, tServerTypeInfoPacket::GetReflectedDataType());
            }
        }
        else
        {
            // Only the host starts a handshake; its id is the session's from now on.
            if (!IsFromHost(sender))
            {
                WarnPeer(sender, "handshake",
                         MXStringFormat("A handshake from %s, who is not the host, was ignored", name));
                return;
            }
            // All members take over the host's id, so sequenced packets between two clients pass
            // the id check as well.
            m_ucAuthId = header.m_ucAuthId;
            tHandshake answer;
            SendTo(sender, &answer, tHandshake::GetReflectedDataType());
        }
        // A handshake carries nothing for receivers, and the joiner writes it before it has the host's
        // type table: its payload is never read as a datagram.
        return;
    }
    if (control == NETWORK_PACKET_SERVER_INFO || control == NETWORK_PACKET_SERVER_TYPE_INFO)
    {
        if (m_bIsHost || !IsFromHost(sender))
        {
            WarnPeer(sender, "type table",
                     MXStringFormat("A type table from %s, who is not the host, was ignored", name));
            return;
        }
        if (control == NETWORK_PACKET_SERVER_INFO)
        {
            std::unique_ptr<tServerInfoPacket> info = DecodeControl<tServerInfoPacket>(payload, length);
            if (!info)
                return LeaveOnError("the host's server information cannot be read");
            std::vector<std::string> names(info->m_strNetworkRelevantTypes.begin(),
                                           info->m_strNetworkRelevantTypes.end());
            std::vector<MXReflectedDataType*> types;
            if (!ResolveTypes(names, types))
                return LeaveOnError("the host's network types are not this program's");
            sender->m_bHandshakeDone = 1;
            m_pServerInfo = std::move(info);
            // The names alone already settle the numbering. This first table has no references;
            // the one built after the closing entry replaces it.
            std::vector<tNetworkTypeRecord> records(types.size());
            for (size_t i = 0; i < types.size(); ++i)
                records[i].m_pType = types[i];
            MXReflectionInterface::GetInstance()->SetNetworkTypeTable(records);
            // Should the host send its names again before the table is complete, the entries are
            // gathered from the start.
            m_aPendingTypeTable.clear();
            return;
        }
        std::unique_ptr<tServerTypeInfoPacket> info = DecodeControl<tServerTypeInfoPacket>(payload, length);
        // Entries mean something only after the names, and only until the table is closed.
        if (!info || !m_pServerInfo || m_bTypeTablesComplete)
        {
            WarnPeer(sender, "type table order",
                     MXStringFormat("A type table entry out of order from %s was dropped", name));
            return;
        }
        std::vector<std::string> names;
        for (const tNetworkRelevantTypeInfo& entry : info->m_aNetworkRelevantTypes)
            names.push_back(entry.m_strName);
        std::vector<MXReflectedDataType*> types;
        if (!ResolveTypes(names, types))
            return LeaveOnError("the host's network types are not this program's");
        const bool end = info->m_aNetworkRelevantTypes.empty();
        for (size_t i = 0; i < types.size(); ++i)
        {
            // Tested before each addition: if 3 names were announced, a fourth entry ends the
            // session, so the pending list cannot outgrow the announcement.
            if (m_aPendingTypeTable.size() >= m_pServerInfo->m_strNetworkRelevantTypes.size())
                return LeaveOnError("the host sent more type entries than types");
            m_aPendingTypeTable.emplace_back(types[i], info->m_aNetworkRelevantTypes[i].m_aXRef);
        }
        m_pServerTypeInfo = std::move(info);
        if (!end)
            return;
        // Must be set before the held packets are read, since HandlePacket would otherwise hold
        // them back again.
        m_bTypeTablesComplete = true;
        std::vector<tNetworkTypeRecord> records;
        for (const auto& [type, xrefs] : m_aPendingTypeTable)
        {
            tNetworkTypeRecord& record = records.emplace_back();
            record.m_pType = type;
            for (const tNetworkRelevantXRef& xref : xrefs)
                record.m_aXRefs.push_back({xref.m_strName, xref.m_guid, xref.m_ulServerId});
        }
        MXReflectionInterface::GetInstance()->SetNetworkTypeTable(records);
        // From now on the host's silence counts as well. The ready message below goes to all
        // peers, so the other members learn of the join directly from the joiner.
        sender->m_bReady = 1;
        tPlayerReadyToJoin ready;
        SendDatagram(nullptr, &ready, tPlayerReadyToJoin::GetReflectedDataType(), kReliable);
        ReadHeldPackets();
        return;
    }
    if (control == NETWORK_PACKET_READY_TO_JOIN)
    {
        // Each join step once per member: a repeated word would run the whole join again. The host also
        // needs the member's handshake first, since only then can it have had the type table.
        if (sender->m_bReady)
        {
            WarnPeer(
                sender, "ready again",
                MXStringFormat("%s said again that it is ready to join: ignored, a member joins once", name));
            return;
        }
        if (m_bIsHost && !sender->m_bHandshakeDone)
        {
            WarnPeer(sender, "ready early",
                     MXStringFormat("%s said it is ready to join before it answered the handshake: ignored",
                                    name));
            return;
        }
        sender->m_bReady = 1;
        // The notice has no object, so receivers of a join must expect null and use the sender.
        Notify(MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType(), sender, nullptr);
        return;
    }
    HandleData(sender, payload, length);
}

// Turns the host's names into local types in the same order, so position i in `out` belongs to
// name i. On false `out` may hold the types found up to then, and the callers leave the session
// without using it.
bool MXPlatformServices_NetworkSession_Lan::ResolveTypes(const std::vector<std::string>& names,
                                                         std::vector<MXReflectedDataType*>& out)
{
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    for (const std::string& name : names)
    {
        MXReflectedDataType* type = reflection->FindDataType(name.c_str());
        if (!type)
        {
            MXWarning("Failed to find networked reflection type '%s'", name.c_str());
            return false;
        }
        if (!type->GetAttribute<MXAttribute_Network>())
        {
            MXWarning("Type '%s' of the host's table is not a network type here", name.c_str());
            return false;
        }
        if (std::find(out.begin(), out.end(), type) != out.end())
        {
            MXWarning("Type '%s' is twice in the host's table", name.c_str());
            return false;
        }
        out.push_back(type);
    }
    return true;
}

void MXPlatformServices_NetworkSession_Lan::LeaveOnError(const char* reason)
{
    MXWarningOn(kChannel, "Leaving the session: %s", reason);
    // Set before the session is closed, so that the loops reading incoming and held packets stop
    // after the current one.
    m_bLeaving = true;
    m_pMatchmaking->CloseSession();
}

void MXPlatformServices_NetworkSession_Lan::HandleData(MXPlatformServices_NetworkPlayerHandle_Lan* sender,
                                                       const uint8_t* payload, uint32_t length)
{
    // A host passes without the completeness flag, which only a joiner sets once it has the
    // closing entry.
    if (!((m_bTypeTablesComplete || m_bIsHost) && m_pServerInfo && m_pServerTypeInfo))
    {
        MXWarningOn(
            kChannel,
            "Received Data without having an Info Packet. This is illegal and the data has been lost.");
        return;
    }
    MXIOStream_Memory stream(const_cast<uint8_t*>(payload), length);
    MXReflectedDataType* type = nullptr;
    std::string problem;
    // The type comes out of the payload; the type id in the packet header is not consulted on this
    // path.
    void* object = MXReflectionInterface::GetInstance()->DeserializeNetwork(&stream, nullptr, nullptr, &type,
                                                                            true, &problem);
    const char* name = sender->m_strName.c_str();
    // A problem reported together with an object means that it was decoded only in part and is
    // still delivered; without an object the datagram is lost.
    if (!problem.empty())
    {
        if (object)
            WarnPeer(sender, "emptied reference",
                     MXStringFormat("A '%s' from %s was taken, but %s", type ? type->GetName() : "?", name,
                                    problem.c_str()));
        else
            WarnPeer(sender, "undecodable",
                     MXStringFormat("A datagram from %s was dropped: %s", name, problem.c_str()));
    }
    if (!object || !type)
        return;
    // Joins and drops are the session's own word, never a peer's.
    if (type == MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType() ||
        type == MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType())
    {
        WarnPeer(sender, std::string("local notice ") + type->GetName(),
                 MXStringFormat("A '%s' from %s was ignored: only this session tells of joins and drops",
                                type->GetName(), name));
        DestroyObject(type, object);
        return;
    }
    // The object lives only for this call, so receivers must copy what they want to keep.
    Dispatch(sender, object, type);
    DestroyObject(type, object);
}

void MXPlatformServices_NetworkSession_Lan::HoldEarlyPacket(
    MXPlatformServices_NetworkPlayerHandle_Lan* sender, const uint8_t* packet, size_t size)
{
    // Both limits are shared by all senders, so one busy peer can use up the room of the others.
    if (m_aHeldPackets.size() >= kMaxHeldPackets || m_HeldBytes + size > kMaxHeldBytes)
    {
        WarnPeer(sender, "held",
                 MXStringFormat("Too many packets from %s before the host's type table: dropped",
                                sender->m_strName.c_str()));
        return;
    }
    // Stores the sender's id and a copy of the raw bytes: the handle may be dropped meanwhile, and
    // the receive buffer is about to be reused. Holding comes before the sequence check, so that
    // check runs once, when the packet is read again.
    m_aHeldPackets.push_back({sender->m_uqId, std::vector<uint8_t>(packet, packet + size)});
    m_HeldBytes += size;
}

void MXPlatformServices_NetworkSession_Lan::ReadHeldPackets()
{
    std::vector<tHeldPacket> held;
    // Emptied before the first packet is handled, so the loop walks a list that nothing called
    // from it can change.
    held.swap(m_aHeldPackets);
    m_HeldBytes = 0;
    for (const tHeldPacket& packet : held)
    {
        // A member that went meanwhile has no word any more.
        if (MXPlatformServices_NetworkPlayerHandle_Lan* peer = FindPeer(packet.m_uqSender);
            peer && !m_bLeaving)
            HandlePacket(peer, packet.m_aBytes.data(), packet.m_aBytes.size());
    }
}

void MXPlatformServices_NetworkSession_Lan::Dispatch(MXPlatformNetworkPlayerHandle* sender, void* object,
                                                     MXReflectedDataType* type)
{
    MXCountReached(type);
    const auto found = m_aRegistrations.find(type);
    if (found == m_aRegistrations.end())
        return;
    // A receiver may unregister while it is told.
    const std::vector<MXNetworkDatagramCallback*> receivers = found->second;
    // Because of the copy, a receiver that an earlier one unregistered is still told in this
    // round, so it has to stay alive until the round ends.
    for (MXNetworkDatagramCallback* receiver : receivers)
        receiver->OnNetworkDatagram(sender, object, type);
}

void MXPlatformServices_NetworkSession_Lan::Notify(MXReflectedDataType* type,
                                                   MXPlatformNetworkPlayerHandle* sender, void* object)
{
    Dispatch(sender, object, type);
}

void MXPlatformServices_NetworkSession_Lan::DropPlayer(uint64_t id)
{
    // The local player has no entry among the peers and leaves by closing the session instead.
    if (id == m_pLocalPlayer->m_uqId)
        return;
    // Sent while the dropped member is still on the live list, so that member is told as well.
    if (m_bIsHost)
    {
        tDroppedPlayer dropped;
        dropped.m_uqPlayerId = id;
        SendDatagram(nullptr, &dropped, tDroppedPlayer::GetReflectedDataType(), kReliable);
    }
    const auto found = std::find_if(m_apPeers.begin(), m_apPeers.end(),
                                    [id](const auto* peer) { return peer->m_uqId == id; });
    // A member is often reported gone more than once, by its own message and by the lobby; the
    // second report ends here without another notice.
    if (found == m_apPeers.end())
        return;
    // The peer moves to the end and is taken off only after the notice, so receivers can still
    // find it and ask for its network id block.
    std::iter_swap(found, m_apPeers.end() - 1);
    MXPlatformServices_NetworkPlayerHandle_Lan* handle = m_apPeers.back();
    // The handle is kept until the session ends or the member returns, so pointers held elsewhere
    // do not dangle meanwhile.
    m_apDroppedPeers.push_back(handle);
    MXPlatformNetworkPlayerHandle* base = handle;
    // Receivers get the address of a local pointer to the handle, which is good only during the
    // call.
    Notify(MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType(), handle, &base);
    m_apPeers.pop_back();
}

void MXPlatformServices_NetworkSession_Lan::OnNetworkDatagram(MXPlatformNetworkPlayerHandle* sender,
                                                              void* object, MXReflectedDataType* type)
{
    auto* peer = static_cast<MXPlatformServices_NetworkPlayerHandle_Lan*>(sender);
    if (type == tDroppedPlayer::GetReflectedDataType())
    {
        const uint64_t id = static_cast<tDroppedPlayer*>(object)->m_uqPlayerId;
        // The host drops anyone; a member may only say that it leaves itself.
        if (IsFromHost(sender) || (m_bIsHost && peer && id == peer->m_uqId))
            DropPlayer(id);
        else
            WarnPeer(sender, "drop",
                     MXStringFormat("%s may not drop player %llu: ignored",
                                    peer ? peer->m_strName.c_str() : "?",
                                    static_cast<unsigned long long>(id)));
        return;
    }
    if (!IsFromHost(sender))
    {
        WarnPeer(sender, std::string("not host ") + type->GetName(),
                 MXStringFormat("A '%s' from %s, who is not the host, was ignored", type->GetName(),
                                peer ? peer->m_strName.c_str() : "?"));
        return;
    }
    if (type == tSessionRestricted::GetReflectedDataType())
        m_bRestricted = static_cast<tSessionRestricted*>(object)->m_bRestricted != 0;
    else if (type == tServerCreatedLobby::GetReflectedDataType())
    {
        const uint64_t lobby = static_cast<tServerCreatedLobby*>(object)->m_uqLobbyId;
        // The id the session already has is ignored; a different one is joined, and later lobby
        // calls use it.
        if (lobby != m_uqLobbyId)
        {
            m_pNetwork->JoinLobby(lobby);
            m_uqLobbyId = lobby;
        }
    }
}

void MXPlatformServices_NetworkSession_Lan::OnLobbyChatUpdate(uint64_t lobby, uint64_t member,
                                                              uint32_t change)
{
    // While the session has no lobby, id 0, events of any lobby are let through.
    if (lobby != m_uqLobbyId && m_uqLobbyId != 0)
        return;
    const uint64_t localId = m_pLocalPlayer->m_uqId;
    if (change == LAN_MEMBER_ENTERED)
    {
        // The local player's own entry needs no peer handle.
        if (member == localId)
            return;
        // A member back from a new connection (its program died and came again) joins afresh: what the
        // old one made and the slot it held go first, also in a running game, where the lobby keeps quiet
        // about those who leave.
        if (const MXPlatformServices_NetworkPlayerHandle_Lan* stale = FindPeer(member);
            stale && stale->m_bReady)
            DropPlayer(member);
        MXPlatformServices_NetworkPlayerHandle_Lan* handle = nullptr;
        // A member that was dropped before gets its old handle back, so pointers to it stay
        // meaningful and no member has two handles.
        const auto dropped = std::find_if(m_apDroppedPeers.begin(), m_apDroppedPeers.end(),
                                          [member](const auto* peer) { return peer->m_uqId == member; });
        if (dropped != m_apDroppedPeers.end())
        {
            handle = *dropped;
            m_apDroppedPeers.erase(dropped);
            m_apPeers.push_back(handle);
        }
        else
            handle = FindPeer(member);
        if (!handle)
        {
            handle = new MXPlatformServices_NetworkPlayerHandle_Lan(member);
            handle->m_usNetworkIdPrefix = PrefixOfMember(member);
            m_apPeers.push_back(handle);
        }
        // The join starts over for a returning member too. The sequence 0xFFFF accepts whatever
        // number comes first, as a restarted program counts from its own start.
        handle->m_bHandshakeDone = 0;
        handle->m_bReady = 0;
        handle->m_usSequence = 0xFFFF;
        handle->m_fSilence = 0.0f;
        if (m_bIsHost)
        {
            tHandshake handshake;
            SendTo(handle, &handshake, tHandshake::GetReflectedDataType());
        }
        return;
    }
    if (change != LAN_MEMBER_LEFT && change != LAN_MEMBER_DISCONNECTED && change != LAN_MEMBER_KICKED &&
        change != LAN_MEMBER_BANNED)
        return;
    // What a member sent before it left is delivered before it is dropped: the lobby's word may overtake
    // the member's last packets.
    if (FindPeer(member) && !m_bLeaving)
        HandleIncomingPackets();
    // In an open session the loss of the host or of the local user ends it, and anyone else is
    // dropped. In a restricted one a lobby departure alone drops nobody; the silence limit and the
    // members' own messages still do.
    if (!m_bRestricted)
    {
        if (member == localId || member == m_uqHostId)
            m_pMatchmaking->CloseSession();
        else
            DropPlayer(member);
        return;
    }
    if (member == localId && m_bIsHost)
    {
        // The id must be 0 before a replacement is made, because SetLobby treats a second lobby as
        // fatal.
        m_uqLobbyId = 0;
        m_pMatchmaking->CreateReplacementLobby();
    }
}

// Tells the members first, then changes the lobby's data and type, and last rebuilds the allow
// list from the peers present now. With peers 5 and 9 the lobby gets the keys "5" and "9", and a
// member 7 that answers the handshake later is dropped by HandlePacket.
void MXPlatformServices_NetworkSession_Lan::SetJoinRestricted(bool restricted)
{
    tSessionRestricted message;
    message.m_bRestricted = restricted ? 1 : 0;
    SendDatagram(nullptr, &message, tSessionRestricted::GetReflectedDataType(), kReliable);
    m_bRestricted = restricted;
    m_pNetwork->SetLobbyData(m_uqLobbyId, "ID_JOIN_RESTRICTED", restricted ? "1" : "0");
    m_pNetwork->SetLobbyType(m_uqLobbyId,
                             restricted ? LAN_LOBBY_PUBLIC : static_cast<int32_t>(m_ulOpenLobbyType));
    // The old entries are blanked first, so a member that has left since the last call does not
    // stay allowed.
    for (const uint64_t id : m_auqAllowList)
        m_pNetwork->SetLobbyData(m_uqLobbyId, std::to_string(id), "");
    m_auqAllowList.clear();
    for (const auto* peer : m_apPeers)
    {
        // A handle's name is its id in decimal, so this is the same key that the blanking loops
        // build with std::to_string.
        m_pNetwork->SetLobbyData(m_uqLobbyId, peer->m_strName, restricted ? "1" : "");
        if (restricted)
            m_auqAllowList.push_back(peer->m_uqId);
    }
}

void MXPlatformServices_NetworkSession_Lan::SetLobby(uint64_t lobby)
{
    if (lobby == m_uqLobbyId)
        return;
    if (m_uqLobbyId != 0)
        MXFatal("A new restricted lobby got set, but we already had a lobby - contact a network programmer");
    m_uqLobbyId = lobby;
    // Lobby data belongs to one lobby, so the allow list has to be written again into the new one.
    for (const uint64_t id : m_auqAllowList)
        m_pNetwork->SetLobbyData(m_uqLobbyId, std::to_string(id), "1");
}

void MXPlatformServices_NetworkSession_Lan::ClearSessionForLeave()
{
    // With no registrations left, Dispatch finds no receivers, so nothing is delivered while the
    // session winds down. The lobby itself is left only in the destructor.
    m_aRegistrations.clear();
    for (const uint64_t id : m_auqAllowList)
        m_pNetwork->SetLobbyData(m_uqLobbyId, std::to_string(id), "");
    m_bLeaving = true;
}
