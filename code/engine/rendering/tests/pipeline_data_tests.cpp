// Pipeline data: stored member order, nodes and pins made by type, shared pin data through saving,
// loading and cloning, ownership, render passes' frame slots, render buffers and config sets.
#include "Reflection/MXAttributes.h"
#include "Reflection/MXLayoutView.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "RenderTestSupport.h"
#include "Rendering/MXProjectData_Core_RenderPipeline.h"

#include <gtest/gtest.h>

#include <memory>

using namespace render_test;

// A handler with an input record and no output record; its input refers to pin data the global pins own.
class MXTestShadowHandler_Input
{
    MX_DECLARE_REFLECTED_TYPE(MXTestShadowHandler_Input)
    MXProjectData_Core_RenderNodePinData_Texture* m_pTarget = nullptr;
    // MakePipeline points this at the second global pin's record and writes 0.75 through it, so
    // the pin sees the same value.
    MXProjectData_Core_RenderNodePinData_Float* m_pStrength = nullptr;
};
// Both members are declared as not owned, which leaves the global pins as the single owners of the
// records.
MX_IMPLEMENT_REFLECTED_TYPE(MXTestShadowHandler_Input, declaration)
{
    // The same texture record hangs on a global pin. If the input record owned it too, deleting a
    // pipeline would free it twice.
    MX_MEMBER(declaration, m_pTarget).With<MXAttribute_MemberDataNotOwned>();
    MX_MEMBER(declaration, m_pStrength).With<MXAttribute_MemberDataNotOwned>();
}

namespace
{
// Brings the reflected types up before each test, because the tests build nodes and pins, save
// them and look them up through those types.
class PipelineDataTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The reflection system comes first, since the declarations on the next lines register
        // with it.
        Reflection();
        MXDeclareRenderPipelineTypes();
        // Nodes are built from the bare string "MXTestShadowHandler" and are expected to come back
        // with this type as their input, so it has to be declared before a test makes its first
        // node.
        MXTestShadowHandler_Input::GetReflectedDataType();
    }
};

// Builds a set whose configs keep the order of the list. The position in m_apConfigs and m_ulOrder
// are separate numbers: {{1, false}, {0, false}, {1, false}} puts order 0 at index 1 and order 1
// at both index 0 and index 2. The caller owns the returned set.
MXProjectData_Core_RenderConfigSet* MakeSet(const char* name,
                                            std::initializer_list<std::pair<uint32_t, bool>> configs)
{
    auto* set = new MXProjectData_Core_RenderConfigSet;
    set->m_strName = name;
    for (const auto& [order, isDefault] : configs)
    {
        auto* config = new MXProjectData_Core_RenderConfig;
        config->m_strName = "order " + std::to_string(order);
        config->m_ulOrder = order;
        config->m_bIsDefault = isDefault;
        // The set takes the config over; the tests delete the set and never a config on its own.
        set->m_apConfigs.push_back(config);
    }
    return set;
}

// A pipeline whose node input and global pin share one render-target record.
MXProjectData_Core_RenderPipeline* MakePipeline(const char* name, MXProjectData_Core_Raw_RenderPass* pass)
{
    auto* pipeline = new MXProjectData_Core_RenderPipeline;
    pipeline->m_strName = name;
    auto* node = new MXProjectData_Core_RenderNode("MXTestShadowHandler");
    // The node refers to the pass without owning it. One test deletes the pass itself after the
    // pipelines, another hands it to a top-level record that frees it.
    node->m_pRenderPass = pass;
    // The context carries the pin's name, the layout of its data and, last, the pin type. From the
    // layout the constructor creates the record in m_pPinData, which is what the node input is
    // pointed at below.
    auto* pin = new MXProjectData_Core_RenderNodePin(MXReflectedObjCtorContext(
        "shadow_target", 0, 0, 0, MXProjectData_Core_RenderNodePinData_Texture::GetReflectedDataType(),
        RENDERNODEPIN_RENDERTARGET));
    auto* strength = new MXProjectData_Core_RenderNodePin(MXReflectedObjCtorContext(
        "shadow_strength", 0, 0, 0, MXProjectData_Core_RenderNodePinData_Float::GetReflectedDataType(),
        RENDERNODEPIN_FLOAT));
    // The node constructor has already created this record from the handler's name. The cast
    // relies on the fixture having declared the type; otherwise there would be no input record to
    // write to.
    auto* input = static_cast<MXTestShadowHandler_Input*>(node->m_pNodeInputData);
    input->m_pTarget = static_cast<MXProjectData_Core_RenderNodePinData_Texture*>(pin->m_pPinData);
    input->m_pStrength = static_cast<MXProjectData_Core_RenderNodePinData_Float*>(strength->m_pPinData);
    // Written through the node's input but stored in the pin's record. The value is checked again
    // after loading and cloning, to show that the contents travel along with the sharing.
    input->m_pStrength->m_fData = 0.75f;
    pipeline->m_apNodes.push_back(node);
    pipeline->m_apGlobalPins.push_back(pin);
    pipeline->m_apGlobalPins.push_back(strength);
    // Order 1 is flagged as the default, but nothing selects it here. The copies are later
    // expected to have no active config in spite of the flag.
    pipeline->m_apConfigSets.push_back(MakeSet("ShadowQuality", {{0, false}, {1, true}}));
    return pipeline;
}
} // namespace

