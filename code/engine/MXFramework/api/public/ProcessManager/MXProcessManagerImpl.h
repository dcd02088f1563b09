// The process manager's implementation. The first 64 entries of the process list live inside the
// manager, so a frame allocates nothing; only creating more processes than that grows it.
#pragma once

#include "Foundation/MXCriticalSection.h"
#include "Foundation/MXRefCounter.h"
#include "ProcessManager/MXProcess.h"
#include "ProcessManager/MXProcessManager.h"

#include <cstdint>
#include <vector>

class MXProcessManagerImpl final : public MXProcessManager
{
public:
    static constexpr uint32_t kInlineEntries = 64;

    MXProcessManagerImpl() = default;
    // Releases the processes it still owns.
    ~MXProcessManagerImpl() override = default;

    MXProcess* CreateProcessA(MXProjectData_Core_ProcessInstance* processInstance) override;
    void DestroyProcess(MXProcess* process) override;
    void LockProcess() override { m_ProcessLock.Enter(); }
    void UnlockProcess() override { m_ProcessLock.Leave(); }
    void RunFrame() override;

    // In creation (and update) order.
    uint32_t GetProcessCount() const { return m_ulCount; }
    MXProcess* GetProcess(uint32_t index) const { return Entry(index).get(); }

private:
    MXRefPtr<MXProcess>& Entry(uint32_t index)
    {
        return index < kInlineEntries ? m_aInline[index] : m_aOverflow[index - kInlineEntries];
    }
    const MXRefPtr<MXProcess>& Entry(uint32_t index) const
    {
        return index < kInlineEntries ? m_aInline[index] : m_aOverflow[index - kInlineEntries];
    }
    void Append(MXProcess* process);
    void RemoveAt(uint32_t index);

    MXRefPtr<MXProcess> m_aInline[kInlineEntries];
    std::vector<MXRefPtr<MXProcess>> m_aOverflow;
    uint32_t m_ulCount = 0;
    MXCriticalSection m_ProcessLock;
};
