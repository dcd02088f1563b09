// Start-up of the whole program to its first presented frame (the program with a frame limit of 1, run in
// the built game folder), against the floor of a bare SDL program that opens the same kind of window and
// context, clears, swaps and finishes once, in the same rounds. Both print "First frame presented" once
// that frame is drawn and shown; the time to that line is the start-up, the time to the exit is reported
// beside it. Report the ratio of the two.
// Also measured: one steady frame of the program (a run of 1 + kMoreFrames frames against the one-frame
// run, both to their exit), so the report shows what the bare start plus drawing a single frame of the
// sample scene comes to: no start-up can present that frame sooner, and the program's start is reported
// against that sum too.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace
{
constexpr int kMoreFrames = 4;
constexpr std::string_view kFirstFrameLine = "First frame presented\n";

struct tRun
{
    double m_fToFirstFrame = -1.0; // seconds; negative when the line never came
    double m_fToExit = -1.0;       // seconds; negative when the process failed
};

// Runs the program to its end in the game folder's data.
tRun RunStartupProcess(const char* program, int frameLimit)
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

    tRun run;
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, MX_DATA_DIR);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    // The program's warnings would drown the report.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (spawned != 0)
    {
        close(output[0]);
        return run;
    }
    // Read to the end: the line may come in any piece of the output, and the pipe must not fill.
    std::string line;
    char buffer[65536];
    for (ssize_t got; (got = read(output[0], buffer, sizeof(buffer))) != 0;)
    {
        if (got < 0)
            continue; // interrupted
        for (ssize_t i = 0; i < got && run.m_fToFirstFrame < 0.0; ++i)
        {
            line += buffer[i];
            if (buffer[i] != '\n')
                continue;
            if (line == kFirstFrameLine)
                run.m_fToFirstFrame =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            line.clear();
        }
    }
    close(output[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    run.m_fToExit = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

// Each round starts the program and then the floor, so both see the same load; the iteration time is the
// program's, the floor's mean and the ratios of the sums are counters.
void BM_ProgramToFirstPresentedFrame(benchmark::State& state)
{
    double program = 0.0, bare = 0.0, programExit = 0.0, bareExit = 0.0, frames = 0.0;
    for (auto _ : state)
    {
        const tRun programRun = RunStartupProcess(MX_PROGRAM, 1);
        const tRun bareRun = RunStartupProcess(MX_BARE_PROGRAM, 0);
        const tRun longerRun = RunStartupProcess(MX_PROGRAM, 1 + kMoreFrames);
        if (programRun.m_fToFirstFrame < 0.0 || bareRun.m_fToFirstFrame < 0.0 || longerRun.m_fToExit < 0.0)
        {
            state.SkipWithError("a process failed or never presented a frame: build kelvaran, kelvaran_game "
                                "and Kelvaran_bare_present");
            return;
        }
        state.SetIterationTime(programRun.m_fToFirstFrame);
        program += programRun.m_fToFirstFrame;
        bare += bareRun.m_fToFirstFrame;
        programExit += programRun.m_fToExit;
        bareExit += bareRun.m_fToExit;
        frames += longerRun.m_fToExit - programRun.m_fToExit;
    }
    const double rounds = static_cast<double>(state.iterations());
    const double frame = frames / (rounds * kMoreFrames);
    state.counters["bare_ms"] = bare * 1e3 / rounds;
    state.counters["frame_ms"] = frame * 1e3;
    state.counters["program_exit_ms"] = programExit * 1e3 / rounds;
    state.counters["bare_exit_ms"] = bareExit * 1e3 / rounds;
    state.counters["ratio_to_bare"] = program / bare;
    state.counters["bare_and_one_frame_to_bare"] = (bare / rounds + frame) / (bare / rounds);
    // The start-up goal: the program's first frame against the bare start plus one steady frame.
    state.counters["ratio_to_bare_and_one_frame"] = (program / rounds) / (bare / rounds + frame);
}
BENCHMARK(BM_ProgramToFirstPresentedFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
