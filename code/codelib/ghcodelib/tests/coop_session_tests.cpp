// The co-op session over a network session of the test's own (which hands datagrams in and keeps what is
// sent): slots for joining peers and the kick of a full game, whose records each side accepts from whom,
// peer indices and texts, the loading protocol, the heartbeat and the end of a session.
#include "GHNetworkTestSupport.h"
#include "JobSystem/MXJobSystem.h"
#include "StandaloneFramework.h"
#include "TestLog.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "session/GHGameSession.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
class GHCoopTestPeer final : public MXPlatformNetworkPlayerHandle
{
public:
    explicit GHCoopTestPeer(std::string name) : m_strName(std::move(name)) {}
    const std::string& GetName() const override { return m_strName; }
    std::string m_strName;
};

struct tGHCoopSent
{
    MXPlatformNetworkPlayerHandle* m_pPeer; // null: every peer
    MXReflectedDataType* m_pType;
    void* m_pObject; // a copy, owned
};

// Hands datagrams to its receivers as a real session does and keeps a copy of everything sent.
class GHCoopTestNetwork final : public MXPlatformNetworkSession
{
public:
    GHCoopTestNetwork(bool host, std::vector<GHCoopTestPeer*> peers, GHCoopTestPeer* hostPeer)
        : m_bHost(host), m_apPeers(std::move(peers)), m_pHostPeer(hostPeer)
    {
    }
    ~GHCoopTestNetwork() override { ClearSent(); }

    void Update() override {}
    bool IsHost() override { return m_bHost; }
    void GetPlayers(std::vector<MXPlatformNetworkPlayerHandle*>& out) override
    {
        out = {&m_Local};
        out.insert(out.end(), m_apPeers.begin(), m_apPeers.end());
    }
    MXPlatformNetworkPlayerHandle* GetHostPlayer() override { return m_bHost ? nullptr : m_pHostPeer; }
    void GetSessionName(std::string& out) override { out = "coop"; }
    uint64_t GetSessionHandle() override { return 1; }
    int32_t GetPlayerCount() override { return static_cast<int32_t>(m_apPeers.size() + 1); }
    bool HasNetworkTypeTables() override { return true; }
    void RegisterForNetworkDatagram(MXReflectedDataType* type, MXNetworkDatagramCallback* receiver) override
    {
        m_aReceivers[type].push_back(receiver);
    }
    void UnregisterForNetworkDatagram(MXReflectedDataType* type, MXNetworkDatagramCallback* receiver) override
    {
        std::erase(m_aReceivers[type], receiver);
    }
    void SendDatagram(MXPlatformNetworkPlayerHandle* peer, const void* object, MXReflectedDataType* type,
                      int32_t) override
    {
        m_aSent.push_back({peer, type, GHTestReflection()->Clone(object, type)});
    }

    template <typename T> void Deliver(MXPlatformNetworkPlayerHandle* sender, T& datagram)
    {
        Deliver(sender, &datagram, T::GetReflectedDataType());
    }
    void Deliver(MXPlatformNetworkPlayerHandle* sender, void* object, MXReflectedDataType* type)
    {
        const std::vector<MXNetworkDatagramCallback*> receivers = m_aReceivers[type];
        for (MXNetworkDatagramCallback* receiver : receivers)
            receiver->OnNetworkDatagram(sender, object, type);
    }
    void Join(MXPlatformNetworkPlayerHandle* peer)
    {
        Deliver(peer, nullptr, MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType());
    }
    void Drop(MXPlatformNetworkPlayerHandle* peer)
    {
        MXPlatformNetworkPlayerHandle* handle = peer;
        Deliver(peer, &handle, MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType());
    }
    void End()
    {
        const auto callbacks = m_apDestroyCallbacks;
        for (MXPlatformNetworkSessionDestroyCallback* callback : callbacks)
            callback->OnNetworkSessionDestroyed(this);
    }
    bool IsRegistered(MXReflectedDataType* type) const
    {
        const auto found = m_aReceivers.find(type);
        return found != m_aReceivers.end() && !found->second.empty();
    }

