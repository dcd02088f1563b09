// The frame spine on the GL back end, offscreen: the renderer process, pipelines made from templates,
// their nodes and handlers, shared render targets and the present pass, with pixels read back from the
// swap chain's back buffer.
#include "Foundation/MXDebugDrawInterface.h"
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "MessageSystem/MXMessageInterface.h"
#include "MessageSystem/MXMessageSystem.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Reflection/MXReflectionInterface.h"
#include "RenderGL/MXRenderApp.h"
#include "RenderGL/MXRenderer_GL.h"
#include "RenderGL/MXTexture.h"
#include "RenderGLTestSupport.h"
#include "RenderInterfaceTestSupport.h"
#include "Rendering/MXPipelineTask_GenerateCommandBuffer.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderNode.h"
#include "Rendering/MXRenderNodeHandler_PresentSwapChain.h"
#include "Rendering/MXRenderPipeline.h"
#include "Rendering/MXRendererProcess.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// A handler that logs its hooks and clears its targets to a grey of its value pin.
class MXTestSpineHandler_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXTestSpineHandler_Input)
    MXProjectData_Core_RenderNodePinData_SwapChain* m_pOutput = nullptr;
    MXProjectData_Core_RenderNodePinData_Texture* m_pTarget = nullptr;
    MXProjectData_Core_RenderNodePinData_Float* m_pValue = nullptr;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXTestSpineHandler_Input, declaration)
{
    MX_MEMBER(declaration, m_pOutput);
    MX_MEMBER(declaration, m_pTarget);
    MX_MEMBER(declaration, m_pValue);
}

namespace
{
std::vector<std::string> g_aCalls;
}

class MXTestSpineHandler final : public MXRenderNodeHandler_InOut<MXTestSpineHandler_Input>
{
    MX_DECLARE_TYPE(MXTestSpineHandler)

    void Init(MXRenderInterface*) override { Log("init"); }
    void OnTask_Update(MXRenderInterface*) override { Log("update"); }
    void HandlerHook4(const std::vector<MXRenderInterface*>& interfaces) override
    {
        Log(interfaces.size() == 1 ? "hook4" : "hook4 with deferred interfaces");
    }
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override
    {
        Log("generate");
        const uint8_t grey =
            static_cast<uint8_t>(255.0f * (m_pInput->m_pValue ? m_pInput->m_pValue->m_fData : 1.0f));
        const uint8_t colour[4] = {grey, grey, grey, 255};
        for (void* target : {m_pInput->m_pOutput ? m_pInput->m_pOutput->m_pRenderTarget : nullptr,
                             m_pInput->m_pTarget ? m_pInput->m_pTarget->m_pRenderTexture : nullptr})
        {
            if (!target)
                continue;
            pInterface->SetRenderTarget(0, static_cast<MXTextureSource*>(target), true);
            pInterface->Clear(MXRenderInterface::kClearAllTargets, colour, 1.0f, 0);
        }
    }
    void HandlerHook7(MXRenderInterface*) override
    {
        Log(MXPipelineTask_GenerateCommandBuffer::IsMainThread() ? "hook7" : "hook7 off the main thread");
    }
    bool HasCommandBuffer() override { return true; }

private:
    void Log(const char* what) { g_aCalls.push_back(m_pNode->GetDisplayName() + std::string(":") + what); }
};
MX_IMPLEMENT_RENDER_NODE_HANDLER(MXTestSpineHandler)

namespace
{
using gl_test::PixelAt;
using gl_test::ReadPixels;

// A template as the pipeline editor makes it: global pins, nodes whose inputs share the pins' records,
// an optional buffer set and config set. The test owns it; it is found by name while it lives.
class tTemplate
{
public:
    explicit tTemplate(const char* name)
    {
        MXDeclareRenderPipelineTypes();
        MXTestSpineHandler_Input::GetReflectedDataType();
        m_pPipeline = new MXProjectData_Core_RenderPipeline;
        m_pPipeline->m_strName = name;
        m_pSwapChain =
            AddPin<MXProjectData_Core_RenderNodePinData_SwapChain>("SwapChain", RENDERNODEPIN_SWAPCHAIN);
        AddPin<MXProjectData_Core_RenderNodePinData_Camera>("Camera", RENDERNODEPIN_CAMERA);
        m_pFade = AddPin<MXProjectData_Core_RenderNodePinData_Float>("fade_amount", RENDERNODEPIN_FLOAT);
        m_pFade->m_fData = 1.0f;
    }
    ~tTemplate()
    {
        delete m_pPipeline;
        delete m_pBufferSet;
        delete m_pRegisteredConfigs;
    }

