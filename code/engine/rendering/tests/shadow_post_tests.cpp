// The shadow and post-processing handlers' own arithmetic and choices: cascade counts, partitions and the
// atlas tiles, the light view and the cascade fit on a real camera, the shadow constant layout, the noise
// table, the blur steps, the grading matrix, the sky's cube and the render settings that switch the
// passes. Drawing itself is read back by the integration test on the sample world.
#include "Foundation/MXError.h"
#include "Geometry/MXRect.h"
#include "ProjectData/MXProjectData_Core_RenderConfig.h"
#include "RenderTestSupport.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_PostProcess.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Shadows.h"
#include "Rendering/MXLightingSources.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderInterface.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A constant buffer held on the CPU alone, sized like the render interface sizes it.
struct tCpuBuffer final : MXConstantBuffer
{
    explicit tCpuBuffer(uint32_t ulRegisters) { m_aRegisters.resize(ulRegisters); }
    // Nothing is sent anywhere, so the constants can be filled and read back without a render
    // interface.
    void Upload(MXRenderInterface*) override {}
    // Registers hold raw 32-bit values. Copying the bytes gives back the float that was stored,
    // whereas a cast of the integer would convert its number.
    float At(uint32_t r, uint32_t c) const
    {
        float f;
        std::memcpy(&f, &m_aRegisters[r].m_aulValues[c], sizeof(float));
        return f;
    }
};

// A texture of a given size that the handlers only measure.
struct tSizedTexture final : MXTextureSource
{
    tSizedTexture(uint32_t w, uint32_t h) : m_ulW(w), m_ulH(h) {}
    uint32_t GetWidth() const override { return m_ulW; }
    uint32_t GetHeight() const override { return m_ulH; }
    void UploadMipData(uint32_t, const void*, uint32_t, int32_t) override {}
    uint32_t m_ulW, m_ulH;
};

MXReflectedDataType* PresetTag()
{
    // Only the address matters: it is unique and serves as a type tag. It is not a real type
    // description, so it may be compared but not read through.
    static int s_iTag;
    return reinterpret_cast<MXReflectedDataType*>(&s_iTag);
}

struct tPresetSources final : MXLightingSources
{
    // Recognises a preset by the tag alone and then casts unchecked, so a pin must carry the tag
    // only together with a MXLightingPresetParams. Another type gives null.
    const MXLightingPresetParams* AsPreset(void* object, const MXReflectedDataType* type) const override
    {
        return type == PresetTag() ? static_cast<MXLightingPresetParams*>(object) : nullptr;
    }
    const MXLayeredGradientParams* AsGradient(void*, const MXReflectedDataType*) const override
    {
        return nullptr;
    }
    const MXLightShapeParams* AsLightShape(void*, const MXReflectedDataType*) const override
    {
        return nullptr;
    }
};

// A registered render config set whose active config has the given name and one bool action.
struct tConfigSet
{
    // A null action leaves the config without any actions, and "value" is then ignored. That
    // covers settings which go by the config's name alone.
    tConfigSet(const char* set, const char* config, const char* action, bool value)
    {
        m_Set.m_strName = set;
        auto* active = new MXProjectData_Core_RenderConfig;
        active->m_strName = config;
        if (action)
        {
            auto* entry = new MXProjectData_Core_RenderConfig_Action;
            entry->m_strName = action;
            entry->m_bValue = value;
            active->m_apActions.push_back(entry);
        }
        m_Set.m_apConfigs.push_back(active);
        // The active config is one of the set's own configs, the same object as in the list and
        // not a second one.
        m_Set.m_pActiveConfig = active;
    }
    // The set counts as registered while this object lives, so a test limits a setting to a block
    // by declaring it there.
    MXProjectData_Core_RenderConfigSet m_Set;
};

