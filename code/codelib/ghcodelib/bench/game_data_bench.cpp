// The game tables on their hot paths: the configuration accessor, the perk lookup by id, the contact-tag
// lookup and curve
// evaluation per call (warm, with heap allocations per call), each beside the hand-written floor doing the
// same job; and start-up's raw loading of 20,000 projectiles from an archive beside constructing the same
// objects directly.
#include "HeapAllocationCounter.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "ProjectData/MXCurve.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "process/MXCachedXRefLookup.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "projectdata/GHTags.h"
#include "resources/GHResourcePlugin_GameData.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kGameDataBenchObjects = 20000;

void GameDataBenchDeclare()
{
    static const bool s_bDone = []
    {
        GHResourceDescriptor_GeneralConfig::GetInstance();
        GHResourceDescriptor_ShotPatterns::GetInstance();
        return true;
    }();
    (void)s_bDone;
}

void GameDataBenchReportAllocations(benchmark::State& state, uint64_t before)
{
    state.counters["allocs/call"] = benchmark::Counter(
        static_cast<double>(MXBenchHeapAllocations() - before) / static_cast<double>(state.iterations()));
}

GHProjectData_GlobalConfig* volatile g_pGameDataBenchFloor = nullptr;

void BM_GetGlobalConfigWarm(benchmark::State& state)
{
    GameDataBenchDeclare();
    auto config = std::make_unique<GHProjectData_GlobalConfig>();
    GHProjectData_GlobalConfig::GetGlobalConfig();
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
        benchmark::DoNotOptimize(GHProjectData_GlobalConfig::GetGlobalConfig());
    GameDataBenchReportAllocations(state, before);
}
BENCHMARK(BM_GetGlobalConfigWarm);

// The floor: reading a global pointer.
void BM_GetGlobalConfigFloor(benchmark::State& state)
{
    auto config = std::make_unique<GHProjectData_GlobalConfig>();
    g_pGameDataBenchFloor = config.get();
    for (auto _ : state)
        benchmark::DoNotOptimize(g_pGameDataBenchFloor);
}
BENCHMARK(BM_GetGlobalConfigFloor);

// Every contact tag loaded, as a running game has them.
std::unique_ptr<MXProjectData_ContactTagTopLevel> GameDataBenchContactTags()
{
    GameDataBenchDeclare();
    auto tags = std::make_unique<MXProjectData_ContactTagTopLevel>();
    for (uint32_t i = 0; i < GH_TAG_COUNT; ++i)
    {
        auto* tag = new MXProjectData_ContactTag;
        tag->m_strName = MXEnumConverter<eGHTags>::Get().GetString(i);
        tags->m_apTags.push_back(tag);
    }
    MXCachedXRefLookup::GetInstance()->Clear();
    return tags;
}

void BM_GetContactTagWarm(benchmark::State& state)
{
    auto tags = GameDataBenchContactTags();
    GHGetContactTag(GH_TAG_MOB);
    uint32_t i = 0;
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(GHGetContactTag(static_cast<eGHTags>(i)));
        i = (i + 1) % GH_TAG_COUNT;
    }
    GameDataBenchReportAllocations(state, before);
    MXCachedXRefLookup::GetInstance()->Clear();
}
BENCHMARK(BM_GetContactTagWarm);

// The floors: the tag read from an array by value, and found in a map keyed like the cache's.
void BM_GetContactTagFloorPointer(benchmark::State& state)
{
    auto tags = GameDataBenchContactTags();
    std::vector<MXProjectData_ContactTag*> direct(tags->m_apTags.begin(), tags->m_apTags.end());
    uint32_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(direct[i]);
        i = (i + 1) % GH_TAG_COUNT;
    }
}
BENCHMARK(BM_GetContactTagFloorPointer);

void BM_GetContactTagFloorMap(benchmark::State& state)
{
    auto tags = GameDataBenchContactTags();
    std::map<std::pair<const void*, const void*>, std::vector<MXProjectData_ContactTag*>> map;
    // One entry, as the cache holds in this run.
    map[{&MXEnumConverter<eGHTags>::Get(), MXProjectData_ContactTag::GetReflectedDataType()}].assign(
        tags->m_apTags.begin(), tags->m_apTags.end());
    const std::pair<const void*, const void*> key{&MXEnumConverter<eGHTags>::Get(),
                                                  MXProjectData_ContactTag::GetReflectedDataType()};
    uint32_t i = 0;
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.find(key)->second[i]);
        i = (i + 1) % GH_TAG_COUNT;
    }
    GameDataBenchReportAllocations(state, before);
}
BENCHMARK(BM_GetContactTagFloorMap);

void BM_CurveEvaluate(benchmark::State& state)
{
    GameDataBenchDeclare();
    GHProjectData_ProjectileCurve curve;
    curve.m_pCurve->m_avPoints[0].m_vPoint = MXVector2(0.0f, 0.0f);
    curve.m_eCurveType = GH_CURVE_PINGPONG;
    float t = 0.0f;
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(curve.Evaluate(t));
        t += 0.013f;
    }
    GameDataBenchReportAllocations(state, before);
}
BENCHMARK(BM_CurveEvaluate);

