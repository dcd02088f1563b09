// The frame's render job. Phase one copies each pipeline's cameras and runs its nodes' updates, then lets
// the main thread go on; phase two generates every pipeline's draw calls, node by node in pipeline order
// on the immediate render interface, and releases each pipeline's frame semaphore when it is done. The
// renderer process runs it once per frame: on the first worker, or inline on the main thread when the
// back end cannot render on a worker (GL: every GL call stays on the main thread).
//
// Pipelines are added and removed on the main thread under the task's lock, with a process-wide busy
// flag raised meanwhile so a run about to start waits until the change is complete.
#pragma once

#include "Foundation/MXCriticalSection.h"
#include "Foundation/MXSemaphore.h"
#include "JobSystem/MXJob.h"

#include <vector>

class MXRenderPipelineImpl;
class MXRenderInterfaceProvider;

class MXPipelineTask_GenerateCommandBuffer final : public MXJob
{
public:
    explicit MXPipelineTask_GenerateCommandBuffer(MXRenderInterfaceProvider* pProvider = nullptr);
    ~MXPipelineTask_GenerateCommandBuffer() override = default;

    void Run() override;
    const char* GetName() const override { return "GenerateCommandBuffer"; }

    void SetProvider(MXRenderInterfaceProvider* pProvider) { m_pProvider = pProvider; }
    void AddPipeline(MXRenderPipelineImpl* pPipeline);
    // Removes the first matching entry, keeping the order of the rest.
    void RemovePipeline(MXRenderPipelineImpl* pPipeline);
    // Phase two for one pipeline.
    void GeneratePipeline(MXRenderPipelineImpl* pPipeline);

    // Released once per run, at the end of phase one.
    MXSemaphore& GetPhaseSemaphore() { return m_PhaseSemaphore; }
    // Set for the thread that runs the frame loop; the render-thread access hooks bracket runs elsewhere.
    static void MarkMainThread();
    static bool IsMainThread();

private:
    MXCriticalSection m_Lock;
    std::vector<MXRenderPipelineImpl*> m_apPipelines; // not owned
    MXSemaphore m_PhaseSemaphore;
    MXRenderInterfaceProvider* m_pProvider = nullptr;
};
