// The data builder as the build runs it (the executable on a sources folder and a game folder), and the
// engine started on what it wrote.
#include "Animation/MXAnimationData.h"
#include "FileManager/MXFileSystemInterface.h"
#include "Framework/MXPluginInitContext.h"
#include "MXBootstrap.h"
#include "Particles/MXProjectData_Core_ParticleSystem.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "gamestates/MXGameStatePreview.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs the data builder as a child process on small source folders written for each test, then
// checks its exit code, its two output streams and the files it leaves in the game folder. Some
// tests go on to start the engine inside the test process on that same folder and look resources
// up by name. Control mostly runs from WriteSources through RunBuilder to StartEngine, and later
// steps edit or delete a source and build again into the same folder, so the order within a test
// matters. Scratch folders keep the tests' files apart, but the engine's singletons and the
// working folder belong to the whole process.
extern char** environ;

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace
{
struct tBuildRun
{
    // Stays -1 when the builder could not be started and is set to -1 when a signal ended it, so a
    // crash cannot pass for one of the codes the tests expect: 0, 1 or 2.
    int m_iExitCode = -1;
    std::string m_strOutput;
    std::string m_strErrors;
};

// Reads in binary mode, so line ends and zero bytes come back unchanged and two files can be
// compared byte for byte. A file that cannot be opened gives an empty string, the same as an empty
// file; where that difference matters, check that the file exists first.
std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Starts the executable with exactly the given arguments, waits for it to end and collects what it
// wrote. The arguments are taken by value because posix_spawn wants pointers to writable
// characters, and these copies stay alive until the child has been started.
tBuildRun RunBuilderWith(const tScratchFolder& scratch, std::vector<std::string> arguments)
{
    // The streams go to files instead of pipes: the parent can simply wait for the child and read
    // afterwards, and a long output cannot block the child on a full pipe. Each run truncates both
    // files, so a second run in the same scratch folder does not see the first one's text.
    const std::string output = scratch / "build.out";
    const std::string errors = scratch / "build.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::string program = MX_DATABUILD_EXECUTABLE;
    // By convention the first entry is the program itself; posix_spawn finds the end of the list
    // by the null pointer appended last. An empty argument list therefore gives two entries, the
    // program and the null.
    std::vector<char*> argv{program.data()};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    tBuildRun run;
    pid_t pid = -1;
    // posix_spawn takes the path as it stands, without a search through PATH. Passing environ
    // hands the child the test's current environment, which is how a FONTCONFIG_FILE set by a test
    // reaches the builder.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        // The status word from waitpid is not the exit code itself: WEXITSTATUS has a meaning only
        // if WIFEXITED says the child ended by itself.
        run.m_iExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read after the wait, when the child has written everything it is going to write.
    run.m_strOutput = ReadFile(output);
    run.m_strErrors = ReadFile(errors);
    return run;
}

// The order is the one of the usage line: sources folder first, game folder second.
tBuildRun RunBuilder(const tScratchFolder& scratch, const fs::path& sources, const fs::path& game)
{
    return RunBuilderWith(scratch, {sources.string(), game.string()});
}

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a builder started on the next line can read it. Old contents are replaced, which lets
    // a test edit a source by writing it again.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Moves a file's time a little into the future: the edit is newer than anything built before it, however
// coarse the file system's clock.
void Touch(const fs::path& path)
{
    fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(2));
}

// Text of a library with one state called "probe", the name ProbeState looks up. The world name is
// pasted into an attribute without escaping, so it has to be a plain name: GameStates("north")
// gives m_pWorldDesc="north".
std::string GameStates(const char* world)
{
    return std::string(R"(<MXProjectData_Core_GameStateLibrary>
    <m_apStates>
        <MXProjectData_Core_GameState m_strName="probe">
            <m_pData><MXGameStatePreview m_pWorldDesc=")") +
           world + R"("/></m_pData>
        </MXProjectData_Core_GameState>
    </m_apStates>
</MXProjectData_Core_GameStateLibrary>
)";
}

// A small sources folder: the project file, one import source and two objects.
void WriteSources(const fs::path& sources)
{
    WriteFile(sources / "project.xml", "<project><codelib name=\"MXCodeLib_Engine\"/></project>\n");
    // The contents come from the real sources, but under the name keys, so the resource to look
    // for is "input keys".
    WriteFile(sources / "import/common/input/keys.xml",
              ReadFile(fs::path(MX_SOURCES_DIR) / "import/common/input/default.xml"));
    // The two objects are the base of the counts in the summary line: a first build reports 2
    // built, and a test that adds one object or procedural source expects 3 in total. A further
    // object here would shift those numbers.
    WriteFile(sources / "objects/actorworld/north.xml", "<MXProjectData_Core_Raw_ActorWorld/>\n");
    WriteFile(sources / "objects/gamestatelibrary/states.xml", GameStates("north"));
}

// The raw files the builder lists as its own, with their times (the engine's imports write raw files too).
std::map<std::string, fs::file_time_type> RawFileTimes(const fs::path& game)
{
    std::map<std::string, fs::file_time_type> times;
    std::istringstream list(ReadFile(game / "databuild.list"));
    std::string line;
    // Finding the prefix at position 0 keeps the lines that start with "file raw/" and passes over
    // the resource lines. Dropping the five characters of "file " turns "file
    // raw/mesh/box.rawmesh" into the path "raw/mesh/box.rawmesh" below the data folder. A listed
    // file that does not exist makes last_write_time throw, which fails the test.
    while (std::getline(list, line))
        if (line.rfind("file raw/", 0) == 0)
            times[line.substr(5)] = fs::last_write_time(game / "data" / line.substr(5));
    return times;
}

// The engine on the game folder as the program starts it; `check` sees it after the start-up phases.
template <typename F> void StartEngine(const fs::path& data, F check)
{
    // The working folder changes for the whole process and is not set back here. Should this fail,
    // the assertion leaves StartEngine alone and the calling test carries on, with the failure
    // recorded.
    ASSERT_EQ(chdir(data.c_str()), 0);
    // The file system takes its data folder from the working folder when it is made: a start-up earlier in
    // the process made it on another game folder.
    if (MXFileSystemInterface* files = MXFileSystemInterface::GetInstance())
        files->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, data.c_str());
    // Reflection lives as long as the process, while StartEngine runs several times in it, so the
    // one-time set-up is skipped when an earlier start has done it. It has to come before the
    // context, which carries the instance to the resource system.
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    MXPluginInitContext context;
    context.m_pReflection = MXReflectionInterface::GetInstance();
    MXResourceSystem_Impl* resources = CreateResourceSystem(context);
    InitializeResources(resources);
    // A failed ASSERT inside a lambda returns from that lambda alone, so the delete below still
    // runs and the next start gets a new resource system. What a lambda wants to know about the
    // resources it has to check before it returns.
    check(*resources);
    delete resources;
}

// Gives null both when the state is missing and when it has no data, so one null check in the
// caller covers the two. The cast does not check the type; it relies on GameStates putting an
// MXGameStatePreview into m_pData.
const MXGameStatePreview* ProbeState()
{
    const MXProjectData_Core_GameState* definition = MXProjectData_Core_GameState::FindByName("probe");
    return definition ? static_cast<const MXGameStatePreview*>(definition->m_pData) : nullptr;
}

// Textures are not imported by the program and nothing is cooked there: the builder does both, and a
// removed source takes every file made from it along.
TEST(DataBuilderTest, ImportsAndCooksWhatTheProgramDoesNotAndRemovesItWithItsSource)
{
    tScratchFolder scratch;
    const fs::path sources = scratch.Path() / "sources";
    const fs::path game = scratch.Path() / "game";
    WriteSources(sources);
    WriteFile(sources / "import/common/texture/stone.dds",
              ReadFile(fs::path(MX_SOURCES_DIR) / "import/common/texture/checker.dds"));
    // Two bytes are no complete bitmap. That they arrive unchanged shows that a file below res is
    // copied as it is.
    WriteFile(sources / "res/splash.bmp", "BM");

    tBuildRun first = RunBuilder(scratch, sources, game);
    ASSERT_EQ(first.m_iExitCode, 0) << first.m_strErrors;
    EXPECT_THAT(first.m_strErrors, testing::Not(HasSubstr("no resource type imports")));
    // The newline belongs to the expected text: it ties the match to the end of the line, so a
    // resource called "stone2" would not satisfy it.
    EXPECT_THAT(ReadFile(game / "databuild.list"), HasSubstr("resource texture stone\n"));
    EXPECT_EQ(ReadFile(game / "data/res/splash.bmp"), "BM");
    // One source gives three files: the raw record, its payload and the cooked part for the
    // platform. The same list is used after the removal, so what was seen to exist is exactly what
    // has to be gone.
    const fs::path made[] = {game / "data/raw/texture/stone.rawtexture",
                             game / "data/raw/texture/stone.payloadtexture",
                             game / "data/cooked/linux/texture/stone.cookedtextureogl"};
    for (const fs::path& file : made)
        EXPECT_TRUE(fs::is_regular_file(file)) << file;

    fs::remove(sources / "import/common/texture/stone.dds");
    tBuildRun removed = RunBuilder(scratch, sources, game);
    ASSERT_EQ(removed.m_iExitCode, 0) << removed.m_strErrors;
    for (const fs::path& file : made)
        EXPECT_FALSE(fs::exists(file)) << file;
}

