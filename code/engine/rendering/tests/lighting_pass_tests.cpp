// The lighting passes' own arithmetic and choices (constants, colours, cones, regions, quality levels, box
// placement) and what the visibility pass hands them: light entries of visible light shapes and the
// preset and gradient pins. The objects the code library provides stand in as small fakes here; drawing
// itself is read back by the integration test on the sample world.
#include "Geometry/MXTransformSpace.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ProjectData/MXProjectData_Core_RenderConfig.h"
#include "RenderTestSupport.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Geometry.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Lighting.h"
#include "Rendering/MXLightExclusion.h"
#include "Rendering/MXLightingSources.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXProjectData_Core_RenderPipeline.h"
#include "Rendering/MXProjectData_Core_Shader.h"
#include "Rendering/MXRenderCamera.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Reflected-type stand-ins: the fakes tell their objects apart by these addresses alone.
MXReflectedDataType* Tag(int index)
{
    // The array only supplies three distinct addresses that stay fixed for the whole run; the
    // result must never be dereferenced as a type. The index must be 0, 1 or 2, which the fakes
    // below take as preset, gradient and light shape.
    static int s_aiTags[3];
    return reinterpret_cast<MXReflectedDataType*>(&s_aiTags[index]);
}

// Each method answers for its one tag and returns null for the others, so a test picks what an
// object counts as just by the type stored beside it. The casts start from void*, so the stored
// address must be that of the parameter struct itself.
struct tFakeSources final : MXLightingSources
{
    const MXLightingPresetParams* AsPreset(void* object, const MXReflectedDataType* type) const override
    {
        return type == Tag(0) ? static_cast<MXLightingPresetParams*>(object) : nullptr;
    }
    const MXLayeredGradientParams* AsGradient(void* object, const MXReflectedDataType* type) const override
    {
        return type == Tag(1) ? static_cast<MXLayeredGradientParams*>(object) : nullptr;
    }
    const MXLightShapeParams* AsLightShape(void* object, const MXReflectedDataType* type) const override
    {
        return type == Tag(2) ? static_cast<MXLightShapeParams*>(object) : nullptr;
    }
};

class LightingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        render_test::Reflection();
        MXLightingSources::Install(&m_Sources);
    }
    // The installed pointer refers to a member of the fixture, which is destroyed right after
    // this, so it has to be cleared here or it would outlive its object.
    void TearDown() override { MXLightingSources::Install(nullptr); }

    tFakeSources m_Sources;
};

// A config set "name" whose active config says quality = value.
struct tQualitySet
{
    // The set is not passed or registered anywhere by the tests: being alive under its name is
    // enough for the handlers to find it. Its lifetime is therefore the time during which the
    // quality applies.
    tQualitySet(const char* name, uint32_t value)
    {
        m_Set.m_strName = name;
        auto* config = new MXProjectData_Core_RenderConfig;
        auto* action = new MXProjectData_Core_RenderConfig_Action;
        action->m_strName = "quality";
        action->m_ulValue = value;
        config->m_apActions.push_back(action);
        m_Set.m_apConfigs.push_back(config);
        m_Set.m_pActiveConfig = config;
    }
    MXProjectData_Core_RenderConfigSet m_Set;
};

// The tolerance of 0.0001 is absolute and lets expected values be written with five decimals, such
// as 0.70711 for the cosine of 45 degrees.
void ExpectVector(const MXVector4& v, float x, float y, float z, float w)
{
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
    EXPECT_NEAR(v.z, z, 1e-4f);
    EXPECT_NEAR(v.w, w, 1e-4f);
}
} // namespace