    // What went to the peer (or to everyone, which reaches it too), of the type.
    template <typename T> std::vector<const T*> SentTo(MXPlatformNetworkPlayerHandle* peer) const
    {
        std::vector<const T*> found;
        for (const tGHCoopSent& sent : m_aSent)
            if (sent.m_pType == T::GetReflectedDataType() && (!sent.m_pPeer || sent.m_pPeer == peer))
                found.push_back(static_cast<const T*>(sent.m_pObject));
        return found;
    }
    void ClearSent()
    {
        for (tGHCoopSent& sent : m_aSent)
            sent.m_pType->GetObjectConstructor()->Destroy(sent.m_pObject);
        m_aSent.clear();
    }

    bool m_bHost;
    GHCoopTestPeer m_Local{"local"};
    std::vector<GHCoopTestPeer*> m_apPeers;
    GHCoopTestPeer* m_pHostPeer;
    std::map<MXReflectedDataType*, std::vector<MXNetworkDatagramCallback*>> m_aReceivers;
    std::vector<tGHCoopSent> m_aSent;
};

std::u16string GHCoopWide(const char* ascii)
{
    return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii));
}

GHGameSession_Datagram_S2P_RegisterPlayerName GHCoopName(uint32_t slot, const char* name)
{
    GHGameSession_Datagram_S2P_RegisterPlayerName record;
    record.m_ulPlayerIndex = slot;
    record.m_strPlayerNameUTF8 = name;
    return record;
}
} // namespace

class CoopSessionTest : public GHGameSessionFixture
{
public:
    CoopSessionTest() : GHGameSessionFixture("Hostelle") {}
    void TearDown() override
    {
        m_pSession.reset();
        m_pNetwork.reset();
        GHGameSessionFixture::TearDown();
    }
    GHCoopSession& Coop() { return m_pSession->GetCoopSession(); }
    GHCoopTestNetwork& Host()
    {
        EndNetwork();
        m_pNetwork = std::make_unique<GHCoopTestNetwork>(
            true,
            std::vector<GHCoopTestPeer*>{&m_aPeers[0], &m_aPeers[1], &m_aPeers[2], &m_aPeers[3],
                                         &m_aPeers[4]},
            nullptr);
        EXPECT_EQ(m_pSession->BecomeHost(m_pNetwork.get()), 0xFFFF);
        return *m_pNetwork;
    }
    // A client whose host is peer 0.
    GHCoopTestNetwork& Client()
    {
        EndNetwork();
        m_pNetwork = std::make_unique<GHCoopTestNetwork>(
            false, std::vector<GHCoopTestPeer*>{&m_aPeers[0], &m_aPeers[1], &m_aPeers[2]}, &m_aPeers[0]);
        m_pSession->JoinAsClient(m_pNetwork.get());
        return *m_pNetwork;
    }
    void EndNetwork()
    {
        if (m_pNetwork)
            m_pNetwork->End();
    }
    // The client is given slot 2 by its host.
    void TakeSlotTwo(GHCoopTestNetwork& network)
    {
        GHGameSession_Datagram_S2P_PlayerStartPosition start;
        start.m_ulIndex = 2;
        start.m_vPosition = MXVector3(10.0f, 0.0f, 20.0f);
        network.Deliver(&m_aPeers[0], start);
    }

    std::unique_ptr<GHCoopTestNetwork> m_pNetwork;
    GHCoopTestPeer m_aPeers[5] = {GHCoopTestPeer("A"), GHCoopTestPeer("B"), GHCoopTestPeer("C"),
                                  GHCoopTestPeer("D"), GHCoopTestPeer("E")};
};