// A source its importer refuses fails the build naming the file and the reason; no cooked record is made
// for the resource it would have been. In a folder built before, with the source deleted, the next build
// succeeds and its copy in the game folder is gone.
TEST(DataBuilderTest, ARefusedImportSourceFailsTheBuildNamingFileAndReason)
{
    const struct
    {
        const char* m_szFile;
        // Contents of the broken source. In the texture case the magic word is right but 40 filler
        // bytes follow, where the header of a DDS file takes 124.
        std::string m_strBytes;
        const char* m_szReason;
    } cases[] = {
        {"import/common/texture/bad.dds", "DDS " + std::string(40, '\x7F'), "refused by its importer"},
        {"import/common/audiosamples/bad.wav", "RIFF\x04\0\0\0WAVE", "is not a WAVE file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szFile);
        tScratchFolder scratch;
        const fs::path sources = scratch.Path() / "sources";
        const fs::path game = scratch.Path() / "game";
        WriteSources(sources);
        // A complete build comes first, so that the failure happens in a folder that already holds
        // good results and the last step can show that this folder recovers.
        ASSERT_EQ(RunBuilder(scratch, sources, game).m_iExitCode, 0);
        WriteFile(sources / c.m_szFile, c.m_strBytes);
        const tBuildRun run = RunBuilder(scratch, sources, game);
        EXPECT_EQ(run.m_iExitCode, 1);
        // The path named is the copy below the game's data folder, not the file in the sources
        // folder: importers work on the copy. Errors in objects and procedural sources name the
        // source itself.
        EXPECT_THAT(run.m_strErrors,
                    HasSubstr("databuild: error: " + (game / "data" / c.m_szFile).string() + ": "));
        EXPECT_THAT(run.m_strErrors, HasSubstr(c.m_szReason));
        // The comma makes this the summary line, as in "2 built, 0 up to date". A progress line
        // such as "databuild: built raw/..." has no comma after the word, so it does not trip the
        // check.
        EXPECT_THAT(run.m_strOutput, testing::Not(HasSubstr("built, ")));
        EXPECT_FALSE(fs::exists(game / "data/cooked/linux/texture/bad.cookedtextureogl"));

        // The failed build may have left its copy of the bad file in the game folder. With the
        // source gone, the next build has to clear the copy away, or it would be imported and
        // refused again.
        fs::remove(sources / c.m_szFile);
        const tBuildRun next = RunBuilder(scratch, sources, game);
        EXPECT_EQ(next.m_iExitCode, 0) << next.m_strErrors;
        EXPECT_FALSE(fs::exists(game / "data" / c.m_szFile));
    }
}

// A wrong number of arguments has its own exit code, 2, apart from the 1 of a build that failed on
// a source. Standard output must stay empty, so not even the first step may be announced.
TEST(DataBuilderTest, AWrongCommandLineGetsTheUsageLineAlone)
{
    tScratchFolder scratch;
    // None, one and three arguments: too few and too many around the two that are right. The
    // folders named need not exist, as the count alone decides.
    const std::vector<std::string> commandLines[] = {{}, {"sources"}, {"a", "b", "c"}};
    for (const std::vector<std::string>& arguments : commandLines)
    {
        const tBuildRun run = RunBuilderWith(scratch, arguments);
        EXPECT_EQ(run.m_iExitCode, 2);
        EXPECT_EQ(run.m_strOutput, "");
        EXPECT_EQ(run.m_strErrors, "usage: mxdatabuild <sources folder> <game folder>\n");
    }
}

// Takes one game folder through its life: first build, build with nothing changed, one edited
// source, two removed sources. Every stage compares with what the stage before left on disk, so
// the stages cannot be reordered or run alone.
TEST(DataBuilderTest, BuildsTheGameFolderAndRebuildsOnlyAChangedSource)
{
    tScratchFolder scratch;
    const fs::path sources = scratch.Path() / "sources";
    const fs::path game = scratch.Path() / "game";
    WriteSources(sources);

    tBuildRun first = RunBuilder(scratch, sources, game);
    ASSERT_EQ(first.m_iExitCode, 0) << first.m_strErrors;
    // The two are the objects north and states. The project file and the import source are copied
    // and do not count.
    EXPECT_THAT(first.m_strOutput, HasSubstr("databuild: 2 built, 0 up to date"));
    // It says what it does, step by step, and nothing else: no list of the engine's types.
    EXPECT_THAT(first.m_strOutput, HasSubstr("databuild: step 1/6: the project file and the import sources\n"
                                             "databuild: step 2/6: objects\n"
                                             "databuild: built raw/actorworld/north.rawactorworld\n"));
    EXPECT_THAT(first.m_strOutput, HasSubstr("databuild: step 6/6: importing and cooking\n"));
    // Beyond the lines looked for above, each line of the output must start with the builder's own
    // prefix. Output from the engine code the builder runs would show up here.
    std::istringstream lines(first.m_strOutput);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind("databuild: ", 0), 0u) << line;
    EXPECT_EQ(ReadFile(game / "project.xml"), ReadFile(sources / "project.xml"));
    for (const char* folder : {"import", "raw", "cooked", "tmp"})
        EXPECT_TRUE(fs::is_directory(game / "data" / folder)) << folder;
    EXPECT_EQ(ReadFile(game / "data/import/common/input/keys.xml"),
              ReadFile(sources / "import/common/input/keys.xml"));
    const std::map<std::string, fs::file_time_type> built = RawFileTimes(game);
    // The map sorts by path, which is why the order can be spelled out. Exactly these two may be
    // listed as raw files: the one the engine imports from keys.xml is left out, although keys is
    // listed as a resource below.
    ASSERT_THAT(built, testing::ElementsAre(testing::Key("raw/actorworld/north.rawactorworld"),
                                            testing::Key("raw/gamestatelibrary/states.rawgamestatelibrary")));
    const std::string list = ReadFile(game / "databuild.list");
    EXPECT_THAT(list, HasSubstr("resource input keys\n"));
    EXPECT_THAT(list, HasSubstr("resource actorworld north\n"));
    EXPECT_THAT(list, HasSubstr("resource gamestatelibrary states\n"));

    // The engine imports, loads and caches the folder; the definition refers to the world by name.
    StartEngine(game / "data",
                [](MXResourceSystem_Impl&)
                {
                    const MXGameStatePreview* state = ProbeState();
                    ASSERT_NE(state, nullptr);
                    EXPECT_EQ(state->m_pWorldDesc, MXProjectData_Core_Raw_ActorWorld::FindByName("north"));
                });
    const fs::path cache = game / "data/tmp/rawcache.dat";
    ASSERT_TRUE(fs::exists(cache));
    // Kept for the comparison after the edit: the second start has to replace these contents, not
    // just find the file there.
    const std::string cacheBefore = ReadFile(cache);

    tBuildRun again = RunBuilder(scratch, sources, game);
    ASSERT_EQ(again.m_iExitCode, 0) << again.m_strErrors;
    EXPECT_THAT(again.m_strOutput, HasSubstr("databuild: 0 built, 2 up to date"));
    // Compares the paths and the times together, so a file written again shows up even if its
    // bytes are the same, and so does one added or lost.
    EXPECT_EQ(RawFileTimes(game), built) << "nothing is written again";

    // One edited source: only its resource is written, and the next start sees the new data.
    WriteFile(sources / "objects/gamestatelibrary/states.xml", GameStates("south"));
    Touch(sources / "objects/gamestatelibrary/states.xml");
    // The builder compares against what the earlier runs made, so the edit has to be visibly
    // newer: without the Touch, a write within the same clock tick could pass for unchanged.
    tBuildRun edited = RunBuilder(scratch, sources, game);
    ASSERT_EQ(edited.m_iExitCode, 0) << edited.m_strErrors;
    EXPECT_THAT(edited.m_strOutput,
                HasSubstr("databuild: built raw/gamestatelibrary/states.rawgamestatelibrary\n"));
    EXPECT_THAT(edited.m_strOutput, HasSubstr("databuild: 1 built, 1 up to date"));
    const std::map<std::string, fs::file_time_type> rebuilt = RawFileTimes(game);
    // The world was not edited, so its raw file must keep the very same time; a later one would
    // mean that it had been written again.
    EXPECT_EQ(rebuilt.at("raw/actorworld/north.rawactorworld"),
              built.at("raw/actorworld/north.rawactorworld"));
    EXPECT_GT(rebuilt.at("raw/gamestatelibrary/states.rawgamestatelibrary"),
              built.at("raw/gamestatelibrary/states.rawgamestatelibrary"));

    StartEngine(game / "data",
                [](MXResourceSystem_Impl&)
                {
                    const MXGameStatePreview* state = ProbeState();
                    ASSERT_NE(state, nullptr);
                    ASSERT_NE(state->m_pWorldDesc, nullptr);
                    // No source makes a world called south, yet the reference is expected to be an
                    // object of that name. So the name is what tells the new data from the old,
                    // which said north.
                    EXPECT_EQ(state->m_pWorldDesc->m_strName, "south") << "the raw cache served stale data";
                });
    EXPECT_NE(ReadFile(cache), cacheBefore) << "the raw cache was not written again";

    // A removed source takes its files along, and the raw file the engine imported from it.
    ASSERT_TRUE(fs::exists(game / "data/raw/input/keys.rawinput"));
    fs::remove(sources / "objects/actorworld/north.xml");
    fs::remove(sources / "import/common/input/keys.xml");
    tBuildRun removed = RunBuilder(scratch, sources, game);
    ASSERT_EQ(removed.m_iExitCode, 0) << removed.m_strErrors;
    EXPECT_FALSE(fs::exists(game / "data/raw/actorworld/north.rawactorworld"));
    EXPECT_FALSE(fs::exists(game / "data/import/common/input/keys.xml"));
    EXPECT_FALSE(fs::exists(game / "data/raw/input/keys.rawinput"));
    // The states still have their source and no longer refer to north, so the removal must leave
    // them alone.
    EXPECT_TRUE(fs::exists(game / "data/raw/gamestatelibrary/states.rawgamestatelibrary"));
    EXPECT_THAT(ReadFile(game / "databuild.list"), testing::Not(HasSubstr("north")));
    EXPECT_THAT(ReadFile(game / "databuild.list"), testing::Not(HasSubstr("keys")));
}

