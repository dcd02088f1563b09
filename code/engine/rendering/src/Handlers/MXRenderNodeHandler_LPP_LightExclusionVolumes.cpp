/*
 * Draws one flat quad for each light exclusion box, using only a depth buffer and the pass's own
 * state. Init builds the shared quad once, each update copies the current boxes from the exclusion
 * service, and the recording task stretches the quad to each box with a world matrix.
 */
#include "MXHandlerAssets.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Lighting.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXLightExclusion.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXVertexBufferSource.h"

using namespace MXHandlerAssets;

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_LPP_LightExclusionVolumes)

namespace
{
// The face y = -0.5 of the unit cube around the origin.
constexpr float kQuad[4][3] = {
    {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}};
// Two triangles that share the diagonal from corner 0 to corner 2.
constexpr uint16_t kQuadIndices[6] = {0, 2, 1, 0, 3, 2};
} // namespace

// Scales by the box's size and moves to its centre. A box from (0, 0, 0) to (10, 4, 6) gets scale
// (10, 4, 6) and centre (5, 2, 3), so the quad's y of -0.5 lands at 2 - 2 = 0, the box's lower y
// face.
MXMatrix4x4 MXRenderNodeHandler_LPP_LightExclusionVolumes::BoxMatrix(const MXAABB& box)
{
    MXMatrix4x4 m;
    m[0][0] = box.m_vMax.x - box.m_vMin.x;
    m[1][1] = box.m_vMax.y - box.m_vMin.y;
    m[2][2] = box.m_vMax.z - box.m_vMin.z;
    m.SetTranslation((box.m_vMin + box.m_vMax) * 0.5f);
    return m;
}

MXRenderNodeHandler_LPP_LightExclusionVolumes::~MXRenderNodeHandler_LPP_LightExclusionVolumes()
{
    delete m_pVertices;
    delete m_pIndices;
}

void MXRenderNodeHandler_LPP_LightExclusionVolumes::Init(MXRenderInterface* pInterface)
{
    m_pDepth = PinTexture(m_pInput->m_pRenderTarget_Depth);
    m_pRenderCamera =
        m_pInput->m_pCamera ? static_cast<MXRenderCamera*>(m_pInput->m_pCamera->m_pRenderCamera) : nullptr;
    // The quad never changes, so a repeated Init refreshes the pins above and keeps the buffers.
    if (!pInterface || m_pVertices)
        return;
    MXVertexBufferSource_tVertexDeclaration declaration;
    // Three 32-bit floats per corner, matching the rows of kQuad.
    declaration.m_usVertexStride = 12;
    declaration.m_position = {0, VERTEX_FORMAT_FLOAT32x3};
    m_pVertices = pInterface->CreateVertexBuffer(declaration, 4, kQuad, true, "LightExclusionCube", 1);
    m_pIndices = pInterface->CreateIndexBuffer(6, 2, kQuadIndices, true, "SkyCube", 1, 0);
}

void MXRenderNodeHandler_LPP_LightExclusionVolumes::OnTask_Update(MXRenderInterface*)
{
    // Emptied first, so without a service no boxes from an earlier frame are drawn.
    m_aVolumes.clear();
    if (const MXLightExclusionInterface* service = MXLightExclusionInterface::GetInstance())
        service->GetVolumes(m_aVolumes);
}

void MXRenderNodeHandler_LPP_LightExclusionVolumes::OnTask_GenerateCommandBuffer(
    MXRenderInterface* pInterface)
{
    m_ulDrawCount = 0;
    MXCompiledShaderPass* pass = RequestPass(m_pInput->m_pShader);
    if (!m_pRenderCamera || !m_pVertices || !m_pIndices || !pass)
        return;
    pInterface->SetCamera(*m_pRenderCamera);
    pInterface->ResetRenderTargets();
    // Bound right after the targets are reset, with no colour target set in between.
    pInterface->SetDepthBuffer(m_pDepth, true);
    pInterface->SetShaderPass(pass);
    pInterface->SetIndexBuffer(m_pIndices);
    pInterface->ResetVertexStreams();
    pInterface->SetVertexBufferStreams(0, m_pVertices, 0xFFFFFFFFu, 0);
    for (const MXAABB& box : m_aVolumes)
    {
        pInterface->SetWorldMatrix(BoxMatrix(box));
        pInterface->DrawIndexedPrimitive(MXRenderInterface::PRIMITIVE_TRIANGLE_LIST, 0, 0, 2);
        ++m_ulDrawCount;
    }
}
