// Remote storage of the save containers: each container is one file "<container>.dat" in the user's folder.
// Reads and writes are jobs on the second job worker, one after the other; their callbacks run on that
// worker, so a callback must not touch main-thread state without synchronisation. A stream given to a
// write must stay unchanged until the write's callback.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "Foundation/MXTypedObject.h"
#include "MessageSystem/MXMessage.h"

#include <cstdint>
#include <string>
#include <vector>

class MXIOStream;
class MXPlatform_Player;
class MXPlatformLanProfile;

enum eStorageDataType : int32_t
{
    STORAGE_DATA_TYPE__SAVEGAME = 0,
    STORAGE_DATA_TYPE__SETTINGS = 1,
    STORAGE_DATA_TYPE__LOCALSETTINGS = 2, // not supported on this platform
};

// Codes given to the error operations of the callbacks.
enum eStorageError : int32_t
{
    STORAGE_ERROR_NO_DATA = 1, // missing, empty or unreadable
    STORAGE_ERROR_DEVICE_REMOVED = 2,
    STORAGE_ERROR_CORRUPT = 3,
    STORAGE_ERROR_NOT_OWNER = 4,
    STORAGE_ERROR_NO_SPACE = 5,
    STORAGE_ERROR_CANCELLED = 6,
    STORAGE_ERROR_EXISTS = 7,
    STORAGE_ERROR_NOT_IMPLEMENTED = 8,
    STORAGE_ERROR_WRITE_REFUSED = 9,
    // A write that the system refused for another cause: this plus its errno, so the cause can be named.
    STORAGE_ERROR_SYSTEM = 0x10000,
};

// The code for a write refused with `error` (an errno; 0 when none is known).
int32_t MXStorageErrorFromErrno(int error);

class MXPlatformServiceStorage_ReadCallback
{
public:
    virtual ~MXPlatformServiceStorage_ReadCallback() = default;
    // The stream holds the container's bytes, positioned at 0; add a reference to keep it.
    virtual void OnDataRead(uint32_t callerId, MXIOStream* stream) = 0;
    virtual void OnDataReadError(uint32_t callerId, int32_t error) = 0;
};

class MXPlatformServiceStorage_WriteCallback
{
public:
    virtual ~MXPlatformServiceStorage_WriteCallback() = default;
    virtual void OnDataWritten(uint32_t callerId) = 0;
    virtual void OnDataWriteError(uint32_t callerId, int32_t error) = 0;
};

class MXPlatformServiceStorage_Listener
{
public:
    virtual ~MXPlatformServiceStorage_Listener() = default;
    virtual void OnStorageChanged(int32_t value) = 0;
};

class MXPlatformServiceStorage
{
public:
    virtual ~MXPlatformServiceStorage() = default;
    virtual void Update() = 0;
    virtual void StorageHookFirst() {}
    virtual void StorageHookSecond() {}
    virtual void StorageHookThird() {}
    virtual void StorageHookFourth() {}
    virtual void AddStorageListener(MXPlatformServiceStorage_Listener* listener) = 0;
    virtual void RemoveStorageListener(MXPlatformServiceStorage_Listener* listener) = 0;
    // The stream's bytes replace the container. Callbacks are optional.
    virtual bool RequestDataWriteAsync(MXPlatform_Player* player, int32_t dataType, const char* container,
                                       uint32_t callerId, MXIOStream* stream,
                                       MXPlatformServiceStorage_WriteCallback* callback, bool flag) = 0;
    virtual bool RequestDataReadAsync(MXPlatform_Player* player, int32_t dataType, const char* container,
                                      uint32_t callerId, MXPlatformServiceStorage_ReadCallback* callback) = 0;
    // Answers at once with no stream and false.
    virtual bool RequestDataQueryAsync(MXPlatform_Player* player, int32_t dataType, const char* container,
                                       uint32_t callerId,
                                       MXPlatformServiceStorage_ReadCallback* callback) = 0;
    // The listeners hear of it in the next Update.
    virtual bool RequestStorageRefresh() = 0;
    virtual bool StorageQueryDisabled() { return false; }
    virtual void StorageHookLate() {}
    virtual bool StorageQueryEnabled() { return true; }
};

class MXPlatformServiceStorageLan final : public MXPlatformServiceStorage, public MXTypedObject
{
    MX_DECLARE_TYPE(MXPlatformServiceStorageLan)

    explicit MXPlatformServiceStorageLan(MXPlatformLanProfile* profile);

    void Update() override;
    void AddStorageListener(MXPlatformServiceStorage_Listener* listener) override;
    void RemoveStorageListener(MXPlatformServiceStorage_Listener* listener) override;
    bool RequestDataWriteAsync(MXPlatform_Player* player, int32_t dataType, const char* container,
                               uint32_t callerId, MXIOStream* stream,
                               MXPlatformServiceStorage_WriteCallback* callback, bool flag) override;
    bool RequestDataReadAsync(MXPlatform_Player* player, int32_t dataType, const char* container,
                              uint32_t callerId, MXPlatformServiceStorage_ReadCallback* callback) override;
    bool RequestDataQueryAsync(MXPlatform_Player* player, int32_t dataType, const char* container,
                               uint32_t callerId, MXPlatformServiceStorage_ReadCallback* callback) override;
    bool RequestStorageRefresh() override;

    // "<user folder>/<container>.dat"; empty for a name that is not a plain file name (up to 64 bytes) or
    // without a user folder.
    std::string GetContainerPath(const char* container) const;

private:
    MXPlatformLanProfile* m_pProfile; // not owned
    std::vector<MXPlatformServiceStorage_Listener*> m_apListeners;
    bool m_bNotifyPending = false;
};

// Messages of a storage without a platform behind it; registered, never sent.
class MXPlatformServiceStorageNULL_WriteDoneMsg : public MXMessage
{
    MX_DECLARE_TYPE(MXPlatformServiceStorageNULL_WriteDoneMsg)
};
class MXPlatformServiceStorageNULL_ReadDoneMsg : public MXMessage
{
    MX_DECLARE_TYPE(MXPlatformServiceStorageNULL_ReadDoneMsg)
};
