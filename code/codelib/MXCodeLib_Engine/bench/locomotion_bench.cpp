// 100 actors each playing aimed locomotion (aim, back and standing sets on a 30-bone skeleton) and
// carrying two children on bone slots, per frame: milliseconds and heap allocations (goal 0), against the
// floor of the same run: the forward clip sampled straight into the same poses and the two children put on
// the same bones by hand.
#include "Animation/MXAnimTask_Directional.h"
#include "Animation/MXAnimationClip.h"
#include "Animation/MXAnimationData.h"
#include "Animation/MXAnimationProcessMX.h"
#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "ProjectData/MXAttachmentTemplates.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_AttachmentSlots.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// Two benchmarks run over one shared scene of generated assets: a skeleton, nine clips, a mesh
// with two attachment slots and a prefab. The scene is built on first use, then each benchmark run
// builds its own actors from it, so actors borrow scene data and must be gone before the scene is.
// Inside the timed loop one benchmark drives the animation task and the slots component, while the
// other writes poses and child transforms directly. Both read the heap allocation counter around
// the loop and hand the difference to the same report function, which keeps their figures
// comparable.
uint64_t MXBenchHeapAllocations();

namespace
{
constexpr uint32_t kLocomotionActors = 100;
constexpr uint32_t kLocomotionBones = 30;
// Keys per clip. With the baked rate of 30 this matches the clip length of 1.0 second, so the
// three values must change together.
constexpr uint32_t kLocomotionFrames = 30;
constexpr float kLocomotionStep = 1.0f / 60.0f;
// Used both as pose indices and, through the names "bone10" and "bone20", as slot bones. Each must
// stay below kLocomotionBones.
constexpr uint32_t kHandBones[2] = {10, 20};

struct tLocomotionScene
{
    tLocomotionScene()
    {
        // Reflection may already have been set up elsewhere in the same program, so it is
        // initialized only when no instance exists.
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        MXRegisterAnimationTypes();
        MXAnimationInterface::GetInstance();
        m_pProcess = std::make_unique<MXAnimationProcessMX>();
        m_pSkeleton = std::make_unique<MXProjectData_Core_Raw_AnimationSkeleton>();
        for (uint32_t i = 0; i < kLocomotionBones; ++i)
        {
            auto* bone = new MXProjectData_Core_Raw_AnimationSkeletonBone;
            bone->m_strName = "bone" + std::to_string(i);
            bone->m_ulBoneIndex = i;
            bone->m_vLocalTranslation = MXVector3(0.0f, 0.0f, i ? 10.0f : 0.0f);
            // The bones form a binary tree: bone 20 hangs on 9, then 4, 1 and the root 0, and bone
            // 10 also on 4. A parent's index is below its child's, so the parent is already in the
            // array when it is looked up.
            bone->m_pParentBone = i ? m_pSkeleton->m_apBones[(i - 1) / 2] : nullptr;
            m_pSkeleton->m_apBones.push_back(bone);
        }
        m_pSkeleton->m_pRunSkeleton = new MXSkeletonMX(m_pSkeleton.get());
        // The order counts: actors take "run" as clip 0 and "stand_forward" as clip 6 by position.
        const char* names[] = {"run",
                               "run_aim_up",
                               "run_aim_down",
                               "run_back_aim_forward",
                               "run_back_aim_up",
                               "run_back_aim_down",
                               "stand_forward",
                               "stand_up",
                               "stand_down"};
        for (uint32_t c = 0; c < std::size(names); ++c)
        {
            // The reference is good only until the next emplace_back. The payload itself stays put
            // when the vector grows, so the clip below can keep its raw pointer.
            auto& payload =
                m_apPayloads.emplace_back(std::make_unique<MXProjectData_Core_Raw_AnimationClip_Payload>());
            payload->m_ulBakedFramerate = 30;
            for (uint32_t k = 0; k < kLocomotionFrames; ++k)
            {
                auto* key = new MXProjectData_Core_Raw_AnimationClip_Keyframe;
                for (uint32_t j = 0; j < kLocomotionBones; ++j)
                {
                    // Varies the rotation by key, bone and clip: key 2, bone 3 of clip 1 gives
                    // 0.01 * (14 + 3 + 13) = 0.3. Sine and cosine of one angle make a unit
                    // quaternion with w last, here a turn of 0.6 radians about x.
                    const float angle = 0.01f * static_cast<float>(k * 7 + j + c * 13);
                    key->m_aLocalPositionTrack.push_back(MXVector4(0.0f, 0.0f, j ? 10.0f : 0.0f, 0.0f));
                    key->m_aLocalOrienationTrack.push_back(
                        MXVector4(std::sin(angle), 0.0f, 0.0f, std::cos(angle)));
                }
                payload->m_aKeysFrame.push_back(key);
            }
            auto& clip = m_apClips.emplace_back(std::make_unique<MXProjectData_Core_Raw_AnimationClip>());
            clip->m_strName = names[c];
            clip->m_pSkeleton = m_pSkeleton.get();
            clip->m_fAnimLength = 1.0f;
            clip->m_pPayloadData = payload.get();
        }
        auto* lod = new MXProjectData_Core_Raw_RenderShapeMeshLod;
        lod->m_pSkeleton = m_pSkeleton.get();
        m_Mesh.m_apLods.push_back(lod);
        m_Prefab.m_pDefaultEditorShape = &m_Mesh;
        for (uint32_t h = 0; h < 2; ++h)
        {
            m_aTemplates[h].m_strName = "AT_Bench" + std::to_string(h);
            auto* slot = new MXAttachmentSlot;
            slot->m_pSlotTemplate = &m_aTemplates[h];
            // The slot finds its bone by name, so this text must match the names given to the
            // skeleton's bones above.
            slot->m_strBoneName = "bone" + std::to_string(kHandBones[h]);
            m_Mesh.m_apAttachmentSlots.push_back(slot);
        }
    }
    ~tLocomotionScene()
    {
        // Skeleton and payloads belong to the scene's unique_ptr members. The clips drop both
        // pointers before they are destroyed, so neither object can be freed twice.
        for (auto& clip : m_apClips)
        {
            clip->m_pSkeleton = nullptr; // the scene's
            clip->m_pPayloadData = nullptr;
        }
        m_apClips.clear();
        m_Mesh.m_apLods[0]->m_pSkeleton = nullptr;
    }