TEST_F(CoopSessionTest, EachSideRegistersItsOwnDatagramTypes)
{
    GHCoopTestNetwork& host = Host();
    EXPECT_TRUE(host.IsRegistered(MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType()));
    EXPECT_TRUE(host.IsRegistered(GHGameSession_Datagram_P2S_AddPlayerKeyFromPerk::GetReflectedDataType()));
    EXPECT_FALSE(host.IsRegistered(GHGameSession_Datagram_S2P_PlayerKicked::GetReflectedDataType()));
    size_t hostTypes = 0;
    for (const auto& [type, receivers] : host.m_aReceivers)
        hostTypes += receivers.size();
    EXPECT_EQ(hostTypes, 24u);

    GHCoopTestNetwork& client = Client();
    size_t clientTypes = 0;
    for (const auto& [type, receivers] : client.m_aReceivers)
        clientTypes += receivers.size();
    EXPECT_EQ(clientTypes, 34u);
    EXPECT_FALSE(client.IsRegistered(MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType()));
    EXPECT_TRUE(client.IsRegistered(GHGameSession_Datagram_S2P_Welcome::GetReflectedDataType()));
    EXPECT_EQ(Coop().GetWatchState(), GHCoopSession::WATCH_JOINING);
    Coop().Update(0.016f);
    EXPECT_EQ(Coop().GetWatchState(), GHCoopSession::WATCH_CONNECTED);
}

TEST_F(CoopSessionTest, JoiningPeersGetSlotsOneToThreeAFourthIsKickedAsFullAndAFreedSlotIsReused)
{
    MXTestLogInterface log;
    GHCoopTestNetwork& host = Host();
    for (uint32_t i = 0; i < 3; ++i)
    {
        host.Join(&m_aPeers[i]);
        EXPECT_EQ(Coop().GetSlotOfPeer(&m_aPeers[i]), i + 1);
        EXPECT_EQ(Coop().GetPeerOfSlot(i + 1), &m_aPeers[i]);
        // Without a game state the start position waits for the peer's start request.
        EXPECT_EQ(host.SentTo<GHGameSession_Datagram_S2P_Welcome>(&m_aPeers[i]).size(), 1u);
    }
    EXPECT_TRUE(Coop().IsPlayerListFull());

    host.Join(&m_aPeers[3]);
    EXPECT_EQ(Coop().GetSlotOfPeer(&m_aPeers[3]), GHCoopSession::kPlayerSlots);
    const auto kicks = host.SentTo<GHGameSession_Datagram_S2P_PlayerKicked>(&m_aPeers[3]);
    ASSERT_EQ(kicks.size(), 1u);
    EXPECT_EQ(kicks[0]->m_uiReason, GHCoopSession::kKickSessionFull);
    EXPECT_TRUE(host.SentTo<GHGameSession_Datagram_S2P_Welcome>(&m_aPeers[3]).empty());
    EXPECT_TRUE(log.Contains(MX_LOG_INFO, "Kicking player with reason 1"));

    // A name the second peer registered goes with its slot.
    auto name = GHCoopName(2, "Bram");
    host.Deliver(&m_aPeers[1], name);
    EXPECT_EQ(m_pSession->GetPlayerName(2), u"Bram");
    host.Drop(&m_aPeers[1]);
    EXPECT_EQ(m_pSession->GetFreeLocalSlots(), (std::vector<uint32_t>{2}));
    EXPECT_EQ(m_pSession->GetPlayerName(2), u"Unknown");
    host.Join(&m_aPeers[4]);
    EXPECT_EQ(Coop().GetSlotOfPeer(&m_aPeers[4]), 2u);

    // Full again.
    host.ClearSent();
    host.Join(&m_aPeers[1]);
    EXPECT_EQ(host.SentTo<GHGameSession_Datagram_S2P_PlayerKicked>(&m_aPeers[1]).size(), 1u);
}

TEST_F(CoopSessionTest, TheHostTakesASlotsRecordsOnlyFromThePeerThatPlaysIt)
{
    MXTestLogInterface log;
    GHCoopTestNetwork& host = Host();
    host.Join(&m_aPeers[0]); // slot 1
    host.Join(&m_aPeers[1]); // slot 2
    const std::u16string hostName = m_pSession->GetPlayerName(0);

    struct tCase
    {
        GHCoopTestPeer* m_pSender;
        uint32_t m_ulSlot;
        bool m_bTaken;
    };
    const tCase cases[] = {
        {&m_aPeers[0], 1, true},  // its own slot
        {&m_aPeers[0], 2, false}, // another client's slot
        {&m_aPeers[1], 0, false}, // the host's slot
        {&m_aPeers[3], 3, false}, // a peer without a slot
        {&m_aPeers[0], 7, false}, // no slot at all
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_pSender->GetName() + " for slot " + std::to_string(c.m_ulSlot));
        auto name = GHCoopName(c.m_ulSlot, "Mallory");
        host.Deliver(c.m_pSender, name);
        GHGameSession_Datagram_P2S_PlayerHealthChanged status;
        status.m_ulPlayerIndex = c.m_ulSlot;
        status.m_usNetworkId = 0x4001;
        host.Deliver(c.m_pSender, status);
        GHGameSession_Datagram_P2S_PlayerWeaponChanged weapon;
        weapon.m_ulPlayerIndex = c.m_ulSlot;
        weapon.m_strIconToBeShown = "icon";
        host.Deliver(c.m_pSender, weapon);
        if (c.m_ulSlot >= GHCoopSession::kPlayerSlots)
            continue;
        EXPECT_EQ(m_pSession->GetPlayerName(c.m_ulSlot) == u"Mallory", c.m_bTaken);
        EXPECT_EQ(Coop().GetPlayerStatus(c.m_ulSlot).m_usNetworkId == 0x4001, c.m_bTaken);
        EXPECT_EQ(Coop().GetWeaponRecord(c.m_ulSlot).m_strIconToBeShown == "icon", c.m_bTaken);
    }
    EXPECT_EQ(m_pSession->GetPlayerName(0), hostName);
    EXPECT_TRUE(log.Contains("player index 7 (max 4)"));
    EXPECT_TRUE(log.Contains("for slot 3, which it does not play"));
}

TEST_F(CoopSessionTest, ConsumedAndPerkKeysComeOnlyFromPlayingPeersWithValidKindsAndSigns)
{
    MXTestLogInterface log;
    GHCoopTestNetwork& host = Host();
    host.Join(&m_aPeers[0]); // slot 1
    Coop().SetTreasureKeys(2, 3);

    struct tCase
    {
        GHCoopTestPeer* m_pSender;
        int16_t m_iKind;
        int32_t m_iAmount;
        int32_t m_iBigKeysAfter;
    };
    const tCase cases[] = {
        {&m_aPeers[0], 2, 5, 3},                             // paying adds nothing
        {&m_aPeers[3], 2, -1, 3},                            // no slot
        {&m_aPeers[0], 3, -1, 3},                            // no such kind
        {&m_aPeers[0], -1, -1, 3}, {&m_aPeers[0], 2, -1, 2}, // a payment
        {&m_aPeers[0], 2, -9, 0},                            // more than there is: none left
    };
    for (const tCase& c : cases)
    {
        GHGameSession_Datagram_S2P_SendClientConsumedKeys keys;
        keys.m_iType = c.m_iKind;
        keys.m_iAmount = static_cast<uint32_t>(c.m_iAmount);
        host.Deliver(c.m_pSender, keys);
        EXPECT_EQ(Coop().GetTreasureKeys(2), c.m_iBigKeysAfter) << c.m_iKind << " " << c.m_iAmount;
    }
    EXPECT_TRUE(log.Contains(MX_LOG_INFO, "Tried to set keys to an invalid state"));
    EXPECT_TRUE(log.Contains("key kind 3"));
    // Every change went to all peers.
    const auto counts = host.SentTo<GHGameSession_Datagram_S2P_SendAmountOfKeys>(nullptr);
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.back()->m_iAmount, 0);
    EXPECT_EQ(counts.back()->m_iType, 2);

    GHGameSession_Datagram_P2S_AddPlayerKeyFromPerk perk;
    perk.m_uiPlayerIndex = 2; // not the sender's slot
    perk.m_iAmount = 2;
    perk.m_uiType = 1;
    host.Deliver(&m_aPeers[0], perk);
    EXPECT_EQ(Coop().GetTreasureKeys(1), 0);
    perk.m_uiPlayerIndex = 1;
    host.Deliver(&m_aPeers[0], perk);
    EXPECT_EQ(Coop().GetTreasureKeys(1), 2);
}

TEST_F(CoopSessionTest, AClientActsOnHostMessagesOnlyWhenTheHostSentThem)
{
    MXTestLogInterface log;
    GHCoopTestNetwork& client = Client();
    GHCoopTestPeer* host = &m_aPeers[0];
    GHCoopTestPeer* other = &m_aPeers[1];

    GHGameSession_Datagram_S2P_PlayerStartPosition start;
    start.m_ulIndex = 3;
    client.Deliver(other, start);
    GHGameSession_Datagram_S2P_SendAmountOfKeys keys;
    keys.m_iType = 1;
    keys.m_iAmount = 40;
    client.Deliver(other, keys);
    GHGameSession_Datagram_S2P_PlayerKicked kick;
    kick.m_uiReason = 1;
    client.Deliver(other, kick);
    EXPECT_EQ(m_pSession->GetLocalPlayerIndex(), 0u);
    EXPECT_EQ(Coop().GetTreasureKeys(1), 0);
    EXPECT_EQ(Coop().GetKickReason(), 0u);
    EXPECT_TRUE(log.Contains("that only the host may send came from another peer"));

    TakeSlotTwo(client);
    EXPECT_EQ(m_pSession->GetLocalPlayerIndex(), 2u);
    EXPECT_EQ(m_pSession->GetPlayerData()->m_ulSessionPlayerIndex, 2u);
    EXPECT_TRUE(Coop().IsConnected());
    EXPECT_TRUE(Coop().HasStartingLocation(2));
    client.Deliver(host, keys);
    EXPECT_EQ(Coop().GetTreasureKeys(1), 40);
    keys.m_iAmount = -5; // taken as 0
    client.Deliver(host, keys);
    EXPECT_EQ(Coop().GetTreasureKeys(1), 0);
    keys.m_iType = 9;
    client.Deliver(host, keys);
    client.Deliver(host, kick);
    EXPECT_EQ(Coop().GetKickReason(), 1u);

    // Indices the host names are checked too.
    start.m_ulIndex = 4;
    client.Deliver(host, start);
    EXPECT_EQ(m_pSession->GetLocalPlayerIndex(), 2u);
    GHGameSession_Datagram_S2P_SendLeaderPlayerIndex leader;
    leader.m_uiLeaderPlayerIndex = 200;
    client.Deliver(host, leader);
    EXPECT_EQ(m_pSession->GetPlayerData()->m_ulLeaderPlayerIndex, 0u);
    leader.m_uiLeaderPlayerIndex = 3;
    client.Deliver(host, leader);
    EXPECT_EQ(m_pSession->GetPlayerData()->m_ulLeaderPlayerIndex, 3u);
}

TEST_F(CoopSessionTest, AClientTakesAnySlotFromTheHostAndFromAnotherClientOnlyTheSlotItClaimedFirst)
{
    GHCoopTestNetwork& client = Client();
    TakeSlotTwo(client);
    GHCoopTestPeer* host = &m_aPeers[0];
    GHCoopTestPeer* other = &m_aPeers[1];

    auto relayed = GHCoopName(1, "Bram");
    client.Deliver(host, relayed);
    EXPECT_EQ(m_pSession->GetPlayerName(1), u"Bram");

    struct tCase
    {
        uint32_t m_ulSlot;
        const char* m_szName;
        bool m_bTaken;
    };
    const tCase cases[] = {
        {0, "NotTheHost", false}, // the host's slot
        {2, "NotMe", false},      // the local slot
        {3, "Cora", true},        // its first claim
        {1, "Mallory", false},    // a second slot
        {3, "Cora the Bold", true},
    };
    for (const tCase& c : cases)
    {
        auto name = GHCoopName(c.m_ulSlot, c.m_szName);
        client.Deliver(other, name);
        EXPECT_EQ(m_pSession->GetPlayerName(c.m_ulSlot) == GHCoopWide(c.m_szName), c.m_bTaken)
            << c.m_ulSlot << " " << c.m_szName;
    }
    EXPECT_EQ(Coop().GetSlotOfPeer(other), 3u);
    EXPECT_EQ(m_pSession->GetPlayerName(1), u"Bram");
}

