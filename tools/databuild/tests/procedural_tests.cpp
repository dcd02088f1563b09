// Procedural sources: the swaying chain's skeleton and frames, its skinned mesh, the DDS images, and the
// sources the builder refuses.
#include "Animation/MXAnimationData.h"
#include "Audio/MXProjectData_Core_AudioSample.h"
#include "DataBuild/MXProceduralData.h"
#include "Geometry/MXQuaternion.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <array>

using testing::HasSubstr;

namespace
{
// Creates the reflection singleton when none exists yet, so a test works alone or after others in
// the same process. It must run before a generator is called and before any GetReflectedDataType
// comparison, which is why the helpers and the tests that call the builder directly begin with it.
void EnsureReflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
}

// Owns the two halves of one generated clip. Both pointers stay null when the source is refused,
// so tests look at m_pClip first and read m_pPayload only after that.
struct tMade
{
    std::unique_ptr<MXProjectData_Core_Raw_AnimationClip> m_pClip;
    std::unique_ptr<MXProjectData_Core_Raw_AnimationClip_Payload> m_pPayload;
};

// Runs the builder on the text as an 'animclip' resource called "sway" from "sway.xml", the file
// name that the error checks expect. On success the two raw pointers move into unique_ptrs, so the
// caller frees nothing by hand; on refusal the result is empty and the reason is in error.
tMade Make(const std::string& text, std::string& error)
{
    EnsureReflection();
    tProceduralResource data;
    tMade made;
    if (MXMakeProceduralResource("sway.xml", text, "animclip", "sway", data, error))
    {
        // A static_cast checks nothing at run time, so the types the builder reports are compared
        // with the ones cast to below.
        EXPECT_EQ(data.m_pRawType, MXProjectData_Core_Raw_AnimationClip::GetReflectedDataType());
        EXPECT_EQ(data.m_pPayloadType, MXProjectData_Core_Raw_AnimationClip_Payload::GetReflectedDataType());
        made.m_pClip.reset(static_cast<MXProjectData_Core_Raw_AnimationClip*>(data.m_pRaw));
        made.m_pPayload.reset(static_cast<MXProjectData_Core_Raw_AnimationClip_Payload*>(data.m_pPayload));
    }
    return made;
}

// A turn by a about x is the quaternion (sin(a/2), 0, 0, cos(a/2)), so atan2(x, w) gives half the
// angle with its sign. For 30 degrees x is 0.2588 and w is 0.9659, which gives 15 degrees, doubled
// to 30. With y or z other than zero the turn would not be about x and the result would mean
// nothing, hence the two checks.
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
    // An ASSERT, because everything below dereferences the clip; the builder's own message is
    // printed if there is none.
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
        // Bones are stored parent first, each hanging from the one before it, and only bone 0 has
        // no parent.
        EXPECT_EQ(bone.m_pParentBone, j ? skeleton.m_apBones[j - 1] : nullptr);
        EXPECT_EQ(bone.m_vLocalTranslation, MXVector3(0.0f, 0.0f, j ? 10.0f : 0.0f));
        // At rest nothing is rotated, so the inverse object translation is just minus the height
        // of the joint: bone 3 stands at 3 * 10 = 30 and holds -30.
        EXPECT_EQ(bone.m_vInvObjTranslation, MXVector3(0.0f, 0.0f, -10.0f * static_cast<float>(j)));
    }
    // The skeleton's bounds enclose the joints, not the far end of the last link: four bones of
    // length 10 put the highest joint at 30, not 40.
    EXPECT_EQ(skeleton.m_bbox.m_vMax, MXVector3(0.0f, 0.0f, 30.0f));

    // 0.5 s at 8 frames per second: 4 frames, a quarter period apart.
    ASSERT_TRUE(made.m_pPayload);
    EXPECT_EQ(made.m_pPayload->m_ulBakedFramerate, 8u);
    // The payload is validated against its clip, so the two have to agree with each other and not
    // just be well formed on their own.
    EXPECT_TRUE(MXValidateAnimationClipPayload(*made.m_pPayload, &clip, "sway"));
    ASSERT_EQ(made.m_pPayload->m_aKeysFrame.size(), 4u);
    // The sway angle is 30 * sin(2 * pi * k / 4) for frame k: 0, 30, 0 and -30 degrees. The frame
    // that would close the loop is not stored, since it would repeat frame 0.
    const float expected[] = {0.0f, 30.0f, 0.0f, -30.0f};
    for (uint32_t k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        const MXProjectData_Core_Raw_AnimationClip_Keyframe& keyframe = *made.m_pPayload->m_aKeysFrame[k];
        ASSERT_EQ(keyframe.m_aLocalOrienationTrack.size(), 4u);
        // No scale keys are written at all; the validation above accepts an empty scale track.
        EXPECT_TRUE(keyframe.m_aLocalScaleTrack.empty());
        EXPECT_NEAR(AngleAboutX(keyframe.m_aLocalOrienationTrack[0]), 0.0f, 1e-4f) << "the root stays";
        for (uint32_t j = 1; j < 4; ++j)
        {
            // Each link has the same angle relative to its parent, so the lean adds up along the
            // chain: 30 degrees for the first link, 60 for the second, 90 for the third.
            EXPECT_NEAR(AngleAboutX(keyframe.m_aLocalOrienationTrack[j]), expected[k], 1e-4f);
            // The position track holds the link's whole local offset from its parent, not a
            // difference from the rest pose, so it is 10 even in frames where the link only turns.
            EXPECT_EQ(keyframe.m_aLocalPositionTrack[j].z, 10.0f);
        }
    }
    // At 30 degrees about x each link leans towards -y: the tip reaches the clip's bounds.
    const float tipY = 10.0f * (std::sin(std::numbers::pi_v<float> / 6.0f) +
                                std::sin(std::numbers::pi_v<float> / 3.0f)); // links 2 and 3 lean 30 and 60
    // The tip here is the joint of Link3. The root does not turn, so the step to Link1 adds
    // nothing in y; the next two steps add 10 * sin(30) = 5 and 10 * sin(60) = 8.66, together
    // 13.66. Frame 1 reaches that on the -y side and frame 3 on the +y side, so the bounds must
    // cover all frames, not one pose.
    EXPECT_NEAR(clip.m_bbox.m_vMin.y, -tipY, 1e-3f);
    EXPECT_NEAR(clip.m_bbox.m_vMax.y, tipY, 1e-3f);
    // The height limit comes from the upright frames 0 and 2, where the joints stand at their full
    // 30.
    EXPECT_NEAR(clip.m_bbox.m_vMax.z, 30.0f, 1e-4f);
}

