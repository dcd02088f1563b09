// The project file: data path, code libraries and processes, and what a missing or broken file leaves.
#include "ResourceSystem/MXProjectConfig.h"
#include "ResourceTestSupport.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using tNames = std::vector<std::string>;

// Writes the text to a scratch file and reads it into a configuration whose data path is already
// set, so a result shows whether the file replaced that path, extended it or left it alone.
MXProjectConfig ReadConfig(const char* xml, bool* ok = nullptr)
{
    tScratchFolder folder;
    folder.Write("project.xml", xml);
    MXProjectConfig config;
    config.m_strDataPath = "c:\\game\\data\\";
    const bool read = config.ReadFromFile((folder.EnginePath() + "project.xml").c_str());
    if (ok)
        *ok = read;
    return config;
}
} // namespace

TEST(ProjectConfig, DataPathFromTheRootAttributes)
{
    // "path" replaces the preset root, and "relative_path" is then added to whichever root holds.
    // Slashes turn into backslashes, a missing last one is added and ".." is resolved, so
    // "Data/../Levels" leaves "Levels". The root element's name plays no part.
    const std::pair<const char*, const char*> cases[] = {
        {"<project relative_path=\"sub\"/>", "c:\\game\\data\\sub\\"},
        {"<project path=\"d:\\proj\"/>", "d:\\proj\\"},
        {"<project path=\"/Home/Ann/Proj/\" relative_path=\"Data/../Levels\"/>",
         "\\Home\\Ann\\Proj\\Levels\\"},
        {"<anything path=\"e:\\x\\\" relative_path=\"y\\\"/>", "e:\\x\\y\\"},
        {"<project/>", "c:\\game\\data\\"},
        {"<!-- nothing -->", "c:\\game\\data\\"},
    };
    for (const auto& [xml, expected] : cases)
        EXPECT_EQ(ReadConfig(xml).m_strDataPath, expected) << xml;
}

TEST(ProjectConfig, ListsNamedChildrenOfTheRootInDocumentOrder)
{
    // Element names are compared with their case, and an entry whose name is absent or empty is
    // left out, so two of the code libraries written here remain.
    const MXProjectConfig config = ReadConfig(R"(<project>
        <codelib name="MXCodeLib_Engine"/>
        <codelib/>
        <Codelib name="ignored: other case"/>
        <quillon_default_process name="MXGameLogicProcess"/>
        <codelib name="GHCodeLib"/>
        <codelib name=""/>
        <group><codelib name="ignored: not a child of the root"/></group>
        <quillon_preview_process name="MXRendererProcess"/>
        <quillon_preview_process name="MXAnimationProcessMX"/>
    </project>)");
    EXPECT_EQ(config.m_astrCodeLibraries, (tNames{"MXCodeLib_Engine", "GHCodeLib"}));
    EXPECT_EQ(config.m_astrDefaultProcesses, (tNames{"MXGameLogicProcess"}));
    EXPECT_EQ(config.m_astrPreviewProcesses, (tNames{"MXRendererProcess", "MXAnimationProcessMX"}));
}

TEST(ProjectConfig, MissingOrMalformedFileChangesNothing)
{
    // The log has to be in place before the read, or the check for silence would prove nothing.
    MXTestLogInterface log;
    MXProjectConfig missing;
    missing.m_strDataPath = "c:\\game\\data\\";
    EXPECT_FALSE(missing.ReadFromFile("\\no\\such\\folder\\project.xml"));
    EXPECT_EQ(missing.m_strDataPath, "c:\\game\\data\\");
    EXPECT_TRUE(log.m_aMessages.empty()) << "a missing project file is not reported";

    // Starts as true so that the false below must come from the read. The path attribute stands
    // before the unclosed element, yet it is not taken over: an error anywhere in the file leaves
    // the whole configuration as it was.
    bool ok = true;
    const MXProjectConfig broken = ReadConfig("<project path=\"d:\\x\"><codelib name=\"a\"></project>", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(broken.m_strDataPath, "c:\\game\\data\\");
    EXPECT_TRUE(broken.m_astrCodeLibraries.empty());
    EXPECT_EQ(log.Count("Parse error"), 1);
}
