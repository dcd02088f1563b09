// The visibility pass's per-frame work for 10,000 mesh pawns in two views: frustum and region checks plus
// the distribution of mesh entries into a render pass, inline and over the job workers, against the floor
// of a plain loop making the same world boxes and testing them against the same six planes. Reported: time
// per frame and heap allocations per frame (allocs_per_frame, goal 0); the figure that matters
// is the ratio of the pass to the plain loop (goal: at most 3x). Frame time is the benchmark's own time.
#include "HeapAllocationCounter.h"

#include "Framework/MXFrameworkImpl.h"
#include "Framework/MXPluginInitContext.h"
#include "Geometry/MXTransformSpace.h"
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

#include <memory>
#include <vector>

namespace
{
constexpr uint32_t kPawns = 10000;
constexpr uint32_t kViews = 2;

struct tScene
{
    tScene()
    {
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        m_Mesh.m_boundingBox = MXAABB({-50.0f, -50.0f, -50.0f}, {50.0f, 50.0f, 50.0f});
        auto* lod = new MXProjectData_Core_Raw_RenderShapeMeshLod;
        lod->m_apLayers[0]->m_pMesh = &m_Mesh;
        m_Shape.m_apLods.push_back(lod);
        m_Shape.PostLoad();
        m_pShaderRef = std::make_unique<MXCompiledShaderPass_Ref>();
        m_Pass.m_pShader = m_pShaderRef.get();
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
        for (uint32_t v = 0; v < kViews; ++v)
        {
            m_aCameras[v].SetProjection(90.0f, 0.0f, 1.7777778f);
            m_aCameras[v].SetNearFar(5.0f, 20000.0f);
            m_aCameras[v].SetPosition({v * 2000.0f, 0.0f, 0.0f});
        }
    }

    MXProjectData_Core_Raw_Mesh m_Mesh;
    MXProjectData_Core_Raw_RenderShapeMesh m_Shape;
    MXProjectData_Core_Raw_RenderShapeMesh* m_pShapeSlot = nullptr;
    std::unique_ptr<MXCompiledShaderPass_Ref> m_pShaderRef;
    MXProjectData_Core_Raw_RenderPass m_Pass;
    uint64_t m_uqRegions = 1;
    std::vector<std::unique_ptr<MXProjectData_Core_Raw_EditorPawn>> m_apPawns;
    std::vector<MXProjectData_Core_Raw_EditorPawn*> m_apPawnList;
    MXRenderCameraImpl m_aCameras[kViews];
};

tScene& Scene()
{
    static tScene s_Scene;
    return s_Scene;
}

MXFrameworkImpl* Framework()
{
    static MXFrameworkImpl* s_pFramework = []
    {
        MXPluginInitContext context;
        context.m_pReflection = MXReflectionInterface::GetInstance();
        MXMessageInterface::CreateMessageSystem();
        return new MXFrameworkImpl(context);
    }();
    return s_pFramework;
}

void RunPass(benchmark::State& state, bool threaded)
{
    tScene& scene = Scene();
    if (threaded)
        Framework();
    MXRenderNodeHandler_CalculateVisiblePawns handler;
    handler.SetTargetRenderPasses({&scene.m_Pass});
    handler.SetThreadedFrustumChecks(threaded);
    auto frame = [&]
    {
        for (uint32_t v = 0; v < kViews; ++v)
        {
            for (MXProjectData_Core_Raw_EditorPawn* pawn : scene.m_apPawnList)
            {
                pawn->m_aInstances[v].clear();
                pawn->m_bCollected = 0;
            }
            handler.RunFrustumChecks(scene.m_aCameras[v].GetFrustum(), v, scene.m_apPawnList);
            handler.Distribute(v);
        }
        handler.HandlerHook4({});
    };
    for (int warm = 0; warm < 4; ++warm)
        frame();
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        const uint64_t before = MXBenchHeapAllocations();
        frame();
        allocations += MXBenchHeapAllocations() - before;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) /
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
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

// The floor: the same world boxes against the same planes, counted, nothing else.
void BM_PlainBoxLoop(benchmark::State& state)
{
    tScene& scene = Scene();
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
