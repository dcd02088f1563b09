// A full upgrade fold as the player data runs it whenever a weapon's values are rebuilt: a run of 30 meta
// upgrades taken 3 times each, folded into two weapon attributes, an additive one, the equipment stats and
// both kinds of shot effects; beside a hand-written fold of the same data without the interface.
#include "projectdata/GHEquipmentAttribute.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHUpgrades.h"
#include "resources/GHResourcePlugin_GameData.h"
#include "world/GHWorldNetworkRecords.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// The heap allocation count of the binary (its counter lives in game_data_bench.cpp).
uint64_t MXBenchHeapAllocations();

namespace
{
// Thirty distinct upgrades taken three times put 90 pointers into the run. Counting brings them
// back down to 30 stacks with a count of 3 each.
constexpr int kUpgradeBenchMetas = 30;
constexpr int kUpgradeBenchStacks = 3;

struct tUpgradeBenchRun
{
    tUpgradeBenchRun()
    {
        GHResourceDescriptor_GeneralConfig::GetInstance();
        GHResourceDescriptor_Upgrades::GetInstance();
        for (int i = 0; i < kUpgradeBenchMetas; ++i)
        {
            auto* mod = new GHProjectData_EquipmentVariant;
            // Writes into attribute set 0, so a freshly built variant must already hold one set.
            // The lambda keeps its own copy of the mod pointer.
            const auto add = [mod](eGHItemAttributeType type, float value, eProjectileEffect effect)
            {
                auto* attribute = new GHEquipmentAttribute;
                attribute->m_eType = type;
                attribute->m_fValue = value;
                attribute->m_eEffect = effect;
                mod->m_apAttributeSets[0]->m_apAttributes.push_back(attribute);
            };
            // With 90 applications the rate factor alone grows to 1.01^90, about 2.45, and the
            // shot pause gains 90 * 0.01 = 0.9.
            add(ITEMATTRIBUTE_RATE_OF_FIRE, 1.01f, PROJECTILEEFFECT_EMPTY);
            add(ITEMATTRIBUTE_SHOT_PAUSE, 0.01f, PROJECTILEEFFECT_EMPTY);
            // Even upgrades pierce and odd ones burn, 15 of each, so both effect bits turn up in
            // every fold.
            add(ITEMATTRIBUTE_PROJECTILE_EFFECT, 0.0f,
                i % 2 ? PROJECTILEEFFECT_INCENDIARY : PROJECTILEEFFECT_PIERCING);
            mods.emplace_back(mod);
            auto* meta = new GHProjectData_MetaUpgrade;
            // Both weapon slots point at the same mod, which is why the hand-written fold can read
            // the primary slot alone. The mods list holds the owning pointer.
            meta->m_pMajorPrimaryWeapon.m_pMod = mod;
            meta->m_pMajorSecondaryWeapon.m_pMod = mod;
            meta->m_pMinorHero.m_fPrimaryWeaponDPS = 1.02f;
            meta->m_pMinorHero.m_fRunSpeed = 1.01f;
            meta->m_pMajorHero.m_ulJumpJetJumps = 1;
            metas.emplace_back(meta);
        }
        // The stack loop is the outer one, so two copies of the same upgrade lie 30 entries apart.
        // Stack counting cannot rely on equal neighbours and has to search.
        for (int stack = 0; stack < kUpgradeBenchStacks; ++stack)
            for (auto& meta : metas)
                run.push_back(meta.get());
    }

