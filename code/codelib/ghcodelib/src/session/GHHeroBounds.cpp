#include "session/GHHeroBounds.h"

#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXReflectionInterface.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/abilities/GHActorCode_PushArea.h"
#include "actorcode/hazards/GHActorCode_FireHazard.h"
#include "actorcode/interactable/GHActorCode_HandSquid.h"
#include "projectdata/GHEquipmentAttribute.h"
#include "projectdata/GHEquipmentVariant.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "projectdata/GHUpgrades.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

namespace
{
template <typename T> std::vector<const T*> GHRegistered()
{
    std::vector<void*> objects;
    if (MXReflectionInterface* reflection = MXReflectionInterface::GetInstance())
        reflection->GetXRefObjectsOfType(objects, T::GetReflectedDataType(), false);
    std::vector<const T*> typed;
    typed.reserve(objects.size());
    for (void* object : objects)
        typed.push_back(static_cast<const T*>(object));
    return typed;
}

float GHMagnitude(float value)
{
    return std::isfinite(value) ? std::fabs(value) : 0.0f;
}

// Past a float's range a bound means nothing; it stays the largest float instead of infinity.
float GHSaturate(double value)
{
    return value >= static_cast<double>(std::numeric_limits<float>::max()) ? std::numeric_limits<float>::max()
                                                                           : static_cast<float>(value);
}

// How many times a run can hold the variant at once: in its weapon or armour, and as the mod of every
// upgrade that names it, each at its most picks.
std::map<const GHProjectData_EquipmentVariant*, uint32_t> GHVariantHoldings()
{
    std::map<const GHProjectData_EquipmentVariant*, uint32_t> holdings;
    for (const GHProjectData_EquipmentVariant* variant : GHRegistered<GHProjectData_EquipmentVariant>())
        holdings[variant] = 1;
    for (const GHProjectData_MetaUpgrade* meta : GHRegistered<GHProjectData_MetaUpgrade>())
        for (const GHProjectData_EquipmentVariant* mod :
             {meta->m_pMajorPrimaryWeapon.m_pMod, meta->m_pMajorSecondaryWeapon.m_pMod})
            if (mod)
                holdings[mod] += meta->m_uiMaxPicks;
    return holdings;
}

// The largest product of the attributes of `kind` any one set of the variant gives, at least 1.
double GHLargestSetFactor(const GHProjectData_EquipmentVariant& variant, eGHItemAttributeType kind)
{
    double largest = 1.0;
    for (const GHProjectData_EquipmentVariant_AttributeSet* set : variant.m_apAttributeSets)
    {
        if (!set)
            continue;
        double product = 1.0;
        for (const GHEquipmentAttribute* attribute : set->m_apAttributes)
            if (attribute && attribute->m_eType == kind)
                product *= std::max(1.0f, GHMagnitude(attribute->m_fValue));
        largest = std::max(largest, product);
    }
    return largest;
}

// The largest sum of the attributes of `kind` any one set of the variant gives (first or second value).
double GHLargestSetAddend(const GHProjectData_EquipmentVariant& variant, eGHItemAttributeType kind,
                          bool second)
{
    double largest = 0.0;
    for (const GHProjectData_EquipmentVariant_AttributeSet* set : variant.m_apAttributeSets)
    {
        if (!set)
            continue;
        double sum = 0.0;
        for (const GHEquipmentAttribute* attribute : set->m_apAttributes)
            if (attribute && attribute->m_eType == kind)
                sum += GHMagnitude(second ? attribute->m_fSecondValue : attribute->m_fValue);
        largest = std::max(largest, sum);
    }
    return largest;
}

// The product every variant a run can hold gives at most, with the class's own attributes of the kind
// (every class's largest when the class is not known).
double GHLargestFactor(const GHProjectData_HeroClass* heroClass, eGHItemAttributeType kind)
{
    double factor = 1.0;
    for (const auto& [variant, held] : GHVariantHoldings())
        factor *= std::pow(GHLargestSetFactor(*variant, kind), static_cast<double>(held));
    double classFactor = 1.0;
    for (const GHProjectData_HeroClass* each : GHRegistered<GHProjectData_HeroClass>())
    {
        if (heroClass && each != heroClass)
            continue;
        double product = 1.0;
        for (const GHEquipmentAttribute* attribute : each->m_apEquipAttributes)
            if (attribute && attribute->m_eType == kind)
                product *= std::max(1.0f, GHMagnitude(attribute->m_fValue));
        classFactor = std::max(classFactor, product);
    }
    return factor * classFactor;
}

double GHLargestAddend(eGHItemAttributeType kind, bool second)
{
    double sum = 0.0;
    for (const auto& [variant, held] : GHVariantHoldings())
        sum += GHLargestSetAddend(*variant, kind, second) * held;
    return sum;
}

// A hero upgrade's factor taken at every pick: the larger of the factor and 1, to the most picks.
template <typename F> double GHLargestUpgradeFactor(F&& factorOf)
{
    double factor = 1.0;
    for (const GHProjectData_MetaUpgrade* meta : GHRegistered<GHProjectData_MetaUpgrade>())
        factor *= std::pow(std::max(1.0f, GHMagnitude(factorOf(meta->m_pMinorHero))),
                           static_cast<double>(meta->m_uiMaxPicks));
    return factor;
}

// Every actor code of the prefab's actors, the root's first.
template <typename F> void GHForEachPrefabCode(F&& visit)
{
    std::vector<const MXProjectData_Core_Raw_ActorEntry*> entries;
    for (const MXProjectData_Core_Raw_ActorPrefab* prefab :
         GHRegistered<MXProjectData_Core_Raw_ActorPrefab>())
    {
        for (const MXProjectData_Core_Raw_ActorEntryCode* code : prefab->m_apActorCode)
            if (code && code->m_pData)
                visit(*code);
        entries.assign(prefab->m_apActors.begin(), prefab->m_apActors.end());
        while (!entries.empty())
        {
            const MXProjectData_Core_Raw_ActorEntry* entry = entries.back();
            entries.pop_back();
            if (!entry)
                continue;
            for (const MXProjectData_Core_Raw_ActorEntryCode* code : entry->m_apActorCode)
                if (code && code->m_pData)
                    visit(*code);
            entries.insert(entries.end(), entry->m_apChildren.begin(), entry->m_apChildren.end());
        }
    }
}

template <typename T> const T* GHCodeData(const MXProjectData_Core_Raw_ActorEntryCode& code)
{
    return code.m_pDataType == T::GetReflectedDataType() ? static_cast<const T*>(code.m_pData) : nullptr;
}

// The largest value of the perks of `which` at their most picks, as a percentage raise.
double GHLargestPerkFactor(std::initializer_list<eGHPerk> which)
{
    double factor = 1.0;
    for (eGHPerk id : which)
    {
        float most = 0.0f;
        for (const GHProjectData_Perk* perk : GHRegistered<GHProjectData_Perk>())
            if (perk->m_ePerk == id)
                most = std::max(most, GHMagnitude(perk->GetValue(perk->m_uiMaxPicks)));
        factor *= 1.0 + most / 100.0;
    }
    return factor;
}
float GHComputeDamageFactor(const GHProjectData_HeroClass* heroClass)
{
    double factor = GHLargestFactor(heroClass, ITEMATTRIBUTE_DPS);
    factor *= GHLargestUpgradeFactor(
        [](const GHProjectData_UpgradeMinor& minor) {
            return std::max(GHMagnitude(minor.m_fPrimaryWeaponDPS), GHMagnitude(minor.m_fSecondaryWeaponDPS));
        });
    // The damage perks run one at a time or together: both at once is the most.
    factor *= GHLargestPerkFactor({GHPERK_BRUTAL_AMBUSH, GHPERK_BRUTAL_OVERLOAD});
    // A push area the shot flies through raises its damage once per area; one area is what a shot crosses
    // in the data's levels, and the largest is taken.
    float push = 1.0f;
    GHForEachPrefabCode(
        [&push](const MXProjectData_Core_Raw_ActorEntryCode& code)
        {
            if (const auto* area = GHCodeData<GHActorCode_PushArea>(code))
                push = std::max(push, GHMagnitude(area->m_fDPSMod));
        });
    return GHSaturate(factor * push);
}

float GHComputeHit(const GHProjectData_HeroClass* heroClass)
{
    float shot = 0.0f;
    for (const GHProjectData_Projectile* projectile : GHRegistered<GHProjectData_Projectile>())
        shot = std::max(shot, GHMagnitude(projectile->m_fDamage));
    // A charged shot adds its charge rate for every tick up to the weapon's tick limit.
    const double charge = GHLargestAddend(ITEMATTRIBUTE_WEAPON_CHARGE_DPS, false) *
                          GHLargestAddend(ITEMATTRIBUTE_WEAPON_CHARGE_DPS, true);
    // What a hero's abilities and hazards deal by their own data, unscaled by its weapon.
    float own = 0.0f;
    GHForEachPrefabCode(
        [&own](const MXProjectData_Core_Raw_ActorEntryCode& code)
        {
            if (const auto* hazard = GHCodeData<GHActorCode_FireHazard>(code))
                own = std::max(own, GHMagnitude(hazard->m_fDamage));
            else if (const auto* squid = GHCodeData<GHActorCode_HandSquid>(code))
                own = std::max(own, GHMagnitude(squid->m_fDamage));
            else if (const auto* beam = GHCodeData<GHActorCode_ZapBeam>(code))
                own = std::max(own, GHMagnitude(beam->m_fDamage));
        });
    const double weapon = (static_cast<double>(shot) + charge) * GHComputeDamageFactor(heroClass);
    return GHSaturate(std::max(weapon, static_cast<double>(own)));
}

// Without the configuration's hardened factor, which the caller reads as it stands.
float GHComputeMaxHealth(const GHProjectData_HeroClass* heroClass)
{
    float base = 0.0f;
    GHForEachPrefabCode(
        [&base](const MXProjectData_Core_Raw_ActorEntryCode& code)
        {
            if (const auto* hero = GHCodeData<GHActorCode_Hero>(code))
                base = std::max(
                    {base, GHMagnitude(hero->m_fDefaultMaxHealth), GHMagnitude(hero->m_fLowestMaxHealth)});
        });
    double bonus = GHLargestAddend(ITEMATTRIBUTE_WEAPON_HEALTH_ADD, false);
    for (const GHProjectData_MetaUpgrade* meta : GHRegistered<GHProjectData_MetaUpgrade>())
        bonus += GHMagnitude(meta->m_pMinorHero.m_fPlayerHPAdditive) * meta->m_uiMaxPicks;
    double factor = GHLargestFactor(heroClass, ITEMATTRIBUTE_CHARHEALTH_MOD);
    factor *=
        GHLargestUpgradeFactor([](const GHProjectData_UpgradeMinor& minor) { return minor.m_fPlayerHP; });
    return GHSaturate((base + bonus) * factor);
}

// The bounds walk every prefab and item of the data, and a client's every forwarded hit and status asks
// for them: they are kept per class until an object of a type they read registers or leaves (a data load,
// a rescan, a test's own data).
struct tGHBounds
{
    const GHProjectData_HeroClass* m_pClass = nullptr;
    float m_fHit = 0.0f;
    float m_fDamageFactor = 0.0f;
    float m_fMaxHealth = 0.0f;
};

const tGHBounds& GHBoundsOf(const GHProjectData_HeroClass* heroClass)
{
    const MXReflectedDataType* const watched[] = {GHProjectData_Projectile::GetReflectedDataType(),
                                                  GHProjectData_EquipmentVariant::GetReflectedDataType(),
                                                  GHProjectData_MetaUpgrade::GetReflectedDataType(),
                                                  GHProjectData_HeroClass::GetReflectedDataType(),
                                                  MXProjectData_Core_Raw_ActorPrefab::GetReflectedDataType(),
                                                  GHProjectData_Perk::GetReflectedDataType()};
    static std::array<uint32_t, std::size(watched)> s_auGenerations{};
    static std::vector<tGHBounds> s_aBounds;
    std::array<uint32_t, std::size(watched)> generations{};
    for (size_t i = 0; i < std::size(watched); ++i)
        generations[i] = watched[i] ? watched[i]->GetXRefGeneration() : 0;
    if (generations != s_auGenerations)
    {
        s_auGenerations = generations;
        s_aBounds.clear();
    }
    for (const tGHBounds& bounds : s_aBounds)
        if (bounds.m_pClass == heroClass)
            return bounds;
    return s_aBounds.emplace_back(tGHBounds{heroClass, GHComputeHit(heroClass),
                                            GHComputeDamageFactor(heroClass), GHComputeMaxHealth(heroClass)});
}
} // namespace

float GHMostHeroDamageFactor(const GHProjectData_HeroClass* heroClass)
{
    return GHBoundsOf(heroClass).m_fDamageFactor;
}

float GHMostHeroHit(const GHProjectData_HeroClass* heroClass)
{
    return GHBoundsOf(heroClass).m_fHit;
}

float GHMostHeroMaxHealth(const GHProjectData_HeroClass* heroClass)
{
    double health = GHBoundsOf(heroClass).m_fMaxHealth;
    if (const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
        config && config->m_pMods)
        health *= std::max(1.0f, GHMagnitude(config->m_pMods->m_fHardened_HP_Modifier));
    return GHSaturate(health);
}

int64_t GHMostSpendingPerkGold(int64_t before, int64_t after)
{
    if (after <= before || before < 0)
        return 0;
    double gold = 0.0;
    for (const GHProjectData_Perk* perk : GHRegistered<GHProjectData_Perk>())
    {
        if (perk->m_ePerkAction != GHPERKACTION_GIVEGOLD ||
            perk->m_ePerkTigger != GHPERKTRIGGER_ON_SPEND_AMOUNT_OF_MONEY)
            continue;
        // The step the perk fires at, as its own firing count takes it.
        const int64_t step = perk->m_fOtherValue >= 1.0f
                                 ? static_cast<int64_t>(std::min(perk->m_fOtherValue, 9.0e18f))
                                 : int64_t{1};
        // The hero may carry up to a step less one spent since its last firing from before the count began.
        const int64_t carried = step - 1;
        const int64_t firings = (std::min(after, INT64_MAX - carried) + carried) / step -
                                (std::min(before, INT64_MAX - carried) + carried) / step;
        gold += static_cast<double>(firings) *
                std::max(0.0f, std::trunc(GHMagnitude(perk->GetValue(perk->m_uiMaxPicks))));
    }
    return gold >= 9.0e18 ? int64_t{9'000'000'000'000'000'000} : static_cast<int64_t>(gold);
}
