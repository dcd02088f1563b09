#pragma once
// What the launcher changes in the environment before it starts the engine, and how the program reads its
// on/off settings.
#include <cstdlib>
#include <cstring>
#include <string>

// A KELVARAN_ setting is on when it is set, not empty and not "0".
inline bool MXIsSettingOn(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value && std::strcmp(value, "0") != 0;
}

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
