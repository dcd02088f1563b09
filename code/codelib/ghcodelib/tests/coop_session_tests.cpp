// The co-op session over a network session of the test's own (which hands datagrams in and keeps what is
// sent): slots for joining peers and the kick of a full game, whose records each side accepts from whom,
// peer indices and texts, the loading protocol, the heartbeat and the end of a session.
#include "GHCoopTestNetwork.h"
#include "GHNetworkTestSupport.h"
#include "Geometry/MXMatrix3x3.h"
#include "JobSystem/MXJobSystem.h"
#include "Platform/MXPlatformController.h"
#include "Platform/MXPlatformServiceUser.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "StandaloneFramework.h"
#include "TestLog.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/GHActorCodes.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHEquipment.h"
#include "projectdata/GHEquipmentAttribute.h"
#include "projectdata/GHEquipmentVariant.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "projectdata/GHTags.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHGameSession.h"
#include "session/GHHeroBounds.h"
#include "world/GHWorldCode_LevelTemplate.h"
#include "worldcomponents/MXWorldComponent_NetworkTriggerDispatcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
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
// The data a hero's most is read from: one shot of the given damage and one hero prefab of the given
// maximum health, registered while the object lives.
struct tGHHeroData
{
    tGHHeroData(float shotDamage, float maxHealth)
    {
        m_Shot.m_fDamage = shotDamage;
        auto* hero = new GHActorCode_Hero;
        hero->m_fDefaultMaxHealth = maxHealth;
        auto* code = new MXProjectData_Core_Raw_ActorEntryCode;
        code->m_pDataType = GHActorCode_Hero::GetReflectedDataType();
        code->m_pData = hero;
        m_HeroPrefab.m_apActorCode.push_back(code);
    }
    GHProjectData_Projectile m_Shot;
    MXProjectData_Core_Raw_ActorPrefab m_HeroPrefab;
};

GHEquipmentAttribute* GHCoopAttribute(eGHItemAttributeType kind, float value, float second = 0.0f)
{
    auto* attribute = new GHEquipmentAttribute;
    attribute->m_eType = kind;
    attribute->m_fValue = value;
    attribute->m_fSecondValue = second;
    return attribute;
}
} // namespace

