// One player's run: the class a run starts with, gold, meta upgrade stacks and pattern overrides, perk
// counters, the class's and the held upgrades' modifiers, shot effects and equipment stats, and the
// upgrades a run is offered.
#include "GHNetworkTestSupport.h"
#include "StandaloneFramework.h"
#include "TestLog.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "projectdata/GHShotPattern.h"
#include "projectdata/GHUpgrades.h"
#include "world/GHWorldNetworkRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Builds a weapon whose frame and engine are plain test items and whose barrel carries the given
// attribute. A null attribute gives a plain barrel instead of a list holding a null entry. The
// weapon is heap-allocated, and the tests put it in one of a run's weapon slots without deleting
// it themselves.
GHProjectData_EquipmentWeaponInstance* RunWeapon(GHEquipmentAttribute* barrelAttribute, bool primary)
{
    auto* weapon = new GHProjectData_EquipmentWeaponInstance;
    weapon->m_pFrame = GHMakeTestItem();
    weapon->m_pEngine = GHMakeTestItem();
    weapon->m_pBarrel = barrelAttribute ? GHMakeTestItem({barrelAttribute}) : GHMakeTestItem();
    weapon->m_bIsPrimaryWeapon = primary;
    return weapon;
}
} // namespace

// Goes through the cases from weakest to strongest: nothing unlocked, an unlocked class without a
// match, a matching class, a configured starting class, and last a profile without unlock data.
// The plain class sorts first, 1 against 2, so picking the other one shows that the name decides
// before the sorting key.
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

    // The run starts with a class already set, so the test can tell a choice that clears the class
    // from one that leaves it alone. With nothing unlocked it becomes null; with only an
    // unsuitable class unlocked it stays as it was.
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

    // The configuration is not handed to the run: constructing it is enough for PickRandomClass to
    // find its starting class. That class then wins over the matching one, although it was never
    // unlocked.
    GHProjectData_GlobalConfig config;
    GHProjectData_HeroClass starting;
    config.m_pPlayer->m_pStartingClass = &starting;
    run.PickRandomClass(profile);
    EXPECT_EQ(run.m_pClass, &starting);

    // The pointer is cleared after the delete, so neither the next call nor the profile's own
    // clean-up meets freed memory.
    delete profile.m_pUnlockables;
    profile.m_pUnlockables = nullptr;
    // The log is put in place just before the call whose message it counts. The missing unlock
    // data is reported once, and the run still has the starting class afterwards.
    MXTestLogInterface log;
    run.PickRandomClass(profile);
    EXPECT_EQ(log.Count("Player Run Data requires the Player Unlockable Data."), 1);
    EXPECT_EQ(run.m_pClass, &starting);
}

