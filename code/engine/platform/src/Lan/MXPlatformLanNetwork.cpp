/*
 * Runs lobbies and member-to-member packets for games on one machine or its local networks, over
 * ENet, with UDP broadcasts for finding lobbies. The owner of a lobby decides who is in it and
 * sends membership and data to the others, while game packets go directly between members. Poll
 * drives everything: it services ENet, decides waiting joins, expires what is overdue, runs the
 * searches and finally calls the listeners with the events queued on the way. A join goes from
 * JoinLobby through OnConnect, the owner's OnJoin and Answer, and back to OnEnter. Connections are
 * found by address, and a packet's sender is the member bound to that address. The host lock
 * guards the ENet state and the tables that sending reads.
 */
#include "Platform/MXPlatformLanNetwork.h"

#include "Foundation/MXError.h"
#include "MXPlatformLanWire.h"
#include "MXPlatformLists.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <enet/enet.h>
#include <fcntl.h>
#include <functional>
#include <ifaddrs.h>
#include <map>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Both loopback values are in host byte order, as are the other IPv4 numbers kept here; htonl and
// ntohl are applied where a socket or ENet address is filled or read.
constexpr uint32_t kLoopback = 0x7F000001u;
constexpr uint32_t kLoopbackBroadcast = 0x7FFFFFFFu;
// Must stay above the highest channel number below (2), as ENet refuses a send on a channel the
// connection was not opened with.
constexpr size_t kChannelCount = 3;
constexpr uint8_t kPeerChannel = 0;
constexpr uint8_t kLobbyChannel = 1;
// Unreliable peer datagrams travel apart from the reliable ones: on one channel ENet holds an unreliable
// packet back until every reliable one sent before it has arrived, so after a lost stretch the updates
// would wait out the reliable packets' backed-off resends.
constexpr uint8_t kPeerDatagramChannel = 2;
// Size of ENet's peer table. Members, connections still being made and strangers who have not
// joined all share these places.
constexpr size_t kMaxConnections = 32;
// Packets from a connection that is not bound to a member yet (its entry may still be on its way from the
// owner) wait this long, at most this many.
constexpr double kUnboundSeconds = 5.0;
constexpr size_t kMaxUnboundPackets = 256;
// Sends to a member whose connection is still being made.
constexpr size_t kMaxQueuedSends = 1024;
// A connection that is no member's (it never joined, or its entry has not come from the owner) lives as
// long as ENet gives an unanswered peer at most (a program still starting up answers late), and no more
// than this many at once: requests nobody answers must not take every place a real member needs. The
// oldest gives way to a new request.
constexpr double kPendingConnectionSeconds = static_cast<double>(ENET_PEER_TIMEOUT_MAXIMUM) / 1000.0;
// Also limits the joins held while an old connection of the same user id is being asked to answer.
constexpr size_t kMaxPendingConnections = 8;
// How long a connection outlives a link that carries nothing at all, and the longest wait before a
// reliable packet is sent again.
constexpr enet_uint32 kLinkOutageMilliseconds = 15000;
constexpr enet_uint32 kMaxResendMilliseconds = 1000;
// ENet pings an idle connection twice a second: a member not heard for this long is gone (its program
// ended), and its id may come back from another address. Below the joiner's wait for an answer.
constexpr enet_uint32 kQuietMemberMilliseconds = 2500;
// Datagrams that belong to no connection: more than this many in a second is a flood, told once a while.
constexpr uint32_t kStrayFloodPerSecond = 100;
// A flood counts as over, and a new one may be reported again, once nothing of its kind was seen
// for longer than this.
constexpr double kFloodQuietSeconds = 30.0;
// Each frame reads every waiting datagram (a round reads at most 256), up to this many rounds.
constexpr int kMaxServiceRounds = 64;
// Together with the minimum number of sends this sets a lower bound on a search: five sends at 0,
// 0.1, 0.2, 0.3 and 0.4 s, even if the configured time is shorter.
constexpr double kQueryResendSeconds = 0.1;
// A query outlives its time until it has been sent this often: when frames are slow, a peer polling once a
// frame needs a few of ours to answer.
constexpr int kQueryMinSends = 5;
// A join's wait counts a gap between two polls as at most this: the rest is time the program spent away
// from the network (a long frame: a world being built), not time the owner took.
constexpr double kJoinListenGapSeconds = 0.25;

// Seconds on the steady clock, so changes of the wall time cannot shorten or stretch a deadline.
// The value has meaning only in comparison with other results of this function.
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Packs an address into one number, with the port in the low 16 bits and the IPv4 address above
// it: 0x7F000001 with port 5000 (0x1388) becomes 0x7F0000011388. Zero is used elsewhere for no
// address, or for the local user's own entry.
uint64_t AddressKey(uint32_t ip, uint16_t port)
{
    return (uint64_t(ip) << 16) | port;
}

// ENet keeps the host in network order but the port in host order, so only the host is converted.
uint64_t AddressKey(const ENetAddress& address)
{
    return AddressKey(ntohl(address.host), address.port);
}

// ENet's start-up is per process while several network objects may be made, so call_once runs it a
// single time, even from several threads.
void InitializeENet()
{
    static std::once_flag s_Once;
    std::call_once(s_Once,
                   []
                   {
                       if (enet_initialize() != 0)
                           MXWarning("ENet could not be initialised: no network games");
                   });
}

// A send waiting for its connection. It owns the packet until OnConnect hands it to ENet or the
// queue is dropped; its channel is at the same index in m_aQueuedChannels.
struct tQueuedSend
{
    uint64_t m_uqAddress = 0;
    ENetPacket* m_pPacket = nullptr;
};

// A search or a lookup of one lobby, over its own UDP socket.
struct tQuery
{
    // Negative when no socket could be opened; Poll then finishes the query at once with whatever
    // was found, which is nothing.
    int m_iSocket = -1;
    // Sent with the question and echoed in the answer, so late answers to an earlier query, or to
    // another program's, are not taken for this one's.
    uint32_t m_ulNonce = 0;
    uint64_t m_uqLobby = 0; // 0: every public lobby
    tLanLobbyFilter m_Filter;
    // Zero means the query has not been polled yet; the first poll sets the real end.
    double m_dDeadline = 0.0;
    double m_dNextSend = 0.0;
    int m_iSends = 0;
    std::vector<tLanLobby> m_aFound;
};

// Each filter pair has to match exactly, and an empty filter passes every lobby. A missing key
// reads as an empty string, so asking for an empty value also accepts lobbies without the key.
bool PassesFilter(const tLanLobby& lobby, const tLanLobbyFilter& filter)
{
    for (const auto& [key, value] : filter.m_aEqual)
    {
        if (lobby.GetData(key) != value)
            return false;
    }
    return true;
}

// Opens a non-blocking IPv4 UDP socket, or returns -1. Port 0 lets the system choose one and binds
// to loopback. The read loops depend on the non-blocking mode: they run until recvfrom reports an
// error, which is how an empty socket ends them.
int OpenUdpSocket(uint16_t port, bool shared)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Without SO_BROADCAST the system refuses sends to broadcast addresses. SO_REUSEADDR, set for
    // the shared case, lets several programs on one machine listen on the same discovery port, so
    // each can answer for its own lobby.
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
    if (shared)
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Broadcasts on loopback reach only sockets bound to every address; answers go to loopback or the
    // local networks only.
    address.sin_addr.s_addr = htonl(port ? INADDR_ANY : kLoopback);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}
} // namespace

// A burst of one kind of fault from outside, told once until it has been quiet for a while.
struct tFloodReport
{
    // The one-second window starts with the first event that comes a second or more after the
    // previous window began; it is not aligned to the clock.
    double m_dWindowStart = 0.0;
    uint32_t m_ulInWindow = 0;
    // Far in the past, so the very first event counts as coming after a long quiet.
    double m_dLastSeen = -1e9;
    bool m_bTold = false;

    // Counts one; true when the count in the current second reaches `threshold` and this flood was not told.
    bool Count(double now, uint32_t threshold)
    {
        // Measured from the previous event, before its time is overwritten below. A flood that
        // goes on therefore keeps itself marked as told, however many windows it spans.
        if (now - m_dLastSeen > kFloodQuietSeconds)
            m_bTold = false;
        m_dLastSeen = now;
        if (now - m_dWindowStart >= 1.0)
        {
            m_dWindowStart = now;
            m_ulInWindow = 0;
        }
        // The count goes up even when the flood was already told. With a threshold of 100 the
        // hundredth event in a window returns true and the following ones false; with a threshold
        // of 1 the first event of a burst reports at once.
        if (++m_ulInWindow < threshold || m_bTold)
            return false;
        m_bTold = true;
        return true;
    }
};

// Reverses AddressKey for log texts. Bits above the 48 of address and port fall away in the cast.
// The longest text has 21 characters, so the buffer is large enough.
std::string FormatAddress(uint64_t address)
{
    const uint32_t ip = static_cast<uint32_t>(address >> 16);
    char text[32];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u:%u", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF,
                  ip & 0xFF, static_cast<unsigned>(address & 0xFFFF));
    return text;
}

// An absent key and an empty value look the same to the caller, which fits SetLobbyData, where
// storing an empty value erases the key.
std::string tLanLobby::GetData(const std::string& key) const
{
    const auto found = m_aData.find(key);
    return found == m_aData.end() ? std::string() : found->second;
}

// Holds the state and the protocol behind the public class. Handlers for incoming traffic run
// inside Service with the host lock held; they change the tables and queue events but do not call
// listeners themselves. Those calls wait for Dispatch, at the end of Poll, when the lock has been
// released.
class MXPlatformLanNetwork::Impl
{
public:
    // A packet already matched to a member. The entry owns it until it is read, the lobby is left
    // or the network is destroyed.
    struct tReceived
    {
        uint64_t m_uqSender = 0;
        ENetPacket* m_pPacket = nullptr;
    };

