// What the unlockables world code does after every kill: every pending unlockable tests all its
// conditions against the profile. 50 unlockables of a runs condition and a pickup condition that do not
// hold yet (the common case: nothing logs), beside a hand-written loop over the same requirements.
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHUnlockables.h"
#include "projectdata/GHUpgrades.h"
#include "resources/GHResourcePlugin_GameData.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// The heap allocation count of the binary (its counter lives in game_data_bench.cpp).
uint64_t MXBenchHeapAllocations();

namespace
{
constexpr int kUnlockBenchUnlockables = 50;

GHPlayerData* s_pUnlockBenchProfile = nullptr;

template <typename T> GHProjectData_UnlockCondition* UnlockBenchEntry(T* condition)
{
    auto* entry = new GHProjectData_UnlockCondition;
    entry->m_pDataType = T::GetReflectedDataType();
    entry->m_pData = condition;
    return entry;
}

struct tUnlockBenchWorld
{
    tUnlockBenchWorld()
    {
        GHResourceDescriptor_Unlockables::GetInstance();
        profile.m_pUnlockables->m_ulNumRunsSuccess = 3;
        profile.m_pUnlockables->m_ulNumRunsFailed = 7;
        profile.m_pUnlockables->m_uiGoldPickedup = 900;
        s_pUnlockBenchProfile = &profile;
        GHSetUpgradeConditionSource({[] { return s_pUnlockBenchProfile; }, nullptr});
        for (int i = 0; i < kUnlockBenchUnlockables; ++i)
        {
            auto* runs = new GHProjectData_UnlockCondition_RunsCompleted;
            runs->m_ulRequireSuccessRuns = 2;
            runs->m_ulRequireAnyRuns = 20 + static_cast<uint64_t>(i);
            auto* gold = new GHProjectData_UnlockCondition_Pickup;
            gold->m_ePickupType = GHUNLOCKPICKUP_GOLD;
            gold->m_uiPickupCount = 500;
            auto* unlockable = new GHProjectData_TopLevelUnlockable;
            // The gold condition holds, so every unlockable tests both kinds until the runs one fails.
            unlockable->m_apUnlockConditions.push_back(UnlockBenchEntry(gold));
            unlockable->m_apUnlockConditions.push_back(UnlockBenchEntry(runs));
            pending.emplace_back(unlockable);
        }
    }
    ~tUnlockBenchWorld()
    {
        GHSetUpgradeConditionSource({});
        s_pUnlockBenchProfile = nullptr;
    }

    GHPlayerData profile;
    std::vector<std::unique_ptr<GHProjectData_TopLevelUnlockable>> pending;
};

void BM_UnlockReevaluation50PerKill(benchmark::State& state)
{
    tUnlockBenchWorld world;
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
    {
        int holding = 0;
        for (const auto& unlockable : world.pending)
            holding += unlockable->AllConditionsHold() ? 1 : 0;
        benchmark::DoNotOptimize(holding);
    }
    state.counters["allocs/kill"] = benchmark::Counter(
        static_cast<double>(MXBenchHeapAllocations() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_UnlockReevaluation50PerKill);

// The floor: the same comparisons on plain records, the profile read through the same source.
void BM_UnlockReevaluation50PerKillHandWritten(benchmark::State& state)
{
    tUnlockBenchWorld world;
    struct tPlain
    {
        uint32_t m_uiGold;
        uint64_t m_ulSuccess;
        uint64_t m_ulAny;
    };
    std::vector<tPlain> plain;
    for (int i = 0; i < kUnlockBenchUnlockables; ++i)
        plain.push_back({500u, 2u, 20u + static_cast<uint64_t>(i)});
    for (auto _ : state)
    {
        int holding = 0;
        for (const tPlain& entry : plain)
        {
            const GHPlayerUnlockableData& data = *GHGetConditionPlayerData()->m_pUnlockables;
            const uint64_t success = data.m_ulNumRunsSuccess;
            const uint64_t any = success + data.m_ulNumRunsFailed;
            holding += data.m_uiGoldPickedup >= entry.m_uiGold && success >= entry.m_ulSuccess &&
                               any >= entry.m_ulAny
                           ? 1
                           : 0;
        }
        benchmark::DoNotOptimize(holding);
    }
}
BENCHMARK(BM_UnlockReevaluation50PerKillHandWritten);
} // namespace
