// The engine's file opener. Every game file is opened through the one instance of this interface: a
// relative game path becomes an open stream, searched in mounted packs, the data folder, the user folder
// and finally as given. Lookups are case-blind and accept '/' or '\'. Streams from disk or packs are
// wrapped in the compressed stream, so any file may be stored plain or gzip-compressed.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "IO/MXIOStream.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The base of per-user data as an OS path: $XDG_DATA_HOME when absolute, else $HOME/.local/share; empty
// when neither is known. The program's own folder is "Kelvaran" below it.
std::string MXGetUserDataBase();

class MXFileSystemInterface
{
public:
    static constexpr const char* kCellTypeKey = "MXFileSystemInterface";
    static constexpr const char* kCellGroupKey = "instance";

    // Bits of the flags of OpenFile, FileExists, AddSearchPath and RemoveSearchPath.
    enum eFlags : uint32_t
    {
        FLAG_NETWORK = 0x10,       // network locations
        FLAG_PACKS = 0x80,         // mounted packs; for search paths: mount the folder's "*.pak" files
        FLAG_ROOT_FOLDERS = 0x100, // root-folder and sub-folder combinations
        FLAG_ALL = 0xFFFFFFFF,
    };

    enum eLocation : uint32_t
    {
        LOCATION_STARTUP = 0, // the start-up (data) folder, searched through its entries
        LOCATION_UNUSED = 1,
        LOCATION_USER = 2, // the per-user folder
        LOCATION_EXTRA = 3,
        LOCATION_NETWORK = 4,
        LOCATION_AS_GIVEN = 5, // the path as given: relative to the working folder, or absolute
        LOCATION_COUNT = 6,
    };

    // Creates the process-wide instance; a second call is fatal.
    static MXFileSystemInterface* DoOneTimeInit();
    // Null before DoOneTimeInit.
    static MXFileSystemInterface* GetInstance();

    // Null when no location holds the path (or the path is empty). Any thread, once start-up is done.
    [[nodiscard]] virtual MXRefPtr<MXIOStream> OpenFile(const char* path, uint32_t flags) = 0;
    virtual bool FileExists(const char* path, uint32_t flags) = 0;
    // Main thread, before other threads open files.
    virtual bool AddSearchPath(const char* path, uint32_t flags) = 0;
    virtual bool RemoveSearchPath(const char* path, uint32_t flags) = 0;
    // Files below the start-up folder (and location 3) matching pattern, as relative paths with '\';
    // stamps in 100 ns units since 1601 when times is given. Appends; nothing is sorted.
    virtual void EnumerateFiles(std::vector<std::string>& paths, const char* pattern, int32_t unused,
                                std::vector<uint64_t>* times) = 0;
    // Empty, or ending in '\'. A location outside 0-5 is fatal.
    virtual void GetLocationRoot(uint32_t location, std::string& root) = 0;
    virtual void SetLocationRoot(uint32_t location, const char* root) = 0;
    virtual bool AddRootFolder(const char* folder) = 0;
    virtual ~MXFileSystemInterface() = default;

    // For paths named by outside data (saves, peers, movies): refused with a warning unless the path
    // stays below the data roots (see IsOutsidePathAllowed); never opened as given.
    [[nodiscard]] virtual MXRefPtr<MXIOStream> OpenOutsideFile(const char* path, uint32_t flags) = 0;
    // Relative, no ".." part, no root or drive marker.
    static bool IsOutsidePathAllowed(std::string_view path);
};
