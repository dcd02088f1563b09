/*
 * Owns the process's one GL 4.5 core context and the extra contexts that let other threads load
 * resources. Create tries SDL with a hidden window first and falls back to a surfaceless EGL
 * context; most methods then branch on m_eBackend. Loader contexts share objects with the device
 * context and are lent out by index through BindLoaderContext and ReleaseLoaderContext, normally
 * by way of MXGLLoaderContextScope. Threads without a context leave buffer and texture names in
 * lists that DeleteHandedOverObjects empties. Fences are polled here with a time limit instead of
 * being waited for inside the driver.
 */
#include "RenderGL/MXGLDevice.h"

#include "Foundation/MXError.h"
#include "PlatformSDL/MXSDLEventDispatcher.h"

#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

// Only the handles of the chosen backend are in use. m_apLoaderWindows and m_aLoaderContexts run
// in parallel: the same index names a context and the window it is bound to.
struct MXGLDevice::tImpl
{
    // SDL
    SDL_Window* m_pHiddenWindow = nullptr;
    SDL_GLContext m_Context = nullptr;
    std::vector<SDL_Window*> m_apLoaderWindows;
    std::vector<SDL_GLContext> m_aLoaderContexts;
    // EGL
    EGLDisplay m_Display = EGL_NO_DISPLAY;
    EGLConfig m_Config = nullptr;
    EGLContext m_EGLContext = EGL_NO_CONTEXT;
    std::vector<EGLContext> m_aEGLLoaderContexts;

    std::mutex m_LoaderLock;
    // One flag per loader context; its position is the index that BindLoaderContext returns. Read
    // and written under m_LoaderLock.
    std::vector<bool> m_abLoaderInUse;
    // Set once, under m_LoaderLock, after the vectors above; read without it.
    std::atomic<bool> m_bLoaderContextsMade{false};
    bool m_bFirstFrameBegun = false; // the device's thread only

    // Names freed on threads without a context, for the device's thread.
    std::mutex m_HandOverLock;
    // Both lists are guarded by m_HandOverLock and hold names that still exist in GL until
    // DeleteHandedOverObjects runs.
    std::vector<uint32_t> m_auHandedOverBuffers;
    std::vector<uint32_t> m_auHandedOverTextures;
};

namespace
{
// Does not own the device: Create returns the owning pointer, and the destructor clears this one.
std::atomic<MXGLDevice*> g_pDevice{nullptr};

#ifdef NDEBUG
constexpr bool kDebugContext = false;
#else
constexpr bool kDebugContext = true;
#endif

void GLAPIENTRY OnDebugMessage(GLenum, GLenum type, GLuint id, GLenum severity, GLsizei,
                               const GLchar* message, const void*)
{
    // Errors and undefined behaviour only: performance chatter of the driver is noise.
    if (type == GL_DEBUG_TYPE_ERROR || type == GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR ||
        severity == GL_DEBUG_SEVERITY_HIGH)
        MXWarningOn("Renderer_GL", "GL error 0x%x: %s", id, message);
}

// What every context of ours needs before its first draw.
void SetUpContext()
{
    // Puts the clip origin at the upper left and depth in 0 to 1, as in Direct3D. This is state of
    // a single context and is not shared, so a loader context without it would draw flipped
    // compared to the device's.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    if (kDebugContext && epoxy_has_gl_extension("GL_KHR_debug"))
    {
        glEnable(GL_DEBUG_OUTPUT);
        glDebugMessageCallback(&OnDebugMessage, nullptr);
    }
}

// Packs the version into one number for comparing: GL 4.6 gives 46, which passes the test for 45.
// Needs a current context.
uint32_t ReadVersion()
{
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    return static_cast<uint32_t>(major * 10 + minor);
}

// SDL keeps these attributes globally and applies them to windows and contexts made later, so this
// must run before the window is created, not just before the context.
void SetSDLContextAttributes(bool share)
{
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    if (kDebugContext)
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // Drawing goes into framebuffer textures; the window only receives the presented copy.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // With sharing on, SDL shares with whichever context is current at the moment of creation.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, share ? 1 : 0);
}

SDL_Window* CreateHiddenWindow()
{
    // Never shown or drawn to; it only gives a context a surface to be current on.
    return SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

const EGLint kEGLContextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        4,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        5,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_CONTEXT_OPENGL_DEBUG,
                                        kDebugContext ? EGL_TRUE : EGL_FALSE,
                                        EGL_NONE};
} // namespace