    template <typename T> T* AddPin(const char* name, eRenderNodePinType kind)
    {
        auto* pin = new MXProjectData_Core_RenderNodePin(
            MXReflectedObjCtorContext(name, 0, 0, 0, T::GetReflectedDataType(), kind));
        m_pPipeline->m_apGlobalPins.push_back(pin);
        return static_cast<T*>(pin->m_pPinData);
    }
    // A logging node that clears the back buffer (and the named render buffer) to the fade grey.
    MXTestSpineHandler_Input* AddLoggingNode(const char* displayName, const char* renderBuffer = nullptr)
    {
        auto* node = AddNode("MXTestSpineHandler", displayName);
        auto* input = static_cast<MXTestSpineHandler_Input*>(node->m_pNodeInputData);
        input->m_pOutput = m_pSwapChain;
        input->m_pValue = m_pFade;
        if (renderBuffer)
            input->m_pTarget = AddPin<MXProjectData_Core_RenderNodePinData_Texture>(
                renderBuffer, RENDERNODEPIN_RENDERTARGET);
        return input;
    }
    void AddPresentNode()
    {
        auto* node = AddNode("MXRenderNodeHandler_PresentSwapChain", "Present");
        static_cast<MXRenderNodeHandler_PresentSwapChain_Input*>(node->m_pNodeInputData)->m_pSwapChain =
            m_pSwapChain;
    }
    MXProjectData_Core_RenderNode* AddNode(const char* type, const char* displayName)
    {
        auto* node = new MXProjectData_Core_RenderNode(type);
        node->m_strDisplayName = displayName;
        m_pPipeline->m_apNodes.push_back(node);
        return node;
    }
    MXProjectData_Core_RenderBuffer* AddBuffer(const char* name, float resolutionMult)
    {
        if (!m_pBufferSet)
        {
            m_pBufferSet = new MXProjectData_Core_RenderBufferSet;
            m_pBufferSet->m_strName = std::string(m_pPipeline->m_strName) + " buffers";
            auto* reference = new MXProjectData_Core_RenderBufferSetRef;
            reference->m_pBufferSet = m_pBufferSet;
            m_pPipeline->m_apBufferSets.push_back(reference);
        }
        auto* buffer = new MXProjectData_Core_RenderBuffer;
        buffer->m_strName = name;
        buffer->m_fResolutionMult = resolutionMult;
        m_pBufferSet->m_apRenderBuffer.push_back(buffer);
        return buffer;
    }
    // A quality set whose default config skips the named node; registered beside the pipeline's copy.
    void SkipNodeByDefault(const char* displayName)
    {
        for (MXProjectData_Core_RenderConfigSet** set :
             {&m_pRegisteredConfigs, static_cast<MXProjectData_Core_RenderConfigSet**>(nullptr)})
        {
            auto* made = new MXProjectData_Core_RenderConfigSet;
            made->m_strName = "DebugInspect";
            for (uint32_t order : {0u, 1u})
            {
                auto* config = new MXProjectData_Core_RenderConfig;
                config->m_ulOrder = order;
                config->m_bIsDefault = order == 1;
                if (order == 1)
                {
                    auto* action = new MXProjectData_Core_RenderConfig_Action;
                    action->m_strName = "skipRenderNode";
                    action->m_strValue = displayName;
                    config->m_apActions.push_back(action);
                }
                made->m_apConfigs.push_back(config);
            }
            if (set)
                *set = made;
            else
                m_pPipeline->m_apConfigSets.push_back(made);
        }
    }

