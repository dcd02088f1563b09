/*
 * Loads and saves two containers, the player profile and the settings, through the asynchronous
 * platform storage, and owns the live objects made from them. The storage's callbacks only put
 * their results into a locked event list; Update takes the list and applies it, so the objects
 * change in calls made by the game. A container that cannot be used is copied aside first, then
 * noted in a list of digests, and then replaced by a save; one of a newer version is left as it
 * is. A run calls RequestProfileLoad, then WaitForProfileLoad, and later SaveProfile, with
 * IsSavingDone to follow the writes.
 */
#include "session/GHProfileStorage.h"

#include "Foundation/MXDebugDrawInterface.h"
#include "Foundation/MXError.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "MessageSystem/MXMessageInterface.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformServices.h"
#include "Reflection/MXReflectionInterface.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <zlib.h>

// Returns the folder with its slash, so a file name can be appended directly: "/opt/game/run"
// gives "/opt/game/". The result is empty when the link cannot be read.
std::string GHExecutableFolder()
{
    char path[4096];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return {};
    const std::string full(path, static_cast<size_t>(length));
    const size_t slash = full.rfind('/');
    return slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
}

namespace
{
// Indexed by slot, like the data types below, so both must keep the order of kSlotSaveGame and
// kSlotSettings.
constexpr const char* kGHProfileContainers[GHProfileStorage::kSlotCount] = {"savegamev2", "settingsv5"};
constexpr int32_t kGHProfileDataTypes[GHProfileStorage::kSlotCount] = {STORAGE_DATA_TYPE__SAVEGAME,
                                                                       STORAGE_DATA_TYPE__SETTINGS};
constexpr uint32_t kGHStorageErrorColour = 0xFF0000FFu; // red, opaque
constexpr float kGHStorageErrorSeconds = 5.0f;

// May return null, for want of services or of an active player; callers hand the result to the
// storage as it is.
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
    // The last time and the counter are shared by all calls, hence the lock. Three calls within a
    // millisecond that ends in 007 give names ending in -007, -007-1 and -007-2; the next
    // millisecond starts without a count again.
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
    // The underscore, date and time fill 16 characters, and the milliseconds are written from
    // there on. They are padded to three digits, as 7 would otherwise sort after 10.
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

constexpr uint8_t kGHContainerMagic[4] = {'K', 'V', 'S', 'V'};

// Lowest byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
void GHPutU32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GHGetU32(const uint8_t* at)
{
    // The bytes are widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

uint32_t GHCrc32(const uint8_t* bytes, size_t size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0)
    {
        // zlib takes the length as a uInt, so a longer input goes in steps of at most 1 GiB, each
        // continuing from the checksum so far.
        const uInt step = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
        crc = crc32(crc, bytes, step);
        bytes += step;
        size -= step;
    }
    return static_cast<uint32_t>(crc);
}

// Names the bytes in the list of kept copies: FNV-1a over them, and their length.
std::string GHKeepDigest(const std::vector<uint8_t>& bytes)
{
    // The product wraps at 64 bits, as FNV-1a intends. With the length behind it, containers of
    // different sizes cannot share a digest. The text holds no space, which ContinueKeep needs to
    // split its lines.
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const uint8_t byte : bytes)
        hash = (hash ^ byte) * 0x100000001B3ull;
    char text[48];
    std::snprintf(text, sizeof(text), "%016" PRIx64 "-%zu", hash, bytes.size());
    return text;
}

// Writes the archive into one stream first, because the header needs the length and checksum of
// the finished bytes. Header and archive then go into the second stream, which is returned.
template <typename T> MXRefPtr<MXIOStream> GHArchiveOf(const T* object)
{
    MXIOStream_MemoryDynamic archive;
    MXReflectionInterface::GetInstance()->Serialize(&archive, object, T::GetReflectedDataType(), nullptr,
                                                    true);
    const std::vector<uint8_t> container = GHProfileStorage::WrapContainer(
        static_cast<const uint8_t*>(archive.GetBuffer()), static_cast<size_t>(archive.GetSize()));
    MXRefPtr<MXIOStream> stream(new MXIOStream_MemoryDynamic);
    stream->Write(container.data(), container.size());
    return stream;
}

