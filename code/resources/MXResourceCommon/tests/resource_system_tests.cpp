// The resource system on a real project folder: platforms and render APIs, the project file, types and
// resources by name, binders, saving, the file table and the scan that turns files into resources.
#include "FileManager/MXFileSystemManager.h"
#include "IO/MXFileSystem.h"
#include "IO/MXIOStream_File.h"
#include "ResourceSystem/MXProjectConfig.h"
#include "ResourceSystem/MXResourceBinder.h"
#include "ResourceSystem/MXResourceFileTable.h"
#include "ResourceSystem/MXResourceImporter.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "ResourceSystemFixture.h"
#include "ResourceTestSupport.h"
#include "TestLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace
{
// An importer that supplies only what the table scan asks for: a type, a file extension and a say
// over names. Its conversion yields nothing, so it suits tests that look at which resources
// appear, not at their data.
class MXTestImporter : public MXResourceImporter
{
public:
    // The extension is kept as a bare pointer, so the string has to outlive the importer; the
    // tests pass literals, which do.
    explicit MXTestImporter(const char* extension, bool atStartup = true)
        : m_szExtension(extension), m_bAtStartup(atStartup)
    {
    }
    MXResourceDescriptor* GetDescriptor() const override
    {
        return MXResourceDescriptor_Core_TestThing::GetInstance();
    }
    const char* GetSourceExtension() const override { return m_szExtension; }
    void* ConvertToRaw(void*&, MXResource*, MXIOStream*, void*) override { return nullptr; }
    // The empty check comes first because front() on an empty string is undefined. So "_part" is
    // refused, while "lamp" and an empty name are accepted; the name itself is left unchanged.
    bool AcceptSourceName(std::string& name) override
    {
        // Sources whose name starts with '_' are parts of others.
        return name.empty() || name.front() != '_';
    }
    bool CreatesResourcesAtStartup() const override { return m_bAtStartup; }

private:
    const char* m_szExtension;
    bool m_bAtStartup;
};

// The tests here only compare which binder is returned, so the two answers below are not checked
// in this file.
class MXResourceSystemTestBinder : public MXResourceBinder
{
public:
    int32_t BindData(MXResource*, int32_t, void*, MXReflectedDataType*) override { return 4; }
    int32_t UnbindData(MXResource*, int32_t, void*, MXReflectedDataType*) override { return 3; }
};

// Counts how often a save enters and leaves the guard and notes each path about to be written,
// which lets a test count saves without looking at the disk.
class MXCountingGuard : public MXResourceAccessGuard
{
public:
    void Enter() override { ++m_iEntered; }
    void Leave() override { ++m_iLeft; }
    // The path is copied into a string, so the record stays valid whatever the caller does with
    // its buffer afterwards.
    void OnBeforeSave(MXResource*, const char* path) override { m_astrPaths.emplace_back(path); }
    int m_iEntered = 0;
    int m_iLeft = 0;
    std::vector<std::string> m_astrPaths;
};

// Answers "cancelled" from the first question on, so a save that asks before each resource writes
// none at all.
class MXCancellingProgress : public MXResourceProgress
{
public:
    bool IsCancelled() override { return true; }
    void ReportProgress(float, const char*) override {}
};

// Only the difference between two calls means something: the total also holds the "." and ".."
// entries and the descriptor that opendir itself uses. Where the folder cannot be opened the
// result is 0.
uint32_t CountOpenFiles()
{
    uint32_t count = 0;
    if (DIR* folder = opendir("/proc/self/fd"))
    {
        while (readdir(folder))
            ++count;
        // Gives back the descriptor used for counting; left open, it would raise the next count by
        // one.
        closedir(folder);
    }
    return count;
}

} // namespace

