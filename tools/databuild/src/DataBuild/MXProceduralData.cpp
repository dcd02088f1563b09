/*
 * Turns small XML sources into game resources: meshes, animation clips, sounds, textures and
 * movies. A source is parsed to its root element, whose name and the wanted resource type pick a
 * row in `kGenerators`; that row's reader takes the attributes, checks them and fills a
 * `tProceduralResource` with a raw object, its payload and both reflected types. Movies take a
 * path of their own and yield encoded bytes. Errors travel as text through `error`, and the
 * outermost function puts the file name and line in front. The second half holds the builders,
 * which rely on the ranges the readers enforce.
 */
#include "DataBuild/MXProceduralData.h"

#include "Animation/MXAnimationData.h"
#include "Audio/MXProjectData_Core_AudioSample.h"
#include "DataBuild/MXProceduralMeshes.h"
#include "Foundation/MXError.h"
#include "Geometry/MXQuaternion.h"
#include "IO/MXIOStream_Memory.h"
#include "Importers/MXCoreImporters.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXSkinningHelper.h"
#include "Toolbox/MXToolbox.h"
#include "Video/MXVideoClipEncoder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <string_view>
#include <vector>

namespace
{
using tNode = rapidxml::xml_node<char>;

uint32_t LineAt(const std::string& text, std::size_t offset)
{
    offset = std::min(offset, text.size());
    return 1 + static_cast<uint32_t>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// The attributes of one element, each to be taken exactly once; what is left over is an error.
class tAttributes
{
public:
    // Names and values are copied by their sizes, so no terminator is needed in the parsed buffer.
    // Should a name come twice, the later value replaces the earlier one.
    explicit tAttributes(const tNode& node)
    {
        for (const auto* attribute = node.first_attribute(); attribute;
             attribute = attribute->next_attribute())
            m_Values[std::string(attribute->name(), attribute->name_size())] =
                std::string(attribute->value(), attribute->value_size());
    }

    // Every typed getter goes through here, and taking a value erases it, which is what makes
    // `NothingLeft` work. An empty value counts as missing and stays in the map.
    bool Text(const char* name, std::string& out, std::string& error)
    {
        const auto found = m_Values.find(name);
        if (found == m_Values.end() || found->second.empty())
        {
            error = std::string("the attribute '") + name + "' is missing";
            return false;
        }
        out = found->second;
        m_Values.erase(found);
        return true;
    }
    // Plain decimals in [minimum, maximum].
    bool Unsigned(const char* name, uint32_t minimum, uint32_t maximum, uint32_t& out, std::string& error)
    {
        std::string text;
        if (!Text(name, text, error))
            return false;
        // The end test refuses trailing characters, as in "12px", and `from_chars` itself takes
        // neither leading blanks nor a sign for an unsigned type. `out` is written before the
        // range test, so after a failure it may hold the refused number.
        const auto [end, result] = std::from_chars(text.data(), text.data() + text.size(), out);
        if (result != std::errc() || end != text.data() + text.size() || out < minimum || out > maximum)
        {
            error = "'" + std::string(name) + "' must be a whole number from " + std::to_string(minimum) +
                    " to " + std::to_string(maximum) + ", not '" + text + "'";
            return false;
        }
        return true;
    }
    // Finite decimals in [minimum, maximum], the minimum itself excluded when `aboveMinimum`.
    bool Float(const char* name, float minimum, float maximum, bool aboveMinimum, float& out,
               std::string& error)
    {
        std::string text;
        if (!Text(name, text, error))
            return false;
        // The fixed format stops at an exponent, so "1e3" leaves "e3" unread and fails the end
        // test. Words such as "inf" and "nan" do parse, which is why the range test also asks for
        // a finite value.
        const auto [end, result] =
            std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::fixed);
        const bool inRange =
            std::isfinite(out) && out <= maximum && (aboveMinimum ? out > minimum : out >= minimum);
        if (result != std::errc() || end != text.data() + text.size() || !inRange)
        {
            error = "'" + std::string(name) + "' must be a decimal number " +
                    (aboveMinimum ? "above " : "from ") + std::to_string(minimum) +
                    (aboveMinimum ? " up to " : " to ") + std::to_string(maximum) + ", not '" + text + "'";
            return false;
        }
        return true;
    }
    // "r,g,b,a", each a whole number from 0 to 255.
    bool Colour(const char* name, uint8_t (&out)[4], std::string& error)
    {
        std::string text;
        if (!Text(name, text, error))
            return false;
        const char* cursor = text.data();
        const char* end = text.data() + text.size();
        for (uint32_t c = 0; c < 4; ++c)
        {
            uint32_t value = 0;
            const auto [next, result] = std::from_chars(cursor, end, value);
            // The first three numbers must be followed by a comma and the fourth by the end of the
            // text, so "1,2,3" and "1,2,3,4,5" both fail. `next` is compared with `end` before it
            // is read.
            const bool separated = c == 3 ? next == end : next != end && *next == ',';
            if (result != std::errc() || value > 255 || !separated)
            {
                error = "'" + std::string(name) +
                        "' must be four whole numbers from 0 to 255 as \"r,g,b,a\", not '" + text + "'";
                return false;
            }
            out[c] = static_cast<uint8_t>(value);
            // Steps over the comma, except after the last number, where the cursor stays at the
            // end.
            cursor = next + (c == 3 ? 0 : 1);
        }
        return true;
    }
    // Lets a reader leave an optional attribute at its default. It is also true for an empty
    // value, so bob="" is refused by the getter that follows and doesn't fall back to the default.
    bool Has(const char* name) const { return m_Values.count(name) != 0; }
    // "x,y,z", each a finite decimal from -1e6 to 1e6, every one above 0 when `positive`.
    bool Vector3(const char* name, bool positive, float (&out)[3], std::string& error)
    {
        std::string text;
        if (!Text(name, text, error))
            return false;
        const char* cursor = text.data();
        const char* end = text.data() + text.size();
        for (uint32_t c = 0; c < 3; ++c)
        {
            const auto [next, result] = std::from_chars(cursor, end, out[c], std::chars_format::fixed);
            const bool separated = c == 2 ? next == end : next != end && *next == ',';
            // Bounds the size on both sides of zero; with `positive` set, 0 itself is refused too,
            // so a box can't be flat.
            const bool inRange =
                std::isfinite(out[c]) && std::fabs(out[c]) <= 1.0e6f && (!positive || out[c] > 0);
            if (result != std::errc() || !separated || !inRange)
            {
                error = "'" + std::string(name) + "' must be three decimal numbers" +
                        (positive ? " above 0" : "") + " as \"x,y,z\", not '" + text + "'";
                return false;
            }
            cursor = next + (c == 2 ? 0 : 1);
        }
        return true;
    }
    // Call this after every attribute has been taken, optional ones included, since whatever is
    // still in the map is reported as unknown. The map is sorted, so of several leftovers the
    // alphabetically first is named.
    bool NothingLeft(std::string& error) const
    {
        if (m_Values.empty())
            return true;
        error = "unknown attribute '" + m_Values.begin()->first + "'";
        return false;
    }

private:
    std::map<std::string, std::string> m_Values;
};

// A unit quaternion holds the sine and cosine of half the angle: 90 degrees gives about (0.707, 0,
// 0, 0.707). The angle is in radians, so callers convert from degrees first.
MXQuaternion AboutX(float radians)
{
    return {std::sin(radians * 0.5f), 0.0f, 0.0f, std::cos(radians * 0.5f)};
}

MXQuaternion AboutY(float radians)
{
    return {0.0f, std::sin(radians * 0.5f), 0.0f, std::cos(radians * 0.5f)};
}

MXQuaternion AboutZ(float radians)
{
    return {0.0f, 0.0f, std::sin(radians * 0.5f), std::cos(radians * 0.5f)};
}

MXVector4 ToVector4(const MXQuaternion& q)
{
    return {q.x, q.y, q.z, q.w};
}

// Shapes and other data refer to a mesh by its name; its one material slot names the material of the same
// name.
void TakeProceduralMesh(const std::string& name, MXProjectData_Core_Raw_Mesh* raw,
                        MXProjectData_Core_Mesh_Payload* payload, tProceduralResource& out)
{
    raw->m_strName = name;
    raw->m_aMaterials.emplace_back().m_strName = name;
    out.m_pRaw = raw;
    out.m_pRawType = MXProjectData_Core_Raw_Mesh::GetReflectedDataType();
    out.m_pPayload = payload;
    out.m_pPayloadType = MXProjectData_Core_Mesh_Payload::GetReflectedDataType();
}

// A mesh of one size, given by the attribute `szSize`.
bool ReadSizedMesh(const tNode& node, const char* szSize,
                   void (*pfnBuild)(float, MXProjectData_Core_Raw_Mesh&, MXProjectData_Core_Mesh_Payload&),
                   const std::string& name, tProceduralResource& out, std::string& error)
{
    // The two objects are allocated only once every attribute has passed, so a refused source has
    // nothing to release and leaves `out` as it was. The other mesh readers follow the same order.
    tAttributes attributes(node);
    float size = 0.0f;
    if (!attributes.Float(szSize, 0.0f, 1.0e6f, true, size, error) || !attributes.NothingLeft(error))
        return false;
    auto* raw = new MXProjectData_Core_Raw_Mesh;
    auto* payload = new MXProjectData_Core_Mesh_Payload;
    pfnBuild(size, *raw, *payload);
    TakeProceduralMesh(name, raw, payload, out);
    return true;
}

bool ReadCube(const tNode& node, const std::string& name, tProceduralResource& out, std::string& error)
{
    return ReadSizedMesh(node, "halfsize", &MXBuildCubeMesh, name, out, error);
}

bool ReadSphere(const tNode& node, const std::string& name, tProceduralResource& out, std::string& error)
{
    return ReadSizedMesh(node, "radius", &MXBuildSphereMesh, name, out, error);
}

bool ReadChainMesh(const tNode& node, const std::string& name, tProceduralResource& out, std::string& error)
{
    tAttributes attributes(node);
    uint32_t bones = 0;
    float boneLength = 0.0f;
    float halfWidth = 0.0f;
    // The draw passes carry at most 255 bones.
    if (!attributes.Unsigned("bones", 1, MXSkinningHelper::kMaxBones - 1, bones, error) ||
        !attributes.Float("boneLength", 0.0f, 1.0e6f, true, boneLength, error) ||
        !attributes.Float("halfwidth", 0.0f, 1.0e6f, true, halfWidth, error) ||
        !attributes.NothingLeft(error))
        return false;
    auto* raw = new MXProjectData_Core_Raw_Mesh;
    auto* payload = new MXProjectData_Core_Mesh_Payload;
    MXBuildChainMesh(bones, boneLength, halfWidth, *raw, *payload);
    TakeProceduralMesh(name, raw, payload, out);
    return true;
}

bool ReadSplitCube(const tNode& node, const std::string& name, tProceduralResource& out, std::string& error)
{
    tAttributes attributes(node);
    float halfSize = 0.0f;
    // Six per edge gives 216 blocks, which a byte can number with 255 left over; seven would give
    // 343.
    uint32_t split = 0;
    // A debris part is addressed by one byte, 255 meaning the whole mesh: at most 6 x 6 x 6 blocks.
    if (!attributes.Float("halfsize", 0.0f, 1.0e6f, true, halfSize, error) ||
        !attributes.Unsigned("split", 1, 6, split, error) || !attributes.NothingLeft(error))
        return false;
    auto* raw = new MXProjectData_Core_Raw_Mesh;
    auto* payload = new MXProjectData_Core_Mesh_Payload;
    MXBuildSplitCubeMesh(halfSize, split, *raw, *payload);
    TakeProceduralMesh(name, raw, payload, out);
    return true;
}

// Takes the attributes that both chain elements share. It doesn't call `NothingLeft`, because a
// leaning chain still has its own attributes to take; each caller does so at the end. A missing
// `bob` or `spin` keeps the default of `tSwayingChain`.
bool ReadChainAttributes(tAttributes& attributes, tSwayingChain& chain, std::string& error)
{
    if (!attributes.Text("skeleton", chain.m_strSkeleton, error) ||
        !attributes.Unsigned("bones", 1, MX_MAX_SKELETON_BONES, chain.m_ulBones, error) ||
        !attributes.Float("boneLength", 0.0f, 1.0e6f, true, chain.m_fBoneLength, error) ||
        !attributes.Float("seconds", 0.0f, 3600.0f, true, chain.m_fSeconds, error) ||
        !attributes.Unsigned("framerate", 1, 1000, chain.m_ulFramerate, error) ||
        !attributes.Float("degrees", -180.0f, 180.0f, false, chain.m_fDegrees, error) ||
        (attributes.Has("bob") && !attributes.Float("bob", 0.0f, 1000.0f, false, chain.m_fBob, error)) ||
        (attributes.Has("spin") &&
         !attributes.Float("spin", -3600.0f, 3600.0f, false, chain.m_fSpinDegrees, error)))
        return false;
    return true;
}

bool MakeChainClip(const tSwayingChain& chain, tProceduralResource& out, std::string& error)
{
    // Each attribute can be valid and still give no frame together: 0.01 seconds at 30 frames a
    // second is 0.3, which rounds to 0. Refusing it here keeps a clip without keyframes from being
    // built.
    if (chain.GetFrameCount() == 0)
    {
        error = "'seconds' times 'framerate' gives no frame";
        return false;
    }
    MXProjectData_Core_Raw_AnimationClip_Payload* payload = nullptr;
    // `payload` is filled in by reference during this call, so it may be stored in `out` only
    // afterwards.
    out.m_pRaw = MXMakeSwayingChain(chain, payload);
    out.m_pRawType = MXProjectData_Core_Raw_AnimationClip::GetReflectedDataType();
    out.m_pPayload = payload;
    out.m_pPayloadType = MXProjectData_Core_Raw_AnimationClip_Payload::GetReflectedDataType();
    return true;
}

bool ReadSwayingChain(const tNode& node, const std::string&, tProceduralResource& out, std::string& error)
{
    tAttributes attributes(node);
    tSwayingChain chain;
    if (!ReadChainAttributes(attributes, chain, error) || !attributes.NothingLeft(error))
        return false;
    return MakeChainClip(chain, out, error);
}

bool ReadLeaningChain(const tNode& node, const std::string&, tProceduralResource& out, std::string& error)
{
    tAttributes attributes(node);
    tSwayingChain chain;
    std::string lean;
    if (!ReadChainAttributes(attributes, chain, error) || !attributes.Text("lean", lean, error) ||
        !attributes.Float("leanDegrees", -180.0f, 180.0f, false, chain.m_fLeanDegrees, error))
        return false;
    if (attributes.Has("rootDegrees"))
    {
        chain.m_bRootLean = true;
        if (!attributes.Float("rootDegrees", -180.0f, 180.0f, false, chain.m_fRootLeanDegrees, error))
            return false;
        // Without an end angle the end equals the start, so the easing in `MXMakeSwayingChain`
        // adds a difference of 0 and the root holds one pose throughout.
        chain.m_fRootLeanEndDegrees = chain.m_fRootLeanDegrees;
        if (attributes.Has("rootDegreesEnd") &&
            !attributes.Float("rootDegreesEnd", -180.0f, 180.0f, false, chain.m_fRootLeanEndDegrees, error))
            return false;
    }
    else if (attributes.Has("rootDegreesEnd"))
    {
        // `NothingLeft` would refuse this attribute as unknown; the separate test names the real
        // cause.
        error = "'rootDegreesEnd' needs 'rootDegrees'";
        return false;
    }
    // Both may be 0, which has the same effect as leaving the offset out: the builder applies them
    // only when they are above 0.
    if ((attributes.Has("stretch") &&
         !attributes.Float("stretch", 0.0f, 1000.0f, false, chain.m_fStretch, error)) ||
        (attributes.Has("sink") && !attributes.Float("sink", 0.0f, 1000.0f, false, chain.m_fSink, error)) ||
        !attributes.NothingLeft(error))
        return false;
    static const char* const kLeans[] = {"forward", "back", "left", "right"};
    const auto found = std::find(std::begin(kLeans), std::end(kLeans), lean);
    if (found == std::end(kLeans))
    {
        error = "'lean' must be 'forward', 'back', 'left' or 'right', not '" + lean + "'";
        return false;
    }
    // The position in `kLeans` becomes the enum value, so the names must stay in the order of
    // `eLean`.
    chain.m_eLean = static_cast<tSwayingChain::eLean>(found - std::begin(kLeans));
    return MakeChainClip(chain, out, error);
}

// A figure's boxes are its child elements: <box centre="x,y,z" half="x,y,z" [part="n"] [bone="n"]
// [turn="degrees" axis="x|y|z"]/>. Either every box names a bone or none does: a skinned mesh needs every
// vertex weighted.
bool ReadFigure(const tNode& node, const std::string& name, tProceduralResource& out, std::string& error)
{
    // The figure element itself takes no attributes, so anything found on it is an error.
    tAttributes figure(node);
    if (!figure.NothingLeft(error))
        return false;
    std::vector<tFigureBox> boxes;
    uint32_t boxNumber = 0;
    for (const tNode* child = node.first_node(); child; child = child->next_sibling())
    {
        // Nodes that aren't elements, such as text between the boxes, are skipped and don't count
        // towards the box number used in messages.
        if (child->type() != rapidxml::node_element)
            continue;
        ++boxNumber;
        const std::string where = "box " + std::to_string(boxNumber) + ": ";
        if (std::string(child->name(), child->name_size()) != "box" || child->first_node())
        {
            error = "a figure holds empty 'box' elements only, not '" +
                    std::string(child->name(), child->name_size()) + "'";
            return false;
        }
        tAttributes attributes(*child);
        // The reference is good only until the next `emplace_back` may move the vector's contents,
        // so it isn't kept beyond this turn of the loop.
        tFigureBox& box = boxes.emplace_back();
        const bool skinned = attributes.Has("bone");
        uint32_t bone = 0;
        if (!attributes.Vector3("centre", false, box.m_afCentre, error) ||
            !attributes.Vector3("half", true, box.m_afHalf, error) ||
            (attributes.Has("part") && !attributes.Unsigned("part", 0, 15, box.m_ulPart, error)) ||
            // The draw passes carry at most 255 bones.
            (skinned && !attributes.Unsigned("bone", 0, MXSkinningHelper::kMaxBones - 2, bone, error)))
        {
            error = where + error;
            return false;
        }
        // -1 marks a box without a bone. The highest index allowed is one below the highest bone
        // count of `ReadChainMesh`, as indexes start at 0.
        box.m_iBone = skinned ? static_cast<int32_t>(bone) : -1;
        // Either attribute alone leads in here, where both are required, so a turn without an axis
        // or an axis without a turn is refused.
        if (attributes.Has("turn") || attributes.Has("axis"))
        {
            std::string axis;
            if (!attributes.Float("turn", -360.0f, 360.0f, false, box.m_fTurnDegrees, error) ||
                !attributes.Text("axis", axis, error))
            {
                error = where + error;
                return false;
            }
            if (axis != "x" && axis != "y" && axis != "z")
            {
                error = where + "'axis' must be 'x', 'y' or 'z', not '" + axis + "'";
                return false;
            }
            // The letters are consecutive, so x, y and z become 0, 1 and 2. The test above
            // guarantees a text of exactly one of them.
            box.m_ulTurnAxis = static_cast<uint32_t>(axis[0] - 'x');
        }
        if (!attributes.NothingLeft(error))
        {
            error = where + error;
            return false;
        }
        // Comparing with the first box is enough to make all of them agree; the first box compares
        // with itself and passes.
        if ((box.m_iBone >= 0) != (boxes.front().m_iBone >= 0))
        {
            error = where + "either every box names a bone or none does";
            return false;
        }
    }
    if (boxes.empty())
    {
        error = "a figure needs at least one box";
        return false;
    }
    // The highest part number plus one is the count to check. Boxes in parts 0 and 2 give a count
    // of 3, and the loop then finds no box for part 1. Several boxes may share a part.
    uint32_t parts = 0;
    for (const tFigureBox& box : boxes)
        parts = std::max(parts, box.m_ulPart + 1);
    for (uint32_t part = 0; part < parts; ++part)
        if (std::none_of(boxes.begin(), boxes.end(), [&](const tFigureBox& b) { return b.m_ulPart == part; }))
        {
            error = "part " + std::to_string(part) + " has no box: parts are numbered from 0 without a gap";
            return false;
        }
    auto* raw = new MXProjectData_Core_Raw_Mesh;
    auto* payload = new MXProjectData_Core_Mesh_Payload;
    MXBuildFigureMesh(boxes, *raw, *payload);
    TakeProceduralMesh(name, raw, payload, out);
    return true;
}

bool ReadWave(const tNode& node, const std::string& name, tProceduralResource& out, std::string& error)
{
    tAttributes attributes(node);
    tProceduralWave wave;
    std::string kind;
    if (!attributes.Text("kind", kind, error) ||
        !attributes.Unsigned("rate", 8000, 48000, wave.m_ulRate, error) ||
        !attributes.Unsigned("channels", 1, 2, wave.m_ulChannels, error) ||
        !attributes.Float("seconds", 0.0f, 60.0f, true, wave.m_fSeconds, error) ||
        !attributes.Float("frequency", 0.0f, 20000.0f, true, wave.m_fFrequency, error) ||
        !attributes.Float("amplitude", 0.0f, 1.0f, false, wave.m_fAmplitude, error) ||
        !attributes.NothingLeft(error))
        return false;
    // The kind is judged only after the leftover check, so an unknown attribute is reported before
    // a wrong kind.
    if (kind != "tone" && kind != "noise")
    {
        error = "'kind' must be 'tone' or 'noise', not '" + kind + "'";
        return false;
    }
    wave.m_bNoise = kind == "noise";
    // These bytes are a whole WAV file, header included, and they go into the payload unchanged.
    const std::vector<uint8_t> bytes = MXMakeProceduralWave(wave);
    auto* raw = new MXProjectData_Core_Raw_AudioSample;
    raw->m_strName = name;
    auto* payload = new MXProjectData_Core_Raw_AudioSample_Payload;
    payload->m_aData.resize(bytes.size());
    std::copy(bytes.begin(), bytes.end(), payload->m_aData.begin());
    out.m_pRaw = raw;
    out.m_pRawType = MXProjectData_Core_Raw_AudioSample::GetReflectedDataType();
    out.m_pPayload = payload;
    out.m_pPayloadType = MXProjectData_Core_Raw_AudioSample_Payload::GetReflectedDataType();
    return true;
}

bool ReadDDSTexture(const tNode& node, const std::string& name, tProceduralResource& out, std::string& error)
{
    tAttributes attributes(node);
    tProceduralDDS dds;
    std::string pattern;
    // The size must be taken before the stripes, because it is their upper limit: a texture of 8
    // rows can have at most 8 stripes, so each one gets at least a row.
    if (!attributes.Text("pattern", pattern, error) ||
        !attributes.Unsigned("size", 1, 1024, dds.m_ulSize, error) ||
        !attributes.Colour("colour", dds.m_aucColour, error))
        return false;
    if (pattern == "stripes")
    {
        dds.m_ePattern = tProceduralDDS::PATTERN_STRIPES;
        if (!attributes.Colour("colour2", dds.m_aucColour2, error) ||
            !attributes.Unsigned("stripes", 1, dds.m_ulSize, dds.m_ulStripes, error))
            return false;
    }
    else if (pattern == "disc")
        dds.m_ePattern = tProceduralDDS::PATTERN_DISC;
    else
    {
        error = "'pattern' must be 'stripes' or 'disc', not '" + pattern + "'";
        return false;
    }
    // `colour2` and `stripes` are taken only for the stripes pattern, so on a disc they are left
    // over and refused here.
    if (!attributes.NothingLeft(error))
        return false;
    // The bytes go through the engine's own DDS importer, as a DDS file below import/ would.
    std::vector<uint8_t> bytes = MXMakeProceduralDDS(dds);
    MXIOStream_Memory stream(bytes.data(), bytes.size());
    MXResourceImporter_DDS importer;
    void* payload = nullptr;
    auto* raw = static_cast<MXProjectData_Core_Raw_Texture*>(
        importer.ConvertToRaw(payload, nullptr, &stream, nullptr));
    // The attributes have all passed by now, so a refusal isn't an error in the source. That is
    // why it goes to `MXFatal` and not into `error`.
    if (!raw || !payload)
        MXFatal("The DDS importer refused the builder's own texture '%s'", name.c_str());
    raw->m_strName = name;
    out.m_pRaw = raw;
    out.m_pRawType = MXProjectData_Core_Raw_Texture::GetReflectedDataType();
    out.m_pPayload = payload;
    out.m_pPayloadType = MXProjectData_Core_Raw_Texture_Payload::GetReflectedDataType();
    return true;
}

// "r,g,b" of bytes.
bool ReadSkyColour(tAttributes& attributes, const char* name, std::array<uint8_t, 3>& out, std::string& error)
{
    std::string text;
    if (!attributes.Text(name, text, error))
        return false;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (size_t i = 0; i < 3; ++i)
    {
        uint32_t value = 0;
        const auto [next, result] = std::from_chars(at, end, value);
        // A comma must follow the first two numbers and the text must end after the third. The
        // pointer is compared with `end` before it is read.
        const bool separated = i < 2 ? (next < end && *next == ',') : next == end;
        if (result != std::errc() || value > 255 || !separated)
        {
            error = "'" + std::string(name) + "' must be three whole numbers 0 to 255 as 'r,g,b', not '" +
                    text + "'";
            return false;
        }
        out[i] = static_cast<uint8_t>(value);
        // After the third number this moves beyond the text, but the loop ends there and `at`
        // isn't read again.
        at = next + 1;
    }
    return true;
}

bool ReadSkyCube(const tNode& node, const std::string& name, tProceduralResource& out, std::string& error)
{
    tAttributes attributes(node);
    tProceduralSkyCube sky;
    if (!attributes.Unsigned("size", 1, 1024, sky.m_ulSize, error) ||
        !ReadSkyColour(attributes, "zenith", sky.m_aucZenith, error) ||
        !ReadSkyColour(attributes, "horizon", sky.m_aucHorizon, error) ||
        !ReadSkyColour(attributes, "ground", sky.m_aucGround, error) || !attributes.NothingLeft(error))
        return false;
    MXProjectData_Core_Raw_Texture_Payload* payload = nullptr;
    out.m_pRaw = MXMakeSkyCube(sky, name, payload);
    out.m_pRawType = MXProjectData_Core_Raw_Texture::GetReflectedDataType();
    out.m_pPayload = payload;
    out.m_pPayloadType = MXProjectData_Core_Raw_Texture_Payload::GetReflectedDataType();
    return true;
}

// One row ties an element name and a resource type to the reader that makes it. A reader returns
// false with a message that has no file or line; `MXMakeProceduralResource` adds those.
struct tGenerator
{
    const char* m_szElement;
    const char* m_szShortName;
    bool (*m_pfnRead)(const tNode&, const std::string& name, tProceduralResource&, std::string&);
    // Rows that leave this out accept attributes only, and the caller refuses child nodes before
    // the reader runs. A reader that sets it must check the children itself, as `ReadFigure` does.
    bool m_bChildren = false; // reads child elements of its own
};

// An element may have several rows if their types differ, as `dds` does. A new generator needs a
// row here, and its element and type must not repeat an earlier pair, since the first match is
// used.
constexpr tGenerator kGenerators[] = {
    {"cube", "mesh", &ReadCube},
    {"sphere", "mesh", &ReadSphere},
    {"chain", "mesh", &ReadChainMesh},
    {"splitcube", "mesh", &ReadSplitCube},
    {"figure", "mesh", &ReadFigure, true},
    {"SwayingChain", "animclip", &ReadSwayingChain},
    {"LeaningChain", "animclip", &ReadLeaningChain},
    {"wave", "audiosamples", &ReadWave},
    {"dds", "texture", &ReadDDSTexture},
    {"dds", "scaleform_texture", &ReadDDSTexture}, // the movies' textures
    {"skycube", "texture", &ReadSkyCube},
};
} // namespace