// A shader's include is no resource of its own: a change to it alone cooks the shaders again, and only that.
TEST(DataBuilderTest, AChangedShaderIncludeAloneCooksTheShaderAgain)
{
    tScratchFolder scratch;
    const fs::path sources = scratch.Path() / "sources";
    const fs::path game = scratch.Path() / "game";
    WriteSources(sources);
    // One include holds both entry points, and the colour is the part that changes. The values
    // used, 0.375 and 0.625, are 3/8 and 5/8: exact in binary, so they can be found again as the
    // same digits in the cooked text.
    const auto include = [](const char* red)
    {
        return std::string("float4 vs_main(float3 p : POSITION) : SV_Position { return float4(p, 1.0); }\n"
                           "float4 ps_main() : SV_Target { return float4(") +
               red + ", 0.0, 0.0, 1.0); }\n";
    };
    WriteFile(sources / "import/common/shader/probe.hlsl", include("0.375"));
    // The code sits in an attribute with single quotes because the include line needs double ones.
    // The line end is written as a character reference, since XML turns a plain line break in an
    // attribute into a blank, and the directive has to end its line.
    WriteFile(sources / "objects/shader/probe.xml", R"(<MXProjectData_Core_Raw_Shader><m_apShaders>
    <MXCompiledShaderPass_Ref m_strName="Probe"><m_apStages>
        <MXProjectData_Core_Raw_Shader_Stage m_eType="VERTEX_SHADER" m_strCode='#include "probe.hlsl"&#10;'/>
        <MXProjectData_Core_Raw_Shader_Stage m_eType="PIXEL_SHADER" m_strCode='#include "probe.hlsl"&#10;'/>
    </m_apStages></MXCompiledShaderPass_Ref>
</m_apShaders></MXProjectData_Core_Raw_Shader>
)");
    const fs::path cooked = game / "data/cooked/linux/shader/probe.cookedshaderogl";

    tBuildRun first = RunBuilder(scratch, sources, game);
    ASSERT_EQ(first.m_iExitCode, 0) << first.m_strErrors;
    // Shows that the value can be found in the cooked file at all; the search after the edit,
    // which expects it to be gone, would mean nothing otherwise.
    ASSERT_NE(ReadFile(cooked).find("0.375"), std::string::npos);
    const fs::file_time_type cookedFirst = fs::last_write_time(cooked);

    // A build with nothing changed in between. It makes sure that the cooking seen later comes
    // from the edited include and not from cooking the shader at every run.
    tBuildRun unchanged = RunBuilder(scratch, sources, game);
    ASSERT_EQ(unchanged.m_iExitCode, 0) << unchanged.m_strErrors;
    EXPECT_EQ(fs::last_write_time(cooked), cookedFirst) << "cooked again with nothing changed";

    WriteFile(sources / "import/common/shader/probe.hlsl", include("0.625"));
    Touch(sources / "import/common/shader/probe.hlsl");
    tBuildRun edited = RunBuilder(scratch, sources, game);
    ASSERT_EQ(edited.m_iExitCode, 0) << edited.m_strErrors;
    // The three are the two base objects and the shader's own object file. None of them changed,
    // so the summary reports nothing built even though the shader is cooked again: the count does
    // not cover cooking.
    EXPECT_THAT(edited.m_strOutput, HasSubstr("databuild: 0 built, 3 up to date"));
    const std::string recooked = ReadFile(cooked);
    EXPECT_NE(recooked.find("0.625"), std::string::npos) << "the cooked shader keeps the old include";
    EXPECT_EQ(recooked.find("0.375"), std::string::npos) << "the cooked shader keeps the old include";
}

// A mesh made in code: raw and payload files, the cooked part for the render API, and the engine loads it.
TEST(DataBuilderTest, ProceduralMeshIsBuiltWithItsPayloadAndCookedPart)
{
    tScratchFolder scratch;
    const fs::path sources = scratch.Path() / "sources";
    const fs::path game = scratch.Path() / "game";
    WriteSources(sources);
    // The source has a capital letter and the files and the resource do not: Box.xml becomes box.
    // The half size of 10 comes back below as the upper bound of the box.
    WriteFile(sources / "procedural/mesh/Box.xml", "<cube halfsize=\"10\"/>\n");

    tBuildRun first = RunBuilder(scratch, sources, game);
    ASSERT_EQ(first.m_iExitCode, 0) << first.m_strErrors;
    EXPECT_THAT(first.m_strOutput, HasSubstr("databuild: built raw/mesh/box.rawmesh\n"));
    EXPECT_TRUE(fs::is_regular_file(game / "data/raw/mesh/box.payloadmesh"));
    EXPECT_TRUE(fs::is_regular_file(game / "data/cooked/linux/mesh/box.cookedmeshogl"));
    EXPECT_THAT(ReadFile(game / "databuild.list"), HasSubstr("resource mesh box\n"));
    tBuildRun again = RunBuilder(scratch, sources, game);
    // Two base objects and this mesh make three. The raw file and its payload come from one source
    // and count once.
    EXPECT_THAT(again.m_strOutput, HasSubstr("databuild: 0 built, 3 up to date"));

    StartEngine(game / "data",
                [](MXResourceSystem_Impl& resources)
                {
                    // Looks the mesh up by its type and its name. The raw record with its
                    // sub-meshes and bounds is read here before any load has been requested.
                    MXResource* box = resources.GetResourceByName(
                        MXResourceDescriptor_Core_Mesh::GetInstance(), "box", false);
                    ASSERT_NE(box, nullptr);
                    auto* raw = static_cast<MXProjectData_Core_Raw_Mesh*>(box->GetCommonRawData());
                    ASSERT_NE(raw, nullptr);
                    ASSERT_EQ(raw->m_aSubMesh.size(), 1u);
                    // A cube has 6 faces of 2 triangles each: 12 triangles with 3 indices make 36.
                    EXPECT_EQ(raw->m_aSubMesh[0].m_ulIndexCount, 36u);
                    EXPECT_EQ(raw->m_boundingBox.m_vMax.z, 10.0f);
                    // The payload is looked at after the load has been asked for and Update has
                    // been called until it returns false; the empty loop body is intended, as all
                    // the work is in the call.
                    resources.RequestResourceLoad(box, false, false, true);
                    while (resources.Update())
                    {
                    }
                    ASSERT_NE(raw->GetPayload(), nullptr);
                    // The corners are not shared between faces: 6 faces with 4 corners each give
                    // 24 vertices, not 8. The tangent stream has one entry for each of them.
                    EXPECT_EQ(raw->GetPayload()->GetVertexCount(), 24u);
                    EXPECT_EQ(raw->GetPayload()->m_aTangentStream.size(), 24u);
                });

    // Its source removed, the mesh's files go too.
    fs::remove(sources / "procedural/mesh/Box.xml");
    ASSERT_EQ(RunBuilder(scratch, sources, game).m_iExitCode, 0);
    EXPECT_FALSE(fs::exists(game / "data/raw/mesh/box.rawmesh"));
    EXPECT_FALSE(fs::exists(game / "data/raw/mesh/box.payloadmesh"));
}

