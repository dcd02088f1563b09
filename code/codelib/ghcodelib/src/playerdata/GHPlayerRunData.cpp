/*
 * Builds and queries the state of one run: the hero class, the weapons and armour made for it, the
 * upgrades picked, gold and perk records. A class has to be in m_pClass before CreateInstances can
 * turn its templates into equipment. Upgrades are kept as a flat list of pointers in which repeats
 * mean stacks, and the stat and shot queries regroup that list on each call instead of caching
 * totals. Those queries share one order: weapon parts where they apply, then class attributes,
 * then upgrade stacks folded with m_ulPlayerIndex.
 */
#include "GHItemAttributes.h"
#include "playerdata/GHPlayerDataTypes.h"

#include "Foundation/MXError.h"
#include "Interface/MXInterfaceInternalization.h"
#include "Reflection/MXReflectionInterface.h"
#include "codelib/GHFormatDescriptionNumber.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHGameSession.h"
#include "world/GHWorldNetworkRecords.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace
{
constexpr const char* kGHStartingClassWord = "Daravudu";

// Requires all three parts, so callers can walk frame, engine and barrel without checking each
// one. Also accepts a null weapon, which counts as incomplete.
bool GHIsCompleteWeapon(const GHProjectData_EquipmentWeaponInstance* weapon)
{
    return weapon && weapon->m_pFrame && weapon->m_pEngine && weapon->m_pBarrel;
}

// A frame attribute kind of the weapon the hero carries, combined from 1 (factors) or 0 (addends), then
// with the class and the upgrades.
float GHCarriedFrameValue(const GHPlayerRunData& run, eGHItemAttributeType kind, bool multiply)
{
    // While the secondary weapon lives its frame replaces the primary one's.
    const GHProjectData_EquipmentWeaponInstance* weapon =
        run.m_fSecondWeaponHealth > 0.0f && run.m_pSecondaryWeapon ? run.m_pSecondaryWeapon : run.m_pWeapon;
    // Starts at the neutral element, so a missing weapon or frame adds nothing and the result
    // comes from class and upgrades alone.
    float value = multiply ? 1.0f : 0.0f;
    GHCombineItemAttributes(weapon ? weapon->m_pFrame : nullptr, kind, multiply, value);
    // Passes a null weapon to the modifiers: the result describes the hero, not a particular
    // weapon.
    if (multiply)
        run.ApplyMultiplicativeModifiers(value, kind, nullptr);
    else
        run.ApplyAdditiveModifiers(value, kind, nullptr);
    return value;
}
} // namespace

// Sets m_pClass from the first source that has an answer: the configured starting class, then the
// unlocked classes. The configured class is taken without asking whether the profile has unlocked
// it.
void GHPlayerRunData::PickRandomClass(const GHPlayerData& playerData)
{
    if (!playerData.m_pUnlockables)
        MXWarning("Player Run Data requires the Player Unlockable Data.");
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    if (config && config->m_pPlayer && config->m_pPlayer->m_pStartingClass)
    {
        m_pClass = config->m_pPlayer->m_pStartingClass;
        return;
    }
    std::vector<GHProjectData_HeroClass*> classes;
    if (playerData.m_pUnlockables)
        playerData.m_pUnlockables->GetHeroClasses(classes);
    // With no unlocked class m_pClass becomes null, a state the rest of the run data copes with:
    // CreateInstances then builds nothing and AddClassFreeUpgrades returns at once.
    if (classes.empty())
    {
        m_pClass = nullptr;
        return;
    }
    // The match is case-sensitive and may sit anywhere in the name; the first class in list order
    // that contains the word wins. m_pClass is written only on a match, so without one it keeps
    // its earlier value.
    for (GHProjectData_HeroClass* heroClass : classes)
        if (heroClass->m_strName.size() >= std::strlen(kGHStartingClassWord) &&
            heroClass->m_strName.find(kGHStartingClassWord) != std::string::npos)
        {
            m_pClass = heroClass;
            return;
        }
}

