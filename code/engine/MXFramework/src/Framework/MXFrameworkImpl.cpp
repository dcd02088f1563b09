/*
 * Builds the engine's subsystems, drives them frame by frame and tears them down. ActivateInstance
 * finds a named instance, has the process manager create its processes and attaches them; RunLoop
 * then updates resources and runs the process manager until a stop is requested or the frame limit
 * is reached. Shutdown deletes the subsystems and then the object itself, so the framework must
 * not be touched afterwards. Event listeners are kept in one list per event index.
 */
#include "Framework/MXFrameworkImpl.h"

#include "Foundation/MXError.h"
#include "Framework/MXActionManagerImpl.h"
#include "Framework/MXStatistics.h"
#include "Framework/MXTime.h"
#include "JobSystem/MXJobSystemImpl.h"
#include "MessageSystem/MXMessageInterface.h"
#include "ProcessManager/MXProcessManagerImpl.h"
#include "ProjectData/MXProjectData_Core_Framework.h"
#include "Reflection/MXReflectionInterface.h"

#include <algorithm>
#include <atomic>

namespace
{
// Null until MXSetResourceUpdateFunction stores a function. Atomic, so it can be replaced while
// RunLoop is reading it on another thread.
std::atomic<MXResourceUpdateFunction> g_pfnResourceUpdate{nullptr};

MXSharedMemoryPtr<MXFrameworkImpl>& GetFrameworkCell()
{
    static MXSharedMemoryPtr<MXFrameworkImpl> s_Cell(MXFrameworkImpl::kCellTypeKey,
                                                     MXFrameworkImpl::kCellGroupKey);
    return s_Cell;
}

// Calls fn(process) for every process attached through the instance's configuration.
template <typename Function>
void ForEachAttachedProcess(MXProjectData_Core_FrameworkInstance* instance, Function fn)
{
    if (!instance->m_pConfig)
        return;
    for (MXProjectData_Core_ProcessInstance* processInstance : instance->m_pConfig->m_apProcess)
    {
        if (processInstance && processInstance->m_pProcess)
            fn(processInstance->m_pProcess);
    }
}
} // namespace

void MXSetResourceUpdateFunction(MXResourceUpdateFunction update)
{
    g_pfnResourceUpdate.store(update);
}

MXFrameworkImpl::MXFrameworkImpl(const MXPluginInitContext& context) : m_Context(context)
{
    m_InstanceCell.Set(this);
    MXInstallDefaultLogInterface(m_Context.m_pLog);

    // The clock record outlives any framework: code libraries may still read it.
    tTimeData* time = MXTime::GetTimeData();
    // An existing clock record is reused, and only a missing one is created and stored in its
    // cell. InitTimeData runs on it in both cases.
    if (!time)
    {
        time = new tTimeData;
        MXSharedMemoryPtr<tTimeData>(tTimeData::kCellTypeKey, tTimeData::kCellGroupKey).Set(time);
    }
    MXTime::InitTimeData(*time);

    m_pProcessManager = new MXProcessManagerImpl;
    m_pJobSystem = new MXJobSystemImpl;
    m_pStatistics = new MXStatistics;
    m_pActionManager = new MXActionManagerImpl;
}

// Shutdown sets both pointers to null before it deletes the object; destroying the framework any
// other way while they are set is fatal. Destructors are noexcept by default, so without
// noexcept(false) an exception leaving this one would end the program.
MXFrameworkImpl::~MXFrameworkImpl() noexcept(false)
{
    if (m_pProcessManager)
        MXFatal("Tried to deinit framework, but process manager was still present!");
    if (m_pJobSystem)
        MXFatal("Tried to deinit framework, but job manager was still present!");
    // Nobody may reach a destroyed framework through the cell.
    if (m_InstanceCell.Get() == this)
        m_InstanceCell.Set(nullptr);
}

MXFrameworkImpl* MXFrameworkImpl::GetImplInstance()
{
    return GetFrameworkCell().Get();
}

MXFramework* MXFramework::Create(const MXPluginInitContext& context)
{
    return new MXFrameworkImpl(context);
}

MXFramework* MXFramework::GetInstance()
{
    return MXFrameworkImpl::GetImplInstance();
}

MXProjectData_Core_FrameworkInstance* MXFrameworkImpl::ActivateInstance(const char* name, void* argument)
{
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    auto* instance = reflection ? MXProjectData_Core_FrameworkInstance::FindByName(name) : nullptr;
    // Missing reflection and an unknown name both end here, since either leaves the instance null.
    if (!instance)
        MXFatal("Failed to find framework instance '%s' - please check whether the process config resource "
                "is loaded, and has this instance defined",
                name);

    if (instance->m_pConfig)
    {
        for (MXProjectData_Core_ProcessInstance* processInstance : instance->m_pConfig->m_apProcess)
        {
            if (!processInstance)
            {
                MXWarning("Framework instance '%s' lists an empty process entry", name);
                continue;
            }
            // The created process is read back from processInstance. It is attached first and
            // given the resource context second, so OnAttachInstance runs before this context is
            // handed over.
            m_pProcessManager->CreateProcessA(processInstance);
            MXProcess* process = processInstance->m_pProcess;
            if (!process)
                MXFatal("Failed to create process instance '%s' for framework instance '%s' - Check whether "
                        "the type exists in the type manager system",
                        processInstance->m_strProcessTypeName.c_str(), name);
            process->OnAttachInstance(instance, argument);
            process->SetResourceContext(m_Context);
        }
    }

    m_apActiveInstances.push_back(instance);
    // Runs the reload notifications only when the list goes from empty to one entry. A second
    // active instance does not trigger them, but the first one after all have been deactivated
    // does.
    if (m_apActiveInstances.size() == 1)
        ReloadCodeLibraries();
    return instance;
}

// Detaches the processes without deleting them or clearing m_pProcess. Empty entries are skipped
// as in ActivateInstance, but an entry without a process is fatal.
void MXFrameworkImpl::DeactivateInstance(MXProjectData_Core_FrameworkInstance* instance)
{
    if (!instance)
        MXFatal("Tried to deactivate a framework instance, but no instance was provided");
    if (instance->m_pConfig)
    {
        for (MXProjectData_Core_ProcessInstance* processInstance : instance->m_pConfig->m_apProcess)
        {
            if (!processInstance)
                continue;
            if (!processInstance->m_pProcess)
                MXFatal("Framework instance '%s' had no attached process object",
                        instance->m_strName.c_str());
            processInstance->m_pProcess->OnDetachInstance(instance);
        }
    }
    auto found = std::find(m_apActiveInstances.begin(), m_apActiveInstances.end(), instance);
    if (found != m_apActiveInstances.end())
        m_apActiveInstances.erase(found);
}

void MXFrameworkImpl::RunFrame()
{
    if (!m_pProcessManager)
        MXFatal("Tried to run framework but no process manager was present");
    m_pProcessManager->RunFrame();
}

// The order matters: the process manager goes before the job system, and both pointers are null by
// the time the destructor checks them. Because of the final delete, the object must come from new,
// as in Create, and no member may be used after that line.
void MXFrameworkImpl::Shutdown()
{
    delete m_pActionManager;
    m_pActionManager = nullptr;
    delete m_pProcessManager;
    m_pProcessManager = nullptr;
    delete m_pJobSystem;
    m_pJobSystem = nullptr;

    // The message interface is not a member, so it is reached through its own cell, which is
    // cleared after the delete so that it holds no dangling pointer.
    MXSharedMemoryPtr<MXMessageInterface> messages("MXMessageInterface", "CORE_FRAMEWORK");
    delete messages.Get();
    messages.Set(nullptr);

    delete m_pStatistics;
    m_pStatistics = nullptr;
    delete this;
}

// Two full passes, so that every attached process of all active instances has had its before call
// when the first after call is made.
void MXFrameworkImpl::ReloadCodeLibraries()
{
    for (MXProjectData_Core_FrameworkInstance* instance : m_apActiveInstances)
        ForEachAttachedProcess(instance, [](MXProcess* process) { process->OnBeforeCodeLibReload(); });
    // The code libraries are linked into the program and registered by start-up. A library's module name
    // is data (a configuration file may carry any name), so no module is ever loaded from it.
    for (MXProjectData_Core_FrameworkInstance* instance : m_apActiveInstances)
        ForEachAttachedProcess(instance, [](MXProcess* process) { process->OnAfterCodeLibReload(); });
}

void MXFrameworkImpl::RunLoop()
{
    // The stop flag is read between frames, so a frame that has begun is completed. Relaxed order
    // is enough for the flag itself but makes no other data written by the requesting thread
    // visible.
    for (uint64_t frame = 0; !m_bStopRequested.load(std::memory_order_relaxed); ++frame)
    {
        // Zero means no limit; a limit of 3 runs frames 0, 1 and 2 and returns before the fourth.
        if (m_uqFrameLimit && frame >= m_uqFrameLimit)
            return;
        if (m_Context.m_pResourceQuery)
        {
            // Loaded once into a local, so the pointer that is tested is also the one that is
            // called, even if it is replaced in between.
            MXResourceUpdateFunction update = g_pfnResourceUpdate.load();
            if (!update)
                MXFatal("A resource system was given to the framework, but nothing can update it");
            update(m_Context.m_pResourceQuery);
        }
        RunFrame();
    }
}

MXProcessManager* MXFrameworkImpl::GetProcessManager()
{
    return m_pProcessManager;
}

MXJobSystem* MXFrameworkImpl::GetJobSystem()
{
    return m_pJobSystem;
}

MXActionManager* MXFrameworkImpl::GetActionManager()
{
    return m_pActionManager;
}

// The shared range check for adding, removing and notifying. It returns a reference, so callers
// change the stored list itself.
std::vector<MXFrameworkEventCallback*>& MXFrameworkImpl::GetListeners(uint32_t eventIndex)
{
    if (eventIndex >= FRAMEWORK_EVENT_COUNT)
        MXFatal("Framework event %u is out of range", eventIndex);
    return m_aapListeners[eventIndex];
}

// Duplicates are kept: a listener added twice is called twice per event and needs two removals, as
// RemoveEventListener erases one match per call.
void MXFrameworkImpl::AddEventListener(uint32_t eventIndex, MXFrameworkEventCallback* listener)
{
    GetListeners(eventIndex).push_back(listener);
}

void MXFrameworkImpl::RemoveEventListener(uint32_t eventIndex, MXFrameworkEventCallback* listener)
{
    auto& listeners = GetListeners(eventIndex);
    auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found != listeners.end())
        listeners.erase(found);
}

// Runs the listeners in the order they were added. The size is read again on each pass, so a
// listener added during a call is still reached in the same round.
void MXFrameworkImpl::NotifyEvent(uint32_t eventIndex, void* argument)
{
    auto& listeners = GetListeners(eventIndex);
    // By index: a listener may add or remove listeners while it is called.
    for (size_t index = 0; index < listeners.size(); ++index)
        listeners[index]->OnFrameworkEvent(eventIndex, argument);
}
