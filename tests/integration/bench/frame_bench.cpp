// A frame of the sample scene on whatever GL the offscreen device finds (Mesa's software rasteriser
// here), the real start-up on the built game folder: the main thread's prepare with the present of the
// previous frame, the render job's first phase (node updates) and its second (draw-call generation), each
// waited out on the GPU, against a bare full-screen clear of the same back buffer in the same run. Report
// each as a ratio to the clear.
#include "Framework/MXFrameworkImpl.h"
#include "Framework/MXPluginInitContext.h"
#include "MXBootstrap.h"
#include "MessageSystem/MXMessageInterface.h"
#include "Reflection/MXReflectionInterface.h"
#include "RenderGL/MXRenderer_GL.h"
#include "RenderGL/MXTexture.h"
#include "Rendering/MXPipelineTask_GenerateCommandBuffer.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXRenderPipeline.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "StandInPipeline.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>
#include <unistd.h>

namespace
{
struct tSampleScene
{
    MXRenderPipelineImpl* m_pPipeline = nullptr;
    MXRenderInterface* m_pInterface = nullptr;
    MXPipelineTask_GenerateCommandBuffer* m_pTask = nullptr;
    std::unique_ptr<MXProjectData_Core_RenderPipeline> m_pStandIn; // while the sample data has none

    tSampleScene()
    {
        if (chdir(MX_DATA_DIR) != 0)
            return;
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        MXPluginInitContext context;
        context.m_pReflection = MXReflectionInterface::GetInstance();
        MXResourceSystem_Impl* resources = CreateResourceSystem(context);
        MXMessageInterface::CreateMessageSystem();
        MXRenderer_GL* renderer = CreateRenderer(context);
        CreateFramework(context);
        InitializeResources(resources);
        if (!MXProjectData_Core_RenderPipeline::FindByName("deferred_pipeline"))
            m_pStandIn = MakeStandInPipeline();
        m_pPipeline = static_cast<MXRenderPipelineImpl*>(InitializeRendering());
        m_pInterface = renderer->GetRenderInterface();
        // The pipeline alone, driven step by step as the renderer's update drives it.
        m_pTask = new MXPipelineTask_GenerateCommandBuffer(renderer);
        m_pTask->AddRef();
    }
};

// The frame steps around a timed part run paused: with the iteration count left to the library, a short
// timed part would take the run through tens of thousands of whole frames.
constexpr int kPausedIterations = 300;

tSampleScene& Scene()
{
    static tSampleScene s_Scene;
    return s_Scene;
}

bool Ready(benchmark::State& state)
{
    if (Scene().m_pPipeline && Scene().m_pPipeline->GetInstance())
        return true;
    state.SkipWithError("no pipeline: the game folder (kelvaran_game) is missing");
    return false;
}

void BM_SampleFrame_Prepare_And_Present(benchmark::State& state)
{
    if (!Ready(state))
        return;
    tSampleScene& scene = Scene();
    for (auto _ : state)
    {
        scene.m_pPipeline->PrepareFrame();
        glFinish();
        state.PauseTiming();
        scene.m_pPipeline->UpdateNodes(scene.m_pInterface);
        scene.m_pTask->GeneratePipeline(scene.m_pPipeline);
        glFinish();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SampleFrame_Prepare_And_Present)->Unit(benchmark::kMillisecond)->Iterations(kPausedIterations);

void BM_SampleFrame_PhaseOne_Update(benchmark::State& state)
{
    if (!Ready(state))
        return;
    tSampleScene& scene = Scene();
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.m_pPipeline->PrepareFrame();
        glFinish();
        state.ResumeTiming();
        scene.m_pPipeline->UpdateNodes(scene.m_pInterface);
        glFinish();
        state.PauseTiming();
        scene.m_pTask->GeneratePipeline(scene.m_pPipeline);
        glFinish();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SampleFrame_PhaseOne_Update)->Unit(benchmark::kMillisecond)->Iterations(kPausedIterations);

void BM_SampleFrame_PhaseTwo_Generate(benchmark::State& state)
{
    if (!Ready(state))
        return;
    tSampleScene& scene = Scene();
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.m_pPipeline->PrepareFrame();
        scene.m_pPipeline->UpdateNodes(scene.m_pInterface);
        glFinish();
        state.ResumeTiming();
        scene.m_pTask->GeneratePipeline(scene.m_pPipeline);
        glFinish();
    }
}
BENCHMARK(BM_SampleFrame_PhaseTwo_Generate)->Unit(benchmark::kMillisecond)->Iterations(kPausedIterations);

// The floor: one full-screen clear of the same back buffer.
void BM_BareFullScreenClear(benchmark::State& state)
{
    if (!Ready(state))
        return;
    tSampleScene& scene = Scene();
    auto* backBuffer = static_cast<MXTextureSource*>(scene.m_pPipeline->GetSwapChain()->m_pBackBuffer);
    const uint8_t colour[4] = {0, 0, 0, 255};
    for (auto _ : state)
    {
        scene.m_pInterface->SetRenderTarget(0, backBuffer, true);
        scene.m_pInterface->Clear(MXRenderInterface::kClearAllTargets, colour, 1.0f, 0);
        glFinish();
    }
}
BENCHMARK(BM_BareFullScreenClear)->Unit(benchmark::kMillisecond);
} // namespace
