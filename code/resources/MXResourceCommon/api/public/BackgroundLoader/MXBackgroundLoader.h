// The background loader reads whole files (or ranges of them) into memory its callers own, on a reader
// thread per data source. A request becomes a transfer handle queued on a data source; the reader opens
// the file through the file system manager, reads it into the buffer and marks the handle done; the owner
// polls the handle once per frame and releases it. One loader per process, made on first use.
//
// A handle carries its buffer's size: the reader never writes past it. A file that does not fit is not
// read at all, and the handle's result is the size the file would have needed.
#pragma once

#include "Foundation/MXCriticalSection.h"
#include "Foundation/MXSemaphore.h"
#include "Foundation/MXThread.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

class MXDataSource;

inline constexpr uint32_t kTransferToEnd = 0xFFFFFFFF;

// Loading moved on: the reader finished the files it was given, or a loader thread handed its batch back.
// The threads that wait for either sleep on it instead of polling; a waiter of one event is not woken by the
// other. Any thread may notify; waiting returns at once when the count has moved past what the waiter last
// saw.
namespace MXLoadProgress
{
enum eLoadEvent : uint32_t
{
    LOAD_EVENT_READS = 0,
    LOAD_EVENT_HANDBACK = 1,
    LOAD_EVENT_COUNT = 2,
};
uint64_t GetCount(eLoadEvent event);
void Notify(eLoadEvent event);
// True when the count moved past `seen` within the time.
bool WaitPast(eLoadEvent event, uint64_t seen, std::chrono::microseconds limit);
} // namespace MXLoadProgress

class MXDataTransferHandle
{
public:
    virtual ~MXDataTransferHandle() = default;
    virtual void Setup(MXDataSource* source, void* buffer, uint64_t bufferSize, const char* path,
                       uint64_t offset, uint32_t length) = 0;
    virtual bool IsDone() const = 0;
    virtual void* GetBuffer() const = 0;
    // kTransferToEnd: up to the end of the file.
    virtual uint32_t GetLength() const = 0;
    virtual uint64_t GetOffset() const = 0;
    // The owner gives the handle back; the loader may recycle it once it is done.
    virtual void Release() = 0;
    virtual bool IsReleased() const = 0;
    virtual void MarkDone() = 0;
    virtual const std::string& GetPath() const = 0;
    virtual MXDataSource* GetDataSource() const = 0;
    // Bytes transferred; 0 when the file could not be opened; more than the buffer's size when the file did
    // not fit (nothing was read then).
    virtual int64_t GetResult() const = 0;
    virtual void SetResult(int64_t result) = 0;
    virtual uint64_t GetBufferSize() const = 0;
};

class MXDataTransferHandleImpl final : public MXDataTransferHandle
{
public:
    void Setup(MXDataSource* source, void* buffer, uint64_t bufferSize, const char* path, uint64_t offset,
               uint32_t length) override;
    bool IsDone() const override { return m_bDone.load(std::memory_order_acquire); }
    void* GetBuffer() const override { return m_pBuffer; }
    uint32_t GetLength() const override { return m_ulLength; }
    uint64_t GetOffset() const override { return m_uqOffset; }
    void Release() override { m_bReleased.store(true, std::memory_order_release); }
    bool IsReleased() const override { return m_bReleased.load(std::memory_order_acquire); }
    void MarkDone() override { m_bDone.store(true, std::memory_order_release); }
    const std::string& GetPath() const override { return m_strPath; }
    MXDataSource* GetDataSource() const override { return m_pDataSource; }
    int64_t GetResult() const override { return m_iResult; }
    void SetResult(int64_t result) override { m_iResult = result; }
    uint64_t GetBufferSize() const override { return m_uqBufferSize; }

private:
    void* m_pBuffer = nullptr;
    uint32_t m_ulLength = 0;
    uint64_t m_uqOffset = 0;
    std::string m_strPath;
    std::atomic<bool> m_bDone{false};
    std::atomic<bool> m_bReleased{true};
    MXDataSource* m_pDataSource = nullptr;
    int64_t m_iResult = 0;
    uint64_t m_uqBufferSize = 0;
};

// FIFO of handles; never allocates.
class MXTransferHandleQueue_Locked
{
public:
    static constexpr uint32_t kCapacity = 1024;

    // False when full.
    bool Push(MXDataTransferHandle* handle);
    // Null when empty.
    MXDataTransferHandle* Pop();
    uint32_t GetCount();

private:
    MXCriticalSection m_Lock;
    std::array<MXDataTransferHandle*, kCapacity> m_apHandles{};
    uint32_t m_ulFirst = 0;
    uint32_t m_ulCount = 0;
};

// One reader thread with its input and output queues.
class MXDataSource : public MXThread::Runnable
{
public:
    MXDataSource();
    ~MXDataSource() override;

    // Queues the handle and wakes the reader; false when the input queue is full. A null handle is fatal.
    bool PushTransferRequest(MXDataTransferHandle* handle);
    // The size of the file when this source can open it.
    virtual bool GetFileSize(int64_t& size, const char* path) = 0;

    void Start();
    // Ends the reader thread and waits for it.
    void Shutdown();

    MXTransferHandleQueue_Locked m_InputQueue;
    MXTransferHandleQueue_Locked m_OutputQueue;

protected:
    bool IsRunning() const { return m_bRunning.load(std::memory_order_acquire); }
    MXSemaphore m_WakeUp;

private:
    MXThread m_Thread;
    std::atomic<bool> m_bRunning{true};
    bool m_bStarted = false;
};

// Files reached through the file system manager.
class MXDataSource_HDD final : public MXDataSource
{
public:
    void Run() override;
    bool GetFileSize(int64_t& size, const char* path) override;
    // Reads one handle's range into its buffer (the reader thread's step).
    static void Transfer(MXDataTransferHandle& handle);
};

class MXBackgroundLoaderInterface
{
public:
    // Result codes of RequestDataTransfer.
    enum eTransferResult : int32_t
    {
        TRANSFER_QUEUED = 0,
        TRANSFER_QUEUE_FULL = 1,
        TRANSFER_NO_SOURCE = 2,
        TRANSFER_BUFFER_TOO_SMALL = 4,
    };

    // Makes the process's loader and starts its readers; a second call is fatal.
    static MXBackgroundLoaderInterface* DoOneTimeInit();
    // Null before DoOneTimeInit.
    static MXBackgroundLoaderInterface* GetInstance();

    virtual ~MXBackgroundLoaderInterface() = default;
    // Moves finished handles to the completed list; the handles' owner calls it before polling.
    virtual void Update() = 0;
    // handle: the caller's slot (null at first; a done handle is reused or recycled). sourceMask: bits of
    // the data-source slots to try. length: kTransferToEnd reads to the end of the file. skipCheck: no
    // source is asked for the file's size first.
    virtual int32_t RequestDataTransfer(MXDataTransferHandle** handle, uint32_t sourceMask, const char* path,
                                        void* buffer, uint64_t bufferSize, uint64_t offset, uint32_t length,
                                        bool skipCheck) = 0;
    virtual void Shutdown() = 0;
};

class MXBackgroundLoaderProcess final : public MXBackgroundLoaderInterface
{
public:
    MXBackgroundLoaderProcess();
    ~MXBackgroundLoaderProcess() override;

    void Update() override;
    int32_t RequestDataTransfer(MXDataTransferHandle** handle, uint32_t sourceMask, const char* path,
                                void* buffer, uint64_t bufferSize, uint64_t offset, uint32_t length,
                                bool skipCheck) override;
    void Shutdown() override;

    MXDataSource* GetDataSource(uint32_t slot) const { return m_apDataSources[slot].get(); }

private:
    std::array<std::unique_ptr<MXDataSource>, 3> m_apDataSources;
    std::list<MXDataTransferHandle*> m_apCompleted; // owned, in completion order
    MXCriticalSection m_Lock;
};
