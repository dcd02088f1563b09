/*
 * Runs the GL renderer plug-in: it binds the resource system to the GL interface, owns the
 * application object with its device, and manages windows, display modes and cursors. Frames are
 * drawn into an offscreen texture held by a window record; presenting waits for the previous
 * frame's fence, copies the texture to the SDL window, swaps, sets a new fence and paces.
 * Initialising with the flag creates the application object and has to come before the first
 * window. Window changes rebuild the back buffer, so the size is stored in the record before the
 * allocation that reads it.
 */
#include "RenderGL/MXRenderer_GL.h"

#include "Foundation/MXError.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "ProjectData/MXProjectData_Core_RenderConfig.h"
#include "RenderGL/MXGLDevice.h"
#include "RenderGL/MXProfiler_GPU_GL.h"
#include "RenderGL/MXRenderApp.h"
#include "RenderGL/MXRenderInterfaceSeam_GL.h"
#include "RenderGL/MXRenderInterface_GL.h"
#include "RenderGL/MXResourceBinder_Mesh.h"
#include "RenderGL/MXResourceBinder_Shader.h"
#include "RenderGL/MXResourceBinder_Texture.h"
#include "RenderGL/MXTexture.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXProjectData_Core_Shader.h"
#include "Rendering/MXRenderDebugManager.h"
#include "ResourceSystem/MXResourceSystem.h"
#include "ResourceSystem/MXResourceSystemTypes.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace
{
// Only mode 3 gets its own word; mode 0, which also goes fullscreen in ApplyWindowMode, reads as
// WINDOWED in the failure messages.
const char* ModeWord(int32_t mode)
{
    return mode == 3 ? "FULLSCREEN" : "WINDOWED";
}

// Steady time does not jump when the system clock is set, so differences between two readings stay
// valid for stall and pacing arithmetic.
uint64_t GLNowNs()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// Rounds a rational rate to the nearest whole hertz: 60000/1001 is 59.94, plus 0.5 is 60.44, cut
// to 60. A zero denominator yields 0 instead of dividing.
uint32_t WholeRate(const MXDisplayMode& mode)
{
    if (mode.m_ulRefreshDenominator == 0)
        return 0;
    return static_cast<uint32_t>(
        static_cast<double>(mode.m_ulRefreshNumerator) / mode.m_ulRefreshDenominator + 0.5);
}

// The array holds exactly the 4 by 4 texels passed below; changing the size of one means changing
// the other.
MXTexture* MakeDefaultTexture(const char* name, uint32_t texel)
{
    uint32_t texels[16];
    std::fill(std::begin(texels), std::end(texels), texel);
    return MXCreateTexture2D_GL(name, 4, 4, FORMAT_RGBA, texels, true);
}

// Tools own their windows.
bool IsToolProcess()
{
    return MXGetGlobalInfoFlag();
}
} // namespace

MXRenderer_GL::MXRenderer_GL(bool allowWindowSystem) : m_bAllowWindowSystem(allowWindowSystem)
{
    // KELVARAN_UNPACED=1 presents every frame as soon as it is drawn, windowed or offscreen: for
    // benchmarks and tests that count frames. Anything else (or unset) paces presents to the refresh rate.
    const char* unpaced = std::getenv("KELVARAN_UNPACED");
    m_bPacedPresents = !(unpaced && std::strcmp(unpaced, "1") == 0);
}

// The order matters: the interface lets go of the profiler before the profiler is destroyed, and
// the profiler goes before the application that owns the device. Cursors are freed from the owned
// list, not from the cache, since the cache can hold a null placeholder for the arrow.
MXRenderer_GL::~MXRenderer_GL()
{
    MXFatalErrorInDestructorScope scope;
    for (SDL_Cursor* cursor : m_apOwnedCursors)
        SDL_FreeCursor(cursor);
    // Its queries go while the device is still there.
    if (auto* renderInterface = dynamic_cast<MXRenderInterface_GL*>(GetRenderInterface()))
        renderInterface->SetGPUProfiler(nullptr);
    m_pProfiler.reset();
    m_pApp.reset();
}

