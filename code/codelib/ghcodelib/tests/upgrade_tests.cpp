// Equipment attributes and variants, and the upgrades that fold into weapons, equipment stats and shots:
// display names, the weighted set draw, the four upgrade kinds, meta upgrades through the archive, the
// order peers fold in, the rarity draw and the table's ownership.
#include "Foundation/MXRandom.h"
#include "GHNetworkTestSupport.h"
#include "TestLog.h"
#include "TypeManager/MXTypeManager.h"
#include "actortrigger/GHActorTriggers.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHUpgrades.h"
#include "resources/GHResourcePlugin_GameData.h"
#include "world/GHWorldNetworkRecords.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Brings up the reflection and the two resource descriptors. Each test here calls it before it
// builds any project data.
void UpgradeTestTypes()
{
    GHTestReflection();
    GHResourceDescriptor_EquipmentVariants::GetInstance();
    GHResourceDescriptor_Upgrades::GetInstance();
}

// A mod variant whose single set holds the attributes.
struct tUpgradeTestMod
{
    // Fills the set that the variant's constructor has already made. The attributes are handed
    // over with it: neither this struct nor the tests delete them. Upgrades point at the mod
    // directly, so it must live as long as they are used.
    explicit tUpgradeTestMod(std::initializer_list<GHEquipmentAttribute*> attributes)
    {
        mod.m_strName = "test_mod";
        for (GHEquipmentAttribute* attribute : attributes)
            mod.m_apAttributeSets[0]->m_apAttributes.push_back(attribute);
    }
    GHProjectData_EquipmentVariant mod;
};

// The source callback is a lambda without captures and cannot hold a pointer to a local object, so
// it reads the current player data from here.
GHPlayerData* s_pUpgradeTestPlayerData = nullptr;

// The condition source of a session whose run data of slot 0 holds the gold; slot 1 has no run data.
struct tUpgradeTestGold
{
    explicit tUpgradeTestGold(uint32_t gold)
    {
        data.m_ppRunData[0]->m_iGold = gold;
        // The slot is set to null after the delete, since a pointer left behind would dangle. Null
        // is what marks the slot as having no run data.
        delete data.m_ppRunData[1];
        data.m_ppRunData[1] = nullptr;
        s_pUpgradeTestPlayerData = &data;
        GHSetUpgradeConditionSource({[] { return s_pUpgradeTestPlayerData; }, nullptr});
    }
    // The source is cleared here because the destructor body runs before the data member is
    // destroyed. A condition tested afterwards finds no session instead of freed data.
    ~tUpgradeTestGold()
    {
        GHSetUpgradeConditionSource({});
        s_pUpgradeTestPlayerData = nullptr;
    }
    GHPlayerData data;
};
} // namespace

TEST(EquipmentAttributes, UnnamedAttributesShowTheirKindAndNamedOnesTheirName)
{
    UpgradeTestTypes();
    // Just the exact text "[UNNAMED]" counts as no name: a trailing space, lower case or an empty
    // string is shown as it stands. For unnamed attributes 35 still has a kind's name, 36 gives
    // "[NONE]", and 37 and -1 lie outside the table and give "[ERROR]".
    const struct
    {
        const char* m_szName;
        int32_t m_iKind;
        const char* m_szShown;
    } cases[] = {
        {"[UNNAMED]", 1, "rate_of_fire"}, {"[UNNAMED]", 35, "weapon_health_add"},
        {"[UNNAMED]", 36, "[NONE]"},      {"[UNNAMED]", 37, "[ERROR]"},
        {"[UNNAMED]", -1, "[ERROR]"},     {"[UNNAMED] ", 1, "[UNNAMED] "},
        {"[unnamed]", 1, "[unnamed]"},    {"", 1, ""},
        {"Hot Barrel", 0, "Hot Barrel"},
    };
    // The function is taken from the type's attribute and not called directly, so the test also
    // fails if the type loses its display name delegate.
    auto* delegate =
        GHEquipmentAttribute::GetReflectedDataType()->GetAttribute<MXAttribute_DisplayNameFromDelegate>();
    ASSERT_NE(delegate, nullptr);
    for (const auto& c : cases)
    {
        GHEquipmentAttribute attribute;
        attribute.m_strName = c.m_szName;
        attribute.m_eType = static_cast<eGHItemAttributeType>(c.m_iKind);
        // Old text in the output shows that the name replaces it, and that an empty name really
        // empties it.
        std::string shown = "stale";
        delegate->GetFunction()(shown, GHEquipmentAttribute::GetReflectedDataType(), &attribute);
        EXPECT_EQ(shown, c.m_szShown) << c.m_szName << " " << c.m_iKind;
    }
    // Numbers are turned into names and names into numbers, because both directions depend on the
    // same tables. The strings are the tables' own spellings, so changing one there changes what a
    // name resolves to.
    EXPECT_STREQ(MXEnumConverter<eGHPickupType>::Get().GetString(0), "[NONE]");
    uint32_t value = 0;
    ASSERT_TRUE(MXEnumConverter<eGHPickupType>::Get().GetValue("KEY NORMAL", value));
    EXPECT_EQ(value, 10u);
    ASSERT_TRUE(MXEnumConverter<eGHItemType>::Get().GetValue("reserverd", value));
    EXPECT_EQ(value, 9u);
    EXPECT_STREQ(MXEnumConverter<eQVNArmorAbility>::Get().GetString(ARMORABILITY_DASH), "armor_abil_dash");
    EXPECT_STREQ(MXEnumConverter<eGHItemTypeIcon>::Get().GetString(ITEMTYPEICON_MISSLE), "missle");
    EXPECT_STREQ(MXEnumConverter<ePatternOverrideType>::Get().GetString(3), "override_projectile_firedelay");
}

// The type passed is not the attribute's own, which must end the program and name the wrong type.
// EXPECT_DEATH runs the statement in a child process, so the rest of the tests go on.
TEST(EquipmentAttributesDeathTest, ADisplayNameForAnotherTypeIsABrokenContract)
{
    UpgradeTestTypes();
    GHEquipmentAttribute attribute;
    std::string shown;
    EXPECT_DEATH(GHEquipmentAttribute::GetDisplayName(shown, GHEquipmentAttribute_Ref::GetReflectedDataType(),
                                                      &attribute),
                 "GHEquipmentAttribute_Ref");
}

TEST(EquipmentAttributes, AnAttributeCrossesToAnotherPeerWholeAndBadEffectsSetNoBit)
{
    UpgradeTestTypes();
    ASSERT_NE(GHEquipmentAttribute::GetReflectedDataType()->GetAttribute<MXAttribute_Network>(), nullptr);
    GHInstallHostTypeTable();
    GHEquipmentAttribute attribute;
    attribute.m_strName = "sample";
    attribute.m_eType = ITEMATTRIBUTE_WEAPON_CHARGE_DPS;
    attribute.m_fValue = 1.25f;
    attribute.m_fSecondValue = 4.0f;
    attribute.m_eEffect = PROJECTILEEFFECT_SLOWING;
    attribute.m_eArmorAbility = ARMORABILITY_FLIGHT;
    attribute.m_eOverdriveMode = OD_HARPOON;
    MXReflectedDataType* type = nullptr;
    // Decoding creates a new object and reports its type through the second argument. The type is
    // compared before the deep comparison relies on it, and the test has to delete the copy.
    auto* copy = static_cast<GHEquipmentAttribute*>(
        GHDecode(GHEncode(&attribute, GHEquipmentAttribute::GetReflectedDataType()), &type));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(type, GHEquipmentAttribute::GetReflectedDataType());
    EXPECT_TRUE(GHDeepEqual(&attribute, copy, type));
    delete copy;

    // Data can hold any effect number; only the table's values name a bit.
    for (const int32_t effect : {-1, 13, 31, 32, 40})
    {
        uint32_t mask = 0x10u;
        GHSetEffectBit(mask, effect);
        EXPECT_EQ(mask, 0x10u) << effect;
    }
    uint32_t mask = 0;
    GHSetEffectBit(mask, PROJECTILEEFFECT_GHOSTLY);
    EXPECT_EQ(mask, 1u << 12);
}

