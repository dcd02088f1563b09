// Main-thread cost of input per frame: the input process's update with the SDL providers (a focused
// window, a standard pad and another pad attached), beside the floor of reading the same devices by hand
// on the main thread. Heap allocations per frame count every allocation of the process (both threads)
// from the start of an update until its polling job has finished.
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "Framework/MXTime.h"
#include "Input/MXInputProcess.h"
#include "Input/MXInputState.h"
#include "JobSystem/MXJobSystem.h"
#include "MessageSystem/MXMessageInterface.h"
#include "Platform/MXPlatformServiceInput.h"
#include "Platform/MXPlatformServiceLan.h"
#include "PlatformSDL/MXInputProviders_SDL.h"
#include "PlatformSDL/MXSDLEventDispatcher.h"
#include "ProjectData/MXProjectData_Core_Framework.h"
#include "Reflection/MXReflectionInterface.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers own malloc: no counting there (allocs_per_frame reads -1).
#define MX_BENCH_COUNTS_ALLOCATIONS 0
#else
#define MX_BENCH_COUNTS_ALLOCATIONS 1
#endif

namespace
{
std::atomic<uint64_t> g_uqAllocations{0};

benchmark::Counter AllocationsPerFrame(uint64_t allocations)
{
    if (!MX_BENCH_COUNTS_ALLOCATIONS)
        return benchmark::Counter(-1.0);
    return benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
} // namespace

#if MX_BENCH_COUNTS_ALLOCATIONS
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* pointer, size_t size);

// Every heap allocation of the process, C++ ones included (operator new allocates through malloc).
extern "C" void* malloc(size_t size)
{
    g_uqAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size)
{
    g_uqAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* pointer, size_t size)
{
    g_uqAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}
#endif

namespace
{
struct tWorld
{
    MXFramework* m_pFramework = nullptr;
    MXInputProcess* m_pProcess = nullptr;
    SDL_Joystick* m_pPad = nullptr;
    SDL_Joystick* m_pStick = nullptr;
    SDL_GameController* m_pFloorController = nullptr;
    SDL_Window* m_pWindow = nullptr;
};

int32_t Attach(SDL_JoystickType type, int axes, int buttons, int hats)
{
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(type);
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    return SDL_JoystickAttachVirtualEx(&desc);
}

// Built once: the framework keeps static registrations a shutdown would drop.
tWorld& World()
{
    static tWorld s_World = []
    {
        tWorld world;
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        MXMessageInterface::CreateMessageSystem();
        // The platform's user lives in a scratch folder, not in the user's own.
        static char s_szUserFolder[] = "/tmp/kelvaran-bench-XXXXXX";
        if (mkdtemp(s_szUserFolder))
            setenv("XDG_DATA_HOME", s_szUserFolder, 1);
        (new MXPlatformServiceLan)->Initialize("");
        MXSDLEventDispatcher::Get().Initialize();
        MXSDLEventDispatcher::Get().StartPads();
        world.m_pWindow = SDL_CreateWindow("bench", 0, 0, 640, 360, SDL_WINDOW_HIDDEN);
        const int32_t pad = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, 15, 0);
        const int32_t stick = Attach(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 5, 10, 1);
        world.m_pPad = SDL_JoystickOpen(pad);
        world.m_pStick = SDL_JoystickOpen(stick);
        world.m_pFloorController = SDL_GameControllerOpen(pad);
        SDL_Event focus{};
        focus.type = SDL_WINDOWEVENT;
        focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        focus.window.windowID = world.m_pWindow ? SDL_GetWindowID(world.m_pWindow) : 0;
        SDL_PushEvent(&focus);

        MXPluginInitContext context;
        context.m_pReflection = MXReflectionInterface::GetInstance();
        world.m_pFramework = MXFramework::Create(context);
        MXTime::GetTimeData()->m_fMinStep = 0.0f;
        MXInstallInputProviders_SDL();
        auto* instance = new MXProjectData_Core_FrameworkInstance;
        instance->m_strName = "InputBench";
        auto* process = new MXProjectData_Core_ProcessInstance;
        process->m_strProcessTypeName = "MXInputProcess";
        instance->m_pConfig->m_apProcess.push_back(process);
        world.m_pFramework->ActivateInstance("InputBench", nullptr);
        world.m_pProcess = MXInputProcess::GetInstance();
        // Warm up: devices announced, registered and read.
        for (int i = 0; i < 20; ++i)
        {
            world.m_pProcess->Update();
            world.m_pProcess->WaitForInputJob();
        }
        return world;
    }();
    return s_World;
}

