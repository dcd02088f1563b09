// A frame of the sample scene on whatever GL the offscreen device finds (Mesa's software rasteriser
// here), the real start-up on the built game folder: the main thread's prepare with the present of the
// previous frame, the render job's first phase (node updates) and its second (draw-call generation), each
// waited out on the GPU, against a bare full-screen clear of the same back buffer in the same run. Report
// each as a ratio to the clear, and the second phase also against its own draws issued with plain GL. The
// whole frame, and each pass alone and as the GPU profiler times it, against a bare full-screen quad.
// The whole frame, the passes alone and the quad also by the processor time of the whole process, steadier on
// a loaded machine.
//
// Last, the long run: the program's own frame loop on the sample for 3,000 paced frames, reporting the
// resident memory at frame 300 and at frame 3,000 (growth as a share of the first), and the processor time
// per frame against the wall time per frame and the swap chain's period.
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "MXBootstrap.h"
#include "MessageSystem/MXMessageInterface.h"
#include "PlainGLReplay.h"
#include "Reflection/MXReflectionInterface.h"
#include "RenderGL/MXProfiler_GPU_GL.h"
#include "RenderGL/MXRenderInterface_GL.h"
#include "RenderGL/MXRenderer_GL.h"
#include "RenderGL/MXTexture.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Lighting.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_PostProcess.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Shadows.h"
#include "Rendering/MXPipelineTask_GenerateCommandBuffer.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXRenderNode.h"
#include "Rendering/MXRenderPipeline.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "StandInPipeline.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
struct tSampleScene
{
    MXRenderPipelineImpl* m_pPipeline = nullptr;
    MXRenderInterface* m_pInterface = nullptr;
    MXPipelineTask_GenerateCommandBuffer* m_pTask = nullptr;
    std::unique_ptr<MXProjectData_Core_RenderPipeline> m_pStandIn; // while the sample data has none

    MXResourceSystem_Impl* m_pResources = nullptr;
    MXFramework* m_pFramework = nullptr;

    tSampleScene()
    {
        if (chdir(MX_DATA_DIR) != 0)
            return;
        // The front end covers the world: without the preview state the world's passes draw nothing.
        setenv("KELVARAN_PREVIEW", "1", 1);
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        MXPluginInitContext context;
        context.m_pReflection = MXReflectionInterface::GetInstance();
        MXResourceSystem_Impl* resources = CreateResourceSystem(context);
        MXMessageInterface::CreateMessageSystem();
        MXRenderer_GL* renderer = CreateRenderer(context);
        m_pResources = resources;
        m_pFramework = CreateFramework(context);
        InitializeResources(resources);
        if (!MXProjectData_Core_RenderPipeline::FindByName("deferred_pipeline"))
            m_pStandIn = MakeStandInPipeline();
        m_pPipeline = static_cast<MXRenderPipelineImpl*>(InitializeRendering());
        m_pInterface = renderer->GetRenderInterface();
        // The pipeline alone, driven step by step as the renderer's update drives it.
        m_pTask = new MXPipelineTask_GenerateCommandBuffer(renderer);
        m_pTask->AddRef();
        // The start state's world, loaded and settled by the program's own frames: the frames measured
        // draw what a player sees. The game, once started, stays started.
        if (m_pPipeline && m_pPipeline->GetInstance())
        {
            m_pFramework->SetFrameLimit(kSettleFrames);
            StartGame(m_pResources, m_pFramework);
        }
    }
    static constexpr uint64_t kSettleFrames = 60;
};

// The frame steps around a timed part run paused: with the iteration count left to the library, a short
// timed part would take the run through tens of thousands of whole frames.
constexpr int kPausedIterations = 300;
// Whole frames are timed as they come.
constexpr int kWholeFrames = 30;

tSampleScene& Scene()
{
    static tSampleScene s_Scene;
    return s_Scene;
}

