/*
 * Describes equipment instances, item templates and loot entries to the reflection system, and
 * frees what the instances own. The enum name tables are handed over by the Declare functions, and
 * each type lists its members in its own declaration block. Pointers marked with MXAttribute_XRef
 * refer to shared project data and are left alone by the destructors shown, while attributes and
 * weapon parts are deleted. GHDeclareEquipmentTypes asks for the main types by name so that their
 * declarations are made.
 */
#include "projectdata/GHEquipment.h"

#include "ProjectData/MXProjectData_Core_Actor.h"

#include <iterator>

namespace
{
// The order is the order of eGHItemType, as position is all that ties a name to its value. A new
// enum value needs its name at the same place.
constexpr const char* kGHItemTypeNames[] = {"weapon_frame",
                                            "weapon_engine",
                                            "weapon_barrel",
                                            "armor_helmet",
                                            "armor_gauntlets",
                                            "armor_chestplate",
                                            "armor_greaves",
                                            "ammo",
                                            "reserved",
                                            "reserverd",
                                            "internal_weapon_category",
                                            "internal_base_armor",
                                            "internal_base_frame",
                                            "internal_base_engine",
                                            "internal_base_barrel",
                                            "internal_mod_frame",
                                            "internal_mod_engine",
                                            "internal_mod_barrel",
                                            "internal_mod_magazine",
                                            "weapon_magazine",
                                            "internal_armor_category",
                                            "internal_backer_flag"};
// Catches a name that is missing or one too many, but not two names that have changed places.
static_assert(std::size(kGHItemTypeNames) == ITEMTYPE_COUNT);

// Follows the order of eGHItemQuality in the same way, from common at the first position to
// legendary at the last.
constexpr const char* kGHItemQualityNames[] = {"common", "uncommon", "rare", "exceptional", "legendary"};
static_assert(std::size(kGHItemQualityNames) == ITEMQUALITY_COUNT);

// Adapts GetDisplayName to the delegate's signature. The object arrives untyped and the cast is
// unchecked, so this may only be registered for GHLootItem, as its declaration does.
void GHLootItemDisplayName(std::string& out, const MXReflectedDataType*, const void* object)
{
    out = static_cast<const GHLootItem*>(object)->GetDisplayName();
}
} // namespace

void MXEnumDeclaration<eGHItemType>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHItemTypeNames);
}

void MXEnumDeclaration<eGHItemQuality>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHItemQualityNames);
}

// The attributes belong to this record. They are destroyed through their type name, the same name
// under which the array is declared below.
GHProjectData_EquipmentAttributeInstance::~GHProjectData_EquipmentAttributeInstance()
{
    for (GHEquipmentAttribute*& attribute : m_apAttributes)
        GHDestroyOwned(attribute, "GHEquipmentAttribute");
}

// A network type: pickup bids carry run data whose items hold these records.
GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_EquipmentAttributeInstance, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    // Declared without MXAttribute_XRef, in line with the destructor: these attributes are held by
    // the record and not shared.
    declaration.PointerArray(&GHProjectData_EquipmentAttributeInstance::m_apAttributes, "m_apAttributes",
                             GHTypeByName("GHEquipmentAttribute"));
    MX_MEMBER(declaration, m_fValue);
}

// Deletes the attribute records, and each of those destroys its own attributes in turn. Copying
// the pointers into a second instance would therefore free them twice.
GHProjectData_EquipmentInstance::~GHProjectData_EquipmentInstance()
{
    for (GHProjectData_EquipmentAttributeInstance* attribute : m_apAttributes)
        delete attribute;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_EquipmentInstance, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_ulTier);
    MX_MEMBER(declaration, m_eQuality);
    MX_MEMBER(declaration, m_fRandomModifier);
    MX_MEMBER(declaration, m_apAttributes);
    // Looked up once and used for the three members below. All three are cross references, so the
    // destructor does not delete them.
    MXReflectedDataType* variant = GHTypeByName("GHProjectData_EquipmentVariant");
    declaration.Pointer(&GHProjectData_EquipmentInstance::m_ppVariant, "m_ppVariant", variant)
        .With<MXAttribute_XRef>();
    declaration.Pointer(&GHProjectData_EquipmentInstance::m_ppCategory, "m_ppCategory", variant)
        .With<MXAttribute_XRef>();
    declaration.PointerArray(&GHProjectData_EquipmentInstance::m_apModifiers, "m_apModifiers", variant)
        .With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_apNameModifiers);
}

