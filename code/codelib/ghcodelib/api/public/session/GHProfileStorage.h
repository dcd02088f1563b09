// The profile ("savegamev2", slot 0) and the settings ("settingsv5", slot 1) in the platform's remote
// storage. The storage jobs only hand their results over; everything that touches the two objects (reading
// the archive, replacing the object, applying the volumes, reporting errors) runs on the main thread when it
// pumps (WaitForProfileLoad, IsSavingDone, Update). Each container has at most one write in flight: a save
// while one is running replaces the queued bytes, so the newest save always lands last.
//
// A container is written as "KVSV", a format version, the archive's length and its CRC-32, then the archive;
// one without the header is an archive written before the checksum and is read as such. A container that
// is refused (damaged, or of an older or newer version) is kept once under a name of its own: the digests of
// the copies kept are listed in "<container>_keptdigests", so the same bytes are never kept twice. Once the
// copy has landed, a damaged or older container is replaced by what the game holds (the defaults); a newer
// one is left as it is and this run writes nothing over it.
#pragma once

#include "Platform/MXPlatformServiceStorage.h"
#include "playerdata/GHPlayerDataTypes.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class MXPlatformServices;

// The folder of the running program, with its trailing '/'; empty when it cannot be read.
std::string GHExecutableFolder();

class GHProfileStorage final : public MXPlatformServiceStorage_ReadCallback,
                               public MXPlatformServiceStorage_WriteCallback
{
public:
    static constexpr uint32_t kSlotSaveGame = 0;
    static constexpr uint32_t kSlotSettings = 1;
    static constexpr uint32_t kSlotCount = 2;
    static constexpr float kPlayerVersion = 1.1f;
    static constexpr const char* kCleanProfileMarker = "forcecleanprofile.txt";
    static constexpr const char* kNoTutorialMarker = "forcenotutorial.txt";
    // Where an unreadable or outdated container's bytes are kept before anything can overwrite them:
    // "<container>_unreadable_<UTC date-time-milliseconds>[-<n>]".
    static constexpr const char* kBackupSuffix = "_unreadable";
    static constexpr const char* kKeptDigestsSuffix = "_keptdigests";
    static constexpr uint32_t kContainerVersion = 1;
    static constexpr size_t kContainerHeaderSize = 16;

    // The container's bytes for an archive: the header with its checksum, then the archive.
    static std::vector<uint8_t> WrapContainer(const uint8_t* archive, size_t size);
    enum class eUnwrap
    {
        OK,      // `archive` holds the archive
        LEGACY,  // no header: the bytes are the archive
        CORRUPT, // cut, a length that does not match, or a checksum that does not
        NEWER,   // a format version this build does not know
    };
    // Where the archive starts in `bytes` and how long it is.
    static eUnwrap UnwrapContainer(const std::vector<uint8_t>& bytes, size_t& offset, size_t& size);

    // What the player is to be told on screen of refused containers since the last call: a string-table
    // id, or empty. Each refusal is told once.
    std::string TakePlayerNotice();
    // True when this run leaves the container alone (it is of a newer version).
    bool AreWritesRefused(uint32_t slot) const
    {
        return slot < kSlotCount && m_aSlots[slot].m_bWritesRefused;
    }

    // `markerFolder`: the folder searched for marker files; empty means the executable's folder.
    explicit GHProfileStorage(std::string markerFolder = {});
    // Waits for the storage jobs that still report to it.
    ~GHProfileStorage() override;
    GHProfileStorage(const GHProfileStorage&) = delete;
    GHProfileStorage& operator=(const GHProfileStorage&) = delete;

    void RequestProfileLoad();
    // How long a start-up waits for the storage before it plays on without it.
    static constexpr float kProfileLoadTimeout = 30.0f;
    // Pumps the message system and the storage results every 10 ms until both reads are done, or until
    // `timeoutSeconds` have passed: a read still out then is given up with a warning, its container keeps
    // the defaults for this run, is never written over, and its late answer is dropped.
    void WaitForProfileLoad(float timeoutSeconds = kProfileLoadTimeout);
    void SaveProfile(bool saveGameOnly);
    void ResetPlayerData();
    void ResetConfigSettings();
    // Profile switch: both containers are to be read again.
    void ClearReadDone();
    // True when neither container has a write pending.
    bool IsSavingDone();
    // Whether the container's last finished write failed; cleared by a later successful write.
    bool HasLastWriteFailed(uint32_t slot) const;
    bool IsReadDone(uint32_t slot) const { return slot < kSlotCount && m_aSlots[slot].m_bReadDone.load(); }
    // Main thread: applies what the storage jobs finished since the last call.
    void Update();

    GHPlayerData* GetPlayerData() { return m_pPlayerData; }
    GHPlayerConfigSettings* GetConfigSettings() { return m_pConfigSettings; }
    // Creates the default objects that are missing.
    void EnsureObjects();
    // Deletes both objects (the session's detach).
    void DeleteObjects();

    bool FileExistsBesideExecutable(const char* name) const;
    // "Storage error [Savegame] - ..." for the kind, or empty for kind 1 (no data).
    static std::string StorageErrorText(uint32_t slot, int32_t kind);

    // Storage jobs' thread.
    void OnDataRead(uint32_t slot, MXIOStream* stream) override;
    void OnDataReadError(uint32_t slot, int32_t error) override;
    void OnDataWritten(uint32_t slot) override;
    void OnDataWriteError(uint32_t slot, int32_t error) override;

private:
    enum class eEvent
    {
        READ,
        READ_ERROR,
        WRITTEN,
        WRITE_ERROR,
    };
    // Mark the caller ids of the keeping of a refused container.
    static constexpr uint32_t kBackupCaller = 0x100;
    static constexpr uint32_t kDigestsReadCaller = 0x200;
    static constexpr uint32_t kDigestsWriteCaller = 0x400;
    static constexpr uint32_t kKeepCallers = kBackupCaller | kDigestsReadCaller | kDigestsWriteCaller;
    enum class eRefusal
    {
        DAMAGED,
        OLDER,
        NEWER,
    };
    struct tEvent
    {
        eEvent m_eKind;
        uint32_t m_ulSlot;
        int32_t m_iError;
        std::vector<uint8_t> m_aBytes;
    };
    struct tSlot
    {
        std::atomic<bool> m_bReadDone{false};
        std::atomic<bool> m_bWritePending{false};
        bool m_bWriteInFlight = false;
        bool m_bLastWriteFailed = false;
        MXRefPtr<MXIOStream> m_pQueuedWrite; // the newest save waiting for the one in flight
        std::string m_strQueuedContainer;
        // The refused container being kept: its bytes until the copy lands, the digest line naming them.
        bool m_bKeeping = false;
        eRefusal m_eRefusal = eRefusal::DAMAGED;
        std::vector<uint8_t> m_aKeepBytes;
        std::string m_strKeepDigest;
        std::string m_strKeptDigests; // the list read, with this copy's line once it is written
        bool m_bQuietKeep = false;    // kept before: the player was told then
        bool m_bWritesRefused = false;
        bool m_bWarnedRefusedWrite = false;
        bool m_bReadGivenUp = false; // the wait ended without the read's answer
    };

    // A fresh profile; the no-tutorial marker beside the executable marks the tutorial done.
    GHPlayerData* NewPlayerData() const;
    void Post(tEvent event);
    void Apply(tEvent& event);
    void ApplyRead(uint32_t slot, const std::vector<uint8_t>& bytes);
    void ReportError(uint32_t slot, int32_t kind);
    void CheckProfileVersion();
    // Reads the kept digests; the read of the slot is done once they tell whether a copy is needed.
    void BeginKeep(uint32_t slot, const std::vector<uint8_t>& bytes, eRefusal refusal);
    void ContinueKeep(uint32_t slot, const std::vector<uint8_t>& digests);
    void FinishKeep(uint32_t slot);
    // The name of the container the copy goes to.
    std::string KeepBackup(uint32_t slot, const std::vector<uint8_t>& bytes);
    void ApplyKeepEvent(const tEvent& event);
    void ApplySettings(GHPlayerConfigSettings* loaded, bool refused);
    void QueueWrite(uint32_t slot, const char* container, MXRefPtr<MXIOStream> stream);
    void StartWrite(uint32_t slot, const std::string& container, MXRefPtr<MXIOStream> stream);
    MXPlatformServiceStorage* Storage() const;

    std::string m_strMarkerFolder;
    GHPlayerData* m_pPlayerData = nullptr;               // owned
    GHPlayerConfigSettings* m_pConfigSettings = nullptr; // owned
    tSlot m_aSlots[kSlotCount];
    bool m_bClosing = false;      // the destructor only finishes the keeping and the writes
    float m_fKeepVersion = 0.0f;  // the older profile's version, for the message
    uint32_t m_ulNoticeSlots = 0; // bit per slot: set aside, to be told
    bool m_bNoticeNewer = false;

    std::mutex m_Lock; // guards the events and the count of jobs that will still call back
    std::condition_variable m_JobsDone;
    std::vector<tEvent> m_aEvents;
    uint32_t m_ulJobsOutstanding = 0;
};
