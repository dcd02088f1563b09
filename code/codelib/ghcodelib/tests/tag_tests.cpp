// Tag trees as chunk selection reads them (a tree owns its tags, filters take every ancestor, a tree
// clones whole) and the trail look, drawn only when complete.
#include "GHNetworkTestSupport.h"
#include "projectdata/GHTags.h"
#include "projectdata/GHTrailInfo.h"

#include <gtest/gtest.h>

namespace
{
GHProjectData_Tag* NewTag(const char* name, GHProjectData_Tag* parent = nullptr)
{
    auto* tag = new GHProjectData_Tag;
    tag->m_strName = name;
    if (parent)
        parent->m_apChildTags.push_back(tag);
    return tag;
}
} // namespace

TEST(Tags, AFilterTakesATagAndEveryTagBelowItOnlyWhileTheTreeIsLinked)
{
    GHTestReflection();
    GHProjectData_Tag* enemies = NewTag("enemies");
    GHProjectData_Tag* flying = NewTag("flying", enemies);
    GHProjectData_Tag* bat = NewTag("bat", flying);
    GHProjectData_Tag* walking = NewTag("walking", enemies);
    EXPECT_NE(bat->m_ulLocalIndex, 0xFFFFFFFFu) << "a tag is found by reference";

    EXPECT_FALSE(bat->MatchesFilter(enemies));
    enemies->LinkChildren();
    EXPECT_TRUE(bat->MatchesFilter(bat));
    EXPECT_TRUE(bat->MatchesFilter(flying));
    EXPECT_TRUE(bat->MatchesFilter(enemies));
    EXPECT_FALSE(bat->MatchesFilter(walking));
    EXPECT_FALSE(flying->MatchesFilter(bat));
    EXPECT_FALSE(bat->MatchesFilter(nullptr));
    enemies->UnlinkChildren();
    EXPECT_FALSE(bat->MatchesFilter(enemies));
    // Freeing the root frees the whole tree (the leak check sees the rest).
    delete enemies;
}

TEST(Tags, ATagTreeDeclaresItselfAsItsOwnChildTypeAndClonesWhole)
{
    GHTestReflection();
    MXReflectedDataType* type = GHProjectData_Tag::GetReflectedDataType();
    ASSERT_EQ(type->GetMemberCount(), 5u);
    GHProjectData_Tag* root = NewTag("root");
    NewTag("child", NewTag("middle", root));
    auto* copy = static_cast<GHProjectData_Tag*>(GHTestReflection()->Clone(root, type));
    ASSERT_EQ(copy->m_apChildTags.size(), 1u);
    ASSERT_EQ(copy->m_apChildTags[0]->m_apChildTags.size(), 1u);
    EXPECT_EQ(copy->m_apChildTags[0]->m_apChildTags[0]->m_strName, "child");
    EXPECT_NE(copy->m_apChildTags[0], root->m_apChildTags[0]);
    type->GetObjectConstructor()->Destroy(copy);
    type->GetObjectConstructor()->Destroy(root);
}

TEST(TrailInfo, ATrailLookIsANetworkedReferenceDrawnOnlyWithTextureAndShader)
{
    GHTestReflection();
    MXReflectedDataType* type = GHProjectData_TrailInfo::GetReflectedDataType();
    EXPECT_NE(type->GetAttribute<MXAttribute_Network>(), nullptr);
    ASSERT_EQ(type->GetMemberCount(), 7u);
    auto* trail = static_cast<GHProjectData_TrailInfo*>(type->GetObjectConstructor()->CreateZeroed());
    EXPECT_NE(trail->m_ulLocalIndex, 0xFFFFFFFFu);
    EXPECT_FALSE(trail->CanDraw());
    trail->m_pLinkTexture = reinterpret_cast<MXProjectData_Core_Raw_Texture*>(trail);
    EXPECT_FALSE(trail->CanDraw());
    trail->m_pLinkShader = reinterpret_cast<MXCompiledShaderPass_Ref*>(trail);
    EXPECT_TRUE(trail->CanDraw());
    type->GetObjectConstructor()->Destroy(trail);
}
