/*
 * Registers the engine's resource descriptors, tools and reflected types with the plugin context
 * it is given. The plugin path runs the engine list first and then declares the network types,
 * while a second entry point declares a small set of world types without any context.
 */
#include "codelib/MXCodeLib_Engine_Registration.h"
#include "world/MXWorldNetworkMessages.h"

#include "Framework/MXPluginInitContext.h"
#include "ProjectData/MXAttachmentTemplates.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ProjectData/MXProjectData_Core_ResourceSystem.h"
#include "Rendering/Handlers/MXRenderNodeHandlerRecords.h"
#include "ResourceSystem/MXResourceSystem.h"
#include "actorcomponents/MXActorTypeRegistration.h"
#include "gamestates/MXGameState.h"
#include "gamestates/MXGameStateTransitionToState.h"
#include "process/MXGameLogicProcess.h"
#include "resourcetypes/MXResourceType_PhysicsCollection.h"

// The registration interface is required, as it is used unchecked. Import, cooking and binding are
// optional, and a null one skips just its own step.
void MXRegisterEngineTypeList(const MXPluginInitContext& context)
{
    context.m_pRegistration->RegisterDescriptor(MXResourceDescriptor_Core_PhysicsCollection::GetInstance());
    if (context.m_pImport)
        context.m_pImport->RegisterImporter(new MXResourceImporter_RepX);
    if (context.m_pCooking)
        context.m_pCooking->RegisterCooker(new MXResourceCooker_PhysicsCollection);
    if (context.m_pBinding)
    {
        // One stateless binder serves every resource system of the process.
        static MXResourceBinder_PhysicsCollection_Bullet s_Binder;
        // The binder is a function-local static: it is built on the first call that has a binding
        // interface, and later calls pass the same address again.
        context.m_pBinding->BindResourceBinder(MXResourceDescriptor_Core_PhysicsCollection::GetInstance(),
                                               nullptr, nullptr, &s_Binder);
    }
    context.m_pRegistration->RegisterDescriptor(MXResourceDescriptor_ContactTags::GetInstance());
    // Types whose subsystems are not built yet keep their places empty.
    MXProjectData_Core_GameStateLibrary::GetReflectedDataType();
    MXDeclareRenderNodeRecordTypes();
    MXProjectData_Core_Raw_ActorWorldRef::GetReflectedDataType();
    MXProjectData_Core_Raw_ActorWorld::GetReflectedDataType();
    MXAttachmentSlotTemplate::GetReflectedDataType();
    // The actor and render-node list is always the last one.
    MXRegisterActorAndRenderNodeTypes();
}

void MXCodeLib_Engine_RegisterTypes(const MXPluginInitContext& context)
{
    MXRegisterEngineTypeList(context);
    // Before any session builds its type table.
    MXDeclareWorldNetworkTypes();
}

// Repeats some declarations of the plugin path, such as MXAttachmentSlotTemplate and the network
// types, so those must tolerate being declared twice.
void MXRegisterWorldTypes()
{
    MXAttachmentSlotTemplate::GetReflectedDataType();
    MXGameState::GetStaticType();
    MXGameStateTransitionToState::GetStaticType();
    MXGameLogicProcess::GetStaticType();
    MXDeclareWorldNetworkTypes();
}
