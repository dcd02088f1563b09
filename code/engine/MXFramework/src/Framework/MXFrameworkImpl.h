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

// Holds the state behind the MXFramework interface: the active instances, one listener list per
// event index, the manager pointers and the stop flag. The inline members below just read or store
// a field; the others are defined out of line.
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
    static MXFrameworkImpl* GetImplInstance();

    MXProjectData_Core_FrameworkInstance* ActivateInstance(const char* name, void* argument) override;
    void DeactivateInstance(MXProjectData_Core_FrameworkInstance* instance) override;
    void RunFrame() override;
    void Shutdown() override;
    void ReloadCodeLibraries() override;
    void RunLoop() override;

    MXProcessManager* GetProcessManager() override;
    MXJobSystem* GetJobSystem() override;
    MXActionManager* GetActionManager() override;
    void AddEventListener(uint32_t eventIndex, MXFrameworkEventCallback* listener) override;
    void RemoveEventListener(uint32_t eventIndex, MXFrameworkEventCallback* listener) override;
    void NotifyEvent(uint32_t eventIndex, void* argument) override;

    // Hands out the live list, not a copy: adding or removing an instance while walking it can
    // invalidate the caller's iterators.
    const std::vector<MXProjectData_Core_FrameworkInstance*>& GetActiveInstances() const override
    {
        return m_apActiveInstances;
    }
    const MXPluginInitContext& GetContext() const override { return m_Context; }
    // Raises the flag and returns without waiting for a loop to end. Relaxed order publishes
    // nothing else, so data written before the request needs its own synchronisation to be visible
    // to the thread that reads the flag.
    void RequestStop() override { m_bStopRequested.store(true, std::memory_order_relaxed); }
    // A plain store, unlike the stop flag: a call while another thread reads the limit would be a
    // data race.
    void SetFrameLimit(uint64_t frames) override { m_uqFrameLimit = frames; }

private:
    std::vector<MXFrameworkEventCallback*>& GetListeners(uint32_t eventIndex);

    std::vector<MXProjectData_Core_FrameworkInstance*> m_apActiveInstances;
    MXProcessManagerImpl* m_pProcessManager = nullptr;
    MXJobSystemImpl* m_pJobSystem = nullptr;
    MXActionManagerImpl* m_pActionManager = nullptr;
    MXPluginInitContext m_Context;
    MXStatistics* m_pStatistics = nullptr;
    std::vector<MXFrameworkEventCallback*> m_aapListeners[FRAMEWORK_EVENT_COUNT];

    // Members are destroyed in reverse order, so this handle goes before the lists and pointers
    // above it.
    MXSharedMemoryPtr<MXFrameworkImpl> m_InstanceCell{kCellTypeKey, kCellGroupKey};
    std::atomic<bool> m_bStopRequested{false};
    // Refuses to build where storing the flag would need a hidden lock.
    static_assert(std::atomic<bool>::is_always_lock_free);
    uint64_t m_uqFrameLimit = 0;
};