    MXProjectData_Core_RenderPipeline* m_pPipeline = nullptr;
    MXProjectData_Core_RenderNodePinData_SwapChain* m_pSwapChain = nullptr;
    MXProjectData_Core_RenderNodePinData_Float* m_pFade = nullptr;
    MXProjectData_Core_RenderBufferSet* m_pBufferSet = nullptr;
    MXProjectData_Core_RenderConfigSet* m_pRegisteredConfigs = nullptr;
};

// A framework for the job system and the events, the GL plug-in offscreen and a renderer process on it.
class FrameSpineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_aCalls.clear();
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        if (!MXSharedMemoryPtr<MXMessageInterface>("MXMessageInterface", "CORE_FRAMEWORK").Get())
            MXMessageInterface::CreateMessageSystem();
        m_Context.m_pReflection = MXReflectionInterface::GetInstance();
        m_pFramework = MXFramework::Create(m_Context);
        m_pRenderer = std::make_unique<MXRenderer_GL>(false);
        m_pRenderer->Initialize(true);
        m_pProcess = std::make_unique<MXRendererProcess>();
        m_pProcess->SetProvider(m_pRenderer.get());
    }
    void TearDown() override
    {
        m_pProcess.reset();
        m_pRenderer.reset();
        auto& registry = MXMessageSystem::tStaticData::EnsureInstancePointer();
        auto* registrations = registry.Get();
        registry.Set(nullptr);
        m_pFramework->Shutdown();
        registry.Set(registrations);
        if (!MXSharedMemoryPtr<MXMessageInterface>("MXMessageInterface", "CORE_FRAMEWORK").Get())
            MXMessageInterface::CreateMessageSystem();
    }

    // A pipeline of the template on a new offscreen swap chain, initialised.
    MXRenderPipelineImpl* Start(const char* templateName, MXRenderWindow** swapChainOut = nullptr,
                                uint32_t width = 64, uint32_t height = 48)
    {
        MXRenderWindow* swapChain =
            m_pProcess->CreateRenderWindow(width, height, 1, "Main Swap Chain", nullptr, nullptr);
        auto* pipeline = static_cast<MXRenderPipelineImpl*>(m_pProcess->CreatePipeline(templateName));
        pipeline->SetSwapChain(swapChain, "SwapChain");
        pipeline->SetInitialized(true);
        if (swapChainOut)
            *swapChainOut = swapChain;
        return pipeline;
    }

    MXPluginInitContext m_Context;
    MXFramework* m_pFramework = nullptr;
    std::unique_ptr<MXRenderer_GL> m_pRenderer;
    std::unique_ptr<MXRendererProcess> m_pProcess;
};
} // namespace

