// Tag trees as chunk selection reads them (a tree owns its tags, filters take every ancestor, a tree
// clones whole, a link closing a cycle is refused), the chunk selection records, the contact tags game code
// looks up by value, and the trail look, drawn only when complete.
#include "GHNetworkTestSupport.h"
#include "IO/MXReflectedObjCtorContext.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "TestLog.h"
#include "process/MXCachedXRefLookup.h"
#include "projectdata/GHTags.h"
#include "projectdata/GHTrailInfo.h"
#include "resources/GHResourcePlugin_GameData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Puts the tag in the parent's child list, which then owns it; a tag made without a parent belongs
// to the caller. The tag's own parent pointer is not set here, so filters see no ancestors until
// the tree is linked.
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

    // The child lists are already complete at this point, but matching climbs parent pointers, and
    // those are still null.
    EXPECT_FALSE(bat->MatchesFilter(enemies));
    // One call on the root links every level: bat to flying, and flying and walking to enemies.
    enemies->LinkChildren();
    EXPECT_TRUE(bat->MatchesFilter(bat));
    EXPECT_TRUE(bat->MatchesFilter(flying));
    EXPECT_TRUE(bat->MatchesFilter(enemies));
    // walking is a sibling of flying, so it is not on the path from bat up to the root.
    EXPECT_FALSE(bat->MatchesFilter(walking));
    // Matching goes upward only. A filter for bat does not take flying, although bat lies below
    // it.
    EXPECT_FALSE(flying->MatchesFilter(bat));
    EXPECT_FALSE(bat->MatchesFilter(nullptr));
    // Unlinking clears the parent pointers but leaves the child lists, which the delete below
    // still needs to reach the whole tree.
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
    // The inner call runs first, which gives root, then middle, then child.
    NewTag("child", NewTag("middle", root));
    auto* copy = static_cast<GHProjectData_Tag*>(GHTestReflection()->Clone(root, type));
    ASSERT_EQ(copy->m_apChildTags.size(), 1u);
    ASSERT_EQ(copy->m_apChildTags[0]->m_apChildTags.size(), 1u);
    EXPECT_EQ(copy->m_apChildTags[0]->m_apChildTags[0]->m_strName, "child");
    // The children must be copies as well. If both trees shared one, the two Destroy calls below
    // would free it twice.
    EXPECT_NE(copy->m_apChildTags[0], root->m_apChildTags[0]);
    type->GetObjectConstructor()->Destroy(copy);
    type->GetObjectConstructor()->Destroy(root);
}

TEST(Tags, ALinkThatWouldCloseACycleIsRefusedAndASessionLinksEveryRegisteredTag)
{
    GHTestReflection();
    // Collects the messages logged from here on, so that refused links can be counted.
    MXTestLogInterface log;
    // The unique_ptrs own both tags while the lists merely point at them. That is the reverse of
    // the usual ownership and is undone at the end of the test.
    auto enemies = std::make_unique<GHProjectData_Tag>();
    enemies->m_strName = "enemies";
    auto flying = std::make_unique<GHProjectData_Tag>();
    flying->m_strName = "flying";
    // Lists that loop: enemies -> flying -> enemies, and flying lists itself. Not owned here.
    enemies->m_apChildTags.push_back(flying.get());
    flying->m_apChildTags.push_back(enemies.get());
    flying->m_apChildTags.push_back(flying.get());

    // Which of the two tags is visited first is left open, so the checks below accept either
    // outcome.
    GHProjectData_Tag::LinkRegisteredTags();
    // True when flying hangs below enemies, false when the link in the other direction came first.
    const bool enemiesFirst = flying->m_pParent == enemies.get();
    // On two bools, "not equal" is an exclusive or: it fails when both links hold and also when
    // neither does.
    EXPECT_NE(enemiesFirst, enemies->m_pParent == flying.get()) << "exactly one of the two links holds";
    // Two links must be refused: the later one between enemies and flying, and flying's link to
    // itself.
    EXPECT_GE(log.Count("would close a cycle"), 2);
    // Ancestor walks end, whichever link won.
    EXPECT_FALSE(flying->MatchesFilter(nullptr));
    // Picks the child and its parent by the outcome. If enemies won, flying is matched against
    // enemies; otherwise enemies is matched against flying.
    EXPECT_TRUE((enemiesFirst ? flying : enemies)->MatchesFilter((enemiesFirst ? enemies : flying).get()));
    GHProjectData_Tag::UnlinkRegisteredTags();
    EXPECT_EQ(enemies->m_pParent, nullptr);
    EXPECT_EQ(flying->m_pParent, nullptr);

    // The recursive form stops at a refused link instead of recursing without end.
    enemies->LinkChildren();
    // Here the start is fixed at enemies, so the result is too: flying gets its parent, and the
    // link back up to enemies is the refused one.
    EXPECT_EQ(flying->m_pParent, enemies.get());
    EXPECT_EQ(enemies->m_pParent, nullptr);
    enemies->UnlinkChildren();
    EXPECT_EQ(flying->m_pParent, nullptr);
    // Must happen before the unique_ptrs go out of scope. A tag frees the tags in its list, so the
    // loop would otherwise free both a second time.
    enemies->m_apChildTags.clear();
    flying->m_apChildTags.clear();
}

