// The import pass (which sources are imported again, from which import folders, with what left loaded)
// and the cook step (which cooked files are written, when one counts as current, how failures show).
#include "FileManager/MXFileSystemManager.h"
#include "IO/MXIOStream.h"
#include "ResourceSystem/MXResourceBinder.h"
#include "ResourceSystem/MXResourceCooker.h"
#include "ResourceSystem/MXResourceCooker_Passthrough.h"
#include "ResourceSystem/MXResourceImporter.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "ResourceSystemFixture.h"
#include "ResourceTestSupport.h"
#include "TestLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace
{
using tThing = MXProjectData_Core_Raw_TestThing;
using tThingPayload = MXProjectData_Core_Raw_TestThing_Payload;

// "num" sources hold a number: it becomes the raw value, the text the payload.
class MXNumberImporter : public MXResourceImporter
{
public:
    MXResourceDescriptor* GetDescriptor() const override
    {
        return MXResourceDescriptor_Core_TestThing::GetInstance();
    }
    const char* GetSourceExtension() const override { return "num"; }
    // The import is logged before the text is parsed, so a source that fails still shows in
    // m_astrImported. The text "bad" answers null, which counts as a failed import. Otherwise "7"
    // gives m_ulValue 7 and a payload of the single byte '7'. std::stoul throws on text that does
    // not begin with a number, so a test source has to hold digits or exactly "bad". The raw
    // object and the payload are new objects handed to the caller.
    void* ConvertToRaw(void*& payload, MXResource* resource, MXIOStream* source, void*) override
    {
        std::string text(static_cast<std::size_t>(source->GetSize()), '\0');
        source->Read(text.data(), text.size());
        m_astrImported.push_back(resource->GetName() + "=" + text);
        if (text == "bad")
            return nullptr;
        auto* raw = new tThing;
        raw->m_ulValue = static_cast<uint32_t>(std::stoul(text));
        auto* data = new tThingPayload;
        data->m_aData.resize(text.size());
        std::copy(text.begin(), text.end(), data->m_aData.begin());
        payload = data;
        return raw;
    }
    void GetExtraStampFile(std::string& out) override { out = m_strExtraStampFile; }
    // With extras on, each import also makes "<name>_copy" and one loose object.
    void TakeCreatedObjects(std::vector<std::pair<void*, MXReflectedDataType*>>& out) override
    {
        // The object goes out together with its reflected type, so whoever takes it can destroy it
        // without knowing the class.
        if (m_bExtras)
            out.emplace_back(new tThingPayload, tThingPayload::GetReflectedDataType());
    }
    uint32_t GetExtraResourceCount() override { return m_bExtras ? 1 : 0; }
    void GetExtraResource(uint32_t, std::string& name, void*& raw, void*& payload) override
    {
        // Cuts the name out of the latest log entry: "alpha=1" gives "alpha", and so "alpha_copy".
        // This relies on ConvertToRaw having logged at least one import, since back() on an empty
        // vector is undefined.
        name = m_astrImported.back().substr(0, m_astrImported.back().find('=')) + "_copy";
        auto* thing = new tThing;
        // A value none of the sources contain, so a test can tell the extra resource from the
        // imported one.
        thing->m_ulValue = 99;
        raw = thing;
        payload = new tThingPayload;
    }

    // One "name=text" entry per call of ConvertToRaw, in call order, failed imports included.
    std::vector<std::string> m_astrImported;
    std::string m_strExtraStampFile;
    bool m_bExtras = false;
};

// Writes "value:<raw value>" for the render APIs it is given.
class MXValueCooker : public MXResourceCooker
{
public:
    // An empty list of render APIs means that all of them are supported, and a null descriptor
    // stands for the test thing's.
    explicit MXValueCooker(std::vector<std::string> renderApis = {},
                           MXResourceDescriptor* descriptor = nullptr)
        : m_astrRenderApis(std::move(renderApis)),
          m_pDescriptor(descriptor ? descriptor : MXResourceDescriptor_Core_TestThing::GetInstance())
    {
    }
    MXResourceDescriptor* GetDescriptor() const override { return m_pDescriptor; }
    // The attempt is logged before the outcome is decided, so failed cooks are counted too. A
    // nonzero m_iResult is returned without a byte written to the stream. On success the text is
    // "value:5" for a raw value of 5, and "value:0" when the resource has no raw data.
    int32_t CookData(MXIOStream* out, MXResource* resource, MXPlatformInfo* platform,
                     MXRenderApiInfo* renderApi) override
    {
        m_astrCooked.push_back(resource->GetName() + "/" + platform->m_strShortName + "/" +
                               renderApi->m_strShortName);
        if (m_iResult != 0)
            return m_iResult;
        auto* raw = static_cast<tThing*>(resource->GetCommonRawData());
        const std::string text = "value:" + std::to_string(raw ? raw->m_ulValue : 0u);
        out->Write(text.data(), text.size());
        return 0;
    }
    // The failure test looks for this text as the second line of the cook warning, so the two have
    // to change together.
    void GetLastError(std::string& out) override { out = "the cooker says no"; }
    bool SupportsRenderApi(MXRenderApiInfo* renderApi) override
    {
        return m_astrRenderApis.empty() || std::find(m_astrRenderApis.begin(), m_astrRenderApis.end(),
                                                     renderApi->m_strShortName) != m_astrRenderApis.end();
    }

    std::vector<std::string> m_astrRenderApis;
    MXResourceDescriptor* m_pDescriptor;
    std::vector<std::string> m_astrCooked;
    // What CookData answers. 0 is success; other values make it return before writing.
    int32_t m_iResult = 0;
};

// Gives the same answers in whatever phase it is called and keeps no state. With them the cooked
// part reaches the loaded state in the test that uses this binder.
class MXTestBinder : public MXResourceBinder
{
public:
    int32_t BindData(MXResource*, int32_t, void*, MXReflectedDataType*) override { return 4; }
    int32_t UnbindData(MXResource*, int32_t, void*, MXReflectedDataType*) override { return 3; }
};

// Sets a file's modification time relative to now; the file table takes the later of it and the change
// time, so pushing it forward makes a file newer than everything written before.
void SetAge(const std::string& osPath, int64_t secondsFromNow)
{
    // Access and modification time get the same value, in whole seconds, so the distance between
    // two files is exactly the difference of their offsets.
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = std::time(nullptr) + secondsFromNow;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    // ASSERT_EQ leaves this helper only. A failure is reported, but the calling test goes on with
    // the file's old time.
    ASSERT_EQ(utimensat(AT_FDCWD, osPath.c_str(), times, 0), 0) << osPath;
}

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison in the caller.
std::string ReadText(const std::string& osPath)
{
    std::ifstream file(osPath, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class ImportCookTest : public ResourceSystemTest
{
public:
    // A start as the game's start-up makes it: scan, then import what the listed types' sources say.
    MXResourceSystem_Impl& StartAndImport(bool unloadAfterImport = true, const char* platform = "linux")
    {
        // The importer and the type list have to be in place before the import pass. Each call
        // makes a new importer, so m_pImporter's log covers the latest start alone and pointers
        // kept from an earlier start must not be used again. The list is given in capitals
        // although the short name is not, since the match ignores case.
        MXResourceSystem_Impl& system = Start(platform);
        m_pImporter = new MXNumberImporter;
        m_pImporter->m_strExtraStampFile = m_strExtraStampFile;
        system.RegisterImporter(m_pImporter);
        system.SetImportTypeList({"TESTTHING"});
        system.PopulateResourceTable(true);
        system.ImportListedTypes(unloadAfterImport);
        return system;
    }
    // The relative path is joined to m_strGame as plain text, so the separator between them has to
    // be part of m_strGame.
    std::string GameFile(const std::string& relative) { return m_Folder / (m_strGame + relative); }
    bool Exists(const std::string& relative) { return std::filesystem::exists(GameFile(relative)); }
    // The last argument says whether an unknown name is created. With false the answer for such a
    // name is null.
    MXResource* Resource(const char* name) { return m_pSystem->GetResourceByName(Thing(), name, false); }

    MXNumberImporter* m_pImporter = nullptr; // owned by the system
    std::string m_strExtraStampFile;
};
} // namespace

TEST_F(ImportCookTest, ANewSourceIsImportedAtStartAndThenCountsAsCurrent)
{
    // The file name has a capital letter, yet the log and the raw files below use "alpha":
    // resource names are kept in lower case.
    WriteFile("Data/import/common/things/Alpha.num", "7");
    WriteFile("Data/import/common/things/broken.num", "bad");
    MXTestLog log;
    MXResourceSystem_Impl& system = StartAndImport();
    EXPECT_EQ(log.Count("is missing or empty"), 0) << "a first import has no raw file to read";
    // The match ignores order, so the test does not depend on the order in which the two files are
    // found.
    EXPECT_THAT(m_pImporter->m_astrImported, UnorderedElementsAre("alpha=7", "broken=bad"));
    ASSERT_TRUE(Exists("Data/raw/testthing/alpha.rawTestThing"));
    ASSERT_TRUE(Exists("Data/raw/testthing/alpha.payloadTestThing"));
    EXPECT_FALSE(Exists("Data/raw/testthing/broken.rawTestThing")) << "a failed import saves nothing";
    MXResource* alpha = Resource("alpha");
    EXPECT_EQ(alpha->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_UNLOADED) << "unloaded after import";
    EXPECT_EQ(alpha->GetPartState(RESOURCE_PART_PAYLOAD), RESOURCE_STATE_UNLOADED);

    // The three flags stand for raw, cooked and payload, in that order.
    system.RequestResourceLoad(alpha, true, false, true);
    // Update answers true while work is left, so the loop ends when the load has succeeded or
    // failed.
    while (system.Update())
    {
    }
    ASSERT_NE(alpha->GetCommonRawData(), nullptr);
    EXPECT_EQ(static_cast<tThing*>(alpha->GetCommonRawData())->m_ulValue, 7u);

    // The next start finds the raw and payload files newer than the source.
    SetAge(GameFile("Data/raw/testthing/alpha.rawTestThing"), 100);
    SetAge(GameFile("Data/raw/testthing/alpha.payloadTestThing"), 100);
    StartAndImport();
    // The failed source has no raw file that could count as current, so it is tried again on each
    // start, while alpha is left alone.
    EXPECT_THAT(m_pImporter->m_astrImported, ElementsAre("broken=bad"));

    // A missing payload file makes the resource out of date again.
    std::filesystem::remove(GameFile("Data/raw/testthing/alpha.payloadTestThing"));
    StartAndImport();
    // The raw file of alpha is still newer than its source, but a resource with a payload needs
    // both files to be current.
    EXPECT_THAT(m_pImporter->m_astrImported, UnorderedElementsAre("alpha=7", "broken=bad"));
}

TEST_F(ImportCookTest, TheRebuildMarkerForcesReimportWhileItIsNewer)
{
    WriteFile("Data/import/common/things/alpha.num", "1");
    WriteFile("Data/import/common/things/beta.num", "2");
    StartAndImport();
    for (const char* file :
         {"alpha.rawTestThing", "alpha.payloadTestThing", "beta.rawTestThing", "beta.payloadTestThing"})
        SetAge(GameFile(std::string("Data/raw/testthing/") + file), 100);
    StartAndImport();
    EXPECT_THAT(m_pImporter->m_astrImported, ElementsAre());

    WriteFile("Data/raw/testthing/force_rebuild.txt");
    // The ages form a ladder so that each step clearly beats the one before: raw files at 100, the
    // marker at 200, raw files at 300, and the stamp file at 400 seconds ahead. Narrower gaps
    // could be blurred by the time the test itself takes.
    SetAge(GameFile("Data/raw/testthing/force_rebuild.txt"), 200);
    StartAndImport();
    EXPECT_THAT(m_pImporter->m_astrImported, UnorderedElementsAre("alpha=1", "beta=2"));

    std::filesystem::remove(GameFile("Data/raw/testthing/force_rebuild.txt"));
    for (const char* file :
         {"alpha.rawTestThing", "alpha.payloadTestThing", "beta.rawTestThing", "beta.payloadTestThing"})
        SetAge(GameFile(std::string("Data/raw/testthing/") + file), 300);
    StartAndImport();
    EXPECT_THAT(m_pImporter->m_astrImported, ElementsAre());

    // An importer's own stamp file counts like the marker.
    m_strExtraStampFile = "palette.dat";
    // The importer gives a bare file name, which is looked up in the type's raw folder beside the
    // marker.
    WriteFile("Data/raw/testthing/palette.dat");
    SetAge(GameFile("Data/raw/testthing/palette.dat"), 400);
    StartAndImport();
    EXPECT_THAT(m_pImporter->m_astrImported, UnorderedElementsAre("alpha=1", "beta=2"));
}

TEST_F(ImportCookTest, CommonAndPlatformSourcesAreImportedInTurnUnderTheirOwnKeys)
{
    WriteFile("Data/import/common/things/alpha.num", "1");
    WriteFile("Data/import/linux/things/alpha.num", "2");
    WriteFile("Data/import/win/things/alpha.num", "3");
    // The system starts for linux, but the win source is imported as well: the pass is not limited
    // to the platform the game runs on. Nothing is unloaded, so the table can be inspected below.
    MXResourceSystem_Impl& system = StartAndImport(false);
    // Order matters here, so ElementsAre is used. The values show it: 1 is common, 3 is win and 2
    // is linux.
    EXPECT_THAT(m_pImporter->m_astrImported, ElementsAre("alpha=1", "alpha=3", "alpha=2"))
        << "the empty platform first, then the platforms in their order";
    MXResource* alpha = Resource("alpha");
    ASSERT_EQ(alpha->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_LOADED) << "kept without unload";
    std::map<std::string, uint32_t> values;
    // An entry without a key is the common one. The others carry their platform as the key, so one
    // resource holds three raw objects side by side.
    for (MXResource::tDataEntry* entry : alpha->GetRawDataTable()->m_apData)
        values[entry->m_pKey ? entry->m_pKey->m_strShortName : "common"] =
            static_cast<tThing*>(entry->m_pData)->m_ulValue;
    EXPECT_EQ(values, (std::map<std::string, uint32_t>{{"common", 1}, {"linux", 2}, {"win", 3}}));

    // A forced import of a current resource replaces its raw objects (the old ones are freed: ASan).
    m_pImporter->m_astrImported.clear();
    system.EnsureImported(alpha, true, false);
    // All three sources of the resource are imported again, although none has changed.
    EXPECT_EQ(m_pImporter->m_astrImported.size(), 3u);
}

TEST_F(ImportCookTest, ThePassSkipsUnlistedTypesAndTypesWithoutImporters)
{
    WriteFile("Data/import/common/things/alpha.num", "1");
    MXResourceSystem_Impl& system = Start();
    auto* importer = new MXNumberImporter;
    system.RegisterImporter(importer);
    system.SetImportTypeList({"TESTTHING"});
    system.PopulateResourceTable(true);
    // This replaces the list given before the scan. "TESTTHIN" lacks one letter of the short name,
    // and "bad" names a type with no importer, so the pass has nothing to import.
    system.SetImportTypeList({"TESTTHIN", "bad"});
    system.ImportListedTypes(true);
    EXPECT_THAT(importer->m_astrImported, ElementsAre()) << "a prefix of the short name is no match";
    system.SetImportTypeList({"testThing"});
    system.ImportListedTypes(true);
    // The source was left out of date by the first pass, so the second one finds it as soon as the
    // list matches, whatever the case of its letters.
    EXPECT_THAT(importer->m_astrImported, ElementsAre("alpha=1"));
}

TEST_F(ImportCookTest, AnOglCookedFileIsWrittenAndReusedWhileCurrent)
{
    WriteFile("Data/import/common/things/alpha.num", "5");
    MXResourceSystem_Impl& system = StartAndImport();
    auto* cooker = new MXValueCooker;
    system.RegisterCooker(cooker);
    MXResource* alpha = Resource("alpha");

    // With cooking off the answer is still success, so callers need not ask whether cooking is on.
    EXPECT_TRUE(system.EnsureCooked(alpha, false)) << "cooking is off";
    EXPECT_THAT(cooker->m_astrCooked, ElementsAre());

    system.SetCookingEnabled(true);
    // The file name ends in the render API's short name, joined without a separator:
    // "cookedTestThing" and "ogl".
    const std::string cooked = GameFile("Data/cooked/linux/testthing/alpha.cookedTestThingogl");
    EXPECT_TRUE(system.EnsureCooked(alpha, false));
    EXPECT_THAT(cooker->m_astrCooked, ElementsAre("alpha/linux/ogl"));
    EXPECT_EQ(ReadText(cooked), "value:5");
    EXPECT_EQ(alpha->GetPartState(RESOURCE_PART_PAYLOAD), RESOURCE_STATE_UNLOADED)
        << "the payload loaded for cooking is let go on the main thread";

    const std::string raw = GameFile("Data/raw/testthing/alpha.rawTestThing");
    struct tCase
    {
        int64_t m_iCookedAgeAgainstRaw;
        bool m_bForce;
        bool m_bCooks;
    };
    // Each row is the cooked file's age against the raw file's, the force flag and whether a cook
    // is expected. Equal times (0) and a newer cooked file (5) count as current, one second older
    // (-1) does not, and force cooks even at equal times.
    const tCase cases[] = {{0, false, false}, {5, false, false}, {-1, false, true}, {0, true, true}};
    for (const tCase& c : cases)
    {
        // Log and both times are set anew for each row, because a cook in an earlier row has
        // rewritten the cooked file and so changed its time.
        cooker->m_astrCooked.clear();
        SetAge(raw, -100);
        SetAge(cooked, -100 + c.m_iCookedAgeAgainstRaw);
        EXPECT_TRUE(system.EnsureCooked(alpha, c.m_bForce));
        EXPECT_EQ(cooker->m_astrCooked.size(), c.m_bCooks ? 1u : 0u)
            << "cooked file " << c.m_iCookedAgeAgainstRaw << " s against the raw file, force " << c.m_bForce;
    }

    // A cooked load makes the cooked file current first, then reads it.
    cooker->m_astrCooked.clear();
    // The raw file is now newer than the cooked one, so the load below has a reason to cook.
    SetAge(raw, 50);
    // The system keeps a plain pointer to the binder, and a static object stays valid after the
    // test body has returned.
    static MXTestBinder s_Binder; // binders are not owned by the system
    system.BindResourceBinder(Thing(), nullptr, nullptr, &s_Binder);
    system.RequestResourceLoad(alpha, true, true, false);
    while (system.Update())
    {
    }
    EXPECT_THAT(cooker->m_astrCooked, ElementsAre("alpha/linux/ogl"));
    EXPECT_EQ(alpha->GetPartState(RESOURCE_PART_COOKED), RESOURCE_STATE_LOADED);
}

TEST_F(ImportCookTest, TheMinimumStampIsReadOnceAndOutdatesOlderCookedFiles)
{
    WriteFile("Data/import/common/things/alpha.num", "5");
    WriteFile("Data/raw/testthing/minstamp.cooking");
    // The marker lies 1000 seconds ahead, so even a file cooked a moment ago is older than it.
    SetAge(GameFile("Data/raw/testthing/minstamp.cooking"), 1000);
    MXResourceSystem_Impl& system = StartAndImport();
    auto* cooker = new MXValueCooker;
    system.RegisterCooker(cooker);
    system.SetCookingEnabled(true);
    MXResource* alpha = Resource("alpha");
    // The first call writes the cooked file, and the second finds it older than the marker and
    // cooks again. That is why two entries are expected without force.
    EXPECT_TRUE(system.EnsureCooked(alpha, false));
    EXPECT_TRUE(system.EnsureCooked(alpha, false));
    EXPECT_EQ(cooker->m_astrCooked.size(), 2u) << "every cooked file is older than the marker";

    // Looked up once per run: a marker moved back now changes nothing until the next start.
    SetAge(GameFile("Data/raw/testthing/minstamp.cooking"), -1000);
    // The marker file is old by now, but the stamp read earlier still applies, so a third cook
    // follows.
    EXPECT_TRUE(system.EnsureCooked(alpha, false));
    EXPECT_EQ(cooker->m_astrCooked.size(), 3u);

    // In order of age the files are now the marker (-1000), raw and payload (-500) and the cooked
    // file (-400). The cooked file is newer than everything it is measured against.
    SetAge(GameFile("Data/raw/testthing/alpha.rawTestThing"), -500);
    SetAge(GameFile("Data/raw/testthing/alpha.payloadTestThing"), -500);
    SetAge(GameFile("Data/cooked/linux/testthing/alpha.cookedTestThingogl"), -400);
    StartAndImport();
    // The raw files were moved 500 seconds back, behind their source, and still count as current:
    // the file table also looks at the change time, which setting the age has just renewed.
    EXPECT_THAT(m_pImporter->m_astrImported, ElementsAre());
    auto* next = new MXValueCooker;
    // The start above reads the minimum stamp afresh. It also needs its own cooker, as cookers are
    // registered per system.
    m_pSystem->RegisterCooker(next);
    m_pSystem->SetCookingEnabled(true);
    EXPECT_TRUE(m_pSystem->EnsureCooked(Resource("alpha"), false));
    EXPECT_THAT(next->m_astrCooked, ElementsAre());
}

TEST_F(ImportCookTest, RenderApisDecideTheCookedFiles)
{
    WriteFile("Data/import/common/things/alpha.num", "5");
    // A raw file for the second test type, whose short name "bad" gives both the folder and the
    // end of the file name.
    WriteFile("Data/raw/bad/plain.rawbad");
    struct tCase
    {
        std::vector<std::string> m_astrSupported;
        std::vector<std::string> m_astrCooked;
    };
    // Windows has the APIs dx11 and ogl here. The cooker's list narrows them: {"dx11"} leaves one
    // cook, and {"gnm"} matches neither, so nothing is cooked and the call still succeeds.
    const tCase cases[] = {{{"dx11", "ogl"}, {"alpha/win/dx11", "alpha/win/ogl"}},
                           {{"dx11"}, {"alpha/win/dx11"}},
                           {{"gnm"}, {}}};
    for (const tCase& c : cases)
    {
        // The cooked files of the previous row would count as current and hide the cooks expected
        // in this one.
        std::filesystem::remove_all(GameFile("Data/cooked"));
        MXResourceSystem_Impl& system = StartAndImport(true, "win");
        system.SetCookingEnabled(true);
        auto* cooker = new MXValueCooker(c.m_astrSupported);
        system.RegisterCooker(cooker);
        EXPECT_TRUE(system.EnsureCooked(Resource("alpha"), false));
        EXPECT_EQ(cooker->m_astrCooked, c.m_astrCooked);
        // Each file has to exist exactly when its API is in the cooker's list, so a file written
        // for an unsupported API fails the test as well.
        for (const char* api : {"dx11", "ogl"})
            EXPECT_EQ(Exists(std::string("Data/cooked/win/testthing/alpha.cookedTestThing") + api),
                      std::find(c.m_astrSupported.begin(), c.m_astrSupported.end(), api) !=
                          c.m_astrSupported.end())
                << api;
    }

    // A type without per-API cooked data gets one file for the platform.
    auto* once = new MXValueCooker({"dx11", "ogl"}, Bad());
    m_pSystem->RegisterCooker(once);
    MXResource* plain = m_pSystem->GetResourceByName(Bad(), "plain", true);
    EXPECT_TRUE(m_pSystem->EnsureCooked(plain, false));
    // The cooker supports both APIs, yet it is called once, with the first of them, and the file
    // name carries no API.
    EXPECT_THAT(once->m_astrCooked, ElementsAre("plain/win/dx11"));
    EXPECT_TRUE(Exists("Data/cooked/win/bad/plain.cookedbad"));
}

TEST_F(ImportCookTest, FailedCooksAnswerFalseAndWarnOnlyForRealFailures)
{
    WriteFile("Data/import/common/things/alpha.num", "5");
    MXResourceSystem_Impl& system = StartAndImport();
    system.SetCookingEnabled(true);
    auto* cooker = new MXValueCooker;
    system.RegisterCooker(cooker);
    MXResource* alpha = Resource("alpha");
    struct tCase
    {
        int32_t m_iResult;
        int m_iWarnings;
    };
    // Results 2 and 3 fail quietly, while 1 and -4 fail with a warning. EnsureCooked answers false
    // for all four, so a caller cannot tell them apart by its result.
    for (const tCase& c : {tCase{2, 0}, tCase{3, 0}, tCase{1, 1}, tCase{-4, 1}})
    {
        // A new log for each case keeps the warnings of the earlier cases out of the count.
        MXTestLog log;
        cooker->m_iResult = c.m_iResult;
        EXPECT_FALSE(system.EnsureCooked(alpha, true)) << c.m_iResult;
        EXPECT_EQ(log.Count("Failed to cook resource 'alpha' (Linux/OpenGL)\nthe cooker says no"),
                  c.m_iWarnings)
            << c.m_iResult;
        // The cooker answered an error before writing, and no empty file may be left behind, since
        // a later check could take it for a current one.
        EXPECT_FALSE(Exists("Data/cooked/linux/testthing/alpha.cookedTestThingogl"));
    }

    // A cooked folder that cannot be made: a warning, no success.
    cooker->m_iResult = 0;
    // A plain file takes the name of the platform folder. The cooker itself now succeeds, so the
    // failure can come only from writing its result.
    WriteFile("Data/cooked/linux", "a file where the folder belongs");
    MXTestLog log;
    EXPECT_FALSE(system.EnsureCooked(alpha, true));
    EXPECT_EQ(log.Count("Failed to write cooked file"), 1);
}

TEST_F(ImportCookTest, ARescanImportCooksAgainAtOnce)
{
    WriteFile("Data/import/common/things/alpha.num", "5");
    MXResourceSystem_Impl& system = Start();
    auto* importer = new MXNumberImporter;
    system.RegisterImporter(importer);
    auto* cooker = new MXValueCooker;
    system.RegisterCooker(cooker);
    // Cooker and switch are set before the import, because this test never calls EnsureCooked: the
    // import pass itself has to cook what it has just imported.
    system.SetCookingEnabled(true);
    system.SetImportTypeList({"testthing"});
    system.PopulateResourceTable(true);
    system.ImportListedTypes(false);
    EXPECT_THAT(cooker->m_astrCooked, ElementsAre("alpha/linux/ogl"));
    EXPECT_EQ(ReadText(GameFile("Data/cooked/linux/testthing/alpha.cookedTestThingogl")), "value:5");
}

TEST_F(ImportCookTest, ThePassThroughCookerWritesTheArchiveOfTheRawObject)
{
    WriteFile("Data/import/common/things/alpha.num", "9");
    MXResourceSystem_Impl& system = StartAndImport();
    system.SetCookingEnabled(true);
    system.RegisterCooker(new MXResourceCooker_Passthrough(Thing()));
    EXPECT_TRUE(system.EnsureCooked(Resource("alpha"), false));

    MXFileSystemInterface* files = MXFileSystemInterface::GetInstance();
    // The system's own path form is used here, the data root with backslashes, instead of the disk
    // path that GameFile gives.
    MXRefPtr<MXIOStream> stream =
        files->OpenFile((DataRoot() + "cooked\\linux\\testthing\\alpha.cookedTestThingogl").c_str(),
                        MXFileSystemInterface::FLAG_ALL);
    ASSERT_TRUE(stream);
    MXReflectedDataType* type = tThing::GetReflectedDataType();
    // The file is read back as an archive of the raw type. A cooked file holds the bare object,
    // not the table that a raw file holds.
    auto* thing = static_cast<tThing*>(Reflection()->Deserialize(stream.get(), &type, true, false, true));
    stream->Close();
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->m_ulValue, 9u);
    // Deserialize created the object through its reflected type, so it is destroyed the same way.
    type->GetObjectConstructor()->Destroy(thing);
}

TEST_F(ImportCookTest, RegisteringForAnUnregisteredTypeIsFatal)
{
    MXResourceSystem_Impl& system = Start();
    // A separate object from the one GetInstance returns, and one that no test registers with a
    // system.
    static MXResourceDescriptor_Core_BadlyTagged s_Unregistered;
    MXValueCooker cooker({}, &s_Unregistered);
    MX_EXPECT_FATAL(system.RegisterCooker(&cooker),
                    "Failed to find cooking resource group for resource 'Testing_Bad");
}

TEST_F(ImportCookTest, SaveAndCookAllCooksEveryResourceOfTypesWithCookers)
{
    WriteFile("Data/import/common/things/alpha.num", "1");
    WriteFile("Data/import/common/things/beta.num", "2");
    MXResourceSystem_Impl& system = StartAndImport();
    system.SetCookingEnabled(true);
    auto* cooker = new MXValueCooker;
    system.RegisterCooker(cooker);
    // No progress object is needed; null is accepted.
    EXPECT_TRUE(system.SaveAndCookAll(false, nullptr));
    EXPECT_THAT(cooker->m_astrCooked, UnorderedElementsAre("alpha/linux/ogl", "beta/linux/ogl"));

    // Says it is cancelled from the first time it is asked, so the run has to stop before the
    // first resource and answer false.
    struct tCancelling : MXResourceProgress
    {
        bool IsCancelled() override { return true; }
        void ReportProgress(float, const char*) override {}
    } cancelling;
    cooker->m_astrCooked.clear();
    EXPECT_FALSE(system.SaveAndCookAll(true, &cancelling));
    EXPECT_THAT(cooker->m_astrCooked, ElementsAre());
}

TEST_F(ImportCookTest, ExtraResourcesAreSavedAndLetGoAndCreatedObjectsFreed)
{
    WriteFile("Data/import/common/things/alpha.num", "1");
    MXResourceSystem_Impl& system = Start();
    auto* importer = new MXNumberImporter;
    // Set before the import, since the importer is asked for extras during the pass.
    importer->m_bExtras = true;
    system.RegisterImporter(importer);
    system.SetImportTypeList({"testthing"});
    system.PopulateResourceTable(true);
    // Leak checking shows the created object is destroyed with unload after import.
    system.ImportListedTypes(true);
    MXResource* copy = Resource("alpha_copy");
    ASSERT_NE(copy, nullptr);
    // Both files exist although there is no "alpha_copy" source: extras are saved like imported
    // resources.
    EXPECT_TRUE(Exists("Data/raw/testthing/alpha_copy.rawTestThing"));
    EXPECT_TRUE(Exists("Data/raw/testthing/alpha_copy.payloadTestThing"));
    EXPECT_EQ(copy->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_UNLOADED);
    EXPECT_EQ(copy->GetPartState(RESOURCE_PART_PAYLOAD), RESOURCE_STATE_UNLOADED);
    // The part is unloaded, so the value 99 checked below has to come from the saved file and not
    // from the object the importer made.
    system.RequestResourceLoad(copy, true, false, false);
    while (system.Update())
    {
    }
    ASSERT_NE(copy->GetCommonRawData(), nullptr);
    EXPECT_EQ(static_cast<tThing*>(copy->GetCommonRawData())->m_ulValue, 99u);
}

TEST_F(ImportCookTest, StartUpImportsNewSourcesAndCooksWhenAsked)
{
    WriteFile("Data/import/common/things/alpha.num", "1");
    // Importer and cooker are registered before Initialize, because Initialize runs the import and
    // the cooking. The cooker is returned since each start makes a new one, and the log of the
    // previous one must not be read again.
    auto startUp = [this]
    {
        MXResourceSystem_Impl& system = Start();
        m_pImporter = new MXNumberImporter;
        system.RegisterImporter(m_pImporter);
        auto* cooker = new MXValueCooker;
        system.RegisterCooker(cooker);
        MXResourceInitOptions options;
        options.m_bImport = 1;
        options.m_bCook = 1;
        options.m_astrImportTypeList = {"testthing"};
        system.Initialize(options);
        return cooker;
    };
    MXValueCooker* cooker = startUp();
    EXPECT_THAT(m_pImporter->m_astrImported, ElementsAre("alpha=1"));
    EXPECT_THAT(cooker->m_astrCooked, ElementsAre("alpha/linux/ogl"));
    EXPECT_EQ(ReadText(GameFile("Data/cooked/linux/testthing/alpha.cookedTestThingogl")), "value:1");

    // The next start finds everything current, then a new source appears.
    SetAge(GameFile("Data/raw/testthing/alpha.rawTestThing"), 100);
    SetAge(GameFile("Data/raw/testthing/alpha.payloadTestThing"), 100);
    // Cooked at 200 and raw at 100 seconds ahead keep the chain in order, source, raw, cooked, so
    // neither step has work.
    SetAge(GameFile("Data/cooked/linux/testthing/alpha.cookedTestThingogl"), 200);
    cooker = startUp();
    EXPECT_THAT(m_pImporter->m_astrImported, ElementsAre());
    EXPECT_THAT(cooker->m_astrCooked, ElementsAre());

    WriteFile("Data/import/common/things/gamma.num", "3");
    cooker = startUp();
    EXPECT_THAT(m_pImporter->m_astrImported, ElementsAre("gamma=3"));
    // Alpha is still current, so the new source causes exactly one import and one cook.
    EXPECT_THAT(cooker->m_astrCooked, ElementsAre("gamma/linux/ogl"));
}

// A source changed since the last start is imported again at start-up: the raw data the start loads is the
// new one, not the old one from the raw-data cache, and the start after it finds everything current.
TEST_F(ImportCookTest, ASourceImportedAgainAtStartUpLoadsItsNewDataAndTheNextStartSettles)
{
    WriteFile("Data/import/common/things/alpha.num", "1");
    auto startUp = [this]
    {
        MXResourceSystem_Impl& system = Start();
        m_pImporter = new MXNumberImporter;
        system.RegisterImporter(m_pImporter);
        MXResourceInitOptions options;
        options.m_bImport = 1;
        options.m_bLoadRawAndCritical = 1;
        options.m_astrImportTypeList = {"testthing"};
        system.Initialize(options);
        auto* raw = static_cast<tThing*>(Resource("alpha")->GetCommonRawData());
        // 0xDEAD stands for "no raw data", which makes a failed load distinct from the values 1
        // and 2 that the sources give.
        return raw ? raw->m_ulValue : 0xDEADu;
    };
    EXPECT_EQ(startUp(), 1u);
    WriteFile("Data/import/common/things/alpha.num", "2");
    EXPECT_EQ(startUp(), 2u);
    EXPECT_THAT(m_pImporter->m_astrImported, ElementsAre("alpha=2"));

    // Created just before the third start, so it sees the messages of that start only.
    MXTestLogInterface log;
    EXPECT_EQ(startUp(), 2u);
    EXPECT_THAT(m_pImporter->m_astrImported, ElementsAre());
    EXPECT_EQ(log.Count(0, "Cache File Write Count"), 0) << "settled on the start after the import";
}

// A new folder: the first start imports and writes the cache, the second uses it as it is.
TEST_F(ImportCookTest, AFreshFolderSettlesOnItsSecondStart)
{
    WriteFile("Data/import/common/things/alpha.num", "5");
    // Both starts run the same code on the same folder. The first has to import and write the
    // cache once, and the second may do neither, yet both end with the value 5 loaded.
    for (int start = 1; start <= 2; ++start)
    {
        SCOPED_TRACE(start);
        MXTestLogInterface log;
        MXResourceSystem_Impl& system = Start();
        m_pImporter = new MXNumberImporter;
        system.RegisterImporter(m_pImporter);
        MXResourceInitOptions options;
        options.m_bImport = 1;
        options.m_bLoadRawAndCritical = 1;
        options.m_astrImportTypeList = {"testthing"};
        system.Initialize(options);
        EXPECT_EQ(m_pImporter->m_astrImported.size(), start == 1 ? 1u : 0u);
        EXPECT_EQ(log.Count(0, "Cache File Write Count"), start == 1 ? 1 : 0);
        EXPECT_EQ(static_cast<tThing*>(Resource("alpha")->GetCommonRawData())->m_ulValue, 5u);
    }
}
