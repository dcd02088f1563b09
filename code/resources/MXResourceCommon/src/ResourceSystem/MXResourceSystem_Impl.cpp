/*
 * Keeps the registry of resource types and their resources, and drives loading, unloading, saving
 * and the table of file stamps. Each registered descriptor gets a group with its resources,
 * importers, cookers and binders, and the descriptor's type index is the group's position. A load
 * request sets a part to loading and joins a queue; Update hands batches to the main loader, and
 * OnResourcePartLoaded marks a part loaded. Where both are held, the update lock is taken before
 * the request lock. The file table and file list may be touched only after the scan thread has
 * been joined.
 */
#include "ResourceSystem/MXResourceSystem_Impl.h"

#include "BackgroundLoader/MXBackgroundLoader.h"

#include "FileManager/MXFileSystemInterface.h"
#include "Foundation/MXError.h"
#include "Foundation/MXStringUtils.h"
#include "Framework/MXPluginInitContext.h"
#include "IO/MXFileSystem.h"
#include "IO/MXIOStream_File.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "IO/MXPackFile.h"
#include "MXLoadThread.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXProjectConfig.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceCooker.h"
#include "ResourceSystem/MXResourceDescriptor.h"
#include "ResourceSystem/MXResourceFileTable.h"
#include "ResourceSystem/MXResourceImporter.h"
#include "ResourceSystem/MXResourceLoader.h"
#include "ResourceSystem/MXResourcePaths.h"
#include "TypeManager/MXReachCounter.h"
#include "TypeManager/MXTypeInfo.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <utime.h>

// Just the opening of the cell is kept between calls. The pointer is read from it each time, so a
// change of the cell's content is seen by the next caller.
MXResourceSystem_RefImpl* MXResourceSystem_RefImpl::GetInstance()
{
    // Asked for by every actor that builds a collision shape: the cell is opened once.
    static MXSharedMemoryPtr<MXResourceSystem_RefImpl> s_Cell(kCellTypeKey, kCellGroupKey);
    return s_Cell.Get();
}

namespace
{
// Case-sensitive, so paths compared with a stored folder must already have the same lower-casing.
// An empty prefix matches any text.
bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The sizes are compared first because the views need not end in a null: strncasecmp then reads no
// further than the shared length.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Engine paths use backslashes, while stat, chmod and the other POSIX calls here need forward
// slashes. The argument is a copy, so the caller's engine path stays usable for the file table.
std::string ResourceSystemToOSPath(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// One Update at a time in the process: the main thread and the start-up updater thread share it.
MXCriticalSection& GetUpdateLock()
{
    static MXCriticalSection s_Lock;
    return s_Lock;
}

// The main loader's buffer: the largest resource file that loads.
constexpr uint64_t kMainLoaderBufferSize = 64'000'000;

// The data folder becomes a search entry once per file system, whatever number of systems is made.
MXFileSystemInterface* g_pSearchPathAddedTo = nullptr;

// Packs hold the data of a shipped game: then nothing is scanned, imported or cooked.
bool AnyPackFileMounted()
{
    return MXPackFile::GetMountedCount() > 0;
}
} // namespace

namespace
{
// Null without a display layer.
MXSplashScreen* MakeWindowSplash(const std::string& dataRoot)
{
    // From packs the bitmap is a member, found by its path relative to the data folders.
    const std::string bitmap = AnyPackFileMounted() ? "res\\splash.bmp" : dataRoot + "res\\splash.bmp";
    return MXCreateWindowSplash(bitmap.c_str(), (dataRoot + "res\\splash.ico").c_str());
}
} // namespace

MXResourceSystem_Impl::MXResourceSystem_Impl(const char* platformName, const char* renderApiName,
                                             const char* projectFile, bool scanAside)
{
    // The cell points at this object before the rest is built. The destructor takes it out again,
    // but only if no other system has replaced it by then.
    m_SystemCell.Set(this);
    CreatePlatformsAndRenderApis();

    // A null or empty name falls back to win. A name that was given but matches no platform is
    // fatal below rather than replaced by the default. The comparison is case-sensitive.
    const std::string_view wanted = platformName && *platformName ? std::string_view(platformName) : "win";
    for (MXPlatformInfo* platform : m_apPlatforms)
    {
        if (platform && platform->m_strShortName == wanted)
        {
            m_pCurrentPlatform = platform;
            break;
        }
    }
    if (!m_pCurrentPlatform && platformName && *platformName)
        MXFatal("Failed to find specified platform '%s'", platformName);
    if (!m_pCurrentPlatform)
        MXFatal("No platform specified, please set one!");

    // An API named but not found leaves the current one null, and GetRenderApiName then gives an
    // empty string. Without a name the platform's first listed API is taken, which is dx11 for
    // win.
    if (renderApiName && *renderApiName)
        m_pCurrentRenderApi = FindRenderApi(renderApiName);
    else if (!m_pCurrentPlatform->m_apRenderApis.empty())
        m_pCurrentRenderApi = m_pCurrentPlatform->m_apRenderApis.front();

    m_pMainLoader = std::make_unique<MXResourceLoader>(this, this, kMainLoaderBufferSize, true);

    MXFileSystemInterface* files = MXFileSystemInterface::GetInstance();
    if (!files)
        MXFatal(
            "File system was not initialized - please make sure that the file system is properly initialized "
            "before using the resource backend");
    std::string startupFolder;
    // The start-up folder is kept as first reported: it is compared with the final data root
    // further down to tell whether this file system still has to be set up.
    files->GetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, startupFolder);
    m_strDataRoot = MXDeriveDataRoot(startupFolder);

    // The project file: relative names are below the data root; only that part is lower-cased.
    std::string projectPath = projectFile ? projectFile : "";
    if (!MXIsAbsoluteEnginePath(projectPath))
    {
        std::replace(projectPath.begin(), projectPath.end(), '/', '\\');
        MXLowerCaseAfter(projectPath, 0);
        projectPath = m_strDataRoot + projectPath;
        MXFoldPathSteps(projectPath);
    }
    // The derived root goes in before the file is read and comes out after it, so the project file
    // can replace the data path, and the derived one stays if it does not.
    m_pProjectConfig = std::make_unique<MXProjectConfig>();
    m_pProjectConfig->m_strDataPath = m_strDataRoot;
    m_pProjectConfig->ReadFromFile(projectPath.c_str());
    m_pConfigCell = std::make_unique<MXSharedMemoryPtr<MXProjectConfig>>(MXProjectConfig::kCellTypeKey,
                                                                         MXProjectConfig::kCellGroupKey);
    m_pConfigCell->Set(m_pProjectConfig.get());
    m_strDataRoot = m_pProjectConfig->m_strDataPath;
    // Steps are folded before the closing backslash is ensured. The rest of the class appends
    // relative names straight to the root and cuts paths at its length, so the root must end in
    // exactly this form.
    MXFoldPathSteps(m_strDataRoot);
    if (m_strDataRoot.empty() || m_strDataRoot.back() != '\\')
        m_strDataRoot += '\\';

    // A start-up root other than the data root means a file system this code has not set up yet, even
    // when a new one was made at the address of one that is gone.
    if (g_pSearchPathAddedTo != files || startupFolder != m_strDataRoot)
    {
        g_pSearchPathAddedTo = files;
        // From here on relative resource paths, which StartNextLoad builds without the data root,
        // are found through the search entry for the current folder below this root.
        files->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, m_strDataRoot.c_str());
        files->AddSearchPath(".\\", MXFileSystemInterface::FLAG_ALL);
    }

    m_pSplash.reset(MakeWindowSplash(m_strDataRoot));
    // Set before the scan is chosen, because GetFileTable and the other file table methods return
    // early when it is set.
    m_bRunningFromPackFiles = AnyPackFileMounted() ? 1 : 0;
    // Begun only once the splash is up: starting the display layer may fork a helper, and a child forked
    // while the scan holds an allocator lock would never get it. The scan reads only the file system
    // manager's roots, which stay as they are from here on.
    if (scanAside && !m_bRunningFromPackFiles)
        m_FileTableScan = std::thread([this] { m_fFileTableScanSeconds = ScanFileTable(); });
    else
        GetFileTable();
}

