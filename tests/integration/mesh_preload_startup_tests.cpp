// Meshes that play can spawn at any moment load their payload when the game session starts: those of the
// preloaded folders are asked for at attach, others wait for their first use, and a loaded one is not asked
// again.
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "SampleSession.h"
#include "session/GHGameSession.h"

#include <gtest/gtest.h>
#include <unistd.h>

TEST(MeshPreloadAtStartup, TheSessionAsksForThePreloadedFoldersMeshesOnlyAndOnlyWhileTheyHaveNoPayload)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleSessionEngine engine;
    ASSERT_NE(engine.Session(), nullptr);
    MXResourceSystem_Impl* resources = engine.m_Engine.m_pResources;
    MXResourceDescriptor* meshType = resources->FindTypeByName("Rendering_Mesh");
    ASSERT_NE(meshType, nullptr);

    struct tMeshCase
    {
        const char* m_szName;
        bool m_bPreloaded;
    };
    // "core" without its separator names no preloaded folder.
    const tMeshCase cases[] = {{"gameplay_items\\treasure_key", true}, {"scenery\\core_rock", false}};
    MXResource* preloaded = nullptr;
    for (const tMeshCase& meshCase : cases)
    {
        SCOPED_TRACE(meshCase.m_szName);
        MXResource* resource = resources->GetResourceByName(meshType, meshCase.m_szName, false);
        ASSERT_NE(resource, nullptr);
        auto* mesh = static_cast<MXProjectData_Core_Raw_Mesh*>(resource->GetCommonRawData());
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->m_pRunResource, resource);
        if (meshCase.m_bPreloaded)
        {
            EXPECT_NE(resource->GetPartState(RESOURCE_PART_PAYLOAD), RESOURCE_STATE_UNLOADED);
            preloaded = resource;
        }
        else
        {
            EXPECT_EQ(resource->GetPartState(RESOURCE_PART_PAYLOAD), RESOURCE_STATE_UNLOADED);
            EXPECT_EQ(mesh->m_pPayloadData, nullptr);
        }
    }
    ASSERT_NE(preloaded, nullptr);
    auto* preloadedMesh = static_cast<MXProjectData_Core_Raw_Mesh*>(preloaded->GetCommonRawData());
    ASSERT_TRUE(UpdateResourcesUntil(resources, [&] { return preloadedMesh->m_pPayloadData != nullptr; }));
    EXPECT_EQ(preloadedMesh->GetPayload()->GetVertexCount(), 24u);

    // Loaded: not asked again. Unloaded: asked again, and it comes back.
    EXPECT_EQ(GHGameSession::PreloadMeshes(), 0u);
    resources->RequestResourceUnload(preloaded, false, false, true);
    ASSERT_TRUE(UpdateResourcesUntil(resources, [&] { return preloadedMesh->m_pPayloadData == nullptr; }));
    EXPECT_EQ(GHGameSession::PreloadMeshes(), 1u);
    EXPECT_EQ(preloaded->GetPartState(RESOURCE_PART_PAYLOAD), RESOURCE_STATE_LOADING);
    ASSERT_TRUE(UpdateResourcesUntil(resources, [&] { return preloadedMesh->m_pPayloadData != nullptr; }));
}
