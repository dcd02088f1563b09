// The ragdoll component: a ragdoll made from the collection and the skeleton of the actor's mesh, the
// actor placed by a simulated ragdoll and followed by a root-driven one, and the choice among pairs.
#include "Animation/MXAnimGraph.h"
#include "Animation/MXAnimTask_Ragdoll.h"
#include "Animation/MXAnimationProcessMX.h"
#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "Geometry/MXTransformSpace.h"
#include "NetworkTestSession.h"
#include "Physics/MXPhysicsInterface.h"
#include "Physics/MXPhysicsProcessBullet.h"
#include "Physics/MXProjectData_Core_Raw_PhysicsCollection.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "TestLog.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_Ragdoll.h"
#include "world/MXWorldNetworkMessages.h"
#include "world/MXWorldNetworkRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
// One simulation step in seconds. The 240 steps of the first test make 240 / 60 = 4 seconds of
// falling.
constexpr float kRagdollComponentFrame = 1.0f / 60.0f;

// Two boxes standing on each other, named after the chain's first two bones, and a ball joint.
constexpr char kTwoBodies[] = R"(<PhysX30Collection>
  <PxRigidDynamic><Id>1</Id><Name>Root</Name><GlobalPose>0 0 0 1 0 0 0</GlobalPose>
    <Shapes><PxShape><Geometry><PxBoxGeometry><HalfExtents>5 5 19</HalfExtents></PxBoxGeometry></Geometry>
      <LocalPose>0 0 0 1 0 0 20</LocalPose></PxShape></Shapes></PxRigidDynamic>
  <PxRigidDynamic><Id>2</Id><Name>Link1</Name><GlobalPose>0 0 0 1 0 0 40</GlobalPose>
    <Shapes><PxShape><Geometry><PxBoxGeometry><HalfExtents>5 5 19</HalfExtents></PxBoxGeometry></Geometry>
      <LocalPose>0 0 0 1 0 0 20</LocalPose></PxShape></Shapes></PxRigidDynamic>
  <PxSphericalJoint><Actors><actor0>1</actor0><actor1>2</actor1></Actors>
    <LocalPose><eACTOR0>0 0 0 1 0 0 40</eACTOR0><eACTOR1>0 0 0 1 0 0 0</eACTOR1></LocalPose></PxSphericalJoint>
</PhysX30Collection>)";

// A chain of three bones standing up, 40 apart, a mesh whose first level of detail uses it, and a bound
// collection of bodies named after the bones.
struct tRagdollData
{
    // Builds everything a ragdoll needs without loading files: bones, a mesh that leads to them, a
    // prefab that names the mesh, and a collection that is already bound. The checks in here are
    // EXPECT because ASSERT returns from its function and cannot be used in a constructor.
    tRagdollData()
    {
        for (uint32_t j = 0; j < 3; ++j)
        {
            auto* bone = new MXProjectData_Core_Raw_AnimationSkeletonBone;
            bone->m_strName = j == 0 ? "Root" : "Link" + std::to_string(j);
            bone->m_ulBoneIndex = j;
            // Relative to the parent: 0, 40 and 40 put the bones at heights 0, 40 and 80.
            bone->m_vLocalTranslation = {0.0f, 0.0f, j == 0 ? 0.0f : 40.0f};
            // The inverse of the bone's place in the model, so it grows along the chain: bone 2
            // stands at 80 and gets -80. It has to agree with the local offsets above.
            bone->m_vInvObjTranslation = {0.0f, 0.0f, -40.0f * static_cast<float>(j)};
            // Each bone points at the one pushed just before it, so parents must be added ahead of
            // their children.
            bone->m_pParentBone = j == 0 ? nullptr : m_Skeleton.m_apBones[j - 1];
            m_Skeleton.m_apBones.push_back(bone);
        }
        auto* lod = new MXProjectData_Core_Raw_RenderShapeMeshLod;
        // The skeleton is reached only through the mesh's level of detail. A later test clears
        // this pointer to get a mesh without a skeleton.
        lod->m_pSkeleton = &m_Skeleton;
        m_Mesh.m_apLods.push_back(lod);
        m_Prefab.m_pDefaultEditorShape = &m_Mesh;

        m_Collection.m_strName = "chain";
        const std::vector<uint8_t> text(kTwoBodies, kTwoBodies + std::strlen(kTwoBodies));
        for (uint8_t byte : text)
            m_Collection.m_acData.push_back(byte);
        // The text is parsed, written out in the binary form and bound from those bytes. The
        // component works with the bound data in m_pRunData; filling m_acData alone would give no
        // ragdoll.
        MXPhysicsCollection collection;
        std::string error;
        EXPECT_TRUE(MXPhysicsCollection::ReadXml(text, collection, error)) << error;
        std::vector<uint8_t> cooked;
        collection.Write(cooked);
        m_Collection.m_pRunData = MXPhysicsCollectionRunData::Bind("chain", m_Collection.m_XRefGUID, cooked);
    }
    // Releases whatever m_pRunData holds at the end, so a test that clears the pointer for a while
    // has to put it back.
    ~tRagdollData() { MXPhysicsCollectionRunData::Release(m_Collection.m_pRunData); }

    // The order of the members matters: the mesh points at the skeleton and the prefab at the
    // mesh, and reverse destruction removes each user before what it uses.
    MXProjectData_Core_Raw_AnimationSkeleton m_Skeleton;
    MXProjectData_Core_Raw_RenderShapeMesh m_Mesh;
    MXProjectData_Core_Raw_ActorPrefab m_Prefab;
    MXProjectData_Core_Raw_PhysicsCollection m_Collection;
};

// An actor with a position component and a ragdoll component. The two raw pointers are shortcuts
// to components added to m_pActor, and are good only as long as that actor keeps them.
struct tRagdollActor
{
    tRagdollActor(tRagdollData& data, const MXVector3& position, bool init = true)
    {
        m_Transform.m_LocalTransform->m_vPosition = position;
        // The position is written to the local transform, so the transforms are brought up to date
        // before the components are initialised from them.
        m_Transform.UpdateTransforms();
        m_pObject3D = new MXActorComponent_Object3D;
        m_pRagdoll = new MXActorComponent_Ragdoll;
        m_pActor->AddComponent(m_pObject3D);
        m_pActor->AddComponent(m_pRagdoll);
        // Set before Init, because Init already tries to make the ragdoll from it.
        m_pRagdoll->m_pPhysicsCollection = &data.m_Collection;
        m_pObject3D->Init(nullptr, nullptr, &data.m_Prefab, &m_Transform);
        // Skipped by tests that must first change the component's inputs, or that let network
        // records fill them.
        if (init)
            m_pRagdoll->Init(nullptr, nullptr, &data.m_Prefab, &m_Transform);
    }
    // Comes before the actor so that it outlives the components that were given its address.
    MXProjectData_Core_Raw_MXObjectTransform m_Transform;
    std::unique_ptr<MXActorEntry> m_pActor = std::make_unique<MXActorEntry>();
    MXActorComponent_Object3D* m_pObject3D;
    MXActorComponent_Ragdoll* m_pRagdoll;
};

class RagdollComponent : public testing::Test
{
public:
    ~RagdollComponent() override
    {
        // The floor can only be removed through a living process. One test ends the process
        // itself, and there is then nothing to call.
        if (m_pFloor && m_pProcess)
            m_pProcess->GetActorInterface()->RemoveActor(m_pFloor);
    }
    void AddFloor()
    {
        auto* box = new MXPhysicsShapeBox;
        box->m_vHalfExtents = {3000, 3000, 50};
        MXPhysicsActorDescriptor floor;
        floor.m_iKind = 1;
        floor.m_apShapes.emplace_back(box);
        // The box reaches 50 up and down from its centre at -50, so its top face lies at height 0.
        floor.m_vPosition = {0, 0, -50};
        m_pFloor = m_pProcess->GetActorInterface()->CreateActor(floor);
    }

    // Declared before m_Data, so the bound collection is released while the process still exists,
    // unless the test has ended the process early.
    std::unique_ptr<MXPhysicsProcessBullet> m_pProcess = std::make_unique<MXPhysicsProcessBullet>();
    MXPhysicsActor* m_pFloor = nullptr;
    tRagdollData m_Data;
};
} // namespace

// Started at the actor (as the ragdoll animation does) and simulated, the ragdoll collapses onto the
// floor and places its actor; root-driven, it follows the actor.
TEST_F(RagdollComponent, ASimulatedRagdollPlacesItsActorAndARootDrivenOneFollowsIt)
{
    AddFloor();
    tRagdollActor actor(m_Data, {0, 0, 300});
    MXPhysicsActorRagdoll* ragdoll = actor.m_pRagdoll->GetRagdollActor();
    ASSERT_NE(ragdoll, nullptr);
    ASSERT_NE(actor.m_pRagdoll->GetRagdollSkeleton(), nullptr);
    // Init found the actor's position component by itself; the test never sets m_pPosition. This
    // is the component the ragdoll moves and follows.
    EXPECT_EQ(actor.m_pRagdoll->m_pPosition, actor.m_pObject3D);

    MXSkeletonMX skeleton(&m_Data.m_Skeleton);
    MXSkeletonPose pose(&skeleton);
    MXRagdollPoseMX ragdollPose(&pose);
    // The start place repeats the actor's own, 300 up, so the bodies begin where the actor stands.
    ASSERT_TRUE(ragdoll->StartSimulation(&ragdollPose, {MXQuaternion(), {0, 0, 300}}));
    // Two bodies for three bones: the collection has none for Link2.
    ASSERT_EQ(ragdoll->GetBodies().size(), 2u);
    EXPECT_EQ(ragdoll->GetBodies()[0]->GetDescriptor()->m_iGroup, PHYSICSGROUP_RAGDOLL_NO_COLLISION);
    ragdoll->SetMovementType(MXPhysicsActorRagdoll::MOVEMENT_SIMULATED);
    for (int i = 0; i < 240; ++i)
    {
        // The order carries the result from one stage to the next: the step moves the bodies, the
        // pose and the ragdoll's root are read from them, and only then does the component place
        // the actor.
        m_pProcess->UpdateWithDelta(kRagdollComponentFrame);
        ragdoll->UpdateAnimationFromPhysics(&ragdollPose);
        actor.m_pRagdoll->Update(kRagdollComponentFrame);
    }
    // The root follows the root bone's body: it lies at the floor now, 300 below where it began.
    EXPECT_LT(actor.m_pObject3D->m_vPosition.z, 60.0f);
    MXVector3 position;
    MXQuaternion rotation;
    float scale = 0.0f;
    // Bone 1 is Link1. Its body hangs on the joint 40 up in the root body's frame, so falling over
    // can turn it but leaves its origin 40 from the root, whatever happened to the root in the
    // world.
    pose.GetBoneModelTransform(1, position, rotation, scale);
    EXPECT_NEAR(position.z, 40.0f, 0.1f) << "the root bone sits at its bind place in the ragdoll's space";

    ragdoll->SetMovementType(MXPhysicsActorRagdoll::MOVEMENT_ROOT_DRIVEN);
    // The direction is now reversed: the actor is moved by hand, and one component update carries
    // the place to the ragdoll. No physics step runs in between, so the comparison can be exact.
    actor.m_pObject3D->m_vPosition = {500, 0, 100};
    actor.m_pRagdoll->Update(kRagdollComponentFrame);
    ragdoll->GetRootTransform(position, rotation);
    EXPECT_EQ(position, MXVector3(500, 0, 100));
}

