// The stored animation records: archive members, defaults, round trips, and the load-time refusal of
// damaged or malformed skeletons, clips and payloads.
#include "AnimationFixtures.h"
#include "DamageSweep.h"
#include "IO/MXIOStream_Memory.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Reflection/MXAttributes.h"
#include "TestLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

using testing::ElementsAre;

namespace
{
// Keeps the order in which GetMembers lists the members and leaves out those marked
// MXAttribute_NoSerialize, so a member that is not stored can be added without touching the
// expected lists below.
std::vector<std::string> StoredMemberNames(const MXReflectedDataType* type)
{
    std::vector<std::string> names;
    for (const MXReflectedPrimitive* member : type->GetMembers())
        if (!member->HasAttribute<MXAttribute_NoSerialize>())
            names.push_back(member->m_strName);
    return names;
}

// Serializes the object through its own reflected type into a growing memory stream and returns a
// copy of the bytes, which outlives the stream.
template <typename T> std::vector<uint8_t> Archive(const T& object)
{
    MXIOStream_MemoryDynamic stream;
    MXReflectionInterface::GetInstance()->Serialize(&stream, &object, T::GetReflectedDataType(), nullptr,
                                                    true);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(stream.GetSize()));
    // Writing leaves the stream at its end, so it is rewound before the bytes are read back. The
    // check is an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
    stream.Seek(0);
    EXPECT_EQ(stream.Read(bytes.data(), bytes.size()), static_cast<int64_t>(bytes.size()));
    return bytes;
}

// The counterpart of Archive. It gives the caller ownership of a new object, or null when there
// are no bytes or the reader returns nothing, so callers test the pointer before using it.
template <typename T> std::unique_ptr<T> Read(std::vector<uint8_t> bytes)
{
    if (bytes.empty())
        return nullptr;
    MXIOStream_Memory input(bytes.data(), bytes.size());
    MXReflectedDataType* type = T::GetReflectedDataType();
    return std::unique_ptr<T>(
        static_cast<T*>(MXReflectionInterface::GetInstance()->Deserialize(&input, &type, true, true, true)));
}
} // namespace

TEST(AnimationData, ArchivesCarryTheMembersInDeclaredOrderUnderTheirStoredNames)
{
    EnsureReflection();
    // ElementsAre compares count, order and spelling, so renaming, moving or adding a stored
    // member fails here. The bounding box shows up as two dotted entries, not as one nested
    // member.
    EXPECT_THAT(StoredMemberNames(MXProjectData_Core_Raw_AnimationClip::GetReflectedDataType()),
                ElementsAre("m_strName", "m_XRefGUID", "m_pSkeleton", "m_bbox.m_vMin", "m_bbox.m_vMax",
                            "m_fAnimLength", "m_pPayloadData", "m_pRunResource", "m_pPreviewModel",
                            "m_fPreviewSpeed", "m_bDrawSkeleton"));
    EXPECT_THAT(StoredMemberNames(MXProjectData_Core_Raw_AnimationClip_Keyframe::GetReflectedDataType()),
                ElementsAre("m_aLocalPositionTrack", "m_aLocalOrienationTrack", "m_aLocalScaleTrack"));
    EXPECT_THAT(StoredMemberNames(MXProjectData_Core_Raw_AnimationClip_Payload::GetReflectedDataType()),
                ElementsAre("m_ulBakedFramerate", "m_aKeysFrame"));
    EXPECT_THAT(StoredMemberNames(MXProjectData_Core_Raw_AnimationSkeleton::GetReflectedDataType()),
                ElementsAre("m_strName", "m_XRefGUID", "m_apBones", "m_bbox.m_vMin", "m_bbox.m_vMax"));
    EXPECT_THAT(StoredMemberNames(MXProjectData_Core_Raw_AnimationSkeletonBone::GetReflectedDataType()),
                ElementsAre("m_strName", "m_ulBoneIndex", "m_quatLocalOrientation", "m_vLocalTranslation",
                            "m_quatInvObjOrientation", "m_vInvObjTranslation", "m_pParentBone"));
}

TEST(AnimationData, AFreshClipHasItsDefaults)
{
    auto clip = MakeClip("a", nullptr, 0.0f);
    // A new clip already carries an identifier of its own, different from a default-constructed
    // MXGuid.
    EXPECT_FALSE(clip->m_XRefGUID == MXGuid());
    EXPECT_EQ(clip->m_fPreviewSpeed, 1.0f);
    EXPECT_FALSE(clip->m_bDrawSkeleton);
    EXPECT_EQ(clip->m_pPayloadData, nullptr);
    EXPECT_EQ(clip->m_pRunResource, nullptr);
    // The empty box is inside out, with its minimum at the largest float and its maximum at the
    // lowest. Growing it by smaller-than and larger-than comparisons then lets the first point set
    // both corners; a box starting at zero would always include the origin.
    EXPECT_EQ(clip->m_bbox.m_vMin.x, std::numeric_limits<float>::max());
    EXPECT_EQ(clip->m_bbox.m_vMax.x, -std::numeric_limits<float>::max());
}

TEST(AnimationData, SkeletonsAndPayloadsSurviveAnArchiveAndPassTheirChecks)
{
    // Each entry gives a name, the position of the parent in the list (-1 for a root), and
    // optionally a translation and a rotation. The blank in "Spine Upper" checks that names are
    // stored whole.
    auto skeleton =
        MakeSkeleton({{"root", -1, {1, 2, 3}}, {"Spine Upper", 0}, {"head", 1, {0, 0, 5}, AboutZ(30)}});
    skeleton->m_bbox.AddPoint({-1, -2, -3});
    auto copy = Read<MXProjectData_Core_Raw_AnimationSkeleton>(Archive(*skeleton));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->m_apBones.size(), 3u);
    EXPECT_EQ(copy->m_apBones[1]->m_strName, "Spine Upper");
    // Compares addresses, not names: the parent link must lead to the bone object in the copy's
    // own list, not to a second bone with equal contents.
    EXPECT_EQ(copy->m_apBones[2]->m_pParentBone, copy->m_apBones[1]);
    EXPECT_EQ(copy->m_apBones[0]->m_vLocalTranslation.z, 3.0f);
    EXPECT_EQ(copy->m_bbox.m_vMin.y, -2.0f);
    EXPECT_TRUE(MXValidateAnimationSkeleton(*copy, "characters\\hero"));

    // Three bones with four frames. In the key tracks x is 100 times the bone plus the frame, so
    // bone 2 of frame 3 is read back as 2 * 100 + 3 = 203.
    auto payload = MakePayload(3, 4);
    payload->m_aKeysFrame[1]->m_aLocalScaleTrack.clear(); // empty scale tracks are allowed
    auto payloadCopy = Read<MXProjectData_Core_Raw_AnimationClip_Payload>(Archive(*payload));
    ASSERT_TRUE(payloadCopy);
    ASSERT_EQ(payloadCopy->m_aKeysFrame.size(), 4u);
    EXPECT_EQ(payloadCopy->m_aKeysFrame[3]->m_aLocalPositionTrack[2].x, 203.0f);
    EXPECT_TRUE(payloadCopy->m_aKeysFrame[1]->m_aLocalScaleTrack.empty());
    // The clip refers to the restored skeleton through a plain pointer, so that copy has to stay
    // alive for the payload check, which compares track sizes with its three bones.
    auto clip = MakeClip("walk", copy.get(), 1.0f);
    EXPECT_TRUE(MXValidateAnimationClipPayload(*payloadCopy, clip.get(), "walk"));
}

