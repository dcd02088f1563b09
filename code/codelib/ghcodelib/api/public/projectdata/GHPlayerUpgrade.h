// The upgrade interface: every kind of upgrade (minor, hero major, primary- and secondary-weapon major)
// folds into a weapon's attribute values, the hero's equipment stats and a weapon's shot effects through
// the same operations, so the caller never asks which kind it holds. A meta upgrade embeds one of each
// kind; a run holds one entry per stack of a meta upgrade.
#pragma once

#include "Foundation/MXTypedObject.h"
#include "TypeManager/MXObjectFactory.h"
#include "projectdata/GHEquipmentAttribute.h"

#include <cstdint>
#include <string>

class GHProjectData_EquipmentVariant;
class GHProjectData_ShotPattern;
struct GHProjectData_EquipmentWeaponInstance;
struct GHWorld_ProjectileShotInfo;

// The hero's equipment stat block, filled by the player data from the run's upgrades and applied by the
// hero. A new block holds the values no upgrade has touched.
struct GHEquipmentStats
{
    GHEquipmentStats();

    float m_fHealthMultiplier = 1.0f;
    float m_fHealthBonus = 0.0f;
    float m_fRunSpeedMultiplier = 1.0f;
    float m_fGhostingDurationMultiplier = 1.0f;
    float m_fCooldownMultiplier = 1.0f;
    float m_fHealingMultiplier = 1.0f;
    bool m_abArmorAbilities[ARMORABILITY_COUNT] = {};
    uint32_t m_ulJumpJetJumps = 0;
    bool m_bHoverBoots = false;
    float m_fHoverBootsDuration = 0.0f;
    bool m_bDiveSlam = false;
    GHProjectData_ShotPattern* m_pDiveSlamPattern = nullptr; // not owned
    float m_fDiveSlamHoverDuration = 0.0f;
    GHProjectData_ShotPattern* m_pWrathfulBlastPattern = nullptr; // not owned; the configuration's at first
    uint32_t m_ulOrbitalShields = 0;
    float m_fOrbitalShieldSpawnTime = 0.0f;
    bool m_bFireWalk = false;
    float m_fFireWalkDuration = 0.0f;
    float m_fFireWalkHazardSpawnTime = 0.0f;
};

class GHPlayerUpgrade : public MXTypedObject
{
    MX_DECLARE_TYPE(GHPlayerUpgrade)
    ~GHPlayerUpgrade() override = default;

    virtual const std::string& GetName() const = 0;
    virtual const std::string& GetDescription() const = 0;
    virtual const std::string& GetIcon() const = 0;
    virtual uint32_t GetMaxStackSize() const = 0;
    virtual uint32_t GetRandomWeight() const = 0;
    // `value`'s meaning is fixed by no caller; the minor evaluates its conditions, the others do nothing.
    virtual void EvaluateConditions(float value, uint32_t playerIndex) = 0;
    // `value` is the weapon's current value of `attribute`; a null weapon asks for no weapon in particular.
    virtual void ModifyAttributeMultiplicative(uint32_t playerIndex, uint32_t stacks, float& value,
                                               eGHItemAttributeType attribute,
                                               const GHProjectData_EquipmentWeaponInstance* weapon) = 0;
    virtual void ModifyAttributeAdditive(uint32_t playerIndex, uint32_t stacks, float& value,
                                         eGHItemAttributeType attribute,
                                         const GHProjectData_EquipmentWeaponInstance* weapon) = 0;
    virtual void ApplyEquipmentStats(uint32_t playerIndex, uint32_t stacks, GHEquipmentStats& stats) = 0;
    // Adds the proc effects when `proc` is set, the others when it is not.
    virtual void AddShotEffects(uint32_t playerIndex, uint32_t stacks, GHWorld_ProjectileShotInfo& shot,
                                bool proc) = 0;
    virtual bool HasProcShotEffects(bool primaryWeapon) = 0;
    // `primaryWeapon`: the category is the primary weapon's (true) or the secondary weapon's (false).
    virtual bool IsWeaponCategoryExcluded(const GHProjectData_EquipmentVariant* category,
                                          bool primaryWeapon) = 0;
};
