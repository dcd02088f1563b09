// Clip sampling, the animation service's factories, clip-name redirects with their cache, and root
// sampling of clip data.
#include "Animation/MXAnimationClip.h"
#include "Animation/MXAnimationProcessMX.h"
#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "AnimationFixtures.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The request hook is a plain function pointer and cannot carry state, so the recorded pointers
// live in a global that SetUp empties for each test.
std::vector<void*> g_apRequested;
// Only notes the pointer, repeats included, and loads nothing, so a missing payload stays missing
// however often it is asked for.
void RecordRequest(void* resource)
{
    g_apRequested.push_back(resource);
}

// Keeps the four pointers without copying the text, so the strings must outlive the redirect. The
// tests pass string literals, which do.
class tRedirect final : public MXAnimRedirectInterface
{
public:
    tRedirect(const char* pattern, const char* replacement, const char* prefix, const char* postfix)
        : m_szPattern(pattern), m_szReplacement(replacement), m_szPrefix(prefix), m_szPostfix(postfix)
    {
    }
    const char* GetReplacementPattern() const override { return m_szPattern; }
    const char* GetReplacementText() const override { return m_szReplacement; }
    const char* GetPrefixText() const override { return m_szPrefix; }
    const char* GetPostfixText() const override { return m_szPostfix; }

private:
    const char *m_szPattern, *m_szReplacement, *m_szPrefix, *m_szPostfix;
};

class ClipTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_apRequested.clear();
        // The clip descriptor's own request is put back afterwards: the resource tests load through it.
        m_pfnRequestBefore = MXSetAnimationPayloadRequest(&RecordRequest);
        // Built first because the clip points at it. The bind translations lie along z only, so an
        // x of 0 means bind pose while bone 1's keys have an x of 100 or more.
        m_pSkeletonData =
            MakeSkeleton({{"root", -1, {0, 0, 50}}, {"spine", 0, {0, 0, 10}}, {"head", 1, {0, 0, 5}}});
        m_pClip = MakeClip("anims\\hero\\walk", m_pSkeletonData.get(), 1.0f);
        m_pPayload = MakePayload(3, 4);
        // The clip only borrows the payload, which the fixture keeps and frees. Tests can
        // therefore detach it or swap in another without losing it.
        m_pClip->m_pPayloadData = m_pPayload.get();
    }
    void TearDown() override { MXSetAnimationPayloadRequest(m_pfnRequestBefore); }
    MXAnimationPayloadRequest m_pfnRequestBefore = nullptr;

    // Bone 1's local x position and scale after sampling at the time.
    std::pair<float, float> SampleBone1(MXAnimationClip& clip, float time)
    {
        MXSkeletonPose pose(clip.GetSkeleton());
        clip.Sample(pose, time);
        // Position and scale start at -1, which neither the bind pose nor the keys contain.
        // Getting -1 back means that nothing was written to them.
        MXVector3 position{-1, -1, -1};
        MXQuaternion rotation;
        float scale = -1.0f;
        pose.GetBoneTransform(1, TRANSFORMSPACE_LOCAL, position, rotation, scale);
        return {position.x, scale};
    }

    // Members are destroyed in reverse order, so the clip goes before the skeleton it points at.
    // Keep the skeleton declared first.
    std::unique_ptr<MXProjectData_Core_Raw_AnimationSkeleton> m_pSkeletonData;
    tTestClip m_pClip;
    std::unique_ptr<MXProjectData_Core_Raw_AnimationClip_Payload> m_pPayload;
};
} // namespace

