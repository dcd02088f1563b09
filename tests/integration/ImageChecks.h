// What the image tests on the sample share: render targets and the back buffer read back as floats, the
// pipeline's handler of a type, and the started sample world they read.
#pragma once

#include "Framework/MXFrameworkImpl.h"
#include "Geometry/MXVector3.h"
#include "MXBootstrap.h"
#include "RenderGL/MXRenderer_GL.h"
#include "RenderGL/MXTexture.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderNode.h"
#include "Rendering/MXRenderPipeline.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "SampleEngine.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <unistd.h>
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

// The sample game started offscreen and drawn 60 frames, with the one camera its pipeline draws from; shut
// down at the end.
class SampleWorldImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(chdir(MX_DATA_DIR), 0);
        m_Engine = BootSampleEngine();
        m_pPipeline = static_cast<MXRenderPipelineImpl*>(InitializeRendering());
        ASSERT_NE(m_pPipeline, nullptr);
        m_Engine.m_pFramework->SetFrameLimit(60);
        StartGame(m_Engine.m_pResources, m_Engine.m_pFramework);
        std::vector<MXRenderCamera*> cameras;
        m_pPipeline->CollectCameras(cameras);
        ASSERT_EQ(cameras.size(), 1u);
        m_pCamera = cameras[0];
    }
    void TearDown() override
    {
        m_Engine.m_pFramework->Shutdown();
        delete m_Engine.m_pResources;
    }

    // A few more frames, so every recording sees what changed.
    void DrawAgain()
    {
        m_Engine.m_pFramework->SetFrameLimit(6);
        m_Engine.m_pFramework->RunLoop();
    }
    MXVector3 Screen(const MXVector3& world) const
    {
        MXVector3 screen;
        EXPECT_TRUE(m_pCamera->WorldToScreen(screen, world));
        EXPECT_TRUE(screen.x > 0.0f && screen.x < 1.0f && screen.y > 0.0f && screen.y < 1.0f)
            << "off screen: " << world.x << ", " << world.y << ", " << world.z;
        return screen;
    }
    tImage Target(const char* name) const { return ReadTarget(m_pPipeline->FindRenderBufferTexture(name)); }
    tImage Presented() const
    {
        MXRenderWindow* swapChain = m_pPipeline->GetSwapChain();
        return ReadBack(swapChain->m_uBackBufferTexture, swapChain->m_ulWidth, swapChain->m_ulHeight);
    }

    tSampleEngine m_Engine;
    MXRenderPipelineImpl* m_pPipeline = nullptr;
    MXRenderCamera* m_pCamera = nullptr;
};
