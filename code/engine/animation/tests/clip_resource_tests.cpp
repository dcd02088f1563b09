// The clip resource type: its descriptor's answers, a clip saved and read back through the resource
// system with its payload loaded when sampling asks for it, and damaged parts dropped at load.
#include "Animation/MXResourcePlugin_Core_AnimationClip.h"
#include "AnimationFixtures.h"
#include "ResourceSystemScratch.h"
#include "TestLog.h"

#include <gtest/gtest.h>

namespace
{
// Runs the clip descriptor against a scratch resource system, so clips are really written to files
// and read back. Each test saves with SaveClip, restarts, then loads the parts it needs.
class ClipResourceTest : public ResourceSystemScratchTest
{
protected:
    void SetUp() override
    {
        ResourceSystemScratchTest::SetUp();
        Restart();
    }
    // This name hides the base class's Restart, so the base version has to be called with its
    // class name. The clip descriptor is the only one passed in.
    void Restart() { ResourceSystemScratchTest::Restart({Descriptor()}); }
    static MXResourceDescriptor_Core_AnimationClip* Descriptor()
    {
        return MXResourceDescriptor_Core_AnimationClip::GetInstance();
    }
    // As start-up does: raw data first, then its cross-references are linked.
    void LoadRaw(MXResource* resource)
    {
        // Requests the raw part alone. The payload stays unloaded until it is asked for
        // separately.
        m_pSystem->RequestResourceLoad(resource, true, false, false);
        // A failed ASSERT leaves only this helper and the calling test carries on, which is why
        // the tests check the raw data pointer themselves.
        ASSERT_TRUE(RunUntilIdle());
        // Has to wait until loading is idle, since the links can only be connected once the
        // objects at both ends have been read.
        MXReflectionInterface::GetInstance()->ResolvePendingXRefs(true);
    }
    // Saves a clip carrying the skeleton, with the given frames, through the resource system's own saving.
    void SaveClip(const char* name, std::unique_ptr<MXProjectData_Core_Raw_AnimationSkeleton> skeleton,
                  std::unique_ptr<MXProjectData_Core_Raw_AnimationClip_Payload> payload)
    {
        MXResource* resource = m_pSystem->GetResourceByName(Descriptor(), name, true);
        ASSERT_NE(resource, nullptr);
        auto* clip = new MXProjectData_Core_Raw_AnimationClip;
        clip->m_strName = name;
        // After release() the test no longer frees the skeleton; it now belongs with the clip that
        // is bound to the resource below. The payload is handed over in the same way.
        clip->m_pSkeleton = skeleton.release();
        clip->m_fAnimLength = 1.0f;
        resource->BindRawData(clip, nullptr, true);
        resource->BindPayloadData(payload.release(), nullptr);
        resource->SetPartState(RESOURCE_PART_RAW, 1);
        resource->SetPartState(RESOURCE_PART_PAYLOAD, 1);
        ASSERT_TRUE(m_pSystem->SaveResource(resource));
        // Unloading after the save makes a later load get its data from the files instead of
        // finding the objects bound here.
        m_pSystem->RequestResourceUnload(resource, true, false, true);
        ASSERT_TRUE(RunUntilIdle());
    }
};
} // namespace

TEST_F(ClipResourceTest, DescriptorAnswers)
{
    MXResourceDescriptor_Core_AnimationClip* d = Descriptor();
    EXPECT_STREQ(d->GetTypeName(), "Animation_Clip");
    EXPECT_STREQ(d->GetShortName(), "animclip");
    EXPECT_STREQ(d->GetFileTypeName(), "animclip");
    EXPECT_STREQ(d->GetImportFolder(), "animclip");
    EXPECT_EQ(d->GetResourceType(), *MXResourcePlugin_Core_AnimationClip::GetStaticType());
    EXPECT_EQ(d->GetRawDataType(), MXProjectData_Core_Raw_AnimationClip::GetReflectedDataType());
    EXPECT_EQ(d->GetPayloadDataType(), MXProjectData_Core_Raw_AnimationClip_Payload::GetReflectedDataType());
    const bool answers[] = {d->CooksPerRenderApi(),    d->HasPayloadPart(), d->HasCookedPart(),
                            d->IsStaticByDefault(),    d->IsCritical(),     d->ImportsAtStartup(),
                            d->LoadsPayloadAtStartup()};
    // Matched to the answers above by position, so a new flag must go into both arrays at the same
    // place. A failure reports that position: flag 2, for example, is HasCookedPart.
    const bool expected[] = {true, true, false, true, false, false, true};
    for (size_t i = 0; i < std::size(answers); ++i)
        EXPECT_EQ(answers[i], expected[i]) << "flag " << i;
    EXPECT_EQ(d->GetRawLoadPriority(), 0);
    EXPECT_EQ(d->GetAuxiliarySetting(), 2);
}

