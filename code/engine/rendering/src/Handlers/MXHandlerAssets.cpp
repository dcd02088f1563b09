#include "MXHandlerAssets.h"

#include "Foundation/MXError.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXConstantBuffer.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXProjectData_Core_Shader.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXRendererInterface.h"

#include <cstring>
#include <memory>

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
    if (pPin->m_pStandIn)
        return static_cast<MXTextureSource*>(pPin->m_pStandIn);
    // An asset's texture is asked for at every use and never kept in the shared pin: it goes when the asset
    // unloads (a texture-quality change reloads every texture), and black stands in while it loads.
    if (!pPin->m_pRenderTexture && pPin->m_pTexture)
        return AssetTexture(pPin->m_pTexture);
    return static_cast<MXTextureSource*>(pPin->m_pRenderTexture);
}
} // namespace MXHandlerAssets

namespace MXHandlerAssets
{
MXTextureSource* AsTextureSource(MXTexture* pTexture)
{
    return AsSource(pTexture);
}

MXTextureSource* BlackTexture()
{
    MXRendererInterface* renderer = MXRendererInterface::GetInstance();
    return renderer ? AsSource(renderer->GetBlackTexture()) : nullptr;
}
} // namespace MXHandlerAssets

namespace MXHandlerAssets
{
void SlotsByName(const MXCompiledShaderPass* pPass, const tNamedTexture* pTextures, uint32_t ulCount,
                 MXTextureSource** ppSlots)
{
    const MXConstantBufferDescriptor* descriptor =
        pPass ? pPass->GetConstantBufferDescriptor(MXCompiledShaderPass::CONSTANT_TABLE_PIXEL) : nullptr;
    if (!descriptor)
        return;
    for (uint32_t i = 0; i < ulCount; ++i)
    {
        if (!pTextures[i].m_pTexture)
            continue;
        for (const MXConstantBufferDescriptor::tEntry& entry : descriptor->m_aSamplers)
        {
            if (entry.m_strName == pTextures[i].m_szName)
            {
                if (entry.m_ulIndex < MXRenderInterface::kTextureSlots)
                    ppSlots[entry.m_ulIndex] = pTextures[i].m_pTexture;
                break;
            }
        }
    }
}

MXConstantBuffer* MakeConstantBuffer(MXRenderInterface* pInterface, int32_t iType,
                                     std::initializer_list<std::pair<int32_t, int32_t>> ranges)
{
    auto builder = std::make_unique<MXConstantBufferBuilder>(iType);
    for (const auto& [first, count] : ranges)
        builder->InternalSetParameter(first, nullptr, count);
    return pInterface->CreateConstantBuffer(*builder);
}

void SetRegisters(MXConstantBuffer* pBuffer, uint32_t ulFirst, const void* pValues, uint32_t ulCount)
{
    MXCheck(ulFirst + ulCount <= pBuffer->m_aRegisters.size(), "Registers %u..%u lie outside a buffer of %u",
            ulFirst, ulFirst + ulCount, static_cast<uint32_t>(pBuffer->m_aRegisters.size()));
    std::memcpy(pBuffer->m_aRegisters.data() + ulFirst, pValues,
                ulCount * sizeof(MXConstantBuffer::tRegister));
    pBuffer->m_bDirty = true;
}
} // namespace MXHandlerAssets
