// The motion component: moves by velocity on the constraint plane, in the three collision styles, and
// reports world-geometry contacts to its actor.
#include "Geometry/MXTransformSpace.h"
#include "Physics/MXPhysicsInterface.h"
#include "Physics/MXPhysicsProcessBullet.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/MXActorTrigger_WorldGeomContact.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <memory>

namespace
{
constexpr float kFrame = 1.0f / 60.0f;

class tContactLog final : public MXActorReactionHandler
{
public:
    void HandleTrigger(void* payload, MXReflectedDataType* type) override
    {
        ASSERT_EQ(type, MXActorTrigger_WorldGeomContact_Payload::GetReflectedDataType());
        m_aContacts.push_back(*static_cast<MXActorTrigger_WorldGeomContact_Payload*>(payload));
    }
    std::vector<MXActorTrigger_WorldGeomContact_Payload> m_aContacts;
};

// An actor of a transform, a trigger component and a motion component of the given style.
struct tMover
{
    tMover(const MXVector3& position, eMotionStyle style, const MXVector3& velocity)
    {
        m_Transform.m_LocalTransform->m_vPosition = position;
        m_Transform.UpdateTransforms();
        m_pObject3D = new MXActorComponent_Object3D;
        m_pTriggers = new MXActorComponent_Trigger;
        m_pMotion = new MXActorComponent_Motion;
        m_pActor->AddComponent(m_pObject3D);
        m_pActor->AddComponent(m_pTriggers);
        m_pActor->AddComponent(m_pMotion);
        m_pMotion->m_eMotionStyle = style;
        m_pMotion->m_vVelocity = velocity;
        m_pMotion->m_pPositionComponent = m_pObject3D;
        m_pObject3D->Init(nullptr, nullptr, nullptr, &m_Transform);
        m_pTriggers->Init(nullptr, nullptr, nullptr, &m_Transform);
        m_pMotion->Init(nullptr, nullptr, nullptr, &m_Transform);
        m_pTriggers->GetTrigger<MXActorTrigger_WorldGeomContact>()->AddListener(&m_Log);
    }
    const MXVector3& Position() const { return m_pObject3D->m_vPosition; }

    MXProjectData_Core_Raw_MXObjectTransform m_Transform;
    std::unique_ptr<MXActorEntry> m_pActor = std::make_unique<MXActorEntry>();
    MXActorComponent_Object3D* m_pObject3D;
    MXActorComponent_Trigger* m_pTriggers;
    MXActorComponent_Motion* m_pMotion;
    tContactLog m_Log;
};

class Motion : public testing::Test
{
public:
    ~Motion() override
    {
        for (MXPhysicsActor* body : m_apBodies)
            m_Process.GetActorInterface()->RemoveActor(body);
    }
    // A static box of world geometry between the two corners.
    void AddBox(const MXVector3& min, const MXVector3& max)
    {
        auto* box = new MXPhysicsShapeBox;
        box->m_vHalfExtents = (max - min) * 0.5f;
        MXPhysicsActorDescriptor descriptor;
        descriptor.m_iKind = 1;
        descriptor.m_iMovementType = MXPhysicsActorDescriptor::MOVEMENT_STATIC;
        descriptor.m_apShapes.emplace_back(box);
        descriptor.m_vPosition = (min + max) * 0.5f;
        descriptor.m_iGroup = PHYSICSGROUP_WORLDGEOM;
        m_apBodies.push_back(m_Process.GetActorInterface()->CreateActor(descriptor));
    }
    void AddGround() { AddBox({-3000, -3000, -100}, {3000, 3000, 0}); }
    void Frames(tMover& mover, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Process.UpdateWithDelta(kFrame);
            mover.m_pMotion->Update(kFrame);
        }
    }

    std::unique_ptr<MXPhysicsProcessBullet> m_pProcess = std::make_unique<MXPhysicsProcessBullet>();
    MXPhysicsProcessBullet& m_Process = *m_pProcess;
    std::vector<MXPhysicsActor*> m_apBodies;
};
} // namespace