// Registers this plug-in and its binders with the resource system; no window or GL object is
// created here. Without a binding the renderer still works, because the other overload connects
// the interface to this plug-in itself.
void MXRenderer_GL::Initialize(const tInitContext& context)
{
    if (context.m_pBinding)
    {
        // The API has to be registered under this name beforehand; a missing entry is fatal
        // because each binding below refers to it.
        MXRenderApiInfo* api = context.m_pBinding->FindRenderApi(kRenderApiName);
        if (!api)
            MXFatal("Render API '%s' is not known to the resource system", kRenderApiName);
        context.m_pBinding->BindInterfaceFactory(api, static_cast<MXRenderInterfaceProvider*>(this));
        // Binders are stateless, so one serves every resource system of the process; the system does not
        // own them.
        static MXResourceBinder_Texture s_TextureBinder;
        context.m_pBinding->BindResourceBinder(MXResourceDescriptor_Core_Texture::GetInstance(), nullptr, api,
                                               &s_TextureBinder);
        // The movies' textures share the textures' data and binder.
        if (MXResourceDescriptor_Core_Texture_Scaleform::GetInstance()->m_iTypeIndex != -1)
            context.m_pBinding->BindResourceBinder(MXResourceDescriptor_Core_Texture_Scaleform::GetInstance(),
                                                   nullptr, api, &s_TextureBinder);
        static MXResourceBinder_Shader s_ShaderBinder;
        // A type index of -1 leaves the type unbound, here as for the movie textures above.
        if (MXResourceDescriptor_Core_Shader::GetInstance()->m_iTypeIndex != -1)
            context.m_pBinding->BindResourceBinder(MXResourceDescriptor_Core_Shader::GetInstance(), nullptr,
                                                   api, &s_ShaderBinder);
        // Makes its buffers with the interface of whichever renderer is alive when a mesh binds.
        static MXResourceBinder_Mesh s_MeshBinder(
            []() -> MXRenderInterface*
            {
                MXRenderer_GL* renderer = MXRenderer_GL::GetInstance();
                return renderer ? renderer->GetRenderInterface() : nullptr;
            });
        context.m_pBinding->BindResourceBinder(MXResourceDescriptor_Core_Mesh::GetInstance(), nullptr, api,
                                               &s_MeshBinder);
    }
    // The data root becomes the prefix of cursor paths in LoadCursorFile. With another kind of
    // resource query the cast gives null and the root keeps its present value.
    if (auto* system = dynamic_cast<MXResourceSystem_RefImpl*>(context.m_pResourceQuery))
        system->GetDataRoot(m_strDataRoot);
    // The arrow under the empty name; made once SDL video exists.
    m_CursorCache[""] = nullptr;
}

bool MXRenderer_GL::SupportsDriverCommandLists()
{
    return m_pApp && m_pApp->GetCommandListsSupported();
}

bool MXRenderer_GL::CanRenderOnJobThread()
{
    // The context stays on the main thread: the render job runs there.
    return false;
}

// Null until the application object exists, so callers such as the mesh binder and the destructor
// have to allow for that.
MXRenderInterface* MXRenderer_GL::GetRenderInterface()
{
    return m_pApp ? m_pApp->GetRenderInterface() : nullptr;
}

// Creates the application object and everything hanging on it. The interface comes from that
// object, so the provider and profiler can be attached only after it is constructed.
void MXRenderer_GL::Initialize(bool pumpMessages)
{
    m_bInitialized = true;
    MXRenderAppDesc desc;
    desc.m_ulWidth = 1280;
    desc.m_ulHeight = 720;
    desc.m_bFlagA = 1;
    desc.m_bFlagB = 1;
    desc.m_ulColourDepth = 32;
    desc.m_pfnWindowProcedure = &MXRenderApp::WindowProcedure;
    desc.m_usIconId = 101;
    m_pApp = std::make_unique<MXRenderApp>(desc, pumpMessages, m_bAllowWindowSystem);
    // Its interface presents and pumps through this plug-in, also where no resource system binds it.
    if (auto* renderInterface = dynamic_cast<MXRenderInterface_GL*>(m_pApp->GetRenderInterface()))
    {
        renderInterface->SetInterfaceProvider(this);
        if (MXRenderDebugManager::OverlayRequested())
        {
            // The profiler is owned here and the interface receives a bare pointer, which is why
            // the destructor clears that pointer first.
            m_pProfiler = std::make_unique<MXProfiler_GPU_GL>();
            renderInterface->SetGPUProfiler(m_pProfiler.get());
        }
    }
    // Render settings default to what keeps the frame playable on the device drawing it.
    MXGLDevice* device = m_pApp->GetDevice();
    // A missing device counts as no software rasteriser, so the setting is written in either case.
    MXProjectData_Core_RenderConfigSet::SetSoftwareRasteriser(device && device->IsSoftwareRasteriser());
    // These calls fill the function-local statics below now, while the new application object
    // exists, rather than at some first use during a frame.
    GetWhiteTexture();
    GetBlackTexture();
    GetNeutralNormalMap();
}

// The static is initialised on the first call, and later calls return the same texture. The two
// getters below work alike and differ in name and texel value.
MXTexture* MXRenderer_GL::GetWhiteTexture()
{
    static MXTexture* const s_pTexture = MakeDefaultTexture("PLAIN_WHITE", 0xFFFFFFFFu);
    return s_pTexture;
}

MXTexture* MXRenderer_GL::GetBlackTexture()
{
    // The top byte is alpha on a little-endian machine, so this is opaque black, not transparent
    // black.
    static MXTexture* const s_pTexture = MakeDefaultTexture("PLAIN_BLACK", 0xFF000000u);
    return s_pTexture;
}

MXTexture* MXRenderer_GL::GetNeutralNormalMap()
{
    // In little-endian memory the bytes are 7F 7F FF FF. Read as RGBA, x and y are 127 of 255,
    // about zero once expanded to the range -1 to 1, and z is full: a normal pointing straight out
    // of the surface.
    static MXTexture* const s_pTexture = MakeDefaultTexture("NEUTRAL_NORMALMAP", 0xFFFF7F7Fu);
    return s_pTexture;
}

MXTexture* MXRenderer_GL::CreateDynamicTexture(const char* name, uint32_t width, uint32_t height,
                                               tTextureFormat format)
{
    return MXCreateTexture2D_GL(name, width, height, format, nullptr, false);
}