TEST_F(PipelineDataTest, MembersAreStoredInDeclarationOrder)
{
    // These three members lead the list of each type that is built with with() below. The types
    // listed without it, such as the pin and the node, start directly with their own members.
    const std::vector<tMember> xref = {{"m_strName", 2}, {"m_XRefGUID", 24}, {"m_ulLocalIndex", 16}};
    // Works on a copy of the shared prefix, so one case cannot add its members to the next one's
    // list.
    auto with = [&](std::vector<tMember> rest)
    {
        std::vector<tMember> all = xref;
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    struct tCase
    {
        MXReflectedDataType* m_pType;
        std::vector<tMember> m_aMembers;
    };
    // The lists are compared as whole vectors, so a member that is added, removed, renamed,
    // retyped or moved fails its case. An empty list, as for the swap chain and the camera, means
    // that Members() must return nothing.
    const tCase cases[] = {
        {MXProjectData_Core_Raw_RenderPass::GetReflectedDataType(),
         with({{"m_pShader", 19},
               {"m_pShader_AlphaTest", 19},
               {"m_pShader_Skinned_AlphaTest", 19},
               {"m_pShader_Skinned", 19},
               {"m_bAddParticlesToVisible", 12},
               {"m_bDebugPrimitivesToVisible", 12},
               {"m_bLightPrimitivesToVisible", 12},
               {"m_bShadowCastersToVisible", 12}})},
        {MXProjectData_Core_RenderNodePin::GetReflectedDataType(),
         {{"m_strPinName", 2}, {"m_eType", 4}, {"m_pDataType", 19}, {"m_pPinData", 19}}},
        {MXProjectData_Core_RenderNode::GetReflectedDataType(),
         {{"m_strNodeType", 2},
          {"m_strDisplayName", 2},
          {"m_pInputNodeDataType", 19},
          {"m_pNodeInputData", 19},
          {"m_pOutputNodeDataType", 19},
          {"m_pNodeOutputData", 19},
          {"m_pRenderPass", 19}}},
        {MXProjectData_Core_RenderPipeline::GetReflectedDataType(),
         with({{"m_apNodes", 22}, {"m_apGlobalPins", 22}, {"m_apConfigSets", 22}, {"m_apBufferSets", 22}})},
        {MXProjectData_Core_RenderBuffer::GetReflectedDataType(),
         {{"m_strName", 2},
          {"m_ulWidth", 16},
          {"m_ulHeight", 16},
          {"m_eFormat", 4},
          {"m_bGetResolutionFromAppResolution", 12},
          {"m_fResolutionMult", 5},
          {"m_bUpdatedFromCPU", 12},
          {"m_bDrawDebug", 12},
          {"m_vDebugDrawPos", 7},
          {"m_vDebugDrawSize", 7}}},
        {MXProjectData_Core_RenderBufferSet::GetReflectedDataType(), with({{"m_apRenderBuffer", 22}})},
        {MXProjectData_Core_RenderBufferSetRef::GetReflectedDataType(), {{"m_pBufferSet", 19}}},
        {MXProjectData_Core_RenderPipeline_TopLevel::GetReflectedDataType(),
         {{"m_apPipelines", 22}, {"m_apRenderBuffetSets", 22}, {"m_apRenderPasses", 22}}},
        {MXProjectData_Core_RenderNodePinData_Texture::GetReflectedDataType(), {{"m_pTexture", 19}}},
        {MXProjectData_Core_RenderNodePinData_Float2::GetReflectedDataType(), {{"m_vData", 7}}},
        {MXProjectData_Core_RenderNodePinData_Bool::GetReflectedDataType(), {{"m_bData", 12}}},
        {MXProjectData_Core_RenderNodePinData_SwapChain::GetReflectedDataType(), {}},
        {MXProjectData_Core_RenderNodePinData_Camera::GetReflectedDataType(), {}},
    };
    for (const tCase& test : cases)
        EXPECT_EQ(Members(test.m_pType), test.m_aMembers) << test.m_pType->GetName();

    // Cross-references and editor attributes that the stored data and the editor rely on.
    const MXReflectedDataType* pass = MXProjectData_Core_Raw_RenderPass::GetReflectedDataType();
    // Appearing in the member list does not mean being written out: this index is reflected like
    // the rest, yet has to carry the attribute that excludes it.
    EXPECT_TRUE(Member(pass, "m_ulLocalIndex")->HasAttribute<MXAttribute_NoSerialize>());
    EXPECT_TRUE(Member(pass, "m_pShader_Skinned")->HasAttribute<MXAttribute_XRef>());
    EXPECT_EQ(Member(pass, "m_pShader")->GetAttribute<MXAttribute_ColumnDropDownEditor>()->GetFlag(), 1);
    EXPECT_TRUE(Member(MXProjectData_Core_RenderNode::GetReflectedDataType(), "m_pRenderPass")
                    ->HasAttribute<MXAttribute_XRef>());
    EXPECT_TRUE(Member(MXProjectData_Core_RenderBufferSetRef::GetReflectedDataType(), "m_pBufferSet")
                    ->HasAttribute<MXAttribute_XRef>());
    const MXReflectedDataType* pipeline = MXProjectData_Core_RenderPipeline::GetReflectedDataType();
    // Unlike m_apNodes, which has a display name, this member must carry no attribute at all.
    EXPECT_TRUE(Member(pipeline, "m_apBufferSets")->GetAttributes().empty());
    EXPECT_STREQ(Member(pipeline, "m_apNodes")->GetAttribute<MXAttribute_DisplayName>()->GetText(), "Nodes");
    EXPECT_STREQ(pipeline->GetAttribute<MXAttribute_Editor>()->GetText(), "MXToolComponent_RenderPipeline");
    EXPECT_NE(MXProjectData_Core_RenderNode::GetReflectedDataType()
                  ->GetAttribute<MXAttribute_CtorByTypeInheritance>(),
              nullptr);
}

TEST_F(PipelineDataTest, NodesAndPinsAreMadeByType)
{
    // Given a handler name, the constructor derives the display name, finds the input type and
    // creates an input record whose pointers start as null.
    MXProjectData_Core_RenderNode node("MXTestShadowHandler");
    EXPECT_EQ(node.m_strDisplayName, "Render Node: MXTestShadowHandler");
    EXPECT_EQ(node.m_pInputNodeDataType, MXTestShadowHandler_Input::GetReflectedDataType());
    ASSERT_NE(node.m_pNodeInputData, nullptr);
    EXPECT_EQ(static_cast<MXTestShadowHandler_Input*>(node.m_pNodeInputData)->m_pTarget, nullptr);
    // The fixture declares no output record for this handler, so the type and the data both stay
    // null. That is a valid state for a node.
    EXPECT_EQ(node.m_pOutputNodeDataType, nullptr);
    EXPECT_EQ(node.m_pNodeOutputData, nullptr);
    EXPECT_TRUE(node.m_bNewCommandBuffer);
    // A node that stands alone does not free its records, so the test does. It goes through the
    // type's object constructor, the same way the record's type is known at run time, and the
    // node's pointer is not used afterwards.
    MXTestShadowHandler_Input::GetReflectedDataType()->GetObjectConstructor()->Destroy(node.m_pNodeInputData);
    // A default-constructed node has no handler name to build a display name from and falls back
    // to a fixed text.
    EXPECT_EQ(MXProjectData_Core_RenderNode().m_strDisplayName, "[UNNAMED]");

    std::vector<MXReflectedObjCtorContext*> contexts;
    // Fills the vector with heap-allocated contexts that belong to the caller; they are deleted
    // further down.
    MXProjectData_Core_RenderNodePin::GetPinContexts(contexts, nullptr, nullptr, nullptr);
    std::vector<std::pair<std::string, uint64_t>> choices;
    // m_uqValue4 holds the pin type. Entry 1 has 13 here, and the pin built from that entry below
    // reports RENDERNODEPIN_RENDERTARGET.
    for (MXReflectedObjCtorContext* context : contexts)
        choices.emplace_back(context->m_strName, context->m_uqValue4);
    // The sequence of the choices is checked as well as their numbers. It does not follow the
    // numeric values (0, 13, 8, ...), and the indices 1 and 8 used below depend on it.
    EXPECT_EQ(choices, (std::vector<std::pair<std::string, uint64_t>>{{"Texture", 0},
                                                                      {"Render Target", 13},
                                                                      {"Swap Chain", 8},
                                                                      {"Shader", 1},
                                                                      {"Float", 9},
                                                                      {"Float2", 10},
                                                                      {"Float3", 11},
                                                                      {"Float4", 12},
                                                                      {"Camera", 7},
                                                                      {"Bool", 14}}));

    // A render target pin holds a texture record. What marks it as a render target is m_eType, so
    // code that looks at m_pDataType alone cannot tell the two apart.
    MXProjectData_Core_RenderNodePin target(*contexts[1]);
    EXPECT_EQ(target.m_strPinName, "Render Target");
    EXPECT_EQ(target.m_eType, RENDERNODEPIN_RENDERTARGET);
    EXPECT_EQ(target.m_pDataType, MXProjectData_Core_RenderNodePinData_Texture::GetReflectedDataType());
    ASSERT_NE(target.m_pPinData, nullptr);
    EXPECT_EQ(static_cast<MXProjectData_Core_RenderNodePinData_Texture*>(target.m_pPinData)->m_pTexture,
              nullptr);
    // A pin on its own leaves its data to the caller, and the delete has to go through the
    // record's real type.
    delete static_cast<MXProjectData_Core_RenderNodePinData_Texture*>(target.m_pPinData);
    for (MXReflectedObjCtorContext* context : contexts)
        delete context;

    // The editor's "By Type" attribute offers the same choices and builds pins from them.
    auto* byType =
        MXProjectData_Core_RenderNodePin::GetReflectedDataType()->GetAttribute<MXAttribute_CtorByContext>();
    ASSERT_NE(byType, nullptr);
    EXPECT_STREQ(byType->GetLabel(), "By Type");
    // These entries are reference-counted, so they need no delete loop like the contexts above.
    std::vector<MXRefPtr<MXAttribute_ConstructorBase>> constructors;
    byType->GetCtorAttribs(constructors, nullptr, nullptr, nullptr);
    // Must hold before index 8 is read, hence an assertion that stops the test.
    ASSERT_EQ(constructors.size(), 10u);
    EXPECT_STREQ(constructors[8]->GetLabel(), "Camera");
    // CreateObject hands a new pin to the caller, and the unique_ptr takes it over. It frees the
    // pin but not the pin's data, which is why the camera record is deleted separately below.
    std::unique_ptr<MXProjectData_Core_RenderNodePin> camera(static_cast<MXProjectData_Core_RenderNodePin*>(
        constructors[8]->CreateObject(nullptr, nullptr, nullptr)));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->m_eType, RENDERNODEPIN_CAMERA);
    EXPECT_EQ(camera->m_strPinName, "Camera");
    EXPECT_EQ(camera->m_pDataType, MXProjectData_Core_RenderNodePinData_Camera::GetReflectedDataType());
    delete static_cast<MXProjectData_Core_RenderNodePinData_Camera*>(camera->m_pPinData);

    // Without a context there is no layout to create a record from, so the pin has neither type,
    // name nor data.
    MXProjectData_Core_RenderNodePin plain;
    EXPECT_EQ(plain.m_eType, RENDERNODEPIN_NONE);
    EXPECT_TRUE(plain.m_strPinName.empty());
    EXPECT_EQ(plain.m_pPinData, nullptr);

    // The pin type 9 is a valid one, Float in the list above. What is refused is the null layout,
    // because the constructor could not create the pin's data without it.
    ExpectFatal(
        [] { MXProjectData_Core_RenderNodePin(MXReflectedObjCtorContext("Broken", 0, 0, 0, nullptr, 9)); },
        "Default",
        "Render Node constructor by context expected a valid payload, that is the pin data layout.");
}

