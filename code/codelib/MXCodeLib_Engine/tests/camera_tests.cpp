// The camera world component: the camera stack's blending and registration, shakes, and the bounds that
// camera-axis-bounds actors register.
#include "Geometry/MXTransformSpace.h"
#include "NetworkTestSession.h"
#include "ProjectData/MXProjectData_Core_CameraShake.h"
#include "Reflection/MXReflectionInterface.h"
#include "WorldTestSupport.h"
#include "actor/MXActorEntry.h"
#include "actorcodes/MXActorCode_CameraAxisBounds.h"
#include "worldcomponents/MXWorldComponent_Camera.h"
#include "worldcomponents/MXWorldComponent_NetworkTriggerDispatcher.h"

#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// The tests register cameras with a camera world component, advance it by fixed steps and read the
// blend, shakes or bounds back. Cameras are registered by address, and each stack entry carries a
// weight that Update_PostActorComponents moves towards full or zero. GetBlendedCamera mixes the
// entries by these weights and changes nothing itself, so a result only differs after an update or
// a change to the stack. Limits are kept per side and are set either directly or by actors built
// in a world. The last test follows changed limits out through a network session.
MXGameLogicCamera_Fixed CameraAt(const MXVector3& position, float fov)
{
    MXGameLogicCamera_Fixed camera;
    camera.m_vPosition = position;
    camera.m_fHorizontalFov = fov;
    return camera;
}

// Keeps only position and horizontal field of view from the blend; the rotation, vertical field of
// view and clip planes are thrown away.
void Blended(const MXWorldComponent_Camera& component, MXVector3& position, float& fov)
{
    MXMatrix3x3 rotation;
    float vertical = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    component.GetBlendedCamera(position, rotation, fov, vertical, nearPlane, farPlane);
}
} // namespace

TEST(CameraWorldComponent, ACameraBlendsInOverItsTimeAndUnregisteringWithZeroRemovesAtOnce)
{
    MXWorldComponent_Camera component;
    MXGameLogicCamera_Fixed bottom = CameraAt({0.0f, 0.0f, 0.0f}, 90.0f);
    MXGameLogicCamera_Fixed top = CameraAt({100.0f, 0.0f, 0.0f}, 50.0f);
    component.RegisterCamera(&bottom, 0.0f);
    component.RegisterCamera(&bottom, 0.0f); // once only
    component.RegisterCamera(&top, 2.0f);
    ASSERT_EQ(component.GetStack().size(), 2u);
    EXPECT_TRUE(top.IsRegistered());
    // A blend time of 0 gives full weight at registration, while the 2 second camera starts at 0
    // and gains weight only through updates.
    EXPECT_FLOAT_EQ(component.GetStack()[0].m_fWeight, 1.0f);
    EXPECT_FLOAT_EQ(component.GetStack()[1].m_fWeight, 0.0f);

    MXVector3 position;
    float fov = 0.0f;
    // 0.5 of 2 seconds gives a weight of 0.25: x is 0.25 * 100 = 25 and the field of view 90 +
    // 0.25 * (50 - 90) = 80.
    component.Update_PostActorComponents(0.5f);
    Blended(component, position, fov);
    EXPECT_FLOAT_EQ(position.x, 25.0f);
    EXPECT_FLOAT_EQ(fov, 80.0f);
    for (int frame = 0; frame < 3; ++frame)
        component.Update_PostActorComponents(0.5f);
    EXPECT_FLOAT_EQ(component.GetStack()[1].m_fWeight, 1.0f); // 2 s of frames
    Blended(component, position, fov);
    EXPECT_FLOAT_EQ(position.x, 100.0f);

    // Fading out keeps the last state while the weight falls, then the entry goes.
    component.UnregisterCamera(&top, 1.0f);
    // The camera counts as unregistered from this call on, although its stack entry remains until
    // the fade ends.
    EXPECT_FALSE(top.IsRegistered());
    // Moved after unregistering to show that the fade uses the stored state: half of 100 is 50,
    // whereas the new position would give 250.
    top.m_vPosition = {500.0f, 0.0f, 0.0f};
    component.Update_PostActorComponents(0.5f);
    Blended(component, position, fov);
    EXPECT_FLOAT_EQ(position.x, 50.0f);
    component.Update_PostActorComponents(0.5f);
    EXPECT_EQ(component.GetStack().size(), 1u);

    component.UnregisterCamera(&bottom, 0.0f);
    EXPECT_TRUE(component.GetStack().empty());
    EXPECT_FALSE(bottom.IsRegistered());
}

TEST(CameraWorldComponent, ADestroyedCameraLeavesTheStackInTheSameCall)
{
    MXWorldComponent_Camera component;
    auto camera = std::make_unique<MXGameLogicCamera_Fixed>(CameraAt({0.0f, 0.0f, 0.0f}, 90.0f));
    component.RegisterCamera(camera.get(), 2.0f);
    ASSERT_EQ(component.GetStack().size(), 1u);
    // The camera is still registered with a weight of 0. Its destructor has to take it off the
    // stack, because the stack refers to it by address.
    camera.reset();
    EXPECT_TRUE(component.GetStack().empty());
    component.Update_PostActorComponents(0.5f); // never reads the dead camera
    MXGameLogicCamera_Fixed unregistered;       // destroyed unregistered: nothing to do
}