TEST(EquipmentVariants, ANewVariantHoldsOneEmptySetAndEqualRewardWeight)
{
    UpgradeTestTypes();
    GHProjectData_EquipmentVariant variant;
    ASSERT_EQ(variant.m_apAttributeSets.size(), 1u);
    EXPECT_TRUE(variant.m_apAttributeSets[0]->m_apAttributes.empty());
    EXPECT_EQ(variant.m_strNameInterface, "not set in editor");
    EXPECT_TRUE(variant.m_bChooseAsRandomReward);
    EXPECT_EQ(variant.m_fRandomRewardWeight, 1.0f);
    // The name is assigned after construction, so the lookup has to go by the current name and not
    // by the one the object was created with.
    variant.m_strName = "new_variant";
    EXPECT_EQ(GHProjectData_EquipmentVariant::FindByName("new_variant"), &variant);
}

TEST(EquipmentVariants, TheSetIsDrawnByWeightWithOneGeneratorStepPerCall)
{
    UpgradeTestTypes();
    // The bounds are running sums of the weights divided by their total: weights 1 and 3 give 1/4
    // for the first set and the rest to the last. A bound of 2 lies above every draw and one of -1
    // below every draw, so the sets with -1 are not chosen.
    const struct
    {
        std::vector<float> m_afWeights;
        std::vector<float> m_afUpperBounds; // set i is chosen for r below bound i (and not below i - 1)
    } cases[] = {
        {{0.0f}, {2.0f}},
        {{5.0f}, {2.0f}},
        {{1.0f, 3.0f}, {0.25f, 2.0f}},
        {{1.0f, 1.0f, 1.0f}, {1.0f / 3.0f, 2.0f / 3.0f, 2.0f}},
        {{0.0f, 0.0f}, {-1.0f, 2.0f}},              // all zero: the last
        {{-2.0f, 1.0f, 1.0f}, {-1.0f, 0.5f, 2.0f}}, // a negative weight counts as none
    };
    for (const auto& c : cases)
    {
        GHProjectData_EquipmentVariant variant;
        // The set made by the constructor has to be deleted before the list is cleared, since
        // clearing drops the pointer without freeing the object.
        delete variant.m_apAttributeSets[0];
        variant.m_apAttributeSets.clear();
        for (float weight : c.m_afWeights)
        {
            variant.m_apAttributeSets.push_back(new GHProjectData_EquipmentVariant_AttributeSet);
            variant.m_apAttributeSets.back()->m_fSelectionWeight = weight;
        }
        MXRandomGeneratorCRT random(77);
        for (int i = 0; i < 400; ++i)
        {
            // The copy starts from the same state, so its draw is the one the next call will use.
            // Both states must then agree: a choice that skipped its draw, even for a single set,
            // or took a second one would shift every later result of the generator.
            MXRandomGeneratorCRT probe = random;
            const float r = probe.GetRandom(0.0f, 1.0f);
            // Walks to the first bound above r and stops at the last set. With bounds 0.25 and 2 a
            // draw of 0.3 fails the first comparison and ends at set 1.
            std::size_t expected = 0;
            while (expected + 1 < c.m_afUpperBounds.size() && !(r < c.m_afUpperBounds[expected]))
                ++expected;
            ASSERT_EQ(variant.ChooseAttributeSet(random), variant.m_apAttributeSets[expected])
                << c.m_afWeights.size() << " sets, r " << r;
            ASSERT_EQ(random.GetState(), probe.GetState()) << "one step per call";
        }
    }
    // No sets, or only missing ones: nothing chosen, and still one step.
    GHProjectData_EquipmentVariant empty;
    delete empty.m_apAttributeSets[0];
    empty.m_apAttributeSets[0] = nullptr;
    MXRandomGeneratorCRT random(5);
    MXRandomGeneratorCRT probe = random;
    // One step by hand gives the state expected after a call that has nothing to choose from.
    probe.NextValue();
    EXPECT_EQ(empty.ChooseAttributeSet(random), nullptr);
    EXPECT_EQ(random.GetState(), probe.GetState());
    // The program-wide generator serves the callers of item creation.
    MXRandomGeneratorCRT& program = MXRandomGeneratorCRT::GetProgramInstance();
    const uint32_t before = program.GetState();
    // Without an argument the call draws from the program-wide generator, which shows as a change
    // of its state.
    empty.ChooseAttributeSet();
    EXPECT_NE(program.GetState(), before);
}

TEST(EquipmentVariants, TheArchiveReplacesTheDefaultSetAndKeepsTheStoredOnes)
{
    UpgradeTestTypes();
    auto* table = new GHProjectData_EquipmentVariationTopLevel;
    auto* variant = new GHProjectData_EquipmentVariant;
    variant->m_strName = "archived_barrel";
    variant->m_eType = ITEMTYPE_WEAPON_BARREL;
    variant->m_eCategory = ITEMCATEGORY_MOD;
    variant->m_eTypeIcon = ITEMTYPEICON_LASER;
    // Weights 1 and 3 tell the two sets apart after loading, so a lost or swapped set would be
    // noticed.
    variant->m_apAttributeSets[0]->m_fSelectionWeight = 1.0f;
    variant->m_apAttributeSets[0]->m_apAttributes.push_back(GHMakeTestAttribute(ITEMATTRIBUTE_RANGE, 1.5f));
    variant->m_apAttributeSets.push_back(new GHProjectData_EquipmentVariant_AttributeSet);
    variant->m_apAttributeSets[1]->m_fSelectionWeight = 3.0f;
    table->m_apVariants.push_back(variant);
    const std::vector<uint8_t> bytes =
        GHArchive(table, GHProjectData_EquipmentVariationTopLevel::GetReflectedDataType());
    // The original goes before the archive is read, so the lookup by name further down can find no
    // other variant than the loaded one.
    delete table;

    auto* loaded = static_cast<GHProjectData_EquipmentVariationTopLevel*>(
        GHReadArchive(bytes, GHProjectData_EquipmentVariationTopLevel::GetReflectedDataType()));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->m_apVariants.size(), 1u);
    const GHProjectData_EquipmentVariant* back = loaded->m_apVariants[0];
    EXPECT_EQ(back->m_eType, ITEMTYPE_WEAPON_BARREL);
    EXPECT_EQ(back->m_eCategory, ITEMCATEGORY_MOD);
    EXPECT_EQ(back->m_eTypeIcon, ITEMTYPEICON_LASER);
    // Exactly the stored sets: the constructor's set is freed, not appended to (the leak check sees it).
    ASSERT_EQ(back->m_apAttributeSets.size(), 2u);
    EXPECT_EQ(back->m_apAttributeSets[1]->m_fSelectionWeight, 3.0f);
    ASSERT_EQ(back->m_apAttributeSets[0]->m_apAttributes.size(), 1u);
    EXPECT_EQ(back->m_apAttributeSets[0]->m_apAttributes[0]->m_eType, ITEMATTRIBUTE_RANGE);
    EXPECT_EQ(GHProjectData_EquipmentVariant::FindByName("archived_barrel"), back);
    // The reader created the table through reflection, so it is also destroyed through its type's
    // object constructor.
    GHProjectData_EquipmentVariationTopLevel::GetReflectedDataType()->GetObjectConstructor()->Destroy(loaded);
}

TEST(WeaponUpgrades, AttributesFoldPerStackIntoTheirOwnWeaponOnly)
{
    UpgradeTestTypes();
    // The two rate factors are separated by another kind, so the fold has to go through the whole
    // set and not stop at the first match.
    tUpgradeTestMod rate({GHMakeTestAttribute(ITEMATTRIBUTE_RATE_OF_FIRE, 1.5f),
                          GHMakeTestAttribute(ITEMATTRIBUTE_SHOT_PAUSE, 0.1f),
                          GHMakeTestAttribute(ITEMATTRIBUTE_RATE_OF_FIRE, 2.0f)});
    GHProjectData_UpgradeMajorPrimaryWeapon primary;
    GHProjectData_UpgradeMajorSecondaryWeapon secondary;
    primary.m_pMod = &rate.mod;
    secondary.m_pMod = &rate.mod;
    GHProjectData_EquipmentWeaponInstance primaryWeapon;
    GHProjectData_EquipmentWeaponInstance secondaryWeapon;
    secondaryWeapon.m_bIsPrimaryWeapon = false;

    // Each upgrade acts on its own weapon and leaves the other at 2.0. A null weapon sets no
    // limit, so both upgrades act then.
    const struct
    {
        GHPlayerUpgrade* m_pUpgrade;
        const GHProjectData_EquipmentWeaponInstance* m_pWeapon;
        float m_fRate; // 2.0 at two stacks: 2 * 1.5^2 * 2^2 when the upgrade acts
    } cases[] = {
        {&primary, &primaryWeapon, 18.0f},  {&primary, &secondaryWeapon, 2.0f},
        {&primary, nullptr, 18.0f},         {&secondary, &secondaryWeapon, 18.0f},
        {&secondary, &primaryWeapon, 2.0f}, {&secondary, nullptr, 18.0f},
    };
    for (const auto& c : cases)
    {
        float value = 2.0f;
        c.m_pUpgrade->ModifyAttributeMultiplicative(0, 2, value, ITEMATTRIBUTE_RATE_OF_FIRE, c.m_pWeapon);
        EXPECT_FLOAT_EQ(value, c.m_fRate) << c.m_pUpgrade->GetType()->m_strName << " " << c.m_pWeapon;
        // The pause adds once per stack: 1 + 3 * 0.1 = 1.3. An expected rate of 2.0 marks the
        // cases where the upgrade does not act, and there the pause must stay 1.
        float pause = 1.0f;
        c.m_pUpgrade->ModifyAttributeAdditive(0, 3, pause, ITEMATTRIBUTE_SHOT_PAUSE, c.m_pWeapon);
        EXPECT_FLOAT_EQ(pause, c.m_fRate == 2.0f ? 1.0f : 1.3f);
        // The mod has no attribute of this kind, so the value must come back exactly as it went
        // in.
        float untouched = 5.0f;
        c.m_pUpgrade->ModifyAttributeMultiplicative(0, 2, untouched, ITEMATTRIBUTE_DPS, c.m_pWeapon);
        EXPECT_EQ(untouched, 5.0f);
    }
    // The case the designers quote: 1.5 taken twice turns 2.0 into 4.5.
    tUpgradeTestMod single({GHMakeTestAttribute(ITEMATTRIBUTE_RATE_OF_FIRE, 1.5f)});
    primary.m_pMod = &single.mod;
    float value = 2.0f;
    primary.ModifyAttributeMultiplicative(0, 2, value, ITEMATTRIBUTE_RATE_OF_FIRE, &primaryWeapon);
    EXPECT_FLOAT_EQ(value, 4.5f);
    // Zero stacks amount to a factor of 1, although the mod does hold a rate attribute.
    value = 2.0f;
    primary.ModifyAttributeMultiplicative(0, 0, value, ITEMATTRIBUTE_RATE_OF_FIRE, &primaryWeapon);
    EXPECT_EQ(value, 2.0f) << "no stacks, no change";
}

TEST(WeaponUpgrades, EffectsProcsArmourAndExclusionsFollowTheWeaponFlag)
{
    UpgradeTestTypes();
    auto* incendiary = GHMakeTestAttribute(ITEMATTRIBUTE_PROJECTILE_EFFECT, 0.0f);
    incendiary->m_eEffect = PROJECTILEEFFECT_INCENDIARY;
    auto* piercing = GHMakeTestAttribute(ITEMATTRIBUTE_PROJECTILE_EFFECT, 0.0f);
    piercing->m_eEffect = PROJECTILEEFFECT_PIERCING;
    auto* pattern = GHMakeTestAttribute(ITEMATTRIBUTE_PROJECTILE_EFFECT, 0.0f);
    pattern->m_eEffect = PROJECTILEEFFECT_PATTERN;
    GHProjectData_ShotPattern burst;
    pattern->m_pPattern = &burst;
    auto* wild = GHMakeTestAttribute(ITEMATTRIBUTE_PROJECTILE_EFFECT, 0.0f);
    // 40 is no effect of the table. It goes in through a cast, as stored data could bring it, and
    // must add nothing to either mask below.
    wild->m_eEffect = static_cast<eProjectileEffect>(40);
    auto* armour = GHMakeTestAttribute(ITEMATTRIBUTE_ARMOR_ABILITY, 0.0f);
    armour->m_eArmorAbility = ARMORABILITY_REFLECT;
    auto* badArmour = GHMakeTestAttribute(ITEMATTRIBUTE_ARMOR_ABILITY, 0.0f);
    // An ability number outside the table must set none of the flags that the loop over the stats
    // checks later.
    badArmour->m_eArmorAbility = static_cast<eQVNArmorAbility>(12);
    tUpgradeTestMod mod({incendiary, piercing, pattern, wild, armour, badArmour});
    GHProjectData_UpgradeMajorPrimaryWeapon primary;
    GHProjectData_UpgradeMajorSecondaryWeapon secondary;
    primary.m_pMod = &mod.mod;
    secondary.m_pMod = &mod.mod;

    GHWorld_ProjectileShotInfo shot;
    // With true as the last argument the incendiary and the pattern effect arrive and the piercing
    // one does not; the call with false gives the piercing one alone. Three stacks still add the
    // pattern just once.
    primary.AddShotEffects(0, 3, shot, true);
    EXPECT_EQ(shot.m_ulEffectMask, (1u << PROJECTILEEFFECT_INCENDIARY) | (1u << PROJECTILEEFFECT_PATTERN));
    ASSERT_EQ(shot.m_apProcShotPatterns.size(), 1u) << "once per call, whatever the stacks";
    EXPECT_EQ(shot.m_apProcShotPatterns[0], &burst);
    // Effects are added to the bits already in the mask, so it is emptied between calls to see
    // what each one contributes.
    shot.m_ulEffectMask = 0;
    primary.AddShotEffects(0, 1, shot, false);
    EXPECT_EQ(shot.m_ulEffectMask, 1u << PROJECTILEEFFECT_PIERCING) << "effect 40 names no bit";
    shot.m_ulEffectMask = 0;
    // The shot was left as constructed and counts as primary, so the secondary weapon's upgrade
    // must not touch it.
    secondary.AddShotEffects(0, 1, shot, false);
    EXPECT_EQ(shot.m_ulEffectMask, 0u) << "a primary shot";

    // The argument says whether the question is about the primary weapon, and each upgrade answers
    // for its own weapon only.
    EXPECT_TRUE(primary.HasProcShotEffects(true));
    EXPECT_FALSE(primary.HasProcShotEffects(false));
    EXPECT_TRUE(secondary.HasProcShotEffects(false));
    EXPECT_FALSE(secondary.HasProcShotEffects(true));

    GHEquipmentStats stats;
    primary.ApplyEquipmentStats(0, 1, stats);
    secondary.ApplyEquipmentStats(0, 1, stats);
    for (int i = 0; i < ARMORABILITY_COUNT; ++i)
        EXPECT_EQ(stats.m_abArmorAbilities[i], i == ARMORABILITY_REFLECT) << i;

    GHProjectData_EquipmentVariant category;
    GHProjectData_EquipmentVariant other;
    // emplace_back returns a reference to the new slot, and its address stays valid because the
    // two slots are in different lists and neither grows inside the loop. Each upgrade gets a
    // reference object of its own, while both refer to the same category.
    for (GHProjectData_EquipmentVariantRef** slot : {&primary.m_apExcludedWeaponCategories.emplace_back(),
                                                     &secondary.m_apExcludedWeaponCategories.emplace_back()})
    {
        *slot = new GHProjectData_EquipmentVariantRef;
        (*slot)->m_pVariant = &category;
    }
    // A list may hold a missing entry, and the search has to step over it.
    primary.m_apExcludedWeaponCategories.push_back(nullptr);
    // The flag names the weapon the category belongs to. The same category is excluded for the
    // upgrade's own weapon and allowed for the other.
    EXPECT_TRUE(primary.IsWeaponCategoryExcluded(&category, true));
    EXPECT_FALSE(primary.IsWeaponCategoryExcluded(&category, false));
    EXPECT_FALSE(primary.IsWeaponCategoryExcluded(&other, true));
    EXPECT_TRUE(secondary.IsWeaponCategoryExcluded(&category, false));
    EXPECT_FALSE(secondary.IsWeaponCategoryExcluded(&category, true));
}