// On success the new context is current on the calling thread and error is empty. On failure the
// result is null and error holds the reasons of the attempts made, joined by semicolons.
std::unique_ptr<MXGLDevice> MXGLDevice::Create(bool allowSDL, std::string& error)
{
    if (g_pDevice.load())
    {
        error = "a GL device already exists";
        return nullptr;
    }
    std::unique_ptr<MXGLDevice> device(new MXGLDevice);
    device->m_pImpl = std::make_unique<tImpl>();
    tImpl& impl = *device->m_pImpl;

    bool made = false;
    if (allowSDL)
    {
        MXSDLEventDispatcher& dispatcher = MXSDLEventDispatcher::Get();
        dispatcher.Initialize();
        if (dispatcher.IsVideoAvailable())
        {
            SetSDLContextAttributes(false);
            impl.m_pHiddenWindow = CreateHiddenWindow();
            if (impl.m_pHiddenWindow)
                impl.m_Context = SDL_GL_CreateContext(impl.m_pHiddenWindow);
            // The order of the tests matters: the version can only be read once the context is
            // current. An older context counts as a failure and leads to the EGL attempt.
            if (impl.m_Context && SDL_GL_MakeCurrent(impl.m_pHiddenWindow, impl.m_Context) == 0 &&
                ReadVersion() >= 45)
            {
                made = true;
                device->m_eBackend = eBackend::SDL;
                const char* driver = SDL_GetCurrentVideoDriver();
                device->m_bOffscreen =
                    driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
            }
            else
            {
                // Kept although EGL may still succeed; if that fails too, the caller sees both
                // reasons.
                error = std::string("SDL GL 4.5 core context: ") + SDL_GetError();
                if (impl.m_Context)
                    SDL_GL_DeleteContext(impl.m_Context);
                if (impl.m_pHiddenWindow)
                    SDL_DestroyWindow(impl.m_pHiddenWindow);
                impl.m_Context = nullptr;
                impl.m_pHiddenWindow = nullptr;
            }
        }
    }

    if (!made)
    {
        // The extension is looked up without a display because it is a client extension, and it
        // must be known before a display of that platform is requested. Surfaceless means no
        // window system is needed.
        impl.m_Display =
            epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")
                ? eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                : EGL_NO_DISPLAY;
        EGLint major = 0;
        EGLint minor = 0;
        if (impl.m_Display == EGL_NO_DISPLAY || !eglInitialize(impl.m_Display, &major, &minor) ||
            !eglBindAPI(EGL_OPENGL_API))
        {
            error += (error.empty() ? "" : "; ") + std::string("no EGL surfaceless display");
            return nullptr;
        }
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                           EGL_PBUFFER_BIT,
                                           EGL_RENDERABLE_TYPE,
                                           EGL_OPENGL_BIT,
                                           EGL_RED_SIZE,
                                           8,
                                           EGL_GREEN_SIZE,
                                           8,
                                           EGL_BLUE_SIZE,
                                           8,
                                           EGL_ALPHA_SIZE,
                                           8,
                                           EGL_NONE};
        EGLint count = 0;
        if (!eglChooseConfig(impl.m_Display, configAttributes, &impl.m_Config, 1, &count) || count < 1)
        {
            error += "; no EGL config for GL";
            eglTerminate(impl.m_Display);
            return nullptr;
        }
        impl.m_EGLContext =
            eglCreateContext(impl.m_Display, impl.m_Config, EGL_NO_CONTEXT, kEGLContextAttributes);
        // The context is made current without any surface, so all drawing has to go to framebuffer
        // objects.
        if (impl.m_EGLContext == EGL_NO_CONTEXT ||
            !eglMakeCurrent(impl.m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, impl.m_EGLContext) ||
            ReadVersion() < 45)
        {
            error += "; no EGL GL 4.5 core context";
            if (impl.m_EGLContext != EGL_NO_CONTEXT)
                eglDestroyContext(impl.m_Display, impl.m_EGLContext);
            eglTerminate(impl.m_Display);
            return nullptr;
        }
        device->m_eBackend = eBackend::EGL;
        device->m_bOffscreen = true;
    }

    SetUpContext();
    device->m_ulVersion = ReadVersion();
    const GLubyte* renderer = glGetString(GL_RENDERER);
    device->m_strRenderer = renderer ? reinterpret_cast<const char*>(renderer) : "";
    // Stays at 1 if the query below writes nothing, which means no anisotropic filtering.
    GLfloat maxAnisotropy = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &maxAnisotropy);
    // A software rasteriser is held to 1, whatever the driver reports. Otherwise a reported 16.0
    // becomes 16, and values below 1 are raised to 1.
    device->m_ulMaxSamplerAnisotropy =
        device->IsSoftwareRasteriser() ? 1u : static_cast<uint32_t>(std::max(1.0f, maxAnisotropy));
    // With a software rasteriser BeginFrame makes no loader contexts; they then exist only if
    // CreateLoaderContexts is called directly.
    device->m_bLoaderContextsWithFrames = !device->IsSoftwareRasteriser();
    error.clear();
    // Published last, so another thread that gets the device through GetInstance sees its version,
    // renderer and limits filled in.
    g_pDevice.store(device.get());
    return device;
}

