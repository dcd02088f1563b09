/*
 * Gives the attribute enums their names, declares the equipment attribute and its reference type
 * to the reflection system, and carries attribute effects over into a shot. An attribute's effect
 * ends up as one bit in the shot's mask, and a pattern effect also hands over its shot pattern.
 * Display names fall back from the attribute's own name to the name of its kind, which comes from
 * the first table below. The tables therefore serve the editor text as well as the enum
 * conversion.
 */
#include "projectdata/GHEquipmentAttribute.h"

#include "Foundation/MXError.h"

#include <iterator>

namespace
{
// Names are tied to eGHItemAttributeType by position alone: "dps" is first, "range" third. A name
// put in the middle moves all the later ones, so it must go where the enum has its new value.
// These are also the texts shown for attributes without a name.
constexpr const char* kGHItemAttributeTypeNames[] = {"dps",
                                                     "rate_of_fire",
                                                     "range",
                                                     "precision",
                                                     "recoil",
                                                     "recoil_damping",
                                                     "force",
                                                     "projectile_speed",
                                                     "projectile_size",
                                                     "projectile_pattern",
                                                     "projectile_effect",
                                                     "projectile_type",
                                                     "durability",
                                                     "force_value",
                                                     "overdrive_mode",
                                                     "shot_pause",
                                                     "armor_ability",
                                                     "shot_slow",
                                                     "inertia_carry",
                                                     "charspeed_mod",
                                                     "charhealth_mod",
                                                     "stability",
                                                     "ammo_max",
                                                     "ammo_regen",
                                                     "proc_recharge_cap",
                                                     "proc_recharge_tick_rate",
                                                     "proc_recharge_tick_value",
                                                     "gravity_mod",
                                                     "weapon_health_modifier",
                                                     "weapon_ammo_manual_regen",
                                                     "weapon_ammo_manual_regen_modifier",
                                                     "weapon_charge_projectile_speed",
                                                     "weapon_charge_projectile_size",
                                                     "weapon_charge_DPS",
                                                     "weapon_charge_range",
                                                     "weapon_health_add"};
// Compares the lengths only. A wrong order still compiles and gives attributes each other's names.
static_assert(std::size(kGHItemAttributeTypeNames) == ITEMATTRIBUTE_COUNT);

// In the order of eQVNArmorAbility, with the entry for no ability first.
constexpr const char* kGHArmorAbilityNames[] = {
    "armor_abil_none",         "armor_abil_hardened", "armor_abil_mercurial", "armor_abil_ghostly",
    "armor_abil_supercharged", "armor_abil_wrathful", "armor_abil_shockwave", "armor_abil_reflect",
    "armor_abil_flight",       "armor_abil_dash"};
static_assert(std::size(kGHArmorAbilityNames) == ARMORABILITY_COUNT);

constexpr const char* kGHItemCategoryNames[] = {"base", "variant", "mod"};
static_assert(std::size(kGHItemCategoryNames) == ITEMCATEGORY_COUNT);

// Belongs to eQVNItemType, which is a different enum from the eGHItemType used for item templates.
// The two lists have different names and orders, so a value of one must not be looked up in the
// other.
constexpr const char* kGHQVNItemTypeNames[] = {
    "none",          "item_frame",  "item_armor",   "item_engine",    "item_barrel",
    "item_magazine", "item_helmet", "item_greaves", "item_gauntlets", "item_arc_connector"};
static_assert(std::size(kGHQVNItemTypeNames) == QVNITEMTYPE_COUNT);

constexpr const char* kGHItemTypeIconNames[] = {"spread", "daravudu", "canon",
                                                "missle", "laser",    "elemental"};
static_assert(std::size(kGHItemTypeIconNames) == ITEMTYPEICON_COUNT);

// "none" comes first; the order has to follow ePatternOverrideType like the tables above.
constexpr const char* kGHPatternOverrideNames[] = {"none", "add", "override",
                                                   "override_projectile_firedelay"};
static_assert(std::size(kGHPatternOverrideNames) == PATTERNOVERRIDE_COUNT);
} // namespace

// This and the Declare functions after it pair one enum with one table. A mismatched pair would
// still compile, because the helper accepts any of the arrays.
void MXEnumDeclaration<eGHItemAttributeType>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHItemAttributeTypeNames);
}

void MXEnumDeclaration<eQVNArmorAbility>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHArmorAbilityNames);
}

void MXEnumDeclaration<eQVNItemCategory>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHItemCategoryNames);
}

void MXEnumDeclaration<eQVNItemType>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHQVNItemTypeNames);
}

void MXEnumDeclaration<eGHItemTypeIcon>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHItemTypeIconNames);
}

