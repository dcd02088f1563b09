// The "ogl" resource plug-in, the texture cooker and binder on a real resource system, and how render
// code reaches a texture through its raw data.
#include "FileManager/MXFileSystemManager.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Importers/MXCoreImporters.h"
#include "JobSystem/MXJob.h"
#include "JobSystem/MXJobSystem.h"
#include "MessageSystem/MXMessageInterface.h"
#include "MessageSystem/MXMessageSystem.h"
#include "RenderGL/MXProjectData_Core_Cooked_Texture_GL.h"
#include "RenderGL/MXRenderer_GL.h"
#include "RenderGL/MXResourceCooker_Texture.h"
#include "RenderGL/MXResourcePlugin_Core_OGL.h"
#include "RenderGL/MXTexture.h"
#include "RenderInterfaceTestSupport.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXProjectData_Core_Shader.h"
#include "Rendering/MXRendererProcess.h"
#include "Rendering/MXTextureReload.h"
#include "ResourceSystem/MXResourceSystemTypes.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "ScratchFolder.h"
#include "TypeManager/MXTypeManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace gl_test;

namespace
{
// Makes the reflection singleton on first use and returns the same one afterwards. No fixture here
// tears it down, so tests later in the process share the instance the first one made.
MXReflectionInterface* Reflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    return MXReflectionInterface::GetInstance();
}

// A resource system on a scratch data folder with the texture type and the "ogl" plug-in registered.
class TextureResourceTest : public testing::Test
{
protected:
    // The steps build on one another: the startup location is set before the resource system is
    // made with a project path relative to it, and the context is filled before the plug-in is
    // initialised with it.
    void SetUp() override
    {
        Reflection();
        std::filesystem::create_directories(m_Folder.Path() / "Data/exe");
        m_pFiles = std::make_unique<MXFileSystemManager>();
        // The same folder is written two ways: std::filesystem takes the forward-slash form above,
        // the engine takes the backslash form with a trailing separator.
        m_pFiles->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP,
                                  (m_Folder.EnginePath() + "Data\\exe\\").c_str());
        m_pSystem = std::make_unique<MXResourceSystem_Impl>("linux", "ogl", "..\\project.xml");
        m_Context.m_pReflection = Reflection();
        m_pSystem->FillPluginContext(m_Context);
        m_pSystem->RegisterDescriptor(MXResourceDescriptor_Core_Texture::GetInstance());
        // The plug-in cooks meshes and shaders too: their types are registered before it, as the core
        // plug-in does.
        m_pSystem->RegisterDescriptor(MXResourceDescriptor_Core_Mesh::GetInstance());
        m_pSystem->RegisterDescriptor(MXResourceDescriptor_Core_Shader::GetInstance());
        // As start-up makes it: by the plug-in name the resource system keeps for the render API.
        MXRefPtr<MXTypedObject> plugin = MXTypeManagerImpl::GetInstance()->CreateObject(
            m_pSystem->GetCurrentRenderApi()->m_strPluginTypeName.c_str());
        // The fatal check ends SetUp when the named type is missing or is another class, so the
        // static_cast on the next line is only reached with a pointer of the right type.
        ASSERT_NE(dynamic_cast<MXResourcePlugin_Core_OGL*>(plugin.get()), nullptr);
        static_cast<MXResourcePlugin_Core_OGL*>(plugin.get())->Initialize(m_Context);
    }
    void TearDown() override
    {
        // The resource system goes before the file manager it was set up on. The folder is the
        // first member, so it is destroyed after both.
        m_pSystem.reset();
        m_pFiles.reset();
    }

    tScratchFolder m_Folder;
    std::unique_ptr<MXFileSystemManager> m_pFiles;
    std::unique_ptr<MXResourceSystem_Impl> m_pSystem;
    MXPluginInitContext m_Context;
};

