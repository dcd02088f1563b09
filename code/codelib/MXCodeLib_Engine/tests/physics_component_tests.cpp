// The physics component: bodies built from the render-shape mesh's collision mesh, the transform pushed
// into static bodies, debris boxes that drive their actor, and bodies freed on removal.
#include "Geometry/MXHalfFloat.h"
#include "Geometry/MXTransformSpace.h"
#include "NetworkTestSession.h"
#include "Physics/MXPhysicsInterface.h"
#include "Physics/MXPhysicsProcessBullet.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_Physics.h"
#include "world/MXNetworkTransform.h"
#include "world/MXWorldNetworkMessages.h"
#include "world/MXWorldNetworkRecords.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

namespace
{
// Runs the physics component against a real Bullet process and observes its bodies through
// descriptors, raycasts and the actor's transform. A shape struct supplies the collision bounds,
// an actor struct adds and initialises the components, and the fixture steps the process before it
// updates them. With a static body the transform drives the body; with a debris box the body
// drives the transform. The network tests send an authority's state through the encoding to a
// second component, which keeps a kinematic body. Bodies are removed by call, with their actor, or
// after the process has gone.
constexpr float kPhysicsComponentFrame = 1.0f / 60.0f;

// A render-shape mesh whose collision mesh is a box of the given bounds.
struct tPhysicsComponentShape
{
    // The pointers set here lead to members of this same object, so it must stay in place and
    // outlive the actors built on it; a copy would still point into the original.
    explicit tPhysicsComponentShape(const MXAABB& bounds)
    {
        m_Collision.m_boundingBox = bounds;
        // Marks the mesh as registered. With 0xFFFFFFFF, ChooseCollisionMesh would pass it over.
        m_Collision.m_ulLocalIndex = 0;
        m_RenderShape.m_pCollisionMesh = &m_Collision;
        m_Prefab.m_pDefaultEditorShape = &m_RenderShape;
    }
    MXProjectData_Core_Raw_Mesh m_Collision;
    MXProjectData_Core_Raw_RenderShapeMesh m_RenderShape;
    MXProjectData_Core_Raw_ActorPrefab m_Prefab;
};

// An actor of a transform and a physics component, initialised as the actor entry would.
struct tPhysicsActor
{
    // Spawn, box and group are set before Init, which may build the body at once from them. With
    // spawn false there is no body until MakeDynamicBox is called.
    tPhysicsActor(tPhysicsComponentShape& shape, const MXVector3& position, bool spawn = true,
                  bool box = true)
    {
        m_Transform.m_LocalTransform->m_vPosition = position;
        m_Transform.UpdateTransforms();
        m_pObject3D = new MXActorComponent_Object3D;
        m_pPhysics = new MXActorComponent_Physics;
        m_pPhysics->m_bSpawnInit = spawn;
        m_pPhysics->m_bUseBoxShape = box;
        m_pPhysics->m_eGroup = PHYSICSGROUP_DYNAMIC;
        // From here the actor entry has the components; nothing in this struct deletes them.
        m_pActor->AddComponent(m_pObject3D);
        m_pActor->AddComponent(m_pPhysics);
        // The transform component is initialised first, so the position is in place when the
        // physics component may create its body.
        m_pObject3D->Init(nullptr, nullptr, &shape.m_Prefab, &m_Transform);
        m_pPhysics->Init(nullptr, nullptr, &shape.m_Prefab, &m_Transform);
    }
    // Declared before the actor entry and so destroyed after it: the components never outlive the
    // transform they were initialised with.
    MXProjectData_Core_Raw_MXObjectTransform m_Transform;
    std::unique_ptr<MXActorEntry> m_pActor = std::make_unique<MXActorEntry>();
    MXActorComponent_Object3D* m_pObject3D;
    MXActorComponent_Physics* m_pPhysics;
};

class PhysicsComponent : public testing::Test
{
public:
    // Casts 10000 units straight down with each group bit set, and returns whether anything was
    // hit. The hit record is optional.
    bool HitsDown(const MXVector3& from, MXPhysicsRaycastHit* hit = nullptr)
    {
        return m_Process.CreateQuery(0)->RaycastNearest(from, {0.0f, 0.0f, -1.0f}, 10000.0f, 0xFFFFFFFFu,
                                                        hit);
    }
    // Steps physics first, then the components. A debris actor thus takes the pose of the step
    // just made, while a transform written to a static body is simulated from the next step on.
    void Frames(int count, std::initializer_list<tPhysicsActor*> actors)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Process.UpdateWithDelta(kPhysicsComponentFrame);
            for (tPhysicsActor* actor : actors)
                actor->m_pPhysics->Update(kPhysicsComponentFrame);
        }
    }
    // Returns the body's single box. The cast is valid only for KIND_BOX, and the reference lives
    // no longer than the body. EXPECT is used because ASSERT needs a function that returns void.
    const MXPhysicsShapeBox& BodyBox(const tPhysicsActor& actor)
    {
        const MXPhysicsActorDescriptor* descriptor = actor.m_pPhysics->GetPhysicsActor()->GetDescriptor();
        EXPECT_EQ(descriptor->m_apShapes.size(), 1u);
        EXPECT_EQ(descriptor->m_apShapes[0]->m_iKind, MXPhysicsShape::KIND_BOX);
        return static_cast<const MXPhysicsShapeBox&>(*descriptor->m_apShapes[0]);
    }

    std::unique_ptr<MXPhysicsProcessBullet> m_pProcess = std::make_unique<MXPhysicsProcessBullet>();
    // Refers into the object above, so it must not be used once a test has reset m_pProcess.
    MXPhysicsProcessBullet& m_Process = *m_pProcess;
    tPhysicsComponentShape m_Floor{MXAABB({-500.0f, -500.0f, -20.0f}, {500.0f, 500.0f, 0.0f})};
    tPhysicsComponentShape m_Crate{MXAABB({-20.0f, -20.0f, -20.0f}, {20.0f, 20.0f, 20.0f})};
};
} // namespace

