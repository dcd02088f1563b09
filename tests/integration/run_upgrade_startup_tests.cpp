// A run's meta upgrades on the booted engine: the sample's upgrade, loaded with its mod and exclusions, is
// offered to a run whose weapons it suits and folds into the run's weapon values, shot effects and the
// hero's equipment stats once per stack.
#include "SampleSession.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHEquipmentVariant.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHGameSession.h"
#include "world/GHWorldNetworkRecords.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <vector>

namespace
{
GHProjectData_EquipmentWeaponInstance* RunUpgradeWeapon(bool primary)
{
    auto* weapon = new GHProjectData_EquipmentWeaponInstance;
    weapon->m_pFrame = new GHProjectData_EquipmentInstance;
    weapon->m_pEngine = new GHProjectData_EquipmentInstance;
    weapon->m_pBarrel = new GHProjectData_EquipmentInstance;
    weapon->m_bIsPrimaryWeapon = primary;
    return weapon;
}
} // namespace

TEST(RunUpgradesAtStartup, TheSampleUpgradeIsOfferedToSuitedWeaponsAndFoldsIntoTheRunPerStack)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleSessionEngine engine;
    GHGameSession* session = engine.Session();
    ASSERT_NE(session, nullptr);
    ASSERT_NE(session->GetPlayerData(), nullptr);
    GHPlayerRunData& run = *session->GetPlayerData()->m_ppRunData[0];
    GHProjectData_MetaUpgrade* upgrade = GHProjectData_MetaUpgrade::FindByName("sample_rapid_fire");
    GHProjectData_EquipmentVariant* cannon =
        GHProjectData_EquipmentVariant::FindByName("sample_cannon_category");
    ASSERT_NE(upgrade, nullptr);
    ASSERT_NE(cannon, nullptr);

    run.DestroyInstances();
    run.m_apMetaUpgrades.clear();
    run.m_pWeapon = RunUpgradeWeapon(true);
    run.m_pSecondaryWeapon = RunUpgradeWeapon(false);
    GHProjectData_MetaUpgrade* companion = GHProjectData_MetaUpgrade::FindByName("sample_companion");
    ASSERT_NE(companion, nullptr);
    // The sawyer's fire walk suits every weapon too; its rarity weight of 0 keeps it out of the random
    // pickups' draw, so their seeded draws are those of the other two.
    GHProjectData_MetaUpgrade* fireWalk = GHProjectData_MetaUpgrade::FindByName("sample_fire_walk");
    ASSERT_NE(fireWalk, nullptr);
    EXPECT_EQ(fireWalk->m_uiRarityWeight, 0u);
    // So does the jet harness, kept out of the draw the same way.
    GHProjectData_MetaUpgrade* harness = GHProjectData_MetaUpgrade::FindByName("sample_jet_harness");
    ASSERT_NE(harness, nullptr);
    EXPECT_EQ(harness->m_uiRarityWeight, 0u);
    using tOffered = std::set<GHProjectData_MetaUpgrade*>;
    std::vector<GHProjectData_MetaUpgrade*> offered;
    run.GetAvailableMetaUpgrades(offered);
    EXPECT_EQ(tOffered(offered.begin(), offered.end()), (tOffered{fireWalk, harness, companion, upgrade}));
    EXPECT_EQ(offered.size(), 4u);
    run.m_pWeapon->m_pFrame->m_ppCategory = cannon;
    offered.clear();
    run.GetAvailableMetaUpgrades(offered);
    EXPECT_EQ(tOffered(offered.begin(), offered.end()), (tOffered{fireWalk, harness, companion}))
        << "the rapid fire's primary-weapon part excludes cannons; the others suit every weapon";
    run.m_pWeapon->m_pFrame->m_ppCategory = nullptr;

    run.AddMetaUpgrade(upgrade);
    run.AddMetaUpgrade(upgrade);
    float rate = 1.0f;
    run.ApplyMultiplicativeModifiers(rate, ITEMATTRIBUTE_RATE_OF_FIRE, run.m_pWeapon);
    EXPECT_FLOAT_EQ(rate, 1.5f * 1.5f) << "the mod's factor once per stack";
    GHWorld_ProjectileShotInfo proc;
    run.SetupShotEffects(proc, true, true);
    EXPECT_EQ(proc.m_ulEffectMask, 1u << PROJECTILEEFFECT_INCENDIARY);
    EXPECT_TRUE(run.HasProcableShotEffects(true));
    EXPECT_FALSE(run.HasProcableShotEffects(false));
    GHEquipmentStats stats;
    run.ComputeEquipmentStats(stats);
    EXPECT_EQ(stats.m_ulJumpJetJumps, 2u);
    EXPECT_EQ(stats.m_ulOrbitalShields, 1u) << "a shield count, not one per stack";
    EXPECT_EQ(stats.m_fOrbitalShieldSpawnTime, 8.0f);
    EXPECT_TRUE(stats.m_abArmorAbilities[ARMORABILITY_REFLECT]);

    run.m_apMetaUpgrades.clear();
}
