// The framework's one implementation, published in the cell "MXFramework"/"instance" while it lives.
#pragma once

#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"

#include <atomic>
#include <cstdint>
#include <vector>

class MXProcessManager;
class MXProcessManagerImpl;
class MXJobSystem;
class MXJobSystemImpl;
class MXActionManager;
class MXActionManagerImpl;
class MXStatistics;
class MXResourceQueryInterface;
struct tTimeData;

// The resource system's per-frame update (true while work remains). The resource module sits above the
// framework and installs it; the run loop calls it for the context's resource system.
using MXResourceUpdateFunction = bool (*)(MXResourceQueryInterface* resourceSystem);
void MXSetResourceUpdateFunction(MXResourceUpdateFunction update);

class MXFrameworkImpl final : public MXFramework
{
public:
    static constexpr const char* kCellTypeKey = "MXFramework";
    static constexpr const char* kCellGroupKey = "instance";

    // Starts the job system's workers. One framework per process.
    explicit MXFrameworkImpl(const MXPluginInitContext& context);
    // Only after Shutdown released what the framework owns; with the exception setting on, the fatal error
    // of a framework destroyed too early reaches the caller.
    ~MXFrameworkImpl() noexcept(false) override;

    // The published framework, or null.
    static MXFrameworkImpl* GetInstance();

    MXProjectData_Core_FrameworkInstance* ActivateInstance(const char* name, void* argument) override;
    void DeactivateInstance(MXProjectData_Core_FrameworkInstance* instance) override;
    void RunFrame() override;
    void Shutdown() override;
    void ReloadCodeLibraries() override;
    void RunLoop() override;

    MXProcessManager* GetProcessManager();
    MXJobSystem* GetJobSystem();
    MXActionManager* GetActionManager();
    // No duplicate test: a listener added twice is called twice.
    void AddEventListener(uint32_t eventIndex, MXFrameworkEventCallback* listener);
    // Removes the first occurrence only.
    void RemoveEventListener(uint32_t eventIndex, MXFrameworkEventCallback* listener);
    void NotifyEvent(uint32_t eventIndex, void* argument);

    const std::vector<MXProjectData_Core_FrameworkInstance*>& GetActiveInstances() const
    {
        return m_apActiveInstances;
    }
    const MXPluginInitContext& GetContext() const { return m_Context; }

    // Makes RunLoop return after the frame in progress. Async-signal-safe.
    void RequestStop() { m_bStopRequested.store(true, std::memory_order_relaxed); }
    // RunLoop returns after this many frames; 0: no limit. A seam for bounded runs.
    void SetFrameLimit(uint64_t frames) { m_uqFrameLimit = frames; }

private:
    std::vector<MXFrameworkEventCallback*>& GetListeners(uint32_t eventIndex);

    std::vector<MXProjectData_Core_FrameworkInstance*> m_apActiveInstances;
    MXProcessManagerImpl* m_pProcessManager = nullptr;
    MXJobSystemImpl* m_pJobSystem = nullptr;
    MXActionManagerImpl* m_pActionManager = nullptr;
    MXPluginInitContext m_Context;
    MXStatistics* m_pStatistics = nullptr;
    std::vector<MXFrameworkEventCallback*> m_aapListeners[FRAMEWORK_EVENT_COUNT];

    MXSharedMemoryPtr<MXFrameworkImpl> m_InstanceCell{kCellTypeKey, kCellGroupKey};
    std::atomic<bool> m_bStopRequested{false};
    static_assert(std::atomic<bool>::is_always_lock_free);
    uint64_t m_uqFrameLimit = 0;
};
