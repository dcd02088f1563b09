#include "PhysicsTestSupport.h"

#include <cmath>

namespace
{
constexpr uint32_t kWalkMask = (1u << PHYSICSGROUP_WORLDGEOM) |
                               (1u << PHYSICSGROUP_WORLDGEOM_CHARACTER_BLOCKER) |
                               (1u << PHYSICSGROUP_ACTOR_SHAPES) | (1u << PHYSICSGROUP_DYNAMIC);

MXVector3 Foot(MXPhysicsCharacterController* controller)
{
    MXVector3 foot;
    controller->GetFootPosition(foot);
    return foot;
}

// One game frame: walk by the step, with 980 cm/s^2 of fall per frame folded into a small downward part.
uint32_t Walk(MXPhysicsCharacterController* controller, const MXVector3& step, uint32_t mask = kWalkMask)
{
    return controller->Move(Foot(controller) + step + MXVector3(0, 0, -2.0f), true, 0, mask, true);
}
} // namespace

TEST_F(PhysicsTest, ControllerDescriptionIsChecked)
{
    MXTestLog log;
    MXPhysicsCharacterControllerDescriptor descriptor;
    descriptor.m_vPosition = {0, 0, 100};
    MXPhysicsCharacterController* controller = Actors().CreateCharacterController(descriptor);
    ASSERT_NE(controller, nullptr);
    m_apControllers.push_back(controller);
    EXPECT_NEAR(Foot(controller).z, 100.0f - 50.0f - 25.0f - 0.15f, 1e-3f);
    EXPECT_EQ(controller->GetRefCount(), 1);
    EXPECT_EQ(controller->GetGroundGroup(), PHYSICSGROUP_NOCOLLISION);
    MXVector3 normal;
    bool flag = true;
    EXPECT_TRUE(controller->GetLastContactNormal(normal, flag));
    EXPECT_EQ(normal, MXVector3(0, 0, 1));
    EXPECT_FALSE(flag);

    struct tCase
    {
        float MXPhysicsCharacterControllerDescriptor::*m_pField;
        float m_fValue;
    };
    for (const tCase& c : {tCase{&MXPhysicsCharacterControllerDescriptor::m_fStepOffset, 200.0f},
                           tCase{&MXPhysicsCharacterControllerDescriptor::m_fRadius, 0.0f},
                           tCase{&MXPhysicsCharacterControllerDescriptor::m_fHalfHeight, -1.0f},
                           tCase{&MXPhysicsCharacterControllerDescriptor::m_fContactOffset, 0.0f},
                           tCase{&MXPhysicsCharacterControllerDescriptor::m_fRadius, std::nanf("")}})
    {
        MXPhysicsCharacterControllerDescriptor bad;
        bad.*c.m_pField = c.m_fValue;
        EXPECT_EQ(Actors().CreateCharacterController(bad), nullptr);
    }
    EXPECT_EQ(
        log.Count(
            "Failed to create character controller - have a programmer check the 'desc.isValid()' call"),
        5);

    controller->AddRef();
    EXPECT_FATAL(Actors().RemoveCharacterController(controller),
                 "Tried to remove physics character controller, but controller still had 2 references!");
    controller->Release();
}

