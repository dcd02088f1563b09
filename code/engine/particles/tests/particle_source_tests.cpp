// Particle-system sources: documents written by hand are read into layers; raw data written and read back
// keeps every member the format carries; damaged sources never stop the program.
#include "IO/MXIOStream_File.h"
#include "IO/MXIOStream_Memory.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "ParticleTestSupport.h"
#include "Particles/MXResourceImporter_ParticleSystem.h"
#include "ResourceSystem/MXResource.h"
#include "ScratchFolder.h"
#include "TestLog.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace
{
// Raw data of one document, or the current object when the importer kept it.
std::unique_ptr<MXProjectData_Core_Raw_ParticleSystem>
Import(const std::string& text, void* current = nullptr, void** result = nullptr)
{
    // Reflection is set up before the importer runs. Tests that build a raw system without going
    // through this helper first make the same call themselves.
    EnsureReflection();
    // The stream wants a writable pointer, which the const text cannot give, so it reads from this
    // local copy. The copy outlives the whole conversion.
    std::string bytes = text;
    MXIOStream_Memory stream(bytes.data(), bytes.size());
    MXResourceImporter_ParticleSystem importer;
    void* payload = nullptr;
    // The importer answers with either a new system or the pointer passed in as current, so the
    // result has to be compared before anyone may own it.
    void* raw = importer.ConvertToRaw(payload, nullptr, &stream, current);
    EXPECT_EQ(payload, nullptr);
    // The pointer is reported before ownership is decided, because the return value is null when
    // the current object was kept.
    if (result)
        *result = raw;
    // A kept object still belongs to the caller, often on its stack, and must not end up in a
    // unique_ptr. With no current object, a null result also takes this way out, which is why
    // callers assert that the system is not null.
    if (raw == current)
        return nullptr;
    return std::unique_ptr<MXProjectData_Core_Raw_ParticleSystem>(
        static_cast<MXProjectData_Core_Raw_ParticleSystem*>(raw));
}

// The reference points into the system, so the caller has to keep the unique_ptr alive while using
// the layer.
const MXProjectData_Core_Raw_ParticleLayer&
OnlyLayer(const std::unique_ptr<MXProjectData_Core_Raw_ParticleSystem>& system)
{
    EXPECT_EQ(system->m_pEffect->m_apLayers.size(), 1u);
    return *system->m_pEffect->m_apLayers[0];
}

// The inner text becomes the children of a single layer element; an empty string gives a layer
// with no children, which shows the defaults.
std::string Layer(const std::string& inner)
{
    return "<root><particlelayer>" + inner + "</particlelayer></root>";
}

// The text is built from the stream's buffer with an explicit length, so comparisons cover exactly
// the bytes written and need no terminator.
std::string Write(const MXProjectData_Core_Raw_ParticleSystem& system)
{
    MXIOStream_MemoryDynamic stream;
    MXResourceImporter_ParticleSystem::WriteSource(system, stream);
    return std::string(reinterpret_cast<const char*>(stream.GetBuffer()),
                       static_cast<std::size_t>(stream.GetSize()));
}
} // namespace