// The archive's root, or null for bytes that are not a whole archive of the type.
template <typename T> T* GHReadArchive(const uint8_t* bytes, size_t size)
{
    MXIOStream_MemoryDynamic stream;
    stream.Write(bytes, size);
    stream.Seek(0);
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    MXReflectedDataType* type = T::GetReflectedDataType();
    void* root = reflection->DeserializeOwnedGraph(&stream, &type);
    // Run here, so that the caller's repair and version check work on an object that has had its
    // post-load.
    reflection->RunPendingPostLoads();
    // The data is loaded before the profile: a reference that found nothing stays null, and the repair
    // after the load drops it, moving the entries behind it. Left queued, the next resolve would write into
    // the slot the repair gave another entry, or into a refused profile already freed.
    if (root)
        reflection->DropPendingOf(root, type);
    return static_cast<T*>(root);
}
// Settings the profile holds: they, and only they, build the live input translators.
GHPlayerConfigSettings* GHNewLiveConfigSettings()
{
    auto* settings = new GHPlayerConfigSettings;
    // This object does not come through GHReadArchive, which would have run the post-load for it.
    settings->PostLoad();
    return settings;
}
} // namespace

GHProfileStorage::GHProfileStorage(std::string markerFolder) : m_strMarkerFolder(std::move(markerFolder))
{
    // A slash at the end is needed, as FileExistsBesideExecutable appends the bare file name. If
    // the executable's folder is unknown too, the string stays empty and no marker is found.
    if (m_strMarkerFolder.empty())
        m_strMarkerFolder = GHExecutableFolder();
    else if (m_strMarkerFolder.back() != '/')
        m_strMarkerFolder += '/';
}

GHProfileStorage::~GHProfileStorage()
{
    // A refused container's copy, its digest and the defaults that replace it are written one after the
    // other: finish the chain, so the next start does not find the same bytes to keep again.
    m_bClosing = true;
    // Each round waits until no job is outstanding and then applies the events, which may start
    // new jobs: a written copy starts the digest list and the replacing save. The loop ends when
    // no job runs and no event is left.
    for (;;)
    {
        {
            std::unique_lock lock(m_Lock);
            m_JobsDone.wait(lock, [this] { return m_ulJobsOutstanding == 0; });
            if (m_aEvents.empty())
                break;
        }
        // Called after the lock has been released, because Update takes m_Lock itself.
        Update();
    }
    DeleteObjects();
}

// Puts a header of four 4-byte fields before the archive: magic, version, archive length and
// CRC-32 of the archive. UnwrapContainer reads the same offsets 0, 4, 8 and 12, so the two must
// change together.
std::vector<uint8_t> GHProfileStorage::WrapContainer(const uint8_t* archive, size_t size)
{
    // The length field has 32 bits and could not describe a larger archive.
    if (size > UINT32_MAX)
        MXFatal("A saved archive of %zu bytes does not fit its container", size);
    std::vector<uint8_t> bytes(kContainerHeaderSize + size);
    std::memcpy(bytes.data(), kGHContainerMagic, sizeof(kGHContainerMagic));
    GHPutU32(bytes.data() + 4, kContainerVersion);
    GHPutU32(bytes.data() + 8, static_cast<uint32_t>(size));
    GHPutU32(bytes.data() + 12, GHCrc32(archive, size));
    // An empty archive may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (size > 0)
        std::memcpy(bytes.data() + kContainerHeaderSize, archive, size);
    return bytes;
}

