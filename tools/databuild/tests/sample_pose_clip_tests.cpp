// The sample's anim graphs give the hero's dash and revival and the mobs' stagger clips of their own, and
// each of those clips holds a body pose a player can tell from standing: read from the readable sources
// the builder takes, the graphs' XML and the clips' procedural sources.
#include "Animation/MXAnimationData.h"
#include "DataBuild/MXProceduralData.h"
#include "Geometry/MXQuaternion.h"
#include "Reflection/MXReflectionInterface.h"
#include "Toolbox/MXToolbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using tXmlNode = rapidxml::xml_node<char>;

std::string ReadSource(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Attribute(const tXmlNode* node, const char* name)
{
    const auto* attribute = node ? node->first_attribute(name) : nullptr;
    return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

// The first element below `node` (itself included) with that name and, when given, that m_strName.
const tXmlNode* FindElement(const tXmlNode* node, const char* name, const char* strName = nullptr)
{
    if (!node)
        return nullptr;
    if (std::string(node->name(), node->name_size()) == name &&
        (!strName || Attribute(node, "m_strName") == strName))
        return node;
    for (const tXmlNode* child = node->first_node(); child; child = child->next_sibling())
        if (const tXmlNode* found = FindElement(child, name, strName))
            return found;
    return nullptr;
}

// The clip each task of the graph's state plays, in task order ("" for a task without a clip).
std::vector<std::string> StateClips(const std::string& graphFile, const char* state)
{
    std::string text = ReadSource(fs::path(MX_SOURCES_DIR) / "objects/animgraph" / graphFile);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    rapidxml::xml_document<char> document;
    std::vector<std::string> clips;
    if (!MXToolbox::ParseXml(document, buffer.data()))
        return clips;
    const tXmlNode* stateNode =
        FindElement(document.first_node(), "MXProjectData_Core_Raw_AnimationState", state);
    const tXmlNode* tasks = stateNode ? stateNode->first_node("m_apTasks") : nullptr;
    for (const tXmlNode* task = tasks ? tasks->first_node() : nullptr; task; task = task->next_sibling())
        clips.push_back(Attribute(FindElement(task, "MXProjectData_Core_Raw_AnimationClipRef"), "m_pClip"));
    return clips;
}

struct tSampleClip
{
    std::unique_ptr<MXProjectData_Core_Raw_AnimationClip> m_pClip;
    std::unique_ptr<MXProjectData_Core_Raw_AnimationClip_Payload> m_pPayload;
};

tSampleClip MakeSampleClip(const std::string& name)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    const std::string file = name + ".xml";
    const std::string text = ReadSource(fs::path(MX_SOURCES_DIR) / "procedural/animclip" / file);
    tProceduralResource data;
    std::string error;
    tSampleClip made;
    if (MXMakeProceduralResource(file, text, "animclip", name, data, error))
    {
        made.m_pClip.reset(static_cast<MXProjectData_Core_Raw_AnimationClip*>(data.m_pRaw));
        made.m_pPayload.reset(static_cast<MXProjectData_Core_Raw_AnimationClip_Payload*>(data.m_pPayload));
    }
    EXPECT_EQ(error, "") << file;
    return made;
}

// Where the chain's last bone (the figure's head) sits in one frame, in the figure's model space: the
// figure faces +x, stands up along +z.
MXVector3 HeadOf(const MXProjectData_Core_Raw_AnimationClip_Keyframe& frame)
{
    MXQuaternion rotation;
    MXVector3 position;
    for (std::size_t j = 0; j < frame.m_aLocalPositionTrack.size(); ++j)
    {
        const MXVector4& local = frame.m_aLocalPositionTrack[j];
        const MXVector4& turn = frame.m_aLocalOrienationTrack[j];
        position = position + rotation.RotateVector(MXVector3(local.x, local.y, local.z));
        rotation = rotation * MXQuaternion(turn.x, turn.y, turn.z, turn.w);
    }
    // The head bone's own box stands above the bone: its up axis is where the head points.
    return position + rotation.RotateVector(MXVector3(0.0f, 0.0f, 40.0f));
}

// Degrees the line from the figure's feet to its head is turned from straight up.
float TiltFromUpright(const MXVector3& head)
{
    const float across = std::sqrt(head.x * head.x + head.y * head.y);
    return std::atan2(across, head.z) * 180.0f / std::numbers::pi_v<float>;
}
} // namespace

