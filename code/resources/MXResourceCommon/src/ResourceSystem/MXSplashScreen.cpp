#include "ResourceSystem/MXSplashScreen.h"

namespace
{
MXWindowSplashFactory& Factory()
{
    static MXWindowSplashFactory s_pfnFactory = nullptr;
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