// Changing readings every frame, so edges and values move.
void Script(tWorld& world, int64_t frame)
{
    SDL_JoystickSetVirtualButton(world.m_pPad, SDL_CONTROLLER_BUTTON_A, (frame & 8) != 0);
    SDL_JoystickSetVirtualAxis(world.m_pPad, SDL_CONTROLLER_AXIS_LEFTX,
                               static_cast<Sint16>((frame * 997) & 0x7FFF));
    SDL_JoystickSetVirtualHat(world.m_pStick, 0, (frame & 4) ? SDL_HAT_UP : SDL_HAT_CENTERED);
}

void BM_InputUpdate_MainThread(benchmark::State& state)
{
    tWorld& world = World();
    MXJobSystem* jobs = world.m_pFramework->GetJobSystem();
    int64_t frame = 0;
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        Script(world, frame++);
        const uint64_t before = g_uqAllocations.load();
        const auto start = std::chrono::steady_clock::now();
        world.m_pProcess->Update();
        const auto end = std::chrono::steady_clock::now();
        // The rest of a frame: the job finishes meanwhile. Its allocations belong to this frame.
        while (!jobs->AreGroupsIdle(0xFFFFFFFE))
            std::this_thread::yield();
        allocations += g_uqAllocations.load() - before;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["allocs_per_frame"] = AllocationsPerFrame(allocations);
}
BENCHMARK(BM_InputUpdate_MainThread)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The floor: pump SDL and read the same devices and the keyboard into flat arrays, all on this thread.
void BM_Floor_ReadDevicesByHand(benchmark::State& state)
{
    tWorld& world = World();
    std::array<int16_t, 16> axes{};
    std::array<uint8_t, 32> buttons{};
    std::array<uint8_t, 161> keys{};
    int64_t frame = 0;
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        Script(world, frame++);
        const uint64_t before = g_uqAllocations.load();
        const auto start = std::chrono::steady_clock::now();
        SDL_PumpEvents();
        SDL_Event event;
        while (SDL_PollEvent(&event) == 1)
            benchmark::DoNotOptimize(event);
        for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis)
            axes[axis] = SDL_GameControllerGetAxis(world.m_pFloorController,
                                                   static_cast<SDL_GameControllerAxis>(axis));
        for (int button = 0; button < 15; ++button)
            buttons[button] = SDL_GameControllerGetButton(world.m_pFloorController,
                                                          static_cast<SDL_GameControllerButton>(button));
        for (int axis = 0; axis < 5; ++axis)
            axes[6 + axis] = SDL_JoystickGetAxis(world.m_pStick, axis);
        for (int button = 0; button < 10; ++button)
            buttons[15 + button] = SDL_JoystickGetButton(world.m_pStick, button);
        buttons[25] = SDL_JoystickGetHat(world.m_pStick, 0);
        const Uint8* keyboard = SDL_GetKeyboardState(nullptr);
        std::memcpy(keys.data(), keyboard, keys.size());
        benchmark::DoNotOptimize(axes);
        benchmark::DoNotOptimize(buttons);
        benchmark::DoNotOptimize(keys);
        const auto end = std::chrono::steady_clock::now();
        allocations += g_uqAllocations.load() - before;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["allocs_per_frame"] = AllocationsPerFrame(allocations);
}
BENCHMARK(BM_Floor_ReadDevicesByHand)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace
