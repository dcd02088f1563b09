/*
 * Reads files on a thread per data source and hands the finished transfers back through a list of
 * completed handles. RequestDataTransfer checks the request, chooses a source, prepares a handle
 * and queues it; the source's thread reads the file, marks the handle done and puts it in its
 * output queue. Update must be called to move handles from there into the completed list, which
 * owns them and supplies released ones for new requests. MXLoadProgress keeps a counter per event,
 * so that other threads can sleep until more reads have finished.
 */
#include "BackgroundLoader/MXBackgroundLoader.h"

#include "FileManager/MXFileSystemInterface.h"
#include "Foundation/MXError.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace
{
// Set by the constructor of the loader and cleared by its destructor, so DoOneTimeInit only has to
// create the object.
MXBackgroundLoaderInterface* g_pBackgroundLoader = nullptr;

// Reads between two wake-ups of whoever waits for them, while more are queued.
constexpr uint32_t kReadsPerNotify = 16;

struct tLoadProgressEvent
{
    std::mutex m_Lock;
    std::condition_variable m_Moved;
    // Atomic so that GetCount can read it without the lock; changes are still made under the lock
    // for the sake of sleeping waiters.
    std::atomic<uint64_t> m_uqCount{0};
};
// Never destroyed: reader threads may still notify while the process's static objects go at exit.
tLoadProgressEvent& GetLoadProgressEvent(MXLoadProgress::eLoadEvent event)
{
    static tLoadProgressEvent* s_pEvents = new tLoadProgressEvent[MXLoadProgress::LOAD_EVENT_COUNT];
    return s_pEvents[event];
}
} // namespace

// Take the count before looking for finished work and pass it to WaitPast afterwards. If 7 was
// seen and a notification makes it 8 in between, WaitPast returns at once.
uint64_t MXLoadProgress::GetCount(eLoadEvent event)
{
    return GetLoadProgressEvent(event).m_uqCount.load(std::memory_order_acquire);
}

void MXLoadProgress::Notify(eLoadEvent event)
{
    tLoadProgressEvent& progress = GetLoadProgressEvent(event);
    {
        // Under the lock, so a waiter between its check and its sleep cannot miss the change.
        std::lock_guard<std::mutex> lock(progress.m_Lock);
        progress.m_uqCount.fetch_add(1, std::memory_order_acq_rel);
    }
    // Sent after the lock is given up, so a woken waiter does not run straight into a lock still
    // held here.
    progress.m_Moved.notify_all();
}

// Returns true once the count differs from the one seen, and false if the limit passes without a
// change. The condition is checked again after every wake-up, so a spurious one does not end the
// wait.
bool MXLoadProgress::WaitPast(eLoadEvent event, uint64_t seen, std::chrono::microseconds limit)
{
    tLoadProgressEvent& progress = GetLoadProgressEvent(event);
    std::unique_lock<std::mutex> lock(progress.m_Lock);
    return progress.m_Moved.wait_for(
        lock, limit, [&] { return progress.m_uqCount.load(std::memory_order_acquire) != seen; });
}

// --- Handles and queues -----------------------------------------------------------------------------------

void MXDataTransferHandleImpl::Setup(MXDataSource* source, void* buffer, uint64_t bufferSize,
                                     const char* path, uint64_t offset, uint32_t length)
{
    m_pDataSource = source;
    m_pBuffer = buffer;
    m_uqBufferSize = bufferSize;
    m_strPath = path;
    m_uqOffset = offset;
    m_ulLength = length;
    // A reused handle still carries the result and the released mark of its last transfer. Both
    // are reset before the handle is queued, as is the done flag, which RequestDataTransfer checks
    // to detect a transfer in progress.
    m_iResult = 0;
    m_bReleased.store(false, std::memory_order_release);
    m_bDone.store(false, std::memory_order_release);
}

// Returns false when the ring is full and leaves the handle with the caller.
bool MXTransferHandleQueue_Locked::Push(MXDataTransferHandle* handle)
{
    MXScopedLock lock(m_Lock);
    if (m_ulCount >= kCapacity)
        return false;
    // The index wraps: with the first entry in the last slot and a count of 1, the new handle goes
    // to slot 0.
    m_apHandles[(m_ulFirst + m_ulCount) % kCapacity] = handle;
    ++m_ulCount;
    return true;
}

// Null means empty, which Update uses as the end of its loop.
MXDataTransferHandle* MXTransferHandleQueue_Locked::Pop()
{
    MXScopedLock lock(m_Lock);
    if (m_ulCount == 0)
        return nullptr;
    MXDataTransferHandle* handle = m_apHandles[m_ulFirst];
    m_ulFirst = (m_ulFirst + 1) % kCapacity;
    --m_ulCount;
    return handle;
}

uint32_t MXTransferHandleQueue_Locked::GetCount()
{
    MXScopedLock lock(m_Lock);
    return m_ulCount;
}

// --- Data sources -----------------------------------------------------------------------------------------

MXDataSource::MXDataSource() : m_Thread(-1, 0x8000, "[MX:UNNNAMED]") {}

MXDataSource::~MXDataSource()
{
    Shutdown();
}

void MXDataSource::Start()
{
    m_bStarted = true;
    m_Thread.Start(this);
}

// The order matters: the flag is cleared first, then the signal gets the thread out of its wait so
// that it sees the flag, and only then is it joined. Without the signal, a thread with nothing to
// do would keep Join waiting. A second call returns at once.
void MXDataSource::Shutdown()
{
    if (!m_bStarted)
        return;
    m_bStarted = false;
    m_bRunning.store(false, std::memory_order_release);
    m_WakeUp.Signal();
    m_Thread.Join();
}

bool MXDataSource::PushTransferRequest(MXDataTransferHandle* handle)
{
    if (!handle)
        MXFatal("Passed a NULL pointer to the input queue");
    if (!m_InputQueue.Push(handle))
        return false;
    // Signalled after the push, so the woken thread finds the handle, and once per handle, because
    // Run takes one per wake-up.
    m_WakeUp.Signal();
    return true;
}

void MXDataSource_HDD::Run()
{
    uint32_t readsSinceNotify = 0;
    while (IsRunning())
    {
        m_WakeUp.Wait();
        MXDataTransferHandle* handle = m_InputQueue.Pop();
        // Happens when Shutdown wakes the thread with nothing queued; the loop then checks
        // IsRunning again.
        if (!handle)
            continue;
        Transfer(*handle);
        // Follows Transfer, which has set the result by now, and comes before the push, so a
        // handle taken from the output queue is already done.
        handle->MarkDone();
        // The output queue holds at most what the input queue held.
        m_OutputQueue.Push(handle);
        // Whoever waits for reads is woken once for a few files or for all it queued together, not once per
        // file: often enough to work on the first files while the rest are read.
        if (++readsSinceNotify == kReadsPerNotify || m_InputQueue.GetCount() == 0)
        {
            // With 20 reads queued at once, waiters are woken after the 16th and again after the
            // 20th, when the queue is empty.
            readsSinceNotify = 0;
            MXLoadProgress::Notify(MXLoadProgress::LOAD_EVENT_READS);
        }
    }
}

// Leaves its outcome in the handle: 0 if the file cannot be opened, otherwise the result of the
// read. A result larger than the buffer means that nothing was read.
void MXDataSource_HDD::Transfer(MXDataTransferHandle& handle)
{
    MXFileSystemInterface* files = MXFileSystemInterface::GetInstance();
    MXRefPtr<MXIOStream> stream =
        files ? files->OpenFile(handle.GetPath().c_str(), MXFileSystemInterface::FLAG_ALL) : nullptr;
    if (!stream)
    {
        handle.SetResult(0);
        return;
    }
    const int64_t size = stream->GetSize();
    const uint64_t offset = handle.GetOffset();
    if (offset)
        stream->Seek(offset);
    // For a read to the end, a file of 1000 bytes and an offset of 300 give 700; an offset at or
    // past the end gives 0. Only requests made with skipCheck arrive here with kTransferToEnd,
    // since the others have had it replaced by a real length.
    uint64_t count = handle.GetLength();
    if (handle.GetLength() == kTransferToEnd)
        count = size > 0 && static_cast<uint64_t>(size) > offset ? static_cast<uint64_t>(size) - offset : 0;
    if (count > handle.GetBufferSize())
        // Nothing is read: the owner sees the size it would have needed and refuses the file.
        handle.SetResult(static_cast<int64_t>(count));
    else
        handle.SetResult(count ? stream->Read(handle.GetBuffer(), count) : 0);
    stream->Close();
}

// Opens the file on the calling thread. When it returns false, size is left as it was.
bool MXDataSource_HDD::GetFileSize(int64_t& size, const char* path)
{
    MXFileSystemInterface* files = MXFileSystemInterface::GetInstance();
    MXRefPtr<MXIOStream> stream = files ? files->OpenFile(path, MXFileSystemInterface::FLAG_ALL) : nullptr;
    if (!stream)
        return false;
    size = stream->GetSize();
    stream->Close();
    return true;
}

// --- The loader -------------------------------------------------------------------------------------------

MXBackgroundLoaderInterface* MXBackgroundLoaderInterface::DoOneTimeInit()
{
    if (g_pBackgroundLoader)
        MXFatal("Background loader already initialized");
    return new MXBackgroundLoaderProcess;
}

MXBackgroundLoaderInterface* MXBackgroundLoaderInterface::GetInstance()
{
    return g_pBackgroundLoader;
}

MXBackgroundLoaderProcess::MXBackgroundLoaderProcess()
{
    g_pBackgroundLoader = this;
    // The position in this array is the bit in a request's source mask, so bit 0 selects this
    // source.
    m_apDataSources[0] = std::make_unique<MXDataSource_HDD>();
    for (std::unique_ptr<MXDataSource>& source : m_apDataSources)
        if (source)
            source->Start();
}

