/*
 * Converts particle systems between their XML source text and the raw project data, in both
 * directions. Reading loads the whole stream, parses it with rapidxml and builds one raw layer per
 * "particlelayer" element by running the description, emitter, group and particles readers over
 * it. Those readers change a member only when its element or attribute is there, so a sparse
 * source falls back on the defaults of a new layer. Writing runs the other way: matching section
 * writers build a tree of elements, which is then streamed out as text. Reader and writer share
 * the keyword tables but repeat the attribute names, so a renamed attribute has to change on both
 * sides.
 */
#include "Particles/MXResourceImporter_ParticleSystem.h"

#include "Foundation/MXError.h"
#include "Foundation/MXStringUtils.h"
#include "IO/MXIOStream.h"
#include "IO/MXIOStream_File.h"
#include "Particles/MXProjectData_Core_ParticleSystem.h"
#include "ResourceSystem/MXResource.h"
#include "Toolbox/MXToolbox.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace
{
using tPsNode = rapidxml::xml_node<char>;

// A null node gives a null child, so lookups can be nested without a check between them, as
// PsReadParticles does to get from "color" to "colorcurve".
const tPsNode* PsChild(const tPsNode* node, const char* name)
{
    return node ? node->first_node(name) : nullptr;
}

// The attribute's text, or null when it is absent.
const char* PsAttr(const tPsNode* node, const char* name)
{
    const rapidxml::xml_attribute<char>* attribute = node ? node->first_attribute(name) : nullptr;
    // The text belongs to the parsed document and lasts only as long as it does; the readers
    // convert or copy it straight away.
    return attribute ? attribute->value() : nullptr;
}

// Any other text counts as false, so an attribute holding "on" switches a flag off, while an
// absent attribute leaves the flag as it was (see PsReadBool).
bool PsFlag(const char* text)
{
    return strcasecmp(text, "yes") == 0 || strcasecmp(text, "true") == 0 || std::strcmp(text, "1") == 0;
}

// Index of the text in the keyword table, or -1.
template <std::size_t N> int32_t PsKeyword(const char* text, const char* const (&keywords)[N])
{
    // The match is exact and case-sensitive: "Box" is not "box" and yields -1, which callers take
    // as "keep the current value".
    for (std::size_t i = 0; i < N; ++i)
        if (std::string_view(text) == keywords[i])
            return static_cast<int32_t>(i);
    return -1;
}

// The position in each table is cast straight to the enumerator, so the entries must stand in the
// order of their enum. "box" at index 2, for example, has to be PARTICLE_EMITTER_BOX.
constexpr const char* kPsEmitterTypes[] = {"point", "sphere", "box", "mesh", "plane"};
constexpr const char* kPsConeModes[] = {"alldims", "yaw", "pitch"};
constexpr const char* kPsTopologies[] = {"Billboards", "StretchVelocity", "StretchFixLength", "RingWave",
                                         "Mesh"};
// These checks catch an enumerator added without its keyword; they cannot notice two entries that
// changed places.
static_assert(std::size(kPsEmitterTypes) == PARTICLE_EMITTER_TYPE_COUNT);
static_assert(std::size(kPsConeModes) == PARTICLE_EMITTER_CONE_COUNT);
static_assert(std::size(kPsTopologies) == PARTICLE_TYPE_COUNT);

// The source being read, for warnings about its values (importers may run on several threads).
thread_local const char* t_szPsSource = "";

// A value that is no finite number would make every particle of the layer non-finite: the member keeps
// its value, with a warning naming the source, the element and the attribute.
void PsWarnNotFinite(const tPsNode* node, const char* name, const char* text)
{
    MXWarning("Particle source '%s': \"%s\" of <%s> is \"%s\", not a finite number: the value is ignored",
              t_szPsSource, name, node ? node->name() : "", text);
}

void PsReadFloat(const tPsNode* node, const char* name, float& out)
{
    const char* text = PsAttr(node, name);
    if (!text)
        return;
    // strtof stops at the first character it cannot use: "2.5m" gives 2.5, "abc" leaves end at the
    // start of the text and is refused, and "1e99" overflows to infinity and is refused too.
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    if (end == text || !std::isfinite(value))
    {
        PsWarnNotFinite(node, name, text);
        return;
    }
    out = value;
}

void PsReadBool(const tPsNode* node, const char* name, bool& out)
{
    if (const char* text = PsAttr(node, name))
        out = PsFlag(text);
}

void PsReadText(const tPsNode* node, const char* name, std::string& out)
{
    // An attribute that is present but empty clears the string; only an absent one keeps it.
    if (const char* text = PsAttr(node, name))
        out = text;
}

// sscanf forms: what was read before the first mismatch is stored.
void PsReadFloats(const tPsNode* node, const char* name, const char* format, float* a, float* b,
                  float* c = nullptr)
{
    if (const char* text = PsAttr(node, name))
    {
        // The values are scanned into a local copy so that the members change only after every
        // number read has proved finite. "1,nan" therefore changes nothing, while "1,x" stops
        // after one number and sets only the first member.
        float v[3] = {*a, *b, c ? *c : 0.0f};
        const int read =
            c ? std::sscanf(text, format, &v[0], &v[1], &v[2]) : std::sscanf(text, format, &v[0], &v[1]);
        for (int i = 0; i < read; ++i)
            if (!std::isfinite(v[i]))
            {
                PsWarnNotFinite(node, name, text);
                return;
            }
        // For an empty text sscanf returns a negative count, which skips the check above and all
        // the stores below.
        if (read >= 1)
            *a = v[0];
        if (read >= 2)
            *b = v[1];
        if (read >= 3 && c)
            *c = v[2];
    }
}

void PsReadVector3(const tPsNode* node, const char* name, MXVector3& out)
{
    PsReadFloats(node, name, "%f,%f,%f", &out.x, &out.y, &out.z);
}

void PsReadVector2(const tPsNode* node, const char* name, MXVector2& out)
{
    PsReadFloats(node, name, "%f,%f", &out.x, &out.y);
}

void PsReadRange(const tPsNode* parent, const char* name, MXRandomFloat& out)
{
    // The two attributes are independent: a range with only "average" keeps the variation it had.
    if (const tPsNode* range = PsChild(parent, name))
    {
        PsReadFloat(range, "average", out.m_fAverage);
        PsReadFloat(range, "variation", out.m_fVariance);
    }
}

// A count naming an enumerator; one outside the table is refused and the member kept.
template <typename tEnum>
void PsReadEnumCount(const tPsNode* node, const char* name, tEnum& out, int32_t count, const char* source)
{
    const char* text = PsAttr(node, name);
    if (!text)
        return;
    // The value is unsigned, so one comparison covers the whole range: with a count of 4, the
    // values 0 to 3 pass and 4 is refused.
    const uint32_t value = MXStringToUInt32(text);
    if (value >= static_cast<uint32_t>(count))
    {
        MXWarning("Particle source '%s': \"%s\" of %s is out of range (0 to %i): the value is ignored",
                  source, name, text, count - 1);
        return;
    }
    out = static_cast<tEnum>(value);
}

// The curve gets its size from "numpoints", not from the number of "point" children. With
// "numpoints" 4 and two points, keys 0 and 1 are filled and the other two stay as Resize left
// them; with 2 and four points, the last two are ignored. Without "numpoints" the curve ends up
// with no keys, and without the element it is not touched.
void PsReadCurveElement(const tPsNode* parent, const char* name, MXCurve& curve, const char* source)
{
    const tPsNode* element = PsChild(parent, name);
    if (!element)
        return;
    uint32_t keys = 0;
    if (const char* text = PsAttr(element, "numpoints"))
        keys = MXStringToUInt32(text);
    // The cut comes before Resize, so a huge number in the source cannot ask for more than
    // kMaxCurveKeys keys.
    if (keys > MXResourceImporter_ParticleSystem::kMaxCurveKeys)
    {
        MXWarning("Particle source '%s': a curve of %u points is cut to %u", source, keys,
                  MXResourceImporter_ParticleSystem::kMaxCurveKeys);
        keys = MXResourceImporter_ParticleSystem::kMaxCurveKeys;
    }
    curve.Resize(keys);
    uint32_t index = 0;
    // The index test guards the direct access to m_avPoints, which Resize has to have sized
    // beforehand.
    for (const tPsNode* point = element->first_node("point"); point && index < keys;
         point = point->next_sibling("point"), ++index)
    {
        MXCurvePoint& key = curve.m_avPoints[index];
        PsReadVector2(point, "pos", key.m_vPoint);
        PsReadVector2(point, "t_in", key.m_vTangentIn);
        PsReadVector2(point, "t_out", key.m_vTangentOut);
    }
}

// Replaces the layer's curve by the element's "curve" child, or by none.
void PsReadCurveMember(const tPsNode* element, MXCurve*& member, const char* source)
{
    // The layer or emitter owns its curve through a raw pointer. Clearing the member right after
    // the delete keeps it from dangling on the early return and if building the new curve throws.
    delete member;
    member = nullptr;
    if (!PsChild(element, "curve"))
        return;
    // The unique_ptr holds the curve until it is completely read; release then passes ownership to
    // the member.
    auto curve = std::make_unique<MXCurve>();
    PsReadCurveElement(element, "curve", *curve, source);
    member = curve.release();
}

void PsReadDescription(const tPsNode* layerNode, MXProjectData_Core_Raw_ParticleLayer& layer)
{
    const tPsNode* section = PsChild(layerNode, "description");
    if (!section)
        return;
    PsReadText(section, "name", layer.m_strName);
    PsReadText(section, "description", layer.m_strDescription);
}

void PsReadEmitter(const tPsNode* layerNode, MXProjectData_Core_Raw_ParticleLayer& layer, const char* source)
{
    const tPsNode* section = PsChild(layerNode, "defaultemitter");
    if (!section)
        return;
    MXProjectData_Core_Raw_ParticleEmitter& emitter = layer.m_Emitter;
    PsReadRange(section, "startupfillpercentage", emitter.m_StartupFillPerecntage);
    PsReadRange(section, "fixparticlecount", emitter.m_FixedParticleCount);
    PsReadRange(section, "frequency", emitter.m_SpawnRate);
    // Inside "countlookup" the curve follows the source strictly: if the element is there without
    // a "curve" child, a curve already held is deleted.
    if (const tPsNode* lookup = PsChild(section, "countlookup"))
    {
        PsReadFloat(lookup, "time", emitter.m_fCountLookupTime);
        PsReadBool(lookup, "randomofs", emitter.m_bRandomizedStart);
        PsReadCurveMember(lookup, emitter.m_pCountCurve, source);
    }
    if (const tPsNode* direction = PsChild(section, "direction"))
    {
        // The blank in the format matches any amount of white space, including none, so "10,45"
        // and "10, 45" both give a minimum angle of 10 and a cone angle of 45.
        PsReadFloats(direction, "coneangle", "%f, %f", &emitter.m_fMinAngle, &emitter.m_fConeAngle);
        if (const char* text = PsAttr(direction, "conemode"))
            if (const int32_t mode = PsKeyword(text, kPsConeModes); mode >= 0)
                emitter.m_eConeConstraint = static_cast<eConeConstraint>(mode);
    }
    if (const char* text = PsAttr(section, "type"))
    {
        // The type selects which size attribute is read, and all of them share m_vSizeOrRadius: a
        // sphere sets only x, a plane x and y, a box all three. "point" and "mesh" read no size.
        // An unknown keyword gives -1, which keeps the current type and reads no size either.
        const int32_t type = PsKeyword(text, kPsEmitterTypes);
        if (type >= 0)
            emitter.m_eType = static_cast<eParticleEmitterType>(type);
        if (type == PARTICLE_EMITTER_SPHERE)
            PsReadFloat(section, "radius", emitter.m_vSizeOrRadius.x);
        else if (type == PARTICLE_EMITTER_BOX)
            PsReadVector3(section, "boxdim", emitter.m_vSizeOrRadius);
        else if (type == PARTICLE_EMITTER_PLANE)
            PsReadFloats(section, "planedim", "%f,%f", &emitter.m_vSizeOrRadius.x,
                         &emitter.m_vSizeOrRadius.y);
    }
}

// Lower case, without leading "..\" steps: texture names are looked up that way.
void PsNormaliseTextureName(std::string& name)
{
    // Only ASCII bytes are lowered, so the bytes of multi-byte characters pass unchanged. The cast
    // to unsigned char is needed because tolower is undefined for negative values other than EOF.
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x80)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // rfind with position 0 looks only at the start of the name, so steps further inside stay.
    // "..\..\Textures\Fire.tga" has become "..\..\textures\fire.tga" by now and ends as
    // "textures\fire.tga". Steps written with a forward slash are not removed.
    while (name.rfind("..\\", 0) == 0)
        name.erase(0, 3);
}

