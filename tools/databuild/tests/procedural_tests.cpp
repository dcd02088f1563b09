// Procedural sources: the swaying chain's skeleton and frames, and the sources the builder refuses.
#include "Animation/MXAnimationData.h"
#include "Audio/MXProjectData_Core_AudioSample.h"
#include "DataBuild/MXProceduralData.h"
#include "Geometry/MXQuaternion.h"
#include "Reflection/MXReflectionInterface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using testing::HasSubstr;

namespace
{
void EnsureReflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
}

struct tMade
{
    std::unique_ptr<MXProjectData_Core_Raw_AnimationClip> m_pClip;
    std::unique_ptr<MXProjectData_Core_Raw_AnimationClip_Payload> m_pPayload;
};

tMade Make(const std::string& text, std::string& error)
{
    EnsureReflection();
    tProceduralResource data;
    tMade made;
    if (MXMakeProceduralResource("sway.xml", text, "animclip", "sway", data, error))
    {
        EXPECT_EQ(data.m_pRawType, MXProjectData_Core_Raw_AnimationClip::GetReflectedDataType());
        EXPECT_EQ(data.m_pPayloadType, MXProjectData_Core_Raw_AnimationClip_Payload::GetReflectedDataType());
        made.m_pClip.reset(static_cast<MXProjectData_Core_Raw_AnimationClip*>(data.m_pRaw));
        made.m_pPayload.reset(static_cast<MXProjectData_Core_Raw_AnimationClip_Payload*>(data.m_pPayload));
    }
    return made;
}

float AngleAboutX(const MXVector4& q)
{
    EXPECT_FLOAT_EQ(q.y, 0.0f);
    EXPECT_FLOAT_EQ(q.z, 0.0f);
    return 2.0f * std::atan2(q.x, q.w) * 180.0f / std::numbers::pi_v<float>;
}
} // namespace

TEST(ProceduralDataTest, TheSwayingChainStandsAndSwaysOneFullPeriod)
{
    std::string error;
    const tMade made = Make("<SwayingChain skeleton=\"chain\" bones=\"4\" boneLength=\"10\" seconds=\"0.5\" "
                            "framerate=\"8\" degrees=\"30\"/>",
                            error);
    ASSERT_TRUE(made.m_pClip) << error;
    const MXProjectData_Core_Raw_AnimationClip& clip = *made.m_pClip;
    ASSERT_NE(clip.m_pSkeleton, nullptr);
    EXPECT_EQ(clip.m_fAnimLength, 0.5f);
    EXPECT_TRUE(MXValidateAnimationClip(*made.m_pClip, "sway"));

    const MXProjectData_Core_Raw_AnimationSkeleton& skeleton = *clip.m_pSkeleton;
    EXPECT_EQ(skeleton.m_strName, "chain");
    ASSERT_EQ(skeleton.m_apBones.size(), 4u);
    const char* names[] = {"Root", "Link1", "Link2", "Link3"};
    for (uint32_t j = 0; j < 4; ++j)
    {
        SCOPED_TRACE(j);
        const MXProjectData_Core_Raw_AnimationSkeletonBone& bone = *skeleton.m_apBones[j];
        EXPECT_EQ(bone.m_strName, names[j]);
        EXPECT_EQ(bone.m_pParentBone, j ? skeleton.m_apBones[j - 1] : nullptr);
        EXPECT_EQ(bone.m_vLocalTranslation, MXVector3(0.0f, 0.0f, j ? 10.0f : 0.0f));
        EXPECT_EQ(bone.m_vInvObjTranslation, MXVector3(0.0f, 0.0f, -10.0f * static_cast<float>(j)));
    }
    EXPECT_EQ(skeleton.m_bbox.m_vMax, MXVector3(0.0f, 0.0f, 30.0f));

    // 0.5 s at 8 frames per second: 4 frames, a quarter period apart.
    ASSERT_TRUE(made.m_pPayload);
    EXPECT_EQ(made.m_pPayload->m_ulBakedFramerate, 8u);
    EXPECT_TRUE(MXValidateAnimationClipPayload(*made.m_pPayload, &clip, "sway"));
    ASSERT_EQ(made.m_pPayload->m_aKeysFrame.size(), 4u);
    const float expected[] = {0.0f, 30.0f, 0.0f, -30.0f};
    for (uint32_t k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        const MXProjectData_Core_Raw_AnimationClip_Keyframe& keyframe = *made.m_pPayload->m_aKeysFrame[k];
        ASSERT_EQ(keyframe.m_aLocalOrienationTrack.size(), 4u);
        EXPECT_TRUE(keyframe.m_aLocalScaleTrack.empty());
        EXPECT_NEAR(AngleAboutX(keyframe.m_aLocalOrienationTrack[0]), 0.0f, 1e-4f) << "the root stays";
        for (uint32_t j = 1; j < 4; ++j)
        {
            EXPECT_NEAR(AngleAboutX(keyframe.m_aLocalOrienationTrack[j]), expected[k], 1e-4f);
            EXPECT_EQ(keyframe.m_aLocalPositionTrack[j].z, 10.0f);
        }
    }
    // At 30 degrees about x each link leans towards -y: the tip reaches the clip's bounds.
    const float tipY = 10.0f * (std::sin(std::numbers::pi_v<float> / 6.0f) +
                                std::sin(std::numbers::pi_v<float> / 3.0f)); // links 2 and 3 lean 30 and 60
    EXPECT_NEAR(clip.m_bbox.m_vMin.y, -tipY, 1e-3f);
    EXPECT_NEAR(clip.m_bbox.m_vMax.y, tipY, 1e-3f);
    EXPECT_NEAR(clip.m_bbox.m_vMax.z, 30.0f, 1e-4f);
}

TEST(ProceduralDataTest, LeaningChainsLeanEveryLinkTowardTheirSide)
{
    struct tCase
    {
        const char* m_szLean;
        MXVector4 m_vExpected; // link rotation in the one frame: sin and cos of half of 20 degrees
    };
    const float s = std::sin(10.0f * std::numbers::pi_v<float> / 180.0f);
    const float c = std::cos(10.0f * std::numbers::pi_v<float> / 180.0f);
    const tCase cases[] = {{"forward", {s, 0, 0, c}}, {"back", {-s, 0, 0, c}}, {"left", {0, -s, 0, c}},
                           {"right", {0, s, 0, c}}};
    for (const tCase& lean : cases)
    {
        SCOPED_TRACE(lean.m_szLean);
        std::string error;
        const tMade made = Make(std::string("<LeaningChain skeleton=\"chain\" bones=\"3\" boneLength=\"10\" "
                                            "seconds=\"1\" framerate=\"1\" degrees=\"30\" lean=\"") +
                                    lean.m_szLean + "\" leanDegrees=\"20\"/>",
                                error);
        ASSERT_TRUE(made.m_pClip) << error;
        ASSERT_EQ(made.m_pPayload->m_aKeysFrame.size(), 1u);
        const auto& track = made.m_pPayload->m_aKeysFrame[0]->m_aLocalOrienationTrack;
        EXPECT_EQ(track[0], MXVector4(0, 0, 0, 1)) << "the root stays";
        for (uint32_t j = 1; j < 3; ++j)
        {
            EXPECT_NEAR(track[j].x, lean.m_vExpected.x, 1e-5f);
            EXPECT_NEAR(track[j].y, lean.m_vExpected.y, 1e-5f);
            EXPECT_NEAR(track[j].w, lean.m_vExpected.w, 1e-5f);
        }
    }
    std::string error;
    EXPECT_FALSE(Make("<LeaningChain skeleton=\"s\" bones=\"2\" boneLength=\"1\" seconds=\"1\" framerate=\"30\" "
                      "degrees=\"5\" lean=\"up\" leanDegrees=\"5\"/>",
                      error)
                     .m_pClip);
    EXPECT_THAT(error, HasSubstr("'lean' must be 'forward', 'back', 'left' or 'right', not 'up'"));
    EXPECT_FALSE(Make("<LeaningChain skeleton=\"s\" bones=\"2\" boneLength=\"1\" seconds=\"1\" framerate=\"30\" "
                      "degrees=\"5\" lean=\"back\"/>",
                      error)
                     .m_pClip);
    EXPECT_THAT(error, HasSubstr("the attribute 'leanDegrees' is missing"));
}

