// The sample's items and level pieces between two programs on loopback in the mission, each run judged by
// the reach report it leaves: the start chunk's dispenser bought by the host's hero delivers a jackpod that
// falls in, and the purchase is told to the joiner; the joiner's hero buys a second dispenser of the host's,
// and the host takes the joiner's news of it as a sale it served. Beside them a spawner whose brawler wave is
// bound by its health, a pickup drawn to the heroes and an exploder behind its fuse switch are set down at
// the host's hero, and the start chunk carries its update window and a loose block that crumbles away.
#include "ProgramProcesses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The counts a reach report gives, by "kind name".
std::map<std::string, long> ReadReach(const std::string& file)
{
    std::map<std::string, long> counts;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string kind, name;
        long count = 0;
        if (std::getline(fields, kind, '\t') && std::getline(fields, name, '\t') && fields >> count)
            counts[kind + " " + name] = count;
    }
    return counts;
}

// A report file of this test's own in the folder every program run leaves its report in.
std::string OwnReport(const std::string& side)
{
    const std::string setting = ReachReportSetting();
    const std::filesystem::path given = setting.substr(setting.find('=') + 1);
    return (given.parent_path() / ("sample-items-" + side + "-" + given.filename().string())).string();
}

long GoldSaid(const tProcess& side)
{
    const std::string said = "LAN play: gold ";
    const size_t at = side.m_strOutput.rfind(said);
    return at == std::string::npos ? -1
                                   : std::strtol(side.m_strOutput.c_str() + at + said.size(), nullptr, 10);
}

// The network id of a brawler of ours, made by a spawner rather than placed by the level (it has no entry
// name of its own), that the world report places within `reach` of x = `x`; -1 when there is none.
long BrawlerNear(tProcess& side, float x, float reach, tDeadline deadline)
{
    const size_t from = side.m_strOutput.size();
    SendLine(side, "world");
    if (!WaitForOutput(side, "LAN play: world end\n", deadline, from))
        return -1;
    const size_t end = side.m_strOutput.find("LAN play: world end\n", from);
    std::istringstream lines(side.m_strOutput.substr(from, end - from));
    for (std::string line; std::getline(lines, line);)
    {
        const std::string head = "LAN play: world actor ";
        const size_t at = line.find(" mob_brawler mob_brawler (");
        if (line.compare(0, head.size(), head) != 0 || at == std::string::npos)
            continue;
        const float place = std::strtof(line.c_str() + at + 26, nullptr);
        if (std::fabs(place - x) < reach)
            return std::strtol(line.c_str() + head.size(), nullptr, 10);
    }
    return -1;
}

// Asks for the count of a prefab until it is `wanted`, within `frames` of the program's frames.
bool CountComesTo(tProcess& side, const std::string& prefab, long wanted, long frames, tDeadline deadline)
{
    const std::string told = "LAN play: " + std::to_string(wanted) + " actors of " + prefab + "\n";
    for (long waited = 0; waited <= frames; waited += 20)
    {
        const size_t from = side.m_strOutput.size();
        SendLine(side, "count " + prefab);
        if (!WaitForOutput(side, " actors of " + prefab + "\n", deadline, from))
            return false;
        if (side.m_strOutput.find(told, from) != std::string::npos)
            return true;
        if (!WaitFrames(side, 20, deadline))
            return false;
    }
    return false;
}
} // namespace

