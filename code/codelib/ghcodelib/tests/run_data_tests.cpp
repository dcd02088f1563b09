// One player's run: the class a run starts with, gold, meta upgrade stacks and pattern overrides, perk
// counters, the class's modifiers and the shot effects of the weapon of a role.
#include "GHNetworkTestSupport.h"
#include "StandaloneFramework.h"
#include "TestLog.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "projectdata/GHShotPattern.h"
#include "world/GHWorldNetworkRecords.h"

#include <gtest/gtest.h>

namespace
{
GHProjectData_EquipmentInstance* RunPart(GHEquipmentAttribute* attribute = nullptr)
{
    auto* part = new GHProjectData_EquipmentInstance;
    auto* instance = new GHProjectData_EquipmentAttributeInstance;
    if (attribute)
        instance->m_apAttributes.push_back(attribute);
    part->m_apAttributes.push_back(instance);
    return part;
}

GHProjectData_EquipmentWeaponInstance* RunWeapon(GHEquipmentAttribute* barrelAttribute, bool primary)
{
    auto* weapon = new GHProjectData_EquipmentWeaponInstance;
    weapon->m_pFrame = RunPart();
    weapon->m_pEngine = RunPart();
    weapon->m_pBarrel = RunPart(barrelAttribute);
    weapon->m_bIsPrimaryWeapon = primary;
    return weapon;
}
} // namespace

TEST(RunDataClass, TheStartingClassWinsElseTheFirstSortedClassNamedForTheWord)
{
    MXStandaloneFramework();
    GHProjectData_HeroClass plain;
    plain.m_strName = "class_plain";
    plain.m_fSortingKey = 1.0f;
    GHProjectData_HeroClass named;
    named.m_strName = "class_Daravudu_rider";
    named.m_fSortingKey = 2.0f;
    GHProjectData_HeroClass previous;
    GHPlayerData profile;
    GHPlayerRunData run;

    run.m_pClass = &previous;
    run.PickRandomClass(profile);
    EXPECT_EQ(run.m_pClass, nullptr) << "nothing unlocked";

    profile.m_pUnlockables->UnlockHeroClass(&plain);
    run.m_pClass = &previous;
    run.PickRandomClass(profile);
    EXPECT_EQ(run.m_pClass, &previous) << "no unlocked class is named for the word";

    profile.m_pUnlockables->UnlockHeroClass(&named);
    run.PickRandomClass(profile);
    EXPECT_EQ(run.m_pClass, &named);

    GHProjectData_GlobalConfig config;
    GHProjectData_HeroClass starting;
    config.m_pPlayer->m_pStartingClass = &starting;
    run.PickRandomClass(profile);
    EXPECT_EQ(run.m_pClass, &starting);

    delete profile.m_pUnlockables;
    profile.m_pUnlockables = nullptr;
    MXTestLogInterface log;
    run.PickRandomClass(profile);
    EXPECT_EQ(log.Count("Player Run Data requires the Player Unlockable Data."), 1);
    EXPECT_EQ(run.m_pClass, &starting);
}

TEST(RunDataGold, SpendingCountsAndThePurseNeverWrapsBelowZero)
{
    const struct
    {
        uint32_t m_ulGold;
        int32_t m_iAmount;
        uint32_t m_ulGoldAfter;
        uint32_t m_ulSpentAfter;
    } kCases[] = {{100, -30, 70, 30}, {100, 30, 130, 0}, {100, -150, 0, 150}, {0, INT32_MIN, 0, 2147483648u}};
    for (const auto& entry : kCases)
    {
        GHPlayerRunData run;
        run.m_iGold = entry.m_ulGold;
        run.AddGold(entry.m_iAmount);
        EXPECT_EQ(run.m_iGold, entry.m_ulGoldAfter) << entry.m_ulGold << " + " << entry.m_iAmount;
        EXPECT_EQ(run.m_iGoldSpent, entry.m_ulSpentAfter) << entry.m_ulGold << " + " << entry.m_iAmount;
    }
}

TEST(RunDataUpgrades, StacksStopAtTheirLimitAndANewerReplacingPatternOverrideTakesTheOldOnesPlace)
{
    MXStandaloneFramework();
    GHProjectData_MetaUpgrade* twice = GHMakeTestMetaUpgrade("upgrade_twice", 2);
    GHProjectData_MetaUpgrade* overrideA =
        GHMakeTestMetaUpgrade("upgrade_override_a", 3, PATTERNOVERRIDE_OVERRIDE);
    GHProjectData_MetaUpgrade* overrideB =
        GHMakeTestMetaUpgrade("upgrade_override_b", 3, PATTERNOVERRIDE_OVERRIDE);
    GHProjectData_MetaUpgrade* addA = GHMakeTestMetaUpgrade("upgrade_add_a", 3, PATTERNOVERRIDE_ADD);
    GHProjectData_MetaUpgrade* addB = GHMakeTestMetaUpgrade("upgrade_add_b", 3, PATTERNOVERRIDE_ADD);
    {
        GHPlayerRunData run;
        EXPECT_FALSE(run.CanAddMetaUpgrade(nullptr));
        for (int i = 0; i < 3; ++i)
            run.AddMetaUpgrade(twice);
        EXPECT_EQ(run.CountStacks(twice), 2u);
        EXPECT_FALSE(run.CanAddMetaUpgrade(twice));

        run.AddMetaUpgrade(overrideA);
        run.AddMetaUpgrade(addA);
        run.AddMetaUpgrade(addB);
        run.AddMetaUpgrade(overrideB);
        EXPECT_EQ(run.m_apMetaUpgrades,
                  (MXArray<GHProjectData_MetaUpgrade*>{twice, twice, addA, addB, overrideB}));
        std::vector<std::pair<GHProjectData_MetaUpgrade*, uint32_t>> counts;
        run.CountMetaUpgrades(counts);
        ASSERT_EQ(counts.size(), 4u);
        EXPECT_EQ(counts[0], std::make_pair(twice, 2u));
        EXPECT_EQ(counts[3], std::make_pair(overrideB, 1u));

        GHProjectData_HeroClass heroClass;
        heroClass.m_freeUpgradeA.m_pMetaUpgrade = overrideA;
        run.m_pClass = &heroClass;
        run.AddClassFreeUpgrades();
        EXPECT_EQ(run.m_apMetaUpgrades.back(), overrideA);
        EXPECT_EQ(run.CountStacks(overrideB), 0u);
        run.m_pClass = nullptr;
    }
    for (GHProjectData_MetaUpgrade** upgrade : {&twice, &overrideA, &overrideB, &addA, &addB})
        GHDestroyOwned(*upgrade, "GHProjectData_MetaUpgrade");
}

TEST(RunDataPerks, APerkCounterIsMadeOnceByName)
{
    GHPlayerRunData run;
    GHPerkRunData* counter = run.GetPerkRunData("perk_gold");
    counter->m_TriggerCount = 2;
    EXPECT_EQ(run.GetPerkRunData("perk_gold"), counter);
    EXPECT_NE(run.GetPerkRunData("perk_Gold"), counter);
    EXPECT_EQ(run.m_aPerkRunData.size(), 2u);
    EXPECT_EQ(counter->m_TriggerCount, 2u);
}

class RunDataEffectsTest : public testing::Test
{
public:
    void SetUp() override
    {
        MXStandaloneFramework();
        m_Pattern.m_strName = "pattern_proc";
        m_Class.m_apEquipAttributes.push_back(GHMakeTestAttribute(ITEMATTRIBUTE_DPS, 1.5f));
        m_Class.m_apEquipAttributes.push_back(GHMakeTestAttribute(ITEMATTRIBUTE_DPS, 1.5f));
        m_Class.m_apEquipAttributes.push_back(GHMakeTestAttribute(ITEMATTRIBUTE_SHOT_PAUSE, 0.25f));
        m_Class.m_apEquipAttributes.push_back(GHMakeTestEffect(PROJECTILEEFFECT_SEEKING));
        m_Class.m_apEquipAttributes.push_back(GHMakeTestEffect(PROJECTILEEFFECT_SHOCKING));
        m_Run.m_pClass = &m_Class;
        m_Run.m_pWeapon = RunWeapon(GHMakeTestEffect(PROJECTILEEFFECT_PATTERN, &m_Pattern), true);
        m_Run.m_pSecondaryWeapon = RunWeapon(GHMakeTestEffect(PROJECTILEEFFECT_PIERCING), false);
    }

