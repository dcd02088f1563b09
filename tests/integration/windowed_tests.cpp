// The program's start-up with a display: it opens its window and presents every frame, paced by the
// display. Runs only where CTest starts it under Xvfb (KELVARAN_TEST_WINDOWED=1, SDL's x11 driver).
#include "Framework/MXFrameworkImpl.h"
#include "Framework/MXPluginInitContext.h"
#include "MXBootstrap.h"
#include "MessageSystem/MXMessageInterface.h"
#include "Reflection/MXReflectionInterface.h"
#include "RenderGL/MXGLDevice.h"
#include "RenderGL/MXRenderApp.h"
#include "RenderGL/MXRenderer_GL.h"
#include "Rendering/MXRendererProcess.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace
{
double Seconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
} // namespace

TEST(WindowedProgram, OpensItsWindowAndPresentsEachFrameAtTheDisplayRate)
{
    const char* windowed = std::getenv("KELVARAN_TEST_WINDOWED");
    if (!windowed || std::strcmp(windowed, "1") != 0)
        GTEST_SKIP() << "runs under Xvfb only (see tests/integration/CMakeLists.txt)";

    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    MXPluginInitContext context;
    context.m_pReflection = MXReflectionInterface::GetInstance();
    MXMessageInterface::CreateMessageSystem();
    // Lives until the process ends, as in the program.
    static MXRenderer_GL* const renderer = CreateRenderer(context);
    MXFrameworkImpl* framework = CreateFramework(context);
    MXRendererProcess* process = MXRendererProcess::GetInstance();
    ASSERT_NE(process, nullptr);
    // Without a resource system nothing binds the plug-in to "ogl": hand it over as the binding would.
    process->SetProvider(renderer);

    MXGLDevice* device = renderer->GetApp()->GetDevice();
    ASSERT_EQ(device->GetBackend(), MXGLDevice::eBackend::SDL);
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    EXPECT_FALSE(device->IsOffscreen());

    // A first frame opens the window; then an idle frame loop of a known length.
    framework->SetFrameLimit(1);
    framework->RunLoop();
    ASSERT_EQ(process->GetWindows().size(), 1u);
    MXRenderWindow* window = process->GetWindows()[0];
    ASSERT_NE(window->m_pWindow, nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(window->m_pWindow) & SDL_WINDOW_SHOWN);
    EXPECT_EQ(window->m_ulWidth, MXRendererProcess::kDefaultWidth);
    EXPECT_EQ(window->m_ulHeight, MXRendererProcess::kDefaultHeight);

    constexpr uint64_t kFrames = 120;
    const uint64_t presentsBefore = window->m_uqPresents;
    const double wallStart = Seconds(CLOCK_MONOTONIC);
    const double cpuStart = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    framework->SetFrameLimit(kFrames);
    framework->RunLoop();
    const double wall = Seconds(CLOCK_MONOTONIC) - wallStart;
    const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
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

    framework->Shutdown();
}
