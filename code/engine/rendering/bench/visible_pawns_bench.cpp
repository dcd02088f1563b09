// The visibility pass's per-frame work for 10,000 mesh pawns and 1,000 prefab instances (a layer of
// entries that each place a prefab) in two views: gathering the project data, frustum and region checks
// and the distribution of mesh entries into a render pass, inline and over the job workers, against the
// floor of a plain loop making the same world boxes and testing them against the same six planes.
// Reported: time per frame and heap allocations per frame (allocs_per_frame, goal 0); the figure that
// matters is the ratio of the pass to the plain loop (goal: at most 3x). Frame time is the benchmark's own
// time. The frustum-check jobs alone are also run pinned to one worker and spread over two.
#include "HeapAllocationCounter.h"

#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "Geometry/MXTransformSpace.h"
#include "JobSystem/MXJobSystem.h"
#include "MessageSystem/MXMessageInterface.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Geometry.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_RenderPipeline.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "Rendering/MXProjectData_Core_Shader.h"
#include "Rendering/MXRenderCamera.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t kPawns = 10000;
constexpr uint32_t kPrefabInstances = 1000;
constexpr uint32_t kViews = 2;

struct tVisiblePawnsScene
{
    tVisiblePawnsScene()
    {
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        m_Mesh.m_boundingBox = MXAABB({-50.0f, -50.0f, -50.0f}, {50.0f, 50.0f, 50.0f});
        auto* lod = new MXProjectData_Core_Raw_RenderShapeMeshLod;
        lod->m_apLayers[0]->m_pMesh = &m_Mesh;
        m_Shape.m_apLods.push_back(lod);
        m_Shape.PostLoad();
        m_pShaderRef = std::make_unique<MXCompiledShaderPass_Ref>();
        for (MXProjectData_Core_Raw_RenderPass& pass : m_aPasses)
            pass.m_pShader = m_pShaderRef.get();
        m_pShapeSlot = &m_Shape;
        // A grid around the views: about half of it in each view.
        for (uint32_t i = 0; i < kPawns; ++i)
        {
            auto pawn = std::make_unique<MXProjectData_Core_Raw_EditorPawn>();
            pawn->m_pTransform = new MXProjectData_Core_Raw_MXObjectTransform;
            pawn->m_pTransform->m_LocalTransform->m_vPosition = {
                static_cast<float>(i % 100) * 200.0f - 10000.0f,
                static_cast<float>(i / 100) * 200.0f - 10000.0f, 3000.0f};
            pawn->m_pTransform->UpdateTransforms();
            pawn->m_ppMesh = &m_pShapeSlot;
            pawn->m_ulViewMask = 0xFFFFFFFFu;
            pawn->m_ulEditorPawn = 0;
            pawn->m_puqUpdateRegionMask = &m_uqRegions;
            m_apPawnList.push_back(pawn.get());
            m_apPawns.push_back(std::move(pawn));
        }
        // A layer of entries, each placing a prefab of one drawn entry, shown in both views by one world.
        m_Prefab.m_strName = "bench_prefab";
        m_Prefab.m_apActors.push_back(Entry({0.0f, 0.0f, 100.0f}, nullptr));
        for (uint32_t i = 0; i < kPrefabInstances; ++i)
            m_pLayer->m_apActors.push_back(Entry(
                {static_cast<float>(i % 40) * 300.0f - 6000.0f, static_cast<float>(i / 40) * 300.0f, 2000.0f},
                &m_Prefab));
        m_World.m_ulViewMask = (1u << kViews) - 1u;
        auto* ref = new MXProjectData_Core_Raw_ActorLayerRef;
        ref->m_pLayerRef = m_pLayer.get();
        ref->m_bIsActiveLayer = true;
        m_World.m_apLayers.push_back(ref);
        for (uint32_t v = 0; v < kViews; ++v)
        {
            m_aCameras[v].SetProjection(90.0f, 0.0f, 1.7777778f);
            m_aCameras[v].SetNearFar(5.0f, 20000.0f);
            m_aCameras[v].SetPosition({v * 2000.0f, 0.0f, 0.0f});
        }
    }

