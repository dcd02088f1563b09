/*
 * Hands a resource system the core types one group at a time: a type's descriptor goes in first,
 * then whatever imports, cooks or binds that type. Descriptors come from shared GetInstance calls,
 * importers and cookers are created here and passed on, and the two binders live as function
 * statics. Reflected data types and resource classes are declared around that work, some before
 * the first registration and the rest in one sweep at the end. The plug-in object stores nothing,
 * so the results sit behind the interfaces taken from the context.
 */
#include "ResourcePlugin/MXResourcePlugin_Core.h"

#include "Animation/MXAnimationDefinition.h"
#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "Audio/MXProjectData_Core_AudioSample.h"
#include "Audio/MXResourceAudioSample.h"
#include "Importers/MXActorImporters.h"
#include "Importers/MXCoreImporters.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "ProjectData/MXProjectData_Core_ResourceSystem.h"
#include "Particles/MXProjectData_Core_EffectBank.h"
#include "Particles/MXProjectData_Core_ParticleSystem.h"
#include "Particles/MXResourceImporter_ParticleSystem.h"
#include "ProjectData/MXProjectData_Core_Terrain.h"
#include "Rendering/MXNativeAction_Mesh.h"
#include "Rendering/MXProjectData_Core_Material.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "Rendering/MXProjectData_Core_Shader.h"
#include "Rendering/MXResourcePlugin_Core_RenderPipeline.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceCooker_Passthrough.h"
#include "ResourceSystem/MXResourceSystem.h"
#include "ResourceTypes/MXEditorTypes.h"
#include "ResourceTypes/MXResourceTypes_Core.h"
#include "ResourceTypes/MXResourceTypes_Input.h"
#include "i18n/MXProjectData_Core_Raw_i18nStringTable.h"
#include "i18n/MXResourceImporter_i18n.h"
#include "importers/MXResourceImporter_InputTranslator.h"

namespace
{
// Makes sure every core data type and resource class is known before any resource is read. Declaring a
// reflected type prints its name.
void DeclareCoreTypes()
{
    // The calls in this function are made for their effect and the returned types are dropped.
    // Their order does not set a type index, which comes from the RegisterDescriptor calls in
    // Initialize.
    MXProjectData_Core_GameStateLibrary::GetReflectedDataType();
    MXProjectData_Core_FrameworkConfig_TopLevel::GetReflectedDataType();

    // These three native action classes have no descriptor, so Initialize names them nowhere else.
    MXNativeAction_Mesh_OverrideShaderBinding::GetStaticType();
    MXNativeAction_Mesh_RevertShaderBinding::GetStaticType();
    MXNativeAction_Mesh_SetMeshDecalBindings::GetStaticType();

    MXResourcePlugin_Core_AudioDatabase::GetStaticType();
    MXResourcePlugin_Core_AudioSample::GetStaticType();
    MXResourcePlugin_Core_CameraShake::GetStaticType();
    MXResourcePlugin_Core_i18nStringTable::GetStaticType();
    MXResourcePlugin_Core_ForceFeedback::GetStaticType();
    MXResourcePlugin_Core_InputTranslator::GetStaticType();
    MXResourcePlugin_Core_Interface::GetStaticType();
    // Initialize has already asked for this class and the next one at its start, so both exist by
    // the time this line runs.
    MXEditorPawnCallbackHandler::GetStaticType();
    MXEditorPhysicsEntry::GetStaticType();
    MXResourcePlugin_Core_Font::GetStaticType();
    MXResourcePlugin_Core_FrameworkConfig::GetStaticType();
    MXResourcePlugin_Core_GameStateLibrary::GetStaticType();
    MXResourcePlugin_Core_Material::GetStaticType();
    MXResourcePlugin_Core_Mesh::GetStaticType();
    MXResourcePlugin_Core_ParticleSystem::GetStaticType();
    MXResourcePlugin_Core_RenderPipeline::GetStaticType();
    MXResourcePlugin_Core_RenderShapeLibrary::GetStaticType();
    MXResourcePlugin_Core_Shader::GetStaticType();
    MXResourcePlugin_Core_Texture::GetStaticType();
    MXResourcePlugin_Core_ActorPrefab::GetStaticType();
    MXResourcePlugin_Core_ActorLayer::GetStaticType();
    MXResourcePlugin_Core_ActorWorld::GetStaticType();
    MXResourcePlugin_Core_Texture_Scaleform::GetStaticType();
    MXResourcePlugin_AttachmentTemplates::GetStaticType();
    MXResourcePlugin_Core_AnimationDefinition::GetStaticType();
    MXResourcePlugin_EffectBanks::GetStaticType();
    MXResourcePlugin_Core_TerrainInfo::GetStaticType();
    MXResourcePlugin_Core_TerrainData::GetStaticType();
}
} // namespace

