// The fields the player data reads of equipment attributes and meta upgrades. Both records belong to the
// project data and the player data only knows them by name, so their fields are read through their
// reflected declarations; the member names are the save format and cannot drift.
#pragma once

#include "projectdata/GHEquipment.h"

#include <cstdint>
#include <string>

class GHEquipmentAttribute;
class GHProjectData_MetaUpgrade;
class GHProjectData_ShotPattern;

// Attribute kinds the shot, modifier and equipment-stat computations ask for.
enum eGHAttributeKind : int32_t
{
    GHATTRIBUTE_DPS = 0,
    GHATTRIBUTE_RATE_OF_FIRE = 1,
    GHATTRIBUTE_RANGE = 2,
    GHATTRIBUTE_PRECISION = 3,
    GHATTRIBUTE_RECOIL = 4,
    GHATTRIBUTE_RECOIL_DAMPING = 5,
    GHATTRIBUTE_FORCE = 6,
    GHATTRIBUTE_PROJECTILE_SPEED = 7,
    GHATTRIBUTE_PROJECTILE_SIZE = 8,
    GHATTRIBUTE_PROJECTILE_PATTERN = 9,
    GHATTRIBUTE_PROJECTILE_EFFECT = 10,
    GHATTRIBUTE_PROJECTILE_TYPE = 11,
    GHATTRIBUTE_FORCE_VALUE = 13,
    GHATTRIBUTE_OVERDRIVE_MODE = 14,
    GHATTRIBUTE_SHOT_PAUSE = 15,
    GHATTRIBUTE_ARMOR_ABILITY = 16,
    GHATTRIBUTE_SHOT_SLOW = 17,
    GHATTRIBUTE_INERTIA_CARRY = 18,
    GHATTRIBUTE_CHARSPEED_MOD = 19,
    GHATTRIBUTE_CHARHEALTH_MOD = 20,
    GHATTRIBUTE_STABILITY = 21,
    GHATTRIBUTE_AMMO_MAX = 22,
    GHATTRIBUTE_AMMO_REGEN = 23,
    GHATTRIBUTE_PROC_RECHARGE_CAP = 24,
    GHATTRIBUTE_PROC_RECHARGE_TICK_RATE = 25,
    GHATTRIBUTE_PROC_RECHARGE_TICK_VALUE = 26,
    GHATTRIBUTE_GRAVITY_MOD = 27,
    GHATTRIBUTE_WEAPON_HEALTH_MODIFIER = 28,
    GHATTRIBUTE_AMMO_MANUAL_REGEN = 29,
    GHATTRIBUTE_AMMO_MANUAL_REGEN_MODIFIER = 30,
    GHATTRIBUTE_CHARGE_PROJECTILE_SPEED = 31,
    GHATTRIBUTE_CHARGE_PROJECTILE_SIZE = 32,
    GHATTRIBUTE_CHARGE_DPS = 33,
    GHATTRIBUTE_CHARGE_RANGE = 34,
    GHATTRIBUTE_WEAPON_HEALTH_ADD = 35,
};

struct tGHAttributeFields
{
    int32_t m_eType = GHATTRIBUTE_DPS;
    float m_fValue = 0.0f;
    float m_fSecondValue = 0.0f;
    int32_t m_eProjectileType = 0;
    int32_t m_eEffect = 0;
    int32_t m_eForceClass = 0;
    int32_t m_eOverdriveMode = 0;
    int32_t m_eArmorAbility = 0;
    GHProjectData_ShotPattern* m_pPattern = nullptr; // not owned
};

// The fields of one attribute; a null attribute reads as all defaults.
tGHAttributeFields GHReadAttributeFields(const GHEquipmentAttribute* attribute);

// Visits the fields of every attribute of an item, instance by instance; a null item has none.
template <typename F> void GHForEachItemAttribute(const GHProjectData_EquipmentInstance* item, F&& visit)
{
    if (!item)
        return;
    for (const GHProjectData_EquipmentAttributeInstance* instance : item->m_apAttributes)
        if (instance)
            for (const GHEquipmentAttribute* attribute : instance->m_apAttributes)
                if (attribute)
                    visit(GHReadAttributeFields(attribute));
}

// Proc effects reach a shot only through the proc setup: incendiary, explosive, shocking, slowing, pattern.
bool GHIsProcEffect(int32_t effect);

// A meta upgrade's stack limit in one run.
uint32_t GHMetaUpgradeMaxPicks(const GHProjectData_MetaUpgrade* upgrade);
// The pattern override kind of its embedded primary-weapon part.
int32_t GHMetaUpgradePatternOverride(const GHProjectData_MetaUpgrade* upgrade);
// Its name, and its story text (empty for a plain upgrade).
std::string GHMetaUpgradeName(const GHProjectData_MetaUpgrade* upgrade);
std::string GHMetaUpgradeStory(const GHProjectData_MetaUpgrade* upgrade);
