// Reading a 64 MiB member through a pack against reading the same bytes from a plain file, in the same
// run: the pack's cost is the descramble from its mapping into the caller's buffer and its locks. Both
// files sit in the page cache after the first pass. Compare bytes_per_second of the two medians.
#include "IO/MXIOStream_File.h"
#include "IO/MXPackFile.h"
#include "MXPackWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace
{
constexpr std::size_t kMemberSize = 64u << 20;
constexpr std::size_t kChunk = 1u << 20;

// The plain file and the pack, made once and removed at exit.
struct tBenchFiles
{
    tBenchFiles()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mxpackbench-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_strFolder = pattern;
        std::vector<uint8_t> bytes(kMemberSize);
        std::mt19937 random(7);
        for (std::size_t i = 0; i < bytes.size(); i += 4)
        {
            const uint32_t value = random();
            std::memcpy(bytes.data() + i, &value, 4);
        }
        std::ofstream(m_strFolder + "/plain.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        MXPackWriter writer;
        std::string error;
        if (!writer.AddMember("textures/big.bin", std::move(bytes), error) ||
            !writer.WriteFile(m_strFolder + "/bench.pak", {}, error))
            std::abort();
        m_iPackId = MXPackFile::Mount(m_strFolder + "/bench.pak");
        if (m_iPackId < 0)
            std::abort();
    }
    ~tBenchFiles()
    {
        MXPackFile::Unmount(m_iPackId);
        std::error_code ignored;
        std::filesystem::remove_all(m_strFolder, ignored);
    }
    std::string m_strFolder;
    int32_t m_iPackId = -1;
};

tBenchFiles& Files()
{
    static tBenchFiles s_Files;
    return s_Files;
}

void ReadAll(MXIOStream& stream, std::vector<uint8_t>& buffer, benchmark::State& state)
{
    int64_t total = 0;
    for (int64_t got; (got = stream.Read(buffer.data(), buffer.size())) > 0;)
        total += got;
    if (total != int64_t(kMemberSize))
        state.SkipWithError("short read");
}

void BM_PlainFile(benchmark::State& state)
{
    const std::string path = Files().m_strFolder + "/plain.bin";
    std::vector<uint8_t> buffer(kChunk);
    for (auto _ : state)
    {
        MXRefPtr<MXIOStream_File> stream = new MXIOStream_File();
        if (!stream->Open(path.c_str(), MXIOStream::OPEN_READ))
            state.SkipWithError("cannot open");
        ReadAll(*stream, buffer, state);
        stream->Close();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMemberSize));
}
BENCHMARK(BM_PlainFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PackMember(benchmark::State& state)
{
    Files();
    std::vector<uint8_t> buffer(kChunk);
    for (auto _ : state)
    {
        MXIOStream_PackFile stream(MXPackFile::OpenMember("Textures\\Big.bin"), "textures\\big.bin");
        ReadAll(stream, buffer, state);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMemberSize));
}
BENCHMARK(BM_PackMember)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace
