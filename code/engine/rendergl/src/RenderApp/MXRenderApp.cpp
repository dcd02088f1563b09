/*
 * Sets up the render application: it creates the GL device and the render interface, opens output
 * windows and turns SDL events into framework, input and renderer calls. Events come from the SDL
 * dispatcher through EventListener to OnSDLEvent, which keeps those of its own windows and
 * joystick changes and passes them to the window procedure in m_Desc. WindowProcedure is the
 * default for that. Pumping happens only on the thread that constructed the object. The device has
 * to exist before the render interface and outlive it.
 */
#include "RenderGL/MXRenderApp.h"

#include "Foundation/MXError.h"
#include "Framework/MXFramework.h"
#include "Input/MXInputProcess.h"
#include "MemoryManager/MXMemoryManager.h"
#include "PlatformSDL/MXSDLEventDispatcher.h"
#include "RenderGL/MXGLDevice.h"
#include "RenderGL/MXRenderInterfaceSeam_GL.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXRendererProcess.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
std::atomic<MXRenderApp*> g_pApp{nullptr};
// Set in Initialize and compared in PumpWindowMessages.
std::thread::id g_MainThread;

// The arrow until the plug-in sets another; made on first use (SDL needs video for it).
SDL_Cursor*& CurrentCursorCell()
{
    // Handed out by reference, so GetCurrentCursor and SetCurrentCursor work on the same variable.
    static SDL_Cursor* s_pCursor = nullptr;
    return s_pCursor;
}

// A D3D 11_0 device reports this feature level; a GL 4.5 core context offers what the renderer needs of it.
constexpr int32_t kFeatureLevel = 0xB000;

void RaiseWindowEvent(uint32_t eventIndex, SDL_Window* window)
{
    if (MXFramework* framework = MXFramework::GetInstance())
    {
        // Listeners get the address of this local, so the pointer is good only during NotifyEvent.
        // Without a framework the event is dropped.
        SDL_Window* handle = window;
        framework->NotifyEvent(eventIndex, &handle);
    }
}
} // namespace

// Keeps the dispatcher's listener type out of the public header.
class MXRenderApp::EventListener final : public MXSDLEventListener
{
public:
    explicit EventListener(MXRenderApp* app) : m_pApp(app) {}
    void OnSDLEvent(const SDL_Event& event) override { m_pApp->OnSDLEvent(event); }

private:
    MXRenderApp* m_pApp;
};

// The memory manager is told last, when Initialize has created the device.
MXRenderApp::MXRenderApp(const MXRenderAppDesc& desc, bool pumpMessages, bool allowWindowSystem)
    : m_Desc(desc)
{
    Initialize(pumpMessages, allowWindowSystem);
    MXMemoryManager::Init()->OnInitializedNativeDevice();
}

MXRenderApp::~MXRenderApp()
{
    MXFatalErrorInDestructorScope scope;
    // The listener goes first, so that no event reaches an object being torn down.
    if (m_pListener)
        MXSDLEventDispatcher::Get().RemoveListener(m_pListener.get());
    if (g_pApp.load() == this)
        g_pApp.store(nullptr);
    // Its GL objects go while the device's context still exists.
    delete m_pRenderInterface;
    m_pRenderInterface = nullptr;
}

MXRenderApp* MXRenderApp::GetInstance()
{
    return g_pApp.load();
}

void MXRenderApp::Initialize(bool pumpMessages, bool allowWindowSystem)
{
    // True while the render interface is being created; set to false at the end of this method.
    m_bCommandListsSupported = true;
    m_bPumpMessages = pumpMessages;
    g_MainThread = std::this_thread::get_id();

    // The window class's stand-in: our windows' events reach the procedure through the dispatcher.
    if (!m_Desc.m_pfnWindowProcedure)
        m_Desc.m_pfnWindowProcedure = &MXRenderApp::WindowProcedure;
    std::string error;
    m_pDevice = MXGLDevice::Create(allowWindowSystem, error);
    if (!m_pDevice)
        MXFatal("Failed to create GL device - %s", error.c_str());
    // The EGL backend has no windows, so there are no events to listen for.
    if (m_pDevice->GetBackend() == MXGLDevice::eBackend::SDL)
    {
        m_pListener = std::make_unique<EventListener>(this);
        MXSDLEventDispatcher::Get().AddListener(m_pListener.get());
    }
    MXLogInfo("Default", "MXRenderApp - Using feature level %i", kFeatureLevel);
    // Set before the render interface is created, so code running during that creation can already
    // find the app through GetInstance.
    g_pApp.store(this);

    m_pRenderInterface = MXCreateRenderInterface_GL(pumpMessages);
    // GL builds no command lists of its own: every recording goes to the one context.
    m_bCommandListsSupported = false;
}