TEST_F(Motion, WithoutCollisionTheActorMovesByVelocityTimesDtOntoThePlane)
{
    struct tCase
    {
        MXVector3 m_vStart;
        MXVector3 m_vVelocity;
        float m_fMaxStep;
        MXVector3 m_vEnd;
    } cases[] = {
        {{0, 0, 0}, {60, 0, 30}, FLT_MAX, {1, 0, 0.5f}},
        {{0, 50, 0}, {0, 0, 0}, FLT_MAX, {0, 0, 0}},  // the mask puts a still actor on y = 0 too
        {{0, 0, 0}, {600, 0, 0}, 4.0f, {4, 0, 0}},    // 10 units cut to the longest step
        {{0, 0, 0}, {0, 600, 0}, FLT_MAX, {0, 0, 0}}, // y is masked away
    };
    for (const tCase& c : cases)
    {
        tMover mover(c.m_vStart, MOTIONSTYLE_NO_COLLISION, c.m_vVelocity);
        mover.m_pMotion->m_fMaxStepLength = c.m_fMaxStep;
        mover.m_pMotion->Update(kFrame);
        EXPECT_NEAR(mover.Position().x, c.m_vEnd.x, 1e-4f);
        EXPECT_NEAR(mover.Position().y, c.m_vEnd.y, 1e-4f);
        EXPECT_NEAR(mover.Position().z, c.m_vEnd.z, 1e-4f);
        EXPECT_EQ(mover.m_pActor->m_vPosition, mover.Position()) << "the actor entry follows";
        EXPECT_EQ(mover.m_pMotion->GetCharacterController(), nullptr);
    }
}

TEST_F(Motion, TinyVelocityComponentsAreZeroedAndASkippedUpdateMovesNothing)
{
    tMover mover({0, 0, 0}, MOTIONSTYLE_NO_COLLISION, {0.0009f, 0, 0.001f});
    mover.m_pMotion->Update(kFrame);
    EXPECT_EQ(mover.m_pMotion->m_vVelocity, MXVector3(0, 0, 0.001f));
    mover.m_pObject3D->m_vPosition = {};

    mover.m_pMotion->m_vVelocity = {60, 0, 0};
    mover.m_pMotion->m_bSkipNextUpdate = true;
    mover.m_pMotion->Update(kFrame);
    EXPECT_EQ(mover.Position().x, 0.0f);
    EXPECT_FALSE(mover.m_pMotion->m_bSkipNextUpdate);
    mover.m_pMotion->Update(kFrame);
    EXPECT_NEAR(mover.Position().x, 1.0f, 1e-4f);
}

// A step up to the controller's step offset (25) is climbed; a higher one blocks at the side and the
// touched face's normal reaches the actor.
TEST_F(Motion, TheControllerClimbsLowStepsAndStopsAtHigherOnes)
{
    struct tCase
    {
        float m_fStep;
        bool m_bClimbs;
    } cases[] = {{10.0f, true}, {20.0f, true}, {40.0f, false}, {60.0f, false}};
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_fStep);
        AddGround();
        AddBox({100, -500, 0}, {1000, 500, c.m_fStep});
        // 10 units a frame: the controller's step-up misses edges met at 3 units a frame or less.
        tMover mover({0, 0, 0}, MOTIONSTYLE_CHARACTER_CONTROLLER, {600, 0, 0});
        ASSERT_NE(mover.m_pMotion->GetCharacterController(), nullptr);
        Frames(mover, 60);
        if (c.m_bClimbs)
        {
            EXPECT_NEAR(mover.Position().x, 600.0f, 10.0f);
            EXPECT_NEAR(mover.Position().z, c.m_fStep, 0.5f);
            EXPECT_TRUE(mover.m_pMotion->m_bOnGround);
        }
        else
        {
            EXPECT_NEAR(mover.Position().x, 100.0f - 25.0f, 1.0f) << "the capsule's radius short of the face";
            EXPECT_NEAR(mover.Position().z, 0.0f, 0.5f);
            // The face that stopped it reached the actor with the move's contact points.
            const auto& contacts = mover.m_Log.m_aContacts;
            EXPECT_TRUE(std::any_of(contacts.begin(), contacts.end(),
                                    [](const MXActorTrigger_WorldGeomContact_Payload& contact)
                                    {
                                        return !contact.m_bRaycastContact &&
                                               contact.m_Hit.m_vNormal.x < -0.999f &&
                                               !contact.m_aContactPoints.empty();
                                    }));
        }
        EXPECT_EQ(mover.Position().y, 0.0f);
        for (MXPhysicsActor* body : m_apBodies)
            m_Process.GetActorInterface()->RemoveActor(body);
        m_apBodies.clear();
    }
}