// Reports the size of display 0, or 0 by 0 when SDL video is not running or the query fails.
// Callers take a zero as no desktop and keep the requested size.
void MXRenderer_GL::GetDesktopSize(uint32_t& width, uint32_t& height)
{
    SDL_DisplayMode desktop{};
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &desktop) == 0)
    {
        width = static_cast<uint32_t>(std::max(desktop.w, 0));
        height = static_cast<uint32_t>(std::max(desktop.h, 0));
        return;
    }
    width = 0;
    height = 0;
}

// --- Windows and swap chains ----------------------------------------------------------------------------

MXRenderWindow* MXRenderer_GL::CreateRenderWindow(uint32_t width, uint32_t height, uint32_t refreshNumerator,
                                                  uint32_t refreshDenominator, int32_t mode, const char* name,
                                                  void* existingWindow, void* parentWindow)
{
    m_bCursorVisible = false;
    // Both the window and its back buffer are made through the application object, so there is
    // nothing to fall back on.
    if (!m_pApp)
        MXFatal("The renderer was not initialised before its first window");
    // Mode 3 covers the desktop at its own resolution, so the desktop size replaces the requested
    // one before the window and the back buffer are made.
    if (mode == 3)
    {
        uint32_t desktopWidth = 0;
        uint32_t desktopHeight = 0;
        GetDesktopSize(desktopWidth, desktopHeight);
        // Without a display there is no desktop: the requested size stands.
        if (desktopWidth && desktopHeight)
        {
            width = desktopWidth;
            height = desktopHeight;
        }
    }
    SDL_Window* window = static_cast<SDL_Window*>(existingWindow);
    // A window handed in by the caller is used as it is; only a missing one is created.
    if (!window)
    {
        if (mode == 4 || mode == 5)
            MXLogInfo(
                "Renderer_GL",
                "Window mode %i needs a transparent window, which SDL cannot make: the window is borderless "
                "and opaque",
                mode);
        // Mode 1 is the one ApplyWindowMode gives a border. This result goes into the record
        // unchecked for null, since a record without a window is allowed: it has a back buffer and
        // is presented offscreen.
        window = m_pApp->CreateOutputWindow(width, height, mode == 1, static_cast<SDL_Window*>(parentWindow),
                                            mode == 4 || mode == 5);
    }
    // The record belongs to the caller until DestroyRenderWindow deletes it.
    auto* record = new MXRenderWindow;
    record->m_strName = name ? name : "";
    record->m_pWindow = window;
    record->m_bFullscreen = mode == 0;
    // Name and window have to be in the record by now: the back buffer is wrapped under that name,
    // and the window mode is applied to that window.
    CreateSwapChain(width, height, refreshNumerator, refreshDenominator, mode, record);
    return record;
}

void MXRenderer_GL::CreateSwapChain(uint32_t width, uint32_t height, uint32_t refreshNumerator,
                                    uint32_t refreshDenominator, int32_t mode, MXRenderWindow* window)
{
    m_bCursorVisible = false;
    window->m_iMode = mode;
    // GL refuses texture storage with a zero side, so a request of 0 by 720 becomes 1 by 720.
    window->m_ulWidth = std::max(width, 1u);
    window->m_ulHeight = std::max(height, 1u);
    // Stored in the record only: AllocateBackBuffer makes a single texture whatever this says.
    window->m_ulBufferCount = 2;
    window->m_ulRefreshNumerator = refreshNumerator;
    window->m_ulRefreshDenominator = refreshDenominator;
    uint32_t errorCode = 0;
    if (!AllocateBackBuffer(window, errorCode))
        MXFatal("Failed to create %i,%i (err code %s) swapchain    %x", width, height, ModeWord(mode),
                errorCode);
    // Gets the size as requested, not the clamped one in the record.
    ApplyWindowMode(window, mode, width, height, refreshNumerator, refreshDenominator);
    window->m_bFullscreen = mode == 0;
    // The swap interval belongs to the window the context is current on, so it is set only once
    // the switch has succeeded. Records without a window skip both steps.
    if (window->m_pWindow && m_pApp->GetDevice()->MakeCurrentOnWindow(window->m_pWindow))
        m_pApp->GetDevice()->SetSwapInterval(1);
    // The clip rectangle is built from the record's size, which was stored above.
    if (mode == 0 || mode == 3)
        ClipCursor(window, true);
}