    MXProjectData_Core_Raw_ActorEntry* Entry(const MXVector3& position,
                                             MXProjectData_Core_Raw_ActorPrefab* prefab)
    {
        auto* entry = new MXProjectData_Core_Raw_ActorEntry;
        entry->m_pTransform->m_LocalTransform->m_vPosition = position;
        entry->m_pDefaultEditorShape = &m_Shape;
        entry->m_pPrefab = prefab;
        auto* pawn = new MXProjectData_Core_Raw_EditorPawn;
        pawn->m_pTransform = entry->m_pTransform;
        pawn->m_pOwner = entry;
        pawn->m_pOwnerType = MXProjectData_Core_Raw_ActorEntry::GetReflectedDataType();
        pawn->m_ppMesh = &entry->m_pDefaultEditorShape;
        pawn->m_ppPrefab = &entry->m_pPrefab;
        entry->m_pEditorPawn = pawn;
        return entry;
    }

    MXProjectData_Core_Raw_Mesh m_Mesh;
    MXProjectData_Core_Raw_RenderShapeMesh m_Shape;
    MXProjectData_Core_Raw_ActorPrefab m_Prefab;
    std::unique_ptr<MXProjectData_Core_Raw_ActorLayer> m_pLayer =
        std::make_unique<MXProjectData_Core_Raw_ActorLayer>();
    MXProjectData_Core_Raw_ActorWorld m_World;
    MXProjectData_Core_Raw_RenderShapeMesh* m_pShapeSlot = nullptr;
    std::unique_ptr<MXCompiledShaderPass_Ref> m_pShaderRef;
    MXProjectData_Core_Raw_RenderPass m_aPasses[kViews]; // one per view, as each camera's pipeline has
    uint64_t m_uqRegions = 1;
    std::vector<std::unique_ptr<MXProjectData_Core_Raw_EditorPawn>> m_apPawns;
    std::vector<MXProjectData_Core_Raw_EditorPawn*> m_apPawnList;
    MXRenderCameraImpl m_aCameras[kViews];
};

tVisiblePawnsScene& VisiblePawnsScene()
{
    static tVisiblePawnsScene s_Scene;
    return s_Scene;
}

MXFramework* Framework()
{
    static MXFramework* s_pFramework = []
    {
        MXPluginInitContext context;
        context.m_pReflection = MXReflectionInterface::GetInstance();
        MXMessageInterface::CreateMessageSystem();
        return MXFramework::Create(context);
    }();
    return s_pFramework;
}

void RunPass(benchmark::State& state, bool threaded)
{
    tVisiblePawnsScene& scene = VisiblePawnsScene();
    if (threaded)
        Framework();
    // One visibility pass per view, each filling the render pass of its camera's pipeline.
    MXRenderNodeHandler_CalculateVisiblePawns handlers[kViews];
    for (uint32_t v = 0; v < kViews; ++v)
    {
        handlers[v].SetTargetRenderPasses({&scene.m_aPasses[v]});
        handlers[v].SetThreadedFrustumChecks(threaded);
        handlers[v].SetCamera(&scene.m_aCameras[v]);
    }
    // A whole frame of these nodes: the main thread fills the next sets, the render job's update reads
    // them (a drawing pass walks its entries), then its command phase makes them current and empties the
    // sets the previous frame drew.
    uint64_t entries = 0;
    float checksum = 0.0f;
    auto frame = [&]
    {
        for (MXRenderNodeHandler_CalculateVisiblePawns& handler : handlers)
            handler.HandlerHook7(nullptr);
        for (MXProjectData_Core_Raw_RenderPass& pass : scene.m_aPasses)
        {
            const std::vector<MXVisibleMeshEntry>& meshes = pass.GetNextSlot().m_aMeshEntries;
            entries += meshes.size();
            for (const MXVisibleMeshEntry& entry : meshes)
                checksum += entry.m_mWorld.m_af[3][0];
        }
        for (MXRenderNodeHandler_CalculateVisiblePawns& handler : handlers)
            handler.HandlerHook4({});
    };
    for (int warm = 0; warm < 4; ++warm)
        frame();
    uint64_t allocations = 0;
    entries = 0;
    for (auto _ : state)
    {
        const uint64_t before = MXBenchHeapAllocations();
        frame();
        allocations += MXBenchHeapAllocations() - before;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) /
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["visible_view0"] = static_cast<double>(handlers[0].GetVisiblePawns().size());
    state.counters["mesh_entries_per_frame"] =
        static_cast<double>(entries) /
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    benchmark::DoNotOptimize(checksum);
}

void BM_VisiblePawns_Inline(benchmark::State& state)
{
    RunPass(state, false);
}
BENCHMARK(BM_VisiblePawns_Inline)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_VisiblePawns_Workers(benchmark::State& state)
{
    RunPass(state, true);
}
BENCHMARK(BM_VisiblePawns_Workers)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The frustum-check jobs of one view over the 10,000 pawns, in batches of 600: every job on the first
// worker, or on whichever of the two is free. The ratio of the two is the scaling from one to two workers.
void RunJobs(benchmark::State& state, int32_t threadHint)
{
    tVisiblePawnsScene& scene = VisiblePawnsScene();
    MXJobSystem* jobs = Framework()->GetJobSystem();
    const uint32_t group = jobs->AcquireJobGroup();
    const uint32_t batchSize = MXRenderNodeHandler_CalculateVisiblePawns::kBatchSize;
    const uint32_t batches = (kPawns + batchSize - 1) / batchSize;
    std::vector<MXRefPtr<MXCalculatePawnFrustumCheckJob>> checks;
    std::vector<MXPawnFrustumBatch> results(batches);
    for (uint32_t b = 0; b < batches; ++b)
        checks.emplace_back(new MXCalculatePawnFrustumCheckJob);
    const tFrustum& frustum = scene.m_aCameras[0].GetFrustum();
    for (auto _ : state)
    {
        for (MXProjectData_Core_Raw_EditorPawn* pawn : scene.m_apPawnList)
        {
            pawn->m_aInstances[0].clear();
            pawn->m_bCollected = 0;
        }
        for (uint32_t b = 0; b < batches; ++b)
        {
            const uint32_t first = b * batchSize;
            results[b].m_aulIndices.clear();
            checks[b]->Set(frustum, 0, scene.m_apPawnList.data() + first,
                           static_cast<int32_t>(std::min(batchSize, kPawns - first)), &results[b], ~0ull);
            checks[b]->SetJobGroupId(group);
            checks[b]->SetThreadHint(threadHint);
            jobs->AddJob(checks[b].get(), b + 1 == batches);
        }
        // The caller only waits: the workers do the checks.
        jobs->WaitForGroups(1u << group, nullptr, false);
    }
    jobs->ReleaseJobGroup(group);
}

void BM_FrustumJobs_OneWorker(benchmark::State& state)
{
    RunJobs(state, 1);
}
BENCHMARK(BM_FrustumJobs_OneWorker)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

void BM_FrustumJobs_TwoWorkers(benchmark::State& state)
{
    RunJobs(state, 0);
}
BENCHMARK(BM_FrustumJobs_TwoWorkers)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// The floor: the same world boxes against the same planes, counted, nothing else.
void BM_PlainBoxLoop(benchmark::State& state)
{
    tVisiblePawnsScene& scene = VisiblePawnsScene();
    uint32_t inside = 0;
    for (auto _ : state)
        for (uint32_t v = 0; v < kViews; ++v)
        {
            const tFrustum& frustum = scene.m_aCameras[v].GetFrustum();
            for (const MXProjectData_Core_Raw_EditorPawn* pawn : scene.m_apPawnList)
            {
                const MXMatrix4x4& world = pawn->m_pTransform->m_WorldTransform->m_mScaled;
                const MXAABB& local = scene.m_Mesh.m_boundingBox;
                MXAABB box;
                for (uint32_t corner = 0; corner < 8; ++corner)
                    box.AddPoint(world.TransformPoint({corner & 1 ? local.m_vMax.x : local.m_vMin.x,
                                                       corner & 2 ? local.m_vMax.y : local.m_vMin.y,
                                                       corner & 4 ? local.m_vMax.z : local.m_vMin.z}));
                inside += MXFrustumOverlapsAABB(frustum.m_aPlanes, box) ? 1u : 0u;
            }
        }
    benchmark::DoNotOptimize(inside);
}
BENCHMARK(BM_PlainBoxLoop)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace
