/*
 * Draws the visible mesh entries of a render pass, layer by layer from the first LOD, with each
 * material's constants and textures. OnTask_Update walks the pass's next slot and creates or
 * refreshes the constant buffers stored on the materials; OnTask_GenerateCommandBuffer walks the
 * current slot and binds them. Init must have run with an interface first, because it creates the
 * two bone palettes and the object constants that drawing uses. For each layer, ChoosePass selects
 * the shader and EnsureShaderCachedSlot maps material texture slots to sampler inputs. Layers
 * whose mesh, pass or textures are not available are skipped for that call.
 */
#include "Animation/MXSkeletonPose.h"
#include "Foundation/MXError.h"
#include "MXHandlerAssets.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Geometry.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXConstantBuffer.h"
#include "Rendering/MXProjectData_Core_Material.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "Rendering/MXProjectData_Core_Shader.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXRenderNode.h"
#include "Rendering/MXSkinningHelper.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceSystem.h"

#include <cstring>

using namespace MXHandlerAssets;

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_Draw_MeshShape_EditorPawns)

namespace
{
constexpr uint8_t kClearColor[4] = {0, 64, 0, 255};
constexpr uint32_t kClearEverything =
    0x0F | MXRenderInterface::kClearDepth | MXRenderInterface::kClearStencil;

// One lock for every cached slot: slots are rebuilt only when a binding meets a new pass.
std::mutex g_CachedSlotLock;

// Creates a buffer whose registers start at 0 and hold iCount values of four floats each. The
// builder is released on return; the buffer itself passes to the caller.
MXConstantBuffer* MakeBuffer(MXRenderInterface* pInterface, int32_t iType, const void* pValues,
                             int32_t iCount)
{
    auto builder = std::make_unique<MXConstantBufferBuilder>(iType);
    builder->InternalSetParameter(0, pValues, iCount);
    return pInterface->CreateConstantBuffer(*builder);
}

// Does nothing when the resource system has no instance or the asset has no run resource, so
// callers need not test for either.
void RequestLoad(void* runResource)
{
    MXResourceSystem_RefImpl* resources = MXResourceSystem_RefImpl::GetInstance();
    if (resources && runResource)
        resources->RequestResourceLoad(static_cast<MXResource*>(runResource), false, true, false);
}
} // namespace

// Frees only the three buffers that Init creates. Material constant buffers are stored on the
// materials and are not released here.
MXRenderNodeHandler_Draw_MeshShape_EditorPawns::~MXRenderNodeHandler_Draw_MeshShape_EditorPawns()
{
    delete m_pIdentityPalette;
    delete m_pSkinnedPalette;
    delete m_pObjectConstants;
}

// Yields a half-open range [ulFirst, ulEnd). With three layers, kAllLayers gives 0 to 3, index 1
// gives 1 to 2, and index 5 gives 5 to 5, an empty range, so a layer index that is too large draws
// nothing and never reads past the array.
void MXRenderNodeHandler_Draw_MeshShape_EditorPawns::GetLayerRange(uint8_t ucLayerIndex,
                                                                   uint32_t ulLayerCount, uint32_t& ulFirst,
                                                                   uint32_t& ulEnd)
{
    if (ucLayerIndex == MXVisibleMeshEntry::kAllLayers)
    {
        ulFirst = 0;
        ulEnd = ulLayerCount;
        return;
    }
    ulFirst = ucLayerIndex;
    ulEnd = ucLayerIndex < ulLayerCount ? ucLayerIndex + 1u : ucLayerIndex;
}

