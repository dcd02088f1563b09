// Reading back what the pipeline drew: a render target or the back buffer as 8-bit RGBA texels, row 0 at
// the top of the screen as the renderer keeps it.
#pragma once

#include "Geometry/MXVector3.h"
#include "RenderGL/MXTexture.h"
#include "Rendering/MXRenderPipeline.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

struct tTargetImage
{
    uint32_t m_ulWidth = 0;
    uint32_t m_ulHeight = 0;
    std::vector<uint8_t> m_acTexels;

    std::array<uint8_t, 4> At(uint32_t x, uint32_t y) const
    {
        const uint8_t* texel = &m_acTexels[(static_cast<size_t>(y) * m_ulWidth + x) * 4u];
        return {texel[0], texel[1], texel[2], texel[3]};
    }
    // At a point of the screen, 0 to 1 across and down (as a camera's WorldToScreen gives it).
    std::array<uint8_t, 4> At(float fX, float fY) const
    {
        return At(std::min(static_cast<uint32_t>(fX * m_ulWidth), m_ulWidth - 1),
                  std::min(static_cast<uint32_t>(fY * m_ulHeight), m_ulHeight - 1));
    }
    std::array<uint8_t, 4> At(const MXVector3& screen) const { return At(screen.x, screen.y); }
};

inline tTargetImage ReadGLTexture(uint32_t glTexture, uint32_t width, uint32_t height)
{
    tTargetImage image;
    image.m_ulWidth = width;
    image.m_ulHeight = height;
    image.m_acTexels.resize(static_cast<size_t>(width) * height * 4u);
    glGetTextureImage(glTexture, 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(image.m_acTexels.size()),
                      image.m_acTexels.data());
    return image;
}

inline tTargetImage ReadTargetTexture(MXTextureSource* target)
{
    auto* texture = reinterpret_cast<MXTexture*>(target);
    return texture ? ReadGLTexture(texture->GetResource(), texture->GetWidth(), texture->GetHeight())
                   : tTargetImage();
}

// A render buffer of the pipeline by name; a failed expectation when it has none.
inline tTargetImage ReadPipelineBuffer(MXRenderPipelineImpl& pipeline, const char* name)
{
    MXTextureSource* target = pipeline.FindRenderBufferTexture(name);
    EXPECT_NE(target, nullptr) << name;
    return ReadTargetTexture(target);
}
