// Items rolled from templates (variant, category, bases, mods) and a new run's starting equipment: the
// class's templates, the random-loot parts that fill what the class lacks, and a run reset that equips.
#include "GHNetworkTestSupport.h"
#include "StandaloneFramework.h"
#include "TestLog.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHEquipmentVariant.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHProjectData_GlobalConfig.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The attribute kinds an item holds, one entry per attribute instance, in order; an instance of several
// attributes names the kind of its first.
std::vector<eGHItemAttributeType> KindsOf(const GHProjectData_EquipmentInstance& item)
{
    // The result has one entry per instance, so positions match m_apAttributes. An instance
    // holding two damage attributes followed by one holding range gives {DPS, RANGE}, and an
    // instance without attributes gives ITEMATTRIBUTE_COUNT instead of being dropped.
    std::vector<eGHItemAttributeType> kinds;
    for (const GHProjectData_EquipmentAttributeInstance* instance : item.m_apAttributes)
        kinds.push_back(instance->m_apAttributes.empty() ? ITEMATTRIBUTE_COUNT
                                                         : instance->m_apAttributes[0]->m_eType);
    return kinds;
}
} // namespace

// Variants of every kind a weapon and a chestplate are built from, each a registered project object.
class EquipmentCreationTest : public testing::Test
{
public:
    // Among the variants marked as random rewards there is exactly one of each type, so a random
    // pick has a single possible result and the tests can name it. Adding a second marked variant
    // of a type would make those checks depend on chance.
    void SetUp() override
    {
        MXStandaloneFramework();
        GHTestReflection();
        // The base variants are not marked as random rewards, yet items need them: a base is found
        // by its type, as the last step of the armour test shows by changing one.
        Variant(m_BaseFrame, "eq_base_frame", ITEMTYPE_INTERNAL_BASE_FRAME, {}, false);
        Variant(m_BaseEngine, "eq_base_engine", ITEMTYPE_INTERNAL_BASE_ENGINE, {}, false);
        Variant(m_BaseBarrel, "eq_base_barrel", ITEMTYPE_INTERNAL_BASE_BARREL, {}, false);
        // The base armour's durability of 40 and the chestplate's own 5 differ so that the armour
        // test can tell which one the item took.
        Variant(m_BaseArmor, "eq_base_armor", ITEMTYPE_INTERNAL_BASE_ARMOR,
                {{ITEMATTRIBUTE_DURABILITY, 40.0f}}, false);
        Variant(m_Category, "eq_cannon", ITEMTYPE_INTERNAL_WEAPON_CATEGORY, {{ITEMATTRIBUTE_DPS, 2.0f}},
                true);
        Variant(m_Frame, "eq_frame", ITEMTYPE_WEAPON_FRAME, {{ITEMATTRIBUTE_CHARSPEED_MOD, 0.9f}}, true);
        Variant(m_Engine, "eq_engine", ITEMTYPE_WEAPON_ENGINE, {{ITEMATTRIBUTE_RATE_OF_FIRE, 2.0f}}, true);
        // Range is listed before damage here, while the finished item is expected to have damage
        // first. The check therefore sees ordering by kind and not the order of this list.
        Variant(m_Barrel, "eq_barrel", ITEMTYPE_WEAPON_BARREL,
                {{ITEMATTRIBUTE_RANGE, 1.25f}, {ITEMATTRIBUTE_DPS, 1.5f}}, true);
        Variant(m_Chest, "eq_chest", ITEMTYPE_ARMOR_3_CHESTPLATE,
                {{ITEMATTRIBUTE_CHARHEALTH_MOD, 1.2f}, {ITEMATTRIBUTE_DURABILITY, 5.0f}}, true);
        // The slot mod is unmarked and the random mod is marked, both for barrels. A random pick
        // can thus give only m_RandomMod, and m_SlotMod appears only where a template names it.
        Variant(m_SlotMod, "eq_slot_mod", ITEMTYPE_INTERNAL_MOD_BARREL, {{ITEMATTRIBUTE_RECOIL, 0.8f}},
                false);
        Variant(m_RandomMod, "eq_random_mod", ITEMTYPE_INTERNAL_MOD_BARREL, {{ITEMATTRIBUTE_PRECISION, 0.1f}},
                true);
    }

