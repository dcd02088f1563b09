/*
 * Runs the thread, critical section and semaphore classes against the real operating system,
 * reading affinity and stack size back from inside the started thread. Each thread body is a
 * lambda wrapped in one runnable type and passed to Start by pointer, so the wrapper must outlive
 * the run. Join, semaphores and atomics order the checks after the thread's writes. Fatal paths,
 * and destructors that must stay silent, run in EXPECT_EXIT children, which are judged by exit
 * code and standard error.
 */
#include "FatalSetting.h"
#include "Foundation/MXCriticalSection.h"
#include "Foundation/MXError.h"
#include "Foundation/MXSemaphore.h"
#include "Foundation/MXThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
// Holds the callable by value, but the lambdas passed in capture by reference, so the locals they
// use must live until the thread has ended.
class MXTestRunnable : public MXThread::Runnable
{
public:
    explicit MXTestRunnable(std::function<void()> body) : m_Body(std::move(body)) {}
    void Run() override { m_Body(); }

private:
    std::function<void()> m_Body;
};

// Prints what reaches the log to standard error, where a death test can match it.
class MXStderrLogListener : public MXLogListener
{
public:
    void OnLog(const char* channel, uint32_t level, const char* message) override
    {
        std::fprintf(stderr, "log[%s,%u]: %s\n", channel, level, message);
    }
};

// Changes log state outside the test's own objects, so it belongs in a death-test child, where the
// change ends with the process.
void InstallStderrLog()
{
    MXGetLogContainer()->m_apInterfaces.clear();
    auto* log = new MXLogInterface_Default;
    MXInstallDefaultLogInterface(log);
    log->AddListener(new MXStderrLogListener);
}

// Pid 0 means the calling thread. A new thread inherits its creator's mask, so this is also the
// set an unpinned thread must see.
cpu_set_t ProcessProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof(set), &set);
    return set;
}

// Finds a processor the process may really use, as processor 0 can be excluded from its mask. With
// 2 and 3 allowed the answer is 2; an empty set gives -1.
int FirstProcessor(const cpu_set_t& set)
{
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            return cpu;
    return -1;
}
} // namespace

// --- Threads -------------------------------------------------------------------------------------------

TEST(Thread, RunsItsRunnableWithTheGivenAffinityStackAndName)
{
    const cpu_set_t all = ProcessProcessors();
    const int first = FirstProcessor(all);
    ASSERT_GE(first, 0);
    cpu_set_t onlyFirst;
    CPU_ZERO(&onlyFirst);
    CPU_SET(first, &onlyFirst);

    // The first three fields go to the constructor; the others are what the object must report and
    // the processors the running thread must see.
    struct tCase
    {
        int32_t m_iAffinity;
        int32_t m_iStackSize;
        const char* m_szName;
        int32_t m_iStoredStackSize;
        const char* m_szStoredName;
        const cpu_set_t* m_pExpectedProcessors;
    };
    // A stack size of -1 is stored as 0x40000 and a null name as an empty string, while an
    // affinity of -1 leaves the thread unpinned. Otherwise bit n of the mask stands for processor
    // n: with first == 2 the mask is 4. Processor 31 falls on the sign bit, hence INT32_MIN.
    std::vector<tCase> cases = {
        {-1, -1, nullptr, 0x40000, "", &all},
        {first < 31 ? int32_t(1) << first : INT32_MIN, 0x100000, "[UNNAMED]", 0x100000, "[UNNAMED]",
         &onlyFirst},
        {-1, 102400, "[MX:UNNNAMED]", 102400, "[MX:UNNNAMED]", &all},
        {-1, 0x8000, "MX_LOADER(0)", 0x8000, "MX_LOADER(0)", &all}, // raised to the minimum
        {0, -1, "empty mask", 0x40000, "empty mask", &all},         // refused by the system: unpinned
    };
    // Processor 31 as the sign bit: widened to 0x80000000, never to the upper 32 processors.
    if (!CPU_ISSET(31, &all))
        cases.push_back({INT32_MIN, -1, "bit 31", 0x40000, "bit 31", &all});

    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_iStoredStackSize);
        SCOPED_TRACE(c.m_szStoredName);
        MXThread thread(c.m_iAffinity, c.m_iStackSize, c.m_szName);
        EXPECT_EQ(thread.GetStackSize(), c.m_iStoredStackSize);
        EXPECT_EQ(thread.GetName(), c.m_szStoredName);
        EXPECT_EQ(thread.GetAffinityMask(), c.m_iAffinity);

        bool ran = false;
        // Starts at the value of a foreign thread, so the later check for 0 passes only if the
        // body really wrote it.
        uint8_t origin = 1;
        cpu_set_t seen;
        std::size_t stack = 0;
        MXTestRunnable body(
            [&]
            {
                ran = true;
                origin = t_bOutsideMXThread;
                CPU_ZERO(&seen);
                sched_getaffinity(0, sizeof(seen), &seen);
                pthread_attr_t attributes;
                // Asks the C library for the stack the thread really got, not the one requested.
                // The attribute object filled here must be destroyed afterwards.
                pthread_getattr_np(pthread_self(), &attributes);
                pthread_attr_getstacksize(&attributes, &stack);
                pthread_attr_destroy(&attributes);
            });
        thread.Start(&body);
        // The captured locals are plain variables; Join makes the thread's writes to them visible
        // to the checks below.
        thread.Join();

        EXPECT_TRUE(ran);
        EXPECT_EQ(origin, 0);
        EXPECT_TRUE(CPU_EQUAL(&seen, c.m_pExpectedProcessors));
        // The object keeps the requested size even when the system needs more: for 0x8000
        // GetStackSize still answers 0x8000, while the real stack is measured against the larger
        // of that and the minimum.
        const std::size_t expected = std::max<std::size_t>(static_cast<std::size_t>(c.m_iStoredStackSize),
                                                           MXThread::GetMinimumStackSize());
        EXPECT_GE(stack, expected);
        // The C library may hand out a cached stack of up to four times the size; never its 8 MiB default.
        EXPECT_LE(stack, 4 * expected);
    }
}

TEST(Thread, OriginFlagTellsEngineThreadsFromOthers)
{
    EXPECT_EQ(t_bOutsideMXThread, 1);
    uint8_t library = 0;
    // A std::thread never passes through MXThread, so it must read the same 1 as the main thread.
    std::thread([&] { library = t_bOutsideMXThread; }).join();
    EXPECT_EQ(library, 1);

    // The same object started again still marks its thread.
    MXThread thread;
    std::vector<uint8_t> seen;
    MXTestRunnable body([&] { seen.push_back(t_bOutsideMXThread); });
    thread.Start(&body);
    // Start waits for the earlier run, so the two push_back calls on this unguarded vector cannot
    // overlap.
    thread.Start(&body);
    thread.Join();
    EXPECT_EQ(seen, (std::vector<uint8_t>{0, 0}));
}

TEST(Thread, StartingAgainWaitsForTheEarlierRun)
{
    MXThread thread(-1, -1, "restart");
    MXSemaphore release;
    std::atomic<bool> firstEnded{false};
    bool firstEndedWhenSecondBegan = false;
    MXTestRunnable first(
        [&]
        {
            release.Wait();
            firstEnded = true;
        });
    MXTestRunnable second([&] { firstEndedWhenSecondBegan = firstEnded; });

    thread.Start(&first);
    // Must come before the second Start: that call waits for the first run, which would itself
    // wait for this signal forever.
    release.Signal();
    thread.Start(&second); // the first run is most likely still waking up here
    // Checked before Join, so it shows that Start itself waited for the first body and did not
    // leave that to the caller.
    EXPECT_TRUE(firstEnded);
    thread.Join();
    EXPECT_TRUE(firstEndedWhenSecondBegan);
}

