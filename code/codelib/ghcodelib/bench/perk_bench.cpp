// Generic perks on mob deaths as the host fires them: 100 deaths, four heroes of one class whose record
// holds 20 generic perks (one stack each), two of which give gold on a death; beside a hand-written loop over
// the same record that finds the two by trigger and pays the same gold.
#include "StandaloneFramework.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHHeroClass.h"
#include "resources/GHResourcePlugin_GameData.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

// The heap allocation count of the binary (its counter lives in game_data_bench.cpp).
uint64_t MXBenchHeapAllocations();

namespace
{
constexpr uint32_t kPerkBenchDeaths = 100;
constexpr uint32_t kPerkBenchPerks = 20;

class GHPerkBenchHero : public GHPerkHero
{
public:
    explicit GHPerkBenchHero(uint32_t slot) : m_uiSlot(slot) {}
    uint32_t GetPlayerSlot() const override { return m_uiSlot; }
    MXActorEntry* GetPerkActor() const override { return nullptr; }
    void SpawnAtHero(MXProjectData_Core_Raw_ActorPrefab*) override {}
    void FireShotPattern(GHProjectData_ShotPattern*) override {}
    void RefreshEquipmentStats() override {}
    void RepairSecondWeapon(float) override {}
    void AddOrbitalShields(uint32_t) override {}

private:
    uint32_t m_uiSlot;
};

struct tPerkBenchProfile
{
    tPerkBenchProfile()
    {
        MXStandaloneFramework();
        GHResourceDescriptor_Perks::GetInstance();
        heroClass.m_strName = "bench_class";
        for (uint32_t slot = 0; slot < GHPlayerData::kPlayerSlots; ++slot)
        {
            profile.m_ppRunData[slot]->m_pClass = &heroClass;
            heroes.emplace_back(slot);
        }
        GHPlayerCharacterPerks& record = *profile.GetCharacterPerks(0, nullptr);
        for (uint32_t i = 0; i < kPerkBenchPerks; ++i)
        {
            GHProjectData_Perk perk;
            perk.m_strName = "bench_perk_" + std::to_string(i);
            perk.m_ePerk = GHPERK_OTHERS;
            perk.m_ePerkTigger = i % 10 == 3 ? GHPERKTRIGGER_ON_ENEMY_DEAD : GHPERKTRIGGER_ON_HEALED;
            perk.m_ePerkAction = GHPERKACTION_GIVEGOLD;
            perk.m_fBaseValue = 1.0f;
            record.AddPerk(&perk, false);
        }
    }

    GHProjectData_HeroClass heroClass;
    GHPlayerData profile;
    std::vector<GHPerkBenchHero> heroes;
};

tPerkBenchProfile& PerkBenchProfile()
{
    static tPerkBenchProfile s_Profile;
    return s_Profile;
}

void BM_PerkTriggersOnMobDeaths(benchmark::State& state)
{
    tPerkBenchProfile& data = PerkBenchProfile();
    // One warm pass: the run's perk counters are made on a perk's first firing.
    for (GHPerkBenchHero& hero : data.heroes)
        data.profile.TriggerPerks(GHPERKTRIGGER_ON_ENEMY_DEAD, hero);
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
    {
        for (uint32_t death = 0; death < kPerkBenchDeaths; ++death)
            for (GHPerkBenchHero& hero : data.heroes)
                data.profile.TriggerPerks(GHPERKTRIGGER_ON_ENEMY_DEAD, hero);
        benchmark::DoNotOptimize(data.profile.m_ppRunData[0]->m_iGold);
    }
    state.counters["allocs/event"] =
        benchmark::Counter(static_cast<double>(MXBenchHeapAllocations() - before) /
                           static_cast<double>(state.iterations() * kPerkBenchDeaths * data.heroes.size()));
}
BENCHMARK(BM_PerkTriggersOnMobDeaths)->Unit(benchmark::kMicrosecond);

// The floor: the same entries walked once per hero and death, the matching ones paid directly and counted
// in the run, as a firing must be (once-per-session perks read the count).
void BM_PerkTriggersOnMobDeathsHandWritten(benchmark::State& state)
{
    tPerkBenchProfile& data = PerkBenchProfile();
    const GHPlayerCharacterPerks& record = *data.profile.m_apCharacterPerks[0];
    const std::size_t perks = record.m_apPerks.size();
    std::vector<uint32_t> counts(GHPlayerData::kPlayerSlots * perks);
    benchmark::DoNotOptimize(counts.data());
    for (auto _ : state)
    {
        for (uint32_t death = 0; death < kPerkBenchDeaths; ++death)
            for (uint32_t slot = 0; slot < GHPlayerData::kPlayerSlots; ++slot)
                for (std::size_t i = 0; i < perks; ++i)
                    if (const GHProjectData_Perk* perk = record.m_apPerks[i];
                        perk->m_ePerkTigger == GHPERKTRIGGER_ON_ENEMY_DEAD)
                    {
                        ++counts[slot * perks + i];
                        data.profile.m_ppRunData[slot]->m_iGold += static_cast<uint32_t>(perk->m_fBaseValue);
                    }
        benchmark::DoNotOptimize(data.profile.m_ppRunData[0]->m_iGold);
    }
}
BENCHMARK(BM_PerkTriggersOnMobDeathsHandWritten)->Unit(benchmark::kMicrosecond);
} // namespace
