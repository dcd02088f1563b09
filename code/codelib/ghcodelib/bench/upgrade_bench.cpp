// A full upgrade fold as the player data runs it whenever a weapon's values are rebuilt: a run of 30 meta
// upgrades taken 3 times each, folded into two weapon attributes, an additive one, the equipment stats and
// both kinds of shot effects; beside a hand-written fold of the same data without the interface.
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHUpgrades.h"
#include "resources/GHResourcePlugin_GameData.h"
#include "world/GHWorldNetworkRecords.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

// The heap allocation count of the binary (its counter lives in game_data_bench.cpp).
uint64_t MXBenchHeapAllocations();

namespace
{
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
            const auto add = [mod](eGHItemAttributeType type, float value, eProjectileEffect effect)
            {
                auto* attribute = new GHEquipmentAttribute;
                attribute->m_eType = type;
                attribute->m_fValue = value;
                attribute->m_eEffect = effect;
                mod->m_apAttributeSets[0]->m_apAttributes.push_back(attribute);
            };
            add(ITEMATTRIBUTE_RATE_OF_FIRE, 1.01f, PROJECTILEEFFECT_EMPTY);
            add(ITEMATTRIBUTE_SHOT_PAUSE, 0.01f, PROJECTILEEFFECT_EMPTY);
            add(ITEMATTRIBUTE_PROJECTILE_EFFECT, 0.0f,
                i % 2 ? PROJECTILEEFFECT_INCENDIARY : PROJECTILEEFFECT_PIERCING);
            mods.emplace_back(mod);
            auto* meta = new GHProjectData_MetaUpgrade;
            meta->m_pMajorPrimaryWeapon.m_pMod = mod;
            meta->m_pMajorSecondaryWeapon.m_pMod = mod;
            meta->m_pMinorHero.m_fPrimaryWeaponDPS = 1.02f;
            meta->m_pMinorHero.m_fRunSpeed = 1.01f;
            meta->m_pMajorHero.m_ulJumpJetJumps = 1;
            metas.emplace_back(meta);
        }
        for (int stack = 0; stack < kUpgradeBenchStacks; ++stack)
            for (auto& meta : metas)
                run.push_back(meta.get());
    }

    GHProjectData_GlobalConfig config;
    std::vector<std::unique_ptr<GHProjectData_EquipmentVariant>> mods;
    std::vector<std::unique_ptr<GHProjectData_MetaUpgrade>> metas;
    MXArray<GHProjectData_MetaUpgrade*> run;
    GHProjectData_EquipmentWeaponInstance weapon;
};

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
    const auto fold = [&]
    {
        GHCountMetaUpgradeStacks(data.run, stacks);
        float dps = 10.0f;
        float rate = 2.0f;
        float pause = 0.5f;
        GHFoldAttributeMultiplicative(stacks, 0, dps, ITEMATTRIBUTE_DPS, &data.weapon);
        GHFoldAttributeMultiplicative(stacks, 0, rate, ITEMATTRIBUTE_RATE_OF_FIRE, &data.weapon);
        GHFoldAttributeAdditive(stacks, 0, pause, ITEMATTRIBUTE_SHOT_PAUSE, &data.weapon);
        GHEquipmentStats stats;
        GHFoldEquipmentStats(stacks, 0, stats);
        shot.m_ulEffectMask = 0;
        shot.m_apProcShotPatterns.clear();
        GHFoldShotEffects(stacks, 0, shot, true);
        GHFoldShotEffects(stacks, 0, shot, false);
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

// The floor: the same results read straight from the same objects, no interface and no stack counting
// beyond a linear search.
void BM_UpgradeFold30x3HandWritten(benchmark::State& state)
{
    tUpgradeBenchRun& data = UpgradeBenchRun();
    std::vector<std::pair<GHProjectData_MetaUpgrade*, uint32_t>> stacks;
    for (auto _ : state)
    {
        stacks.clear();
        for (GHProjectData_MetaUpgrade* meta : data.run)
        {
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
        float run = 1.0f;
        uint32_t jumps = 0;
        uint32_t mask = 0;
        for (const auto& [meta, count] : stacks)
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                dps *= meta->m_pMinorHero.m_fPrimaryWeaponDPS;
                run *= meta->m_pMinorHero.m_fRunSpeed;
            }
            jumps += count * meta->m_pMajorHero.m_ulJumpJetJumps;
            for (const GHEquipmentAttribute* attribute :
                 meta->m_pMajorPrimaryWeapon.m_pMod->m_apAttributeSets[0]->m_apAttributes)
            {
                if (attribute->m_eType == ITEMATTRIBUTE_RATE_OF_FIRE)
                    for (uint32_t i = 0; i < count; ++i)
                        rate *= attribute->m_fValue;
                else if (attribute->m_eType == ITEMATTRIBUTE_SHOT_PAUSE)
                    pause += static_cast<float>(count) * attribute->m_fValue;
                else if (attribute->m_eType == ITEMATTRIBUTE_PROJECTILE_EFFECT)
                    mask |= 1u << attribute->m_eEffect;
            }
        }
        benchmark::DoNotOptimize(dps + rate + pause + run);
        benchmark::DoNotOptimize(jumps + mask);
    }
}
BENCHMARK(BM_UpgradeFold30x3HandWritten);
} // namespace