// Each run allocates new importers and cookers, while the descriptors and the two static binders
// are shared by all runs in the process. The tests depend on this: they run it once for each fresh
// resource system.
void MXResourcePlugin_Core::Initialize(const tInitContext& context)
{
    MXResourceRegistrationInterface* registration = context.m_pRegistration;
    MXResourceImportInterface* import = context.m_pImport;
    MXResourceCookingInterface* cooking = context.m_pCooking;
    MXResourceBindingInterface* binding = context.m_pBinding;

    // A descriptor declares its data types when it is first fetched. Asking for MXResource and its
    // two nested table types here puts them ahead of the types that the descriptors below bring
    // in.
    MXResource::GetReflectedDataType();
    MXResource::tDataTable::GetReflectedDataType();
    MXResource::tDataEntry::GetReflectedDataType();
    MXEditorPawnCallbackHandler::GetStaticType();
    MXEditorPhysicsEntry::GetStaticType();

    // Every descriptor is registered before its importers and cookers: they find their group through it.
    registration->RegisterDescriptor(MXResourceDescriptor_Core_GameStateLibrary::GetInstance());
    registration->RegisterDescriptor(MXResourceDescriptor_Core_Interface::GetInstance());
    import->RegisterImporter(new MXResourceImporter_Interface);

    registration->RegisterDescriptor(MXResourceDescriptor_Core_Font::GetInstance());
    registration->RegisterDescriptor(MXResourceDescriptor_Core_ParticleSystem::GetInstance());
    import->RegisterImporter(new MXResourceImporter_ParticleSystem);
    // The binding keeps using this address after Initialize returns, so the binder has to outlive
    // the call; an automatic variable would leave a dangling pointer behind.
    static MXResourceBinder_ParticleSystem s_ParticleSystemBinder;
    binding->BindResourceBinder(MXResourceDescriptor_Core_ParticleSystem::GetInstance(), nullptr, nullptr,
                                &s_ParticleSystemBinder);

    // The twelve registrations from here to the actor world take indices 4 to 15, since four types
    // came before them. Inserting a type in the middle shifts the index of each later one, and
    // kCoreTypeOrder in the tests must change with it.
    registration->RegisterDescriptor(MXResourceDescriptor_Core_Texture::GetInstance());
    registration->RegisterDescriptor(MXResourceDescriptor_Core_Texture_Scaleform::GetInstance());
    registration->RegisterDescriptor(MXResourceDescriptor_Core_Shader::GetInstance());
    registration->RegisterDescriptor(MXResourceDescriptor_Core_RenderPipeline::GetInstance());
    registration->RegisterDescriptor(MXResourceDescriptor_Core_FrameworkConfig::GetInstance());
    registration->RegisterDescriptor(MXResourceDescriptor_Core_Mesh::GetInstance());
    registration->RegisterDescriptor(MXResourceDescriptor_Core_Material::GetInstance());
    registration->RegisterDescriptor(MXResourceDescriptor_Core_RenderShapeLibrary::GetInstance());
    registration->RegisterDescriptor(MXResourceDescriptor_Core_AnimationDefinition::GetInstance());
    registration->RegisterDescriptor(MXResourceDescriptor_Core_ActorPrefab::GetInstance());
    // Layers get a descriptor but no importer in this function, unlike the prefabs and worlds on
    // either side.
    registration->RegisterDescriptor(MXResourceDescriptor_Core_ActorLayer::GetInstance());
    registration->RegisterDescriptor(MXResourceDescriptor_Core_ActorWorld::GetInstance());
    import->RegisterImporter(new MXResourceImporter_VisionPrefab);
    import->RegisterImporter(new MXResourceImporter_VelmoraWorld);

    import->RegisterImporter(new MXResourceImporter_Font);
    import->RegisterImporter(new MXResourceImporter_DDS);
    import->RegisterImporter(new MXResourceImporter_DDS_Scaleform);
    import->RegisterImporter(new MXResourceImporter_TexArray);

    // This cooker is told its type through the constructor, so it must be given the same
    // descriptor instance that was registered above.
    cooking->RegisterCooker(
        new MXResourceCooker_Passthrough(MXResourceDescriptor_Core_FrameworkConfig::GetInstance()));

    // Importers and cookers use up no type index: sixteen descriptors precede this one, so it gets
    // 16 despite the other registrations in between.
    registration->RegisterDescriptor(MXResourceDescriptor_Core_InputTranslator::GetInstance());
    import->RegisterImporter(new MXResourceImporter_InputTranslator);

    registration->RegisterDescriptor(MXResourceDescriptor_Core_i18nStringTable::GetInstance());
    import->RegisterImporter(new MXResourceImporter_i18n);

    registration->RegisterDescriptor(MXResourceDescriptor_Core_AudioDatabase::GetInstance());
    // The importer that follows belongs to this type; the audio database above has none here.
    registration->RegisterDescriptor(MXResourceDescriptor_Core_AudioSample::GetInstance());
    import->RegisterImporter(new MXResourceImporter_ADPCM);

    registration->RegisterDescriptor(MXResourceDescriptor_AttachmentTemplates::GetInstance());
    registration->RegisterDescriptor(MXResourceDescriptor_EffectBanks::GetInstance());

    registration->RegisterDescriptor(MXResourceDescriptor_Core_TerrainInfo::GetInstance());
    registration->RegisterDescriptor(MXResourceDescriptor_Core_TerrainData::GetInstance());
    import->RegisterImporter(new MXResourceImporter_TerrainInfo);
    import->RegisterImporter(new MXResourceImporter_TerrainData);

    registration->RegisterDescriptor(MXResourceDescriptor_Core_CameraShake::GetInstance());
    // The last descriptor, at index 25. A core type added after it leaves the existing indices as
    // they are.
    registration->RegisterDescriptor(MXResourceDescriptor_Core_ForceFeedback::GetInstance());

    // The second half of the audio set-up. It can come this late because the binder and the cooker
    // need just the AudioSamples descriptor, which is already registered.
    MXProjectData_Core_Cooked_AudioSample::GetReflectedDataType();
    // The resource system does not own binders: one stateless binder serves every system of the process.
    static MXResourceBinder_AudioSample s_AudioSampleBinder;
    binding->BindResourceBinder(MXResourceDescriptor_Core_AudioSample::GetInstance(), nullptr, nullptr,
                                &s_AudioSampleBinder);
    cooking->RegisterCooker(new MXResourceCooker_Audio);

    // The three editor record types belong to no descriptor registered here, so they are declared
    // by hand.
    MXProjectData_Core_Raw_EditorCollection::GetReflectedDataType();
    MXProjectData_Core_Raw_EditorEntry::GetReflectedDataType();
    MXProjectData_Core_Raw_EditorResourceEntry::GetReflectedDataType();

    DeclareCoreTypes();
}
