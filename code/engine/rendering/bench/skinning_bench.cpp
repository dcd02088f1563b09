// CPU skinning of skinned-mesh results: eight meshes of 10,000 vertices on a 100-bone skeleton, each result
// set from the pose on the main thread and computed by a job on the workers, against a plain single-threaded
// loop doing the same arithmetic over the same data (the floor). Both report microseconds per 10,000
// vertices (us_per_10k); the figure that matters is the ratio of the two.
#include "Animation/MXAnimationData.h"
#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "JobSystem/MXJob.h"
#include "JobSystem/MXJobSystem.h"
#include "MessageSystem/MXMessageInterface.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXSkinnedMeshResult.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Builds one scene on first use and runs two benchmarks over it. In each iteration both turn the
// root bone through Animate and then produce the positions of all meshes: one gives each
// MXSkinnedMeshResult its source, queues an MXSkinJob for it and waits on the job group, the other
// composes bones and transforms vertices inline. Animate sets an absolute pose from the frame
// number and both count from 0, so they step through the same poses. The shared pose is changed
// only while no skin job is queued.
constexpr uint32_t kBones = 100;
constexpr uint32_t kVertices = 10000;
constexpr uint32_t kMeshes = 8;

// Unit quaternion in x, y, z, w order. Dividing by 360 instead of 180 gives the half angle a
// quaternion needs: 90 degrees becomes 0.785 radians and the result (0, 0, 0.707, 0.707).
MXVector4 AboutZ(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return {0.0f, 0.0f, std::sin(half), std::cos(half)};
}

class MXSkinJob final : public MXJob
{
public:
    explicit MXSkinJob(MXSkinnedMeshResult* result) : m_pResult(result) {}
    void Run() override { m_pResult->EnsureReady(); }
    const char* GetName() const override { return "MXSkinJob"; }

private:
    MXSkinnedMeshResult* m_pResult;
};

// Members are destroyed in reverse order, so the pose goes before the skeleton it was made from,
// and the skeleton before its data. The objects behind the unique_ptrs keep their addresses if the
// scene is moved, so raw pointers between them stay valid.
struct tSkinningScene
{
    MXFramework* m_pFramework = nullptr;
    std::unique_ptr<MXProjectData_Core_Raw_AnimationSkeleton> m_pSkeletonData;
    std::unique_ptr<MXSkeletonMX> m_pSkeleton;
    std::unique_ptr<MXSkeletonPose> m_pPose;
    std::vector<std::unique_ptr<MXProjectData_Core_Mesh_Payload>> m_apPayloads;
    std::vector<std::unique_ptr<MXProjectData_Core_Raw_Mesh>> m_apMeshes;
    MXMatrix4x4 m_mWorld;
};

