/*
 * Builds a running pipeline from a named template and carries it through its life. The template is
 * cloned, a node object is made for each node record, and SetInitialized replays the stored swap
 * chain and camera commands on the clone before it acquires render targets and creates handlers.
 * Each frame PrepareFrame waits for the previous one, prepares the nodes and copies the bound
 * cameras, which the command buffer task then picks up. Suspend throws away all that was built
 * from the template, and Resume builds it again from the name and the stored commands.
 */
#include "Rendering/MXRenderPipeline.h"

#include "Foundation/MXError.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXFramework.h"
#include "JobSystem/MXJobSystem.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXRenderInterfaceProvider.h"
#include "Rendering/MXRenderNode.h"

#include <algorithm>
#include <cmath>

namespace
{
MXRenderWindowPresenter* Presenter(MXRenderInterfaceProvider* provider)
{
    // Null when the provider is null or cannot present windows; callers treat both as having no
    // back buffer and no window handle.
    return dynamic_cast<MXRenderWindowPresenter*>(provider);
}

// Pins hold run-time objects in untyped slots.
template <typename T> T* PinData(MXProjectData_Core_RenderNodePin* pin)
{
    // The cast is unchecked: the caller must have compared the pin's type, and normally its data
    // pointer, beforehand.
    return static_cast<T*>(pin->m_pPinData);
}

// The registered set a pipeline's copy follows: one of that name that is not part of the copy itself.
MXProjectData_Core_RenderConfigSet* FindRegisteredConfigSet(const MXProjectData_Core_RenderPipeline& instance,
                                                            const std::string& name)
{
    std::vector<void*> sets;
    MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(
        sets, MXProjectData_Core_RenderConfigSet::GetReflectedDataType(), false);
    for (void* object : sets)
    {
        auto* set = static_cast<MXProjectData_Core_RenderConfigSet*>(object);
        if (set->m_strName != name)
            continue;
        // The clone's own sets are objects of the same type and name, so they can turn up in this
        // list; following one of them would make the copy follow itself.
        if (std::find(instance.m_apConfigSets.begin(), instance.m_apConfigSets.end(), set) !=
            instance.m_apConfigSets.end())
            continue;
        return set;
    }
    return nullptr;
}

void WaitForJobGroup(uint32_t ulGroup)
{
    MXFramework* framework = MXFramework::GetInstance();
    MXJobSystem* jobs = framework ? framework->GetJobSystem() : nullptr;
    // Groups are waited for as a bit mask: group 3 gives 1 << 3 = 8. Group 0 means there is
    // nothing to wait for, and the number must stay below 32 for the shift to be valid.
    if (jobs && ulGroup != 0)
        jobs->WaitForGroups(1u << ulGroup, nullptr, true);
}
} // namespace

// --- Debug screen masks --------------------------------------------------------------------------------

std::vector<MXDebugScreenMask*>& MXDebugScreenMask::GetScreenMasks()
{
    static MXSharedMemoryPtr<std::vector<MXDebugScreenMask*>> s_Cell("s_apScreenMasks", "RENDERING");
    // The list is created on first use and kept in a named shared cell, so a list already stored
    // there is used instead of a second one.
    if (!s_Cell.Get())
        s_Cell.Set(new std::vector<MXDebugScreenMask*>);
    return *s_Cell.Get();
}

MXDebugScreenMask::MXDebugScreenMask(MXTextureSource* pTexture, const MXVector2& vPosition,
                                     const MXVector2& vSize)
    : m_pTexture(pTexture), m_vPosition(vPosition), m_vSize(vSize)
{
    // The list holds plain pointers and does not own the masks; the destructor takes the entry out
    // again, so a mask must not be copied or moved in memory while listed.
    GetScreenMasks().push_back(this);
}

MXDebugScreenMask::~MXDebugScreenMask()
{
    std::vector<MXDebugScreenMask*>& masks = GetScreenMasks();
    masks.erase(std::remove(masks.begin(), masks.end(), this), masks.end());
}

