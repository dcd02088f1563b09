// Physics in the sample world, offscreen on the real engine: the floor and crate actors get their bodies
// from their physics components at creation; turned into debris, the crate falls onto the floor's
// triangle-mesh body and its actor follows.
#include "Physics/MXPhysicsInterface.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "SampleChecks.h"
#include "SampleEngine.h"
#include "TestLog.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_Physics.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
MXActorEntry* FindActorOfEntry(MXWorldImpl& world, const char* name)
{
    for (MXActorEntry* actor : world.GetAllActors())
        if (actor->m_pEntryData && actor->m_pEntryData->m_strName == name)
            return actor;
    return nullptr;
}
} // namespace

TEST(PhysicsWorldTest, TheSampleCrateFallsOntoTheFloorAndItsActorFollows)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    MXTestLog log;
    tSampleEngine engine = BootSampleEngine();
    MXFrameworkImpl* framework = engine.m_pFramework;
    framework->SetFrameLimit(1);
    StartGame(engine.m_pResources, framework);
    auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    ASSERT_NE(world, nullptr);

    MXActorEntry* floor = FindActorOfEntry(*world, "floor");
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

    // The crate stands until it is made debris; the game's debris code does that, here the test.
    RunSampleFrames(*framework, 10);
    auto* crateTransform = crate->GetComponent<MXActorComponent_Object3D>();
    EXPECT_EQ(crateTransform->m_vPosition, MXVector3(0.0f, 0.0f, 300.0f));
    crateBody->MakeDynamicBox(nullptr, MXActorComponent_Physics::kWholeMesh, {}, {});
    RunSampleFrames(*framework, 300);
    EXPECT_NEAR(crateTransform->m_vPosition.z, 50.0f, 2.0f) << "the cube of half size 50 rests on the floor";
    EXPECT_NEAR(crateTransform->m_mRotation.m_af[2][2], 1.0f, 1e-3f);

    // Nothing warned on the way but the start-up's known absence of an "initial" game state.
    for (const tLoggedMessage& message : log.m_aMessages)
        if (message.m_ulLevel == MX_LOG_WARNING)
            EXPECT_NE(message.m_strText.find("Failed to find initial gamestate def"), std::string::npos)
                << message.m_strChannel << ": " << message.m_strText;
    framework->Shutdown();
    delete engine.m_pResources;
}
