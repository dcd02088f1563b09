// The process manager: owns the processes (one per class), creates them by class name and runs one
// frame: the clocks, the job system, then every process in creation order under the process lock with
// the main thread's messages drained before and flushed after its update.
#pragma once

class MXProcess;
class MXProjectData_Core_ProcessInstance;

class MXProcessManager
{
public:
    virtual ~MXProcessManager() = default;
    // The process of the instance's class, created on first request and stored in the instance; null
    // when the class cannot be created. Fatal when no class of that name exists.
    virtual MXProcess* CreateProcessA(MXProjectData_Core_ProcessInstance* processInstance) = 0;
    // Fatal while instances are attached or when the process is not listed.
    virtual void DestroyProcess(MXProcess* process) = 0;
    virtual void ProcessManagerHook3() {}
    virtual void LockProcess() = 0;
    virtual void UnlockProcess() = 0;
    virtual void RunFrame() = 0;
};
