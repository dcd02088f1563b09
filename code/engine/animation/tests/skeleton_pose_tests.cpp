// Skeletons (lookup, masks), the mapping between skeletons, and poses over the page cache.
#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonMapping.h"
#include "Animation/MXSkeletonPose.h"
#include "AnimationFixtures.h"
#include "TestLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

using testing::ElementsAre;

namespace
{
// The tolerance is absolute, not relative. Near 1000, the largest coordinate checked here,
// neighbouring floats are about 6e-5 apart, so 1e-4 still leaves room for one rounding step.
void ExpectNear(const MXVector3& a, const MXVector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}
void ExpectNear(const MXQuaternion& a, const MXQuaternion& b)
{
    // q and -q are one rotation.
    const float sign = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0.0f ? -1.0f : 1.0f;
    // Comparing a with {0, 0, 0, 1} and b with {0, 0, 0, -1} gives a dot product of -1, so b is
    // negated and the two agree. Without the sign, w would differ by 2 although the rotation is
    // the same.
    EXPECT_NEAR(a.x, sign * b.x, 1e-4f);
    EXPECT_NEAR(a.y, sign * b.y, 1e-4f);
    EXPECT_NEAR(a.z, sign * b.z, 1e-4f);
    EXPECT_NEAR(a.w, sign * b.w, 1e-4f);
}
// Turns the four-component vector that AboutZ yields into the quaternion type, component by
// component in the same order, so expected angles can be passed to ExpectNear and to the pose
// setters.
MXQuaternion Q(const MXVector4& v)
{
    return {v.x, v.y, v.z, v.w};
}

// The starting values are ones no pose in these tests holds. A scale still at -1 after a read
// proves that GetBoneTransform left its outputs untouched.
struct tRead
{
    MXVector3 m_vPosition{-1, -1, -1};
    MXQuaternion m_qRotation{9, 9, 9, 9};
    float m_fScale = -1.0f;
};
// Each call starts from a fresh tRead, so a read that writes nothing cannot show the result of an
// earlier one.
tRead ReadBone(MXSkeletonPose& pose, uint32_t bone, eTransformSpace space)
{
    tRead read;
    pose.GetBoneTransform(bone, space, read.m_vPosition, read.m_qRotation, read.m_fScale);
    return read;
}

// root -> spine -> "Spine Upper" -> head, and hand_l under the spine.
std::unique_ptr<MXProjectData_Core_Raw_AnimationSkeleton> Humanoid()
{
    // Tests address these bones by index, 0 to 4 in this order, and every parent stands before its
    // children. The turns of 90 and -45 degrees add up to 45 at "Spine Upper", which the space
    // conversion test relies on.
    return MakeSkeleton({{"root", -1, {0, 0, 100}},
                         {"spine", 0, {0, 0, 10}, AboutZ(90)},
                         {"Spine Upper", 1, {10, 0, 0}, AboutZ(-45)},
                         {"head", 2, {0, 5, 0}},
                         {"hand_l", 1, {0, 20, 0}}});
}
} // namespace

// The exact lookup ignores case and treats a space and an underscore alike. The partial one
// accepts "hand_l_" for "hand_l" but refuses "hand_left_twist", so sharing the first letters is
// not enough. Empty and null queries must give -1 in both.
TEST(Skeleton, BonesAreFoundByNormalisedAndPartialNames)
{
    auto data = Humanoid();
    MXSkeletonMX skeleton(data.get());
    struct
    {
        const char* m_szQuery;
        int32_t m_iExact;
        int32_t m_iFuzzy;
    } const cases[] = {
        {"Spine Upper", 2, -1}, // partial matching compares with the stored name, spaces and all
        {"SPINE UPPER", 2, -1}, {"spine_upper", 2, -1}, {"Spine_Upper", 2, -1},
        {"hand_l", 4, 4},       {"hand_l_", -1, 4},     {"hand_left_twist", -1, -1},
        {"", -1, -1},           {nullptr, -1, -1},      {"tail", -1, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szQuery ? c.m_szQuery : "(null)");
        EXPECT_EQ(skeleton.FindBoneIndex(c.m_szQuery), c.m_iExact);
        EXPECT_EQ(skeleton.FindBoneIndexFuzzy(c.m_szQuery), c.m_iFuzzy);
    }
    EXPECT_STREQ(skeleton.GetName(), "test_skeleton");
    // A skeleton over no data can still be built and asked for its name.
    EXPECT_STREQ(MXSkeletonMX(nullptr).GetName(), "[NONE]");

    MXTestLog log;
    // With 5 bones the last valid index is 4, so 5 is the first one out of range and must give
    // null plus a warning. The log is created before the call so that it can catch that warning.
    EXPECT_EQ(skeleton.GetBoneByIndex(5), nullptr);
    EXPECT_TRUE(log.Contains(MX_LOG_WARNING, "Requested bone index:5 is out of range (bone count:5)."));
    EXPECT_EQ(skeleton.GetBoneByIndex(1)->GetParentIndex(), 0);
    EXPECT_EQ(skeleton.GetBoneByIndex(0)->GetParentIndex(), -1);
}

TEST(Skeleton, MasksCoverTheNamedBoneAndEverythingBelowIt)
{
    auto data = Humanoid();
    MXSkeletonMX skeleton(data.get());
    // BuildBoneMask gets a bare pointer without a length, so the buffer has the full mask size
    // even for a skeleton of five bones. Only the first five weights are handed back for
    // comparison.
    auto mask = [&](const char* bone)
    {
        std::vector<float> weights(MX_MAX_SKELETON_BONES, 0.0f);
        skeleton.BuildBoneMask(weights.data(), bone);
        return std::vector<float>(weights.begin(), weights.begin() + 5);
    };
    EXPECT_THAT(mask("root"), ElementsAre(1, 1, 1, 1, 1));
    EXPECT_THAT(mask("spine"), ElementsAre(0, 1, 1, 1, 1));
    // "hand_l" has a higher index than "Spine Upper" but hangs under "spine", so its weight stays
    // 0. The mask must follow parent links, not simply fill everything after the named bone.
    EXPECT_THAT(mask("SPINE UPPER"), ElementsAre(0, 0, 1, 1, 0));
    EXPECT_THAT(mask("head"), ElementsAre(0, 0, 0, 1, 0));
    EXPECT_THAT(mask("tail"), ElementsAre(0, 0, 0, 0, 0));

    // A skeleton built over data that never went through loading must still not write past the mask.
    auto huge = MakeSkeleton(std::vector<tBoneSpec>(600, tBoneSpec{"b", -1}));
    // 600 bones are more than the 512 a mask covers, so the surplus has to be dropped with a
    // warning.
    MXSkeletonMX big(huge.get());
    std::vector<float> weights(MX_MAX_SKELETON_BONES, 0.0f);
    MXTestLog log;
    big.BuildBoneMask(weights.data(), "b");
    EXPECT_TRUE(log.Contains(MX_LOG_WARNING, "masks cover at most 512"));
}

TEST(SkeletonMapping, TablesMatchBonesByNormalisedNameAndGoWithTheirSkeletons)
{
    auto targetData = MakeSkeleton({{"Root", -1}, {"Spine Upper", 0}, {"tail", 0}, {"head", 1}});
    auto sourceData = MakeSkeleton({{"head", -1}, {"spine_upper", -1}, {"root", -1}, {"ROOT", -1}});
    MXSkeletonMapping* mapping = MXSkeletonMapping::GetInstance();
    // The mapping is one shared instance, so table counts are compared with this starting value
    // and not with zero.
    const std::size_t before = mapping->GetTableCount();
    {
        MXSkeletonMX target(targetData.get());
        MXSkeletonMX source(sourceData.get());
        const std::vector<int32_t>* table = mapping->GetMapping(&target, &source);
        // The table has one entry per target bone and holds the index of the matching source bone,
        // or -1. "Root" matches both source bones 2 and 3, and the first one wins; "tail" has no
        // match.
        EXPECT_THAT(*table, ElementsAre(2, 1, -1, 0));
        // Asking again for the same pair returns the stored table. Swapping the arguments asks for
        // the other direction, which is a table of its own.
        EXPECT_EQ(mapping->GetMapping(&target, &source), table);
        EXPECT_NE(mapping->GetMapping(&source, &target), table);
        // Seen from the source, "root" and "ROOT" both lead to target bone 0, so two entries may
        // share one value.
        EXPECT_THAT(*mapping->GetMapping(&source, &target), ElementsAre(3, 1, 0, 0));
        MXSkeletonMX empty(nullptr);
        EXPECT_TRUE(mapping->GetMapping(&empty, &source)->empty());
        // The three tables are target from source, source from target, and the one for the empty
        // skeleton, which is counted although it has no entries.
        EXPECT_EQ(mapping->GetTableCount(), before + 3);
    }
    // Destroyed skeletons take their tables along: a new skeleton at a reused address starts clean.
    EXPECT_EQ(mapping->GetTableCount(), before);
}