MXBackgroundLoaderProcess::~MXBackgroundLoaderProcess()
{
    // The threads are joined first, so none of them can still be using a handle that is deleted
    // next.
    Shutdown();
    for (MXDataTransferHandle* handle : m_apCompleted)
        delete handle;
    if (g_pBackgroundLoader == this)
        g_pBackgroundLoader = nullptr;
}

void MXBackgroundLoaderProcess::Update()
{
    for (std::unique_ptr<MXDataSource>& source : m_apDataSources)
    {
        if (!source)
            continue;
        while (MXDataTransferHandle* handle = source->m_OutputQueue.Pop())
        {
            // Taken per handle and only for the list, since the output queue has its own lock.
            MXScopedLock lock(m_Lock);
            m_apCompleted.push_back(handle);
        }
    }
}

// On entry *handle must be null or a handle from an earlier request. One that is done and has the
// same path is used again with its old source, without looking at the mask; any other is released
// and replaced. The buffer must stay valid until the handle is done, because the source's thread
// writes into it.
int32_t MXBackgroundLoaderProcess::RequestDataTransfer(MXDataTransferHandle** handle, uint32_t sourceMask,
                                                       const char* path, void* buffer, uint64_t bufferSize,
                                                       uint64_t offset, uint32_t length, bool skipCheck)
{
    if (!path)
        MXFatal("No filename specified!");
    if (!sourceMask)
        MXFatal("No source stream specified.");
    if (!buffer)
        MXFatal("Empty buffer specified");
    if (length != kTransferToEnd && bufferSize < length)
        return TRANSFER_BUFFER_TOO_SMALL;

    int64_t fileSize = 0;
    MXDataSource* source = nullptr;
    if (*handle)
    {
        if (!(*handle)->IsDone())
            MXFatal("Tried to re-use a transfer handle that is currently still in progress!");
        if ((*handle)->GetPath() == path && (*handle)->GetDataSource())
        {
            source = (*handle)->GetDataSource();
            // Kept by its owner: it leaves the completed list so that it is listed once when done again.
            MXScopedLock lock(m_Lock);
            m_apCompleted.remove(*handle);
        }
        else
        {
            (*handle)->Release();
            *handle = nullptr;
        }
    }
    if (!source)
    {
        // Takes the lowest slot whose bit is set and whose source can open the file, and notes the
        // file size on the way. With skipCheck the first source that matches the mask is taken
        // without opening anything.
        for (uint32_t slot = 0; slot < m_apDataSources.size() && !source; ++slot)
        {
            MXDataSource* candidate = m_apDataSources[slot].get();
            if ((sourceMask >> slot) & 1u && candidate &&
                (skipCheck || candidate->GetFileSize(fileSize, path)))
                source = candidate;
        }
        if (!source)
        {
            *handle = nullptr;
            return TRANSFER_NO_SOURCE;
        }
    }
    else if (!skipCheck && length == kTransferToEnd && !source->GetFileSize(fileSize, path))
        fileSize = 0;

    if (!skipCheck && length == kTransferToEnd)
    {
        const uint64_t rest = fileSize > 0 && static_cast<uint64_t>(fileSize) > offset
                                  ? static_cast<uint64_t>(fileSize) - offset
                                  : 0;
        if (bufferSize < rest)
            return TRANSFER_BUFFER_TOO_SMALL;
        // Kept one below kTransferToEnd, so that a very long rest is not mistaken for that marker.
        length = static_cast<uint32_t>(std::min<uint64_t>(rest, kTransferToEnd - 1));
    }

    if (!*handle)
    {
        MXScopedLock lock(m_Lock);
        for (auto it = m_apCompleted.begin(); it != m_apCompleted.end(); ++it)
        {
            // Both conditions are needed: the owner has given the handle up, and no thread is
            // still working on it.
            if ((*it)->IsReleased() && (*it)->IsDone())
            {
                *handle = *it;
                m_apCompleted.erase(it);
                break;
            }
        }
        if (!*handle)
        {
            *handle = new MXDataTransferHandleImpl;
            // Every handle ends in the completed list, which owns it.
        }
    }
    (*handle)->Setup(source, buffer, bufferSize, path, offset, length);
    if (source->PushTransferRequest(*handle))
        return TRANSFER_QUEUED;
    (*handle)->Release();
    (*handle)->MarkDone();
    {
        // The source never received this handle, so Update will not deliver it. It is listed here,
        // already released and done, and a later request can take it.
        MXScopedLock lock(m_Lock);
        m_apCompleted.push_back(*handle);
    }
    return TRANSFER_QUEUE_FULL;
}

// Stops the threads but keeps the completed handles, which the destructor deletes.
void MXBackgroundLoaderProcess::Shutdown()
{
    for (std::unique_ptr<MXDataSource>& source : m_apDataSources)
        if (source)
            source->Shutdown();
}