// One second at one frame per second gives a single frame at the start of the sway, where the sway
// angle is zero. The 30 degrees of sway therefore do not show, and the link rotations hold the
// constant lean alone.
TEST(ProceduralDataTest, LeaningChainsLeanEveryLinkTowardTheirSide)
{
    struct tCase
    {
        const char* m_szLean;
        MXVector4 m_vExpected; // link rotation in the one frame: sin and cos of half of 20 degrees
    };
    // Quaternions take the half angle, so a lean of 20 degrees is built from 10: s is about 0.1736
    // and c about 0.9848. Forward and back turn about x, left and right about y, with the sign
    // picking the side.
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
        // Starts at 1 because the root, checked just above, keeps the identity rotation; only the
        // links lean.
        for (uint32_t j = 1; j < 3; ++j)
        {
            EXPECT_NEAR(track[j].x, lean.m_vExpected.x, 1e-5f);
            EXPECT_NEAR(track[j].y, lean.m_vExpected.y, 1e-5f);
            EXPECT_NEAR(track[j].w, lean.m_vExpected.w, 1e-5f);
        }
    }
    std::string error;
    // The returned tMade lives only to the end of this expression, while the message stays in
    // error for the check that follows.
    EXPECT_FALSE(Make("<LeaningChain skeleton=\"s\" bones=\"2\" boneLength=\"1\" seconds=\"1\" framerate=\"30\" "
                      "degrees=\"5\" lean=\"up\" leanDegrees=\"5\"/>",
                      error)
                     .m_pClip);
    EXPECT_THAT(error, HasSubstr("'lean' must be 'forward', 'back', 'left' or 'right', not 'up'"));
    // Here 'lean' is valid but its angle is absent: leanDegrees has no default and must be given.
    EXPECT_FALSE(Make("<LeaningChain skeleton=\"s\" bones=\"2\" boneLength=\"1\" seconds=\"1\" framerate=\"30\" "
                      "degrees=\"5\" lean=\"back\"/>",
                      error)
                     .m_pClip);
    EXPECT_THAT(error, HasSubstr("the attribute 'leanDegrees' is missing"));
}

// A hovering pickup's clip: the root lifts from its rest to the bob height half way and turns a quarter
// a frame; the bounds take the lift in, and a bob below zero is refused.
TEST(ProceduralDataTest, ABobbingChainLiftsAndTurnsItsRootOnceALoopNeverBelowItsRest)
{
    std::string error;
    // With degrees at 0 and a single bone there is no sway, so whatever moves in the frames comes
    // from bob and spin on the root.
    const tMade made = Make("<SwayingChain skeleton=\"hover\" bones=\"1\" boneLength=\"1\" seconds=\"1\" "
                            "framerate=\"4\" degrees=\"0\" bob=\"10\" spin=\"360\"/>",
                            error);
    ASSERT_TRUE(made.m_pClip) << error;
    ASSERT_EQ(made.m_pPayload->m_aKeysFrame.size(), 4u);
    // The four frames sit at quarters of the loop: at rest, half way up, at the full bob of 10,
    // half way down. The next frame would be the rest again, so it is not stored. No value is
    // below 0, which keeps the pickup from sinking under its rest.
    const float lifts[] = {0.0f, 5.0f, 10.0f, 5.0f};
    for (uint32_t k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        const auto& keyframe = *made.m_pPayload->m_aKeysFrame[k];
        EXPECT_NEAR(keyframe.m_aLocalPositionTrack[0].z, lifts[k], 1e-4f);
        const MXVector4& turn = keyframe.m_aLocalOrienationTrack[0];
        // The same half-angle reading as in AngleAboutX, but about z. In frame 3 the turn is 270
        // degrees, so atan2 sees 135 and doubling gives 270. This works only while the generator
        // keeps the quaternion's sign: the negated one means the same rotation but would read as
        // -90 here.
        const float degrees = 2.0f * std::atan2(turn.z, turn.w) * 180.0f / std::numbers::pi_v<float>;
        EXPECT_NEAR(degrees, 90.0f * static_cast<float>(k), 1e-3f);
        EXPECT_EQ(turn.x, 0.0f);
        EXPECT_EQ(turn.y, 0.0f);
    }
    // The one joint rests at the origin, so the whole upper bound of 10 comes from the lift.
    // Bounds taken from the rest pose alone would give 0.
    EXPECT_NEAR(made.m_pClip->m_bbox.m_vMax.z, 10.0f, 1e-4f);
    EXPECT_TRUE(MXValidateAnimationClipPayload(*made.m_pPayload, made.m_pClip.get(), "hover"));

    // A negative bob would take the root below its rest, so it is refused; the message is only
    // required to mention the attribute.
    EXPECT_FALSE(Make("<SwayingChain skeleton=\"s\" bones=\"1\" boneLength=\"1\" seconds=\"1\" "
                      "framerate=\"4\" degrees=\"0\" bob=\"-1\"/>",
                      error)
                     .m_pClip);
    EXPECT_THAT(error, HasSubstr("bob"));
}