TEST_F(ResourceSystemTest, PlatformAndRenderApiSelection)
{
    // The first two members go into Start, the last two are what the system must then report as
    // current.
    struct tCase
    {
        const char* m_szPlatform;
        const char* m_szRenderApi;
        const char* m_szExpectedPlatform;
        const char* m_szExpectedRenderApi;
    };
    // An empty platform name selects win, and an empty render API name selects a default for the
    // platform: dx11 for win, ogl for linux. The last row keeps its valid platform although its
    // render API is unknown.
    const tCase cases[] = {
        {"", "", "win", "dx11"},      {"linux", "", "linux", "ogl"},
        {"ps4", "", "ps4", "gnm"},    {"durango", "", "durango", "durango"},
        {"win", "ogl", "win", "ogl"}, {"linux", "vulkan", "linux", ""}, // no such render API: none is current
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(std::string(test.m_szPlatform) + "/" + test.m_szRenderApi);
        MXResourceSystem_Impl& system = Start(test.m_szPlatform, test.m_szRenderApi);
        EXPECT_EQ(system.GetCurrentPlatform()->m_strShortName, test.m_szExpectedPlatform);
        EXPECT_STREQ(system.GetRenderApiName(), test.m_szExpectedRenderApi);
        // A null name asks for the current render API. In the linux/vulkan row there is none, so
        // both sides have to agree on that as well.
        EXPECT_EQ(system.FindRenderApi(nullptr), system.GetCurrentRenderApi());
    }
    MXResourceSystem_Impl& system = Start();
    // Slot 0 is a null entry, so 5 stands for that slot plus win, linux, ps4 and durango. Code
    // that walks the list has to skip the null.
    ASSERT_EQ(system.GetPlatforms().size(), 5u);
    EXPECT_EQ(system.GetPlatforms()[0], nullptr);
    EXPECT_EQ(system.FindPlatform("win")->m_strDisplayName, "Windows x86/x64");
    EXPECT_THAT(system.FindPlatform("win")->m_apRenderApis,
                ElementsAre(system.FindRenderApi("dx11"), system.FindRenderApi("ogl")));
    // The lookup compares case, so "Linux" is not "linux". An empty name finds nothing here
    // either, although at start-up it selects win.
    EXPECT_EQ(system.FindPlatform("Linux"), nullptr);
    EXPECT_EQ(system.FindPlatform(""), nullptr);
    EXPECT_EQ(system.FindRenderApi("gnm")->m_strPluginTypeName, "MXResourcePlugin_Core_PS4");
    EXPECT_EQ(system.FindRenderApi("ogl")->m_bFlagB, 1);
    // The global instance has to be the newest system, not one of those started in the loop above.
    EXPECT_EQ(MXResourceSystem_RefImpl::GetInstance(), &system);
}

TEST_F(ResourceSystemTest, ProjectFileSetsDataRootCodeLibrariesAndProcesses)
{
    // The path contains a step back: "Levels\..\Main" must be folded to "Main", and the data root
    // then ends in "Main\". No Levels folder is created, so the result cannot depend on one being
    // there.
    WriteFile("project.xml", R"(<project relative_path="Levels\..\Main">
        <codelib name="MXCodeLib_Engine"/><codelib name="GHCodeLib"/>
        <quillon_default_process name="MXGameLogicProcess"/>
        <quillon_preview_process name="MXRendererProcess"/>
    </project>)");
    std::filesystem::create_directories(m_Folder.Path() / m_strGame / "Data/Main");
    MXResourceSystem_Impl& system = Start();
    std::string root;
    system.GetDataRoot(root);
    // The folders of the machine keep their case; only the project's own part is what it says.
    EXPECT_EQ(root, DataRoot() + "Main\\");
    // The configuration is a global that starting the system fills; the test never creates one
    // itself.
    MXProjectConfig* config = MXProjectConfig::GetInstance();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->m_strDataPath, root);
    EXPECT_THAT(config->m_astrCodeLibraries, ElementsAre("MXCodeLib_Engine", "GHCodeLib"));
    EXPECT_THAT(config->m_astrDefaultProcesses, ElementsAre("MXGameLogicProcess"));
    EXPECT_THAT(config->m_astrPreviewProcesses, ElementsAre("MXRendererProcess"));

    // The file system now looks for game files in the data root.
    WriteFile("Data/Main/raw/note.txt", "found");
    // The note was written after Start and is asked for as "NOTE.txt", so the lookup must see
    // files added later and ignore case.
    EXPECT_TRUE(m_pFiles->FileExists("raw\\NOTE.txt", MXFileSystemInterface::FLAG_ALL));
}

TEST_F(ResourceSystemTest, MissingOrMalformedProjectFileKeepsTheDerivedDataRoot)
{
    // In place before the first Start, so that the count at the end covers both the missing and
    // the malformed file.
    MXTestLogInterface log;
    std::string root;
    Start().GetDataRoot(root);
    EXPECT_EQ(root, DataRoot());
    // Without a project file the configuration object still exists, with empty lists, so callers
    // may read it without a special case.
    EXPECT_TRUE(MXProjectConfig::GetInstance()->m_astrCodeLibraries.empty());

    // The root element and its relative_path come before the point where parsing fails. The value
    // "x" must still not reach the data root: a file that does not parse counts for nothing.
    WriteFile("project.xml", "<project relative_path=\"x\"><codelib name=\"a\">");
    Start().GetDataRoot(root);
    EXPECT_EQ(root, DataRoot());
    // One message for two starts: the malformed file reports it, the missing one does not.
    EXPECT_EQ(log.Count("Parse error"), 1);
}

TEST_F(ResourceSystemTest, ResourcesByCaseSensitiveNameAndTypesByCaseBlindName)
{
    MXResourceSystem_Impl& system = Start();
    // Types are numbered from 0 in the order the index lookup returns them, and each descriptor
    // carries its own number.
    EXPECT_EQ(system.GetTypeCount(), 2u);
    EXPECT_EQ(system.GetTypeByIndex(0), Thing());
    EXPECT_EQ(Thing()->m_iTypeIndex, 0);
    EXPECT_EQ(Bad()->m_iTypeIndex, 1);
    EXPECT_EQ(system.FindTypeByName("TESTING_THING"), Thing());
    EXPECT_EQ(system.FindTypeByName("testing_bad"), Bad());
    // The whole name must match, since "Testing" is only the beginning of both type names.
    EXPECT_EQ(system.FindTypeByName("Testing"), nullptr);

    // With false as the last argument the call only looks; with true it creates the resource when
    // the name is absent.
    EXPECT_EQ(system.GetResourceByName(Thing(), "Menu", false), nullptr);
    MXResource* menu = system.GetResourceByName(Thing(), "Menu", true);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetName(), "Menu");
    EXPECT_EQ(menu->GetDescriptor(), Thing());
    EXPECT_EQ(menu->GetOwner(), &system);
    EXPECT_EQ(menu->GetType(), *MXResourcePlugin_Core_TestThing::GetStaticType());
    EXPECT_EQ(system.GetResourceByName(Thing(), "Menu", true), menu) << "an existing name creates nothing";
    // Resource names compare by case, so "menu" is a second resource beside "Menu", unlike the
    // type names above.
    MXResource* lower = system.GetResourceByName(Thing(), "menu", true);
    EXPECT_NE(lower, menu);
    // Names belong to a type: the "Menu" made for one type is not found under the other.
    EXPECT_EQ(system.GetResourceByName(Bad(), "Menu", false), nullptr);
    EXPECT_THAT(ThingNames(), ElementsAre("Menu", "menu"));
    EXPECT_EQ(system.GetResourceCount(Bad()), 0u);

    std::string path;
    // The folder and the extension are both built from the short name "TestThing", and the
    // resource name keeps its case: Menu for win gives cooked\win\TestThing\Menu.cookedTestThing.
    // The platform is an argument, so paths for one that is not current can be asked for too.
    system.GetResourcePath(path, menu, system.FindPlatform("win"), RESOURCE_PART_COOKED);
    EXPECT_EQ(path, DataRoot() + "cooked\\win\\TestThing\\Menu.cookedTestThing");
    system.GetImportFolderPath(path, Thing());
    EXPECT_EQ(path, DataRoot() + "import\\common\\things");
}

