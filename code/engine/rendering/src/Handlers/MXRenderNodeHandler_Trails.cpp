/*
 * Draws the trails of the trail manager as textured triangle strips into the node's input render
 * target. Init pins that target and makes one vertex buffer, which each command buffer task
 * refills. The task hands the whole trail list to MXTrailsFillVertices within a single lock, gets
 * the resulting strips back in m_aStrips and then draws them one by one from the shared buffer.
 */
#include "Rendering/Handlers/MXRenderNodeHandler_Trails.h"

#include "Foundation/MXError.h"
#include "MXHandlerAssets.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXVertexBufferSource.h"

using namespace MXHandlerAssets;

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_Trails)

MXRenderNodeHandler_Trails::~MXRenderNodeHandler_Trails()
{
    delete m_pVertexBuffer;
}

void MXRenderNodeHandler_Trails::Init(MXRenderInterface* pInterface)
{
    // The target is pinned again on each Init, while the vertex buffer below is made once and
    // kept.
    m_pTarget = m_pInput ? PinTexture(m_pInput->m_pRenderTarget) : nullptr;
    if (!pInterface || m_pVertexBuffer)
        return;
    MXVertexBufferSource_tVertexDeclaration declaration;
    declaration.m_usVertexStride = static_cast<uint16_t>(sizeof(tTrailVertex));
    // The offsets must match tTrailVertex: three 4-byte floats put the uv at 12, three more put
    // the colour at 24.
    declaration.m_position = {0, VERTEX_FORMAT_FLOAT32x3};
    declaration.m_uv[0] = {12, VERTEX_FORMAT_FLOAT32x3};
    declaration.m_color = {24, VERTEX_FORMAT_UNORM8x4};
    m_pVertexBuffer =
        pInterface->CreateVertexBuffer(declaration, kVertexCount, nullptr, false, "Trail_VB", 2);
}

void MXRenderNodeHandler_Trails::OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface)
{
    m_aStrips.clear();
    if (!m_pTarget)
        return;
    pInterface->ResetRenderTargets();
    pInterface->SetRenderTarget(0, m_pTarget, true);
    const MXTrailManager* manager = static_cast<const MXTrailManager*>(MXTrailInterface::GetInstance());
    if (!m_pVertexBuffer || !manager)
        return;
    pInterface->SetWorldMatrix(MXMatrix4x4());
    const std::vector<MXTrailEffectImpl*>& trails = manager->GetTrails();
    // Tested before the lock, so this return leaves nothing to unlock. A demand equal to
    // kVertexCount is already refused, and then no trail is drawn at all.
    if (MXTrailsVertexDemand(trails) > kVertexCount - 1)
    {
        MXWarning("Too many points in this trail !!!");
        return;
    }
    auto* vertices = static_cast<tTrailVertex*>(m_pVertexBuffer->LockData(pInterface));
    if (!vertices)
        return;
    MXTrailsFillVertices(trails, vertices, m_aStrips);
    m_pVertexBuffer->UnlockData(pInterface);
    for (const tTrailStrip& strip : m_aStrips)
    {
        MXProjectData_Core_Raw_Texture* texture = strip.m_pTrail->GetTexture();
        MXCompiledShaderPass* pass = RequestPass(strip.m_pTrail->GetShader());
        MXTextureSource* source = texture ? AssetTexture(texture) : nullptr;
        // A strip without pass or texture source is skipped alone; the others still find their
        // vertices through their own m_ulFirstVertex.
        if (!pass || !source)
            continue;
        pInterface->BindConstantBuffers();
        pInterface->SetShaderPass(pass);
        pInterface->SetTexture(0, source);
        pInterface->ResetVertexStreams();
        pInterface->SetVertexBufferStreams(0, m_pVertexBuffer, 0xFFFFFFFFu, 0);
        pInterface->DrawPrimitive(MXRenderInterface::PRIMITIVE_TRIANGLE_STRIP, strip.m_ulFirstVertex,
                                  strip.m_ulPrimitiveCount);
    }
}
