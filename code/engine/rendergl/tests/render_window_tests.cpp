// The window and device layer with the renderer process: output windows, their events, swap chains,
// display modes and cursors, on SDL's offscreen driver (and EGL where no window system is allowed).
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "Framework/MXTime.h"
#include "MessageSystem/MXMessageInterface.h"
#include "MessageSystem/MXMessageSystem.h"
#include "Reflection/MXReflectionInterface.h"
#include "RenderGL/MXGLDevice.h"
#include "RenderGL/MXRenderApp.h"
#include "RenderGL/MXRenderInterface_GL.h"
#include "RenderGL/MXRenderer_GL.h"
#include "RenderGLTestSupport.h"
#include "RenderInterfaceTestSupport.h"
#include "Rendering/MXRenderPipeline.h"
#include "Rendering/MXRendererProcess.h"
#include "ScopedEnv.h"
#include "TestLog.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace
{
struct tEventRecord
{
    uint32_t m_ulEvent;
    SDL_Window* m_pWindow;
};

class tEventRecorder : public MXFrameworkEventCallback
{
public:
    void OnFrameworkEvent(uint32_t eventIndex, void* argument) override
    {
        m_aEvents.push_back({eventIndex, argument ? *static_cast<SDL_Window**>(argument) : nullptr});
    }
    std::vector<tEventRecord> m_aEvents;
};

// A framework for the events, the GL plug-in initialised as start-up does, and a renderer process bound
// to it.
class RenderWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        if (!MXSharedMemoryPtr<MXMessageInterface>("MXMessageInterface", "CORE_FRAMEWORK").Get())
            MXMessageInterface::CreateMessageSystem();
        m_Context.m_pReflection = MXReflectionInterface::GetInstance();
        m_pFramework = MXFramework::Create(m_Context);
        for (uint32_t event : {0u, 1u, 2u})
            m_pFramework->AddEventListener(event, &m_Recorder);
    }
    void TearDown() override
    {
        m_pProcess.reset();
        m_pRenderer.reset();
        // Shutdown deletes the message system with the registrations made at static initialisation.
        auto& registry = MXMessageSystem::tStaticData::EnsureInstancePointer();
        auto* registrations = registry.Get();
        registry.Set(nullptr);
        m_pFramework->Shutdown();
        registry.Set(registrations);
        if (!MXSharedMemoryPtr<MXMessageInterface>("MXMessageInterface", "CORE_FRAMEWORK").Get())
            MXMessageInterface::CreateMessageSystem();
    }
    void StartRenderer(bool allowWindowSystem = true)
    {
        m_pRenderer = std::make_unique<MXRenderer_GL>(allowWindowSystem);
        m_pRenderer->Initialize(true);
        m_pProcess = std::make_unique<MXRendererProcess>();
        m_pProcess->SetProvider(m_pRenderer.get());
    }
    static void PushWindowEvent(SDL_Window* window, uint8_t kind, int32_t a = 0, int32_t b = 0)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(window);
        event.window.event = kind;
        event.window.data1 = a;
        event.window.data2 = b;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    MXPluginInitContext m_Context;
    MXFramework* m_pFramework = nullptr;
    tEventRecorder m_Recorder;
    std::unique_ptr<MXRenderer_GL> m_pRenderer;
    std::unique_ptr<MXRendererProcess> m_pProcess;
};

std::vector<uint8_t> ReadTexture(uint32_t texture, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> texels(width * height * 4);
    glGetTextureImage(texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(texels.size()),
                      texels.data());
    return texels;
}
// Hands the driver a draw into the framebuffer that keeps it busy far longer than a few presents take: a
// full-screen triangle whose every pixel loops `iterations` times.
void DrawSlowly(uint32_t framebuffer, uint32_t width, uint32_t height, int iterations)
{
    const char* vertex = R"(#version 450
out gl_PerVertex { vec4 gl_Position; };
void main() { gl_Position = vec4(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0, 0.0, 1.0); }
)";
    const char* fragment = R"(#version 450
layout(location = 0) uniform int iterations;
layout(location = 0) out vec4 colour;
void main()
{
    float v = gl_FragCoord.x * 0.001;
    for (int i = 0; i < iterations; ++i)
        v = fract(sin(v) * 43758.5453 + 0.25);
    colour = vec4(v, 1.0, 0.0, 1.0);
}
)";
    GLuint program = glCreateProgram();
    for (auto [stage, source] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}})
    {
        GLuint shader = glCreateShader(stage);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_TRUE);
    GLuint vertexArray = 0;
    glCreateVertexArrays(1, &vertexArray);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glUseProgram(program);
    glProgramUniform1i(program, 0, iterations);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteProgram(program);
}
} // namespace

TEST_F(RenderWindowTest, WindowEventsReachTheFrameworkAndTheRendererProcess)
{
    MXTestLogInterface log;
    StartRenderer();
    MXRenderWindow* window = m_pProcess->CreateRenderWindow(320, 240, 1, "Main", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The window belongs to a pipeline, as at start-up; no template is needed for its events.
    MXRenderPipeline* pipeline = m_pProcess->CreatePipeline("window_test_pipeline");
    pipeline->SetSwapChain(window, "SwapChain");
    pipeline->SetInitialized(true);
    ASSERT_NE(window->m_pWindow, nullptr);
    EXPECT_EQ(window->m_strName, "Main");
    EXPECT_TRUE(log.Contains(MX_LOG_INFO, "MXRenderApp - Using feature level 45056"));
    m_pProcess->Update();
    m_Recorder.m_aEvents.clear();

    // Another window's events are not ours: nothing is raised for them.
    SDL_Window* stranger = SDL_CreateWindow("", 0, 0, 8, 8, SDL_WINDOW_HIDDEN);
    ASSERT_NE(stranger, nullptr);
    PushWindowEvent(stranger, SDL_WINDOWEVENT_FOCUS_LOST);
    // Focus loss and gain: events 0 and 1 with the window's handle.
    PushWindowEvent(window->m_pWindow, SDL_WINDOWEVENT_FOCUS_LOST);
    // The events belong to the main thread: a pump from another thread takes nothing.
    std::thread([&] { m_pRenderer->PumpWindowMessages(window); }).join();
    EXPECT_TRUE(m_Recorder.m_aEvents.empty());
    m_pRenderer->PumpWindowMessages(window);
    ASSERT_EQ(m_Recorder.m_aEvents.size(), 1u);
    EXPECT_EQ(m_Recorder.m_aEvents[0].m_ulEvent, 0u);
    EXPECT_EQ(m_Recorder.m_aEvents[0].m_pWindow, window->m_pWindow);
    EXPECT_FALSE(m_pProcess->HasForeground());
    PushWindowEvent(window->m_pWindow, SDL_WINDOWEVENT_FOCUS_GAINED);
    m_pRenderer->PumpWindowMessages(window);
    ASSERT_EQ(m_Recorder.m_aEvents.size(), 2u);
    EXPECT_EQ(m_Recorder.m_aEvents[1].m_ulEvent, 1u);
    EXPECT_TRUE(m_pProcess->HasForeground());
    SDL_DestroyWindow(stranger);

    // A resize is recorded by the event and applied by the next update: a new back buffer of that size.
    const uint32_t before = window->m_uBackBufferTexture;
    EXPECT_EQ(window->m_ulBufferCount, 2u);
    PushWindowEvent(window->m_pWindow, SDL_WINDOWEVENT_SIZE_CHANGED, 640, 360);
    m_pRenderer->PumpWindowMessages(window);
    EXPECT_EQ(window->m_ulWidth, 320u); // recorded, not yet applied
    m_pProcess->Update();
    EXPECT_EQ(window->m_ulWidth, 640u);
    EXPECT_EQ(window->m_ulHeight, 360u);
    EXPECT_EQ(window->m_ulBufferCount, 1u);
    EXPECT_NE(window->m_uBackBufferTexture, 0u);
    GLint width = 0;
    GLint height = 0;
    glGetTextureLevelParameteriv(window->m_uBackBufferTexture, 0, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(window->m_uBackBufferTexture, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);
    (void)before;

    // Closing raises event 2; the process drops the window's pipeline, its last, and stops the frame loop.
    SDL_Window* handle = window->m_pWindow;
    m_Recorder.m_aEvents.clear();
    PushWindowEvent(handle, SDL_WINDOWEVENT_CLOSE);
    m_pProcess->Update();
    ASSERT_EQ(m_Recorder.m_aEvents.size(), 1u);
    EXPECT_EQ(m_Recorder.m_aEvents[0].m_ulEvent, 2u);
    EXPECT_EQ(m_Recorder.m_aEvents[0].m_pWindow, handle);
    std::vector<MXRenderPipeline*> pipelines;
    m_pProcess->GetPipelines(pipelines);
    EXPECT_TRUE(pipelines.empty());
    // The stop was requested: RunLoop returns before running a frame (the limit only guards the test).
    tTimeData& time = *MXTime::GetTimeData();
    time.m_fFixedDelta = 1.0f;
    const float total = time.m_fTotal;
    m_pFramework->SetFrameLimit(3);
    m_pFramework->RunLoop();
    EXPECT_EQ(time.m_fTotal, total);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "GL error"), 0);
}

