// A resource system on a scratch project folder, with its own file system manager.
#pragma once

#include "FileManager/MXFileSystemManager.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "ResourceTestSupport.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A project laid out as the game ships it: <game>\project.xml beside <game>\Data\, started in
// <game>\Data\exe\. The game folder's names repeat the test type's short name and import folder, which
// must not confuse the way back from a file to its resource.
class ResourceSystemTest : public testing::Test
{
public:
    void SetUp() override
    {
        Reflection();
        m_strGame = "TestThing/things/Game/";
        std::filesystem::create_directories(m_Folder.Path() / m_strGame / "Data/exe");
        m_pUserFolder = std::make_unique<tScopedEnv>("XDG_DATA_HOME", m_Folder.File("user/x"));
    }
    void TearDown() override
    {
        m_pSystem.reset();
        m_pFiles.reset();
    }

    void WriteFile(const std::string& relativeToGame, const std::string& text = "x")
    {
        m_Folder.Write(m_strGame + relativeToGame, text);
    }
    std::string GameFolder() { return m_Folder.EnginePath() + "TestThing\\things\\Game\\"; }
    std::string DataRoot() { return GameFolder() + "Data\\"; }

    MXResourceSystem_Impl& Start(const char* platform = "linux", const char* renderApi = "",
                                 const char* project = "..\\project.xml", bool scanAside = false)
    {
        m_pSystem.reset();
        m_pFiles.reset();
        m_pFiles = std::make_unique<MXFileSystemManager>();
        m_pFiles->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, (DataRoot() + "exe\\").c_str());
        m_pSystem = std::make_unique<MXResourceSystem_Impl>(platform, renderApi, project, scanAside);
        m_pSystem->RegisterDescriptor(MXResourceDescriptor_Core_TestThing::GetInstance());
        m_pSystem->RegisterDescriptor(MXResourceDescriptor_Core_BadlyTagged::GetInstance());
        return *m_pSystem;
    }
    MXResourceDescriptor* Thing() { return MXResourceDescriptor_Core_TestThing::GetInstance(); }
    MXResourceDescriptor* Bad() { return MXResourceDescriptor_Core_BadlyTagged::GetInstance(); }

    std::vector<std::string> ThingNames()
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < m_pSystem->GetResourceCount(Thing()); ++i)
            names.push_back(m_pSystem->GetResourceByIndex(Thing(), i)->GetName());
        return names;
    }

    tScratchFolder m_Folder;
    std::string m_strGame;
    std::unique_ptr<tScopedEnv> m_pUserFolder;
    std::unique_ptr<MXFileSystemManager> m_pFiles;
    std::unique_ptr<MXResourceSystem_Impl> m_pSystem;
};
