/*
 * Checks the wrapper that records a call stack for each block of a tracked area. Tests create such
 * an area through the manager, allocate from it, then look at the tracker's records directly or
 * read back the dump files it writes. An overhead area with a fixed name must exist before any
 * tracked area is created, since the records are stored there. Each tracked block ends in a 4-byte
 * index that leads to its record; freeing the block clears the record and lets the index be used
 * again.
 */
#include "MemoryManager/MXAllocationStrategy_MemLeakTrackerWrapper.h"
#include "MemoryManager/MXAllocationStrategy_ShearFreelist.h"
#include "MemoryManager/MXMemoryAreaImpl.h"
#include "MemoryManager/MXMemoryManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using Tracker = MXAllocationStrategy_MemLeakTrackerWrapper;

namespace
{
constexpr int32_t kCpu = MXMemoryManager::ALLOC_CPU;

// The function-local static creates the area on the first call and returns the same id afterwards,
// so tests may run alone or in any order. The buffer is not freed, because the manager keeps the
// area until the process ends.
uint32_t EnsureOverheadArea()
{
    static const uint32_t s_ulId = []
    {
        constexpr uint32_t kSize = 1024 * 1024;
        return MXMemoryManager::Init()->CreateMemoryArea(
            "MemLeakTrackerOverhead", std::aligned_alloc(64, kSize), kSize, kCpu, false, false);
    }();
    return s_ulId;
}

struct TrackedArea
{
    TrackedArea()
    {
        // Has to come first: creating an area with leak tracking looks up the overhead area by
        // name and is fatal without it.
        EnsureOverheadArea();
        constexpr uint32_t kSize = 64 * 1024;
        const uint32_t id = MXMemoryManager::Init()->CreateMemoryArea(
            "Tracked", std::aligned_alloc(64, kSize), kSize, kCpu, false, true);
        // Looked up by id, since each test adds another area with the same name.
        m_pArea = static_cast<MXMemoryAreaImpl*>(MXMemoryManager::GetInstance()->GetMemoryArea(id));
        // The area is created without a lock, so the tracker is its outermost strategy. Any other
        // strategy would make this null.
        m_pTracker = dynamic_cast<Tracker*>(m_pArea->GetAllocationStrategy());
    }
    MXMemoryAreaImpl* m_pArea;
    Tracker* m_pTracker;
};

// Dumps go to the current directory: each test writes into a fresh one.
class ScratchDirectory
{
public:
    ScratchDirectory()
    {
        const char* base = std::getenv("MX_TEST_TMP");
        std::filesystem::create_directories(base ? base : "/tmp");
        // mkdtemp replaces the trailing X characters in place, so it needs a writable string
        // rather than a literal.
        std::string pattern = std::string(base ? base : "/tmp") + "/leakdump-XXXXXX";
        m_strPath = mkdtemp(pattern.data());
        m_Previous = std::filesystem::current_path();
        // The current directory belongs to the whole process, so two of these objects must not be
        // used from different threads at once.
        std::filesystem::current_path(m_strPath);
    }
    ~ScratchDirectory()
    {
        // Leaves the directory before deleting it, so the process is not left in a directory that
        // no longer exists.
        std::filesystem::current_path(m_Previous);
        std::filesystem::remove_all(m_strPath);
    }
    // The dump files written so far, by number.
    std::map<int, std::string> Dumps() const
    {
        // Keyed by number so that dump 10 sorts after dump 9, which ordering by file name would
        // not do. Files with other names are skipped.
        std::map<int, std::string> dumps;
        for (const auto& entry : std::filesystem::directory_iterator(m_strPath))
        {
            int number;
            const std::string name = entry.path().filename();
            if (std::sscanf(name.c_str(), "mem_dump_%d.txt", &number) == 1)
            {
                std::ifstream in(entry.path(), std::ios::binary);
                std::stringstream text;
                text << in.rdbuf();
                dumps[number] = text.str();
            }
        }
        return dumps;
    }

private:
    std::string m_strPath;
    std::filesystem::path m_Previous;
};
} // namespace

