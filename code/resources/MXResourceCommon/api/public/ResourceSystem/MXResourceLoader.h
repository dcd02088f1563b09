// The block loader: loads parts of resources from files (read by the background loader) or from bytes in
// memory. Loading runs the resource's load phases: the initial and fill phases on the loader's own thread,
// the lockstep and final phases on the thread that steps it.
//
// A loader with a thread takes a batch of parts at once: every file is queued with the reader together, and
// the loader thread runs the off-thread phases of the batch in one go before it hands the batch back, so a
// batch crosses threads once instead of once per part. Parts still finish one after the other in batch
// order on the stepping thread; a part that needs the stepping thread between its off-thread phases (the
// lockstep phase) stops the run there and the rest waits. Two parts of one resource never share a batch.
//
// States (of the part being finished): 0 idle, 1 file transfer pending, 2 initial phase on the loader
// thread, 3 lockstep phase due, 4 fill phase on the loader thread, 5 final phase due, 6 finished, 7 quit.
// The stepping thread touches the batch only while the loader thread waits for work.
#pragma once

#include "BackgroundLoader/MXBackgroundLoader.h"
#include "Foundation/MXPageBlock.h"
#include "Foundation/MXSemaphore.h"
#include "Foundation/MXThread.h"
#include "IO/MXIOStream_Memory.h"
#include "ResourceSystem/MXResourceSystemTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MXBackgroundLoaderInterface;
class MXDataTransferHandle;
class MXResource;
class MXResourceCreationInterface;
class MXResourceBindingInterface;
struct tLoadSlot;

class MXResourceLoader final : public MXThread::Runnable
{
public:
    enum eState : int32_t
    {
        STATE_IDLE = 0,
        STATE_TRANSFER = 1,
        STATE_INITIAL = 2,
        STATE_LOCKSTEP = 3,
        STATE_FILL = 4,
        STATE_FINAL = 5,
        STATE_FINISHED = 6,
        STATE_QUIT = 7,
    };

    // bufferSize: the largest file this loader takes. Without its own thread every phase runs on the
    // thread that loads from memory.
    MXResourceLoader(MXResourceCreationInterface* creation, MXResourceBindingInterface* binding,
                     uint64_t bufferSize, bool ownThread);
    // Stops the loader's thread.
    ~MXResourceLoader() override;
    MXResourceLoader(const MXResourceLoader&) = delete;
    MXResourceLoader& operator=(const MXResourceLoader&) = delete;

    // The most parts one batch takes: 1 without a thread of its own.
    static constexpr uint32_t kMaxBatch = 128;
    // Files after the first of a batch are read into a buffer of this size each; a larger one is handed
    // back and loads first in the next batch, with the whole buffer.
    static constexpr uint64_t kBatchSlotBytes = 128 * 1024;

    // Starts loading a part from a file (a path the file system manager finds). Fatal while busy.
    void LoadResource(MXResource* resource, int32_t part, const char* path, bool updateRawMembers);
    // Starts loading the parts in order: at most GetBatchCapacity() of them, each with its file path, no two
    // of one resource. Fatal while busy.
    void LoadResources(const std::vector<MXResourceRequest>& requests);
    uint32_t GetBatchCapacity() const { return m_ulSlotCapacity; }
    // Parts of the last batch that were not loaded (their file did not fit a batch buffer), in order; they
    // are still queued or loading. The owner queues them again ahead of everything else.
    std::vector<MXResourceRequest> TakeReturnedRequests();
    // True when the last Update left because the loader thread or a read still has the batch: the stepping
    // thread has nothing to do until the event tells that loading moved on.
    bool IsWaitingForOtherThreads(MXLoadProgress::eLoadEvent& event) const
    {
        event = m_eAwaited;
        return m_bWaiting;
    }
    // Loads the raw part from the caller's bytes, completely, before returning. Fatal while busy.
    void LoadResource(MXResource* resource, const void* bytes, uint64_t length);
    // Steps a load from a file; the stepping thread runs the lockstep and final phases here.
    void Update();
    void Run() override;

    bool IsBusy() const { return m_iState.load(std::memory_order_acquire) != STATE_IDLE; }
    int32_t GetState() const { return m_iState.load(std::memory_order_acquire); }
    // How often Update ran: shows that a caller does not spin on a read in progress.
    uint64_t GetStepCount() const { return m_uqStepCount.load(std::memory_order_relaxed); }
    // Ends the loader's thread: state 7, wake-up, join.
    void Stop();

private:
    void HandleCreateThread(tLoadSlot& slot);
    void HandleFillThread(tLoadSlot& slot);
    int32_t RunPhase(tLoadSlot& slot, int32_t phase, bool withBinder);
    // The off-thread phases of the batch from the run's slot on; stops at a lockstep phase, and without
    // waitForReads at a read not yet done.
    void RunBatch(bool waitForReads);
    // Takes a slot's finished read; false when it is not done and the caller does not wait.
    bool TakeTransfer(tLoadSlot& slot, uint32_t index, bool wait);
    void StartRun();
    void Finish(tLoadSlot& slot);
    // Ends a load that found no data: the part's state becomes failed.
    void Fail(tLoadSlot& slot);
    void EndBatch();
    void SetSlotState(int32_t state);

    MXBackgroundLoaderInterface* m_pBackgroundLoader = nullptr;
    std::atomic<int32_t> m_iState{STATE_IDLE};
    std::unique_ptr<MXThread> m_pThread;
    std::unique_ptr<uint8_t[]> m_pBuffer;
    uint64_t m_uqBufferSize = 0;
    // The buffers of a batch's later files, made with the first batch of more than one part. Huge pages: a
    // batch fills its slots from the first, and even small files touch several small pages of each, every
    // one a fault of its own.
    MXPageBlock m_BatchBuffer;
    MXResourceCreationInterface* m_pCreation = nullptr;
    std::unique_ptr<tLoadSlot[]> m_pSlots;
    uint32_t m_ulSlotCapacity = 1;
    uint32_t m_ulSlotCount = 0;  // parts of the current batch; 0 when idle
    uint32_t m_ulFinishSlot = 0; // the next part the stepping thread finishes
    uint32_t m_ulRunSlot = 0;    // where the next run of off-thread phases starts
    bool m_bRunOut = false;      // the loader thread has the batch
    bool m_bWaiting = false;
    MXLoadProgress::eLoadEvent m_eAwaited = MXLoadProgress::LOAD_EVENT_HANDBACK;
    std::vector<MXResourceRequest> m_aReturned;
    std::unique_ptr<MXSemaphore> m_pWakeUp;
    std::unique_ptr<MXSemaphore> m_pDone;
    std::atomic<bool> m_bRun{true};
    MXResourceBindingInterface* m_pBinding = nullptr;
    std::atomic<uint64_t> m_uqStepCount{0}; // read by other threads than the one stepping
};
