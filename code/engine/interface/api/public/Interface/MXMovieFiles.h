// Where movie files come from: names become paths below the interface folder, opened through the
// engine's file system so movies come from the same places as every other data file.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "IO/MXIOStream.h"

#include <string>
#include <vector>

class MXURLBuilder
{
public:
    static constexpr const char* kRoot = "import\\common\\interface\\";
    // parentPath + name for nested loads, else the root + name. A name a movie supplies (parentPath set)
    // must stay inside the data folders: "..", rooted and drive names give an empty path (refused).
    static std::string BuildURL(const std::string& fileName, const std::string& parentPath);
};

class MXMovieRemoteFileOpener
{
public:
    // Lower-cased ASCII letters, '/' as '\'.
    static std::string NormalisePath(const std::string& path);
    // The engine's stream of the normalised path, or null.
    static MXRefPtr<MXIOStream> OpenFile(const std::string& path, std::string* normalisedName = nullptr);
    // The whole file; false when it cannot be opened or read.
    static bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes);
};
