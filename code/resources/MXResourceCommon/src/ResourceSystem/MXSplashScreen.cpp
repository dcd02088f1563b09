/*
 * Keeps one replaceable factory for each kind of splash screen, window and fullscreen, and creates
 * splashes through them; until a factory is set, or after it is set to null, creation returns
 * null.
 */
#include "ResourceSystem/MXSplashScreen.h"

namespace
{
MXWindowSplashFactory& Factory()
{
    // A function-local static is ready at first use, even from another file's static
    // initialisation.
    static MXWindowSplashFactory s_pfnFactory = nullptr;
    return s_pfnFactory;
}

MXFullscreenSplashFactory& FullscreenFactory()
{
    static MXFullscreenSplashFactory s_pfnFactory = nullptr;
    return s_pfnFactory;
}
} // namespace

void MXSetWindowSplashFactory(MXWindowSplashFactory factory)
{
    Factory() = factory;
}

MXSplashScreen* MXCreateWindowSplash(const char* bitmapPath, const char* iconPath)
{
    return Factory() ? Factory()(bitmapPath, iconPath) : nullptr;
}

void MXSetFullscreenSplashFactory(MXFullscreenSplashFactory factory)
{
    FullscreenFactory() = factory;
}

MXSplashScreen* MXCreateFullscreenSplash(const char* pipelineName, void* nativeWindow)
{
    return FullscreenFactory() ? FullscreenFactory()(pipelineName, nativeWindow) : nullptr;
}