// True once the system thread with this id has ended (it is gone from the process's task list).
bool WaitUntilSystemThreadEnded(pid_t tid)
{
    const std::string task = "/proc/self/task/" + std::to_string(tid);
    // The limit turns a thread that never ends into a false result instead of an endless loop; the
    // callers then leave the child with code 2, which fails the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (access(task.c_str(), F_OK) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        sched_yield();
    }
    return true;
}

using ThreadDestructionDeathTest = ::testing::Test;

TEST(ThreadDestructionDeathTest, IdleAndFinishedObjectsAreDestroyedQuietly)
{
    // In a child that must end normally and silently: a wrong "still running" report would end it with
    // 255 and the text.
    EXPECT_EXIT(
        {
            delete new MXThread; // never started

            // Finished but never joined: the destructor itself must see that the thread has ended.
            auto* finished = new MXThread;
            std::atomic<pid_t> tid{0};
            MXSemaphore ran;
            MXTestRunnable body(
                [&]
                {
                    // The id is stored before the signal, so ran.Wait() returns with the id of the
                    // current run in place. The thread may still be winding down at that point,
                    // which is why the task list is polled as well.
                    tid = gettid();
                    ran.Signal();
                });
            finished->Start(&body);
            ran.Wait();
            if (!WaitUntilSystemThreadEnded(tid))
                std::_Exit(2);
            delete finished;

            // Started again after a joined run, then destroyed once the second run ended too.
            auto* reused = new MXThread;
            reused->Start(&body);
            ran.Wait();
            reused->Join();
            reused->Start(&body);
            ran.Wait();
            if (!WaitUntilSystemThreadEnded(tid))
                std::_Exit(2);
            delete reused;
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "^$");
}

using ThreadDeathTest = ::testing::Test;

TEST(ThreadDeathTest, DestroyingARunningThreadIsFatal)
{
    // EXPECT_EXIT matches standard error only, so dup2(2, 1) sends standard output there too. The
    // body waits on a semaphore that nobody signals, which keeps the thread running when the
    // delete comes.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            InstallStderrLog();
            MXSemaphore never;
            MXTestRunnable body([&] { never.Wait(); });
            auto* thread = new MXThread;
            thread->Start(&body);
            delete thread;
        },
        ::testing::ExitedWithCode(255),
        "log\\[Default,4\\]: MXFoundation/src/threading/MXThread_Posix::MXThread::~MXThread\\([0-9]+\\)\n\t"
        "Thread is still running!");
}

TEST(ThreadDeathTest, StartingWithoutRunnableIsFatal)
{
    // The pattern may match anywhere in the child's output, so text around the message does not
    // matter, unlike the "^$" tests, which demand no output at all.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            MXThread thread;
            thread.Start(nullptr);
        },
        ::testing::ExitedWithCode(255), "No runnable thread specified");
}

TEST(ThreadDeathTest, FatalErrorsOfDestructorsEndTheProcessWithTheExceptionSettingOn)
{
    // An exception cannot leave these destructors: the report must still end the process, not terminate.
    MX_EXPECT_FATAL_EXIT_DESPITE_SETTING(
        {
            MXSemaphore never;
            MXTestRunnable body([&] { never.Wait(); });
            auto* thread = new MXThread;
            thread->Start(&body);
            delete thread;
        },
        "Default::.*MXThread::~MXThread\\([0-9]+\\)\n\tThread is still running!");
    MX_EXPECT_FATAL_EXIT_DESPITE_SETTING(
        {
            auto* lock = new MXCriticalSection;
            MXSemaphore held;
            MXSemaphore never;
            MXTestRunnable holder(
                [&]
                {
                    // Entering before the signal guarantees that held.Wait() returns with the
                    // section already owned by the other thread. Without this handshake the delete
                    // could run first and find the section free.
                    lock->Enter();
                    held.Signal();
                    never.Wait();
                });
            MXThread thread;
            thread.Start(&holder);
            held.Wait();
            delete lock;
        },
        "Default::.*\n\tCannot delete MXCriticalSection which is in use!");
}

// --- Critical sections ---------------------------------------------------------------------------------