// A wall taller than the capsule is seen by the head-high ray: the actor stops 100 short of it, and a
// jump against it while on the ground does not rise.
TEST_F(Motion, TheControllerStopsShortOfATallWallAndCannotJumpUpIt)
{
    AddGround();
    AddBox({150, -500, 0}, {300, 500, 400});
    tMover mover({0, 0, 0}, MOTIONSTYLE_CHARACTER_CONTROLLER, {200, 0, 0});
    Frames(mover, 60);
    EXPECT_NEAR(mover.Position().x, 50.0f, 4.0f);
    EXPECT_TRUE(mover.m_pMotion->m_bOnGround);

    mover.m_pMotion->m_vVelocity = {200, 0, 300};
    Frames(mover, 1);
    EXPECT_NEAR(mover.Position().z, 0.0f, 1e-3f);
}

// Long frames (an eighth of a second) running and jumping at a thin wall far taller than a jump, as a slow
// frame of a hero's run meets a level's end wall: the actor neither passes the wall nor rises up its face.
// A step long enough for the head-high ray along it to reach the face took the face's height as ground.
TEST_F(Motion, AtLongFramesTheControllerNeitherClimbsNorPassesAThinTallWall)
{
    constexpr float kLongFrame = 1.0f / 8.0f;
    AddGround();
    AddBox({400, -300, 0}, {450, 300, 1000});
    for (const float speed : {600.0f, 1000.0f, 2500.0f})
    {
        SCOPED_TRACE(speed);
        tMover mover({0, 0, 0}, MOTIONSTYLE_CHARACTER_CONTROLLER, {speed, 0, 0});
        float farthest = 0.0f;
        float highest = 0.0f;
        for (int frame = 0; frame < 48; ++frame)
        {
            MXVector3& velocity = mover.m_pMotion->m_vVelocity;
            // Game code's jump every second while on the ground, and its gravity.
            velocity.z =
                frame % 8 == 0 && mover.m_pMotion->m_bOnGround ? 900.0f : velocity.z - 2000.0f * kLongFrame;
            m_Process.UpdateWithDelta(kLongFrame);
            mover.m_pMotion->Update(kLongFrame);
            farthest = std::max(farthest, mover.Position().x);
            highest = std::max(highest, mover.Position().z);
            velocity.x = speed;
        }
        EXPECT_LT(farthest, 400.0f - 25.0f + 1.0f) << "never past the face, less the capsule's radius";
        EXPECT_GT(farthest, 250.0f) << "it came up to the wall";
        EXPECT_LT(highest, 300.0f) << "no higher than a jump";
    }
}

TEST_F(Motion, TheRaycastControllerKeepsTenAboveTheGroundAndStopsAtWalls)
{
    AddGround();
    AddBox({20, -500, 0}, {300, 500, 400});
    tMover mover({-200, 0, 50}, MOTIONSTYLE_RAYCAST_CONTROLLER, {600, 0, 0});
    Frames(mover, 1);
    EXPECT_NEAR(mover.Position().x, -190.0f, 1e-3f);
    EXPECT_NEAR(mover.Position().z, 10.0f, 0.05f);
    EXPECT_TRUE(mover.m_pMotion->m_bOnGround);
    EXPECT_TRUE(mover.m_Log.m_aContacts.empty());

    mover.m_pObject3D->m_vPosition = {0, 0, 10};
    mover.m_pMotion->m_vVelocity = {3000, 0, 0};
    Frames(mover, 1);
    EXPECT_EQ(mover.m_pMotion->m_vVelocity, MXVector3(0, 0, 0));
    EXPECT_LT(mover.Position().x, 20.0f);
    EXPECT_GT(mover.Position().x, 5.0f);
    EXPECT_NEAR(mover.Position().z, 10.0f, 0.05f);
    ASSERT_EQ(mover.m_Log.m_aContacts.size(), 1u);
    EXPECT_TRUE(mover.m_Log.m_aContacts[0].m_bRaycastContact);
    EXPECT_NEAR(mover.m_Log.m_aContacts[0].m_Hit.m_vNormal.x, -1.0f, 1e-3f);
    EXPECT_EQ(mover.m_Log.m_aContacts[0].m_vMovement, MXVector3(0, 0, 0));
}