    // A packet from an address that is no member's yet. BindUnbound moves it to the receive queue
    // once the address is known; otherwise Poll destroys it when its time is over.
    struct tUnbound
    {
        uint64_t m_uqAddress = 0;
        double m_dArrival = 0.0;
        ENetPacket* m_pPacket = nullptr;
    };

    // One network interface, with all three values in host byte order.
    struct tSubnet
    {
        uint32_t m_ulAddress;
        uint32_t m_ulMask;
        uint32_t m_ulBroadcast;
    };

    // Opens no ENet host. That happens on the first lobby created or joined, so a program that
    // merely searches does not take up a game port.
    Impl(uint64_t userId, const tConfig& config) : m_uqUserId(userId), m_Config(config)
    {
        InitializeENet();
        m_ulOwnAddress = kLoopback;
        if (m_Config.m_bLocalNetwork)
            ReadInterfaces();
    }

    // Leaving comes first because it still needs the host to send its farewell. The packets held
    // in the queues are freed before the host goes.
    ~Impl()
    {
        if (m_Lobby.m_uqId)
            Leave();
        for (tQuery& query : m_aQueries)
            close(query.m_iSocket);
        CloseDiscovery();
        std::lock_guard lock(m_HostLock);
        DropQueued();
        if (m_pHost)
        {
            // Destroying the host sends nothing, so whatever is still queued has to be pushed out
            // before it.
            enet_host_flush(m_pHost);
            enet_host_destroy(m_pHost);
        }
    }

