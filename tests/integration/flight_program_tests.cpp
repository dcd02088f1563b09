// The sample's jet harness in the program's own mission, given through its command input: before it the
// hero held up stays on the ground; with it the hero rises while the stick is up and sinks while it is down.
#include "ProgramProcesses.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace
{
size_t CountFlightTutorialPages(const tProcess& side)
{
    const std::string page = "LAN play: state GHGameStateInterface_Tutorial\n";
    size_t count = 0;
    for (size_t at = side.m_strOutput.find(page); at != std::string::npos;
         at = side.m_strOutput.find(page, at + 1))
        ++count;
    return count;
}

// The hero's height after the key was held for the frames (and let go again); NaN when the program did not
// say in time.
float HeightAfterHolding(tProcess& side, long hero, const char* key, long frames, size_t& mark,
                         tDeadline deadline)
{
    PutAwayTutorialPages(side, mark, deadline);
    SendLine(side, std::string("key ") + key + " down");
    const bool held = WaitFrames(side, frames, deadline);
    SendLine(side, std::string("key ") + key + " up");
    float at[3] = {};
    if (!held || !WaitFrames(side, 2, deadline) || !PlaceSaid(side, hero, "actor", at, deadline))
        return __builtin_nanf("");
    return at[2];
}
} // namespace

TEST(FlightPrograms, TheJetHarnessLetsTheHeroRiseWithTheStickUpAndSinkWithItDown)
{
    const auto deadline = ProgramDeadline();
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    const std::string data = std::string(MX_TEST_BINARY_DIR) + "/test-tmp/flight-" + std::to_string(getpid());
    tProcess program = StartProgram(
        {MX_KELVARAN_EXECUTABLE},
        {"KELVARAN_MISSION=1", "KELVARAN_LAN_COMMANDS=1", "KELVARAN_UNPACED=0", "XDG_DATA_HOME=" + data},
        true, data + "-stderr.txt");
    tProgramReaper reaper{{&program}};
    ASSERT_GT(program.m_iPid, 0);
    ASSERT_TRUE(WaitForOutput(program, "LAN play: state GHGameState_LoadingScreen", deadline))
        << program.m_strOutput;
    for (int tap = 0; tap < 300 && !WaitForOutputInFrames(
                                       program, "LAN play: state GHGameStateGame_LevelEntry", 20, deadline);
         ++tap)
        SendLine(program, "tap Return");
    const long hero = NumberSaid(program, "LAN play: this player's hero is actor ", deadline);
    ASSERT_GT(hero, 0) << program.m_strOutput;
    ASSERT_TRUE(WaitForOutput(program, "LAN play: state GHGameStateGame_PlayMission", deadline))
        << program.m_strOutput;
    // The first mission's three tutorial pages pause the world; they are put away before the hero flies.
    size_t mark = 0;
    for (int wait = 0; wait < 100 && CountFlightTutorialPages(program) < 3; ++wait)
    {
        PutAwayTutorialPages(program, mark, deadline);
        ASSERT_TRUE(WaitFrames(program, 20, deadline)) << program.m_strOutput;
    }
    PutAwayTutorialPages(program, mark, deadline);
    SendLine(program, "hero guarded");
    ASSERT_TRUE(WaitForOutput(program, "LAN play: the hero is guarded", deadline)) << program.m_strOutput;

    float start[3] = {};
    ASSERT_TRUE(PlaceSaid(program, hero, "actor", start, deadline)) << program.m_strOutput;
    // Without the harness, up on the stick does not lift the hero.
    const float unharnessed = HeightAfterHolding(program, hero, "W", 20, mark, deadline);
    EXPECT_NEAR(unharnessed, start[2], 5.0f) << program.m_strOutput;

    SendLine(program, "upgrade sample_jet_harness");
    ASSERT_TRUE(WaitForOutput(program, "LAN play: took upgrade sample_jet_harness", deadline))
        << program.m_strOutput;
    const float risen = HeightAfterHolding(program, hero, "W", 20, mark, deadline);
    EXPECT_GT(risen, unharnessed + 100.0f) << program.m_strOutput;
    const float higher = HeightAfterHolding(program, hero, "W", 20, mark, deadline);
    EXPECT_GT(higher, risen + 100.0f) << "it keeps rising while the stick is up";
    const float sunk = HeightAfterHolding(program, hero, "S", 10, mark, deadline);
    EXPECT_LT(sunk, higher - 50.0f) << "down on the stick brings it down";

    EXPECT_EQ(StopProgram(program, deadline), 0) << program.m_strOutput;
}