// Replaces the window's back buffer with a new texture and framebuffer of the size in the record.
// The caller stores a size of at least 1 by 1 first. A GL context has to be current.
bool MXRenderer_GL::AllocateBackBuffer(MXRenderWindow* window, uint32_t& errorCode)
{
    // Releasing first means the old and the new texture are not both held by the record, and it
    // also drops the fence of the last frame.
    ReleaseBackBuffer(window);
    // Errors left by earlier calls are drained, so the one read after the creation calls belongs
    // to them.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    glCreateTextures(GL_TEXTURE_2D, 1, &window->m_uBackBufferTexture);
    glTextureStorage2D(window->m_uBackBufferTexture, 1, GL_RGBA8, static_cast<GLsizei>(window->m_ulWidth),
                       static_cast<GLsizei>(window->m_ulHeight));
    glCreateFramebuffers(1, &window->m_uBackBufferFramebuffer);
    // The framebuffer exists so that Present can use the texture as the source of its blit.
    glNamedFramebufferTexture(window->m_uBackBufferFramebuffer, GL_COLOR_ATTACHMENT0,
                              window->m_uBackBufferTexture, 0);
    errorCode = glGetError();
    // GL can accept every call and still have an unusable framebuffer, so completeness is checked
    // as well. The code returned is then the framebuffer status, such as 0x8CD6 for an incomplete
    // attachment, instead of a GL error such as 0x505 for out of memory.
    if (errorCode == GL_NO_ERROR &&
        glCheckNamedFramebufferStatus(window->m_uBackBufferFramebuffer, GL_READ_FRAMEBUFFER) !=
            GL_FRAMEBUFFER_COMPLETE)
        errorCode = glCheckNamedFramebufferStatus(window->m_uBackBufferFramebuffer, GL_READ_FRAMEBUFFER);
    // On failure the new names stay in the record and the wrapper stays null; a later
    // ReleaseBackBuffer deletes them.
    if (errorCode != GL_NO_ERROR)
        return false;
    // The wrapper refers to the texture by name. The record keeps the name too, and
    // ReleaseBackBuffer deletes the texture through it.
    window->m_pBackBuffer = MXWrapBackBuffer_GL(window->m_strName.c_str(), window->m_uBackBufferTexture,
                                                window->m_ulWidth, window->m_ulHeight);
    return true;
}

// Tears down what AllocateBackBuffer made, along with the per-frame state tied to it. Each field
// is cleared, so calling it on a new or already released record does nothing.
void MXRenderer_GL::ReleaseBackBuffer(MXRenderWindow* window)
{
    if (window->m_pBackBuffer)
        MXReleaseBackBuffer_GL(window->m_pBackBuffer);
    window->m_pBackBuffer = nullptr;
    if (window->m_uBackBufferFramebuffer)
        glDeleteFramebuffers(1, &window->m_uBackBufferFramebuffer);
    if (window->m_uBackBufferTexture)
    {
        // A pipeline may still hold the wrapper: the name goes now.
        MXRenderInterface_GL::ForgetTexture(window->m_uBackBufferTexture);
        glDeleteTextures(1, &window->m_uBackBufferTexture);
    }
    window->m_uBackBufferFramebuffer = 0;
    window->m_uBackBufferTexture = 0;
    // The fence belongs to a frame of the old buffer. Without it the next present has nothing to
    // wait for, and clearing the stall time keeps an old stall from counting against the new
    // buffer.
    if (window->m_pFrameFence)
        glDeleteSync(static_cast<GLsync>(window->m_pFrameFence));
    window->m_pFrameFence = nullptr;
    window->m_uqStalledSinceNs = 0;
}

// Changes the SDL window only and leaves the record alone; callers store mode and size themselves.
// Mode 0 switches the display mode, mode 3 covers the desktop, and other modes are windowed, with
// a border for mode 1 alone.
void MXRenderer_GL::ApplyWindowMode(MXRenderWindow* window, int32_t mode, uint32_t width, uint32_t height,
                                    uint32_t refreshNumerator, uint32_t refreshDenominator)
{
    SDL_Window* sdlWindow = window->m_pWindow;
    if (!sdlWindow)
        return;
    if (mode == 0)
    {
        SDL_DisplayMode wanted{};
        wanted.w = static_cast<int>(width);
        wanted.h = static_cast<int>(height);
        // A zero denominator is taken as 1 here, so 60/0 asks for 60 Hz, where WholeRate alone
        // would give 0.
        wanted.refresh_rate = static_cast<int>(
            WholeRate({width, height, refreshNumerator, refreshDenominator ? refreshDenominator : 1, 0}));
        SDL_DisplayMode closest{};
        // The display index is negative when SDL cannot tell, and display 0 is used then. If no
        // mode is close enough, the window keeps the display mode it had.
        if (SDL_GetClosestDisplayMode(std::max(SDL_GetWindowDisplayIndex(sdlWindow), 0), &wanted, &closest))
            SDL_SetWindowDisplayMode(sdlWindow, &closest);
        SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN);
    }
    else if (mode == 3)
    {
        // Desktop fullscreen keeps the display's current resolution, so no display mode is chosen.
        SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    else
    {
        // Fullscreen is left first because SDL does not change the border of a fullscreen window.
        SDL_SetWindowFullscreen(sdlWindow, 0);
        SDL_SetWindowBordered(sdlWindow, mode == 1 ? SDL_TRUE : SDL_FALSE);
    }
}

// The wish is recorded even for a record without a window. The size is read from the record, so
// callers that change it must store it before clipping.
void MXRenderer_GL::ClipCursor(MXRenderWindow* window, bool clip)
{
    window->m_bCursorClipped = clip;
    if (!window->m_pWindow)
        return;
    if (clip)
    {
        // In window coordinates, one less than the size each way: a 1280 by 720 window gives a
        // rectangle of 1279 by 719.
        const SDL_Rect rect = {0, 0, static_cast<int>(window->m_ulWidth) - 1,
                               static_cast<int>(window->m_ulHeight) - 1};
        SDL_SetWindowMouseRect(window->m_pWindow, &rect);
    }
    else
        SDL_SetWindowMouseRect(window->m_pWindow, nullptr);
}