// The floor: the same record evaluated by hand for what it is, a ping-pong over one Bezier segment between
// keys at x 0 and 1 (so the segment's parameter is x itself), read from the record as the game's data must
// be. A straight line with the numbers folded in would be a cheaper job than the one the curve does: flat
// tangents make the height 3x^2(1 - x) + x^3, not x.
void BM_CurveEvaluateFloor(benchmark::State& state)
{
    GameDataBenchDeclare();
    GHProjectData_ProjectileCurve curve;
    curve.m_pCurve->m_avPoints[0].m_vPoint = MXVector2(0.0f, 0.0f);
    curve.m_eCurveType = GH_CURVE_PINGPONG;
    const MXCurvePoint* keys = curve.m_pCurve->m_avPoints.begin();
    float t = 0.0f;
    for (auto _ : state)
    {
        float x = t / curve.m_fDuration;
        x = 2.0f * (x * 0.5f - static_cast<float>(static_cast<int>(x * 0.5f)));
        if (x >= 1.0f)
            x = 2.0f - x;
        const float s = 1.0f - x;
        const float height = s * s * s * keys[0].m_vPoint.y +
                             3.0f * x * s * s * (keys[0].m_vPoint.y + keys[0].m_vTangentOut.y) +
                             3.0f * x * x * s * (keys[1].m_vPoint.y + keys[1].m_vTangentIn.y) +
                             x * x * x * keys[1].m_vPoint.y;
        benchmark::DoNotOptimize(curve.m_fMinValue + (curve.m_fMaxValue - curve.m_fMinValue) * height);
        t += 0.013f;
    }
}
BENCHMARK(BM_CurveEvaluateFloor);

void GameDataBenchFill(GHProjectData_Projectile& projectile, uint32_t i)
{
    projectile.m_strName = "projectile_" + std::to_string(i);
    projectile.m_fSpeed = static_cast<float>(i % 3000);
    projectile.m_fDamage = static_cast<float>(i % 17);
    projectile.m_fRange = 1000.0f;
}

std::vector<uint8_t> GameDataBenchArchive()
{
    GameDataBenchDeclare();
    auto* root = new GHProjectData_ShotPatternsTopLevel;
    for (uint32_t i = 0; i < kGameDataBenchObjects; ++i)
    {
        auto* projectile = new GHProjectData_Projectile;
        GameDataBenchFill(*projectile, i);
        root->m_apProjectiles.push_back(projectile);
    }
    MXReflectedDataType* type = GHProjectData_ShotPatternsTopLevel::GetReflectedDataType();
    MXIOStream_MemoryDynamic stream;
    MXReflectionInterface::GetInstance()->Serialize(&stream, root, type, nullptr, true);
    type->GetObjectConstructor()->Destroy(root);
    return std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}

void BM_RawLoad20000Projectiles(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = GameDataBenchArchive();
    MXReflectedDataType* type = GHProjectData_ShotPatternsTopLevel::GetReflectedDataType();
    for (auto _ : state)
    {
        MXIOStream_MemoryDynamic stream;
        stream.Write(bytes.data(), bytes.size());
        stream.Seek(0);
        MXReflectedDataType* expected = type;
        void* root = MXReflectionInterface::GetInstance()->Deserialize(&stream, &expected, true, false, true);
        MXReflectionInterface::GetInstance()->RunPendingPostLoads();
        state.PauseTiming();
        type->GetObjectConstructor()->Destroy(root);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kGameDataBenchObjects);
}
BENCHMARK(BM_RawLoad20000Projectiles)->Unit(benchmark::kMillisecond);

// The reference: the same objects constructed and filled directly (each still takes a GUID and registers).
// A perk by id among the 16 of a loaded table (the last one asked for), beside a hand-written scan of the
// same perks.
std::vector<std::unique_ptr<GHProjectData_Perk>> GameDataBenchPerks()
{
    GHResourceDescriptor_Perks::GetInstance();
    std::vector<std::unique_ptr<GHProjectData_Perk>> perks;
    for (uint32_t i = 0; i < 16; ++i)
    {
        perks.push_back(std::make_unique<GHProjectData_Perk>());
        perks.back()->m_ePerk = static_cast<eGHPerk>(i);
    }
    return perks;
}

void BM_PerkFindByIdWarm(benchmark::State& state)
{
    const auto perks = GameDataBenchPerks();
    GHProjectData_Perk::FindById(static_cast<eGHPerk>(15));
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
        benchmark::DoNotOptimize(GHProjectData_Perk::FindById(static_cast<eGHPerk>(15)));
    GameDataBenchReportAllocations(state, before);
}
BENCHMARK(BM_PerkFindByIdWarm);

void BM_PerkFindByIdFloor(benchmark::State& state)
{
    const auto perks = GameDataBenchPerks();
    for (auto _ : state)
    {
        const GHProjectData_Perk* found = nullptr;
        for (const auto& perk : perks)
            if (perk->m_ePerk == static_cast<eGHPerk>(15))
            {
                found = perk.get();
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PerkFindByIdFloor);

void BM_Construct20000Projectiles(benchmark::State& state)
{
    GameDataBenchDeclare();
    for (auto _ : state)
    {
        auto* root = new GHProjectData_ShotPatternsTopLevel;
        for (uint32_t i = 0; i < kGameDataBenchObjects; ++i)
        {
            auto* projectile = new GHProjectData_Projectile;
            GameDataBenchFill(*projectile, i);
            root->m_apProjectiles.push_back(projectile);
        }
        state.PauseTiming();
        delete root;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kGameDataBenchObjects);
}
BENCHMARK(BM_Construct20000Projectiles)->Unit(benchmark::kMillisecond);
} // namespace
