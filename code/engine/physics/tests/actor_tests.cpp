/*
 * Builds small scenes, steps them by whole frames and checks actors and joints from outside,
 * through poses, velocities, rays, reference counts and logged or fatal texts. AddBox and AddFloor
 * register what they make for teardown, while an actor made straight from a descriptor has to be
 * pushed to m_apActors by the test. Joints have no such list, so the joint test removes its own.
 * Where a check comes before the next Frames call, it shows that the change took effect without a
 * step.
 */
#include "PhysicsTestSupport.h"

#include <cmath>

using tMovement = MXPhysicsActorDescriptor::tMovementType;

TEST_F(PhysicsTest, ImpulseChangesVelocityByImpulseOverMass)
{
    // A 100 cm cube at density 1 weighs 10^6.
    MXPhysicsActor* box = AddBox({0, 0, 1000}, {50, 50, 50}, MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC, 3);
    EXPECT_FLOAT_EQ(static_cast<MXPhysicsActorBullet*>(box)->GetMass(), 1.0e6f);
    // 2e8 over a mass of 1e6 is 200 cm/s. No frame runs before the reading, so gravity has no part
    // in it.
    box->AddImpulse({2.0e8f, 0, 0});
    MXVector3 velocity;
    box->GetLinearVelocity(velocity);
    EXPECT_NEAR(velocity.x, 200.0f, 0.01f);
    box->SetLinearVelocity({0, 30, 0});
    box->GetLinearVelocity(velocity);
    EXPECT_NEAR(velocity.y, 30.0f, 1e-3f);

    MXPhysicsActor* ground = AddFloor();
    // A static body takes both calls without effect. The velocity variable still holds the box's
    // 30 on y, so the zero below has to be written by the getter.
    ground->AddImpulse({1e9f, 0, 0});
    ground->SetLinearVelocity({1, 2, 3});
    ground->GetLinearVelocity(velocity);
    EXPECT_EQ(velocity, MXVector3());
}

TEST_F(PhysicsTest, TeleportToleranceAndTransformChecks)
{
    MXPhysicsActor* box = AddBox({0, 0, 100}, {10, 10, 10}, MXPhysicsActorDescriptor::MOVEMENT_KINEMATIC, 6);
    // 0.04 on two axes, 0.057 in all, is within the tolerance and leaves the pose untouched, hence
    // the exact comparison. The 0.06 that follows is applied.
    box->SetPhysicsTransform({0.04f, 0, 100.04f}, MXQuaternion(), false);
    EXPECT_EQ(Position(box), MXVector3(0, 0, 100));
    box->SetPhysicsTransform({0.06f, 0, 100}, MXQuaternion(), false);
    EXPECT_NEAR(Position(box).x, 0.06f, 1e-4f);

    // Queries see the new place at once.
    box->SetPhysicsTransform({500, 0, 100}, MXQuaternion(), false);
    MXPhysicsRaycastHit hit;
    // The ray runs from z 300 down to -200, and no frame has been stepped since the teleport.
    ASSERT_TRUE(Query().RaycastNearest({500, 0, 300}, {0, 0, -1}, 500, kAllGroups, &hit));
    EXPECT_EQ(hit.m_pPhysicsObject, box);

    const float s = 1.005f / std::sqrt(2.0f);
    // Slightly off unit length is accepted: this call is made bare, without EXPECT_FATAL, while a
    // length of 1.02 is refused next.
    box->SetPhysicsTransform({0, 0, 0}, MXQuaternion(0, 0, s, s), false); // length 1.005
    EXPECT_FATAL(box->SetPhysicsTransform({0, 0, 0}, MXQuaternion(0, 0, 0, 1.02f), false),
                 "Insane physics transform found...");
    // The last argument is true here, so the check is shown to cover kinematic targets as well as
    // teleports.
    EXPECT_FATAL(box->SetPhysicsTransform({std::nanf(""), 0, 0}, MXQuaternion(), true),
                 "Insane physics transform found...");
}

TEST_F(PhysicsTest, KinematicTargetsAndMovementTypes)
{
    MXTestLog log;
    AddFloor();
    // A kinematic target on a static actor is a teleport.
    MXPhysicsActor* wall = AddBox({0, 0, 50}, {10, 10, 10}, MXPhysicsActorDescriptor::MOVEMENT_STATIC, 0);
    wall->SetPhysicsTransform({300, 0, 50}, MXQuaternion(), true);
    EXPECT_EQ(Position(wall), MXVector3(300, 0, 50));

    MXPhysicsActor* box = AddBox({0, 0, 300}, {10, 10, 10}, MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC, 6);
    box->SetMovementType(MXPhysicsActorDescriptor::MOVEMENT_KINEMATIC);
    // Asking for the type the body already has must change nothing.
    box->SetMovementType(MXPhysicsActorDescriptor::MOVEMENT_KINEMATIC);
    Frames(30);
    // Half a second without support would show a fall, so exact equality proves that gravity no
    // longer moves the box.
    EXPECT_EQ(Position(box).z, 300.0f);
    // As a kinematic target the new place is reached by the next step, and exactly.
    box->SetPhysicsTransform({0, 0, 250}, MXQuaternion(), true);
    Frames(1);
    EXPECT_EQ(Position(box).z, 250.0f);
    box->SetMovementType(MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC);
    Frames(240); // restitution 0.5: it bounces before it rests
    // The floor's top is at 0, so the resting centre is one half extent above it.
    EXPECT_NEAR(Position(box).z, 10.0f, 1.0f);

    // Static is refused: recorded, warned, and the body stays dynamic.
    box->SetMovementType(MXPhysicsActorDescriptor::MOVEMENT_STATIC);
    EXPECT_EQ(log.Count("Changing a PhysX actor's movement type to static is not recommended/possible!"), 1);
    // The descriptor records what was asked for, even though the body did not follow; it cannot be
    // read as the body's real state after a refusal.
    EXPECT_EQ(box->GetDescriptor()->m_iMovementType, MXPhysicsActorDescriptor::MOVEMENT_STATIC);
    // A 20 cm cube at density 1 weighs 8,000, so 1e6 gives 125 cm/s, above the 100 checked below.
    // A static body would stay at zero.
    box->AddImpulse({0, 0, 1e6f});
    MXVector3 velocity;
    box->GetLinearVelocity(velocity);
    EXPECT_GT(velocity.z, 100.0f);
}

// Steps refresh the bounds of moving bodies only: a resting one that its owner moves must be met where it
// now is, by rays and by bodies, long after the move.
TEST_F(PhysicsTest, ARestingBodyMovedBetweenStepsIsMetWhereItNowIs)
{
    MXPhysicsActor* ledge = AddBox({0, 0, 50}, {50, 50, 10}, MXPhysicsActorDescriptor::MOVEMENT_STATIC, 0);
    Frames(10);
    ledge->SetPhysicsTransform({1000, 0, 50}, MXQuaternion(), false);
    Frames(10);
    MXPhysicsRaycastHit hit;
    // The scene has no floor, so a hit here could come only from bounds left behind at the old
    // place.
    EXPECT_FALSE(Query().RaycastNearest({0, 0, 300}, {0, 0, -1}, 500, kAllGroups, &hit));
    ASSERT_TRUE(Query().RaycastNearest({1000, 0, 300}, {0, 0, -1}, 500, kAllGroups, &hit));
    EXPECT_EQ(hit.m_pPhysicsObject, ledge);

    MXPhysicsActor* crate =
        AddBox({1000, 0, 200}, {10, 10, 10}, MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC, 6);
    Frames(240);
    // The ledge's top is at 60, and the crate's half extent adds 10.
    EXPECT_NEAR(Position(crate).z, 70.0f, 1.0f) << "the crate rests on the ledge's new place";
}