// Applies a new mode to window and record, then rebuilds the back buffer. Pointers obtained from
// GetBackBuffer before this call are stale afterwards.
void MXRenderer_GL::ResizeSwapchain(MXRenderWindow* window, const MXDisplayMode& mode, int32_t windowMode)
{
    if (!window)
        return;
    uint32_t width = mode.m_ulWidth;
    uint32_t height = mode.m_ulHeight;
    if (windowMode == 3)
    {
        uint32_t desktopWidth = 0;
        uint32_t desktopHeight = 0;
        GetDesktopSize(desktopWidth, desktopHeight);
        if (desktopWidth && desktopHeight)
        {
            width = desktopWidth;
            height = desktopHeight;
        }
    }
    if (window->m_pWindow)
    {
        ApplyWindowMode(window, windowMode, width, height, mode.m_ulRefreshNumerator,
                        mode.m_ulRefreshDenominator);
        // Modes 0 and 3 take their size from the display; the others need it set, and only after
        // ApplyWindowMode has taken the window out of fullscreen.
        if (windowMode != 0 && windowMode != 3)
            SDL_SetWindowSize(window->m_pWindow, static_cast<int>(std::max(width, 1u)),
                              static_cast<int>(std::max(height, 1u)));
        if (windowMode == 3)
            SDL_SetWindowPosition(window->m_pWindow, 0, 0);
    }
    window->m_bFullscreen = windowMode == 0;
    window->m_iMode = windowMode;
    // An incomplete rate leaves the previous one in place, so a resize that gives only a size does
    // not lose the rate used to pace offscreen presents.
    if (mode.m_ulRefreshNumerator && mode.m_ulRefreshDenominator)
    {
        window->m_ulRefreshNumerator = mode.m_ulRefreshNumerator;
        window->m_ulRefreshDenominator = mode.m_ulRefreshDenominator;
    }
    // Stored before AllocateBackBuffer and ClipCursor, which both read the size from the record.
    window->m_ulWidth = std::max(width, 1u);
    window->m_ulHeight = std::max(height, 1u);
    window->m_ulBufferCount = 1;
    uint32_t errorCode = 0;
    if (!AllocateBackBuffer(window, errorCode))
        MXFatal("Failed to resize swap chain %i,%i (err code %s) swapchain    %x", width, height,
                ModeWord(windowMode), errorCode);
    // This also lifts the clip when going from a fullscreen mode to a windowed one.
    ClipCursor(window, windowMode == 0 || windowMode == 3);
}

// The back buffer keeps its size; when the window's drawable becomes larger or smaller, Present
// stretches the picture to it.
void MXRenderer_GL::EnterFullscreen(MXRenderWindow* window)
{
    if (!window)
        return;
    if (window->m_pWindow)
        SDL_SetWindowFullscreen(window->m_pWindow, SDL_WINDOW_FULLSCREEN);
    ClipCursor(window, true);
}

// Changes the back buffer's size and keeps the window's mode and refresh rate. With moveWindow
// unset the SDL window stays as it is, and Present scales the copy to fit.
void MXRenderer_GL::ResizeBuffers(MXRenderWindow* window, uint32_t width, uint32_t height, bool moveWindow)
{
    if (!window)
        return;
    window->m_ulWidth = std::max(width, 1u);
    window->m_ulHeight = std::max(height, 1u);
    window->m_ulBufferCount = 1;
    uint32_t errorCode = 0;
    if (!AllocateBackBuffer(window, errorCode))
        MXFatal("Failed to resize swap chain %i,%i (err code %s) swapchain    %x", width, height,
                "RESIZEBUFFER", errorCode);
    if (moveWindow && window->m_pWindow)
        SDL_SetWindowSize(window->m_pWindow, static_cast<int>(window->m_ulWidth),
                          static_cast<int>(window->m_ulHeight));
}

// The GL objects have to go while a context is current, so the context leaves the window first,
// the back buffer is released next, and the window and the record come last.
void MXRenderer_GL::DestroyRenderWindow(MXRenderWindow* window)
{
    if (!window)
        return;
    MXGLDevice* device = m_pApp ? m_pApp->GetDevice() : nullptr;
    // The context must not stay current on a window about to go.
    if (device && window->m_pWindow)
        device->MakeCurrent();
    ReleaseBackBuffer(window);
    // In a tool process the window stays open and only the record goes.
    if (window->m_pWindow && !IsToolProcess())
        SDL_DestroyWindow(window->m_pWindow);
    delete window;
}

void MXRenderer_GL::SetWindowPosition(MXRenderWindow* window, int32_t x, int32_t y)
{
    if (window && window->m_pWindow)
        SDL_SetWindowPosition(window->m_pWindow, x, y);
}

// The pointer returned is the SDL window, not a handle of the operating system's window system.
void* MXRenderer_GL::GetNativeWindow(MXRenderWindow* window)
{
    return window ? window->m_pWindow : nullptr;
}

void MXRenderer_GL::PumpWindowMessages(MXRenderWindow* window)
{
    if (m_pApp)
        m_pApp->PumpWindowMessages(window);
}