TEST_F(CoopSessionTest, PeerNamesAreUtf8TextWithoutControlCharactersAndCut)
{
    struct tCase
    {
        std::string m_strIn;
        bool m_bValid;
        std::u16string m_strOut;
    };
    const tCase cases[] = {
        {"Ana", true, u"Ana"},
        {"Zo\xC3\xAB", true, u"Zo\u00EB"},
        {"A\nB\x1B[31mC\x7F", true, u"AB[31mC"},
        {std::string(40, 'x'), true, std::u16string(GHCoopSession::kMaxPeerNameLength, u'x')},
        {"<b>bold</b>", true, u"<b>bold</b>"}, // shown as it is written, never as markup
        {"bad \xC3", false, u""},
        {"\xFF\xFE", false, u""},
    };
    for (const tCase& c : cases)
    {
        std::u16string out;
        EXPECT_EQ(GHCoopSession::SanitizePeerName(c.m_strIn, out), c.m_bValid) << c.m_strIn;
        if (c.m_bValid)
        {
            EXPECT_EQ(out, c.m_strOut) << c.m_strIn;
        }
    }
    // A cut never splits a pair.
    std::string emoji;
    for (int i = 0; i < 20; ++i)
        emoji += "\xF0\x9F\x98\x80";
    std::u16string out;
    ASSERT_TRUE(GHCoopSession::SanitizePeerName(emoji, out));
    EXPECT_EQ(out.size(), GHCoopSession::kMaxPeerNameLength);
    EXPECT_TRUE(out.back() >= 0xDC00 && out.back() < 0xE000);

    MXTestLogInterface log;
    GHCoopTestNetwork& host = Host();
    host.Join(&m_aPeers[0]);
    auto bad = GHCoopName(1, "bad \xC3");
    host.Deliver(&m_aPeers[0], bad);
    EXPECT_EQ(m_pSession->GetPlayerName(1), u"Unknown");
    EXPECT_TRUE(log.Contains("not UTF-8 text"));
}

TEST_F(CoopSessionTest, KillsOfACategoryAbove46AreIgnoredWithAWarning)
{
    MXTestLogInterface log;
    GHCoopTestNetwork& client = Client();
    GHGameSession_Datagram_P2S_MobDied died;
    died.m_uiKillCategory = 46;
    client.Deliver(&m_aPeers[1], died);
    EXPECT_FALSE(log.Contains("category 46"));
    died.m_uiKillCategory = 47;
    client.Deliver(&m_aPeers[1], died);
    died.m_uiKillCategory = 0xFFFFFFFF;
    client.Deliver(&m_aPeers[1], died);
    EXPECT_EQ(log.Count("A peer reported a kill of category"), 2);
}

TEST_F(CoopSessionTest, AllPlayersAreLoadedOnlyOnceEveryJoinedPeerFinished)
{
    GHCoopTestNetwork& host = Host();
    GHGameSession_Datagram_P2S_ShouldWaitForLoad wait;
    GHGameSession_Datagram_P2S_LoadingFinished finished;
    // A session without a joined peer is not loaded.
    EXPECT_FALSE(Coop().AreAllPlayersLoaded());
    host.Join(&m_aPeers[0]);
    host.Join(&m_aPeers[1]);
    host.Deliver(&m_aPeers[0], finished);
    host.Deliver(&m_aPeers[1], wait);
    EXPECT_FALSE(Coop().AreAllPlayersLoaded());
    EXPECT_TRUE(host.SentTo<GHGameSession_Datagram_S2P_AllPlayersLoaded>(nullptr).empty());
    host.Deliver(&m_aPeers[1], finished);
    host.Deliver(&m_aPeers[1], wait);
    EXPECT_TRUE(Coop().AreAllPlayersLoaded());
    EXPECT_EQ(host.SentTo<GHGameSession_Datagram_S2P_AllPlayersLoaded>(nullptr).size(), 1u);
    Coop().ResetLoadingFinishedFlags();
    EXPECT_FALSE(Coop().AreAllPlayersLoaded());
}