TEST(SkeletonPose, NineBonesTakeTwoPagesPerSpaceOnlyFromTheFirstWrite)
{
    // A page holds 8 transforms, so nine bones need two pages, and the local and model spaces
    // together need four.
    auto data = MakeSkeleton(std::vector<tBoneSpec>(9, tBoneSpec{"b", -1}));
    MXSkeletonMX skeleton(data.get());
    MXSkeletalTransformPageCache* cache = MXSkeletalTransformPageCache::GetInstance();
    const uint32_t before = cache->GetPagesInUse();
    {
        MXSkeletonPose pose(&skeleton);
        EXPECT_FALSE(pose.IsValid());
        tRead untouched = ReadBone(pose, 0, TRANSFORMSPACE_LOCAL);
        EXPECT_EQ(untouched.m_fScale, -1.0f); // nothing written before pages exist
        EXPECT_EQ(cache->GetPagesInUse(), before);

        pose.SetBoneTransform(8, TRANSFORMSPACE_LOCAL, {1, 2, 3}, {0, 0, 0, 1}, 2.0f);
        EXPECT_TRUE(pose.IsValid());
        EXPECT_EQ(cache->GetPagesInUse(), before + 4);
        EXPECT_EQ(ReadBone(pose, 8, TRANSFORMSPACE_LOCAL).m_fScale, 2.0f);
        // Index 9 would still fit in the second page, which spans 8 to 15. The write must
        // therefore be refused by the bone count, not by the page space.
        pose.SetBoneTransform(9, TRANSFORMSPACE_LOCAL, {1, 2, 3}, {0, 0, 0, 1}, 5.0f); // ignored
        EXPECT_EQ(ReadBone(pose, 9, TRANSFORMSPACE_LOCAL).m_fScale, -1.0f);
    }
    // The pose gave its pages back when the scope closed, while the peak keeps the highest use.
    EXPECT_EQ(cache->GetPagesInUse(), before);
    EXPECT_GE(cache->GetPeakPages(), before + 4);
}

// The first block of pages is used as poses reach into it; past it pages come one by one from the heap.
// Every page handed out is an identity page however it was left, and every page goes back.
TEST(SkeletonPose, ThePagePoolGrowsPastItsFirstBlockAndHandsOutIdentityPages)
{
    MXSkeletalTransformPageCache* cache = MXSkeletalTransformPageCache::GetInstance();
    const uint32_t before = cache->GetPagesInUse();
    const uint32_t count = MXSkeletalTransformPageCache::kInitialPages + 100;
    std::vector<MXSkeletalTransformPage*> pages;
    pages.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        MXSkeletalTransformPage* page = cache->AllocatePage();
        // An ASSERT is needed here because the following lines dereference the page.
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->m_pNext, nullptr);
        ASSERT_EQ(page->m_aTransforms[7].m_fScale, 1.0f);
        page->m_aTransforms[7].m_fScale = 3.0f; // left dirty for the next user
        page->m_aTransforms[0].m_bHeld = true;
        pages.push_back(page);
    }
    EXPECT_EQ(cache->GetPagesInUse(), before + count);
    // A set drops duplicates, so equal sizes prove that no page was handed out twice while still
    // in use.
    EXPECT_EQ(std::set<MXSkeletalTransformPage*>(pages.begin(), pages.end()).size(), pages.size());
    for (MXSkeletalTransformPage* page : pages)
        cache->FreePage(page);
    EXPECT_EQ(cache->GetPagesInUse(), before);

    MXSkeletalTransformPage* head = nullptr;
    // The second argument counts transforms, not pages: 40 of them at 8 per page make the five
    // pages counted below.
    cache->AllocatePageChain(head, 8 * 5);
    int chained = 0;
    for (MXSkeletalTransformPage* page = head; page; page = page->m_pNext, ++chained)
    {
        EXPECT_EQ(page->m_aTransforms[7].m_fScale, 1.0f);
        EXPECT_FALSE(page->m_aTransforms[0].m_bHeld);
    }
    EXPECT_EQ(chained, 5);
    // The head is passed by reference and reset to null, so the caller keeps no pointer to freed
    // pages.
    cache->FreePageChain(head);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(cache->GetPagesInUse(), before);
}

