// Engine paths use '\'; the OS sees '/'. The conversion happens here and nowhere earlier.
#pragma once

#include <algorithm>
#include <string>

inline std::string MXToOSPath(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}