TEST(TagRecords, GroupsWeighNegativeAsZeroAndQuotasAreBuiltByTagWithTheirDefaults)
{
    GHTestReflection();
    GHResourceDescriptor_Tags::GetInstance();
    GHProjectData_TagSelectionGroup group;
    EXPECT_EQ(group.m_strName, "[UNNAMED]");
    EXPECT_EQ(group.m_fWeight, 1.0f);
    EXPECT_TRUE(group.OffersNothing());
    // Pairs of stored weight and weight used for drawing: -2 counts as 0, 2.5 stays 2.5, and NaN
    // counts as 0.
    for (const auto& [weight, counted] :
         {std::pair{1.0f, 1.0f}, std::pair{-2.0f, 0.0f}, std::pair{2.5f, 2.5f},
          std::pair{std::numeric_limits<float>::quiet_NaN(), 0.0f}})
    {
        group.m_fWeight = weight;
        // NaN compares unequal to everything, so a NaN that slipped through would fail here too.
        EXPECT_EQ(group.GetDrawWeight(), counted) << weight;
    }
    // Handed over to the group's list; nothing in this test deletes it. One prefab is enough for
    // the group to offer something.
    group.m_apPrefabs.push_back(new GHProjectData_PrefabRef);
    EXPECT_FALSE(group.OffersNothing());

    GHProjectData_ChunkSpawnQuota plain;
    EXPECT_EQ(plain.m_pTag, nullptr);
    EXPECT_EQ(plain.m_ulMinimumSpawn, 0u);
    EXPECT_EQ(plain.m_ulMaximumSpawn, 5u);

    // Like the movies of the state types, a tag becomes a choice by existing. These two live on
    // the stack and belong to no tree.
    GHProjectData_Tag cave;
    cave.m_strName = "cave";
    GHProjectData_Tag lava;
    lava.m_strName = "lava";
    auto* attribute =
        GHProjectData_ChunkSpawnQuota::GetReflectedDataType()->GetAttribute<MXAttribute_CtorByContext>();
    ASSERT_NE(attribute, nullptr);
    EXPECT_STREQ(attribute->GetLabel(), "By Tag");
    std::vector<MXRefPtr<MXAttribute_ConstructorBase>> choices;
    attribute->GetCtorAttribs(choices, nullptr, nullptr, nullptr);
    std::vector<std::string> labels;
    for (const auto& choice : choices)
        labels.push_back(choice->GetLabel());
    // Stops the test here, because front() on an empty vector is undefined.
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front(), "NONE");
    // An exact count of one also catches a tag that is listed twice.
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "Tag: cave"), 1);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "Tag: lava"), 1);
    std::vector<void*> registered;
    // Other tags may be alive, so the expected number is taken from the registry and not fixed.
    // With just cave and lava registered it would be 2 + 1 = 3 labels.
    GHTestReflection()->GetXRefObjectsOfType(registered, GHProjectData_Tag::GetReflectedDataType(), false);
    EXPECT_EQ(labels.size(), registered.size() + 1) << "one choice per registered tag after NONE";
    for (std::size_t i = 0; i < choices.size(); ++i)
    {
        auto* quota =
            static_cast<GHProjectData_ChunkSpawnQuota*>(choices[i]->CreateObject(nullptr, nullptr, nullptr));
        ASSERT_NE(quota, nullptr);
        // labels[i] describes choices[i], because the labels were collected in the order of the
        // choices.
        if (labels[i] == "NONE")
        {
            EXPECT_EQ(quota->m_pTag, nullptr);
        }
        if (labels[i] == "Tag: lava")
        {
            EXPECT_EQ(quota->m_pTag, &lava);
        }
        // The choice fills in the tag alone; the spawn limits keep the defaults of a plain quota,
        // 0 and 5.
        EXPECT_EQ(quota->m_ulMinimumSpawn, 0u);
        EXPECT_EQ(quota->m_ulMaximumSpawn, 5u);
        delete quota;
    }
}

TEST(TagRecords, TheTagsResourceRoundTripsItsTreesAndRecordsAndFreesEachOnce)
{
    GHTestReflection();
    GHResourceDescriptor_Tags::GetInstance();
    // Compared as vectors, so the order of the members counts as well as their names.
    EXPECT_EQ(GHMemberNames(GHProjectData_TagSelectionGroup::GetReflectedDataType()),
              (std::vector<std::string>{"m_strName", "m_fWeight", "m_apMustIncludeAllTags",
                                        "m_apCannotContainAnyTags", "m_apPrefabs"}));
    EXPECT_EQ(GHMemberNames(GHProjectData_ChunkSpawnQuota::GetReflectedDataType()),
              (std::vector<std::string>{"m_pTag", "m_ulMinimumSpawn", "m_ulMaximumSpawn"}));
    auto top = std::make_unique<GHProjectData_TagTopLevel>();
    GHProjectData_Tag* biome = NewTag("biome_test");
    // Nested calls again run from the inside out: hot_test below biome_test, and desert_test below
    // hot_test.
    NewTag("desert_test", NewTag("hot_test", biome));
    top->m_apTags.push_back(biome);
    top->m_apTags.push_back(NewTag("boss_room_test"));

    MXReflectedDataType* type = GHProjectData_TagTopLevel::GetReflectedDataType();
    // The bytes must hold the complete trees, since the originals are freed on the next line.
    const std::vector<uint8_t> bytes = GHArchive(top.get(), type);
    top.reset(); // the stored tags go before the copies come, so names stay unique
    auto* loaded = static_cast<GHProjectData_TagTopLevel*>(GHReadArchive(bytes, type));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->m_apTags.size(), 2u);
    ASSERT_EQ(loaded->m_apTags[0]->m_apChildTags.size(), 1u);
    EXPECT_EQ(loaded->m_apTags[0]->m_apChildTags[0]->m_apChildTags[0]->m_strName, "desert_test");
    EXPECT_EQ(loaded->m_apTags[1]->m_strName, "boss_room_test");
    // A group refers to tags of the resource by reference.
    GHProjectData_TagSelectionGroup group;
    group.m_apMustIncludeAllTags.push_back(new GHProjectData_TagRef);
    // The reference points at a tag that the loaded resource owns, so that resource has to outlive
    // the use of the reference.
    group.m_apMustIncludeAllTags[0]->m_pTag = loaded->m_apTags[1];
    group.m_fWeight = 3.0f;
    const std::vector<uint8_t> groupBytes =
        GHArchive(&group, GHProjectData_TagSelectionGroup::GetReflectedDataType());
    auto* copy = static_cast<GHProjectData_TagSelectionGroup*>(
        GHReadArchive(groupBytes, GHProjectData_TagSelectionGroup::GetReflectedDataType()));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->m_apMustIncludeAllTags.size(), 1u);
    // The same address, not an equal tag: the archive stores which tag is meant, and reading finds
    // the one that is loaded.
    EXPECT_EQ(copy->m_apMustIncludeAllTags[0]->m_pTag, loaded->m_apTags[1]);
    EXPECT_EQ(copy->m_fWeight, 3.0f);
    // Goes before the resource its reference points into. It must not free the referenced tag,
    // which the resource frees next.
    GHProjectData_TagSelectionGroup::GetReflectedDataType()->GetObjectConstructor()->Destroy(copy);
    // Unloading frees every tag once; the address sanitizer sees a second free or a leak.
    type->GetObjectConstructor()->Destroy(loaded);
}

