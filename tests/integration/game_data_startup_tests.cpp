// The game's data tables on the booted engine: the sample's global configuration is loaded at start-up
// and the accessor returns its values, and every table of the sample is there with its references.
#include "SampleEngine.h"

#include "projectdata/GHEquipmentTables.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Interface.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "projectdata/GHProjectData_Tables.h"
#include "projectdata/GHUnlockables.h"
#include "projectdata/GHUpgrades.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

// One boot feeds the whole test: each row is fetched by name or id from its table, and its values
// are compared with the sample data. References between tables are checked by pointer equality, so
// a copy with the same values would not pass. Nothing is started or run before the last block, so
// all the values seen come from the boot alone.
TEST(GameDataAtStartup, TheSampleConfigurationAndTablesLoadWithTheirValues)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleEngine engine = BootSampleEngine();

    GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    // ASSERT is used where later lines dereference or index the result, since it leaves the test
    // at once; EXPECT records the mismatch and lets the remaining tables be checked.
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->m_strName, "sample_config");
    EXPECT_EQ(config->m_uiNumMissionsForVictory, 16u);
    EXPECT_EQ(config->m_fGravity, 7200.0f);
    EXPECT_EQ(config->m_ulFixedSeed, 4321u);
    EXPECT_EQ(config->m_uiNumMissionsForVictoryBaseGame, 7u) << "unwritten values keep their defaults";
    ASSERT_NE(config->m_pPlayer, nullptr);
    EXPECT_EQ(config->m_pPlayer->m_fNakedHealth, 25.0f);
    EXPECT_EQ(config->m_pPlayer->m_uiPlayerLevelCap, 7u);
    EXPECT_EQ(config->m_pPlayer->m_fPostDashTime, 0.75f);
    EXPECT_EQ(config->m_pProjectile->m_fMaxProjectileSpeed, 15000.0f);
    // The negative value shows that the size category is read as a signed number.
    EXPECT_EQ(config->m_pProjectile->m_iMinSizeCategory, -2);
    EXPECT_EQ(config->m_pDifficulty->m_iStartingDifficultyCeiling, 12);
    EXPECT_EQ(config->m_pEquimentRanges->GetNumMods(12), 2u);
    EXPECT_EQ(config->m_pAbilities->m_fBuzzsawHeightOffset, 151.0f);
    // A second call returns the same object, so the accessor hands out one shared configuration
    // and not a fresh copy. A change made through the pointer is seen by every later caller.
    EXPECT_EQ(GHProjectData_GlobalConfig::GetGlobalConfig(), config);

    auto* burst = GHProjectData_ShotPattern::FindByName("sample_burst");
    ASSERT_NE(burst, nullptr);
    // The exact count is settled first because element 1 is indexed below to reach the projectile.
    ASSERT_EQ(burst->m_apElements.size(), 3u);
    EXPECT_EQ(GHGetVibrationIndex(*burst), GH_VIBRATION_HERO_SHOOT);
    GHProjectData_Projectile* pellet = burst->m_apElements[1]->m_pProjectile;
    ASSERT_NE(pellet, nullptr);
    EXPECT_EQ(pellet->m_strName, "sample_pellet");
    ASSERT_EQ(pellet->m_apEvents.size(), 1u);
    EXPECT_EQ(pellet->m_apEvents[0]->m_pShotPattern, GHProjectData_ShotPattern::FindByName("sample_split"));
    ASSERT_EQ(pellet->m_apSpeedCurve.size(), 1u);
    EXPECT_NEAR(pellet->m_apSpeedCurve[0]->Evaluate(0.0f), 1.0f, 1e-4f);
    // Past 1.0 the curve holds its value: the result at 3.0 is compared with the result at 1.0, so
    // the check needs no number for the end of the curve.
    EXPECT_NEAR(pellet->m_apSpeedCurve[0]->Evaluate(3.0f), pellet->m_apSpeedCurve[0]->Evaluate(1.0f), 1e-4f);
    // The expected 2400 lies below the configured maximum of 15000 checked above, so this covers a
    // speed under that limit.
    EXPECT_EQ(pellet->GetClampedSpeed(), 2400.0f);

    auto* first = GHProjectData_StorylineSnippet::FindByName("sample_story_1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->m_pNextSnippet, nullptr);
    // Two hops along the links lead from the first snippet to the third; the check above keeps the
    // first hop from being null.
    EXPECT_EQ(first->m_pNextSnippet->m_pNextSnippet,
              GHProjectData_StorylineSnippet::FindByName("sample_story_3"));
    std::string sound;
    EXPECT_TRUE(GHResolveDataFileName(first->m_strSoundfile, sound));

    auto* intro = GHProjectData_VideoSubtitlesTopLevel::FindByName("intro");
    ASSERT_NE(intro, nullptr);
    ASSERT_NE(intro->FindLine(3.0f), nullptr);
    EXPECT_EQ(intro->FindLine(3.0f)->m_strSubtitles, "Someone has to go down there.");

    auto* linear = GHProjectData_MultiplayerDamageScaler::FindByName("sample_linear");
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->m_eFunction, GH_DAMAGE_SCALER_LINEAR);
    auto* drops = GHLootTable::FindByName("sample_drops");
    ASSERT_NE(drops, nullptr);
    EXPECT_EQ(drops->m_apLootEntries.size(), 2u);
    EXPECT_EQ(drops->m_eTableType, GH_LOOTTABLE_SEQUENTIAL);
    EXPECT_NE(GHProjectData_Achievement::FindByName("ACH_FIRST_RUN"), nullptr);
    // The tip's full text is its key, so rewording it in the sample data makes this lookup fail.
    EXPECT_NE(GHProjectData_LoadingScreenTips::FindByName("Goop slows enemies and heroes alike."), nullptr);
    EXPECT_NE(GHProjectData_Interface::FindByName("interface_hud"), nullptr);

    // Variants and upgrades: the meta upgrade's embedded weapon upgrade reaches its mod in the other table.
    auto* barrel = GHProjectData_EquipmentVariant::FindByName("sample_long_barrel");
    ASSERT_NE(barrel, nullptr);
    ASSERT_EQ(barrel->m_apAttributeSets.size(), 2u);
    EXPECT_EQ(barrel->m_apAttributeSets[1]->m_fSelectionWeight, 3.0f);
    auto* meta = GHProjectData_MetaUpgrade::FindByName("sample_rapid_fire");
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->m_uiRarityWeight, 3u);
    // The weapon upgrade is held by value inside the meta upgrade, despite its pointer-like name,
    // so it needs no null check of its own. Its mod and pattern are pointers to rows of other
    // tables.
    EXPECT_EQ(meta->m_pMajorPrimaryWeapon.m_pMod,
              GHProjectData_EquipmentVariant::FindByName("sample_rapid_mod"));
    EXPECT_EQ(meta->m_pMajorPrimaryWeapon.m_pPattern, GHProjectData_ShotPattern::FindByName("sample_split"));
    GHProjectData_EquipmentWeaponInstance weapon;
    float rate = 2.0f;
    // The rate is passed by reference and scaled in place: 2.0 goes in and 4.5 comes out, a total
    // factor of 2.25.
    meta->m_pMajorPrimaryWeapon.ModifyAttributeMultiplicative(0, 2, rate, ITEMATTRIBUTE_RATE_OF_FIRE,
                                                              &weapon);
    EXPECT_FLOAT_EQ(rate, 4.5f);
    // With null as the second category, the cannon category alone does not make the upgrade
    // suitable.
    EXPECT_FALSE(meta->SuitsWeaponCategories(
        GHProjectData_EquipmentVariant::FindByName("sample_cannon_category"), nullptr));
    EXPECT_EQ(meta->m_pMajorHero.m_ulJumpJetJumps, 1u);
    // The count shows that the upgrade really has a condition, so the false below is not the
    // answer of an empty list.
    ASSERT_EQ(meta->m_pMinorHero.m_apUpgradeConditions.size(), 1u);
    EXPECT_FALSE(meta->m_pMinorHero.TestConditions(0)) << "no run gold yet";
    EXPECT_EQ(GHProjectData_UpgradeMinor::FindByName("sample_sturdy")->m_fPlayerHPAdditive, 25.0f);
    EXPECT_EQ(GHProjectData_UpgradeMajor::FindByName("sample_hover")->m_fHoverBootsDuration, 1.5f);
    EXPECT_NE(GHProjectData_UpgradeMajorSecondaryWeapon::FindByName("sample_rapid_sw"), nullptr);

    // Templates, roll tables, hero classes, perks and unlockables, each pointing into the other tables.
    auto* barrelTemplate = GHEquipmentItemTemplate::FindByName("sample_long_barrel_template");
    ASSERT_NE(barrelTemplate, nullptr);
    EXPECT_EQ(barrelTemplate->m_pVariant, barrel);
    EXPECT_EQ(barrelTemplate->m_eType, ITEMTYPE_WEAPON_BARREL);
    auto* rolls = GHItemQualityRollTable::FindByName("sample_mob_rolls");
    ASSERT_NE(rolls, nullptr);
    ASSERT_EQ(rolls->m_apEntries.size(), 2u);
    EXPECT_EQ(rolls->m_apEntries[1]->m_eQuality, ITEMQUALITY_RARE);
    auto* gunner = GHProjectData_HeroClass::FindByName("heroclass_Gunner_template");
    ASSERT_NE(gunner, nullptr);
    EXPECT_EQ(gunner->m_iStartingGold, 150);
    // The free upgrade is the same row that was found by name above, and the cashback perk further
    // down refers to it too: one meta upgrade shared by several tables.
    EXPECT_EQ(gunner->m_freeUpgradeA.m_pMetaUpgrade, meta);
    ASSERT_EQ(gunner->m_apTemplateReferences.size(), 7u)
        << "the barrel, a frame, an engine and four armour pieces";
    EXPECT_EQ(gunner->m_apTemplateReferences[0]->m_pTemplate, barrelTemplate);
    std::string description;
    // The text is written into the string passed in. Searching backwards from position 0 can match
    // only at the very start, so a result of 0 means the text begins with the expected part; the
    // same words further in would give npos.
    gunner->GetDescriptionText(description);
    // The class's texts come from the sample's English string table.
    EXPECT_EQ(description.rfind("<font size=\"25\">Twin Cannon </font><font size=\"18\">\nTwo barrels, one "
                                "trigger. </font><font size=\"25\">\nHarpoon </font>",
                                0),
              0u)
        << description;
    // This sentence may stand anywhere after the opening, so a plain search is enough.
    EXPECT_NE(description.find("Shots spread less while standing."), std::string::npos) << description;
    auto* scout = GHProjectData_HeroClass::FindByName("heroclass_Scout_template");
    ASSERT_NE(scout, nullptr);
    auto* cashback = GHProjectData_Perk::FindByName("sample_cashback");
    ASSERT_NE(cashback, nullptr);
    EXPECT_EQ(cashback->m_pMetaUpgrade, meta);
    EXPECT_EQ(cashback->GetValue(2), 9.0f);
    // Perks can be found by id as well as by name; this row is reached through its id alone.
    ASSERT_NE(GHProjectData_Perk::FindById(GHPERK_EVASION), nullptr);
    EXPECT_EQ(GHProjectData_Perk::FindById(GHPERK_EVASION)->m_uiMaxPicks, 3u);
    auto* unlock = GHProjectData_TopLevelUnlockable::FindByName("scout_unlock");
    ASSERT_NE(unlock, nullptr);
    ASSERT_EQ(unlock->m_apUnlockConditions.size(), 2u);
    // The list entry is not the condition itself: it hands out a condition object, which can be
    // asked what it unlocks and whether it is met.
    const GHUnlockCondition* firstRun = unlock->m_apUnlockConditions[0]->GetCondition();
    ASSERT_NE(firstRun, nullptr);
    // One condition can unlock targets of different kinds: the same object accepts a hero class
    // and an achievement, and turns down a hero class it does not name.
    EXPECT_TRUE(firstRun->Unlocks(scout));
    EXPECT_TRUE(firstRun->Unlocks(GHProjectData_Achievement::FindByName("ACH_FIRST_RUN")));
    EXPECT_FALSE(firstRun->Unlocks(gunner));
    // Starting at -1 makes the later 0 meaningful: it can only be there if Test wrote the progress
    // even though it returned false.
    float progress = -1.0f;
    EXPECT_FALSE(firstRun->Test(&progress)) << "a fresh profile has finished no run";
    EXPECT_EQ(progress, 0.0f);
    // The first condition is unmet, as just shown, and that is enough to keep the whole unlockable
    // locked.
    EXPECT_FALSE(unlock->AllConditionsHold());

    // The limit has to be set before the loop is entered, because it is what makes RunLoop return.
    engine.m_pFramework->SetFrameLimit(2);
    engine.m_pFramework->RunLoop();
    engine.m_pFramework->Shutdown();
    // The resources are released last, after the framework has shut down; no table pointer from
    // above is used past this point.
    delete engine.m_pResources;
}
