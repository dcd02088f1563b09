// What the renderer process asks of the render API plug-in: the render interface, output windows with
// their swap chains, window and display-mode changes, default and dynamic textures and cursors. The
// plug-in binds itself to its render API in the resource system as that API's interface factory. Every
// operation is called on the main thread.
#pragma once

#include "Rendering/MXTextureFormat.h"

#include <cstdint>
#include <vector>

class MXRenderInterface;
class MXRenderWindow;
class MXTexture;
class MXTextureSource;

// The resource system keeps one per render API; the API's plug-in is one.
class MXRenderInterfaceFactory
{
public:
    virtual ~MXRenderInterfaceFactory() = default;
};

class MXRuntimeRenderAPI : public MXRenderInterfaceFactory
{
};

struct MXDisplayMode
{
    uint32_t m_ulWidth = 0;
    uint32_t m_ulHeight = 0;
    uint32_t m_ulRefreshNumerator = 0;
    uint32_t m_ulRefreshDenominator = 0;
    uint32_t m_ulReserved = 0; // always 0
};

class MXRenderInterfaceProvider : public MXRuntimeRenderAPI
{
public:
    ~MXRenderInterfaceProvider() override = default;
    virtual bool SupportsDriverCommandLists() = 0;
    // False: the renderer process runs its render job on the calling (main) thread.
    virtual bool CanRenderOnJobThread() = 0;
    virtual bool SupportsGeometryShaders() = 0;
    virtual uint32_t ProviderValue4() = 0;
    virtual MXRenderInterface* GetRenderInterface() = 0;
    virtual uint32_t ProviderValue6() = 0;
    // Appends the display modes of the first display.
    virtual void GetDisplayModes(std::vector<MXDisplayMode>& modes) = 0;
    virtual void ResizeSwapchain(MXRenderWindow* window, const MXDisplayMode& mode, int32_t windowMode) = 0;
    virtual void EnterFullscreen(MXRenderWindow* window) = 0;
    virtual void ResizeBuffers(MXRenderWindow* window, uint32_t width, uint32_t height, bool moveWindow) = 0;
    virtual MXTexture* CreateDynamicTexture(const char* name, uint32_t width, uint32_t height,
                                            tTextureFormat format) = 0;
    virtual MXTexture* GetWhiteTexture() = 0;
    virtual MXTexture* GetBlackTexture() = 0;
    virtual MXTexture* GetNeutralNormalMap() = 0;
    // A null name is the arrow.
    virtual void SetCursor(MXRenderWindow* window, const char* name) = 0;
    virtual void SetCursorVisible(MXRenderWindow* window, bool visible) = 0;
    virtual void GetDesktopSize(uint32_t& width, uint32_t& height) = 0;
    // Window modes: 0 full screen, 1 captioned, 2 borderless, 3 desktop-sized borderless, 4 and 5
    // composited. `existingWindow` and `parentWindow` are native window handles, or null.
    virtual MXRenderWindow* CreateRenderWindow(uint32_t width, uint32_t height, uint32_t refreshNumerator,
                                               uint32_t refreshDenominator, int32_t windowMode,
                                               const char* name, void* existingWindow,
                                               void* parentWindow) = 0;
    // Nothing for null.
    virtual void DestroyRenderWindow(MXRenderWindow* window) = 0;
    virtual void SetWindowPosition(MXRenderWindow* window, int32_t x, int32_t y) = 0;
    virtual void Initialize(bool pumpMessages) = 0;
};

// What the render interface and the pipelines read of an output window and its swap chain. The GL plug-in
// implements it beside the provider.
class MXRenderWindowPresenter
{
public:
    virtual ~MXRenderWindowPresenter() = default;
    // The native handle the window's framework events carry a pointer to; null offscreen.
    virtual void* GetNativeWindow(MXRenderWindow* window) = 0;
    virtual void PumpWindowMessages(MXRenderWindow* window) = 0;
    virtual void Present(MXRenderWindow* window) = 0;
    // The swap chain's back-buffer texture (replaced by resizes), or null.
    virtual MXTextureSource* GetBackBuffer(MXRenderWindow* window) = 0;
    virtual bool IsFullscreen(MXRenderWindow* window) = 0;
    // The window's screen rectangle; false offscreen.
    virtual bool GetWindowRect(MXRenderWindow* window, int32_t& left, int32_t& top, int32_t& right,
                               int32_t& bottom) = 0;
};
