// The CPU side of 200 point and spot lights per frame: the visibility pass gathering their pawns, culling
// them by their spheres and distributing light entries into a render pass, then the light pass's per-light
// registers (view-space position, colour, cone, axis), against the floor of a plain loop doing the same
// sphere tests, copies and transforms. The figure is the ratio of the first to the second; allocations per
// frame should be 0 once warm.
#include "Geometry/MXTransformSpace.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Geometry.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Lighting.h"
#include "Rendering/MXLightingSources.h"
#include "Rendering/MXProjectData_Core_RenderPipeline.h"
#include "Rendering/MXRenderCamera.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

// From HeapAllocationCounter.h, which another source of this binary includes.
uint64_t MXBenchHeapAllocations();

namespace
{
constexpr uint32_t kLights = 200;

MXReflectedDataType* LightTag()
{
    static int s_iTag;
    return reinterpret_cast<MXReflectedDataType*>(&s_iTag);
}

struct tSources final : MXLightingSources
{
    const MXLightingPresetParams* AsPreset(void*, const MXReflectedDataType*) const override
    {
        return nullptr;
    }
    const MXLayeredGradientParams* AsGradient(void*, const MXReflectedDataType*) const override
    {
        return nullptr;
    }
    const MXLightShapeParams* AsLightShape(void* object, const MXReflectedDataType* type) const override
    {
        return type == LightTag() ? static_cast<MXLightShapeParams*>(object) : nullptr;
    }
};

struct tScene
{
    tScene()
    {
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        MXLightingSources::Install(&m_Sources);
        m_Pass.m_bLightPrimitivesToVisible = true;
        m_aLights.resize(kLights);
        // A row of lights across the view and beyond it: about half are seen.
        for (uint32_t i = 0; i < kLights; ++i)
        {
            MXLightShapeParams& light = m_aLights[i];
            light.m_fRadius = 300.0f;
            light.m_eLightType = i % 2 ? LIGHT_TYPE_SPOT : LIGHT_TYPE_POINT;
            light.m_fProjectionAngle = 40.0f;
            light.m_fLightMultiplier = i % 7 ? 1.0f : -1.0f;
            auto pawn = std::make_unique<MXProjectData_Core_Raw_EditorPawn>();
            pawn->m_pOwner = &light;
            pawn->m_pOwnerType = LightTag();
            pawn->m_pTransform = new MXProjectData_Core_Raw_MXObjectTransform;
            pawn->m_pTransform->m_LocalTransform->m_vPosition = {static_cast<float>(i) * 100.0f - 10000.0f,
                                                                 static_cast<float>(i % 10) * 50.0f, 3000.0f};
            pawn->m_pTransform->UpdateTransforms();
            pawn->m_ulViewMask = 0xFFFFFFFFu;
            pawn->m_ulEditorPawn = 0;
            pawn->m_puqUpdateRegionMask = &m_uqRegions;
            m_apPawnList.push_back(pawn.get());
            m_apPawns.push_back(std::move(pawn));
        }
        m_Camera.SetProjection(90.0f, 0.0f, 1.7777778f);
        m_Camera.SetNearFar(5.0f, 20000.0f);
    }

    tSources m_Sources;
    std::vector<MXLightShapeParams> m_aLights;
    MXProjectData_Core_Raw_RenderPass m_Pass;
    uint64_t m_uqRegions = 1;
    std::vector<std::unique_ptr<MXProjectData_Core_Raw_EditorPawn>> m_apPawns;
    std::vector<MXProjectData_Core_Raw_EditorPawn*> m_apPawnList;
    MXRenderCameraImpl m_Camera;
};

tScene& Scene()
{
    static tScene s_Scene;
    return s_Scene;
}

void BM_Lights200_VisibilityAndRegisters(benchmark::State& state)
{
    tScene& scene = Scene();
    MXRenderNodeHandler_CalculateVisiblePawns handler;
    handler.SetTargetRenderPasses({&scene.m_Pass});
    handler.SetCamera(&scene.m_Camera);
    MXMatrix4x4 view;
    scene.m_Camera.GetViewMatrix(view);
    MXVector4 registers[MXRenderNodeHandler_Draw_LightShape_EditorPawns::kRegisters];
    float sink = 0.0f;
    size_t seen = 0;
    auto frame = [&]
    {
        // The pass's whole main-thread step: gather the registered pawns, cull, publish, distribute.
        handler.HandlerHook7(nullptr);
        seen = scene.m_Pass.GetNextSlot().m_aLightEntries.size();
        for (const MXVisibleLightEntry& light : scene.m_Pass.GetNextSlot().m_aLightEntries)
        {
            MXRenderNodeHandler_Draw_LightShape_EditorPawns::MakeLightRegisters(light, view, registers);
            sink += registers[0].x + registers[1].x + registers[10].x + registers[11].x;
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
    benchmark::DoNotOptimize(sink);
    state.counters["lights_seen"] = static_cast<double>(seen);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) /
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
BENCHMARK(BM_Lights200_VisibilityAndRegisters)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The floor: the same sphere tests against the six planes, the same copies into a kept array and the same
// transforms and cosines, written out by hand.
void BM_Lights200_PlainLoop(benchmark::State& state)
{
    tScene& scene = Scene();
    const tFrustum& frustum = scene.m_Camera.GetFrustum();
    MXMatrix4x4 view;
    scene.m_Camera.GetViewMatrix(view);
    std::vector<MXVisibleLightEntry> entries;
    entries.reserve(kLights);
    float sink = 0.0f;
    for (auto _ : state)
    {
        entries.clear();
        for (MXProjectData_Core_Raw_EditorPawn* pawn : scene.m_apPawnList)
        {
            const auto* light = static_cast<const MXLightShapeParams*>(pawn->m_pOwner);
            const MXMatrix4x4& world = pawn->m_pTransform->m_WorldTransform->m_mScaled;
            const MXVector3 centre = world.GetTranslation();
            bool inside = true;
            for (uint32_t p = 0; p < 6 && inside; ++p)
                inside = frustum.m_aPlanes[p].GetDistance(centre) > -light->m_fRadius;
            if (!inside)
                continue;
            MXVisibleLightEntry& entry = entries.emplace_back();
            entry.m_mWorld = world;
            entry.m_fRadius = light->m_fRadius;
            entry.m_fProjectionAngle = light->m_fProjectionAngle;
            entry.m_eLightType = light->m_eLightType;
            entry.m_fLightMultiplier = light->m_fLightMultiplier;
        }
        for (const MXVisibleLightEntry& entry : entries)
        {
            const MXVector3 position = view.TransformPoint(entry.m_mWorld.GetTranslation());
            const float c = std::cos(entry.m_fProjectionAngle * 0.00872665f);
            const MXVector3 axis =
                view.TransformPoint({entry.m_mWorld[0][0], entry.m_mWorld[0][1], entry.m_mWorld[0][2]}) -
                view.GetTranslation();
            sink += position.x + c + 1.0f / (1.0f - c) + axis.x + std::fabs(entry.m_fLightMultiplier);
        }
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_Lights200_PlainLoop)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace
