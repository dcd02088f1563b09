// Bonus pickups (rewards by type, channels, despawning), loot spots (roll on creation, respawn after the
// last loss) and the flight of attracted pickups.
#include "GHNavTestWorld.h"
#include "GHNetworkTestSupport.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "actorcode/interactable/GHActorCode_BonusPickup.h"
#include "actorcode/interactable/GHActorCode_LootTableSelector.h"
#include "actorcomponents/GHActorComponents.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Tables.h"
#include "session/GHCoopSession.h"
#include "session/GHGameSession.h"
#include "session/GHGameSessionDatagrams.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// What a hero is given.
class RewardListener final : public MXActorReactionHandler
{
public:
    // The payload arrives untyped, so its reflected type is compared first and the cast is done
    // only in the matching branch. Salvage and resources keep their amounts in order of arrival;
    // ammunition and healing are just counted.
    void HandleTrigger(void* payload, MXReflectedDataType* type) override
    {
        if (type == GHActorTrigger_GainSalvage_Payload::GetReflectedDataType())
            m_afSalvage.push_back(static_cast<GHActorTrigger_GainSalvage_Payload*>(payload)->m_fAmount);
        else if (type == GHActorTrigger_GetAmmo_Payload::GetReflectedDataType())
            ++m_uiAmmo;
        else if (type == GHActorTrigger_GetHealed_Payload::GetReflectedDataType())
            ++m_uiHealed;
        else if (type == GHActorTrigger_GainCraftingResource_Payload::GetReflectedDataType())
            m_aulResources.push_back(
                static_cast<GHActorTrigger_GainCraftingResource_Payload*>(payload)->m_ulAmount);
    }
    std::vector<float> m_afSalvage;
    std::vector<uint32_t> m_aulResources;
    uint32_t m_uiAmmo = 0;
    uint32_t m_uiHealed = 0;
};

class BonusPickupTest : public GHSessionTest, public tNavLevel
{
protected:
    void SetUp() override
    {
        // The base fixture goes first in SetUp and last in TearDown, so the session surrounds
        // everything this fixture adds.
        GHSessionTest::SetUp();
        m_pPlayerTagHolder = std::make_unique<tPlayerTag>();
        m_Config.m_pLoot->m_fGoldFactor_3Players = 0.5f;
        // With destruction deferred, a finished pickup is only marked as queued. The tests can
        // then still read its flag and touch it again.
        m_pWorld->m_bDeferDestruction = true;
    }
    void TearDown() override
    {
        // The heroes refer to the player tag, so the world with its actors has to go before the
        // tag does.
        m_pWorld.reset();
        m_pPlayerTagHolder.reset();
        GHSessionTest::TearDown();
    }

    // Builds an actor with the player tag and hooks the listener to the four reward triggers, so
    // whatever a pickup fires at this hero ends up in the listener's lists and counters.
    MXActorEntry* NewHero(RewardListener& listener, const MXVector3& position = {})
    {
        tNavTestWorld::tActor& actor = m_pWorld->NewActor(position, m_pPlayerTagHolder->m_pTag, 50.0f);
        auto* triggers = new MXActorComponent_Trigger;
        actor.m_pEntry->AddComponent(triggers);
        for (MXActorTrigger* trigger : std::initializer_list<MXActorTrigger*>{
                 triggers->GetTrigger<GHActorTrigger_GainSalvage>(),
                 triggers->GetTrigger<GHActorTrigger_GetAmmo>(),
                 triggers->GetTrigger<GHActorTrigger_GetHealed>(),
                 triggers->GetTrigger<GHActorTrigger_GainCraftingResource>()})
            trigger->AddListener(&listener);
        return actor.m_pEntry.get();
    }

    // Type and primary value are set before the two Init calls. Channel, landing and despawn
    // values are set by the tests afterwards, on the returned pickup, and take effect at the next
    // contact or update.
    GHActorCode_BonusPickup& NewPickup(eGHPickupType type, float primary, const MXVector3& position = {})
    {
        tNavTestWorld::tActor& actor = m_pWorld->NewActor(position);
        actor.m_pEntry->AddComponent(new MXActorComponent_Trigger);
        auto* pickup = new GHActorCode_BonusPickup;
        pickup->m_ePickupType = type;
        pickup->m_fPrimaryData = primary;
        actor.m_pEntry->AddActorCode(pickup);
        pickup->Init_PreComponents(nullptr, nullptr);
        pickup->Init_PostComponents(0);
        return *pickup;
    }