void PsReadGroup(const tPsNode* layerNode, MXProjectData_Core_Raw_ParticleLayer& layer, const char* source)
{
    const tPsNode* section = PsChild(layerNode, "group");
    if (!section)
        return;
    // An unknown topology keeps the layer's type, just as an unknown emitter type does.
    if (const char* text = PsAttr(section, "topology"))
        if (const int32_t type = PsKeyword(text, kPsTopologies); type >= 0)
            layer.m_eType = static_cast<eParticleType>(type);
    PsReadBool(section, "localspace", layer.m_bLocalSpace);
    PsReadVector3(section, "localpos", layer.m_vLocalPos);
    PsReadVector3(section, "localori", layer.m_vLocalOri);
    PsReadFloat(section, "tcurvetime", layer.m_fTransformationCurveTime);
    PsReadFloat(section, "tcurveradius", layer.m_fPosCurveMult);
    PsReadRange(section, "lifetime", layer.m_GroupLifeTime);
    PsReadRange(section, "timescale", layer.m_TimeScale);
    PsReadRange(section, "delay", layer.m_Delay);
    if (const tPsNode* texture = PsChild(section, "texture"))
    {
        PsReadText(texture, "filename", layer.m_strDiffuse);
        // This has to follow the read, as it works on the stored name in place.
        PsNormaliseTextureName(layer.m_strDiffuse);
        PsReadEnumCount(texture, "transparency", layer.m_eTransp, PARTICLE_TRANSPARENCY_COUNT, source);
        PsReadFloat(texture, "sizeaspect", layer.m_fSizeAspect);
        if (const char* text = PsAttr(texture, "animationsubdiv"))
        {
            // The scan starts from the current values and stores by count: "4,2" sets both
            // subdivisions, "4" only the first. With %i a leading 0x means hexadecimal and a
            // leading 0 octal, so "010" is 8.
            int x = layer.m_vAnimSubdivX;
            int y = layer.m_vAnimSubdivY;
            const int read = std::sscanf(text, "%i,%i", &x, &y);
            if (read >= 1)
                layer.m_vAnimSubdivX = x;
            if (read >= 2)
                layer.m_vAnimSubdivY = y;
        }
        if (const char* text = PsAttr(texture, "usedframes"))
            layer.m_ulNumAnimFrames = MXStringToUInt32(text);
        PsReadVector2(texture, "center", layer.m_vParticleCenter);
    }
    if (const tPsNode* lighting = PsChild(section, "lighting"))
    {
        float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // 0..255 each
        if (const char* text = PsAttr(lighting, "modcolor"))
            std::sscanf(text, "%f,%f,%f,%f", &colour[0], &colour[1], &colour[2], &colour[3]);
        // The channels arrive as 0 to 255 and are scaled to 0 to 1 before ToColor: 255 becomes 1.0
        // and 51 becomes 0.2.
        constexpr float kInv255 = 1.0f / 255.0f;
        const MXColorF scaled{colour[0] * kInv255, colour[1] * kInv255, colour[2] * kInv255,
                              colour[3] * kInv255};
        layer.m_ModColor = scaled.ToColor();
    }
    if (const tPsNode* shader = PsChild(section, "Shader"))
    {
        PsReadText(shader, "effect", layer.m_strShaderName);
        PsReadText(shader, "paramstring", layer.m_strParameter);
    }
    if (const tPsNode* visibility = PsChild(section, "visibility"))
    {
        if (const char* text = PsAttr(visibility, "boundingbox"))
        {
            // The array starts as the current box, minimum first and maximum after it, so a
            // shorter list changes only its leading components: three numbers replace the minimum
            // and leave the maximum alone.
            float v[6] = {layer.m_vBoundingBoxMin.x, layer.m_vBoundingBoxMin.y, layer.m_vBoundingBoxMin.z,
                          layer.m_vBoundingBoxMax.x, layer.m_vBoundingBoxMax.y, layer.m_vBoundingBoxMax.z};
            std::sscanf(text, "%f,%f,%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
            layer.m_vBoundingBoxMin = MXVector3(v[0], v[1], v[2]);
            layer.m_vBoundingBoxMax = MXVector3(v[3], v[4], v[5]);
        }
        PsReadFloat(visibility, "depthofs", layer.m_fDepthOffset);
        PsReadFloat(visibility, "fadeStart", layer.m_fFadeStart);
        PsReadFloat(visibility, "fadeEnd", layer.m_fFadeEnd);
    }
}

void PsReadParticles(const tPsNode* layerNode, MXProjectData_Core_Raw_ParticleLayer& layer,
                     const char* source)
{
    const tPsNode* section = PsChild(layerNode, "particles");
    if (!section)
        return;
    PsReadRange(section, "lifetime", layer.m_LifeTime);
    if (const tPsNode* colourCurve = PsChild(PsChild(section, "color"), "colorcurve"))
    {
        // The new group is filled and baked before the old one is deleted, and this happens only
        // if "colorcurve" exists; otherwise the layer keeps its colour curve. A missing channel
        // element leaves that channel as the group's constructor made it.
        auto curve = std::make_unique<MXGroupCurve<MXColorF, 4>>();
        constexpr const char* kChannels[] = {"curve_red", "curve_green", "curve_blue", "curve_alpha"};
        for (int i = 0; i < 4; ++i)
            PsReadCurveElement(colourCurve, kChannels[i], curve->m_pCurve[i], source);
        // Baking has to wait until the loop has read all four channels, otherwise it would work
        // from incomplete keys.
        curve->Bake(128);
        delete layer.m_pColorCurve;
        layer.m_pColorCurve = curve.release();
    }
    if (const tPsNode* distortion = PsChild(section, "distortion"))
    {
        PsReadBool(distortion, "enabled", layer.m_bDistorted);
        PsReadBool(distortion, "planealigned", layer.m_bDistortionPlaneAligned);
        PsReadRange(distortion, "fixlength", layer.m_FixDistortionLength);
        PsReadRange(distortion, "speedmultiplier", layer.m_SpeedMultiplier);
        if (const tPsNode* sizeMode = PsChild(distortion, "sizemode"))
        {
            PsReadBool(sizeMode, "enabled", layer.m_bDistortionSizeMode);
            PsReadVector3(sizeMode, "sizemultiplier", layer.m_vSizeMultiplier);
        }
    }
    if (const tPsNode* normal = PsChild(section, "normal"))
    {
        PsReadBool(normal, "enabled", layer.m_bUseNormal);
        PsReadVector3(normal, "dir", layer.m_vNormal);
    }
    if (const tPsNode* size = PsChild(section, "size"))
    {
        // As with the count curve, a "size" element without a "curve" child removes the size
        // curve, whereas a missing "size" element leaves it alone.
        PsReadCurveMember(size, layer.m_pSizeCurve, source);
        PsReadRange(size, "start", layer.m_StartSize);
        PsReadRange(size, "growth", layer.m_Growth);
    }
    if (const tPsNode* animation = PsChild(section, "animation"))
    {
        PsReadEnumCount(animation, "mode", layer.m_eAnimationMode, PARTICLE_ANIMATION_COUNT, source);
        PsReadBool(animation, "startrandomframe", layer.m_bStartRandomAnimFrame);
        PsReadCurveMember(animation, layer.m_pAnimCurve, source);
        PsReadRange(animation, "animtime", layer.m_AnimTime);
    }
    PsReadRange(section, "speed", layer.m_Speed);
    if (const tPsNode* rotation = PsChild(section, "rotation"))
    {
        // Unlike topology and emitter type, the mode is reset first: once "rotation" is present, a
        // missing or unknown mode, or the "none" that PsWriteParticles writes, means no rotation.
        layer.m_eRotationMode = PARTICLE_ROTATE_NONE;
        const char* mode = PsAttr(rotation, "mode");
        if (mode && std::strcmp(mode, "constspeed") == 0)
            layer.m_eRotationMode = PARTICLE_ROTATE_FIXEDSPEED;
        else if (mode && std::strcmp(mode, "curve") == 0)
        {
            layer.m_eRotationMode = PARTICLE_ROTATE_CURVE;
            // The rotation curve is read only in curve mode; with any other mode a "curve" child
            // is ignored and the member is not touched.
            PsReadCurveMember(rotation, layer.m_pRotationCurve, source);
        }
        PsReadVector2(rotation, "initialangle", layer.m_vInitialAngle);
        // Puts the two angles in ascending order, so "90,-90" is stored as -90 and 90. The
        // rotation speeds below are kept in the order given.
        if (layer.m_vInitialAngle.x > layer.m_vInitialAngle.y)
            std::swap(layer.m_vInitialAngle.x, layer.m_vInitialAngle.y);
        PsReadVector2(rotation, "rotationspeed", layer.m_vRotationSpeed);
        PsReadFloat(rotation, "curveduration", layer.m_fRotationCurveDuration);
        PsReadBool(rotation, "randomcurveofs", layer.m_bRandomRotationCurveOffset);
    }
    if (const tPsNode* physics = PsChild(section, "physics"))
    {
        PsReadVector3(physics, "gravity", layer.m_vGravity);
        PsReadBool(physics, "gravityinertia", layer.m_bInertiaAffectsGravity);
        PsReadFloat(physics, "friction", layer.m_fFriction);
        PsReadFloat(physics, "emitterspeed", layer.m_fApplyEmitterSpeed);
        PsReadRange(physics, "inertia", layer.m_Inertia);
    }
    if (const tPsNode* destroy = PsChild(section, "ondestroy"))
        PsReadBool(destroy, "repeat", layer.m_bRepeat);
}
} // namespace