TEST_F(PhysicsTest, ControllerStandsWalksAndMeetsWalls)
{
    AddFloor();
    AddBox({300, 0, 100}, {20, 500, 100}, MXPhysicsActorDescriptor::MOVEMENT_STATIC, PHYSICSGROUP_WORLDGEOM);
    MXPhysicsCharacterController* controller = AddController({0, 0, 1});
    EXPECT_EQ(Walk(controller, {0, 0, 0}), PHYSICS_CONTROLLER_COLLISION_DOWN);
    EXPECT_EQ(controller->GetGroundState(), 2);
    EXPECT_EQ(controller->GetGroundGroup(), PHYSICSGROUP_WORLDGEOM);
    EXPECT_NEAR(Foot(controller).z, 0.0f, 0.1f);

    // A teleport returns 0 and keeps the ground state of the last move.
    EXPECT_EQ(controller->Move({0, 0, 0.5f}, false, 0, kWalkMask, true), 0u);
    EXPECT_EQ(controller->GetGroundState(), 2);

    uint32_t flags = 0;
    for (int i = 0; i < 60 && !(flags & PHYSICS_CONTROLLER_COLLISION_SIDES); ++i)
        flags = Walk(controller, {10, 0, 0});
    EXPECT_EQ(flags, PHYSICS_CONTROLLER_COLLISION_SIDES | PHYSICS_CONTROLLER_COLLISION_DOWN);
    EXPECT_NEAR(Foot(controller).x, 280.0f - 25.0f, 0.5f);
    std::vector<tPhysicsControllerContact> contacts;
    controller->GetContacts(contacts);
    bool wall = false;
    for (const tPhysicsControllerContact& contact : contacts)
        wall |= std::fabs(contact.m_vNormal.x + 1.0f) < 1e-3f;
    EXPECT_TRUE(wall);

    // Sliding along the wall keeps the sideways part of the move.
    const float y = Foot(controller).y;
    Walk(controller, {10, 10, 0});
    EXPECT_NEAR(Foot(controller).y, y + 10.0f, 0.5f);
    EXPECT_NEAR(Foot(controller).x, 255.0f, 0.5f);

    // Without the floor in the mask it falls.
    Walk(controller, {0, 0, -20}, 1u << PHYSICSGROUP_DYNAMIC);
    EXPECT_LT(Foot(controller).z, -10.0f);
    EXPECT_EQ(controller->GetGroundState(), 0);
    EXPECT_EQ(controller->GetGroundGroup(), PHYSICSGROUP_NOCOLLISION);
}

// Riding platforms needs the body under the hero: the floor box, the kinematic platform, then nothing once
// the platform is gone (a removed body must not be reported, even before the next move).
TEST_F(PhysicsTest, ControllerReportsTheBodyItStandsOnUntilThatBodyIsRemoved)
{
    MXPhysicsActor* floor = AddFloor();
    MXPhysicsCharacterController* controller = AddController({0, 0, 1});
    Walk(controller, {0, 0, 0});
    EXPECT_EQ(controller->GetGroundActor(), floor);

    MXPhysicsActor* platform = AddBox({400, 0, 195}, {100, 100, 5},
                                      MXPhysicsActorDescriptor::MOVEMENT_KINEMATIC, PHYSICSGROUP_WORLDGEOM);
    controller->Move({400, 0, 210}, false, 0, kWalkMask, true);
    for (int i = 0; i < 10; ++i)
        Walk(controller, {0, 0, -2});
    EXPECT_NEAR(Foot(controller).z, 200.0f, 0.5f);
    EXPECT_EQ(controller->GetGroundActor(), platform);
    ASSERT_NE(platform->GetDescriptor(), nullptr);

    Remove(platform);
    EXPECT_EQ(controller->GetGroundActor(), nullptr);
    // In the air nothing is under it.
    Walk(controller, {0, 0, 40});
    EXPECT_EQ(controller->GetGroundActor(), nullptr);
}

