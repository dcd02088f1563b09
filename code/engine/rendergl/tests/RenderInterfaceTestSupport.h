// Shared by the render interface's tests: an offscreen GL device with a render interface on it, passes made
// from GLSL text, a coloured-vertex format and pixel readback (row 0 is the top row).
#pragma once

#include "Foundation/MXError.h"
#include "RenderGL/MXCompiledShaderPass_GL.h"
#include "RenderGL/MXGLDevice.h"
#include "RenderGL/MXRenderInterface_GL.h"
#include "TestLog.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace gl_test
{
using tPixel = std::array<uint8_t, 4>;

// Position (3 floats) and colour (4 floats): 28 bytes.
struct tColorVertex
{
    float x, y, z;
    float r, g, b, a;
};

inline MXVertexBufferSource_tVertexDeclaration ColorVertexDeclaration()
{
    MXVertexBufferSource_tVertexDeclaration declaration;
    declaration.m_usVertexStride = sizeof(tColorVertex);
    declaration.m_position = {0, VERTEX_FORMAT_FLOAT32x3};
    declaration.m_color = {12, VERTEX_FORMAT_FLOAT32x4};
    return declaration;
}

// A strip covering the whole target at depth z.
inline std::array<tColorVertex, 4> FullQuad(float r, float g, float b, float a, float z = 0.5f)
{
    return {{{-1, 1, z, r, g, b, a}, {1, 1, z, r, g, b, a}, {-1, -1, z, r, g, b, a}, {1, -1, z, r, g, b, a}}};
}

inline const char* kColorVertexShader = R"(#version 450
layout(location = 0) in vec3 inPosition;
layout(location = 4) in vec4 inColor;
layout(location = 0) out vec4 vColor;
out gl_PerVertex { vec4 gl_Position; };
void main() { gl_Position = vec4(inPosition, 1.0); vColor = inColor; }
)";

inline const char* kColorPixelShader = R"(#version 450
layout(location = 0) in vec4 vColor;
layout(location = 0) out vec4 outColor;
void main() { outColor = vColor; }
)";

// Program text as a stage's bytecode.
inline void SetCode(MXArray<uint8_t>& bytecode, const char* text)
{
    bytecode.clear();
    for (const char* c = text; *c; ++c)
        bytecode.push_back(static_cast<uint8_t>(*c));
}

// Vertex inputs sit at their stream bit: position 0, colour 4, texture coordinate 0 at 5.
inline MXRefPtr<MXCompiledShaderPass> CookedPass(const char* name, const char* vertex = kColorVertexShader,
                                                 const char* pixel = kColorPixelShader)
{
    MXRefPtr<MXCompiledShaderPass> cooked(new MXCompiledShaderPass);
    cooked->m_strName = name;
    cooked->m_ulStreamMask = VERTEX_STREAM_POSITION | VERTEX_STREAM_COLOR | VERTEX_STREAM_UV0;
    SetCode(cooked->m_VertexShader.m_acBytecode, vertex);
    SetCode(cooked->m_PixelShader.m_acBytecode, pixel);
    // Drawn quads face either way unless a test culls.
    cooked->m_Rasterizer.m_eCullMode = CULL_NONE;
    cooked->m_DepthStencil.m_bDepth = false;
    return cooked;
}

inline MXRefPtr<MXCompiledShaderPass_GL> Compile(MXCompiledShaderPass* cooked)
{
    return MXRefPtr<MXCompiledShaderPass_GL>(new MXCompiledShaderPass_GL(cooked));
}

// The texels of a colour target, top row first.
inline std::vector<tPixel> ReadPixels(const MXTexture& target)
{
    std::vector<tPixel> pixels(static_cast<size_t>(target.GetWidth()) * target.GetHeight());
    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, target.GetResource(), 0);
    glNamedFramebufferReadBuffer(framebuffer, GL_COLOR_ATTACHMENT0);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(target.GetWidth()), static_cast<GLsizei>(target.GetHeight()),
                 GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

inline tPixel PixelAt(const std::vector<tPixel>& pixels, uint32_t width, uint32_t x, uint32_t y)
{
    return pixels[static_cast<size_t>(y) * width + x];
}

// Runs the code with the fatal path turned into an exception; the text must be in what it raised.
template <typename Function> void ExpectFatal(Function function, const std::string& text)
{
    tGlobals* globals = MXGetErrorGlobals();
    const tGlobals saved = *globals;
    globals->m_bShowMessageBox = 0;
    globals->m_bRaiseException = 1;
    bool stopped = false;
    try
    {
        function();
    }
    catch (const MXFatalErrorException& e)
    {
        stopped = true;
        EXPECT_NE(std::string(e.GetText()).find(text), std::string::npos) << e.GetText();
    }
    *globals = saved;
    EXPECT_TRUE(stopped) << "expected the fatal error: " << text;
}

// One offscreen device for the suite; each test gets a fresh render interface on it.
class RenderInterfaceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        s_pDevice = MXGLDevice::Create(false, error).release();
        if (!s_pDevice)
            s_strError = error;
    }
    static void TearDownTestSuite()
    {
        delete s_pDevice;
        s_pDevice = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(s_pDevice, nullptr) << s_strError;
        ASSERT_TRUE(s_pDevice->MakeCurrent());
        m_pInterface = std::make_unique<MXRenderInterface_GL>(false);
    }
    void TearDown() override { m_pInterface.reset(); }

    // A colour target of the interface.
    std::unique_ptr<MXRenderBuffer> Target(uint32_t width, uint32_t height,
                                           tTextureFormat format = FORMAT_RGBA, const char* name = "target")
    {
        MXRenderTargetDesc desc;
        desc.m_strName = name;
        desc.m_ulWidth = width;
        desc.m_ulHeight = height;
        desc.m_eFormat = format;
        return std::unique_ptr<MXRenderBuffer>(
            static_cast<MXRenderBuffer*>(m_pInterface->CreateTexture(desc)));
    }

    std::unique_ptr<MXVertexBuffer> Quad(const std::array<tColorVertex, 4>& vertices,
                                         const char* name = "quad")
    {
        return std::unique_ptr<MXVertexBuffer>(static_cast<MXVertexBuffer*>(
            m_pInterface->CreateVertexBuffer(ColorVertexDeclaration(), 4, vertices.data(), true, name, 1)));
    }

    // Binds the pass and the buffer's streams and draws it as a strip of two triangles.
    void DrawQuad(MXCompiledShaderPass_GL* pass, MXVertexBuffer* quad)
    {
        m_pInterface->SetShaderPass(pass);
        m_pInterface->ResetVertexStreams();
        m_pInterface->SetVertexBufferStreams(0, quad, 0xFFFFFFFF, 0);
        m_pInterface->DrawPrimitive(MXRenderInterface::PRIMITIVE_TRIANGLE_STRIP, 0, 2);
    }

    void ClearColor(uint32_t flags, tPixel color) { m_pInterface->Clear(flags, color.data(), 1.0f, 0); }

    static inline MXGLDevice* s_pDevice = nullptr;
    static inline std::string s_strError;
    std::unique_ptr<MXRenderInterface_GL> m_pInterface;
};
} // namespace gl_test