// A hero's actor code as the hero's own will be: the actor code that carries the hero's perks.
class GHCoopTestHeroCode final : public GHActorCode_Passive, public GHTestPerkHero
{
    MX_DECLARE_TYPE(GHCoopTestHeroCode)
    explicit GHCoopTestHeroCode(uint32_t slot = 0) : GHTestPerkHero(slot) {}
};
MX_IMPLEMENT_TYPE(GHCoopTestHeroCode, MXActorCode)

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

    // The client takes slot 2 and its run plays the class; null without the slot's run data.
    GHPlayerData* PlayClassInSlotTwo(GHCoopTestNetwork& network, GHProjectData_HeroClass& heroClass)
    {
        TakeSlotTwo(network);
        GHPlayerData* data = m_pSession->GetPlayerData();
        if (!data->m_ppRunData[2])
            return nullptr;
        data->m_ppRunData[2]->m_pClass = &heroClass;
        return data;
    }
    // A boss's death ("boss_mech", of the boss family) at 7 s.
    static GHGameSession_Datagram_P2S_MobDied BossDeath()
    {
        GHGameSession_Datagram_P2S_MobDied boss;
        boss.m_pfDamageTaken[0] = 100.0f;
        boss.m_fTime = 7.0f;
        boss.m_uiKillCategory = 28;
        return boss;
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
    // Heard only to be refused: a client may not start, choose, change states or kick.
    EXPECT_TRUE(host.IsRegistered(GHGameSession_Datagram_S2P_PlayerKicked::GetReflectedDataType()));
    // A client's own props break on the client, which tells the host too.
    EXPECT_TRUE(host.IsRegistered(GHGameSession_Datagram_S2P_SpawnDestructible::GetReflectedDataType()));
    size_t hostTypes = 0;
    for (const auto& [type, receivers] : host.m_aReceivers)
        hostTypes += receivers.size();
    EXPECT_EQ(hostTypes, 29u);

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

// The id block a member's actors must come from is its slot's, whichever order the members came in: a
// player back after a drop takes the freed slot and that slot's block, and a client allocates in the block
// of the slot its host gave it.
TEST_F(CoopSessionTest, AMembersIdBlockIsItsSlotsAndGoesWithTheSlotToWhoeverTakesItNext)
{
    GHCoopTestNetwork& host = Host();
    for (uint32_t i = 0; i < 3; ++i)
        host.Join(&m_aPeers[i]);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(host.GetNetworkIdPrefix(&m_aPeers[i]), (i + 1) << 14) << "slot " << i + 1;
    // B (slot 2) and A (slot 1) drop; B comes back first and takes slot 1 with its block.
    host.Drop(&m_aPeers[1]);
    host.Drop(&m_aPeers[0]);
    EXPECT_EQ(host.GetNetworkIdPrefix(&m_aPeers[1]), 0xFFFF) << "a dropped member has no block";
    host.Join(&m_aPeers[1]);
    ASSERT_EQ(Coop().GetSlotOfPeer(&m_aPeers[1]), 1u);
    EXPECT_EQ(host.GetNetworkIdPrefix(&m_aPeers[1]), 0x4000);
    EXPECT_EQ(host.GetNetworkIdPrefix(&m_aPeers[2]), 0xC000) << "the others keep theirs";

    GHCoopTestNetwork& client = Client();
    TakeSlotTwo(client);
    EXPECT_EQ(client.GetNetworkIdPrefix(nullptr), 0x8000);
}

TEST_F(CoopSessionTest, OnlyTheHostSendsAStartPositionToItsSlotsPeerAndOnlyWhileNoMissionIsSelected)
{
    GHCoopTestNetwork& host = Host();
    host.Join(&m_aPeers[0]);
    host.Join(&m_aPeers[1]);
    host.ClearSent();
    Coop().SetStartingLocation(MXVector3(1.0f, 2.0f, 3.0f), 1, false);
    const auto sent = host.SentTo<GHGameSession_Datagram_S2P_PlayerStartPosition>(&m_aPeers[0]);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->m_ulIndex, 1u);
    EXPECT_EQ(sent[0]->m_vPosition, MXVector3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(host.SentTo<GHGameSession_Datagram_S2P_PlayerStartPosition>(&m_aPeers[1]).empty());

    // In a mission the level's starts are only stored: each peer asks for its own.
    m_pSession->SetSelectedMission(std::make_unique<tMissionInstance>());
    host.ClearSent();
    Coop().SetStartingLocation(MXVector3(4.0f, 5.0f, 6.0f), 1, false);
    EXPECT_TRUE(host.SentTo<GHGameSession_Datagram_S2P_PlayerStartPosition>(&m_aPeers[0]).empty());
    EXPECT_TRUE(Coop().HasStartingLocation(1));
    m_pSession->SetSelectedMission(nullptr);

    // A client passes the start its host gave it to nobody.
    GHCoopTestNetwork& client = Client();
    TakeSlotTwo(client);
    client.ClearSent();
    Coop().SetStartingLocation(MXVector3(7.0f, 8.0f, 9.0f), 2, false);
    for (GHCoopTestPeer& peer : m_aPeers)
        EXPECT_TRUE(client.SentTo<GHGameSession_Datagram_S2P_PlayerStartPosition>(&peer).empty());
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

    // The richest key perk gives 1 + 2 x 1 = 3 at its most picks; a firing gives at most that.
    GHProjectData_Perk keyPerk;
    keyPerk.m_ePerkAction = GHPERKACTION_GIVESILVERKEYS;
    keyPerk.m_uiMaxPicks = 2;
    keyPerk.m_fBaseValue = 1.0f;
    keyPerk.m_fLevelValue = 1.0f;
    GHProjectData_Perk goldPerk; // richer, but no key perk
    goldPerk.m_ePerkAction = GHPERKACTION_GIVEGOLD;
    goldPerk.m_fBaseValue = 50.0f;
    EXPECT_EQ(GHCoopSession::GetMostKeysFromPerk(), 3);
    struct tPerkCase
    {
        uint32_t m_ulSlot;
        uint32_t m_ulKind;
        int32_t m_iAmount;
        int32_t m_iNormalKeysAfter;
    };
    const tPerkCase perkCases[] = {
        {2, 1, 2, 0},                              // not the sender's slot
        {1, 1, 2, 2}, {1, 1, 3, 5},  {1, 1, 4, 5}, // more than any key perk gives
        {1, 1, 0, 5}, {1, 1, -2, 5},               // a perk never takes keys
        {1, 2, 1, 5},                              // a perk gives normal keys only
        {1, 7, 1, 5},                              // no such kind
    };
    for (const tPerkCase& c : perkCases)
    {
        GHGameSession_Datagram_P2S_AddPlayerKeyFromPerk perk;
        perk.m_uiPlayerIndex = c.m_ulSlot;
        perk.m_iAmount = c.m_iAmount;
        perk.m_uiType = c.m_ulKind;
        host.Deliver(&m_aPeers[0], perk);
        EXPECT_EQ(Coop().GetTreasureKeys(1), c.m_iNormalKeysAfter) << c.m_ulSlot << " " << c.m_iAmount;
    }
    EXPECT_EQ(Coop().GetTreasureKeys(2), 0);
    EXPECT_TRUE(log.Contains("a perk gives 1 to 3 of kind 1"));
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

// Peers pass on the names of every slot they know, in any order: a client the host has placed speaks for
// the slot of the block the host gave it, also after another's name reached us first.
TEST_F(CoopSessionTest, AClientTakesAnotherClientsRecordsForTheSlotTheHostPlacedItIn)
{
    GHCoopTestNetwork& client = Client();
    TakeSlotTwo(client);
    GHCoopTestPeer* one = &m_aPeers[1];   // plays slot 1
    GHCoopTestPeer* three = &m_aPeers[2]; // plays slot 3, and tells of slot 1 before slot 1 does
    GHProjectData_HeroClass gunner, medic;
    const auto heroClass = [&](GHCoopTestPeer* sender, uint32_t slot, GHProjectData_HeroClass* chosen)
    {
        GHGameSession_Datagram_P2S_HeroClassInfo record;
        record.m_ulPlayerIndex = slot;
        record.m_pHeroClass = chosen;
        record.m_bPlayerIsReady = true;
        client.Deliver(sender, record);
        return Coop().GetHeroClassRecord(slot).m_pHeroClass == chosen;
    };

    // Before the host's word the first record claims, so the relayed name takes slot 1.
    auto relayed = GHCoopName(1, "Bram");
    client.Deliver(three, relayed);
    EXPECT_EQ(Coop().GetSlotOfPeer(three), 1u);
    EXPECT_FALSE(heroClass(one, 1, &gunner));

    client.PublishNetworkIdPrefix(one, 0x4000);
    client.PublishNetworkIdPrefix(three, 0xC000);
    EXPECT_TRUE(heroClass(one, 1, &gunner));
    EXPECT_TRUE(heroClass(three, 3, &medic));
    EXPECT_EQ(Coop().GetSlotOfPeer(one), 1u);
    EXPECT_EQ(Coop().GetSlotOfPeer(three), 3u);
    EXPECT_EQ(Coop().GetPeerOfSlot(1), one);
    EXPECT_EQ(Coop().GetPeerOfSlot(3), three);

    // Each speaks for its own slot only, never for the local one or the host's.
    struct tCase
    {
        GHCoopTestPeer* m_pSender;
        uint32_t m_ulSlot;
        const char* m_szName;
        bool m_bTaken;
    };
    const tCase cases[] = {
        {three, 3, "Cora", true}, {three, 1, "Mallory", false},  {one, 3, "Mallory", false},
        {one, 2, "NotMe", false}, {one, 0, "NotTheHost", false}, {one, 1, "Bram the Bold", true},
    };
    for (const tCase& c : cases)
    {
        auto name = GHCoopName(c.m_ulSlot, c.m_szName);
        client.Deliver(c.m_pSender, name);
        EXPECT_EQ(m_pSession->GetPlayerName(c.m_ulSlot) == GHCoopWide(c.m_szName), c.m_bTaken)
            << c.m_pSender->GetName() << " " << c.m_ulSlot << " " << c.m_szName;
    }
    EXPECT_FALSE(heroClass(three, 1, &medic));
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
    client.Deliver(&m_aPeers[0], died);
    EXPECT_FALSE(log.Contains("category 46"));
    died.m_uiKillCategory = 47;
    client.Deliver(&m_aPeers[0], died);
    died.m_uiKillCategory = 0xFFFFFFFF;
    client.Deliver(&m_aPeers[0], died);
    EXPECT_EQ(log.Count("A peer reported a kill of category"), 2);
}

// A weapon taken is told to the peers by the host only: the datagram is the host's alone to send, and a
// client that sent it would only be refused.
TEST_F(CoopSessionTest, OnlyTheHostTellsThePeersOfAWeaponPickedUp)
{
    const struct
    {
        bool m_bHost;
        size_t m_uSent;
    } cases[] = {{true, 1u}, {false, 0u}};
    for (const auto& c : cases)
    {
        GHCoopTestNetwork& network = c.m_bHost ? Host() : Client();
        network.ClearSent();
        m_pSession->SendWeaponPickedUp("");
        EXPECT_EQ(network.SentTo<GHGameSession_Datagram_S2P_SendWeaponPickedUp>(&m_aPeers[1]).size(),
                  c.m_uSent)
            << (c.m_bHost ? "host" : "client");
    }
}

TEST_F(CoopSessionTest, TheHostIgnoresEveryHostMessageAClientSendsAndSaysSoOncePerPeerAndMessage)
{
    MXTestLogInterface log;
    GHCoopTestNetwork& host = Host();
    GHCoopTestPeer* client = &m_aPeers[0];
    host.Join(client);
    ASSERT_EQ(Coop().GetSlotOfPeer(client), 1u);
    Coop().AddTreasureKeys(1, 4);
    host.ClearSent();
    const int32_t difficultyMin = m_pSession->GetPlayerData()->m_iDifficultyMin;
    const int32_t difficultyMax = m_pSession->GetPlayerData()->m_iDifficultyMax;

    GHGameSession_Datagram_P2S_MobDied died;
    died.m_pfDamageTaken[1] = 50.0f;
    died.m_fTime = 3.0f;
    died.m_uiKillCategory = 28;
    GHGameSession_Datagram_S2P_SendAmountOfKeys keys;
    keys.m_iType = 1;
    keys.m_iAmount = 99;
    GHGameSession_Datagram_S2P_SendUpgradePickedUp upgrade;
    GHGameSession_Datagram_S2P_SendWeaponPickedUp weapon;
    GHGameSession_Datagram_S2P_SendJackpodBought jackpod;
    // A start, a mission choice, the end of a mission and a kick: the host's alone to give.
    GHGameSession_Datagram_S2P_AddGameState start;
    start.m_strGameState = "game_mission";
    GHGameSession_Datagram_S2P_MissionStarted choice;
    GHGameSession_Datagram_S2P_FinishedMission finished;
    finished.m_bSuccess = true;
    GHGameSession_Datagram_S2P_PlayerKicked kick;
    kick.m_uiReason = 1;
    struct tHostMessage
    {
        void* m_pObject;
        MXReflectedDataType* m_pType;
    };
    const tHostMessage messages[] = {
        {&died, GHGameSession_Datagram_P2S_MobDied::GetReflectedDataType()},
        {&keys, GHGameSession_Datagram_S2P_SendAmountOfKeys::GetReflectedDataType()},
        {&upgrade, GHGameSession_Datagram_S2P_SendUpgradePickedUp::GetReflectedDataType()},
        {&weapon, GHGameSession_Datagram_S2P_SendWeaponPickedUp::GetReflectedDataType()},
        {&jackpod, GHGameSession_Datagram_S2P_SendJackpodBought::GetReflectedDataType()},
        {&start, GHGameSession_Datagram_S2P_AddGameState::GetReflectedDataType()},
        {&choice, GHGameSession_Datagram_S2P_MissionStarted::GetReflectedDataType()},
        {&finished, GHGameSession_Datagram_S2P_FinishedMission::GetReflectedDataType()},
        {&kick, GHGameSession_Datagram_S2P_PlayerKicked::GetReflectedDataType()},
    };
    // The host registers these types (its own records echo back); a client's copy is never its word.
    for (int round = 0; round < 3; ++round)
        for (const tHostMessage& message : messages)
        {
            ASSERT_TRUE(host.IsRegistered(message.m_pType)) << message.m_pType->GetName();
            host.Deliver(client, message.m_pObject, message.m_pType);
        }

    EXPECT_TRUE(m_pSession->GetMobDeathRecords().empty());
    EXPECT_EQ(m_pSession->GetSelectedMission(), nullptr);
    EXPECT_EQ(m_pSession->GetMissionState(), GHGameSession::MISSIONSTATE_NONE);
    EXPECT_EQ(Coop().GetKickReason(), 0u);
    EXPECT_EQ(m_pSession->GetPlayerData()->m_iDifficultyMin, difficultyMin) << "no mission was finished";
    EXPECT_EQ(m_pSession->GetPlayerData()->m_iDifficultyMax, difficultyMax);
    EXPECT_EQ(Coop().GetTreasureKeys(1), 4);
    EXPECT_EQ(Coop().GetSlotOfPeer(client), 1u);
    EXPECT_TRUE(host.m_aSent.empty()) << "nothing is answered either";
    for (const tHostMessage& message : messages)
        EXPECT_EQ(log.Count(std::string("A '") + message.m_pType->GetName() +
                            "' datagram that only the host may send came from another peer (A)"),
                  1)
            << message.m_pType->GetName();
}

// A client tells the host of its own jackpod or upgrade purchase. The host takes that news once for each
// such sale it served the client's hero and passes it on to every other member, who hear it from the host;
// any other is the host's own message from a client, refused and said once.
TEST_F(CoopSessionTest, TheHostTakesAClientsPurchaseNewsOnceForEachSaleItServedAndPassesItOn)
{
    const tGHHeroData data(10.0f, 100.0f);
    MXTestLogInterface log;
    GHCoopTestNetwork& host = Host();
    host.Join(&m_aPeers[0]); // slot 1
    host.m_aPrefixes[&m_aPeers[0]] = 0x4000;
    GHProjectData_HeroClass heroClass;
    heroClass.m_iStartingGold = 150;
    GHGameSession_Datagram_P2S_HeroClassInfo record;
    record.m_ulPlayerIndex = 1;
    record.m_pHeroClass = &heroClass;
    host.Deliver(&m_aPeers[0], record);
    GHGameSession_Datagram_P2S_PlayerHealthChanged status;
    status.m_ulPlayerIndex = 1;
    status.m_usNetworkId = 0x4001;
    status.m_fHealth = status.m_fCurrentMaxHealth = 100.0f;
    host.Deliver(&m_aPeers[0], status);
    ASSERT_EQ(Coop().GetSlotOfHero(0x4001), 1u);

    GHGameSession_Datagram_S2P_SendJackpodBought jackpod;
    GHGameSession_Datagram_S2P_SendUpgradePickedUp upgrade;
    upgrade.m_strIcon = "upgrade_icon";
    const struct
    {
        void* m_pNews;
        MXReflectedDataType* m_pType;
        bool m_bUpgrade;
    } kinds[] = {{&jackpod, GHGameSession_Datagram_S2P_SendJackpodBought::GetReflectedDataType(), false},
                 {&upgrade, GHGameSession_Datagram_S2P_SendUpgradePickedUp::GetReflectedDataType(), true}};
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.m_pType->GetName());
        const std::string refusal = std::string("A '") + kind.m_pType->GetName() +
                                    "' datagram that only the host may send came from another peer (A)";
        // Sold to the client's hero, and to a hero no slot plays, which counts for nobody; a sale of the
        // other kind is no news of this one.
        Coop().NoteOfferSold(0x4001, kind.m_bUpgrade);
        Coop().NoteOfferSold(0x4801, kind.m_bUpgrade);
        Coop().NoteOfferSold(0x4001, !kind.m_bUpgrade);
        host.ClearSent();
        host.Deliver(&m_aPeers[0], kind.m_pNews, kind.m_pType);
        EXPECT_EQ(log.Count(refusal), 0) << "the news of the sale the host served";
        std::vector<MXPlatformNetworkPlayerHandle*> told;
        for (const tGHCoopSent& sent : host.m_aSent)
            if (sent.m_pType == kind.m_pType)
                told.push_back(sent.m_pPeer);
        EXPECT_EQ(told, (std::vector<MXPlatformNetworkPlayerHandle*>{&m_aPeers[1], &m_aPeers[2], &m_aPeers[3],
                                                                     &m_aPeers[4]}))
            << "every other member hears it from the host, the buyer not again";
        host.ClearSent();
        host.Deliver(&m_aPeers[0], kind.m_pNews, kind.m_pType);
        host.Deliver(&m_aPeers[0], kind.m_pNews, kind.m_pType);
        EXPECT_EQ(log.Count(refusal), 1) << "more news than sales, said once";
        EXPECT_TRUE(host.m_aSent.empty()) << "refused news is not passed on";
        // The other kind's sale is left for its own news.
        host.Deliver(&m_aPeers[0], kind.m_bUpgrade ? kinds[0].m_pNews : kinds[1].m_pNews,
                     kind.m_bUpgrade ? kinds[0].m_pType : kinds[1].m_pType);
        host.ClearSent();
    }
    EXPECT_EQ(log.Count("only the host may send"), 2);
}

