/*
 * Draws the light volumes of a render pass as sphere meshes, one entry at a time, with the depth
 * and normal G-buffer textures bound as inputs. Init pins the targets and creates the single
 * constant buffer that the whole node shares; OnTask_GenerateCommandBuffer then needs that buffer
 * and the camera, and returns early if either is null. The camera matrices are written to the
 * buffer once per call, while MakeLightRegisters supplies the values that change with each light.
 * The sign of a light's multiplier picks the mesh and the shader pass, and its type picks between
 * the point and spot passes.
 */
#include "Foundation/MXError.h"
#include "MXHandlerAssets.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Lighting.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXConstantBuffer.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "Rendering/MXProjectData_Core_Shader.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXRenderNode.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceSystem.h"

#include <cmath>
#include <memory>

using namespace MXHandlerAssets;

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_Draw_LightShape_EditorPawns)

namespace
{
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// Multiplies a row vector by a matrix, so translation sits in row 3 and is scaled by v.w. A
// direction passed with w = 0 is therefore rotated and scaled but never moved.
MXVector4 RowTimes(const MXVector4& v, const MXMatrix4x4& m)
{
    MXVector4 r;
    r.x = v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + v.w * m[3][0];
    r.y = v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + v.w * m[3][1];
    r.z = v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + v.w * m[3][2];
    r.w = v.x * m[0][3] + v.y * m[1][3] + v.z * m[2][3] + v.w * m[3][3];
    return r;
}
} // namespace

// Takes the full cone angle in degrees and halves it before the cosine. For 90 degrees, c is
// cos(45°) = 0.7071 and the second value is 1 / 0.2929, about 3.414.
MXVector4 MXRenderNodeHandler_Draw_LightShape_EditorPawns::SpotCone(float fProjectionAngle)
{
    float c = std::cos(fProjectionAngle * 0.5f * kDegreesToRadians);
    if (c == 0.0f)
        c = 0.001f;
    return {c, 1.0f / (1.0f - c), 0.0f, 0.0f};
}

// The sign of the multiplier is dropped here because the draw loop has already used it to choose
// the negative mesh and pass. A colour byte of 255 with a multiplier of -2 gives 2.0, so results
// may exceed 1.
MXVector4 MXRenderNodeHandler_Draw_LightShape_EditorPawns::LightColor(const MXVisibleLightEntry& light)
{
    const float m = std::fabs(light.m_fLightMultiplier);
    return {light.m_aucColor[0] / 255.0f * m, light.m_aucColor[1] / 255.0f * m,
            light.m_aucColor[2] / 255.0f * m, light.m_aucColor[3] / 255.0f * m};
}

// Fills only entries 0, 1, 10 and 11; entries 2 to 9 belong to the camera matrices and are left
// untouched. kRegisters must be at least 12 for these indices to fit.
void MXRenderNodeHandler_Draw_LightShape_EditorPawns::MakeLightRegisters(const MXVisibleLightEntry& light,
                                                                         const MXMatrix4x4& mView,
                                                                         MXVector4 avOut[kRegisters])
{
    // The position is moved into view space, while the radius in the fourth component is passed on
    // unscaled.
    const MXVector3 position = mView.TransformPoint(light.m_mWorld.GetTranslation());
    avOut[0] = {position.x, position.y, position.z, light.m_fRadius};
    avOut[1] = LightColor(light);
    avOut[10] = SpotCone(light.m_fProjectionAngle);
    // Takes the light's first world axis into view space. Starting with w = 0 keeps both
    // translations out, so the result is a pure direction, though it keeps any scale held in the
    // matrices.
    avOut[11] = RowTimes(RowTimes({1.0f, 0.0f, 0.0f, 0.0f}, light.m_mWorld), mView);
}

MXRenderNodeHandler_Draw_LightShape_EditorPawns::~MXRenderNodeHandler_Draw_LightShape_EditorPawns()
{
    delete m_pConstantBuffer;
}

