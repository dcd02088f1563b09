/*
 * Keeps the players' run data consistent and derives the values that one shot of a weapon carries.
 * Each player slot owns a run, and SetRunData swaps it, frees the old one and stamps the slot
 * index into the new one. Loaded data passes through RepairAfterLoad, so that no slot is left
 * without a run. The auto-save is a clone of slot 0 with difficulty, gold and drop counts:
 * PrepareAutoSave writes it and RestoreFromAutoSave lays it over freshly reset runs. Perk records
 * are found by class name and remembered in a cache that is checked before use.
 */
#include "GHItemAttributes.h"
#include "playerdata/GHPlayerDataTypes.h"

#include "Foundation/MXError.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformServices.h"
#include "Platform/MXPlatformUser.h"
#include "Reflection/MXReflectionInterface.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "projectdata/GHShotPattern.h"
#include "projectdata/GHUnlockables.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHGameSession.h"
#include "world/GHWorldNetworkRecords.h"

#include <algorithm>
#include <utility>

namespace
{
// One numeric value of a shot: where it starts, the attribute kind that feeds it and how it combines.
struct tGHShotValue
{
    // A pointer to member lets ComputeShotInfo fill these fields of the record in one loop instead
    // of one block of code per value.
    float GHWorld_ProjectileShotInfo::*m_pField;
    // This is the neutral value of the combining rule: 1 for products, because a product started
    // at 0 would stay 0, and 0 for sums. A row that switches m_bMultiply needs its start switched
    // too.
    float m_fStart;
    eGHItemAttributeType m_eKind;
    bool m_bMultiply;
};

// Each row writes only its own field. The size category, the speed and the health modifier are
// limited or corrected after the loop in ComputeShotInfo, so the results here are not final for
// those three.
constexpr tGHShotValue kGHShotValues[] = {
    {&GHWorld_ProjectileShotInfo::m_fShotsPerSecond, 1.0f, ITEMATTRIBUTE_RATE_OF_FIRE, true},
    {&GHWorld_ProjectileShotInfo::m_fDamagePerShot, 1.0f, ITEMATTRIBUTE_DPS, true},
    {&GHWorld_ProjectileShotInfo::m_fRange, 1.0f, ITEMATTRIBUTE_RANGE, true},
    {&GHWorld_ProjectileShotInfo::m_fShotPause, 0.0f, ITEMATTRIBUTE_SHOT_PAUSE, false},
    {&GHWorld_ProjectileShotInfo::m_fStability, 1.0f, ITEMATTRIBUTE_STABILITY, true},
    {&GHWorld_ProjectileShotInfo::m_fShotSlow, 0.0f, ITEMATTRIBUTE_SHOT_SLOW, false},
    {&GHWorld_ProjectileShotInfo::m_fInertiaCarry, 0.0f, ITEMATTRIBUTE_INERTIA_CARRY, false},
    {&GHWorld_ProjectileShotInfo::m_fPrecision, 0.0f, ITEMATTRIBUTE_PRECISION, false},
    {&GHWorld_ProjectileShotInfo::m_fRecoil, 1.0f, ITEMATTRIBUTE_RECOIL, true},
    {&GHWorld_ProjectileShotInfo::m_fRecoilDampening, 1.0f, ITEMATTRIBUTE_RECOIL_DAMPING, true},
    {&GHWorld_ProjectileShotInfo::m_fForceValue, 1.0f, ITEMATTRIBUTE_FORCE_VALUE, true},
    {&GHWorld_ProjectileShotInfo::m_fGravityMod, 1.0f, ITEMATTRIBUTE_GRAVITY_MOD, true},
    {&GHWorld_ProjectileShotInfo::m_fHealthModifier, 1.0f, ITEMATTRIBUTE_WEAPON_HEALTH_MODIFIER, true},
    {&GHWorld_ProjectileShotInfo::m_fAmmoRegenManualMultiplier, 1.0f,
     ITEMATTRIBUTE_WEAPON_AMMO_MANUAL_REGEN_MODIFIER, true},
    {&GHWorld_ProjectileShotInfo::m_fSpeed, 1.0f, ITEMATTRIBUTE_PROJECTILE_SPEED, true},
    {&GHWorld_ProjectileShotInfo::m_fShotSizeCategory, 0.0f, ITEMATTRIBUTE_PROJECTILE_SIZE, false},
    {&GHWorld_ProjectileShotInfo::m_fAmmoMax, 1.0f, ITEMATTRIBUTE_AMMO_MAX, true},
    {&GHWorld_ProjectileShotInfo::m_fAmmoRegen, 1.0f, ITEMATTRIBUTE_AMMO_REGEN, true},
    {&GHWorld_ProjectileShotInfo::m_fProcReadiness_RechargeCap, 1.0f, ITEMATTRIBUTE_PROC_RECHARGE_CAP, true},
    {&GHWorld_ProjectileShotInfo::m_fProcReadiness_RechargeTickRate, 1.0f,
     ITEMATTRIBUTE_PROC_RECHARGE_TICK_RATE, true},
    {&GHWorld_ProjectileShotInfo::m_fProcReadiness_RechargeTickValue, 1.0f,
     ITEMATTRIBUTE_PROC_RECHARGE_TICK_VALUE, true},
};

// The charge values an attribute of kinds 31-34 adds to, and their tick limits.
struct tGHChargeValue
{
    eGHItemAttributeType m_eKind;
    float GHWorld_ProjectileShotInfo::*m_pValue;
    float GHWorld_ProjectileShotInfo::*m_pMaxTicks;
};

constexpr tGHChargeValue kGHChargeValues[] = {
    {ITEMATTRIBUTE_WEAPON_CHARGE_PROJECTILE_SPEED, &GHWorld_ProjectileShotInfo::m_fChargeProjectileSpeed,
     &GHWorld_ProjectileShotInfo::m_fChargeProjectileSpeedMaxTicks},
    {ITEMATTRIBUTE_WEAPON_CHARGE_PROJECTILE_SIZE, &GHWorld_ProjectileShotInfo::m_fChargeProjectileSize,
     &GHWorld_ProjectileShotInfo::m_fChargeProjectileSizeMaxTicks},
    {ITEMATTRIBUTE_WEAPON_CHARGE_DPS, &GHWorld_ProjectileShotInfo::m_fChargeDPS,
     &GHWorld_ProjectileShotInfo::m_fChargeDPSMaxTicks},
    {ITEMATTRIBUTE_WEAPON_CHARGE_RANGE, &GHWorld_ProjectileShotInfo::m_fChargeRange,
     &GHWorld_ProjectileShotInfo::m_fChargeRangeMaxTicks},
};

// The part walk of the shot: what the frame, engine and barrel select, in that order.
void GHApplyShotPartAttributes(GHWorld_ProjectileShotInfo& info, const GHProjectData_EquipmentInstance* part)
{
    // A selection such as the force class is overwritten, so the last part that names one wins: if
    // frame and barrel both name a projectile type, the barrel's stays. The charge values and the
    // manual regeneration value add up over the parts instead.
    GHForEachItemAttribute(part,
                           [&info](const GHEquipmentAttribute& attribute)
                           {
                               switch (attribute.m_eType)
                               {
                               case ITEMATTRIBUTE_FORCE:
                                   info.m_eForceClass = attribute.m_eForceClass;
                                   break;
                               case ITEMATTRIBUTE_PROJECTILE_TYPE:
                                   info.m_eType = attribute.m_eProjectileType;
                                   break;
                               case ITEMATTRIBUTE_OVERDRIVE_MODE:
                                   info.m_eOverdriveMode = attribute.m_eOverdriveMode;
                                   break;
                               case ITEMATTRIBUTE_PROJECTILE_PATTERN:
                                   info.m_pShotPattern = attribute.m_pPattern;
                                   break;
                               case ITEMATTRIBUTE_PROJECTILE_EFFECT:
                                   // An effect that GHIsProcEffect accepts is kept out of the
                                   // mask, so naming it on a part does not switch it on for the
                                   // shot at this step.
                                   if (!GHIsProcEffect(attribute.m_eEffect))
                                       GHSetEffectBit(info.m_ulEffectMask, attribute.m_eEffect);
                                   break;
                               case ITEMATTRIBUTE_WEAPON_AMMO_MANUAL_REGEN:
                                   info.m_fAmmoRegenManualAddValue += attribute.m_fSecondValue;
                                   break;
                               default:
                                   // The first value feeds the charge and the second its tick
                                   // limit. Two parts giving 0.2 with 3 ticks and 0.1 with 2 ticks
                                   // add 0.3 and 5 to what the record held. A kind without a row
                                   // in the table changes nothing.
                                   for (const tGHChargeValue& charge : kGHChargeValues)
                                       if (charge.m_eKind == attribute.m_eType)
                                       {
                                           info.*charge.m_pValue += attribute.m_fValue;
                                           info.*charge.m_pMaxTicks += attribute.m_fSecondValue;
                                       }
                                   break;
                               }
                           });
}

GHGameSession* GHPlayerDataSession()
{
    return GHGameSession::GetInstance();
}

// Only the host keeps an auto-save; without a session the program plays alone.
void GHRequireAutoSaveHost(const char* text)
{
    // Index 0 is the host. The text goes through a %s format, so a percent sign in it would be
    // printed and not read as a format directive.
    const GHGameSession* session = GHPlayerDataSession();
    if (session && session->GetLocalPlayerIndex() != 0)
        MXFatal("%s", text);
}

// The caller owns the copy: it ends up in a player slot or in m_pSavedRundata, and both are
// deleted later. Null in gives null out, so an empty slot can be passed without a test.
GHPlayerRunData* GHCloneRunData(const GHPlayerRunData* run)
{
    if (!run)
        return nullptr;
    return static_cast<GHPlayerRunData*>(
        MXReflectionInterface::GetInstance()->Clone(run, GHPlayerRunData::GetReflectedDataType()));
}
} // namespace