TEST_F(PipelineDataTest, SharedPinDataStaysOneRecordThroughSaveLoadAndClone)
{
    // Kept outside the pipeline on purpose: all three pipelines refer to this one pass, so it must
    // outlive them and is deleted last.
    auto* pass = new MXProjectData_Core_Raw_RenderPass;
    pass->m_strName = "gbuffer_test";
    std::unique_ptr<MXProjectData_Core_RenderPipeline> pipeline(MakePipeline("shared_pipeline", pass));
    // Holds a copy against the original. A failing ASSERT leaves just this lambda, not the test,
    // but it still stops the indexing that follows it here.
    auto check = [&](const MXProjectData_Core_RenderPipeline& copy, const char* how)
    {
        ASSERT_EQ(copy.m_apNodes.size(), 1u) << how;
        ASSERT_EQ(copy.m_apGlobalPins.size(), 2u) << how;
        const auto* input =
            static_cast<const MXTestShadowHandler_Input*>(copy.m_apNodes[0]->m_pNodeInputData);
        ASSERT_NE(input, nullptr) << how;
        // This check and the next belong together. Two separate records in the copy would fail
        // this one, while a copy that kept the original's pointer would fail the next.
        EXPECT_EQ(input->m_pTarget, copy.m_apGlobalPins[0]->m_pPinData) << how << ": one shared record";
        EXPECT_NE(input->m_pTarget, pipeline->m_apGlobalPins[0]->m_pPinData)
            << how << ": a record of its own";
        EXPECT_EQ(input->m_pStrength, copy.m_apGlobalPins[1]->m_pPinData) << how;
        EXPECT_FLOAT_EQ(input->m_pStrength->m_fData, 0.75f) << how;
        // The pass is a cross-reference, so the opposite rule applies: the copy must point at the
        // very same object instead of getting a new one.
        EXPECT_EQ(copy.m_apNodes[0]->m_pRenderPass, pass) << how << ": passes stay the registered ones";
        EXPECT_TRUE(copy.m_apNodes[0]->m_bNewCommandBuffer) << how;
        EXPECT_EQ(copy.m_apGlobalPins[0]->m_eType, RENDERNODEPIN_RENDERTARGET) << how;
        ASSERT_EQ(copy.m_apConfigSets.size(), 1u) << how;
        // The set does contain a default, order 1. It becomes active when GetDefaultConfigOrder is
        // called, and nobody has called it on the copy.
        EXPECT_EQ(copy.m_apConfigSets[0]->GetActiveConfig(), nullptr) << how << ": no selection is stored";
    };

    // The original stays alive while its bytes are loaded and while it is cloned, so records of
    // the copies can be told from its own by address.
    const std::vector<uint8_t> bytes =
        Save(pipeline.get(), MXProjectData_Core_RenderPipeline::GetReflectedDataType());
    std::unique_ptr<MXProjectData_Core_RenderPipeline> loaded(Load<MXProjectData_Core_RenderPipeline>(bytes));
    ASSERT_NE(loaded, nullptr);
    check(*loaded, "loaded");

    std::unique_ptr<MXProjectData_Core_RenderPipeline> clone(static_cast<MXProjectData_Core_RenderPipeline*>(
        Reflection()->Clone(pipeline.get(), MXProjectData_Core_RenderPipeline::GetReflectedDataType())));
    ASSERT_NE(clone, nullptr);
    check(*clone, "cloned");
    EXPECT_EQ(clone->m_strName, "shared_pipeline");
    // The name is carried over but the GUID is not, since two live pipelines with one GUID would
    // be the same target for a cross-reference.
    EXPECT_NE(clone->m_XRefGUID, pipeline->m_XRefGUID);
    // Destroying the three pipelines frees each shared record exactly once (the sanitizers check it).
    clone.reset();
    loaded.reset();
    pipeline.reset();
    delete pass;
}

