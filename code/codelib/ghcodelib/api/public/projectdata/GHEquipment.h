// Equipment the player owns and the records that make it: item instances (weapon parts, armour,
// ammunition, backer flags), assembled weapons, the effective attributes of an item, item templates and
// loot entries. Instances travel in profiles, run data and pickup bids, so every record that a bid can
// carry is a network type, the attribute instances included.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Reflection/MXArray.h"
#include "codelib/GHReflection.h"

#include <cstdint>
#include <string>
#include <vector>

class GHEquipmentAttribute;
class GHProjectData_EquipmentVariant;
class MXProjectData_Core_Raw_ActorPrefab;

enum eGHItemType : int32_t
{
    ITEMTYPE_WEAPON_FRAME = 0,
    ITEMTYPE_WEAPON_ENGINE = 1,
    ITEMTYPE_WEAPON_BARREL = 2,
    ITEMTYPE_ARMOR_1_HELMET = 3,
    ITEMTYPE_ARMOR_2_GAUNTLETS = 4,
    ITEMTYPE_ARMOR_3_CHESTPLATE = 5,
    ITEMTYPE_ARMOR_4_GREAVES = 6,
    ITEMTYPE_AMMO = 7,
    ITEMTYPE_RESERVED = 8,
    ITEMTYPE_RESERVED_2 = 9,
    ITEMTYPE_INTERNAL_WEAPON_CATEGORY = 10,
    ITEMTYPE_INTERNAL_BASE_ARMOR = 11,
    ITEMTYPE_INTERNAL_BASE_FRAME = 12,
    ITEMTYPE_INTERNAL_BASE_ENGINE = 13,
    ITEMTYPE_INTERNAL_BASE_BARREL = 14,
    ITEMTYPE_INTERNAL_MOD_FRAME = 15,
    ITEMTYPE_INTERNAL_MOD_ENGINE = 16,
    ITEMTYPE_INTERNAL_MOD_BARREL = 17,
    ITEMTYPE_INTERNAL_MOD_MAGAZINE = 18,
    ITEMTYPE_WEAPON_MAGAZINE = 19,
    ITEMTYPE_INTERNAL_ARMOR_CATEGORY = 20,
    ITEMTYPE_BACKER_FLAG = 21,
    ITEMTYPE_COUNT = 22,
};
template <> struct MXEnumDeclaration<eGHItemType>
{
    static constexpr int32_t kCount = ITEMTYPE_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

enum eGHItemQuality : int32_t
{
    ITEMQUALITY_COMMON = 0,
    ITEMQUALITY_UNCOMMON = 1,
    ITEMQUALITY_RARE = 2,
    ITEMQUALITY_EXCEPTIONAL = 3,
    ITEMQUALITY_LEGENDARY = 4,
    ITEMQUALITY_COUNT = 5,
};
template <> struct MXEnumDeclaration<eGHItemQuality>
{
    static constexpr int32_t kCount = ITEMQUALITY_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// One effective attribute of an item: whole copies of the attribute records that make it up.
struct GHProjectData_EquipmentAttributeInstance
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_EquipmentAttributeInstance)
    GHProjectData_EquipmentAttributeInstance() = default;
    GHProjectData_EquipmentAttributeInstance(const GHProjectData_EquipmentAttributeInstance&) = delete;
    GHProjectData_EquipmentAttributeInstance&
    operator=(const GHProjectData_EquipmentAttributeInstance&) = delete;
    ~GHProjectData_EquipmentAttributeInstance();

    MXArray<GHEquipmentAttribute*> m_apAttributes; // owned
    float m_fValue = 0.0f;                         // drawn in [0, 1] when the instance is built
};

// One item the player owns.
struct GHProjectData_EquipmentInstance
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_EquipmentInstance)
    GHProjectData_EquipmentInstance() = default;
    GHProjectData_EquipmentInstance(const GHProjectData_EquipmentInstance&) = delete;
    GHProjectData_EquipmentInstance& operator=(const GHProjectData_EquipmentInstance&) = delete;
    ~GHProjectData_EquipmentInstance();

    uint32_t m_ulTier = 0;
    eGHItemQuality m_eQuality = ITEMQUALITY_COMMON;
    float m_fRandomModifier = 1.0f;
    MXArray<GHProjectData_EquipmentAttributeInstance*> m_apAttributes; // owned
    GHProjectData_EquipmentVariant* m_ppVariant = nullptr;             // not owned
    GHProjectData_EquipmentVariant* m_ppCategory = nullptr;            // not owned
    MXArray<GHProjectData_EquipmentVariant*> m_apModifiers;            // not owned
    MXArray<std::string> m_apNameModifiers;
    std::string m_strCustomName; // replaces the built display name when set; never saved

    // The attributes anew from the variant, the category (merged only for frames and chest plates) and
    // each distinct mod; the value rolls are new.
    void RebuildAttributes(eGHItemType itemType);
    // Every attribute of the kind held by the item scales (or adds to) the value.
    void MultiplyAttributeValue(float& value, int32_t kind) const;
    void AddAttributeValue(float& value, int32_t kind) const;
    GHProjectData_EquipmentAttributeInstance* FindOverdriveModeAttribute() const;
    // Prefixes, mod names, category or variant name and the item type's word, localised; computed once.
    const std::string& GetDisplayName();
    // The mods' keywords, ", " apart, each followed by its projectile effects' values.
    std::string GetModifierKeywords() const;
};

