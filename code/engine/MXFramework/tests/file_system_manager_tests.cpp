// The file system manager on real folders: where the user folder goes, the order OpenFile searches,
// case-blind lookups, search paths with the packs they mount, enumeration and paths from outside.
#include "FileManager/MXFileSystemManager.h"
#include "IO/MXIOStream_Memory.h"
#include "IO/MXPackFile.h"
#include "MXPackWriter.h"
#include "ScopedEnv.h"
#include "TestLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>
#include <unistd.h>
#include <zlib.h>

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace
{
// Each object owns one unique folder and deletes it with everything inside. It has to outlive
// whatever uses paths below it, so tests and the fixture declare it first and rely on destruction
// in reverse order.
class tScratch
{
public:
    tScratch()
    {
        const char* base = std::getenv("MX_TEST_TMP");
        // An unset and an empty MX_TEST_TMP are treated alike: both fall back to the temporary
        // folder of the test framework.
        fs::path root = base && *base ? base : ::testing::TempDir();
        fs::create_directories(root);
        std::string pattern = (root / "mxfsm-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X characters, so the pattern must be a
        // writable string, and it holds the real folder name afterwards. A failure marks the test
        // as failed but does not stop it, since a constructor cannot use the fatal assertions.
        if (!mkdtemp(pattern.data()))
            ADD_FAILURE() << "cannot create a scratch folder under " << root;
        m_Path = pattern;
    }
    ~tScratch()
    {
        std::error_code ignored;
        // The owner gets full rights back on the top folder first, because entries cannot be
        // removed from a folder that is not writable. The overloads with an error code keep the
        // destructor from throwing.
        fs::permissions(m_Path, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_Path, ignored);
    }
    const fs::path& Path() const { return m_Path; }

private:
    fs::path m_Path;
};

// Missing parent folders are created and an existing file is replaced. The stream is a temporary,
// so the text is flushed and the file closed when the statement ends, before a test looks for it.
void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadAll(MXIOStream* stream)
{
    if (!stream)
        return "<none>";
    std::string text(static_cast<std::size_t>(stream->GetSize()), '\0');
    text.resize(static_cast<std::size_t>(stream->Read(text.data(), text.size())));
    stream->Close();
    return text;
}

// A stand-in for pack files: a ".pak" file holds lines "member path<TAB>content". Records mounts.
class MXTextPackSource : public MXFileSystemPackSource
{
public:
    // Kept outside the pack source because the manager owns the source. The fixture holds this
    // record, so a test can read it at any time through its own member.
    struct tState
    {
        std::vector<std::string> m_aMounted; // file names, in mount order
        std::vector<int32_t> m_aUnmounted;
        // Mounted packs in mount order, each an id with its members. Unmount removes entries,
        // while the two lists above only grow.
        std::vector<std::pair<int32_t, std::map<std::string, std::string>>> m_aPacks;
        std::vector<std::string> m_aLookups;
        // Ids start at 0 and are not reused, so the n-th mount of a test has id n - 1 even after
        // packs were unmounted.
        int32_t m_iNextId = 0;
    };
    explicit MXTextPackSource(tState& state) : m_State(state) {}

    int32_t Mount(const std::string& path) override
    {
        // The path may come with backslashes, which are ordinary characters in a file name here,
        // so they become slashes before the file is opened.
        std::string osPath = path;
        std::replace(osPath.begin(), osPath.end(), '\\', '/');
        m_State.m_aMounted.push_back(fs::path(osPath).filename().string());
        std::ifstream in(osPath);
        std::map<std::string, std::string> members;
        // The first tab splits a line: "both.txt<TAB>pack" becomes member "both.txt" with content
        // "pack". Lines without a tab are skipped, and a repeated member keeps its last content. A
        // file that cannot be opened gives an empty pack that still receives an id.
        for (std::string line; std::getline(in, line);)
            if (const auto tab = line.find('\t'); tab != std::string::npos)
                members[line.substr(0, tab)] = line.substr(tab + 1);
        m_State.m_aPacks.emplace_back(m_State.m_iNextId, std::move(members));
        return m_State.m_iNextId++;
    }
    void Unmount(int32_t id) override
    {
        m_State.m_aUnmounted.push_back(id);
        std::erase_if(m_State.m_aPacks, [&](const auto& pack) { return pack.first == id; });
    }
    MXRefPtr<MXIOStream> OpenMember(const std::string& path) override
    {
        m_State.m_aLookups.push_back(path);
        // Searching from the back lets the pack mounted last win. The comparison is exact, so a
        // member is found only if the pack text spells it as the manager passes it: lower case
        // with backslashes.
        for (auto pack = m_State.m_aPacks.rbegin(); pack != m_State.m_aPacks.rend(); ++pack)
            if (auto found = pack->second.find(path); found != pack->second.end())
                return new MXIOStream_Memory(found->second.data(), found->second.size());
        return nullptr;
    }

private:
    // Only a reference, so the state must outlive the manager that owns this source.
    tState& m_State;
};

// A manager whose start-up folder is <scratch>/data and whose user data lives under <scratch>/xdg.
class FileSystemManager : public testing::Test
{
protected:
    // The environment variable is in place before the body runs, because the manager settles its
    // user folder while it is constructed. The pack source is installed before a test adds a
    // search path, since adding one is what mounts packs.
    FileSystemManager() : m_Xdg("XDG_DATA_HOME", (m_Scratch.Path() / "xdg").c_str())
    {
        fs::create_directories(Data());
        m_pManager = std::make_unique<MXFileSystemManager>();
        m_pManager->SetPackSource(std::make_unique<MXTextPackSource>(m_Packs));
        m_pManager->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, Data().c_str());
    }
    fs::path Data() const { return m_Scratch.Path() / "data"; }
    // The manager appends the last folder name to XDG_DATA_HOME by itself, so files for the user
    // location have to be written here and not directly under xdg.
    fs::path User() const { return m_Scratch.Path() / "xdg" / "Kelvaran"; }
    std::string Open(const char* path)
    {
        return ReadAll(m_pManager->OpenFile(path, MXFileSystemInterface::FLAG_ALL).get());
    }

    // The order of these four members matters. The variable's value is built from the scratch
    // path, and on destruction the manager goes first, then the pack records it refers to, then
    // the variable, and the folder last.
    tScratch m_Scratch;
    tScopedEnv m_Xdg;
    MXTextPackSource::tState m_Packs;
    std::unique_ptr<MXFileSystemManager> m_pManager;
};

// Every row builds a new manager after its two variables are set, because the choice is made in
// the constructor.
TEST(FileSystemManagerSetup, UserFolderComesFromXdgDataHomeOrHome)
{
    tScratch scratch;
    const std::string base = scratch.Path().string();
    fs::create_directories(scratch.Path() / "home");
    // A plain file where a folder would be needed makes creating anything below it fail, which the
    // last row uses.
    WriteText(scratch.Path() / "file", "in the way");
    struct tCase
    {
        const char* m_szLabel;
        std::optional<std::string> m_strXdg;
        std::optional<std::string> m_strHome;
        std::string m_strRoot; // OS form of the expected root; empty: none
        bool m_bValid;
    };
    // A root and its validity are separate answers. In the last row the folder cannot be made, yet
    // its path is still reported and counts as direct; there is also no fallback to HOME. Only a
    // missing root, as in "nowhere", is not direct.
    const tCase cases[] = {
        {"xdg", base + "/xdg/", base + "/home", base + "/xdg/Kelvaran/", true},
        {"relative xdg is ignored", "rel/xdg", base + "/home", base + "/home/.local/share/Kelvaran/", true},
        {"home only", std::nullopt, base + "/home", base + "/home/.local/share/Kelvaran/", true},
        {"nowhere", std::nullopt, std::nullopt, "", false},
        {"cannot be created", base + "/file", base + "/home", base + "/file/Kelvaran/", false},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szLabel);
        tScopedEnv xdg("XDG_DATA_HOME", c.m_strXdg ? c.m_strXdg->c_str() : nullptr);
        tScopedEnv home("HOME", c.m_strHome ? c.m_strHome->c_str() : nullptr);
        MXFileSystemManager manager;
        std::string root;
        manager.GetLocationRoot(MXFileSystemInterface::LOCATION_USER, root);
        // Roots are reported with backslashes and a closing separator, so they are converted
        // before being compared with the OS form.
        std::replace(root.begin(), root.end(), '\\', '/');
        EXPECT_EQ(root, c.m_strRoot);
        EXPECT_EQ(manager.IsLocationValid(MXFileSystemInterface::LOCATION_USER), c.m_bValid);
        EXPECT_EQ(manager.IsLocationDirect(MXFileSystemInterface::LOCATION_USER), !c.m_strRoot.empty());
        if (c.m_bValid)
        {
            EXPECT_TRUE(fs::is_directory(c.m_strRoot));
        }
    }
}

