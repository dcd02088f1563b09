// The program's start-up with a display: it opens its window, presents every frame, paced by the display,
// and closing the window ends the frame loop. Runs only where CTest starts it under Xvfb
// (KELVARAN_TEST_WINDOWED=1, SDL's x11 driver).
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "Interface/MXInterfaceProcess.h"
#include "MXBootstrap.h"
#include "MessageSystem/MXMessageInterface.h"
#include "Movie/MXMovie.h"
#include "Reflection/MXReflectionInterface.h"
#include "RenderGL/MXGLDevice.h"
#include "RenderGL/MXRenderApp.h"
#include "RenderGL/MXRenderer_GL.h"
#include "Rendering/MXRenderPipeline.h"
#include "Rendering/MXRendererProcess.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "SampleChecks.h"
#include "SampleEngine.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "StandInPipeline.h"
#include "TestLog.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <unistd.h>

namespace
{
double WindowedSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
} // namespace

TEST(WindowedProgram, OpensItsWindowPresentsEachFrameAtTheDisplayRateAndEndsWhenItCloses)
{
    const char* windowed = std::getenv("KELVARAN_TEST_WINDOWED");
    if (!windowed || std::strcmp(windowed, "1") != 0)
        GTEST_SKIP() << "runs under Xvfb only (see tests/integration/CMakeLists.txt)";

    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    MXPluginInitContext context;
    context.m_pReflection = MXReflectionInterface::GetInstance();
    MXResourceSystem_Impl* resources = CreateResourceSystem(context);
    MXMessageInterface::CreateMessageSystem();
    MXRenderer_GL* renderer = CreateRenderer(context);
    MXFramework* framework = CreateFramework(context);
    InitializeResources(resources);
    std::unique_ptr<MXProjectData_Core_RenderPipeline> standIn;
    if (!MXProjectData_Core_RenderPipeline::FindByName("deferred_pipeline"))
        standIn = MakeStandInPipeline();
    MXRenderPipeline* pipeline = InitializeRendering();
    ASSERT_NE(pipeline, nullptr);

    MXGLDevice* device = renderer->GetApp()->GetDevice();
    ASSERT_EQ(device->GetBackend(), MXGLDevice::eBackend::SDL);
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    EXPECT_FALSE(device->IsOffscreen());
    MXRenderWindow* window = pipeline->GetSwapChain();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->m_pWindow, nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(window->m_pWindow) & SDL_WINDOW_SHOWN);
    EXPECT_STREQ(SDL_GetWindowTitle(window->m_pWindow), "Kelvaran");
    EXPECT_EQ(window->m_ulWidth, 1280u);
    EXPECT_EQ(window->m_ulHeight, 720u);

    // An idle frame loop of a known length.
    framework->SetFrameLimit(1);
    framework->RunLoop();
    constexpr uint64_t kFrames = 120;
    const uint64_t presentsBefore = window->m_uqPresents;
    const double wallStart = WindowedSeconds(CLOCK_MONOTONIC);
    const double cpuStart = WindowedSeconds(CLOCK_PROCESS_CPUTIME_ID);
    framework->SetFrameLimit(kFrames);
    framework->RunLoop();
    const double wall = WindowedSeconds(CLOCK_MONOTONIC) - wallStart;
    const double cpu = WindowedSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    EXPECT_EQ(window->m_uqPresents - presentsBefore, kFrames);

    SDL_DisplayMode mode{};
    SDL_GetWindowDisplayMode(window->m_pWindow, &mode);
    // A figure for the report, not a check: a busy loop would show frames far above the display's rate
    // and a CPU share near one core per thread.
    std::printf(
        "windowed idle loop: %llu frames in %.3f s = %.1f frames/s (display %d Hz); process CPU %.3f s "
        "= %.1f %% of one core\n",
        static_cast<unsigned long long>(kFrames), wall, static_cast<double>(kFrames) / wall,
        mode.refresh_rate, cpu, 100.0 * cpu / wall);
    RecordProperty("frames_per_second", std::to_string(static_cast<double>(kFrames) / wall));
    RecordProperty("cpu_share_of_one_core", std::to_string(cpu / wall));

    // Closing the last window ends the loop (the program then returns 0 from main); the frame limit only
    // guards the test.
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = SDL_GetWindowID(window->m_pWindow);
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&close), 1) << SDL_GetError();
    framework->SetFrameLimit(1000);
    framework->RunLoop();
    std::vector<MXRenderPipeline*> pipelines;
    MXRendererProcess::GetInstance()->GetPipelines(pipelines);
    EXPECT_TRUE(pipelines.empty());
    EXPECT_LT(MXRendererProcess::GetInstance()->GetFrameCount(), kFrames + 1 + 10);

    framework->Shutdown();
    standIn.reset();
    delete resources;
}

