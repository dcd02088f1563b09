// A game-state definition: which game-state class to create, with the state object's data. Users clone
// the data with its type to make a running state.
#pragma once

#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"

#include <string>

class MXTypeInfo;

class MXProjectData_Core_GameState : public MXXRefObject<MXProjectData_Core_GameState>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_GameState)

    MXProjectData_Core_GameState() = default;
    // A definition named "[DEFAULT]" holding a new zeroed object of the class; without a reflected type
    // of that name it warns and holds nothing.
    explicit MXProjectData_Core_GameState(const MXTypeInfo* stateClass);
    ~MXProjectData_Core_GameState() override;
    MXProjectData_Core_GameState(const MXProjectData_Core_GameState&) = delete;
    MXProjectData_Core_GameState& operator=(const MXProjectData_Core_GameState&) = delete;

    std::string m_strName;
    MXReflectedDataType* m_pDataType = nullptr; // the state class's reflected type; not owned
    void* m_pData = nullptr;                    // an object of m_pDataType; owned
};