    // Attributes are appended to set 0, which a newly constructed variant must already have.
    // Calling this twice on one variant would add to the first list, so each variant is set up
    // once.
    static void Variant(GHProjectData_EquipmentVariant& variant, const char* name, eGHItemType type,
                        std::initializer_list<std::pair<eGHItemAttributeType, float>> attributes,
                        bool randomReward)
    {
        variant.m_strName = name;
        variant.m_eType = type;
        variant.m_bChooseAsRandomReward = randomReward;
        for (const auto& [kind, value] : attributes)
            variant.m_apAttributeSets[0]->m_apAttributes.push_back(GHMakeTestAttribute(kind, value));
    }
    // Sets only what every template needs; category and mod slot are left for the test to fill in.
    // A null variant is a valid value and asks for a random one of the template's type.
    static void Template(GHEquipmentItemTemplate& itemTemplate, const char* name, eGHItemType type,
                         GHProjectData_EquipmentVariant* variant)
    {
        itemTemplate.m_strName = name;
        itemTemplate.m_eType = type;
        itemTemplate.m_pVariant = variant;
    }

    // Held by value for the fixture's whole life, since templates and items point at them and the
    // tests compare those addresses to see which variant was used.
    GHProjectData_EquipmentVariant m_BaseFrame, m_BaseEngine, m_BaseBarrel, m_BaseArmor, m_Category, m_Frame,
        m_Engine, m_Barrel, m_Chest, m_SlotMod, m_RandomMod;
};

// The barrel template names a category and one slot mod, so what changes between the items below
// is the quality alone: no mod for common, one for uncommon, two for rare and for legendary.
TEST_F(EquipmentCreationTest, AnItemTakesItsVariantAndCategoryByKindAndOneModPerQualityStep)
{
    GHEquipmentItemTemplate barrel;
    Template(barrel, "eq_barrel_template", ITEMTYPE_WEAPON_BARREL, &m_Barrel);
    barrel.m_pWeaponCategory = &m_Category;
    barrel.m_pModSlot1 = &m_SlotMod;

    // The caller owns the returned item, hence the unique_ptr here and in the other tests.
    std::unique_ptr<GHProjectData_EquipmentInstance> common(
        GHCreateEquipmentInstance(&barrel, ITEMQUALITY_COMMON));
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->m_ppVariant, &m_Barrel);
    EXPECT_EQ(common->m_ppCategory, &m_Category);
    EXPECT_EQ(common->m_eQuality, ITEMQUALITY_COMMON);
    EXPECT_EQ(common->m_ulTier, 0u);
    // The modifier is rolled, so only its range can be checked: 0.9 is allowed, 1.1 is not.
    EXPECT_GE(common->m_fRandomModifier, 0.9f);
    EXPECT_LT(common->m_fRandomModifier, 1.1f);
    EXPECT_TRUE(common->m_apModifiers.empty());
    // Kind order, one instance per kind: the variant's and the category's damage share one.
    EXPECT_EQ(KindsOf(*common), (std::vector<eGHItemAttributeType>{ITEMATTRIBUTE_DPS, ITEMATTRIBUTE_RANGE}));
    // Damage comes from two sources, 1.5 from the barrel and 2.0 from the category. They are kept
    // as two entries in one instance and are not multiplied or added up here.
    ASSERT_EQ(common->m_apAttributes[0]->m_apAttributes.size(), 2u);
    EXPECT_EQ(common->m_apAttributes[0]->m_apAttributes[0]->m_fValue, 1.5f) << "the variant's first";
    EXPECT_EQ(common->m_apAttributes[0]->m_apAttributes[1]->m_fValue, 2.0f) << "then the category's";
    // Index 1 on the right, because damage is the second attribute in the barrel's own list. The
    // addresses are compared, not the values, which are equal.
    EXPECT_NE(common->m_apAttributes[0]->m_apAttributes[0], m_Barrel.m_apAttributeSets[0]->m_apAttributes[1])
        << "the item keeps copies, not the project's records";

    // The expected mods are listed in order, since the comparison is of whole sequences: the
    // slot's mod has to come before the random one.
    const std::pair<eGHItemQuality, std::vector<GHProjectData_EquipmentVariant*>> cases[] = {
        {ITEMQUALITY_UNCOMMON, {&m_SlotMod}},
        {ITEMQUALITY_RARE, {&m_SlotMod, &m_RandomMod}},
        {ITEMQUALITY_LEGENDARY, {&m_SlotMod, &m_RandomMod}},
    };
    for (const auto& [quality, mods] : cases)
    {
        std::unique_ptr<GHProjectData_EquipmentInstance> item(GHCreateEquipmentInstance(&barrel, quality));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(std::vector<GHProjectData_EquipmentVariant*>(item->m_apModifiers.begin(),
                                                               item->m_apModifiers.end()),
                  mods)
            << "quality " << quality << ": the slot's mod first, then a random mod of the barrel";
        // Two instances come from the variant and category, and each mod here brings one
        // attribute: 2 + 1 = 3 for uncommon, 2 + 2 = 4 for rare and legendary.
        EXPECT_EQ(item->m_apAttributes.size(), 2u + mods.size())
            << "each mod attribute alone, after the rest";
        // Index 2 is the first place after the two kind-ordered instances, so it must hold the
        // slot mod's recoil.
        EXPECT_EQ(item->m_apAttributes[2]->m_apAttributes[0]->m_eType, ITEMATTRIBUTE_RECOIL);
    }
}