// A shadow-camera handler over its own records: a camera at the position looking along +y, an atlas of
// the size, the main light's pin empty unless given.
struct tShadowRig
{
    // The default atlas of 4096 by 1024 has room for four square tiles of 1024 side by side.
    explicit tShadowRig(uint32_t cascades, uint32_t atlasWidth = 4096, uint32_t atlasHeight = 1024)
        : m_Atlas(atlasWidth, atlasHeight)
    {
        m_Camera.SetProjection(90.0f, 0.0f, 16.0f / 9.0f);
        // The far plane lies beyond the last partition of 12000, so all four cascades have a part
        // of the view to cover.
        m_Camera.SetNearFar(10.0f, 20000.0f);
        MXMatrix3x3 rotation; // rows: right, up, forward
        rotation.m_af[0][0] = 1.0f, rotation.m_af[0][1] = 0.0f, rotation.m_af[0][2] = 0.0f;
        rotation.m_af[1][0] = 0.0f, rotation.m_af[1][1] = 0.0f, rotation.m_af[1][2] = 1.0f;
        rotation.m_af[2][0] = 0.0f, rotation.m_af[2][1] = 1.0f, rotation.m_af[2][2] = 0.0f;
        m_Camera.SetRotation(rotation);
        // The pins and the input point to the rig's own members, so a rig must stay where it was
        // built and not be copied.
        m_CameraPin.m_pRenderCamera = &m_Camera;
        m_AtlasPin.m_pRenderTexture = static_cast<MXTextureSource*>(&m_Atlas);
        m_Input.m_pViewCamera = &m_CameraPin;
        m_Input.m_pDepthStencil = &m_AtlasPin;
        // The pin is connected but carries no actor until a test fills it in, which gives the
        // default light direction.
        m_Input.m_pMainLight = &m_LightPin;
        m_Input.m_u32NumCascades = cascades;
        m_Input.m_u32CascadePartition0 = 1000;
        m_Input.m_u32CascadePartition1 = 3000;
        m_Input.m_u32CascadePartition2 = 6000;
        m_Input.m_u32CascadePartition3 = 12000;
    }
    // The rig takes ownership of the shadow data that the handler puts into its output.
    ~tShadowRig() { delete m_Output.m_pShadowData; }
    void Init()
    {
        // Setup runs Init.
        m_Handler.Setup(&m_Input, &m_Output, nullptr, nullptr, nullptr);
    }
    // Valid only after Init, because it goes through the pointer that is set there.
    tPinShadowData& Data() { return *m_Output.m_pShadowData; }

    MXRenderCameraImpl m_Camera;
    tSizedTexture m_Atlas;
    tPinCamera m_CameraPin;
    tPinTexture m_AtlasPin;
    tPinActorCode m_LightPin;
    MXRenderNodeHandler_CalculateShadowCameras_Input m_Input;
    MXRenderNodeHandler_CalculateShadowCameras_Output m_Output;
    MXRenderNodeHandler_CalculateShadowCameras m_Handler;
};

// Multiplies a row vector from the left, so translation sits in row 3 of the matrices. Transform
// changes its object, hence the copy.
MXVector4 Times(const MXVector4& v, const MXMatrix4x4& m)
{
    MXVector4 r = v;
    r.Transform(m);
    return r;
}

class ShadowPostTest : public ::testing::Test
{
protected:
    void SetUp() override { render_test::Reflection(); }
};
} // namespace

