// What the level hands a hero through its triggers, on a hero the session spawned: salvage into the run's
// gold and the group's keys, tutorial and story zones, a custom camera zone and the victory at the pod.
#include "GHHeroTestWorld.h"
#include "Rendering/MXTrails.h"
#include "TestLog.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/GHActorTriggers.h"
#include "gamestates/GHGameStates.h"
#include "interfacecode/GHInterfaceCode_HUD.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHProjectData_Tables.h"
#include "world/MXWorld.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
class HeroTriggers : public HeroSpawn
{
public:
    void SetUp() override
    {
        HeroSpawn::SetUp();
        GHPlayerData* data = m_pSession->GetPlayerData();
        ASSERT_NE(data, nullptr);
        for (uint32_t slot = 0; slot < 2; ++slot)
            if (!data->m_ppRunData[slot])
                data->m_ppRunData[slot] = new GHPlayerRunData;
        m_pHero = Spawn(0, MXVector3(0.0f, 0.0f, 0.0f));
        m_pGuest = Spawn(1, MXVector3(300.0f, 0.0f, 0.0f));
        ASSERT_NE(m_pHero, nullptr);
        ASSERT_NE(m_pGuest, nullptr);
    }
    template <typename Trigger, typename Payload> static void Fire(GHActorCode_Hero* hero, Payload& payload)
    {
        auto* triggers = hero->GetActorEntry()->GetComponent<MXActorComponent_Trigger>();
        ASSERT_NE(triggers, nullptr);
        triggers->GetTrigger<Trigger>()->Fire(&payload, Payload::GetReflectedDataType());
    }
    GHPlayerRunData& Run(uint32_t slot) const { return *m_pSession->GetPlayerData()->m_ppRunData[slot]; }

    GHActorCode_Hero* m_pHero = nullptr;
    GHActorCode_Hero* m_pGuest = nullptr;
};
} // namespace

// Gold goes to the run of the hero that took it; keys belong to the group and are counted once, by the
// first player's hero, so a guest's key pickup (which every hero hears) adds nothing.
TEST_F(HeroTriggers, SalvagePaysTheRunsGoldAndTheFirstPlayersHeroCountsTheGroupsKeys)
{
    GHCoopSession& coop = m_pSession->GetCoopSession();
    GHPlayerUnlockableData& unlocks = *m_pSession->GetPlayerData()->m_pUnlockables;
    const int32_t gold0 = Run(0).m_iGold, gold1 = Run(1).m_iGold;
    const uint32_t goldPicked = unlocks.m_uiGoldPickedup;
    const struct
    {
        bool m_bGuest;
        eGHPickupType m_eType;
        float m_fAmount;
    } cases[] = {{false, GHPICKUPTYPE_SALVAGE, 12.7f},   {true, GHPICKUPTYPE_SALVAGE, 5.0f},
                 {false, GHPICKUPTYPE_KEY_NORMAL, 2.0f}, {true, GHPICKUPTYPE_KEY_NORMAL, 3.0f},
                 {false, GHPICKUPTYPE_KEY_BIG, 1.0f},    {true, GHPICKUPTYPE_KEY_BIG, 4.0f}};
    for (const auto& pickup : cases)
    {
        GHActorTrigger_GainSalvage_Payload salvage;
        salvage.m_eType = pickup.m_eType;
        salvage.m_fAmount = pickup.m_fAmount;
        Fire<GHActorTrigger_GainSalvage>(pickup.m_bGuest ? m_pGuest : m_pHero, salvage);
    }
    EXPECT_EQ(Run(0).m_iGold, gold0 + 12) << "the amount is taken whole";
    EXPECT_EQ(Run(1).m_iGold, gold1 + 5);
    EXPECT_EQ(unlocks.m_uiGoldPickedup, goldPicked + 12) << "only the local player's gold is its own record";
    EXPECT_EQ(coop.GetTreasureKeys(1), 2);
    EXPECT_EQ(coop.GetTreasureKeys(2), 1);
    EXPECT_EQ(unlocks.m_uiKeysPickedup_Normal, 1u);
    EXPECT_EQ(unlocks.m_uiKeysPickedup_Big, 1u);
}

TEST_F(HeroTriggers, ATutorialZoneIsKeptForTheDisplayAndAnOverlapIsWarned)
{
    MXTestLogInterface log;
    GHActorTrigger_Tutorial_Payload zone;
    zone.m_strMessage = "str_tutorial_jump";
    zone.m_eCommand_1 = GHINPUTCOMMAND_JUMP;
    zone.m_bActive = true;
    Fire<GHActorTrigger_Tutorial>(m_pHero, zone);
    EXPECT_TRUE(m_pHero->IsTutorialZoneActive());
    EXPECT_EQ(m_pHero->GetTutorialZone().m_strMessage, "str_tutorial_jump");
    EXPECT_EQ(m_pHero->GetTutorialZone().m_eCommand_1, GHINPUTCOMMAND_JUMP);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "Tutorial Panel activation zones overlap"), 0);
    Fire<GHActorTrigger_Tutorial>(m_pHero, zone);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "Tutorial Panel activation zones overlap"), 1);
    zone.m_bActive = false;
    Fire<GHActorTrigger_Tutorial>(m_pHero, zone);
    EXPECT_FALSE(m_pHero->IsTutorialZoneActive());
    EXPECT_FALSE(m_pGuest->IsTutorialZoneActive()) << "a zone is the touching hero's";
}

// A story zone starts its chain at once; each snippet stays its display time, then the next follows; a
// zone entered again while its snippet is current does not restart it.
TEST_F(HeroTriggers, AStoryChainShowsEachSnippetForItsTimeThenTheNext)
{
    GHProjectData_StorylineSnippet first, second;
    first.m_fTextDisplayTime = 2.0f;
    first.m_pNextSnippet = &second;
    second.m_fTextDisplayTime = 1.0f;
    GHActorTrigger_StorylineObject_Payload story;
    story.m_pSnippet = &first;
    Fire<GHActorTrigger_StorylineObject>(m_pHero, story);
    EXPECT_EQ(m_pHero->GetCurrentSnippet(), &first);
    m_pHero->UpdateStoryline(0.1f);
    EXPECT_EQ(m_pHero->GetCurrentSnippet(), &second) << "the first is shown; the second waits its turn";
    Fire<GHActorTrigger_StorylineObject>(m_pHero, story);
    EXPECT_EQ(m_pHero->GetCurrentSnippet(), &first) << "another snippet than the current one starts again";
    m_pHero->UpdateStoryline(0.1f);
    m_pHero->UpdateStoryline(1.5f);
    EXPECT_EQ(m_pHero->GetCurrentSnippet(), &second);
    m_pHero->UpdateStoryline(0.5f);
    EXPECT_EQ(m_pHero->GetCurrentSnippet(), nullptr) << "the second shown at the end of the first's time";
    story.m_pSnippet = nullptr; // the snippets are the test's
}

// The pod sends one victory per hero, each naming its hero by network id.
TEST_F(HeroTriggers, TheVictoryPlacesOnlyTheHeroItNamesAndACameraZoneHoldsTheCamera)
{
    GHActorTrigger_StartVictory_Payload victory;
    victory.m_vPosition = MXVector3(800.0f, 0.0f, 500.0f);
    victory.m_usPlayerNetworkId = static_cast<uint16_t>(m_pHero->GetActorEntry()->m_usNetworkId ^ 1u);
    Fire<GHActorTrigger_StartVictory>(m_pHero, victory);
    const auto* place = m_pHero->GetActorEntry()->GetComponent<MXActorComponent_Object3D>();
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->m_vPosition.x, 0.0f) << "another hero's victory is not this hero's";
    victory.m_usPlayerNetworkId = m_pHero->GetActorEntry()->m_usNetworkId;
    Fire<GHActorTrigger_StartVictory>(m_pHero, victory);
    EXPECT_EQ(place->m_vPosition.x, 800.0f);
    EXPECT_EQ(place->m_vPosition.z, 500.0f);

    GHActorTrigger_CustomCamera_Payload zone;
    zone.m_bCustomCamera = true;
    zone.m_vCameraOverride = MXVector3(10.0f, -900.0f, 40.0f);
    Fire<GHActorTrigger_CustomCamera>(m_pHero, zone);
    EXPECT_TRUE(m_pHero->m_bCameraOverride);
    EXPECT_EQ(m_pHero->m_vCameraOverride.y, -900.0f);
    zone.m_bCustomCamera = false;
    Fire<GHActorTrigger_CustomCamera>(m_pHero, zone);
    EXPECT_FALSE(m_pHero->m_bCameraOverride);
}

// The level's bounds are where its actors were made (here the two heroes); a hero 800 below them has left
// the level for good and dies, where it would otherwise fall for ever.
TEST_F(HeroTriggers, AHeroFarBelowTheLevelDiesInsteadOfFallingForEver)
{
    MXActorEntry* actor = m_pHero->GetActorEntry();
    for (const auto& [depth, dead] :
         {std::pair{-700.0f, false}, std::pair{-799.0f, false}, std::pair{-801.0f, true}})
    {
        SCOPED_TRACE(depth);
        actor->m_vPosition = MXVector3(100.0f, 0.0f, depth);
        m_pHero->CheckOutOfLevel();
        EXPECT_EQ(m_pHero->IsDead(), dead);
    }
    EXPECT_FALSE(m_pGuest->IsDead());
}

// Without a helmet to fly in, the armour comes back at once to a dead hero and not at all to a living one.
TEST_F(HeroTriggers, AFlyInWithoutAPieceRestoresOnlyADeadHero)
{
    GHActorTrigger_FlyInArmor_Payload flyIn;
    m_pHero->ChangeHealth(-30.0f);
    const float hurt = m_pHero->m_fHealth;
    Fire<GHActorTrigger_FlyInArmor>(m_pHero, flyIn);
    EXPECT_EQ(m_pHero->m_fHealth, hurt);
    EXPECT_FALSE(m_pHero->IsArmorFlyingIn());
    m_pHero->ChangeHealth(-m_pHero->GetMaxHealth());
    ASSERT_TRUE(m_pHero->IsDead());
    Fire<GHActorTrigger_FlyInArmor>(m_pHero, flyIn);
    EXPECT_GT(m_pHero->m_fHealth, 0.0f);
}