TEST_F(PhysicsTest, CollisionGroupChangesWhatQueriesAndBodiesMeet)
{
    MXPhysicsActor* shelf = AddBox({0, 0, 100}, {100, 100, 10}, MXPhysicsActorDescriptor::MOVEMENT_STATIC, 0);
    MXPhysicsActor* box = AddBox({0, 0, 300}, {10, 10, 10}, MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC, 3);
    Frames(240);
    // The shelf's top at 110 plus the half extent of 10.
    EXPECT_NEAR(Position(box).z, 120.0f, 1.0f);
    shelf->SetCollisionGroup(PHYSICSGROUP_TRIGGER_VOLUME);
    // Unlike the movement type, the group in the descriptor stays as it was at creation.
    EXPECT_EQ(shelf->GetDescriptor()->m_iGroup, 0);
    EXPECT_FALSE(Query().RaycastAny({0, 0, 200}, {0, 0, -1}, 200, 1u));
    // Bit 3 is the box's own group, and the box still stands at 120 because no frame has run since
    // the change.
    EXPECT_TRUE(Query().RaycastAny({0, 0, 200}, {0, 0, -1}, 200, 1u << 3));
    Frames(30);
    EXPECT_LT(Position(box).z, 80.0f); // the resting pair was filtered again
    // 32 is the first value past the range, as a group is a bit position in a 32-bit mask.
    EXPECT_FATAL(shelf->SetCollisionGroup(32), "word0 must be a tPhysicsGroup between 0 and 31");
}

TEST_F(PhysicsTest, ActorCreationAndRemovalContracts)
{
    MXTestLog log;
    MXPhysicsActorDescriptor descriptor;
    descriptor.m_iKind = 2;
    descriptor.m_apShapes.emplace_back(new MXPhysicsShapeBox);
    MXPhysicsActor* kindTwo = Actors().CreateActor(descriptor);
    EXPECT_EQ(kindTwo->GetRefCount(), 1);
    EXPECT_EQ(kindTwo->GetUserPointer(), kindTwo);
    EXPECT_EQ(kindTwo->GetSceneId(), 0u);
    m_apActors.push_back(kindTwo);

    descriptor.m_iKind = 0;
    EXPECT_FATAL(Actors().CreateActor(descriptor), "Invalid actor type 0 was specified");
    // The kind is made valid again so that creation gets as far as the movement type; the earlier
    // fatal would otherwise hide this one.
    descriptor.m_iKind = 1;
    descriptor.m_iMovementType = 4;
    EXPECT_FATAL(Actors().CreateActor(descriptor), "Invalid actor movement type specified!");
    EXPECT_FATAL(Actors().CreateJoint(), "CreateJoint not implemented");
    EXPECT_FATAL(kindTwo->GetAabbInfos(), "Not yet implemented for Nx");

    // The refused removal must leave the actor whole: the Release below brings the count back to
    // 1, and teardown then removes the actor normally.
    kindTwo->AddRef();
    EXPECT_FATAL(Actors().RemoveActor(kindTwo),
                 "Tried to remove physics actor, but actor still had 2 references!");
    kindTwo->Release();
    EXPECT_FATAL(Actors().RemoveActor(nullptr), "Tried to remove actor, but no actor was specified");

    // A mesh without geometry is left out quietly; a triangle mesh cannot move.
    MXPhysicsActorDescriptor meshDescriptor;
    meshDescriptor.m_iKind = 1;
    MXTestMeshSource missing;
    // Neither loaded nor loadable: GetGeometry answers null and RequestGeometry answers false. The
    // box added after it still gives the actor a shape.
    missing.m_bLoaded = false;
    missing.m_bHasResource = false;
    meshDescriptor.m_apShapes.emplace_back(new MXPhysicsShapeMesh(&missing));
    meshDescriptor.m_apShapes.emplace_back(new MXPhysicsShapeBox);
    // The log may already hold messages from the calls above, so the quiet creation is measured as
    // no growth rather than as an empty log.
    const size_t messages = log.m_aMessages.size();
    m_apActors.push_back(Actors().CreateActor(meshDescriptor));
    EXPECT_EQ(log.m_aMessages.size(), messages);
    MXTestMeshSource grid;
    MakeGrid(grid, 4, 100.0f);
    // Replaces the missing mesh in slot 0; the box in slot 1 stays, so the descriptor now pairs a
    // loaded triangle mesh with a dynamic body.
    meshDescriptor.m_apShapes[0] = new MXPhysicsShapeMesh(&grid);
    meshDescriptor.m_iMovementType = MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC;
    m_apActors.push_back(Actors().CreateActor(meshDescriptor));
    EXPECT_TRUE(log.Contains("A triangle mesh cannot be part of a dynamic body"));
}

TEST_F(PhysicsTest, RemovedSupportWakesWhatRestedOnIt)
{
    MXPhysicsActor* shelf = AddBox({0, 0, 100}, {100, 100, 10}, MXPhysicsActorDescriptor::MOVEMENT_STATIC, 0);
    // Its underside starts at 120, 10 above the shelf, so it settles with its centre at 120.
    MXPhysicsActor* box = AddBox({0, 0, 130}, {10, 10, 10}, MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC, 3);
    Frames(300); // long enough to fall asleep
    Remove(shelf);
    Frames(30);
    // A body left asleep would still hang at 120 with nothing under it.
    EXPECT_LT(Position(box).z, 100.0f);
}

TEST_F(PhysicsTest, MeshShapesCollideAndScale)
{
    MXTestMeshSource grid;
    MakeGrid(grid, 10, 1000.0f);
    MXPhysicsActorDescriptor descriptor;
    descriptor.m_iKind = 1;
    auto* shape = new MXPhysicsShapeMesh(&grid);
    // The grid spans -500 to 500 and doubles to -1000 to 1000, which takes in the ray at x 900.
    shape->m_vScale = {2, 2, 1};
    descriptor.m_apShapes.emplace_back(shape);
    m_apActors.push_back(Actors().CreateActor(descriptor));
    EXPECT_TRUE(Query().RaycastAny({900, 0, 100}, {0, 0, -1}, 200, 1)); // inside only when scaled
    MXPhysicsActor* box = AddBox({0, 0, 200}, {10, 10, 10}, MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC, 3);
    Frames(240);
    EXPECT_NEAR(Position(box).z, 10.0f, 1.0f);
}

// The centre of mass comes from the shapes: an actor whose box sits off its origin rests on that box.
TEST_F(PhysicsTest, ABoxOffItsActorOriginFallsFlatAndStaysFlat)
{
    AddFloor();
    MXPhysicsActorDescriptor descriptor;
    descriptor.m_iKind = 1;
    descriptor.m_iMovementType = MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC;
    auto* box = new MXPhysicsShapeBox;
    box->m_vHalfExtents = {20, 20, 20};
    box->m_vLocalPosition = {80, 0, 0};
    descriptor.m_apShapes.emplace_back(box);
    descriptor.m_vPosition = {0, 0, 100};
    descriptor.m_iGroup = 3;
    MXPhysicsActor* actor = Actors().CreateActor(descriptor);
    m_apActors.push_back(actor);
    auto* bullet = static_cast<MXPhysicsActorBullet*>(actor);
    // The box is the actor's one shape, so its local offset is the centre of mass.
    EXPECT_NEAR(bullet->GetLocalCentreOfMass().x, 80.0f, 1e-3f);
    // The actor's pose is the one it was given, not its centre of mass.
    EXPECT_NEAR(Position(actor).x, 0.0f, 1e-3f);
    EXPECT_NEAR(Position(actor).z, 100.0f, 1e-3f);

    Frames(240);
    MXVector3 position;
    MXQuaternion rotation;
    actor->GetPhysicsTransform(position, rotation);
    // Its up axis still points up (a turn about z from the bounce is no fault).
    const float up = 1.0f - 2.0f * (rotation.x * rotation.x + rotation.y * rotation.y);
    EXPECT_GT(up, 0.999f) << "turned over: " << rotation.x << " " << rotation.y << " " << rotation.z << " "
                          << rotation.w;
    EXPECT_NEAR(position.x, 0.0f, 1.0f);
    // The shape has no local z offset, so the actor's origin rests at the box's half extent
    // although the box itself lies 80 away on x.
    EXPECT_NEAR(position.z, 20.0f, 1.0f);
    // Rays still find the shape where it is.
    EXPECT_TRUE(Query().RaycastAny({80, 0, 200}, {0, 0, -1}, 170, 1u << 3));
    // Both rays end at z 30, below the box's top at 40 and above the floor. The box covers x 60 to
    // 100, so the one over the actor's origin finds nothing.
    EXPECT_FALSE(Query().RaycastAny({0, 0, 200}, {0, 0, -1}, 170, 1u << 3));

    // A teleport places the actor's origin.
    actor->SetPhysicsTransform({500, 0, 300}, MXQuaternion(), false);
    EXPECT_NEAR(Position(actor).x, 500.0f, 1e-3f);
    // The shape keeps its offset: origin 500 plus 80 puts it under this ray.
    EXPECT_TRUE(Query().RaycastAny({580, 0, 400}, {0, 0, -1}, 170, 1u << 3));
}

