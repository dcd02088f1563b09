// The handlers' input and output records: names, kinds and defaults of a new node's records, the pins
// made with the two outputs, and the cross-reference attributes of resource references.
#include "Reflection/MXAttributes.h"
#include "RenderTestSupport.h"
#include "Rendering/Handlers/MXRenderNodeHandlerRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace render_test;

namespace
{
// The table test finds types by name, which needs them declared first. gtest runs SetUp before
// each test, so the two declare calls are repeated within one process.
class NodeRecordTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Reflection();
        MXDeclareRenderPipelineTypes();
        MXDeclareRenderNodeRecordTypes();
    }
};

struct tValue
{
    const char* m_szMember;
    const char* m_szText; // value conversion's text form
};
// A record is given by its type's name as text, so one loop can handle unrelated C++ types. An
// empty value list leaves only the display name and the pointers to check.
struct tRecordCase
{
    const char* m_szType;
    const char* m_szDisplayName; // null: none
    std::vector<tValue> m_aValues;
};

// Gives an empty string when the type has no display name, which the table test expects where the
// table holds null.
std::string DisplayNameOf(const MXReflectedDataType* type)
{
    const auto* attribute = type->GetAttribute<MXAttribute_DisplayName>();
    return attribute ? attribute->GetText() : "";
}

