/*
 * Runs the renderer's frame and owns the pipelines that are drawn in it. Requests such as a
 * display mode, a window resize, an anisotropy level or a refocus are only stored when they
 * arrive; Update applies them at the start of the next frame, before pipelines are prepared. One
 * command-buffer task then generates the frame, on a job thread if the provider allows it and
 * inline otherwise, while Update pumps window messages until the task signals its phase semaphore.
 * Windows closed in mid-frame are queued and handled at its end. The provider has to be set before
 * pipelines are created, because CreatePipeline hands on the one held at that moment.
 */
#include "Rendering/MXRendererProcess.h"

#include "Foundation/MXError.h"
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "Framework/MXSimulationTime.h"
#include "JobSystem/MXJobSystem.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXPipelineTask_GenerateCommandBuffer.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderDebugManager.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXRenderInterfaceProvider.h"
#include "Rendering/MXRenderNodeHandler.h"
#include "Rendering/MXRenderPipeline.h"
#include "Rendering/MXShaderSystem.h"
#include "Rendering/MXTextureReload.h"
#include "Rendering/MXVertexBufferSource.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceContexts.h"
#include "ResourceSystem/MXResourceSystem.h"
#include "ResourceSystem/MXResourceSystemTypes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

MX_IMPLEMENT_TYPE(MXRendererProcess, MXProcess)

void MXRegisterRenderTypes()
{
    // The returned types are dropped: these calls are made only for what the getters set up when
    // they run.
    MXShader::GetReflectedDataType();
    MXCompiledShaderPass::GetReflectedDataType();
    MXConstantBufferDescriptor::tEntry::GetReflectedDataType();
    MXConstantBufferDescriptor::GetReflectedDataType();
    MXRenderNodeHandler::GetStaticType();
    MXVertexBufferSource_tVertexComponent::GetReflectedDataType();
    MXVertexBufferSource_tVertexDeclaration::GetReflectedDataType();
    MXRendererProcess::GetStaticType();
}

namespace
{
// The constructor adds a listener for each entry and the destructor walks the same table to remove
// them, so the two cannot drift apart. A new entry also needs its own case in OnFrameworkEvent,
// whose default does nothing.
constexpr uint32_t kListenedEvents[] = {FRAMEWORK_EVENT_APP_DEACTIVATED, FRAMEWORK_EVENT_APP_ACTIVATED,
                                        FRAMEWORK_EVENT_WINDOW_DESTROYED, FRAMEWORK_EVENT_UNUSED_5,
                                        FRAMEWORK_EVENT_UNUSED_6};
// Group masks carry one bit per job group, as in 1u << m_ulJobGroup; with all 32 bits set a wait
// covers every group and not just the renderer's own.
constexpr uint32_t kAllGroups = 0xFFFFFFFFu;

// Window rectangles, back buffers and the fullscreen state are queried through a second interface
// that a provider need not implement. The cast gives null for such a provider and for a null one,
// so callers must test the result.
MXRenderWindowPresenter* RendererProcessPresenter(MXRenderInterfaceProvider* provider)
{
    return dynamic_cast<MXRenderWindowPresenter*>(provider);
}

// Looked up at each use and not cached, because the framework may be missing at construction or
// already gone at destruction. Null means work runs inline and waits are skipped.
MXJobSystem* Jobs()
{
    MXFramework* framework = MXFramework::GetInstance();
    return framework ? framework->GetJobSystem() : nullptr;
}
} // namespace

MXRendererInterface* MXRendererInterface::GetInstance()
{
    return MXRendererProcess::GetInstance();
}

MXRendererProcess::MXRendererProcess()
{
    // The first one lives in the cell; a framework holds one renderer process.
    if (!m_InstanceCell.Get())
        m_InstanceCell.Set(this);
    MXPipelineTask_GenerateCommandBuffer::MarkMainThread();
    // Created only when no shader system exists yet. Otherwise m_pShaderSystem stays empty and the
    // existing one is not owned here, so other code must reach it through
    // MXShaderSystemImpl::Get().
    if (!MXShaderSystemImpl::Get())
        m_pShaderSystem = std::make_unique<MXShaderSystemImpl>();
    m_pDebugManager = std::make_unique<MXRenderDebugManager>();
    if (MXJobSystem* jobs = Jobs())
        m_ulJobGroup = jobs->AcquireJobGroup();
    // Must exist before a provider or pipeline is added: SetProvider, CreatePipeline and
    // DestroyPipeline use the task without a null test.
    m_pGenerateTask = new MXPipelineTask_GenerateCommandBuffer;
    if (MXFramework* framework = MXFramework::GetInstance())
    {
        for (uint32_t event : kListenedEvents)
            framework->AddEventListener(event, this);
        // Remembered so that the destructor removes listeners only if they were added, even when a
        // framework appeared after construction.
        m_bListening = true;
    }
}