// The old splash is destroyed before a new one is made, so two never exist together. A device set
// for the full screen takes precedence over the window splash. The result is false when no splash
// could be made or it failed to show.
bool MXResourceSystem_Impl::ShowSplashScreen()
{
    m_pSplash.reset();
    if (m_pFullscreenSplashDevice)
        m_pSplash.reset(
            MXCreateFullscreenSplash(m_strFullscreenSplashName.c_str(), m_pFullscreenSplashDevice));
    else
        m_pSplash.reset(MakeWindowSplash(m_strDataRoot));
    return m_pSplash && m_pSplash->Show();
}

void MXResourceSystem_Impl::CloseSplashScreen()
{
    m_pSplash.reset();
}

MXResourceSystem_Impl::~MXResourceSystem_Impl()
{
    // Threads are ended before the data they use: first the scan, then the start-up thread, then
    // the updater and the loader. Only after that are the groups deleted, since queued and loading
    // requests hold plain pointers to resources.
    if (m_FileTableScan.joinable())
        m_FileTableScan.join();
    // A start-up begun and never finished still uses the system.
    if (m_pStartupThread)
        m_pStartupThread->Join();
    StopResourceUpdater();
    m_pMainLoader.reset();
    for (MXResourceGroup* group : m_apGroups)
    {
        for (MXResource* resource : group->m_apResources)
            delete resource;
        for (MXResourceImporter* importer : group->m_apImporters)
            delete importer;
        for (MXResourceCooker* cooker : group->m_apCookers)
            delete cooker;
        // Descriptors are not owned here and outlive the system. Setting the index back to -1
        // marks them as unregistered, so a later GetGroupFor stops with a clear message instead of
        // using an old position.
        if (group->m_pDescriptor)
            group->m_pDescriptor->m_iTypeIndex = -1;
        delete group;
    }
    for (MXPlatformInfo* platform : m_apPlatforms)
        delete platform;
    for (MXRenderApiInfo* renderApi : m_apRenderApis)
        delete renderApi;
    // Cleared only while it still holds this system's configuration: a system made later may have
    // put its own there.
    if (m_pConfigCell && m_pConfigCell->Get() == m_pProjectConfig.get())
        m_pConfigCell->Set(nullptr);
    if (m_SystemCell.Get() == this)
        m_SystemCell.Set(nullptr);
}

// Render APIs are made first, because each platform row looks its APIs up by name with
// FindRenderApi.
void MXResourceSystem_Impl::CreatePlatformsAndRenderApis()
{
    struct tRenderApi
    {
        const char* m_szShortName;
        const char* m_szDisplayName;
        const char* m_szPluginTypeName;
        int32_t m_iFlagA;
        uint8_t m_bFlagB;
    };
    static constexpr tRenderApi kRenderApis[] = {
        {"dx11", "Direct3D 11", "MXResourcePlugin_Core_DX11", 1, 0},
        {"ogl", "OpenGL", "MXResourcePlugin_Core_OGL", 1, 1},
        {"durango", "Xbox One", "MXResourcePlugin_Core_Durango", 1, 0},
        {"gnm", "Playstation 4", "MXResourcePlugin_Core_PS4", 0, 1},
    };
    for (const tRenderApi& entry : kRenderApis)
    {
        auto* renderApi = new MXRenderApiInfo;
        renderApi->m_strShortName = entry.m_szShortName;
        renderApi->m_strDisplayName = entry.m_szDisplayName;
        renderApi->m_strPluginTypeName = entry.m_szPluginTypeName;
        renderApi->m_iFlagA = entry.m_iFlagA;
        renderApi->m_bFlagB = entry.m_bFlagB;
        m_apRenderApis.push_back(renderApi);
    }
    // The order of the API names in a row matters: the constructor takes the first as the default
    // when none is asked for, so win starts with dx11 and ogl has to be named.
    struct tPlatform
    {
        const char* m_szShortName;
        const char* m_szDisplayName;
        std::vector<const char*> m_aszRenderApis;
    };
    const tPlatform platforms[] = {
        {"win", "Windows x86/x64", {"dx11", "ogl"}},
        {"durango", "Xbox One", {"durango"}},
        {"ps4", "Playstation 4", {"gnm"}},
        {"linux", "Linux", {"ogl"}},
    };
    // Position 0 holds no platform, so win sits at 1 and linux at 4. Loops over this list must
    // test for null before reading an entry.
    m_apPlatforms.push_back(nullptr);
    for (const tPlatform& entry : platforms)
    {
        auto* platform = new MXPlatformInfo;
        platform->m_strShortName = entry.m_szShortName;
        platform->m_strDisplayName = entry.m_szDisplayName;
        for (const char* name : entry.m_aszRenderApis)
            platform->m_apRenderApis.push_back(FindRenderApi(name));
        m_apPlatforms.push_back(platform);
    }
}

// --- Requests and update -------------------------------------------------------------------------------

void MXResourceSystem_Impl::FillPluginContext(MXPluginInitContext& context)
{
    // One object implements all these interfaces, so a plugin that registers a type through one of
    // them finds it at once through the others.
    context.m_pRegistration = this;
    context.m_pImport = this;
    context.m_pCooking = this;
    context.m_pBinding = this;
    context.m_pCodeLib = this;
    context.m_pResourceQuery = this;
}

// Queues those of the asked parts that are still unloaded. The state changes to loading under the
// same lock as the push, so a second request for the same part finds it no longer unloaded and
// adds nothing.
void MXResourceSystem_Impl::RequestResourceLoad(MXResource* resource, bool raw, bool cooked, bool payload)
{
    // Cooked files are made current before the request is queued. Outside the request lock: cooking runs
    // Update, which takes the update lock before the request lock.
    if (resource && cooked && resource->GetPartState(RESOURCE_PART_COOKED) == RESOURCE_STATE_UNLOADED)
        EnsureCooked(resource, false);
    MXScopedLock lock(m_RequestLock);
    // Engine threads never touch the main queue: their requests wait for the next Update.
    const bool mainThread = t_bOutsideMXThread != 0;
    // Update moves the side queue to the end of the main queue when it starts, so side requests
    // keep their order but come after what was already waiting.
    std::deque<MXResourceRequest>& queue = mainThread ? m_MainQueue : m_SideQueue;
    if (mainThread && m_pAccessGuard)
        m_pAccessGuard->Enter();
    if (!resource)
        MXFatal("Requested to load asset, but no resource was passed");
    if (raw && resource->GetPartState(RESOURCE_PART_RAW) == RESOURCE_STATE_UNLOADED)
    {
        // The empty path means that StartNextLoad builds the usual one. Raw goes in before cooked
        // and cooked before payload, and since a batch takes one part of a resource at most, they
        // also load in that order.
        queue.push_back({std::string(), resource, RESOURCE_PART_RAW, 1});
        resource->SetPartState(RESOURCE_PART_RAW, RESOURCE_STATE_LOADING);
    }
    if (cooked && resource->GetPartState(RESOURCE_PART_COOKED) == RESOURCE_STATE_UNLOADED)
    {
        queue.push_back({std::string(), resource, RESOURCE_PART_COOKED, 1});
        resource->SetPartState(RESOURCE_PART_COOKED, RESOURCE_STATE_LOADING);
    }
    if (payload && resource->GetDescriptor()->HasPayloadPart() &&
        resource->GetPartState(RESOURCE_PART_PAYLOAD) == RESOURCE_STATE_UNLOADED)
    {
        queue.push_back({std::string(), resource, RESOURCE_PART_PAYLOAD, 1});
        resource->SetPartState(RESOURCE_PART_PAYLOAD, RESOURCE_STATE_LOADING);
    }
    if (mainThread && m_pAccessGuard)
        m_pAccessGuard->Leave();
    // The updater is woken after the requests are in place. Its lock is taken while the request
    // lock is held, so code holding the updater lock must not go on to take the request lock.
    std::lock_guard updaterLock(m_UpdaterLock);
    if (m_pUpdater)
        m_pUpdater->Wake();
}

