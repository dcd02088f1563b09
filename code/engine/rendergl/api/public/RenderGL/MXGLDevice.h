// The GL device: the process's one GL 4.5 core context and the shared contexts of the loader threads.
//
// With SDL video (a display, or SDL's offscreen driver) the context lives on a hidden 1x1 SDL window and is
// made current on an output window to present; without video it is an EGL context on Mesa's surfaceless
// platform, which renders only into framebuffer textures. Either way the context keeps D3D's conventions:
// clip origin upper left, depth 0 to 1.
//
// Threads: a GL context is current on one thread at a time. The device's own context belongs to the thread
// that created it (the main thread). Loader threads take a shared context with MXGLLoaderContextScope and
// call FenceAndWait before anything they created is reported ready; VAOs and FBOs are not shared, so only
// the device's context makes them. On Mesa's software rasteriser there are no loader contexts (see
// BeginFrame) and every GL call is made on the device's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

class MXGLDevice
{
public:
    enum class eBackend : uint8_t
    {
        SDL, // SDL window context (x11, wayland or the offscreen driver)
        EGL, // EGL surfaceless, no window system at all
    };
    static constexpr uint32_t kLoaderContexts = 4;

    // Null with the reason in `error` when no GL 4.5 core context can be made. `allowSDL` false forces EGL.
    static std::unique_ptr<MXGLDevice> Create(bool allowSDL, std::string& error);
    ~MXGLDevice();
    MXGLDevice(const MXGLDevice&) = delete;
    MXGLDevice& operator=(const MXGLDevice&) = delete;

    // The device of the process, or null before one exists.
    static MXGLDevice* GetInstance();

    eBackend GetBackend() const { return m_eBackend; }
    // True when presenting shows nothing: EGL, or SDL's offscreen driver.
    bool IsOffscreen() const { return m_bOffscreen; }
    // GL major * 10 + minor, e.g. 45.
    uint32_t GetVersion() const { return m_ulVersion; }
    const std::string& GetRendererName() const { return m_strRenderer; }
    // Mesa's software rasteriser: the "GPU" is this machine's cores, and it draws only when flushed.
    bool IsSoftwareRasteriser() const { return m_strRenderer.find("llvmpipe") != std::string::npos; }
    // The highest anisotropy samplers are made with: the driver's limit, but 1 on Mesa's software
    // rasteriser, whose anisotropic filter walks a lookup's whole footprint on its level without a bound (a
    // steep or thin face then costs seconds per draw and stalls the frame). Settable for tests.
    uint32_t GetMaxSamplerAnisotropy() const { return m_ulMaxSamplerAnisotropy; }
    void SetMaxSamplerAnisotropy(uint32_t ulLevel) { m_ulMaxSamplerAnisotropy = ulLevel; }

    // Whether this thread has a GL context current now: the device's, or a loader context.
    bool HasCurrentContext() const;
    // Makes the device context current on this thread on its own surface.
    bool MakeCurrent();
    // Makes the device context current on an output window (SDL only; made with SDL_WINDOW_OPENGL).
    bool MakeCurrentOnWindow(SDL_Window* window);
    // Shows the window's default framebuffer; SDL only.
    void SwapWindow(SDL_Window* window);
    // Sets the swap interval of the window current now; false when the driver refuses it.
    bool SetSwapInterval(int32_t interval);

    // Makes the loader threads' shared contexts unless they exist; the device's thread, its context current.
    // Until then a loader context scope is not current, and says nothing.
    void CreateLoaderContexts();
    bool HasLoaderContexts() const;
    // The device's thread, as a frame begins: the second frame makes the loader contexts, unless the driver
    // is Mesa's software rasteriser. Its contexts all feed one set of drawing threads, and a loader context
    // uploading beside the device context's frames corrupted the heap or left those threads stuck about one
    // start in a hundred; there the loaders hand their textures to the device's thread instead.
    void BeginFrame();
    bool MakesLoaderContextsWithFrames() const { return m_bLoaderContextsWithFrames; }
    void SetLoaderContextsWithFrames(bool bMake) { m_bLoaderContextsWithFrames = bMake; } // for tests

    // Delete buffer or texture objects now where this thread has a context; otherwise (a loader thread that
    // let go of the last reference to a mesh or texture) hand them to the device's thread instead of
    // leaking them.
    void DeleteBuffers(const uint32_t* names, uint32_t count);
    void DeleteTextures(const uint32_t* names, uint32_t count);
    // Deletes what other threads handed over; the device's thread, every frame. The count deleted.
    uint32_t DeleteHandedOverObjects();

    enum class eFenceWait : uint8_t
    {
        Signalled,
        TimedOut,
        Failed, // not a fence GL knows (warned)
    };
    // glFenceSync and then glFlush on this thread's context: the fence is handed to the driver at once, as
    // a wait on it from another context needs, and a poll of it never has to flush.
    static void* MakeFence();
    // Waits up to the bound for a fence of this thread's context by polling it; the driver itself is never
    // asked to block, and nothing is finished in the fence's place: the caller reports a timeout.
    static eFenceWait WaitForFence(void* fence, uint64_t timeoutNanoseconds);
    // Waits until every GL command issued on this thread's context so far has completed (a fence, not a
    // pipeline drain of other contexts): after it, objects made here are complete for every shared context.
    // False (warned) when the fence did not signal within the bound or could not be made.
    static bool FenceAndWait(uint64_t timeoutNanoseconds = 30'000'000'000ull);

    struct tImpl;

private:
    friend class MXGLLoaderContextScope;
    MXGLDevice() = default;
    // Index of a loader context now current on this thread, or -1 when all are taken or binding failed.
    int32_t BindLoaderContext();
    void DeleteOrHandOver(const uint32_t* names, uint32_t count, std::vector<uint32_t>& handedOver,
                          void (*deleteNow)(int32_t, const uint32_t*));
    void ReleaseLoaderContext(int32_t index);

    std::unique_ptr<tImpl> m_pImpl;
    eBackend m_eBackend = eBackend::EGL;
    bool m_bOffscreen = true;
    bool m_bLoaderContextsWithFrames = true;
    uint32_t m_ulMaxSamplerAnisotropy = 1;
    uint32_t m_ulVersion = 0;
    std::string m_strRenderer;
};

// A loader context current on the calling thread while the scope lives. Any thread but the device's own.
class MXGLLoaderContextScope
{
public:
    MXGLLoaderContextScope();
    ~MXGLLoaderContextScope();
    MXGLLoaderContextScope(const MXGLLoaderContextScope&) = delete;
    MXGLLoaderContextScope& operator=(const MXGLLoaderContextScope&) = delete;
    // False when no device exists or every loader context is in use: make no GL calls then.
    bool IsCurrent() const { return m_iIndex >= 0; }

private:
    int32_t m_iIndex = -1;
};
