// What the image tests on the sample share: render targets and the back buffer read back as floats, the
// pipeline's handler of a type, and the started sample world they read.
#pragma once

#include "Framework/MXFramework.h"
#include "Geometry/MXVector3.h"
#include "MXBootstrap.h"
#include "RenderGL/MXRenderer_GL.h"
#include "RenderGL/MXTexture.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderNode.h"
#include "Rendering/MXRenderPipeline.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "SampleEngine.h"
#include "TargetReadback.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <unistd.h>
#include <vector>

// Float texels: lighting and occlusion values beyond what bytes hold.
using tImage = tTexelImage<float>;

template <typename T> inline T* FindHandler(MXRenderPipelineImpl* pipeline)
{
    for (MXRenderNodeImpl* node : pipeline->GetActiveNodes())
        if (auto* handler = dynamic_cast<T*>(node->GetHandler()))
            return handler;
    return nullptr;
}

// The sample game started offscreen and drawn 60 frames at the suites' small size, with the one camera its
// pipeline draws from; shut down at the end. A test that looks at the picture draws it at the player's size
// first (the player's default, as no profile is loaded here).
class SampleWorldTest : public ::testing::Test
{
protected:
    static constexpr tPictureSize kPlayersSize{1280, 720};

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

    // The picture at the player's size, drawn as often as after a change of settings, so that every pass
    // holds what it drew at that size.
    void DrawAtPlayersSize()
    {
        ASSERT_TRUE(DrawPictureAt(m_Engine.m_pFramework, kPlayersSize));
        DrawAgain();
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
    tImage Target(const char* name) const { return ReadPipelineBuffer<float>(*m_pPipeline, name); }
    tImage Presented() const
    {
        MXRenderWindow* swapChain = m_pPipeline->GetSwapChain();
        return ReadGLTexture<float>(swapChain->m_uBackBufferTexture, swapChain->m_ulWidth,
                                    swapChain->m_ulHeight);
    }

    tSampleEngine m_Engine;
    MXRenderPipelineImpl* m_pPipeline = nullptr;
    MXRenderCamera* m_pCamera = nullptr;
};

// The sample world for tests that all look at the picture.
class SampleWorldImageTest : public SampleWorldTest
{
protected:
    void SetUp() override
    {
        SampleWorldTest::SetUp();
        if (!HasFatalFailure())
            DrawAtPlayersSize();
    }
};
