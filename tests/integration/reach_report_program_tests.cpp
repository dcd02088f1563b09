// The reach report the program writes as it stops: every registered type of the kinds the game runs, with
// how often the run created or ran it, whichever way the program was stopped.
#include "ProgramProcesses.h"
#include "ScratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

struct tReport
{
    // kind -> name -> count
    std::map<std::string, std::map<std::string, unsigned long>> m_Counts;
    std::vector<std::string> m_astrMalformed;

    unsigned long ReachedOf(const std::string& kind) const
    {
        unsigned long reached = 0;
        if (const auto found = m_Counts.find(kind); found != m_Counts.end())
            for (const auto& [name, count] : found->second)
                reached += count > 0 ? 1 : 0;
        return reached;
    }
};

tReport ReadReport(const fs::path& path)
{
    tReport report;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        if (fields.size() != 3 || fields[0].empty() || fields[1].empty() || fields[2].empty() ||
            fields[2].find_first_not_of("0123456789") != std::string::npos)
        {
            report.m_astrMalformed.push_back(line);
            continue;
        }
        report.m_Counts[fields[0]][fields[1]] = std::stoul(fields[2]);
    }
    return report;
}
} // namespace

TEST(ReachReport, TheFrameLimitAndTheStopSignalEachLeaveTheWholeRegistrationWithWhatTheRunReached)
{
    tScratchFolder scratch;
    const struct
    {
        const char* m_szName;
        bool m_bStopBySignal;
        // Below folders nobody made yet.
        fs::path m_Report;
    } stops[] = {{"frame limit", false, scratch.Path() / "limit.txt"},
                 {"stop signal", true, scratch.Path() / "not" / "yet" / "made" / "signal.txt"}};
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    for (const auto& stop : stops)
    {
        SCOPED_TRACE(stop.m_szName);
        std::vector<std::string> settings = {"KELVARAN_PREVIEW=1", "KELVARAN_UNPACED=1",
                                             "XDG_DATA_HOME=" + (scratch.Path() / "user").string(),
                                             "KELVARAN_REACH_REPORT=" + stop.m_Report.string()};
        settings.push_back(stop.m_bStopBySignal ? "KELVARAN_FRAME_LIMIT=0" : "KELVARAN_FRAME_LIMIT=30");
        tProcess program = StartProgram({MX_KELVARAN_EXECUTABLE}, settings);
        tProgramReaper reaper{{&program}};
        ASSERT_GT(program.m_iPid, 0);
        const auto deadline = ProgramDeadline();
        // The signal once the program runs its frames (before, the launcher still stands in its place).
        if (stop.m_bStopBySignal)
        {
            ASSERT_TRUE(WaitForOutput(program, "First frame presented", deadline)) << program.m_strOutput;
        }
        const int exitCode =
            stop.m_bStopBySignal ? StopProgram(program, deadline) : FinishProgram(program, deadline);
        ASSERT_EQ(exitCode, 0) << program.m_strOutput;
        ASSERT_TRUE(fs::exists(stop.m_Report));
        EXPECT_FALSE(fs::exists(stop.m_Report.string() + ".part"));

        const tReport report = ReadReport(stop.m_Report);
        EXPECT_THAT(report.m_astrMalformed, testing::IsEmpty());
        // Every kind is registered, reached or not: the report is also the registration list.
        for (const char* kind : {"actorcode", "component", "trigger", "payload", "animstate", "worldcode",
                                 "gamestate", "interface", "resource", "datagram"})
        {
            SCOPED_TRACE(kind);
            EXPECT_GT(report.m_Counts.count(kind) ? report.m_Counts.at(kind).size() : 0u, 0u);
        }
        // Start-up loads the sample's data whichever way the run ends.
        EXPECT_GT(report.ReachedOf("resource"), 0u);
        // Abstract bases are never made: they are not on the list.
        EXPECT_EQ(report.m_Counts.at("actorcode").count("MXActorCode"), 0u);
        EXPECT_EQ(report.m_Counts.at("gamestate").count("MXGameState"), 0u);
        // The preview never opens the finish screen, yet its state is registered.
        ASSERT_EQ(report.m_Counts.at("gamestate").count("GHGameStateInterface_FinishGame"), 1u);
        EXPECT_EQ(report.m_Counts.at("gamestate").at("GHGameStateInterface_FinishGame"), 0u);
        if (!stop.m_bStopBySignal)
        {
            // 30 frames of the preview: its state entered, its world's codes made, its actors built.
            EXPECT_GT(report.ReachedOf("gamestate"), 0u);
            EXPECT_GT(report.ReachedOf("worldcode"), 0u);
            EXPECT_GT(report.ReachedOf("component"), 0u);
        }
    }
    ASSERT_EQ(chdir("/"), 0);
}