// Tests the fields in the order in which they can be relied on: magic, header size, version,
// length, checksum. offset and size start out covering the whole buffer, which is how bytes
// without the magic are read; only a container that passes every test narrows them to the archive
// inside.
GHProfileStorage::eUnwrap GHProfileStorage::UnwrapContainer(const std::vector<uint8_t>& bytes, size_t& offset,
                                                            size_t& size)
{
    offset = 0;
    size = bytes.size();
    if (bytes.size() < sizeof(kGHContainerMagic) ||
        std::memcmp(bytes.data(), kGHContainerMagic, sizeof(kGHContainerMagic)) != 0)
        return eUnwrap::LEGACY;
    if (bytes.size() < kContainerHeaderSize)
        return eUnwrap::CORRUPT;
    const uint32_t version = GHGetU32(bytes.data() + 4);
    if (version == 0)
        return eUnwrap::CORRUPT;
    // Tested before length and checksum, so a newer container is told apart from a damaged one
    // even if its other fields are laid out differently.
    if (version > kContainerVersion)
        return eUnwrap::NEWER;
    const uint32_t length = GHGetU32(bytes.data() + 8);
    // The length must match exactly, so bytes cut off and bytes added at the end are both refused.
    // The subtraction cannot wrap, as the header size was checked above.
    if (length != bytes.size() - kContainerHeaderSize)
        return eUnwrap::CORRUPT;
    if (GHCrc32(bytes.data() + kContainerHeaderSize, length) != GHGetU32(bytes.data() + 12))
        return eUnwrap::CORRUPT;
    offset = kContainerHeaderSize;
    size = length;
    return eUnwrap::OK;
}

// Returns the key of one message, or an empty string, and forgets what it returns. The notice
// about newer saves goes first and leaves the slot bits alone, so a second call can still tell of
// those.
std::string GHProfileStorage::TakePlayerNotice()
{
    Update();
    if (m_bNoticeNewer)
    {
        m_bNoticeNewer = false;
        return "str_error_saves_newer";
    }
    // One bit per slot: the settings alone give 1u << kSlotSettings, while both bits together
    // match no single case and reach the combined text in the default.
    const uint32_t slots = m_ulNoticeSlots;
    m_ulNoticeSlots = 0;
    switch (slots)
    {
    case 1u << kSlotSaveGame:
        return "str_error_progress_set_aside";
    case 1u << kSlotSettings:
        return "str_error_settings_set_aside";
    case 0:
        return {};
    default:
        return "str_error_progress_settings_set_aside";
    }
}

MXPlatformServiceStorage* GHProfileStorage::Storage() const
{
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    return services ? services->GetStorageService() : nullptr;
}

// Fills in only what is missing, so loaded data is not lost by calling it again.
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

// With the marker file beside the program, a fresh profile starts with the tutorial done. Loaded
// profiles do not come through here and keep their own value.
GHPlayerData* GHProfileStorage::NewPlayerData() const
{
    auto* profile = new GHPlayerData;
    if (FileExistsBesideExecutable(kNoTutorialMarker))
        profile->m_bHasDoneTutorial = true;
    return profile;
}

// A file that exists but cannot be opened for reading counts as absent.
bool GHProfileStorage::FileExistsBesideExecutable(const char* name) const
{
    if (m_strMarkerFolder.empty() || !name)
        return false;
    std::ifstream file(m_strMarkerFolder + name, std::ios::binary);
    return file.is_open();
}

// An empty text means there is nothing to tell: missing data is normal on a first start, and
// ReportError stops on it.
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
        // Kinds above STORAGE_ERROR_SYSTEM carry a system error number on top of it:
        // STORAGE_ERROR_SYSTEM + 28 is errno 28, on Linux "No space left on device".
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
    // A load that is complete is not repeated; ClearReadDone makes the next call read again.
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
            // No read is requested for this slot, so it is marked done by hand; otherwise
            // WaitForProfileLoad would run into its timeout.
            m_aSlots[slot].m_bReadDone = true;
            continue;
        }
        m_aSlots[slot].m_bReadDone = false;
        m_aSlots[slot].m_bWritesRefused = false;
        m_aSlots[slot].m_bWarnedRefusedWrite = false;
        m_aSlots[slot].m_bReadGivenUp = false;
        {
            // Raised before the request goes out: the answer may come before the call returns, and
            // Post would then lower a count not yet raised. The other requests in this class keep
            // the same order.
            std::lock_guard lock(m_Lock);
            ++m_ulJobsOutstanding;
        }
        // The slot is handed over as the caller's number and comes back in the callbacks. The
        // steps that keep a copy add a flag bit to it.
        storage->RequestDataReadAsync(player, kGHProfileDataTypes[slot], kGHProfileContainers[slot], slot,
                                      this);
    }
}