TEST(AnimationData, MalformedSkeletonsAreRefusedWithAWarningNamingTheResource)
{
    // Each entry pairs a label for the trace with one change to an otherwise valid three-bone
    // skeleton. Between them they pin the rules: parents come earlier in the list, a bone's index
    // equals its position, no slot is null or repeated, numbers are finite and there are at most
    // 512 bones.
    const std::vector<std::pair<const char*, std::function<void(MXProjectData_Core_Raw_AnimationSkeleton&)>>>
        cases = {
            {"child before its parent", [](auto& s) { s.m_apBones[0]->m_pParentBone = s.m_apBones[2]; }},
            {"own parent", [](auto& s) { s.m_apBones[1]->m_pParentBone = s.m_apBones[1]; }},
            {"index that is not its position", [](auto& s) { s.m_apBones[1]->m_ulBoneIndex = 7; }},
            {"missing bone",
             [](auto& s)
             {
                 // The skeleton frees the bones in its list, so a bone has to be deleted before
                 // its slot is overwritten or it would leak.
                 delete s.m_apBones[2];
                 s.m_apBones[2] = nullptr;
             }},
            {"bone listed twice",
             [](auto& s)
             {
                 // Bone 2 is freed first, then its slot is pointed at bone 1, which is now in the
                 // list twice. Cleaning up this record has to cope with the repeated pointer.
                 delete s.m_apBones[2];
                 s.m_apBones[2] = s.m_apBones[1];
             }},
            {"NaN translation", [](auto& s) { s.m_apBones[2]->m_vLocalTranslation.y = std::nanf(""); }},
            {"over 512 bones",
             [](auto& s)
             {
                 // The three existing bones plus the 510 added for i = 3 to 512 make 513, one over
                 // the limit. Each index is set to its position so that the index rule is not what
                 // refuses the record.
                 for (uint32_t i = 3; i < 513; ++i)
                 {
                     auto* bone = new MXProjectData_Core_Raw_AnimationSkeletonBone;
                     bone->m_ulBoneIndex = i;
                     s.m_apBones.push_back(bone);
                 }
             }},
        };
    for (const auto& [what, damage] : cases)
    {
        SCOPED_TRACE(what);
        auto skeleton = MakeSkeleton({{"root", -1}, {"spine", 0}, {"head", 1}});
        damage(*skeleton);
        // A new log for each case, so a warning left by an earlier case cannot satisfy the check
        // below.
        MXTestLog log;
        EXPECT_FALSE(MXValidateAnimationSkeleton(*skeleton, "characters\\broken"));
        EXPECT_TRUE(log.Contains(MX_LOG_WARNING, "'characters\\broken' refused"));
        // Destroying the refused record frees every bone once (the sanitizers watch).
    }
    // The limit itself is still accepted: 512 bones pass where 513 were refused. All of them are
    // roots named "b", so neither several roots nor repeated names are grounds for refusal.
    auto full = MakeSkeleton(std::vector<tBoneSpec>(512, tBoneSpec{"b", -1}));
    for (uint32_t i = 0; i < 512; ++i)
        full->m_apBones[i]->m_ulBoneIndex = i;
    EXPECT_TRUE(MXValidateAnimationSkeleton(*full, "full"));
}

