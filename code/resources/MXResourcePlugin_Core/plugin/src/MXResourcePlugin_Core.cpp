#include "ResourcePlugin/MXResourcePlugin_Core.h"

#include "ProjectData/MXProjectData_Core_ResourceSystem.h"
#include "Rendering/MXResourcePlugin_Core_RenderPipeline.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceSystem.h"
#include "ResourceTypes/MXEditorTypes.h"
#include "ResourceTypes/MXResourceTypes_Core.h"
#include "ResourceTypes/MXResourceTypes_Input.h"
#include "importers/MXResourceImporter_InputTranslator.h"

namespace
{
// Makes sure every core data type and resource class is known before any resource is read. The declaration
// of each reflected type prints its name.
void DeclareCoreTypes()
{
    MXProjectData_Core_GameStateLibrary::GetReflectedDataType();
    MXProjectData_Core_FrameworkConfig_TopLevel::GetReflectedDataType();

    MXResourcePlugin_Core_CameraShake::GetStaticType();
    MXResourcePlugin_Core_ForceFeedback::GetStaticType();
    MXResourcePlugin_Core_InputTranslator::GetStaticType();
    MXEditorPawnCallbackHandler::GetStaticType();
    MXEditorPhysicsEntry::GetStaticType();
    MXResourcePlugin_Core_FrameworkConfig::GetStaticType();
    MXResourcePlugin_Core_GameStateLibrary::GetStaticType();
    MXResourcePlugin_Core_RenderPipeline::GetStaticType();
    MXResourcePlugin_Core_ActorPrefab::GetStaticType();
    MXResourcePlugin_Core_ActorLayer::GetStaticType();
    MXResourcePlugin_Core_ActorWorld::GetStaticType();
    MXResourcePlugin_AttachmentTemplates::GetStaticType();
}
} // namespace

void MXResourcePlugin_Core::Initialize(const tInitContext& context)
{
    MXResourceRegistrationInterface* registration = context.m_pRegistration;
    MXResourceImportInterface* import = context.m_pImport;

    MXResource::GetReflectedDataType();
    MXResource::tDataTable::GetReflectedDataType();
    MXResource::tDataEntry::GetReflectedDataType();
    MXEditorPawnCallbackHandler::GetStaticType();
    MXEditorPhysicsEntry::GetStaticType();

    registration->RegisterDescriptor(MXResourceDescriptor_Core_GameStateLibrary::GetInstance());

    registration->RegisterDescriptor(MXResourceDescriptor_Core_RenderPipeline::GetInstance());
    registration->RegisterDescriptor(MXResourceDescriptor_Core_FrameworkConfig::GetInstance());
    registration->RegisterDescriptor(MXResourceDescriptor_Core_ActorPrefab::GetInstance());
    registration->RegisterDescriptor(MXResourceDescriptor_Core_ActorLayer::GetInstance());
    registration->RegisterDescriptor(MXResourceDescriptor_Core_ActorWorld::GetInstance());

    registration->RegisterDescriptor(MXResourceDescriptor_Core_InputTranslator::GetInstance());
    import->RegisterImporter(new MXResourceImporter_InputTranslator);

    registration->RegisterDescriptor(MXResourceDescriptor_AttachmentTemplates::GetInstance());

    registration->RegisterDescriptor(MXResourceDescriptor_Core_CameraShake::GetInstance());
    registration->RegisterDescriptor(MXResourceDescriptor_Core_ForceFeedback::GetInstance());

    MXProjectData_Core_Raw_EditorCollection::GetReflectedDataType();
    MXProjectData_Core_Raw_EditorEntry::GetReflectedDataType();
    MXProjectData_Core_Raw_EditorResourceEntry::GetReflectedDataType();

    DeclareCoreTypes();
}
