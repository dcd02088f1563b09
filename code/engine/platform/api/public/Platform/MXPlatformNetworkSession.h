// The network session: the peer-to-peer layer of a multiplayer game while the local user is a member of a
// lobby. One handle per other member; reflected datagram objects go to peers as packets (serialised on the
// caller, compressed and sent by a job on the second worker) and every datagram received is handed to the
// receivers registered for its type. The host's network type table is every member's: a joining member
// receives it in the join handshake before any game datagram is understood.
//
// Everything but the send jobs runs on the main thread. Peers are other machines: a packet is checked
// (sender, authentication id, sequence window, sizes, type ids) before anything in it is used; messages only
// the host may send are accepted only from the host.
#pragma once

#include "Foundation/MXGuid.h"
#include "Foundation/MXRefCounter.h"
#include "Platform/MXPlatformLanNetwork.h"
#include "Reflection/MXReflectionDeclaration.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class MXReflectedDataType;
class MXPlatformNetworkSession;
class MXPlatformServices_Matchmaking_Lan;

class MXPlatformNetworkPlayerHandle
{
public:
    virtual ~MXPlatformNetworkPlayerHandle() = default;
    virtual const std::string& GetName() const = 0;
};

class MXPlatformServices_NetworkPlayerHandle_Lan final : public MXPlatformNetworkPlayerHandle
{
public:
    explicit MXPlatformServices_NetworkPlayerHandle_Lan(uint64_t id);
    const std::string& GetName() const override { return m_strName; }

    std::string m_strName; // the id in decimal
    uint8_t m_bHandshakeDone = 0;
    uint8_t m_bReady = 0;    // the member has finished joining
    float m_fSilence = 0.0f; // seconds since its last packet
    uint64_t m_uqId = 0;
    // Local player: the outgoing frame sequence. Peer: the last accepted incoming one; 0xFFFF for none.
    uint16_t m_usSequence = 0xFFFF;
    // Ored onto the network actor ids the member allocates: 0 for the host, for a client the block of its
    // slot once the host has published it, until then by its place among the lobby's members when it was
    // first seen; 0xFFFF while unknown.
    uint16_t m_usNetworkIdPrefix = 0xFFFF;
};

class MXNetworkDatagramCallback
{
public:
    virtual ~MXNetworkDatagramCallback() = default;
    // The object belongs to the session and is destroyed after the last receiver returns.
    virtual void OnNetworkDatagram(MXPlatformNetworkPlayerHandle* sender, void* object,
                                   MXReflectedDataType* type) = 0;
};

class MXPlatformNetworkSessionDestroyCallback
{
public:
    virtual ~MXPlatformNetworkSessionDestroyCallback() = default;
    virtual void OnNetworkSessionDestroyed(MXPlatformNetworkSession* session) = 0;
};

// Told without a packet of their own: a peer finished joining (no data) / was dropped (the object is a
// pointer to the handle pointer).
struct MXNetworkMessage_S2P_Player_Joined
{
    MX_DECLARE_REFLECTED_TYPE(MXNetworkMessage_S2P_Player_Joined)
};
struct MXNetworkMessage_S2P_Player_Dropped
{
    MX_DECLARE_REFLECTED_TYPE(MXNetworkMessage_S2P_Player_Dropped)
};

// The session's own datagrams and the records of the type table it ships.
struct tNetworkRelevantXRef
{
    MX_DECLARE_REFLECTED_TYPE(tNetworkRelevantXRef)
    std::string m_strName;
    MXGuid m_guid;
    uint16_t m_ulServerId = 0xFFFF;
};
struct tNetworkRelevantTypeInfo
{
    MX_DECLARE_REFLECTED_TYPE(tNetworkRelevantTypeInfo)
    std::string m_strName;
    MXArray<tNetworkRelevantXRef> m_aXRef;
};
struct tHandshake
{
    MX_DECLARE_REFLECTED_TYPE(tHandshake)
};
struct tServerInfoPacket
{
    MX_DECLARE_REFLECTED_TYPE(tServerInfoPacket)
    MXArray<std::string> m_strNetworkRelevantTypes;
};
struct tServerTypeInfoPacket
{
    MX_DECLARE_REFLECTED_TYPE(tServerTypeInfoPacket)
    MXArray<tNetworkRelevantTypeInfo> m_aNetworkRelevantTypes;
};
struct tPlayerReadyToJoin
{
    MX_DECLARE_REFLECTED_TYPE(tPlayerReadyToJoin)
};
struct tServerCreatedLobby
{
    MX_DECLARE_REFLECTED_TYPE(tServerCreatedLobby)
    uint64_t m_uqLobbyId = 0;
};
struct tDroppedPlayer
{
    MX_DECLARE_REFLECTED_TYPE(tDroppedPlayer)
    uint64_t m_uqPlayerId = 0;
};
struct tSessionRestricted
{
    MX_DECLARE_REFLECTED_TYPE(tSessionRestricted)
    uint8_t m_bRestricted = 0;
};

class MXPlatformNetworkSession
{
public:
    virtual ~MXPlatformNetworkSession();
    virtual void AddDestroyCallback(MXPlatformNetworkSessionDestroyCallback* callback);
    // For a listener that goes before the session.
    void RemoveDestroyCallback(MXPlatformNetworkSessionDestroyCallback* callback);
    virtual void Update() = 0;
    virtual int32_t SessionValue3() { return 2; }
    virtual void SetNetworkIdBase(uint16_t base) { m_usNetworkIdBase = base; }
    virtual uint16_t GetNetworkIdBase() { return m_usNetworkIdBase; }
    // The network actor id prefix of a member (null: the local player); 0xFFFF for one not in the session.
    // The host's ids are below 0x4000, a client's within 0x800 of its prefix.
    virtual uint16_t GetNetworkIdPrefix(const MXPlatformNetworkPlayerHandle* player = nullptr)
    {
        return player ? 0xFFFF : m_usNetworkIdBase;
    }
    // Host: the id block of the member that plays a slot, told to every member, so that the block follows
    // the slot the game gave rather than the order of arrival. 0xFFFF withdraws it (the member left).
    virtual void PublishNetworkIdPrefix(MXPlatformNetworkPlayerHandle* /*player*/, uint16_t /*prefix*/) {}
    virtual bool IsHost() = 0;
    virtual void KickUser(void* user);
    // The local player first, then every peer in order.
    virtual void GetPlayers(std::vector<MXPlatformNetworkPlayerHandle*>& out) = 0;
    // Null when the local user owns the lobby.
    virtual MXPlatformNetworkPlayerHandle* GetHostPlayer() = 0;
    virtual void GetSessionName(std::string& out) = 0;
    virtual uint64_t GetSessionHandle() = 0;
    virtual int32_t GetPlayerCount() = 0;
    virtual bool HasNetworkTypeTables() = 0;
    virtual void SessionHook14() {}
    // Told when the players enter and leave a mission's play; the LAN session needs nothing from it.
    virtual void SetInGameplay(bool) {}
    virtual void RegisterForNetworkDatagram(MXReflectedDataType* type,
                                            MXNetworkDatagramCallback* receiver) = 0;
    virtual void UnregisterForNetworkDatagram(MXReflectedDataType* type,
                                              MXNetworkDatagramCallback* receiver) = 0;
    // peer null: every peer. Kinds 0, 1 unreliable, 2, 3 reliable; any other kind is 2.
    virtual void SendDatagram(MXPlatformNetworkPlayerHandle* peer, const void* object,
                              MXReflectedDataType* type, int32_t kind) = 0;
    virtual void SessionHook18() {}
    virtual void SessionHook19() {}
    virtual void SessionHook20() {}

