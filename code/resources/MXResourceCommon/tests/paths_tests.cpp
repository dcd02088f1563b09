// Folders and files of every part of a resource, and the data root found from the start-up folder.
#include "ResourceSystem/MXResourcePaths.h"
#include "ResourceSystem/MXResourceSystemTypes.h"
#include "ResourceTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Fills in the short name alone, which becomes the platform's folder in a path, as "win" does in
// "import\win\things".
MXPlatformInfo MakePlatform(const char* shortName)
{
    MXPlatformInfo platform;
    platform.m_strShortName = shortName;
    return platform;
}
} // namespace

TEST(ResourcePaths, EveryPartAndPlatform)
{
    const MXPlatformInfo win = MakePlatform("win");
    const MXPlatformInfo linux = MakePlatform("linux");
    const MXResourceDescriptor& thing = *MXResourceDescriptor_Core_TestThing::GetInstance();
    // A root with capitals: it is a folder of the machine and keeps its case.
    const std::string root = "\\Home\\Ann\\Game\\data\\";
    // One call of each path function: a null platform stands for no platform, and the two expected
    // texts belong to the same arguments.
    struct tCase
    {
        const MXPlatformInfo* m_pPlatform;
        int32_t m_iPart;
        bool m_bRelative;
        bool m_bKeepCase;
        const char* m_szFolder;
        const char* m_szFile; // of the resource "Menu"
    };
    // Part 0 goes below "import" and takes "common" when there is no platform. Parts 1 and 2 share
    // "raw", ignore the platform and differ in the extension. Part 3 goes below "cooked" and drops
    // the platform folder when there is none. Without keep case the type folder and the name
    // become lower case, but an extension such as ".rawTestThing" keeps its capitals either way.
    const tCase cases[] = {
        {nullptr, 0, false, false, "\\Home\\Ann\\Game\\data\\import\\common\\things",
         "\\Home\\Ann\\Game\\data\\import\\common\\things\\menu"},
        {&win, 0, true, false, "import\\win\\things", "import\\win\\things\\menu"},
        {&linux, 0, true, true, "import\\linux\\things", "import\\linux\\things\\Menu"},
        {nullptr, 1, false, false, "\\Home\\Ann\\Game\\data\\raw\\testthing",
         "\\Home\\Ann\\Game\\data\\raw\\testthing\\menu.rawTestThing"},
        {&win, 1, true, false, "raw\\testthing", "raw\\testthing\\menu.rawTestThing"},
        {&linux, 2, true, false, "raw\\testthing", "raw\\testthing\\menu.payloadTestThing"},
        {nullptr, 2, false, true, "\\Home\\Ann\\Game\\data\\raw\\TestThing",
         "\\Home\\Ann\\Game\\data\\raw\\TestThing\\Menu.payloadTestThing"},
        {&win, 3, true, false, "cooked\\win\\testthing", "cooked\\win\\testthing\\menu.cookedTestThing"},
        {&linux, 3, false, false, "\\Home\\Ann\\Game\\data\\cooked\\linux\\testthing",
         "\\Home\\Ann\\Game\\data\\cooked\\linux\\testthing\\menu.cookedTestThing"},
        {&linux, 3, false, true, "\\Home\\Ann\\Game\\data\\cooked\\linux\\TestThing",
         "\\Home\\Ann\\Game\\data\\cooked\\linux\\TestThing\\Menu.cookedTestThing"},
        {nullptr, 3, true, false, "cooked\\testthing", "cooked\\testthing\\menu.cookedTestThing"},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(std::string(test.m_pPlatform ? test.m_pPlatform->m_strShortName : "none") + " part " +
                     std::to_string(test.m_iPart) + (test.m_bRelative ? " relative" : " absolute") +
                     (test.m_bKeepCase ? " keep case" : ""));
        // The same string serves both calls, so the second one also shows that the folder left in
        // it is replaced and not added to.
        std::string out;
        MXConstructPathFor(out, root, thing, test.m_pPlatform, test.m_iPart, test.m_bRelative,
                           test.m_bKeepCase);
        EXPECT_EQ(out, test.m_szFolder);
        MXConstructResourceFilePath(out, root, thing, "Menu", test.m_pPlatform, test.m_iPart,
                                    test.m_bRelative, test.m_bKeepCase);
        EXPECT_EQ(out, test.m_szFile);
    }
}

TEST(ResourcePaths, LettersAboveAsciiKeepTheirCase)
{
    // Only the ASCII T between the two-byte letters becomes lower case. A hex escape runs on
    // through every following hex digit, so a letter from A to F right behind one of them would
    // change the bytes.
    std::string out;
    MXConstructResourceFilePath(out, "\\d\\", *MXResourceDescriptor_Core_TestThing::GetInstance(),
                                "\xC3\x89T\xC3\x89", nullptr, 1, true, false);
    EXPECT_EQ(out, "raw\\testthing\\\xC3\x89t\xC3\x89.rawTestThing");
}

TEST(ResourcePaths, DataRootFromTheStartUpFolder)
{
    // A data folder on the path ends the root and what follows is cut off, so "c:\x\data\y\" gives
    // "c:\x\data\". Failing that, "head" gets "data" in place of what follows it. A folder with
    // neither comes back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"c:\\game\\data\\exe\\", "c:\\game\\data\\"},
        {"d:\\ws\\head\\bin\\", "d:\\ws\\head\\data\\"},
        {"c:\\x\\data\\y\\", "c:\\x\\data\\"},
        {"c:\\other\\", "c:\\other\\"},
        // The keys are found ignoring case; the folder keeps its own.
        {"\\Home\\Ann\\Data\\Exe\\", "\\Home\\Ann\\Data\\"},
        {"\\Home\\Ann\\Kelvaran\\Data\\", "\\Home\\Ann\\Kelvaran\\Data\\"},
        {"\\srv\\HEAD\\tools\\", "\\srv\\HEAD\\data\\"},
        // Below a machine folder of the same name, the game's own folder counts.
        {"\\data\\ci\\game\\data\\", "\\data\\ci\\game\\data\\"},
        {"\\data\\ci\\game\\data\\exe\\", "\\data\\ci\\game\\data\\"},
    };
    for (const auto& [folder, root] : cases)
        EXPECT_EQ(MXDeriveDataRoot(folder), root) << folder;
}

TEST(ResourcePathsDeathTest, UnknownPartIsFatal)
{
    // The threadsafe style starts the test program anew for the death check instead of going on
    // from a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string out;
    // The table above ends at part 3, so 4 is the first number beyond it.
    MX_EXPECT_FATAL(
        MXConstructPathFor(out, "\\d\\", *MXResourceDescriptor_Core_TestThing::GetInstance(), nullptr, 4,
                           true, false),
        "Invalid resource type for path construction - tell an engine programmer to update the table!");
}