void MXRenderNodeHandler_Draw_LightShape_EditorPawns::Init(MXRenderInterface* pInterface)
{
    tPinTexture* pins[4] = {m_pInput->m_pRenderTarget_RT1, m_pInput->m_pRenderTarget_RT2,
                            m_pInput->m_pRenderTarget_RT3, m_pInput->m_pRenderTarget_RT4};
    for (uint32_t i = 0; i < 4; ++i)
        m_apTargets[i] = PinTexture(pins[i]);
    m_pDepth = PinTexture(m_pInput->m_pRenderTarget_Depth);
    m_pRenderCamera =
        m_pInput->m_pCamera ? static_cast<MXRenderCamera*>(m_pInput->m_pCamera->m_pRenderCamera) : nullptr;
    // Deleting first lets Init run again without leaking the earlier buffer. The pointer must be
    // cleared before the early return below, or the destructor would delete the same buffer a
    // second time.
    delete m_pConstantBuffer;
    m_pConstantBuffer = nullptr;
    if (!pInterface)
        return;
    auto builder = std::make_unique<MXConstantBufferBuilder>(MXRenderInterface::g_ConstantBufferCustom);
    builder->InternalSetParameter(0, nullptr, kRegisters);
    m_pConstantBuffer = pInterface->CreateConstantBuffer(*builder);
}

void MXRenderNodeHandler_Draw_LightShape_EditorPawns::OnTask_GenerateCommandBuffer(
    MXRenderInterface* pInterface)
{
    // Reset ahead of the early returns, so a call that draws nothing reports 0 and not the
    // previous count.
    m_ulDrawCount = 0;
    if (!m_pRenderCamera || !m_pConstantBuffer)
        return;
    MXProjectData_Core_Raw_RenderPass* renderPass = m_pNode ? m_pNode->GetRenderPass() : nullptr;
    if (!renderPass)
    {
        MXWarning(
            "%s::%s(%i)\n\tRender node had no RenderPass associated with it - dead node! - possibly caused "
            "by temporary debugging that got checked in, or data corruption",
            "Handlers\\MXRenderNodeHandler_Draw_LightShape_EditorPawns",
            "MXRenderNodeHandler_Draw_LightShape_EditorPawns::OnTask_GenerateCommandBuffer", __LINE__);
        return;
    }
    pInterface->SetCamera(*m_pRenderCamera);
    // The order matters: point, negative point, spot, negative spot. The loop below picks from
    // this array by index.
    MXCompiledShaderPass* passes[4] = {RequestPass(m_pInput->m_pShaderPass_PointLight),
                                       RequestPass(m_pInput->m_pShaderPass_PointLight_Negative),
                                       RequestPass(m_pInput->m_pShaderPass_SpotLight),
                                       RequestPass(m_pInput->m_pShaderPass_SpotLight_Negative)};
    pInterface->ResetRenderTargets();
    for (uint32_t i = 0; i < 4; ++i)
        pInterface->SetRenderTarget(i, m_apTargets[i], false);
    pInterface->SetDepthBuffer(m_pDepth, true);
    // The light buffer is read back only under each pixel: rows the letterbox will cover need no light.
    pInterface->ScissorToShownRows();

    MXMatrix4x4 projection;
    m_pRenderCamera->GetProjectionMatrix(projection);
    projection.Invert();
    MXMatrix4x4 view;
    m_pRenderCamera->GetViewMatrix(view);
    // Each matrix takes four registers: the inverse projection fills 2 to 5 and the view matrix 6
    // to 9. They are the same for every light in the call, so they are written once, outside the
    // loop.
    SetRegisters(m_pConstantBuffer, 2, &projection, 4);
    SetRegisters(m_pConstantBuffer, 6, &view, 4);
    MXTextureSource* depth = PinTexture(m_pInput->m_pGBuffer_Depth);
    MXTextureSource* normal = PinTexture(m_pInput->m_pGBuffer_Normal);
    // A texture that is null is skipped, which leaves whatever is already bound in that slot.
    auto bindGBuffer = [&]
    {
        if (depth)
            pInterface->SetTexture(0, depth);
        if (normal)
            pInterface->SetTexture(1, normal);
    };
    bindGBuffer();

    MXVector4 registers[kRegisters];
    for (const MXVisibleLightEntry& light : renderPass->GetCurrentSlot().m_aLightEntries)
    {
        const bool negative = light.m_fLightMultiplier < 0.0f;
        MXProjectData_Core_Raw_RenderShapeMesh* shape =
            negative ? m_pInput->m_pDefaultSphereMesh_Negative : m_pInput->m_pDefaultSphereMesh;
        // Without a first LOD that has layers there is nothing to draw, so the light is passed
        // over before any constants are written for it.
        if (!shape || shape->m_apLods.empty() || !shape->m_apLods[0] ||
            shape->m_apLods[0]->m_apLayers.empty())
            continue;
        MakeLightRegisters(light, view, registers);
        // Two separate writes go around registers 2 to 9. Sending the whole local array would
        // replace the camera matrices with entries that nothing here has filled.
        SetRegisters(m_pConstantBuffer, 0, &registers[0], 2);
        SetRegisters(m_pConstantBuffer, 10, &registers[10], 2);
        // All lights share this one buffer, so it has to be bound again after its registers change
        // and before the light's draws.
        pInterface->BindConstantBuffer(m_pConstantBuffer);
        MXMatrix4x4 world;
        // The sphere mesh is scaled by the radius: a light of radius 5 draws it at five times its
        // own size. The light's rotation is left out of this matrix and reaches the constants only
        // through register 11.
        world[0][0] = world[1][1] = world[2][2] = light.m_fRadius;
        world.SetTranslation(light.m_mWorld.GetTranslation());
        pInterface->SetWorldMatrix(world);
        // Light types other than 0 and 1 leave this null, and the layer loop then draws nothing
        // for them.
        MXCompiledShaderPass* pass = nullptr;
        if (light.m_eLightType == 0)
            pass = passes[negative ? 1 : 0];
        else if (light.m_eLightType == 1)
            pass = passes[negative ? 3 : 2];
        for (MXProjectData_Core_Raw_RenderShapeMeshLayer* layer : shape->m_apLods[0]->m_apLayers)
        {
            MXProjectData_Core_Raw_Mesh* mesh = layer ? layer->m_pMesh : nullptr;
            if (!mesh || !pass)
                continue;
            MXRefPtr<MXCookedMeshDevice> device = mesh->AcquireDeviceMesh();
            // While the device mesh is not available, a load is requested and the layer is
            // skipped; a later call tries again.
            if (!device)
            {
                if (MXResourceSystem_RefImpl* resources = MXResourceSystem_RefImpl::GetInstance();
                    resources && mesh->m_pRunResource)
                    resources->RequestResourceLoad(static_cast<MXResource*>(mesh->m_pRunResource), false,
                                                   true, false);
                continue;
            }
            pInterface->SetShaderPass(pass);
            // A pass brings its own texture slots: the G-buffer goes back over them.
            bindGBuffer();
            pInterface->ResetVertexStreams();
            pInterface->SetVertexBufferStreams(0, device->GetVertexBuffer(), 0xFFFFFFFFu, 0);
            pInterface->SetIndexBuffer(device->GetIndexBuffer());
            uint32_t start = 0;
            uint32_t triangles = device->GetIndexBuffer()->GetIndexCount() / 3;
            // A sub-mesh index beyond the count falls back to the whole index buffer: 36 indices
            // give 12 triangles starting at index 0. A valid index narrows the draw to that
            // sub-mesh's own range.
            if (layer->m_ulSubMeshIndex < device->GetSubMeshCount())
            {
                const MXProjectData_Core_Cooked_SubMeshInfo& subMesh =
                    device->GetSubMesh(layer->m_ulSubMeshIndex);
                start = subMesh.m_ulIndexRange_Start;
                triangles = subMesh.m_ulPrimCount;
            }
            pInterface->DrawIndexedPrimitive(MXRenderInterface::PRIMITIVE_TRIANGLE_LIST, 0, start, triangles);
            ++m_ulDrawCount;
        }
    }
}
