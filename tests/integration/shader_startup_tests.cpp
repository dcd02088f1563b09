// The program's start-up on the bundled game folder cooks the sample shaders for GL, binds every pass to
// its reference by name, and the interface pass draws what it samples.
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "MXBootstrap.h"
#include "MessageSystem/MXMessageInterface.h"
#include "Reflection/MXReflectionInterface.h"
#include "RenderGL/MXCompiledShaderPass_GL.h"
#include "RenderGL/MXRenderInterface_GL.h"
#include "RenderGL/MXRenderer_GL.h"
#include "RenderGL/MXTexture.h"
#include "Rendering/MXProjectData_Core_Shader.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <unistd.h>

// Brings up reflection, the resource system, messages, the renderer and the framework in that
// order, sharing one init context, and only then initializes the resources. The checks that follow
// go from files to pixels: cooked shaders on disk, then named references leading to GL pipelines,
// then one draw read back from an offscreen target. Teardown runs inside the test body, so a
// failed ASSERT returns before the framework is shut down and the resource system deleted.
TEST(ShaderStartupTest, SampleShadersAreCookedBoundByNameAndDraw)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    // The reflection instance is process-wide, so it is created only if nothing before this test
    // has done so.
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    MXPluginInitContext context;
    context.m_pReflection = MXReflectionInterface::GetInstance();
    MXResourceSystem_Impl* resources = CreateResourceSystem(context);
    MXMessageInterface::CreateMessageSystem();
    // Lives until the process ends, as in the program.
    static MXRenderer_GL* const renderer = CreateRenderer(context);
    MXFramework* framework = CreateFramework(context);
    InitializeResources(resources);

    EXPECT_TRUE(std::filesystem::is_regular_file(MX_DATA_DIR "/cooked/linux/shader/engine.cookedshaderogl"));
    EXPECT_TRUE(std::filesystem::is_regular_file(MX_DATA_DIR "/cooked/linux/shader/mesh.cookedshaderogl"));
    for (const char* name : {"MXInterface_Default", "MXDebug_Default", "MXDebug_Font", "Mesh_Textured"})
    {
        SCOPED_TRACE(name);
        MXCompiledShaderPass_Ref* reference = MXCompiledShaderPass_Ref::FindByName(name);
        ASSERT_NE(reference, nullptr);
        auto* pass = dynamic_cast<MXCompiledShaderPass_GL*>(reference->GetCompiledPass());
        ASSERT_NE(pass, nullptr);
        EXPECT_NE(pass->GetPipeline(), 0u);
    }
    // Both pointers are used unchecked here because the loop's ASSERTs have already returned from
    // the test if this name had no reference or no GL pass.
    const MXCompiledShaderPass* mesh =
        MXCompiledShaderPass_Ref::FindByName("Mesh_Textured")->GetCompiledPass();
    // Equality, not a bit test: a stream too many fails as well as one missing.
    EXPECT_EQ(mesh->m_ulStreamMask,
              static_cast<uint32_t>(VERTEX_STREAM_POSITION | VERTEX_STREAM_NORMAL | VERTEX_STREAM_UV0));

    // The interface pass draws its texture over the whole target.
    MXRenderInterface* draw = renderer->GetRenderInterface();
    ASSERT_NE(draw, nullptr);
    MXRenderTargetDesc targetDesc;
    targetDesc.m_strName = "shader_check";
    targetDesc.m_ulWidth = 8;
    targetDesc.m_ulHeight = 8;
    targetDesc.m_eFormat = FORMAT_RGBA;
    std::unique_ptr<MXRenderBuffer> target(static_cast<MXRenderBuffer*>(draw->CreateTexture(targetDesc)));
    draw->SetRenderTarget(0, target.get(), true);
    const uint8_t black[4] = {0, 0, 0, 255};
    // Cleared to black first, so a quad that draws nothing reads back red 0 instead of 255.
    draw->Clear(1, black, 1.0f, 0);
    const uint8_t texel[4] = {255, 128, 0, 255};
    MXTextureDesc textureDesc;
    textureDesc.m_ulWidth = 1;
    textureDesc.m_ulHeight = 1;
    textureDesc.m_bImmutable = true;
    textureDesc.m_pData = texel;
    MXTexture texture(textureDesc, "texel");
    const uint8_t white[4] = {255, 255, 255, 255};
    draw->DrawFullscreenQuad(
        &texture, MXCompiledShaderPass_Ref::FindByName("MXInterface_Default")->GetCompiledPass(), white);
    std::array<uint8_t, 8 * 8 * 4> pixels{};
    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, target->GetResource(), 0);
    glNamedFramebufferReadBuffer(framebuffer, GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // Each row is 8 * 4 = 32 bytes, packed without padding to fill the 256-byte array exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    // Pixel index is y * 8 + x: 0 is (0, 0), 27 is (3, 3) and 63 is (7, 7), so two opposite
    // corners and a pixel near the middle must be covered.
    for (size_t at : {size_t{0}, size_t{27 * 4}, size_t{63 * 4}})
    {
        EXPECT_EQ(pixels[at], 255);
        // Green is a mid-range value and may round by one step; 255 and 0 sit at the ends of the
        // range and must match exactly.
        EXPECT_NEAR(pixels[at + 1], 128, 1);
        EXPECT_EQ(pixels[at + 2], 0);
    }

    // The target is unbound before it is freed, and freed before the framework shuts down.
    draw->SetRenderTarget(0, nullptr, true);
    target.reset();
    framework->Shutdown();
    delete resources;
}
