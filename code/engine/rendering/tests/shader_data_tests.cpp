// Shader data: the stored records of shader resources, pass references and their bound passes.
#include "RenderTestSupport.h"
#include "Rendering/MXProjectData_Core_Shader.h"
#include "Rendering/MXShaderSystem.h"

#include <gtest/gtest.h>

#include <memory>

using namespace render_test;

namespace
{
// Counts the requests to build sampler states instead of building them, so the test needs no
// device and can tell how often the shader system reached this pass.
class CountingPass : public MXCompiledShaderPass
{
public:
    void CreateSamplerStates() override { ++m_iSamplerBuilds; }
    int m_iSamplerBuilds = 0;
};
} // namespace

TEST(ShaderData, NewPassReferenceAndItsStoredForm)
{
    Reflection();
    MXCompiledShaderPass_Ref pass;
    EXPECT_EQ(pass.m_strName, "UNNAMED");
    EXPECT_TRUE(pass.m_bOptimized);
    EXPECT_FALSE(pass.m_bEmbedDebug);
    // These three are fatal checks because the test goes on to use the state objects through their
    // pointers.
    ASSERT_NE(pass.m_pBlend, nullptr);
    ASSERT_NE(pass.m_pDepthStencil, nullptr);
    ASSERT_NE(pass.m_pRasterizer, nullptr);
    EXPECT_EQ(pass.m_pRasterizer->m_eCullMode, CULL_BACK);
    EXPECT_EQ(pass.GetCompiledPass(), nullptr) << "no owning resource: nothing to ask for";

    // The name is declared twice; the archive writes what is declared.
    const std::vector<tMember> members = Members(MXCompiledShaderPass_Ref::GetReflectedDataType());
    // Only the first four members are pinned down, among them both declarations of m_strName at 0
    // and 3; more may follow.
    ASSERT_GE(members.size(), 4u);
    EXPECT_EQ(members[0].m_strName, "m_strName");
    EXPECT_EQ(members[1].m_strName, "m_XRefGUID");
    EXPECT_EQ(members[2].m_strName, "m_ulLocalIndex");
    EXPECT_EQ(members[3].m_strName, "m_strName");
    const std::vector<tMember> compiled = Members(MXCompiledShaderPass::GetReflectedDataType());
    // The descriptor array is described element by element, each under a name that contains its
    // index text: 8 is the vertex table and 10, the last of the 11 members, the geometry table.
    ASSERT_EQ(compiled.size(), 11u);
    EXPECT_EQ(compiled[8].m_strName, "m_pDescriptor[ CONSTANT_TABLE_VERTEX ]");
    EXPECT_EQ(compiled[10].m_strName, "m_pDescriptor[ CONSTANT_TABLE_GEOMETRY ]");
    // A value without a name gives the text "[NONE]" rather than a null pointer.
    EXPECT_STREQ(MXEnumConverter<eShaderStageType>::Get().GetString(4), "[NONE]");

    MXProjectData_Core_Raw_Shader raw;
    auto* stored = new MXCompiledShaderPass_Ref;
    stored->m_strName = "Data_Stored";
    stored->m_bEmbedDebug = true;
    stored->m_pBlend->m_ucBlendMask = 3;
    auto* stage = new MXProjectData_Core_Raw_Shader_Stage;
    stage->m_eType = PIXEL_SHADER;
    stage->m_strCode = "float4 ps_main() : SV_Target { return 1; }";
    auto* sampler = new MXProjectData_Core_Raw_Sampler;
    sampler->m_strName = "g_tDiffuse";
    sampler->m_eFilter = FILTER_ANISOTROPIC;
    stage->m_apSamplers.push_back(sampler);
    stored->m_apStages.push_back(stage);
    auto* api = new MXShaderListEntry;
    api->m_strPlatformName = "ogl";
    stored->m_apBlackListRenderAPI.push_back(api);
    raw.m_apShaders.push_back(stored);
    const std::vector<uint8_t> bytes = Save(&raw, MXProjectData_Core_Raw_Shader::GetReflectedDataType());
    // The original and the copy share a name: only the copy stays registered once the original goes.
    raw.m_apShaders.clear();
    // The stage is reached through "stored", so it has to be deleted before it. The array in "raw"
    // was emptied first, so it does not keep a pointer to a deleted pass.
    delete stored->m_apStages[0];
    delete api;
    delete stored;
    std::unique_ptr<MXProjectData_Core_Raw_Shader> copy(Load<MXProjectData_Core_Raw_Shader>(bytes));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->m_apShaders.size(), 1u);
    // Refers into "copy", which has to stay alive for the checks below.
    const MXCompiledShaderPass_Ref& read = *copy->m_apShaders[0];
    EXPECT_EQ(read.m_strName, "Data_Stored");
    EXPECT_TRUE(read.m_bEmbedDebug);
    EXPECT_EQ(read.m_pBlend->m_ucBlendMask, 3);
    ASSERT_EQ(read.m_apStages.size(), 1u);
    EXPECT_EQ(read.m_apStages[0]->m_eType, PIXEL_SHADER);
    EXPECT_STREQ(read.m_apStages[0]->GetEntryPoint(), "ps_main");
    ASSERT_EQ(read.m_apStages[0]->m_apSamplers.size(), 1u);
    EXPECT_EQ(read.m_apStages[0]->m_apSamplers[0]->m_eFilter, FILTER_ANISOTROPIC);
    EXPECT_FALSE(read.IsMeantFor("ogl")) << "black-listed";
    EXPECT_TRUE(read.IsMeantFor("dx11"));
    EXPECT_EQ(MXCompiledShaderPass_Ref::FindByName("Data_Stored"), &read);
}

// The inner block ends the life of the cooked shader while "held" still refers to its second pass.
// A count of 1 afterwards shows that the container gave up its own hold, and the name shows that
// the object survived.
TEST(ShaderData, CookedPassesLiveWhileAnyoneHoldsThem)
{
    Reflection();
    MXRefPtr<MXCompiledShaderPass> held;
    {
        MXProjectData_Core_Cooked_Shader cooked;
        cooked.AddPass(new MXCompiledShaderPass);
        cooked.AddPass(new MXCompiledShaderPass);
        cooked.m_apShaders[1]->m_strName = "kept";
        held = cooked.m_apShaders[1];
    }
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(held->m_strName, "kept");
}

// Neither reference is handed to the shader system, so it has to find them itself. "unbound" has
// no compiled pass and must simply be passed over.
TEST(ShaderSystem, ReinitializeRebuildsTheSamplersOfBoundPassesOnly)
{
    Reflection();
    MXShaderSystemImpl shaders;
    MXCompiledShaderPass_Ref bound;
    MXCompiledShaderPass_Ref unbound;
    MXRefPtr<CountingPass> pass(new CountingPass);
    bound.SetCompiledPass(pass.get());
    shaders.ReinitializeCompiledPasses();
    EXPECT_EQ(pass->m_iSamplerBuilds, 1);
    // After unbinding, "pass" is kept alive only by the test's own pointer, and the second call
    // must leave its count at 1.
    bound.SetCompiledPass(nullptr);
    shaders.ReinitializeCompiledPasses();
    EXPECT_EQ(pass->m_iSamplerBuilds, 1);
}