TEST_F(PhysicsComponent, ReflectedByNameWithItsSettingsAndRegistered)
{
    MXReflectedDataType* type = MXActorComponent_Physics::GetReflectedDataType();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(MXTypeManagerImpl::GetInstance()->FindTypeByName("MXActorComponent_Physics"),
              *MXActorComponent_Physics::GetStaticType());
    // FindMemberIndex gives a negative index for a name that is not reflected, so a renamed
    // setting shows up here.
    for (const char* member : {"m_eGroup", "m_bUseBoxShape", "m_bSpawnInit"})
        EXPECT_GE(type->FindMemberIndex(member), 0) << member;
}

// Follows a static body from Init through a move to its removal, using rays to see what the
// physics world holds.
TEST_F(PhysicsComponent, StaticBoxAtInitFollowsTheTransformAndIsFreedOnRemoval)
{
    tPhysicsActor floor(m_Floor, {0.0f, 0.0f, 100.0f});
    ASSERT_NE(floor.m_pPhysics->GetPhysicsActor(), nullptr);
    EXPECT_FALSE(floor.m_pPhysics->IsPhysicsDrivingTransform());
    EXPECT_EQ(floor.m_pPhysics->GetPhysicsActor()->GetDescriptor()->m_iMovementType,
              MXPhysicsActorDescriptor::MOVEMENT_STATIC);
    const MXPhysicsShapeBox& box = BodyBox(floor);
    // The floor's bounds run from z -20 to 0, so the box has a half height of 10 around a centre
    // at -10. With the actor at z 100 its top is at 100, where the ray below should hit.
    EXPECT_FLOAT_EQ(box.m_vHalfExtents.z, 10.0f);
    EXPECT_FLOAT_EQ(box.m_vLocalPosition.z, -10.0f);
    // Stepped once before the first query, so that the new body is in the world the ray sees.
    m_Process.UpdateWithDelta(kPhysicsComponentFrame);

    MXPhysicsRaycastHit hit;
    ASSERT_TRUE(HitsDown({0.0f, 0.0f, 1000.0f}, &hit));
    EXPECT_NEAR(hit.m_vPosition.z, 100.0f, 0.5f);
    // The hit leads back to the component that owns the body, which lets a query's caller find the
    // actor.
    EXPECT_EQ(hit.m_pComponent, floor.m_pPhysics);

    // The transform drives the body.
    floor.m_pObject3D->m_vPosition = {0.0f, 0.0f, 300.0f};
    // The component's update comes after the physics step in this frame, and still the ray finds
    // the floor at 300: the new pose counts for queries without a further step.
    Frames(1, {&floor});
    ASSERT_TRUE(HitsDown({0.0f, 0.0f, 1000.0f}, &hit));
    EXPECT_NEAR(hit.m_vPosition.z, 300.0f, 0.5f);

    floor.m_pPhysics->RemovePhysicsActor();
    EXPECT_EQ(floor.m_pPhysics->GetPhysicsActor(), nullptr);
    m_Process.UpdateWithDelta(kPhysicsComponentFrame);
    EXPECT_FALSE(HitsDown({0.0f, 0.0f, 1000.0f}));
    floor.m_pPhysics->Update(kPhysicsComponentFrame); // without a body: nothing to do
}

