// The game folder's data as one pack, the form a shipped game runs from: <game>/pack/data.pak holds every
// file below data/ except the working folder tmp/, and the complete raw-data cache as "raw\rawcache.dat",
// which a game running from packs reads in place of a scan of its files. A program started in a data
// folder that holds only this pack (with project.xml above it) mounts it and runs from it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

struct MXPluginInitContext;

inline constexpr const char* kGamePackPath = "pack/data.pak"; // below the game folder

// Runs a start-up over the built folder to write the raw-data cache, then writes the pack. The current
// folder must be the game folder's data/, and no other resource system may exist. False with the reason.
// report, when given, hears progress lines while a large folder is read.
[[nodiscard]] bool MXWriteGamePack(MXPluginInitContext& context, const std::filesystem::path& game,
                                   std::string& error,
                                   const std::function<void(const std::string&)>& report = {});