// Seconds on a clock; the process's processor clock counts the rasteriser's threads too.
double Seconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One whole frame recorded as the renderer's update records it: the prepare with the previous frame's
// present, the node updates and the draws.
void RecordWholeFrame(tSampleScene& scene)
{
    scene.m_pPipeline->PrepareFrame();
    scene.m_pPipeline->UpdateNodes(scene.m_pInterface);
    scene.m_pTask->GeneratePipeline(scene.m_pPipeline);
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

// The second phase's floor: the same draws, clears, copies and uploads, recorded from one frame and issued
// again with plain GL calls that change only what differs from the previous draw.
void BM_SampleFrame_PhaseTwo_PlainGL(benchmark::State& state)
{
    if (!Ready(state))
        return;
    tSampleScene& scene = Scene();
    const auto frame = [&scene]
    {
        scene.m_pPipeline->PrepareFrame();
        scene.m_pPipeline->UpdateNodes(scene.m_pInterface);
        glFinish();
    };
    // A frame first, so every entry point the phase calls is resolved before the hooks replace them.
    frame();
    scene.m_pTask->GeneratePipeline(scene.m_pPipeline);
    glFinish();
    frame();
    MXPlainGLReplay replay;
    replay.Begin();
    scene.m_pTask->GeneratePipeline(scene.m_pPipeline);
    replay.End();
    glFinish();
    while (glGetError() != GL_NO_ERROR)
    {
    }
    for (auto _ : state)
    {
        replay.Replay();
        glFinish();
    }
    uint32_t errors = 0;
    while (glGetError() != GL_NO_ERROR)
        ++errors;
    if (errors)
        state.SkipWithError("the replay raised GL errors: the floor is not the frame's work");
    state.counters["draws"] = replay.GetDrawCount();
    state.counters["events"] = replay.GetEventCount();
    state.counters["upload_kb"] = static_cast<double>(replay.GetUploadBytes()) / 1024.0;
}
BENCHMARK(BM_SampleFrame_PhaseTwo_PlainGL)->Unit(benchmark::kMillisecond)->Iterations(kPausedIterations);

// Passes drawn alone over the targets of one whole frame drawn first, waited out on the GPU: the nodes whose
// handlers the filter picks (the count must match, or the sample lacks them). Each figure is its ratio to
// the bare full-screen quad below. Alone they draw every row: the rows under the letterbox bars are left
// out only in whole frames, whose bars are coming.
template <typename Filter> void RunPassesAlone(benchmark::State& state, uint32_t ulExpected, Filter filter)
{
    if (!Ready(state))
        return;
    tSampleScene& scene = Scene();
    std::vector<MXRenderNodeImpl*> passes;
    for (MXRenderNodeImpl* node : scene.m_pPipeline->GetActiveNodes())
        if (filter(node->GetHandler()))
            passes.push_back(node);
    if (passes.size() != ulExpected)
    {
        state.SkipWithError("the sample pipeline lacks these passes");
        return;
    }
    const std::vector<MXRenderInterface*> interfaces = {scene.m_pInterface};
    // The frame's visible sets and targets stay as they are until the next frame is prepared.
    RecordWholeFrame(scene);
    glFinish();
    const double cpuStart = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state)
    {
        for (MXRenderNodeImpl* node : passes)
            node->BeginGenerate(interfaces);
        for (MXRenderNodeImpl* node : passes)
            node->GenerateCommandBuffer(scene.m_pInterface);
        glFinish();
    }
    state.counters["process_cpu_ms"] =
        (Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart) * 1e3 / static_cast<double>(state.iterations());
    MXRenderWindow* swapChain = scene.m_pPipeline->GetSwapChain();
    state.counters["width"] = swapChain->m_ulWidth;
    state.counters["height"] = swapChain->m_ulHeight;
}

template <typename... Handlers> bool IsOneOf(MXRenderNodeHandler* handler)
{
    return ((dynamic_cast<Handlers*>(handler) != nullptr) || ...);
}

// The light pre-pass alone (constants, exclusion stencil, sun, point and spot lights, ambient and fog): the
// sun's pass clears the light buffer first.
void BM_SampleFrame_LightingPasses(benchmark::State& state)
{
    RunPassesAlone(
        state, 5,
        IsOneOf<MXRenderNodeHandler_BindLightingConstants, MXRenderNodeHandler_LPP_LightExclusionVolumes,
                MXRenderNodeHandler_LPP_DirectionalLight, MXRenderNodeHandler_Draw_LightShape_EditorPawns,
                MXRenderNodeHandler_LPP_Ambient>);
}
BENCHMARK(BM_SampleFrame_LightingPasses)->Unit(benchmark::kMillisecond);

// The three costliest of them alone: the sun, the point and spot light volumes, the ambient composition.
void BM_SampleFrame_SunPass(benchmark::State& state)
{
    RunPassesAlone(state, 1, IsOneOf<MXRenderNodeHandler_LPP_DirectionalLight>);
}
BENCHMARK(BM_SampleFrame_SunPass)->Unit(benchmark::kMillisecond);

void BM_SampleFrame_LightVolumePass(benchmark::State& state)
{
    RunPassesAlone(state, 1, IsOneOf<MXRenderNodeHandler_Draw_LightShape_EditorPawns>);
}
BENCHMARK(BM_SampleFrame_LightVolumePass)->Unit(benchmark::kMillisecond);