TEST(WeaponUpgrades, AModWithoutOrWithSeveralSetsIsReported)
{
    UpgradeTestTypes();
    GHProjectData_UpgradeMajorPrimaryWeapon primary;
    primary.m_strName = "Hot Shots";
    MXTestLogInterface log;
    float value = 2.0f;
    // An upgrade without a mod is an ordinary case: the value stays 2 and nothing is logged. The
    // next fold starts from that 2.
    primary.ModifyAttributeMultiplicative(0, 1, value, ITEMATTRIBUTE_DPS, nullptr);
    EXPECT_EQ(log.Count("attribute set"), 0) << "no mod, no message";

    tUpgradeTestMod twoSets({GHMakeTestAttribute(ITEMATTRIBUTE_DPS, 3.0f)});
    twoSets.mod.m_apAttributeSets.push_back(new GHProjectData_EquipmentVariant_AttributeSet);
    twoSets.mod.m_apAttributeSets[1]->m_apAttributes.push_back(GHMakeTestAttribute(ITEMATTRIBUTE_DPS, 5.0f));
    primary.m_pMod = &twoSets.mod;
    // Both sets hold a damage factor, 3 and 5. Using the first alone gives 2 * 3 = 6, where both
    // together would give 30. The message names the mod and the upgrade so that the data can be
    // found.
    primary.ModifyAttributeMultiplicative(0, 1, value, ITEMATTRIBUTE_DPS, nullptr);
    EXPECT_EQ(value, 6.0f) << "the first set";
    EXPECT_TRUE(log.Contains("Mod 'test_mod' has more than 1 attribute set. Only one the first attribute set "
                             "will be used for the major primary weapon upgrade 'Hot Shots'."));

    GHProjectData_EquipmentVariant bare;
    bare.m_strName = "bare";
    delete bare.m_apAttributeSets[0];
    bare.m_apAttributeSets.clear();
    GHProjectData_UpgradeMajorSecondaryWeapon secondary;
    secondary.m_strName = "Cold Shots";
    secondary.m_pMod = &bare;
    // A mod without any set is reported and then treated as having no effects, so the call returns
    // false and does not read a first set that is not there.
    EXPECT_FALSE(secondary.HasProcShotEffects(false));
    EXPECT_TRUE(log.Contains("Missing the required, single attribute set of the mod 'bare' used in the major "
                             "secondary weapon upgrade 'Cold Shots'."));
}

TEST(MinorUpgrades, FactorsStackUnlessTheirConditionsFail)
{
    UpgradeTestTypes();
    GHProjectData_UpgradeMinor minor;
    EXPECT_EQ(minor.m_fChance, 1.0f);
    EXPECT_EQ(minor.GetMaxStackSize(), 1u);
    minor.m_fPrimaryWeaponDPS = 1.1f;
    minor.m_fPlayerHPAdditive = 25.0f;
    minor.m_fRunSpeed = 1.2f;
    GHProjectData_EquipmentWeaponInstance primaryWeapon;
    GHProjectData_EquipmentWeaponInstance secondaryWeapon;
    secondaryWeapon.m_bIsPrimaryWeapon = false;

    float dps = 10.0f;
    // Three stacks of 1.1 make 10 * 1.1^3 = 13.31. The tolerance is needed because 1.1 has no
    // exact float value.
    minor.ModifyAttributeMultiplicative(0, 3, dps, ITEMATTRIBUTE_DPS, &primaryWeapon);
    EXPECT_NEAR(dps, 13.31f, 1e-4f);
    float secondaryDps = 10.0f;
    minor.ModifyAttributeMultiplicative(0, 3, secondaryDps, ITEMATTRIBUTE_DPS, &secondaryWeapon);
    EXPECT_EQ(secondaryDps, 10.0f) << "a factor of 0 has no effect";
    float noWeapon = 10.0f;
    // Without a weapon neither the primary nor the secondary factor applies. This differs from the
    // weapon upgrades, which do act when the weapon is null.
    minor.ModifyAttributeMultiplicative(0, 3, noWeapon, ITEMATTRIBUTE_DPS, nullptr);
    EXPECT_EQ(noWeapon, 10.0f);
    GHEquipmentStats stats;
    // Two stacks add 25 twice but multiply the run speed by 1.2 twice, which gives 1.44. The
    // health multiplier stays at 1, since its factor was left unset.
    minor.ApplyEquipmentStats(0, 2, stats);
    EXPECT_EQ(stats.m_fHealthBonus, 50.0f);
    EXPECT_EQ(stats.m_fHealthMultiplier, 1.0f);
    EXPECT_FLOAT_EQ(stats.m_fRunSpeedMultiplier, 1.44f);

    // "Hero Gold >= 100" blocks everything while the run holds less.
    auto* condition = new GHProjectData_UpgradeCondition;
    condition->m_eElement = UPGRADECONDITION_HERO_GOLD;
    condition->m_eCondition = UPGRADECONDITION_GREATER_EQUAL;
    condition->m_fCompareValue = 100.0f;
    // The list takes over the condition; the test does not delete it.
    minor.m_apUpgradeConditions.push_back(condition);
    // 50 fails the condition and 100 meets it exactly, so the second pass also checks that the
    // boundary counts as met.
    for (const uint32_t gold : {50u, 100u})
    {
        // The session exists for this pass of the loop alone. Its destructor clears the source,
        // which is why the check after the loop finds no session.
        tUpgradeTestGold run(gold);
        float value = 10.0f;
        minor.ModifyAttributeMultiplicative(0, 3, value, ITEMATTRIBUTE_DPS, &primaryWeapon);
        GHEquipmentStats held;
        minor.ApplyEquipmentStats(0, 1, held);
        if (gold < 100)
        {
            EXPECT_EQ(value, 10.0f);
            EXPECT_EQ(held.m_fHealthBonus, 0.0f);
        }
        else
        {
            EXPECT_NEAR(value, 13.31f, 1e-4f);
            EXPECT_EQ(held.m_fHealthBonus, 25.0f);
        }
        EXPECT_FALSE(minor.TestConditions(1)) << "no run data in that slot: 0 gold";
    }
    // With no source set the gold reads as 0, so 0 >= 100 fails and the upgrade stays without
    // effect, with no crash.
    EXPECT_FALSE(minor.TestConditions(0)) << "no session: 0 gold";
}

TEST(MinorUpgrades, ConditionsCompareAndRejectValuesOutsideTheirTables)
{
    UpgradeTestTypes();
    tUpgradeTestGold run(100);
    // The hero's value stands on the left of the comparison: 100 < 100 fails and 100 <= 100 holds.
    // The last two cases use numbers outside the tables. An unknown element read as 0 would equal
    // the compare value 0, so it has to be rejected before the comparison.
    const struct
    {
        int32_t m_iCondition;
        int32_t m_iElement;
        float m_fCompare;
        bool m_bHolds;
    } cases[] = {
        {UPGRADECONDITION_LESS, UPGRADECONDITION_HERO_GOLD, 100.0f, false},
        {UPGRADECONDITION_LESS_EQUAL, UPGRADECONDITION_HERO_GOLD, 100.0f, true},
        {UPGRADECONDITION_EQUAL, UPGRADECONDITION_HERO_GOLD, 100.0f, true},
        {UPGRADECONDITION_GREATER, UPGRADECONDITION_HERO_GOLD, 99.5f, true},
        {UPGRADECONDITION_GREATER_EQUAL, UPGRADECONDITION_HERO_GOLD, 100.5f, false},
        // No hero: the health fraction is 0.
        {UPGRADECONDITION_LESS, UPGRADECONDITION_HERO_HEALTH_PERCENTAGE, 0.5f, true},
        {7, UPGRADECONDITION_HERO_GOLD, 0.0f, false},
        {UPGRADECONDITION_EQUAL, 7, 0.0f, false},
    };
    for (const auto& c : cases)
    {
        GHProjectData_UpgradeCondition condition;
        condition.m_eCondition = static_cast<eGHProjectData_UpgradeConditionType>(c.m_iCondition);
        condition.m_eElement = static_cast<eGHProjectData_UpgradeConditionElement>(c.m_iElement);
        condition.m_fCompareValue = c.m_fCompare;
        EXPECT_EQ(condition.Test(0), c.m_bHolds) << c.m_iCondition << " " << c.m_iElement;
    }
    MXTestLogInterface log;
    GHProjectData_UpgradeCondition bad;
    // An unknown element is logged with its number besides failing, so that bad data can be
    // traced.
    bad.m_eElement = static_cast<eGHProjectData_UpgradeConditionElement>(7);
    EXPECT_FALSE(bad.Test(0));
    EXPECT_TRUE(log.Contains("Invalid element 7 for upgrade condition."));
    // A missing condition in the list cannot hold.
    GHProjectData_UpgradeMinor minor;
    // A null condition counts as failed and is not skipped, so the upgrade stays off when one of
    // its conditions did not resolve.
    minor.m_apUpgradeConditions.push_back(nullptr);
    EXPECT_FALSE(minor.TestConditions(0));
}

TEST(MinorUpgrades, AnActionWithChanceZeroNeverFires)
{
    UpgradeTestTypes();
    GHProjectData_UpgradeMinor minor;
    // A draw fires when it is not above the chance, so the default chance of 1 also covers 0.999.
    EXPECT_TRUE(minor.ActionFires(0.999f));
    minor.m_fChance = 0.0f;
    EXPECT_FALSE(minor.ActionFires(0.0f)) << "a draw of exactly 0 must not fire a chance of 0";
    minor.m_fChance = -1.0f;
    EXPECT_FALSE(minor.ActionFires(0.0f));
    minor.m_fChance = 0.25f;
    // A draw equal to the chance still fires. This is why a chance of 0 needs a check of its own:
    // 0 <= 0 would hold.
    EXPECT_TRUE(minor.ActionFires(0.25f));
    EXPECT_FALSE(minor.ActionFires(0.26f));
}

// Jumps and hover time add up over stacks and upgrades, while the dive slam pattern is replaced by
// the upgrade folded last. The two calls below therefore have to stay in this order.
TEST(MajorUpgrades, AbilitiesAccumulateOrTakeTheLastWriter)
{
    UpgradeTestTypes();
    GHProjectData_ShotPattern slamA;
    GHProjectData_ShotPattern slamB;
    GHProjectData_ShotPattern wrath;
    GHProjectData_UpgradeMajor first;
    first.m_ulJumpJetJumps = 1;
    first.m_fHoverBootsDuration = 1.5f;
    first.m_pDiveSlamProjectile = &slamA;
    first.m_fOrbitalShieldSpawnTime = 4.0f; // no shields: ignored
    GHProjectData_UpgradeMajor second;
    second.m_ulJumpJetJumps = 1;
    // A negative duration is ignored and not subtracted: the total stays at 1.5 * 2 = 3.0 from the
    // first upgrade, where adding it would give 2.0.
    second.m_fHoverBootsDuration = -1.0f;
    second.m_pDiveSlamProjectile = &slamB;
    second.m_fDiveSlamHoverDuration = 0.5f;
    second.m_pWrathArmorProjectile = &wrath;
    second.m_ulNumOrbitalShields = 2;
    second.m_fOrbitalShieldSpawnTime = 3.0f;
    second.m_fFireWalkDuration = 6.0f;
    second.m_fFireWalkHazardSpawnTime = 0.2f;

    GHEquipmentStats stats;
    // Two stacks of the first upgrade give 2 jumps and the single stack of the second a third one.
    first.ApplyEquipmentStats(0, 2, stats);
    EXPECT_EQ(stats.m_ulOrbitalShields, 0u);
    EXPECT_EQ(stats.m_fOrbitalShieldSpawnTime, 0.0f);
    second.ApplyEquipmentStats(0, 1, stats);
    EXPECT_EQ(stats.m_ulJumpJetJumps, 3u);
    EXPECT_TRUE(stats.m_bHoverBoots);
    EXPECT_EQ(stats.m_fHoverBootsDuration, 3.0f);
    EXPECT_EQ(stats.m_pDiveSlamPattern, &slamB);
    EXPECT_EQ(stats.m_fDiveSlamHoverDuration, 0.5f);
    EXPECT_EQ(stats.m_pWrathfulBlastPattern, &wrath);
    // The wrath pattern also switches on the matching armour ability, though the upgrade does not
    // name that ability itself.
    EXPECT_TRUE(stats.m_abArmorAbilities[ARMORABILITY_WRATHFUL]);
    EXPECT_EQ(stats.m_ulOrbitalShields, 2u);
    EXPECT_TRUE(stats.m_bFireWalk);
    EXPECT_EQ(stats.m_fFireWalkHazardSpawnTime, 0.2f);
    EXPECT_EQ(first.GetMaxStackSize(), 1u);
    EXPECT_FALSE(first.HasProcShotEffects(true));
}

// The count tries the entry after the last one found before it searches; for runs of every shape it must
// give what a plain search gives, into a list that still holds an earlier run's stacks.
TEST(MetaUpgrades, StackCountsMatchAPlainSearchForRunsOfEveryShape)
{
    UpgradeTestTypes();
    auto metas = std::make_unique<GHProjectData_MetaUpgrade[]>(4);
    GHProjectData_MetaUpgrade* a = &metas[0];
    GHProjectData_MetaUpgrade* b = &metas[1];
    GHProjectData_MetaUpgrade* c = &metas[2];
    GHProjectData_MetaUpgrade* d = &metas[3];
    // The runs cover both outcomes of the guess. In a, b, c repeated the repeats come in the order
    // of the entries; in a, b, c, c, b, a they come in reverse and have to be searched for. Null
    // entries, an empty run and a run of nulls alone are included.
    const std::vector<std::vector<GHProjectData_MetaUpgrade*>> runs = {
        {},
        {nullptr, nullptr},
        {a},
        {a, a, a},
        {a, b, c, a, b, c, a, b, c},
        {a, b, c, c, b, a},
        {a, b, a, b, c, d, c, d},
        {a, nullptr, b, a, nullptr, b, d},
        {d, c, b, a, a, b, c, d, b, b},
        {a, b, c, d, a, c, b, d, d, a},
    };
    // This list is used for every run and starts with counts that fit none of them, so entries
    // left over from before would show as a wrong size or a wrong count.
    std::vector<tGHMetaUpgradeStack> stacks = {{d, 9}, {c, 1}};
    for (std::size_t r = 0; r < runs.size(); ++r)
    {
        // The reference result: a linear search per entry, which adds new upgrades at the end and
        // so keeps the order of first occurrence.
        std::vector<tGHMetaUpgradeStack> plain;
        for (GHProjectData_MetaUpgrade* meta : runs[r])
        {
            if (!meta)
                continue;
            bool found = false;
            for (tGHMetaUpgradeStack& stack : plain)
                if (stack.m_pMetaUpgrade == meta)
                {
                    ++stack.m_ulStacks;
                    found = true;
                    break;
                }
            if (!found)
                plain.push_back({meta, 1});
        }
        MXArray<GHProjectData_MetaUpgrade*> run;
        for (GHProjectData_MetaUpgrade* meta : runs[r])
            run.push_back(meta);
        GHCountMetaUpgradeStacks(run, stacks);
        ASSERT_EQ(stacks.size(), plain.size()) << "run " << r;
        // Entries are compared by position as well as by count, because later folds depend on the
        // order of the stacks.
        for (std::size_t i = 0; i < plain.size(); ++i)
        {
            EXPECT_EQ(stacks[i].m_pMetaUpgrade, plain[i].m_pMetaUpgrade) << "run " << r << " entry " << i;
            EXPECT_EQ(stacks[i].m_ulStacks, plain[i].m_ulStacks) << "run " << r << " entry " << i;
        }
    }
}

TEST(MetaUpgrades, FoldsFollowTheRunsFirstOccurrenceOrderAndTheWeaponsCategories)
{
    UpgradeTestTypes();
    GHProjectData_ShotPattern slamA;
    GHProjectData_ShotPattern slamB;
    // Two meta upgrades allocated in one order, listed by the run in the other: the run decides.
    auto metas = std::make_unique<GHProjectData_MetaUpgrade[]>(2);
    GHProjectData_MetaUpgrade& a = metas[0];
    GHProjectData_MetaUpgrade& b = metas[1];
    a.m_pMajorHero.m_pDiveSlamProjectile = &slamA;
    b.m_pMajorHero.m_pDiveSlamProjectile = &slamB;
    b.m_pMinorHero.m_fPrimaryWeaponDPS = 2.0f;
    tUpgradeTestMod mod({GHMakeTestAttribute(ITEMATTRIBUTE_DPS, 3.0f)});
    a.m_pMajorPrimaryWeapon.m_pMod = &mod.mod;
    MXArray<GHProjectData_MetaUpgrade*> run;
    // The cast gives every element of the braced list the same type; with a bare nullptr the
    // loop's list type could not be deduced.
    for (GHProjectData_MetaUpgrade* meta : {&b, &a, static_cast<GHProjectData_MetaUpgrade*>(nullptr), &b})
        run.push_back(meta);

    std::vector<tGHMetaUpgradeStack> stacks;
    // The run b, a, null, b becomes b with 2 stacks and then a with 1. The second b raises the
    // first entry and does not move it, and the null is dropped.
    GHCountMetaUpgradeStacks(run, stacks);
    ASSERT_EQ(stacks.size(), 2u);
    EXPECT_EQ(stacks[0].m_pMetaUpgrade, &b);
    EXPECT_EQ(stacks[0].m_ulStacks, 2u);
    EXPECT_EQ(stacks[1].m_pMetaUpgrade, &a);
    EXPECT_EQ(stacks[1].m_ulStacks, 1u);

    GHEquipmentStats stats;
    // The dive slam pattern goes to the last writer, so b writes first and a overwrites it. Peers
    // that folded in order of address could end with different patterns for the same run.
    GHFoldEquipmentStats(stacks, 0, stats);
    EXPECT_EQ(stats.m_pDiveSlamPattern, &slamA) << "folded last";
    GHProjectData_EquipmentWeaponInstance weapon;
    float dps = 1.0f;
    // From 1.0, the minor part of b multiplies by 2 twice and the weapon part of a by 3 once,
    // which gives 12.
    GHFoldAttributeMultiplicative(stacks, 0, dps, ITEMATTRIBUTE_DPS, &weapon);
    EXPECT_EQ(dps, 12.0f) << "2 squared from the minor, 3 from the weapon upgrade";
    EXPECT_FALSE(GHFoldHasProcShotEffects(stacks, true));

    // An exclusion only counts for the weapon it is about.
    GHProjectData_EquipmentVariant secondaryCategory;
    auto* ref = new GHProjectData_EquipmentVariantRef;
    ref->m_pVariant = &secondaryCategory;
    a.m_pMajorPrimaryWeapon.m_apExcludedWeaponCategories.push_back(ref);
    // The first argument is the primary weapon's category and the second the secondary's. The
    // exclusion sits in the primary part of a, so the same category is accepted in second place
    // and refused in first.
    EXPECT_TRUE(a.SuitsWeaponCategories(nullptr, &secondaryCategory));
    EXPECT_FALSE(a.SuitsWeaponCategories(&secondaryCategory, nullptr));
    // The same rule from the other side: excluded in the secondary part, the category is refused
    // when the secondary weapon has it.
    b.m_pMajorSecondaryWeapon.m_apExcludedWeaponCategories.push_back(new GHProjectData_EquipmentVariantRef);
    b.m_pMajorSecondaryWeapon.m_apExcludedWeaponCategories[0]->m_pVariant = &secondaryCategory;
    EXPECT_FALSE(b.SuitsWeaponCategories(nullptr, &secondaryCategory));
}

TEST(MetaUpgrades, ATableRoundTripsWithFourEmbeddedUpgradesEachFoundByGuid)
{
    UpgradeTestTypes();
    // The objects built here are archived, freed and read back. Everything checked after that
    // comes from the archive, and the identifiers saved beforehand tie the two generations
    // together.
    auto* table = new GHProjectData_UpgradesTopLevel;
    auto* meta = new GHProjectData_MetaUpgrade;
    meta->m_strName = "round_trip_meta";
    meta->m_uiRarityWeight = 7;
    meta->m_eStoryBackgroundType = STORYBACKGROUND_PUNCHCARD;
    meta->m_pMajorPrimaryWeapon.m_strName = "rt_pw";
    meta->m_pMajorPrimaryWeapon.m_ePatternOverrideType = PATTERNOVERRIDE_ADD;
    meta->m_pMajorSecondaryWeapon.m_strName = "rt_sw";
    meta->m_pMajorHero.m_strName = "rt_major";
    meta->m_pMajorHero.m_ulJumpJetJumps = 2;
    meta->m_pMinorHero.m_strName = "rt_minor";
    meta->m_pMinorHero.m_fPrimaryWeaponDPS = 1.1f;
    meta->m_pMinorHero.m_apUpgradeConditions.push_back(new GHProjectData_UpgradeCondition);
    meta->m_pMinorHero.m_apUpgradeConditions[0]->m_eElement = UPGRADECONDITION_HERO_GOLD;
    table->m_apMetaUpgrades.push_back(meta);
    table->m_apMinorUpgrades.push_back(new GHProjectData_UpgradeMinor);
    // A null entry has to survive the archive as an entry, so the loaded list still has 2 elements
    // and later ones would not move up.
    table->m_apMinorUpgrades.push_back(nullptr);
    // Copied while the table still exists, since the lookups by identifier come after it has been
    // deleted.
    const MXGuid guids[] = {meta->m_XRefGUID, meta->m_pMajorPrimaryWeapon.m_XRefGUID,
                            meta->m_pMajorSecondaryWeapon.m_XRefGUID, meta->m_pMajorHero.m_XRefGUID,
                            meta->m_pMinorHero.m_XRefGUID};
    const std::vector<uint8_t> bytes =
        GHArchive(table, GHProjectData_UpgradesTopLevel::GetReflectedDataType());
    // Once the originals are gone, a lookup by identifier or name can only find the loaded
    // objects.
    delete table;

    auto* loaded = static_cast<GHProjectData_UpgradesTopLevel*>(
        GHReadArchive(bytes, GHProjectData_UpgradesTopLevel::GetReflectedDataType()));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->m_apMetaUpgrades.size(), 1u);
    ASSERT_EQ(loaded->m_apMinorUpgrades.size(), 2u);
    GHProjectData_MetaUpgrade* back = loaded->m_apMetaUpgrades[0];
    EXPECT_EQ(back->m_uiRarityWeight, 7u);
    EXPECT_EQ(back->m_eStoryBackgroundType, STORYBACKGROUND_PUNCHCARD);
    EXPECT_EQ(back->m_pMajorPrimaryWeapon.m_ePatternOverrideType, PATTERNOVERRIDE_ADD);
    EXPECT_EQ(back->m_pMajorHero.m_ulJumpJetJumps, 2u);
    ASSERT_EQ(back->m_pMinorHero.m_apUpgradeConditions.size(), 1u);
    EXPECT_EQ(back->m_pMinorHero.m_apUpgradeConditions[0]->m_eElement, UPGRADECONDITION_HERO_GOLD);
    MXReflectionInterface* reflection = GHTestReflection();
    // Pairs each loaded object with the type it is searched under. The order must match the guids
    // array above, as the loop uses one index for both. The four embedded upgrades are members of
    // the meta upgrade and still need to be found on their own.
    const std::pair<void*, MXReflectedDataType*> found[] = {
        {back, GHProjectData_MetaUpgrade::GetReflectedDataType()},
        {&back->m_pMajorPrimaryWeapon, GHProjectData_UpgradeMajorPrimaryWeapon::GetReflectedDataType()},
        {&back->m_pMajorSecondaryWeapon, GHProjectData_UpgradeMajorSecondaryWeapon::GetReflectedDataType()},
        {&back->m_pMajorHero, GHProjectData_UpgradeMajor::GetReflectedDataType()},
        {&back->m_pMinorHero, GHProjectData_UpgradeMinor::GetReflectedDataType()}};
    for (std::size_t i = 0; i < std::size(found); ++i)
        EXPECT_EQ(reflection->FindXRefObjectByGUID(guids[i], found[i].second), found[i].first)
            << found[i].second->GetName();
    EXPECT_EQ(GHProjectData_UpgradeMinor::FindByName("rt_minor"), &back->m_pMinorHero);
    // Unloading frees each object once, the embedded ones with their meta upgrade.
    GHProjectData_UpgradesTopLevel::GetReflectedDataType()->GetObjectConstructor()->Destroy(loaded);
    // The embedded minor upgrade must leave the lookup when its meta upgrade is destroyed, or a
    // search would return a pointer into freed memory.
    EXPECT_EQ(reflection->FindXRefObjectByGUID(guids[4], GHProjectData_UpgradeMinor::GetReflectedDataType()),
              nullptr);
}

namespace
{
// Counts how often it is destroyed.
class tCountedMajorUpgrade : public GHProjectData_UpgradeMajor
{
public:
    // The count is kept outside the object, where it can still be read after the object has been
    // destroyed.
    explicit tCountedMajorUpgrade(int& destroyed) : m_iDestroyed(destroyed) {}
    ~tCountedMajorUpgrade() override { ++m_iDestroyed; }

private:
    // Being a reference, the counter has to outlive the object.
    int& m_iDestroyed;
};
} // namespace

TEST(MetaUpgrades, ATableFreesAnObjectListedTwiceOnce)
{
    UpgradeTestTypes();
    int destroyed = 0;
    auto* table = new GHProjectData_UpgradesTopLevel;
    auto* major = new tCountedMajorUpgrade(destroyed);
    // The same pointer is listed twice with a null between. Deleting entry by entry would destroy
    // the object a second time, so the table has to recognise the repeat, even when it is not the
    // next entry.
    table->m_apMajorUpgrades.push_back(major);
    table->m_apMajorUpgrades.push_back(nullptr);
    table->m_apMajorUpgrades.push_back(major);
    // These objects pass to the table as well; nothing in the test frees them.
    table->m_apMetaUpgrades.push_back(new GHProjectData_MetaUpgrade);
    table->m_apMajorPWUpgrades.push_back(new GHProjectData_UpgradeMajorPrimaryWeapon);
    table->m_apMajorSWUpgrades.push_back(new GHProjectData_UpgradeMajorSecondaryWeapon);
    delete table;
    EXPECT_EQ(destroyed, 1);
}

TEST(MetaUpgrades, ANewMetaUpgradeAndTheClassesCreatedByName)
{
    UpgradeTestTypes();
    GHProjectData_MetaUpgrade meta;
    // The expected values are the constructor's defaults. An upgrade whose data leaves these
    // members out would show and behave as they say.
    EXPECT_EQ(meta.GetName(), "Name This Upgrade");
    EXPECT_EQ(meta.GetMaxPicks(), 3u);
    EXPECT_EQ(meta.m_pMinorHero.m_fChance, 1.0f);
    EXPECT_EQ(meta.m_pMinorHero.GetMaxStackSize(), 1u);
    EXPECT_EQ(meta.m_pMajorHero.GetRandomWeight(), 1u);
    EXPECT_EQ(meta.m_pMajorPrimaryWeapon.m_ePatternOverrideType, PATTERNOVERRIDE_NONE);
    EXPECT_STREQ(MXEnumConverter<eGHStoryBackgroundUIType>::Get().GetString(7), "[NONE]");
    // Each embedded upgrade is an object of its own kind's table.
    EXPECT_NE(meta.m_pMinorHero.m_XRefGUID.m_uqData1, meta.m_pMajorHero.m_XRefGUID.m_uqData1);

    MXTypeManagerImpl* types = MXTypeManagerImpl::GetInstance();
    // The results are not used. The calls are there so that both types exist before they are
    // searched for by name.
    GHProjectData_UpgradeMinor::GetStaticType();
    GHProjectData_MetaUpgrade::GetStaticType();
    const MXTypeInfo* abstract = types->FindTypeByName("GHPlayerUpgrade");
    ASSERT_NE(abstract, nullptr);
    // An abstract class can be found by name but not created, so Create returns null and callers
    // have to check for it.
    EXPECT_EQ(abstract->Create(), nullptr);
    const MXTypeInfo* minorType = types->FindTypeByName("GHProjectData_UpgradeMinor");
    ASSERT_NE(minorType, nullptr);
    MXTypedObject* created = minorType->Create();
    // The cast goes from the general object to the common upgrade base, and GetMaxStackSize is
    // then answered by the concrete class.
    auto* upgrade = MXTypedCast<GHPlayerUpgrade>(created);
    ASSERT_NE(upgrade, nullptr);
    EXPECT_EQ(upgrade->GetMaxStackSize(), 1u);
    EXPECT_TRUE(created->IsA<GHProjectData_UpgradeMinor>());
    // Deleted through the base pointer that Create returned, which relies on a virtual destructor.
    // Whoever creates an object by name has to free it.
    delete created;
    MXTypedObject* createdMeta = types->FindTypeByName("GHProjectData_MetaUpgrade")->Create();
    ASSERT_NE(createdMeta, nullptr);
    delete createdMeta;
}

