#include "gamestates/MXGameState.h"

#include "ProjectData/MXProjectData_Core_GameState.h"
#include "Reflection/MXReflectionInterface.h"
#include "TypeManager/MXTypeManager.h"

MX_IMPLEMENT_ABSTRACT_TYPE(MXGameState, MXTypedObject)

MXGameState* MXCloneGameState(const MXProjectData_Core_GameState& definition)
{
    constexpr const char* kChannel = "GameLogic";
    if (!definition.m_pDataType || !definition.m_pData)
    {
        MXWarningOn(kChannel, "Gamestate def '%s' holds no gamestate", definition.m_strName.c_str());
        return nullptr;
    }
    const MXTypeInfo* stateClass =
        MXTypeManagerImpl::GetInstance()->FindTypeByName(definition.m_pDataType->GetName());
    if (!stateClass || !stateClass->IsDerivedFrom(*MXGameState::GetStaticType()))
    {
        MXWarningOn(kChannel, "Gamestate def '%s' names '%s', which is no gamestate class",
                    definition.m_strName.c_str(), definition.m_pDataType->GetName());
        return nullptr;
    }
    // A state class derives from MXGameState first, so the object and its state part share the address.
    return static_cast<MXGameState*>(
        MXReflectionInterface::GetInstance()->Clone(definition.m_pData, definition.m_pDataType));
}

void MXGameState::DestroyReleased() const
{
    // The state's reflected settings share its address (the state class derives from MXGameState first).
    if (MXReflectionInterface* reflection = MXReflectionInterface::GetInstance())
    {
        if (MXReflectedDataType* type = reflection->FindDataType(GetType()->m_strName.c_str()))
            reflection->DropPendingOf(const_cast<MXGameState*>(this), type);
    }
    delete this;
}