// Runs Update until both slots are done or the time is up. A negative timeout counts as 0, but
// Update still runs once before the deadline is tested, so answers already here are applied.
void GHProfileStorage::WaitForProfileLoad(float timeoutSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<float>(std::max(0.0f, timeoutSeconds)));
    for (;;)
    {
        Update();
        if (m_aSlots[kSlotSaveGame].m_bReadDone && m_aSlots[kSlotSettings].m_bReadDone)
            return;
        if (std::chrono::steady_clock::now() >= deadline)
        {
            // A storage that never answers would hold the game at a black screen for good.
            EnsureObjects();
            for (uint32_t slot = 0; slot < kSlotCount; ++slot)
            {
                if (m_aSlots[slot].m_bReadDone)
                    continue;
                MXWarning("The '%s' container did not load within %.0f s: this run keeps its defaults and "
                          "does not write over it",
                          kGHProfileContainers[slot], static_cast<double>(timeoutSeconds));
                // The first flag makes Apply drop the late answer. The second keeps saves off a
                // container whose content this run has not seen. The third silences QueueWrite's
                // own warning, which speaks of a newer version and would not fit here.
                m_aSlots[slot].m_bReadGivenUp = true;
                m_aSlots[slot].m_bWritesRefused = true;
                m_aSlots[slot].m_bWarnedRefusedWrite = true;
                m_aSlots[slot].m_bReadDone = true;
            }
            return;
        }
        if (MXMessageInterface* messages = MXMessageInterface::GetInterface())
            messages->ProcessIncomingMessages();
        // Woken by the storage's answer, which mostly comes within a millisecond; still a look every 10 ms
        // for what only the messages bring.
        std::unique_lock lock(m_Lock);
        m_JobsDone.wait_for(lock, std::chrono::milliseconds(10), [this] { return !m_aEvents.empty(); });
    }
}

// Turns the objects into bytes during the call, so later changes to them do not get into this
// save. The writing goes on in the background until IsSavingDone returns true.
void GHProfileStorage::SaveProfile(bool saveGameOnly)
{
    EnsureObjects();
    m_pPlayerData->m_fPlayerVersion = kPlayerVersion;
    QueueWrite(kSlotSaveGame, kGHProfileContainers[kSlotSaveGame], GHArchiveOf(m_pPlayerData));
    if (!saveGameOnly)
        QueueWrite(kSlotSettings, kGHProfileContainers[kSlotSettings], GHArchiveOf(m_pConfigSettings));
}

// Lets one write per slot run at a time. m_bWriteInFlight stands for the running write,
// m_bWritePending for the running and the waiting one together. Of three saves in quick succession
// the first and the third are written; the second is replaced while it waits.
void GHProfileStorage::QueueWrite(uint32_t slot, const char* container, MXRefPtr<MXIOStream> stream)
{
    tSlot& state = m_aSlots[slot];
    if (state.m_bWritesRefused)
    {
        if (!state.m_bWarnedRefusedWrite)
            MXWarning("The stored '%s' is of a newer version: this run does not write over it", container);
        state.m_bWarnedRefusedWrite = true;
        return;
    }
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
        // With no storage the write counts as failed and finished at once, so IsSavingDone does
        // not wait for an answer that cannot come.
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

// Frees the old profile, so pointers to it taken earlier must not be used afterwards. The stored
// container stays as it is until the next save.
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

// Only the flags fall; the objects in memory stay until an answer replaces them.
void GHProfileStorage::ClearReadDone()
{
    for (tSlot& slot : m_aSlots)
        slot.m_bReadDone = false;
}

// Update comes first because the pending flags fall only when an event is applied. Polling this
// method is therefore enough to carry a save to its end.
bool GHProfileStorage::IsSavingDone()
{
    Update();
    return !m_aSlots[kSlotSaveGame].m_bWritePending && !m_aSlots[kSlotSettings].m_bWritePending;
}

// Tells of the last finished write: the flag is not reset when a new write starts. A slot out of
// range gives false.
bool GHProfileStorage::HasLastWriteFailed(uint32_t slot) const
{
    return slot < kSlotCount && m_aSlots[slot].m_bLastWriteFailed;
}

// Must be called once for each request counted. The event is added and the count lowered under one
// lock, so the destructor cannot see zero jobs while an event is still on its way.
void GHProfileStorage::Post(tEvent event)
{
    std::lock_guard lock(m_Lock);
    m_aEvents.push_back(std::move(event));
    --m_ulJobsOutstanding;
    m_JobsDone.notify_all();
}

// Copies the bytes out, so the event does not depend on the stream. A missing or empty stream
// becomes a READ without bytes, which ApplyRead takes as nothing stored; a short read becomes a
// READ_ERROR.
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

// Takes the whole list under the lock and applies it without, because Apply can start new jobs,
// which take the lock again. Events posted meanwhile wait for the next call.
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
    // Answers to the steps that keep a copy carry a flag bit and are sorted out before the number
    // is used as a plain slot.
    if (event.m_ulSlot & kKeepCallers)
    {
        ApplyKeepEvent(event);
        return;
    }
    if (event.m_ulSlot >= kSlotCount)
        return; // not one of ours
    tSlot& slot = m_aSlots[event.m_ulSlot];
    switch (event.m_eKind)
    {
    case eEvent::READ:
        // While the destructor waits for the last jobs, a container just read is not applied;
        // writes and the keeping of copies are still followed.
        if (m_bClosing)
            break;
        if (slot.m_bReadGivenUp)
        {
            // The game plays on the defaults by now: the late answer would swap them under it.
            MXWarning("The '%s' container came after the wait for it ended: this run keeps its defaults",
                      kGHProfileContainers[event.m_ulSlot]);
            slot.m_bReadGivenUp = false;
            break;
        }
        ApplyRead(event.m_ulSlot, event.m_aBytes);
        // A refused container's read is done once it is known whether it was kept before.
        if (!slot.m_bKeeping)
            slot.m_bReadDone = true;
        break;
    case eEvent::READ_ERROR:
        if (m_bClosing)
            break;
        if (slot.m_bReadGivenUp)
        {
            slot.m_bReadGivenUp = false;
            break;
        }
        slot.m_bReadDone = true;
        ReportError(event.m_ulSlot, event.m_iError);
        break;
    case eEvent::WRITTEN:
    case eEvent::WRITE_ERROR:
        slot.m_bWriteInFlight = false;
        slot.m_bLastWriteFailed = event.m_eKind == eEvent::WRITE_ERROR;
        if (slot.m_bLastWriteFailed)
            ReportError(event.m_ulSlot, event.m_iError);
        // The waiting bytes go out as soon as the running write has ended, even if that one
        // failed. m_bWritePending falls only when nothing waits any more.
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

// Refuses in three stages: the container's header, then the archive inside it, then, for the
// profile, the version stored in the data. Empty bytes mean nothing was stored, so they bring no
// warning and no copy. A refusal by the header skips the later stages, so one container is
// reported and kept once.
void GHProfileStorage::ApplyRead(uint32_t slot, const std::vector<uint8_t>& bytes)
{
    const char* container = kGHProfileContainers[slot];
    size_t offset = 0;
    size_t size = 0;
    const eUnwrap unwrap = bytes.empty() ? eUnwrap::LEGACY : UnwrapContainer(bytes, offset, size);
    bool refused = false;
    if (unwrap == eUnwrap::NEWER)
    {
        MXWarning("The stored '%s' is of container version %u, newer than %u: it is not read", container,
                  GHGetU32(bytes.data() + 4), kContainerVersion);
        BeginKeep(slot, bytes, eRefusal::NEWER);
        refused = true;
    }
    else if (unwrap == eUnwrap::CORRUPT)
    {
        ReportError(slot, STORAGE_ERROR_CORRUPT);
        MXWarning("The stored '%s' is cut or its checksum does not match", container);
        BeginKeep(slot, bytes, eRefusal::DAMAGED);
        refused = true;
    }
    if (slot == kSlotSaveGame)
    {
        GHPlayerData* loaded =
            bytes.empty() || refused ? nullptr : GHReadArchive<GHPlayerData>(bytes.data() + offset, size);
        if (!loaded && !bytes.empty() && !refused)
        {
            // Keep the bytes where the next save cannot reach them before the default replaces them.
            ReportError(slot, STORAGE_ERROR_CORRUPT);
            BeginKeep(slot, bytes, eRefusal::DAMAGED);
        }
        if (loaded)
            loaded->RepairAfterLoad();
        if (loaded && loaded->m_fPlayerVersion > kPlayerVersion)
        {
            // Written back, it would lose what the newer build stored.
            MXWarning("The saved profile is of version %g, newer than %g: it is not read",
                      static_cast<double>(loaded->m_fPlayerVersion), static_cast<double>(kPlayerVersion));
            delete loaded;
            loaded = nullptr;
            BeginKeep(slot, bytes, eRefusal::NEWER);
        }
        else if (loaded && loaded->m_fPlayerVersion < kPlayerVersion)
        {
            // A fresh profile replaces it, and the next save would overwrite the old one for good.
            m_fKeepVersion = loaded->m_fPlayerVersion;
            // CheckProfileVersion below drops this older object, which is why its version was
            // noted first: the warning in ContinueKeep comes after the object has gone.
            BeginKeep(slot, bytes, eRefusal::OLDER);
        }
        // Whatever was read, the slot ends up with a profile, either the loaded one or a fresh
        // one.
        delete m_pPlayerData;
        m_pPlayerData = loaded ? loaded : NewPlayerData();
        CheckProfileVersion();
        return;
    }
    GHPlayerConfigSettings* loaded = bytes.empty() || refused
                                         ? nullptr
                                         : GHReadArchive<GHPlayerConfigSettings>(bytes.data() + offset, size);
    if (!loaded && !bytes.empty() && !refused)
    {
        ReportError(slot, STORAGE_ERROR_CORRUPT);
        BeginKeep(slot, bytes, eRefusal::DAMAGED);
    }
    ApplySettings(loaded, !bytes.empty());
}

// The second argument counts only when nothing was loaded: it tells that bytes were there but were
// refused. With nothing stored, the present settings stay untouched.
void GHProfileStorage::ApplySettings(GHPlayerConfigSettings* loaded, bool refused)
{
    if (!loaded)
    {
        if (!m_pConfigSettings)
            m_pConfigSettings = GHNewLiveConfigSettings();
        else if (refused)
            m_pConfigSettings->PostLoad(); // the refused object took the live translators with it
        return;
    }
    delete m_pConfigSettings;
    m_pConfigSettings = loaded;
    // Each setter is given back the value just loaded, so these calls are made for what else the
    // setter does and not for the number.
    m_pConfigSettings->SetGlobalVolume(m_pConfigSettings->GetGlobalVolume());
    m_pConfigSettings->SetMusicVolume(m_pConfigSettings->GetMusicVolume());
    m_pConfigSettings->SetFXVolume(m_pConfigSettings->GetFXVolume());
}

// Starts a chain that sets a refused container aside: the digest list is read, ContinueKeep looks
// for these bytes in it, KeepBackup writes a copy if they are new, ApplyKeepEvent writes the
// longer list, and FinishKeep queues the save that replaces the container. The slot holds the
// bytes meanwhile, and a second chain for the same slot is not started.
void GHProfileStorage::BeginKeep(uint32_t slot, const std::vector<uint8_t>& bytes, eRefusal refusal)
{
    tSlot& state = m_aSlots[slot];
    // Set before the storage is tested, so a newer container is not written over even when no copy
    // of it can be made.
    if (refusal == eRefusal::NEWER)
        state.m_bWritesRefused = true;
    MXPlatformServiceStorage* storage = Storage();
    if (!storage || state.m_bKeeping)
        return;
    state.m_bKeeping = true;
    state.m_eRefusal = refusal;
    state.m_aKeepBytes = bytes;
    state.m_strKeepDigest = GHKeepDigest(bytes);
    {
        std::lock_guard lock(m_Lock);
        ++m_ulJobsOutstanding;
    }
    const std::string digests = std::string(kGHProfileContainers[slot]) + kKeptDigestsSuffix;
    storage->RequestDataReadAsync(GHStoragePlayer(), kGHProfileDataTypes[slot], digests.c_str(),
                                  slot | kDigestsReadCaller, this);
}

// Gets an empty list when there is none or it could not be read; the bytes are then copied as if
// they were new.
void GHProfileStorage::ContinueKeep(uint32_t slot, const std::vector<uint8_t>& digests)
{
    tSlot& state = m_aSlots[slot];
    // The load is over once the list has been looked at. The copy goes on in the background, so
    // WaitForProfileLoad does not wait for it.
    state.m_bReadDone = true;
    if (!state.m_bKeeping)
        return;
    // Lines "<digest> <container>"; anything else in the list is passed over.
    std::string list;
    std::string keptAs;
    const std::string text(digests.begin(), digests.end());
    size_t begin = 0;
    while (begin < text.size())
    {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        // "abc save" is accepted; " save", "abc ", "abc a/b" and "abc a b" are passed over.
        const size_t space = line.find(' ');
        if (space == std::string::npos || space == 0 || space + 1 >= line.size() ||
            line.find_first_of(" /\r\t", space + 1) != std::string::npos)
            continue;
        // The list is built anew from the accepted lines, so the next write of it leaves the
        // others out.
        list += line + '\n';
        if (line.compare(0, space, state.m_strKeepDigest) == 0 && space == state.m_strKeepDigest.size())
            keptAs = line.substr(space + 1);
    }
    const bool before = !keptAs.empty();
    if (!before)
        keptAs = KeepBackup(slot, state.m_aKeepBytes);
    const char* earlier = before ? " (the same bytes, kept before)" : "";
    switch (state.m_eRefusal)
    {
    case eRefusal::DAMAGED:
        if (slot == kSlotSaveGame)
            MXWarning("The unreadable profile is kept as '%s'%s", keptAs.c_str(), earlier);
        else
            MXWarning("The unreadable settings are kept as '%s'%s", keptAs.c_str(), earlier);
        break;
    case eRefusal::OLDER:
        MXWarning(
            "The saved profile is of version %g, older than %g: a new profile starts and the old one is "
            "kept as '%s'%s",
            static_cast<double>(m_fKeepVersion), static_cast<double>(kPlayerVersion), keptAs.c_str(),
            earlier);
        break;
    case eRefusal::NEWER:
        MXWarning("The newer '%s' is kept as '%s'%s and stays as it is", kGHProfileContainers[slot],
                  keptAs.c_str(), earlier);
        break;
    }
    if (before)
    {
        // Told when that copy was made; only what replaces the container is still to be written.
        if (state.m_eRefusal == eRefusal::NEWER)
            m_bNoticeNewer = true;
        state.m_bQuietKeep = true;
        FinishKeep(slot);
        return;
    }
    // No storage took the copy, so the chain ends here without FinishKeep and no replacing save is
    // queued.
    if (keptAs.empty())
    {
        state.m_bKeeping = false;
        state.m_aKeepBytes.clear();
        return;
    }
    // Only prepared here. ApplyKeepEvent writes it after the copy has landed, so a failed copy
    // does not get into the list.
    state.m_strKeptDigests = list + state.m_strKeepDigest + ' ' + keptAs + '\n';
}

void GHProfileStorage::FinishKeep(uint32_t slot)
{
    tSlot& state = m_aSlots[slot];
    const bool quiet = state.m_bQuietKeep;
    state.m_bQuietKeep = false;
    state.m_bKeeping = false;
    state.m_aKeepBytes.clear();
    state.m_aKeepBytes.shrink_to_fit();
    // A newer container ends with its notice and no write; QueueWrite would refuse one anyway.
    if (state.m_eRefusal == eRefusal::NEWER)
    {
        m_bNoticeNewer = true;
        return;
    }
    if (!quiet)
        m_ulNoticeSlots |= 1u << slot;
    // The copy is safe: what the game holds now (the defaults, or what was played since) replaces the
    // damaged container, so the next start reads it without a word.
    if (slot == kSlotSaveGame && m_pPlayerData)
        QueueWrite(slot, kGHProfileContainers[slot], GHArchiveOf(m_pPlayerData));
    else if (slot == kSlotSettings && m_pConfigSettings)
        QueueWrite(slot, kGHProfileContainers[slot], GHArchiveOf(m_pConfigSettings));
}

// Sorts the answers by flag bit: the digest list read, the copy written, and, when neither bit is
// set, the list written. A failure of that last step only warns; the same bytes would be copied
// again if they turned up once more.
void GHProfileStorage::ApplyKeepEvent(const tEvent& event)
{
    const uint32_t slot = event.m_ulSlot & ~kKeepCallers;
    if (slot >= kSlotCount)
        return;
    tSlot& state = m_aSlots[slot];
    const std::string digests = std::string(kGHProfileContainers[slot]) + kKeptDigestsSuffix;
    if (event.m_ulSlot & kDigestsReadCaller)
    {
        // A missing list is normal for the first refused container, so it brings no warning.
        if (event.m_eKind == eEvent::READ_ERROR && event.m_iError != STORAGE_ERROR_NO_DATA)
            MXWarning("The list of kept copies '%s' could not be read: %s", digests.c_str(),
                      StorageErrorText(slot, event.m_iError).c_str());
        ContinueKeep(slot, event.m_eKind == eEvent::READ ? event.m_aBytes : std::vector<uint8_t>());
        return;
    }
    if (event.m_ulSlot & kBackupCaller)
    {
        if (event.m_eKind == eEvent::WRITE_ERROR)
        {
            // Nothing replaces a container that could not be kept.
            MXWarning("The container '%s' could not be kept aside: %s", kGHProfileContainers[slot],
                      StorageErrorText(slot, event.m_iError).c_str());
            state.m_bKeeping = false;
            state.m_aKeepBytes.clear();
            return;
        }
        if (event.m_eKind != eEvent::WRITTEN || !state.m_bKeeping)
            return;
        // The list is requested before FinishKeep queues the replacing save. If the program ends
        // between the two writes, the next start finds the bytes in the list and makes no second
        // copy.
        if (MXPlatformServiceStorage* storage = Storage())
        {
            MXRefPtr<MXIOStream> list(new MXIOStream_MemoryDynamic);
            list->Write(state.m_strKeptDigests.data(), state.m_strKeptDigests.size());
            {
                std::lock_guard lock(m_Lock);
                ++m_ulJobsOutstanding;
            }
            storage->RequestDataWriteAsync(GHStoragePlayer(), kGHProfileDataTypes[slot], digests.c_str(),
                                           slot | kDigestsWriteCaller, list.get(), this, false);
        }
        FinishKeep(slot);
        return;
    }
    if (event.m_eKind == eEvent::WRITE_ERROR)
        MXWarning("The list of kept copies '%s' could not be written: %s", digests.c_str(),
                  StorageErrorText(slot, event.m_iError).c_str());
}

// Returns the name the copy is being written under, not word that it has landed; that comes later
// through ApplyKeepEvent. Empty without a storage.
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

// An older profile is not converted but replaced by a fresh one. Newer ones were already dropped
// in ApplyRead, so setting the version at the end cannot hide one.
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
    MXDebugDrawInterface* draw = MXDebugDrawInterface::GetInterface();
    // While the destructor runs, errors go to the log only.
    if (!draw || m_bClosing)
        return;
    // The slots have lines of their own, 20 units apart: slot 0 at 300 and slot 1 at 320, so two
    // errors do not cover each other.
    draw->DrawText2DAt(text.c_str(), 300.0f, 300.0f + 20.0f * static_cast<float>(slot),
                       kGHStorageErrorSeconds, kGHStorageErrorColour);
}