// Rebuilds elementMask from nothing and also edits effectMask. With the incendiary and piercing
// bits set, elementMask gets the fire and pierce bits, while effectMask keeps incendiary and loses
// piercing. A caller that still needs the full effect mask has to copy it first, as
// ComputeShotInfo does.
void GHElementMaskFromEffectMask(uint32_t& elementMask, uint32_t& effectMask)
{
    struct tGHEffectElement
    {
        eProjectileEffect m_eEffect;
        uint32_t m_ulElement;
        // False moves the effect: its bit leaves the effect mask and lives on only as an element
        // bit. True leaves it set in both masks.
        bool m_bKeepEffect;
    };
    static constexpr tGHEffectElement kElements[] = {
        {PROJECTILEEFFECT_INCENDIARY, GH_ELEMENT_FIRE, true},
        {PROJECTILEEFFECT_SHOCKING, GH_ELEMENT_LIGHTNING, true},
        {PROJECTILEEFFECT_SLOWING, GH_ELEMENT_GOOP, true},
        {PROJECTILEEFFECT_PATTERN, 10, true},
        {PROJECTILEEFFECT_PIERCING, GH_ELEMENT_PROC_PIERCE, false},
        {PROJECTILEEFFECT_BOUNCING, GH_ELEMENT_PROC_BOUNCE, false},
        {PROJECTILEEFFECT_EXPLOSIVE, GH_ELEMENT_PROC_EXPLODE, false},
    };
    elementMask = 0;
    for (const tGHEffectElement& entry : kElements)
    {
        const uint32_t effectBit = 1u << entry.m_eEffect;
        if (!(effectMask & effectBit))
            continue;
        elementMask |= 1u << entry.m_ulElement;
        if (!entry.m_bKeepEffect)
            effectMask &= ~effectBit;
    }
}

// The need grows in a straight line with the level and never starts at nothing: with a base of 100
// and a factor of 0.5, level 0 needs 100 and level 3 needs 300 * 0.5 + 100 = 250. Without a
// configuration the answer is 0.
uint32_t GHPlayerCharacterPerks::GetXPForLevel(uint32_t levels)
{
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    if (!config || !config->m_pPlayer)
        return 0;
    const GHProjectData_ConfigPlayer& player = *config->m_pPlayer;
    // The product wraps at 32 bits before it becomes a float, as the curve's data was tuned with.
    const uint32_t product = levels * player.m_uiBaseXP;
    const float need =
        static_cast<float>(product) * player.m_fPlayerXPFactor + static_cast<float>(player.m_uiBaseXP);
    // Converting a float outside the 32-bit range to an integer is undefined, so both ends are
    // caught first. 4294967040 is the largest float below 2 to the power of 32; from there on the
    // result is the integer maximum.
    return need <= 0.0f ? 0u : need >= 4294967040.0f ? UINT32_MAX : static_cast<uint32_t>(need);
}

// Every slot leaves here with a run. A loaded run is taken out of its slot by std::exchange before
// SetRunData gets it back; otherwise SetRunData would delete the very object it is about to store.
void GHPlayerData::RepairAfterLoad()
{
    // Upgrades and perks address players by the run's own index.
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
        SetRunData(slot, m_ppRunData[slot] ? std::exchange(m_ppRunData[slot], nullptr) : new GHPlayerRunData);
    if (m_ulLeaderPlayerIndex >= kPlayerSlots)
    {
        MXWarning("Saved leader player index %u out of range; slot 0 leads", m_ulLeaderPlayerIndex);
        m_ulLeaderPlayerIndex = 0;
    }
    // Past the last step the next one would wrap round to step 0 and the tutorial would start over.
    if (m_uiTutorialIndex > kMaxTutorialIndex)
    {
        MXWarning("Saved tutorial index %u out of range; every tutorial step counts as unlocked",
                  m_uiTutorialIndex);
        m_uiTutorialIndex = kMaxTutorialIndex;
    }
    // A restore without its run would be fatal: such an auto-save is no auto-save.
    if (m_bHasProgressSaved && !m_pSavedRundata)
    {
        MXWarning("The saved run in progress is missing; the auto-save is dropped");
        m_bHasProgressSaved = false;
    }
    if (!m_pInventoryData)
        m_pInventoryData = new GHPlayerInventoryData;
    if (!m_pUnlockables)
        m_pUnlockables = new GHPlayerUnlockableData;
    if (!m_pBossData)
        m_pBossData = new GHPlayerBossData;
    // Null entries have to go before the loop further down, which calls RepairAfterLoad on each
    // record without a test. The perk cache notices the change by itself through its serial check.
    m_apCharacterPerks.erase(std::remove(m_apCharacterPerks.begin(), m_apCharacterPerks.end(), nullptr),
                             m_apCharacterPerks.end());
    m_apSavedDroppedUpgrades.erase(
        std::remove(m_apSavedDroppedUpgrades.begin(), m_apSavedDroppedUpgrades.end(), nullptr),
        m_apSavedDroppedUpgrades.end());
    m_pUnlockables->RepairAfterLoad();
    for (GHPlayerCharacterPerks* perks : m_apCharacterPerks)
        perks->RepairAfterLoad();
    // The highest ceiling is not among the declared members of GHPlayerData, so it starts again
    // from the loaded one.
    m_iHighestDifficultyMax = m_iDifficultyMax;
}

// The inventory pass is optional, while the weapons held by the runs are rebuilt on each call.
// Item lists are indexed by item type, so the index doubles as the type to rebuild for; weapon
// parts get theirs from the member that holds them.
void GHPlayerData::RebuildItemAttributes(bool includeInventory)
{
    if (includeInventory && m_pInventoryData)
        for (auto* lists :
             {&m_pInventoryData->m_apInventoryItems, &m_pInventoryData->m_apInventoryItemsUnsaved})
            for (int32_t type = 0; type < ITEMTYPE_COUNT; ++type)
                for (GHProjectData_EquipmentInstance* item : (*lists)[type])
                    if (item)
                        item->RebuildAttributes(static_cast<eGHItemType>(type));
    auto rebuildWeapon = [](GHProjectData_EquipmentWeaponInstance* weapon)
    {
        if (!weapon)
            return;
        if (weapon->m_pBarrel)
            weapon->m_pBarrel->RebuildAttributes(ITEMTYPE_WEAPON_BARREL);
        if (weapon->m_pFrame)
            weapon->m_pFrame->RebuildAttributes(ITEMTYPE_WEAPON_FRAME);
        if (weapon->m_pEngine)
            weapon->m_pEngine->RebuildAttributes(ITEMTYPE_WEAPON_ENGINE);
    };
    for (GHPlayerRunData* run : m_ppRunData)
        if (run)
        {
            rebuildWeapon(run->m_pWeapon);
            rebuildWeapon(run->m_pSecondaryWeapon);
        }
}