TEST_F(ShadowPostTest, CascadeCountsPartitionsAndTheAtlasTilesFollowTheSettings)
{
    // One set-up with the results expected from it: the cascade count, the tile size, the
    // partitions after checking, and the warnings.
    struct tCase
    {
        uint32_t m_ulRequested, m_ulAtlasWidth, m_ulAtlasHeight;
        uint32_t m_aulPartitions[4];
        uint32_t m_ulCascades, m_ulResolution;
        uint32_t m_aulExpected[4];
        std::vector<std::string> m_aWarnings;
    };
    // The tile is the atlas width divided by the cascades: 4096 / 4 = 1024, while 3 / 4 gives 0
    // and so no shadows. A partition of 0 is replaced by its default, 1500, 3000, 6000 or 12000,
    // but only for a cascade in use: with two cascades {0, 500, 0, 0} becomes {1500, 500, 0, 0}.
    // An atlas of the wrong shape is reported and still used.
    const tCase cases[] = {
        {4, 4096, 1024, {1000, 3000, 6000, 12000}, 4, 1024, {1000, 3000, 6000, 12000}, {}},
        {6,
         4096,
         1024,
         {1000, 3000, 6000, 12000},
         4,
         1024,
         {1000, 3000, 6000, 12000},
         {"Requested number of shadow cascades exceeds engine limit. 6 > 4. Setting number of cascades to "
          "4."}},
        {4,
         4096,
         1024,
         {0, 0, 0, 0},
         4,
         1024,
         {1500, 3000, 6000, 12000},
         {"Cascade Partition can't be 0", "Cascade Partition can't be 0", "Cascade Partition can't be 0",
          "Cascade Partition can't be 0"}},
        // Partitions of cascades not in use are not checked.
        {2, 2048, 1024, {0, 500, 0, 0}, 2, 1024, {1500, 500, 0, 0}, {"Cascade Partition can't be 0"}},
        {4, 4096, 2048, {1, 2, 3, 4}, 4, 1024, {1, 2, 3, 4}, {"Found (2.0/1.0); Expected (4.0/1.0)"}},
        // An atlas narrower than the cascades has no tile: shadows off instead of a division by zero.
        {4,
         3,
         3,
         {1, 2, 3, 4},
         0,
         0,
         {1, 2, 3, 4},
         {"No Shadow DepthStencil surface found. Shadows will be disabled."}},
        {0, 4096, 1024, {0, 0, 0, 0}, 0, 0, {0, 0, 0, 0}, {}},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_ulRequested * 1000 + c.m_ulAtlasWidth);
        tShadowRig rig(c.m_ulRequested, c.m_ulAtlasWidth, c.m_ulAtlasHeight);
        rig.m_Input.m_u32CascadePartition0 = c.m_aulPartitions[0];
        rig.m_Input.m_u32CascadePartition1 = c.m_aulPartitions[1];
        rig.m_Input.m_u32CascadePartition2 = c.m_aulPartitions[2];
        rig.m_Input.m_u32CascadePartition3 = c.m_aulPartitions[3];
        // Created right before Init, so that the warnings given there are caught.
        MXTestLogInterface log;
        rig.Init();
        EXPECT_EQ(rig.m_Handler.GetCascadeCount(), c.m_ulCascades);
        EXPECT_EQ(rig.Data().m_u32CascadeResolution, c.m_ulResolution);
        EXPECT_EQ(rig.Data().m_amCascadeProjection.size(), c.m_ulCascades);
        for (uint32_t k = 0; k < 4; ++k)
            EXPECT_EQ(rig.m_Handler.GetCascadePartition(k), c.m_aulExpected[k]) << k;
        ASSERT_EQ(log.Count(""), static_cast<int>(c.m_aWarnings.size()));
        // At least one and not exactly one, because the list can hold the same text four times and
        // each entry then finds all four messages.
        for (const std::string& warning : c.m_aWarnings)
            EXPECT_GE(log.Count(warning), 1) << warning;
        // An update must also work with no cascades at all and then report 0 active ones.
        rig.m_Handler.OnTask_Update(nullptr);
        EXPECT_EQ(rig.Data().m_u32NumActiveCascades, c.m_ulCascades);
    }
}

TEST_F(ShadowPostTest, TheAtlasTilesSitSideBySideAndTheMaskNamesTheCascades)
{
    MXRectI viewports[4];
    // Tile i runs from i * 1024 to (i + 1) * 1024 in x, so each tile ends where the next one
    // begins.
    MXRenderNodeHandler_Draw_MeshShape_EditorShadowPawns::MakeViewports(3, 1024, viewports);
    const int32_t expected[3][4] = {{0, 0, 1024, 1024}, {1024, 0, 2048, 1024}, {2048, 0, 3072, 1024}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(viewports[i].x0, expected[i][0]);
        EXPECT_EQ(viewports[i].y0, expected[i][1]);
        EXPECT_EQ(viewports[i].x1, expected[i][2]);
        EXPECT_EQ(viewports[i].y1, expected[i][3]);
    }
    // One bit per cascade, passed as a float: three cascades give 1 + 2 + 4 = 7, four give 15.
    EXPECT_EQ(MXRenderNodeHandler_Draw_MeshShape_EditorShadowPawns::CascadeMask(3), 7.0f);
    EXPECT_EQ(MXRenderNodeHandler_Draw_MeshShape_EditorShadowPawns::CascadeMask(4), 15.0f);
}

