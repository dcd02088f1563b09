/*
 * Exercises the size-class free list and the lock wrapper over real buffers, checking addresses,
 * headers and counters. A fixture ties a buffer, an area and a free list together; tests then
 * allocate and free on the list itself, or through the area, which passes the calls to its
 * strategy. A block's 4-byte header sits just before its pointer, and freeing the last live block
 * resets the whole range, so several tests keep a spare block alive to hold others on the free
 * lists. Fatal errors are provoked in death-test children that must exit with code 255.
 */
#include "MemoryManager/MXAllocationStrategy_CriticalSectionWrapper.h"
#include "MemoryManager/MXAllocationStrategy_ShearFreelist.h"
#include "MemoryManager/MXMemoryAreaImpl.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

using Freelist = MXAllocationStrategy_ShearFreelist;

namespace
{
constexpr uint32_t kAreaId = 7;

// A free list over a 64-byte aligned buffer, owned by an area with id 7.
struct FreelistFixture
{
    // The size must be a multiple of 64, as aligned_alloc requires for that alignment.
    explicit FreelistFixture(uint32_t size = 64 * 1024)
        : m_pMemory(static_cast<uint8_t*>(std::aligned_alloc(64, size))),
          m_Area(m_pMemory, m_pMemory + size, "TestArea", kAreaId, 0, size),
          m_Freelist(m_pMemory, size, &m_Area)
    {
        // The list needs the area's address and the area needs the list, so this half of the link
        // can be made once both exist.
        m_Area.SetAllocationStrategy(&m_Freelist);
    }
    // The destructor body runs before the members are destroyed, so the buffer is already gone
    // when the list and the area go. Their destructors must not read it.
    ~FreelistFixture() { std::free(m_pMemory); }

    // Members are initialised in declaration order: the area uses the buffer pointer, and the list
    // uses both. Reordering these three would pass uninitialised values along.
    uint8_t* m_pMemory;
    MXMemoryAreaImpl m_Area;
    Freelist m_Freelist;
};

// The result is spliced into a death-test pattern, so it has to match the way the fatal message
// prints the block's address.
std::string PointerText(const void* pointer)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%p", pointer);
    return text;
}
} // namespace

TEST(ShearFreelist, SizeClasses)
{
    // Classes above 256 split each power of two into eight steps. 1025 lies between 1024 and 2048,
    // where the step is 128, so it becomes 1152; 100000 lies above 65536, where the step is 8192,
    // so it becomes 13 * 8192 = 106496. A request of 0 still gets the smallest class, 8.
    const struct
    {
        uint32_t m_ulRequest, m_ulClass;
    } cases[] = {{0, 8},       {1, 8},       {8, 8},          {9, 12},    {12, 12},
                 {13, 16},     {256, 256},   {257, 288},      {272, 288}, {1000, 1024},
                 {1025, 1152}, {4097, 4608}, {100000, 106496}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(Freelist::GetClassSize(c.m_ulRequest), c.m_ulClass) << c.m_ulRequest;
        // A new list for each case, large enough for the 106496-byte class, so no earlier block
        // influences the result.
        FreelistFixture fixture(256 * 1024);
        void* block = fixture.m_Freelist.Alloc(c.m_ulRequest, 4);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(fixture.m_Freelist.GetBlockSize(block), c.m_ulClass) << c.m_ulRequest;
        // The header packs three fields: the class code in the low byte, the area id from bit 8 up
        // (7 gives 0x700) and the allocated bit. The header's class code, not the requested size,
        // is what GetBlockSize can work from later.
        EXPECT_EQ(Freelist::ReadHeader(block),
                  Freelist::kAllocatedBit | (kAreaId << 8) | Freelist::GetClassCode(c.m_ulClass));
    }
    // Every class has its own code below 256, and decoding gives the class back.
    uint32_t previousCode = 0;
    // Steps by about a sixteenth of the size, for example 16 to 18 or 1600 to 1701, which is fine
    // enough to visit neighbouring classes without trying all 16 million sizes.
    for (uint32_t size = 1; size < (1u << 24); size += size / 16 + 1)
    {
        const uint32_t classSize = Freelist::GetClassSize(size);
        const uint32_t code = Freelist::GetClassCode(classSize);
        ASSERT_GE(classSize, size);
        ASSERT_LT(code, 256u);
        // Codes must grow with size, though neighbouring sizes may share a code because they share
        // a class.
        ASSERT_GE(code, previousCode);
        ASSERT_EQ(Freelist::GetCodeSize(code), classSize) << size;
        previousCode = code;
    }
    // A size that no class can hold yields 0, so callers have to check for it before using the
    // result.
    EXPECT_EQ(Freelist::GetClassSize(0xFFFFFFFFu), 0u);
}

