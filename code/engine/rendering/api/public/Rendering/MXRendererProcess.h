// The renderer process. Until render pipelines arrive it keeps one output window of the bound render API
// and presents it once per frame; it already answers the window's framework events (0 releases nothing
// here, 1 records the foreground, 2 removes the window and stops the frame loop when none is left) and
// applies recorded resizes. Published in the cell "MXRendererProcess"/"instance". Main thread.
#pragma once

#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXFramework.h"
#include "ProcessManager/MXProcess.h"

#include <cstdint>
#include <mutex>
#include <vector>

class MXRenderInterfaceProvider;
class MXRenderWindow;

class MXRendererProcess : public MXProcess, public MXFrameworkEventCallback
{
    MX_DECLARE_TYPE(MXRendererProcess)

    static constexpr const char* kCellTypeKey = "MXRendererProcess";
    static constexpr const char* kCellGroupKey = "instance";
    static constexpr uint32_t kDefaultWidth = 1280;
    static constexpr uint32_t kDefaultHeight = 720;

    MXRendererProcess();
    ~MXRendererProcess() override;
    // The published process, or null.
    static MXRendererProcess* GetInstance();

    void SetResourceContext(const MXPluginInitContext& context) override;
    void Update() override;
    void OnFrameworkEvent(uint32_t eventIndex, void* argument) override;

    // The provider of the current render API; found through the resource system's binding, or set here.
    void SetProvider(MXRenderInterfaceProvider* provider) { m_pProvider = provider; }
    MXRenderInterfaceProvider* GetProvider() const { return m_pProvider; }
    // Forwards to the provider with refresh rate 60/1; null without a provider.
    MXRenderWindow* CreateRenderWindow(uint32_t width, uint32_t height, int32_t windowMode, const char* name);
    // Records one pending resize of the window with that native handle; the next update applies it.
    void RequestResize(void* nativeWindow, uint32_t width, uint32_t height, bool moveWindow);

    const std::vector<MXRenderWindow*>& GetWindows() const { return m_apWindows; }
    bool HasForeground() const { return m_bForeground; }
    uint64_t GetPresentCount() const { return m_uqPresents; }

private:
    struct tResize
    {
        void* m_pNativeWindow;
        uint32_t m_ulWidth;
        uint32_t m_ulHeight;
        bool m_bMove;
    };
    void ApplyResizes();
    void RemoveWindow(void* nativeWindow);

    MXRenderInterfaceProvider* m_pProvider = nullptr;
    std::vector<MXRenderWindow*> m_apWindows;
    bool m_bWindowMade = false;
    bool m_bForeground = true;
    bool m_bListening = false;
    uint64_t m_uqPresents = 0;
    std::mutex m_Lock; // pending resizes
    std::vector<tResize> m_aPendingResizes;
    MXSharedMemoryPtr<MXRendererProcess> m_InstanceCell{kCellTypeKey, kCellGroupKey};
};