TEST_F(TextureResourceTest, ThePluginRegistersATextureCookerForOglOnly)
{
    // The plug-in object was a local of SetUp and its reference is gone by now: the cooker found
    // here has to outlive the plug-in that registered it.
    MXResourceGroup* group = m_pSystem->GetGroupFor(MXResourceDescriptor_Core_Texture::GetInstance());
    // Exactly one, and fatal: the next line indexes the array, and a second texture cooker would
    // leave it open which one cooks.
    ASSERT_EQ(group->m_apCookers.size(), 1u);
    MXResourceCooker* cooker = group->m_apCookers[0];
    EXPECT_NE(dynamic_cast<MXResourceCooker_Texture*>(cooker), nullptr);
    EXPECT_TRUE(cooker->SupportsRenderApi(m_pSystem->FindRenderApi("ogl")));
    EXPECT_FALSE(cooker->SupportsRenderApi(m_pSystem->FindRenderApi("dx11")));
    EXPECT_FALSE(cooker->SupportsRenderApi(nullptr));
    // Near misses of "ogl" in case, length and a trailing space. They tell an exact comparison
    // from one that ignores case, trims or matches a prefix.
    for (const char* name : {"OGL", "ogl ", "og"})
    {
        MXRenderApiInfo other;
        other.m_strShortName = name;
        // The name is printed between quotes so that the trailing space of "ogl " shows in a
        // failure message.
        EXPECT_FALSE(cooker->SupportsRenderApi(&other)) << '"' << name << '"';
    }
}

// A texture whose source was refused has no raw data: cooking it fails with the reason and writes nothing
// that would load as a texture with nothing behind it.
TEST_F(TextureResourceTest, ATextureWithoutRawDataIsNotCooked)
{
    // Nothing has imported or bound data for this name; the last argument, true, has the lookup
    // make the resource, which therefore exists with no raw part.
    MXResource* refused =
        m_pSystem->GetResourceByName(MXResourceDescriptor_Core_Texture::GetInstance(), "refused", true);
    // The cooker is called directly and not through a load request, so the test can look at the
    // result code, the output stream and the error text separately.
    MXResourceCooker_Texture cooker;
    MXIOStream_MemoryDynamic out;
    EXPECT_EQ(cooker.CookData(&out, refused, m_pSystem->GetCurrentPlatform(), m_pSystem->FindRenderApi("ogl")),
              MXResourceCooker::COOK_FAILED);
    // An empty stream means the refusal came before the first byte was written, so no header of a
    // half-made texture can be left over.
    EXPECT_EQ(out.GetSize(), 0);
    std::string error;
    cooker.GetLastError(error);
    // Only a part of the message is compared, so text around it, such as a resource name, can
    // change without breaking the test.
    EXPECT_NE(error.find("no raw texture data"), std::string::npos) << error;
}

// Stores the value low byte first whatever the byte order of the host: 124 becomes 7C 00 00 00,
// and 0x1000 becomes 00 10 00 00. The string must already reach at + 4 bytes, because indexing
// does not grow it.
void PutU32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A DDS file written from the format's text: a square of 32-bit pixels with blue in the low byte, every
// texel of every mip one colour (red, green, blue, alpha).
std::string SolidDds(uint32_t side, uint32_t mips, tPixel colour)
{
    // The 4-byte magic plus the 124-byte header make 128 bytes. Starting from zeros means the
    // header fields not written below are zero, and the pixel data can simply be appended.
    std::string bytes(128, '\0');
    bytes.replace(0, 4, "DDS ");
    PutU32(bytes, 4, 124);
    PutU32(bytes, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000);
    PutU32(bytes, 12, side);
    PutU32(bytes, 16, side);
    // Bytes in one row of the top mip: a side of 4 gives 16.
    PutU32(bytes, 20, side * 4);
    PutU32(bytes, 28, mips);
    PutU32(bytes, 76, 32);
    PutU32(bytes, 80, 0x40 | 0x1); // RGB with alpha
    PutU32(bytes, 88, 32);
    // The four channel masks must agree with the byte order the loop below appends. Read as a
    // little-endian number, the bytes blue, green, red, alpha put red under 0x00FF0000 and blue
    // under 0x000000FF.
    PutU32(bytes, 92, 0x00FF0000);
    PutU32(bytes, 96, 0x0000FF00);
    PutU32(bytes, 100, 0x000000FF);
    PutU32(bytes, 104, 0xFF000000);
    PutU32(bytes, 108, 0x1000 | 0x400000 | 0x8);
    for (uint32_t m = 0; m < mips; ++m)
    {
        // Each side is half the one before, rounded down and never below 1: 100 gives 100, 50, 25,
        // 12, 6, 3, 1. For a side of 4 and 3 mips the loop appends 16 + 4 + 1 texels, 84 bytes, so
        // the whole file has 212.
        const uint32_t s = std::max(1u, side >> m);
        for (uint32_t i = 0; i < s * s; ++i)
            bytes += std::string{static_cast<char>(colour[2]), static_cast<char>(colour[1]),
                                 static_cast<char>(colour[0]), static_cast<char>(colour[3])};
    }
    return bytes;
}

