// Two programs on one machine play together: one hosts a lobby, the other joins it with "+connect_lobby",
// completes the handshake, answers a datagram and leaves. Loopback only; a discovery port of the test's
// own so that parallel runs do not meet; every process bounded in time.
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

TEST(TwoPrograms, JoinOverLoopbackExchangeADatagramAndTheJoinerLeavesCleanly)
{
    const std::string port = std::to_string(20000 + getpid() % 12000);
    const std::string data =
        std::string(MX_TEST_BINARY_DIR) + "/test-tmp/netpeer-" + std::to_string(getpid());
    const std::vector<std::string> common = {"KELVARAN_LAN=loopback", "KELVARAN_LAN_PORT=" + port,
                                             "XDG_DATA_HOME=" + data};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);

    std::vector<std::string> hostSettings = common;
    hostSettings.push_back("KELVARAN_USER_ID=1111");
    tProcess host = Start({MX_NETPEER_EXECUTABLE, "host"}, hostSettings);
    ASSERT_GT(host.m_iPid, 0);
    ASSERT_TRUE(WaitForOutput(host, "\n", deadline) && WaitForOutput(host, "lobby ", deadline))
        << host.m_strOutput;
    WaitForOutput(host, "\n", deadline);
    const size_t at = host.m_strOutput.find("lobby ") + 6;
    const std::string lobby = host.m_strOutput.substr(at, host.m_strOutput.find('\n', at) - at);

    std::vector<std::string> joinerSettings = common;
    joinerSettings.push_back("KELVARAN_USER_ID=2222");
    tProcess joiner = Start({MX_NETPEER_EXECUTABLE, "+connect_lobby", lobby}, joinerSettings);
    ASSERT_GT(joiner.m_iPid, 0);
    const int joinerExit = Finish(joiner, deadline);
    const int hostExit = Finish(host, deadline);
    EXPECT_EQ(joinerExit, 0) << joiner.m_strOutput;
    EXPECT_EQ(hostExit, 0) << host.m_strOutput;
    EXPECT_NE(joiner.m_strOutput.find("joined"), std::string::npos);
    EXPECT_NE(joiner.m_strOutput.find("received ping from 1111"), std::string::npos) << joiner.m_strOutput;
    EXPECT_NE(host.m_strOutput.find("ready 2222"), std::string::npos) << host.m_strOutput;
    EXPECT_NE(host.m_strOutput.find("received pong from 2222"), std::string::npos);
    EXPECT_NE(host.m_strOutput.find("left 2222"), std::string::npos);
}
