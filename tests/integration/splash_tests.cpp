// The fullscreen splash at start-up, on the real engine and the sample data offscreen: given a window and
// the splash pipeline, the resource system loads the start-up list first, then shows the splash pipeline
// on the window for the rest of its phases and takes it down at the end.
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "MXBootstrap.h"
#include "MessageSystem/MXMessageInterface.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXRenderPipeline.h"
#include "Rendering/MXRendererInterface.h"
#include "Rendering/MXSplashScreenFullscreen.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(FullscreenSplashTest, TheSplashPipelineShowsOnTheStartUpWindowWhileTheDataLoads)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    MXPluginInitContext context;
    context.m_pReflection = MXReflectionInterface::GetInstance();
    MXResourceSystem_Impl* resources = CreateResourceSystem(context);
    MXMessageInterface::CreateMessageSystem();
    CreateRenderer(context);
    MXFramework* framework = CreateFramework(context);
    MXRendererInterface* renderer = MXRendererInterface::GetInstance();
    ASSERT_NE(renderer, nullptr);
    MXRenderWindow* window = renderer->CreateRenderWindow(320, 180, 1, "Splash", nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    MXResourceInitOptions options;
    options.m_bImport = 1;
    options.m_bLoadRawAndCritical = 1;
    options.m_bLoadStatic = 1;
    options.m_strFullscreenSplashName = "splash_pipeline";
    options.m_pFullscreenSplashDevice = window;
    options.m_aStartupList = {{"splash_pipeline", "Rendering_Pipeline"},
                              {"quad_passes", "Rendering_Shader"},
                              {"backdrop", "Rendering_Texture"},
                              {"black", "Rendering_Texture"}};
    // Whenever the later phases report progress, the splash pipeline stands on the window.
    int shownWhileLoading = 0;
    resources->SetProgressTextHandler(
        [&](const char*)
        {
            const MXSplashScreenFullscreen* splash = MXSplashScreenFullscreen::GetInstance();
            if (splash && splash->IsShown() && splash->GetPipeline() &&
                splash->GetPipeline()->GetSwapChain() == window && splash->GetPipeline()->IsInitialized())
                ++shownWhileLoading;
        });
    MXTestLogInterface log;
    resources->Initialize(options);
    EXPECT_GT(shownWhileLoading, 0);
    EXPECT_EQ(MXSplashScreenFullscreen::GetInstance(), nullptr) << "taken down at the end of the start-up";
    std::vector<MXRenderPipeline*> pipelines;
    renderer->GetPipelines(pipelines);
    EXPECT_TRUE(pipelines.empty());
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "splash_pipeline"), 0);
    for (const tLoggedMessage& message : log.m_aMessages)
        if (message.m_ulLevel == MX_LOG_WARNING)
            ADD_FAILURE() << message.m_strText;

    framework->Shutdown();
    delete resources;
}
