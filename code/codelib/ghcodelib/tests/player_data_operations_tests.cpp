// The profile's operations: a weapon's shot information from its parts and the run's class, the element
// mask, tutorial steps, experience and levels, the perks record of a class, and new runs.
#include "FatalSetting.h"
#include "GHNetworkTestSupport.h"
#include "StandaloneFramework.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "projectdata/GHShotPattern.h"
#include "resources/GHResourcePlugin_GameData.h"
#include "session/GHGameSession.h"
#include "world/GHWorldNetworkRecords.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{
// Exercises GHPlayerData by planting values in its public fields, calling one operation and
// reading the results back. The small helpers build attributes and weapons for the shot tests,
// which go through a fixture that equips each weapon in slot 0 and reuses one shot record. The
// session tests add a game session, where perk points and pending tutorial steps are reported.
// Limits and starting values come from a GHProjectData_GlobalConfig that each test alters before
// the call that reads it. Misuse is expected to raise a fatal error, while a shot that merely
// can't be computed returns false.
GHEquipmentAttribute* Kind(eGHItemAttributeType kind, float value)
{
    return GHMakeTestAttribute(kind, value);
}

// An attribute of the kind that names an overdrive mode.
GHEquipmentAttribute* Overdrive(eGHItemAttributeType kind, eQVNOverdriveMode mode)
{
    GHEquipmentAttribute* attribute = GHMakeTestAttribute(kind);
    attribute->m_eOverdriveMode = mode;
    return attribute;
}

// Default arguments are evaluated anew on each call, so each weapon gets its own empty engine and
// barrel. A weapon lacking a part would make ComputeShotInfo return false, so tests that care only
// about the frame rely on these defaults.
GHProjectData_EquipmentWeaponInstance*
ShotWeapon(GHProjectData_EquipmentInstance* frame,
           GHProjectData_EquipmentInstance* engine = GHMakeTestItem({}),
           GHProjectData_EquipmentInstance* barrel = GHMakeTestItem({}))
{
    auto* weapon = new GHProjectData_EquipmentWeaponInstance;
    weapon->m_pFrame = frame;
    weapon->m_pEngine = engine;
    weapon->m_pBarrel = barrel;
    return weapon;
}
} // namespace

// Members are destroyed in reverse order, so the profile goes before the class and configuration
// it refers to. Keep m_Config and m_Class declared ahead of m_Profile.
class PlayerDataShotTest : public testing::Test
{
public:
    void SetUp() override
    {
        MXStandaloneFramework();
        // These limits are narrow enough for the tests to run into: sizes stay within -1 and 4,
        // and speed stops at 3.
        m_Config.m_pProjectile->m_iMinSizeCategory = -1;
        m_Config.m_pProjectile->m_iMaxSizeCategory = 4;
        m_Config.m_pProjectile->m_fMaxProjectileSpeed = 3.0f;
        m_Class.m_strName = "class_gunner";
        m_Run = m_Profile.m_ppRunData[0];
        m_Run->m_pClass = &m_Class;
        // An empty chestplate is enough, but one must be there: without it ComputeShotInfo returns
        // false even for a complete weapon.
        m_Run->m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_3_CHESTPLATE] = GHMakeTestItem({});
    }

    // The shot of a weapon that slot 0 holds as its primary weapon.
    bool Shoot(GHProjectData_EquipmentWeaponInstance* weapon)
    {
        // The weapon from the previous call dies here, so a test must not touch it after shooting
        // again, nor pass in the pointer that the run already holds.
        delete m_Run->m_pWeapon;
        m_Run->m_pWeapon = weapon;
        return m_Profile.ComputeShotInfo(m_Info, 0, weapon);
    }

    GHProjectData_GlobalConfig m_Config;
    GHProjectData_HeroClass m_Class;
    GHPlayerData m_Profile;
    GHPlayerRunData* m_Run = nullptr;
    // Reused by successive shots within a test, so values left by one call are visible to the next
    // unless ComputeShotInfo resets them.
    GHWorld_ProjectileShotInfo m_Info;
};

// Damage attributes multiply while precision and size attributes add up. The engine and barrel
// carry large values on purpose, so that any leak from them into the results would show.
TEST_F(PlayerDataShotTest, OnlyTheFramesAttributesAndTheClassMakeTheNumbers)
{
    m_Class.m_apEquipAttributes.push_back(Kind(ITEMATTRIBUTE_DPS, 1.1f));
    m_Class.m_apEquipAttributes.push_back(Kind(ITEMATTRIBUTE_PRECISION, 0.5f));
    ASSERT_TRUE(Shoot(ShotWeapon(
        GHMakeTestItem({Kind(ITEMATTRIBUTE_DPS, 1.5f), Kind(ITEMATTRIBUTE_DPS, 2.0f),
                        Kind(ITEMATTRIBUTE_PROJECTILE_SIZE, 2.0f), Kind(ITEMATTRIBUTE_PROJECTILE_SIZE, 3.0f),
                        Kind(ITEMATTRIBUTE_PROJECTILE_SPEED, 5.0f), Kind(ITEMATTRIBUTE_PRECISION, 0.25f)}),
        GHMakeTestItem({Kind(ITEMATTRIBUTE_DPS, 10.0f)}),
        GHMakeTestItem({Kind(ITEMATTRIBUTE_DPS, 10.0f), Kind(ITEMATTRIBUTE_RANGE, 9.0f)}))));
    // The frame gives 1.5 * 2.0 = 3.0 and the class raises it by 1.1 to 3.3. Had the engine's and
    // barrel's factors of 10 counted, the result would be 330.
    EXPECT_FLOAT_EQ(m_Info.m_fDamagePerShot, 3.3f);
    // The barrel's range of 9 is ignored as well, which leaves 1.0.
    EXPECT_FLOAT_EQ(m_Info.m_fRange, 1.0f);
    // The frame's 0.25 and the class's 0.5 are added; multiplying them would give 0.125.
    EXPECT_FLOAT_EQ(m_Info.m_fPrecision, 0.75f);
    EXPECT_FLOAT_EQ(m_Info.m_fShotSizeCategory, 4.0f) << "5 clamped to the largest category";
    EXPECT_FLOAT_EQ(m_Info.m_fSpeed, 3.0f) << "capped at the fastest projectile";
    EXPECT_FLOAT_EQ(m_Info.m_fShotsPerSecond, 1.0f);
    EXPECT_FLOAT_EQ(m_Info.m_fPerkDmgMod, 1.0f);
    EXPECT_TRUE(m_Info.m_bOrdinary);
    EXPECT_TRUE(m_Info.m_bIsPrimaryWeapon);
    EXPECT_EQ(m_Info.m_uiPlayerIndex, 0u);

    ASSERT_TRUE(Shoot(ShotWeapon(GHMakeTestItem({Kind(ITEMATTRIBUTE_PROJECTILE_SIZE, -5.0f)}))));
    EXPECT_FLOAT_EQ(m_Info.m_fShotSizeCategory, -1.0f) << "raised to the smallest category";
}

TEST_F(PlayerDataShotTest, AnUnrepairableWeaponsHealthModifierReadsMinusOne)
{
    // Any negative modifier collapses to exactly -1, so -0.5 reads as -1. Zero is not negative and
    // passes through unchanged, as does 0.75.
    const struct
    {
        float m_fProduct;
        float m_fExpected;
    } kCases[] = {{-0.5f, -1.0f}, {0.0f, 0.0f}, {0.75f, 0.75f}};
    for (const auto& entry : kCases)
    {
        ASSERT_TRUE(Shoot(
            ShotWeapon(GHMakeTestItem({Kind(ITEMATTRIBUTE_WEAPON_HEALTH_MODIFIER, entry.m_fProduct)}))));
        EXPECT_FLOAT_EQ(m_Info.m_fHealthModifier, entry.m_fExpected) << entry.m_fProduct;
    }
}

TEST_F(PlayerDataShotTest, PartsSelectEffectsAndPiercingBecomesItsProcElement)
{
    GHProjectData_ShotPattern pattern;
    // Two elements in the pattern are what make the shot count two projectiles further down.
    pattern.m_apElements.push_back(new GHProjectData_ShotPattern_Element);
    pattern.m_apElements.push_back(new GHProjectData_ShotPattern_Element);
    GHEquipmentAttribute* patternAttribute = Kind(ITEMATTRIBUTE_PROJECTILE_PATTERN, 0.0f);
    patternAttribute->m_pPattern = &pattern;
    // Builds a new attribute per call, so the frame and the barrel each have their own. Together
    // they give 0.5 + 0.5 = 1.0 charge and 4 + 4 = 8 ticks, unlike damage, where only the frame's
    // attributes count.
    const auto charge = []
    {
        GHEquipmentAttribute* attribute = Kind(ITEMATTRIBUTE_WEAPON_CHARGE_DPS, 0.5f);
        attribute->m_fSecondValue = 4.0f;
        return attribute;
    };
    ASSERT_TRUE(
        Shoot(ShotWeapon(GHMakeTestItem({charge()}),
                         GHMakeTestItem({GHMakeTestEffect(PROJECTILEEFFECT_PIERCING), patternAttribute}),
                         GHMakeTestItem({GHMakeTestEffect(PROJECTILEEFFECT_INCENDIARY), charge()}))));
    // The initial mask keeps the piercing bit as the engine supplied it, before effects are turned
    // into elements. The barrel's incendiary effect appears in neither this mask nor the element
    // mask; only m_bHasProcableShotEffects reports it.
    EXPECT_EQ(m_Info.m_ulInitialEffectMask, 1u << PROJECTILEEFFECT_PIERCING)
        << "proc effects are not the part's";
    EXPECT_EQ(m_Info.m_ulEffectMask, 0u) << "piercing leaves the effects for its element";
    EXPECT_EQ(m_Info.m_ulElementMask, 1u << GH_ELEMENT_PROC_PIERCE);
    EXPECT_EQ(m_Info.m_pShotPattern, &pattern);
    EXPECT_EQ(m_Info.m_uiNumProjectiles, 2u);
    EXPECT_FLOAT_EQ(m_Info.m_fChargeDPS, 1.0f) << "every part adds its charge";
    EXPECT_FLOAT_EQ(m_Info.m_fChargeDPSMaxTicks, 8.0f);
    EXPECT_TRUE(m_Info.m_bHasProcableShotEffects) << "the barrel's incendiary is a proc effect";
}

TEST_F(PlayerDataShotTest, TheFirstChestplateInstanceNamingAnOverdriveDecidesIt)
{
    // A reference to the slot's pointer, so the delete and the new item below change what the run
    // itself has equipped.
    GHProjectData_EquipmentInstance*& chestplate =
        m_Run->m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_3_CHESTPLATE];
    delete chestplate;
    // This item names no overdrive mode, so the search has to move on to the attribute instances
    // appended after it.
    chestplate = GHMakeTestItem({Kind(ITEMATTRIBUTE_DPS, 1.0f)});
    // Both attributes of the deciding instance name a mode, and the later one, OD_HARPOON, is
    // expected to win. It sits on a DPS attribute, so the mode counts whatever the attribute's
    // kind.
    auto* deciding = new GHProjectData_EquipmentAttributeInstance;
    deciding->m_apAttributes.push_back(Overdrive(ITEMATTRIBUTE_OVERDRIVE_MODE, OD_AURA));
    deciding->m_apAttributes.push_back(Overdrive(ITEMATTRIBUTE_DPS, OD_HARPOON));
    chestplate->m_apAttributes.push_back(deciding);
    // Comes after an instance that already named a mode, so OD_INVULN must not replace the result.
    auto* after = new GHProjectData_EquipmentAttributeInstance;
    after->m_apAttributes.push_back(Overdrive(ITEMATTRIBUTE_OVERDRIVE_MODE, OD_INVULN));
    chestplate->m_apAttributes.push_back(after);

    // The weapon's frame names a mode too, but only the chestplate is consulted.
    ASSERT_TRUE(Shoot(ShotWeapon(GHMakeTestItem({Overdrive(ITEMATTRIBUTE_OVERDRIVE_MODE, OD_LIGHTNING)}))));
    EXPECT_EQ(m_Info.m_eOverdriveMode, OD_HARPOON);
}

TEST_F(PlayerDataShotTest, WithoutAChestplateOrACompleteWeaponTheRecordKeepsItsDefaults)
{
    GHProjectData_EquipmentWeaponInstance* partless =
        ShotWeapon(GHMakeTestItem({Kind(ITEMATTRIBUTE_DPS, 2.0f)}));
    // Leaves a weapon with a frame and a barrel but no engine, which counts as incomplete.
    delete partless->m_pEngine;
    partless->m_pEngine = nullptr;
    // A stale value planted to show that a failed call still resets the record: damage returns to
    // 0 and the health modifier to 1.
    m_Info.m_fDamagePerShot = 9.0f;
    EXPECT_FALSE(Shoot(partless));
    EXPECT_FLOAT_EQ(m_Info.m_fDamagePerShot, 0.0f);
    EXPECT_FLOAT_EQ(m_Info.m_fHealthModifier, 1.0f);

    // Now the weapon is complete and only the chestplate is missing, so the two causes of failure
    // are tested apart.
    delete m_Run->m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_3_CHESTPLATE];
    m_Run->m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_3_CHESTPLATE] = nullptr;
    EXPECT_FALSE(Shoot(ShotWeapon(GHMakeTestItem({Kind(ITEMATTRIBUTE_DPS, 2.0f)}))));
    EXPECT_FALSE(m_Info.m_bOrdinary);
    // A slot out of range is an ordinary failure that returns false, whereas a null weapon is
    // treated as a caller's error and is fatal.
    EXPECT_FALSE(m_Profile.ComputeShotInfo(m_Info, 7, m_Run->m_pWeapon)) << "no such slot";
    MX_EXPECT_FATAL_THROWN(m_Profile.ComputeShotInfo(m_Info, 0, nullptr),
                           "ComputeShotInfo called without a valid weapon");
}

TEST_F(PlayerDataShotTest, TheClassesShooterPerksRideWithTheShotAtTheirStacks)
{
    GHResourceDescriptor_Perks::GetInstance();
    GHProjectData_Perk firestarter, bulletMaster;
    firestarter.m_strName = "shot_firestarter";
    firestarter.m_ePerk = GHPERK_FIRESTARTER;
    firestarter.m_fBaseValue = 0.1f;
    firestarter.m_fLevelValue = 0.05f;
    firestarter.m_uiMaxPicks = 3;
    bulletMaster.m_strName = "shot_bullet_master";
    bulletMaster.m_ePerk = GHPERK_BULLET_MASTER;
    bulletMaster.m_fBaseValue = 2.0f;
    // The record is looked up by the class that the run also carries, so perks added here are the
    // ones the shot reads.
    GHPlayerCharacterPerks& perks = *m_Profile.GetCharacterPerks(0, &m_Class);
    // Two picks stay within the limit of 3, so both stacks count and the modifier is expected to
    // be 0.2.
    perks.AddPerk(&firestarter, false);
    perks.AddPerk(&firestarter, false);
    ASSERT_TRUE(Shoot(ShotWeapon(GHMakeTestItem({}))));
    EXPECT_FLOAT_EQ(m_Info.m_pfShooterPerkMod[0], 0.2f);
    EXPECT_EQ(m_Info.m_pfShooterPerkMod[1], 0.0f) << "no harbinger perk exists";
    // Bullet master exists with a base value of 2 but was never added to the record, so its entry
    // stays at 0.
    EXPECT_EQ(m_Info.m_pfShooterPerkMod[2], 0.0f) << "bullet master is not held";

    // A run without a class holds no perks rather than failing the shot.
    m_Run->m_pClass = nullptr;
    ASSERT_TRUE(Shoot(ShotWeapon(GHMakeTestItem({}))));
    EXPECT_EQ(m_Info.m_pfShooterPerkMod[0], 0.0f);
}

TEST(PlayerDataElements, EffectsBecomeElementsAndTheProcOnesLeaveTheEffectMask)
{
    // Incendiary, shocking, slowing and pattern effects keep their bit and gain an element.
    // Piercing, bouncing and explosive move over to a proc element and lose theirs. In the last
    // row seeking has no element of its own, so it stays in the effect mask and adds nothing to
    // the other.
    const struct
    {
        uint32_t m_ulEffects;
        uint32_t m_ulElements;
        uint32_t m_ulEffectsAfter;
    } kCases[] = {
        {1u << PROJECTILEEFFECT_INCENDIARY, 1u << GH_ELEMENT_FIRE, 1u << PROJECTILEEFFECT_INCENDIARY},
        {1u << PROJECTILEEFFECT_SHOCKING, 1u << GH_ELEMENT_LIGHTNING, 1u << PROJECTILEEFFECT_SHOCKING},
        {1u << PROJECTILEEFFECT_SLOWING, 1u << GH_ELEMENT_GOOP, 1u << PROJECTILEEFFECT_SLOWING},
        {1u << PROJECTILEEFFECT_PATTERN, 1u << 10, 1u << PROJECTILEEFFECT_PATTERN},
        {1u << PROJECTILEEFFECT_PIERCING, 1u << GH_ELEMENT_PROC_PIERCE, 0},
        {1u << PROJECTILEEFFECT_BOUNCING, 1u << GH_ELEMENT_PROC_BOUNCE, 0},
        {1u << PROJECTILEEFFECT_EXPLOSIVE | 1u << PROJECTILEEFFECT_SEEKING, 1u << GH_ELEMENT_PROC_EXPLODE,
         1u << PROJECTILEEFFECT_SEEKING},
    };
    for (const auto& entry : kCases)
    {
        // Starts with every bit set to prove that the element mask is overwritten and not merely
        // added to.
        uint32_t elements = 0xFFFFFFFFu;
        uint32_t effects = entry.m_ulEffects;
        // Both arguments are changed by the call: the first receives the elements and the second
        // loses its proc effects. A caller that still needs the original effects must copy them
        // first.
        GHElementMaskFromEffectMask(elements, effects);
        EXPECT_EQ(elements, entry.m_ulElements) << entry.m_ulEffects;
        EXPECT_EQ(effects, entry.m_ulEffectsAfter) << entry.m_ulEffects;
    }
}