// Follows one animation source through both files it yields, the engine's start, a build with
// nothing to do and the removal. The raw file alone would not do, since the frames are in the
// payload.
TEST(DataBuilderTest, AProceduralSourceBecomesARawFileAndAPayloadThatTheEngineLoads)
{
    tScratchFolder scratch;
    const fs::path sources = scratch.Path() / "sources";
    const fs::path game = scratch.Path() / "game";
    WriteSources(sources);
    // The numbers are picked to be found again: 2 bones in the skeleton, and 1 second at 10 frames
    // a second gives the 10 key frames checked below.
    WriteFile(sources / "procedural/animclip/Wave.xml",
              "<SwayingChain skeleton=\"wave_chain\" bones=\"2\" boneLength=\"5\" seconds=\"1\" "
              "framerate=\"10\" degrees=\"45\"/>\n");

    tBuildRun first = RunBuilder(scratch, sources, game);
    ASSERT_EQ(first.m_iExitCode, 0) << first.m_strErrors;
    EXPECT_THAT(first.m_strOutput, HasSubstr("databuild: built raw/animclip/wave.rawanimclip\n"));
    EXPECT_THAT(first.m_strOutput, HasSubstr("databuild: built raw/animclip/wave.payloadanimclip\n"));
    const std::string list = ReadFile(game / "databuild.list");
    EXPECT_THAT(list, HasSubstr("file raw/animclip/wave.rawanimclip\n"));
    EXPECT_THAT(list, HasSubstr("file raw/animclip/wave.payloadanimclip\n"));
    EXPECT_THAT(list, HasSubstr("resource animclip wave\n"));

    // The start-up loads the clip with the skeleton it carries, and its frames.
    StartEngine(game / "data",
                [](MXResourceSystem_Impl&)
                {
                    const auto* clip = MXProjectData_Core_Raw_AnimationClip::FindByName("wave");
                    ASSERT_NE(clip, nullptr);
                    ASSERT_NE(clip->m_pSkeleton, nullptr);
                    EXPECT_EQ(clip->m_pSkeleton->m_strName, "wave_chain");
                    EXPECT_EQ(clip->m_pSkeleton->m_apBones.size(), 2u);
                    ASSERT_NE(clip->m_pPayloadData, nullptr);
                    EXPECT_EQ(clip->m_pPayloadData->m_aKeysFrame.size(), 10u);
                });

    tBuildRun again = RunBuilder(scratch, sources, game);
    ASSERT_EQ(again.m_iExitCode, 0) << again.m_strErrors;
    // The clip wrote two files but has one source, so with the two base objects the count is 3 and
    // not 4.
    EXPECT_THAT(again.m_strOutput, HasSubstr("databuild: 0 built, 3 up to date"));
    // The list must come out the same, byte for byte, when nothing changed; the clip's two files
    // have to stay in it although this run did not write them.
    EXPECT_EQ(ReadFile(game / "databuild.list"), list);

    fs::remove(sources / "procedural/animclip/Wave.xml");
    tBuildRun removed = RunBuilder(scratch, sources, game);
    ASSERT_EQ(removed.m_iExitCode, 0) << removed.m_strErrors;
    EXPECT_FALSE(fs::exists(game / "data/raw/animclip/wave.rawanimclip"));
    EXPECT_FALSE(fs::exists(game / "data/raw/animclip/wave.payloadanimclip"));
}

// The object file and the import source both end up as raw/particle/puff.rawparticle. When the
// object goes, its raw file is due for removal in the same build in which the import claims that
// path, so the clean-up must not take the file the import needs.
TEST(DataBuilderTest, AResourceThatMovesFromAnObjectFileToAnImportSourceKeepsItsRawFile)
{
    tScratchFolder scratch;
    const fs::path sources = scratch.Path() / "sources";
    const fs::path game = scratch.Path() / "game";
    WriteSources(sources);
    // This first version has an effect without layers, so it can be told from the imported one by
    // its contents.
    WriteFile(sources / "objects/particle/puff.xml",
              "<MXProjectData_Core_Raw_ParticleSystem><m_pEffect><MXProjectData_Core_Raw_ParticleData/>"
              "</m_pEffect></MXProjectData_Core_Raw_ParticleSystem>\n");
    ASSERT_EQ(RunBuilder(scratch, sources, game).m_iExitCode, 0);
    ASSERT_TRUE(fs::exists(game / "data/raw/particle/puff.rawparticle"));

    fs::remove(sources / "objects/particle/puff.xml");
    WriteFile(sources / "import/common/particle/puff.xml",
              "<root><particlelayer><description name=\"imported\"/></particlelayer></root>\n");
    tBuildRun moved = RunBuilder(scratch, sources, game);
    ASSERT_EQ(moved.m_iExitCode, 0) << moved.m_strErrors;
    EXPECT_TRUE(fs::exists(game / "data/raw/particle/puff.rawparticle")) << "the import's file is not stale";
    StartEngine(game / "data",
                [](MXResourceSystem_Impl&)
                {
                    const auto* puff = MXProjectData_Core_Raw_ParticleSystem::FindByName("puff");
                    ASSERT_NE(puff, nullptr);
                    // The object version had no layer. One layer, and with the name from the
                    // import source, shows that the raw file holds the imported data and is not
                    // the old one left lying there.
                    ASSERT_EQ(puff->m_pEffect->m_apLayers.size(), 1u);
                    EXPECT_EQ(puff->m_pEffect->m_apLayers[0]->m_strName, "imported");
                });
}

// One procedural source becomes two import sources, the font description and the texture with its
// glyphs, and both have to be imported in the same build. The family must be installed on the
// machine that runs the test.
TEST(DataBuilderTest, ASystemFontIsDrawnIntoABitmapFontAndItsPage)
{
    tScratchFolder scratch;
    const fs::path sources = scratch.Path() / "sources";
    const fs::path game = scratch.Path() / "game";
    WriteSources(sources);
    WriteFile(sources / "procedural/font/Labels.xml",
              "<bitmapfont family=\"DejaVu Sans Mono\" pixels=\"12\"/>\n");

    tBuildRun first = RunBuilder(scratch, sources, game);
    ASSERT_EQ(first.m_iExitCode, 0) << first.m_strErrors;
    const std::string page = ReadFile(game / "data/import/common/texture/labels_page.dds");
    // A DDS file starts with 4 bytes of magic word and 124 of header, 128 together. More than that
    // means there is pixel data behind them.
    ASSERT_GT(page.size(), 128u);
    EXPECT_EQ(page.substr(0, 4), "DDS ");
    // The description names its page by file name, so the name written here and the name of the
    // texture file have to agree.
    EXPECT_THAT(ReadFile(game / "data/import/common/font/labels.fnt"), HasSubstr("file=\"labels_page.dds\""));
    const std::string list = ReadFile(game / "databuild.list");
    EXPECT_THAT(list, HasSubstr("resource font labels\n"));
    EXPECT_THAT(list, HasSubstr("resource texture labels_page\n"));
    EXPECT_THAT(RunBuilder(scratch, sources, game).m_strOutput, HasSubstr("databuild: 0 built"));

    StartEngine(game / "data",
                [](MXResourceSystem_Impl&)
                {
                    const MXProjectData_Core_Font* font = MXProjectData_Core_Font::FindByName("labels");
                    ASSERT_NE(font, nullptr);
                    EXPECT_GE(font->m_ulFontSize, 12u);
                    // The table is indexed by character code. 'W' stands for a drawn glyph: it
                    // needs a size, an advance and a texture rectangle that is not empty or turned
                    // round.
                    const auto& glyph = font->m_apCharacters['W'];
                    EXPECT_GT(glyph.m_vSize.x, 0.0f);
                    EXPECT_GT(glyph.m_slAdvanceX, 0);
                    EXPECT_LT(glyph.m_vUV.m_vMin.x, glyph.m_vUV.m_vMax.x);
                    EXPECT_GT(font->m_apCharacters[' '].m_slAdvanceX, 0) << "a blank moves the pen";
                    // Code 200 has an entry like the others, but no glyph was drawn for it, and
                    // its size of zero says so.
                    EXPECT_EQ(font->m_apCharacters[200].m_vSize.x, 0.0f);
                    EXPECT_NE(MXProjectData_Core_Raw_Texture::FindByName("labels_page"), nullptr);
                });

    // The same source with a size below the allowed 6 to 64. The game folder holds a good font
    // from the first build, and the builder still has to refuse instead of keeping quiet about it.
    WriteFile(sources / "procedural/font/Labels.xml",
              "<bitmapfont family=\"DejaVu Sans Mono\" pixels=\"2\"/>\n");
    tBuildRun refused = RunBuilder(scratch, sources, game);
    EXPECT_NE(refused.m_iExitCode, 0);
    EXPECT_THAT(refused.m_strErrors, HasSubstr("pixels must be 6 to 64"));
}

// Runs one broken source at a time in a fresh folder and expects the message to lead to the place:
// the path in the sources folder, the line and what is wrong there. The cases cover object files
// and procedural sources.
TEST(DataBuilderTest, ABadSourceStopsTheBuilderNamingFileLineAndMember)
{
    struct tCase
    {
        const char* m_szFile;
        const char* m_szText;
        // Starts with the path relative to the sources folder, followed by the line number and the
        // message, because the test puts the sources folder in front of it.
        const char* m_szError;
    };
    const tCase cases[] = {
        {"objects/gamestatelibrary/states.xml",
         "<MXProjectData_Core_GameStateLibrary>\n<m_apStates>\n<MXProjectData_Core_GameStat/>\n</"
         "m_apStates>\n"
         "</MXProjectData_Core_GameStateLibrary>\n",
         "objects/gamestatelibrary/states.xml:3: unknown type 'MXProjectData_Core_GameStat'"},
        {"objects/gamestatelibrary/states.xml",
         "<MXProjectData_Core_GameStateLibrary>\n<m_apStates>\n<MXProjectData_Core_GameState\n "
         "m_strNam=\"x\"/>\n"
         "</m_apStates>\n</MXProjectData_Core_GameStateLibrary>\n",
         "objects/gamestatelibrary/states.xml:4: unknown member 'm_strNam' of type "
         "'MXProjectData_Core_GameState'"},
        {"objects/gamestatelibrary/states.xml",
         "<MXProjectData_Core_GameStateLibrary>\n<m_apStates>\n<MXProjectData_Core_GameState "
         "m_XRefGUID=\"1\"/>\n"
         "</m_apStates>\n</MXProjectData_Core_GameStateLibrary>\n",
         "objects/gamestatelibrary/states.xml:3: member 'm_XRefGUID' has the malformed value '1'"},
        {"objects/actorworld/north.xml", "<MXProjectData_Core_GameStateLibrary/>\n",
         "objects/actorworld/north.xml:1: element 'MXProjectData_Core_GameStateLibrary' must be an object of "
         "type "
         "'MXProjectData_Core_Raw_ActorWorld'"},
        {"objects/no_such_type/thing.xml", "<x/>\n",
         "objects/no_such_type/thing.xml:1: no resource type has the short name"},
        {"procedural/animclip/thing.xml", "<SwayingChain skeleton=\"s\"/>\n",
         "procedural/animclip/thing.xml:1: the attribute 'bones' is missing"},
        {"procedural/mesh/box.xml", "<cube halfsize=\"-1\"/>\n",
         "procedural/mesh/box.xml:1: 'halfsize' must be a decimal number above 0"},
        {"procedural/mesh/box.xml", "<torus radius=\"1\"/>\n",
         "procedural/mesh/box.xml:1: no generator is called 'torus'"},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szFile);
        tScratchFolder scratch;
        const fs::path sources = scratch.Path() / "sources";
        // Writes a good base first. Some cases then replace one of its files and others add one,
        // so the broken source is the one thing wrong.
        WriteSources(sources);
        WriteFile(sources / c.m_szFile, c.m_szText);
        const tBuildRun run = RunBuilder(scratch, sources, scratch.Path() / "game");
        EXPECT_EQ(run.m_iExitCode, 1);
        // The path operator merely joins the two with a slash here, which gives the folder
        // followed by the expected message, for example "<sources>/objects/actorworld/north.xml:1:
        // ...".
        EXPECT_THAT(run.m_strErrors, HasSubstr("databuild: error: " + (sources / c.m_szError).string()));
        EXPECT_FALSE(fs::exists(scratch.Path() / "game/databuild.list")) << "a failed build lists nothing";
    }
}
} // namespace

