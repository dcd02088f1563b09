// The mesh-shape component: its pawn follows the actor's transform, the actor's box is the mesh's box
// times the largest scale, and a hibernating actor's pawn is out of the registry.
#include "Geometry/MXTransformSpace.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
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
        m_Transform.m_LocalTransform->m_vScale = {1.0f, 3.0f, 1.0f};
        m_Transform.UpdateTransforms();

        m_pPosition = new MXActorComponent_Object3D;
        m_pMeshShape = new MXActorComponent_MeshShape;
        m_Actor.AddComponent(m_pPosition);
        m_Actor.AddComponent(m_pMeshShape);
        m_pMeshShape->m_pPositionComponent = m_pPosition;
        m_pPosition->Init(nullptr, nullptr, &m_Prefab, &m_Transform);
        m_pMeshShape->Init(nullptr, nullptr, &m_Prefab, &m_Transform);
    }
    void TearDown() override { m_Actor.Teardown(); }

    static bool IsRegistered(MXProjectData_Core_Raw_EditorPawn* pawn)
    {
        std::vector<void*> pawns;
        MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(
            pawns, MXProjectData_Core_Raw_EditorPawn::GetReflectedDataType(), false);
        return std::find(pawns.begin(), pawns.end(), pawn) != pawns.end();
    }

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
    EXPECT_EQ(pawn->m_puqUpdateRegionMask, &m_Actor.m_ulUpdateRegionMask);
    EXPECT_EQ(pawn->m_ulEditorPawn, 0u);
    EXPECT_TRUE(IsRegistered(pawn));
    EXPECT_EQ(m_pPosition->m_pComponent_MeshShape, m_pMeshShape);

    m_pPosition->m_vPosition = {5.0f, 6.0f, 7.0f};
    m_pMeshShape->Update(0.016f);
    const MXMatrix4x4& world = pawn->m_pTransform->m_WorldTransform->m_mScaled;
    EXPECT_FLOAT_EQ(world[3][0], 5.0f);
    EXPECT_FLOAT_EQ(world[3][2], 7.0f);
    EXPECT_FLOAT_EQ(world[1][1], 3.0f); // the y scale on the diagonal
    EXPECT_FLOAT_EQ(m_pMeshShape->GetMaxScale(), 3.0f);
    EXPECT_EQ(m_Actor.GetBounds().m_vMin, MXVector3(2.0f, 3.0f, 4.0f));
    EXPECT_EQ(m_Actor.GetBounds().m_vMax, MXVector3(8.0f, 9.0f, 10.0f));

    // Without a mesh the box collapses to the position.
    m_pMeshShape->SetMesh(nullptr, 255);
    m_pMeshShape->Update(0.016f);
    EXPECT_EQ(m_Actor.GetBounds().m_vMin, MXVector3(5.0f, 6.0f, 7.0f));
    EXPECT_EQ(m_Actor.GetBounds().m_vMax, MXVector3(5.0f, 6.0f, 7.0f));
}

TEST_F(MeshShapeTest, SettingTheCurrentMeshChangesNothingNotEvenTheSelector)
{
    MXProjectData_Core_Raw_EditorPawn* pawn = m_pMeshShape->GetPawn();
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
    m_pMeshShape->OnHibernate(true);
    EXPECT_FALSE(IsRegistered(pawn));
    m_pMeshShape->OnHibernate(false);
    EXPECT_TRUE(IsRegistered(pawn));
    // Torn down while hibernating: the pawn goes without a second unregistration.
    m_pMeshShape->OnHibernate(true);
}
