#include "PlatformSDL/MXFatalErrorBox_SDL.h"

#include "Foundation/MXError.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>

namespace
{
bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value && std::strcmp(value, "0") != 0;
}

// The text itself is printed by the fatal path after the box: here only the dialog, where allowed.
void ShowFatalErrorBox(const char* caption, const char* text)
{
    if (MXAreFatalDialogsAllowed())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
}
} // namespace

bool MXAreFatalDialogsAllowed()
{
    if (IsSet("KELVARAN_NO_DIALOGS") || IsSet("CI"))
        return false;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return false;
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

void MXInstallFatalErrorBox_SDL()
{
    MXSetFatalErrorPresenter(&ShowFatalErrorBox);
}