// Builds the record in a fixed order: numeric values, selections by the weapon parts, effects of
// the run, perks, and last the chestplate's overdrive. It returns false for a slot out of range,
// an empty slot, a weapon lacking a part or a run without a chestplate, and info then holds the
// plain defaults. A null weapon is fatal.
bool GHPlayerData::ComputeShotInfo(GHWorld_ProjectileShotInfo& info, uint32_t slot,
                                   const GHProjectData_EquipmentWeaponInstance* weapon)
{
    // The record's defaults rather than zeros: a caller that ignores the answer must not divide by zero.
    info = GHWorld_ProjectileShotInfo();
    if (!weapon)
        MXFatal("GHPlayerData::ComputeShotInfo called without a valid weapon");
    const GHPlayerRunData* run = slot < kPlayerSlots ? m_ppRunData[slot] : nullptr;
    if (!run || !weapon->m_pFrame || !weapon->m_pEngine || !weapon->m_pBarrel)
        return false;
    const GHProjectData_EquipmentInstance* chestplate =
        run->m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_3_CHESTPLATE];
    if (!chestplate)
        return false;

    info.m_uiPlayerIndex = slot;
    info.m_ulEffectMask = 0;
    info.m_apProcShotPatterns.clear();
    info.m_uiShotUpgradeMask = 0;
    info.m_bIsPrimaryWeapon = weapon->m_bIsPrimaryWeapon;

    for (const tGHShotValue& value : kGHShotValues)
    {
        float& field = info.*value.m_pField;
        field = value.m_fStart;
        // Of the three parts only the frame is read directly here. The run's modifiers get the
        // whole weapon and work on top of the frame's result, by the same rule, product or sum, as
        // the row asks for.
        GHCombineItemAttributes(weapon->m_pFrame, value.m_eKind, value.m_bMultiply, field);
        if (value.m_bMultiply)
            run->ApplyMultiplicativeModifiers(field, value.m_eKind, weapon);
        else
            run->ApplyAdditiveModifiers(field, value.m_eKind, weapon);
    }
    // A negative product marks a weapon whose health cannot be repaired.
    if (info.m_fHealthModifier < 0.0f)
        info.m_fHealthModifier = -1.0f;

    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    const GHProjectData_ConfigProjectile* projectile = config ? config->m_pProjectile : nullptr;
    if (projectile)
    {
        // The lower limit is applied before the upper one, so the upper one wins should the two
        // ever cross. Without a projectile configuration the size stays as combined.
        info.m_fShotSizeCategory =
            std::max(info.m_fShotSizeCategory, static_cast<float>(projectile->m_iMinSizeCategory));
        info.m_fShotSizeCategory =
            std::min(info.m_fShotSizeCategory, static_cast<float>(projectile->m_iMaxSizeCategory));
    }

    info.m_ulEffectMask = 0;
    info.m_eOverdriveMode = OD_NONE;
    for (const GHProjectData_EquipmentInstance* part :
         {weapon->m_pFrame, weapon->m_pEngine, weapon->m_pBarrel})
        GHApplyShotPartAttributes(info, part);

    run->SetupShotEffects(info, false, false);
    info.m_bHasProcableShotEffects = run->HasProcableShotEffects(info.m_bIsPrimaryWeapon);
    // The copy is taken before the next call, because that call removes the piercing, bouncing and
    // explosive bits from m_ulEffectMask.
    info.m_ulInitialEffectMask = info.m_ulEffectMask;
    GHElementMaskFromEffectMask(info.m_ulElementMask, info.m_ulEffectMask);
    // The count follows the pattern, so it is read after the parts have chosen one; a pattern with
    // 5 elements gives 5 projectiles. Without a pattern the count already in the record stays.
    if (info.m_pShotPattern)
        info.m_uiNumProjectiles = static_cast<uint32_t>(info.m_pShotPattern->m_apElements.size());
    if (projectile)
        info.m_fSpeed = std::min(info.m_fSpeed, projectile->m_fMaxProjectileSpeed);
    info.m_bOrdinary = true;
    // Firestarter, harbinger and bullet master ride with each shot; a run without a class holds none.
    if (run->m_pClass)
    {
        // The class is passed explicitly and is known to be set, so the fatal branch of
        // GetCharacterPerks cannot be reached from here. The loop uses perk ids as array indices
        // and needs the ids between the two named ones to be consecutive.
        const GHPlayerCharacterPerks* perks = GetCharacterPerks(slot, run->m_pClass);
        for (int32_t id = GHPERK_FIRESTARTER; id <= GHPERK_BULLET_MASTER; ++id)
            info.m_pfShooterPerkMod[id] =
                perks->GetPerkValue(GHProjectData_Perk::FindById(static_cast<eGHPerk>(id)), false);
    }
    info.m_fPerkDmgMod = 1.0f;
    info.m_fPerkRangeMod = 1.0f;
    info.m_fPerkRofMod = 1.0f;

    // The chestplate's overdrive: the first attribute instance that names one decides.
    for (const GHProjectData_EquipmentAttributeInstance* instance : chestplate->m_apAttributes)
    {
        if (!instance)
            continue;
        const auto& attributes = instance->m_apAttributes;
        // An instance without an overdrive attribute does not count as the deciding one, so the
        // search goes on to the next.
        if (std::none_of(attributes.begin(), attributes.end(),
                         [](const GHEquipmentAttribute* attribute)
                         { return attribute && attribute->m_eType == ITEMATTRIBUTE_OVERDRIVE_MODE; }))
            continue;
        // Inside the deciding instance the last mode other than OD_NONE wins, and it replaces what
        // the weapon parts selected. If it holds only OD_NONE, the mode of the parts stays, and
        // later instances are still not looked at.
        for (const GHEquipmentAttribute* attribute : attributes)
            if (attribute && attribute->m_eOverdriveMode != OD_NONE)
                info.m_eOverdriveMode = attribute->m_eOverdriveMode;
        break;
    }
    return true;
}