    // Fires the contact trigger by hand with the pickup as actor A and the hero as actor B. The
    // two need not overlap in the world, and a contact happens exactly when a test asks for one.
    static void Touch(GHActorCode_BonusPickup& pickup, MXActorEntry* hero)
    {
        MXActorTrigger_TriggerShapeContact_Payload contact;
        contact.m_pActorA = pickup.GetActorEntry();
        contact.m_pActorB = hero;
        contact.m_ulData = MXActorTrigger_TriggerShapeContact_Payload::kEnter;
        pickup.GetActorEntry()
            ->GetComponent<MXActorComponent_Trigger>()
            ->GetTrigger<MXActorTrigger_TriggerShapeContact>()
            ->Fire(&contact, MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType());
    }

    // Feeds the session a status as if a player had reported it. The network id follows from the
    // slot, so slot 1 gets 101; health is an absolute amount, to be judged against the maximum
    // beside it.
    void SetSlotHealth(uint32_t slot, float health, float maximum)
    {
        GHGameSession_Datagram_P2S_PlayerHealthChanged status;
        status.m_ulPlayerIndex = slot;
        status.m_usNetworkId = static_cast<uint16_t>(100 + slot);
        status.m_fHealth = health;
        status.m_fCurrentMaxHealth = maximum;
        m_pSession->GetCoopSession().StorePlayerStatus(status, 0);
    }

    GHProjectData_GlobalConfig m_Config;
    // Held by pointer so that SetUp and TearDown decide when the tag begins and ends,
    // independently of the order of the members.
    std::unique_ptr<tPlayerTag> m_pPlayerTagHolder;
};
} // namespace

TEST_F(BonusPickupTest, RewardsGoToEveryHeroByTypeAndAmmunitionOnlyToTheToucher)
{
    RewardListener a, b, c;
    // Only this hero touches the pickups. The other two bring the number of players to three and
    // show whether a reward is shared.
    MXActorEntry* heroA = NewHero(a);
    NewHero(b);
    NewHero(c);
    GHActorCode_BonusPickup& salvage = NewPickup(GHPICKUPTYPE_SALVAGE, 10.0f);
    Touch(salvage, heroA);
    ASSERT_EQ(b.m_afSalvage.size(), 1u);
    EXPECT_FLOAT_EQ(b.m_afSalvage[0], 5.0f) << "10 times the three-player factor";
    EXPECT_TRUE(salvage.GetActorEntry()->m_bDestructionQueued);

    // Resource amounts round to the nearest whole number, with the half going up: 2.5 gives 3 and
    // 2.4 gives 2. The three-player factor stays out of it, since 2.5 times 0.5 would give 1.
    for (const auto& [amount, expected] : {std::pair{2.5f, 3u}, std::pair{2.4f, 2u}})
    {
        GHActorCode_BonusPickup& resource = NewPickup(GHPICKUPTYPE_CRAFTRESOURCE_ARCANE, amount);
        Touch(resource, heroA);
        EXPECT_EQ(c.m_aulResources.back(), expected) << amount;
    }

    GHActorCode_BonusPickup& ammo = NewPickup(GHPICKUPTYPE_AMMO, 5.0f);
    // No update follows, so the one-second channel is still running when the second contact comes.
    ammo.m_fChannelTime = 1.0f;
    Touch(ammo, heroA);
    EXPECT_EQ(a.m_uiAmmo, 1u);
    EXPECT_EQ(b.m_uiAmmo + c.m_uiAmmo, 0u) << "the others get nothing";
    Touch(ammo, heroA);
    EXPECT_EQ(a.m_uiAmmo, 1u) << "a contact during the channel is ignored";
    EXPECT_FALSE(ammo.GetActorEntry()->m_bDestructionQueued) << "it lingers for its channel";
}

