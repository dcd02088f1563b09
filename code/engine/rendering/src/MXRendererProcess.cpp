/*
 * Drives the output windows once per frame: queued resizes are applied, window messages pumped,
 * resizes applied again and the remaining windows presented. None of this happens until
 * SetResourceContext has found a render provider; before that, Update only registers the event
 * listener. Resize requests are queued under a lock and carried out in Update, whereas the window
 * list is used without that lock. A window-destroyed event ends in RemoveWindow, which asks the
 * framework to stop once the list is empty.
 */
#include "Rendering/MXRendererProcess.h"

#include "Foundation/MXError.h"
#include "Framework/MXFrameworkImpl.h"
#include "Framework/MXPluginInitContext.h"
#include "Rendering/MXRenderInterfaceProvider.h"
#include "ResourceSystem/MXResourceSystem.h"
#include "ResourceSystem/MXResourceSystemTypes.h"

#include <algorithm>

MX_IMPLEMENT_TYPE(MXRendererProcess, MXProcess)

namespace
{
// Registration in Update and removal in the destructor both walk this list, so an event added here
// is covered by both; it also needs a case in OnFrameworkEvent.
constexpr uint32_t kWindowEvents[] = {FRAMEWORK_EVENT_APP_DEACTIVATED, FRAMEWORK_EVENT_APP_ACTIVATED,
                                      FRAMEWORK_EVENT_WINDOW_DESTROYED};

// The cast gives null for a null provider and for one that does not implement the presenter
// interface, so one test at the caller covers both.
MXRenderWindowPresenter* Presenter(MXRenderInterfaceProvider* provider)
{
    return dynamic_cast<MXRenderWindowPresenter*>(provider);
}
} // namespace

MXRendererProcess::MXRendererProcess()
{
    // The first one lives in the cell; a framework holds one renderer process.
    if (!m_InstanceCell.Get())
        m_InstanceCell.Set(this);
}

MXRendererProcess::~MXRendererProcess()
{
    MXFatalErrorInDestructorScope scope;
    // Listeners are removed only if Update managed to add them.
    if (m_bListening)
    {
        if (MXFrameworkImpl* framework = MXFrameworkImpl::GetInstance())
        {
            for (uint32_t event : kWindowEvents)
                framework->RemoveEventListener(event, this);
        }
    }
    if (m_pProvider)
    {
        for (MXRenderWindow* window : m_apWindows)
            m_pProvider->DestroyRenderWindow(window);
    }
    // A process that was created while another held the cell never took it, and must not clear the
    // other's entry.
    if (m_InstanceCell.Get() == this)
        m_InstanceCell.Set(nullptr);
}

MXRendererProcess* MXRendererProcess::GetInstance()
{
    static MXSharedMemoryPtr<MXRendererProcess> s_Cell(kCellTypeKey, kCellGroupKey);
    return s_Cell.Get();
}

void MXRendererProcess::SetResourceContext(const MXPluginInitContext& context)
{
    MXProcess::SetResourceContext(context);
    // The first provider found is kept and later contexts do not replace it. If the cast fails,
    // the pointer stays null and the next context is tried.
    if (!m_pProvider && context.m_pBinding)
    {
        if (MXRenderApiInfo* api = context.m_pBinding->GetCurrentRenderApi())
            m_pProvider = dynamic_cast<MXRenderInterfaceProvider*>(api->m_pInterfaceFactory);
    }
}

MXRenderWindow* MXRendererProcess::CreateRenderWindow(uint32_t width, uint32_t height, int32_t windowMode,
                                                      const char* name)
{
    if (!m_pProvider)
        return nullptr;
    // Set before the result is known, so a failed creation is not repeated by Update on every
    // frame. A window created by another caller before the first Update also suppresses the
    // default one.
    m_bWindowMade = true;
    MXRenderWindow* window =
        m_pProvider->CreateRenderWindow(width, height, 60, 1, windowMode, name, nullptr, nullptr);
    if (window)
        m_apWindows.push_back(window);
    return window;
}

void MXRendererProcess::RequestResize(void* nativeWindow, uint32_t width, uint32_t height, bool moveWindow)
{
    std::lock_guard lock(m_Lock);
    // A later request for the same window replaces the earlier one: only the last size matters.
    for (tResize& pending : m_aPendingResizes)
    {
        if (pending.m_pNativeWindow == nativeWindow)
        {
            pending = {nativeWindow, width, height, moveWindow};
            return;
        }
    }
    m_aPendingResizes.push_back({nativeWindow, width, height, moveWindow});
}

void MXRendererProcess::ApplyResizes()
{
    // Swapping the queue out keeps the lock short and leaves it free during ResizeBuffers, so a
    // resize requested from there is queued for the next call instead of blocking.
    std::vector<tResize> pending;
    {
        std::lock_guard lock(m_Lock);
        pending.swap(m_aPendingResizes);
    }
    // The queue is already emptied here, so without a presenter the requests are dropped, as are
    // those whose native handle matches no window.
    MXRenderWindowPresenter* presenter = Presenter(m_pProvider);
    if (!presenter)
        return;
    for (const tResize& resize : pending)
    {
        for (MXRenderWindow* window : m_apWindows)
        {
            if (presenter->GetNativeWindow(window) == resize.m_pNativeWindow)
                m_pProvider->ResizeBuffers(window, resize.m_ulWidth, resize.m_ulHeight, resize.m_bMove);
        }
    }
}

void MXRendererProcess::Update()
{
    // Tried on each update until the framework exists; the flag then prevents a second
    // registration.
    if (!m_bListening)
    {
        if (MXFrameworkImpl* framework = MXFrameworkImpl::GetInstance())
        {
            for (uint32_t event : kWindowEvents)
                framework->AddEventListener(event, this);
            m_bListening = true;
        }
    }
    if (!m_pProvider)
        return;
    // The stand-in for the pipelines' windows: one output window, made on the first frame.
    if (!m_bWindowMade)
    {
        CreateRenderWindow(kDefaultWidth, kDefaultHeight, 1, "Kelvaran");
    }
    ApplyResizes();
    MXRenderWindowPresenter* presenter = Presenter(m_pProvider);
    if (!presenter)
        return;
    // Pumping may remove windows (event 2): walk a copy.
    const std::vector<MXRenderWindow*> windows = m_apWindows;
    for (MXRenderWindow* window : windows)
    {
        // The copy may hold a window that was destroyed while an earlier one was pumped. Only the
        // pointer value is compared, so a dead window is skipped without being touched.
        if (std::find(m_apWindows.begin(), m_apWindows.end(), window) != m_apWindows.end())
            presenter->PumpWindowMessages(window);
    }
    // Resizes requested during the pumping take effect before this frame is presented.
    ApplyResizes();
    for (MXRenderWindow* window : m_apWindows)
    {
        presenter->Present(window);
        // Counts windows, not frames: two windows add 2 per update.
        ++m_uqPresents;
    }
}

void MXRendererProcess::RemoveWindow(void* nativeWindow)
{
    MXRenderWindowPresenter* presenter = Presenter(m_pProvider);
    if (!presenter || !nativeWindow)
        return;
    for (auto it = m_apWindows.begin(); it != m_apWindows.end(); ++it)
    {
        if (presenter->GetNativeWindow(*it) == nativeWindow)
        {
            MXRenderWindow* window = *it;
            // Taken off the list before it is destroyed, so a repeated event for the same handle
            // finds nothing to destroy twice. The erase invalidates the iterator, which is why the
            // loop ends here.
            m_apWindows.erase(it);
            m_pProvider->DestroyRenderWindow(window);
            break;
        }
    }
    if (m_apWindows.empty())
    {
        // The last window is gone: the program ends with 0 after this frame.
        if (MXFrameworkImpl* framework = MXFrameworkImpl::GetInstance())
            framework->RequestStop();
    }
}

void MXRendererProcess::OnFrameworkEvent(uint32_t eventIndex, void* argument)
{
    switch (eventIndex)
    {
    case FRAMEWORK_EVENT_APP_DEACTIVATED:
        // SDL confines the cursor only while the window has the focus: nothing to release.
        m_bForeground = false;
        break;
    case FRAMEWORK_EVENT_APP_ACTIVATED:
        m_bForeground = true;
        break;
    case FRAMEWORK_EVENT_WINDOW_DESTROYED:
        // The argument points to the native handle rather than being the handle itself. A missing
        // argument becomes null, which RemoveWindow ignores.
        RemoveWindow(argument ? *static_cast<void**>(argument) : nullptr);
        break;
    default:
        break;
    }
}
