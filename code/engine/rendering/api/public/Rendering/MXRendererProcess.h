// The renderer process: the last process of the frame. It owns the render pipelines, the one frame job
// that renders them, the shader system and the debug-draw manager, binds the render interface provider
// of the bound render API, and answers window events. Published in the cell "MXRendererProcess" /
// "CORE_RENDER". Its update runs on the main thread: it prepares every pipeline (waiting for its previous
// generation), starts the frame job (inline when the back end cannot render on a worker) and pumps window
// messages until the job's first phase is over.
#pragma once

#include "Foundation/MXCriticalSection.h"
#include "Foundation/MXRefCounter.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXFramework.h"
#include "ProcessManager/MXProcess.h"
#include "Rendering/MXRenderDebugManager.h"
#include "Rendering/MXRendererInterface.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class MXPipelineTask_GenerateCommandBuffer;
class MXRenderInterfaceProvider;
class MXRenderPipelineImpl;
class MXShaderSystemImpl;

class MXRendererProcess : public MXProcess,
                          public MXRendererInterface,
                          public MXFrameworkEventCallback,
                          public MXParticleRenderBinding
{
    MX_DECLARE_TYPE(MXRendererProcess)

    static constexpr const char* kCellTypeKey = "MXRendererProcess";
    static constexpr const char* kCellGroupKey = "CORE_RENDER";

    MXRendererProcess();
    ~MXRendererProcess() override;
    // The published process, or null.
    static MXRendererProcess* GetInstance();

    // MXProcess.
    void SetResourceContext(const MXPluginInitContext& context) override;
    void Update() override;
    void OnBeforeCodeLibReload() override;
    void OnAfterCodeLibReload() override;
    void OnFrameworkEvent(uint32_t eventIndex, void* argument) override;

    // MXRendererInterface.
    MXRenderPipeline* CreatePipeline(const char* szTemplateName) override;
    void DestroyPipeline(MXRenderPipeline* pPipeline) override;
    MXRenderCamera* CreateCamera() override;
    MXRenderCamera* FindCameraById(uint32_t ulId) override;
    void CollectCameras(std::vector<MXRenderCamera*>& cameras) override;
    void GetPipelines(std::vector<MXRenderPipeline*>& pipelines) override;
    void SetMissionActive(bool bActive) override;
    bool GetStateFlag() override { return m_bStateFlag; }
    void* FindWindowAtPoint(int32_t iX, int32_t iY) override;
    void EnumerateDisplayModes(std::vector<MXDisplayMode>& modes) override;
    void SetDisplayMode(const MXDisplayMode& mode, int32_t iWindowStyle) override;
    void RequestDeviceReset() override { m_bResetPending = true; }
    bool IsRenderWindow(void* pNativeWindow) override;
    void ReloadTextures(const char* szExclusionFilter) override;
    void SetTextureMipSkip(int32_t iSkip) override { m_iTextureMipSkip = iSkip; }
    int32_t GetTextureMipSkip() override { return m_iTextureMipSkip; }
    void SetAnisotropy(int32_t iLevel) override;
    int32_t GetAnisotropy() override { return m_iAnisotropy; }
    bool GetBackBufferInfo(int32_t& iWidth, int32_t& iHeight) override;
    void RequestWindowResize(void* pNativeWindow, int32_t iWidth, int32_t iHeight, int32_t iFlag) override;
    MXTexture* CreateTexture(const char* szName, uint32_t ulWidth, uint32_t ulHeight,
                             tTextureFormat eFormat) override;
    MXTexture* GetWhiteTexture() override;
    MXTexture* GetBlackTexture() override;
    MXTexture* GetNeutralNormalMap() override;
    void SetActiveCursor(const char* szName) override;
    void ShowActiveCursor(bool bShow) override;
    void GetDesktopSize(uint32_t& ulWidth, uint32_t& ulHeight) override;
    int32_t BeginRenderThreadAccess() override;
    int32_t EndRenderThreadAccess() override;
    void* GetRenderAPI() override { return m_pRenderAPI; }
    MXRenderWindow* CreateRenderWindow(uint32_t ulWidth, uint32_t ulHeight, int32_t iWindowStyle,
                                       const char* szName, void* pExistingWindow,
                                       void* pParentWindow) override;
    void DestroyRenderWindow(MXRenderWindow* pWindow) override;
    void SuspendPipelines(uint32_t ulEvent, void* pArgument, uint32_t ulExtra) override;
    void ResumePipelines(uint32_t ulEvent, void* pArgument, uint32_t ulExtra) override;
    void CallRenderInterfaceHook49() override;
    void LockRendering(bool bLock) override;

    // The provider of the bound render API; SetResourceContext finds it, tests hand one over.
    void SetProvider(MXRenderInterfaceProvider* pProvider);
    MXRenderInterfaceProvider* GetProvider() const { return m_pProvider; }
    bool HasForeground() const { return m_bForeground; }
    uint32_t GetJobGroup() const { return m_ulJobGroup; }
    uint64_t GetFrameCount() const { return m_uqFrames; }
    // This frame's debug drawing, handed over by the debug-draw manager at the start of each update (which
    // ages its records then); what the debug-draw pass draws from.
    const MXRenderDebugManager::tDrawLists& GetDebugDrawLists() const { return m_DebugDrawLists; }

private:
    struct tPendingResize
    {
        void* m_pWindow = nullptr;
        int32_t m_iWidth = 0;
        int32_t m_iHeight = 0;
        int32_t m_iFlag = 0;
    };

    MXRenderPipelineImpl* FindPipelineByWindow(void* pNativeWindow) const;
    void OnWindowDestroyed(void* pNativeWindow);
    void ApplyPendingChanges();
    void RecordBackBufferInfo();
    void WaitForAllJobs(uint32_t ulMask);

    bool m_bStateFlag = false;
    std::vector<MXRenderPipelineImpl*> m_apPipelines; // owned, creation order
    MXRenderInterfaceProvider* m_pProvider = nullptr;
    std::unique_ptr<MXShaderSystemImpl> m_pShaderSystem;
    std::unique_ptr<MXRenderDebugManager> m_pDebugManager;
    MXRenderDebugManager::tDrawLists m_DebugDrawLists;
    bool m_bForeground = true;
    bool m_bResetPending = false;
    bool m_bRefocusPending = false;
    bool m_bModeChangePending = false;
    MXDisplayMode m_PendingMode;
    int32_t m_iPendingWindowStyle = 0;
    void* m_pRenderAPI = nullptr;
    MXCriticalSection m_BackBufferLock;
    MXCriticalSection m_RenderingLock;
    bool m_bBackBufferFullscreen = false;
    int32_t m_iBackBufferWidth = 0;
    int32_t m_iBackBufferHeight = 0;
    // Read by texture and sampler creation on any thread.
    std::atomic<int32_t> m_iTextureMipSkip{0};
    std::atomic<int32_t> m_iAnisotropy{2};
    int32_t m_iRequestedAnisotropy = 2;
    MXRefPtr<MXPipelineTask_GenerateCommandBuffer> m_pGenerateTask;
    uint32_t m_ulJobGroup = 0;
    MXCriticalSection m_ResizeLock;
    tPendingResize m_Resize;
    bool m_bListening = false;
    // Windows closed while a frame was in progress (pumping can close one): handled when it ends.
    bool m_bInUpdate = false;
    std::vector<void*> m_apClosedWindows;
    uint64_t m_uqFrames = 0;
    MXSharedMemoryPtr<MXRendererProcess> m_InstanceCell{kCellTypeKey, kCellGroupKey};
};

// The render library's forced registrations, in their fixed order: the shader and constant-table types, the
// node handler base, the vertex declaration types and the renderer process class.
void MXRegisterRenderTypes();
