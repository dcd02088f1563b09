// Engine threads: an MXThread runs one MXThread::Runnable on an operating-system thread with a chosen
// stack size and processor affinity. The name is kept in the object only; the system never sees it.
//
// Every failure of the system is fatal. A thread object must not be destroyed while its thread still
// runs: owners stop their runnable and Join first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// 1 on the main thread and on threads that libraries create, 0 on every thread started by MXThread.
extern thread_local uint8_t t_bOutsideMXThread;

class MXThread
{
public:
    class Runnable
    {
    public:
        virtual ~Runnable() = default;
        // The body: called once per start, returns when the work is done.
        virtual void Run() = 0;
    };

    static constexpr int32_t kDefaultStackSize = 0x40000;

    // affinityMask: processors 0-31 as bits, -1 for no pinning. stackSize: bytes, -1 for 0x40000.
    // name: may be null (kept as the empty string). Creates no thread yet.
    explicit MXThread(int32_t affinityMask = -1, int32_t stackSize = -1, const char* name = nullptr);
    virtual ~MXThread();
    MXThread(const MXThread&) = delete;
    MXThread& operator=(const MXThread&) = delete;

    // Runs the runnable on a new thread; a finished earlier run is waited for (without limit) first.
    void Start(Runnable* runnable);
    // Waits without limit for the current run to end and releases the thread; nothing when none runs.
    void Join();

    const std::string& GetName() const;
    int32_t GetAffinityMask() const;
    int32_t GetStackSize() const;

    // Stacks below this are raised to it: deep library calls and sanitizer frames need more than the
    // smallest requests (0x8000) give.
    static std::size_t GetMinimumStackSize();
    // The processors this process may run on (its affinity, not the machine's count); at least 1.
    static uint32_t GetUsableProcessorCount();

    struct tThreadRecord;

private:
    std::unique_ptr<tThreadRecord> m_pRecord;
};