TEST_F(RagdollComponent, WithoutABoundCollectionOrASkeletonNoRagdollIsMade)
{
    MXTestLog log;
    {
        MXPhysicsCollectionRunData* bound = m_Data.m_Collection.m_pRunData;
        // The collection is present but has no run data while Init runs, so the component is left
        // without a ragdoll.
        m_Data.m_Collection.m_pRunData = nullptr;
        tRagdollActor actor(m_Data, {0, 0, 0});
        EXPECT_EQ(actor.m_pRagdoll->GetRagdollActor(), nullptr) << "not bound yet";
        // Put back for the attempts below, and also because the destructor of the data releases it
        // from here.
        m_Data.m_Collection.m_pRunData = bound;
        // Binding alone is not enough now. A direct call does not take the mesh from the prefab,
        // so it ends with the message until m_pRagdollShape is set.
        actor.m_pRagdoll->CreateRagdollActor();
        EXPECT_EQ(actor.m_pRagdoll->GetRagdollActor(), nullptr);
        EXPECT_EQ(log.Count("Ragdoll mesh shape not set in ragdoll component"), 1);
        actor.m_pRagdoll->m_pRagdollShape = &m_Data.m_Mesh;
        actor.m_pRagdoll->CreateRagdollActor();
        EXPECT_NE(actor.m_pRagdoll->GetRagdollActor(), nullptr);
    }
    // The first actor is gone by the end of its block, so this change to the shared mesh reaches
    // only the next one.
    m_Data.m_Mesh.m_apLods[0]->m_pSkeleton = nullptr;
    tRagdollActor bare(m_Data, {0, 0, 0});
    EXPECT_EQ(bare.m_pRagdoll->GetRagdollActor(), nullptr);
    EXPECT_EQ(log.Count("no skeleton"), 1);
}

TEST_F(RagdollComponent, PotentialShapesArePickedAtRandomOrNotAtAll)
{
    tRagdollActor actor(m_Data, {0, 0, 0}, false);
    auto* pair = new GHProjectData_RagdollMesh_Ref;
    pair->m_pMesh = &m_Data.m_Mesh;
    pair->m_pPhysics = &m_Data.m_Collection;
    actor.m_pRagdoll->m_ppPotentialRagdollShapes.push_back(pair);
    // With no collection of its own, the component can get one only from the listed pair.
    actor.m_pRagdoll->m_pPhysicsCollection = nullptr;
    actor.m_pRagdoll->m_bRagdollShapeRandom = false;
    // A list that is present but not to be picked from leaves the component empty: it does not
    // fall back to the prefab's mesh.
    actor.m_pRagdoll->Init(nullptr, nullptr, &m_Data.m_Prefab, &actor.m_Transform);
    EXPECT_EQ(actor.m_pRagdoll->GetRagdollActor(), nullptr) << "listed shapes, none to be picked";

    actor.m_pRagdoll->SelectRagdollShape(5, true); // out of range: nothing
    EXPECT_EQ(actor.m_pRagdoll->m_pRagdollShape, nullptr);
    // With one pair in the list the random choice can only be index 0, so the checks below have a
    // fixed answer.
    actor.m_pRagdoll->m_bRagdollShapeRandom = true;
    actor.m_pRagdoll->Init(nullptr, nullptr, &m_Data.m_Prefab, &actor.m_Transform);
    EXPECT_EQ(actor.m_pRagdoll->m_pRagdollShape, &m_Data.m_Mesh);
    EXPECT_EQ(actor.m_pRagdoll->m_pPhysicsCollection, &m_Data.m_Collection);
    MXPhysicsActorRagdoll* first = actor.m_pRagdoll->GetRagdollActor();
    ASSERT_NE(first, nullptr);
    // The same pair is chosen again and the ragdoll rebuilt, so the pointer in first must not be
    // used after this call. Only non-null is checked, since a new object may get the old address.
    actor.m_pRagdoll->SelectRagdollShape(0, true);
    EXPECT_NE(actor.m_pRagdoll->GetRagdollActor(), nullptr) << "made again";
}

// The program ends physics before the world: the ragdoll goes with its component afterwards.
TEST_F(RagdollComponent, ARagdollOutlivingThePhysicsProcessIsFreedWithItsComponent)
{
    // Held by pointer so that the test decides when the actor goes; as a plain local it would be
    // destroyed at the closing brace.
    auto actor = std::make_unique<tRagdollActor>(m_Data, MXVector3{0, 0, 0});
    ASSERT_NE(actor->m_pRagdoll->GetRagdollActor(), nullptr);
    m_pProcess.reset();
    actor.reset();
}

// A ragdoll task of the actor's graph lets go of the ragdoll before the component removes it, whichever
// of the two components goes first.
TEST_F(RagdollComponent, TheGraphsRagdollTaskIsStoppedBeforeTheRagdollGoes)
{
    AddFloor();
    MXAnimationProcessMX animation;
    // The animation process and the definition come before the actor, so they are destroyed after
    // it and its graph.
    MXProjectData_Core_Raw_AnimationGraph definition;
    tRagdollActor actor(m_Data, {0, 0, 300});
    MXPhysicsActorRagdoll* ragdoll = actor.m_pRagdoll->GetRagdollActor();
    ASSERT_NE(ragdoll, nullptr);
    // Added after the ragdoll component, so the ragdoll component is deleted first.
    auto* graphComponent = new MXActorComponent_AnimationGraph;
    actor.m_pActor->AddComponent(graphComponent);
    graphComponent->m_pGraph = animation.CreateAnimGraph(&definition, nullptr);
    auto* task = new MXAnimTask_Ragdoll_Simulate;
    graphComponent->m_pGraph->PlayTask(task, 0.0f);
    // A rotation as x, y, z, w and then a position: no turn, 300 up, the same place as the actor.
    const float transform[7] = {0, 0, 0, 1, 0, 0, 300};
    task->StartSimulation(ragdoll, transform, 2.0f, MXPhysicsActorRagdoll::MOVEMENT_HELD);
    MXSkeletonMX skeleton(&m_Data.m_Skeleton);
    MXSkeletonPose pose(&skeleton);
    pose.ResetToBindPose();
    // Playing the task and handing it the ragdoll do not start the bodies by themselves here; the
    // simulation is checked once the task has sampled a pose, which gives it something to start
    // from.
    task->SamplePose(&pose);
    ASSERT_TRUE(ragdoll->IsSimulating());

    actor.m_pRagdoll->Shutdown();
    EXPECT_EQ(task->GetRagdoll(), nullptr);
    // The ragdoll is still read after Shutdown, so that call stops it and cuts the task's link but
    // does not yet free it.
    EXPECT_FALSE(ragdoll->IsSimulating());
    // Called by hand because the pose and the skeleton were declared after the actor and would
    // otherwise be destroyed before its components.
    actor.m_pActor->Teardown(); // the graph's task no longer reaches the freed ragdoll
}

namespace
{
// The peers share the mesh and the collection as cross-references (each registers itself).
class RagdollComponentNetwork : public RagdollComponent
{
public:
    RagdollComponentNetwork()
    {
        MXDeclareWorldNetworkTypes();
        // The records carry references to a mesh and a collection, so the table must list both
        // types for the round trip to encode them.
        MXReflectionInterface::GetInstance()->SetNetworkTypeTable(
            {NetworkTestTypeRecord(MXProjectData_Core_Raw_RenderShapeMesh::GetReflectedDataType()),
             NetworkTestTypeRecord(MXProjectData_Core_Raw_PhysicsCollection::GetReflectedDataType())});
    }
    // The table belongs to a shared singleton, so it is emptied again for the tests that follow.
    ~RagdollComponentNetwork() override { MXReflectionInterface::GetInstance()->SetNetworkTypeTable({}); }
    static void Receive(tRagdollActor& replica, const tNetworkUpdate_ActorState& update)
    {
        tNetworkUpdate_InterpolatedState state;
        // The record goes through encoding and decoding first, so the replica sees only what
        // really travels, not the authority's struct.
        state.m_State = NetworkTestRoundTrip(update);
        state.m_vPosition = {0, 0, 300};
        replica.m_pRagdoll->ReadNetworkUpdate(state);
    }
};
} // namespace