// Two managers exist at once and the second must not replace the first. The inner block ends both
// of them, after which nothing may stay published; the root text is declared outside so that it
// can be checked later.
TEST(FileSystemManagerSetup, StartupRootIsTheWorkingFolderAndTheInstanceIsPublishedOnce)
{
    tScratch scratch;
    tScopedEnv xdg("XDG_DATA_HOME", scratch.Path().c_str());
    std::string root;
    {
        MXFileSystemManager first;
        MXFileSystemManager second;
        EXPECT_EQ(MXFileSystemInterface::GetInstance(), &first) << "the first one stays published";
        first.GetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, root);
        EXPECT_TRUE(first.IsLocationValid(MXFileSystemInterface::LOCATION_AS_GIVEN));
        EXPECT_FALSE(first.IsLocationValid(MXFileSystemInterface::LOCATION_NETWORK));
    }
    EXPECT_EQ(MXFileSystemInterface::GetInstance(), nullptr);
    std::replace(root.begin(), root.end(), '\\', '/');
    EXPECT_EQ(root, fs::current_path().string() + "/");
}

TEST(FileSystemManagerDeathTest, SecondOneTimeInitIsFatal)
{
    tScratch scratch;
    tScopedEnv xdg("XDG_DATA_HOME", scratch.Path().c_str());
    // The statement runs in a child process, so the instance made there never reaches the other
    // tests. Only stderr is matched against the pattern, hence dup2 sends stdout there too. Exit
    // code 255 is what a status of -1 looks like to the parent. If the first call did not publish
    // its instance, the second is skipped, the child does not exit, and the test fails.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            MXFileSystemInterface* instance = MXFileSystemInterface::DoOneTimeInit();
            if (MXFileSystemInterface::GetInstance() == instance)
                MXFileSystemInterface::DoOneTimeInit();
        },
        testing::ExitedWithCode(255), "File system already initialized");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            MXFileSystemManager manager;
            std::string root;
            manager.GetLocationRoot(6, root);
        },
        testing::ExitedWithCode(255), "location 6 does not exist");
}

