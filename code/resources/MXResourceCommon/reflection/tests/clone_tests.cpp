// Clone: deep copies through an in-memory archive.
#include "ArchiveTestSupport.h"
#include "ArchiveTestTypes.h"

#include <gtest/gtest.h>

using namespace archive_test;

namespace
{
MXReflectedDataType* NodeType()
{
    return MXArcTest_Node::GetReflectedDataType();
}

MXArcTest_Node* CloneNode(const MXArcTest_Node& node)
{
    return static_cast<MXArcTest_Node*>(Reflection()->Clone(&node, NodeType()));
}
} // namespace

TEST(ReflectionClone, CopiesAreDeepShareCrossReferencesAndGetFreshGuids)
{
    MXArcTest_Target registered("registered");
    MXArcTest_Target owned("owned");
    MXArcTest_Leaf leaf;
    leaf.m_strLabel = "leaf";
    MXArcTest_Node child;
    child.m_strName = "child";
    MXArcTest_Node node;
    node.m_strName = "template";
    MXGuid::GenerateNew(node.m_Guid);
    node.m_ulNotStored = 99;
    node.m_pOpaque = &node;
    node.m_pShared = &leaf;
    node.m_pSharedAgain = &leaf;
    node.m_aInline.resize(1);
    node.m_pTarget = &registered;
    node.m_pOwnedTarget = &owned;
    node.m_pChild = &child;

    MXArcTest_Node* first = CloneNode(node);
    MXArcTest_Node* second = CloneNode(node);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (MXArcTest_Node* copy : {first, second})
    {
        EXPECT_EQ(copy->m_strName, "template");
        ASSERT_NE(copy->m_pShared, nullptr);
        EXPECT_NE(copy->m_pShared, &leaf);
        EXPECT_EQ(copy->m_pShared->m_strLabel, "leaf");
        EXPECT_EQ(copy->m_pSharedAgain, copy->m_pShared);
        ASSERT_NE(copy->m_pChild, nullptr);
        EXPECT_NE(copy->m_pChild, &child);
        EXPECT_EQ(copy->m_pChild->m_strName, "child");
        EXPECT_EQ(copy->m_pTarget, &registered) << "cross-references keep their target";
        ASSERT_NE(copy->m_pOwnedTarget, nullptr);
        EXPECT_NE(copy->m_pOwnedTarget, &owned);
        EXPECT_EQ(copy->m_pOwnedTarget->m_strName, "owned");
        EXPECT_NE(copy->m_pOwnedTarget->m_XRefGUID, owned.m_XRefGUID);
        EXPECT_TRUE(Reflection()->IsXRefObjectRegistered(copy->m_pOwnedTarget,
                                                         MXArcTest_Target::GetReflectedDataType()));
        EXPECT_NE(copy->m_pOwnedTarget->m_ulLocalIndex, owned.m_ulLocalIndex);
        EXPECT_NE(copy->m_Guid, node.m_Guid);
        EXPECT_EQ(copy->m_ulNotStored, 5u);
        EXPECT_EQ(copy->m_pOpaque, nullptr);
        EXPECT_EQ(copy->m_pShared->m_iPostLoads, 1) << "post-loads ran before Clone returned";
        EXPECT_EQ(copy->m_aInline[0].m_iPostLoads, 1);
    }
    EXPECT_NE(first->m_pShared, second->m_pShared);
    EXPECT_NE(first->m_Guid, second->m_Guid);
    EXPECT_NE(first->m_pOwnedTarget->m_XRefGUID, second->m_pOwnedTarget->m_XRefGUID);

    DestroyGraph(first, NodeType(), {&registered});
    DestroyGraph(second, NodeType(), {&registered});
    EXPECT_EQ(Reflection()->Clone(nullptr, NodeType()), nullptr);
}

TEST(ReflectionClone, CrossReferenceToAnUnregisteredObjectWaitsForResolution)
{
    MXReflectedDataType* targetType = MXArcTest_Target::GetReflectedDataType();
    MXArcTest_Target placeholder("unregistered");
    Reflection()->UnregisterXRefObject(&placeholder, targetType);
    MXArcTest_Node node;
    node.m_pTarget = &placeholder;

    MXArcTest_Node* copy = CloneNode(node);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_pTarget, nullptr);
    MXArcTest_Target arrived("unregistered");
    Reflection()->ResolvePendingXRefs(false);
    EXPECT_EQ(copy->m_pTarget, &arrived);
    DestroyGraph(copy, NodeType());
}

TEST(ReflectionClone, ClonedCrossReferencedObjectIsANewRegisteredObject)
{
    MXReflectedDataType* targetType = MXArcTest_Target::GetReflectedDataType();
    MXArcTest_Target original("original");
    original.m_fWeight = 3.0f;
    auto* copy = static_cast<MXArcTest_Target*>(Reflection()->Clone(&original, targetType));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_strName, "original");
    EXPECT_EQ(copy->m_fWeight, 3.0f);
    EXPECT_NE(copy->m_XRefGUID, original.m_XRefGUID);
    EXPECT_NE(copy->m_ulLocalIndex, original.m_ulLocalIndex);
    EXPECT_EQ(Reflection()->FindXRefObjectByGUID(copy->m_XRefGUID, targetType), copy);
    targetType->GetObjectConstructor()->Destroy(copy);
}