TEST(ParticleSource, HandWrittenValuesReachTheirMembers)
{
    struct tCase
    {
        // Handed to SCOPED_TRACE, so a failure inside a shared lambda still names its row.
        const char* m_szName;
        std::string m_strDocument;
        std::function<void(const MXProjectData_Core_Raw_ParticleLayer&)> m_Check;
    };
    // The documents are raw string literals, so backslashes and quotes reach the parser as they
    // stand. Each row goes through a fresh import and sees a layer that no other row has touched.
    const tCase cases[] = {
        {"texture names are folded",
         Layer(R"(<group><texture filename="..\..\Textures\Spark.DDS"/></group>)"),
         [](auto& l) { EXPECT_EQ(l.m_strDiffuse, "textures\\spark.dds"); }},
        {"only the backslash step is dropped", Layer(R"(<group><texture filename="../x.dds"/></group>)"),
         [](auto& l) { EXPECT_EQ(l.m_strDiffuse, "../x.dds"); }},
        {"initial angles are ordered", Layer(R"(<particles><rotation initialangle="90,10"/></particles>)"),
         [](auto& l)
         {
             // The pair is sorted on reading: "90,10" gives x = 10 and y = 90, so x can be used as
             // the lower bound.
             EXPECT_EQ(l.m_vInitialAngle.x, 10.0f);
             EXPECT_EQ(l.m_vInitialAngle.y, 90.0f);
             // Angles alone do not switch rotation on; that takes the mode attribute.
             EXPECT_EQ(l.m_eRotationMode, PARTICLE_ROTATE_NONE);
         }},
        {"cone angles with and without the blank",
         Layer(R"(<defaultemitter><direction coneangle="10,45" conemode="yaw"/></defaultemitter>)"),
         [](auto& l)
         {
             // The first number is the inner angle and the second the outer one. This row has no
             // blank after the comma; the round-trip test below uses "5, 40".
             EXPECT_EQ(l.m_Emitter.m_fMinAngle, 10.0f);
             EXPECT_EQ(l.m_Emitter.m_fConeAngle, 45.0f);
             EXPECT_EQ(l.m_Emitter.m_eConeConstraint, PARTICLE_EMITTER_CONE_YAW);
         }},
        {"modulation colour bytes", Layer(R"(<group><lighting modcolor="255,128,0,255"/></group>)"),
         [](auto& l) {
             EXPECT_EQ(l.m_ModColor, (std::array<uint8_t, 4>{255, 128, 0, 255}));
         }},
        {"lighting without a colour", Layer(R"(<group><lighting/></group>)"),
         [](auto& l) {
             // The presence of the element matters: without modcolor the bytes become 1, whereas a
             // layer that never saw a lighting element is written with 255 in all four.
             EXPECT_EQ(l.m_ModColor, (std::array<uint8_t, 4>{1, 1, 1, 1}));
         }},
        {"keywords are case-sensitive", Layer(R"(<group topology="billboards"/>)"),
         [](auto& l) { EXPECT_EQ(l.m_eType, PARTICLE_TYPE_SCREENALIGNED); }},
        {"a known topology", Layer(R"(<group topology="RingWave"/>)"),
         [](auto& l) { EXPECT_EQ(l.m_eType, PARTICLE_TYPE_STRETCH_RINGWAVE); }},
        {"size without a curve drops the default curve",
         Layer(R"(<particles><size><start average="7"/></size></particles>)"),
         [](auto& l)
         {
             // A size element replaces the default curve even when it brings none of its own, so
             // the pointer ends up null.
             EXPECT_EQ(l.m_pSizeCurve, nullptr);
             EXPECT_EQ(l.m_StartSize.m_fAverage, 7.0f);
         }},
        {"no size element keeps the default curve", Layer(""),
         [](auto& l)
         {
             // The counterpart of the row above: the layer's own defaults survive when the element
             // is absent.
             EXPECT_NE(l.m_pSizeCurve, nullptr);
             EXPECT_EQ(l.m_strName, "NEW LAYER");
         }},
        {"a curve rotation without a curve", Layer(R"(<particles><rotation mode="curve"/></particles>)"),
         [](auto& l)
         {
             // Mode and curve are read independently, so curve mode can come with a null curve.
             // Code that looks the curve up has to test the pointer, not the mode.
             EXPECT_EQ(l.m_eRotationMode, PARTICLE_ROTATE_CURVE);
             EXPECT_EQ(l.m_pRotationCurve, nullptr);
         }},
        {"numpoints beyond the points given",
         Layer(R"(<particles><animation><curve numpoints="3"><point pos="0,1" t_in="0.5,0.5"/>)"
               R"(<point pos="1,2"/></curve></animation></particles>)"),
         [](auto& l)
         {
             // A failed ASSERT leaves just this lambda; the loop goes on with the next row.
             ASSERT_NE(l.m_pAnimCurve, nullptr);
             // numpoints decides the number of keys, not the point elements found: 3 keys for 2
             // points.
             ASSERT_EQ(l.m_pAnimCurve->m_avPoints.size(), 3u);
             EXPECT_EQ(l.m_pAnimCurve->m_avPoints[0].m_vTangentIn.x, 0.5f);
             EXPECT_EQ(l.m_pAnimCurve->m_avPoints[1].m_vPoint.y, 2.0f);
             // The key that no point element filled stays at zero.
             EXPECT_EQ(l.m_pAnimCurve->m_avPoints[2].m_vPoint.x, 0.0f);
         }},
        {"more points than numpoints are not written past the keys",
         Layer(R"(<particles><animation><curve numpoints="1"><point pos="0,1"/><point pos="1,2"/>)"
               R"(</curve></animation></particles>)"),
         [](auto& l) { EXPECT_EQ(l.m_pAnimCurve->m_avPoints.size(), 1u); }},
        {"description words set the flags",
         Layer(R"(<description name="sparks" description="an allowflip layer"/>)"),
         [](auto& l)
         {
             // Flags have no attributes of their own. They are found as words within the
             // description text, here "allowflip" between other words, while the name is read
             // separately.
             EXPECT_EQ(l.m_strName, "sparks");
             EXPECT_TRUE(l.m_bAllowFlippedUV);
             EXPECT_FALSE(l.m_bAllowColorShift);
         }},
        {"flags: Yes", Layer(R"(<defaultemitter><countlookup randomofs="Yes"/></defaultemitter>)"),
         [](auto& l) { EXPECT_TRUE(l.m_Emitter.m_bRandomizedStart); }},
        {"flags: on", Layer(R"(<defaultemitter><countlookup randomofs="on"/></defaultemitter>)"),
         [](auto& l) { EXPECT_FALSE(l.m_Emitter.m_bRandomizedStart); }},
        {"a range with only its average",
         Layer(R"(<defaultemitter><frequency average="12.5"/></defaultemitter>)"),
         [](auto& l)
         {
             EXPECT_EQ(l.m_Emitter.m_SpawnRate.m_fAverage, 12.5f);
             // A missing variation counts as zero, so the range collapses to its average.
             EXPECT_EQ(l.m_Emitter.m_SpawnRate.m_fVariance, 0.0f);
         }},
        {"integer pairs read octal", Layer(R"(<group><texture animationsubdiv="010,4"/></group>)"),
         [](auto& l)
         {
             // A leading zero selects base eight, so "010" is read as 8, while "4" is the same in
             // both bases.
             EXPECT_EQ(l.m_vAnimSubdivX, 8);
             EXPECT_EQ(l.m_vAnimSubdivY, 4);
         }},
        {"a single number sets only x", Layer(R"(<group><texture animationsubdiv="3"/></group>)"),
         [](auto& l)
         {
             EXPECT_EQ(l.m_vAnimSubdivX, 3);
             // The missing second number leaves y at its default of 1.
             EXPECT_EQ(l.m_vAnimSubdivY, 1);
         }},
        {"a second group is ignored", Layer(R"(<group localspace="1"/><group localspace="0"/>)"),
         [](auto& l) { EXPECT_TRUE(l.m_bLocalSpace); }},
        {"the shape's dimension follows its type",
         Layer(R"(<defaultemitter type="box" boxdim="1,2,3" radius="9"/>)"),
         [](auto& l)
         {
             // The type picks the attribute that fills the shared m_vSizeOrRadius. For a box that
             // is boxdim, and the radius of 9 must not overwrite x.
             EXPECT_EQ(l.m_Emitter.m_eType, PARTICLE_EMITTER_BOX);
             EXPECT_EQ(l.m_Emitter.m_vSizeOrRadius.x, 1.0f);
             EXPECT_EQ(l.m_Emitter.m_vSizeOrRadius.z, 3.0f);
         }},
    };
    for (const tCase& row : cases)
    {
        SCOPED_TRACE(row.m_szName);
        auto system = Import(row.m_strDocument);
        // This assertion sits in the test body, so a failed import ends the whole table.
        ASSERT_NE(system, nullptr);
        row.m_Check(OnlyLayer(system));
    }
}

