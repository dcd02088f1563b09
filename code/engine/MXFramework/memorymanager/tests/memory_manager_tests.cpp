/*
 * Tests the process-wide memory manager through its public interface: area creation, lookup by
 * name and alias, the per-thread override stacks, size queries and statistics. The manager is a
 * single instance that outlives each test, so areas and aliases pile up across tests in one
 * process, and tests use ids they were given rather than fixed ones. Tests that need exact ids or
 * an untouched manager run in a freshly started child process. Override tests use new threads,
 * because a thread's stack depends on what it did before.
 */
#include "FatalSetting.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "MemoryManager/MXAllocationStrategy_CriticalSectionWrapper.h"
#include "MemoryManager/MXMemoryAreaImpl.h"
#include "MemoryManager/MXMemoryManagerImpl.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace
{
// Doubles as the failed-creation result, the not-found result and an override that changes
// nothing.
constexpr uint32_t kNoArea = MXMemoryManager::kNoArea;
constexpr int32_t kMemoryManagerCpu = MXMemoryManager::ALLOC_CPU;
// One past the last real type; as a lookup filter it accepts an area of any type.
constexpr int32_t kAnyType = MXMemoryManager::kAllocTypeCount;

// Init creates the manager on the first call and returns the same one later, so any test can be
// the first to run.
MXMemoryManager* Manager()
{
    return MXMemoryManager::Init();
}

// Memory for test areas; areas live until the process ends, so their memory does too.
uint8_t* AreaMemory(uint32_t size)
{
    return static_cast<uint8_t*>(std::aligned_alloc(64, size));
}

uint32_t CreateArea(const char* name, uint32_t size = 4096, bool threadSafe = false)
{
    return Manager()->CreateMemoryArea(name, AreaMemory(size), size, kMemoryManagerCpu, threadSafe, false);
}

// Joins before returning, so the body may refer to the caller's locals. The thread starts without
// any override data of its own.
template <typename F> void OnNewThread(F&& body)
{
    std::thread thread(std::forward<F>(body));
    thread.join();
}

// Death tests that need a manager nobody has touched yet run in a freshly started process.
class FreshProcessScope
{
public:
    // The old style is read in the initializer list, before the body changes it, and the
    // destructor puts it back for later tests.
    FreshProcessScope() : m_strStyle(GTEST_FLAG_GET(death_test_style))
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    ~FreshProcessScope() { GTEST_FLAG_SET(death_test_style, m_strStyle); }

private:
    std::string m_strStyle;
};
} // namespace

TEST(MemoryManager, OneInstancePublishedWithRootArea)
{
    MXMemoryManager* manager = Manager();
    EXPECT_EQ(MXMemoryManager::GetInstance(), manager);
    // The manager is also published in a shared cell under these two keys, which must agree with
    // kCellTypeKey and kCellGroupKey.
    MXSharedMemoryPtr<MXMemoryManager> cell("MXMemoryManagerImpl", "instance");
    EXPECT_EQ(cell.Get(), manager);

    MXMemoryArea* root = manager->GetMemoryArea(0);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), "[ROOT]");
    EXPECT_EQ(root->GetId(), 0u);
    EXPECT_EQ(root->GetType(), kMemoryManagerCpu);
    void* begin;
    void* end;
    root->GetRange(begin, end);
    auto* block = reinterpret_cast<uint8_t*>(manager);
    // The manager object occupies the start of the block, so the root area's memory has to begin
    // after it and run to the block's end.
    EXPECT_GT(begin, static_cast<void*>(block));
    EXPECT_EQ(end, static_cast<void*>(block + MXMemoryManagerImpl::kBlockSize));
    EXPECT_EQ(uint32_t(static_cast<uint8_t*>(end) - static_cast<uint8_t*>(begin)), root->GetSize());
    // Valid ids are 0 to 255, so 256 is the first one outside the table. Both lookups must return
    // null rather than index past it.
    EXPECT_EQ(manager->GetMemoryArea(256), nullptr);
    EXPECT_EQ(manager->GetMemoryArea(kNoArea), nullptr);
}

// Creation without memory returns kNoArea and uses up no id, so the next two areas still get 1 and
// 2. Pushing or popping kNoArea leaves the stack alone, with the root at its top. GetMemoryAreaIds
// returns the number of ids written, capped by the capacity: three areas with room for 2 give 2.
TEST(MemoryManagerDeathTest, AreasGetIdsInOrderAndOnlyWithMemory)
{
    FreshProcessScope fresh;
    // Expectations that fail in the child would not count as failures in the parent, so the child
    // gathers its checks in one flag and reports them through its exit code.
    EXPECT_EXIT(
        {
            MXMemoryManager* manager = Manager();
            bool ok = manager->CreateMemoryArea("GameLogic-World", nullptr, 0x15400000, kMemoryManagerCpu,
                                                true, true) == kNoArea;
            int32_t ids[8];
            ok &= manager->GetMemoryAreaIds(ids, 8) == 1 && ids[0] == 0;
            ok &= manager->GetMemoryAreaByName("GameLogic-World", kAnyType) == kNoArea;
            manager->PushMemoryAreaOverride(kMemoryManagerCpu, kNoArea);
            ok &= manager->GetMemoryAreaOverride(kMemoryManagerCpu) == 0;
            manager->PopMemoryAreaOverride(kMemoryManagerCpu, kNoArea);
            ok &= CreateArea("First") == 1 && CreateArea("Second") == 2;
            ok &= manager->GetMemoryAreaIds(ids, 8) == 3 && ids[2] == 2;
            ok &= manager->GetMemoryAreaIds(ids, 2) == 2;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The root takes one of the 256 slots, so 255 more areas fit and the next creation is fatal. They
// can share one 64-byte buffer because the test allocates from none of them.
TEST(MemoryManagerDeathTest, The256thAreaIsFatal)
{
    FreshProcessScope fresh;
    EXPECT_EXIT(
        {
            dup2(2, 1);
            static uint8_t memory[64];
            for (int i = 1; i < 256; ++i)
                Manager()->CreateMemoryArea(("Area" + std::to_string(i)).c_str(), memory, 64,
                                            kMemoryManagerCpu, false, false);
            Manager()->CreateMemoryArea("OneTooMany", memory, 64, kMemoryManagerCpu, false, false);
        },
        testing::ExitedWithCode(255),
        "MemoryManager::.*No free slots left for memory areas while creating memory area 'OneTooMany'!");
}

// Names are compared with case, so [root] does not find [ROOT]. Real areas are searched before
// aliases, and a miss returns kNoArea instead of being fatal.
TEST(MemoryManager, LookupByNameAndAlias)
{
    MXMemoryManager* manager = Manager();
    const struct
    {
        const char* m_szName;
        int32_t m_iType;
        uint32_t m_ulExpected;
    } cases[] = {
        {"[ROOT]", kAnyType, 0},
        {"[ROOT]", kMemoryManagerCpu, 0},
        {"[root]", kAnyType, kNoArea},
        {"NoSuchArea", kMemoryManagerCpu, kNoArea},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager->GetMemoryAreaByName(c.m_szName, c.m_iType), c.m_ulExpected) << c.m_szName;

    const uint32_t target = CreateArea("AliasTarget");
    manager->CreateMemoryAreaAlias("Renamed", target);
    EXPECT_EQ(manager->GetMemoryAreaByName("Renamed", kAnyType), target);
    manager->CreateMemoryAreaAlias("Renamed", 77); // replaces
    // The alias hands back the id it was given; this test created no area 77, so creating an alias
    // does not require one.
    EXPECT_EQ(manager->GetMemoryAreaByName("Renamed", kAnyType), 77u);
    // An area of the alias's name wins over the alias.
    const uint32_t real = CreateArea("Renamed");
    EXPECT_EQ(manager->GetMemoryAreaByName("Renamed", kAnyType), real);
}

TEST(MemoryManagerDeathTest, LookupAndAliasErrors)
{
    // The actions capture nothing, so each lambda converts to a plain function pointer and can sit
    // in the table. Type 2 lies beyond even the any-type value 1, hence the [ERROR] name in the
    // first message. Id 0 is refused as an alias target, so the root can be found by its own name
    // alone.
    const struct
    {
        void (*m_pAction)();
        const char* m_szExpected;
    } cases[] = {
        {[] { Manager()->GetMemoryAreaByName("[ROOT]", 2); },
         "Default::.*Found memory area '\\[ROOT\\]' of type 'ALLOC_CPU', but expected type '\\[ERROR\\]'"},
        {[] { Manager()->GetMemoryAreaByName("", kAnyType); },
         "Requested memory area but no name was specified"},
        {[] { Manager()->GetMemoryAreaByName(nullptr, kAnyType); },
         "Requested memory area but no name was specified"},
        {[] { Manager()->CreateMemoryAreaAlias(nullptr, 3); }, "Default::.*No alias specified"},
        {[] { Manager()->CreateMemoryAreaAlias("Root", 0); },
         "Default::.*Invalid memory area specified for alias 'Root'"},
        {[] { Manager()->CreateMemoryArea(nullptr, AreaMemory(64), 64, kMemoryManagerCpu, false, false); },
         "MemoryManager::.*No name specified for memory area!"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(
            {
                dup2(2, 1);
                c.m_pAction();
            },
            testing::ExitedWithCode(255), c.m_szExpected);
}

TEST(MemoryManager, OverrideStackPerThread)
{
    Manager(); // created here, not on the thread below
    OnNewThread(
        []
        {
            MXMemoryManager* manager = Manager();
            // Asking for the override does not create thread data; a thread without any gets
            // kNoArea, not the root.
            EXPECT_EQ(manager->GetMemoryAreaOverride(kMemoryManagerCpu), kNoArea);
            // The first push creates the thread's data and puts the root beneath the new entry, so
            // the stack is now 0, 7. That is why the pop uncovers 0 and not kNoArea.
            manager->PushMemoryAreaOverride(kMemoryManagerCpu, 7);
            EXPECT_EQ(manager->GetMemoryAreaOverride(kMemoryManagerCpu), 7u);
            manager->PopMemoryAreaOverride(kMemoryManagerCpu, 7);
            EXPECT_EQ(manager->GetMemoryAreaOverride(kMemoryManagerCpu),
                      0u); // the root, pushed with the thread's data
            {
                MXMemoryManager::AreaOverride scope(kMemoryManagerCpu, 12);
                EXPECT_EQ(manager->GetMemoryAreaOverride(kMemoryManagerCpu), 12u);
                // A scope given kNoArea pushes nothing and its destructor pops nothing, so callers
                // can use one without checking whether they have an area.
                MXMemoryManager::AreaOverride none(kMemoryManagerCpu, kNoArea);
                EXPECT_EQ(manager->GetMemoryAreaOverride(kMemoryManagerCpu), 12u);
            }
            EXPECT_EQ(manager->GetMemoryAreaOverride(kMemoryManagerCpu), 0u);

            // Deeper than the stack's room in place.
            for (uint32_t id = 1; id <= 600; ++id)
                manager->PushMemoryAreaOverride(kMemoryManagerCpu, id);
            // Popping in reverse and checking each id shows that the entries survived when the
            // stack outgrew its initial room.
            for (uint32_t id = 600; id >= 1; --id)
            {
                ASSERT_EQ(manager->GetMemoryAreaOverride(kMemoryManagerCpu), id);
                manager->PopMemoryAreaOverride(kMemoryManagerCpu, id);
            }
            EXPECT_EQ(manager->GetMemoryAreaOverride(kMemoryManagerCpu), 0u);

            // Drops the whole stack, root entry included, so the thread is back to where it
            // started.
            manager->ReleaseThreadData();
            EXPECT_EQ(manager->GetMemoryAreaOverride(kMemoryManagerCpu), kNoArea);
            manager->ReleaseThreadData(); // nothing left to release
            void* memory = manager->AllocateSystem(100, 64);
            EXPECT_EQ(manager->GetMemoryAreaOverride(kMemoryManagerCpu),
                      0u); // system allocation gives the thread its data
            EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % 64, 0u);
            // Freeing null counts as success, as the next check shows.
            EXPECT_TRUE(manager->FreeSystem(memory));
            EXPECT_TRUE(manager->FreeSystem(nullptr));
            // 24 is not a power of two, so the request is refused with null instead of being
            // rounded.
            EXPECT_EQ(manager->AllocateSystem(100, 24), nullptr);
            // The system allocation above gave the thread data again, so it has to be released
            // once more before the thread ends.
            manager->ReleaseThreadData();
        });
    // The thread that created the manager has the root pushed.
    EXPECT_EQ(Manager()->GetMemoryAreaOverride(kMemoryManagerCpu), 0u);
}

// A pop must name the id on top of the stack. The messages give the type and the requested id, so
// (0,5) is type 0, area 5. In the second case the stack goes from 0, 3 to 0 and then to empty,
// which is allowed; one pop further is not.
TEST(MemoryManagerDeathTest, InconsistentPopsAreFatal)
{
    const struct
    {
        void (*m_pAction)();
        const char* m_szExpected;
    } cases[] = {
        {[]
         {
             Manager()->PushMemoryAreaOverride(kMemoryManagerCpu, 4);
             Manager()->PopMemoryAreaOverride(kMemoryManagerCpu, 5);
         },
         "MemoryManager::.*Tried to remove memory override for \\(0,5\\), but memory area id \\(4\\) was "
         "found - "
         "inconsistent stack!"},
        {[]
         {
             Manager()->PushMemoryAreaOverride(kMemoryManagerCpu, 3);
             Manager()->PopMemoryAreaOverride(kMemoryManagerCpu, 3);
             Manager()->PopMemoryAreaOverride(kMemoryManagerCpu, 0);
             Manager()->PopMemoryAreaOverride(kMemoryManagerCpu, 0);
         },
         "Tried to remove memory override for \\(0,0\\), but no overrides were present"},
        {[] { Manager()->PopMemoryAreaOverride(kMemoryManagerCpu, 3); },
         "Missing thread data for memory manager"},
    };
    // The thread that creates the manager gets the root pushed. Creating it here keeps the child's
    // new thread without data, which the last case depends on.
    Manager();
    for (const auto& c : cases)
        EXPECT_EXIT(
            {
                dup2(2, 1);
                OnNewThread(c.m_pAction);
            },
            testing::ExitedWithCode(255), c.m_szExpected);
}

TEST(MemoryManagerDeathTest, AnOverrideScopeThrowsToItsCallerWithTheExceptionSettingOn)
{
    Manager();
    // The body swaps the scope's entry 9 for 4, so the mismatch is found when the scope ends. The
    // exception therefore leaves through a destructor, which must be declared to allow that;
    // destructors are noexcept by default and would end the program.
    MX_EXPECT_FATAL_THROWN(
        {
            MXMemoryManager::AreaOverride scope(kMemoryManagerCpu, 9);
            Manager()->PopMemoryAreaOverride(kMemoryManagerCpu, 9);
            Manager()->PushMemoryAreaOverride(kMemoryManagerCpu, 4);
        },
        "Tried to remove memory override for \\(0,9\\), but memory area id \\(4\\) was found");
}

TEST(MemoryManager, AllocationSizeByHeaderAndByRange)
{
    MXMemoryManager* manager = Manager();
    const uint32_t id = CreateArea("Sized", 4096);
    MXMemoryArea* area = manager->GetMemoryArea(id);
    void* block = area->Alloc(100, 16);
    void* rootBlock = manager->GetMemoryArea(0)->Alloc(1000, 16);
    // Without range search, the size comes from the area id in the block's header; with it, the
    // owning area is found by address. Both must give the class size: 100 becomes 112 and 1000
    // becomes 1024.
    for (bool byRange : {false, true})
    {
        EXPECT_EQ(manager->GetAllocationSize(block, byRange), 112u);
        EXPECT_EQ(manager->GetAllocationSize(rootBlock, byRange), 1024u);
        EXPECT_EQ(manager->GetAllocationSize(nullptr, byRange), 0u);
    }
    // Memory of no area: a zero header names the root, which does not own it.
    std::vector<uint8_t> foreign(64, 0);
    // Starting 32 bytes in keeps the header position inside the buffer, where it reads as zero.
    EXPECT_EQ(manager->GetAllocationSize(foreign.data() + 32, false), 0u);
    EXPECT_EQ(manager->GetAllocationSize(foreign.data() + 32, true), 0u);
    EXPECT_TRUE(area->Owns(block));
    EXPECT_FALSE(area->Owns(rootBlock));
    EXPECT_TRUE(area->Free(nullptr));
    // Each block goes back to the area it came from, so the shared root area is left as it was
    // found.
    area->Free(block);
    manager->GetMemoryArea(0)->Free(rootBlock);
}

TEST(MemoryManager, ThreadSafeAreaIsSharedByThreads)
{
    MXMemoryManager* manager = Manager();
    const uint32_t id = CreateArea("Shared", 256 * 1024, true);
    auto* area = static_cast<MXMemoryAreaImpl*>(manager->GetMemoryArea(id));
    // Asking for a thread-safe area puts the lock wrapper outermost, so every call made through
    // the area takes the lock.
    EXPECT_NE(dynamic_cast<MXAllocationStrategy_CriticalSectionWrapper*>(area->GetAllocationStrategy()),
              nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [area]
            {
                for (int i = 0; i < 2000; ++i)
                    area->Free(area->Alloc(32 + i % 64, 16));
                // Threads' own bookkeeping comes from the locked root area.
                MXMemoryManager::GetInstance()->PushMemoryAreaOverride(kMemoryManagerCpu, 1);
                // Releasing the data also discards the override just pushed, so no matching pop is
                // needed.
                MXMemoryManager::GetInstance()->ReleaseThreadData();
            });
    for (auto& thread : threads)
        thread.join();
    // Each thread frees a block right after getting it, so nothing may be left. With false as
    // argument, a leftover block would be fatal.
    EXPECT_TRUE(area->AssertEmpty(false));
}

// The argument chooses between a warning with a false result and a fatal error. The block
// allocated here is left live on purpose so that both paths are reached.
TEST(MemoryManagerDeathTest, AssertEmptyWarnsOrDies)
{
    MXMemoryManager* manager = Manager();
    MXMemoryArea* area = manager->GetMemoryArea(CreateArea("Busy"));
    area->Alloc(8, 8);
    {
        MXTestLogInterface log;
        EXPECT_FALSE(area->AssertEmpty(true));
        EXPECT_TRUE(log.Contains(MX_LOG_WARNING, "Memory area " + std::to_string(area->GetId()) +
                                                     ",Busy - assertion failed - allocations were present"));
    }
    EXPECT_EXIT(
        {
            dup2(2, 1);
            area->AssertEmpty(false);
        },
        testing::ExitedWithCode(255), "Default::.*Memory area [0-9]+,Busy - assertion failed");

    uint8_t memory[64];
    // Built directly rather than through the manager, so it has no strategy and its id 200 is not
    // registered anywhere. AssertEmpty reports the lack of a strategy as a warning and returns
    // false; setting a null strategy is fatal.
    MXMemoryAreaImpl bare(memory, memory + 64, "Bare", 200, kMemoryManagerCpu, 64);
    MXTestLogInterface log;
    EXPECT_FALSE(bare.AssertEmpty(true));
    EXPECT_TRUE(log.Contains(MX_LOG_WARNING, "No allocation strategy was set for memory area 200,Bare"));
    EXPECT_EXIT(
        {
            dup2(2, 1);
            bare.SetAllocationStrategy(nullptr);
        },
        testing::ExitedWithCode(255), "No allocator strategy was provided!");
}

TEST(MemoryManager, PrintAreaStatisticsListsEveryArea)
{
    MXMemoryManager* manager = Manager();
    CreateArea("Listed");
    testing::internal::CaptureStdout();
    manager->PrintAreaStatistics();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("[ROOT]  "), std::string::npos);
    // An area without blocks is still printed, with 0 bytes allocated.
    EXPECT_NE(printed.find("Listed  0 alloc   "), std::string::npos);
}

// The scope looks up its area by the name TempAllocator when it is constructed. Nothing has that
// name in a new process, so the first child dies there.
TEST(MemoryManagerDeathTest, TempAllocatorScope)
{
    FreshProcessScope fresh;
    EXPECT_EXIT(
        {
            dup2(2, 1);
            MXMemoryManager::AreaOverrideTempAllocator scope;
        },
        testing::ExitedWithCode(255), "Default::.*Failed to find temp allocator pool 'TempAllocator'");
    // Runs in another new process, where an alias is enough to supply the name. The inner braces
    // end the scope before the second check, which expects the root to be on top again.
    EXPECT_EXIT(
        {
            const uint32_t id = CreateArea("Scratch");
            Manager()->CreateMemoryAreaAlias("TempAllocator", id);
            bool ok;
            {
                MXMemoryManager::AreaOverrideTempAllocator scope;
                ok = Manager()->GetMemoryAreaOverride(kMemoryManagerCpu) == id;
            }
            ok &= Manager()->GetMemoryAreaOverride(kMemoryManagerCpu) == 0;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
