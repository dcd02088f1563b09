// Lobbies, the network session and its packets: several LAN peers in one process, and hostile senders on raw
// sockets, on loopback only.
#include "IO/MXIOStream_MemoryDynamic.h"
#include "LoopbackAttacker.h"
#include "Platform/MXPlatformLanNetwork.h"
#include "Platform/MXPlatformNetworkPacket.h"
#include "Platform/MXPlatformNetworkSession.h"
#include "Platform/MXPlatformServiceMatchmaking.h"
#include "PlatformTestSupport.h"
#include "Reflection/MXAttributes.h"
#include "TestLog.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// The tests' own datagram: a number to tell messages apart and a text that can make one as long as
// a test needs.
struct NetTest_Ping
{
    MX_DECLARE_REFLECTED_TYPE(NetTest_Ping)
    uint32_t m_ulValue = 0;
    std::string m_strText;
};
MX_IMPLEMENT_REFLECTED_TYPE(NetTest_Ping, declaration)
{
    MX_MEMBER(declaration, m_ulValue);
    MX_MEMBER(declaration, m_strText);
    // Without this attribute the type would not be among those that GetDataTypesWithAttribute
    // returns, from which the type-order test builds its table.
    declaration.TypeAttribute<MXAttribute_Network>();
}

namespace
{
std::vector<uint8_t> Header(const tNetworkPacketHeader& header)
{
    // Sized beforehand, because the writer fills a bare pointer and cannot grow the vector.
    std::vector<uint8_t> bytes(kNetworkPacketHeaderSize);
    MXWriteNetworkPacketHeader(header, bytes.data());
    return bytes;
}

// Each test process its own discovery port, below the ephemeral ports: suites of this binary run side by
// side.
MXPlatformLanNetwork::tConfig LoopbackConfig()
{
    MXPlatformLanNetwork::tConfig config;
    // Gives ports 20000 to 31999: process 12345 gets 20345. Two processes whose ids differ by a
    // multiple of 12000 would share one.
    config.m_usDiscoveryPort = static_cast<uint16_t>(20000 + getpid() % 12000);
    config.m_bLocalNetwork = false;
    // Searches end after 0.3 s. The test with slow frames sleeps 0.35 s a frame so as to outlast
    // this.
    config.m_fSearchSeconds = 0.3f;
    return config;
}

// Records what a registration delivers. Senders are noted for every datagram but values only for
// pings, so a receiver of join or drop notices is checked through m_apSenders and its m_aulValues
// stays empty.
struct tReceiver : MXNetworkDatagramCallback
{
    void OnNetworkDatagram(MXPlatformNetworkPlayerHandle* sender, void* object,
                           MXReflectedDataType* type) override
    {
        m_apSenders.push_back(sender);
        if (type == NetTest_Ping::GetReflectedDataType())
            m_aulValues.push_back(static_cast<NetTest_Ping*>(object)->m_ulValue);
    }
    std::vector<MXPlatformNetworkPlayerHandle*> m_apSenders;
    std::vector<uint32_t> m_aulValues;
};

// One object answers the create, search and join requests of a peer. The session pointers stay
// null until the matching success arrives and are not cleared when a session ends, so tests ask
// tPeer::Session() whether one still exists.
struct tCallbacks : MXPlatformServices_Matchmaking_CreateSessionCallback,
                    MXPlatformMatchmaking_FindSessionsCallback,
                    MXPlatformMatchmaking_JoinSessionCallback
{
    void OnSessionCreated(MXPlatformNetworkSession* session) override { m_pCreated = session; }
    void OnCreateSessionError(int32_t code) override { m_iError = code; }
    void OnSessionsFound(uint32_t count) override { m_iFound = static_cast<int32_t>(count); }
    void OnFindSessionError(int32_t code) override { m_iError = code; }
    void OnSessionJoined(MXPlatformNetworkSession* session) override { m_pJoined = session; }
    void OnJoinSessionError(int32_t code) override { m_iError = code; }
    MXPlatformNetworkSession* m_pCreated = nullptr;
    MXPlatformNetworkSession* m_pJoined = nullptr;
    // -1 means that no answer has come yet, as 0 is a real answer: nothing found. It goes back to
    // -1 before a further search.
    int32_t m_iFound = -1;
    int32_t m_iError = 0;
};

// One player: its own user id, network and matchmaking, as a program would have.
struct tPeer
{
    // The last argument of the matchmaking is a lobby to look for at start-up, here none. The
    // build number decides which hosts a search shows.
    tPeer(uint64_t id, const char* name, uint32_t build = 1)
        : m_Network(id, LoopbackConfig()), m_Matchmaking(&m_Network, name, build, 0)
    {
    }
    void Pump()
    {
        if (m_bGone)
            return;
        // One frame of the program: first the network takes in what has arrived, then the
        // matchmaking works on it.
        m_Network.Poll();
        m_Matchmaking.Update();
    }
    // Null while the peer is in no session, so wait conditions test it before they use it.
    MXPlatformServices_NetworkSession_Lan* Session() { return m_Matchmaking.GetLanSession(); }

    // Declared before the matchmaking, which holds a pointer to it: members are built in this
    // order and destroyed in reverse, so the network outlives its user.
    MXPlatformLanNetwork m_Network;
    MXPlatformServices_Matchmaking_Lan m_Matchmaking;
    tCallbacks m_Callbacks;
    bool m_bGone = false; // its program died: it answers nothing, not even ENet's pings
};

// Owns the peers of a test and drives them from a single loop. Nothing moves unless it is pumped,
// so a test decides which program gets a frame and when. Host opens a session, StartJoin only asks
// to join one, and Join also waits for the handshake to finish.
class NetworkSessionTest : public PlatformTest
{
public:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Both calls are made for their effect, before a peer exists, so that the packet and
        // datagram types are declared by the time a session needs them.
        NetTest_Ping::GetReflectedDataType();
        MXPlatformServices_NetworkSession_Lan::DeclarePacketTypes();
    }
    void TearDown() override
    {
        // Printed for failed tests only, and before the peers are destroyed, so that lines logged
        // while they close do not mix in.
        if (HasFailure())
        {
            for (const tLoggedMessage& message : m_Log.m_aMessages)
                std::printf("log %s %u: %s\n", message.m_strChannel.c_str(), message.m_ulLevel,
                            message.m_strText.c_str());
        }
        // The peers go while the services and the job system still stand; the base class then
        // waits for the jobs and resets the services.
        m_apPeers.clear();
        PlatformTest::TearDown();
    }