// Fetch this again after any resize: each allocation releases the old wrapper and makes another.
MXTextureSource* MXRenderer_GL::GetBackBuffer(MXRenderWindow* window)
{
    return window ? window->m_pBackBuffer : nullptr;
}

// Right and bottom are one past the last pixel: a window at x 100 with width 1280 gives 100 and
// 1380. On false the four outputs are left untouched.
bool MXRenderer_GL::GetWindowRect(MXRenderWindow* window, int32_t& left, int32_t& top, int32_t& right,
                                  int32_t& bottom)
{
    if (!window || !window->m_pWindow)
        return false;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window->m_pWindow, &x, &y);
    SDL_GetWindowSize(window->m_pWindow, &width, &height);
    left = x;
    top = y;
    right = x + width;
    bottom = y + height;
    return true;
}

// Shows the back buffer and holds the program to the frame rate. The order is flush, wait for the
// previous frame, copy and swap, set a fence for this frame, then pace. Records without a window,
// and offscreen devices, take the same path without the copy.
void MXRenderer_GL::Present(MXRenderWindow* window)
{
    if (!window || !m_pApp)
        return;
    // Skipped presents count too, so the numbers in the stall messages follow the calls made.
    ++window->m_uqPresents;
    MXGLDevice* device = m_pApp->GetDevice();
    constexpr uint64_t kSecondNs = 1'000'000'000ull;
    // Starts at 16,666,666 ns and is replaced when a rate is known: 144 Hz gives 6,944,444 ns, and
    // an offscreen rate of 60000/1001 gives 16,683,333 ns. The product of a second in nanoseconds
    // and a 32-bit denominator still fits in 64 bits.
    uint64_t period = kSecondNs / 60; // where no rate is known
    // If the context cannot be made current on the window, the frame is handled like an offscreen
    // one.
    const bool onWindow =
        window->m_pWindow && !device->IsOffscreen() && device->MakeCurrentOnWindow(window->m_pWindow);
    // The frame goes to the driver before the wait below, so it always has one to draw. Offscreen nobody
    // sees the frame, but a software rasteriser keeps queueing draws (memory, and a stop request waiting
    // behind them) until something flushes.
    glFlush();
    // At most one presented frame waits behind the one being drawn, as a swap chain holds it. Nothing else
    // holds the program back where the driver draws later than it is handed the frames (a software
    // rasteriser on a busy machine): it would queue frame after frame, and the memory it keeps for them.
    if (!WaitForLastFrame(window))
    {
        // The old fence stays in the record and this frame is not shown. Pacing is skipped as
        // well, since the wait has already used up its time bound.
        ++window->m_uqSkippedPresents;
        return;
    }
    if (onWindow)
    {
        // The drawable size is in pixels and can differ from the window size on high-density
        // displays, so the copy is aimed at this and not at the record's size.
        int drawableWidth = 0;
        int drawableHeight = 0;
        SDL_GL_GetDrawableSize(window->m_pWindow, &drawableWidth, &drawableHeight);
        // A blit obeys the scissor test and nothing else of the render state: switch it off around the copy.
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        if (scissor)
            glDisable(GL_SCISSOR_TEST);
        // A copy of equal size needs no filtering; linear filtering is used only when the picture
        // is stretched.
        const bool sameSize = drawableWidth == static_cast<int>(window->m_ulWidth) &&
                              drawableHeight == static_cast<int>(window->m_ulHeight);
        // Row 0 of our targets is the top; the window's row 0 is the bottom.
        glBlitNamedFramebuffer(window->m_uBackBufferFramebuffer, 0, 0, 0,
                               static_cast<GLint>(window->m_ulWidth), static_cast<GLint>(window->m_ulHeight),
                               0, drawableHeight, drawableWidth, 0, GL_COLOR_BUFFER_BIT,
                               sameSize ? GL_NEAREST : GL_LINEAR);
        if (scissor)
            glEnable(GL_SCISSOR_TEST);
        device->SwapWindow(window->m_pWindow);
        // A refresh rate of 0 means SDL does not know it, and the default period stays.
        SDL_DisplayMode displayMode{};
        if (SDL_GetWindowDisplayMode(window->m_pWindow, &displayMode) == 0 && displayMode.refresh_rate > 0)
            period = kSecondNs / static_cast<uint64_t>(displayMode.refresh_rate);
    }
    else if (window->m_ulRefreshNumerator && window->m_ulRefreshDenominator)
    {
        // The swap chain's own rate, as a window's display would give it.
        period = kSecondNs * window->m_ulRefreshDenominator / window->m_ulRefreshNumerator;
    }
    // Placed after the copy and the swap so that it covers them. WaitForLastFrame has deleted and
    // cleared the previous fence by now, so none is overwritten.
    window->m_pFrameFence = MXGLDevice::MakeFence();
    // Remembers which present the fence stands for, because the count moves on while later
    // presents are skipped.
    window->m_uqFencedPresent = window->m_uqPresents;
    // Start-up ends when the first frame is drawn and shown: reported then, for whoever times it. A first
    // frame still drawing after the bound is reported by the next present instead.
    if (!m_bFirstFrameReported &&
        MXGLDevice::WaitForFence(window->m_pFrameFence, m_uqFrameBoundNs) != MXGLDevice::eFenceWait::TimedOut)
    {
        m_bFirstFrameReported = true;
        std::printf("First frame presented\n");
        // Standard output is usually buffered when it goes to a pipe, so without the flush a
        // waiting process would see the line late.
        std::fflush(stdout);
    }
    if (m_bPacedPresents)
        PaceTo(window, period);
}