TEST(SkeletonPose, LocalAndModelSpacesConvertThroughTheParents)
{
    auto data = Humanoid();
    MXSkeletonMX skeleton(data.get());
    MXSkeletonPose pose(&skeleton);
    ASSERT_EQ(pose.ResetToBindPose(), 5u);
    // Doubling the root's scale makes it visible which values inherit it. The spine stays at z
    // 110; if positions were scaled by the parent it would sit at 120.
    pose.SetBoneTransform(0, TRANSFORMSPACE_LOCAL, {0, 0, 100}, {0, 0, 0, 1}, 2.0f);

    // Model = parent model x local, walked down the chain.
    MXVector3 position;
    MXQuaternion rotation;
    float scale = 1.0f;
    const tRead root = ReadBone(pose, 0, TRANSFORMSPACE_MODEL);
    const tRead spine = ReadBone(pose, 1, TRANSFORMSPACE_MODEL);
    const tRead upper = ReadBone(pose, 2, TRANSFORMSPACE_MODEL);
    ExpectNear(spine.m_vPosition, root.m_qRotation.RotateVector({0, 0, 10}) + root.m_vPosition);
    ExpectNear(upper.m_vPosition, spine.m_qRotation.RotateVector({10, 0, 0}) + spine.m_vPosition);
    ExpectNear(upper.m_vPosition, {0, 10, 110}); // spine turned 90 degrees: +x becomes +y
    ExpectNear(upper.m_qRotation, Q(AboutZ(45)));
    EXPECT_FLOAT_EQ(upper.m_fScale, 2.0f); // parent scales multiply; positions are not scaled
    (void)position, (void)rotation, (void)scale;

    // Writing a child in model space gives back parent-inverse x model in local space.
    pose.SetBoneTransform(3, TRANSFORMSPACE_MODEL, {0, 10, 150}, Q(AboutZ(135)), 6.0f);
    // The parent's model position is {0, 10, 110}, turned 45 degrees, with scale 2. That leaves an
    // offset of {0, 0, 40}, a turn of 135 - 45 = 90 degrees and a scale of 6 / 2 = 3.
    const tRead head = ReadBone(pose, 3, TRANSFORMSPACE_LOCAL);
    ExpectNear(head.m_vPosition, Q(AboutZ(-45)).RotateVector({0, 0, 40}));
    ExpectNear(head.m_qRotation, Q(AboutZ(90)));
    EXPECT_FLOAT_EQ(head.m_fScale, 3.0f);
    // And back again.
    pose.SetBoneTransform(3, TRANSFORMSPACE_LOCAL, head.m_vPosition, head.m_qRotation, head.m_fScale);
    const tRead again = ReadBone(pose, 3, TRANSFORMSPACE_MODEL);
    ExpectNear(again.m_vPosition, {0, 10, 150});
    ExpectNear(again.m_qRotation, Q(AboutZ(135)));
    EXPECT_FLOAT_EQ(again.m_fScale, 6.0f);

    // World: the object's placement on top of model space, with the object's scale.
    MXSkeletalTransform object;
    object.m_vPosition = {1000, 0, 0};
    object.m_qRotation = Q(AboutZ(90));
    object.m_fScale = 2.0f;
    pose.GetBoneWorldTransform(2, position, rotation, scale, object);
    // Unlike a parent bone's scale, the object's scale does stretch positions: {0, 10, 110}
    // doubles to {0, 20, 220}, turns by 90 degrees to {-20, 0, 220} and then moves by 1000 along
    // x.
    ExpectNear(position, {1000 - 20, 0, 220});
    ExpectNear(rotation, Q(AboutZ(135)));
    // Bone and object both have scale 2 and the result is 2, not 4, so the two are not multiplied.
    EXPECT_EQ(scale, 2.0f);
}

TEST(SkeletonPose, BasePosesAnswerForBonesAPoseNeverWrote)
{
    auto data = Humanoid();
    MXSkeletonMX skeleton(data.get());
    MXSkeletonPose base(&skeleton);
    base.ResetToBindPose();
    // The base is declared before the pose that reads through it, so it is also destroyed after
    // it.
    MXSkeletonPose top(&skeleton, &base);
    top.SetBoneTransform(1, TRANSFORMSPACE_LOCAL, {7, 7, 7}, {0, 0, 0, 1}, 1.0f);
    ExpectNear(ReadBone(top, 1, TRANSFORMSPACE_LOCAL).m_vPosition, {7, 7, 7});
    ExpectNear(ReadBone(top, 4, TRANSFORMSPACE_LOCAL).m_vPosition, {0, 20, 0}); // from the base

    // Copying walks down to the base for bones the top does not hold.
    MXSkeletonPose copy(&skeleton);
    // The copy has no base of its own, so bone 4 can only read correctly below if its transform
    // was really copied.
    copy.CopyFrom(&top);
    ExpectNear(ReadBone(copy, 1, TRANSFORMSPACE_LOCAL).m_vPosition, {7, 7, 7});
    ExpectNear(ReadBone(copy, 4, TRANSFORMSPACE_LOCAL).m_vPosition, {0, 20, 0});
}

TEST(SkeletonPose, CopyAcrossReorderedSkeletonsMatchesByNameAndWritesBindForMissingBones)
{
    // The head hangs under the root here but under the spine in the target. Local transforms are
    // carried over, so the head's model x becomes 2 + 1 = 3 in the target, where the source has 1.
    auto sourceData = MakeSkeleton({{"root", -1}, {"head", 0}, {"spine", 0}});
    auto targetData =
        MakeSkeleton({{"ROOT", -1}, {"Spine", 0}, {"tail", 0, {0, -30, 0}, AboutZ(20)}, {"head", 1}});
    MXSkeletonMX source(sourceData.get());
    MXSkeletonMX target(targetData.get());
    MXSkeletonPose from(&source);
    for (uint32_t i = 0; i < 3; ++i)
        from.SetBoneTransform(i, TRANSFORMSPACE_LOCAL, {static_cast<float>(i), 0, 0}, {0, 0, 0, 1}, 1.0f + i);
    MXSkeletonPose to(&target);
    to.CopyFrom(&from);
    EXPECT_EQ(ReadBone(to, 0, TRANSFORMSPACE_LOCAL).m_fScale, 1.0f);
    // Source bone i was given scale 1 + i, which marks where each value came from: the spine is
    // source bone 2 and brings 3, the head is source bone 1 and brings 2.
    EXPECT_EQ(ReadBone(to, 1, TRANSFORMSPACE_LOCAL).m_fScale, 3.0f); // spine
    EXPECT_EQ(ReadBone(to, 3, TRANSFORMSPACE_LOCAL).m_fScale, 2.0f); // head
    const tRead tail = ReadBone(to, 2, TRANSFORMSPACE_LOCAL);
    ExpectNear(tail.m_vPosition, {0, -30, 0});
    ExpectNear(tail.m_qRotation, Q(AboutZ(20)));
    EXPECT_EQ(tail.m_fScale, 1.0f);
    // Model space follows the copy.
    ExpectNear(ReadBone(to, 3, TRANSFORMSPACE_MODEL).m_vPosition, {3, 0, 0});
}

TEST(SkeletonPose, BlendingMovesLocalTransformsTowardsTheOtherPose)
{
    auto data = Humanoid();
    MXSkeletonMX skeleton(data.get());
    // Gives all five bones the same local transform, so any bone can be read to check the blend.
    auto posed = [&](float x, float degrees, float scale)
    {
        auto pose = std::make_unique<MXSkeletonPose>(&skeleton);
        for (uint32_t i = 0; i < 5; ++i)
            pose->SetBoneTransform(i, TRANSFORMSPACE_LOCAL, {x, 0, 0}, Q(AboutZ(degrees)), scale);
        return pose;
    };
    for (const auto& [t, x, degrees, scale] :
         {std::tuple{0.0f, 0.0f, 0.0f, 1.0f}, std::tuple{1.0f, 10.0f, 90.0f, 3.0f},
          std::tuple{0.5f, 5.0f, 45.0f, 2.0f}})
    {
        SCOPED_TRACE(t);
        // BlendTowards changes its own pose in place, so both poses are built anew for each
        // weight.
        auto a = posed(0, 0, 1);
        auto b = posed(10, 90, 3);
        a->BlendTowards(*b, t);
        // At 0.5 the local scale is 2, halfway from 1 to 3. Bone 1 has one parent with the same
        // scale, so its model scale is 2 x 2 = 4; a model space left from before the blend would
        // still give 1.
        const tRead read = ReadBone(*a, 4, TRANSFORMSPACE_LOCAL);
        ExpectNear(read.m_vPosition, {x, 0, 0});
        ExpectNear(read.m_qRotation, Q(AboutZ(degrees)));
        EXPECT_FLOAT_EQ(read.m_fScale, scale);
        // The model space is rebuilt from the blend.
        EXPECT_FLOAT_EQ(ReadBone(*a, 1, TRANSFORMSPACE_MODEL).m_fScale, scale * scale);
    }
}
