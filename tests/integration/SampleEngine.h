// The program's own start-up on the built game folder, as the tests that need a whole engine make it: the
// caller changes into the game's data folder first.
#pragma once

#include "FileManager/MXFileSystemInterface.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "Input/MXInputProcess.h"
#include "Input/MXInputProvider.h"
#include "MXBootstrap.h"
#include "MessageSystem/MXMessageInterface.h"
#include "MessageSystem/MXMessageSystem.h"
#include "Platform/MXPlatformServiceLan.h"
#include "PlatformSDL/MXInputProviders_SDL.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXRenderInterfaceProvider.h"
#include "Rendering/MXRendererInterface.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "ScopedEnv.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

// The suites' environment draws a small picture (KELVARAN_RENDER_SIZE) on the software rasteriser's calling
// thread (LP_NUM_THREADS), for its time goes with the pixels. A test that looks at the picture holds one of
// these while it boots: the player's size, drawn by the rasteriser's workers; engines it starts inherit it.
struct tPlayersPictureSize
{
    tScopedEnv m_Size{"KELVARAN_RENDER_SIZE", nullptr};
    tScopedEnv m_RasteriserThreads{"LP_NUM_THREADS", nullptr};
};

// A booted program's picture size changed between frames, the way the options apply a display mode: a test
// reaches its screen at the suites' small size and draws at the player's size only the frames it reads.
struct tPictureSize
{
    uint32_t m_ulWidth = 0;
    uint32_t m_ulHeight = 0;
    bool operator==(const tPictureSize&) const = default;
};

// The back buffer's size now; zero without a renderer.
inline tPictureSize DrawnPictureSize()
{
    int32_t width = 0, height = 0;
    if (MXRendererInterface* renderer = MXRendererInterface::GetInstance())
        static_cast<void>(renderer->GetBackBufferInfo(width, height));
    return {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
}

// Draws at this size from the next frame on: runs frames until the back buffer has it, and one more, so that
// the movies laid out for the size are drawn at it too. False when the size never comes.
inline bool DrawPictureAt(MXFramework* framework, tPictureSize size, int32_t windowStyle = 1)
{
    MXRendererInterface* renderer = MXRendererInterface::GetInstance();
    if (!renderer)
        return false;
    renderer->SetDisplayMode(MXDisplayMode{size.m_ulWidth, size.m_ulHeight, 60, 1, 0}, windowStyle);
    for (int frame = 0; frame < 10; ++frame)
    {
        framework->RunFrame();
        if (DrawnPictureSize() == size)
        {
            framework->RunFrame();
            return true;
        }
    }
    return false;
}

// Makes `data` the folder the next boot starts in. The process's file system is made by the first boot and
// keeps that boot's folder as its start-up root, searched with the packs found there: a test that boots
// from another game folder (a damaged copy, a packed folder) enters it with this and leaves it with
// EnterGameDataFolder(MX_DATA_DIR), so that neither it nor the tests after it load the game another test
// left behind. False when the folder cannot be entered.
inline bool EnterGameDataFolder(const std::filesystem::path& data)
{
    if (chdir(data.c_str()) != 0)
        return false;
    if (MXFileSystemInterface* files = MXFileSystemInterface::GetInstance())
    {
        // As a boot finds a file system it made itself: the old root's search entry goes with the packs
        // mounted from it. That entry's path is the root itself, which a removal names only against an
        // empty root (a removed path always gains a separator).
        std::string root;
        files->GetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, root);
        files->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, "");
        if (!root.empty())
            static_cast<void>(files->RemoveSearchPath(root.c_str(), MXFileSystemInterface::FLAG_ALL));
        files->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, data.c_str());
        static_cast<void>(files->AddSearchPath(".\\", MXFileSystemInterface::FLAG_ALL));
    }
    return true;
}

// Only builds beside the game folder know where it is; the fuzz targets name theirs otherwise.
#ifdef MX_DATA_DIR
// EnterGameDataFolder for a scope, back in the built game's data folder however the test leaves it.
struct tEnteredGameDataFolder
{
    explicit tEnteredGameDataFolder(const std::filesystem::path& data) : m_bEntered(EnterGameDataFolder(data))
    {
    }
    ~tEnteredGameDataFolder() { EnterGameDataFolder(MX_DATA_DIR); }
    tEnteredGameDataFolder(const tEnteredGameDataFolder&) = delete;
    tEnteredGameDataFolder& operator=(const tEnteredGameDataFolder&) = delete;

    bool m_bEntered;
};
#endif

struct tSampleEngine
{
    MXPluginInitContext m_Context;
    MXResourceSystem_Impl* m_pResources = nullptr;
    MXFramework* m_pFramework = nullptr;
    MXPlatformServiceLan* m_pServices = nullptr; // with pads only; the caller frees it after the framework
    MXRenderPipeline* m_pPipeline = nullptr;     // with the game session only
};

// The render API's resource plug-in and the renderer's plug-in are bound before the framework is made, as
// the renderer process requires; the data is loaded through the start-up phases. With pads, the platform
// services and SDL's input providers are made as the program makes them (the caller shuts down with
// ShutdownWithPads). With the game session, the game's start-up follows the framework (InitializeGame) as the
// program runs it.
inline tSampleEngine BootSampleEngine(bool withPads = false, bool withGameSession = false)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    tSampleEngine engine;
    engine.m_Context.m_pReflection = MXReflectionInterface::GetInstance();
    engine.m_pResources = CreateResourceSystem(engine.m_Context, false);
    MXMessageInterface::CreateMessageSystem();
    if (withPads)
    {
        engine.m_pServices = CreatePlatformServices("");
        MXInstallInputProviders_SDL();
    }
    RegisterRenderApiPlugin(*engine.m_pResources, engine.m_Context);
    CreateRenderer(engine.m_Context);
    RegisterCodeLibraries(engine.m_Context);
    engine.m_pFramework = CreateFramework(engine.m_Context);
    if (withGameSession)
        engine.m_pPipeline = InitializeGame(engine.m_pResources, engine.m_pFramework);
    else
    {
        InitializeResources(engine.m_pResources);
        // As the program's start-up does: the interface's language is per process, not per start-up.
        SetInterfaceLanguage();
    }
    return engine;
}

// Shuts a booted engine down when the test leaves it, by whatever path (a failed ASSERT returns early):
// what one test leaves behind would meet the next test of the process as a second singleton.
struct tSampleEngineShutdown
{
    explicit tSampleEngineShutdown(tSampleEngine& engine) : m_Engine(engine) {}
    tSampleEngineShutdown(const tSampleEngineShutdown&) = delete;
    tSampleEngineShutdown& operator=(const tSampleEngineShutdown&) = delete;
    ~tSampleEngineShutdown()
    {
        if (m_Engine.m_pFramework)
            m_Engine.m_pFramework->Shutdown();
        m_Engine.m_pFramework = nullptr;
        delete m_Engine.m_pResources;
        m_Engine.m_pResources = nullptr;
    }

    tSampleEngine& m_Engine;
};

// Shuts the framework of an engine booted with pads down and undoes the pads: the platform services go
// (their message registrations are kept through the shutdown, so they can leave) and later boots make no
// SDL providers.
inline void ShutdownWithPads(tSampleEngine& engine)
{
    if (MXInputProcess* input = MXInputProcess::GetInstance())
        input->WaitForInputJob();
    MXMessageInterface::GetInterface()->ProcessIncomingMessages();
    auto& registry = MXMessageSystem::tStaticData::EnsureInstancePointer();
    auto* registrations = registry.Get();
    registry.Set(nullptr);
    engine.m_pFramework->Shutdown();
    registry.Set(registrations);
    if (!MXSharedMemoryPtr<MXMessageInterface>("MXMessageInterface", "CORE_FRAMEWORK").Get())
        MXMessageInterface::CreateMessageSystem();
    delete engine.m_pServices;
    engine.m_pServices = nullptr;
    MXSetInputProviderFactory(nullptr);
}

// Updates the resource system until the check holds (the loader works beside it); false after five minutes,
// a bound for a loader that hangs, which a loaded machine's slow load stays far inside.
template <typename Check> bool UpdateResourcesUntil(MXResourceSystem_Impl* resources, Check check)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!check())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        resources->Update();
        std::this_thread::yield();
    }
    return true;
}