// The instance pointer is cleared before any context goes, so GetInstance no longer hands out the
// device during teardown. Contexts are unbound first, then deleted ahead of the windows they were
// made for.
MXGLDevice::~MXGLDevice()
{
    tImpl& impl = *m_pImpl;
    if (g_pDevice.load() == this)
        g_pDevice.store(nullptr);
    if (m_eBackend == eBackend::SDL)
    {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        for (SDL_GLContext context : impl.m_aLoaderContexts)
            SDL_GL_DeleteContext(context);
        for (SDL_Window* window : impl.m_apLoaderWindows)
            SDL_DestroyWindow(window);
        if (impl.m_Context)
            SDL_GL_DeleteContext(impl.m_Context);
        if (impl.m_pHiddenWindow)
            SDL_DestroyWindow(impl.m_pHiddenWindow);
    }
    else if (impl.m_Display != EGL_NO_DISPLAY)
    {
        eglMakeCurrent(impl.m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        for (EGLContext context : impl.m_aEGLLoaderContexts)
            eglDestroyContext(impl.m_Display, context);
        eglDestroyContext(impl.m_Display, impl.m_EGLContext);
        eglReleaseThread();
        // The display stays initialised: Mesa's surfaceless display is shared by the process and a second
        // device in the same process (tests) initialises it again cheaply.
    }
}

MXGLDevice* MXGLDevice::GetInstance()
{
    return g_pDevice.load();
}

// Asks about the calling thread only. A loader context counts as well as the device's, since
// buffers and textures are shared between them and can be deleted from either.
bool MXGLDevice::HasCurrentContext() const
{
    if (m_eBackend == eBackend::SDL)
        return SDL_GL_GetCurrentContext() != nullptr;
    return eglGetCurrentContext() != EGL_NO_CONTEXT;
}

void MXGLDevice::DeleteBuffers(const uint32_t* names, uint32_t count)
{
    DeleteOrHandOver(names, count, m_pImpl->m_auHandedOverBuffers, glDeleteBuffers);
}

void MXGLDevice::DeleteTextures(const uint32_t* names, uint32_t count)
{
    DeleteOrHandOver(names, count, m_pImpl->m_auHandedOverTextures, glDeleteTextures);
}

// Deletes at once if this thread has a context; otherwise copies the names, so the caller's array
// may go away after the call. For example, three buffers freed on a worker without a context stay
// in the list until the device's thread calls DeleteHandedOverObjects. Null or a count of 0 does
// nothing.
void MXGLDevice::DeleteOrHandOver(const uint32_t* names, uint32_t count, std::vector<uint32_t>& handedOver,
                                  void (*deleteNow)(int32_t, const uint32_t*))
{
    if (!names || count == 0)
        return;
    if (HasCurrentContext())
    {
        deleteNow(static_cast<int32_t>(count), names);
        return;
    }
    std::lock_guard lock(m_pImpl->m_HandOverLock);
    handedOver.insert(handedOver.end(), names, names + count);
}

// Call with a context current. Returns how many names were deleted.
uint32_t MXGLDevice::DeleteHandedOverObjects()
{
    std::vector<uint32_t> buffers;
    std::vector<uint32_t> textures;
    {
        // The lists are only swapped out under the lock; the GL calls come after it, so threads
        // handing over names do not wait for the driver.
        std::lock_guard lock(m_pImpl->m_HandOverLock);
        buffers.swap(m_pImpl->m_auHandedOverBuffers);
        textures.swap(m_pImpl->m_auHandedOverTextures);
    }
    if (!buffers.empty())
        glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
    if (!textures.empty())
        glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    return static_cast<uint32_t>(buffers.size() + textures.size());
}

// Goes back to the hidden window or, with EGL, to no surface. Use it to leave an output window or
// to bind the context on another thread; the context can be current on only one thread at a time.
bool MXGLDevice::MakeCurrent()
{
    if (m_eBackend == eBackend::SDL)
        return SDL_GL_MakeCurrent(m_pImpl->m_pHiddenWindow, m_pImpl->m_Context) == 0;
    return eglMakeCurrent(m_pImpl->m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_pImpl->m_EGLContext) ==
           EGL_TRUE;
}

// Puts the same device context on an output window, so all GL objects stay usable. With EGL there
// are no windows and the answer is false.
bool MXGLDevice::MakeCurrentOnWindow(SDL_Window* window)
{
    if (m_eBackend != eBackend::SDL || !window)
        return false;
    // Skips the driver call when nothing would change, as when one window is drawn frame after
    // frame.
    if (SDL_GL_GetCurrentWindow() == window && SDL_GL_GetCurrentContext() == m_pImpl->m_Context)
        return true;
    return SDL_GL_MakeCurrent(window, m_pImpl->m_Context) == 0;
}

void MXGLDevice::SwapWindow(SDL_Window* window)
{
    if (m_eBackend == eBackend::SDL && window)
        SDL_GL_SwapWindow(window);
}

// SDL applies the interval to the context that is current, so make the output window current
// first. False means it was not set, as with the EGL backend.
bool MXGLDevice::SetSwapInterval(int32_t interval)
{
    if (m_eBackend != eBackend::SDL)
        return false;
    return SDL_GL_SetSwapInterval(interval) == 0;
}

// The flush sends the fence to the GPU; without it the fence could stay in this context's queue,
// and another context polling it would never see it signalled. The caller owns the result and must
// release it with glDeleteSync.
void* MXGLDevice::MakeFence()
{
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    return fence;
}

// True only if the GPU finished in time; a timeout and a failed wait both give false. The fence is
// deleted in each case, which GL allows even while it is still pending.
bool MXGLDevice::FenceAndWait(uint64_t timeoutNanoseconds)
{
    void* fence = MakeFence();
    const eFenceWait result = WaitForFence(fence, timeoutNanoseconds);
    if (result == eFenceWait::TimedOut)
        MXWarningOn("Renderer_GL", "GL fence of this thread's context not signalled within %llu ms",
                    static_cast<unsigned long long>(timeoutNanoseconds / 1'000'000));
    if (fence)
        glDeleteSync(static_cast<GLsync>(fence));
    return result == eFenceWait::Signalled;
}

// A null fence is reported as Failed. The fence is polled before the time is checked, so a timeout
// of 0 still gives one honest look, and a fence signalled during the last sleep is not taken for a
// timeout.
MXGLDevice::eFenceWait MXGLDevice::WaitForFence(void* fence, uint64_t timeoutNanoseconds)
{
    // Polled with a zero timeout, which only reads the fence: the bound is ours, not the driver's. Once the
    // software rasteriser's drawing threads were stuck, a wait inside the driver (glFinish after a timed-out
    // wait) never returned; and that driver hands every context the fence of the last scene any of them
    // queued, so a blocking wait would also sit on one condition variable with other contexts' waiters.
    const auto start = std::chrono::steady_clock::now();
    const auto bound = std::chrono::nanoseconds(timeoutNanoseconds);
    // The fence is this context's: flushing its commands on the first poll is allowed, and needed where
    // it was made without MakeFence.
    GLbitfield flags = GL_SYNC_FLUSH_COMMANDS_BIT;
    auto pause = std::chrono::microseconds(20);
    for (;;)
    {
        const GLenum result = fence ? glClientWaitSync(static_cast<GLsync>(fence), flags, 0) : GL_WAIT_FAILED;
        if (result == GL_ALREADY_SIGNALED || result == GL_CONDITION_SATISFIED)
            return eFenceWait::Signalled;
        if (result == GL_WAIT_FAILED)
        {
            MXWarningOn("Renderer_GL", "GL fence wait failed: not a fence of this context");
            return eFenceWait::Failed;
        }
        // One flush is enough; the later polls only read the state.
        flags = 0;
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited >= bound)
            return eFenceWait::TimedOut;
        // Short sleeps: on two cores the drawing threads need the core this thread would spin on.
        std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(pause, bound - waited));
        // The sleeps grow 20, 40, 80, 160, 320 and then stay at 500 microseconds: short waits end
        // quickly and long ones cost few wake-ups. Each sleep is also cut to the time left.
        pause = std::min(pause * 2, std::chrono::microseconds(500));
    }
}

