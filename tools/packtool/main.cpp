// mxpack: packs a folder into one pack file the engine mounts.
//   mxpack <folder> <output.pak> [--data-key N] [--name-key N]
// Keys default to the engine's settings; numbers may be decimal or 0x-prefixed hexadecimal. A game's data
// folder (one holding the working raw-data cache tmp/rawcache.dat, as the data builder and every start
// leave it) is packed the way a program runs from it: without tmp/, with that cache as raw/rawcache.dat.
#include "MXPackWriter.h"
#include "MXToolProgress.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: mxpack <folder> <output.pak> [--data-key N] [--name-key N]\n");
    return 2;
}

bool ParseKey(const char* text, unsigned long limit, unsigned long& value)
{
    char* end = nullptr;
    value = std::strtoul(text, &end, 0);
    return *text && *end == '\0' && text[0] != '-' && value <= limit;
}
} // namespace

int main(int argc, char** argv)
{
    std::string folder, output;
    tPackWriterOptions options;
    for (int i = 1; i < argc; ++i)
    {
        unsigned long value = 0;
        if (std::strcmp(argv[i], "--data-key") == 0 && i + 1 < argc)
        {
            if (!ParseKey(argv[++i], 0xFF, value))
                return Usage();
            options.m_Scramble.m_ucDataKey = static_cast<uint8_t>(value);
        }
        else if (std::strcmp(argv[i], "--name-key") == 0 && i + 1 < argc)
        {
            if (!ParseKey(argv[++i], 0xFFFF, value))
                return Usage();
            options.m_Scramble.m_usNameKey = static_cast<uint16_t>(value);
        }
        else if (argv[i][0] == '-')
            return Usage();
        else if (folder.empty())
            folder = argv[i];
        else if (output.empty())
            output = argv[i];
        else
            return Usage();
    }
    if (folder.empty() || output.empty())
        return Usage();

    MXPackWriter writer;
    std::string error;
    // A large folder takes a while to read: a line per tenth of its files, and none for a small one.
    std::unique_ptr<MXToolProgress> progress;
    const MXPackWriter::tReadProgress reading = [&progress](std::size_t read, std::size_t total)
    {
        if (!progress)
            progress = std::make_unique<MXToolProgress>(
                [](const std::string& line)
                {
                    std::printf("%s\n", line.c_str());
                    std::fflush(stdout);
                },
                "mxpack: reading files", total);
        progress->Advance(read - progress->GetDone());
    };
    namespace fs = std::filesystem;
    std::error_code failure;
    const fs::path cachePath = fs::path(folder) / "tmp" / "rawcache.dat";
    bool added = false;
    if (fs::is_regular_file(cachePath, failure))
    {
        std::ifstream in(cachePath, std::ios::binary);
        std::vector<uint8_t> cache((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof())
        {
            std::fprintf(stderr, "mxpack: '%s' cannot be read\n", cachePath.c_str());
            return 1;
        }
        added = writer.AddGameData(folder, std::move(cache), error, reading);
        if (added)
            std::printf("mxpack: a game's data folder: its raw-data cache goes in as raw/rawcache.dat\n");
    }
    else
    {
        added = writer.AddFolder(folder, error, {}, reading);
        if (added && fs::is_directory(fs::path(folder) / "raw", failure) &&
            !fs::is_regular_file(fs::path(folder) / "raw" / "rawcache.dat", failure))
            std::fprintf(stderr,
                         "mxpack: note: '%s' holds no raw-data cache (tmp/rawcache.dat): a program "
                         "cannot run from this pack; build the folder with mxdatabuild first\n",
                         folder.c_str());
    }
    if (!added || !writer.WriteFile(output, options, error))
    {
        std::fprintf(stderr, "mxpack: %s\n", error.c_str());
        return 1;
    }
    std::printf("mxpack: %zu files packed into %s\n", writer.GetMemberCount(), output.c_str());
    return 0;
}
