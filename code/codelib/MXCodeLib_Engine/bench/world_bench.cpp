// World update of 300 actors that carry the transform component, against a floor that updates the same
// components directly: milliseconds per frame and heap allocations per frame (counted over every thread).
#include "HeapAllocationCounter.h"
#include "Framework/MXFrameworkImpl.h"
#include "MessageSystem/MXMessageInterface.h"
#include "MessageSystem/MXMessageSystem.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXReflectionInterface.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "world/MXWorldImpl.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>


namespace
{
constexpr int kActors = 300;

// A running framework (the scheduling job goes to a worker) and a world of kActors transform actors.
struct tBenchWorld
{
    tBenchWorld()
    {
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        if (!MXSharedMemoryPtr<MXMessageInterface>("MXMessageInterface", "CORE_FRAMEWORK").Get())
            MXMessageInterface::CreateMessageSystem();
        m_Context.m_pReflection = MXReflectionInterface::GetInstance();
        m_pFramework = new MXFrameworkImpl(m_Context);
        m_pWorldData = std::make_unique<MXProjectData_Core_Raw_ActorWorld>();
        m_pWorldData->m_strName = "worlds\\bench";
        m_pPrefab = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
        m_pPrefab->m_apComponents.push_back(
            new MXProjectData_Core_Raw_ActorComponent(*MXActorComponent_Object3D::GetStaticType()));
        m_pWorld = std::make_unique<MXWorldImpl>(m_pWorldData.get(), nullptr);
        for (int i = 0; i < kActors; ++i)
        {
            MXProjectData_Core_Raw_MXObjectTransform transform;
            transform.m_LocalTransform->m_vPosition = {float(i) * 10.0f, 0.0f, 0.0f};
            transform.UpdateTransforms();
            m_pWorld->CreateActor(m_pPrefab.get(), &transform, nullptr, false, nullptr, false);
        }
    }
    ~tBenchWorld()
    {
        m_pWorld.reset();
        auto& registry = MXMessageSystem::tStaticData::EnsureInstancePointer();
        auto* registrations = registry.Get();
        registry.Set(nullptr);
        m_pFramework->Shutdown();
        registry.Set(registrations);
    }

    MXPluginInitContext m_Context{};
    MXFrameworkImpl* m_pFramework = nullptr;
    std::unique_ptr<MXProjectData_Core_Raw_ActorWorld> m_pWorldData;
    std::unique_ptr<MXProjectData_Core_Raw_ActorPrefab> m_pPrefab;
    std::unique_ptr<MXWorldImpl> m_pWorld;
};

void Report(benchmark::State& state, uint64_t allocationsBefore)
{
    const double frames = double(state.iterations());
    state.counters["allocs_per_frame"] = double(MXBenchHeapAllocations() - allocationsBefore) / frames;
    state.counters["frame_ms"] =
        benchmark::Counter(frames * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

static void BM_WorldUpdate300TransformActors(benchmark::State& state)
{
    tBenchWorld bench;
    // Steady state: the lists have grown to their size.
    for (int i = 0; i < 10; ++i)
        bench.m_pWorld->Update(1.0f / 60.0f);
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
        bench.m_pWorld->Update(1.0f / 60.0f);
    Report(state, before);
}
BENCHMARK(BM_WorldUpdate300TransformActors);

// The floor: the same components updated straight from the actor list.
static void BM_Floor300TransformComponents(benchmark::State& state)
{
    tBenchWorld bench;
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
        for (MXActorEntry* actor : bench.m_pWorld->GetAllActors())
            actor->UpdateComponents(1.0f / 60.0f);
    Report(state, before);
}
BENCHMARK(BM_Floor300TransformComponents);
