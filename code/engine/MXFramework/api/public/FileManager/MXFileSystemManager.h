// The file system manager: six numbered locations, search entries with the packs mounted from them, root
// and sub-folders. Built at start-up by DoOneTimeInit (tests may build their own while no other exists).
//
// Location roots are engine paths ending in '\'. Only the relative part of a path is normalised and
// lower-cased; roots and absolute paths keep their case, and the OS boundary resolves every part of a path
// case-blindly when its exact spelling does not exist.
#pragma once

#include "FileManager/MXFileSystemInterface.h"

#include <memory>

// Where the manager's packs come from. Mount answers a pack id or -1; OpenMember answers an open member
// stream (not yet wrapped) or null. Calls follow the manager's own threading rules.
class MXFileSystemPackSource
{
public:
    virtual ~MXFileSystemPackSource() = default;
    virtual int32_t Mount(const std::string& path) = 0;
    virtual void Unmount(int32_t packId) = 0;
    virtual MXRefPtr<MXIOStream> OpenMember(const std::string& normalisedPath) = 0;
};

class MXFileSystemManager : public MXFileSystemInterface
{
public:
    // Publishes itself unless an instance is published already.
    MXFileSystemManager();
    // Frees the lists; packs stay mounted.
    ~MXFileSystemManager() override;
    MXFileSystemManager(const MXFileSystemManager&) = delete;
    MXFileSystemManager& operator=(const MXFileSystemManager&) = delete;

    MXRefPtr<MXIOStream> OpenFile(const char* path, uint32_t flags) override;
    bool FileExists(const char* path, uint32_t flags) override;
    bool AddSearchPath(const char* path, uint32_t flags) override;
    bool RemoveSearchPath(const char* path, uint32_t flags) override;
    void EnumerateFiles(std::vector<std::string>& paths, const char* pattern, int32_t unused,
                        std::vector<uint64_t>* times) override;
    void GetLocationRoot(uint32_t location, std::string& root) override;
    void SetLocationRoot(uint32_t location, const char* root) override;
    bool AddRootFolder(const char* folder) override;
    MXRefPtr<MXIOStream> OpenOutsideFile(const char* path, uint32_t flags) override;

    // Replaces the pack source (the foundation's pack files by default); for tests. Before any mount.
    void SetPackSource(std::unique_ptr<MXFileSystemPackSource> source);

    bool IsLocationValid(uint32_t location) const
    {
        return location < LOCATION_COUNT && (m_ulLocationMask >> location) & 1u;
    }
    bool IsLocationDirect(uint32_t location) const
    {
        return location < LOCATION_COUNT && m_aLocations[location].m_bDirect;
    }

    // Lower-cases bytes below 0x80, turns '/' into '\', drops every leading "..\".
    static void NormalizeFilePath(std::string& path);

private:
    struct tSearchEntry
    {
        std::string m_strPath; // root + added path, ending in '\'
        std::vector<int32_t> m_aPackIds;
    };
    struct tLocation
    {
        std::string m_strRoot;
        uint8_t m_bDirect = 0;
        std::vector<tSearchEntry> m_aEntries;
    };
    struct tPackFolder
    {
        std::string m_strFolder;
        std::vector<int32_t> m_aPackIds;
    };

    MXRefPtr<MXIOStream> OpenFileFrom(std::string path, uint32_t flags, bool fromOutside);
    MXRefPtr<MXIOStream> OpenFromPacks(const std::string& normalisedPath);
    std::vector<int32_t> MountPacksIn(const std::string& folder);
    void AddPackFolder(const std::string& folder);
    void RemovePackFolder(const std::string& folder);
    void EnumerateFolder(std::vector<std::string>& paths, const std::string& pattern,
                         const std::string& folder, const std::string& prefix, std::vector<uint64_t>* times);

    tLocation m_aLocations[LOCATION_COUNT];
    uint32_t m_ulLocationMask = 0;
    uint8_t m_bNetworkEnabled = 1;
    std::vector<std::string> m_aRootFolders;
    std::vector<std::string> m_aSubFolders;
    std::vector<tPackFolder> m_aPackFolders;
    std::string m_strApplicationName = "Kelvaran";
    std::unique_ptr<MXFileSystemPackSource> m_pPackSource;
};