// Each program's intro zone tells of its own heroes, so any member may send a boss introduction; one that
// names a movie none of our zones plays (a menu, anything) is dropped and said once per peer.
TEST_F(CoopSessionTest, ABossIntroductionFromAnyMemberMustNameAMovieOfOurOwnIntroZones)
{
    MXTestLogInterface log;
    GHGameSession_Datagram_S2P_SendBossCutscene boss;
    boss.m_strBossName = "interface_mainmenu";
    for (const bool asHost : {true, false})
    {
        GHCoopTestNetwork& network = asHost ? Host() : Client();
        network.ClearSent();
        for (int round = 0; round < 3; ++round)
        {
            network.Deliver(&m_aPeers[1], boss);
            network.Deliver(&m_aPeers[2], boss);
        }
        EXPECT_TRUE(network.m_aSent.empty()) << "nothing is answered or passed on";
    }
    EXPECT_EQ(log.Count("only the host may send"), 0);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "boss introduction names a movie that no boss introduction zone here "
                                        "plays (B)"),
              2);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "plays (C)"), 2);
}

TEST_F(CoopSessionTest, AClientCountsMobDeathsOnlyFromItsHostAndAMissionKeepsABoundedNumber)
{
    MXTestLogInterface log;
    GHProjectData_HeroClass gunner;
    gunner.m_strName = "gunner";
    GHCoopTestNetwork& client = Client();
    GHPlayerData* data = PlayClassInSlotTwo(client, gunner);
    ASSERT_NE(data, nullptr);
    GHGameSession_Datagram_P2S_MobDied boss = BossDeath(); // a boss: it would unlock
    client.Deliver(&m_aPeers[1], boss);
    client.Deliver(&m_aPeers[2], boss);
    EXPECT_EQ(data->m_pUnlockables->GetKillCount(28, false), 0u);
    EXPECT_TRUE(data->m_pBossData->m_apCharactersBossData.empty());
    EXPECT_TRUE(m_pSession->GetMobDeathRecords().empty());
    EXPECT_TRUE(log.Contains("'GHGameSession_Datagram_P2S_MobDied' datagram that only the host may send came "
                             "from another peer (B)"));
    client.Deliver(&m_aPeers[0], boss);
    EXPECT_EQ(data->m_pUnlockables->GetKillCount(28, false), 1u);
    data->m_ppRunData[2]->m_pClass = nullptr;

    // However many the host tells of, a mission keeps a bounded list and says so once.
    boss.m_uiKillCategory = 1;
    for (size_t i = 0; i < GHGameSession::kMaxMobDeathRecords + 10; ++i)
        client.Deliver(&m_aPeers[0], boss);
    EXPECT_EQ(m_pSession->GetMobDeathRecords().size(), GHGameSession::kMaxMobDeathRecords);
    EXPECT_EQ(log.Count("A mission keeps at most 4096 mob deaths"), 1);
    m_pSession->ClearMobDeathRecords();
    client.Deliver(&m_aPeers[0], boss);
    EXPECT_EQ(m_pSession->GetMobDeathRecords().size(), 1u);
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
        status.m_usNetworkId = present ? static_cast<uint16_t>((slot << 14) | 1) : 0xFFFF; // the slot's block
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

TEST_F(CoopSessionTest, RemovingMoreKeysThanThereAreLeavesNoneAndSaysSoAndAClientAddsNone)
{
    MXTestLogInterface log;
    GHCoopTestNetwork& host = Host();
    Coop().SetTreasureKeys(2, 2);
    Coop().AddTreasureKeys(2, -3);
    EXPECT_EQ(Coop().GetTreasureKeys(2), 0);
    EXPECT_TRUE(log.Contains(MX_LOG_INFO, "Tried to set keys to an invalid state"));
    const auto counts = host.SentTo<GHGameSession_Datagram_S2P_SendAmountOfKeys>(nullptr);
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.back()->m_iAmount, 0);
    EXPECT_EQ(counts.back()->m_iType, 2);
    Coop().AddTreasureKeys(2, 4);
    Coop().AddTreasureKeys(2, -4);
    EXPECT_EQ(Coop().GetTreasureKeys(2), 0);
    EXPECT_EQ(log.Count(MX_LOG_INFO, "Tried to set keys to an invalid state"), 1)
        << "exactly all is no fault";

    // A client's keys grow only by the host's word; its payments go to the host.
    GHCoopTestNetwork& client = Client();
    TakeSlotTwo(client);
    Coop().AddTreasureKeys(1, 5);
    EXPECT_EQ(Coop().GetTreasureKeys(1), 0);
    Coop().SendClientConsumedKeys(2, -3);
    const auto paid = client.SentTo<GHGameSession_Datagram_S2P_SendClientConsumedKeys>(nullptr);
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(static_cast<int32_t>(paid[0]->m_iAmount), -3);
    EXPECT_EQ(paid[0]->m_iType, 2);
}

TEST_F(CoopSessionTest, TheFirstMissionsKeysAreEverySlotsStartingKeysOnceEveryPeerSentItsOwn)
{
    MXTestLogInterface log;
    GHProjectData_HeroClass two, three, five;
    two.m_iStartingKeys = 2;
    three.m_iStartingKeys = 3;
    five.m_iStartingKeys = 5;

    // Offline with one player: slot 0's class gives the keys at once.
    Coop().SetPlayerHeroClass(0, &five, true);
    Coop().ClearInitialPlayerKeys();
    Coop().InitLocalInitialPlayersKeys();
    Coop().TryApplyInitialKeys();
    EXPECT_EQ(Coop().GetTreasureKeys(1), 5);
    EXPECT_TRUE(Coop().GetInitialKeys(0).m_bReceived);

    // The host's own player in slot 0 and two peers in slots 1 and 2.
    tGHLocalPadPlayer local(*m_pServices, *m_pSession);
    ASSERT_TRUE(local.m_bAdded);
    GHCoopTestNetwork& host = Host();
    host.Join(&m_aPeers[0]);
    host.Join(&m_aPeers[1]);
    Coop().SetPlayerHeroClass(0, &five, true);
    for (const auto& [peer, heroClass] : {std::pair{&m_aPeers[0], &two}, std::pair{&m_aPeers[1], &three}})
    {
        GHGameSession_Datagram_P2S_HeroClassInfo record;
        record.m_ulPlayerIndex = Coop().GetSlotOfPeer(peer);
        record.m_pHeroClass = heroClass;
        host.Deliver(peer, record);
    }
    Coop().ResetTreasureKeys();
    Coop().ClearInitialPlayerKeys();
    Coop().InitLocalInitialPlayersKeys();
    host.ClearSent();
    Coop().TryApplyInitialKeys();
    EXPECT_TRUE(host.SentTo<GHGameSession_Datagram_S2P_SendAmountOfKeys>(nullptr).empty())
        << "no peer has sent its keys yet";

    const auto initial = [](uint32_t slot, std::vector<uint32_t> amounts)
    {
        GHGameSession_Datagram_P2S_InitialPlayerKeys keys;
        keys.m_uiPlayerIndex = slot;
        for (uint32_t amount : amounts)
            keys.m_auiAmount.push_back(amount);
        return keys;
    };
    auto claim = initial(2, {0, 3, 0});
    host.Deliver(&m_aPeers[0], claim); // slot 2 is not the first peer's
    auto stranger = initial(3, {0, 1, 0});
    host.Deliver(&m_aPeers[3], stranger); // no slot at all
    auto greedy = initial(1, {7, 99, 40});
    host.Deliver(&m_aPeers[0], greedy); // its class gives 2 normal keys and nothing else
    EXPECT_TRUE(Coop().GetInitialKeys(1).m_bReceived);
    EXPECT_EQ(Coop().GetInitialKeys(1).m_aiAmount[0], 0);
    EXPECT_EQ(Coop().GetInitialKeys(1).m_aiAmount[1], 2);
    EXPECT_EQ(Coop().GetInitialKeys(1).m_aiAmount[2], 0);
    EXPECT_FALSE(Coop().GetInitialKeys(2).m_bReceived);
    EXPECT_FALSE(Coop().GetInitialKeys(3).m_bReceived);
    EXPECT_TRUE(host.SentTo<GHGameSession_Datagram_S2P_SendAmountOfKeys>(nullptr).empty());
    EXPECT_TRUE(log.Contains("which it does not play"));
    EXPECT_TRUE(log.Contains("its class gives 2: the class's taken"));

    auto shorter = initial(2, {0, 3}); // a missing amount counts 0
    host.Deliver(&m_aPeers[1], shorter);
    EXPECT_EQ(Coop().GetTreasureKeys(1), 5 + 2 + 3);
    EXPECT_EQ(Coop().GetTreasureKeys(0), 0);
    EXPECT_EQ(Coop().GetTreasureKeys(2), 0);
    const auto counts = host.SentTo<GHGameSession_Datagram_S2P_SendAmountOfKeys>(nullptr);
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[1]->m_iType, 1);
    EXPECT_EQ(counts[1]->m_iAmount, 10);

    EndNetwork();
}