TEST(ClipFrames, TimesAndLengthsNeverReachOutsideTheFrames)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each frame covers length / count seconds: four frames over 1 s last 0.25 s each, so 0.125 s
    // is halfway from frame 0 to frame 1. At 0.8 s the position is 3.2, past the start of the last
    // frame, which is held with both indices at 3 and no fraction. NaN and negative times count as
    // the start, infinity as the end. A length that is zero, negative or NaN, or fewer than two
    // frames, gives frame 0 twice.
    struct
    {
        float m_fTime, m_fLength;
        uint32_t m_ulFrames, m_ulFirst, m_ulSecond;
        float m_fFraction;
    } const cases[] = {
        {0.0f, 1.0f, 4, 0, 1, 0.0f},  {0.125f, 1.0f, 4, 0, 1, 0.5f}, {0.5f, 1.0f, 4, 2, 3, 0.0f},
        {0.8f, 1.0f, 4, 3, 3, 0.0f},  {1.0f, 1.0f, 4, 3, 3, 0.0f},   {7.0f, 1.0f, 4, 3, 3, 0.0f},
        {-2.0f, 1.0f, 4, 0, 1, 0.0f}, {nan, 1.0f, 4, 0, 1, 0.0f},    {inf, 1.0f, 4, 3, 3, 0.0f},
        {0.5f, 0.0f, 4, 0, 0, 0.0f},  {0.5f, -1.0f, 4, 0, 0, 0.0f},  {0.5f, nan, 4, 0, 0, 0.0f},
        {0.5f, 1.0f, 1, 0, 0, 0.0f},  {0.5f, 1.0f, 0, 0, 0, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "time " << c.m_fTime << " length " << c.m_fLength << " frames " << c.m_ulFrames);
        const tClipFrames frames = MXGetClipFrames(c.m_fTime, c.m_fLength, c.m_ulFrames);
        EXPECT_EQ(frames.m_ulFirst, c.m_ulFirst);
        EXPECT_EQ(frames.m_ulSecond, c.m_ulSecond);
        EXPECT_FLOAT_EQ(frames.m_fFraction, c.m_fFraction);
    }
}

TEST_F(ClipTest, SamplingWritesFramesExactlyAndBlendsBetweenThem)
{
    MXAnimationClipRaw clip(m_pClip.get());
    EXPECT_STREQ(clip.GetName(), "anims\\hero\\walk");
    EXPECT_EQ(clip.GetLength(), 1.0f);
    ASSERT_EQ(clip.GetSkeleton()->GetBoneCount(), 3u);
    // Bone 1 of frame k sits at x = 100 + k with scale 1 + k.
    EXPECT_EQ(SampleBone1(clip, 0.0f), std::make_pair(100.0f, 1.0f));
    EXPECT_EQ(SampleBone1(clip, 0.8f), std::make_pair(103.0f, 4.0f)); // the last 1/4 holds the last frame
    EXPECT_EQ(SampleBone1(clip, 5.0f), std::make_pair(103.0f, 4.0f));
    // 0.375 s / 0.25 s is 1.5, so x lies between 101 and 102 and scale between 2 and 3. Blended
    // values are compared with a tolerance, while unblended frames must match exactly.
    const auto [x, scale] = SampleBone1(clip, 0.375f); // halfway from frame 1 to frame 2
    EXPECT_FLOAT_EQ(x, 101.5f);
    EXPECT_FLOAT_EQ(scale, 2.5f);
    // Out-of-range times clamp instead of reading outside the frames.
    EXPECT_EQ(SampleBone1(clip, -1.0f), std::make_pair(100.0f, 1.0f));
    EXPECT_EQ(SampleBone1(clip, std::nanf("")), std::make_pair(100.0f, 1.0f));
    // Changed after the clip object was built, yet the next sample shows frame 0 instead of frame
    // 2: the length is read from the data at each sample, not kept from construction.
    m_pClip->m_fAnimLength = 0.0f;
    EXPECT_EQ(SampleBone1(clip, 0.5f), std::make_pair(100.0f, 1.0f));

    // One frame: no blending at any time.
    MXProjectData_Core_Raw_AnimationClip_Payload single;
    // One key with a base value of 9: bone 1 gets x = 100 + 9 and scale 1 + 9. The length goes
    // back to 1 s below, so it is the single frame that prevents blending and not a zero length.
    single.m_aKeysFrame.push_back(MakeKeyframe(3, 9.0f));
    m_pClip->m_pPayloadData = &single;
    m_pClip->m_fAnimLength = 1.0f;
    EXPECT_EQ(SampleBone1(clip, 0.6f), std::make_pair(109.0f, 10.0f));
    // The one-frame payload is a local that ends with this test, so the clip is given back its own
    // payload before it would be left with a dangling pointer.
    m_pClip->m_pPayloadData = m_pPayload.get();
    EXPECT_TRUE(g_apRequested.empty());
}