// A drawing node's texture pin shares the swap-chain pin's data to draw into the back buffer; the record
// keeps its own type, so the swap chain still fits in it after saving, loading and cloning.
TEST_F(PipelineDataTest, TexturePinsShareTheSwapChainPinThroughSaveLoadAndClone)
{
    // Owned from the start, and the node and the pin are freed along with it. The pin's data is a
    // swap chain record throughout.
    auto pipeline = std::make_unique<MXProjectData_Core_RenderPipeline>();
    pipeline->m_strName = "backbuffer_pipeline";
    auto* node = new MXProjectData_Core_RenderNode("MXTestShadowHandler");
    auto* pin = new MXProjectData_Core_RenderNodePin(MXReflectedObjCtorContext(
        "SwapChain", 0, 0, 0, MXProjectData_Core_RenderNodePinData_SwapChain::GetReflectedDataType(),
        RENDERNODEPIN_SWAPCHAIN));
    // The cast changes the pointer's static type, not the record. The pin's m_pDataType still says
    // swap chain, and that is what a copy has to be created from.
    static_cast<MXTestShadowHandler_Input*>(node->m_pNodeInputData)->m_pTarget =
        static_cast<MXProjectData_Core_RenderNodePinData_Texture*>(pin->m_pPinData);
    pipeline->m_apNodes.push_back(node);
    pipeline->m_apGlobalPins.push_back(pin);

    // Opened before saving, so that messages from the save, the load and the clone all land in it.
    MXTestLogInterface log;
    const std::vector<uint8_t> bytes =
        Save(pipeline.get(), MXProjectData_Core_RenderPipeline::GetReflectedDataType());
    std::unique_ptr<MXProjectData_Core_RenderPipeline> loaded(Load<MXProjectData_Core_RenderPipeline>(bytes));
    std::unique_ptr<MXProjectData_Core_RenderPipeline> clone(static_cast<MXProjectData_Core_RenderPipeline*>(
        Reflection()->Clone(pipeline.get(), MXProjectData_Core_RenderPipeline::GetReflectedDataType())));
    // Both copies go through the same checks, and the trace below names the one that failed. The
    // null check comes before the first access.
    for (const MXProjectData_Core_RenderPipeline* copy : {loaded.get(), clone.get()})
    {
        SCOPED_TRACE(copy == loaded.get() ? "loaded" : "cloned");
        ASSERT_NE(copy, nullptr);
        const MXProjectData_Core_RenderNodePin& swapPin = *copy->m_apGlobalPins[0];
        EXPECT_EQ(swapPin.m_pDataType,
                  MXProjectData_Core_RenderNodePinData_SwapChain::GetReflectedDataType());
        EXPECT_EQ(
            static_cast<const MXTestShadowHandler_Input*>(copy->m_apNodes[0]->m_pNodeInputData)->m_pTarget,
            swapPin.m_pPinData);
    }
    EXPECT_EQ(log.Count(MX_LOG_WARNING, ""), 0) << "no pointer was refused";
    // Stricter than the warning count: each captured message fails the test, whatever its level,
    // and is printed as the failure text.
    for (const tLoggedMessage& message : log.m_aMessages)
        ADD_FAILURE() << message.m_strText;
    // Another type is still refused.
    EXPECT_FALSE(MXIsLayoutView(MXProjectData_Core_RenderNodePinData_Float::GetReflectedDataType(),
                                MXProjectData_Core_RenderNodePinData_Texture::GetReflectedDataType()));
}