// The collection and the authority's fall reach the replica through the encoding: the replica makes its
// ragdoll from the sent mesh, starts it only in its graph's ragdoll task, then simulates and holds it as
// the authority's does.
TEST_F(RagdollComponentNetwork, AReplicaFallsWhenItsAuthorityDoesAndOnlyInItsRagdollTask)
{
    tRagdollData& data = m_Data;
    MXAnimationProcessMX animation;
    MXProjectData_Core_Raw_AnimationGraph definition;
    tRagdollActor authority(data, {0, 0, 300});
    ASSERT_NE(authority.m_pRagdoll->GetRagdollActor(), nullptr);
    tNetworkBuild_ActorState build;
    authority.m_pRagdoll->WriteNetworkBuild(build);
    tRagdollActor replica(data, {0, 0, 0}, false);
    // Cleared and left without Init, so the collection checked below can have come only from the
    // build record.
    replica.m_pRagdoll->m_pPhysicsCollection = nullptr;
    replica.m_pRagdoll->ReadNetworkBuild(NetworkTestRoundTrip(build));
    EXPECT_EQ(replica.m_pRagdoll->m_pPhysicsCollection, &data.m_Collection);
    replica.m_pRagdoll->ReadNetworkBuild(tNetworkBuild_ActorState());
    EXPECT_EQ(replica.m_pRagdoll->m_pPhysicsCollection, &data.m_Collection)
        << "an absent collection keeps ours";
    auto* graphComponent = new MXActorComponent_AnimationGraph;
    replica.m_pActor->AddComponent(graphComponent);
    graphComponent->m_pGraph = animation.CreateAnimGraph(&definition, nullptr);

    tNetworkUpdate_ActorState update;
    update.m_pMeshShape = &data.m_Mesh; // the mesh-shape component's part of the record
    authority.m_pRagdoll->WriteNetworkUpdate(update);
    // The flag follows the authority's movement type: clear while its ragdoll is not simulated,
    // set by the second write after the change.
    EXPECT_EQ(update.m_ucFlags & MXActorComponent_Ragdoll::kNetworkSimulated, 0);
    authority.m_pRagdoll->GetRagdollActor()->SetMovementType(MXPhysicsActorRagdoll::MOVEMENT_SIMULATED);
    authority.m_pRagdoll->WriteNetworkUpdate(update);
    EXPECT_NE(update.m_ucFlags & MXActorComponent_Ragdoll::kNetworkSimulated, 0);

    // Outside a ragdoll task the flag is ignored: the ragdoll is made and waits.
    Receive(replica, update);
    MXPhysicsActorRagdoll* ragdoll = replica.m_pRagdoll->GetRagdollActor();
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_FALSE(ragdoll->IsSimulating());
    EXPECT_NE(ragdoll->GetMovementType(), MXPhysicsActorRagdoll::MOVEMENT_SIMULATED);

    auto* task = new MXAnimTask_Ragdoll_Simulate;
    graphComponent->m_pGraph->PlayTask(task, 0.0f);
    // The same record has a different effect now that the task is playing: the component hands
    // over its ragdoll and its own maximum duration. The bodies start with the sample below, and
    // the next update sets the movement type.
    Receive(replica, update);
    EXPECT_EQ(task->GetRagdoll(), ragdoll);
    EXPECT_EQ(task->GetDuration(), replica.m_pRagdoll->m_fMaxRagdollDuration);
    MXSkeletonMX skeleton(&data.m_Skeleton);
    MXSkeletonPose pose(&skeleton);
    pose.ResetToBindPose();
    task->SamplePose(&pose);
    ASSERT_TRUE(ragdoll->IsSimulating());
    Receive(replica, update);
    EXPECT_EQ(ragdoll->GetMovementType(), MXPhysicsActorRagdoll::MOVEMENT_SIMULATED);
    // A cleared flag turns a running ragdoll to held; it does not take it from the task.
    update.m_ucFlags = 0;
    Receive(replica, update);
    EXPECT_EQ(ragdoll->GetMovementType(), MXPhysicsActorRagdoll::MOVEMENT_HELD);
    replica.m_pActor->Teardown();
}