TEST_F(BonusPickupTest, HealthWaitsUntilSomeoneIsHurtAndAChannelEndingOnZeroEndsThePickupOnce)
{
    RewardListener heard;
    MXActorEntry* hero = NewHero(heard);
    SetSlotHealth(0, 100.0f, 100.0f);
    // Full is measured against the slot's own maximum: 50 of 50 counts as full just as 100 of 100
    // does.
    SetSlotHealth(1, 50.0f, 50.0f);
    GHActorCode_BonusPickup& health = NewPickup(GHPICKUPTYPE_HEALTH, 0.25f);
    health.m_fChannelTime = 0.5f;
    Touch(health, hero);
    EXPECT_EQ(heard.m_uiHealed, 0u) << "everyone is full: refused";
    // A refused contact must not start the channel, or the pickup would run out without having
    // healed anyone.
    EXPECT_EQ(health.m_fChannelTimer, 0.0f);
    // One hurt slot is enough for the pickup to be accepted, even while slot 0 is still full.
    SetSlotHealth(1, 20.0f, 50.0f);
    Touch(health, hero);
    EXPECT_EQ(heard.m_uiHealed, 1u);
    // Two quarter-seconds land the timer exactly on 0: the pickup must go, not stay takeable.
    health.Update(0.25f);
    // 0.5 minus 0.25 twice is exactly 0 in binary floating point. A timer of 0 is also what an
    // untouched pickup shows, so the end of the channel must be acted on in the update that
    // reaches 0, not only below it.
    health.Update(0.25f);
    EXPECT_TRUE(health.GetActorEntry()->m_bDestructionQueued);
    Touch(health, hero);
    EXPECT_EQ(heard.m_uiHealed, 1u) << "taken once";
}

// A channel time of 0 or less leaves nothing to linger in: the pickup gives once and goes, instead of
// giving again at every contact.
TEST_F(BonusPickupTest, APickupWithoutAChannelGivesOnceAndGoes)
{
    RewardListener heard;
    MXActorEntry* hero = NewHero(heard);
    // Health is refused while everyone is full, so one slot is hurt here to let the health cases
    // through.
    SetSlotHealth(0, 10.0f, 100.0f);
    const struct
    {
        eGHPickupType m_eType;
        float m_fChannel;
    } cases[] = {{GHPICKUPTYPE_HEALTH, 0.0f}, {GHPICKUPTYPE_HEALTH, -1.0f}, {GHPICKUPTYPE_AMMO, 0.0f}};
    for (const auto& pickupCase : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "type " << pickupCase.m_eType << ", channel " << pickupCase.m_fChannel);
        // The listener is shared by the cases and keeps counting, so each case compares with the
        // sum it started from.
        const uint32_t before = heard.m_uiHealed + heard.m_uiAmmo;
        GHActorCode_BonusPickup& pickup = NewPickup(pickupCase.m_eType, 0.25f);
        pickup.m_fChannelTime = pickupCase.m_fChannel;
        Touch(pickup, hero);
        EXPECT_EQ(heard.m_uiHealed + heard.m_uiAmmo, before + 1);
        EXPECT_TRUE(pickup.GetActorEntry()->m_bDestructionQueued);
        // The actor still exists because its destruction is deferred, so this contact really
        // reaches a pickup that has already given.
        Touch(pickup, hero);
        EXPECT_EQ(heard.m_uiHealed + heard.m_uiAmmo, before + 1) << "a queued pickup gives nothing more";
    }
}

TEST_F(BonusPickupTest, ASeenPickupDespawnsAfterItsTimeWithoutAHeroNearby)
{
    RewardListener heard;
    MXActorEntry* hero = NewHero(heard, {1000.0f, 0.0f, 0.0f});
    GHActorCode_BonusPickup& pickup = NewPickup(GHPICKUPTYPE_SALVAGE, 1.0f);
    // The pickup starts at rest at the origin, so the hero's x is the distance between them.
    pickup.m_bLanded = true;
    pickup.m_fVerticalSpeed = 0.0f;
    // The despawn distance is wider than the seen distance. A hero between 300 and 500 is too far
    // to make the pickup seen but near enough to keep it.
    pickup.m_fDespawnDistance = 500.0f;
    pickup.m_fSeenDistance = 300.0f;
    pickup.m_fDespawnTime = 10.0f;
    auto* heroPosition = hero->GetComponent<MXActorComponent_Object3D>();
    // Thirty seconds at a distance of 1000 is three times the despawn time, yet the timer does not
    // count for a pickup no hero has come near.
    for (int i = 0; i < 30; ++i)
        pickup.Update(1.0f);
    EXPECT_FALSE(pickup.GetActorEntry()->m_bDestructionQueued) << "never seen";
    heroPosition->m_vPosition = {200.0f, 0.0f, 0.0f};
    pickup.Update(1.0f);
    EXPECT_TRUE(pickup.m_bSeen);
    heroPosition->m_vPosition = {400.0f, 0.0f, 0.0f};
    pickup.Update(9.0f);
    EXPECT_FALSE(pickup.GetActorEntry()->m_bDestructionQueued) << "within 500 the timer restarts";
    heroPosition->m_vPosition = {800.0f, 0.0f, 0.0f};
    // If the nine seconds at 400 had counted, this step would make 18 and pass the limit of 10.
    // Starting afresh it makes 9, and the 1.5 that follow bring it to 10.5.
    pickup.Update(9.0f);
    EXPECT_FALSE(pickup.GetActorEntry()->m_bDestructionQueued);
    pickup.Update(1.5f);
    EXPECT_TRUE(pickup.GetActorEntry()->m_bDestructionQueued);
}

