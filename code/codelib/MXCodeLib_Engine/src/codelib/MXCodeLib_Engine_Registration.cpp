#include "codelib/MXCodeLib_Engine_Registration.h"

#include "Framework/MXPluginInitContext.h"
#include "actorcomponents/MXActorTypeRegistration.h"

void MXCodeLib_Engine_RegisterTypes(const MXPluginInitContext& context)
{
    (void)context;
    // The actor and render-node list is always the last one.
    MXRegisterActorAndRenderNodeTypes();
}