// Returns at once when the contexts exist. A context that cannot be made is skipped, so there may
// be fewer than kLoaderContexts, even none, and the work still counts as done.
void MXGLDevice::CreateLoaderContexts()
{
    tImpl& impl = *m_pImpl;
    if (impl.m_bLoaderContextsMade.load(std::memory_order_acquire))
        return;
    std::vector<SDL_Window*> windows;
    std::vector<SDL_GLContext> contexts;
    std::vector<EGLContext> eglContexts;
    if (m_eBackend == eBackend::SDL)
    {
        // They share with the device context, so it must be current here (a later call makes them
        // otherwise); each needs a surface of its own: a context cannot be current on a window another
        // thread holds.
        SDL_Window* currentWindow = SDL_GL_GetCurrentWindow();
        // Leaves m_bLoaderContextsMade false, so that a later call tries again.
        if (SDL_GL_GetCurrentContext() != impl.m_Context || !currentWindow)
            return;
        SetSDLContextAttributes(true);
        for (uint32_t i = 0; i < kLoaderContexts; ++i)
        {
            SDL_Window* window = CreateHiddenWindow();
            SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
            if (context)
            {
                SetUpContext();
                windows.push_back(window);
                contexts.push_back(context);
            }
            else if (window)
                SDL_DestroyWindow(window);
            // SDL makes a new context current as it creates it. The device's must be put back each
            // time: the next one has to share with it, and a loader context still current here
            // could not be bound by another thread.
            SDL_GL_MakeCurrent(currentWindow, impl.m_Context);
        }
        // Sharing is switched off again so that the global attributes do not affect contexts made
        // later.
        SetSDLContextAttributes(false);
    }
    else
    {
        for (uint32_t i = 0; i < kLoaderContexts; ++i)
        {
            // EGL takes the context to share with as an argument, so none has to be current. These
            // contexts get their SetUpContext in BindLoaderContext.
            EGLContext context =
                eglCreateContext(impl.m_Display, impl.m_Config, impl.m_EGLContext, kEGLContextAttributes);
            if (context != EGL_NO_CONTEXT)
                eglContexts.push_back(context);
        }
    }
    std::lock_guard lock(impl.m_LoaderLock);
    impl.m_apLoaderWindows = std::move(windows);
    impl.m_aLoaderContexts = std::move(contexts);
    impl.m_aEGLLoaderContexts = std::move(eglContexts);
    // Only one backend's list has entries, so the larger size is the number of contexts: 2 from
    // SDL and 0 from EGL give two free flags.
    impl.m_abLoaderInUse.assign(std::max(impl.m_aLoaderContexts.size(), impl.m_aEGLLoaderContexts.size()),
                                false);
    // The release store pairs with the acquire loads: a thread that reads true also sees the
    // filled vectors.
    impl.m_bLoaderContextsMade.store(true, std::memory_order_release);
}

