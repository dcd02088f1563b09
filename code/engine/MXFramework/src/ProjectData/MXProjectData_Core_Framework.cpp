/*
 * Describes the project data of a framework instance to the reflection system and frees it. The
 * data forms a tree: an instance owns a game info and a process config, the game info owns code
 * libraries, the config owns process instances, and those own memory pools. Deleting the root
 * therefore deletes everything below it.
 */
#include "ProjectData/MXProjectData_Core_Framework.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_CodeLibrary, declaration)
{
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_strProjectFile);
    MX_MEMBER(declaration, m_strDLLName);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_GameInfo, declaration)
{
    MX_MEMBER(declaration, m_strAppName);
    MX_MEMBER(declaration, m_strInfo);
    MX_MEMBER(declaration, m_ulIconId);
    MX_MEMBER(declaration, m_strGameTitle);
    MX_MEMBER(declaration, m_aLibraries);
}

MXProjectData_Core_GameInfo::~MXProjectData_Core_GameInfo()
{
    // Elements must come from new and belong to this list alone, as with the other pointer lists
    // here.
    for (MXProjectData_Core_CodeLibrary* library : m_aLibraries)
        delete library;
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_MemoryPool, declaration)
{
    declaration.XRefKeys();
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_ProcessInstance, declaration)
{
    // The process manager also stores the created process in this object; that pointer is neither
    // declared here nor deleted by the destructor.
    MX_MEMBER(declaration, m_strProcessTypeName).With<MXAttribute_DisplayNameFromMember>("Process: %s");
    MX_MEMBER(declaration, m_apMemoryPools);
}

MXProjectData_Core_ProcessInstance::~MXProjectData_Core_ProcessInstance()
{
    for (MXProjectData_Core_MemoryPool* pool : m_apMemoryPools)
        delete pool;
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_ProcessConfig, declaration)
{
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_apProcess);
}

MXProjectData_Core_ProcessConfig::~MXProjectData_Core_ProcessConfig()
{
    for (MXProjectData_Core_ProcessInstance* process : m_apProcess)
        delete process;
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_FrameworkInstance, declaration)
{
    declaration.XRefKeys();
    MX_MEMBER(declaration, m_pGame);
    MX_MEMBER(declaration, m_pConfig);
    MX_MEMBER(declaration, m_bShippingVersion);
    MX_MEMBER(declaration, m_strRegion);
}

// Both parts exist from the start, so code can fill the config's process list without creating the
// config first.
MXProjectData_Core_FrameworkInstance::MXProjectData_Core_FrameworkInstance()
    : m_pGame(new MXProjectData_Core_GameInfo), m_pConfig(new MXProjectData_Core_ProcessConfig)
{
}

MXProjectData_Core_FrameworkInstance::~MXProjectData_Core_FrameworkInstance()
{
    delete m_pGame;
    delete m_pConfig;
}
