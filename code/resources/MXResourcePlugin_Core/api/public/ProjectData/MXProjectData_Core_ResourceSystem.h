// The data types the resource system's own plug-in declares: the raw objects of framework-configuration and
// game-state-library resources, and the editor entries that hold whole resources as one object (declared
// so archives holding them read and write; nothing in the program makes them).
#pragma once

#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"

#include <string>

class MXProjectData_Core_FrameworkInstance;
class MXProjectData_Core_GameState;

// Raw object of "Framework Config" resources; owns its instances.
class MXProjectData_Core_FrameworkConfig_TopLevel
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_FrameworkConfig_TopLevel)

    MXProjectData_Core_FrameworkConfig_TopLevel() = default;
    ~MXProjectData_Core_FrameworkConfig_TopLevel();
    MXProjectData_Core_FrameworkConfig_TopLevel(const MXProjectData_Core_FrameworkConfig_TopLevel&) = delete;
    MXProjectData_Core_FrameworkConfig_TopLevel&
    operator=(const MXProjectData_Core_FrameworkConfig_TopLevel&) = delete;

    MXArray<MXProjectData_Core_FrameworkInstance*> m_apFrameworkInstances;
};

// Raw object of "GameState Library" resources; owns its definitions.
class MXProjectData_Core_GameStateLibrary
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_GameStateLibrary)

    MXProjectData_Core_GameStateLibrary() = default;
    ~MXProjectData_Core_GameStateLibrary();
    MXProjectData_Core_GameStateLibrary(const MXProjectData_Core_GameStateLibrary&) = delete;
    MXProjectData_Core_GameStateLibrary& operator=(const MXProjectData_Core_GameStateLibrary&) = delete;

    MXArray<MXProjectData_Core_GameState*> m_apStates;
};

// One object with its type; destroying the entry destroys the object through the type.
class MXProjectData_Core_Raw_EditorEntry
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_EditorEntry)

    MXProjectData_Core_Raw_EditorEntry() = default;
    ~MXProjectData_Core_Raw_EditorEntry();
    MXProjectData_Core_Raw_EditorEntry(const MXProjectData_Core_Raw_EditorEntry&) = delete;
    MXProjectData_Core_Raw_EditorEntry& operator=(const MXProjectData_Core_Raw_EditorEntry&) = delete;

    MXReflectedDataType* m_pType = nullptr; // not owned
    void* m_pData = nullptr;                // an object of m_pType; owned
};

class MXProjectData_Core_Raw_EditorCollection;

// A whole resource as one object; owns its two entries and its collection.
class MXProjectData_Core_Raw_EditorResourceEntry
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_EditorResourceEntry)

    MXProjectData_Core_Raw_EditorResourceEntry() = default;
    virtual ~MXProjectData_Core_Raw_EditorResourceEntry();
    MXProjectData_Core_Raw_EditorResourceEntry(const MXProjectData_Core_Raw_EditorResourceEntry&) = delete;
    MXProjectData_Core_Raw_EditorResourceEntry&
    operator=(const MXProjectData_Core_Raw_EditorResourceEntry&) = delete;

    std::string m_strResourceName;
    std::string m_strResourceDescriptorIdentifier; // the type's identifier
    MXProjectData_Core_Raw_EditorEntry* m_pRawData = nullptr;
    MXProjectData_Core_Raw_EditorEntry* m_pPayloadData = nullptr;
    MXProjectData_Core_Raw_EditorCollection* m_pContents = nullptr;
};

class MXProjectData_Core_Raw_EditorCollection
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_EditorCollection)

    MXProjectData_Core_Raw_EditorCollection() = default;
    ~MXProjectData_Core_Raw_EditorCollection() { Clear(); }
    MXProjectData_Core_Raw_EditorCollection(const MXProjectData_Core_Raw_EditorCollection&) = delete;
    MXProjectData_Core_Raw_EditorCollection& operator=(const MXProjectData_Core_Raw_EditorCollection&) = delete;

    // Destroys every entry with its object and every resource entry.
    void Clear();

    MXArray<MXProjectData_Core_Raw_EditorEntry*> m_apData;
    MXArray<MXProjectData_Core_Raw_EditorResourceEntry*> m_apResourceData;
};