TEST_F(CoopSessionTest, AClientSendsItsOwnSlotsStartingKeysAndAsksTheHostForPerkKeys)
{
    GHProjectData_HeroClass four;
    four.m_iStartingKeys = 4;
    GHCoopTestNetwork& client = Client();
    TakeSlotTwo(client);
    Coop().SetPlayerHeroClass(2, &four, true);
    Coop().ClearInitialPlayerKeys();
    Coop().InitLocalInitialPlayersKeys();
    EXPECT_FALSE(Coop().GetInitialKeys(2).m_bReceived) << "the host counts it received";
    Coop().SendInitialPlayerKeys();
    const auto sent = client.SentTo<GHGameSession_Datagram_P2S_InitialPlayerKeys>(nullptr);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->m_uiPlayerIndex, 2u);
    ASSERT_EQ(sent[0]->m_auiAmount.size(), 3u);
    EXPECT_EQ(sent[0]->m_auiAmount[1], 4u);

    m_pSession->AddPlayerKeyFromPerk(2, 2);
    EXPECT_EQ(Coop().GetTreasureKeys(1), 0) << "the host adds them";
    const auto perk = client.SentTo<GHGameSession_Datagram_P2S_AddPlayerKeyFromPerk>(nullptr);
    ASSERT_EQ(perk.size(), 1u);
    EXPECT_EQ(perk[0]->m_uiPlayerIndex, 2u);
    EXPECT_EQ(perk[0]->m_iAmount, 2);
    EXPECT_EQ(perk[0]->m_uiType, 1u);

    EndNetwork();
    m_pSession->AddPlayerKeyFromPerk(0, 2);
    EXPECT_EQ(Coop().GetTreasureKeys(1), 2) << "offline the keys are added at once";
}

TEST_F(CoopSessionTest, MobDeathsKeepTheirTimeSinceTheFirstAndAKilledBossIsNotedForTheLocalClass)
{
    MXTestLogInterface log;
    GHCoopTestNetwork& host = Host();
    struct tDeath
    {
        float m_afDamage[4];
        float m_fTime;
        size_t m_uiRecordsAfter;
    };
    const tDeath deaths[] = {
        {{0, 0, 0, 0}, 3.0f, 0},   // nobody hurt it
        {{-5, 2, 0, 0}, 4.0f, 0},  // the damage adds up below 0
        {{10, 0, 0, 0}, 20.0f, 1}, // the first death
        {{0, 5, 0, 1}, 22.5f, 2},  // 2.5 s later
    };
    for (const tDeath& d : deaths)
    {
        m_pSession->RecordMobDeath(d.m_afDamage[0], d.m_afDamage[1], d.m_afDamage[2], d.m_afDamage[3],
                                   d.m_fTime, 1);
        EXPECT_EQ(m_pSession->GetMobDeathRecords().size(), d.m_uiRecordsAfter) << d.m_fTime;
    }
    EXPECT_EQ(m_pSession->GetMobDeathRecords()[0].m_fTime, 0.0f);
    EXPECT_EQ(m_pSession->GetMobDeathRecords()[1].m_fTime, 2.5f);
    EXPECT_EQ(m_pSession->GetLastMobDeathOffset(), 2.5f);
    const auto sent = host.SentTo<GHGameSession_Datagram_P2S_MobDied>(nullptr);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1]->m_fTime, 22.5f) << "peers get the absolute time";
    EXPECT_EQ(sent[1]->m_pfDamageTaken[3], 1.0f);
    m_pSession->ClearMobDeathRecords();
    EXPECT_TRUE(m_pSession->GetMobDeathRecords().empty());

    // A client hears of a boss the host's mobs killed: counted and noted for the local run's class, once.
    GHProjectData_HeroClass gunner;
    gunner.m_strName = "gunner";
    GHCoopTestNetwork& client = Client();
    GHPlayerData* data = PlayClassInSlotTwo(client, gunner);
    ASSERT_NE(data, nullptr);
    GHGameSession_Datagram_P2S_MobDied boss = BossDeath();
    client.Deliver(&m_aPeers[0], boss);
    boss.m_fTime = 9.0f;
    client.Deliver(&m_aPeers[0], boss);
    boss.m_fTime = std::numeric_limits<float>::quiet_NaN();
    client.Deliver(&m_aPeers[0], boss);
    EXPECT_TRUE(log.Contains("time that is not finite"));
    EXPECT_EQ(data->m_pUnlockables->GetKillCount(28, false), 2u);
    ASSERT_EQ(data->m_pBossData->m_apCharactersBossData.size(), 1u);
    const GHPlayerBossData_Character& noted = *data->m_pBossData->m_apCharactersBossData[0];
    EXPECT_EQ(noted.m_strHeroClassName, "gunner");
    ASSERT_EQ(noted.m_apBossesData.size(), 1u);
    EXPECT_EQ(noted.m_apBossesData[0]->m_strBossName, "boss_mech");
    EXPECT_TRUE(noted.m_apBossesData[0]->m_bKilled);
    ASSERT_EQ(m_pSession->GetMobDeathRecords().size(), 2u);
    EXPECT_EQ(m_pSession->GetMobDeathRecords()[1].m_fTime, 2.0f);
    data->m_ppRunData[2]->m_pClass = nullptr;
}

TEST_F(CoopSessionTest, TheHostSpawnsNoCooldownSkillThatAPeerMayNotAskFor)
{
    MXTestLogInterface log;
    GHCoopTestNetwork& host = Host();
    host.Join(&m_aPeers[0]); // slot 1
    GHProjectData_HeroClass buzzsaw, rage;
    buzzsaw.m_eCooldownAbility = COOLDOWNABILITY_HARPOON_BUZZSAW;
    rage.m_eCooldownAbility = COOLDOWNABILITY_RAGE;
    GHGameSession_Datagram_P2S_HeroClassInfo record;
    record.m_ulPlayerIndex = 1;
    record.m_pHeroClass = &rage;
    host.Deliver(&m_aPeers[0], record);
    GHGameSession_Datagram_P2S_PlayerHealthChanged status;
    status.m_ulPlayerIndex = 1;
    status.m_usNetworkId = 0x4001;
    host.Deliver(&m_aPeers[0], status);

    GHGameSesssion_Datagram_P2S_SpawnVazivorazoCooldownSkill skill;
    skill.m_usOwningPlayer = 0x4001;
    host.Deliver(&m_aPeers[3], skill);
    EXPECT_TRUE(log.Contains("A peer without a slot asked for a cooldown skill"));
    host.Deliver(&m_aPeers[0], skill);
    EXPECT_TRUE(log.Contains("Slot 1 asked for the buzzsaw, which its class does not have"));
    record.m_pHeroClass = &buzzsaw;
    host.Deliver(&m_aPeers[0], record);
    skill.m_usOwningPlayer = 0x0007; // another player's actor
    host.Deliver(&m_aPeers[0], skill);
    EXPECT_TRUE(log.Contains("owned by actor 7, not its hero"));
    // Allowed, but the host spawns only its own configured prefab, and there is none here.
    skill.m_usOwningPlayer = 0x4001;
    host.Deliver(&m_aPeers[0], skill);
    EXPECT_TRUE(log.Contains("No buzzsaw prefab is configured"));
}

// The host counts a client's gold itself: from its class's starting gold in a fresh run (whatever the
// hero's first status says), up by the gold the host gives that hero and down by what it sells it. A claim
// within the count stands; one above it is held to the count, quietly while a sale may not have reached the
// client yet, else with one warning. A later hero of the slot carries the count on.
TEST_F(CoopSessionTest, TheHostHoldsAClientsGoldClaimsToItsOwnCount)
{
    const tGHHeroData data(10.0f, 100.0f);
    MXTestLogInterface log;
    GHCoopTestNetwork& host = Host();
    host.Join(&m_aPeers[0]); // slot 1
    host.m_aPrefixes[&m_aPeers[0]] = 0x4000;
    GHProjectData_HeroClass heroClass;
    heroClass.m_iStartingGold = 150;
    GHGameSession_Datagram_P2S_PlayerHealthChanged status;
    status.m_ulPlayerIndex = 1;
    status.m_fHealth = status.m_fCurrentMaxHealth = 100.0f;
    const auto claim = [&](uint16_t hero, uint32_t gold)
    {
        status.m_usNetworkId = hero;
        status.m_ulGold = gold;
        host.Deliver(&m_aPeers[0], status);
        return Coop().GetPlayerStatus(1).m_ulGold;
    };
    GHGameSession_Datagram_P2S_HeroClassInfo record;
    record.m_ulPlayerIndex = 1;
    record.m_pHeroClass = &heroClass;
    host.Deliver(&m_aPeers[0], record);

    struct tStep
    {
        const char* m_szWhat;
        int64_t m_lGiven; // gold the host gives the hero first
        int64_t m_lSold;  // and the price of what it sells it
        uint16_t m_usHero;
        uint32_t m_ulClaim;
        uint32_t m_ulHeld; // the status the host keeps
        int m_iWarnings;   // warnings so far
    };
    const tStep steps[] = {
        {"the first status, before the run is set up", 0, 0, 0x4001, 0, 0, 0},
        {"the class's starting gold", 0, 0, 0x4001, 150, 150, 0},
        {"more than it has", 0, 0, 0x4001, 999999, 150, 1},
        {"gold the host gave", 40, 0, 0x4001, 190, 190, 1},
        {"a status sent before the sale was heard", 0, 60, 0x4001, 190, 130, 1},
        {"the sale heard", 0, 0, 0x4001, 130, 130, 1},
        {"the old purse again, told once already", 0, 0, 0x4001, 190, 130, 1},
        {"a new hero of the slot carries the count", 0, 0, 0x4002, 500, 150, 1},
    };
    for (const tStep& step : steps)
    {
        SCOPED_TRACE(step.m_szWhat);
        Coop().NoteGoldGiven(step.m_usHero, step.m_lGiven);
        Coop().NoteGoldSpent(step.m_usHero, step.m_lSold);
        EXPECT_EQ(claim(step.m_usHero, step.m_ulClaim), step.m_ulHeld);
        EXPECT_EQ(log.Count(MX_LOG_WARNING, "gold for slot 1, more than the "), step.m_iWarnings);
    }
    // A bid is held to the count too, and the host's own slot is not counted.
    EXPECT_EQ(Coop().BoundGoldClaim(1, 999999), 150);
    EXPECT_EQ(Coop().BoundGoldClaim(0, 999999), 999999);

    // A player that chose no class here tells its purse with its hero's first status, and is held to it.
    host.Join(&m_aPeers[1]); // slot 2
    host.m_aPrefixes[&m_aPeers[1]] = 0x4800;
    GHGameSession_Datagram_P2S_PlayerHealthChanged other = status;
    other.m_ulPlayerIndex = 2;
    other.m_usNetworkId = 0x4801;
    for (const uint32_t gold : {80u, 999u})
    {
        other.m_ulGold = gold;
        host.Deliver(&m_aPeers[1], other);
        EXPECT_EQ(Coop().GetPlayerStatus(2).m_ulGold, 80u) << gold;
    }
}

