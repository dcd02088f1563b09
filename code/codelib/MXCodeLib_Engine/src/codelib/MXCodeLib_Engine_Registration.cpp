#include "codelib/MXCodeLib_Engine_Registration.h"

#include "Framework/MXPluginInitContext.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "ResourceSystem/MXResourceSystem.h"
#include "actorcomponents/MXActorTypeRegistration.h"

void MXCodeLib_Engine_RegisterTypes(const MXPluginInitContext& context)
{
    context.m_pRegistration->RegisterDescriptor(MXResourceDescriptor_ContactTags::GetInstance());
    // The actor and render-node list is always the last one.
    MXRegisterActorAndRenderNodeTypes();
}
