// Particle simulation per core against a plain structure-of-arrays loop doing the same integration (age,
// colour and size from tables, motion, bounds, gravity and friction), the update jobs' scaling from one to
// two threads, and the particle pass's sort and copy of 500 layers against a plain copy of the same bytes.
// Compare the medians of the pairs measured in one run.
#include "Particles/MXParticleCopyDataJob.h"
#include "Particles/MXParticlesProcess.h"
#include "Reflection/MXReflectionInterface.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Both the layer step and the plain loop take this step, so their per-particle work covers the
// same slice of time.
constexpr float kStep = 1.0f / 60.0f;
const MXMatrix3x3 kIdentity;

// One effect of `layers` full layers of about `perLayer` slots, each particle living forever.
struct tScene
{
    tScene(uint32_t layers, uint32_t perLayer)
    {
        // The reflection interface is one per process while scenes are built repeatedly, so only
        // the first scene sets it up.
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        m_pSystem = std::make_unique<MXProjectData_Core_Raw_ParticleSystem>();
        for (uint32_t i = 0; i < layers; ++i)
        {
            auto* layer = new MXProjectData_Core_Raw_ParticleLayer;
            // The subtraction is unsigned, so perLayer must be at least 8; 508, for example, gives
            // an average rate of 500.
            layer->m_Emitter.m_SpawnRate.m_fAverage = static_cast<float>(perLayer - 8);
            layer->m_Emitter.m_StartupFillPerecntage.m_fAverage = 100.0f;
            layer->m_Emitter.m_fConeAngle = 45.0f;
            layer->m_bRepeat = true;
            layer->m_bAlwaysUpdate = true;
            layer->m_fFriction = 0.1f;
            layer->m_vGravity = MXVector3(0, 0, -100);
            // Runs after the last field is written and before Setup, so it sees the final values.
            layer->PostLoad();
            m_pSystem->m_pEffect->m_apLayers.push_back(layer);
        }
        m_pReference = m_pSystem.get();
        // Setup is handed the address of m_pReference, so that pointer has to be a member that
        // lives as long as the effect.
        m_Effect.Setup(&m_pReference, MXVector3(0, 0, 0), kIdentity, 1.0f, false);
    }
    // This body runs before the members are destroyed, so the effect is already marked dead when
    // its own destructor starts.
    ~tScene() { m_Effect.m_bDead = true; }

    // Declaration order matters: members are destroyed in reverse, so m_Effect goes first, while
    // the pointer and the system it refers to still exist.
    std::unique_ptr<MXProjectData_Core_Raw_ParticleSystem> m_pSystem;
    MXProjectData_Core_Raw_ParticleSystem* m_pReference = nullptr;
    MXParticleEffect m_Effect;
};

void BM_LayerStep(benchmark::State& state)
{
    tScene scene(1, 32768);
    MXParticleLayer& layer = *scene.m_Effect.GetLayers()[0];
    for (auto _ : state)
    {
        layer.PrepareStep(kStep);
        // Without the reset the box would carry over the extent of earlier iterations. The
        // particles themselves do carry over, as they are stepped in place.
        layer.m_LocalBounds.Reset();
        layer.StepParticles(layer.m_aParticles.data(), kStep, layer.GetCapacity());
        benchmark::DoNotOptimize(layer.m_LocalBounds);
    }
    // Counts slots rather than live particles, as the plain loop does, so the two rates can be
    // compared.
    state.SetItemsProcessed(state.iterations() * layer.GetCapacity());
}
BENCHMARK(BM_LayerStep);