// Packs the material into rows of four floats, turning colour bytes into the range 0 to 1. Row
// order is the register order the shader sees, so moving a row changes which constant each
// register holds. OnTask_Update also compares this block byte by byte, which is why the unused
// components are written as explicit zeros.
void MXRenderNodeHandler_Draw_MeshShape_EditorPawns::MakeMaterialRegisters(
    const MXProjectData_Core_Raw_Material& material, float afOut[kMaterialRegisters][4])
{
    const MXProjectData_Core_Raw_Material_Params& props = material.m_props;
    const float ambient = props.m_fGlobalAmbientMultiplier;
    // The half is added before the division: table index 3 becomes 3.5 / 255, about 0.0137, and
    // index 0 becomes about 0.00196 and not 0.
    const float index =
        (static_cast<float>(static_cast<uint32_t>(material.m_iMaterialTableIndex)) + 0.5f) / 255.0f;
    const float rows[kMaterialRegisters][4] = {
        {props.m_fSpecularMultiplier, props.m_fSpecularStrength, 0.0f, 0.0f},
        {props.m_colMaterialAmbient[0] / 255.0f, props.m_colMaterialAmbient[1] / 255.0f,
         props.m_colMaterialAmbient[2] / 255.0f, props.m_fAlphaTestThreshold},
        {ambient, index, 0.0f, 0.0f},
        {ambient, ambient, ambient, 0.0f},
        {props.m_colRimlightColor[0] / 255.0f, props.m_colRimlightColor[1] / 255.0f,
         props.m_colRimlightColor[2] / 255.0f, props.m_colRimlightColor[3] / 255.0f},
        {props.m_vRimParams.x, props.m_vRimParams.y, props.m_vRimParams.z, props.m_vRimParams.w},
    };
    // Copies the full block, so afOut must have room for kMaterialRegisters rows.
    std::memcpy(afOut, rows, sizeof(rows));
}

// Builds a table that gives, for each material texture slot, the sampler input it feeds in pPass.
// A slot object already built for this pass is reused as it is, without looking at the slot list
// again, so one slot object must be used with one material's list. Passing a different pass
// rebuilds the table.
void MXRenderNodeHandler_Draw_MeshShape_EditorPawns::EnsureShaderCachedSlot(
    MXCompiledShaderPass* pPass, MXShaderCachedSlot& slot,
    const MXArray<MXProjectData_Core_Raw_MaterialTextureSlot*>& slots)
{
    // A lock rather than a busy flag: two nodes recorded at once may share a binding.
    std::lock_guard<std::mutex> lock(g_CachedSlotLock);
    if (slot.IsBuiltFor(pPass))
        return;
    slot.m_bBusy = 1;
    // Every entry starts as kUnbound. Null texture slots and names that the pass does not use keep
    // that value, and the draw loop skips them.
    slot.m_aulSlotToInput.assign(slots.size(), MXShaderCachedSlot::kUnbound);
    const uint32_t textures = pPass->GetSamplerCount(MXCompiledShaderPass::CONSTANT_TABLE_PIXEL);
    const MXConstantBufferDescriptor* descriptor =
        pPass->GetConstantBufferDescriptor(MXCompiledShaderPass::CONSTANT_TABLE_PIXEL);
    for (uint32_t i = 0; i < slots.size(); ++i)
    {
        const MXProjectData_Core_Raw_MaterialTextureSlot* textureSlot = slots[i];
        if (!textureSlot)
            continue;
        const std::string& name = textureSlot->m_strSlotName;
        int32_t type = -1;
        // These three names are matched by texture type, so the sampler in the shader may have
        // another name. Any other name leaves type at -1 and has to equal a sampler name in the
        // descriptor.
        if (name == "diffuse")
            type = TEXTURE_TYPE_DIFFUSE;
        else if (name == "normal")
            type = TEXTURE_TYPE_NORMAL;
        else if (name == "specular")
            type = TEXTURE_TYPE_SPECULAR;
        if (type >= 0)
        {
            // The first texture of the wanted type wins. If material slot 2 is "diffuse" and the
            // pass's texture 0 has the diffuse type, entry 2 of the table becomes 0.
            for (uint32_t t = 0; t < textures; ++t)
            {
                const MXStateGroupTexture* texture =
                    pPass->GetTexture(MXCompiledShaderPass::CONSTANT_TABLE_PIXEL, t);
                if (texture && static_cast<int32_t>(texture->m_eTextureType) == type)
                {
                    slot.m_aulSlotToInput[i] = t;
                    break;
                }
            }
        }
        else if (descriptor)
        {
            for (const MXConstantBufferDescriptor::tEntry& entry : descriptor->m_aSamplers)
                if (entry.m_strName == name)
                {
                    slot.m_aulSlotToInput[i] = entry.m_ulIndex;
                    break;
                }
        }
    }
    slot.m_pCachedPass = pPass;
    slot.m_bBusy = 0;
}

