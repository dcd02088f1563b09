#include "MXCaseBlindPath.h"

#include <dirent.h>
#include <sys/stat.h>

namespace
{
char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsCaseBlind(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size(); ++i)
        if (b[i] == '\0' || FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return b[i] == '\0';
}

bool IsKind(const std::string& osPath, eCaseBlindKind kind)
{
    struct stat info;
    if (stat(osPath.c_str(), &info) != 0)
        return false;
    return kind == eCaseBlindKind::DIRECTORY ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
}

bool Exists(const std::string& osPath)
{
    struct stat info;
    return stat(osPath.c_str(), &info) == 0;
}

std::string Join(const std::string& prefix, const std::string& part)
{
    if (prefix.empty())
        return part;
    return prefix.back() == '/' ? prefix + part : prefix + '/' + part;
}

// The spelling of part inside folder, or empty.
std::string FindInFolder(const std::string& folder, const std::string& part)
{
    DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
    if (!directory)
        return {};
    std::string best;
    while (const dirent* entry = readdir(directory))
        if (EqualsCaseBlind(part, entry->d_name) && (best.empty() || best > entry->d_name))
            best = entry->d_name;
    closedir(directory);
    return best;
}
} // namespace

std::optional<std::string> MXResolveCaseBlind(const std::string& osPath, eCaseBlindKind kind)
{
    if (osPath.empty())
        return std::nullopt;
    if (IsKind(osPath, kind))
        return osPath;

    std::string resolved = osPath.front() == '/' ? "/" : "";
    std::size_t start = 0;
    while (start < osPath.size())
    {
        std::size_t end = osPath.find('/', start);
        if (end == std::string::npos)
            end = osPath.size();
        const std::string part = osPath.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        const std::string exact = Join(resolved, part);
        if (part == "." || part == ".." || Exists(exact))
        {
            resolved = exact;
            continue;
        }
        const std::string spelling = FindInFolder(resolved, part);
        if (spelling.empty())
            return std::nullopt;
        resolved = Join(resolved, spelling);
    }
    if (!IsKind(resolved, kind))
        return std::nullopt;
    return resolved;
}