TEST(CriticalSection, OwnerReentersAndOthersWaitForTheLastLeave)
{
    MXCriticalSection lock;
    MXThread other;
    // Asks from a second thread, because the owner could always enter again. TryEnter keeps a
    // refused probe from hanging the Join, and a successful probe leaves at once, so the section
    // is unchanged for the next check.
    auto otherCanEnter = [&]
    {
        bool entered = false;
        MXTestRunnable probe(
            [&]
            {
                entered = lock.TryEnter();
                if (entered)
                    lock.Leave();
            });
        other.Start(&probe);
        other.Join();
        return entered;
    };

    {
        // Entry depth through this block: outer makes it 1, inner 2, TryEnter 3, and Leave takes
        // it back to 2. The end of the inner scope leaves 1, which must still shut the other
        // thread out; only the end of the outer scope reaches 0.
        MXScopedLock outer(lock);
        {
            MXScopedLock inner(lock); // would deadlock on a plain mutex
            EXPECT_TRUE(lock.TryEnter());
            // Gives back the TryEnter by hand, since the scoped locks undo only their own entries.
            lock.Leave();
            EXPECT_FALSE(otherCanEnter());
        }
        EXPECT_FALSE(otherCanEnter());
    }
    EXPECT_TRUE(otherCanEnter());
}

using CriticalSectionDeathTest = ::testing::Test;

TEST(CriticalSectionDeathTest, HolderMayDestroyIt)
{
    // In a child that must end normally and silently: a wrong "in use" report would end it with 255.
    EXPECT_EXIT(
        {
            for (int entries : {0, 1, 3})
            {
                // Covers a free section, one held once and one held at depth 3. There is
                // deliberately no Leave before the delete: the deleting thread is itself the
                // holder, which is allowed.
                auto* lock = new MXCriticalSection;
                for (int i = 0; i < entries; ++i)
                    lock->Enter();
                delete lock;
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "^$");
}

TEST(CriticalSectionDeathTest, DestroyingOneHeldByAnotherThreadIsFatal)
{
    EXPECT_EXIT(
        {
            dup2(2, 1);
            auto* lock = new MXCriticalSection;
            MXSemaphore held;
            MXSemaphore never;
            MXTestRunnable holder(
                [&]
                {
                    lock->Enter();
                    held.Signal();
                    // Keeps the owner alive and inside the section while the main thread deletes
                    // it.
                    never.Wait();
                });
            MXThread thread;
            thread.Start(&holder);
            held.Wait();
            delete lock;
        },
        ::testing::ExitedWithCode(255), "Cannot delete MXCriticalSection which is in use!");
}

// --- Semaphores ----------------------------------------------------------------------------------------

TEST(Semaphore, SignalsAccumulateOnePerWait)
{
    MXSemaphore semaphore;
    // A new semaphore starts at zero. Three signals raise the count to 3, three TryWait calls take
    // it back to 0, and the next one must fail again.
    EXPECT_FALSE(semaphore.TryWait());
    for (int i = 0; i < 3; ++i)
        semaphore.Signal();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(semaphore.TryWait()) << i;
    EXPECT_FALSE(semaphore.TryWait());
}

TEST(Semaphore, WakesAWaitingThreadOncePerSignal)
{
    MXSemaphore wake;
    MXSemaphore woken;
    std::atomic<int> wakeUps{0};
    MXTestRunnable sleeper(
        [&]
        {
            for (int i = 0; i < 3; ++i)
            {
                wake.Wait();
                // Counted before woken is signalled, so the main thread cannot wake and read the
                // old number.
                ++wakeUps;
                woken.Signal();
            }
        });
    MXThread thread;
    thread.Start(&sleeper);
    for (int i = 1; i <= 3; ++i)
    {
        wake.Signal();
        woken.Wait();
        // The exact comparison holds because both sides move in lockstep: after reporting wake-up
        // i, the sleeper cannot count again until the next wake.Signal().
        EXPECT_EQ(wakeUps, i);
    }
    thread.Join();
    // Three signals met three waits, so no count may be left over.
    EXPECT_FALSE(wake.TryWait());
}