TEST_F(ResourceSystemTest, ResourceForFileName)
{
    MXResourceSystem_Impl& system = Start();
    // The name is the part before the dot. The extension must be "raw" or "cooked" in lower case,
    // followed by the short name of a registered type in any case.
    const std::pair<const char*, const char*> cases[] = {
        {"menu.rawtestthing", "menu"},
        {"menu.rawTESTTHING", "menu"}, // the short name is compared
                                       // ignoring case
        {"door.cookedTestThing", "door"},
        {"MENU.RAWTESTTHING", nullptr}, // "raw" and "cooked" are not
        {"menu.payloadtestthing", nullptr},
        {"menu.rawother", nullptr},
        {"menu", nullptr},
    };
    for (const auto& [file, name] : cases)
    {
        MXResource* resource = system.GetResourceForFileName(file);
        if (name)
        {
            // An ASSERT rather than an EXPECT, because the next lines dereference the pointer.
            ASSERT_NE(resource, nullptr) << file;
            EXPECT_EQ(resource->GetName(), name);
            EXPECT_EQ(resource->GetDescriptor(), Thing());
        }
        else
            EXPECT_EQ(resource, nullptr) << file;
    }
    // The calls create resources on demand. The second row finds the "menu" of the first, and the
    // refused rows must leave nothing behind, so two names remain in order of creation.
    EXPECT_THAT(ThingNames(), ElementsAre("menu", "door"));
}

TEST_F(ResourceSystemTest, RawFilesPresentAtStartBecomeResources)
{
    // TestThing and testthing are two folders on a disk that respects case, yet both feed the same
    // type. The files are in place before Start so that the system's listing includes them.
    WriteFile("Data/raw/TestThing/Barrel.rawTestThing");
    WriteFile("Data/raw/testthing/sub/Crate.rawtestthing");
    // This file and the next three must add nothing to the thing type: a payload without a raw
    // file of its own, an unrelated extension, an unregistered type and a cooked file.
    WriteFile("Data/raw/testthing/barrel.payloadtestthing");
    WriteFile("Data/raw/testthing/noise.txt");
    WriteFile("Data/raw/other/ghost.rawother");
    WriteFile("Data/cooked/linux/testthing/smoke.cookedtestthing");
    WriteFile("Data/raw/bad/sign.rawbad");
    MXResourceSystem_Impl& system = Start();
    system.PopulateResourceTable(false);
    // Cut after the raw folder, not at the "TestThing\" of the game folder's own path.
    EXPECT_THAT(ThingNames(), UnorderedElementsAre("barrel", "sub\\crate"));
    ASSERT_EQ(system.GetResourceCount(Bad()), 1u);
    EXPECT_EQ(system.GetResourceByIndex(Bad(), 0)->GetName(), "sign");

    // The path is all lower case while the file on disk is TestThing/Barrel.rawTestThing; the
    // lookup has to reach the same resource object.
    EXPECT_EQ(system.GetResourceForRawFilePath((DataRoot() + "raw\\testthing\\barrel.rawtestthing").c_str()),
              system.GetResourceByName(Thing(), "barrel", false));
    // A cooked path gives null even though its extension belongs to a known type, because this
    // lookup is for raw files only.
    EXPECT_EQ(system.GetResourceForRawFilePath(
                  (DataRoot() + "cooked\\linux\\testthing\\smoke.cookedtestthing").c_str()),
              nullptr);
}