// Someone bought the jackpod: the host tells every client, and each client's HUD hides every slot's offer
// and with it its hero's contact. The same datagram from another member changes nothing.
TEST_F(HeroSpawn, TheHostsJackpodNewsEndsTheClientsOfferAndAMembersDoesNot)
{
    GHCoopTestPeer host("host"), other("other");
    GHCoopTestNetwork network(false, {&host, &other}, &host);
    ASSERT_NO_FATAL_FAILURE(JoinInSlotOne(network, host));
    GHActorCode_Hero* hero = Spawn(1, MXVector3(150.0f, 0.0f, 0.0f));
    ASSERT_NE(hero, nullptr);
    m_pSession->SetHUD(new GHInterfaceCode_HUD);
    hero->m_usPickupNetworkId = 77;
    GHGameSession_Datagram_S2P_SendJackpodBought bought;
    network.Deliver(&other, bought);
    EXPECT_EQ(hero->m_usPickupNetworkId, 77) << "only the host tells of purchases";
    network.Deliver(&host, bought);
    EXPECT_EQ(hero->m_usPickupNetworkId, 0);
    m_pSession->SetHUD(nullptr);
    for (int32_t slot = 0; slot < 4; ++slot)
        m_pSession->DespawnPlayer(slot);
    network.End();
}

// The level entry places the heroes hidden and locked in their pod: they steer nothing and take no hits until
// the entry lets go of them, then stand where the level starts them.
TEST_F(HeroSpawn, TheLevelEntryLocksTheHeroesUntilItEnds)
{
    GHActorCode_Hero* hero = Spawn(0, MXVector3(40.0f, 0.0f, 0.0f));
    ASSERT_NE(hero, nullptr);
    m_pSession->GetCoopSession().SetStartingLocation(MXVector3(500.0f, 0.0f, 0.0f), 0, false);
    {
        GHGameStateGame_LevelEntry entry;
        entry.OnEnter();
        entry.OnUpdate(0.1f);
        ASSERT_EQ(entry.GetHeroes(), std::vector<MXActorEntry*>{hero->GetActorEntry()});
        EXPECT_TRUE(hero->IsLevelStartLocked());
        EXPECT_TRUE(hero->IsLevelEntry()) << "dropping: a hit now is ignored";
        EXPECT_EQ(hero->GetActorEntry()->m_vPosition.x, 500.0f);
        // Through the wait and the pod's fall to the landing and the finish.
        for (int frame = 0; frame < 200 && !entry.IsFinished(); ++frame)
            entry.OnUpdate(0.1f);
        EXPECT_TRUE(entry.IsFinished());
        EXPECT_FALSE(hero->IsLevelEntry()) << "landed";
        EXPECT_TRUE(hero->IsLevelStartLocked()) << "until the entry leaves";
        entry.OnExit();
    }
    EXPECT_FALSE(hero->IsLevelStartLocked());
}

// A tether's trail belongs to the world's trail manager, which draws it until it is taken away: a hero
// despawned while tethered takes its trails with it, and the other hero's stays.
TEST_F(HeroTriggers, AHeroDespawnedWhileTetheredTakesItsTetherTrailsAlong)
{
    MXWorld* world = m_pHero->GetActorEntry()->GetWorld();
    ASSERT_NE(world, nullptr);
    auto* component = static_cast<MXWorldComponent_TrailManager*>(
        world->GetWorldCode(*MXWorldComponent_TrailManager::GetStaticType()));
    ASSERT_NE(component, nullptr);
    MXTrailManager& trails = *component->GetManager();
    const size_t before = trails.GetTrails().size();
    for (const uint16_t taxi : {7, 9})
    {
        GHActorTrigger_TaxiTether_Payload tether;
        tether.m_bTetherActive = true;
        tether.m_uiTaxiNetworkID = taxi;
        Fire<GHActorTrigger_TaxiTether>(m_pHero, tether);
    }
    GHActorTrigger_TaxiTether_Payload guest;
    guest.m_bTetherActive = true;
    guest.m_uiTaxiNetworkID = 11;
    Fire<GHActorTrigger_TaxiTether>(m_pGuest, guest);
    ASSERT_EQ(m_pHero->GetTaxiTetherCount(), 2u);
    ASSERT_EQ(trails.GetTrails().size(), before + 3);

    m_pSession->DespawnPlayer(0);
    m_pHero = nullptr;
    world->Update(1.0f / 60.0f);
    EXPECT_EQ(m_pSession->GetPlayer(0, true), nullptr);
    EXPECT_EQ(trails.GetTrails().size(), before + 1) << "the guest's tether stays";
}