// A kinematic platform is moved by setting its place, which pushes nothing: the controller standing on it
// is carried by its whole displacement before its own move, up or down, a little each frame or far in one
// go; from a frame in the air above it, one rising under it lifts it; a teleport away ends the ride.
TEST_F(PhysicsTest, ControllerRidesAKinematicPlatformUpAndDown)
{
    MXPhysicsActor* platform = AddBox({0, 0, 195}, {100, 100, 5},
                                      MXPhysicsActorDescriptor::MOVEMENT_KINEMATIC, PHYSICSGROUP_WORLDGEOM);
    MXPhysicsCharacterController* controller = AddController({0, 0, 210});
    for (int i = 0; i < 10; ++i)
        Walk(controller, {0, 0, -2});
    ASSERT_EQ(controller->GetGroundActor(), platform);
    for (const MXVector3& step :
         {MXVector3(0, 0, 3.5f), MXVector3(0, 0, 3.5f), MXVector3(0, 0, 40.0f), MXVector3(0, 0, 0),
          MXVector3(0, 0, -3.5f), MXVector3(0, 0, -40.0f), MXVector3(30.0f, 0, -20.0f)})
    {
        MXVector3 at;
        MXQuaternion turn;
        platform->GetPhysicsTransform(at, turn);
        const MXVector3 foot = Foot(controller);
        platform->SetPhysicsTransform(at + step, turn, false);
        Walk(controller, {0, 0, 0});
        EXPECT_NEAR(Foot(controller).z, at.z + step.z + 5.0f, 0.5f) << step.x << ", " << step.z;
        EXPECT_NEAR(Foot(controller).x, foot.x + step.x, 0.5f) << step.x << ", " << step.z;
        EXPECT_EQ(controller->GetGroundActor(), platform) << step.x << ", " << step.z;
        // Standing still, the idle probe rides too and leaves the capsule on top.
        platform->SetPhysicsTransform(at + step + MXVector3(0, 0, 2.0f), turn, false);
        controller->ProbeGround();
        EXPECT_NEAR(Foot(controller).z, at.z + step.z + 7.0f, 0.5f) << step.x << ", " << step.z;
    }

    // Jumped 10 above it, then it rises 20: lifted onto it.
    MXVector3 at;
    MXQuaternion turn;
    platform->GetPhysicsTransform(at, turn);
    Walk(controller, {0, 0, 12});
    EXPECT_EQ(controller->GetGroundActor(), nullptr);
    platform->SetPhysicsTransform(at + MXVector3(0, 0, 20), turn, false);
    Walk(controller, {0, 0, 0});
    EXPECT_NEAR(Foot(controller).z, at.z + 25.0f, 0.5f);

    controller->Move({600, 0, 300}, false, 0, kWalkMask, true);
    platform->GetPhysicsTransform(at, turn);
    platform->SetPhysicsTransform(at + MXVector3(0, 0, 50), turn, false);
    Walk(controller, {0, 0, 0});
    EXPECT_NEAR(Foot(controller).z, 298.0f, 0.5f) << "no longer on it";
}

// Not riding it yet (set down on it, or landing on it), a kinematic slab that rises past the feet in one
// step lifts the capsule onto its top when it is under the capsule's axis and its top below the capsule's
// centre; one beside the axis, or one that rose past the centre, does not.
TEST_F(PhysicsTest, ControllerIsLiftedOutOfAKinematicBodyThatRoseUnderItsAxis)
{
    struct tCase
    {
        const char* m_szName;
        float m_fX;    // the slab's centre; half width 100
        float m_fRise; // from its top at the feet
        bool m_bLifted;
    };
    for (const tCase& c :
         {tCase{"under the axis, past a 10 thick slab", 0.0f, 30.0f, true},
          tCase{"under the axis, to just below the centre", 0.0f, 70.0f, true},
          tCase{"beside the axis", 115.0f, 30.0f, false}, tCase{"past the centre", 0.0f, 90.0f, false}})
    {
        TearDown();
        SetUp();
        AddFloor();
        MXPhysicsActor* slab = AddBox({c.m_fX, 0, 95}, {100, 100, 5},
                                      MXPhysicsActorDescriptor::MOVEMENT_KINEMATIC, PHYSICSGROUP_WORLDGEOM);
        MXPhysicsCharacterController* controller = AddController({0, 0, 100.2f});
        MXVector3 at;
        MXQuaternion turn;
        slab->GetPhysicsTransform(at, turn);
        slab->SetPhysicsTransform(at + MXVector3(0, 0, c.m_fRise), turn, false);
        Walk(controller, {0, 0, 0});
        if (c.m_bLifted)
        {
            EXPECT_NEAR(Foot(controller).z, 100.0f + c.m_fRise, 0.5f) << c.m_szName;
            EXPECT_EQ(controller->GetGroundActor(), slab) << c.m_szName;
        }
        else
            EXPECT_LT(Foot(controller).z, 101.0f) << c.m_szName << ": not raised";
    }
}