    tPeer& AddPeer(uint64_t id, const char* name, uint32_t build = 1)
    {
        // Each peer is allocated on its own, so the references that tests hold stay valid when the
        // vector grows with later peers.
        m_apPeers.push_back(std::make_unique<tPeer>(id, name, build));
        return *m_apPeers.back();
    }
    // Runs every peer's frame until the condition holds; false after the time limit.
    bool PumpUntil(const std::function<bool()>& done, double seconds = 5.0)
    {
        // Each round gives every peer one frame and only then asks the condition, so even a
        // condition that already holds costs one round. The short sleep leaves the sockets time to
        // deliver.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            for (auto& peer : m_apPeers)
                peer->Pump();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    void PumpFor(double seconds)
    {
        // The condition never holds, so the peers run for the whole time. Tests use this to give
        // something unwanted the chance to show up.
        PumpUntil([] { return false; }, seconds);
    }

    tPeer& Host(tPeer& host)
    {
        // 1 says only that the request was taken; the session itself comes later through
        // OnSessionCreated, hence the pumping. 4 is the member limit that a search reports.
        EXPECT_EQ(host.m_Matchmaking.StartMultiplayerSessionAsync(0, 4, &host.m_Callbacks, -1), 1);
        EXPECT_TRUE(PumpUntil([&] { return host.m_Callbacks.m_pCreated != nullptr; }));
        return host;
    }
    // Finds the host's lobby, joins it and waits until both ends have finished the handshake.
    void Join(tPeer& client, tPeer& host)
    {
        // An ASSERT inside StartJoin leaves StartJoin only, so its failure has to be asked for
        // here before going on.
        StartJoin(client, host);
        if (HasFatalFailure())
            return;
        const uint64_t clientId = client.m_Network.GetLocalUserId();
        // The two ends finish at different moments: the client needs the host's type table, and
        // the host must have marked the client as ready. The client's session and the host's entry
        // for it may both still be null while this waits.
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                auto* peer = host.Session() ? host.Session()->FindPeer(clientId) : nullptr;
                return client.Session() && client.Session()->HasNetworkTypeTables() && peer && peer->m_bReady;
            }));
    }
    // Finds the host's lobby and asks to join it.
    void StartJoin(tPeer& client, tPeer& host)
    {
        // The peer may have searched before, and an old count would end the wait below at once.
        client.m_Callbacks.m_iFound = -1;
        ASSERT_EQ(client.m_Matchmaking.FindMultiplayerSessionsAsync(&client.m_Callbacks, -1), 1);
        ASSERT_TRUE(PumpUntil([&] { return client.m_Callbacks.m_iFound >= 0; }));
        int32_t index = -1;
        // GetFoundSession returns null past the last entry, which ends the loop. The lobby is
        // picked by its handle, as other hosts may be listed too.
        for (uint32_t i = 0; const tFoundSessionInfo* found = client.m_Matchmaking.GetFoundSession(i); ++i)
        {
            if (found->m_uqLobby == host.Session()->GetSessionHandle())
                index = static_cast<int32_t>(i);
        }
        // Stops an index that is still -1, which the cast below would turn into a huge number.
        ASSERT_GE(index, 0);
        ASSERT_EQ(client.m_Matchmaking.JoinMultiplayerSessionAsync(static_cast<uint32_t>(index),
                                                                   &client.m_Callbacks),
                  1);
    }

    std::vector<std::unique_ptr<tPeer>> m_apPeers;
};

// Sends a hand-made packet as if the peer's program had sent it.
void SendRaw(tPeer& from, tPeer& to, const tNetworkPacketHeader& header, const std::vector<uint8_t>& payload)
{
    // Goes straight to the peer's network, below its session, so the header travels exactly as the
    // test filled it in, with no numbering or checks by the sender's session.
    std::vector<uint8_t> packet = Header(header);
    packet.insert(packet.end(), payload.begin(), payload.end());
    ASSERT_TRUE(from.m_Network.SendP2PPacket(to.m_Network.GetLocalUserId(), packet.data(), packet.size(), 2));
    // Sends now instead of with the peer's next frame, so the packets of consecutive calls are on
    // their way before the test begins to wait.
    from.m_Network.Flush();
}

// The network encoding of an object, type id first, from this process's table.
std::vector<uint8_t> Encode(const void* object, MXReflectedDataType* type)
{
    MXIOStream_MemoryDynamic stream;
    // The peers of a test share one process and therefore one type table, so bytes encoded here
    // carry the same type numbers for each of them.
    MXReflectionInterface::GetInstance()->SerializeNetwork(&stream, object, type, true);
    return std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}
} // namespace

TEST(NetworkPacket, HeaderBytesMatchTheFormat)
{
    // The ten bytes are length (4), sequence (2), type id (2), flags (1) and authentication id
    // (1), low byte first. So 0x12345 becomes 45 23 01 00, 0xABC becomes BC 0A, and 24 is 0x18.
    tNetworkPacketHeader header;
    header.m_ulLength = 0x12345;
    header.m_usSequence = 0xABC;
    header.m_usTypeId = 0x0102;
    header.m_ucFlags = 0x30;
    header.m_ucAuthId = 24;
    EXPECT_EQ(Header(header),
              (std::vector<uint8_t>{0x45, 0x23, 0x01, 0x00, 0xBC, 0x0A, 0x02, 0x01, 0x30, 0x18}));
    // Fields are cut to their widths: a first frame's 0xFFFF goes out as 4095.
    header.m_ulLength = 0x1FFFFF;
    // Length keeps 20 bits and sequence 12, so 0x1FFFFF goes out as 0xFFFFF, while the type id
    // fills its 16 bits and keeps 0xFFFF.
    header.m_usSequence = 0xFFFF;
    header.m_usTypeId = 0xFFFF;
    header.m_ucFlags = 0x08;
    header.m_ucAuthId = 0;
    EXPECT_EQ(Header(header),
              (std::vector<uint8_t>{0xFF, 0xFF, 0x0F, 0x00, 0xFF, 0x0F, 0xFF, 0xFF, 0x08, 0x00}));

    // The upper halves of the third and sixth byte are set on purpose. Reading must mask them
    // away: 02 00 F0 00 gives length 2, and 05 F0 gives sequence 5.
    const uint8_t bytes[] = {0x02, 0x00, 0xF0, 0x00, 0x05, 0xF0, 0x07, 0x00, 0x10, 0x03};
    tNetworkPacketHeader read;
    ASSERT_TRUE(MXReadNetworkPacketHeader(bytes, sizeof(bytes), read));
    EXPECT_EQ(read.m_ulLength, 2u); // bits 20-31 are not length
    EXPECT_EQ(read.m_usSequence, 5u);
    EXPECT_EQ(read.m_usTypeId, 7u);
    EXPECT_EQ(read.m_ucFlags, 0x10);
    EXPECT_EQ(read.m_ucAuthId, 3);
    // One byte short of a whole header.
    EXPECT_FALSE(MXReadNetworkPacketHeader(bytes, 9, read));
}

TEST(NetworkPacket, SequenceWindow)
{
    struct tCase
    {
        uint16_t m_usLast;
        uint16_t m_usArriving;
        eNetworkSequenceCheck m_eResult;
        uint16_t m_usLastAfter;
    };
    // Sequence numbers run round at 4096, and what counts is the way forward from the last one.
    // 4090 to 5 is 11 steps on, and 3000 to 900 is 1996, so both advance. One step back (99 after
    // 100) is still accepted and two are not. Half the circle, 0 to 2048, is accepted without
    // advancing. 0xFFFF stands for no packet yet, so 4095 advances from it although both have the
    // same low 12 bits.
    const tCase cases[] = {
        {4090, 5, NETWORK_SEQUENCE_ADVANCE, 5},    {5, 4090, NETWORK_SEQUENCE_REJECT, 5},
        {100, 100, NETWORK_SEQUENCE_ACCEPT, 100},  {100, 99, NETWORK_SEQUENCE_ACCEPT, 100},
        {100, 98, NETWORK_SEQUENCE_REJECT, 100},   {0, 2048, NETWORK_SEQUENCE_ACCEPT, 0},
        {0, 2047, NETWORK_SEQUENCE_ADVANCE, 2047}, {0xFFFF, 4095, NETWORK_SEQUENCE_ADVANCE, 4095},
        {4095, 0, NETWORK_SEQUENCE_ADVANCE, 0},    {3000, 900, NETWORK_SEQUENCE_ADVANCE, 900},
    };
    for (const tCase& test : cases)
    {
        uint16_t last = test.m_usLast;
        EXPECT_EQ(MXCheckNetworkSequence(last, test.m_usArriving), test.m_eResult)
            << test.m_usLast << " then " << test.m_usArriving;
        // The check writes to its first argument, but only on an advance: an accepted late packet
        // or a rejected one leaves it alone.
        EXPECT_EQ(last, test.m_usLastAfter);
    }
}

TEST(NetworkPacket, PayloadsAreDeflatedOnlyWhenSmallerAndCheckedOnArrival)
{
    tNetworkPacketHeader header;
    header.m_ucFlags = NETWORK_PACKET_COMPRESSED;
    const std::vector<uint8_t> repetitive(1000, 'a');
    header.m_ulLength = 1000;
    std::vector<uint8_t> packet;
    // The compressed flag in the header is a wish: the builder keeps it when deflating makes the
    // payload smaller and clears it otherwise. Byte 8 of the result is the flags byte, and the
    // payload starts at byte 10.
    MXBuildNetworkPacket(Header(header).data(), repetitive.data(), repetitive.size(), packet);
    EXPECT_LT(packet.size(), 100u);
    EXPECT_EQ(packet[8], NETWORK_PACKET_COMPRESSED);
    // RFC 1950: deflate with a 32 KiB window, then the highest compression level's flag bits.
    EXPECT_EQ(packet[10], 0x78);
    EXPECT_EQ(packet[11], 0xDA);
    tNetworkPacketHeader read;
    std::vector<uint8_t> inflated;
    const uint8_t* payload = nullptr;
    ASSERT_EQ(MXDecodeNetworkPacket(packet.data(), packet.size(), read, inflated, payload),
              NETWORK_PACKET_DECODED);
    // The length in the header counts the inflated bytes, 1000 here, although the packet itself is
    // below 100.
    EXPECT_EQ(std::vector<uint8_t>(payload, payload + read.m_ulLength), repetitive);

    // Two bytes cannot shrink: they travel raw with 0x20 cleared.
    const std::vector<uint8_t> tiny = {0xFF, 0xFF};
    header.m_ulLength = 2;
    MXBuildNetworkPacket(Header(header).data(), tiny.data(), tiny.size(), packet);
    EXPECT_EQ(packet, (std::vector<uint8_t>{2, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF}));

    // What a receiver refuses.
    EXPECT_EQ(MXDecodeNetworkPacket(packet.data(), 9, read, inflated, payload), NETWORK_PACKET_TOO_SHORT);
    // The header announces two bytes of payload, and 11 bytes hold only one after the ten of the
    // header. With 9 bytes there is not even a whole header.
    EXPECT_EQ(MXDecodeNetworkPacket(packet.data(), 11, read, inflated, payload), NETWORK_PACKET_BAD_LENGTH);
    // Claims 500 bytes and marks four bytes as deflated that are no such stream.
    std::vector<uint8_t> garbage = Header({500, 0, 0, NETWORK_PACKET_COMPRESSED, 0});
    garbage.insert(garbage.end(), {1, 2, 3, 4});
    EXPECT_EQ(MXDecodeNetworkPacket(garbage.data(), garbage.size(), read, inflated, payload),
              NETWORK_PACKET_INFLATE_FAILED);
    // A stream that inflates to fewer bytes than the header claims.
    header.m_ulLength = 1000;
    MXBuildNetworkPacket(Header(header).data(), repetitive.data(), repetitive.size(), packet);
    // 1000 is 0x3E8, so its low byte is 0xE8. One more makes the header claim 1001 bytes while the
    // stream still yields 1000.
    packet[0] = 0xE9; // 1001
    EXPECT_EQ(MXDecodeNetworkPacket(packet.data(), packet.size(), read, inflated, payload),
              NETWORK_PACKET_INFLATE_FAILED);
}

TEST_F(NetworkSessionTest, AHostedLobbyIsListedByNameAndCountAndOtherBuildsAreNot)
{
    tPeer& host = Host(AddPeer(1001, "Alice"));
    // A host of build 7, which the searcher of build 1 must not see: exactly one session is
    // expected below.
    Host(AddPeer(1002, "Other", 7));
    tPeer& client = AddPeer(1003, "Bob");

    ASSERT_EQ(client.m_Matchmaking.FindMultiplayerSessionsAsync(&client.m_Callbacks, -1), 1);
    // A second search while the first is running is turned down with 3. No session is found yet,
    // so joining index 0 is turned down with 2.
    EXPECT_EQ(client.m_Matchmaking.FindMultiplayerSessionsAsync(&client.m_Callbacks, -1), 3);
    EXPECT_EQ(client.m_Matchmaking.JoinMultiplayerSessionAsync(0, nullptr), 2);
    ASSERT_TRUE(PumpUntil([&] { return client.m_Callbacks.m_iFound >= 0; }));
    ASSERT_EQ(client.m_Callbacks.m_iFound, 1);
    const tFoundSessionInfo* found = client.m_Matchmaking.GetFoundSession(0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->m_strName + " (" + std::to_string(found->m_ulMembers) + "/" +
                  std::to_string(found->m_ulMemberLimit) + ")",
              "Alice (1/4)");
    EXPECT_EQ(found->m_uqLobby, host.Session()->GetSessionHandle());
    EXPECT_EQ(client.m_Matchmaking.GetFoundSession(1), nullptr);
    // An index past the found sessions names no lobby.
    EXPECT_EQ(client.m_Matchmaking.JoinMultiplayerSessionAsync(1, &client.m_Callbacks), 2);
    // A peer that already hosts gets 4 and keeps its session.
    EXPECT_EQ(host.m_Matchmaking.StartMultiplayerSessionAsync(0, 4, nullptr, -1), 4);
}

// Frames slower than the search time: the lookup of a named lobby waits for the owner's slower frame.
TEST_F(NetworkSessionTest, ALobbyNamedAtStartUpIsFoundWhenBothSidesFramesOutlastTheSearchTime)
{
    tPeer& host = Host(AddPeer(1001, "Alice"));
    const uint64_t lobby = host.Session()->GetSessionHandle();
    // Built by hand instead of through AddPeer, so that the loop below alone decides when it gets
    // a frame, and with the lobby to look for as the last argument.
    MXPlatformLanNetwork network(1003, LoopbackConfig());
    MXPlatformServices_Matchmaking_Lan joiner(&network, "Bob", 1, lobby);
    bool found = false;
    for (int frame = 0; frame < 8 && !found; ++frame)
    {
        network.Poll();
        joiner.Update();
        found = joiner.HasPendingInvite();
        std::this_thread::sleep_for(std::chrono::milliseconds(350)); // past the 0.3 s search
        // The host gets a frame only every second round, about 0.7 s apart, so its answer comes
        // well after the 0.3 s search time. Eight rounds limit the wait to about three seconds.
        if (frame % 2 == 1)
            host.Pump();
    }
    EXPECT_TRUE(found);
    ASSERT_NE(joiner.GetFoundSession(0), nullptr);
    EXPECT_EQ(joiner.GetFoundSession(0)->m_uqLobby, lobby);
}

