// The core plug-in: the types it registers, in their order, with every descriptor's answers; the importer
// it registers for input translators.
#include "Animation/MXAnimationDefinition.h"
#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "Audio/MXProjectData_Core_AudioSample.h"
#include "FileManager/MXFileSystemManager.h"
#include "Framework/MXPluginInitContext.h"
#include "Particles/MXProjectData_Core_EffectBank.h"
#include "Particles/MXProjectData_Core_ParticleSystem.h"
#include "ProjectData/MXAttachmentTemplates.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ProjectData/MXProjectData_Core_CameraShake.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "ProjectData/MXProjectData_Core_ForceFeedback.h"
#include "ProjectData/MXProjectData_Core_Raw_InputTranslator.h"
#include "ProjectData/MXProjectData_Core_ResourceSystem.h"
#include "ProjectData/MXProjectData_Core_Terrain.h"
#include "Rendering/MXProjectData_Core_Material.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXProjectData_Core_RenderPipeline.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "Rendering/MXProjectData_Core_Shader.h"
#include "ResourcePlugin/MXResourcePlugin_Core.h"
#include "ResourceSystem/MXResourceImporter.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "ScratchFolder.h"
#include "TypeManager/MXTypeInfo.h"
#include "TypeManager/MXTypeManager.h"
#include "i18n/MXProjectData_Core_Raw_i18nStringTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// Brings up the process-wide reflection system on first use and returns it. The fixture and its
// context share this one instance across all tests.
MXReflectionInterface* Reflection()
{
    // The one-time set-up must not run again for the second and later tests, which find the
    // instance already there.
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    return MXReflectionInterface::GetInstance();
}

// Gives each test its own scratch folder, file system and resource system with the core plug-in
// already initialised. Descriptors, reflected types and the static binders are shared by the whole
// process, so a test may add registrations to its own system but should not alter a descriptor.
class CorePluginTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come first, because the plug-in asks for reflected types as soon as it is
        // initialised.
        Reflection();
        // The start-up folder must exist before it becomes a location root. This line names it as
        // a host path and the root below names the same folder as an engine path with backslashes.
        std::filesystem::create_directories(m_Folder.Path() / "Data/exe");
        m_pFiles = std::make_unique<MXFileSystemManager>();
        m_pFiles->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP,
                                  (m_Folder.EnginePath() + "Data\\exe\\").c_str());
        // The project path is relative, and the fixture writes no such file: these tests look at
        // registrations and load no project data.
        m_pSystem = std::make_unique<MXResourceSystem_Impl>("linux", "", "..\\project.xml");
        m_Context.m_pReflection = Reflection();
        // Must run before Initialize, which follows the context's interface pointers without
        // testing them.
        m_pSystem->FillPluginContext(m_Context);
        // The plug-in is a local that is gone when SetUp ends. The registrations stay valid
        // because Initialize stores nothing in it and passes no pointer to it.
        MXResourcePlugin_Core plugin;
        plugin.Initialize(m_Context);
    }
    void TearDown() override
    {
        // The system goes before the file manager, the reverse of the order they were made in, so
        // it never outlives the files it was built on. The pointers left in m_Context are stale
        // from here on.
        m_pSystem.reset();
        m_pFiles.reset();
    }

    // Reads the names back by index, so a position in the result is the type's index and the list
    // shows both missing and misplaced types.
    std::vector<std::string> RegisteredTypeNames()
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < m_pSystem->GetTypeCount(); ++i)
            names.push_back(m_pSystem->GetTypeByIndex(i)->GetTypeName());
        return names;
    }

    // Declared first and therefore destroyed last, after the file manager that has its root inside
    // this folder.
    tScratchFolder m_Folder;
    std::unique_ptr<MXFileSystemManager> m_pFiles;
    std::unique_ptr<MXResourceSystem_Impl> m_pSystem;
    // Filled in SetUp with pointers into m_pSystem, so it is usable only while that system lives.
    MXPluginInitContext m_Context;
};