// Returns null with the EGL backend, which callers must expect. The fourth argument is not used. A
// size of 0 is raised to 1, so 0 by 600 opens as 1 by 600.
SDL_Window* MXRenderApp::CreateOutputWindow(uint32_t width, uint32_t height, bool captioned, SDL_Window*,
                                            bool composited)
{
    if (!m_pDevice || m_pDevice->GetBackend() != MXGLDevice::eBackend::SDL)
        return nullptr;
    // The OpenGL flag is what lets MakeCurrentOnWindow bind the device context to this window
    // later.
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    // Not resizable: a captioned window has no sizing border.
    if (!captioned || composited)
        flags |= SDL_WINDOW_BORDERLESS;
    SDL_Window* window =
        SDL_CreateWindow(m_Desc.m_strApplicationName.c_str(), 0, 0, static_cast<int>(std::max(width, 1u)),
                         static_cast<int>(std::max(height, 1u)), flags);
    // OnSDLEvent forwards window events only for ids in this list.
    if (window)
        m_aulWindowIds.push_back(SDL_GetWindowID(window));
    return window;
}

void MXRenderApp::PumpWindowMessages(MXRenderWindow*)
{
    // SDL expects events to be pumped on the thread that set up video, so calls from other threads
    // do nothing.
    if (!m_bPumpMessages || std::this_thread::get_id() != g_MainThread)
        return;
    MXSDLEventDispatcher::Get().Pump();
}

void MXRenderApp::OnSDLEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_WINDOWEVENT:
    {
        const uint32_t id = event.window.windowID;
        if (std::find(m_aulWindowIds.begin(), m_aulWindowIds.end(), id) == m_aulWindowIds.end())
            return; // not one of ours (a loader's hidden window, a splash screen)
        SDL_Window* window = SDL_GetWindowFromID(id);
        // The id is dropped before the procedure runs, so later events of a closed window are
        // ignored. The window pointer was looked up above and still reaches the procedure.
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            m_aulWindowIds.erase(std::remove(m_aulWindowIds.begin(), m_aulWindowIds.end(), id),
                                 m_aulWindowIds.end());
        m_Desc.m_pfnWindowProcedure(window, event);
        break;
    }
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
        // Joystick events belong to no window, hence the null; a custom procedure must accept it.
        m_Desc.m_pfnWindowProcedure(nullptr, event);
        break;
    default:
        break;
    }
}

// Joystick changes are handled first, because their window is null.
void MXRenderApp::WindowProcedure(SDL_Window* window, const SDL_Event& event)
{
    if (event.type == SDL_JOYDEVICEADDED || event.type == SDL_JOYDEVICEREMOVED)
    {
        if (MXInputProcess* input = MXInputProcess::GetInstance())
            input->OnDevicesChanged();
        return;
    }
    if (event.type != SDL_WINDOWEVENT)
        return;
    switch (event.window.event)
    {
    case SDL_WINDOWEVENT_CLOSE:
        // The window goes away for the user now; its owner destroys it on event 2.
        if (MXInputProcess* input = MXInputProcess::GetInstance())
            input->SetVibration(0.0f, 0.0f, nullptr);
        SDL_HideWindow(window);
        RaiseWindowEvent(FRAMEWORK_EVENT_WINDOW_DESTROYED, window);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Sets the chosen cursor again after a size change; there is none while SDL video is not
        // running.
        if (SDL_Cursor* cursor = GetCurrentCursor())
            SDL_SetCursor(cursor);
        // data1 and data2 are the new width and height; negative values become 0. This only files
        // a request with the renderer process.
        if (MXRendererProcess* renderer = MXRendererProcess::GetInstance())
            renderer->RequestWindowResize(window, std::max(event.window.data1, 0),
                                          std::max(event.window.data2, 0), 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        RaiseWindowEvent(FRAMEWORK_EVENT_APP_DEACTIVATED, window);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        RaiseWindowEvent(FRAMEWORK_EVENT_APP_ACTIVATED, window);
        break;
    default:
        break;
    }
}

// Creates the arrow only once SDL video is up; until then it returns null and the next call tries
// again.
SDL_Cursor* MXRenderApp::GetCurrentCursor()
{
    SDL_Cursor*& cursor = CurrentCursorCell();
    if (!cursor && SDL_WasInit(SDL_INIT_VIDEO))
        cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    return cursor;
}

// Only stores the cursor and does not call SDL_SetCursor, so the picture does not change here.
// Storing null brings the arrow back at the next GetCurrentCursor.
void MXRenderApp::SetCurrentCursor(SDL_Cursor* cursor)
{
    CurrentCursorCell() = cursor;
}
