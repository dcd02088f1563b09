// The mesh-shape component: its pawn follows the actor's transform, the actor's box is the mesh's box
// times the largest scale, a hibernating actor's pawn is out of the registry, the network records carry the
// pawn to replicas, and skinned meshes get their skeleton and skinned-mesh result.
#include "Animation/MXAnimationData.h"
#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "Geometry/MXHalfFloat.h"
#include "Geometry/MXTransformSpace.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "Rendering/MXSkinnedMeshResult.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
// SetUp builds an actor with a position component and a mesh-shape component, whose Init creates
// the pawn that the renderer sees. The tests change the position, the mesh, the hibernation state
// or a network record, run Update or the matching read or write call, and check the pawn, the
// actor's bounds, the registry or the record. The pawn points into the component and the actor
// instead of holding copies, so their lifetimes and the order of teardown matter. Replica and
// unlinked cases build a second actor inside the test.
class MeshShapeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        m_pMesh = std::make_unique<MXProjectData_Core_Raw_Mesh>();
        m_pMesh->m_boundingBox = MXAABB({-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
        m_pShape = std::make_unique<MXProjectData_Core_Raw_RenderShapeMesh>();
        auto* lod = new MXProjectData_Core_Raw_RenderShapeMeshLod;
        lod->m_apLayers[0]->m_pMesh = m_pMesh.get();
        m_pShape->m_apLods.push_back(lod);
        m_pShape->PostLoad();
        m_Prefab.m_pDefaultEditorShape = m_pShape.get();

        m_Transform.m_LocalTransform->m_vPosition = {10.0f, 20.0f, 30.0f};
        // Only y is scaled, so a box that uses the largest scale on all axes can be told from one
        // scaled axis by axis.
        m_Transform.m_LocalTransform->m_vScale = {1.0f, 3.0f, 1.0f};
        m_Transform.UpdateTransforms();

        m_pPosition = new MXActorComponent_Object3D;
        m_pMeshShape = new MXActorComponent_MeshShape;
        m_Actor.AddComponent(m_pPosition);
        m_Actor.AddComponent(m_pMeshShape);
        // The link is made by hand here; the test of the unlinked mesh covers the case where Init
        // has to find it.
        m_pMeshShape->m_pPositionComponent = m_pPosition;
        // The position component goes first, so it already holds the spawn position and scale when
        // the mesh shape that follows it is initialised.
        m_pPosition->Init(nullptr, nullptr, &m_Prefab, &m_Transform);
        m_pMeshShape->Init(nullptr, nullptr, &m_Prefab, &m_Transform);
    }
    // The skinned-mesh test has already torn the actor down by the time this runs, so Teardown has
    // to accept a second call.
    void TearDown() override { m_Actor.Teardown(); }

    static bool IsRegistered(MXProjectData_Core_Raw_EditorPawn* pawn)
    {
        std::vector<void*> pawns;
        MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(
            pawns, MXProjectData_Core_Raw_EditorPawn::GetReflectedDataType(), false);
        return std::find(pawns.begin(), pawns.end(), pawn) != pawns.end();
    }

    // The mesh, shape, prefab and transform are declared before the actor and so are destroyed
    // after it. The prefab and the shape's lod only borrow what they point at.
    std::unique_ptr<MXProjectData_Core_Raw_Mesh> m_pMesh;
    std::unique_ptr<MXProjectData_Core_Raw_RenderShapeMesh> m_pShape;
    MXProjectData_Core_Raw_ActorPrefab m_Prefab;
    MXProjectData_Core_Raw_MXObjectTransform m_Transform;
    MXActorEntry m_Actor;
    MXActorComponent_Object3D* m_pPosition = nullptr;
    MXActorComponent_MeshShape* m_pMeshShape = nullptr;
};
} // namespace

