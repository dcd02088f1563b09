// The saved profile and settings: what a new profile holds, the generated counter names of the mission
// statistics, a fully populated profile through the archive, and the run data's post-load repairs.
#include "GHNetworkTestSupport.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "playerdata/GHPlayerDataTypes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// Builds one equipment part with one attribute. The tier is the caller's, so that parts in
// different places of the profile can be told apart when they are compared. The returned part is
// allocated with new and belongs to whatever it is stored in.
GHProjectData_EquipmentInstance* ProfilePart(uint32_t tier)
{
    auto* part = new GHProjectData_EquipmentInstance;
    part->m_ulTier = tier;
    part->m_eQuality = ITEMQUALITY_EXCEPTIONAL;
    part->m_fRandomModifier = 1.05f;
    part->m_apNameModifiers = {"str_sharp"};
    auto* attribute = new GHProjectData_EquipmentAttributeInstance;
    attribute->m_fValue = 0.5f;
    part->m_apAttributes.push_back(attribute);
    return part;
}

// The three parts take consecutive tiers: ProfileWeapon(4) has a frame of tier 4, an engine of
// tier 5 and a barrel of tier 6, so swapped parts would show in a comparison. The primary flag is
// left at its default, which the round trip below depends on.
GHProjectData_EquipmentWeaponInstance* ProfileWeapon(uint32_t tier)
{
    auto* weapon = new GHProjectData_EquipmentWeaponInstance;
    weapon->m_pFrame = ProfilePart(tier);
    weapon->m_pEngine = ProfilePart(tier + 1);
    weapon->m_pBarrel = ProfilePart(tier + 2);
    weapon->m_bFavorite = true;
    return weapon;
}

// Both the round trip and the test of the committed save build their profile here. A value changed
// here no longer matches the stored bytes, so the save file would have to change with it.
void PopulateProfile(GHPlayerData& profile)
{
    profile.m_iDifficultyMin = -2;
    profile.m_iDifficultyMax = 7;
    profile.m_bHasDoneTutorial = true;
    profile.m_uiTotalXP = 12345;
    profile.m_fPlayerVersion = 1.1f;
    profile.m_eOverdriveMode = OD_HARPOON;
    // A new profile already has its run data, so the slots are filled in place. The gold depends
    // on the slot (100, 101, 102, 103), which reveals slots loaded in the wrong order.
    for (uint32_t slot = 0; slot < GHPlayerData::kPlayerSlots; ++slot)
    {
        GHPlayerRunData& run = *profile.m_ppRunData[slot];
        run.m_ulPlayerIndex = slot;
        run.m_iGold = 100 + slot;
        run.m_fHealth = 80.0f;
        run.m_pWeapon = ProfileWeapon(1);
        run.m_pSecondaryWeapon = ProfileWeapon(4);
        run.m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_1_HELMET] = ProfilePart(2);
        run.m_ppEquippedArmorAndAmmo[ITEMTYPE_BACKER_FLAG] = ProfilePart(3);
        auto* perk = new GHPerkRunData;
        perk->m_strPerkName = "perk_gold";
        perk->m_TriggerCount = 3;
        run.m_aPerkRunData.push_back(perk);
    }
    profile.m_pInventoryData->m_apInventoryItems[ITEMTYPE_WEAPON_ENGINE].push_back(ProfilePart(9));
    profile.m_pInventoryData->m_apInventoryWeapons.push_back(ProfileWeapon(7));
    profile.m_pInventoryData->m_ulInventoryMaterial[ITEMQUALITY_RARE] = 42;
    GHPlayerUnlockableData& unlocks = *profile.m_pUnlockables;
    unlocks.m_ulNumRunsSuccess = 5;
    // This is the last kill category, index 46 of 47, so a list that loads one entry short loses
    // this count.
    unlocks.m_auiKillCountPerCategory[KILLCATEGORY_BATTLE_GATE_4] = 11;
    unlocks.m_RunningTotal.m_pulNumEnemiesKilled[3] = 17;
    // Index 7 is the last of the eight missions, for the same reason.
    unlocks.m_aMissionStats[7].m_fDamageDealt = 2.5f;
    unlocks.m_abUnlockedHeroIsNew = {true, false};
    auto* perks = new GHPlayerCharacterPerks;
    perks->m_strCharacterName = "hero_gunner";
    perks->m_ulLevel = 4;
    profile.m_apCharacterPerks.push_back(perks);
    auto* character = new GHPlayerBossData_Character;
    character->m_strHeroClassName = "hero_gunner";
    auto* boss = new GHPlayerBossData_BossStat;
    boss->m_strBossName = "boss_final_pope";
    boss->m_bKilled = true;
    character->m_apBossesData.push_back(boss);
    profile.m_pBossData->m_apCharactersBossData.push_back(character);
    profile.m_bHasProgressSaved = true;
    profile.m_strSavedHeroClass = "hero_gunner";
    // The saved run is an object of its own beside the slots; its 77 gold matches none of theirs.
    profile.m_pSavedRundata = new GHPlayerRunData;
    profile.m_pSavedRundata->m_iGold = 77;
    // The keys are deliberately out of order, so a load that sorted them would be noticed.
    profile.m_apSavedTreasuryKeys = {0, 2, 1};
    profile.m_uiTutorialIndex = 3;
}
} // namespace

