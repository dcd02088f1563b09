// The sample's outside-made placements on the real engine: the outside editor's prefab and the earlier
// product's world, imported by the data builder, load with their meshes resolved to the sample's own; a
// loaded prefab exported as a prefab file and imported back keeps its mesh placements.
#include "FileManager/MXFileSystemInterface.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Importers/MXActorImporters.h"
#include "ProjectData/MXActorPrefabEditing.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "ResourceSystem/MXResource.h"
#include "SampleEngine.h"
#include "ScratchFolder.h"
#include "actorcomponents/MXActorComponent_LightShape.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace
{
template <typename T> T* Loaded(const char* name)
{
    // The lookup is filtered by T's own reflected type, which is what makes the unchecked downcast
    // valid. A name that isn't loaded is expected to give null, so callers assert on the result
    // before using it.
    return static_cast<T*>(
        MXReflectionInterface::GetInstance()->FindXRefObjectByName(name, T::GetReflectedDataType()));
}
} // namespace

TEST(PrefabTooling, OutsideMadePlacementsLoadWithTheSampleMeshesAndAnExportComesBackTheSame)
{
    // The working directory is process-wide and changes before the boot, so relative paths opened
    // from here on resolve under MX_DATA_DIR.
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleEngine engine = BootSampleEngine();
    // Declared right after the engine, so it is destroyed after the later locals, including when a
    // failed ASSERT returns early.
    tSampleEngineShutdown shutdown(engine);

    auto* prefab = Loaded<MXProjectData_Core_Raw_ActorPrefab>("outside_props");
    ASSERT_NE(prefab, nullptr) << "the builder did not import the sample's outside prefab";
    // Fatal rather than EXPECT, because entries 0 to 2 are indexed below.
    ASSERT_EQ(prefab->m_apActors.size(), 3u);
    const MXProjectData_Core_Raw_ActorEntry& prop = *prefab->m_apActors[0];
    EXPECT_EQ(prop.m_strName, "red prop");
    // This compares pointers: the placement must refer to the very shape object the lookup finds,
    // not to a copy with equal contents.
    EXPECT_EQ(prop.m_pDefaultEditorShape, MXProjectData_Core_Raw_RenderShapeMesh::FindByName("prop_red"));
    // The outside editor's first angle turns the other way round: 45 there is a yaw of -45 here.
    EXPECT_NEAR(prop.m_pTransform->m_LocalTransform->m_vYPR.x, -45.0f, 1e-3f);
    const MXProjectData_Core_Raw_ActorEntry& lamp = *prefab->m_apActors[1];
    ASSERT_FALSE(lamp.m_apComponents.empty());
    // The cast is unchecked and relies on the light being the lamp's first component.
    auto* light = static_cast<MXActorComponent_LightShape*>(lamp.m_apComponents[0]->m_pData);
    ASSERT_NE(light, nullptr);
    EXPECT_FLOAT_EQ(light->m_fRadius, 400.0f);
    EXPECT_EQ(light->m_color.g, 200);
    const MXProjectData_Core_Raw_ActorEntry& cube = *prefab->m_apActors[2]; // nested in the lamp, flattened
    EXPECT_EQ(cube.m_pDefaultEditorShape, MXProjectData_Core_Raw_RenderShapeMesh::FindByName("sample_cube"));
    EXPECT_FLOAT_EQ(cube.m_pTransform->m_LocalTransform->m_fUniformHierarchyScale, 0.5f);

    auto* yard = Loaded<MXProjectData_Core_Raw_ActorWorld>("earlier_yard");
    ASSERT_NE(yard, nullptr) << "the builder did not import the sample's earlier-product world";
    ASSERT_EQ(yard->m_pDefaultLayer->m_apActors.size(), 1u);
    EXPECT_EQ(yard->m_pDefaultLayer->m_apActors[0]->m_strName, "yard crate");
    EXPECT_EQ(yard->m_pDefaultLayer->m_apActors[0]->m_pDefaultEditorShape,
              MXProjectData_Core_Raw_RenderShapeMesh::FindByName("sample_cube"));

    // Export below a scratch working folder, then import the file back.
    tScratchFolder scratch;
    // The startup root is saved and pointed at the scratch folder, so the export writes there
    // instead of into the sample's data.
    MXFileSystemInterface* files = MXFileSystemInterface::GetInstance();
    std::string root;
    files->GetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, root);
    files->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, (scratch / "").c_str());
    // Refreshes the transforms before the export; the comparison further down reads the prop's
    // world transform.
    for (MXProjectData_Core_Raw_ActorEntry* entry : prefab->m_apActors)
        entry->m_pTransform->UpdateTransforms();
    MXNativeAction_ActorPrefab_Export::DoExport(prefab);
    // Restored before the next ASSERT, whose early return would otherwise leave the root on the
    // scratch folder.
    files->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, root.c_str());
    std::ifstream file(scratch / "export/actorprefabs/outside_props.prefab", std::ios::binary);
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    const std::string exported = text.str();

    MXResourceImporter_VisionPrefab importer;
    MXIOStream_MemoryDynamic stream;
    stream.Write(exported.data(), exported.size());
    // Writing leaves the position at the end of the data, so it is rewound for the importer to
    // read from the first byte.
    stream.Seek(0);
    void* payload = nullptr;
    std::unique_ptr<MXProjectData_Core_Raw_ActorPrefab> back(static_cast<MXProjectData_Core_Raw_ActorPrefab*>(
        importer.ConvertToRaw(payload, nullptr, &stream, nullptr)));
    // Takes over the objects the conversion created, each paired with its reflected type; the test
    // destroys them itself at the end.
    std::vector<std::pair<void*, MXReflectedDataType*>> references;
    importer.TakeCreatedObjects(references);
    ASSERT_NE(back, nullptr);
    // The meshes, last entry first; the lamp has none.
    ASSERT_EQ(back->m_apActors.size(), 2u);
    // World is compared with local because the placements come back as a flat list. The order is
    // reversed: the red prop goes from index 0 to 1, and the cube from 2 to 0.
    const MXTransformSpace& original = *prop.m_pTransform->m_WorldTransform;
    const MXTransformSpace& again = *back->m_apActors[1]->m_pTransform->m_LocalTransform;
    EXPECT_EQ(back->m_apActors[1]->m_strName, "red prop");
    EXPECT_NEAR(again.m_vPosition.z, original.m_vPosition.z, 1e-3f);
    // Import flips the sign of this angle, so export must flip it back, or the yaw would return
    // with the opposite sign.
    EXPECT_NEAR(again.m_vYPR.x, original.m_vYPR.x, 1e-3f);
    EXPECT_EQ(back->m_apActors[0]->m_strName, "cube under the lamp");
    // The prefab goes first, while the objects its entries may point to still exist.
    back.reset();
    // The objects are held as void pointers, so each is destroyed through its own type's
    // constructor object.
    for (auto& [object, type] : references)
        type->GetObjectConstructor()->Destroy(object);
}
