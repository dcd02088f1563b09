// What the handlers need of shader passes, texture assets and texture pins, in one place: every asset
// lookup here is non-blocking (a missing part is requested from the resource system and the caller skips
// or draws a default that frame).
#pragma once

#include "Rendering/Handlers/MXRenderNodeHandlerRecords.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

class MXCompiledShaderPass;
class MXConstantBuffer;
class MXRenderInterface;
class MXTextureSource;
class MXTexture;

namespace MXHandlerAssets
{
// The bound pass, or null after requesting the reference's cooked data.
MXCompiledShaderPass* RequestPass(MXCompiledShaderPass_Ref* pRef);
// The bound pass without requesting anything.
MXCompiledShaderPass* BoundPass(MXCompiledShaderPass_Ref* pRef);
// The asset's render texture when its cooked data is bound; otherwise the load is requested and the
// renderer's black default comes back.
MXTextureSource* AssetTexture(MXProjectData_Core_Raw_Texture* pTexture);
// True when the asset's cooked data is bound.
bool IsAssetTextureLoaded(const MXProjectData_Core_Raw_Texture* pTexture);
// True when the asset belongs to a resource that can load it.
bool CanLoadAssetTexture(const MXProjectData_Core_Raw_Texture* pTexture);
// The texture the pipeline bound to a pin; for a pin naming a texture asset and bound to nothing, the
// asset's render texture now (valid for this frame's draws only). Null for an unconnected pin.
MXTextureSource* PinTexture(tPinTexture* pPin);
} // namespace MXHandlerAssets

namespace MXHandlerAssets
{
// The renderer's plain black texture; null without a renderer.
MXTextureSource* BlackTexture();
// A texture of the renderer as render code draws with it (the back end's class derives from the source).
MXTextureSource* AsTextureSource(MXTexture* pTexture);

struct tNamedTexture
{
    const char* m_szName;
    MXTextureSource* m_pTexture; // null leaves the slot as it is
};
// Puts each texture into the slot of the pass's pixel sampler of that name (names the pass lacks are
// skipped); the pass itself is shared and stays untouched.
void SlotsByName(const MXCompiledShaderPass* pPass, const tNamedTexture* pTextures, uint32_t ulCount,
                 MXTextureSource** ppSlots);
// A constant buffer of the type declaring each (first register, count) range, all zero.
MXConstantBuffer* MakeConstantBuffer(MXRenderInterface* pInterface, int32_t iType,
                                     std::initializer_list<std::pair<int32_t, int32_t>> ranges);
// Writes registers [first, first + count) of the buffer's CPU image (absolute register numbers) and marks
// it dirty; registers past the buffer are fatal.
void SetRegisters(MXConstantBuffer* pBuffer, uint32_t ulFirst, const void* pValues, uint32_t ulCount);
} // namespace MXHandlerAssets