// What an editor gets for a new node: each record made by its type, with the stated settings; every
// pin and reference starts unconnected.
TEST_F(NodeRecordTest, NewRecordsHaveTheirDisplayNamesAndDefaults)
{
    // Display names are not unique, for example "Render Editor Pawns" and "Draw Interface" stand
    // on several records, so the entries are keyed by type name.
    const tRecordCase cases[] = {
        {"MXRenderNodeHandler_CalculateShadowCameras_Input",
         "Calculate Shadow Cameras (Input)",
         {{"m_u32NumCascades", "1"},
          {"m_u32CascadePartition0", "5000"},
          {"m_u32CascadePartition1", "0"},
          {"m_u32CascadePartition2", "0"},
          {"m_u32CascadePartition3", "0"},
          {"m_vDefaultSceneAABBMin", "-50000.000000,-50000.000000,-50000.000000,1.000000"},
          {"m_vDefaultSceneAABBMax", "50000.000000,50000.000000,50000.000000,1.000000"},
          {"m_u32PCFBlurSize", "3"}}},
        {"MXRenderNodeHandler_Draw_MeshShape_EditorPawns_Input",
         "Render Editor Pawns",
         {{"m_bClearRenderTargets", "1"}}},
        {"MXRenderNodeHandler_LPP_DirectionalLight_Input",
         "LPP Directional Light",
         {{"m_bClearStencil", "0"}, {"m_bClearTarget", "0"}, {"m_ClearColor", "255,255,255,255"}}},
        {"MXRenderNodeHandler_Draw_ParticleShape_EditorPawns_Input",
         "Render Editor Pawns",
         {{"m_blood_col", "255,255,255,255"},
          {"m_specular_col", "255,255,255,255"},
          {"m_opacity_range", "0.000000,0.000000,0.000000,0.000000"}}},
        {"MXRenderNodeHandler_SSAO_Input",
         "SSAO",
         {{"m_fAmbientOcclusionPower", "2.030000"},
          {"m_fAORadiusInShader", "41.709999"},
          {"m_fInvAmbientOcclusionDistance", "314.000000"},
          {"m_fAmbientOcclusionIntensity", "1.000000"},
          {"m_fAmbientOcclusionBias", "4.290000"},
          {"m_fScaleFactor", "2.930000"}}},
        {"MXRenderNodeHandler_SSAO_Blur_Input",
         "SSAO_Blur",
         {{"m_fStepMul", "1.500000"}, {"m_ulNumPasses", "1"}}},
        {"MXRenderNodeHandler_DepthOfField_Input",
         "SSAO",
         {{"m_fFocusDistanceStart", "1500.000000"}, {"m_fFocusDistanceEnd", "3500.000000"}}},
        {"MXRenderNodeHandler_Letterbox_Input",
         "Letterbox",
         {{"m_fFadeTime", "0.250000"}, {"m_fHeight", "0.100000"}}},
        {"MXRenderNodeHandler_DrawFullscreenSplashScreen_Input",
         "Draw Fullscreen Splashscreen",
         {{"m_vSpinnerPos", "0.500000,0.500000"},
          {"m_vSpinnerSize", "64.000000,64.000000"},
          {"m_fSpinnerSpeed", "1.000000"},
          {"m_fFadeInTime", "2.500000"},
          {"m_fFadeOutTime", "0.500000"}}},
        {"MXRenderNodeHandler_DrawFullscreenQuad_4Sampler_Input",
         "Draw Fullscreen Quad - 4 Texture Reads",
         {{"m_pstrSamplerName[ 0 ]", ""},
          {"m_pstrSamplerName[ 1 ]", ""},
          {"m_pstrSamplerName[ 2 ]", ""},
          {"m_pstrSamplerName[ 3 ]", ""}}},
        {"MXRenderNodeHandler_CalculateVisiblePawns_Input",
         "Render Editor Pawns",
         {{"m_bUseCollisionMesh", "0"}}},
        {"MXRenderNodeHandler_DrawFullscreenQuad_Input", "Draw Fullscreen Quad", {}},
        {"MXRenderNodeHandler_DrawFullscreenQuad_8Sampler_Input",
         "Draw Fullscreen Quad - 8 Texture Reads",
         {}},
        {"MXRenderNodeHandler_PresentSwapChain_Input", "Present Swap Chain", {}},
        {"MXRenderNodeHandler_Draw_LightShape_EditorPawns_Input", "Render Editor Pawns", {}},
        {"MXRenderNodeHandler_DrawDebug_Input", "Render Editor Pawns", {}},
        {"MXRenderNodeHandler_LPP_Materials_Input", "Deferred Material Table", {}},
        {"MXRenderNodeHandler_DrawInterface_Input", "Draw Interface", {}},
        {"MXRenderNodeHandler_Trails_Input", "Draw Interface", {}},
        {"MXRenderNodeHandler_CubeSky_Input", "Cubemap sky", {}},
        {"MXRenderNodeHandler_AA_Input", "AA", {}},
        {"MXRenderNodeHandler_LPP_Ambient_Input", "LPP Ambient", {}},
        {"MXRenderNodeHandler_BindLightingConstants_Input", "Bind Lighting Constants", {}},
        {"MXRenderNodeHandler_LPP_LightExclusionVolumes_Input", "Render Editor Pawns", {}},
        {"MXRenderNodeHandler_Draw_MeshShape_EditorShadowPawns_Input", "Render Editor Shadow Pawns", {}},
        {"MXRenderNodeHandler_UpdateShadowmask_Input", "Update Shadowmask", {}},
        {"MXRenderNodeHandler_CopyRenderTarget_Input", "Copy RenderTarget", {}},
        {"MXRenderNodeHandler_Fade_Input", "Fade", {}},
        {"MXRenderNodeHandler_CalculateVisiblePawns_Output", nullptr, {}},
        {"MXRenderNodeHandler_CalculateShadowCameras_Output", "Calculate Shadow Cameras (Output)", {}},
    };
    for (const tRecordCase& record : cases)
    {
        SCOPED_TRACE(record.m_szType);
        MXReflectedDataType* type = Reflection()->FindDataType(record.m_szType);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(DisplayNameOf(type), record.m_szDisplayName ? record.m_szDisplayName : "");
        // The type's constructor object is used because only the reflected type is known here.
        // Values such as 5000 show that the members are set to their defaults and not just left
        // zeroed.
        void* object = type->GetObjectConstructor()->CreateZeroed();
        for (const tValue& value : record.m_aValues)
        {
            const MXReflectedPrimitive* member = Member(type, value.m_szMember);
            ASSERT_NE(member, nullptr) << value.m_szMember;
            std::string text;
            // The conversion has two ways to answer: a pointer to a string, or null with the text
            // written to the buffer. The line below takes the pointer if there is one.
            const std::string* direct = member->GetAsDynamicString(member->GetAddress(object), &text);
            EXPECT_EQ(direct ? *direct : text, value.m_szText) << value.m_szMember;
        }
        // Notes that at least one pointer was found set. Without it an output record with no
        // pointer members would pass, since the loop would have nothing to check.
        bool outputPinsMade = false;
        for (const MXReflectedPrimitive* member : type->GetMembers())
        {
            if (member->m_eType != REFLECTED_POINTER)
                continue;
            void* pointee = *reinterpret_cast<void**>(member->GetAddress(object));
            // The type name's ending decides what is expected:
            // "MXRenderNodeHandler_CalculateVisiblePawns_Output" must have its pointers set,
            // "MXRenderNodeHandler_Fade_Input" must have null in m_pShader, m_pTexture and its
            // pins.
            const bool isOutput = std::string(record.m_szType).ends_with("_Output");
            // Outputs are made with their pins; everything an input points at is connected later.
            EXPECT_EQ(pointee != nullptr, isOutput) << member->GetName();
            if (pointee)
            {
                outputPinsMade = true;
                // Destroying the record leaves its pins alive, so each is freed first, through the
                // constructor object of the type it points at. Once the record is gone their
                // addresses are lost.
                member->m_pPointerType->GetObjectConstructor()->Destroy(pointee);
            }
        }
        EXPECT_EQ(outputPinsMade, std::string(record.m_szType).ends_with("_Output"));
        type->GetObjectConstructor()->Destroy(object);
    }
}

