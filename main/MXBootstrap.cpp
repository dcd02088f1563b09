#include "MXBootstrap.h"
#include "MXLaunchEnvironment.h"

#include "Animation/MXAnimationProcessMX.h"
#include "Animation/MXResourcePlugin_Core_AnimationClip.h"
#include "Audio/MXAudioPlayers.h"
#include "Audio/MXAudioProcess.h"
#include "Audio/MXSoundPlaybackManager.h"
#include "FileManager/MXFileSystemInterface.h"
#include "Foundation/MXError.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Foundation/MXStringUtils.h"
#include "Framework/MXFramework.h"
#include "Framework/MXGlobalInfo.h"
#include "Framework/MXPluginInitContext.h"
#include "Framework/MXTime.h"
#include "Input/MXInputProcess.h"
#include "Interface/MXInterfaceInternalization.h"
#include "Particles/MXParticlesProcess.h"
#include "Platform/MXPlatformNetworkSession.h"
#include "Platform/MXPlatformServiceInput.h"
#include "Platform/MXPlatformServiceLan.h"
#include "Platform/MXPlatformServiceStorage.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformServices.h"
#include "Platform/MXPlatformServicesProcess.h"
#include "ProjectData/MXProjectData_Core_Framework.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "ProjectData/MXProjectData_Core_RenderConfig.h"
#include "Reflection/MXReflectionInterface.h"
#include "RenderGL/MXRenderer_GL.h"
#include "RenderGL/MXResourcePlugin_Core_OGL.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderInterfaceProvider.h"
#include "Rendering/MXRenderPipeline.h"
#include "Rendering/MXRendererInterface.h"
#include "Rendering/MXRendererProcess.h"
#include "Rendering/MXVertexBufferSource.h"
#include "ResourcePlugin/MXResourcePlugin_Core.h"
#include "ResourceSystem/MXResourceDescriptor.h"
#include "ResourceSystem/MXResourcePlugin.h"
#include "ResourceSystem/MXResourceSystemTypes.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "TypeManager/MXTypeManager.h"
#include "Video/MXVideoProcess.h"
#include "codelib/GHCodeLib_Registration.h"
#include "codelib/MXCodeLib_Engine_Registration.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/MXGameState.h"
#include "gamestates/MXGameStateManager.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "process/MXGameLogicProcess.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_LevelTemplate.h"
#include "world/MXWorldNetworkMessages.h"

#include <SDL.h>
#include <cinttypes>
#include <cstdio>
#include <initializer_list>
#include <vector>