TEST(SampleItemPrograms, ADispenserBoughtOnEitherSideDeliversAJackpodAndTheSamplesPiecesAreReached)
{
    // Two whole engines under the sanitizers on a loaded machine: the deadline only bounds a hang.
    const auto deadline = ProgramDeadline();
    const std::string hostReport = OwnReport("host");
    const std::string joinerReport = OwnReport("joiner");
    const std::vector<std::string> common = {"KELVARAN_LAN_COMMANDS=1", "KELVARAN_MISSION=1"};
    std::vector<std::string> hostSettings = common, joinerSettings = common;
    hostSettings.push_back("KELVARAN_REACH_REPORT=" + hostReport);
    joinerSettings.push_back("KELVARAN_REACH_REPORT=" + joinerReport);
    tLanPair pair;
    std::string failure;
    ASSERT_TRUE(StartLanPair(pair, "sampleitems", hostSettings, joinerSettings, true, deadline, failure))
        << failure;
    tProcess& host = pair.m_Host;
    tProcess& joiner = pair.m_Joiner;
    const std::string heroSaid = "LAN play: this player's hero is actor ";
    const long hostHero = NumberSaid(host, heroSaid, deadline);
    const long joinerHero = NumberSaid(joiner, heroSaid, deadline);
    ASSERT_GT(hostHero, 0) << host.m_strOutput;
    ASSERT_GT(joinerHero, 0) << joiner.m_strOutput;
    ASSERT_TRUE(
        WaitForOutput(host, "LAN play: replica " + std::to_string(joinerHero) + " of 2222 at (", deadline))
        << host.m_strOutput;
    ASSERT_TRUE(WaitForOutput(host, "LAN play: 2 players in the session\n", deadline)) << host.m_strOutput;
    for (tProcess* side : {&host, &joiner})
    {
        SendLine(*side, "hero guarded");
        ASSERT_TRUE(WaitFrames(*side, 30, deadline));
    }

    // The host's hero buys the start chunk's dispenser: it pays 10 and a jackpod falls in where it stands.
    const size_t askedDispenser = host.m_strOutput.size();
    SendLine(host, "actor of pickup_dispenser");
    const long dispenser = NumberSaid(host, "LAN play: pickup_dispenser is actor ", deadline, askedDispenser);
    ASSERT_GT(dispenser, 0) << host.m_strOutput;
    const long hostGold = GoldSaid(host);
    ASSERT_GE(hostGold, 10) << host.m_strOutput;
    SendLine(host, "bid " + std::to_string(dispenser) + " " + std::to_string(hostHero));
    ASSERT_TRUE(WaitForOutput(host, "LAN play: gold " + std::to_string(hostGold - 10) + "\n", deadline,
                              askedDispenser))
        << host.m_strOutput;
    EXPECT_TRUE(CountComesTo(host, "jackpod_delivery", 1, 300, deadline)) << host.m_strOutput;
    EXPECT_TRUE(CountComesTo(host, "pickup_dispenser", 1, 0, deadline)) << "it opens and stays\n"
                                                                        << host.m_strOutput;

    // A second dispenser of the host's, bought by the joiner's hero: the host serves it and the joiner pays.
    const size_t spawnFrom = host.m_strOutput.size();
    SendLine(host, "spawn pickup_dispenser");
    const long second = NumberSaid(host, "LAN play: spawned pickup_dispenser as actor ", deadline, spawnFrom);
    ASSERT_GT(second, 0) << host.m_strOutput;
    ASSERT_TRUE(
        WaitForOutput(joiner, "LAN play: replica " + std::to_string(second) + " of 1111 at (", deadline))
        << joiner.m_strOutput;
    // A new pickup takes bids only after its first half second.
    ASSERT_TRUE(WaitFrames(host, 60, deadline));
    const long joinerGold = GoldSaid(joiner);
    ASSERT_GE(joinerGold, 10) << joiner.m_strOutput;
    const size_t bidFrom = joiner.m_strOutput.size();
    SendLine(joiner, "bid " + std::to_string(second) + " " + std::to_string(joinerHero));
    ASSERT_TRUE(
        WaitForOutput(joiner, "LAN play: gold " + std::to_string(joinerGold - 10) + "\n", deadline, bidFrom))
        << joiner.m_strOutput;
    EXPECT_TRUE(CountComesTo(host, "jackpod_delivery", 2, 300, deadline)) << host.m_strOutput;

    // At the host's hero: a spawner of brawlers and a pickup drawn to heroes (an exploder with its fuse comes
    // after the spawner's waves).
    const long brawlers = CountSaid(host, "mob_brawler", deadline);
    ASSERT_GE(brawlers, 0) << host.m_strOutput;
    // Each is set down at the origin, where the host's hero then stands: the pickup out of the hero's reach
    // but within its pull. The spawner comes last: it releases nothing on a hero
    // closer than its least range, so both heroes step off from it.
    const struct
    {
        const char* m_szPrefab;
        const char* m_szThen; // with the actor's id in it
    } pieces[] = {
        {"pickup_energy_drawn", "move %ld 200 0 0"},
        {"spawner_brawlers_bound", "hero to %ld"},
    };
    long spawner = -1;
    for (const auto& piece : pieces)
    {
        const size_t from = host.m_strOutput.size();
        SendLine(host, std::string("spawn ") + piece.m_szPrefab);
        const long id = NumberSaid(host, std::string("LAN play: spawned ") + piece.m_szPrefab + " as actor ",
                                   deadline, from);
        ASSERT_GT(id, 0) << host.m_strOutput;
        char then[64] = {};
        std::snprintf(then, sizeof(then), piece.m_szThen, id);
        SendLine(host, then);
        ASSERT_TRUE(WaitFrames(host, 30, deadline)) << piece.m_szPrefab << "\n" << host.m_strOutput;
        spawner = id;
    }
    ASSERT_TRUE(
        WaitForOutput(joiner, "LAN play: replica " + std::to_string(spawner) + " of 1111 at (", deadline))
        << joiner.m_strOutput;
    SendLine(joiner, "hero to " + std::to_string(spawner));
    ASSERT_TRUE(WaitFrames(joiner, 30, deadline));
    SendLine(host, "move " + std::to_string(hostHero) + " -850 0 0");
    SendLine(joiner, "move " + std::to_string(joinerHero) + " -850 0 0");
    // The drawn pickup flies to the hero and is taken; the spawner releases its first brawler.
    EXPECT_TRUE(CountComesTo(host, "pickup_energy_drawn", 0, 600, deadline)) << host.m_strOutput;
    // The spawner counts only a player 800 or more away; the level's mobs and the exploder's shots push the
    // heroes about meanwhile (the more, the slower the machine), so each is set back 850 away while it waits.
    const auto releases = [&](long wanted)
    {
        for (int round = 0; round < 45; ++round)
        {
            if (CountSaid(host, "mob_brawler", deadline) >= wanted)
                return true;
            for (auto [side, hero] : {std::pair{&host, hostHero}, std::pair{&joiner, joinerHero}})
            {
                float at[3] = {};
                if (PlaceSaid(*side, hero, "actor", at, deadline) &&
                    (std::fabs(at[0] + 850.0f) > 50.0f || std::fabs(at[1]) > 50.0f))
                    SendLine(*side, "move " + std::to_string(hero) + " " + std::to_string(-850.0f - at[0]) +
                                        " " + std::to_string(-at[1]) + " 0");
            }
            if (!WaitFrames(host, 20, deadline))
                return false;
        }
        return CountSaid(host, "mob_brawler", deadline) >= wanted;
    };
    ASSERT_TRUE(releases(brawlers + 1)) << host.m_strOutput;
    // The wave is bound by its health: a hit that takes more than half of the brawler's leaves it standing
    // and lets the second wave come.
    const long first = BrawlerNear(host, 0.0f, 2000.0f, deadline);
    ASSERT_GT(first, 0) << host.m_strOutput;
    SendLine(host, "hit " + std::to_string(first) + " 60");
    EXPECT_TRUE(releases(brawlers + 2)) << host.m_strOutput;
    float standing[3] = {};
    EXPECT_TRUE(PlaceSaid(host, first, "actor", standing, deadline)) << "the first still stands\n"
                                                                     << host.m_strOutput;
    // The exploder and its fuse under the host's hero, only now: blown at the spawner while its first brawler
    // stood there, it could finish the wounded brawler before the second wave's count came.
    for (const char* prefab : {"exploder", "exploder_switch"})
    {
        const size_t from = host.m_strOutput.size();
        SendLine(host, std::string("spawn ") + prefab);
        const long id =
            NumberSaid(host, std::string("LAN play: spawned ") + prefab + " as actor ", deadline, from);
        ASSERT_GT(id, 0) << host.m_strOutput;
        SendLine(host, "hero to " + std::to_string(id));
        ASSERT_TRUE(WaitFrames(host, 30, deadline)) << prefab << "\n" << host.m_strOutput;
    }
    // The start chunk's loose block crumbles away on its timer.
    EXPECT_TRUE(CountComesTo(host, "prop_fleeting", 0, 900, deadline)) << host.m_strOutput;

    ExpectCommandedPairStops(host, joiner, deadline);
    // The host took the joiner's purchase news as a sale it served. (The heroes' walk off the spawner
    // crosses the start's tutorial zone, whose news of the host's hero the host refuses from the joiner.)
    for (const std::string& entry : UnexpectedErrorEntries(pair.m_strHostErrors))
        EXPECT_EQ(entry.find("SendJackpodBought"), std::string::npos) << entry;
    EXPECT_TRUE(UnexpectedErrorEntries(pair.m_strJoinerErrors).empty());

    const std::map<std::string, long> onHost = ReadReach(hostReport);
    const std::map<std::string, long> onJoiner = ReadReach(joinerReport);
    const auto count = [](const std::map<std::string, long>& counts, const std::string& key)
    {
        const auto found = counts.find(key);
        return found == counts.end() ? -1 : found->second;
    };
    const char* const reachedOnHost[] = {
        "animstate GHAnimStateCode_Dispensor_Active",
        "animstate GHAnimStateCode_Jackpod_Fall",
        "datagram GHGameSession_Datagram_S2P_SendJackpodBought",
        "component GHActorComponent_SpawnerHealthTracker",
        "component GHActorComponent_AttractedToPlayer",
        "actorcode GHActorCode_Exploder",
        "component GHActorComponent_DeleteOffscreen",
        "actorcode GHActorCode_UpdateWindow",
    };
    for (const char* key : reachedOnHost)
        EXPECT_GT(count(onHost, key), 0) << key;
    // Both purchases are told: the joiner hears the host's and tells its own.
    EXPECT_GE(count(onJoiner, "datagram GHGameSession_Datagram_S2P_SendJackpodBought"), 2);
    EXPECT_GE(count(onHost, "datagram GHGameSession_Datagram_S2P_SendJackpodBought"), 2);
    // The joiner builds the same start chunk.
    EXPECT_GT(count(onJoiner, "actorcode GHActorCode_UpdateWindow"), 0);
}