// Pipelines go through DestroyPipeline, newest first, so the task forgets each one; that is why
// the task is released only after the loop. The instance cell is cleared last, which leaves it
// filled while the pipelines are torn down.
MXRendererProcess::~MXRendererProcess()
{
    MXFatalErrorInDestructorScope scope;
    // Pipelines wait for the job group when they go: release it after them.
    while (!m_apPipelines.empty())
        DestroyPipeline(m_apPipelines.back());
    if (m_ulJobGroup != 0)
    {
        if (MXJobSystem* jobs = Jobs())
            jobs->ReleaseJobGroup(m_ulJobGroup);
    }
    if (m_bListening)
    {
        if (MXFramework* framework = MXFramework::GetInstance())
        {
            for (uint32_t event : kListenedEvents)
                framework->RemoveEventListener(event, this);
        }
    }
    m_pGenerateTask.reset();
    // A further process leaves the cell alone when it is already taken, so only the process found
    // in the cell may clear it.
    if (m_InstanceCell.Get() == this)
        m_InstanceCell.Set(nullptr);
}

MXRendererProcess* MXRendererProcess::GetInstance()
{
    // The handle is built once, on the first call, but the cell is read on every call: the result
    // follows what it holds now and is null when it holds nothing.
    static MXSharedMemoryPtr<MXRendererProcess> s_Cell(kCellTypeKey, kCellGroupKey);
    return s_Cell.Get();
}

// The task keeps its own provider pointer, so both must change together. Pipelines created earlier
// are not told here.
void MXRendererProcess::SetProvider(MXRenderInterfaceProvider* pProvider)
{
    m_pProvider = pProvider;
    m_pGenerateTask->SetProvider(pProvider);
}

void MXRendererProcess::SetResourceContext(const MXPluginInitContext& context)
{
    MXProcess::SetResourceContext(context);
    // The first provider wins: a later context does not replace one already set, whichever way it
    // was set. Without a binding the provider stays null, which the other methods test for.
    if (m_pProvider || !context.m_pBinding)
        return;
    MXRenderApiInfo* api = context.m_pBinding->GetCurrentRenderApi();
    m_pRenderAPI = api;
    auto* provider = dynamic_cast<MXRenderInterfaceProvider*>(context.m_pBinding->GetInterfaceFactory());
    if (!provider)
        MXFatal("Failed to find an interface factory for the currently bound Rendering API '%s' - possibly "
                "caused by trying to start framework without having a Render API plugin initialized "
                "beforehand",
                api ? api->m_strShortName.c_str() : "");
    SetProvider(provider);
}

// --- Pipelines and cameras ----------------------------------------------------------------------------

MXRenderPipeline* MXRendererProcess::CreatePipeline(const char* szTemplateName)
{
    // The process owns the pipeline through the raw pointer in m_apPipelines, so callers must hand
    // it to DestroyPipeline and not delete it themselves. It gets the job group because it waits
    // for that group when it is destroyed.
    auto* pipeline = new MXRenderPipelineImpl(szTemplateName, m_pProvider, m_ulJobGroup);
    m_apPipelines.push_back(pipeline);
    m_pGenerateTask->AddPipeline(pipeline);
    return pipeline;
}

// The pointer is only compared until it is found in the list, so a null, foreign or already
// destroyed pipeline is ignored.
void MXRendererProcess::DestroyPipeline(MXRenderPipeline* pPipeline)
{
    auto found = std::find(m_apPipelines.begin(), m_apPipelines.end(), pPipeline);
    if (found == m_apPipelines.end())
        return;
    MXRenderPipelineImpl* pipeline = *found;
    // Taken out of the list and the task before the delete, so that neither can reach the pipeline
    // while its destructor runs.
    m_apPipelines.erase(found);
    m_pGenerateTask->RemovePipeline(pipeline);
    delete pipeline;
}

MXRenderCamera* MXRendererProcess::CreateCamera()
{
    // Not recorded here, so the process will not delete the camera at shutdown; that is up to
    // whoever receives it.
    return new MXRenderCameraImpl;
}

MXRenderCamera* MXRendererProcess::FindCameraById(uint32_t ulId)
{
    for (MXRenderPipelineImpl* pipeline : m_apPipelines)
    {
        if (MXRenderCamera* camera = pipeline->FindCameraById(ulId))
            return camera;
    }
    return nullptr;
}

void MXRendererProcess::CollectCameras(std::vector<MXRenderCamera*>& cameras)
{
    for (MXRenderPipelineImpl* pipeline : m_apPipelines)
        pipeline->CollectCameras(cameras);
}

void MXRendererProcess::GetPipelines(std::vector<MXRenderPipeline*>& pipelines)
{
    // Appends without clearing: a vector reused between calls keeps its earlier entries.
    pipelines.insert(pipelines.end(), m_apPipelines.begin(), m_apPipelines.end());
}

void MXRendererProcess::SetMissionActive(bool)
{
    if (MXRenderInterface* renderInterface = m_pProvider ? m_pProvider->GetRenderInterface() : nullptr)
        renderInterface->RenderInterfaceHook48();
}

void MXRendererProcess::CallRenderInterfaceHook49()
{
    if (MXRenderInterface* renderInterface = m_pProvider ? m_pProvider->GetRenderInterface() : nullptr)
        renderInterface->RenderInterfaceHook49();
}

MXRenderPipelineImpl* MXRendererProcess::FindPipelineByWindow(void* pNativeWindow) const
{
    // Without this test a null handle would match a pipeline whose own window handle is null.
    if (!pNativeWindow)
        return nullptr;
    for (MXRenderPipelineImpl* pipeline : m_apPipelines)
    {
        // Pipelines without a swap chain are passed over, so a caller may use the result's
        // GetSwapChain() without testing it, as ApplyPendingChanges does.
        if (pipeline->GetSwapChain() && pipeline->GetWindowHandle() == pNativeWindow)
            return pipeline;
    }
    return nullptr;
}

void* MXRendererProcess::FindWindowAtPoint(int32_t iX, int32_t iY)
{
    MXRenderWindowPresenter* presenter = RendererProcessPresenter(m_pProvider);
    if (!presenter)
        return nullptr;
    for (MXRenderPipelineImpl* pipeline : m_apPipelines)
    {
        MXRenderWindow* swapChain = pipeline->GetSwapChain();
        void* window = pipeline->GetWindowHandle();
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        if (!swapChain || !window || !presenter->GetWindowRect(swapChain, left, top, right, bottom))
            continue;
        // Left and top belong to the window, right and bottom do not. With a rectangle from 0 to
        // 800, x = 799 hits and x = 800 misses, so two adjoining windows never both claim a pixel.
        // Where windows overlap, the pipeline created first wins.
        if (iX >= left && iX < right && iY >= top && iY < bottom)
            return window;
    }
    return nullptr;
}

bool MXRendererProcess::IsRenderWindow(void* pNativeWindow)
{
    return FindPipelineByWindow(pNativeWindow) != nullptr;
}

// --- Display and windows --------------------------------------------------------------------------------

void MXRendererProcess::EnumerateDisplayModes(std::vector<MXDisplayMode>& modes)
{
    if (m_pProvider)
        m_pProvider->GetDisplayModes(modes);
}

// Nothing changes until the next Update. A second call before then replaces the first, and the
// mode goes to every pipeline that has a swap chain.
void MXRendererProcess::SetDisplayMode(const MXDisplayMode& mode, int32_t iWindowStyle)
{
    m_PendingMode = mode;
    m_iPendingWindowStyle = iWindowStyle;
    m_bResetPending = true;
    m_bModeChangePending = true;
}

void MXRendererProcess::RequestWindowResize(void* pNativeWindow, int32_t iWidth, int32_t iHeight,
                                            int32_t iFlag)
{
    // There is one slot, so the latest request replaces an earlier one. The lock keeps
    // ApplyPendingChanges from copying a half-written request.
    MXScopedLock lock(m_ResizeLock);
    m_Resize = {pNativeWindow, iWidth, iHeight, iFlag};
}

void MXRendererProcess::SetAnisotropy(int32_t iLevel)
{
    // Always taken: a request back to the level in use must replace one still pending.
    m_iRequestedAnisotropy = iLevel;
}

bool MXRendererProcess::GetBackBufferInfo(int32_t& iWidth, int32_t& iHeight)
{
    // Taken so that width, height and the fullscreen flag come from the same frame. They describe
    // the last recorded frame, and are 0, 0 and false if it had no back buffer.
    MXScopedLock lock(m_BackBufferLock);
    iWidth = m_iBackBufferWidth;
    iHeight = m_iBackBufferHeight;
    return m_bBackBufferFullscreen;
}

MXTexture* MXRendererProcess::CreateTexture(const char* szName, uint32_t ulWidth, uint32_t ulHeight,
                                            tTextureFormat eFormat)
{
    return m_pProvider ? m_pProvider->CreateDynamicTexture(szName, ulWidth, ulHeight, eFormat) : nullptr;
}

MXTexture* MXRendererProcess::GetWhiteTexture()
{
    return m_pProvider ? m_pProvider->GetWhiteTexture() : nullptr;
}

MXTexture* MXRendererProcess::GetBlackTexture()
{
    return m_pProvider ? m_pProvider->GetBlackTexture() : nullptr;
}

MXTexture* MXRendererProcess::GetNeutralNormalMap()
{
    return m_pProvider ? m_pProvider->GetNeutralNormalMap() : nullptr;
}

void MXRendererProcess::SetActiveCursor(const char* szName)
{
    if (!m_pProvider)
        return;
    for (MXRenderPipelineImpl* pipeline : m_apPipelines)
        m_pProvider->SetCursor(pipeline->GetSwapChain(), szName);
}

void MXRendererProcess::ShowActiveCursor(bool bShow)
{
    // SDL keeps a visibility flag, not a counter: one call reaches the target.
    if (!m_pProvider)
        return;
    for (MXRenderPipelineImpl* pipeline : m_apPipelines)
        m_pProvider->SetCursorVisible(pipeline->GetSwapChain(), bShow);
}

void MXRendererProcess::GetDesktopSize(uint32_t& ulWidth, uint32_t& ulHeight)
{
    // Zeroed first so that the caller gets defined values when there is no provider.
    ulWidth = 0;
    ulHeight = 0;
    if (m_pProvider)
        m_pProvider->GetDesktopSize(ulWidth, ulHeight);
}

// Returns 1 only when a render interface took the call and 0 when there is none, so a caller can
// tell whether a matching EndRenderThreadAccess is due.
int32_t MXRendererProcess::BeginRenderThreadAccess()
{
    MXRenderInterface* renderInterface = m_pProvider ? m_pProvider->GetRenderInterface() : nullptr;
    if (!renderInterface)
        return 0;
    renderInterface->BeginThreadAccess();
    return 1;
}

int32_t MXRendererProcess::EndRenderThreadAccess()
{
    MXRenderInterface* renderInterface = m_pProvider ? m_pProvider->GetRenderInterface() : nullptr;
    if (!renderInterface)
        return 0;
    renderInterface->EndThreadAccess();
    return 1;
}

MXRenderWindow* MXRendererProcess::CreateRenderWindow(uint32_t ulWidth, uint32_t ulHeight,
                                                      int32_t iWindowStyle, const char* szName,
                                                      void* pExistingWindow, void* pParentWindow)
{
    if (!m_pProvider)
        return nullptr;
    return m_pProvider->CreateRenderWindow(ulWidth, ulHeight, 60, 1, iWindowStyle, szName, pExistingWindow,
                                           pParentWindow);
}

void MXRendererProcess::DestroyRenderWindow(MXRenderWindow* pWindow)
{
    if (m_pProvider)
        m_pProvider->DestroyRenderWindow(pWindow);
}