TEST_F(PhysicsTest, ControllerClimbsStepsUpToItsOffset)
{
    struct tCase
    {
        float m_fStep;
        bool m_bClimbed;
    };
    for (const tCase& c : {tCase{20.0f, true}, tCase{30.0f, false}, tCase{5.0f, true}})
    {
        TearDown();
        SetUp();
        AddFloor();
        AddBox({300, 0, c.m_fStep / 2}, {100, 500, c.m_fStep / 2}, MXPhysicsActorDescriptor::MOVEMENT_STATIC,
               0);
        MXPhysicsCharacterController* controller = AddController({0, 0, 0});
        for (int i = 0; i < 35; ++i)
            Walk(controller, {10, 0, 0});
        const MXVector3 foot = Foot(controller);
        if (c.m_bClimbed)
        {
            EXPECT_GT(foot.x, 300.0f) << c.m_fStep;
            EXPECT_NEAR(foot.z, c.m_fStep, 0.5f) << c.m_fStep;
            EXPECT_EQ(controller->GetGroundState(), 2);
        }
        else
        {
            EXPECT_NEAR(foot.x, 200.0f - 25.0f, 0.5f) << c.m_fStep;
            EXPECT_NEAR(foot.z, 0.0f, 0.5f) << c.m_fStep;
        }
    }
}

TEST_F(PhysicsTest, ControllerSlidesOnSteepSlopesAndWalksGentleOnes)
{
    struct tCase
    {
        float m_fDegrees;
        bool m_bSlides;
    };
    for (const tCase& c : {tCase{70.0f, true}, tCase{30.0f, false}})
    {
        TearDown();
        SetUp();
        // A ramp rising along +x, its surface through the origin.
        const float angle = c.m_fDegrees * 0.017453292f;
        const MXQuaternion tilt(0, -std::sin(angle / 2), 0, std::cos(angle / 2));
        AddBox({std::sin(angle) * 100.0f, 0, -std::cos(angle) * 100.0f}, {1000, 1000, 100},
               MXPhysicsActorDescriptor::MOVEMENT_STATIC, 0, nullptr, tilt);
        MXPhysicsCharacterController* controller = AddController({0, 0, 150});
        // Standing still: fall onto the slope, then keep pressing down.
        for (int i = 0; i < 30; ++i)
            Walk(controller, {0, 0, -10});
        const MXVector3 settled = Foot(controller);
        for (int i = 0; i < 10; ++i)
            Walk(controller, {0, 0, -10});
        const MXVector3 later = Foot(controller);
        if (c.m_bSlides)
        {
            EXPECT_LT(later.x, settled.x - 5.0f) << "slides downhill";
            EXPECT_LT(later.z, settled.z - 5.0f);
            EXPECT_EQ(controller->GetGroundState(), 0);
        }
        else
        {
            EXPECT_NEAR(later.x, settled.x, 0.5f);
            EXPECT_NEAR(later.z, settled.z, 0.5f);
            EXPECT_EQ(controller->GetGroundState(), 2);
            // Walking up the gentle ramp.
            for (int i = 0; i < 10; ++i)
                Walk(controller, {10, 0, 0});
            EXPECT_NEAR(Foot(controller).x, later.x + 100.0f, 1.0f);
            EXPECT_GT(Foot(controller).z, later.z + 50.0f);
        }
    }
}