// A client's perks that pay gold back for money spent fire on its own machine, which the host cannot see:
// the host's count takes the most they could give at each step of money it sells the slot, so an honest
// client's perk gold stands in its claims, and a claim above that is still held. Kills pay no client's
// perk (a client hears of no enemy's death), so they raise nothing.
TEST_F(CoopSessionTest, AClientsPerkGoldForSpendingIsInTheHostsCount)
{
    const tGHHeroData data(10.0f, 100.0f);
    MXTestLogInterface log;
    GHProjectData_Perk bounty, cashback;
    for (GHProjectData_Perk* perk : {&bounty, &cashback})
        perk->m_ePerkAction = GHPERKACTION_GIVEGOLD;
    bounty.m_ePerkTigger = GHPERKTRIGGER_ON_ENEMY_DEAD;
    bounty.m_fBaseValue = 2.0f; // 2 at its one pick
    cashback.m_ePerkTigger = GHPERKTRIGGER_ON_SPEND_AMOUNT_OF_MONEY;
    cashback.m_uiMaxPicks = 2;
    cashback.m_fBaseValue = 5.0f;
    cashback.m_fLevelValue = 2.0f; // 9 at its two picks
    cashback.m_fOtherValue = 100.0f;

    GHCoopTestNetwork& host = Host();
    host.Join(&m_aPeers[0]); // slot 1
    host.m_aPrefixes[&m_aPeers[0]] = 0x4000;
    GHProjectData_HeroClass heroClass;
    heroClass.m_iStartingGold = 150;
    GHGameSession_Datagram_P2S_HeroClassInfo record;
    record.m_ulPlayerIndex = 1;
    record.m_pHeroClass = &heroClass;
    host.Deliver(&m_aPeers[0], record);
    GHGameSession_Datagram_P2S_PlayerHealthChanged status;
    status.m_ulPlayerIndex = 1;
    status.m_usNetworkId = 0x4001;
    status.m_fHealth = status.m_fCurrentMaxHealth = 100.0f;
    const auto claim = [&](uint32_t gold)
    {
        status.m_ulGold = gold;
        host.Deliver(&m_aPeers[0], status);
        return Coop().GetPlayerStatus(1).m_ulGold;
    };
    ASSERT_EQ(claim(150), 150u);

    struct tStep
    {
        const char* m_szWhat;
        int m_iKills;
        int64_t m_lSold;
        uint32_t m_ulClaim; // the most an honest client can hold after it, but for the kill
        uint32_t m_ulHeld;
    };
    const tStep steps[] = {
        {"a kill, which pays no client's perk", 1, 0, 152, 150},
        // The client may carry up to 99 spent from before the host counted: the first sale may fire.
        {"a sale below the step, which may still fire", 0, 50, 109, 109},
        {"a sale past the step", 0, 60, 58, 58},
        {"more than the perks could give", 0, 0, 99, 58},
    };
    for (const tStep& step : steps)
    {
        SCOPED_TRACE(step.m_szWhat);
        for (int kill = 0; kill < step.m_iKills; ++kill)
            m_pSession->OnEnemyDeadForLivingHeroes();
        Coop().NoteGoldSpent(0x4001, step.m_lSold);
        EXPECT_EQ(claim(step.m_ulClaim), step.m_ulHeld);
    }
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "gold for slot 1, more than the "), 1);
    // The host's own slot has no count: its perks pay on this machine.
    EXPECT_EQ(Coop().BoundGoldClaim(0, 999999), 999999);
}

// A client's status may claim no larger maximum health than a hero of its class can have by the data, nor
// a health above it: such a status is ignored and warned of once per cause, and the slot keeps what it had.
TEST_F(CoopSessionTest, AClientsStatusClaimsNoMoreMaximumHealthThanAnyHeroCanHave)
{
    const tGHHeroData data(10.0f, 100.0f);
    MXTestLogInterface log;
    GHCoopTestNetwork& host = Host();
    host.Join(&m_aPeers[0]); // slot 1
    host.m_aPrefixes[&m_aPeers[0]] = 0x4000;
    GHGameSession_Datagram_P2S_PlayerHealthChanged status;
    status.m_ulPlayerIndex = 1;
    status.m_usNetworkId = 0x4001;
    struct tClaim
    {
        float m_fHealth;
        float m_fMaximum;
        float m_fKept; // the slot's health after it
        int m_iWarnings;
    };
    const tClaim claims[] = {
        {100.0f, 100.0f, 100.0f, 0},        // the most the hero can have
        {60.0f, 100.0f, 60.0f, 0},          // hurt
        {1000000.0f, 1000000.0f, 60.0f, 1}, // a maximum past any hero's
        {100.5f, 100.5f, 60.0f, 1},         // just past it: the same cause, told already
        {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), 60.0f, 2},
    };
    for (const tClaim& c : claims)
    {
        SCOPED_TRACE(c.m_fMaximum);
        status.m_fHealth = c.m_fHealth;
        status.m_fCurrentMaxHealth = c.m_fMaximum;
        host.Deliver(&m_aPeers[0], status);
        EXPECT_EQ(Coop().GetPlayerStatus(1).m_fHealth, c.m_fKept);
        EXPECT_EQ(log.Count(MX_LOG_WARNING, "Peer"), c.m_iWarnings);
    }
    EXPECT_TRUE(log.Contains("a maximum health above the most its hero can have"));
}

// What the host holds a client's hits and health to when it cannot see the client's equipment: the data's
// strongest shot and its charge, times every damage factor a run can hold at once (the larger attribute set
// of a variant, an upgrade's mod at each pick, an upgrade's own factor at each pick, the damage perks), and
// the heroes' largest health raised the same way. Factors below 1 never lower a bound.
TEST_F(CoopSessionTest, TheMostAHeroCanDealOrHaveIsEveryFactorTheDataGivesTogether)
{
    EXPECT_EQ(GHMostHeroHit(nullptr), 0.0f) << "no data, no hit";
    const tGHHeroData data(10.0f, 100.0f);
    EXPECT_FLOAT_EQ(GHMostHeroHit(nullptr), 10.0f);
    EXPECT_FLOAT_EQ(GHMostHeroMaxHealth(nullptr), 100.0f);

    GHProjectData_EquipmentVariant frame, engine, mod, armour;
    auto* weak = new GHProjectData_EquipmentVariant_AttributeSet;
    weak->m_apAttributes.push_back(GHCoopAttribute(ITEMATTRIBUTE_DPS, 1.5f));
    auto* strong = new GHProjectData_EquipmentVariant_AttributeSet;
    strong->m_apAttributes.push_back(GHCoopAttribute(ITEMATTRIBUTE_DPS, 2.0f));
    strong->m_apAttributes.push_back(GHCoopAttribute(ITEMATTRIBUTE_DPS, 0.5f)); // taken as 1
    frame.m_apAttributeSets.push_back(weak);
    frame.m_apAttributeSets.push_back(strong);
    auto* charge = new GHProjectData_EquipmentVariant_AttributeSet;
    charge->m_apAttributes.push_back(GHCoopAttribute(ITEMATTRIBUTE_WEAPON_CHARGE_DPS, 2.0f, 5.0f));
    engine.m_apAttributeSets.push_back(charge);
    auto* modSet = new GHProjectData_EquipmentVariant_AttributeSet;
    modSet->m_apAttributes.push_back(GHCoopAttribute(ITEMATTRIBUTE_DPS, 1.5f));
    mod.m_apAttributeSets.push_back(modSet);
    auto* armourSet = new GHProjectData_EquipmentVariant_AttributeSet;
    armourSet->m_apAttributes.push_back(GHCoopAttribute(ITEMATTRIBUTE_CHARHEALTH_MOD, 1.2f));
    armourSet->m_apAttributes.push_back(GHCoopAttribute(ITEMATTRIBUTE_WEAPON_HEALTH_ADD, 20.0f));
    armour.m_apAttributeSets.push_back(armourSet);
    GHProjectData_MetaUpgrade upgrade;
    upgrade.m_uiMaxPicks = 2;
    upgrade.m_pMajorPrimaryWeapon.m_pMod = &mod;
    upgrade.m_pMinorHero.m_fPrimaryWeaponDPS = 1.1f;
    upgrade.m_pMinorHero.m_fPlayerHP = 1.5f;
    upgrade.m_pMinorHero.m_fPlayerHPAdditive = 10.0f;
    GHProjectData_Perk brutal;
    brutal.m_ePerk = GHPERK_BRUTAL_AMBUSH;
    brutal.m_fBaseValue = 50.0f; // +50 % at its one pick

    // (10 + 2 x 5) x 2 (frame) x 1.5^3 (the mod held once and at the upgrade's two picks) x 1.1^2 x 1.5
    EXPECT_FLOAT_EQ(GHMostHeroDamageFactor(nullptr), 2.0f * 3.375f * 1.21f * 1.5f);
    EXPECT_FLOAT_EQ(GHMostHeroHit(nullptr), 20.0f * 2.0f * 3.375f * 1.21f * 1.5f);
    // (100 + 20 + 10 x 2) x 1.2 x 1.5^2
    EXPECT_FLOAT_EQ(GHMostHeroMaxHealth(nullptr), 140.0f * 1.2f * 2.25f);
    // A class's own factor counts for that class, and for any class when the class is not known.
    GHProjectData_HeroClass gunner, scout;
    gunner.m_apEquipAttributes.push_back(GHCoopAttribute(ITEMATTRIBUTE_DPS, 2.0f));
    EXPECT_FLOAT_EQ(GHMostHeroHit(&gunner), 2.0f * GHMostHeroHit(&scout));
    EXPECT_FLOAT_EQ(GHMostHeroHit(nullptr), GHMostHeroHit(&gunner));
}

