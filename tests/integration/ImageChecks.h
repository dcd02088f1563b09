// What the image tests on the sample share: render targets and the back buffer read back as floats, and
// the pipeline's handler of a type.
#pragma once

#include "Geometry/MXVector3.h"
#include "RenderGL/MXRenderer_GL.h"
#include "RenderGL/MXTexture.h"
#include "Rendering/MXRenderNode.h"
#include "Rendering/MXRenderPipeline.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

// Four floats per texel, row 0 on top.
struct tImage
{
    uint32_t m_ulWidth = 0;
    uint32_t m_ulHeight = 0;
    std::vector<float> m_afTexels;

    std::array<float, 3> At(const MXVector3& screen) const
    {
        const uint32_t x = std::min(static_cast<uint32_t>(screen.x * m_ulWidth), m_ulWidth - 1);
        const uint32_t y = std::min(static_cast<uint32_t>(screen.y * m_ulHeight), m_ulHeight - 1);
        const float* texel = &m_afTexels[(static_cast<size_t>(y) * m_ulWidth + x) * 4u];
        return {texel[0], texel[1], texel[2]};
    }
    float Luminance(const MXVector3& screen) const
    {
        const std::array<float, 3> c = At(screen);
        return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
    }
};

inline tImage ReadBack(uint32_t glTexture, uint32_t width, uint32_t height)
{
    tImage image;
    image.m_ulWidth = width;
    image.m_ulHeight = height;
    image.m_afTexels.resize(static_cast<size_t>(width) * height * 4u);
    glGetTextureImage(glTexture, 0, GL_RGBA, GL_FLOAT,
                      static_cast<GLsizei>(image.m_afTexels.size() * sizeof(float)), image.m_afTexels.data());
    return image;
}

inline tImage ReadTarget(MXTextureSource* target)
{
    auto* texture = reinterpret_cast<MXTexture*>(target);
    return ReadBack(texture->GetResource(), texture->GetWidth(), texture->GetHeight());
}

template <typename T> inline T* FindHandler(MXRenderPipelineImpl* pipeline)
{
    for (MXRenderNodeImpl* node : pipeline->GetActiveNodes())
        if (auto* handler = dynamic_cast<T*>(node->GetHandler()))
            return handler;
    return nullptr;
}