TEST_F(ResourceSystemTest, ImportSourcesMakeResourcesOnlyForListedTypesWithImportOn)
{
    // Of the four sources only this one qualifies: "TGA" matches the importer's "tga" and the name
    // becomes "lamp". The next is refused by AcceptSourceName, the third has no importer, and the
    // last lies outside import\common\things.
    WriteFile("Data/import/common/things/Lamp.TGA");
    WriteFile("Data/import/common/things/_part.tga");
    WriteFile("Data/import/common/things/readme.txt");
    WriteFile("Data/import/linux/things/onlylinux.tga");
    MXResourceSystem_Impl& system = Start();
    system.RegisterImporter(new MXTestImporter("tga"));

    // Import is on here, but no type has been listed yet, so the importer alone is not enough.
    system.PopulateResourceTable(true);
    EXPECT_THAT(ThingNames(), ElementsAre()) << "the type is not in the import type list";

    // The list takes the short name of the type, in any case, and not its full name
    // "Testing_Thing".
    system.SetImportTypeList({"TESTTHING"});
    system.PopulateResourceTable(false);
    EXPECT_THAT(ThingNames(), ElementsAre()) << "import is off";

    system.PopulateResourceTable(true);
    EXPECT_THAT(ThingNames(), ElementsAre("lamp"));

    // A fresh system starts without the resources and the importer of the one before. Everything
    // is then set up as in the successful run, except that the importer declines to create
    // resources at start-up.
    MXResourceSystem_Impl& again = Start();
    again.SetImportTypeList({"testthing"});
    m_pSystem->RegisterImporter(new MXTestImporter("tga", false));
    m_pSystem->PopulateResourceTable(true);
    EXPECT_THAT(ThingNames(), ElementsAre()) << "the importer makes no resources at start-up";
}

TEST_F(ResourceSystemTest, FileTableKeysKeepTheRootAndLowerCaseTheRest)
{
    WriteFile("Data/Raw/TestThing/Barrel.rawTestThing");
    WriteFile("Data/import/common/things/lamp.tga");
    MXResourceSystem_Impl& system = Start();
    // The folder on disk is Raw/TestThing, but the listed keys are lower case and relative to the
    // data root.
    EXPECT_THAT(system.GetFileList(), UnorderedElementsAre("raw\\testthing\\barrel.rawtestthing",
                                                           "import\\common\\things\\lamp.tga"));
    // Case is mixed on purpose below the root; it is folded before the lookup, so the entry is
    // found.
    const std::string raw = DataRoot() + "RAW\\testthing\\BARREL.rawtestthing";
    uint64_t stamp = 0;
    EXPECT_TRUE(system.LookupFileStamp(stamp, raw.c_str()));
    EXPECT_GT(stamp, 0u);
    std::vector<std::string> names;
    std::vector<uint64_t> stamps;
    // Reads the stamp a second time, straight from the folder, so that the table's value is
    // checked against an independent source.
    MXFindFiles(DataRoot() + "Raw\\TestThing\\", names, "*.*", false, true, false, "", &stamps);
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamp, stamps[0]);

    // A failed lookup must leave the output alone, so 77 has to survive the call.
    uint64_t untouched = 77;
    EXPECT_FALSE(
        system.LookupFileStamp(untouched, (DataRoot() + "raw\\testthing\\none.rawtestthing").c_str()));
    EXPECT_EQ(untouched, 77u);
    // The root contains the capital D of Data, so lower-casing really changes it, and the
    // otherwise correct path must no longer match.
    std::string lowerRoot = DataRoot();
    MXStringToLower(lowerRoot);
    EXPECT_FALSE(system.LookupFileStamp(stamp, (lowerRoot + "raw\\testthing\\barrel.rawtestthing").c_str()))
        << "the root is a folder of its own case";
}

