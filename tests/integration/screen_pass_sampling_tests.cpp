// The sample's screen-space passes read one texel per pixel: their samplers ask for a plain filter, and the
// device samples them without anisotropy whatever the renderer's level. World materials take the renderer's
// level within the device's limit, which on the software rasteriser is none (its anisotropic filter walks a
// lookup's whole footprint: seconds for a steep face).
#include "Framework/MXFramework.h"
#include "RenderGL/MXCompiledShaderPass_GL.h"
#include "RenderGL/MXGLDevice.h"
#include "RenderGL/MXTexture.h"
#include "Rendering/MXProjectData_Core_Shader.h"
#include "SampleEngine.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unistd.h>

namespace
{
float DeviceAnisotropy(const MXStateGroupSampler_GL& sampler)
{
    GLfloat anisotropy = 0.0f;
    glGetSamplerParameterfv(sampler.GetSamplerObject(), GL_TEXTURE_MAX_ANISOTROPY, &anisotropy);
    return anisotropy;
}
} // namespace

TEST(ScreenPassSampling, ScreenSpacePassesSampleWithoutAnisotropyAndMaterialsKeepTheRenderersLevel)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleEngine engine = BootSampleEngine();
    ASSERT_GE(MXTextureQuality::GetAnisotropy(), 2u) << "the player's default level";

    const char* screenPasses[] = {"MXInterface_Default",
                                  "Quad_Fade",
                                  "Quad_Splash",
                                  "Quad_GBufferCompose",
                                  "LPP_DirectionalLight",
                                  "LPP_DirectionalLight_Low",
                                  "LPP_Ambient",
                                  "LPP_Ambient_Medium",
                                  "LPP_Ambient_Low",
                                  "Particle_Composite",
                                  "Post_SSAO",
                                  "Post_SSAO_Blur",
                                  "Post_DepthOfField",
                                  "Post_DepthOfField_Passthrough",
                                  "Post_FXAA",
                                  "Post_ToneMapping",
                                  "Sky_Cube",
                                  "Shadow_ScreenResult_Cascaded"};
    for (const char* name : screenPasses)
    {
        SCOPED_TRACE(name);
        MXCompiledShaderPass_Ref* reference = MXCompiledShaderPass_Ref::FindByName(name);
        ASSERT_NE(reference, nullptr);
        auto* pass = dynamic_cast<MXCompiledShaderPass_GL*>(reference->GetCompiledPass());
        ASSERT_NE(pass, nullptr);
        // The slots the pixel stage reads; registers it skips keep a default sampler nothing samples with.
        const MXConstantBufferDescriptor* used =
            pass->GetConstantBufferDescriptor(MXCompiledShaderPass_GL::kTablePixel);
        ASSERT_NE(used, nullptr);
        EXPECT_FALSE(used->m_aSamplers.empty());
        const auto& samplers = pass->GetStage(MXCompiledShaderPass_GL::kTablePixel).m_apSamplers;
        for (const auto& entry : used->m_aSamplers)
        {
            SCOPED_TRACE(entry.m_strName);
            ASSERT_LT(entry.m_ulIndex, samplers.size());
            const MXStateGroupSampler_GL& sampler = *samplers[entry.m_ulIndex];
            EXPECT_NE(sampler.m_eFilter, FILTER_DEFAULT);
            EXPECT_NE(sampler.m_eFilter, FILTER_ANISOTROPIC);
            EXPECT_EQ(DeviceAnisotropy(sampler), 1.0f);
        }
    }

    auto* material = dynamic_cast<MXCompiledShaderPass_GL*>(
        MXCompiledShaderPass_Ref::FindByName("LPP_GBuffer")->GetCompiledPass());
    ASSERT_NE(material, nullptr);
    const auto& samplers = material->GetStage(MXCompiledShaderPass_GL::kTablePixel).m_apSamplers;
    ASSERT_FALSE(samplers.empty());
    const MXGLDevice* device = MXGLDevice::GetInstance();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(
        DeviceAnisotropy(*samplers[0]),
        static_cast<float>(std::min(MXTextureQuality::GetAnisotropy(), device->GetMaxSamplerAnisotropy())));
    // Mesa's software rasteriser, where every test and the sample run, draws them without it.
    if (device->GetRendererName().find("llvmpipe") != std::string::npos)
    {
        EXPECT_EQ(DeviceAnisotropy(*samplers[0]), 1.0f);
    }

    engine.m_pFramework->Shutdown();
    delete engine.m_pResources;
}