// Samples texture unit 0 at the middle of the target.
const char* kSamplePixelShader = R"(#version 450
layout(binding = 0) uniform sampler2D diffuse;
layout(location = 0) out vec4 outColor;
void main() { outColor = texture(diffuse, vec2(0.5)); }
)";

// The texture type with its DDS importer and the "ogl" plug-in on a resource system, a renderer for the
// black default and the binder, on the suite's offscreen device. Sources are written before the system
// scans its files.
class TextureBindTest : public RenderInterfaceTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because the renderer and the draws further down use the
        // device it sets up.
        RenderInterfaceTest::SetUp();
        Reflection();
        std::filesystem::create_directories(m_Folder.Path() / "Data/exe");
        // A complete chain of 4, 2 and 1. The colour channels all differ, so red and blue swapped
        // on the way through the importer, cooker or upload would show as 30, 200, 10.
        m_Folder.Write("Data/import/common/texture/rock.dds", SolidDds(4, 3, {10, 200, 30, 255}));
        m_pFiles = std::make_unique<MXFileSystemManager>();
        m_pFiles->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP,
                                  (m_Folder.EnginePath() + "Data\\exe\\").c_str());
        m_pSystem = std::make_unique<MXResourceSystem_Impl>("linux", "ogl", "..\\project.xml");
        MXPluginInitContext context;
        context.m_pReflection = Reflection();
        m_pSystem->FillPluginContext(context);
        m_pSystem->RegisterDescriptor(MXResourceDescriptor_Core_Texture::GetInstance());
        // The plug-in cooks meshes and shaders too: their types are registered before it, as the core
        // plug-in does.
        m_pSystem->RegisterDescriptor(MXResourceDescriptor_Core_Mesh::GetInstance());
        m_pSystem->RegisterDescriptor(MXResourceDescriptor_Core_Shader::GetInstance());
        m_pSystem->RegisterImporter(new MXResourceImporter_DDS);
        // A local again: it is destroyed when SetUp returns, while the cookers and binders it
        // registered go on being used by the tests.
        MXResourcePlugin_Core_OGL plugin;
        plugin.Initialize(context);
        m_pRenderer = std::make_unique<MXRenderer_GL>(false);
        m_pRenderer->RegisterPlugin(context);
        m_pProcess = std::make_unique<MXRendererProcess>();
        // The process gets a plain pointer and the fixture keeps the ownership, which is why
        // TearDown resets the process before the renderer.
        m_pProcess->SetProvider(m_pRenderer.get());
        // The scratch folder starts with no cooked files, so a cooked part can only be loaded if
        // the system is allowed to cook it on demand.
        m_pSystem->SetCookingEnabled(true);
    }
    void TearDown() override
    {
        // The resource system goes first, while the renderer and device behind its bound textures
        // still exist; then the process before the renderer it points to, and the device last, in
        // the base class.
        m_pSystem.reset();
        m_pProcess.reset();
        m_pRenderer.reset();
        m_pFiles.reset();
        RenderInterfaceTest::TearDown();
    }

    // Runs the resource system on the test's thread until Update reports nothing left to do. Load
    // requests only queue work, so a test has to pump before it looks for a loaded part.
    void Pump()
    {
        while (m_pSystem->Update())
        {
        }
    }

    // A texture resource saved with its raw and payload parts, and its raw part loaded.
    MXProjectData_Core_Raw_Texture* SaveTexture(const char* name, uint32_t side, uint32_t mips,
                                                bool allowMipSkip)
    {
        MXResource* resource =
            m_pSystem->GetResourceByName(MXResourceDescriptor_Core_Texture::GetInstance(), name, true);
        auto* raw = new MXProjectData_Core_Raw_Texture;
        raw->m_strName = name;
        raw->m_ulWidth = side;
        raw->m_ulHeight = side;
        raw->m_eFormat = FORMAT_RGBA;
        raw->m_bAllowMipSkip = allowMipSkip;
        auto* payload = new MXProjectData_Core_Raw_Texture_Payload;
        // One level holding the whole mip chain. The pixels stay zero, since the tests that use
        // this helper check sizes and binding and not colours.
        auto& mipList = payload->m_aLevels.emplace_back().m_aMips;
        for (uint32_t m = 0; m < mips; ++m)
        {
            const uint32_t s = std::max(1u, side >> m);
            // Four bytes per pixel: side 8 with 4 mips gives 256, 64, 16 and 4 bytes. The cast
            // comes first so that the product is computed in size_t and not in 32 bits.
            mipList.emplace_back().m_aPixelData.resize(static_cast<size_t>(s) * s * 4);
        }
        resource->BindRawData(raw, nullptr, true);
        resource->BindPayloadData(payload, nullptr);
        // EXPECT and not ASSERT, because the fatal macros return without a value and cannot be
        // used in a function that returns a pointer.
        EXPECT_TRUE(m_pSystem->SaveResource(resource));
        return raw;
    }

    // Looks up without creating, so a name that was never imported or saved gives null instead of
    // an empty resource.
    MXResource* Resource(const char* name)
    {
        return m_pSystem->GetResourceByName(MXResourceDescriptor_Core_Texture::GetInstance(), name, false);
    }

    // Takes the sources in the scratch folder from file to resource: fills the table, imports the
    // textures, then loads the raw part of "rock" only. Returns null after a recorded failure when
    // the resource is missing, so callers assert on the result before using it.
    MXProjectData_Core_Raw_Texture* ImportRock()
    {
        m_pSystem->SetImportTypeList({"texture"});
        m_pSystem->PopulateResourceTable(true);
        m_pSystem->ImportListedTypes(true);
        MXResource* rock = Resource("rock");
        EXPECT_NE(rock, nullptr);
        if (!rock)
            return nullptr;
        // The first flag asks for the raw part and the second for the cooked one. The cooked part
        // is left out on purpose, so that the first GetRenderTexture call of a test is what starts
        // its load.
        m_pSystem->RequestResourceLoad(rock, true, false, false);
        Pump();
        return static_cast<MXProjectData_Core_Raw_Texture*>(rock->GetCommonRawData());
    }

    // What a full-target quad sampling the texture's middle draws.
    tPixel DrawWith(MXTexture* texture)
    {
        auto colour = Target(4, 4);
        m_pInterface->SetRenderTarget(0, colour.get(), true);
        // White matches neither the black default nor the test colours, so a quad that was never
        // drawn cannot pass for a sampled texture.
        ClearColor(1, {255, 255, 255, 255});
        auto pass = Compile(CookedPass("sample", kColorVertexShader, kSamplePixelShader).get());
        m_pInterface->SetShaderPass(pass.get());
        // Slot 0 matches binding 0 in the pixel shader above.
        m_pInterface->SetTexture(0, texture);
        auto quad = Quad(FullQuad(1, 1, 1, 1));
        DrawQuad(pass.get(), quad.get());
        // Every pixel samples the same point, the texture's middle, so the first one stands for
        // the whole target.
        return ReadPixels(*colour)[0];
    }

    // Built with the fixture and not in SetUp, so a derived fixture can write more sources into it
    // before calling this class's SetUp.
    tScratchFolder m_Folder;
    std::unique_ptr<MXFileSystemManager> m_pFiles;
    std::unique_ptr<MXResourceSystem_Impl> m_pSystem;
    std::unique_ptr<MXRenderer_GL> m_pRenderer;
    std::unique_ptr<MXRendererProcess> m_pProcess;
};

