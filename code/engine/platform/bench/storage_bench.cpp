// A 1 MiB save container written and read back through the storage service (a job on the storage worker,
// a crash-safe write, a callback), against the floor: the same bytes written with write, fsync and rename
// and read with read, on the calling thread.
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "JobSystem/MXJobSystem.h"
#include "MessageSystem/MXMessageInterface.h"
#include "Platform/MXPlatformLanProfile.h"
#include "Platform/MXPlatformServiceLan.h"
#include "Platform/MXPlatformServiceStorage.h"
#include "Reflection/MXReflectionInterface.h"
#include "StandaloneFramework.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Both benchmarks move this same 1,048,576-byte content, once out and once back per iteration. A
// world made on first use holds the temporary folder, the services and the filled stream, and both
// benchmarks share it. One sends the stream through the storage service and waits for the jobs;
// the other copies it to a plain buffer and makes the file calls itself.
constexpr size_t kContainerBytes = 1 << 20;

struct tWorld
{
    std::string m_strFolder;
    MXFramework* m_pFramework = nullptr;
    MXPlatformServiceLan* m_pServices = nullptr;
    MXRefPtr<MXIOStream> m_pStream;

    tWorld()
    {
        char folder[] = "/tmp/kelvaran-storage-bench-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        m_strFolder = folder;
        // Must come before the services are made, so that their files land in the temporary folder
        // which the destructor removes.
        setenv("XDG_DATA_HOME", folder, 1);
        m_pFramework = MXStandaloneFramework();
        m_pServices = new MXPlatformServiceLan;
        m_pServices->Initialize("");
        m_pStream = new MXIOStream_MemoryDynamic;
        std::vector<uint8_t> bytes(kContainerBytes);
        // Keeps bits 24 to 31 of the product: i = 1 gives 158 and i = 2 gives 60. The content
        // varies from byte to byte but is the same on every run.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
        m_pStream->Write(bytes.data(), bytes.size());
    }
    ~tWorld()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_strFolder, ignored);
    }
};

tWorld& World()
{
    static tWorld s_World;
    return s_World;
}

// The fields are atomic, so callbacks may set them on another thread. A failure stays set, so one
// check after the loop covers all iterations.
class MXDone final : public MXPlatformServiceStorage_ReadCallback,
                     public MXPlatformServiceStorage_WriteCallback
{
public:
    void OnDataRead(uint32_t, MXIOStream* stream) override
    {
        m_uqBytes += static_cast<uint64_t>(stream->GetSize());
    }
    void OnDataReadError(uint32_t, int32_t) override { m_bFailed = true; }
    void OnDataWritten(uint32_t) override {}
    void OnDataWriteError(uint32_t, int32_t) override { m_bFailed = true; }
    std::atomic<uint64_t> m_uqBytes{0};
    std::atomic<bool> m_bFailed{false};
};

void BM_ServiceWriteAndRead(benchmark::State& state)
{
    tWorld& world = World();
    MXPlatformServiceStorage* storage = world.m_pServices->GetStorageService();
    MXJobSystem* jobs = world.m_pFramework->GetJobSystem();
    MXDone done;
    for (auto _ : state)
    {
        storage->RequestDataWriteAsync(nullptr, 0, "savegamev2", 0, world.m_pStream.get(), &done, false);
        storage->RequestDataReadAsync(nullptr, 0, "savegamev2", 0, &done);
        // The requests are asynchronous; without this wait the loop would time little more than
        // queuing them.
        jobs->WaitForGroups(1u, nullptr, false);
    }
    if (done.m_bFailed)
        state.SkipWithError("a storage request failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * kContainerBytes));
}

void BM_FloorWriteFsyncRenameAndRead(benchmark::State& state)
{
    tWorld& world = World();
    const std::string path = world.m_pServices->GetProfile()->GetUserFolder() + "/floor.dat";
    // In the same folder as the target, because rename cannot cross file systems.
    const std::string temporary = path + ".tmp";
    std::vector<uint8_t> bytes(kContainerBytes);
    world.m_pStream->Seek(0);
    world.m_pStream->Read(bytes.data(), bytes.size());
    std::vector<uint8_t> back(kContainerBytes);
    for (auto _ : state)
    {
        const int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Here and below the call stands before ok, so it runs even after a failure, and an
        // earlier failure is kept. A short write counts as one.
        bool ok = write(out, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        // The data must reach the disk before the rename, or a crash could leave the final name on
        // incomplete content.
        ok = fsync(out) == 0 && ok;
        close(out);
        ok = rename(temporary.c_str(), path.c_str()) == 0 && ok;
        const int in = open(path.c_str(), O_RDONLY);
        // The file was just written, so this read may be served from the page cache.
        ok = read(in, back.data(), back.size()) == static_cast<ssize_t>(back.size()) && ok;
        close(in);
        if (!ok)
            state.SkipWithError("the floor's file calls failed");
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * kContainerBytes));
}
} // namespace

BENCHMARK(BM_ServiceWriteAndRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FloorWriteFsyncRenameAndRead)->Unit(benchmark::kMillisecond)->UseRealTime();