// Returns an empty pointer both when the layer has no mesh and when its device mesh is not
// available; only the second case asks for a load. Callers skip the layer either way.
MXRefPtr<MXCookedMeshDevice> MXRenderNodeHandler_Draw_MeshShape_EditorPawns::AcquireLayerMesh(
    const MXProjectData_Core_Raw_RenderShapeMeshLayer& layer)
{
    MXProjectData_Core_Raw_Mesh* mesh = layer.m_pMesh;
    if (!mesh)
        return {};
    MXRefPtr<MXCookedMeshDevice> device = mesh->AcquireDeviceMesh();
    // Asked for every frame until it arrives.
    if (!device)
        RequestLoad(mesh->m_pRunResource);
    return device;
}

// A skinned shader needs both a pose on the entry and a mesh that can be skinned. When the payload
// is absent the pose alone decides, and the mesh counts as skinned. A rigid mesh in a posed entry
// still gets the unskinned shader.
bool MXRenderNodeHandler_Draw_MeshShape_EditorPawns::DrawsSkinned(const MXVisibleMeshEntry& entry,
                                                                  const MXProjectData_Core_Raw_Mesh& mesh)
{
    if (!entry.m_pSkeletonPose)
        return false;
    const MXProjectData_Core_Mesh_Payload* payload = mesh.GetPayload();
    return !payload || payload->IsSkinned();
}

// Streams are reset first so that none set for the previous layer stay bound next to this mesh's
// vertex buffer.
void MXRenderNodeHandler_Draw_MeshShape_EditorPawns::BindLayerMesh(MXRenderInterface* pInterface,
                                                                   MXCookedMeshDevice& device)
{
    pInterface->ResetVertexStreams();
    pInterface->SetVertexBufferStreams(0, device.GetVertexBuffer(), 0xFFFFFFFFu, 0);
    pInterface->SetIndexBuffer(device.GetIndexBuffer());
}

// Draws the layer's sub-mesh if its index is valid, otherwise the entire index buffer. The start
// value counts indices while the length counts triangles, hence the division by 3: 300 indices
// make 100 triangles.
void MXRenderNodeHandler_Draw_MeshShape_EditorPawns::DrawLayerRange(
    MXRenderInterface* pInterface, MXCookedMeshDevice& device,
    const MXProjectData_Core_Raw_RenderShapeMeshLayer& layer)
{
    uint32_t start = 0;
    uint32_t triangles = device.GetIndexBuffer()->GetIndexCount() / 3;
    if (layer.m_ulSubMeshIndex < device.GetSubMeshCount())
    {
        const MXProjectData_Core_Cooked_SubMeshInfo& subMesh = device.GetSubMesh(layer.m_ulSubMeshIndex);
        start = subMesh.m_ulIndexRange_Start;
        triangles = subMesh.m_ulPrimCount;
    }
    pInterface->DrawIndexedPrimitive(MXRenderInterface::PRIMITIVE_TRIANGLE_LIST, 0, start, triangles);
}

