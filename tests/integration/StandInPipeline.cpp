/*
 * Builds a render pipeline in code: two global pins, then a clear node and a present node that
 * share the swap chain pin's data object, so both work on one target.
 */
#include "StandInPipeline.h"

MX_IMPLEMENT_REFLECTED_TYPE(MXIntegrationClearHandler_Input, declaration)
{
    MX_MEMBER(declaration, m_pSwapChain);
}
MX_IMPLEMENT_RENDER_NODE_HANDLER(MXIntegrationClearHandler)

std::unique_ptr<MXProjectData_Core_RenderPipeline> MakeStandInPipeline()
{
    // The returned type is dropped; the call runs before a node is created from the handler's name
    // alone.
    MXIntegrationClearHandler_Input::GetReflectedDataType();
    auto pipeline = std::make_unique<MXProjectData_Core_RenderPipeline>();
    pipeline->m_strName = "deferred_pipeline";
    auto* pin = new MXProjectData_Core_RenderNodePin(MXReflectedObjCtorContext(
        "SwapChain", 0, 0, 0, MXProjectData_Core_RenderNodePinData_SwapChain::GetReflectedDataType(),
        RENDERNODEPIN_SWAPCHAIN));
    pipeline->m_apGlobalPins.push_back(pin);
    // Neither node below is wired to this pin.
    pipeline->m_apGlobalPins.push_back(new MXProjectData_Core_RenderNodePin(MXReflectedObjCtorContext(
        "Camera", 0, 0, 0, MXProjectData_Core_RenderNodePinData_Camera::GetReflectedDataType(),
        RENDERNODEPIN_CAMERA)));
    auto* swapChain = static_cast<MXProjectData_Core_RenderNodePinData_SwapChain*>(pin->m_pPinData);
    auto* clear = new MXProjectData_Core_RenderNode("MXIntegrationClearHandler");
    // The cast is unchecked: the handler name given above and this input type must change
    // together.
    static_cast<MXIntegrationClearHandler_Input*>(clear->m_pNodeInputData)->m_pSwapChain = swapChain;
    auto* present = new MXProjectData_Core_RenderNode("MXRenderNodeHandler_PresentSwapChain");
    static_cast<MXRenderNodeHandler_PresentSwapChain_Input*>(present->m_pNodeInputData)->m_pSwapChain = swapChain;
    // Clear goes into the list ahead of present.
    pipeline->m_apNodes.push_back(clear);
    pipeline->m_apNodes.push_back(present);
    return pipeline;
}
