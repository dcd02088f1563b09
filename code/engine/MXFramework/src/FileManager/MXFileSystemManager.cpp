/*
 * Opens engine files by trying a chain of places in which the first hit wins: network entries,
 * mounted packs, root folders joined with sub folders, then the valid locations. Paths are kept
 * with '\' and, when relative, in lower case; they turn to '/' only for the disk, where
 * MXResolveCaseBlind finds the real spelling. AddSearchPath and AddRootFolder fill the lists that
 * OpenFileFrom walks and mount the packs found there, keeping the pack ids so that removal can
 * unmount them. The current manager is reached through one shared cell.
 */
#include "FileManager/MXFileSystemManager.h"

#include "Foundation/MXError.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "IO/MXFileSystem.h"
#include "IO/MXIOStream_CompressedZLib.h"
#include "IO/MXIOStream_File.h"
#include "IO/MXIOStream_NetworkFile.h"
#include "MXCaseBlindPath.h"
#include "MXFileSystemPackSource.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
MXSharedMemoryPtr<MXFileSystemInterface>& GetCell()
{
    static MXSharedMemoryPtr<MXFileSystemInterface> s_Cell(MXFileSystemInterface::kCellTypeKey,
                                                           MXFileSystemInterface::kCellGroupKey);
    return s_Cell;
}