TEST_F(ResourceSystemTest, AFileTableScannedAsideIsTheOneScannedInPlace)
{
    WriteFile("Data/raw/TestThing/Barrel.rawTestThing");
    WriteFile("Data/raw/testthing/sub/Crate.rawtestthing");
    WriteFile("Data/import/common/things/lamp.tga");
    const std::string barrel = DataRoot() + "raw\\testthing\\barrel.rawtestthing";
    // A copy, not a reference: the next Start replaces the system that owns the list. The stamp is
    // read before that for the same reason.
    const std::vector<std::string> inPlace = Start().GetFileList();
    uint64_t inPlaceStamp = 0;
    ASSERT_TRUE(m_pSystem->LookupFileStamp(inPlaceStamp, barrel.c_str()));

    // First used by several threads at once: each gets the whole table.
    {
        MXResourceSystem_Impl& shared = Start("linux", "", "..\\project.xml", true);
        // Sized before any thread starts, so the elements do not move. Each thread writes to its
        // own element, and no lock is needed for the results.
        std::vector<std::vector<std::string>> seen(4);
        std::vector<std::thread> users;
        for (std::vector<std::string>& list : seen)
            users.emplace_back([&shared, &list] { list = shared.GetFileList(); });
        // Joining comes before reading the lists; it also has to precede the end of the block,
        // since destroying a joinable std::thread terminates the program.
        for (std::thread& user : users)
            user.join();
        for (const std::vector<std::string>& list : seen)
            EXPECT_EQ(list, inPlace);
    }
    // Gone before anything used its table: the scan is waited for, not left writing into freed memory.
    Start("linux", "", "..\\project.xml", true);
    // Created after the earlier systems have started, so that the count below is about the last
    // system only.
    MXTestLogInterface log;
    MXResourceSystem_Impl& system = Start("linux", "", "..\\project.xml", true);
    uint64_t stamp = 0;
    ASSERT_TRUE(system.LookupFileStamp(stamp, barrel.c_str()));
    EXPECT_EQ(stamp, inPlaceStamp);
    EXPECT_EQ(system.GetFileList(), inPlace);
    // Both the stamp lookup and the file list have used the table by now; the second use must not
    // report it again.
    EXPECT_EQ(log.Count(MX_LOG_INFO, "Finished creating file table"), 1) << "logged once, on first use";
    system.PopulateResourceTable(false);
    EXPECT_THAT(ThingNames(), UnorderedElementsAre("barrel", "sub\\crate"));
}

TEST_F(ResourceSystemTest, RawPartSavedToItsPathReloadsEqual)
{
    MXResourceSystem_Impl& system = Start();
    MXCountingGuard guard;
    system.SetAccessGuard(&guard);
    MXResource* crate = system.GetResourceByName(Thing(), "Crate", true);
    // Created through the type's reflected constructor, the counterpart of the Destroy by which
    // raw objects are released.
    auto* thing = static_cast<MXProjectData_Core_Raw_TestThing*>(
        MXProjectData_Core_Raw_TestThing::GetReflectedDataType()->GetObjectConstructor()->CreateZeroed());
    thing->m_ulValue = 1234;
    crate->BindRawData(thing, nullptr, false);
    // Set by hand so that the check after the save shows that a successful save clears the flag.
    crate->m_bDirty = 1;
    EXPECT_TRUE(system.SaveResource(crate));
    EXPECT_EQ(crate->m_bDirty, 0);
    // Only the raw part: the payload is not loaded, and no payload file exists to touch.
    const std::string path = DataRoot() + "raw\\testthing\\crate.rawTestThing";
    EXPECT_THAT(guard.m_astrPaths, ElementsAre(path));
    EXPECT_FALSE(
        std::filesystem::exists(m_Folder.Path() / m_strGame / "Data/raw/testthing/crate.payloadTestThing"));

    MXIOStream_File file;
    ASSERT_TRUE(file.Open(path.c_str(), MXIOStream::OPEN_READ));
    // A differently named resource receives the data, so nothing can be left over from the object
    // that was saved.
    MXResource* copy = system.GetResourceByName(Thing(), "copy", true);
    MXResourceLoadContext context{nullptr, RESOURCE_PART_RAW, 0, &file, Reflection(), 0};
    EXPECT_EQ(copy->OnLoadPhase(&context), PHASE_LOAD_COMPLETE);
    file.Close();
    auto* readBack = static_cast<MXProjectData_Core_Raw_TestThing*>(copy->GetCommonRawData());
    ASSERT_NE(readBack, nullptr);
    EXPECT_EQ(readBack->m_ulValue, 1234u);
    // Still the stored name and not "copy": loading the raw part alone does not write the new
    // owner's name into the object.
    EXPECT_EQ(readBack->m_strName, "Crate");

    // A raw save to a path of the caller's choice, folders made on the way.
    const std::string elsewhere = GameFolder() + "export\\deep\\crate.raw";
    EXPECT_TRUE(system.SaveResourceRaw(crate, elsewhere.c_str()));
    EXPECT_TRUE(std::filesystem::exists(m_Folder.Path() / m_strGame / "export/deep/crate.raw"));
}

