#pragma once
// What the launcher changes in the environment before it starts the engine.
#include <string>
#include <string_view>

// glibc's tunables with its heap on transparent huge pages. A value the user gave that tunable stays; any
// other tunables are kept in front of it.
inline std::string MXTunablesWithHugePageHeap(const char* szTunables)
{
    static constexpr std::string_view kName = "glibc.malloc.hugetlb=";
    const std::string current = szTunables ? szTunables : "";
    // Tunables are "name=value" items separated by ':'.
    for (std::size_t at = 0; at < current.size();)
    {
        const std::size_t end = current.find(':', at);
        const std::string_view item =
            std::string_view(current).substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (item.starts_with(kName))
            return current;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return (current.empty() ? "" : current + ":") + std::string(kName) + "1";
}