TEST_F(ShadowPostTest, TheLightFollowsThePresetOrTheDefaultDirectionFromAGridAnchor)
{
    tShadowRig rig(2, 2048, 1024);
    rig.Init();
    // Without a preset the light shines along (1, 1, -1): the view's forward axis is that direction.
    rig.m_Camera.SetPosition({1500.0f, 100.0f, 50.0f});
    // The anchor is the camera position rounded down to the 1024 grid: 1500 becomes 1024, and 100
    // and 50 become 0.
    rig.m_Handler.OnTask_Update(nullptr);
    ASSERT_EQ(rig.Data().m_u32NumActiveCascades, 2u);
    // A copy, because the next updates overwrite the handler's matrix and are compared with this
    // one.
    const MXMatrix4x4 first = rig.Data().m_mLightView;
    const float s = 1.0f / std::sqrt(3.0f);
    // With row vectors, column 2 of the view holds the light's forward axis. (1, 1, -1) has length
    // sqrt(3), so each component comes to about 0.577 in size.
    EXPECT_NEAR(first[0][2], s, 1e-5f);
    EXPECT_NEAR(first[1][2], s, 1e-5f);
    EXPECT_NEAR(first[2][2], -s, 1e-5f);
    // The eye stands 10000 back from the anchor (1024, 0, 0): the anchor lies 10000 ahead.
    const MXVector3 anchor = first.TransformPoint({1024.0f, 0.0f, 0.0f});
    EXPECT_NEAR(anchor.x, 0.0f, 1e-2f);
    EXPECT_NEAR(anchor.y, 0.0f, 1e-2f);
    EXPECT_NEAR(anchor.z, 10000.0f, 1e-2f);

    // Within the same grid cell the eye stays; across a boundary it moves by 1024.
    rig.m_Camera.SetPosition({2000.0f, 900.0f, 1000.0f});
    // 2000 still rounds down to 1024, and 900 and 1000 to 0, so the matrix has to be equal bit for
    // bit and not just close.
    rig.m_Handler.OnTask_Update(nullptr);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(rig.Data().m_mLightView[r][c], first[r][c]);
    // 2100 lies past 2048, so the anchor moves on by one cell in x and again lies 10000 ahead of
    // the eye.
    rig.m_Camera.SetPosition({2100.0f, 900.0f, 1000.0f});
    rig.m_Handler.OnTask_Update(nullptr);
    const MXVector3 moved = rig.Data().m_mLightView.TransformPoint({2048.0f, 0.0f, 0.0f});
    EXPECT_NEAR(moved.z, 10000.0f, 1e-2f);

    // A preset on the pin: its actor's X axis, as it is.
    tPresetSources sources;
    // The installed object is global state that points to a local variable. It is taken out again
    // right after the update, before the checks.
    MXLightingSources::Install(&sources);
    MXLightingPresetParams preset;
    MXMatrix4x4 transform;
    transform[0][0] = 0.0f, transform[0][1] = 0.0f, transform[0][2] = -1.0f; // straight down
    // Row 2 takes over the old X direction, which keeps the axes perpendicular after row 0 was
    // turned to point down.
    transform[2][0] = 1.0f, transform[2][2] = 0.0f;
    // Filled in after Init: the handler reads the pin at each update, so a light may change
    // between frames.
    rig.m_LightPin.m_pActorCode = &preset;
    rig.m_LightPin.m_pActorCodeType = PresetTag();
    rig.m_LightPin.m_pTransform = &transform;
    rig.m_Handler.OnTask_Update(nullptr);
    MXLightingSources::Install(nullptr);
    EXPECT_NEAR(rig.Data().m_mLightView[2][2], -1.0f, 1e-5f);
    EXPECT_NEAR(rig.Data().m_mLightView[0][2], 0.0f, 1e-5f);
}