// An assembled weapon of three parts.
struct GHProjectData_EquipmentWeaponInstance
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_EquipmentWeaponInstance)
    GHProjectData_EquipmentWeaponInstance() = default;
    GHProjectData_EquipmentWeaponInstance(const GHProjectData_EquipmentWeaponInstance&) = delete;
    GHProjectData_EquipmentWeaponInstance& operator=(const GHProjectData_EquipmentWeaponInstance&) = delete;
    ~GHProjectData_EquipmentWeaponInstance();

    GHProjectData_EquipmentInstance* m_pFrame = nullptr;  // owned
    GHProjectData_EquipmentInstance* m_pEngine = nullptr; // owned
    GHProjectData_EquipmentInstance* m_pBarrel = nullptr; // owned
    bool m_bFavorite = false;
    bool m_bIsPrimaryWeapon = true;

    // The frame's category name and its mods' names joined by " + "; `keys` gets their keys.
    std::string GetDisplayName(std::vector<std::string>& keys) const;
    // The first mod icon of the frame; `curse` tells whether the last mod looked at is a curse.
    void GetModifierIcon(std::string& icon, bool& curse) const;
};

// A project resource describing an item to be made.
class GHEquipmentItemTemplate : public MXXRefObject<GHEquipmentItemTemplate>
{
    MX_DECLARE_REFLECTED_TYPE(GHEquipmentItemTemplate)
    std::string m_strName = "[UNNAMED]";
    std::string m_strDescription;
    eGHItemType m_eType = ITEMTYPE_WEAPON_FRAME;                 // the project data always supplies it
    GHProjectData_EquipmentVariant* m_pWeaponCategory = nullptr; // not owned
    GHProjectData_EquipmentVariant* m_pVariant = nullptr;        // not owned
    GHProjectData_EquipmentVariant* m_pModSlot1 = nullptr;       // not owned
    GHProjectData_EquipmentVariant* m_pModSlot2 = nullptr;       // not owned
};

// One entry of a loot table: an item template or an actor prefab, with its chance and difficulty window.
struct GHLootItem
{
    MX_DECLARE_REFLECTED_TYPE(GHLootItem)
    float m_fChance = 0.0f;
    float m_fMinDifficulty = 0.0f; // the project data always supplies both bounds
    float m_fMaxDifficulty = 0.0f;
    std::string m_strNameInterface;
    GHEquipmentItemTemplate* m_pItemTemplate = nullptr;      // not owned
    MXProjectData_Core_Raw_ActorPrefab* m_pPrefab = nullptr; // not owned

    // The template's name, else the prefab's, else "[NONE]".
    std::string GetDisplayName() const;
};

// Every registered variant, in registration order.
std::vector<GHProjectData_EquipmentVariant*> GHGetRegisteredVariants();
// A variant of the type that may be a random reward, drawn from the program-wide generator (every eligible
// variant weighs the same); null when none qualifies.
GHProjectData_EquipmentVariant* GHPickRandomVariantOfType(eGHItemType type);
// An attribute instance holding copies of the non-null attributes, in argument order, with a value drawn
// in [0, 1).
GHProjectData_EquipmentAttributeInstance* GHCreateAttributeInstance(const GHEquipmentAttribute* a,
                                                                    const GHEquipmentAttribute* b,
                                                                    const GHEquipmentAttribute* c,
                                                                    const GHEquipmentAttribute* d);
// A new item rolled from the template at the quality (the caller owns it): its variant (the template's or
// a random one of its type), an attribute per kind from the variant and its category in kind order, the
// base armour's durability for armour, and one mod per quality step up to two. Null without a template, a
// variant, or a base variant of the template's kind with attribute sets.
GHProjectData_EquipmentInstance* GHCreateEquipmentInstance(const GHEquipmentItemTemplate* itemTemplate,
                                                           eGHItemQuality quality);

// Declares the equipment types as the game session's constructor does.
void GHDeclareEquipmentTypes();
