// Interface tests' movies and fonts written under a scratch data folder, found through the engine's file
// system as the program finds them.
#pragma once

#include "FileManager/MXFileSystemInterface.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

class MXInterfaceScratchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!MXFileSystemInterface::GetInstance())
            MXFileSystemInterface::DoOneTimeInit();
        m_pFiles = MXFileSystemInterface::GetInstance();
        m_pFiles->GetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, m_strSavedRoot);
        m_pFiles->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, m_Scratch.EnginePath().c_str());
        m_pFiles->AddSearchPath(".\\", 0);
    }
    void TearDown() override
    {
        m_pFiles->RemoveSearchPath(".\\", 0);
        m_pFiles->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, m_strSavedRoot.c_str());
    }
    void WriteInterfaceFile(const std::string& name, const std::string& text)
    {
        m_Scratch.Write("import/common/interface/" + name, text);
    }
    tScratchFolder m_Scratch;
    MXFileSystemInterface* m_pFiles = nullptr;
    std::string m_strSavedRoot;
};
