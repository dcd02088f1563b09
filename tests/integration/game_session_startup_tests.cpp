// The game's start-up with its session: the data first, then the session with the player's profile and
// settings, then the picture made with those settings; and the settings carried from one start to the next.
#include "Audio/MXAudioInterface.h"
#include "Audio/MXOpenALLibraryWrapper.h"
#include "Input/MXInputProcess.h"
#include "Input/MXInputTranslator.h"
#include "Platform/MXPlatformController.h"
#include "ProcessManager/MXProcess.h"
#include "ProcessManager/MXProcessManagerImpl.h"
#include "ProgramProcesses.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ProjectData/MXProjectData_Core_Raw_InputTranslator.h"
#include "RenderGL/MXTexture.h"
#include "Rendering/MXProjectData_Core_RenderPipeline.h"
#include "Rendering/MXRenderPipeline.h"
#include "SampleChecks.h"
#include "SampleEngine.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "TestLog.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "codelib/GHInputCommand.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/MXGameStateManager.h"
#include "gamestates/MXGameStatePreview.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "session/GHGameSession.h"
#include "world/MXWorldImpl.h"

#include <epoxy/gl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_aStartupSteps;

void RecordGameStartupStep(const char* step)
{
    g_aStartupSteps.emplace_back(step);
}

// The program's start-up up to the frame loop, with the platform services that keep the profile.
tSampleEngine BootGameWithSession()
{
    return BootSampleEngine(true, true);
}

void ShutdownGame(tSampleEngine& engine)
{
    ShutdownWithPads(engine);
    delete engine.m_pResources;
}
} // namespace

class GameSessionStartupTest : public testing::Test
{
public:
    void SetUp() override { ASSERT_EQ(chdir(MX_DATA_DIR), 0); }

    tScratchFolder m_UserData;
    tScopedEnv m_Xdg{"XDG_DATA_HOME", m_UserData.Path().string()};
};

TEST_F(GameSessionStartupTest, TheStartUpRunsFromTheFrameworkToTheFrameLoopInOrderAndWarnsOfNothing)
{
    MXTestLog log;
    g_aStartupSteps.clear();
    MXSetStartupStepListener(&RecordGameStartupStep);
    tSampleEngine engine = BootGameWithSession();
    MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
    ASSERT_NE(gameLogic, nullptr);
    // The game-logic process was attached before the data came in: it pushed nothing of its own.
    EXPECT_EQ(gameLogic->GetGameStateManager()->GetTopState(), nullptr);
    engine.m_pFramework->SetFrameLimit(2);
    StartGame(engine.m_pResources, engine.m_pFramework);
    MXSetStartupStepListener(nullptr);

    const std::vector<std::string> expected = {"CreateFramework",
                                               "ActivateInstance Kelvaran",
                                               "InitializeResources",
                                               "SetInterfaceLanguage",
                                               "ActivateGameSessionInstance",
                                               "ApplyRenderSettings",
                                               "CheckAndFixResolution",
                                               "CreateSwapChain",
                                               "CreatePipeline",
                                               "CreateCamera",
                                               "ActivatePipeline",
                                               "StartGame",
                                               "PushStartState",
                                               "CloseSplashScreen",
                                               "RunLoop"};
    EXPECT_EQ(g_aStartupSteps, expected);
    GHGameSession* session = GHGameSession::GetInstance();
    ASSERT_NE(session, nullptr);
    // Its instance came second: the session is updated after the renderer.
    auto& processes = *static_cast<MXProcessManagerImpl*>(engine.m_pFramework->GetProcessManager());
    const uint32_t count = processes.GetProcessCount();
    ASSERT_GE(count, 2u);
    EXPECT_EQ(processes.GetProcess(count - 1), session);
    EXPECT_EQ(processes.GetProcess(count - 2)->GetType()->m_strName, "MXRendererProcess");
    ASSERT_NE(session->GetConfigSettings(), nullptr);
    ASSERT_NE(session->GetPlayerData(), nullptr);
    // A first start: the defaults, silently.
    EXPECT_EQ(session->GetConfigSettings()->m_ulWindowStyle, 1u);
    EXPECT_FLOAT_EQ(session->GetPlayerData()->m_fPlayerVersion, 1.1f);
    // The first state is the start state's clone, and the only one.
    MXGameState* top = gameLogic->GetGameStateManager()->GetTopState();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetType(), *MXGameStatePreview::GetStaticType());
    EXPECT_EQ(gameLogic->GetGameStateManager()->GetPreviousState(), nullptr);
    ExpectOnlyKnownSampleWarnings(log);
    ShutdownGame(engine);
    EXPECT_EQ(GHGameSession::GetInstance(), nullptr);
}

// The program as a user runs it, for a few frames on the sample: its standard error holds at most the
// line that says a machine has no sound.
TEST_F(GameSessionStartupTest, TheProgramsStandardErrorHoldsNoWarningOnTheSample)
{
    const std::string errorFile = (m_UserData.Path() / "stderr.txt").string();
    tProcess program = StartProgram(
        {MX_KELVARAN_EXECUTABLE},
        {"KELVARAN_FRAME_LIMIT=5", "SDL_VIDEODRIVER=offscreen", "KELVARAN_NO_DIALOGS=1"}, false, errorFile);
    tProgramReaper reaper{{&program}};
    ASSERT_GT(program.m_iPid, 0);
    EXPECT_EQ(FinishProgram(program, std::chrono::steady_clock::now() + std::chrono::minutes(3)), 0)
        << program.m_strOutput;
    EXPECT_THAT(UnexpectedErrorEntries(errorFile), testing::IsEmpty());
    EXPECT_NE(program.m_strOutput.find("Platform user"), std::string::npos) << program.m_strOutput;
    // The code libraries register last, after the message system, the platform services and the renderer:
    // the first type the game's list declares prints after the platform's user line.
    const std::size_t codeLibrary = program.m_strOutput.find("\nGHActorCode_SubChunkPrefab\n");
    ASSERT_NE(codeLibrary, std::string::npos);
    EXPECT_LT(program.m_strOutput.find("Platform user"), codeLibrary);
}

TEST_F(GameSessionStartupTest, AMusicVolumeOfFiftyIsHalfTheMusicGroupAndComesBackAtTheNextStart)
{
    // The loopback device: groups keep their volumes only with a device behind them.
    MXOpenALLibraryWrapper::SetDeviceSettings({true, 44100, false});
    {
        tSampleEngine engine = BootGameWithSession();
        GHGameSession* session = GHGameSession::GetInstance();
        ASSERT_NE(session, nullptr);
        session->GetConfigSettings()->SetMusicVolume(50);
        EXPECT_FLOAT_EQ(
            MXAudioInterface::GetInstance()->GetVolumeGroupUserSettingVolumeMultiplierByName("MUSIC"), 0.5f);
        session->SaveProfile(false);
        while (!session->IsSavingDone())
            usleep(10000);
        EXPECT_FALSE(session->GetProfileStorage().HasLastWriteFailed(GHProfileStorage::kSlotSettings));
        ShutdownGame(engine);
    }
    tSampleEngine engine = BootGameWithSession();
    GHGameSession* session = GHGameSession::GetInstance();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetConfigSettings()->GetMusicVolume(), 50u);
    EXPECT_FLOAT_EQ(MXAudioInterface::GetInstance()->GetVolumeGroupUserSettingVolumeMultiplierByName("MUSIC"),
                    0.5f);
    ShutdownGame(engine);
    MXOpenALLibraryWrapper::SetDeviceSettings({});
}

// The player's bindings on the sample data: the five binding resources are loaded, the translators work on
// the settings' current copies, and a switch of the controller kind applies the gamepad mode's layout only
// when its name differs.
TEST_F(GameSessionStartupTest, TheSampleBindingsDriveTheTranslatorsAndAPadAppliesTheModesLayout)
{
    tSampleEngine engine = BootGameWithSession();
    GHGameSession* session = GHGameSession::GetInstance();
    ASSERT_NE(session, nullptr);
    GHPlayerConfigSettings& settings = *session->GetConfigSettings();
    for (const char* name : {"default", "gamepadfree", "gamepad1", "gamepad2", "gamepad3"})
        EXPECT_NE(MXProjectData_Core_Raw_InputTranslator::FindByName(name), nullptr) << name;
    ASSERT_NE(g_pKeyboardTranslator, nullptr);
    ASSERT_NE(g_pGamepadTranslator, nullptr);
    EXPECT_EQ(g_pKeyboardTranslator->GetConfig(), settings.m_pInputConfigKeyboardCurrent_V2);
    EXPECT_EQ(g_pGamepadTranslator->GetConfig(), settings.m_pInputConfigCurrent_V2);
    EXPECT_EQ(settings.m_pInputConfigKeyboardCurrent_V2->m_strName, "default");
    EXPECT_EQ(settings.m_pInputConfigCurrent_V2->m_strName, "gamepad1");
    EXPECT_GT(g_pGamepadTranslator->GetCommandNumMappedInputs(GHINPUTCOMMAND_JUMP), 0);
    EXPECT_GT(g_pKeyboardTranslator->GetCommandNumMappedInputs(GHINPUTCOMMAND_MOVELEFT), 0);
    // A settings object made beside the profile's (a copy, a type's default) leaves the live translators
    // alone, also when it goes.
    const MXInputTranslator* keys = g_pKeyboardTranslator;
    const MXInputTranslator* pads = g_pGamepadTranslator;
    delete new GHPlayerConfigSettings;
    EXPECT_EQ(g_pKeyboardTranslator, keys);
    EXPECT_EQ(g_pGamepadTranslator, pads);

    MXInputProcess* input = MXInputProcess::GetInstance();
    ASSERT_NE(input, nullptr);
    MXRefPtr<MXPlatform_Controller> pad(new MXPlatformController_SDL(91, MX_CONTROLLER_KIND_GAMEPAD,
                                                                     MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER,
                                                                     0, true, MX_CONTROLLER_NO_USER));
    const auto usePad = [&](bool on)
    {
        input->SetExclusiveController(on ? pad.get() : nullptr);
        if (!on)
            input->SetActiveController(nullptr);
        input->UpdateActiveController();
    };
    // Mode 1 with "gamepad1" already current: the kind is taken, the bindings stay.
    const MXProjectData_Core_Raw_InputTranslator* current = settings.m_pInputConfigCurrent_V2;
    usePad(true);
    settings.ApplyActiveControllerConfig();
    EXPECT_EQ(settings.m_ulActiveControllerKind, 2u);
    EXPECT_EQ(settings.m_pInputConfigCurrent_V2, current);

    usePad(false);
    settings.ApplyActiveControllerConfig();
    EXPECT_EQ(settings.m_ulActiveControllerKind, 0u);
    settings.m_eGamepadMode = GAMEPADMODE_3;
    usePad(true);
    settings.ApplyActiveControllerConfig();
    ASSERT_NE(settings.m_pInputConfigCurrent_V2, current);
    EXPECT_EQ(settings.m_pInputConfigCurrent_V2->m_strName, "gamepad3");
    EXPECT_EQ(g_pGamepadTranslator->GetConfig(), settings.m_pInputConfigCurrent_V2);
    // Further pad input without a change of kind rebuilds nothing.
    current = settings.m_pInputConfigCurrent_V2;
    settings.ApplyActiveControllerConfig();
    EXPECT_EQ(settings.m_pInputConfigCurrent_V2, current);
    usePad(false);
    ShutdownGame(engine);
    EXPECT_EQ(g_pKeyboardTranslator, nullptr) << "the settings end their translators";
    EXPECT_EQ(g_pGamepadTranslator, nullptr);
}

// The session takes the frame's input from the input process and hands it to the game-state stack.
TEST_F(GameSessionStartupTest, TheSessionReceivesTheFramesInputForTheStateStack)
{
    tSampleEngine engine = BootGameWithSession();
    GHGameSession* session = GHGameSession::GetInstance();
    ASSERT_NE(session, nullptr);
    MXInputProcess* input = MXInputProcess::GetInstance();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->GetReceiver(), static_cast<MXInputReceiver*>(session));
    MXGameStateManager* states = MXGameLogicInterface::GetInstance()->GetGameStateManager();
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(session->HandleInput(input->GetInputState()), states->HandleInput(input->GetInputState()));
    ShutdownGame(engine);
}

// A hero for a slot in the sample world: made from the global config's player prefab at the slot's start
// position, counted and found by its slot, and gone with its slot after a despawn.
TEST_F(GameSessionStartupTest, ASpawnedHeroStandsAtItsStartAndADespawnEmptiesItsSlot)
{
    tSampleEngine engine = BootGameWithSession();
    engine.m_pFramework->SetFrameLimit(2);
    StartGame(engine.m_pResources, engine.m_pFramework);
    GHGameSession* session = GHGameSession::GetInstance();
    ASSERT_NE(session, nullptr);
    GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    ASSERT_NE(config, nullptr);
    MXProjectData_Core_Raw_ActorPrefab* const sampleTemplate = config->m_pPlayer->m_pDefaultPlayerPrefab;
    // The hero's own prefab comes with the hero; any sample prefab stands in for it here.
    config->m_pPlayer->m_pDefaultPlayerPrefab = MXProjectData_Core_Raw_ActorPrefab::FindByName("crate");
    ASSERT_NE(config->m_pPlayer->m_pDefaultPlayerPrefab, nullptr);

    GHCoopSession& coop = session->GetCoopSession();
    coop.SetStartingLocation(MXVector3(120.0f, 0.0f, 40.0f), 1, false);
    session->SpawnPlayer(1, nullptr, false);
    MXActorEntry* hero = session->GetPlayer(1, true);
    ASSERT_NE(hero, nullptr);
    auto* place = hero->GetComponent<MXActorComponent_Object3D>();
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->m_vPosition, MXVector3(120.0f, 0.0f, 40.0f));
    EXPECT_EQ(coop.GetPlayerStatus(1).m_usNetworkId, hero->m_usNetworkId);
    EXPECT_EQ(session->GetNumPlayers(), 1);
    EXPECT_EQ(session->GetPlayerIndexOfActor(hero), 1u);
    session->CollectAuthorityPlayerSlots();
    EXPECT_EQ(session->GetAuthorityPlayerSlots(), std::vector<uint32_t>{1});
    EXPECT_EQ(session->GetLocalPlayerIndex(), 0u) << "restored after the hero's creation";

    session->DespawnPlayer(1);
    EXPECT_EQ(session->GetPlayer(1, true), nullptr);
    EXPECT_EQ(coop.GetPlayerStatus(1).m_usNetworkId, 0xFFFF);
    engine.m_pFramework->RunFrame();
    EXPECT_EQ(session->GetNumPlayers(), 0);

    // A hero the session did not make, here the sample's marker, takes the first free slot; the world's end
    // reaches the session through its destroy callback.
    MXActorEntry* marker = nullptr;
    for (MXActorEntry* actor :
         static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld())->GetAllActors())
        if (actor->m_pEntryData && actor->m_pEntryData->m_strName == "marker")
            marker = actor;
    ASSERT_NE(marker, nullptr);
    session->AddPlayerActor(marker);
    EXPECT_EQ(session->GetPlayer(0, true), marker);
    config->m_pPlayer->m_pDefaultPlayerPrefab = sampleTemplate;
    ShutdownGame(engine);
}

// The front end's first frame shows the logo and draws no world: the start-up makes no device storage for
// the world's targets (the driver would zero-fill every one of them). Targets made again for a new picture
// size, or by a second activation, wait for their first use the same way.
TEST_F(GameSessionStartupTest, TheLogosFramesMakeNoStorageForTheWorldsTargets)
{
    tScopedEnv preview{"KELVARAN_PREVIEW", nullptr};
    tSampleEngine engine = BootGameWithSession();
    engine.m_pFramework->SetFrameLimit(1);
    StartGame(engine.m_pResources, engine.m_pFramework);
    MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
    auto* pipeline = static_cast<MXRenderPipelineImpl*>(engine.m_pPipeline);
    ASSERT_NE(pipeline, nullptr);
    const auto expectStorageForTheLogoAlone = [&](uint32_t width, uint32_t height)
    {
        EXPECT_NE(dynamic_cast<GHGameState_BumperVideo*>(gameLogic->GetGameStateManager()->GetTopState()),
                  nullptr);
        const auto find = [pipeline](const char* name)
        { return static_cast<MXTexture*>(pipeline->FindRenderBufferTexture(name)); };
        for (const char* world :
             {"GBuffer_Albedo", "GBuffer_Normal", "GBuffer_Material", "GBuffer_Depth", "LightBuffer",
              "ShadowMask", "SSAO", "SSAOScratch", "FocusedColor", "ShadowAtlas", "MaterialTable",
              "ParticleBuffer", "ParticleAccum", "SceneColor"})
        {
            MXTexture* texture = find(world);
            ASSERT_NE(texture, nullptr) << world;
            EXPECT_FALSE(texture->HasDeviceStorage()) << world;
        }
        // Made for the picture's size, still waiting for a world to draw.
        MXTexture* scene = find("SceneColor");
        EXPECT_EQ(scene->GetWidth(), width);
        EXPECT_EQ(scene->GetHeight(), height);
    };
    {
        SCOPED_TRACE("the first frame");
        const tPictureSize size = DrawnPictureSize();
        expectStorageForTheLogoAlone(size.m_ulWidth, size.m_ulHeight);
    }
    {
        SCOPED_TRACE("a new picture size");
        ASSERT_TRUE(DrawPictureAt(engine.m_pFramework, {200, 120}));
        expectStorageForTheLogoAlone(200, 120);
    }
    {
        SCOPED_TRACE("a second activation");
        pipeline->SetInitialized(false);
        pipeline->SetInitialized(true);
        engine.m_pFramework->RunFrame();
        expectStorageForTheLogoAlone(200, 120);
    }
    ShutdownGame(engine);
}