TEST_F(EquipmentCreationTest, ARareFrameTakesItsSlotsModThenARandomFrameModAfterItsKindOrderedAttributes)
{
    // Declared before the item, so they are destroyed after it and the item's pointers to them
    // stay valid.
    GHProjectData_EquipmentVariant slotMod, randomMod;
    Variant(slotMod, "eq_frame_slot_mod", ITEMTYPE_INTERNAL_MOD_FRAME, {{ITEMATTRIBUTE_RECOIL, 0.9f}}, false);
    // This mod carries damage, a kind the category also has. The item is expected to list damage
    // twice, at the start and at the end, which shows that a mod's attribute is not merged into
    // the instance of the same kind.
    Variant(randomMod, "eq_frame_random_mod", ITEMTYPE_INTERNAL_MOD_FRAME, {{ITEMATTRIBUTE_DPS, 1.1f}}, true);
    GHEquipmentItemTemplate frame;
    Template(frame, "eq_rare_frame", ITEMTYPE_WEAPON_FRAME, &m_Frame);
    frame.m_pWeaponCategory = &m_Category;
    frame.m_pModSlot1 = &slotMod;
    std::unique_ptr<GHProjectData_EquipmentInstance> item(
        GHCreateEquipmentInstance(&frame, ITEMQUALITY_RARE));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(
        std::vector<GHProjectData_EquipmentVariant*>(item->m_apModifiers.begin(), item->m_apModifiers.end()),
        (std::vector<GHProjectData_EquipmentVariant*>{&slotMod, &randomMod}))
        << "the slot's mod, then a random mod of frames (not of barrels)";
    // The category's damage and the frame's speed in kind order, then each mod's own in mod order.
    EXPECT_EQ(KindsOf(*item),
              (std::vector<eGHItemAttributeType>{ITEMATTRIBUTE_DPS, ITEMATTRIBUTE_CHARSPEED_MOD,
                                                 ITEMATTRIBUTE_RECOIL, ITEMATTRIBUTE_DPS}));
}

