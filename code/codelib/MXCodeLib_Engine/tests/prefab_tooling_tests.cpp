// The prefab tooling: the outside editor's prefab files and the earlier product's world exports imported
// into actor data, the prefab export file (and its way back through the importer), the undoable prefab
// actions and the editor hooks of prefabs and entries.
#include "FileManager/MXFileSystemInterface.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXGlobalInfo.h"
#include "Geometry/MXTransformSpace.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Importers/MXActorImporters.h"
#include "ProjectData/MXActorPrefabEditing.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "ResourceSystem/MXResource.h"
#include "ScratchFolder.h"
#include "TestLog.h"
#include "TypeManager/MXTypeManager.h"
#include "actorcodes/MXActorCode_LightingPreset.h"
#include "actorcomponents/MXActorComponent_LightShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Stand-ins for the game's mood selector and tag, which live above the engine.
struct GHProjectData_Tag : MXXRefObject<GHProjectData_Tag>
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_Tag)
    std::string m_strName;
};
MX_IMPLEMENT_REFLECTED_TYPE(GHProjectData_Tag, declaration)
{
    MX_MEMBER(declaration, m_strName).With<MXAttribute_XRefKey>();
    MX_MEMBER(declaration, m_XRefGUID).With<MXAttribute_XRefKey>();
    // The index takes part in the reference key like the name and the GUID, but it is marked as
    // not serialised. It and the GUID are inherited from the reference base; the struct itself
    // declares just the name.
    MX_MEMBER(declaration, m_ulLocalIndex).With<MXAttribute_XRefKey>().With<MXAttribute_NoSerialize>();
}

struct GHActorCode_MoodSelector
{
    MX_DECLARE_REFLECTED_TYPE(GHActorCode_MoodSelector)
    GHProjectData_Tag* m_pMoodTag = nullptr;
    // Both pointers are plain references without ownership. The objects they point at come out of
    // the importer's list of created objects and are destroyed with the conversion that made them.
    MXProjectData_Core_Raw_ActorPrefab* m_pPrefab = nullptr;
};
MX_IMPLEMENT_REFLECTED_TYPE(GHActorCode_MoodSelector, declaration)
{
    MX_MEMBER(declaration, m_pMoodTag).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pPrefab).With<MXAttribute_XRef>();
}

namespace
{
using tPrefab = MXProjectData_Core_Raw_ActorPrefab;
using tEntry = MXProjectData_Core_Raw_ActorEntry;
using tOutputs = std::vector<std::pair<void*, MXReflectedDataType*>>;

// One conversion: the result, and the reference objects it made (destroyed with it).
template <typename tRaw> struct tConverted
{
    // The raw data goes before the reference objects, so the things its pointers name still exist
    // while its destructor runs.
    ~tConverted()
    {
        // A failed import hands back the caller's own object as its result. That object may live
        // on the caller's stack, so it must not be deleted here; a null result is harmless to
        // delete.
        if (m_pRaw != m_pCurrent)
            delete m_pRaw;
        // The objects are kept as untyped pointers, so the reflected type stored beside each one
        // has to run the matching destruction.
        for (auto& [object, type] : m_aOutputs)
            type->GetObjectConstructor()->Destroy(object);
    }
    tRaw* m_pRaw = nullptr;
    void* m_pCurrent = nullptr;
    tOutputs m_aOutputs;

    // Keeps the order of the outputs and any duplicates. Tests count repeated names and check
    // which name directly follows another, so sorting or merging them here would break those
    // checks.
    std::vector<std::string> OutputNames() const
    {
        std::vector<std::string> names;
        for (const auto& [object, type] : m_aOutputs)
            names.emplace_back(type->GetXRefName(object));
        return names;
    }
};

// Runs one import from memory. The result is cast without a check, so tRaw must be the type this
// importer produces. Passing an object as current lets a test see whether a failed import leaves
// the old data in place.
template <typename tRaw>
std::unique_ptr<tConverted<tRaw>> Convert(MXActorImporterBase& importer, const std::string& text,
                                          const char* resourceName = "sample", void* current = nullptr)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    // Types are declared on first use; the importer finds them by name.
    GHActorCode_MoodSelector::GetReflectedDataType();
    GHProjectData_Tag::GetReflectedDataType();
    MXIOStream_MemoryDynamic stream;
    if (!text.empty())
    {
        stream.Write(text.data(), text.size());
        // Writing leaves the stream position at the end, so without the rewind the importer would
        // start reading after the text.
        stream.Seek(0);
    }
    MXResource resource;
    resource.m_strName = resourceName;
    void* payload = nullptr;
    auto result = std::make_unique<tConverted<tRaw>>();
    result->m_pCurrent = current;
    result->m_pRaw = static_cast<tRaw*>(importer.ConvertToRaw(payload, &resource, &stream, current));
    // Moves the created reference objects to the result, which destroys them later. A test can
    // then use the same importer for several conversions and see the objects of each one
    // separately.
    importer.TakeCreatedObjects(result->m_aOutputs);
    // The importers tested here are expected to leave the payload untouched, so there is nothing
    // in it to free.
    EXPECT_EQ(payload, nullptr);
    return result;
}

// Builds one shape element with its properties first and nested shapes after them. Shape("A",
// {{"B", "1"}}) gives <shape class="A"><property name="B" value="1"/></shape>. Values go in
// unescaped, so callers must pass text that is already valid inside an attribute.
std::string Shape(const char* shapeClass, std::initializer_list<std::pair<const char*, const char*>> properties,
                  const std::string& nested = "")
{
    std::string text = std::string("<shape class=\"") + shapeClass + "\">";
    for (const auto& [name, value] : properties)
        text += std::string("<property name=\"") + name + "\" value=\"" + value + "\"/>";
    return text + nested + "</shape>";
}

std::vector<std::string> ComponentNames(const tEntry& entry)
{
    std::vector<std::string> names;
    for (const MXProjectData_Core_Raw_ActorComponent* record : entry.m_apComponents)
        names.push_back(record->m_strName);
    return names;
}

// The cast is unchecked: T has to be the type the record's data was created as, which a test can
// confirm beforehand through the record's name.
template <typename T> T& DataOf(const MXProjectData_Core_Raw_TypedRecord& record)
{
    return *static_cast<T*>(record.m_pData);
}