// A texture made in code, in a folder below its type's: the resource is named with the folder, the DDS
// image is cooked, and the engine finds the texture by that name.
TEST(DataBuilderTest, AProceduralTextureInASubFolderIsNamedWithItAndCooked)
{
    tScratchFolder scratch;
    const fs::path sources = scratch.Path() / "sources";
    const fs::path game = scratch.Path() / "game";
    WriteSources(sources);
    WriteFile(sources / "procedural/texture/particles/Dot.xml",
              "<dds pattern=\"disc\" size=\"8\" colour=\"255,255,255,255\"/>\n");

    tBuildRun first = RunBuilder(scratch, sources, game);
    ASSERT_EQ(first.m_iExitCode, 0) << first.m_strErrors;
    EXPECT_THAT(ReadFile(game / "databuild.list"), HasSubstr("resource texture particles\\dot\n"));
    EXPECT_TRUE(fs::is_regular_file(game / "data/raw/texture/particles/dot.rawtexture"));
    EXPECT_TRUE(fs::is_regular_file(game / "data/raw/texture/particles/dot.payloadtexture"));
    StartEngine(game / "data",
                [](MXResourceSystem_Impl&)
                {
                    // Resource names part folders with a backslash, while the files on disk lie in
                    // real folders with a slash. The doubled sign is the escape of the literal:
                    // the name has one.
                    const auto* texture = MXProjectData_Core_Raw_Texture::FindByName("particles\\dot");
                    ASSERT_NE(texture, nullptr);
                    EXPECT_EQ(texture->m_ulWidth, 8u);
                    EXPECT_EQ(texture->m_ulHeight, 8u);
                });
}

// An object in a folder below its type's is named with that folder, as a procedural source is.
TEST(DataBuilderTest, AnObjectInASubFolderIsNamedWithIt)
{
    tScratchFolder scratch;
    const fs::path sources = scratch.Path() / "sources";
    const fs::path game = scratch.Path() / "game";
    WriteSources(sources);
    // The base already has a library called states. In lower case this one is called states too,
    // so the folder in the name is what keeps the two apart.
    WriteFile(sources / "objects/gamestatelibrary/menus/States.xml",
              "<MXProjectData_Core_GameStateLibrary/>\n");
    const tBuildRun run = RunBuilder(scratch, sources, game);
    ASSERT_EQ(run.m_iExitCode, 0) << run.m_strErrors;
    EXPECT_THAT(ReadFile(game / "databuild.list"), HasSubstr("resource gamestatelibrary menus\\states\n"));
}