namespace
{
// The world's creation of a loot spot's items: each prefab becomes a bare actor that is watched.
class LootSpotTest : public testing::Test, public tNavLevel
{
protected:
    LootSpotTest()
    {
        m_Config.m_pLoot->m_vPlayer2Offset = {100.0f, 0.0f, 0.0f};
        auto* entry = new GHLootItem;
        // A chance of 1 makes the entry come up at every roll, so the number of items depends on
        // rolls and players and not on luck.
        entry->m_fChance = 1.0f;
        entry->m_pPrefab = &m_Item;
        m_Table.m_apLootEntries.push_back(entry);
    }
    // The delay and table are set before Init_PreComponents because that call already makes the
    // first roll, placing the items from the transform it is given.
    GHActorCode_LootTableSelector& NewSpot(float respawnDelay)
    {
        tNavTestWorld::tActor& actor = m_pWorld->NewActor({});
        auto* spot = new GHActorCode_LootTableSelector;
        spot->m_fRespawnDelay = respawnDelay;
        spot->m_pLootTable = &m_Table;
        actor.m_pEntry->AddActorCode(spot);
        MXProjectData_Core_Raw_MXObjectTransform transform;
        // The actor itself stands at the origin. Items that appear around x -50 and z 10 therefore
        // took their place from this transform.
        transform.m_LocalTransform->m_vPosition = {-50.0f, 0.0f, 10.0f};
        transform.UpdateTransforms();
        spot->Init_PreComponents(nullptr, &transform);
        return *spot;
    }
    GHProjectData_GlobalConfig m_Config;
    // Declared before the table, whose entry points to it, so it is destroyed after the table.
    MXProjectData_Core_Raw_ActorPrefab m_Item;
    GHLootTable m_Table;
};
} // namespace

TEST_F(LootSpotTest, ASpotRollsWhenCreatedAndAgainTheFullDelayAfterItsLastLoss)
{
    // The nav world builds hierarchies as nothing: count what the spot asked for through its watch list.
    size_t created = 0;
    m_pWorld->m_Build = [&](MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*,
                            tNavTestWorld::tActor&) { ++created; };
    // Static, so that the lambda below can return it without capturing anything.
    static tGHSessionPlayers s_Two{2, true};
    GHSetSessionPlayersQuery([] { return s_Two; });
    m_Table.m_bMultiplayerScale = true;
    GHActorCode_LootTableSelector& spot = NewSpot(10.0f);
    // The two players matter only for the roll at creation. The query is put back before the next
    // ASSERT can leave the test, so it does not leak into others.
    GHSetSessionPlayersQuery(nullptr);
    ASSERT_EQ(spot.m_apSpawnedLoot.size(), 2u);
    const MXVector3 second = spot.m_apSpawnedLoot[1]->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
    // The spot's x of -50 plus the second player's offset of 100 gives 50; the offset has no z, so
    // the height stays at 10.
    EXPECT_FLOAT_EQ(second.x, 50.0f) << "the second player's item at its offset";
    EXPECT_FLOAT_EQ(second.z, 10.0f);

    // With scaling off, the next roll gives one item, which tells it apart from the two made at
    // creation.
    m_Table.m_bMultiplayerScale = false;
    // Both pointers are taken first because the spot drops a destroyed item from its list, after
    // which index 1 would no longer exist.
    MXActorEntry* first = spot.m_apSpawnedLoot[0];
    MXActorEntry* other = spot.m_apSpawnedLoot[1];
    m_pWorld->Destroy(first);
    spot.Update(4.0f);
    m_pWorld->Destroy(other);
    EXPECT_TRUE(spot.m_apSpawnedLoot.empty());
    // Thirteen seconds have now passed since the first loss but nine since the second. A countdown
    // running from the first loss would already have rolled; one more second completes the ten
    // from the second.
    spot.Update(9.0f);
    EXPECT_TRUE(spot.m_apSpawnedLoot.empty()) << "the second loss restarted the 10 s";
    spot.Update(1.0f);
    EXPECT_EQ(spot.m_apSpawnedLoot.size(), 1u);
    spot.Update(30.0f);
    EXPECT_EQ(spot.m_apSpawnedLoot.size(), 1u) << "one roll per countdown";

    // A negative delay turns respawning off, so even 100 seconds after the loss the list stays one
    // item short.
    GHActorCode_LootTableSelector& once = NewSpot(-1.0f);
    const size_t items = once.m_apSpawnedLoot.size();
    m_pWorld->Destroy(once.m_apSpawnedLoot[0]);
    once.Update(100.0f);
    EXPECT_EQ(once.m_apSpawnedLoot.size(), items - 1) << "no respawn by default";
    // The callback holds a reference to the local counter, and the world outlives the test body,
    // so the callback is removed before the counter is gone.
    m_pWorld->m_Build = nullptr;
}

namespace
{
// Attracted pickups: bare actors whose trigger shape reacts to players, and heroes in the session's slots
// (the first the local player's), each slot with a run that keeps what it draws.
class AttractedPickupTest : public BonusPickupTest
{
protected:
    // Heroes must be made in slot order: the first gets slot 0 and network id 200, the next slot 1
    // and id 201. The counter here relies on the session filling its slots in that same order.
    MXActorEntry* NewSlotHero(const MXVector3& position)
    {
        MXActorEntry* hero = NewHero(m_Heard, position);
        hero->m_usNetworkId = static_cast<uint16_t>(200 + m_uiHeroes);
        const uint32_t slot = m_uiHeroes++;
        EXPECT_EQ(m_pSession->AddPlayerActor(hero), hero->m_usNetworkId);
        // DrawnBy reads the slot's run data without a check, so a slot that has none gets it here.
        if (!m_pSession->GetPlayerData()->m_ppRunData[slot])
            m_pSession->GetPlayerData()->SetRunData(slot, new GHPlayerRunData);
        return hero;
    }
    // Returns a pickup linked to its shape and with its type set, but not yet drawn by anyone; a
    // hero is chosen in a later Update.
    GHActorComponent_AttractedToPlayer& NewAttracted(eAttractedToPlayer_Type type, const MXVector3& position)
    {
        tNavTestWorld::tActor& actor = m_pWorld->NewActor(position);
        // The shape learns what it reacts to as it starts.
        auto* shape = new MXActorComponent_TriggerShape;
        shape->m_pPositionComponent = actor.m_pObject3D;
        auto* relevant = new MXProjectData_ContactTagRef;
        relevant->m_pTag = m_pPlayerTagHolder->m_pTag;
        shape->m_apRelevantTags.push_back(relevant);
        actor.m_pEntry->AddComponent(shape);
        MXProjectData_Core_Raw_MXObjectTransform transform;
        transform.m_LocalTransform->m_vPosition = position;
        transform.UpdateTransforms();
        shape->Init(nullptr, nullptr, nullptr, &transform);
        auto* attracted = m_pWorld->AddComponent<GHActorComponent_AttractedToPlayer>(actor);
        attracted->m_pTriggerShapeComponent = shape;
        attracted->m_eAttractionType = type;
        return *attracted;
    }
    // Returns a reference to the live position, so the tests move a hero by assigning to the
    // result.
    static MXVector3& PositionOf(MXActorEntry* actor)
    {
        return actor->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
    }
    static MXVector3& PositionOf(GHActorComponent_AttractedToPlayer& attracted)
    {
        return attracted.m_pPositionComponent->m_vPosition;
    }
    // The slot must have been filled by NewSlotHero before, since that is what makes sure it has
    // run data.
    const std::vector<MXActorEntry*>& DrawnBy(uint32_t slot)
    {
        return m_pSession->GetPlayerData()->m_ppRunData[slot]->GetAttractedActors();
    }

    RewardListener m_Heard;
    // Counts the heroes made so far and so doubles as the slot of the next one.
    uint32_t m_uiHeroes = 0;
};
} // namespace