TEST_F(ResourceSystemTest, SaveAllSavesDirtyOrEveryResourceAndStopsWhenCancelled)
{
    MXResourceSystem_Impl& system = Start();
    MXCountingGuard guard;
    system.SetAccessGuard(&guard);
    for (const char* name : {"a", "b", "c"})
        system.GetResourceByName(Thing(), name, true)
            ->BindRawData(MXProjectData_Core_Raw_TestThing::GetReflectedDataType()
                              ->GetObjectConstructor()
                              ->CreateZeroed(),
                          nullptr, false);
    // Only "b" is marked, so saving dirty resources writes one file. Forcing all then adds three
    // more, which makes the total 4.
    system.GetResourceByName(Thing(), "b", false)->m_bDirty = 1;
    EXPECT_TRUE(system.SaveAll(false, nullptr));
    EXPECT_EQ(guard.m_astrPaths.size(), 1u);
    EXPECT_TRUE(system.SaveAll(true, nullptr));
    EXPECT_EQ(guard.m_astrPaths.size(), 4u);

    MXCancellingProgress cancel;
    // Cancelling makes the call report false, and the path count stays at 4 because nothing more
    // was written.
    EXPECT_FALSE(system.SaveAll(true, &cancel));
    EXPECT_EQ(guard.m_astrPaths.size(), 4u);
    // Three calls to SaveAll, three entries: the guard surrounds a whole run, not each resource,
    // and it is left again even when the run is cancelled.
    EXPECT_EQ(guard.m_iEntered, 3);
    EXPECT_EQ(guard.m_iLeft, 3);
}

TEST_F(ResourceSystemTest, SaveToAnUnwritablePlaceFailsWithAWarning)
{
    MXTestLogInterface log;
    MXResourceSystem_Impl& system = Start();
    MXResource* crate = system.GetResourceByName(Thing(), "crate", true);
    crate->m_bDirty = 1;
    // A plain file stands where the path needs a folder, so creating "blocker\crate.raw" has to
    // fail.
    WriteFile("blocker", "a file where a folder must go");
    EXPECT_FALSE(system.SaveResourceRaw(crate, (GameFolder() + "blocker\\crate.raw").c_str()));
    EXPECT_EQ(log.Count("Failed to create raw resource '"), 1);
    // The flag stays set after a failure, so the unsaved change is not forgotten.
    EXPECT_EQ(crate->m_bDirty, 1);
}

TEST_F(ResourceSystemTest, BindersMatchThePlatformAndRenderApi)
{
    MXResourceSystem_Impl& system = Start("win", "dx11");
    MXResourceSystemTestBinder other;
    MXResourceSystemTestBinder any;
    // Neither of the first two bindings fits win with dx11: this one has the wrong platform, the
    // next the right platform but the wrong render API.
    system.BindResourceBinder(Thing(), system.FindPlatform("linux"), nullptr, &other);
    system.BindResourceBinder(Thing(), system.FindPlatform("win"), system.FindRenderApi("ogl"), &other);
    EXPECT_EQ(system.GetResourceBinder(Thing()), nullptr);
    // A null platform matches whichever is current, so only the render API has to agree.
    system.BindResourceBinder(Thing(), nullptr, system.FindRenderApi("dx11"), &any);
    EXPECT_EQ(system.GetResourceBinder(Thing()), &any);
    EXPECT_EQ(system.GetResourceBinder(Bad()), nullptr);

    // Merely a distinct address to compare; it is not used as a factory here.
    auto* factory = reinterpret_cast<MXRenderInterfaceFactory*>(&any);
    EXPECT_EQ(system.GetInterfaceFactory(), nullptr);
    system.BindInterfaceFactory(system.FindRenderApi("dx11"), factory);
    EXPECT_EQ(system.GetInterfaceFactory(), factory);
}

