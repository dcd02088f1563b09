/*
 * Pumps a window's messages on update and, in HandlerHook7, pumps them again and then presents the
 * window. Both paths get the window through SwapChain and do nothing when it or the interface is
 * null.
 */
#include "Rendering/MXRenderNodeHandler_PresentSwapChain.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Rendering/MXRenderInterface.h"

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_PresentSwapChain)

namespace
{
MXRenderWindow* SwapChain(const MXRenderNodeHandler_PresentSwapChain_Input* input)
{
    // The inner m_pSwapChain may be null even when the pin exists, so callers test the result.
    return input && input->m_pSwapChain ? static_cast<MXRenderWindow*>(input->m_pSwapChain->m_pSwapChain)
                                        : nullptr;
}
} // namespace

void MXRenderNodeHandler_PresentSwapChain::OnTask_Update(MXRenderInterface* pInterface)
{
    if (MXRenderWindow* swapChain = SwapChain(m_pInput); swapChain && pInterface)
        pInterface->PumpWindowMessages(swapChain);
}

void MXRenderNodeHandler_PresentSwapChain::HandlerHook7(MXRenderInterface* pInterface)
{
    MXRenderWindow* swapChain = SwapChain(m_pInput);
    if (!swapChain || !pInterface)
        return;
    pInterface->PumpWindowMessages(swapChain);
    pInterface->Present(swapChain);
}
