// The last node of a pipeline that draws into a window: it presents the pipeline's swap chain on the main
// thread, one renderer update after the frame was generated, and keeps the window's messages drained.
// It records nothing.
#pragma once

#include "Rendering/Handlers/MXRenderNodeHandlerRecords.h"
#include "Rendering/MXRenderNodeHandler.h"

class MXRenderNodeHandler_PresentSwapChain final
    : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_PresentSwapChain_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_PresentSwapChain)

    void Init(MXRenderInterface*) override {}
    // Render job, first phase.
    void OnTask_Update(MXRenderInterface* pInterface) override;
    void OnTask_GenerateCommandBuffer(MXRenderInterface*) override {}
    // Main thread: drains the window's messages, then presents the frame generated last.
    void HandlerHook7(MXRenderInterface* pInterface) override;
    bool HasCommandBuffer() override { return false; }
};