// Rounds to the nearest frame: 2.5 seconds at 30 frames a second gives 75, and anything below half
// a frame gives 0. The readers' limits of 3600 seconds and 1000 frames a second keep the result at
// 3.6 million, well inside 32 bits.
uint32_t tSwayingChain::GetFrameCount() const
{
    const double frames = std::round(static_cast<double>(m_fSeconds) * m_ulFramerate);
    return frames < 1.0 ? 0u : static_cast<uint32_t>(frames);
}

// Builds the skeleton in its straight pose first, then one keyframe per frame with a local
// position and rotation for each bone. The root gets its own motion, while all other bones share
// one turn per frame. The payload is returned through the reference and the clip as the result.
// `MakeChainClip` makes sure there is at least one frame before calling.
MXProjectData_Core_Raw_AnimationClip*
MXMakeSwayingChain(const tSwayingChain& chain, MXProjectData_Core_Raw_AnimationClip_Payload*& payload)
{
    auto* skeleton = new MXProjectData_Core_Raw_AnimationSkeleton;
    skeleton->m_strName = chain.m_strSkeleton;
    const MXVector3 link(0.0f, 0.0f, chain.m_fBoneLength);
    for (uint32_t j = 0; j < chain.m_ulBones; ++j)
    {
        auto* bone = new MXProjectData_Core_Raw_AnimationSkeletonBone;
        // Names run Root, Link1, Link2 and so on, the number being the bone's index.
        bone->m_strName = j == 0 ? std::string("Root") : "Link" + std::to_string(j);
        bone->m_ulBoneIndex = j;
        bone->m_vLocalTranslation = j == 0 ? MXVector3() : link;
        // Standing straight, each bone sits j lengths up in model space.
        const MXVector3 bind(0.0f, 0.0f, chain.m_fBoneLength * static_cast<float>(j));
        // No bone is rotated in the straight pose, so the inverse of its placement is just the
        // negated translation: with a length of 2, bone 3 sits at z 6 and gets -6.
        bone->m_vInvObjTranslation = MXVector3(-bind.x, -bind.y, -bind.z);
        // Bones are added from the root upwards, so the parent is already in the array.
        bone->m_pParentBone = j == 0 ? nullptr : skeleton->m_apBones[j - 1];
        skeleton->m_apBones.push_back(bone);
        skeleton->m_bbox.AddPoint(bind);
    }

    auto* clip = new MXProjectData_Core_Raw_AnimationClip;
    clip->m_pSkeleton = skeleton;
    clip->m_fAnimLength = chain.m_fSeconds;
    payload = new MXProjectData_Core_Raw_AnimationClip_Payload;
    payload->m_ulBakedFramerate = chain.m_ulFramerate;
    const uint32_t frames = chain.GetFrameCount();
    const float amplitude = chain.m_fDegrees * std::numbers::pi_v<float> / 180.0f;
    const float spin = chain.m_fSpinDegrees * std::numbers::pi_v<float> / 180.0f;
    // Forward and back lean about x (toward -y and +y), left and right about y.
    const float lean = chain.m_fLeanDegrees * std::numbers::pi_v<float> / 180.0f;
    // Turns an angle into a rotation towards the chain's lean side. Both the links' lean and the
    // root's lean use it, so the two go the same way when their angles have the same sign.
    const auto towardSide = [&chain](float radians)
    {
        return chain.m_eLean == tSwayingChain::LEAN_FORWARD ? AboutX(radians)
               : chain.m_eLean == tSwayingChain::LEAN_BACK  ? AboutX(-radians)
               : chain.m_eLean == tSwayingChain::LEAN_LEFT  ? AboutY(-radians)
                                                            : AboutY(radians);
    };
    const MXQuaternion leanTurn = towardSide(lean);
    // The stretch changes only the keyframes. The skeleton keeps the plain bone length, so the
    // links are longer than in the bind pose.
    const MXVector3 stretchedLink(0.0f, 0.0f, chain.m_fBoneLength + chain.m_fStretch);
    for (uint32_t k = 0; k < frames; ++k)
    {
        // Dividing by the frame count, not by one less, leaves the last frame one step short of a
        // full circle so that the loop doesn't show the same pose twice. Four frames stand at 0,
        // 90, 180 and 270 degrees.
        const float phase =
            2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / static_cast<float>(frames);
        // Each link applies this turn relative to its parent, so the bend adds up along the chain:
        // at 10 degrees a link, the third link is turned 30 degrees against the root.
        const MXQuaternion turn = leanTurn * AboutX(amplitude * std::sin(phase));
        // The root rises from its rest to `bob` and back, and turns `spin` once a loop: it never sinks below
        // where it stands (a kneeling chain's rest is `sink` down), and the last frame runs on into the
        // first.
        MXVector3 rootLift(0.0f, 0.0f, chain.m_fBob * 0.5f * (1.0f - std::cos(phase)));
        // The spin also stops one step before its full angle: 360 degrees over four frames gives
        // 0, 90, 180 and 270.
        MXQuaternion rootTurn = AboutZ(spin * static_cast<float>(k) / static_cast<float>(frames));
        // Lowers every frame by the same amount, after the bob, so the bob then rises from the
        // sunken height.
        if (chain.m_fSink > 0.0f)
            rootLift.z -= chain.m_fSink;
        if (chain.m_bRootLean)
        {
            // A pose the body goes through once: from the first frame to the last, eased at both ends.
            const float t = frames > 1 ? static_cast<float>(k) / static_cast<float>(frames - 1) : 1.0f;
            // The curve starts and ends with no speed. A quarter of the way through it gives
            // 0.15625, so a lean from 0 to 90 degrees stands at about 14 there; halfway it gives
            // exactly 0.5. A clip of a single frame has t at 1 and shows the end pose.
            const float eased = t * t * (3.0f - 2.0f * t);
            const float degrees =
                chain.m_fRootLeanDegrees + (chain.m_fRootLeanEndDegrees - chain.m_fRootLeanDegrees) * eased;
            // The lean is multiplied on the right, so it happens within the spin and turns along
            // with it.
            rootTurn = rootTurn * towardSide(degrees * std::numbers::pi_v<float> / 180.0f);
        }
        auto* keyframe = new MXProjectData_Core_Raw_AnimationClip_Keyframe;
        // The bones' model-space places in this frame bound the clip.
        MXQuaternion rotation;
        MXVector3 position;
        // Walks from root to tip, carrying the parent's model-space rotation and position along,
        // so the bones must be visited in index order.
        for (uint32_t j = 0; j < chain.m_ulBones; ++j)
        {
            const MXVector3& local = j == 0                    ? rootLift
                                     : chain.m_fStretch > 0.0f ? stretchedLink
                                                               : skeleton->m_apBones[j]->m_vLocalTranslation;
            // The root alone takes the spin and its own lean; it neither sways nor takes the
            // links' lean.
            const MXQuaternion localRotation = j == 0 ? rootTurn : turn;
            keyframe->m_aLocalPositionTrack.push_back(MXVector4(local.x, local.y, local.z, 0.0f));
            keyframe->m_aLocalOrienationTrack.push_back(ToVector4(localRotation));
            // The offset is turned by the parent's rotation, so this must come before the bone's
            // own rotation is multiplied in. Swapped, each link would swing by its own turn as
            // well and the box would be wrong.
            position = position + rotation.RotateVector(local);
            rotation = rotation * localRotation;
            // Takes in the bone origins of every frame, whereas the skeleton's box covers only the
            // straight pose.
            clip->m_bbox.AddPoint(position);
        }
        payload->m_aKeysFrame.push_back(keyframe);
    }
    return clip;
}

namespace
{
// The source's root element and "<file>:<line>: " of it; null with the parse error in `error`.
const tNode* ParseProceduralRoot(const std::string& fileName, const std::string& text,
                                 std::vector<char>& buffer, rapidxml::xml_document<char>& document,
                                 std::string& where, std::string& error)
{
    // The parser works within this buffer and the nodes point into it, so the caller owns it and
    // must keep it as long as the document. `text` itself stays unchanged, and since the buffer
    // starts as its copy, offsets in one hold in the other and can be turned into line numbers.
    buffer.assign(text.begin(), text.end());
    buffer.push_back('\0');
    MXToolbox::tXmlParseError parseError;
    if (!MXToolbox::ParseXml(document, buffer.data(), &parseError))
    {
        error = fileName + ":" + std::to_string(LineAt(text, parseError.m_ulOffset)) + ": " +
                parseError.m_strWhat;
        return nullptr;
    }
    const tNode* root = document.first_node();
    // Nodes before the root that aren't elements are passed over.
    while (root && root->type() != rapidxml::node_element)
        root = root->next_sibling();
    if (!root)
    {
        error = fileName + ":1: no element";
        return nullptr;
    }
    where = fileName + ":" +
            std::to_string(LineAt(text, static_cast<std::size_t>(root->name() - buffer.data()))) + ": ";
    return root;
}
} // namespace