TEST_F(LightingTest, TheConstantsComeFromThePresetOrTheDefaults)
{
    // No preset is a valid input and gives fixed defaults. The frame colour tells the two paths
    // apart as well: grey 0.5 here, but white from the untouched colour of the preset further
    // down.
    const auto defaults = MXRenderNodeHandler_BindLightingConstants::MakeConstants(nullptr);
    EXPECT_EQ(defaults.m_fFogStart, 100.0f);
    EXPECT_EQ(defaults.m_fFogEnd, 5000.0f);
    EXPECT_EQ(defaults.m_fFadingStart, 100.0f);
    EXPECT_EQ(defaults.m_fFadingEnd, 5000.0f);
    ExpectVector(defaults.m_vFrameColor, 0.5f, 0.5f, 0.5f, 1.0f);

    MXLightingPresetParams preset;
    preset.m_fFogStart = 200.0f;
    preset.m_fFogEnd = 900.0f;
    preset.m_fAmbientFadingRangeStart = 10.0f;
    preset.m_fAmbientFadingRangeEnd = 20.0f;
    tPinActorCode pin;
    // A pin is an untyped pointer plus its type, and both must be set: the installed sources
    // decide from the type whether the pointer may be read as a preset.
    pin.m_pActorCode = &preset;
    pin.m_pActorCodeType = Tag(0);
    MXRenderNodeHandler_BindLightingConstants_Input input;
    input.m_pLightPreset = &pin;
    MXRenderNodeHandler_BindLightingConstants handler;
    handler.Setup(&input, nullptr, nullptr, nullptr, nullptr);
    const auto fromPreset =
        MXRenderNodeHandler_BindLightingConstants::MakeConstants(MXLightingPins::Preset(&pin));
    EXPECT_EQ(fromPreset.m_fFogStart, 200.0f);
    EXPECT_EQ(fromPreset.m_fFogEnd, 900.0f);
    EXPECT_EQ(fromPreset.m_fFadingStart, 10.0f);
    EXPECT_EQ(fromPreset.m_fFadingEnd, 20.0f);
    ExpectVector(fromPreset.m_vFrameColor, 1.0f, 1.0f, 1.0f, 1.0f);
    // Another object on the pin is no preset.
    pin.m_pActorCodeType = Tag(1);
    // The pointer is still that of a real preset; only the tag has changed. The null result shows
    // that the type decides and that a pin of another type is never read as a preset.
    EXPECT_EQ(MXLightingPins::Preset(&pin), nullptr);
}

TEST_F(LightingTest, TheMainLightIsThePresetsXAxisAndScaledColour)
{
    MXVector4 direction;
    MXVector4 color;
    // Both the preset and the transform may be null. The default direction has length 1.73, so
    // callers cannot count on a unit vector here either.
    MXRenderNodeHandler_LPP_DirectionalLight::MakeLight(nullptr, nullptr, direction, color);
    ExpectVector(direction, 1.0f, 1.0f, -1.0f, 0.0f);
    ExpectVector(color, 1.0f, 1.0f, 1.0f, 1.0f);

    MXLightingPresetParams preset;
    preset.m_colMainLightCol = {255, 128, 0, 255};
    preset.m_fLightMult = 2.0f;
    MXMatrix4x4 transform;
    // Row 0 of the matrix is the x axis, and it must come through as it is, with w at 0.
    // Normalising would turn (0, 2, -3) into about (0, 0.555, -0.832) and fail the check.
    transform[0][0] = 0.0f;
    transform[0][1] = 2.0f; // not normalised
    transform[0][2] = -3.0f;
    MXRenderNodeHandler_LPP_DirectionalLight::MakeLight(&preset, &transform, direction, color);
    ExpectVector(direction, 0.0f, 2.0f, -3.0f, 0.0f);
    // Each byte is divided by 255 and multiplied by the light multiplier, alpha included: 128 /
    // 255 * 2 = 1.00392, and 255 / 255 * 2 = 2. Results above 1 are not clamped.
    ExpectVector(color, 2.0f, 1.00392f, 0.0f, 2.0f);
}

TEST_F(LightingTest, QualityLevelsSelectTheirShaders)
{
    // These passes stay empty, since the test compares nothing but their addresses to see which
    // one was chosen.
    MXCompiledShaderPass_Ref high;
    MXCompiledShaderPass_Ref medium;
    MXCompiledShaderPass_Ref low;
    MXRenderNodeHandler_LPP_DirectionalLight_Input directionalInput;
    directionalInput.m_pShader = &high;
    directionalInput.m_pLowQualityShader = &low;
    MXRenderNodeHandler_LPP_DirectionalLight directional;
    directional.Setup(&directionalInput, nullptr, nullptr, nullptr, nullptr);
    MXRenderNodeHandler_LPP_Ambient_Input ambientInput;
    ambientInput.m_pShader = &high;
    ambientInput.m_pMediumQShader = &medium;
    ambientInput.m_pLowQShader = &low;
    MXRenderNodeHandler_LPP_Ambient ambient;
    ambient.Setup(&ambientInput, nullptr, nullptr, nullptr, nullptr);

    // Without the config sets: high for both.
    EXPECT_EQ(directional.SelectShader(), &high);
    EXPECT_EQ(ambient.SelectShader(), &high);
    struct tCase
    {
        uint32_t m_ulQuality;
        MXCompiledShaderPass_Ref* m_pDirectional;
        MXCompiledShaderPass_Ref* m_pAmbient;
    };
    // The directional light has two shaders, so only level 0 leaves the high one, while the
    // ambient pass has three. Level 7 stands for values beyond the known range, which must fall
    // back to high in both.
    for (const tCase& c :
         {tCase{0, &low, &low}, tCase{1, &high, &medium}, tCase{2, &high, &high}, tCase{7, &high, &high}})
    {
        SCOPED_TRACE(c.m_ulQuality);
        // Both sets live for one turn of the loop, so no set with an earlier level is still around
        // when the next level is looked up.
        tQualitySet dl("DLQuality", c.m_ulQuality);
        tQualitySet al("ALQuality", c.m_ulQuality);
        EXPECT_EQ(directional.SelectShader(), c.m_pDirectional);
        EXPECT_EQ(ambient.SelectShader(), c.m_pAmbient);
    }
    // An active config without a "quality" action counts as missing.
    tQualitySet other("DLQuality", 0);
    // The value is 0, which would select the low shader if the action were found. Getting the high
    // one shows that the name is matched with its case and that a failed lookup does not count as
    // level 0.
    other.m_Set.m_pActiveConfig->m_apActions[0]->m_strName = "Quality";
    EXPECT_EQ(directional.SelectShader(), &high);
}

TEST_F(LightingTest, LightRegistersCarryConeColourAndViewSpacePlacement)
{
    // The first component is the cosine of half the angle, the second is 1 / (1 - cosine). For 90
    // degrees that is 0.70711 and 1 / 0.29289 = 3.41421; for 120 degrees it is 0.5 and 1 / 0.5 =
    // 2.
    ExpectVector(MXRenderNodeHandler_Draw_LightShape_EditorPawns::SpotCone(90.0f), 0.70711f, 3.41421f, 0.0f,
                 0.0f);
    // A cosine of exactly 0 (a float angle of 180 degrees never gives one) is replaced by 0.001.
    ExpectVector(MXRenderNodeHandler_Draw_LightShape_EditorPawns::SpotCone(120.0f), 0.5f, 2.0f, 0.0f, 0.0f);

    MXVisibleLightEntry negative;
    // The multiplier counts by its size, so -2 with red and alpha at 255 gives +2 in both
    // channels. The sign is dropped in this step only: the visibility pass keeps it in the light
    // entry.
    negative.m_fLightMultiplier = -2.0f;
    negative.m_aucColor[0] = 255;
    negative.m_aucColor[3] = 255;
    ExpectVector(MXRenderNodeHandler_Draw_LightShape_EditorPawns::LightColor(negative), 2.0f, 0.0f, 0.0f,
                 2.0f);
    MXVisibleLightEntry dark;
    // Red alone is not enough: with the other fields left at their defaults the whole colour comes
    // out as zero.
    dark.m_aucColor[0] = 255;
    ExpectVector(MXRenderNodeHandler_Draw_LightShape_EditorPawns::LightColor(dark), 0.0f, 0.0f, 0.0f, 0.0f);

    // A light at (10, 20, 30) pointing along world y, seen by a view that moves everything by (1, 2, 3).
    MXVisibleLightEntry light;
    light.m_fRadius = 250.0f;
    light.m_fProjectionAngle = 90.0f;
    // Rows 0 and 1 together are a quarter turn about z: the light's own x axis, along which it
    // points, becomes world y.
    light.m_mWorld[0][0] = 0.0f;
    light.m_mWorld[0][1] = 1.0f;
    light.m_mWorld[1][0] = -1.0f;
    light.m_mWorld[1][1] = 0.0f;
    light.m_mWorld.SetTranslation({10.0f, 20.0f, 30.0f});
    MXMatrix4x4 view;
    view.SetTranslation({1.0f, 2.0f, 3.0f});
    // The registers are written through a plain pointer, so the array must have the full
    // kRegisters entries. The test looks at 0, 10 and 11 only.
    MXVector4 registers[MXRenderNodeHandler_Draw_LightShape_EditorPawns::kRegisters];
    MXRenderNodeHandler_Draw_LightShape_EditorPawns::MakeLightRegisters(light, view, registers);
    // The position is the world translation moved by the view, 10 + 1, 20 + 2 and 30 + 3, with the
    // radius in w. Register 10 repeats SpotCone for the same 90 degrees.
    ExpectVector(registers[0], 11.0f, 22.0f, 33.0f, 250.0f);
    ExpectVector(registers[10], 0.70711f, 3.41421f, 0.0f, 0.0f);
    ExpectVector(registers[11], 0.0f, 1.0f, 0.0f, 0.0f); // a direction: no translation
}

TEST_F(LightingTest, TheAmbientPassTakesGradientsFromPresetRegionOrNothing)
{
    // The third component is the inverse of the region's length, 1 / (300 - 100) = 0.005.
    ExpectVector(MXRenderNodeHandler_LPP_Ambient::RegionConstants(100.0f, 300.0f), 100.0f, 300.0f, 0.005f,
                 0.0f);
    const float largest = MXRenderNodeHandler_LPP_Ambient::kLargest;
    // This is the range the handler reports when no region is given. Its inverse length has to be
    // exactly 0, not merely small, hence the comparison without a tolerance.
    EXPECT_EQ(MXRenderNodeHandler_LPP_Ambient::RegionConstants(-largest, largest).z, 0.0f);

    MXProjectData_Core_Raw_Texture ambientTexture;
    MXProjectData_Core_Raw_Texture fogTexture;
    MXProjectData_Core_Raw_Texture regionAmbient;
    MXLightingPresetParams preset;
    preset.m_pAmbientGradient = &ambientTexture;
    MXLayeredGradientParams region;
    region.m_pAmbientGradient = &regionAmbient;
    // The region and the preset share one fog texture, so only the ambient pointer shows which of
    // the two supplied the pair.
    region.m_pFogGradient = &fogTexture;
    region.m_fRegionStart = 100.0f;
    region.m_fRegionEnd = 300.0f;
    tPinActorCode presetPin{&preset, Tag(0), nullptr};
    tPinActorCode regionPin{&region, Tag(1), nullptr};
    MXRenderNodeHandler_LPP_Ambient_Input input;
    input.m_pLightPreset = &presetPin;
    input.m_pGradientRegion = &regionPin;
    MXRenderNodeHandler_LPP_Ambient handler;
    handler.Setup(&input, nullptr, nullptr, nullptr, nullptr);

    // A preset without its fog gradient: nothing this frame, the region's pair included.
    handler.OnTask_Update(nullptr);
    // The preset is checked before the region is considered. One missing gradient empties both
    // results, so a half-filled pair never reaches the caller.
    EXPECT_EQ(handler.GetAmbientGradient(), nullptr);
    EXPECT_EQ(handler.GetFogGradient(), nullptr);

    preset.m_pFogGradient = &fogTexture;
    handler.OnTask_Update(nullptr);
    // With the preset complete, the region's pair and its range replace the preset's.
    EXPECT_EQ(handler.GetAmbientGradient(), &regionAmbient);
    EXPECT_EQ(handler.GetFogGradient(), &fogTexture);
    EXPECT_EQ(handler.GetRegionStart(), 100.0f);
    EXPECT_EQ(handler.GetRegionEnd(), 300.0f);

    // The handler keeps the pointer to the input given at Setup and reads the pins again on each
    // update, so changing the input is enough and the input must outlive the handler's updates.
    // Without a region the gradients come from the preset and the range opens to its widest.
    input.m_pGradientRegion = nullptr;
    handler.OnTask_Update(nullptr);
    EXPECT_EQ(handler.GetAmbientGradient(), &ambientTexture);
    EXPECT_EQ(handler.GetRegionStart(), -largest);
    EXPECT_EQ(handler.GetRegionEnd(), largest);

    // No preset and no global gradients (none is loaded here): nothing.
    input.m_pLightPreset = nullptr;
    handler.OnTask_Update(nullptr);
    EXPECT_EQ(handler.GetAmbientGradient(), nullptr);
    EXPECT_EQ(handler.GetFogGradient(), nullptr);
}

TEST_F(LightingTest, AnExclusionBoxPlacesTheQuadOnItsLowerFace)
{
    // The matrix scales by the box size (10, 4, 2) and moves to its centre (5, 2, 1). The first
    // corner (-0.5, -0.5, 0.5) thus becomes (-5 + 5, -2 + 2, 1 + 1) = (0, 0, 2). All corners have
    // y at -0.5, which lands on the box's smallest y.
    const MXMatrix4x4 m = MXRenderNodeHandler_LPP_LightExclusionVolumes::BoxMatrix(
        MXAABB({0.0f, 0.0f, 0.0f}, {10.0f, 4.0f, 2.0f}));
    const MXVector3 corners[4] = {
        {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}};
    const MXVector3 expected[4] = {
        {0.0f, 0.0f, 2.0f}, {10.0f, 0.0f, 2.0f}, {10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m.TransformPoint(corners[i]), expected[i]) << "corner " << i;
    // A degenerate box scales the quad to nothing.
    const MXMatrix4x4 flat = MXRenderNodeHandler_LPP_LightExclusionVolumes::BoxMatrix(
        MXAABB({3.0f, 3.0f, 3.0f}, {3.0f, 3.0f, 3.0f}));
    EXPECT_EQ(flat.TransformPoint(corners[0]), flat.TransformPoint(corners[2]));

    MXRenderNodeHandler_LPP_LightExclusionVolumes_Input input;
    MXRenderNodeHandler_LPP_LightExclusionVolumes handler;
    handler.Setup(&input, nullptr, nullptr, nullptr, nullptr);
    handler.OnTask_Update(nullptr);
    EXPECT_TRUE(handler.GetVolumes().empty()) << "no service, no boxes";
    {
        // Constructing the manager is all it takes for the handler to find it, and the inner block
        // ends its life before the last update below.
        MXLightExclusionManager manager;
        manager.AddVolume(MXAABB({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}));
        const uint32_t second = manager.AddVolume(MXAABB({5.0f, 5.0f, 5.0f}, {6.0f, 6.0f, 6.0f}));
        handler.OnTask_Update(nullptr);
        EXPECT_EQ(handler.GetVolumes().size(), 2u);
        // AddVolume returns the handle that RemoveVolume expects. The removal shows in the
        // handler's list only after the next update, and the first box must be the one left.
        manager.RemoveVolume(second);
        handler.OnTask_Update(nullptr);
        ASSERT_EQ(handler.GetVolumes().size(), 1u);
        EXPECT_EQ(handler.GetVolumes()[0].m_vMax, MXVector3(1.0f, 1.0f, 1.0f));
    }
    // With the manager gone, an update has to empty the list instead of keeping the boxes of the
    // previous one.
    handler.OnTask_Update(nullptr);
    EXPECT_TRUE(handler.GetVolumes().empty());
}

namespace
{
// A pawn owned by a light shape at the position.
std::unique_ptr<MXProjectData_Core_Raw_EditorPawn>
LightPawn(MXLightShapeParams& light, const MXVector3& position, const uint64_t* regions)
{
    // The pawn stores plain pointers to the light and to the region mask, so both must stay alive
    // for as long as the returned pawn is used.
    auto pawn = std::make_unique<MXProjectData_Core_Raw_EditorPawn>();
    pawn->m_pOwner = &light;
    pawn->m_pOwnerType = Tag(2);
    pawn->m_pTransform = new MXProjectData_Core_Raw_MXObjectTransform;
    pawn->m_pTransform->m_LocalTransform->m_vPosition = position;
    // The position was written to the local transform only. This call carries it into the world
    // transform, from which the light entry's matrix is checked later.
    pawn->m_pTransform->UpdateTransforms();
    pawn->m_ulViewMask = 0xFFFFFFFFu;
    pawn->m_ulEditorPawn = 0;
    pawn->m_puqUpdateRegionMask = regions;
    return pawn;
}
} // namespace

TEST_F(LightingTest, LightShapesAreCulledByTheirSphereAndBecomeLightEntries)
{
    // The view looks along positive z with its near plane at 1. With a radius of 200, the light at
    // -150 reaches up to z = 50 and counts as visible, while the one at -300 ends at -100 and does
    // not.
    MXRenderCameraImpl camera;
    camera.SetProjection(90.0f, 90.0f, 1.0f);
    camera.SetNearFar(1.0f, 5000.0f);
    MXLightShapeParams light;
    light.m_fRadius = 200.0f;
    light.m_fLightMultiplier = -1.5f;
    light.m_color = {10, 20, 30, 40};
    light.m_eLightType = LIGHT_TYPE_SPOT;
    light.m_fProjectionAngle = 45.0f;
    const uint64_t regions = 1;
    auto seen = LightPawn(light, {0.0f, 0.0f, 100.0f}, &regions);
    auto grazing =
        LightPawn(light, {0.0f, 0.0f, -150.0f}, &regions); // behind, sphere reaches past the near plane
    auto behind = LightPawn(light, {0.0f, 0.0f, -300.0f}, &regions);
    // This list only borrows the pawns; the unique pointers above keep owning them and must
    // outlast both handler calls.
    const std::vector<MXProjectData_Core_Raw_EditorPawn*> pawns = {seen.get(), grazing.get(), behind.get()};

    MXProjectData_Core_Raw_RenderPass lights;
    lights.m_bLightPrimitivesToVisible = true;
    MXProjectData_Core_Raw_RenderPass meshes;
    MXCompiledShaderPass_Ref shader;
    meshes.m_pShader = &shader;
    MXRenderNodeHandler_CalculateVisiblePawns handler;
    handler.SetTargetRenderPasses({&lights, &meshes});
    // The checks leave their result in each pawn's visibility bits, and Distribute then turns
    // those bits into entries, so the order of the two calls matters. The two low bits are
    // expected to be set or cleared together.
    handler.RunFrustumChecks(camera.GetFrustum(), 0, pawns);
    EXPECT_EQ(seen->m_ulVisibility & 3u, 3u);
    EXPECT_EQ(grazing->m_ulVisibility & 3u, 3u);
    EXPECT_EQ(behind->m_ulVisibility & 3u, 0u) << "never the shadow bit alone";
    handler.Distribute(0);

    // The entries are read from the next slot, which Distribute has just filled. They keep the
    // order of the pawn list, so entry 0 is the light at z = 100.
    const std::vector<MXVisibleLightEntry>& entries = lights.GetNextSlot().m_aLightEntries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].m_mWorld.GetTranslation(), MXVector3(0.0f, 0.0f, 100.0f));
    EXPECT_EQ(entries[0].m_fRadius, 200.0f);
    EXPECT_EQ(entries[0].m_fLightMultiplier, -1.5f);
    EXPECT_EQ(entries[0].m_eLightType, LIGHT_TYPE_SPOT);
    EXPECT_EQ(entries[0].m_fProjectionAngle, 45.0f);
    EXPECT_EQ(entries[0].m_aucColor[2], 30);
    EXPECT_TRUE(meshes.GetNextSlot().m_aLightEntries.empty()) << "only passes that take lights";
    EXPECT_TRUE(meshes.GetNextSlot().m_aMeshEntries.empty()) << "a light is no mesh";
}