    GHProjectData_ShotPattern m_Pattern;
    GHProjectData_HeroClass m_Class;
    GHPlayerRunData m_Run;
};

TEST_F(RunDataEffectsTest, TheClassModifiesValuesOfItsKindsOnly)
{
    float damage = 2.0f;
    m_Run.ApplyMultiplicativeModifiers(damage, ITEMATTRIBUTE_DPS, nullptr);
    EXPECT_FLOAT_EQ(damage, 4.5f);
    float pause = 1.0f;
    m_Run.ApplyAdditiveModifiers(pause, ITEMATTRIBUTE_SHOT_PAUSE, m_Run.m_pWeapon);
    EXPECT_FLOAT_EQ(pause, 1.25f);
    float range = 3.0f;
    m_Run.ApplyMultiplicativeModifiers(range, ITEMATTRIBUTE_RANGE, nullptr);
    EXPECT_FLOAT_EQ(range, 3.0f);
}

TEST_F(RunDataEffectsTest, ProcSetupTakesTheRolesWeaponAndTheClassesProcEffects)
{
    GHWorld_ProjectileShotInfo primary;
    m_Run.SetupShotEffects(primary, true, true);
    EXPECT_EQ(primary.m_ulEffectMask, 1u << PROJECTILEEFFECT_PATTERN | 1u << PROJECTILEEFFECT_SHOCKING);
    EXPECT_EQ(primary.m_apProcShotPatterns, (MXArray<GHProjectData_ShotPattern*>{&m_Pattern}));

    GHWorld_ProjectileShotInfo secondary;
    secondary.m_bIsPrimaryWeapon = false;
    m_Run.SetupShotEffects(secondary, true, true);
    EXPECT_EQ(secondary.m_ulEffectMask, 1u << PROJECTILEEFFECT_SHOCKING) << "piercing is not a proc effect";

    GHWorld_ProjectileShotInfo ordinary;
    m_Run.SetupShotEffects(ordinary, false, false);
    EXPECT_EQ(ordinary.m_ulEffectMask, 1u << PROJECTILEEFFECT_SEEKING);

    MXTestLogInterface log;
    GHWorld_ProjectileShotInfo refused;
    m_Run.SetupShotEffects(refused, false, true);
    EXPECT_EQ(
        log.Count("The setup of shot effects ONLY support weapons if it is for the proc projectile effects"),
        1);
    EXPECT_EQ(refused.m_ulEffectMask, 0u);
}

TEST_F(RunDataEffectsTest, ATemporaryWeaponStandsInForThePrimaryWhenAskingForProcEffects)
{
    // Without the class's shocking effect only the weapons can have proc effects.
    GHDestroyOwned(m_Class.m_apEquipAttributes.back(), "GHEquipmentAttribute");
    m_Class.m_apEquipAttributes.pop_back();
    EXPECT_TRUE(m_Run.HasProcableShotEffects(true));
    EXPECT_FALSE(m_Run.HasProcableShotEffects(false));
    m_Run.m_pTemporaryWeapon = RunWeapon(GHMakeTestEffect(PROJECTILEEFFECT_BOUNCING), true);
    EXPECT_FALSE(m_Run.HasProcableShotEffects(true));
    m_Run.DestroyInstances();
    EXPECT_EQ(m_Run.m_pWeapon, nullptr);
    EXPECT_EQ(m_Run.m_pSecondaryWeapon, nullptr);
    EXPECT_NE(m_Run.m_pTemporaryWeapon, nullptr);
}