TEST_F(FrameSpineTest, APipelineFromATemplateRunsItsHooksInTheirPhasesAndPresentsEachFrame)
{
    tTemplate data("spine_phases");
    data.AddLoggingNode("A");
    data.AddLoggingNode("B");
    data.AddPresentNode();
    MXRenderWindow* swapChain = nullptr;
    MXRenderPipelineImpl* pipeline = Start("spine_phases", &swapChain);
    EXPECT_EQ(g_aCalls, (std::vector<std::string>{"A:init", "B:init"}));
    int32_t width = 0;
    int32_t height = 0;
    pipeline->GetResolution(width, height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);

    // Each update: the main-thread hook of the frame before, then the job's two phases.
    g_aCalls.clear();
    m_pProcess->Update();
    m_pProcess->Update();
    const std::vector<std::string> frame = {"A:hook7", "B:hook7", "A:update",   "B:update",
                                            "A:hook4", "B:hook4", "A:generate", "B:generate"};
    std::vector<std::string> twoFrames = frame;
    twoFrames.insert(twoFrames.end(), frame.begin(), frame.end());
    EXPECT_EQ(g_aCalls, twoFrames);
    EXPECT_EQ(swapChain->m_uqPresents, 2u);

    // A value set by name reaches the nodes; what they drew is in the back buffer.
    pipeline->SetFloatPin(0.0f, "fade_amount");
    pipeline->SetFloatPin(0.5f, "no_such_pin");
    pipeline->SetBoolPin(true, "fade_amount"); // a float pin is not a bool pin
    m_pProcess->Update();
    const auto* backBuffer = static_cast<MXTexture*>(swapChain->m_pBackBuffer);
    auto pixels = ReadPixels(*backBuffer);
    EXPECT_EQ(PixelAt(pixels, 64, 0, 0), (gl_test::tPixel{0, 0, 0, 255}));
    EXPECT_EQ(PixelAt(pixels, 64, 63, 47), (gl_test::tPixel{0, 0, 0, 255}));
    pipeline->SetFloatPin(1.0f, "fade_amount");
    m_pProcess->Update();
    pixels = ReadPixels(*backBuffer);
    EXPECT_EQ(PixelAt(pixels, 64, 10, 10), (gl_test::tPixel{255, 255, 255, 255}));

    // Rebuilt handlers start afresh: the init commands run once per initialisation.
    g_aCalls.clear();
    pipeline->SetInitialized(true);
    EXPECT_TRUE(g_aCalls.empty());
    pipeline->SetInitialized(false);
    pipeline->SetInitialized(true);
    EXPECT_EQ(g_aCalls, (std::vector<std::string>{"A:init", "B:init"}));
}

TEST_F(FrameSpineTest, TwoPipelinesShareOneRenderTargetPerSizeFreedAfterBothGo)
{
    tTemplate data("spine_shared");
    MXProjectData_Core_RenderBuffer* half = data.AddBuffer("half", 0.5f);
    // So small a multiplier truncates to no texel: the target is one texel and is still given back.
    MXProjectData_Core_RenderBuffer* tiny = data.AddBuffer("tiny", 0.001f);
    data.AddLoggingNode("A", "half");
    data.AddPresentNode();

    MXRenderPipelineImpl* first = Start("spine_shared");
    MXRenderPipelineImpl* second = Start("spine_shared");
    ASSERT_EQ(half->GetSharedTargets().size(), 1u);
    const auto& [halfKey, halfTarget] = *half->GetSharedTargets().begin();
    EXPECT_EQ(halfKey.m_ulWidth, 32u);
    EXPECT_EQ(halfKey.m_ulHeight, 24u);
    EXPECT_EQ(halfTarget.m_iUseCount, 2);
    auto* texture = static_cast<MXTexture*>(halfTarget.m_pRenderTexture);
    EXPECT_EQ(texture->GetWidth(), 32u);
    EXPECT_EQ(first->FindRenderBufferTexture("half"), texture);
    EXPECT_EQ(second->FindRenderBufferTexture("half"), texture);
    ASSERT_EQ(tiny->GetSharedTargets().size(), 1u);
    EXPECT_EQ(tiny->GetSharedTargets().begin()->first.m_ulWidth, 1u);
    EXPECT_EQ(tiny->GetSharedTargets().begin()->first.m_ulHeight, 1u);
    EXPECT_EQ(static_cast<MXTexture*>(tiny->GetSharedTargets().begin()->second.m_pRenderTexture)->GetWidth(),
              1u);

    // The render-target pin of the same name is bound to it, and the node draws into it.
    m_pProcess->Update();
    const auto pixels = ReadPixels(*texture);
    EXPECT_EQ(PixelAt(pixels, 32, 31, 23), (gl_test::tPixel{255, 255, 255, 255}));

    m_pProcess->DestroyPipeline(first);
    ASSERT_EQ(half->GetSharedTargets().size(), 1u);
    EXPECT_EQ(half->GetSharedTargets().begin()->second.m_iUseCount, 1);
    m_pProcess->Update(); // the other pipeline still draws into it
    m_pProcess->DestroyPipeline(second);
    EXPECT_TRUE(half->GetSharedTargets().empty());
    EXPECT_TRUE(tiny->GetSharedTargets().empty());
    // The template's own buffer records keep their values: sizes are worked out per pipeline.
    EXPECT_EQ(half->m_fResolutionMult, 0.5f);
    EXPECT_EQ(half->m_ulWidth, 0u);
}

TEST_F(FrameSpineTest, ASkippedNodeHasNoHandlerAndAnUnknownNodeTypeWarnsOnceWhileTheRestRenders)
{
    tTemplate data("spine_skip");
    data.AddLoggingNode("A");
    data.AddLoggingNode("Debug Inspect");
    data.AddNode("MXRenderNodeHandler_DoesNotExist", "Missing");
    data.AddPresentNode();
    data.SkipNodeByDefault("Debug Inspect");

    MXTestLogInterface log;
    MXRenderWindow* swapChain = nullptr;
    MXRenderPipelineImpl* pipeline = Start("spine_skip", &swapChain);
    EXPECT_EQ(log.Count(MX_LOG_WARNING,
                        "Failed to find render handler 'MXRenderNodeHandler_DoesNotExist' for "
                        "render node - are you possibly missing a codelib reference?"),
              1);
    const std::vector<MXRenderNodeImpl*>& nodes = pipeline->GetActiveNodes();
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_NE(nodes[0]->GetHandler(), nullptr);
    EXPECT_EQ(nodes[1]->GetHandler(), nullptr); // skipped, still walked
    EXPECT_EQ(nodes[2]->GetHandler(), nullptr);
    EXPECT_TRUE(nodes[2]->IsEnabled());
    EXPECT_FALSE(nodes[2]->HasCommandBuffer());
    EXPECT_NE(nodes[3]->GetHandler(), nullptr);

    g_aCalls.clear();
    for (int frame = 0; frame < 3; ++frame)
        m_pProcess->Update();
    for (const std::string& call : g_aCalls)
        EXPECT_EQ(call.rfind("A:", 0), 0u) << call;
    EXPECT_EQ(g_aCalls.size(), 12u);
    EXPECT_EQ(swapChain->m_uqPresents, 3u);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "Failed to find render handler"), 1); // not per frame
    const auto pixels = ReadPixels(*static_cast<MXTexture*>(swapChain->m_pBackBuffer));
    EXPECT_EQ(PixelAt(pixels, 64, 5, 5), (gl_test::tPixel{255, 255, 255, 255}));
}

TEST_F(FrameSpineTest, CamerasAndTheSwapChainSurviveReinitialisationAndSuspension)
{
    tTemplate data("spine_camera");
    data.AddLoggingNode("A");
    data.AddPresentNode();
    std::unique_ptr<MXRenderCamera> camera(m_pProcess->CreateCamera());
    MXRenderWindow* swapChain = nullptr;
    MXRenderWindow* made = m_pProcess->CreateRenderWindow(64, 48, 1, "Main Swap Chain", nullptr, nullptr);
    auto* pipeline = static_cast<MXRenderPipelineImpl*>(m_pProcess->CreatePipeline("spine_camera"));
    pipeline->SetSwapChain(made, "SwapChain");
    pipeline->SetCamera(camera.get(), "Camera");
    pipeline->SetCamera(camera.get(), "fade_amount"); // not a camera pin: warned, left alone
    pipeline->SetInitialized(true);
    swapChain = pipeline->GetSwapChain();
    ASSERT_EQ(swapChain, made);

    // Re-initialisations replace the pipeline's camera copies (the leak check sees any that are not).
    for (int round = 0; round < 3; ++round)
    {
        pipeline->SetInitialized(false);
        pipeline->SetInitialized(true);
    }
    std::vector<MXRenderCamera*> cameras;
    m_pProcess->CollectCameras(cameras);
    EXPECT_EQ(cameras, std::vector<MXRenderCamera*>{camera.get()});
    EXPECT_EQ(m_pProcess->FindCameraById(camera->GetId()), camera.get());

    // The source moves on the main thread; the job renders from its copy of the frame.
    camera->SetPosition({1.0f, 2.0f, 3.0f});
    m_pProcess->Update();
    const auto* pinData = static_cast<MXProjectData_Core_RenderNodePinData_Camera*>(
        pipeline->FindGlobalPin("Camera")->m_pPinData);
    MXVector3 position;
    static_cast<MXRenderCamera*>(pinData->m_pRenderCamera)->GetPosition(position);
    EXPECT_EQ(position.y, 2.0f);

    // Suspending keeps the swap chain that resuming binds again.
    m_pProcess->SuspendPipelines(5, nullptr, 0);
    EXPECT_EQ(pipeline->GetInstance(), nullptr);
    m_pProcess->Update(); // nothing of the suspended pipeline runs
    m_pProcess->ResumePipelines(6, nullptr, 0);
    ASSERT_NE(pipeline->GetInstance(), nullptr);
    EXPECT_TRUE(pipeline->IsInitialized());
    const auto* swapPin = static_cast<MXProjectData_Core_RenderNodePinData_SwapChain*>(
        pipeline->FindGlobalPin("SwapChain")->m_pPinData);
    EXPECT_EQ(swapPin->m_pSwapChain, swapChain);
    EXPECT_EQ(swapPin->m_pRenderTarget, swapChain->m_pBackBuffer);
    const uint64_t presents = swapChain->m_uqPresents;
    m_pProcess->Update();
    EXPECT_EQ(swapChain->m_uqPresents, presents + 1);
}

