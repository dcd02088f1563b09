/*
 * Builds a game-state definition around a chosen class and holds a reflected object of that class.
 * The constructor finds the data type by class name and creates the object from it, the
 * declaration exposes type and object as a linked pair, and the destructor uses the same type to
 * destroy the object.
 */
#include "ProjectData/MXProjectData_Core_GameState.h"

#include "Foundation/MXError.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "TypeManager/MXTypeInfo.h"

// Editors pick a class derived from the game-state base; the definition is built around it.
template <>
class MXAttribute_CtorByTypeInheritance::ObjectCtor<MXProjectData_Core_GameState> final
    : public MXAttribute_CtorByTypeInheritance::ObjectCtorBase
{
public:
    void* Create(const MXTypeInfo* typeInfo, void*, void*) override
    {
        // The constructor reads the class name through this pointer, so a null type yields no
        // definition.
        return typeInfo ? new MXProjectData_Core_GameState(typeInfo) : nullptr;
    }
};

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_GameState, declaration)
{
    using tClass = MXProjectData_Core_GameState;
    declaration.TypeAttribute<MXAttribute_CtorByTypeInheritance>(
        "By Type", "MXGameState", new MXAttribute_CtorByTypeInheritance::ObjectCtor<tClass>());
    declaration.XRefKeys();
    // Names the member declared by the keys; adds no member of its own.
    MXMemberDeclaration(declaration.GetBuilder(), "m_strName",
                        static_cast<uint32_t>(MXGetMemberOffset<tClass>(&tClass::m_strName)))
        .With<MXAttribute_DisplayNameFromMember>("Game State : %s");
    MXMemberDeclaration dataType = declaration.Pointer(&tClass::m_pDataType, "m_pDataType",
                                                       MXReflectionInterface::GetInstance()->GetCoreType());
    // The object's type is not fixed: the last argument names the member that holds it, which is
    // why m_pDataType is declared too.
    MXMemberDeclaration data = declaration.DynamicPointer(&tClass::m_pData, "m_pData", "m_pDataType");
    data.With<MXAttribute_HideVirtualNode>();
    dataType.With<MXAttribute_HideVirtualNode>().With<MXAttribute_HideInPropertyGrid>();
}

MXProjectData_Core_GameState::MXProjectData_Core_GameState(const MXTypeInfo* stateClass)
    : m_strName("[DEFAULT]")
{
    const char* className = stateClass->m_strName.c_str();
    m_pDataType = MXReflectionInterface::GetInstance()->FindDataType(className);
    // An unregistered class gives only a warning: the definition still exists under its default
    // name, but no object is created for it.
    if (m_pDataType)
        m_pData = m_pDataType->GetObjectConstructor()->CreateZeroed();
    else
        MXWarning("Gamestate '%s' not registered in the reflection system - gamestate will not run!",
                  className);
}

MXProjectData_Core_GameState::~MXProjectData_Core_GameState()
{
    // Destruction goes through the type that created the object, so m_pDataType must not be
    // replaced while m_pData is set.
    if (m_pData && m_pDataType)
        m_pDataType->GetObjectConstructor()->Destroy(m_pData);
}