TEST(RunDataGold, SpendingCountsAndThePurseNeverWrapsBelowZero)
{
    // Income is not counted as spending, so +30 leaves the spent total at 0. Spending more than
    // the purse holds stops at zero but counts in full: 100 - 150 leaves 0 gold and 150 spent. The
    // magnitude of INT32_MIN, 2147483648, does not fit a signed 32-bit value, so that row fails if
    // the amount is negated as an int32_t.
    const struct
    {
        uint32_t m_ulGold;
        int32_t m_iAmount;
        uint32_t m_ulGoldAfter;
        uint32_t m_ulSpentAfter;
    } kCases[] = {{100, -30, 70, 30}, {100, 30, 130, 0}, {100, -150, 0, 150}, {0, INT32_MIN, 0, 2147483648u}};
    for (const auto& entry : kCases)
    {
        // A new run for each row, so the spent total starts from zero and belongs to that row's
        // amount alone.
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
        // The run lives in an inner block so that it is gone before the upgrades it points to are
        // destroyed below.
        GHPlayerRunData run;
        EXPECT_FALSE(run.CanAddMetaUpgrade(nullptr));
        // Three adds against a limit of two: the third is dropped by AddMetaUpgrade itself, so
        // callers need not ask CanAddMetaUpgrade first.
        for (int i = 0; i < 3; ++i)
            run.AddMetaUpgrade(twice);
        EXPECT_EQ(run.CountStacks(twice), 2u);
        EXPECT_FALSE(run.CanAddMetaUpgrade(twice));

        // Before the last add the run holds twice, twice, overrideA, addA, addB. Adding overrideB
        // removes overrideA and appends the new one at the end, while the two adding patterns stay
        // where they are.
        run.AddMetaUpgrade(overrideA);
        run.AddMetaUpgrade(addA);
        run.AddMetaUpgrade(addB);
        run.AddMetaUpgrade(overrideB);
        EXPECT_EQ(run.m_apMetaUpgrades,
                  (MXArray<GHProjectData_MetaUpgrade*>{twice, twice, addA, addB, overrideB}));
        // Five held entries give four counts, in the order in which each upgrade is first held:
        // twice with two stacks, then addA, addB and overrideB with one each.
        std::vector<tGHMetaUpgradeStack> counts;
        run.CountMetaUpgrades(counts);
        ASSERT_EQ(counts.size(), 4u);
        EXPECT_EQ(counts[0].m_pMetaUpgrade, twice);
        EXPECT_EQ(counts[0].m_ulStacks, 2u);
        EXPECT_EQ(counts[3].m_pMetaUpgrade, overrideB);
        EXPECT_EQ(counts[3].m_ulStacks, 1u);

        // A class's free upgrade follows the same rule as one that is picked: overrideA comes back
        // and pushes out overrideB.
        GHProjectData_HeroClass heroClass;
        heroClass.m_freeUpgradeA.m_pMetaUpgrade = overrideA;
        run.m_pClass = &heroClass;
        run.AddClassFreeUpgrades();
        EXPECT_EQ(run.m_apMetaUpgrades.back(), overrideA);
        EXPECT_EQ(run.CountStacks(overrideB), 0u);
        // The class was declared after the run and is destroyed first, so the run must not keep
        // pointing at it.
        run.m_pClass = nullptr;
    }
    // The run only referred to these upgrades. They are destroyed here, once it no longer exists.
    for (GHProjectData_MetaUpgrade** upgrade : {&twice, &overrideA, &overrideB, &addA, &addB})
        GHDestroyOwned(*upgrade, "GHProjectData_MetaUpgrade");
}

// The token is %LEVEL without a closing percent sign, and whatever follows it stays. With two
// stacks "+%LEVEL0%" becomes "+20%", because the 0 and the % are ordinary text, and two tokens in
// a row give "22".
TEST(RunDataUpgradeText, EveryLevelTokenShowsTheStacksHeld)
{
    MXStandaloneFramework();
    std::unique_ptr<GHProjectData_MetaUpgrade> upgrade(GHMakeTestMetaUpgrade("upgrade_text", 3));
    upgrade->m_strDescription = "+%LEVEL0% damage for %LEVEL shots (%LEVEL%LEVEL)";
    GHPlayerRunData run;
    EXPECT_EQ(run.GetUpgradeDescription(upgrade.get()), "+00% damage for 0 shots (00)");
    run.AddMetaUpgrade(upgrade.get());
    run.AddMetaUpgrade(upgrade.get());
    EXPECT_EQ(run.GetUpgradeDescription(upgrade.get()), "+20% damage for 2 shots (22)");
    EXPECT_EQ(run.GetUpgradeDescription(nullptr), "");
    // The unique_ptr frees the upgrade, so the run lets go of both stacks first.
    run.m_apMetaUpgrades.clear();
}

// Names are compared with their case, so "perk_Gold" gets a counter of its own. The first counter
// is read again after the second was made, which means its address has to survive the growth of
// the list.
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

// Sets up a run whose class and weapons each bring something different: the class has value
// modifiers, an ordinary effect and a proc effect, the primary weapon has a proc effect, and the
// secondary weapon has an effect that is not one. Each expected mask therefore shows which sources
// were read.
class RunDataEffectsTest : public testing::Test
{
public:
    void SetUp() override
    {
        MXStandaloneFramework();
        m_Pattern.m_strName = "pattern_proc";
        // Two equal attributes, so that a result tells whether both were applied: a value of 2
        // becomes 3 with one of them and 4.5 with both.
        m_Class.m_apEquipAttributes.push_back(GHMakeTestAttribute(ITEMATTRIBUTE_DPS, 1.5f));
        m_Class.m_apEquipAttributes.push_back(GHMakeTestAttribute(ITEMATTRIBUTE_DPS, 1.5f));
        m_Class.m_apEquipAttributes.push_back(GHMakeTestAttribute(ITEMATTRIBUTE_SHOT_PAUSE, 0.25f));
        m_Class.m_apEquipAttributes.push_back(GHMakeTestEffect(PROJECTILEEFFECT_SEEKING));
        m_Class.m_apEquipAttributes.push_back(GHMakeTestEffect(PROJECTILEEFFECT_SHOCKING));
        m_Run.m_pClass = &m_Class;
        m_Run.m_pWeapon = RunWeapon(GHMakeTestEffect(PROJECTILEEFFECT_PATTERN, &m_Pattern), true);
        m_Run.m_pSecondaryWeapon = RunWeapon(GHMakeTestEffect(PROJECTILEEFFECT_PIERCING), false);
    }

    // The run is declared last and so destroyed first, while the class and the pattern it points
    // to still exist.
    GHProjectData_ShotPattern m_Pattern;
    GHProjectData_HeroClass m_Class;
    GHPlayerRunData m_Run;
};

TEST_F(RunDataEffectsTest, TheClassModifiesValuesOfItsKindsOnly)
{
    // A null weapon is accepted, and the class still applies: 2 * 1.5 * 1.5 = 4.5. The additive
    // kind gives 1 + 0.25 = 1.25. No attribute is of the range kind, so that value comes back
    // unchanged.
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
    // The first flag asks for proc effects and the second for the weapon's effects as well. The
    // class's seeking effect is missing from the mask because it is an ordinary one. The pattern
    // effect also hands its shot pattern to the info, as the mask bit alone could not say which
    // pattern to fire.
    GHWorld_ProjectileShotInfo primary;
    m_Run.SetupShotEffects(primary, true, true);
    EXPECT_EQ(primary.m_ulEffectMask, 1u << PROJECTILEEFFECT_PATTERN | 1u << PROJECTILEEFFECT_SHOCKING);
    EXPECT_EQ(primary.m_apProcShotPatterns, (MXArray<GHProjectData_ShotPattern*>{&m_Pattern}));

    // The role is read from the shot info, not passed as an argument. The first case relied on the
    // default, which is primary.
    GHWorld_ProjectileShotInfo secondary;
    secondary.m_bIsPrimaryWeapon = false;
    m_Run.SetupShotEffects(secondary, true, true);
    EXPECT_EQ(secondary.m_ulEffectMask, 1u << PROJECTILEEFFECT_SHOCKING) << "piercing is not a proc effect";

    // Without the proc flag the choice turns round: the class's seeking effect is taken and its
    // shocking effect left out.
    GHWorld_ProjectileShotInfo ordinary;
    m_Run.SetupShotEffects(ordinary, false, false);
    EXPECT_EQ(ordinary.m_ulEffectMask, 1u << PROJECTILEEFFECT_SEEKING);

    // Weapon effects are only supported together with proc effects. The refused combination logs
    // its message once and leaves the mask empty, so not even the class's seeking effect is added.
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
    // The destroyed attribute's slot is removed as well, so the class keeps no pointer to freed
    // memory. It is the last one because SetUp adds the shocking effect last.
    m_Class.m_apEquipAttributes.pop_back();
    EXPECT_TRUE(m_Run.HasProcableShotEffects(true));
    EXPECT_FALSE(m_Run.HasProcableShotEffects(false));
    // The primary weapon still has its pattern effect, but the temporary one hides it, and
    // bouncing is not a proc effect. The answer for the primary role therefore turns from true to
    // false.
    m_Run.m_pTemporaryWeapon = RunWeapon(GHMakeTestEffect(PROJECTILEEFFECT_BOUNCING), true);
    EXPECT_FALSE(m_Run.HasProcableShotEffects(true));
    // Only the two regular slots are emptied. A temporary weapon has to be dealt with separately.
    m_Run.DestroyInstances();
    EXPECT_EQ(m_Run.m_pWeapon, nullptr);
    EXPECT_EQ(m_Run.m_pSecondaryWeapon, nullptr);
    EXPECT_NE(m_Run.m_pTemporaryWeapon, nullptr);
}

