// Two programs on one machine play together: one hosts a lobby (KELVARAN_HOST_LOBBY), the other joins it
// with "+connect_lobby", completes the handshake, exchanges heartbeats with the host and sees the host's
// rover as a replica, neither warning about anything; then both stop cleanly. Loopback only; a discovery port
// of the test's own so that parallel runs do not meet; every process bounded in time.
#include "ProgramProcesses.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

TEST(TwoPrograms, OneHostsTheOtherJoinsTheyExchangeHeartbeatsAndTheHostsRoverIsAReplicaThatMoves)
{
    // Two whole engines with software rendering under the sanitizers: a frame can take a second or more.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    tLanPair pair;
    std::string failure;
    ASSERT_TRUE(StartLanPair(pair, "lanplay", {}, {}, false, deadline, failure)) << failure;
    tProcess& host = pair.m_Host;
    tProcess& joiner = pair.m_Joiner;
    for (const char* line : {"LAN play: joined lobby ", "LAN play: world state from the host 1111",
                             "LAN play: heartbeat from 1111", "LAN play: heartbeat answer from 1111",
                             "LAN play: replica ", " moved to (", " velocity ("})
        EXPECT_TRUE(WaitForOutput(joiner, line, deadline)) << line << "\n" << joiner.m_strOutput;
    for (const char* line : {"LAN play: player 2222 completed the handshake", "LAN play: heartbeat from 2222",
                             "LAN play: heartbeat answer from 2222"})
        EXPECT_TRUE(WaitForOutput(host, line, deadline)) << line << "\n" << host.m_strOutput;
    // A join of two has nothing to warn about on either side.
    EXPECT_THAT(UnexpectedErrorEntries(pair.m_strHostErrors), testing::IsEmpty());
    EXPECT_THAT(UnexpectedErrorEntries(pair.m_strJoinerErrors), testing::IsEmpty());

    // The joiner leaves as it stops; the host sees it go and stops cleanly too.
    EXPECT_EQ(StopProgram(joiner, deadline), 0) << joiner.m_strOutput;
    EXPECT_NE(joiner.m_strOutput.find("LAN play: left the session"), std::string::npos) << joiner.m_strOutput;
    EXPECT_TRUE(WaitForOutput(host, "LAN play: player 2222 left", deadline)) << host.m_strOutput;
    EXPECT_EQ(StopProgram(host, deadline), 0) << host.m_strOutput;

    // The replica stands where the host's rover started (far ahead of the camera) before it moves along +x.
    const size_t replica = joiner.m_strOutput.find("LAN play: replica ");
    ASSERT_NE(replica, std::string::npos);
    EXPECT_NE(joiner.m_strOutput.find("of 1111 at (", replica), std::string::npos) << joiner.m_strOutput;
    // Its motion goes the way it glides: +x.
    const size_t velocity = joiner.m_strOutput.find(" velocity (", replica);
    ASSERT_NE(velocity, std::string::npos) << joiner.m_strOutput;
    EXPECT_GT(std::atof(joiner.m_strOutput.c_str() + velocity + 11), 0.0) << joiner.m_strOutput;
}

namespace
{
// The columns of the last "lobby" line the program printed at or after `from`.
std::string LastLobby(const tProcess& side, size_t from)
{
    const std::string prefix = "LAN play: lobby ";
    const size_t at = side.m_strOutput.rfind(prefix);
    if (at == std::string::npos || at < from)
        return {};
    const size_t end = side.m_strOutput.find('\n', at);
    return end == std::string::npos ? std::string() : side.m_strOutput.substr(at + prefix.size(), end - at - prefix.size());
}

// Both the host's column and the joiner's hold a hero.
bool BothColumnsFilled(const std::string& columns)
{
    return columns.find("0=") != std::string::npos && columns.find("0=-") == std::string::npos &&
           columns.find("1=") != std::string::npos && columns.find("1=-") == std::string::npos;
}
} // namespace

// Started at the front end (the logo video plays) to host, or to join as an accepted invitation does, each
// program goes past the logo and title into the co-op lobby and keeps its session: the main menu, which
// leaves any session on entry, is never on the stack, and each lobby shows both players.
TEST(TwoProgramsAtTheFrontEnd, HostAndInvitedJoinerPassTheLogoIntoTheLobbyWithTheSessionKept)
{
    const tDeadline deadline = ProgramDeadline();
    const std::vector<std::string> frontEnd = {"KELVARAN_PREVIEW=0", "KELVARAN_LAN_COMMANDS=1"};
    tLanPair pair;
    std::string failure;
    ASSERT_TRUE(StartLanPair(pair, "frontlobby", frontEnd, frontEnd, true, deadline, failure)) << failure;
    tProcess& host = pair.m_Host;
    tProcess& joiner = pair.m_Joiner;
    const std::string lobbyState = "LAN play: state GHGameStateInterface_MultiplayerCharSelection";
    for (tProcess* side : {&host, &joiner})
    {
        ASSERT_TRUE(WaitForOutput(*side, "LAN play: state GHGameState_BumperVideo", deadline)) << side->m_strOutput;
        const size_t logo = side->m_strOutput.find("LAN play: state GHGameState_BumperVideo");
        // The main menu would leave the session at once: reaching it is the failure, not a long wait.
        ASSERT_EQ(WaitForAnyOutput(*side, {lobbyState, "LAN play: state GHGameStateInterface_MainMenu"}, deadline,
                                   logo),
                  0)
            << side->m_strOutput;
    }
    EXPECT_TRUE(WaitForOutput(joiner, "LAN play: joined lobby ", deadline)) << joiner.m_strOutput;
    EXPECT_TRUE(WaitForOutput(host, "LAN play: player 2222 completed the handshake", deadline))
        << host.m_strOutput;

    // Each lobby comes to show both columns filled; the report is told again on every change.
    for (tProcess* side : {&host, &joiner})
    {
        const size_t entered = side->m_strOutput.find(lobbyState);
        bool both = false;
        while (!both && WaitFrames(*side, 30, deadline))
            both = BothColumnsFilled(LastLobby(*side, entered));
        EXPECT_TRUE(both) << side->m_strOutput;
    }

    // The stack is the lobby's, with neither the main menu nor the logo under it, after the lobby had frames
    // in which a lost session would have shown.
    for (tProcess* side : {&host, &joiner})
    {
        ASSERT_TRUE(WaitFrames(*side, 60, deadline));
        const size_t from = side->m_strOutput.size();
        SendLine(*side, "states");
        ASSERT_TRUE(WaitForOutput(*side, "LAN play: states ", deadline, from)) << side->m_strOutput;
        ASSERT_TRUE(WaitForOutput(*side, "\n", deadline, side->m_strOutput.find("LAN play: states ", from)));
        const size_t at = side->m_strOutput.find("LAN play: states ", from);
        const std::string stack = side->m_strOutput.substr(at, side->m_strOutput.find('\n', at) - at);
        EXPECT_NE(stack.find("GHGameStateInterface_MultiplayerCharSelection"), std::string::npos) << stack;
        EXPECT_EQ(stack.find("MainMenu"), std::string::npos) << stack;
        EXPECT_EQ(stack.find("BumperVideo"), std::string::npos) << stack;
        for (const char* lost : {"LAN play: left the session", "the main menu shows", "state GHGameStateInterface_MainMenu"})
            EXPECT_EQ(side->m_strOutput.find(lost), std::string::npos) << lost << "\n" << side->m_strOutput;
    }
    ExpectCommandedPairStops(host, joiner, deadline);
}
