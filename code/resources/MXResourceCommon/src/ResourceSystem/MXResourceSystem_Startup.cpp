// The resource system's start-up: the phases of Initialize and the waits between them.
#include "Foundation/MXError.h"
#include "MXLoadThread.h"
#include "MemoryManager/MXMemoryManager.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceDescriptor.h"
#include "ResourceSystem/MXResourceLoader.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
constexpr int32_t kRawLoadPriorityCount = 5;

double StartupSecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Static for start-up means flagged on the resource itself or by default for its type: either is
// enough, so a resource whose own flag is 0 still counts when its type says so.
bool IsStatic(const MXResource* resource)
{
    return resource->m_bStatic != 0 || resource->GetDescriptor()->IsStaticByDefault();
}
} // namespace

void MXResourceSystem_Impl::SendProgressText(const char* text)
{
    // Text sent while the hold is on is dropped, not kept for later. The acquire pairs with the
    // release stores in StartInitialize and WaitForStartedInitialize.
    if (m_bProgressHeld.load(std::memory_order_acquire))
        return;
    // A registered callback takes the text instead of the splash; with neither, the text goes
    // nowhere.
    if (m_ProgressText)
        m_ProgressText(text);
    else if (m_pSplash)
        m_pSplash->SetProgressText(text);
}

// Drives the loads from the calling thread: each turn calls Update until HasPendingLoads reports
// nothing left. progressFormat must hold exactly one int conversion, which receives the remaining
// count.
void MXResourceSystem_Impl::WaitForQueuedLoads(const char* progressFormat)
{
    for (;;)
    {
        uint32_t queued = 0;
        if (!HasPendingLoads(queued))
            return;
        // Only counts divisible by 100 are shown: 300 sends a text, 299 does not. If the count
        // drops from 301 to 298 between two turns, nothing is sent for that hundred.
        if (HasProgressTarget() && queued % 100 == 0)
        {
            char text[128];
            std::snprintf(text, sizeof(text), progressFormat, static_cast<int>(queued));
            SendProgressText(text);
        }
        // Still busy: a read or a phase runs on another thread; let it have the processor.
        if (Update())
            std::this_thread::yield();
    }
}

void MXResourceSystem_Impl::RequestAllRawParts()
{
    // Priority is the outer loop, so lower numbers are requested first across all groups, and
    // groups of equal priority keep their order in m_apGroups. With groups of priority 2, 0 and 2,
    // the second group goes first, then the first, then the third. A type whose priority lies
    // outside 0 to 4 is not requested here.
    for (int32_t priority = 0; priority < kRawLoadPriorityCount; ++priority)
    {
        for (MXResourceGroup* group : m_apGroups)
        {
            if (group->m_pDescriptor->GetRawLoadPriority() != priority)
                continue;
            for (MXResource* resource : group->m_apResources)
                RequestResourceLoad(resource, true, false, false);
        }
    }
}

// Runs the whole start-up on the calling thread. StartInitialize and FinishInitialize run the same
// two phases, LoadWithoutDevice and LoadWithDevice, but split them across threads and take no
// start-up list.
void MXResourceSystem_Impl::Initialize(const MXResourceInitOptions& options)
{
    if (options.m_pFullscreenSplashDevice)
    {
        // The start-up list: shown before anything else, so its raw and cooked parts load first.
        for (int pass = 0; pass < 2; ++pass)
        {
            // Pass 0 asks for raw parts and pass 1 for cooked ones. An unknown type is skipped in
            // both passes but warned about only in the first.
            for (const auto& [name, typeName] : options.m_aStartupList)
            {
                MXResourceDescriptor* type = FindTypeByName(typeName.c_str());
                if (!type)
                {
                    if (pass == 0)
                        MXWarning("Start-up resource '%s' names no resource type '%s': skipped", name.c_str(),
                                  typeName.c_str());
                    continue;
                }
                // A type without cooked data (render pipelines) has no file to ask for in the second pass.
                if (pass == 1 && !type->HasCookedPart())
                    continue;
                MXResource* resource = GetResourceByName(type, name.c_str(), true);
                if (!resource)
                    continue;
                resource->m_bStartup = 1;
                RequestResourceLoad(resource, pass == 0, pass == 1, false);
            }
            // Empties the queue before the next pass, so no cooked part is requested until the raw
            // parts of the list are done.
            while (Update())
                std::this_thread::yield();
        }
        // These loads do not go through EnsureAllRawDataLoaded, which resolves references for the
        // main load, so they are resolved here before the splash is shown.
        MXReflectionInterface::GetInstance()->ResolvePendingXRefs(true);
        // What the list loaded is shown for the rest of the start-up.
        m_strFullscreenSplashName = options.m_strFullscreenSplashName;
        m_pFullscreenSplashDevice = options.m_pFullscreenSplashDevice;
        ShowSplashScreen();
    }

    LoadWithoutDevice(options);
    LoadWithDevice(options);
}

