// The directional, aimed-locomotion and ragdoll task kinds on clips built in code. Every clip turns its
// bones about Z by a fixed angle (plus a step per frame where the time matters), so the angle read back
// from a pose says which clips were mixed and by how much.
#include "Animation/MXAnimTask_Directional.h"
#include "Animation/MXAnimTask_Ragdoll.h"
#include "Animation/MXAnimationClip.h"
#include "Animation/MXAnimationProcessMX.h"
#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "AnimationFixtures.h"
#include "Physics/MXPhysicsRagdoll.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Degrees about Z of a rotation that turns about Z only.
float DegreesAboutZ(const MXQuaternion& q)
{
    return 2.0f * std::atan2(q.z, q.w) * 180.0f / 3.14159265f;
}

class DirectionalTaskTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureReflection();
        MXRegisterAnimationTypes();
        // root -> spine -> arm: the layers start at the spine.
        m_pSkeletonData = MakeSkeleton({{"root", -1}, {"spine", 0, {0, 0, 10}}, {"arm", 1, {0, 0, 10}}});
        m_pSkeleton = std::make_unique<MXSkeletonMX>(m_pSkeletonData.get());
    }

    // A clip whose every bone is turned `degrees` about Z, `perFrame` more in each of its 3 frames.
    MXProjectData_Core_Raw_AnimationClip* Clip(const std::string& name, float degrees, float perFrame = 0.0f,
                                               float length = 2.0f)
    {
        m_apClips.push_back(MakeClip(name.c_str(), m_pSkeletonData.get(), length));
        auto payload = std::make_unique<MXProjectData_Core_Raw_AnimationClip_Payload>();
        payload->m_ulBakedFramerate = 30;
        for (int k = 0; k < 3; ++k)
        {
            auto* keyframe = new MXProjectData_Core_Raw_AnimationClip_Keyframe;
            for (int j = 0; j < 3; ++j)
            {
                keyframe->m_aLocalPositionTrack.push_back(MXVector4(0.0f, 0.0f, j == 0 ? 0.0f : 10.0f, 0.0f));
                keyframe->m_aLocalOrienationTrack.push_back(
                    AboutZ(degrees + perFrame * static_cast<float>(k)));
            }
            payload->m_aKeysFrame.push_back(keyframe);
        }
        m_apClips.back()->m_pPayloadData = payload.get();
        m_apPayloads.push_back(std::move(payload));
        return m_apClips.back().get();
    }
    static void Point(MXProjectData_Core_Raw_AnimationClipRef* ref,
                      MXProjectData_Core_Raw_AnimationClip* clip, bool cyclic = true)
    {
        ref->m_pClip = clip;
        ref->m_bIsCyclic = cyclic;
    }
    // The local angle about Z of a bone after the task samples into a fresh pose.
    float Sampled(MXAnimTask& task, uint32_t bone = 1, eTransformSpace space = TRANSFORMSPACE_LOCAL)
    {
        MXSkeletonPose pose(m_pSkeleton.get());
        pose.ResetToBindPose();
        task.SamplePose(&pose);
        MXVector3 position;
        MXQuaternion rotation;
        float scale = 0.0f;
        pose.GetBoneTransform(bone, space, position, rotation, scale);
        return DegreesAboutZ(rotation);
    }

    MXAnimationProcessMX m_Process;
    std::unique_ptr<MXProjectData_Core_Raw_AnimationSkeleton> m_pSkeletonData;
    std::unique_ptr<MXSkeletonMX> m_pSkeleton;
    std::vector<tTestClip> m_apClips;
    std::vector<std::unique_ptr<MXProjectData_Core_Raw_AnimationClip_Payload>> m_apPayloads;
};
} // namespace

TEST_F(DirectionalTaskTest, ThreeDirectionalBlendsTowardItsVariantByTheAimAngle)
{
    // Found under the lower-cased name of a clip named with capitals.
    MXProjectData_Core_Raw_AnimationClip* forward = Clip("Shoot", 0.0f);
    Clip("shoot_up", 60.0f);
    Clip("shoot_down", -60.0f);
    MXAnimTask_3Directional task;
    Point(task.m_pRef_Forward, forward);
    task.Init(nullptr, nullptr, 0.0f, false, 0.0f);
    ASSERT_NE(task.m_pForwardInstance, nullptr);

    struct tCase
    {
        float m_fAngle;
        float m_fDegrees; // of the spine
    };
    const tCase cases[] = {{90.0f, 60.0f}, {45.0f, 30.0f}, {-45.0f, -30.0f}, {-90.0f, -60.0f},
                           {0.0f, 0.0f},   {180.0f, 0.0f}, {270.0f, 0.0f}};
    for (const tCase& c : cases)
    {
        task.SetAim(c.m_fAngle, true);
        EXPECT_NEAR(Sampled(task), c.m_fDegrees, 0.05f) << c.m_fAngle;
    }

    // A replica takes the angle and the facing side from the record and keeps its own facing y.
    task.SetAim(45.0f, false);
    tNetworkUpdate_AnimationData record;
    task.WritePlaybackState(record);
    MXAnimTask_3Directional replica;
    replica.m_vFacing = MXVector2(1.0f, 0.25f);
    replica.ReadPlaybackState(record);
    EXPECT_FLOAT_EQ(replica.m_fAngle, 45.0f);
    EXPECT_FLOAT_EQ(replica.m_vFacing.x, -1.0f);
    EXPECT_FLOAT_EQ(replica.m_vFacing.y, 0.25f);
}

TEST_F(DirectionalTaskTest, ThreeDirectionalWithoutBothVariantsPlaysNothing)
{
    MXProjectData_Core_Raw_AnimationClip* forward = Clip("reload", 10.0f);
    Clip("reload_up", 60.0f);
    MXAnimTask_3Directional task;
    Point(task.m_pRef_Forward, forward);
    task.Init(nullptr, nullptr, 0.0f, false, 0.0f);
    EXPECT_EQ(task.m_pForwardInstance, nullptr);
    EXPECT_NEAR(Sampled(task), 0.0f, 1e-4f); // the bind pose stays
    task.Update(5.0f, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(task.m_fTime, 0.0f);
    EXPECT_FALSE(task.IsFadingOut());
}

TEST_F(DirectionalTaskTest, FiveDirectionalPicksItsClipByTheDirectionTable)
{
    using tTask = MXAnimTask_Base1Layered5Directional;
    struct tCase
    {
        MXVector2 m_vDirection;
        tTask::eDirection m_eExpected;
    };
    const tCase cases[] = {
        {{0.0f, 1.0f}, tTask::DIR_UP},    {{-0.7f, 0.7f}, tTask::DIR_UP_RIGHT},
        {{1.0f, 0.0f}, tTask::DIR_RIGHT}, {{0.7f, -0.7f}, tTask::DIR_DOWN_RIGHT},
        {{0.0f, -1.0f}, tTask::DIR_DOWN}, {{0.0f, 0.0f}, tTask::DIR_DOWN},
        {{0.7f, 0.3f}, tTask::DIR_DOWN},  {{0.3f, 0.9f}, tTask::DIR_DOWN}, // in-between vectors fall through
    };
    for (const tCase& c : cases)
        EXPECT_EQ(tTask::ChooseDirection(c.m_vDirection), c.m_eExpected)
            << c.m_vDirection.x << "," << c.m_vDirection.y;

    tTask task;
    task.SetDirection({1.0f, 0.0f});
    task.SetDirection({0.0f, 0.0f});
    EXPECT_EQ(task.m_vDirection.x, 1.0f);
    task.SetDirection({3.0f, 4.0f}); // kept as given
    EXPECT_EQ(task.m_vDirection.y, 4.0f);
}

TEST_F(DirectionalTaskTest, FiveDirectionalLaysItsClipOverTheStartBoneAndBelowInModelSpace)
{
    using tTask = MXAnimTask_Base1Layered5Directional;
    tTask task;
    Point(task.m_pRef_Base, Clip("idle", 20.0f));
    Point(task.m_apRef_Direction[tTask::DIR_RIGHT], Clip("aim_right", 0.0f, 10.0f));
    task.m_strLayeredStart = "spine";
    task.Init(nullptr, nullptr, 0.5f, false, 0.0f);
    EXPECT_FLOAT_EQ(task.m_fTime, 0.5f);
    EXPECT_FLOAT_EQ(task.m_fStartTime, 0.5f);
    task.SetDirection({1.0f, 0.0f});
    task.SetTime(1.0f, false); // frame 1.5 of 3: the overlay is turned 15 degrees

    // The root keeps the base; the spine and the arm take the overlay's model-space rotations, whatever the
    // base did to the root.
    EXPECT_NEAR(Sampled(task, 0, TRANSFORMSPACE_MODEL), 20.0f, 0.05f);
    EXPECT_NEAR(Sampled(task, 1, TRANSFORMSPACE_MODEL), 30.0f, 0.05f);
    EXPECT_NEAR(Sampled(task, 2, TRANSFORMSPACE_MODEL), 45.0f, 0.05f);

    // Held at its first frame, the overlay shows no step.
    task.m_bAnimatedLayeredAnims = false;
    EXPECT_NEAR(Sampled(task, 2, TRANSFORMSPACE_MODEL), 0.0f, 0.05f);
    // No start bone, or a direction without clip: only the base shows.
    task.m_strLayeredStart.clear();
    EXPECT_NEAR(Sampled(task, 2, TRANSFORMSPACE_MODEL), 60.0f, 0.05f);
    task.m_strLayeredStart = "spine";
    task.SetDirection({0.0f, 1.0f});
    EXPECT_NEAR(Sampled(task, 2, TRANSFORMSPACE_MODEL), 60.0f, 0.05f);

    // The start as a fraction of the base's length.
    tTask fraction;
    Point(fraction.m_pRef_Base, m_apClips[0].get());
    fraction.Init(nullptr, nullptr, 0.5f, true, 0.0f);
    EXPECT_FLOAT_EQ(fraction.m_fTime, 0.25f);
    EXPECT_FLOAT_EQ(fraction.m_fStartTime, 0.25f);
}

namespace
{
class LocomotionTaskTest : public DirectionalTaskTest
{
protected:
    void SetUp() override
    {
        DirectionalTaskTest::SetUp();
        m_pRun = Clip("Run_Aim_Forward", 0.0f);
        Clip("run_aim_up", 60.0f);
        Clip("run_aim_down", -60.0f);
        Clip("run_back_aim_forward", 100.0f);
        Clip("run_back_aim_up", 100.0f);
        Clip("run_back_aim_down", 100.0f);
        m_pStand = Clip("stand_forward", -20.0f);
        Clip("stand_up", -20.0f);
        Clip("stand_down", -20.0f);
        // A layer of length 1 that turns 10 degrees per frame from its first.
        m_pWave = Clip("wave_forward", 5.0f, 10.0f, 1.0f);
    }
    void Start(MXAnimTask_Base1Layered3Directional& task)
    {
        Point(task.m_pRef_Forward, m_pRun);
        Point(task.m_pRef_NoMove_Forward, m_pStand);
        Point(task.m_pRef_Layer, m_pWave);
        task.m_strLayeredStart = "arm";
        task.Init(nullptr, nullptr, 0.0f, false, 0.0f);
    }

    MXProjectData_Core_Raw_AnimationClip* m_pRun = nullptr;
    MXProjectData_Core_Raw_AnimationClip* m_pStand = nullptr;
    MXProjectData_Core_Raw_AnimationClip* m_pWave = nullptr;
};
} // namespace

TEST_F(LocomotionTaskTest, TheAimBlendsTheVariantsByElevationAndStrength)
{
    MXAnimTask_Base1Layered3Directional task;
    Start(task);
    // The "_aim_forward" suffix is cut from the stem the variants are found by.
    ASSERT_NE(task.m_pForwardInstance, nullptr);
    ASSERT_TRUE(task.m_BackAimSet.IsComplete());
    ASSERT_TRUE(task.m_NoMoveSet.IsComplete());
    struct tCase
    {
        MXVector2 m_vAim;
        float m_fStrength;
        float m_fDegrees;
    };
    const tCase cases[] = {
        {{0.0f, 1.0f}, 1.0f, 60.0f}, {{0.7071f, 0.7071f}, 1.0f, 30.0f}, {{-0.7071f, -0.7071f}, 1.0f, -30.0f},
        {{1.0f, 0.0f}, 1.0f, 0.0f},  {{0.0f, 0.005f}, 0.5f, 30.0f}, // a short aim is a weak one
        {{0.0f, 0.0f}, 0.0f, 0.0f},
    };
    for (const tCase& c : cases)
    {
        task.SetDirections(c.m_vAim, {1.0f, 0.0f}, true, true);
        EXPECT_FLOAT_EQ(task.m_fAimStrength, c.m_fStrength);
        EXPECT_NEAR(Sampled(task), c.m_fDegrees, 0.05f) << c.m_vAim.x << "," << c.m_vAim.y;
    }
}

TEST_F(LocomotionTaskTest, StandingAndRunningBackBlendInByTheirTimeConstants)
{
    MXAnimTask_Base1Layered3Directional task;
    Start(task);
    task.SetDirections({1.0f, 0.0f}, {1.0f, 0.0f}, true, true);
    EXPECT_EQ(task.m_fNoMoveWeight, 0.0f);
    task.SetDirections({1.0f, 0.0f}, {0.0f, 0.0f}, true, false);
    for (const float expected : {0.5f, 0.75f, 0.875f})
    {
        task.Update(0.1f, nullptr, nullptr, nullptr, nullptr);
        EXPECT_FLOAT_EQ(task.m_fNoMoveWeight, expected);
    }
    EXPECT_NEAR(Sampled(task), -20.0f * 0.875f, 0.05f);

    // Moving left while facing right: the back set rises toward 1 and at 1 plays alone.
    task.SetDirections({1.0f, 0.0f}, {-1.0f, 0.0f}, true, false);
    task.Update(0.1f, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(task.m_fBackWeight, 0.5f);
    task.SetDirections({1.0f, 0.0f}, {-1.0f, 0.0f}, true, true);
    EXPECT_EQ(task.m_fBackWeight, 1.0f);
    EXPECT_EQ(task.m_fNoMoveWeight, 0.0f);
    EXPECT_NEAR(Sampled(task), 100.0f, 0.05f);

    // A blend time of 0 snaps to the target instead of dividing by zero.
    task.m_fNoMoveBlendTime = 0.0f;
    task.m_fDirectionBlendTime = 0.0f;
    task.SetDirections({1.0f, 0.0f}, {0.0f, 0.0f}, true, false);
    task.Update(0.1f, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(task.m_fNoMoveWeight, 1.0f);
    EXPECT_EQ(task.m_fBackWeight, 0.0f);
    task.Update(0.0f, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(task.m_fNoMoveWeight, 1.0f);

    MXAnimTask_Base1Layered3Directional next;
    Start(next);
    next.CopyBlendWeights(task);
    EXPECT_EQ(next.m_fNoMoveWeight, 1.0f);
}

TEST_F(LocomotionTaskTest, TheLayerAddsItsRotationRelativeToItsFirstFrameAndFadesAtItsEnds)
{
    MXAnimTask_Base1Layered3Directional task;
    Start(task);
    task.m_fLayerFadeIn = 0.2f;
    task.m_fLayerFadeOut = 0.1f;
    task.SetDirections({1.0f, 0.0f}, {1.0f, 0.0f}, true, true);
    EXPECT_NEAR(Sampled(task, 2), 0.0f, 0.05f); // the default layer time shows no layer
    struct tCase
    {
        float m_fLayerTime;
        float m_fFade;
    };
    for (const tCase& c : {tCase{0.1f, 0.5f}, tCase{0.5f, 1.0f}, tCase{0.95f, 0.5f}})
    {
        task.SetLayer(c.m_fLayerTime, 0.0f);
        EXPECT_NEAR(task.LayerFade(1.0f), c.m_fFade, 1e-5f) << c.m_fLayerTime;
    }
    // At 0.5 of a 1 s layer of 3 frames, frame 1.5: 15 degrees past its first frame, only below the start
    // bone.
    task.SetLayer(0.5f, 0.0f);
    EXPECT_NEAR(Sampled(task, 2), 15.0f, 0.05f);
    EXPECT_NEAR(Sampled(task, 1), 0.0f, 0.05f);
    task.SetLayer(1.0f, 0.0f);
    EXPECT_NEAR(Sampled(task, 2), 0.0f, 0.05f);
}

TEST_F(LocomotionTaskTest, AReplicaShowsTheAuthoritysAimMovementAndLayer)
{
    MXAnimTask_Base1Layered3Directional authority;
    Start(authority);
    authority.SetDirections({0.0f, 1.0f}, {-1.0f, 0.0f}, true, false);
    authority.SetLayer(0.5f, 0.0f);
    authority.Update(0.1f, nullptr, nullptr, nullptr, nullptr);
    tNetworkUpdate_AnimationData record;
    authority.WritePlaybackState(record);

    MXAnimTask_Base1Layered3Directional replica;
    Start(replica);
    replica.ReadPlaybackState(record);
    EXPECT_FLOAT_EQ(replica.m_vAim.y, 1.0f);
    EXPECT_FLOAT_EQ(replica.m_vMove.x, -1.0f);
    EXPECT_FLOAT_EQ(replica.m_vFacing.x, 1.0f);
    EXPECT_FLOAT_EQ(replica.m_fLayerTime, 0.5f);
    EXPECT_FLOAT_EQ(replica.m_fAimStrength, 1.0f);
    EXPECT_FLOAT_EQ(replica.m_fBackWeight, authority.m_fBackWeight);
    EXPECT_NEAR(Sampled(replica, 2), Sampled(authority, 2), 0.1f);

    // No layer is carried as the largest half and still shows none; out-of-range weights are clamped.
    authority.SetLayer(FLT_MAX, 0.0f);
    authority.WritePlaybackState(record);
    record.m_usAnimTaskDataX = 0x7C00; // infinity
    replica.ReadPlaybackState(record);
    EXPECT_GE(replica.m_fLayerTime, 1.0f);
    EXPECT_LE(replica.m_fNoMoveWeight, 1.0f);
}

namespace
{
// Counts what the task asks of a ragdoll.
class MXTestRagdoll final : public MXPhysicsActorRagdoll
{
public:
    int32_t GetMovementType() const override { return m_iMovementType; }
    void SetMovementType(int32_t type) override { m_iMovementType = type; }
    bool StartSimulation(MXPhysicsRagdollPose*, const MXRigidTransform& transform) override
    {
        ++m_iStarts;
        m_StartedAt = transform;
        m_bSimulating = m_bCanStart;
        return m_bCanStart;
    }
    void StopSimulation() override
    {
        ++m_iStops;
        m_bSimulating = false;
    }
    bool IsSimulating() const override { return m_bSimulating; }
    void UpdatePhysicsFromAnimation(MXPhysicsRagdollPose*, const MXRigidTransform&) override {}
    void UpdateAnimationFromPhysics(MXPhysicsRagdollPose*) override { ++m_iReads; }
    void GetRootTransform(MXVector3&, MXQuaternion&) const override {}
    void SetRootTransform(const MXVector3&, const MXQuaternion&) override {}
    void ApplyImpulse(const MXVector3&, float) override {}
    const MXRagdollBoneMapping* GetMapping() const override { return nullptr; }
    const std::vector<MXPhysicsActor*>& GetBodies() const override { return m_apBodies; }

    bool m_bCanStart = true;
    bool m_bSimulating = false;
    int32_t m_iMovementType = 0;
    int m_iStarts = 0;
    int m_iStops = 0;
    int m_iReads = 0;
    MXRigidTransform m_StartedAt;
    std::vector<MXPhysicsActor*> m_apBodies;
};
} // namespace

TEST_F(DirectionalTaskTest, ARagdollTaskRunsItsDurationPlusOneGraceUpdate)
{
    struct tCase
    {
        float m_fDuration;
        float m_fSpeed;
        int m_iFinishingUpdate;
    };
    // Speed does not scale the duration.
    for (const tCase& c : {tCase{2.0f, 1.0f, 5}, tCase{2.0f, 2.0f, 5}, tCase{0.0f, 1.0f, 2}})
    {
        MXAnimTask_Ragdoll_Simulate task;
        task.Init(nullptr, nullptr, 0.0f, false, 0.0f);
        task.SetSpeed(c.m_fSpeed);
        task.StartSimulation(nullptr, nullptr, c.m_fDuration, 3);
        int finishedAt = 0;
        for (int update = 1; update <= 8 && !finishedAt; ++update)
        {
            task.Update(0.5f, nullptr, nullptr, nullptr, nullptr);
            if (task.IsFadingOut())
                finishedAt = update;
        }
        EXPECT_EQ(finishedAt, c.m_iFinishingUpdate) << c.m_fDuration << " x" << c.m_fSpeed;
    }

    MXAnimTask_Ragdoll_Simulate task;
    task.StartSimulation(nullptr, nullptr, 0.0f, 3);
    task.Update(0.75f, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(task.GetTime(true), 0.75f); // no fraction of a zero duration
    task.StartSimulation(nullptr, nullptr, 2.0f, 3);
    task.SetTime(0.5f, true);
    EXPECT_FLOAT_EQ(task.GetTime(false), 1.0f);
    EXPECT_FLOAT_EQ(task.GetTime(true), 0.5f);
    const MXAABB* bounds = task.GetBounds();
    EXPECT_GT(bounds->m_vMin.x, bounds->m_vMax.x);
}

TEST_F(DirectionalTaskTest, ARagdollTaskStartsOnItsFirstSampleReadsBackLaterAndStopsOnce)
{
    MXTestRagdoll ragdoll;
    const float transform[7] = {0.0f, 0.0f, 0.0f, 1.0f, 10.0f, 20.0f, 30.0f};
    MXSkeletonPose pose(m_pSkeleton.get());
    pose.ResetToBindPose();
    {
        auto task = std::make_unique<MXAnimTask_Ragdoll_Simulate>();
        task->StartSimulation(&ragdoll, transform, 2.0f, 3);
        task->SamplePose(&pose);
        EXPECT_EQ(ragdoll.m_iStarts, 1);
        EXPECT_EQ(ragdoll.m_iMovementType, 3);
        EXPECT_FLOAT_EQ(ragdoll.m_StartedAt.m_vPosition.y, 20.0f);
        task->SamplePose(&pose);
        task->SamplePose(&pose);
        EXPECT_EQ(ragdoll.m_iStarts, 1);
        EXPECT_EQ(ragdoll.m_iReads, 2);
        task->StopSimulation();
        task->StopSimulation();
        EXPECT_EQ(ragdoll.m_iStops, 1);
        EXPECT_EQ(task->GetRagdoll(), nullptr);
        task->SamplePose(&pose); // nothing without a ragdoll
        EXPECT_EQ(ragdoll.m_iReads, 2);
    }
    // A ragdoll that cannot start is asked again at every sample; destroying an armed task still stops it.
    ragdoll.m_bCanStart = false;
    {
        MXAnimTask_Ragdoll_Simulate task;
        task.StartSimulation(&ragdoll, transform, 2.0f, 3);
        task.SamplePose(&pose);
        task.SamplePose(&pose);
        EXPECT_EQ(ragdoll.m_iStarts, 3);
    }
    EXPECT_EQ(ragdoll.m_iStops, 2);
}