TEST_F(PhysicsTest, PermeablePlatformsPassFromBelowAndHoldFromAbove)
{
    AddFloor();
    MXPhysicsActor* platform =
        AddBox({0, 0, 305}, {200, 200, 5}, MXPhysicsActorDescriptor::MOVEMENT_STATIC, PHYSICSGROUP_PERMEABLE);
    MXPhysicsCharacterController* controller = AddController({0, 0, 0});
    // A slow rise is blocked; a fast one passes.
    EXPECT_EQ(controller->Move(Foot(controller) + MXVector3(0, 0, 4), true, 0, kWalkMask, true) &
                  PHYSICS_CONTROLLER_COLLISION_UP,
              0u);
    controller->Move({0, 0, 300 - 150.15f - 3}, false, 0, kWalkMask, true); // head just under the platform
    EXPECT_NE(controller->Move(Foot(controller) + MXVector3(0, 0, 4), true, 0, kWalkMask, true) &
                  PHYSICS_CONTROLLER_COLLISION_UP,
              0u);
    for (int i = 0; i < 40; ++i)
        controller->Move(Foot(controller) + MXVector3(0, 0, 6), true, 0, kWalkMask, true);
    EXPECT_GT(Foot(controller).z, 320.0f);
    // Falling back down it lands on the platform: once clear of it, the platform left the pass-through set.
    for (int i = 0; i < 60; ++i)
        Walk(controller, {0, 0, -8});
    EXPECT_NEAR(Foot(controller).z, 310.0f, 0.5f);
    EXPECT_EQ(controller->GetGroundGroup(), PHYSICSGROUP_PERMEABLE);
    EXPECT_EQ(controller->GetGroundUserData(), platform);
    // The platform never moved.
    EXPECT_EQ(Position(platform), MXVector3(0, 0, 305));

    // Dropping through on request.
    EXPECT_TRUE(controller->CollectPermeablesBelow());
    for (int i = 0; i < 10; ++i)
        Walk(controller, {0, 0, -8});
    EXPECT_LT(Foot(controller).z, 300.0f);

    // Ignoring permeables: they neither block nor touch.
    controller->Move({0, 0, 320}, false, 0, kWalkMask, true);
    controller->SetIgnorePermeables(true);
    for (int i = 0; i < 10; ++i)
        Walk(controller, {0, 0, -8});
    EXPECT_LT(Foot(controller).z, 300.0f);
}

TEST_F(PhysicsTest, ControllerPushesBodiesAndPassesOtherControllers)
{
    AddFloor();
    MXPhysicsActor* crate = AddBox({200, 0, 20}, {20, 20, 20}, MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC,
                                   PHYSICSGROUP_ACTOR_SHAPES);
    Frames(120);
    MXPhysicsCharacterController* controller = AddController({0, 0, 0});
    for (int i = 0; i < 30; ++i)
    {
        MXVector3 velocity;
        crate->GetLinearVelocity(velocity);
        if (velocity.x > 1.0f)
        {
            // 10 x mass x 10 cm of move, over the mass: 100 cm/s along the move.
            EXPECT_NEAR(velocity.x, 100.0f, 5.0f);
            break;
        }
        Walk(controller, {10, 0, 0});
        ASSERT_LT(i, 29) << "the crate was never pushed";
    }

    MXPhysicsCharacterController* other = AddController({-200, 0, 0});
    for (int i = 0; i < 20; ++i)
        Walk(other, {-10, 0, 0});
    const MXVector3 start = Foot(other);
    MXPhysicsCharacterController* blocker = AddController(start + MXVector3(-60, 0, 0));
    (void)blocker;
    for (int i = 0; i < 12; ++i)
        Walk(other, {-10, 0, 0});
    EXPECT_NEAR(Foot(other).x, start.x - 120.0f, 0.5f);

    // Rays meet a controller's capsule; it carries no actor.
    MXPhysicsRaycastHit hit;
    ASSERT_TRUE(Query().RaycastNearest(Foot(other) + MXVector3(0, 0, 300), {0, 0, -1}, 500,
                                       1u << PHYSICSGROUP_CHARACTER_CONTROLLER, &hit));
    EXPECT_EQ(hit.m_pPhysicsObject, nullptr);
}

TEST_F(PhysicsTest, ProbeGroundLeavesTheControllerWhereItWas)
{
    AddFloor();
    MXPhysicsCharacterController* controller = AddController({0, 0, 5});
    Walk(controller, {0, 0, 0}, 0);           // mask 0: it only falls 2
    EXPECT_EQ(controller->ProbeGround(), 0u); // the stored mask has no floor
    Walk(controller, {0, 0, 0});
    const MXVector3 standing = Foot(controller);
    EXPECT_EQ(controller->ProbeGround(), PHYSICS_CONTROLLER_COLLISION_DOWN);
    EXPECT_EQ(Foot(controller), standing);
    std::vector<tPhysicsControllerContact> contacts;
    controller->GetContacts(contacts);
    EXPECT_TRUE(contacts.empty());
}