void BM_SampleFrame_AmbientPass(benchmark::State& state)
{
    RunPassesAlone(state, 1, IsOneOf<MXRenderNodeHandler_LPP_Ambient>);
}
BENCHMARK(BM_SampleFrame_AmbientPass)->Unit(benchmark::kMillisecond);

// The shadow map of the sun's cascade from the visible meshes.
void BM_SampleFrame_ShadowMapPass(benchmark::State& state)
{
    RunPassesAlone(state, 1, IsOneOf<MXRenderNodeHandler_Draw_MeshShape_EditorShadowPawns>);
}
BENCHMARK(BM_SampleFrame_ShadowMapPass)->Unit(benchmark::kMillisecond);

// The screen-space shadow mask resolved from the atlas.
void BM_SampleFrame_ShadowMaskPass(benchmark::State& state)
{
    RunPassesAlone(state, 1, IsOneOf<MXRenderNodeHandler_UpdateShadowmask>);
}
BENCHMARK(BM_SampleFrame_ShadowMaskPass)->Unit(benchmark::kMillisecond);

// Ambient occlusion and its blur.
void BM_SampleFrame_AmbientOcclusionPasses(benchmark::State& state)
{
    RunPassesAlone(state, 2, IsOneOf<MXRenderNodeHandler_SSAO, MXRenderNodeHandler_SSAO_Blur>);
}
BENCHMARK(BM_SampleFrame_AmbientOcclusionPasses)->Unit(benchmark::kMillisecond);

// The sky cube.
void BM_SampleFrame_SkyPass(benchmark::State& state)
{
    RunPassesAlone(state, 1, IsOneOf<MXRenderNodeHandler_CubeSky>);
}
BENCHMARK(BM_SampleFrame_SkyPass)->Unit(benchmark::kMillisecond);

// Depth of field (passed through by the sample's setting), anti-aliasing and grading.
void BM_SampleFrame_FocusAndAntiAliasingPasses(benchmark::State& state)
{
    RunPassesAlone(state, 2, IsOneOf<MXRenderNodeHandler_DepthOfField, MXRenderNodeHandler_AA>);
}
BENCHMARK(BM_SampleFrame_FocusAndAntiAliasingPasses)->Unit(benchmark::kMillisecond);

// The whole steady frame, waited out on the GPU.
void BM_SampleFrame_Whole(benchmark::State& state)
{
    if (!Ready(state))
        return;
    tSampleScene& scene = Scene();
    const double cpuStart = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state)
    {
        RecordWholeFrame(scene);
        glFinish();
    }
    state.counters["process_cpu_ms"] =
        (Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart) * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SampleFrame_Whole)->Unit(benchmark::kMillisecond)->Iterations(kWholeFrames);

// What the program shows with KELVARAN_DEBUG_DRAW=1: the GPU profiler attached to the render interface
// times every pass of whole frames, and a bare full-screen quad in a profiler frame of its own after each.
// Each pass's GPU average is reported as its ratio to the quad's ("x_quad"), and the sum of all passes too.
void BM_SampleFrame_ProfiledPasses(benchmark::State& state)
{
    if (!Ready(state))
        return;
    tSampleScene& scene = Scene();
    auto* renderInterface = static_cast<MXRenderInterface_GL*>(scene.m_pInterface);
    auto* backBuffer = static_cast<MXTextureSource*>(scene.m_pPipeline->GetSwapChain()->m_pBackBuffer);
    constexpr const char* kQuad = "BareFullScreenQuad";
    const uint8_t white[4] = {255, 255, 255, 255};
    for (auto _ : state)
    {
        MXProfiler_GPU_GL profiler;
        renderInterface->SetGPUProfiler(&profiler);
        // Enough frames for one 32-sample average of each marker once the ring has come round.
        for (uint32_t frame = 0; frame < MXProfiler_GPU_GL::kSamplesPerAverage + MXProfiler_GPU_GL::kRingSize;
             ++frame)
        {
            RecordWholeFrame(scene);
            renderInterface->BeginGPUProfilerFrame();
            renderInterface->BeginGPUMarker(kQuad);
            renderInterface->ResetRenderTargets();
            renderInterface->SetRenderTarget(0, backBuffer, true);
            renderInterface->DrawFullscreenQuad(nullptr, nullptr, white);
            renderInterface->EndGPUMarker(kQuad);
            renderInterface->EndGPUProfilerFrame();
            glFinish();
        }
        renderInterface->SetGPUProfiler(nullptr);
        const MXProfiler_GPU_GL::tStatistics* quad = profiler.FindStatistics(kQuad);
        if (!quad || quad->m_fAverageGPUms <= 0.0f)
        {
            state.SkipWithError("the profiler measured no quad");
            return;
        }
        // One figure per handler type: nodes of one type share their marker's name.
        double sum = 0.0;
        for (MXRenderNodeImpl* node : scene.m_pPipeline->GetActiveNodes())
        {
            std::string name = node->GetNodeType();
            const MXProfiler_GPU_GL::tStatistics* pass = profiler.FindStatistics(name.c_str());
            if (name.rfind("MXRenderNodeHandler_", 0) == 0)
                name.erase(0, sizeof("MXRenderNodeHandler_") - 1);
            name += "_x_quad";
            if (!pass || state.counters.count(name))
                continue;
            const double ratio = pass->m_fAverageGPUms / quad->m_fAverageGPUms;
            state.counters[name] = ratio;
            sum += ratio;
        }
        state.counters["AllPasses_x_quad"] = sum;
        state.counters["quad_gpu_ms"] = quad->m_fAverageGPUms;
    }
}
BENCHMARK(BM_SampleFrame_ProfiledPasses)->Unit(benchmark::kSecond)->Iterations(1);

