// The sample game's render-shape library in the running engine: loaded at start-up over the procedural
// cube and its material, bounded by the cube, named by the sample world's prefab, and skinned (the cube
// has no bones: placed by the world transform) from its loaded vertex data. A new world asks for the
// device data of what the render instances show.
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXFramework.h"
#include "Framework/MXGlobalInfo.h"
#include "Framework/MXPluginInitContext.h"
#include "MXBootstrap.h"
#include "MessageSystem/MXMessageInterface.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXProjectData_Core_Material.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "Rendering/MXSkinnedMeshResult.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "world/MXWorldImpl.h"

#include "SampleEngine.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(SampleRenderShapes, TheLibraryLoadsWithTheStaticDataOverTheSampleCube)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleEngine engine = BootSampleEngine();
    MXResourceSystem_Impl* resources = engine.m_pResources;
    MXFramework* framework = engine.m_pFramework;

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
    ASSERT_TRUE(UpdateResourcesUntil(resources, [&] { return mesh->GetPayload() != nullptr; }))
        << "the mesh's vertex data never arrived";
    result->EnsureReady();
    ASSERT_EQ(result->GetPositions().size(), mesh->GetPayload()->m_aPositionStream.size());
    ASSERT_FALSE(result->GetPositions().empty());
    for (const MXVector3& position : result->GetPositions())
        EXPECT_NEAR(position.z, 100.0f, 50.0f + 1e-3f);

    framework->Shutdown();
    delete resources;
}

TEST(SampleRenderShapes, ANewWorldAsksForTheDeviceDataOfWhatItsRenderInstancesShow)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleEngine engine = BootSampleEngine();
    MXResourceSystem_Impl* resources = engine.m_pResources;
    MXProjectData_Core_Raw_RenderShapeMesh* shape = MXProjectData_Core_Raw_RenderShapeMesh::FindByName("sample_cube");
    ASSERT_NE(shape, nullptr);
    MXProjectData_Core_Raw_Mesh* mesh = shape->GetFirstMesh();
    ASSERT_NE(mesh, nullptr);
    const MXProjectData_Core_Raw_Material* material = shape->m_apLods[0]->m_apLayers[0]->m_pMaterial;
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->m_apTextureSlots.size(), 1u);
    MXProjectData_Core_Raw_Texture* texture = material->m_apTextureSlots[0]->m_pTexture;
    ASSERT_NE(texture, nullptr);
    auto* meshResource = static_cast<MXResource*>(mesh->m_pRunResource);
    auto* textureResource = static_cast<MXResource*>(texture->m_pRunResource);
    ASSERT_NE(meshResource, nullptr);
    ASSERT_NE(textureResource, nullptr);
    MXSharedMemoryPtr<tGlobalInfo> globalInfo(tGlobalInfo::kCellTypeKey, tGlobalInfo::kCellGroupKey);
    ASSERT_NE(globalInfo.Get(), nullptr);

    struct tCase
    {
        const char* m_szName;
        uint8_t m_ucSubMesh;
        uint8_t m_bEditor;
        bool m_bAsked;
    };
    const tCase cases[] = {
        {"every part", 255, 0, true},
        {"the only part", 0, 0, true},
        {"a part past the shape's layers", 1, 0, false},
        {"in the editor", 255, 1, false},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.m_szName);
        resources->RequestResourceUnload(meshResource, false, true, false);
        resources->RequestResourceUnload(textureResource, false, true, false);
        ASSERT_TRUE(UpdateResourcesUntil(resources, [&] {
            return meshResource->GetPartState(RESOURCE_PART_COOKED) == RESOURCE_STATE_UNLOADED &&
                   textureResource->GetPartState(RESOURCE_PART_COOKED) == RESOURCE_STATE_UNLOADED;
        }));
        ASSERT_EQ(mesh->GetCookedMesh(), nullptr);
        ASSERT_EQ(texture->GetCookedHandle(), nullptr);

        // A render instance as a mesh-shape component makes it: it reads the shape through its owner's member.
        MXProjectData_Core_Raw_RenderShapeMesh* shown = shape;
        auto* pawn = new MXProjectData_Core_Raw_EditorPawn;
        pawn->m_ppMesh = &shown;
        pawn->m_ucSubMesh = test.m_ucSubMesh;
        pawn->m_ulEditorPawn = 0;
        globalInfo.Get()->m_bFlag = test.m_bEditor;
        auto* worldData = new MXProjectData_Core_Raw_ActorWorld;
        auto* world = new MXWorldImpl(worldData, nullptr);
        globalInfo.Get()->m_bFlag = 0;

        const uint32_t expected = test.m_bAsked ? RESOURCE_STATE_LOADING : RESOURCE_STATE_UNLOADED;
        EXPECT_EQ(meshResource->GetPartState(RESOURCE_PART_COOKED), expected);
        EXPECT_EQ(textureResource->GetPartState(RESOURCE_PART_COOKED), expected);
        delete world;
        delete worldData;
        delete pawn;

        // Asked for: it arrives with no other request. Otherwise it is brought back for the next case.
        if (!test.m_bAsked)
        {
            resources->RequestResourceLoad(meshResource, false, true, false);
            resources->RequestResourceLoad(textureResource, false, true, false);
        }
        ASSERT_TRUE(UpdateResourcesUntil(resources, [&] {
            return meshResource->GetPartState(RESOURCE_PART_COOKED) == RESOURCE_STATE_LOADED &&
                   textureResource->GetPartState(RESOURCE_PART_COOKED) == RESOURCE_STATE_LOADED;
        })) << "the device data never arrived";
        EXPECT_NE(mesh->GetCookedMesh(), nullptr);
        EXPECT_NE(texture->GetCookedHandle(), nullptr);
    }

    engine.m_pFramework->Shutdown();
    delete resources;
}
