// The sample ragdoll on the real engine, offscreen: its collection is imported from its XML source,
// cooked and bound; its component makes the ragdoll for the sample skeleton; started at the actor (the
// ragdoll animation's job, done here by the test) and simulated, it collapses onto the floor.
#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "Physics/MXPhysicsInterface.h"
#include "Physics/MXProjectData_Core_Raw_PhysicsCollection.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "SampleChecks.h"
#include "SampleEngine.h"
#include "TestLog.h"
#include "WorldChecks.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_Ragdoll.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(RagdollWorldTest, TheSampleRagdollCollapsesOntoTheFloor)
{
    tStartedSample sample;
    MXFramework* framework = sample.m_pFramework;
    MXWorldImpl* world = sample.m_pWorld;
    ASSERT_NE(world, nullptr);
    MXActorEntry* actor = FindActorOfEntry(*world, "ragdoll_chain");
    ASSERT_NE(actor, nullptr);
    auto* component = actor->GetComponent<MXActorComponent_Ragdoll>();
    ASSERT_NE(component, nullptr);
    ASSERT_NE(component->m_pPhysicsCollection, nullptr);
    EXPECT_EQ(component->m_pPhysicsCollection->m_strName, "sample_chain");
    ASSERT_NE(component->m_pPhysicsCollection->GetRunData(), nullptr) << "the cooked collection is bound";
    ASSERT_NE(component->m_pRagdollShape, nullptr);
    ASSERT_FALSE(component->m_pRagdollShape->m_apLods.empty());
    MXProjectData_Core_Raw_AnimationSkeleton* skeletonData =
        component->m_pRagdollShape->m_apLods[0]->m_pSkeleton;
    ASSERT_NE(skeletonData, nullptr);
    EXPECT_EQ(skeletonData->m_strName, "sample_chain");
    MXPhysicsActorRagdoll* ragdoll = component->GetRagdollActor();
    ASSERT_NE(ragdoll, nullptr);
    ASSERT_NE(ragdoll->GetMapping(), nullptr);
    EXPECT_EQ(ragdoll->GetMapping()->m_aiBoneToBody, (std::vector<int32_t>{0, 1, 2}));

    // What the ragdoll animation does: start at the actor in the bind pose, then let physics move it.
    MXSkeletonMX skeleton(skeletonData);
    MXSkeletonPose pose(&skeleton);
    MXRagdollPoseMX ragdollPose(&pose);
    auto* transform = actor->GetComponent<MXActorComponent_Object3D>();
    const MXVector3 start = transform->m_vPosition;
    ASSERT_TRUE(ragdoll->StartSimulation(&ragdollPose, {MXQuaternion(), start}));
    ragdoll->SetMovementType(MXPhysicsActorRagdoll::MOVEMENT_SIMULATED);
    RunSampleFrames(*framework, 300);
    ragdoll->UpdateAnimationFromPhysics(&ragdollPose);
    RunSampleFrames(*framework, 1);

    // The chain stood 120 high from 150 up; it lies on the floor's top at 0 now, and its actor followed.
    for (MXPhysicsActor* body : ragdoll->GetBodies())
    {
        MXVector3 position;
        MXQuaternion rotation;
        body->GetPhysicsTransform(position, rotation);
        EXPECT_LT(position.z, 25.0f);
        EXPECT_GT(position.z, -5.0f);
    }
    EXPECT_LT(transform->m_vPosition.z, start.z - 100.0f);
    MXPhysicsRaycastHit hit;
    EXPECT_TRUE(MXPhysicsInterface::GetInstance()->CreateQuery(0)->RaycastNearest(
        {start.x, 0.0f, 1000.0f}, {0, 0, -1}, 2000.0f, 1u << PHYSICSGROUP_WORLDGEOM, &hit));

    ExpectOnlyKnownSampleWarnings(sample.m_Log);
}