TEST_F(PipelineDataTest, LoadedTemplatesAreFoundByNameUntilTheirRecordGoes)
{
    // Owns what is pushed into its three lists, so deleting it later frees the pass, the pipeline
    // and the buffer set.
    auto* top = new MXProjectData_Core_RenderPipeline_TopLevel;
    auto* pass = new MXProjectData_Core_Raw_RenderPass;
    pass->m_strName = "gbuffer_lookup";
    pass->m_bShadowCastersToVisible = true;
    top->m_apRenderPasses.push_back(pass);
    // The pass is now in two places: the top-level list owns it, while the pipeline's node refers
    // to it.
    top->m_apPipelines.push_back(MakePipeline("deferred_pipeline_test", pass));
    auto* set = new MXProjectData_Core_RenderBufferSet;
    auto* buffer = new MXProjectData_Core_RenderBuffer;
    buffer->m_strName = "shadow_target";
    set->m_apRenderBuffer.push_back(buffer);
    top->m_apRenderBuffetSets.push_back(set);
    // A pipeline does not hold buffer sets directly. It owns small reference records whose pointer
    // is a cross-reference to a set that the top-level record owns.
    auto* reference = new MXProjectData_Core_RenderBufferSetRef;
    reference->m_pBufferSet = set;
    top->m_apPipelines[0]->m_apBufferSets.push_back(reference);
    EXPECT_EQ(set->m_strName, "[DEFAULT]");
    // Replaces the default name with one of its own, so the lookup after loading can match this
    // set by name.
    set->m_strName = "lookup_buffers";

    const std::vector<uint8_t> bytes =
        Save(top, MXProjectData_Core_RenderPipeline_TopLevel::GetReflectedDataType());
    // The originals have to go before the load. Otherwise a lookup by name could return one of
    // them and the test would pass without the load having registered anything.
    delete top;
    EXPECT_EQ(MXProjectData_Core_RenderPipeline::FindByName("deferred_pipeline_test"), nullptr);

    MXProjectData_Core_RenderPipeline_TopLevel* loaded =
        Load<MXProjectData_Core_RenderPipeline_TopLevel>(bytes);
    ASSERT_NE(loaded, nullptr);
    MXProjectData_Core_RenderPipeline* found =
        MXProjectData_Core_RenderPipeline::FindByName("deferred_pipeline_test");
    ASSERT_NE(found, nullptr);
    MXProjectData_Core_Raw_RenderPass* foundPass =
        MXProjectData_Core_Raw_RenderPass::FindByName("gbuffer_lookup");
    ASSERT_NE(foundPass, nullptr);
    // A value set before saving, which shows that the pass found by name was filled from the bytes
    // and is not a fresh default.
    EXPECT_TRUE(foundPass->m_bShadowCastersToVisible);
    EXPECT_EQ(found->m_apNodes[0]->m_pRenderPass, foundPass) << "cross-references resolve into the same read";
    ASSERT_EQ(found->m_apBufferSets.size(), 1u);
    // Followed through the reference record; the next checks expect the pointer to lead to the set
    // registered by the same load.
    MXProjectData_Core_RenderBufferSet* foundSet = found->m_apBufferSets[0]->m_pBufferSet;
    ASSERT_NE(foundSet, nullptr);
    EXPECT_EQ(foundSet, MXProjectData_Core_RenderBufferSet::FindByName("lookup_buffers"));
    EXPECT_NE(foundSet->FindBuffer("shadow_target"), nullptr);
    // The buffer and the pin share the name "shadow_target", yet each is found through its own
    // owner, so the names do not clash.
    EXPECT_EQ(found->FindPin("shadow_target"), found->m_apGlobalPins[0]);
    EXPECT_EQ(found->FindPin("Shadow_Target"), nullptr) << "pins are found by exact name";

    // One delete has to take the pipeline, the pass and the buffer set out of their name lookups.
    // A name left behind would lead to freed memory.
    delete loaded;
    EXPECT_EQ(MXProjectData_Core_RenderPipeline::FindByName("deferred_pipeline_test"), nullptr);
    EXPECT_EQ(MXProjectData_Core_Raw_RenderPass::FindByName("gbuffer_lookup"), nullptr);
    EXPECT_EQ(MXProjectData_Core_RenderBufferSet::FindByName("lookup_buffers"), nullptr);
}

