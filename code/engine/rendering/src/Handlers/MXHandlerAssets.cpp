#include "MXHandlerAssets.h"

#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXProjectData_Core_Shader.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXRendererInterface.h"

namespace
{
// The back end's texture class derives from the source class alone, so both share one address; the
// class itself is the back end's and is not complete here.
MXTextureSource* AsSource(MXTexture* pTexture)
{
    return reinterpret_cast<MXTextureSource*>(pTexture);
}
} // namespace

namespace MXHandlerAssets
{
MXCompiledShaderPass* RequestPass(MXCompiledShaderPass_Ref* pRef)
{
    return pRef ? pRef->GetCompiledPass() : nullptr;
}

MXCompiledShaderPass* BoundPass(MXCompiledShaderPass_Ref* pRef)
{
    // The reference holds the pass until it is unbound, which waits for the render job.
    return pRef ? pRef->PeekCompiledPass().get() : nullptr;
}

MXTextureSource* AssetTexture(MXProjectData_Core_Raw_Texture* pTexture)
{
    return pTexture ? AsSource(pTexture->GetRenderTexture()) : nullptr;
}

bool IsAssetTextureLoaded(const MXProjectData_Core_Raw_Texture* pTexture)
{
    return pTexture && pTexture->GetCookedHandle();
}

bool CanLoadAssetTexture(const MXProjectData_Core_Raw_Texture* pTexture)
{
    return pTexture && pTexture->m_pRunResource;
}

MXTextureSource* PinTexture(tPinTexture* pPin)
{
    if (!pPin)
        return nullptr;
    if (!pPin->m_pRenderTexture && pPin->m_pTexture)
    {
        // Black while the asset loads; only the loaded texture is kept, so the pin does not stay black.
        MXTextureSource* texture = AssetTexture(pPin->m_pTexture);
        if (IsAssetTextureLoaded(pPin->m_pTexture))
            pPin->m_pRenderTexture = texture;
        return texture;
    }
    return static_cast<MXTextureSource*>(pPin->m_pRenderTexture);
}

bool AssignPixelTexture(MXCompiledShaderPass* pPass, uint32_t ulIndex, MXTextureSource* pTexture)
{
    // Slots are the pass's own storage; callers may point them at another texture.
    auto* slot = const_cast<MXStateGroupTexture*>(
        pPass ? pPass->GetTexture(MXCompiledShaderPass::CONSTANT_TABLE_PIXEL, ulIndex) : nullptr);
    if (!slot)
        return false;
    slot->m_pTexture = pTexture;
    return true;
}
} // namespace MXHandlerAssets

namespace MXHandlerAssets
{
MXTextureSource* BlackTexture()
{
    MXRendererInterface* renderer = MXRendererInterface::GetInstance();
    return renderer ? AsSource(renderer->GetBlackTexture()) : nullptr;
}
} // namespace MXHandlerAssets