// Adds a class, a profile and a perk hero to the session of the base fixture. The profile is built
// together with the fixture, before any test body runs, so configuration changed inside a test
// comes too late for its constructor.
class PlayerDataSessionTest : public GHSessionTest
{
public:
    void SetUp() override
    {
        GHSessionTest::SetUp();
        // With a base of 100 and a factor of 0, the need at level 0 is a plain 100, which the
        // grant cases are built around.
        m_Config.m_pPlayer->m_uiBaseXP = 100;
        m_Config.m_pPlayer->m_fPlayerXPFactor = 0.0f;
        m_Config.m_pPlayer->m_uiPlayerLevelCap = 3;
        m_Class.m_strName = "class_gunner";
        m_Profile.m_ppRunData[0]->m_pClass = &m_Class;
    }

    GHProjectData_GlobalConfig m_Config;
    GHProjectData_HeroClass m_Class;
    GHPlayerData m_Profile;
    GHTestPerkHero m_Hero;
};

TEST_F(PlayerDataSessionTest, AGrantGivesAtMostOneLevelAndOnlyAboveTheNeed)
{
    GHPlayerCharacterPerks& perks = *m_Profile.GetCharacterPerks(0, nullptr);
    // The need of 100 must be exceeded, not just met: 60 + 40 = 100 gives no level and keeps all
    // 100, while 60 + 41 = 101 gives one and leaves 1. A grant of 500 makes 560, yet still gives a
    // single level and carries 460 over.
    const struct
    {
        uint32_t m_ulHeld;
        uint32_t m_ulAmount;
        uint32_t m_ulUnclaimed;
        uint32_t m_ulLeft;
    } kCases[] = {{60, 40, 0, 100}, {60, 41, 1, 1}, {60, 500, 1, 460}, {0, 0, 0, 0}};
    for (const auto& entry : kCases)
    {
        // The cases share one perks record and one session flag, so each has to clear what the
        // previous one left behind.
        perks.m_ulLevel = 0;
        perks.m_ulLevelUnclaimed = 0;
        perks.m_ulCurrentXP = entry.m_ulHeld;
        m_pSession->SetPerkPointGained(false);
        m_Profile.AddExperience(entry.m_ulAmount, m_Hero);
        EXPECT_EQ(perks.m_ulLevelUnclaimed, entry.m_ulUnclaimed)
            << entry.m_ulHeld << " + " << entry.m_ulAmount;
        EXPECT_EQ(perks.m_ulCurrentXP, entry.m_ulLeft) << entry.m_ulHeld << " + " << entry.m_ulAmount;
        EXPECT_EQ(m_pSession->IsPerkPointGained(), entry.m_ulUnclaimed == 1);
    }

    // At the level cap the experience is only counted for the mission.
    perks.m_ulLevel = 2;
    // Two claimed levels and one unclaimed make 3, the cap from SetUp. Unclaimed levels therefore
    // count towards the cap.
    perks.m_ulLevelUnclaimed = 1;
    perks.m_ulCurrentXP = 5;
    // Only the increase is compared, so whatever the mission statistic held before this grant
    // doesn't matter.
    const float before = m_Profile.m_pUnlockables->GetCurrentMissionStat().m_ulXPCollected;
    m_Profile.AddExperience(300, m_Hero);
    EXPECT_EQ(perks.m_ulCurrentXP, 5u);
    EXPECT_EQ(perks.m_ulLevelUnclaimed, 1u);
    EXPECT_FLOAT_EQ(m_Profile.m_pUnlockables->GetCurrentMissionStat().m_ulXPCollected, before + 300.0f);
}

TEST_F(PlayerDataSessionTest, TheNextTutorialStepBecomesPendingAndOthersWaitForIt)
{
    // With the index at 2 the next step is 3. Steps 6 and 4 are refused, and a refusal leaves
    // nothing pending.
    m_Profile.m_uiTutorialIndex = 2;
    EXPECT_FALSE(m_Profile.CheckTutorialUnlock(6));
    EXPECT_FALSE(m_pSession->IsTutorialUnlockPending());
    EXPECT_FALSE(m_Profile.CheckTutorialUnlock(4)) << "not the next step";
    EXPECT_TRUE(m_Profile.CheckTutorialUnlock(3));
    EXPECT_TRUE(m_pSession->IsTutorialUnlockPending());
    EXPECT_EQ(m_pSession->GetPendingTutorialStep(), 3);
    EXPECT_FALSE(m_Profile.CheckTutorialUnlock(4)) << "3 is pending";
    // Asking again for the step that is already pending still answers true, so a caller may repeat
    // the check.
    EXPECT_TRUE(m_Profile.CheckTutorialUnlock(3));
}

// A class passed in wins over the slot's run, and null falls back to the run's class. A slot
// without run data uses the selected class, and if none is selected, the class of the local
// player's run.
TEST_F(PlayerDataSessionTest, APerksRecordIsFoundByTheExactClassNameOrMade)
{
    GHPlayerCharacterPerks* gunner = m_Profile.GetCharacterPerks(0, nullptr);
    ASSERT_NE(gunner, nullptr);
    EXPECT_EQ(gunner->m_strCharacterName, "class_gunner");
    EXPECT_EQ(m_Profile.GetCharacterPerks(0, &m_Class), gunner);

    GHProjectData_HeroClass shouting;
    shouting.m_strName = "CLASS_GUNNER";
    GHPlayerCharacterPerks* other = m_Profile.GetCharacterPerks(0, &shouting);
    EXPECT_NE(other, gunner) << "names compare case-sensitively";
    // The unmatched name added a second record, while the repeated lookups of the first class
    // added none.
    EXPECT_EQ(m_Profile.m_apCharacterPerks.size(), 2u);

    // A slot without run data takes the selected class.
    m_Profile.SetRunData(1, nullptr);
    m_Profile.m_pSelectedHeroClass = &shouting;
    EXPECT_EQ(m_Profile.GetCharacterPerks(1, nullptr), other);
    m_Profile.m_pSelectedHeroClass = nullptr;
    EXPECT_EQ(m_Profile.GetCharacterPerks(1, nullptr), gunner) << "the local player's run decides";
}

// A new profile has no class in its runs and none selected, so every fallback fails. The lookup
// raises a fatal error instead of returning null, which is why other tests dereference its result
// directly.
TEST(PlayerDataPerks, NoClassAnywhereIsFatal)
{
    MXStandaloneFramework();
    GHPlayerData profile;
    MX_EXPECT_FATAL_THROWN(profile.GetCharacterPerks(2, nullptr),
                           "No character class found - cannot return any character perks instance");
}

TEST(PlayerDataRuns, ANewRunKeepsItsClassWithItsFreeUpgradesAndStartsFromTheConfiguration)
{
    MXStandaloneFramework();
    GHProjectData_GlobalConfig config;
    config.m_pDifficulty->m_iStartingDifficultyFloor = 2;
    config.m_pDifficulty->m_iStartingDifficultyCeiling = 6;
    GHProjectData_MetaUpgrade* free = GHMakeTestMetaUpgrade("upgrade_free", 3);
    GHProjectData_HeroClass kept;
    kept.m_strName = "class_kept";
    kept.m_iStartingGold = 150;
    kept.m_freeUpgradeB.m_pMetaUpgrade = free;
    GHProjectData_HeroClass starting;
    starting.m_strName = "class_starting";
    config.m_pPlayer->m_pStartingClass = &starting;
    {
        // The inner scope destroys the profile, whose run points at the upgrade, before the
        // upgrade itself is destroyed at the end.
        GHPlayerData profile;
        profile.m_ppRunData[2]->m_pClass = &kept;
        // A leftover amount that the new run must replace with the class's starting gold of 150.
        profile.m_ppRunData[2]->m_iGold = 999;
        profile.m_pSelectedHeroClass = &kept;
        profile.RegisterDroppedUpgrade(free);
        profile.RegisterDroppedUpgrade(free);
        // Registering null is accepted and leaves the count of the real upgrade at 2.
        profile.RegisterDroppedUpgrade(nullptr);
        EXPECT_EQ(profile.GetDroppedUpgradeCount(free), 2u);

        profile.ResetRunData();
        EXPECT_EQ(profile.m_iDifficultyMin, 2);
        EXPECT_EQ(profile.m_iDifficultyMax, 6);
        // The selection is cleared although slot 2 keeps the same class, so the run's own pointer
        // is what carries a class into the next run.
        EXPECT_EQ(profile.m_pSelectedHeroClass, nullptr);
        EXPECT_TRUE(profile.m_DroppedUpgradeCounts.empty());
        const GHPlayerRunData& run = *profile.m_ppRunData[2];
        EXPECT_EQ(run.m_pClass, &kept);
        EXPECT_EQ(run.m_iGold, 150u);
        EXPECT_EQ(run.m_ulPlayerIndex, 2u);
        // Just the class's free upgrade is in the list. The two registered drops are forgotten and
        // not handed to the new run.
        ASSERT_EQ(run.m_apMetaUpgrades.size(), 1u);
        EXPECT_EQ(run.m_apMetaUpgrades[0], free);
        EXPECT_EQ(profile.m_ppRunData[0]->m_pClass, &starting) << "a slot without a class picks one";
        EXPECT_TRUE(profile.m_ppRunData[0]->m_apMetaUpgrades.empty());
    }
    GHDestroyOwned(free, "GHProjectData_MetaUpgrade");
}