    // Members are destroyed in reverse order, so the prefab and the mesh go before the skeleton,
    // and the animation process goes last.
    std::unique_ptr<MXAnimationProcessMX> m_pProcess;
    std::unique_ptr<MXProjectData_Core_Raw_AnimationSkeleton> m_pSkeleton;
    std::vector<std::unique_ptr<MXProjectData_Core_Raw_AnimationClip_Payload>> m_apPayloads;
    std::vector<std::unique_ptr<MXProjectData_Core_Raw_AnimationClip>> m_apClips;
    MXProjectData_Core_Raw_RenderShapeMesh m_Mesh;
    MXProjectData_Core_Raw_ActorPrefab m_Prefab;
    MXAttachmentSlotTemplate m_aTemplates[2];
};

// Built on the first call and kept until the program exits. Both benchmarks call it before their
// timed loop, so building the assets is not measured.
tLocomotionScene& LocomotionScene()
{
    static tLocomotionScene s_Scene;
    return s_Scene;
}

// The caller owns the returned entry and must tear it down and delete it. The transform is handed
// out only for direct access and is not deleted separately.
MXActorEntry* NewBenchActor(const MXVector3& position, MXActorComponent_Object3D*& transform)
{
    auto* entry = new MXActorEntry;
    entry->m_bNoUpdateRegion = true;
    transform = new MXActorComponent_Object3D;
    transform->m_vPosition = position;
    transform->m_vScale = MXVector3(1.0f, 1.0f, 1.0f);
    entry->AddComponent(transform);
    return entry;
}

// One actor: transform, mesh with its pawn, slots on two bones, two children in them, a locomotion task.
struct tLocomotionActor
{
    tLocomotionActor(tLocomotionScene& scene, uint32_t index)
    {
        // Places the actors on a grid of ten per row, 100 units apart: index 37 stands at (700,
        // 300, 0).
        const MXVector3 at(100.0f * static_cast<float>(index % 10), 100.0f * static_cast<float>(index / 10),
                           0.0f);
        m_pEntry = NewBenchActor(at, m_pTransform);
        m_pMesh = new MXActorComponent_MeshShape;
        m_pMesh->m_pPositionComponent = m_pTransform;
        m_pEntry->AddComponent(m_pMesh);
        m_pSlots = new MXActorComponent_AttachmentSlots;
        m_pEntry->AddComponent(m_pSlots);
        MXProjectData_Core_Raw_MXObjectTransform transform;
        transform.m_LocalTransform->m_vPosition = at;
        transform.UpdateTransforms();
        m_pMesh->Init(nullptr, nullptr, &scene.m_Prefab, &transform);
        m_pSlots->Init(nullptr, nullptr, &scene.m_Prefab, &transform);
        // The pose is built from the mesh's skeleton, so the mesh must be initialized first. The
        // mesh receives a raw pointer while this actor keeps ownership.
        m_pPose = std::make_unique<MXSkeletonPose>(m_pMesh->GetSkeleton());
        m_pPose->ResetToBindPose();
        m_pMesh->SetSkeletonPose(m_pPose.get());

        // The clips are set before Init, which starts the task with them in place.
        m_Task.m_pRef_Forward->m_pClip = scene.m_apClips[0].get();
        m_Task.m_pRef_Forward->m_bIsCyclic = true;
        m_Task.m_pRef_NoMove_Forward->m_pClip = scene.m_apClips[6].get();
        m_Task.m_pRef_NoMove_Forward->m_bIsCyclic = true;
        m_Task.Init(nullptr, nullptr, 0.0f, false, 0.0f);
        for (uint32_t h = 0; h < 2; ++h)
        {
            m_apChildren[h] = NewBenchActor(at, m_apChildTransforms[h]);
            // Passes the very template object that the mesh's slot h points to, which ties child h
            // to bone 10 or 20.
            m_apChildren[h]->SetParent(m_pEntry, &scene.m_aTemplates[h], nullptr, true, nullptr);
        }
    }
    ~tLocomotionActor()
    {
        // Children go before the parent they are attached to. The pose is a member, so it outlives
        // this body and the mesh still pointing to it.
        for (MXActorEntry* child : m_apChildren)
        {
            child->Teardown();
            delete child;
        }
        m_pEntry->Teardown();
        delete m_pEntry;
    }