// A fixed array is reflected as one member for each element, in index order: 4 textures, 4 sampler
// names and 3 single pointers make 11.
TEST_F(NodeRecordTest, FixedArraysAreStoredElementByElementTexturesFirst)
{
    std::vector<std::string> names;
    for (const tMember& member :
         Members(MXRenderNodeHandler_DrawFullscreenQuad_4Sampler_Input::GetReflectedDataType()))
        names.push_back(member.m_strName);
    // The names have spaces inside the brackets, unlike the mesh payload's "m_aUVStream[0]", and a
    // lookup has to use the same spelling.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "m_pTexture[ 0 ]", "m_pTexture[ 1 ]", "m_pTexture[ 2 ]", "m_pTexture[ 3 ]",
                         "m_pstrSamplerName[ 0 ]", "m_pstrSamplerName[ 1 ]", "m_pstrSamplerName[ 2 ]",
                         "m_pstrSamplerName[ 3 ]", "m_pRenderTarget", "m_pDepthStencil", "m_pShader"}));
    // The eight-texture quad names no samplers.
    const MXReflectedDataType* eight =
        MXRenderNodeHandler_DrawFullscreenQuad_8Sampler_Input::GetReflectedDataType();
    // The same count as the four-texture record (4 + 4 + 3), here with eight textures and no
    // sampler names, so the two lookups below are needed to tell them apart.
    EXPECT_EQ(eight->GetMemberCount(), 11u);
    EXPECT_NE(Member(eight, "m_pTexture[ 7 ]"), nullptr);
    EXPECT_EQ(Member(eight, "m_pstrSamplerName[ 0 ]"), nullptr);

    // Written through its own slot: element 2 of the array.
    MXRenderNodeHandler_DrawFullscreenQuad_4Sampler_Input input;
    MXProjectData_Core_RenderNodePinData_Texture pin;
    // The record does not own its pins, so a pin on the stack can be used.
    input.m_pTexture[2] = &pin;
    input.m_pstrSamplerName[1] = "ParticleResult";
    const MXReflectedDataType* four =
        MXRenderNodeHandler_DrawFullscreenQuad_4Sampler_Input::GetReflectedDataType();
    // Only a member address that includes the element's offset, two pointers behind the start of
    // the array, reads back &pin; element 0 is a different slot.
    EXPECT_EQ(*reinterpret_cast<void**>(Member(four, "m_pTexture[ 2 ]")->GetAddress(&input)), &pin);
    // The same check with a larger element: the step here is the size of a std::string.
    EXPECT_EQ(*reinterpret_cast<std::string*>(Member(four, "m_pstrSamplerName[ 1 ]")->GetAddress(&input)),
              "ParticleResult");
}

