// A resource system of the tests' own on a scratch project laid out as the game ships it:
// <folder>\project.xml beside <folder>\Data\, started in Data\exe\, with its own file system manager.
#pragma once

#include "FileManager/MXFileSystemManager.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <thread>

class ResourceSystemScratchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        std::filesystem::create_directories(m_Folder.Path() / "Data/exe");
        m_pFiles = std::make_unique<MXFileSystemManager>();
        m_pFiles->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP,
                                  (m_Folder.EnginePath() + "Data\\exe\\").c_str());
    }
    void TearDown() override
    {
        m_pSystem.reset();
        m_pFiles.reset();
    }

    // A new resource system (the old one ends first) knowing the given types.
    MXResourceSystem_Impl& Restart(std::initializer_list<MXResourceDescriptor*> descriptors)
    {
        m_pSystem.reset();
        m_pSystem = std::make_unique<MXResourceSystem_Impl>("linux", "", "..\\project.xml");
        for (MXResourceDescriptor* descriptor : descriptors)
            m_pSystem->RegisterDescriptor(descriptor);
        return *m_pSystem;
    }

    // Runs frames of Update until nothing is pending; false if that takes longer than the bound.
    bool RunUntilIdle()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_pSystem->Update())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    // The OS path of a file of the project's data folder.
    std::filesystem::path DataFile(const std::string& relative) const
    {
        return m_Folder.Path() / "Data" / relative;
    }

    tScratchFolder m_Folder;
    std::unique_ptr<MXFileSystemManager> m_pFiles;
    std::unique_ptr<MXResourceSystem_Impl> m_pSystem;
};