// --- Init commands ---------------------------------------------------------------------------------------

void MXRenderPipeline_InitCommand_SetSwapChain::RunCommand(MXRenderPipelineImpl* pPipeline)
{
    MXProjectData_Core_RenderNodePin* pin = pPipeline->FindGlobalPin(m_strPinName.c_str());
    if (!pin)
    {
        MXWarning("Failed to find global swap chain pin '%s' in pipeline '%s'", m_strPinName.c_str(),
                  pPipeline->GetName());
        return;
    }
    // A pin of the wrong type is fatal here, while the camera command below only warns and leaves
    // the pin alone.
    if (pin->m_eType != RENDERNODEPIN_SWAPCHAIN || !pin->m_pPinData)
        MXFatal("Find global pin '%s' in pipeline '%s', but wasn't of type SWAP CHAIN", m_strPinName.c_str(),
                pPipeline->GetName());
    auto* data = PinData<MXProjectData_Core_RenderNodePinData_SwapChain>(pin);
    data->m_pSwapChain = m_pSwapChain;
    MXRenderWindowPresenter* presenter = Presenter(pPipeline->GetProvider());
    // Stays null without a presenter or swap chain. InitializeHandler then keeps the old
    // resolution and stops with a fatal error if a buffer wants its size from the app.
    data->m_pRenderTarget = presenter && m_pSwapChain ? presenter->GetBackBuffer(m_pSwapChain) : nullptr;
}

void MXRenderPipeline_InitCommand_SetCamera::RunCommand(MXRenderPipelineImpl* pPipeline)
{
    MXProjectData_Core_RenderNodePin* pin = pPipeline->FindGlobalPin(m_strPinName.c_str());
    if (!pin)
    {
        MXWarning("Failed to find global camera pin '%s' in pipeline '%s'", m_strPinName.c_str(),
                  pPipeline->GetName());
        return;
    }
    if (pin->m_eType != RENDERNODEPIN_CAMERA || !pin->m_pPinData)
    {
        MXWarning("Find global pin '%s' in pipeline '%s', but wasn't of type CAMERA", m_strPinName.c_str(),
                  pPipeline->GetName());
        return;
    }
    auto* data = PinData<MXProjectData_Core_RenderNodePinData_Camera>(pin);
    // Copies of an earlier initialisation are replaced, not leaked.
    delete static_cast<MXRenderCamera*>(data->m_pRenderCamera);
    delete static_cast<MXRenderCamera*>(data->m_pSecondRenderCamera);
    // Made even without a camera, so the pin has a render copy in its default state.
    auto* renderCopy = new MXRenderCameraImpl;
    if (m_pCamera)
        renderCopy->CopyFrom(*m_pCamera);
    data->m_pRenderCamera = renderCopy;
    // The bound camera belongs to the caller. If it is null, the per-frame copying skips this pin.
    data->m_pBoundCamera = m_pCamera;
    // Stays in its default state until PrepareFrame copies the bound camera into it.
    data->m_pSecondRenderCamera = new MXRenderCameraImpl;
}

// --- Pipeline --------------------------------------------------------------------------------------------

MXRenderPipelineImpl::MXRenderPipelineImpl(const char* szName, MXRenderInterfaceProvider* pProvider,
                                           uint32_t ulJobGroup)
{
    if (!szName || !*szName)
        MXFatal("Tried to create pipeline instance, but no name was passed");
    // The first frame does not wait.
    m_bFrameSignalled.store(true);
    m_FrameSemaphore.Signal();
    m_strName = szName;
    m_pProvider = pProvider;
    m_ulJobGroup = ulJobGroup;
    // Comes last because the template is looked up by the name stored above.
    CreateInternals();
}

MXRenderPipelineImpl::~MXRenderPipelineImpl()
{
    MXFatalErrorInDestructorScope scope;
    // Handlers and render targets go before the window they may have been drawing to is destroyed.
    ReleaseInternals();
    if (m_pSwapChain && m_pProvider)
        m_pProvider->DestroyRenderWindow(m_pSwapChain);
    m_pSwapChain = nullptr;
}

MXRenderInterface* MXRenderPipelineImpl::GetRenderInterface() const
{
    return m_pProvider ? m_pProvider->GetRenderInterface() : nullptr;
}

void MXRenderPipelineImpl::CreateInternals()
{
    m_pInstance = nullptr;
    auto* source = MXProjectData_Core_RenderPipeline::FindByName(m_strName.c_str());
    if (!source)
    {
        MXWarning("Tried to create pipeline instance from template '%s', but template wasn't found",
                  m_strName.c_str());
        return;
    }
    // Pin values, selected configs and camera copies are written to this clone, so two pipelines
    // made from one template do not overwrite each other's.
    m_pInstance = static_cast<MXProjectData_Core_RenderPipeline*>(MXReflectionInterface::GetInstance()->Clone(
        source, MXProjectData_Core_RenderPipeline::GetReflectedDataType()));
    // The pipeline object survives without an instance: it has no nodes, and the methods that need
    // the clone return early.
    if (!m_pInstance)
    {
        MXWarning("Tried to create pipeline instance from template '%s', but it could not be copied",
                  m_strName.c_str());
        return;
    }
    for (MXProjectData_Core_RenderNode* node : m_pInstance->m_apNodes)
    {
        if (node)
            m_apNodes.push_back(new MXRenderNodeImpl(node));
    }
}

void MXRenderPipelineImpl::DeleteCameraCopies()
{
    if (!m_pInstance)
        return;
    for (MXProjectData_Core_RenderNodePin* pin : m_pInstance->m_apGlobalPins)
    {
        if (!pin || pin->m_eType != RENDERNODEPIN_CAMERA || !pin->m_pPinData)
            continue;
        auto* data = PinData<MXProjectData_Core_RenderNodePinData_Camera>(pin);
        // The slots are untyped, so deleting the clone would not run the cameras' destructors;
        // they are deleted here through their real base type.
        delete static_cast<MXRenderCamera*>(data->m_pRenderCamera);
        delete static_cast<MXRenderCamera*>(data->m_pSecondRenderCamera);
        data->m_pRenderCamera = nullptr;
        data->m_pSecondRenderCamera = nullptr;
        // Only forgotten, not deleted, because the pipeline does not own the camera bound to the
        // pin.
        data->m_pBoundCamera = nullptr;
    }
}

void MXRenderPipelineImpl::DestroyNodes()
{
    for (MXRenderNodeImpl* node : m_apNodes)
        delete node;
    m_apNodes.clear();
    // Holds the same pointers as the list above, so it has to be emptied together with it.
    m_apActiveNodes.clear();
}

void MXRenderPipelineImpl::ReleaseInternals()
{
    // The order matters: handlers end before their nodes, and nodes before the clone, because a
    // node reads its name and data from a record inside it. The camera copies are reached through
    // the clone's pins, so they go before it as well.
    ShutdownHandlers();
    DestroyNodes();
    m_apScreenMasks.clear();
    DeleteCameraCopies();
    // The clone may hold references still waiting to be resolved.
    if (m_pInstance)
        MXReflectionInterface::GetInstance()->DropPendingOf(
            m_pInstance, MXProjectData_Core_RenderPipeline::GetReflectedDataType());
    delete m_pInstance;
    m_pInstance = nullptr;
}

void MXRenderPipelineImpl::Suspend()
{
    if (m_bSuspended)
        return;
    // m_bInitialized is left as it was, which is how Resume knows whether to initialise again.
    m_bSuspended = true;
    // The swap chain stays: Resume binds it again.
    ReleaseInternals();
}