void MXRendererProcess::SuspendPipelines(uint32_t, void*, uint32_t)
{
    // Pipelines stop before the interface hears of the device change; ResumePipelines runs the two
    // steps in reverse, so no pipeline is active between the two notifications.
    for (MXRenderPipelineImpl* pipeline : m_apPipelines)
        pipeline->Suspend();
    if (MXRenderInterface* renderInterface = m_pProvider ? m_pProvider->GetRenderInterface() : nullptr)
        renderInterface->OnBeforeDeviceChange();
}

void MXRendererProcess::ResumePipelines(uint32_t, void*, uint32_t)
{
    if (MXRenderInterface* renderInterface = m_pProvider ? m_pProvider->GetRenderInterface() : nullptr)
        renderInterface->OnAfterDeviceChange();
    for (MXRenderPipelineImpl* pipeline : m_apPipelines)
        pipeline->Resume();
}

void MXRendererProcess::OnBeforeCodeLibReload()
{
    // Only the pipelines pause here: the device does not change, so the interface is not notified
    // as it is in SuspendPipelines.
    for (MXRenderPipelineImpl* pipeline : m_apPipelines)
        pipeline->Suspend();
}

void MXRendererProcess::OnAfterCodeLibReload()
{
    for (MXRenderPipelineImpl* pipeline : m_apPipelines)
        pipeline->Resume();
}

// Update holds the same lock for its whole length. Passing true therefore waits for a frame
// running on another thread to end and holds off the next one, until a matching call with false.
void MXRendererProcess::LockRendering(bool bLock)
{
    if (bLock)
        m_RenderingLock.Enter();
    else
        m_RenderingLock.Leave();
}

// Update is passed as a callback, so whole frames can run from inside the reload, including
// pending changes and the handling of closed windows.
void MXRendererProcess::ReloadTextures(const char* szExclusionFilter)
{
    // Textures come back with the current mip skip when their cooked data is bound again.
    MXReloadTextures(szExclusionFilter, [this] { Update(); });
}

// --- Events ---------------------------------------------------------------------------------------------

void MXRendererProcess::WaitForAllJobs(uint32_t ulMask)
{
    if (MXJobSystem* jobs = Jobs())
        jobs->WaitForGroups(ulMask, nullptr, true);
}

void MXRendererProcess::OnWindowDestroyed(void* pNativeWindow)
{
    // Jobs of the renderer's group may still be using the pipeline, so they finish before it is
    // looked up and deleted. Group 3, for example, gives the mask 8. Group 0 means none was
    // acquired.
    if (m_ulJobGroup != 0)
        WaitForAllJobs(1u << m_ulJobGroup);
    if (MXRenderPipelineImpl* pipeline = FindPipelineByWindow(pNativeWindow))
        DestroyPipeline(pipeline);
    else
        return;
    // Reached only after a pipeline was destroyed. A window that belongs to no pipeline returns
    // above, so closing it cannot stop the program even when the list is already empty.
    if (m_apPipelines.empty())
    {
        // The last render window is gone: the frame loop ends and the program exits with 0.
        if (MXFramework* framework = MXFramework::GetInstance())
            framework->RequestStop();
    }
}

void MXRendererProcess::OnFrameworkEvent(uint32_t eventIndex, void* argument)
{
    switch (eventIndex)
    {
    case FRAMEWORK_EVENT_APP_DEACTIVATED:
        // SDL confines the cursor only while the window has the focus: nothing to release.
        m_bForeground = false;
        break;
    case FRAMEWORK_EVENT_APP_ACTIVATED:
        m_bForeground = true;
        // A pending reset takes all pipelines through the same off-and-on cycle, so no refocus is
        // queued on top of it.
        if (!m_bResetPending)
            m_bRefocusPending = true;
        break;
    case FRAMEWORK_EVENT_WINDOW_DESTROYED:
    {
        // The argument points to the window handle and is not the handle itself. A null argument
        // becomes a null window, for which no pipeline is found.
        void* window = argument ? *static_cast<void**>(argument) : nullptr;
        // Pumping inside a frame may close a window whose pipeline is in use: finish the frame first.
        if (m_bInUpdate)
            m_apClosedWindows.push_back(window);
        else
            OnWindowDestroyed(window);
        break;
    }
    case FRAMEWORK_EVENT_UNUSED_5:
        SuspendPipelines(eventIndex, argument, 0);
        break;
    case FRAMEWORK_EVENT_UNUSED_6:
        ResumePipelines(eventIndex, argument, 0);
        break;
    default:
        break;
    }
}

