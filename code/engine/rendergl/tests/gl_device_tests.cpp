// The GL context layer: both back ends give a GL 4.5 core context that renders into a framebuffer
// texture with D3D's conventions, and a loader thread's upload is complete for the device context after
// its fence.
#include "RenderGL/MXGLDevice.h"
#include "RenderGLTestSupport.h"
#include "TestLog.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace
{
struct tTarget
{
    GLuint m_uTexture = 0;
    GLuint m_uFramebuffer = 0;
    tTarget(int32_t width, int32_t height)
    {
        glCreateTextures(GL_TEXTURE_2D, 1, &m_uTexture);
        glTextureStorage2D(m_uTexture, 1, GL_RGBA8, width, height);
        glCreateFramebuffers(1, &m_uFramebuffer);
        glNamedFramebufferTexture(m_uFramebuffer, GL_COLOR_ATTACHMENT0, m_uTexture, 0);
    }
    ~tTarget()
    {
        glDeleteFramebuffers(1, &m_uFramebuffer);
        glDeleteTextures(1, &m_uTexture);
    }
};

std::array<uint8_t, 4> ReadPixel(GLuint framebuffer, int32_t x, int32_t y)
{
    std::array<uint8_t, 4> pixel{};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return pixel;
}

class GLDeviceTest : public ::testing::TestWithParam<bool>
{
};
} // namespace

TEST_P(GLDeviceTest, MakesCoreContextThatClearsAndReadsBack)
{
    MXTestLogInterface log;
    std::string error;
    std::unique_ptr<MXGLDevice> device = MXGLDevice::Create(GetParam(), error);
    ASSERT_TRUE(device) << error;
    EXPECT_EQ(MXGLDevice::GetInstance(), device.get());
    EXPECT_GE(device->GetVersion(), 45u);
    EXPECT_EQ(device->GetBackend(), GetParam() ? MXGLDevice::eBackend::SDL : MXGLDevice::eBackend::EGL);
    EXPECT_TRUE(device->IsOffscreen()); // tests run without a display

    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    GLint origin = 0;
    GLint depth = 0;
    glGetIntegerv(GL_CLIP_ORIGIN, &origin);
    glGetIntegerv(GL_CLIP_DEPTH_MODE, &depth);
    EXPECT_EQ(origin, GL_UPPER_LEFT);
    EXPECT_EQ(depth, GL_ZERO_TO_ONE);

    {
        tTarget target(64, 32);
        const float colour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
        glClearNamedFramebufferfv(target.m_uFramebuffer, GL_COLOR, 0, colour);
        // A scissored clear of a corner shows clears reach exactly what they should.
        const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.m_uFramebuffer);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 4, 4);
        glClearBufferfv(GL_COLOR, 0, blue);
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);

        EXPECT_EQ(ReadPixel(target.m_uFramebuffer, 63, 31), (std::array<uint8_t, 4>{255, 128, 0, 255}));
        EXPECT_EQ(ReadPixel(target.m_uFramebuffer, 2, 2), (std::array<uint8_t, 4>{0, 0, 255, 255}));
        EXPECT_EQ(ReadPixel(target.m_uFramebuffer, 5, 5), (std::array<uint8_t, 4>{255, 128, 0, 255}));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "GL error"), 0);

    // One device per process at a time.
    std::string second;
    EXPECT_FALSE(MXGLDevice::Create(GetParam(), second));
    EXPECT_FALSE(second.empty());
    device.reset();
    EXPECT_EQ(MXGLDevice::GetInstance(), nullptr);
}