// Recomputes before reading, because the world transform is derived and does not yet show a local
// change just made. The entry is therefore not const. Tests bring the parent's transform up to
// date first.
MXVector3 WorldPosition(tEntry& entry)
{
    entry.m_pTransform->UpdateTransforms();
    return entry.m_pTransform->m_WorldTransform->m_vPosition;
}

// Compares each axis with a tolerance, since positions and angles that pass through rotations or
// printed decimals do not come back bit for bit.
void ExpectNear(const MXVector3& a, const MXVector3& b, float tolerance = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
} // namespace

TEST(PrefabImport, ShapesBecomeEntriesWithTheirComponentsReferencesAndPlacements)
{
    MXResourceImporter_VisionPrefab importer;
    const std::string source =
        "<?xml version=\"1.0\"?><root>" +
        Shape("DynLightShape", {{"ShapeName", "stretched"}, {"Radius", "100"}, {"Scaling", "1,2,3"},
                                {"LightColor", "10,20,300"}, {"LightType", "Point"}}) +
        Shape("DynLightShape", {{"Radius", "100"}, {"Scaling", "2,2,2"}, {"LightType", "Spotlight"}}) +
        Shape("EntityShape", {{"ShapeName", "rock"}, {"ModelFile", "Models\\Rock 01.MDL"}, {"Position", "1,2,3"}}) +
        Shape("Unknown", {{"ShapeName", "dropped"}},
              Shape("StaticMeshShape", {{"MeshFileName", "Models\\StaticMeshes\\Wall.vmesh"}})) +
        Shape("PrefabShape", {{"ShapeName", "lamp"}, {"Filename", "Prefabs\\Mood\\Lamp.prefab"}}) +
        Shape("EntityShape", {{"ShapeName", "no model"}}) +
        Shape("MXSceneLighting", {{"ShapeName", "DEFAULT"}, {"Skybox", "Textures\\Sky\\Night.DDS"},
                                  {"FogEnd", "8000"}, {"Saturation", ""}}) +
        Shape("MXSceneLighting", {{"ShapeName", "Night"}}) + Shape("MXSceneLighting", {}) + "</root>";
    auto result = Convert<tPrefab>(importer, source);
    ASSERT_NE(result->m_pRaw, nullptr);
    // Ten shapes go in, counting the nested one, and two give nothing. The rest keep the file's
    // order, which fixes the indices below: 0 and 1 are the lights, 2 the rock, 3 the nested wall,
    // 4 the lamp, and 5 to 7 the scene lighting.
    const MXArray<tEntry*>& actors = result->m_pRaw->m_apActors;
    ASSERT_EQ(actors.size(), 8u); // the unknown shape and the entity without a model give none

    // Lights: a non-uniform scale stretches the radius by its mean, a uniform one moves to the hierarchy.
    EXPECT_EQ(actors[0]->m_strName, "stretched");
    ASSERT_EQ(ComponentNames(*actors[0]),
              (std::vector<std::string>{"MXActorComponent_LightShape", "MXActorComponent_Object3D"}));
    const auto& stretched = DataOf<MXActorComponent_LightShape>(*actors[0]->m_apComponents[0]);
    // The mean of the scale 1, 2, 3 is 2, so the radius of 100 becomes 200.
    EXPECT_FLOAT_EQ(stretched.m_fRadius, 200.0f);
    EXPECT_EQ(stretched.m_eLightType, LIGHT_TYPE_POINT);
    // A colour channel is cut to one byte rather than clamped: 300 - 256 = 44. The source gives
    // three channels, and alpha comes out as 255.
    EXPECT_EQ((std::vector<int>{stretched.m_color.r, stretched.m_color.g, stretched.m_color.b, stretched.m_color.a}),
              (std::vector<int>{10, 20, 44, 255}));
    // The stretched light keeps its scale vector on the entry as well, although the radius has
    // already taken in the mean.
    EXPECT_EQ(actors[0]->m_pTransform->m_LocalTransform->m_vScale, MXVector3(1, 2, 3));
    const auto& uniform = DataOf<MXActorComponent_LightShape>(*actors[1]->m_apComponents[0]);
    // With the scale 2,2,2 the radius stays as written. The factor 2 sits in the hierarchy scale
    // and the vector is back at 1, so the factor is not applied twice.
    EXPECT_FLOAT_EQ(uniform.m_fRadius, 100.0f);
    EXPECT_EQ(uniform.m_eLightType, LIGHT_TYPE_SPOT);
    // This shape has no ShapeName, and the entry is then called "[DEFAULT]".
    EXPECT_EQ(actors[1]->m_strName, "[DEFAULT]");
    EXPECT_FLOAT_EQ(actors[1]->m_pTransform->m_LocalTransform->m_fUniformHierarchyScale, 2.0f);
    EXPECT_EQ(actors[1]->m_pTransform->m_LocalTransform->m_vScale, MXVector3(1, 1, 1));

    // Meshes by their normalised names; a nested shape becomes a top-level entry of its own.
    ASSERT_NE(actors[2]->m_pDefaultEditorShape, nullptr);
    EXPECT_EQ(actors[2]->m_pDefaultEditorShape->m_strName, "rock_01");
    EXPECT_EQ(ComponentNames(*actors[2]),
              (std::vector<std::string>{"MXActorComponent_MeshShape", "MXActorComponent_Object3D"}));
    EXPECT_EQ(actors[2]->m_pTransform->m_LocalTransform->m_vPosition, MXVector3(1, 2, 3));
    // The wall sits inside the shape of unknown class. That shape gives no entry, but its children
    // are still visited, so skipping a whole branch on an unknown class would lose this mesh.
    EXPECT_EQ(actors[3]->m_pDefaultEditorShape->m_strName, "wall");

    // A mood prefab: no prefab of its own, ten selectors, one per mood folder with its tag.
    const tEntry& lamp = *actors[4];
    EXPECT_EQ(lamp.m_pPrefab, nullptr);
    EXPECT_EQ(ComponentNames(lamp), (std::vector<std::string>{"MXActorComponent_Object3D"}));
    ASSERT_EQ(lamp.m_apActorCode.size(), 10u);
    const auto& last = *static_cast<GHActorCode_MoodSelector*>(lamp.m_apActorCode[9]->m_pData);
    // The mood folder of the file name is swapped for the selector's own: "mood\lamp" becomes
    // "mood_red\lamp", and the tag is that folder's name with "id_" in front.
    EXPECT_EQ(last.m_pPrefab->m_strName, "mood_red\\lamp");
    EXPECT_EQ(last.m_pMoodTag->m_strName, "id_mood_red");
    const std::vector<std::string> names = result->OutputNames();
    // Checks the order of the outputs from the first "mood\lamp" on. That name comes twice in a
    // row, then the standard mood's tag, then the prefab of the next folder. The standard mood
    // thus uses the plain "mood" folder, without a suffix.
    const auto at = std::find(names.begin(), names.end(), "mood\\lamp");
    ASSERT_NE(at, names.end());
    EXPECT_EQ(*(at + 1), "mood\\lamp");
    EXPECT_EQ(*(at + 2), "id_mood_standard");
    EXPECT_EQ(*(at + 3), "mood_darknight\\lamp");

    // Scene lighting: "DEFAULT" is the primary preset, any other name the secondary.
    const auto preset = [&](std::size_t index) -> const MXActorCode_LightingPreset&
    {
        // A lighting entry carries no components, not even the Object3D one that lights and meshes
        // get. Its settings are the data of its first actor code, which the cast below relies on.
        EXPECT_TRUE(actors[index]->m_apComponents.empty());
        return *static_cast<MXActorCode_LightingPreset*>(actors[index]->m_apActorCode[0]->m_pData);
    };
    EXPECT_EQ(preset(5).m_eState, MXLightingPresetParams::STATE_PRIMARY);
    EXPECT_FLOAT_EQ(preset(5).m_fFogEnd, 8000.0f);
    EXPECT_FLOAT_EQ(preset(5).m_fSaturation, 0.0f); // an empty value is the number 0
    // The source names no gradient; the importer adds that reference itself, directly after the
    // one for the sky. The sky's path has lost its "Textures" folder, its capitals and its
    // extension.
    EXPECT_EQ(std::find(names.begin(), names.end(), "sky\\night") + 1,
              std::find(names.begin(), names.end(), "gradients\\globalfoggradient"));
    EXPECT_EQ(preset(6).m_eState, MXLightingPresetParams::STATE_SECONDARY);
    EXPECT_EQ(actors[7]->m_strName, "[DEFAULT]");
    // The entry's fallback name "[DEFAULT]" does not make it primary. The state depends on the
    // shape's own name being "DEFAULT", and this shape has no name at all.
    EXPECT_EQ(preset(7).m_eState, MXLightingPresetParams::STATE_SECONDARY);
}