void MXRenderPipelineImpl::Resume()
{
    m_bSuspended = false;
    if (m_pInstance)
        return; // never suspended
    CreateInternals();
    if (m_bInitialized)
    {
        // Cleared so that SetInitialized sees a change from false to true; otherwise it would do
        // nothing and the new clone would have neither bound pins nor handlers.
        m_bInitialized = false;
        SetInitialized(true);
    }
}

void MXRenderPipelineImpl::SetSwapChain(MXRenderWindow* pSwapChain, const char* szPinName)
{
    m_pSwapChain = pSwapChain;
    // The pin is not touched yet. The command runs at the next SetInitialized(true) and stays in
    // the list, so it can run again on a new clone after Resume.
    m_apInitCommands.push_back(
        std::make_unique<MXRenderPipeline_InitCommand_SetSwapChain>(pSwapChain, szPinName));
}

void MXRenderPipelineImpl::SetCamera(MXRenderCamera* pCamera, const char* szPinName)
{
    // Only the pointer is stored, so the camera has to outlive its use by this pipeline, including
    // a later replay of the command.
    m_apInitCommands.push_back(std::make_unique<MXRenderPipeline_InitCommand_SetCamera>(pCamera, szPinName));
}

void MXRenderPipelineImpl::SetInitialized(bool bInitialized)
{
    if (bInitialized && !m_bInitialized)
    {
        // The commands run before the handlers are set up because InitializeHandler reads the back
        // buffer that the swap chain command puts in its pin.
        for (const auto& command : m_apInitCommands)
            command->RunCommand(this);
        InitializeHandler();
    }
    else if (!bInitialized && m_bInitialized)
    {
        ShutdownHandlers();
    }
    m_bInitialized = bInitialized;
}

MXProjectData_Core_RenderNodePin* MXRenderPipelineImpl::FindGlobalPin(const char* szName) const
{
    return m_pInstance ? m_pInstance->FindPin(szName) : nullptr;
}

MXTextureSource* MXRenderPipelineImpl::FindRenderBufferTexture(const char* szName) const
{
    for (const tHeldTarget& held : m_aRenderBuffers)
    {
        // The first held target of that name wins; a null name matches nothing.
        if (szName && held.m_pBuffer->m_strName == szName)
            return held.m_pTexture;
    }
    return nullptr;
}

void MXRenderPipelineImpl::SelectConfigs()
{
    // Needs an instance; InitializeHandler checks for it before calling.
    for (MXProjectData_Core_RenderConfigSet* set : m_pInstance->m_apConfigSets)
    {
        if (!set)
            continue;
        MXProjectData_Core_RenderConfigSet* registered =
            FindRegisteredConfigSet(*m_pInstance, set->m_strName);
        // The clone takes the default choice of the registered set of the same name, or order 0 if
        // there is none. It is read at each initialisation, so a changed default takes effect at
        // the next one.
        const uint32_t order = registered ? registered->GetDefaultConfigOrder() : 0;
        set->SelectConfigByOrder(order);
    }
}

namespace
{
// Every action of that name in the current configs of the copy's sets.
template <typename Visit>
void ForEachCurrentAction(const MXProjectData_Core_RenderPipeline& instance, const char* szAction,
                          Visit visit)
{
    for (MXProjectData_Core_RenderConfigSet* set : instance.m_apConfigSets)
    {
        // A set without a current config contributes no actions.
        MXProjectData_Core_RenderConfig* config = set ? set->GetActiveConfig() : nullptr;
        if (!config)
            continue;
        for (MXProjectData_Core_RenderConfig_Action* action : config->m_apActions)
        {
            if (action && action->m_strName == szAction)
                visit(*action);
        }
    }
}
} // namespace

MXTextureSource* MXRenderPipelineImpl::AcquireRenderTarget(MXProjectData_Core_RenderBuffer* pBuffer,
                                                           uint32_t ulWidth, uint32_t ulHeight,
                                                           float fResolutionMult)
{
    // Sizes are at least one texel, so the key a target is acquired under is the size it really has.
    const auto effective = [fResolutionMult](uint32_t size)
    {
        const float scaled = static_cast<float>(size) * fResolutionMult;
        // Written as a negated comparison so that NaN also ends up as 1. Fractions are cut off:
        // 1081 * 0.5 = 540.5 gives 540, 1 * 0.5 gives 1, and anything from 65536 up gives 65536.
        if (!(scaled >= 1.0f))
            return 1u;
        return scaled >= 65536.0f ? 65536u : static_cast<uint32_t>(scaled);
    };
    const MXProjectData_Core_RenderBuffer::tSizeKey key{effective(ulWidth), effective(ulHeight)};
    MXRenderInterface* renderInterface = GetRenderInterface();
    void* texture = pBuffer->AcquireTarget(key,
                                           [&](const MXProjectData_Core_RenderBuffer::tSizeKey& size) -> void*
                                           {
                                               // Without a render interface the target is null, and
                                               // the pipeline carries on with an empty texture.
                                               if (!renderInterface)
                                                   return nullptr;
                                               MXRenderTargetDesc desc;
                                               desc.m_strName = pBuffer->m_strName;
                                               desc.m_ulWidth = size.m_ulWidth;
                                               desc.m_ulHeight = size.m_ulHeight;
                                               desc.m_eFormat = pBuffer->m_eFormat;
                                               // The key already contains the multiplier, so the
                                               // description asks for exactly that size.
                                               desc.m_fResolutionMult = 1.0f;
                                               desc.m_bUpdatedFromCPU = pBuffer->m_bUpdatedFromCPU;
                                               return renderInterface->CreateTexture(desc);
                                           });
    auto* result = static_cast<MXTextureSource*>(texture);
    // Buffer records are shared, so the pipeline notes what it acquired and under which key;
    // ReleaseRenderTargets needs the same key to give it back.
    m_aRenderBuffers.push_back({pBuffer, key, result});
    return result;
}

void MXRenderPipelineImpl::ReleaseRenderTargets()
{
    // Targets go back to their buffer record, and the callback is there to delete the texture,
    // since the record holds it as an untyped pointer.
    for (const tHeldTarget& held : m_aRenderBuffers)
        held.m_pBuffer->ReleaseTarget(held.m_Key,
                                      [](void* texture) { delete static_cast<MXTextureSource*>(texture); });
    m_aRenderBuffers.clear();
}

void MXRenderPipelineImpl::InitializeHandler()
{
    if (!m_pInstance)
        return;
    // Has to come first: the resize and skip actions below are read from the configs selected
    // here.
    SelectConfigs();

    // Resolution: the back buffer bound to the first swap-chain pin.
    MXProjectData_Core_RenderNodePin* swapChainPin = nullptr;
    for (MXProjectData_Core_RenderNodePin* pin : m_pInstance->m_apGlobalPins)
    {
        if (pin && pin->m_eType == RENDERNODEPIN_SWAPCHAIN)
        {
            swapChainPin = pin;
            break;
        }
    }
    MXTextureSource* backBuffer =
        swapChainPin && swapChainPin->m_pPinData
            ? static_cast<MXTextureSource*>(
                  PinData<MXProjectData_Core_RenderNodePinData_SwapChain>(swapChainPin)->m_pRenderTarget)
            : nullptr;
    if (backBuffer)
    {
        // Without a back buffer the last known resolution is kept.
        m_iWidth = static_cast<int32_t>(backBuffer->GetWidth());
        m_iHeight = static_cast<int32_t>(backBuffer->GetHeight());
    }

    // Render buffers. Sizes and multipliers are worked out for this pipeline alone: the buffer records are
    // shared by every pipeline and config change.
    ReleaseRenderTargets();
    for (MXProjectData_Core_RenderBufferSetRef* reference : m_pInstance->m_apBufferSets)
    {
        MXProjectData_Core_RenderBufferSet* bufferSet = reference ? reference->m_pBufferSet : nullptr;
        if (!bufferSet)
            continue;
        for (MXProjectData_Core_RenderBuffer* buffer : bufferSet->m_apRenderBuffer)
        {
            if (!buffer)
                continue;
            // Starts from the record's own multiplier. If several current actions name this buffer
            // the last one wins: 0.5 followed by 0.75 gives 0.75.
            float resolutionMult = buffer->m_fResolutionMult;
            ForEachCurrentAction(*m_pInstance, "resizeRenderBuffer",
                                 [&](const MXProjectData_Core_RenderConfig_Action& action)
                                 {
                                     if (action.m_strValue == buffer->m_strName)
                                         resolutionMult = action.m_fValue;
                                 });
            uint32_t width = buffer->m_ulWidth;
            uint32_t height = buffer->m_ulHeight;
            if (buffer->m_bGetResolutionFromAppResolution)
            {
                if (!swapChainPin)
                    MXFatal(
                        "No swap chain pin was found for pipeline '%s', but renderbuffer '%s' was marked to "
                        "grab the resolution from the app - either add a swap chain, or remove the "
                        "reference to this swapchain",
                        m_strName.c_str(), buffer->m_strName.c_str());
                if (!backBuffer)
                    MXFatal(
                        "Swap chain pin was was present, but no swapchain was bound for pipeline '%s', but "
                        "renderbuffer '%s' was marked to grab the resolution from the app - either add a "
                        "swap chain, or remove the reference to this swapchain",
                        m_strName.c_str(), buffer->m_strName.c_str());
                // The app size replaces the record's size but the multiplier still applies: a 1920
                // x 1080 back buffer at 0.5 gives a 960 x 540 target.
                width = backBuffer->GetWidth();
                height = backBuffer->GetHeight();
            }
            MXTextureSource* texture = AcquireRenderTarget(buffer, width, height, resolutionMult);
            if (buffer->m_bDrawDebug)
                m_apScreenMasks.push_back(std::make_unique<MXDebugScreenMask>(
                    texture, buffer->m_vDebugDrawPos, buffer->m_vDebugDrawSize));
        }
    }

    // Global pins.
    for (MXProjectData_Core_RenderNodePin* pin : m_pInstance->m_apGlobalPins)
    {
        if (!pin)
            continue;
        if (pin->m_eType == RENDERNODEPIN_TEXTURE)
        {
            if (!pin->m_pPinData)
                MXFatal("Global pin '%s' in pipeline '%s' had no data associated with it - this can only be "
                        "caused by the reflection system failing to save the data",
                        pin->m_strPinName.c_str(), m_strName.c_str());
            // A texture asset's render texture comes with its cooked data; until then the pin stays empty.
            auto* data = PinData<MXProjectData_Core_RenderNodePinData_Texture>(pin);
            if (data->m_pTexture)
                data->m_pRenderTexture = nullptr;
        }
        else if (pin->m_eType == RENDERNODEPIN_RENDERTARGET && pin->m_pPinData)
        {
            // The pin's name is the buffer's name. The lookup searches the targets acquired above,
            // so this loop must follow that one; a miss leaves the pin with a null texture.
            MXTextureSource* texture = FindRenderBufferTexture(pin->m_strPinName.c_str());
            if (!texture)
                MXWarning(
                    "Failed to find render buffer '%s' for global render pin in pipeline '%s'\nCaused by "
                    "render pipeline requiring a specific render buffer, but the required render buffer "
                    "set either isn't bound, or the buffer isn't present in the set",
                    pin->m_strPinName.c_str(), m_strName.c_str());
            PinData<MXProjectData_Core_RenderNodePinData_Texture>(pin)->m_pRenderTexture = texture;
        }
    }

    // Skipped nodes stay in the active list too. They get no handler below, so their frame calls
    // do nothing.
    m_apActiveNodes = m_apNodes;
    MXRenderInterface* renderInterface = GetRenderInterface();
    for (MXRenderNodeImpl* node : m_apNodes)
    {
        bool skipped = false;
        ForEachCurrentAction(*m_pInstance, "skipRenderNode",
                             [&](const MXProjectData_Core_RenderConfig_Action& action)
                             {
                                 // Nodes are matched by display name, so one action skips every
                                 // node that shares the name.
                                 if (action.m_strValue == node->GetDisplayName())
                                     skipped = true;
                             });
        if (!skipped)
            node->InitializeHandlers(renderInterface, this);
    }
}