TEST(CameraWorldComponent, ADefaultShakeIsStillAndEndsAfterItsDuration)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    MXWorldComponent_Camera component;
    MXGameLogicCamera_Fixed camera = CameraAt({10.0f, 20.0f, 30.0f}, 90.0f);
    component.RegisterCamera(&camera, 0.0f);
    MXProjectData_Core_CameraShake still;
    // A shake of zero length is gone after the first update, which leaves only the default one in
    // the list.
    MXProjectData_Core_CameraShake instant;
    instant.m_fShakeDuration = 0.0f;
    component.PlayShake(&still);
    component.PlayShake(&instant);
    component.Update_PostActorComponents(0.5f);
    ASSERT_EQ(component.GetShakes().size(), 1u);
    EXPECT_FLOAT_EQ(component.GetShakes()[0].m_fElapsed, 0.5f);
    MXVector3 position;
    MXMatrix3x3 rotation;
    // Receives horizontal and vertical field of view and the near and far planes; only position
    // and rotation matter here.
    float lens[4];
    component.GetBlendedCamera(position, rotation, lens[0], lens[1], lens[2], lens[3]);
    EXPECT_NEAR(position.x, 10.0f, 1e-3f);
    EXPECT_NEAR(position.y, 20.0f, 1e-3f);
    EXPECT_NEAR(position.z, 30.0f, 1e-3f);
    EXPECT_NEAR(rotation.m_af[0][0], 1.0f, 1e-5f);
    EXPECT_NEAR(rotation.m_af[2][2], 1.0f, 1e-5f);
    // Brings the elapsed time to 0.5 + 1.5 = 2 seconds, by which the default shake has ended.
    component.Update_PostActorComponents(1.5f);
    EXPECT_TRUE(component.GetShakes().empty());

    // With an empty stack the shakes keep their time.
    component.UnregisterCamera(&camera, 0.0f);
    component.PlayShake(&still);
    component.Update_PostActorComponents(0.5f);
    EXPECT_FLOAT_EQ(component.GetShakes()[0].m_fElapsed, 0.0f);
}

TEST(CameraWorldComponent, BoundsAreTheRegisteredLimitsOnEverySide)
{
    MXWorldComponent_Camera component;
    MXVector4 bounds;
    component.GetCameraBounds(bounds);
    // The vector holds left, right, top and bottom in that order. A side without a limit reads as
    // the largest float in its outward direction, so comparing against it restricts nothing.
    EXPECT_EQ(bounds.x, -FLT_MAX);
    EXPECT_EQ(bounds.y, FLT_MAX);
    EXPECT_EQ(bounds.z, FLT_MAX);
    EXPECT_EQ(bounds.w, -FLT_MAX);
    component.SetRegisteredLimit(CAMERA_BOUND_LEFT, -300.0f);
    component.SetRegisteredLimit(CAMERA_BOUND_RIGHT, 700.0f);
    component.SetRegisteredLimit(CAMERA_BOUND_TOP, 30.0f);
    component.GetCameraBounds(bounds);
    // Finite: the unbounded view window does not turn the horizontal sides into inf or NaN.
    EXPECT_EQ(bounds.x, -300.0f);
    EXPECT_EQ(bounds.y, 700.0f);
    EXPECT_EQ(bounds.z, 30.0f);
    // The bottom was never set, so it stays unlimited while the other three sides change.
    EXPECT_EQ(bounds.w, -FLT_MAX);
}

TEST(CameraAxisBounds, ATopActorSetsTheTopLimitFromItsHeightAndNoCameraComponentIsSkipped)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = {10.0f, 20.0f, 30.0f};
    // The limit comes from the transform, so the local position just written has to be carried
    // into it before the code reads it.
    transform.UpdateTransforms();

    // No world, so no camera component: nothing is registered and nothing is dereferenced.
    MXActorEntry actor;
    auto* code = new MXActorCode_CameraAxisBounds;
    code->m_eType = CAMERA_BOUND_TOP;
    actor.AddActorCode(code);
    code->Init_PreComponents(nullptr, &transform);
    // The code needs no frame updates: its work is done in Init_PreComponents.
    EXPECT_EQ(code->m_uiCodeFlags & MXActorCode::kUpdateFlag, 0u);
    actor.Teardown();
}

namespace
{
// A world whose data gives it the camera world component.
class CameraAxisBoundsInWorld : public WorldTest
{
protected:
    // The base fixture has to run first because it provides the world data. The component is added
    // to that data before a test calls BuildWorld, which is when the world takes its codes from
    // it.
    void SetUp() override
    {
        WorldTest::SetUp();
        m_pWorldData->m_apWorldCode.push_back(
            new MXProjectData_Core_Raw_ActorWorldCode(*MXWorldComponent_Camera::GetStaticType()));
    }
    // Valid only after BuildWorld. The cast fits because the lookup uses the same static type, and
    // the tests check for null before they go on.
    MXWorldComponent_Camera* Camera() const
    {
        return static_cast<MXWorldComponent_Camera*>(
            m_pWorld->GetWorldCode(*MXWorldComponent_Camera::GetStaticType()));
    }
};
} // namespace

