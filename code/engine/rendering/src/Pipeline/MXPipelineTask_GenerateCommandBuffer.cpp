/*
 * Runs one frame for a list of pipelines: it takes over the camera states, updates the nodes,
 * signals that this phase is done, then records and submits the nodes' commands through the
 * immediate interface. The list is guarded by a lock that Run holds for the whole frame, and a
 * busy flag shared by the tasks makes Run stand back while a list is changing. Every pipeline is
 * told when its frame has been generated, which is what its next PrepareFrame waits for.
 */
#include "Rendering/MXPipelineTask_GenerateCommandBuffer.h"

#include "Rendering/MXProjectData_Core_RenderPipeline.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXRenderInterfaceProvider.h"
#include "Rendering/MXRenderNode.h"
#include "Rendering/MXRenderPipeline.h"
#include "Rendering/MXRendererInterface.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
// Raised while a pipeline list changes; shared by every task.
std::atomic<bool> s_bBusy{false};
// One flag per thread: MarkMainThread has to be called on the main thread itself, and threads that
// did not call it read false.
thread_local bool t_bMainThread = false;

MXRendererInterface* Renderer()
{
    return MXRendererInterface::GetInstance();
}
} // namespace

MXPipelineTask_GenerateCommandBuffer::MXPipelineTask_GenerateCommandBuffer(
    MXRenderInterfaceProvider* pProvider)
    : m_pProvider(pProvider)
{
}

void MXPipelineTask_GenerateCommandBuffer::MarkMainThread()
{
    t_bMainThread = true;
}

bool MXPipelineTask_GenerateCommandBuffer::IsMainThread()
{
    return t_bMainThread;
}

void MXPipelineTask_GenerateCommandBuffer::AddPipeline(MXRenderPipelineImpl* pPipeline)
{
    s_bBusy.store(true, std::memory_order_seq_cst);
    {
        MXScopedLock lock(m_Lock);
        m_apPipelines.push_back(pPipeline);
    }
    s_bBusy.store(false, std::memory_order_seq_cst);
}

void MXPipelineTask_GenerateCommandBuffer::RemovePipeline(MXRenderPipelineImpl* pPipeline)
{
    // Raised before the lock is requested, so a Run about to start yields to this change. A Run
    // already under way holds the lock to its end; once this returns, this task no longer touches
    // the pipeline.
    s_bBusy.store(true, std::memory_order_seq_cst);
    {
        MXScopedLock lock(m_Lock);
        auto found = std::find(m_apPipelines.begin(), m_apPipelines.end(), pPipeline);
        if (found != m_apPipelines.end())
            m_apPipelines.erase(found);
    }
    s_bBusy.store(false, std::memory_order_seq_cst);
}

void MXPipelineTask_GenerateCommandBuffer::Run()
{
    while (s_bBusy.load(std::memory_order_seq_cst))
        std::this_thread::yield();
    MXScopedLock lock(m_Lock);
    const bool onWorker = !IsMainThread();
    MXRendererInterface* renderer = Renderer();
    // The main thread skips this call; the matching EndRenderThreadAccess at the end is under the
    // same condition.
    if (onWorker && renderer)
        renderer->BeginRenderThreadAccess();

    MXRenderInterface* immediate = m_pProvider ? m_pProvider->GetRenderInterface() : nullptr;
    for (MXRenderPipelineImpl* pipeline : m_apPipelines)
    {
        // A suspended pipeline has no instance and therefore no camera pins to copy.
        if (MXProjectData_Core_RenderPipeline* instance = pipeline->GetInstance())
        {
            for (MXProjectData_Core_RenderNodePin* pin : instance->m_apGlobalPins)
            {
                if (!pin || pin->m_eType != RENDERNODEPIN_CAMERA || !pin->m_pPinData)
                    continue;
                auto* data = static_cast<MXProjectData_Core_RenderNodePinData_Camera*>(pin->m_pPinData);
                // Second half of the camera hand-over: PrepareFrame wrote the second copy on its
                // side, and here it becomes the copy used for rendering. Without a bound camera
                // the second copy was not filled, so it is not taken.
                if (data->m_pBoundCamera && data->m_pRenderCamera && data->m_pSecondRenderCamera)
                    static_cast<MXRenderCamera*>(data->m_pRenderCamera)
                        ->CopyFrom(*static_cast<MXRenderCamera*>(data->m_pSecondRenderCamera));
            }
        }
        pipeline->UpdateNodes(immediate);
    }
    // Signalled after all pipelines have copied cameras and updated nodes, but before any
    // recording; merging the two loops would break that.
    m_PhaseSemaphore.Signal();

    for (MXRenderPipelineImpl* pipeline : m_apPipelines)
        GeneratePipeline(pipeline);

    if (onWorker && renderer)
        renderer->EndRenderThreadAccess();
}

void MXPipelineTask_GenerateCommandBuffer::GeneratePipeline(MXRenderPipelineImpl* pPipeline)
{
    MXRenderInterface* immediate = m_pProvider ? m_pProvider->GetRenderInterface() : nullptr;
    if (!immediate)
    {
        // The frame counts as generated even with nothing to draw on, otherwise the next
        // PrepareFrame would wait forever.
        pPipeline->SignalFrameGenerated();
        return;
    }
    // No back end here offers deferred interfaces: the immediate one records everything, in pipeline order.
    const std::vector<MXRenderInterface*> interfaces = {immediate};
    const std::vector<MXRenderNodeImpl*>& nodes = pPipeline->GetActiveNodes();
    // With no world shown the world's passes would only redraw an empty scene behind the interface.
    const bool worldShown = pPipeline->IsWorldShown();
    for (MXRenderNodeImpl* node : nodes)
        if (worldShown || !node->DrawsTheWorld())
            node->BeginGenerate(interfaces);
    immediate->BeginFrame();
    if (MXTextureSource* backBuffer = worldShown ? nullptr : pPipeline->GetBackBufferTarget())
    {
        // The world passes are left out, so the back buffer is cleared to opaque black here and
        // the remaining nodes draw over that rather than over old contents.
        constexpr uint8_t kBlack[4] = {0, 0, 0, 255};
        immediate->ResetState();
        immediate->ResetRenderTargets();
        immediate->SetRenderTarget(0, backBuffer, true);
        immediate->Clear(MXRenderInterface::kClearAllTargets, kBlack, 1.0f, 0);
    }
    for (MXRenderNodeImpl* node : nodes)
    {
        if (!worldShown && node->DrawsTheWorld())
        {
            // A world node gets Rest in place of recording, so its handler still hears of the
            // frame.
            node->Rest(immediate);
            continue;
        }
        immediate->BeginGPUMarker(node->GetNodeType());
        // State is reset per node, so a node does not inherit what the one before it had set.
        immediate->ResetState();
        node->GenerateCommandBuffer(immediate);
        immediate->EndGPUMarker(node->GetNodeType());
    }
    // Rows hidden by this frame's bars are no concern of anything drawn after it.
    immediate->SetHiddenRows(0.0f, 0.0f, 0.0f);
    immediate->EndFrame();
    pPipeline->SignalFrameGenerated();
}