MXResourceDescriptor* MXResourceImporter_ParticleSystem::GetDescriptor() const
{
    return MXResourceDescriptor_Core_ParticleSystem::GetInstance();
}

// Every failure returns currentRaw itself, so an unchanged pointer means that nothing was loaded.
// On success the result is a newly allocated system whose ownership passes to the caller;
// currentRaw is neither changed nor freed here.
void* MXResourceImporter_ParticleSystem::ConvertToRaw(void*&, MXResource*, MXIOStream* source,
                                                      void* currentRaw)
{
    const std::string name = source ? source->GetName() : std::string();
    // A missing stream and a stream that reports a negative size take the same failure path.
    const int64_t size = source ? source->GetSize() : -1;
    if (size < 0)
    {
        MXWarning("Particle source '%s' cannot be read: the particle system keeps its current data",
                  name.c_str());
        return currentRaw;
    }
    // The extra zero byte ends the text for strchr and for the parser. rapidxml nodes point into
    // the text they were parsed from, so this buffer has to outlive the document; being declared
    // first, it is destroyed last.
    std::vector<char> text(static_cast<std::size_t>(size) + 1, '\0');
    // A source of size 0 skips the read and goes on to the "is empty" warning below; a short read
    // counts as a failure, so a truncated text is never parsed.
    if (size > 0 && source->Read(text.data(), static_cast<uint64_t>(size)) != size)
    {
        MXWarning("Particle source '%s' could not be read whole: the particle system keeps its current data",
                  name.c_str());
        return currentRaw;
    }
    // A source that does not parse is data, not a broken program: the resource keeps what it had.
    rapidxml::xml_document<char> document;
    MXToolbox::tXmlParseError error;
    // Tells broken markup from a text without any, such as a file of blanks: the first is reported
    // as a parse error, the second as an empty source. It is worked out before ParseXml because
    // rapidxml parses in place and may modify the buffer.
    const bool holdsMarkup = std::strchr(text.data(), '<') != nullptr;
    const bool parsed = MXToolbox::ParseXml(document, text.data(), &error);
    if (!parsed && holdsMarkup)
    {
        MXWarning("Parse error : %s in particle source '%s': the particle system keeps its current data",
                  error.m_strWhat.c_str(), name.c_str());
        return currentRaw;
    }
    // The first node is taken as the root whatever its name is; only the "particlelayer" children
    // are looked up by name.
    const tPsNode* root = parsed ? document.first_node() : nullptr;
    if (!root)
    {
        MXWarning("Particle source '%s' is empty: the particle system keeps its current data", name.c_str());
        return currentRaw;
    }

    // Publishes the source name to PsWarnNotFinite for the rest of this call and resets it on
    // every way out, exceptions included. The thread's pointer refers to the buffer of the local
    // name, so it must not survive the call; name is declared earlier and thus outlives this
    // guard.
    struct tSourceName
    {
        explicit tSourceName(const char* name) { t_szPsSource = name; }
        ~tSourceName() { t_szPsSource = ""; }
    } sourceName(name.c_str());
    auto system = std::make_unique<MXProjectData_Core_Raw_ParticleSystem>();
    uint32_t layers = 0;
    for (const tPsNode* layerNode = root->first_node("particlelayer"); layerNode;
         layerNode = layerNode->next_sibling("particlelayer"))
    {
        // The counter is raised before the test, so exactly kMaxLayers layers are read. The next
        // one triggers a single warning and ends the loop, and the layers read so far are kept.
        if (++layers > kMaxLayers)
        {
            MXWarning("Particle source '%s' has more than %u layers: the rest are left out", name.c_str(),
                      kMaxLayers);
            break;
        }
        // Each layer starts from its constructor's defaults, which stand for whatever the source
        // leaves out.
        auto layer = std::make_unique<MXProjectData_Core_Raw_ParticleLayer>();
        PsReadDescription(layerNode, *layer);
        PsReadEmitter(layerNode, *layer, name.c_str());
        PsReadGroup(layerNode, *layer, name.c_str());
        PsReadParticles(layerNode, *layer, name.c_str());
        // These two flags have no attribute of their own: they are words found anywhere in the
        // layer's description, in lower case. They survive a round trip only because WriteSource
        // saves the description, and the test has to come after PsReadDescription.
        if (layer->m_strDescription.find("allowflip") != std::string::npos)
            layer->m_bAllowFlippedUV = true;
        if (layer->m_strDescription.find("allowcolorshift") != std::string::npos)
            layer->m_bAllowColorShift = true;
        // Both PostLoad calls come after the last reader and the flags above, so they see the
        // final values; the layer goes first, then its emitter.
        layer->PostLoad();
        layer->m_Emitter.PostLoad();
        // The effect's list takes over the layer as a raw pointer. This relies on a newly made
        // system already having its m_pEffect.
        system->m_pEffect->m_apLayers.push_back(layer.release());
    }
    return system.release();
}