TEST_F(PhysicsTest, CentreOfMassWeighsPartsAndHullCentroids)
{
    // Two boxes: 8,000 cm3 at the origin and 64,000 cm3 at x = 90 balance at x = 80.
    MXPhysicsActorDescriptor descriptor;
    descriptor.m_iKind = 1;
    descriptor.m_iMovementType = MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC;
    auto* small = new MXPhysicsShapeBox;
    small->m_vHalfExtents = {10, 10, 10};
    auto* large = new MXPhysicsShapeBox;
    large->m_vHalfExtents = {20, 20, 20};
    large->m_vLocalPosition = {90, 0, 0};
    descriptor.m_apShapes.emplace_back(small);
    descriptor.m_apShapes.emplace_back(large);
    m_apActors.push_back(Actors().CreateActor(descriptor));
    auto* pair = static_cast<MXPhysicsActorBullet*>(m_apActors.back());
    EXPECT_FLOAT_EQ(pair->GetMass(), 72000.0f);
    // (8,000 x 0 + 64,000 x 90) / 72,000 = 80.
    EXPECT_NEAR(pair->GetLocalCentreOfMass().x, 80.0f, 1e-2f);

    // A hull whose vertices sit around (0, 60, 0), scaled by 2 on y: its centre is at y = 120.
    MXTestMeshSource cube;
    std::vector<float> positions;
    // The bits of i choose the corner's signs: i = 5 gives (10, 50, 10). On y the corners lie at
    // 50 and 70, which the scale turns into 100 and 140.
    for (int i = 0; i < 8; ++i)
        positions.insert(positions.end(), {i & 1 ? 10.0f : -10.0f, 60.0f + (i & 2 ? 10.0f : -10.0f),
                                           i & 4 ? 10.0f : -10.0f, 1.0f});
    // The triangles close only the two z faces, but together they use all eight corners.
    cube.SetGeometry(positions, {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7}, {{0, 12}});
    MXPhysicsActorDescriptor hull;
    hull.m_iKind = 1;
    hull.m_iMovementType = MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC;
    auto* shape = new MXPhysicsShapeMesh(&cube);
    // Without this flag the shape would be a triangle mesh, which a dynamic body refuses.
    shape->m_bConvex = true;
    shape->m_vScale = {1, 2, 1};
    hull.m_apShapes.emplace_back(shape);
    m_apActors.push_back(Actors().CreateActor(hull));
    const MXVector3 centre = static_cast<MXPhysicsActorBullet*>(m_apActors.back())->GetLocalCentreOfMass();
    EXPECT_NEAR(centre.x, 0.0f, 0.1f);
    EXPECT_NEAR(centre.y, 120.0f, 0.1f);
    EXPECT_NEAR(centre.z, 0.0f, 0.1f);
}

