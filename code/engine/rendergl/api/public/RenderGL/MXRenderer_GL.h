// The GL render API plug-in. As a resource plug-in it binds itself as the interface factory of the render
// API "ogl"; as the render interface provider it gives the renderer process the render interface, output
// windows with their swap chains, window and display-mode changes, default and dynamic textures and
// cursors. Published as a process-wide singleton ("MXRenderer_GL"/"instance"). Main thread only.
//
// A swap chain here is the window's back-buffer texture: everything draws into framebuffer textures, and
// presenting copies the back buffer upside down into the window's default framebuffer and swaps with
// interval 1, so a window's frame loop runs at the display's rate. Offscreen, presenting shows nothing but
// hands the frame to the driver and waits for the swap chain's own rate, as a window would.
#pragma once

#include "Foundation/MXAutoSingleton_ProcessShared.h"
#include "Rendering/MXRenderInterfaceProvider.h"
#include "ResourceSystem/MXResourcePlugin.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Window;
struct SDL_Cursor;
class MXProfiler_GPU_GL;
class MXRenderApp;
class MXRenderBuffer;

class MXRenderWindow
{
public:
    std::string m_strName;                   // also the back buffer's name
    MXRenderBuffer* m_pBackBuffer = nullptr; // wraps the back-buffer texture; replaced on every resize
    SDL_Window* m_pWindow = nullptr;         // null offscreen
    bool m_bFullscreen = false;              // true while in mode 0

    // The swap chain.
    int32_t m_iMode = 1;
    uint32_t m_ulWidth = 0;
    uint32_t m_ulHeight = 0;
    uint32_t m_ulBufferCount = 0; // 2 when made, 1 after a resize
    uint32_t m_uBackBufferTexture = 0;
    uint32_t m_uBackBufferFramebuffer = 0; // reads the back buffer for the present copy
    bool m_bCursorClipped = false;
    // The rate the swap chain was made or last resized for; paces offscreen presents (0: 60 Hz).
    uint32_t m_ulRefreshNumerator = 0;
    uint32_t m_ulRefreshDenominator = 0;
    uint64_t m_uqPresents = 0;
    uint64_t m_uqLastPresentNs = 0;
    void* m_pFrameFence = nullptr; // the last presented frame's end, waited for at the next present
    uint64_t m_uqFencedPresent = 0; // the present that made m_pFrameFence
    uint64_t m_uqSkippedPresents = 0;
    uint64_t m_uqStalledSinceNs = 0; // when a present first found m_pFrameFence late; 0 while none is
};

