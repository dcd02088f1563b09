// Sampling throughput of the animation core against a hand-written floor over flat arrays doing the same
// per-bone work (two keys, lerp and slerp, blend into the result): actors x 60 bones x 3 clips per frame.
// Heap allocations per frame are counted through the replaced global allocation functions (goal: 0; the
// temporary poses of each blend take their pages from the page cache).
#include "Animation/MXAnimationClip.h"
#include "Animation/MXAnimationData.h"
#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "HeapAllocationCounter.h"
#include "Reflection/MXReflectionInterface.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace
{
// All times below run over one second, so these thirty keys lie at time * 30.
constexpr uint32_t kSamplingBones = 60;
constexpr uint32_t kClips = 3;
constexpr uint32_t kSamplingFrames = 30;

// Input for both benchmarks: one skeleton and three clips that point to it and to their payloads.
// Members are destroyed in reverse order, so the clips, declared last, go before what they point
// to.
struct tScene
{
    tScene()
    {
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        m_pSkeletonData = std::make_unique<MXProjectData_Core_Raw_AnimationSkeleton>();
        for (uint32_t i = 0; i < kSamplingBones; ++i)
        {
            auto* bone = new MXProjectData_Core_Raw_AnimationSkeletonBone;
            bone->m_ulBoneIndex = i;
            // Bone i hangs from (i - 1) / 2, which is below i and so already in the array. Bone 59
            // reaches the root through 29, 14, 6, 2 and 0, so its model transform combines six
            // bones.
            bone->m_pParentBone = i ? m_pSkeletonData->m_apBones[(i - 1) / 2] : nullptr;
            m_pSkeletonData->m_apBones.push_back(bone);
        }
        for (uint32_t c = 0; c < kClips; ++c)
        {
            auto payload = std::make_unique<MXProjectData_Core_Raw_AnimationClip_Payload>();
            for (uint32_t k = 0; k < kSamplingFrames; ++k)
            {
                auto* key = new MXProjectData_Core_Raw_AnimationClip_Keyframe;
                for (uint32_t j = 0; j < kSamplingBones; ++j)
                {
                    // Key, bone and clip all shift the angle, so neighbouring keys and the clips
                    // blended together differ; the largest is 0.01 * (29 * 7 + 59 + 2 * 13) =
                    // 2.88. Sine and cosine of one angle give a unit quaternion around z.
                    const float angle = 0.01f * static_cast<float>(k * 7 + j + c * 13);
                    key->m_aLocalPositionTrack.push_back(MXVector4(angle, 1.0f, 2.0f, 0.0f));
                    key->m_aLocalOrienationTrack.push_back(
                        MXVector4(0.0f, 0.0f, std::sin(angle), std::cos(angle)));
                }
                payload->m_aKeysFrame.push_back(key);
            }
            auto clip = std::make_unique<MXProjectData_Core_Raw_AnimationClip>();
            clip->m_pSkeleton = m_pSkeletonData.get();
            clip->m_fAnimLength = 1.0f;
            clip->m_pPayloadData = payload.get();
            m_apPayloads.push_back(std::move(payload));
            m_apClipData.push_back(std::move(clip));
        }
    }
    // This body runs before any member is destroyed, so the clips have let go of the skeleton when
    // their own destructors start.
    ~tScene()
    {
        // The clips share one skeleton, which they would each free.
        for (auto& clip : m_apClipData)
            clip->m_pSkeleton = nullptr;
    }
    std::unique_ptr<MXProjectData_Core_Raw_AnimationSkeleton> m_pSkeletonData;
    std::vector<std::unique_ptr<MXProjectData_Core_Raw_AnimationClip_Payload>> m_apPayloads;
    std::vector<std::unique_ptr<MXProjectData_Core_Raw_AnimationClip>> m_apClipData;
};

// Each run owns its scene, so no clip outlives the services it reports to at exit.
void BM_SampleThreeClipsPerActor(benchmark::State& state)
{
    // Declared first and so destroyed last: the skeleton, clips and poses below are built on its
    // data.
    tScene scene;
    const auto actors = static_cast<uint32_t>(state.range(0));
    MXSkeletonMX skeleton(scene.m_pSkeletonData.get());
    std::vector<std::unique_ptr<MXAnimationClipRaw>> clips;
    for (auto& data : scene.m_apClipData)
        clips.push_back(std::make_unique<MXAnimationClipRaw>(data.get()));
    std::vector<std::unique_ptr<MXSkeletonPose>> poses;
    for (uint32_t a = 0; a < actors; ++a)
    {
        poses.push_back(std::make_unique<MXSkeletonPose>(&skeleton));
        // Done before the counter is read, so what the first use of a pose costs stays out of the
        // allocation count.
        poses.back()->ResetToBindPose();
    }
    float time = 0.0f;
    uint64_t frames = 0;
    const uint64_t allocationsBefore = MXBenchHeapAllocations();
    for (auto _ : state)
    {
        // Wraps at 1, the length of the clips, so a long run keeps looping over the same keys.
        time = std::fmod(time + 0.0167f, 1.0f);
        for (auto& pose : poses)
        {
            clips[0]->Sample(*pose, time);
            for (uint32_t c = 1; c < kClips; ++c)
            {
                // A fresh pose per layer makes taking and returning its pages part of the measured
                // cost: 60 bones need 8 pages for one space. Two blends by 0.5 leave the positions
                // of clips 0, 1 and 2 weighted 0.25, 0.25 and 0.5.
                MXSkeletonPose layer(&skeleton);
                clips[c]->Sample(layer, time);
                pose->BlendTowards(layer, 0.5f);
            }
            MXVector3 position;
            MXQuaternion rotation;
            float scale = 0.0f;
            // Blending writes local transforms, so this read in model space makes the pose rebuild
            // that space once per actor and frame. The floor has no such step.
            pose->GetBoneTransform(kSamplingBones - 1, TRANSFORMSPACE_MODEL, position, rotation, scale);
            benchmark::DoNotOptimize(position);
        }
        ++frames;
    }
    const uint64_t allocations = MXBenchHeapAllocations() - allocationsBefore;
    // kIsRate divides by the elapsed seconds, and the 1000 turns that into a rate per millisecond.
    // A bone counts once per clip: 50 actors give 50 * 60 * 3 = 9000 a frame.
    state.counters["bones/ms"] = benchmark::Counter(
        static_cast<double>(frames) * actors * kSamplingBones * kClips / 1000.0, benchmark::Counter::kIsRate);
    state.counters["allocs/frame"] =
        static_cast<double>(allocations) / static_cast<double>(frames ? frames : 1);
}

// The same per-bone work on flat arrays: the floor.
void BM_FlatArrayFloor(benchmark::State& state)
{
    tScene scene;
    const auto actors = static_cast<uint32_t>(state.range(0));
    std::vector<MXQuaternion> rotations(actors * kSamplingBones);
    std::vector<MXVector3> positions(actors * kSamplingBones);
    float time = 0.0f;
    uint64_t frames = 0;
    for (auto _ : state)
    {
        time = std::fmod(time + 0.0167f, 1.0f);
        const float c = time * kSamplingFrames;
        // Time 0.5 gives c = 15, so keys 15 and 16 with f = 0. After the last key b is held, not
        // wrapped: at 0.98, c = 29.4 and key 29 is interpolated with itself.
        const uint32_t a = std::min(static_cast<uint32_t>(c), kSamplingFrames - 1);
        const uint32_t b = std::min(a + 1, kSamplingFrames - 1);
        const float f = c - static_cast<float>(a);
        for (uint32_t actor = 0; actor < actors; ++actor)
            for (uint32_t clip = 0; clip < kClips; ++clip)
            {
                const auto* payload = scene.m_apPayloads[clip].get();
                const auto* ka = payload->m_aKeysFrame[a];
                const auto* kb = payload->m_aKeysFrame[b];
                for (uint32_t j = 0; j < kSamplingBones; ++j)
                {
                    const MXVector4& pa = ka->m_aLocalPositionTrack[j];
                    const MXVector4& pb = kb->m_aLocalPositionTrack[j];
                    const MXVector4& qa = ka->m_aLocalOrienationTrack[j];
                    const MXVector4& qb = kb->m_aLocalOrienationTrack[j];
                    MXQuaternion q;
                    MXQuaternion::Slerp(q, MXQuaternion(qa.x, qa.y, qa.z, qa.w),
                                        MXQuaternion(qb.x, qb.y, qb.z, qb.w), f);
                    const MXVector3 p(pa.x + (pb.x - pa.x) * f, pa.y + (pb.y - pa.y) * f,
                                      pa.z + (pb.z - pa.z) * f);
                    MXQuaternion& out = rotations[actor * kSamplingBones + j];
                    MXVector3& outPosition = positions[actor * kSamplingBones + j];
                    // The first clip overwrites what the previous frame left; later ones are
                    // blended in halfway, as in the pose benchmark.
                    if (clip == 0)
                    {
                        out = q;
                        outPosition = p;
                    }
                    else
                    {
                        MXQuaternion::Slerp(out, out, q, 0.5f);
                        outPosition = outPosition + (p - outPosition) * 0.5f;
                    }
                }
            }
        // Nothing reads the arrays afterwards, so without these calls the compiler could drop the
        // work being timed.
        benchmark::DoNotOptimize(rotations.data());
        benchmark::DoNotOptimize(positions.data());
        ++frames;
    }
    state.counters["bones/ms"] = benchmark::Counter(
        static_cast<double>(frames) * actors * kSamplingBones * kClips / 1000.0, benchmark::Counter::kIsRate);
}
} // namespace

// The argument is the actor count; both benchmarks need the same one for a like-for-like
// comparison.
BENCHMARK(BM_SampleThreeClipsPerActor)->Arg(50);
BENCHMARK(BM_FlatArrayFloor)->Arg(50);