    GHProjectData_GlobalConfig config;
    // Declared before metas and run: members are destroyed in reverse order, so the lists that
    // point at the mods go before the mods do.
    std::vector<std::unique_ptr<GHProjectData_EquipmentVariant>> mods;
    std::vector<std::unique_ptr<GHProjectData_MetaUpgrade>> metas;
    // Plain pointers into metas, each upgrade listed three times; nothing is owned here.
    MXArray<GHProjectData_MetaUpgrade*> run;
    GHProjectData_EquipmentWeaponInstance weapon;
};

// The data is built on the first call and kept until the program ends. Both benchmarks fold the
// same objects, and repeated runs of a benchmark function do not pay for the set-up again.
tUpgradeBenchRun& UpgradeBenchRun()
{
    static tUpgradeBenchRun s_Run;
    return s_Run;
}

void BM_UpgradeFold30x3(benchmark::State& state)
{
    tUpgradeBenchRun& data = UpgradeBenchRun();
    std::vector<tGHMetaUpgradeStack> stacks;
    GHWorld_ProjectileShotInfo shot;
    // Captures by reference, so the stack list and the shot record outlive each fold and are used
    // again by the next one.
    const auto fold = [&]
    {
        GHCountMetaUpgradeStacks(data.run, stacks);
        // The base values start afresh in every fold. Carried over, the factors would compound
        // from one iteration to the next until the floats overflowed.
        float dps = 10.0f;
        float rate = 2.0f;
        float pause = 0.5f;
        GHFoldAttributeMultiplicative(stacks, 0, dps, ITEMATTRIBUTE_DPS, &data.weapon);
        GHFoldAttributeMultiplicative(stacks, 0, rate, ITEMATTRIBUTE_RATE_OF_FIRE, &data.weapon);
        GHFoldAttributeAdditive(stacks, 0, pause, ITEMATTRIBUTE_SHOT_PAUSE, &data.weapon);
        GHEquipmentStats stats;
        GHFoldEquipmentStats(stacks, 0, stats);
        // The shot record is reused, so what the previous fold gathered is cleared by hand before
        // the two effect folds add to it.
        shot.m_ulEffectMask = 0;
        shot.m_apProcShotPatterns.clear();
        GHFoldShotEffects(stacks, 0, shot, true);
        GHFoldShotEffects(stacks, 0, shot, false);
        // Handing the results to the benchmark library keeps the compiler from dropping folds
        // whose values nobody reads.
        benchmark::DoNotOptimize(dps + rate + pause + stats.m_fRunSpeedMultiplier);
        benchmark::DoNotOptimize(shot.m_ulEffectMask);
    };
    // The first fold sizes the reused lists; the count starts after it.
    fold();
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
        fold();
    state.counters["allocs/fold"] = benchmark::Counter(
        static_cast<double>(MXBenchHeapAllocations() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_UpgradeFold30x3);

// The floor: the same results read straight from the same objects in one pass, no interface and no stack
// counting beyond a linear search. It yields what the fold yields: the two weapon attributes and the
// additive one, the whole stat block (the minor's conditions and factors, the major's abilities, the
// mod's armour abilities) and the shot effects split by proc.
void BM_UpgradeFold30x3HandWritten(benchmark::State& state)
{
    tUpgradeBenchRun& data = UpgradeBenchRun();
    std::vector<std::pair<GHProjectData_MetaUpgrade*, uint32_t>> stacks;
    // A factor of practically zero means "not set" and is skipped, otherwise an unfilled field
    // would wipe out the target. The others are multiplied in once per stack: 1.02 with a count of
    // 3 gives 1.061208.
    const auto multiply = [](float& target, float factor, uint32_t count)
    {
        if (std::fabs(factor) > 1.1920929e-7f)
            for (uint32_t i = 0; i < count; ++i)
                target *= factor;
    };
    for (auto _ : state)
    {
        // Clearing a vector keeps its capacity, so only the first iteration grows the list.
        stacks.clear();
        for (GHProjectData_MetaUpgrade* meta : data.run)
        {
            // The list grows to 30 entries and is searched 90 times a pass; the first 30 lookups
            // miss and the other 60 raise a count.
            auto it =
                std::find_if(stacks.begin(), stacks.end(), [meta](const auto& s) { return s.first == meta; });
            if (it == stacks.end())
                stacks.emplace_back(meta, 1u);
            else
                ++it->second;
        }
        float dps = 10.0f;
        float rate = 2.0f;
        float pause = 0.5f;
        GHEquipmentStats stats;
        uint32_t mask = 0;
        uint32_t procMask = 0;
        for (const auto& [meta, count] : stacks)
        {
            for (const GHEquipmentAttribute* attribute :
                 meta->m_pMajorPrimaryWeapon.m_pMod->m_apAttributeSets[0]->m_apAttributes)
            {
                // The data adds no DPS attribute, so that branch costs only its comparison here.
                // Damage per second grows through the minor upgrade further down.
                if (attribute->m_eType == ITEMATTRIBUTE_DPS)
                    for (uint32_t i = 0; i < count; ++i)
                        dps *= attribute->m_fValue;
                else if (attribute->m_eType == ITEMATTRIBUTE_RATE_OF_FIRE)
                    for (uint32_t i = 0; i < count; ++i)
                        rate *= attribute->m_fValue;
                else if (attribute->m_eType == ITEMATTRIBUTE_SHOT_PAUSE)
                    pause += static_cast<float>(count) * attribute->m_fValue;
                else if (attribute->m_eType == ITEMATTRIBUTE_ARMOR_ABILITY)
                    stats.m_abArmorAbilities[attribute->m_eArmorAbility] = true;
                else if (attribute->m_eType == ITEMATTRIBUTE_PROJECTILE_EFFECT)
                    (GHIsProcEffect(attribute->m_eEffect) ? procMask : mask) |= 1u << attribute->m_eEffect;
            }
            // Jumps and hover time add up with the stack count. The patterns, shields and fire
            // walk are overwritten instead, so the last upgrade that sets one wins, whatever its
            // count.
            const GHProjectData_UpgradeMajor& major = meta->m_pMajorHero;
            stats.m_ulJumpJetJumps += count * major.m_ulJumpJetJumps;
            if (major.m_fHoverBootsDuration > 0.0f)
                stats.m_fHoverBootsDuration += static_cast<float>(count) * major.m_fHoverBootsDuration;
            if (major.m_pDiveSlamProjectile)
                stats.m_pDiveSlamPattern = major.m_pDiveSlamProjectile;
            if (major.m_pWrathArmorProjectile)
                stats.m_pWrathfulBlastPattern = major.m_pWrathArmorProjectile;
            if (major.m_ulNumOrbitalShields != 0)
                stats.m_ulOrbitalShields = major.m_ulNumOrbitalShields;
            if (major.m_fFireWalkDuration > 0.0f)
                stats.m_fFireWalkDuration = major.m_fFireWalkDuration;
            const GHProjectData_UpgradeMinor& minor = meta->m_pMinorHero;
            // An empty condition list holds, and a null condition fails. After the first failure
            // the remaining conditions are no longer tested.
            bool holds = true;
            for (const GHProjectData_UpgradeCondition* condition : minor.m_apUpgradeConditions)
                holds = holds && condition && condition->Test(0);
            // Failed conditions skip the minor's factors only; the mod's attributes and the
            // major's abilities are already in by now.
            if (!holds)
                continue;
            // Over all 30 stacks this takes 10 to about 59.4, which is 10 * 1.02^90.
            multiply(dps, minor.m_fPrimaryWeaponDPS, count);
            multiply(rate, minor.m_fPrimaryWeaponRateOfFire, count);
            multiply(stats.m_fHealthMultiplier, minor.m_fPlayerHP, count);
            // An addition needs no guard against unset fields, since a zero adds nothing.
            stats.m_fHealthBonus += static_cast<float>(count) * minor.m_fPlayerHPAdditive;
            multiply(stats.m_fRunSpeedMultiplier, minor.m_fRunSpeed, count);
            multiply(stats.m_fGhostingDurationMultiplier, minor.m_fGhostingDuration, count);
            multiply(stats.m_fCooldownMultiplier, minor.m_fCooldownReduction, count);
            multiply(stats.m_fHealingMultiplier, minor.m_fHealing, count);
        }
        benchmark::DoNotOptimize(dps + rate + pause + stats.m_fRunSpeedMultiplier);
        benchmark::DoNotOptimize(stats.m_ulJumpJetJumps + mask + procMask);
    }
}
BENCHMARK(BM_UpgradeFold30x3HandWritten);
} // namespace