TEST_F(MeshShapeTest, ThePawnFollowsThePositionAndTheBoxUsesTheLargestScale)
{
    MXProjectData_Core_Raw_EditorPawn* pawn = m_pMeshShape->GetPawn();
    ASSERT_NE(pawn, nullptr);
    EXPECT_EQ(m_pMeshShape->GetMesh(), m_pShape.get());
    EXPECT_EQ(*pawn->m_ppMesh, m_pShape.get());
    EXPECT_EQ(pawn->m_ulViewMask, 0xFFFFFFFFu);
    // Compared by address: the pawn reads the actor's own mask, so a change there needs no copy,
    // but the actor must outlive the pawn.
    EXPECT_EQ(pawn->m_puqUpdateRegionMask, &m_Actor.m_ulUpdateRegionMask);
    EXPECT_EQ(pawn->m_ulEditorPawn, 0u);
    EXPECT_TRUE(IsRegistered(pawn));
    // Init also fills in the link in the other direction, from the position component to the mesh
    // shape.
    EXPECT_EQ(m_pPosition->m_pComponent_MeshShape, m_pMeshShape);

    m_pPosition->m_vPosition = {5.0f, 6.0f, 7.0f};
    m_pMeshShape->Update(0.016f);
    const MXMatrix4x4& world = pawn->m_pTransform->m_WorldTransform->m_mScaled;
    // Row 3 of the matrix holds the translation, and the scale sits in the rows above it.
    EXPECT_FLOAT_EQ(world[3][0], 5.0f);
    EXPECT_FLOAT_EQ(world[3][2], 7.0f);
    EXPECT_FLOAT_EQ(world[1][1], 3.0f); // the y scale on the diagonal
    EXPECT_FLOAT_EQ(m_pMeshShape->GetMaxScale(), 3.0f);
    // The mesh reaches 1 unit from its centre and the largest scale is 3, so the box reaches 3
    // units on every axis: x runs from 5 - 3 = 2 to 5 + 3 = 8, although the x scale is only 1.
    EXPECT_EQ(m_Actor.GetBounds().m_vMin, MXVector3(2.0f, 3.0f, 4.0f));
    EXPECT_EQ(m_Actor.GetBounds().m_vMax, MXVector3(8.0f, 9.0f, 10.0f));

    // Without a mesh the box collapses to the position.
    m_pMeshShape->SetMesh(nullptr, 255);
    m_pMeshShape->Update(0.016f);
    EXPECT_EQ(m_Actor.GetBounds().m_vMin, MXVector3(5.0f, 6.0f, 7.0f));
    EXPECT_EQ(m_Actor.GetBounds().m_vMax, MXVector3(5.0f, 6.0f, 7.0f));
}

// Prefab data leaves the link empty: the actor's own transform is found at init, so the pawn and the
// records it writes follow the actor.
TEST_F(MeshShapeTest, AnUnlinkedMeshFindsItsActorsTransformAtInit)
{
    MXActorEntry actor;
    auto* position = new MXActorComponent_Object3D;
    auto* shape = new MXActorComponent_MeshShape;
    actor.AddComponent(shape); // before its transform: the order of the records does not matter
    actor.AddComponent(position);
    position->Init(nullptr, nullptr, &m_Prefab, &m_Transform);
    shape->Init(nullptr, nullptr, &m_Prefab, &m_Transform);
    // The search goes through the actor's components, which is why both have to be added before
    // Init is called.
    EXPECT_EQ(shape->m_pPositionComponent, position);
    EXPECT_EQ(position->m_pComponent_MeshShape, shape);

    // Half floats between 1024 and 2048 have a spacing of 1, so 1770 survives the conversion
    // exactly and can be compared without a tolerance.
    position->m_vPosition = {1770.0f, 6.0f, 7.0f};
    shape->Update(0.016f);
    tNetworkUpdate_ActorState update;
    shape->WriteNetworkUpdate(update);
    EXPECT_EQ(MXConvertHalfToFloat(update.m_transform.m_usPosX), 1770.0f);
    actor.Teardown();
}

TEST_F(MeshShapeTest, SettingTheCurrentMeshChangesNothingNotEvenTheSelector)
{
    MXProjectData_Core_Raw_EditorPawn* pawn = m_pMeshShape->GetPawn();
    // The shape is already set, so the call ends before the selector is stored and the pawn keeps
    // 255. Changing only the selector this way has no effect; the next call changes the mesh, to
    // null, and its selector 2 is taken.
    m_pMeshShape->SetMesh(m_pShape.get(), 2);
    EXPECT_EQ(pawn->m_ucSubMesh, 255);
    m_pMeshShape->SetMesh(nullptr, 2);
    EXPECT_EQ(pawn->m_ucSubMesh, 2);
    EXPECT_EQ(*pawn->m_ppMesh, nullptr); // the pawn reads the component's member
}

TEST_F(MeshShapeTest, AHibernatingActorsPawnLeavesTheRegistryAndComesBackOnWaking)
{
    MXProjectData_Core_Raw_EditorPawn* pawn = m_pMeshShape->GetPawn();
    m_pMeshShape->OnHibernate(true);
    EXPECT_FALSE(IsRegistered(pawn));
    // A repeated call changes nothing, and calls are not counted: the single wake-up below brings
    // the pawn back after two requests to hibernate.
    m_pMeshShape->OnHibernate(true);
    EXPECT_FALSE(IsRegistered(pawn));
    m_pMeshShape->OnHibernate(false);
    EXPECT_TRUE(IsRegistered(pawn));
    // Torn down while hibernating: the pawn goes without a second unregistration.
    m_pMeshShape->OnHibernate(true);
}

namespace
{
// Network records store half floats. The values compared through this helper are exact in that
// format, so EXPECT_EQ needs no tolerance.
float Half(uint16_t value)
{
    return MXConvertHalfToFloat(value);
}
} // namespace

TEST_F(MeshShapeTest, TheAuthorityWritesItsMeshTransformParametersAndSharedPose)
{
    MXProjectData_Core_Raw_EditorPawn* pawn = m_pMeshShape->GetPawn();
    // These four values travel in the record as its exposed parameters, so x comes back as 0.5 and
    // w as -4.
    pawn->m_vShading1 = {0.5f, 1.0f, 2.0f, -4.0f};
    m_pPosition->m_vPosition = {5.0f, 6.0f, 7.0f};
    m_pMeshShape->Update(0.016f);

    tNetworkUpdate_ActorState update;
    update.m_transform.m_cYaw = 9; // written only by an actor without a position component
    m_pMeshShape->WriteNetworkUpdate(update);
    EXPECT_EQ(update.m_pMeshShape, m_pShape.get());
    EXPECT_EQ(Half(update.m_transform.m_usPosX), 5.0f);
    EXPECT_EQ(Half(update.m_transform.m_usPosZ), 7.0f);
    EXPECT_EQ(Half(update.m_transform.m_usScaleY), 3.0f);
    EXPECT_EQ(update.m_transform.m_cYaw, 9);
    EXPECT_EQ(Half(update.m_usExposedParamX), 0.5f);
    EXPECT_EQ(Half(update.m_usExposedParamW), -4.0f);
    EXPECT_EQ(update.m_usSharedPoseActor, 0xFFFF);
    // The transform travels through the position component.
    tNetworkBuild_ActorState build;
    m_pMeshShape->WriteNetworkBuild(build);
    EXPECT_EQ(build.m_transform.m_usPosX, 0);

    // A hidden pawn replicates without a mesh.
    pawn->m_ulViewMask = 0;
    // The record still holds the shape from the first call, so the null has to be written over it
    // and not merely left out.
    m_pMeshShape->WriteNetworkUpdate(update);
    EXPECT_EQ(update.m_pMeshShape, nullptr);

    // Without a position component the pawn's own placement, its turn included, is sent.
    m_pMeshShape->m_pPositionComponent = nullptr;
    // The identity also clears this matrix's translation, yet the record below still gets y = 6.
    // Only the turn is taken from here; the position comes from another part of the world
    // transform.
    pawn->m_pTransform->m_WorldTransform->m_mRigid.SetIdentity();
    pawn->m_pTransform->m_WorldTransform->m_mRigid.SetMatrix3x3(
        []
        {
            MXMatrix3x3 turn;
            turn.SetFromYawPitchRoll(-1.5707964f, 0.0f, 0.0f);
            return turn;
        }());
    m_pMeshShape->WriteNetworkBuild(build);
    EXPECT_EQ(Half(build.m_transform.m_usPosY), 6.0f);
    EXPECT_EQ(build.m_transform.m_cYaw, 95);
}

