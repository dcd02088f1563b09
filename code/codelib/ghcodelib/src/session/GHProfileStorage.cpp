#include "session/GHProfileStorage.h"

#include "Foundation/MXDebugDrawInterface.h"
#include "Foundation/MXError.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "MessageSystem/MXMessageInterface.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformServices.h"
#include "Reflection/MXReflectionInterface.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>

std::string GHExecutableFolder()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return {};
    const std::string full(path, static_cast<size_t>(length));
    const size_t slash = full.rfind('/');
    return slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
}

namespace
{
constexpr const char* kGHProfileContainers[GHProfileStorage::kSlotCount] = {"savegamev2", "settingsv5"};
constexpr int32_t kGHProfileDataTypes[GHProfileStorage::kSlotCount] = {STORAGE_DATA_TYPE__SAVEGAME,
                                                                       STORAGE_DATA_TYPE__SETTINGS};
constexpr uint32_t kGHStorageErrorColour = 0xFF0000FFu; // red, opaque
constexpr float kGHStorageErrorSeconds = 5.0f;

MXPlatform_Player* GHStoragePlayer()
{
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    MXPlatformServiceUser* users = services ? services->GetUserService() : nullptr;
    return users ? users->GetFirstActivePlayer() : nullptr;
}

// "_<UTC date>-<time>-<milliseconds>", and a count when one millisecond gives several: each kept copy gets a
// name of its own, and the names sort by age.
std::string GHBackupStamp()
{
    static std::mutex s_Lock;
    static int64_t s_iqLast = 0;
    static uint32_t s_ulSame = 0;
    const auto now = std::chrono::system_clock::now();
    const int64_t milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    uint32_t same = 0;
    {
        std::lock_guard lock(s_Lock);
        s_ulSame = milliseconds == s_iqLast ? s_ulSame + 1 : 0;
        s_iqLast = milliseconds;
        same = s_ulSame;
    }
    const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[48];
    const size_t length = std::strftime(stamp, sizeof(stamp), "_%Y%m%d-%H%M%S", &utc);
    std::snprintf(stamp + length, sizeof(stamp) - length, "-%03d", static_cast<int>(milliseconds % 1000));
    std::string text = stamp;
    if (same > 0)
    {
        text += '-';
        text += std::to_string(same);
    }
    return text;
}

template <typename T> MXRefPtr<MXIOStream> GHArchiveOf(const T* object)
{
    MXRefPtr<MXIOStream> stream(new MXIOStream_MemoryDynamic);
    MXReflectionInterface::GetInstance()->Serialize(stream.get(), object, T::GetReflectedDataType(), nullptr,
                                                    true);
    return stream;
}

// The archive's root, or null for bytes that are not a whole archive of the type.
template <typename T> T* GHReadArchive(const std::vector<uint8_t>& bytes)
{
    MXIOStream_MemoryDynamic stream;
    stream.Write(bytes.data(), bytes.size());
    stream.Seek(0);
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    MXReflectedDataType* type = T::GetReflectedDataType();
    void* root = reflection->DeserializeOwnedGraph(&stream, &type);
    reflection->RunPendingPostLoads();
    return static_cast<T*>(root);
}
// Settings the profile holds: they, and only they, build the live input translators.
GHPlayerConfigSettings* GHNewLiveConfigSettings()
{
    auto* settings = new GHPlayerConfigSettings;
    settings->PostLoad();
    return settings;
}
} // namespace

GHProfileStorage::GHProfileStorage(std::string markerFolder) : m_strMarkerFolder(std::move(markerFolder))
{
    if (m_strMarkerFolder.empty())
        m_strMarkerFolder = GHExecutableFolder();
    else if (m_strMarkerFolder.back() != '/')
        m_strMarkerFolder += '/';
}

GHProfileStorage::~GHProfileStorage()
{
    {
        std::unique_lock lock(m_Lock);
        m_JobsDone.wait(lock, [this] { return m_ulJobsOutstanding == 0; });
    }
    DeleteObjects();
}

MXPlatformServiceStorage* GHProfileStorage::Storage() const
{
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    return services ? services->GetStorageService() : nullptr;
}

void GHProfileStorage::EnsureObjects()
{
    if (!m_pPlayerData)
    {
        m_pPlayerData = NewPlayerData();
        m_pPlayerData->m_fPlayerVersion = kPlayerVersion;
    }
    if (!m_pConfigSettings)
        m_pConfigSettings = GHNewLiveConfigSettings();
}

