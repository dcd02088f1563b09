// The sample mission's frame as a player sees it, drawn by the program's own frames on whatever GL the
// offscreen device finds (Mesa's software rasteriser here), at the size KELVARAN_RENDER_SIZE names:
// - BM_MissionFrame_*: the boss chunk as the party meets it (four heroes, the boss woken by its zone and
//   fighting them, the chunk's turrets and gobot, the shots the fight itself fires, the HUD over it);
// - BM_MissionFrameCrowd_*: then the same fight under the simulation benchmark's stress load (300 more
//   mobs of the sample's five kinds, 500 long-lived shots), the heroes in the row that load was made for.
// The crowd is added to the same world, so the sample's benchmarks run first. Beside them, in the same
// run, one bare full-screen quad over the same back buffer. Reported: the whole frame (the
// program's loop with simulation, interface, drawing and present, waited out on the GPU), each render pass
// as the GPU profiler times it (waiting per pass, so their sum is above the whole frame) with its share of
// their sum, and the quad. Pin it to the cores meant, give the rasteriser as many threads, and the heap the
// huge pages the launcher gives the program's engine (without them the frame is much slower):
//   GLIBC_TUNABLES=glibc.malloc.hugetlb=1 LP_NUM_THREADS=2 taskset -c 0,1 Kelvaran_mission_draw_bench
// scripts/bench-mission-frame.sh runs it at both sizes beside the peer engine's frame of the same scene.
//
// With KELVARAN_PEER_SCENE=<folder> it writes each scene as drawn for that peer, into <folder>/sample and
// <folder>/crowd: each mesh of the G-buffer pass's visible set as an OBJ file, scene.txt with every
// placement, the camera and the visible local lights, all turned into the peer's y-up axes, and ours.png,
// the frame as we drew it.
#include "BossFight.h"
#include "Geometry/MXMatrix4x4.h"
#include "MXScreenshot.h"
#include "RenderGL/MXProfiler_GPU_GL.h"
#include "RenderGL/MXRenderInterface_GL.h"
#include "RenderGL/MXRenderer_GL.h"
#include "RenderGL/MXTexture.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_RenderPipeline.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXRenderInterfaceProvider.h"
#include "Rendering/MXRenderNode.h"
#include "Rendering/MXRenderPipeline.h"
#include "ResourceSystem/MXResource.h"
#include "actorcomponents/GHActorComponent_FollowCamera.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
constexpr float kDrawStep = 1.0f / 60.0f;
// The crowd variant's stress load.
constexpr int kCrowdMobs = 300;
constexpr int kCrowdShots = 500;
// Frames before the first measurement: the camera on the heroes, the mobs in the fight, every mesh and
// texture met on screen loaded.
constexpr int kWarmFrames = 180;
constexpr int kWholeFrames = 60;

// Where the camera looks: the middle of the heroes' row (the program's own centre is the leader's start).
MXVector3 g_vCameraCentre;

enum class eScene
{
    SAMPLE,
    CROWD,
};

double ClockSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct tDrawnFight
{
    tDrawnFight()
    {
        if (chdir(MX_DATA_DIR) != 0)
        {
            m_strError = "no game folder";
            return;
        }
        setenv("KELVARAN_MISSION", "1", 1);
        setenv("KELVARAN_UNPACED", "1", 1);
        m_pEngine = std::make_unique<tSampleSessionEngine>();
        m_strError = m_Fight.Setup(*m_pEngine, kDrawStep, 0, 0);
        m_pPipeline = static_cast<MXRenderPipelineImpl*>(m_pEngine->m_Engine.m_pPipeline);
        if (m_strError.empty() &&
            (!m_pPipeline || !m_pPipeline->GetInstance() || !m_pPipeline->GetSwapChain()))
            m_strError = "the mission draws through no pipeline";
        if (!m_strError.empty())
            return;
        m_pInterface = m_pPipeline->GetRenderInterface();
        GHActorComponent_FollowCamera::SetCentreSource(
            [](MXVector3& centre)
            {
                centre = g_vCameraCentre;
                return true;
            });
        m_strError = m_Fight.WakeBoss([this] { Frame(); });
        if (!m_strError.empty())
            return;
        g_vCameraCentre = m_Fight.m_pBoss->m_vPosition + MXVector3(-500.0f, 0.0f, 50.0f);
        Warm();
    }

    // The scene asked for, made when first asked; the sample cannot come back once the crowd is in.
    std::string Enter(eScene scene)
    {
        if (!m_strError.empty() || scene == m_eScene)
            return m_strError;
        if (scene == eScene::SAMPLE)
            return "the sample scene runs before the crowd is added";
        m_eScene = eScene::CROWD;
        m_strError = m_Fight.AddCrowd(kCrowdMobs, kCrowdShots);
        if (!m_strError.empty())
            return m_strError;
        m_Fight.PlaceHeroesInRow();
        g_vCameraCentre = m_Fight.m_vCentre + MXVector3(-75.0f, 0.0f, 50.0f);
        Warm();
        return {};
    }

    void Warm()
    {
        for (int frame = 0; frame < kWarmFrames; ++frame)
            Frame();
        glFinish();
    }

    // One frame as the program's loop runs it, waited out on the GPU.
    void Frame()
    {
        RunProgramFrame(m_pEngine->m_Engine.m_pFramework);
        m_Fight.TurnShotsBack();
    }

    std::unique_ptr<tSampleSessionEngine> m_pEngine;
    tBossFight m_Fight;
    MXRenderPipelineImpl* m_pPipeline = nullptr;
    MXRenderInterface* m_pInterface = nullptr;
    std::string m_strError;
    eScene m_eScene = eScene::SAMPLE;
};

// Made once for the whole run and kept to its end: the engine's singletons outlive every benchmark.
tDrawnFight& Fight()
{
    static tDrawnFight* s_pFight = new tDrawnFight();
    return *s_pFight;
}

bool Ready(benchmark::State& state, eScene scene)
{
    const std::string error = Fight().Enter(scene);
    if (error.empty())
        return true;
    state.SkipWithError(error.c_str());
    return false;
}

const char* SceneName(eScene scene)
{
    return scene == eScene::SAMPLE ? "sample" : "crowd";
}

void ReportSize(benchmark::State& state)
{
    MXRenderWindow* swapChain = Fight().m_pPipeline->GetSwapChain();
    state.counters["width"] = swapChain->m_ulWidth;
    state.counters["height"] = swapChain->m_ulHeight;
}

// --- The scene for the peer engine ---------------------------------------------------------------------

// Our axes (x right, y into the screen, z up) to the peer's (x right, y up, z out of the screen): a rotation,
// so winding and handedness keep.
MXVector3 ToPeer(float x, float y, float z)
{
    return MXVector3(x, z, -y);
}

MXVector3 Row(const MXMatrix4x4& m, int row)
{
    return ToPeer(m[row][0], m[row][1], m[row][2]);
}

// The mesh's payload (vertex streams), loaded on request; null when it cannot be.
const MXProjectData_Core_Mesh_Payload* LoadPayload(MXProjectData_Core_Raw_Mesh& mesh)
{
    auto* resource = static_cast<MXResource*>(mesh.m_pRunResource);
    MXResourceSystem_Impl* resources = Fight().m_pEngine->m_Engine.m_pResources;
    if (!mesh.GetPayload() && resource)
    {
        resources->RequestResourceLoad(resource, false, false, true);
        for (int update = 0; update < 10000 && !mesh.GetPayload() &&
                             resource->GetPartState(RESOURCE_PART_PAYLOAD) == RESOURCE_STATE_LOADING;
             ++update)
            resources->Update();
    }
    return mesh.GetPayload();
}

bool WriteObj(const MXProjectData_Core_Mesh_Payload& payload, const std::filesystem::path& file)
{
    std::ofstream out(file);
    for (const MXVector4& p : payload.m_aPositionStream)
    {
        const MXVector3 v = ToPeer(p.x, p.y, p.z);
        out << "v " << v.x << ' ' << v.y << ' ' << v.z << '\n';
    }
    const bool normals = payload.m_aNormalStream.size() == payload.m_aPositionStream.size();
    if (normals)
        for (const MXVector4& n : payload.m_aNormalStream)
        {
            const MXVector3 v = ToPeer(n.x, n.y, n.z);
            out << "vn " << v.x << ' ' << v.y << ' ' << v.z << '\n';
        }
    const auto& indices = payload.m_aulIndices;
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
    {
        out << 'f';
        for (size_t k = 0; k < 3; ++k)
        {
            const uint32_t index = indices[i + k] + 1;
            out << ' ' << index;
            if (normals)
                out << "//" << index;
        }
        out << '\n';
    }
    return static_cast<bool>(out);
}

// The error that kept the scene from being written, or empty.
std::string WritePeerScene(const std::filesystem::path& folder)
{
    tDrawnFight& fight = Fight();
    MXProjectData_Core_Raw_RenderPass* gbuffer = MXProjectData_Core_Raw_RenderPass::FindByName("gbuffer");
    MXProjectData_Core_Raw_RenderPass* lights = MXProjectData_Core_Raw_RenderPass::FindByName("lights");
    std::vector<MXRenderCamera*> cameras;
    fight.m_pPipeline->CollectCameras(cameras);
    if (!gbuffer || cameras.empty())
        return "the pipeline has no G-buffer pass or no camera";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The slot the next frame draws: the visible set of the frame just prepared.
    fight.Frame();
    glFinish();
    std::ofstream scene(folder / "scene.txt");
    MXRenderWindow* swapChain = fight.m_pPipeline->GetSwapChain();
    scene << "size " << swapChain->m_ulWidth << ' ' << swapChain->m_ulHeight << '\n';
    MXMatrix4x4 view;
    cameras[0]->GetViewMatrix(view);
    MXMatrix4x4 world = view;
    world.Invert();
    float horizontal = 0.0f, vertical = 0.0f, nearPlane = 0.0f, farPlane = 0.0f;
    cameras[0]->GetFieldOfView(horizontal, vertical);
    cameras[0]->GetNearFar(nearPlane, farPlane);
    // Rows of the camera's world matrix: right, up, forward (it looks down +z of its view), position.
    const MXVector3 position = Row(world, 3), forward = Row(world, 2), up = Row(world, 1);
    scene << "camera " << position.x << ' ' << position.y << ' ' << position.z << ' ' << forward.x << ' '
          << forward.y << ' ' << forward.z << ' ' << up.x << ' ' << up.y << ' ' << up.z << ' ' << vertical
          << ' ' << nearPlane << ' ' << farPlane << '\n';
    std::map<const MXProjectData_Core_Raw_Mesh*, std::string> written;
    uint32_t placements = 0;
    for (const MXVisibleMeshEntry& entry : gbuffer->GetCurrentSlot().m_aMeshEntries)
    {
        MXProjectData_Core_Raw_Mesh* mesh = entry.m_pShapeMesh ? entry.m_pShapeMesh->GetFirstMesh() : nullptr;
        if (!mesh)
            continue;
        auto found = written.find(mesh);
        if (found == written.end())
        {
            const MXProjectData_Core_Mesh_Payload* payload = LoadPayload(*mesh);
            if (!payload)
                return "the payload of mesh " + mesh->m_strName + " did not load";
            std::string name = "mesh" + std::to_string(written.size()) + ".obj";
            if (!WriteObj(*payload, folder / name))
                return "could not write " + name;
            found = written.emplace(mesh, name).first;
        }
        // The peer's transform: its basis columns are our rows turned, its origin our translation row.
        scene << "mesh " << found->second;
        for (int row = 0; row < 4; ++row)
        {
            const MXVector3 v = Row(entry.m_mWorld, row);
            scene << ' ' << v.x << ' ' << v.y << ' ' << v.z;
        }
        scene << '\n';
        ++placements;
    }
    if (lights)
        for (const MXVisibleLightEntry& light : lights->GetCurrentSlot().m_aLightEntries)
        {
            const MXVector3 at = Row(light.m_mWorld, 3);
            scene << "light " << light.m_eLightType << ' ' << at.x << ' ' << at.y << ' ' << at.z << ' '
                  << light.m_fRadius << ' ' << int(light.m_aucColor[0]) << ' ' << int(light.m_aucColor[1])
                  << ' ' << int(light.m_aucColor[2]) << ' ' << light.m_fLightMultiplier << '\n';
        }
    // Our own picture of the same frame, to set beside the peer's.
    if (std::string shot; !MXWriteScreenshot(fight.m_pPipeline, (folder / "ours.png").string(), shot))
        return "no picture of the frame: " + shot;
    std::printf("peer scene: %u placements of %zu meshes in %s\n", placements, written.size(),
                folder.c_str());
    return scene ? std::string() : "could not write scene.txt";
}

// --- The measurements ----------------------------------------------------------------------------------

// Runs first in each scene: the scene is written from the frame the warm-up ends on.
void PeerScene(benchmark::State& state, eScene scene)
{
    const char* folder = std::getenv("KELVARAN_PEER_SCENE");
    if (!folder || !*folder)
    {
        state.SkipWithError("KELVARAN_PEER_SCENE names no folder: no scene written");
        return;
    }
    if (!Ready(state, scene))
        return;
    for (auto _ : state)
        if (const std::string error = WritePeerScene(std::filesystem::path(folder) / SceneName(scene));
            !error.empty())
            state.SkipWithError(error.c_str());
}

// The whole frame, by wall time and by the processor time of the whole process (the rasteriser's threads
// included).
void Whole(benchmark::State& state, eScene scene)
{
    if (!Ready(state, scene))
        return;
    tDrawnFight& fight = Fight();
    auto* renderInterface = static_cast<MXRenderInterface_GL*>(fight.m_pInterface);
    renderInterface->ResetStats();
    const double cpuStart = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state)
    {
        fight.Frame();
        glFinish();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["process_cpu_ms"] = (ClockSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart) * 1e3 / frames;
    // What reached the device per frame.
    const MXRenderInterface_GL::tStats& stats = renderInterface->GetStats();
    state.counters["draws"] = static_cast<double>(stats.m_ullDraws) / frames;
    state.counters["gl_calls"] = static_cast<double>(stats.m_ullGLCalls) / frames;
    state.counters["constant_kb"] = static_cast<double>(stats.m_ullConstantBytesUploaded) / 1024.0 / frames;
    state.counters["mobs"] = fight.m_Fight.Mobs();
    state.counters["shots"] = fight.m_Fight.Pellets();
    ReportSize(state);
}

// The per-pass table the program shows with KELVARAN_DEBUG_DRAW=1, as counters: each pass's milliseconds
// ("<pass>_ms"), share of the sum of all passes ("<pass>_pct") and main-thread milliseconds ("<pass>_cpu"),
// nodes of one handler type together.
void Passes(benchmark::State& state, eScene scene)
{
    if (!Ready(state, scene))
        return;
    tDrawnFight& fight = Fight();
    auto* renderInterface = static_cast<MXRenderInterface_GL*>(fight.m_pInterface);
    for (auto _ : state)
    {
        MXProfiler_GPU_GL profiler(true);
        renderInterface->SetGPUProfiler(&profiler);
        // Enough frames for one 32-sample average of each marker once the ring has come round.
        for (uint32_t frame = 0; frame < MXProfiler_GPU_GL::kSamplesPerAverage + MXProfiler_GPU_GL::kRingSize;
             ++frame)
            fight.Frame();
        glFinish();
        renderInterface->SetGPUProfiler(nullptr);
        std::map<std::string, double> passes, cpu;
        for (MXRenderNodeImpl* node : fight.m_pPipeline->GetActiveNodes())
        {
            std::string name = node->GetNodeType();
            const MXProfiler_GPU_GL::tStatistics* pass = profiler.FindStatistics(name.c_str());
            if (name.rfind("MXRenderNodeHandler_", 0) == 0)
                name.erase(0, sizeof("MXRenderNodeHandler_") - 1);
            if (pass && pass->m_ulLastFrame)
            {
                passes[name] = pass->m_fAverageGPUms;
                cpu[name] = pass->m_fAverageCPUms;
            }
        }
        double sum = 0.0;
        for (const auto& [name, ms] : passes)
            sum += ms;
        if (sum <= 0.0)
        {
            state.SkipWithError("the profiler measured no pass");
            return;
        }
        for (const auto& [name, ms] : passes)
        {
            state.counters[name + "_ms"] = ms;
            state.counters[name + "_pct"] = 100.0 * ms / sum;
            // The main thread's share of it: issuing the draws, and the driver's work done on the caller.
            state.counters[name + "_cpu"] = cpu[name];
        }
        state.counters["AllPasses_ms"] = sum;
    }
    ReportSize(state);
}

// The floor: one full-screen quad with the interface's default pass over the back buffer.
void BM_MissionFrame_BareFullScreenQuad(benchmark::State& state)
{
    if (!Ready(state, eScene::SAMPLE))
        return;
    tDrawnFight& fight = Fight();
    auto* backBuffer = static_cast<MXTextureSource*>(fight.m_pPipeline->GetSwapChain()->m_pBackBuffer);
    const uint8_t white[4] = {255, 255, 255, 255};
    const double cpuStart = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state)
    {
        fight.m_pInterface->ResetRenderTargets();
        fight.m_pInterface->SetRenderTarget(0, backBuffer, true);
        fight.m_pInterface->DrawFullscreenQuad(nullptr, nullptr, white);
        glFinish();
    }
    state.counters["process_cpu_ms"] =
        (ClockSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart) * 1e3 / static_cast<double>(state.iterations());
    ReportSize(state);
}

void BM_MissionFrame_PeerScene(benchmark::State& state)
{
    PeerScene(state, eScene::SAMPLE);
}
void BM_MissionFrame_Whole(benchmark::State& state)
{
    Whole(state, eScene::SAMPLE);
}
void BM_MissionFrame_Passes(benchmark::State& state)
{
    Passes(state, eScene::SAMPLE);
}
void BM_MissionFrameCrowd_PeerScene(benchmark::State& state)
{
    PeerScene(state, eScene::CROWD);
}
void BM_MissionFrameCrowd_Whole(benchmark::State& state)
{
    Whole(state, eScene::CROWD);
}
void BM_MissionFrameCrowd_Passes(benchmark::State& state)
{
    Passes(state, eScene::CROWD);
}

// In this order: the sample's benchmarks and the floor, then the crowd added to the same world.
BENCHMARK(BM_MissionFrame_PeerScene)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_MissionFrame_Whole)->Unit(benchmark::kMillisecond)->Iterations(kWholeFrames)->UseRealTime();
BENCHMARK(BM_MissionFrame_Passes)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_MissionFrame_BareFullScreenQuad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MissionFrameCrowd_PeerScene)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_MissionFrameCrowd_Whole)->Unit(benchmark::kMillisecond)->Iterations(kWholeFrames)->UseRealTime();
BENCHMARK(BM_MissionFrameCrowd_Passes)->Unit(benchmark::kSecond)->Iterations(1);
} // namespace