bool MXMakeProceduralResource(const std::string& fileName, const std::string& text,
                              const std::string& shortName, const std::string& name, tProceduralResource& out,
                              std::string& error)
{
    // Clears what an earlier call may have left, so after a failure the caller doesn't find an old
    // resource.
    out = {};
    std::vector<char> buffer;
    rapidxml::xml_document<char> document;
    std::string where;
    const tNode* root = ParseProceduralRoot(fileName, text, buffer, document, where, error);
    if (!root)
        return false;
    const std::string element(root->name(), root->name_size());
    for (const tGenerator& generator : kGenerators)
    {
        if (element != generator.m_szElement)
            continue;
        // Tells whether any row has both this element and the wanted type. For `dds` as
        // `scaleform_texture` the first row differs in type, but this is true, so the search goes
        // on to the next row. For `cube` as `texture` it is false, and the error below is given at
        // once.
        const bool otherType = std::any_of(
            std::begin(kGenerators), std::end(kGenerators),
            [&](const tGenerator& g) { return element == g.m_szElement && shortName == g.m_szShortName; });
        if (otherType && shortName != generator.m_szShortName)
            continue;
        if (shortName != generator.m_szShortName)
        {
            error = where + "'" + element + "' makes resources of the type '" + generator.m_szShortName +
                    "', not '" + shortName + "'";
            return false;
        }
        // Any child node counts here, text included.
        if (root->first_node() && !generator.m_bChildren)
        {
            error = where + "'" + element + "' takes attributes only";
            return false;
        }
        if (!generator.m_pfnRead(*root, name, out, error))
        {
            // Puts the position in front of the reader's message, so a figure's error reads file,
            // line, box number and then the cause.
            error = where + error;
            return false;
        }
        return true;
    }
    error = where + "no generator is called '" + element + "'";
    return false;
}