void MXRenderPipelineImpl::ShutdownHandlers()
{
    // Jobs of this pipeline's group may still be using the handlers, so they have to finish before
    // anything is released.
    WaitForJobGroup(m_ulJobGroup);
    for (MXRenderNodeImpl* node : m_apNodes)
        node->ShutdownHandler();
    // Comes after the handlers are shut down, since they may still refer to these textures until
    // then.
    ReleaseRenderTargets();
    m_apScreenMasks.clear();
}

void MXRenderPipelineImpl::GetResolution(int32_t& iWidth, int32_t& iHeight) const
{
    iWidth = m_iWidth;
    iHeight = m_iHeight;
}

void MXRenderPipelineImpl::CollectCameras(std::vector<MXRenderCamera*>& cameras) const
{
    if (!m_pInstance)
        return;
    for (MXProjectData_Core_RenderNodePin* pin : m_pInstance->m_apGlobalPins)
    {
        if (!pin || pin->m_eType != RENDERNODEPIN_CAMERA || !pin->m_pPinData)
            continue;
        // Hands out the bound cameras, not the per-frame copies, and appends to the list without
        // clearing it. Pins with no camera are passed over.
        if (void* source = PinData<MXProjectData_Core_RenderNodePinData_Camera>(pin)->m_pBoundCamera)
            cameras.push_back(static_cast<MXRenderCamera*>(source));
    }
}

MXRenderCamera* MXRenderPipelineImpl::FindCameraById(uint32_t ulId) const
{
    std::vector<MXRenderCamera*> cameras;
    CollectCameras(cameras);
    for (MXRenderCamera* camera : cameras)
    {
        // The first match in pin order is returned.
        if (camera->GetId() == ulId)
            return camera;
    }
    return nullptr;
}

void MXRenderPipelineImpl::SetFloatPin(float fValue, const char* szPinName)
{
    if (!m_pInstance || !szPinName)
        return;
    for (MXProjectData_Core_RenderNodePin* pin : m_pInstance->m_apGlobalPins)
    {
        // Name and type must both match, and the first such pin is set. An unknown name is ignored
        // silently, and the value lives in the clone, so it does not survive Suspend.
        if (pin && pin->m_eType == RENDERNODEPIN_FLOAT && pin->m_pPinData && pin->m_strPinName == szPinName)
        {
            PinData<MXProjectData_Core_RenderNodePinData_Float>(pin)->m_fData = fValue;
            return;
        }
    }
}

void MXRenderPipelineImpl::SetBoolPin(bool bValue, const char* szPinName)
{
    if (!m_pInstance || !szPinName)
        return;
    for (MXProjectData_Core_RenderNodePin* pin : m_pInstance->m_apGlobalPins)
    {
        if (pin && pin->m_eType == RENDERNODEPIN_BOOL && pin->m_pPinData && pin->m_strPinName == szPinName)
        {
            PinData<MXProjectData_Core_RenderNodePinData_Bool>(pin)->m_bData = bValue;
            return;
        }
    }
}

void* MXRenderPipelineImpl::GetWindowHandle() const
{
    MXRenderWindowPresenter* presenter = Presenter(m_pProvider);
    return presenter && m_pSwapChain ? presenter->GetNativeWindow(m_pSwapChain) : nullptr;
}

void MXRenderPipelineImpl::SetWindowPosition(int32_t iX, int32_t iY)
{
    if (m_pProvider && m_pSwapChain)
        m_pProvider->SetWindowPosition(m_pSwapChain, iX, iY);
}

