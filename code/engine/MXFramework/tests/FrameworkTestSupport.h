// A framework on a hand-driven clock, test processes that record what the framework does to them, and
// framework instances built in code.
#pragma once

#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "Framework/MXTime.h"
#include "MessageSystem/MXMessageInterface.h"
#include "MessageSystem/MXMessageSystem.h"
#include "ProcessManager/MXProcess.h"
#include "ProcessManager/MXProcessManagerImpl.h"
#include "ProjectData/MXProjectData_Core_Framework.h"
#include "Reflection/MXReflectionInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// Every recorded process update and hook, in order: "<class>" for an update, "<class>:<hook>" else.
inline std::vector<std::string> g_aTestLog;

class MXTestProcess : public MXProcess
{
    MX_DECLARE_TYPE(MXTestProcess)

    void Update() override;
    void OnAttachInstance(MXProjectData_Core_FrameworkInstance* instance, void* argument) override;
    void OnBeforeCodeLibReload() override;
    void OnAfterCodeLibReload() override;
    void SetResourceContext(const MXPluginInitContext& context) override;

    void SetMemoryArea(int32_t area) { m_iMemoryArea = area; }
    void RecordHook(const char* hook);

    uint32_t m_ulUpdates = 0;
    uint32_t m_ulAreaDuringUpdate = 0;
    void* m_pLastArgument = nullptr;
    const MXPluginInitContext* m_pLastContext = nullptr;
};

class MXTestProcessA : public MXTestProcess
{
    MX_DECLARE_TYPE(MXTestProcessA)
};
class MXTestProcessB : public MXTestProcess
{
    MX_DECLARE_TYPE(MXTestProcessB)
};
class MXTestProcessC : public MXTestProcess
{
    MX_DECLARE_TYPE(MXTestProcessC)
};

class FrameworkTest : public testing::Test
{
public:
    static int64_t FakeCounter() { return s_iFakeCounter; }

    void SetUp() override
    {
        g_aTestLog.clear();
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        s_iFakeCounter = 1'000'000'000;
        MXSetPerformanceCounterSource(&FakeCounter);
        EnsureMessageSystem();
        m_Context.m_pReflection = MXReflectionInterface::GetInstance();
        // Never dereferenced: only shows which context the processes received.
        m_Context.m_pImport = reinterpret_cast<MXResourceImportInterface*>(&m_Context);
        m_pFramework = MXFramework::Create(m_Context);
        // The value in force once the game runs: every frame updates.
        Time().m_fMinStep = 0.0f;
    }

    void TearDown() override
    {
        if (m_pFramework)
            ShutdownFramework();
        // Leave the process as the other tests expect it.
        EnsureMessageSystem();
        m_apInstances.clear();
        MXSetPerformanceCounterSource(nullptr);
        MXSetResourceUpdateFunction(nullptr);
    }

    // Shutdown deletes the message system and with it the delegates registered during static
    // initialisation, which happens once per process: keep them for the tests that follow.
    void ShutdownFramework()
    {
        auto& registry = MXMessageSystem::tStaticData::EnsureInstancePointer();
        auto* registrations = registry.Get();
        registry.Set(nullptr);
        m_pFramework->Shutdown();
        m_pFramework = nullptr;
        registry.Set(registrations);
    }

    // The program creates it before the framework; a shutdown deletes it.
    static void EnsureMessageSystem()
    {
        if (!MXSharedMemoryPtr<MXMessageInterface>("MXMessageInterface", "CORE_FRAMEWORK").Get())
            MXMessageInterface::CreateMessageSystem();
    }

    static tTimeData& Time() { return *MXTime::GetTimeData(); }
    MXProcessManagerImpl& Processes()
    {
        return *static_cast<MXProcessManagerImpl*>(m_pFramework->GetProcessManager());
    }

    // A frame that took the given time.
    void Frame(double seconds = 0.001)
    {
        s_iFakeCounter += static_cast<int64_t>(std::llround(seconds * 1e9));
        m_pFramework->RunFrame();
    }

    MXProjectData_Core_FrameworkInstance* AddInstance(const char* name,
                                                      const std::vector<const char*>& processes)
    {
        auto& instance = m_apInstances.emplace_back(std::make_unique<MXProjectData_Core_FrameworkInstance>());
        instance->m_strName = name;
        for (const char* typeName : processes)
        {
            auto* process = new MXProjectData_Core_ProcessInstance;
            process->m_strProcessTypeName = typeName;
            instance->m_pConfig->m_apProcess.push_back(process);
        }
        return instance.get();
    }

    template <typename T> T* Process(uint32_t index) { return MXTypedCast<T>(Processes().GetProcess(index)); }

    static inline int64_t s_iFakeCounter = 0;
    MXPluginInitContext m_Context;
    MXFramework* m_pFramework = nullptr;
    std::vector<std::unique_ptr<MXProjectData_Core_FrameworkInstance>> m_apInstances;
};

// Death tests re-run the test in a fresh process: the framework's workers must not be forked.
class MXFreshProcessDeathTests
{
public:
    MXFreshProcessDeathTests() : m_strStyle(GTEST_FLAG_GET(death_test_style))
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    ~MXFreshProcessDeathTests() { GTEST_FLAG_SET(death_test_style, m_strStyle); }

private:
    std::string m_strStyle;
};
