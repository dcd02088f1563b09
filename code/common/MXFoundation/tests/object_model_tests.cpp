/*
 * Exercises reference counting, fatal errors, logging, and the process-shared cells and singletons
 * through their public calls. Leaks and early frees show up in a process-wide count of live test
 * objects, which has to be back at zero whenever a counting test ends. Error settings and log
 * interfaces are process-wide too, so a test that alters them in the test process puts them back.
 * Cases that end the process, or that empty the log container, run inside EXPECT_EXIT, where a
 * child process takes the damage and the parent judges its exit code and error output.
 */
#include "FatalSetting.h"
#include "Foundation/MXAutoSingleton_ProcessShared.h"
#include "Foundation/MXError.h"
#include "Foundation/MXTypedObject.h"
#include "TestLog.h"
#include "TypeManager/MXObjectFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unistd.h>

namespace
{
// Shared by the reference counting tests, so an object leaked in one of them also fails the later
// checks for 0. Atomic because the last reference to an object may be dropped on any thread.
std::atomic<int> g_iLiveCounted{0};

class MXTestCounted : public MXRefCounter
{
public:
    MXTestCounted() { ++g_iLiveCounted; }
    ~MXTestCounted() override { --g_iLiveCounted; }
};
} // namespace

// --- Reference counting --------------------------------------------------------------------------------

TEST(RefCounting, HolderLifecycle)
{
    // A new object starts at count 0, and the first holder raises it to 1. The raw pointer stays
    // usable for the checks below only while a holder is alive.
    auto* object = new MXTestCounted;
    EXPECT_EQ(object->GetRefCount(), 0);
    {
        MXRefPtr<MXTestCounted> a(object);
        MXRefPtr<MXTestCounted> b = a;
        EXPECT_EQ(object->GetRefCount(), 2);
        a = a;      // self-assignment keeps it alive
        b = object; // assigning what it already holds, too
        EXPECT_EQ(object->GetRefCount(), 2);
        // Drops the count from 2 to 1, so the object must survive on b alone; the end of the scope
        // then releases b and destroys it.
        a.reset();
        EXPECT_EQ(g_iLiveCounted, 1);
    }
    EXPECT_EQ(g_iLiveCounted, 0);

    delete new MXTestCounted; // never held: count 0 passes the destructor check
    EXPECT_EQ(g_iLiveCounted, 0);
}

// Pins the order inside an assignment: the holder must store the new pointer before it releases
// the old object, because that object's destructor may look back at the holder. If the release
// came first, the destructor would read the address of the object being destroyed instead of the
// replacement.
TEST(RefCounting, DestructorSeesNewHolderValue)
{
    struct MXObserver : MXRefCounter
    {
        MXRefPtr<MXObserver>* m_pHolder = nullptr;
        MXObserver* m_pSeen = reinterpret_cast<MXObserver*>(1);
        MXObserver** m_ppReport = nullptr;
        // Follows both pointers without a check, so they must be set on an object before its last
        // reference goes.
        ~MXObserver() override { *m_ppReport = m_pHolder->get(); }
    };
    // Starts at an address that is neither null nor a real object, so a destructor that never ran
    // cannot pass for one that saw the replacement.
    MXObserver* seen = reinterpret_cast<MXObserver*>(1);
    MXRefPtr<MXObserver> holder(new MXObserver);
    holder->m_pHolder = &holder;
    holder->m_ppReport = &seen;
    auto* replacement = new MXObserver;
    replacement->m_ppReport = &seen;
    replacement->m_pHolder = &holder;
    holder = replacement;
    EXPECT_EQ(seen, replacement);
    MXObserver* last = nullptr;
    holder->m_ppReport = &last;
    holder.reset();
    EXPECT_EQ(last, nullptr);
}

// The pool's holders are merely read while the threads run, and each thread writes to holders of
// its own. What the threads contend for is the reference counts inside the eight shared objects.
TEST(RefCounting, ConcurrentReassignmentNeitherLeaksNorDoubleFrees)
{
    constexpr int kObjects = 8;
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    {
        std::vector<MXRefPtr<MXTestCounted>> pool;
        for (int i = 0; i < kObjects; ++i)
            pool.emplace_back(new MXTestCounted);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back(
                [&pool, t]
                {
                    MXRefPtr<MXTestCounted> mine[3];
                    for (int r = 0; r < kRounds; ++r)
                    {
                        // The step of 7 modulo 8 walks the pool backwards, and t shifts the start:
                        // thread 0 takes objects 0, 7, 6 and so on, thread 1 takes 1, 0, 7.
                        mine[r % 3] = pool[(r * 7 + t) % kObjects];
                        MXRefPtr<MXTestCounted> copy = mine[(r + 1) % 3];
                        // Slot (r + 2) % 3 is the one filled in the round before, so this move
                        // drops that round's reference. In round 4, for example, slot 1 is filled
                        // and slot 0, filled in round 3, is overwritten.
                        mine[(r + 2) % 3] = std::move(copy);
                    }
                });
        }
        // Joining must come before the counts are read: a thread's three holders die when its
        // lambda returns, which leaves the pool's single reference on each object.
        for (auto& thread : threads)
            thread.join();
        for (const auto& object : pool)
            EXPECT_EQ(object->GetRefCount(), 1);
    }
    EXPECT_EQ(g_iLiveCounted, 0);
}

using RefCountingDeathTest = ::testing::Test;

// EXPECT_EXIT matches standard error alone, so the children first point standard output at it with
// dup2; the message is then found whichever of the two it was written to.
TEST(RefCountingDeathTest, MisuseIsFatal)
{
    EXPECT_EXIT(
        {
            dup2(2, 1);
            auto* object = new MXTestCounted;
            object->AddRef();
            delete object;
        },
        ::testing::ExitedWithCode(255), "Reference count was not null when destroyed!");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            MXTestCounted object;
            object.Release();
        },
        ::testing::ExitedWithCode(255),
        "Tried to release reference on object without any active references!");
    // The destructor of every counted object stays non-throwing; its fatal error still ends the process.
    MX_EXPECT_FATAL_EXIT_DESPITE_SETTING(
        {
            auto* object = new MXTestCounted;
            object->AddRef();
            delete object;
        },
        "Default::.*\n\tReference count was not null when destroyed!");
}

// --- Fatal errors and logging --------------------------------------------------------------------------

constexpr int kTestFatalLine = __LINE__ + 3;
// The constant above adds 3 to its own position, which lands on the MXFatal call. Keep that
// distance when editing here, or the location expected by the next test no longer matches.
[[noreturn]] void RaiseTestFatal(int value)
{
    MXFatal("Broken invariant %d", value);
}

TEST(FatalErrorDeathTest, PrintsLocatedTextAndExitsWithoutDialog)
{
    // No presenter is installed in tests: the box text goes to standard error and nothing waits.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            RaiseTestFatal(42);
        },
        ::testing::ExitedWithCode(255),
        "Fatal error!(.|\n)*Default::MXFoundation/tests/object_model_tests::RaiseTestFatal\\(" +
            std::to_string(kTestFatalLine) + "\\)\n\tBroken invariant 42");
}

TEST(FatalError, ExceptionFlagThrowsWithTheText)
{
    tGlobals* globals = MXGetErrorGlobals();
    ASSERT_NE(globals, nullptr);
    // The settings are process-wide, so the whole struct is copied and written back after the
    // catch; otherwise later tests would run with exceptions switched on.
    const tGlobals saved = *globals;
    globals->m_bShowMessageBox = 0;
    globals->m_bRaiseException = 1;
    // Has to exist before the fatal call, since the message is expected to be logged as well as
    // thrown.
    MXTestLogInterface log;
    try
    {
        MXFatalOn("Audio", "device %s lost", "hw:0");
        ADD_FAILURE() << "the fatal path returned";
    }
    catch (const MXFatalErrorException& e)
    {
        EXPECT_EQ(e.GetCode(), 0xEFFFFFFFu);
        // Searches instead of comparing, because the text carries a header before the line break
        // and tab.
        EXPECT_NE(std::string(e.GetText()).find("\n\tdevice hw:0 lost"), std::string::npos);
    }
    *globals = saved;
    ASSERT_EQ(log.m_aMessages.size(), 1u);
    EXPECT_EQ(log.m_aMessages[0].m_strChannel, "Audio");
    EXPECT_EQ(log.m_aMessages[0].m_ulLevel, MX_LOG_FATAL);
}

TEST(Logging, LongWarningReachesEveryInterfaceWhole)
{
    MXTestLogInterface first;
    MXTestLogInterface second;
    // Well past the 511 characters that MXMessageText is expected to hold without the heap, so a
    // cut at a fixed buffer would lose the "|end" marker.
    const std::string body(2000, 'x');
    MXWarning("%s|end", body.c_str());
    for (MXTestLogInterface* log : {&first, &second})
    {
        ASSERT_EQ(log->m_aMessages.size(), 1u);
        const tLoggedMessage& message = log->m_aMessages[0];
        EXPECT_EQ(message.m_ulLevel, MX_LOG_WARNING);
        EXPECT_EQ(message.m_strChannel, "Default");
        EXPECT_NE(message.m_strText.find("\n\t" + body + "|end"), std::string::npos);
    }
}

TEST(Logging, DefaultInterfaceAsksListenersWhetherTheyAreTheSame)
{
    // Listeners with a key: one that says it is the same as another with the key is that listener, even
    // at another address; one that never says so is added every time, even at the same address.
    struct MXKeyedListener : MXLogListener
    {
        explicit MXKeyedListener(int key) : m_iKey(key) {}
        int m_iKey;
        int m_iCalls = 0;
        void OnLog(const char*, uint32_t, const char*) override { ++m_iCalls; }
        bool IsSameListener(const MXLogListener* other) const override
        {
            const auto* keyed = dynamic_cast<const MXKeyedListener*>(other);
            // A negative key makes a listener unequal to everything, itself included. The cast
            // yields null for a null or foreign listener, so neither is dereferenced.
            return m_iKey >= 0 && keyed && keyed->m_iKey == m_iKey;
        }
    };
    MXLogInterface_Default log;
    MXKeyedListener first(1), twin(1), other(2), loner(-1);
    log.AddListener(&first);
    log.AddListener(&twin); // the same as first: not added
    log.AddListener(nullptr, &other);
    log.AddListener(&loner);
    log.AddListener(&loner); // never the same, not even as itself: added again
    EXPECT_EQ(log.GetListeners(), (std::vector<MXLogListener*>{&first, &other, &loner, &loner}));
    log.Log("Default", 0, "hello");
    EXPECT_EQ(first.m_iCalls, 1);
    EXPECT_EQ(twin.m_iCalls, 0);
    EXPECT_EQ(loner.m_iCalls, 2);

    // Removal goes by address only, first entry first, keeping the order of the rest.
    log.RemoveListener(&twin);
    // Neither call may change the list: twin equals first by key but its address was never added,
    // and null matches no entry.
    log.RemoveListener(static_cast<MXLogListener*>(nullptr));
    EXPECT_EQ(log.GetListeners(), (std::vector<MXLogListener*>{&first, &other, &loner, &loner}));
    // One call takes out one of the two loner entries, so the next log reaches it once and brings
    // its total from 2 to 3.
    log.RemoveListener(&loner);
    log.RemoveListener(nullptr, &first);
    EXPECT_EQ(log.GetListeners(), (std::vector<MXLogListener*>{&other, &loner}));
    log.Log("Default", 0, "again");
    EXPECT_EQ(first.m_iCalls, 1);
    EXPECT_EQ(other.m_iCalls, 2);
    EXPECT_EQ(loner.m_iCalls, 3);
}