TEST_F(PipelineDataTest, RenderPassFrameSlotsRotateAndFreeTheirItems)
{
    // Counts its living instances through a reference to the test's variable, which makes it
    // visible when a slot lets go of its items.
    struct Counted : MXRenderPassVisibleItem
    {
        explicit Counted(int& live) : m_iLive(live) { ++m_iLive; }
        ~Counted() override { --m_iLive; }
        int& m_iLive;
    };
    int live = 0;
    MXProjectData_Core_Raw_RenderPass pass;
    // Items are collected for the coming frame. At index 0 the next slot is slot 1, so this one
    // becomes visible after the first advance.
    pass.GetNextSlot().m_apVisibleItems.push_back(std::make_unique<Counted>(live));
    pass.AdvanceFrameSlot(); // frame 0 done: slot 1 becomes current
    EXPECT_EQ(pass.GetFrameSlotIndex(), 1u);
    EXPECT_EQ(pass.GetCurrentSlot().m_apVisibleItems.size(), 1u);
    // Moves from slot 1 to slot 2 and clears slot 1, taking the live count from 1 to 0.
    pass.AdvanceFrameSlot();
    EXPECT_EQ(live, 0) << "clearing the finished slot releases its items";
    // The third advance wraps around, so the index runs 0, 1, 2, 0 over three slots.
    pass.AdvanceFrameSlot();
    EXPECT_EQ(pass.GetFrameSlotIndex(), 0u);
}

TEST_F(PipelineDataTest, BuffersOfOneSizeShareOneTarget)
{
    MXProjectData_Core_RenderBuffer buffer;
    EXPECT_EQ(buffer.m_eFormat, FORMAT_RGBA);
    EXPECT_STREQ(MXEnumConverter<tTextureFormat>::Get().GetString(buffer.m_eFormat), "FORMAT_RGBA");
    EXPECT_EQ(buffer.m_vDebugDrawSize, MXVector2(512, 512));
    buffer.m_fResolutionMult = 0.5f;
    // The application's size is scaled by the multiplier: 1280 x 0.5 = 640 and 720 x 0.5 = 360.
    const auto key = buffer.GetTargetSize(1280, 720);
    EXPECT_EQ(key.m_ulWidth, 640u);
    EXPECT_EQ(key.m_ulHeight, 360u);
    // Now the buffer's own size is the base and the application's is ignored, but the multiplier
    // still applies: 333 x 0.5 = 166.5, cut to 166.
    buffer.m_bGetResolutionFromAppResolution = false;
    buffer.m_ulWidth = 333;
    buffer.m_ulHeight = 101;
    EXPECT_EQ(buffer.GetTargetSize(1280, 720).m_ulWidth, 166u) << "truncated";

    int created = 0, destroyed = 0;
    // Its address serves as the target. The buffer just hands the pointer back, so no graphics
    // device is needed.
    int texture = 0;
    auto create = [&](const MXProjectData_Core_RenderBuffer::tSizeKey&) -> void*
    {
        ++created;
        return &texture;
    };
    auto destroy = [&](void* target)
    {
        EXPECT_EQ(target, &texture);
        ++destroyed;
    };
    // The first call creates the target; the second finds one for the same size and adds a user
    // instead, so create runs once for two acquires.
    EXPECT_EQ(buffer.AcquireTarget(key, create), &texture);
    EXPECT_EQ(buffer.AcquireTarget(key, create), &texture);
    EXPECT_EQ(created, 1);
    // The key is a copy taken before the buffer's size was changed, so it still names the 640x360
    // target. This release takes the users from two to one and destroys nothing; the next one
    // reaches zero.
    buffer.ReleaseTarget(key, destroy);
    EXPECT_EQ(destroyed, 0);
    buffer.ReleaseTarget(key, destroy);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(buffer.GetSharedTargets().empty());
    MXTestLogInterface log;
    // One release too many: the entry is gone, so the call logs a warning and must not run destroy
    // a second time.
    buffer.ReleaseTarget(key, destroy);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(log.Contains(MX_LOG_WARNING, "has no target of 640x360"));
}

