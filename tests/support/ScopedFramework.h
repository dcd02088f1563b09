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

// The clock record the engine reads: with `own`, one of the scope's own (zeroed, timer started), else the
// one the process has, made for the scope when there is none. The cell holds what it held before after.
class tScopedClock
{
public:
    explicit tScopedClock(bool own = true) : m_pBefore(m_Cell.Get())
    {
        if (own || !m_pBefore)
        {
            MXTime::InitTimeData(m_Time);
            m_Cell.Set(&m_Time);
        }
    }
    ~tScopedClock() { m_Cell.Set(m_pBefore); }
    tScopedClock(const tScopedClock&) = delete;
    tScopedClock& operator=(const tScopedClock&) = delete;

    tTimeData& Get() const { return *m_Cell.Get(); }

private:
    MXSharedMemoryPtr<tTimeData> m_Cell{tTimeData::kCellTypeKey, tTimeData::kCellGroupKey};
    tTimeData* m_pBefore;
    tTimeData m_Time{};
};

// The message system the process has, or one made for the scope and deleted with it. Deleting a message
// system deletes the registry of message callbacks too, which classes fill once at static initialisation:
// the registry is kept for the systems of later scopes.
class tScopedMessageSystem
{
public:
    tScopedMessageSystem()
    {
        if (!m_Cell.Get())
            m_pOwn = MXMessageInterface::CreateMessageSystem();
    }
    ~tScopedMessageSystem()
    {
        if (m_pOwn && m_Cell.Get() == m_pOwn)
            DeleteKeepingRegistrations([this] { delete m_pOwn; });
        if (m_pOwn)
            m_Cell.Set(nullptr);
    }
    tScopedMessageSystem(const tScopedMessageSystem&) = delete;
    tScopedMessageSystem& operator=(const tScopedMessageSystem&) = delete;

    // Runs `destroy`, which deletes a message system, with the callback registry out of its reach.
    template <typename Function> static void DeleteKeepingRegistrations(Function destroy)
    {
        auto& registry = MXMessageSystem::tStaticData::EnsureInstancePointer();
        auto* registrations = registry.Get();
        registry.Set(nullptr);
        destroy();
        registry.Set(registrations);
    }

private:
    MXSharedMemoryPtr<MXMessageInterface> m_Cell{"MXMessageInterface", "CORE_FRAMEWORK"};
    MXMessageInterface* m_pOwn = nullptr;
};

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
        tScopedMessageSystem::DeleteKeepingRegistrations([this] { m_pFramework->Shutdown(); });
        m_Messages.Set(kept);
        m_FrameworkCell.Set(m_pFrameworkBefore);
    }
    tScopedFramework(const tScopedFramework&) = delete;
    tScopedFramework& operator=(const tScopedFramework&) = delete;

    MXFramework* Get() const { return m_pFramework; }
    MXFramework* operator->() const { return m_pFramework; }
    MXPluginInitContext& Context() { return m_Context; }

private:
    MXSharedMemoryPtr<MXMessageInterface> m_Messages{"MXMessageInterface", "CORE_FRAMEWORK"};
    bool m_bOwnMessages = !m_Messages.Get() && MXMessageInterface::CreateMessageSystem();
    MXSharedMemoryPtr<MXFramework> m_FrameworkCell{"MXFramework", "instance"};
    MXFramework* m_pFrameworkBefore = m_FrameworkCell.Get();
    // The framework makes a clock only where there is none and never takes it down: one of the scope's.
    tScopedClock m_Clock{false};
    MXPluginInitContext m_Context;
    MXFramework* m_pFramework = nullptr;
};