void MXResourceImporter_ParticleSystem::TakeCreatedObjects(
    std::vector<std::pair<void*, MXReflectedDataType*>>& outputs)
{
    // The pending objects are appended behind whatever the caller already has in the list;
    // clearing them afterwards makes sure that each is handed over once.
    outputs.insert(outputs.end(), m_aPending.begin(), m_aPending.end());
    m_aPending.clear();
}

// --- Writing
// -------------------------------------------------------------------------------------------------

namespace
{
// The written tree: attributes and children in the order they are added; no text nodes.
struct tPsElement
{
    explicit tPsElement(std::string name) : m_strName(std::move(name)) {}

    // Children are held by pointer, so the returned reference stays valid while the parent gains
    // more children and its vector reallocates. The section writers depend on this when they keep
    // several elements at hand.
    tPsElement& Add(const char* name)
    {
        m_apChildren.push_back(std::make_unique<tPsElement>(name));
        return *m_apChildren.back();
    }
    // The value is stored as it is and a repeated name is not merged: free text has to go through
    // PsEscape first, and each name should be set once per element.
    void Set(const char* name, std::string value) { m_aAttributes.emplace_back(name, std::move(value)); }

    std::string m_strName;
    std::vector<std::pair<std::string, std::string>> m_aAttributes;
    std::vector<std::unique_ptr<tPsElement>> m_apChildren;
};

// Formats in two passes: the first snprintf only measures, the second writes. For 1.5 with "%f" it
// measures 8 characters, and "1.500000" fills the string exactly, the closing zero landing on the
// string's own terminator. A formatting error gives an empty string. The arguments go to a C
// variadic function, so their types must match the format.
template <typename... Args> std::string PsFormat(const char* format, Args... args)
{
    const int length = std::snprintf(nullptr, 0, format, args...);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

std::string PsFloat(float f)
{
    // Six decimals are written, so 0.1234567 is read back as 0.123457.
    return PsFormat("%f", static_cast<double>(f));
}
std::string PsBool(bool b)
{
    return b ? "true" : "false";
}
std::string PsPair(const MXVector2& v)
{
    return PsFormat("%f,%f", static_cast<double>(v.x), static_cast<double>(v.y));
}
std::string PsTriple(const MXVector3& v)
{
    return PsFormat("%f,%f,%f", static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
}
template <std::size_t N> std::string PsKeywordOf(int32_t value, const char* const (&keywords)[N])
{
    // The inverse of PsKeyword; the bounds test keeps a value outside the table from being used as
    // an index.
    return value >= 0 && static_cast<std::size_t>(value) < N ? keywords[value] : "";
}

// Texts are the layer's own: a quote, '<' or '&' in them would end the attribute or break the document.
std::string PsEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Each source character is looked at once, so the ampersands that the replacements bring in
    // are not escaped again. Apostrophes and '>' may stand unescaped, since PsWriteXmlElement puts
    // values in double quotes.
    for (const char c : text)
    {
        if (c == '"')
            out += "&quot;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

void PsWriteRange(tPsElement& parent, const char* name, const MXRandomFloat& range)
{
    tPsElement& element = parent.Add(name);
    element.Set("average", PsFloat(range.m_fAverage));
    element.Set("variation", PsFloat(range.m_fVariance));
}

void PsWriteCurve(tPsElement& parent, const char* name, const MXCurve& curve)
{
    tPsElement& element = parent.Add(name);
    // PsReadCurveElement sizes the curve by this number, so it has to equal the number of "point"
    // children written below.
    element.Set("numpoints", PsFormat("%d", static_cast<int>(curve.m_avPoints.size())));
    for (const MXCurvePoint& key : curve.m_avPoints)
    {
        tPsElement& point = element.Add("point");
        point.Set("pos", PsPair(key.m_vPoint));
        point.Set("t_in", PsPair(key.m_vTangentIn));
        point.Set("t_out", PsPair(key.m_vTangentOut));
    }
}

void PsWriteDescription(tPsElement& layerElement, const MXProjectData_Core_Raw_ParticleLayer& layer)
{
    tPsElement& section = layerElement.Add("description");
    section.Set("name", PsEscape(layer.m_strName));
    section.Set("description", PsEscape(layer.m_strDescription));
}

void PsWriteEmitter(tPsElement& layerElement, const MXProjectData_Core_Raw_ParticleLayer& layer)
{
    const MXProjectData_Core_Raw_ParticleEmitter& emitter = layer.m_Emitter;
    tPsElement& section = layerElement.Add("defaultemitter");
    // Only the size that belongs to the type is written, under the attribute name PsReadEmitter
    // expects for it; the size of a point or mesh emitter is not saved.
    if (emitter.m_eType == PARTICLE_EMITTER_SPHERE)
        section.Set("radius", PsFloat(emitter.m_vSizeOrRadius.x));
    else if (emitter.m_eType == PARTICLE_EMITTER_BOX)
        section.Set("boxdim", PsTriple(emitter.m_vSizeOrRadius));
    else if (emitter.m_eType == PARTICLE_EMITTER_PLANE)
        section.Set("planedim", PsPair(MXVector2(emitter.m_vSizeOrRadius.x, emitter.m_vSizeOrRadius.y)));
    section.Set("type", PsKeywordOf(emitter.m_eType, kPsEmitterTypes));
    PsWriteRange(section, "startupfillpercentage", emitter.m_StartupFillPerecntage);
    PsWriteRange(section, "fixparticlecount", emitter.m_FixedParticleCount);
    PsWriteRange(section, "frequency", emitter.m_SpawnRate);
    tPsElement& lookup = section.Add("countlookup");
    lookup.Set("time", PsFloat(emitter.m_fCountLookupTime));
    lookup.Set("randomofs", PsBool(emitter.m_bRandomizedStart));
    // A missing curve is written as no element at all, which PsReadCurveMember turns back into a
    // null member.
    if (emitter.m_pCountCurve)
        PsWriteCurve(lookup, "curve", *emitter.m_pCountCurve);
    tPsElement& direction = section.Add("direction");
    direction.Set("coneangle", PsFormat("%f, %f", static_cast<double>(emitter.m_fMinAngle),
                                        static_cast<double>(emitter.m_fConeAngle)));
    direction.Set("conemode", PsKeywordOf(emitter.m_eConeConstraint, kPsConeModes));
}

void PsWriteGroup(tPsElement& layerElement, const MXProjectData_Core_Raw_ParticleLayer& layer)
{
    tPsElement& section = layerElement.Add("group");
    section.Set("topology", PsKeywordOf(layer.m_eType, kPsTopologies));
    section.Set("localspace", PsBool(layer.m_bLocalSpace));
    section.Set("localpos", PsTriple(layer.m_vLocalPos));
    section.Set("localori", PsTriple(layer.m_vLocalOri));
    section.Set("tcurvetime", PsFloat(layer.m_fTransformationCurveTime));
    section.Set("tcurveradius", PsFloat(layer.m_fPosCurveMult));
    PsWriteRange(section, "lifetime", layer.m_GroupLifeTime);
    PsWriteRange(section, "timescale", layer.m_TimeScale);
    PsWriteRange(section, "delay", layer.m_Delay);
    tPsElement& texture = section.Add("texture");
    texture.Set("filename", PsEscape(layer.m_strDiffuse));
    // Saved as the enumerator's number, unlike the topology, which is saved as a keyword;
    // renumbering that enum would change the meaning of existing sources. The animation mode in
    // PsWriteParticles is saved the same way.
    texture.Set("transparency", PsFormat("%d", static_cast<int>(layer.m_eTransp)));
    texture.Set("sizeaspect", PsFloat(layer.m_fSizeAspect));
    texture.Set("animationsubdiv", PsFormat("%i,%i", layer.m_vAnimSubdivX, layer.m_vAnimSubdivY));
    texture.Set("usedframes", PsFormat("%d", static_cast<int>(layer.m_ulNumAnimFrames)));
    texture.Set("center", PsPair(layer.m_vParticleCenter));
    // The channels are written as whole numbers in the order in which PsReadGroup scans them; its
    // %f accepts them without a decimal point.
    section.Add("lighting")
        .Set("modcolor", PsFormat("%i,%i,%i,%i", layer.m_ModColor[0], layer.m_ModColor[1],
                                  layer.m_ModColor[2], layer.m_ModColor[3]));
    tPsElement& shader = section.Add("Shader");
    // PsReadGroup takes only "effect" and "paramstring" from this element, so this attribute has
    // no influence on a later import.
    shader.Set("library", "shaders\\MXParticles.ShaderLib");
    shader.Set("effect", PsEscape(layer.m_strShaderName));
    shader.Set("paramstring", PsEscape(layer.m_strParameter));
    tPsElement& visibility = section.Add("visibility");
    const MXVector3& lo = layer.m_vBoundingBoxMin;
    const MXVector3& hi = layer.m_vBoundingBoxMax;
    visibility.Set("boundingbox",
                   PsFormat("%f,%f,%f,%f,%f,%f", static_cast<double>(lo.x), static_cast<double>(lo.y),
                            static_cast<double>(lo.z), static_cast<double>(hi.x), static_cast<double>(hi.y),
                            static_cast<double>(hi.z)));
    visibility.Set("depthofs", PsFloat(layer.m_fDepthOffset));
    visibility.Set("fadeStart", PsFloat(layer.m_fFadeStart));
    visibility.Set("fadeEnd", PsFloat(layer.m_fFadeEnd));
}

void PsWriteParticles(tPsElement& layerElement, const MXProjectData_Core_Raw_ParticleLayer& layer)
{
    tPsElement& section = layerElement.Add("particles");
    PsWriteRange(section, "lifetime", layer.m_LifeTime);
    tPsElement& colour = section.Add("color");
    if (layer.m_pColorCurve)
    {
        tPsElement& channels = colour.Add("colorcurve");
        // Names and order must match the table in PsReadParticles, as the index picks the channel
        // on both sides.
        constexpr const char* kChannels[] = {"curve_red", "curve_green", "curve_blue", "curve_alpha"};
        for (int i = 0; i < 4; ++i)
            PsWriteCurve(channels, kChannels[i], layer.m_pColorCurve->m_pCurve[i]);
    }
    tPsElement& distortion = section.Add("distortion");
    distortion.Set("enabled", PsBool(layer.m_bDistorted));
    distortion.Set("planealigned", PsBool(layer.m_bDistortionPlaneAligned));
    PsWriteRange(distortion, "fixlength", layer.m_FixDistortionLength);
    PsWriteRange(distortion, "speedmultiplier", layer.m_SpeedMultiplier);
    tPsElement& sizeMode = distortion.Add("sizemode");
    sizeMode.Set("enabled", PsBool(layer.m_bDistortionSizeMode));
    sizeMode.Set("sizemultiplier", PsTriple(layer.m_vSizeMultiplier));
    tPsElement& normal = section.Add("normal");
    normal.Set("enabled", PsBool(layer.m_bUseNormal));
    normal.Set("dir", PsTriple(layer.m_vNormal));
    tPsElement& size = section.Add("size");
    if (layer.m_pSizeCurve)
        PsWriteCurve(size, "curve", *layer.m_pSizeCurve);
    PsWriteRange(size, "start", layer.m_StartSize);
    PsWriteRange(size, "growth", layer.m_Growth);
    tPsElement& animation = section.Add("animation");
    animation.Set("mode", PsFormat("%d", static_cast<int>(layer.m_eAnimationMode)));
    animation.Set("startrandomframe", PsBool(layer.m_bStartRandomAnimFrame));
    if (layer.m_pAnimCurve)
        PsWriteCurve(animation, "curve", *layer.m_pAnimCurve);
    PsWriteRange(animation, "animtime", layer.m_AnimTime);
    PsWriteRange(section, "speed", layer.m_Speed);
    tPsElement& rotation = section.Add("rotation");
    // Every mode other than fixed speed and curve is written as "none", which the reader takes as
    // no rotation.
    const char* mode = layer.m_eRotationMode == PARTICLE_ROTATE_FIXEDSPEED ? "constspeed"
                       : layer.m_eRotationMode == PARTICLE_ROTATE_CURVE    ? "curve"
                                                                           : "none";
    rotation.Set("mode", mode);
    rotation.Set("initialangle", PsPair(layer.m_vInitialAngle));
    rotation.Set("rotationspeed", PsPair(layer.m_vRotationSpeed));
    rotation.Set("curveduration", PsFloat(layer.m_fRotationCurveDuration));
    rotation.Set("randomcurveofs", PsBool(layer.m_bRandomRotationCurveOffset));
    // Matches the reader, which looks for this curve only in curve mode: a curve held by a layer
    // in another mode is not saved.
    if (layer.m_eRotationMode == PARTICLE_ROTATE_CURVE && layer.m_pRotationCurve)
        PsWriteCurve(rotation, "curve", *layer.m_pRotationCurve);
    tPsElement& physics = section.Add("physics");
    physics.Set("gravity", PsTriple(layer.m_vGravity));
    physics.Set("gravityinertia", PsBool(layer.m_bInertiaAffectsGravity));
    physics.Set("friction", PsFloat(layer.m_fFriction));
    physics.Set("emitterspeed", PsFloat(layer.m_fApplyEmitterSpeed));
    PsWriteRange(physics, "inertia", layer.m_Inertia);
    section.Add("ondestroy").Set("repeat", PsBool(layer.m_bRepeat));
}

// Writes depth first: an element with children gets its opening tag, then the children in the
// order they were added, then its closing tag; one without children closes itself. Attribute
// values go out unchanged and must already be escaped. The recursion stays shallow, the deepest
// path being root, particlelayer, particles, color, colorcurve, a channel and its points: seven
// levels.
void PsWriteXmlElement(const tPsElement& element, MXIOStream& stream)
{
    std::string text = "<" + element.m_strName;
    for (const auto& [name, value] : element.m_aAttributes)
        text += " " + name + "=\"" + value + "\"";
    if (!element.m_apChildren.empty())
    {
        text += ">\n";
        stream.Write(text.data(), text.size());
        for (const auto& child : element.m_apChildren)
            PsWriteXmlElement(*child, stream);
        const std::string closing = "</" + element.m_strName + ">\n";
        stream.Write(closing.data(), closing.size());
        return;
    }
    text += element.m_aAttributes.empty() ? "/>\n\r" : "/>\n";
    stream.Write(text.data(), text.size());
}
} // namespace

void MXResourceImporter_ParticleSystem::WriteSource(const MXProjectData_Core_Raw_ParticleSystem& system,
                                                    MXIOStream& stream)
{
    // The whole tree is built before anything is written. Without an effect, or without layers,
    // the result is a lone root element, which ConvertToRaw accepts as a system with no layers.
    tPsElement root("root");
    if (system.m_pEffect)
        for (const MXProjectData_Core_Raw_ParticleLayer* layer : system.m_pEffect->m_apLayers)
        {
            // Empty slots in the list are skipped, so the layers after them move up when the
            // source is read again.
            if (!layer)
                continue;
            tPsElement& layerElement = root.Add("particlelayer");
            PsWriteDescription(layerElement, *layer);
            PsWriteEmitter(layerElement, *layer);
            PsWriteGroup(layerElement, *layer);
            PsWriteParticles(layerElement, *layer);
        }
    PsWriteXmlElement(root, stream);
}

void MXResourceImporter_ParticleSystem::ConvertToSource(MXResource* resource, const char* path)
{
    // The cast is not checked at run time: the resource has to be one whose raw data is a particle
    // system. A null resource, or one without raw data, ends the call with no file and no warning.
    const auto* system =
        resource ? static_cast<const MXProjectData_Core_Raw_ParticleSystem*>(resource->GetCommonRawData())
                 : nullptr;
    if (!system)
        return;
    // The extension is always appended, so the path is expected without one: "fx/smoke" becomes
    // "fx/smoke.xml".
    const std::string file = std::string(path ? path : "") + ".xml";
    MXIOStream_File stream;
    if (!stream.Open(file.c_str(), MXIOStream::OPEN_WRITE))
    {
        MXWarning("Particle source '%s' cannot be written: the file cannot be created", file.c_str());
        return;
    }
    WriteSource(*system, stream);
    stream.Close();
}