tSkinningScene& SkinningScene()
{
    static tSkinningScene s_Scene = []
    {
        tSkinningScene scene;
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        MXMessageInterface::CreateMessageSystem();
        MXPluginInitContext context;
        context.m_pReflection = MXReflectionInterface::GetInstance();
        scene.m_pFramework = MXFramework::Create(context);

        // A binary tree of bones, each a little turned and offset from its parent.
        scene.m_pSkeletonData = std::make_unique<MXProjectData_Core_Raw_AnimationSkeleton>();
        for (uint32_t i = 0; i < kBones; ++i)
        {
            auto* bone = new MXProjectData_Core_Raw_AnimationSkeletonBone;
            bone->m_strName = "bone" + std::to_string(i);
            bone->m_ulBoneIndex = i;
            bone->m_vLocalTranslation = {1.0f, 0.5f, 2.0f};
            bone->m_quatLocalOrientation = AboutZ(5.0f + static_cast<float>(i % 7));
            bone->m_vInvObjTranslation = {-0.5f * static_cast<float>(i), 0.0f, -1.0f};
            bone->m_quatInvObjOrientation = AboutZ(-3.0f);
            // Parents come earlier in the array: bones 1 and 2 hang from 0, bone 99 from 49. The
            // parent therefore exists by now, and the floor loop can compose bones in one
            // ascending pass.
            if (i > 0)
                bone->m_pParentBone = scene.m_pSkeletonData->m_apBones[(i - 1) / 2];
            scene.m_pSkeletonData->m_apBones.push_back(bone);
        }
        scene.m_pSkeleton = std::make_unique<MXSkeletonMX>(scene.m_pSkeletonData.get());
        scene.m_pPose = std::make_unique<MXSkeletonPose>(scene.m_pSkeleton.get());
        scene.m_pPose->ResetToBindPose();
        for (uint32_t m = 0; m < kMeshes; ++m)
        {
            auto payload = std::make_unique<MXProjectData_Core_Mesh_Payload>();
            for (uint32_t v = 0; v < kVertices; ++v)
            {
                const float f = static_cast<float>(v);
                payload->m_aPositionStream.push_back({std::sin(f), std::cos(f), f * 0.001f, 1.0f});
                // Seven shares no factor with 100, so each mesh uses every bone 100 times. In mesh
                // 1, vertex 15 gets (105 + 1) % 100 = 6. The index is held as a float, exact at
                // this size.
                payload->m_aBoneIndexStream.push_back({static_cast<float>((v * 7 + m) % kBones), 0, 0, 0});
            }
            auto mesh = std::make_unique<MXProjectData_Core_Raw_Mesh>();
            mesh->m_strName = "bench_mesh" + std::to_string(m);
            mesh->m_pPayloadData = payload.get();
            scene.m_apPayloads.push_back(std::move(payload));
            scene.m_apMeshes.push_back(std::move(mesh));
        }
        scene.m_mWorld.SetTranslation({10.0f, 20.0f, 30.0f});
        return scene;
    }();
    return s_Scene;
}

// Each frame the animation moves the pose a little.
void Animate(tSkinningScene& scene, int64_t frame)
{
    const float angle = static_cast<float>(frame % 360);
    const MXVector4 q = AboutZ(angle);
    // Only the root is set, yet the whole skeleton moves, since the other bones descend from it.
    // Frame 365 gives 5 degrees and an offset of 0.05.
    scene.m_pPose->SetBoneTransform(0, TRANSFORMSPACE_LOCAL, {0.0f, 0.0f, angle * 0.01f},
                                    MXQuaternion(q.x, q.y, q.z, q.w), 1.0f);
}

