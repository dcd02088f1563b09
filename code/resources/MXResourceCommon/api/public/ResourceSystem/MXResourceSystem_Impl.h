// The one resource system of the process: the registered types (one group per descriptor) and their
// resources, the platforms and render APIs, the data root and the file table of everything below it.
// Start-up constructs it after the file system manager and registers the plug-ins' descriptors.
#pragma once

#include "Foundation/MXSharedMemoryPtr.h"
#include "Foundation/MXStringUtils.h"
#include "ResourceSystem/MXResourceSystem.h"
#include "ResourceSystem/MXSplashScreen.h"

#include "Foundation/MXCriticalSection.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class MXIOStream_MemoryDynamic;
class MXLoadThread;
class MXProjectConfig;
class MXResourceLoader;
class MXResourceStartupRun;
class MXResourceUpdater;
class MXThread;
struct MXRawCacheFeed;

struct MXPluginInitContext;

class MXResourceSystem_Impl final : public MXResourceSystem_RefImpl
{
public:
    // An empty platform name selects "win", an empty render-API name the platform's first one. An
    // unknown platform is fatal; an unknown render API leaves none current. Reads the project file
    // (relative paths are below the data root) and, unless running from packs, builds the file table: with
    // scanAside on a thread of its own, so the caller's registrations run meanwhile (every use of the table
    // waits for it).
    MXResourceSystem_Impl(const char* platformName, const char* renderApiName, const char* projectFile,
                          bool scanAside = false);
    ~MXResourceSystem_Impl() override;

    // Points the context's resource services (registration, import, cooking, binding, code library, query)
    // at this system; the reflection and log entries stay as they are.
    void FillPluginContext(MXPluginInitContext& context);

    // Query view.
    void RequestResourceLoad(MXResource* resource, bool raw, bool cooked, bool payload) override;
    void RequestResourceLoadFromRawFile(MXResource* resource, const char* path,
                                        bool updateRawMembers) override;
    void RequestResourceUnload(MXResource* resource, bool raw, bool cooked, bool payload) override;
    bool Update() override;
    void DeleteResource(MXResource* resource) override;
    void DeleteResources(const std::vector<MXResource*>& resources) override;
    void RenameResource(MXResource* resource, const char* newName) override;
    MXResource* GetResourceByName(MXResourceDescriptor* descriptor, const char* name, bool create) override;
    MXResource* GetResourceForRawFilePath(const char* path) override;
    bool IsCookedResourceReady(MXResource* resource) override;
    uint32_t GetTypeCount() override;
    MXResourceDescriptor* GetTypeByIndex(uint32_t index) override;
    MXResourceDescriptor* FindTypeByName(const char* name) override;
    uint32_t GetResourceCount(MXResourceDescriptor* descriptor) override;
    MXResource* GetResourceByIndex(MXResourceDescriptor* descriptor, uint32_t index) override;
    void GetResourcePath(std::string& out, MXResource* resource, MXPlatformInfo* platform,
                         int32_t part) override;
    MXResource* GetResourceForFileName(const char* fileName) override;

    // Cooking view.
    void RegisterCooker(MXResourceCooker* cooker) override;
    void AddCookingEntry(const char* entry) override;
    bool EnsureCooked(MXResource* resource, bool force) override;
    bool SaveResourceRaw(MXResource* resource, const char* path) override;
    bool SaveResource(MXResource* resource) override;
    bool SaveAndCookAll(bool force, MXResourceProgress* progress) override;
    bool SaveAll(bool force, MXResourceProgress* progress) override;

    void RegisterDescriptor(MXResourceDescriptor* descriptor) override;
    int32_t OnResourcePartLoaded(MXResource* resource, int32_t part) override;
    void RegisterImporter(MXResourceImporter* importer) override;
    void EnsureImported(MXResource* resource, bool force, bool unloadAfterImport) override;
    void GetImporters(MXResourceDescriptor* descriptor, std::vector<MXResourceImporter*>& out) override;