TEST_F(PhysicsComponent, DestroyingTheActorRemovesItsBody)
{
    {
        // The inner scope ends the actor while the process lives on, so the body must go through
        // the component's own cleanup; no test code removes it.
        tPhysicsActor floor(m_Floor, {0.0f, 0.0f, 0.0f});
        m_Process.UpdateWithDelta(kPhysicsComponentFrame);
        EXPECT_TRUE(HitsDown({0.0f, 0.0f, 1000.0f}));
    }
    m_Process.UpdateWithDelta(kPhysicsComponentFrame);
    EXPECT_FALSE(HitsDown({0.0f, 0.0f, 1000.0f}));
}

// The program ends its processes in reverse order of creation, physics before game logic and its world.
TEST_F(PhysicsComponent, ABodyOutlivingThePhysicsProcessIsFreedWithItsComponent)
{
    tPhysicsActor floor(m_Floor, {0.0f, 0.0f, 0.0f});
    tPhysicsActor crate(m_Crate, {0.0f, 0.0f, 300.0f}, false);
    // Gives the second actor a dynamic body, so both a static and a dynamic one are left when the
    // process ends.
    crate.m_pPhysics->MakeDynamicBox(nullptr, MXActorComponent_Physics::kWholeMesh, {}, {});
    Frames(5, {&floor, &crate});
    // From here m_Process refers to a destroyed object, and the component can no longer reach a
    // physics interface to free its body through.
    m_pProcess.reset();
    EXPECT_EQ(MXPhysicsInterface::GetInstance(), nullptr);
    // The two bodies are freed in different ways: this one by destroying its actor, the crate's by
    // an explicit removal.
    floor.m_pActor.reset(); // LeakSanitizer sees a body that nobody freed
    crate.m_pPhysics->RemovePhysicsActor();
    EXPECT_EQ(crate.m_pPhysics->GetPhysicsActor(), nullptr);
}

// Drops a crate from z 300 and checks it while falling and after it has settled.
TEST_F(PhysicsComponent, DebrisFallsUnderGravityComesToRestOnTheFloorAndDrivesItsActor)
{
    tPhysicsActor floor(m_Floor, {0.0f, 0.0f, 0.0f});
    tPhysicsActor crate(m_Crate, {0.0f, 0.0f, 300.0f}, false);
    EXPECT_EQ(crate.m_pPhysics->GetPhysicsActor(), nullptr) << "no body without spawning at Init";

    crate.m_pPhysics->MakeDynamicBox(nullptr, MXActorComponent_Physics::kWholeMesh, {}, {});
    ASSERT_NE(crate.m_pPhysics->GetPhysicsActor(), nullptr);
    EXPECT_TRUE(crate.m_pPhysics->IsPhysicsDrivingTransform());
    EXPECT_EQ(crate.m_pPhysics->GetPhysicsActor()->GetDescriptor()->m_iMovementType,
              MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC);

    // Ten frames are a sixth of a second: long enough to have moved down, too short to have
    // reached the floor.
    Frames(10, {&floor, &crate});
    EXPECT_LT(crate.m_pObject3D->m_vPosition.z, 299.0f) << "falls";
    EXPECT_GT(crate.m_pObject3D->m_vPosition.z, 20.0f);
    // Brings the total to 300 frames, five seconds. The floor's top is at 0 and the crate's half
    // height is 20, so its centre comes to rest near 20.
    Frames(290, {&floor, &crate});
    EXPECT_NEAR(crate.m_pObject3D->m_vPosition.z, 20.0f, 1.5f) << "rests on the floor";
    // It bounces and may turn a little about the vertical, but lands flat near where it fell.
    EXPECT_NEAR(crate.m_pObject3D->m_vPosition.x, 0.0f, 20.0f);
    // This element is the vertical part of the crate's up axis. A turn about the vertical leaves
    // it at 1, while any tilt lowers it.
    EXPECT_NEAR(crate.m_pObject3D->m_mRotation.m_af[2][2], 1.0f, 1e-3f);
    MXVector3 velocity;
    crate.m_pPhysics->GetPhysicsActor()->GetLinearVelocity(velocity);
    EXPECT_LT(velocity.Length(), 5.0f);
}