TEST_F(MeshShapeTest, AReplicaBuildsItsPawnFromTheRecordAndDropsItWithTheMesh)
{
    MXActorEntry replica;
    auto* position = new MXActorComponent_Object3D;
    auto* meshShape = new MXActorComponent_MeshShape;
    replica.AddComponent(position);
    replica.AddComponent(meshShape);
    // Set before the first record is read, since this actor is to be driven by records and not by
    // its own Update.
    replica.m_eNetworkMode = ACTOR_NETWORK_REPLICA;
    MXProjectData_Core_Raw_MXObjectTransform origin;
    position->Init(nullptr, nullptr, nullptr, &origin);

    tNetworkUpdate_InterpolatedState state;
    state.m_State.m_pMeshShape = m_pShape.get();
    state.m_State.m_transform.m_usScaleX = MXConvertFloatToHalf(2.0f);
    state.m_State.m_usExposedParamY = MXConvertFloatToHalf(0.25f);
    // The position comes from the interpolated state at full precision, while the scale and
    // parameters are unpacked from the record's half floats.
    state.m_vPosition = {100.0f, 0.0f, 50.0f};
    // The mesh shape was never initialised. The first record with a mesh creates and registers the
    // pawn and also links the position component, as the checks below show.
    meshShape->ReadNetworkUpdate(state);
    MXProjectData_Core_Raw_EditorPawn* pawn = meshShape->GetPawn();
    ASSERT_NE(pawn, nullptr);
    EXPECT_TRUE(IsRegistered(pawn));
    EXPECT_EQ(meshShape->GetMesh(), m_pShape.get());
    EXPECT_EQ(meshShape->m_pPositionComponent, position);
    EXPECT_EQ(pawn->m_pTransform->m_WorldTransform->m_mScaled.GetTranslation(),
              MXVector3(100.0f, 0.0f, 50.0f));
    EXPECT_FLOAT_EQ(pawn->m_pTransform->m_WorldTransform->m_mScaled[0][0], 2.0f);
    EXPECT_FLOAT_EQ(pawn->m_vShading1.y, 0.25f);
    EXPECT_EQ(pawn->m_ulVisibility & 4u, 0u);

    // The next record moves the same pawn; one without a mesh deletes it.
    state.m_vPosition = {0.0f, 10.0f, 0.0f};
    // The pawn is reused while records keep naming a mesh, so pointers to it stay valid from one
    // record to the next. A record without a mesh ends that.
    meshShape->ReadNetworkUpdate(state);
    EXPECT_EQ(meshShape->GetPawn(), pawn);
    EXPECT_EQ(pawn->m_pTransform->m_WorldTransform->m_vPosition, MXVector3(0.0f, 10.0f, 0.0f));
    state.m_State.m_pMeshShape = nullptr;
    meshShape->ReadNetworkUpdate(state);
    EXPECT_EQ(meshShape->GetPawn(), nullptr);

    // A hibernating replica that receives a mesh makes its pawn out of the registry.
    replica.m_bHibernating = true;
    state.m_State.m_pMeshShape = m_pShape.get();
    meshShape->ReadNetworkUpdate(state);
    ASSERT_NE(meshShape->GetPawn(), nullptr);
    EXPECT_FALSE(IsRegistered(meshShape->GetPawn()));
    // This actor belongs to the test and not to the fixture, so TearDown does not reach it.
    replica.Teardown();
}

TEST_F(MeshShapeTest, ASkinnedMeshTakesTheSkeletonKeptOnItsDataAndASkinnedResultOnThePose)
{
    auto data = std::make_unique<MXProjectData_Core_Raw_AnimationSkeleton>();
    auto* bone = new MXProjectData_Core_Raw_AnimationSkeletonBone;
    bone->m_strName = "Root";
    data->m_apBones.push_back(bone);
    // The skeleton is built once and kept on the data. SetMesh must hand out this same object,
    // which the pointer comparison below checks.
    data->m_pRunSkeleton = new MXSkeletonMX(data.get());
    auto skinned = std::make_unique<MXProjectData_Core_Raw_RenderShapeMesh>();
    auto* lod = new MXProjectData_Core_Raw_RenderShapeMeshLod;
    lod->m_apLayers[0]->m_pMesh = m_pMesh.get();
    lod->m_pSkeleton = data.get();
    skinned->m_apLods.push_back(lod);
    skinned->m_pSkinningResultMesh = m_pMesh.get();

    MXSkeletonPose pose(data->m_pRunSkeleton);
    // The pawn only borrows the pose, and it is set before Update so that the skinned result can
    // be tied to it.
    m_pMeshShape->GetPawn()->m_pSkeletonPose = &pose;
    m_pMeshShape->SetMesh(skinned.get(), 255);
    EXPECT_EQ(m_pMeshShape->GetSkeleton(), data->m_pRunSkeleton);
    // Update creates the result and connects both sides: the pawn holds it, its pose source is
    // `pose`, and the pose lists it among its results.
    m_pMeshShape->Update(0.016f);
    auto* result = static_cast<MXSkinnedMeshResult*>(m_pMeshShape->GetPawn()->m_pSkinnedMeshResult.get());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetPoseSource(), &pose);
    ASSERT_EQ(pose.GetSkinnedMeshResults().size(), 1u);

    // Another mesh forgets the skeleton; the pose lets go of the result when the pawn goes.
    m_pMeshShape->SetMesh(m_pShape.get(), 255);
    // The fixture's shape has no skeleton on its lod, so the one from the skinned mesh must not
    // linger.
    EXPECT_EQ(m_pMeshShape->GetSkeleton(), nullptr);
    // Torn down here and not left to TearDown, because `pose` is a local that is gone by then, and
    // the pawn's result has to be taken off its list while it still exists.
    m_Actor.Teardown();
    EXPECT_TRUE(pose.GetSkinnedMeshResults().empty());
}