std::string ToEnginePath(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string ToOSPath(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Rooted at '/' (a leading separator) or carrying a drive marker: never joined to a location root.
bool IsAbsolute(const std::string& enginePath)
{
    return (!enginePath.empty() && enginePath.front() == '\\') || enginePath.find(':') != std::string::npos;
}

// Strips one trailing '\', then gives exactly one.
std::string AsFolder(std::string folder)
{
    if (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    folder += '\\';
    return folder;
}

// Looks up the spelling that exists on disk before opening, so a lower-cased 'data\a.txt' can open
// 'Data/A.txt'. Nothing is opened when no regular file matches.
bool TryOpen(MXIOStream& stream, const std::string& enginePath)
{
    const std::optional<std::string> found = MXResolveCaseBlind(ToOSPath(enginePath), eCaseBlindKind::FILE);
    return found && stream.Open(ToEnginePath(*found).c_str(), MXIOStream::OPEN_READ);
}
} // namespace

// Gives an absolute folder without a trailing '/', or an empty string when neither variable holds
// an absolute path; the constructor then leaves the user location off. A relative XDG_DATA_HOME
// counts as unset and HOME is tried instead. '/data//' becomes '/data', while the size test keeps
// '/' itself from becoming empty.
std::string MXGetUserDataBase()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        base = std::string(home) + "/.local/share";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base;
}

// --- Interface ----------------------------------------------------------------------------------------

MXFileSystemInterface* MXFileSystemInterface::DoOneTimeInit()
{
    if (GetCell().Get())
        MXFatal("File system already initialized");
    return new MXFileSystemManager();
}

MXFileSystemInterface* MXFileSystemInterface::GetInstance()
{
    return GetCell().Get();
}

// Must be given the raw path: NormalizeFilePath strips leading '..\' parts, after which a climbing
// path would look like a plain one. Only whole parts equal to '..' are refused, so 'a/../b' fails
// and 'a..b' passes.
bool MXFileSystemInterface::IsOutsidePathAllowed(std::string_view path)
{
    if (path.empty() || path.front() == '/' || path.front() == '\\' ||
        path.find(':') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (start <= path.size())
    {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        if (path.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// --- Manager ------------------------------------------------------------------------------------------

MXFileSystemManager::MXFileSystemManager() : m_pPackSource(MXCreateDefaultPackSource())
{
    // Only the first manager takes the cell; a further one works on its own, and its destructor
    // leaves the cell alone.
    if (!GetCell().Get())
        GetCell().Set(this);

    // getcwd writes a terminated string, so the text is cut at the first zero. If the call fails,
    // for example because the path does not fit into 2048 bytes, no start-up root is set here.
    std::string current(2048, '\0');
    if (getcwd(current.data(), current.size()))
    {
        current.resize(current.find('\0'));
        m_aLocations[LOCATION_STARTUP].m_strRoot = AsFolder(ToEnginePath(current));
    }

    const std::string base = MXGetUserDataBase();
    if (!base.empty())
    {
        tLocation& user = m_aLocations[LOCATION_USER];
        user.m_strRoot = ToEnginePath(base) + '\\' + m_strApplicationName + '\\';
        user.m_bDirect = 1;
        MXCreateDirectory(user.m_strRoot, true);
        // Created now or there already: either way the folder must be there to be used.
        struct stat info;
        if (stat(ToOSPath(user.m_strRoot).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            m_ulLocationMask |= 1u << LOCATION_USER;
    }

    m_ulLocationMask |= 1u << LOCATION_STARTUP | 1u << LOCATION_AS_GIVEN;
    m_aLocations[LOCATION_AS_GIVEN].m_bDirect = 1;
}

MXFileSystemManager::~MXFileSystemManager()
{
    if (GetCell().Get() == this)
        GetCell().Set(nullptr);
}

// Pack ids already held by search entries and pack folders came from the previous source, and
// later unmounts go to the new one, so replace the source before any packs are mounted.
void MXFileSystemManager::SetPackSource(std::unique_ptr<MXFileSystemPackSource> source)
{
    MXCheck(source != nullptr, "A file system needs a pack source");
    m_pPackSource = std::move(source);
}

// Separators are unified first so that '../' is stripped as well: '../../Data/A.TXT' becomes
// 'data\a.txt', but 'a\..\b' keeps its middle part. Bytes outside A to Z stay as they are, which
// OpenFromPacks needs to recognise accented letters.
void MXFileSystemManager::NormalizeFilePath(std::string& path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    // The disk decides the case of an absolute path; only game paths are named case-blindly.
    if (!IsAbsolute(path))
        for (char& c : path)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
    while (path.starts_with("..\\"))
        path.erase(0, 3);
}

MXRefPtr<MXIOStream> MXFileSystemManager::OpenFile(const char* path, uint32_t flags)
{
    if (!path || !*path)
        return nullptr;
    return OpenFileFrom(path, flags, false);
}

MXRefPtr<MXIOStream> MXFileSystemManager::OpenOutsideFile(const char* path, uint32_t flags)
{
    if (!path || !*path)
        return nullptr;
    if (!IsOutsidePathAllowed(path))
    {
        MXWarning("Refused to open '%s': a path from outside must stay inside the data folders", path);
        return nullptr;
    }
    return OpenFileFrom(path, flags, true);
}

MXRefPtr<MXIOStream> MXFileSystemManager::OpenFileFrom(std::string path, uint32_t flags, bool fromOutside)
{
    NormalizeFilePath(path);
    // Stripping can leave nothing: '../' passes the caller's test for an empty path but ends up
    // empty here.
    if (path.empty())
        return nullptr;
    const bool absolute = IsAbsolute(path);

    if ((flags & FLAG_NETWORK) && m_bNetworkEnabled)
    {
        const std::vector<tSearchEntry>& entries = m_aLocations[LOCATION_NETWORK].m_aEntries;
        // Walked backwards so that the entry added last wins. Root folders and location entries
        // below follow the same rule, while sub folders are tried in the order they were added.
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        {
            MXRefPtr<MXIOStream> remote = new MXIOStream_NetworkFile();
            if (remote->Open((entry->m_strPath + path).c_str(), MXIOStream::OPEN_READ))
                return remote;
        }
    }

    if ((flags & FLAG_PACKS) && !absolute)
        if (MXRefPtr<MXIOStream> member = OpenFromPacks(path))
            return member;

    // One stream object serves all disk attempts below and is returned by the first that opens. An
    // absolute path is used unchanged in each attempt.
    MXRefPtr<MXIOStream> stream = new MXIOStream_CompressedZLib(new MXIOStream_File());
    if (flags & FLAG_ROOT_FOLDERS)
        for (auto root = m_aRootFolders.rbegin(); root != m_aRootFolders.rend(); ++root)
            for (const std::string& sub : m_aSubFolders)
                if (TryOpen(*stream, absolute ? path : *root + sub + path))
                    return stream;

    for (uint32_t index = 0; index < LOCATION_COUNT; ++index)
    {
        // A path from outside is never opened relative to the working folder.
        if (!IsLocationValid(index) || (fromOutside && index == LOCATION_AS_GIVEN))
            continue;
        const tLocation& location = m_aLocations[index];
        // A direct location is searched at its own root; the others only through entries made by
        // AddSearchPath, so without entries they find nothing.
        if (location.m_bDirect)
        {
            if (TryOpen(*stream, absolute ? path : location.m_strRoot + path))
                return stream;
            continue;
        }
        for (auto entry = location.m_aEntries.rbegin(); entry != location.m_aEntries.rend(); ++entry)
            if (TryOpen(*stream, absolute ? path : entry->m_strPath + path))
                return stream;
    }
    return nullptr;
}

MXRefPtr<MXIOStream> MXFileSystemManager::OpenFromPacks(const std::string& normalisedPath)
{
    // Accented letters of the old single-byte code page are stored in packs as their plain letters.
    std::string plain = normalisedPath;
    bool replaced = false;
    for (char& c : plain)
    {
        const uint8_t byte = static_cast<uint8_t>(c);
        const char with = byte == 0xE9 || byte == 0xE8 || byte == 0xEA ? 'e'
                          : byte == 0xF4                               ? 'o'
                          : byte == 0xFB                               ? 'u'
                                                                       : 0;
        if (with)
        {
            c = with;
            replaced = true;
        }
    }
    // The plain spelling goes first and the path as given is the fallback, for packs that hold the
    // accented bytes. A name with byte 0xE9 is thus sought with 'e' in its place, then unchanged;
    // a name without such bytes needs one lookup.
    MXRefPtr<MXIOStream> member = replaced ? m_pPackSource->OpenMember(plain) : nullptr;
    if (!member)
        member = m_pPackSource->OpenMember(normalisedPath);
    if (!member)
        return nullptr;
    MXRefPtr<MXIOStream> stream = new MXIOStream_CompressedZLib(member.get());
    if (!stream->Open(normalisedPath.c_str(), MXIOStream::OPEN_READ))
        return nullptr;
    return stream;
}

// Really opens the file, so the answer follows the same flags and search order as OpenFile, at the
// cost of an open.
bool MXFileSystemManager::FileExists(const char* path, uint32_t flags)
{
    MXRefPtr<MXIOStream> stream = OpenFile(path, flags);
    if (!stream)
        return false;
    stream->Close();
    return true;
}

std::vector<int32_t> MXFileSystemManager::MountPacksIn(const std::string& folder)
{
    std::vector<int32_t> ids;
    const std::optional<std::string> found = MXResolveCaseBlind(ToOSPath(folder), eCaseBlindKind::DIRECTORY);
    if (!found)
        return ids;
    std::vector<std::string> packs;
    MXFindFiles(AsFolder(ToEnginePath(*found)), packs, "*.pak", false, true, true, "", nullptr);
    // Sorted so that the mount order follows the names and not the order in which the disk lists
    // them.
    std::sort(packs.begin(), packs.end());
    for (const std::string& pack : packs)
        ids.push_back(m_pPackSource->Mount(pack));
    return ids;
}

bool MXFileSystemManager::AddSearchPath(const char* path, uint32_t flags)
{
    if (!path || !*path)
        return false;
    std::string added = ToEnginePath(path);
    if (added.back() == '\\')
        added.pop_back();
    // A lone '.' means the root itself: it shrinks to an empty string, so the full path equals the
    // location root. 'Data/' becomes 'data\' once normalised.
    if (!added.empty() && added.back() == '.')
        added.pop_back();
    else
        added += '\\';
    NormalizeFilePath(added);

    for (uint32_t index = 0; index < LOCATION_COUNT; ++index)
    {
        tLocation& location = m_aLocations[index];
        // Only network entries may go without a root; elsewhere an empty root could make the entry
        // relative to the working folder.
        if (!IsLocationValid(index) || (index != LOCATION_NETWORK && location.m_strRoot.empty()))
            continue;
        const std::string full = location.m_strRoot + added;
        const bool listed = std::any_of(location.m_aEntries.begin(), location.m_aEntries.end(),
                                        [&](const tSearchEntry& entry) { return entry.m_strPath == full; });
        // A listed entry is left as it is, so its packs are not mounted twice. Adding it again
        // with FLAG_PACKS does not mount packs for an entry first added without that flag.
        if (listed)
            continue;
        location.m_aEntries.push_back({full, {}});
        if (flags & FLAG_PACKS)
            location.m_aEntries.back().m_aPackIds = MountPacksIn(full);
    }

    if (flags & FLAG_ROOT_FOLDERS)
    {
        m_aSubFolders.push_back(added);
        for (const std::string& root : m_aRootFolders)
            AddPackFolder(root + added);
    }
    return true;
}

bool MXFileSystemManager::RemoveSearchPath(const char* path, uint32_t flags)
{
    if (!path || !*path)
        return false;
    std::string removed = AsFolder(ToEnginePath(path));
    NormalizeFilePath(removed);

    bool anyRemoved = false;
    for (uint32_t index = 0; index < LOCATION_COUNT; ++index)
    {
        if (!IsLocationValid(index))
            continue;
        tLocation& location = m_aLocations[index];
        const std::string full = location.m_strRoot + removed;
        auto entry = std::find_if(location.m_aEntries.begin(), location.m_aEntries.end(),
                                  [&](const tSearchEntry& e) { return e.m_strPath == full; });
        if (entry == location.m_aEntries.end())
            continue;
        // The ids live in the entry, so the packs must be unmounted before it is erased.
        for (int32_t id : entry->m_aPackIds)
            m_pPackSource->Unmount(id);
        location.m_aEntries.erase(entry);
        anyRemoved = true;
    }

    if (flags & FLAG_ROOT_FOLDERS)
        for (const std::string& root : m_aRootFolders)
            RemovePackFolder(root + removed);
    // True only if a location entry was removed; pack folders dropped under the roots do not
    // count.
    return anyRemoved;
}

bool MXFileSystemManager::AddRootFolder(const char* folder)
{
    if (!folder || !*folder)
        return false;
    std::string root = AsFolder(ToEnginePath(folder));
    NormalizeFilePath(root);
    // Roots and sub folders may come in either order: AddSearchPath mounts a new sub folder under
    // the known roots, and this loop mounts the known sub folders under a new root. AddPackFolder
    // skips folders it has listed, so repeating a root is harmless to them.
    for (const std::string& sub : m_aSubFolders)
        AddPackFolder(root + sub);
    if (std::find(m_aRootFolders.begin(), m_aRootFolders.end(), root) == m_aRootFolders.end())
        m_aRootFolders.push_back(root);
    return true;
}

void MXFileSystemManager::AddPackFolder(const std::string& folder)
{
    const bool listed = std::any_of(m_aPackFolders.begin(), m_aPackFolders.end(),
                                    [&](const tPackFolder& entry) { return entry.m_strFolder == folder; });
    if (listed)
        return;
    // A folder without packs is not listed, so a later call looks into it again and can pick up
    // packs that have appeared since.
    std::vector<int32_t> ids = MountPacksIn(folder);
    if (!ids.empty())
        m_aPackFolders.push_back({folder, std::move(ids)});
}

void MXFileSystemManager::RemovePackFolder(const std::string& folder)
{
    for (auto entry = m_aPackFolders.begin(); entry != m_aPackFolders.end();)
    {
        if (entry->m_strFolder != folder)
        {
            ++entry;
            continue;
        }
        for (auto id = entry->m_aPackIds.rbegin(); id != entry->m_aPackIds.rend(); ++id)
            m_pPackSource->Unmount(*id);
        entry = m_aPackFolders.erase(entry);
    }
}

void MXFileSystemManager::EnumerateFiles(std::vector<std::string>& paths, const char* pattern, int32_t,
                                         std::vector<uint64_t>* times)
{
    const std::string match = pattern && *pattern ? pattern : "*";
    for (uint32_t index : {uint32_t(LOCATION_STARTUP), uint32_t(LOCATION_EXTRA)})
        if (IsLocationValid(index))
            EnumerateFolder(paths, match, m_aLocations[index].m_strRoot, "", times);
}

// Reports a folder's own files before those of its sub folders. The folder argument is the full
// path to search, while prefix is the part below the location root that goes into the results:
// 'a.txt' in sub folder 'data' is reported as 'data\a.txt'.
void MXFileSystemManager::EnumerateFolder(std::vector<std::string>& paths, const std::string& pattern,
                                          const std::string& folder, const std::string& prefix,
                                          std::vector<uint64_t>* times)
{
    std::vector<std::string> names;
    MXFindFiles(folder, names, pattern, false, true, false, "", times);
    for (const std::string& name : names)
        paths.push_back(prefix + name);

    std::vector<std::string> folders;
    MXFindFiles(folder, folders, pattern, true, false, false, "", nullptr);
    for (const std::string& name : folders)
        EnumerateFolder(paths, pattern, folder + name + '\\', prefix + name + '\\', times);
}

void MXFileSystemManager::GetLocationRoot(uint32_t location, std::string& root)
{
    MXCheck(location < LOCATION_COUNT, "File system location %u does not exist", location);
    root = m_aLocations[location].m_strRoot;
}

// A null root clears the location's root. Entries already added keep the full path built from the
// earlier root, and the location mask does not change, so set roots before adding search paths.
void MXFileSystemManager::SetLocationRoot(uint32_t location, const char* root)
{
    MXCheck(location < LOCATION_COUNT, "File system location %u does not exist", location);
    std::string value = root ? ToEnginePath(root) : std::string();
    // Roots are joined to relative paths: keep the trailing separator they are documented to have.
    if (!value.empty() && value.back() != '\\')
        value += '\\';
    m_aLocations[location].m_strRoot = std::move(value);
}