TEST_F(CoopSessionTest, AClientSendsItsLoadingAndWaitsForTheHostsWord)
{
    GHCoopTestNetwork& client = Client();
    EXPECT_FALSE(Coop().AreAllPlayersLoaded());
    Coop().SendServerLoadingFinished();
    EXPECT_EQ(client.SentTo<GHGameSession_Datagram_P2S_LoadingFinished>(nullptr).size(), 1u);
    GHGameSession_Datagram_S2P_AllPlayersLoaded loaded;
    client.Deliver(&m_aPeers[1], loaded); // not the host
    EXPECT_FALSE(Coop().AreAllPlayersLoaded());
    client.Deliver(&m_aPeers[0], loaded);
    EXPECT_TRUE(Coop().AreAllPlayersLoaded());

    // While leaving, a client hears nothing.
    Coop().SetLeavingSession(true);
    GHGameSession_Datagram_S2P_PlayerKicked kick;
    kick.m_uiReason = 2;
    client.Deliver(&m_aPeers[0], kick);
    EXPECT_EQ(Coop().GetKickReason(), 0u);
}

TEST_F(CoopSessionTest, TheHostSaysItIsAliveEveryTenSecondsOfSimulation)
{
    GHCoopTestNetwork& host = Host();
    for (int i = 0; i < 5; ++i)
        Coop().Update(4.0f);
    // 12 s and 20+ s.
    EXPECT_EQ(host.SentTo<GHGameSession_Datagram_S2P_HostAlive>(nullptr).size(), 1u);
    Coop().Update(4.0f);
    EXPECT_EQ(host.SentTo<GHGameSession_Datagram_S2P_HostAlive>(nullptr).size(), 2u);
}

TEST_F(CoopSessionTest, TheEndOfASessionFreesEverySlotAndALeaveByChoiceShowsNoMessage)
{
    GHCoopTestNetwork& host = Host();
    host.Join(&m_aPeers[0]);
    host.Join(&m_aPeers[1]);
    host.Deliver(&m_aPeers[0], *std::make_unique<GHGameSession_Datagram_P2S_LoadingFinished>());
    host.End();
    EXPECT_EQ(Coop().GetNetworkSession(), nullptr);
    EXPECT_EQ(m_pSession->GetFreeLocalSlots(), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(Coop().GetSlotOfPeer(&m_aPeers[0]), GHCoopSession::kPlayerSlots);
    EXPECT_EQ(Coop().GetPeerOfSlot(2), nullptr);
    EXPECT_TRUE(Coop().AreAllPlayersLoaded()); // offline again
    Coop().Update(0.016f);
    EXPECT_EQ(Coop().GetWatchState(), GHCoopSession::WATCH_NONE);

    GHCoopTestNetwork& client = Client();
    TakeSlotTwo(client);
    client.End();
    EXPECT_EQ(m_pSession->GetLocalPlayerIndex(), 0u);
    EXPECT_FALSE(Coop().IsConnected());
}

TEST_F(CoopSessionTest, TheLeaderIsTheFirstLivingPlayerFromTheCurrentLeaderOnAndEveryPeerHearsOfAChange)
{
    GHCoopTestNetwork& host = Host();
    for (uint32_t i = 0; i < 3; ++i)
        host.Join(&m_aPeers[i]); // slots 1-3
    GHPlayerData& data = *m_pSession->GetPlayerData();
    const auto report = [&](uint32_t slot, bool present, bool dead)
    {
        GHGameSession_Datagram_P2S_PlayerHealthChanged status;
        status.m_ulPlayerIndex = slot;
        status.m_usNetworkId = present ? static_cast<uint16_t>(0x4000 + slot) : 0xFFFF;
        status.m_bIsDead = dead;
        host.Deliver(&m_aPeers[slot - 1], status);
    };
    // Slot 0 has no player here; slot 1 is absent and leads, slot 2 lives.
    report(1, false, false);
    report(2, true, false);
    report(3, true, true);
    data.m_ulLeaderPlayerIndex = 1;
    Coop().DetermineLeaderPlayer();
    EXPECT_EQ(data.m_ulLeaderPlayerIndex, 2u);
    auto told = host.SentTo<GHGameSession_Datagram_S2P_SendLeaderPlayerIndex>(nullptr);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0]->m_uiLeaderPlayerIndex, 2u);
    Coop().DetermineLeaderPlayer(); // unchanged: nothing sent
    EXPECT_EQ(host.SentTo<GHGameSession_Datagram_S2P_SendLeaderPlayerIndex>(nullptr).size(), 1u);

    // From the current leader on, round the circle.
    report(2, true, true);
    report(3, true, false);
    Coop().DetermineLeaderPlayer();
    EXPECT_EQ(data.m_ulLeaderPlayerIndex, 3u);
    // Nobody alive: slot 0.
    report(3, true, true);
    Coop().DetermineLeaderPlayer();
    EXPECT_EQ(data.m_ulLeaderPlayerIndex, 0u);
    data.m_ulLeaderPlayerIndex = 0xFFFFFFFF;
    report(1, true, false);
    EXPECT_EQ(Coop().GetLeaderPlayerIndex(), 1u);
}

