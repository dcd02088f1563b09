// The input process: the first process of every frame. Device polling runs as one job per frame on a
// worker; the next frame the process turns what the job read into time-stamped events, applies them to the
// input state, runs the translators and hands the state to the installed receiver. Input thus reaches the
// game one frame after it was read. Published in the cell "MXInputProcess"/"instance".
#pragma once

#include "Foundation/MXRefCounter.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Input/MXInputInterface.h"
#include "ProcessManager/MXProcess.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class MXInputEventQueue;
class MXInputJob;
class MXInputProvider;
class MXInputReceiver;
class MXInputState;
class MXInputStateImpl;
class MXInputThread;
class MXTimeStampProvider;

class MXInputProcess : public MXProcess, public MXInputInterface
{
    MX_DECLARE_TYPE(MXInputProcess)

    static constexpr const char* kCellTypeKey = "MXInputProcess";
    static constexpr const char* kCellGroupKey = "instance";

    // Needs the framework (for its job group) and the message system.
    MXInputProcess();
    ~MXInputProcess() override;

    // The published process, or null.
    static MXInputProcess* GetInstance();

    void Update() override;

    void SpawnInputJob() override;
    MXInputTranslator* CreateInputTranslator(MXProjectData_Core_Raw_InputTranslator* config,
                                             const MXEnumConverterBase* commandEnum) override;
    MXInputTranslator* CreateInputTranslator(const char* configName, void* unused,
                                             const MXEnumConverterBase* commandEnum) override;
    void RemoveInputTranslator(MXInputTranslator* translator) override;
    void SetVibration(float small, float big, MXPlatform_Controller* controller) override;
    void SetExclusiveController(MXPlatform_Controller* controller) override;
    void SetActiveController(MXPlatform_Controller* controller) override;
    MXPlatform_Controller* GetExclusiveController() override { return m_pExclusiveController; }
    MXPlatform_Controller* UpdateActiveController() override;
    void WaitForInputJob() override;
    MXInputState* GetInputState() override;
    MXInputState* GetNeutralInputState() override;
    int32_t GetActiveDeviceKind() override { return m_iActiveDeviceKind; }
    void SetInputSuppressed(bool suppressed) override { m_bInputSuppressed = suppressed; }
    void ResetTranslators() override;
    int32_t GetVirtualKey(int32_t key) override;
    const std::string& GetKeyName(int32_t key, std::string& out) override;
    void SetCursorOffset(int32_t x, int32_t y) override;
    void GetCursorOffset(int32_t& x, int32_t& y) override;
    void OnDevicesChanged() override;

    // Written through MXInstallInputReceiver and by a destroyed receiver.
    void SetReceiver(MXInputReceiver* receiver) { m_pReceiver = receiver; }
    MXInputReceiver* GetReceiver() const { return m_pReceiver; }
    const std::vector<MXInputProvider*>& GetProviders() const { return m_apProviders; }
    bool HasPendingJob() const { return m_pPendingJob.load() != nullptr; }

private:
    void ApplyEvents();
    void DispatchInput(float delta, uint32_t now);
    void DeriveDeviceKind();

    MXSharedMemoryPtr<MXInputProcess> m_InstanceCell{kCellTypeKey, kCellGroupKey};
    std::vector<MXInputProvider*> m_apProviders; // owned, polled in this order
    std::unique_ptr<MXInputEventQueue> m_pEventQueue;
    MXInputReceiver* m_pReceiver = nullptr;
    std::unique_ptr<MXInputStateImpl> m_pInputState;
    std::unique_ptr<MXTimeStampProvider> m_pTimeStampProvider;
    std::vector<MXInputTranslator*> m_apTranslators; // not owned
    std::unique_ptr<MXInputThread> m_pInputThread;
    MXInputProvider* m_pKeyboardProvider = nullptr;
    std::unique_ptr<MXInputStateImpl> m_pNeutralInputState;
    bool m_bInputSuppressed = false;
    std::atomic<uint64_t> m_uqCursorOffset{0}; // x in the low half, y in the high half: read as one pair
    std::atomic<MXInputJob*> m_pPendingJob{nullptr}; // holds one reference
    MXRefPtr<MXInputJob> m_pJobObject;               // reused once the job system has let go of it
    int32_t m_iJobMemoryArea = -1;                   // the area current at construction; pushed by the job
    MXPlatform_Controller* m_pExclusiveController = nullptr; // not counted
    MXPlatform_Controller* m_pActiveController = nullptr;    // not counted
    int32_t m_iActiveDeviceKind = 0;
    uint32_t m_ulJobGroup = 0;
    std::vector<MXRefPtr<MXPlatform_Controller>> m_apControllerScratch; // kept to reuse its storage
};
