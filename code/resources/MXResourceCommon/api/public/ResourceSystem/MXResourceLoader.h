// The block loader: loads one part of one resource at a time, from a file (read into its buffer by the
// background loader) or from bytes in memory. Loading runs the resource's load phases: the initial and
// fill phases on the loader's own thread, the lockstep and final phases on the thread that steps it.
//
// States: 0 idle, 1 file transfer pending, 2 initial phase on the loader thread, 3 lockstep phase due,
// 4 fill phase on the loader thread, 5 final phase due, 6 finished, 7 quit. The stepping thread changes the
// state only while the loader thread waits for work; the loader thread touches only states 2 and 4.
#pragma once

#include "Foundation/MXSemaphore.h"
#include "Foundation/MXThread.h"
#include "IO/MXIOStream_Memory.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class MXBackgroundLoaderInterface;
class MXDataTransferHandle;
class MXResource;
class MXResourceCreationInterface;
class MXResourceBindingInterface;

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

    // Starts loading a part from a file (a path the file system manager finds). Fatal while busy.
    void LoadResource(MXResource* resource, int32_t part, const char* path, bool updateRawMembers);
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
    void HandleCreateThread();
    void HandleFillThread();
    int32_t RunPhase(int32_t phase, bool withBinder);
    void Finish();
    // Ends a load that found no data: the part's state becomes failed.
    void Fail();

    MXBackgroundLoaderInterface* m_pBackgroundLoader = nullptr;
    std::atomic<int32_t> m_iState{STATE_IDLE};
    int32_t m_iNextState = STATE_IDLE;
    std::unique_ptr<MXThread> m_pThread;
    std::unique_ptr<uint8_t[]> m_pBuffer;
    uint64_t m_uqBufferSize = 0;
    MXResourceCreationInterface* m_pCreation = nullptr;
    MXResource* m_pResource = nullptr;
    int32_t m_iPart = 0;
    uint8_t m_bUpdateRawMembers = 0;
    uint8_t m_bRawMembersDue = 0; // set by the initial phase, applied by Finish on the stepping thread
    int64_t m_iTransferredSize = 0;
    std::string m_strPath;
    MXDataTransferHandle* m_pTransferHandle = nullptr;
    std::unique_ptr<MXSemaphore> m_pWakeUp;
    std::unique_ptr<MXSemaphore> m_pDone;
    std::atomic<bool> m_bRun{true};
    MXIOStream_Memory m_DataStream;
    MXResourceBindingInterface* m_pBinding = nullptr;
    std::atomic<uint64_t> m_uqStepCount{0}; // read by other threads than the one stepping
};
