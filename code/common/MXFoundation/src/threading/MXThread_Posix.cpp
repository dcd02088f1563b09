#include "Foundation/MXThread.h"

#include "Foundation/MXError.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

thread_local uint8_t t_bOutsideMXThread = 1;

struct MXThread::tThreadRecord
{
    pthread_t m_Handle{};
    bool m_bHasHandle = false; // a thread was started and not yet joined
    std::atomic<Runnable*> m_pRunnable{nullptr};
    int32_t m_iAffinityMask = -1;
    int32_t m_iStackSize = kDefaultStackSize;
    uint8_t m_bStartFlag = 1;
    std::string m_strName;
};

namespace
{
#if defined(__SANITIZE_THREAD__)
// The race detector keeps its large per-thread state in the thread's TLS block, carved from the stack,
// and silently raises smaller stacks to that size plus 128 KiB.
constexpr std::size_t kStackFloor = 0x100000;
#elif defined(__SANITIZE_ADDRESS__)
// Instrumented frames carry red zones and run several times larger.
constexpr std::size_t kStackFloor = 0x40000;
#else
constexpr std::size_t kStackFloor = 0x10000;
#endif

void PinToProcessors(int32_t affinityMask)
{
    if (affinityMask == -1)
        return;
    // Widened without sign extension: bit 31 stays processor 31.
    const uint32_t mask = static_cast<uint32_t>(affinityMask);
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < 32; ++cpu)
    {
        if (mask & (1u << cpu))
            CPU_SET(cpu, &set);
    }
    // A mask naming no usable processor (EINVAL) leaves the thread unpinned, as intended.
    (void)pthread_setaffinity_np(pthread_self(), sizeof(set), &set);
}

void* ThreadEntry(void* argument)
{
    auto* record = static_cast<MXThread::tThreadRecord*>(argument);
    t_bOutsideMXThread = record->m_bStartFlag;
    PinToProcessors(record->m_iAffinityMask);
    record->m_pRunnable.load(std::memory_order_relaxed)->Run();
    std::atomic_thread_fence(std::memory_order_seq_cst);
    record->m_pRunnable.store(nullptr, std::memory_order_relaxed);
    return nullptr;
}

std::size_t PageRoundUp(std::size_t size)
{
    const long page = sysconf(_SC_PAGESIZE);
    const std::size_t pageSize = page > 0 ? static_cast<std::size_t>(page) : 4096;
    return (size + pageSize - 1) / pageSize * pageSize;
}
} // namespace

MXThread::MXThread(int32_t affinityMask, int32_t stackSize, const char* name)
    : m_pRecord(std::make_unique<tThreadRecord>())
{
    m_pRecord->m_iAffinityMask = affinityMask;
    m_pRecord->m_iStackSize = stackSize == -1 ? kDefaultStackSize : stackSize;
    m_pRecord->m_strName = name ? name : "";
}

MXThread::~MXThread()
{
    MXFatalErrorInDestructorScope scope;
    if (!m_pRecord->m_bHasHandle)
        return;
    const int result = pthread_tryjoin_np(m_pRecord->m_Handle, nullptr);
    if (result == EBUSY)
        MXFatal("Thread is still running!");
    m_pRecord->m_bHasHandle = false;
}

std::size_t MXThread::GetMinimumStackSize()
{
    const long systemMinimum = sysconf(_SC_THREAD_STACK_MIN);
    const std::size_t minimum =
        systemMinimum > 0 ? static_cast<std::size_t>(systemMinimum) : PTHREAD_STACK_MIN;
    return PageRoundUp(std::max(minimum, kStackFloor));
}

uint32_t MXThread::GetUsableProcessorCount()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return 1;
    return static_cast<uint32_t>(std::max(CPU_COUNT(&allowed), 1));
}

void MXThread::Start(Runnable* runnable)
{
    if (!runnable)
        MXFatal("No runnable thread specified");
    Join();

    // The sizes are unsigned to the system: a negative request is a huge one and fails below.
    const std::size_t requested = static_cast<uint32_t>(m_pRecord->m_iStackSize);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        MXFatal("CreateThread failed!");
    bool ok = true;
    if (requested != 0) // 0 asks for the system's default stack
        ok = pthread_attr_setstacksize(&attributes,
                                       PageRoundUp(std::max(requested, GetMinimumStackSize()))) == 0;

    // Everything the new thread reads is in place before it exists.
    m_pRecord->m_pRunnable.store(runnable, std::memory_order_relaxed);
    m_pRecord->m_bStartFlag = 0;
    ok = ok && pthread_create(&m_pRecord->m_Handle, &attributes, &ThreadEntry, m_pRecord.get()) == 0;
    pthread_attr_destroy(&attributes);
    if (!ok)
        MXFatal("CreateThread failed!");
    m_pRecord->m_bHasHandle = true;
}

void MXThread::Join()
{
    if (!m_pRecord->m_bHasHandle)
        return;
    pthread_join(m_pRecord->m_Handle, nullptr);
    m_pRecord->m_bHasHandle = false;
}

const std::string& MXThread::GetName() const
{
    return m_pRecord->m_strName;
}

int32_t MXThread::GetAffinityMask() const
{
    return m_pRecord->m_iAffinityMask;
}

int32_t MXThread::GetStackSize() const
{
    return m_pRecord->m_iStackSize;
}
