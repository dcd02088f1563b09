// HLSL passes cooked into GLSL, stored, bound to their references by name and drawn.
#include "IO/MXIOStream_MemoryDynamic.h"
#include "RenderGL/MXResourceBinder_Shader.h"
#include "RenderGL/MXResourceCooker_Shader.h"
#include "RenderInterfaceTestSupport.h"
#include "Rendering/MXConstantBuffer.h"
#include "Rendering/MXShaderSystem.h"
#include "ResourceSystem/MXResourceContexts.h"
#include "ResourceSystem/MXResourceSystemTypes.h"
#include "ScratchFolder.h"

#include <filesystem>
#include <fstream>

using namespace gl_test;

namespace
{
// D3D packing: a float3 and a float share a register, a float3 never straddles one.
constexpr const char* kTintedVertex = R"(
cbuffer Material : register(b7)
{
    float3 g_vOffset;      // 0
    float g_fScale;        // 12
    float4 g_vTint;        // 16
    float2 g_vUVScale;     // 32
    float g_fAlpha;        // 40
    float3 g_vLightDir;    // 48
    float g_fIntensity;    // 60
};
struct VS_IN { float3 pos : POSITION; float3 normal : NORMAL; float2 uv : TEXCOORD1; };
struct VS_OUT { float4 pos : SV_Position; float2 uv : TEXCOORD0; float4 color : COLOR0; float4 extra : TEXCOORD5; };
VS_OUT vs_main(VS_IN i)
{
    VS_OUT o;
    o.pos = float4(i.pos * g_fScale + g_vOffset, 1.0);
    o.uv = i.uv * g_vUVScale;
    o.color = g_vTint;
    o.extra = float4(i.normal * g_fIntensity, g_fAlpha) + float4(g_vLightDir, 0);
    return o;
}
)";

// Reads the varyings in another order than the vertex stage writes them: they meet by semantic.
constexpr const char* kTintedPixel = R"(
#include "common.hlsl"
Texture2D g_tDiffuse : register(t0);
SamplerState g_sDiffuse : register(s0);
struct PS_IN { float4 pos : SV_Position; float4 color : COLOR0; float2 uv : TEXCOORD0; };
float4 Shade(Texture2D t, SamplerState s, float2 uv) { return t.Sample(s, uv); }
float4 ps_main(PS_IN i) : SV_Target { return Modulate(Shade(g_tDiffuse, g_sDiffuse, i.uv), i.color); }
)";

// Written to common.hlsl in SetUp, where the include in kTintedPixel finds it. The vertex stage
// includes nothing, so rewriting that file later can only affect the pixel stage.
constexpr const char* kCommon = "float4 Modulate(float4 a, float4 b) { return a * b; }\n";

// This pair has no constants, textures or includes, so it suits the tests that look only at which
// passes are cooked, reported or bound.
constexpr const char* kColorVertexHLSL = R"(
struct VS_IN { float3 pos : POSITION; float4 color : COLOR0; };
struct VS_OUT { float4 pos : SV_Position; float4 color : COLOR0; };
VS_OUT vs_main(VS_IN i) { VS_OUT o; o.pos = float4(i.pos, 1); o.color = i.color; return o; }
)";
constexpr const char* kColorPixelHLSL = R"(
float4 ps_main(float4 pos : SV_Position, float4 color : COLOR0) : SV_Target { return color; }
)";

MXProjectData_Core_Raw_Shader_Stage* Stage(eShaderStageType type, const char* code)
{
    auto* stage = new MXProjectData_Core_Raw_Shader_Stage;
    stage->m_eType = type;
    stage->m_strCode = code;
    return stage;
}

// The vertex stage goes in at index 0 and the pixel stage at index 1; callers that add samplers
// rely on that order. The returned definition is also the reference that the binder later fills by
// name, so tests keep the pointer to look up the device pass.
MXCompiledShaderPass_Ref* AddPass(MXProjectData_Core_Raw_Shader& raw, const char* name, const char* vertex,
                                  const char* pixel)
{
    auto* pass = new MXCompiledShaderPass_Ref;
    pass->m_strName = name;
    pass->m_apStages.push_back(Stage(VERTEX_SHADER, vertex));
    pass->m_apStages.push_back(Stage(PIXEL_SHADER, pixel));
    // Without culling and depth testing a quad shows whatever its winding, and a target with only
    // a colour buffer is enough.
    pass->m_pRasterizer->m_eCullMode = CULL_NONE;
    pass->m_pDepthStencil->m_bDepth = false;
    raw.m_apShaders.push_back(pass);
    return pass;
}

// The name is compared with its case: 'OGL' in a white list does not stand for 'ogl'.
MXShaderListEntry* Api(const char* name)
{
    auto* entry = new MXShaderListEntry;
    entry->m_strPlatformName = name;
    return entry;
}

// Position, normal, texture coordinate 1: 32 bytes.
struct tMeshVertex
{
    // Byte offsets are 0 for the position, 12 for the normal and 24 for the texture coordinate.
    // The vertex declaration repeats these numbers by hand, so a change here has to be made there
    // too.
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

// Gives each test its own scratch folder and cooker. The usual path is AddPass to describe a pass,
// Cook to compile it, Store to send the result through serialization, and then the binder.
class ShaderCookTest : public RenderInterfaceTest
{
protected:
    void SetUp() override
    {
        // One process runs many tests, so reflection is set up only when no earlier test has done
        // it. Store needs it to write and read the cooked type.
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        MXResourceDescriptor_Core_Shader::GetInstance();
        RenderInterfaceTest::SetUp();
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before any cook reads it.
        std::ofstream(m_Folder.Path() / "common.hlsl") << kCommon;
        m_strIncludeFolder = m_Folder.EnginePath();
    }

    // Returns the cooked data even when a failure was expected, so the caller can inspect the
    // passes that did succeed. It passes no cache folder; the cache tests call CookShader
    // themselves.
    std::unique_ptr<MXProjectData_Core_Cooked_Shader> Cook(const MXProjectData_Core_Raw_Shader& raw,
                                                           int32_t expected = MXResourceCooker::COOK_OK)
    {
        auto cooked = std::make_unique<MXProjectData_Core_Cooked_Shader>();
        MXTestLogInterface log;
        EXPECT_EQ(m_Cooker.CookShader(raw, m_strIncludeFolder, *cooked), expected);
        // HasFailure covers the whole test so far, not just the line above. The cooker's messages
        // are then added as failures, since a wrong return code alone does not tell which stage
        // went wrong or why.
        if (HasFailure())
            for (const tLoggedMessage& message : log.m_aMessages)
                ADD_FAILURE() << message.m_strText;
        return cooked;
    }

    // Through the stored form, as the resource system hands cooked data to the binder.
    static std::unique_ptr<MXProjectData_Core_Cooked_Shader>
    Store(const MXProjectData_Core_Cooked_Shader& cooked)
    {
        MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
        MXReflectedDataType* type = MXProjectData_Core_Cooked_Shader::GetReflectedDataType();
        MXIOStream_MemoryDynamic stream;
        reflection->Serialize(&stream, &cooked, type, nullptr, true);
        // Writing leaves the position at the end of the stream; reading has to start from the
        // beginning.
        stream.Seek(0);
        // The cast holds because the stream was written with this same type. The caller owns the
        // new object, which shares nothing with the data that was passed in.
        return std::unique_ptr<MXProjectData_Core_Cooked_Shader>(
            static_cast<MXProjectData_Core_Cooked_Shader*>(
                reflection->Deserialize(&stream, &type, true, false, true)));
    }

    tScratchFolder m_Folder;
    std::string m_strIncludeFolder;
    // Its compile and cache hit counts add up over all cooks of a test. The fixture is built anew
    // for each test, so they start again at zero.
    MXResourceCooker_Shader m_Cooker;
};
} // namespace

