/*
 * Stores named containers as files in the user's folder, with the disk work done in jobs. A
 * request checks the data type, turns the container name into a path and queues a job that owns a
 * copy of that path; the job then reports through the caller's callback, with the caller id to
 * tell requests apart. Change notices take another way: a refresh request only sets a flag, and
 * the next Update calls the listeners.
 */
#include "Platform/MXPlatformServiceStorage.h"

#include "Foundation/MXError.h"
#include "Framework/MXFramework.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "JobSystem/MXJob.h"
#include "JobSystem/MXJobSystem.h"
#include "MXPlatformLists.h"
#include "Platform/MXPlatformFiles.h"
#include "Platform/MXPlatformLanProfile.h"

#include <cerrno>
#include <cstring>
#include <memory>

MX_IMPLEMENT_ABSTRACT_TYPE(MXPlatformServiceStorageLan, MXTypedObject)
MX_IMPLEMENT_ABSTRACT_TYPE(MXPlatformServiceStorageNULL_WriteDoneMsg, MXMessage)
MX_IMPLEMENT_ABSTRACT_TYPE(MXPlatformServiceStorageNULL_ReadDoneMsg, MXMessage)

namespace
{
// The second worker runs every storage job, so reads and writes never overlap.
constexpr int32_t kStorageThreadHint = 6;

void AddStorageJob(MXJob* job)
{
    // Without a framework there is no queue to run the job, and the caller's callback would wait
    // for ever, so this is fatal.
    MXFramework* framework = MXFramework::GetInstance();
    if (!framework)
        MXFatal("Remote storage needs the framework's job system");
    job->SetThreadHint(kStorageThreadHint);
    job->SetJobGroupId(MXJobSystem::kDefaultGroup);
    framework->GetJobSystem()->AddJob(job, true);
}

// Called first by the read and write requests, so an unsupported type stops there, before a path
// is built or a job is made.
void CheckDataType(int32_t dataType)
{
    if (dataType == STORAGE_DATA_TYPE__LOCALSETTINGS)
        MXFatal("STORAGE_DATA_TYPE__LOCALSETTINGS not yet supported on this platform");
}

// Loads one container and hands it over as a memory stream. The callback is a plain pointer that
// the job does not own, so it has to outlive the job.
class MXPlatformServiceStorageLan_ReadJob final : public MXJob
{
public:
    MXPlatformServiceStorageLan_ReadJob(std::string path, uint32_t callerId,
                                        MXPlatformServiceStorage_ReadCallback* callback)
        : m_strPath(std::move(path)), m_ulCallerId(callerId), m_pCallback(callback)
    {
    }
    const char* GetName() const override { return "MXPlatformServiceStorageLan_ReadJob"; }

    void Run() override
    {
        std::vector<uint8_t> bytes;
        // An empty path, an unreadable file and an empty file all end in the same error. The path
        // is tested first, so a refused container name never gets as far as the disk.
        if (m_strPath.empty() || !MXReadWholeFile(m_strPath, bytes) || bytes.empty())
        {
            if (m_pCallback)
                m_pCallback->OnDataReadError(m_ulCallerId, STORAGE_ERROR_NO_DATA);
            return;
        }
        // The job's reference ends with Run, after the callback has returned.
        MXRefPtr<MXIOStream_MemoryDynamic> stream(new MXIOStream_MemoryDynamic);
        stream->Write(bytes.data(), bytes.size());
        // Writing left the position at the end; the callback has to find the stream at its first
        // byte.
        stream->Seek(0);
        if (m_pCallback)
            m_pCallback->OnDataRead(m_ulCallerId, stream.get());
    }

private:
    std::string m_strPath;
    uint32_t m_ulCallerId;
    MXPlatformServiceStorage_ReadCallback* m_pCallback;
};

// Writes one stream to a container. The stream is read when the job runs, not when the request is
// made, so its content must stay unchanged until the callback comes. The job's reference keeps the
// stream itself alive until then.
class MXPlatformServicesStorageLan_WriteJob final : public MXJob
{
public:
    MXPlatformServicesStorageLan_WriteJob(MXIOStream* stream, std::string path, uint32_t callerId,
                                          MXPlatformServiceStorage_WriteCallback* callback)
        : m_pStream(stream), m_strPath(std::move(path)), m_ulCallerId(callerId), m_pCallback(callback)
    {
    }
    const char* GetName() const override { return "MXPlatformServicesStorageLan_WriteJob"; }

    void Run() override
    {
        // A missing stream counts as size 0 and writes an empty file, which a later read reports
        // as no data.
        const int64_t size = m_pStream ? m_pStream->GetSize() : 0;
        bool ok = !m_strPath.empty() && size >= 0;
        // Filled by the read at once: no need to clear it first.
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[ok && size > 0 ? static_cast<size_t>(size) : 1]);
        if (ok && size > 0)
        {
            // The whole stream is stored, wherever the caller left its position. A short read
            // fails the job before the old file is touched.
            m_pStream->Seek(0);
            ok = m_pStream->Read(bytes.get(), static_cast<uint64_t>(size)) == size;
        }
        // Stays 0 when the job fails before any file call, as with a refused name or a short read;
        // the conversion below has a case for that.
        int error = 0;
        ok = ok && MXWriteFileAtomic(m_strPath, bytes.get(), static_cast<size_t>(size), &error);
        if (!m_pCallback)
            return;
        if (ok)
            m_pCallback->OnDataWritten(m_ulCallerId);
        else
            m_pCallback->OnDataWriteError(m_ulCallerId, MXStorageErrorFromErrno(error));
    }

private:
    MXRefPtr<MXIOStream> m_pStream;
    std::string m_strPath;
    uint32_t m_ulCallerId;
    MXPlatformServiceStorage_WriteCallback* m_pCallback;
};
} // namespace

// Turns the errno of a failed write into a storage error code. Zero means that no system call gave
// a cause.
int32_t MXStorageErrorFromErrno(int error)
{
    switch (error)
    {
    case 0:
        return STORAGE_ERROR_WRITE_REFUSED;
    case ENOSPC:
    case EDQUOT:
        return STORAGE_ERROR_NO_SPACE;
    default:
        // Other causes stay readable as an offset: errno 13 becomes STORAGE_ERROR_SYSTEM + 13. A
        // negative value, or one that reaches STORAGE_ERROR_SYSTEM itself, falls back to the plain
        // refusal.
        return error > 0 && error < STORAGE_ERROR_SYSTEM ? STORAGE_ERROR_SYSTEM + error
                                                         : STORAGE_ERROR_WRITE_REFUSED;
    }
}

// The profile is used at once and kept as a plain pointer: it must not be null and must outlive
// this object.
MXPlatformServiceStorageLan::MXPlatformServiceStorageLan(MXPlatformLanProfile* profile) : m_pProfile(profile)
{
    if (!m_pProfile->GetUserFolder().empty())
        MXRemoveStaleTemporaryFiles(m_pProfile->GetUserFolder());
}

std::string MXPlatformServiceStorageLan::GetContainerPath(const char* container) const
{
    // Containers are plain names in the user folder: nothing reaches outside it.
    const size_t length = container ? std::strlen(container) : 0;
    // Accepts 1 to 64 bytes without a slash of either kind: "slot1" becomes "slot1.dat" in the
    // user's folder. An empty result means refused, also when the profile has no folder.
    if (length == 0 || length > 64 || std::strcmp(container, ".") == 0 || std::strcmp(container, "..") == 0 ||
        std::strpbrk(container, "/\\") || m_pProfile->GetUserFolder().empty())
        return {};
    // The folder is asked for on each call, so after a switch of user new requests go to the new
    // user's folder, while queued jobs keep the path they were made with.
    return m_pProfile->GetUserFolder() + "/" + container + ".dat";
}

void MXPlatformServiceStorageLan::Update()
{
    if (!m_bNotifyPending)
        return;
    // Cleared before the calls, so a refresh that a listener asks for is not lost but comes with
    // the next Update.
    m_bNotifyPending = false;
    for (MXPlatformServiceStorage_Listener* listener : m_apListeners)
        listener->OnStorageChanged(0);
}

void MXPlatformServiceStorageLan::AddStorageListener(MXPlatformServiceStorage_Listener* listener)
{
    // No check for duplicates: a listener added twice is called twice for one change.
    m_apListeners.push_back(listener);
}

void MXPlatformServiceStorageLan::RemoveStorageListener(MXPlatformServiceStorage_Listener* listener)
{
    MXEraseFirst(m_apListeners, listener);
}

// True means only that the job is queued. Whether the data was written is known from the callback,
// and a refused container name is reported there as well.
bool MXPlatformServiceStorageLan::RequestDataWriteAsync(MXPlatform_Player*, int32_t dataType,
                                                        const char* container, uint32_t callerId,
                                                        MXIOStream* stream,
                                                        MXPlatformServiceStorage_WriteCallback* callback,
                                                        bool)
{
    CheckDataType(dataType);
    const std::string path = GetContainerPath(container);
    if (path.empty())
        MXWarning("Cannot store the container '%s' in the user folder", container ? container : "");
    // Made even for an empty path, so that the caller gets its error through the callback like any
    // other failure.
    MXRefPtr<MXJob> job(new MXPlatformServicesStorageLan_WriteJob(stream, path, callerId, callback));
    AddStorageJob(job.get());
    return true;
}

// Works like the write request: it returns true once the job is queued, and a refused name or
// missing file arrives later as a read error.
bool MXPlatformServiceStorageLan::RequestDataReadAsync(MXPlatform_Player*, int32_t dataType,
                                                       const char* container, uint32_t callerId,
                                                       MXPlatformServiceStorage_ReadCallback* callback)
{
    CheckDataType(dataType);
    const std::string path = GetContainerPath(container);
    if (path.empty())
        MXWarning("Cannot read the container '%s' from the user folder", container ? container : "");
    MXRefPtr<MXJob> job(new MXPlatformServiceStorageLan_ReadJob(path, callerId, callback));
    AddStorageJob(job.get());
    return true;
}

bool MXPlatformServiceStorageLan::RequestDataQueryAsync(MXPlatform_Player*, int32_t, const char*,
                                                        uint32_t callerId,
                                                        MXPlatformServiceStorage_ReadCallback* callback)
{
    // Answers inside the call, not from a job, and with a null stream: a callback used for queries
    // has to accept null.
    if (callback)
        callback->OnDataRead(callerId, nullptr);
    return false;
}

bool MXPlatformServiceStorageLan::RequestStorageRefresh()
{
    // Several requests before the next Update lead to a single round of calls.
    m_bNotifyPending = true;
    return true;
}
