// The program's entry: builds the engine, activates the framework instance "Kelvaran", brings the data in,
// pushes the start state and runs the frame loop until SIGINT or SIGTERM (or, for bounded runs,
// KELVARAN_FRAME_LIMIT frames), writes the reach report KELVARAN_REACH_REPORT asks for, then exits with 0 (1
// when a screenshot asked for was not written).
#include "Audio/MXOpenALLibraryWrapper.h"
#include "Foundation/MXError.h"
#include "Foundation/MXPageBlock.h"
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "MXBootstrap.h"
#include "MXLanPlay.h"
#include "MXReachReport.h"
#include "MXScreenshot.h"
#include "MessageSystem/MXMessageInterface.h"
#include "PlatformSDL/MXFatalErrorBox_SDL.h"
#include "PlatformSDL/MXInputProviders_SDL.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
std::atomic<MXFramework*> g_pFramework{nullptr};
volatile std::sig_atomic_t g_bStopRequested = 0;

void OnStopSignal(int)
{
    g_bStopRequested = 1;
    if (MXFramework* framework = g_pFramework.load())
        framework->RequestStop();
}

// glibc's first growth of the heap, made before it knows where the heap ends, leaves its start off the huge
// page boundary: the first 3 MiB of the heap, which start-up fills, would go on small pages, each first
// touch a fault of its own. The break moved to the next boundary before anything allocates (the bytes
// skipped are never touched) puts the whole heap on huge pages where the launcher asked for them.
void AlignHeapStart(int, char**, char**)
{
    constexpr uintptr_t kHugePage = MXPageBlock::kHugePageBytes;
    const auto start = reinterpret_cast<uintptr_t>(sbrk(0));
    if (start != uintptr_t(-1) && start % kHugePage != 0)
        sbrk(static_cast<intptr_t>(kHugePage - start % kHugePage));
}
// Before the libraries' own initialisers, the first to allocate.
using tPreinit = void (*)(int, char**, char**);
[[gnu::section(".preinit_array"), gnu::used]] tPreinit s_pAlignHeapStart = &AlignHeapStart;

// Before every other static initialiser of the program (they take a while: type registrations, the
// drivers), so a stop request at any time after loading is honoured at the first frame. An inherited
// "ignore" on SIGINT (a background job) stays: that shell meant Ctrl+C for someone else.
__attribute__((constructor(101))) void InstallStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction inherited = {};
    if (sigaction(SIGINT, nullptr, &inherited) != 0 || inherited.sa_handler != SIG_IGN)
        sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// 0: no limit.
uint64_t ReadFrameLimit()
{
    const char* text = std::getenv("KELVARAN_FRAME_LIMIT");
    if (!text || !*text)
        return 0; // set but empty: as unset
    uint64_t frames = 0;
    if (!MXParseFrameLimit(text, frames))
        MXFatal("KELVARAN_FRAME_LIMIT must be a number of frames, not '%s'", text);
    return frames;
}
} // namespace

int main(int argc, char** argv)
{
    MXSetFatalErrorOutput(stderr);
    MXInstallFatalErrorBox_SDL();
    MXInstallDefaultLogInterface();
    static MXStandardErrorLogListener s_Listener;
    MXGetLogContainer()->m_apInterfaces.front()->AddListener(&s_Listener);
    const uint64_t frameLimit = ReadFrameLimit();

    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    MXPluginInitContext context;
    context.m_pReflection = MXReflectionInterface::GetInstance();
    MXResourceSystem_Impl* resources = CreateResourceSystem(context, false);
    context.AssertValid();
    MXMessageInterface::CreateMessageSystem();
    // Before the input process: its providers announce the devices to the platform services. Kept for the
    // program's life.
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    MXPlatformServiceLan* services = CreatePlatformServices(commandLine.c_str());
    MXInstallInputProviders_SDL();
    // The render API's data types and bindings, then the bootstrap's last registrations (after the
    // services the code libraries' types may use): with them every type is known, and the raw data loads
    // on its own thread while this one makes the device the renderer process draws with (the window comes
    // with the pipeline). The framework waits for that thread: its processes may use the resource system.
    RegisterRenderApiPlugin(*resources, context);
    RegisterRenderer(context);
    RegisterCodeLibraries(context);
    StartInitializeResources(resources);
    // The sound back ends are probed on a thread of their own while the driver loads; the audio process
    // takes the device found.
    MXOpenALLibraryWrapper::OpenDeviceAhead();
    CreateRenderDevice();
    WaitForResourceThread(resources);
    MXFramework* framework = CreateFramework(context);
    // The rest of the data (its shaders bind to the renderer process's shader system), the game session
    // with the player's profile and settings, and the window (or the offscreen target) the pipeline draws
    // into with those settings.
    MXRenderPipeline* pipeline = InitializeGame(resources, framework);

    g_pFramework.store(framework);
    if (g_bStopRequested)
        framework->RequestStop();
    framework->SetFrameLimit(frameLimit);
    // What start-up printed is visible before the first frame.
    std::fflush(stdout);
    MXStartLanPlay(services);
    StartGame(resources, framework);
    // The last frame drawn, as the window showed it (with KELVARAN_FRAME_LIMIT, the frame of that number).
    int exitCode = 0;
    const char* screenshot = std::getenv("KELVARAN_SCREENSHOT");
    if (screenshot && *screenshot)
    {
        std::string error;
        if (MXWriteScreenshot(pipeline, screenshot, error))
            std::printf("Screenshot written to %s\n", screenshot);
        else
        {
            std::fprintf(stderr, "The screenshot was not written: %s\n", error.c_str());
            exitCode = 1;
        }
    }
    MXStopLanPlay(services);
    // After the lobby is left (its last datagrams count), before anything is torn down.
    MXWriteReachReportIfAsked();

    g_pFramework.store(nullptr);
    framework->Shutdown();
    delete resources;
    return exitCode;
}
