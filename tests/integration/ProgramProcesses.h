// The program itself as a child process of a test: started with extra settings, its standard output read
// as it comes, its standard input fed line by line, stopped by the signal the program honours. Every wait
// is bounded by a deadline.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

struct tProcess
{
    pid_t m_iPid = -1;
    int m_iOutput = -1;
    int m_iInput = -1; // -1: the process reads an empty standard input
    std::string m_strOutput;
};

using tDeadline = std::chrono::steady_clock::time_point;

// The bound of a program test's waits from now: a guard that ends a test whose program hangs, never a time a
// wait is tuned to. The waits are for events (a report line, a frame count), so a slow machine only makes
// them longer; two programs under the sanitizers on two loaded cores end far inside it, and inside the
// 1500 s that ctest gives a suite.
tDeadline ProgramDeadline();

// KELVARAN_REACH_REPORT=<file> with a file of its own in the build folder's reach/ for one program start
// (the folder made when missing): every program a test starts leaves its reach report there.
std::string ReachReportSetting();

// `settings` are added to the test's environment (replacing an inherited value of the same name), with a
// reach report unless they name one; with
// `withInput` the process's standard input is a pipe that SendLine writes to. With `errorFile`, standard
// error goes to that file (a file: nobody has to drain it while the program runs).
tProcess StartProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& settings,
                      bool withInput = false, const std::string& errorFile = {});
// Reads what the process printed until `text` appears at or after `from` or the time is up.
bool WaitForOutput(tProcess& process, const std::string& text, tDeadline deadline, size_t from = 0);
// Reads until one of the texts appears at or after `from`; the index of the one found first in the output,
// or -1 when none did in time (or the process ended first).
int WaitForAnyOutput(tProcess& process, const std::vector<std::string>& texts, tDeadline deadline,
                     size_t from = 0);
void SendLine(tProcess& process, const std::string& line);
// The exit code, or -1 when the process had to be killed at the deadline.
int FinishProgram(tProcess& process, tDeadline deadline);
// Sends the stop signal the program honours at its next frame, then collects its exit code.
int StopProgram(tProcess& process, tDeadline deadline);
// Stops several at once, their exit codes in the same order: none runs frames while another tears down.
std::vector<int> StopPrograms(const std::vector<tProcess*>& processes, tDeadline deadline);
// Stops a pair that took commands, both at once, and expects each to exit with 0 having known every command
// it was sent.
void ExpectCommandedPairStops(tProcess& host, tProcess& joiner, tDeadline deadline);
// Ends the process at once, as a crash or a pulled plug would.
void KillProgram(tProcess& process);

// The number a program run with KELVARAN_LAN_COMMANDS prints after `prefix` on the first line at or after
// `from` that holds it, once that line is whole; -1 when none came in time.
long NumberSaid(tProcess& side, const std::string& prefix, tDeadline deadline, size_t from = 0);
// The frames such a program has drawn, asked by a "frame" line; -1 when it does not say in time.
long FramesDrawn(tProcess& side, tDeadline deadline);
// Waits until such a program has drawn `frames` more frames: what a test waits instead of a time for
// something that takes frames (a glide, a keyframe's turn, a while in which nothing may happen). The count is
// asked again each time it is told, so the asking follows the program's own pace. False when the program did
// not get that far in time.
bool WaitFrames(tProcess& side, long frames, tDeadline deadline);
// Reads what such a program prints until `text` appears at or after `from` while it draws `frames` frames: a
// wait for something that may not come (a datagram lost, to be sent again) that gives up after frames,
// not seconds. False when the text did not come within them (or in time).
bool WaitForOutputInFrames(tProcess& side, const std::string& text, long frames, tDeadline deadline,
                           size_t from = 0);
// Where such a program says the actor with that network id stands ("actor" for its own, "replica" for
// another's), asked by a "where" line; false when it says it has no such actor, or says nothing in time.
bool PlaceSaid(tProcess& side, long id, const char* kind, float place[3], tDeadline deadline);