// Each source breaks one rule, and the message must name it. Messages are matched as substrings,
// so some cases pin the file and line prefix and others only the wording.
TEST(ProceduralDataTest, BadSourcesAreRefusedNamingFileLineAndWhat)
{
    struct tCase
    {
        std::string m_strText;
        const char* m_szError;
    };
    // A complete set of valid attributes without the closing of the tag. A case can append one
    // wrong thing to it, so that nothing else in the source can be the cause of the refusal.
    const char* good =
        "skeleton=\"s\" bones=\"2\" boneLength=\"1\" seconds=\"1\" framerate=\"30\" degrees=\"5\"";
    const std::string swaying = std::string("<SwayingChain ") + good;
    // The order of the generator's checks matters here. The source with 513 bones also lacks
    // boneLength, seconds and more, yet the error must be about 'bones', so a value is checked
    // before later attributes are missed. The two leading newlines must move the reported line to
    // 3. The frame case multiplies 0.01 by 30 and gets 0.3, less than one whole frame. "nan" is
    // refused although common number parsers read it.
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
    // The error string is new for each case, so a message left from an earlier one cannot satisfy
    // the check.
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
    // The source is valid this time and only the requested type is wrong, so the refusal depends
    // on the type alone. The whole message is compared, not a part of it.
    EXPECT_FALSE(MXMakeProceduralResource("sway.xml", swaying + "/>", "mesh", "sway", data, error));
    EXPECT_EQ(error, "sway.xml:1: 'SwayingChain' makes resources of the type 'animclip', not 'mesh'");
    // A refusal must leave the output empty: the caller then has nothing to free and cannot pick
    // up a half-made resource.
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
    // Ownership is taken before any further ASSERT, because a failing ASSERT returns from the test
    // at once and would otherwise leave the raw object and payload allocated.
    std::unique_ptr<MXProjectData_Core_Raw_AudioSample> raw(
        static_cast<MXProjectData_Core_Raw_AudioSample*>(data.m_pRaw));
    std::unique_ptr<MXProjectData_Core_Raw_AudioSample_Payload> payload(
        static_cast<MXProjectData_Core_Raw_AudioSample_Payload*>(data.m_pPayload));
    EXPECT_EQ(raw->m_strName, "beep");
    const MXArray<uint8_t>& bytes = payload->m_aData;
    // 44 bytes of header, then 22050 * 0.5 = 11025 sample frames of 4 bytes each: two channels of
    // 16 bits.
    ASSERT_EQ(bytes.size(), 44u + 11025u * 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 8, 8), "WAVEfmt ");
    EXPECT_EQ(bytes[22], 2); // channels
    // The rate is stored low byte first. It fits in 16 bits, so the two low bytes are enough to
    // rebuild it.
    EXPECT_EQ(bytes[24] | (bytes[25] << 8), 22050);
    // The tone's peak is half of full scale, in both channels alike.
    int peak = 0;
    // Steps over one stereo frame of 4 bytes at a time, starting behind the header; the i + 3
    // bound keeps the last read inside the data.
    for (std::size_t i = 44; i + 3 < bytes.size(); i += 4)
    {
        // The two bytes joined give 0 to 65535, and the cast to int16_t brings the sign back:
        // 0xC000 becomes -16384. Without it the negative half of the wave would look like huge
        // positive peaks.
        const int left = static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8));
        EXPECT_EQ(left, static_cast<int16_t>(bytes[i + 2] | (bytes[i + 3] << 8)));
        peak = std::max(peak, std::abs(left));
    }
    // An amplitude of 0.5 on a full scale of 32767 is about 16384. The tolerance is there because
    // the samples need not fall exactly on the crest of the wave.
    EXPECT_NEAR(peak, 16384, 10);

    // Noise is the same on every build and fades out.
    tProceduralWave noise;
    // The remaining settings keep their defaults; two calls with equal settings must give equal
    // bytes, so the noise may not depend on time or on state kept between calls.
    noise.m_bNoise = true;
    noise.m_fSeconds = 0.2f;
    const std::vector<uint8_t> a = MXMakeProceduralWave(noise), b = MXMakeProceduralWave(noise);
    EXPECT_EQ(a, b);
    // Reads the very last 16-bit sample. Below 400 of 32767 is a little over one percent of full
    // scale, so the sound ends without an audible step.
    EXPECT_LT(std::abs(static_cast<int16_t>(a[a.size() - 2] | (a[a.size() - 1] << 8))), 400);

    // One fault per source: an unknown kind, a third channel, and a length of zero.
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