// Goes from general to specific: the render pass's own shader, then its alpha-test variant, then
// the shader of the material's binding for this pass. The last one found wins. ppSlot is set only
// when a binding exists, and otherwise comes back null. The result can be null, so the caller has
// to test it.
MXCompiledShaderPass*
MXRenderNodeHandler_Draw_MeshShape_EditorPawns::ChoosePass(MXProjectData_Core_Raw_RenderPass* pRenderPass,
                                                           MXProjectData_Core_Raw_Material* pMaterial,
                                                           bool bSkinned, MXShaderCachedSlot** ppSlot)
{
    *ppSlot = nullptr;
    MXCompiledShaderPass* pass =
        RequestPass(bSkinned ? pRenderPass->m_pShader_Skinned : pRenderPass->m_pShader);
    if (pMaterial && pMaterial->m_props.m_bAlphaTest)
    {
        // If no alpha-test variant is available, the plain shader chosen above is kept, so the
        // layer can still be drawn.
        if (MXCompiledShaderPass* alphaTest = RequestPass(bSkinned ? pRenderPass->m_pShader_Skinned_AlphaTest
                                                                   : pRenderPass->m_pShader_AlphaTest))
            pass = alphaTest;
    }
    if (pMaterial)
    {
        if (MXProjectData_Core_Raw_MaterialPassBinding* binding = pMaterial->FindBinding(pRenderPass))
        {
            // A binding replaces the earlier choice even if its own shader yields null. The layer
            // is then skipped and does not fall back to the render pass's shader, whose inputs
            // need not match the binding's cached slot table.
            pass = RequestPass(binding->m_pShader);
            *ppSlot = binding;
        }
    }
    return pass;
}

void MXRenderNodeHandler_Draw_MeshShape_EditorPawns::Init(MXRenderInterface* pInterface)
{
    m_ulUpdateCount = 0;
    m_apTargets[0] = PinTexture(m_pInput->m_pRenderTarget_RT1);
    m_apTargets[1] = PinTexture(m_pInput->m_pRenderTarget_RT2);
    m_apTargets[2] = PinTexture(m_pInput->m_pRenderTarget_RT3);
    m_apTargets[3] = PinTexture(m_pInput->m_pRenderTarget_RT4);
    m_pDepth = PinTexture(m_pInput->m_pRenderTarget_Depth);
    m_pCamera =
        m_pInput->m_pCamera ? static_cast<MXRenderCamera*>(m_pInput->m_pCamera->m_pRenderCamera) : nullptr;
    if (!pInterface)
        return;
    // Init may run more than once, so the buffers of an earlier run are freed before new ones are
    // made. Without an interface the method has already returned and the existing buffers stay in
    // place.
    delete m_pIdentityPalette;
    delete m_pSkinnedPalette;
    delete m_pObjectConstants;
    m_pIdentityPalette = MXSkinningHelper::CreateBoneBuffer(pInterface);
    m_pSkinnedPalette = MXSkinningHelper::CreateBoneBuffer(pInterface);
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // One register of zeros, enough for the four shape parameters that the draw loop writes into
    // it.
    m_pObjectConstants = MakeBuffer(pInterface, MXRenderInterface::g_GameLogicExposed, zero, 1);
}