namespace
{
MXProjectData_Core_CodeLibrary* MakeCodeLibrary(const char* name, const char* projectFile,
                                                const char* dllName)
{
    auto* library = new MXProjectData_Core_CodeLibrary;
    library->m_strName = name;
    library->m_strProjectFile = projectFile;
    library->m_strDLLName = dllName;
    return library;
}

// An instance named as its game, with the "debug" process configuration and the processes in update order.
MXProjectData_Core_FrameworkInstance* MakeInstance(const char* name,
                                                   std::initializer_list<const char*> processes)
{
    auto* instance = new MXProjectData_Core_FrameworkInstance;
    instance->m_strName = name;
    instance->m_bShippingVersion = false;
    MXProjectData_Core_GameInfo& game = *instance->m_pGame;
    game.m_strAppName = name;
    game.m_strInfo = "Internal";
    game.m_ulIconId = 0xFFFFFFFF;
    game.m_strGameTitle = name;
    MXProjectData_Core_ProcessConfig& config = *instance->m_pConfig;
    config.m_strName = "debug";
    for (const char* processType : processes)
    {
        auto* process = new MXProjectData_Core_ProcessInstance;
        process->m_strProcessTypeName = processType;
        config.m_apProcess.push_back(process);
    }
    return instance;
}

MXProjectData_Core_FrameworkInstance* MakeKelvaranInstance()
{
    // Creation order is update order.
    MXProjectData_Core_FrameworkInstance* instance = MakeInstance(
        "Kelvaran", {"MXInputProcess", "MXPlatformServicesProcess", "MXGameLogicProcess",
                     "MXParticlesProcess", "MXAnimationProcessMX", "MXPhysicsProcessBullet",
                     "MXInterfaceProcess", "MXAudioProcess", "MXVideoProcess", "MXRendererProcess"});
    MXProjectData_Core_GameInfo& game = *instance->m_pGame;
    game.m_aLibraries.push_back(MakeCodeLibrary(
        "Engine Code Library", "$(EngineCode)\\codelib\\MXCodeLib_Engine\\src\\CMakeLists.txt",
        "MXCodeLib_Engine.dll"));
    game.m_aLibraries.push_back(MakeCodeLibrary(
        "Tolmere Code Library", "$(EngineCode)\\codelib\\GHCodeLib\\src\\CMakeLists.txt", "GHCodeLib.dll"));

    return instance;
}

// The render API's own data types and cookers: its plug-in is the class the resource system names for the
// current render API. Like the core plug-in, it is needed only while it registers.
void InitializeRenderApiPlugin(MXResourceSystem_Impl& system, const MXPluginInitContext& context)
{
    MXRenderApiInfo* api = system.GetCurrentRenderApi();
    if (!api)
        MXFatal("No render API is current: its resource plug-in cannot be made");
    MXRefPtr<MXTypedObject> object =
        MXTypeManagerImpl::GetInstance()->CreateObject(api->m_strPluginTypeName.c_str());
    auto* plugin = dynamic_cast<MXResourcePlugin*>(object.get());
    if (!plugin)
        MXFatal("No resource plug-in '%s' exists for the render API '%s'", api->m_strPluginTypeName.c_str(),
                api->m_strShortName.c_str());
    plugin->Initialize(context);
}

MXStartupStepListener s_pStartupStepListener = nullptr;

void RecordStartupStep(const char* step)
{
    if (s_pStartupStepListener)
        s_pStartupStepListener(step);
}

// The quality sets, the anisotropy and the texture mip skip from the player's settings; sets or settings
// the data lacks leave the renderer as it is.
void ApplyRenderSettings(MXRendererInterface& renderer, GHPlayerConfigSettings& settings)
{
    for (const GHPlayerConfigSettings::tQualitySetting& quality : GHPlayerConfigSettings::kQualitySettings)
        if (auto* set = MXProjectData_Core_RenderConfigSet::FindByName(quality.m_szSetName))
            set->SelectConfig(static_cast<int32_t>(settings.*quality.m_pMember));
    renderer.SetAnisotropy(static_cast<int32_t>(settings.m_ulMaxAnisotropy));
    auto* textures = MXProjectData_Core_RenderConfigSet::FindByName("TextureQuality");
    if (!textures || !textures->GetActiveConfig())
        return;
    uint32_t mipSkip = 0;
    for (const MXProjectData_Core_RenderConfig_Action* action : textures->GetActiveConfig()->m_apActions)
    {
        if (action && action->m_strName == "MipSkip")
        {
            mipSkip = action->m_ulValue;
            break;
        }
    }
    renderer.SetTextureMipSkip(static_cast<int32_t>(mipSkip));
}

void PublishGlobalInfo()
{
    // Held for the life of the process: the record is read through its cell by every code library.
    static auto* s_pCell =
        new MXSharedMemoryPtr<tGlobalInfo>(tGlobalInfo::kCellTypeKey, tGlobalInfo::kCellGroupKey);
    tGlobalInfo* info = s_pCell->Get();
    if (!info)
    {
        info = new tGlobalInfo;
        info->m_bFlag = 0;
        s_pCell->Set(info);
    }
    info->m_bFlag = 0;
}

// The classes and reflected types registered before the resource system, in their fixed order (each
// declaration prints its name): the platform's messages, the render, world, animation, audio, video and
// particle libraries' types. Most classes registered themselves during static initialisation already;
// their getters then only return the record.
void RegisterForcedTypes()
{
    MXPlatformServiceInputSDL_AddControllerMsg::GetStaticType();
    MXPlatformServiceInputSDL_ControllerStatusChangedMsg::GetStaticType();
    std::fputs("MXNetworkMessage_S2P_Player_Dropped\nMXNetworkMessage_S2P_Player_Joined\n", stdout);
    MXPlatformServiceStorageNULL_WriteDoneMsg::GetStaticType();
    MXPlatformServiceStorageNULL_ReadDoneMsg::GetStaticType();
    MXPlatformServicesProcess::GetStaticType();
    MXRendererProcess::GetStaticType();
    MXVertexBufferSource_tVertexComponent::GetReflectedDataType();
    MXVertexBufferSource_tVertexDeclaration::GetReflectedDataType();
    MXRegisterRenderTypes();
    MXWorldDatagram_P2S_RequestInitialWorldState::GetReflectedDataType();
    MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType();
    MXNetworkMessage_Keyframe_UpdateWorldState::GetReflectedDataType();
    MXNetworkMessage_Keyframe_UpdateWorldStateSnapshot::GetReflectedDataType();
    MXNetworkMessage_UpdateWorldState::GetReflectedDataType();
    MXNetworkMessage_UpdateNetworkFinished::GetReflectedDataType();
    MXNetworkMessage_S2P_WorldDestroyed::GetReflectedDataType();
    MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType();
    MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType();
    MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType();
    MXNetworkMessage_P2P_Heartbeat_Discovery::GetReflectedDataType();
    MXProjectData_Core_Raw_ActorWorldRef::GetReflectedDataType();
    MXProjectData_Core_Raw_ActorWorld::GetReflectedDataType();
    MXGameLogicProcess::GetStaticType();
    MXRegisterWorldTypes();
    MXInputProcess::GetStaticType();
    MXRegisterAnimationTypes();
    MXAudioProcess::GetStaticType();
    MXAudioProcess::GetStaticType();
    MXAudioPlayer2D::GetStaticType();
    MXAudioPlayer3D::GetStaticType();
    MXAudioPlayerInterface::GetStaticType();
    MXMusic_TimeOfDayChanged::GetStaticType();
    MXMusic_CombatSeverityChanged::GetStaticType();
    MXMusic_StartManualMusicMode::GetStaticType();
    MXMusic_ForceMusicTrack::GetStaticType();
    MXMusic_EndManualMusicMode::GetStaticType();
    MXMusic_AudioSetSingleShotSystemChangeFactors::GetStaticType();
    MXMusic_SoundFadeOutAllBackgroundStreams::GetStaticType();
    MXMusic_SoundFadeInAllBackgroundStreams::GetStaticType();
    MXMusic_AudioStreamingRegionHasChanged::GetStaticType();
    MXMusic_AudioStreamingPositionUpdate::GetStaticType();
    MXAudioPlayerProxy2D::GetStaticType();
    MXAudioPlayerProxy3D::GetStaticType();
    MXAudioPlayerProxyInterface::GetStaticType();
    MXVideoProcess::GetStaticType();
    MXVideoProcess::GetStaticType();
    MXParticlesProcess::GetStaticType();
    MXParticlesProcess::GetStaticType();
    std::fputs("MXParticleEffect\n", stdout);
}
} // namespace

MXPlatformServiceLan* CreatePlatformServices(const char* commandLine)
{
    if (MXPlatformServiceLan* services = MXPlatformServiceLan::GetInstance())
        return services;
    auto* services = new MXPlatformServiceLan;
    services->Initialize(commandLine);
    MXPlatform_User* user = services->GetUserService()->GetLocalUser();
    std::string name;
    const bool named = MXWideStringToUtf8(user->GetDisplayName(), name);
    std::printf("Platform user '%s' (%" PRIu64 "), language %s\n", named ? name.c_str() : "?",
                user->GetUserId(),
                MXEnumConverter<tLocale>::Get().GetString(static_cast<uint32_t>(services->GetLanguage())));
    return services;
}

void RegisterCodeLibraries(MXPluginInitContext& context)
{
    MXCodeLib_Engine_RegisterTypes(context);
    GHCodeLib_RegisterTypes(context);
}

MXResourceSystem_Impl* CreateResourceSystem(MXPluginInitContext& context, bool withCodeLibraries)
{
    if (!MXFileSystemInterface::GetInstance())
        MXFileSystemInterface::DoOneTimeInit();
    // The engine's forced registrations come before any resource type; a second start-up in the same
    // process (tests) finds them done.
    static const bool s_bForced = (RegisterForcedTypes(), true);
    (void)s_bForced;
    // The data folder is scanned while the types register: nothing before the start-up reads the table.
    auto* system = new MXResourceSystem_Impl("linux", "ogl", "..\\project.xml", true);
    system->FillPluginContext(context);
    // The core types first: their registration order is their type index. What it registers stays with
    // the system; the plug-in object itself is needed no longer.
    {
        MXResourcePlugin_Core core;
        core.Initialize(context);
    }
    // Right after the core types.
    system->RegisterDescriptor(MXResourceDescriptor_Core_AnimationClip::GetInstance());
    MXSetResourceUpdateFunction([](MXResourceQueryInterface* resources) { return resources->Update(); });
    if (withCodeLibraries)
    {
        RegisterRenderApiPlugin(*system, context);
        RegisterCodeLibraries(context);
    }
    return system;
}

void RegisterRenderApiPlugin(MXResourceSystem_Impl& system, const MXPluginInitContext& context)
{
    InitializeRenderApiPlugin(system, context);
}

namespace
{
MXResourceInitOptions MakeResourceInitOptions(MXResourceSystem_Impl& resources)
{
    MXResourceInitOptions options;
    options.m_bImport = 1;
    // Stale cooked data (shaders compiled for GL among them) is remade before anything loads.
    options.m_bCook = 1;
    options.m_bLoadRawAndCritical = 1;
    options.m_bLoadStatic = 1;
    options.m_bRefreshRawCache = 0;
    for (uint32_t i = 0; i < resources.GetTypeCount(); ++i)
    {
        MXResourceDescriptor* descriptor = resources.GetTypeByIndex(i);
        if (descriptor->ImportsAtStartup())
            options.m_astrImportTypeList.push_back(descriptor->GetShortName());
    }
    return options;
}

// One renderer per process, never freed.
MXRenderer_GL*& RendererSlot()
{
    static MXRenderer_GL* s_pRenderer = nullptr;
    return s_pRenderer;
}
} // namespace

void InitializeResources(MXResourceSystem_Impl* resources)
{
    resources->Initialize(MakeResourceInitOptions(*resources));
}

void StartInitializeResources(MXResourceSystem_Impl* resources)
{
    resources->StartInitialize(MakeResourceInitOptions(*resources));
}

void WaitForResourceThread(MXResourceSystem_Impl* resources)
{
    resources->WaitForStartedInitialize();
}

void FinishInitializeResources(MXResourceSystem_Impl* resources)
{
    resources->FinishInitialize();
}

MXRenderer_GL* RegisterRenderer(const MXPluginInitContext& context)
{
    MXRenderer_GL*& renderer = RendererSlot();
    if (!renderer)
        renderer = new MXRenderer_GL;
    renderer->RegisterPlugin(context);
    return renderer;
}

MXRenderer_GL* CreateRenderDevice()
{
    MXRenderer_GL* renderer = RendererSlot();
    if (!renderer)
        MXFatal("The render device was asked for before the renderer's plug-in was registered");
    if (!renderer->IsInitialized())
        renderer->Initialize(true);
    return renderer;
}

MXRenderer_GL* CreateRenderer(const MXPluginInitContext& context)
{
    RegisterRenderer(context);
    return CreateRenderDevice();
}

MXRenderPipeline* InitializeRendering()
{
    MXRendererInterface* renderer = MXRendererInterface::GetInstance();
    if (!renderer)
        return nullptr;
    uint32_t width = 1280;
    uint32_t height = 720;
    uint32_t refreshNumerator = 60;
    uint32_t refreshDenominator = 1;
    int32_t windowStyle = 1; // captioned
    GHGameSession* session = GHGameSession::GetInstance();
    if (GHPlayerConfigSettings* settings = session ? session->GetConfigSettings() : nullptr)
    {
        RecordStartupStep("ApplyRenderSettings");
        ApplyRenderSettings(*renderer, *settings);
        RecordStartupStep("CheckAndFixResolution");
        settings->CheckAndFixResolution();
        width = settings->m_ulResolution_Width;
        height = settings->m_ulResolution_Height;
        refreshNumerator = settings->m_ulResolution_RefreshRate;
        refreshDenominator = settings->m_ulResolution_RefreshRate_Denominator;
        windowStyle = static_cast<int32_t>(settings->m_ulWindowStyle);
    }
    // KELVARAN_RENDER_SIZE=WxH: tests that never look at the picture draw a small one, for the software
    // rasteriser's time goes with the number of pixels. Empty: the stored resolution.
    const char* size = std::getenv("KELVARAN_RENDER_SIZE");
    if (size && *size)
    {
        unsigned w = 0, h = 0;
        if (std::sscanf(size, "%ux%u", &w, &h) == 2 && w >= 64 && h >= 64 && w <= 8192 && h <= 8192)
        {
            width = w;
            height = h;
        }
        else
            MXWarning("KELVARAN_RENDER_SIZE=%s is not WxH: the stored resolution stays", size);
    }
    RecordStartupStep("CreateSwapChain");
    // The provider takes the refresh rate, which the renderer process's own call does not pass on.
    auto* process = dynamic_cast<MXRendererProcess*>(renderer);
    MXRenderInterfaceProvider* provider = process ? process->GetProvider() : nullptr;
    MXRenderWindow* swapChain =
        provider
            ? provider->CreateRenderWindow(width, height, refreshNumerator, refreshDenominator, windowStyle,
                                           "Main Swap Chain", nullptr, nullptr)
            : renderer->CreateRenderWindow(width, height, windowStyle, "Main Swap Chain", nullptr, nullptr);
    // The renderer leaves its output windows untitled; the program's window carries the program's name.
    if (swapChain && swapChain->m_pWindow)
        SDL_SetWindowTitle(swapChain->m_pWindow, "Kelvaran");
    RecordStartupStep("CreatePipeline");
    MXRenderPipeline* pipeline = renderer->CreatePipeline("deferred_pipeline");
    pipeline->SetSwapChain(swapChain, "SwapChain");
    // The pipeline renders from it for the program's life; never freed at exit, where the camera ids it
    // gives back are gone already. A second start-up (tests) replaces it.
    static MXRenderCamera* s_pCamera = nullptr;
    delete s_pCamera;
    RecordStartupStep("CreateCamera");
    s_pCamera = renderer->CreateCamera();
    pipeline->SetCamera(s_pCamera, "Camera");
    RecordStartupStep("ActivatePipeline");
    pipeline->SetInitialized(true);
    return pipeline;
}

void ActivateGameSessionInstance(MXFramework* framework)
{
    // Lives as long as the instance is active; a second start-up (tests) replaces it.
    static MXProjectData_Core_FrameworkInstance* s_pInstance = nullptr;
    delete s_pInstance;
    s_pInstance = MakeInstance("Kelvaran_GameSession", {"GHGameSession"});
    RecordStartupStep("ActivateGameSessionInstance");
    framework->ActivateInstance("Kelvaran_GameSession", nullptr);
}

void SetInterfaceLanguage()
{
    RecordStartupStep("SetInterfaceLanguage");
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    const tLocale language = services ? services->GetLanguage() : static_cast<tLocale>(0);
    // A language without a string table (or no platform) leaves the interface in English, also after a
    // start-up in another language earlier in the process.
    MXInterfaceInternalization* texts = MXInterfaceInternalization::GetOrCreateInstance();
    if (!texts->SetLanguage(static_cast<int32_t>(language)))
        texts->SetLanguage(LOCALE_EN_US);
}

MXRenderPipeline* InitializeGame(MXResourceSystem_Impl* resources, MXFramework* framework)
{
    RecordStartupStep("InitializeResources");
    if (resources->IsInitializeStarted())
        FinishInitializeResources(resources);
    else
        InitializeResources(resources);
    SetInterfaceLanguage();
    ActivateGameSessionInstance(framework);
    return InitializeRendering();
}

void MXSetStartupStepListener(MXStartupStepListener listener)
{
    s_pStartupStepListener = listener;
}

MXFramework* CreateFramework(const MXPluginInitContext& context)
{
    // Never freed while the program runs: activation keeps pointers into it. A second start-up (tests)
    // replaces it, so only one instance answers to the name.
    static MXProjectData_Core_FrameworkInstance* s_pInstance = nullptr;
    delete s_pInstance;
    s_pInstance = MakeKelvaranInstance();

    RecordStartupStep("CreateFramework");
    PublishGlobalInfo();
    auto* framework = MXFramework::Create(context);
    // StartGame pushes the first state once the data is in; at activation there is none to look for.
    MXGameLogicProcess::SetFirstStatePushedByStartup(true);
    RecordStartupStep("ActivateInstance Kelvaran");
    framework->ActivateInstance("Kelvaran", nullptr);
    return framework;
}

MXGameState* MakeMissionStartState()
{
    GHGameSession* session = GHGameSession::GetInstance();
    GHGameSession::tMissionList missions;
    if (!session || !session->DetermineValidMissions(missions, false) || missions.empty())
        MXFatal("KELVARAN_MISSION: no mission can be drawn for the player's profile");
    // A run starts as the hero selection starts it: each slot's class with its starting equipment.
    if (GHPlayerData* data = session->GetPlayerData())
        data->ResetRunData();
    session->SetSelectedMission(std::move(missions.front()));
    // The level is built from the session's seed: a given one builds the same level on every start.
    uint64_t seed = 0;
    if (const char* text = std::getenv("KELVARAN_SEED"); text && *text)
    {
        if (!MXParseFrameLimit(text, seed) || seed == 0 || seed > UINT32_MAX)
            MXFatal("KELVARAN_SEED must be a whole number from 1 to 4294967295, not '%s'", text);
        session->SetRandomSeed(static_cast<uint32_t>(seed));
    }
    MXGameState* state = CloneStateDefinition(kMissionStateName);
    if (!state)
        MXFatal("Failed to find the mission gamestate def '%s'", kMissionStateName);
    return state;
}

void StartGame(MXResourceSystem_Impl* resources, MXFramework* framework)
{
    // The front end starts with the logo video; the preview shows the sample world on its own.
    const char* kStartStateName = MXIsSettingOn("KELVARAN_PREVIEW") ? "Morvane_Start" : "initial";
    RecordStartupStep("StartGame");
    std::vector<MXReflectedDataType*> dataTypes;
    MXReflectionInterface::GetInstance()->GetAllDataTypes(dataTypes);
    MXTypeManagerImpl::GetInstance()->BindTypeSlots(dataTypes);

    MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
    if (!gameLogic)
        MXFatal("Tried to start the game, but no gamelogic process exists - the framework instance "
                "\"Kelvaran\" must be active");
    // Without its first state the game cannot start: a definition that holds no game state counts as none
    // (its own warning says why).
    MXGameState* state = nullptr;
    if (MXIsSettingOn("KELVARAN_MISSION"))
        state = MakeMissionStartState();
    else if (const MXProjectData_Core_GameState* definition =
                 MXProjectData_Core_GameState::FindByName(kStartStateName))
        state = MXCloneGameState(*definition);
    if (!state)
        MXFatal("Failed to find initial gamestate def '%s' - possibly caused by gamestate library not being "
                "loaded, or not having the initial state",
                kStartStateName);
    RecordStartupStep("PushStartState");
    gameLogic->GetGameStateManager()->AddStateToStack(state, true);
    RecordStartupStep("CloseSplashScreen");
    resources->CloseSplashScreen();

    // From here on every frame updates every process.
    tTimeData* clock = MXTime::GetTimeData();
    clock->m_fAccumulator = 0.0f;
    clock->m_fMinStep = 0.0f;
    clock->m_fMaxStep = 1.0f;
    // The first frame is timed from here: the loading before it is no time the game played (a movie
    // started by the first state would skip its opening by as much).
    clock->m_Timer.Start();
    RecordStartupStep("RunLoop");
    framework->RunLoop();
}

bool MXParseFrameLimit(const char* text, uint64_t& frames)
{
    if (!text || !*text)
        return false;
    uint64_t value = 0;
    for (const char* c = text; *c; ++c)
    {
        if (*c < '0' || *c > '9')
            return false;
        const uint64_t digit = static_cast<uint64_t>(*c - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return false; // would not fit
        value = value * 10 + digit;
    }
    frames = value;
    return true;
}

void MXStandardErrorLogListener::OnLog(const char* channel, uint32_t level, const char* message)
{
    if (level == MX_LOG_WARNING)
        std::fprintf(stderr, "%s::%s\n", channel, message);
}
