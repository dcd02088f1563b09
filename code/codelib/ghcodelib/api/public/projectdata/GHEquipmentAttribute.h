// The item vocabulary (attribute kinds, armour abilities, item categories, weapon symbols, pattern
// overrides) and the equipment attribute: one typed modifier that variants, hero classes and weapon
// upgrades hold, and that item instances copy whole (so it travels in pickup bids).
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "codelib/GHReflection.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "world/GHWorldNetworkRecords.h"

#include <cstdint>
#include <string>

class GHProjectData_ShotPattern;

enum eGHItemAttributeType : int32_t
{
    ITEMATTRIBUTE_DPS = 0,
    ITEMATTRIBUTE_RATE_OF_FIRE,
    ITEMATTRIBUTE_RANGE,
    ITEMATTRIBUTE_PRECISION,
    ITEMATTRIBUTE_RECOIL,
    ITEMATTRIBUTE_RECOIL_DAMPING,
    ITEMATTRIBUTE_FORCE,
    ITEMATTRIBUTE_PROJECTILE_SPEED,
    ITEMATTRIBUTE_PROJECTILE_SIZE,
    ITEMATTRIBUTE_PROJECTILE_PATTERN,
    ITEMATTRIBUTE_PROJECTILE_EFFECT,
    ITEMATTRIBUTE_PROJECTILE_TYPE,
    ITEMATTRIBUTE_DURABILITY,
    ITEMATTRIBUTE_FORCE_VALUE,
    ITEMATTRIBUTE_OVERDRIVE_MODE,
    ITEMATTRIBUTE_SHOT_PAUSE,
    ITEMATTRIBUTE_ARMOR_ABILITY,
    ITEMATTRIBUTE_SHOT_SLOW,
    ITEMATTRIBUTE_INERTIA_CARRY,
    ITEMATTRIBUTE_CHARSPEED_MOD,
    ITEMATTRIBUTE_CHARHEALTH_MOD,
    ITEMATTRIBUTE_STABILITY,
    ITEMATTRIBUTE_AMMO_MAX,
    ITEMATTRIBUTE_AMMO_REGEN,
    ITEMATTRIBUTE_PROC_RECHARGE_CAP,
    ITEMATTRIBUTE_PROC_RECHARGE_TICK_RATE,
    ITEMATTRIBUTE_PROC_RECHARGE_TICK_VALUE,
    ITEMATTRIBUTE_GRAVITY_MOD,
    ITEMATTRIBUTE_WEAPON_HEALTH_MODIFIER,
    ITEMATTRIBUTE_WEAPON_AMMO_MANUAL_REGEN,
    ITEMATTRIBUTE_WEAPON_AMMO_MANUAL_REGEN_MODIFIER,
    ITEMATTRIBUTE_WEAPON_CHARGE_PROJECTILE_SPEED,
    ITEMATTRIBUTE_WEAPON_CHARGE_PROJECTILE_SIZE,
    ITEMATTRIBUTE_WEAPON_CHARGE_DPS,
    ITEMATTRIBUTE_WEAPON_CHARGE_RANGE,
    ITEMATTRIBUTE_WEAPON_HEALTH_ADD,
    ITEMATTRIBUTE_COUNT,
};
template <> struct MXEnumDeclaration<eGHItemAttributeType>
{
    static constexpr int32_t kCount = ITEMATTRIBUTE_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

enum eQVNArmorAbility : int32_t
{
    ARMORABILITY_NONE = 0,
    ARMORABILITY_HARDENED,
    ARMORABILITY_MERCURIAL,
    ARMORABILITY_GHOSTLY,
    ARMORABILITY_SUPERCHARGED,
    ARMORABILITY_WRATHFUL,
    ARMORABILITY_SHOCKWAVE,
    ARMORABILITY_REFLECT,
    ARMORABILITY_FLIGHT,
    ARMORABILITY_DASH,
    ARMORABILITY_COUNT,
};
template <> struct MXEnumDeclaration<eQVNArmorAbility>
{
    static constexpr int32_t kCount = ARMORABILITY_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

enum eQVNItemCategory : int32_t
{
    ITEMCATEGORY_BASE = 0,
    ITEMCATEGORY_VARIANT,
    ITEMCATEGORY_MOD,
    ITEMCATEGORY_COUNT,
};
template <> struct MXEnumDeclaration<eQVNItemCategory>
{
    static constexpr int32_t kCount = ITEMCATEGORY_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

enum eQVNItemType : int32_t
{
    QVNITEMTYPE_NONE = 0,
    QVNITEMTYPE_FRAME,
    QVNITEMTYPE_ARMOR,
    QVNITEMTYPE_ENGINE,
    QVNITEMTYPE_BARREL,
    QVNITEMTYPE_MAGAZINE,
    QVNITEMTYPE_HELMET,
    QVNITEMTYPE_GREAVES,
    QVNITEMTYPE_GAUNTLETS,
    QVNITEMTYPE_ARC_CONNECTOR,
    QVNITEMTYPE_COUNT,
};
template <> struct MXEnumDeclaration<eQVNItemType>
{
    static constexpr int32_t kCount = QVNITEMTYPE_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// The weapon symbol the interface shows for a variant.
enum eGHItemTypeIcon : int32_t
{
    ITEMTYPEICON_SPREAD = 0,
    ITEMTYPEICON_DARAVUDU,
    ITEMTYPEICON_CANON,
    ITEMTYPEICON_MISSLE,
    ITEMTYPEICON_LASER,
    ITEMTYPEICON_ELEMENTAL,
    ITEMTYPEICON_COUNT,
};
template <> struct MXEnumDeclaration<eGHItemTypeIcon>
{
    static constexpr int32_t kCount = ITEMTYPEICON_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

enum ePatternOverrideType : int32_t
{
    PATTERNOVERRIDE_NONE = 0,
    PATTERNOVERRIDE_ADD,
    PATTERNOVERRIDE_OVERRIDE,
    PATTERNOVERRIDE_OVERRIDE_PROJECTILE_FIREDELAY,
    PATTERNOVERRIDE_COUNT,
};
template <> struct MXEnumDeclaration<ePatternOverrideType>
{
    static constexpr int32_t kCount = PATTERNOVERRIDE_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// Effects that fire with a chance ("procs") rather than on every shot.
bool GHIsProcEffect(int32_t effect);
// Sets the effect's bit in a shot's effect mask; values outside the effect table name no bit and are
// ignored, since data can hold any number there.
void GHSetEffectBit(uint32_t& mask, int32_t effect);

class GHEquipmentAttribute
{
    MX_DECLARE_REFLECTED_TYPE(GHEquipmentAttribute)
    GHEquipmentAttribute() = default;
    GHEquipmentAttribute(const GHEquipmentAttribute&) = delete;
    GHEquipmentAttribute& operator=(const GHEquipmentAttribute&) = delete;

    std::string m_strName = "[UNNAMED]";
    float m_fValue = 0.0f;
    float m_fSecondValue = 0.0f;
    eProjectileType m_eProjectileType = PROJECTILETYPE_NONE;
    eGHItemAttributeType m_eType = ITEMATTRIBUTE_DPS;
    eProjectileEffect m_eEffect = PROJECTILEEFFECT_EMPTY;
    eGHForceClass m_eForceClass = GH_FORCECLASS_0;
    eQVNOverdriveMode m_eOverdriveMode = OD_NONE;
    eQVNArmorAbility m_eArmorAbility = ARMORABILITY_NONE;
    GHProjectData_ShotPattern* m_pPattern = nullptr; // not owned

    // The editor's name of an attribute: its kind's name while it is "[UNNAMED]", else its own name.
    // `type` is what the caller believes the object is; anything but this type is a broken contract.
    static void GetDisplayName(std::string& out, const MXReflectedDataType* type, const void* attribute);
};

// Adds a "projectile_effect" attribute's effect to a shot: its bit, and for a pattern effect its pattern
// among the shot's proc patterns.
void GHAddShotEffect(GHWorld_ProjectileShotInfo& shot, const GHEquipmentAttribute& attribute);

struct GHEquipmentAttribute_Ref
{
    MX_DECLARE_REFLECTED_TYPE(GHEquipmentAttribute_Ref)
    GHEquipmentAttribute* m_pAttribute = nullptr; // not owned
    float m_fAdditionalPropertyChance = 0.0f;
};