    // A peer's fault, logged (level 3) only the first time for that peer and cause: a broken or hostile
    // peer repeats it with every packet. `cause` is a fixed text naming the kind of fault; `text` says what
    // was wrong and names the peer. True when it was logged. Main thread.
    bool WarnPeer(const MXPlatformNetworkPlayerHandle* peer, const std::string& cause,
                  const std::string& text);

protected:
    std::vector<MXPlatformNetworkSessionDestroyCallback*> m_apDestroyCallbacks;
    uint16_t m_usNetworkIdBase = 0;

private:
    std::set<std::pair<std::string, std::string>> m_aWarnedPeerCauses; // (peer name, cause)
};

class MXPlatformServices_NetworkSession_Lan final : public MXPlatformNetworkSession,
                                                    public MXNetworkDatagramCallback,
                                                    public MXPlatformLanNetworkListener
{
public:
    static constexpr float kSilenceLimit = 30.0f;
    // What a joiner keeps of the members' packets until it has the host's type table: a second or two of
    // their traffic.
    static constexpr size_t kMaxHeldPackets = 1024;
    static constexpr size_t kMaxHeldBytes = 4u << 20;

    // `matchmaking` is told when the session must be closed; `network` carries lobby and packets.
    MXPlatformServices_NetworkSession_Lan(uint64_t lobby, uint8_t isHost, uint32_t openLobbyType,
                                          MXPlatformLanNetwork* network,
                                          MXPlatformServices_Matchmaking_Lan* matchmaking);
    ~MXPlatformServices_NetworkSession_Lan() override;

    // The real frame delta of the framework (0 without one).
    void Update() override;
    void UpdateWithDelta(float delta);
    bool IsHost() override { return m_bIsHost; }
    void GetPlayers(std::vector<MXPlatformNetworkPlayerHandle*>& out) override;
    MXPlatformNetworkPlayerHandle* GetHostPlayer() override;
    void GetSessionName(std::string& out) override;
    uint64_t GetSessionHandle() override { return m_uqLobbyId; }
    int32_t GetPlayerCount() override;
    bool HasNetworkTypeTables() override { return m_bTypeTablesComplete; }
    uint16_t GetNetworkIdPrefix(const MXPlatformNetworkPlayerHandle* player = nullptr) override;
    void SetNetworkIdBase(uint16_t base) override;
    void PublishNetworkIdPrefix(MXPlatformNetworkPlayerHandle* player, uint16_t prefix) override;
    void RegisterForNetworkDatagram(MXReflectedDataType* type, MXNetworkDatagramCallback* receiver) override;
    void UnregisterForNetworkDatagram(MXReflectedDataType* type,
                                      MXNetworkDatagramCallback* receiver) override;
    void SendDatagram(MXPlatformNetworkPlayerHandle* peer, const void* object, MXReflectedDataType* type,
                      int32_t kind) override;
    void GetLobbyId(uint64_t& out) const { out = m_uqLobbyId; }

    void OnNetworkDatagram(MXPlatformNetworkPlayerHandle* sender, void* object,
                           MXReflectedDataType* type) override;
    void OnLobbyChatUpdate(uint64_t lobby, uint64_t member, uint32_t change) override;

    void SetJoinRestricted(bool restricted);
    void SetLobby(uint64_t lobby);
    void ClearSessionForLeave();
    void DropPlayer(uint64_t id);

    bool IsRestricted() const { return m_bRestricted; }
    const std::vector<uint64_t>& GetAllowList() const { return m_auqAllowList; }
    uint8_t GetAuthenticationId() const { return m_ucAuthId; }
    MXPlatformServices_NetworkPlayerHandle_Lan* GetLocalPlayer() { return m_pLocalPlayer.get(); }
    MXPlatformServices_NetworkPlayerHandle_Lan* FindPeer(uint64_t id);
    const std::vector<MXPlatformServices_NetworkPlayerHandle_Lan*>& GetPeers() const { return m_apPeers; }
    uint64_t GetHostId() const { return m_uqHostId; }

    // Ensures the session's datagram types are declared; prints their names the first time.
    static void DeclarePacketTypes();

private:
    void BuildNetworkTypeTables();
    void HandleIncomingPackets();
    void HandlePacket(MXPlatformServices_NetworkPlayerHandle_Lan* sender, const uint8_t* packet, size_t size);
    void HandleData(MXPlatformServices_NetworkPlayerHandle_Lan* sender, const uint8_t* payload,
                    uint32_t length);
    // A joiner keeps the members' packets that arrive before the host's type table and reads them once it
    // is there; bounded.
    void HoldEarlyPacket(MXPlatformServices_NetworkPlayerHandle_Lan* sender, const uint8_t* packet,
                         size_t size);
    void ReadHeldPackets();
    void Dispatch(MXPlatformNetworkPlayerHandle* sender, void* object, MXReflectedDataType* type);
    // The named types of a peer's table, or false (with a warning) when one is unknown or not a network type.
    bool ResolveTypes(const std::vector<std::string>& names, std::vector<MXReflectedDataType*>& out);
    void SendTo(MXPlatformServices_NetworkPlayerHandle_Lan* peer, const void* object,
                MXReflectedDataType* type);
    void Notify(MXReflectedDataType* type, MXPlatformNetworkPlayerHandle* sender, void* object);
    // Leaves with an error: the host sent what cannot be understood.
    void LeaveOnError(const char* reason);
    bool IsFromHost(const MXPlatformNetworkPlayerHandle* sender) const;
    bool IsAllowed(uint64_t id) const;
    // The prefix of a member by its place in the lobby (the owner first).
    uint16_t PrefixOfMember(uint64_t id) const;
    // The prefix the host published for a member; 0xFFFF for none.
    uint16_t PublishedPrefix(uint64_t id) const;
    uint16_t PrefixOf(MXPlatformServices_NetworkPlayerHandle_Lan* member);

    float m_fHandshakeTimer = 0.0f;
    std::map<MXReflectedDataType*, std::vector<MXNetworkDatagramCallback*>> m_aRegistrations;
    uint64_t m_uqHostId = 0;
    uint64_t m_uqLobbyId = 0;
    std::unique_ptr<MXPlatformServices_NetworkPlayerHandle_Lan> m_pLocalPlayer;
    std::vector<MXPlatformServices_NetworkPlayerHandle_Lan*> m_apPeers;        // owned
    std::vector<MXPlatformServices_NetworkPlayerHandle_Lan*> m_apDroppedPeers; // owned
    std::unique_ptr<tServerInfoPacket> m_pServerInfo;
    std::unique_ptr<tServerTypeInfoPacket> m_pServerTypeInfo;
    std::vector<std::pair<MXReflectedDataType*, MXArray<tNetworkRelevantXRef>>> m_aPendingTypeTable;
    uint32_t m_ulSendJobGroup = 30;
    bool m_bLocalPrefixGiven = false; // the host named our slot's block
    bool m_bTypeTablesComplete = false;
    uint8_t m_ucAuthId = 0;
    bool m_bRestricted = false;
    bool m_bIsHost = false;
    std::vector<uint64_t> m_auqAllowList;
    uint32_t m_ulOpenLobbyType = 0;

    MXPlatformLanNetwork* m_pNetwork;
    MXPlatformServices_Matchmaking_Lan* m_pMatchmaking;
    std::vector<uint8_t> m_aReceiveBuffer;
    std::vector<uint8_t> m_aInflateBuffer;
    struct tHeldPacket
    {
        uint64_t m_uqSender = 0;
        std::vector<uint8_t> m_aBytes;
    };
    std::vector<tHeldPacket> m_aHeldPackets;
    size_t m_HeldBytes = 0;
    bool m_bLeaving = false;
};