void GHProfileStorage::DeleteObjects()
{
    delete m_pPlayerData;
    m_pPlayerData = nullptr;
    delete m_pConfigSettings;
    m_pConfigSettings = nullptr;
}

GHPlayerData* GHProfileStorage::NewPlayerData() const
{
    auto* profile = new GHPlayerData;
    if (FileExistsBesideExecutable(kNoTutorialMarker))
        profile->m_bHasDoneTutorial = true;
    return profile;
}

bool GHProfileStorage::FileExistsBesideExecutable(const char* name) const
{
    if (m_strMarkerFolder.empty() || !name)
        return false;
    std::ifstream file(m_strMarkerFolder + name, std::ios::binary);
    return file.is_open();
}

std::string GHProfileStorage::StorageErrorText(uint32_t slot, int32_t kind)
{
    const char* what = nullptr;
    switch (kind)
    {
    case STORAGE_ERROR_NO_DATA:
        return {};
    case STORAGE_ERROR_DEVICE_REMOVED:
        what = "Device removed";
        break;
    case STORAGE_ERROR_CORRUPT:
        what = "Corrupt data";
        break;
    case STORAGE_ERROR_NOT_OWNER:
        what = "Not valid owner of data";
        break;
    case STORAGE_ERROR_NO_SPACE:
        what = "Not enough space";
        break;
    case STORAGE_ERROR_CANCELLED:
        what = "Cancelled by user";
        break;
    case STORAGE_ERROR_EXISTS:
        what = "File already exists";
        break;
    case STORAGE_ERROR_NOT_IMPLEMENTED:
        what = "Not implemented";
        break;
    default:
        if (kind > STORAGE_ERROR_SYSTEM)
            return std::string("Storage error ") + (slot == kSlotSettings ? "[Settings]" : "[Savegame]") +
                   " - " + std::generic_category().message(kind - STORAGE_ERROR_SYSTEM);
        what = "Unknown error";
        break;
    }
    return std::string("Storage error ") + (slot == kSlotSettings ? "[Settings]" : "[Savegame]") + " - " +
           what;
}

void GHProfileStorage::RequestProfileLoad()
{
    if (m_aSlots[kSlotSaveGame].m_bReadDone && m_aSlots[kSlotSettings].m_bReadDone && m_pPlayerData &&
        m_pConfigSettings)
        return;
    MXPlatformServiceStorage* storage = Storage();
    if (!storage)
    {
        MXWarning("No platform storage: the profile and the settings keep their defaults");
        EnsureObjects();
        m_aSlots[kSlotSaveGame].m_bReadDone = true;
        m_aSlots[kSlotSettings].m_bReadDone = true;
        return;
    }
    MXPlatform_Player* player = GHStoragePlayer();
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        if (slot == kSlotSaveGame && FileExistsBesideExecutable(kCleanProfileMarker))
        {
            // The saved profile stays untouched until the next save.
            if (!m_pPlayerData)
                EnsureObjects();
            m_aSlots[slot].m_bReadDone = true;
            continue;
        }
        m_aSlots[slot].m_bReadDone = false;
        {
            std::lock_guard lock(m_Lock);
            ++m_ulJobsOutstanding;
        }
        storage->RequestDataReadAsync(player, kGHProfileDataTypes[slot], kGHProfileContainers[slot], slot,
                                      this);
    }
}

void GHProfileStorage::WaitForProfileLoad()
{
    for (;;)
    {
        Update();
        if (m_aSlots[kSlotSaveGame].m_bReadDone && m_aSlots[kSlotSettings].m_bReadDone)
            return;
        if (MXMessageInterface* messages = MXMessageInterface::GetInterface())
            messages->ProcessIncomingMessages();
        // Woken by the storage's answer, which mostly comes within a millisecond; still a look every 10 ms
        // for what only the messages bring.
        std::unique_lock lock(m_Lock);
        m_JobsDone.wait_for(lock, std::chrono::milliseconds(10), [this] { return !m_aEvents.empty(); });
    }
}

void GHProfileStorage::SaveProfile(bool saveGameOnly)
{
    EnsureObjects();
    m_pPlayerData->m_fPlayerVersion = kPlayerVersion;
    QueueWrite(kSlotSaveGame, kGHProfileContainers[kSlotSaveGame], GHArchiveOf(m_pPlayerData));
    if (!saveGameOnly)
        QueueWrite(kSlotSettings, kGHProfileContainers[kSlotSettings], GHArchiveOf(m_pConfigSettings));
}