TEST_F(TextureBindTest, AnImportedDdsDrawsBlackUntilCookedThenItsTexels)
{
    MXProjectData_Core_Raw_Texture* raw = ImportRock();
    ASSERT_NE(raw, nullptr);
    MXResource* rock = Resource("rock");
    // The raw data has to know its resource: GetRenderTexture is called on the raw data alone and
    // must find from there which cooked part to request.
    EXPECT_EQ(raw->m_pRunResource, rock);

    // The call does two things: it returns something drawable at once and queues the cooked load.
    // Nothing is cooked until Pump runs.
    MXTexture* before = raw->GetRenderTexture();
    EXPECT_EQ(before, m_pRenderer->GetBlackTexture());
    EXPECT_EQ(before->GetName(), "PLAIN_BLACK");
    EXPECT_EQ(rock->GetPartState(RESOURCE_PART_COOKED), RESOURCE_STATE_LOADING) << "the load is queued";
    // Asking again while it loads queues nothing more.
    EXPECT_EQ(raw->GetRenderTexture(), before);

    Pump();
    ASSERT_EQ(rock->GetPartState(RESOURCE_PART_COOKED), RESOURCE_STATE_LOADED);
    // The file shows that the texture went through the cooker and was stored. Its path carries the
    // platform and its extension the render API, so cooked data for another target would not
    // collide with it.
    EXPECT_TRUE(std::filesystem::exists(m_Folder.Path() / "Data/cooked/linux/texture/rock.cookedtextureogl"));
    MXTexture* texture = raw->GetRenderTexture();
    ASSERT_NE(texture, before);
    EXPECT_EQ(texture->GetName(), "rock");
    EXPECT_EQ(texture->GetWidth(), 4u);
    EXPECT_EQ(texture->GetMipLevels(), 3u);
    auto* cooked = static_cast<MXProjectData_Core_Cooked_Texture_GL*>(rock->GetCookedEntry()->m_pData);
    ASSERT_NE(cooked, nullptr);
    EXPECT_EQ(cooked->m_pPayload, nullptr) << "the mips live on the device only";
    ASSERT_NE(raw->GetCookedHandle(), nullptr);
    // The raw data shares the handle of the cooked data and holds no second one, so both have to
    // let go of it together when the cooked part is unloaded.
    EXPECT_EQ(raw->GetCookedHandle(), cooked->m_pHandle);
    EXPECT_EQ(raw->GetCookedHandle()->m_strName, "rock");
    // The colour SetUp gave to SolidDds, back in red, green, blue, alpha order after the
    // blue-first file, the import, the cooking and the upload.
    EXPECT_EQ(DrawWith(texture), (tPixel{10, 200, 30, 255}));
}

