/*
 * Starts the program as a child process, talks to it over pipes and collects its exit code, and
 * builds on that the pairs of programs that play together over the loopback network. What a child
 * prints gathers in its process record, and the waits search that text from a given position, so a
 * caller notes the length before it sends a command and finds the answer behind it. Waiting is
 * bounded by a deadline the caller passes down through the layers. A process id of zero or less
 * means that there is nothing to signal or collect, which is why stopping and killing check it
 * first. The last functions turn what programs left behind, on standard error or in a report, into
 * data a test can compare.
 */
#include "ProgramProcesses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

std::string ReachReportSetting()
{
    static std::atomic<unsigned> s_uStarts{0};
    const std::filesystem::path folder = std::filesystem::path(MX_TEST_BINARY_DIR) / "reach";
    std::error_code error;
    // The overload with an error code does not throw: a folder that cannot be made does not stop
    // the program from being started.
    std::filesystem::create_directories(folder, error);
    // The test binary's process id, its count of starts and the time: a later suite that gets the same
    // process id again does not overwrite an earlier one's reports.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::string name =
        std::to_string(getpid()) + "-" + std::to_string(s_uStarts.fetch_add(1)) + "-" +
        std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) + ".txt";
    return "KELVARAN_REACH_REPORT=" + (folder / name).string();
}

// When the spawn itself fails, the id is -1 but the output pipe is still handed back, so callers
// test the id and not the pipe. The first argument has to be the path of the executable, since
// posix_spawn does not search PATH.
tProcess StartProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& settings,
                      bool withInput, const std::string& errorFile)
{
    // A setting replaces what the test inherited: the first entry of a name is the one that counts.
    const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=') + 1); };
    // The name keeps its equals sign, so that "KELVARAN_LAN=" is not taken for the beginning of
    // "KELVARAN_LAN_PORT=".
    std::vector<std::string> environment = settings;
    const std::string reach = ReachReportSetting();
    // A report path among the caller's settings wins: the generated one is added only when the
    // caller named none.
    if (std::none_of(settings.begin(), settings.end(),
                     [&](const std::string& setting) { return nameOf(setting) == nameOf(reach); }))
        environment.push_back(reach);
    for (char** entry = environ; *entry; ++entry)
    {
        const std::string inherited = *entry;
        bool replaced = false;
        for (const std::string& setting : settings)
            replaced = replaced || nameOf(setting) == nameOf(inherited);
        if (!replaced)
            environment.push_back(inherited);
    }
    // These pointers lead into the strings of `environment` and `copy`. Neither vector may change
    // between here and the spawn, and both pointer lists must end in null.
    std::vector<char*> envp, argv;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> copy = arguments;
    for (std::string& argument : copy)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int output[2];
    // Close-on-exec keeps the pipe ends out of other programs the test starts. A second child
    // holding this write end would keep the output open after the first one had ended. The copies
    // dup2 makes for the child do not carry the flag, so its standard streams survive the exec.
    if (pipe2(output, O_CLOEXEC) != 0)
        return {};
    int input[2] = {-1, -1};
    if (withInput && pipe2(input, O_CLOEXEC) != 0)
    {
        close(output[0]);
        close(output[1]);
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    if (!errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Never the test's own standard input: the program must not take what was meant for someone else.
    if (withInput)
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    tProcess process;
    if (posix_spawn(&process.m_iPid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        process.m_iPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go: while it is open, reading does not report the end of the
    // output, and FinishProgram would drain until its deadline even though the program had exited.
    close(output[1]);
    process.m_iOutput = output[0];
    if (withInput)
    {
        // With the parent's own read end closed, a write to a program that has ended fails at once
        // instead of filling a pipe nobody reads.
        close(input[0]);
        process.m_iInput = input[1];
    }
    return process;
}

// Looks at the text already gathered before it reads more, so a text that is there counts even
// when the deadline has passed. The search runs over everything gathered from `from` on, which
// also finds a text that arrived split over two reads.
bool WaitForOutput(tProcess& process, const std::string& text, tDeadline deadline, size_t from)
{
    const auto found = [&] {
        return process.m_strOutput.size() >= from &&
               process.m_strOutput.find(text, from) != std::string::npos;
    };
    while (!found())
    {
        // Worked out anew each round, so a program that prints without pause cannot stretch the
        // wait. Less than a whole millisecond left rounds down to zero and ends it.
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
            return found();
        process.m_strOutput.append(buffer, static_cast<size_t>(size));
    }
    return true;
}

// Gives the index of the text that stands earliest in the output, not of the first one in the
// list: for {"b", "a"} and the output "xab" the answer is 1, as "a" is at 1 and "b" at 2. If two
// start at the same place, the lower index wins. The answer is -1 when the time is up or the
// output closes first.
int WaitForAnyOutput(tProcess& process, const std::vector<std::string>& texts, tDeadline deadline,
                     size_t from)
{
    const auto first = [&]
    {
        int found = -1;
        size_t foundAt = std::string::npos;
        for (size_t i = 0; i < texts.size() && process.m_strOutput.size() >= from; ++i)
            if (const size_t at = process.m_strOutput.find(texts[i], from); at < foundAt)
            {
                found = static_cast<int>(i);
                foundAt = at;
            }
        return found;
    };
    int found = first();
    while (found < 0)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd entry{process.m_iOutput, POLLIN, 0};
        if (left.count() <= 0 || poll(&entry, 1, static_cast<int>(left.count())) <= 0)
            return -1;
        char buffer[4096];
        const ssize_t size = read(process.m_iOutput, buffer, sizeof(buffer));
        if (size <= 0)
            return -1;
        process.m_strOutput.append(buffer, static_cast<size_t>(size));
        found = first();
    }
    return found;
}

// Without an input pipe this sends nothing. The result of the write is dropped, so a program that
// is gone shows by the answer that does not come.
void SendLine(tProcess& process, const std::string& line)
{
    // A program that died must fail the test, not end it.
    static const bool s_bIgnoresBrokenPipes = [] { return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
    (void)s_bIgnoresBrokenPipes;
    const std::string text = line + "\n";
    if (process.m_iInput >= 0)
        (void)!write(process.m_iInput, text.data(), text.size());
}

// The id must be positive: with -1, waitpid would collect whichever child ended first.
// StopPrograms and KillProgram check this before they call. Closing the input first lets a program
// that reads it see its end.
int FinishProgram(tProcess& process, tDeadline deadline)
{
    if (process.m_iInput >= 0)
    {
        close(process.m_iInput);
        process.m_iInput = -1;
    }
    // Draining comes before waiting because a program that blocks on a full output pipe could not
    // exit.
    WaitForOutput(process, "\x01never", deadline); // drains the output until it closes
    int status = 0;
    bool killed = false;
    while (waitpid(process.m_iPid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill(process.m_iPid, SIGKILL);
            waitpid(process.m_iPid, &status, 0);
            // The program may have exited by itself just before the signal, and its status would
            // then look like a normal exit. The flag makes a missed deadline -1 in that case too.
            killed = true;
            break;
        }
        usleep(10000);
    }
    close(process.m_iOutput);
    process.m_iOutput = -1;
    process.m_iPid = -1;
    return !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int StopProgram(tProcess& process, tDeadline deadline)
{
    return StopPrograms({&process}, deadline).front();
}

// All are signalled before the first one is collected, so they shut down side by side and share
// one deadline. The codes come in the order of the list, with -1 for a process that was not
// running.
std::vector<int> StopPrograms(const std::vector<tProcess*>& processes, tDeadline deadline)
{
    // A process that never started (or was already collected) has no id: kill(-1) would signal every
    // process of the user.
    for (tProcess* process : processes)
        if (process->m_iPid > 0)
            kill(process->m_iPid, SIGTERM);
    std::vector<int> codes;
    for (tProcess* process : processes)
        codes.push_back(process->m_iPid > 0 ? FinishProgram(*process, deadline) : -1);
    return codes;
}

// The joiner is first in the list, so codes[0] is its code and codes[1] the host's. The search for
// "unknown command" catches a script whose command the program did not understand, which would
// otherwise pass unnoticed.
void ExpectCommandedPairStops(tProcess& host, tProcess& joiner, tDeadline deadline)
{
    const std::vector<int> codes = StopPrograms({&joiner, &host}, deadline);
    EXPECT_EQ(codes[0], 0) << joiner.m_strOutput;
    EXPECT_EQ(codes[1], 0) << host.m_strOutput;
    for (const tProcess* side : {&host, &joiner})
        EXPECT_EQ(side->m_strOutput.find("unknown command"), std::string::npos) << side->m_strOutput;
}

// Spreads tests over ports by a hash of their tag: "a" gives 97, "ab" gives 97 * 31 + 98 = 3105.
// Overflow merely wraps, as the type is unsigned.
std::string LanPortFor(const char* tag)
{
    size_t salt = 0;
    for (const char* c = tag; *c; ++c)
        salt = salt * 31 + static_cast<unsigned char>(*c);
    constexpr long kSuitePorts = MX_SUITE_PORT_COUNT;
    const char* given = std::getenv("KELVARAN_LAN_PORT");
    char* end = nullptr;
    const long first = given && *given ? std::strtol(given, &end, 10) : 0;
    // The variable must be a whole positive number with room for the suite's range below 65536,
    // else the fallback applies; `end` stays null when it is unset or empty. The first port itself
    // is not handed out: the results run from first + 1 to first + kSuitePorts - 1. kSuitePorts
    // has to be at least 2, or the modulus would be zero.
    if (end && *end == '\0' && first > 0 && first + kSuitePorts <= 65536)
        return std::to_string(first + 1 + static_cast<long>(salt % (kSuitePorts - 1)));
    // Gives ports from 20000 to 31999. The process id moves them between test binaries: id 5000
    // with the tag "a" gives 20000 + 5097 = 25097.
    return std::to_string(20000 + (getpid() + salt) % 12000);
}

// The host has to be up and have named its lobby before the joiner can start, since the lobby is
// one of the joiner's arguments. On false, `failure` says why, and a program already started stays
// in `pair`, whose destructor ends it. The test's own working directory stays changed afterwards;
// the programs inherit it.
bool StartLanPair(tLanPair& pair, const char* tag, const std::vector<std::string>& hostSettings,
                  const std::vector<std::string>& joinerSettings, bool withInput, tDeadline deadline,
                  std::string& failure)
{
    const std::string port = LanPortFor(tag);
    const std::string data =
        std::string(MX_TEST_BINARY_DIR) + "/test-tmp/" + tag + "-" + std::to_string(getpid());
    // Paced frames: the tests wait for the programs' reports, which come with updates on a clock, and a
    // program drawing as fast as it can meanwhile takes the cores from its peer and the other suites.
    const std::vector<std::string> common = {"KELVARAN_LAN=loopback", "KELVARAN_LAN_PORT=" + port,
                                             "XDG_DATA_HOME=" + data, "KELVARAN_UNPACED=0"};
    if (chdir(MX_DATA_DIR) != 0)
    {
        failure = "no data folder " MX_DATA_DIR;
        return false;
    }

    std::vector<std::string> host = common;
    host.push_back("KELVARAN_USER_ID=1111");
    host.push_back("KELVARAN_HOST_LOBBY=1");
    host.insert(host.end(), hostSettings.begin(), hostSettings.end());
    std::error_code ignored;
    std::filesystem::create_directories(data, ignored);
    pair.m_strHostErrors = data + "/host-stderr.txt";
    pair.m_strJoinerErrors = data + "/joiner-stderr.txt";
    pair.m_Host = StartProgram({MX_KELVARAN_EXECUTABLE}, host, withInput, pair.m_strHostErrors);
    const std::string hosting = "LAN play: hosting lobby ";
    if (pair.m_Host.m_iPid <= 0 || !WaitForOutput(pair.m_Host, hosting, deadline))
    {
        failure = "the host named no lobby:\n" + pair.m_Host.m_strOutput;
        return false;
    }
    // The line may arrive in pieces, so the lobby is cut out only after a wait for its newline. In
    // "LAN play: hosting lobby 77\n" at the start of the output, `at` is 24 and the newline is at
    // 26, which leaves the two characters "77".
    const size_t at = pair.m_Host.m_strOutput.find(hosting) + hosting.size();
    WaitForOutput(pair.m_Host, "\n", deadline, at);
    pair.m_strLobby = pair.m_Host.m_strOutput.substr(at, pair.m_Host.m_strOutput.find('\n', at) - at);
    // Must be set before StartLanMember is called, which builds the member's environment from it
    // and takes the lobby from the pair.
    pair.m_astrCommon = common;
    pair.m_Joiner = StartLanMember(pair, "2222", joinerSettings, withInput, pair.m_strJoinerErrors);
    if (pair.m_Joiner.m_iPid <= 0)
    {
        failure = "the joiner did not start";
        return false;
    }
    return true;
}

// Needs a pair whose host has named its lobby. It can also bring in members beyond the joiner, but
// the pair does not keep those: whoever gets the process has to end it.
tProcess StartLanMember(const tLanPair& pair, const std::string& userId,
                        const std::vector<std::string>& settings, bool withInput,
                        const std::string& errorFile)
{
    std::vector<std::string> joiner = pair.m_astrCommon;
    joiner.push_back("KELVARAN_USER_ID=" + userId);
    joiner.insert(joiner.end(), settings.begin(), settings.end());
    return StartProgram({MX_KELVARAN_EXECUTABLE, "+connect_lobby", pair.m_strLobby}, joiner, withInput,
                        errorFile);
}

// Waits for the newline as well as the prefix, since otherwise "1234" might be read as 12 when
// only half the line had come. -1 stands for no answer in time.
long NumberSaid(tProcess& side, const std::string& prefix, tDeadline deadline, size_t from)
{
    if (!WaitForOutput(side, prefix, deadline, from))
        return -1;
    const size_t at = side.m_strOutput.find(prefix, from) + prefix.size();
    if (!WaitForOutput(side, "\n", deadline, at))
        return -1;
    return std::strtol(side.m_strOutput.c_str() + at, nullptr, 10);
}

// Each call begins a new span. One value handed to several waits bounds them all together.
tDeadline ProgramDeadline()
{
    return std::chrono::steady_clock::now() + std::chrono::minutes(15);
}

// The position is taken before the command is sent, so that an earlier answer to the same question
// is not mistaken for this one.
long FramesDrawn(tProcess& side, tDeadline deadline)
{
    const size_t from = side.m_strOutput.size();
    SendLine(side, "frame");
    return NumberSaid(side, "LAN play: frame ", deadline, from);
}

// With 30 frames wanted and 100 as the first answer, it goes on asking until the program reports
// 130 or more.
bool WaitFrames(tProcess& side, long frames, tDeadline deadline)
{
    const long first = FramesDrawn(side, deadline);
    if (first < 0)
        return false;
    // Commands are read once a frame: each answer comes a frame or more after the one before.
    for (long now = first; now - first < frames;)
        if ((now = FramesDrawn(side, deadline)) < 0)
            return false;
    return true;
}

// Patience is measured in frames the program has drawn, so a slow machine gives it the same chance
// as a fast one; the deadline is only the outer bound. Asking for the frame is also what reads new
// output, in which the text may turn up. When the program stops answering, the loop ends and what
// has been gathered is searched one last time.
bool WaitForOutputInFrames(tProcess& side, const std::string& text, long frames, tDeadline deadline,
                           size_t from)
{
    const auto found = [&]
    { return side.m_strOutput.size() >= from && side.m_strOutput.find(text, from) != std::string::npos; };
    const long first = FramesDrawn(side, deadline);
    for (long now = first; !found() && now >= 0 && now - first < frames;)
        now = FramesDrawn(side, deadline);
    return found();
}

// The number stands before the text waited for, so the start of its line is looked up backwards
// from there, and 10 is the length of "LAN play: ". The newline in `tail` keeps a prefab from
// matching a longer name that begins the same way.
long CountSaid(tProcess& side, const std::string& prefab, tDeadline deadline)
{
    const size_t from = side.m_strOutput.size();
    SendLine(side, "count " + prefab);
    const std::string tail = " actors of " + prefab + "\n";
    if (!WaitForOutput(side, tail, deadline, from))
        return -1;
    const size_t line = side.m_strOutput.rfind("LAN play: ", side.m_strOutput.find(tail, from));
    return line == std::string::npos ? -1 : std::strtol(side.m_strOutput.c_str() + line + 10, nullptr, 10);
}

// True only when the actor is of the given kind and all three coordinates could be read; after
// false, `place` may be partly written.
bool PlaceSaid(tProcess& side, long id, const char* kind, float place[3], tDeadline deadline)
{
    const size_t from = side.m_strOutput.size();
    SendLine(side, "where " + std::to_string(id));
    const std::string told = "LAN play: " + std::string(kind) + " " + std::to_string(id) + " is at (";
    // The answer of the other kind, or that there is no such actor, ends the wait too.
    const std::string number = std::to_string(id);
    // A line of the right kind contains the second text too, but the first starts earlier and so
    // wins: in "LAN play: replica 12 is at (" they start at 0 and 17. Both end at the same
    // bracket, so the second cannot show up a read ahead of the first.
    if (WaitForAnyOutput(side, {told, " " + number + " is at (", "LAN play: no actor " + number + "\n"},
                         deadline, from) != 0)
        return false;
    const size_t at = side.m_strOutput.find(told, from) + told.size();
    return WaitForOutput(side, "\n", deadline, at) &&
           std::sscanf(side.m_strOutput.c_str() + at, "%f, %f, %f", &place[0], &place[1], &place[2]) == 3;
}

// Takes the lines that begin at or after `from` and before `stop`; one that begins before `stop`
// is read to its end even if it runs past it. Lines that do not fit the pattern are left out.
std::vector<tReportedActor> ReportedActors(const std::string& report, size_t from, size_t stop)
{
    std::vector<tReportedActor> actors;
    const std::string line = "LAN play: world actor ";
    for (size_t at = report.find(line, from); at != std::string::npos && at < stop; at = report.find(line, at + 1))
    {
        const std::string text = report.substr(at + line.size(), report.find('\n', at) - at - line.size());
        tReportedActor actor;
        char mode[16] = {}, name[128] = {}, prefab[128] = {};
        int used = 0;
        // The widths leave room for the closing zero of each array. %n stores how far the scan
        // came and does not count as a conversion, hence 7 and not 8; what follows the bracket
        // becomes the flags, leading space included.
        if (std::sscanf(text.c_str(), "%ld %15s %127s %127s (%f, %f, %f)%n", &actor.m_lId, mode, name, prefab,
                        &actor.m_afAt[0], &actor.m_afAt[1], &actor.m_afAt[2], &used) != 7)
            continue;
        actor.m_strMode = mode;
        actor.m_strName = name;
        actor.m_strPrefab = prefab;
        actor.m_strFlags = text.substr(static_cast<size_t>(used));
        actors.push_back(actor);
    }
    return actors;
}

// Collecting through FinishProgram closes the pipes and sets the id to -1. A second call then does
// nothing, so a test may stop a program itself and still leave it to a reaper or a pair.
void KillProgram(tProcess& process)
{
    if (process.m_iPid <= 0)
        return;
    kill(process.m_iPid, SIGKILL);
    FinishProgram(process, std::chrono::steady_clock::now() + std::chrono::seconds(10));
}

// Holds plain pointers, so the processes must outlive the reaper: declare them before it.
tProgramReaper::~tProgramReaper()
{
    for (tProcess* process : m_apProcesses)
        KillProgram(*process);
}

tLanPair::~tLanPair()
{
    KillProgram(m_Joiner);
    KillProgram(m_Host);
}

// Returns the entries a test should complain about; an empty list means that nothing but the
// missing audio device was reported. A file that cannot be opened is an entry itself, so its
// absence does not pass for silence.
std::vector<std::string> UnexpectedErrorEntries(const std::string& errorFile)
{
    std::ifstream file(errorFile);
    if (!file.is_open())
        return {"no standard error file " + errorFile};
    // A warning is "channel::text", or in a debug build "channel::place" with the text on tab-indented
    // lines below. The leak checker's table of suppressions it used is no finding; a leak report is.
    const auto isSuppressionTable = [](const std::string& line)
    {
        if (line.find_first_not_of('-') == std::string::npos || line == "Suppressions used:")
            return true;
        // "  count      bytes template" and "      1        104 libSDL2"
        std::istringstream words(line);
        std::string count, bytes, name, more;
        words >> count >> bytes >> name;
        const auto number = [](const std::string& word)
        { return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos; };
        // Exactly three words after a leading space make a row of the table. The line must not be
        // empty here, which the caller's check before the call ensures.
        return line.front() == ' ' && !name.empty() && !(words >> more) &&
               ((count == "count" && bytes == "bytes" && name == "template") ||
                (number(count) && number(bytes)));
    };
    std::vector<std::string> entries;
    for (std::string line; std::getline(file, line);)
    {
        if (line.empty() || isSuppressionTable(line))
            continue;
        // Indented lines are joined to the entry above them because the check below needs the
        // channel and the text together, and a debug build puts them on different lines.
        if (line.front() == '\t' && !entries.empty())
            entries.back() += line;
        else
            entries.push_back(line);
    }
    std::vector<std::string> unexpected;
    for (const std::string& entry : entries)
        if (entry.rfind("Audio::", 0) != 0 ||
            entry.find("No audio device could be opened: the program runs without sound") ==
                std::string::npos)
            unexpected.push_back(entry);
    return unexpected;
}

// Ready means more than started: both programs have named their heroes, and the host has reported
// the joiner's hero as a replica. 2222 is the user id StartLanPair gives the joiner. The input
// pipes are needed for the commands the tests send later.
bool StartMissionPair(tMissionPair& two, const char* tag, tDeadline deadline, std::string& failure)
{
    const std::vector<std::string> settings = {"KELVARAN_LAN_COMMANDS=1", "KELVARAN_MISSION=1"};
    if (!StartLanPair(two.m_Pair, tag, settings, settings, true, deadline, failure))
        return false;
    tProcess& host = two.m_Pair.m_Host;
    tProcess& joiner = two.m_Pair.m_Joiner;
    const std::string heroSaid = "LAN play: this player's hero is actor ";
    two.m_lHostHero = NumberSaid(host, heroSaid, deadline);
    two.m_lJoinerHero = NumberSaid(joiner, heroSaid, deadline);
    if (two.m_lHostHero < 0 || two.m_lJoinerHero < 0)
    {
        failure = "a program never named its hero\n" + host.m_strOutput + joiner.m_strOutput;
        return false;
    }
    if (!WaitForOutput(host, "LAN play: replica " + std::to_string(two.m_lJoinerHero) + " of 2222 at (",
                       deadline))
    {
        failure = "the host never saw the joiner's hero\n" + host.m_strOutput;
        return false;
    }
    return true;
}

// `mark` is kept by the caller between calls and moves past each page dealt with, so that no page
// is answered twice. It also keeps the wait below from taking a mission state reported before the
// page for the return from it.
void PutAwayTutorialPages(tProcess& side, size_t& mark, tDeadline deadline)
{
    const std::string page = "LAN play: state GHGameStateInterface_Tutorial\n";
    for (size_t at = side.m_strOutput.find(page, mark); at != std::string::npos;
         at = side.m_strOutput.find(page, mark))
    {
        mark = at + page.size();
        // Each tap gets up to 30 frames to bring the mission back before the next is sent, and the
        // count keeps a page that does not close from holding the test in this loop.
        for (int tap = 0; tap < 100; ++tap)
        {
            SendLine(side, "tap Return");
            if (WaitForOutputInFrames(side, "LAN play: state GHGameStateGame_PlayMission", 30, deadline,
                                      mark))
                break;
        }
    }
}

// A line of three fields parted by tabs, such as "A", "b" and "3", becomes the entry "A b" with
// the value 3; a repeated key keeps the last value. Comment lines and lines with another number of
// fields are passed over, and a file that cannot be read gives an empty map. The third field must
// begin with a number, as std::stoul throws otherwise.
std::map<std::string, unsigned long> ReadReachCounts(const std::string& path)
{
    std::map<std::string, unsigned long> counts;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        if (line.empty() || line[0] == '#' || fields.size() != 3)
            continue;
        counts[fields[0] + " " + fields[1]] = std::stoul(fields[2]);
    }
    return counts;
}
