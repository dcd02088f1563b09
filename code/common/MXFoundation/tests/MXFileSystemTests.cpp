/*
 * Tests directory creation and pattern search on real folders below a scratch folder. Paths are
 * given mostly in the engine's form with backslashes, while the files are placed and checked
 * through OS paths. The search tests share one fixture, whose SetUp fills the folder with names
 * that differ in case, contain brackets or contain a backslash.
 */
#include "IO/MXFileSystem.h"
#include "MXIOTestSupport.h"

#include <gmock/gmock.h>

namespace
{
using ::testing::ElementsAre;

// The steps build on each other. An existing parent is passed over during recursion, but a path
// whose last level already exists answers false, so asking for a\b\c a second time fails.
TEST(CreateDirectory, RecursiveCreatesEachMissingLevelInOrder)
{
    tScratchFolder folder;
    const std::string root = folder.EnginePrefix();

    EXPECT_FALSE(MXCreateDirectory(folder.Path().string(), false)) << "an existing directory";
    EXPECT_FALSE(MXCreateDirectory(root + "a\\b", false)) << "a missing parent without recursion";

    ASSERT_TRUE(MXCreateDirectory(root + "a", false));
    // Splits into a, b, an empty piece, c and an empty piece; only b and c are new.
    ASSERT_TRUE(MXCreateDirectory(root + "a\\b\\\\c\\", true)) << "empty pieces are skipped";
    EXPECT_TRUE(std::filesystem::is_directory(folder / "a/b/c"));
    EXPECT_FALSE(MXCreateDirectory(root + "a\\b\\c", true));

    // A plain '/' path from the OS works as well.
    EXPECT_TRUE(MXCreateDirectory(folder / "x/y/z", true));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "x/y/z"));

    // A file in the way stops the creation.
    WriteWholeFile(folder / "file", {1});
    EXPECT_FALSE(MXCreateDirectory(root + "file\\sub", true));
    EXPECT_FALSE(MXCreateDirectory("", true)) << "no piece to create";
}

class FindFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MXCreateDirectory(m_Folder.EnginePrefix() + "data\\Sub.dir", true));
        // The last name contains a real backslash and is one file, not a folder with a file in it.
        // It is created through the OS path because an engine path would turn the backslash into a
        // separator.
        for (const char* name : {"data/b.pak", "data/A.PAK", "data/c.txt", "data/Sub.dir/d.pak",
                                 "data/lvl[1].pak", "data/lvl1.pak", "data/lvl\\2.pak"})
            WriteWholeFile(m_Folder / name, {1, 2, 3});
        m_strRoot = m_Folder.EnginePrefix();
    }
    tScratchFolder m_Folder;
    std::string m_strRoot;
};

TEST_F(FindFiles, ListsMatchingEntriesOfRealFolders)
{
    struct tCase
    {
        const char* m_szPattern;
        bool m_bDirectories;
        bool m_bFiles;
        std::vector<std::string> m_aExpected;
    };
    // Matching ignores case but the order goes by byte value: capitals come before small letters,
    // and '1' before '[' before the backslash. Read as a character class, lvl[12].pak would match
    // lvl1.pak, so its empty list shows that brackets are literal. A '?' needs exactly one
    // character, while '*' also accepts none. The d.pak in the subfolder appears nowhere because
    // the search stays in one folder.
    const tCase cases[] = {
        // Case-blind, in name order.
        {"*.pak", false, true, {"A.PAK", "b.pak", "lvl1.pak", "lvl[1].pak", "lvl\\2.pak"}},
        {"*", true, false, {"Sub.dir"}}, // never "." or ".."
        {"*.*", true, true, {"A.PAK", "Sub.dir", "b.pak", "c.txt", "lvl1.pak", "lvl[1].pak", "lvl\\2.pak"}},
        {"*", false, false, {}},
        {"?.txt", false, true, {"c.txt"}},
        {"?.*", false, true, {"A.PAK", "b.pak", "c.txt"}},
        {"*.PAK*", false, true, {"A.PAK", "b.pak", "lvl1.pak", "lvl[1].pak", "lvl\\2.pak"}},
        // Brackets and backslashes in names are characters, not classes or escapes.
        {"lvl[1].pak", false, true, {"lvl[1].pak"}},
        {"lvl[12].pak", false, true, {}},
        {"*[*", false, true, {"lvl[1].pak"}},
        {"lvl?2.pak", false, true, {"lvl\\2.pak"}},
        {"*b*a*", false, true, {"b.pak"}},
        {"c.txt?", false, true, {}},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szPattern);
        std::vector<std::string> names;
        std::vector<uint64_t> times;
        // The false before the folder asks for bare names. A search that matches nothing still
        // succeeds with an empty list.
        ASSERT_TRUE(MXFindFiles(m_strRoot, names, c.m_szPattern, c.m_bDirectories, c.m_bFiles, false,
                                "data\\", &times));
        EXPECT_EQ(names, c.m_aExpected);
        EXPECT_EQ(times.size(), names.size());
    }
}

TEST_F(FindFiles, PrefixesAppendsAndStamps)
{
    // Results are added behind what the list already holds.
    std::vector<std::string> names = {"kept"};
    ASSERT_TRUE(MXFindFiles(m_strRoot, names, "*.pak", false, true, true, "data\\Sub.dir\\", nullptr));
    EXPECT_THAT(names, ElementsAre("kept", m_strRoot + "data\\Sub.dir\\d.pak"));

    // Stamps count 100 ns steps from 1601: a file written now lies after 2020 in that unit.
    std::vector<uint64_t> times;
    // Without this the earlier names would stay in the list, since the search appends.
    names.clear();
    ASSERT_TRUE(MXFindFiles(m_strRoot, names, "c.txt", false, true, false, "data\\", &times));
    ASSERT_EQ(times.size(), 1u);
    // Seconds from 1970 to 2020 plus seconds from 1601 to 1970, times ten million steps a second.
    // The product is about 1.3e17 and fits easily into 64 bits.
    constexpr uint64_t k2020 = (1577836800ull + 11644473600ull) * 10000000ull;
    EXPECT_GT(times[0], k2020);

    // A missing folder is a failure, unlike an existing one without matches.
    EXPECT_FALSE(MXFindFiles(m_strRoot, names, "*", true, true, false, "missing\\", nullptr));
}
} // namespace
