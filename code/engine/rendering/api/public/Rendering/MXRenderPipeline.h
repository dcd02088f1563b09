// A running render pipeline: the pipeline's own copy of a template from the project data, with its render
// nodes, the swap chain it presents to, its cameras, the render targets of its render buffers and the
// float and bool inputs game code sets by name ("fade_amount", "letterbox"). The renderer process makes
// one per CreatePipeline; the frame job runs its nodes every frame.
//
// Threads: everything here runs on the main thread except UpdateNodes, which the render job runs. The
// frame semaphore orders the two: the job releases it when it has generated this pipeline, PrepareFrame
// waits for it before touching cameras and nodes. ShutdownHandlers waits for the renderer's job group.
#pragma once

#include "Foundation/MXSemaphore.h"
#include "Geometry/MXVector2.h"
#include "Rendering/MXProjectData_Core_RenderPipeline.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MXRenderCamera;
class MXRenderInterface;
class MXRenderInterfaceProvider;
class MXRenderNodeImpl;
class MXRenderPipelineImpl;
class MXRenderWindow;
class MXTextureSource;

// The global bool pin the game clears while it shows no world.
inline constexpr const char* kMXWorldShownPin = "world_shown";

// What game code sees of a pipeline.
class MXRenderPipelineHandle
{
public:
    virtual ~MXRenderPipelineHandle() = default;
    // Binds the swap chain to the named Swap Chain pin at every initialisation.
    virtual void SetSwapChain(MXRenderWindow* pSwapChain, const char* szPinName) = 0;
    virtual MXRenderWindow* GetSwapChain() const = 0;
    virtual void PipelineHook2() {}
    virtual void* PipelineHook3() { return nullptr; }
    // Binds the camera (not owned) to the named Camera pin at every initialisation.
    virtual void SetCamera(MXRenderCamera* pCamera, const char* szPinName) = 0;
    virtual void PipelineHook5() {}
    virtual void ReleaseInternals() = 0;
    virtual void SetInitialized(bool bInitialized) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void GetResolution(int32_t& iWidth, int32_t& iHeight) const = 0;
    // Appends the source camera of every Camera pin that has one.
    virtual void CollectCameras(std::vector<MXRenderCamera*>& cameras) const = 0;
    virtual MXRenderCamera* FindCameraById(uint32_t ulId) const = 0;
    // The first Float (Bool) global pin of exactly that name gets the value; nothing when there is none.
    virtual void SetFloatPin(float fValue, const char* szPinName) = 0;
    virtual void SetBoolPin(bool bValue, const char* szPinName) = 0;
    virtual void SetUserData(void* pUserData) = 0;
    virtual void* GetUserData() const = 0;
    // The swap chain's native window, or null.
    virtual void* GetWindowHandle() const = 0;
    virtual void SetWindowPosition(int32_t iX, int32_t iY) = 0;
};

// What the renderer uses besides.
class MXRenderPipeline : public MXRenderPipelineHandle
{
public:
    // Main thread, once per frame: waits for the previous generation of this pipeline, then runs every
    // node's main-thread hook (present among them).
    virtual void PrepareFrame() = 0;
    virtual int32_t PipelineHook20() { return 0; }
    virtual const char* GetName() const = 0;
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
};

// Commands run, in the order they were added, every time the pipeline initialises.
class MXRenderPipeline_InitCommand
{
public:
    virtual ~MXRenderPipeline_InitCommand() = default;
    virtual void RunCommand(MXRenderPipelineImpl* pPipeline) = 0;
};

class MXRenderPipeline_InitCommand_SetSwapChain final : public MXRenderPipeline_InitCommand
{
public:
    MXRenderPipeline_InitCommand_SetSwapChain(MXRenderWindow* pSwapChain, const char* szPinName)
        : m_pSwapChain(pSwapChain), m_strPinName(szPinName ? szPinName : "")
    {
    }
    void RunCommand(MXRenderPipelineImpl* pPipeline) override;

    MXRenderWindow* m_pSwapChain;
    std::string m_strPinName;
};

class MXRenderPipeline_InitCommand_SetCamera final : public MXRenderPipeline_InitCommand
{
public:
    MXRenderPipeline_InitCommand_SetCamera(MXRenderCamera* pCamera, const char* szPinName)
        : m_pCamera(pCamera), m_strPinName(szPinName ? szPinName : "")
    {
    }
    void RunCommand(MXRenderPipelineImpl* pPipeline) override;

    MXRenderCamera* m_pCamera;
    std::string m_strPinName;
};

// A debug view of a render buffer; registered in the process-wide list the debug-draw pass reads while it
// lives.
class MXDebugScreenMask
{
public:
    MXDebugScreenMask(MXTextureSource* pTexture, const MXVector2& vPosition, const MXVector2& vSize);
    ~MXDebugScreenMask();
    MXDebugScreenMask(const MXDebugScreenMask&) = delete;
    MXDebugScreenMask& operator=(const MXDebugScreenMask&) = delete;

    // The registered masks ("s_apScreenMasks"/"RENDERING"); main thread.
    static std::vector<MXDebugScreenMask*>& GetScreenMasks();

    MXTextureSource* m_pTexture;
    uint32_t m_ulColor = 0xFFFFFFFFu;
    MXVector2 m_vPosition;
    MXVector2 m_vSize;
};

class MXRenderPipelineImpl final : public MXRenderPipeline
{
public:
    static constexpr int32_t kDefaultWidth = 1280;
    static constexpr int32_t kDefaultHeight = 720;

    // A null or empty name is fatal. Looks the template up and clones it; a missing template is a warning
    // and leaves the pipeline without nodes.
    MXRenderPipelineImpl(const char* szName, MXRenderInterfaceProvider* pProvider, uint32_t ulJobGroup);
    ~MXRenderPipelineImpl() override;
    MXRenderPipelineImpl(const MXRenderPipelineImpl&) = delete;
    MXRenderPipelineImpl& operator=(const MXRenderPipelineImpl&) = delete;

    void SetSwapChain(MXRenderWindow* pSwapChain, const char* szPinName) override;
    MXRenderWindow* GetSwapChain() const override { return m_pSwapChain; }
    void SetCamera(MXRenderCamera* pCamera, const char* szPinName) override;
    void ReleaseInternals() override;
    void SetInitialized(bool bInitialized) override;
    bool IsInitialized() const override { return m_bInitialized; }
    void GetResolution(int32_t& iWidth, int32_t& iHeight) const override;
    void CollectCameras(std::vector<MXRenderCamera*>& cameras) const override;
    MXRenderCamera* FindCameraById(uint32_t ulId) const override;
    void SetFloatPin(float fValue, const char* szPinName) override;
    void SetBoolPin(bool bValue, const char* szPinName) override;
    void SetUserData(void* pUserData) override { m_pUserData = pUserData; }
    void* GetUserData() const override { return m_pUserData; }
    void* GetWindowHandle() const override;
    void SetWindowPosition(int32_t iX, int32_t iY) override;
    void PrepareFrame() override;
    const char* GetName() const override { return m_strName.c_str(); }
    // Releases the internals but keeps the swap chain, which Resume binds again.
    void Suspend() override;
    void Resume() override;

    // The render job's first phase: every active node's update.
    void UpdateNodes(MXRenderInterface* pInterface);
    // False while the global bool pin kMXWorldShownPin says no world is shown: the passes that draw the
    // world rest and the back buffer is cleared in their place. True for pipelines without the pin.
    bool IsWorldShown() const;
    // The texture bound to the first swap-chain pin, or null.
    MXTextureSource* GetBackBufferTarget() const;
    // Once the job has generated this pipeline: lets the next PrepareFrame go on. Never more than one
    // finished generation is counted, so frames the main thread did not prepare do not pile up.
    void SignalFrameGenerated();
    MXSemaphore& GetFrameSemaphore() { return m_FrameSemaphore; }

    // The pipeline's copy of its template; null when the template was not found.
    MXProjectData_Core_RenderPipeline* GetInstance() const { return m_pInstance; }
    const std::vector<MXRenderNodeImpl*>& GetActiveNodes() const { return m_apActiveNodes; }
    const std::vector<MXRenderNodeImpl*>& GetNodes() const { return m_apNodes; }
    MXRenderInterfaceProvider* GetProvider() const { return m_pProvider; }
    MXRenderInterface* GetRenderInterface() const;
    bool IsSuspended() const { return m_bSuspended; }
    // The global pin of that exact name, or null.
    MXProjectData_Core_RenderNodePin* FindGlobalPin(const char* szName) const;
    // The texture a render buffer of that name got at this initialisation, or null.
    MXTextureSource* FindRenderBufferTexture(const char* szName) const;

private:
    struct tHeldTarget
    {
        MXProjectData_Core_RenderBuffer* m_pBuffer;
        MXProjectData_Core_RenderBuffer::tSizeKey m_Key; // released under the key it was acquired with
        MXTextureSource* m_pTexture;
    };

    void CreateInternals();
    void InitializeHandler();
    void ShutdownHandlers();
    void SelectConfigs();
    MXTextureSource* AcquireRenderTarget(MXProjectData_Core_RenderBuffer* pBuffer, uint32_t ulWidth,
                                         uint32_t ulHeight, float fResolutionMult);
    void ReleaseRenderTargets();
    void DeleteCameraCopies();
    void DestroyNodes();

    MXProjectData_Core_RenderPipeline* m_pInstance = nullptr;
    std::vector<tHeldTarget> m_aRenderBuffers;
    std::vector<std::unique_ptr<MXRenderPipeline_InitCommand>> m_apInitCommands;
    std::string m_strName;
    MXRenderInterfaceProvider* m_pProvider = nullptr;
    std::vector<MXRenderNodeImpl*> m_apNodes; // owned
    std::vector<MXRenderNodeImpl*> m_apActiveNodes;
    MXRenderWindow* m_pSwapChain = nullptr;
    bool m_bInitialized = false;
    bool m_bSuspended = false;
    int32_t m_iWidth = kDefaultWidth;
    int32_t m_iHeight = kDefaultHeight;
    uint32_t m_ulJobGroup = 0;
    std::vector<std::unique_ptr<MXDebugScreenMask>> m_apScreenMasks;
    void* m_pUserData = nullptr;
    MXSemaphore m_FrameSemaphore;
    std::atomic<bool> m_bFrameSignalled{false};
};