void MXRenderNodeHandler_Draw_MeshShape_EditorPawns::OnTask_Update(MXRenderInterface* pInterface)
{
    ++m_ulUpdateCount;
    MXProjectData_Core_Raw_RenderPass* renderPass = m_pNode ? m_pNode->GetRenderPass() : nullptr;
    if (!renderPass || !m_pCamera || !pInterface)
        return;
    // This works on the next slot, while drawing reads the current one. The layers of each entry
    // are all visited here, whatever layer index the entry asks for.
    for (const MXVisibleMeshEntry& entry : renderPass->GetNextSlot().m_aMeshEntries)
    {
        if (!entry.m_pShapeMesh || entry.m_pShapeMesh->m_apLods.empty() || !entry.m_pShapeMesh->m_apLods[0])
            continue;
        for (MXProjectData_Core_Raw_RenderShapeMeshLayer* layer : entry.m_pShapeMesh->m_apLods[0]->m_apLayers)
        {
            MXProjectData_Core_Raw_Material* material = layer ? layer->m_pMaterial : nullptr;
            if (!material)
                continue;
            float registers[kMaterialRegisters][4];
            MakeMaterialRegisters(*material, registers);
            auto* buffer = static_cast<MXConstantBuffer*>(material->m_pConstantBuffer);
            if (!buffer)
            {
                // The new buffer already holds this frame's values, so there is nothing left to
                // compare. It is kept on the material, where the draw task finds it and where
                // later entries sharing the material reuse it.
                material->m_pConstantBuffer = MakeBuffer(
                    pInterface, MXRenderInterface::g_ConstantBufferMaterial, registers, kMaterialRegisters);
                continue;
            }
            // The size test comes first because both the comparison and the copy cover
            // kMaterialRegisters full rows. A buffer is marked dirty only if some byte differs, so
            // an unchanged material costs no new upload.
            if (buffer->m_aRegisters.size() >= kMaterialRegisters &&
                std::memcmp(buffer->m_aRegisters.data(), registers, sizeof(registers)) != 0)
            {
                std::memcpy(buffer->m_aRegisters.data(), registers, sizeof(registers));
                buffer->m_ulFirstRegister = 0;
                buffer->m_bDirty = true;
            }
        }
    }
}

