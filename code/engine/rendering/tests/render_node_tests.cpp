// Render nodes without a pipeline: the dependency walk, what a node without handler answers, and which
// nodes get one.
#include "RenderTestSupport.h"
#include "Rendering/Handlers/MXRenderNodeHandlerRecords.h"
#include "Rendering/MXProjectData_Core_RenderPipeline.h"
#include "Rendering/MXRenderNode.h"
#include "Rendering/MXRenderNodeHandler.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RenderNodeTest, TheDependencyWalkListsEachNodeOncePerFrameAfterItsDependencies)
{
    // shadow <- light <- compose, shadow <- compose: reached twice, listed once and first.
    MXRenderNodeImpl shadow(nullptr);
    MXRenderNodeImpl light(nullptr);
    MXRenderNodeImpl compose(nullptr);
    light.AddDependency(&shadow);
    compose.AddDependency(&light);
    compose.AddDependency(&shadow);

    std::vector<MXRenderNode*> order;
    compose.CollectDependenciesFirst(7, order);
    EXPECT_EQ(order, (std::vector<MXRenderNode*>{&shadow, &light, &compose}));
    compose.CollectDependenciesFirst(7, order);
    EXPECT_EQ(order.size(), 3u) << "the same frame adds nothing";
    order.clear();
    compose.CollectDependenciesFirst(8, order);
    EXPECT_EQ(order.size(), 3u) << "a new frame lists them again";

    // Without a handler a node is inert: enabled, nothing to record, no render pass.
    EXPECT_TRUE(compose.IsEnabled());
    EXPECT_FALSE(compose.HasCommandBuffer());
    EXPECT_EQ(compose.GetRenderPass(), nullptr);
    EXPECT_STREQ(compose.GetNodeType(), "");
}

// Pipeline files say which handler a node has and what its records are; the handler reads the records as
// its own types, so a node whose records are of other types (or missing) must not reach it.
TEST(RenderNodeTest, ANodeWhoseRecordsAreNotItsHandlersGetsNoHandler)
{
    render_test::Reflection();
    MXDeclareRenderPipelineTypes();
    MXDeclareRenderNodeRecordTypes();
    MXReflectedDataType* quadInput = MXRenderNodeHandler_DrawFullscreenQuad_Input::GetReflectedDataType();
    MXReflectedDataType* letterboxInput = MXRenderNodeHandler_Letterbox_Input::GetReflectedDataType();
    struct tCase
    {
        const char* m_szWhat;
        MXReflectedDataType* m_pInputType;
        bool m_bInputData;
        bool m_bHandler;
    };
    const tCase cases[] = {
        {"its own input", quadInput, true, true},
        {"no input record", nullptr, false, false},
        {"a type without its record", quadInput, false, false},
        {"another handler's input", letterboxInput, true, false},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szWhat);
        MXProjectData_Core_RenderNode data;
        data.m_strNodeType = "MXRenderNodeHandler_DrawFullscreenQuad";
        data.m_strDisplayName = "Quad";
        data.m_pInputNodeDataType = c.m_pInputType;
        data.m_pNodeInputData =
            c.m_bInputData ? c.m_pInputType->GetObjectConstructor()->CreateZeroed() : nullptr;
        MXRenderNodeImpl node(&data);
        MXTestLogInterface log;
        node.InitializeHandlers(nullptr, nullptr);
        EXPECT_EQ(node.GetHandler() != nullptr, c.m_bHandler);
        EXPECT_EQ(log.Count(MX_LOG_WARNING, "Quad"), c.m_bHandler ? 0 : 1);
        node.ShutdownHandler();
        if (data.m_pNodeInputData)
            c.m_pInputType->GetObjectConstructor()->Destroy(data.m_pNodeInputData);
    }
}
