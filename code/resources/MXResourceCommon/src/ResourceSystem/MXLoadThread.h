// The start-up threads of the raw-cache load: the loader threads that load cache entries from memory,
// each through a loader of its own, and the resource updater that keeps stepping the resource system
// while the main thread finishes the raw phase. None of them polls: each waits on a signal when it has
// nothing to do. Also the thread that runs the device-free half of the start-up for StartInitialize.
#pragma once

#include "Foundation/MXSemaphore.h"
#include "Foundation/MXThread.h"
#include "ResourceSystem/MXQueue_LockFree.h"
#include "ResourceSystem/MXResourceSystemTypes.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

class MXResourceLoader;
class MXResourceSystem_Impl;

// What the cache reader shares with its loader threads for one load.
struct MXRawCacheFeed
{
    MXQueue_LockFree m_Queue;
    // One signal per pushed entry and one per thread when stopping.
    MXSemaphore m_Pushed;
    // Entries pushed and not yet loaded; the reader waits on m_Drained for it to reach 0.
    std::atomic<uint32_t> m_ulRemaining{0};
    std::atomic<bool> m_bStop{false};
    std::mutex m_DrainedLock;
    std::condition_variable m_Drained;

    void Push(void* entry);
    // Wakes every thread once more so each sees the stop flag.
    void Stop(uint32_t threadCount);
};

class MXLoadThreadBase : public MXThread::Runnable
{
public:
    ~MXLoadThreadBase() override = default;
};

class MXLoadThread final : public MXLoadThreadBase
{
public:
    // areaId: the memory area the thread allocates from, -1 for its default one.
    MXLoadThread(MXResourceSystem_Impl* system, std::unique_ptr<MXResourceLoader> loader,
                 MXRawCacheFeed* feed, uint32_t areaId);
    ~MXLoadThread() override;
    void Run() override;

private:
    MXResourceSystem_Impl* m_pSystem;
    std::unique_ptr<MXResourceLoader> m_pLoader;
    MXRawCacheFeed* m_pFeed;
    uint32_t m_ulAreaId;
};

class MXResourceUpdater final : public MXThread::Runnable
{
public:
    explicit MXResourceUpdater(MXResourceSystem_Impl* system) : m_pSystem(system) {}
    ~MXResourceUpdater() override = default;
    void Run() override;
    // New work: an Update is due now rather than at the next timed look.
    void Wake();
    // Ends Run at its next wake-up (at once when it waits).
    void Stop();

private:
    MXResourceSystem_Impl* m_pSystem;
    std::mutex m_Lock;
    std::condition_variable m_Wake;
    bool m_bStop = false;
    bool m_bWoken = false;
};

// The first half of the resource system's start-up, for StartInitialize.
class MXResourceStartupRun final : public MXThread::Runnable
{
public:
    MXResourceStartupRun(MXResourceSystem_Impl* system, const MXResourceInitOptions& options)
        : m_pSystem(system), m_Options(options)
    {
    }
    void Run() override;
    const MXResourceInitOptions& GetOptions() const { return m_Options; }

private:
    MXResourceSystem_Impl* m_pSystem;
    MXResourceInitOptions m_Options;
};
