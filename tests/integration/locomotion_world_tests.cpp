// The walker's aimed locomotion, its hand and the leaning chain on the real engine, offscreen. The test
// plays the game code's part: it feeds the walker's locomotion task its aim and movement each frame, and
// puts the small prop into the walker's hand through the actor hierarchy.
#include "Animation/MXAnimGraph.h"
#include "Animation/MXAnimTask_Directional.h"
#include "Animation/MXSkeletonPose.h"
#include "ProjectData/MXAttachmentTemplates.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "SampleChecks.h"
#include "SampleEngine.h"
#include "TestLog.h"
#include "WorldChecks.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_AttachmentSlots.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_ParticleShape.h"
#include "actorcomponents/MXActorComponent_SimpleSkeletalAnimation.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// Boots the sample engine anew for each test and looks up the walker in the started world. Tests
// then alternate between changing component state and running a counted number of frames, since
// poses, weights and positions move only while frames run. Expected times follow from 60 frames to
// the second. Each test ends by checking the log gathered since before the boot.
class LocomotionWorldTest : public testing::Test
{
protected:
    // The order matters: the working directory is set before the boot, and the world is fetched
    // only after StartGame. A failed ASSERT here keeps the test body from running, so tests use
    // the world and the walker without checking them again.
    void SetUp() override
    {
        ASSERT_EQ(chdir(MX_DATA_DIR), 0);
        m_Engine = BootSampleEngine();
        m_pFramework = m_Engine.m_pFramework;
        m_pFramework->SetFrameLimit(1);
        StartGame(m_Engine.m_pResources, m_pFramework);
        m_pWorld = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
        ASSERT_NE(m_pWorld, nullptr);
        m_pWalker = FindActorOfEntry(*m_pWorld, "walker");
        ASSERT_NE(m_pWalker, nullptr);
    }
    void TearDown() override
    {
        // The framework shuts down while its resources still exist; they are deleted only
        // afterwards.
        m_pFramework->Shutdown();
        delete m_Engine.m_pResources;
    }
    // Frames in which the game's part sets the task's aim (level, facing +x) and the walker's movement.
    void Walk(MXAnimTask_Base1Layered3Directional& task, const MXActorComponent_Motion& motion, int frames)
    {
        // Frames run one at a time so that the directions are set again before each. The velocity
        // is read through the reference on every pass, so a test changes the walk by writing
        // m_vVelocity before it calls this.
        for (int frame = 0; frame < frames; ++frame)
        {
            task.SetDirections({1.0f, 0.0f}, {motion.m_vVelocity.x, motion.m_vVelocity.z}, true, false);
            RunSampleFrames(*m_pFramework, 1);
        }
    }

    // Built with the fixture, before SetUp boots the engine, so it is already in place for
    // start-up messages as well as those of the frames.
    MXTestLog m_Log;
    tSampleEngine m_Engine;
    MXFramework* m_pFramework = nullptr;
    MXWorldImpl* m_pWorld = nullptr;
    MXActorEntry* m_pWalker = nullptr;
};
} // namespace

TEST_F(LocomotionWorldTest, TheWalkersPoseFollowsItsDirectionAndHoldsWhileItsMotionSkips)
{
    auto* animation = m_pWalker->GetComponent<MXActorComponent_AnimationGraph>();
    auto* motion = m_pWalker->GetComponent<MXActorComponent_Motion>();
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(motion, nullptr);
    // The graph must hold this very motion component: the skipped frame at the end of the test is
    // set on the motion and expected to hold back the graph.
    EXPECT_EQ(animation->m_pMotion, motion);
    MXAnimGraph* graph = animation->GetGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_STREQ(graph->GetName(), "walk");
    auto* task = MXTypedCast<MXAnimTask_Base1Layered3Directional>(graph->GetLatestTask());
    ASSERT_NE(task, nullptr);
    // Walk feeds a directional task, and the weights checked below need its aim variants, so a
    // missing one ends the test here.
    ASSERT_NE(task->m_pForwardInstance, nullptr) << "the aim variants of 'walk' were found";
    EXPECT_TRUE(task->m_BackAimSet.IsComplete());
    EXPECT_TRUE(task->m_NoMoveSet.IsComplete());
    MXSkeletonPose& pose = *animation->GetPose();
    // The mesh shares the pose object and has no copy, so the bone rotations read below are those
    // the mesh is given.
    EXPECT_EQ(m_pWalker->GetComponent<MXActorComponent_MeshShape>()->GetSkeletonPose(), &pose);

    // Walking forward the chain leans forward (about +x); walking backward while facing +x it leans back;
    // standing, it leans to the left (about -y).
    // The weights approach their targets with a time constant of 0.2 s: a second gets within 1 %.
    Walk(*task, *motion, 60);
    // Exactly zero, not merely small: a weight that had risen and was fading would still have a
    // remainder.
    EXPECT_EQ(task->m_fBackWeight, 0.0f);
    // One second is five time constants, which leaves e^-5, about 0.007, of the starting weight.
    EXPECT_LT(task->m_fNoMoveWeight, 0.01f);
    const MXQuaternion forward = BoneLocalRotation(pose, 1);
    // A quaternion's x is the axis share times the sine of half the angle, so 0.02 asks for a lean
    // of at least about 2.3 degrees; the 5e-3 allowed on y is about 0.6 degrees.
    EXPECT_GT(forward.x, 0.02f);
    EXPECT_NEAR(forward.y, 0.0f, 5e-3f);

    motion->m_vVelocity = MXVector3(-100.0f, 0.0f, 0.0f);
    // Six frames are 0.1 s, half a time constant: the weight should be near 1 - e^-0.5, about
    // 0.39. The two bounds show that it blends and does not jump to the new direction.
    Walk(*task, *motion, 6);
    EXPECT_GT(task->m_fBackWeight, 0.3f);
    EXPECT_LT(task->m_fBackWeight, 1.0f);
    Walk(*task, *motion, 60);
    // After 66 frames, 1.1 s in all, about 0.004 of the way is left.
    EXPECT_GT(task->m_fBackWeight, 0.99f);
    EXPECT_LT(BoneLocalRotation(pose, 1).x, -0.02f);

    motion->m_vVelocity = MXVector3(0.0f, 0.0f, 0.0f);
    Walk(*task, *motion, 60);
    EXPECT_GT(task->m_fNoMoveWeight, 0.99f);
    const MXQuaternion standing = BoneLocalRotation(pose, 1);
    // The standing lean shows on y, and x must return to nearly zero, so nothing of the backward
    // lean may linger.
    EXPECT_LT(standing.y, -0.1f);
    EXPECT_NEAR(standing.x, 0.0f, 5e-3f);

    // A frame the motion component skips, the graph skips too: the task's time stands for that frame.
    motion->m_vVelocity = MXVector3(100.0f, 0.0f, 0.0f);
    const float before = task->m_fTime;
    // The flag covers a single frame: it must be cleared by the frame that honours it, and the
    // task's time must move again in the next.
    motion->m_bSkipNextUpdate = true;
    RunSampleFrames(*m_pFramework, 1);
    EXPECT_EQ(task->m_fTime, before);
    EXPECT_FALSE(motion->m_bSkipNextUpdate);
    RunSampleFrames(*m_pFramework, 1);
    EXPECT_GT(task->m_fTime, before);
    ExpectOnlyKnownSampleWarnings(m_Log);
}

TEST_F(LocomotionWorldTest, ThePropBlendsIntoTheWalkersHandAndFollowsItsBone)
{
    MXActorEntry* prop = FindActorOfEntry(*m_pWorld, "held_prop");
    ASSERT_NE(prop, nullptr);
    auto* hand = MXAttachmentSlotTemplate::FindByName("AT_Hand");
    ASSERT_NE(hand, nullptr) << "the sample attachment templates are loaded";
    auto* slots = m_pWalker->GetComponent<MXActorComponent_AttachmentSlots>();
    ASSERT_NE(slots, nullptr);
    ASSERT_EQ(slots->GetAttachmentPoints().size(), 1u);
    auto* walkerTransform = m_pWalker->GetComponent<MXActorComponent_Object3D>();
    auto* propTransform = prop->GetComponent<MXActorComponent_Object3D>();
    MXSkeletonPose& pose = *m_pWalker->GetComponent<MXActorComponent_AnimationGraph>()->GetPose();
    const uint32_t tip = 2; // "Link2", the slot's bone
    // Works out the bone's world position from the walker's transform and pose, without asking the
    // prop or the slot, so that it can serve as the expected value. It captures by reference: each
    // call gives the position as of the latest frame.
    auto handPosition = [&]
    {
        MXSkeletalTransform object;
        object.m_qRotation.SetFromMatrix3x3(walkerTransform->m_mRotation);
        // Brought to unit length after the conversion from a matrix, so that the rotation adds no
        // scale of its own.
        object.m_qRotation.Normalize();
        object.m_vPosition = walkerTransform->m_vPosition;
        // The bone transform takes a single scale, so the three axes are averaged; a scale of (1,
        // 1, 1) gives 1.
        object.m_fScale =
            (walkerTransform->m_vScale.x + walkerTransform->m_vScale.y + walkerTransform->m_vScale.z) / 3.0f;
        MXVector3 position;
        MXQuaternion rotation;
        float scale = 0.0f;
        pose.GetBoneWorldTransform(tip, position, rotation, scale, object);
        return position;
    };

    // Copied before the prop is attached, because the blend starts here and the prop's own
    // position changes from the next frame on.
    const MXVector3 start = propTransform->m_vPosition;
    prop->SetParent(m_pWalker, hand, nullptr, true, nullptr);
    EXPECT_EQ(prop->m_pParent, m_pWalker);
    // Half a second of soft attachment: half-way after a quarter of a second.
    RunSampleFrames(*m_pFramework, 15);
    // The blend runs from the fixed start to where the hand is now, not where it was when
    // attached: with a start at x = 0 and a hand now at x = 80, the prop belongs at 40.
    const MXVector3 halfWay = start + (handPosition() - start) * 0.5f;
    EXPECT_NEAR(propTransform->m_vPosition.x, halfWay.x, 0.05f);
    EXPECT_NEAR(propTransform->m_vPosition.y, halfWay.y, 0.05f);
    EXPECT_NEAR(propTransform->m_vPosition.z, halfWay.z, 0.05f);

    // Then it sits on the bone, wherever the walk takes the chain's tip.
    RunSampleFrames(*m_pFramework, 20);
    MXVector3 previous;
    // By now 35 frames, about 0.58 s, have passed since the attachment, so the half-second blend
    // is over and the tolerance can be tighter than at half-way.
    for (int frame = 0; frame < 10; ++frame)
    {
        SCOPED_TRACE(frame);
        RunSampleFrames(*m_pFramework, 1);
        const MXVector3 expected = handPosition();
        EXPECT_NEAR(propTransform->m_vPosition.x, expected.x, 1e-2f);
        EXPECT_NEAR(propTransform->m_vPosition.y, expected.y, 1e-2f);
        EXPECT_NEAR(propTransform->m_vPosition.z, expected.z, 1e-2f);
        // Without movement of the hand, a prop left standing at the right spot would pass the
        // position checks too.
        EXPECT_NE(expected.x, previous.x) << "the walker carries it along";
        previous = expected;
    }
    EXPECT_GT(propTransform->m_vPosition.z, 50.0f) << "held up at the tip, not at the walker's foot";
    ExpectOnlyKnownSampleWarnings(m_Log);
}

TEST_F(LocomotionWorldTest, TheLeanerLoopsItsClipWithoutAGraph)
{
    MXActorEntry* leaner = FindActorOfEntry(*m_pWorld, "leaner");
    ASSERT_NE(leaner, nullptr);
    auto* simple = leaner->GetComponent<MXActorComponent_SimpleSkeletalAnimation>();
    ASSERT_NE(simple, nullptr);
    ASSERT_NE(simple->GetPose(), nullptr);
    EXPECT_EQ(leaner->GetComponent<MXActorComponent_MeshShape>()->GetSkeletonPose(), simple->GetPose());
    float lastTime = simple->GetTime();
    float lastLean = BoneLocalRotation(*simple->GetPose(), 1).x;
    int changes = 0;
    bool wrapped = false;
    // 150 frames are 2.5 s, longer than the clip, so the time must wrap at least once wherever the
    // clip stood at the start.
    for (int frame = 0; frame < 150; ++frame)
    {
        RunSampleFrames(*m_pFramework, 1);
        const MXQuaternion rotation = BoneLocalRotation(*simple->GetPose(), 1);
        EXPECT_GT(rotation.y, 0.1f) << "leaning to the right";
        // Counts frames whose x differs from the last one's; the limit of 100 out of 150 leaves
        // room for frames in which the sway stands still.
        changes += rotation.x != lastLean;
        // Time only falls from one frame to the next when the clip starts over. The last values
        // are stored after both comparisons.
        wrapped |= simple->GetTime() < lastTime;
        lastLean = rotation.x;
        lastTime = simple->GetTime();
    }
    EXPECT_GT(changes, 100) << "it sways as it leans";
    EXPECT_TRUE(wrapped) << "the two-second clip loops";
    EXPECT_LT(simple->GetTime(), 2.0f);
    ExpectOnlyKnownSampleWarnings(m_Log);
}

