// Assembling the sample mission's level (the world with its chunk and dressing slots choosing by seed)
// against the floor of building the same chunk prefabs straight into an empty world of the same program,
// in the same rounds. Report the ratio; the goal is at most 1.5.
#include "SampleSession.h"
#include "actor/MXActorEntry.h"
#include "actorcode/chunk/GHChunkActorCodes.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorldImpl.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
using tClock = std::chrono::steady_clock;

struct tChunkPlacement
{
    MXProjectData_Core_Raw_ActorPrefab* m_pPrefab;
    MXVector3 m_vPosition;
};

std::vector<tChunkPlacement> ChunksOf(const MXWorldImpl& world)
{
    std::vector<tChunkPlacement> chunks;
    for (MXActorEntry* actor : world.GetAllActors())
        if (auto* slot = actor->GetActorCode<GHActorCode_ChunkSelector>(); slot && slot->m_pChosenPrefab)
            chunks.push_back({slot->m_pChosenPrefab, actor->m_vPosition});
    return chunks;
}

void BM_AssembleSampleMission(benchmark::State& state)
{
    if (chdir(MX_DATA_DIR) != 0)
    {
        state.SkipWithError("no game folder");
        return;
    }
    tSampleSessionEngine engine;
    MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
    GHGameSession* session = engine.Session();
    double assembled = 0.0;
    double floor = 0.0;
    uint32_t seed = 1;
    // The physics scene is made with the first body of the process and kept: one untimed assembly, so
    // the first timed one does not carry what the floor, built after it, never pays.
    gameLogic->ActivateWorld("mission_outpost", nullptr);
    for (auto _ : state)
    {
        gameLogic->ActivateWorld(nullptr, nullptr);
        session->SetRandomSeed(seed++);
        auto start = tClock::now();
        auto* world = static_cast<MXWorldImpl*>(gameLogic->ActivateWorld("mission_outpost", nullptr));
        const double assembly = std::chrono::duration<double>(tClock::now() - start).count();
        const std::vector<tChunkPlacement> chunks = ChunksOf(*world);
        gameLogic->ActivateWorld(nullptr, nullptr);

        // The floor: an empty mission world and the same chunks built where they stood.
        start = tClock::now();
        MXWorld* bare = gameLogic->ActivateWorld("mission_gate", nullptr);
        for (const tChunkPlacement& chunk : chunks)
        {
            MXProjectData_Core_Raw_MXObjectTransform transform;
            transform.m_LocalTransform->m_vPosition = chunk.m_vPosition;
            transform.UpdateTransforms();
            bare->CreateActor(chunk.m_pPrefab, &transform, nullptr, true, nullptr, false);
        }
        const double direct = std::chrono::duration<double>(tClock::now() - start).count();
        state.SetIterationTime(assembly);
        assembled += assembly;
        floor += direct;
    }
    gameLogic->ActivateWorld(nullptr, nullptr);
    state.counters["floor_ms"] = benchmark::Counter(floor * 1000.0 / static_cast<double>(state.iterations()));
    state.counters["ratio"] = floor > 0.0 ? assembled / floor : 0.0;
}
BENCHMARK(BM_AssembleSampleMission)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3);
} // namespace