TEST_F(RenderWindowTest, SwapChainsFollowTheirWindowMode)
{
    StartRenderer();
    MXGLDevice* device = m_pRenderer->GetApp()->GetDevice();
    ASSERT_TRUE(device->IsOffscreen());
    EXPECT_FALSE(m_pRenderer->CanRenderOnJobThread());
    EXPECT_FALSE(m_pRenderer->SupportsDriverCommandLists());

    uint32_t desktopWidth = 0;
    uint32_t desktopHeight = 0;
    m_pRenderer->GetDesktopSize(desktopWidth, desktopHeight);
    ASSERT_GT(desktopWidth, 0u);

    struct tCase
    {
        int32_t m_iMode;
        bool m_bDesktopSized;
        bool m_bBordered;
        bool m_bClipped;
    };
    const tCase cases[] = {{1, false, true, false},
                           {2, false, false, false},
                           {3, true, false, true},
                           {4, false, false, false},
                           {5, false, false, false}};
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_iMode);
        MXTestLogInterface log;
        MXRenderWindow* window =
            m_pRenderer->CreateRenderWindow(300, 200, 60, 1, c.m_iMode, "W", nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->m_pWindow, nullptr);
        EXPECT_EQ(window->m_ulWidth, c.m_bDesktopSized ? desktopWidth : 300u);
        EXPECT_EQ(window->m_ulHeight, c.m_bDesktopSized ? desktopHeight : 200u);
        EXPECT_EQ(window->m_ulBufferCount, 2u);
        EXPECT_EQ(window->m_bFullscreen, c.m_iMode == 0);
        EXPECT_EQ(window->m_bCursorClipped, c.m_bClipped);
        const bool borderless = (SDL_GetWindowFlags(window->m_pWindow) & SDL_WINDOW_BORDERLESS) != 0;
        if (c.m_iMode != 3)
        {
            EXPECT_EQ(!borderless, c.m_bBordered);
        }
        EXPECT_EQ(log.Count(MX_LOG_INFO, "needs a transparent window"), c.m_iMode >= 4 ? 1 : 0);

        // Offscreen, presenting draws nothing and still counts the frame.
        m_pRenderer->Present(window);
        EXPECT_EQ(window->m_uqPresents, 1u);

        // A mode change to captioned 200x100 leaves one buffer at the new size and releases the clipping.
        m_pRenderer->ResizeSwapchain(window, {200, 100, 60, 1, 0}, 1);
        EXPECT_EQ(window->m_ulWidth, 200u);
        EXPECT_EQ(window->m_ulBufferCount, 1u);
        EXPECT_FALSE(window->m_bCursorClipped);
        EXPECT_EQ(window->m_iMode, 1);
        m_pRenderer->DestroyRenderWindow(window);
    }
    m_pRenderer->DestroyRenderWindow(nullptr); // nothing for null
}