// A run holding two stacks of a meta upgrade whose primary-weapon mod, minor and hero parts all act.
class RunDataUpgradeFoldTest : public testing::Test
{
public:
    void SetUp() override
    {
        MXStandaloneFramework();
        // A new variant already has one attribute set, which is filled in place. Seeking is an
        // ordinary effect and explosive a proc effect, so both kinds of shot setup have something
        // to find.
        GHProjectData_EquipmentVariant_AttributeSet& set = *m_Mod.m_apAttributeSets[0];
        set.m_apAttributes.push_back(GHMakeTestAttribute(ITEMATTRIBUTE_DPS, 1.5f));
        set.m_apAttributes.push_back(GHMakeTestAttribute(ITEMATTRIBUTE_SHOT_PAUSE, 0.125f));
        set.m_apAttributes.push_back(GHMakeTestAttribute(ITEMATTRIBUTE_CHARSPEED_MOD, 1.25f));
        set.m_apAttributes.push_back(GHMakeTestEffect(PROJECTILEEFFECT_SEEKING));
        set.m_apAttributes.push_back(GHMakeTestEffect(PROJECTILEEFFECT_EXPLOSIVE));
        set.m_apAttributes.push_back(Ability(ARMORABILITY_FLIGHT));
        m_pUpgrade = GHMakeTestMetaUpgrade("upgrade_fold", 3);
        m_pUpgrade->m_pMajorPrimaryWeapon.m_pMod = &m_Mod;
        m_pUpgrade->m_pMinorHero.m_fPrimaryWeaponDPS = 2.0f;
        m_pUpgrade->m_pMinorHero.m_fRunSpeed = 1.1f;
        m_pUpgrade->m_pMajorHero.m_ulJumpJetJumps = 1;

        m_Class.m_apEquipAttributes.push_back(GHMakeTestAttribute(ITEMATTRIBUTE_DPS, 1.1f));
        m_Class.m_apEquipAttributes.push_back(Ability(ARMORABILITY_DASH));
        m_Run.m_pClass = &m_Class;
        m_Run.m_ulPlayerIndex = 2;
        // Both weapons have plain barrels, so what the tests measure comes from the class and the
        // upgrade alone.
        m_Run.m_pWeapon = RunWeapon(nullptr, true);
        m_Run.m_pSecondaryWeapon = RunWeapon(nullptr, false);
        m_Run.AddMetaUpgrade(m_pUpgrade);
        m_Run.AddMetaUpgrade(m_pUpgrade);
    }
    // The run lets go of its two stacks before the upgrade is deleted. The mod that the upgrade
    // points to is a member and is destroyed only after this, so it outlives the upgrade.
    void TearDown() override
    {
        m_Run.m_apMetaUpgrades.clear();
        delete m_pUpgrade;
    }

    // An armor ability is an attribute of its own kind, with the ability held in a separate field.
    // Both have to be set for the ability to be found.
    static GHEquipmentAttribute* Ability(eQVNArmorAbility ability)
    {
        GHEquipmentAttribute* attribute = GHMakeTestAttribute(ITEMATTRIBUTE_ARMOR_ABILITY);
        attribute->m_eArmorAbility = ability;
        return attribute;
    }

    GHProjectData_EquipmentVariant m_Mod;
    GHProjectData_MetaUpgrade* m_pUpgrade = nullptr;
    GHProjectData_HeroClass m_Class;
    GHPlayerRunData m_Run;
};

// Two stacks apply the mod's 1.5 twice and the minor part's 2 twice, on top of the class's 1.1:
// 1.1 * 2.25 * 4 = 9.9. The secondary weapon gets the class's 1.1 only. The additive pause is
// 0.125 per stack, which makes 0.25.
TEST_F(RunDataUpgradeFoldTest, HeldUpgradesModifyTheWeaponOfTheirRoleOncePerStackAfterTheClass)
{
    float primary = 1.0f;
    m_Run.ApplyMultiplicativeModifiers(primary, ITEMATTRIBUTE_DPS, m_Run.m_pWeapon);
    EXPECT_FLOAT_EQ(primary, 1.1f * 1.5f * 1.5f * 2.0f * 2.0f);
    float secondary = 1.0f;
    m_Run.ApplyMultiplicativeModifiers(secondary, ITEMATTRIBUTE_DPS, m_Run.m_pSecondaryWeapon);
    EXPECT_FLOAT_EQ(secondary, 1.1f) << "the primary-weapon mod and the minor's primary factor stay out";
    float pause = 0.0f;
    m_Run.ApplyAdditiveModifiers(pause, ITEMATTRIBUTE_SHOT_PAUSE, m_Run.m_pWeapon);
    EXPECT_FLOAT_EQ(pause, 0.25f);
}

// The class has no shot effects here and the barrels are plain, so each bit comes from the
// upgrade's mod. The ordinary setup finds the seeking effect even though weapon effects are not
// asked for. Two stacks set the same bit, so the mask does not depend on their number. The mod
// belongs to the primary role, and the secondary mask stays empty.
TEST_F(RunDataUpgradeFoldTest, HeldUpgradesAddTheirShotEffectsAndMakeTheRoleProcable)
{
    GHWorld_ProjectileShotInfo ordinary;
    m_Run.SetupShotEffects(ordinary, false, false);
    EXPECT_EQ(ordinary.m_ulEffectMask, 1u << PROJECTILEEFFECT_SEEKING);
    GHWorld_ProjectileShotInfo proc;
    m_Run.SetupShotEffects(proc, true, true);
    EXPECT_EQ(proc.m_ulEffectMask, 1u << PROJECTILEEFFECT_EXPLOSIVE);
    GHWorld_ProjectileShotInfo secondary;
    secondary.m_bIsPrimaryWeapon = false;
    m_Run.SetupShotEffects(secondary, true, true);
    EXPECT_EQ(secondary.m_ulEffectMask, 0u);

    EXPECT_TRUE(m_Run.HasProcableShotEffects(true)) << "only the upgrade brings a proc effect";
    EXPECT_FALSE(m_Run.HasProcableShotEffects(false));
}

TEST_F(RunDataUpgradeFoldTest, EquipmentStatsTakeTheCarriedFrameTheClassAndTheUpgrades)
{
    // Returns the address of the list in the frame's first attribute set, so the pushes below
    // change the frame itself and not a copy.
    auto frameAttributes = [](GHProjectData_EquipmentWeaponInstance* weapon)
    { return &weapon->m_pFrame->m_apAttributes[0]->m_apAttributes; };
    frameAttributes(m_Run.m_pWeapon)->push_back(GHMakeTestAttribute(ITEMATTRIBUTE_CHARSPEED_MOD, 1.2f));
    frameAttributes(m_Run.m_pWeapon)->push_back(GHMakeTestAttribute(ITEMATTRIBUTE_WEAPON_HEALTH_ADD, 3.0f));
    frameAttributes(m_Run.m_pWeapon)->push_back(Ability(ARMORABILITY_HARDENED));
    frameAttributes(m_Run.m_pSecondaryWeapon)
        ->push_back(GHMakeTestAttribute(ITEMATTRIBUTE_CHARSPEED_MOD, 0.5f));
    frameAttributes(m_Run.m_pSecondaryWeapon)->push_back(Ability(ARMORABILITY_REFLECT));
    // What the two stacks bring to the run speed: the mod's 1.25 and the minor hero part's 1.1,
    // each applied twice, about 1.89. Both rows share this factor, as it does not depend on the
    // weapon carried.
    const float upgrades = 1.25f * 1.25f * 1.1f * 1.1f;

    // The second weapon's health decides which frame counts. At 0 the primary one is carried, with
    // its speed factor of 1.2 and health bonus of 3. At 10 the secondary one is, with a factor of
    // 0.5 and no bonus.
    const struct
    {
        float m_fSecondHealth;
        float m_fRunSpeed;
        float m_fHealthBonus;
    } kCases[] = {{0.0f, 1.2f * upgrades, 3.0f}, {10.0f, 0.5f * upgrades, 0.0f}};
    for (const auto& entry : kCases)
    {
        m_Run.m_fSecondWeaponHealth = entry.m_fSecondHealth;
        GHEquipmentStats stats;
        // A value left over from earlier use. The result has to be 2, one jump for each of two
        // stacks; adding to the old value would give 9.
        stats.m_ulJumpJetJumps = 7;
        m_Run.ComputeEquipmentStats(stats);
        EXPECT_FLOAT_EQ(stats.m_fRunSpeedMultiplier, entry.m_fRunSpeed) << entry.m_fSecondHealth;
        EXPECT_FLOAT_EQ(stats.m_fHealthMultiplier, 1.0f);
        EXPECT_FLOAT_EQ(stats.m_fHealthBonus, entry.m_fHealthBonus) << entry.m_fSecondHealth;
        EXPECT_EQ(stats.m_ulJumpJetJumps, 2u) << "from the defaults, one jump per stack";
        // Abilities come from the primary frame whatever weapon is carried.
        for (eQVNArmorAbility granted : {ARMORABILITY_HARDENED, ARMORABILITY_DASH, ARMORABILITY_FLIGHT})
            EXPECT_TRUE(stats.m_abArmorAbilities[granted]) << granted;
        // Stays off in the second row too, where the secondary weapon is the one carried. Its
        // frame then supplies the speed but not the ability.
        EXPECT_FALSE(stats.m_abArmorAbilities[ARMORABILITY_REFLECT]);
    }
}

TEST(RunDataUpgradeCategories, AnUpgradeIsRefusedWhenAPartExcludesTheCategoryOfAWeaponsFrame)
{
    MXStandaloneFramework();
    GHProjectData_EquipmentVariant rifle;
    GHProjectData_EquipmentVariant cannon;
    // The list takes heap-allocated references that point at the category, so a match is made on
    // the variant's address and not on its contents.
    const auto exclude =
        [](MXArray<GHProjectData_EquipmentVariantRef*>& list, GHProjectData_EquipmentVariant* v)
    {
        auto* ref = new GHProjectData_EquipmentVariantRef;
        ref->m_pVariant = v;
        list.push_back(ref);
    };
    // The two upgrades exclude through different parts, one through its primary-weapon part and
    // the other through a hero part, because the two parts look at different weapons.
    std::unique_ptr<GHProjectData_MetaUpgrade> noRifles(GHMakeTestMetaUpgrade("upgrade_no_rifles", 3));
    exclude(noRifles->m_pMajorPrimaryWeapon.m_apExcludedWeaponCategories, &rifle);
    std::unique_ptr<GHProjectData_MetaUpgrade> noCannons(GHMakeTestMetaUpgrade("upgrade_no_cannons", 3));
    exclude(noCannons->m_pMinorHero.m_apExcludedWeaponCategories, &cannon);

    // An exclusion in the primary-weapon part concerns the primary frame only, so a rifle in the
    // secondary slot is still allowed. One in the hero part concerns both, so a cannon is refused
    // in either slot. A frame without a category is excluded by nothing.
    const struct
    {
        GHProjectData_EquipmentVariant* m_pPrimary;
        GHProjectData_EquipmentVariant* m_pSecondary;
        bool m_bNoRifles;
        bool m_bNoCannons;
    } kCases[] = {
        {&rifle, nullptr, false, true}, {&cannon, nullptr, true, false}, {nullptr, &cannon, true, false},
        {nullptr, &rifle, true, true},  {nullptr, nullptr, true, true},
    };
    for (const auto& entry : kCases)
    {
        GHPlayerRunData run;
        run.m_pWeapon = RunWeapon(nullptr, true);
        run.m_pSecondaryWeapon = RunWeapon(nullptr, false);
        run.m_pWeapon->m_pFrame->m_ppCategory = entry.m_pPrimary;
        run.m_pSecondaryWeapon->m_pFrame->m_ppCategory = entry.m_pSecondary;
        // The reference points into the array, so subtracting its start gives the row number for
        // the failure message.
        const int row = static_cast<int>(&entry - kCases);
        EXPECT_EQ(run.IsUpgradeAllowedForWeapons(noRifles.get()), entry.m_bNoRifles) << row;
        EXPECT_EQ(run.IsUpgradeAllowedForWeapons(noCannons.get()), entry.m_bNoCannons) << row;
        EXPECT_TRUE(run.IsUpgradeAllowedForWeapons(nullptr));
    }
    // A run without weapons has no category to exclude, so the upgrade is allowed.
    GHPlayerRunData unarmed;
    EXPECT_TRUE(unarmed.IsUpgradeAllowedForWeapons(noRifles.get()));
}

// Adds nothing to the session fixture. It gives the offer test a suite name of its own.
class RunDataOfferTest : public GHSessionTest
{
};

// Each upgrade stands for one rule. The taken one is at its limit of 1, the excluded one refuses
// the rifle the run carries, and the locked one is in the unlock table but not unlocked. The open
// one is in no table and so needs no unlocking, and the last is in the table and unlocked. Only
// these last two are offered; one held stack of three does not rule out the open one.
TEST_F(RunDataOfferTest, OffersUnlockedUpgradesBelowTheirLimitThatSuitTheWeaponsInRegistrationOrder)
{
    GHProjectData_EquipmentVariant rifle;
    auto make = [](const char* name, uint32_t maxPicks)
    { return std::unique_ptr<GHProjectData_MetaUpgrade>(GHMakeTestMetaUpgrade(name, maxPicks)); };
    auto taken = make("upgrade_taken", 1);
    auto excluded = make("upgrade_excluded", 3);
    auto locked = make("upgrade_locked", 3);
    auto open = make("upgrade_open", 3);
    auto unlocked = make("upgrade_unlocked", 3);
    auto* ref = new GHProjectData_EquipmentVariantRef;
    ref->m_pVariant = &rifle;
    excluded->m_pMajorHero.m_apExcludedWeaponCategories.push_back(ref);

    // Player data that the session already has is kept. A new set is made only when there is none.
    if (!m_pSession->GetPlayerData())
        m_pSession->ResetPlayerData();
    GHPlayerData* profile = m_pSession->GetPlayerData();
    ASSERT_NE(profile, nullptr);
    // The table names the upgrades that have to be unlocked before they are offered.
    profile->m_pUnlockables->m_aUpgradeUnlockTable = {locked.get(), unlocked.get()};
    profile->m_pUnlockables->UnlockMetaUpgrade(unlocked.get());

    GHPlayerRunData run;
    run.m_pWeapon = RunWeapon(nullptr, true);
    run.m_pWeapon->m_pFrame->m_ppCategory = &rifle;
    run.AddMetaUpgrade(taken.get());
    run.AddMetaUpgrade(open.get());

    // Starts with a null entry to show that the call appends to the list and does not clear it.
    std::vector<GHProjectData_MetaUpgrade*> offered{nullptr};
    run.GetAvailableMetaUpgrades(offered);
    std::vector<GHProjectData_MetaUpgrade*> expected{open.get(), unlocked.get()};
    // The offers follow the upgrades' local index, so the expected pair is sorted by it instead of
    // relying on the order of creation here. The null entry goes in afterwards, because the
    // comparison reads through both pointers.
    std::sort(expected.begin(), expected.end(),
              [](const auto* a, const auto* b) { return a->m_ulLocalIndex < b->m_ulLocalIndex; });
    expected.insert(expected.begin(), nullptr);
    EXPECT_EQ(offered, expected) << "appended after what the list held";

    // The table and the run hold plain pointers to upgrades that the unique_ptrs own, so both are
    // emptied before the session goes. The profile pointer must not be used after the reset.
    profile->m_pUnlockables->m_aUpgradeUnlockTable.clear();
    run.m_apMetaUpgrades.clear();
    m_pSession.reset();
    offered.clear();
    // Even the open upgrade, which needed no unlocking before, is no longer offered, so the
    // profile is required for any offer at all.
    run.GetAvailableMetaUpgrades(offered);
    EXPECT_TRUE(offered.empty()) << "without a profile nothing counts as unlocked";
}