    // Binding view.
    void BindResourceBinder(MXResourceDescriptor* descriptor, MXPlatformInfo* platform,
                            MXRenderApiInfo* renderApi, MXResourceBinder* binder) override;
    MXResourceBinder* GetResourceBinder(MXResourceDescriptor* descriptor) override;
    MXRenderInterfaceFactory* GetInterfaceFactory() override;
    MXRenderApiInfo* GetCurrentRenderApi() override;
    void BindInterfaceFactory(MXRenderApiInfo* renderApi, MXRenderInterfaceFactory* factory) override;
    MXPlatformInfo* FindPlatform(const char* shortName) override;
    MXRenderApiInfo* FindRenderApi(const char* shortName) override;

    void OnBeforeCodeLibReload() override;
    void OnAfterCodeLibReload() override;
    bool IsLoaderIdle(uint32_t& pending) override;
    void UpdateAllXRef(bool suspend) override;

    void GetImportFolderPath(std::string& out, MXResourceDescriptor* descriptor) override;
    void GetDataRoot(std::string& out) override;
    const char* GetRenderApiName() override;

    // Folders and files of parts below this system's data root.
    void ConstructPathFor(std::string& out, MXResourceDescriptor* descriptor, MXPlatformInfo* platform,
                          int32_t part, bool relative, bool keepCase);
    void GetResourceFilePath(std::string& out, MXResource* resource, MXPlatformInfo* platform, int32_t part,
                             bool relative, bool keepCase);

    // Rebuilds the file list and the process's file table from the file system manager.
    void GetFileTable();
    // The stamp of a file below the data root as the last file table saw it; false when it is not listed.
    bool LookupFileStamp(uint64_t& stamp, const char* path);
    // Reads the stamp of a file below the data root that this process wrote into the file table, so the
    // raw-data cache and the import pass see the write; a file outside the data root is left alone.
    void RefreshFileStamp(const std::string& path);
    // Creates the resources of the raw files listed in the file table and, with import, those of the
    // import sources of the types in the import type list.
    void PopulateResourceTable(bool import);

    // The group of a registered descriptor; fatal for an unregistered one.
    MXResourceGroup* GetGroupFor(MXResourceDescriptor* descriptor);
    MXPlatformInfo* GetCurrentPlatform() { return m_pCurrentPlatform; }
    const std::vector<MXPlatformInfo*>& GetPlatforms() const { return m_apPlatforms; }
    const std::vector<std::string>& GetFileList() const
    {
        WaitForFileTable();
        return m_astrFileList;
    }
    MXResourceLoader* GetMainLoader() const { return m_pMainLoader.get(); }
    // True while the main loader is busy or loads wait in either queue; queued is then the main queue's
    // count. Taken under the update lock, so a concurrent Update is never seen half done.
    bool HasPendingLoads(uint32_t& queued);
    // Loads waiting in the main queue (not those of engine threads waiting for the next Update).
    uint32_t GetQueuedLoadCount() const { return static_cast<uint32_t>(m_MainQueue.size()); }
    bool IsRunningFromPackFiles() const { return m_bRunningFromPackFiles != 0; }
    // Given by the caller of the start-up phases; the saving operations tell it what they write.
    void SetAccessGuard(MXResourceAccessGuard* guard) { m_pAccessGuard = guard; }
    // Short names of the types whose sources make resources at a scan; ASCII case is ignored.
    void SetImportTypeList(std::vector<std::string> shortNames)
    {
        m_astrImportTypeList = std::move(shortNames);
    }

    // Start-up: the resource table, import, then the raw data of every resource (from the raw-data cache
    // on four loader threads when it can), then the critical and static phases. Main thread, once the
    // types are registered.
    void Initialize(const MXResourceInitOptions& options);
    // Initialize in two halves, for a caller that makes the render device meanwhile. StartInitialize runs
    // what needs no device (the resource table, import, cooking, the raw data) on a thread of its own and
    // returns at once; until that thread is waited for nothing else may use the system, and no progress
    // text is shown. Its raw load leaves the caller's processor alone: fewer loader threads (none on two
    // processors, where that thread loads the entries itself). WaitForStartedInitialize waits for it (nothing
    // when none runs). FinishInitialize, on the main thread once the device and the renderer process exist
    // (the shaders bind to its shader system), waits likewise and loads the critical and static data. The
    // same data in the same order as Initialize; a fatal error on the thread ends the process as it would on
    // the main thread. No start-up list (fullscreen splash).
    void StartInitialize(const MXResourceInitOptions& options);
    void WaitForStartedInitialize();
    void FinishInitialize();
    // Between StartInitialize and FinishInitialize.
    bool IsInitializeStarted() const { return m_pStartupRun != nullptr; }
    void EnsureAllRawDataLoaded(bool alsoCritical);
    void EnsureAllCriticalDataLoaded();
    void EnsureAllStaticDataLoaded();
    bool IsInitialized() const { return m_bInitialized != 0; }

