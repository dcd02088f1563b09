// The run's treasure keys between three real programs on loopback: the host adds big keys, a client pays
// some through its command input (KELVARAN_LAN_COMMANDS), and every member prints the count the host then
// holds. Each program has a user folder of its own; every wait is bounded.
#include "ProgramProcesses.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

// Launches a host, reads the lobby number from its output and starts two clients with that number,
// then drives the programs by sending command lines and waiting for the printed replies. The text
// gathered in each program's m_strOutput carries all the results, so an offset into it is noted
// before commands go out, and only later text counts as an answer. A failed ASSERT ends the test
// early, while a failed EXPECT lets the remaining programs still be checked and stopped.
TEST(CoopKeysPrograms, AClientPayingThreeBigKeysLowersTheCountOnEveryPeer)
{
    // Ports run from 21000 to 31999; process id 1000 gives 17005 % 11000 = 6005, so 27005. Ids
    // less than 11000 apart never share a port, as 17 and 11000 have no common factor.
    const std::string port = std::to_string(21000 + (getpid() * 17 + 5) % 11000);
    const std::string data =
        std::string(MX_TEST_BINARY_DIR) + "/test-tmp/coopkeys-" + std::to_string(getpid());
    const auto within = [](int seconds)
    { return std::chrono::steady_clock::now() + std::chrono::seconds(seconds); };
    // One point in time shared by every wait up to the key checks, not 180 seconds for each.
    auto deadline = within(180);
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    const auto settings = [&](const char* name, const char* id)
    {
        return std::vector<std::string>{"KELVARAN_LAN=loopback",
                                        "KELVARAN_LAN_PORT=" + port,
                                        "XDG_DATA_HOME=" + data + "/" + name,
                                        std::string("KELVARAN_USER_ID=") + id,
                                        std::string("USER=") + name,
                                        "KELVARAN_LAN_COMMANDS=1",
                                        "KELVARAN_UNPACED=0"};
    };

    std::vector<std::string> hostSettings = settings("Hostelle", "3200");
    hostSettings.push_back("KELVARAN_HOST_LOBBY=1");
    tProcess host = StartProgram({MX_KELVARAN_EXECUTABLE}, hostSettings, true);
    std::array<tProcess, 2> clients;
    // Declared after the processes it points to, so it is destroyed before them, also when an
    // ASSERT returns early.
    tProgramReaper reaper{{&host, &clients[0], &clients[1]}};
    ASSERT_GT(host.m_iPid, 0);
    ASSERT_TRUE(WaitForOutput(host, "LAN play: hosting lobby ", deadline)) << host.m_strOutput;
    // The marker can arrive before the rest of its line; without the newline the lobby number
    // could be cut short.
    WaitForOutput(host, "\n", deadline, host.m_strOutput.find("LAN play: hosting lobby "));
    // The marker is 24 characters long, so the number starts right behind it.
    const size_t at = host.m_strOutput.find("LAN play: hosting lobby ") + 24;
    const std::string lobby = host.m_strOutput.substr(at, host.m_strOutput.find('\n', at) - at);

    // One joiner at a time, as a starved host may miss a join otherwise.
    const char* names[] = {"Bram", "Cora"};
    const char* ids[] = {"3201", "3202"};
    for (size_t i = 0; i < clients.size(); ++i)
    {
        clients[i] =
            StartProgram({MX_KELVARAN_EXECUTABLE, "+connect_lobby", lobby}, settings(names[i], ids[i]), true);
        ASSERT_GT(clients[i].m_iPid, 0);
        ASSERT_TRUE(WaitForOutput(clients[i], "LAN play: this player plays slot ", deadline))
            << names[i] << "\n"
            << clients[i].m_strOutput;
    }
    ASSERT_TRUE(WaitForOutput(host, "LAN play: player 3202 plays slot ", deadline)) << host.m_strOutput;

    std::array<tProcess*, 3> everyone{&host, &clients[0], &clients[1]};
    // Same order as everyone: from[1] belongs to clients[0].
    std::array<size_t, 3> from{};
    for (size_t i = 0; i < everyone.size(); ++i)
        from[i] = everyone[i]->m_strOutput.size();
    // A client cannot make keys; the host can.
    SendLine(clients[0], "keys 2 5");
    EXPECT_TRUE(WaitForOutput(clients[0], "LAN play: a client only pays keys", deadline, from[1]))
        << clients[0].m_strOutput;
    SendLine(host, "keys 2 5");
    for (size_t i = 0; i < everyone.size(); ++i)
        EXPECT_TRUE(WaitForOutput(*everyone[i], "LAN play: treasure keys 0 0 5\n", deadline, from[i]))
            << i << "\n"
            << everyone[i]->m_strOutput;

    for (size_t i = 0; i < everyone.size(); ++i)
        from[i] = everyone[i]->m_strOutput.size();
    // A negative amount pays: 5 - 3 leaves the 2 awaited below.
    SendLine(clients[0], "keys 2 -3");
    EXPECT_TRUE(WaitForOutput(clients[0], "LAN play: paid 3 keys of kind 2", deadline, from[1]))
        << clients[0].m_strOutput;
    for (size_t i = 0; i < everyone.size(); ++i)
        EXPECT_TRUE(WaitForOutput(*everyone[i], "LAN play: treasure keys 0 0 2\n", deadline, from[i]))
            << i << "\n"
            << everyone[i]->m_strOutput;

    // Stopping gets its own minute, however much of the first bound was used.
    deadline = within(60);
    for (tProcess* program : everyone)
        EXPECT_EQ(StopProgram(*program, deadline), 0) << program->m_strOutput;
}
