/*
 * Builds a game's pack file from its data folder. A temporary resource system is started only to
 * list the raw data into a cache file; that cache is read back into memory and handed to the pack
 * writer along with the folder, and the result is written at `kGamePackPath`. The steps must run
 * in this order, since the writer takes the fresh cache as input.
 */
#include "DataBuild/MXGamePack.h"

#include "Framework/MXPluginInitContext.h"
#include "MXBootstrap.h"
#include "MXPackWriter.h"
#include "MXToolProgress.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

bool MXWriteGamePack(MXPluginInitContext& context, const fs::path& game, std::string& error,
                     const std::function<void(const std::string&)>& report)
{
    const fs::path data = game / "data";
    const fs::path cachePath = data / "tmp" / "rawcache.dat";
    // A fresh resource system has loaded nothing, so its refresh lists every resource's raw part; an old
    // cache could pass as current and is removed first.
    std::error_code ignored;
    fs::remove(cachePath, ignored);
    {
        std::unique_ptr<MXResourceSystem_Impl> resources(CreateResourceSystem(context));
        MXResourceInitOptions options;
        options.m_bRefreshRawCache = 1;
        resources->Initialize(options);
    }
    std::ifstream in(cachePath, std::ios::binary);
    std::vector<uint8_t> cache((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An unopened stream also reads as empty, so either test ends here before anything is packed.
    if (!in.is_open() || cache.empty())
    {
        error = cachePath.string() + ": the raw-data cache was not written";
        return false;
    }

    MXPackWriter writer;
    std::unique_ptr<MXToolProgress> progress;
    const MXPackWriter::tReadProgress reading = [&](std::size_t read, std::size_t total)
    {
        if (!progress)
            progress = std::make_unique<MXToolProgress>(report, "packing", total);
        // The callback gets a running total while `Advance` takes a step: 300 read with 200 done
        // advances by 100.
        progress->Advance(read - progress->GetDone());
    };
    if (!writer.AddGameData(data.string(), std::move(cache), error, reading))
        return false;
    fs::create_directories((game / kGamePackPath).parent_path(), ignored);
    return writer.WriteFile((game / kGamePackPath).string(), {}, error);
}
