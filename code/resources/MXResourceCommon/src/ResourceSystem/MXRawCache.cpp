// The raw-data cache of the resource system: writing it from the queued raw requests, the freshness
// check, and the reader that hands its entries to the loader threads.
#include "ResourceSystem/MXRawCache.h"
#include "FileManager/MXFileSystemInterface.h"
#include "Foundation/MXError.h"
#include "Foundation/MXRefCounter.h"
#include "Foundation/MXStringUtils.h"
#include "IO/MXFileSystem.h"
#include "IO/MXIOStream_File.h"
#include "MXLoadThread.h"
#include "MemoryManager/MXMemoryManager.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceDescriptor.h"
#include "ResourceSystem/MXResourceLoader.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <unordered_set>
#include <utility>

namespace
{
constexpr uint32_t kRawAreaSize = 83'886'080;
constexpr uint64_t kLoaderBufferSize = 1024;

std::string ToOSPath(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The whole raw file (found case-blind, unpacked when stored compressed), or false when it cannot be read
// or would not fit a 32-bit length.
bool ReadWholeFile(const std::string& relativePath, std::vector<uint8_t>& bytes)
{
    MXFileSystemInterface* files = MXFileSystemInterface::GetInstance();
    MXRefPtr<MXIOStream> file = files ? files->OpenFile(relativePath.c_str(), MXFileSystemInterface::FLAG_ALL)
                                      : MXRefPtr<MXIOStream>();
    if (!file)
        return false;
    const int64_t size = file->GetSize();
    bool read = size >= 0 && static_cast<uint64_t>(size) <= UINT32_MAX;
    if (read)
    {
        bytes.resize(static_cast<std::size_t>(size));
        read = size == 0 || file->Read(bytes.data(), bytes.size()) == size;
    }
    file->Close();
    return read;
}
// A loader of the feed's entries with a memory area of its own.
std::unique_ptr<MXLoadThread> MakeLoadThread(MXResourceSystem_Impl* system, MXRawCacheFeed& feed)
{
    const uint32_t area = MXMemoryManager::GetInstance()->CreateMemoryArea(
        "RAW_RESOURCES", nullptr, kRawAreaSize, MXMemoryManager::ALLOC_CPU, false, false);
    return std::make_unique<MXLoadThread>(
        system, std::make_unique<MXResourceLoader>(system, system, kLoaderBufferSize, false), &feed, area);
}
} // namespace

void MXResourceSystem_Impl::GetRawCachePath(std::string& out, bool absolute, bool working)
{
    out = absolute ? m_strDataRoot : std::string();
    out += working ? "tmp\\" : "raw\\";
    out += kRawCacheFileName;
}

void MXResourceSystem_Impl::RegenerateRawCache()
{
    std::string path;
    GetRawCachePath(path, true, true);
    // Written beside the cache and renamed over it: a run stopped part-way or a full disk never leaves a
    // cut cache behind, and the old one stays until the new one is whole.
    const std::string temporary = path + ".new";
    MXIOStream_File file;
    if (!file.Open(temporary.c_str(), MXIOStream::OPEN_WRITE))
    {
        MXCreateDirectory(MXGetPathDirectory(path), true);
        if (!file.Open(temporary.c_str(), MXIOStream::OPEN_WRITE))
        {
            MXWarning("The raw-data cache '%s' cannot be written: the raw files load one by one",
                      path.c_str());
            return;
        }
    }
    std::vector<MXResourceRequest> requests;
    {
        MXScopedLock lock(m_RequestLock);
        requests.assign(m_MainQueue.begin(), m_MainQueue.end());
    }
    const auto count = static_cast<uint32_t>(requests.size());
    MXWriteRawCacheHeader(file, count);
    MXLogInfo("Default", "Cache File Write Count %u", count);

    uint32_t nameCheck = 0;
    uint64_t expectedSize = 16; // header and trailer
    std::vector<uint8_t> bytes;
    for (const MXResourceRequest& request : requests)
    {
        MXResource* resource = request.m_pResource;
        std::string rawPath;
        GetResourceFilePath(rawPath, resource, nullptr, RESOURCE_PART_RAW, false, false);
        std::string relativePath;
        GetResourceFilePath(relativePath, resource, nullptr, RESOURCE_PART_RAW, true, false);
        uint64_t stamp = 0;
        if (!LookupFileStamp(stamp, rawPath.c_str()))
            stamp = 0;
        // A resource known only by its cooked or import file has no raw file: its entry is empty, and
        // loads as the slow path loads a missing file.
        bytes.clear();
        if (!ReadWholeFile(relativePath, bytes))
        {
            MXWarning("Failed to open file '%s'", rawPath.c_str());
            bytes.clear();
        }
        MXWriteRawCacheEntry(file, resource->GetName(), resource->GetDescriptor()->GetTypeName(), stamp,
                             bytes.data(), static_cast<uint32_t>(bytes.size()));
        nameCheck ^= MXRawCacheNameHash(resource->GetName());
        expectedSize += 20 + resource->GetName().size() +
                        std::string_view(resource->GetDescriptor()->GetTypeName()).size() + bytes.size();
    }
    MXWriteRawCacheTrailer(file, nameCheck);
    file.Close();
    // Measured on disk: a full disk shows only once the buffered bytes are flushed.
    std::error_code error;
    const bool whole = std::filesystem::file_size(ToOSPath(temporary), error) == expectedSize && !error;
    if (whole)
        std::filesystem::rename(ToOSPath(temporary), ToOSPath(path), error);
    if (!whole || error)
    {
        std::filesystem::remove(ToOSPath(temporary), error);
        MXWarning("The raw-data cache '%s' cannot be written: the raw files load one by one", path.c_str());
    }
}

void MXResourceSystem_Impl::CheckRawCacheFreshness()
{
    std::string path;
    GetRawCachePath(path, true, true);
    MXIOStream_File file;
    if (!file.Open(path.c_str(), MXIOStream::OPEN_READ))
    {
        RegenerateRawCache();
        return;
    }
    uint8_t first[4] = {};
    uint8_t last[4] = {};
    const int64_t size = file.GetSize();
    bool readable = size >= 8 && file.Read(first, 4) == 4;
    if (readable)
    {
        file.Seek(static_cast<uint64_t>(size) - 4);
        readable = file.Read(last, 4) == 4;
    }
    file.Close();
    auto asU32 = [](const uint8_t* b)
    { return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24; };

    uint64_t cacheStamp = 0;
    if (MXFileSystemInterface* files = MXFileSystemInterface::GetInstance())
    {
        std::string relative;
        GetRawCachePath(relative, false, true);
        std::vector<std::string> names;
        std::vector<uint64_t> times;
        files->EnumerateFiles(names, relative.c_str(), 0, &times);
        if (!times.empty())
            cacheStamp = times.front();
    }

    bool usable =
        readable && cacheStamp != 0 && asU32(first) == kRawCacheVersion && asU32(last) == kRawCacheEndMarker;
    if (usable)
    {
        MXScopedLock lock(m_RequestLock);
        for (const MXResourceRequest& request : m_MainQueue)
        {
            std::string rawPath;
            GetResourceFilePath(rawPath, request.m_pResource, nullptr, RESOURCE_PART_RAW, false, false);
            uint64_t stamp = 0;
            if (!LookupFileStamp(stamp, rawPath.c_str()))
                stamp = 0;
            // Equal counts as stale: the file may have changed within the stamp's resolution.
            if (stamp >= cacheStamp)
            {
                usable = false;
                break;
            }
        }
    }
    if (!usable)
        RegenerateRawCache();
}

void MXResourceSystem_Impl::LoadFromCacheIfPossible()
{
    ++m_iCacheLoadDepth;
    const bool pack = IsRunningFromPackFiles();
    bool regenerationAllowed = !pack;

    std::string workingPath;
    GetRawCachePath(workingPath, true, true);
    MXIOStream_File workingFile;
    MXRefPtr<MXIOStream> shippedFile;
    MXIOStream* source = nullptr;
    if (workingFile.Open(workingPath.c_str(), MXIOStream::OPEN_READ))
    {
        source = &workingFile;
    }
    else
    {
        std::string shippedPath;
        GetRawCachePath(shippedPath, false, false);
        if (MXFileSystemInterface* files = MXFileSystemInterface::GetInstance())
            shippedFile = files->OpenFile(shippedPath.c_str(), MXFileSystemInterface::FLAG_ALL);
        if (shippedFile)
        {
            source = shippedFile.get();
            regenerationAllowed = false;
        }
    }
    if (!source)
    {
        MXWarning(
            "Failed to load any prepared cache file - falling back to older single threaded loading system");
        --m_iCacheLoadDepth;
        return;
    }

    // The entries are owned here for the whole load; the queue only points at them, so an entry pushed
    // before the cache proves invalid is freed with the rest.
    std::vector<std::unique_ptr<MXRawCacheEntry>> entries;
    auto feed = std::make_unique<MXRawCacheFeed>();
    if (pack)
        StartLoaderThreads(*feed);

    // The whole file in one read: entries point into it, and no entry's bytes are copied again.
    MXRawCacheReader reader(source);
    source->Close();
    bool valid = true;
    uint32_t version = 0;
    if (!reader.ReadVersion(version))
        valid = false;
    else if (version != kRawCacheVersion)
    {
        if (!regenerationAllowed)
            MXFatal("Invalid cache version detected and regeneration is disabled- please regenerate with the "
                    "editor or resource cooker");
        valid = false;
    }
    uint32_t count = 0;
    if (valid && !reader.ReadEntryCount(count))
        valid = false;
    MXLogInfo("Default", "Cache File Read Count %u", count);
    entries.reserve(count);
    const auto start = std::chrono::steady_clock::now();

    std::vector<MXResource*> served;
    std::unordered_set<MXResource*> seen;
    for (uint32_t i = 0; valid && i < count; ++i)
    {
        auto entry = std::make_unique<MXRawCacheEntry>();
        if (!reader.ReadEntry(*entry))
        {
            valid = false;
            break;
        }
        MXResourceDescriptor* type = FindTypeByName(entry->m_strTypeName.c_str());
        if (!type)
            continue;
        MXResource* resource = GetResourceByName(type, entry->m_strName.c_str(), pack);
        if (!resource)
        {
            valid = false;
            break;
        }
        if (!pack)
        {
            std::string rawPath;
            GetResourceFilePath(rawPath, resource, nullptr, RESOURCE_PART_RAW, false, false);
            uint64_t stamp = 0;
            if (!LookupFileStamp(stamp, rawPath.c_str()))
                stamp = 0;
            if (stamp != entry->m_uqStamp)
            {
                valid = false;
                break;
            }
        }
        // Two threads must never load one resource: a name twice means the file is not one we wrote.
        if (!seen.insert(resource).second)
        {
            valid = false;
            break;
        }
        // Only raw parts that wait for a load are served; anything else stays as it is.
        const int32_t state = resource->GetPartState(RESOURCE_PART_RAW);
        if (!pack && state != RESOURCE_STATE_LOADING)
            continue;
        if (resource->m_bStartup)
            continue;
        entry->m_pResource = resource;
        feed->m_ulRemaining.fetch_add(1, std::memory_order_acq_rel);
        served.push_back(resource);
        feed->Push(entry.get());
        entries.push_back(std::move(entry));
    }
    uint32_t storedCheck = 0;
    if (valid && !reader.ReadTrailer(storedCheck))
        valid = false;
    if (valid && regenerationAllowed)
    {
        uint32_t queuedCheck = 0;
        MXScopedLock lock(m_RequestLock);
        for (const MXResourceRequest& request : m_MainQueue)
            queuedCheck ^= MXRawCacheNameHash(request.m_pResource->GetName());
        valid = queuedCheck == storedCheck;
    }

    if (!valid && regenerationAllowed)
    {
        // Nothing was started in a loose-file run: the entries read so far are simply dropped.
        entries.clear();
        if (m_iCacheLoadDepth < 2)
        {
            SendProgressText("Invalid or old cache found - regenerating");
            RegenerateRawCache();
            LoadFromCacheIfPossible();
        }
        --m_iCacheLoadDepth;
        return;
    }

    // Only the requests the cache served leave the queue; the rest load one by one through Update.
    DropServedRequests(served);
    MXLogInfo("Default", "Populate table in %f seconds", SecondsSince(start));
    if (!pack)
        StartLoaderThreads(*feed);
    if (m_apLoaderThreads.empty())
    {
        // No loader threads: this thread loads the entries, as one of them would (its requests wait for
        // the next Update).
        feed->Stop(1);
        const uint8_t outside = std::exchange(t_bOutsideMXThread, 0);
        MakeLoadThread(this, *feed)->Run();
        t_bOutsideMXThread = outside;
    }

    const auto loadStart = std::chrono::steady_clock::now();
    {
        std::unique_lock lock(feed->m_DrainedLock);
        while (feed->m_ulRemaining.load(std::memory_order_acquire) != 0)
        {
            if (feed->m_Drained.wait_for(lock, std::chrono::milliseconds(100)) == std::cv_status::timeout &&
                HasProgressTarget())
            {
                char text[96];
                std::snprintf(text, sizeof(text), "Loading cached raw resources - %i entries remaining",
                              static_cast<int>(feed->m_ulRemaining.load()));
                lock.unlock();
                SendProgressText(text);
                lock.lock();
            }
        }
    }

    {
        std::lock_guard lock(m_UpdaterLock);
        if (!m_pUpdater)
        {
            m_pUpdater = std::make_unique<MXResourceUpdater>(this);
            m_pUpdaterThread = std::make_unique<MXThread>(-1, -1, "ResourceUpdater");
            m_pUpdaterThread->Start(m_pUpdater.get());
        }
    }
    StopLoaderThreads(*feed);
    MXLogInfo("Default", "Loaded all resources in %f seconds", SecondsSince(loadStart));
    --m_iCacheLoadDepth;
}

void MXResourceSystem_Impl::StartLoaderThreads(MXRawCacheFeed& feed)
{
    for (uint32_t i = 0; i < m_ulLoaderThreadCount; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "MX_LOADER(%i)", static_cast<int>(i));
        m_apLoaderThreads.push_back(std::make_unique<MXThread>(-1, -1, name));
        m_apLoaderRunnables.push_back(MakeLoadThread(this, feed));
        m_apLoaderThreads.back()->Start(m_apLoaderRunnables.back().get());
    }
}