// A camera whose far plane lies beyond float precision gives no cascades: one warning, not one a frame, until a view
// fits again.
TEST_F(ShadowPostTest, ADegenerateViewWarnsOnceWhileItLasts)
{
    MXTestLogInterface log;
    tShadowRig rig(2, 2048, 1024);
    rig.Init();
    // Makes the view degenerate only after a normal Init, so the set-up itself is not what fails.
    rig.m_Camera.SetNearFar(1.0f, 1e30f);
    // Three frames in the same state have to add up to a single warning.
    for (int frame = 0; frame < 3; ++frame)
        rig.m_Handler.OnTask_Update(nullptr);
    EXPECT_EQ(rig.Data().m_u32NumActiveCascades, 0u);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "No shadow frustum intersection found"), 1);
    // A view that fits brings the cascades back and also arms the warning again. The second
    // degenerate spell below therefore raises the total to 2.
    rig.m_Camera.SetNearFar(1.0f, 5000.0f);
    rig.m_Handler.OnTask_Update(nullptr);
    EXPECT_EQ(rig.Data().m_u32NumActiveCascades, 2u);
    rig.m_Camera.SetNearFar(1.0f, 1e30f);
    rig.m_Handler.OnTask_Update(nullptr);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "No shadow frustum intersection found"), 2);
}

TEST_F(ShadowPostTest, CascadesKeepTheirFirstSizeLandTheOriginOnATexelAndMapTheirDepthRange)
{
    tShadowRig rig(4);
    rig.Init();
    rig.m_Camera.SetPosition({100.0f, 200.0f, 300.0f});
    rig.m_Handler.OnTask_Update(nullptr);
    ASSERT_EQ(rig.Data().m_u32NumActiveCascades, 4u);
    float firstWidth[4];
    for (uint32_t k = 0; k < 4; ++k)
    {
        // An orthographic projection scales its width to the range -1 to 1, so the width is 2
        // divided by the x scale.
        firstWidth[k] = 2.0f / rig.Data().m_amCascadeProjection[k][0][0];
        EXPECT_NEAR(firstWidth[k], rig.m_Handler.GetCascadeExtent(k).x, firstWidth[k] * 1e-5f) << k;
        EXPECT_GT(rig.m_Handler.GetCascadeExtent(k).x, 0.0f);
    }
    // Later frames: 2.4 times the first extent, wherever the camera goes.
    const MXVector3 positions[] = {{100.0f, 200.0f, 300.0f}, {5000.0f, -3000.0f, 800.0f}};
    // The first position repeats the one above, which shows that the larger size comes with the
    // second frame and not with a movement of the camera.
    for (const MXVector3& position : positions)
    {
        rig.m_Camera.SetPosition(position);
        rig.m_Handler.OnTask_Update(nullptr);
        for (uint32_t k = 0; k < 4; ++k)
        {
            SCOPED_TRACE(k);
            const MXMatrix4x4& p = rig.Data().m_amCascadeProjection[k];
            EXPECT_NEAR(2.0f / p[0][0], 2.4f * firstWidth[k], firstWidth[k] * 1e-4f);
            // The world origin on a texel corner of the 1024 tile.
            const MXVector4 origin = Times({0.0f, 0.0f, 0.0f, 1.0f}, rig.Data().m_mLightView * p);
            // The range -1 to 1 covers 1024 texels, so one unit is 512 of them and a whole number
            // means a texel corner. Keeping the origin on one makes the map shift by whole texels
            // when the camera moves, which keeps shadow edges steady.
            const float x = origin.x / origin.w * 512.0f, y = origin.y / origin.w * 512.0f;
            EXPECT_NEAR(x, std::round(x), 2e-2f);
            EXPECT_NEAR(y, std::round(y), 2e-2f);
            // Light-view depth to 0..1: cascade 3 from 100 to 200000, the others -1e6 to 1e6.
            const float lo = k == 3 ? 100.0f : -1000000.0f, hi = k == 3 ? 200000.0f : 1000000.0f;
            EXPECT_NEAR(lo * p[2][2] + p[3][2], 0.0f, 1e-5f);
            EXPECT_NEAR(hi * p[2][2] + p[3][2], 1.0f, 1e-5f);
        }
    }
}