// Movies don't go through `kGenerators`, because the result is a stream of bytes and not a raw
// object with a payload. The parsing and the form of the errors are the same as for the other
// sources.
bool MXMakeProceduralMovie(const std::string& fileName, const std::string& text, std::vector<uint8_t>& out,
                           std::string& error)
{
    std::vector<char> buffer;
    rapidxml::xml_document<char> document;
    std::string where;
    const tNode* root = ParseProceduralRoot(fileName, text, buffer, document, where, error);
    if (!root)
        return false;
    if (std::string(root->name(), root->name_size()) != "movie" || root->first_node())
    {
        error = where + "a movie source is one <movie .../> element";
        return false;
    }
    tAttributes attributes(*root);
    tVideoClipSpec spec;
    if (!attributes.Unsigned("width", 16, 1920, spec.m_ulWidth, error) ||
        !attributes.Unsigned("height", 16, 1088, spec.m_ulHeight, error) ||
        !attributes.Unsigned("frames", 1, 3600, spec.m_ulFrames, error) ||
        !attributes.Unsigned("fps", 1, 60, spec.m_ulFramesPerSecond, error) ||
        !attributes.Float("tone", 0.0f, 20000.0f, false, spec.m_fToneFrequency, error) ||
        !attributes.NothingLeft(error))
    {
        error = where + error;
        return false;
    }
    // The lowest bit of the combined value is set if either number is odd, so 640 by 361 is
    // refused.
    if ((spec.m_ulWidth | spec.m_ulHeight) & 1)
    {
        error = where + "'width' and 'height' must be even";
        return false;
    }
    const tVideoClipSpec& made = spec;
    // The frames aren't drawn beforehand. The encoder is given a function that fills in the
    // picture for a frame index, and the references it captures stay good because `spec` lives
    // until after the call.
    if (!MXEncodeVideoClip(
            spec,
            [&made](uint32_t index, uint8_t* rgb)
            { MXMakeSampleVideoFrame(index, made.m_ulFrames, made.m_ulWidth, made.m_ulHeight, rgb); },
            out, error))
    {
        error = where + error;
        return false;
    }
    return true;
}

// Produces a complete WAV file in memory: 44 bytes of header, then 16-bit samples with the
// channels interleaved.
std::vector<uint8_t> MXMakeProceduralWave(const tProceduralWave& wave)
{
    // At least one frame is made, even when the length rounds to none. At the readers' limits of
    // 60 seconds, 48000 frames a second and two channels, the data comes to 11,520,000 bytes, so
    // the 32-bit sizes don't overflow.
    const uint32_t frames = std::max(1u, static_cast<uint32_t>(std::lround(wave.m_fSeconds * wave.m_ulRate)));
    const uint32_t blockAlign = 2 * wave.m_ulChannels;
    const uint32_t dataBytes = frames * blockAlign;
    std::vector<uint8_t> out;
    // Low byte first, as the format wants it: 0x1234 is stored as 34 12. Writing byte by byte
    // makes the result independent of the machine's own byte order.
    auto put16 = [&out](uint32_t v)
    {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto put32 = [&](uint32_t v)
    {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    auto id = [&out](const char* text)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(text[i]));
    };
    id("RIFF");
    // The size in the RIFF header leaves out its own first 8 bytes, so it is 36 of the 44 header
    // bytes plus the data. One second of mono at 44100 has 88200 data bytes and gives 88236.
    put32(36 + dataBytes);
    id("WAVE");
    id("fmt ");
    put32(16);
    put16(1);
    put16(wave.m_ulChannels);
    put32(wave.m_ulRate);
    // Bytes per second: 48000 frames of 4 bytes each make 192000 for stereo.
    put32(wave.m_ulRate * blockAlign);
    put16(blockAlign);
    put16(16);
    id("data");
    put32(dataBytes);
    // The start value is fixed, so the same attributes give the same noise on every build.
    uint32_t noise = 0x12345678u;
    for (uint32_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / wave.m_ulRate;
        double value = 0.0;
        if (wave.m_bNoise)
        {
            // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The upper 24
            // bits are then scaled to a value from -1 up to just below 1.
            noise = noise * 1664525u + 1013904223u;
            // Decays to about 1% by the end.
            value =
                (static_cast<double>(noise >> 8) / 8388608.0 - 1.0) * std::exp(-4.6 * t / wave.m_fSeconds);
        }
        else
            value = std::sin(2.0 * std::numbers::pi * wave.m_fFrequency * t);
        // `value` stays within -1 to 1 and the reader limits the amplitude to 1, so the product
        // stays within 32767 either way and fits the cast. A larger amplitude would not.
        const auto sample = static_cast<int16_t>(std::lround(32767.0 * wave.m_fAmplitude * value));
        // Every channel gets the same sample, so stereo output has two equal sides.
        for (uint32_t c = 0; c < wave.m_ulChannels; ++c)
            put16(static_cast<uint16_t>(sample));
    }
    return out;
}