// Deletes both weapons and each equipped item. Every pointer is nulled after its delete, so a
// second call is harmless and CreateInstances can begin with this one. m_pTemporaryWeapon is not
// touched here.
void GHPlayerRunData::DestroyInstances()
{
    delete m_pWeapon;
    m_pWeapon = nullptr;
    delete m_pSecondaryWeapon;
    m_pSecondaryWeapon = nullptr;
    // Iterates by reference to the pointer, so the null lands in the array itself and not in a
    // copy.
    for (GHProjectData_EquipmentInstance*& item : m_ppEquippedArmorAndAmmo)
    {
        delete item;
        item = nullptr;
    }
}

namespace
{
// Where a part of an item type goes on a weapon; null for the types a weapon has no place for.
GHProjectData_EquipmentInstance** GHWeaponPartSlot(GHProjectData_EquipmentWeaponInstance& weapon,
                                                   eGHItemType type)
{
    switch (type)
    {
    case ITEMTYPE_WEAPON_FRAME:
        return &weapon.m_pFrame;
    case ITEMTYPE_WEAPON_ENGINE:
        return &weapon.m_pEngine;
    case ITEMTYPE_WEAPON_BARREL:
        return &weapon.m_pBarrel;
    default:
        return nullptr;
    }
}

// Each template's item at the quality goes where `slotOf` puts its variant's type; items with no place are
// dropped.
template <typename SlotOf>
void GHCreateFromTemplates(const MXArray<GHProjectData_ItemTemplateRef*>& references, eGHItemQuality quality,
                           SlotOf slotOf)
{
    // When two templates yield the same type, the later one wins. With frames A then B, A is
    // stored first, then deleted when B takes the slot.
    for (const GHProjectData_ItemTemplateRef* reference : references)
    {
        if (!reference || !reference->m_pTemplate)
            continue;
        GHProjectData_EquipmentInstance* item = GHCreateEquipmentInstance(reference->m_pTemplate, quality);
        if (!item)
        {
            MXWarning("Failed to create weapon part instance from template (%s)",
                      reference->m_pTemplate->m_strName.c_str());
            continue;
        }
        // The slot follows the variant of the created item, not anything read from the template,
        // so the item has to exist before its place is known. An item without a variant has no
        // place either.
        GHProjectData_EquipmentInstance** slot =
            item->m_ppVariant ? slotOf(item->m_ppVariant->m_eType) : nullptr;
        if (!slot)
        {
            delete item;
            continue;
        }
        // The slot owns its item, so the old one is released before being overwritten. Deleting
        // null is allowed, which covers an empty slot.
        delete *slot;
        *slot = item;
    }
}
} // namespace

// Rebuilds all equipment from m_pClass. The old instances go first, before the class is checked,
// so a call without a class leaves the run with no weapons or armour rather than those of an
// earlier class.
void GHPlayerRunData::CreateInstances()
{
    DestroyInstances();
    if (!m_pClass)
    {
        MXWarning("Cannot create weapon and armor instances without a valid hero class.");
        return;
    }
    // Both weapon shells must exist before the templates are handled, because the slot lambdas
    // below dereference them.
    m_pWeapon = new GHProjectData_EquipmentWeaponInstance;
    m_pWeapon->m_bIsPrimaryWeapon = true;
    m_pSecondaryWeapon = new GHProjectData_EquipmentWeaponInstance;
    m_pSecondaryWeapon->m_bIsPrimaryWeapon = false;
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    const eGHItemQuality quality =
        config && config->m_pPlayer ? config->m_pPlayer->m_eStartingItemQuality : ITEMQUALITY_COMMON;

    // The secondary weapon accepts weapon parts only; any other item type in its template list
    // gets a null slot and is deleted.
    GHCreateFromTemplates(m_pClass->m_apSecondaryWeaponTemplate, quality,
                          [this](eGHItemType type) { return GHWeaponPartSlot(*m_pSecondaryWeapon, type); });
    GHCreateFromTemplates(m_pClass->m_apTemplateReferences, quality,
                          [this](eGHItemType type) -> GHProjectData_EquipmentInstance**
                          {
                              // Weapon parts are tried first; what is left may be armour or ammo,
                              // stored at the index given by its type value. The backer flag is
                              // tested by itself beside the helmet-to-ammo range. Other types get
                              // null, which keeps them from indexing the array.
                              if (GHProjectData_EquipmentInstance** part = GHWeaponPartSlot(*m_pWeapon, type))
                                  return part;
                              const bool equipped =
                                  (type >= ITEMTYPE_ARMOR_1_HELMET && type <= ITEMTYPE_AMMO) ||
                                  type == ITEMTYPE_BACKER_FLAG;
                              return equipped ? &m_ppEquippedArmorAndAmmo[type] : nullptr;
                          });

    // If the marker file is present, all three primary parts are swapped for random loot of
    // exceptional quality. The call after it then only fills parts that are still null, so it does
    // not undo the swap.
    const GHGameSession* session = GHGameSession::GetInstance();
    if (session && session->FileExistsBesideExecutable(kRandomInitialWeaponMarker))
        FillWeaponParts(true, ITEMQUALITY_EXCEPTIONAL);
    FillWeaponParts(false, quality);
}