// One actor of a program's "world" report.
struct tReportedActor
{
    long m_lId = -1;
    std::string m_strMode;
    std::string m_strName;
    std::string m_strPrefab;
    float m_afAt[3] = {};
    std::string m_strFlags; // " drawn", " hidden", " solid", " hibernating" as told
    bool Has(const char* flag) const { return m_strFlags.find(flag) != std::string::npos; }
};
// The actor lines of a "world" report in `report` from `from` up to `stop`.
std::vector<tReportedActor> ReportedActors(const std::string& report, size_t from = 0,
                                           size_t stop = std::string::npos);
// How many actors of the prefab such a program keeps, asked by a "count" line; -1 when it does not say in
// time.
long CountSaid(tProcess& side, const std::string& prefab, tDeadline deadline);
// A tutorial page pauses the mission's world: each page such a program showed since `mark` is put away
// with Return, pressed again until the mission is back on top (a page still coming in takes no key).
void PutAwayTutorialPages(tProcess& side, size_t& mark, tDeadline deadline);
// A program's reach report: kind + " " + name -> how often the run created or ran it.
std::map<std::string, unsigned long> ReadReachCounts(const std::string& path);

// What a program wrote to its standard error file beyond the one line that says the machine has no sound
// (and the leak checker's table of the suppressions it used): a warning with its tab-indented lines is one
// entry.
std::vector<std::string> UnexpectedErrorEntries(const std::string& errorFile);

// Kills the processes it was given that still run when the test leaves early (a failed assertion).
struct tProgramReaper
{
    std::vector<tProcess*> m_apProcesses;
    ~tProgramReaper();
};

// A discovery port (KELVARAN_LAN_PORT) for a test's own programs, `tag` keeping two tests of one binary
// apart. ctest gives each suite a block of ports, the first of them in KELVARAN_LAN_PORT for every program
// the suite starts: the port is then another of that block, so suites that run side by side never hear each
// other's lobbies. Run by hand, the binary's entry finds a free block; only when none is free is the port
// picked by the process id.
std::string LanPortFor(const char* tag);

// Two programs on loopback, with a discovery port and a user folder of this test's own (so that parallel
// runs do not meet): user 1111 hosts a lobby, user 2222 joins it. Each side's extra settings are added to
// its environment; `withInput`: both read the lines SendLine gives them. Started in the game's data folder;
// false (with the output so far in `failure`) when the host never named its lobby.
struct tLanPair
{
    tLanPair() = default;
    tLanPair(const tLanPair&) = delete;
    tLanPair& operator=(const tLanPair&) = delete;
    // A test that stopped early leaves no program behind.
    ~tLanPair();

    tProcess m_Host;
    tProcess m_Joiner;
    // Where each wrote its standard error.
    std::string m_strHostErrors;
    std::string m_strJoinerErrors;
    // What a further member needs: the host's lobby and the settings both sides share.
    std::string m_strLobby;
    std::vector<std::string> m_astrCommon;
};
bool StartLanPair(tLanPair& pair, const char* tag, const std::vector<std::string>& hostSettings,
                  const std::vector<std::string>& joinerSettings, bool withInput, tDeadline deadline,
                  std::string& failure);
// Two programs in the mission that take commands, each with its own hero, the joiner's hero seen as a replica
// on the host. False (with what went wrong and the output in `failure`) when that does not happen in time.
struct tMissionPair
{
    tLanPair m_Pair;
    long m_lHostHero = -1;
    long m_lJoinerHero = -1;
};
bool StartMissionPair(tMissionPair& two, const char* tag, tDeadline deadline, std::string& failure);
// One more joiner of the pair's lobby, as user `userId`, its standard error in `errorFile`.
tProcess StartLanMember(const tLanPair& pair, const std::string& userId,
                        const std::vector<std::string>& settings, bool withInput,
                        const std::string& errorFile);