TEST(PrefabImport, AnEmptyOrMalformedFileWarnsAndKeepsTheDataAndDesignFoldersReplicatePartially)
{
    MXResourceImporter_VisionPrefab importer;
    // Lives on the stack and is passed as the existing data. The importer must return this very
    // object when it fails, and the conversion result must then leave it alone.
    tPrefab current;
    // Two ways to fail: a document with a comment but no root element, and one whose shape tag is
    // never closed.
    for (const char* text : {"<?xml version=\"1.0\"?><!-- nothing -->", "<root><shape class=\"x\"></root>"})
    {
        // A new log for each text, so that a warning from the first cannot satisfy the check for
        // the second.
        MXTestLogInterface log;
        auto result = Convert<tPrefab>(importer, text, "sample", &current);
        EXPECT_EQ(result->m_pRaw, &current);
        EXPECT_TRUE(log.Contains(MX_LOG_WARNING, "prefab file") || log.Contains(MX_LOG_WARNING, "Failed to parse"));
    }
    // A root without shapes is a valid, empty prefab and not a failure, so a new object comes
    // back. The replication flags then depend on the resource name alone: the folder
    // "VForgeDesign" sets them, while "props" leaves partial replication off.
    auto design = Convert<tPrefab>(importer, "<root/>", "VForgeDesign\\Block_A");
    EXPECT_TRUE(design->m_pRaw->m_bPartialReplication);
    EXPECT_TRUE(design->m_pRaw->m_bRequiresNetworkReplication);
    auto plain = Convert<tPrefab>(importer, "<root/>", "props\\Block_A");
    EXPECT_FALSE(plain->m_pRaw->m_bPartialReplication);
}

TEST(PrefabImport, NormalisedPathsLoseCaseBlanksKnownFoldersAndTheExtension)
{
    // The order of the known folders matters. "models\staticmeshes" loses both parts, while
    // "staticmeshes\models\x" loses the first and keeps "models\x". A folder that is not in the
    // known set, such as "Mood", stays but is put in lower case.
    const std::pair<const char*, const char*> cases[] = {
        {"Models\\Rock 01.MDL", "rock_01"},
        {"models\\staticmeshes\\Big Wall.vmesh", "big_wall"},
        {"staticmeshes\\models\\x.vmesh", "models\\x"},
        {"Particles\\Fire.xml", "fire"},
        {"Prefabs\\Mood\\Lamp.prefab", "mood\\lamp"},
        {"no_extension", "no_extension"},
    };
    for (const auto& [given, expected] : cases)
    {
        std::string path = given;
        // The path is changed in place, hence the string copy of the literal.
        MXNormaliseAssetPath(path);
        EXPECT_EQ(path, expected) << given;
    }
}

