// Physics in the sample world, offscreen on the real engine: the floor and crate actors get their bodies
// from their physics components at creation; turned into debris, the crate falls onto the floor's
// triangle-mesh body, its actor follows, and the trigger zone it falls through hears it enter and leave.
#include "Physics/MXPhysicsInterface.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "SampleChecks.h"
#include "SampleEngine.h"
#include "TestLog.h"
#include "WorldChecks.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_Physics.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(PhysicsWorldTest, TheSampleCrateFallsThroughTheTriggerZoneOntoTheFloor)
{
    tStartedSample sample;
    MXFramework* framework = sample.m_pFramework;
    MXWorldImpl* world = sample.m_pWorld;
    ASSERT_NE(world, nullptr);

    MXActorEntry* floor = FindActorOfEntry(*world, "ground");
    MXActorEntry* crate = FindActorOfEntry(*world, "crate");
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(crate, nullptr);
    auto* floorBody = floor->GetComponent<MXActorComponent_Physics>();
    auto* crateBody = crate->GetComponent<MXActorComponent_Physics>();
    ASSERT_NE(floorBody, nullptr);
    ASSERT_NE(crateBody, nullptr);
    ASSERT_NE(floorBody->GetPhysicsActor(), nullptr);
    ASSERT_NE(crateBody->GetPhysicsActor(), nullptr);
    EXPECT_EQ(floorBody->GetPhysicsActor()->GetDescriptor()->m_apShapes[0]->m_iKind,
              MXPhysicsShape::KIND_MESH);

    // The floor's mesh body is the flattened cube: its top at height 0.
    MXPhysicsQueryInterface* query = MXPhysicsInterface::GetInstance()->CreateQuery(0);
    MXPhysicsRaycastHit hit;
    ASSERT_TRUE(
        query->RaycastNearest({300.0f, 0.0f, 1000.0f}, {0.0f, 0.0f, -1.0f}, 5000.0f, 0xFFFFFFFFu, &hit));
    EXPECT_NEAR(hit.m_vPosition.z, 0.0f, 0.5f);
    EXPECT_EQ(hit.m_pActorEntry, floor);

    // The trigger zone between them reacts to the crate's contact tag.
    MXActorEntry* zone = FindActorOfEntry(*world, "trigger_zone");
    ASSERT_NE(zone, nullptr);
    auto* zoneShape = zone->GetComponent<MXActorComponent_TriggerShape>();
    ASSERT_NE(zoneShape, nullptr);
    ASSERT_EQ(zoneShape->GetPhysicsTriggers().size(), 1u);
    auto* crateShape = crate->GetComponent<MXActorComponent_TriggerShape>();
    ASSERT_NE(crateShape, nullptr);
    ASSERT_EQ(crateShape->m_apContactTags.size(), 1u);
    ASSERT_NE(crateShape->m_apContactTags[0]->m_pTag, nullptr);
    EXPECT_TRUE(zoneShape->HasRelevantTag(crateShape->m_apContactTags[0]->m_pTag));
    tContactLog contacts;
    zone->GetComponent<MXActorComponent_Trigger>()
        ->GetTrigger<MXActorTrigger_TriggerShapeContact>()
        ->AddListener(&contacts);

    // The crate stands until it is made debris; the game's debris code does that, here the test.
    RunSampleFrames(*framework, 10);
    auto* crateTransform = crate->GetComponent<MXActorComponent_Object3D>();
    EXPECT_EQ(crateTransform->m_vPosition, MXVector3(0.0f, 0.0f, 300.0f));
    crateBody->MakeDynamicBox(nullptr, MXActorComponent_Physics::kWholeMesh, {}, {});
    RunSampleFrames(*framework, 300);
    EXPECT_NEAR(crateTransform->m_vPosition.z, 50.0f, 2.0f) << "the cube of half size 50 rests on the floor";
    EXPECT_NEAR(crateTransform->m_mRotation.m_af[2][2], 1.0f, 1e-3f);

    // On its way down the crate passed through the zone: one enter, stays while inside, one leave.
    ASSERT_GE(contacts.m_aEvents.size(), 2u);
    EXPECT_EQ(contacts.m_aEvents.front().first, MXActorTrigger_TriggerShapeContact_Payload::kEnter);
    EXPECT_EQ(contacts.m_aEvents.back().first, MXActorTrigger_TriggerShapeContact_Payload::kLeave);
    int enters = 0;
    for (const auto& [event, other] : contacts.m_aEvents)
    {
        EXPECT_EQ(other, crate);
        enters += event == MXActorTrigger_TriggerShapeContact_Payload::kEnter;
    }
    EXPECT_EQ(enters, 1);
    EXPECT_TRUE(zoneShape->GetOverlappingActors().empty());

    // Nothing warned on the way but the start-up's known absence of an "initial" game state (and, on a
    // machine without a sound device, the audio process saying so once).
    ExpectOnlyKnownSampleWarnings(sample.m_Log);
}