TEST_F(AttractedPickupTest, TheNearerHeroDrawsItToTopSpeedItRestsAgainstItsHeroAndAStandardOneFollowsAnywhere)
{
    // Both heroes stand 900 from the pickup at the origin, which makes the tie.
    MXActorEntry* first = NewSlotHero({-900.0f, 0.0f, 0.0f});
    MXActorEntry* second = NewSlotHero({900.0f, 0.0f, 0.0f});
    GHActorComponent_AttractedToPlayer& pickup = NewAttracted(ATTRACTEDTOPLAYER_STANDARD, {});
    pickup.Update(0.5f);
    EXPECT_EQ(pickup.m_iAttractedPlayer, 0) << "a tie goes to the lower slot";
    EXPECT_EQ(DrawnBy(0), std::vector<MXActorEntry*>{pickup.GetActorEntry()});
    EXPECT_TRUE(DrawnBy(1).empty());
    EXPECT_EQ(PositionOf(pickup).x, 0.0f) << "chosen, not yet moved";

    // With the defaults: 1000 units per second after one second of flight, and never more.
    const std::pair<float, float> steps[] = {{0.5f, 500.0f}, {0.5f, 1000.0f}, {0.1f, 1000.0f}};
    float x = 0.0f;
    // Speed grows by 1000 per second up to 1000, and a step moves at the speed reached in it. From
    // 0 the pickup goes to -250, then -750, then -850, which is still 50 short of its hero.
    for (const auto& [dt, speed] : steps)
    {
        pickup.Update(dt);
        x -= speed * dt;
        EXPECT_FLOAT_EQ(pickup.m_fFlightSpeed, speed);
        EXPECT_FLOAT_EQ(PositionOf(pickup).x, x) << "straight toward its hero";
    }

    // Against its hero it rests; once the hero steps away it starts again from standstill.
    auto* shape = pickup.m_pTriggerShapeComponent;
    auto* heroShape = first->GetComponent<MXActorComponent_TriggerShape>();
    // The contact is reported by hand. At rest or not is decided by this contact and not by
    // distance, as the pickup is still 50 units from its hero's position.
    shape->OnTriggerEnter(heroShape);
    pickup.Update(0.5f);
    EXPECT_EQ(pickup.m_fFlightSpeed, 0.0f);
    EXPECT_FLOAT_EQ(PositionOf(pickup).x, x);
    shape->OnTriggerLeave(heroShape);
    pickup.Update(0.1f);
    // 0.1 s from standstill gives 100. Had the speed from before the contact been kept, it would
    // be 1000 at once.
    EXPECT_FLOAT_EQ(pickup.m_fFlightSpeed, 100.0f);

    // However far its hero runs, it follows that hero and no nearer one.
    PositionOf(first) = {-100000.0f, 0.0f, 0.0f};
    // The other hero is now 300 away and the chosen one about 99000, so a fresh choice by distance
    // would switch heroes.
    PositionOf(second) = PositionOf(pickup) + MXVector3(300.0f, 0.0f, 0.0f);
    const float before = PositionOf(pickup).x;
    // Speed would grow from 100 to 2100 in this step but stops at 1000, so the pickup covers 2000
    // units.
    pickup.Update(2.0f);
    EXPECT_EQ(pickup.m_iAttractedPlayer, 0);
    EXPECT_FLOAT_EQ(PositionOf(pickup).x, before - 1000.0f * 2.0f);

    // A step longer than what is left ends at its hero, not past it.
    PositionOf(first) = PositionOf(pickup) + MXVector3(-30.0f, 0.0f, 40.0f);
    // The offset of -30 and 40 puts the hero 50 units away, while a full step would cover 1000.
    const MXVector3 hero = PositionOf(first);
    pickup.Update(1.0f);
    EXPECT_FLOAT_EQ(PositionOf(pickup).x, hero.x);
    EXPECT_FLOAT_EQ(PositionOf(pickup).z, hero.z);
}