TEST(ProceduralDataTest, BadSourcesAreRefusedNamingFileLineAndWhat)
{
    struct tCase
    {
        std::string m_strText;
        const char* m_szError;
    };
    const char* good =
        "skeleton=\"s\" bones=\"2\" boneLength=\"1\" seconds=\"1\" framerate=\"30\" degrees=\"5\"";
    const std::string swaying = std::string("<SwayingChain ") + good;
    const tCase cases[] = {
        {"<Swaying/>", "sway.xml:1: no generator is called 'Swaying'"},
        {"\n\n<SwayingChain bones=\"2\"/>", "sway.xml:3: the attribute 'skeleton' is missing"},
        {swaying + " colour=\"red\"/>", "sway.xml:1: unknown attribute 'colour'"},
        {"<SwayingChain skeleton=\"s\" bones=\"513\"/>",
         "'bones' must be a whole number from 1 to 512, not '513'"},
        {"<SwayingChain skeleton=\"s\" bones=\"-1\"/>", "'bones' must be a whole number from 1 to 512"},
        {"<SwayingChain skeleton=\"s\" bones=\"2\" boneLength=\"0\"/>",
         "'boneLength' must be a decimal number above 0"},
        {"<SwayingChain skeleton=\"s\" bones=\"2\" boneLength=\"nan\"/>",
         "'boneLength' must be a decimal number"},
        {"<SwayingChain skeleton=\"s\" bones=\"2\" boneLength=\"1\" seconds=\"0.01\" framerate=\"30\" "
         "degrees=\"5\"/>",
         "'seconds' times 'framerate' gives no frame"},
        {"<SwayingChain skeleton=\"s\" bones=\"2\" boneLength=\"1\" seconds=\"1\" framerate=\"30\" "
         "degrees=\"200\"/>",
         "'degrees' must be a decimal number from -180"},
        {swaying + "><x/></SwayingChain>", "'SwayingChain' takes attributes only"},
        {"<SwayingChain", "sway.xml:1: "},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_strText);
        std::string error;
        const tMade made = Make(c.m_strText, error);
        EXPECT_FALSE(made.m_pClip);
        EXPECT_THAT(error, HasSubstr(c.m_szError));
    }

    // A generator makes one type only.
    tProceduralResource data;
    std::string error;
    EXPECT_FALSE(MXMakeProceduralResource("sway.xml", swaying + "/>", "mesh", "sway", data, error));
    EXPECT_EQ(error, "sway.xml:1: 'SwayingChain' makes resources of the type 'animclip', not 'mesh'");
    EXPECT_EQ(data.m_pRaw, nullptr);
}

TEST(ProceduralDataTest, WaveSourcesMakeAPlayableSampleAndBadOnesAreRefused)
{
    EnsureReflection();
    std::string error;
    tProceduralResource data;
    ASSERT_TRUE(MXMakeProceduralResource("beep.xml",
                                         "<wave kind=\"tone\" rate=\"22050\" channels=\"2\" seconds=\"0.5\" "
                                         "frequency=\"440\" amplitude=\"0.5\"/>",
                                         "audiosamples", "beep", data, error))
        << error;
    std::unique_ptr<MXProjectData_Core_Raw_AudioSample> raw(
        static_cast<MXProjectData_Core_Raw_AudioSample*>(data.m_pRaw));
    std::unique_ptr<MXProjectData_Core_Raw_AudioSample_Payload> payload(
        static_cast<MXProjectData_Core_Raw_AudioSample_Payload*>(data.m_pPayload));
    EXPECT_EQ(raw->m_strName, "beep");
    const MXArray<uint8_t>& bytes = payload->m_aData;
    ASSERT_EQ(bytes.size(), 44u + 11025u * 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 8, 8), "WAVEfmt ");
    EXPECT_EQ(bytes[22], 2); // channels
    EXPECT_EQ(bytes[24] | (bytes[25] << 8), 22050);
    // The tone's peak is half of full scale, in both channels alike.
    int peak = 0;
    for (std::size_t i = 44; i + 3 < bytes.size(); i += 4)
    {
        const int left = static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8));
        EXPECT_EQ(left, static_cast<int16_t>(bytes[i + 2] | (bytes[i + 3] << 8)));
        peak = std::max(peak, std::abs(left));
    }
    EXPECT_NEAR(peak, 16384, 10);

    // Noise is the same on every build and fades out.
    tProceduralWave noise;
    noise.m_bNoise = true;
    noise.m_fSeconds = 0.2f;
    const std::vector<uint8_t> a = MXMakeProceduralWave(noise), b = MXMakeProceduralWave(noise);
    EXPECT_EQ(a, b);
    EXPECT_LT(std::abs(static_cast<int16_t>(a[a.size() - 2] | (a[a.size() - 1] << 8))), 400);

    for (const char* text :
         {"<wave kind=\"square\" rate=\"22050\" channels=\"1\" seconds=\"1\" frequency=\"1\" "
          "amplitude=\"1\"/>",
          "<wave kind=\"tone\" rate=\"22050\" channels=\"3\" seconds=\"1\" frequency=\"1\" amplitude=\"1\"/>",
          "<wave kind=\"tone\" rate=\"22050\" channels=\"1\" seconds=\"0\" frequency=\"1\" "
          "amplitude=\"1\"/>"})
    {
        tProceduralResource refused;
        EXPECT_FALSE(MXMakeProceduralResource("bad.xml", text, "audiosamples", "bad", refused, error))
            << text;
        EXPECT_EQ(refused.m_pRaw, nullptr);
    }
}