void GHProfileStorage::QueueWrite(uint32_t slot, const char* container, MXRefPtr<MXIOStream> stream)
{
    tSlot& state = m_aSlots[slot];
    state.m_bWritePending = true;
    if (state.m_bWriteInFlight)
    {
        // Coalesced: only the newest bytes still need to land.
        state.m_pQueuedWrite = std::move(stream);
        state.m_strQueuedContainer = container;
        return;
    }
    StartWrite(slot, container, std::move(stream));
}

void GHProfileStorage::StartWrite(uint32_t slot, const std::string& container, MXRefPtr<MXIOStream> stream)
{
    MXPlatformServiceStorage* storage = Storage();
    if (!storage)
    {
        ReportError(slot, STORAGE_ERROR_WRITE_REFUSED);
        m_aSlots[slot].m_bLastWriteFailed = true;
        m_aSlots[slot].m_bWritePending = false;
        return;
    }
    m_aSlots[slot].m_bWriteInFlight = true;
    {
        std::lock_guard lock(m_Lock);
        ++m_ulJobsOutstanding;
    }
    storage->RequestDataWriteAsync(GHStoragePlayer(), kGHProfileDataTypes[slot], container.c_str(), slot,
                                   stream.get(), this, false);
}

void GHProfileStorage::ResetPlayerData()
{
    delete m_pPlayerData;
    m_pPlayerData = NewPlayerData();
}

void GHProfileStorage::ResetConfigSettings()
{
    delete m_pConfigSettings;
    m_pConfigSettings = GHNewLiveConfigSettings();
}

void GHProfileStorage::ClearReadDone()
{
    for (tSlot& slot : m_aSlots)
        slot.m_bReadDone = false;
}

bool GHProfileStorage::IsSavingDone()
{
    Update();
    return !m_aSlots[kSlotSaveGame].m_bWritePending && !m_aSlots[kSlotSettings].m_bWritePending;
}

bool GHProfileStorage::HasLastWriteFailed(uint32_t slot) const
{
    return slot < kSlotCount && m_aSlots[slot].m_bLastWriteFailed;
}

void GHProfileStorage::Post(tEvent event)
{
    std::lock_guard lock(m_Lock);
    m_aEvents.push_back(std::move(event));
    --m_ulJobsOutstanding;
    m_JobsDone.notify_all();
}

void GHProfileStorage::OnDataRead(uint32_t slot, MXIOStream* stream)
{
    tEvent event{eEvent::READ, slot, 0, {}};
    const int64_t size = stream ? stream->GetSize() : 0;
    if (size > 0)
    {
        event.m_aBytes.resize(static_cast<size_t>(size));
        stream->Seek(0);
        if (stream->Read(event.m_aBytes.data(), event.m_aBytes.size()) != size)
            event = {eEvent::READ_ERROR, slot, STORAGE_ERROR_CORRUPT, {}};
    }
    Post(std::move(event));
}

void GHProfileStorage::OnDataReadError(uint32_t slot, int32_t error)
{
    Post({eEvent::READ_ERROR, slot, error, {}});
}

void GHProfileStorage::OnDataWritten(uint32_t slot)
{
    Post({eEvent::WRITTEN, slot, 0, {}});
}

void GHProfileStorage::OnDataWriteError(uint32_t slot, int32_t error)
{
    Post({eEvent::WRITE_ERROR, slot, error, {}});
}

void GHProfileStorage::Update()
{
    std::vector<tEvent> events;
    {
        std::lock_guard lock(m_Lock);
        events.swap(m_aEvents);
    }
    for (tEvent& event : events)
        Apply(event);
}

void GHProfileStorage::Apply(tEvent& event)
{
    if (event.m_ulSlot & kBackupCaller)
    {
        const uint32_t slot = event.m_ulSlot & ~kBackupCaller;
        if (event.m_eKind == eEvent::WRITE_ERROR && slot < kSlotCount)
            MXWarning("The container '%s' could not be kept aside: %s", kGHProfileContainers[slot],
                      StorageErrorText(slot, event.m_iError).c_str());
        return;
    }
    if (event.m_ulSlot >= kSlotCount)
        return; // not one of ours
    tSlot& slot = m_aSlots[event.m_ulSlot];
    switch (event.m_eKind)
    {
    case eEvent::READ:
        ApplyRead(event.m_ulSlot, event.m_aBytes);
        slot.m_bReadDone = true;
        break;
    case eEvent::READ_ERROR:
        slot.m_bReadDone = true;
        ReportError(event.m_ulSlot, event.m_iError);
        break;
    case eEvent::WRITTEN:
    case eEvent::WRITE_ERROR:
        slot.m_bWriteInFlight = false;
        slot.m_bLastWriteFailed = event.m_eKind == eEvent::WRITE_ERROR;
        if (slot.m_bLastWriteFailed)
            ReportError(event.m_ulSlot, event.m_iError);
        if (slot.m_pQueuedWrite)
        {
            MXRefPtr<MXIOStream> next = std::move(slot.m_pQueuedWrite);
            slot.m_pQueuedWrite = nullptr;
            StartWrite(event.m_ulSlot, slot.m_strQueuedContainer, std::move(next));
        }
        else
            slot.m_bWritePending = false;
        break;
    }
}