TEST_F(NetworkSessionTest, AJoinerCompletesTheHandshakeAndDatagramsReachEachRegistration)
{
    tPeer& host = Host(AddPeer(2001, "Alice"));
    tPeer& client = AddPeer(2002, "Bob");
    tReceiver joined;
    // Registered before the client exists, so the notice of its joining cannot be missed.
    host.Session()->RegisterForNetworkDatagram(MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType(),
                                               &joined);
    MXTestLog log;
    Join(client, host);
    ASSERT_TRUE(PumpUntil([&] { return !joined.m_apSenders.empty(); }));
    // Neither side reads the other's handshake as data, before or after the type table arrived.
    EXPECT_EQ(log.Count(3, "without having an Info Packet"), 0);
    EXPECT_EQ(log.Count(3, "without its end"), 0);
    EXPECT_EQ(joined.m_apSenders[0], host.Session()->FindPeer(2002));
    EXPECT_EQ(client.Session()->GetHostPlayer(), client.Session()->FindPeer(2001));
    // The client has no id of its own making: it takes the host's, and the session carries the
    // host's name on both ends.
    EXPECT_EQ(client.Session()->GetAuthenticationId(), host.Session()->GetAuthenticationId());
    std::string name;
    client.Session()->GetSessionName(name);
    EXPECT_EQ(name, "Alice");

    tReceiver receiver;
    MXReflectedDataType* ping = NetTest_Ping::GetReflectedDataType();
    client.Session()->RegisterForNetworkDatagram(ping, &receiver);
    // Registered twice on purpose. Each registration gets its own delivery, so a single 42 arrives
    // as two values.
    client.Session()->RegisterForNetworkDatagram(ping, &receiver);
    NetTest_Ping message;
    message.m_ulValue = 42;
    host.Session()->SendDatagram(nullptr, &message, ping, 0);
    ASSERT_TRUE(PumpUntil([&] { return receiver.m_aulValues.size() == 2; }));
    EXPECT_EQ(receiver.m_aulValues, (std::vector<uint32_t>{42, 42}));
    EXPECT_EQ(receiver.m_apSenders[0], client.Session()->FindPeer(2001));

    // Takes away one of the two registrations, so 43 arrives once and the total is three. The
    // extra 0.1 s of frames would let a wrong fourth delivery show.
    client.Session()->UnregisterForNetworkDatagram(ping, &receiver);
    message.m_ulValue = 43;
    host.Session()->SendDatagram(nullptr, &message, ping, 7);
    ASSERT_TRUE(PumpUntil([&] { return receiver.m_aulValues.size() == 3; }));
    PumpFor(0.1);
    EXPECT_EQ(receiver.m_aulValues.back(), 43u);
    EXPECT_EQ(receiver.m_aulValues.size(), 3u);

    // The client leaves cleanly: the host hears that it left and drops it.
    tReceiver dropped;
    host.Session()->RegisterForNetworkDatagram(MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType(),
                                               &dropped);
    client.m_Matchmaking.LeaveSession();
    // The client's own session is gone at once, while the host learns of it only through the
    // network and has to be pumped.
    EXPECT_EQ(client.m_Matchmaking.GetSession(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !dropped.m_apSenders.empty(); }));
    EXPECT_TRUE(host.Session()->GetPeers().empty());
}

TEST_F(NetworkSessionTest, PacketsWithAnotherSessionsIdOrOutsideTheWindowAreDropped)
{
    tPeer& host = Host(AddPeer(3001, "Alice"));
    tPeer& client = AddPeer(3002, "Bob");
    Join(client, host);
    tReceiver receiver;
    MXReflectedDataType* ping = NetTest_Ping::GetReflectedDataType();
    host.Session()->RegisterForNetworkDatagram(ping, &receiver);
    NetTest_Ping message;
    message.m_ulValue = 7;
    const std::vector<uint8_t> payload = Encode(&message, ping);
    const uint8_t auth = host.Session()->GetAuthenticationId();
    // The id differs from the session's but stays within 0 to 24: 24 turns into 0. Apart from that
    // the packet is valid, so the id must be the reason for its refusal.
    tNetworkPacketHeader header{static_cast<uint32_t>(payload.size()), 4090, ping->GetNetworkTypeIndex(),
                                NETWORK_PACKET_SEQUENCED, static_cast<uint8_t>((auth + 1) % 25)};
    SendRaw(client, host, header, payload);
    ASSERT_TRUE(PumpUntil([&] { return m_Log.Count("did not have correct authentication ID") == 1; }));
    header.m_ucAuthId = auth;
    SendRaw(client, host, header, payload); // 4090
    header.m_usSequence = 5;
    SendRaw(client, host, header, payload); // 4090 then 5: one frame on after the wrap
    ASSERT_TRUE(PumpUntil([&] { return receiver.m_aulValues.size() == 2; }));
    header.m_usSequence = 4090;
    SendRaw(client, host, header, payload); // 5 then 4090: too old
    // From 5 to 4090 is 11 steps back round the circle, far more than the one that is tolerated.
    // The packet is not delivered, and the host's record stays at 5.
    ASSERT_TRUE(PumpUntil([&] { return m_Log.Count("Packet is either too old") == 1; }));
    EXPECT_EQ(receiver.m_aulValues.size(), 2u);
    EXPECT_EQ(host.Session()->FindPeer(3002)->m_usSequence, 5);
}

TEST_F(NetworkSessionTest, AJoinerInstallsTheHostsTypeOrderAndLeavesOnTypesItDoesNotKnow)
{
    tPeer& host = Host(AddPeer(4001, "Alice"));
    tPeer& client = AddPeer(4002, "Bob");
    Join(client, host);
    // The host's table in another order than this process's: the joiner numbers types as the host says.
    tServerInfoPacket info;
    std::vector<MXReflectedDataType*> types;
    MXReflectionInterface::GetInstance()->GetDataTypesWithAttribute(types,
                                                                    *MXAttribute_Network::GetStaticType());
    // Walks the list backwards, so that the table has the same names as the real one but other
    // positions.
    for (auto it = types.rbegin(); it != types.rend(); ++it)
        info.m_strNetworkRelevantTypes.push_back((*it)->GetName());
    const std::vector<uint8_t> payload = Encode(&info, tServerInfoPacket::GetReflectedDataType());
    SendRaw(host, client, {static_cast<uint32_t>(payload.size()), 0, 0, NETWORK_PACKET_SERVER_INFO, 0},
            payload);
    MXReflectedDataType* ping = NetTest_Ping::GetReflectedDataType();
    // The place of the ping type in the reversed table: in a list of three, the first type gets
    // index 2. As the peers share one process, the new number can be read from the type itself.
    const auto position = std::find(types.rbegin(), types.rend(), ping) - types.rbegin();
    ASSERT_TRUE(PumpUntil([&] { return ping->GetNetworkTypeIndex() == position; }));

    // A name this program does not know: the joiner leaves with an error instead of stopping.
    info.m_strNetworkRelevantTypes.push_back("NoSuchType");
    const std::vector<uint8_t> unknown = Encode(&info, tServerInfoPacket::GetReflectedDataType());
    SendRaw(host, client, {static_cast<uint32_t>(unknown.size()), 0, 0, NETWORK_PACKET_SERVER_INFO, 0},
            unknown);
    // The table ends with a name that no type has, and the joiner answers by giving up its
    // session.
    ASSERT_TRUE(PumpUntil([&] { return client.m_Matchmaking.GetSession() == nullptr; }));
    EXPECT_TRUE(m_Log.Contains("Failed to find networked reflection type 'NoSuchType'"));
}

TEST_F(NetworkSessionTest, ASilentHostMakesTheClientLeaveAndAReenteringMemberRedoesTheHandshake)
{
    tPeer& host = Host(AddPeer(5001, "Alice"));
    tPeer& client = AddPeer(5002, "Bob");
    Join(client, host);
    MXPlatformServices_NetworkPlayerHandle_Lan* handle = host.Session()->FindPeer(5002);
    const uint64_t lobby = host.Session()->GetSessionHandle();
    // Calls the host's handler directly, so the host believes that the member left while the
    // client knows nothing of it.
    host.Session()->OnLobbyChatUpdate(lobby, 5002, LAN_MEMBER_LEFT);
    EXPECT_EQ(host.Session()->FindPeer(5002), nullptr);
    host.Session()->OnLobbyChatUpdate(lobby, 5002, LAN_MEMBER_ENTERED);
    // The same object comes back for a member that enters again, so the pointer taken earlier
    // stays usable. Its state must start afresh: no handshake done, and 0xFFFF, the value for no
    // packet yet, so that whatever number comes first is taken.
    EXPECT_EQ(host.Session()->FindPeer(5002), handle);
    EXPECT_EQ(handle->m_bHandshakeDone, 0);
    EXPECT_EQ(handle->m_usSequence, 0xFFFF);
    ASSERT_TRUE(PumpUntil([&] { return handle->m_bHandshakeDone == 1; }));

    PumpFor(0.3);
    // A ready client that hears nothing from its host for over 30 s leaves.
    client.Session()->FindPeer(5001)->m_bReady = 1;
    // Pretended seconds, with no frames in between that could bring a sign of life: 29.0 stays
    // under the limit of 30, and 29.0 + 1.5 = 30.5 passes it.
    client.Session()->UpdateWithDelta(29.0f);
    EXPECT_NE(client.m_Matchmaking.GetSession(), nullptr);
    client.Session()->UpdateWithDelta(1.5f);
    EXPECT_EQ(client.m_Matchmaking.GetSession(), nullptr);
}

TEST_F(NetworkSessionTest, OnlyTheHostMayDropRestrictRedirectOrHandTablesAndRestrictionIsEnforced)
{
    tPeer& host = Host(AddPeer(6001, "Alice"));
    tPeer& victim = AddPeer(6002, "Bob");
    tPeer& rogue = AddPeer(6003, "Eve");
    Join(victim, host);
    Join(rogue, host);
    // The two members must also have finished with each other, as most of the messages below go
    // directly from one to the other and not through the host.
    ASSERT_TRUE(PumpUntil(
        [&] { return victim.Session()->FindPeer(6003) && victim.Session()->FindPeer(6003)->m_bReady; }));
    const uint64_t lobby = victim.Session()->GetSessionHandle();
    const uint8_t auth = victim.Session()->GetAuthenticationId();

    tDroppedPlayer drop;
    drop.m_uqPlayerId = 6002;
    // Asks the host to drop another member. It must refuse, as only the word of the host itself
    // counts, so player 6002 is still there below.
    rogue.Session()->SendDatagram(rogue.Session()->FindPeer(6001), &drop,
                                  tDroppedPlayer::GetReflectedDataType(), 2);
    tSessionRestricted restrict;
    restrict.m_bRestricted = 1;
    rogue.Session()->SendDatagram(rogue.Session()->FindPeer(6002), & restrict,
                                  tSessionRestricted::GetReflectedDataType(), 2);
    tServerCreatedLobby redirect;
    redirect.m_uqLobbyId = 12345;
    rogue.Session()->SendDatagram(rogue.Session()->FindPeer(6002), &redirect,
                                  tServerCreatedLobby::GetReflectedDataType(), 2);
    // Carries an id that differs from the session's, so that taking it over would show in the
    // comparison below.
    SendRaw(rogue, victim, {0, 0, 0, NETWORK_PACKET_HANDSHAKE, static_cast<uint8_t>((auth + 3) % 25)}, {});
    tServerInfoPacket info;
    info.m_strNetworkRelevantTypes.push_back("NetTest_Ping");
    const std::vector<uint8_t> payload = Encode(&info, tServerInfoPacket::GetReflectedDataType());
    SendRaw(rogue, victim, {static_cast<uint32_t>(payload.size()), 0, 0, NETWORK_PACKET_SERVER_INFO, 0},
            payload);
    // The host never takes an id from a handshake either.
    const uint8_t hostAuth = host.Session()->GetAuthenticationId();
    SendRaw(rogue, host, {0, 0, 0, NETWORK_PACKET_HANDSHAKE, static_cast<uint8_t>((hostAuth + 5) % 25)}, {});
    // The table was the last packet for this member, so its log line marks the end of that row.
    // The 0.2 s after it let the packet sent to the host be handled as well.
    ASSERT_TRUE(PumpUntil([&] { return m_Log.Contains("A type table from 6003, who is not the host"); }));
    PumpFor(0.2);
    EXPECT_NE(host.Session()->FindPeer(6002), nullptr);
    EXPECT_NE(victim.Session()->FindPeer(6001), nullptr);
    EXPECT_FALSE(victim.Session()->IsRestricted());
    EXPECT_EQ(victim.Session()->GetSessionHandle(), lobby);
    EXPECT_EQ(victim.Session()->GetAuthenticationId(), auth);
    EXPECT_EQ(host.Session()->GetAuthenticationId(), hostAuth);
    EXPECT_TRUE(m_Log.Contains("may not drop player 6002"));
    EXPECT_TRUE(m_Log.Contains("A handshake from 6003, who is not the host, was ignored"));
    EXPECT_TRUE(m_Log.Contains("A 'tSessionRestricted' from 6003, who is not the host, was ignored"));
    EXPECT_TRUE(m_Log.Contains("A 'tServerCreatedLobby' from 6003, who is not the host, was ignored"));

    // A host that restricts its session admits only members on its allow-list.
    host.m_Matchmaking.SetJoinableRestricted(true);
    EXPECT_EQ(host.m_Matchmaking.GetPlayerJoinState(host.Session()->FindPeer(6002)), 2);
    ASSERT_TRUE(PumpUntil([&] { return victim.Session()->IsRestricted(); }));
    tPeer& stranger = AddPeer(6004, "Mallory");
    // Joins on the network level, without a search. Entering the lobby works even now; it is the
    // session that decides about admission, once the handshake is answered.
    stranger.m_Network.JoinLobby(lobby);
    ASSERT_TRUE(
        PumpUntil([&] { return stranger.m_Network.GetLobby(lobby) && host.Session()->FindPeer(6004); }));
    // Its handshake answer is refused and it is dropped.
    SendRaw(stranger, host, {0, 0, 0, NETWORK_PACKET_HANDSHAKE, 0}, {});
    ASSERT_TRUE(
        PumpUntil([&] { return m_Log.Contains("Member 6004 is not allowed into the restricted session"); }));
    EXPECT_EQ(host.Session()->FindPeer(6004), nullptr);
}

TEST_F(NetworkSessionTest, DatagramsTooLongForTheHeaderAreRefused)
{
    tPeer& host = Host(AddPeer(7001, "Alice"));
    tPeer& client = AddPeer(7002, "Bob");
    Join(client, host);
    tReceiver receiver;
    MXReflectedDataType* ping = NetTest_Ping::GetReflectedDataType();
    client.Session()->RegisterForNetworkDatagram(ping, &receiver);
    NetTest_Ping message;
    // 1 << 20 is 1048576 characters, one more than the 20 bits of the length field can hold, even
    // before the rest of the message is counted. The refusal happens inside SendDatagram, so the
    // log can be checked without pumping.
    message.m_strText.assign(1u << 20, 'x');
    host.Session()->SendDatagram(nullptr, &message, ping, 2);
    EXPECT_TRUE(m_Log.Contains("too long to send"));
    message.m_strText.assign(100000, 'y'); // long but describable: arrives whole
    message.m_ulValue = 9;
    host.Session()->SendDatagram(nullptr, &message, ping, 2);
    ASSERT_TRUE(PumpUntil([&] { return !receiver.m_aulValues.empty(); }));
    // Exactly one value: the refused message, whose value was 0, has not arrived in part either.
    EXPECT_EQ(receiver.m_aulValues, (std::vector<uint32_t>{9}));
}