void MXRenderNodeHandler_Draw_MeshShape_EditorPawns::OnTask_GenerateCommandBuffer(
    MXRenderInterface* pInterface)
{
    // Cleared before the early returns, so a call without a camera or render pass leaves the count
    // at 0.
    m_ulDrawCount = 0;
    if (!m_pCamera)
        return;
    MXProjectData_Core_Raw_RenderPass* renderPass = m_pNode ? m_pNode->GetRenderPass() : nullptr;
    if (!renderPass)
    {
        MXWarning(
            "Render node had no RenderPass associated with it - dead node! - possibly caused by temporary "
            "debugging that got checked in, or data corruption");
        return;
    }
    pInterface->SetCamera(*m_pCamera);
    pInterface->ResetRenderTargets();
    for (uint32_t i = 0; i < 4; ++i)
        pInterface->SetRenderTarget(i, m_apTargets[i], false);
    pInterface->SetDepthBuffer(m_pDepth, true);
    // The clear comes after the targets and depth buffer are set, because it acts on what is
    // bound. It runs even if the pass has no mesh entries.
    if (m_pInput->m_bClearRenderTargets)
        pInterface->Clear(kClearEverything, kClearColor, 1.0f, 0);

    // A local copy of what the object constant buffer holds. Both start at zero on each call, so
    // the comparison in the loop is valid from the first entry, whatever an earlier call left in
    // the buffer.
    MXVector4 shapeParams{0.0f, 0.0f, 0.0f, 0.0f};
    std::memset(m_pObjectConstants->m_aRegisters.data(), 0, sizeof(MXConstantBuffer::tRegister));
    m_pObjectConstants->m_bDirty = true;
    pInterface->BindConstantBuffer(m_pObjectConstants);
    MXSkinningHelper::ResetToIdentity(*m_pIdentityPalette);

    for (const MXVisibleMeshEntry& entry : renderPass->GetCurrentSlot().m_aMeshEntries)
    {
        // Rebinds only on a change: three entries in a row with the same parameters cause at most
        // one update. The test is on raw bytes, so 0.0 and -0.0 count as different, which costs an
        // extra update but gives the same values. The local copy and the buffer must be changed
        // together, or later entries would draw with stale parameters.
        if (std::memcmp(&entry.m_vShapeParams, &shapeParams, sizeof(MXVector4)) != 0)
        {
            shapeParams = entry.m_vShapeParams;
            std::memcpy(m_pObjectConstants->m_aRegisters.data(), &shapeParams, sizeof(MXVector4));
            m_pObjectConstants->m_bDirty = true;
            pInterface->BindConstantBuffer(m_pObjectConstants);
        }
        const MXProjectData_Core_Raw_RenderShapeMesh* shape = entry.m_pShapeMesh;
        if (!shape || shape->m_apLods.empty() || !shape->m_apLods[0])
            continue;
        if (entry.m_pSkeletonPose)
        {
            // One palette serves all posed entries, so it is refilled and bound again for each of
            // them before its layers are drawn. Entries without a pose bind the identity palette,
            // which also replaces the bones of the entry before.
            MXSkinningHelper::UpdateSkinningFor(*m_pSkinnedPalette, entry.m_pSkeletonPose);
            pInterface->BindConstantBuffer(m_pSkinnedPalette);
        }
        else
            pInterface->BindConstantBuffer(m_pIdentityPalette);
        pInterface->SetWorldMatrix(entry.m_mWorld);
        const auto& layers = shape->m_apLods[0]->m_apLayers;
        uint32_t first = 0;
        uint32_t end = 0;
        GetLayerRange(entry.m_ucLayerIndex, static_cast<uint32_t>(layers.size()), first, end);
        for (uint32_t l = first; l < end; ++l)
        {
            MXProjectData_Core_Raw_RenderShapeMeshLayer* layer = layers[l];
            MXProjectData_Core_Raw_Mesh* mesh = layer ? layer->m_pMesh : nullptr;
            if (!mesh)
                continue;
            // The local reference keeps the device mesh held until this layer's draw has been
            // recorded.
            MXRefPtr<MXCookedMeshDevice> device = AcquireLayerMesh(*layer);
            if (!device)
                continue;
            MXProjectData_Core_Raw_Material* material = layer->m_pMaterial;
            MXShaderCachedSlot* cachedSlot = nullptr;
            MXCompiledShaderPass* pass =
                ChoosePass(renderPass, material, DrawsSkinned(entry, *mesh), &cachedSlot);
            if (!pass)
                continue;
            // The pass is set before the material's textures because a pass brings its own texture
            // slots, which would otherwise overwrite them.
            pInterface->SetShaderPass(pass);
            BindLayerMesh(pInterface, *device);
            bool cancelled = false;
            if (material)
            {
                if (material->m_pConstantBuffer)
                    pInterface->BindConstantBuffer(
                        static_cast<MXConstantBuffer*>(material->m_pConstantBuffer));
                if (!material->m_apTextureSlots.empty())
                {
                    // Without a binding there is nowhere to keep the table, so it is built in this
                    // temporary for each draw. With a binding, the table stays there and is reused
                    // while the pass is the same.
                    MXShaderCachedSlot temporary;
                    MXShaderCachedSlot& slot = cachedSlot ? *cachedSlot : temporary;
                    EnsureShaderCachedSlot(pass, slot, material->m_apTextureSlots);
                    for (uint32_t s = 0; s < material->m_apTextureSlots.size() && !cancelled; ++s)
                    {
                        const uint32_t input = slot.m_aulSlotToInput[s];
                        // This test must come before the slot is dereferenced below: null texture
                        // slots are left as kUnbound, so they stop here. The second half rejects
                        // inputs beyond the interface's texture slots.
                        if (input == MXShaderCachedSlot::kUnbound ||
                            input >= MXRenderInterface::kTextureSlots)
                            continue;
                        MXProjectData_Core_Raw_Texture* asset = material->m_apTextureSlots[s]->m_pTexture;
                        // A slot with no asset is bound to the black texture and the layer still
                        // draws. An asset whose texture is not available cancels the whole layer,
                        // so the mesh is not shown with a texture left from another draw.
                        MXTextureSource* texture = asset ? AssetTexture(asset) : BlackTexture();
                        if (asset && !texture)
                            cancelled = true;
                        else
                            pInterface->SetTexture(input, texture);
                    }
                }
            }
            if (cancelled)
                continue;
            // Reached only when mesh, pass and all mapped textures are in place, so the count
            // below covers draws actually issued, not layers visited.
            DrawLayerRange(pInterface, *device, *layer);
            ++m_ulDrawCount;
        }
    }
}