// Sides that are not powers of two, end to end: a complete 100x100 chain of 7 mips (100 to 1) imports,
// cooks, binds and draws its texels.
class OddTextureBindTest : public TextureBindTest
{
protected:
    void SetUp() override
    {
        // Must come before the base SetUp, which makes the system that looks for sources. 100 is
        // halved with rounding down at 25 and 3, where a calculation for powers of two would get
        // the sizes wrong.
        m_Folder.Write("Data/import/common/texture/hundred.dds", SolidDds(100, 7, {40, 80, 120, 255}));
        TextureBindTest::SetUp();
    }
};

TEST_F(OddTextureBindTest, AChainOfSidesNotPowersOfTwoDrawsItsTexels)
{
    // The import covers all texture sources in the folder, so "hundred" is in the table afterwards
    // too. Only its raw part still needs a request of its own.
    ASSERT_NE(ImportRock(), nullptr);
    MXResource* hundred = Resource("hundred");
    ASSERT_NE(hundred, nullptr);
    m_pSystem->RequestResourceLoad(hundred, true, false, false);
    Pump();
    auto* raw = static_cast<MXProjectData_Core_Raw_Texture*>(hundred->GetCommonRawData());
    ASSERT_NE(raw, nullptr);
    // Capturing starts after the import, so the warning count below covers the cooking and binding
    // of this texture alone.
    MXTestLogInterface log;
    raw->GetRenderTexture();
    Pump();
    // Checked before the sizes: without a handle the next call returns the black default, and the
    // width would be that of the wrong texture.
    ASSERT_NE(raw->GetCookedHandle(), nullptr);
    MXTexture* texture = raw->GetRenderTexture();
    EXPECT_EQ(texture->GetWidth(), 100u);
    EXPECT_EQ(texture->GetMipLevels(), 7u);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, ""), 0);
    EXPECT_EQ(DrawWith(texture), (tPixel{40, 80, 120, 255}));
}

