#include "Platform/MXPlatformCrashReport.h"

#include "Foundation/MXError.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr std::array<int, 5> kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 64;

// Prepared at installation: the signal handler reads these only.
char g_szReportPath[4096] = {};
volatile sig_atomic_t g_bInstalled = 0;
volatile sig_atomic_t g_bWriting = 0;
std::array<struct sigaction, kFatalSignals.size()> g_aPreviousActions{};
// A stack of its own, so that a stack overflow still gets its report.
alignas(16) char g_acAlternateStack[64 * 1024];

void WriteText(int fd, const char* text)
{
    size_t length = std::strlen(text);
    while (length > 0)
    {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

void WriteNumber(int fd, long value)
{
    char digits[24];
    char* end = digits + sizeof(digits) - 1;
    *end = '\0';
    char* at = end;
    const bool negative = value < 0;
    unsigned long magnitude =
        negative ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do
    {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        *--at = '-';
    WriteText(fd, at);
}

// Async-signal-safe: open, write, backtrace (loaded at installation), close. The first report wins.
void WriteReport(const char* comment, int signal)
{
    if (!g_bInstalled || g_bWriting)
        return;
    g_bWriting = 1;
    const int fd = ::open(g_szReportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return; // no report rather than a second crash
    WriteText(fd, "Kelvaran crash report\ncomment: ");
    WriteText(fd, comment);
    WriteText(fd, "\n");
    if (signal != 0)
    {
        WriteText(fd, "signal: ");
        WriteNumber(fd, signal);
        WriteText(fd, "\n");
    }
    WriteText(fd, "backtrace:\n");
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
    ::fsync(fd);
    ::close(fd);
}

void OnFatalSignal(int signal)
{
    WriteReport("General Exception", signal);
    // The earlier handler (a sanitizer's, or the default action) gets the signal next and ends the
    // process as it would have without the report.
    for (size_t i = 0; i < kFatalSignals.size(); ++i)
    {
        if (kFatalSignals[i] == signal)
            ::sigaction(signal, &g_aPreviousActions[i], nullptr);
    }
    ::raise(signal);
}

// An interface of its own in the log container: it hears every fatal text whatever else is installed.
class MXCrashReportLog final : public MXLogInterface
{
public:
    void OnInstalled() override {}
    void Log(const char*, uint32_t level, const char* message) override
    {
        if (level == MX_LOG_FATAL)
            WriteReport(message, 0);
    }
    void AddListener(const void*, MXLogListener*) override {}
    void RemoveListener(const void*, MXLogListener*) override {}
};
MXCrashReportLog g_Log;
} // namespace

void MXInstallCrashReport(const std::string& folder)
{
    MXRemoveCrashReport();
    if (folder.empty())
        return;
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    const std::string path = folder + "/crash-" + stamp + "-" + std::to_string(getpid()) + ".txt";
    if (path.size() >= sizeof(g_szReportPath))
    {
        MXWarning("The crash report path is too long: no crash reports");
        return;
    }
    std::memcpy(g_szReportPath, path.c_str(), path.size() + 1);
    // backtrace loads its unwinder on first use, which may allocate: never first in a handler.
    void* frames[2];
    (void)::backtrace(frames, 2);

    stack_t stack = {};
    stack.ss_sp = g_acAlternateStack;
    stack.ss_size = sizeof(g_acAlternateStack);
    ::sigaltstack(&stack, nullptr);
    struct sigaction action = {};
    action.sa_handler = &OnFatalSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kFatalSignals.size(); ++i)
        ::sigaction(kFatalSignals[i], &action, &g_aPreviousActions[i]);

    MXEnsureLogContainer();
    MXGetLogContainer()->m_apInterfaces.push_back(&g_Log);
    g_bInstalled = 1;
}

void MXRemoveCrashReport()
{
    if (!g_bInstalled)
        return;
    g_bInstalled = 0;
    for (size_t i = 0; i < kFatalSignals.size(); ++i)
        ::sigaction(kFatalSignals[i], &g_aPreviousActions[i], nullptr);
    std::vector<MXLogInterface*>& interfaces = MXGetLogContainer()->m_apInterfaces;
    interfaces.erase(std::remove(interfaces.begin(), interfaces.end(), &g_Log), interfaces.end());
    g_szReportPath[0] = '\0';
}

std::string MXGetCrashReportPath()
{
    return g_bInstalled ? std::string(g_szReportPath) : std::string();
}
