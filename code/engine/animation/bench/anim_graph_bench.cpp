// Anim graphs per frame against their floor: 100 actors with 30 bones, each graph updating its state and
// its looping clip task and evaluating its pose, beside the same clips sampled straight into the same poses
// in the same run. Heap allocations per frame are counted (goal: 0; tasks allocate only when played).
#include "Animation/MXAnimGraph.h"
#include "Animation/MXAnimTask.h"
#include "Animation/MXAnimationClip.h"
#include "Animation/MXAnimationData.h"
#include "Animation/MXAnimationProcessMX.h"
#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "Reflection/MXReflectionInterface.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

uint64_t MXBenchHeapAllocations(); // counted in sampling_bench.cpp

namespace
{
constexpr uint32_t kActors = 100;
constexpr uint32_t kBones = 30;
constexpr uint32_t kFrames = 30;
constexpr float kStep = 1.0f / 60.0f;

struct tGraphScene
{
    tGraphScene()
    {
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        MXRegisterAnimationTypes();
        m_pSkeletonData = std::make_unique<MXProjectData_Core_Raw_AnimationSkeleton>();
        for (uint32_t i = 0; i < kBones; ++i)
        {
            auto* bone = new MXProjectData_Core_Raw_AnimationSkeletonBone;
            bone->m_ulBoneIndex = i;
            bone->m_pParentBone = i ? m_pSkeletonData->m_apBones[(i - 1) / 2] : nullptr;
            m_pSkeletonData->m_apBones.push_back(bone);
        }
        m_pPayload = std::make_unique<MXProjectData_Core_Raw_AnimationClip_Payload>();
        for (uint32_t k = 0; k < kFrames; ++k)
        {
            auto* key = new MXProjectData_Core_Raw_AnimationClip_Keyframe;
            for (uint32_t j = 0; j < kBones; ++j)
            {
                const float angle = 0.01f * static_cast<float>(k * 7 + j);
                key->m_aLocalPositionTrack.push_back(MXVector4(angle, 1.0f, 2.0f, 0.0f));
                key->m_aLocalOrienationTrack.push_back(MXVector4(0.0f, 0.0f, std::sin(angle), std::cos(angle)));
            }
            m_pPayload->m_aKeysFrame.push_back(key);
        }
        m_pClip = std::make_unique<MXProjectData_Core_Raw_AnimationClip>();
        m_pClip->m_pSkeleton = m_pSkeletonData.get();
        m_pClip->m_fAnimLength = 1.0f;
        m_pClip->m_pPayloadData = m_pPayload.get();

        auto* state = new MXProjectData_Core_Raw_AnimationState;
        state->m_strName = "loop";
        auto* task = new MXProjectData_Core_Raw_AnimationTask(*MXAnimTask_Simple::GetStaticType());
        auto* simple = static_cast<MXAnimTask_Simple*>(task->m_pData);
        simple->m_pRef->m_pClip = m_pClip.get();
        simple->m_pRef->m_bIsCyclic = true;
        state->m_apTasks.push_back(task);
        m_Graph.m_apStates.push_back(state);
        m_Graph.m_pDefaultState = state;
    }
    ~tGraphScene() { m_pClip->m_pSkeleton = nullptr; } // the test owns the skeleton

    std::unique_ptr<MXProjectData_Core_Raw_AnimationSkeleton> m_pSkeletonData;
    std::unique_ptr<MXProjectData_Core_Raw_AnimationClip_Payload> m_pPayload;
    std::unique_ptr<MXProjectData_Core_Raw_AnimationClip> m_pClip;
    MXProjectData_Core_Raw_AnimationGraph m_Graph;
};

struct tActors
{
    explicit tActors(MXSkeleton& skeleton)
    {
        for (uint32_t a = 0; a < kActors; ++a)
        {
            m_apPoses.push_back(std::make_unique<MXSkeletonPose>(&skeleton));
            m_apPoses.back()->ResetToBindPose();
        }
    }
    std::vector<std::unique_ptr<MXSkeletonPose>> m_apPoses;
};

void Report(benchmark::State& state, uint64_t frames, uint64_t allocations)
{
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["ms/frame"] = benchmark::Counter(static_cast<double>(frames) / 1000.0,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames ? frames : 1);
}

// Each run owns its scene, made before and gone after the animation service it uses: a clip tells the
// live service when it goes, and no static outlives the service's process-wide cell.
void BM_AnimGraphUpdateAndPose(benchmark::State& state)
{
    tGraphScene scene;
    MXAnimationProcessMX process;
    MXSkeletonMX skeleton(scene.m_pSkeletonData.get());
    tActors actors(skeleton);
    // Built for an actor so the default state is entered; nothing here reads the actor.
    static int s_iActor = 0;
    std::vector<std::unique_ptr<MXAnimGraph>> graphs;
    for (uint32_t a = 0; a < kActors; ++a)
        graphs.emplace_back(process.CreateAnimGraph(&scene.m_Graph, reinterpret_cast<MXActorEntry*>(&s_iActor)));
    uint64_t frames = 0;
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
    {
        for (uint32_t a = 0; a < kActors; ++a)
        {
            graphs[a]->Update(kStep, nullptr, nullptr);
            graphs[a]->EvaluatePose(actors.m_apPoses[a].get());
        }
        benchmark::DoNotOptimize(actors.m_apPoses.back().get());
        ++frames;
    }
    Report(state, frames, MXBenchHeapAllocations() - before);
}

// The floor: the same clip sampled straight into the same poses at the same times.
void BM_ClipSampledDirectly(benchmark::State& state)
{
    tGraphScene scene;
    MXSkeletonMX skeleton(scene.m_pSkeletonData.get());
    tActors actors(skeleton);
    MXAnimationClipRaw clip(scene.m_pClip.get());
    float time = 0.0f;
    uint64_t frames = 0;
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
    {
        time = std::fmod(time + kStep, 1.0f);
        for (uint32_t a = 0; a < kActors; ++a)
            clip.Sample(*actors.m_apPoses[a], time);
        benchmark::DoNotOptimize(actors.m_apPoses.back().get());
        ++frames;
    }
    Report(state, frames, MXBenchHeapAllocations() - before);
}
} // namespace

BENCHMARK(BM_AnimGraphUpdateAndPose)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ClipSampledDirectly)->Repetitions(5)->ReportAggregatesOnly(true);
