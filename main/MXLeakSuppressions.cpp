// SDL (and the D-Bus client it starts under X) keep a few blocks until the process ends, which SDL_Quit
// does not free; in sanitizer builds the leak check reports only what our code keeps. Mesa keeps nothing
// while frames reach it each present; a leak there is a finding, not noise. The Mesa driver is pinned so
// that a report from it names its module even after the display that loaded it is gone.
#include <dlfcn.h>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2\nleak:libdbus\n";
}

namespace
{
[[maybe_unused]] void* const g_pPinnedDriver =
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
}