// Of the eight actors five remain. "beyond" and "late" lie outside the region and "bare" has no
// mesh. The three without a position are not tested against the region and stay.
TEST(WorldImport, ActorsWithMeshesInsideTheRegionBecomeEntriesOfTheDefaultLayer)
{
    MXResourceImporter_VelmoraWorld importer;
    const auto actor = [](const char* key, const std::string& components)
    {
        // A null key leaves the attribute out and an empty key writes it with no value. The
        // importer treats the two differently, as the names of the last two entries show.
        return std::string("<Actor") + (key ? std::string(" entitykey=\"") + key + "\"" : "") + " manifest=\"m\">" +
               components + "</Actor>";
    };
    const auto object3D = [](const char* z, const char* halfExtents = "")
    {
        // x and y are the same for every actor, so z alone decides who is inside: 0 and 37150 are
        // kept, 37151 and 90000 are not.
        return std::string("<Component name=\"ActorComponentObject3D\">"
                           "<vector name=\"position\" x=\"71550\" y=\"206200\" z=\"") +
               z + "\"/>" + halfExtents + "</Component>";
    };
    const std::string rock = "<Component name=\"ActorComponentRepresentation\">"
                             "<string name=\"model_file\" value=\"Models\\Rock 01.MDL\"/>"
                             "<vector name=\"scale\" x=\"2\" y=\"2\" z=\"2\"/></Component>";
    const std::string tree = "<Component name=\"ActorComponentRepresentationBakedSpeedTree\"/>";
    // The order of the components within an actor matters too. "beyond" has its position before
    // its mesh, "late" has the mesh first; this decides whether a mesh reference is made before
    // the actor is dropped.
    const std::string source =
        "<World><Layer>" + actor("edge", object3D("37150") + rock) + actor("beyond", object3D("37151") + rock) +
        actor("bare", object3D("0")) + "</Layer><Layer>" +
        actor("tree", object3D("0", "<vector name=\"half_extents\" x=\"300\" y=\"600\" z=\"900\"/>") + tree) +
        actor("lone tree", tree) + actor(nullptr, rock) + actor("", rock) + actor("late", rock + object3D("90000")) +
        "</Layer></World>";
    auto result = Convert<MXProjectData_Core_Raw_ActorWorld>(importer, source);
    ASSERT_NE(result->m_pRaw, nullptr);
    const MXArray<tEntry*>& actors = result->m_pRaw->m_pDefaultLayer->m_apActors;
    ASSERT_EQ(actors.size(), 5u);
    EXPECT_EQ(actors[0]->m_strName, "edge"); // exactly 25000 away stays
    EXPECT_EQ(actors[0]->m_pDefaultEditorShape->m_strName, "rock_01");
    EXPECT_EQ(actors[0]->m_pTransform->m_LocalTransform->m_vScale, MXVector3(2, 2, 2));
    // The actor's Object3D component gives the placement here but no component on the entry,
    // unlike the prefab import, which adds one.
    EXPECT_EQ(ComponentNames(*actors[0]), (std::vector<std::string>{"MXActorComponent_MeshShape"}));
    EXPECT_EQ(actors[1]->m_strName, "Tree");
    EXPECT_EQ(actors[1]->m_pDefaultEditorShape->m_strName, "tree_proxy");
    // The proxy mesh is scaled by a thirtieth of the half extents: 300, 600 and 900 give 10, 20
    // and 30.
    ExpectNear(actors[1]->m_pTransform->m_LocalTransform->m_vScale, MXVector3(10, 20, 30));
    // The lone tree has no Object3D component and so no half extents. Its scale is therefore zero
    // and not one.
    EXPECT_EQ(actors[2]->m_pTransform->m_LocalTransform->m_vScale, MXVector3(0, 0, 0));
    // Without the key attribute the entry gets the fallback name; with an empty key, as in the
    // next entry, it takes the name of its mesh.
    EXPECT_EQ(actors[3]->m_strName, "[DEFAULT]");
    EXPECT_EQ(actors[4]->m_strName, "rock_01");
    // The mesh reference of the actor dropped late stays among the outputs; the one dropped first made none.
    const std::vector<std::string> names = result->OutputNames();
    // The four are "edge", the two actors without a usable key, and "late". Each actor makes its
    // own reference object, even when the mesh name is the same.
    EXPECT_EQ(std::count(names.begin(), names.end(), "rock_01"), 4);
}

namespace
{
// A prefab with a mesh of its own and three top-level entries A, B, C; A has children A1 and A2.
struct tExportFixture
{
    tExportFixture()
    {
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        m_Prefab.m_strName = "props\\barrel";
        m_Mesh.m_strName = "barrel";
        m_Prefab.m_pDefaultEditorShape = &m_Mesh;
        m_Instanced.m_pDefaultEditorShape = &m_Mesh;
        for (const char* name : {"A", "B", "C"})
            m_Prefab.m_apActors.push_back(Named(name));
        for (const char* name : {"A1", "A2"})
        {
            // A child needs three links: the parent actor, the parent transform and its place in
            // the parent's child array. The parent transform is what turns the child's local
            // position into a world position for the export.
            tEntry* child = Named(name);
            child->m_pParentActor = m_Prefab.m_apActors[0];
            child->m_pTransform->m_pParentTransform = m_Prefab.m_apActors[0]->m_pTransform;
            m_Prefab.m_apActors[0]->m_apChildren.push_back(child);
        }
        m_Prefab.m_apActors[1]->m_pDefaultEditorShape = nullptr; // B shows its prefab's mesh
        m_Prefab.m_apActors[1]->m_pPrefab = &m_Instanced;
        MXTransformSpace& a = *m_Prefab.m_apActors[0]->m_pTransform->m_LocalTransform;
        a.m_vPosition = MXVector3(100, 0, 0);
        // The turn of 90 leaves a child's offset along z alone, so A1 at local (0, 0, 5) ends up
        // at world (100, 0, 5). A2 has no offset and sits exactly on A.
        a.m_vYPR = MXVector3(90, 0, 0);
        m_Prefab.m_apActors[0]->m_apChildren[0]->m_pTransform->m_LocalTransform->m_vPosition = MXVector3(0, 0, 5);
        // Runs after all local values are set, and each parent before its children, because a
        // child's world transform is built from the parent's.
        for (tEntry* entry : m_Prefab.m_apActors)
        {
            entry->m_pTransform->UpdateTransforms();
            for (tEntry* child : entry->m_apChildren)
                child->m_pTransform->UpdateTransforms();
        }
    }
    // The mesh and the instanced prefab are members of this fixture and not heap objects. The
    // references to them are cleared so that no entry or prefab still points at them while it is
    // being destroyed.
    ~tExportFixture()
    {
        m_Prefab.m_pDefaultEditorShape = nullptr;
        m_Instanced.m_pDefaultEditorShape = nullptr;
        const auto unlink = [](tEntry* entry) { entry->m_pDefaultEditorShape = nullptr; entry->m_pPrefab = nullptr; };
        for (tEntry* entry : m_Prefab.m_apActors)
        {
            unlink(entry);
            for (tEntry* child : entry->m_apChildren)
                unlink(child);
        }
    }
    // The new entry shows the fixture's mesh and already has its transform. The caller must put it
    // into an actor or child array, since nothing here deletes it.
    tEntry* Named(const char* name)
    {
        auto* entry = new tEntry;
        entry->m_strName = name;
        entry->m_pDefaultEditorShape = &m_Mesh;
        return entry;
    }
    // Members are destroyed in reverse order, so the prefab with its entries goes first, while the
    // mesh and the instanced prefab still exist.
    MXProjectData_Core_Raw_RenderShapeMesh m_Mesh;
    tPrefab m_Instanced;
    tPrefab m_Prefab;
};

// The exact text of one exported mesh, tabs and line ends included. The "staticmeshes" folder and
// the extension put around the mesh name are the parts that name normalisation removes again on
// import. The scale is fixed at 1, as no fixture entry is scaled.
std::string ShapeText(const char* mesh, const char* name, const char* position, const char* angles)
{
    return std::string("<shape class=\"StaticMeshShape\">\n\t<property name=\"MeshFileName\" value=\"staticmeshes\\") +
           mesh + ".vmesh\" />\n\t<property name=\"ShapeName\" value=\"" + name +
           "\" />\n\t<property name=\"Position\" value=\"" + position +
           "\" />\n\t<property name=\"Orientation\" value=\"" + angles +
           "\" />\n\t<property name=\"Scaling\" value=\"1.000000,1.000000,1.000000\" />\n</shape>\n";
}
} // namespace