// With snap and ground following off, as a falling mob has them, the step still stops at the ground it
// crosses: a long frame of a fast fall lands on the floor's top instead of inside the floor.
TEST_F(Motion, TheRaycastControllerWithoutSnapOrFollowLandsOnTheGroundItFallsThrough)
{
    AddGround();
    struct tCase
    {
        float m_fStartZ;
        float m_fVelocityZ;
        float m_fDt;
        float m_fEndZ;
        bool m_bOnGround;
    } cases[] = {
        {53.8f, -2222.0f, 1.0f / 15.0f, 10.0f, true},   // 148 units down: through the top, into the floor
        {35.0f, -1200.0f, 1.0f / 30.0f, 10.0f, true},   // ends 5 below the top
        {300.0f, -600.0f, 1.0f / 30.0f, 280.0f, false}, // still high in the air
        {60.0f, -900.0f, 1.0f / 30.0f, 30.0f, true},    // close above: ground seen, not reached yet
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_fStartZ);
        tMover mover({500, 0, c.m_fStartZ}, MOTIONSTYLE_RAYCAST_CONTROLLER, {-100, 0, c.m_fVelocityZ});
        mover.m_pMotion->m_bRaycastControllerSnapToGround = false;
        mover.m_pMotion->m_bRaycastControllerFollowGround = false;
        m_Process.UpdateWithDelta(kFrame);
        mover.m_pMotion->Update(c.m_fDt);
        EXPECT_NEAR(mover.Position().z, c.m_fEndZ, 0.05f);
        EXPECT_NEAR(mover.Position().x, 500.0f - 100.0f * c.m_fDt, 1e-3f);
        EXPECT_EQ(mover.m_pMotion->m_bOnGround, c.m_bOnGround);
    }
}

TEST_F(Motion, SweepDistanceStopsAtTheFirstHitAndTakesDtZeroAsOne)
{
    AddBox({60, -500, 0}, {300, 500, 400});
    tMover mover({0, 0, 0}, MOTIONSTYLE_NO_COLLISION, {100, 0, 0});
    m_Process.UpdateWithDelta(kFrame);
    const MXAABB box({-10, -10, 0}, {10, 10, 50});
    EXPECT_NEAR(mover.m_pMotion->SweepDistance(box, 0.0f, false, 10.0f), 50.0f, 1.0f);
    EXPECT_NEAR(mover.m_pMotion->SweepDistance(box, 0.2f, false, 10.0f), 20.0f, 1e-3f) << "nothing within 20";
    mover.m_pMotion->m_vVelocity = {};
    EXPECT_EQ(mover.m_pMotion->SweepDistance(box, 1.0f, false, 10.0f), 0.0f);
}

// The program ends physics before the world: the controller is let go of with its component.
TEST_F(Motion, AControllerOutlivingThePhysicsProcessIsFreedWithItsComponent)
{
    auto mover =
        std::make_unique<tMover>(MXVector3{0, 0, 0}, MOTIONSTYLE_CHARACTER_CONTROLLER, MXVector3{100, 0, 0});
    ASSERT_NE(mover->m_pMotion->GetCharacterController(), nullptr);
    m_pProcess.reset();
    mover->m_pMotion->Update(kFrame);
    mover.reset();
}
