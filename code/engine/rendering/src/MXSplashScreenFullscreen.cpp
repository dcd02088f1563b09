/*
 * Shows a splash screen by running a named render pipeline on a given window, and registers a
 * factory for such screens during static initialisation. Show creates the pipeline and Hide
 * destroys it; m_bShown makes a repeated call do nothing, and the destructor hides a screen that
 * is still up.
 */
#include "Rendering/MXSplashScreenFullscreen.h"

#include "Rendering/MXRenderPipeline.h"
#include "Rendering/MXRendererInterface.h"

MXSplashScreenFullscreen::MXSplashScreenFullscreen(const char* pipelineName, void* nativeWindow)
    : m_strPipelineName(pipelineName ? pipelineName : ""), m_pRenderer(MXRendererInterface::GetInstance()),
      m_pWindow(static_cast<MXRenderWindow*>(nativeWindow))
{
}

MXSplashScreenFullscreen::~MXSplashScreenFullscreen()
{
    Hide();
}

bool MXSplashScreenFullscreen::Show()
{
    if (m_bShown)
        return true;
    // The renderer is looked up once, in the constructor, so a screen built before it exists
    // cannot be shown later.
    if (!m_pRenderer)
        return false;
    // The lock spans both creation and set-up, so it is released only once the pipeline has its
    // swap chain and is marked initialised.
    m_pRenderer->LockRendering(true);
    m_pPipeline = m_pRenderer->CreatePipeline(m_strPipelineName.c_str());
    if (m_pPipeline)
    {
        m_pPipeline->SetSwapChain(m_pWindow, "SwapChain");
        m_pPipeline->SetInitialized(true);
    }
    m_bShown = true;
    m_pRenderer->LockRendering(false);
    return true;
}

bool MXSplashScreenFullscreen::Hide()
{
    if (!m_bShown)
        return false;
    m_bShown = false;
    if (m_pRenderer && m_pPipeline)
        m_pRenderer->DestroyPipeline(m_pPipeline);
    m_pPipeline = nullptr;
    return false;
}

void MXSplashScreenFullscreen::InstallFactory()
{
    MXSetFullscreenSplashFactory([](const char* pipelineName, void* nativeWindow) -> MXSplashScreen*
                                 { return new MXSplashScreenFullscreen(pipelineName, nativeWindow); });
}

namespace
{
// Every program with a renderer can show it; the resource system makes one only when given a window.
[[maybe_unused]] const bool s_bFactoryInstalled = (MXSplashScreenFullscreen::InstallFactory(), true);
} // namespace
