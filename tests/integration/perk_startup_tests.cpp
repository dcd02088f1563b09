// The sample's perks on the booted engine: the level-up offer draws among them, the money perk fires once
// per 100 spent and grants its gold and meta upgrade, and the experience perk adds its experience once per
// grant without firing itself again. The sample target carries the perks component.
#include "SampleChecks.h"
#include "SampleSession.h"
#include "TestLog.h"
#include "WorldChecks.h"
#include "actorcomponents/GHActorComponent_Perks.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHGameSession.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
// The hero of slot 0 without an actor: the sample perks ask only for an equipment refresh.
class PerkStartupHero : public GHPerkHero
{
public:
    uint32_t GetPlayerSlot() const override { return 0; }
    MXActorEntry* GetPerkActor() const override { return nullptr; }
    void SpawnAtHero(MXProjectData_Core_Raw_ActorPrefab*) override {}
    void FireShotPattern(GHProjectData_ShotPattern*) override {}
    void RefreshEquipmentStats() override { ++m_uiRefreshes; }
    void RepairSecondWeapon(float) override {}
    void AddOrbitalShields(uint32_t) override {}
    uint32_t m_uiRefreshes = 0;
};
} // namespace

TEST(PerksAtStartup, TheSamplePerksAreOfferedAndFireOnMoneySpentAndExperienceGained)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleSessionEngine engine;
    GHGameSession* session = engine.Session();
    ASSERT_NE(session, nullptr);
    GHPlayerData* profile = engine.Profile();
    ASSERT_NE(profile, nullptr);
    GHPlayerRunData& run = *profile->m_ppRunData[0];
    run.m_pClass = GHProjectData_HeroClass::FindByName("heroclass_Gunner_template");
    ASSERT_NE(run.m_pClass, nullptr);
    GHProjectData_Perk* cashback = GHProjectData_Perk::FindByName("sample_cashback");
    GHProjectData_Perk* insight = GHProjectData_Perk::FindByName("sample_insight");
    GHProjectData_MetaUpgrade* rapidFire = GHProjectData_MetaUpgrade::FindByName("sample_rapid_fire");
    ASSERT_NE(cashback, nullptr);
    ASSERT_NE(insight, nullptr);
    ASSERT_NE(rapidFire, nullptr);
    PerkStartupHero hero;

    // The offer leaves out the excluded perk and those held to their maximum.
    GHPlayerCharacterPerks& perks = *profile->GetCharacterPerks(0, nullptr);
    perks.AddPerk(insight, false);
    GHProjectData_Perk* aegis = GHProjectData_Perk::FindByName("sample_aegis");
    ASSERT_NE(aegis, nullptr);
    perks.AddPerk(aegis, false);
    GHProjectData_Perk* bounty = GHProjectData_Perk::FindByName("sample_bounty");
    ASSERT_NE(bounty, nullptr);
    perks.AddPerk(bounty, false);
    for (int i = 0; i < 16; ++i)
    {
        const GHProjectData_Perk* offered = profile->PickRandomPerk(cashback);
        ASSERT_NE(offered, nullptr);
        EXPECT_EQ(offered->m_strName, "sample_evasion");
    }
    perks.AddPerk(cashback, true);
    EXPECT_EQ(perks.GetPerkDescription(insight, false), "Gain 10 more experience.");

    // 250 spent: two steps of 100, each 7 gold (5 + 2 for the stack) and one stack of the upgrade.
    run.m_iGold = 0;
    run.m_iGoldSpent = 250;
    run.m_apMetaUpgrades.clear();
    profile->TriggerPerks(GHPERKTRIGGER_ON_PURCHASE, hero);
    EXPECT_EQ(run.m_iGold, 14u);
    EXPECT_EQ(run.CountStacks(rapidFire), 2u);
    EXPECT_EQ(hero.m_uiRefreshes, 2u);
    run.m_iGoldSpent = 280;
    profile->TriggerPerks(GHPERKTRIGGER_ON_PURCHASE, hero);
    EXPECT_EQ(run.m_iGold, 14u) << "30 more is no step";

    // The first level needs the sample's base experience; the perk's 10 and the grant of 1 pass it by 1.
    const uint32_t need = perks.GetXPForNextLevel();
    ASSERT_GT(need, 10u);
    perks.m_ulCurrentXP = need - 10;
    profile->AddExperience(1, hero);
    EXPECT_EQ(perks.m_ulLevelUnclaimed, 1u);
    EXPECT_EQ(perks.m_ulCurrentXP, 1u);
    EXPECT_EQ(run.GetPerkRunData("sample_insight")->m_TriggerCount, 1u);

    run.m_apMetaUpgrades.clear();
}

TEST(PerksAtStartup, TheSampleTargetIsBuiltWithAnIdlePerksComponent)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    MXTestLog log;
    tSampleEngine engine = BootSampleEngine();
    const tSampleEngineShutdown shutdown{engine};
    MXFramework* framework = engine.m_pFramework;
    framework->SetFrameLimit(1);
    StartGame(engine.m_pResources, framework);
    auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    ASSERT_NE(world, nullptr);
    RunSampleFrames(*framework, 2);

    MXActorEntry* target = FindActorOfEntry(*world, "shielded_target");
    ASSERT_NE(target, nullptr);
    auto* perks = target->GetComponent<GHActorComponent_Perks>();
    ASSERT_NE(perks, nullptr);
    EXPECT_EQ(perks->m_pHero, nullptr);
    EXPECT_EQ(perks->m_uiComponentFlags, 0u) << "never updated";
    ExpectOnlyKnownSampleWarnings(log);
}
