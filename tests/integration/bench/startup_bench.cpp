// Start-up of the whole program to its first presented frame (the program with a frame limit of 1, run in
// the built game folder, exit included), against the floor of a bare SDL program that opens the same kind
// of window and context, clears and swaps once, in the same rounds. Report the ratio of the two.
// Also measured: one steady frame of the program (a run of 1 + kMoreFrames frames against the one-frame
// run), so the report shows what the bare start plus drawing a single frame of the sample scene comes to:
// no start-up can present that frame sooner, and the program's start is reported against that sum too.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace
{
constexpr int kMoreFrames = 4;

// Runs the program to its end in the game folder's data; seconds, or a negative value when it failed.
double RunStartupProcess(const char* program, int frameLimit)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).rfind("KELVARAN_FRAME_LIMIT=", 0) != 0)
            environment.emplace_back(*entry);
    if (frameLimit > 0)
        environment.emplace_back("KELVARAN_FRAME_LIMIT=" + std::to_string(frameLimit));
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, MX_DATA_DIR);
    // The program's log would drown the report.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1.0;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each round starts the program and then the floor, so both see the same load; the iteration time is the
// program's, the floor's mean and the ratio of the sums are counters.
void BM_ProgramToFirstPresentedFrame(benchmark::State& state)
{
    double program = 0.0;
    double bare = 0.0;
    double frames = 0.0;
    for (auto _ : state)
    {
        const double programSeconds = RunStartupProcess(MX_PROGRAM, 1);
        const double bareSeconds = RunStartupProcess(MX_BARE_PROGRAM, 0);
        const double longerSeconds = RunStartupProcess(MX_PROGRAM, 1 + kMoreFrames);
        if (programSeconds < 0.0 || bareSeconds < 0.0 || longerSeconds < 0.0)
        {
            state.SkipWithError("a process failed: build kelvaran, kelvaran_game and Kelvaran_bare_present");
            return;
        }
        state.SetIterationTime(programSeconds);
        program += programSeconds;
        bare += bareSeconds;
        frames += longerSeconds - programSeconds;
    }
    const double rounds = static_cast<double>(state.iterations());
    const double frame = frames / (rounds * kMoreFrames);
    state.counters["bare_ms"] = bare * 1e3 / rounds;
    state.counters["frame_ms"] = frame * 1e3;
    state.counters["ratio_to_bare"] = program / bare;
    state.counters["bare_and_one_frame_to_bare"] = (bare / rounds + frame) / (bare / rounds);
    // The start-up goal: the program's first frame against the bare start plus one steady frame.
    state.counters["ratio_to_bare_and_one_frame"] = (program / rounds) / (bare / rounds + frame);
}
BENCHMARK(BM_ProgramToFirstPresentedFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