void MXResourceSystem_Impl::StartInitialize(const MXResourceInitOptions& options)
{
    // The start-up list is shown on the device's window, which does not exist yet.
    if (options.m_pFullscreenSplashDevice)
        MXFatal("A start-up with a fullscreen splash cannot begin before the render device");
    // m_pStartupRun stays set after the thread has been joined and is cleared only by
    // FinishInitialize, so a second begin is fatal until then.
    if (m_pStartupRun)
        MXFatal("The resource system's start-up was begun twice");
    // Its first use sets the memory manager up, which must not race the caller's first use.
    MXMemoryManager::GetInstance();
    // The splash is the main thread's (its window and events): no text while the thread runs.
    m_bProgressHeld.store(true, std::memory_order_release);
    // The caller makes the render device meanwhile: it and the start-up thread keep a processor each, and the
    // loaders take what is left, never more than a load on its own uses.
    const uint32_t processors = MXThread::GetUsableProcessorCount();
    // The test keeps the unsigned subtraction from wrapping on one processor: 1 or 2 processors
    // give 0, and 8 give 6 or kLoaderThreadCount, whichever is smaller.
    m_ulLoaderThreadCount = std::min(kLoaderThreadCount, processors > 2 ? processors - 2 : 0);
    m_pStartupRun = std::make_unique<MXResourceStartupRun>(this, options);
    m_pStartupThread = std::make_unique<MXThread>(-1, -1, "ResourceStartup");
    // The thread works on a raw pointer to the run, so m_pStartupRun must live until Join.
    // Whatever the thread reads has to be set before this call.
    m_pStartupThread->Start(m_pStartupRun.get());
}

// Ends the threaded part only; LoadWithDevice is still to come in FinishInitialize. Without a
// running thread it returns at once, so calling it early and again through FinishInitialize does
// no harm.
void MXResourceSystem_Impl::WaitForStartedInitialize()
{
    if (!m_pStartupThread)
        return;
    m_pStartupThread->Join();
    m_pStartupThread.reset();
    // The full loader count and the progress text come back only after the join, when the start-up
    // thread can no longer use either.
    m_ulLoaderThreadCount = kLoaderThreadCount;
    m_bProgressHeld.store(false, std::memory_order_release);
}

void MXResourceSystem_Impl::FinishInitialize()
{
    if (!m_pStartupRun)
        MXFatal("The resource system's start-up was finished without being begun");
    WaitForStartedInitialize();
    // Moved to a local so that the options outlive LoadWithDevice while the member is already
    // null; the run is freed on return.
    const std::unique_ptr<MXResourceStartupRun> run = std::move(m_pStartupRun);
    LoadWithDevice(run->GetOptions());
}

void MXResourceStartupRun::Run()
{
    // It stands in for the main thread, which leaves the system alone meanwhile: its requests go to the
    // main queue, as the main thread's would.
    t_bOutsideMXThread = 1;
    m_pSystem->LoadWithoutDevice(m_Options);
}

// Runs on the caller's thread from Initialize, or on the start-up thread from
// MXResourceStartupRun::Run, where its progress texts are dropped by the hold. The import list
// must be stored before ImportListedTypes, and the table filled before anything is requested from
// it.
void MXResourceSystem_Impl::LoadWithoutDevice(const MXResourceInitOptions& options)
{
    m_pAccessGuard = options.m_pAccessGuard;
    m_astrImportTypeList = options.m_astrImportTypeList;
    // A shipped game neither imports nor cooks.
    const bool import = options.m_bImport && !IsRunningFromPackFiles();
    const bool cook = options.m_bCook && !IsRunningFromPackFiles();
    SetCookingEnabled(cook);
    PopulateResourceTable(import);
    if (import)
        ImportListedTypes(true);

    // The requests made here are not meant to be loaded: once the freshness check has run, each
    // queued part goes back to unloaded and the queue is emptied, so EnsureAllRawDataLoaded can
    // ask for the same parts anew.
    if (options.m_bRefreshRawCache)
    {
        SendProgressText("Unloading imported resources");
        Update();
        RequestAllRawParts();
        CheckRawCacheFreshness();
        // Held over both the loop and the clear: a request added between them would be thrown away
        // without its part's state being reset.
        MXScopedLock lock(m_RequestLock);
        for (const MXResourceRequest& request : m_MainQueue)
            request.m_pResource->SetPartState(request.m_iPart, RESOURCE_STATE_UNLOADED);
        m_MainQueue.clear();
    }
    if (cook)
        SaveAndCookAll(false, nullptr);
    // Passes false because m_bLoadRawAndCritical is served in two halves: raw data here, critical
    // data in LoadWithDevice.
    if (options.m_bLoadRawAndCritical)
        EnsureAllRawDataLoaded(false);
}

// Must follow LoadWithoutDevice, which fills the table these loads walk. The splash stays up until
// both waits are over, and m_bInitialized is set last, even when the options ask for no loads.
void MXResourceSystem_Impl::LoadWithDevice(const MXResourceInitOptions& options)
{
    if (options.m_bLoadRawAndCritical)
        EnsureAllCriticalDataLoaded();
    if (options.m_bLoadStatic)
        EnsureAllStaticDataLoaded();
    CloseSplashScreen();
    m_bInitialized = 1;
}