// Loads the raw part from a path of the caller's choice. Does nothing if the raw part is loading,
// loaded or failed already: to read it again from another file, unload it first.
void MXResourceSystem_Impl::RequestResourceLoadFromRawFile(MXResource* resource, const char* path,
                                                           bool updateRawMembers)
{
    if (!resource)
        MXFatal("Requested to load asset, but no resource was passed");
    // Checked under the lock: an engine thread's request may queue the same part meanwhile.
    MXScopedLock lock(m_RequestLock);
    if (resource->GetPartState(RESOURCE_PART_RAW) != RESOURCE_STATE_UNLOADED)
        return;
    // This goes to the main queue from any thread, unlike RequestResourceLoad. A null path becomes
    // an empty one, so the resource's own raw file is loaded.
    m_MainQueue.push_back({path ? path : "", resource, RESOURCE_PART_RAW, updateRawMembers ? 1 : 0});
    resource->SetPartState(RESOURCE_PART_RAW, RESOURCE_STATE_LOADING);
}

// Queues the unloads and runs Update at once, but they are carried out only when the loader is
// idle. On return the parts may therefore still be loaded, and callers that need them gone have to
// repeat or wait, as DeleteResources does.
void MXResourceSystem_Impl::RequestResourceUnload(MXResource* resource, bool raw, bool cooked, bool payload)
{
    if (!resource)
        MXFatal("Requested to load asset, but no resource was passed");
    const std::pair<bool, int32_t> parts[] = {
        {raw, RESOURCE_PART_RAW}, {cooked, RESOURCE_PART_COOKED}, {payload, RESOURCE_PART_PAYLOAD}};
    for (const auto& [asked, part] : parts)
    {
        // A part still loading is passed over, since its phases are in the loader's hands. A
        // failed part is taken, because unloading is what brings it back to unloaded so that it
        // can be requested again.
        const int32_t state = resource->GetPartState(part);
        if (asked && (state == RESOURCE_STATE_LOADED || state == RESOURCE_STATE_FAILED))
            m_UnloadQueue.push_back({std::string(), resource, part, 0});
    }
    Update();
}

// Takes up to one batch from the main queue and hands it to the loader. Update calls it only while
// the loader is idle. The result is false when nothing was left to load.
bool MXResourceSystem_Impl::StartNextLoad()
{
    std::vector<MXResourceRequest> batch;
    {
        // The start-up updater thread and the main thread may both queue and take requests.
        MXScopedLock lock(m_RequestLock);
        // Parts the loader could not take go first again, in their order.
        std::vector<MXResourceRequest> returned = m_pMainLoader->TakeReturnedRequests();
        m_MainQueue.insert(m_MainQueue.begin(), std::make_move_iterator(returned.begin()),
                           std::make_move_iterator(returned.end()));
        // Filling stops at the loader's batch capacity; requests beyond it stay in the queue for a
        // later call.
        const uint32_t capacity = m_pMainLoader->GetBatchCapacity();
        while (!m_MainQueue.empty() && batch.size() < capacity)
        {
            MXResourceRequest& request = m_MainQueue.front();
            MXResource* resource = request.m_pResource;
            if (!resource)
                MXFatal("NULL resource found in load queue");
            // Loaded or unloaded meanwhile: nothing to do.
            if (resource->GetPartState(request.m_iPart) != RESOURCE_STATE_LOADING)
            {
                m_MainQueue.pop_front();
                continue;
            }
            // A resource's next part waits for the batch after: its phases follow the earlier part's.
            if (std::any_of(batch.begin(), batch.end(),
                            [&](const MXResourceRequest& taken) { return taken.m_pResource == resource; }))
                break;
            // Stopping at a repeated resource, instead of skipping it, keeps the queue in order.
            // With A raw, A cooked, B raw waiting, the first batch is A raw alone and the second
            // is A cooked with B raw.
            batch.push_back(std::move(request));
            m_MainQueue.pop_front();
        }
    }
    if (batch.empty())
        return false;
    for (MXResourceRequest& request : batch)
    {
        // A request from RequestResourceLoadFromRawFile may bring its own path, which is used
        // unchanged.
        if (!request.m_strFilePath.empty())
            continue;
        MXResource* resource = request.m_pResource;
        GetResourceFilePath(request.m_strFilePath, resource, m_pCurrentPlatform, request.m_iPart, true,
                            false);
        // Types cooked per render API have one file for each, told apart by the API's name at the
        // very end: menu.cookedTex becomes menu.cookedTexdx11.
        if (request.m_iPart == RESOURCE_PART_COOKED && resource->GetDescriptor()->CooksPerRenderApi() &&
            m_pCurrentRenderApi)
            request.m_strFilePath += m_pCurrentRenderApi->m_strShortName;
    }
    m_pMainLoader->LoadResources(batch);
    return true;
}

// Carries out the queued unloads to the end, one after another. Update calls it only while the
// loader is idle, so no load phase of a resource runs between its unload phases.
void MXResourceSystem_Impl::RunUnloads()
{
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    // Taken first: an unload phase may queue further requests.
    std::deque<MXResourceRequest> unloads;
    unloads.swap(m_UnloadQueue);
    for (const MXResourceRequest& request : unloads)
    {
        MXResource* resource = request.m_pResource;
        // A failed load ran no phases and bound nothing: there is nothing to take down.
        if (resource->GetPartState(request.m_iPart) == RESOURCE_STATE_FAILED)
        {
            resource->SetPartState(request.m_iPart, RESOURCE_STATE_UNLOADED);
            continue;
        }
        MXResourceUnloadContext context;
        // The binder is looked up for the current platform and render API, and is null when none
        // was bound for the type.
        context.m_pBinder = GetResourceBinder(resource->GetDescriptor());
        context.m_iPart = request.m_iPart;
        context.m_iPhase = 0;
        context.m_pPlatform = m_pCurrentPlatform;
        context.m_pReflection = reflection;
        // The resource drives its own unloading: each call returns the phase to run next, until it
        // returns one of the two end values.
        for (int32_t calls = 1;; ++calls)
        {
            const int32_t next = resource->OnUnloadPhase(&context);
            // A resource that never reports an end would hang the program here. The test comes
            // before the one for completion, so 999 calls are the most a resource may need.
            if (calls == 1000)
                MXFatal("Deadlock detected unloading resource '%s'", resource->GetName().c_str());
            if (next == kUnloadComplete || next == PHASE_LOAD_COMPLETE)
                break;
            context.m_iPhase = next;
        }
        resource->SetPartState(request.m_iPart, RESOURCE_STATE_UNLOADED);
    }
}

// Moves loading and unloading on by as much as fits in one call. It is meant to be called
// repeatedly: true means that the loader is still busy or that requests wait in the main queue.
bool MXResourceSystem_Impl::Update()
{
    MXScopedLock updateLock(GetUpdateLock());
    {
        MXScopedLock lock(m_RequestLock);
        m_MainQueue.insert(m_MainQueue.end(), std::make_move_iterator(m_SideQueue.begin()),
                           std::make_move_iterator(m_SideQueue.end()));
        m_SideQueue.clear();
    }
    // How long one Update may sleep, in all, for the loader's read or thread: a short load finishes in this
    // call instead of over several polls, and a long one leaves the frame to go on.
    constexpr auto kProgressWait = std::chrono::microseconds(1000);
    const auto waitEnd = std::chrono::steady_clock::now() + kProgressWait;
    // Each pass lets the loader work, starts a batch if it is idle, and runs unloads if it is
    // still idle. The budget bounds the passes that do not sleep: counting from 10000 down to 0
    // allows 10001 of them.
    for (int32_t budget = 10000;; --budget)
    {
        // Both counts are read before the loader runs. If another thread finishes between here and
        // the wait below, the count has already moved past the value seen and the wait does not
        // sleep through the event.
        const uint64_t readsBefore = MXLoadProgress::GetCount(MXLoadProgress::LOAD_EVENT_READS);
        const uint64_t handbacksBefore = MXLoadProgress::GetCount(MXLoadProgress::LOAD_EVENT_HANDBACK);
        m_pMainLoader->Update();
        bool started = false;
        if (!m_pMainLoader->IsBusy())
            started = StartNextLoad();
        // Tested again after StartNextLoad, because a new batch makes the loader busy. Loads thus
        // go before unloads, and unloads wait until no batch is left to start.
        if (!m_pMainLoader->IsBusy() && !m_UnloadQueue.empty())
            RunUnloads();
        if (budget == 0 || !m_pMainLoader->IsBusy())
            break;
        MXLoadProgress::eLoadEvent awaited = MXLoadProgress::LOAD_EVENT_HANDBACK;
        // A batch just started needs another loader pass before waiting makes sense, and a loader
        // that is not waiting for another thread can go on at once.
        if (started || !m_pMainLoader->IsWaitingForOtherThreads(awaited))
            continue;
        // The loader's thread or the reader has the batch: sleep until it hands it back, within the time
        // left.
        const auto now = std::chrono::steady_clock::now();
        const uint64_t seen = awaited == MXLoadProgress::LOAD_EVENT_READS ? readsBefore : handbacksBefore;
        // The wait gets what is left of the total, not a fresh millisecond: after 400 microseconds
        // of work 600 remain. When the time is up the call ends, and the next Update takes over.
        if (now >= waitEnd ||
            !MXLoadProgress::WaitPast(awaited, seen,
                                      std::chrono::duration_cast<std::chrono::microseconds>(waitEnd - now)))
            break;
    }
    MXScopedLock lock(m_RequestLock);
    return m_pMainLoader->IsBusy() || !m_MainQueue.empty();
}

// Takes the update lock, so it waits for a running Update and never sees a batch halfway between
// the queue and the loader. The count covers the main queue alone: with requests only in the side
// queue the result is true and the count 0.
bool MXResourceSystem_Impl::HasPendingLoads(uint32_t& queued)
{
    MXScopedLock updateLock(GetUpdateLock());
    MXScopedLock lock(m_RequestLock);
    queued = static_cast<uint32_t>(m_MainQueue.size());
    return m_pMainLoader->IsBusy() || queued != 0 || !m_SideQueue.empty();
}

// Unlike HasPendingLoads this does not wait for a running Update. It asks about the loader alone:
// once that is idle, the count is set to 0 without a look at the queue.
bool MXResourceSystem_Impl::IsLoaderIdle(uint32_t& pending)
{
    if (m_pMainLoader->IsBusy())
    {
        MXScopedLock lock(m_RequestLock);
        pending = static_cast<uint32_t>(m_MainQueue.size());
        return false;
    }
    pending = 0;
    return true;
}

// Gives the full paths of the raw and payload files. On false both strings are left as they were,
// so a caller must not use them.
bool MXResourceSystem_Impl::GetOwnFilePaths(MXResource* resource, std::string& raw, std::string& payload)
{
    // The name decides where files are deleted or moved: it must stay below the type's raw folder.
    if (!MXFileSystemInterface::IsOutsidePathAllowed(resource->GetName()))
    {
        MXWarning("Resource name '%s' leads outside the data folder: its files are left alone",
                  resource->GetName().c_str());
        return false;
    }
    GetResourceFilePath(raw, resource, nullptr, RESOURCE_PART_RAW, false, false);
    GetResourceFilePath(payload, resource, nullptr, RESOURCE_PART_PAYLOAD, false, false);
    return true;
}