// The floor: the same per-particle work over plain arrays.
void BM_PlainLoopStep(benchmark::State& state)
{
    const size_t count = 32768;
    std::vector<float> px(count), py(count), pz(count), vx(count, 10.0f), vy(count, 5.0f), vz(count, 20.0f);
    std::vector<float> age(count), rate(count, 1.0f), size(count), base(count, 100.0f);
    std::vector<uint8_t> colour(count * 4), baseColour(count * 4, 255);
    std::vector<float> sizeTable(128, 1.0f), colourTable(128 * 4, 1.0f);
    // Ages start evenly spread below 1, so roughly 1/60 of the particles (about 546) wrap in each
    // iteration instead of all at once.
    for (size_t i = 0; i < count; ++i)
        age[i] = static_cast<float>(i) / static_cast<float>(count);
    // The per-step factor that leaves 0.9 of the velocity after 60 steps, matching the scene's
    // friction of 0.1.
    const float friction = std::pow(0.9f, kStep);
    const float gravity = -100.0f * kStep;
    for (auto _ : state)
    {
        MXAABB bounds;
        for (size_t i = 0; i < count; ++i)
        {
            float a = std::clamp(age[i] + kStep * rate[i], 0.0f, 1.0f);
            // Wrapping after the clamp keeps the age below 1, so both table lookups start from a
            // value in [0, 1).
            if (a >= 1.0f)
                a = 0.0f;
            age[i] = a;
            // Colour scales the age by 127 and size by 128, so an age of 0.5 reads colour entry 63
            // but size entry 64. The min keeps either index inside the 128 entries.
            const size_t entry = std::min<size_t>(static_cast<size_t>(a * 127.0f), 127);
            for (int c = 0; c < 4; ++c)
                colour[i * 4 + c] =
                    static_cast<uint8_t>(static_cast<uint32_t>(colourTable[entry * 4 + c] * 255.0f) *
                                         baseColour[i * 4 + c] / 255u);
            size[i] = sizeTable[std::min<size_t>(static_cast<size_t>(a * 128.0f), 127)] * base[i];
            px[i] += vx[i] * kStep;
            py[i] += vy[i] * kStep;
            pz[i] += vz[i] * kStep;
            bounds.AddPoint(MXVector3(px[i] - size[i], py[i] - size[i], pz[i] - size[i]));
            bounds.AddPoint(MXVector3(px[i] + size[i], py[i] + size[i], pz[i] + size[i]));
            // Velocity changes after the move, so this step's gravity and friction first show in
            // the next position.
            vx[i] *= friction;
            vy[i] *= friction;
            vz[i] = (vz[i] + gravity) * friction;
        }
        benchmark::DoNotOptimize(bounds);
        benchmark::DoNotOptimize(colour.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_PlainLoopStep);

// Two update jobs of 100 layers each, on one thread after another or on two threads at once.
void BM_UpdateJobs(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    tScene scene(200, 508);
    std::vector<tFrustum> frustums(1);
    MXParticleUpdateJob jobs[2];
    const auto& layers = scene.m_Effect.GetLayers();
    uint64_t particles = 0;
    for (const MXParticleLayer* layer : layers)
        particles += layer->GetCapacity();
    for (auto _ : state)
    {
        for (int j = 0; j < 2; ++j)
        {
            jobs[j].Init(kStep, &frustums);
            // Job 0 takes layers 0 to 99 and job 1 takes 100 to 199, so no layer is shared when
            // the two run at once.
            for (size_t i = j * 100; i < (j + 1) * 100u; ++i)
                jobs[j].AddLayer(layers[i]);
        }
        if (threads == 1)
        {
            jobs[0].Run();
            jobs[1].Run();
        }
        else
        {
            // Starting and joining the thread is part of the measured time. The join must come
            // before the next iteration, which initialises jobs[1] again.
            std::thread other([&jobs] { jobs[1].Run(); });
            jobs[0].Run();
            other.join();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(particles));
}
// Wall time is needed because the default CPU time covers only the main thread and would miss the
// work done on the second one.
BENCHMARK(BM_UpdateJobs)->Arg(1)->Arg(2)->UseRealTime();

// 500 layers sorted by distance and copied as vertices, 32,500 particles in all.
void BM_SortAndCopy(benchmark::State& state)
{
    tScene scene(500, 65);
    const auto& layers = scene.m_Effect.GetLayers();
    std::vector<uint8_t> buffer(32768 * MXParticleCopyDataJob::kInstanceStride);
    std::vector<MXParticleCopyTask> tasks;
    // One output per layer, since a task's output index is its position in the sorted list.
    std::vector<MXParticleCopyOutput> outputs(layers.size());
    struct tItem
    {
        float m_fKey;
        const MXParticleLayer* m_pLayer;
    };
    std::vector<tItem> items(layers.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < layers.size(); ++i)
            items[i] = {static_cast<float>((i * 7919) % 500) - 0.001f * static_cast<float>(layers[i]->m_iId),
                        layers[i]};
        std::sort(items.begin(), items.end(),
                  [](const tItem& a, const tItem& b) { return a.m_fKey > b.m_fKey; });
        tasks.clear();
        uint32_t vertex = 0;
        for (size_t i = 0; i < items.size(); ++i)
        {
            const MXParticleLayer& layer = *items[i].m_pLayer;
            // A layer that would reach the limit is left out, and the loop goes on because a
            // smaller one may still fit. At 65 slots each, 500 layers need 32,500 vertices and all
            // fit.
            if (vertex + layer.GetCapacity() >= 32768)
                continue;
            MXParticleCopyTask task;
            task.m_pParticles = layer.m_aParticles.data();
            task.m_iSlotCount = static_cast<int32_t>(layer.GetCapacity());
            task.m_pDestination =
                buffer.data() + static_cast<size_t>(vertex) * MXParticleCopyDataJob::kInstanceStride;
            task.m_iOutput = static_cast<int32_t>(i);
            tasks.push_back(task);
            // Advances by the whole capacity, whatever number of particles is live, so the
            // destinations of two tasks never overlap.
            vertex += layer.GetCapacity();
        }
        // The jobs run one after another on this thread, so the result is a single-core figure.
        for (uint32_t first = 0; first < tasks.size(); first += MXParticleCopyDataJob::kTasksPerJob)
            MXParticleCopyDataJob(tasks, outputs, first, first + MXParticleCopyDataJob::kTasksPerJob, true)
                .Run();
        benchmark::DoNotOptimize(buffer.data());
    }
    // The fixed 32,500 is 500 layers of 65 and has to follow the scene's numbers; BM_PlainCopy
    // moves the same amount.
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(32500 * MXParticleCopyDataJob::kInstanceStride));
}
BENCHMARK(BM_SortAndCopy);

// The floor of the copy: the same bytes moved by memcpy.
void BM_PlainCopy(benchmark::State& state)
{
    std::vector<uint8_t> source(32500 * MXParticleCopyDataJob::kInstanceStride, 1);
    // Both vectors are filled on construction, so their memory has been written to before timing
    // starts.
    std::vector<uint8_t> target(source.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_PlainCopy);
} // namespace
