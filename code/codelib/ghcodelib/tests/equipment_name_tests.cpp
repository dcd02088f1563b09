// An item's attributes rebuilt from its parts, and the names and keywords players read (the keys read as
// themselves: no string table is loaded).
#include "GHNetworkTestSupport.h"
#include "StandaloneFramework.h"
#include "projectdata/GHEquipment.h"
#include "projectdata/GHEquipmentAttribute.h"
#include "projectdata/GHEquipmentVariant.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Five variants built in SetUp are the shared input: a category, a frame, an engine and two frame
// mods. Each test points local item instances at them, so the variants outlive the items that
// refer to them. One test rebuilds an item's attribute list and folds the values back out by kind;
// the other assembles display names, keyword text and a mod's icon from the same parts.
class EquipmentNameTest : public testing::Test
{
protected:
    void SetUp() override
    {
        MXStandaloneFramework();
        GHTestReflection();
        Variant(m_Category, "str_cannon", ITEMTYPE_INTERNAL_WEAPON_CATEGORY,
                {{ITEMATTRIBUTE_DPS, 2.0f}, {ITEMATTRIBUTE_RANGE, 3.0f}, {ITEMATTRIBUTE_DPS, 5.0f}});
        Variant(m_Frame, "str_frame", ITEMTYPE_WEAPON_FRAME, {{ITEMATTRIBUTE_RANGE, 0.5f}});
        Variant(m_Engine, "str_engine", ITEMTYPE_WEAPON_ENGINE, {{ITEMATTRIBUTE_RATE_OF_FIRE, 2.0f}});
        Variant(m_Spiky, "str_spiky", ITEMTYPE_INTERNAL_MOD_FRAME,
                {{ITEMATTRIBUTE_PRECISION, 0.25f}, {ITEMATTRIBUTE_PROJECTILE_EFFECT, 2.6f}});
        m_Spiky.m_strNameInterface_Keyword = "str_kw_spiky";
        Variant(m_Cursed, "str_Curse_of_x", ITEMTYPE_INTERNAL_MOD_FRAME, {{ITEMATTRIBUTE_RECOIL, 0.5f}});
        m_Cursed.m_strNameInterface_Keyword = "str_kw_curse";
        m_Cursed.m_strNameInterfaceIcon = "icon_curse";
    }
    // Attributes go into set 0, so a newly constructed variant must already hold one set. The
    // category, for example, ends with dps 2, range 3 and dps 5 in that order.
    static void Variant(GHProjectData_EquipmentVariant& variant, const char* key, eGHItemType type,
                        std::initializer_list<std::pair<eGHItemAttributeType, float>> attributes)
    {
        variant.m_strNameInterface = key;
        variant.m_eType = type;
        variant.m_bChooseAsRandomReward = false;
        for (const auto& [kind, value] : attributes)
            variant.m_apAttributeSets[0]->m_apAttributes.push_back(GHMakeTestAttribute(kind, value));
    }
    // Gives one kind per merged instance, in stored order, by reading its first attribute. An
    // instance can hold several attributes of one kind, so the result shows the grouping, not the
    // number of values. Each instance must be non-empty for front() to be valid.
    static std::vector<int32_t> Kinds(const GHProjectData_EquipmentInstance& item)
    {
        std::vector<int32_t> kinds;
        for (const GHProjectData_EquipmentAttributeInstance* instance : item.m_apAttributes)
            kinds.push_back(instance->m_apAttributes.front()->m_eType);
        return kinds;
    }

    GHProjectData_EquipmentVariant m_Category, m_Frame, m_Engine, m_Spiky, m_Cursed;
};
} // namespace

