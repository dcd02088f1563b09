// Equipment records: defaults of new items, names of the enumerations data files use, the loot entry's
// display name, and an assembled weapon crossing to another peer whole.
#include "GHNetworkTestSupport.h"
#include "projectdata/GHEquipment.h"

#include <gtest/gtest.h>

// Equipment records are checked from construction to transfer: first the values a new object
// holds, then the name a loot entry reports, directly and through its reflected type, and last a
// weapon encoded, decoded and compared field by field. The transfer needs the equipment types
// declared and the host's type table installed before encoding, and the table is emptied again at
// the end because it outlives the test.
TEST(Equipment, NewRecordsHoldTheirDefaultsAndTemplatesRegisterAtOnce)
{
    GHTestReflection();
    const GHProjectData_EquipmentWeaponInstance weapon;
    EXPECT_TRUE(weapon.m_bIsPrimaryWeapon);
    EXPECT_FALSE(weapon.m_bFavorite);
    const GHProjectData_EquipmentInstance item;
    EXPECT_EQ(item.m_fRandomModifier, 1.0f);
    EXPECT_EQ(item.m_eQuality, ITEMQUALITY_COMMON);

    const GHEquipmentItemTemplate itemTemplate;
    EXPECT_EQ(itemTemplate.m_strName, "[UNNAMED]");
    // Fails only if both halves of the GUID are zero; one zero half is accepted. Nothing but the
    // constructor has run, so the identity and the index below must be assigned there.
    EXPECT_FALSE(itemTemplate.m_XRefGUID.m_uqData1 == 0 && itemTemplate.m_XRefGUID.m_uqData2 == 0);
    EXPECT_NE(itemTemplate.m_ulLocalIndex, 0xFFFFFFFFu);

    // These strings are compared letter by letter because data files use them, so changing the
    // spelling of one breaks the match with stored data. The COUNT value yields "[NONE]".
    EXPECT_STREQ(MXEnumConverter<eGHItemType>::Get().GetString(ITEMTYPE_RESERVED_2), "reserverd");
    EXPECT_STREQ(MXEnumConverter<eGHItemType>::Get().GetString(ITEMTYPE_BACKER_FLAG), "internal_backer_flag");
    EXPECT_STREQ(MXEnumConverter<eGHItemType>::Get().GetString(ITEMTYPE_COUNT), "[NONE]");
    EXPECT_STREQ(MXEnumConverter<eGHItemQuality>::Get().GetString(ITEMQUALITY_LEGENDARY), "legendary");
}

TEST(Equipment, ALootEntryShowsItsTemplateElseItsPrefabElseNone)
{
    GHTestReflection();
    GHEquipmentItemTemplate itemTemplate;
    itemTemplate.m_strName = "equipment_frame";
    // Declared after the template, so the entry is destroyed first and never holds a pointer to a
    // dead object. With nothing set, its name falls back to "[NONE]".
    GHLootItem entry;
    EXPECT_EQ(entry.GetDisplayName(), "[NONE]");
    entry.m_pItemTemplate = &itemTemplate;
    EXPECT_EQ(entry.GetDisplayName(), "equipment_frame");
    // The editor reads the same name through the type.
    auto* delegate = GHLootItem::GetReflectedDataType()->GetAttribute<MXAttribute_DisplayNameFromDelegate>();
    ASSERT_NE(delegate, nullptr);
    std::string shown;
    // The delegate writes into the string passed first and receives the object as an untyped
    // pointer with its type beside it.
    delegate->GetFunction()(shown, GHLootItem::GetReflectedDataType(), &entry);
    EXPECT_EQ(shown, "equipment_frame");
}

TEST(Equipment, EveryRecordAPickupBidCanCarryIsANetworkTypeAndAWeaponCrossesWhole)
{
    GHDeclareEquipmentTypes();
    for (MXReflectedDataType* type :
         {GHProjectData_EquipmentAttributeInstance::GetReflectedDataType(),
          GHProjectData_EquipmentInstance::GetReflectedDataType(),
          GHProjectData_EquipmentWeaponInstance::GetReflectedDataType(), GHLootItem::GetReflectedDataType(),
          GHEquipmentItemTemplate::GetReflectedDataType()})
        EXPECT_NE(type->GetAttribute<MXAttribute_Network>(), nullptr) << type->GetName();

    GHInstallHostTypeTable();
    GHProjectData_EquipmentWeaponInstance weapon;
    // The default is true, so false arrives only if the field really crosses. The tier, rarity and
    // lists set below serve the same end.
    weapon.m_bIsPrimaryWeapon = false;
    // Only the barrel is filled; the frame stays null and must arrive as null, not as an empty
    // item.
    weapon.m_pBarrel = new GHProjectData_EquipmentInstance;
    weapon.m_pBarrel->m_ulTier = 3;
    weapon.m_pBarrel->m_eQuality = ITEMQUALITY_RARE;
    weapon.m_pBarrel->m_apNameModifiers = {"str_hot", "str_long"};
    auto* attribute = new GHProjectData_EquipmentAttributeInstance;
    // 0.25 has an exact binary form, so the received value can be compared with plain equality.
    attribute->m_fValue = 0.25f;
    weapon.m_pBarrel->m_apAttributes.push_back(attribute);

    MXReflectedDataType* type = GHProjectData_EquipmentWeaponInstance::GetReflectedDataType();
    MXReflectedDataType* receivedType = nullptr;
    auto* received =
        static_cast<GHProjectData_EquipmentWeaponInstance*>(GHDecode(GHEncode(&weapon, type), &receivedType));
    ASSERT_NE(received, nullptr);
    EXPECT_FALSE(received->m_bIsPrimaryWeapon);
    EXPECT_EQ(received->m_pFrame, nullptr);
    ASSERT_NE(received->m_pBarrel, nullptr);
    EXPECT_EQ(received->m_pBarrel->m_ulTier, 3u);
    EXPECT_EQ(received->m_pBarrel->m_eQuality, ITEMQUALITY_RARE);
    EXPECT_EQ(received->m_pBarrel->m_apNameModifiers.size(), 2u);
    ASSERT_EQ(received->m_pBarrel->m_apAttributes.size(), 1u);
    EXPECT_EQ(received->m_pBarrel->m_apAttributes[0]->m_fValue, 0.25f);
    // Decoding allocated a separate weapon with its own barrel, so it is destroyed through the
    // reflected type while the local weapon cleans up by itself.
    type->GetObjectConstructor()->Destroy(received);
    GHTestReflection()->SetNetworkTypeTable({});
}
