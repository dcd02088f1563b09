// Five programs on one machine form a co-op game: one hosts, three join and take slots 1-3, and each of the
// four learns every player's name with nothing on standard error but the no-sound line; the run's treasure
// keys are shared: the host adds big keys through its command input (KELVARAN_LAN_COMMANDS), a client pays
// three, and every member shows the host's count; a fourth joiner finds the game full and is sent back to the
// main menu with its message; when the host dies the others return to the main menu with the lost-connection
// message. Each program has a user folder and name of its own. Loopback only, a discovery port of the
// test's own, every process bounded in time.
#include "ProgramProcesses.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{
struct tCoopProgramPlayer
{
    const char* m_szName;
    const char* m_szUserId;
};

// The slot a client printed, or -1.
int CoopSlotOf(const tProcess& process)
{
    const std::string marker = "LAN play: this player plays slot ";
    const size_t at = process.m_strOutput.find(marker);
    return at == std::string::npos ? -1 : std::atoi(process.m_strOutput.c_str() + at + marker.size());
}
} // namespace

TEST(CoopPrograms, ThreeJoinersTakeSlotsOneToThreeShareNamesAndKeysAFourthIsRefusedAndTheHostsLossIsShown)
{
    const std::string port = LanPortFor("coopplay");
    const std::string data =
        std::string(MX_TEST_BINARY_DIR) + "/test-tmp/coopplay-" + std::to_string(getpid());
    // Five whole engines with software rendering under the sanitizers share the machine: every step has
    // the whole bound, and every wait ends as soon as its line appears.
    // Where the time goes, for a slow run's log.
    const auto started = std::chrono::steady_clock::now();
    const auto mark = [&](const char* what)
    {
        std::printf("[coop] %s after %.0f s\n", what,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        std::fflush(stdout);
    };
    auto deadline = ProgramDeadline();
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    const auto settings = [&](const tCoopProgramPlayer& player)
    {
        return std::vector<std::string>{"KELVARAN_LAN=loopback",
                                        "KELVARAN_LAN_PORT=" + port,
                                        "XDG_DATA_HOME=" + data + "/" + player.m_szName,
                                        "KELVARAN_USER_ID=" + std::string(player.m_szUserId),
                                        std::string("USER=") + player.m_szName,
                                        "KELVARAN_LAN_COMMANDS=1",
                                        "KELVARAN_UNPACED=0"};
    };
    const tCoopProgramPlayer hostPlayer{"Hostelle", "3100"};
    const std::array<tCoopProgramPlayer, 3> joiners{{{"Bram", "3101"}, {"Cora", "3102"}, {"Dara", "3103"}}};
    const tCoopProgramPlayer late{"Evan", "3104"};

    // A lobby with room for five, so that the game session itself must turn the fourth joiner away.
    std::vector<std::string> hostSettings = settings(hostPlayer);
    hostSettings.push_back("KELVARAN_HOST_LOBBY=5");
    std::vector<tProcess> clients;
    clients.reserve(joiners.size());
    tProcess refused;
    // Each program's standard error, read once the four have joined.
    std::filesystem::create_directories(data);
    const auto errorsOf = [&](const tCoopProgramPlayer& player)
    { return data + "/" + player.m_szName + ".err"; };
    tProcess host = StartProgram({MX_KELVARAN_EXECUTABLE}, hostSettings, true, errorsOf(hostPlayer));
    tProgramReaper reaper{{&host, &refused}};
    ASSERT_GT(host.m_iPid, 0);
    ASSERT_TRUE(WaitForOutput(host, "LAN play: hosting lobby ", deadline)) << host.m_strOutput;
    WaitForOutput(host, "\n", deadline, host.m_strOutput.find("LAN play: hosting lobby "));
    const size_t at = host.m_strOutput.find("LAN play: hosting lobby ") + 24;
    const std::string lobby = host.m_strOutput.substr(at, host.m_strOutput.find('\n', at) - at);
    mark("the host's lobby");

    // One joiner at a time: a lobby answers a join within a few seconds, which a host starved by several
    // engines starting at once can miss.
    std::map<int, std::string> nameOfSlot{{0, hostPlayer.m_szName}};
    for (const tCoopProgramPlayer& joiner : joiners)
    {
        clients.push_back(StartProgram({MX_KELVARAN_EXECUTABLE, "+connect_lobby", lobby}, settings(joiner),
                                       true, errorsOf(joiner)));
        tProcess& client = clients.back();
        reaper.m_apProcesses.push_back(&client);
        ASSERT_GT(client.m_iPid, 0);
        ASSERT_TRUE(WaitForOutput(client, "LAN play: this player plays slot ", deadline))
            << joiner.m_szName << "\n"
            << client.m_strOutput;
        WaitForOutput(client, "\n", deadline, client.m_strOutput.find("plays slot "));
        nameOfSlot[CoopSlotOf(client)] = joiner.m_szName;
        mark(joiner.m_szName);
    }
    // Each client has a slot of its own among 1-3.
    ASSERT_EQ(nameOfSlot.size(), 4u);
    EXPECT_EQ(nameOfSlot.begin()->first, 0);
    EXPECT_EQ(nameOfSlot.rbegin()->first, 3);
    std::string everyName = "LAN play: names ";
    for (const auto& [slot, name] : nameOfSlot)
        everyName += (slot ? ", " : "") + std::to_string(slot) + "=" + name;
    everyName += "\n";
    for (const char* id : {"3101", "3102", "3103"})
        EXPECT_TRUE(host.m_strOutput.find(std::string("LAN play: player ") + id + " plays slot ") !=
                        std::string::npos ||
                    WaitForOutput(host, std::string("LAN play: player ") + id + " plays slot ", deadline))
            << host.m_strOutput;
    EXPECT_TRUE(WaitForOutput(host, everyName, deadline)) << everyName << host.m_strOutput;
    for (size_t i = 0; i < clients.size(); ++i)
        EXPECT_TRUE(WaitForOutput(clients[i], everyName, deadline))
            << joiners[i].m_szName << " should show " << everyName << clients[i].m_strOutput;

    mark("every name everywhere");
    // Four joined with nothing to warn about anywhere.
    EXPECT_THAT(UnexpectedErrorEntries(errorsOf(hostPlayer)), testing::IsEmpty());
    for (const tCoopProgramPlayer& joiner : joiners)
        EXPECT_THAT(UnexpectedErrorEntries(errorsOf(joiner)), testing::IsEmpty()) << joiner.m_szName;

    // Keys: a client cannot make them, the host can; a client pays three of five big keys and every member
    // shows the two left.
    std::vector<tProcess*> everyone{&host};
    for (tProcess& client : clients)
        everyone.push_back(&client);
    const auto everyoneShows = [&](const std::string& line, const std::vector<size_t>& from)
    {
        for (size_t i = 0; i < everyone.size(); ++i)
            EXPECT_TRUE(WaitForOutput(*everyone[i], line, deadline, from[i])) << i << "\n"
                                                                              << everyone[i]->m_strOutput;
    };
    const auto outputEnds = [&]
    {
        std::vector<size_t> ends;
        for (const tProcess* program : everyone)
            ends.push_back(program->m_strOutput.size());
        return ends;
    };
    deadline = ProgramDeadline();
    std::vector<size_t> from = outputEnds();
    SendLine(clients[0], "keys 2 5");
    EXPECT_TRUE(WaitForOutput(clients[0], "LAN play: a client only pays keys", deadline, from[1]))
        << clients[0].m_strOutput;
    SendLine(host, "keys 2 5");
    everyoneShows("LAN play: treasure keys 0 0 5\n", from);
    from = outputEnds();
    SendLine(clients[0], "keys 2 -3");
    EXPECT_TRUE(WaitForOutput(clients[0], "LAN play: paid 3 keys of kind 2", deadline, from[1]))
        << clients[0].m_strOutput;
    everyoneShows("LAN play: treasure keys 0 0 2\n", from);
    mark("the shared keys");

    // The fourth joiner enters the lobby and is kicked by the game: back to the main menu with the reason.
    deadline = ProgramDeadline();
    refused = StartProgram({MX_KELVARAN_EXECUTABLE, "+connect_lobby", lobby}, settings(late));
    ASSERT_GT(refused.m_iPid, 0);
    EXPECT_TRUE(WaitForOutput(refused, "LAN play: the main menu shows \"str_error_multiplayer_session_full\"",
                              deadline))
        << refused.m_strOutput;
    EXPECT_EQ(refused.m_strOutput.find("plays slot"), std::string::npos) << refused.m_strOutput;
    EXPECT_EQ(host.m_strOutput.find("player 3104 plays slot"), std::string::npos) << host.m_strOutput;
    EXPECT_EQ(StopProgram(refused, deadline), 0) << refused.m_strOutput;
    mark("the refused joiner");

    // The host dies: every client finds itself in the main menu with the lost-connection message.
    KillProgram(host);
    deadline = ProgramDeadline();
    for (size_t i = 0; i < clients.size(); ++i)
    {
        EXPECT_TRUE(
            WaitForOutput(clients[i], "LAN play: the main menu shows \"str_lost_host_connection\"", deadline))
            << joiners[i].m_szName << "\n"
            << clients[i].m_strOutput;
    }
    mark("the lost host");
    deadline = ProgramDeadline();
    std::vector<tProcess*> stopping;
    for (tProcess& client : clients)
        stopping.push_back(&client);
    const std::vector<int> codes = StopPrograms(stopping, deadline);
    for (size_t i = 0; i < clients.size(); ++i)
        EXPECT_EQ(codes[i], 0) << joiners[i].m_szName << "\n" << clients[i].m_strOutput;
}

// The actor inspector opened in a running mission program: the "inspect" command puts it over the mission,
// a second one finds it there (queued or on the stack: a command may come in the same frame as the first),
// and Escape ends it, so that the next command opens it again; the program then ends cleanly. Each step
// waits for the state the program reports, not for a number of frames.
TEST(CoopPrograms, TheInspectorOpensOverTheRunningMissionAndEscapeEndsIt)
{
    const auto deadline = ProgramDeadline();
    tMissionPair two;
    std::string failure;
    ASSERT_TRUE(StartMissionPair(two, "inspect", deadline, failure)) << failure;
    tProcess& host = two.m_Pair.m_Host;
    const std::string inspecting = "LAN play: state GHGameStateGame_DebugInspect\n";
    size_t from = host.m_strOutput.size();
    SendLine(host, "inspect");
    ASSERT_TRUE(WaitForOutput(host, "LAN play: inspecting\n", deadline, from)) << host.m_strOutput;
    SendLine(host, "inspect");
    ASSERT_TRUE(WaitForOutput(host, "LAN play: already inspecting\n", deadline, from)) << host.m_strOutput;
    ASSERT_TRUE(WaitForOutput(host, inspecting, deadline, from)) << host.m_strOutput;
    from = host.m_strOutput.size();
    SendLine(host, "inspect");
    ASSERT_TRUE(WaitForOutput(host, "LAN play: already inspecting\n", deadline, from)) << host.m_strOutput;

    // Escape, pressed and let go over the inspector, hands the mission back: the program reports the state
    // below it on top again.
    from = host.m_strOutput.size();
    SendLine(host, "tap Escape");
    ASSERT_TRUE(WaitForOutput(host, "LAN play: key Escape up\n", deadline, from)) << host.m_strOutput;
    ASSERT_TRUE(WaitForOutput(host, "LAN play: state GHGameState", deadline, from)) << host.m_strOutput;
    const size_t ended = host.m_strOutput.find("LAN play: state GHGameState", from);
    ASSERT_TRUE(WaitForOutput(host, "\n", deadline, ended)) << host.m_strOutput;
    EXPECT_NE(host.m_strOutput.compare(ended, inspecting.size(), inspecting), 0) << host.m_strOutput;
    from = host.m_strOutput.size();
    SendLine(host, "inspect");
    EXPECT_TRUE(WaitForOutput(host, "inspecting\n", deadline, from)) << host.m_strOutput;
    EXPECT_NE(host.m_strOutput.find("LAN play: inspecting\n", from), std::string::npos)
        << "Escape ended the inspector\n"
        << host.m_strOutput;
    const std::vector<int> codes = StopPrograms({&two.m_Pair.m_Joiner, &host}, deadline);
    EXPECT_EQ(codes[0], 0) << two.m_Pair.m_Joiner.m_strOutput;
    EXPECT_EQ(codes[1], 0) << host.m_strOutput;
}
