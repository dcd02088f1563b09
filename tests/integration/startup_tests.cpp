// Start-up end to end: the framework instance "Kelvaran" with the engine's real process classes, a
// second instance activated behind it, and the program itself stopped by a bound or by a signal.
#include "Animation/MXAnimationClip.h"
#include "Animation/MXAnimationData.h"
#include "Animation/MXAnimationInterface.h"
#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "Audio/MXProjectData_Core_AudioSample.h"
#include "FatalSetting.h"
#include "Foundation/MXPageBlock.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXFramework.h"
#include "Framework/MXGlobalInfo.h"
#include "Framework/MXPluginInitContext.h"
#include "Framework/MXTime.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Input/MXInputProcess.h"
#include "MXBootstrap.h"
#include "MXLaunchEnvironment.h"
#include "MessageSystem/MXMessageInterface.h"
#include "PlatformSDL/MXSplashScreen_SDL.h"
#include "ProcessManager/MXProcess.h"
#include "ProcessManager/MXProcessManagerImpl.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "ProjectData/MXProjectData_Core_Framework.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "Reflection/MXReflectionInterface.h"
#include "RenderGL/MXRenderer_GL.h"
#include "RenderGL/MXTexture.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "ResourceSystem/MXProjectConfig.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceDescriptor.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "ScratchFolder.h"
#include "TestLog.h"
#include "TypeManager/MXTypeInfo.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "gamestates/MXGameStateManager.h"
#include "gamestates/MXGameStatePreview.h"
#include "i18n/MXProjectData_Core_Raw_i18nStringTable.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorldImpl.h"

#include "ProgramProcesses.h"
#include "SampleChecks.h"
#include "SampleEngine.h"
#include <SDL.h>
#include <gmock/gmock.h>

#include "session/GHProfileStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <poll.h>
#include <pty.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using testing::ElementsAre;

namespace
{
std::vector<std::string> g_aUpdates;

// Listed by a second instance; records where in the frame it runs.
class MXIntegrationProbeProcess : public MXProcess
{
    MX_DECLARE_TYPE(MXIntegrationProbeProcess)
    void Update() override { g_aUpdates.push_back("probe"); }
};
MX_IMPLEMENT_TYPE(MXIntegrationProbeProcess, MXProcess)

class StartupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_aUpdates.clear();
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        m_Context.m_pReflection = MXReflectionInterface::GetInstance();
        MXMessageInterface::CreateMessageSystem();
        m_pFramework = CreateFramework(m_Context);
    }
    void TearDown() override
    {
        m_pFramework->Shutdown();
        delete m_pProbe;
    }

    MXProcessManagerImpl& Processes()
    {
        return *static_cast<MXProcessManagerImpl*>(m_pFramework->GetProcessManager());
    }
    std::vector<std::string> ProcessNames()
    {
        std::vector<std::string> names;
        for (uint32_t index = 0; index < Processes().GetProcessCount(); ++index)
            names.push_back(Processes().GetProcess(index)->GetType()->m_strName);
        return names;
    }

    MXPluginInitContext m_Context;
    MXFramework* m_pFramework = nullptr;
    MXProjectData_Core_FrameworkInstance* m_pProbe = nullptr;
};

// Runs the program in the data folder the way the run command does, offscreen, with its standard output
// and standard error on pipes.
class MXProgram
{
public:
    struct tOptions
    {
        // Standard output on a terminal: line-buffered, so each line shows as soon as it is printed.
        bool m_bTerminalOutput = false;
        // Started as a shell starts a background job: SIGINT ignored.
        bool m_bIgnoreInterrupt = false;
    };

    explicit MXProgram(const std::vector<std::string>& extraEnvironment,
                       std::vector<std::string> arguments = {})
        : MXProgram(extraEnvironment, std::move(arguments), tOptions())
    {
    }
    MXProgram(const std::vector<std::string>& extraEnvironment, std::vector<std::string> arguments,
              const tOptions& options)
    {
        std::vector<std::string> environment;
        for (char** variable = environ; *variable; ++variable)
        {
            // The extra settings replace inherited ones of the same name.
            const std::string name = std::string(*variable).substr(0, std::strcspn(*variable, "=") + 1);
            bool replaced = false;
            for (const std::string& extra : extraEnvironment)
                replaced = replaced || extra.rfind(name, 0) == 0;
            if (!replaced && name != "KELVARAN_FRAME_LIMIT=")
                environment.emplace_back(*variable);
        }
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        environment.push_back(ReachReportSetting());
        environment.emplace_back("SDL_VIDEODRIVER=offscreen");
        environment.emplace_back("KELVARAN_NO_DIALOGS=1");
        std::vector<char*> envp;
        for (std::string& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);

        int output[2];
        int errors[2];
        if (options.m_bTerminalOutput ? openpty(&output[0], &output[1], nullptr, nullptr, nullptr) != 0
                                      : pipe(output) != 0)
            return;
        if (pipe(errors) != 0)
        {
            close(output[0]);
            close(output[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        posix_spawn_file_actions_addclose(&actions, errors[0]);
        posix_spawn_file_actions_addchdir_np(&actions, MX_DATA_DIR);
        char program[] = MX_KELVARAN_EXECUTABLE;
        std::vector<char*> argv = {program};
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        // The stop signals start at their defaults whatever this process inherited (a shell's background
        // job has SIGINT ignored), but for an interrupt the test ignores: an ignored signal stays ignored
        // across exec.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGTERM);
        if (!options.m_bIgnoreInterrupt)
            sigaddset(&defaults, SIGINT);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        struct sigaction previous = {};
        if (options.m_bIgnoreInterrupt)
            sigaction(SIGINT, &ignore, &previous);
        if (posix_spawn(&m_iPid, program, &actions, &attributes, argv.data(), envp.data()) != 0)
            m_iPid = -1;
        if (options.m_bIgnoreInterrupt)
            sigaction(SIGINT, &previous, nullptr);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(output[1]);
        close(errors[1]);
        m_iOutput = output[0];
        m_iErrors = errors[0];
    }
    ~MXProgram()
    {
        if (m_iPid > 0)
        {
            kill(m_iPid, SIGKILL);
            waitpid(m_iPid, nullptr, 0);
        }
        if (m_iOutput >= 0)
            close(m_iOutput);
        if (m_iErrors >= 0)
            close(m_iErrors);
    }

    bool IsRunning() const { return m_iPid > 0; }
    // Reads standard output until the line appears; false at its end, or when nothing more came for a
    // minute (TimedOut() tells).
    bool WaitForLine(const std::string& line)
    {
        char buffer[4096];
        for (;;)
        {
            pollfd ready = {m_iOutput, POLLIN, 0};
            if (poll(&ready, 1, 60000) <= 0)
            {
                m_bTimedOut = true;
                return false;
            }
            const ssize_t count = read(m_iOutput, buffer, sizeof(buffer));
            if (count <= 0)
                return false;
            m_strOutput.append(buffer, static_cast<size_t>(count));
            if (m_strOutput.find("\n" + line + "\n") != std::string::npos ||
                m_strOutput.rfind(line + "\n", 0) == 0)
                return true;
        }
    }
    // Reads standard output to its end; false when nothing more came for a minute.
    bool ReadToEnd()
    {
        char buffer[4096];
        for (;;)
        {
            pollfd ready = {m_iOutput, POLLIN, 0};
            if (poll(&ready, 1, 60000) <= 0)
                return !(m_bTimedOut = true);
            const ssize_t count = read(m_iOutput, buffer, sizeof(buffer));
            if (count <= 0)
                return true;
            m_strOutput.append(buffer, static_cast<size_t>(count));
        }
    }
    int Wait()
    {
        int status = 0;
        waitpid(m_iPid, &status, 0);
        m_iPid = -1;
        return status;
    }
    void Signal(int signal) { kill(m_iPid, signal); }
    // Waits (up to a minute) for the program's first output.
    bool WaitForOutput()
    {
        pollfd ready = {m_iOutput, POLLIN, 0};
        return poll(&ready, 1, 60000) > 0 && (ready.revents & POLLIN);
    }
    // The signals the program catches or ignores now, as the kernel has them.
    bool Catches(int signal) const { return HasSignal("SigCgt:", signal); }
    bool Ignores(int signal) const { return HasSignal("SigIgn:", signal); }
    // The environment the running program started with, as the kernel holds it: "NAME=value" items, each
    // ended by a zero byte. glibc ends each of its tunables with a zero byte of its own as it reads them.
    std::string Environment() const
    {
        std::ifstream environment("/proc/" + std::to_string(m_iPid) + "/environ", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(environment), {});
    }
    // The starts of the program's heap mappings that are advised onto huge pages.
    std::vector<uintptr_t> HugePageHeapStarts() const
    {
        std::ifstream maps("/proc/" + std::to_string(m_iPid) + "/smaps");
        std::vector<uintptr_t> starts;
        uintptr_t start = 0;
        bool heap = false;
        for (std::string line; std::getline(maps, line);)
        {
            if (line.ends_with("[heap]"))
            {
                heap = true;
                start = std::stoull(line.substr(0, line.find('-')), nullptr, 16);
            }
            else if (line.starts_with("VmFlags:"))
            {
                if (heap && (line + ' ').find(" hg ") != std::string::npos)
                    starts.push_back(start);
                heap = false;
            }
        }
        return starts;
    }
    std::string Executable() const
    {
        std::error_code error;
        return std::filesystem::read_symlink("/proc/" + std::to_string(m_iPid) + "/exe", error).string();
    }
    const std::string& GetOutput() const { return m_strOutput; }
    bool TimedOut() const { return m_bTimedOut; }
    // Everything the program wrote to standard error; call once it has ended.
    std::string ReadErrors()
    {
        std::string errors;
        char buffer[4096];
        ssize_t count;
        while ((count = read(m_iErrors, buffer, sizeof(buffer))) > 0)
            errors.append(buffer, static_cast<size_t>(count));
        return errors;
    }

private:
    bool HasSignal(const std::string& field, int signal) const
    {
        std::ifstream status("/proc/" + std::to_string(m_iPid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(field, 0) == 0)
                return (std::stoull(line.substr(field.size()), nullptr, 16) >> (signal - 1)) & 1u;
        return false;
    }

    pid_t m_iPid = -1;
    int m_iOutput = -1;
    int m_iErrors = -1;
    std::string m_strOutput;
    bool m_bTimedOut = false;
};

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}
} // namespace

TEST_F(StartupTest, KelvaranCreatesTheEnginesProcessesInUpdateOrder)
{
    ASSERT_EQ(m_pFramework->GetActiveInstances().size(), 1u);
    MXProjectData_Core_FrameworkInstance* kelvaran = m_pFramework->GetActiveInstances()[0];
    EXPECT_EQ(kelvaran->m_strName, "Kelvaran");
    EXPECT_THAT(ProcessNames(),
                ElementsAre("MXInputProcess", "MXPlatformServicesProcess", "MXGameLogicProcess",
                            "MXParticlesProcess", "MXAnimationProcessMX", "MXPhysicsProcessBullet",
                            "MXInterfaceProcess", "MXAudioProcess", "MXVideoProcess", "MXRendererProcess"));
    for (uint32_t index = 0; index < Processes().GetProcessCount(); ++index)
    {
        EXPECT_EQ(Processes().GetProcess(index)->GetAttachCount(), 1u);
        EXPECT_EQ(kelvaran->m_pConfig->m_apProcess[index]->m_pProcess, Processes().GetProcess(index));
    }
    // The code libraries are linked in: their module names are never loaded.
    ASSERT_EQ(kelvaran->m_pGame->m_aLibraries.size(), 2u);
    for (const MXProjectData_Core_CodeLibrary* library : kelvaran->m_pGame->m_aLibraries)
        EXPECT_EQ(library->m_pModule, nullptr) << library->m_strDLLName;

    MXSharedMemoryPtr<tGlobalInfo> globalInfo(tGlobalInfo::kCellTypeKey, tGlobalInfo::kCellGroupKey);
    ASSERT_NE(globalInfo.Get(), nullptr);
    EXPECT_EQ(globalInfo.Get()->m_bFlag, 0);
}

TEST_F(StartupTest, TheGameStateStackReceivesTheFramesInput)
{
    MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
    ASSERT_NE(gameLogic, nullptr);
    ASSERT_NE(MXInputProcess::GetInstance(), nullptr);
    EXPECT_EQ(MXInputProcess::GetInstance()->GetReceiver(),
              static_cast<MXInputReceiver*>(gameLogic->GetGameStateManager()));
}

TEST_F(StartupTest, StartingTheGameWithoutItsStartStateIsFatal)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the framework's workers run
    const char* text = "Failed to find initial gamestate def 'Morvane_Start' - possibly caused by gamestate "
                       "library not being loaded, or not having the initial state";
    MX_EXPECT_FATAL_THROWN(StartGame(nullptr, m_pFramework), text);
    // A definition of that name whose object is no game state counts as none.
    auto* definition = new MXProjectData_Core_GameState;
    definition->m_strName = "Morvane_Start";
    definition->m_pDataType = MXProjectData_Core_Raw_ActorWorld::GetReflectedDataType();
    definition->m_pData = new MXProjectData_Core_Raw_ActorWorld;
    MX_EXPECT_FATAL_THROWN(StartGame(nullptr, m_pFramework), text);
    delete definition;
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(StartupTest, ASecondInstanceSharesTheEnginesProcessesAndRunsAfterThem)
{
    m_pProbe = new MXProjectData_Core_FrameworkInstance;
    m_pProbe->m_strName = "IntegrationProbe";
    // A module name in data is never loaded, whatever it names.
    auto* library = new MXProjectData_Core_CodeLibrary;
    library->m_strDLLName = "libc.so.6";
    m_pProbe->m_pGame->m_aLibraries.push_back(library);
    for (const char* type : {"MXRendererProcess", "MXIntegrationProbeProcess", "MXInputProcess"})
    {
        auto* process = new MXProjectData_Core_ProcessInstance;
        process->m_strProcessTypeName = type;
        m_pProbe->m_pConfig->m_apProcess.push_back(process);
    }
    m_pFramework->ActivateInstance("IntegrationProbe", nullptr);
    m_pFramework->ReloadCodeLibraries();
    EXPECT_EQ(library->m_pModule, nullptr);

    const std::vector<std::string> names = ProcessNames();
    ASSERT_EQ(names.size(), 11u);
    EXPECT_EQ(names.front(), "MXInputProcess");
    EXPECT_EQ(names[9], "MXRendererProcess");
    EXPECT_EQ(names.back(), "MXIntegrationProbeProcess");
    EXPECT_EQ(Processes().GetProcess(0)->GetAttachCount(), 2u);
    EXPECT_EQ(Processes().GetProcess(9)->GetAttachCount(), 2u);

    MXTime::GetTimeData()->m_fMinStep = 0.0f;
    for (int frame = 0; frame < 5; ++frame)
        m_pFramework->RunFrame();
    EXPECT_EQ(g_aUpdates.size(), 5u);

    m_pFramework->DeactivateInstance(m_pProbe);
    EXPECT_EQ(Processes().GetProcess(0)->GetAttachCount(), 1u);
    EXPECT_FALSE(Processes().GetProcess(10)->IsActive());
}

// Start-up in the data folder, as the run command starts the program: the resource system takes that
// folder as its data root, reads the project file above it and is updated by the frame loop.
TEST(StartupResourcesTest, ResourceSystemRunsOnTheBundledProject)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    MXPluginInitContext context;
    context.m_pReflection = MXReflectionInterface::GetInstance();
    MXResourceSystem_Impl* resources = CreateResourceSystem(context);
    context.AssertValid();
    EXPECT_EQ(MXResourceSystem_RefImpl::GetInstance(), resources);
    // The splash stands from the resource system's construction to the end of its start-up phases.
    EXPECT_NE(resources->GetSplashScreen(), nullptr);
    // The core plug-in's types come first, the engine code library's contact tags after them, the game's
    // data tables last.
    ASSERT_GT(resources->GetTypeCount(), 1u);
    EXPECT_STREQ(resources->GetTypeByIndex(0)->GetTypeName(), "GameState Library");
    const MXResourceDescriptor* contactTags = resources->FindTypeByName("mxcontacttags");
    const MXResourceDescriptor* gameConfig = resources->FindTypeByName("ghglobalconfig");
    ASSERT_NE(contactTags, nullptr);
    ASSERT_NE(gameConfig, nullptr);
    EXPECT_LT(contactTags->m_iTypeIndex, gameConfig->m_iTypeIndex);

    std::string expected = MX_DATA_DIR "/";
    std::replace(expected.begin(), expected.end(), '/', '\\');
    std::string root;
    resources->GetDataRoot(root);
    EXPECT_EQ(root, expected);
    EXPECT_STREQ(resources->GetRenderApiName(), "ogl");
    EXPECT_NE(resources->FindTypeByName("animation_clip"), nullptr)
        << "registered right after the core types";
    EXPECT_EQ(resources->GetCurrentPlatform()->m_strShortName, "linux");
    ASSERT_NE(MXProjectConfig::GetInstance(), nullptr);
    EXPECT_THAT(MXProjectConfig::GetInstance()->m_astrCodeLibraries,
                ElementsAre("MXCodeLib_Engine", "GHCodeLib"));

    MXMessageInterface::CreateMessageSystem();
    // The renderer process needs the render API's plug-in bound before the framework is made.
    CreateRenderer(context);
    MXFramework* framework = CreateFramework(context);
    // The program's data comes in through the start-up phases, which keep the raw-data cache current.
    InitializeResources(resources);
    EXPECT_TRUE(resources->IsInitialized());
    EXPECT_EQ(resources->GetSplashScreen(), nullptr);
    EXPECT_TRUE(std::filesystem::is_regular_file(MX_DATA_DIR "/tmp/rawcache.dat"));
    framework->SetFrameLimit(3);
    framework->RunLoop();
    framework->Shutdown();
    delete resources;
    EXPECT_EQ(MXResourceSystem_RefImpl::GetInstance(), nullptr);
}

// The game folder the build makes from the sources: the program's start-up imports and loads every
// resource the data builder put there, and nothing else; the sample's start state shows its world.
TEST(GameFolderTest, StartUpLoadsEveryResourceTheBuilderWrote)
{
    const std::set<std::string> written = BuiltResourceNames(MX_GAME_DIR);
    ASSERT_FALSE(written.empty()) << "no resources listed by the data builder";

    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleEngine engine = BootSampleEngine();
    MXResourceSystem_Impl* resources = engine.m_pResources;
    MXFramework* framework = engine.m_pFramework;

    std::set<std::string> loaded;
    std::set<std::string> present;
    ListResources(*resources, present, loaded);
    EXPECT_EQ(loaded, written);
    EXPECT_EQ(present, written);

    const MXProjectData_Core_GameState* start = MXProjectData_Core_GameState::FindByName("Morvane_Start");
    ASSERT_NE(start, nullptr);
    ASSERT_EQ(start->m_pDataType, MXGameStatePreview::GetReflectedDataType());
    const auto* preview = static_cast<const MXGameStatePreview*>(start->m_pData);
    ASSERT_NE(preview->m_pWorldDesc, nullptr);
    EXPECT_EQ(preview->m_pWorldDesc, MXProjectData_Core_Raw_ActorWorld::FindByName("sample"));
    // Cross-references between the resources resolve: world -> layer -> entry -> prefab.
    const MXProjectData_Core_Raw_ActorWorld& world = *preview->m_pWorldDesc;
    // The start layer, then the navigation level's.
    ASSERT_EQ(world.m_apLayers.size(), 2u);
    EXPECT_EQ(world.m_apLayers[1]->m_pLayerRef, MXProjectData_Core_Raw_ActorLayer::FindByName("navigation"));
    const MXProjectData_Core_Raw_ActorLayer* layer = world.m_apLayers[0]->m_pLayerRef;
    ASSERT_EQ(layer, MXProjectData_Core_Raw_ActorLayer::FindByName("start"));
    // The marker, the floor, twelve props and the camera's place; the ground's body, the heroes' platform,
    // ledge and drop-through platform, the crate and the trigger zone; the walker, its gate and the ragdoll;
    // the sun, four lights and the light-exclusion box; the swaying chain; the fire, the smoke and the
    // sparks; the terrain; the walker's prop and the leaning chain; the text label; the rover; the effect
    // player; the shielded target; the layered gradient region; the custom camera zone; the walking and the
    // ranged mob.
    ASSERT_EQ(layer->m_apActors.size(), 45u);
    EXPECT_EQ(layer->m_apActors[0]->m_pPrefab, MXProjectData_Core_Raw_ActorPrefab::FindByName("marker"));
    EXPECT_EQ(layer->m_apActors[1]->m_pPrefab, MXProjectData_Core_Raw_ActorPrefab::FindByName("prop"));
    EXPECT_EQ(layer->m_apActors[15]->m_pPrefab, MXProjectData_Core_Raw_ActorPrefab::FindByName("floor"));
    EXPECT_EQ(layer->m_apActors[16]->m_pPrefab, MXProjectData_Core_Raw_ActorPrefab::FindByName("platform"));
    EXPECT_EQ(layer->m_apActors[19]->m_pPrefab, MXProjectData_Core_Raw_ActorPrefab::FindByName("crate"));
    EXPECT_EQ(layer->m_apActors[20]->m_pPrefab,
              MXProjectData_Core_Raw_ActorPrefab::FindByName("trigger_zone"));
    framework->Shutdown();
    delete resources;
}

// The program's start-up on the sample data, as main runs it: the start state is pushed once the data is
// in, shows the sample world, and the world's actor is updated in every frame.
TEST(GameStartTest, TheStartStateShowsTheSampleWorldAndItsActorUpdatesEveryFrame)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    MXTestLog log;
    tSampleEngine engine = BootSampleEngine();
    MXResourceSystem_Impl* resources = engine.m_pResources;
    MXFramework* framework = engine.m_pFramework;
    MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
    ASSERT_NE(gameLogic, nullptr);
    EXPECT_EQ(gameLogic->GetGameStateManager()->GetTopState(), nullptr) << "no frame has run yet";

    framework->SetFrameLimit(2);
    StartGame(resources, framework);
    EXPECT_EQ(resources->GetSplashScreen(), nullptr);
    MXGameState* top = gameLogic->GetGameStateManager()->GetTopState();
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->GetType(), *MXGameStatePreview::GetStaticType());
    auto* world = static_cast<MXWorldImpl*>(gameLogic->GetWorld());
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(static_cast<MXGameStatePreview*>(top)->GetPreviewWorld(), world);
    EXPECT_STREQ(world->GetWorldName(), "sample");
    EXPECT_EQ(world->GetUpdateCounter(), 2u) << "the world runs from the first frame on";
    // The start layer's 45 (two of them mobs), the navigation layer's 11 (three of them mobs), the 8
    // connectors its three nav spaces spawned and the 4 pieces of the worm's body that follow its head.
    ASSERT_EQ(world->GetAllActors().size(), 68u);
    MXActorEntry* marker = nullptr;
    for (MXActorEntry* actor : world->GetAllActors())
        if (actor->m_pEntryData && actor->m_pEntryData->m_strName == "marker")
            marker = actor;
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(marker->GetComponent<MXActorComponent_Object3D>(), nullptr);

    // The transform component keeps the actor's bounds at its place each time it updates.
    for (uint32_t frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(frame);
        marker->SetBounds(MXAABB());
        framework->RunFrame();
        EXPECT_EQ(world->GetUpdateCounter(), 3u + frame);
        EXPECT_FALSE(marker->m_bHibernating);
        EXPECT_EQ(marker->m_uiFramesSinceUpdate, 0u);
        EXPECT_EQ(marker->GetBounds().m_vMin, MXVector3(0.0f, 0.0f, 100.0f));
        EXPECT_EQ(marker->GetBounds().m_vMax, MXVector3(0.0f, 0.0f, 100.0f));
    }

    // Attached before the data came in, the game-logic process looked for no first state of its own: the
    // start-up pushed it. Nothing warned on the way.
    ExpectOnlyKnownSampleWarnings(log);
    framework->Shutdown();
    delete resources;
}

// The sample data's procedural clip, as the program loads it: the clip carries its skeleton, its frames are
// in after start-up, and a clip instance samples what the data builder baked.
TEST(SampleClipTest, TheStartUpLoadsTheSwayingChainAndItSamplesAsBaked)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleEngine engine = BootSampleEngine();
    MXResourceSystem_Impl* resources = engine.m_pResources;
    MXFramework* framework = engine.m_pFramework;

    const auto* data = MXProjectData_Core_Raw_AnimationClip::FindByName("sway");
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->m_pSkeleton, nullptr);
    EXPECT_EQ(data->m_pSkeleton->m_strName, "sample_chain");
    ASSERT_NE(data->m_pPayloadData, nullptr) << "the frames load at start-up";
    ASSERT_EQ(data->m_pPayloadData->m_aKeysFrame.size(), 60u); // 2 s at 30 frames per second
    ASSERT_NE(MXAnimationInterface::GetInstance(), nullptr);
    std::unique_ptr<MXAnimationClip> clip(
        MXAnimationInterface::GetInstance()->CreateAnimationClipByName("sway"));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->GetLength(), 2.0f);
    ASSERT_EQ(clip->GetSkeleton()->GetBoneCount(), 3u);
    EXPECT_EQ(clip->GetSkeleton()->FindBoneIndex("link2"), 2);

    // Frame k turns each link by 20 degrees x sin(2 pi k / 60) about x; frames are 1/30 s apart.
    const auto lean = [](float frame)
    { return 20.0f * std::sin(2.0f * std::numbers::pi_v<float> * frame / 60.0f); };
    const auto aboutX = [](float degrees)
    {
        const float half = degrees * std::numbers::pi_v<float> / 360.0f;
        return MXQuaternion(std::sin(half), 0.0f, 0.0f, std::cos(half));
    };
    struct tCase
    {
        float m_fTime;
        float m_fLean; // degrees of Link1 about x
    };
    const tCase cases[] = {
        {0.0f, 0.0f},
        {0.5f, lean(15.0f)},                              // exactly frame 15, the widest lean
        {15.5f / 30.0f, (lean(15.0f) + lean(16.0f)) / 2}, // halfway between two frames
        {1.99f, lean(59.0f)},                             // the last frame holds the last 1/60
        {5.0f, lean(59.0f)},
    };
    MXSkeletonPose pose(clip->GetSkeleton());
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_fTime);
        clip->Sample(pose, c.m_fTime);
        MXVector3 position;
        MXQuaternion rotation;
        float scale = 0.0f;
        pose.GetBoneTransform(1, TRANSFORMSPACE_LOCAL, position, rotation, scale);
        EXPECT_NEAR(2.0f * std::atan2(rotation.x, rotation.w) * 180.0f / std::numbers::pi_v<float>, c.m_fLean,
                    1e-3f);
        EXPECT_NEAR(rotation.y, 0.0f, 1e-6f);
        EXPECT_EQ(position, MXVector3(0.0f, 0.0f, 40.0f));
        EXPECT_EQ(scale, 1.0f);
        // The chain's tip in model space: two links, each turned by the lean of the ones below it.
        const MXQuaternion turn = aboutX(c.m_fLean);
        const MXVector3 tip = MXVector3(0.0f, 0.0f, 40.0f) + turn.RotateVector(MXVector3(0.0f, 0.0f, 40.0f));
        pose.GetBoneTransform(2, TRANSFORMSPACE_MODEL, position, rotation, scale);
        EXPECT_NEAR(position.x, tip.x, 1e-3f);
        EXPECT_NEAR(position.y, tip.y, 1e-3f);
        EXPECT_NEAR(position.z, tip.z, 1e-3f);
    }
    clip.reset();
    framework->Shutdown();
    delete resources;
}

// The sample's textures, font, string table, sound and splash bitmap, as the started program has them:
// the splash shows the bitmap at its size, the sound is bound at start-up, and the texture, cooked by the
// builder, resolves to its own device texture once render code has asked for it.
TEST(GameFolderTest, TheSampleMediaLoadAndServeTheEngine)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    MXPluginInitContext context;
    context.m_pReflection = MXReflectionInterface::GetInstance();
    MXResourceSystem_Impl* resources = CreateResourceSystem(context);
    auto* splash = dynamic_cast<MXSplashScreenPCWindow*>(resources->GetSplashScreen());
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(splash->GetWindow(), nullptr);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(splash->GetWindow(), &width, &height);
    EXPECT_EQ(width, 240) << "res\\splash.bmp";
    EXPECT_EQ(height, 96);

    MXMessageInterface::CreateMessageSystem();
    // The program's renderer lives as long as the process.
    MXRenderer_GL* renderer = CreateRenderer(context);
    MXFramework* framework = CreateFramework(context);
    InitializeResources(resources);

    MXProjectData_Core_Raw_AudioSample* tone = MXProjectData_Core_Raw_AudioSample::FindByName("tone");
    ASSERT_NE(tone, nullptr);
    ASSERT_NE(tone->m_pPlayback, nullptr) << "static sounds are bound at start-up";
    EXPECT_GT(tone->m_pPlayback->m_pData->size(), 44u);

    MXProjectData_Core_Raw_i18nStringTable* strings =
        MXProjectData_Core_Raw_i18nStringTable::FindForLocale(LOCALE_EN_US);
    ASSERT_NE(strings, nullptr);
    strings->FillLookupMap();
    ASSERT_NE(strings->FindText("menu_start"), nullptr);
    EXPECT_EQ(*strings->FindText("menu_start"), "Start");
    EXPECT_EQ(*strings->FindText("loading_tip"), "Hold together.\nStay close.");

    const MXProjectData_Core_Font* font = MXProjectData_Core_Font::FindByName("sample");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->m_strFontPage, "font_page.dds");
    EXPECT_NE(MXProjectData_Core_Raw_Texture::FindByName("font_page"), nullptr) << "the page is a texture";
    EXPECT_FLOAT_EQ(font->m_apCharacters['B'].m_vUV.m_vMin.x, 0.25f);
    EXPECT_FLOAT_EQ(font->m_apCharacters['B'].m_vUV.m_vMax.y, 0.25f);

    MXProjectData_Core_Raw_Texture* checker = MXProjectData_Core_Raw_Texture::FindByName("checker");
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->GetRenderTexture(), renderer->GetBlackTexture()) << "drawn black until bound";
    // The program's frames: each updates the resource system, then runs the processes.
    // The loader thread reads and binds beside the frames: wait for it with a bound in time, not frames.
    framework->SetFrameLimit(1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!checker->GetCookedHandle() && std::chrono::steady_clock::now() < deadline)
        framework->RunLoop();
    MXTexture* texture = checker->GetRenderTexture();
    ASSERT_NE(checker->m_pRunResource, nullptr);
    ASSERT_NE(texture, renderer->GetBlackTexture())
        << "the cooked texture was not bound; cooked part state "
        << static_cast<MXResource*>(checker->m_pRunResource)->GetPartState(RESOURCE_PART_COOKED);
    EXPECT_EQ(texture->GetName(), "checker");
    EXPECT_EQ(texture->GetWidth(), 16u);
    EXPECT_TRUE(texture->IsValid());

    framework->SetFrameLimit(3);
    framework->RunLoop();
    framework->Shutdown();
    delete resources;
}

TEST(ProgramTest, StopsWithExitCodeZeroOnSignals)
{
    for (int signal : {SIGTERM, SIGINT})
    {
        SCOPED_TRACE(strsignal(signal));
        MXProgram program({});
        ASSERT_TRUE(program.IsRunning());
        // Printed while the framework instance is built, after the signal handlers are in place.
        ASSERT_TRUE(program.WaitForLine("MXProjectData_Core_FrameworkInstance")) << program.GetOutput();
        program.Signal(signal);
        const int status = program.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

TEST(ProgramTest, StartsWithThePlatformUserAndTheLanguageOfItsCommandLine)
{
    tScratchFolder userData;
    userData.Write("Kelvaran/user.txt", "id=4242\nname=Tester\n");
    MXProgram program({"XDG_DATA_HOME=" + userData.Path().string(), "KELVARAN_FRAME_LIMIT=2"},
                      {"/language", "german"});
    ASSERT_TRUE(program.IsRunning());
    EXPECT_TRUE(program.WaitForLine("Platform user 'Tester' (4242), language de_DE")) << program.GetOutput();
    EXPECT_TRUE(program.ReadToEnd());
    const int status = program.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << program.ReadErrors();
    EXPECT_TRUE(std::filesystem::is_directory(userData.Path() / "Kelvaran" / "4242"));
    // Start-up is timed to this line: once, for the first of the two frames.
    EXPECT_EQ(CountOf(program.GetOutput(), "First frame presented\n"), 1) << program.GetOutput();
}

// The bootstrap's order as the program's own output shows it: the forced registrations (the platform's
// messages, the render, world, animation, audio, video and particle types, ending with "MXParticleEffect")
// before the resource system's types, the message system and the platform services, whose user line comes
// before the render API's plug-in and before any of the game's types.
TEST(ProgramTest, BuildsTheEngineInTheOrderOfItsBootstrap)
{
    tScratchFolder userData;
    userData.Write("Kelvaran/user.txt", "id=4242\nname=Tester\n");
    MXProgram program({"XDG_DATA_HOME=" + userData.Path().string(), "KELVARAN_FRAME_LIMIT=2"});
    ASSERT_TRUE(program.IsRunning());
    EXPECT_TRUE(program.ReadToEnd());
    const int status = program.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    ASSERT_EQ(WEXITSTATUS(status), 0) << program.ReadErrors();
    const std::string output = "\n" + program.GetOutput();
    const auto line = [&output](const std::string& text) { return output.find("\n" + text); };

    // The forced list begins with the two names it writes itself, right before the vertex declarations.
    const size_t forced = line("MXNetworkMessage_S2P_Player_Dropped\nMXNetworkMessage_S2P_Player_Joined\n"
                               "MXVertexBufferSource_tVertexComponent\n");
    const char* const kInOrder[] = {"MXWorldDatagram_P2S_RequestInitialWorldState\n",
                                    "MXNetworkMessage_P2P_Heartbeat_Discovery\n",
                                    "MXParticleEffect\n",
                                    "MXResource\n",
                                    "Platform user 'Tester' (4242)",
                                    "MXProjectData_Core_Cooked_Texture_GL\n",
                                    "GHActorCode_SubChunkPrefab\n"};
    ASSERT_NE(forced, std::string::npos) << output;
    size_t previous = forced;
    for (const char* text : kInOrder)
    {
        const size_t at = line(text);
        ASSERT_NE(at, std::string::npos) << text << "\n" << output;
        EXPECT_GT(at, previous) << text << " comes after the line before it\n" << output;
        previous = at;
    }
    // Nothing of the game is declared before its code library registers, after the platform user.
    const size_t early = output.rfind("\nGH", line("Platform user "));
    EXPECT_EQ(early, std::string::npos) << output.substr(early == std::string::npos ? 0 : early, 80);
}

// The first line comes from a static initialiser, long before main: a signal then already stops it.
TEST(ProgramTest, ASignalDuringItsStaticInitialisationStillStopsItWithExitCodeZero)
{
    for (int signal : {SIGTERM, SIGINT})
    {
        SCOPED_TRACE(strsignal(signal));
        MXProgram program({}, {}, {.m_bTerminalOutput = true});
        ASSERT_TRUE(program.IsRunning());
        ASSERT_TRUE(program.WaitForOutput());
        program.Signal(signal);
        // Read to the end: a full terminal would hold the program up.
        EXPECT_FALSE(program.WaitForLine("never printed"));
        const int status = program.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        // Its standard error with a failure: the suite runner reads it there.
        EXPECT_EQ(WEXITSTATUS(status), 0) << program.ReadErrors();
    }
}

TEST(ProgramTest, StartedWithSigintIgnoredItKeepsIgnoringIt)
{
    MXProgram program({}, {}, {.m_bIgnoreInterrupt = true});
    ASSERT_TRUE(program.IsRunning());
    ASSERT_TRUE(program.WaitForLine("MXProjectData_Core_FrameworkInstance")) << program.GetOutput();
    EXPECT_TRUE(program.Catches(SIGTERM));
    EXPECT_TRUE(program.Ignores(SIGINT));
    EXPECT_FALSE(program.Catches(SIGINT));
    program.Signal(SIGTERM);
    const int status = program.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << program.ReadErrors();
}

TEST(ProgramTest, TheEngineRunsWithItsHeapOnHugePagesAndKeepsTheUsersOtherTunables)
{
    MXProgram program({"GLIBC_TUNABLES=glibc.malloc.arena_max=4"});
    ASSERT_TRUE(program.IsRunning());
    ASSERT_TRUE(program.WaitForLine("MXProjectData_Core_FrameworkInstance")) << program.GetOutput();
    EXPECT_TRUE(program.Executable().ends_with("/kelvaran_engine")) << program.Executable();
    const std::string environment = program.Environment();
    EXPECT_NE(environment.find("GLIBC_TUNABLES=glibc.malloc.arena_max=4"), std::string::npos);
    EXPECT_NE(environment.find("glibc.malloc.hugetlb=1"), std::string::npos);
    // From its first byte: the start-up's allocations would otherwise fault in page by page.
    const std::vector<uintptr_t> heapStarts = program.HugePageHeapStarts();
    for (const uintptr_t start : heapStarts)
        EXPECT_EQ(start % MXPageBlock::kHugePageBytes, 0u) << std::hex << start;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_FALSE(heapStarts.empty()); // the sanitizers' allocators leave glibc's heap unused
#endif
    program.Signal(SIGTERM);
    const int status = program.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << program.ReadErrors();
}

TEST(LauncherTest, TheHeapGoesOnHugePagesUnlessTheUserChoseOtherwiseAndOtherTunablesStay)
{
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0"},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2",
         "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2"},
        // A longer name that starts the same is another tunable.
        {"glibc.malloc.hugetlbx=1", "glibc.malloc.hugetlbx=1:glibc.malloc.hugetlb=1"},
        {"xglibc.malloc.hugetlb=0", "xglibc.malloc.hugetlb=0:glibc.malloc.hugetlb=1"},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(MXTunablesWithHugePageHeap(given), expected) << (given ? given : "(unset)");
}

TEST(ProgramTest, RefusesAFrameLimitThatIsNotAPlainNumberThatFits)
{
    for (const char* limit :
         {"many", " -1", "-1", "99999999999999999999", "18446744073709551616", "+5", "5 ", "0x10"})
    {
        SCOPED_TRACE(limit);
        MXProgram program({std::string("KELVARAN_FRAME_LIMIT=") + limit});
        ASSERT_TRUE(program.IsRunning());
        EXPECT_FALSE(program.WaitForLine("never printed"));
        ASSERT_FALSE(program.TimedOut()) << "taken as a frame limit: the program kept running";
        const int status = program.Wait();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 255);
        // The text once, on standard error, as one line; nothing of it on standard output.
        const std::string text =
            std::string("KELVARAN_FRAME_LIMIT must be a number of frames, not '") + limit + "'";
        const std::string errors = program.ReadErrors();
        EXPECT_EQ(CountOf(errors, text), 1) << errors;
        EXPECT_EQ(CountOf(errors, text + "\n"), 1) << errors;
        EXPECT_EQ(CountOf(program.GetOutput(), "KELVARAN_FRAME_LIMIT"), 0) << program.GetOutput();
    }
}

TEST(ProgramTest, FrameLimitIsAPlainDecimalThatFits)
{
    struct tCase
    {
        const char* m_szText;
        bool m_bAccepted;
        uint64_t m_uqFrames;
    };
    const tCase cases[] = {
        {"100", true, 100},
        {"0", true, 0},
        {"007", true, 7},
        {"18446744073709551615", true, UINT64_MAX},
        {"18446744073709551616", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"-1", false, 0},
        {" -1", false, 0},
        {"+1", false, 0},
        {"1e3", false, 0},
        {"0x10", false, 0},
        {"1.5", false, 0},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szText);
        uint64_t frames = 42;
        EXPECT_EQ(MXParseFrameLimit(c.m_szText, frames), c.m_bAccepted);
        EXPECT_EQ(frames, c.m_bAccepted ? c.m_uqFrames : 42u) << "unchanged when refused";
    }
    uint64_t frames = 42;
    EXPECT_FALSE(MXParseFrameLimit(nullptr, frames));
}

// Two runs of the program on one user folder: the first repairs a stored full-screen mode the offscreen
// display cannot show and saves the settings with the rest unchanged; the second reads them back and has
// nothing to repair.
TEST(ProgramTest, SettingsSavedByOneRunAreWhatTheNextRunStartsWith)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    GHDeclarePlayerDataTypes();
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    tScratchFolder userData;
    userData.Write("Kelvaran/user.txt", "id=4242\nname=Tester\n");
    const std::string settingsFile = userData / "Kelvaran/4242/settingsv5.dat";
    {
        GHPlayerConfigSettings settings;
        settings.m_ulVolume_Modifier_Music = 50;
        settings.m_ulWindowStyle = 0;
        settings.m_ulResolution_Width = 1234;
        MXIOStream_MemoryDynamic stream;
        reflection->Serialize(&stream, &settings, GHPlayerConfigSettings::GetReflectedDataType(), nullptr,
                              true);
        userData.Write("Kelvaran/4242/settingsv5.dat",
                       std::string(reinterpret_cast<const char*>(stream.GetBuffer()), stream.GetSize()));
    }
    const std::vector<std::string> environment = {"XDG_DATA_HOME=" + userData.Path().string(),
                                                  "KELVARAN_FRAME_LIMIT=2"};
    for (int run = 1; run <= 2; ++run)
    {
        SCOPED_TRACE(run);
        MXProgram program(environment);
        ASSERT_TRUE(program.IsRunning());
        EXPECT_TRUE(program.WaitForLine("Platform user 'Tester' (4242), language en_US"))
            << program.GetOutput();
        const int status = program.Wait();
        const std::string errors = program.ReadErrors();
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
        EXPECT_EQ(errors.find("The resolution 1234 720 was not valid") != std::string::npos, run == 1)
            << errors;
        EXPECT_EQ(errors.find("Storage error"), std::string::npos) << errors;
    }
    std::ifstream input(settingsFile, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(input)),
                                     std::istreambuf_iterator<char>());
    // The run wrote the settings in their checked container.
    size_t offset = 0;
    size_t size = 0;
    ASSERT_EQ(GHProfileStorage::UnwrapContainer(bytes, offset, size), GHProfileStorage::eUnwrap::OK);
    MXIOStream_MemoryDynamic stream;
    stream.Write(bytes.data() + offset, size);
    stream.Seek(0);
    MXReflectedDataType* type = GHPlayerConfigSettings::GetReflectedDataType();
    auto* saved =
        static_cast<GHPlayerConfigSettings*>(reflection->Deserialize(&stream, &type, true, false, true));
    reflection->RunPendingPostLoads();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->m_ulVolume_Modifier_Music, 50u);
    const bool repairedMode = saved->m_ulWindowStyle == 0 && saved->m_ulResolution_Width != 1234;
    EXPECT_TRUE(saved->m_ulWindowStyle == 1 || repairedMode) << saved->m_ulWindowStyle;
    type->GetObjectConstructor()->Destroy(saved);
}