TEST(ContactTags, TheFirstCallResolvesEveryNameAndAnEmptiedCacheFindsTagsLoadedSince)
{
    GHTestReflection();
    MXTestLogInterface log;
    EXPECT_STREQ(MXEnumConverter<eGHTags>::Get().GetString(GH_TAG_MOB), "mob");
    EXPECT_STREQ(MXEnumConverter<eGHTags>::Get().GetString(GH_TAG_NEUTRAL), "neutral");
    // GH_TAG_COUNT marks the end of the values and is no tag itself, so it converts to the text
    // for none.
    EXPECT_STREQ(MXEnumConverter<eGHTags>::Get().GetString(GH_TAG_COUNT), "[NONE]");
    MXProjectData_ContactTagTopLevel tags;
    // Adds a tag to the container's list and returns it for later comparison; the container keeps
    // it.
    auto add = [&](const char* name)
    {
        auto* tag = new MXProjectData_ContactTag;
        tag->m_strName = name;
        tags.m_apTags.push_back(tag);
        return tag;
    };
    MXProjectData_ContactTag* mob = add("mob");
    MXProjectData_ContactTag* player = add("player");
    // The lookup is shared by the whole process. Results cached by an earlier test would otherwise
    // answer the calls below.
    MXCachedXRefLookup::GetInstance()->Clear();

    // This one call looks up all names, including hazard, which is not loaded yet and is
    // remembered as null.
    EXPECT_EQ(GHGetContactTag(GH_TAG_MOB), mob);
    EXPECT_EQ(GHGetContactTag(GH_TAG_PLAYER), player);
    EXPECT_EQ(GHGetContactTag(GH_TAG_HAZARD), nullptr);
    // Loaded after the names were resolved: still null until the cache is emptied.
    MXProjectData_ContactTag* hazard = add("hazard");
    EXPECT_EQ(GHGetContactTag(GH_TAG_HAZARD), nullptr);
    for (const int32_t outside : {static_cast<int32_t>(GH_TAG_COUNT), -1, 1000})
        EXPECT_EQ(GHGetContactTag(static_cast<eGHTags>(outside)), nullptr) << outside;
    // One message for each of the three values outside the range. The null results for hazard add
    // none, because its value is valid.
    EXPECT_EQ(log.Count("outside the 19 values"), 3);

    MXCachedXRefLookup::GetInstance()->Clear();
    EXPECT_EQ(GHGetContactTag(GH_TAG_HAZARD), hazard);
    EXPECT_EQ(GHGetContactTag(GH_TAG_MOB), mob);
    // The cache outlives this test while its tags do not, so it is emptied before they are freed.
    MXCachedXRefLookup::GetInstance()->Clear();
}

TEST(TrailInfo, ATrailLookIsANetworkedReferenceDrawnOnlyWithTextureAndShader)
{
    GHTestReflection();
    MXReflectedDataType* type = GHProjectData_TrailInfo::GetReflectedDataType();
    EXPECT_NE(type->GetAttribute<MXAttribute_Network>(), nullptr);
    ASSERT_EQ(type->GetMemberCount(), 7u);
    // Starts with texture and shader null, which is what the first CanDraw check needs.
    auto* trail = static_cast<GHProjectData_TrailInfo*>(type->GetObjectConstructor()->CreateZeroed());
    EXPECT_NE(trail->m_ulLocalIndex, 0xFFFFFFFFu);
    EXPECT_FALSE(trail->CanDraw());
    // The trail's own address merely serves as something other than null. CanDraw must decide on
    // null alone, since reading a texture through this pointer would read the trail.
    trail->m_pLinkTexture = reinterpret_cast<MXProjectData_Core_Raw_Texture*>(trail);
    EXPECT_FALSE(trail->CanDraw());
    trail->m_pLinkShader = reinterpret_cast<MXCompiledShaderPass_Ref*>(trail);
    EXPECT_TRUE(trail->CanDraw());
    // Must leave the texture and shader pointers alone, because both lead back to the trail that
    // is being destroyed.
    type->GetObjectConstructor()->Destroy(trail);
}