TEST_F(ShaderCookTest, HlslPassCooksBindsByNameAndDraws)
{
    MXProjectData_Core_Raw_Shader raw;
    MXCompiledShaderPass_Ref* definition = AddPass(raw, "Test_Tinted", kTintedVertex, kTintedPixel);
    // Differs from the code's texture name only in case: still its sampler.
    auto* sampler = new MXProjectData_Core_Raw_Sampler;
    sampler->m_strName = "G_TDIFFUSE";
    sampler->m_eFilter = FILTER_MIN_MAG_MIP_POINT;
    sampler->m_eWrappingModeU = TEXTURE_ADDRESS_CLAMP;
    sampler->m_eTextureType = TEXTURE_TYPE_DIFFUSE;
    // Index 1 is the pixel stage, as AddPass adds it second.
    definition->m_apStages[1]->m_apSamplers.push_back(sampler);

    // The object Cook returns lives until the end of the full statement, so Store can still read
    // it through the reference.
    std::unique_ptr<MXProjectData_Core_Cooked_Shader> cooked = Store(*Cook(raw));
    ASSERT_NE(cooked, nullptr);
    ASSERT_EQ(cooked->m_apShaders.size(), 1u);
    MXCompiledShaderPass& pass = *cooked->m_apShaders[0];
    EXPECT_EQ(pass.m_strName, "Test_Tinted");
    // 0x43 has bits 0, 1 and 6 set, one for each of the three inputs that the vertex shader
    // declares.
    EXPECT_EQ(pass.m_ulStreamMask, 0x43u) << "POSITION, NORMAL and TEXCOORD1";
    EXPECT_TRUE(pass.m_GeometryShader.IsEmpty());
    EXPECT_EQ(pass.m_pDescriptor[MXCompiledShaderPass::CONSTANT_TABLE_GEOMETRY], nullptr);

    const MXConstantBufferDescriptor* vertex =
        pass.GetConstantBufferDescriptor(MXCompiledShaderPass::CONSTANT_TABLE_VERTEX);
    ASSERT_NE(vertex, nullptr);
    // The one gap is before g_vLightDir: g_fAlpha ends at byte 44, and three floats from there
    // would cross the register boundary at 48, so the vector moves to 48. It ends at 60, which
    // leaves room for g_fIntensity in the same register.
    const std::pair<const char*, int32_t> offsets[] = {
        {"g_vOffset", 0}, {"g_fScale", 12},    {"g_vTint", 16},     {"g_vUVScale", 32},
        {"g_fAlpha", 40}, {"g_vLightDir", 48}, {"g_fIntensity", 60}};
    for (const auto& [name, offset] : offsets)
        EXPECT_EQ(vertex->FindEntry(name), offset) << name;

    const MXConstantBufferDescriptor* pixel =
        pass.GetConstantBufferDescriptor(MXCompiledShaderPass::CONSTANT_TABLE_PIXEL);
    ASSERT_NE(pixel, nullptr);
    ASSERT_EQ(pixel->m_aSamplers.size(), 1u);
    // The entry carries the name of the texture as the code spells it, not the name of the sampler
    // state and not the upper case spelling of the definition.
    EXPECT_EQ(pixel->m_aSamplers[0].m_strName, "g_tDiffuse");
    ASSERT_EQ(pass.m_PixelShader.m_aSamplers.size(), 1u);
    EXPECT_EQ(pass.m_PixelShader.m_aSamplers[0].m_eFilter, FILTER_MIN_MAG_MIP_POINT);
    EXPECT_EQ(pass.m_PixelShader.m_aSamplers[0].m_eTextureAddressMode_U, TEXTURE_ADDRESS_CLAMP);
    // The definition sets no comparison function, so this is the value a sampler gets without one.
    EXPECT_EQ(pass.m_PixelShader.m_aSamplers[0].m_eComparisonFunc, COMPARISON_LESS_EQUAL);
    EXPECT_EQ(pass.m_PixelShader.m_aTextures[0].m_eTextureType, TEXTURE_TYPE_DIFFUSE);

    // Bound by name: the reference hands out the device pass, the shader system knows its technique.
    MXShaderSystemImpl shaders;
    // The binder is not handed the shader system, yet the pass turns up there after binding, so
    // the shader system has to exist before the bind. Declared after it, the binder is also
    // destroyed first.
    MXResourceBinder_Shader binder;
    MXReflectedDataType* type = MXProjectData_Core_Cooked_Shader::GetReflectedDataType();
    EXPECT_EQ(binder.BindData(nullptr, PHASE_LOAD_INITIAL_OFFTHREAD, cooked.get(), type),
              PHASE_LOAD_FINAL_MAINTHREAD);
    // The first phase only has to name the next one; the device pass is looked up after this main
    // thread phase.
    EXPECT_EQ(binder.BindData(nullptr, PHASE_LOAD_FINAL_MAINTHREAD, cooked.get(), type), PHASE_LOAD_COMPLETE);
    auto* device = dynamic_cast<MXCompiledShaderPass_GL*>(definition->GetCompiledPass());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(shaders.FindShaderPass("Test_Tinted"), device);
    EXPECT_NE(device->GetPipeline(), 0u);

    // Constants by name, a texel halving green, a quad covering the target.
    auto builder = std::make_unique<MXConstantBufferBuilder>(MXRenderInterface::g_ConstantBufferMaterial);
    const float one[4] = {1, 1, 1, 1};
    const float zero[4] = {0, 0, 0, 0};
    const float tint[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    const float scale[4] = {0, 0, 0, 1};
    // Each value is four floats and fills a whole register, so it also sets the constants that
    // share it. Here the offset becomes (0, 0, 0) and the fourth float, at byte 12, sets g_fScale
    // to 1; with a scale of 0 the quad would collapse to a point. In the same way g_vUVScale
    // brings g_fAlpha along and g_vLightDir brings g_fIntensity.
    builder->SearchAndAddParameter(device, MXCompiledShaderPass::CONSTANT_TABLE_VERTEX, "g_vOffset", scale,
                                   1);
    builder->SearchAndAddParameter(device, MXCompiledShaderPass::CONSTANT_TABLE_VERTEX, "g_vTint", tint, 1);
    builder->SearchAndAddParameter(device, MXCompiledShaderPass::CONSTANT_TABLE_VERTEX, "g_vUVScale", one, 1);
    builder->SearchAndAddParameter(device, MXCompiledShaderPass::CONSTANT_TABLE_VERTEX, "g_vLightDir", zero,
                                   1);
    std::unique_ptr<MXConstantBuffer> constants(m_pInterface->CreateConstantBuffer(*builder));

    const uint8_t texel[4] = {255, 128, 255, 255};
    MXTextureDesc textureDesc;
    // With a single texel every texture coordinate reads the same colour, so the expected pixels
    // do not depend on filtering or on the quad's coordinates.
    textureDesc.m_ulWidth = 1;
    textureDesc.m_ulHeight = 1;
    textureDesc.m_bImmutable = true;
    textureDesc.m_pData = texel;
    MXTexture texture(textureDesc, "texel");

    MXVertexBufferSource_tVertexDeclaration declaration;
    declaration.m_usVertexStride = sizeof(tMeshVertex);
    declaration.m_position = {0, VERTEX_FORMAT_FLOAT32x3};
    declaration.m_normal = {12, VERTEX_FORMAT_FLOAT32x3};
    // Index 1 matches TEXCOORD1 in the vertex shader; set 0 stays undeclared.
    declaration.m_uv[1] = {24, VERTEX_FORMAT_FLOAT32x2};
    // Ordered for a strip: the first three corners make one triangle and the last three the other,
    // together spanning -1 to 1 on both axes. A depth of 0.5 lies inside the clip range.
    const tMeshVertex quad[4] = {{-1, 1, 0.5f, 0, 0, 1, 0, 0},
                                 {1, 1, 0.5f, 0, 0, 1, 1, 0},
                                 {-1, -1, 0.5f, 0, 0, 1, 0, 1},
                                 {1, -1, 0.5f, 0, 0, 1, 1, 1}};
    std::unique_ptr<MXVertexBuffer> vertices(static_cast<MXVertexBuffer*>(
        m_pInterface->CreateVertexBuffer(declaration, 4, quad, true, "mesh_quad", 1)));

    auto target = Target(8, 8);
    m_pInterface->SetRenderTarget(0, target.get(), true);
    // Black differs from the expected colour in red, green and blue, so a pixel that the quad
    // misses fails the check.
    ClearColor(1, {0, 0, 0, 255});
    m_pInterface->SetShaderPass(device);
    m_pInterface->BindConstantBuffer(constants.get());
    MXTextureSource* textures[1] = {&texture};
    m_pInterface->SetTextures(0, textures, 1);
    m_pInterface->ResetVertexStreams();
    m_pInterface->SetVertexBufferStreams(0, vertices.get(), 0xFFFFFFFF, 0);
    // The 2 counts triangles, not vertices: a strip of four vertices makes two.
    m_pInterface->DrawPrimitive(MXRenderInterface::PRIMITIVE_TRIANGLE_STRIP, 0, 2);
    const std::vector<tPixel> pixels = ReadPixels(*target);
    // Two opposite corners and a pixel near the middle stand for the whole 8x8 target.
    for (const tPixel& pixel : {pixels[0], pixels[63], PixelAt(pixels, 8, 4, 3)})
    {
        // The result is texel times tint. Red is 1.0 * 0.2 * 255 = 51, green is 128/255 * 0.4 *
        // 255 = 51.2 and blue is 1.0 * 0.6 * 255 = 153. The tolerance of 1 allows for rounding.
        EXPECT_NEAR(pixel[0], 51, 1);
        EXPECT_NEAR(pixel[1], 51, 1);
        EXPECT_NEAR(pixel[2], 153, 1);
        EXPECT_EQ(pixel[3], 255);
    }

    // Unbinding clears the reference but frees nothing a frame may still hold.
    EXPECT_EQ(binder.UnbindData(nullptr, 0, cooked.get(), type), kUnloadComplete);
    EXPECT_EQ(definition->PeekCompiledPass(), nullptr);
    // This drops the cooked data's own hold on its device passes. The checks below may still read
    // the raw pointer because the binder counts the pass as retired.
    cooked.reset();
    EXPECT_GT(device->GetRefCount(), 0);
    EXPECT_EQ(binder.GetRetiredCount(), 1u);
    EXPECT_EQ(device->m_strName, "Test_Tinted");
}

TEST_F(ShaderCookTest, AFailedStageIsReportedAndTheOtherPassesAreStillCooked)
{
    MXProjectData_Core_Raw_Shader raw;
    AddPass(raw, "Test_Good", kColorVertexHLSL, kColorPixelHLSL);
    AddPass(raw, "Test_Broken", kColorVertexHLSL, "float4 ps_main() : SV_Target { return undefined_name; }");
    // Read or not, a declared input counts: BLENDWEIGHT has no stream.
    AddPass(raw, "Test_Unknown",
            "float4 vs_main(float4 p : POSITION, float w : BLENDWEIGHT) : SV_Position { return p; }",
            kColorPixelHLSL);
    AddPass(raw, "Test_Unread",
            "float4 vs_main(float4 p : POSITION, float3 n : NORMAL, float2 t : TEXCOORD1) : SV_Position { "
            "return p; }",
            kColorPixelHLSL);
    // Opened before the cook, so it receives the compiler's messages that are checked below.
    MXTestLogInterface log;
    std::unique_ptr<MXProjectData_Core_Cooked_Shader> cooked = Cook(raw, MXResourceCooker::COOK_FAILED);
    // A pass with a failed stage keeps its place in the list, so the indexes below match the order
    // of the AddPass calls. A pass skipped by its API lists is left out instead.
    ASSERT_EQ(cooked->m_apShaders.size(), 4u);
    EXPECT_EQ(cooked->m_apShaders[3]->m_ulStreamMask, 0x43u) << "unread inputs are streams all the same";
    // Good stages are kept one by one: the broken pass still has its vertex stage, only its pixel
    // stage is empty.
    EXPECT_FALSE(cooked->m_apShaders[0]->m_PixelShader.IsEmpty());
    EXPECT_FALSE(cooked->m_apShaders[1]->m_VertexShader.IsEmpty());
    EXPECT_TRUE(cooked->m_apShaders[1]->m_PixelShader.IsEmpty()) << "the failed stage stays empty";
    EXPECT_TRUE(cooked->m_apShaders[2]->m_VertexShader.IsEmpty())
        << "an unknown input semantic fails the stage";
    EXPECT_TRUE(log.Contains("Error compiling shader 'Test_Broken' - PIXEL_SHADER\n"));
    EXPECT_TRUE(log.Contains("undefined_name"));
    EXPECT_TRUE(log.Contains("Unknown shader semantic (BLENDWEIGHT) found"));

    // The resource's cooked file holds the good passes too.
    std::unique_ptr<MXProjectData_Core_Cooked_Shader> stored = Store(*cooked);
    ASSERT_EQ(stored->m_apShaders.size(), 4u);
    EXPECT_EQ(stored->m_apShaders[0]->m_strName, "Test_Good");
}

TEST_F(ShaderCookTest, RenderApiListsChooseThePasses)
{
    struct tCase
    {
        // An empty white list lets every API through, while a filled one must name 'ogl'. The
        // black list wins over it: with white {dx11, ogl} and black {ogl} the pass is skipped.
        std::vector<const char*> m_aWhite;
        std::vector<const char*> m_aBlack;
        bool m_bCooked;
        // Null when the case checks no message.
        const char* m_szMessage;
    };
    const tCase cases[] = {
        {{}, {}, true, nullptr},
        {{"ogl"}, {}, true, nullptr},
        {{"dx11"},
         {},
         false,
         "Skipping shader 'Test_Listed' due to render api 'ogl' being missing from white list"},
        {{"dx11", "ogl"},
         {"ogl"},
         false,
         "Skipping shader 'Test_Listed' due to render api 'ogl' being in black list"},
        {{"OGL"}, {}, false, "missing from white list"},
        {{}, {"dx11"}, true, nullptr},
    };
    for (const tCase& c : cases)
    {
        MXProjectData_Core_Raw_Shader raw;
        MXCompiledShaderPass_Ref* pass = AddPass(raw, "Test_Listed", kColorVertexHLSL, kColorPixelHLSL);
        for (const char* name : c.m_aWhite)
            pass->m_apWhiteListRenderAPI.push_back(Api(name));
        for (const char* name : c.m_aBlack)
            pass->m_apBlackListRenderAPI.push_back(Api(name));
        // A new log for each case, so that a message from an earlier case cannot satisfy this one.
        MXTestLogInterface log;
        // Cook expects COOK_OK here too: skipping a pass because of its lists is not a failure,
        // the result merely holds no pass.
        std::unique_ptr<MXProjectData_Core_Cooked_Shader> cooked = Cook(raw);
        EXPECT_EQ(cooked->m_apShaders.size(), c.m_bCooked ? 1u : 0u)
            << c.m_aWhite.size() << c.m_aBlack.size();
        if (c.m_szMessage)
        {
            EXPECT_TRUE(log.Contains(c.m_szMessage));
        }
    }
}

TEST_F(ShaderCookTest, ThreePassesBindByNameAndRegisterThreeTechniques)
{
    MXProjectData_Core_Raw_Shader raw;
    // A braced list is evaluated from left to right, so refs[i] belongs to the cooked pass at
    // index i, which the comparisons below rely on.
    MXCompiledShaderPass_Ref* refs[3] = {AddPass(raw, "Test_First", kColorVertexHLSL, kColorPixelHLSL),
                                         AddPass(raw, "Test_Second", kColorVertexHLSL, kColorPixelHLSL),
                                         AddPass(raw, "Test_Third", kColorVertexHLSL, kColorPixelHLSL)};
    // A reference of another resource with one of the names is bound all the same: binding goes by name.
    std::unique_ptr<MXProjectData_Core_Cooked_Shader> cooked = Store(*Cook(raw));
    MXShaderSystemImpl shaders;
    MXResourceBinder_Shader binder;
    MXReflectedDataType* type = MXProjectData_Core_Cooked_Shader::GetReflectedDataType();
    for (MXCompiledShaderPass_Ref* ref : refs)
        EXPECT_EQ(ref->GetCompiledPass(), nullptr) << "nothing bound yet";
    // Goes straight to the main thread phase; the off-thread phase is not needed before it.
    ASSERT_EQ(binder.BindData(nullptr, PHASE_LOAD_FINAL_MAINTHREAD, cooked.get(), type), PHASE_LOAD_COMPLETE);
    ASSERT_EQ(cooked->m_apDevicePasses.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(refs[i]->GetCompiledPass(), cooked->m_apDevicePasses[i].get());
        EXPECT_EQ(shaders.FindShaderPass(refs[i]->m_strName.c_str()), cooked->m_apDevicePasses[i].get());
    }

    // Re-binding the same names: holders of the techniques see the new passes' content.
    MXCompiledShaderPass* registered = shaders.FindShaderPass("Test_Second");
    std::unique_ptr<MXProjectData_Core_Cooked_Shader> again = Store(*Cook(raw));
    ASSERT_EQ(binder.BindData(nullptr, PHASE_LOAD_FINAL_MAINTHREAD, again.get(), type), PHASE_LOAD_COMPLETE);
    EXPECT_EQ(shaders.FindShaderPass("Test_Second"), registered);
    EXPECT_EQ(refs[1]->GetCompiledPass(), again->m_apDevicePasses[1].get());
    binder.UnbindData(nullptr, 0, again.get(), type);
    binder.UnbindData(nullptr, 0, cooked.get(), type);
}

TEST_F(ShaderCookTest, UnchangedStagesComeFromTheCache)
{
    MXProjectData_Core_Raw_Shader raw;
    AddPass(raw, "Test_Cached", kTintedVertex, kTintedPixel);
    const std::string cacheFolder = m_strIncludeFolder + "cache\\";
    MXProjectData_Core_Cooked_Shader first;
    ASSERT_EQ(m_Cooker.CookShader(raw, m_strIncludeFolder, first, cacheFolder), MXResourceCooker::COOK_OK);
    // One compile for the vertex stage and one for the pixel stage.
    EXPECT_EQ(m_Cooker.GetCompileCount(), 2u);

    // Within the run, and in a new cooker through the cache folder.
    MXProjectData_Core_Cooked_Shader second;
    ASSERT_EQ(m_Cooker.CookShader(raw, m_strIncludeFolder, second, cacheFolder), MXResourceCooker::COOK_OK);
    EXPECT_EQ(m_Cooker.GetCompileCount(), 2u);
    EXPECT_EQ(m_Cooker.GetCacheHitCount(), 2u);
    // A new cooker has nothing in memory, so zero compiles means that both stages were read from
    // the cache files.
    MXResourceCooker_Shader fresh;
    MXProjectData_Core_Cooked_Shader third;
    ASSERT_EQ(fresh.CookShader(raw, m_strIncludeFolder, third, cacheFolder), MXResourceCooker::COOK_OK);
    EXPECT_EQ(fresh.GetCompileCount(), 0u);
    // The stream mask and the constant offsets have to come back from the cache along with the
    // code, since without a compile nothing else could supply them.
    EXPECT_EQ(third.m_apShaders[0]->m_ulStreamMask, 0x43u);
    EXPECT_EQ(third.m_apShaders[0]->m_PixelShader.m_acBytecode.size(),
              first.m_apShaders[0]->m_PixelShader.m_acBytecode.size());
    EXPECT_EQ(third.m_apShaders[0]->m_VertexShader.m_pDescriptor->FindEntry("g_fIntensity"), 60);

    // A changed include recompiles the stage that read it, and only that one.
    std::ofstream(m_Folder.Path() / "common.hlsl")
        << "float4 Modulate(float4 a, float4 b) { return a * b * 0.5; }\n";
    MXProjectData_Core_Cooked_Shader fourth;
    ASSERT_EQ(fresh.CookShader(raw, m_strIncludeFolder, fourth, cacheFolder), MXResourceCooker::COOK_OK);
    // The pass's own source text is unchanged, so the content of the included file must count when
    // a cached stage is matched. The vertex stage reads no include and still comes from the cache,
    // hence one compile.
    EXPECT_EQ(fresh.GetCompileCount(), 1u);
}

// Cache files sit in the data folder: a damaged one is compiled over, never trusted.
TEST_F(ShaderCookTest, ACacheFileWithAnImpossibleTextureSlotOrChangedTextIsCompiledOver)
{
    MXProjectData_Core_Raw_Shader raw;
    AddPass(raw, "Test_Damaged", kTintedVertex, kTintedPixel);
    const std::string cacheFolder = m_strIncludeFolder + "cache\\";
    MXProjectData_Core_Cooked_Shader first;
    ASSERT_EQ(m_Cooker.CookShader(raw, m_strIncludeFolder, first, cacheFolder), MXResourceCooker::COOK_OK);

    // A stage file: magic, stream mask, GLSL, then lists of (slot, name): registers, then textures.
    const auto u32At = [](const std::string& data, size_t at)
    {
        // Reads four bytes, lowest first: 03 01 00 00 gives 0x103, or 259. The inner cast to
        // uint8_t keeps a byte above 127 from being sign-extended into the higher bits.
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(static_cast<uint8_t>(data[at + i])) << (8 * i);
        return value;
    };
    std::filesystem::path pixelFile;
    std::string pristine;
    size_t textureSlotAt = 0;
    // The folder holds a file for each stage. Both are walked, and the one that lists a texture is
    // the pixel stage, since the vertex stage samples none.
    for (const auto& entry : std::filesystem::directory_iterator(m_Folder.Path() / "cache"))
    {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Skips the magic and the stream mask, four bytes each. With 100 bytes of GLSL, its length
        // is at 8 and the register count at 8 + 4 + 100 = 112. One register with an eight letter
        // name takes 4 + 4 + 8 bytes from 116, so the texture count is at 132 and the first
        // texture slot at 136.
        size_t at = 8;
        at += 4 + u32At(data, at);
        const uint32_t registers = u32At(data, at);
        at += 4;
        for (uint32_t i = 0; i < registers; ++i)
            at += 8 + u32At(data, at + 4);
        if (u32At(data, at) != 0)
        {
            pixelFile = entry.path();
            pristine = data;
            textureSlotAt = at + 4;
        }
    }
    ASSERT_FALSE(pixelFile.empty()) << "the pixel stage samples a texture";

    // The file ends in a checksum over the rest: a slot written with a matching one must be refused by
    // the slot's own check.
    const auto resum = [](std::string& data)
    {
        // The last eight bytes are the checksum itself, so they are left out of the sum and then
        // overwritten with it, lowest byte first.
        const uint64_t sum = MXShaderHash(data.data(), data.size() - 8);
        for (int i = 0; i < 8; ++i)
            data[data.size() - 8 + i] = static_cast<char>(sum >> (8 * i));
    };
    // One past the last slot wraps to nothing; a large one would ask for gigabytes. A changed character of
    // the GLSL would reach the driver as it stands.
    const size_t glslAt = 12;
    // Zero is not written as a slot. It selects the other kind of damage: the first GLSL
    // character, at 8 + 4 = 12 behind the length, is changed and the checksum is left as it was,
    // so the two no longer agree.
    for (const uint32_t slot : {0xFFFFFFFFu, 0x40000000u, 4096u, 0u})
    {
        SCOPED_TRACE(slot);
        // Each round starts from the saved bytes, because the previous round left a damaged or
        // rewritten file behind.
        std::string damaged = pristine;
        if (slot != 0)
        {
            for (int i = 0; i < 4; ++i)
                damaged[textureSlotAt + i] = static_cast<char>(slot >> (8 * i));
            resum(damaged);
        }
        else
            damaged[glslAt] = damaged[glslAt] == '#' ? '!' : '#';
        // The temporary stream closes at the end of the statement, so the cooker below sees the
        // complete file.
        std::ofstream(pixelFile, std::ios::binary | std::ios::trunc) << damaged;

        // A cooker that had already cooked this pass could answer from memory and never open the
        // damaged file.
        MXResourceCooker_Shader fresh;
        MXProjectData_Core_Cooked_Shader cooked;
        ASSERT_EQ(fresh.CookShader(raw, m_strIncludeFolder, cooked, cacheFolder), MXResourceCooker::COOK_OK);
        EXPECT_EQ(fresh.GetCompileCount(), 1u) << "only the damaged stage is compiled again";
        const MXShader& pixel = cooked.m_apShaders[0]->m_PixelShader;
        // The recompiled stage lists one texture again; nothing of the damaged slot has reached
        // the result.
        EXPECT_EQ(pixel.m_aSamplers.size(), 1u);
        EXPECT_EQ(pixel.m_aTextures.size(), 1u);
    }
}

TEST(ShaderIncludes, OnlyRelativeNamesBelowTheFolderAreRead)
{
    tScratchFolder folder;
    std::filesystem::create_directories(folder.Path() / "sub");
    std::ofstream(folder.Path() / "sub" / "inner.hlsl") << "inner";
    std::ofstream(folder.Path() / "top.hlsl") << "top";
    // The root is the subfolder, so top.hlsl really exists one level above it. A refusal below is
    // then due to the name and not to a missing file.
    const std::string root = folder.EnginePath() + "sub\\";
    std::string text;
    EXPECT_TRUE(MXReadShaderInclude(root, "inner.hlsl", text));
    EXPECT_EQ(text, "inner");
    // The folder x does not exist: the steps are resolved in the name itself, which comes down to
    // inner.hlsl.
    EXPECT_TRUE(MXReadShaderInclude(root, "./x/../inner.hlsl", text)) << "steps that stay inside are fine";
    // The second name goes one level down and two up, so it ends outside the root although it does
    // not begin with '..'. Rooted names, with either slash or a drive letter, and the empty name
    // are refused too.
    for (const char* refused :
         {"../top.hlsl", "x/../../top.hlsl", "/etc/passwd", "\\top.hlsl", "c:\\top.hlsl", ""})
        EXPECT_FALSE(MXReadShaderInclude(root, refused, text)) << refused;
    // A permitted name without a file gives the same false as a refused one, so the result alone
    // does not tell them apart.
    EXPECT_FALSE(MXReadShaderInclude(root, "missing.hlsl", text));
}