// The random factor lies from 0.5 up to but not including 1, so a launch at 1000 gives 500 or more
// and stays below 1000. A range is checked because the exact value differs by run.
TEST_F(PhysicsComponent, DebrisLaunchVelocityIsScaledByARandomFactorBelowOne)
{
    tPhysicsActor crate(m_Crate, {0.0f, 0.0f, 300.0f}, false);
    crate.m_pPhysics->MakeDynamicBox(nullptr, MXActorComponent_Physics::kWholeMesh, {1000.0f, 0.0f, 0.0f},
                                     {});
    MXVector3 velocity;
    // Read before any physics step, so neither gravity nor damping has changed the launch
    // velocity.
    crate.m_pPhysics->GetPhysicsActor()->GetLinearVelocity(velocity);
    EXPECT_GE(velocity.x, 500.0f);
    EXPECT_LT(velocity.x, 1000.0f);

    // A second call replaces the body rather than leaking the first.
    crate.m_pPhysics->MakeDynamicBox(nullptr, MXActorComponent_Physics::kWholeMesh, {}, {});
    m_Process.UpdateWithDelta(kPhysicsComponentFrame);
    MXPhysicsRaycastHit hit;
    ASSERT_TRUE(HitsDown({0.0f, 0.0f, 1000.0f}, &hit));
    // The ray must meet the body the component holds now. Once that one is removed the same ray
    // finds nothing, which shows that the first body is gone too.
    EXPECT_EQ(hit.m_pPhysicsObject, crate.m_pPhysics->GetPhysicsActor());
    crate.m_pPhysics->RemovePhysicsActor();
    m_Process.UpdateWithDelta(kPhysicsComponentFrame);
    EXPECT_FALSE(HitsDown({0.0f, 0.0f, 1000.0f}));
}