TEST_F(PlayerDataSessionTest, AnAutoSaveKeepsTheRunOnceStartedAndARestoreBringsItBack)
{
    m_Config.m_pDifficulty->m_iStartingDifficultyFloor = 2;
    m_Config.m_pDifficulty->m_iStartingDifficultyCeiling = 5;
    GHProjectData_MetaUpgrade* dropped = GHMakeTestMetaUpgrade("upgrade_dropped", 3);
    {
        // A separate profile is needed because the fixture's own was constructed before the window
        // of 2 to 5 was configured, and the window is read at construction.
        GHPlayerData profile;
        EXPECT_EQ(profile.m_iDifficultyMin, 2) << "a new profile starts at the configured window";
        EXPECT_EQ(profile.m_iHighestDifficultyMax, 5);
        // Nothing has been saved yet, and restoring in that state is fatal, so a caller has to
        // know that a save exists.
        MX_EXPECT_FATAL_THROWN(profile.RestoreFromAutoSave(),
                               "AutoSave: Illegal call to RestoreFromAutoSave, no data to restore");

        profile.m_pSelectedHeroClass = &m_Class;
        profile.m_ppRunData[0]->m_iGold = 999;
        // No progress is marked as saved yet, so this save resets the run with the selected class.
        // The gold of 999 gives way to that class's starting gold, which is 0 here.
        profile.PrepareAutoSave(false);
        EXPECT_TRUE(profile.m_bHasProgressSaved);
        EXPECT_EQ(profile.m_strSavedHeroClass, "class_gunner");
        EXPECT_EQ(profile.m_ppRunData[0]->m_pClass, &m_Class);
        EXPECT_EQ(profile.m_ppRunData[0]->m_iGold, 0u) << "the first save of a run starts it afresh";

        // Play on: the second save of the run keeps the run as it is.
        profile.m_ppRunData[0]->m_iGold = 120;
        profile.m_iDifficultyMax = 8;
        profile.RegisterDroppedUpgrade(dropped);
        profile.RegisterDroppedUpgrade(dropped);
        // Passing true records the mission as completed. As progress is already marked as saved,
        // the run isn't reset this time.
        profile.PrepareAutoSave(true);
        EXPECT_EQ(profile.m_ppRunData[0]->m_iGold, 120u);
        EXPECT_EQ(profile.m_eAutoSaveMissionStatus, static_cast<uint32_t>(AUTOSAVEMISSIONSTATUS_COMPLETED));
        EXPECT_EQ(profile.m_uiSavedGold, 120u);
        EXPECT_EQ(profile.m_iSavedDifficultyMax, 8);
        // The counted drops are saved as a flat list with one entry per drop, so a count of 2
        // becomes the same pointer twice. The restore counts them back up to 2.
        EXPECT_EQ(profile.m_apSavedDroppedUpgrades, (MXArray<GHProjectData_MetaUpgrade*>{dropped, dropped}));
        ASSERT_NE(profile.m_pSavedRundata, nullptr);
        // The save holds a copy, so resetting the live run below cannot disturb it.
        EXPECT_NE(profile.m_pSavedRundata, profile.m_ppRunData[0]);

        // A new run, then the restore.
        profile.ResetRunData();
        // Set below the saved maximum of 8 to show that the restore lifts the highest difficulty
        // along with the current one.
        profile.m_iHighestDifficultyMax = 3;
        profile.RestoreFromAutoSave();
        EXPECT_EQ(profile.m_ppRunData[0]->m_iGold, 120u);
        EXPECT_EQ(profile.m_ppRunData[0]->m_pClass, &m_Class);
        EXPECT_EQ(profile.m_ppRunData[0]->m_ulPlayerIndex, 0u);
        EXPECT_EQ(profile.m_iDifficultyMax, 8);
        EXPECT_EQ(profile.m_iHighestDifficultyMax, 8);
        EXPECT_EQ(profile.GetDroppedUpgradeCount(dropped), 2u);
        EXPECT_NE(profile.m_pSavedRundata, nullptr) << "the saved copy stays";
    }
    GHDestroyOwned(dropped, "GHProjectData_MetaUpgrade");
}

