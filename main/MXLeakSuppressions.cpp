// SDL (and the D-Bus client it starts under X) keep a few blocks until the process ends, which SDL_Quit
// does not free; in sanitizer builds the leak check reports only what our code keeps. Mesa keeps nothing
// while frames reach it each present; a leak there is a finding, not noise. The Mesa driver is pinned so
// that a report from it names its module even after the display that loaded it is gone.
#include <dlfcn.h>

extern "C" const char* __lsan_default_suppressions()
{
    // The last is for the test binaries that link this file: a death test's child is forked beside threads
    // whose thread-local destructor records die with them only there.
    return "leak:libSDL2\nleak:libdbus\nleak:__cxa_thread_atexit_impl\n";
}

// GCC 12's leak checker takes the bounds of a loaded module's thread-local block from the header glibc 2.19
// put before it whenever the block starts 16 bytes past a page; the sanitizer's allocator places one there
// one time in 256 (LLVM's, loaded by Mesa's software rasteriser), the checker reads its own chunk header as
// that range and its exit-time tracer dies scanning it ("Tracer caught signal 11"). Such blocks are
// allocations of the dynamic linker, which the checker holds reachable anyway: nothing is lost untracked.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

// Only the leak checker needs the pin; elsewhere it would load the software driver on machines that use
// another one.
#if defined(__SANITIZE_ADDRESS__)
namespace
{
[[maybe_unused]] void* const g_pPinnedDriver =
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
}
#endif
