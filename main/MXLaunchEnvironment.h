#pragma once
// What the launcher changes in the environment before it starts the engine.
#include <string>

// glibc's tunables with its heap on transparent huge pages. A value the user gave that tunable stays; any
// other tunables are kept in front of it.
inline std::string MXTunablesWithHugePageHeap(const char* szTunables)
{
    static constexpr char kName[] = "glibc.malloc.hugetlb=";
    const std::string current = szTunables ? szTunables : "";
    // Tunables are "name=value" items separated by ':'.
    if ((":" + current).find(std::string(":") + kName) != std::string::npos)
        return current;
    return (current.empty() ? "" : current + ":") + kName + "1";
}