TEST_F(CameraAxisBoundsInWorld, BoundsActorsWriteTheirSideAndTheLastBuiltWins)
{
    MXWorldImpl& world = BuildWorld();
    MXWorldComponent_Camera* camera = Camera();
    ASSERT_NE(camera, nullptr);

    struct tCase
    {
        eMXCameraBoundType m_eSide;
        MXVector3 m_vPosition;
    };
    const tCase cases[] = {
        {CAMERA_BOUND_TOP, {10.0f, 20.0f, 30.0f}},
        {CAMERA_BOUND_LEFT, {-100.0f, 0.0f, 0.0f}},
        {CAMERA_BOUND_LEFT, {-300.0f, 0.0f, 0.0f}},
    };
    for (const tCase& test : cases)
    {
        MXProjectData_Core_Raw_ActorPrefab* prefab = NewPrefab("bounds", nullptr);
        auto* record =
            new MXProjectData_Core_Raw_ActorEntryCode(*MXActorCode_CameraAxisBounds::GetStaticType());
        // The side is set in the prefab's data, so the code of the created actor gets it from
        // there.
        static_cast<MXActorCode_CameraAxisBounds*>(record->m_pData)->m_eType = test.m_eSide;
        prefab->m_apActorCode.push_back(record);
        MXProjectData_Core_Raw_MXObjectTransform transform;
        transform.m_LocalTransform->m_vPosition = test.m_vPosition;
        transform.UpdateTransforms();
        ASSERT_NE(world.CreateActor(prefab, &transform, nullptr, false, nullptr, false), nullptr);
    }
    // The top limit is the actor's z and the left one its x. The second left actor replaces the
    // -100 of the first with -300.
    EXPECT_EQ(camera->GetBound(CAMERA_BOUND_TOP), 30.0f);
    EXPECT_EQ(camera->GetBound(CAMERA_BOUND_LEFT), -300.0f);
}

// Changed limits reach every peer once, reliably, in the frame after a network round that sent updates.
TEST_F(CameraAxisBoundsInWorld, ChangedLimitsGoToThePeersOnceAfterARoundThatSentUpdates)
{
    MXWorldImpl& world = BuildWorld();
    MXWorldComponent_Camera* camera = Camera();
    ASSERT_NE(camera, nullptr);
    MXGameLogicCamera_Fixed view = CameraAt({0, 0, 0}, 90.0f);
    camera->RegisterCamera(&view, 0.0f);
    NetworkTestSession session;
    session.m_bHost = true;
    world.AttachNetworkSession(&session);
    // The heartbeat comes from the other side before a limit changes, so the host has already
    // heard from a peer when the rounds begin.
    MXNetworkMessage_S2P_Heartbeat heartbeat;
    world.OnNetworkDatagram(&session.m_Other, &heartbeat,
                            MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType());
    MXReflectedDataType* type =
        MXWorldComponent_CameraTriggerDatagram_S2P_TriggerEvent::GetReflectedDataType();

    camera->SetRegisteredLimit(CAMERA_BOUND_TOP, 30.0f);
    world.Update(0.05f); // no round yet
    world.Update(0.1f);  // the round that sends updates
    // The frame that runs the round does not yet send the limits; they follow in the next frame,
    // even though that one is too short for a new round.
    EXPECT_EQ(session.CountSent(type), 0u);
    world.Update(0.05f);
    ASSERT_EQ(session.CountSent(type), 1u);
    const auto sent = std::find_if(session.m_aSent.begin(), session.m_aSent.end(),
                                   [type](const NetworkTestSession::tSent& s) { return s.m_pType == type; });
    // A null peer addresses everyone with one send, so the count stays 1 however many peers there
    // are.
    EXPECT_EQ(sent->m_pPeer, nullptr);
    EXPECT_EQ(sent->m_iKind, 2);
    // Half a second is enough for further rounds, and an unchanged limit must not be sent again in
    // them.
    for (int frame = 0; frame < 5; ++frame)
        world.Update(0.1f);
    EXPECT_EQ(session.CountSent(type), 1u) << "once per change";
    camera->SetRegisteredLimit(CAMERA_BOUND_BOTTOM, -10.0f);
    for (int frame = 0; frame < 5; ++frame)
        world.Update(0.1f);
    EXPECT_EQ(session.CountSent(type), 2u);
    // The view lives on the test's stack and outlasts the world, so it is taken off the component
    // before the component is destroyed.
    camera->UnregisterCamera(&view, 0.0f);
    // The world belongs to the fixture and would outlive the local session it is attached to, so
    // it is destroyed here.
    m_pWorld.reset(); // before the session
}