    // The raw-data cache: the working one below the data root's "tmp\", the shipped one in "raw\".
    void GetRawCachePath(std::string& out, bool absolute, bool working);
    // Writes the working cache from the raw requests in the main queue.
    void RegenerateRawCache();
    // Rewrites the working cache when it is missing, malformed or older than a queued raw file.
    void CheckRawCacheFreshness();
    // Loads the raw parts of the queued raw requests from a cache on the loader threads (on this thread
    // when there are none); the requests it serves leave the main queue, the others stay queued for Update.
    void LoadFromCacheIfPossible();
    // True while the start-up updater thread runs.
    bool HasResourceUpdater() const { return m_pUpdaterThread != nullptr; }

    // Replaces the current splash and answers whether the new one shows: the fullscreen splash of the
    // pipeline and window `Initialize` was given, else a window splash of the data folder's
    // "res\splash.bmp". Without a renderer or display layer, or without a display, there is no splash and
    // the answer is false.
    bool ShowSplashScreen();
    void CloseSplashScreen();
    MXSplashScreen* GetSplashScreen() const { return m_pSplash.get(); }

    // Where progress texts go instead of the current splash's text line.
    void SetProgressTextHandler(std::function<void(const char*)> handler)
    {
        m_ProgressText = std::move(handler);
    }
    // A rescan while running: the file table and resource table again, then import without unloading.
    // With suspend, cross-references are taken down around it. A given list replaces the import list.
    void RescanResources(bool suspendXRefs, const std::vector<std::string>* importTypeList);

    // Runs EnsureImported over every resource of the types in the import type list that have importers.
    // Start-up unloads what it imported; a rescan keeps it and cooks it again.
    void ImportListedTypes(bool unloadAfterImport);
    // The sources whose importer refused them since the last ImportListedTypes began: "<source>: <why>".
    const std::vector<std::string>& GetRefusedImports() const { return m_astrRefusedImports; }
    // Off until start-up asks to cook; packs never cook.
    void SetCookingEnabled(bool enabled) { m_bCookingEnabled = enabled ? 1 : 0; }
    bool IsCookingEnabled() const { return m_bCookingEnabled != 0; }

    // Writes one part (raw or payload) to its file; a payload save without payload data only touches an
    // existing file.
    bool SaveResourcePart(MXResource* resource, int32_t part);
    bool SaveResourceHelper_SaveToFile(int32_t part, MXResource* resource, const char* path);

private:
    friend class MXResourceStartupRun;

    // Start-up helpers.
    void SendProgressText(const char* text);
    bool HasProgressTarget() const
    {
        return (m_ProgressText || m_pSplash) && !m_bProgressHeld.load(std::memory_order_acquire);
    }
    // Initialize's halves: the first needs no render device, the second binds GPU objects.
    void LoadWithoutDevice(const MXResourceInitOptions& options);
    void LoadWithDevice(const MXResourceInitOptions& options);
    void RequestAllRawParts();
    // Calls Update until the loader is idle and the main queue empty; progress text takes the count.
    void WaitForQueuedLoads(const char* progressFormat);
    void StartLoaderThreads(MXRawCacheFeed& feed);
    void StopLoaderThreads(MXRawCacheFeed& feed);
    void StopResourceUpdater();
    // The queued raw requests whose resources the cache served leave the main queue.
    void DropServedRequests(const std::vector<MXResource*>& served);

    using tFolderMap = std::unordered_map<std::string, MXResourceGroup*, MXStringHash, std::equal_to<>>;