    MXActorEntry* m_pEntry;
    MXActorComponent_Object3D* m_pTransform;
    MXActorComponent_MeshShape* m_pMesh;
    MXActorComponent_AttachmentSlots* m_pSlots;
    std::unique_ptr<MXSkeletonPose> m_pPose;
    MXAnimTask_Base1Layered3Directional m_Task;
    MXActorEntry* m_apChildren[2];
    MXActorComponent_Object3D* m_apChildTransforms[2];
};

// The inverted rate turns frames into milliseconds: 600 frames in 3 seconds give 0.6 / 3 = 0.2,
// inverted 5 ms per frame. The allocation count is a plain average, with a divisor of 1 when no
// frame ran.
void ReportLocomotion(benchmark::State& state, uint64_t frames, uint64_t allocations)
{
    state.counters["ms/frame"] = benchmark::Counter(
        static_cast<double>(frames) / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs/frame"] =
        static_cast<double>(allocations) / static_cast<double>(frames ? frames : 1);
}

void BM_LocomotionWithTwoAttachments(benchmark::State& state)
{
    tLocomotionScene& scene = LocomotionScene();
    std::vector<std::unique_ptr<tLocomotionActor>> actors;
    for (uint32_t a = 0; a < kLocomotionActors; ++a)
        actors.push_back(std::make_unique<tLocomotionActor>(scene, a));
    uint64_t frames = 0;
    // Read after the actors exist, so their construction does not count. The closing read is an
    // argument of the report call and so precedes the counters that call adds.
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
    {
        // Aim sweeping up and down, movement turning from forward to backward to standing.
        const float phase = 0.05f * static_cast<float>(frames);
        const MXVector2 aim(std::cos(phase), std::sin(phase));
        const float side = std::sin(0.3f * phase);
        // Small values snap to standing: frame 13 gives sin(0.195) = 0.19 and no movement, frame
        // 14 gives sin(0.21) = 0.21 and moves. The sign first turns negative near frame 210.
        const MXVector2 move(std::fabs(side) < 0.2f ? 0.0f : side, 0.0f);
        for (auto& actor : actors)
        {
            // The order matters: directions feed the update, the update feeds the sampled pose,
            // and the slots run last so that the children follow this frame's bones and not the
            // previous ones.
            actor->m_Task.SetDirections(aim, move, true, false);
            actor->m_Task.Update(kLocomotionStep, nullptr, nullptr, nullptr, nullptr);
            actor->m_Task.SamplePose(actor->m_pPose.get());
            actor->m_pSlots->Update(kLocomotionStep);
        }
        benchmark::DoNotOptimize(actors.back()->m_apChildTransforms[1]->m_vPosition);
        ++frames;
    }
    ReportLocomotion(state, frames, MXBenchHeapAllocations() - before);
}

// The floor: one clip sampled into each pose and the two children put on their bones by hand.
void BM_ClipAndBonesByHand(benchmark::State& state)
{
    tLocomotionScene& scene = LocomotionScene();
    std::vector<std::unique_ptr<tLocomotionActor>> actors;
    // The same full actors as in the other benchmark, though their tasks and slots are never
    // updated in this loop.
    for (uint32_t a = 0; a < kLocomotionActors; ++a)
        actors.push_back(std::make_unique<tLocomotionActor>(scene, a));
    // One sampler serves all actors, since they share the same time. It is created before the
    // allocation count starts.
    MXAnimationClipRaw clip(scene.m_apClips[0].get());
    float time = 0.0f;
    uint64_t frames = 0;
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
    {
        // Wraps at the clip length of 1.0, so time stays in [0, 1).
        time = std::fmod(time + kLocomotionStep, 1.0f);
        for (auto& actor : actors)
        {
            clip.Sample(*actor->m_pPose, time);
            MXSkeletalTransform object;
            object.m_vPosition = actor->m_pTransform->m_vPosition;
            for (uint32_t h = 0; h < 2; ++h)
            {
                MXQuaternion rotation;
                float scale = 1.0f;
                // The position goes straight into the child's transform, while the rotation needs
                // a matrix conversion afterwards. The scale is received but not applied.
                actor->m_pPose->GetBoneWorldTransform(
                    kHandBones[h], actor->m_apChildTransforms[h]->m_vPosition, rotation, scale, object);
                rotation.GetMatrix3x3(actor->m_apChildTransforms[h]->m_mRotation);
            }
        }
        benchmark::DoNotOptimize(actors.back()->m_apChildTransforms[1]->m_vPosition);
        ++frames;
    }
    ReportLocomotion(state, frames, MXBenchHeapAllocations() - before);
}
} // namespace

// Each repetition calls the function again with new actors on the same scene, and only the
// statistics over the three are printed.
BENCHMARK(BM_LocomotionWithTwoAttachments)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ClipAndBonesByHand)->Repetitions(3)->ReportAggregatesOnly(true);