// Every core type in registration order; the type index is the position.
constexpr const char* kCoreTypeOrder[] = {"GameState Library",    "interface",
                                          "Rendering_Font",       "Rendering_ParticleSystem",
                                          "Rendering_Texture",    "Scaleform_Texture",
                                          "Rendering_Shader",     "Rendering_Pipeline",
                                          "Framework Config",     "Rendering_Mesh",
                                          "Rendering_Material",   "Rendering_RenderShapes",
                                          "Animation_Definition", "actor_prefab",
                                          "actor_layer",          "actor_world",
                                          "InputTranslator",      "LocalizationStringTable",
                                          "AudioDatabase",        "AudioSamples",
                                          "attachmenttemplates",  "effectbank",
                                          "Terrain_Info",         "Terrain_Data",
                                          "Camera_Shake",         "Force_Feedback"};

// Types whose data belongs to subsystems not built yet; each registers, in its place, when it lands.
const std::set<std::string> kPendingTypes = {};
} // namespace

// Compares the full list of names, so a missing, extra or swapped type fails. A change to the
// registration order in the plug-in needs the same change in kCoreTypeOrder.
TEST_F(CorePluginTest, CoreTypesRegisterInTheirOrder)
{
    std::vector<std::string> expected;
    for (const char* name : kCoreTypeOrder)
    {
        // A pending name is left out and the names after it move up one place: with "interface"
        // pending, "Rendering_Font" would be expected at index 1 instead of 2. The set is empty
        // now, so all 26 names are expected.
        if (!kPendingTypes.count(name))
            expected.push_back(name);
    }
    EXPECT_EQ(RegisteredTypeNames(), expected);
    // One side is made a std::string so that the text is compared; two plain character pointers
    // would be compared by address.
    EXPECT_EQ(m_pSystem->GetTypeByIndex(0)->GetTypeName(), std::string("GameState Library"));
    EXPECT_EQ(m_pSystem->GetTypeByIndex(m_pSystem->GetTypeCount() - 1)->GetTypeName(),
              std::string("Force_Feedback"));
    // The editor classes are known to the type manager by name.
    for (const char* name : {"MXEditorPawnCallbackHandler", "MXEditorPhysicsEntry"})
        EXPECT_NE(MXTypeManagerImpl::GetInstance()->FindTypeByName(name), nullptr) << name;
}

// Checks what each descriptor tells the resource system about its type, one table row for each
// type. The rows follow the registration order for readability, but each type is looked up by
// name, so their order does not affect the result.
TEST_F(CorePluginTest, EveryTypeAnswersItsTable)
{
    // Registered by the engine code library, not the plug-in; answers like the others.
    m_pSystem->RegisterDescriptor(MXResourceDescriptor_ContactTags::GetInstance());

    // Rows fill these fields by position. Swapping two neighbouring flags still compiles, and a
    // field added in the middle shifts the values of each row, so all rows must be edited
    // together.
    struct tCase
    {
        const char* m_szTypeName;
        const char* m_szShortName;    // also the file-type name
        const char* m_szImportFolder; // null: the short name
        const char* m_szResourceClass;
        // Compared by address: a descriptor must return the very type object that
        // GetReflectedDataType gives.
        MXReflectedDataType* m_pRawType;
        // Null for a type without a payload. Four rows set it (both texture types, mesh and audio
        // samples), and the same four set m_bPayload.
        MXReflectedDataType* m_pPayloadType;
        // A cooked part does not imply a payload: the shader row has the first without the second.
        bool m_bCooksPerRenderApi, m_bPayload, m_bCooked;
        int32_t m_iPriority;
        // The static flag is false for both texture types and the mesh, and true in the other
        // rows. The critical flag is true just for the shader and the render pipeline.
        bool m_bStatic, m_bCritical, m_bImportsAtStartup, m_bPayloadAtStartup;
    };
    // The plain and the Scaleform texture rows share this raw type and the payload type below,
    // although each has its own descriptor and resource class.
    MXReflectedDataType* texture = MXProjectData_Core_Raw_Texture::GetReflectedDataType();
    MXReflectedDataType* texturePayload = MXProjectData_Core_Raw_Texture_Payload::GetReflectedDataType();
    // As an example of reading a row, the Scaleform texture ends in true, true, true, 0, false,
    // false, true, true: it cooks per render API, has a payload and a cooked part, loads raw data
    // at priority 0, is neither static nor critical, imports at start-up and loads its payload at
    // start-up. Its fourth sibling column, the import folder, is "interface" instead of its short
    // name.
    const tCase cases[] = {
        {"GameState Library", "gamestatelibrary", nullptr, "MXResourcePlugin_Core_GameStateLibrary",
         MXProjectData_Core_GameStateLibrary::GetReflectedDataType(), nullptr, false, false, false, 3, true,
         false, false, true},
        {"interface", "interface", nullptr, "MXResourcePlugin_Core_Interface",
         MXProjectData_Core_Raw_Interface::GetReflectedDataType(), nullptr, true, false, false, 0, true,
         false, false, true},
        {"Rendering_Font", "font", nullptr, "MXResourcePlugin_Core_Font",
         MXProjectData_Core_Font::GetReflectedDataType(), nullptr, false, false, false, 3, true, false, false,
         true},
        {"Rendering_ParticleSystem", "particle", nullptr, "MXResourcePlugin_Core_ParticleSystem",
         MXProjectData_Core_Raw_ParticleSystem::GetReflectedDataType(), nullptr, true, false, false, 1, true,
         false, false, true},
        {"Rendering_Texture", "texture", nullptr, "MXResourcePlugin_Core_Texture", texture, texturePayload,
         true, true, true, 0, false, false, false, true},
        {"Scaleform_Texture", "scaleform_texture", "interface", "MXResourcePlugin_Core_Texture_Scaleform",
         texture, texturePayload, true, true, true, 0, false, false, true, true},
        {"Rendering_Shader", "shader", nullptr, "MXResourcePlugin_Core_Shader",
         MXProjectData_Core_Raw_Shader::GetReflectedDataType(), nullptr, true, false, true, 3, true, true,
         false, true},
        {"Rendering_Pipeline", "renderpipeline", nullptr, "MXResourcePlugin_Core_RenderPipeline",
         MXProjectData_Core_RenderPipeline_TopLevel::GetReflectedDataType(), nullptr, false, false, false, 3,
         true, true, false, true},
        {"Framework Config", "frameworkconfig", nullptr, "MXResourcePlugin_Core_FrameworkConfig",
         MXProjectData_Core_FrameworkConfig_TopLevel::GetReflectedDataType(), nullptr, false, false, false, 3,
         true, false, false, true},
        {"Rendering_Mesh", "mesh", nullptr, "MXResourcePlugin_Core_Mesh",
         MXProjectData_Core_Raw_Mesh::GetReflectedDataType(),
         MXProjectData_Core_Mesh_Payload::GetReflectedDataType(), true, true, true, 0, false, false, false,
         true},
        {"Rendering_Material", "material", nullptr, "MXResourcePlugin_Core_Material",
         MXProjectData_Core_Raw_Material::GetReflectedDataType(), nullptr, false, false, false, 0, true,
         false, false, true},
        {"Rendering_RenderShapes", "rendershapelibrary", nullptr, "MXResourcePlugin_Core_RenderShapeLibrary",
         MXProjectData_Core_RenderShapeLibrary_TopLevel::GetReflectedDataType(), nullptr, false, false, false,
         1, true, false, false, true},
        {"Animation_Definition", "animgraph", nullptr, "MXResourcePlugin_Core_AnimationDefinition",
         MXProjectData_Core_Raw_AnimationDefinition::GetReflectedDataType(), nullptr, true, false, false, 3, true,
         false, false, true},
        {"actor_prefab", "actorprefab", nullptr, "MXResourcePlugin_Core_ActorPrefab",
         MXProjectData_Core_Raw_ActorPrefab::GetReflectedDataType(), nullptr, false, false, false, 3, true,
         false, false, true},
        {"actor_layer", "actorlayer", nullptr, "MXResourcePlugin_Core_ActorLayer",
         MXProjectData_Core_Raw_ActorLayer::GetReflectedDataType(), nullptr, false, false, false, 3, true,
         false, false, true},
        {"actor_world", "actorworld", nullptr, "MXResourcePlugin_Core_ActorWorld",
         MXProjectData_Core_Raw_ActorWorld::GetReflectedDataType(), nullptr, false, false, false, 3, true,
         false, false, true},
        {"InputTranslator", "input", nullptr, "MXResourcePlugin_Core_InputTranslator",
         MXProjectData_Core_Raw_InputTranslator::GetReflectedDataType(), nullptr, true, false, false, 3, true,
         false, true, true},
        {"LocalizationStringTable", "i18n", nullptr, "MXResourcePlugin_Core_i18nStringTable",
         MXProjectData_Core_Raw_i18nStringTable::GetReflectedDataType(), nullptr, false, false, false, 1,
         true, false, false, true},
        {"AudioDatabase", "audiodatabase", nullptr, "MXResourcePlugin_Core_AudioDatabase",
         MXProjectData_Core_Raw_AudioDatabase::GetReflectedDataType(), nullptr, true, false, false, 3, true,
         false, false, true},
        // The only core type whose payload waits until it is asked for.
        {"AudioSamples", "audiosamples", nullptr, "MXResourcePlugin_Core_AudioSample",
         MXProjectData_Core_Raw_AudioSample::GetReflectedDataType(),
         MXProjectData_Core_Raw_AudioSample_Payload::GetReflectedDataType(), false, true, true, 3, true,
         false, false, false},
        {"attachmenttemplates", "attachtemplates", nullptr, "MXResourcePlugin_AttachmentTemplates",
         MXProjectData_MXProjectData_AttachmentTemplateTopLevel::GetReflectedDataType(), nullptr, true, false,
         false, 0, true, false, false, true},
        {"effectbank", "effectbanks", nullptr, "MXResourcePlugin_EffectBanks",
         MXProjectData_Core_Raw_EffectTopLevel::GetReflectedDataType(), nullptr, true, false, false, 0, true,
         false, false, true},
        {"Terrain_Info", "terrain_info", nullptr, "MXResourcePlugin_Core_TerrainInfo",
         MXProjectData_Core_Raw_TerrainInfo::GetReflectedDataType(), nullptr, false, false, false, 1, true,
         false, true, true},
        {"Terrain_Data", "terrain_data", nullptr, "MXResourcePlugin_Core_TerrainData",
         MXProjectData_Core_Raw_TerrainData::GetReflectedDataType(), nullptr, false, false, false, 1, true,
         false, true, true},
        {"Camera_Shake", "camerashake", nullptr, "MXResourcePlugin_Core_CameraShake",
         MXProjectData_Core_CameraShakeLibrary::GetReflectedDataType(), nullptr, true, false, false, 3, true,
         false, false, true},
        {"Force_Feedback", "forcefeedback", nullptr, "MXResourcePlugin_Core_ForceFeedback",
         MXProjectData_Core_ForceFeedbackLibrary::GetReflectedDataType(), nullptr, true, false, false, 3,
         true, false, false, true},
        {"mxcontacttags", "mx_contacttags", nullptr, "MXResourcePlugin_ContactTags",
         MXProjectData_ContactTagTopLevel::GetReflectedDataType(), nullptr, true, false, false, 0, true,
         false, false, true},
    };
    // The plug-in's 26 types and the one registered above make 27, the number of rows. As each row
    // must also be found by name below, a newly registered type cannot go without a row.
    ASSERT_EQ(std::size(cases), m_pSystem->GetTypeCount()) << "every registered type has its row";
    for (const tCase& row : cases)
    {
        // The type name is added to each failure message, since all rows run through the same
        // checks.
        SCOPED_TRACE(row.m_szTypeName);
        // The lookup gets the name in lower case, such as "camera_shake", while the descriptor
        // must still answer with the spelling in the table, "Camera_Shake".
        std::string lower = row.m_szTypeName;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        MXResourceDescriptor* descriptor = m_pSystem->FindTypeByName(lower.c_str());
        // The lines below dereference the descriptor, so a null has to end the test here; the
        // EXPECT checks let the remaining ones go on.
        ASSERT_NE(descriptor, nullptr);
        EXPECT_STREQ(descriptor->GetTypeName(), row.m_szTypeName);
        EXPECT_STREQ(descriptor->GetShortName(), row.m_szShortName);
        // The same column serves for both answers, so a type whose file-type name differs from its
        // short name would need a new field.
        EXPECT_STREQ(descriptor->GetFileTypeName(), row.m_szShortName);
        // A null column means the folder equals the short name: fonts are expected in "font",
        // while Scaleform textures give "interface".
        EXPECT_STREQ(descriptor->GetImportFolder(),
                     row.m_szImportFolder ? row.m_szImportFolder : row.m_szShortName);
        ASSERT_NE(descriptor->GetResourceType(), nullptr);
        EXPECT_STREQ(descriptor->GetResourceType()->m_strName.c_str(), row.m_szResourceClass);
        ASSERT_NE(descriptor->GetResourceType()->m_pParent, nullptr);
        // This is the parent in the engine's type information, not the C++ base. Prefab, layer and
        // world classes derive from MXResource_CheckedRaw, which declares no engine type of its
        // own, so they too must report MXResource.
        EXPECT_EQ(descriptor->GetResourceType()->m_pParent->m_strName, "MXResource");
        EXPECT_EQ(descriptor->GetRawDataType(), row.m_pRawType);
        // For a row without a payload this demands a null answer, not just any type.
        EXPECT_EQ(descriptor->GetPayloadDataType(), row.m_pPayloadType);
        EXPECT_EQ(descriptor->CooksPerRenderApi(), row.m_bCooksPerRenderApi);
        // Asked separately from the payload type above, so the two answers of a descriptor have to
        // agree with the same row.
        EXPECT_EQ(descriptor->HasPayloadPart(), row.m_bPayload);
        EXPECT_EQ(descriptor->HasCookedPart(), row.m_bCooked);
        EXPECT_EQ(descriptor->GetRawLoadPriority(), row.m_iPriority);
        // The expected answer is the same for all types, so it is written here and has no column.
        EXPECT_EQ(descriptor->GetAuxiliarySetting(), 2);
        EXPECT_EQ(descriptor->IsStaticByDefault(), row.m_bStatic);
        EXPECT_EQ(descriptor->IsCritical(), row.m_bCritical);
        EXPECT_EQ(descriptor->ImportsAtStartup(), row.m_bImportsAtStartup);
        EXPECT_EQ(descriptor->LoadsPayloadAtStartup(), row.m_bPayloadAtStartup);
    }
}

