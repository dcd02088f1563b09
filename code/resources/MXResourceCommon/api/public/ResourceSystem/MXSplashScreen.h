// The splash screen shown while the resource system loads and prepares data at start-up, with one line of
// progress text. The resource system owns the current one; the display layer supplies the window splash
// (a borderless window with a bitmap) through the factory below, so a program without that layer, or
// without a display, runs with no splash. Main thread only.
#pragma once

class MXSplashScreen
{
public:
    virtual ~MXSplashScreen() = default;
    // True when a window is shown.
    virtual bool Show() = 0;
    // True when a shown window was taken down.
    virtual bool Hide() = 0;
    virtual bool GetSplashFlag() { return false; }
    virtual void SetProgressText(const char* text) = 0;
};

// Makes a window splash from a bitmap and an icon file (engine paths); shows it at once.
using MXWindowSplashFactory = MXSplashScreen* (*)(const char* bitmapPath, const char* iconPath);

// The display layer installs its factory while the program starts.
void MXSetWindowSplashFactory(MXWindowSplashFactory factory);
// A new window splash (owned by the caller), or null when no display layer installed a factory.
MXSplashScreen* MXCreateWindowSplash(const char* bitmapPath, const char* iconPath);
