// A framework on a hand-driven clock with the input process, a scripted provider, controllers made in
// code, and a receiver that records what it was handed.
#pragma once

#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "Framework/MXTime.h"
#include "Input/MXInputEvent.h"
#include "Input/MXInputProcess.h"
#include "Input/MXInputProvider.h"
#include "Input/MXInputReceiver.h"
#include "Input/MXInputState.h"
#include "MessageSystem/MXMessageInterface.h"
#include "MessageSystem/MXMessageSystem.h"
#include "Platform/MXPlatformController.h"
#include "ProcessManager/MXProcessManagerImpl.h"
#include "ProjectData/MXProjectData_Core_Framework.h"
#include "Reflection/MXReflectionInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

// Lets a test drive the input process frame by frame and check what reached a receiver. A reading
// set with SetScript is copied to a snapshot on the main thread, appended to a list by Poll, and
// turned into queued events by TakeEvents; one mutex guards those three stages. The fixture
// installs the fake clock and the provider factory in SetUp, so Start must come before a test uses
// s_pProvider, and Frame then advances the clock and runs one frame. Tests make controllers here
// and keep the returned reference, since provider and receiver hold plain pointers.
inline MXRefPtr<MXPlatformController_SDL> MakeController(uint64_t id, uint32_t kind)
{
    return MXRefPtr<MXPlatformController_SDL>(new MXPlatformController_SDL(
        id, static_cast<int32_t>(kind),
        kind == MX_CONTROLLER_KIND_GAMEPAD ? MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER
                                           : MX_CONTROLLER_PROVIDER_SDLJOYSTICK,
        0, true, -1));
}

// What one poll reads: a keyboard with mouse movement, and one pad.
struct tScriptedReading
{
    // Indexed by the INPUTKEY_ values; a new reading has no key down.
    uint8_t m_aucKeys[INPUTKEY_COUNT] = {};
    int32_t m_iMouseX = 0;
    tInputGamepadState m_Gamepad;
};

// Reads its script the way device layers that live on the main thread do: a snapshot taken on the main
// thread before the job starts, read by Poll under a lock.
class MXScriptedProvider final : public MXInputProvider
{
public:
    explicit MXScriptedProvider(MXTimeStampProvider* timeStamps) : MXInputProvider(timeStamps) {}

    void RefreshOnMainThread() override
    {
        std::lock_guard lock(m_Lock);
        // The whole reading is copied under the lock, so Poll cannot see a half-written one. Until
        // the next refresh, a newly set script has no effect.
        m_Snapshot = m_Script;
    }
    void Poll() override
    {
        std::lock_guard lock(m_Lock);
        // One entry per call: two polls between refreshes record the same snapshot twice, and
        // TakeEvents later makes separate events of them.
        m_aPolled.push_back(m_Snapshot);
        ++m_ulPolls;
    }
    uint32_t TakeEvents(MXInputEventQueue* queue) override
    {
        std::vector<tScriptedReading> polled;
        {
            std::lock_guard lock(m_Lock);
            // Swapping empties the shared list in one short step, so Poll can go on recording
            // while the events are built without the lock.
            polled.swap(m_aPolled);
        }
        uint32_t count = 0;
        // Connection events go in ahead of the readings, so a controller connected before this
        // frame is announced before its first state.
        for (MXInputEvent* event : m_apPending)
            queue->AddEvent(event), ++count;
        // The queue has been handed these events; only the pointers are dropped here.
        m_apPending.clear();
        for (const tScriptedReading& reading : polled)
        {
            // Keyboard and pad events of one reading share a stamp. It also advances when neither
            // device is set; the first reading gets 1001.
            const uint32_t stamp = ++m_ulStamp;
            if (m_pKeyboard)
            {
                tInputMouseState mouse;
                mouse.m_iX = reading.m_iMouseX;
                const int32_t zero[2] = {0, 0};
                const float zeroF[2] = {0.0f, 0.0f};
                // Keyboard and mouse travel in a joystick state event, so its axis values and pad
                // state are filled with neutral values. Of the mouse, only the horizontal movement
                // is scripted.
                queue->AddEvent(new MXInputEvent_SDLJoystickState(stamp, m_pKeyboard, mouse, zero, zero,
                                                                  zeroF, reading.m_aucKeys,
                                                                  tInputGamepadState(), false));
                ++count;
            }
            if (m_pPad)
            {
                queue->AddEvent(new MXInputEvent_SDLGameControllerState(stamp, m_pPad, reading.m_Gamepad));
                ++count;
            }
        }
        // One pending connection and two polled readings with both devices set give 1 + 2 * 2 = 5.
        return count;
    }
    bool ProvidesKeyboard() const override { return true; }

    // Main thread, between frames.
    void Connect(MXPlatform_Controller* controller, bool connected, uint32_t stamp = 0xFFFFFFFF)
    {
        // Not guarded by the lock, unlike the script, which is why it must not overlap a running
        // frame. The event waits here until the next TakeEvents.
        m_apPending.push_back(new MXInputEvent_Common_ConnectionEvent(stamp, connected, controller));
    }
    void SetScript(const tScriptedReading& reading)
    {
        std::lock_guard lock(m_Lock);
        m_Script = reading;
    }

    // Set by the test and not owned. While one is null, no state events are made for that device.
    MXPlatform_Controller* m_pKeyboard = nullptr;
    MXPlatform_Controller* m_pPad = nullptr;
    uint32_t m_ulPolls = 0;

private:
    std::mutex m_Lock;
    tScriptedReading m_Script;
    tScriptedReading m_Snapshot;
    std::vector<tScriptedReading> m_aPolled;
    std::vector<MXInputEvent*> m_apPending;
    uint32_t m_ulStamp = 1000;
};

// Records, per call, the key 'a', button A and the time stamp it saw.
class MXRecordingReceiver final : public MXInputReceiver
{
public:
    // Creating the object installs it as the input receiver; a test needs no further call.
    MXRecordingReceiver() { MXInstallInputReceiver(this); }
    bool HandleInput(MXInputState* state) override
    {
        // Each call adds one entry to all three lists, so the same index in each describes the
        // same call.
        m_aulKeyA.push_back(state->GetKeyStateAnyController(INPUTKEY_A));
        m_aulButtonA.push_back(state->GetButtonState(m_pPad, BUTTON_A));
        m_aulStamps.push_back(state->GetTimeStamp());
        return true;
    }
    // Set this before running frames, because button A is asked for this controller alone.
    const MXPlatform_Controller* m_pPad = nullptr;
    std::vector<uint32_t> m_aulKeyA;
    std::vector<uint32_t> m_aulButtonA;
    std::vector<uint32_t> m_aulStamps;
};

// Members touched by the clock callback and the provider factory are static, because both are
// plain functions without access to the fixture object.
class InputProcessTest : public testing::Test
{
public:
    static int64_t FakeCounter() { return s_iFakeCounter; }

    void SetUp() override
    {
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        // Nanoseconds, so every test starts at one second. The source is installed before the
        // framework is created, so that creation already runs on the fake clock.
        s_iFakeCounter = 1'000'000'000;
        MXSetPerformanceCounterSource(&FakeCounter);
        // Created only if absent, since TearDown leaves a message system behind for the next test.
        if (!MXSharedMemoryPtr<MXMessageInterface>("MXMessageInterface", "CORE_FRAMEWORK").Get())
            MXMessageInterface::CreateMessageSystem();
        m_Context.m_pReflection = MXReflectionInterface::GetInstance();
        m_pFramework = MXFramework::Create(m_Context);
        MXTime::GetTimeData()->m_fMinStep = 0.0f;
        s_pProvider = nullptr;
        // Only registered here; s_pProvider stays null until the factory is called. The provider
        // goes into the caller's list, and the fixture keeps a plain pointer to script it.
        MXSetInputProviderFactory([](MXTimeStampProvider* stamps, std::vector<MXInputProvider*>& providers)
                                  { providers.push_back(s_pProvider = new MXScriptedProvider(stamps)); });
        // Start activates the instance by this same name, so change both together.
        m_Instance.m_strName = "InputOnly";
        auto* process = new MXProjectData_Core_ProcessInstance;
        process->m_strProcessTypeName = "MXInputProcess";
        m_Instance.m_pConfig->m_apProcess.push_back(process);
    }

    void TearDown() override
    {
        if (m_pFramework)
        {
            // The shutdown deletes the delegates registered once per process: keep them for later tests.
            auto& registry = MXMessageSystem::tStaticData::EnsureInstancePointer();
            auto* registrations = registry.Get();
            // With the registry empty, Shutdown finds no registrations to delete. The saved
            // pointer must go back afterwards, or later tests would run without those delegates.
            registry.Set(nullptr);
            m_pFramework->Shutdown();
            registry.Set(registrations);
        }
        if (!MXSharedMemoryPtr<MXMessageInterface>("MXMessageInterface", "CORE_FRAMEWORK").Get())
            MXMessageInterface::CreateMessageSystem();
        // Both hooks are process-wide, so they are cleared to keep this test's provider and clock
        // out of the next one.
        MXSetInputProviderFactory(nullptr);
        MXSetPerformanceCounterSource(nullptr);
    }

    MXInputProcess* Start()
    {
        m_pFramework->ActivateInstance("InputOnly", nullptr);
        return MXInputProcess::GetInstance();
    }

    void Frame(double seconds = 1.0 / 60.0)
    {
        // The clock moves before the frame runs, so the frame sees the new time. The default 1/60
        // second rounds to 16,666,667 nanoseconds.
        s_iFakeCounter += static_cast<int64_t>(std::llround(seconds * 1e9));
        m_pFramework->RunFrame();
    }

    static inline int64_t s_iFakeCounter = 0;
    static inline MXScriptedProvider* s_pProvider = nullptr;
    MXPluginInitContext m_Context;
    MXFramework* m_pFramework = nullptr;
    MXProjectData_Core_FrameworkInstance m_Instance;
};