void GHProfileStorage::ApplyRead(uint32_t slot, const std::vector<uint8_t>& bytes)
{
    if (slot == kSlotSaveGame)
    {
        GHPlayerData* loaded = bytes.empty() ? nullptr : GHReadArchive<GHPlayerData>(bytes);
        if (!loaded && !bytes.empty())
        {
            // Keep the bytes where the next save cannot reach them before the default replaces them.
            ReportError(slot, STORAGE_ERROR_CORRUPT);
            MXWarning("The unreadable profile is kept as '%s'", KeepBackup(slot, bytes).c_str());
        }
        if (loaded)
            loaded->RepairAfterLoad();
        if (loaded && loaded->m_fPlayerVersion < kPlayerVersion)
        {
            // A fresh profile replaces it, and the next save would overwrite the old one for good.
            const std::string kept = KeepBackup(slot, bytes);
            MXWarning(
                "The saved profile is of version %g, older than %g: a new profile starts and the old one is "
                "kept as '%s'",
                static_cast<double>(loaded->m_fPlayerVersion), static_cast<double>(kPlayerVersion),
                kept.c_str());
        }
        delete m_pPlayerData;
        m_pPlayerData = loaded ? loaded : NewPlayerData();
        CheckProfileVersion();
        return;
    }
    GHPlayerConfigSettings* loaded = bytes.empty() ? nullptr : GHReadArchive<GHPlayerConfigSettings>(bytes);
    if (!loaded)
    {
        if (!bytes.empty())
        {
            ReportError(slot, STORAGE_ERROR_CORRUPT);
            MXWarning("The unreadable settings are kept as '%s'", KeepBackup(slot, bytes).c_str());
        }
        if (!m_pConfigSettings)
            m_pConfigSettings = GHNewLiveConfigSettings();
        else if (!bytes.empty())
            m_pConfigSettings->PostLoad(); // the refused object took the live translators with it
        return;
    }
    delete m_pConfigSettings;
    m_pConfigSettings = loaded;
    m_pConfigSettings->SetGlobalVolume(m_pConfigSettings->GetGlobalVolume());
    m_pConfigSettings->SetMusicVolume(m_pConfigSettings->GetMusicVolume());
    m_pConfigSettings->SetFXVolume(m_pConfigSettings->GetFXVolume());
}

std::string GHProfileStorage::KeepBackup(uint32_t slot, const std::vector<uint8_t>& bytes)
{
    // The storage runs its jobs one after the other, so the copy lands before any later save of the slot.
    MXPlatformServiceStorage* storage = Storage();
    if (!storage)
        return {};
    MXRefPtr<MXIOStream> copy(new MXIOStream_MemoryDynamic);
    copy->Write(bytes.data(), bytes.size());
    std::string container = std::string(kGHProfileContainers[slot]) + kBackupSuffix + GHBackupStamp();
    {
        std::lock_guard lock(m_Lock);
        ++m_ulJobsOutstanding;
    }
    storage->RequestDataWriteAsync(GHStoragePlayer(), kGHProfileDataTypes[slot], container.c_str(),
                                   slot | kBackupCaller, copy.get(), this, false);
    return container;
}

void GHProfileStorage::CheckProfileVersion()
{
    if (m_pPlayerData->m_fPlayerVersion < kPlayerVersion)
    {
        delete m_pPlayerData;
        m_pPlayerData = NewPlayerData();
    }
    m_pPlayerData->m_fPlayerVersion = kPlayerVersion;
}

void GHProfileStorage::ReportError(uint32_t slot, int32_t kind)
{
    const std::string text = StorageErrorText(slot, kind);
    if (text.empty())
        return;
    MXWarning("%s", text.c_str());
    MXDebugDrawInterface::GetInterface()->DrawText2DAt(text.c_str(), 300.0f,
                                                       300.0f + 20.0f * static_cast<float>(slot),
                                                       kGHStorageErrorSeconds, kGHStorageErrorColour);
}