// Steps unlock strictly in order, one at a time. With m_uiTutorialIndex at 4, asking for 5
// succeeds and makes 5 pending in the session; from then on 6 is refused and 5 is confirmed again.
// The index itself is not advanced here. Without a session nothing is remembered, and the answer
// depends on the index alone.
bool GHPlayerData::CheckTutorialUnlock(uint32_t index)
{
    if (index > kMaxTutorialIndex)
    {
        MXWarning("Unsupported tutorial index: %d", static_cast<int32_t>(index));
        return false;
    }
    GHGameSession* session = GHPlayerDataSession();
    if (session && session->IsTutorialUnlockPending())
        return static_cast<int32_t>(index) == session->GetPendingTutorialStep();
    if (index != m_uiTutorialIndex + 1)
        return false;
    if (session)
        session->SetPendingTutorialUnlock(static_cast<int32_t>(index));
    return true;
}

// A run in the slot is asked for its class; the selected class counts only when the slot has no
// run. If that yields nothing, or the slot is out of range, the local player's run decides.
// GetCharacterPerks searches in the same order, so true here means it will find a class for the
// same slot.
bool GHPlayerData::HasCharacterClass(uint32_t slot) const
{
    if (slot < kPlayerSlots && (m_ppRunData[slot] ? m_ppRunData[slot]->m_pClass : m_pSelectedHeroClass))
        return true;
    const GHGameSession* session = GHPlayerDataSession();
    // Without a session the index is set just past the last slot, which makes the range test below
    // skip the fallback.
    const uint32_t local = session ? session->GetLocalPlayerIndex() : kPlayerSlots;
    return local < kPlayerSlots && m_ppRunData[local] && m_ppRunData[local]->m_pClass;
}

bool GHPlayerData::HasLocalCharacterClass() const
{
    const GHGameSession* session = GHPlayerDataSession();
    return HasCharacterClass(session ? session->GetLocalPlayerIndex() : 0);
}

// Returns the perk record of a class and creates an empty one on first request, so the result is
// not null. The record belongs to m_apCharacterPerks and must not be deleted by the caller.
// Finding no class at all is fatal; HasCharacterClass can be asked beforehand.
GHPlayerCharacterPerks* GHPlayerData::GetCharacterPerks(uint32_t slot,
                                                        const GHProjectData_HeroClass* heroClass)
{
    if (!heroClass && slot < kPlayerSlots)
        heroClass = m_ppRunData[slot] ? m_ppRunData[slot]->m_pClass : m_pSelectedHeroClass;
    if (!heroClass)
    {
        const GHGameSession* session = GHPlayerDataSession();
        const uint32_t local = session ? session->GetLocalPlayerIndex() : kPlayerSlots;
        if (local < kPlayerSlots && m_ppRunData[local])
            heroClass = m_ppRunData[local]->m_pClass;
    }
    if (!heroClass)
        MXFatal("No character class found - cannot return any character perks instance");
    // The cache holds raw pointers into m_apCharacterPerks, so it must be checked before the
    // lookup: after a record was removed or replaced, a remembered pointer could lead to freed
    // memory.
    if (!ClassRecordsStillValid())
        ForgetClassRecords();
    for (const tClassRecord& known : m_aClassRecords)
        if (known.m_pClass == heroClass)
            return known.m_pRecord;
    GHPlayerCharacterPerks* found = nullptr;
    // Records are matched by name, since that is what the record stores, while the cache above
    // compares class pointers and spares this string search on later calls.
    for (GHPlayerCharacterPerks* perks : m_apCharacterPerks)
        if (perks && perks->m_strCharacterName == heroClass->m_strName)
        {
            found = perks;
            break;
        }
    if (!found)
    {
        found = new GHPlayerCharacterPerks;
        found->m_strCharacterName = heroClass->m_strName;
        m_apCharacterPerks.push_back(found);
        // The serial snapshot has to include the new record. Without this the next call would see
        // one record more than serials and throw the cache away, including the entry added below.
        ForgetClassRecords();
    }
    m_aClassRecords.push_back({heroClass, found});
    return found;
}

// Compares the number of records and then each serial in order, so a removal, an insertion or a
// swap is noticed. Serials are used because a new record can be placed at the address of a deleted
// one, which a comparison of pointers would miss.
bool GHPlayerData::ClassRecordsStillValid() const
{
    const std::size_t count = static_cast<std::size_t>(m_apCharacterPerks.end() - m_apCharacterPerks.begin());
    if (count != m_aClassRecordSerials.size())
        return false;
    for (std::size_t i = 0; i < count; ++i)
    {
        const GHPlayerCharacterPerks* perks = m_apCharacterPerks[i];
        if ((perks ? perks->GetInstanceSerial() : 0) != m_aClassRecordSerials[i])
            return false;
    }
    return true;
}

