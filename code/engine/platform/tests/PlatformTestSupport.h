// The LAN platform services on a scratch user folder, with the framework's job system for storage.
#pragma once

#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "JobSystem/MXJobSystem.h"
#include "MessageSystem/MXMessageInterface.h"
#include "Platform/MXPlatformLanProfile.h"
#include "Platform/MXPlatformServiceLan.h"
#include "Reflection/MXReflectionInterface.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "StandaloneFramework.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

// One framework for the binary: its workers run the storage and send jobs.
inline MXFramework* MXTestFramework()
{
    return MXStandaloneFramework();
}

class PlatformTest : public testing::Test
{
public:
    void SetUp() override
    {
        MXTestFramework();
        m_pServices = std::make_unique<MXPlatformServiceLan>();
    }
    void TearDown() override
    {
        WaitForJobs();
        m_pServices.reset();
    }

    MXPlatformServiceLan& Initialize(const char* commandLine = "")
    {
        m_pServices->Initialize(commandLine);
        return *m_pServices;
    }
    static void WaitForJobs() { MXTestFramework()->GetJobSystem()->WaitForGroups(1u, nullptr, true); }
    std::filesystem::path UserFolder() const { return m_pServices->GetProfile()->GetUserFolder(); }
    static std::string ReadText(const std::filesystem::path& path)
    {
        std::ifstream input(path, std::ios::binary);
        std::stringstream text;
        text << input.rdbuf();
        return text.str();
    }

    tScratchFolder m_Scratch;
    tScopedEnv m_UserData{"XDG_DATA_HOME", m_Scratch.Path().string()};
    tScopedEnv m_Lang{"LANG", "C"};
    tScopedEnv m_LcAll{"LC_ALL", nullptr};
    tScopedEnv m_LcMessages{"LC_MESSAGES", nullptr};
    // The services' network keeps to this machine in tests.
    tScopedEnv m_Lan{"KELVARAN_LAN", "loopback"};
    MXTestLogInterface m_Log;
    std::unique_ptr<MXPlatformServiceLan> m_pServices;
};
