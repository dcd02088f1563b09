// The gate, the run's last mission, played by the program on a profile whose difficulty window has reached
// it: at the start the energy pickup flies to the hero and is taken, the health-bound spawner's brawlers
// come, its second wave once the first has lost half its health, and they stand on the start chunk's ground
// all the while; its objective panel is titled "Gate". What the run reached is read back from its reach
// report.
#include "MessageSystem/MXMessageInterface.h"
#include "ProgramProcesses.h"
#include "SampleSession.h"
#include "session/GHGameSession.h"
#include "session/GHProfileStorage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Waits, a few frames a look, until the program keeps `count` actors of the prefab; false when it never
// does within the looks.
bool GateCountComesTo(tProcess& side, const std::string& prefab, long count, int looks, size_t& mark,
                      tDeadline deadline)
{
    for (int look = 0; look < looks; ++look)
    {
        PutAwayTutorialPages(side, mark, deadline);
        if (CountSaid(side, prefab, deadline) == count)
            return true;
        if (!WaitFrames(side, 5, deadline))
            return false;
    }
    return false;
}

// How far right of the start the start chunk's brawlers are looked for: the arenas begin well beyond.
constexpr float kGateStartReach = 3000.0f;

struct tGateActor
{
    long m_lId = -1;
    float m_fX = 0.0f;
    float m_fZ = 0.0f;
};

// Our actors of the prefab and where they stand, from a "world" report.
std::vector<tGateActor> GateActorsOf(tProcess& side, const std::string& prefab, tDeadline deadline)
{
    const size_t from = side.m_strOutput.size();
    SendLine(side, "world");
    std::vector<tGateActor> found;
    if (!WaitForOutput(side, "LAN play: world end\n", deadline, from))
        return found;
    const size_t end = side.m_strOutput.find("LAN play: world end\n", from);
    std::istringstream lines(side.m_strOutput.substr(from, end - from));
    const std::string head = "LAN play: world actor ";
    const std::string named = " " + prefab + " (";
    for (std::string line; std::getline(lines, line);)
    {
        const size_t at = line.find(named);
        if (line.compare(0, head.size(), head) != 0 || at == std::string::npos)
            continue;
        tGateActor actor;
        float y = 0.0f;
        actor.m_lId = std::strtol(line.c_str() + head.size(), nullptr, 10);
        if (std::sscanf(line.c_str() + at + named.size(), "%f, %f, %f", &actor.m_fX, &y, &actor.m_fZ) == 3)
            found.push_back(actor);
    }
    return found;
}
// The lines of a "world" report about the prefabs: what a failure shows of where they stand.
std::string GateWorldSaid(tProcess& side, const std::vector<std::string>& prefabs, tDeadline deadline)
{
    const size_t from = side.m_strOutput.size();
    SendLine(side, "world");
    if (!WaitForOutput(side, "LAN play: world end\n", deadline, from))
        return {};
    std::istringstream lines(
        side.m_strOutput.substr(from, side.m_strOutput.find("LAN play: world end\n", from) - from));
    std::string said;
    for (std::string line; std::getline(lines, line);)
        for (const std::string& prefab : prefabs)
            if (line.find(" " + prefab + " (") != std::string::npos)
                said += line + "\n";
    return said;
}
} // namespace

TEST(GatePrograms, TheGatesStartHoldsADrawnEnergyPickupAndAHealthBoundSpawnerWhoseBrawlersStayOnTheGround)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScratchFolder userData;
    tScopedEnv xdg("XDG_DATA_HOME", userData.Path().string());
    tScopedEnv user("KELVARAN_USER_ID", "4242");
    const tDeadline deadline = ProgramDeadline();
    {
        // A profile whose window has come to the gate's floor, saved as the program will find it.
        tSampleEngine engine = BootSampleEngine(true, true);
        GHGameSession* session = GHGameSession::GetInstance();
        ASSERT_NE(session, nullptr);
        GHPlayerData* profile = session->GetPlayerData();
        ASSERT_NE(profile, nullptr);
        profile->m_iDifficultyMin = 16;
        profile->m_iDifficultyMax = 16;
        session->SaveProfile(false);
        while (!session->IsSavingDone() && std::chrono::steady_clock::now() < deadline)
        {
            if (MXMessageInterface* messages = MXMessageInterface::GetInterface())
                messages->ProcessIncomingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(session->IsSavingDone());
        ASSERT_FALSE(session->GetProfileStorage().HasLastWriteFailed(GHProfileStorage::kSlotSaveGame));
        ShutdownWithPads(engine);
        delete engine.m_pResources;
    }

    const std::string reachSetting = ReachReportSetting();
    const std::string reach = reachSetting.substr(reachSetting.find('=') + 1);
    const std::string errors = userData.Path().string() + "/program-stderr.txt";
    tProcess program = StartProgram({MX_KELVARAN_EXECUTABLE},
                                    {"XDG_DATA_HOME=" + userData.Path().string(), "KELVARAN_USER_ID=4242",
                                     "KELVARAN_MISSION=1", "KELVARAN_SEED=7", "KELVARAN_LAN_COMMANDS=1",
                                     "KELVARAN_LAN_PORT=" + LanPortFor("gatestart"), reachSetting},
                                    true, errors);
    tProgramReaper reaper{{&program}};
    ASSERT_GT(program.m_iPid, 0);
    ASSERT_TRUE(WaitForOutput(program, "LAN play: state GHGameState_LoadingScreen", deadline))
        << program.m_strOutput;
    bool landed = false;
    while (!landed && std::chrono::steady_clock::now() < deadline)
    {
        SendLine(program, "tap Return");
        landed = WaitForOutputInFrames(program, "LAN play: this player's hero is actor ", 30, deadline);
    }
    ASSERT_TRUE(landed) << program.m_strOutput;
    const long hero = NumberSaid(program, "LAN play: this player's hero is actor ", deadline);
    ASSERT_GT(hero, 0);
    ASSERT_EQ(CountSaid(program, "spawner_brawlers_bound", deadline), 1) << "the gate was drawn\n"
                                                                         << program.m_strOutput;
    size_t mark = 0;
    SendLine(program, "hero guarded");
    ASSERT_TRUE(WaitForOutput(program, "LAN play: the hero is guarded", deadline)) << program.m_strOutput;

    const std::vector<std::string> watched = {"pickup_energy_drawn", "spawner_brawlers_bound", "mob_brawler",
                                              "hero_gunner"};
    // The pickup right of where the hero lands flies to it and is taken.
    EXPECT_TRUE(GateCountComesTo(program, "pickup_energy_drawn", 0, 300, mark, deadline))
        << GateWorldSaid(program, watched, deadline);
    // The first brawler comes to the start (the level's arenas have brawlers of their own, far from it); a
    // hit of more than half its health lets the second wave come while the first still stands.
    const auto startBrawlers = [&]
    {
        std::vector<tGateActor> near;
        for (const tGateActor& brawler : GateActorsOf(program, "mob_brawler", deadline))
            if (brawler.m_fX < kGateStartReach)
                near.push_back(brawler);
        return near;
    };
    std::vector<tGateActor> first;
    for (int look = 0; look < 600 && first.empty(); ++look)
    {
        PutAwayTutorialPages(program, mark, deadline);
        first = startBrawlers();
        ASSERT_TRUE(!first.empty() || WaitFrames(program, 5, deadline));
    }
    ASSERT_EQ(first.size(), 1u) << GateWorldSaid(program, watched, deadline);
    SendLine(program, "hit " + std::to_string(first[0].m_lId) + " 60");
    std::vector<tGateActor> both;
    for (int look = 0; look < 600 && both.size() < 2; ++look)
    {
        PutAwayTutorialPages(program, mark, deadline);
        both = startBrawlers();
        ASSERT_TRUE(both.size() >= 2 || WaitFrames(program, 5, deadline));
    }
    EXPECT_EQ(both.size(), 2u) << GateWorldSaid(program, watched, deadline);

    // Both chase the hero about the start chunk for a while and neither falls through its ground.
    float heroAt[3] = {};
    ASSERT_TRUE(PlaceSaid(program, hero, "actor", heroAt, deadline)) << program.m_strOutput;
    for (int look = 0; look < 20; ++look)
    {
        PutAwayTutorialPages(program, mark, deadline);
        ASSERT_TRUE(WaitFrames(program, 15, deadline));
        for (const tGateActor& brawler : startBrawlers())
            EXPECT_GT(brawler.m_fZ, heroAt[2] - 100.0f)
                << "brawler " << brawler.m_lId << " at " << brawler.m_fX << ", " << brawler.m_fZ;
    }

    // The objective panel is titled by the gate's own label, not the default "Mission".
    std::string objective;
    for (int asked = 0; asked < 60 && objective.find(" 'Gate' ") == std::string::npos; ++asked)
    {
        ASSERT_TRUE(WaitFrames(program, 10, deadline));
        const size_t from = program.m_strOutput.size();
        SendLine(program, "hud");
        const std::string head = "LAN play: hud objective ";
        ASSERT_TRUE(WaitForOutput(program, head, deadline, from)) << program.m_strOutput;
        const size_t at = program.m_strOutput.find(head, from);
        ASSERT_TRUE(WaitForOutput(program, "\n", deadline, at));
        objective = program.m_strOutput.substr(at, program.m_strOutput.find('\n', at) - at) + " ";
    }
    EXPECT_NE(objective.find(" 'Gate' "), std::string::npos) << objective;
    EXPECT_EQ(StopProgram(program, deadline), 0) << program.m_strOutput;
    const std::map<std::string, unsigned long> counts = ReadReachCounts(reach);
    for (const char* reached :
         {"component GHActorComponent_SpawnerHealthTracker", "component GHActorComponent_AttractedToPlayer"})
    {
        const auto found = counts.find(reached);
        EXPECT_TRUE(found != counts.end() && found->second > 0) << reached << " in " << reach;
    }
}