void GHPlayerData::ForgetClassRecords()
{
    m_aClassRecords.clear();
    m_aClassRecordSerials.clear();
    for (const GHPlayerCharacterPerks* perks : m_apCharacterPerks)
        m_aClassRecordSerials.push_back(perks ? perks->GetInstanceSerial() : 0);
}

// Takes ownership of run and deletes the one in the slot, so any pointer to the old run is dead
// afterwards. Passing the run that already sits in the slot would store a deleted object. Null
// empties the slot.
void GHPlayerData::SetRunData(uint32_t slot, GHPlayerRunData* run)
{
    MXCheck(slot < kPlayerSlots, "Run data slot %u out of range", slot);
    delete m_ppRunData[slot];
    m_ppRunData[slot] = run;
    if (run)
        run->m_ulPlayerIndex = slot;
}

// Counts one more drop of this upgrade, adding a pair on the first. Null is ignored, which lets
// RegisterDroppedPrefab pass on the result for a prefab that carries no upgrade.
void GHPlayerData::RegisterDroppedUpgrade(GHProjectData_MetaUpgrade* upgrade)
{
    if (!upgrade)
        return;
    for (auto& [dropped, count] : m_DroppedUpgradeCounts)
        if (dropped == upgrade)
        {
            ++count;
            return;
        }
    m_DroppedUpgradeCounts.emplace_back(upgrade, 1u);
}

uint32_t GHPlayerData::GetDroppedUpgradeCount(const GHProjectData_MetaUpgrade* upgrade) const
{
    for (const auto& [dropped, count] : m_DroppedUpgradeCounts)
        if (dropped == upgrade)
            return count;
    return 0;
}

GHProjectData_MetaUpgrade*
GHPlayerData::GetMetaUpgradeOfPrefab(const MXProjectData_Core_Raw_ActorPrefab* prefab)
{
    return GHGetPrefabMetaUpgrade(prefab);
}

void GHPlayerData::RegisterDroppedPrefab(const MXProjectData_Core_Raw_ActorPrefab* prefab)
{
    // Such a pickup is counted when a player takes it, not when it drops.
    const tGHItemPickupInfo own = GHGetItemPickupInfo(prefab);
    if (own.m_pMetaUpgrade && own.m_bOnlyDroppedWhenPickedUp)
        return;
    RegisterDroppedUpgrade(GetMetaUpgradeOfPrefab(prefab));
}

// A limit of 0 means no limit. With a limit of 2 the answer turns true once two drops have been
// registered. A prefab without an upgrade is never limited.
bool GHPlayerData::IsUpgradeDropLimitReached(const MXProjectData_Core_Raw_ActorPrefab* prefab) const
{
    const GHProjectData_MetaUpgrade* upgrade = GetMetaUpgradeOfPrefab(prefab);
    return upgrade && upgrade->m_uiMaxDropCount != 0 &&
           GetDroppedUpgradeCount(upgrade) >= upgrade->m_uiMaxDropCount;
}

// Replaces the run in every slot but carries the class over; a slot without a class draws a random
// one. The selected hero class, the difficulty range and the drop counts are reset as well, so a
// caller that needs any of them must read them first or set them again afterwards.
void GHPlayerData::ResetRunData()
{
    m_iDifficultyMin = 0;
    m_iDifficultyMax = 1;
    m_pSelectedHeroClass = nullptr;
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
    {
        // The class is read before SetRunData deletes the old run that holds it.
        GHProjectData_HeroClass* heroClass = m_ppRunData[slot] ? m_ppRunData[slot]->m_pClass : nullptr;
        auto* run = new GHPlayerRunData;
        SetRunData(slot, run);
        if (heroClass)
        {
            run->m_pClass = heroClass;
            run->AddClassFreeUpgrades();
        }
        else
            run->PickRandomClass(*this);
        if (config && config->m_pDifficulty)
        {
            m_iDifficultyMin = config->m_pDifficulty->m_iStartingDifficultyFloor;
            m_iDifficultyMax = config->m_pDifficulty->m_iStartingDifficultyCeiling;
        }
        // The starting gold is signed in the class data. A negative value is raised to 0 first,
        // because the cast would turn -1 into 4294967295 gold.
        if (config && run->m_pClass)
            run->m_iGold = static_cast<uint32_t>(std::max(run->m_pClass->m_iStartingGold, 0));
        run->CreateInstances();
    }
    m_DroppedUpgradeCounts.clear();
}

