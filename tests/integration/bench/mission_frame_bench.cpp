// The simulation frame of the sample mission's boss chunk in a full fight: 4 heroes, 300 mobs of the
// sample's five kinds and 500, 2,000 or 8,000 projectiles in flight (the argument), on the real engine and
// the built game folder. One frame is what the program's loop runs for the simulation (input, the game logic
// with its world, particles, animation and physics, in that order); drawing, sound and video are left out.
// The interface still runs after it, as in the program, but untimed and uncounted: the mission queues the
// HUD's update for it every frame, and a queue nothing takes grows without end. Reported against the 16.7 ms
// of a 60 Hz frame, with the heap allocations per frame once warm. Run it on one core as the figure is meant:
// `taskset -c 0 Kelvaran_mission_frame_bench`.
#include "BossFight.h"
#include "Framework/MXSimulationTime.h"
#include "Framework/MXTime.h"
#include "JobSystem/MXJobSystem.h"
#include "MessageSystem/MXMessageInterface.h"
#include "ProcessManager/MXProcess.h"
#include "ProjectData/MXProjectData_Core_Framework.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::atomic<uint64_t> g_ulAllocations{0};
std::atomic<bool> g_bCounting{true};
} // namespace

void* operator new(std::size_t size)
{
    if (g_bCounting.load(std::memory_order_relaxed))
        g_ulAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace
{
constexpr float kStep = 1.0f / 60.0f;
constexpr int kMobs = 300;
constexpr float kBudgetMs = 1000.0f / 60.0f;
const char* const kSimulationProcesses[] = {"MXInputProcess",       "MXPlatformServicesProcess",
                                            "MXGameLogicProcess",   "MXParticlesProcess",
                                            "MXAnimationProcessMX", "MXPhysicsProcessBullet"};

struct tSimulationProcess
{
    MXProcess* m_pProcess;
    const char* m_szName;
};

// The program's processes of these types, in its update order.
template <std::size_t tCount>
std::vector<tSimulationProcess> FindProcesses(const char* const (&names)[tCount])
{
    std::vector<tSimulationProcess> processes;
    auto* instance = MXProjectData_Core_FrameworkInstance::FindByName("Kelvaran");
    if (!instance || !instance->m_pConfig)
        return processes;
    for (MXProjectData_Core_ProcessInstance* process : instance->m_pConfig->m_apProcess)
        for (const char* name : names)
            if (process && process->m_pProcess && process->m_strProcessTypeName == name)
                processes.push_back({process->m_pProcess, name});
    return processes;
}

// One process's update as the process manager runs it.
void RunProcess(MXProcess& process)
{
    MXMessageInterface* messages = MXMessageInterface::GetInterface();
    messages->ProcessIncomingMessages();
    process.PushMemoryArea();
    process.Update();
    process.PopMemoryArea();
    messages->FlushOutgoingMessages();
}

// One simulation frame as the process manager runs it, the drawing processes skipped; each process's time
// is added to its entry of `spent`.
void RunSimulationFrame(const std::vector<tSimulationProcess>& processes, std::vector<double>& spent)
{
    MXTime::Update();
    MXSimulationTime::Update();
    MXFramework::GetInstance()->GetJobSystem()->Update();
    for (std::size_t i = 0; i < processes.size(); ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        RunProcess(*processes[i].m_pProcess);
        spent[i] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
}

// The fight with the program's simulation processes, each process's time kept.
struct tSimulatedFight : tBossFight
{
    std::string Setup(tSampleSessionEngine& engine, int projectiles)
    {
        if (std::string error = tBossFight::Setup(engine, kStep, kMobs, projectiles); !error.empty())
            return error;
        m_apProcesses = FindProcesses(kSimulationProcesses);
        m_afSpent.assign(m_apProcesses.size(), 0.0);
        if (m_apProcesses.size() != std::size(kSimulationProcesses))
            return "the program's simulation processes were not found";
        const std::vector<tSimulationProcess> interface = FindProcesses({"MXInterfaceProcess"});
        if (interface.size() != 1)
            return "the program's interface process was not found";
        m_pInterface = interface[0].m_pProcess;
        return {};
    }

    // `state` is the running measurement, which the interface's update is kept out of; null while warming up.
    void Frame(benchmark::State* state = nullptr)
    {
        RunSimulationFrame(m_apProcesses, m_afSpent);
        TurnShotsBack();
        if (state)
            state->PauseTiming();
        g_bCounting = false;
        RunProcess(*m_pInterface);
        g_bCounting = true;
        if (state)
            state->ResumeTiming();
    }

    std::vector<tSimulationProcess> m_apProcesses;
    MXProcess* m_pInterface = nullptr;
    std::vector<double> m_afSpent; // seconds per process, in update order
};

void BM_BossChunkSimulationFrame(benchmark::State& state)
{
    if (chdir(MX_DATA_DIR) != 0)
    {
        state.SkipWithError("no game folder");
        return;
    }
    setenv("KELVARAN_MISSION", "1", 1);
    tSampleSessionEngine engine;
    tSimulatedFight fight;
    if (const std::string error = fight.Setup(engine, static_cast<int>(state.range(0))); !error.empty())
    {
        state.SkipWithError(error.c_str());
        return;
    }
    // Eighty seconds to warm up: the mobs in the fight, paths found, pools and scratch lists grown. Pools of
    // animation tasks grow whenever more plays of one clip overlap than ever before, which in this fight last
    // happens about seventy seconds in; a steady allocation would still show in every frame after.
    for (int frame = 0; frame < 4800; ++frame)
        fight.Frame();
    fight.m_afSpent.assign(fight.m_afSpent.size(), 0.0);
    const uint64_t before = g_ulAllocations.load();
    for (auto _ : state)
        fight.Frame(&state);
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(g_ulAllocations.load() - before) / frames;
    state.counters["shots_flying"] = fight.Flying();
    state.counters["mobs"] = fight.Mobs();
    state.counters["budget_ms"] = kBudgetMs;
    // Where the frame goes: each process's milliseconds per frame.
    for (std::size_t i = 0; i < fight.m_afSpent.size(); ++i)
        state.counters[std::string(fight.m_apProcesses[i].m_szName) + "_ms"] =
            fight.m_afSpent[i] * 1000.0 / frames;
}
BENCHMARK(BM_BossChunkSimulationFrame)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(5.0);
} // namespace