// Checks how bounds, actor scale and mesh index turn into the debris box.
TEST_F(PhysicsComponent, DebrisBoxSizes)
{
    MXProjectData_Core_SubMesh subMesh;
    // The half extents are 2, 3, 4 and become 4, 6, 8 under the scale of 2. The centre is also 2,
    // 3, 4 but is expected back without the scale.
    subMesh.m_boundingBox = MXAABB({0.0f, 0.0f, 0.0f}, {4.0f, 6.0f, 8.0f});
    m_Crate.m_Collision.m_aSubMesh.push_back(subMesh);
    // A default box has no extent to take a size from. The 20 units used instead are half extents
    // and are not multiplied by the actor's scale.
    tPhysicsComponentShape empty{MXAABB()};

    struct tCase
    {
        const char* m_szName;
        tPhysicsComponentShape* m_pShape;
        uint8_t m_ucIndex;
        bool m_bBody;
        MXVector3 m_vHalfExtents;
        MXVector3 m_vLocalPosition;
    };
    // Index 255 selects the whole mesh. The crate has one sub-mesh, so 0 is valid and 1 is already
    // past the end and must give no body.
    const tCase cases[] = {
        {"whole mesh, scaled by 2", &m_Crate, 255, true, {40.0f, 40.0f, 40.0f}, {0.0f, 0.0f, 0.0f}},
        {"sub-mesh, position unscaled", &m_Crate, 0, true, {4.0f, 6.0f, 8.0f}, {2.0f, 3.0f, 4.0f}},
        {"index past the sub-meshes", &m_Crate, 1, false, {}, {}},
        {"empty bounds: 20 units", &empty, 255, true, {20.0f, 20.0f, 20.0f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        tPhysicsActor crate(*c.m_pShape, {0.0f, 0.0f, 300.0f}, false);
        // Set after Init, so the box can only get this scale if MakeDynamicBox reads it from the
        // transform component when called.
        crate.m_pObject3D->m_vScale = {2.0f, 2.0f, 2.0f};
        crate.m_pPhysics->MakeDynamicBox(nullptr, c.m_ucIndex, {}, {});
        ASSERT_EQ(crate.m_pPhysics->GetPhysicsActor() != nullptr, c.m_bBody);
        // Without a body there is no descriptor for BodyBox to read.
        if (!c.m_bBody)
            continue;
        const MXPhysicsShapeBox& box = BodyBox(crate);
        EXPECT_EQ(box.m_vHalfExtents, c.m_vHalfExtents);
        EXPECT_EQ(box.m_vLocalPosition, c.m_vLocalPosition);
        // The mass is the same 100 for the large box, the small one and the one of default size.
        EXPECT_FLOAT_EQ(box.m_fMass, 100.0f);
    }
}

// The order of choice is the collision mesh if it is registered, then the fallback, then null.
TEST_F(PhysicsComponent, CollisionMeshChoiceAndMeshesWithoutOne)
{
    MXProjectData_Core_Raw_Mesh fallback;
    MXProjectData_Core_Raw_RenderShapeMesh shape;
    EXPECT_EQ(MXActorComponent_Physics::ChooseCollisionMesh(&shape), nullptr);
    shape.m_pCollisionMesh_Fallback = &fallback;
    EXPECT_EQ(MXActorComponent_Physics::ChooseCollisionMesh(&shape), &fallback);
    shape.m_pCollisionMesh = &m_Crate.m_Collision;
    EXPECT_EQ(MXActorComponent_Physics::ChooseCollisionMesh(&shape), &m_Crate.m_Collision);
    m_Crate.m_Collision.m_ulLocalIndex = 0xFFFFFFFF; // not registered: the fallback serves
    EXPECT_EQ(MXActorComponent_Physics::ChooseCollisionMesh(&shape), &fallback);

    // No collision mesh at all: no body, silently.
    tPhysicsComponentShape none{MXAABB({-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f})};
    none.m_RenderShape.m_pCollisionMesh = nullptr;
    // Spawning is on by default here, so Init does try to make a body and has to cope with finding
    // no mesh.
    tPhysicsActor actor(none, {});
    EXPECT_EQ(actor.m_pPhysics->GetPhysicsActor(), nullptr);
    actor.m_pPhysics->MakeDynamicBox(nullptr, MXActorComponent_Physics::kWholeMesh, {}, {});
    EXPECT_EQ(actor.m_pPhysics->GetPhysicsActor(), nullptr);
}

// Uses the mesh shape rather than the box, on an actor that has no transform component; the scale
// therefore comes from the transform passed to Init.
TEST_F(PhysicsComponent, MeshShapeTakesTheActorsScaleAndTheCollisionOffset)
{
    m_Crate.m_RenderShape.m_vCollisionOffset = {0.0f, 0.0f, 5.0f};
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = {0.0f, 0.0f, 100.0f};
    transform.m_LocalTransform->m_vScale = {1.0f, 1.0f, 3.0f};
    transform.UpdateTransforms();
    MXActorEntry actor;
    auto* physics = new MXActorComponent_Physics;
    actor.AddComponent(physics);
    physics->Init(nullptr, nullptr, &m_Crate.m_Prefab, &transform);
    EXPECT_EQ(physics->m_vShapeScale, MXVector3(1.0f, 1.0f, 3.0f));
    ASSERT_NE(physics->GetPhysicsActor(), nullptr);
    const MXPhysicsActorDescriptor* descriptor = physics->GetPhysicsActor()->GetDescriptor();
    ASSERT_EQ(descriptor->m_apShapes.size(), 1u);
    EXPECT_EQ(descriptor->m_apShapes[0]->m_iKind, MXPhysicsShape::KIND_MESH);
    EXPECT_EQ(descriptor->m_apShapes[0]->m_vScale, MXVector3(1.0f, 1.0f, 3.0f));
    // The collision offset is scaled with the actor: 100 + 5 * 3 = 115.
    EXPECT_EQ(descriptor->m_vPosition, MXVector3(0.0f, 0.0f, 115.0f));
}

namespace
{
// The peers share the crate's mesh as a cross-reference (it registers itself); the replica is a bare entry of
// the component, as the world builds it from the component table.
class PhysicsComponentNetwork : public PhysicsComponent
{
public:
    // The mesh type goes into the network type table so that the update's mesh pointer can be
    // encoded as a reference. The replica is never given an Init; what it knows comes from the
    // messages.
    PhysicsComponentNetwork()
    {
        MXDeclareWorldNetworkTypes();
        MXReflectionInterface::GetInstance()->SetNetworkTypeTable({NetworkTestTypeRecord(MeshType())});
        m_Replica.m_eNetworkMode = ACTOR_NETWORK_REPLICA;
        m_Replica.AddComponent(m_pReplica);
    }
    ~PhysicsComponentNetwork() override
    {
        // A derived destructor runs before the base fixture's members are destroyed, so the
        // replica is torn down while the physics process still exists.
        m_Replica.Teardown();
        // The reflection instance is shared by the tests in this program, so the table is emptied
        // for the next one.
        MXReflectionInterface::GetInstance()->SetNetworkTypeTable({});
    }
    static MXReflectedDataType* MeshType()
    {
        return MXProjectData_Core_Raw_RenderShapeMesh::GetReflectedDataType();
    }
    // The replica's body pose.
    MXVector3 ReplicaPosition() const
    {
        MXVector3 position;
        MXQuaternion rotation;
        m_pReplica->GetPhysicsActor()->GetPhysicsTransform(position, rotation);
        return position;
    }

    // What the world hands a replica: the received record with its transform decoded (no glide).
    void Receive(const tNetworkUpdate_ActorState& sent)
    {
        // Sends the state through the encoding, then decodes position and rotation from the
        // quantized transform that came out, so the replica gets values with the precision of the
        // wire.
        tNetworkUpdate_InterpolatedState state;
        state.m_State = NetworkTestRoundTrip(sent);
        const tNetwork_TransformQuantized& t = state.m_State.m_transform;
        state.m_vPosition = {MXConvertHalfToFloat(t.m_usPosX), MXConvertHalfToFloat(t.m_usPosY),
                             MXConvertHalfToFloat(t.m_usPosZ)};
        MXMatrix3x3 rotation;
        MXUnpackQuantizedRotation(rotation, t);
        state.m_qRotation.SetFromMatrix3x3(rotation);
        m_pReplica->ReadNetworkUpdate(state);
    }
    tNetworkUpdate_ActorState Sent(tPhysicsActor& authority)
    {
        tNetworkUpdate_ActorState update;
        authority.m_pPhysics->WriteNetworkUpdate(update);
        return update;
    }

    MXActorEntry m_Replica;
    MXActorComponent_Physics* m_pReplica = new MXActorComponent_Physics;
};
} // namespace

// The authority's group, body, shape kind and pose reach the replica through the encoding; the replica's
// kinematic body follows, goes when an update comes without one and returns with the next that has one.
TEST_F(PhysicsComponentNetwork, TheReplicaMakesMovesAndRemovesAKinematicBodyAsTheAuthoritySays)
{
    tPhysicsActor crate(m_Crate, {100.0f, 0.0f, 200.0f});
    // Changed after the body was made with PHYSICSGROUP_DYNAMIC, so the build message must carry
    // the component's setting.
    crate.m_pPhysics->m_eGroup = PHYSICSGROUP_CUSTOM_2;
    tNetworkBuild_ActorState build;
    crate.m_pPhysics->WriteNetworkBuild(build);
    m_pReplica->ReadNetworkBuild(NetworkTestRoundTrip(build));
    EXPECT_EQ(m_pReplica->m_eGroup, PHYSICSGROUP_CUSTOM_2);

    // Kept for the end of the test, where the same record is received again to bring the body
    // back.
    const tNetworkUpdate_ActorState update = Sent(crate);
    EXPECT_EQ(update.m_pMeshShape, &m_Crate.m_RenderShape);
    EXPECT_EQ(update.m_ucFlags,
              MXActorComponent_Physics::kNetworkHasBody | MXActorComponent_Physics::kNetworkBoxShape);
    Receive(update);
    EXPECT_TRUE(m_pReplica->m_bUseBoxShape);
    ASSERT_NE(m_pReplica->GetPhysicsActor(), nullptr);
    const MXPhysicsActorDescriptor* descriptor = m_pReplica->GetPhysicsActor()->GetDescriptor();
    EXPECT_EQ(descriptor->m_iMovementType, MXPhysicsActorDescriptor::MOVEMENT_KINEMATIC);
    EXPECT_EQ(descriptor->m_iGroup, PHYSICSGROUP_CUSTOM_2);
    EXPECT_EQ(descriptor->m_apShapes[0]->m_iKind, MXPhysicsShape::KIND_BOX);
    // Exact comparison works because whole numbers up to 2048 fit a half float without rounding.
    EXPECT_EQ(ReplicaPosition(), MXVector3(100.0f, 0.0f, 200.0f));

    crate.m_pObject3D->m_vPosition = {100.0f, 0.0f, 500.0f};
    // Pushes the new position into the authority's body before the next update is written.
    Frames(1, {&crate});
    Receive(Sent(crate));
    EXPECT_EQ(ReplicaPosition(), MXVector3(100.0f, 0.0f, 500.0f));

    crate.m_pPhysics->RemovePhysicsActor();
    Receive(Sent(crate));
    EXPECT_EQ(m_pReplica->GetPhysicsActor(), nullptr);
    m_Process.UpdateWithDelta(kPhysicsComponentFrame);
    EXPECT_FALSE(HitsDown({100.0f, 0.0f, 1000.0f})); // neither body is left
    Receive(update);
    EXPECT_NE(m_pReplica->GetPhysicsActor(), nullptr);
}

// A peer's group the physics layer cannot filter is refused; a body without mesh or at zero scale waits for
// a later update.
TEST_F(PhysicsComponentNetwork, APeersUnusableValuesMakeNoBodyAndStopNothing)
{
    // A known value to start from, so that refusing group 200 can be told from storing it or
    // falling back to another.
    m_pReplica->m_eGroup = PHYSICSGROUP_DYNAMIC;
    tNetworkBuild_ActorState build;
    build.m_ucPhysicsGroup = 200;
    m_pReplica->ReadNetworkBuild(NetworkTestRoundTrip(build));
    EXPECT_EQ(m_pReplica->m_eGroup, PHYSICSGROUP_DYNAMIC);

    tNetworkUpdate_ActorState update;
    // The flags promise a box body, but the mesh pointer is still null, so there is nothing to
    // size it from.
    update.m_ucFlags = MXActorComponent_Physics::kNetworkHasBody | MXActorComponent_Physics::kNetworkBoxShape;
    Receive(update);
    EXPECT_EQ(m_pReplica->GetPhysicsActor(), nullptr);
    update.m_pMeshShape = &m_Crate.m_RenderShape;
    update.m_transform.m_usScaleX = update.m_transform.m_usScaleY = update.m_transform.m_usScaleZ = 0;
    Receive(update);
    EXPECT_EQ(m_pReplica->GetPhysicsActor(), nullptr);
    // Only x gets a scale again while y and z stay 0, and that is enough for the body to be made.
    // The earlier refusals must therefore leave the replica able to take a later update.
    update.m_transform.m_usScaleX = MXConvertFloatToHalf(2.0f);
    Receive(update);
    ASSERT_NE(m_pReplica->GetPhysicsActor(), nullptr);
    EXPECT_EQ(m_pReplica->GetPhysicsActor()->GetDescriptor()->m_apShapes[0]->m_iKind,
              MXPhysicsShape::KIND_BOX);
}
