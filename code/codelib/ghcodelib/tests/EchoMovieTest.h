// A session with an interface process whose movies echo the calls a screen makes, and the log of those
// calls as text.
#pragma once

#include "FileManager/MXFileSystemInterface.h"
#include "GHNetworkTestSupport.h"
#include "Interface/MXInterfaceProcess.h"
#include "ScratchFolder.h"
#include "TestLog.h"
#include "interfacecode/GHInterfaceCodes.h"

#include "EchoMovie.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

class EchoLog final : public MXInterfaceCallback
{
public:
    void OnCallback(const char*, const MXInterfaceValue* values, uint32_t count) override
    {
        std::string line = count ? values[0].m_strValue : "";
        for (uint32_t i = 1; i < count; ++i)
        {
            line += ' ';
            line += DescribeInterfaceValue(values[i]);
        }
        m_aCalls.push_back(line);
    }
    void ReceiveCallback(const char*, const char*) override {}
    // The calls of one method, in order.
    std::vector<std::string> Of(const std::string& method) const
    {
        std::vector<std::string> found;
        for (const std::string& call : m_aCalls)
            if (call == method || call.rfind(method + " ", 0) == 0)
                found.push_back(call);
        return found;
    }
    std::vector<std::string> m_aCalls;
};

// A session (offline, local user) and an interface process whose data folder holds echo movies: each
// reports the calls a screen makes on it, with their values, to the log.
class GHEchoMovieTest : public GHSessionTest
{
protected:
    void SetUp() override
    {
        GHSessionTest::SetUp();
        if (!MXFileSystemInterface::GetInstance())
            MXFileSystemInterface::DoOneTimeInit();
        m_pFiles = MXFileSystemInterface::GetInstance();
        m_pFiles->GetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, m_strSavedRoot);
        m_pFiles->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, m_Movies.EnginePath().c_str());
        m_pFiles->AddSearchPath(".\\", 0);
    }
    void TearDown() override
    {
        m_pFiles->RemoveSearchPath(".\\", 0);
        m_pFiles->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, m_strSavedRoot.c_str());
        GHSessionTest::TearDown();
    }
    MXInterface* Echo(const std::vector<std::string>& methods)
    {
        const std::string name = "echo" + std::to_string(m_iEchoes++) + ".gfx";
        std::ofstream(m_Movies.File("import/common/interface/" + name)) << EchoMovie(methods);
        MXTestLogInterface log;
        MXInterface* movie = m_Process.CreateInterface(name.c_str(), 0, 1, nullptr, 0);
        EXPECT_NE(movie, nullptr);
        for (const auto& message : log.m_aMessages)
            ADD_FAILURE() << message.m_strText;
        if (movie)
            movie->RegisterCallback("echo", &m_Log);
        return movie;
    }
    static MXInterfaceValue Key(const char* key) { return GHInterfaceCode::StringValue(key); }

    tScratchFolder m_Movies;
    MXFileSystemInterface* m_pFiles = nullptr;
    std::string m_strSavedRoot;
    MXInterfaceProcess m_Process;
    EchoLog m_Log;
    int m_iEchoes = 0;
};
