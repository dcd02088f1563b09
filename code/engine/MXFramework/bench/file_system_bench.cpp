// Looking files up through the file system manager in a folder of 5,000 files: a hit, and a miss that
// tries every location and the case-blind match, against one stat of the path (the floor).
#include "FileManager/MXFileSystemManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
// Both lookup loops wrap their counter at this count, so iteration 5000 asks for number 0 again
// and every hit name stays within f0 to f4999.
constexpr int kFiles = 5000;

struct tLookupFolder
{
    tLookupFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        // mkdtemp replaces the six X characters in place, so the template has to sit in a writable
        // string. An unset or empty TMPDIR falls back to /tmp.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mxfsbench-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_Root = pattern;
        fs::create_directories(m_Root / "data" / "cooked");
        fs::create_directories(m_Root / "user");
        for (int i = 0; i < kFiles; ++i)
            std::ofstream(m_Root / "data" / "cooked" / ("f" + std::to_string(i) + ".cookedmesh")) << i;
        // Listings of folders that changed within the last seconds are not kept.
        fs::last_write_time(m_Root / "data" / "cooked",
                            fs::file_time_type::clock::now() - std::chrono::minutes(1));
        // Set before the manager is constructed, so a user folder looked up through this variable
        // from then on falls inside the temporary tree and not in the real home.
        setenv("XDG_DATA_HOME", (m_Root / "user").c_str(), 1);
        m_pManager = std::make_unique<MXFileSystemManager>();
        m_pManager->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, (m_Root / "data").c_str());
        m_pManager->AddSearchPath(".\\", MXFileSystemInterface::FLAG_ALL);
    }
    ~tLookupFolder()
    {
        // The manager goes first, while its folders still exist. The error_code overload keeps a
        // failed removal from throwing out of the destructor.
        m_pManager.reset();
        std::error_code ignored;
        fs::remove_all(m_Root, ignored);
    }
    fs::path m_Root;
    std::unique_ptr<MXFileSystemManager> m_pManager;
};

tLookupFolder& Folder()
{
    // Built on the first call and shared by all the benchmarks here. Each of them calls Folder()
    // before its timed loop, so creating the 5,000 files is not measured.
    static tLookupFolder s_Folder;
    return s_Folder;
}

void BM_StatFloor(benchmark::State& state)
{
    // The folder holds only names starting with "f", so this stat fails: the floor is the cost of
    // one unsuccessful system call.
    const std::string path = (Folder().m_Root / "data" / "cooked" / "g1.cookedmesh").string();
    struct stat info;
    for (auto _ : state)
        benchmark::DoNotOptimize(stat(path.c_str(), &info));
}
BENCHMARK(BM_StatFloor)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FileExistsHit(benchmark::State& state)
{
    MXFileSystemManager& manager = *Folder().m_pManager;
    int i = 0;
    for (auto _ : state)
    {
        // The folder on disk is "cooked" with a lower-case c, so on a case-sensitive file system
        // this hit also needs the backslash translated and the case ignored. Building the string
        // is part of the measured time, as it is in the miss benchmark.
        const std::string path = "Cooked\\f" + std::to_string(i++ % kFiles) + ".cookedmesh";
        benchmark::DoNotOptimize(manager.FileExists(path.c_str(), MXFileSystemInterface::FLAG_ALL));
    }
}
BENCHMARK(BM_FileExistsHit)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FileExistsMiss(benchmark::State& state)
{
    MXFileSystemManager& manager = *Folder().m_pManager;
    int i = 0;
    for (auto _ : state)
    {
        // The folder is spelt as on disk and only the file name is absent. The name changes on
        // each iteration, so 5,000 different misses go round.
        const std::string path = "cooked\\g" + std::to_string(i++ % kFiles) + ".cookedmesh";
        benchmark::DoNotOptimize(manager.FileExists(path.c_str(), MXFileSystemInterface::FLAG_ALL));
    }
}
BENCHMARK(BM_FileExistsMiss)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace
