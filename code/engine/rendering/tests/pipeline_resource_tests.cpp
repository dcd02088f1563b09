// The render-pipeline resource type: its descriptor's answers, and a pipeline template that is found by
// name once its raw file loads and is gone after the unload.
#include "RenderTestSupport.h"
#include "Rendering/MXProjectData_Core_RenderPipeline.h"
#include "Rendering/MXResourcePlugin_Core_RenderPipeline.h"
#include "ResourceSystemScratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace render_test;

namespace
{
// Runs the resource system on a scratch folder with the render pipeline type as its one
// descriptor, and can write a raw file for it to load.
class PipelineResourceTest : public ResourceSystemScratchTest
{
protected:
    void SetUp() override
    {
        // Reflection is brought up before the base fixture starts, and the system is then
        // restarted with the descriptor under test.
        Reflection();
        ResourceSystemScratchTest::SetUp();
        Restart({MXResourceDescriptor_Core_RenderPipeline::GetInstance()});
    }
    // Takes over top: the table frees it when the function returns, so the caller must not touch
    // it or anything it owns afterwards.
    void WriteRaw(const char* name, MXProjectData_Core_RenderPipeline_TopLevel* top)
    {
        MXResource::tDataTable table;
        auto* entry = new MXResource::tDataEntry;
        // The type goes in next to the data pointer, so the table knows how to save and later free
        // the record.
        entry->m_pType = MXProjectData_Core_RenderPipeline_TopLevel::GetReflectedDataType();
        entry->m_pData = top;
        table.m_apData.push_back(entry);
        const std::vector<uint8_t> bytes = Save(&table, MXResource::tDataTable::GetReflectedDataType());
        // For "deferred_pipeline" this gives
        // raw/renderpipeline/deferred_pipeline.rawrenderpipeline. The folder is the one the
        // descriptor names as its import folder.
        const std::filesystem::path path =
            DataFile("raw/renderpipeline/" + std::string(name) + ".rawrenderpipeline");
        // An ofstream does not create missing folders; without this the file would not open and
        // nothing would be written.
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps newline bytes in the data from being translated. The temporary stream
        // closes at the end of the statement, so the file is complete before the system reads it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};
} // namespace

TEST_F(PipelineResourceTest, DescriptorAnswers)
{
    MXResourceDescriptor_Core_RenderPipeline* descriptor =
        MXResourceDescriptor_Core_RenderPipeline::GetInstance();
    EXPECT_STREQ(descriptor->GetTypeName(), "Rendering_Pipeline");
    EXPECT_STREQ(descriptor->GetShortName(), "renderpipeline");
    EXPECT_STREQ(descriptor->GetFileTypeName(), "renderpipeline");
    EXPECT_STREQ(descriptor->GetImportFolder(), "renderpipeline");
    EXPECT_EQ(descriptor->GetRawDataType(),
              MXProjectData_Core_RenderPipeline_TopLevel::GetReflectedDataType());
    EXPECT_EQ(descriptor->GetPayloadDataType(), nullptr);
    // No payload type goes with no payload part. A single true among the three answers fails the
    // check.
    EXPECT_FALSE(descriptor->HasPayloadPart() || descriptor->HasCookedPart() ||
                 descriptor->CooksPerRenderApi());
    EXPECT_EQ(descriptor->GetRawLoadPriority(), 3);
    EXPECT_EQ(descriptor->GetAuxiliarySetting(), 2);
    EXPECT_TRUE(descriptor->IsStaticByDefault() && descriptor->IsCritical() &&
                descriptor->LoadsPayloadAtStartup());
    EXPECT_FALSE(descriptor->ImportsAtStartup());
    EXPECT_EQ(descriptor->GetResourceType(), *MXResourcePlugin_Core_RenderPipeline::GetStaticType());
    // Every pin data type exists before any pipeline data is read.
    for (const char* name : {"MXProjectData_Core_RenderNodePinData_SwapChain",
                             "MXProjectData_Core_RenderNodePinData_Camera", "MXProjectData_Core_RenderNode",
                             "MXProjectData_Core_RenderBufferSet", "MXProjectData_Core_RenderConfigSet"})
        EXPECT_NE(Reflection()->FindDataType(name), nullptr) << name;
}

TEST_F(PipelineResourceTest, DeferredPipelineIsFoundWhileItsRawDataIsLoaded)
{
    auto* top = new MXProjectData_Core_RenderPipeline_TopLevel;
    auto* pipeline = new MXProjectData_Core_RenderPipeline;
    pipeline->m_strName = "deferred_pipeline";
    top->m_apPipelines.push_back(pipeline);
    auto* pass = new MXProjectData_Core_Raw_RenderPass;
    pass->m_strName = "gbuffer";
    top->m_apRenderPasses.push_back(pass);
    WriteRaw("deferred_pipeline", top); // the table owned and freed it
    // Shows that the writer's own record has left the lookup, so a later hit can come from the
    // load alone.
    EXPECT_EQ(MXProjectData_Core_RenderPipeline::FindByName("deferred_pipeline"), nullptr);

    // The resource object exists before its data does; the load is requested separately below.
    MXResource* resource = m_pSystem->GetResourceByName(
        MXResourceDescriptor_Core_RenderPipeline::GetInstance(), "deferred_pipeline", true);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->GetType(), *MXResourcePlugin_Core_RenderPipeline::GetStaticType());
    m_pSystem->RequestResourceLoad(resource, true, false, false);
    // The request is worked off by running the system, so the lookup has to wait until it is idle.
    ASSERT_TRUE(RunUntilIdle());
    MXProjectData_Core_RenderPipeline* found =
        MXProjectData_Core_RenderPipeline::FindByName("deferred_pipeline");
    ASSERT_NE(found, nullptr);
    // Needed to compare addresses: the lookup must return the record the resource holds, not a
    // copy that could outlive it.
    auto* raw = static_cast<MXProjectData_Core_RenderPipeline_TopLevel*>(resource->GetCommonRawData());
    ASSERT_NE(raw, nullptr);
    ASSERT_EQ(raw->m_apPipelines.size(), 1u);
    EXPECT_EQ(raw->m_apPipelines[0], found) << "the registered template is the resource's own record";
    EXPECT_NE(MXProjectData_Core_Raw_RenderPass::FindByName("gbuffer"), nullptr);

    // Unloading frees the raw record, and both names must disappear with it. The pointers found
    // and raw are not used after this.
    m_pSystem->RequestResourceUnload(resource, true, false, false);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(MXProjectData_Core_RenderPipeline::FindByName("deferred_pipeline"), nullptr);
    EXPECT_EQ(MXProjectData_Core_Raw_RenderPass::FindByName("gbuffer"), nullptr);
}
