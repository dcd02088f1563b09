#include "MXHandlerAssets.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_FullscreenQuad.h"
#include "Rendering/MXRenderInterface.h"

using namespace MXHandlerAssets;

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_CopyRenderTarget)

void MXRenderNodeHandler_CopyRenderTarget::OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface)
{
    MXTextureSource* source = PinTexture(m_pInput->m_pSource);
    MXTextureSource* target = PinTexture(m_pInput->m_pTarget);
    // Both pins and their textures are required; a pipeline without them copies nothing.
    if (source && target)
        pInterface->CopyTexture(source, target, nullptr, nullptr);
}
