/*
 * Keeps an ordered list of processes, one per class, and runs them once a frame. Creation resolves
 * a class name from project data, reuses or appends the process of that class and records it in
 * the process instance. Removal closes the gap, so the processes keep running in the order they
 * were created. A frame first advances the clocks and the job system, then visits each process
 * with message handling before its update and a flush after it.
 */
#include "ProcessManager/MXProcessManagerImpl.h"

#include "Foundation/MXError.h"
#include "Framework/MXFramework.h"
#include "Framework/MXSimulationTime.h"
#include "Framework/MXTime.h"
#include "JobSystem/MXJobSystem.h"
#include "MessageSystem/MXMessageInterface.h"
#include "ProjectData/MXProjectData_Core_Framework.h"
#include "TypeManager/MXTypeManager.h"

MXProcess* MXProcessManagerImpl::CreateProcessA(MXProjectData_Core_ProcessInstance* processInstance)
{
    MXTypeManagerImpl* types = MXTypeManagerImpl::GetInstance();
    const char* name = processInstance->m_strProcessTypeName.c_str();
    MXTypeInfo* type = types->FindTypeByName(name);
    if (!type)
        MXFatal("Failed to find class type '%s'", name);

    // One process per class, shared by every instance that lists it.
    for (uint32_t index = 0; index < m_ulCount; ++index)
    {
        MXProcess* process = Entry(index).get();
        if (process->GetType() == type)
        {
            processInstance->m_pProcess = process;
            return process;
        }
    }

    // The name comes from data: only a process class may be made into one.
    MXProcess* process = nullptr;
    if (type->IsDerivedFrom(*MXProcess::GetStaticType()))
        process = static_cast<MXProcess*>(type->Create());
    else
        MXWarning("Class '%s' is not a process", name);
    // For a class that is not a process this stores null, and nothing enters the list.
    processInstance->m_pProcess = process;
    if (process)
        Append(process);
    return process;
}

void MXProcessManagerImpl::DestroyProcess(MXProcess* process)
{
    // Every attached instance has to detach first; an active process is a fatal error here, not a
    // request to wait.
    if (process->IsActive())
        MXFatal("Process '%s' still had active framework instances", process->GetType()->m_strName.c_str());
    for (uint32_t index = 0; index < m_ulCount; ++index)
    {
        if (Entry(index).get() == process)
        {
            RemoveAt(index);
            return;
        }
    }
    MXFatal("Process '%s' wasn't found in the process manager", process->GetType()->m_strName.c_str());
}

void MXProcessManagerImpl::RunFrame()
{
    MXTime::Update();
    MXSimulationTime::Update();
    MXFramework* framework = MXFramework::GetInstance();
    if (!framework)
        MXFatal("Tried to run a frame, but no framework was present");
    framework->GetJobSystem()->Update();
    MXMessageInterface* messages = MXMessageInterface::GetInterface();
    const tTimeData* time = MXTime::GetTimeData();

    // The count is read anew each turn: a process created during an update runs in this frame.
    for (uint32_t index = 0; index < m_ulCount; ++index)
    {
        LockProcess();
        messages->ProcessIncomingMessages();
        // A minimum step of zero updates the processes in every frame; otherwise only a frame with
        // the tick flag does. Messages are processed and flushed in both cases.
        if (time->m_fMinStep == 0.0f || time->m_bTick)
        {
            // Kept alive through its update even if an update destroys it.
            MXRefPtr<MXProcess> process = Entry(index);
            process->PushMemoryArea();
            process->Update();
            process->PopMemoryArea();
        }
        messages->FlushOutgoingMessages();
        UnlockProcess();
    }
}

void MXProcessManagerImpl::Append(MXProcess* process)
{
    // The first kInlineEntries processes sit in the object itself, so the process at index
    // kInlineEntries is element 0 of the vector.
    if (m_ulCount < kInlineEntries)
        m_aInline[m_ulCount] = process;
    else
        m_aOverflow.emplace_back(process);
    ++m_ulCount;
}

void MXProcessManagerImpl::RemoveAt(uint32_t index)
{
    // Released last, once the list is consistent again.
    MXRefPtr<MXProcess> removed = std::move(Entry(index));
    // Shifts the later entries down instead of swapping in the last one, which keeps the update
    // order: removing index 1 from A, B, C, D leaves A, C, D.
    for (uint32_t next = index + 1; next < m_ulCount; ++next)
        Entry(next - 1) = std::move(Entry(next));
    --m_ulCount;
    // Tested after the decrement: going from kInlineEntries + 1 processes to kInlineEntries must
    // drop the vector's one element, whose content has moved down.
    if (m_ulCount >= kInlineEntries)
        m_aOverflow.pop_back();
}