void MXRenderPipelineImpl::SignalFrameGenerated()
{
    // Several signals for one frame count once. Without the exchange the semaphore could gather
    // extra counts, and a later PrepareFrame would pass before its frame was done.
    if (!m_bFrameSignalled.exchange(true, std::memory_order_acq_rel))
        m_FrameSemaphore.Signal();
}

void MXRenderPipelineImpl::PrepareFrame()
{
    // Leaves before the wait, so a pipeline that is not running does not use up the signal its
    // next real frame needs.
    if (!m_bInitialized || m_bSuspended)
        return;
    if (MXFramework* framework = MXFramework::GetInstance())
        framework->NotifyEvent(FRAMEWORK_EVENT_PIPELINE_FRAME_START, nullptr);
    // Blocks until the previous frame has been generated; the constructor's signal lets the first
    // one through.
    m_FrameSemaphore.Wait();
    // Lowered after the wait, so the coming frame can signal again. If it stayed raised,
    // SignalFrameGenerated would skip the semaphore and the next wait would not end.
    m_bFrameSignalled.store(false, std::memory_order_release);
    MXRenderInterface* renderInterface = GetRenderInterface();
    for (MXRenderNodeImpl* node : m_apActiveNodes)
        node->PrepareOnMainThread(renderInterface);
    if (m_pSwapChain && renderInterface && GetWindowHandle())
        renderInterface->PumpWindowMessages(m_pSwapChain);
    if (!m_pInstance)
        return;
    for (MXProjectData_Core_RenderNodePin* pin : m_pInstance->m_apGlobalPins)
    {
        if (!pin || pin->m_eType != RENDERNODEPIN_CAMERA || !pin->m_pPinData)
            continue;
        auto* data = PinData<MXProjectData_Core_RenderNodePinData_Camera>(pin);
        // First half of the camera hand-over. It comes after the wait, when the last frame is done
        // with the second copy; changes made to the bound camera later than this show up in the
        // next frame.
        if (data->m_pBoundCamera && data->m_pSecondRenderCamera)
            static_cast<MXRenderCamera*>(data->m_pSecondRenderCamera)
                ->CopyFrom(*static_cast<MXRenderCamera*>(data->m_pBoundCamera));
    }
}

void MXRenderPipelineImpl::UpdateNodes(MXRenderInterface* pInterface)
{
    const bool worldShown = IsWorldShown();
    // World nodes get no update while the world is hidden; the command buffer task calls Rest on
    // them instead.
    for (MXRenderNodeImpl* node : m_apActiveNodes)
        if (worldShown || !node->DrawsTheWorld())
            node->Update(pInterface);
}

bool MXRenderPipelineImpl::IsWorldShown() const
{
    // The world counts as shown unless a bool pin of the agreed name says otherwise, so pipelines
    // without that pin draw everything.
    if (!m_pInstance)
        return true;
    for (MXProjectData_Core_RenderNodePin* pin : m_pInstance->m_apGlobalPins)
        if (pin && pin->m_eType == RENDERNODEPIN_BOOL && pin->m_pPinData &&
            pin->m_strPinName == kMXWorldShownPin)
            return PinData<MXProjectData_Core_RenderNodePinData_Bool>(pin)->m_bData;
    return true;
}

MXTextureSource* MXRenderPipelineImpl::GetBackBufferTarget() const
{
    if (!m_pInstance)
        return nullptr;
    // Takes the first swap chain pin that has data. The result is still null if no back buffer was
    // bound to it, and the caller then skips its clear.
    for (MXProjectData_Core_RenderNodePin* pin : m_pInstance->m_apGlobalPins)
        if (pin && pin->m_eType == RENDERNODEPIN_SWAPCHAIN && pin->m_pPinData)
            return static_cast<MXTextureSource*>(
                PinData<MXProjectData_Core_RenderNodePinData_SwapChain>(pin)->m_pRenderTarget);
    return nullptr;
}