TEST_F(ShadowPostTest, TheShadowConstantsHoldTheViewAndEachCascadesRecordAndNothingPastThem)
{
    MXMatrix4x4 view;
    // A recognisable value in the view's last row, to show that the view fills the first four
    // registers row by row.
    view[3][0] = 7.0f;
    // The third projection is only there for the refused call at the end.
    MXMatrix4x4 projections[3];
    // The box is off centre, so the offsets are not zero: -100 to 300 is 400 wide, with an x scale
    // of 0.005 and an x offset of -0.5.
    projections[0] =
        MXRenderNodeHandler_CalculateShadowCameras::MakeOrthographic(-100, 300, -50, 150, -1e6f, 1e6f);
    projections[1] =
        MXRenderNodeHandler_CalculateShadowCameras::MakeOrthographic(0, 1000, 0, 500, 100, 200000);
    // Four registers for the view and six per cascade: four rows of the projection, one of offsets
    // and one of scales. Two cascades need 16.
    tCpuBuffer buffer(4 + 6 * 2);
    MXRenderNodeHandler_CalculateShadowCameras::FillConstants(view, projections, 2, buffer);
    EXPECT_EQ(buffer.At(3, 0), 7.0f);
    for (uint32_t k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k);
        const MXMatrix4x4& p = projections[k];
        // The records follow each other directly: cascade 0 starts at register 4, cascade 1 at 10.
        const uint32_t base = 4 + 6 * k;
        for (uint32_t r = 0; r < 4; ++r)
            for (uint32_t c = 0; c < 4; ++c)
                EXPECT_EQ(buffer.At(base + r, c), p[r][c]);
        // Offsets and scales lead straight to texture coordinates. x goes from -1..1 to 0..1, so
        // an offset of -0.5 becomes 0.25. y is turned over as well, because texture rows count
        // downwards, and depth is taken as it is.
        EXPECT_FLOAT_EQ(buffer.At(base + 4, 0), 0.5f * p[3][0] + 0.5f);
        EXPECT_FLOAT_EQ(buffer.At(base + 4, 1), 0.5f - 0.5f * p[3][1]);
        EXPECT_FLOAT_EQ(buffer.At(base + 4, 2), p[3][2]);
        EXPECT_FLOAT_EQ(buffer.At(base + 5, 0), 0.5f * p[0][0]);
        EXPECT_FLOAT_EQ(buffer.At(base + 5, 1), -0.5f * p[1][1]);
        EXPECT_FLOAT_EQ(buffer.At(base + 5, 2), p[2][2]);
        EXPECT_FLOAT_EQ(buffer.At(base + 5, 3), 1.0f);
    }
    // A buffer of two cascades is c0-c15: writing a third one's record would not fit.
    render_test::ExpectFatal(
        [&] { MXRenderNodeHandler_CalculateShadowCameras::FillConstants(view, projections, 3, buffer); },
        "Default", "outside a buffer");
}