void MXResourceSystem_Impl::StopLoaderThreads(MXRawCacheFeed& feed)
{
    feed.Stop(static_cast<uint32_t>(m_apLoaderThreads.size()));
    for (auto& thread : m_apLoaderThreads)
        thread->Join();
    m_apLoaderThreads.clear();
    m_apLoaderRunnables.clear();
}

void MXResourceSystem_Impl::StopResourceUpdater()
{
    std::unique_ptr<MXThread> thread;
    std::unique_ptr<MXResourceUpdater> updater;
    {
        std::lock_guard lock(m_UpdaterLock);
        thread = std::move(m_pUpdaterThread);
        updater = std::move(m_pUpdater);
    }
    if (!updater)
        return;
    updater->Stop();
    thread->Join();
}

void MXResourceSystem_Impl::DropServedRequests(const std::vector<MXResource*>& served)
{
    const std::unordered_set<MXResource*> set(served.begin(), served.end());
    MXScopedLock lock(m_RequestLock);
    m_MainQueue.erase(std::remove_if(m_MainQueue.begin(), m_MainQueue.end(),
                                     [&](const MXResourceRequest& request) {
                                         return request.m_iPart == RESOURCE_PART_RAW &&
                                                set.count(request.m_pResource) != 0;
                                     }),
                      m_MainQueue.end());
}