namespace
{
// Collects the answers to JoinLobby in the order they come, refusals included.
struct tEnterListener : MXPlatformLanNetworkListener
{
    void OnLobbyEnter(uint64_t lobby, int32_t response) override
    {
        m_aResponses.emplace_back(lobby, response);
    }
    std::vector<std::pair<uint64_t, int32_t>> m_aResponses;
};
} // namespace

TEST_F(NetworkSessionTest, AMembersIdCannotBeClaimedAgainAndOnlyLocalAddressesAreReached)
{
    tPeer& host = Host(AddPeer(8001, "Alice"));
    tPeer& client = AddPeer(8002, "Bob");
    Join(client, host);
    const uint64_t lobby = host.Session()->GetSessionHandle();

    // A second program with the id of a member that is still connected and answering. Its request
    // is refused, and the lobby still counts two members.
    tPeer& impostor = AddPeer(8002, "Eve");
    tEnterListener listener;
    impostor.m_Network.AddListener(&listener);
    impostor.m_Network.JoinLobby(lobby);
    ASSERT_TRUE(PumpUntil([&] { return !listener.m_aResponses.empty(); }));
    EXPECT_EQ(listener.m_aResponses[0].second, LAN_ENTER_NOT_ALLOWED);
    EXPECT_EQ(host.m_Network.GetNumLobbyMembers(lobby), 2u);
    // Not a member: it reaches nobody.
    const uint8_t bytes[kNetworkPacketHeaderSize] = {};
    EXPECT_FALSE(impostor.m_Network.SendP2PPacket(8001, bytes, sizeof(bytes), 2));

    // A lobby id that names an address off this machine is refused before anything is sent.
    const uint64_t faraway = (uint64_t(1) << 48) | (uint64_t(0x08080808) << 16) | 27015;
    // The lowest 16 bits of a lobby id are the port, and the address stands above them, so an id
    // alone can name a far machine. The refusal still reaches the listener, as its second answer.
    impostor.m_Network.JoinLobby(faraway);
    ASSERT_TRUE(PumpUntil([&] { return listener.m_aResponses.size() == 2; }));
    EXPECT_EQ(listener.m_aResponses[1], std::make_pair(faraway, int32_t(LAN_ENTER_DOESNT_EXIST)));
    EXPECT_TRUE(m_Log.Contains("is not on this machine or its networks"));
    // The listener is a local of the test, while the peer lives on until TearDown, so the network
    // would otherwise keep a pointer to a dead object.
    impostor.m_Network.RemoveListener(&listener);
}

// A player whose program died comes back under its id from a new program as soon as the old connection has
// gone quiet, without waiting for the session's silence limit: the owner holds the request, then drops the
// old member (and the session what it made) and takes the new one in. (While the old connection answers,
// the id stays taken: the impostor above.)
TEST_F(NetworkSessionTest, AMembersIdFromANewProgramGetsInOnceItsOldConnectionIsQuiet)
{
    tPeer& host = Host(AddPeer(8101, "Alice"));
    tPeer& client = AddPeer(8102, "Bob");
    Join(client, host);
    const uint64_t lobby = host.Session()->GetSessionHandle();
    tReceiver dropped;
    host.Session()->RegisterForNetworkDatagram(MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType(),
                                               &dropped);
    // The object stays but gets no more frames, so it says no goodbye, just like a killed program.
    client.m_bGone = true;

    tPeer& comeback = AddPeer(8102, "Bob again");
    tEnterListener listener;
    comeback.m_Network.AddListener(&listener);
    // One request: the owner holds it until the old connection has stayed quiet.
    comeback.m_Network.JoinLobby(lobby);
    // Twice the usual limit, since the owner first waits for the old connection to fall quiet;
    // still well below the 30 s after which a session gives up on a silent peer.
    ASSERT_TRUE(PumpUntil([&] { return !listener.m_aResponses.empty(); }, 10.0));
    const bool entered = listener.m_aResponses[0].second == LAN_ENTER_SUCCESS;
    ASSERT_TRUE(entered) << "the new program got in before the session's silence limit";
    // The host and the new program: the old member is not counted beside it.
    EXPECT_EQ(host.m_Network.GetNumLobbyMembers(lobby), 2u);
    ASSERT_EQ(dropped.m_apSenders.size(), 1u) << "the old member went first";
    const auto* back = host.Session()->FindPeer(8102);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->m_bReady) << "joins afresh";
    comeback.m_Network.RemoveListener(&listener);
    // The receiver is about to go out of scope while the host's session lives on.
    host.Session()->UnregisterForNetworkDatagram(MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType(),
                                                 &dropped);
}

// A joiner whose own frame outlasts the join wait (a world being built) still gets in: the owner answered
// while it was away, and the time it did not listen is not the owner's delay.
TEST_F(NetworkSessionTest, AJoinOutlastsTheJoinersOwnLongFrame)
{
    tPeer& host = Host(AddPeer(8101, "Alice"));
    MXPlatformLanNetwork::tConfig config = LoopbackConfig();
    // The joiner waits 0.5 s for an answer, and below it misses a full second of frames, twice as
    // long.
    config.m_fJoinSeconds = 0.5f;
    MXPlatformLanNetwork joiner(8102, config);
    tEnterListener listener;
    joiner.AddListener(&listener);
    joiner.JoinLobby(host.Session()->GetSessionHandle());
    // One frame to get the request on its way before the joiner falls silent.
    joiner.Poll();
    PumpFor(1.0); // the host's frames only
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            joiner.Poll();
            return !listener.m_aResponses.empty();
        }));
    EXPECT_EQ(listener.m_aResponses[0].second, LAN_ENTER_SUCCESS);
    joiner.RemoveListener(&listener);
}

TEST_F(NetworkSessionTest, AMemberThatNeverAnswersIsSentOneHandshakeASecond)
{
    tPeer& host = Host(AddPeer(9001, "Alice"));
    // A member whose program has no session: it reads what arrives but never answers.
    tPeer& silent = AddPeer(9002, "Bob");
    const uint64_t lobby = host.Session()->GetSessionHandle();
    // Joins on the network level only, so no session on this side could answer a handshake.
    silent.m_Network.JoinLobby(lobby);
    ASSERT_TRUE(PumpUntil([&] { return host.Session()->FindPeer(9002) != nullptr; }));
    std::vector<uint8_t> packet;
    uint64_t sender = 0;
    int handshakes = 0;
    // Empties the member's queue and counts the packets with the handshake bit in byte 8, the
    // flags. The size is checked first, because a packet may be shorter than a header.
    auto count = [&]
    {
        host.m_Network.Poll();
        silent.m_Network.Poll();
        while (silent.m_Network.ReadP2PPacket(packet, sender))
            handshakes +=
                packet.size() >= kNetworkPacketHeaderSize && (packet[8] & NETWORK_PACKET_HANDSHAKE) ? 1 : 0;
    };
    host.Session()->UpdateWithDelta(0.0f); // the entry's handshake and the first resend leave together
    PumpFor(0.2);
    count();
    const int first = handshakes;
    EXPECT_GE(first, 1);
    // Too early for another handshake: 0.5 s have passed since the last, and even with the two
    // spells of 0.2 s pumped around it the sum is 0.9 s. The update with 0.0 gives the session a
    // further turn without adding time.
    host.Session()->UpdateWithDelta(0.5f);
    host.Session()->UpdateWithDelta(0.0f);
    PumpFor(0.2);
    count();
    EXPECT_EQ(handshakes, first);
    // 0.5 + 0.6 = 1.1 s passes the one-second mark, so exactly one more handshake must leave.
    host.Session()->UpdateWithDelta(0.6f);
    host.Session()->UpdateWithDelta(0.0f);
    PumpFor(0.2);
    count();
    EXPECT_EQ(handshakes, first + 1);
}