TEST(ShearFreelist, FreedBlockIsReusedAndLastFreeResetsTheRange)
{
    FreelistFixture fixture;
    Freelist& list = fixture.m_Freelist;
    // 20 bytes land in the 32-byte class, which is why the counters below move in steps of 32.
    void* a = list.Alloc(20, 4);
    void* b = list.Alloc(20, 4);
    EXPECT_TRUE(list.Free(a));
    // Block b is still live here, so the range is not reset and a stays on its free list.
    EXPECT_EQ(list.GetFreeListedBlocks(), 1u);
    EXPECT_EQ(list.GetFreeListedBytes(), 32u);
    EXPECT_EQ(list.Alloc(24, 4), a); // same class, same alignment
    EXPECT_EQ(list.GetLiveBlocks(), 2u);
    EXPECT_EQ(list.GetLiveBytes(), 64u);

    EXPECT_TRUE(list.Free(a));
    // This is the last live block. Instead of being listed, it makes the list drop its free blocks
    // and rewind the bump offset to 0.
    EXPECT_TRUE(list.Free(b));
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetBumpOffset(), 0u);
    EXPECT_EQ(list.GetFreeListedBlocks(), 0u);
    EXPECT_EQ(list.GetFreeListedBytes(), 0u);
    // Served from the very start of the range, not from b's free list.
    EXPECT_EQ(list.Alloc(20, 4), list.GetMemoryStart());
}

TEST(ShearFreelist, FreeListSkipsMisalignedBlocks)
{
    FreelistFixture fixture;
    Freelist& list = fixture.m_Freelist;
    auto* a = static_cast<uint8_t*>(list.Alloc(16, 4));
    auto* b = static_cast<uint8_t*>(list.Alloc(16, 4));
    // Without this third block, freeing both a and b would empty the list and reset it, leaving
    // nothing to walk.
    void* keep = list.Alloc(16, 4);
    // The distance is 16 bytes of block a plus b's 4-byte header. With a on an 8-byte boundary, b
    // ends up 4 bytes off one.
    ASSERT_EQ(b, a + 20);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(a) % 8, 0u);
    ASSERT_NE(reinterpret_cast<uintptr_t>(b) % 8, 0u);
    list.Free(a);
    list.Free(b); // list: b, a

    // The most recently freed block comes first, so the search meets b, rejects it for 8-byte
    // alignment and has to unlink a from behind it.
    EXPECT_EQ(list.Alloc(16, 8), a); // walks past b
    const uint32_t bump = list.GetBumpOffset();
    void* fresh = list.Alloc(16, 8); // b still does not fit: bump path
    EXPECT_NE(fresh, b);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(fresh) % 8, 0u);
    EXPECT_GT(list.GetBumpOffset(), bump);
    // With the alignment relaxed to 4, the skipped block b is usable again; being passed over did
    // not remove it from the list.
    EXPECT_EQ(list.Alloc(16, 4), b);
    EXPECT_EQ(list.GetFreeListedBlocks(), 0u);
    (void)keep;
}

TEST(ShearFreelist, RequestThatDoesNotFitChangesNothing)
{
    FreelistFixture fixture(4096);
    Freelist& list = fixture.m_Freelist;
    void* a = list.Alloc(1000, 16);
    void* b = list.Alloc(64, 16);
    // Leaves one block live and one listed, so that all five counters are non-zero when the
    // failing requests are made.
    list.Free(b);
    const uint32_t counters[] = {list.GetLiveBlocks(), list.GetLiveBytes(), list.GetFreeListedBlocks(),
                                 list.GetFreeListedBytes(), list.GetBumpOffset()};
    // 4000 rounds up to the 4096 class, more than is left beside the live 1024-byte block. The
    // next request fails earlier, as its size has no class at all.
    EXPECT_EQ(list.Alloc(4000, 16), nullptr);
    EXPECT_EQ(list.Alloc(0xFFFFFFFFu, 16), nullptr);
    const uint32_t after[] = {list.GetLiveBlocks(), list.GetLiveBytes(), list.GetFreeListedBlocks(),
                              list.GetFreeListedBytes(), list.GetBumpOffset()};
    EXPECT_EQ(std::memcmp(counters, after, sizeof(after)), 0);
    EXPECT_NE(a, nullptr);
}