TEST_F(ClipResourceTest, SamplingAsksForTheSavedPayloadAndGetsItBack)
{
    SaveClip("walk", MakeSkeleton({{"Root", -1}, {"Spine", 0, {0, 0, 7}}}), MakePayload(2, 4));
    Restart(); // a fresh start: the clip only exists in its files
    MXResource* resource = m_pSystem->GetResourceByName(Descriptor(), "walk", true);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->GetType(), *MXResourcePlugin_Core_AnimationClip::GetStaticType());
    LoadRaw(resource);
    auto* clip = static_cast<MXProjectData_Core_Raw_AnimationClip*>(resource->GetCommonRawData());
    ASSERT_NE(clip, nullptr);
    // The clip's archive carries its skeleton.
    ASSERT_NE(clip->m_pSkeleton, nullptr);
    ASSERT_EQ(clip->m_pSkeleton->m_apBones.size(), 2u);
    EXPECT_EQ(clip->m_pSkeleton->m_apBones[1]->m_strName, "Spine");
    EXPECT_EQ(clip->m_pSkeleton->m_apBones[1]->m_pParentBone, clip->m_pSkeleton->m_apBones[0]);
    EXPECT_EQ(clip->m_pSkeleton->m_apBones[1]->m_vLocalTranslation.z, 7.0f);
    // Loading fills in this back pointer, and it is what lets a clip without a payload ask for
    // one. The payload is still null because LoadRaw requested only the raw part.
    EXPECT_EQ(clip->m_pRunResource, resource);
    EXPECT_EQ(clip->m_pPayloadData, nullptr);

    // This fixture does not replace the request hook, so the call goes the real way through the
    // resource system. True only means that the request was made; the payload arrives while
    // RunUntilIdle works.
    EXPECT_TRUE(MXRequestAnimationPayload(*clip));
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_NE(clip->m_pPayloadData, nullptr);
    ASSERT_EQ(clip->m_pPayloadData->m_aKeysFrame.size(), 4u);
    // Bone 1 of frame 3 was saved with x = 100 + 3, so the keys come back in their order and with
    // their values.
    EXPECT_FLOAT_EQ(clip->m_pPayloadData->m_aKeysFrame[3]->m_aLocalPositionTrack[1].x, 103.0f);
}

TEST_F(ClipResourceTest, APayloadWiderThanItsSkeletonIsDroppedWithAWarning)
{
    // Saving accepts the mismatch, so it reaches the files and has to be caught at load.
    SaveClip("broken", MakeSkeleton({{"Root", -1}}), MakePayload(3, 2)); // three bones' tracks for one bone
    Restart();
    MXResource* resource = m_pSystem->GetResourceByName(Descriptor(), "broken", true);
    ASSERT_NE(resource, nullptr);
    LoadRaw(resource);
    // Created after the raw load, so the warning found below comes from loading the payload.
    MXTestLog log;
    m_pSystem->RequestResourceLoad(resource, false, false, true);
    ASSERT_TRUE(RunUntilIdle());
    auto* clip = static_cast<MXProjectData_Core_Raw_AnimationClip*>(resource->GetCommonRawData());
    // Only the payload is dropped. The clip's raw data stays loaded and can still be used without
    // keys.
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->m_pPayloadData, nullptr);
    EXPECT_TRUE(log.Contains(MX_LOG_WARNING, "broken"));
}

TEST_F(ClipResourceTest, AClipWhoseSkeletonIsMalformedIsDroppedAtLoadWithAWarning)
{
    auto skeleton = MakeSkeleton({{"Root", -1}, {"Spine", 0}});
    // Bone 1 still has bone 0 as its parent, so the two now form a loop, and following parents
    // upward would never reach a root.
    skeleton->m_apBones[0]->m_pParentBone = skeleton->m_apBones[1]; // a child before its parent
    SaveClip("tangled", std::move(skeleton), MakePayload(2, 2));
    Restart();
    MXResource* resource = m_pSystem->GetResourceByName(Descriptor(), "tangled", true);
    ASSERT_NE(resource, nullptr);
    // Has to exist before LoadRaw, because the skeleton is checked during the raw load.
    MXTestLog log;
    LoadRaw(resource);
    // The clip is refused as a whole: the resource ends up without raw data instead of with a clip
    // lacking its skeleton.
    EXPECT_EQ(resource->GetCommonRawData(), nullptr);
    EXPECT_TRUE(log.Contains(MX_LOG_WARNING, "'tangled' refused"));
}