void MXEnumDeclaration<ePatternOverrideType>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHPatternOverrideNames);
}

// Takes a plain integer, so a value outside the enum is allowed and simply gives false. A new
// effect does not count as a proc effect until it is added here.
bool GHIsProcEffect(int32_t effect)
{
    return effect == PROJECTILEEFFECT_INCENDIARY || effect == PROJECTILEEFFECT_EXPLOSIVE ||
           effect == PROJECTILEEFFECT_SHOCKING || effect == PROJECTILEEFFECT_SLOWING ||
           effect == PROJECTILEEFFECT_PATTERN;
}

// Sets one bit per effect: effect 3 turns a mask of 1 into 9. Setting the same bit again changes
// nothing.
void GHSetEffectBit(uint32_t& mask, int32_t effect)
{
    // Keeps negative and too large values away from the shift, where they would be undefined
    // behaviour. The mask has 32 bits, so PROJECTILEEFFECT_COUNT must not grow beyond 32.
    if (effect >= 0 && effect < PROJECTILEEFFECT_COUNT)
        mask |= 1u << effect;
}

// Adds to the shot and never clears it, so it can be called once for each attribute. Two
// attributes with the pattern effect set the same bit but add two patterns, which is why the
// patterns are kept in a list beside the mask.
void GHAddShotEffect(GHWorld_ProjectileShotInfo& shot, const GHEquipmentAttribute& attribute)
{
    GHSetEffectBit(shot.m_ulEffectMask, attribute.m_eEffect);
    if (attribute.m_eEffect == PROJECTILEEFFECT_PATTERN)
        shot.m_apProcShotPatterns.push_back(attribute.m_pPattern);
}

// Has the signature of a display name delegate, so the attribute arrives untyped. The type is
// compared before the cast because the cast itself checks nothing.
void GHEquipmentAttribute::GetDisplayName(std::string& out, const MXReflectedDataType* type,
                                          const void* attribute)
{
    // Only the exact type passes; an attribute type derived from this one is refused as well. A
    // null type is printed as "null" rather than being dereferenced.
    if (type != GetReflectedDataType())
        MXFatal("Display name of an equipment attribute asked for type '%s'",
                type ? type->GetName() : "null");
    out.clear();
    const auto* self = static_cast<const GHEquipmentAttribute*>(attribute);
    // "[UNNAMED]" marks an attribute that was given no name. Any other text is used as it is, even
    // an empty one.
    if (self->m_strName != "[UNNAMED]")
    {
        out = self->m_strName;
        return;
    }
    const MXEnumConverter<eGHItemAttributeType>& kinds = MXEnumConverter<eGHItemAttributeType>::Get();
    // Read as a signed number so that a negative kind is seen before the cast to unsigned. Kind 2
    // gives "range", while -1 or a number past the last name gives "[ERROR]" instead of an index
    // outside the table.
    const int32_t kind = self->m_eType;
    out = kind < 0 || static_cast<uint32_t>(kind) >= kinds.GetNumStrings()
              ? "[ERROR]"
              : kinds.GetString(static_cast<uint32_t>(kind));
}

// A network type: item instances in pickup bids and run data copy attributes whole.
GH_IMPLEMENT_REFLECTED_TYPE(GHEquipmentAttribute, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    // Lets the editor show an attribute under the name worked out by GetDisplayName rather than
    // the bare m_strName.
    declaration.TypeAttribute<MXAttribute_DisplayNameFromDelegate>(&GHEquipmentAttribute::GetDisplayName);
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_fValue);
    MX_MEMBER(declaration, m_fSecondValue);
    MX_MEMBER(declaration, m_eProjectileType);
    MX_MEMBER(declaration, m_eType);
    MX_MEMBER(declaration, m_eEffect);
    MX_MEMBER(declaration, m_eForceClass);
    MX_MEMBER(declaration, m_eOverdriveMode);
    MX_MEMBER(declaration, m_eArmorAbility);
    // The pattern is an asset that the attribute refers to, so it is declared as a reference with
    // its type given by name, unlike the plain values above.
    GHDeclareAssetReference(declaration, &GHEquipmentAttribute::m_pPattern, "m_pPattern",
                            "GHProjectData_ShotPattern");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHEquipmentAttribute_Ref, declaration)
{
    // Holds nothing but a reference to an attribute defined elsewhere. Its display name is built
    // from that member, with "Attribute Ref : " in front to tell it from the attribute itself.
    GHDeclareAssetReference(declaration, &GHEquipmentAttribute_Ref::m_pAttribute, "m_pAttribute",
                            "GHEquipmentAttribute")
        .With<MXAttribute_DisplayNameFromMember>("Attribute Ref : %s");
}
