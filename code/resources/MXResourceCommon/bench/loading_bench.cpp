// Loading through the resource system against its floors, measured in the same run:
// - many small raw resources through RequestResourceLoad and Update, against reading and decoding the same
//   files directly on one thread;
// - the time of one frame's Update while a large file loads, against an Update with nothing to do.
#include "BenchProject.h"
#include "FileManager/MXFileSystemManager.h"
#include "IO/MXIOStream_File.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kSmallCount = 500;
constexpr std::size_t kLargeBytes = 48 * 1024 * 1024;

// A project folder with the files, one file system and one resource system for the whole run.
class tBenchProject
{
public:
    static tBenchProject& Get()
    {
        static tBenchProject s_Project;
        return s_Project;
    }

    MXResourceSystem_Impl& System() { return *m_pSystem; }
    std::vector<MXResource*> m_apSmall;
    MXResource* m_pLarge = nullptr;
    std::vector<std::string> m_astrSmallFiles; // OS paths

private:
    tBenchProject()
    {
        const std::filesystem::path data = m_Folder.Path() / "data";
        for (int i = 0; i < kSmallCount; ++i)
        {
            const std::filesystem::path path = data / "raw/item" / ("small" + std::to_string(i) + ".rawitem");
            WriteBenchItem(path, static_cast<uint32_t>(i), 256);
            m_astrSmallFiles.push_back(path.string());
        }
        WriteBenchItem(data / "raw/item/large.rawitem", 1, kLargeBytes);

        m_pFiles = std::make_unique<MXFileSystemManager>();
        m_pFiles->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, BenchEnginePath(data).c_str());
        m_pSystem = std::make_unique<MXResourceSystem_Impl>("linux", "ogl", "..\\project.xml");
        MXResourceDescriptor* item = MXResourceDescriptor_Core_BenchItem::GetInstance();
        m_pSystem->RegisterDescriptor(item);
        for (int i = 0; i < kSmallCount; ++i)
            m_apSmall.push_back(
                m_pSystem->GetResourceByName(item, ("small" + std::to_string(i)).c_str(), true));
        m_pLarge = m_pSystem->GetResourceByName(item, "large", true);
    }
    // Destroyed in reverse: the resource system, its file system, then the folder.
    tBenchFolder m_Folder;
    std::unique_ptr<MXFileSystemManager> m_pFiles;
    std::unique_ptr<MXResourceSystem_Impl> m_pSystem;
};

void RunUntilIdle(MXResourceSystem_Impl& system)
{
    while (system.Update())
        std::this_thread::yield();
}

// Resources loaded per second through requests and frames of Update.
void BM_LoadSmallResourcesThroughUpdate(benchmark::State& state)
{
    tBenchProject& project = tBenchProject::Get();
    MXResourceSystem_Impl& system = project.System();
    for (auto _ : state)
    {
        for (MXResource* resource : project.m_apSmall)
            system.RequestResourceLoad(resource, true, false, false);
        RunUntilIdle(system);
        state.PauseTiming();
        for (MXResource* resource : project.m_apSmall)
            system.RequestResourceUnload(resource, true, false, false);
        RunUntilIdle(system);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSmallCount);
}
BENCHMARK(BM_LoadSmallResourcesThroughUpdate)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same files read and decoded on one thread with nothing in between.
void BM_ReadAndDecodeSmallFilesDirectly(benchmark::State& state)
{
    tBenchProject& project = tBenchProject::Get();
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    std::vector<char> buffer;
    for (auto _ : state)
    {
        for (const std::string& path : project.m_astrSmallFiles)
        {
            MXIOStream_File file;
            file.Open(path.c_str(), MXIOStream::OPEN_READ);
            MXReflectedDataType* type = MXResource::tDataTable::GetReflectedDataType();
            auto* table = static_cast<MXResource::tDataTable*>(
                reflection->Deserialize(&file, &type, true, false, false));
            file.Close();
            benchmark::DoNotOptimize(table);
            delete table;
        }
    }
    state.SetItemsProcessed(state.iterations() * kSmallCount);
}
BENCHMARK(BM_ReadAndDecodeSmallFilesDirectly)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame's Update while a 48 MiB resource is being read and decoded elsewhere.
void BM_FrameUpdateWhileALargeLoadRuns(benchmark::State& state)
{
    tBenchProject& project = tBenchProject::Get();
    MXResourceSystem_Impl& system = project.System();
    for (auto _ : state)
    {
        if (project.m_pLarge->GetPartState(1) != 3)
        {
            state.PauseTiming();
            system.RequestResourceUnload(project.m_pLarge, true, false, false);
            RunUntilIdle(system);
            system.RequestResourceLoad(project.m_pLarge, true, false, false);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(system.Update());
    }
    RunUntilIdle(system);
}
BENCHMARK(BM_FrameUpdateWhileALargeLoadRuns)->Unit(benchmark::kMicrosecond);

// The floor: an Update with nothing queued.
void BM_FrameUpdateWithNothingToDo(benchmark::State& state)
{
    MXResourceSystem_Impl& system = tBenchProject::Get().System();
    for (auto _ : state)
        benchmark::DoNotOptimize(system.Update());
}
BENCHMARK(BM_FrameUpdateWithNothingToDo)->Unit(benchmark::kMicrosecond);
} // namespace