// Returns true when no earlier frame is outstanding, and false when the caller must skip this
// present. It waits at most the frame bound per call and gives up on the driver only after the
// longer stall bound.
bool MXRenderer_GL::WaitForLastFrame(MXRenderWindow* window)
{
    if (!window->m_pFrameFence)
        return true;
    const MXGLDevice::eFenceWait result = MXGLDevice::WaitForFence(window->m_pFrameFence, m_uqFrameBoundNs);
    if (result == MXGLDevice::eFenceWait::TimedOut)
    {
        const uint64_t now = GLNowNs();
        // The first timeout warns and starts the stall clock; later ones stay quiet until the
        // stall bound is reached, which ends the program. The clock starts after the first wait
        // has run out, so that wait is not part of the measured stall.
        if (!window->m_uqStalledSinceNs)
        {
            window->m_uqStalledSinceNs = now;
            MXWarningOn("Renderer_GL",
                        "Present %llu of window '%s' skipped: the GL driver has not finished present %llu (the "
                        "frame fence of the device context) within %llu ms; presents are skipped until it has",
                        static_cast<unsigned long long>(window->m_uqPresents), window->m_strName.c_str(),
                        static_cast<unsigned long long>(window->m_uqFencedPresent),
                        static_cast<unsigned long long>(m_uqFrameBoundNs / 1'000'000));
        }
        else if (now - window->m_uqStalledSinceNs >= m_uqStallBoundNs)
            MXFatalOn("Renderer_GL",
                      "The GL driver has not finished present %llu of window '%s' (the frame fence of the "
                      "device context) in %llu s: it makes no progress, so the program stops",
                      static_cast<unsigned long long>(window->m_uqFencedPresent), window->m_strName.c_str(),
                      static_cast<unsigned long long>((now - window->m_uqStalledSinceNs) / 1'000'000'000));
        // The fence is kept, so the next present waits for the same frame again.
        return false;
    }
    // Reached when the wait ended without a timeout; the message appears only if a stall had been
    // announced.
    if (window->m_uqStalledSinceNs)
        MXLogInfo("Renderer_GL", "Present %llu of window '%s' finished after %llu ms: presenting again",
                  static_cast<unsigned long long>(window->m_uqFencedPresent), window->m_strName.c_str(),
                  static_cast<unsigned long long>((GLNowNs() - window->m_uqStalledSinceNs) / 1'000'000));
    window->m_uqStalledSinceNs = 0;
    // A fence GL refused was warned; it covers nothing then.
    glDeleteSync(static_cast<GLsync>(window->m_pFrameFence));
    // Null tells the next call that nothing is outstanding until Present sets a new fence.
    window->m_pFrameFence = nullptr;
    return true;
}

void MXRenderer_GL::PaceTo(MXRenderWindow* window, uint64_t period)
{
    // At most one frame per period, also where the driver's swap returns at once (software drivers,
    // virtual displays, offscreen).
    const uint64_t now = GLNowNs();
    // With a 16 ms period and the last present at 100 ms, a call at 105 ms sleeps 11 ms. A call at
    // 130 ms does not sleep and restarts the schedule there, so a late frame is not followed by a
    // burst to catch up. Zero marks the first present.
    if (window->m_uqLastPresentNs && now < window->m_uqLastPresentNs + period)
    {
        std::this_thread::sleep_for(std::chrono::nanoseconds(window->m_uqLastPresentNs + period - now));
        // Advancing by the period instead of reading the clock again keeps a late wake-up from
        // adding to the following frames.
        window->m_uqLastPresentNs += period;
    }
    else
        window->m_uqLastPresentNs = now;
}

// --- Display modes --------------------------------------------------------------------------------------

void MXRenderer_GL::AppendDisplayModes(std::vector<MXDisplayMode> source, std::vector<MXDisplayMode>& modes)
{
    // Sorting by width, height and rate puts modes that look alike next to each other, which the
    // duplicate check below relies on. The list was passed by value, so the caller's order is not
    // disturbed.
    std::stable_sort(source.begin(), source.end(),
                     [](const MXDisplayMode& a, const MXDisplayMode& b)
                     {
                         // Rates decide only between equal sizes: 60000/1001 against 60/1 compares
                         // 60000 with 60060, so the slower one comes first.
                         if (a.m_ulWidth != b.m_ulWidth)
                             return a.m_ulWidth < b.m_ulWidth;
                         if (a.m_ulHeight != b.m_ulHeight)
                             return a.m_ulHeight < b.m_ulHeight;
                         // Cross-multiplied: exact for any denominators.
                         return static_cast<uint64_t>(a.m_ulRefreshNumerator) * b.m_ulRefreshDenominator <
                                static_cast<uint64_t>(b.m_ulRefreshNumerator) * a.m_ulRefreshDenominator;
                     });
    // Says whether the last entry holds a mode yet, so the first one is not compared with an
    // unfilled value.
    bool appended = false;
    MXDisplayMode last;
    for (const MXDisplayMode& mode : source)
    {
        // Rates are compared as whole hertz: 60000/1001 and 60/1 both give 60, and the first in
        // sorted order, 59.94, is kept. Entries already in the output before the call are not
        // compared.
        if (appended && mode.m_ulWidth == last.m_ulWidth && mode.m_ulHeight == last.m_ulHeight &&
            WholeRate(mode) == WholeRate(last))
            continue;
        MXDisplayMode entry = mode;
        entry.m_ulReserved = 0;
        modes.push_back(entry);
        last = entry;
        appended = true;
    }
}

// Appends the modes of display 0 to the list without clearing it. Without SDL video or without
// modes, the list stays as it was.
void MXRenderer_GL::GetDisplayModes(std::vector<MXDisplayMode>& modes)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    const int count = SDL_GetNumDisplayModes(0);
    if (count <= 0)
        return;
    std::vector<MXDisplayMode> source;
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode{};
        // One unreadable mode abandons the whole query; nothing has been appended at this point.
        if (SDL_GetDisplayMode(0, i, &mode) != 0)
            return;
        // The back buffer's format: 8 bits per colour channel.
        if (SDL_BITSPERPIXEL(mode.format) < 24)
            continue;
        // SDL gives whole rates, so the denominator is 1, and an unknown rate becomes 0/1. The
        // same size and rate in two pixel formats yields equal entries here, which
        // AppendDisplayModes reduces to one.
        source.push_back({static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h),
                          static_cast<uint32_t>(std::max(mode.refresh_rate, 0)), 1, 0});
    }
    AppendDisplayModes(std::move(source), modes);
}