TEST_F(ResourceSystemTest, CookedFilesAreNeverReadyAndTheProbeIsClosed)
{
    WriteFile("Data/cooked/linux/testthing/crate.cookedtestthing");
    MXResourceSystem_Impl& system = Start();
    MXResource* crate = system.GetResourceByName(Thing(), "crate", true);
    // Counted after the system and the resource exist, so that only the checks in the loop can
    // change the number.
    const uint32_t before = CountOpenFiles();
    // Repeated so that a descriptor kept open by each call would show up as a difference of 50.
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(system.IsCookedResourceReady(crate));
    EXPECT_EQ(CountOpenFiles(), before);
}

TEST_F(ResourceSystemTest, BrokenContractsAreFatal)
{
    // The threadsafe style starts the test program afresh for each death check instead of carrying
    // on in a bare fork, which matters in a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct tCase
    {
        const char* m_szName;
        // A plain function pointer, so the lambdas cannot capture anything; they receive the
        // fixture as an argument instead.
        void (*m_fnRun)(ResourceSystemTest&);
        const char* m_szExpected;
    };
    // Each row breaks one rule. For example, index 2 is the first one past the two registered
    // types, and resource index 0 is already out of range while the type has no resources.
    const tCase cases[] = {
        {"platform in other case", [](ResourceSystemTest& t) { t.Start("WIN"); },
         "Failed to find specified platform 'WIN'"},
        {"type index", [](ResourceSystemTest& t) { t.Start().GetTypeByIndex(2); },
         "Invalid type index index '2'"},
        {"resource index", [](ResourceSystemTest& t) { t.Start().GetResourceByIndex(t.Thing(), 0); },
         "Invalid index '0' for resource type 'Testing_Thing'"},
        {"unregistered type",
         [](ResourceSystemTest& t)
         {
             t.Start();
             // A new system without the registrations of the old one.
             t.m_pSystem.reset();
             // The old system was reset first; assigning directly would construct the new one
             // while the old still existed.
             t.m_pSystem = std::make_unique<MXResourceSystem_Impl>("linux", "", "..\\project.xml");
             t.m_pSystem->GetResourceCount(t.Thing());
         },
         "Tried to get a group for an unregistered MXResourceDescriptor"},
        {"second interface factory",
         [](ResourceSystemTest& t)
         {
             MXRenderApiInfo* api = t.Start().FindRenderApi("ogl");
             // The first call is allowed and the second must be fatal, even with the same pointer.
             // The fixture's address serves only as a non-null value.
             t.m_pSystem->BindInterfaceFactory(api, reinterpret_cast<MXRenderInterfaceFactory*>(&t));
             t.m_pSystem->BindInterfaceFactory(api, reinterpret_cast<MXRenderInterfaceFactory*>(&t));
         },
         "Tried to bind an interface factory for render api 'ogl', but one was already bound"},
        {"cooked check without a resource",
         [](ResourceSystemTest& t) { t.Start().IsCookedResourceReady(nullptr); },
         "No resource passed for 'up to date' check"},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.m_szName);
        MX_EXPECT_FATAL(test.m_fnRun(*this), test.m_szExpected);
    }
}

// A plain TEST, because the fixture would provide the very file system whose absence is being
// tested.
TEST(ResourceSystemDeathTest, NeedsAFileSystem)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Brings up reflection beforehand, so that the missing file system is what the constructor
    // complains about.
    Reflection();
    MX_EXPECT_FATAL(
        MXResourceSystem_Impl("linux", "", "..\\project.xml"),
        "File system was not initialized - please make sure that the file system is properly initialized "
        "before using the resource backend");
}
