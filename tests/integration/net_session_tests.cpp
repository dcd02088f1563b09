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
