// The LAN stand-in for the platform's lobby and peer-to-peer services. A lobby lives in its owner's process:
// the owner answers searches (UDP broadcast on loopback and, when allowed, the local networks), admits
// members over ENet and sends them the member list and the lobby data. A lobby id names the owner's
// address: 15 random bits, the IPv4 address, the ENet port.
//
// Peers are the members of the lobby, each bound to the address it joined from (as the owner saw it):
// a packet from any other address is no member's. Only loopback and the local networks are ever
// addressed. Results and lobby events reach listeners only inside Poll, on the main thread. Sending
// works from any thread: ENet is not thread-safe, so one lock guards the host.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

enum eLanLobbyType : int32_t
{
    LAN_LOBBY_PRIVATE = 0,
    LAN_LOBBY_FRIENDS_ONLY = 1,
    LAN_LOBBY_PUBLIC = 2,
};

// Member state changes, as bits.
enum eLanMemberChange : uint32_t
{
    LAN_MEMBER_ENTERED = 1,
    LAN_MEMBER_LEFT = 2,
    LAN_MEMBER_DISCONNECTED = 4,
    LAN_MEMBER_KICKED = 8,
    LAN_MEMBER_BANNED = 16,
};

enum eLanEnterResponse : int32_t
{
    LAN_ENTER_SUCCESS = 1,
    LAN_ENTER_DOESNT_EXIST = 2,
    LAN_ENTER_NOT_ALLOWED = 3,
    LAN_ENTER_FULL = 4,
    LAN_ENTER_ERROR = 5,
};

enum eLanResult : int32_t
{
    LAN_RESULT_OK = 1,
    LAN_RESULT_FAIL = 2,
    LAN_RESULT_NO_CONNECTION = 3,
    LAN_RESULT_TIMEOUT = 16,
};

struct tLanLobbyFilter
{
    std::vector<std::pair<std::string, std::string>> m_aEqual; // key must hold exactly this value
    std::string m_strNearKey;                                  // empty: no ordering by nearness
    int32_t m_iNearValue = 0;
};

struct tLanLobby
{
    uint64_t m_uqId = 0;
    uint64_t m_uqOwner = 0;
    uint32_t m_ulMemberLimit = 0;
    int32_t m_iType = LAN_LOBBY_PRIVATE;
    std::vector<uint64_t> m_auqMembers; // the owner first, then in order of entry
    std::map<std::string, std::string> m_aData;

    std::string GetData(const std::string& key) const;
};

class MXPlatformLanNetworkListener
{
public:
    virtual ~MXPlatformLanNetworkListener() = default;
    virtual void OnLobbyCreated(int32_t /*result*/, uint64_t /*lobby*/) {}
    virtual void OnLobbyMatchList(uint32_t /*count*/) {}
    virtual void OnLobbyEnter(uint64_t /*lobby*/, int32_t /*response*/) {}
    virtual void OnLobbyChatUpdate(uint64_t /*lobby*/, uint64_t /*member*/, uint32_t /*change*/) {}
    virtual void OnLobbyDataUpdate(uint64_t /*lobby*/) {}
    // The answer to RequestLobbyInfo; `lobby` is null when no owner answered in time.
    virtual void OnLobbyInfo(uint64_t /*id*/, const tLanLobby* /*lobby*/) {}
};

class MXPlatformLanNetwork
{
public:
    struct tConfig
    {
        uint16_t m_usDiscoveryPort = 47017;
        // False: only 127.0.0.1 is used (tests, several programs on one machine).
        bool m_bLocalNetwork = false;
        // How long a search collects answers.
        float m_fSearchSeconds = 0.5f;
        // How long a join waits for the owner.
        float m_fJoinSeconds = 5.0f;
    };
    // "KELVARAN_LAN_PORT" (the discovery port) and "KELVARAN_LAN" ("loopback" keeps to 127.0.0.1).
    static tConfig ConfigFromEnvironment();

    MXPlatformLanNetwork(uint64_t localUserId, const tConfig& config);
    ~MXPlatformLanNetwork();
    MXPlatformLanNetwork(const MXPlatformLanNetwork&) = delete;
    MXPlatformLanNetwork& operator=(const MXPlatformLanNetwork&) = delete;

    uint64_t GetLocalUserId() const;
    void AddListener(MXPlatformLanNetworkListener* listener);
    void RemoveListener(MXPlatformLanNetworkListener* listener);

    // Requests; each answers through the listeners during a later Poll. One lobby at a time: creating or
    // joining leaves the current one.
    void CreateLobby(int32_t type, uint32_t memberLimit);
    // Public lobbies of every reachable owner that pass the filter.
    void RequestLobbyList(const tLanLobbyFilter& filter);
    void RequestLobbyInfo(uint64_t lobby);
    void JoinLobby(uint64_t lobby);
    void LeaveLobby(uint64_t lobby);

    // The last search's results.
    uint32_t GetLobbyCount() const;
    const tLanLobby* GetLobbyByIndex(uint32_t index) const;

    // The current lobby (null when the id is not it), then what is known of it. Only its owner writes.
    const tLanLobby* GetLobby(uint64_t lobby) const;
    uint64_t GetLobbyOwner(uint64_t lobby) const;
    uint32_t GetNumLobbyMembers(uint64_t lobby) const;
    uint64_t GetLobbyMemberByIndex(uint64_t lobby, uint32_t index) const;
    uint32_t GetLobbyMemberLimit(uint64_t lobby) const;
    std::string GetLobbyData(uint64_t lobby, const std::string& key) const;
    bool SetLobbyData(uint64_t lobby, const std::string& key, const std::string& value);
    bool SetLobbyType(uint64_t lobby, int32_t type);
    bool SetLobbyMemberLimit(uint64_t lobby, uint32_t limit);

    // Peer to peer. Kinds 0 and 1 unreliable (1 in order among themselves), 2 and 3 reliable; the unreliable
    // ones never wait for reliable ones. False when the target is no member of the current lobby. Any thread.
    bool SendP2PPacket(uint64_t target, const uint8_t* data, size_t size, int32_t kind);
    // Hands what was sent so far to the network. Any thread.
    void Flush();
    // The next packet a member sent; false when none waits. `packet` keeps its capacity. Main thread.
    bool ReadP2PPacket(std::vector<uint8_t>& packet, uint64_t& sender);

    // Main thread, once per frame inside the platform update.
    void Poll();
    // Tests: every datagram that arrives in the next `seconds` is dropped, as if the link were down (both
    // ends together make a blackout). Any thread.
    void SimulateBlackout(float seconds);
    // Bytes this program's network socket has sent and received since it opened, ENet's headers and
    // acknowledgements included: what the link carries. Any thread.
    void GetTraffic(uint64_t& sent, uint64_t& received) const;

    // Whether the address (host byte order) is loopback or on a network of this machine.
    bool IsReachableAddress(uint32_t ipv4) const;
    // The address and port a lobby id names.
    static uint32_t LobbyAddress(uint64_t lobby) { return static_cast<uint32_t>(lobby >> 16); }
    static uint16_t LobbyPort(uint64_t lobby) { return static_cast<uint16_t>(lobby); }

private:
    class Impl;
    std::unique_ptr<Impl> m_pImpl;
};
