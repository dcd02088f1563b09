// Two programs on one machine play together: one hosts a lobby (KELVARAN_HOST_LOBBY), the other joins it
// with "+connect_lobby", completes the handshake, exchanges heartbeats with the host and sees the host's
// rover as a replica; then both stop cleanly. Loopback only; a discovery port of the test's own so that
// parallel runs do not meet; every process bounded in time.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
struct tProcess
{
    pid_t m_iPid = -1;
    int m_iOutput = -1;
    std::string m_strOutput;
};

tProcess Start(const std::vector<std::string>& arguments, const std::vector<std::string>& settings)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    environment.insert(environment.end(), settings.begin(), settings.end());
    std::vector<char*> envp, argv;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> copy = arguments;
    for (std::string& argument : copy)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    tProcess process;
    if (posix_spawn(&process.m_iPid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        process.m_iPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe[1]);
    process.m_iOutput = pipe[0];
    return process;
}

// Reads what the process printed until `text` appears or the time is up.
bool WaitForOutput(tProcess& process, const std::string& text, std::chrono::steady_clock::time_point deadline)
{
    while (process.m_strOutput.find(text) == std::string::npos)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry{process.m_iOutput, POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buffer[4096];
        const ssize_t size = read(process.m_iOutput, buffer, sizeof(buffer));
        if (size <= 0)
            return process.m_strOutput.find(text) != std::string::npos;
        process.m_strOutput.append(buffer, static_cast<size_t>(size));
    }
    return true;
}

// The exit code, or -1 when the process had to be killed at the deadline.
int Finish(tProcess& process, std::chrono::steady_clock::time_point deadline)
{
    WaitForOutput(process, "\x01never", deadline); // drains the output until it closes
    int status = 0;
    while (waitpid(process.m_iPid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill(process.m_iPid, SIGKILL);
            waitpid(process.m_iPid, &status, 0);
            close(process.m_iOutput);
            return -1;
        }
        usleep(10000);
    }
    close(process.m_iOutput);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

// Sends the stop signal the program honours at its next frame, then collects its exit code.
int Stop(tProcess& process, std::chrono::steady_clock::time_point deadline)
{
    kill(process.m_iPid, SIGTERM);
    return Finish(process, deadline);
}

TEST(TwoPrograms, OneHostsTheOtherJoinsTheyExchangeHeartbeatsAndTheHostsRoverIsAReplicaThatMoves)
{
    const std::string port = std::to_string(20000 + getpid() % 12000);
    const std::string data = std::string(MX_TEST_BINARY_DIR) + "/test-tmp/lanplay-" + std::to_string(getpid());
    const std::vector<std::string> common = {"KELVARAN_LAN=loopback", "KELVARAN_LAN_PORT=" + port,
                                             "XDG_DATA_HOME=" + data, "KELVARAN_UNPACED=1"};
    // Two whole engines with software rendering under the sanitizers: a frame can take a second or more.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);

    std::vector<std::string> hostSettings = common;
    hostSettings.push_back("KELVARAN_USER_ID=1111");
    hostSettings.push_back("KELVARAN_HOST_LOBBY=1");
    tProcess host = Start({MX_KELVARAN_EXECUTABLE}, hostSettings);
    ASSERT_GT(host.m_iPid, 0);
    ASSERT_TRUE(WaitForOutput(host, "LAN play: hosting lobby ", deadline)) << host.m_strOutput;
    WaitForOutput(host, "\n", deadline);
    const size_t at = host.m_strOutput.find("LAN play: hosting lobby ") + 24;
    const std::string lobby = host.m_strOutput.substr(at, host.m_strOutput.find('\n', at) - at);

    std::vector<std::string> joinerSettings = common;
    joinerSettings.push_back("KELVARAN_USER_ID=2222");
    tProcess joiner = Start({MX_KELVARAN_EXECUTABLE, "+connect_lobby", lobby}, joinerSettings);
    ASSERT_GT(joiner.m_iPid, 0);
    for (const char* line : {"LAN play: joined lobby ", "LAN play: world state from the host 1111",
                             "LAN play: heartbeat from 1111", "LAN play: heartbeat answer from 1111",
                             "LAN play: replica ", " moved to (", " velocity ("})
        EXPECT_TRUE(WaitForOutput(joiner, line, deadline)) << line << "\n" << joiner.m_strOutput;
    for (const char* line : {"LAN play: player 2222 completed the handshake", "LAN play: heartbeat from 2222",
                             "LAN play: heartbeat answer from 2222"})
        EXPECT_TRUE(WaitForOutput(host, line, deadline)) << line << "\n" << host.m_strOutput;

    // The joiner leaves as it stops; the host sees it go and stops cleanly too.
    EXPECT_EQ(Stop(joiner, deadline), 0) << joiner.m_strOutput;
    EXPECT_NE(joiner.m_strOutput.find("LAN play: left the session"), std::string::npos) << joiner.m_strOutput;
    EXPECT_TRUE(WaitForOutput(host, "LAN play: player 2222 left", deadline)) << host.m_strOutput;
    EXPECT_EQ(Stop(host, deadline), 0) << host.m_strOutput;

    // The replica stands where the host's rover started (behind the camera) before it moves along +x.
    const size_t replica = joiner.m_strOutput.find("LAN play: replica ");
    ASSERT_NE(replica, std::string::npos);
    EXPECT_NE(joiner.m_strOutput.find("of 1111 at (", replica), std::string::npos) << joiner.m_strOutput;
    // Its motion goes the way it glides: +x.
    const size_t velocity = joiner.m_strOutput.find(" velocity (", replica);
    ASSERT_NE(velocity, std::string::npos) << joiner.m_strOutput;
    EXPECT_GT(std::atof(joiner.m_strOutput.c_str() + velocity + 11), 0.0) << joiner.m_strOutput;
}