class MXRenderer_GL final : public MXResourcePlugin,
                            public MXRenderInterfaceProvider,
                            public MXRenderWindowPresenter,
                            public MXAutoSingleton_ProcessShared<MXRenderer_GL>
{
public:
    static constexpr const char* kCellTypeKey = "MXRenderer_GL";
    static constexpr const char* kCellGroupKey = "instance";
    static constexpr const char* kRenderApiName = "ogl";

    // `allowWindowSystem` false keeps the device offscreen (EGL) even where a display exists.
    explicit MXRenderer_GL(bool allowWindowSystem = true);
    ~MXRenderer_GL() override;

    // Resource plug-in: binds this provider to "ogl", binds the texture binder for "ogl" and puts the
    // arrow in the cursor cache.
    void Initialize(const tInitContext& context) override;
    void RegisterPlugin(const tInitContext& context) { Initialize(context); }

    bool SupportsDriverCommandLists() override;
    bool CanRenderOnJobThread() override;
    bool SupportsGeometryShaders() override { return true; }
    uint32_t ProviderValue4() override { return 0; }
    MXRenderInterface* GetRenderInterface() override;
    uint32_t ProviderValue6() override { return 0; }
    void GetDisplayModes(std::vector<MXDisplayMode>& modes) override;
    void ResizeSwapchain(MXRenderWindow* window, const MXDisplayMode& mode, int32_t windowMode) override;
    void EnterFullscreen(MXRenderWindow* window) override;
    void ResizeBuffers(MXRenderWindow* window, uint32_t width, uint32_t height, bool moveWindow) override;
    MXTexture* CreateDynamicTexture(const char* name, uint32_t width, uint32_t height,
                                    tTextureFormat format) override;
    MXTexture* GetWhiteTexture() override;
    MXTexture* GetBlackTexture() override;
    MXTexture* GetNeutralNormalMap() override;
    void SetCursor(MXRenderWindow* window, const char* name) override;
    void SetCursorVisible(MXRenderWindow*, bool visible) override { m_bCursorVisible = visible; }
    void GetDesktopSize(uint32_t& width, uint32_t& height) override;
    MXRenderWindow* CreateRenderWindow(uint32_t width, uint32_t height, uint32_t refreshNumerator,
                                       uint32_t refreshDenominator, int32_t windowMode, const char* name,
                                       void* existingWindow, void* parentWindow) override;
    void DestroyRenderWindow(MXRenderWindow* window) override;
    void SetWindowPosition(MXRenderWindow* window, int32_t x, int32_t y) override;
    void Initialize(bool pumpMessages) override;

    void* GetNativeWindow(MXRenderWindow* window) override;
    void PumpWindowMessages(MXRenderWindow* window) override;
    // Copies the back buffer into the window flipped and swaps (offscreen: flushes); then, while presents
    // are paced, waits for the display's next refresh (offscreen: the swap chain's rate) where the
    // driver's swap does not.
    void Present(MXRenderWindow* window) override;
    // Paced unless KELVARAN_UNPACED=1 was set when the renderer was made.
    void SetPacedPresents(bool paced) { m_bPacedPresents = paced; }
    bool GetPacedPresents() const { return m_bPacedPresents; }
    // How long a present waits for the frame before it (then it is skipped), and how long the driver may
    // leave a frame unfinished before the program stops. Settable for tests.
    void SetPresentBounds(uint64_t uqFrameNs, uint64_t uqStallNs)
    {
        m_uqFrameBoundNs = uqFrameNs;
        m_uqStallBoundNs = uqStallNs;
    }
    MXTextureSource* GetBackBuffer(MXRenderWindow* window) override;
    bool IsFullscreen(MXRenderWindow* window) override { return window && window->m_bFullscreen; }
    bool GetWindowRect(MXRenderWindow* window, int32_t& left, int32_t& top, int32_t& right,
                       int32_t& bottom) override;

    MXRenderApp* GetApp() const { return m_pApp.get(); }
    bool IsInitialized() const { return m_bInitialized; }
    bool GetCursorVisible() const { return m_bCursorVisible; }
    // The cursor cached under a name ("" is the arrow), or null.
    SDL_Cursor* FindCachedCursor(const char* name) const;

    // The display-mode rule on SDL's list: sorted ascending (width, height, rate), then a mode is dropped
    // when its size equals that of the mode appended last and its whole-number rate does too.
    static void AppendDisplayModes(std::vector<MXDisplayMode> source, std::vector<MXDisplayMode>& modes);
    // A cursor name names a file in the data's "res" folder: a plain file name, nothing that reaches
    // another folder.
    static bool IsPlainCursorName(const char* name);

private:
    void CreateSwapChain(uint32_t width, uint32_t height, uint32_t refreshNumerator,
                         uint32_t refreshDenominator, int32_t mode, MXRenderWindow* window);
    // (Re)makes the back-buffer texture at the window's size; false with GL's error code.
    bool AllocateBackBuffer(MXRenderWindow* window, uint32_t& errorCode);
    void ReleaseBackBuffer(MXRenderWindow* window);
    void ApplyWindowMode(MXRenderWindow* window, int32_t mode, uint32_t width, uint32_t height,
                         uint32_t refreshNumerator, uint32_t refreshDenominator);
    void ClipCursor(MXRenderWindow* window, bool clip);
    // Sleeps until `period` nanoseconds after the window's previous present.
    static void PaceTo(MXRenderWindow* window, uint64_t period);
    // Waits, within the frame bound, until the frame the window presented last is drawn; false (the
    // present is skipped) while it is not.
    bool WaitForLastFrame(MXRenderWindow* window);
    SDL_Cursor* LoadCursorFile(const char* name);

    bool m_bAllowWindowSystem = true;
    bool m_bCursorVisible = false;
    bool m_bInitialized = false;
    bool m_bPacedPresents = true;
    bool m_bFirstFrameReported = false;
    uint64_t m_uqFrameBoundNs = 10'000'000'000ull;
    uint64_t m_uqStallBoundNs = 60'000'000'000ull;
    std::unordered_map<std::string, SDL_Cursor*> m_CursorCache;
    std::vector<SDL_Cursor*> m_apOwnedCursors;
    std::unique_ptr<MXRenderApp> m_pApp;
    // Attached to the render interface with the debug overlay: the passes' timing table.
    std::unique_ptr<MXProfiler_GPU_GL> m_pProfiler;
    std::string m_strDataRoot;
};