TEST_F(EquipmentCreationTest, ArmourTakesTheBaseArmoursDurabilityAndItemsWithoutABaseOrVariantAreNone)
{
    // The template names no category, so the one the item ends up with was picked for it.
    GHEquipmentItemTemplate chest;
    Template(chest, "eq_chest_template", ITEMTYPE_ARMOR_3_CHESTPLATE, &m_Chest);
    std::unique_ptr<GHProjectData_EquipmentInstance> item(
        GHCreateEquipmentInstance(&chest, ITEMQUALITY_RARE));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_ppCategory, &m_Category) << "a random category, armour included";
    EXPECT_TRUE(item->m_apModifiers.empty()) << "armour takes no mods";
    // One attribute from each source, in kind order: damage from the category, durability from the
    // base armour, health from the chestplate.
    EXPECT_EQ(KindsOf(*item), (std::vector<eGHItemAttributeType>{ITEMATTRIBUTE_DPS, ITEMATTRIBUTE_DURABILITY,
                                                                 ITEMATTRIBUTE_CHARHEALTH_MOD}));
    EXPECT_EQ(item->m_apAttributes[1]->m_apAttributes[0]->m_fValue, 40.0f)
        << "the base armour's, not the variant's";

    // No variant of its own: a random one of the template's type.
    GHEquipmentItemTemplate anyEngine;
    Template(anyEngine, "eq_any_engine", ITEMTYPE_WEAPON_ENGINE, nullptr);
    std::unique_ptr<GHProjectData_EquipmentInstance> engine(
        GHCreateEquipmentInstance(&anyEngine, ITEMQUALITY_COMMON));
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->m_ppVariant, &m_Engine);

    // The ammunition template does have a variant, so its failure comes from the missing base. The
    // greaves template has none, and no variant of that type exists to choose.
    GHEquipmentItemTemplate ammo;
    Template(ammo, "eq_ammo", ITEMTYPE_AMMO, &m_Chest);
    GHEquipmentItemTemplate anyGreaves;
    Template(anyGreaves, "eq_any_greaves", ITEMTYPE_ARMOR_4_GREAVES, nullptr);
    EXPECT_EQ(GHCreateEquipmentInstance(nullptr, ITEMQUALITY_COMMON), nullptr);
    EXPECT_EQ(GHCreateEquipmentInstance(&ammo, ITEMQUALITY_COMMON), nullptr) << "ammunition has no base";
    EXPECT_EQ(GHCreateEquipmentInstance(&anyGreaves, ITEMQUALITY_COMMON), nullptr) << "no greaves to pick";
    // The same engine template made an item a few lines up, so the missing base is the only
    // difference. This step comes last because it changes the fixture; gtest builds a new fixture
    // for each test, so the others are not affected.
    m_BaseEngine.m_eType = ITEMTYPE_INTERNAL_BASE_BARREL;
    EXPECT_EQ(GHCreateEquipmentInstance(&anyEngine, ITEMQUALITY_COMMON), nullptr) << "no engine base";
}