TEST(PrefabExport, TheFileListsEveryMeshLastEntryFirstAndReimportsToTheSamePlacements)
{
    tExportFixture fixture;
    const char* zero = "0.000000,0.000000,0.000000";
    // The angles as the decomposition gives them, signed zeros included.
    const char* level = "0.000000,-0.000000,-0.000000";
    // The prefab's own mesh comes first, with plain zeros. Then follow C, B and A, and after A its
    // children, again last to first. The header's name is constant text; the prefab's name appears
    // as the first ShapeName. Positions and angles are world values, with the sign of the 90
    // degree turn reversed.
    const std::string expected =
        "<root>\n<info createdby=\"Quillon\" />\n"
        "<header version=\"0\" name=\"dungeon_3x6_block_BL\" description=\"\" category=\"\" convertible=\"True\" "
        "autosavebinary=\"False\" relativefilenames=\"False\">\n</header>\n" +
        ShapeText("barrel", "props\\barrel", zero, zero) + ShapeText("barrel", "C", zero, level) +
        ShapeText("barrel", "B", zero, level) +
        ShapeText("barrel", "A", "100.000000,0.000000,0.000000", "-90.000000,-0.000000,-0.000000") +
        ShapeText("barrel", "A2", "100.000000,0.000000,0.000000", "-90.000000,-0.000000,0.000000") +
        ShapeText("barrel", "A1", "100.000000,0.000000,5.000000", "-90.000000,-0.000000,0.000000") + "</root>";

    tScratchFolder scratch;
    if (!MXFileSystemInterface::GetInstance())
        MXFileSystemInterface::DoOneTimeInit();
    MXFileSystemInterface* files = MXFileSystemInterface::GetInstance();
    // The startup location belongs to the global file interface, so it is remembered here and put
    // back once the exports are done.
    std::string savedRoot;
    files->GetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, savedRoot);
    files->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, (scratch / "").c_str());
    MXNativeAction_ActorPrefab_Export action(&fixture.m_Prefab);
    EXPECT_STREQ(action.GetDescription(), "Export prefab props\\barrel");
    action.Do();

    // A name that would leave the export folder is refused and writes nothing.
    for (const char* escaping : {"..\\..\\evil", "props\\..\\..\\evil", "\\rooted", "c:\\drive"})
    {
        // The four names cover parent steps at the start, parent steps hidden behind a folder, a
        // rooted path and a drive letter.
        tPrefab bad;
        bad.m_strName = escaping;
        MXTestLogInterface log;
        MXNativeAction_ActorPrefab_Export::DoExport(&bad);
        EXPECT_TRUE(log.Contains(MX_LOG_WARNING, "cannot be exported")) << escaping;
    }
    // Put back before the first ASSERT that follows, since a failing ASSERT leaves the test at
    // once and would keep the scratch folder as the root for later tests.
    files->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, savedRoot.c_str());
    // Two steps up from export/actorprefabs is the scratch folder itself, so that is where the
    // first of the refused names would have landed.
    EXPECT_FALSE(std::filesystem::exists(scratch / "evil.prefab"));

    // The backslash in the prefab's name becomes a folder, which the export creates. Binary mode
    // keeps the line ends as written, so the comparison is exact.
    std::ifstream file(scratch / "export/actorprefabs/props/barrel.prefab", std::ios::binary);
    ASSERT_TRUE(file.good());
    std::stringstream written;
    written << file.rdbuf();
    EXPECT_EQ(written.str(), expected);

    // Read back: the same mesh placements, each a top-level entry, with the engine's angles.
    MXResourceImporter_VisionPrefab importer;
    auto back = Convert<tPrefab>(importer, written.str());
    // The hierarchy is flattened: the prefab's own mesh, C, B, A, A2 and A1 come back as six
    // entries in file order, which puts A1 at index 5.
    ASSERT_EQ(back->m_pRaw->m_apActors.size(), 6u);
    tEntry& a1 = *back->m_pRaw->m_apActors[5];
    EXPECT_EQ(a1.m_strName, "A1");
    EXPECT_EQ(a1.m_pDefaultEditorShape->m_strName, "barrel");
    // What was A1's world position is now its local one, as it has no parent any more. The angle
    // written as -90 is read back as 90, so export and import must reverse the sign alike.
    ExpectNear(a1.m_pTransform->m_LocalTransform->m_vPosition, MXVector3(100, 0, 5));
    ExpectNear(a1.m_pTransform->m_LocalTransform->m_vYPR, MXVector3(90, 0, 0));

    // Names that would break the markup are escaped and come back unchanged.
    fixture.m_Prefab.m_apActors[2]->m_strName = "a \"quoted\" <b> & c";
    auto escaped = Convert<tPrefab>(importer, MXNativeAction_ActorPrefab_Export::ExportText(fixture.m_Prefab));
    ASSERT_EQ(escaped->m_pRaw->m_apActors.size(), 6u);
    // The renamed entry is C, which is written directly after the prefab's own mesh and so returns
    // at index 1.
    EXPECT_EQ(escaped->m_pRaw->m_apActors[1]->m_strName, "a \"quoted\" <b> & c");
}

