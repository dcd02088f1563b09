// Game data is named case-blindly, but the disk is case-sensitive here: these helpers find the entry
// whose spelling matches, trying the exact spelling of each part first.
#pragma once

#include <optional>
#include <string>

enum class eCaseBlindKind
{
    FILE, // a regular file
    DIRECTORY,
};

// osPath uses '/'. The first existing spelling of that kind; among several spellings of one part that
// differ only in case, the lowest in byte order. "." and ".." parts are taken as they are.
std::optional<std::string> MXResolveCaseBlind(const std::string& osPath, eCaseBlindKind kind);