TEST_F(ShadowPostTest, ShadowsSsaoDepthOfFieldAaAndSkyFollowTheirRenderSettings)
{
    // With no config set registered here, the passes are on.
    EXPECT_TRUE(MXRenderNodeHandler_UpdateShadowmask::ShadowsEnabled());
    EXPECT_TRUE(MXRenderNodeHandler_SSAO_Blur::BlurEnabled());
    EXPECT_TRUE(MXRenderConfigBool("DepthOfField", "enableDOF", true));
    EXPECT_TRUE(MXRenderNodeHandler_CubeSky::SkyEnabled());
    {
        tConfigSet shadows("ShadowQuality", "Low", "enableShadows", false);
        // The blur goes by the name of the active config, so this set needs no action.
        tConfigSet ssao("SSAO", "Off", nullptr, false);
        tConfigSet dof("DepthOfField", "Off", "enableDOF", false);
        tConfigSet fxaa("FXAA", "Off", "enableFXAA", false);
        tConfigSet sky("CubeSky", "Off", "enableSky", false);
        EXPECT_FALSE(MXRenderNodeHandler_UpdateShadowmask::ShadowsEnabled());
        EXPECT_FALSE(MXRenderNodeHandler_SSAO_Blur::BlurEnabled());
        // The last argument is the value used when no setting is found. Passing true and getting
        // false shows that the answer came from the config.
        EXPECT_FALSE(MXRenderConfigBool("DepthOfField", "enableDOF", true));
        EXPECT_FALSE(MXRenderConfigBool("FXAA", "enableFXAA", true));
        EXPECT_FALSE(MXRenderNodeHandler_CubeSky::SkyEnabled());
    }
    // Only "Off" exactly switches the blur off; a config without the action keeps the pass on.
    for (const char* name : {"off", "OFF", "Offline", "High"})
    {
        // Lives for one round of the loop, so the names are tried one at a time.
        tConfigSet ssao("SSAO", name, nullptr, false);
        EXPECT_TRUE(MXRenderNodeHandler_SSAO_Blur::BlurEnabled()) << name;
    }
    // The active config has an action, but not the one asked for, so shadows keep their default.
    tConfigSet shadows("ShadowQuality", "High", "somethingElse", false);
    EXPECT_TRUE(MXRenderNodeHandler_UpdateShadowmask::ShadowsEnabled());
}

TEST_F(ShadowPostTest, TheNoiseTableIsTheSameEveryRunAndTheBlurStepsAlternate)
{
    // Fixed numbers can only match if the table comes out the same on each run; the first three
    // entries are compared.
    const auto& noise = MXRenderNodeHandler_SSAO::NoiseTable();
    const float expected[3][4] = {{-0.200195f, 0.408386f, 0.162903f, -0.973145f},
                                  {0.994507f, 0.876770f, -0.800720f, 0.975281f},
                                  {-0.954224f, 0.246887f, 0.712891f, -0.404297f}};
    for (int t = 0; t < 3; ++t)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(noise[t][c], expected[t][c], 1e-6f) << t << "," << c;

    // The step is a distance in texels divided by the size in that direction: 1.5 / 1280 =
    // 0.0011719 across and 1.5 / 720 = 0.0020833 down. The other component stays exactly 0, so
    // each pass blurs along one axis.
    const MXVector4 across = MXRenderNodeHandler_SSAO_Blur::HorizontalStep(1.5f, 1280);
    const MXVector4 down = MXRenderNodeHandler_SSAO_Blur::VerticalStep(1.5f, 720);
    EXPECT_NEAR(across.x, 0.0011719f, 1e-7f);
    EXPECT_EQ(across.y, 0.0f);
    EXPECT_EQ(down.x, 0.0f);
    EXPECT_NEAR(down.y, 0.0020833f, 1e-7f);

    // x and y are the size of one texel, 1 / 1920 and 1 / 1080; z and w are four times that, 4 /
    // 1920 and 4 / 1080.
    const MXVector4 texels = MXRenderNodeHandler_DepthOfField::TexelSizes(1920, 1080);
    EXPECT_NEAR(texels.x, 0.00052083f, 1e-8f);
    EXPECT_NEAR(texels.y, 0.00092593f, 1e-8f);
    EXPECT_NEAR(texels.z, 0.0020833f, 1e-7f);
    EXPECT_NEAR(texels.w, 0.0037037f, 1e-7f);
}