TEST_F(CoopSessionTest, TheHostSendsTheWholeMissionAtItsStartItsEndAndEachStatus)
{
    MXProjectData_Core_Raw_ActorWorld world;
    GHCoopTestNetwork& host = Host();
    host.Join(&m_aPeers[0]);
    host.ClearSent();
    auto mission = std::make_unique<tMissionInstance>();
    mission->m_pMission = &world;
    mission->m_ulDifficulty = 6;
    mission->m_ulLifeTime = 4;
    mission->m_eSecondaryMissionType_1 = QUESTOBJECTIVE_MOB_KILLS;
    m_pSession->SetSelectedMission(std::move(mission));

    m_pSession->StartMission();
    const auto started = host.SentTo<GHGameSession_Datagram_S2P_MissionStarted>(&m_aPeers[0]);
    ASSERT_EQ(started.size(), 1u);
    ASSERT_NE(started[0]->m_pMission, nullptr);
    EXPECT_NE(started[0]->m_pMission, m_pSession->GetSelectedMission()) << "the record itself travels";
    EXPECT_EQ(started[0]->m_pMission->m_pMission, &world);
    EXPECT_EQ(started[0]->m_pMission->m_ulDifficulty, 6u);
    EXPECT_EQ(started[0]->m_pMission->m_ulLifeTime, 4u);
    EXPECT_EQ(started[0]->m_pMission->m_eSecondaryMissionType_1, QUESTOBJECTIVE_MOB_KILLS);

    m_pSession->SetMissionStatus(2);
    EXPECT_EQ(Coop().GetMissionStatus(), 2u);
    const auto status = host.SentTo<GHGameSesssion_Datagram_S2P_UpdateMissionStatus>(&m_aPeers[0]);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0]->m_uiMissionStatus, 2u);
    m_pSession->SetBombs(1, 3);
    EXPECT_TRUE(host.SentTo<GHGameSesssion_Datagram_S2P_UpdateBombs>(&m_aPeers[0]).empty()) << "no world";

    EXPECT_TRUE(m_pSession->FinishMission(true, 1.5f, 2.5f, false));
    const auto finished = host.SentTo<GHGameSession_Datagram_S2P_FinishedMission>(&m_aPeers[0]);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_TRUE(finished[0]->m_bSuccess);
    EXPECT_EQ(finished[0]->m_fSecondaryA, 1.5f);
    EXPECT_EQ(finished[0]->m_fSecondaryB, 2.5f);
    EXPECT_FALSE(finished[0]->m_bAborted);
}

TEST_F(CoopSessionTest, AClientTakesTheMissionsStartAndEndFromTheHostOnly)
{
    MXTestLogInterface log;
    GHProjectData_Tag kill;
    kill.m_strName = "TAG_Mission_Secondary_Kill";
    GHProjectData_Tag collect;
    collect.m_strName = "TAG_Mission_Secondary_Collect";
    GHWorldCode_LevelTemplate::GetReflectedDataType();
    GHProjectData_TagRef::GetReflectedDataType();
    MXProjectData_Core_Raw_ActorWorld world;
    auto* record = new MXProjectData_Core_Raw_ActorWorldCode(*GHWorldCode_LevelTemplate::GetStaticType());
    world.m_apWorldCode.push_back(record);
    auto* level = static_cast<GHWorldCode_LevelTemplate*>(record->m_pData);
    for (GHProjectData_Tag* tag : {&kill, &collect})
    {
        auto* ref = new GHProjectData_TagRef;
        ref->m_pTag = tag;
        level->m_apTags.push_back(ref);
    }
    GHCoopTestNetwork& client = Client();
    GHGameSession_Datagram_S2P_MissionStarted started;
    started.m_pMission = new tMissionInstance;
    started.m_pMission->m_pMission = &world;
    started.m_pMission->m_ulDifficulty = 5;

    client.Deliver(&m_aPeers[1], started);
    EXPECT_EQ(m_pSession->GetSelectedMission(), nullptr);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "only the host may send"), 1);
    // A world this side does not know arrives as null.
    GHGameSession_Datagram_S2P_MissionStarted unknown;
    unknown.m_pMission = new tMissionInstance;
    client.Deliver(&m_aPeers[0], unknown);
    EXPECT_EQ(m_pSession->GetSelectedMission(), nullptr);
    EXPECT_EQ(m_pSession->GetMissionState(), GHGameSession::MISSIONSTATE_NONE);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "A mission start named no known world"), 1);
    client.Deliver(&m_aPeers[0], started);
    EXPECT_EQ(started.m_pMission, nullptr) << "the session keeps the record";
    const tMissionInstance* mission = m_pSession->GetSelectedMission();
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(mission->m_ulDifficulty, 5u);
    EXPECT_EQ(mission->m_pLevelTemplate, level);
    EXPECT_EQ(mission->m_eSecondaryMissionType_1, QUESTOBJECTIVE_QUEST_ITEMS);
    EXPECT_EQ(mission->m_eSecondaryMissionType_2, QUESTOBJECTIVE_MOB_KILLS);
    EXPECT_EQ(m_pSession->GetMissionState(), GHGameSession::MISSIONSTATE_RUNNING);

    GHGameSession_Datagram_S2P_FinishedMission finished;
    client.Deliver(&m_aPeers[2], finished);
    EXPECT_EQ(m_pSession->GetMissionState(), GHGameSession::MISSIONSTATE_RUNNING);
    client.Deliver(&m_aPeers[0], finished);
    EXPECT_EQ(m_pSession->GetMissionState(), GHGameSession::MISSIONSTATE_LOST);
    EXPECT_EQ(m_pSession->GetSelectedMission(), nullptr);
    EXPECT_TRUE(client.SentTo<GHGameSession_Datagram_S2P_FinishedMission>(&m_aPeers[0]).empty())
        << "only the host tells the end";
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