// The counter holds 8e-6; the rate flag multiplies it by the iterations and divides by elapsed
// seconds, then the result is inverted. An iteration of 4 ms thus gives 0.004 / 8e-6 = 500.
void ReportPer10k(benchmark::State& state)
{
    // One unit per 10,000 vertices, 1e-6 of it inverted: microseconds per unit.
    state.counters["us_per_10k"] =
        benchmark::Counter(static_cast<double>(kMeshes) * 1e-6,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace

static void BM_SkinnedMeshResults_OnWorkers(benchmark::State& state)
{
    tSkinningScene& scene = SkinningScene();
    MXJobSystem* jobs = scene.m_pFramework->GetJobSystem();
    const uint32_t group = jobs->AcquireJobGroup();
    std::vector<MXRefPtr<MXSkinnedMeshResult>> results;
    std::vector<MXRefPtr<MXSkinJob>> skinJobs;
    for (uint32_t m = 0; m < kMeshes; ++m)
    {
        results.emplace_back(new MXSkinnedMeshResult);
        skinJobs.emplace_back(new MXSkinJob(results.back().get()));
        skinJobs.back()->SetJobGroupId(group);
        skinJobs.back()->SetThreadHint(0); // either worker: the last job's wake-up rouses both
    }
    int64_t frame = 0;
    for (auto _ : state)
    {
        Animate(scene, frame++);
        for (uint32_t m = 0; m < kMeshes; ++m)
            results[m]->SetSource(scene.m_pPose.get(), scene.m_apMeshes[m].get(), scene.m_mWorld);
        for (uint32_t m = 0; m < kMeshes; ++m)
            jobs->AddJob(skinJobs[m].get(), m + 1 == kMeshes);
        // The groups are passed as a bit mask, so group 3 becomes 8. The wait must come before the
        // positions are read and before the next Animate changes the pose.
        jobs->WaitForGroups(1u << group, nullptr, false);
        benchmark::DoNotOptimize(results[0]->GetPositions().data());
    }
    for (MXRefPtr<MXSkinnedMeshResult>& result : results)
        result->SetSource(nullptr, nullptr, MXMatrix4x4());
    jobs->ReleaseJobGroup(group);
    ReportPer10k(state);
}
// Skinning runs on other threads, so this thread's CPU time would leave out the workers' share.
BENCHMARK(BM_SkinnedMeshResults_OnWorkers)->UseRealTime();

// The floor: the same bone and vertex arithmetic in one plain loop on this thread, no locks, no jobs.
static void BM_SkinningFloor_SingleThreadLoop(benchmark::State& state)
{
    tSkinningScene& scene = SkinningScene();
    struct tBone
    {
        MXQuaternion m_qRotation;
        MXVector3 m_vTranslation;
        float m_fScale;
    };
    std::vector<tBone> bones(kBones);
    std::vector<MXVector3> positions(kVertices * kMeshes);
    int64_t frame = 0;
    for (auto _ : state)
    {
        Animate(scene, frame++);
        for (uint32_t i = 0; i < kBones; ++i)
        {
            MXVector3 t;
            MXQuaternion q;
            float s = 1.0f;
            scene.m_pPose->GetBoneTransform(i, TRANSFORMSPACE_LOCAL, t, q, s);
            const MXSkeletonBone* data = scene.m_pSkeleton->GetBoneByIndex(i);
            const int32_t parent = data->GetParentIndex();
            if (parent >= 0)
            {
                const tBone& p = bones[static_cast<uint32_t>(parent)];
                t = p.m_vTranslation + p.m_qRotation.RotateVector(t);
                q = p.m_qRotation * q;
                s = p.m_fScale * s;
            }
            bones[i] = {q, t, s};
        }
        // This needs its own pass after the whole hierarchy is composed. Folded into the loop
        // above, it would leave a parent's inverse bind transform in bones[parent], and its
        // children would be composed on top of that instead of the parent's plain transform.
        for (uint32_t i = 0; i < kBones; ++i)
        {
            const MXSkeletonBone* data = scene.m_pSkeleton->GetBoneByIndex(i);
            const MXVector4& inv = *data->GetInvObjOrientation();
            // Translation goes first: it needs the composed rotation, before the inverse bind
            // orientation is multiplied into it below.
            bones[i].m_vTranslation =
                bones[i].m_vTranslation + bones[i].m_qRotation.RotateVector(*data->GetInvObjTranslation());
            bones[i].m_qRotation = bones[i].m_qRotation * MXQuaternion(inv.x, inv.y, inv.z, inv.w);
        }
        MXVector3* out = positions.data();
        for (uint32_t m = 0; m < kMeshes; ++m)
        {
            const MXProjectData_Core_Mesh_Payload& payload = *scene.m_apPayloads[m];
            for (uint32_t v = 0; v < kVertices; ++v)
            {
                const MXVector4& p = payload.m_aPositionStream[v];
                const tBone& bone = bones[static_cast<uint32_t>(payload.m_aBoneIndexStream[v].x)];
                *out++ = scene.m_mWorld.TransformPoint(
                    (bone.m_vTranslation + bone.m_qRotation.RotateVector(MXVector3(p.x, p.y, p.z))) *
                    bone.m_fScale);
            }
        }
        benchmark::DoNotOptimize(positions.data());
    }
    ReportPer10k(state);
}
BENCHMARK(BM_SkinningFloor_SingleThreadLoop)->UseRealTime();
