// Loading through the resource system against its floors, measured in the same run:
// - many small raw resources through RequestResourceLoad and Update, against reading and decoding the same
//   files directly on one thread;
// - the time of one frame's Update while a large file loads, against an Update with nothing to do.
#include "FileManager/MXFileSystemManager.h"
#include "IO/MXIOStream_File.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceDescriptor.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

struct MXProjectData_Core_Raw_BenchItem
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_BenchItem)
    uint32_t m_ulValue = 0;
    MXArray<uint8_t> m_aBytes;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_BenchItem, declaration)
{
    MX_MEMBER(declaration, m_ulValue);
    MX_MEMBER(declaration, m_aBytes);
}

class MXResourcePlugin_Core_BenchItem : public MXResource
{
    MX_DECLARE_TYPE(MXResourcePlugin_Core_BenchItem)
};
MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_BenchItem, MXResource)

class MXResourceDescriptor_Core_BenchItem : public MXResourceDescriptor
{
public:
    static MXResourceDescriptor_Core_BenchItem* GetInstance()
    {
        static MXResourceDescriptor_Core_BenchItem s_Descriptor;
        s_Descriptor.m_pRawDataType = MXProjectData_Core_Raw_BenchItem::GetReflectedDataType();
        return &s_Descriptor;
    }
    const char* GetTypeName() const override { return "Bench_Item"; }
    const char* GetShortName() const override { return "item"; }
    const MXTypeInfo* GetResourceType() const override
    {
        return *MXResourcePlugin_Core_BenchItem::GetStaticType();
    }
    MXReflectedDataType* GetRawDataType() const override { return m_pRawDataType; }
    MXReflectedDataType* GetPayloadDataType() const override { return nullptr; }
    bool CooksPerRenderApi() const override { return false; }
    bool HasPayloadPart() const override { return false; }
    bool HasCookedPart() const override { return false; }
    int32_t GetAuxiliarySetting() const override { return 2; }
    bool IsStaticByDefault() const override { return false; }
    bool IsCritical() const override { return false; }
    bool ImportsAtStartup() const override { return false; }
};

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
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/mxbench-XXXXXX";
        m_Root = mkdtemp(pattern.data());
        const std::filesystem::path data = m_Root / "data";
        std::filesystem::create_directories(data / "raw/item");
        for (int i = 0; i < kSmallCount; ++i)
        {
            const std::string path =
                (data / "raw/item" / ("small" + std::to_string(i) + ".rawitem")).string();
            WriteItem(path, static_cast<uint32_t>(i), 256);
            m_astrSmallFiles.push_back(path);
        }
        WriteItem((data / "raw/item/large.rawitem").string(), 1, kLargeBytes);

        m_pFiles = std::make_unique<MXFileSystemManager>();
        std::string root = data.string() + "/";
        for (char& c : root)
            if (c == '/')
                c = '\\';
        m_pFiles->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, root.c_str());
        m_pSystem = std::make_unique<MXResourceSystem_Impl>("linux", "ogl", "..\\project.xml");
        MXResourceDescriptor* item = MXResourceDescriptor_Core_BenchItem::GetInstance();
        m_pSystem->RegisterDescriptor(item);
        for (int i = 0; i < kSmallCount; ++i)
            m_apSmall.push_back(
                m_pSystem->GetResourceByName(item, ("small" + std::to_string(i)).c_str(), true));
        m_pLarge = m_pSystem->GetResourceByName(item, "large", true);
    }
    ~tBenchProject()
    {
        m_pSystem.reset();
        m_pFiles.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }

    static void WriteItem(const std::string& path, uint32_t value, std::size_t bytes)
    {
        MXResource::tDataTable table;
        auto* entry = new MXResource::tDataEntry;
        auto* item = new MXProjectData_Core_Raw_BenchItem;
        item->m_ulValue = value;
        item->m_aBytes.resize(bytes);
        entry->m_pType = MXProjectData_Core_Raw_BenchItem::GetReflectedDataType();
        entry->m_pData = item;
        table.m_apData.push_back(entry);
        MXIOStream_MemoryDynamic stream;
        MXReflectionInterface::GetInstance()->Serialize(
            &stream, &table, MXResource::tDataTable::GetReflectedDataType(), nullptr, true);
        std::vector<char> buffer(static_cast<std::size_t>(stream.GetSize()));
        stream.Seek(0);
        stream.Read(buffer.data(), buffer.size());
        std::ofstream(path, std::ios::binary)
            .write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    }

    std::filesystem::path m_Root;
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
