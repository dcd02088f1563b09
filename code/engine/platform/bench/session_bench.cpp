// 200 small datagrams a frame from a host to a joined client on loopback: serialised on the main thread,
// deflated and sent by jobs on the second worker, received and decoded by the client. Against ENet sending
// the same packet bytes directly from the main thread between two hosts of its own. Reported per frame:
// the time the main thread spends sending (the session: its sends plus its frame-end wait for the send
// jobs) and the latency until the last datagram has reached the receiver.
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Platform/MXPlatformLanNetwork.h"
#include "Platform/MXPlatformNetworkPacket.h"
#include "Platform/MXPlatformNetworkSession.h"
#include "Platform/MXPlatformServiceMatchmaking.h"
#include "Reflection/MXAttributes.h"
#include "StandaloneFramework.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <arpa/inet.h>
#include <chrono>
#include <memory>
#include <unistd.h>

// Two benchmarks send the same 200 records a frame over loopback, so their counters can be
// compared. The session one takes two sides through create, find and join, pumping both from one
// thread, then sends through the host's session and updates the client until the counter has seen
// every record. The ENet one builds its packets once before timing and sends those bytes over a
// connection of its own. In both, one start time serves both figures, so the latency includes the
// sending.
struct NetBench_State
{
    MX_DECLARE_REFLECTED_TYPE(NetBench_State)
    uint32_t m_ulActor = 0;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fZ = 0.0f;
    float m_fHeading = 0.0f;
    uint32_t m_ulFlags = 0;
};
MX_IMPLEMENT_REFLECTED_TYPE(NetBench_State, declaration)
{
    MX_MEMBER(declaration, m_ulActor);
    MX_MEMBER(declaration, m_fX);
    MX_MEMBER(declaration, m_fY);
    MX_MEMBER(declaration, m_fZ);
    MX_MEMBER(declaration, m_fHeading);
    MX_MEMBER(declaration, m_ulFlags);
    declaration.TypeAttribute<MXAttribute_Network>();
}

namespace
{
constexpr int kDatagramsPerFrame = 200;
using tClock = std::chrono::steady_clock;

double Microseconds(tClock::duration duration)
{
    return std::chrono::duration<double, std::micro>(duration).count();
}

MXPlatformLanNetwork::tConfig BenchConfig()
{
    MXPlatformLanNetwork::tConfig config;
    // The port lies between 20000 and 31999: process 45678 gives 20000 + 9678 = 29678. Both sides
    // live in one process and so get the same port, while two runs at once share it only if their
    // process ids differ by a multiple of 12000.
    config.m_usDiscoveryPort = static_cast<uint16_t>(20000 + getpid() % 12000);
    config.m_bLocalNetwork = false;
    config.m_fSearchSeconds = 0.3f;
    return config;
}

// Counts deliveries without looking at their content, so a wrong value in a record would not be
// noticed here.
struct tCounter : MXNetworkDatagramCallback
{
    void OnNetworkDatagram(MXPlatformNetworkPlayerHandle*, void*, MXReflectedDataType*) override
    {
        ++m_iCount;
    }
    int m_iCount = 0;
};

// One machine of the test. The matchmaking holds a pointer to the network, so the network must
// stay declared before it: it is then built first and destroyed last. The creation and join
// callbacks are empty because progress is read from Session(); an error therefore shows up as
// PumpUntil running out of time.
struct tSide : MXPlatformServices_Matchmaking_CreateSessionCallback,
               MXPlatformMatchmaking_FindSessionsCallback,
               MXPlatformMatchmaking_JoinSessionCallback
{
    tSide(uint64_t id) : m_Network(id, BenchConfig()), m_Matchmaking(&m_Network, "Bench", 1, 0) {}
    void OnSessionCreated(MXPlatformNetworkSession*) override {}
    void OnCreateSessionError(int32_t) override {}
    void OnSessionsFound(uint32_t count) override { m_iFound = static_cast<int32_t>(count); }
    void OnFindSessionError(int32_t) override {}
    void OnSessionJoined(MXPlatformNetworkSession*) override {}
    void OnJoinSessionError(int32_t) override {}
    void Pump()
    {
        m_Network.Poll();
        m_Matchmaking.Update();
    }
    MXPlatformServices_NetworkSession_Lan* Session() { return m_Matchmaking.GetLanSession(); }
    MXPlatformLanNetwork m_Network;
    MXPlatformServices_Matchmaking_Lan m_Matchmaking;
    // -1 means that no search has answered yet, 0 that a search ended without finding a session.
    // The set-up waits for a value of at least 0 and then asks for more than 0.
    int32_t m_iFound = -1;
};

// Pumps both sides in turn, since each needs the other's answers and they share this thread. The
// condition is tested after each full round; after ten seconds the result is false.
template <typename F> bool PumpUntil(tSide& a, tSide& b, F done)
{
    const auto end = tClock::now() + std::chrono::seconds(10);
    while (tClock::now() < end)
    {
        a.Pump();
        b.Pump();
        if (done())
            return true;
    }
    return false;
}

void BM_SessionDatagrams(benchmark::State& state)
{
    MXStandaloneFramework();
    NetBench_State::GetReflectedDataType();
    MXPlatformServices_NetworkSession_Lan::DeclarePacketTypes();
    tSide host(71), client(72);
    host.m_Matchmaking.StartMultiplayerSessionAsync(0, 4, &host, -1);
    bool ready = PumpUntil(host, client, [&] { return host.Session() != nullptr; });
    // Each step runs only if the one before it succeeded: the search needs the host's session to
    // exist, and joining index 0 needs at least one result. A failed step leaves ready false and
    // skips the rest.
    ready = ready && client.m_Matchmaking.FindMultiplayerSessionsAsync(&client, -1) == 1 &&
            PumpUntil(host, client, [&] { return client.m_iFound >= 0; }) && client.m_iFound > 0 &&
            client.m_Matchmaking.JoinMultiplayerSessionAsync(0, &client) == 1 &&
            PumpUntil(host, client,
                      [&]
                      {
                          // 72 is the client's id. Both ends must be done: the client has its type
                          // tables and the host has marked the peer ready. Either session can
                          // still be null here, so both are fetched and tested again on every
                          // round.
                          auto* peer = host.Session() ? host.Session()->FindPeer(72) : nullptr;
                          return client.Session() && client.Session()->HasNetworkTypeTables() && peer &&
                                 peer->m_bReady;
                      });
    if (!ready)
    {
        state.SkipWithError("the client did not join");
        return;
    }
    tCounter counter;
    MXReflectedDataType* type = NetBench_State::GetReflectedDataType();
    client.Session()->RegisterForNetworkDatagram(type, &counter);
    NetBench_State message;
    double sendTime = 0.0, latency = 0.0;
    for (auto _ : state)
    {
        // A frame ends with all its datagrams received or stops the loop, so none left over from
        // an earlier frame is counted in this one.
        counter.m_iCount = 0;
        const auto start = tClock::now();
        for (int i = 0; i < kDatagramsPerFrame; ++i)
        {
            message.m_ulActor = static_cast<uint32_t>(i);
            message.m_fX = static_cast<float>(i);
            host.Session()->SendDatagram(nullptr, &message, type, 0);
        }
        // The frame end: waits for the send jobs and hands their packets to the network.
        host.Session()->UpdateWithDelta(0.0f);
        // Taken before the client is polled, so this covers the host's work alone.
        sendTime += Microseconds(tClock::now() - start);
        // The five seconds run from the start of the frame, not from the end of the sending.
        while (counter.m_iCount < kDatagramsPerFrame && tClock::now() - start < std::chrono::seconds(5))
        {
            client.m_Network.Poll();
            client.Session()->UpdateWithDelta(0.0f);
        }
        latency += Microseconds(tClock::now() - start);
        // With fewer than 200 the wait ended on its time limit, which says nothing about delivery,
        // so the run is marked as failed.
        if (counter.m_iCount < kDatagramsPerFrame)
        {
            state.SkipWithError("datagrams were lost on loopback");
            break;
        }
        // The host takes in its incoming traffic after both figures are read. The benchmark's own
        // real time still includes this call; the two counters do not.
        host.m_Network.Poll();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["main_thread_us"] = sendTime / frames;
    state.counters["latency_us"] = latency / frames;
}

// Serialising and deflating happen before the timed loop, so the send time here is ENet's share
// alone.
void BM_ENetDirect(benchmark::State& state)
{
    // The same 200 packets the session builds, header and deflated payload, sent as they are.
    MXStandaloneFramework();
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    MXReflectedDataType* type = NetBench_State::GetReflectedDataType();
    std::vector<std::vector<uint8_t>> packets;
    NetBench_State message;
    for (int i = 0; i < kDatagramsPerFrame; ++i)
    {
        message.m_ulActor = static_cast<uint32_t>(i);
        message.m_fX = static_cast<float>(i);
        MXIOStream_MemoryDynamic stream;
        reflection->SerializeNetwork(&stream, &message, type, true);
        tNetworkPacketHeader header{static_cast<uint32_t>(stream.GetSize()), 0, 0,
                                    NETWORK_PACKET_COMPRESSED | NETWORK_PACKET_SEQUENCED, 0};
        uint8_t bytes[kNetworkPacketHeaderSize];
        MXWriteNetworkPacketHeader(header, bytes);
        MXBuildNetworkPacket(bytes, stream.GetBuffer(), static_cast<size_t>(stream.GetSize()),
                             packets.emplace_back());
    }
    enet_initialize();
    ENetAddress address{};
    address.host = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which is then read back from the socket into bound.
    address.port = 0;
    ENetHost* receiver = enet_host_create(&address, 4, 2, 0, 0);
    ENetHost* sender = enet_host_create(nullptr, 4, 2, 0, 0);
    ENetAddress bound{};
    if (!receiver || !sender || enet_socket_get_address(receiver->socket, &bound) != 0)
    {
        state.SkipWithError("ENet hosts could not be made");
        return;
    }
    bound.host = htonl(INADDR_LOOPBACK);
    ENetPeer* peer = enet_host_connect(sender, &bound, 2, 0);
    ENetEvent event;
    bool connected = false;
    const auto end = tClock::now() + std::chrono::seconds(5);
    // Connecting only starts a handshake that needs both hosts serviced. The timeout of 0 keeps
    // either call from blocking the thread that the other host depends on.
    while (!connected && tClock::now() < end)
    {
        while (enet_host_service(sender, &event, 0) > 0)
            connected = connected || event.type == ENET_EVENT_TYPE_CONNECT;
        while (enet_host_service(receiver, &event, 0) > 0)
        {
        }
    }
    // A deceleration of 0 keeps the throttle from falling when round-trip times rise. Otherwise
    // ENet could drop unreliable packets on purpose, and the frame would never reach 200.
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE,
                                 0);
    double sendTime = 0.0, latency = 0.0;
    for (auto _ : state)
    {
        const auto start = tClock::now();
        // Flag 0 makes the packets unreliable but still sequenced. ENet copies the bytes into its
        // own packet, so the prepared ones can be sent again every frame. Sending only queues
        // them; the flush puts them on the wire and so belongs to the measured time.
        for (const std::vector<uint8_t>& packet : packets)
            enet_peer_send(peer, 0, enet_packet_create(packet.data(), packet.size(), 0));
        enet_host_flush(sender);
        sendTime += Microseconds(tClock::now() - start);
        int received = 0;
        while (received < kDatagramsPerFrame && tClock::now() - start < std::chrono::seconds(5))
        {
            while (enet_host_service(receiver, &event, 0) > 0)
            {
                // Other events, such as the connect, do not count. A received packet belongs to
                // the caller, who must destroy it.
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    ++received;
                    enet_packet_destroy(event.packet);
                }
            }
        }
        latency += Microseconds(tClock::now() - start);
        if (received < kDatagramsPerFrame)
        {
            state.SkipWithError("packets were lost on loopback");
            break;
        }
        while (enet_host_service(sender, &event, 0) > 0)
        {
        }
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["main_thread_us"] = sendTime / frames;
    state.counters["latency_us"] = latency / frames;
    // Tells the other end at once and raises no local event, so the hosts can be destroyed without
    // further servicing.
    enet_peer_disconnect_now(peer, 0);
    enet_host_destroy(sender);
    enet_host_destroy(receiver);
}
} // namespace

BENCHMARK(BM_SessionDatagrams)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ENetDirect)->Unit(benchmark::kMicrosecond)->UseRealTime();