TEST(ParticleSource, LayersAreReadInOrderAndOtherElementsAreIgnored)
{
    // The root may have any name, the declaration and comment before it are skipped, and so is the
    // unknown sibling ahead of the first layer.
    auto system = Import(R"(<?xml version="1.0"?><!-- c --><anything><other/>)"
                         R"(<particlelayer><description name="a"/></particlelayer>)"
                         R"(<particlelayer><description name="b"/></particlelayer></anything>)");
    ASSERT_NE(system, nullptr);
    ASSERT_EQ(system->m_pEffect->m_apLayers.size(), 2u);
    EXPECT_EQ(system->m_pEffect->m_apLayers[0]->m_strName, "a");
    EXPECT_EQ(system->m_pEffect->m_apLayers[1]->m_strName, "b");

    // A well-formed document without layers is no error: it gives a new, empty system instead of
    // falling back to the current one.
    auto empty = Import("<root><layer/></root>");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->m_pEffect->m_apLayers.empty());
}

TEST(ParticleSource, EmptyOrMalformedSourcesWarnAndKeepTheCurrentData)
{
    EnsureReflection();
    // A stack object is fine here because Import returns null when the importer hands it back, so
    // no unique_ptr ever deletes it.
    MXProjectData_Core_Raw_ParticleSystem current;
    // The sources are no bytes, blanks, a comment without a root, a mismatched end tag, missing
    // end tags and an attribute whose quote never closes.
    for (const char* text : {"", "  \n", "<!-- only a comment -->", "<root><particlelayer></root>",
                             "<root><particlelayer>", "<root attr=\"x></root>"})
    {
        SCOPED_TRACE(text);
        // A new log in each pass makes the count of 1 apply to a single document.
        MXTestLog log;
        void* result = nullptr;
        // The returned pointer is dropped. Had the importer built a new system, it would already
        // be freed below, where its address is just compared and never followed.
        Import(text, &current, &result);
        EXPECT_EQ(result, &current);
        EXPECT_EQ(log.Count("particle system keeps its current data"), 1);
    }
}