namespace
{
// Component data whose destruction can be counted, which shows who owned a record at the moment an
// action was released.
struct tCountedData
{
    MX_DECLARE_REFLECTED_TYPE(tCountedData)
    ~tCountedData() { ++s_iDestroyed; }
    // Shared by all instances and not reset by itself. A test sets it to zero just before the
    // release it wants to measure, or earlier destructions would be counted as well.
    static inline int s_iDestroyed = 0;
    uint32_t m_ulValue = 0;
};
} // namespace
MX_IMPLEMENT_REFLECTED_TYPE(tCountedData, declaration)
{
    MX_MEMBER(declaration, m_ulValue);
}

namespace
{
// Makes a record ready to be put into an entry. The array that takes it, or the action that later
// takes it out, is responsible for it.
MXProjectData_Core_Raw_ActorComponent* CountedRecord(uint32_t value)
{
    auto* record = new MXProjectData_Core_Raw_ActorComponent;
    record->m_strName = "counted";
    record->m_pDataType = tCountedData::GetReflectedDataType();
    // The data is created through the reflected constructor, so that a record knowing only its
    // data type can destroy it by the same route.
    auto* data = static_cast<tCountedData*>(record->m_pDataType->GetObjectConstructor()->CreateZeroed());
    data->m_ulValue = value;
    record->m_pData = data;
    return record;
}

// Works just for entries whose records all come from CountedRecord, as the data is cast without a
// check. The order is kept, so a wrong order after an undo shows up.
std::vector<uint32_t> Values(const tEntry& entry)
{
    std::vector<uint32_t> values;
    for (const MXProjectData_Core_Raw_ActorComponent* record : entry.m_apComponents)
        values.push_back(static_cast<tCountedData*>(record->m_pData)->m_ulValue);
    return values;
}
} // namespace

TEST(PrefabActions, AsInstanceUpdateAndExtractUndoRedoAndFreeWhatTheyOwn)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    // As prefab instance: the components leave with Do and come back in order with Undo.
    tPrefab target, previous;
    target.m_strName = "target";
    {
        tEntry entry;
        entry.m_pPrefab = &previous;
        for (uint32_t value : {1u, 2u, 3u})
            entry.m_apComponents.push_back(CountedRecord(value));
        // The smart pointer holds the one reference the test keeps, so setting it to null later
        // releases the action at a chosen moment.
        MXRefPtr<MXNativeAction> action(new MXNativeAction_ActorAsPrefabInstance(&entry, &target, nullptr, 0));
        // The description is just the target prefab's name. The test of the editor's offers relies
        // on this to tell which prefabs were offered.
        EXPECT_STREQ(action->GetDescription(), "target");
        action->Do();
        EXPECT_TRUE(entry.m_apComponents.empty());
        EXPECT_EQ(entry.m_pPrefab, &target);
        action->Undo();
        EXPECT_EQ(Values(entry), (std::vector<uint32_t>{1, 2, 3}));
        EXPECT_EQ(entry.m_pPrefab, &previous);
        // The second Do checks that redo works on records that were given back, and leaves the
        // action in the done state for the ownership check.
        action->Do();
        EXPECT_TRUE(entry.m_apComponents.empty());
        tCountedData::s_iDestroyed = 0;
        action = nullptr; // done: the three records are the action's
        EXPECT_EQ(tCountedData::s_iDestroyed, 3);
        // The prefab lives on the stack and was set here without any ownership, so the entry lets
        // go of it before it is destroyed.
        entry.m_pPrefab = nullptr;
    }

    // Update: the entry's two children become the prefab's content; Undo restores both sides.
    {
        tPrefab prefab;
        prefab.m_strName = "camp";
        tEntry* former = new tEntry;
        former->m_strName = "former";
        prefab.m_apActors.push_back(former);
        tEntry entry;
        for (const char* name : {"tent", "fire"})
        {
            tEntry* child = new tEntry;
            child->m_strName = name;
            child->m_pParentActor = &entry;
            entry.m_apChildren.push_back(child);
        }
        // Declared after the prefab and the entry, so the action is released first, while both
        // still exist.
        MXRefPtr<MXNativeAction> update(new MXNativeAction_ActorPrefab_Update(&prefab, &entry, nullptr));
        EXPECT_STREQ(update->GetDescription(), "Update prefab camp");
        update->Do();
        ASSERT_EQ(prefab.m_apActors.size(), 2u);
        EXPECT_EQ(prefab.m_apActors[0]->m_strName, "tent");
        // Top-level entries of a prefab have no parent actor, so the link to the old parent must
        // be cut when the children move over.
        EXPECT_EQ(prefab.m_apActors[0]->m_pParentActor, nullptr);
        EXPECT_TRUE(entry.m_apChildren.empty());
        EXPECT_EQ(entry.m_pPrefab, &prefab);
        update->Undo();
        ASSERT_EQ(prefab.m_apActors.size(), 1u);
        // Compares the pointer: Undo returns the former object itself and not a copy of it.
        EXPECT_EQ(prefab.m_apActors[0], former);
        ASSERT_EQ(entry.m_apChildren.size(), 2u);
        EXPECT_EQ(entry.m_apChildren[1]->m_pParentActor, &entry);
        // The setup above sets just the parent actor, so this link can only come from Undo, which
        // restores both sides of the parenthood.
        EXPECT_EQ(entry.m_apChildren[1]->m_pTransform->m_pParentTransform, entry.m_pTransform);
        EXPECT_EQ(entry.m_pPrefab, nullptr);
    }

    // Extract: clones of the prefab's four actors go under the entry; Undo takes exactly those away.
    {
        tPrefab prefab;
        prefab.m_strName = "extract_source";
        for (uint32_t value : {1u, 2u, 3u, 4u})
        {
            tEntry* actor = new tEntry;
            actor->m_apComponents.push_back(CountedRecord(value));
            prefab.m_apActors.push_back(actor);
        }
        tEntry entry;
        entry.m_pPrefab = &prefab;
        tEntry* own = new tEntry;
        entry.m_apChildren.push_back(own);
        MXRefPtr<MXNativeAction> extract(new MXNativeAction_ActorPrefab_Extract(nullptr, &entry));
        EXPECT_STREQ(extract->GetDescription(), "Extract prefab extract_source");
        extract->Do();
        // The entry's own child stays at index 0 and the four clones follow at 1 to 4 in the
        // prefab's order. Index 4 is therefore the clone of the actor with the value 4.
        ASSERT_EQ(entry.m_apChildren.size(), 5u);
        EXPECT_EQ(entry.m_pPrefab, nullptr);
        EXPECT_EQ(Values(*entry.m_apChildren[4]), (std::vector<uint32_t>{4}));
        // A clone and not the prefab's actor itself, which must remain in the prefab for its other
        // instances.
        EXPECT_NE(entry.m_apChildren[4], prefab.m_apActors[3]);
        EXPECT_EQ(entry.m_apChildren[4]->m_pParentActor, &entry);
        extract->Undo();
        ASSERT_EQ(entry.m_apChildren.size(), 1u);
        EXPECT_EQ(entry.m_apChildren[0], own);
        EXPECT_EQ(entry.m_pPrefab, &prefab);
        tCountedData::s_iDestroyed = 0;
        extract = nullptr; // undone: the clones are the action's
        // Four and not eight: the action destroys its clones, while the prefab's own actors are
        // left untouched.
        EXPECT_EQ(tCountedData::s_iDestroyed, 4);
        entry.m_pPrefab = nullptr;
    }

    // Created by name, without the objects they need, the actions are null instead of fatal.
    for (const char* name : {"MXNativeAction_ActorAsPrefabInstance", "MXNativeAction_ActorPrefab_Export",
                             "MXNativeAction_ActorPrefab_Update", "MXNativeAction_ActorPrefab_Extract"})
        EXPECT_EQ(MXTypeManagerImpl::GetInstance()->CreateObject(name), nullptr) << name;
}

TEST(PrefabEditorHooks, NamesOffersDropsAndPawnsFollowTheEditor)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    MXReflectedDataType* entryType = tEntry::GetReflectedDataType();
    MXReflectedDataType* prefabType = tPrefab::GetReflectedDataType();

    // Display names follow the prefab.
    tPrefab crate;
    crate.m_strName = "crate";
    // The flag says whether the entry has a prefab. Names that start with "[PREFAB]" are rebuilt
    // from the prefab's current name, or ask for a rename when there is none. "plain" stays as it
    // is even with a prefab.
    const std::pair<const char*, bool> names[] = {{"[PREFAB]old", true}, {"[PREFAB]old", false}, {"[PREFAB]", true},
                                                   {"plain", true}};
    const char* expected[] = {"[PREFAB]crate", "[PREFAB] - Please manually rename", "[PREFAB]crate", "plain"};
    for (std::size_t i = 0; i < std::size(names); ++i)
    {
        tEntry entry;
        entry.m_strName = names[i].first;
        entry.m_pPrefab = names[i].second ? &crate : nullptr;
        std::string shown;
        entryType->GetAttribute<MXAttribute_DisplayNameFromDelegate>()->GetFunction()(shown, entryType, &entry);
        EXPECT_EQ(shown, expected[i]);
    }
    {
        // Six characters, shorter than the eight of "[PREFAB]". The test for the prefix must cope
        // with a name that ends early and return it unchanged.
        tEntry shortName;
        shortName.m_strName = "[PREF]";
        std::string shown;
        entryType->GetAttribute<MXAttribute_DisplayNameFromDelegate>()->GetFunction()(shown, entryType, &shortName);
        EXPECT_EQ(shown, "[PREF]");
    }

    // Offers: "mob" as an instance of every other prefab not used below it; extract only with a prefab.
    const auto offers = [](MXReflectedDataType* type, const char* label, void* object, void* context2 = nullptr)
    {
        // Collects the actions of every type attribute with exactly this label and returns their
        // descriptions. The actions are released on return without being run, so asking for offers
        // changes nothing.
        std::vector<MXRefPtr<MXNativeAction>> out;
        for (MXAttribute* attribute : type->GetTypeAttributes())
        {
            auto* native = dynamic_cast<MXAttribute_NativeAction*>(attribute);
            if (native && std::string(native->GetName()) == label)
                native->GetNativeActions(out, nullptr, nullptr, context2, nullptr, object);
        }
        std::vector<std::string> labels;
        for (const auto& action : out)
            labels.emplace_back(action->GetDescription());
        return labels;
    };
    // The offers find these prefabs without being handed them. Others may be alive too, like the
    // crate above, so the checks look for single distinctive names instead of comparing the whole
    // list.
    tPrefab camp, used, deeper, other;
    camp.m_strName = "offer_camp";
    used.m_strName = "offer_used";
    deeper.m_strName = "offer_deeper";
    other.m_strName = "offer_other";
    auto* mob = new tEntry;
    mob->m_strName = "MoB";
    auto* user = new tEntry;
    user->m_pPrefab = &used;
    camp.m_apActors.push_back(user);
    camp.m_apActors.push_back(mob);
    auto* deeperUser = new tEntry;
    deeperUser->m_pPrefab = &deeper;
    used.m_apActors.push_back(deeperUser);
    const auto has = [](const std::vector<std::string>& labels, const std::string& label)
    { return std::find(labels.begin(), labels.end(), label) != labels.end(); };
    // The camp contains an instance of "offer_used", which in turn contains one of "offer_deeper".
    // All three are left out, the last through a second level, so the search has to go down the
    // whole chain. The entry is found although its name is written "MoB".
    std::vector<std::string> mobOffers = offers(prefabType, "Actor 'mob' as prefab instance", &camp);
    EXPECT_TRUE(has(mobOffers, "offer_other"));
    EXPECT_FALSE(has(mobOffers, "offer_camp"));
    EXPECT_FALSE(has(mobOffers, "offer_used"));
    EXPECT_FALSE(has(mobOffers, "offer_deeper"));
    mob->m_strName = "mobs";
    // The whole name must match, so "mobs" gives no offers at all.
    EXPECT_TRUE(offers(prefabType, "Actor 'mob' as prefab instance", &camp).empty());
    EXPECT_EQ(offers(prefabType, "Export Prefab", &camp, &camp), (std::vector<std::string>{"Export prefab offer_camp"}));
    tEntry withPrefab, without;
    withPrefab.m_pPrefab = &other;
    EXPECT_EQ(offers(entryType, "Prefab Extract", &withPrefab), (std::vector<std::string>{"Extract prefab offer_other"}));
    EXPECT_TRUE(offers(entryType, "Prefab Extract", &without).empty());
    withPrefab.m_pPrefab = nullptr;
    // Locals are destroyed in reverse order, so "used" goes before "camp" and "deeper" before
    // "used". Without these resets the entries inside the longer-lived prefabs would point at
    // destroyed ones.
    user->m_pPrefab = nullptr;
    deeperUser->m_pPrefab = nullptr;

    // A drop keeps the entry's world position under its new parent.
    tEntry oldParent, newParent, dropped;
    oldParent.m_pTransform->m_LocalTransform->m_vPosition = MXVector3(10, 0, 0);
    newParent.m_pTransform->m_LocalTransform->m_vPosition = MXVector3(0, 50, 0);
    newParent.m_pTransform->m_LocalTransform->m_vYPR = MXVector3(90, 0, 0);
    oldParent.m_pTransform->UpdateTransforms();
    newParent.m_pTransform->UpdateTransforms();
    dropped.m_pTransform->m_LocalTransform->m_vPosition = MXVector3(1, 2, 3);
    dropped.m_pTransform->m_pParentTransform = oldParent.m_pTransform;
    // The old parent at (10, 0, 0) and the local position (1, 2, 3) give (11, 2, 3). It has to be
    // read before the callbacks change the parent.
    const MXVector3 before = WorldPosition(dropped);
    entryType->GetAttribute<MXAttribute_Event_ParentChanged>()->GetCallback()(entryType, &newParent, nullptr, &dropped);
    EXPECT_EQ(dropped.m_pParentActor, &newParent);
    // Follows the order of a drop in the editor: first the parent changes, then this event names
    // the source, the new parent and the previous one, so that the local transform can be
    // recomputed.
    MXAttributeEventArgs_DragDrop drop;
    drop.m_pSource = &dropped;
    drop.m_pSourceType = entryType;
    drop.m_pTarget = &newParent;
    drop.m_pTargetType = entryType;
    drop.m_pPreviousParent = &oldParent;
    drop.m_pPreviousParentType = entryType;
    EXPECT_TRUE(entryType->GetAttribute<MXAttribute_Event_AfterDragDrop>()->GetCallback()(&drop));
    // The world position is still (11, 2, 3). Seen from the new parent at (0, 50, 0) that is an
    // offset of (11, -48, 3), which the local transform must hold turned into the parent's rotated
    // axes.
    ExpectNear(WorldPosition(dropped), before);
    entryType->GetAttribute<MXAttribute_Event_ParentChanged>()->GetCallback()(nullptr, nullptr, nullptr, &dropped);
    EXPECT_EQ(dropped.m_pParentActor, nullptr);
    // Without a new parent both links must go. A transform parent left behind would keep moving
    // the entry with an actor it no longer belongs to.
    EXPECT_EQ(dropped.m_pTransform->m_pParentTransform, nullptr);
}

