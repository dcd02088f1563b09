// The sample game's render-shape library in the running engine: loaded at start-up over the procedural
// cube and its material, bounded by the cube, named by the sample world's prefab, and skinned (the cube
// has no bones: placed by the world transform) from its loaded vertex data.
#include "Framework/MXFrameworkImpl.h"
#include "Framework/MXPluginInitContext.h"
#include "MXBootstrap.h"
#include "MessageSystem/MXMessageInterface.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXProjectData_Core_Material.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "Rendering/MXSkinnedMeshResult.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"

#include "SampleEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unistd.h>

TEST(SampleRenderShapes, TheLibraryLoadsWithTheStaticDataOverTheSampleCube)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleEngine engine = BootSampleEngine();
    MXResourceSystem_Impl* resources = engine.m_pResources;
    MXFrameworkImpl* framework = engine.m_pFramework;

    MXResource* library = resources->GetResourceByName(
        MXResourceDescriptor_Core_RenderShapeLibrary::GetInstance(), "sample_shapes", false);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_LOADED);
    MXResource* cube =
        resources->GetResourceByName(MXResourceDescriptor_Core_Mesh::GetInstance(), "sample_cube", false);
    ASSERT_NE(cube, nullptr);
    auto* mesh = static_cast<MXProjectData_Core_Raw_Mesh*>(cube->GetCommonRawData());
    ASSERT_NE(mesh, nullptr);

    const MXProjectData_Core_Raw_RenderShapeMesh* shape =
        MXProjectData_Core_Raw_RenderShapeMesh::FindByName("sample_cube");
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetFirstMesh(), mesh); // the loaded mesh itself, not a stand-in of its name
    EXPECT_EQ(shape->m_pCollisionMesh, mesh);
    ASSERT_EQ(shape->m_apLods.size(), 1u);
    ASSERT_EQ(shape->m_apLods[0]->m_apLayers.size(), 1u);
    EXPECT_EQ(shape->m_apLods[0]->m_apLayers[0]->m_pMaterial,
              MXProjectData_Core_Raw_Material::FindByName("sample_cube"));
    EXPECT_NE(shape->m_apLods[0]->m_apLayers[0]->m_pMaterial, nullptr);
    EXPECT_EQ(shape->GetBounds().m_vMin, mesh->m_boundingBox.m_vMin);
    EXPECT_EQ(shape->GetBounds().m_vMax, mesh->m_boundingBox.m_vMax);
    EXPECT_LT(shape->GetBounds().m_vMin.x, shape->GetBounds().m_vMax.x);

    // The sample world's marker names the shape as its prefab's editor shape.
    const MXProjectData_Core_Raw_ActorPrefab* marker =
        MXProjectData_Core_Raw_ActorPrefab::FindByName("marker");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->m_pDefaultEditorShape, shape);

    // A skinned-mesh result over the cube: the mesh's vertex data is not start-up data, so the first
    // request asks for it and the next one after the resource system brought it skins it.
    MXRefPtr<MXSkinnedMeshResult> result(new MXSkinnedMeshResult);
    MXMatrix4x4 world;
    world.SetTranslation({0.0f, 0.0f, 100.0f});
    result->SetSource(nullptr, mesh, world);
    result->EnsureReady();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!mesh->GetPayload() && std::chrono::steady_clock::now() < deadline)
    {
        resources->Update();
        std::this_thread::yield();
    }
    ASSERT_NE(mesh->GetPayload(), nullptr) << "the mesh's vertex data never arrived";
    result->EnsureReady();
    ASSERT_EQ(result->GetPositions().size(), mesh->GetPayload()->m_aPositionStream.size());
    ASSERT_FALSE(result->GetPositions().empty());
    for (const MXVector3& position : result->GetPositions())
        EXPECT_NEAR(position.z, 100.0f, 50.0f + 1e-3f);

    framework->Shutdown();
    delete resources;
}