// Every pickup a hero can take hovers and turns on its own clip, drawn skinned by it, and glows: its root
// rises from its rest to about 12 and back and never sinks below it, turning as it goes.
TEST_F(LocomotionWorldTest, PickupsHoverTurnAndGlowOnTheirOwnClip)
{
    const char* const names[] = {"pickup_health", "pickup_ammo",           "pickup_energy",
                                 "pickup_key",    "pickup_repair",         "pickup_salvage",
                                 "pickup_weapon", "pickup_colony_journal", "pickup_salvage_plans"};
    std::vector<MXActorEntry*> pickups;
    // Raised by 120 before each use: the first pickup stands at x = -480 and the ninth at 480, so
    // no two share a place.
    float x = -600.0f;
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        auto* prefab = MXProjectData_Core_Raw_ActorPrefab::FindByName(name);
        ASSERT_NE(prefab, nullptr);
        EXPECT_NE(prefab->m_pDefaultParticleShape, nullptr) << "its glow";
        MXProjectData_Core_Raw_MXObjectTransform transform;
        transform.m_LocalTransform->m_vPosition = MXVector3(x += 120.0f, 0.0f, 200.0f);
        transform.UpdateTransforms();
        MXActorEntry* actor = m_pWorld->CreateActor(prefab, &transform, nullptr, false, nullptr, false);
        ASSERT_NE(actor, nullptr);
        EXPECT_NE(actor->GetComponent<MXActorComponent_ParticleShape>(), nullptr);
        // Reached only when every ASSERT above held, so pickups[i] belongs to names[i] in the
        // loops below.
        pickups.push_back(actor);
    }
    RunSampleFrames(*m_pFramework, 2);
    // The extremes start far outside any real height, so the first measured frame replaces both.
    std::vector<float> lowest(pickups.size(), 1e9f);
    std::vector<float> highest(pickups.size(), -1e9f);
    std::vector<int> turns(pickups.size(), 0);
    std::vector<float> lastTurn(pickups.size(), 0.0f);
    for (int frame = 0; frame < 130; ++frame)
    {
        RunSampleFrames(*m_pFramework, 1);
        for (size_t i = 0; i < pickups.size(); ++i)
        {
            auto* simple = pickups[i]->GetComponent<MXActorComponent_SimpleSkeletalAnimation>();
            ASSERT_NE(simple, nullptr) << names[i];
            ASSERT_NE(simple->GetPose(), nullptr) << names[i];
            MXVector3 position;
            MXQuaternion rotation;
            float scale = 0.0f;
            // Bone 0 is read in local space, so the height is the clip's own offset and the 200 at
            // which the actor was placed does not enter into it.
            simple->GetPose()->GetBoneTransform(0, TRANSFORMSPACE_LOCAL, position, rotation, scale);
            lowest[i] = std::min(lowest[i], position.z);
            highest[i] = std::max(highest[i], position.z);
            // A turn about the upright axis shows in the quaternion's z. The first frame is
            // compared with 0, which can add at most one to the count.
            turns[i] += rotation.z != lastTurn[i];
            lastTurn[i] = rotation.z;
        }
    }
    for (size_t i = 0; i < pickups.size(); ++i)
    {
        SCOPED_TRACE(names[i]);
        auto* simple = pickups[i]->GetComponent<MXActorComponent_SimpleSkeletalAnimation>();
        EXPECT_EQ(pickups[i]->GetComponent<MXActorComponent_MeshShape>()->GetSkeletonPose(),
                  simple->GetPose())
            << "the figure is drawn in the clip's pose";
        // The small allowance is for rounding at the bottom of the movement, where the root is
        // back at rest.
        EXPECT_GE(lowest[i], -1e-3f) << "never below its rest";
        EXPECT_GT(highest[i], 10.0f) << "it rises";
        EXPECT_LT(highest[i], 12.5f);
        EXPECT_GT(turns[i], 100) << "it turns";
    }
    ExpectOnlyKnownSampleWarnings(m_Log);
}