TEST_F(NetworkSessionTest, ARestrictedSessionIsFoundOnlyByARestrictedSearchOfAMemberOnItsList)
{
    tPeer& host = Host(AddPeer(9101, "Alice"));
    tPeer& client = AddPeer(9102, "Bob");
    Join(client, host);
    host.m_Matchmaking.SetJoinableRestricted(true);
    PumpFor(0.1);
    // The same user again (its program started anew), and a stranger.
    tPeer& returning = AddPeer(9102, "Bob");
    tPeer& stranger = AddPeer(9103, "Eve");
    // Both make the same restricted search, and the user id alone tells them apart: 9102 is on the
    // list from its earlier membership, 9103 is not. The new program of 9102 gets no other credit
    // for being known.
    for (tPeer* searcher : {&returning, &stranger})
    {
        ASSERT_EQ(searcher->m_Matchmaking.FindRestrictedSessionsAsync(&searcher->m_Callbacks, -1), 1);
        ASSERT_TRUE(PumpUntil([&] { return searcher->m_Callbacks.m_iFound >= 0; }));
    }
    EXPECT_EQ(returning.m_Callbacks.m_iFound, 1);
    EXPECT_EQ(stranger.m_Callbacks.m_iFound, 0);
    // An open search does not list it.
    returning.m_Callbacks.m_iFound = -1;
    ASSERT_EQ(returning.m_Matchmaking.FindMultiplayerSessionsAsync(&returning.m_Callbacks, -1), 1);
    ASSERT_TRUE(PumpUntil([&] { return returning.m_Callbacks.m_iFound >= 0; }));
    EXPECT_EQ(returning.m_Callbacks.m_iFound, 0);

    host.m_Matchmaking.SetJoinableRestricted(false);
    // The allow-list is kept in the lobby's data under the member's id as decimal text. Lifting
    // the restriction empties the entry, and the member's join state reads 0 again.
    EXPECT_EQ(host.m_Network.GetLobbyData(host.Session()->GetSessionHandle(), "9102"), "");
    EXPECT_EQ(host.m_Matchmaking.GetPlayerJoinState(host.Session()->FindPeer(9102)), 0);
}

TEST_F(NetworkSessionTest, APeersJoinAndDropNoticesAndRepeatedReadyWordsChangeNothing)
{
    tPeer& host = Host(AddPeer(9201, "Alice"));
    tReceiver joined, dropped;
    host.Session()->RegisterForNetworkDatagram(MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType(),
                                               &joined);
    host.Session()->RegisterForNetworkDatagram(MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType(),
                                               &dropped);
    tPeer& client = AddPeer(9202, "Bob");
    Join(client, host);
    ASSERT_TRUE(PumpUntil([&] { return joined.m_apSenders.size() == 1; }));
    tReceiver ping;
    host.Session()->RegisterForNetworkDatagram(NetTest_Ping::GetReflectedDataType(), &ping);

    // The notices are network types, so a peer can write them; only the session itself may tell them.
    MXNetworkMessage_S2P_Player_Dropped drop;
    MXNetworkMessage_S2P_Player_Joined join;
    MXPlatformNetworkPlayerHandle* toHost = client.Session()->FindPeer(9201);
    // Three rounds, so that the counts of log lines below can show that repeats are not logged
    // again.
    for (int i = 0; i < 3; ++i)
    {
        client.Session()->SendDatagram(toHost, &drop,
                                       MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType(), 2);
        client.Session()->SendDatagram(toHost, &join,
                                       MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType(), 2);
        // The join's last step, again.
        SendRaw(client, host, {0, 0, 0, NETWORK_PACKET_READY_TO_JOIN, 0}, {});
    }
    // A marker sent last and with the same kind as the notices. Once it arrives, what went before
    // has been dealt with, which gives the test something to wait for where nothing else is
    // supposed to happen.
    NetTest_Ping marker;
    client.Session()->SendDatagram(toHost, &marker, NetTest_Ping::GetReflectedDataType(), 2);
    ASSERT_TRUE(PumpUntil([&] { return !ping.m_aulValues.empty(); }));
    // Still the one notice from the real join, and no drop.
    EXPECT_EQ(joined.m_apSenders.size(), 1u);
    EXPECT_TRUE(dropped.m_apSenders.empty());
    EXPECT_NE(host.Session()->FindPeer(9202), nullptr);
    // One line per peer and cause, whatever the count.
    EXPECT_EQ(m_Log.Count("A 'MXNetworkMessage_S2P_Player_Dropped' from 9202 was ignored"), 1);
    EXPECT_EQ(m_Log.Count("A 'MXNetworkMessage_S2P_Player_Joined' from 9202 was ignored"), 1);
    EXPECT_EQ(m_Log.Count("9202 said again that it is ready to join"), 1);

    // A member of the lobby that never answered the handshake cannot skip to the end of the join.
    tPeer& hasty = AddPeer(9203, "Eve");
    // Enters the lobby without a session of its own, so the host's handshake stays unanswered when
    // the ready packet arrives. No join is told and the entry stays unready.
    hasty.m_Network.JoinLobby(host.Session()->GetSessionHandle());
    ASSERT_TRUE(PumpUntil([&] { return host.Session()->FindPeer(9203) != nullptr; }));
    SendRaw(hasty, host, {0, 0, 0, NETWORK_PACKET_READY_TO_JOIN, 0}, {});
    ASSERT_TRUE(
        PumpUntil([&] { return m_Log.Contains("9203 said it is ready to join before it answered"); }));
    EXPECT_EQ(joined.m_apSenders.size(), 1u);
    EXPECT_EQ(host.Session()->FindPeer(9203)->m_bReady, 0);
}

TEST_F(NetworkSessionTest, AJoinerReadsTheMembersDatagramsThatOvertookTheHostsTableOnceItHasIt)
{
    tPeer& host = Host(AddPeer(9301, "Alice"));
    tPeer& member = AddPeer(9302, "Bob");
    Join(member, host);
    tPeer& joiner = AddPeer(9303, "Cora");
    tReceiver received;
    // Not Join, which would pump until the host's type table is there; this test needs the time
    // before it.
    StartJoin(joiner, host);
    ASSERT_TRUE(PumpUntil([&] { return host.Session()->FindPeer(9303) != nullptr; }));
    // The host stands still: the joiner has its handshake at most, never its type table.
    const auto pumpMembers = [&](const std::function<bool()>& done)
    {
        // Gives frames to the two members but not to the host. 2000 rounds of at least 1 ms make
        // two seconds or more.
        for (int i = 0; i < 2000 && !done(); ++i)
        {
            member.Pump();
            joiner.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    ASSERT_TRUE(pumpMembers([&] { return joiner.Session() && member.Session()->FindPeer(9303); }));
    // The joiner's connection to the member is made meanwhile.
    int frames = 0;
    // About 200 more rounds, whose result does not matter.
    pumpMembers([&] { return ++frames > 200; });
    joiner.Session()->RegisterForNetworkDatagram(NetTest_Ping::GetReflectedDataType(), &received);
    NetTest_Ping message;
    message.m_ulValue = 1;
    // One datagram of kind 0 and one of kind 2. Both reach a joiner that cannot read type numbers
    // yet, so it has to hold them back.
    member.Session()->SendDatagram(nullptr, &message, NetTest_Ping::GetReflectedDataType(), 0);
    message.m_ulValue = 2;
    member.Session()->SendDatagram(nullptr, &message, NetTest_Ping::GetReflectedDataType(), 2);
    // Nor may the joiner send before it has the host's numbering.
    tReceiver atMember;
    member.Session()->RegisterForNetworkDatagram(NetTest_Ping::GetReflectedDataType(), &atMember);
    joiner.Session()->SendDatagram(nullptr, &message, NetTest_Ping::GetReflectedDataType(), 2);
    // Runs all the rounds. Both datagrams have had time to arrive, yet nothing may be delivered,
    // and the joiner must still be without a table.
    pumpMembers([] { return false; });
    EXPECT_FALSE(joiner.Session()->HasNetworkTypeTables());
    EXPECT_TRUE(received.m_aulValues.empty());

    // Now the host gets frames again and its table arrives. The held datagrams are then delivered
    // in the order they were sent, with the member and not the host as their sender.
    ASSERT_TRUE(PumpUntil([&] { return received.m_aulValues.size() == 2; }));
    EXPECT_EQ(received.m_aulValues, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(received.m_apSenders[0], joiner.Session()->FindPeer(9302));
    PumpFor(0.2);
    // What the joiner tried to send before it had the table was dropped, not queued: the member
    // gets nothing even now.
    EXPECT_TRUE(atMember.m_aulValues.empty());
    EXPECT_EQ(m_Log.Count(3, "without having an Info Packet"), 0);
    EXPECT_EQ(m_Log.Count(3, "authentication ID"), 0);
}

// A 10 s blackout of both ends with a reliable datagram held up in it: once the link is back the unreliable
// datagrams arrive at once, not behind that datagram's resends, which ENet has backed off to seconds apart
// by then; the reliable one still arrives and nobody leaves.
TEST_F(NetworkSessionTest, UnreliableDatagramsResumeAsSoonAsALinkComesBackFromABlackout)
{
    tPeer& host = Host(AddPeer(9401, "Alice"));
    tPeer& client = AddPeer(9402, "Bob");
    Join(client, host);
    tReceiver received;
    MXReflectedDataType* ping = NetTest_Ping::GetReflectedDataType();
    client.Session()->RegisterForNetworkDatagram(ping, &received);
    NetTest_Ping message;
    const auto send = [&](uint32_t value, int32_t kind)
    {
        message.m_ulValue = value;
        host.Session()->SendDatagram(nullptr, &message, ping, kind);
    };
    constexpr float kBlackout = 10.0f;
    host.m_Network.SimulateBlackout(kBlackout);
    client.m_Network.SimulateBlackout(kBlackout);
    const auto back = std::chrono::steady_clock::now() + std::chrono::duration<double>(kBlackout);
    // Kind 2 is the reliable one. Sent inside the blackout, it is what the later datagrams must
    // not queue behind.
    send(1, 2);
    // What is sent in the last moments still waits in the receiver's socket when the blackout ends.
    const auto lastSend = back - std::chrono::milliseconds(100);
    // Sends an unreliable 2 in each frame until shortly before the end. The time limit lies a
    // second beyond the blackout, so the condition ends the loop and not the limit.
    PumpUntil(
        [&]
        {
            const auto now = std::chrono::steady_clock::now();
            if (now < lastSend)
                send(2, 0);
            return now >= back;
        },
        kBlackout + 1.0);
    const auto has = [&](uint32_t value)
    {
        return std::find(received.m_aulValues.begin(), received.m_aulValues.end(), value) !=
               received.m_aulValues.end();
    };
    // Checks the test's own ground: had a 2 come through, the link would not have been cut.
    ASSERT_FALSE(has(2)) << "the blackout let datagrams through";
    for (const int32_t kind : {0, 1})
    {
        // Each kind has its own value, 10 or 11, so an arrival can be told apart. It is sent anew
        // in each frame, as a single unreliable datagram may be lost, and the 2 s limit is what
        // fails if it waits for the reliable one.
        const uint32_t value = 10 + static_cast<uint32_t>(kind);
        EXPECT_TRUE(PumpUntil(
            [&]
            {
                send(value, kind);
                return has(value);
            },
            2.0))
            << "kind " << kind << " waited behind the held-up reliable datagram";
    }
    // A generous limit, since the resends of the reliable datagram are seconds apart by now.
    EXPECT_TRUE(PumpUntil([&] { return has(1); }, 30.0));
    EXPECT_NE(client.Session(), nullptr);
    EXPECT_NE(host.Session()->FindPeer(9402), nullptr);
}

TEST_F(NetworkSessionTest, FloodsOfStrayDatagramsOrUnansweredConnectionsKeepMembersInAndAreToldOnce)
{
    tPeer& host = Host(AddPeer(9401, "Alice"));
    tPeer& client = AddPeer(9402, "Bob");
    Join(client, host);
    // The lobby id contains the host's port, so plain sockets can write to it without joining.
    const uint16_t port = MXPlatformLanNetwork::LobbyPort(host.Session()->GetSessionHandle());
    tReceiver received;
    host.Session()->RegisterForNetworkDatagram(NetTest_Ping::GetReflectedDataType(), &received);

    // Datagrams that belong to no connection, more than one frame of ENet reads, then a member's word:
    // the host's next frame reads them all and the word with them.
    tRawSocket attacker;
    for (int i = 0; i < 400; ++i)
        attacker.SendTo(port, StrayDatagram(i));
    NetTest_Ping message;
    message.m_ulValue = 5;
    client.Session()->SendDatagram(client.Session()->FindPeer(9401), &message,
                                   NetTest_Ping::GetReflectedDataType(), 2);
    // The client's frame sends its word, the pause lets it reach the host's socket behind the
    // strays, and then the host gets a single frame. PumpUntil would hide a host that needs
    // several frames to get through.
    client.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    host.Pump();
    EXPECT_EQ(received.m_aulValues, (std::vector<uint32_t>{5}));
    EXPECT_EQ(m_Log.Count(3, "A flood of datagrams that belong to no connection is dropped"), 1);

    // Connection requests nobody answers, each from a port of its own: a real member still gets in.
    std::vector<std::unique_ptr<tRawSocket>> requesters;
    for (uint32_t i = 0; i < 64; ++i)
    {
        // Each socket is kept in the vector, so it stays open and its port is not handed to the
        // next one.
        requesters.push_back(std::make_unique<tRawSocket>());
        requesters.back()->SendTo(port, ConnectionRequest(0x1000 + i));
    }
    // The host takes in the requests first, so the late peer has to join while they are pending.
    PumpFor(0.2);
    tPeer& late = AddPeer(9403, "Cora");
    Join(late, host);
    EXPECT_NE(host.Session()->FindPeer(9402), nullptr);
    EXPECT_EQ(m_Log.Count(3, "Connections that never joined the lobby are being closed"), 1);
    message.m_ulValue = 6;
    // Being listed is not enough: the late member's datagram must arrive as well, as the second
    // value after the 5.
    late.Session()->SendDatagram(late.Session()->FindPeer(9401), &message,
                                 NetTest_Ping::GetReflectedDataType(), 2);
    ASSERT_TRUE(PumpUntil([&] { return received.m_aulValues.size() == 2; }));
}