TEST_F(CoopSessionTest, TheSessionsAnnouncementsReachEveryPeerWithTheFieldsTheyName)
{
    // Offline there is nobody to tell: nothing is sent and nothing fails.
    MXProjectData_Core_GameState pause;
    pause.m_strName = "interface_pausemenu";
    m_pSession->SendAddGameState(7, &pause);
    m_pSession->SendBossCutscene("boss_intro_movie");

    GHCoopTestNetwork& host = Host();
    m_pSession->SendAddGameState(7, &pause);
    m_pSession->SendAddGameState(7, nullptr);
    m_pSession->SendBossCutscene("boss_intro_movie");
    m_pSession->SendUpgradePickedUp("icon_rapid_fire");
    m_pSession->SendWeaponPickedUp("Twin Cannon");
    MXMatrix3x3 quarterTurn; // a quarter turn about z
    quarterTurn[0][0] = 0.0f;
    quarterTurn[0][1] = 1.0f;
    quarterTurn[1][0] = -1.0f;
    quarterTurn[1][1] = 0.0f;
    m_pSession->SendSpawnDestructible(MXVector3(1.0f, 2.0f, 3.0f), quarterTurn, MXVector3(0.0f, 0.0f, 50.0f),
                                      nullptr);
    m_pSession->RefreshWeaponsOnClients();

    const auto states = host.SentTo<GHGameSession_Datagram_S2P_AddGameState>(nullptr);
    ASSERT_EQ(states.size(), 1u) << "a missing definition sends nothing";
    EXPECT_EQ(states[0]->m_usActorId, 7u);
    EXPECT_EQ(states[0]->m_strGameState, "interface_pausemenu");
    EXPECT_FALSE(states[0]->m_bFadeAndTeardown);
    EXPECT_FALSE(states[0]->m_bReinit);
    EXPECT_TRUE(states[0]->m_bKeepCurrent);
    const auto boss = host.SentTo<GHGameSession_Datagram_S2P_SendBossCutscene>(nullptr);
    ASSERT_EQ(boss.size(), 1u);
    EXPECT_EQ(boss[0]->m_strBossName, "boss_intro_movie");
    const auto upgrade = host.SentTo<GHGameSession_Datagram_S2P_SendUpgradePickedUp>(nullptr);
    ASSERT_EQ(upgrade.size(), 1u);
    EXPECT_EQ(upgrade[0]->m_strIcon, "icon_rapid_fire");
    const auto weapon = host.SentTo<GHGameSession_Datagram_S2P_SendWeaponPickedUp>(nullptr);
    ASSERT_EQ(weapon.size(), 1u);
    EXPECT_EQ(weapon[0]->m_strWeapon, "Twin Cannon");
    const auto debris = host.SentTo<GHGameSession_Datagram_S2P_SpawnDestructible>(nullptr);
    ASSERT_EQ(debris.size(), 1u);
    EXPECT_EQ(debris[0]->m_vPos.z, 3.0f);
    EXPECT_EQ(debris[0]->m_vForce.z, 50.0f);
    // The rotation travels as the quaternion of the matrix: a quarter turn about one axis.
    EXPECT_NEAR(std::fabs(debris[0]->m_quat.w), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(std::fabs(debris[0]->m_quat.z), std::sqrt(0.5f), 1e-5f);
    const auto refreshed = host.SentTo<GHGameSession_Datagram_P2S_PlayerWeaponChanged>(nullptr);
    ASSERT_EQ(refreshed.size(), 1u);
    EXPECT_EQ(refreshed[0]->m_ulPlayerIndex, 0u) << "the local player's record";
}

TEST_F(CoopSessionTest, TheLeadersHeroIsTheSessionsAndSlotZerosWhenTheLeaderHasNoneHere)
{
    MXActorEntry first;
    first.m_usNetworkId = 0x10;
    EXPECT_EQ(m_pSession->GetLeaderPlayer(), nullptr) << "no hero anywhere";
    ASSERT_EQ(m_pSession->AddPlayerActor(&first), 0x10u);
    EXPECT_EQ(m_pSession->GetLeaderPlayerIndex(), 0u);
    EXPECT_EQ(m_pSession->GetLeaderPlayer(), &first);

    // The host names slot 2, whose hero this client has not resolved: slot 0's hero stands in.
    GHCoopTestNetwork& client = Client();
    ASSERT_EQ(m_pSession->AddPlayerActor(&first), 0x10u);
    GHGameSession_Datagram_S2P_SendLeaderPlayerIndex leader;
    leader.m_uiLeaderPlayerIndex = 2;
    client.Deliver(&m_aPeers[0], leader);
    EXPECT_EQ(m_pSession->GetLeaderPlayerIndex(), 2u);
    EXPECT_EQ(m_pSession->GetLeaderPlayer(), &first);
    m_pSession->DespawnPlayer(0);
}

TEST_F(CoopSessionTest, AClientIsFullWhenEverySlotHasAClassAndTheHostWhenNoSlotIsFree)
{
    GHProjectData_HeroClass gunner;
    GHCoopTestNetwork& host = Host();
    EXPECT_FALSE(m_pSession->IsPlayerListFull());
    for (uint32_t i = 0; i < 3; ++i)
        host.Join(&m_aPeers[i]);
    EXPECT_TRUE(m_pSession->IsPlayerListFull());

    GHCoopTestNetwork& client = Client();
    for (uint32_t slot = 0; slot < 4; ++slot)
    {
        EXPECT_FALSE(m_pSession->IsPlayerListFull()) << slot;
        GHGameSession_Datagram_P2S_HeroClassInfo record;
        record.m_ulPlayerIndex = slot;
        record.m_pHeroClass = &gunner;
        client.Deliver(&m_aPeers[0], record);
    }
    EXPECT_TRUE(m_pSession->IsPlayerListFull());
}

TEST_F(CoopSessionTest, AClientTakesOneWelcomeFromItsHostAndASecondEndsTheSession)
{
    MXTestLogInterface log;
    GHCoopTestNetwork& client = Client();
    GHGameSession_Datagram_S2P_Welcome welcome;
    client.Deliver(&m_aPeers[1], welcome); // not the host: ignored, so the host's first still counts
    client.Deliver(&m_aPeers[0], welcome);
    EXPECT_FALSE(log.Contains("we already got a welcome message"));
    client.Deliver(&m_aPeers[0], welcome);
    EXPECT_EQ(
        log.Count(MX_LOG_WARNING,
                  "Woah something went terribly wrong, we already got a welcome message, abort the session!"),
        1);
}

TEST_F(CoopSessionTest, AMobDeathFromTheHostFiresTheEnemyDeathPerksOfEveryLivingHero)
{
    GHProjectData_HeroClass gunner;
    gunner.m_strName = "coop_gunner";
    GHProjectData_Perk bounty;
    bounty.m_strName = "coop_bounty";
    bounty.m_ePerk = GHPERK_OTHERS;
    bounty.m_ePerkTigger = GHPERKTRIGGER_ON_ENEMY_DEAD;
    bounty.m_ePerkAction = GHPERKACTION_GIVEGOLD;
    bounty.m_fBaseValue = 5.0f;
    GHPlayerData& data = *m_pSession->GetPlayerData();
    MXActorEntry heroes[3];
    for (uint32_t slot = 0; slot < 3; ++slot)
    {
        data.m_ppRunData[slot]->m_pClass = &gunner;
        data.m_ppRunData[slot]->m_iGold = 0;
        heroes[slot].m_usNetworkId = static_cast<uint16_t>(0x30 + slot);
        heroes[slot].AddActorCode(new GHCoopTestHeroCode(slot));
    }
    data.GetCharacterPerks(0, &gunner)->AddPerk(&bounty, false);
    GHCoopTestNetwork& client = Client();
    for (MXActorEntry& hero : heroes)
        ASSERT_NE(m_pSession->AddPlayerActor(&hero), 0xFFFF);
    GHGameSession_Datagram_P2S_PlayerHealthChanged dead;
    dead.m_ulPlayerIndex = 1;
    dead.m_usNetworkId = 0x31;
    dead.m_bIsDead = true;
    client.Deliver(&m_aPeers[0], dead);

    GHGameSession_Datagram_S2P_GenericMobDieMessage death;
    client.Deliver(&m_aPeers[1], death); // another client may not say so
    EXPECT_EQ(data.m_ppRunData[0]->m_iGold, 0u);
    client.Deliver(&m_aPeers[0], death);
    EXPECT_EQ(data.m_ppRunData[0]->m_iGold, 5u);
    EXPECT_EQ(data.m_ppRunData[1]->m_iGold, 0u) << "a dead hero's perks stay quiet";
    EXPECT_EQ(data.m_ppRunData[2]->m_iGold, 5u);
    for (uint32_t slot = 0; slot < 3; ++slot)
    {
        m_pSession->DespawnPlayer(static_cast<int32_t>(slot));
        data.m_ppRunData[slot]->m_pClass = nullptr;
    }
}

// The host's rules for triggers other programs forward: each class names who may send it, and a payload
// from a client is judged against what the host records of that client's slot. A refused trigger never
// fires; an accepted hit is the sender's whatever player it names.
TEST_F(CoopSessionTest, AForwardedTriggerIsTakenOnlyFromWhoMaySendItAndAHitIsTheSendersOwn)
{
    const tGHHeroData data(10.0f, 100.0f); // no hit of a hero's deals more than 10
    GHCoopTestNetwork& host = Host();
    host.Join(&m_aPeers[0]); // slot 1
    host.m_aPrefixes[&m_aPeers[0]] = 0x4000;
    GHGameSession_Datagram_P2S_PlayerHealthChanged status;
    status.m_ulPlayerIndex = 1;
    status.m_usNetworkId = 0x4001;
    host.Deliver(&m_aPeers[0], status);
    ASSERT_EQ(Coop().GetPlayerStatus(1).m_usNetworkId, 0x4001);
    MXForwardedTriggerRules* rules = MXWorldComponent_NetworkTriggerDispatcher::GetForwardingRules();
    ASSERT_NE(rules, nullptr);

    MXActorEntry mob;
    MXActorEntry heroActor;
    auto* hero = new GHActorCode_Hero;
    heroActor.AddActorCode(hero);
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

    struct tCase
    {
        const char* m_szWhat;
        GHCoopTestPeer* m_pSender; // null: the host, as a client hears it
        MXActorEntry* m_pActor;
        MXReflectedDataType* m_pTrigger;
        std::function<void*()> m_Payload; // owned by the case's storage below
        bool m_bTaken;
    };
    GHActorTrigger_TakeDamage_Payload hit, nanHit, negativeHit, forcedKill;
    hit.m_fAmount = 5.0f;
    hit.m_uiPlayerIndex = 0; // names the host's player
    nanHit.m_fAmount = kNaN;
    negativeHit.m_fAmount = -5.0f;
    forcedKill.m_fAmount = 1.0f;
    forcedKill.m_bKillMob = true;
    GHActorTrigger_TakeDamage_Payload strongest, tooStrong, tooFastBase;
    strongest.m_fAmount = 10.0f;
    tooStrong.m_fAmount = 1000000000.0f;
    tooFastBase.m_fAmount = 1.0f;
    tooFastBase.m_fBaseDPS = 50.0f; // an explosion it set off would deal 50 times its shot
    GHActorTrigger_SetInvulnerable_Payload guard;
    guard.m_bActive = true;
    GHActorTrigger_StartVictory_Payload victory;
    GHActorTrigger_GainSalvage_Payload gold;
    gold.m_fAmount = 999.0f;
    GHActorTrigger_ItemPickupTransaction_Payload sale;
    sale.m_iCost = 5;
    GHActorTrigger_ActivateInterface_Payload ownPress, otherPress;
    ownPress.m_usTriggeringActor = 0x4001;
    otherPress.m_usTriggeringActor = 0x0007;
    GHActorTrigger_HarpoonTether_Payload foreignHarpoon;
    foreignHarpoon.m_bTetherActive = true;
    foreignHarpoon.m_uiHarpoonNetworkID = 0x0009; // the host's actor
    GHActorTrigger_ItemPickupBid_Payload nanBid;
    nanBid.m_fHeroHealth = kNaN;
    GHActorTrigger_Element_Payload nanProc;
    nanProc.m_fFireProc = kNaN;
    GHActorTrigger_LevelExit_Payload exit;
    GHActorTrigger_ShootSquid_Payload squidShot;
    GHActorTrigger_TriggerSquid_Payload squidStart;
    GHActorTrigger_SpecialSpawnResponse_Payload spawnResponse;
    spawnResponse.m_eResponse = EVENTRESPONSETYPE_SPAWN_OVERDRIVE;
    GHActorTrigger_SpecialSpawnEvent_Payload spawnEvent;
    spawnEvent.m_ulNetworkIdActorSender = 0x4001;
    // Contacts with the mob, which has no trigger shape of its own: only the margin around it counts.
    MXActorEntry nearHero, farHero;
    nearHero.m_vPosition = MXVector3(250.0f, 0.0f, 0.0f);
    farHero.m_vPosition = MXVector3(5000.0f, 0.0f, 0.0f);
    MXActorTrigger_TriggerShapeContact_Payload nearContact, farContact, farLeave, otherActor;
    for (auto* contact : {&nearContact, &farContact, &farLeave, &otherActor})
    {
        contact->m_pActorA = &mob;
        contact->m_ulNetworkIdActorA = mob.m_usNetworkId;
        contact->m_pActorB = contact == &nearContact ? &nearHero : &farHero;
    }
    farLeave.m_ulData = MXActorTrigger_TriggerShapeContact_Payload::kLeave;
    otherActor.m_pActorB = &nearHero;
    otherActor.m_ulNetworkIdActorA = static_cast<uint16_t>(mob.m_usNetworkId + 1);
    const auto of = [](auto& payload)
    {
        return [&payload]() -> void* { return &payload; };
    };
    GHCoopTestPeer* client = &m_aPeers[0];
    GHCoopTestPeer* slotless = &m_aPeers[3];
    const tCase cases[] = {
        {"a client's hit", client, &mob, GHActorTrigger_TakeDamage::GetReflectedDataType(), of(hit), true},
        {"a NaN hit", client, &mob, GHActorTrigger_TakeDamage::GetReflectedDataType(), of(nanHit), false},
        {"a negative hit", client, &mob, GHActorTrigger_TakeDamage::GetReflectedDataType(), of(negativeHit),
         false},
        {"a client's forced kill", client, &mob, GHActorTrigger_TakeDamage::GetReflectedDataType(),
         of(forcedKill), false},
        {"the strongest hit the data has", client, &mob, GHActorTrigger_TakeDamage::GetReflectedDataType(),
         of(strongest), true},
        {"a hit no hero can deal", client, &mob, GHActorTrigger_TakeDamage::GetReflectedDataType(),
         of(tooStrong), false},
        {"a base rate no weapon has", client, &mob, GHActorTrigger_TakeDamage::GetReflectedDataType(),
         of(tooFastBase), false},
        {"a hit from a peer without a slot", slotless, &mob,
         GHActorTrigger_TakeDamage::GetReflectedDataType(), of(hit), false},
        {"a client's invulnerability", client, &heroActor,
         GHActorTrigger_SetInvulnerable::GetReflectedDataType(), of(guard), false},
        {"a client's victory", client, &heroActor, GHActorTrigger_StartVictory::GetReflectedDataType(),
         of(victory), false},
        {"a client's gold", client, &heroActor, GHActorTrigger_GainSalvage::GetReflectedDataType(), of(gold),
         false},
        {"a client's sale", client, &heroActor, GHActorTrigger_ItemPickupTransaction::GetReflectedDataType(),
         of(sale), false},
        {"a press from a player", client, &mob, GHActorTrigger_ActivateInterface::GetReflectedDataType(),
         of(ownPress), true},
        {"a press from a peer without a slot", slotless, &mob,
         GHActorTrigger_ActivateInterface::GetReflectedDataType(), of(otherPress), false},
        {"a bid with a NaN health", client, &mob, GHActorTrigger_ItemPickupBid::GetReflectedDataType(),
         of(nanBid), false},
        {"a harpoon it does not own", client, &mob, GHActorTrigger_HarpoonTether::GetReflectedDataType(),
         of(foreignHarpoon), false},
        {"a NaN proc", client, &mob, GHActorTrigger_Element::GetReflectedDataType(), of(nanProc), false},
        {"a contact at the mob", client, &mob, MXActorTrigger_TriggerShapeContact::GetReflectedDataType(),
         of(nearContact), true},
        {"a contact from afar", client, &mob, MXActorTrigger_TriggerShapeContact::GetReflectedDataType(),
         of(farContact), false},
        {"leaving, wherever", client, &mob, MXActorTrigger_TriggerShapeContact::GetReflectedDataType(),
         of(farLeave), true},
        {"a contact naming another actor", client, &mob,
         MXActorTrigger_TriggerShapeContact::GetReflectedDataType(), of(otherActor), false},
        {"a player's squid shot", client, &mob, GHActorTrigger_ShootSquid::GetReflectedDataType(),
         of(squidShot), true},
        {"a squid shot from a peer without a slot", slotless, &mob,
         GHActorTrigger_ShootSquid::GetReflectedDataType(), of(squidShot), false},
        {"a client's squid start", client, &mob, GHActorTrigger_TriggerSquid::GetReflectedDataType(),
         of(squidStart), false},
        {"a player's answer to a special spawn", client, &mob,
         GHActorTrigger_SpecialSpawnResponse::GetReflectedDataType(), of(spawnResponse), true},
        {"a special-spawn answer from a peer without a slot", slotless, &mob,
         GHActorTrigger_SpecialSpawnResponse::GetReflectedDataType(), of(spawnResponse), false},
        {"a client's special-spawn event, even for its own hero", client, &mob,
         GHActorTrigger_SpecialSpawnEvent::GetReflectedDataType(), of(spawnEvent), false},
        {"a class without a rule", client, &mob,
         GHGameSession_Datagram_P2P_RequestPlayers::GetReflectedDataType(), of(exit), false},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szWhat);
        const char* cause = rules->Judge(c.m_pSender, c.m_pActor, c.m_pTrigger, c.m_Payload());
        EXPECT_EQ(cause == nullptr, c.m_bTaken) << (cause ? cause : "taken");
    }
    EXPECT_EQ(hit.m_uiPlayerIndex, 1u) << "the hit, its kill and its statistics are the sender's";
    GHActorTrigger_TakeDamage_Payload turretHit;
    turretHit.m_fAmount = 10.0f;
    EXPECT_EQ(rules->Judge(client, &mob, GHActorTrigger_TakeDamage::GetReflectedDataType(), &turretHit),
              nullptr);
    EXPECT_EQ(turretHit.m_uiPlayerIndex, 4u) << "a hit of nobody's stays nobody's";

    // A sale answers a bid: none outstanding, or one for a pickup the sender does not own, is refused.
    GHCoopTestNetwork& asClient = Client(); // peer 0 hosts, its actors are below 0x4000
    asClient.m_aPrefixes[&m_aPeers[0]] = 0;
    MXReflectedDataType* saleType = GHActorTrigger_ItemPickupTransaction::GetReflectedDataType();
    EXPECT_NE(rules->Judge(&m_aPeers[0], &heroActor, saleType, &sale), nullptr) << "no bid outstanding";
    hero->NoteBidSent(0x4005);
    EXPECT_NE(rules->Judge(&m_aPeers[0], &heroActor, saleType, &sale), nullptr) << "another peer's pickup";
    hero->NoteBidSent(0x0010);
    EXPECT_EQ(rules->Judge(&m_aPeers[1], &heroActor, saleType, &sale), std::string("only the host may fire"));
    EXPECT_EQ(rules->Judge(&m_aPeers[0], &heroActor, saleType, &sale), nullptr) << "the host's own pickup";
    EXPECT_EQ(rules->Judge(&m_aPeers[0], &heroActor, GHActorTrigger_TakeDamage::GetReflectedDataType(),
                           &forcedKill),
              nullptr)
        << "the host may order a kill";
}