// Puts random loot parts on the primary weapon; the secondary is never filled here. With force set
// existing parts are replaced too, otherwise only empty places are filled.
void GHPlayerRunData::FillWeaponParts(bool force, eGHItemQuality quality)
{
    if (!m_pWeapon)
        return;
    static constexpr std::pair<eGHItemType, const char*> kRandomLootParts[] = {
        {ITEMTYPE_WEAPON_BARREL, "equipment_hero_weapon_random_loot_barrel"},
        {ITEMTYPE_WEAPON_ENGINE, "equipment_hero_weapon_random_loot_engine"},
        {ITEMTYPE_WEAPON_FRAME, "equipment_hero_weapon_random_loot_frame"}};
    for (const auto& [type, name] : kRandomLootParts)
    {
        // Safe to dereference without a check: the three types in the table are exactly those
        // GHWeaponPartSlot has a place for.
        GHProjectData_EquipmentInstance** part = GHWeaponPartSlot(*m_pWeapon, type);
        if (*part && !force)
            continue;
        // A missing template leaves the part as it is: a null part would take a working one away.
        GHProjectData_EquipmentInstance* item =
            GHCreateEquipmentInstance(GHEquipmentItemTemplate::FindByName(name), quality);
        if (!item)
            continue;
        delete *part;
        *part = item;
    }
}

void GHPlayerRunData::AddGold(int32_t amount)
{
    // The purse is unsigned: spending more than it holds empties it instead of wrapping.
    if (amount < 0)
    {
        // Widened to 64 bits before negating, because the lowest int32_t value has no positive
        // counterpart in 32 bits. For example, -80 with 50 gold in the purse gives spent = 80, and
        // since 80 >= 50 the purse becomes 0; with 200 gold it becomes 120.
        const uint32_t spent = static_cast<uint32_t>(-static_cast<int64_t>(amount));
        m_iGoldSpent += spent;
        m_iGold = spent >= m_iGold ? 0 : m_iGold - spent;
    }
    else
        m_iGold += static_cast<uint32_t>(amount);
}

void GHPlayerRunData::CountMetaUpgrades(std::vector<tGHMetaUpgradeStack>& out) const
{
    GHCountMetaUpgradeStacks(m_apMetaUpgrades, out);
}

// Compares pointers, not names or contents. A list of A, B, A gives 2 for A, 1 for B and 0 for an
// upgrade never picked.
uint32_t GHPlayerRunData::CountStacks(const GHProjectData_MetaUpgrade* upgrade) const
{
    return static_cast<uint32_t>(std::count(m_apMetaUpgrades.begin(), m_apMetaUpgrades.end(), upgrade));
}

// Null is refused. The comparison is strict, so with m_uiMaxPicks of 3 the third pick is accepted
// and the fourth is not, and a limit of 0 blocks the upgrade entirely.
bool GHPlayerRunData::CanAddMetaUpgrade(const GHProjectData_MetaUpgrade* upgrade) const
{
    return upgrade && CountStacks(upgrade) < upgrade->m_uiMaxPicks;
}