// Built as prefab data builds it, with the links to its transform and trigger shape unnamed, the pickup is
// drawn and flies all the same.
TEST_F(AttractedPickupTest, BuiltFromPrefabDataItIsDrawnAndFlies)
{
    NewSlotHero({300.0f, 0.0f, 0.0f});
    GHActorComponent_AttractedToPlayer& pickup = NewAttracted(ATTRACTEDTOPLAYER_STANDARD, {});
    // Kept aside before the link is cleared, because the test needs it to see where the actor
    // moves.
    MXActorComponent_Object3D* transform = pickup.m_pPositionComponent;
    pickup.m_pPositionComponent = nullptr;
    pickup.m_pTriggerShapeComponent = nullptr;
    // Init receives nothing to work from, so the pickup can fly only if it finds the transform and
    // the trigger shape on its own actor.
    pickup.Init(nullptr, nullptr, nullptr, nullptr);
    // Two updates are needed: the first chooses the hero without moving, the second flies.
    pickup.Update(0.1f);
    EXPECT_EQ(pickup.m_iAttractedPlayer, 0);
    pickup.Update(0.1f);
    EXPECT_GT(transform->m_vPosition.x, 0.0f) << "on its way to its hero";
}

TEST_F(AttractedPickupTest, AUniquePickupIsOneAtATimeLetsGoOutsideItsRadiusAndWaitsForItsHeroToLeaveAndReturn)
{
    MXActorEntry* first = NewSlotHero({0.0f, 0.0f, 0.0f});
    MXActorEntry* second = NewSlotHero({5000.0f, 0.0f, 0.0f});
    GHActorComponent_AttractedToPlayer& held = NewAttracted(ATTRACTEDTOPLAYER_UNIQUE, {400.0f, 0.0f, 0.0f});
    GHActorComponent_AttractedToPlayer& another =
        NewAttracted(ATTRACTEDTOPLAYER_UNIQUE, {-400.0f, 0.0f, 0.0f});
    GHActorComponent_AttractedToPlayer& standard =
        NewAttracted(ATTRACTEDTOPLAYER_STANDARD, {0.0f, 0.0f, 400.0f});
    // A time of 0 lets the pickups choose without moving. The order matters: the first unique
    // pickup to update takes the hero's one place for such pickups, and the second finds it taken.
    held.Update(0.0f);
    another.Update(0.0f);
    standard.Update(0.0f);
    EXPECT_EQ(held.m_iAttractedPlayer, 0);
    EXPECT_EQ(another.m_iAttractedPlayer, -1) << "its hero already draws a unique one";
    EXPECT_EQ(standard.m_iAttractedPlayer, 0) << "standard ones still come";

    // The hero runs out of the radius: the unique pickup stops and lets go.
    PositionOf(first) = {-1000.0f, 0.0f, 0.0f};
    const MXVector3 stopped = PositionOf(held);
    // The hero at -1000 is 1400 from the pickup at 400. Letting go happens in the same update,
    // before any movement, and also takes the pickup off the hero's list.
    held.Update(0.5f);
    EXPECT_EQ(held.m_iAttractedPlayer, -1);
    EXPECT_EQ(held.m_fFlightSpeed, 0.0f);
    EXPECT_FLOAT_EQ(PositionOf(held).x, stopped.x);
    EXPECT_EQ(DrawnBy(0), std::vector<MXActorEntry*>{standard.GetActorEntry()});

    // Back inside before it left for a whole update: still let go. Out and in again: drawn once more.
    PositionOf(first) = {0.0f, 0.0f, 0.0f};
    // The update that let go does not count as the hero having left. Until a later update finds
    // the hero outside, the pickup refuses that hero.
    held.Update(0.5f);
    EXPECT_EQ(held.m_iAttractedPlayer, -1);
    PositionOf(first) = {-2000.0f, 0.0f, 0.0f};
    // This update sees the hero outside and ends the refusal, so the next one can draw the pickup
    // again. The other unique pickup is not updated meanwhile, so it cannot take the free place.
    held.Update(0.5f);
    PositionOf(first) = {0.0f, 0.0f, 0.0f};
    held.Update(0.5f);
    EXPECT_EQ(held.m_iAttractedPlayer, 0);

    // Let go again, another hero in range takes it at once.
    PositionOf(first) = {-2000.0f, 0.0f, 0.0f};
    PositionOf(second) = PositionOf(held) + MXVector3(0.0f, 0.0f, 500.0f);
    // The first update lets go of the hero at -2000, and by the end of the second the other hero,
    // 500 away, has the pickup. The wait to leave and return applies only to the hero that was let
    // go.
    held.Update(0.5f);
    held.Update(0.5f);
    EXPECT_EQ(held.m_iAttractedPlayer, 1);
    EXPECT_EQ(DrawnBy(1), std::vector<MXActorEntry*>{held.GetActorEntry()});
}