// Checks which importers each listed type received and in what order. An empty list demands that
// the type has none; a type that is not in this table is not checked here.
TEST_F(CorePluginTest, ImportersBelongToTheirTypesInTheirOrder)
{
    struct tCase
    {
        const char* m_szTypeName;
        // Compared as a whole, so an additional importer fails as well. "xml" occurs in four rows
        // and "dds" in two, so an extension alone does not tell which type an importer serves.
        std::vector<std::string> m_aImporterExtensions; // in registration order
    };
    const tCase cases[] = {
        {"interface", {"gfx"}},
        {"Rendering_Font", {"fnt"}},
        {"Rendering_ParticleSystem", {"xml"}},
        {"Rendering_Texture", {"dds", "texarray"}},
        {"Scaleform_Texture", {"dds"}},
        {"Framework Config", {}},
        {"actor_prefab", {"prefab"}},
        {"actor_world", {"xml"}},
        {"InputTranslator", {"xml"}},
        {"LocalizationStringTable", {"i18n"}},
        {"AudioSamples", {"wav"}},
        {"Terrain_Info", {"xml"}},
        {"Terrain_Data", {"staticterrain"}},
        {"Force_Feedback", {}},
    };
    for (const tCase& row : cases)
    {
        SCOPED_TRACE(row.m_szTypeName);
        // Here the name is passed as spelled in the table, whereas the test above passes it in
        // lower case; the lookup has to accept both.
        MXResourceDescriptor* descriptor = m_pSystem->FindTypeByName(row.m_szTypeName);
        ASSERT_NE(descriptor, nullptr);
        // The pointers are borrowed from the system, so the test must not delete them.
        std::vector<MXResourceImporter*> importers;
        m_pSystem->GetImporters(descriptor, importers);
        std::vector<std::string> extensions;
        for (MXResourceImporter* importer : importers)
        {
            // Catches an importer filed under the wrong type, which the extensions alone could
            // miss: both texture types have a "dds" importer.
            EXPECT_EQ(importer->GetDescriptor(), descriptor);
            extensions.push_back(importer->GetSourceExtension());
        }
        // For Rendering_Texture this gives "dds" then "texarray". The Scaleform importer is
        // registered between those two but belongs to another descriptor, so it must not show up
        // in this list.
        EXPECT_EQ(extensions, row.m_aImporterExtensions);
    }
    // Cooked audio finds its binder for this platform and render API.
    EXPECT_NE(m_pSystem->GetResourceBinder(m_pSystem->FindTypeByName("AudioSamples")), nullptr);
}