// A weapon owns its three parts. A part that was never set is null, and delete does nothing for
// it.
GHProjectData_EquipmentWeaponInstance::~GHProjectData_EquipmentWeaponInstance()
{
    delete m_pFrame;
    delete m_pEngine;
    delete m_pBarrel;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_EquipmentWeaponInstance, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    // The parts carry no MXAttribute_XRef because the weapon owns them. A part added here also has
    // to be deleted in the destructor.
    MX_MEMBER(declaration, m_pFrame);
    MX_MEMBER(declaration, m_pEngine);
    MX_MEMBER(declaration, m_pBarrel);
    MX_MEMBER(declaration, m_bFavorite);
    MX_MEMBER(declaration, m_bIsPrimaryWeapon);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHEquipmentItemTemplate, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.XRefKeys();
    // The name goes through the builder because it needs its own display attribute, which puts the
    // name after "Item Template : ". That call takes a byte offset, hence MXGetMemberOffset.
    declaration.GetBuilder().AddAttributeMember(
        "m_strName",
        static_cast<uint32_t>(
            MXGetMemberOffset<GHEquipmentItemTemplate>(&GHEquipmentItemTemplate::m_strName)),
        new MXAttribute_DisplayNameFromMember("Item Template : %s"));
    MX_MEMBER(declaration, m_strDescription).With<MXAttribute_MultilineTextboxEditor>();
    MX_MEMBER(declaration, m_eType);
    MXReflectedDataType* variant = GHTypeByName("GHProjectData_EquipmentVariant");
    // The four references share one member type and the same editor attributes, so one loop
    // declares them. The braced list needs pairs of one type; a member of another pointer type has
    // to be declared separately.
    for (auto [member, name] : {std::pair{&GHEquipmentItemTemplate::m_pWeaponCategory, "m_pWeaponCategory"},
                                std::pair{&GHEquipmentItemTemplate::m_pVariant, "m_pVariant"},
                                std::pair{&GHEquipmentItemTemplate::m_pModSlot1, "m_pModSlot1"},
                                std::pair{&GHEquipmentItemTemplate::m_pModSlot2, "m_pModSlot2"}})
        declaration.Pointer(member, name, variant)
            .With<MXAttribute_HideVirtualNode>()
            .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
            .With<MXAttribute_XRef>();
}

// The template's name wins over the prefab's when both are set. With neither, the result is
// "[NONE]", so an empty loot entry still shows something.
std::string GHLootItem::GetDisplayName() const
{
    if (m_pItemTemplate)
        return m_pItemTemplate->m_strName;
    if (m_pPrefab)
        return m_pPrefab->m_strName;
    return "[NONE]";
}

GH_IMPLEMENT_REFLECTED_TYPE(GHLootItem, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    // Loot entries have no name member of their own to show, so the display name is computed from
    // what they refer to.
    declaration.TypeAttribute<MXAttribute_DisplayNameFromDelegate>(&GHLootItemDisplayName);
    MX_MEMBER(declaration, m_fChance);
    MX_MEMBER(declaration, m_fMinDifficulty);
    MX_MEMBER(declaration, m_fMaxDifficulty);
    MX_MEMBER(declaration, m_strNameInterface);
    MX_MEMBER(declaration, m_pItemTemplate)
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_XRef>();
    // Takes the type by name, where the template above relies on MX_MEMBER. The editor attributes
    // are the same, so both references are picked in the same way.
    declaration
        .Pointer(&GHLootItem::m_pPrefab, "m_pPrefab", GHTypeByName("MXProjectData_Core_Raw_ActorPrefab"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_XRef>();
}

// The returned types are not needed; the calls are made for the declarations they set off. A type
// that should be known from the start has to be listed here.
void GHDeclareEquipmentTypes()
{
    GHLootItem::GetReflectedDataType();
    GHProjectData_EquipmentInstance::GetReflectedDataType();
    GHProjectData_EquipmentWeaponInstance::GetReflectedDataType();
    GHEquipmentItemTemplate::GetReflectedDataType();
}
