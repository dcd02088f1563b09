// The mobs of the sample that do not walk paths, in the program's own mission, driven through its command
// input: a rail rider rides its lift rail up and down from where it is put, a climber comes up over the
// ledge it stands on before it fights, a launched mob holds its launch until its death, and a crate that
// mobs may stand on opens a nav space of its own while it stands. What the run entered is read back from the
// reach report the program writes as it stops.
#include "ProgramProcesses.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
size_t g_uTutorialMark = 0;

// The anim state the program says the actor is in; empty when it says nothing in time.
std::string AnimStateSaid(tProcess& side, long id, tDeadline deadline)
{
    PutAwayTutorialPages(side, g_uTutorialMark, deadline);
    const size_t from = side.m_strOutput.size();
    SendLine(side, "anim " + std::to_string(id));
    const std::string said = "LAN play: actor " + std::to_string(id) + " is in anim state ";
    const std::string none = "LAN play: no actor " + std::to_string(id);
    if (WaitForAnyOutput(side, {said, none}, deadline, from) != 0)
        return {};
    const size_t at = side.m_strOutput.find(said, from) + said.size();
    if (!WaitForOutput(side, "\n", deadline, at))
        return {};
    return side.m_strOutput.substr(at, side.m_strOutput.find('\n', at) - at);
}

long Spawn(tProcess& side, const std::string& prefab, tDeadline deadline)
{
    const size_t from = side.m_strOutput.size();
    SendLine(side, "spawn " + prefab);
    return NumberSaid(side, "LAN play: spawned " + prefab + " as actor ", deadline, from);
}

// How many actors of the prefab the program keeps; -1 when it does not say in time.
long CountOf(tProcess& side, const std::string& prefab, tDeadline deadline)
{
    const size_t from = side.m_strOutput.size();
    SendLine(side, "count " + prefab);
    const std::string tail = " actors of " + prefab + "\n";
    if (!WaitForOutput(side, tail, deadline, from))
        return -1;
    const size_t end = side.m_strOutput.find(tail, from);
    const size_t start = side.m_strOutput.rfind(' ', end - 1) + 1;
    return std::stol(side.m_strOutput.substr(start, end - start));
}
} // namespace

TEST(MobMovesPrograms, ARailRiderRidesAClimberClimbsALaunchedMobHoldsItsLaunchAndACrateOpensANavSpace)
{
    const auto deadline = ProgramDeadline();
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    const std::string reachSetting = ReachReportSetting();
    const std::string reach = reachSetting.substr(reachSetting.find('=') + 1);
    // A user folder of this run's own: a repeat of the test in one process must not start from the profile
    // (tutorials seen, the run's progress) that the run before it saved.
    static int s_iRun = 0;
    const std::string data = std::string(MX_TEST_BINARY_DIR) + "/test-tmp/mobmoves-" + std::to_string(getpid()) +
                             "-" + std::to_string(++s_iRun);
    tProcess program = StartProgram({MX_KELVARAN_EXECUTABLE},
                                    {"KELVARAN_MISSION=1", "KELVARAN_LAN_COMMANDS=1", "KELVARAN_UNPACED=0",
                                     "XDG_DATA_HOME=" + data, reachSetting},
                                    true, data + "-stderr.txt");
    tProgramReaper reaper{{&program}};
    ASSERT_GT(program.m_iPid, 0);
    // Alone, the loaded mission waits for the player's Return.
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
    g_uTutorialMark = 0;
    // The first mission shows its three tutorial pages five seconds of play apart, each pausing the world:
    // they are put away before the mobs come, so that nothing of theirs is spawned into a pause.
    const std::string page = "LAN play: state GHGameStateInterface_Tutorial\n";
    const auto pages = [&]
    {
        size_t count = 0;
        for (size_t at = program.m_strOutput.find(page); at != std::string::npos;
             at = program.m_strOutput.find(page, at + 1))
            ++count;
        return count;
    };
    for (int wait = 0; wait < 100 && pages() < 3; ++wait)
    {
        PutAwayTutorialPages(program, g_uTutorialMark, deadline);
        ASSERT_TRUE(WaitFrames(program, 20, deadline)) << program.m_strOutput;
    }
    PutAwayTutorialPages(program, g_uTutorialMark, deadline);
    SendLine(program, "hero guarded");
    ASSERT_TRUE(WaitForOutput(program, "LAN play: the hero is guarded", deadline)) << program.m_strOutput;
    float heroAt[3] = {};
    ASSERT_TRUE(PlaceSaid(program, hero, "actor", heroAt, deadline)) << program.m_strOutput;

    // The climber comes in climbing over the ledge it stands on (the climb's end is watched in-process, in
    // mob_program_tests.cpp).
    const long climber = Spawn(program, "mob_climber", deadline);
    ASSERT_GT(climber, 0) << program.m_strOutput;
    // Its graph starts in the climb: the first state the program tells is the climb, or what follows it.
    const std::string climberState = AnimStateSaid(program, climber, deadline);
    EXPECT_EQ(climberState.rfind("Climber", 0), 0u) << climberState;
    // Out of the way of the next ones, which come where it came.
    SendLine(program, "move " + std::to_string(climber) + " -300 0 0");

    // The launched mob stays in its launch: nothing of its own takes it out.
    const long launched = Spawn(program, "mob_launched", deadline);
    ASSERT_GT(launched, 0) << program.m_strOutput;
    SendLine(program, "move " + std::to_string(launched) + " 300 0 0");
    for (int look = 0; look < 30; ++look)
    {
        PutAwayTutorialPages(program, g_uTutorialMark, deadline);
        ASSERT_TRUE(WaitFrames(program, 2, deadline));
    }
    EXPECT_EQ(AnimStateSaid(program, launched, deadline), "LaunchedLaunch");

    // The crate switches its nav space on as it is set up: one more connector, on its top.
    const std::string connector = "navigaion\\navigation_connector_static";
    const long connectors = CountOf(program, connector, deadline);
    ASSERT_GE(connectors, 0) << program.m_strOutput;
    const long crate = Spawn(program, "crate_stepping", deadline);
    ASSERT_GT(crate, 0) << program.m_strOutput;
    EXPECT_EQ(CountOf(program, connector, deadline), connectors + 1);

    ASSERT_TRUE(PlaceSaid(program, hero, "actor", heroAt, deadline)) << program.m_strOutput;
    // The rider, set beside the hero, rides its rail: up 240 and back, every four seconds.
    const long rider = Spawn(program, "mob_rail_rider", deadline);
    ASSERT_GT(rider, 0) << program.m_strOutput;
    SendLine(program, "move " + std::to_string(rider) + " " + std::to_string(heroAt[0] + 700.0f) + " 0 " +
                          std::to_string(heroAt[2] + 100.0f));
    ASSERT_TRUE(WaitForOutput(program, "LAN play: moved authority " + std::to_string(rider), deadline))
        << program.m_strOutput;
    std::string riderState;
    for (int look = 0; look < 300 && riderState != "MobRailMove"; ++look)
        riderState = AnimStateSaid(program, rider, deadline);
    EXPECT_EQ(riderState, "MobRailMove");
    float low = 1e30f, high = -1e30f;
    // Looked at every other frame until it has ridden: an unpaced program's frames may be short.
    for (int look = 0; look < 3000 && high - low < 150.0f; ++look)
    {
        PutAwayTutorialPages(program, g_uTutorialMark, deadline);
        ASSERT_TRUE(WaitFrames(program, 2, deadline));
        float at[3] = {};
        ASSERT_TRUE(PlaceSaid(program, rider, "actor", at, deadline)) << program.m_strOutput;
        low = std::min(low, at[2]);
        high = std::max(high, at[2]);
        EXPECT_NEAR(at[0], heroAt[0] + 700.0f, 20.0f) << "a lift rail goes up and down only";
    }
    EXPECT_GE(high - low, 150.0f) << "the rider rode its rail from " << low << " to " << high;

    // Killed, the launched mob dies out of its launch; broken, the crate takes its nav space away.
    SendLine(program, "hit " + std::to_string(launched) + " 100000");
    SendLine(program, "hit " + std::to_string(crate) + " 100");
    bool launchedGone = false, crateGone = false;
    for (int look = 0; look < 300 && !(launchedGone && crateGone); ++look)
    {
        PutAwayTutorialPages(program, g_uTutorialMark, deadline);
        const size_t from = program.m_strOutput.size();
        SendLine(program, "where " + std::to_string(launched) + " " + std::to_string(crate));
        ASSERT_TRUE(WaitForOutput(program, "LAN play: ", deadline, from));
        ASSERT_TRUE(WaitFrames(program, 2, deadline));
        const std::string said = program.m_strOutput.substr(from);
        launchedGone =
            launchedGone || said.find("no actor " + std::to_string(launched) + "\n") != std::string::npos;
        crateGone = crateGone || said.find("no actor " + std::to_string(crate) + "\n") != std::string::npos;
    }
    EXPECT_TRUE(launchedGone) << "the launched mob died";
    EXPECT_TRUE(crateGone) << "the crate broke";

    EXPECT_EQ(StopProgram(program, deadline), 0) << program.m_strOutput;
    const std::map<std::string, unsigned long> counts = ReadReachCounts(reach);
    for (const char* entered :
         {"animstate GHAnimStateCode_GenericMob_RailMove", "animstate GHAnimStateCode_GenericMob_ClimbLedge",
          "animstate GHAnimStateCode_GenericMob_Launch", "animstate GHAnimStateCode_GenericMob_Die",
          "component GHActorComponent_TempNavSpace"})
    {
        const auto found = counts.find(entered);
        EXPECT_TRUE(found != counts.end() && found->second > 0) << entered << " in " << reach;
    }
}