void GHPlayerRunData::AddMetaUpgrade(GHProjectData_MetaUpgrade* upgrade)
{
    // The limit is tested before anything is removed, so a refused upgrade cannot cost the run the
    // override it already holds.
    if (!CanAddMetaUpgrade(upgrade))
        return;
    // A run holds one pattern override of each replacing kind: the newest.
    const ePatternOverrideType overrideKind = upgrade->m_pMajorPrimaryWeapon.m_ePatternOverrideType;
    // The two replacing kinds are tracked separately: an override of one kind does not push out
    // one of the other. Upgrades of any other kind simply stack.
    if (overrideKind == PATTERNOVERRIDE_OVERRIDE ||
        overrideKind == PATTERNOVERRIDE_OVERRIDE_PROJECTILE_FIREDELAY)
    {
        // Removing the first match is enough, since every add through this method clears the
        // previous one of its kind.
        auto held =
            std::find_if(m_apMetaUpgrades.begin(), m_apMetaUpgrades.end(),
                         [overrideKind](const GHProjectData_MetaUpgrade* entry)
                         { return entry->m_pMajorPrimaryWeapon.m_ePatternOverrideType == overrideKind; });
        if (held != m_apMetaUpgrades.end())
            m_apMetaUpgrades.erase(held, held + 1);
    }
    m_apMetaUpgrades.push_back(upgrade);
}

// Goes through AddMetaUpgrade, so pick limits and override replacement apply to free upgrades as
// well. If A and B are the same upgrade with a limit of 1, it is added once; if both are overrides
// of the same replacing kind, B remains.
void GHPlayerRunData::AddClassFreeUpgrades()
{
    if (!m_pClass)
        return;
    for (GHProjectData_MetaUpgrade* upgrade :
         {m_pClass->m_freeUpgradeA.m_pMetaUpgrade, m_pClass->m_freeUpgradeB.m_pMetaUpgrade})
        if (upgrade)
            AddMetaUpgrade(upgrade);
}

// Finds the record by exact name, or creates one on first use, so the result is never null. The
// pointer stays in m_aPerkRunData and callers must not delete it.
GHPerkRunData* GHPlayerRunData::GetPerkRunData(const std::string& perkName)
{
    for (GHPerkRunData* perk : m_aPerkRunData)
        if (perk && perk->m_strPerkName == perkName)
            return perk;
    auto* perk = new GHPerkRunData;
    perk->m_strPerkName = perkName;
    m_aPerkRunData.push_back(perk);
    return perk;
}

std::string GHPlayerRunData::GetUpgradeDescription(const GHProjectData_MetaUpgrade* upgrade) const
{
    if (!upgrade)
        return {};
    std::string text =
        MXInterfaceInternalization::GetOrCreateInstance()->Translate(upgrade->m_strDescription);
    const std::string token = "%LEVEL";
    const std::string level = GHFormatDescriptionNumber(static_cast<float>(CountStacks(upgrade)));
    // The search resumes behind the inserted number, so replaced text is not scanned again and
    // every occurrence of the token is handled.
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + level.size()))
        text.replace(at, token.size(), level);
    return text;
}

bool GHPlayerRunData::IsUpgradeAllowedForWeapons(GHProjectData_MetaUpgrade* upgrade) const
{
    // Null passes here; GetAvailableMetaUpgrades still drops it, because CanAddMetaUpgrade refuses
    // null.
    if (!upgrade)
        return true;
    // A missing weapon or frame yields a null category, and SuitsWeaponCategories decides what
    // that means. A temporary weapon is not considered.
    const auto frameCategory = [](const GHProjectData_EquipmentWeaponInstance* weapon)
    { return weapon && weapon->m_pFrame ? weapon->m_pFrame->m_ppCategory : nullptr; };
    return upgrade->SuitsWeaponCategories(frameCategory(m_pWeapon), frameCategory(m_pSecondaryWeapon));
}

void GHPlayerRunData::GetAvailableMetaUpgrades(std::vector<GHProjectData_MetaUpgrade*>& out) const
{
    // Only a profile can tell what is unlocked: without one nothing is offered.
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* profile = session ? session->GetPlayerData() : nullptr;
    if (!profile || !profile->m_pUnlockables)
        return;
    // The registry hands back untyped pointers. Asking it for this one reflected type is what
    // makes the static_cast below valid, so the two types must be changed together.
    std::vector<void*> registered;
    if (MXReflectionInterface* reflection = MXReflectionInterface::GetInstance())
        reflection->GetXRefObjectsOfType(registered, GHProjectData_MetaUpgrade::GetReflectedDataType(),
                                         false);
    for (void* object : registered)
    {
        auto* upgrade = static_cast<GHProjectData_MetaUpgrade*>(object);
        // All three tests must pass: fits the carried weapons, has picks left, is unlocked in the
        // profile. Matches are appended to out, which is not cleared first.
        if (IsUpgradeAllowedForWeapons(upgrade) && CanAddMetaUpgrade(upgrade) &&
            profile->m_pUnlockables->IsUpgradeUnlocked_Meta(upgrade, nullptr, nullptr, nullptr))
            out.push_back(upgrade);
    }
}

// Scales value in place, class first and upgrades second. A value of 2 with matching class factors
// 1.5 and 1.2 reaches the upgrade fold as 3.6; a class without the kind leaves it at 2.
void GHPlayerRunData::ApplyMultiplicativeModifiers(float& value, eGHItemAttributeType kind,
                                                   const GHProjectData_EquipmentWeaponInstance* weapon) const
{
    GHForEachClassAttribute(m_pClass,
                            [&value, kind](const GHEquipmentAttribute& attribute)
                            {
                                if (attribute.m_eType == kind)
                                    value *= attribute.m_fValue;
                            });
    std::vector<tGHMetaUpgradeStack> stacks;
    CountMetaUpgrades(stacks);
    GHFoldAttributeMultiplicative(stacks, m_ulPlayerIndex, value, kind, weapon);
}

// The additive twin: 10 with matching class addends 5 and -2 reaches the upgrade fold as 13.
// Callers must pick the variant that suits the kind, as nothing here checks it.
void GHPlayerRunData::ApplyAdditiveModifiers(float& value, eGHItemAttributeType kind,
                                             const GHProjectData_EquipmentWeaponInstance* weapon) const
{
    GHForEachClassAttribute(m_pClass,
                            [&value, kind](const GHEquipmentAttribute& attribute)
                            {
                                if (attribute.m_eType == kind)
                                    value += attribute.m_fValue;
                            });
    std::vector<tGHMetaUpgradeStack> stacks;
    CountMetaUpgrades(stacks);
    GHFoldAttributeAdditive(stacks, m_ulPlayerIndex, value, kind, weapon);
}

void GHPlayerRunData::ComputeEquipmentStats(GHEquipmentStats& out) const
{
    // Gathered in a fresh local and assigned at the end, so nothing left in out from an earlier
    // call survives.
    GHEquipmentStats stats;
    stats.m_fRunSpeedMultiplier = GHCarriedFrameValue(*this, ITEMATTRIBUTE_CHARSPEED_MOD, true);
    stats.m_fHealthMultiplier = GHCarriedFrameValue(*this, ITEMATTRIBUTE_CHARHEALTH_MOD, true);
    stats.m_fHealthBonus = GHCarriedFrameValue(*this, ITEMATTRIBUTE_WEAPON_HEALTH_ADD, false);
    const auto grantAbility = [&stats](const GHEquipmentAttribute& attribute)
    {
        // The ability value is used as an array index, so both bounds are checked first; an
        // out-of-range value grants nothing. Granting only sets a flag, so the same ability from
        // weapon and class counts once.
        if (attribute.m_eType == ITEMATTRIBUTE_ARMOR_ABILITY && attribute.m_eArmorAbility >= 0 &&
            attribute.m_eArmorAbility < ARMORABILITY_COUNT)
            stats.m_abArmorAbilities[attribute.m_eArmorAbility] = true;
    };
    // Abilities are read from the frame of m_pWeapon, while the three values above may come from
    // the secondary weapon's frame.
    GHForEachItemAttribute(m_pWeapon ? m_pWeapon->m_pFrame : nullptr, grantAbility);
    GHForEachClassAttribute(m_pClass, grantAbility);
    std::vector<tGHMetaUpgradeStack> stacks;
    CountMetaUpgrades(stacks);
    GHFoldEquipmentStats(stacks, m_ulPlayerIndex, stats);
    out = stats;
}

