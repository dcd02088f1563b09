// Reading back what the pipeline drew: a render target or the back buffer as RGBA texels, bytes or
// floats, row 0 at the top of the screen as the renderer keeps it.
#pragma once

#include "Geometry/MXVector3.h"
#include "RenderGL/MXTexture.h"
#include "Rendering/MXRenderPipeline.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>
#include <vector>

// Four values per texel: bytes (0 to 255) or floats.
template <typename T> struct tTexelImage
{
    static_assert(std::is_same_v<T, uint8_t> || std::is_same_v<T, float>);

    uint32_t m_ulWidth = 0;
    uint32_t m_ulHeight = 0;
    std::vector<T> m_aTexels;

    std::array<T, 4> At(uint32_t x, uint32_t y) const
    {
        const T* texel = &m_aTexels[(static_cast<size_t>(y) * m_ulWidth + x) * 4u];
        return {texel[0], texel[1], texel[2], texel[3]};
    }
    // At a point of the screen, 0 to 1 across and down (as a camera's WorldToScreen gives it).
    std::array<T, 4> At(float fX, float fY) const
    {
        return At(std::min(static_cast<uint32_t>(fX * m_ulWidth), m_ulWidth - 1),
                  std::min(static_cast<uint32_t>(fY * m_ulHeight), m_ulHeight - 1));
    }
    std::array<T, 4> At(const MXVector3& screen) const { return At(screen.x, screen.y); }
    // The colour alone, where what the alpha channel holds is no concern of the check.
    std::array<T, 3> Rgb(const MXVector3& screen) const
    {
        const std::array<T, 4> c = At(screen);
        return {c[0], c[1], c[2]};
    }
    float Luminance(const MXVector3& screen) const
    {
        const std::array<T, 3> c = Rgb(screen);
        return 0.3f * static_cast<float>(c[0]) + 0.59f * static_cast<float>(c[1]) +
               0.11f * static_cast<float>(c[2]);
    }
};

using tTargetImage = tTexelImage<uint8_t>;

template <typename T = uint8_t>
tTexelImage<T> ReadGLTexture(uint32_t glTexture, uint32_t width, uint32_t height)
{
    tTexelImage<T> image;
    image.m_ulWidth = width;
    image.m_ulHeight = height;
    image.m_aTexels.resize(static_cast<size_t>(width) * height * 4u);
    glGetTextureImage(glTexture, 0, GL_RGBA, std::is_same_v<T, float> ? GL_FLOAT : GL_UNSIGNED_BYTE,
                      static_cast<GLsizei>(image.m_aTexels.size() * sizeof(T)), image.m_aTexels.data());
    return image;
}

template <typename T = uint8_t> tTexelImage<T> ReadTargetTexture(MXTextureSource* target)
{
    auto* texture = reinterpret_cast<MXTexture*>(target);
    return texture ? ReadGLTexture<T>(texture->GetResource(), texture->GetWidth(), texture->GetHeight())
                   : tTexelImage<T>();
}

// A render buffer of the pipeline by name; a failed expectation when it has none.
template <typename T = uint8_t>
tTexelImage<T> ReadPipelineBuffer(MXRenderPipelineImpl& pipeline, const char* name)
{
    MXTextureSource* target = pipeline.FindRenderBufferTexture(name);
    EXPECT_NE(target, nullptr) << name;
    return ReadTargetTexture<T>(target);
}