// --- Cursors --------------------------------------------------------------------------------------------

bool MXRenderer_GL::IsPlainCursorName(const char* name)
{
    // The empty name stands for the arrow and is handled in LoadCursorFile before this check is
    // made.
    if (!name || !*name)
        return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    for (const char* c = name; *c; ++c)
    {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and fall below 0x20,
        // so accented names would be refused without this cast.
        const unsigned char ch = static_cast<unsigned char>(*c);
        // Separators and the colon are refused because the name is pasted into a path and has to
        // stay a file directly in the res folder.
        if (ch < 0x20 || ch == '/' || ch == '\\' || ch == ':')
            return false;
    }
    return true;
}

// Null means either that the name is not cached or that only the arrow's placeholder is there;
// SetCursor tries to load in both cases.
SDL_Cursor* MXRenderer_GL::FindCachedCursor(const char* name) const
{
    const auto it = m_CursorCache.find(name ? name : "");
    return it == m_CursorCache.end() ? nullptr : it->second;
}

// The name must not be null. The cursor returned belongs to the caller, and null means it could
// not be made.
SDL_Cursor* MXRenderer_GL::LoadCursorFile(const char* name)
{
    // System cursors need SDL video; before that the arrow stays unmade and a later call tries
    // again.
    if (!*name)
        return SDL_WasInit(SDL_INIT_VIDEO) ? SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW) : nullptr;
    if (!IsPlainCursorName(name))
    {
        MXWarningOn("Renderer_GL", "Cursor name '%s' is not a plain file name: showing the arrow", name);
        return nullptr;
    }
    // The root is joined without a separator, so it has to end in one: "data/" and "hand" give
    // "data/res/hand.bmp" once the backslashes are turned.
    std::string path = m_strDataRoot + "res\\" + name + ".bmp";
    std::replace(path.begin(), path.end(), '\\', '/');
    SDL_Surface* bitmap = SDL_LoadBMP(path.c_str());
    if (!bitmap)
        return nullptr;
    // The hot spot is the top left corner. SDL keeps its own copy of the picture, so the surface
    // can be freed right after.
    SDL_Cursor* cursor = SDL_CreateColorCursor(bitmap, 0, 0);
    SDL_FreeSurface(bitmap);
    return cursor;
}

// Looks in the cache, then tries the file, then falls back to the arrow. The cursor is set for the
// whole program; the window argument is not used.
void MXRenderer_GL::SetCursor(MXRenderWindow*, const char* name)
{
    const std::string key = name ? name : "";
    SDL_Cursor* cursor = FindCachedCursor(key.c_str());
    if (!cursor)
    {
        // A failed load stores nothing: the next call tries the file again.
        cursor = LoadCursorFile(key.c_str());
        if (cursor)
        {
            // The cache finds the cursor by name, and the owned list is what the destructor frees;
            // a new cursor has to go into both.
            m_CursorCache[key] = cursor;
            m_apOwnedCursors.push_back(cursor);
        }
    }
    // The arrow is not stored under the failing name, so that name is still looked up as a file
    // next time.
    if (!cursor && !key.empty())
    {
        cursor = FindCachedCursor("");
        if (!cursor && (cursor = LoadCursorFile("")) != nullptr)
        {
            m_CursorCache[""] = cursor;
            m_apOwnedCursors.push_back(cursor);
        }
    }
    // The current cursor is recorded even when it is null, but SDL is left alone then, because a
    // null there only redraws the cursor already shown.
    MXRenderApp::SetCurrentCursor(cursor);
    if (cursor)
        SDL_SetCursor(cursor);
}
