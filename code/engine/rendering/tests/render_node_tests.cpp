// Render nodes without a pipeline: the dependency walk, and what a node without handler answers.
#include "Rendering/MXRenderNode.h"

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