TEST_F(NodeRecordTest, OutputsMakeDistinctEmptyPins)
{
    MXRenderNodeHandler_CalculateVisiblePawns_Output pawns;
    // Being distinct has to be checked pair by pair, because a != b and b != c do not rule out a
    // == c.
    EXPECT_NE(pawns.m_pMainLight, pawns.m_pSecondaryLight);
    EXPECT_NE(pawns.m_pSecondaryLight, pawns.m_pGradientRegion);
    EXPECT_NE(pawns.m_pMainLight, pawns.m_pGradientRegion);
    for (tPinActorCode* pin : {pawns.m_pMainLight, pawns.m_pSecondaryLight, pawns.m_pGradientRegion})
    {
        EXPECT_EQ(pin->m_pActorCode, nullptr);
        EXPECT_EQ(pin->m_pActorCodeType, nullptr);
        EXPECT_EQ(pin->m_pTransform, nullptr);
        // The output record makes its pins but does not delete them; that is left to whoever takes
        // them. Here it is the test.
        delete pin;
    }
    MXRenderNodeHandler_CalculateShadowCameras_Output shadows;
    // The light view starts as the identity matrix, 1 on the diagonal and 0 elsewhere, so
    // transforming by it changes nothing.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(shadows.m_pShadowData->m_mLightView[r][c], r == c ? 1.0f : 0.0f);
    // No projections and a count of 0 agree with each other, although the input record asks for
    // one cascade by default.
    EXPECT_TRUE(shadows.m_pShadowData->m_amCascadeProjection.empty());
    EXPECT_EQ(shadows.m_pShadowData->m_u32NumActiveCascades, 0u);
    EXPECT_EQ(shadows.m_pShadowData->m_pConstantBuffer, nullptr);
    delete shadows.m_pShadowData;
}

// Resource references are cross-references picked by name, not graph pins; the light-exclusion shader is
// the one whose drop-down flag is 0.
TEST_F(NodeRecordTest, ReferencesAreHiddenCrossReferencesByName)
{
    struct tReference
    {
        const MXReflectedDataType* m_pType;
        const char* m_szMember;
        const char* m_szPointee;
        // The expected flag of the drop-down attribute. It does not follow from the pointee type,
        // since the two shader references in the table differ in it.
        int32_t m_iFlag;
    };
    const tReference references[] = {
        {MXRenderNodeHandler_Fade_Input::GetReflectedDataType(), "m_pShader", "MXCompiledShaderPass_Ref", 1},
        {MXRenderNodeHandler_Fade_Input::GetReflectedDataType(), "m_pTexture",
         "MXProjectData_Core_Raw_Texture", 1},
        {MXRenderNodeHandler_Draw_LightShape_EditorPawns_Input::GetReflectedDataType(),
         "m_pDefaultSphereMesh", "MXProjectData_Core_Raw_RenderShapeMesh", 1},
        {MXRenderNodeHandler_LPP_LightExclusionVolumes_Input::GetReflectedDataType(), "m_pShader",
         "MXCompiledShaderPass_Ref", 0},
    };
    for (const tReference& reference : references)
    {
        SCOPED_TRACE(reference.m_szMember);
        const MXReflectedPrimitive* member = Member(reference.m_pType, reference.m_szMember);
        ASSERT_NE(member, nullptr);
        EXPECT_STREQ(member->m_pPointerType->GetName(), reference.m_szPointee);
        EXPECT_TRUE(member->HasAttribute<MXAttribute_XRef>());
        EXPECT_TRUE(member->HasAttribute<MXAttribute_HideVirtualNode>());
        const auto* dropDown = member->GetAttribute<MXAttribute_ColumnDropDownEditor>();
        ASSERT_NE(dropDown, nullptr);
        EXPECT_STREQ(dropDown->GetColumn(), "m_strName");
        EXPECT_EQ(dropDown->GetFlag(), reference.m_iFlag);
    }
    // An input's pins only name pin data that the pipeline's pins or another node's output own.
    for (const char* pin : {"m_pfFadeAmount", "m_pRenderTarget"})
    {
        const MXReflectedPrimitive* member =
            Member(MXRenderNodeHandler_Fade_Input::GetReflectedDataType(), pin);
        ASSERT_NE(member, nullptr) << pin;
        // Exactly one attribute, and the next check names it, so a pin is neither a
        // cross-reference nor hidden.
        EXPECT_EQ(member->GetAttributes().size(), 1u) << pin;
        EXPECT_TRUE(member->HasAttribute<MXAttribute_MemberDataNotOwned>()) << pin;
    }
    // Checks the last array element, since each element is a reflected member and needs the
    // attribute itself.
    const MXReflectedPrimitive* texture = Member(
        MXRenderNodeHandler_DrawFullscreenQuad_4Sampler_Input::GetReflectedDataType(), "m_pTexture[ 3 ]");
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->HasAttribute<MXAttribute_MemberDataNotOwned>());
    // The output side carries no not-owned mark, in contrast to the inputs, because it makes the
    // pin itself.
    EXPECT_TRUE(
        Member(MXRenderNodeHandler_CalculateVisiblePawns_Output::GetReflectedDataType(), "m_pMainLight")
            ->GetAttributes()
            .empty());
}
} // namespace
