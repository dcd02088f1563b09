// Draws what game and engine code submitted to the debug-draw interface: 3D lines, boxes, bases and
// triangles with the node's camera, 2D lines, and the texts and the log in the "debug" bitmap font. It
// reads the copies of the records the renderer process takes each frame, so it may run on a worker while
// the game adds more.
#pragma once

#include "Rendering/Handlers/MXRenderNodeHandlerRecords.h"
#include "Rendering/MXRenderNodeHandler.h"

#include <cstdint>

class MXProjectData_Core_Font;
class MXProjectData_Core_Raw_Texture;
class MXRenderCamera;
class MXTextureSource;
class MXVertexBufferSource;

class MXRenderNodeHandler_DrawDebug final
    : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_DrawDebug_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_DrawDebug)

    static constexpr uint32_t kPrimitiveVertices = 0x20000;
    static constexpr uint32_t kFontVertices = 0x10000;

    ~MXRenderNodeHandler_DrawDebug() override;
    void Init(MXRenderInterface* pInterface) override;
    void OnTask_Update(MXRenderInterface*) override {}
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override;
    bool HasCommandBuffer() override { return true; }

    // What the last frame drew.
    uint32_t GetDrawCount() const { return m_ulDrawCount; }
    uint32_t GetFontTriangles() const { return m_ulFontTriangles; }
    // Made by the first frame with anything to draw.
    bool HasVertexBuffers() const { return m_pPrimitiveBuffer != nullptr; }

private:
    MXTextureSource* m_pTarget = nullptr;
    MXTextureSource* m_pDepth = nullptr;
    MXRenderCamera* m_pCamera = nullptr;
    MXProjectData_Core_Font* m_pFont = nullptr;
    MXProjectData_Core_Raw_Texture* m_pFontPage = nullptr;
    MXVertexBufferSource* m_pPrimitiveBuffer = nullptr; // "DEBUG_BUFFER", owned
    MXVertexBufferSource* m_pFontBuffer = nullptr;      // "DEBUG_FONT_BUFFER", owned
    uint32_t m_ulDrawCount = 0;
    uint32_t m_ulFontTriangles = 0;
};