// Each box has 24 vertices, four for each of its six faces, because the faces meeting at a corner
// need different normals. Three boxes give 72 vertices and, at two triangles a face, 3 * 36 = 108
// indices.
TEST(ProceduralDataTest, TheChainMeshIsOneBoxPerBoneBoundWhollyToItsBone)
{
    EnsureReflection();
    std::string error;
    tProceduralResource data;
    ASSERT_TRUE(MXMakeProceduralResource("sway_chain.xml",
                                         "<chain bones=\"3\" boneLength=\"40\" halfwidth=\"12\"/>", "mesh",
                                         "sway_chain", data, error))
        << error;
    std::unique_ptr<MXProjectData_Core_Raw_Mesh> raw(static_cast<MXProjectData_Core_Raw_Mesh*>(data.m_pRaw));
    std::unique_ptr<MXProjectData_Core_Mesh_Payload> payload(
        static_cast<MXProjectData_Core_Mesh_Payload*>(data.m_pPayload));
    ASSERT_TRUE(payload->IsSkinned());
    ASSERT_EQ(payload->GetVertexCount(), 72u);
    // An ASSERT, since the loop below indexes the weight stream up to 71.
    ASSERT_EQ(payload->m_aBoneWeightStream.size(), 72u);
    EXPECT_EQ(payload->m_aulIndices.size(), 108u);
    for (uint32_t v = 0; v < 72; ++v)
    {
        SCOPED_TRACE(v);
        // Integer division turns the vertex number into its box: vertices 0 to 23 belong to bone
        // 0, 24 to 47 to bone 1, 48 to 71 to bone 2.
        const float bone = static_cast<float>(v / 24);
        EXPECT_EQ(payload->m_aBoneIndexStream[v].x, bone);
        // The full weight sits in the first slot and the second is zero, so a box moves rigidly
        // with its bone and does not bend at the joints.
        EXPECT_EQ(payload->m_aBoneWeightStream[v].x, 1.0f);
        EXPECT_EQ(payload->m_aBoneWeightStream[v].y, 0.0f);
        const MXVector4& p = payload->m_aPositionStream[v];
        // A box runs from its own joint to the next one, so a vertex lies on one of two heights:
        // for bone 2 these are 80 and 120. The exact comparison works because these values are
        // whole numbers that a float holds without rounding.
        EXPECT_TRUE(p.z == 40.0f * bone || p.z == 40.0f * bone + 40.0f) << p.z;
        EXPECT_EQ(std::fabs(p.x), 12.0f);
        EXPECT_EQ(std::fabs(p.y), 12.0f);
    }
    EXPECT_EQ(raw->m_boundingBox.m_vMin, MXVector3(-12.0f, -12.0f, 0.0f));
    // Unlike the skeleton's bounds, the mesh reaches to the end of the last link: 3 * 40 = 120.
    EXPECT_EQ(raw->m_boundingBox.m_vMax, MXVector3(12.0f, 12.0f, 120.0f));
    ASSERT_EQ(raw->m_aSubMesh.size(), 1u);
    EXPECT_EQ(raw->m_aSubMesh[0].m_ulIndexCount, 108u);
    ASSERT_EQ(raw->m_aMaterials.size(), 1u);
    EXPECT_EQ(raw->m_aMaterials[0].m_strName, "sway_chain");

    // 256 is the first count over the mesh's limit of 255, which is lower than the 512 that the
    // animation generators accept. A chain with more than 255 bones can be animated but has no
    // mesh of this kind.
    tProceduralResource refused;
    EXPECT_FALSE(MXMakeProceduralResource("c.xml", "<chain bones=\"256\" boneLength=\"1\" halfwidth=\"1\"/>",
                                          "mesh", "c", refused, error));
    EXPECT_THAT(error, HasSubstr("'bones' must be a whole number from 1 to 255"));
}

