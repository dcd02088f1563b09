// The splash screen shown while the resource system loads and prepares data at start-up, with one line of
// progress text. The resource system owns the current one; the display layer supplies the window splash
// (a borderless window with a bitmap) and the renderer the fullscreen splash (a render pipeline shown on a
// window, no text) through the factories below, so a program without them, or without a display, runs
// with no splash. Main thread only.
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

// Makes a fullscreen splash that shows the render pipeline of that name on the native window once shown.
using MXFullscreenSplashFactory = MXSplashScreen* (*)(const char* pipelineName, void* nativeWindow);

// The renderer installs its factory while the program starts.
void MXSetFullscreenSplashFactory(MXFullscreenSplashFactory factory);
// A new fullscreen splash, not shown yet (owned by the caller), or null when no renderer installed one.
MXSplashScreen* MXCreateFullscreenSplash(const char* pipelineName, void* nativeWindow);
