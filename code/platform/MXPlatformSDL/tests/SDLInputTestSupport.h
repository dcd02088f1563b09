// The input process with the SDL providers on a hand-driven clock, offscreen, with the platform input
// service, a window of ours and virtual pads.
#pragma once

#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "Framework/MXTime.h"
#include "Input/MXInputProcess.h"
#include "Input/MXInputProvider_SDL.h"
#include "Input/MXInputState.h"
#include "MessageSystem/MXMessageInterface.h"
#include "MessageSystem/MXMessageSystem.h"
#include "Platform/MXPlatformServiceInput.h"
#include "Platform/MXPlatformServiceLan.h"
#include "PlatformSDL/MXInputProviders_SDL.h"
#include "PlatformSDL/MXSDLEventDispatcher.h"
#include "ProjectData/MXProjectData_Core_Framework.h"
#include "Reflection/MXReflectionInterface.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

// Counts what the platform input service reports, per provider and index.
class MXCountingCallback final : public MXPlatfromServiceInput_Callback
{
public:
    void OnControllerConnected(MXPlatform_Controller* controller) override { Record(controller, true); }
    void OnControllerDisconnected(MXPlatform_Controller* controller) override { Record(controller, false); }
    // Scans the whole history, so the figure is a running total. A slot announced empty, then
    // filled, then emptied again gives 1 for connected and 2 for disconnected.
    int Count(int32_t provider, int32_t index, bool connected) const
    {
        int count = 0;
        for (const auto& entry : m_aEntries)
            count +=
                entry.m_iProvider == provider && entry.m_iIndex == index && entry.m_bConnected == connected;
        return count;
    }
    // Plain values copied out of the controller at the time of the notice. The id lets a test
    // check that notices before and after a re-plug concern the same controller.
    struct tEntry
    {
        int32_t m_iProvider, m_iIndex;
        bool m_bConnected;
        uint64_t m_uqId;
    };
    std::vector<tEntry> m_aEntries;

private:
    void Record(MXPlatform_Controller* controller, bool connected)
    {
        // The cast is unchecked: it relies on the controllers reported here coming from the SDL
        // providers that the fixture installs.
        auto* sdl = static_cast<MXPlatformController_SDL*>(controller);
        m_aEntries.push_back({sdl->GetProvider(), sdl->GetIndex(), connected, sdl->GetId()});
    }
};

// Brings up the framework with the input process as its one configured process and takes it down
// again for each test. SDL, the dispatcher and the reflection interface outlive a test, so SetUp
// creates what is missing and TearDown clears the process-wide hooks it set.
class SDLInputTest : public testing::Test
{
public:
    // Static because the clock source is installed as a plain function address, which carries no
    // fixture with it. The counter it reads is static for the same reason.
    static int64_t FakeCounter() { return s_iFakeCounter; }

    void SetUp() override
    {
        // The last argument 0 keeps a driver already chosen in the environment. It has to be set
        // before the dispatcher initialises, since that is when SDL picks its video driver.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        s_iFakeCounter = 1'000'000'000;
        MXSetPerformanceCounterSource(&FakeCounter);
        if (!MXSharedMemoryPtr<MXMessageInterface>("MXMessageInterface", "CORE_FRAMEWORK").Get())
            MXMessageInterface::CreateMessageSystem();
        m_pServices = std::make_unique<MXPlatformServiceLan>();
        m_pServices->Initialize("");
        // Added before the framework exists, so the first announcements of the providers are
        // recorded too.
        m_pServices->GetInputService()->AddControllerListener(&m_Callback);
        // Makes the thread running this test the one that must pump from now on, unless an earlier
        // test in the process has already initialised the dispatcher.
        MXSDLEventDispatcher::Get().Initialize();
        // The pads' tests attach theirs before the first frame.
        MXSDLEventDispatcher::Get().StartPads();
        // Whatever earlier tests left queued is not this test's input.
        MXSDLEventDispatcher::Get().Pump();
        m_Context.m_pReflection = MXReflectionInterface::GetInstance();
        m_pFramework = MXFramework::Create(m_Context);
        MXTime::GetTimeData()->m_fMinStep = 0.0f;
        // The factory must be in place before the activation below brings up the input process,
        // whose providers are expected to come from it.
        MXInstallInputProviders_SDL();
        m_Instance.m_strName = "SDLInputOnly";
        auto* process = new MXProjectData_Core_ProcessInstance;
        process->m_strProcessTypeName = "MXInputProcess";
        m_Instance.m_pConfig->m_apProcess.push_back(process);
        m_pFramework->ActivateInstance("SDLInputOnly", nullptr);
        m_pProcess = MXInputProcess::GetInstance();
        ASSERT_NE(m_pProcess, nullptr);
        // The two accessors below pick providers by position, so the count has to be exact.
        ASSERT_EQ(m_pProcess->GetProviders().size(), 2u);
    }

