// The program itself as a child process of a test: started with its arguments and environment settings
// (which replace inherited ones of the same name), its standard output read until an expected line appears or
// a deadline passes, stopped with the signal it honours at its next frame, or killed. Every wait is bounded
// by the caller's deadline.
#pragma once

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

struct tProgramProcess
{
    pid_t m_iPid = -1;
    int m_iOutput = -1;
    std::string m_strOutput;
};

using tProgramDeadline = std::chrono::steady_clock::time_point;

inline tProgramProcess StartProgram(const std::vector<std::string>& arguments,
                                    const std::vector<std::string>& settings)
{
    // A setting replaces what the test inherited: the first entry of a name is the one that counts.
    const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=') + 1); };
    std::vector<std::string> environment = settings;
    for (char** entry = environ; *entry; ++entry)
    {
        const std::string inherited = *entry;
        bool replaced = false;
        for (const std::string& setting : settings)
            replaced = replaced || nameOf(setting) == nameOf(inherited);
        if (!replaced)
            environment.push_back(inherited);
    }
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
    tProgramProcess process;
    if (posix_spawn(&process.m_iPid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        process.m_iPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe[1]);
    process.m_iOutput = pipe[0];
    return process;
}

// Reads what the process printed until `text` appears (after `from`) or the time is up.
inline bool WaitForProgramOutput(tProgramProcess& process, const std::string& text, tProgramDeadline deadline,
                                 size_t from = 0)
{
    const auto found = [&] { return process.m_strOutput.find(text, from) != std::string::npos; };
    while (!found())
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || process.m_iOutput < 0)
            return false;
        pollfd entry{process.m_iOutput, POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buffer[4096];
        const ssize_t size = read(process.m_iOutput, buffer, sizeof(buffer));
        if (size <= 0)
            return found();
        process.m_strOutput.append(buffer, static_cast<size_t>(size));
    }
    return true;
}

// The exit code, or -1 when the process had to be killed at the deadline (or died of a signal).
inline int FinishProgram(tProgramProcess& process, tProgramDeadline deadline)
{
    if (process.m_iPid <= 0)
        return -1;
    WaitForProgramOutput(process, "\x01never", deadline); // drains the output until it closes
    int status = 0;
    while (waitpid(process.m_iPid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill(process.m_iPid, SIGKILL);
            waitpid(process.m_iPid, &status, 0);
            break;
        }
        usleep(10000);
    }
    close(process.m_iOutput);
    process.m_iOutput = -1;
    process.m_iPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Sends the stop signal the program honours at its next frame, then collects its exit code.
inline int StopProgram(tProgramProcess& process, tProgramDeadline deadline)
{
    if (process.m_iPid > 0)
        kill(process.m_iPid, SIGTERM);
    return FinishProgram(process, deadline);
}

// Ends the process at once, as a crash or a pulled plug would.
inline void KillProgram(tProgramProcess& process)
{
    if (process.m_iPid <= 0)
        return;
    kill(process.m_iPid, SIGKILL);
    int status = 0;
    waitpid(process.m_iPid, &status, 0);
    close(process.m_iOutput);
    process.m_iOutput = -1;
    process.m_iPid = -1;
}

// Kills the processes it was given that still run when the test leaves early (a failed assertion).
struct tProgramReaper
{
    std::vector<tProgramProcess*> m_apProcesses;
    ~tProgramReaper()
    {
        for (tProgramProcess* process : m_apProcesses)
            KillProgram(*process);
    }
};
