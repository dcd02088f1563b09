// SDL's video drivers and Mesa (and the D-Bus client SDL starts under X) keep per-window and per-context
// blocks until the process ends (SDL_Quit does not free them either); in sanitizer builds the leak check
// reports only what our code keeps. The Mesa driver is pinned so its frames keep a module name the
// suppressions can match after SDL unloads it.
#include <dlfcn.h>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2\nleak:libEGL_mesa\nleak:libGLX_mesa\nleak:swrast_dri\nleak:libglapi\nleak:"
           "libX11\nleak:libxcb\nleak:libGLX\nleak:libGLdispatch\nleak:libEGL\nleak:libdbus\n";
}

namespace
{
[[maybe_unused]] void* const g_pPinnedDriver =
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
}