TEST_F(PlayerDataSessionTest, KillsAndPickUpsCountForTheLocalPlayersClass)
{
    m_pSession->GetProfileStorage().EnsureObjects();
    // Works on the session's own profile and not on m_Profile, since the unlockable data's calls
    // name no profile and the pick-up is expected in this one's perks record.
    GHPlayerData& profile = *m_pSession->GetPlayerData();
    profile.m_ppRunData[0]->m_pClass = &m_Class;
    GHPlayerUnlockableData& unlocks = *profile.m_pUnlockables;
    unlocks.UnlockHeroClass(&m_Class);
    // The first kill is credited to the local player's class and the second is not. Asking from 1
    // with true also takes in the kill at 14, so both count there, but only one remains once the
    // class is named.
    unlocks.IncKillCount(14, true);
    unlocks.IncKillCount(1, false);
    EXPECT_EQ(unlocks.GetKillCount(1, true), 2u);
    EXPECT_EQ(unlocks.GetKillCount(1, true, &m_Class), 1u) << "only the class's own kill";
    EXPECT_EQ(unlocks.GetKillCount(14, false, &m_Class), 1u);

    GHProjectData_MetaUpgrade* upgrade = GHMakeTestMetaUpgrade("upgrade_found", 3);
    EXPECT_FALSE(unlocks.WasUpgradePickedUp(upgrade, nullptr));
    unlocks.OnUpgradePickedup(upgrade);
    unlocks.OnUpgradePickedup(upgrade);
    GHPlayerCharacterPerks& perks = *profile.GetCharacterPerks(0, &m_Class);
    EXPECT_EQ(perks.m_apPickedupUpgrades.size(), 1u) << "a second pick-up is not noted again";
    EXPECT_TRUE(unlocks.WasUpgradePickedUp(upgrade, nullptr));
    GHProjectData_HeroClass other;
    other.m_strName = "class_other";
    // The pick-up was noted in the record of class_gunner, so asking for another class finds
    // nothing.
    EXPECT_FALSE(unlocks.WasUpgradePickedUp(upgrade, &other));
    // The session's profile outlives this test body, so its record must drop the pointer before
    // the upgrade is destroyed.
    perks.m_apPickedupUpgrades.clear();
    GHDestroyOwned(upgrade, "GHProjectData_MetaUpgrade");
}

TEST(PlayerDataRuns, ClearingTheAutoSaveKeepsTheTreasureKeys)
{
    MXStandaloneFramework();
    GHPlayerData profile;
    // Handed over to the profile: the test doesn't delete it and expects ClearAutoSave to leave
    // the pointer null.
    profile.m_pSavedRundata = new GHPlayerRunData;
    profile.m_bHasProgressSaved = true;
    profile.m_uiSavedGold = 40;
    profile.m_uiSavedRandomSeed = 9;
    profile.m_eAutoSaveMissionStatus = AUTOSAVEMISSIONSTATUS_COMPLETED;
    profile.m_strSavedHeroClass = "class_gunner";
    profile.m_apSavedTreasuryKeys = {0, 2, 1};
    profile.m_iSavedDifficultyMin = 4;
    profile.ClearAutoSave();
    EXPECT_EQ(profile.m_pSavedRundata, nullptr);
    EXPECT_FALSE(profile.m_bHasProgressSaved);
    EXPECT_EQ(profile.m_uiSavedGold + profile.m_uiSavedRandomSeed + profile.m_eAutoSaveMissionStatus, 0u);
    EXPECT_TRUE(profile.m_strSavedHeroClass.empty());
    // The saved window goes back to 1 at both ends, not to 0 like the other numbers. Only the
    // minimum was moved beforehand, from which 4 must return to 1.
    EXPECT_EQ(profile.m_iSavedDifficultyMin, 1);
    EXPECT_EQ(profile.m_iSavedDifficultyMax, 1);
    EXPECT_EQ(profile.m_apSavedTreasuryKeys.size(), 3u);
}