TEST_F(TextureBindTest, UnbindingTurnsTheTextureBlackAndAsksForItAgain)
{
    MXProjectData_Core_Raw_Texture* raw = ImportRock();
    ASSERT_NE(raw, nullptr);
    MXResource* rock = Resource("rock");
    raw->GetRenderTexture();
    Pump();
    ASSERT_NE(raw->GetCookedHandle(), nullptr);

    // Only the cooked part is dropped. The raw part stays loaded, so the raw pointer remains
    // usable in the lines below.
    m_pSystem->RequestResourceUnload(rock, false, true, false);
    // No Pump in between: unloading is complete when the call returns, unlike loading, which only
    // queues.
    EXPECT_EQ(rock->GetPartState(RESOURCE_PART_COOKED), RESOURCE_STATE_UNLOADED);
    EXPECT_EQ(raw->GetCookedHandle(), nullptr);
    // Besides returning black, this call puts the cooked part back in the queue, which the LOADING
    // state on the next line shows.
    EXPECT_EQ(raw->GetRenderTexture(), m_pRenderer->GetBlackTexture());
    EXPECT_EQ(rock->GetPartState(RESOURCE_PART_COOKED), RESOURCE_STATE_LOADING);
    Pump();
    EXPECT_EQ(DrawWith(raw->GetRenderTexture()), (tPixel{10, 200, 30, 255})) << "bound again";
}

// Stands for the render job: reads the texture through its raw data many times, as draws do.
class tReadTextureJob final : public MXJob
{
public:
    explicit tReadTextureJob(MXProjectData_Core_Raw_Texture* raw) : m_pRaw(raw) {}
    // Started is set before the first read and done after the last, so a job that has started and
    // is not done may be holding a texture pointer. The many rounds make it likely that the unload
    // arrives in between.
    void Run() override
    {
        m_bStarted.store(true);
        for (uint32_t i = 0; i < 200000; ++i)
            m_ulWidths += m_pRaw->GetRenderTexture()->GetWidth();
        m_bDone.store(true);
    }

    // Not owned. The raw data must outlive the job, which holds here because the test unloads the
    // cooked part only.
    MXProjectData_Core_Raw_Texture* m_pRaw;
    // Adding up the widths makes each round go through the texture pointer and not just fetch it.
    // Only the job writes it, so it needs no atomic.
    uint64_t m_ulWidths = 0;
    // Atomic because the test's thread polls them while a worker runs the job.
    std::atomic<bool> m_bStarted{false};
    std::atomic<bool> m_bDone{false};
};

TEST_F(TextureBindTest, UnbindingWaitsForARenderJobStillReadingTheTexture)
{
    MXProjectData_Core_Raw_Texture* raw = ImportRock();
    ASSERT_NE(raw, nullptr);
    raw->GetRenderTexture();
    Pump();
    ASSERT_NE(raw->GetCookedHandle(), nullptr);

    // The message system is shared by the whole process and may already have been made by another
    // test, so it is created only when the shared pointer is empty.
    if (!MXSharedMemoryPtr<MXMessageInterface>("MXMessageInterface", "CORE_FRAMEWORK").Get())
        MXMessageInterface::CreateMessageSystem();
    MXPluginInitContext context;
    context.m_pReflection = Reflection();
    auto* framework = MXFramework::Create(context);
    // This reference keeps the job alive after the job system has finished with it, so its done
    // flag can still be read below.
    MXRefPtr<tReadTextureJob> job(new tReadTextureJob(raw));
    job->SetThreadHint(0);
    job->SetJobGroupId(MXJobSystem::kDefaultGroup);
    framework->GetJobSystem()->AddJob(job.get(), true);
    // A job that never gets a worker becomes a failed assertion after 30 seconds instead of a hung
    // test. The steady clock is not moved by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!job->m_bStarted.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(job->m_bStarted.load());

    m_pSystem->RequestResourceUnload(Resource("rock"), false, true, false);
    // Read straight after the unload returns, with no waiting by the test itself: the flag can
    // only be relied on to be set if the unload waited for the job.
    EXPECT_TRUE(job->m_bDone.load()) << "the texture was destroyed while a job could still read it";
    EXPECT_EQ(raw->GetCookedHandle(), nullptr);

    // Shutdown deletes the message system with the registrations made at static initialisation.
    auto& registry = MXMessageSystem::tStaticData::EnsureInstancePointer();
    auto* registrations = registry.Get();
    // The registrations are taken out for the time of the shutdown, which then finds nothing to
    // delete, and put back afterwards. Without this, later tests in the process would run without
    // them.
    registry.Set(nullptr);
    framework->Shutdown();
    registry.Set(registrations);
    // Leaves the process with a message system again for the tests that follow, under the same
    // check as at the start of this test.
    if (!MXSharedMemoryPtr<MXMessageInterface>("MXMessageInterface", "CORE_FRAMEWORK").Get())
        MXMessageInterface::CreateMessageSystem();
}