    void CreatePlatformsAndRenderApis();
    void ScanImportSource(std::string path);
    bool StartNextLoad();
    void RunUnloads();
    // The raw and payload files of a resource, or false (with a warning) when its name would lead outside
    // the type's raw folder.
    bool GetOwnFilePaths(MXResource* resource, std::string& raw, std::string& payload);
    MXResourceGroup* FindGroupByShortName(std::string_view shortName);
    // Runs Update until the part is no longer queued or loading.
    void WaitForPart(MXResource* resource, int32_t part);
    // Creates missing folders; a failed or short write leaves no file and warns.
    bool WriteCookedFile(const std::string& path, MXIOStream_MemoryDynamic& cooked);

    // The scan without its log line; returns its seconds.
    double ScanFileTable();
    // Joins a scan begun aside and logs it as GetFileTable does.
    void WaitForFileTable() const;

    uint8_t m_bRunningFromPackFiles = 0;
    uint8_t m_bCookingEnabled = 0;
    std::vector<MXRenderApiInfo*> m_apRenderApis; // owned
    std::vector<MXPlatformInfo*> m_apPlatforms;   // owned; entry 0 is always null
    MXPlatformInfo* m_pCurrentPlatform = nullptr;
    MXRenderApiInfo* m_pCurrentRenderApi = nullptr;
    std::vector<MXResourceGroup*> m_apGroups; // owned, at their descriptors' type index
    std::vector<const char*> m_aszCookingList;
    std::vector<std::string> m_astrFileList; // relative to the data root, lower-case
    // A scan begun aside, until its first use; whichever thread uses the table first joins it, under the
    // lock, and the flag spares the later uses the lock.
    mutable std::thread m_FileTableScan;
    mutable std::mutex m_FileTableScanLock;
    mutable std::atomic<bool> m_bFileTableReady{false};
    double m_fFileTableScanSeconds = 0.0; // written by that scan
    std::string m_strDataRoot;            // absolute, ending in '\', case kept
    tFolderMap m_RawFolderMap;            // absolute raw folder + '\' -> group
    tFolderMap m_ImportFolderMap;         // absolute common import folder + '\' -> group
    std::vector<std::string> m_astrImportTypeList;
    std::vector<std::string> m_astrRefusedImports;
    MXResourceAccessGuard* m_pAccessGuard = nullptr; // not owned
    std::unique_ptr<MXProjectConfig> m_pProjectConfig;
    std::deque<MXResourceRequest> m_MainQueue;
    std::deque<MXResourceRequest> m_UnloadQueue;
    std::deque<MXResourceRequest> m_SideQueue; // loads asked for on engine threads
    MXCriticalSection m_RequestLock;
    std::unique_ptr<MXResourceLoader> m_pMainLoader;

    uint8_t m_bInitialized = 0;
    int32_t m_iCacheLoadDepth = 0; // one regeneration per load
    std::function<void(const char*)> m_ProgressText;
    std::unique_ptr<MXSplashScreen> m_pSplash;
    std::string m_strFullscreenSplashName;     // a render pipeline; from Initialize
    void* m_pFullscreenSplashDevice = nullptr; // a native window; none: window splash
    // A cache load's loader threads: four, fewer while the load runs beside the main thread's start-up.
    static constexpr uint32_t kLoaderThreadCount = 4;
    uint32_t m_ulLoaderThreadCount = kLoaderThreadCount;
    std::vector<std::unique_ptr<MXThread>> m_apLoaderThreads;
    std::vector<std::unique_ptr<MXLoadThread>> m_apLoaderRunnables;
    std::unique_ptr<MXThread> m_pUpdaterThread;
    std::unique_ptr<MXResourceUpdater> m_pUpdater;
    std::mutex m_UpdaterLock;                   // guards m_pUpdater against RequestResourceLoad's wake-up
    std::unique_ptr<MXThread> m_pStartupThread; // StartInitialize's, until FinishInitialize
    std::unique_ptr<MXResourceStartupRun> m_pStartupRun;
    std::atomic<bool> m_bProgressHeld{false}; // while the start-up runs off the main thread

    MXSharedMemoryPtr<MXResourceSystem_RefImpl> m_SystemCell{kCellTypeKey, kCellGroupKey};
    std::unique_ptr<MXSharedMemoryPtr<MXProjectConfig>> m_pConfigCell;
};
