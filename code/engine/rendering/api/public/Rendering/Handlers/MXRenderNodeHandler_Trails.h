// Draws the trail service's ribbons: every frame all live trails are written as triangle strips into one
// dynamic vertex buffer and each is drawn with its own pass and texture into the node's target, without
// depth. Records on the render job or a command-buffer worker while the main thread leaves the trails
// alone.
#pragma once

#include "Rendering/Handlers/MXRenderNodeHandlerRecords.h"
#include "Rendering/MXRenderNodeHandler.h"
#include "Rendering/MXTrails.h"

#include <cstdint>
#include <vector>

class MXTextureSource;
class MXVertexBufferSource;

class MXRenderNodeHandler_Trails final : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_Trails_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_Trails)

    static constexpr uint32_t kVertexCount = 20000;

    ~MXRenderNodeHandler_Trails() override;
    void Init(MXRenderInterface* pInterface) override;
    void OnTask_Update(MXRenderInterface*) override {}
    // More than 19,999 vertices for all trails together: a warning and no trails this frame.
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override;
    bool HasCommandBuffer() override { return true; }

    // The strips of the last frame drawn.
    const std::vector<tTrailStrip>& GetStrips() const { return m_aStrips; }

private:
    MXTextureSource* m_pTarget = nullptr;
    MXVertexBufferSource* m_pVertexBuffer = nullptr; // "Trail_VB", owned
    std::vector<tTrailStrip> m_aStrips;
};
