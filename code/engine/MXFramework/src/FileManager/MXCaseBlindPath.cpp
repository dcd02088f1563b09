#include "MXCaseBlindPath.h"

#include <ctime>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <unordered_map>

namespace
{
char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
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

std::string FoldName(const char* name)
{
    std::string folded = name;
    for (char& c : folded)
        c = FoldAscii(c);
    return folded;
}

// A folder's names by their case-folded form (the lowest spelling of each), with the folder's identity
// and modification time when it was read.
struct tFolderListing
{
    ino_t m_Inode = 0;
    timespec m_Modified = {};
    std::unordered_map<std::string, std::string> m_Names;
};

// Misses are common (every location is tried in turn) and listing a large folder for each would make them
// cost its size: listings are kept while the folder is unchanged. A folder changed within the last two
// seconds is read but not kept, since a change within the file system's time granularity would not show.
class tListingCache
{
public:
    std::string Find(const std::string& folder, const std::string& part)
    {
        struct stat info;
        if (stat(folder.empty() ? "." : folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return {};
        const std::string key = folder.empty() ? "." : folder;
        std::lock_guard lock(m_Lock);
        auto cached = m_Listings.find(key);
        if (cached == m_Listings.end() || cached->second.m_Inode != info.st_ino ||
            cached->second.m_Modified.tv_sec != info.st_mtim.tv_sec ||
            cached->second.m_Modified.tv_nsec != info.st_mtim.tv_nsec)
        {
            tFolderListing listing = Read(key, info);
            timespec now = {};
            clock_gettime(CLOCK_REALTIME, &now);
            if (now.tv_sec - info.st_mtim.tv_sec < 2)
                return Lookup(listing, part);
            if (m_Listings.size() >= kMaximumFolders)
                m_Listings.clear();
            cached = m_Listings.insert_or_assign(key, std::move(listing)).first;
        }
        return Lookup(cached->second, part);
    }

private:
    static constexpr std::size_t kMaximumFolders = 4096;

    static tFolderListing Read(const std::string& folder, const struct stat& info)
    {
        tFolderListing listing;
        listing.m_Inode = info.st_ino;
        listing.m_Modified = info.st_mtim;
        if (DIR* directory = opendir(folder.c_str()))
        {
            while (const dirent* entry = readdir(directory))
            {
                std::string& best = listing.m_Names[FoldName(entry->d_name)];
                if (best.empty() || best > entry->d_name)
                    best = entry->d_name;
            }
            closedir(directory);
        }
        return listing;
    }
    static std::string Lookup(const tFolderListing& listing, const std::string& part)
    {
        auto found = listing.m_Names.find(FoldName(part.c_str()));
        return found == listing.m_Names.end() ? std::string() : found->second;
    }

    std::mutex m_Lock;
    std::unordered_map<std::string, tFolderListing> m_Listings;
};

// The spelling of part inside folder, or empty.
std::string FindInFolder(const std::string& folder, const std::string& part)
{
    static tListingCache s_Cache;
    return s_Cache.Find(folder, part);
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
