// The hero's overdrive on a hero the session spawned: the meter (ready after set-up, spent, recharging, a
// meter landing exactly on the cost), the tiers by rage range and their bonus, the buzzsaw a client asks the
// host for, and the meter the hero's death refills.
#include "GHHeroTestWorld.h"
#include "actorcomponents/GHActorComponent_Overdrive.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHUpgrades.h"
#include "resources/GHResourcePlugin_GameData.h"
#include "session/GHGameSessionDatagrams.h"
#include "world/GHWorldNetworkRecords.h"
#include "world/MXWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Stands in for the hero's perk owner, so the player data's perk triggers reach this actor.
class GHOverdrivePerkProbe final : public MXActorCode, public GHPerkHero
{
    MX_DECLARE_ACTOR_TYPE(GHOverdrivePerkProbe)
    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    void Init_PostComponents(int32_t) override {}
    void Update(float) override {}
    uint32_t GetPlayerSlot() const override { return 0; }
    MXActorEntry* GetPerkActor() const override { return m_pActorEntry; }
    void SpawnAtHero(MXProjectData_Core_Raw_ActorPrefab*) override {}
    void FireShotPattern(GHProjectData_ShotPattern*) override {}
    void RefreshEquipmentStats() override {}
    void RepairSecondWeapon(float) override {}
    void AddOrbitalShields(uint32_t) override {}
};
MX_IMPLEMENT_ACTOR_CODE(GHOverdrivePerkProbe)
GH_IMPLEMENT_REFLECTED_TYPE(GHOverdrivePerkProbe, declaration) {}

namespace
{
class Overdrive : public HeroSpawn
{
public:
    void SetUp() override
    {
        HeroSpawn::SetUp();
        GHActorComponent_Overdrive::GetStaticType();
        GHResourceDescriptor_Perks::GetInstance();
        m_pPrefab->m_apComponents.push_back(
            new MXProjectData_Core_Raw_ActorComponent(*GHActorComponent_Overdrive::GetStaticType()));
        m_pConfig->m_pOverdrive->m_fShotODActivation = 10.0f;
        m_pConfig->m_pOverdrive->m_fShotODDuration = 2.0f;
        m_pConfig->m_pOverdrive->m_fShotODRadius = 300.0f;
        m_pConfig->m_pAbilities->m_fHarpoonActivation = 6.0f;
        m_pConfig->m_pAbilities->m_fHarpoonDuration = 1.0f;
        m_Class.m_strName = "class_overdrive";
        m_Class.m_eCooldownAbility = COOLDOWNABILITY_RAGE;
        GHPlayerData* data = m_pSession->GetPlayerData();
        ASSERT_NE(data, nullptr);
        if (!data->m_ppRunData[0])
            data->m_ppRunData[0] = new GHPlayerRunData;
        data->m_ppRunData[0]->m_pClass = &m_Class;
        m_pHero = Spawn(0, MXVector3(0.0f, 0.0f, 0.0f));
        ASSERT_NE(m_pHero, nullptr);
        m_pHero->GetActorEntry()->AddActorCode(new GHOverdrivePerkProbe); // owned by the actor
        m_pOverdrive = m_pHero->GetOverdrive();
        ASSERT_NE(m_pOverdrive, nullptr) << "the hero binds the actor's overdrive";
    }
    void TearDown() override
    {
        if (GHPlayerData* data = m_pSession->GetPlayerData())
            if (data->m_ppRunData[0])
            {
                data->m_ppRunData[0]->m_apMetaUpgrades.clear();
                data->m_ppRunData[0]->m_pClass = nullptr;
            }
        HeroSpawn::TearDown();
    }
    const GHGameSession_Datagram_P2S_PlayerHealthChanged& Status() const
    {
        return m_pSession->GetCoopSession().GetPlayerStatus(0);
    }

    GHProjectData_HeroClass m_Class;
    GHWorld_ProjectileShotInfo m_Weapon;
    GHActorCode_Hero* m_pHero = nullptr;
    GHActorComponent_Overdrive* m_pOverdrive = nullptr;
};
} // namespace

TEST_F(Overdrive, ASetUpAbilityIsReadySpendsItsMeterRunsAndRechargesAtTheEquipmentRate)
{
    EXPECT_TRUE(m_pOverdrive->IsSetupPending()) << "the test hero has no weapon: the set-up waits for one";
    m_pOverdrive->Activate();
    EXPECT_EQ(m_pOverdrive->GetRemainingActiveTime(), 0.0f) << "refused while the set-up is pending";

    const struct
    {
        eQVNCooldownAbility m_eAbility;
        int32_t m_iMode;
        float m_fCost;
        float m_fDuration;
    } classes[] = {
        {COOLDOWNABILITY_RAGE, GHActorComponent_Overdrive::kModeRage, 10.0f, 2.0f},
        {COOLDOWNABILITY_HARPOON_SHOT, GHActorComponent_Overdrive::kModeHarpoon, 6.0f, 1.0f},
        {COOLDOWNABILITY_NONE, GHActorComponent_Overdrive::kModeNone, 6.0f, 1.0f}, // keeps the last values
    };
    for (const auto& c : classes)
    {
        SCOPED_TRACE(static_cast<int>(c.m_eAbility));
        m_Class.m_eCooldownAbility = c.m_eAbility;
        m_pOverdrive->SetupForWeapon(&m_Weapon);
        EXPECT_FALSE(m_pOverdrive->IsSetupPending());
        EXPECT_EQ(m_pOverdrive->GetMode(), c.m_iMode);
        EXPECT_FLOAT_EQ(m_pOverdrive->GetActivationCost(), c.m_fCost);
        EXPECT_FLOAT_EQ(m_pOverdrive->GetDuration(), c.m_fDuration);
        EXPECT_FLOAT_EQ(m_pOverdrive->GetMeter(), c.m_fCost) << "ready at once";
    }

    m_Class.m_eCooldownAbility = COOLDOWNABILITY_RAGE;
    m_pOverdrive->SetupForWeapon(&m_Weapon);
    m_pOverdrive->Activate();
    EXPECT_EQ(m_pOverdrive->GetMeter(), 0.0f);
    EXPECT_FLOAT_EQ(m_pOverdrive->GetRemainingActiveTime(), 2.0f);
    EXPECT_EQ(Status().m_uiActiveOverdrive, 1u) << "the status shows the running rage";
    EXPECT_EQ(Status().m_fMaxOverdrive, 10.0f);

    // The meter stays empty while the ability runs; then it recharges at rate 1 without equipment stats.
    m_pOverdrive->Update(1.5f);
    EXPECT_EQ(m_pOverdrive->GetMeter(), 0.0f);
    m_pOverdrive->Update(0.5f);
    EXPECT_EQ(m_pOverdrive->GetRemainingActiveTime(), 0.0f);
    EXPECT_EQ(Status().m_uiActiveOverdrive, 0u);
    m_pOverdrive->Update(4.0f);
    EXPECT_FLOAT_EQ(m_pOverdrive->GetMeter(), 4.0f);
    EXPECT_FLOAT_EQ(Status().m_fCurOverdrive, 4.0f) << "each recharging frame sends the status";
    m_pOverdrive->Activate();
    EXPECT_FLOAT_EQ(m_pOverdrive->GetMeter(), 4.0f) << "refused below the cost";

    // A weapon change mid-ability ends it and leaves the meter full.
    m_pOverdrive->Update(7.0f);
    EXPECT_FLOAT_EQ(m_pOverdrive->GetMeter(), 10.0f);
    m_pOverdrive->Activate();
    m_pOverdrive->SetupForWeapon(&m_Weapon);
    EXPECT_EQ(m_pOverdrive->GetRemainingActiveTime(), 0.0f);
    EXPECT_FLOAT_EQ(m_pOverdrive->GetMeter(), 10.0f);

    // A cost of 0 can never be activated.
    m_Class.m_eCooldownAbility = COOLDOWNABILITY_HERO_CUSTOM;
    m_pOverdrive->SetupForWeapon(&m_Weapon);
    m_pOverdrive->Activate();
    EXPECT_EQ(m_pOverdrive->GetRemainingActiveTime(), 0.0f);
    EXPECT_EQ(m_pOverdrive->GetActivationCost(), 0.0f);
}

// The cooldown perks run from the activation until the meter is full again; a meter that lands exactly on
// the cost is full too (a strict comparison left such a meter, and its perks, on forever).
TEST_F(Overdrive, AMeterLandingExactlyOnTheCostRefillsAndEndsTheCooldownPerks)
{
    GHProjectData_MetaUpgrade* upgrade = GHMakeTestMetaUpgrade("overdrive_cooldown_upgrade", 8);
    GHProjectData_Perk cooldown;
    cooldown.m_strName = "overdrive_cooldown";
    cooldown.m_ePerk = GHPERK_OTHERS;
    cooldown.m_ePerkTigger = GHPERKTRIGGER_WHILE_ABILITY_COOLDOWN;
    cooldown.m_pMetaUpgrade = upgrade;
    cooldown.m_uiMaxPicks = 1;
    GHPlayerData* data = m_pSession->GetPlayerData();
    data->GetCharacterPerks(0, &m_Class)->AddPerk(&cooldown, false);
    GHPlayerRunData& run = *data->m_ppRunData[0];
    ASSERT_NE(GHGameSession::FindPerkHero(m_pHero->GetActorEntry()), nullptr);
    ASSERT_EQ(data->GetCharacterPerks(0, nullptr)->GetPerkStackCount(&cooldown), 1u);

    m_pOverdrive->SetupForWeapon(&m_Weapon); // rage: cost 10, runs 2 s
    m_pOverdrive->Activate();
    EXPECT_EQ(run.CountStacks(upgrade), 1u) << "the activation starts the cooldown perks";
    m_pOverdrive->Update(2.0f); // the ability ends
    m_pOverdrive->Update(7.5f);
    EXPECT_EQ(run.CountStacks(upgrade), 1u) << "still recharging";
    m_pOverdrive->Update(2.5f); // 7.5 + 2.5 is exactly the cost
    EXPECT_EQ(m_pOverdrive->GetMeter(), 10.0f);
    EXPECT_EQ(run.CountStacks(upgrade), 0u) << "full: the cooldown perks end";

    // Death refills the meter at once and ends them as well.
    m_pOverdrive->Activate();
    EXPECT_EQ(run.CountStacks(upgrade), 1u);
    m_pHero->ChangeHealth(-1000.0f);
    EXPECT_TRUE(m_pHero->IsDead());
    EXPECT_EQ(m_pOverdrive->GetMeter(), 10.0f);
    EXPECT_EQ(run.CountStacks(upgrade), 0u);
    delete upgrade;
}

TEST_F(Overdrive, TheTierRisesZeroTwoThreeInRageRangeFallsThreeTwoOneZeroOutOfItAndRampsTheBonus)
{
    m_pOverdrive->m_pfBaseToMaximum[0] = 1.0f; // one player
    m_pOverdrive->m_pfBaseToMaximum[3] = 9.0f;
    m_pOverdrive->m_fMaximumToBase = 0.5f;
    m_pOverdrive->m_fBaseToMinimum = 0.25f;
    m_pOverdrive->m_RateOfFireParams = {1.1f, 1.2f, 1.5f, 2.0f, 3.0f};
    m_pOverdrive->m_bPiercing = true;

    const auto tiers = [this](bool inRange, int steps)
    {
        std::vector<int32_t> seen{m_pOverdrive->GetTier()};
        for (int i = 0; i < steps; ++i)
        {
            m_pOverdrive->UpdateTier(0.125f, inRange);
            if (m_pOverdrive->GetTier() != seen.back())
                seen.push_back(m_pOverdrive->GetTier());
        }
        return seen;
    };
    tOverdriveBonusData bonus;
    m_pOverdrive->GetBonusData(bonus);
    EXPECT_EQ(bonus.m_fRateOfFire, 1.0f) << "tier 0 is neutral whatever the parameters";
    EXPECT_FALSE(bonus.m_bPiercing);

    EXPECT_EQ(tiers(true, 4), (std::vector<int32_t>{0, 2})) << "entering the range starts at tier 2";
    m_pOverdrive->GetBonusData(bonus);
    EXPECT_NEAR(bonus.m_fRateOfFire, 1.75f, 1e-5f) << "half way from the tier-2 start to its target";
    EXPECT_TRUE(bonus.m_bPiercing);
    EXPECT_EQ(tiers(true, 12), (std::vector<int32_t>{2, 3})) << "after the one-player tier-2 time";
    m_pOverdrive->GetBonusData(bonus);
    EXPECT_EQ(bonus.m_fRateOfFire, 3.0f);

    EXPECT_EQ(tiers(false, 12), (std::vector<int32_t>{3, 2, 1, 0}));
    m_pOverdrive->GetBonusData(bonus);
    EXPECT_EQ(bonus.m_fRateOfFire, 1.0f);

    // Back in range from tier 1: straight to tier 2.
    tiers(true, 12);
    tiers(false, 5);
    ASSERT_EQ(m_pOverdrive->GetTier(), 1);
    EXPECT_EQ(tiers(true, 1), (std::vector<int32_t>{1, 2}));
}