// A null importTypeList keeps the list from the last start-up or rescan; a given one replaces it
// for later rescans too. With suspendXRefs, the two UpdateAllXRef calls must bracket the whole
// rescan.
void MXResourceSystem_Impl::RescanResources(bool suspendXRefs, const std::vector<std::string>* importTypeList)
{
    if (suspendXRefs)
        UpdateAllXRef(true);
    if (importTypeList)
        m_astrImportTypeList = *importTypeList;
    GetFileTable();
    PopulateResourceTable(true);
    ImportListedTypes(false);
    if (suspendXRefs)
        UpdateAllXRef(false);
}

void MXResourceSystem_Impl::EnsureAllRawDataLoaded(bool alsoCritical)
{
    SendProgressText("Loading Raw resources");
    RequestAllRawParts();
    SendProgressText("Regenerating raw cache if needed ");
    if (!IsRunningFromPackFiles())
        CheckRawCacheFreshness();
    SendProgressText("Loading raw cache file ");
    LoadFromCacheIfPossible();

    // Timing starts after the freshness check and the cache load, so the logged seconds cover only
    // the wait for what is still pending and the reference step.
    const auto start = std::chrono::steady_clock::now();
    MXLogInfo("Default", "Start loading all raw data");
    WaitForQueuedLoads("Loading raw resources - %i entries remaining");
    // Done after the wait, since a reference may point to a resource that loads late in the queue.
    MXReflectionInterface::GetInstance()->ResolvePendingXRefs(true);
    StopResourceUpdater();
    MXLogInfo("Default", "Finished loading raw resources - %f seconds", StartupSecondsSince(start));
    if (alsoCritical)
        EnsureAllCriticalDataLoaded();
}

// Two rounds, payload then cooked, each drained before the next is requested. The flags of
// RequestResourceLoad select raw, cooked and payload in that order.
void MXResourceSystem_Impl::EnsureAllCriticalDataLoaded()
{
    SendProgressText("Loading critical payload resources");
    for (MXResourceGroup* group : m_apGroups)
    {
        MXResourceDescriptor* descriptor = group->m_pDescriptor;
        // A critical type that does not load its payload at start-up is passed over here but still
        // takes part in the cooked round below.
        if (!descriptor->HasPayloadPart() || !descriptor->IsCritical() ||
            !descriptor->LoadsPayloadAtStartup())
            continue;
        for (MXResource* resource : group->m_apResources)
            RequestResourceLoad(resource, false, false, true);
    }
    Update();
    MXLogInfo("Default", "Start loading critical payload data");
    auto start = std::chrono::steady_clock::now();
    WaitForQueuedLoads("Loading critical payload resources - %i entries remaining");
    MXLogInfo("Default", "Finished loading critical payload resources - %f seconds",
              StartupSecondsSince(start));
    SendProgressText("Loading critical cooked resources");
    for (MXResourceGroup* group : m_apGroups)
    {
        MXResourceDescriptor* descriptor = group->m_pDescriptor;
        if (!descriptor->HasCookedPart() || !descriptor->IsCritical())
            continue;
        for (MXResource* resource : group->m_apResources)
            RequestResourceLoad(resource, false, true, false);
    }
    Update();
    MXLogInfo("Default", "Start loading critical cooked data");
    start = std::chrono::steady_clock::now();
    WaitForQueuedLoads("Loading critical cooked resources - %i entries remaining");
    MXLogInfo("Default", "Finished loading critical cooked resources - %f seconds",
              StartupSecondsSince(start));
}

// Same two rounds as for critical data, but chosen per resource through IsStatic, so one group may
// be loaded in part. Critical types are not excluded: their static resources are requested here as
// well.
void MXResourceSystem_Impl::EnsureAllStaticDataLoaded()
{
    SendProgressText("Loading static payload resources");
    for (MXResourceGroup* group : m_apGroups)
    {
        MXResourceDescriptor* descriptor = group->m_pDescriptor;
        if (!descriptor->HasPayloadPart() || !descriptor->LoadsPayloadAtStartup())
            continue;
        for (MXResource* resource : group->m_apResources)
            if (IsStatic(resource))
                RequestResourceLoad(resource, false, false, true);
    }
    Update();
    MXLogInfo("Default", "Start loading static payload data");
    auto start = std::chrono::steady_clock::now();
    WaitForQueuedLoads("Loading static payload resources - %i entries remaining");
    MXLogInfo("Default", "Finished loading static payload resources - %f seconds",
              StartupSecondsSince(start));
    SendProgressText("Loading static cooked resources");
    for (MXResourceGroup* group : m_apGroups)
    {
        if (!group->m_pDescriptor->HasCookedPart())
            continue;
        for (MXResource* resource : group->m_apResources)
            if (IsStatic(resource))
                RequestResourceLoad(resource, false, true, false);
    }
    Update();
    MXLogInfo("Default", "Start loading static cooked data");
    start = std::chrono::steady_clock::now();
    WaitForQueuedLoads("Loading static cooked resources - %i entries remaining");
    MXLogInfo("Default", "Finished loading static cooked resources - %f seconds", StartupSecondsSince(start));
}