    void TearDown() override
    {
        // Detaches from the highest index down, because removing a device shifts the ones after
        // it. With pads at 0 and 1, removing 0 first would move the other to 0 and the step for
        // index 1 would miss it.
        for (int32_t index = SDL_NumJoysticks() - 1; index >= 0; --index)
        {
            // A real pad plugged into the machine also has an index here and is left alone.
            if (SDL_JoystickIsVirtual(index))
                SDL_JoystickDetachVirtual(index);
        }
        if (m_pWindow)
            SDL_DestroyWindow(m_pWindow);
        // Deliver what the last job read while the providers still live: the shutdown below keeps the
        // delegates registered once per process, so recipients cannot unregister during it.
        m_pProcess->WaitForInputJob();
        MXMessageInterface::GetInterface()->ProcessIncomingMessages();
        // The shutdown sees an empty registry, and the same table is put back after it, so later
        // tests in this process still have those registrations.
        auto& registry = MXMessageSystem::tStaticData::EnsureInstancePointer();
        auto* registrations = registry.Get();
        registry.Set(nullptr);
        m_pFramework->Shutdown();
        registry.Set(registrations);
        if (!MXSharedMemoryPtr<MXMessageInterface>("MXMessageInterface", "CORE_FRAMEWORK").Get())
            MXMessageInterface::CreateMessageSystem();
        // The service was given the address of a fixture member, so it is taken back while both
        // still exist.
        m_pServices->GetInputService()->RemoveControllerListener(&m_Callback);
        m_pServices.reset();
        MXSetInputProviderFactory(nullptr);
        // Left installed, the fake counter would hand a standing clock to later tests that do not
        // use this fixture.
        MXSetPerformanceCounterSource(nullptr);
        // Drains what detaching the pads and destroying the window queued.
        MXSDLEventDispatcher::Get().Pump();
    }

    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // The clock moves by the same amount before each frame, so the time a frame sees does
            // not depend on the speed of the machine.
            s_iFakeCounter += 16'666'667;
            m_pFramework->RunFrame();
        }
    }

    MXInputProvider_SDLGameController* GameControllers()
    {
        // The order of the provider list decides the type: game controllers first, joysticks
        // second. A factory that adds them in another order would make these casts wrong.
        return static_cast<MXInputProvider_SDLGameController*>(m_pProcess->GetProviders()[0]);
    }
    MXInputProvider_SDLJoystick* Joysticks()
    {
        return static_cast<MXInputProvider_SDLJoystick*>(m_pProcess->GetProviders()[1]);
    }

    // Device index of a new virtual pad; `setLight` hears the colours its light is given.
    static int32_t AttachVirtual(SDL_JoystickType type, int32_t axes, int32_t buttons, int32_t hats,
                                 int (*setLight)(void*, Uint8, Uint8, Uint8) = nullptr)
    {
        // Static, so a test outside the fixture can attach a pad as well.
        SDL_VirtualJoystickDesc desc{};
        // SDL refuses a descriptor whose version does not match its own.
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = static_cast<Uint16>(type);
        desc.naxes = static_cast<Uint16>(axes);
        desc.nbuttons = static_cast<Uint16>(buttons);
        desc.nhats = static_cast<Uint16>(hats);
        desc.vendor_id = 0x1234;
        // Devices of different shape get different ids, and a re-plugged one of the same shape
        // gets its old id back. With 6 axes and 15 buttons it is 0x5600 + 96 + 15 = 0x566F; with 5
        // and 10 it is 0x565A.
        desc.product_id = static_cast<Uint16>(0x5600 + axes * 16 + buttons);
        desc.name = type == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? "Virtual Pad" : "Virtual Stick";
        desc.SetLED = setLight;
        return SDL_JoystickAttachVirtualEx(&desc);
    }

    // The registered controllers the input state holds, by kind.
    std::vector<MXRefPtr<MXPlatform_Controller>> Registered(uint32_t kind)
    {
        std::vector<MXRefPtr<MXPlatform_Controller>> all;
        std::vector<MXRefPtr<MXPlatform_Controller>> out;
        m_pProcess->GetInputState()->GetControllers(all);
        for (auto& controller : all)
        {
            if (controller->GetDeviceKind() == kind)
                out.push_back(controller);
        }
        return out;
    }

    static inline int64_t s_iFakeCounter = 0;
    MXPluginInitContext m_Context;
    MXFramework* m_pFramework = nullptr;
    MXProjectData_Core_FrameworkInstance m_Instance;
    // Must stay above m_UserData, whose initialiser reads this folder's path: members are built in
    // the order they are declared.
    tScratchFolder m_UserFolder;
    tScopedEnv m_UserData{"XDG_DATA_HOME", m_UserFolder.Path().string()};
    std::unique_ptr<MXPlatformServiceLan> m_pServices;
    MXCountingCallback m_Callback;
    MXInputProcess* m_pProcess = nullptr;
    // Stays null unless a test makes a window; TearDown destroys it.
    SDL_Window* m_pWindow = nullptr;
};