// The host passes every slot's status on when a player joins: a placed client keeps its own gold and
// health (a joiner's gold once dropped to nothing as a third player came), and takes the others' records.
TEST_F(CoopSessionTest, APlacedClientKeepsItsOwnGoldAndHealthWhenTheHostPassesItsSlotsStatusOn)
{
    GHCoopTestNetwork& client = Client();
    TakeSlotTwo(client);
    ASSERT_TRUE(Coop().IsConnected());
    GHPlayerData* data = m_pSession->GetPlayerData();
    ASSERT_NE(data->m_ppRunData[1], nullptr);
    ASSERT_NE(data->m_ppRunData[2], nullptr);
    data->m_ppRunData[2]->m_iGold = 150;
    data->m_ppRunData[2]->m_fHealth = 80.0f;
    for (const uint32_t slot : {2u, 1u})
    {
        GHGameSession_Datagram_P2S_PlayerHealthChanged status;
        status.m_ulPlayerIndex = slot;
        status.m_ulGold = 7;
        status.m_fHealth = status.m_fCurrentMaxHealth = 100.0f;
        client.Deliver(&m_aPeers[0], status);
    }
    EXPECT_EQ(data->m_ppRunData[2]->m_iGold, 150);
    EXPECT_FLOAT_EQ(data->m_ppRunData[2]->m_fHealth, 80.0f);
    EXPECT_EQ(data->m_ppRunData[1]->m_iGold, 7) << "another slot's record is the host's word";
    EXPECT_FLOAT_EQ(data->m_ppRunData[1]->m_fHealth, 100.0f);
}

// What a client's copy of the level feels at a replica goes to the replica's owner, but for what only the
// host may fire: a client's own tutorial or storyline zone that the host's hero crosses is the host's to
// judge on its own world, and sending it would only be refused.
TEST_F(CoopSessionTest, AClientHoldsBackWhatOnlyTheHostMayFireAndAHostOrAnOfflineProgramHoldsBackNothing)
{
    MXForwardedTriggerRules* rules = MXWorldComponent_NetworkTriggerDispatcher::GetForwardingRules();
    ASSERT_NE(rules, nullptr);
    const struct
    {
        MXReflectedDataType* m_pTrigger;
        bool m_bFromClient;
    } cases[] = {{GHActorTrigger_Tutorial::GetReflectedDataType(), false},
                 {GHActorTrigger_StorylineObject::GetReflectedDataType(), false},
                 {GHActorTrigger_SetInvulnerable::GetReflectedDataType(), false},
                 {GHActorTrigger_TakeDamage::GetReflectedDataType(), true},
                 {MXActorTrigger_TriggerShapeContact::GetReflectedDataType(), true},
                 {GHActorTrigger_ItemPickupBid::GetReflectedDataType(), true}};
    for (const auto& c : cases)
        EXPECT_TRUE(rules->MayForward(c.m_pTrigger)) << "offline: " << c.m_pTrigger->GetName();
    Host();
    for (const auto& c : cases)
        EXPECT_TRUE(rules->MayForward(c.m_pTrigger)) << "host: " << c.m_pTrigger->GetName();
    Client();
    for (const auto& c : cases)
        EXPECT_EQ(rules->MayForward(c.m_pTrigger), c.m_bFromClient) << "client: " << c.m_pTrigger->GetName();
}

// Second weapons are full unless a slot in play carries a damaged one: a slot whose hero is here counts by
// its run's weapon, a remote slot by the status its peer reported; a slot out of play never counts.
TEST_F(CoopSessionTest, SecondWeaponsAreFullUnlessASlotInPlayCarriesADamagedOne)
{
    GHCoopSession& coop = Coop();
    auto report = [&](uint32_t slot, uint16_t id, float current, float most)
    {
        GHGameSession_Datagram_P2S_PlayerHealthChanged status = coop.GetPlayerStatus(slot);
        status.m_ulPlayerIndex = slot;
        status.m_usNetworkId = id;
        status.m_fCurWeaponHealth = current;
        status.m_fMaxWeaponHealth = most;
        coop.StorePlayerStatus(status, 2);
    };
    EXPECT_TRUE(m_pSession->AreSecondaryWeaponsFull()) << "nobody in play";
    const struct
    {
        uint16_t m_usId;
        float m_fCurrent, m_fMost;
        bool m_bFull;
    } remote[] = {
        {0x20, 0.0f, 0.0f, true},     // no second weapon
        {0x20, 100.0f, 100.0f, true}, // whole
        {0x20, 40.0f, 100.0f, false}, // damaged
        {0xFFFF, 0.0f, 100.0f, true}, // damaged, but the slot is out of play
    };
    for (const auto& c : remote)
    {
        report(1, c.m_usId, c.m_fCurrent, c.m_fMost);
        EXPECT_EQ(m_pSession->AreSecondaryWeaponsFull(), c.m_bFull)
            << c.m_usId << " " << c.m_fCurrent << "/" << c.m_fMost;
    }
    report(1, 0xFFFF, 0.0f, 0.0f);

    // A hero here: its status counts only while its run holds a second weapon with health left.
    MXActorEntry hero;
    hero.m_usNetworkId = 0x10;
    ASSERT_EQ(m_pSession->AddPlayerActor(&hero), 0x10u);
    GHPlayerRunData* run = m_pSession->GetPlayerData()->m_ppRunData[0];
    ASSERT_NE(run, nullptr);
    report(0, 0x10, 10.0f, 50.0f);
    EXPECT_TRUE(m_pSession->AreSecondaryWeaponsFull()) << "the run carries no second weapon";
    auto* weapon = new GHProjectData_EquipmentWeaponInstance;
    weapon->m_pFrame = new GHProjectData_EquipmentInstance;
    delete run->m_pSecondaryWeapon;
    run->m_pSecondaryWeapon = weapon;
    run->m_fSecondWeaponHealth = 0.0f;
    EXPECT_TRUE(m_pSession->AreSecondaryWeaponsFull()) << "a broken one is not repaired here";
    run->m_fSecondWeaponHealth = 10.0f;
    EXPECT_FALSE(m_pSession->AreSecondaryWeaponsFull());
    report(0, 0x10, 50.0f, 50.0f);
    EXPECT_TRUE(m_pSession->AreSecondaryWeaponsFull());
    delete run->m_pSecondaryWeapon;
    run->m_pSecondaryWeapon = nullptr;
    m_pSession->DespawnPlayer(0);
}