namespace
{
// Makes a read-only file writable, then removes it; a missing file is no error.
void DeleteFile(const std::string& path)
{
    const std::string osPath = ResourceSystemToOSPath(path);
    struct stat status;
    if (stat(osPath.c_str(), &status) != 0)
        return;
    chmod(osPath.c_str(), status.st_mode | S_IWUSR);
    std::remove(osPath.c_str());
}

// Errors are not reported. A missing source is the normal case for a resource without a payload
// file, and nothing is moved then.
void MoveFile(const std::string& from, const std::string& to)
{
    std::error_code error;
    std::filesystem::rename(ResourceSystemToOSPath(from), ResourceSystemToOSPath(to), error);
    // A rename cannot cross file systems, so the file is copied there instead. The source is
    // removed only once the copy has succeeded, so a full disk does not lose it.
    if (error == std::errc::cross_device_link)
    {
        std::filesystem::copy_file(ResourceSystemToOSPath(from), ResourceSystemToOSPath(to),
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (!error)
            std::filesystem::remove(ResourceSystemToOSPath(from), error);
    }
}
} // namespace

void MXResourceSystem_Impl::DeleteResource(MXResource* resource)
{
    // Each call runs UpdateAllXRef twice over all resources. To delete several, pass them together
    // to DeleteResources, which does this once for the whole list.
    DeleteResources({resource});
}

// Removes the resources from the system, deletes their raw and payload files and frees the
// objects. Cooked files stay. Null entries and resources of types not registered here are skipped;
// the other pointers are invalid after the call.
void MXResourceSystem_Impl::DeleteResources(const std::vector<MXResource*>& resources)
{
    UpdateAllXRef(true);
    for (MXResource* resource : resources)
    {
        MXResourceDescriptor* descriptor = resource ? resource->GetDescriptor() : nullptr;
        // The index is tested first, because GetGroupFor treats an unregistered descriptor as a
        // fatal error, while here the resource is just passed over.
        MXResourceGroup* group =
            descriptor && descriptor->m_iTypeIndex != -1 ? GetGroupFor(descriptor) : nullptr;
        if (!group)
            continue;
        // Parts still loading are waited for and unloaded too: nothing may keep the resource after this.
        auto busyWithIt = [&]
        {
            for (int32_t part = RESOURCE_PART_RAW; part <= RESOURCE_PART_COOKED; ++part)
                if (resource->GetPartState(part) != RESOURCE_STATE_UNLOADED)
                    return true;
            return false;
        };
        // A part that is loading now cannot be unloaded in this pass. RequestResourceUnload runs
        // Update, which moves the load on, and a later pass then finds the part loaded or failed
        // and queues its unload.
        while (busyWithIt())
        {
            RequestResourceUnload(resource, true, true, true);
            bool queued = false;
            {
                // The start-up updater thread may be taking requests from the queue meanwhile.
                MXScopedLock lock(m_RequestLock);
                queued = std::any_of(m_MainQueue.begin(), m_MainQueue.end(),
                                     [&](const MXResourceRequest& r) { return r.m_pResource == resource; });
            }
            bool loaded = false;
            for (int32_t part = RESOURCE_PART_RAW; part <= RESOURCE_PART_COOKED; ++part)
                loaded = loaded || resource->GetPartState(part) == RESOURCE_STATE_LOADED ||
                         resource->GetPartState(part) == RESOURCE_STATE_FAILED;
            // Nothing is in the loader, queued or loaded any more, so another pass could not
            // change the state and the loop would not end.
            if (!m_pMainLoader->IsBusy() && !queued && !loaded)
                break;
            std::this_thread::yield();
        }
        // An Update running on the start-up updater thread may still hold an unload request of this
        // resource in the batch it took: it finishes before the resource goes, and no request stays.
        MXScopedLock updateLock(GetUpdateLock());
        m_UnloadQueue.erase(std::remove_if(m_UnloadQueue.begin(), m_UnloadQueue.end(),
                                           [&](const MXResourceRequest& r)
                                           { return r.m_pResource == resource; }),
                            m_UnloadQueue.end());
        {
            MXScopedLock lock(m_RequestLock);
            m_MainQueue.erase(std::remove_if(m_MainQueue.begin(), m_MainQueue.end(),
                                             [&](const MXResourceRequest& r)
                                             { return r.m_pResource == resource; }),
                              m_MainQueue.end());
            m_SideQueue.erase(std::remove_if(m_SideQueue.begin(), m_SideQueue.end(),
                                             [&](const MXResourceRequest& r)
                                             { return r.m_pResource == resource; }),
                              m_SideQueue.end());
        }
        auto found = std::find(group->m_apResources.begin(), group->m_apResources.end(), resource);
        if (found != group->m_apResources.end())
            group->m_apResources.erase(found);
        // The entry is removed only if it points at this resource. The map holds one resource per
        // name, and another one in the list may own the entry.
        if (const auto named = group->m_ResourcesByName.find(resource->GetName());
            named != group->m_ResourcesByName.end() && named->second == resource)
            group->m_ResourcesByName.erase(named);
        std::string raw;
        std::string payload;
        if (GetOwnFilePaths(resource, raw, payload))
        {
            DeleteFile(raw);
            DeleteFile(payload);
        }
        delete resource;
    }
    UpdateAllXRef(false);
}

// Gives the resource a new name, moves its files to match and saves it. A name already used in the
// group, whatever its case, or one leading outside the data folder is refused with a warning, and
// nothing has been changed at that point.
void MXResourceSystem_Impl::RenameResource(MXResource* resource, const char* newName)
{
    MXResourceDescriptor* descriptor = resource->GetDescriptor();
    if (!descriptor || descriptor->m_iTypeIndex == -1 || !GetGroupFor(descriptor))
        return;
    // The stored name is lower-cased and files are found case-blind: a name differing from another
    // resource's only in case would take over that resource's files.
    const std::string_view wanted = newName ? newName : "";
    MXResourceGroup* owner = GetGroupFor(descriptor);
    for (MXResource* other : owner->m_apResources)
    {
        if (other != resource && EqualsIgnoringCase(other->GetName(), wanted))
        {
            MXWarning("Refused to rename resource '%s' to '%s': resource '%s' has that name",
                      resource->GetName().c_str(), newName, other->GetName().c_str());
            return;
        }
    }
    if (!MXFileSystemInterface::IsOutsidePathAllowed(newName ? newName : ""))
    {
        MXWarning("Refused to rename resource '%s' to '%s': the name leads outside the data folder",
                  resource->GetName().c_str(), newName ? newName : "");
        return;
    }
    std::string oldRaw;
    std::string oldPayload;
    // The old paths must be built before SetName, because they are derived from the name. If the
    // old name led outside the data folder, its files are not moved and the save at the end writes
    // new ones.
    const bool oldFilesKnown = GetOwnFilePaths(resource, oldRaw, oldPayload);
    MXResourceGroup* group = GetGroupFor(descriptor);
    if (const auto named = group->m_ResourcesByName.find(resource->GetName());
        named != group->m_ResourcesByName.end() && named->second == resource)
        group->m_ResourcesByName.erase(named);
    resource->SetName(newName);
    // The key is read back from the resource instead of using the argument, since the stored name
    // can differ from it in case. The old entry had to go first, while the old name was still
    // known.
    group->m_ResourcesByName.emplace(resource->GetName(), resource);
    std::string newRaw;
    std::string newPayload;
    GetOwnFilePaths(resource, newRaw, newPayload);
    // A name may contain folders that do not exist yet, and the moves below would fail without
    // them.
    MXCreateDirectory(MXGetPathDirectory(newRaw), true);
    if (oldFilesKnown)
    {
        MoveFile(oldRaw, newRaw);
        MoveFile(oldPayload, newPayload);
    }
    const std::string osRaw = ResourceSystemToOSPath(newRaw);
    struct stat status;
    // The moved file keeps its permissions, so a read-only one is made writable before
    // SaveResource writes to it.
    if (stat(osRaw.c_str(), &status) == 0)
        chmod(osRaw.c_str(), status.st_mode | S_IWUSR);
    SaveResource(resource);
}

// Called with true before a change to the set of resources and with false after it. Resources
// whose raw part is unloaded are skipped. Pending references are resolved in both calls, and the
// time is logged because the walk covers all resources.
void MXResourceSystem_Impl::UpdateAllXRef(bool suspend)
{
    const auto start = std::chrono::steady_clock::now();
    for (MXResourceGroup* group : m_apGroups)
        for (MXResource* resource : group->m_apResources)
            if (resource->GetPartState(RESOURCE_PART_RAW) != RESOURCE_STATE_UNLOADED)
                resource->SetXRefSuspended(suspend);
    MXReflectionInterface::GetInstance()->ResolvePendingXRefs(true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    MXLogInfo("Default", "Update XREF took %f seconds", seconds);
}

// Asks each resource whether it must give up its data before the code is replaced. For those that
// say so, the cooked and payload parts are unloaded while the raw part stays. OnAfterCodeLibReload
// is the counterpart.
void MXResourceSystem_Impl::OnBeforeCodeLibReload()
{
    for (MXResourceGroup* group : m_apGroups)
        for (MXResource* resource : group->m_apResources)
            if (resource->PreCodeLibReload())
                RequestResourceUnload(resource, false, true, true);
    // One Update may return with the unloads still queued because the loader is busy. The reload
    // must not begin before they have run, so this waits until the queue is empty.
    while (!m_UnloadQueue.empty())
    {
        Update();
        if (!m_UnloadQueue.empty())
            std::this_thread::yield();
    }
}

// --- Types and resources ---------------------------------------------------------------------------------

void MXResourceSystem_Impl::RegisterDescriptor(MXResourceDescriptor* descriptor)
{
    // The index is the list's size before the push, which is the new group's position. Groups are
    // not removed or reordered while the system lives, so it stays valid.
    auto* group = new MXResourceGroup;
    group->m_pDescriptor = descriptor;
    descriptor->m_iTypeIndex = static_cast<int32_t>(m_apGroups.size());
    m_apGroups.push_back(group);

    std::string folder;
    ConstructPathFor(folder, descriptor, nullptr, RESOURCE_PART_RAW, false, false);
    m_RawFolderMap.emplace(folder + '\\', group);
    ConstructPathFor(folder, descriptor, nullptr, RESOURCE_PART_IMPORT, false, false);
    m_ImportFolderMap.emplace(folder + '\\', group);
}

// Finds the group by index without a search. An index of -1 is fatal; one that is out of range or
// belongs to another descriptor here gives null, which is what a descriptor registered with a
// different system leads to.
MXResourceGroup* MXResourceSystem_Impl::GetGroupFor(MXResourceDescriptor* descriptor)
{
    if (descriptor->m_iTypeIndex == -1)
        MXFatal("Tried to get a group for an unregistered MXResourceDescriptor. Please register the "
                "MXResourceDescriptor before calling this.");
    const auto index = static_cast<std::size_t>(descriptor->m_iTypeIndex);
    if (index >= m_apGroups.size() || m_apGroups[index]->m_pDescriptor != descriptor)
        return nullptr;
    return m_apGroups[index];
}

// Finds a resource by its exact name and, if asked, creates it when it is missing. A created
// resource is empty: its parts must still be requested. Null means an unknown type, or no such
// resource and no wish to create one.
MXResource* MXResourceSystem_Impl::GetResourceByName(MXResourceDescriptor* descriptor, const char* name,
                                                     bool create)
{
    MXResourceGroup* group = descriptor ? GetGroupFor(descriptor) : nullptr;
    if (!group)
        return nullptr;
    const std::string wanted = name ? name : "";
    if (const auto found = group->m_ResourcesByName.find(wanted); found != group->m_ResourcesByName.end())
        return found->second;
    if (!create)
        return nullptr;

    // The checks go from cause to effect, so each failure gets its own message: no type, an
    // abstract type that cannot be created, and then an object that is no resource or was not
    // made.
    const MXTypeInfo* type = descriptor->GetResourceType();
    if (!type)
        MXFatal("Tried to create resource '%s' of type '%s', but descriptor had no type associated with it",
                name, descriptor->GetTypeName());
    if (type->m_bAbstract)
        MXFatal(
            "Tried to create resource '%s' of type '%s', but typemanager type '%s' was marked as abstract",
            name, descriptor->GetTypeName(), type->m_strName.c_str());
    auto* resource = MXTypedCast<MXResource>(type->Create());
    if (!resource)
        MXFatal("Tried to create resource '%s' of type '%s', but object construction failed", name,
                descriptor->GetTypeName());
    // The name is taken as given: lookups are case-sensitive, so "Menu" and "menu" are two resources.
    resource->m_strName = wanted;
    resource->SetDescriptor(descriptor);
    resource->SetOwner(this);
    // The list serves the walks and the access by index, the map the lookup by name. Both must
    // change together, here and in DeleteResources.
    group->m_apResources.push_back(resource);
    group->m_ResourcesByName.emplace(wanted, resource);
    return resource;
}

uint32_t MXResourceSystem_Impl::GetTypeCount()
{
    return static_cast<uint32_t>(m_apGroups.size());
}

// Indices run from 0 to GetTypeCount() - 1 in order of registration; anything beyond is fatal.
MXResourceDescriptor* MXResourceSystem_Impl::GetTypeByIndex(uint32_t index)
{
    if (index >= m_apGroups.size())
        MXFatal("Invalid type index index '%i'", static_cast<int>(index));
    return m_apGroups[index]->m_pDescriptor;
}

MXResourceDescriptor* MXResourceSystem_Impl::FindTypeByName(const char* name)
{
    // Ignores case and returns the first match in order of registration. A null name is treated as
    // an empty one.
    const std::string_view wanted = name ? name : "";
    for (MXResourceGroup* group : m_apGroups)
    {
        if (EqualsIgnoringCase(group->m_pDescriptor->GetTypeName(), wanted))
            return group->m_pDescriptor;
    }
    return nullptr;
}

uint32_t MXResourceSystem_Impl::GetResourceCount(MXResourceDescriptor* descriptor)
{
    // An unregistered descriptor is fatal in GetGroupFor; one that belongs to another system
    // counts as having no resources.
    MXResourceGroup* group = GetGroupFor(descriptor);
    return group ? static_cast<uint32_t>(group->m_apResources.size()) : 0;
}

// Searches for the group instead of using the type index, so an unregistered descriptor gives null
// rather than a fatal error. An index past the end is fatal. Deleting a resource moves the later
// ones down, so an index must not be kept across a delete.
MXResource* MXResourceSystem_Impl::GetResourceByIndex(MXResourceDescriptor* descriptor, uint32_t index)
{
    for (MXResourceGroup* group : m_apGroups)
    {
        if (group->m_pDescriptor != descriptor)
            continue;
        if (index >= group->m_apResources.size())
            MXFatal("Invalid index '%i' for resource type '%s'", static_cast<int>(index),
                    descriptor->GetTypeName());
        return group->m_apResources[index];
    }
    return nullptr;
}

// Ends the loading state of a part, from which point RequestResourceUnload accepts it. The part is
// handed back unchanged.
int32_t MXResourceSystem_Impl::OnResourcePartLoaded(MXResource* resource, int32_t part)
{
    resource->SetPartState(part, RESOURCE_STATE_LOADED);
    MXCountReached(resource->GetType());
    return part;
}

// The type must be registered first: without its group this is fatal. The group owns the importer
// from here on and the destructor deletes it.
void MXResourceSystem_Impl::RegisterImporter(MXResourceImporter* importer)
{
    MXResourceDescriptor* descriptor = importer->GetDescriptor();
    MXResourceGroup* group = descriptor && descriptor->m_iTypeIndex != -1 ? GetGroupFor(descriptor) : nullptr;
    if (!group)
        MXFatal("Failed to find import resource group for resource '%s",
                descriptor ? descriptor->GetTypeName() : "(none)");
    group->m_apImporters.push_back(importer);
}

void MXResourceSystem_Impl::GetImporters(MXResourceDescriptor* descriptor,
                                         std::vector<MXResourceImporter*>& out)
{
    // Appends to the list and does not clear it, so a caller can collect the importers of several
    // types in one list.
    if (MXResourceGroup* group = GetGroupFor(descriptor))
        out.insert(out.end(), group->m_apImporters.begin(), group->m_apImporters.end());
}

void MXResourceSystem_Impl::OnAfterCodeLibReload()
{
    // Called for all resources, also for those that kept their data in OnBeforeCodeLibReload.
    // Unloaded parts are not requested again here.
    for (MXResourceGroup* group : m_apGroups)
        for (MXResource* resource : group->m_apResources)
            resource->PostCodeLibReload();
}

// --- Platforms, render APIs and binders ------------------------------------------------------------------

void MXResourceSystem_Impl::BindResourceBinder(MXResourceDescriptor* descriptor, MXPlatformInfo* platform,
                                               MXRenderApiInfo* renderApi, MXResourceBinder* binder)
{
    // A null platform or render API in an entry stands for any, as GetResourceBinder reads it.
    if (MXResourceGroup* group = GetGroupFor(descriptor))
        group->m_aBinders.push_back({platform, renderApi, binder});
}

MXResourceBinder* MXResourceSystem_Impl::GetResourceBinder(MXResourceDescriptor* descriptor)
{
    MXResourceGroup* group = GetGroupFor(descriptor);
    if (!group)
        return nullptr;
    // The first entry that fits wins, in order of binding. A binder for one platform must
    // therefore be bound before one with a null platform, or the general one hides it.
    for (const MXResourceBinderEntry& entry : group->m_aBinders)
    {
        if ((!entry.m_pPlatform || entry.m_pPlatform == m_pCurrentPlatform) &&
            (!entry.m_pRenderApi || entry.m_pRenderApi == m_pCurrentRenderApi))
            return entry.m_pBinder;
    }
    return nullptr;
}

MXRenderInterfaceFactory* MXResourceSystem_Impl::GetInterfaceFactory()
{
    // The current API can be null when the constructor was given a name it did not find. The
    // factory itself is null until BindInterfaceFactory has been called.
    MXCheck(m_pCurrentRenderApi != nullptr, "No render API is current: there is no interface factory to get");
    return m_pCurrentRenderApi->m_pInterfaceFactory;
}

MXRenderApiInfo* MXResourceSystem_Impl::GetCurrentRenderApi()
{
    return m_pCurrentRenderApi;
}

void MXResourceSystem_Impl::BindInterfaceFactory(MXRenderApiInfo* renderApi,
                                                 MXRenderInterfaceFactory* factory)
{
    // A factory is bound once per render API and cannot be replaced, so objects made by the first
    // one do not get mixed with those of a second.
    if (renderApi->m_pInterfaceFactory)
        MXFatal("Tried to bind an interface factory for render api '%s', but one was already bound. Possible "
                "cause "
                "is multiple instantiation of platform specific render DLL",
                renderApi->m_strShortName.c_str());
    renderApi->m_pInterfaceFactory = factory;
}

MXPlatformInfo* MXResourceSystem_Impl::FindPlatform(const char* shortName)
{
    // A null name is compared as an empty string and finds nothing among the platforms made here.
    // The comparison is case-sensitive.
    const std::string_view wanted = shortName ? shortName : "";
    for (MXPlatformInfo* platform : m_apPlatforms)
    {
        if (platform && platform->m_strShortName == wanted)
            return platform;
    }
    return nullptr;
}

// A null name means the current API, while an unknown one gives null. Callers passing a name on
// from elsewhere should keep the two cases apart.
MXRenderApiInfo* MXResourceSystem_Impl::FindRenderApi(const char* shortName)
{
    if (!shortName)
        return m_pCurrentRenderApi;
    for (MXRenderApiInfo* renderApi : m_apRenderApis)
    {
        if (renderApi->m_strShortName == shortName)
            return renderApi;
    }
    return nullptr;
}

const char* MXResourceSystem_Impl::GetRenderApiName()
{
    // Gives an empty string instead of null when no API is current. The pointer belongs to the API
    // entry and lasts as long as the system.
    return m_pCurrentRenderApi ? m_pCurrentRenderApi->m_strShortName.c_str() : "";
}

// --- Paths ------------------------------------------------------------------------------------------------

void MXResourceSystem_Impl::ConstructPathFor(std::string& out, MXResourceDescriptor* descriptor,
                                             MXPlatformInfo* platform, int32_t part, bool relative,
                                             bool keepCase)
{
    MXConstructPathFor(out, m_strDataRoot, *descriptor, platform, part, relative, keepCase);
}

void MXResourceSystem_Impl::GetResourceFilePath(std::string& out, MXResource* resource,
                                                MXPlatformInfo* platform, int32_t part, bool relative,
                                                bool keepCase)
{
    MXConstructResourceFilePath(out, m_strDataRoot, *resource->GetDescriptor(), resource->GetName(), platform,
                                part, relative, keepCase);
}

void MXResourceSystem_Impl::GetResourcePath(std::string& out, MXResource* resource, MXPlatformInfo* platform,
                                            int32_t part)
{
    // The full path in the resource's own case, unlike the lower-cased paths used for loading and
    // saving. It does not serve as a key of the file table, which holds lower-case names.
    GetResourceFilePath(out, resource, platform, part, false, true);
}

void MXResourceSystem_Impl::GetImportFolderPath(std::string& out, MXResourceDescriptor* descriptor)
{
    ConstructPathFor(out, descriptor, nullptr, RESOURCE_PART_IMPORT, false, false);
}

void MXResourceSystem_Impl::GetDataRoot(std::string& out)
{
    out = m_strDataRoot;
}

MXResource* MXResourceSystem_Impl::GetResourceForRawFilePath(const char* path)
{
    const std::string_view full = path ? path : "";
    for (const auto& [folder, group] : m_RawFolderMap)
    {
        if (!StartsWith(full, folder))
            continue;
        // Cut right after the matched folder: the short name may also occur earlier in the data root.
        std::string name(full.substr(folder.size()));
        if (name.find('.') != std::string::npos)
            MXRemovePathExtension(name);
        return GetResourceByName(group->m_pDescriptor, name.c_str(), true);
    }
    return nullptr;
}

// Case is ignored because scanned file names are in lower case while a descriptor's short name
// keeps its own: rawtex must still lead to Tex.
MXResourceGroup* MXResourceSystem_Impl::FindGroupByShortName(std::string_view shortName)
{
    for (MXResourceGroup* group : m_apGroups)
    {
        if (EqualsIgnoringCase(group->m_pDescriptor->GetShortName(), shortName))
            return group;
    }
    return nullptr;
}

// Finds the resource from the file name alone, without looking at the folder: ui\menu.rawTex is
// split at the last dot, raw is cut from the extension, Tex selects the type and ui\menu is the
// name. Payload files and other extensions give null.
MXResource* MXResourceSystem_Impl::GetResourceForFileName(const char* fileName)
{
    const std::string name = fileName ? fileName : "";
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return nullptr;
    std::string_view extension = std::string_view(name).substr(dot + 1);
    if (StartsWith(extension, "raw"))
        extension.remove_prefix(3);
    else if (StartsWith(extension, "cooked"))
        extension.remove_prefix(6);
    else
        return nullptr;
    // Whatever follows the prefix must be the whole short name. A cooked file with a render API at
    // its end, such as cookedTexdx11, finds the type Tex no more and gives null.
    MXResourceGroup* group = FindGroupByShortName(extension);
    if (!group)
        return nullptr;
    return GetResourceByName(group->m_pDescriptor, name.substr(0, dot).c_str(), true);
}

bool MXResourceSystem_Impl::IsCookedResourceReady(MXResource* resource)
{
    if (!resource)
        MXFatal("No resource passed for 'up to date' check");
    std::string rawPath;
    std::string cookedPath;
    GetResourceFilePath(rawPath, resource, nullptr, RESOURCE_PART_RAW, true, false);
    GetResourceFilePath(cookedPath, resource, m_pCurrentPlatform, RESOURCE_PART_COOKED, true, false);
    // No freshness test is made: a cooked file is never taken as current here. The probe is closed again.
    if (MXFileSystemInterface* files = MXFileSystemInterface::GetInstance())
    {
        if (MXRefPtr<MXIOStream> cooked =
                files->OpenFile(cookedPath.c_str(), MXFileSystemInterface::FLAG_ALL))
            cooked->Close();
    }
    return false;
}

// --- File table and scan ----------------------------------------------------------------------------------

void MXResourceSystem_Impl::GetFileTable()
{
    // Builds the table anew on the calling thread. The wait comes first, because a scan still
    // running would fill the same list and table at the same time.
    if (m_bRunningFromPackFiles)
        return;
    WaitForFileTable();
    const double seconds = ScanFileTable();
    MXLogInfo("Default", "Finished creating file table - %f\n", seconds);
}

// Runs on the scan thread or on a caller that has waited for it, and takes no lock of its own. It
// returns the time instead of logging it, so that the logging can be left to the waiting thread.
double MXResourceSystem_Impl::ScanFileTable()
{
    const auto start = std::chrono::steady_clock::now();
    m_astrFileList.clear();
    std::vector<uint64_t> stamps;
    if (MXFileSystemInterface* files = MXFileSystemInterface::GetInstance())
        files->EnumerateFiles(m_astrFileList, "*.*", 7, &stamps);
    MXResourceFileTable& table = MXGetResourceFileTable();
    table.Clear();
    for (std::size_t i = 0; i < m_astrFileList.size(); ++i)
    {
        std::string& relative = m_astrFileList[i];
        // Changes the entry in the list itself, not just the key, so PopulateResourceTable later
        // reads lower-case names as well.
        MXStringToLower(relative);
        // Two files differing only in case share a key: the first listed gives the stamp.
        table.Insert(m_strDataRoot + relative, i < stamps.size() ? stamps[i] : 0);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void MXResourceSystem_Impl::WaitForFileTable() const
{
    // Once the scan is known to be over, later calls pass here without the lock. The acquire pairs
    // with the release stores below, so a thread that sees true also sees the finished table.
    if (m_bFileTableReady.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(m_FileTableScanLock);
    // Either no scan thread was started or another caller has joined it already while this one
    // waited for the lock. A thread can be joined once, hence the test under the lock.
    if (!m_FileTableScan.joinable())
    {
        m_bFileTableReady.store(true, std::memory_order_release);
        return;
    }
    m_FileTableScan.join();
    m_bFileTableReady.store(true, std::memory_order_release);
    // Logged here, on the thread that uses the table: log listeners are not made for other threads.
    MXLogInfo("Default", "Finished creating file table - %f\n", m_fFileTableScanSeconds);
}

bool MXResourceSystem_Impl::LookupFileStamp(uint64_t& stamp, const char* path)
{
    WaitForFileTable();
    std::string key = path ? path : "";
    // Keys hold the data root as it is and the rest in lower case.
    MXLowerCaseAfter(key, StartsWith(key, m_strDataRoot) ? m_strDataRoot.size() : 0);
    return MXGetResourceFileTable().Lookup(key, stamp);
}

// Brings one entry of the table up to date after this program has changed the file. Paths outside
// the data root are not in the table and are ignored, and if the file is not found the old entry
// stays.
void MXResourceSystem_Impl::RefreshFileStamp(const std::string& path)
{
    WaitForFileTable();
    if (m_bRunningFromPackFiles || !StartsWith(path, m_strDataRoot))
        return;
    // The search takes a folder and a pattern, so the path is cut after its last backslash and the
    // file name serves as the pattern.
    const std::size_t slash = path.rfind('\\');
    std::vector<std::string> names;
    std::vector<uint64_t> stamps;
    // Stamped as a scan stamps it, so a later scan finds the same value.
    if (!MXFindFiles(path.substr(0, slash + 1), names, path.substr(slash + 1), false, true, false, "",
                     &stamps) ||
        stamps.empty())
        return;
    std::string key = path;
    MXLowerCaseAfter(key, m_strDataRoot.size());
    MXGetResourceFileTable().Update(std::move(key), stamps.front());
}

// Creates the resources whose raw files the scan found, without loading them. With import set, the
// source files of the importers are looked at too. It needs the types and importers to be
// registered by then, as files of unknown types are skipped.
void MXResourceSystem_Impl::PopulateResourceTable(bool import)
{
    WaitForFileTable();
    if (m_bRunningFromPackFiles)
        return;
    for (const std::string& file : m_astrFileList)
    {
        const std::string full = m_strDataRoot + file;
        const std::size_t dot = file.rfind('.');
        const std::string_view extension =
            dot == std::string::npos ? std::string_view() : std::string_view(file).substr(dot + 1);
        std::string_view typeName;
        bool named = false;
        if (StartsWith(extension, "raw"))
        {
            typeName = extension.substr(3);
            named = true;
        }
        else if (StartsWith(extension, "cooked"))
        {
            typeName = extension.substr(6);
            named = true;
        }
        if (named)
        {
            if (!FindGroupByShortName(typeName))
                continue;
            // Creates the resource as a side effect. Only files below a type's raw folder give
            // one, so a cooked file gets this far but yields null.
            MXResource* resource = GetResourceForRawFilePath(full.c_str());
            if (resource && resource->m_bStartup)
                continue;
        }
        if (import)
            ScanImportSource(full);
    }
}

void MXResourceSystem_Impl::ScanImportSource(std::string path)
{
    for (const auto& [folder, group] : m_ImportFolderMap)
    {
        std::set<std::string> extensions;
        for (MXResourceImporter* importer : group->m_apImporters)
        {
            std::string extension = importer->GetSourceExtension();
            MXStringToLower(extension);
            extensions.insert(extension);
        }
        if (!StartsWith(path, folder))
            continue;
        // Cut right after the matched folder; the rest of the pass sees the shortened path, so at most one
        // import folder applies to a file.
        path.erase(0, folder.size());
        const std::size_t dot = path.rfind('.');
        if (dot == std::string::npos)
            continue;
        std::string extension = path.substr(dot + 1);
        MXStringToLower(extension);
        // Tells quickly whether any importer of the type reads this extension. The loop below then
        // finds out which ones do and whether they accept the name.
        if (!extensions.count(extension))
            continue;
        // The name keeps its folders below the import folder, so ui\menu.tga gives ui\menu, the
        // same name its raw file would give.
        std::string name = path.substr(0, dot);
        MXResourceDescriptor* descriptor = group->m_pDescriptor;
        for (MXResourceImporter* importer : group->m_apImporters)
        {
            std::string importerExtension = importer->GetSourceExtension();
            MXStringToLower(importerExtension);
            if (importerExtension != extension || !importer->AcceptSourceName(name) ||
                !importer->CreatesResourcesAtStartup())
                continue;
            const bool listed =
                std::any_of(m_astrImportTypeList.begin(), m_astrImportTypeList.end(),
                            [&](const std::string& shortName)
                            { return EqualsIgnoringCase(shortName, descriptor->GetShortName()); });
            // Only types in the import list get resources this way. Several importers may accept
            // the same file, but the second call finds the resource that the first one created.
            if (listed)
                GetResourceByName(descriptor, name.c_str(), true);
        }
    }
}

// --- Saving -----------------------------------------------------------------------------------------------

void MXResourceSystem_Impl::AddCookingEntry(const char* entry)
{
    m_aszCookingList.push_back(entry);
}

// The resource is first written to memory in full and the file is opened after that, so the old
// file is still whole while the resource is being serialised. False means that the file could not
// be opened or not be written completely.
bool MXResourceSystem_Impl::SaveResourceHelper_SaveToFile(int32_t part, MXResource* resource,
                                                          const char* path)
{
    MXIOStream_MemoryDynamic memory;
    resource->SaveToStream({part, &memory, MXReflectionInterface::GetInstance()});
    std::vector<uint8_t> bytes(static_cast<std::size_t>(memory.GetSize()));
    if (!bytes.empty())
    {
        memory.Seek(0);
        memory.Read(bytes.data(), bytes.size());
    }

    MXIOStream_File file;
    bool opened = file.Open(path, MXIOStream::OPEN_WRITE);
    if (!opened)
    {
        // The first attempt usually fails for a missing folder or a read-only file. Both are dealt
        // with before the second and last attempt, so the normal case costs no extra calls.
        MXCreateDirectory(MXGetPathDirectory(path), true);
        const std::string osPath = ResourceSystemToOSPath(path);
        struct stat status;
        if (stat(osPath.c_str(), &status) == 0)
            chmod(osPath.c_str(), status.st_mode | S_IWUSR);
        opened = file.Open(path, MXIOStream::OPEN_WRITE);
    }
    if (!opened)
    {
        MXWarning("Failed to create raw resource '%s'", path);
        return false;
    }
    // An empty part is valid: nothing is written, 0 equals the size of 0, and an empty file counts
    // as saved.
    const int64_t written = bytes.empty() ? 0 : file.Write(bytes.data(), bytes.size());
    file.Close();
    // A short write (a full disk) is a failed save, never reported as done.
    if (written != static_cast<int64_t>(bytes.size()))
    {
        MXWarning("Failed to write raw resource '%s'", path);
        return false;
    }
    // Without this the raw-data cache would still pass the old content as current in this run.
    RefreshFileStamp(path);
    return true;
}

// Writes one part to its usual path. Raw is written whatever its state, while a payload is written
// only if the type has one and it is not unloaded; writing an unloaded payload would replace good
// data with nothing.
bool MXResourceSystem_Impl::SaveResourcePart(MXResource* resource, int32_t part)
{
    std::string path;
    GetResourceFilePath(path, resource, nullptr, part, false, false);
    MXResourceDescriptor* descriptor = resource->GetDescriptor();
    if (part != RESOURCE_PART_PAYLOAD ||
        (descriptor->HasPayloadPart() &&
         resource->GetPartState(RESOURCE_PART_PAYLOAD) != RESOURCE_STATE_UNLOADED))
    {
        // The guard hears of the save before the file is opened, while the file on disk is still
        // the old one.
        if (m_pAccessGuard)
            m_pAccessGuard->OnBeforeSave(resource, path.c_str());
        return SaveResourceHelper_SaveToFile(part, resource, path.c_str());
    }
    // No payload data to write: an existing payload file is only made writable and touched.
    const std::string osPath = ResourceSystemToOSPath(path);
    struct stat status;
    if (stat(osPath.c_str(), &status) == 0)
    {
        chmod(osPath.c_str(), status.st_mode | S_IWUSR);
        // A null time sets the file to the current time, and the table has to follow, or it would
        // still hold the stamp from before. A payload file that does not exist is no failure.
        utime(osPath.c_str(), nullptr);
        RefreshFileStamp(path);
    }
    return true;
}

bool MXResourceSystem_Impl::SaveResourceRaw(MXResource* resource, const char* path)
{
    // With a path this writes a copy elsewhere. The resource's own file is still out of date then,
    // so the dirty mark stays.
    if (path)
        return SaveResourceHelper_SaveToFile(RESOURCE_PART_RAW, resource, path);
    const bool saved = SaveResourcePart(resource, RESOURCE_PART_RAW);
    if (saved)
        resource->m_bDirty = 0;
    return saved;
}

bool MXResourceSystem_Impl::SaveResource(MXResource* resource)
{
    bool saved = SaveResourcePart(resource, RESOURCE_PART_RAW);
    // The save stands before the test of the earlier result, so the payload is written even if raw
    // failed. The dirty mark goes only when both succeeded, and SaveAll tries again otherwise.
    if (resource->GetPartState(RESOURCE_PART_PAYLOAD) == RESOURCE_STATE_LOADED)
        saved = SaveResourcePart(resource, RESOURCE_PART_PAYLOAD) && saved;
    if (saved)
        resource->m_bDirty = 0;
    return saved;
}

// Saves the changed resources of all types, or all of them with force. A failed save does not stop
// the others but makes the result false. Cancelling also gives false, and what was saved before
// that stays saved.
bool MXResourceSystem_Impl::SaveAll(bool force, MXResourceProgress* progress)
{
    if (m_pAccessGuard)
        m_pAccessGuard->Enter();
    bool result = true;
    for (MXResourceGroup* group : m_apGroups)
    {
        uint32_t counter = 0;
        for (MXResource* resource : group->m_apResources)
        {
            ++counter;
            if (progress)
            {
                if (progress->IsCancelled())
                {
                    // This early return must release the guard as the normal end does, since each
                    // Enter needs its Leave.
                    if (m_pAccessGuard)
                        m_pAccessGuard->Leave();
                    return false;
                }
                // Reported for each tenth resource, counted anew in each group. The added 1 keeps
                // the value below 1: the tenth of 10 resources reports 10 / 11, about 0.91.
                if (counter % 10 == 0)
                    progress->ReportProgress(static_cast<float>(counter) /
                                                 static_cast<float>(group->m_apResources.size() + 1),
                                             resource->GetName().c_str());
            }
            if (force || resource->m_bDirty)
                result = SaveResource(resource) && result;
        }
    }
    if (m_pAccessGuard)
        m_pAccessGuard->Leave();
    return result;
}