// Writes an uncompressed DDS file: a four-byte mark, a 124-byte header and then four bytes per
// texel, top mip only. A size of 1 gives 132 bytes. The order of the header fields is fixed by the
// format, so none may be dropped or moved.
std::vector<uint8_t> MXMakeProceduralDDS(const tProceduralDDS& dds)
{
    const uint32_t size = dds.m_ulSize;
    std::vector<uint8_t> out;
    auto put32 = [&out](uint32_t v)
    {
        for (uint32_t shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<uint8_t>(v >> shift));
    };
    out.insert(out.end(), {'D', 'D', 'S', ' '});
    put32(124);    // header size
    put32(0x100F); // caps, height, width, pitch, pixel format
    put32(size);   // height
    put32(size);   // width
    // Bytes in one row, the pitch announced by the flags: 256 for a size of 64.
    put32(size * 4);
    put32(0); // depth
    put32(0); // mip levels: the top one only
    for (uint32_t i = 0; i < 11; ++i)
        put32(0);
    put32(32);          // pixel format size
    put32(0x41);        // uncompressed with alpha
    put32(0);           // no four-character code
    put32(32);          // bits per texel
    put32(0x000000FFu); // bytes R, G, B, A
    put32(0x0000FF00u);
    put32(0x00FF0000u);
    put32(0xFF000000u);
    put32(0x1000); // a texture
    // These four fields fill the header up to its stated 124 bytes.
    for (uint32_t i = 0; i < 4; ++i)
        put32(0);
    for (uint32_t y = 0; y < size; ++y)
    {
        for (uint32_t x = 0; x < size; ++x)
        {
            uint8_t texel[4];
            // Multiplying before dividing spreads rows that don't divide evenly: with size 5 and 2
            // stripes, rows 0 to 2 belong to the first stripe and rows 3 and 4 to the second. Odd
            // stripes take the second colour.
            if (dds.m_ePattern == tProceduralDDS::PATTERN_STRIPES)
            {
                // Stripes across v: rows of equal colour.
                const bool second = (y * dds.m_ulStripes / size) % 2 == 1;
                std::memcpy(texel, second ? dds.m_aucColour2 : dds.m_aucColour, 4);
            }
            else
            {
                // Full alpha at the middle, none from the rim of the inscribed circle out.
                const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
                const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
                // The distance is measured from texel centres, with 1 at the rim. At size 2 each
                // texel lies about 0.707 out and keeps a fade of 0.293, so an alpha of 255 becomes
                // 75. The clamp holds the corners, which lie beyond the rim, at 0.
                const float fade = std::clamp(1.0f - std::sqrt(u * u + v * v), 0.0f, 1.0f);
                std::memcpy(texel, dds.m_aucColour, 3);
                // Only alpha fades; the colour stays the same even where the texel is fully
                // transparent.
                texel[3] = static_cast<uint8_t>(std::lround(dds.m_aucColour[3] * fade));
            }
            out.insert(out.end(), texel, texel + 4);
        }
    }
    return out;
}