TEST_F(FileSystemManager, PacksThenDataThenUserThenAsGiven)
{
    const fs::path elsewhere = m_Scratch.Path() / "Elsewhere" / "Mixed.TXT";
    WriteText(Data() / "both.txt", "data");
    WriteText(User() / "both.txt", "user");
    WriteText(User() / "user.txt", "user only");
    WriteText(elsewhere, "as given");
    // The pack has to be on disk before AddSearchPath, which looks for packs when it is called.
    WriteText(Data() / "z.pak", "both.txt\tpack\n");
    ASSERT_TRUE(m_pManager->AddSearchPath(".\\", MXFileSystemInterface::FLAG_ALL));

    EXPECT_EQ(Open("both.txt"), "pack");
    EXPECT_EQ(ReadAll(m_pManager->OpenFile("both.txt", 0).get()), "data") << "packs only when asked";
    EXPECT_EQ(Open("user.txt"), "user only");
    EXPECT_EQ(Open(elsewhere.c_str()), "as given") << "an absolute path keeps the case of its folders";
    // The same file with the wrong case and backslashes: the as-given location also falls back to
    // a lookup that ignores case.
    EXPECT_EQ(Open((m_Scratch.Path().string() + "\\elsewhere\\mixed.txt").c_str()), "as given");
    EXPECT_EQ(Open("missing.txt"), "<none>");
    EXPECT_EQ(Open(""), "<none>");
    EXPECT_EQ(m_pManager->OpenFile(nullptr, MXFileSystemInterface::FLAG_ALL), nullptr);
    EXPECT_TRUE(m_pManager->FileExists("user.txt", MXFileSystemInterface::FLAG_ALL));
    EXPECT_FALSE(m_pManager->FileExists("nothing.txt", MXFileSystemInterface::FLAG_ALL));

    // With the data copy gone, the pack still holds both.txt, but flags of 0 leave packs out, so
    // the search goes on to the user folder.
    fs::remove(Data() / "both.txt");
    EXPECT_EQ(ReadAll(m_pManager->OpenFile("both.txt", 0).get()), "user");
}