TEST(PlayerData, ANewProfileCountsEveryKillCategoryAndEightMissions)
{
    GHTestReflection();
    const GHPlayerData profile;
    ASSERT_NE(profile.m_pUnlockables, nullptr);
    EXPECT_EQ(profile.m_pUnlockables->m_auiKillCountPerCategory.size(), 47u);
    EXPECT_EQ(profile.m_pUnlockables->m_aMissionStats.size(), 8u);
    // Index 46 is the last counter of each mission, so this also reads the end of the array.
    for (const tRuntimeMissionStat& stat : profile.m_pUnlockables->m_aMissionStats)
        EXPECT_EQ(stat.m_pulNumEnemiesKilled[46], 0u);
    for (GHPlayerRunData* run : profile.m_ppRunData)
        EXPECT_NE(run, nullptr);
    EXPECT_EQ(GHPlayerCharacterPerks().m_auiKillCountPerCategory.size(), 47u);
    EXPECT_STREQ(MXEnumConverter<eKillCategory>::Get().GetString(KILLCATEGORY_BATTLE_GATE_4),
                 "battle_gate_4");

    const tMissionInstance mission;
    EXPECT_EQ(mission.m_ulLifeTime, 3u);
    EXPECT_STREQ(MXEnumConverter<eGHMissionObjectiveType>::Get().GetString(mission.m_ePrimaryMissionType),
                 "[NONE]");
}

// The count adds up as 9 members before the pickups, 20 for ten pickup kinds with a spawned and a
// collected counter each (9 to 28), and 94 for 47 kill categories with two counters each (29 to
// 122).
TEST(PlayerData, MissionStatisticsDeclareTheir123GeneratedNames)
{
    MXReflectedDataType* type = tRuntimeMissionStat::GetReflectedDataType();
    ASSERT_EQ(type->GetMemberCount(), 123u);
    EXPECT_EQ(type->GetMemberInfo(9)->m_strName, "m_pulPickupsSpawned[ NONE ]");
    EXPECT_EQ(type->GetMemberInfo(10)->m_strName, "m_pulPickupsCollected[ NONE ]");
    EXPECT_EQ(type->GetMemberInfo(27)->m_strName, "m_pulPickupsSpawned[ prisoner ]");
    EXPECT_EQ(type->GetMemberInfo(29)->m_strName, "m_pulNumEnemiesSpawned[ none ]");
    EXPECT_EQ(type->GetMemberInfo(122)->m_strName, "m_pulNumEnemiesKilled[ battle_gate_4 ]");
    // Each name lands on its own counter.
    tRuntimeMissionStat stat;
    stat.m_pulNumEnemiesKilled[46] = 9;
    uint32_t value = 0;
    // The counter is read through the address its member info gives, so the name at 122 is tied to
    // the memory of entry 46 and not just to a position in the list.
    std::memcpy(&value, type->GetMemberInfo(122)->GetAddress(&stat), sizeof(value));
    EXPECT_EQ(value, 9u);
}

TEST(PlayerData, AFullyPopulatedProfileArchivesAndReloadsEqual)
{
    GHTestReflection();
    GHPlayerData profile;
    PopulateProfile(profile);
    MXReflectedDataType* type = GHPlayerData::GetReflectedDataType();
    // The archive is made from the profile while its secondary weapons still carry the primary
    // flag, so the demotion seen afterwards comes from loading.
    const std::vector<uint8_t> bytes = GHArchive(&profile, type);
    auto* loaded = static_cast<GHPlayerData*>(GHReadArchive(bytes, type));
    ASSERT_NE(loaded, nullptr);
    // Saved as primary, every secondary weapon loads as secondary; apart from that the profile is equal.
    EXPECT_FALSE(loaded->m_ppRunData[0]->m_pSecondaryWeapon->m_bIsPrimaryWeapon);
    // The source is brought in line with what the post-load does to each run's secondary weapon;
    // without this the comparison would fail on that one flag in every slot.
    for (GHPlayerRunData* run : profile.m_ppRunData)
        run->m_pSecondaryWeapon->m_bIsPrimaryWeapon = false;
    EXPECT_TRUE(GHDeepEqual(&profile, loaded, type));
    // The comparison sees a change deep in the graph.
    loaded->m_pInventoryData->m_apInventoryWeapons[0]->m_pBarrel->m_apAttributes[0]->m_fValue = 0.75f;
    EXPECT_FALSE(GHDeepEqual(&profile, loaded, type));
    EXPECT_EQ(loaded->m_iDifficultyMin, -2);
    EXPECT_EQ(loaded->m_ppRunData[3]->m_iGold, 103u);
    ASSERT_NE(loaded->m_ppRunData[2]->m_ppEquippedArmorAndAmmo[ITEMTYPE_BACKER_FLAG], nullptr);
    EXPECT_EQ(loaded->m_pInventoryData->m_apInventoryItems[ITEMTYPE_WEAPON_ENGINE].size(), 1u);
    EXPECT_EQ(loaded->m_pUnlockables->m_aMissionStats[7].m_fDamageDealt, 2.5f);
    EXPECT_EQ(loaded->m_pBossData->m_apCharactersBossData[0]->m_apBossesData[0]->m_strBossName,
              "boss_final_pope");
    EXPECT_TRUE(loaded->m_ppRunData[0]->m_pWeapon->m_bIsPrimaryWeapon);
    // The loaded profile was created through reflection, so it is destroyed through the same
    // type's constructor object.
    type->GetObjectConstructor()->Destroy(loaded);
}

// A profile written by an earlier build of this program (the populated profile above, committed as
// bytes): the save format is what the declarations say, so a changed name, order or code fails here.
TEST(PlayerData, AProfileSavedByAnEarlierBuildStillLoads)
{
    GHTestReflection();
    std::FILE* file =
        std::fopen(MX_TEST_SOURCE_DIR "/code/codelib/ghcodelib/tests/data/savegamev2_populated.arc", "rb");
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> bytes;
    // The character stays an int until it is compared with EOF; narrowed to a byte first, a stored
    // 0xFF could be taken for the end of the file.
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(file);
    MXReflectedDataType* type = GHPlayerData::GetReflectedDataType();
    auto* loaded = static_cast<GHPlayerData*>(GHReadArchive(bytes, type));
    ASSERT_NE(loaded, nullptr);
    GHPlayerData expected;
    PopulateProfile(expected);
    for (GHPlayerRunData* run : expected.m_ppRunData)
        run->m_pSecondaryWeapon->m_bIsPrimaryWeapon = false;
    EXPECT_TRUE(GHDeepEqual(&expected, loaded, type));
    // Reading the archive leaves the stored version as it was; judging the version is left to the
    // profile storage.
    EXPECT_EQ(loaded->m_fPlayerVersion, 1.1f);
    type->GetObjectConstructor()->Destroy(loaded);
}

TEST(PlayerData, RunDataPostLoadDropsEveryUnresolvedUpgradeAndDemotesTheSecondaryWeapon)
{
    GHTestReflection();
    GHPlayerRunData run;
    run.m_pSecondaryWeapon = ProfileWeapon(1);
    auto* upgrade =
        reinterpret_cast<GHProjectData_MetaUpgrade*>(&run); // any address stands for a resolved one
    // The two nulls side by side matter: a loop that erases an entry and then steps on would skip
    // the second one and leave three entries instead of two.
    run.m_apMetaUpgrades = {nullptr, upgrade, nullptr, nullptr, upgrade};
    run.PostLoad();
    EXPECT_EQ(run.m_apMetaUpgrades.size(), 2u);
    EXPECT_EQ(run.m_apMetaUpgrades[0], upgrade);
    EXPECT_FALSE(run.m_pSecondaryWeapon->m_bIsPrimaryWeapon);
    run.m_apMetaUpgrades.clear();
}

TEST(PlayerData, SettingsAndLocalSettingsArePostLoadedTypesWithTheirDefaults)
{
    GHTestReflection();
    const GHPlayerConfigSettings settings;
    EXPECT_EQ(settings.m_ulVolume_Modifier_Music, 75u);
    EXPECT_EQ(settings.m_ulResolution_Width, 1280u);
    EXPECT_TRUE(settings.m_bVibration);
    EXPECT_STREQ(MXEnumConverter<eGHPreDefinedGamepadModes>::Get().GetString(GAMEPADMODE_FREE), "free");
    EXPECT_TRUE(GHPlayerConfigSettings::GetReflectedDataType()->GetObjectConstructor()->HasPostLoad());
    EXPECT_TRUE(GHLocalConfigSettings::GetReflectedDataType()->GetObjectConstructor()->HasPostLoad());
    EXPECT_TRUE(GHPlayerRunData::GetReflectedDataType()->GetObjectConstructor()->HasPostLoad());
    // The profile has neither a post-load step nor the network attribute, although the run data it
    // holds has both.
    EXPECT_FALSE(GHPlayerData::GetReflectedDataType()->GetObjectConstructor()->HasPostLoad());
    EXPECT_EQ(GHPlayerData::GetReflectedDataType()->GetAttribute<MXAttribute_Network>(), nullptr);
    EXPECT_NE(GHPlayerRunData::GetReflectedDataType()->GetAttribute<MXAttribute_Network>(), nullptr);
}