TEST(MetaUpgrades, ThePickupDrawFollowsRarityAndReachesEveryEntry)
{
    UpgradeTestTypes();
    GHProjectData_MetaUpgrade one;
    GHProjectData_MetaUpgrade three;
    GHProjectData_MetaUpgrade never;
    one.m_uiRarityWeight = 1;
    three.m_uiRarityWeight = 3;
    MXRandomGeneratorCRT random(2024);
    // With a total weight of 0 there is no range to draw from. The function has to return null
    // here, as it does for an empty list, and callers must expect that.
    EXPECT_EQ(GHDrawMetaUpgradeByRarity({&never}, random), nullptr) << "all weights 0 offer nothing";
    EXPECT_EQ(GHDrawMetaUpgradeByRarity({}, random), nullptr);
    int ones = 0;
    constexpr int kDraws = 40000;
    for (int i = 0; i < kDraws; ++i)
    {
        // Weights 1, 0 and 3 add up to 4, so the first upgrade is expected in a quarter of the
        // draws and the one of weight 0 in none, although it stands between the other two.
        GHProjectData_MetaUpgrade* drawn = GHDrawMetaUpgradeByRarity({&one, &never, &three}, random);
        ASSERT_TRUE(drawn == &one || drawn == &three);
        ones += drawn == &one;
    }
    // Over 40000 draws the share varies by about 0.002, so a tolerance of 0.01 leaves room for
    // chance. The fixed seed makes each run of the test draw the same numbers.
    EXPECT_NEAR(static_cast<double>(ones) / kDraws, 0.25, 0.01);

    // Weights summing far beyond 15 bits: the last entry is drawn about as often as the others.
    GHProjectData_MetaUpgrade heavy[3];
    std::vector<GHProjectData_MetaUpgrade*> offered;
    for (GHProjectData_MetaUpgrade& meta : heavy)
    {
        // The three weights add up to 196605. A single 15-bit number reaches 32767 at most, which
        // lies inside the first entry's share, so a draw made from it unscaled would never reach
        // the other two.
        meta.m_uiRarityWeight = 65535;
        offered.push_back(&meta);
    }
    int last = 0;
    for (int i = 0; i < 3000; ++i)
        last += GHDrawMetaUpgradeByRarity(offered, random) == &heavy[2];
    // A third is expected; with 3000 draws the share varies by about 0.009, so 0.05 is a wide
    // margin.
    EXPECT_NEAR(last / 3000.0, 1.0 / 3.0, 0.05);
}

TEST(MetaUpgrades, ArchivesHoldTheUpgradeMembersInTheirStoredOrder)
{
    UpgradeTestTypes();
    // The members shared by the four upgrade kinds come first in each of their lists. The meta
    // upgrade has a different beginning and is written out in full.
    const std::vector<std::string> common = {"m_strName",        "m_XRefGUID", "m_ulLocalIndex",
                                             "m_strDescription", "m_strIcon",  "m_ulRandomWeight"};
    // Each call copies the shared names before it appends, so one type's members do not end up in
    // the next type's list.
    auto with = [&common](std::vector<std::string> rest)
    {
        std::vector<std::string> all = common;
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    // The order is part of the expectation. Adding, removing, renaming or moving a reflected
    // member changes what archives hold, and this table then has to change with it.
    const struct
    {
        MXReflectedDataType* m_pType;
        std::vector<std::string> m_astrMembers;
    } cases[] = {
        {GHEquipmentAttribute::GetReflectedDataType(),
         {"m_strName", "m_fValue", "m_fSecondValue", "m_eProjectileType", "m_eType", "m_eEffect",
          "m_eForceClass", "m_eOverdriveMode", "m_eArmorAbility", "m_pPattern"}},
        {GHProjectData_EquipmentVariant::GetReflectedDataType(),
         {"m_strName", "m_XRefGUID", "m_ulLocalIndex", "m_strDescription", "m_ulMinTier",
          "m_strNameInterface", "m_strNameInterface_Keyword", "m_strNameInterfaceIcon", "m_apAttributeSets",
          "m_eType", "m_eCategory", "m_pMeshShape", "m_pPrefab", "m_strAnimReplacementText", "m_eTypeIcon",
          "m_bChooseAsRandomReward"}},
        {GHProjectData_UpgradeMajorPrimaryWeapon::GetReflectedDataType(),
         with({"m_ePatternOverrideType", "m_pOverrideProjectile", "m_pPattern", "m_bUseEffectBankOverride",
               "m_apEffectBanks", "m_fFireDelay", "m_pMod", "m_apExcludedWeaponCategories"})},
        {GHProjectData_UpgradeMajorSecondaryWeapon::GetReflectedDataType(),
         with({"m_pMod", "m_apExcludedWeaponCategories"})},
        {GHProjectData_UpgradeMinor::GetReflectedDataType(),
         with({"m_ulMaxStackSize", "m_fPrimaryWeaponDPS", "m_fPrimaryWeaponRateOfFire",
               "m_fSecondaryWeaponDPS", "m_fSecondaryWeaponAmmoRegen", "m_fPlayerHP", "m_fPlayerHPAdditive",
               "m_fCooldownReduction", "m_fGhostingDuration", "m_fRunSpeed", "m_fHealing",
               "m_apExcludedWeaponCategories", "m_eGHUpgradeActionTrigger", "m_bUseAim",
               "m_pOnTriggerPattern", "m_fChance", "m_apUpgradeConditions"})},
        {GHProjectData_UpgradeMajor::GetReflectedDataType(),
         with({"m_ulJumpJetJumps", "m_pSpawnPrefab", "m_fSpawnDelay", "m_fHoverBootsDuration",
               "m_pDiveSlamProjectile", "m_fDiveSlamHoverDuration", "m_pWrathArmorProjectile",
               "m_ulNumOrbitalShields", "m_fOrbitalShieldSpawnTime", "m_fFireWalkDuration",
               "m_fFireWalkHazardSpawnTime", "m_apExcludedWeaponCategories"})},
        {GHProjectData_MetaUpgrade::GetReflectedDataType(),
         {"m_strName",
          "m_XRefGUID",
          "m_ulLocalIndex",
          "m_uiUpgradeID",
          "m_strDescription",
          "m_strIcon",
          "m_strHowToUnlock",
          "m_uiMaxPicks",
          "m_uiRarityWeight",
          "m_uiRarityLevel",
          "m_uiMaxDropCount",
          "m_bIsVisible",
          "m_pMajorPrimaryWeapon",
          "m_pMajorSecondaryWeapon",
          "m_pMajorHero",
          "m_pMinorHero",
          "m_pAssociatedEffect",
          "m_strStoryContents",
          "m_strBonusLine",
          "m_eStoryBackgroundType"}},
        {GHProjectData_UpgradesTopLevel::GetReflectedDataType(),
         {"m_apMetaUpgrades", "m_apMinorUpgrades", "m_apMajorUpgrades", "m_apMajorPWUpgrades",
          "m_apMajorSWUpgrades"}},
    };
    // Vectors compare element by element, so two swapped members fail just as a missing one does.
    // The type's name in the message tells which entry of the table differs.
    for (const auto& c : cases)
        EXPECT_EQ(GHMemberNames(c.m_pType), c.m_astrMembers) << c.m_pType->GetName();
    // These strings identify the resource kinds by text, so they are pinned here exactly as the
    // descriptors give them.
    EXPECT_STREQ(GHResourceDescriptor_Upgrades::GetInstance()->GetTypeName(), "ghUpgrade");
    EXPECT_STREQ(GHResourceDescriptor_Upgrades::GetInstance()->GetShortName(), "gh_upgrades");
    EXPECT_STREQ(GHResourceDescriptor_EquipmentVariants::GetInstance()->GetShortName(), "gh_ghequipvariants");
}
