// Process-wide engine state for one test's scope: the clock record, the message system and a framework.
// Each is made only when the process has none and put back as it was found, so a suite sees the same
// state whether it runs alone, after others in one process or shuffled among them.
#pragma once

#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "Framework/MXTime.h"
#include "MessageSystem/MXMessageInterface.h"
#include "MessageSystem/MXMessageSystem.h"
#include "Reflection/MXReflectionInterface.h"

// The clock record the engine reads: the one the process has, or one made for the scope when there is
// none. The cell holds what it held before afterwards.
class tScopedClock
{
public:
    tScopedClock() : m_pBefore(m_Cell.Get())
    {
        if (!m_pBefore)
        {
            MXTime::InitTimeData(m_Time);
            m_Cell.Set(&m_Time);
        }
    }
    ~tScopedClock() { m_Cell.Set(m_pBefore); }
    tScopedClock(const tScopedClock&) = delete;
    tScopedClock& operator=(const tScopedClock&) = delete;

private:
    MXSharedMemoryPtr<tTimeData> m_Cell{tTimeData::kCellTypeKey, tTimeData::kCellGroupKey};
    tTimeData* m_pBefore;
    tTimeData m_Time{};
};

// Runs `destroy`, which deletes a message system, with the registry of message callbacks out of its reach:
// classes fill the registry once, at static initialisation, and later systems need it.
template <typename Function> void MXDeleteKeepingMessageRegistrations(Function destroy)
{
    auto& registry = MXMessageSystem::tStaticData::EnsureInstancePointer();
    auto* registrations = registry.Get();
    registry.Set(nullptr);
    destroy();
    registry.Set(registrations);
}

// A framework of the scope's own (its job workers run the code under test's jobs), shut down with it. Its
// shutdown takes the message system with it only when the scope made that; the clock record it publishes
// and the framework the process had before are back afterwards.
class tScopedFramework
{
public:
    tScopedFramework()
    {
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        m_Context.m_pReflection = MXReflectionInterface::GetInstance();
        m_pFramework = MXFramework::Create(m_Context);
    }
    ~tScopedFramework()
    {
        // The shutdown deletes the published message system: where that is not the scope's, it takes one
        // made for it, which the job workers use until they stop.
        MXMessageInterface* kept = m_bOwnMessages ? nullptr : m_Messages.Get();
        if (kept)
            MXMessageInterface::CreateMessageSystem();
        MXDeleteKeepingMessageRegistrations([this] { m_pFramework->Shutdown(); });
        m_Messages.Set(kept);
        m_FrameworkCell.Set(m_pFrameworkBefore);
    }
    tScopedFramework(const tScopedFramework&) = delete;
    tScopedFramework& operator=(const tScopedFramework&) = delete;

    MXFramework* Get() const { return m_pFramework; }

private:
    MXSharedMemoryPtr<MXMessageInterface> m_Messages{"MXMessageInterface", "CORE_FRAMEWORK"};
    bool m_bOwnMessages = !m_Messages.Get() && MXMessageInterface::CreateMessageSystem();
    MXSharedMemoryPtr<MXFramework> m_FrameworkCell{"MXFramework", "instance"};
    MXFramework* m_pFrameworkBefore = m_FrameworkCell.Get();
    // The framework makes a clock only where there is none and never takes it down: one of the scope's.
    tScopedClock m_Clock;
    MXPluginInitContext m_Context;
    MXFramework* m_pFramework = nullptr;
};