// The light passes' floor: one full-screen quad with the interface's default pass over the back buffer.
void BM_BareFullScreenQuad(benchmark::State& state)
{
    if (!Ready(state))
        return;
    tSampleScene& scene = Scene();
    auto* backBuffer = static_cast<MXTextureSource*>(scene.m_pPipeline->GetSwapChain()->m_pBackBuffer);
    const uint8_t white[4] = {255, 255, 255, 255};
    const double cpuStart = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state)
    {
        scene.m_pInterface->ResetRenderTargets();
        scene.m_pInterface->SetRenderTarget(0, backBuffer, true);
        scene.m_pInterface->DrawFullscreenQuad(nullptr, nullptr, white);
        glFinish();
    }
    state.counters["process_cpu_ms"] =
        (Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart) * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BareFullScreenQuad)->Unit(benchmark::kMillisecond);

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

namespace
{
double ResidentMegabytes()
{
    long pages = 0;
    long resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0.0;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0
                     : 0.0;
}

// The program's run: the start state's world and every process each frame, presents paced to the swap
// chain's 60 Hz as the program runs them. Runs once: the game, once started, stays started.
void BM_SampleRun_3000PacedFrames(benchmark::State& state)
{
    if (!Ready(state))
        return;
    tSampleScene& scene = Scene();
    auto* renderer = MXRenderer_GL::GetInstance();
    const bool paced = renderer->GetPacedPresents();
    renderer->SetPacedPresents(true);
    constexpr uint64_t kWarmFrames = 300;
    constexpr uint64_t kFrames = 3000;
    for (auto _ : state)
    {
        scene.m_pFramework->SetFrameLimit(kWarmFrames - tSampleScene::kSettleFrames);
        scene.m_pFramework->RunLoop();
        const double residentAtWarm = ResidentMegabytes();
        const double wallStart = Seconds(CLOCK_MONOTONIC);
        const double cpuStart = Seconds(CLOCK_PROCESS_CPUTIME_ID);
        scene.m_pFramework->SetFrameLimit(kFrames - kWarmFrames);
        scene.m_pFramework->RunLoop();
        const double frames = static_cast<double>(kFrames - kWarmFrames);
        const double wallPerFrame = (Seconds(CLOCK_MONOTONIC) - wallStart) / frames;
        const double cpuPerFrame = (Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart) / frames;
        const double residentAtEnd = ResidentMegabytes();
        state.counters["rss_mb_frame_300"] = residentAtWarm;
        state.counters["rss_mb_frame_3000"] = residentAtEnd;
        state.counters["rss_growth_share"] = (residentAtEnd - residentAtWarm) / residentAtWarm;
        state.counters["cpu_ms_per_frame"] = cpuPerFrame * 1e3;
        state.counters["wall_ms_per_frame"] = wallPerFrame * 1e3;
        // Cores busy on average: about the rendering's own work when paced, not a spinning loop.
        state.counters["cpu_per_wall"] = cpuPerFrame / wallPerFrame;
        // 1 when each frame fits its refresh; more when a frame takes longer than the period.
        state.counters["wall_per_period"] = wallPerFrame * 60.0;
    }
    renderer->SetPacedPresents(paced);
}
BENCHMARK(BM_SampleRun_3000PacedFrames)->Unit(benchmark::kSecond)->Iterations(1);
} // namespace
