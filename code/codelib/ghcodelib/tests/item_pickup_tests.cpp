// Item pickups: the fall to rest, the trade (prices, currencies, refusals, the first bid served, untrusted
// bids), the loot a purchase drops and where it lands, and a dispenser that goes at once.
#include "GHNavTestWorld.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "TestLog.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/interactable/GHActorCode_ItemPickup.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// What a hero hears from pickups.
class PickupListener final : public MXActorReactionHandler
{
public:
    void HandleTrigger(void* payload, MXReflectedDataType* type) override
    {
        if (type == GHActorTrigger_ItemPickupBidRefused_Payload::GetReflectedDataType())
            m_aRefusals.push_back(*static_cast<GHActorTrigger_ItemPickupBidRefused_Payload*>(payload));
        else if (type == GHActorTrigger_ItemPickupTransaction_Payload::GetReflectedDataType())
            ++m_uiTransactions;
        else if (type == GHActorTrigger_ItemPickupContact_Payload::GetReflectedDataType())
            m_aContacts.push_back(
                static_cast<GHActorTrigger_ItemPickupContact_Payload*>(payload)->m_bEnterContact);
    }
    std::vector<GHActorTrigger_ItemPickupBidRefused_Payload> m_aRefusals;
    std::vector<bool> m_aContacts;
    uint32_t m_uiTransactions = 0;
};

class ItemPickupTest : public testing::Test, public tNavLevel
{
protected:
    ItemPickupTest()
    {
        MXCachedXRefLookup::GetInstance()->Clear();
        m_pWorld->m_Build = [this](MXProjectData_Core_Raw_ActorPrefab* prefab,
                                   MXProjectData_Core_Raw_MXObjectTransform*, tNavTestWorld::tActor& actor) {
            m_aLoot.push_back({prefab, actor.m_pEntry.get()});
        };
        m_Config.m_pLoot->m_vPlayer2Offset = {300.0f, 40.0f, 0.0f};
        // Destruction waits for the next frame, as in the world: the tests look at what was queued.
        m_pWorld->m_bDeferDestruction = true;
    }
    ~ItemPickupTest() override
    {
        m_pWorld->m_Build = nullptr;
        MXCachedXRefLookup::GetInstance()->Clear();
    }

    // A hero with a trigger component, a listener and a network id; a replica when asked.
    MXActorEntry* NewHero(uint16_t id, PickupListener& listener, bool replica = false)
    {
        tNavTestWorld::tActor& actor = m_pWorld->NewActor({0.0f, 0.0f, 0.0f}, m_PlayerTag.m_pTag, 50.0f);
        auto* triggers = new MXActorComponent_Trigger;
        actor.m_pEntry->AddComponent(triggers);
        actor.m_pEntry->AddActorCode(new GHActorCode_Hero);
        actor.m_pEntry->m_usNetworkId = id;
        if (replica)
            actor.m_pEntry->m_eNetworkMode = ACTOR_NETWORK_REPLICA;
        for (MXActorTrigger* trigger : std::initializer_list<MXActorTrigger*>{
                 triggers->GetTrigger<GHActorTrigger_ItemPickupBidRefused>(),
                 triggers->GetTrigger<GHActorTrigger_ItemPickupTransaction>(),
                 triggers->GetTrigger<GHActorTrigger_ItemPickupContact>()})
            trigger->AddListener(&listener);
        return actor.m_pEntry.get();
    }

    // A pickup past its bid delay, without random contents.
    GHActorCode_ItemPickup& NewPickup(const MXVector3& position = {}, bool animGraph = false)
    {
        tNavTestWorld::tActor& actor = m_pWorld->NewActor(position);
        actor.m_pEntry->AddComponent(new MXActorComponent_Trigger);
        if (animGraph)
            actor.m_pEntry->AddComponent(new MXActorComponent_AnimationGraph);
        actor.m_pEntry->m_usNetworkId = 900;
        auto* pickup = new GHActorCode_ItemPickup;
        pickup->m_bRandomizeUpgrade = false;
        pickup->m_bIsJackpod = true;
        actor.m_pEntry->AddActorCode(pickup);
        pickup->Init_PreComponents(nullptr, nullptr);
        pickup->Init_PostComponents(0);
        pickup->m_fBidDelayTimer = 0.0f;
        return *pickup;
    }

    static void Bid(GHActorCode_ItemPickup& pickup, uint16_t bidder, int32_t gold, float health = 100.0f,
                    float factor = 1.0f)
    {
        GHActorTrigger_ItemPickupBid_Payload bid;
        bid.m_ulNetworkIdActorSender = bidder;
        bid.m_iHeroGold = gold;
        bid.m_fHeroHealth = health;
        bid.m_fCostModifier = factor;
        pickup.GetActorEntry()
            ->GetComponent<MXActorComponent_Trigger>()
            ->GetTrigger<GHActorTrigger_ItemPickupBid>()
            ->Fire(&bid, GHActorTrigger_ItemPickupBid_Payload::GetReflectedDataType());
    }

    struct tLoot
    {
        MXProjectData_Core_Raw_ActorPrefab* m_pPrefab;
        MXActorEntry* m_pActor;
    };
    tPlayerTag m_PlayerTag;
    GHProjectData_GlobalConfig m_Config;
    std::vector<tLoot> m_aLoot;
    MXTestLogInterface m_Log;
};
} // namespace

TEST_F(ItemPickupTest, PricesAndCurrenciesDecideBetweenTheGoodsAndARefusal)
{
    struct tCase
    {
        const char* m_szName;
        int32_t m_iCost;
        eGHPickupType m_eCurrency;
        float m_fFactor;
        int32_t m_iGold;
        float m_fHealth;
        const char* m_szRefusal; // null: served
    };
    const tCase cases[] = {
        {"7.5 rounds to 8: 7 gold is short", 10, GHPICKUPTYPE_SALVAGE, 0.75f, 7, 100.0f, "str_CANNOT_AFFORD"},
        {"8 gold pays 8", 10, GHPICKUPTYPE_SALVAGE, 0.75f, 8, 100.0f, nullptr},
        {"health 30.9 leaves 29", 30, GHPICKUPTYPE_HEALTH, 1.0f, 0, 30.9f, "str_CANNOT_AFFORD"},
        {"health 31 leaves 30", 30, GHPICKUPTYPE_HEALTH, 1.0f, 0, 31.0f, nullptr},
        {"no big key", 1, GHPICKUPTYPE_KEY_BIG, 1.0f, 999, 100.0f, "str_KEY_NEEDED"},
        {"no normal key", 1, GHPICKUPTYPE_KEY_NORMAL, 1.0f, 999, 100.0f, "str_KEY_NEEDED"},
        {"free with no gold", 0, GHPICKUPTYPE_SALVAGE, 1.0f, 0, 100.0f, nullptr},
    };
    for (const tCase& test : cases)
    {
        PickupListener heard;
        NewHero(7, heard);
        GHActorCode_ItemPickup& pickup = NewPickup();
        pickup.m_iCost = test.m_iCost;
        pickup.m_ePickupTypeCost = test.m_eCurrency;
        Bid(pickup, 7, test.m_iGold, test.m_fHealth, test.m_fFactor);
        if (test.m_szRefusal)
        {
            ASSERT_EQ(heard.m_aRefusals.size(), 1u) << test.m_szName;
            EXPECT_EQ(heard.m_aRefusals[0].m_strFailureName, test.m_szRefusal) << test.m_szName;
            EXPECT_TRUE(heard.m_aRefusals[0].m_bShakePrice) << test.m_szName;
            EXPECT_FALSE(pickup.m_bTaken) << test.m_szName << ": still offered";
            EXPECT_EQ(heard.m_uiTransactions, 0u) << test.m_szName;
        }
        else
        {
            EXPECT_TRUE(heard.m_aRefusals.empty()) << test.m_szName;
            EXPECT_EQ(heard.m_uiTransactions, 1u) << test.m_szName;
        }
        m_pWorld->Destroy(pickup.GetActorEntry());
    }
}

TEST_F(ItemPickupTest, OnlyTheFirstAffordableBidIsServedAndEarlyBidsAreDropped)
{
    PickupListener first, second;
    NewHero(7, first);
    NewHero(8, second);
    GHActorCode_ItemPickup& pickup = NewPickup();
    pickup.m_iCost = 5;
    pickup.m_fBidDelayTimer = 0.5f;
    Bid(pickup, 7, 100);
    EXPECT_EQ(first.m_uiTransactions, 0u) << "bids wait for the delay";
    pickup.Update(0.5f);
    Bid(pickup, 8, 1); // refused: the pickup stays offered
    Bid(pickup, 7, 100);
    Bid(pickup, 8, 100);
    EXPECT_EQ(first.m_uiTransactions, 1u);
    EXPECT_EQ(second.m_uiTransactions, 0u) << "taken: the second affordable bid is ignored";
    EXPECT_EQ(second.m_aRefusals.size(), 1u);
    EXPECT_TRUE(pickup.GetActorEntry()->m_bDestructionQueued) << "without an anim graph it goes at once";
    Bid(pickup, 99, 100); // an unknown bidder is dropped silently
    m_pWorld->FlushDestruction();
}

TEST_F(ItemPickupTest, BidsForAnotherPeersHeroOrAtAnOutOfRangeFactorAreRefusedWithALogLine)
{
    PickupListener hero, replica, stranger;
    NewHero(7, hero);
    NewHero(8, replica, true);
    tNavTestWorld::tActor& mob = m_pWorld->NewActor({});
    mob.m_pEntry->AddComponent(new MXActorComponent_Trigger);
    mob.m_pEntry->m_usNetworkId = 9;
    GHActorCode_ItemPickup& pickup = NewPickup();
    pickup.m_iCost = 10;
    struct tCase
    {
        uint16_t m_usBidder;
        float m_fFactor;
        const char* m_szLogged;
    };
    const tCase cases[] = {
        {7, 0.0f - 0.25f, "cost factor"},
        {7, 1.5f, "cost factor"},
        {7, std::numeric_limits<float>::quiet_NaN(), "cost factor"},
        {8, 1.0f, "another peer's hero"},
        {9, 1.0f, "no hero"},
    };
    for (const tCase& test : cases)
    {
        Bid(pickup, test.m_usBidder, 1000, 100.0f, test.m_fFactor);
        EXPECT_TRUE(m_Log.Contains(test.m_szLogged)) << test.m_szLogged;
        EXPECT_FALSE(pickup.m_bTaken);
    }
    EXPECT_EQ(hero.m_uiTransactions + replica.m_uiTransactions, 0u);
    Bid(pickup, 7, 1000, 100.0f, 0.0f);
    EXPECT_EQ(hero.m_uiTransactions, 1u) << "a factor of 0 is a free purchase";
}

TEST_F(ItemPickupTest, ContactsOfferThePickupAndAPurchaseEndsEveryContact)
{
    PickupListener heard;
    MXActorEntry* hero = NewHero(7, heard);
    GHActorCode_ItemPickup& pickup = NewPickup();
    auto touch = [&](uint32_t kind)
    {
        MXActorTrigger_TriggerShapeContact_Payload contact;
        contact.m_pActorA = pickup.GetActorEntry();
        contact.m_pActorB = hero;
        contact.m_ulData = kind;
        pickup.GetActorEntry()
            ->GetComponent<MXActorComponent_Trigger>()
            ->GetTrigger<MXActorTrigger_TriggerShapeContact>()
            ->Fire(&contact, MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType());
    };
    touch(MXActorTrigger_TriggerShapeContact_Payload::kEnter);
    touch(1); // staying says nothing
    ASSERT_EQ(heard.m_aContacts.size(), 1u);
    EXPECT_TRUE(heard.m_aContacts[0]);
    EXPECT_TRUE(pickup.m_bInContact);
    Bid(pickup, 7, 0);
    ASSERT_EQ(heard.m_aContacts.size(), 2u) << "the purchase tells every player the contact is over";
    EXPECT_FALSE(heard.m_aContacts[1]);
    touch(MXActorTrigger_TriggerShapeContact_Payload::kEnter);
    EXPECT_EQ(heard.m_aContacts.size(), 2u) << "a taken pickup ignores everything";
}

TEST_F(ItemPickupTest, PaidForLootOfADispenserAppearsAfterTheTimerOrWhenTheDispenserGoes)
{
    MXProjectData_Core_Raw_ActorPrefab item;
    GHLootTable table;
    auto* entry = new GHLootItem;
    entry->m_fChance = 1.0f;
    entry->m_pPrefab = &item;
    table.m_apLootEntries.push_back(entry);
    PickupListener heard;
    NewHero(7, heard);

    GHActorCode_ItemPickup& kept = NewPickup({}, true);
    kept.m_pLootTable = &table;
    Bid(kept, 7, 0);
    EXPECT_TRUE(m_aLoot.empty()) << "the loot waits for the drop timer";
    kept.Update(2.0f);
    EXPECT_TRUE(m_aLoot.empty());
    kept.Update(0.25f);
    EXPECT_EQ(m_aLoot.size(), 1u);
    kept.Update(5.0f);
    EXPECT_EQ(m_aLoot.size(), 1u) << "once";

    // A dispenser that goes as soon as it is bought still drops what was paid for.
    GHActorCode_ItemPickup& gone = NewPickup({}, true);
    gone.m_pLootTable = &table;
    Bid(gone, 7, 0);
    EXPECT_EQ(m_aLoot.size(), 1u);
    m_pWorld->Destroy(gone.GetActorEntry());
    EXPECT_EQ(m_aLoot.size(), 2u);
    m_pWorld->FlushDestruction();

    // Leaving the mission right after a purchase: the world that goes takes the owed loot with it.
    GHActorCode_ItemPickup& left = NewPickup({}, true);
    left.m_pLootTable = &table;
    Bid(left, 7, 0);
    m_pWorld->m_bTearingDown = true;
    m_pWorld->Destroy(left.GetActorEntry());
    m_pWorld->FlushDestruction();
    m_pWorld->m_bTearingDown = false;
    EXPECT_EQ(m_aLoot.size(), 2u);
}

TEST_F(ItemPickupTest, APickupComesToRestAboveTheGroundAndLootNeverLandsBehindAWall)
{
    AddGround(-1000.0f, 1000.0f, 0.0f);
    AddWall(150.0f, 200.0f, 400.0f);
    Settle();
    GHActorCode_ItemPickup& pickup = NewPickup({0.0f, 0.0f, 100.0f});
    pickup.m_fHeightOffset = 20.0f;
    auto* position = pickup.GetActorEntry()->GetComponent<MXActorComponent_Object3D>();
    float highest = position->m_vPosition.z;
    for (int frame = 0; frame < 300 && !pickup.m_bLanded; ++frame)
    {
        pickup.Update(1.0f / 60.0f);
        highest = std::max(highest, position->m_vPosition.z);
    }
    ASSERT_TRUE(pickup.m_bLanded);
    EXPECT_GT(highest, 200.0f) << "it pops up first";
    EXPECT_NEAR(position->m_vPosition.z, 21.0f, 0.01f) << "height offset + 1 above the ground";

    // Two draws: the first lands on the pickup, the second at the player-2 offset, cut short by the wall.
    MXProjectData_Core_Raw_ActorPrefab item;
    GHLootTable table;
    table.m_bMultiplayerScale = true;
    auto* entry = new GHLootItem;
    entry->m_fChance = 1.0f;
    entry->m_pPrefab = &item;
    table.m_apLootEntries.push_back(entry);
    static tGHSessionPlayers s_Two{2, true};
    GHSetSessionPlayersQuery([] { return s_Two; });
    pickup.m_pLootTable = &table;
    // The world calls the pickup back for each item it creates.
    m_pWorld->m_Build = [&](MXProjectData_Core_Raw_ActorPrefab* prefab,
                            MXProjectData_Core_Raw_MXObjectTransform*, tNavTestWorld::tActor& actor)
    {
        m_aLoot.push_back({prefab, actor.m_pEntry.get()});
        pickup.OnActorCreated(actor.m_pEntry.get());
    };
    pickup.SpawnLoot(nullptr);
    GHSetSessionPlayersQuery(nullptr);
    ASSERT_EQ(m_aLoot.size(), 2u);
    const MXVector3 first = m_aLoot[0].m_pActor->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
    const MXVector3 second = m_aLoot[1].m_pActor->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
    EXPECT_NEAR(first.x, 0.0f, 0.01f);
    EXPECT_LT(second.x, 150.0f) << "not behind the wall at 150";
    EXPECT_GT(second.x, 90.0f) << "pulled back 50 from the wall";
    EXPECT_NEAR(second.y, 0.0f, 0.01f) << "loot keeps the depth coordinate at 0";
}