TEST(ParticleSource, OutOfRangeValuesAreRefusedAndHugeCurvesCapped)
{
    MXTestLog log;
    // The count of 4000000000 still fits an unsigned 32-bit number, so parsing alone does not stop
    // it; the cap has to apply before keys are allocated.
    auto system =
        Import(Layer(R"(<group><texture transparency="7"/></group>)"
                     R"(<particles><animation mode="3"><curve numpoints="4000000000"><point pos="1,1"/>)"
                     R"(</curve></animation></particles>)"));
    ASSERT_NE(system, nullptr);
    const auto& layer = OnlyLayer(system);
    // An enum number outside its range leaves the mode at none, and the rest of the layer is still
    // read.
    EXPECT_EQ(layer.m_eTransp, PARTICLE_TRANSPARENCY_NONE);
    EXPECT_EQ(layer.m_eAnimationMode, PARTICLE_ANIMATION_NONE);
    ASSERT_NE(layer.m_pAnimCurve, nullptr);
    // The curve is cut to exactly the cap, although a single point was given.
    EXPECT_EQ(layer.m_pAnimCurve->m_avPoints.size(), MXResourceImporter_ParticleSystem::kMaxCurveKeys);
    // One warning for transparency and one for the animation mode; the cut curve has a wording of
    // its own, counted separately.
    EXPECT_EQ(log.Count("out of range"), 2);
    EXPECT_EQ(log.Count("is cut to"), 1);

    // A neighbouring value inside the range must still get through, or refusing everything would
    // pass the checks above.
    auto inRange = Import(Layer(R"(<group><texture transparency="3"/></group>)"));
    EXPECT_EQ(OnlyLayer(inRange).m_eTransp, PARTICLE_TRANSPARENCY_ADDITIVE);
}