// The free bit in the header must survive in both cases; in the second one the first Free has
// already reset the range, and the header is the remaining evidence.
TEST(ShearFreelistDeathTest, DoubleFreeNamesTheBlock)
{
    // Both with other blocks live (free-listed block) and after the range was reset.
    for (bool keepOther : {true, false})
    {
        FreelistFixture fixture;
        void* block = fixture.m_Freelist.Alloc(40, 8);
        if (keepOther)
            fixture.m_Freelist.Alloc(40, 8);
        fixture.m_Freelist.Free(block);
        // EXPECT_EXIT matches the pattern against the child's standard error, so the child first
        // points standard output there. Otherwise a message written to standard output would not
        // be seen.
        EXPECT_EXIT(
            {
                dup2(2, 1);
                fixture.m_Freelist.Free(block);
            },
            testing::ExitedWithCode(255),
            "MemoryManager::.*Tried to free memory block " + PointerText(block) + " twice!");
    }
}

TEST(ShearFreelistDeathTest, ValidateCatchesBrokenFreeListHeaders)
{
    const struct
    {
        // Replaces everything above the class code. The first case keeps area 7 but sets the
        // allocated bit; the second clears that bit and names area 9.
        uint32_t m_ulHeaderBits;
        const char* m_szExpected;
    } cases[] = {
        {Freelist::kAllocatedBit | (kAreaId << 8), "Pointer in free list wasn't marked as free!"},
        {9u << 8, "Pointer in free list belonged to a different memory area! 9 vs 7"},
    };
    for (const auto& c : cases)
    {
        FreelistFixture fixture;
        auto* a = static_cast<uint8_t*>(fixture.m_Freelist.Alloc(40, 8));
        // Keeps the range from being reset when a is freed, so Validate finds a on a free list.
        fixture.m_Freelist.Alloc(40, 8);
        fixture.m_Freelist.Free(a);
        fixture.m_Freelist.Validate(); // intact
        // Keeping the low byte leaves the class code correct, so the check fails on the field
        // under test.
        const uint32_t header = (Freelist::ReadHeader(a) & 0xFF) | c.m_ulHeaderBits;
        std::memcpy(a - 4, &header, 4);
        EXPECT_EXIT(
            {
                dup2(2, 1);
                fixture.m_Freelist.Validate();
            },
            testing::ExitedWithCode(255), c.m_szExpected);
    }
}

// The usage text stays empty at 256 + 240 + 12 = 508 live bytes and appears at 512. DescribeUsage
// overwrites its argument, so stale text is cleared as well.
TEST(ShearFreelist, UsageTextAndStatistics)
{
    FreelistFixture fixture;
    Freelist& list = fixture.m_Freelist;
    std::string text = "stale";
    list.Alloc(256, 4);
    list.Alloc(240, 4);
    void* small = list.Alloc(12, 4);
    list.DescribeUsage(text);
    EXPECT_EQ(text, ""); // 508 bytes live
    list.Free(small);
    // 16 is a different class from 12, so the freed 12-byte block stays listed and shows up in the
    // statistics as 12 bytes of free list.
    list.Alloc(16, 4);
    list.DescribeUsage(text);
    EXPECT_EQ(text, "TestArea 512");

    float position = 3.0f;
    testing::internal::CaptureStdout();
    fixture.m_Area.PrintStatistics(position);
    const std::string printed = testing::internal::GetCapturedStdout();
    // What the bump path has not reached yet, less the 4 bytes of one more header.
    const uint32_t untouched = 64 * 1024 - 4 - list.GetBumpOffset();
    EXPECT_EQ(printed, "TestArea  512 alloc   " + std::to_string(untouched) + " unalloc  12 free list    " +
                           std::to_string(untouched + 12) + " total free\n");
    // Printing one area moves the position on by 20, ready for the next line.
    EXPECT_FLOAT_EQ(position, 23.0f);
}

TEST(ShearFreelist, DecommitDropsPagesAndCommitAllowsAllocationAgain)
{
    constexpr uint32_t kSize = 256 * 1024;
    // Private anonymous pages read as zero after being dropped, which lets the test tell dropped
    // memory from kept memory. Heap memory would not give page-aligned bounds.
    void* memory = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    auto* bytes = static_cast<uint8_t*>(memory);
    MXMemoryAreaImpl area(bytes, bytes + kSize, "Reserved", 3, 0, kSize);
    Freelist list(bytes, kSize, &area);
    area.SetAllocationStrategy(&list);
    MXTestLogInterface log;

    auto* block = static_cast<uint8_t*>(area.Alloc(128 * 1024, 16));
    std::memset(block, 0xAB, 128 * 1024);
    area.EnsureDecomitted(); // a live block: only a warning, contents stay
    EXPECT_TRUE(log.Contains(MX_LOG_WARNING,
                             "No page reference count table was present! Unable to decommit memory!"));
    // Byte 64 KiB lies in the middle of the block, well away from pages shared with its edges.
    EXPECT_EQ(block[64 * 1024], 0xAB);
    // Two commits in a row, so the second at least finds the memory already committed and must
    // warn rather than fail.
    area.EnsureComitted();
    area.EnsureComitted();
    EXPECT_TRUE(log.Contains(MX_LOG_WARNING,
                             "No page reference count table was present but memory was already committed!"));

    // With no live block left, the following decommit may really release the pages.
    area.Free(block);
    area.EnsureDecomitted();
    area.EnsureComitted();
    auto* again = static_cast<uint8_t*>(area.Alloc(128 * 1024, 16));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again[64 * 1024], 0); // the old contents went with the pages
    again[64 * 1024] = 1;
    area.Free(again);
    munmap(memory, kSize);
}

TEST(CriticalSectionWrapper, SerialisesThreadsOnOneFreelist)
{
    FreelistFixture fixture(1024 * 1024);
    // The wrapper and the fixture's list are both on this stack frame, so the threads must be
    // joined before either goes out of scope.
    MXAllocationStrategy_CriticalSectionWrapper wrapper(&fixture.m_Freelist);
    fixture.m_Area.SetAllocationStrategy(&wrapper);
    constexpr int kThreads = 4;
    constexpr int kRounds = 5000;
    std::vector<std::thread> threads;
    std::atomic<int> corrupted{0};
    std::atomic<int> running{kThreads};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kRounds; ++i)
                {
                    // Requests run from 24 to 56 bytes and fall in the 32, 48 and 64 classes.
                    auto* block = static_cast<uint8_t*>(fixture.m_Area.Alloc(24 + (i % 5) * 8, 8));
                    std::memset(block, t, 24);
                    // Byte 23 is the last one written. If two threads were handed the same block,
                    // one would find the other's number there.
                    if (fixture.m_Area.GetBlockSize(block) < 24 || block[23] != t)
                        ++corrupted;
                    fixture.m_Area.Free(block);
                }
                --running;
            });
    // The statistics read without the lock meanwhile: each thread holds one block of at most 64 bytes.
    uint32_t mostLive = 0;
    int usageShown = 0;
    std::string usage;
    // Polls until each thread has counted itself out. Four threads with 64 bytes each make 256
    // live bytes, below the 512 at which the usage text appears, so it must stay empty.
    while (running > 0)
    {
        wrapper.IsEmpty();
        mostLive = std::max(mostLive, fixture.m_Freelist.GetLiveBlocks());
        wrapper.DescribeUsage(usage);
        usageShown += !usage.empty();
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(corrupted, 0);
    EXPECT_LE(mostLive, uint32_t(kThreads));
    EXPECT_EQ(usageShown, 0);
    EXPECT_TRUE(wrapper.IsEmpty());
    // A locked plain free list keeps no allocation records, so there is nothing to dump and the
    // call reports false.
    EXPECT_FALSE(wrapper.DumpAllocations());
}
