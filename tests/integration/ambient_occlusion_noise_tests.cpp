// The occlusion pass's "NoiseTex" on the real renderer: the handler makes it from the fixed table, holds
// the one reference the renderer hands over and gives it back when it goes (an extra reference leaked the
// texture at exit).
#include "Framework/MXFramework.h"
#include "MXBootstrap.h"
#include "RenderGL/MXTexture.h"
#include "Rendering/Handlers/MXHandlerAssets.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_PostProcess.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "SampleEngine.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <unistd.h>

TEST(AmbientOcclusionNoise, TheHandlerHoldsTheOnlyReferenceToItsNoiseTextureAndItsFirstTexelIsExact)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleEngine engine = BootSampleEngine();
    ASSERT_NE(InitializeRendering(), nullptr);
    {
        // The input outlives the handler: its destructor lets go of the texture through it.
        MXRenderNodeHandler_SSAO_Input input;
        {
            MXRenderNodeHandler_SSAO handler;
            handler.Setup(&input, nullptr, nullptr, nullptr, nullptr);
            ASSERT_NE(input.m_pNoiseTexture, nullptr);
            MXTextureSource* noise = MXHandlerAssets::AsTextureSource(input.m_pNoiseTexture);
            EXPECT_EQ(noise->GetRefCount(), 1) << "only the handler holds it";
            EXPECT_EQ(noise->GetWidth(), MXRenderNodeHandler_SSAO::kNoiseSize);

            float texel[MXRenderNodeHandler_SSAO::kNoiseSize * MXRenderNodeHandler_SSAO::kNoiseSize][4] = {};
            glGetTextureImage(input.m_pNoiseTexture->GetResource(), 0, GL_RGBA, GL_FLOAT, sizeof(texel), texel);
            const float first[4] = {-0.200195f, 0.408386f, 0.162903f, -0.973145f};
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(texel[0][c], first[c], 1e-6f) << c;

            // A second Init keeps the texture it has.
            MXTexture* before = input.m_pNoiseTexture;
            handler.Init(nullptr);
            EXPECT_EQ(input.m_pNoiseTexture, before);
            EXPECT_EQ(noise->GetRefCount(), 1);
        }
        EXPECT_EQ(input.m_pNoiseTexture, nullptr);
    }
    engine.m_pFramework->Shutdown();
    delete engine.m_pResources;
}