// Gives the direction through a point on a face, in the order +x, -x, +y, -y, +z, -z. The result
// isn't of unit length: a corner has the length of the square root of 3, so callers that need a
// unit vector must divide by it. Any face number above 4 is treated as the last face.
std::array<float, 3> MXSkyCubeDirection(uint32_t ulFace, float s, float t)
{
    // The cube-map face axes: s and t run from -1 to 1 across the face, t downwards.
    switch (ulFace)
    {
    case 0:
        return {1.0f, -t, -s};
    case 1:
        return {-1.0f, -t, s};
    case 2:
        return {s, 1.0f, t};
    case 3:
        return {s, -1.0f, -t};
    case 4:
        return {s, -t, 1.0f};
    default:
        return {-s, -t, -1.0f};
    }
}

MXProjectData_Core_Raw_Texture* MXMakeSkyCube(const tProceduralSkyCube& sky, const std::string& name,
                                              MXProjectData_Core_Raw_Texture_Payload*& payload)
{
    auto* raw = new MXProjectData_Core_Raw_Texture;
    raw->m_strName = name;
    raw->m_ulWidth = sky.m_ulSize;
    raw->m_ulHeight = sky.m_ulSize;
    raw->m_eFormat = FORMAT_RGBA;
    raw->m_eDims = TEXTUREDIMS_CUBE;
    // Must match the number of levels added below, one per face.
    raw->m_ulDepth = 6;
    raw->m_bAllowMipSkip = false;
    payload = new MXProjectData_Core_Raw_Texture_Payload;
    const uint32_t n = sky.m_ulSize;
    for (uint32_t face = 0; face < 6; ++face)
    {
        // Each face becomes a level with a single mip, and the faces are appended in the order
        // `MXSkyCubeDirection` numbers them. The reference is used only within this turn, as the
        // next face may move the levels.
        MXProjectData_Core_Raw_Texture_Mip& mip = payload->m_aLevels.emplace_back().m_aMips.emplace_back();
        mip.m_aPixelData.resize(static_cast<size_t>(n) * n * 4u);
        for (uint32_t y = 0; y < n; ++y)
            for (uint32_t x = 0; x < n; ++x)
            {
                // Samples at texel centres, so with n at 2 the values are -0.5 and 0.5 and the
                // face's edge itself isn't reached.
                const float s = 2.0f * (static_cast<float>(x) + 0.5f) / static_cast<float>(n) - 1.0f;
                const float t = 2.0f * (static_cast<float>(y) + 0.5f) / static_cast<float>(n) - 1.0f;
                const std::array<float, 3> d = MXSkyCubeDirection(face, s, t);
                // Height of the direction above the horizon, world z up.
                const float up = d[2] / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                // The sign picks the colour to blend towards and the size of `up` says how far. At
                // the horizon the blend is 0, so both halves meet in the horizon colour without a
                // seam.
                const std::array<uint8_t, 3>& far = up >= 0.0f ? sky.m_aucZenith : sky.m_aucGround;
                const float k = std::fabs(up);
                uint8_t* texel = &mip.m_aPixelData[(static_cast<size_t>(y) * n + x) * 4u];
                // The difference is taken as a signed number, so a darker far colour works too:
                // from a horizon of 200 to a zenith of 100, halfway gives 150. With the blend
                // between 0 and 1 the result can't leave the byte range.
                for (int c = 0; c < 3; ++c)
                    texel[c] = static_cast<uint8_t>(
                        std::lround(sky.m_aucHorizon[c] + (far[c] - sky.m_aucHorizon[c]) * k));
                texel[3] = 255;
            }
    }
    return raw;
}