TEST_F(ShadowPostTest, TheGradingMatrixScalesSaturationContrastAndBrightness)
{
    // Multiplies a column vector from the right, so the constant offsets of the grading matrix sit
    // in column 3. Times above works the other way round.
    auto apply = [](const MXMatrix4x4& m, float r, float g, float b)
    {
        const float v[4] = {r, g, b, 1.0f};
        MXVector4 out;
        float* o = &out.x;
        for (int i = 0; i < 4; ++i)
            o[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2] + m[i][3] * v[3];
        return out;
    };
    // Without a preset and a modifier the colours must pass unchanged.
    const MXMatrix4x4 identity = MXRenderNodeHandler_AA::GradeFor(nullptr, nullptr);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(identity[r][c], r == c ? 1.0f : 0.0f, 1e-7f);

    const MXVector4 grey = apply(MXRenderNodeHandler_AA::MakeColorMatrix(0.0f, 1.0f, 0.0f), 0.2f, 0.5f, 0.9f);
    // Saturation 0 gives all channels the same weighted sum: 0.06172 + 0.3047 + 0.0738 = 0.44022.
    const float luminance = 0.3086f * 0.2f + 0.6094f * 0.5f + 0.082f * 0.9f;
    EXPECT_NEAR(grey.x, luminance, 1e-6f);
    EXPECT_NEAR(grey.y, luminance, 1e-6f);
    EXPECT_NEAR(grey.z, luminance, 1e-6f);

    // Contrast scales around the middle grey 0.5: 0.25 becomes 2 * (0.25 - 0.5) + 0.5 = 0, and
    // 0.75 becomes 1.
    const MXMatrix4x4 contrast = MXRenderNodeHandler_AA::MakeColorMatrix(1.0f, 2.0f, 0.0f);
    EXPECT_NEAR(apply(contrast, 0.25f, 0.25f, 0.25f).x, 0.0f, 1e-6f);
    EXPECT_NEAR(apply(contrast, 0.75f, 0.75f, 0.75f).y, 1.0f, 1e-6f);

    MXLightingPresetParams preset;
    preset.m_fBrightness = 0.2f;
    const float modifier = 0.5f;
    const MXMatrix4x4 dimmed = MXRenderNodeHandler_AA::GradeFor(&preset, &modifier);
    // The result is an offset in column 3, which is added to the channel whatever its value; here
    // it darkens red by 0.4.
    EXPECT_NEAR(dimmed[0][3], -0.4f, 1e-6f);
}

TEST_F(ShadowPostTest, TheSkyCubeHasItsFacesAndTheSkyTextureComesFromThePreset)
{
    const auto& vertices = MXRenderNodeHandler_CubeSky::Vertices();
    const auto& indices = MXRenderNodeHandler_CubeSky::Indices();
    for (uint32_t f = 0; f < 6; ++f)
    {
        SCOPED_TRACE(f);
        const uint16_t b = static_cast<uint16_t>(4 * f);
        // Each face has four vertices and six indices of its own. Its two triangles share the edge
        // from b to b + 2, so face 1 reads 4, 6, 5 and 4, 7, 6. The order of the corners decides
        // which side counts as the front.
        const uint16_t expected[6] = {b, uint16_t(b + 2), uint16_t(b + 1),
                                      b, uint16_t(b + 3), uint16_t(b + 2)};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(indices[6 * f + i], expected[i]);
        // Every corner of a face lies on the face its stored normal names.
        for (uint32_t v = 4 * f; v < 4 * f + 4; ++v)
        {
            const auto& vertex = vertices[v];
            // The dot product of corner and normal is 1 on the face the normal points to and would
            // be -1 on the opposite one. It also fixes the size of the cube, whose faces lie at
            // distance 1 from the centre.
            const float along = vertex.m_afPosition[0] * vertex.m_afNormal[0] +
                                vertex.m_afPosition[1] * vertex.m_afNormal[1] +
                                vertex.m_afPosition[2] * vertex.m_afNormal[2];
            EXPECT_EQ(along, 1.0f) << v;
        }
    }

    tPresetSources sources;
    MXLightingSources::Install(&sources);
    MXLightingPresetParams preset;
    tPinActorCode pin;
    pin.m_pActorCode = &preset;
    pin.m_pActorCodeType = PresetTag();
    // A preset without a sky box gives no texture (black); the global sky is not consulted.
    EXPECT_EQ(MXRenderNodeHandler_CubeSky::ChooseSkyAsset(&pin), nullptr);
    MXProjectData_Core_Raw_Texture sky;
    // The pin holds the preset's address, so the change counts for the next call without touching
    // the pin.
    preset.m_pSkyBox = &sky;
    EXPECT_EQ(MXRenderNodeHandler_CubeSky::ChooseSkyAsset(&pin), &sky);
    // "sources" is a local variable, so it must not stay installed after the test.
    MXLightingSources::Install(nullptr);
}
