// The profile ("savegamev2", slot 0) and the settings ("settingsv5", slot 1) in the platform's remote
// storage. The storage jobs only hand their results over; everything that touches the two objects (reading
// the archive, replacing the object, applying the volumes, reporting errors) runs on the main thread when it
// pumps (WaitForProfileLoad, IsSavingDone, Update). Each container has at most one write in flight: a save
// while one is running replaces the queued bytes, so the newest save always lands last.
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

    // `markerFolder`: the folder searched for marker files; empty means the executable's folder.
    explicit GHProfileStorage(std::string markerFolder = {});
    // Waits for the storage jobs that still report to it.
    ~GHProfileStorage() override;
    GHProfileStorage(const GHProfileStorage&) = delete;
    GHProfileStorage& operator=(const GHProfileStorage&) = delete;

    void RequestProfileLoad();
    // Pumps the message system and the storage results every 10 ms until both reads are done.
    void WaitForProfileLoad();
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
    // Marks the caller id of a backup write.
    static constexpr uint32_t kBackupCaller = 0x100;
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
    };

    // A fresh profile; the no-tutorial marker beside the executable marks the tutorial done.
    GHPlayerData* NewPlayerData() const;
    void Post(tEvent event);
    void Apply(tEvent& event);
    void ApplyRead(uint32_t slot, const std::vector<uint8_t>& bytes);
    void ReportError(uint32_t slot, int32_t kind);
    void CheckProfileVersion();
    // The name of the container the copy goes to.
    std::string KeepBackup(uint32_t slot, const std::vector<uint8_t>& bytes);
    void QueueWrite(uint32_t slot, const char* container, MXRefPtr<MXIOStream> stream);
    void StartWrite(uint32_t slot, const std::string& container, MXRefPtr<MXIOStream> stream);
    MXPlatformServiceStorage* Storage() const;

    std::string m_strMarkerFolder;
    GHPlayerData* m_pPlayerData = nullptr;               // owned
    GHPlayerConfigSettings* m_pConfigSettings = nullptr; // owned
    tSlot m_aSlots[kSlotCount];

    std::mutex m_Lock; // guards the events and the count of jobs that will still call back
    std::condition_variable m_JobsDone;
    std::vector<tEvent> m_aEvents;
    uint32_t m_ulJobsOutstanding = 0;
};