// A class whose templates give the secondary weapon an engine and the primary a frame, a chestplate and a
// barrel, with the random-loot templates by their names.
class StartingEquipmentTest : public EquipmentCreationTest
{
public:
    // The base SetUp runs first, as it starts the framework and fills the variants these templates
    // point to.
    void SetUp() override
    {
        EquipmentCreationTest::SetUp();
        Template(m_FrameTemplate, "eq_frame_template", ITEMTYPE_WEAPON_FRAME, &m_Frame);
        Template(m_ChestTemplate, "eq_chest_template", ITEMTYPE_ARMOR_3_CHESTPLATE, &m_Chest);
        Template(m_EngineTemplate, "eq_engine_template", ITEMTYPE_WEAPON_ENGINE, &m_Engine);
        Template(m_AmmoTemplate, "eq_ammo_template", ITEMTYPE_AMMO, &m_Chest);
        // The class does not refer to these three templates; their names are what ties them to the
        // random loot, so the strings must stay exact. With no variant set, each gives a random
        // one of its type.
        Template(m_LootBarrel, "equipment_hero_weapon_random_loot_barrel", ITEMTYPE_WEAPON_BARREL, nullptr);
        Template(m_LootEngine, "equipment_hero_weapon_random_loot_engine", ITEMTYPE_WEAPON_ENGINE, nullptr);
        Template(m_LootFrame, "equipment_hero_weapon_random_loot_frame", ITEMTYPE_WEAPON_FRAME, nullptr);
        m_Class.m_strName = "eq_gunner";
        // Only the frame and the chestplate are listed for the primary side. The missing barrel
        // and engine are what the random loot has to supply.
        for (GHEquipmentItemTemplate* itemTemplate : {&m_FrameTemplate, &m_ChestTemplate})
            m_Class.m_apTemplateReferences.push_back(Reference(itemTemplate));
        // An engine given here belongs to the secondary weapon and must not count as the primary
        // weapon's engine.
        m_Class.m_apSecondaryWeaponTemplate.push_back(Reference(&m_EngineTemplate));
        // The tests never hand m_Config to a run; the run is expected to find the quality by
        // itself. Uncommon is distinct from the common and exceptional qualities used elsewhere,
        // so a check can tell where an item's quality came from.
        m_Config.m_pPlayer->m_eStartingItemQuality = ITEMQUALITY_UNCOMMON;
    }
    // Each call makes a new reference that points at a template of the fixture, so the template
    // must outlive the class that lists it.
    static GHProjectData_ItemTemplateRef* Reference(GHEquipmentItemTemplate* itemTemplate)
    {
        auto* reference = new GHProjectData_ItemTemplateRef;
        reference->m_pTemplate = itemTemplate;
        return reference;
    }

    // The templates are declared before m_Class, so the class is destroyed while the templates it
    // refers to still exist.
    GHEquipmentItemTemplate m_FrameTemplate, m_ChestTemplate, m_EngineTemplate, m_AmmoTemplate, m_LootBarrel,
        m_LootEngine, m_LootFrame;
    GHProjectData_GlobalConfig m_Config;
    GHProjectData_HeroClass m_Class;
};

