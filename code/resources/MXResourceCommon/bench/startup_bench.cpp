// Start-up of a project of 2,000 small resources: the raw phase served by the raw-data cache (one file,
// four loader threads) against the same resources loaded one file at a time, in the same run. The
// combined benchmark reports the ratio of the two medians' worth as "loose_per_cache".
#include "BenchProject.h"
#include "FileManager/MXFileSystemManager.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kResourceCount = 2000;

// Two copies of one project: in the second "tmp" is a file, so no cache can be written or read there and
// every raw part loads from its own file.
class tStartupProjects
{
public:
    static tStartupProjects& Get()
    {
        static tStartupProjects s_Projects;
        return s_Projects;
    }

    // One start-up's raw phase on a fresh file system and resource system.
    void Start(bool cached)
    {
        auto files = std::make_unique<MXFileSystemManager>();
        files->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP,
                               BenchEnginePath((cached ? m_Cached : m_Loose) / "exe").c_str());
        auto system = std::make_unique<MXResourceSystem_Impl>("linux", "ogl", "..\\project.xml");
        system->RegisterDescriptor(MXResourceDescriptor_Core_BenchItem::GetInstance());
        MXResourceInitOptions options;
        options.m_bLoadRawAndCritical = 1;
        system->Initialize(options);
        MXResourceDescriptor* type = MXResourceDescriptor_Core_BenchItem::GetInstance();
        m_ulLoaded = 0;
        for (uint32_t i = 0; i < system->GetResourceCount(type); ++i)
            if (system->GetResourceByIndex(type, i)->GetCommonRawData())
                ++m_ulLoaded;
    }
    // Resources with raw data after the last start: every one, or the figures mean nothing.
    uint32_t m_ulLoaded = 0;
    // Where a start-up on the cached project starts.
    std::string GetCachedStartupFolder() const { return BenchEnginePath(m_Cached / "exe"); }

private:
    tStartupProjects()
    {
        m_Cached = m_Folder.Path() / "cached/data";
        m_Loose = m_Folder.Path() / "loose/data";
        for (const std::filesystem::path& data : {m_Cached, m_Loose})
        {
            std::filesystem::create_directories(data / "exe");
            for (int i = 0; i < kResourceCount; ++i)
                WriteBenchItem(data / "raw/item" / ("item" + std::to_string(i) + ".rawitem"),
                               static_cast<uint32_t>(i), 200);
        }
        std::ofstream(m_Loose / "tmp") << "not a folder";
        // The first start writes the cache; later ones find it current.
        Start(true);
    }

    tBenchFolder m_Folder;
    std::filesystem::path m_Cached;
    std::filesystem::path m_Loose;
};

double Seconds(void (*start)())
{
    const auto begin = std::chrono::steady_clock::now();
    start();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

void BM_StartupFromTheRawCache(benchmark::State& state)
{
    tStartupProjects& projects = tStartupProjects::Get();
    for (auto _ : state)
        projects.Start(true);
    if (projects.m_ulLoaded != kResourceCount)
        state.SkipWithError("not every resource was loaded");
    state.SetItemsProcessed(state.iterations() * kResourceCount);
}
BENCHMARK(BM_StartupFromTheRawCache)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the same project without a usable cache.
void BM_StartupFromLooseFiles(benchmark::State& state)
{
    tStartupProjects& projects = tStartupProjects::Get();
    for (auto _ : state)
        projects.Start(false);
    if (projects.m_ulLoaded != kResourceCount)
        state.SkipWithError("not every resource was loaded");
    state.SetItemsProcessed(state.iterations() * kResourceCount);
}
BENCHMARK(BM_StartupFromLooseFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both in each iteration, alternating, so the ratio sees the same machine load.
void BM_StartupLooseToCacheRatio(benchmark::State& state)
{
    tStartupProjects::Get();
    double cached = 0.0;
    double loose = 0.0;
    for (auto _ : state)
    {
        cached += Seconds([] { tStartupProjects::Get().Start(true); });
        loose += Seconds([] { tStartupProjects::Get().Start(false); });
    }
    state.counters["cache_ms"] = 1000.0 * cached / double(state.iterations());
    state.counters["loose_ms"] = 1000.0 * loose / double(state.iterations());
    state.counters["loose_per_cache"] = cached > 0.0 ? loose / cached : 0.0;
}
BENCHMARK(BM_StartupLooseToCacheRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Building the table of one type as start-up does: each name looked up and made, then found again. Seconds
// per resource.
double TableSecondsPerResource(int count)
{
    auto files = std::make_unique<MXFileSystemManager>();
    files->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP,
                           tStartupProjects::Get().GetCachedStartupFolder().c_str());
    auto system = std::make_unique<MXResourceSystem_Impl>("linux", "ogl", "..\\project.xml");
    MXResourceDescriptor* type = MXResourceDescriptor_Core_BenchItem::GetInstance();
    system->RegisterDescriptor(MXResourceDescriptor_Core_BenchItem::GetInstance());
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("table_entry_" + std::to_string(i));
    const auto begin = std::chrono::steady_clock::now();
    for (const std::string& name : names)
        benchmark::DoNotOptimize(system->GetResourceByName(type, name.c_str(), true));
    for (const std::string& name : names)
        benchmark::DoNotOptimize(system->GetResourceByName(type, name.c_str(), false));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / count;
}

// The cost per resource must not grow with the table: "per_resource_growth" is the cost per resource of a
// table of 8,000 over one of 1,000 (a lookup that walks the table gives about 8).
void BM_ResourceTableGrowth(benchmark::State& state)
{
    double small = 0.0;
    double large = 0.0;
    for (auto _ : state)
    {
        small += TableSecondsPerResource(1000);
        large += TableSecondsPerResource(8000);
    }
    state.counters["ns_per_resource_1000"] = 1e9 * small / double(state.iterations());
    state.counters["ns_per_resource_8000"] = 1e9 * large / double(state.iterations());
    state.counters["per_resource_growth"] = small > 0.0 ? large / small : 0.0;
}
BENCHMARK(BM_ResourceTableGrowth)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
} // namespace
