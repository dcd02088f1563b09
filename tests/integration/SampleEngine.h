// The program's own start-up on the built game folder, as the tests that need a whole engine make it: the
// caller changes into the game's data folder first.
#pragma once

#include "Framework/MXFrameworkImpl.h"
#include "Framework/MXPluginInitContext.h"
#include "MXBootstrap.h"
#include "MessageSystem/MXMessageInterface.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"

#include <chrono>
#include <thread>

struct tSampleEngine
{
    MXPluginInitContext m_Context;
    MXResourceSystem_Impl* m_pResources = nullptr;
    MXFrameworkImpl* m_pFramework = nullptr;
};

// The renderer's plug-in is bound before the framework is made, as the renderer process requires; the
// data is loaded through the start-up phases.
inline tSampleEngine BootSampleEngine()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    tSampleEngine engine;
    engine.m_Context.m_pReflection = MXReflectionInterface::GetInstance();
    engine.m_pResources = CreateResourceSystem(engine.m_Context);
    MXMessageInterface::CreateMessageSystem();
    CreateRenderer(engine.m_Context);
    engine.m_pFramework = CreateFramework(engine.m_Context);
    InitializeResources(engine.m_pResources);
    return engine;
}

// Updates the resource system until the check holds (the loader works beside it); false after 30 seconds.
template <typename Check> bool UpdateResourcesUntil(MXResourceSystem_Impl* resources, Check check)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!check())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        resources->Update();
        std::this_thread::yield();
    }
    return true;
}