TEST_P(GLDeviceTest, LoaderThreadUploadIsCompleteForTheDeviceAfterItsFence)
{
    std::string error;
    std::unique_ptr<MXGLDevice> device = MXGLDevice::Create(GetParam(), error);
    ASSERT_TRUE(device) << error;

    constexpr int32_t kSize = 256;
    std::vector<uint32_t> texels(kSize * kSize);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint32_t>(i * 2654435761u) | 0xFF000000u;

    device->CreateLoaderContexts();
    device->CreateLoaderContexts(); // once only
    GLuint texture = 0;
    bool fenced = false;
    bool current = false;
    std::thread loader(
        [&]
        {
            MXGLLoaderContextScope scope;
            current = scope.IsCurrent();
            if (!current)
                return;
            glCreateTextures(GL_TEXTURE_2D, 1, &texture);
            glTextureStorage2D(texture, 1, GL_RGBA8, kSize, kSize);
            glTextureSubImage2D(texture, 0, 0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
            fenced = MXGLDevice::FenceAndWait();
        });
    loader.join();
    ASSERT_TRUE(current);
    ASSERT_TRUE(fenced);
    ASSERT_NE(texture, 0u);

    // The device context reads the shared object in full.
    std::vector<uint32_t> back(texels.size(), 0);
    glGetTextureImage(texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(back.size() * 4),
                      back.data());
    EXPECT_EQ(back, texels);
    glDeleteTextures(1, &texture);

    // Every loader context is handed out once at a time; the rest of the threads are refused, not blocked.
    MXTestLogInterface log;
    std::vector<std::thread> threads;
    std::atomic<int> bound{0};
    std::atomic<int> waiting{0};
    std::atomic<bool> release{false};
    for (uint32_t i = 0; i < MXGLDevice::kLoaderContexts + 1; ++i)
        threads.emplace_back(
            [&]
            {
                MXGLLoaderContextScope scope;
                if (scope.IsCurrent())
                    ++bound;
                ++waiting;
                while (!release.load())
                    std::this_thread::yield();
            });
    while (waiting.load() < static_cast<int>(threads.size()))
        std::this_thread::yield();
    release = true;
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(bound.load(), static_cast<int>(MXGLDevice::kLoaderContexts));
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "No GL loader context free"), 1);
}

// A driver context each is start-up time the first frame does not need: the loader contexts come with the
// second frame, and a loader asking before then is refused quietly (its caller uses the device's thread).
TEST_P(GLDeviceTest, LoaderContextsComeWithTheSecondFrame)
{
    std::string error;
    std::unique_ptr<MXGLDevice> device = MXGLDevice::Create(GetParam(), error);
    ASSERT_TRUE(device) << error;
    device->SetLoaderContextsWithFrames(true);
    MXTestLogInterface log;
    const auto loaderIsCurrent = []
    {
        bool current = false;
        std::thread([&] { current = MXGLLoaderContextScope().IsCurrent(); }).join();
        return current;
    };
    EXPECT_FALSE(device->HasLoaderContexts());
    EXPECT_FALSE(loaderIsCurrent());
    device->BeginFrame();
    EXPECT_FALSE(loaderIsCurrent());
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "No GL loader context free"), 0);
    device->BeginFrame();
    EXPECT_TRUE(device->HasLoaderContexts());
    EXPECT_TRUE(loaderIsCurrent());
    // Made beside the device context, which stays current on this thread.
    EXPECT_TRUE(device->HasCurrentContext());
    GLint framebuffer = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// On Mesa's software rasteriser no frame makes loader contexts: a loader is refused quietly and its caller
// binds on the device's thread, so no second context draws or uploads beside the frames.
TEST_P(GLDeviceTest, TheSoftwareRasteriserGetsNoLoaderContextsWithTheFrames)
{
    std::string error;
    std::unique_ptr<MXGLDevice> device = MXGLDevice::Create(GetParam(), error);
    ASSERT_TRUE(device) << error;
    if (!device->IsSoftwareRasteriser())
        GTEST_SKIP() << "drawn by " << device->GetRendererName();
    MXTestLogInterface log;
    EXPECT_FALSE(device->MakesLoaderContextsWithFrames());
    for (int frame = 0; frame < 3; ++frame)
        device->BeginFrame();
    EXPECT_FALSE(device->HasLoaderContexts());
    bool current = true;
    std::thread([&] { current = MXGLLoaderContextScope().IsCurrent(); }).join();
    EXPECT_FALSE(current);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "No GL loader context free"), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, GLDeviceTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "SDL" : "EGL"; });