// A light is drawn with this mesh scaled to its reach: every face must lie outside the sphere of the
// radius (or the light is cut off at its edges), wound outward, and not much beyond it.
TEST(ProceduralDataTest, TheSphereMeshHoldsItsSphereWithOutwardFacesCloseToIt)
{
    EnsureReflection();
    std::string error;
    tProceduralResource data;
    ASSERT_TRUE(
        MXMakeProceduralResource("volume.xml", "<sphere radius=\"10\"/>", "mesh", "volume", data, error))
        << error;
    std::unique_ptr<MXProjectData_Core_Raw_Mesh> raw(static_cast<MXProjectData_Core_Raw_Mesh*>(data.m_pRaw));
    std::unique_ptr<MXProjectData_Core_Mesh_Payload> payload(
        static_cast<MXProjectData_Core_Mesh_Payload*>(data.m_pPayload));
    const auto& positions = payload->m_aPositionStream;
    const auto& indices = payload->m_aulIndices;
    ASSERT_GT(indices.size(), 0u);
    ASSERT_EQ(indices.size() % 3, 0u);
    // Starts far above any real distance, so the first face replaces it.
    float nearestFace = 1e9f;
    for (size_t i = 0; i < indices.size(); i += 3)
    {
        SCOPED_TRACE(i / 3);
        ASSERT_LT(indices[i + 2], positions.size());
        const MXVector4& p = positions[indices[i]];
        const MXVector4& q = positions[indices[i + 1]];
        const MXVector4& r = positions[indices[i + 2]];
        const double ux = q.x - p.x, uy = q.y - p.y, uz = q.z - p.z;
        const double vx = r.x - p.x, vy = r.y - p.y, vz = r.z - p.z;
        // The cross product of two edges is the face normal, and its direction follows the order
        // of the three vertices. Swapping two of them would flip it, which is how the winding is
        // tested.
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        // The length is the divisor below, so a face without area has to stop the test here.
        ASSERT_GT(length, 0.0) << "a degenerate face";
        // Counter-clockwise seen from outside: the normal points away from the centre.
        const double distance = (nx * p.x + ny * p.y + nz * p.z) / length;
        EXPECT_GT(distance, 0.0) << "a face wound inward";
        // The distance is that of the face's plane from the centre. Measuring the planes and not
        // the vertices matters, as the middle of a flat face is nearer to the centre than its
        // corners.
        nearestFace = std::min(nearestFace, static_cast<float>(distance));
    }
    EXPECT_GE(nearestFace, 10.0f);
    float farthest = 0.0f;
    // The loop also holds the stored bounding box to the mesh: no vertex may stick out of it on
    // any side. The farthest vertex then limits how much bigger than the sphere the mesh may be,
    // within 5 percent for a radius of 10.
    const MXAABB& box = raw->m_boundingBox;
    for (const MXVector4& p : positions)
    {
        farthest = std::max(farthest, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
        EXPECT_TRUE(p.x >= box.m_vMin.x && p.y >= box.m_vMin.y && p.z >= box.m_vMin.z &&
                    p.x <= box.m_vMax.x && p.y <= box.m_vMax.y && p.z <= box.m_vMax.z);
    }
    // Far tighter than the cube that holds the sphere (its corners at 17.3).
    EXPECT_LT(farthest, 10.5f);
    EXPECT_EQ(payload->m_aNormalStream.size(), positions.size());
    ASSERT_EQ(raw->m_aSubMesh.size(), 1u);
    EXPECT_EQ(raw->m_aSubMesh[0].m_ulIndexCount, indices.size());

    tProceduralResource refused;
    EXPECT_FALSE(MXMakeProceduralResource("s.xml", "<sphere radius=\"0\"/>", "mesh", "s", refused, error));
    EXPECT_THAT(error, HasSubstr("'radius' must be a decimal number above 0"));
}

TEST(ProceduralDataTest, DDSImagesHaveTheFormatsBytesAndTheEnginesImporterReadsThem)
{
    // Two by two stripes: the header as the format lays it out, then rows of 32-bit texels R, G, B, A.
    tProceduralDDS stripes;
    // Two rows and two stripes make each stripe exactly one row high, so the expected texels can
    // be written out in full.
    stripes.m_ulSize = 2;
    stripes.m_ulStripes = 2;
    const uint8_t first[4] = {10, 20, 30, 255};
    const uint8_t second[4] = {40, 50, 60, 128};
    std::copy(first, first + 4, stripes.m_aucColour);
    std::copy(second, second + 4, stripes.m_aucColour2);
    const std::vector<uint8_t> bytes = MXMakeProceduralDDS(stripes);
    // 128 bytes come before the pixels: the 4 characters of the magic word and a header of 124.
    // The image adds 2 * 2 texels of 4 bytes.
    ASSERT_EQ(bytes.size(), 128u + 16u);
    // Puts a 32-bit value together from single bytes, low byte first, so the check does not depend
    // on the byte order or alignment rules of the machine running it.
    const auto u32 = [&bytes](size_t at)
    {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "DDS ");
    // Pairs of byte offset and expected value. The 8 at byte 20 is the length of a row, 2 texels
    // of 4 bytes. The four masks from byte 92 on put red in the lowest byte and alpha in the
    // highest, which is what makes the bytes of a texel read R, G, B, A.
    const std::pair<size_t, uint32_t> header[] = {
        {4, 124},          {8, 0x100F},       {12, 2},       {16, 2},  {20, 8},          {28, 0},
        {76, 32},          {80, 0x41},        {84, 0},       {88, 32}, {92, 0x000000FF}, {96, 0x0000FF00},
        {100, 0x00FF0000}, {104, 0xFF000000}, {108, 0x1000}, {112, 0},
    };
    for (const auto& [at, value] : header)
        EXPECT_EQ(u32(at), value) << "at byte " << at;
    const std::vector<uint8_t> texels(bytes.begin() + 128, bytes.end());
    EXPECT_EQ(texels,
              (std::vector<uint8_t>{10, 20, 30, 255, 10, 20, 30, 255, 40, 50, 60, 128, 40, 50, 60, 128}));

    // A soft disc through the generator: the importer's texture, opaque in the middle, clear in the corners.
    EnsureReflection();
    std::string error;
    tProceduralResource data;
    ASSERT_TRUE(MXMakeProceduralResource("soft.xml",
                                         "<dds pattern=\"disc\" size=\"8\" colour=\"255,200,100,255\"/>",
                                         "texture", "particles\\soft", data, error))
        << error;
    std::unique_ptr<MXProjectData_Core_Raw_Texture> raw(
        static_cast<MXProjectData_Core_Raw_Texture*>(data.m_pRaw));
    std::unique_ptr<MXProjectData_Core_Raw_Texture_Payload> payload(
        static_cast<MXProjectData_Core_Raw_Texture_Payload*>(data.m_pPayload));
    EXPECT_EQ(raw->m_strName, "particles\\soft");
    EXPECT_EQ(raw->m_ulWidth, 8u);
    EXPECT_EQ(raw->m_ulHeight, 8u);
    // One level with at least one mip must exist before the pixel data is taken from it.
    ASSERT_EQ(payload->m_aLevels.size(), 1u);
    ASSERT_FALSE(payload->m_aLevels[0].m_aMips.empty());
    const MXArray<uint8_t>& pixels = payload->m_aLevels[0].m_aMips[0].m_aPixelData;
    ASSERT_EQ(pixels.size(), 8u * 8u * 4u);
    // Byte 3 is the alpha of the first texel, the top left corner.
    EXPECT_EQ(pixels[3], 0) << "a corner is clear";
    // Byte (3 * 8 + 3) * 4 + 3 = 111 is the alpha of the texel at column 3, row 3. An image 8 wide
    // has no texel exactly in the middle, so this is one of the four around it, and the check asks
    // for a high alpha but not 255.
    EXPECT_GT(pixels[(3 * 8 + 3) * 4 + 3], 150) << "the middle is nearly opaque";

    // Which attributes are allowed depends on the pattern: stripes cannot do without 'colour2',
    // while a disc refuses 'stripes' as unknown. A colour needs exactly four parts, each within a
    // byte, so both three parts and the value 256 fail.
    const char* bad[][2] = {
        {"<dds pattern=\"wave\" size=\"8\" colour=\"1,2,3,4\"/>", "'pattern' must be 'stripes' or 'disc'"},
        {"<dds pattern=\"disc\" size=\"0\" colour=\"1,2,3,4\"/>",
         "'size' must be a whole number from 1 to 1024"},
        {"<dds pattern=\"disc\" size=\"8\" colour=\"1,2,3\"/>", "'colour' must be four whole numbers"},
        {"<dds pattern=\"disc\" size=\"8\" colour=\"1,2,3,256\"/>", "'colour' must be four whole numbers"},
        {"<dds pattern=\"stripes\" size=\"8\" colour=\"1,2,3,4\"/>", "the attribute 'colour2' is missing"},
        {"<dds pattern=\"disc\" size=\"8\" colour=\"1,2,3,4\" stripes=\"2\"/>",
         "unknown attribute 'stripes'"},
    };
    for (const auto& [text, message] : bad)
    {
        SCOPED_TRACE(text);
        tProceduralResource refused;
        EXPECT_FALSE(MXMakeProceduralResource("t.xml", text, "texture", "t", refused, error));
        EXPECT_THAT(error, HasSubstr(message));
        EXPECT_EQ(refused.m_pRaw, nullptr);
    }
}

// The cube is stored as one texture with depth 6 and one level per face. The colour of a texel
// depends on how far up its direction looks, blending from ground through horizon to zenith.
TEST(ProceduralDataTest, TheSkyCubeShadesItsSixFacesByHeightAndBadColoursAreRefused)
{
    EnsureReflection();
    std::string error;
    tProceduralResource data;
    ASSERT_TRUE(MXMakeProceduralResource("sky.xml",
                                         "<skycube size=\"8\" zenith=\"0,0,255\" horizon=\"200,200,200\" "
                                         "ground=\"100,50,0\"/>",
                                         "texture", "sky", data, error))
        << error;
    std::unique_ptr<MXProjectData_Core_Raw_Texture> raw(
        static_cast<MXProjectData_Core_Raw_Texture*>(data.m_pRaw));
    std::unique_ptr<MXProjectData_Core_Raw_Texture_Payload> payload(
        static_cast<MXProjectData_Core_Raw_Texture_Payload*>(data.m_pPayload));
    EXPECT_EQ(raw->m_strName, "sky");
    EXPECT_EQ(raw->m_eDims, TEXTUREDIMS_CUBE);
    EXPECT_EQ(raw->m_ulDepth, 6u);
    EXPECT_EQ(raw->m_eFormat, FORMAT_RGBA);
    ASSERT_EQ(payload->m_aLevels.size(), 6u);
    // Returns the four channels of a texel as ints. Rows follow each other in the data, so column
    // 4 of row 4 starts at byte (4 * 8 + 4) * 4 = 144.
    auto texel = [&](uint32_t face, uint32_t x, uint32_t y)
    {
        const MXArray<uint8_t>& pixels = payload->m_aLevels[face].m_aMips[0].m_aPixelData;
        EXPECT_EQ(pixels.size(), 8u * 8u * 4u);
        const uint8_t* t = &pixels[(y * 8u + x) * 4u];
        return std::array<int, 4>{t[0], t[1], t[2], t[3]};
    };
    // +z looks straight up, -z down; a side face's middle rows meet the horizon, its top row is higher.
    EXPECT_GT(texel(4, 4, 4)[2], 230);
    // Looking nearly straight up, the horizon's red of 200 must have faded almost entirely into
    // the zenith's 0.
    EXPECT_LT(texel(4, 4, 4)[0], 30);
    EXPECT_GT(texel(5, 4, 4)[0], 95);
    EXPECT_LT(texel(5, 4, 4)[2], 10);
    // On the side faces the texel looking highest is the bluest, the lowest the brownest.
    for (uint32_t side : {0u, 1u, 2u, 3u})
    {
        SCOPED_TRACE(side);
        // The highest and lowest texels are searched for by direction and not assumed to be in the
        // top or bottom row, so the check holds however a face is oriented.
        uint32_t highest = 0, lowest = 0;
        // Both start outside the range -1 to 1 of a normalised height, so the first texel replaces
        // them.
        float high = -2.0f, low = 2.0f;
        for (uint32_t i = 0; i < 64; ++i)
        {
            // Turns the texel number into column and row and takes the texel's centre on a scale
            // of -1 to 1: column 0 becomes 0.5 / 4 - 1 = -0.875 and column 7 becomes 0.875.
            const std::array<float, 3> d =
                MXSkyCubeDirection(side, (i % 8 + 0.5f) / 4.0f - 1.0f, (i / 8 + 0.5f) / 4.0f - 1.0f);
            // Directions towards the edges of a face are longer than the one through its middle,
            // so the height is divided by the length before texels are compared.
            const float up = d[2] / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (up > high)
                high = up, highest = i;
            if (up < low)
                low = up, lowest = i;
        }
        EXPECT_GT(texel(side, highest % 8, highest / 8)[2], 200);
        // The horizon is a grey with equal red and blue, so a lead of 50 for red can only come
        // from the ground colour.
        EXPECT_GT(texel(side, lowest % 8, lowest / 8)[0], texel(side, lowest % 8, lowest / 8)[2] + 50);
        EXPECT_EQ(texel(side, 4, 4)[3], 255);
    }
    // The face axes: the centre of each face looks along its own axis.
    const std::array<float, 3> axes[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                          {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    // The comparison is exact because no rounding arises at the middle of a face, and a minus zero
    // counts as equal to zero.
    for (uint32_t face = 0; face < 6; ++face)
        EXPECT_EQ(MXSkyCubeDirection(face, 0.0f, 0.0f), axes[face]) << face;

    // In turn: a channel above 255, a colour with two parts, a size of zero, and a missing ground
    // colour.
    for (const char* text : {"<skycube size=\"8\" zenith=\"0,0,256\" horizon=\"1,1,1\" ground=\"1,1,1\"/>",
                             "<skycube size=\"8\" zenith=\"0,0\" horizon=\"1,1,1\" ground=\"1,1,1\"/>",
                             "<skycube size=\"0\" zenith=\"0,0,0\" horizon=\"1,1,1\" ground=\"1,1,1\"/>",
                             "<skycube size=\"8\" zenith=\"0,0,0\" horizon=\"1,1,1\"/>"})
    {
        tProceduralResource refused;
        EXPECT_FALSE(MXMakeProceduralResource("sky.xml", text, "texture", "sky", refused, error)) << text;
        EXPECT_EQ(refused.m_pRaw, nullptr);
    }
}

namespace
{
// The mesh counterpart of tMade, with the same rule: both pointers are null after a refusal.
struct tMadeMesh
{
    std::unique_ptr<MXProjectData_Core_Raw_Mesh> m_pRaw;
    std::unique_ptr<MXProjectData_Core_Mesh_Payload> m_pPayload;
};

// Works as Make does, but asks for a 'mesh' from "figure.xml"; that file name returns in the error
// prefix checked by the refusal test.
tMadeMesh MakeMesh(const std::string& text, std::string& error)
{
    EnsureReflection();
    tProceduralResource data;
    tMadeMesh made;
    if (MXMakeProceduralResource("figure.xml", text, "mesh", "figure", data, error))
    {
        made.m_pRaw.reset(static_cast<MXProjectData_Core_Raw_Mesh*>(data.m_pRaw));
        made.m_pPayload.reset(static_cast<MXProjectData_Core_Mesh_Payload*>(data.m_pPayload));
    }
    return made;
}
} // namespace

// A render shape colours a figure part by part: each part must be one sub-mesh holding exactly its own
// boxes, whatever order the source lists them in, each box riding its own bone.
TEST(ProceduralDataTest, AFigureIsOneSubMeshPerPartWithEachBoxOnItsBone)
{
    std::string error;
    // The boxes are listed as part 1, part 0, part 1 on purpose. The builder has to regroup them,
    // so the vertices come out as the second box, then the first, then the third.
    const tMadeMesh made = MakeMesh("<figure>\n"
                                    "  <box centre=\"0,0,100\" half=\"10,10,10\" part=\"1\" bone=\"2\"/>\n"
                                    "  <box centre=\"0,0,20\" half=\"5,5,20\" bone=\"0\"/>\n"
                                    "  <box centre=\"30,0,60\" half=\"10,2,2\" part=\"1\" bone=\"1\" turn=\"90\" "
                                    "axis=\"y\"/>\n"
                                    "</figure>",
                                    error);
    ASSERT_TRUE(made.m_pRaw) << error;
    const MXProjectData_Core_Raw_Mesh& raw = *made.m_pRaw;
    const MXProjectData_Core_Mesh_Payload& payload = *made.m_pPayload;
    ASSERT_TRUE(payload.IsSkinned());
    ASSERT_EQ(payload.GetVertexCount(), 72u);
    ASSERT_EQ(raw.m_aSubMesh.size(), 2u);
    // Part 0 first: the leg alone, then the head and the arm.
    EXPECT_EQ(raw.m_aSubMesh[0].m_ulIndexRange_Start, 0u);
    // One box is 36 indices. Part 0 takes 0 to 35 and part 1, with two boxes, the 72 from 36 on,
    // so the ranges join without gap or overlap.
    EXPECT_EQ(raw.m_aSubMesh[0].m_ulIndexCount, 36u);
    EXPECT_EQ(raw.m_aSubMesh[1].m_ulIndexRange_Start, 36u);
    EXPECT_EQ(raw.m_aSubMesh[1].m_ulIndexCount, 72u);
    // Centre 20 and half height 20 span 0 to 40 in z. Each sub-mesh has bounds of its own, here
    // without the head or the arm.
    EXPECT_EQ(raw.m_aSubMesh[0].m_boundingBox.m_vMin, MXVector3(-5.0f, -5.0f, 0.0f));
    EXPECT_EQ(raw.m_aSubMesh[0].m_boundingBox.m_vMax, MXVector3(5.0f, 5.0f, 40.0f));
    // Bones in the order of the stored boxes: sorted by part, and within a part in the order of
    // the source.
    const float bones[] = {0.0f, 2.0f, 1.0f};
    for (uint32_t v = 0; v < 72; ++v)
    {
        SCOPED_TRACE(v);
        EXPECT_EQ(payload.m_aBoneIndexStream[v].x, bones[v / 24]);
        EXPECT_EQ(payload.m_aBoneWeightStream[v].x, 1.0f);
        // Normals stay unit length and outward through a turn.
        const MXVector4& n = payload.m_aNormalStream[v];
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f);
    }
    // Turned a quarter about y, the arm 20 long in x stands 20 tall in z.
    float armLow = 1e9f, armHigh = -1e9f, armX = 0.0f;
    // Vertices 48 to 71 are the third stored box, the turned arm.
    for (uint32_t v = 48; v < 72; ++v)
    {
        armLow = std::min(armLow, payload.m_aPositionStream[v].z);
        armHigh = std::max(armHigh, payload.m_aPositionStream[v].z);
        armX = std::max(armX, std::fabs(payload.m_aPositionStream[v].x - 30.0f));
    }
    // The half size of 10 along x now lies along z around the centre at 60, giving 50 to 70, and
    // the half size of 2 is what remains in x. The box turns about its own centre; about the
    // origin, the centre would have moved too.
    EXPECT_NEAR(armLow, 50.0f, 1e-4f);
    EXPECT_NEAR(armHigh, 70.0f, 1e-4f);
    EXPECT_NEAR(armX, 2.0f, 1e-4f);
    EXPECT_NEAR(raw.m_boundingBox.m_vMin.z, 0.0f, 1e-4f);
    EXPECT_NEAR(raw.m_boundingBox.m_vMax.z, 110.0f, 1e-4f);
    // 30 + 2, measured after the turn. Bounds taken from the unturned box would give 40.
    EXPECT_NEAR(raw.m_boundingBox.m_vMax.x, 32.0f, 1e-4f);

    // Without bones the figure is a plain mesh (pickups, shots).
    const tMadeMesh plain = MakeMesh("<figure><box centre=\"0,0,0\" half=\"1,2,3\"/></figure>", error);
    ASSERT_TRUE(plain.m_pRaw) << error;
    // Being skinned follows from the source alone: no box names a bone, so the mesh carries no
    // binding.
    EXPECT_FALSE(plain.m_pPayload->IsSkinned());
    EXPECT_EQ(plain.m_pRaw->m_boundingBox.m_vMax, MXVector3(1.0f, 2.0f, 3.0f));
}

TEST(ProceduralDataTest, BadFiguresAreRefusedNamingTheBoxAndWhat)
{
    struct tCase
    {
        const char* m_szBoxes;
        const char* m_szError;
    };
    // Boxes are counted from 1 in the messages, while parts and bones count from 0. Parts may not
    // leave a gap, so a lone box in part 2 is refused because part 0 is empty. Bones are all or
    // nothing across a figure, and 'axis' becomes required once 'turn' is given.
    const tCase cases[] = {
        {"", "a figure needs at least one box"},
        {"<cube/>", "a figure holds empty 'box' elements only, not 'cube'"},
        {"<box centre=\"0,0,0\" half=\"1,1,1\" bone=\"0\"/><box centre=\"0,0,0\" half=\"1,1,1\"/>",
         "box 2: either every box names a bone or none does"},
        {"<box centre=\"0,0,0\" half=\"1,1,1\" part=\"2\"/>", "part 0 has no box"},
        {"<box centre=\"0,0,0\" half=\"1,0,1\"/>", "box 1: 'half' must be three decimal numbers above 0"},
        {"<box centre=\"0,0\" half=\"1,1,1\"/>", "box 1: 'centre' must be three decimal numbers"},
        {"<box centre=\"0,0,nan\" half=\"1,1,1\"/>", "'centre' must be three decimal numbers"},
        {"<box centre=\"0,0,0\" half=\"1,1,1\" bone=\"255\"/>", "'bone' must be a whole number from 0 to 254"},
        {"<box centre=\"0,0,0\" half=\"1,1,1\" part=\"16\"/>", "'part' must be a whole number from 0 to 15"},
        {"<box centre=\"0,0,0\" half=\"1,1,1\" turn=\"30\"/>", "box 1: the attribute 'axis' is missing"},
        {"<box centre=\"0,0,0\" half=\"1,1,1\" turn=\"30\" axis=\"w\"/>", "'axis' must be 'x', 'y' or 'z'"},
        {"<box centre=\"0,0,0\" half=\"1,1,1\" colour=\"red\"/>", "box 1: unknown attribute 'colour'"},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szBoxes);
        std::string error;
        const tMadeMesh made = MakeMesh(std::string("<figure>") + c.m_szBoxes + "</figure>", error);
        EXPECT_FALSE(made.m_pRaw);
        EXPECT_THAT(error, HasSubstr(c.m_szError));
        EXPECT_THAT(error, HasSubstr("figure.xml:1: "));
    }
    std::string error;
    // The figure element is checked for unknown attributes as well, not just the boxes inside it.
    EXPECT_FALSE(MakeMesh("<figure size=\"1\"><box centre=\"0,0,0\" half=\"1,1,1\"/></figure>", error).m_pRaw);
    EXPECT_THAT(error, HasSubstr("unknown attribute 'size'"));
}
