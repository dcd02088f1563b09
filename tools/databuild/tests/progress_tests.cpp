// The tools' progress lines: a line per tenth of counted work once the quiet time has passed, nothing
// before it, and at most one line per quiet time for work that cannot be counted.
#include "MXToolProgress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace
{
struct tLines
{
    std::vector<std::string> m_astrLines;
    MXToolProgress::tReport Report()
    {
        return [this](const std::string& line) { m_astrLines.push_back(line); };
    }
};
} // namespace

TEST(ToolProgress, CountedWorkSaysEachTenthOnceAndStopsAtTheTotal)
{
    const struct
    {
        std::size_t m_ulTotal;
        std::size_t m_ulStep;
        std::vector<std::string> m_astrExpected;
    } cases[] = {
        {25,
         1,
         {"w: 3/25 (12%)", "w: 5/25 (20%)", "w: 8/25 (32%)", "w: 10/25 (40%)", "w: 13/25 (52%)",
          "w: 15/25 (60%)", "w: 18/25 (72%)", "w: 20/25 (80%)", "w: 23/25 (92%)", "w: 25/25 (100%)"}},
        // Steps that jump several tenths give one line, not one per tenth passed.
        {10, 4, {"w: 4/10 (40%)", "w: 8/10 (80%)", "w: 10/10 (100%)"}},
        // Fewer items than tenths.
        {3, 1, {"w: 1/3 (33%)", "w: 2/3 (66%)", "w: 3/3 (100%)"}},
    };
    for (const auto& c : cases)
    {
        tLines lines;
        MXToolProgress progress(lines.Report(), "w", c.m_ulTotal, std::chrono::seconds(0));
        // One step more than the work holds: a count past the total says nothing new.
        for (std::size_t done = 0; done < c.m_ulTotal + c.m_ulStep; done += c.m_ulStep)
            progress.Advance(c.m_ulStep);
        EXPECT_EQ(lines.m_astrLines, c.m_astrExpected) << "total " << c.m_ulTotal;
    }
}

TEST(ToolProgress, AShortRunAndUncountedWorkWithoutACountSayNothing)
{
    tLines lines;
    {
        MXToolProgress quick(lines.Report(), "quick", 100, std::chrono::hours(1));
        quick.Advance(50);
        quick.Advance(50);
        quick.Note("still going");
        EXPECT_EQ(quick.GetDone(), 100u);
    }
    MXToolProgress uncounted(lines.Report(), "uncounted", 0, std::chrono::seconds(0));
    uncounted.Advance(7);
    EXPECT_TRUE(lines.m_astrLines.empty()) << lines.m_astrLines.front();

    // Past the quiet time a note names the item; without a report nothing fails.
    uncounted.Note("shader/gbuffer");
    EXPECT_EQ(lines.m_astrLines, std::vector<std::string>{"uncounted: shader/gbuffer"});
    MXToolProgress silent({}, "silent", 4, std::chrono::seconds(0));
    silent.Advance(4);
    silent.Note("x");
}

TEST(ToolProgress, NotesComeAtMostOncePerQuietTime)
{
    tLines lines;
    MXToolProgress progress(lines.Report(), "cooking", 0, std::chrono::hours(1));
    progress.Note("a");
    EXPECT_TRUE(lines.m_astrLines.empty());
    // With no quiet time every note is a line.
    MXToolProgress eager(lines.Report(), "cooking", 0, std::chrono::seconds(0));
    eager.Note("a");
    eager.Note("b");
    EXPECT_EQ(lines.m_astrLines, (std::vector<std::string>{"cooking: a", "cooking: b"}));
}
