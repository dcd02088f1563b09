// Moving actors in the sample world, offscreen on the real engine: the walker's motion component moves
// its character controller along the ground through the walker gate, which hears it enter once and
// leave once.
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "SampleChecks.h"
#include "SampleEngine.h"
#include "TestLog.h"
#include "WorldChecks.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>

#include <unistd.h>

// Boots the sample, hooks a listener onto the gate's contact trigger, runs a fixed number of
// frames and only then checks the results, so positions show the end state while the log holds the
// whole passage. The actor and motion lookups are fatal because later lines dereference them.
TEST(MotionWorldTest, TheSampleWalkerMovesOnTheGroundThroughItsGate)
{
    tStartedSample sample;
    MXFramework* framework = sample.m_pFramework;
    MXWorldImpl* world = sample.m_pWorld;
    ASSERT_NE(world, nullptr);

    MXActorEntry* walker = FindActorOfEntry(*world, "walker");
    MXActorEntry* gate = FindActorOfEntry(*world, "walker_gate");
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(gate, nullptr);
    auto* motion = walker->GetComponent<MXActorComponent_Motion>();
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->m_eMotionStyle, MOTIONSTYLE_CHARACTER_CONTROLLER);
    ASSERT_NE(motion->GetCharacterController(), nullptr);
    auto* transform = walker->GetComponent<MXActorComponent_Object3D>();
    const MXVector3 start = transform->m_vPosition;
    tContactLog contacts;
    // Attached before the frames run, or the enter could go unrecorded.
    gate->GetComponent<MXActorComponent_Trigger>()
        ->GetTrigger<MXActorTrigger_TriggerShapeContact>()
        ->AddListener(&contacts);

    // 300 frames make 5 s at 60 a second; the 10 units allowed on x are 0.1 s of walking, or 6
    // frames.
    RunSampleFrames(*framework, 300);
    // 5 s at 100 units a second along +x, standing on the ground's top at 0.
    EXPECT_NEAR(transform->m_vPosition.x - start.x, 500.0f, 10.0f);
    EXPECT_NEAR(transform->m_vPosition.z, 0.0f, 0.5f);
    // Exact, unlike x and z: any sideways drift fails.
    EXPECT_EQ(transform->m_vPosition.y, 0.0f);
    EXPECT_TRUE(motion->m_bOnGround);
    EXPECT_EQ(walker->m_vPosition, transform->m_vPosition);

    int enters = 0, leaves = 0;
    for (const auto& [event, other] : contacts.m_aEvents)
    {
        EXPECT_EQ(other, walker);
        // Each comparison adds 1 or 0, so an event of another kind counts as neither.
        enters += event == MXActorTrigger_TriggerShapeContact_Payload::kEnter;
        leaves += event == MXActorTrigger_TriggerShapeContact_Payload::kLeave;
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(leaves, 1);
    // Fatal, since front() and back() need an element and the count checks above don't stop the
    // test.
    ASSERT_FALSE(contacts.m_aEvents.empty());
    EXPECT_EQ(contacts.m_aEvents.front().first, MXActorTrigger_TriggerShapeContact_Payload::kEnter);
    EXPECT_EQ(contacts.m_aEvents.back().first, MXActorTrigger_TriggerShapeContact_Payload::kLeave);

    ExpectOnlyKnownSampleWarnings(sample.m_Log);
}