// --- The frame ------------------------------------------------------------------------------------------

void MXRendererProcess::ApplyPendingChanges()
{
    // Compares with the level in use, so going from 4 to 8 and back to 4 between two frames costs
    // nothing. The wait covers all groups because any job might be using the compiled passes that
    // are about to be reinitialized.
    if (m_iRequestedAnisotropy != m_iAnisotropy)
    {
        m_iAnisotropy = m_iRequestedAnisotropy;
        WaitForAllJobs(kAllGroups);
        if (MXShaderSystemImpl* shaders = MXShaderSystemImpl::Get())
            shaders->ReinitializeCompiledPasses();
    }
    if (m_bResetPending)
    {
        // Three separate loops: every pipeline is switched off before the first swap chain
        // changes, and none comes back until the last one has changed.
        for (MXRenderPipelineImpl* pipeline : m_apPipelines)
            pipeline->SetInitialized(false);
        if (m_bModeChangePending && m_pProvider)
        {
            for (MXRenderPipelineImpl* pipeline : m_apPipelines)
            {
                if (pipeline->GetSwapChain())
                    m_pProvider->ResizeSwapchain(pipeline->GetSwapChain(), m_PendingMode,
                                                 m_iPendingWindowStyle);
            }
        }
        for (MXRenderPipelineImpl* pipeline : m_apPipelines)
            pipeline->SetInitialized(true);
        // Cleared only now, so an activation event raised while the swap chains were resized still
        // finds the reset pending and queues no refocus.
        m_bResetPending = false;
        m_bModeChangePending = false;
    }
    // The request is copied and cleared under the lock but carried out after its release, so
    // RequestWindowResize never waits for the buffers to be resized. One that arrives meanwhile
    // stays for the next frame.
    tPendingResize resize;
    {
        MXScopedLock lock(m_ResizeLock);
        resize = m_Resize;
        m_Resize = {};
    }
    if (resize.m_pWindow && m_pProvider)
    {
        // The window may have closed since the request was made, so its pipeline is looked up
        // again; if there is none, the request is dropped.
        if (MXRenderPipelineImpl* pipeline = FindPipelineByWindow(resize.m_pWindow))
        {
            pipeline->SetInitialized(false);
            // Negative sizes become 0 before the cast; without that, -1 would turn into
            // 4294967295.
            m_pProvider->ResizeBuffers(
                pipeline->GetSwapChain(), static_cast<uint32_t>(std::max(resize.m_iWidth, 0)),
                static_cast<uint32_t>(std::max(resize.m_iHeight, 0)), resize.m_iFlag != 0);
            pipeline->SetInitialized(true);
        }
    }
    if (m_bRefocusPending && !m_bResetPending)
    {
        // Set as a guard for the length of this block: an activation event caused by entering
        // fullscreen sees it and does not queue another refocus, which would otherwise repeat
        // every frame.
        m_bResetPending = true;
        m_bRefocusPending = false;
        MXRenderWindowPresenter* presenter = RendererProcessPresenter(m_pProvider);
        for (MXRenderPipelineImpl* pipeline : m_apPipelines)
            pipeline->SetInitialized(false);
        for (MXRenderPipelineImpl* pipeline : m_apPipelines)
        {
            MXRenderWindow* swapChain = pipeline->GetSwapChain();
            // A non-null presenter was cast from m_pProvider, so the provider needs no test of its
            // own here.
            if (swapChain && presenter && presenter->IsFullscreen(swapChain))
                m_pProvider->EnterFullscreen(swapChain);
        }
        for (MXRenderPipelineImpl* pipeline : m_apPipelines)
            pipeline->SetInitialized(true);
        m_bResetPending = false;
    }
}

// In the foreground the first fullscreen pipeline decides, or, if there is none, the last one with
// a back buffer. In the background the first with a back buffer decides and the flag stays false.
// With a 1280x720 window followed by a 1920x1080 fullscreen one, the foreground gives 1920x1080
// and true, the background 1280x720 and false.
void MXRendererProcess::RecordBackBufferInfo()
{
    MXRenderWindowPresenter* presenter = RendererProcessPresenter(m_pProvider);
    MXScopedLock lock(m_BackBufferLock);
    m_bBackBufferFullscreen = false;
    m_iBackBufferWidth = 0;
    m_iBackBufferHeight = 0;
    if (!presenter)
        return;
    for (MXRenderPipelineImpl* pipeline : m_apPipelines)
    {
        MXRenderWindow* swapChain = pipeline->GetSwapChain();
        MXTextureSource* backBuffer = swapChain ? presenter->GetBackBuffer(swapChain) : nullptr;
        if (!backBuffer)
            continue;
        m_iBackBufferWidth = static_cast<int32_t>(backBuffer->GetWidth());
        m_iBackBufferHeight = static_cast<int32_t>(backBuffer->GetHeight());
        if (!m_bForeground)
            return;
        if (presenter->IsFullscreen(swapChain))
        {
            m_bBackBufferFullscreen = true;
            return;
        }
    }
}

void MXRendererProcess::Update()
{
    MXScopedLock rendering(m_RenderingLock);
    // Set before the pending changes are applied, because a resize may also raise window events;
    // from here on OnFrameworkEvent queues closed windows instead of deleting pipelines that the
    // loops below walk.
    m_bInUpdate = true;
    ApplyPendingChanges();

    for (MXRenderPipelineImpl* pipeline : m_apPipelines)
        pipeline->PrepareFrame();
    // The statistics graphs and a status log every frame.
    if (MXRenderDebugManager::OverlayRequested())
    {
        // Counts only the frames drawn with the overlay, starting at 1, and so can lag behind
        // m_uqFrames.
        static uint64_t s_uqOverlayFrame = 0;
        m_pDebugManager->DrawStatistics();
        m_pDebugManager->ClearLogText();
        char line[64];
        std::snprintf(line, sizeof(line), "frame %llu", static_cast<unsigned long long>(++s_uqOverlayFrame));
        m_pDebugManager->AddLogText("Debug drawing on (KELVARAN_DEBUG_DRAW)", 0xFFFFFFFFu);
        m_pDebugManager->AddLogText(line, 0xFF80FFFFu);
    }
    // Every frame, drawn or not: records expire only as they are handed over.
    m_pDebugManager->HandOver(m_DebugDrawLists, MXSimulationTime::GetDeltaTime());

    MXJobSystem* jobs = Jobs();
    if (m_pProvider && m_pProvider->CanRenderOnJobThread() && jobs)
    {
        // This thread gives up its render access before the job is queued, so that the job thread
        // can take it.
        EndRenderThreadAccess();
        m_pGenerateTask->SetThreadHint(1);
        // Has to be set before AddJob, as the job may start at once. The group is what lets
        // OnWindowDestroyed wait for this task.
        m_pGenerateTask->SetJobGroupId(m_ulJobGroup);
        jobs->AddJob(m_pGenerateTask.get(), true);
    }
    else
    {
        m_pGenerateTask->Run();
    }

    MXSemaphore& phase = m_pGenerateTask->GetPhaseSemaphore();
    MXRenderInterface* renderInterface = m_pProvider ? m_pProvider->GetRenderInterface() : nullptr;
    // Polls instead of blocking because this thread must keep serving the windows while a job
    // generates the frame. After an inline Run the semaphore has to be signalled already for the
    // loop to end.
    while (!phase.TryWait())
    {
        for (MXRenderPipelineImpl* pipeline : m_apPipelines)
        {
            if (pipeline->GetSwapChain() && renderInterface)
                renderInterface->PumpWindowMessages(pipeline->GetSwapChain());
        }
    }

    RecordBackBufferInfo();
    ++m_uqFrames;
    m_bInUpdate = false;
    // Windows closed during the frame: their pipelines go now that no frame uses them.
    std::vector<void*> closed;
    // Swapped into a local so that the loop walks a list nobody else changes. With m_bInUpdate
    // false, a further close raised during the loop is handled directly.
    closed.swap(m_apClosedWindows);
    for (void* window : closed)
        OnWindowDestroyed(window);
}