TEST_F(PhysicsTest, TransformListenerGetsPositionAndRotationMatrix)
{
    struct tListener : MXPhysicsTransformListener
    {
        void SetPosition(const MXVector3& position) override { m_vPosition = position; }
        void SetRotation(const MXMatrix3x3& rotation) override { m_Rotation = rotation; }
        MXVector3 m_vPosition;
        MXMatrix3x3 m_Rotation;
    };
    // This reference keeps the listener alive until the test ends, while the descriptor is given
    // the bare pointer.
    MXRefPtr<tListener> listener(new tListener);
    MXPhysicsActorDescriptor descriptor;
    descriptor.m_iKind = 1;
    descriptor.m_apShapes.emplace_back(new MXPhysicsShapeBox);
    descriptor.m_pTransformListener = listener.get();
    MXPhysicsActor* actor = Actors().CreateActor(descriptor);
    m_apActors.push_back(actor);
    const float h = std::sqrt(0.5f);
    // Called directly, so no frame and no movement of the body is involved.
    actor->UpdateTransformListener({1, 2, 3}, MXQuaternion(0, 0, h, h)); // 90 degrees about z
    EXPECT_EQ(listener->m_vPosition, MXVector3(1, 2, 3));
    MXMatrix3x3 expected;
    // The expected matrix comes from the same quaternion's own conversion, so the test pins the
    // agreement of the two and not the sign convention.
    MXQuaternion(0, 0, h, h).GetMatrix3x3(expected);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(listener->m_Rotation[r][c], expected[r][c]);
}

// --- Joints -------------------------------------------------------------------------------------------

TEST_F(PhysicsTest, JointWrapperKeepsItsDescriptor)
{
    MXPhysicsActor* a = AddBox({0, 0, 500}, {10, 10, 10}, MXPhysicsActorDescriptor::MOVEMENT_STATIC, 0);
    MXPhysicsActor* b = AddBox({0, 0, 450}, {10, 10, 10}, MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC, 2);
    // It has no support and falls throughout; the test looks only at its reference count.
    MXPhysicsActor* c = AddBox({100, 0, 450}, {10, 10, 10}, MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC, 2);
    MXPhysicsJointDescriptor descriptor;
    descriptor.m_iKind = 1;
    descriptor.m_apActors[0] = a;
    descriptor.m_apActors[1] = b;
    // Bullet's lengths are in units of 100 cm here: 25 below a at 500 and 25 above b at 450 both
    // give a pivot at z 475.
    auto constraint = std::make_unique<btPoint2PointConstraint>(
        *static_cast<MXPhysicsActorBullet*>(a)->GetBody(), *static_cast<MXPhysicsActorBullet*>(b)->GetBody(),
        btVector3(0, 0, -0.25f), btVector3(0, 0, 0.25f));
    MXPhysicsJoint* joint = Actors().AddJoint(std::move(constraint), descriptor, 0);
    // Drops the test's own references, so the counts checked below reflect what the joint's copy
    // of the descriptor holds.
    descriptor.m_apActors[0] = descriptor.m_apActors[1] = nullptr;
    Frames(60);
    EXPECT_NEAR(Position(b).z, 450.0f, 1.0f); // hangs from a

    joint->SetJointFlag(true);
    joint->SetActors(a, c);
    EXPECT_TRUE(joint->GetDescriptor()->m_bFlag);
    EXPECT_EQ(joint->GetDescriptor()->m_apActors[1].get(), c);
    // SetActors let go of b in the descriptor, which leaves the one reference it had from
    // creation.
    EXPECT_EQ(b->GetRefCount(), 1);
    Frames(30);
    EXPECT_NEAR(Position(b).z, 450.0f, 1.0f); // the constraint itself is unchanged

    joint->AddRef();
    EXPECT_FATAL(Actors().RemoveJoint(joint),
                 "tried to remove physics joint but joint still had 2 references!");
    joint->Release();
    // Has to happen before teardown, which removes the actors but knows of no joints.
    Actors().RemoveJoint(joint);
    EXPECT_EQ(c->GetRefCount(), 1);
    Frames(30);
    // With the constraint gone and no floor in the scene, half a second of fall takes b well below
    // 400.
    EXPECT_LT(Position(b).z, 400.0f);
}
