// The framework: the one object per process that runs the engine. It owns the process manager, the job
// system, the action manager and the statistics registry, activates framework instances (named sets of
// processes), raises framework events to their listeners and runs the frame loop. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class MXProjectData_Core_FrameworkInstance;
class MXProcessManager;
class MXJobSystem;
class MXActionManager;
class MXResourceQueryInterface;
struct MXPluginInitContext;

// Framework events; the argument each carries is given beside it. Raisers and listeners belong to the
// window, renderer and interface code.
enum eFrameworkEvent : uint32_t
{
    FRAMEWORK_EVENT_APP_DEACTIVATED = 0,  // pointer to the window handle
    FRAMEWORK_EVENT_APP_ACTIVATED = 1,    // pointer to the window handle
    FRAMEWORK_EVENT_WINDOW_DESTROYED = 2, // pointer to the window handle
    FRAMEWORK_EVENT_UNUSED_3 = 3,
    FRAMEWORK_EVENT_PIPELINE_FRAME_START = 4, // null; raised before a render pipeline waits on its frame
    FRAMEWORK_EVENT_UNUSED_5 = 5,
    FRAMEWORK_EVENT_UNUSED_6 = 6,
    FRAMEWORK_EVENT_COUNT = 7,
};

class MXFrameworkEventCallback
{
public:
    virtual ~MXFrameworkEventCallback() = default;
    virtual void OnFrameworkEvent(uint32_t eventIndex, void* argument) = 0;
};

// The resource system's per-frame update (true while work remains). The resource module sits above the
// framework and installs it; the run loop calls it for the context's resource system.
using MXResourceUpdateFunction = bool (*)(MXResourceQueryInterface* resourceSystem);
void MXSetResourceUpdateFunction(MXResourceUpdateFunction update);

class MXFramework
{
public:
    // Makes the process's framework, publishes it (cell "MXFramework"/"instance") and starts the job
    // system's workers. One framework per process; Shutdown deletes it.
    static MXFramework* Create(const MXPluginInitContext& context);
    // The published framework, or null.
    static MXFramework* GetInstance();

    // Attaches the processes of the named instance (creating them on first use); fatal when no instance
    // of that name exists or a process cannot be created. The argument reaches every process's attach.
    virtual MXProjectData_Core_FrameworkInstance* ActivateInstance(const char* name, void* argument) = 0;
    // Detaches the instance's processes and drops one occurrence of it; processes stay alive.
    virtual void DeactivateInstance(MXProjectData_Core_FrameworkInstance* instance) = 0;
    virtual void RunFrame() = 0;
    // Deletes everything the framework owns, the message system and finally the framework itself.
    virtual void Shutdown() = 0;
    // Runs the processes' code-library hooks. The code libraries are linked into the program: nothing
    // is loaded, and never a module named by data.
    virtual void ReloadCodeLibraries() = 0;
    // The resource system's update and one frame, until the program is told to stop.
    virtual void RunLoop() = 0;

    virtual MXProcessManager* GetProcessManager() = 0;
    virtual MXJobSystem* GetJobSystem() = 0;
    virtual MXActionManager* GetActionManager() = 0;
    // No duplicate test: a listener added twice is called twice. An index outside the events is fatal.
    virtual void AddEventListener(uint32_t eventIndex, MXFrameworkEventCallback* listener) = 0;
    // Removes the first occurrence only, keeping the order; nothing when absent.
    virtual void RemoveEventListener(uint32_t eventIndex, MXFrameworkEventCallback* listener) = 0;
    // Calls the index's listeners in registration order.
    virtual void NotifyEvent(uint32_t eventIndex, void* argument) = 0;

    virtual const std::vector<MXProjectData_Core_FrameworkInstance*>& GetActiveInstances() const = 0;
    virtual const MXPluginInitContext& GetContext() const = 0;
    // Makes RunLoop return after the frame in progress. Async-signal-safe.
    virtual void RequestStop() = 0;
    // RunLoop returns after this many frames; 0: no limit. A seam for bounded runs.
    virtual void SetFrameLimit(uint64_t frames) = 0;

    // With the exception setting on, the fatal error of a framework destroyed before Shutdown released
    // what it owns reaches the caller.
    virtual ~MXFramework() noexcept(false) = default;
};
