// Particle-system data built in code, and a framework whose job system runs the particles process.
#pragma once

#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "MessageSystem/MXMessageInterface.h"
#include "MessageSystem/MXMessageSystem.h"
#include "Particles/MXParticlesProcess.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRendererInterface.h"

#include <gtest/gtest.h>

#include <memory>

// Builds particle-system data in memory and gives each test a framework, a particles process and a
// camera of its own. Reflection has to exist before the data objects are made, so both MakeSystem
// and SetUp go through EnsureReflection, which does its one-time work only when there is no
// instance yet. The fixture binds its camera before the first frame, and Frame starts an update
// and then waits for it. TearDown lets go of the process before it shuts the framework down.
inline void EnsureReflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
}

// A system of `layers` point layers, each a plain stream: no variance, lifetime 1 s, speed 0.
inline std::unique_ptr<MXProjectData_Core_Raw_ParticleSystem> MakeSystem(uint32_t layers = 1,
                                                                         float rate = 10.0f)
{
    EnsureReflection();
    auto system = std::make_unique<MXProjectData_Core_Raw_ParticleSystem>();
    system->m_strName = "sparks";
    for (uint32_t i = 0; i < layers; ++i)
    {
        auto* layer = new MXProjectData_Core_Raw_ParticleLayer;
        layer->m_Emitter.m_SpawnRate.m_fAverage = rate;
        layer->m_Speed.m_fAverage = 0.0f;
        layer->PostLoad();
        system->m_pEffect->m_apLayers.push_back(layer);
    }
    return system;
}

// Cameras handed to the particles process in place of the renderer's.
class tCameraBinding final : public MXParticleRenderBinding
{
public:
    void CollectCameras(std::vector<MXRenderCamera*>& cameras) override
    {
        // Without a camera the list is left as it came, so a test can run a frame that nobody
        // views.
        if (m_bHasCamera)
            cameras.push_back(&m_Camera);
    }
    MXRenderCameraImpl m_Camera;
    bool m_bHasCamera = true;
};

class ParticlesProcessTest : public testing::Test
{
public:
    void SetUp() override
    {
        EnsureReflection();
        if (!MXSharedMemoryPtr<MXMessageInterface>("MXMessageInterface", "CORE_FRAMEWORK").Get())
            MXMessageInterface::CreateMessageSystem();
        m_Context.m_pReflection = MXReflectionInterface::GetInstance();
        m_pFramework = MXFramework::Create(m_Context);
        m_Binding.m_Camera.SetNearFar(1.0f, 1000.0f);
        m_pProcess = new MXParticlesProcess;
        // This reference is given back by the Release in TearDown.
        m_pProcess->AddRef();
        m_pProcess->BindRenderer(&m_Binding);
    }

    void TearDown() override
    {
        // The wait comes first, so no update still runs when the binding and the process go.
        m_pProcess->WaitForUpdate();
        m_pProcess->UnbindRenderer();
        m_pProcess->Release();
        // The registry pointer is null while the framework shuts down and is put back afterwards,
        // so the registrations outlive Shutdown and serve the next test.
        auto& registry = MXMessageSystem::tStaticData::EnsureInstancePointer();
        auto* registrations = registry.Get();
        registry.Set(nullptr);
        m_pFramework->Shutdown();
        registry.Set(registrations);
        if (!MXSharedMemoryPtr<MXMessageInterface>("MXMessageInterface", "CORE_FRAMEWORK").Get())
            MXMessageInterface::CreateMessageSystem();
    }

    // One frame whose jobs have finished.
    void Frame(float dt = 0.05f)
    {
        m_pProcess->UpdateWithStep(dt);
        m_pProcess->WaitForUpdate();
    }

    MXPluginInitContext m_Context;
    MXFramework* m_pFramework = nullptr;
    MXParticlesProcess* m_pProcess = nullptr;
    tCameraBinding m_Binding;
};