bool MXGLDevice::HasLoaderContexts() const
{
    return m_pImpl->m_bLoaderContextsMade.load(std::memory_order_acquire);
}

// The first call only sets the flag; the contexts are made at the start of the second frame.
void MXGLDevice::BeginFrame()
{
    // Nothing before the first frame's present loads on another thread; making these (a driver context
    // each) is left until then, so the first frame is shown sooner.
    // Once made, this is one read a frame.
    if (m_pImpl->m_bFirstFrameBegun && m_bLoaderContextsWithFrames)
        CreateLoaderContexts();
    m_pImpl->m_bFirstFrameBegun = true;
}

// Returns the index to pass to ReleaseLoaderContext, or -1 if no context is free, none has been
// made yet or the driver refuses. It does not wait for one to be freed.
int32_t MXGLDevice::BindLoaderContext()
{
    tImpl& impl = *m_pImpl;
    int32_t index = -1;
    {
        std::lock_guard lock(impl.m_LoaderLock);
        // The slot is claimed under the lock, but the slower make-current runs outside it; the
        // claim already keeps other threads off that index.
        for (size_t i = 0; i < impl.m_abLoaderInUse.size(); ++i)
        {
            if (!impl.m_abLoaderInUse[i])
            {
                impl.m_abLoaderInUse[i] = true;
                index = static_cast<int32_t>(i);
                break;
            }
        }
    }
    if (index < 0)
        return -1;
    const bool current =
        m_eBackend == eBackend::SDL
            ? SDL_GL_MakeCurrent(impl.m_apLoaderWindows[index], impl.m_aLoaderContexts[index]) == 0
            : eglMakeCurrent(impl.m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE,
                             impl.m_aEGLLoaderContexts[index]) == EGL_TRUE;
    // Gives the claim back, or the slot would be lost for good.
    if (!current)
    {
        std::lock_guard lock(impl.m_LoaderLock);
        impl.m_abLoaderInUse[index] = false;
        return -1;
    }
    if (m_eBackend == eBackend::EGL)
        SetUpContext(); // the EGL loader contexts were never current before
    return index;
}