// Values that are no finite number keep the member as it was, each with a warning naming the attribute;
// a layer past the limit is left out with one warning.
TEST(ParticleSource, NonFiniteValuesAreRefusedByNameAndLayersAreLimited)
{
    // An untouched layer supplies the expected values, so the rows need no copied constants and
    // follow the defaults if those change.
    const MXProjectData_Core_Raw_ParticleLayer defaults;
    // The bad numbers are spelled in several ways: nan in both letter cases, inf with and without
    // a sign, and 1e999, which looks like a plain number but overflows even a double.
    const struct
    {
        const char* m_szSource;
        // A fragment the warning has to contain. Some rows spell out the element and the refused
        // text too, which pins the wording.
        const char* m_szAttribute;
        // The localpos row puts NAN last and still wants x at its default, so the finite 1 in
        // front of it must not be taken over. The gravity row asks z just to be finite.
        std::function<bool(const MXProjectData_Core_Raw_ParticleLayer&)> m_fnKept;
    } cases[] = {
        {R"(<particles><physics gravity="0,nan,-9.8"/></particles>)",
         "\"gravity\" of <physics> is \"0,nan,-9.8\"",
         [&](const auto& l)
         { return l.m_vGravity.y == defaults.m_vGravity.y && std::isfinite(l.m_vGravity.z); }},
        {R"(<defaultemitter><direction coneangle="0, inf"/></defaultemitter>)", "\"coneangle\"",
         [&](const auto& l) { return l.m_Emitter.m_fConeAngle == defaults.m_Emitter.m_fConeAngle; }},
        {R"(<group localori="-inf,0,0"/>)", "\"localori\"",
         [&](const auto& l) { return l.m_vLocalOri.x == defaults.m_vLocalOri.x; }},
        {R"(<group localpos="1,2,NAN"/>)", "\"localpos\"",
         [&](const auto& l) { return l.m_vLocalPos.x == defaults.m_vLocalPos.x; }},
        {R"(<group tcurvetime="nan"/>)", "\"tcurvetime\" of <group> is \"nan\"",
         [&](const auto& l) { return l.m_fTransformationCurveTime == defaults.m_fTransformationCurveTime; }},
        {R"(<particles><physics emitterspeed="1e999"/></particles>)", "\"emitterspeed\"",
         [&](const auto& l) { return l.m_fApplyEmitterSpeed == defaults.m_fApplyEmitterSpeed; }},
        {R"(<group><lifetime average="inf" variation="1"/></group>)", "\"average\" of <lifetime>",
         [&](const auto& l) { return l.m_GroupLifeTime.m_fAverage == defaults.m_GroupLifeTime.m_fAverage; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szSource);
        MXTestLog log;
        auto system = Import(Layer(c.m_szSource));
        ASSERT_NE(system, nullptr);
        EXPECT_TRUE(c.m_fnKept(OnlyLayer(system)));
        // Both counts are 1, so a bad attribute is reported once, even if it holds several
        // numbers.
        EXPECT_EQ(log.Count(std::string(c.m_szAttribute)), 1);
        EXPECT_EQ(log.Count("not a finite number"), 1);
    }

    // A log of its own for the layer limit, apart from those of the loop.
    MXTestLog log;
    std::string many = "<root>";
    // With the limit of 64 named in the warning, 1936 of these 2000 layers are dropped, and that
    // must still give a single warning.
    for (uint32_t i = 0; i < 2000; ++i)
        many += "<particlelayer/>";
    auto limited = Import(many + "</root>");
    ASSERT_NE(limited, nullptr);
    // The layers up to the limit stay; the document as a whole is not refused.
    EXPECT_EQ(limited->m_pEffect->m_apLayers.size(), MXResourceImporter_ParticleSystem::kMaxLayers);
    EXPECT_EQ(log.Count("has more than 64 layers"), 1);
}

TEST(ParticleSource, WritingThenReadingKeepsEveryCarriedMember)
{
    auto source = Import(Layer(
        R"(<description name="a &quot;quoted&quot; &lt;name&gt; &amp; more" description="allowcolorshift"/>)"
        R"(<defaultemitter type="plane" planedim="4.5,6"><frequency average="30" variation="0.25"/>)"
        R"(<countlookup time="2" randomofs="true"><curve numpoints="2"><point pos="0,0.5"/><point pos="1,1" t_in="-0.1,0"/></curve></countlookup>)"
        R"(<direction coneangle="5, 40" conemode="pitch"/></defaultemitter>)"
        R"(<group topology="StretchVelocity" localspace="yes" localpos="1,2,3" tcurvetime="0.3333333">)"
        R"(<delay average="0.5"/><texture filename="Smoke.dds" transparency="2" animationsubdiv="4,2" usedframes="8" center="0.25,0.75"/>)"
        R"(<lighting modcolor="255,128,0,255"/><Shader effect="fx" paramstring="a=1"/>)"
        R"(<visibility boundingbox="-1,-2,-3,4,5,6" depthofs="2" fadeStart="100" fadeEnd="200"/></group>)"
        R"(<particles><lifetime average="1.5" variation="0.1"/><color><colorcurve>)"
        R"(<curve_red numpoints="2"><point pos="0,1"/><point pos="1,0"/></curve_red></colorcurve></color>)"
        R"(<distortion enabled="true" planealigned="true"><fixlength average="3"/><sizemode enabled="1" sizemultiplier="1,2,3"/></distortion>)"
        R"(<normal enabled="true" dir="0,0,1"/><size><start average="4"/><growth average="2"/></size>)"
        R"(<animation mode="1" startrandomframe="true"><animtime average="0.7"/></animation><speed average="250"/>)"
        R"(<rotation mode="curve" initialangle="10,90" rotationspeed="-5,5" curveduration="2" randomcurveofs="1">)"
        R"(<curve numpoints="1"><point pos="0.5,0.25" t_out="0.1,0.2"/></curve></rotation>)"
        R"(<physics gravity="0,0,-400" gravityinertia="true" friction="0.5" emitterspeed="0.25"><inertia average="2"/></physics>)"
        R"(<ondestroy repeat="true"/></particles>)"));
    ASSERT_NE(source, nullptr);
    const std::string written = Write(*source);
    auto again = Import(written);
    ASSERT_NE(again, nullptr);
    // Equal text shows that whatever the writer puts out is read back unchanged. It cannot show a
    // member the writer leaves out, which is what the member checks below are for.
    EXPECT_EQ(Write(*again), written);

    // The first is the layer as read by hand-written source, the second the one that also passed
    // through the written text.
    const auto& a = OnlyLayer(source);
    const auto& b = OnlyLayer(again);
    // Quotes, angle brackets and the ampersand must be escaped on writing, or the second import
    // would fail or cut the name.
    EXPECT_EQ(b.m_strName, "a \"quoted\" <name> & more");
    EXPECT_TRUE(b.m_bAllowColorShift);
    EXPECT_EQ(b.m_Emitter.m_eType, PARTICLE_EMITTER_PLANE);
    EXPECT_EQ(b.m_Emitter.m_vSizeOrRadius.y, 6.0f);
    ASSERT_NE(b.m_Emitter.m_pCountCurve, nullptr);
    // Six decimals are enough here: -0.100000 parses to the same float as -0.1f, so an exact
    // comparison holds.
    EXPECT_EQ(b.m_Emitter.m_pCountCurve->m_avPoints[1].m_vTangentIn.x, -0.1f);
    EXPECT_EQ(b.m_Emitter.m_fMinAngle, 5.0f);
    EXPECT_EQ(b.m_Emitter.m_eConeConstraint, PARTICLE_EMITTER_CONE_PITCH);
    EXPECT_EQ(b.m_eType, PARTICLE_TYPE_STRETCH_VELOCITY);
    // This value does lose digits: 0.3333333 is written as 0.333333, a difference of about 3e-7,
    // hence the tolerance.
    EXPECT_NEAR(b.m_fTransformationCurveTime, a.m_fTransformationCurveTime, 1e-6f);
    EXPECT_EQ(b.m_strDiffuse, "smoke.dds");
    EXPECT_EQ(b.m_eTransp, PARTICLE_TRANSPARENCY_ALPHA);
    EXPECT_EQ(b.m_ModColor, (std::array<uint8_t, 4>{255, 128, 0, 255}));
    EXPECT_EQ(b.m_strParameter, "a=1");
    // The six numbers are the minimum corner followed by the maximum corner, so the third is min z
    // and the fourth max x.
    EXPECT_EQ(b.m_vBoundingBoxMin.z, -3.0f);
    EXPECT_EQ(b.m_vBoundingBoxMax.x, 4.0f);
    EXPECT_EQ(b.m_pColorCurve->m_pCurve[0].m_avPoints.size(), 2u);
    // Giving one channel's curve leaves the others without points instead of with default ones.
    EXPECT_EQ(b.m_pColorCurve->m_pCurve[1].m_avPoints.size(), 0u);
    // The mode is no attribute but follows from the distortion elements. Both a fixed length and
    // the size mode are given, and the size mode wins.
    EXPECT_EQ(b.m_iDistortionMode, 3);
    // The size and animation elements carry no curve, and that absence has to survive the writing
    // as well.
    EXPECT_EQ(b.m_pSizeCurve, nullptr);
    EXPECT_EQ(b.m_pAnimCurve, nullptr);
    EXPECT_EQ(b.m_eAnimationMode, PARTICLE_ANIMATION_WRAP);
    ASSERT_NE(b.m_pRotationCurve, nullptr);
    EXPECT_EQ(b.m_pRotationCurve->m_avPoints[0].m_vTangentOut.y, 0.2f);
    EXPECT_EQ(b.m_vRotationSpeed.x, -5.0f);
    EXPECT_EQ(b.m_vGravity.z, -400.0f);
    EXPECT_EQ(b.m_fApplyEmitterSpeed, 0.25f);
    EXPECT_TRUE(b.m_bRepeat);
}

TEST(ParticleSource, TheWrittenFormHasItsFixedShape)
{
    EnsureReflection();
    MXProjectData_Core_Raw_ParticleSystem empty;
    // The line feed comes before the carriage return; the exact bytes are part of the expected
    // form.
    EXPECT_EQ(Write(empty), "<root/>\n\r");

    MXProjectData_Core_Raw_ParticleSystem system;
    auto* layer = new MXProjectData_Core_Raw_ParticleLayer;
    layer->m_Emitter.m_eType = PARTICLE_EMITTER_SPHERE;
    // For a sphere just x counts, and it is written as the radius.
    layer->m_Emitter.m_vSizeOrRadius.x = 2.5f;
    layer->m_eRotationMode = PARTICLE_ROTATE_FIXEDSPEED;
    system.m_pEffect->m_apLayers.push_back(layer);
    const std::string text = Write(system);
    // rfind with start position 0 can match only at the very beginning, so this tests a prefix and
    // with it the order of elements and attributes.
    EXPECT_EQ(text.rfind("<root>\n<particlelayer>\n<description name=\"NEW LAYER\" description=\"\"/>\n"
                         "<defaultemitter radius=\"2.500000\" type=\"sphere\">\n",
                         0),
              0u)
        << text;
    // The fixed-speed mode has the keyword "constspeed" in the source, which differs from the
    // enum's name.
    EXPECT_NE(text.find("<rotation mode=\"constspeed\" initialangle=\"0.000000,0.000000\""),
              std::string::npos);
    // The library is written although this layer never set one.
    EXPECT_NE(text.find("<Shader library=\"shaders\\MXParticles.ShaderLib\""), std::string::npos);
    EXPECT_NE(text.find("<lighting modcolor=\"255,255,255,255\"/>\n"), std::string::npos);
}

TEST(ParticleSource, ConvertToSourceWritesTheResourcesRawDataAndWarnsWhenItCannot)
{
    EnsureReflection();
    tScratchFolder folder;
    MXResource resource;
    resource.SetDescriptor(MXResourceDescriptor_Core_ParticleSystem::GetInstance());
    MXResourceImporter_ParticleSystem importer;
    // The path has no extension; the importer adds ".xml" itself, as the check on the next line
    // expects.
    importer.ConvertToSource(&resource, (folder / "none").c_str()); // no raw data: nothing written
    EXPECT_FALSE(std::ifstream(folder / "none.xml").good());

    auto system = Import(Layer(R"(<description name="written"/>)"));
    // release() gives the system up to the resource; otherwise the unique_ptr would delete it at
    // the end of the test while the resource still refers to it.
    resource.BindRawData(system.release(), nullptr, true);
    importer.ConvertToSource(&resource, (folder / "out").c_str());
    // Binary mode keeps the line ends as they were written.
    std::ifstream file(folder / "out.xml", std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    EXPECT_NE(bytes.str().find("name=\"written\""), std::string::npos);

    MXTestLog log;
    // The folders on this path do not exist and are not created, so opening the file fails and a
    // warning is the only outcome.
    importer.ConvertToSource(&resource, (folder / "missing/folder/out").c_str());
    EXPECT_EQ(log.Count("cannot be written"), 1);
}
