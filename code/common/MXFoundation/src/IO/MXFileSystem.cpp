#include "IO/MXFileSystem.h"

#include "MXOSPath.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <utility>

namespace
{
// Seconds from 1601-01-01 to 1970-01-01: stamps keep the unit and epoch of the stored file times.
constexpr uint64_t kEpochOffsetSeconds = 11644473600ull;

uint64_t ToFileTime(const timespec& time)
{
    if (time.tv_sec < 0)
        return 0;
    return (static_cast<uint64_t>(time.tv_sec) + kEpochOffsetSeconds) * 10000000ull +
           static_cast<uint64_t>(time.tv_nsec) / 100u;
}

uint64_t LaterStamp(const struct stat& info)
{
    return std::max(ToFileTime(info.st_mtim), ToFileTime(info.st_ctim));
}

bool IsDirectory(const std::string& osPath)
{
    struct stat info;
    return stat(osPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

char FoldCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// '*' stands for any run of characters, '?' for one; every other character, '[' and ']' included, only
// for itself (case-blind). A file name is data: "lvl[1].pak" names that file, not a class of names.
bool MatchesPattern(std::string_view pattern, std::string_view name)
{
    std::size_t p = 0, n = 0;
    std::size_t starAt = std::string_view::npos, resumeAt = 0;
    while (n < name.size())
    {
        if (p < pattern.size() && pattern[p] == '*')
        {
            starAt = p++;
            resumeAt = n;
        }
        else if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n])))
        {
            ++p;
            ++n;
        }
        else if (starAt != std::string_view::npos)
        {
            p = starAt + 1; // let the last '*' take one more character
            n = ++resumeAt;
        }
        else
        {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

struct tFoundEntry
{
    std::string m_strName;
    uint64_t m_uqStamp;
};
} // namespace

bool MXFindFiles(const std::string& root, std::vector<std::string>& names, const std::string& pattern,
                 bool includeDirectories, bool includeFiles, bool prefixWithPath,
                 const std::string& subFolder, std::vector<uint64_t>* times)
{
    // The last component of the search path is the pattern, as for the Windows search it stands in for.
    const std::string search = MXToOSPath(root + subFolder + pattern);
    const std::size_t slash = search.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : search.substr(0, slash);
    if (folder.empty())
        folder.assign(1, '/');
    std::string namePattern = slash == std::string::npos ? search : search.substr(slash + 1);
    if (namePattern == "*.*")
        namePattern.assign(1, '*');

    DIR* directory = opendir(folder.c_str());
    if (!directory)
        return false;
    const int directoryFd = dirfd(directory);
    std::vector<tFoundEntry> found;
    while (const dirent* entry = readdir(directory))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (!MatchesPattern(namePattern, name))
            continue;
        struct stat info;
        if (fstatat(directoryFd, entry->d_name, &info, 0) != 0)
            continue; // vanished, or a dangling link
        const bool isDirectory = S_ISDIR(info.st_mode);
        if (isDirectory ? !includeDirectories : !includeFiles)
            continue;
        found.push_back({name, LaterStamp(info)});
    }
    closedir(directory);

    // Directory order is arbitrary here; callers get one that does not change from run to run.
    std::sort(found.begin(), found.end(),
              [](const tFoundEntry& a, const tFoundEntry& b) { return a.m_strName < b.m_strName; });
    for (tFoundEntry& entry : found)
    {
        names.push_back(prefixWithPath ? root + subFolder + entry.m_strName : std::move(entry.m_strName));
        if (times)
            times->push_back(entry.m_uqStamp);
    }
    return true;
}

bool MXCreateDirectory(const std::string& path, bool recursive)
{
    const std::string osPath = MXToOSPath(path);
    if (IsDirectory(osPath))
        return false;
    if (!recursive)
        return mkdir(osPath.c_str(), 0777) == 0;

    // Split at the separators, skipping empty pieces; a leading '/' keeps the path absolute.
    std::string prefix = osPath.starts_with('/') ? "/" : "";
    bool anyPiece = false;
    std::size_t start = 0;
    while (start <= osPath.size())
    {
        std::size_t end = osPath.find('/', start);
        if (end == std::string::npos)
            end = osPath.size();
        if (end > start)
        {
            if (anyPiece)
                prefix += '/';
            prefix.append(osPath, start, end - start);
            anyPiece = true;
            if (!IsDirectory(prefix) && mkdir(prefix.c_str(), 0777) != 0)
                return false;
        }
        start = end + 1;
    }
    return anyPiece;
}