// The whole game in its window at the display's rate: a click whose press and release both fall between
// two frames (as SDL delivers a quick click on a slow frame) still presses the sample panel's button.
TEST(WindowedGame, AQuickClickOnThePanelsButtonReachesTheGame)
{
    const char* windowed = std::getenv("KELVARAN_TEST_WINDOWED");
    if (!windowed || std::strcmp(windowed, "1") != 0)
        GTEST_SKIP() << "runs under Xvfb only (see tests/integration/CMakeLists.txt)";
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScratchFolder userData;
    tScopedEnv xdg("XDG_DATA_HOME", userData.Path().string());
    MXTestLog log;
    tSampleEngine engine = BootSampleEngine(true, true);
    ASSERT_NE(engine.m_pPipeline, nullptr);
    engine.m_pFramework->SetFrameLimit(10);
    StartGame(engine.m_pResources, engine.m_pFramework);

    MXRenderWindow* window = engine.m_pPipeline->GetSwapChain();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->m_pWindow, nullptr);
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    EXPECT_STREQ(SDL_GetWindowTitle(window->m_pWindow), "Kelvaran");
    MXInterfaceProcess* interface = MXInterfaceProcess::GetInstance();
    ASSERT_NE(interface, nullptr);
    ASSERT_NE(SamplePanel(interface), nullptr);
    MXMovie* movie = SamplePanel(interface)->FindMovie();
    ASSERT_NE(movie, nullptr);
    tMovieDisplayInfo panel;
    movie->GetDisplayInfo("panel", panel);
    // The button's middle, stage (panel + 150 + 60, panel + 130 + 24) of 1280x720, shown whole and centred.
    const float scale = std::min(float(window->m_ulWidth) / 1280.0f, float(window->m_ulHeight) / 720.0f);
    const int32_t x =
        int32_t((float(window->m_ulWidth) - 1280.0f * scale) / 2.0f + float(panel.m_dX + 210.0) * scale);
    const int32_t y =
        int32_t((float(window->m_ulHeight) - 720.0f * scale) / 2.0f + float(panel.m_dY + 154.0) * scale);

    const uint32_t id = SDL_GetWindowID(window->m_pWindow);
    auto push = [](SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); };
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.windowID = id;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(focus);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = id;
    motion.motion.x = x;
    motion.motion.y = y;
    push(motion);
    engine.m_pFramework->SetFrameLimit(4);
    engine.m_pFramework->RunLoop();
    EXPECT_FALSE(log.Contains("Interface callback buttonPushed ok")) << "a pointer on the button is no click";

    for (const bool down : {true, false})
    {
        SDL_Event button{};
        button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        button.button.windowID = id;
        button.button.button = SDL_BUTTON_LEFT;
        button.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        button.button.clicks = 1;
        button.button.x = x;
        button.button.y = y;
        push(button);
    }
    engine.m_pFramework->SetFrameLimit(4);
    engine.m_pFramework->RunLoop();
    EXPECT_TRUE(log.Contains("Interface callback buttonPushed ok"));
    ShutdownWithPads(engine);
    delete engine.m_pResources;
}