TEST_F(EquipmentNameTest, AFrameMergesItsCategoryFirstOfAKindWinsAndARepeatedModCountsOnce)
{
    GHProjectData_EquipmentInstance frame;
    frame.m_ppVariant = &m_Frame;
    frame.m_ppCategory = &m_Category;
    // The list holds a repeat and a category variant on purpose: the second m_Spiky adds nothing,
    // and m_Category used as a mod brings no further dps or range.
    frame.m_apModifiers = {&m_Spiky, &m_Spiky, &m_Category};
    frame.RebuildAttributes(ITEMTYPE_WEAPON_FRAME);
    // Kind order (dps 0, range 2) from variant and category, then the mod's two, once.
    EXPECT_EQ(Kinds(frame), (std::vector<int32_t>{ITEMATTRIBUTE_DPS, ITEMATTRIBUTE_RANGE,
                                                  ITEMATTRIBUTE_PRECISION, ITEMATTRIBUTE_PROJECTILE_EFFECT}));
    // The category's second "dps" rides along with the first.
    EXPECT_EQ(frame.m_apAttributes[0]->m_apAttributes.size(), 2u);
    // Starts at 1 so that only the stored factors show: 1 x 2 x 5 = 10, which proves both dps
    // values of the category count.
    float dps = 1.0f;
    frame.MultiplyAttributeValue(dps, ITEMATTRIBUTE_DPS);
    EXPECT_FLOAT_EQ(dps, 10.0f);
    // Starts at 0 for a sum: 0.5 from the frame variant plus 3 from the category gives 3.5, under
    // a single range entry.
    float range = 0.0f;
    frame.AddAttributeValue(range, ITEMATTRIBUTE_RANGE);
    EXPECT_FLOAT_EQ(range, 3.5f);

    GHProjectData_EquipmentInstance engine;
    engine.m_ppVariant = &m_Engine;
    engine.m_ppCategory = &m_Category;
    engine.RebuildAttributes(ITEMTYPE_WEAPON_ENGINE);
    EXPECT_EQ(Kinds(engine), (std::vector<int32_t>{ITEMATTRIBUTE_RATE_OF_FIRE}))
        << "engines take no category";
}

TEST_F(EquipmentNameTest, NamesReadModsThenCategoryAndTypeWordAndWeaponsJoinModsWithPlus)
{
    GHProjectData_EquipmentInstance frame;
    frame.m_ppVariant = &m_Frame;
    frame.m_ppCategory = &m_Category;
    // With a category set, its name stands in for the variant's own, so "str_frame" does not
    // appear.
    EXPECT_EQ(frame.GetDisplayName(), "str_cannon str_weapon_frame");
    frame.m_ppCategory = nullptr;
    EXPECT_EQ(frame.GetDisplayName(), "str_cannon str_weapon_frame") << "computed once";

    GHProjectData_EquipmentInstance modded;
    modded.m_ppVariant = &m_Engine;
    modded.m_apModifiers = {&m_Spiky, &m_Category};
    EXPECT_EQ(modded.GetDisplayName(), "str_spiky  str_engine str_weapon_engine")
        << "a category mod leaves its gap";
    GHProjectData_EquipmentInstance missing;
    EXPECT_EQ(missing.GetDisplayName(), "str_NoVariantFound");

    // The display name was already computed with the old mods, yet the keywords follow the new
    // list. The projectile effect of 2.6 is shown as 3, not cut to 2, while m_Cursed has no such
    // attribute and gets no number.
    modded.m_apModifiers = {&m_Spiky, &m_Cursed};
    EXPECT_EQ(modded.GetModifierKeywords(), "str_kw_spiky 3, str_kw_curse");

    GHProjectData_EquipmentWeaponInstance weapon;
    weapon.m_pFrame = new GHProjectData_EquipmentInstance;
    weapon.m_pFrame->m_ppCategory = &m_Category;
    std::vector<std::string> keys;
    // The category name keeps its trailing space even without mods, which is why the joined name
    // below has two spaces before the first plus.
    EXPECT_EQ(weapon.GetDisplayName(keys), "str_cannon ");
    weapon.m_pFrame->m_apModifiers = {&m_Spiky, &m_Cursed};
    // Emptied so that the comparison below covers the keys of the second call alone.
    keys.clear();
    EXPECT_EQ(weapon.GetDisplayName(keys), "str_cannon  + str_spiky + str_Curse_of_x");
    EXPECT_EQ(keys, (std::vector<std::string>{"str_cannon", "str_spiky", "str_Curse_of_x"}));
    // A starting value that no variant uses shows that the call wrote the icon. m_Spiky comes
    // first but has none, so the icon is taken from m_Cursed.
    std::string icon = "unchanged";
    bool curse = false;
    weapon.GetModifierIcon(icon, curse);
    EXPECT_EQ(icon, "icon_curse");
    EXPECT_TRUE(curse);
}