// The rage of any player whose status shows it raises the tier of heroes strictly inside its radius.
TEST_F(Overdrive, ARagingPlayersStatusRaisesTheTierOfHeroesStrictlyInsideItsRadius)
{
    m_pOverdrive->m_pfBaseToMaximum[0] = 10.0f;
    m_pHero->GetActorEntry()->m_usNetworkId = 5; // the status names the raging hero by its id
    m_pOverdrive->SetupForWeapon(&m_Weapon);
    m_pOverdrive->Activate();
    ASSERT_EQ(Status().m_uiActiveOverdrive, 1u);
    // A new set-up ends this hero's own rage; the status it sent still shows it, as a peer's would.
    m_pOverdrive->SetupForWeapon(&m_Weapon);
    MXActorComponent_Object3D elsewhere;
    MXActorComponent_Object3D* own = m_pOverdrive->m_pPosition;
    m_pOverdrive->m_pPosition = &elsewhere;
    const MXVector3 rager = m_pHero->GetActorEntry()->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
    const struct
    {
        float m_fDistance;
        int32_t m_iTier;
    } cases[] = {{299.0f, 2}, {300.0f, 0}, {301.0f, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_fDistance);
        elsewhere.m_vPosition = rager + MXVector3(c.m_fDistance, 0.0f, 0.0f);
        m_pOverdrive->Update(0.01f);
        EXPECT_EQ(m_pOverdrive->GetTier(), c.m_iTier);
        for (int i = 0; i < 100; ++i)
            m_pOverdrive->UpdateTier(0.125f, false); // back to tier 0
    }
    m_pOverdrive->m_pPosition = own;
}

// A client asks the host for its buzzsaw: the request carries the spawn point 151 above the hero, the aim's
// angle and the hero's network id; offline the hero throws it itself and watches it.
TEST_F(Overdrive, AClientsBuzzsawIsRequestedFromTheHostAndAnOfflineHeroThrowsItsOwn)
{
    MXProjectData_Core_Raw_ActorPrefab buzzsaw;
    buzzsaw.m_strName = "overdrive_buzzsaw";
    buzzsaw.m_bRequiresNetworkReplication = false;
    buzzsaw.m_apComponents.push_back(
        new MXProjectData_Core_Raw_ActorComponent(*MXActorComponent_Object3D::GetStaticType()));
    m_pConfig->m_pAbilities->m_pBuzzsawPrefab = &buzzsaw;
    m_Class.m_eCooldownAbility = COOLDOWNABILITY_HARPOON_BUZZSAW;
    m_pHero->m_vAimDirection = MXVector2(0.0f, 1.0f);

    m_pOverdrive->SetupForWeapon(&m_Weapon);
    m_pOverdrive->Activate();
    MXActorEntry* thrown = m_pOverdrive->GetThrownBuzzsaw();
    ASSERT_NE(thrown, nullptr) << "offline the hero throws its own";
    EXPECT_FLOAT_EQ(thrown->m_vPosition.z, m_pHero->GetActorEntry()->m_vPosition.z + 151.0f);
    thrown->GetWorld()->QueueActorDestruction(thrown);
    thrown->GetWorld()->Update(0.0f);
    EXPECT_EQ(m_pOverdrive->GetThrownBuzzsaw(), nullptr) << "a destroyed buzzsaw is forgotten";

    for (int32_t slot = 0; slot < 4; ++slot)
        m_pSession->DespawnPlayer(slot);
    GHCoopTestPeer host("host"), joiner("joiner");
    GHCoopTestNetwork network(false, {&host, &joiner}, &host);
    ASSERT_NO_FATAL_FAILURE(JoinInSlotOne(network, host));
    GHPlayerData* data = m_pSession->GetPlayerData();
    if (!data->m_ppRunData[1])
        data->m_ppRunData[1] = new GHPlayerRunData;
    data->m_ppRunData[1]->m_pClass = &m_Class;
    GHActorCode_Hero* client = Spawn(1, MXVector3(150.0f, 0.0f, 0.0f));
    ASSERT_NE(client, nullptr);
    GHActorComponent_Overdrive* overdrive = client->GetOverdrive();
    ASSERT_NE(overdrive, nullptr);
    client->m_vAimDirection = MXVector2(-1.0f, 0.0f);
    overdrive->SetupForWeapon(&m_Weapon);
    network.ClearSent();
    overdrive->Activate();
    EXPECT_EQ(overdrive->GetThrownBuzzsaw(), nullptr) << "a client spawns nothing itself";
    const auto requests = network.SentTo<GHGameSesssion_Datagram_P2S_SpawnVazivorazoCooldownSkill>(&host);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]->m_usOwningPlayer, client->GetActorEntry()->m_usNetworkId);
    EXPECT_FLOAT_EQ(requests[0]->m_fAngle, 180.0f);
    EXPECT_FLOAT_EQ(requests[0]->m_vPosition.z, client->GetActorEntry()->m_vPosition.z + 151.0f);
    data->m_ppRunData[1]->m_pClass = nullptr;
    m_pSession->DespawnPlayer(1);
    network.End();
}