TEST_F(ClipTest, AMissingPayloadShowsTheBindPoseAndAsksForTheLoad)
{
    // Only the address matters, since RecordRequest stores the pointer and never looks behind it.
    int resource = 0;
    m_pClip->m_pPayloadData = nullptr;
    m_pClip->m_pRunResource = &resource;
    MXAnimationClipRaw clip(m_pClip.get());
    for (int frame = 0; frame < 2; ++frame)
        EXPECT_EQ(SampleBone1(clip, 0.5f),
                  std::make_pair(0.0f, 1.0f)); // spine's bind translation is (0, 0, 10)
    // Two samples make two requests. The clip does not remember having asked, so the receiver of
    // the requests has to cope with repeats.
    EXPECT_EQ(g_apRequested, (std::vector<void*>{&resource, &resource}));

    // Without a resource nothing can be asked and the pose is left alone.
    m_pClip->m_pRunResource = nullptr;
    // These are the starting values from SampleBone1, unlike the bind pose returned while a
    // resource was set.
    EXPECT_EQ(SampleBone1(clip, 0.5f), std::make_pair(-1.0f, -1.0f));
    EXPECT_EQ(g_apRequested.size(), 2u);

    MXTestLog log;
    // The log has to exist first because the warning comes from the constructor. Without data the
    // clip is still usable: it has no skeleton, an empty name and length zero.
    MXAnimationClipRaw empty(nullptr);
    EXPECT_TRUE(log.Contains(MX_LOG_WARNING, "No animation data object passed"));
    EXPECT_EQ(empty.GetSkeleton(), nullptr);
    EXPECT_STREQ(empty.GetName(), "");
    EXPECT_EQ(empty.GetLength(), 0.0f);
}

TEST(ClipRedirect, NamesArePatchedPrefixedAndPostfixed)
{
    struct
    {
        // Only the first match is replaced: "hero\\hero_walk" becomes "gobot\\hero_walk". An empty
        // pattern replaces nothing, even with a replacement text given. The prefix goes in front
        // of the last path component, not the whole path, and the postfix at the very end.
        const char *m_szName, *m_szPattern, *m_szReplacement, *m_szPrefix, *m_szPostfix, *m_szResult;
    } const cases[] = {
        {"anims\\hero\\walk", "", "x", "", "", "anims\\hero\\walk"},
        {"anims\\hero\\hero_walk", "hero", "gobot", "", "", "anims\\gobot\\hero_walk"},
        {"walk", "", "", "big_", "", "big_walk"},
        {"anims\\hero\\walk", "", "", "big_", "_fast", "anims\\hero\\big_walk_fast"},
        {"anims\\walk", "missing", "x", "", "", "anims\\walk"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szResult);
        tRedirect redirect(c.m_szPattern, c.m_szReplacement, c.m_szPrefix, c.m_szPostfix);
        EXPECT_EQ(MXBuildRedirectedClipName(c.m_szName, redirect), c.m_szResult);
    }
}

TEST_F(ClipTest, TheServiceRedirectsClipsAndCachesOnlyNamesItFound)
{
    MXAnimationProcessMX process;
    ASSERT_EQ(MXAnimationInterface::GetInstance(), &process);
    // Has to exist before the redirect below, which finds clip data by name. Its 2 s length tells
    // it apart from the fixture's 1 s clip.
    auto gobotWalk = MakeClip("anims\\gobot\\walk", m_pSkeletonData.get(), 2.0f);

    tRedirect toGobot("hero", "gobot", "", "");
    // The redirect turns "anims\\hero\\walk" into "anims\\gobot\\walk", and that clip's data is
    // used in place of the data passed in. The caller owns the returned object.
    std::unique_ptr<MXAnimationClip> clip(process.CreateAnimationClip(m_pClip.get(), &toGobot));
    EXPECT_STREQ(clip->GetName(), "anims\\gobot\\walk");
    EXPECT_EQ(process.GetCachedClipCount(), 1u);

    tRedirect unknown("hero", "nobody", "", "");
    clip.reset(process.CreateAnimationClip(m_pClip.get(), &unknown));
    EXPECT_STREQ(clip->GetName(), "anims\\hero\\walk"); // keeps the given data
    EXPECT_EQ(process.GetCachedClipCount(), 1u);
    // Looked up again later, so clip data that arrives afterwards is found.
    auto late = MakeClip("anims\\nobody\\walk", m_pSkeletonData.get(), 1.0f);
    clip.reset(process.CreateAnimationClip(m_pClip.get(), &unknown));
    EXPECT_STREQ(clip->GetName(), "anims\\nobody\\walk");
    EXPECT_EQ(process.GetCachedClipCount(), 2u);

    // Null data still yields a clip object, just an empty one, whereas an unknown or null name and
    // a null skeleton yield a null pointer. Callers have to tell the two apart.
    clip.reset(process.CreateAnimationClip(nullptr, &toGobot));
    EXPECT_STREQ(clip->GetName(), "");
    clip.reset(process.CreateAnimationClipByName("anims\\gobot\\walk"));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->GetLength(), 2.0f);
    EXPECT_EQ(process.CreateAnimationClipByName("anims\\none"), nullptr);
    EXPECT_EQ(process.CreateAnimationClipByName(nullptr), nullptr);
    EXPECT_EQ(process.CreateSkeleton(nullptr), nullptr);
    std::unique_ptr<MXSkeleton> skeleton(process.CreateSkeleton(m_pSkeletonData.get()));
    EXPECT_EQ(skeleton->GetBoneCount(), 3u);

    // Clip data that goes away leaves the cache: the name no longer hands out a dangling pointer.
    clip.reset();
    gobotWalk.reset();
    // Of the two cached names only "anims\\nobody\\walk" is left, as its data is still alive.
    EXPECT_EQ(process.GetCachedClipCount(), 1u);
    EXPECT_EQ(process.CreateAnimationClipByName("anims\\gobot\\walk"), nullptr);
    // The same redirect that worked earlier now finds nothing and falls back to the data passed
    // in.
    clip.reset(process.CreateAnimationClip(m_pClip.get(), &toGobot));
    EXPECT_STREQ(clip->GetName(), "anims\\hero\\walk");
}

TEST_F(ClipTest, RootSamplingReadsBoneZeroOfTheKeys)
{
    MXAnimationProcessMX process;
    // Bone 0 of frame k is at x = k, turned 10 k degrees; 4 keys over 1 s put key k at k / 3 s.
    struct
    {
        // The spacing differs from clip sampling. Here the last key sits at the very end, so 0.5 s
        // is 0.5 * 3 = 1.5 keys in, giving x = 1.5 and 15 degrees. Clip sampling gives each of the
        // four frames a quarter second and would land exactly on frame 2.
        float m_fTime, m_fX, m_fDegrees;
    } const cases[] = {{0.0f, 0.0f, 0.0f},  {0.5f, 1.5f, 15.0f}, {1.0f, 3.0f, 30.0f},
                       {4.0f, 3.0f, 30.0f}, {-1.0f, 0.0f, 0.0f}, {std::nanf(""), 0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_fTime);
        // Starts away from zero so that the cases expecting x = 0 prove that the position was
        // written.
        MXVector3 position{-1, -1, -1};
        MXQuaternion rotation;
        ASSERT_TRUE(process.SampleRootTransform(&position, &rotation, m_pClip.get(), c.m_fTime));
        EXPECT_NEAR(position.x, c.m_fX, 1e-5f);
        const MXVector4 expected = AboutZ(c.m_fDegrees);
        // A turn about Z has zero x and y parts, so z and w are enough to identify the rotation.
        EXPECT_NEAR(rotation.z, expected.z, 1e-5f);
        EXPECT_NEAR(rotation.w, expected.w, 1e-5f);
    }
    MXVector3 position;
    MXQuaternion rotation;
    m_pClip->m_fAnimLength = 0.0f; // no division by zero: the first key
    ASSERT_TRUE(process.SampleRootTransform(&position, &rotation, m_pClip.get(), 0.5f));
    EXPECT_EQ(position.x, 0.0f);

    // Key b must carry bone 0 too, not only key a.
    m_pClip->m_fAnimLength = 1.0f;
    // At 0.1 s the position is 0.1 * 3 = 0.3, between keys 0 and 1. Key 0 is complete, but the
    // blend also needs bone 0 from key 1, whose position track is now empty.
    m_pPayload->m_aKeysFrame[1]->m_aLocalPositionTrack.clear();
    EXPECT_FALSE(process.SampleRootTransform(&position, &rotation, m_pClip.get(), 0.1f));

    int resource = 0;
    m_pClip->m_pPayloadData = nullptr;
    m_pClip->m_pRunResource = &resource;
    EXPECT_FALSE(process.SampleRootTransform(&position, &rotation, m_pClip.get(), 0.5f));
    // Without a payload the call reports failure and asks for the load exactly once.
    EXPECT_EQ(g_apRequested, std::vector<void*>{&resource});
}