TEST_F(RenderWindowTest, WithoutWindowSystemTheSwapChainIsAnOffscreenTarget)
{
    StartRenderer(false);
    ASSERT_EQ(m_pRenderer->GetApp()->GetDevice()->GetBackend(), MXGLDevice::eBackend::EGL);
    MXRenderWindow* window = m_pProcess->CreateRenderWindow(64, 48, 1, "Offscreen", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->m_pWindow, nullptr);
    ASSERT_NE(window->m_uBackBufferTexture, 0u);

    // The back buffer is a target like any other: drawn into, it reads back; presenting leaves it alone.
    const float colour[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    glClearNamedFramebufferfv(window->m_uBackBufferFramebuffer, GL_COLOR, 0, colour);
    for (int frame = 0; frame < 3; ++frame)
        m_pRenderer->Present(window);
    EXPECT_EQ(window->m_uqPresents, 3u);
    const std::vector<uint8_t> texels = ReadTexture(window->m_uBackBufferTexture, 64, 48);
    EXPECT_EQ(texels[0], 0);
    EXPECT_EQ(texels[1], 255);
    EXPECT_EQ(texels[(47 * 64 + 63) * 4 + 1], 255);
    m_pRenderer->DestroyRenderWindow(window);
}

// A software driver draws behind the program; a present lets at most one frame wait behind the one being
// drawn, so what a frame handed in is finished once the next frame is presented, and the driver's queue
// (and the memory it keeps for it) stays that short on a busy machine.
TEST_F(RenderWindowTest, APresentWaitsUntilTheFrameBeforeItIsDrawn)
{
    StartRenderer(false);
    m_pRenderer->SetPacedPresents(false);
    MXRenderWindow* window = m_pProcess->CreateRenderWindow(1024, 1024, 1, "Offscreen", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    for (int frame = 0; frame < 4; ++frame)
    {
        SCOPED_TRACE(frame);
        const float colour[4] = {0.25f * static_cast<float>(frame), 1.0f, 0.0f, 1.0f};
        glClearNamedFramebufferfv(window->m_uBackBufferFramebuffer, GL_COLOR, 0, colour);
        GLsync handedIn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        m_pRenderer->Present(window);
        m_pRenderer->Present(window);
        EXPECT_EQ(glClientWaitSync(handedIn, 0, 0), static_cast<GLenum>(GL_ALREADY_SIGNALED))
            << "the frame before the last present is finished";
        glDeleteSync(handedIn);
    }
    m_pRenderer->DestroyRenderWindow(window);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A present never waits for the driver without a bound: one that finds the frame before it unfinished
// after the bound is skipped and said once with what it waited for, the next present that finds it done
// presents again, and a driver that leaves a frame unfinished past the stall bound stops the program with
// the reason.
TEST_F(RenderWindowTest, APresentWhoseFrameBeforeIsLateIsSkippedAndSaidOnce)
{
    StartRenderer(false);
    m_pRenderer->SetPacedPresents(false);
    MXRenderWindow* window = m_pProcess->CreateRenderWindow(1024, 1024, 1, "Late", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    m_pRenderer->Present(window);
    MXTestLogInterface log;
    // No wait at all: the slow frame is still drawing at the presents right after its own.
    m_pRenderer->SetPresentBounds(0, 3'600'000'000'000ull);
    DrawSlowly(window->m_uBackBufferFramebuffer, 1024, 1024, 1000);
    m_pRenderer->Present(window); // the slow frame's own present: the frame before it is done
    EXPECT_EQ(window->m_uqSkippedPresents, 0u);
    for (int present = 0; present < 3; ++present)
        m_pRenderer->Present(window);
    EXPECT_EQ(window->m_uqSkippedPresents, 3u);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "Present 3 of window 'Late' skipped: the GL driver has not finished "
                                        "present 2 (the frame fence of the device context) within 0 ms"),
              1);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "skipped"), 1) << "said once, not at every skipped present";

    m_pRenderer->SetPresentBounds(0, 0);
    gl_test::ExpectFatal([&] { m_pRenderer->Present(window); },
                         "The GL driver has not finished present 2 of window 'Late'");

    // With a bound that fits the frame the present waits for it and presents again.
    m_pRenderer->SetPresentBounds(600'000'000'000ull, 3'600'000'000'000ull);
    m_pRenderer->Present(window);
    EXPECT_EQ(window->m_uqSkippedPresents, 3u);
    EXPECT_TRUE(log.Contains(MX_LOG_INFO, "Present 2 of window 'Late' finished after"));
    m_pRenderer->Present(window);
    EXPECT_EQ(window->m_uqSkippedPresents, 3u);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "skipped"), 1);
    m_pRenderer->DestroyRenderWindow(window);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Offscreen, the frame loop runs at the swap chain's rate, as a window's runs at its display's.