TEST_F(StartingEquipmentTest, ARunIsEquippedFromItsClassAndTheRandomLootFillsTheMissingParts)
{
    // Created before the first call so that the warnings from both creations are captured.
    MXTestLogInterface log;
    GHPlayerRunData run;
    // Without a class the call leaves the weapon null and logs a warning. The same run is used
    // again below, so a failed attempt must not prevent a later one.
    run.CreateInstances();
    EXPECT_EQ(run.m_pWeapon, nullptr);
    EXPECT_TRUE(
        log.Contains(MX_LOG_WARNING, "Cannot create weapon and armor instances without a valid hero class."));

    run.m_pClass = &m_Class;
    run.CreateInstances();
    ASSERT_NE(run.m_pWeapon, nullptr);
    ASSERT_NE(run.m_pSecondaryWeapon, nullptr);
    EXPECT_TRUE(run.m_pWeapon->m_bIsPrimaryWeapon);
    EXPECT_FALSE(run.m_pSecondaryWeapon->m_bIsPrimaryWeapon);
    ASSERT_NE(run.m_pWeapon->m_pFrame, nullptr);
    EXPECT_EQ(run.m_pWeapon->m_pFrame->m_ppVariant, &m_Frame);
    EXPECT_EQ(run.m_pWeapon->m_pFrame->m_eQuality, ITEMQUALITY_UNCOMMON) << "the configured starting quality";
    // This array is indexed by item type, so the chestplate sits at the index of its own enum
    // value.
    ASSERT_NE(run.m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_3_CHESTPLATE], nullptr);
    EXPECT_EQ(run.m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_3_CHESTPLATE]->m_ppVariant, &m_Chest);
    ASSERT_NE(run.m_pSecondaryWeapon->m_pEngine, nullptr);
    EXPECT_EQ(run.m_pSecondaryWeapon->m_pEngine->m_ppVariant, &m_Engine);
    // The class gives the secondary weapon only an engine, so its frame stays empty, while the
    // primary's gaps are filled.
    EXPECT_EQ(run.m_pSecondaryWeapon->m_pFrame, nullptr) << "the secondary weapon gets no random parts";
    // The class has no barrel or engine: both come from the random-loot templates.
    ASSERT_NE(run.m_pWeapon->m_pBarrel, nullptr);
    EXPECT_EQ(run.m_pWeapon->m_pBarrel->m_ppVariant, &m_Barrel);
    ASSERT_NE(run.m_pWeapon->m_pEngine, nullptr);
    EXPECT_EQ(run.m_pWeapon->m_pEngine->m_ppVariant, &m_Engine);
    EXPECT_EQ(run.m_pWeapon->m_pEngine->m_eQuality, ITEMQUALITY_UNCOMMON);

    // Forced, every primary part is made anew at the quality asked for.
    const GHProjectData_EquipmentInstance* frame = run.m_pWeapon->m_pFrame;
    // The first argument replaces parts that are already there, including the frame that came from
    // the class. All three must then have the new quality, which differs from the configured
    // uncommon.
    run.FillWeaponParts(true, ITEMQUALITY_EXCEPTIONAL);
    for (const GHProjectData_EquipmentInstance* part :
         {run.m_pWeapon->m_pFrame, run.m_pWeapon->m_pEngine, run.m_pWeapon->m_pBarrel})
    {
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->m_eQuality, ITEMQUALITY_EXCEPTIONAL);
    }
    EXPECT_NE(run.m_pWeapon->m_pFrame, frame);

    // A template that makes nothing is named; creating again starts from nothing.
    m_Class.m_apTemplateReferences.push_back(Reference(&m_AmmoTemplate));
    // The ammunition template was added only now, so exactly one warning is expected. The
    // chestplate and weapon templates listed before it still work: one that makes nothing does not
    // stop the rest.
    run.CreateInstances();
    EXPECT_EQ(
        log.Count(MX_LOG_WARNING, "Failed to create weapon part instance from template (eq_ammo_template)"),
        1);
    // The frame had been exceptional since the forced fill; finding uncommon again shows that it
    // was made anew and not kept.
    EXPECT_EQ(run.m_pWeapon->m_pFrame->m_eQuality, ITEMQUALITY_UNCOMMON);
    // The ammunition slot stays null, so code reading this array has to expect empty slots.
    EXPECT_EQ(run.m_ppEquippedArmorAndAmmo[ITEMTYPE_AMMO], nullptr);
}

TEST_F(StartingEquipmentTest, ANewRunEquipsEverySlotThatHasAClass)
{
    GHPlayerData profile;
    // The class is set before the reset and has to survive it, since the equipment is created from
    // it during ResetRunData.
    profile.m_ppRunData[1]->m_pClass = &m_Class;
    profile.ResetRunData();
    // The run is reached through the profile again after the reset, not through a pointer saved
    // before it, so the check does not depend on whether the run object was replaced.
    ASSERT_NE(profile.m_ppRunData[1]->m_pWeapon, nullptr);
    EXPECT_EQ(profile.m_ppRunData[1]->m_pWeapon->m_pFrame->m_ppVariant, &m_Frame);
    EXPECT_NE(profile.m_ppRunData[1]->m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_3_CHESTPLATE], nullptr);
    // A slot without a class is left unequipped and does not keep slot 1 from being equipped.
    EXPECT_EQ(profile.m_ppRunData[0]->m_pWeapon, nullptr) << "slot 0 has no class to equip from";
}