// Each state plays its own clip, not one of the standing, running or landing clips it borrowed before,
// and in every frame of that clip the body is turned well away from the standing pose, toward the side
// the move goes (a dash ahead or back, a stagger backward, the revival bowed forward and low).
TEST(SamplePoseClipTest, TheDashRevivalAndStaggerStatesPlayPosesOfTheirOwn)
{
    struct tCase
    {
        const char* m_szGraph;
        const char* m_szState;
        uint32_t m_ulTask;
        const char* m_szClip;
        float m_fSide;       // +1: the head ahead of the feet (the way the figure faces), -1: behind them
        float m_fLowestTilt; // degrees from upright in the clip's least turned frame
    };
    const tCase cases[] = {
        {"hero.xml", "Dash", 2, "hero_dash", 1.0f, 45.0f},
        {"hero.xml", "Dash", 4, "hero_dash", 1.0f, 45.0f},
        {"hero.xml", "Dash", 6, "hero_dash_back", -1.0f, 45.0f},
        {"hero.xml", "Revival", 0, "hero_revive", 1.0f, 30.0f},
        {"mob.xml", "MobStagger", 0, "mob_stagger", -1.0f, 20.0f},
        {"mob.xml", "MobStagger", 1, "mob_stagger", -1.0f, 20.0f},
        {"mob_climber.xml", "ClimberStagger", 0, "mob_stagger", -1.0f, 20.0f},
        {"mob_climber.xml", "ClimberStagger", 1, "mob_stagger", -1.0f, 20.0f},
        {"mob_launched.xml", "LaunchedStagger", 0, "mob_stagger", -1.0f, 20.0f},
        {"mob_launched.xml", "LaunchedStagger", 1, "mob_stagger", -1.0f, 20.0f},
    };
    const char* const borrowed[] = {"hero_idle", "hero_run", "hero_land", "mob_idle",
                                    "mob_walk",  "mob_hit",  "mob_fall"};
    float standingTilt = 0.0f;
    for (const char* standing : {"hero_idle", "mob_idle"})
    {
        const tSampleClip clip = MakeSampleClip(standing);
        ASSERT_TRUE(clip.m_pPayload);
        for (const auto* frame : clip.m_pPayload->m_aKeysFrame)
            standingTilt = std::max(standingTilt, TiltFromUpright(HeadOf(*frame)));
    }
    ASSERT_LT(standingTilt, 10.0f) << "standing is upright, to the side the camera sees";

    for (const tCase& row : cases)
    {
        SCOPED_TRACE(std::string(row.m_szGraph) + " " + row.m_szState + " task " +
                     std::to_string(row.m_ulTask));
        const std::vector<std::string> clips = StateClips(row.m_szGraph, row.m_szState);
        ASSERT_GT(clips.size(), row.m_ulTask);
        EXPECT_EQ(clips[row.m_ulTask], row.m_szClip);
        EXPECT_EQ(std::count(std::begin(borrowed), std::end(borrowed), clips[row.m_ulTask]), 0);

        const tSampleClip clip = MakeSampleClip(row.m_szClip);
        ASSERT_TRUE(clip.m_pPayload);
        ASSERT_FALSE(clip.m_pPayload->m_aKeysFrame.empty());
        for (std::size_t k = 0; k < clip.m_pPayload->m_aKeysFrame.size(); ++k)
        {
            const MXVector3 head = HeadOf(*clip.m_pPayload->m_aKeysFrame[k]);
            EXPECT_GE(TiltFromUpright(head), row.m_fLowestTilt) << "frame " << k;
            EXPECT_GT(head.x * row.m_fSide, 0.0f) << "frame " << k << ": leaning to the other side";
            // In the play plane (x, z) the camera sees: not toward or away from it.
            EXPECT_LT(std::fabs(head.y), std::fabs(head.x)) << "frame " << k;
        }
    }
}

// The root's new numbers keep every clip made without them as it was, and the root's lean runs from its
// first to its last value once over the clip; a lean end without its start is refused.
TEST(SamplePoseClipTest, ARootLeanRunsOnceFromItsStartToItsEndAndOldClipsStayAsTheyWere)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    const auto make = [](const std::string& text, std::string& error)
    {
        tProceduralResource data;
        tSampleClip made;
        if (MXMakeProceduralResource("lean.xml", text, "animclip", "lean", data, error))
        {
            made.m_pClip.reset(static_cast<MXProjectData_Core_Raw_AnimationClip*>(data.m_pRaw));
            made.m_pPayload.reset(
                static_cast<MXProjectData_Core_Raw_AnimationClip_Payload*>(data.m_pPayload));
        }
        return made;
    };
    const std::string chain = "<LeaningChain skeleton=\"c\" bones=\"3\" boneLength=\"10\" seconds=\"1\" "
                              "framerate=\"5\" degrees=\"0\" lean=\"left\" leanDegrees=\"0\"";
    std::string error;
    const tSampleClip plain = make(chain + "/>", error);
    const tSampleClip ramp =
        make(chain + " rootDegrees=\"80\" rootDegreesEnd=\"0\" stretch=\"5\" sink=\"3\"/>", error);
    ASSERT_TRUE(plain.m_pPayload && ramp.m_pPayload) << error;
    ASSERT_EQ(ramp.m_pPayload->m_aKeysFrame.size(), 5u);
    const auto rootDegrees = [](const MXProjectData_Core_Raw_AnimationClip_Keyframe& frame)
    {
        const MXVector4& q = frame.m_aLocalOrienationTrack[0];
        return -2.0f * std::atan2(q.y, q.w) * 180.0f / std::numbers::pi_v<float>; // "left" turns about -y
    };
    const float expected[] = {80.0f, 80.0f - 80.0f * 0.15625f, 40.0f, 80.0f * 0.15625f, 0.0f};
    for (std::size_t k = 0; k < 5; ++k)
    {
        const auto& frame = *ramp.m_pPayload->m_aKeysFrame[k];
        EXPECT_NEAR(rootDegrees(frame), expected[k], 1e-3f) << "frame " << k;
        EXPECT_FLOAT_EQ(frame.m_aLocalPositionTrack[0].z, -3.0f) << "the root sits down by the sink";
        EXPECT_FLOAT_EQ(frame.m_aLocalPositionTrack[1].z, 15.0f) << "each link stands further off";
        const auto& before = *plain.m_pPayload->m_aKeysFrame[k];
        EXPECT_EQ(before.m_aLocalOrienationTrack[0], MXVector4(0, 0, 0, 1));
        EXPECT_EQ(before.m_aLocalPositionTrack[1], MXVector4(0, 0, 10, 0));
    }
    EXPECT_FALSE(make(chain + " rootDegreesEnd=\"10\"/>", error).m_pClip);
    EXPECT_EQ(error, "lean.xml:1: 'rootDegreesEnd' needs 'rootDegrees'");
}