// A temporary weapon stands in for the primary role only and leaves m_pWeapon in place beneath it.
// The result can be null, so callers check it.
const GHProjectData_EquipmentWeaponInstance* GHPlayerRunData::GetWeaponOfRole(bool primary) const
{
    if (!primary)
        return m_pSecondaryWeapon;
    return m_pTemporaryWeapon ? m_pTemporaryWeapon : m_pWeapon;
}

// Adds to info the effects of one sort, proc or non-proc, from class and upgrades, plus those of
// the weapon when weaponEffects is set.
void GHPlayerRunData::SetupShotEffects(GHWorld_ProjectileShotInfo& info, bool proc, bool weaponEffects) const
{
    if (weaponEffects)
    {
        // Weapon parts contribute proc effects only. Asking for them without proc ends the call,
        // so class and upgrade effects are not added either.
        if (!proc)
        {
            MXWarning(
                "The setup of shot effects ONLY support weapons if it is for the proc projectile effects");
            return;
        }
        const GHProjectData_EquipmentWeaponInstance* weapon = GetWeaponOfRole(info.m_bIsPrimaryWeapon);
        // An incomplete weapon contributes nothing, even from the parts it has.
        if (GHIsCompleteWeapon(weapon))
            for (const GHProjectData_EquipmentInstance* part :
                 {weapon->m_pFrame, weapon->m_pEngine, weapon->m_pBarrel})
                GHForEachItemAttribute(part,
                                       [&info](const GHEquipmentAttribute& attribute)
                                       {
                                           if (GHIsProcEffectAttribute(attribute))
                                               GHAddShotEffect(info, attribute);
                                       });
    }
    GHForEachClassAttribute(m_pClass,
                            [&info, proc](const GHEquipmentAttribute& attribute)
                            {
                                // The comparison with proc splits the effects in two: a call with
                                // true and one with false together cover each class projectile
                                // effect exactly once.
                                if (attribute.m_eType == ITEMATTRIBUTE_PROJECTILE_EFFECT &&
                                    GHIsProcEffect(attribute.m_eEffect) == proc)
                                    GHAddShotEffect(info, attribute);
                            });
    std::vector<tGHMetaUpgradeStack> stacks;
    CountMetaUpgrades(stacks);
    GHFoldShotEffects(stacks, m_ulPlayerIndex, info, proc);
}

// Tells whether a weapon of this role has any proc effect to fire, looking at the same weapon,
// class and upgrades as SetupShotEffects but adding nothing.
bool GHPlayerRunData::HasProcableShotEffects(bool primary) const
{
    bool procable = false;
    const auto isProc = [&procable](const GHEquipmentAttribute& attribute)
    { procable = procable || GHIsProcEffectAttribute(attribute); };
    const GHProjectData_EquipmentWeaponInstance* weapon = GetWeaponOfRole(primary);
    if (GHIsCompleteWeapon(weapon))
        for (const GHProjectData_EquipmentInstance* part :
             {weapon->m_pFrame, weapon->m_pEngine, weapon->m_pBarrel})
            GHForEachItemAttribute(part, isProc);
    GHForEachClassAttribute(m_pClass, isProc);
    // The upgrade list is only grouped when weapon and class gave no answer, which saves building
    // the stacks.
    if (procable)
        return true;
    std::vector<tGHMetaUpgradeStack> stacks;
    CountMetaUpgrades(stacks);
    return GHFoldHasProcShotEffects(stacks, primary);
}