TEST_F(TextureBindTest, DamagedCookedTexturesBindNothingAndDrawBlack)
{
    // Each case is a way to damage a good payload and a part of the warning expected for it. The
    // lambdas capture nothing, which lets them convert to a plain function pointer.
    struct tCase
    {
        const char* m_szName;
        void (*m_pDamage)(MXProjectData_Core_Raw_Texture_Payload&);
        const char* m_szWarning;
    };
    const tCase cases[] = {
        {"short_mip",
         [](MXProjectData_Core_Raw_Texture_Payload& p) { p.m_aLevels[0].m_aMips[1].m_aPixelData.resize(3); },
         "holds 3 bytes for mip 1 of level 0"},
        {"no_levels", [](MXProjectData_Core_Raw_Texture_Payload& p) { p.m_aLevels.clear(); },
         "has no pixel data"},
    };
    for (const tCase& c : cases)
    {
        // Side 8 gives mip 1 a size of 4x4 pixels, 64 bytes; the first case cuts that to 3. The
        // second case removes the level itself.
        MXProjectData_Core_Raw_Texture* raw = SaveTexture(c.m_szName, 8, 4, true);
        MXResource* resource = Resource(c.m_szName);
        auto* payload =
            static_cast<MXProjectData_Core_Raw_Texture_Payload*>(resource->GetPayloadEntry()->m_pData);
        // The damage is done after saving, to the payload object the resource still holds in
        // memory, so the cooker meets it while the import side has reported no error.
        c.m_pDamage(*payload);
        MXTestLogInterface log;
        raw->GetRenderTexture();
        Pump();
        // Loading succeeds and only the binding is refused. A cooked part in the LOADED state
        // therefore does not promise a handle, and render code has to go by the handle.
        EXPECT_EQ(resource->GetPartState(RESOURCE_PART_COOKED), RESOURCE_STATE_LOADED) << c.m_szName;
        EXPECT_EQ(raw->GetCookedHandle(), nullptr) << c.m_szName;
        EXPECT_EQ(raw->GetRenderTexture(), m_pRenderer->GetBlackTexture()) << c.m_szName;
        // Exactly one warning per texture, so a damaged asset is reported but does not fill the
        // log.
        EXPECT_EQ(log.Count(c.m_szWarning), 1) << c.m_szName;
    }
}

TEST_F(TextureBindTest, MipSkipReloadsSmallerTexturesButNotParticlesOrFixedOnes)
{
    struct tCase
    {
        const char* m_szName;
        bool m_bAllowMipSkip;
        uint32_t m_ulWidthAfter;
    };
    // Skipping two mips takes 16 to 8 to 4. The particle texture keeps 16 because of its path, the
    // logo because its own flag forbids skipping.
    const tCase cases[] = {
        {"rock", true, 4},
        {"effects\\particles\\spark", true, 16},
        {"ui\\logo", false, 16},
    };
    std::vector<MXProjectData_Core_Raw_Texture*> raws;
    for (const tCase& c : cases)
        raws.push_back(SaveTexture(c.m_szName, 16, 5, c.m_bAllowMipSkip));
    // All three loads are queued first and finished by a single Pump, which gives every texture
    // its full size before the setting changes.
    for (MXProjectData_Core_Raw_Texture* raw : raws)
        raw->GetRenderTexture();
    Pump();
    for (MXProjectData_Core_Raw_Texture* raw : raws)
        ASSERT_EQ(raw->GetRenderTexture()->GetWidth(), 16u) << raw->m_strName;

    // The device's texture creation reads the renderer's setting.
    m_pProcess->SetTextureMipSkip(2);
    // The filter text occurs in the middle of "effects\\particles\\spark", so it is no mere
    // prefix. The callback lets the reload run the resource system, and the result of 1 says that
    // only "rock" was reloaded.
    EXPECT_EQ(MXReloadTextures("particles\\", [this] { Pump(); }), 1u);
    for (size_t i = 0; i < raws.size(); ++i)
    {
        MXTexture* texture = raws[i]->GetRenderTexture();
        // Makes sure the reload has been completed and bound again, so the width below is that of
        // the texture itself and not of the default.
        EXPECT_NE(texture, m_pRenderer->GetBlackTexture()) << cases[i].m_szName;
        EXPECT_EQ(texture->GetWidth(), cases[i].m_ulWidthAfter) << cases[i].m_szName;
    }
}
} // namespace