// Must run on the thread that bound the context, as only that thread can unbind it. The flush
// submits its commands, so that other contexts can go on to use what was loaded.
void MXGLDevice::ReleaseLoaderContext(int32_t index)
{
    tImpl& impl = *m_pImpl;
    glFlush();
    if (m_eBackend == eBackend::SDL)
        SDL_GL_MakeCurrent(impl.m_apLoaderWindows[index], nullptr);
    else
    {
        eglMakeCurrent(impl.m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglReleaseThread();
    }
    // Freed only after the context is unbound; otherwise another thread could claim it while it is
    // still current here.
    std::lock_guard lock(impl.m_LoaderLock);
    impl.m_abLoaderInUse[index] = false;
}

// Binds a loader context to the constructing thread for the life of the object, so create and
// destroy it on the same thread. Having no context is a normal outcome that the caller must
// handle.
MXGLLoaderContextScope::MXGLLoaderContextScope()
{
    MXGLDevice* device = MXGLDevice::GetInstance();
    if (!device)
        return;
    m_iIndex = device->BindLoaderContext();
    // Before they are made the caller takes its fallback (the device's thread) without a warning.
    if (m_iIndex < 0 && device->HasLoaderContexts())
        MXWarningOn("Renderer_GL", "No GL loader context free for this thread");
}

MXGLLoaderContextScope::~MXGLLoaderContextScope()
{
    // Nothing was bound, so there is nothing to give back.
    if (m_iIndex < 0)
        return;
    if (MXGLDevice* device = MXGLDevice::GetInstance())
        device->ReleaseLoaderContext(m_iIndex);
}