// The list is emptied first so that the size counts just what the two installs add. The result
// travels as the exit code, 0 for exactly one default interface, because the parent cannot see the
// child's variables.
TEST(LoggingDeathTest, DefaultInterfaceIsInstalledOnce)
{
    // In a child: installing changes the process-wide container.
    EXPECT_EXIT(
        {
            auto& list = MXGetLogContainer()->m_apInterfaces;
            list.clear();
            MXInstallDefaultLogInterface();
            MXInstallDefaultLogInterface();
            std::exit(list.size() == 1 && dynamic_cast<MXLogInterface_Default*>(list[0]) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Logging, MessageTextGrowsOnTheHeapOnlyWhenNeeded)
{
    MXMessageText text;
    text.Format("%s", std::string(511, 'a').c_str());
    EXPECT_FALSE(text.IsOnHeap());
    EXPECT_EQ(text.size(), 511u);
    // Reuses the same object: the size must be 900000, not 900511, so Format replaces the earlier
    // text and does not append.
    text.Format("%s", std::string(900000, 'b').c_str());
    EXPECT_TRUE(text.IsOnHeap());
    EXPECT_EQ(text.size(), 900000u);
}

TEST(Logging, LocationNames)
{
    struct tCase
    {
        const char* m_szIn;
        const char* m_szOut;
    };
    // The first two folders from "code" on are dropped, even behind a relative prefix, and so is
    // the extension; a path without "code" loses its extension alone.
    const tCase files[] = {
        {"code/common/MXFoundation/src/MessageSystem/MXMessageSystem.cpp",
         "MXFoundation/src/MessageSystem/MXMessageSystem"},
        {"code/common/MXFoundation/api/public/Foundation/MXRefCounter.h",
         "MXFoundation/api/public/Foundation/MXRefCounter"},
        {"main/main.cpp", "main/main"},
        {"../../code/engine/MXFramework/src/Framework/MXFrameworkImpl.cpp",
         "MXFramework/src/Framework/MXFrameworkImpl"},
    };
    for (const tCase& c : files)
        EXPECT_EQ(MXGetSourceFileName(c.m_szIn), c.m_szOut);
    // Return type and parameters go, and template letters are replaced from the "[with ...]" list.
    // The std::map case has a space, a comma and parentheses inside angle brackets, none of which
    // may be taken for the end of the return type or the start of the parameters.
    const tCase functions[] = {
        {"void MXTypeManagerImpl::Validate()", "MXTypeManagerImpl::Validate"},
        {"MXObjectFactory<T>::MXObjectFactory(MXTypeInfo**, const char*) [with T = MXMessage]",
         "MXObjectFactory<MXMessage>::MXObjectFactory"},
        {"static std::map<int, int> A::B(std::function<void(int)>)", "A::B"},
        {"int main(int, char**)", "main"},
        {"void MXMessageDelegate<R, M>::Invoke(R*, M*) [with R = MXInput; M = MXPadMessage]",
         "MXMessageDelegate<MXInput, MXPadMessage>::Invoke"},
    };
    for (const tCase& c : functions)
        EXPECT_EQ(MXGetQualifiedFunctionName(c.m_szIn), c.m_szOut);
}

// --- Process-shared cells and singletons ---------------------------------------------------------------

TEST(SharedCells, SameKeysShareDifferentGroupsDoNot)
{
    int value = 7;
    MXSharedMemoryPtr<int> a("MXTestCell", "instance");
    MXSharedMemoryPtr<int> b("MXTestCell", "instance");
    MXSharedMemoryPtr<int> other("MXTestCell", "other");
    EXPECT_EQ(a.Get(), nullptr);
    // The cell stores the address, not the number, so value has to outlive its use through any
    // holder.
    a.Set(&value);
    EXPECT_EQ(b.Get(), &value);
    EXPECT_EQ(other.Get(), nullptr);
    {
        // A holder that opens an existing cell keeps its value.
        MXSharedMemoryPtr<int> late("MXTestCell", "instance");
        EXPECT_EQ(late.Get(), &value);
        EXPECT_FALSE(late.GetMapping()->WasCreated());
    }
    b.Set(nullptr);
    EXPECT_EQ(a.Get(), nullptr);
    // The process id is part of the name, so two processes using the same keys get different
    // cells.
    EXPECT_EQ(MXFormatSharedMemoryName("A", "B"), "MXSharedMemoryPtr_A_B_pid" + std::to_string(getpid()));
    // The key alone has 300 characters, so the name must be cut to 255.
    EXPECT_EQ(MXFormatSharedMemoryName(std::string(300, 'k').c_str(), "g").size(), 255u);
}

TEST(SharedCells, LastHolderClosesTheCell)
{
    int value = 1;
    {
        MXSharedMemoryPtr<int> only("MXTestClosedCell", "instance");
        only.Set(&value);
    }
    // With no holder left the old cell is gone, so the same keys create a fresh, empty one. The
    // type key is used by no other test here, as a holder elsewhere would keep the cell open.
    MXSharedMemoryPtr<int> again("MXTestClosedCell", "instance");
    EXPECT_TRUE(again.GetMapping()->WasCreated());
    EXPECT_EQ(again.Get(), nullptr);
}

namespace
{
class MXTestAutoSingleton : public MXAutoSingleton_ProcessShared<MXTestAutoSingleton>
{
public:
    // These two keys name the cell that publishes the instance; the lookup by name in
    // PublishAndClear repeats them and must change with them.
    static constexpr const char* kCellTypeKey = "MXTestAutoSingleton";
    static constexpr const char* kCellGroupKey = "instance";
};

class MXTestModuleSingleton : public MXAutoSingleton<MXTestModuleSingleton>
{
};
} // namespace

TEST(Singletons, PublishAndClear)
{
    EXPECT_EQ(MXTestAutoSingleton::GetInstance(), nullptr);
    {
        MXTestAutoSingleton one;
        EXPECT_EQ(MXTestAutoSingleton::GetInstance(), &one);
        // Declared after the singleton, so it is destroyed first and the singleton still clears
        // its own cell on the way out.
        MXSharedMemoryPtr<void> byName("MXTestAutoSingleton", "instance");
        EXPECT_NE(byName.Get(), nullptr);
    }
    EXPECT_EQ(MXTestAutoSingleton::GetInstance(), nullptr);
    {
        MXTestModuleSingleton one;
        EXPECT_EQ(MXTestModuleSingleton::GetInstance(), &one);
    }
    EXPECT_EQ(MXTestModuleSingleton::GetInstance(), nullptr);
}

// Both kinds must refuse a second instance while the first is alive; one after another is fine, as
// the first is cleared by its destructor.
TEST(SingletonsDeathTest, SecondInstanceIsFatal)
{
    EXPECT_EXIT(
        {
            dup2(2, 1);
            MXTestAutoSingleton one;
            MXTestAutoSingleton two;
        },
        ::testing::ExitedWithCode(255), "Tried to instantiate singleton more than once");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            MXTestModuleSingleton one;
            MXTestModuleSingleton two;
        },
        ::testing::ExitedWithCode(255), "Tried to instantiate singleton more than once");
}