TEST_F(FrameSpineTest, FinishedGenerationsCountAtMostOnce)
{
    tTemplate data("spine_semaphore");
    MXRenderPipelineImpl* pipeline = Start("spine_semaphore");
    // Frames generated while the main thread prepared none (the pipeline was not initialised): one wait
    // goes through, the next waits for the next generation.
    for (int frame = 0; frame < 4; ++frame)
        pipeline->SignalFrameGenerated();
    pipeline->PrepareFrame();
    EXPECT_FALSE(pipeline->GetFrameSemaphore().TryWait());
    pipeline->SignalFrameGenerated();
    EXPECT_TRUE(pipeline->GetFrameSemaphore().TryWait());
}

// Debug drawing lives as long as it was given: every update hands the records over and ages them, so a
// record of lifetime 0 is drawn in one frame and a tagged one until its tag goes.
TEST_F(FrameSpineTest, EveryUpdateHandsTheDebugDrawingOverAndLetsItExpire)
{
    MXDebugDrawInterface* draw = MXDebugDrawInterface::GetInterface();
    ASSERT_NE(draw, nullptr);
    draw->DrawLine({0, 0, 0}, {1, 0, 0}, 0.0f, 0xffffffffu);
    draw->StartTag(7);
    draw->DrawLine({0, 0, 0}, {0, 1, 0}, -1.0f, 0xffffffffu);
    draw->EndTag();
    const MXRenderDebugManager::tDrawLists& lists = m_pProcess->GetDebugDrawLists();
    const uint32_t expected[] = {2, 1, 1};
    for (uint32_t frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(frame);
        m_pProcess->Update();
        EXPECT_EQ(lists.m_Lines.GetCount(), expected[frame]);
    }
    draw->RemoveTagged(7);
    m_pProcess->Update();
    EXPECT_EQ(lists.m_Lines.GetCount(), 0u);
}

TEST_F(FrameSpineTest, AMissingTemplateWarnsAndLeavesAnEmptyPipeline)
{
    MXTestLogInterface log;
    auto* pipeline = static_cast<MXRenderPipelineImpl*>(m_pProcess->CreatePipeline("no_such_pipeline"));
    EXPECT_EQ(log.Count(MX_LOG_WARNING,
                        "Tried to create pipeline instance from template 'no_such_pipeline', but template "
                        "wasn't found"),
              1);
    EXPECT_TRUE(pipeline->GetNodes().empty());
    std::unique_ptr<MXRenderCamera> camera(m_pProcess->CreateCamera());
    pipeline->SetCamera(camera.get(), "Camera");
    pipeline->SetInitialized(true);
    EXPECT_EQ(
        log.Count(MX_LOG_WARNING, "Failed to find global camera pin 'Camera' in pipeline 'no_such_pipeline'"),
        1);
    EXPECT_EQ(pipeline->FindCameraById(camera->GetId()), nullptr);
    m_pProcess->Update();
    gl_test::ExpectFatal([&] { m_pProcess->CreatePipeline(""); },
                         "Tried to create pipeline instance, but no name was passed");
}

TEST_F(FrameSpineTest, DisplayChangesApplyOnceAtTheNextUpdateAndTheBackBufferSizeIsRecorded)
{
    tTemplate data("spine_display");
    data.AddLoggingNode("A");
    data.AddPresentNode();
    MXRenderWindow* swapChain = nullptr;
    MXRenderPipelineImpl* pipeline = Start("spine_display", &swapChain);
    m_pProcess->Update();
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_FALSE(m_pProcess->GetBackBufferInfo(width, height));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);

    // Two mode changes before an update: the second is applied, once; regaining the foreground while
    // that reset is pending adds no second one.
    g_aCalls.clear();
    MXDisplayMode first;
    first.m_ulWidth = 100;
    first.m_ulHeight = 50;
    MXDisplayMode second;
    second.m_ulWidth = 80;
    second.m_ulHeight = 40;
    m_pProcess->SetDisplayMode(first, 1);
    m_pProcess->SetDisplayMode(second, 1);
    SDL_Window* none = nullptr;
    m_pProcess->OnFrameworkEvent(FRAMEWORK_EVENT_APP_ACTIVATED, &none);
    m_pProcess->Update();
    EXPECT_EQ(std::count(g_aCalls.begin(), g_aCalls.end(), "A:init"), 1);
    EXPECT_EQ(swapChain->m_ulWidth, 80u);
    pipeline->GetResolution(width, height);
    EXPECT_EQ(width, 80);
    EXPECT_EQ(height, 40);
    m_pProcess->GetBackBufferInfo(width, height);
    EXPECT_EQ(width, 80);
    g_aCalls.clear();
    m_pProcess->Update();
    EXPECT_EQ(std::count(g_aCalls.begin(), g_aCalls.end(), "A:init"), 0);

    // Without a provider nothing is made and the thread hooks answer 0.
    MXRenderInterfaceProvider* provider = m_pProcess->GetProvider();
    m_pProcess->SetProvider(nullptr);
    EXPECT_EQ(m_pProcess->CreateRenderWindow(8, 8, 1, "none", nullptr, nullptr), nullptr);
    EXPECT_EQ(m_pProcess->BeginRenderThreadAccess(), 0);
    m_pProcess->SetProvider(provider);
    EXPECT_EQ(m_pProcess->BeginRenderThreadAccess(), 1);
    EXPECT_EQ(m_pProcess->EndRenderThreadAccess(), 1);
}

// A pipeline's copy of its template may hold references still waiting to be resolved (here to a buffer
// set not loaded yet); a pipeline gone before they resolve takes them out of the queue.
TEST_F(FrameSpineTest, APipelineGoneBeforeItsReferencesResolveLeavesNothingQueued)
{
    tTemplate made("unresolved");
    made.AddPresentNode();
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    void* absent = nullptr;
    MXGuid unknown;
    MXGuid::GenerateNew(unknown);
    reflection->QueuePendingXRef(&absent, "not_loaded_buffers", unknown,
                                 MXProjectData_Core_RenderBufferSet::GetReflectedDataType());
    reflection->ResolvePendingXRefs(true);
    ASSERT_NE(absent, nullptr) << "a stand-in for the absent buffer set";
    auto* reference = new MXProjectData_Core_RenderBufferSetRef;
    reference->m_pBufferSet = static_cast<MXProjectData_Core_RenderBufferSet*>(absent);
    made.m_pPipeline->m_apBufferSets.push_back(reference);

    MXRenderPipelineImpl* pipeline = Start("unresolved");
    m_pProcess->Update();
    m_pProcess->DestroyPipeline(pipeline);
    m_pProcess->Update();
    // Writes into the freed copy unless its pending references went with it (AddressSanitizer).
    reflection->ResolvePendingXRefs(false);
}
