// The simulation frame of the sample mission's boss chunk in a full fight: 4 heroes, 300 mobs of the
// sample's five kinds and 500, 2,000 or 8,000 projectiles in flight (the argument), on the real engine and
// the built game folder. One frame is what the program's loop runs for the simulation (input, the game logic
// with its world, particles, animation and physics, in that order); drawing, sound and video are left out.
// The interface still runs after it, as in the program, but untimed and uncounted: the mission queues the
// HUD's update for it every frame, and a queue nothing takes grows without end. Reported against the 16.7 ms
// of a 60 Hz frame, with the heap allocations per frame once warm. Run it on one core as the figure is meant:
// `taskset -c 0 Kelvaran_mission_frame_bench`.
#include "Framework/MXSimulationTime.h"
#include "Framework/MXTime.h"
#include "JobSystem/MXJobSystem.h"
#include "MessageSystem/MXMessageInterface.h"
#include "MissionPlay.h"
#include "ProcessManager/MXProcess.h"
#include "ProjectData/MXProjectData_Core_Framework.h"
#include "actorcode/GHActorCode_Projectile.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "world/GHWorldCode_ProjectileShots.h"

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
constexpr int kHeroes = 4;
constexpr int kMobs = 300;
constexpr float kBudgetMs = 1000.0f / 60.0f;
// Shots fly to and fro above the fight and the closing wall, within this distance of the chunk's centre, so
// all stay in the active part of the world for the whole run.
constexpr float kShotReach = 800.0f;

const char* const kMobKinds[] = {"mob_brawler", "mob_charger", "mob_jumper", "mob_patroller", "mob_shooter"};
const char* const kSimulationProcesses[] = {"MXInputProcess",       "MXPlatformServicesProcess",
                                            "MXGameLogicProcess",   "MXParticlesProcess",
                                            "MXAnimationProcessMX", "MXPhysicsProcessBullet"};

MXActorEntry* FirstWithPrefab(MXWorldImpl& world, const char* name)
{
    for (MXActorEntry* actor : world.GetAllActors())
        if (actor->m_pPrefab && actor->m_pPrefab->m_strName == name)
            return actor;
    return nullptr;
}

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

struct tBossFight
{
    // The error that kept the fight from being set up, or empty.
    std::string Setup(tSampleSessionEngine& engine, int projectiles)
    {
        if (!EnterMissionWithHero(engine, kStep, m_At, eHeroHits::Ignored))
            return "the mission did not start";
        MXWorldImpl& world = *m_At.m_pWorld;
        MXActorEntry* boss = FirstWithPrefab(world, "boss_sample");
        if (!boss)
            return "the mission has no boss";
        // The exit chunk the boss stands in: ground 1,000 either side of its centre, closed by a wall
        // 600 high at its right end, 90 past the boss.
        m_vCentre = boss->m_vPosition - MXVector3(860.0f, 0.0f, 0.0f);
        GHGameSession& session = *m_At.m_pSession;

        // The heroes in a row before the boss.
        m_At.m_pHero->SetPosition(m_vCentre + MXVector3(-300.0f, 0.0f, 50.0f), true);
        for (int player = 1; player < kHeroes; ++player)
        {
            session.GetCoopSession().SetStartingLocation(
                m_vCentre + MXVector3(-300.0f + 150.0f * float(player), 0.0f, 50.0f), player, false);
            session.SpawnPlayer(player, nullptr, true);
            MXActorEntry* hero = session.GetPlayer(player, true);
            if (!hero)
                return "a further hero could not be spawned";
            hero->GetActorCode<GHActorCode_Hero>()->m_bInvulnerable = true;
        }

        // The crowd: the five kinds in turn, spread over the chunk before and behind the boss.
        for (int mob = 0; mob < kMobs; ++mob)
        {
            auto* prefab = MXProjectData_Core_Raw_ActorPrefab::FindByName(kMobKinds[mob % 5]);
            if (!prefab)
                return std::string("no mob prefab ") + kMobKinds[mob % 5];
            MXProjectData_Core_Raw_MXObjectTransform transform;
            transform.m_LocalTransform->m_vPosition =
                m_vCentre + MXVector3(-900.0f + 1700.0f * float(mob) / float(kMobs), 0.0f, 60.0f);
            transform.UpdateTransforms();
            if (!world.CreateActor(prefab, &transform, nullptr, false, nullptr, false))
                return "a mob could not be made";
        }

        // The shots: long-lived, above the heads and the wall, in rows of 50 that fly one way each, alternate
        // rows the other way; shots of a row never touch, nor rows each other.
        auto* shots = static_cast<GHWorldCode_ProjectileShots*>(
            world.GetWorldCode(*GHWorldCode_ProjectileShots::GetStaticType()));
        m_pPellet = MXProjectData_Core_Raw_ActorPrefab::FindByName("mob_pellet");
        if (!shots || !m_pPellet)
            return "the world has no projectile shots or no pellet";
        m_Projectile.m_strName = "bench_pellet";
        m_Projectile.m_fSpeed = 600.0f;
        m_Projectile.m_fRange = 1.0e9f;
        for (int i = 0; i < projectiles; ++i)
        {
            const int row = i / 50, column = i % 50;
            GHWorld_ProjectileShotData shot;
            shot.m_shotData.m_pProjectile = &m_Projectile;
            shot.m_pProjectilePrefab = m_pPellet;
            shot.m_bMirrored = false;
            shot.m_vPosition =
                m_vCentre + MXVector3(-kShotReach + float(column) * 32.0f, 0.0f, 700.0f + float(row) * 25.0f);
            shot.m_vIntendedPath = MXVector3(row % 2 ? 1.0f : -1.0f, 0.0f, 0.0f);
            shots->SpawnShot(nullptr, shot, ACTOR_NETWORK_LOCAL);
        }
        if (Flying() != projectiles)
            return "not every shot was spawned";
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

    // The bench's own shots, found afresh: one that hit something is gone from the world.
    template <typename tVisit> void ForEachShot(tVisit visit)
    {
        for (MXActorEntry* actor : m_At.m_pWorld->GetAllActors())
            if (actor->m_pPrefab == m_pPellet && !actor->m_bDestructionQueued)
                if (auto* shot = actor->GetActorCode<GHActorCode_Projectile>();
                    shot && shot->m_pData == &m_Projectile)
                    visit(*shot);
    }

    // `state` is the running measurement, which the interface's update is kept out of; null while warming up.
    void Frame(benchmark::State* state = nullptr)
    {
        RunSimulationFrame(m_apProcesses, m_afSpent);
        // Turned back at the edge of the fight rather than despawned: the count stays as spawned.
        ForEachShot(
            [this](GHActorCode_Projectile& shot)
            {
                const float x = shot.m_pPositionComponent->m_vPosition.x - m_vCentre.x;
                if ((x > kShotReach && shot.m_vFlightDirection.x > 0.0f) ||
                    (x < -kShotReach && shot.m_vFlightDirection.x < 0.0f))
                    shot.m_vFlightDirection.x = -shot.m_vFlightDirection.x;
            });
        if (state)
            state->PauseTiming();
        g_bCounting = false;
        RunProcess(*m_pInterface);
        g_bCounting = true;
        if (state)
            state->ResumeTiming();
    }

    int Flying()
    {
        int flying = 0;
        ForEachShot([&flying](GHActorCode_Projectile& shot) { flying += !shot.IsDespawned(); });
        return flying;
    }

    tMissionAtHand m_At;
    MXVector3 m_vCentre;
    GHProjectData_Projectile m_Projectile;
    MXProjectData_Core_Raw_ActorPrefab* m_pPellet = nullptr;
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
    tBossFight fight;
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
    int mobs = 0;
    for (MXActorEntry* actor : fight.m_At.m_pWorld->GetAllActors())
        if (actor->m_pPrefab)
            for (const char* kind : kMobKinds)
                mobs += actor->m_pPrefab->m_strName == kind;
    state.counters["mobs"] = mobs;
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