// The first save after a cleared one also starts a fresh run for every slot; later saves only
// record the current state. Only slot 0 is copied, with its gold, the difficulty range and the
// drop counts beside it.
void GHPlayerData::PrepareAutoSave(bool missionCompleted)
{
    GHRequireAutoSaveHost("Auto save feature available only for the host player");
    m_eAutoSaveMissionStatus =
        missionCompleted ? AUTOSAVEMISSIONSTATUS_COMPLETED : AUTOSAVEMISSIONSTATUS_STARTED;
    if (!m_bHasProgressSaved)
    {
        // This choice must come before ResetRunData, which sets m_pSelectedHeroClass to null.
        // Storing the class in the run of slot 0 carries it through the reset.
        GHProjectData_HeroClass* heroClass = m_pSelectedHeroClass
                                                 ? m_pSelectedHeroClass
                                                 : (m_ppRunData[0] ? m_ppRunData[0]->m_pClass : nullptr);
        m_strSavedHeroClass = heroClass ? heroClass->m_strName : std::string();
        if (!m_ppRunData[0])
            SetRunData(0, new GHPlayerRunData);
        // The new run of slot 0 keeps the class it holds.
        m_ppRunData[0]->m_pClass = heroClass;
        ResetRunData();
    }
    delete m_pSavedRundata;
    // A clone is stored rather than the live run, so play after this point does not alter the
    // save, and the two can be deleted independently.
    m_pSavedRundata = GHCloneRunData(m_ppRunData[0]);
    m_uiSavedGold = m_ppRunData[0] ? m_ppRunData[0]->m_iGold : 0;
    m_iSavedDifficultyMin = m_iDifficultyMin;
    m_iSavedDifficultyMax = m_iDifficultyMax;
    m_bHasProgressSaved = true;
    m_apSavedDroppedUpgrades.clear();
    // Counts are written as repeated entries: an upgrade dropped three times appears three times
    // in the list. RestoreFromAutoSave registers each entry once and arrives at 3 again.
    for (const auto& [upgrade, count] : m_DroppedUpgradeCounts)
        for (uint32_t i = 0; i < count; ++i)
            m_apSavedDroppedUpgrades.push_back(upgrade);
}

// Only the host may call this, and only with a saved run; anything else is fatal. The save itself
// is left in place, so the same state can be restored again until ClearAutoSave or the next
// PrepareAutoSave.
void GHPlayerData::RestoreFromAutoSave()
{
    GHRequireAutoSaveHost("Auto save feature available only for the host player.");
    if (!m_pSavedRundata)
        MXFatal("AutoSave: Illegal call to RestoreFromAutoSave, no data to restore");
    GHGameSession* session = GHPlayerDataSession();
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    MXPlatformServiceUser* users = services ? services->GetUserService() : nullptr;
    MXPlatform_Player* primary = users ? users->GetFirstActivePlayer() : nullptr;
    if (session && primary && primary->GetActiveController())
        session->AddUIPlayerByPlatformController(primary->GetActiveController());
    // The reset comes first because it overwrites the runs, the difficulty and the drop counts.
    // Restoring any of these before it would lose them again.
    ResetRunData();
    SetRunData(0, GHCloneRunData(m_pSavedRundata));
    m_iDifficultyMin = m_iSavedDifficultyMin;
    m_iDifficultyMax = m_iSavedDifficultyMax;
    // The highest ceiling is only ever raised here: with 6 reached and 4 saved it stays 6.
    m_iHighestDifficultyMax = std::max(m_iHighestDifficultyMax, m_iSavedDifficultyMax);
    m_DroppedUpgradeCounts.clear();
    for (GHProjectData_MetaUpgrade* upgrade : m_apSavedDroppedUpgrades)
        RegisterDroppedUpgrade(upgrade);
}

void GHPlayerData::ClearAutoSave()
{
    delete m_pSavedRundata;
    // The pointer must be null after the delete, since RestoreFromAutoSave takes any other value
    // for a run to restore and PrepareAutoSave deletes whatever it finds here.
    m_pSavedRundata = nullptr;
    m_bHasProgressSaved = false;
    m_uiSavedGold = 0;
    m_uiSavedRandomSeed = 0;
    m_eAutoSaveMissionStatus = AUTOSAVEMISSIONSTATUS_STARTED;
    m_strSavedHeroClass.clear();
    m_apSavedDroppedUpgrades.clear();
    m_iSavedDifficultyMin = 1;
    m_iSavedDifficultyMax = 1;
}
