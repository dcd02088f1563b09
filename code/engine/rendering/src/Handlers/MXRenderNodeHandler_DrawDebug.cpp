/*
 * Draws the frame's debug masks, shapes and text over the node's render target. Init resolves the
 * targets, the camera and the font; each frame then fills one vertex buffer with lines and
 * triangles and a second one with glyphs, both created on first need and kept until the handler is
 * destroyed. The batch writers fill memory that the sink maps for them, and the sink turns each
 * filled batch into a draw call. The order counts: 3D batches need the camera's matrices, while 2D
 * batches and text are drawn after identity matrices have replaced them.
 */
#include "Rendering/Handlers/MXRenderNodeHandler_DrawDebug.h"

#include "MXHandlerAssets.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXDebugDrawBatches.h"
#include "Rendering/MXNativeAction_Mesh.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXRenderPipeline.h"
#include "Rendering/MXRendererProcess.h"
#include "Rendering/MXVertexBufferSource.h"

#include <string>

using namespace MXHandlerAssets;

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_DrawDebug)

namespace
{
// Link between the batch writers and the device: Map hands out the locked vertex buffer, Draw
// unlocks it and draws what was written. It holds references only, so it must not outlive the
// interface, the buffer or the counter it was given; here it lives on the stack of one frame's
// task.
class DrawDebugSink final : public MXDebugBatchSink
{
public:
    DrawDebugSink(MXRenderInterface& renderInterface, MXVertexBufferSource& buffer, uint32_t& drawCount)
        : m_Interface(renderInterface), m_Buffer(buffer), m_ulDrawCount(drawCount)
    {
    }
    tDebugVertex* Map() override { return static_cast<tDebugVertex*>(m_Buffer.LockData(&m_Interface)); }
    void Draw(uint32_t ulVertices, bool bTriangles) override
    {
        // The lock taken by Map has to end before the device reads the vertices.
        m_Buffer.UnlockData(&m_Interface);
        m_Interface.ResetVertexStreams();
        m_Interface.SetVertexBufferStreams(0, &m_Buffer, 0xFFFFFFFFu, 0);
        // Turns a vertex count into a primitive count: 12 vertices are 4 triangles or 6 lines. The
        // integer division drops an incomplete last primitive.
        if (bTriangles)
            m_Interface.DrawPrimitive(MXRenderInterface::PRIMITIVE_TRIANGLE_LIST, 0, ulVertices / 3);
        else
            m_Interface.DrawPrimitive(MXRenderInterface::PRIMITIVE_LINE_LIST, 0, ulVertices / 2);
        ++m_ulDrawCount;
    }

private:
    MXRenderInterface& m_Interface;
    MXVertexBufferSource& m_Buffer;
    uint32_t& m_ulDrawCount;
};
} // namespace

MXRenderNodeHandler_DrawDebug::~MXRenderNodeHandler_DrawDebug()
{
    delete m_pPrimitiveBuffer;
    delete m_pFontBuffer;
}

void MXRenderNodeHandler_DrawDebug::Init(MXRenderInterface*)
{
    m_pTarget = PinTexture(m_pInput->m_pRenderTarget);
    m_pDepth = PinTexture(m_pInput->m_pRenderTarget_Depth);
    // The camera is read from its pin once, here; one put into the pin later is not seen until
    // Init runs again.
    m_pCamera =
        m_pInput->m_pCamera ? static_cast<MXRenderCamera*>(m_pInput->m_pCamera->m_pRenderCamera) : nullptr;
    m_pFont = MXProjectData_Core_Font::FindByName("debug");
    // The page may still be null after this; the frame task looks for it again until it is found.
    if (m_pFont)
        m_pFontPage = MXFindFontPage(*m_pFont);
}

void MXRenderNodeHandler_DrawDebug::OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface)
{
    // Reset before the first early return, so a skipped frame reports zero and not the numbers of
    // the frame before.
    m_ulDrawCount = 0;
    m_ulFontTriangles = 0;
    const MXRendererProcess* process = MXRendererProcess::GetInstance();
    if (!m_pCamera || !m_pTarget || !process)
        return;
    // The renderer process took this frame's copies before the render job started.
    const MXRenderDebugManager::tDrawLists& lists = process->GetDebugDrawLists();
    // Both passes are requested ahead of the empty-frame test, so the requests go out even in
    // frames that draw nothing.
    MXCompiledShaderPass* defaultPass = RequestPass(MXFindShaderPassRef("MXDebug_Default"));
    MXCompiledShaderPass* fontPass = RequestPass(MXFindShaderPassRef("MXDebug_Font"));
    if (m_pFont && !m_pFontPage)
        m_pFontPage = MXFindFontPage(*m_pFont);
    // A frame with nothing to show builds no program and makes no buffer.
    const bool nothing = lists.IsEmpty() && MXDebugScreenMask::GetScreenMasks().empty();
    if (!defaultPass || nothing)
        return;
    pInterface->ResetRenderTargets();
    pInterface->SetRenderTarget(0, m_pTarget, false);
    pInterface->SetDepthBuffer(m_pDepth, true);
    if (!m_pPrimitiveBuffer)
    {
        MXVertexBufferSource_tVertexDeclaration declaration;
        declaration.m_usVertexStride = static_cast<uint16_t>(sizeof(tDebugVertex));
        // Three floats of position take 12 bytes, so the colour starts at byte 12 and ends at byte
        // 28. The offsets must match tDebugVertex, the type the writers fill.
        declaration.m_position = {0, VERTEX_FORMAT_FLOAT32x3};
        declaration.m_color = {12, VERTEX_FORMAT_FLOAT32x4};
        m_pPrimitiveBuffer = pInterface->CreateVertexBuffer(declaration, kPrimitiveVertices, nullptr, false,
                                                            "DEBUG_BUFFER", 1);
    }
    if (!m_pFontBuffer && m_pFont)
    {
        MXVertexBufferSource_tVertexDeclaration declaration;
        MXTextVertexDeclaration(declaration);
        m_pFontBuffer = pInterface->CreateVertexBuffer(declaration, kFontVertices, nullptr, false,
                                                       "DEBUG_FONT_BUFFER", 1);
    }
    // Only the primitive buffer is essential; a missing font buffer is tested further down and
    // costs just the text.
    if (!m_pPrimitiveBuffer)
        return;
    pInterface->SetCamera(*m_pCamera);
    const float width = static_cast<float>(m_pTarget->GetWidth());
    const float height = static_cast<float>(m_pTarget->GetHeight());

    // Render buffers marked for debug display, at their place in pixels.
    if (MXCompiledShaderPass* interfacePass = RequestPass(MXFindShaderPassRef("MXInterface_Default")))
        for (const MXDebugScreenMask* mask : MXDebugScreenMask::GetScreenMasks())
        {
            // Unpacked from the lowest byte up: 0x80FF0010 becomes {0x10, 0x00, 0xFF, 0x80}.
            const uint8_t colour[4] = {
                static_cast<uint8_t>(mask->m_ulColor), static_cast<uint8_t>(mask->m_ulColor >> 8),
                static_cast<uint8_t>(mask->m_ulColor >> 16), static_cast<uint8_t>(mask->m_ulColor >> 24)};
            pInterface->DrawScreenQuad(mask->m_pTexture, interfacePass, colour, mask->m_vPosition,
                                       mask->m_vPosition + mask->m_vSize, {0.0f, 0.0f}, {1.0f, 1.0f}, false,
                                       0.0f);
        }
    pInterface->SetWorldMatrix(MXMatrix4x4());
    pInterface->SetShaderPass(defaultPass);
    DrawDebugSink sink(*pInterface, *m_pPrimitiveBuffer, m_ulDrawCount);
    MXDebugWrite3D(lists, kPrimitiveVertices, sink);
    // The 2D vertices and the text below must arrive in clip space, as no matrix moves them any
    // more. The target size is passed along with them for that conversion.
    pInterface->SetViewMatrix(MXMatrix4x4());
    pInterface->SetProjectionMatrix(MXMatrix4x4());
    MXDebugWrite2D(lists, kPrimitiveVertices, width, height, sink);

    // A frame without text leaves the font buffer unlocked, so its storage is made only for text.
    if (lists.m_Texts.GetCount() == 0 && lists.m_LogTexts.GetCount() == 0)
        return;
    // Text waits for its page: the black stand-in of a page still loading would draw every glyph as a
    // block of the text's colour.
    MXTextureSource* page = m_pFontPage ? AssetTexture(m_pFontPage) : nullptr;
    if (!IsAssetTextureLoaded(m_pFontPage))
        page = nullptr;
    if (!m_pFont || !fontPass || !m_pFontBuffer || !page)
        return;
    auto* vertices = static_cast<tTextVertex*>(m_pFontBuffer->LockData(pInterface));
    if (!vertices)
        return;
    m_ulFontTriangles = MXDebugWriteText(lists, *m_pFont, m_pCamera, width, height, vertices, kFontVertices);
    // Unlocked before the count is tested, so the return below cannot leave the buffer locked.
    m_pFontBuffer->UnlockData(pInterface);
    if (!m_ulFontTriangles)
        return;
    pInterface->SetShaderPass(fontPass);
    pInterface->ResetVertexStreams();
    pInterface->SetVertexBufferStreams(0, m_pFontBuffer, 0xFFFFFFFFu, 0);
    pInterface->SetTexture(0, page);
    pInterface->DrawPrimitive(MXRenderInterface::PRIMITIVE_TRIANGLE_LIST, 0, m_ulFontTriangles);
    ++m_ulDrawCount;
}