    // Collects the IPv4 networks of interfaces that are up and not loopback. If the system call
    // fails the list stays empty, and then only addresses of this machine's loopback range count
    // as reachable.
    void ReadInterfaces()
    {
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) != 0)
            return;
        for (ifaddrs* entry = list; entry; entry = entry->ifa_next)
        {
            // An interface can be listed without an address, so the pointer is tested before its
            // family is read.
            if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_netmask ||
                !(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK))
                continue;
            const uint32_t address = ntohl(reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
            const uint32_t mask = ntohl(reinterpret_cast<sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr);
            m_aSubnets.push_back({address, mask, (address & mask) | ~mask});
            // The first usable interface supplies the address that goes into the ids of lobbies
            // created here; further ones count for reachability and broadcasts only.
            if (m_ulOwnAddress == kLoopback)
                m_ulOwnAddress = address;
        }
        freeifaddrs(list);
    }

    // True for the loopback range (first byte 127) and for hosts inside one of the local networks.
    // It guards the addresses that arrive in lobby ids and member messages, so that those cannot
    // direct connections elsewhere. A network's broadcast address is refused, since it names no
    // single machine.
    bool IsReachable(uint32_t ip) const
    {
        if ((ip >> 24) == 127)
            return true;
        for (const tSubnet& subnet : m_aSubnets)
        {
            if ((ip & subnet.m_ulMask) == (subnet.m_ulAddress & subnet.m_ulMask) &&
                ip != subnet.m_ulBroadcast)
                return true;
        }
        return false;
    }

    // Caller holds the host lock.
    bool EnsureHost()
    {
        // The host outlives a lobby: a second call keeps it, and with it the port, which is why
        // ids of successive lobbies need a further part to differ.
        if (m_pHost)
            return true;
        ENetAddress address{};
        address.host = htonl(m_Config.m_bLocalNetwork ? INADDR_ANY : kLoopback);
        // Port 0 lets the system pick a free one, so several programs can run on one machine. The
        // result is read back below, because CreateLobby puts it into the lobby id and joiners
        // connect to it.
        address.port = 0;
        m_pHost = enet_host_create(&address, kMaxConnections, kChannelCount, 0, 0);
        if (!m_pHost)
        {
            MXWarningOn("PLATFORM_SERVICE", "The network could not be opened (ENet host)");
            return false;
        }
        ENetAddress bound{};
        if (enet_socket_get_address(m_pHost->socket, &bound) == 0)
            m_usPort = bound.port;
        return true;
    }

    // Events are queued under the lock and told after it, so listeners may call back in.
    void Post(std::function<void(MXPlatformLanNetworkListener*)> event)
    {
        m_aEvents.push_back(std::move(event));
    }

    // Calls the listeners for the queued events, in the order they were posted.
    void Dispatch()
    {
        std::vector<std::function<void(MXPlatformLanNetworkListener*)>> events;
        // The queue is emptied first, so an event posted by a listener during the loop lands in
        // the fresh queue and is told at the next dispatch. This also keeps the loop's own vector
        // from changing under it.
        events.swap(m_aEvents);
        for (auto& event : events)
        {
            // Iterates over a copy because listeners may be added or removed by a call. The search
            // before each call skips one that was removed meanwhile and may no longer exist.
            const std::vector<MXPlatformLanNetworkListener*> listeners = m_apListeners;
            for (MXPlatformLanNetworkListener* listener : listeners)
            {
                if (std::find(m_apListeners.begin(), m_apListeners.end(), listener) != m_apListeners.end())
                    event(listener);
            }
        }
    }

    // --- lobby ---

    void CreateLobby(int32_t type, uint32_t limit)
    {
        // Only one lobby can be held at a time, so the current one is left first. The outcome is
        // told through OnLobbyCreated in a later dispatch, not on return.
        if (m_Lobby.m_uqId)
            Leave();
        std::lock_guard lock(m_HostLock);
        // A lobby needs both the ENet host for its members and the discovery socket for being
        // found; without either, creation fails and no lobby state is set.
        if (!EnsureHost() || !OpenDiscovery())
        {
            Post([](MXPlatformLanNetworkListener* l) { l->OnLobbyCreated(LAN_RESULT_NO_CONNECTION, 0); });
            return;
        }
        uint16_t nonce = 0;
        // The clock is the fallback when no random bytes are to be had: the value has to differ
        // between lobbies, not be secret.
        if (getrandom(&nonce, sizeof(nonce), 0) != sizeof(nonce))
            nonce = static_cast<uint16_t>(Now() * 1000.0);
        m_Lobby = tLanLobby();
        // From the low end, the id holds 16 bits of port, 32 of address and 15 of nonce. The mask
        // 0x7FFF keeps bit 63 clear, so the id stays positive as a signed number. The nonce tells
        // this lobby from an earlier one on the same address and port.
        m_Lobby.m_uqId = (uint64_t(nonce & 0x7FFF) << 48) | AddressKey(m_ulOwnAddress, m_usPort);
        m_Lobby.m_uqOwner = m_uqUserId;
        // A limit of 0 becomes 1, as the owner itself takes a place; anything above kMaxMembers is
        // cut to it.
        m_Lobby.m_ulMemberLimit = std::clamp<uint32_t>(limit, 1, kMaxMembers);
        m_Lobby.m_iType = type;
        m_Lobby.m_auqMembers = {m_uqUserId};
        // The local user's entry carries address 0. MemberAt rejects that address, so no packet
        // can be attributed to ourselves.
        m_aMembers = {{m_uqUserId, 0}};
        m_bOwner = true;
        const uint64_t id = m_Lobby.m_uqId;
        Post([id](MXPlatformLanNetworkListener* l) { l->OnLobbyCreated(LAN_RESULT_OK, id); });
    }

    // Starts a join and returns; the result comes as OnLobbyEnter. The lobby id itself carries the
    // address and port to connect to, so no search is needed. Once the connection stands,
    // OnConnect sends the request, and the owner's answer arrives in OnEnter.
    void JoinLobby(uint64_t lobby)
    {
        if (m_Lobby.m_uqId)
            Leave();
        const uint32_t ip = LobbyAddress(lobby);
        std::lock_guard lock(m_HostLock);
        // The id comes from outside (a search answer, the command line): it may only lead to this machine
        // or its networks.
        if (!IsReachable(ip) || LobbyPort(lobby) == 0 || !EnsureHost())
        {
            MXWarningOn("PLATFORM_SERVICE", "Lobby %llu is not on this machine or its networks",
                        static_cast<unsigned long long>(lobby));
            Post([lobby](MXPlatformLanNetworkListener* l)
                 { l->OnLobbyEnter(lobby, LAN_ENTER_DOESNT_EXIST); });
            return;
        }
        ENetAddress address{};
        address.host = htonl(ip);
        address.port = LobbyPort(lobby);
        // Returns null when every place in the peer table is taken; the join then ends with an
        // error event.
        ENetPeer* peer = enet_host_connect(m_pHost, &address, kChannelCount, 0);
        if (!peer)
        {
            Post([lobby](MXPlatformLanNetworkListener* l) { l->OnLobbyEnter(lobby, LAN_ENTER_ERROR); });
            return;
        }
        // Recorded while the connection is still being made, so the join request's path and the
        // failure path can both find it by address.
        m_aPeers[AddressKey(address)] = peer;
        m_uqJoining = lobby;
        m_uqJoinAddress = AddressKey(address);
        // Covers connecting and the owner's answer together. Poll moves it later when the program
        // itself was away for long.
        m_dJoinDeadline = Now() + m_Config.m_fJoinSeconds;
    }

    // Ends the current lobby on this side: says goodbye, closes the connections and resets the
    // tables, all under one lock so that a sending thread sees either the old lobby or none. The
    // order matters, because the farewells need the member list and the connections that are
    // cleared further down.
    void Leave()
    {
        std::lock_guard lock(m_HostLock);
        if (m_bOwner)
        {
            // The lobby ends with its owner.
            for (const tLanMember& member : m_aMembers)
            {
                // The others recognise the owner's own id in a leave message as the end of the
                // lobby.
                if (member.m_uqId != m_uqUserId)
                    SendMemberChange(member.m_uqAddress, m_uqUserId, LAN_MEMBER_LEFT, 0);
            }
            CloseDiscovery();
        }
        else if (m_Lobby.m_uqId)
        {
            // A member tells only the owner, which passes the news on to the rest.
            MXLanWriter out;
            out.Put<uint8_t>(LOBBY_LEAVE);
            out.Put<uint64_t>(m_Lobby.m_uqId);
            SendLobbyMessage(OwnerAddress(), out);
        }
        // Queued sends leave before the connections close.
        for (auto& [address, peer] : m_aPeers)
            enet_peer_disconnect_later(peer, 0);
        if (m_pHost)
            enet_host_flush(m_pHost);
        // With the map cleared, the disconnect events that ENet still delivers for these peers
        // match no entry, and OnDisconnect ignores them.
        m_aPeers.clear();
        DropQueued();
        // What the old lobby's members sent is no packet of the next one's.
        for (tReceived& received : m_aReceiveQueue)
            enet_packet_destroy(received.m_pPacket);
        m_aReceiveQueue.clear();
        m_Lobby = tLanLobby();
        m_aMembers.clear();
        m_bOwner = false;
        m_uqJoining = 0;
        m_bStateDirty = false;
    }

    // Gives 0 when there is no lobby and also when we own it, because our own entry has address 0.
    // No real connection has that address, so a comparison with it fails as it should.
    uint64_t OwnerAddress() const
    {
        for (const tLanMember& member : m_aMembers)
        {
            if (member.m_uqId == m_Lobby.m_uqOwner)
                return member.m_uqAddress;
        }
        return 0;
    }

    // Finds the member bound to a connection's address, leaving out the local user. The pointer
    // leads into m_aMembers and is invalid as soon as an entry is added or removed.
    const tLanMember* MemberAt(uint64_t address) const
    {
        if (address == 0)
            return nullptr;
        for (const tLanMember& member : m_aMembers)
        {
            if (member.m_uqAddress == address && member.m_uqId != m_uqUserId)
                return &member;
        }
        return nullptr;
    }

    // Nothing heard from the connection at `address` (pings included) for longer than a live program is
    // ever quiet, or no connection at all.
    bool IsQuiet(uint64_t address) const
    {
        const auto found = m_aPeers.find(address);
        if (found == m_aPeers.end() || !found->second || !m_pHost)
            return true;
        // ENet's clock wraps; a receive after the last service counts as now.
        const enet_uint32 quiet = m_pHost->serviceTime - found->second->lastReceiveTime;
        // The difference is unsigned: a receive at 1005 with a service time of 1000 gives
        // 0xFFFFFFFB, which the first test rejects, so the peer counts as just heard. A difference
        // of 2500 or more in the lower half of the range is quiet.
        return quiet < 0x80000000u && quiet >= kQuietMemberMilliseconds;
    }

    // Unlike MemberAt, this also finds the local user. The pointer is likewise valid only until
    // m_aMembers changes.
    const tLanMember* MemberById(uint64_t id) const
    {
        for (const tLanMember& member : m_aMembers)
        {
            if (member.m_uqId == id)
                return &member;
        }
        return nullptr;
    }

    // Caller holds the lock.
    void SendLobbyMessage(uint64_t address, const MXLanWriter& out)
    {
        // Lobby messages are reliable and share one channel, so they arrive in the order sent.
        // Members depend on this: a replaced player's departure has to come before its new entry.
        ENetPacket* packet =
            enet_packet_create(out.m_aBytes.data(), out.m_aBytes.size(), ENET_PACKET_FLAG_RELIABLE);
        SendPacket(address, kLobbyChannel, packet);
    }

    // Caller holds the lock. Takes the packet.
    bool SendPacket(uint64_t address, uint8_t channel, ENetPacket* packet)
    {
        if (!packet)
            return false;
        const auto found = m_aPeers.find(address);
        if (found == m_aPeers.end() || !m_pHost)
        {
            enet_packet_destroy(packet);
            return false;
        }
        if (found->second->state != ENET_PEER_STATE_CONNECTED)
        {
            // Beyond the limit the new packet is refused and those already waiting keep their
            // places.
            if (m_aQueued.size() >= kMaxQueuedSends)
            {
                enet_packet_destroy(packet);
                return false;
            }
            m_aQueued.push_back({address, packet});
            m_aQueuedChannels.push_back(channel);
            return true;
        }
        if (enet_peer_send(found->second, channel, packet) != 0)
        {
            // On failure ENet leaves the packet to the caller. A reference count above zero means
            // that some queued command still holds it, and ENet then frees it itself.
            if (packet->referenceCount == 0)
                enet_packet_destroy(packet);
            return false;
        }
        return true;
    }

    // Frees what waits for a connection or for a member entry, and forgets held joins. The entries
    // own their packets, so clearing the vectors alone would leak them.
    void DropQueued()
    {
        m_aHeldJoins.clear();
        for (tQueuedSend& queued : m_aQueued)
            enet_packet_destroy(queued.m_pPacket);
        m_aQueued.clear();
        m_aQueuedChannels.clear();
        for (tUnbound& unbound : m_aUnbound)
            enet_packet_destroy(unbound.m_pPacket);
        m_aUnbound.clear();
    }

    // The field order is the one OnMemberChange reads: lobby, member, change, address. The address
    // matters for an entry; departures pass 0.
    void SendMemberChange(uint64_t to, uint64_t member, uint32_t change, uint64_t memberAddress)
    {
        MXLanWriter out;
        out.Put<uint8_t>(LOBBY_MEMBER);
        out.Put<uint64_t>(m_Lobby.m_uqId);
        out.Put<uint64_t>(member);
        out.Put<uint32_t>(change);
        out.Put<uint64_t>(memberAddress);
        SendLobbyMessage(to, out);
    }

    void SendState(uint64_t to)
    {
        MXLanWriter out;
        out.Put<uint8_t>(LOBBY_STATE);
        WriteLobby(out, m_Lobby, &m_aMembers);
        SendLobbyMessage(to, out);
    }

    // --- the owner's side ---

    void OnJoin(uint64_t from, MXLanReader& in)
    {
        uint64_t lobby = 0, user = 0;
        // Trailing bytes make the message malformed, and it is dropped without an answer.
        if (!in.Get(lobby) || !in.Get(user) || !in.AtEnd())
            return;
        if (!m_bOwner || lobby != m_Lobby.m_uqId)
            return Answer(from, lobby, user, LAN_ENTER_DOESNT_EXIST);
        if (user == 0 || MemberAt(from) || user == m_uqUserId)
            return Answer(from, lobby, user, LAN_ENTER_NOT_ALLOWED); // an address or id that is already ours
        const tLanMember* old = MemberById(user);
        // A new id, or one whose connection has gone quiet, can go ahead. Answer then removes the
        // quiet entry and still checks for a free place.
        if (!old || IsQuiet(old->m_uqAddress))
            return Answer(from, lobby, user, LAN_ENTER_SUCCESS);
        // A member's id from a new address: a player whose program died is coming back, or someone else
        // claims the id. The old connection is asked to answer; the request waits until it does (the id is
        // taken) or stays quiet (it is gone), well within the joiner's wait.
        const auto known = m_aHeldJoins.find(from);
        if (known == m_aHeldJoins.end() && m_aHeldJoins.size() >= kMaxPendingConnections)
            return Answer(from, lobby, user, LAN_ENTER_NOT_ALLOWED);
        // A request repeated from the same address keeps the time of the first one, so repeating
        // it cannot restart the wait.
        if (known == m_aHeldJoins.end())
            m_aHeldJoins[from] = {lobby, user, m_pHost->serviceTime};
        // ENet's ping asks for an acknowledgement, so a living program answers it, and that answer
        // moves lastReceiveTime past the time noted for the held join.
        if (const auto peer = m_aPeers.find(old->m_uqAddress); peer != m_aPeers.end() && peer->second)
            enet_peer_ping(peer->second);
    }

    // Caller holds the lock. The joins held for an old connection of their id: refused once it answered,
    // taken once it is quiet or gone.
    void DecideHeldJoins()
    {
        for (auto it = m_aHeldJoins.begin(); it != m_aHeldJoins.end();)
        {
            const uint64_t from = it->first;
            const tHeldJoin held = it->second;
            const tLanMember* old = MemberById(held.m_uqUser);
            const auto peer = old ? m_aPeers.find(old->m_uqAddress) : m_aPeers.end();
            // Asks whether anything came in strictly after the request, across a wrap of ENet's
            // clock. Asked at 10000 and heard at 10040, the difference is 40 and counts; heard
            // last at 9900, it is 0xFFFFFF9C and does not.
            const bool answered = peer != m_aPeers.end() && peer->second &&
                                  peer->second->lastReceiveTime - held.m_ulAskedAt < 0x80000000u &&
                                  peer->second->lastReceiveTime != held.m_ulAskedAt;
            // The lobby may have ended or been replaced while the request waited, so this is
            // tested before the state of the old member.
            if (m_Lobby.m_uqId != held.m_uqLobby || !m_bOwner)
                Answer(from, held.m_uqLobby, held.m_uqUser, LAN_ENTER_DOESNT_EXIST);
            else if (old && !IsQuiet(old->m_uqAddress) && answered)
                Answer(from, held.m_uqLobby, held.m_uqUser, LAN_ENTER_NOT_ALLOWED);
            else if (!old || IsQuiet(old->m_uqAddress))
                Answer(from, held.m_uqLobby, held.m_uqUser, LAN_ENTER_SUCCESS);
            else
            {
                ++it;
                continue;
            }
            it = m_aHeldJoins.erase(it);
        }
    }

    // Answers a join; a success takes the place of a quiet member of the same id.
    void Answer(uint64_t from, uint64_t lobby, uint64_t user, int32_t response)
    {
        if (response == LAN_ENTER_SUCCESS)
        {
            if (const tLanMember* old = MemberById(user))
            {
                // Copied because RemoveMember erases the entry that the pointer leads to. The
                // connection is closed separately, as RemoveMember leaves it alone.
                const uint64_t oldAddress = old->m_uqAddress;
                RemoveMember(user, LAN_MEMBER_DISCONNECTED);
                DisconnectPeer(oldAddress);
            }
            // Counted after the old entry went, so a returning player gets its own place back: in
            // a full lobby of four, the removal leaves three and the player fits.
            if (m_Lobby.m_auqMembers.size() >= m_Lobby.m_ulMemberLimit)
                response = LAN_ENTER_FULL;
        }
        MXLanWriter out;
        out.Put<uint8_t>(LOBBY_ENTER);
        out.Put<uint64_t>(lobby);
        out.Put<int32_t>(response);
        if (response != LAN_ENTER_SUCCESS)
        {
            // The owner leaves the connection open so the refusal can arrive. The joiner closes it
            // on reading the answer; if it does not, the watch over pending connections will.
            SendLobbyMessage(from, out);
            return;
        }
        // The newcomer is not in the table yet, so it gets no message about itself. The others
        // receive the address the owner sees it at.
        for (const tLanMember& member : m_aMembers)
        {
            if (member.m_uqId != m_uqUserId)
                SendMemberChange(member.m_uqAddress, user, LAN_MEMBER_ENTERED, from);
        }
        m_aMembers.push_back({user, from});
        m_Lobby.m_auqMembers.push_back(user);
        // Written after both lists have grown, since the joiner accepts the state only if its own
        // id is among the members.
        WriteLobby(out, m_Lobby, &m_aMembers);
        SendLobbyMessage(from, out);
        BindUnbound();
        Post([lobby, user](MXPlatformLanNetworkListener* l)
             { l->OnLobbyChatUpdate(lobby, user, LAN_MEMBER_ENTERED); });
    }

    // Drops a member from both lists, tells the others if we are the owner, and queues the event.
    // An unknown id does nothing, which makes a second removal harmless, and the local user cannot
    // be removed this way.
    void RemoveMember(uint64_t id, uint32_t change)
    {
        const auto found = std::find_if(m_aMembers.begin(), m_aMembers.end(),
                                        [id](const tLanMember& member) { return member.m_uqId == id; });
        if (found == m_aMembers.end() || id == m_uqUserId)
            return;
        // Erased before the loop below, so the departed member is not sent its own departure.
        m_aMembers.erase(found);
        std::erase(m_Lobby.m_auqMembers, id);
        if (m_bOwner)
        {
            for (const tLanMember& member : m_aMembers)
            {
                if (member.m_uqId != m_uqUserId)
                    SendMemberChange(member.m_uqAddress, id, change, 0);
            }
        }
        const uint64_t lobby = m_Lobby.m_uqId;
        Post([lobby, id, change](MXPlatformLanNetworkListener* l)
             { l->OnLobbyChatUpdate(lobby, id, change); });
    }

    // --- a member's side ---

    void OnEnter(uint64_t from, MXLanReader& in)
    {
        uint64_t lobby = 0;
        int32_t response = 0;
        // Only the join now running counts, and only from the address it was sent to. An answer
        // that arrives after the join timed out finds m_uqJoining at 0 and is ignored.
        if (!in.Get(lobby) || !in.Get(response) || lobby != m_uqJoining || from != m_uqJoinAddress)
            return;
        // Cleared before anything else can fail, so the timeout in Poll and OnDisconnect do not
        // report a second result for the same join.
        m_uqJoining = 0;
        tLanLobby state;
        std::vector<tLanMember> members;
        // Everything is read into local copies first. A state that is cut short, belongs to
        // another lobby or lacks our own id becomes an error, and the current lobby stays
        // untouched.
        if (response == LAN_ENTER_SUCCESS &&
            (!ReadLobby(in, state, &members) || state.m_uqId != lobby || !in.AtEnd() ||
             std::find(state.m_auqMembers.begin(), state.m_auqMembers.end(), m_uqUserId) ==
                 state.m_auqMembers.end()))
            response = LAN_ENTER_ERROR;
        if (response != LAN_ENTER_SUCCESS)
        {
            DisconnectPeer(from);
            Post([lobby, response](MXPlatformLanNetworkListener* l) { l->OnLobbyEnter(lobby, response); });
            return;
        }
        m_Lobby = state;
        m_aMembers.clear();
        // The newcomer opens the connections to the members already there, and they wait for it.
        // With one side dialling, each pair ends up with one connection.
        for (tLanMember member : members)
        {
            // The owner is where we reached it; the others where the owner saw them.
            if (member.m_uqId == m_uqUserId)
                member.m_uqAddress = 0;
            else if (member.m_uqId == state.m_uqOwner)
                member.m_uqAddress = from;
            else if (!Connect(member.m_uqAddress))
                continue;
            m_aMembers.push_back(member);
        }
        BindUnbound();
        Post([lobby](MXPlatformLanNetworkListener* l) { l->OnLobbyEnter(lobby, LAN_ENTER_SUCCESS); });
    }

    // Applies a membership change announced by the owner; OnReceive has already checked that it
    // comes from there. Messages about another lobby or about ourselves are ignored.
    void OnMemberChange(MXLanReader& in)
    {
        uint64_t lobby = 0, id = 0, address = 0;
        uint32_t change = 0;
        if (!in.Get(lobby) || !in.Get(id) || !in.Get(change) || !in.Get(address) || !in.AtEnd() ||
            lobby != m_Lobby.m_uqId || id == 0 || id == m_uqUserId)
            return;
        if (change == LAN_MEMBER_ENTERED)
        {
            // Repeated entries are dropped, as are those beyond the member limit of the protocol
            // or with an address outside our networks.
            if (MemberById(id) || m_aMembers.size() >= kMaxMembers ||
                !IsReachable(static_cast<uint32_t>(address >> 16)))
                return;
            // The newcomer connects to us; its packets wait until this entry binds its address.
            m_aMembers.push_back({id, address});
            m_Lobby.m_auqMembers.push_back(id);
            BindUnbound();
            Post([lobby, id](MXPlatformLanNetworkListener* l)
                 { l->OnLobbyChatUpdate(lobby, id, LAN_MEMBER_ENTERED); });
            return;
        }
        // Only the event is queued; the lobby's data remains readable until the program leaves it.
        if (id == m_Lobby.m_uqOwner)
        {
            // The owner's lobby ends with it.
            Post([lobby, id, change](MXPlatformLanNetworkListener* l)
                 { l->OnLobbyChatUpdate(lobby, id, change); });
            return;
        }
        // The connection is closed while the entry still exists, because its address is known only
        // from there.
        if (const tLanMember* member = MemberById(id))
            DisconnectPeer(member->m_uqAddress);
        RemoveMember(id, change);
    }

    void OnState(MXLanReader& in)
    {
        // Read into a separate object, so a malformed message leaves the current state as it was.
        tLanLobby state;
        if (!ReadLobby(in, state, nullptr) || !in.AtEnd() || state.m_uqId != m_Lobby.m_uqId)
            return;
        // Membership travels in member messages; the state brings the data, limit and type.
        m_Lobby.m_aData = state.m_aData;
        m_Lobby.m_ulMemberLimit = state.m_ulMemberLimit;
        m_Lobby.m_iType = state.m_iType;
        const uint64_t lobby = m_Lobby.m_uqId;
        Post([lobby](MXPlatformLanNetworkListener* l) { l->OnLobbyDataUpdate(lobby); });
    }

    // Makes sure a connection to the address exists or is being made; true does not mean that it
    // stands yet. Packets sent before then wait in the queue of SendPacket.
    bool Connect(uint64_t address)
    {
        if (!IsReachable(static_cast<uint32_t>(address >> 16)) || (address & 0xFFFF) == 0)
            return false;
        if (m_aPeers.count(address))
            return true;
        ENetAddress target{};
        target.host = htonl(static_cast<uint32_t>(address >> 16));
        target.port = static_cast<uint16_t>(address);
        ENetPeer* peer = enet_host_connect(m_pHost, &target, kChannelCount, 0);
        if (!peer)
            return false;
        m_aPeers[address] = peer;
        return true;
    }

    // Lets packets already queued go out before the connection closes. The map entry goes at once,
    // so the later disconnect event finds nothing and does not report the member a second time.
    void DisconnectPeer(uint64_t address)
    {
        const auto found = m_aPeers.find(address);
        if (found == m_aPeers.end())
            return;
        enet_peer_disconnect_later(found->second, 0);
        m_aPeers.erase(found);
    }

    // Packets that arrived before their sender's entry.
    void BindUnbound()
    {
        for (auto it = m_aUnbound.begin(); it != m_aUnbound.end();)
        {
            if (const tLanMember* member = MemberAt(it->m_uqAddress))
            {
                m_aReceiveQueue.push_back({member->m_uqId, it->m_pPacket});
                it = m_aUnbound.erase(it);
            }
            else
                ++it;
        }
    }

    // --- ENet events; caller holds the lock ---

    // Reads every datagram that waits: one ENet call reads at most 256, and a flood that outpaces the frames
    // would otherwise push the members' own packets back until their connections time out.
    void Service(double now)
    {
        m_dNow = now;
        CapResendTimes();
        // Intercept is a plain function without a pointer to this object, so the object is passed
        // through a thread-local variable. It is set only while ENet runs here; otherwise
        // Intercept lets datagrams through.
        s_pServicing = this;
        m_pHost->intercept = &Impl::Intercept;
        ENetEvent event;
        for (int round = 0; round < kMaxServiceRounds; ++round)
        {
            while (enet_host_service(m_pHost, &event, 0) > 0)
            {
                if (event.type == ENET_EVENT_TYPE_CONNECT)
                    OnConnect(event.peer);
                else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                    OnDisconnect(event.peer);
                else if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    OnReceive(event.peer, event.channelID, event.packet);
            }
            // An ENet call without an event does not prove the socket empty, since dropped
            // datagrams produce none. This wait of zero milliseconds merely asks whether more is
            // there.
            enet_uint32 waiting = ENET_SOCKET_WAIT_RECEIVE;
            if (enet_socket_wait(m_pHost->socket, &waiting, 0) != 0 || !(waiting & ENET_SOCKET_WAIT_RECEIVE))
                break;
        }
        s_pServicing = nullptr;
    }

    // ENet doubles a reliable packet's resend time at every resend: after a few seconds without any
    // acknowledgement the next try would come many seconds after the link is back, and the connection would
    // time out meanwhile. A resend at least once a second finds a returning link at once.
    void CapResendTimes()
    {
        for (const auto& [address, peer] : m_aPeers)
        {
            if (!peer || peer->state != ENET_PEER_STATE_CONNECTED)
                continue;
            for (ENetListIterator it = enet_list_begin(&peer->sentReliableCommands);
                 it != enet_list_end(&peer->sentReliableCommands); it = enet_list_next(it))
            {
                // ENet's list links are the first member of an outgoing command, so an iterator
                // can be read as the command itself.
                auto* command = reinterpret_cast<ENetOutgoingCommand*>(it);
                // The timeout is only ever lowered: 4000 ms becomes 1000, while 300 stays. It has
                // to be repeated at every service because ENet doubles the value again with the
                // next resend.
                command->roundTripTimeout =
                    std::min<enet_uint32>(command->roundTripTimeout, kMaxResendMilliseconds);
            }
        }
    }

    // Sees each datagram before ENet: what belongs to no connection and asks for none is dropped here and
    // counted; a connection request first makes room among the pending connections.
    static int Intercept(ENetHost* host, ENetEvent*)
    {
        Impl* self = s_pServicing;
        if (!self || host != self->m_pHost)
            return 0;
        if (self->m_dNow < self->m_dBlackoutUntil)
            return 1;
        const uint8_t* data = host->receivedData;
        const size_t size = host->receivedDataLength;
        const uint64_t from = AddressKey(host->receivedAddress);
        if (size >= 2)
        {
            // ENet's header starts with a big-endian word: the low 12 bits name the receiver's
            // peer slot and the flags lie above. If the sent-time flag is set, two more bytes
            // follow, so the first command begins at byte 4 instead of 2.
            const uint16_t word = static_cast<uint16_t>((data[0] << 8) | data[1]);
            const uint16_t peerId = word & 0x0FFF;
            const size_t commandAt = (word & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
            // The highest peer id stands for a sender that has no slot yet, which is legitimate
            // only for a connection request. A compressed packet hides its command byte, so it is
            // not accepted as one.
            if (peerId == ENET_PROTOCOL_MAXIMUM_PEER_ID)
            {
                if (!(word & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) && size > commandAt &&
                    (data[commandAt] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT)
                {
                    // Has to happen before ENet sees the request, as ENet takes a free slot for it
                    // straight away.
                    self->MakeRoomForConnection(from);
                    return 0;
                }
            }
            else if (peerId < host->peerCount)
            {
                // The slot number alone can be made up, so the slot must also be in use and belong
                // to the very address the datagram came from.
                const ENetPeer& peer = host->peers[peerId];
                if (peer.state != ENET_PEER_STATE_DISCONNECTED && peer.state != ENET_PEER_STATE_ZOMBIE &&
                    peer.address.host == host->receivedAddress.host &&
                    peer.address.port == host->receivedAddress.port)
                    return 0;
            }
        }
        if (self->m_StrayFlood.Count(self->m_dNow, kStrayFloodPerSecond))
            MXWarningOn("PLATFORM_SERVICE",
                        "A flood of datagrams that belong to no connection is dropped (%u in a second, the "
                        "latest from %s)",
                        kStrayFloodPerSecond, FormatAddress(from).c_str());
        return 1;
    }

    // A connection that is no member's and no join of ours: someone who connected and has not (yet) been
    // admitted to the lobby.
    bool IsPendingConnection(const ENetPeer& peer) const
    {
        // Slots that are unused or already closing do not count. The remaining states cover a
        // connection from its first request to fully established.
        switch (peer.state)
        {
        case ENET_PEER_STATE_CONNECTING:
        case ENET_PEER_STATE_ACKNOWLEDGING_CONNECT:
        case ENET_PEER_STATE_CONNECTION_PENDING:
        case ENET_PEER_STATE_CONNECTION_SUCCEEDED:
        case ENET_PEER_STATE_CONNECTED:
            break;
        default:
            return false;
        }
        const uint64_t address = AddressKey(peer.address);
        // Our own outgoing join is left out, as it has a deadline of its own and the owner is no
        // member in our table until it answers.
        return !MemberAt(address) && !(m_uqJoining && address == m_uqJoinAddress);
    }

    // Drops a connection at once. enet_peer_reset neither notifies the other side nor raises an
    // event, so the entries for the peer are removed here.
    void ClosePendingConnection(ENetPeer* peer, const char* why)
    {
        const uint64_t address = AddressKey(peer->address);
        // With a threshold of 1 the first closing is reported, and further ones stay silent until
        // there was a long enough quiet.
        if (m_ConnectionFlood.Count(m_dNow, 1))
            MXWarningOn("PLATFORM_SERVICE",
                        "Connections that never joined the lobby are being closed (%s; the latest from %s)",
                        why, FormatAddress(address).c_str());
        // The address may by now map to a newer connection, which has to stay.
        const auto mapped = m_aPeers.find(address);
        if (mapped != m_aPeers.end() && mapped->second == peer)
            m_aPeers.erase(mapped);
        m_aPendingSince.erase(peer);
        enet_peer_reset(peer);
    }

    // Makes sure that a new request leaves no more than the permitted number pending: with eight
    // already there, the oldest is closed and the new one becomes the eighth.
    void MakeRoomForConnection(uint64_t from)
    {
        ENetPeer* oldest = nullptr;
        double oldestSince = 0.0;
        size_t pending = 0;
        for (size_t i = 0; i < m_pHost->peerCount; ++i)
        {
            ENetPeer& peer = m_pHost->peers[i];
            if (!IsPendingConnection(peer))
                continue;
            // A request repeated by the same address is the same connection.
            if (AddressKey(peer.address) == from)
                return;
            ++pending;
            const auto since = m_aPendingSince.find(&peer);
            // A connection not yet seen by WatchPendingConnections counts as new, so older ones
            // give way before it.
            const double at = since == m_aPendingSince.end() ? m_dNow : since->second;
            if (!oldest || at < oldestSince)
            {
                oldest = &peer;
                oldestSince = at;
            }
        }
        if (pending >= kMaxPendingConnections && oldest)
            ClosePendingConnection(oldest, "too many at once");
    }

    // Poll calls this after the held joins are decided, so a player just admitted is already a
    // member and not closed here.
    void WatchPendingConnections(double now)
    {
        for (size_t i = 0; i < m_pHost->peerCount; ++i)
        {
            ENetPeer* peer = &m_pHost->peers[i];
            if (!IsPendingConnection(*peer))
            {
                // Forgetting the time matters because slots are reused: the next stranger in this
                // slot would otherwise inherit the age of the former one.
                m_aPendingSince.erase(peer);
                continue;
            }
            // emplace leaves an existing entry alone, so this yields the time the connection was
            // first seen pending, or now for a new one.
            const double since = m_aPendingSince.emplace(peer, now).first->second;
            if (now - since > kPendingConnectionSeconds)
                ClosePendingConnection(peer, "they outlived their time");
        }
    }

    // Runs for connections in both directions. If it is the one to the lobby being joined, the
    // join request goes out now; then the sends that waited for this address follow.
    void OnConnect(ENetPeer* peer)
    {
        const uint64_t address = AddressKey(peer->address);
        // Connections made by others get their map entry here; for our own it is already there.
        m_aPeers[address] = peer;
        // ENet thins out unreliable packets when round trips vary; a local network is not congested and
        // the game's state datagrams should all arrive.
        enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                     ENET_PEER_PACKET_THROTTLE_SCALE, 0);
        // ENet gives up on a connection after 5 s without acknowledgements; a link that drops out for longer
        // comes back with the session, which decides on silence itself.
        enet_peer_timeout(peer, 0, kLinkOutageMilliseconds, 0);
        if (address == m_uqJoinAddress && m_uqJoining)
        {
            MXLanWriter out;
            out.Put<uint8_t>(LOBBY_JOIN);
            out.Put<uint64_t>(m_uqJoining);
            out.Put<uint64_t>(m_uqUserId);
            SendLobbyMessage(address, out);
        }
        // Sends that waited for this connection, in their order.
        for (size_t i = 0; i < m_aQueued.size();)
        {
            // The index advances only over entries for other addresses, since erasing moves the
            // next one into place. Packet and channel vectors must shrink together to keep their
            // indices matched.
            if (m_aQueued[i].m_uqAddress != address)
            {
                ++i;
                continue;
            }
            ENetPacket* packet = m_aQueued[i].m_pPacket;
            const uint8_t channel = m_aQueuedChannels[i];
            m_aQueued.erase(m_aQueued.begin() + i);
            m_aQueuedChannels.erase(m_aQueuedChannels.begin() + i);
            if (enet_peer_send(peer, channel, packet) != 0 && packet->referenceCount == 0)
                enet_packet_destroy(packet);
        }
    }

    // A closed or timed-out connection. What follows depends on whose it was: a running join
    // fails, the owner removes the member, and a member reports the loss of the owner.
    void OnDisconnect(ENetPeer* peer)
    {
        const uint64_t address = AddressKey(peer->address);
        const auto found = m_aPeers.find(address);
        // Not in the map, or replaced by a newer connection from that address: we closed it
        // ourselves and its consequences are already dealt with.
        if (found == m_aPeers.end() || found->second != peer)
            return;
        m_aPeers.erase(found);
        for (size_t i = 0; i < m_aQueued.size();)
        {
            if (m_aQueued[i].m_uqAddress == address)
            {
                enet_packet_destroy(m_aQueued[i].m_pPacket);
                m_aQueued.erase(m_aQueued.begin() + i);
                m_aQueuedChannels.erase(m_aQueuedChannels.begin() + i);
            }
            else
                ++i;
        }
        // Reported as a lobby that does not exist, because nobody answered at its address or the
        // owner closed before admitting us.
        if (m_uqJoining && address == m_uqJoinAddress)
        {
            const uint64_t lobby = m_uqJoining;
            m_uqJoining = 0;
            Post([lobby](MXPlatformLanNetworkListener* l)
                 { l->OnLobbyEnter(lobby, LAN_ENTER_DOESNT_EXIST); });
            return;
        }
        const tLanMember* member = MemberAt(address);
        if (!member)
            return;
        const uint64_t id = member->m_uqId;
        // A member that loses its connection to another ordinary member changes nothing here, as
        // who belongs to the lobby is the owner's decision.
        if (m_bOwner)
            RemoveMember(id, LAN_MEMBER_DISCONNECTED);
        else if (id == m_Lobby.m_uqOwner)
        {
            const uint64_t lobby = m_Lobby.m_uqId;
            Post([lobby, id](MXPlatformLanNetworkListener* l)
                 { l->OnLobbyChatUpdate(lobby, id, LAN_MEMBER_DISCONNECTED); });
        }
    }

    // Takes ownership of the packet: game packets move into a queue, the others are destroyed at
    // the end. The sender comes from the connection's address and not from the contents, so a
    // member cannot write in another's name.
    void OnReceive(ENetPeer* peer, uint8_t channel, ENetPacket* packet)
    {
        const uint64_t address = AddressKey(peer->address);
        if (channel == kPeerChannel || channel == kPeerDatagramChannel)
        {
            if (const tLanMember* member = MemberAt(address))
            {
                m_aReceiveQueue.push_back({member->m_uqId, packet});
                return;
            }
            // Without a lobby or a running join no entry can follow that would bind the address,
            // so there is nothing to wait for.
            if ((m_Lobby.m_uqId || m_uqJoining) && m_aUnbound.size() < kMaxUnboundPackets)
            {
                m_aUnbound.push_back({address, Now(), packet});
                return;
            }
            enet_packet_destroy(packet);
            return;
        }
        MXLanReader in(packet->data, packet->dataLength);
        uint8_t kind = 0;
        if (in.Get(kind))
        {
            // Join and leave requests count only at the owner. The answer to a join is checked in
            // OnEnter instead, since the joiner has no lobby and therefore no known owner yet.
            if (kind == LOBBY_JOIN && m_bOwner)
                OnJoin(address, in);
            else if (kind == LOBBY_ENTER)
                OnEnter(address, in);
            else if (kind == LOBBY_LEAVE && m_bOwner)
            {
                uint64_t lobby = 0;
                const tLanMember* member = MemberAt(address);
                if (in.Get(lobby) && lobby == m_Lobby.m_uqId && member)
                    RemoveMember(member->m_uqId, LAN_MEMBER_LEFT);
            }
            // Only the owner speaks for the lobby.
            else if (!m_bOwner && m_Lobby.m_uqId && address == OwnerAddress())
            {
                if (kind == LOBBY_MEMBER)
                    OnMemberChange(in);
                else if (kind == LOBBY_STATE)
                    OnState(in);
            }
        }
        // The handlers copy what they need while reading, so the packet can go here on every path,
        // known kind or not.
        enet_packet_destroy(packet);
    }

    // --- discovery ---

    bool OpenDiscovery()
    {
        if (m_iDiscovery >= 0)
            return true;
        m_iDiscovery = OpenUdpSocket(m_Config.m_usDiscoveryPort, true);
        if (m_iDiscovery < 0)
            MXWarningOn("PLATFORM_SERVICE", "The lobby cannot be announced on port %u",
                        m_Config.m_usDiscoveryPort);
        return m_iDiscovery >= 0;
    }

    void CloseDiscovery()
    {
        if (m_iDiscovery >= 0)
            close(m_iDiscovery);
        // The reset to -1 lets OpenDiscovery open a new socket and keeps Poll from reading the
        // closed one.
        m_iDiscovery = -1;
    }

    bool IsAllowedSource(uint32_t ip) const
    {
        return m_Config.m_bLocalNetwork ? IsReachable(ip) : (ip >> 24) == 127;
    }

    // Reads all waiting questions and answers those that concern our lobby.
    void AnswerQueries()
    {
        // A valid question has 17 bytes (4 + 1 + 4 + 8). A longer datagram is cut to the buffer
        // and then fails the test for the end of the message.
        uint8_t buffer[64];
        for (;;)
        {
            sockaddr_in from{};
            socklen_t length = sizeof(from);
            const ssize_t size = recvfrom(m_iDiscovery, buffer, sizeof(buffer), 0,
                                          reinterpret_cast<sockaddr*>(&from), &length);
            if (size < 0)
                return;
            MXLanReader in(buffer, static_cast<size_t>(size));
            uint32_t magic = 0, nonce = 0;
            uint8_t version = 0;
            uint64_t lobby = 0;
            if (!in.Get(magic) || !in.Get(version) || !in.Get(nonce) || !in.Get(lobby) || !in.AtEnd() ||
                magic != kQueryMagic || version != kProtocolVersion ||
                !IsAllowedSource(ntohl(from.sin_addr.s_addr)))
                continue;
            // A question for lobby 0 reaches public lobbies only. One that names the id is
            // answered for any type, so whoever has the id can look up a lobby that is not listed.
            const bool listed = lobby == 0 && m_Lobby.m_iType == LAN_LOBBY_PUBLIC;
            if (!m_bOwner || !(listed || lobby == m_Lobby.m_uqId))
                continue;
            MXLanWriter out;
            out.Put<uint32_t>(kReplyMagic);
            out.Put<uint8_t>(kProtocolVersion);
            out.Put<uint32_t>(nonce);
            WriteLobby(out, m_Lobby, nullptr);
            sendto(m_iDiscovery, out.m_aBytes.data(), out.m_aBytes.size(), 0,
                   reinterpret_cast<sockaddr*>(&from), length);
        }
    }

    // Queues a search, or a lookup when a lobby id is given. Nothing is sent yet; Poll sends,
    // reads and finishes it.
    void StartQuery(uint64_t lobby, const tLanLobbyFilter& filter)
    {
        tQuery query;
        query.m_iSocket = OpenUdpSocket(0, false);
        // The first socket is bound to loopback and could not reach the local networks. The new
        // one stays unbound, so the system picks a fitting source address for each target.
        if (m_Config.m_bLocalNetwork && query.m_iSocket >= 0)
        {
            // Broadcasts to the local networks leave from any address.
            close(query.m_iSocket);
            query.m_iSocket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            const int on = 1;
            if (query.m_iSocket >= 0)
                setsockopt(query.m_iSocket, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
        }
        if (getrandom(&query.m_ulNonce, sizeof(query.m_ulNonce), 0) != sizeof(query.m_ulNonce))
            query.m_ulNonce = static_cast<uint32_t>(Now() * 1e6);
        query.m_uqLobby = lobby;
        query.m_Filter = filter;
        // The search time runs from the first poll: a query made while the program still starts up (a
        // lobby named on the command line) must not expire before it was ever sent.
        query.m_dDeadline = 0.0;
        m_aQueries.push_back(std::move(query));
    }

    // Sends the same question to the loopback broadcast and to each local network. Send errors are
    // not examined: the question is repeated, and one network failing must not stop the others.
    void SendQuery(tQuery& query)
    {
        MXLanWriter out;
        out.Put<uint32_t>(kQueryMagic);
        out.Put<uint8_t>(kProtocolVersion);
        out.Put<uint32_t>(query.m_ulNonce);
        out.Put<uint64_t>(query.m_uqLobby);
        std::vector<uint32_t> targets = {kLoopbackBroadcast};
        if (m_Config.m_bLocalNetwork)
        {
            for (const tSubnet& subnet : m_aSubnets)
                targets.push_back(subnet.m_ulBroadcast);
        }
        for (const uint32_t target : targets)
        {
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(m_Config.m_usDiscoveryPort);
            to.sin_addr.s_addr = htonl(target);
            sendto(query.m_iSocket, out.m_aBytes.data(), out.m_aBytes.size(), 0,
                   reinterpret_cast<sockaddr*>(&to), sizeof(to));
        }
    }

    // Collects valid answers into the query until the socket is empty.
    void ReadAnswers(tQuery& query)
    {
        // No UDP datagram is larger than this, so an answer is not cut.
        std::vector<uint8_t> buffer(65536);
        for (;;)
        {
            sockaddr_in from{};
            socklen_t length = sizeof(from);
            const ssize_t size = recvfrom(query.m_iSocket, buffer.data(), buffer.size(), 0,
                                          reinterpret_cast<sockaddr*>(&from), &length);
            if (size < 0)
                return;
            MXLanReader in(buffer.data(), static_cast<size_t>(size));
            uint32_t magic = 0, nonce = 0;
            uint8_t version = 0;
            tLanLobby lobby;
            if (!in.Get(magic) || !in.Get(version) || !in.Get(nonce) || magic != kReplyMagic ||
                version != kProtocolVersion || nonce != query.m_ulNonce || !ReadLobby(in, lobby, nullptr) ||
                !in.AtEnd() || !IsAllowedSource(ntohl(from.sin_addr.s_addr)))
                continue;
            // A lookup accepts only the lobby it asked for, which lets Poll end it at the first
            // entry found.
            if (query.m_uqLobby && lobby.m_uqId != query.m_uqLobby)
                continue;
            // The same lobby answers every repeat and possibly over several networks, so it is
            // kept once, as first received.
            const bool known =
                std::any_of(query.m_aFound.begin(), query.m_aFound.end(),
                            [&](const tLanLobby& found) { return found.m_uqId == lobby.m_uqId; });
            if (!known && query.m_aFound.size() < 256)
                query.m_aFound.push_back(std::move(lobby));
        }
    }

    // Closes the socket and queues the result. A lookup reports its lobby or null; a search
    // replaces the shared result list and reports how many it holds. The caller erases the query
    // afterwards.
    void FinishQuery(tQuery& query)
    {
        close(query.m_iSocket);
        query.m_iSocket = -1;
        if (query.m_uqLobby)
        {
            const uint64_t id = query.m_uqLobby;
            // The event runs after the query is gone, so it shares ownership of a copy; a plain
            // pointer into the query would dangle.
            std::shared_ptr<tLanLobby> found;
            if (!query.m_aFound.empty())
                found = std::make_shared<tLanLobby>(query.m_aFound.front());
            Post([id, found](MXPlatformLanNetworkListener* l) { l->OnLobbyInfo(id, found.get()); });
            return;
        }
        // Each finished search overwrites the former results, which ends the validity of pointers
        // from GetLobbyByIndex.
        m_aResults.clear();
        for (tLanLobby& lobby : query.m_aFound)
        {
            if (lobby.m_iType == LAN_LOBBY_PUBLIC && PassesFilter(lobby, query.m_Filter))
                m_aResults.push_back(std::move(lobby));
        }
        if (!query.m_Filter.m_strNearKey.empty())
        {
            const tLanLobbyFilter& filter = query.m_Filter;
            auto distance = [&](const tLanLobby& lobby)
            {
                // A missing or non-numeric value counts as 0. With a near value of 10, lobbies
                // holding 7, 12 and 10 come out as 10, 12, 7, and equal distances keep the order
                // of arrival.
                const long long value = std::atoll(lobby.GetData(filter.m_strNearKey).c_str());
                return std::llabs(value - filter.m_iNearValue);
            };
            std::stable_sort(m_aResults.begin(), m_aResults.end(),
                             [&](const tLanLobby& a, const tLanLobby& b)
                             { return distance(a) < distance(b); });
        }
        const uint32_t count = static_cast<uint32_t>(m_aResults.size());
        Post([count](MXPlatformLanNetworkListener* l) { l->OnLobbyMatchList(count); });
    }

    // One step of the network, to be called regularly: packets, joins, searches and listener calls
    // advance only here.
    void Poll()
    {
        const double now = Now();
        // Only the part of a gap beyond the allowance is added: after 2 s without a poll the
        // deadline moves by 1.75 s. The test on m_dLastPoll skips the very first poll, which has
        // no predecessor.
        if (m_uqJoining && m_dLastPoll > 0.0 && now - m_dLastPoll > kJoinListenGapSeconds)
            m_dJoinDeadline += now - m_dLastPoll - kJoinListenGapSeconds;
        m_dLastPoll = now;
        {
            std::lock_guard lock(m_HostLock);
            if (m_pHost)
            {
                // The order counts: Service refreshes the receive times and admits members, the
                // held joins are judged by those times, and only then are connections checked for
                // being nobody's.
                Service(now);
                DecideHeldJoins();
                WatchPendingConnections(now);
                // Several changes of data, type or limit between two polls thus go out as one
                // state message.
                if (m_bStateDirty && m_bOwner)
                {
                    for (const tLanMember& member : m_aMembers)
                    {
                        if (member.m_uqId != m_uqUserId)
                            SendState(member.m_uqAddress);
                    }
                }
                m_bStateDirty = false;
                // Sends what the steps above queued now instead of at the next poll.
                enet_host_flush(m_pHost);
            }
            for (auto it = m_aUnbound.begin(); it != m_aUnbound.end();)
            {
                if (now - it->m_dArrival > kUnboundSeconds)
                {
                    enet_packet_destroy(it->m_pPacket);
                    it = m_aUnbound.erase(it);
                }
                else
                    ++it;
            }
            // Tested after Service, so an answer that was already waiting in the socket still wins
            // over the deadline.
            if (m_uqJoining && now > m_dJoinDeadline)
            {
                const uint64_t lobby = m_uqJoining;
                m_uqJoining = 0;
                DisconnectPeer(m_uqJoinAddress);
                Post([lobby](MXPlatformLanNetworkListener* l) { l->OnLobbyEnter(lobby, LAN_ENTER_ERROR); });
            }
        }
        // The socket is open only while we own a lobby.
        if (m_iDiscovery >= 0)
            AnswerQueries();
        for (size_t i = 0; i < m_aQueries.size();)
        {
            tQuery& query = m_aQueries[i];
            // No socket could be opened. The query still ends with an empty result, so whoever
            // asked is not left waiting.
            if (query.m_iSocket < 0)
            {
                FinishQuery(query);
                m_aQueries.erase(m_aQueries.begin() + i);
                continue;
            }
            if (query.m_dDeadline == 0.0)
                query.m_dDeadline = now + m_Config.m_fSearchSeconds;
            ReadAnswers(query);
            const bool lookedUp = query.m_uqLobby && !query.m_aFound.empty();
            // A lookup ends at its first answer. Otherwise both the time must be over and enough
            // questions sent, so one long frame cannot end a search after a single try.
            if (lookedUp || (now >= query.m_dDeadline && query.m_iSends >= kQueryMinSends))
            {
                FinishQuery(query);
                m_aQueries.erase(m_aQueries.begin() + i);
                continue;
            }
            if (now >= query.m_dNextSend)
            {
                SendQuery(query);
                ++query.m_iSends;
                query.m_dNextSend = now + kQueryResendSeconds;
            }
            ++i;
        }
        // Comes last and outside the lock. Listeners hear results of this very poll, and a search
        // they start cannot move m_aQueries while the loop above holds a reference into it.
        Dispatch();
    }

    uint64_t m_uqUserId;
    tConfig m_Config;
    std::vector<tSubnet> m_aSubnets;
    // Stays at loopback when there is no usable interface or the local network is turned off;
    // lobby ids then lead to this machine only.
    uint32_t m_ulOwnAddress = kLoopback;
    uint16_t m_usPort = 0;
    // Not owned: a listener has to be removed before it is destroyed.
    std::vector<MXPlatformLanNetworkListener*> m_apListeners;
    std::vector<std::function<void(MXPlatformLanNetworkListener*)>> m_aEvents;

    // Under the host lock: ENet and everything a sending worker reads.
    std::recursive_mutex m_HostLock;
    ENetHost* m_pHost = nullptr;
    // Holds connections still being made as well as established ones, so users check the state
    // before sending. An entry is erased when its peer is closed.
    std::map<uint64_t, ENetPeer*> m_aPeers; // by address
    std::vector<tQueuedSend> m_aQueued;
    std::vector<uint8_t> m_aQueuedChannels;
    // Ids with addresses, for sending and for telling who sent. m_Lobby.m_auqMembers lists the ids
    // for the public queries, and joins and departures update both.
    std::vector<tLanMember> m_aMembers;
    tLanLobby m_Lobby;
    bool m_bOwner = false;
    // Set by the owner's setters and sent out by the next Poll.
    bool m_bStateDirty = false;
    // Zero when no join is running. The address below keeps its last value, so it has meaning only
    // together with this one.
    uint64_t m_uqJoining = 0;
    uint64_t m_uqJoinAddress = 0;
    double m_dJoinDeadline = 0.0;
    double m_dLastPoll = 0.0;
    std::deque<tReceived> m_aReceiveQueue;
    std::vector<tUnbound> m_aUnbound;
    struct tHeldJoin
    {
        uint64_t m_uqLobby = 0;
        uint64_t m_uqUser = 0;
        enet_uint32 m_ulAskedAt = 0; // ENet's service time when the join came
    };
    std::map<uint64_t, tHeldJoin> m_aHeldJoins; // by the joiner's address
    // When each peer slot was first seen pending; the key is the slot in ENet's table, not a
    // particular remote program.
    std::map<const ENetPeer*, double> m_aPendingSince;
    tFloodReport m_StrayFlood;
    tFloodReport m_ConnectionFlood;
    // The time of the current service, kept because Intercept runs inside ENet and cannot be given
    // it.
    double m_dNow = 0.0;
    // Until then every datagram that arrives is dropped (a simulated blackout).
    double m_dBlackoutUntil = 0.0;
    // The network whose host is being serviced: ENet's intercept carries no pointer of ours.
    static inline thread_local Impl* s_pServicing = nullptr;

    int m_iDiscovery = -1;
    std::vector<tQuery> m_aQueries;
    std::vector<tLanLobby> m_aResults;
};

// Starts from the defaults with the local network on, and lets two environment variables change
// the port and confine everything to loopback.
MXPlatformLanNetwork::tConfig MXPlatformLanNetwork::ConfigFromEnvironment()
{
    tConfig config;
    config.m_bLocalNetwork = true;
    if (const char* port = std::getenv("KELVARAN_LAN_PORT"); port && *port)
    {
        char* end = nullptr;
        const long value = std::strtol(port, &end, 10);
        // The whole text has to be a number from 1 to 65535: "470x" fails because parsing stops at
        // the x, and 0 and 65536 are out of range. The default port stays in that case.
        if (*end == '\0' && value > 0 && value < 65536)
            config.m_usDiscoveryPort = static_cast<uint16_t>(value);
        else
            MXWarning("KELVARAN_LAN_PORT '%s' is not a port: %u is used", port, config.m_usDiscoveryPort);
    }
    if (const char* mode = std::getenv("KELVARAN_LAN"); mode && std::string(mode) == "loopback")
        config.m_bLocalNetwork = false;
    return config;
}

MXPlatformLanNetwork::MXPlatformLanNetwork(uint64_t localUserId, const tConfig& config)
    : m_pImpl(std::make_unique<Impl>(localUserId, config))
{
}

MXPlatformLanNetwork::~MXPlatformLanNetwork()
{
    // The lock ends with this body, before m_pImpl and the mutex inside it are destroyed.
    std::lock_guard lock(m_pImpl->m_HostLock);
    for (Impl::tReceived& received : m_pImpl->m_aReceiveQueue)
        enet_packet_destroy(received.m_pPacket);
    m_pImpl->m_aReceiveQueue.clear();
}

// Bytes counted by ENet since the host was made; both are 0 before the first lobby. Discovery
// datagrams use other sockets and are not included.
void MXPlatformLanNetwork::GetTraffic(uint64_t& sent, uint64_t& received) const
{
    std::lock_guard lock(m_pImpl->m_HostLock);
    sent = m_pImpl->m_pHost ? m_pImpl->m_pHost->totalSentData : 0;
    received = m_pImpl->m_pHost ? m_pImpl->m_pHost->totalReceivedData : 0;
}

uint64_t MXPlatformLanNetwork::GetLocalUserId() const
{
    return m_pImpl->m_uqUserId;
}

void MXPlatformLanNetwork::AddListener(MXPlatformLanNetworkListener* listener)
{
    m_pImpl->m_apListeners.push_back(listener);
}

void MXPlatformLanNetwork::RemoveListener(MXPlatformLanNetworkListener* listener)
{
    MXEraseFirst(m_pImpl->m_apListeners, listener);
}

void MXPlatformLanNetwork::CreateLobby(int32_t type, uint32_t memberLimit)
{
    m_pImpl->CreateLobby(type, memberLimit);
}

void MXPlatformLanNetwork::RequestLobbyList(const tLanLobbyFilter& filter)
{
    m_pImpl->StartQuery(0, filter);
}

void MXPlatformLanNetwork::RequestLobbyInfo(uint64_t lobby)
{
    // An impossible id is answered through the same event as a real lookup, at the next dispatch,
    // so callers need only one path.
    if (!lobby || !m_pImpl->IsReachable(LobbyAddress(lobby)))
    {
        m_pImpl->Post([lobby](MXPlatformLanNetworkListener* l) { l->OnLobbyInfo(lobby, nullptr); });
        return;
    }
    m_pImpl->StartQuery(lobby, tLanLobbyFilter());
}

void MXPlatformLanNetwork::JoinLobby(uint64_t lobby)
{
    m_pImpl->JoinLobby(lobby);
}

void MXPlatformLanNetwork::LeaveLobby(uint64_t lobby)
{
    // An id other than the current lobby's does nothing, so a late call for an old lobby cannot
    // end the new one.
    if (lobby && lobby == m_pImpl->m_Lobby.m_uqId)
        m_pImpl->Leave();
}

uint32_t MXPlatformLanNetwork::GetLobbyCount() const
{
    return static_cast<uint32_t>(m_pImpl->m_aResults.size());
}

// Reads the latest search results; null when the index is past the end. The pointer holds until
// the next search finishes.
const tLanLobby* MXPlatformLanNetwork::GetLobbyByIndex(uint32_t index) const
{
    return index < m_pImpl->m_aResults.size() ? &m_pImpl->m_aResults[index] : nullptr;
}

// Knows only the lobby we are in, not those found by a search. The getters below rely on it and
// give 0 or an empty string for other ids.
const tLanLobby* MXPlatformLanNetwork::GetLobby(uint64_t lobby) const
{
    return lobby && lobby == m_pImpl->m_Lobby.m_uqId ? &m_pImpl->m_Lobby : nullptr;
}

uint64_t MXPlatformLanNetwork::GetLobbyOwner(uint64_t lobby) const
{
    const tLanLobby* state = GetLobby(lobby);
    return state ? state->m_uqOwner : 0;
}

uint32_t MXPlatformLanNetwork::GetNumLobbyMembers(uint64_t lobby) const
{
    const tLanLobby* state = GetLobby(lobby);
    return state ? static_cast<uint32_t>(state->m_auqMembers.size()) : 0;
}

// Zero means no such member, which is unambiguous because a join with id 0 is refused.
uint64_t MXPlatformLanNetwork::GetLobbyMemberByIndex(uint64_t lobby, uint32_t index) const
{
    const tLanLobby* state = GetLobby(lobby);
    return state && index < state->m_auqMembers.size() ? state->m_auqMembers[index] : 0;
}

uint32_t MXPlatformLanNetwork::GetLobbyMemberLimit(uint64_t lobby) const
{
    const tLanLobby* state = GetLobby(lobby);
    return state ? state->m_ulMemberLimit : 0;
}

std::string MXPlatformLanNetwork::GetLobbyData(uint64_t lobby, const std::string& key) const
{
    const tLanLobby* state = GetLobby(lobby);
    return state ? state->GetData(key) : std::string();
}

// Only the owner can change data. The local copy changes at once, the members get it with the next
// Poll, and the owner itself receives no update event. False means nothing changed: not the owner,
// an empty or overlong key, an overlong value or no room for a new key. Existing keys can still be
// replaced when the table is full.
bool MXPlatformLanNetwork::SetLobbyData(uint64_t lobby, const std::string& key, const std::string& value)
{
    if (!GetLobby(lobby) || !m_pImpl->m_bOwner || key.empty() || key.size() > kMaxKeyLength ||
        value.size() > kMaxValueLength)
        return false;
    std::lock_guard lock(m_pImpl->m_HostLock);
    auto& data = m_pImpl->m_Lobby.m_aData;
    // An empty value removes the key: allow-list entries come and go.
    if (value.empty())
        data.erase(key);
    else if (!data.count(key) && data.size() >= kMaxDataPairs)
        return false;
    else
        data[key] = value;
    m_pImpl->m_bStateDirty = true;
    return true;
}

// Takes effect for searches at once, as AnswerQueries reads the type for each question; members
// learn it with the next state message.
bool MXPlatformLanNetwork::SetLobbyType(uint64_t lobby, int32_t type)
{
    if (!GetLobby(lobby) || !m_pImpl->m_bOwner)
        return false;
    std::lock_guard lock(m_pImpl->m_HostLock);
    m_pImpl->m_Lobby.m_iType = type;
    m_pImpl->m_bStateDirty = true;
    return true;
}

bool MXPlatformLanNetwork::SetLobbyMemberLimit(uint64_t lobby, uint32_t limit)
{
    if (!GetLobby(lobby) || !m_pImpl->m_bOwner)
        return false;
    std::lock_guard lock(m_pImpl->m_HostLock);
    // Lowering the limit below the present number removes nobody. It is compared only when someone
    // joins, so the lobby simply admits no one until enough have left.
    m_pImpl->m_Lobby.m_ulMemberLimit = std::clamp<uint32_t>(limit, 1, kMaxMembers);
    m_pImpl->m_bStateDirty = true;
    return true;
}

// Copies the data into a packet for one member, so the buffer is free on return. False for
// ourselves, for a stranger or when the packet cannot be queued. Kinds 2 and 3 are reliable; they
// and the unreliable ones use different channels and have no order between them.
bool MXPlatformLanNetwork::SendP2PPacket(uint64_t target, const uint8_t* data, size_t size, int32_t kind)
{
    std::lock_guard lock(m_pImpl->m_HostLock);
    const tLanMember* member = m_pImpl->MemberById(target);
    if (!member || target == m_pImpl->m_uqUserId || !m_pImpl->m_pHost)
        return false;
    if (kind == 2 || kind == 3)
        return m_pImpl->SendPacket(member->m_uqAddress, kPeerChannel,
                                   enet_packet_create(data, size, ENET_PACKET_FLAG_RELIABLE));
    // Kind 1 keeps its order among the unreliable ones; the rest need none.
    const uint32_t flags = kind == 1 ? 0 : ENET_PACKET_FLAG_UNSEQUENCED;
    return m_pImpl->SendPacket(member->m_uqAddress, kPeerDatagramChannel,
                               enet_packet_create(data, size, flags));
}

// Affects incoming datagrams only, while sending goes on. A new call replaces the former end time,
// so 0 seconds ends a blackout.
void MXPlatformLanNetwork::SimulateBlackout(float seconds)
{
    std::lock_guard lock(m_pImpl->m_HostLock);
    m_pImpl->m_dBlackoutUntil = Now() + static_cast<double>(seconds);
}

// Sends what is queued without waiting for the next Poll; it reads nothing and calls no listener.
void MXPlatformLanNetwork::Flush()
{
    std::lock_guard lock(m_pImpl->m_HostLock);
    if (m_pImpl->m_pHost)
        enet_host_flush(m_pImpl->m_pHost);
}

// Hands out the oldest waiting packet. When there is none it returns false and leaves both outputs
// as they were. The bytes are copied before the ENet packet is destroyed, so the result belongs to
// the caller.
bool MXPlatformLanNetwork::ReadP2PPacket(std::vector<uint8_t>& packet, uint64_t& sender)
{
    std::lock_guard lock(m_pImpl->m_HostLock);
    if (m_pImpl->m_aReceiveQueue.empty())
        return false;
    Impl::tReceived received = m_pImpl->m_aReceiveQueue.front();
    m_pImpl->m_aReceiveQueue.pop_front();
    packet.assign(received.m_pPacket->data, received.m_pPacket->data + received.m_pPacket->dataLength);
    sender = received.m_uqSender;
    enet_packet_destroy(received.m_pPacket);
    return true;
}

void MXPlatformLanNetwork::Poll()
{
    m_pImpl->Poll();
}

bool MXPlatformLanNetwork::IsReachableAddress(uint32_t ipv4) const
{
    return m_pImpl->IsReachable(ipv4);
}
