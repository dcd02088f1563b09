#include "TypeManager/MXReachCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace
{
// Records of this test's own: the counters are process-wide and never reset, so each test counts on
// addresses nobody else bumps.
struct tRecord
{
    int m_iUnused = 0;
};
} // namespace

TEST(ReachCounter, RecordsCountApartAndNullIsNoRecord)
{
    static std::array<tRecord, 300> s_aRecords;
    // Neighbouring addresses hash to neighbouring or colliding slots: each keeps its own count.
    for (size_t i = 0; i < s_aRecords.size(); ++i)
        for (size_t bump = 0; bump < i % 4; ++bump)
            MXCountReached(&s_aRecords[i]);
    for (size_t i = 0; i < s_aRecords.size(); ++i)
        EXPECT_EQ(MXGetReachedCount(&s_aRecords[i]), i % 4) << i;
    MXCountReached(nullptr);
    EXPECT_EQ(MXGetReachedCount(nullptr), 0u);
}

TEST(ReachCounter, BumpsFromManyThreadsAtOnceAreAllCounted)
{
    // Every thread claims the same fresh records first: a lost race on a slot would split or drop counts.
    static std::array<tRecord, 64> s_aRecords;
    constexpr uint32_t kThreads = 4;
    constexpr uint32_t kBumps = 2000;
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < kThreads; ++t)
        threads.emplace_back(
            []
            {
                for (uint32_t bump = 0; bump < kBumps; ++bump)
                    for (tRecord& record : s_aRecords)
                        MXCountReached(&record);
            });
    for (std::thread& thread : threads)
        thread.join();
    for (const tRecord& record : s_aRecords)
        EXPECT_EQ(MXGetReachedCount(&record), kThreads * kBumps);
}

TEST(ReachCounter, NamesAreCountedPerKindAndComeSorted)
{
    MXCountReachedName("reach-test-movie", "b.xml");
    MXCountReachedName("reach-test-movie", "a.xml");
    MXCountReachedName("reach-test-movie", "b.xml");
    // The same name under another kind is another entry.
    MXCountReachedName("reach-test-other", "a.xml");
    std::vector<tMXReachedName> mine;
    for (tMXReachedName& entry : MXGetReachedNames())
        if (entry.m_strKind.rfind("reach-test-", 0) == 0)
            mine.push_back(entry);
    ASSERT_EQ(mine.size(), 3u);
    EXPECT_EQ(mine[0].m_strName, "a.xml");
    EXPECT_EQ(mine[0].m_ulCount, 1u);
    EXPECT_EQ(mine[1].m_strName, "b.xml");
    EXPECT_EQ(mine[1].m_ulCount, 2u);
    EXPECT_EQ(mine[2].m_strKind, "reach-test-other");
}