TEST(AnimationData, MalformedClipsAndPayloadsAreRefused)
{
    auto skeleton = MakeSkeleton({{"root", -1}, {"spine", 0}, {"head", 1}});
    auto clip = MakeClip("run", skeleton.get(), 1.0f);
    const std::vector<
        std::pair<const char*, std::function<void(MXProjectData_Core_Raw_AnimationClip_Payload&)>>>
        cases = {
            {"short position track", [](auto& p) { p.m_aKeysFrame[1]->m_aLocalPositionTrack.pop_back(); }},
            {"short scale track", [](auto& p) { p.m_aKeysFrame[0]->m_aLocalScaleTrack.pop_back(); }},
            {"more bones than the skeleton",
             [](auto& p)
             {
                 // One more entry goes into all three tracks of every key, so the tracks still
                 // agree with each other at four entries. Only the comparison with the clip's
                 // three-bone skeleton can refuse this payload.
                 for (auto* key : p.m_aKeysFrame)
                 {
                     key->m_aLocalPositionTrack.push_back({});
                     key->m_aLocalOrienationTrack.push_back({0, 0, 0, 1});
                     key->m_aLocalScaleTrack.push_back(1.0f);
                 }
             }},
            {"missing keyframe",
             [](auto& p)
             {
                 delete p.m_aKeysFrame[1];
                 p.m_aKeysFrame[1] = nullptr;
             }},
            {"keyframe listed twice",
             [](auto& p)
             {
                 // Key 1 is freed before its slot is reused, otherwise it would leak. Both slots
                 // then hold key 0, which must still be freed just once.
                 delete p.m_aKeysFrame[1];
                 p.m_aKeysFrame[1] = p.m_aKeysFrame[0];
             }},
            {"infinite rotation",
             [](auto& p) { p.m_aKeysFrame[1]->m_aLocalOrienationTrack[0].w = INFINITY; }},
        };
    for (const auto& [what, damage] : cases)
    {
        SCOPED_TRACE(what);
        auto payload = MakePayload(3, 2);
        damage(*payload);
        MXTestLog log;
        EXPECT_FALSE(MXValidateAnimationClipPayload(*payload, clip.get(), "anims\\run"));
        EXPECT_TRUE(log.Contains(MX_LOG_WARNING, "'anims\\run' refused"));
    }
    // The same payload without damage passes against the same clip, which shows that the refusals
    // above come from the changes and not from the setup.
    auto fine = MakePayload(3, 2);
    EXPECT_TRUE(MXValidateAnimationClipPayload(*fine, clip.get(), "anims\\run"));

    MXTestLog log;
    // NaN makes every ordered comparison false, so a plain test for a negative length would let it
    // through.
    clip->m_fAnimLength = std::nanf("");
    EXPECT_FALSE(MXValidateAnimationClip(*clip, "anims\\run"));
    clip->m_fAnimLength = 0.0f; // sampled as a single frame
    EXPECT_TRUE(MXValidateAnimationClip(*clip, "anims\\run"));
}

TEST(AnimationData, DamagedSkeletonArchivesAreRefusedOrReadIntoSafeData)
{
    auto skeleton = MakeSkeleton({{"root", -1}, {"spine", 0}, {"head", 1}});
    const std::vector<uint8_t> valid = Archive(*skeleton);
    MXTestLog quiet;
    int accepted = 0;
    // No single copy has an expected outcome, because damage to a number or a letter can still
    // leave a valid record. What matters is that reading, checking and destroying each copy
    // finishes without a fault, whether or not it is accepted.
    MXForEachDamagedCopy(valid,
                         [&](std::vector<uint8_t> bytes)
                         {
                             auto copy = Read<MXProjectData_Core_Raw_AnimationSkeleton>(std::move(bytes));
                             if (copy && MXValidateAnimationSkeleton(*copy, "damage"))
                                 ++accepted;
                         });
    // At least one copy must get through both steps. If the reader turned down every copy, the
    // validator would never run on restored data and the sweep would prove little.
    EXPECT_GT(accepted, 0);
}

TEST(AnimationData, DamagedPayloadArchivesAreRefusedOrReadIntoSafeData)
{
    auto skeleton = MakeSkeleton({{"root", -1}, {"spine", 0}});
    auto clip = MakeClip("damage", skeleton.get(), 1.0f);
    auto payload = MakePayload(2, 2);
    const std::vector<uint8_t> valid = Archive(*payload);
    MXTestLog quiet;
    int accepted = 0;
    MXForEachDamagedCopy(valid,
                         [&](std::vector<uint8_t> bytes)
                         {
                             auto copy = Read<MXProjectData_Core_Raw_AnimationClip_Payload>(std::move(bytes));
                             // The clip and its two-bone skeleton stay undamaged, so a restored
                             // payload is measured against fixed bone counts. A null result from
                             // the reader skips the validator.
                             if (copy && MXValidateAnimationClipPayload(*copy, clip.get(), "damage"))
                                 ++accepted;
                         });
    EXPECT_GT(accepted, 0);
}
