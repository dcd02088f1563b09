// Until the sample data carries its render pipeline, the integration tests bring a "deferred_pipeline" of
// their own: a clear of the back buffer to opaque black and the present.
#pragma once

#include "Reflection/MXReflectionDeclaration.h"
#include "Rendering/MXProjectData_Core_RenderPipeline.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXRenderNodeHandler_PresentSwapChain.h"

#include <memory>

class MXIntegrationClearHandler_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXIntegrationClearHandler_Input)
    MXProjectData_Core_RenderNodePinData_SwapChain* m_pSwapChain = nullptr;
};
class MXIntegrationClearHandler final : public MXRenderNodeHandler_InOut<MXIntegrationClearHandler_Input>
{
    MX_DECLARE_TYPE(MXIntegrationClearHandler)
    void Init(MXRenderInterface*) override {}
    void OnTask_Update(MXRenderInterface*) override {}
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override
    {
        const uint8_t colour[4] = {0, 0, 0, 255};
        pInterface->SetRenderTarget(0, static_cast<MXTextureSource*>(m_pInput->m_pSwapChain->m_pRenderTarget), true);
        pInterface->Clear(MXRenderInterface::kClearAllTargets, colour, 1.0f, 0);
    }
    bool HasCommandBuffer() override { return true; }
};
std::unique_ptr<MXProjectData_Core_RenderPipeline> MakeStandInPipeline();