TEST_F(CoopSessionTest, AClientInTheHostsRunSavesItsProfileEveryMinuteOfPlayWhileConnected)
{
    GHPlayerData& data = *m_pSession->GetPlayerData();
    GHCoopSession& coop = m_pSession->GetCoopSession();
    const auto saves = [&](float seconds)
    {
        const float before = m_pSession->GetClientSaveTimer();
        coop.Update(seconds);
        return m_pSession->GetClientSaveTimer() > before;
    };
    // Offline: no network watch, no save.
    data.m_bInMultiplayerSession = true;
    coop.SetClientInMultiplayerRun(true);
    EXPECT_FALSE(saves(120.0f));

    Client();
    EXPECT_EQ(coop.GetWatchState(), GHCoopSession::WATCH_JOINING);
    EXPECT_FALSE(saves(1.0f)) << "still joining";
    EXPECT_EQ(coop.GetWatchState(), GHCoopSession::WATCH_CONNECTED);
    EXPECT_TRUE(saves(0.5f)) << "the timer starts at 0: the first connected frame saves";
    EXPECT_FALSE(m_pSession->IsSavingDone());
    EXPECT_FLOAT_EQ(m_pSession->GetClientSaveTimer(), GHGameSession::kClientSavePeriod);
    EXPECT_FALSE(saves(59.0f));
    EXPECT_TRUE(saves(2.0f));

    // Each condition alone holds the save back.
    const struct
    {
        const char* m_szCase;
        bool m_bInRun, m_bInSession, m_bRejoining;
    } held[] = {
        {"not in the host's run", false, true, false},
        {"the profile is not in a multiplayer session", true, false, false},
        {"rejoining", true, true, true},
    };
    for (const auto& c : held)
    {
        SCOPED_TRACE(c.m_szCase);
        coop.SetClientInMultiplayerRun(c.m_bInRun);
        data.m_bInMultiplayerSession = c.m_bInSession;
        coop.SetRejoining(c.m_bRejoining);
        EXPECT_FALSE(saves(120.0f));
    }
    coop.SetClientInMultiplayerRun(true);
    data.m_bInMultiplayerSession = true;
    coop.SetRejoining(false);
    EXPECT_FALSE(saves(30.0f));
    EXPECT_TRUE(saves(40.0f));

    // The session gone, the watch ends after one more connected frame.
    EndNetwork();
    EXPECT_FALSE(saves(120.0f));
    EXPECT_EQ(coop.GetWatchState(), GHCoopSession::WATCH_NONE);
    while (!m_pSession->IsSavingDone())
        MXStandaloneFramework()->GetJobSystem()->WaitForGroups(1u, nullptr, true);
}