TEST_F(LightingTest, TheLastPrimaryPresetWinsAndADisabledOneLightsNothing)
{
    MXRenderNodeHandler_CalculateVisiblePawns_Input input;
    MXRenderNodeHandler_CalculateVisiblePawns_Output output;
    // The output arrives with its pins already allocated, and the test takes them over to free
    // them. The handler is declared later and so is destroyed before the pins it writes to.
    std::unique_ptr<tPinActorCode> pins[3] = {std::unique_ptr<tPinActorCode>(output.m_pMainLight),
                                              std::unique_ptr<tPinActorCode>(output.m_pSecondaryLight),
                                              std::unique_ptr<tPinActorCode>(output.m_pGradientRegion)};
    MXRenderNodeHandler_CalculateVisiblePawns handler;
    handler.Setup(&input, &output, nullptr, nullptr, nullptr);

    // The element points at the pawn inside the same object, so an instance must stay where it was
    // built. The handler is never given these objects: it finds them through their live elements.
    struct tLightingObject
    {
        tLightingObject(void* object, MXReflectedDataType* type)
        {
            m_Pawn.m_pOwner = object;
            m_Pawn.m_pOwnerType = type;
            m_Pawn.m_pTransform = new MXProjectData_Core_Raw_MXObjectTransform;
            m_pElement = std::make_unique<MXLightingElement_XREF>();
            m_pElement->m_pPawn = &m_Pawn;
        }
        MXProjectData_Core_Raw_EditorPawn m_Pawn;
        std::unique_ptr<MXLightingElement_XREF> m_pElement;
    };

    MXLightingPresetParams disabled;
    disabled.m_eState = MXLightingPresetParams::STATE_DISABLED;
    // This object stays alive to the end of the test, so the later publications also show that a
    // disabled preset does not get in the way of enabled ones.
    auto alone = std::make_unique<tLightingObject>(&disabled, Tag(0));
    handler.PublishLighting();
    EXPECT_EQ(output.m_pMainLight->m_pActorCode, nullptr) << "the defaults light the scene";
    EXPECT_EQ(output.m_pSecondaryLight->m_pActorCode, nullptr);

    MXLightingPresetParams first;
    MXLightingPresetParams second;
    MXLightingPresetParams secondary;
    secondary.m_eState = MXLightingPresetParams::STATE_SECONDARY;
    MXLayeredGradientParams gradient;
    // The order of these four lines is the point: the first and the last are primary presets, and
    // the later one must win. The second has the same type tag as they do and reaches the
    // secondary pin through its state alone.
    tLightingObject a(&first, Tag(0));
    tLightingObject b(&secondary, Tag(1 - 1));
    tLightingObject c(&gradient, Tag(1));
    tLightingObject d(&second, Tag(0));
    handler.PublishLighting();
    EXPECT_EQ(output.m_pMainLight->m_pActorCode, &second);
    EXPECT_EQ(output.m_pMainLight->m_pActorCodeType, Tag(0));
    // The pin holds the address of the pawn's scaled world matrix, not a copy, so it is valid only
    // while that transform exists. The gradient's pin carries no transform at all.
    EXPECT_EQ(output.m_pMainLight->m_pTransform, &d.m_Pawn.m_pTransform->m_WorldTransform->m_mScaled);
    EXPECT_EQ(output.m_pSecondaryLight->m_pActorCode, &secondary);
    EXPECT_EQ(output.m_pGradientRegion->m_pActorCode, &gradient);
    EXPECT_EQ(output.m_pGradientRegion->m_pTransform, nullptr);

    // A preset whose element goes stops lighting at the next publication.
    d.m_pElement.reset();
    // The pins are worked out anew from the elements still alive. With the last one gone, the
    // earlier primary preset takes the main pin again.
    handler.PublishLighting();
    EXPECT_EQ(output.m_pMainLight->m_pActorCode, &first);
}