TEST_F(PipelineDataTest, ConfigSelectionByOrderAndDefault)
{
    std::unique_ptr<MXProjectData_Core_RenderConfigSet> set(
        MakeSet("SSAO_test", {{0, false}, {1, false}, {2, true}}));
    // This call is more than a query: it makes the default config current, so it has to come
    // before GetActiveConfig here.
    EXPECT_EQ(set->GetDefaultConfigOrder(), 2u);
    EXPECT_EQ(set->GetActiveConfig(), set->m_apConfigs[2]) << "the default becomes current";
    set->SelectConfigByOrder(0);
    // Answers 0 although the set was built with order 2 as its default, so an explicit selection
    // takes precedence.
    EXPECT_EQ(set->GetDefaultConfigOrder(), 0u);
    set->SelectConfigByOrder(5);
    EXPECT_EQ(set->GetActiveConfig(), set->m_apConfigs[0]) << "an unknown order changes nothing";

    std::unique_ptr<MXProjectData_Core_RenderConfigSet> none(MakeSet("none_test", {{0, false}, {1, false}}));
    // With no default the answer is 0 as well, the same as for a real order 0. GetActiveConfig
    // being null is what tells the cases apart.
    EXPECT_EQ(none->GetDefaultConfigOrder(), 0u);
    EXPECT_EQ(none->GetActiveConfig(), nullptr);

    // Order 1 sits at index 0 and at index 2. Selecting it yields index 2, so the search does not
    // stop at the first match.
    std::unique_ptr<MXProjectData_Core_RenderConfigSet> twice(
        MakeSet("twice_test", {{1, false}, {0, false}, {1, false}}));
    twice->SelectConfigByOrder(1);
    EXPECT_EQ(twice->GetActiveConfig(), twice->m_apConfigs[2]) << "the last match wins";
}

TEST_F(PipelineDataTest, SavedConfigSetHoldsItsNameTwice)
{
    std::unique_ptr<MXProjectData_Core_RenderConfigSet> set(MakeSet("QualitySetNameX", {{0, true}}));
    const std::vector<uint8_t> bytes =
        Save(set.get(), MXProjectData_Core_RenderConfigSet::GetReflectedDataType());
    // The config inside is called "order 0", so both occurrences belong to the set itself.
    EXPECT_EQ(CountOccurrences(bytes, "QualitySetNameX"), 2);
    set.reset();
    std::unique_ptr<MXProjectData_Core_RenderConfigSet> loaded(
        Load<MXProjectData_Core_RenderConfigSet>(bytes));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_strName, "QualitySetNameX");
    // Has to run before the next check: the loaded set starts without a selection, and this call
    // makes its default current.
    EXPECT_EQ(loaded->GetDefaultConfigOrder(), 0u);
    EXPECT_EQ(loaded->GetActiveConfig(), loaded->m_apConfigs[0]);
}
