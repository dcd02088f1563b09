// The framework's configuration data: a framework instance names the game it runs (with its code
// libraries) and the processes to create, in creation and update order. Instances are cross-referenced
// objects, found by name when they are activated. Each object owns what its non-reference pointers hold.
#pragma once

#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"

#include <cstdint>
#include <string>

class MXProcess;

class MXProjectData_Core_CodeLibrary
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_CodeLibrary)

    MXProjectData_Core_CodeLibrary() = default;
    MXProjectData_Core_CodeLibrary(const MXProjectData_Core_CodeLibrary&) = delete;
    MXProjectData_Core_CodeLibrary& operator=(const MXProjectData_Core_CodeLibrary&) = delete;

    std::string m_strName;
    std::string m_strProjectFile; // the library's source project; not read by the program
    std::string m_strDLLName;     // data only: the libraries are linked in and nothing is loaded by name
    void* m_pModule = nullptr;    // not reflected; stays null
};

class MXProjectData_Core_GameInfo
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_GameInfo)

    MXProjectData_Core_GameInfo() = default;
    ~MXProjectData_Core_GameInfo();
    MXProjectData_Core_GameInfo(const MXProjectData_Core_GameInfo&) = delete;
    MXProjectData_Core_GameInfo& operator=(const MXProjectData_Core_GameInfo&) = delete;

    std::string m_strAppName;
    std::string m_strInfo;
    uint32_t m_ulIconId = 0;
    std::string m_strGameTitle;
    MXArray<MXProjectData_Core_CodeLibrary*> m_aLibraries; // in load order
};

// Listed by process instances; nothing in the program reads them.
class MXProjectData_Core_MemoryPool : public MXXRefObject<MXProjectData_Core_MemoryPool>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_MemoryPool)

    std::string m_strName;
};

class MXProjectData_Core_ProcessInstance
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_ProcessInstance)

    MXProjectData_Core_ProcessInstance() = default;
    ~MXProjectData_Core_ProcessInstance();
    MXProjectData_Core_ProcessInstance(const MXProjectData_Core_ProcessInstance&) = delete;
    MXProjectData_Core_ProcessInstance& operator=(const MXProjectData_Core_ProcessInstance&) = delete;

    std::string m_strProcessTypeName; // class name, looked up in the type manager
    MXArray<MXProjectData_Core_MemoryPool*> m_apMemoryPools;
    // Not reflected: the process this entry was attached to (owned by the process manager).
    MXProcess* m_pProcess = nullptr;
};

class MXProjectData_Core_ProcessConfig
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_ProcessConfig)

    MXProjectData_Core_ProcessConfig() = default;
    ~MXProjectData_Core_ProcessConfig();
    MXProjectData_Core_ProcessConfig(const MXProjectData_Core_ProcessConfig&) = delete;
    MXProjectData_Core_ProcessConfig& operator=(const MXProjectData_Core_ProcessConfig&) = delete;

    std::string m_strName;
    MXArray<MXProjectData_Core_ProcessInstance*> m_apProcess; // creation and update order
};

class MXProjectData_Core_FrameworkInstance : public MXXRefObject<MXProjectData_Core_FrameworkInstance>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_FrameworkInstance)

    MXProjectData_Core_FrameworkInstance();
    ~MXProjectData_Core_FrameworkInstance() override;
    MXProjectData_Core_FrameworkInstance(const MXProjectData_Core_FrameworkInstance&) = delete;
    MXProjectData_Core_FrameworkInstance& operator=(const MXProjectData_Core_FrameworkInstance&) = delete;

    std::string m_strName;
    MXProjectData_Core_GameInfo* m_pGame;
    MXProjectData_Core_ProcessConfig* m_pConfig;
    bool m_bShippingVersion = false;
    std::string m_strRegion;
};
