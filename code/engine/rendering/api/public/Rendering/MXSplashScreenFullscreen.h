// The fullscreen splash: while the resource system loads, a render pipeline (its splash pass) is shown on
// an existing window through the renderer. It has no progress text. Main thread only; at most one exists.
#pragma once

#include "Foundation/MXAutoSingleton_ProcessShared.h"
#include "ResourceSystem/MXSplashScreen.h"

#include <string>

class MXRendererInterface;
class MXRenderPipeline;
class MXRenderWindow;

class MXSplashScreenFullscreen final : public MXAutoSingleton<MXSplashScreenFullscreen>, public MXSplashScreen
{
public:
    // Hidden until shown. The window is a render window of the renderer.
    MXSplashScreenFullscreen(const char* pipelineName, void* nativeWindow);
    ~MXSplashScreenFullscreen() override;
    MXSplashScreenFullscreen(const MXSplashScreenFullscreen&) = delete;
    MXSplashScreenFullscreen& operator=(const MXSplashScreenFullscreen&) = delete;

    // Creates the pipeline on the window and activates it; true also when shown already. False without a
    // renderer.
    bool Show() override;
    // Destroys the pipeline; always answers false.
    bool Hide() override;
    void SetProgressText(const char*) override {}
    bool IsShown() const { return m_bShown; }
    MXRenderPipeline* GetPipeline() const { return m_pPipeline; }

    // Makes the resource system show this splash when it is given a start-up window.
    static void InstallFactory();

private:
    std::string m_strPipelineName;
    MXRendererInterface* m_pRenderer = nullptr;
    MXRenderWindow* m_pWindow = nullptr;
    MXRenderPipeline* m_pPipeline = nullptr;
    bool m_bShown = false;
};
