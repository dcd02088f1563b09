/*
 * Gives reflected layouts to the top-level containers for framework instances, game states and
 * editor data, and frees what they point to. Editor entries pair a data pointer with the type that
 * describes it, so their data is destroyed through that type, while the other objects are released
 * with a plain delete.
 */
#include "ProjectData/MXProjectData_Core_ResourceSystem.h"

#include "ProjectData/MXProjectData_Core_Framework.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "Reflection/MXReflectionDeclaration.h"

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_FrameworkConfig_TopLevel, declaration)
{
    MX_MEMBER(declaration, m_apFrameworkInstances);
}

MXProjectData_Core_FrameworkConfig_TopLevel::~MXProjectData_Core_FrameworkConfig_TopLevel()
{
    // The framework header is included above because delete must see the complete type to run its
    // destructor.
    for (MXProjectData_Core_FrameworkInstance* instance : m_apFrameworkInstances)
        delete instance;
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_GameStateLibrary, declaration)
{
    MX_MEMBER(declaration, m_apStates);
}

MXProjectData_Core_GameStateLibrary::~MXProjectData_Core_GameStateLibrary()
{
    for (MXProjectData_Core_GameState* state : m_apStates)
        delete state;
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_EditorEntry, declaration)
{
    using tClass = MXProjectData_Core_Raw_EditorEntry;
    // The reflection instance is dereferenced unchecked, so it must exist before this declaration
    // runs. The name given to DynamicPointer below has to match the one registered here.
    declaration.Pointer(&tClass::m_pType, "m_pType", MXReflectionInterface::GetInstance()->GetCoreType());
    declaration.DynamicPointer(&tClass::m_pData, "m_pData", "m_pType");
}

MXProjectData_Core_Raw_EditorEntry::~MXProjectData_Core_Raw_EditorEntry()
{
    // The object constructor is reached through m_pType, so both pointers are needed to destroy
    // the data.
    if (m_pType && m_pData)
        m_pType->GetObjectConstructor()->Destroy(m_pData);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_EditorResourceEntry, declaration)
{
    MX_MEMBER(declaration, m_strResourceName);
    MX_MEMBER(declaration, m_strResourceDescriptorIdentifier);
    MX_MEMBER(declaration, m_pRawData);
    MX_MEMBER(declaration, m_pPayloadData);
    MX_MEMBER(declaration, m_pContents);
}

MXProjectData_Core_Raw_EditorResourceEntry::~MXProjectData_Core_Raw_EditorResourceEntry()
{
    delete m_pRawData;
    delete m_pPayloadData;
    delete m_pContents;
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_EditorCollection, declaration)
{
    MX_MEMBER(declaration, m_apData);
    MX_MEMBER(declaration, m_apResourceData);
}

// Emptying each list after its deletes leaves no dangling pointers, so a repeated call finds
// nothing to free.
void MXProjectData_Core_Raw_EditorCollection::Clear()
{
    for (MXProjectData_Core_Raw_EditorEntry* entry : m_apData)
        delete entry;
    m_apData.clear();
    for (MXProjectData_Core_Raw_EditorResourceEntry* entry : m_apResourceData)
        delete entry;
    m_apResourceData.clear();
}
