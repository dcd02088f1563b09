// The sample chain's animation graph on the real engine, offscreen: the chain actor's graph enters its
// default state, samples the clip into the pose each frame and hands the pose to the mesh shape's pawn; a
// switch to the other state blends over the time its data gives and then holds the clip where it sticks.
#include "Animation/MXAnimGraph.h"
#include "Animation/MXAnimTask.h"
#include "Animation/MXAnimationClip.h"
#include "Animation/MXAnimationInterface.h"
#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "SampleChecks.h"
#include "SampleEngine.h"
#include "TestLog.h"
#include "WorldChecks.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

TEST(AnimGraphWorldTest, TheSampleChainSwaysByItsGraphAndSwitchesWithABlend)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    MXTestLog log;
    tSampleEngine engine = BootSampleEngine();
    MXFramework* framework = engine.m_pFramework;
    framework->SetFrameLimit(1);
    StartGame(engine.m_pResources, framework);
    auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    ASSERT_NE(world, nullptr);
    MXActorEntry* chain = FindActorOfEntry(*world, "chain");
    ASSERT_NE(chain, nullptr);
    auto* animation = chain->GetComponent<MXActorComponent_AnimationGraph>();
    ASSERT_NE(animation, nullptr);
    MXAnimGraph* graph = animation->GetGraph();
    ASSERT_NE(graph, nullptr) << "the graph resource and the mesh's skeleton were found";
    ASSERT_NE(animation->GetPose(), nullptr);
    MXSkeletonPose& pose = *animation->GetPose();
    ASSERT_EQ(pose.GetBoneCount(), 3u);
    EXPECT_STREQ(graph->GetName(), "sway");
    ASSERT_NE(graph->GetCurrentState(), nullptr);
    EXPECT_STREQ(graph->GetCurrentState()->GetStateName(), "swaying");

    // The pose reaches the pawn each frame and follows the clip at the task's time.
    std::unique_ptr<MXAnimationClip> clip(MXAnimationInterface::GetInstance()->CreateAnimationClipByName("sway"));
    ASSERT_TRUE(clip);
    MXSkeletonPose expected(clip->GetSkeleton());
    std::vector<float> leans;
    for (int frame = 0; frame < 12; ++frame)
    {
        SCOPED_TRACE(frame);
        RunSampleFrames(*framework, 1);
        EXPECT_EQ(chain->GetComponent<MXActorComponent_MeshShape>()->GetSkeletonPose(), &pose);
        ASSERT_EQ(graph->GetTaskCount(), 1u);
        const float time = graph->GetLatestTask()->GetTime(false);
        clip->Sample(expected, time);
        const MXQuaternion got = BoneLocalRotation(pose, 1);
        const MXQuaternion want = BoneLocalRotation(expected, 1);
        EXPECT_NEAR(got.x, want.x, 1e-5f);
        EXPECT_NEAR(got.w, want.w, 1e-5f);
        leans.push_back(got.x);
    }
    EXPECT_GT(graph->GetLatestTask()->GetTime(false), 0.1f);
    // The clip moves the chain from frame to frame (the start-up's own frames set where in the clip it is).
    int changes = 0;
    for (std::size_t i = 1; i < leans.size(); ++i)
        changes += leans[i] != leans[i - 1];
    EXPECT_GE(changes, 10);

    // The switch to "holding" takes the blend time of the swaying state's blend target.
    MXAnimTask* swaying = graph->GetLatestTask();
    graph->SwitchToState(graph->GetState(1));
    EXPECT_STREQ(graph->GetCurrentState()->GetStateName(), "holding");
    ASSERT_EQ(graph->GetTaskCount(), 2u);
    MXAnimTask* holding = graph->GetLatestTask();
    EXPECT_FLOAT_EQ(holding->m_fBlendTime, 0.25f);
    EXPECT_TRUE(swaying->IsFadingOut());
    RunSampleFrames(*framework, 6); // a tenth of a second: both tasks weigh in
    EXPECT_NEAR(holding->GetWeight(), 0.4f, 0.01f);
    EXPECT_NEAR(swaying->GetWeight(), 0.6f, 0.01f);
    RunSampleFrames(*framework, 60);
    ASSERT_EQ(graph->GetTaskCount(), 1u) << "the swaying task faded out and went";
    // Held where it sticks: 0.5 s into the clip (passed by at most one step), its widest lean.
    EXPECT_NEAR(holding->GetTime(false), 0.5f, 1.0f / 60.0f + 1e-4f);
    clip->Sample(expected, holding->GetTime(false));
    EXPECT_NEAR(BoneLocalRotation(pose, 1).x, BoneLocalRotation(expected, 1).x, 1e-5f);
    const MXQuaternion held = BoneLocalRotation(pose, 1);
    RunSampleFrames(*framework, 3);
    EXPECT_EQ(BoneLocalRotation(pose, 1).x, held.x);

    ExpectOnlyKnownSampleWarnings(log);
    clip.reset();
    framework->Shutdown();
    delete engine.m_pResources;
}