// Kept out of line with work after each call so that every level is a frame of its own. The area is called
// as the program calls it, through its interface: an optimised build would otherwise inline the one
// implementation it sees here and lose the area's frame.
__attribute__((noinline, optimize("no-devirtualize-speculatively", "no-devirtualize"))) void*
LeakTestInner(MXMemoryArea* area)
{
    void* block = area->Alloc(48, 16);
    asm volatile("" ::: "memory");
    return block;
}
__attribute__((noinline)) void* LeakTestMiddle(MXMemoryArea* area)
{
    void* block = LeakTestInner(area);
    asm volatile("" ::: "memory");
    return block;
}
__attribute__((noinline)) void* LeakTestOuter(MXMemoryArea* area)
{
    void* block = LeakTestMiddle(area);
    asm volatile("" ::: "memory");
    return block;
}

TEST(LeakTracker, RecordsAreReusedAndChargedToTheOverheadArea)
{
    TrackedArea tracked;
    ASSERT_NE(tracked.m_pTracker, nullptr);
    MXMemoryArea* overhead = MXMemoryManager::GetInstance()->GetMemoryArea(EnsureOverheadArea());

    // The index makes each 20-byte request 24 bytes, which falls in the 32-byte class. Records are
    // numbered from 0 in order of allocation.
    void* blocks[3];
    for (uint32_t i = 0; i < 3; ++i)
    {
        blocks[i] = tracked.m_pArea->Alloc(20, 8);
        EXPECT_EQ(tracked.m_pTracker->GetRecordIndex(blocks[i]), i);
        EXPECT_EQ(tracked.m_pArea->GetBlockSize(blocks[i]), 32u); // 4 more bytes for the index
    }
    // The records live in the overhead area, not in the tracked one or wherever the caller allocates.
    EXPECT_TRUE(overhead->Owns(&tracked.m_pTracker->GetRecord(0)));
    EXPECT_FALSE(tracked.m_pArea->Owns(&tracked.m_pTracker->GetRecord(0)));
    EXPECT_EQ(MXMemoryManager::GetInstance()->GetMemoryAreaOverride(kCpu), 0u); // scope closed again

    // The other two blocks stay live, so slot 1 is the one gap. Its addresses are zeroed at once,
    // and the next allocation takes it instead of adding a fourth record.
    EXPECT_TRUE(tracked.m_pArea->Free(blocks[1]));
    for (uint64_t address : tracked.m_pTracker->GetRecord(1).m_auqAddresses)
        EXPECT_EQ(address, 0u);
    void* reused = LeakTestOuter(tracked.m_pArea);
    EXPECT_EQ(tracked.m_pTracker->GetRecordIndex(reused), 1u);
    EXPECT_NE(tracked.m_pTracker->GetRecord(1).m_auqAddresses[0], 0u);
    EXPECT_EQ(tracked.m_pTracker->GetRecordCount(), 3u);
    // The area is 64 KiB in all, so this request cannot fit beside its header and the live blocks.
    EXPECT_EQ(tracked.m_pArea->Alloc(64 * 1024, 8), nullptr); // nothing recorded for a failed request
    EXPECT_EQ(tracked.m_pTracker->GetRecordCount(), 3u);

    // Many live blocks make the record table grow.
    std::vector<void*> many;
    for (int i = 0; i < 300; ++i)
        many.push_back(tracked.m_pArea->Alloc(8, 8));
    // Three records exist already, so the 300 new ones take indices 3 to 302.
    EXPECT_EQ(tracked.m_pTracker->GetRecordIndex(many.back()), 302u);
    EXPECT_NE(tracked.m_pTracker->GetRecord(2).m_auqAddresses[0], 0u); // survived the growth
    EXPECT_TRUE(overhead->Owns(&tracked.m_pTracker->GetRecord(302)));
}

TEST(LeakTracker, DumpNamesAllocatingFunctions)
{
    TrackedArea tracked;
    ScratchDirectory scratch;
    // The three calls take records 0, 1 and 2. Freeing the second leaves a gap, and the dump must
    // keep the numbers 0 and 2 rather than renumber.
    void* kept = LeakTestOuter(tracked.m_pArea);
    void* freed = LeakTestOuter(tracked.m_pArea);
    void* second = LeakTestOuter(tracked.m_pArea);
    tracked.m_pArea->Free(freed);
    EXPECT_TRUE(tracked.m_pArea->DumpAllocations());

    const auto dumps = scratch.Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    const std::string& text = dumps.begin()->second;
    // Searching backwards from position 0 can match at the start alone, so this is a starts-with
    // test.
    EXPECT_EQ(text.rfind("ALLOCATION 0 : \n\t\t", 0), 0u) << text;
    EXPECT_NE(text.find("\nALLOCATION 2 : \n"), std::string::npos) << text;
    EXPECT_EQ(text.find("ALLOCATION 1 "), std::string::npos) << text; // freed
    EXPECT_NE(text.find("\t\tLeakTracker_DumpNamesAllocatingFunctions_Test::TestBody()\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\t\tLeakTestOuter(MXMemoryArea*)\n"), std::string::npos) << text;
    // The skipped frames: the tracker, the area and the two innermost callers.
    EXPECT_EQ(text.find("LeakTestInner"), std::string::npos) << text;
    EXPECT_EQ(text.find("MemLeakTrackerWrapper"), std::string::npos) << text;
    tracked.m_pArea->Free(kept);
    tracked.m_pArea->Free(second);
}

TEST(LeakTracker, EmptyDumpsAreNumberedInOrder)
{
    TrackedArea tracked;
    ScratchDirectory scratch;
    // An area without live blocks still produces a file, just an empty one.
    EXPECT_TRUE(tracked.m_pArea->DumpAllocations());
    EXPECT_TRUE(tracked.m_pArea->DumpAllocations());
    const auto dumps = scratch.Dumps();
    ASSERT_EQ(dumps.size(), 2u);
    // Compares the two numbers with each other, as the first one need not be 0.
    EXPECT_EQ(dumps.rbegin()->first, dumps.begin()->first + 1);
    EXPECT_EQ(dumps.begin()->second, "");
    EXPECT_EQ(dumps.rbegin()->second, "");
}

TEST(LeakTrackerDeathTest, BrokenIndexIsFatal)
{
    TrackedArea tracked;
    auto* block = static_cast<uint8_t*>(tracked.m_pArea->Alloc(20, 8));
    const uint32_t bogus = 99;
    // Overwrites the index in the block's last 4 bytes, found from the class size and not the
    // request: 32 - 4 = offset 28. Just two records exist when the block is freed, so 99 is out of
    // range.
    std::memcpy(block + tracked.m_pArea->GetBlockSize(block) - 4, &bogus, 4);
    tracked.m_pArea->Alloc(20, 8); // keeps the area from resetting
    EXPECT_EXIT(
        {
            dup2(2, 1);
            tracked.m_pArea->Free(block);
        },
        testing::ExitedWithCode(255), "Default::.*Invalid allocation id 99 for tracked memory pool");
}

TEST(LeakTrackerDeathTest, MissingOverheadAreaIsFatal)
{
    // A fresh process: no test has created the overhead area there.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // In this style the child starts the test program again and runs just this test. The fast
    // style forks instead and would inherit an overhead area created by an earlier test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            static uint8_t memory[256];
            MXMemoryManager::Init()->CreateMemoryArea("Tracked", memory, sizeof(memory), kCpu, false, true);
        },
        testing::ExitedWithCode(255),
        "Default::.*Failed to find memory area called 'MemLeakTrackerOverhead'");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(LeakTracker, LockedTrackedAreaCannotBeDumped)
{
    EnsureOverheadArea();
    // Static because the manager still lists the area after the test returns.
    static uint8_t memory[1024];
    MXMemoryManager* manager = MXMemoryManager::Init();
    MXMemoryArea* area = manager->GetMemoryArea(
        manager->CreateMemoryArea("LockedTracked", memory, sizeof(memory), kCpu, true, true));
    ScratchDirectory scratch;
    // With both locking and tracking requested, the dump is refused: the call returns false and no
    // file appears.
    EXPECT_FALSE(area->DumpAllocations());
    EXPECT_TRUE(scratch.Dumps().empty());
}
