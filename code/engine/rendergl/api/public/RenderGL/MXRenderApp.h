// The application object of the GL back end: the GL device, the render interface made on it, the output
// windows' creation and their event handling. The renderer plug-in makes one during start-up; it lives
// until the process ends.
//
// Window events arrive through the program's one SDL event dispatcher. Only events of our output windows
// are handled: closing a window raises framework event 2, losing and gaining the focus events 0 and 1
// (each with a pointer to the window's handle), a size change is recorded with the renderer process, and a
// device change asks the input process to refresh its devices. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

union SDL_Event;
struct SDL_Window;
struct SDL_Cursor;
class MXGLDevice;
class MXRenderInterface;
class MXRenderWindow;

// Handles one event of an output window: the stand-in of a window procedure.
using MXWindowProcedure = void (*)(SDL_Window* window, const SDL_Event& event);

struct MXRenderAppDesc
{
    uint32_t m_ulWidth = 0;  // stored only
    uint32_t m_ulHeight = 0; // stored only
    uint8_t m_bFlagA = 0;    // stored only
    uint8_t m_bFlagB = 0;    // stored only
    uint64_t m_uqReserved0 = 0;
    uint32_t m_ulColourDepth = 0; // stored only
    uint32_t m_ulReserved1 = 0;
    MXWindowProcedure m_pfnWindowProcedure = nullptr;
    std::string m_strApplicationName; // title of every output window
    uint16_t m_usIconId = 0;          // stored only: SDL windows take their icon from the desktop entry
    uint64_t m_uqReserved2 = 0;
};

class MXRenderApp
{
public:
    // Makes the device (fatal when none can be made) and the render interface, then tells the memory
    // manager that the native device exists.
    MXRenderApp(const MXRenderAppDesc& desc, bool pumpMessages, bool allowWindowSystem = true);
    ~MXRenderApp();
    // The application of the process, or null.
    static MXRenderApp* GetInstance();

    // Creates a visible output window at (0, 0); null on failure. Captioned windows have a caption and
    // system buttons but no sizing border; composited ones are borderless and opaque (no transparent
    // windows here). The parent is ignored: SDL has no child windows.
    SDL_Window* CreateOutputWindow(uint32_t width, uint32_t height, bool captioned, SDL_Window* parent,
                                   bool composited);
    // Dispatches what is pending for the program's windows; nothing when pumping is off or off the main
    // thread (the events belong to it).
    void PumpWindowMessages(MXRenderWindow* window);
    // The handler every output window gets.
    static void WindowProcedure(SDL_Window* window, const SDL_Event& event);

    MXGLDevice* GetDevice() const { return m_pDevice.get(); }
    MXRenderInterface* GetRenderInterface() const { return m_pRenderInterface; }
    bool GetCommandListsSupported() const { return m_bCommandListsSupported; }
    bool GetPumpMessages() const { return m_bPumpMessages; }
    const MXRenderAppDesc& GetDesc() const { return m_Desc; }

    // The cursor output windows show; the arrow until the plug-in sets another.
    static SDL_Cursor* GetCurrentCursor();
    static void SetCurrentCursor(SDL_Cursor* cursor);

    // One event from the program's dispatcher.
    void OnSDLEvent(const SDL_Event& event);

private:
    class EventListener;

    void Initialize(bool pumpMessages, bool allowWindowSystem);

    MXRenderAppDesc m_Desc;
    std::unique_ptr<MXGLDevice> m_pDevice;
    MXRenderInterface* m_pRenderInterface = nullptr;
    bool m_bCommandListsSupported = true;
    bool m_bPumpMessages = true;
    std::unique_ptr<EventListener> m_pListener; // set while registered with the dispatcher
    std::vector<uint32_t> m_aulWindowIds; // SDL ids of our output windows
};
