/*
 * Owns a light exclusion manager that Init creates and that is freed together with the component.
 */
#include "worldcomponents/MXWorldComponent_LightExclusionManager.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Rendering/MXLightExclusion.h"

MX_IMPLEMENT_TYPE(MXWorldComponent_LightExclusionManager, MXWorldCode)

MX_IMPLEMENT_REFLECTED_TYPE(MXWorldComponent_LightExclusionManager, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

MXWorldComponent_LightExclusionManager::MXWorldComponent_LightExclusionManager() = default;
// Defaulted here, where the include makes the manager a complete type, as deleting it through the
// smart pointer requires.
MXWorldComponent_LightExclusionManager::~MXWorldComponent_LightExclusionManager() = default;

void MXWorldComponent_LightExclusionManager::Init()
{
    // The singleton base refuses a second live manager.
    m_pManager = std::make_unique<MXLightExclusionManager>();
}