// The interface's sources: an installed font family copied for the font movies, and a movie texture
// made in code, imported as the movies' texture type.
TEST(DataBuilderTest, AnInstalledFontIsCopiedForTheFontMoviesAndAMovieTextureIsMadeInCode)
{
    tScratchFolder scratch;
    const fs::path sources = scratch.Path() / "sources";
    const fs::path game = scratch.Path() / "game";
    WriteSources(sources);
    // Asks for an installed family by name; the copy is called after the source, sans, and not
    // after the font's own file.
    WriteFile(sources / "fonts/Sans.xml", "<fontfile family=\"DejaVu Sans\"/>\n");
    WriteFile(sources / "procedural/scaleform_texture/Badge.xml",
              "<dds pattern=\"stripes\" size=\"8\" colour=\"255,0,0,255\" colour2=\"0,0,255,255\" "
              "stripes=\"2\"/>\n");

    tBuildRun first = RunBuilder(scratch, sources, game);
    ASSERT_EQ(first.m_iExitCode, 0) << first.m_strErrors;
    const std::string font = ReadFile(game / "data/import/common/interface/fonts/sans.ttf");
    // The font is copied byte for byte, not converted. The test depends on the family lying at
    // this path on the machine.
    EXPECT_EQ(font, ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    const std::string list = ReadFile(game / "databuild.list");
    EXPECT_THAT(list, HasSubstr("file import/common/interface/fonts/sans.ttf\n"));
    EXPECT_THAT(list, HasSubstr("resource scaleform_texture badge\n"));
    StartEngine(game / "data",
                [](MXResourceSystem_Impl&)
                {
                    // The resource is listed under scaleform_texture but is looked up here through
                    // the ordinary raw texture class, by its plain name.
                    const auto* texture = MXProjectData_Core_Raw_Texture::FindByName("badge");
                    ASSERT_NE(texture, nullptr);
                    EXPECT_EQ(texture->m_ulWidth, 8u);
                });

    // Well-formed XML with the wrong root element: the family is installed, so the refusal is
    // about the element's name alone.
    WriteFile(sources / "fonts/Sans.xml", "<font family=\"DejaVu Sans\"/>\n");
    tBuildRun refused = RunBuilder(scratch, sources, game);
    EXPECT_NE(refused.m_iExitCode, 0);
    EXPECT_THAT(refused.m_strErrors, HasSubstr("the source must be <fontfile family=\"...\"/>"));
}

// fontconfig offers its best font for any family: one of another family is refused. A family whose file
// is OpenType keeps the file name the font movies open. The machine's fonts are replaced by a folder of
// the test's own for the builder it starts.
TEST(DataBuilderTest, AFontFamilyThatIsNotInstalledIsRefusedAndAnOpenTypeFileKeepsTheMoviesName)
{
    tScratchFolder scratch;
    const fs::path sources = scratch.Path() / "sources";
    const fs::path game = scratch.Path() / "game";
    WriteSources(sources);
    WriteFile(sources / "fonts/Sans.xml", "<fontfile family=\"No Such Family\"/>\n");
    tBuildRun refused = RunBuilder(scratch, sources, game);
    EXPECT_NE(refused.m_iExitCode, 0);
    EXPECT_THAT(refused.m_strErrors, HasSubstr("no font of the family 'No Such Family' was found"));

    const fs::path fonts = scratch.Path() / "otf";
    fs::create_directories(fonts);
    // The same font under another extension stands in for an OpenType file; the extension is what
    // the name check at the end is about.
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fonts / "DejaVuSans.otf");
    // This configuration knows one font folder, so the family can be found only as the .otf copy.
    // The cache folder is in the scratch folder as well, which keeps fontconfig from writing its
    // cache for this folder elsewhere.
    WriteFile(scratch.Path() / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + fonts.string() +
                                                 "</dir><cachedir>" + (scratch.Path() / "cache").string() +
                                                 "</cachedir></fontconfig>\n");
    // Has to be set before the builder is started, since the child gets the environment as it is
    // at that moment. The refused build above ran without it, on the machine's own fonts.
    tScopedEnv config("FONTCONFIG_FILE", (scratch.Path() / "fonts.conf").string());
    WriteFile(sources / "fonts/Sans.xml", "<fontfile family=\"DejaVu Sans\"/>\n");
    tBuildRun built = RunBuilder(scratch, sources, game);
    ASSERT_EQ(built.m_iExitCode, 0) << built.m_strErrors;
    EXPECT_EQ(ReadFile(game / "data/import/common/interface/fonts/sans.ttf"),
              ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    // Together with the comparison above: the contents are those of the .otf file, but the file
    // name keeps the ending .ttf, and no second copy appears under the other ending.
    EXPECT_FALSE(fs::exists(game / "data/import/common/interface/fonts/sans.otf"));
}

// A name the screens translate that the string tables lack would be shown as the bare key: the build stops
// naming the key, the source with its line and the table; with the key in every table it passes.
TEST(DataBuilderTest, AKeyTheDataNamesThatAStringTableLacksFailsTheBuild)
{
    const std::string variants = "<GHProjectData_EquipmentVariationTopLevel><m_apVariants>\n"
                                 "<GHProjectData_EquipmentVariant m_strName=\"probe_frame\"\n"
                                 "    m_strNameInterface=\"probe_frame_name\"/>\n"
                                 "<GHProjectData_EquipmentVariant m_strName=\"probe_barrel\"\n"
                                 "\tm_strNameInterface_Keyword=\"probe_barrel_word\"/>\n"
                                 "</m_apVariants></GHProjectData_EquipmentVariationTopLevel>\n";
    const std::string upgrades = "<GHProjectData_UpgradesTopLevel><m_apMetaUpgrades>\n"
                                 "<GHProjectData_MetaUpgrade m_strName=\"probe_upgrade\"\n"
                                 "    m_strIcon=\"probe_icon.dds\" m_strHowToUnlock=\"str_probe_how\"/>\n"
                                 "</m_apMetaUpgrades></GHProjectData_UpgradesTopLevel>\n";
    // The first three bytes are the UTF-8 byte order mark, so the first key must be found behind
    // it. A hex escape in C++ runs on as long as hex digits follow: the "p" ends it, whereas a
    // first key starting with a to f would be swallowed into the escape.
    const std::string allKeys = "\xEF\xBB\xBFprobe_frame_name=Frame\nprobe_upgrade=Upgrade\nprobe_icon=Icon\n"
                                "str_probe_how=How\nprobe_barrel_word=Barrel\n";
    const struct
    {
        const char* m_szLacking; // the line the German table lacks
        const char* m_szSource;
        // The colons and the blank are part of the text, so that it fits between the path and the
        // message and ":3: " cannot match inside a longer line number.
        const char* m_szLine;
        const char* m_szKey;
    } cases[] = {
        {"probe_frame_name=Frame\n", "objects/gh_ghequipvariants/probe.xml", ":3: ", "probe_frame_name"},
        {"probe_barrel_word=Barrel\n", "objects/gh_ghequipvariants/probe.xml", ":5: ", "probe_barrel_word"},
        {"probe_upgrade=Upgrade\n", "objects/gh_upgrades/probe.xml", ":2: ", "probe_upgrade"},
        {"probe_icon=Icon\n", "objects/gh_upgrades/probe.xml", ":3: ", "probe_icon"},
        {"str_probe_how=How\n", "objects/gh_upgrades/probe.xml", ":3: ", "str_probe_how"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szKey);
        tScratchFolder scratch;
        const fs::path sources = scratch.Path() / "sources";
        const fs::path game = scratch.Path() / "game";
        WriteSources(sources);
        // Replaces the project file from WriteSources, which names the engine's library alone; the
        // sources of this test use types that start with GH.
        WriteFile(sources / "project.xml",
                  "<project><codelib name=\"MXCodeLib_Engine\"/><codelib name=\"GHCodeLib\"/></project>\n");
        WriteFile(sources / "objects/gh_ghequipvariants/probe.xml", variants);
        WriteFile(sources / "objects/gh_upgrades/probe.xml", upgrades);
        WriteFile(sources / "import/common/i18n/pc_en_us.i18n", allKeys);
        std::string german = allKeys;
        // Takes out the whole line with its line end, so the other keys stay intact. The text has
        // to occur in allKeys exactly as written in the case: if it were not found, erase would
        // throw.
        german.erase(german.find(c.m_szLacking), std::strlen(c.m_szLacking));
        WriteFile(sources / "import/common/i18n/pc_de_de.i18n", german);

        const tBuildRun run = RunBuilder(scratch, sources, game);
        EXPECT_EQ(run.m_iExitCode, 1);
        // The English table has every key, so the message shows that each table is checked by
        // itself and that one complete table does not make up for another. Both paths lie in the
        // sources folder, where the reader can mend them.
        EXPECT_THAT(run.m_strErrors, HasSubstr((sources / c.m_szSource).string() + c.m_szLine +
                                               "the string-table key '" + c.m_szKey + "' is missing from " +
                                               (sources / "import/common/i18n/pc_de_de.i18n").string()));

        // With the line back, the same game folder builds. This shows that the missing key was the
        // one obstacle and that the failed run left nothing behind that blocks the next.
        WriteFile(sources / "import/common/i18n/pc_de_de.i18n", allKeys);
        const tBuildRun fixed = RunBuilder(scratch, sources, game);
        EXPECT_EQ(fixed.m_iExitCode, 0) << fixed.m_strErrors;
    }
}