TEST_F(FileSystemManager, GamePathsAreCaseBlindAndAcceptEitherSeparator)
{
    WriteText(Data() / "textures" / "a.dds", "lower");
    WriteText(Data() / "Models" / "Hero.MESH", "mixed on disk");
    WriteText(Data() / "config.xml", "config");
    // A folder with a name like a file's, to show that a match on disk must also be a file.
    fs::create_directories(Data() / "folder.txt");
    ASSERT_TRUE(m_pManager->AddSearchPath(".\\", MXFileSystemInterface::FLAG_ALL));

    struct tCase
    {
        const char* m_szPath;
        const char* m_szExpected;
    };
    // Leading steps up are dropped and do not leave the data folder: "..\..\config.xml" finds
    // data/config.xml. The last row goes through a file as if it were a folder and must simply
    // find nothing.
    const tCase cases[] = {
        {"Textures/../textures/a.dds", "lower"}, // interior steps are left to the OS for our own callers
        {"TEXTURES\\A.DDS", "lower"},
        {"textures/a.dds", "lower"},
        {"models/hero.mesh", "mixed on disk"},
        {"MODELS\\HERO.mesh", "mixed on disk"},
        {"..\\..\\config.xml", "config"},
        {"../Config.XML", "config"},
        {"folder.txt", "<none>"}, // a folder is not a file
        {"textures\\a.dds\\x", "<none>"},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(Open(c.m_szPath), c.m_szExpected) << c.m_szPath;

    // The pack lookup sees the normalised path, and accented letters first as their plain letters.
    m_Packs.m_aLookups.clear();
    EXPECT_EQ(Open("Data/Textures/A.DDS"), "<none>");
    EXPECT_EQ(Open("Caf\xC9/\xE9t\xE9.txt"), "<none>");
    // The first path has no accented letter and causes one lookup. The second causes two: \xE9 is
    // first replaced by a plain e, then tried as written. \xC9 stays the same in both and is not
    // lowered either.
    EXPECT_THAT(m_Packs.m_aLookups,
                ElementsAre("data\\textures\\a.dds", "caf\xC9\\ete.txt", "caf\xC9\\\xE9t\xE9.txt"));
}

// The start-up folder holds a folder named data of its own here. A leading "Data/" is an ordinary
// relative step and is not stripped, so the file lies at data/data/textures/a.dds.
TEST_F(FileSystemManager, DataFolderTextureFoundFromMixedCasePath)
{
    WriteText(Data() / "data" / "textures" / "a.dds", "texture");
    ASSERT_TRUE(m_pManager->AddSearchPath(".\\", MXFileSystemInterface::FLAG_ALL));
    EXPECT_EQ(Open("Data/Textures/A.DDS"), "texture");
}

TEST_F(FileSystemManager, SearchPathsAreSearchedLastAddedFirstAndMountTheirPacksInNameOrder)
{
    WriteText(Data() / "x.txt", "top");
    WriteText(Data() / "Mods" / "x.txt", "mod");
    WriteText(Data() / "Mods" / "b.pak", "shared.txt\tfrom b\n");
    WriteText(Data() / "Mods" / "A.PAK", "shared.txt\tfrom a\nonly_a.txt\ta\n");
    WriteText(Data() / "Mods" / "notes.txt", "not a pack");
    WriteText(User() / "u.pak", "shared.txt\tfrom the user folder\n");

    ASSERT_TRUE(m_pManager->AddSearchPath(".\\", MXFileSystemInterface::FLAG_ALL));
    // Packs are taken from the folder itself and not from folders below it, so those in Mods are
    // not mounted yet. The user folder's pack is, and gets id 0.
    EXPECT_THAT(m_Packs.m_aMounted, ElementsAre("u.pak")) << "every non-empty root is an entry itself";
    EXPECT_EQ(Open("x.txt"), "top");

    ASSERT_TRUE(m_pManager->AddSearchPath("mods\\.", MXFileSystemInterface::FLAG_ALL));
    ASSERT_TRUE(m_pManager->AddSearchPath("MODS", MXFileSystemInterface::FLAG_ALL)) << "listed already";
    // "mods\." and "MODS" name the same folder as Mods on disk, so the second call succeeds
    // without mounting anything again. A.PAK gets id 1 and b.pak id 2.
    EXPECT_THAT(m_Packs.m_aMounted, ElementsAre("u.pak", "A.PAK", "b.pak"));
    EXPECT_EQ(Open("x.txt"), "mod");
    EXPECT_EQ(Open("shared.txt"), "from b") << "the pack mounted last wins";
    EXPECT_EQ(Open("only_a.txt"), "a");

    EXPECT_FALSE(m_pManager->RemoveSearchPath("never\\added", MXFileSystemInterface::FLAG_ALL));
    EXPECT_FALSE(m_pManager->RemoveSearchPath("", MXFileSystemInterface::FLAG_ALL));
    ASSERT_TRUE(m_pManager->RemoveSearchPath("Mods/", MXFileSystemInterface::FLAG_ALL));
    // The entry is found although it was added under another spelling. Removing it unmounts just
    // the two packs it brought in, so id 0 stays and answers for shared.txt again.
    EXPECT_THAT(m_Packs.m_aUnmounted, ElementsAre(1, 2));
    EXPECT_EQ(Open("x.txt"), "top");
    EXPECT_EQ(Open("shared.txt"), "from the user folder");
    EXPECT_FALSE(m_pManager->AddSearchPath("", MXFileSystemInterface::FLAG_ALL));
}

TEST_F(FileSystemManager, RootFoldersCombineWithSubFoldersAndMountTheirPacks)
{
    const fs::path root = m_Scratch.Path() / "roots" / "one";
    WriteText(root / "sub" / "r.txt", "from a root folder");
    WriteText(root / "sub" / "p.pak", "p.txt\tpacked\n");

    // Succeeds although data/sub does not exist and no root folder is known yet. Each root folder
    // added later is combined with this sub folder, which is how root/sub and its pack come into
    // the search.
    ASSERT_TRUE(m_pManager->AddSearchPath("sub", MXFileSystemInterface::FLAG_ROOT_FOLDERS));
    ASSERT_TRUE(m_pManager->AddRootFolder(root.c_str()));
    // A closing slash does not make it another folder, so the pack is not mounted twice.
    ASSERT_TRUE(m_pManager->AddRootFolder((root.string() + "/").c_str()));
    EXPECT_FALSE(m_pManager->AddRootFolder(""));
    EXPECT_THAT(m_Packs.m_aMounted, ElementsAre("p.pak")) << "each pack folder once";
    EXPECT_EQ(Open("R.txt"), "from a root folder");
    EXPECT_EQ(Open("p.txt"), "packed");
    // Asking for packs alone leaves the root folders out, and r.txt is a loose file there.
    EXPECT_EQ(ReadAll(m_pManager->OpenFile("r.txt", MXFileSystemInterface::FLAG_PACKS).get()), "<none>");

    EXPECT_TRUE(m_pManager->RemoveSearchPath("sub", MXFileSystemInterface::FLAG_ROOT_FOLDERS))
        << "the start-up folder's entry for it";
    EXPECT_THAT(m_Packs.m_aUnmounted, ElementsAre(0));
    EXPECT_EQ(Open("p.txt"), "<none>");
}

TEST_F(FileSystemManager, EnumeratesTheStartupFolderRecursivelyWithStamps)
{
    WriteText(Data() / "a.txt", "1");
    WriteText(Data() / "Raw" / "Mesh" / "b.rawmesh", "2");
    // Raw and raw are two folders on a file system that respects case. Results keep the case found
    // on disk and use backslashes.
    WriteText(Data() / "raw" / "c.txt", "3");
    std::vector<std::string> paths = {"kept"};
    std::vector<uint64_t> times;
    m_pManager->EnumerateFiles(paths, "*", 0, &times);
    EXPECT_THAT(paths, UnorderedElementsAre("kept", "a.txt", "Raw\\Mesh\\b.rawmesh", "raw\\c.txt"));
    // Found paths are appended after what the vector already held, while the stamps start from
    // empty: four paths but three stamps, so the two lists are shifted by one here.
    ASSERT_EQ(times.size(), 3u);
    for (uint64_t stamp : times)
        EXPECT_GT(stamp, 116444736000000000ull) << "after 1970 in 100 ns units since 1601";

    // Folders are entered only when they match the pattern too.
    paths.clear();
    // The stamps may be left out with null. raw/c.txt matches the pattern but its folder does not,
    // so it is not reached.
    m_pManager->EnumerateFiles(paths, "*.txt", 0, nullptr);
    EXPECT_THAT(paths, ElementsAre("a.txt"));
}

TEST_F(FileSystemManager, PathsFromOutsideStayInsideTheDataFolders)
{
    struct tCase
    {
        const char* m_szPath;
        bool m_bAllowed;
    };
    // Only a whole ".." step is refused, so "a..b/c" passes. It is refused even where the result
    // would stay inside, as in "a\..". A leading separator, a drive letter and an empty path are
    // refused as well.
    const tCase cases[] = {
        {"saves/slot1.sav", true}, {"Interface\\HUD.gfx", true},
        {"a..b/c", true},          {"..\\secret", false},
        {"a/../../secret", false}, {"a\\..", false},
        {"/etc/passwd", false},    {"\\etc\\passwd", false},
        {"C:\\x\\y.txt", false},   {"", false},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(MXFileSystemInterface::IsOutsidePathAllowed(c.m_szPath), c.m_bAllowed) << c.m_szPath;

    WriteText(Data() / "saves" / "slot1.sav", "save");
    // One level above the data folder, so both the relative and the absolute attempt below name a
    // file that really exists.
    WriteText(m_Scratch.Path() / "secret", "secret");
    WriteText(m_Scratch.Path() / "cwd" / "loose.txt", "working folder");
    ASSERT_TRUE(m_pManager->AddSearchPath(".\\", MXFileSystemInterface::FLAG_ALL));
    // The working folder belongs to the whole process and is put back at the end. The checks in
    // between are non-fatal ones, so that last line is reached even when one of them fails.
    const fs::path before = fs::current_path();
    fs::current_path(m_Scratch.Path() / "cwd");

    MXTestLog log;
    EXPECT_EQ(ReadAll(m_pManager->OpenOutsideFile("Saves/Slot1.sav", MXFileSystemInterface::FLAG_ALL).get()),
              "save");
    EXPECT_EQ(m_pManager->OpenOutsideFile("..\\secret", MXFileSystemInterface::FLAG_ALL), nullptr);
    EXPECT_EQ(
        m_pManager->OpenOutsideFile((m_Scratch.Path() / "secret").c_str(), MXFileSystemInterface::FLAG_ALL),
        nullptr);
    // One message for the step up and one for the absolute path. The allowed path before them adds
    // none.
    EXPECT_EQ(log.Count("Refused to open"), 2);
    EXPECT_EQ(m_pManager->OpenOutsideFile("loose.txt", MXFileSystemInterface::FLAG_ALL), nullptr)
        << "never relative to the working folder";
    EXPECT_EQ(Open("loose.txt"), "working folder") << "our own callers may";
    fs::current_path(before);
}

// No pack source is set here, so the manager uses real pack files made by the writer.
TEST(FileSystemManagerPacks, ToolMadePacksInTheDataFolderComeFirstAndMayHoldCompressedFiles)
{
    tScratch scratch;
    tScopedEnv xdg("XDG_DATA_HOME", (scratch.Path() / "xdg").c_str());
    const fs::path data = scratch.Path() / "Data";
    WriteText(data / "textures" / "a.dds", "loose");

    // A gzip member, as the compressed stream reads it.
    const std::string text(5000, 'k');
    // compressBound counts the shorter zlib wrapper; the extra 64 bytes leave room for the gzip
    // header and trailer, so one deflate call can finish.
    std::vector<uint8_t> gz(compressBound(uLong(text.size())) + 64);
    z_stream deflater{};
    // 15 is the largest window, and adding 16 asks zlib for a gzip wrapper in place of its own.
    ASSERT_EQ(deflateInit2(&deflater, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    deflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    deflater.avail_in = uInt(text.size());
    deflater.next_out = gz.data();
    deflater.avail_out = uInt(gz.size());
    ASSERT_EQ(deflate(&deflater, Z_FINISH), Z_STREAM_END);
    // Cut to the bytes really written, so the unused rest of the buffer does not become part of
    // the member.
    gz.resize(deflater.total_out);
    deflateEnd(&deflater);

    MXPackWriter writer;
    std::string error;
    ASSERT_TRUE(writer.AddMember("Textures/A.dds", {'p', 'a', 'c', 'k'}, error));
    ASSERT_TRUE(writer.AddMember("text/big.txt", gz, error));
    ASSERT_TRUE(writer.WriteFile((data / "Game.PAK").string(), {}, error)) << error;

    // Mounted packs are counted for the whole process and may be left over from other tests, so
    // only the difference is checked.
    const int32_t mountedBefore = MXPackFile::GetMountedCount();
    {
        // Packs stay mounted when the manager goes, as at process end.
        MXFileSystemManager manager;
        manager.SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, data.c_str());
        ASSERT_TRUE(manager.AddSearchPath(".\\", MXFileSystemInterface::FLAG_ALL));
        EXPECT_EQ(MXPackFile::GetMountedCount(), mountedBefore + 1);
        EXPECT_EQ(ReadAll(manager.OpenFile("TEXTURES\\a.DDS", MXFileSystemInterface::FLAG_ALL).get()),
                  "pack");
        EXPECT_EQ(ReadAll(manager.OpenFile("textures/a.dds", 0).get()), "loose");
        EXPECT_EQ(ReadAll(manager.OpenFile("Text/Big.txt", MXFileSystemInterface::FLAG_ALL).get()), text);
    }
}

TEST_F(FileSystemManager, CaseBlindLookupsSeeFolderChanges)
{
    // Folder listings are kept while a folder is unchanged; back-dated folders make them kept at once.
    const fs::path folder = Data() / "Sounds";
    WriteText(folder / "Boom.WAV", "boom");
    // Writing a file changes the folder's time to now, so this has to be called after the writes
    // it should cover.
    const auto backDate = [&](int minutes)
    { fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::minutes(minutes)); };
    backDate(10);
    ASSERT_TRUE(m_pManager->AddSearchPath(".\\", MXFileSystemInterface::FLAG_ALL));
    EXPECT_EQ(Open("sounds/boom.wav"), "boom");
    EXPECT_EQ(Open("sounds/bang.wav"), "<none>");

    WriteText(folder / "BANG.wav", "bang");
    fs::rename(folder / "Boom.WAV", folder / "bOOm.wav");
    // The folder gets a time that is still in the past but clearly differs from the first one. The
    // kept listing no longer fits and must be read again, or the new file and the new spelling
    // would be missed.
    backDate(5);
    EXPECT_EQ(Open("sounds/bang.wav"), "bang");
    EXPECT_EQ(Open("sounds/boom.wav"), "boom");
}

TEST(FileSystemManagerPacks, LoaderThreadsOpenFilesTogether)
{
    tScratch scratch;
    tScopedEnv xdg("XDG_DATA_HOME", (scratch.Path() / "xdg").c_str());
    const fs::path data = scratch.Path() / "data";
    for (int i = 0; i < 8; ++i)
        WriteText(data / "Loose" / ("File" + std::to_string(i) + ".TXT"), "loose " + std::to_string(i));
    // Set back so that the folder's listing is kept and the threads look files up in the same one.
    fs::last_write_time(data / "Loose", fs::file_time_type::clock::now() - std::chrono::minutes(1));
    MXPackWriter writer;
    std::string error;
    for (int i = 0; i < 8; ++i)
    {
        const std::string text = "packed " + std::to_string(i);
        ASSERT_TRUE(writer.AddMember("packed/p" + std::to_string(i), {text.begin(), text.end()}, error));
    }
    ASSERT_TRUE(writer.WriteFile((data / "threads.pak").string(), {}, error)) << error;

    MXFileSystemManager manager;
    manager.SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, data.c_str());
    // Locations and search paths are complete before the first thread starts; the threads
    // themselves only open and read files.
    ASSERT_TRUE(manager.AddSearchPath(".\\", MXFileSystemInterface::FLAG_ALL));
    std::atomic<int> wrong{0};
    // Even rounds open a loose file and odd rounds a packed one. Seed 3 in round 6 gives (3 + 6) %
    // 8 = 1 and opens "loose/file1.txt", expecting "loose 1". Seeds that differ by one swap the
    // two sets, so all 16 files are covered.
    auto load = [&](int seed)
    {
        for (int round = 0; round < 200; ++round)
        {
            const int i = (seed + round) % 8;
            const bool packed = (round & 1) != 0;
            const std::string path =
                packed ? "Packed\\P" + std::to_string(i) : "loose/file" + std::to_string(i) + ".txt";
            const std::string expected = (packed ? "packed " : "loose ") + std::to_string(i);
            wrong +=
                ReadAll(manager.OpenFile(path.c_str(), MXFileSystemInterface::FLAG_ALL).get()) != expected;
        }
    };
    std::vector<std::thread> threads;
    for (int seed = 0; seed < 4; ++seed)
        threads.emplace_back(load, seed);
    // All threads must end before the count is read and before the manager they use is destroyed.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}
} // namespace