TEST_F(RenderWindowTest, AnOffscreenPresentWaitsForTheSwapChainsRate)
{
    tScopedEnv paced("KELVARAN_UNPACED", nullptr);
    StartRenderer(false);
    ASSERT_TRUE(m_pRenderer->GetPacedPresents());
    MXRenderWindow* window = m_pRenderer->CreateRenderWindow(64, 48, 30, 1, 1, "Offscreen", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // After the first, each present waits for the next refresh of the 30 Hz swap chain.
    constexpr int kPresents = 4;
    const auto start = std::chrono::steady_clock::now();
    for (int present = 0; present < kPresents; ++present)
        m_pRenderer->Present(window);
    EXPECT_GE(std::chrono::steady_clock::now() - start,
              std::chrono::microseconds((kPresents - 1) * 1'000'000 / 30));
    EXPECT_EQ(window->m_uqPresents, static_cast<uint64_t>(kPresents));
    m_pRenderer->DestroyRenderWindow(window);
}

TEST_F(RenderWindowTest, PresentsArePacedUnlessKelvaranUnpacedIsOne)
{
    const std::pair<const char*, bool> cases[] = {{nullptr, true}, {"1", false}, {"0", true}, {"", true}};
    for (const auto& [value, expected] : cases)
    {
        SCOPED_TRACE(value ? value : "(unset)");
        tScopedEnv unpaced("KELVARAN_UNPACED", value);
        m_pProcess.reset();
        m_pRenderer.reset();
        StartRenderer(false);
        EXPECT_EQ(m_pRenderer->GetPacedPresents(), expected);
    }
    // Unpaced, presents leave the pacing clock alone.
    m_pRenderer->SetPacedPresents(false);
    MXRenderWindow* window = m_pProcess->CreateRenderWindow(64, 48, 1, "Offscreen", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    for (int present = 0; present < 3; ++present)
        m_pRenderer->Present(window);
    EXPECT_EQ(window->m_uqPresents, 3u);
    EXPECT_EQ(window->m_uqLastPresentNs, 0u);
    m_pRenderer->DestroyRenderWindow(window);
}

// The renderer deletes the old back buffer's texture on a resize, also while a holder keeps its wrapper;
// a framebuffer still holding the texture would keep its storage.
TEST_F(RenderWindowTest, AResizedBackBufferIsHeldByNoFramebufferOfTheInterface)
{
    StartRenderer(false);
    auto* renderInterface = static_cast<MXRenderInterface_GL*>(m_pRenderer->GetRenderInterface());
    MXRenderWindow* window = m_pProcess->CreateRenderWindow(64, 48, 1, "Offscreen", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    MXRenderBuffer* old = window->m_pBackBuffer;
    old->AddRef();
    renderInterface->SetRenderTarget(0, old, true);
    const GLuint framebuffer = renderInterface->GetCurrentFramebuffer();
    ASSERT_NE(framebuffer, 0u);
    renderInterface->ResetRenderTargets();

    m_pRenderer->ResizeBuffers(window, 32, 24, false);
    renderInterface->SetRenderTarget(0, window->m_pBackBuffer, true);
    if (glIsFramebuffer(framebuffer))
    {
        GLint type = GL_NONE;
        glGetNamedFramebufferAttachmentParameteriv(framebuffer, GL_COLOR_ATTACHMENT0,
                                                   GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        EXPECT_EQ(type, GL_NONE);
    }
    renderInterface->ResetRenderTargets();
    old->Release();
    m_pRenderer->DestroyRenderWindow(window);
}

TEST(DisplayModes, SortedAscendingThenEqualSizesWithEqualWholeRatesCollapse)
{
    struct tCase
    {
        const char* m_szName;
        std::vector<MXDisplayMode> m_aSource;
        std::vector<std::vector<uint32_t>> m_aExpected; // width, height, numerator, denominator
    };
    const tCase cases[] = {
        {"59.94 and 60 are both 60",
         {{1920, 1080, 60, 1, 0}, {1920, 1080, 59940, 1000, 0}},
         {{1920, 1080, 59940, 1000}}},
        {"59 and 60 differ",
         {{1920, 1080, 60, 1, 0}, {1920, 1080, 59, 1, 0}},
         {{1920, 1080, 59, 1}, {1920, 1080, 60, 1}}},
        // SDL lists the largest first.
        {"largest first is reversed",
         {{1920, 1080, 60, 1, 0}, {1280, 720, 60, 1, 0}, {800, 600, 75, 1, 0}, {800, 600, 60, 1, 0}},
         {{800, 600, 60, 1}, {800, 600, 75, 1}, {1280, 720, 60, 1}, {1920, 1080, 60, 1}}},
        {"equal rate of another size is kept",
         {{1280, 720, 60, 1, 0}, {1280, 800, 60, 1, 0}},
         {{1280, 720, 60, 1}, {1280, 800, 60, 1}}},
        {"nothing", {}, {}},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        std::vector<MXDisplayMode> modes = {{1, 1, 1, 1, 0}}; // appended to, never cleared
        MXRenderer_GL::AppendDisplayModes(c.m_aSource, modes);
        ASSERT_EQ(modes.size(), c.m_aExpected.size() + 1);
        for (size_t i = 0; i < c.m_aExpected.size(); ++i)
        {
            const MXDisplayMode& m = modes[i + 1];
            EXPECT_EQ((std::vector<uint32_t>{m.m_ulWidth, m.m_ulHeight, m.m_ulRefreshNumerator,
                                             m.m_ulRefreshDenominator}),
                      c.m_aExpected[i]);
            EXPECT_EQ(m.m_ulReserved, 0u);
        }
    }
}

TEST_F(RenderWindowTest, CursorNamesArePlainFileNamesAndAMissingFileShowsTheArrow)
{
    const struct
    {
        const char* m_szName;
        bool m_bPlain;
    } names[] = {{"hand", true},    {"busy cursor.v2", true},
                 {"", false},       {nullptr, false},
                 {"..", false},     {".", false},
                 {"..\\x", false},  {"sub/hand", false},
                 {"c:hand", false}, {"/etc/passwd", false},
                 {"a\tb", false}};
    for (const auto& n : names)
        EXPECT_EQ(MXRenderer_GL::IsPlainCursorName(n.m_szName), n.m_bPlain)
            << (n.m_szName ? n.m_szName : "null");

    // SDL's offscreen driver makes no cursors, so the arrow itself is null here: the test sees the path
    // rule and the cache.
    StartRenderer();
    MXTestLogInterface log;
    m_pRenderer->SetCursor(nullptr, nullptr);
    SDL_Cursor* arrow = m_pRenderer->FindCachedCursor("");
    EXPECT_EQ(MXRenderApp::GetCurrentCursor(), arrow);

    // Leaving the data folder is refused with a warning, every time; the arrow shows.
    for (int attempt = 0; attempt < 2; ++attempt)
        m_pRenderer->SetCursor(nullptr, "..\\..\\secret");
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "is not a plain file name"), 2);
    EXPECT_EQ(MXRenderApp::GetCurrentCursor(), arrow);
    // A missing file caches nothing, so the next call tries again.
    m_pRenderer->SetCursor(nullptr, "missing");
    EXPECT_EQ(m_pRenderer->FindCachedCursor("missing"), nullptr);
    EXPECT_EQ(MXRenderApp::GetCurrentCursor(), arrow);
}

namespace
{
[[maybe_unused]] ::testing::Environment* const g_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new rendergl_test::tSDLEnvironment);
}