TEST(PrefabEditorHooks, PawnsAndTheirEffectsExistOnlyWithTheGlobalInfoFlag)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    // Static, because the hooks are plain function pointers: a lambda that captures local
    // variables could not be assigned to them.
    static int s_iCreated = 0, s_iReleased = 0;
    MXActorEditorHooks& hooks = MXActorEditorHooks::Get();
    EXPECT_NE(hooks.m_pfnDrawDebug, nullptr) << "the code library draws codes and components on editor pawns";
    // The hooks are global, so the whole table is copied here and put back at the end, or later
    // tests would call the counting lambdas.
    const MXActorEditorHooks saved = hooks;
    hooks.m_pfnCreateEffect = [](MXProjectData_Core_Raw_ParticleSystem**, const MXVector3&, const MXMatrix3x3&, float,
                                 bool) -> void*
    {
        ++s_iCreated;
        // Any non-null address serves as the effect's handle; the release hook counts calls and
        // does not look at it.
        return &s_iCreated;
    };
    hooks.m_pfnReleaseEffect = [](void*) { ++s_iReleased; };
    {
        tPrefab prefab;
        tEntry entry;
        EXPECT_EQ(prefab.m_pEditorPawn, nullptr);
        EXPECT_EQ(entry.m_pEditorPawn, nullptr);
        EXPECT_EQ(s_iCreated, 0);
    }
    tGlobalInfo info;
    info.m_bFlag = 1;
    MXSharedMemoryPtr<tGlobalInfo> cell(tGlobalInfo::kCellTypeKey, tGlobalInfo::kCellGroupKey);
    // The cell makes the flag visible to code that looks it up by the same two keys. Prefabs and
    // entries created from here on get a pawn, while those in the block above got none.
    cell.Set(&info);
    {
        tPrefab prefab;
        auto entry = std::make_unique<tEntry>();
        ASSERT_NE(prefab.m_pEditorPawn, nullptr);
        ASSERT_NE(entry->m_pEditorPawn, nullptr);
        EXPECT_EQ(entry->m_pEditorPawn->m_pTransform, entry->m_pTransform);
        // The pawn keeps the address of the entry's pointer and not its value, so it sees a prefab
        // assigned later. The same holds for the mesh of the prefab's pawn below.
        EXPECT_EQ(entry->m_pEditorPawn->m_ppPrefab, &entry->m_pPrefab);
        EXPECT_EQ(prefab.m_pEditorPawn->m_ppMesh, &prefab.m_pDefaultEditorShape);
        // One effect for the prefab's pawn and one for the entry's.
        EXPECT_EQ(s_iCreated, 2);
        // Taken out of its container, the entry loses its pawn and the pawn's effect.
        tEntry::GetReflectedDataType()->GetAttribute<MXAttribute_Event_ParentChanged>()->GetCallback()(
            nullptr, nullptr, nullptr, entry.get());
        EXPECT_EQ(entry->m_pEditorPawn, nullptr);
        EXPECT_EQ(s_iReleased, 1);
    }
    EXPECT_EQ(s_iReleased, 2); // the prefab released its pawn's effect
    // Cleared while the local info object still exists, so that later tests neither see the flag
    // nor find a pointer to a dead object.
    cell.Set(nullptr);
    hooks = saved;
}
