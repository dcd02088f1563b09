// The sample game's procedural mesh and its material in the running engine: the cooked mesh binds through
// the GL renderer and draws, and physics builds a mesh shape from it.
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "MXBootstrap.h"
#include "MessageSystem/MXMessageInterface.h"
#include "Physics/MXPhysicsInterface.h"
#include "Reflection/MXReflectionInterface.h"
#include "RenderGL/MXCompiledShaderPass_GL.h"
#include "RenderGL/MXRenderer_GL.h"
#include "RenderGL/MXTexture.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXPhysicsMeshSource_RawMesh.h"
#include "Rendering/MXProjectData_Core_Material.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXVertexBufferSource.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "SampleEngine.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <unistd.h>
#include <vector>

namespace
{
class SampleMeshTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(chdir(MX_DATA_DIR), 0);
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        m_Context.m_pReflection = MXReflectionInterface::GetInstance();
        m_pResources = CreateResourceSystem(m_Context);
        // As the program: the renderer binds its resource binders before the data comes in. It lives as
        // long as the process; a later test's resource system gets the same binders.
        static MXRenderer_GL* s_pRenderer = nullptr;
        if (!s_pRenderer)
            s_pRenderer = CreateRenderer(m_Context);
        else
            s_pRenderer->RegisterPlugin(m_Context);
        m_pRenderer = s_pRenderer;
        MXMessageInterface::CreateMessageSystem();
        m_pFramework = CreateFramework(m_Context);
        InitializeResources(m_pResources);
    }
    void TearDown() override
    {
        if (m_pFramework)
            m_pFramework->Shutdown();
        delete m_pResources;
    }

    MXResource* SampleCube()
    {
        return m_pResources->GetResourceByName(MXResourceDescriptor_Core_Mesh::GetInstance(), "sample_cube",
                                               false);
    }

    MXPluginInitContext m_Context;
    MXResourceSystem_Impl* m_pResources = nullptr;
    MXFramework* m_pFramework = nullptr;
    MXRenderer_GL* m_pRenderer = nullptr;
};

// Position and normal as the cooked layout gives them: the cube seen from below, in its normal's colours.
const char* kVertexShader = R"(#version 450
layout(location = 0) in vec4 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 0) out vec4 vColor;
out gl_PerVertex { vec4 gl_Position; };
void main()
{
    gl_Position = vec4(inPosition.xy / 100.0, 0.5, 1.0);
    vColor = vec4(abs(inNormal), 1.0);
}
)";
const char* kPixelShader = R"(#version 450
layout(location = 0) in vec4 vColor;
layout(location = 0) out vec4 outColor;
void main() { outColor = vColor; }
)";

std::array<uint8_t, 4> PixelAt(const MXTexture& target, int x, int y)
{
    std::vector<uint8_t> pixels(size_t(target.GetWidth()) * target.GetHeight() * 4);
    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, target.GetResource(), 0);
    glNamedFramebufferReadBuffer(framebuffer, GL_COLOR_ATTACHMENT0);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(target.GetWidth()), GLsizei(target.GetHeight()), GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &framebuffer);
    const size_t at = (size_t(y) * target.GetWidth() + size_t(x)) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}
} // namespace

TEST_F(SampleMeshTest, PhysicsBuildsAMeshShapeFromTheSampleMesh)
{
    MXResource* resource = SampleCube();
    ASSERT_NE(resource, nullptr);
    ASSERT_EQ(resource->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_LOADED);
    auto* raw = static_cast<MXProjectData_Core_Raw_Mesh*>(resource->GetCommonRawData());
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->m_pRunResource, resource);

    // The shape asks for the payload and waits for it through the resource system.
    MXPhysicsMeshSource_RawMesh source(raw, m_pResources);
    EXPECT_EQ(source.GetGuid(), raw->m_XRefGUID);
    MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance();
    ASSERT_NE(physics, nullptr);
    MXPhysicsActorDescriptor descriptor;
    descriptor.m_iKind = 1;
    descriptor.m_iMovementType = MXPhysicsActorDescriptor::MOVEMENT_STATIC;
    descriptor.m_apShapes.push_back(MXRefPtr<MXPhysicsShape>(new MXPhysicsShapeMesh(&source)));
    MXPhysicsActor* actor = physics->GetActorInterface()->CreateActor(descriptor);
    ASSERT_NE(actor, nullptr);
    const tPhysicsMeshGeometry* geometry = source.GetGeometry();
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->m_afPositions.size(), 24u * 4);
    EXPECT_EQ(geometry->m_aulIndices.size(), 36u);
    ASSERT_EQ(geometry->m_aSubMeshes.size(), 1u);

    // The cube's top face, 50 units above its centre, stops a ray from above.
    MXPhysicsRaycastHit hit;
    ASSERT_TRUE(physics->CreateQuery(0)->RaycastNearest({0, 0, 500}, {0, 0, -1}, 1000, ~0u, &hit));
    EXPECT_NEAR(hit.m_vPosition.z, 50.0f, 0.1f);
    EXPECT_NEAR(hit.m_vNormal.z, 1.0f, 1e-3f);
    physics->GetActorInterface()->RemoveActor(actor);
}

TEST_F(SampleMeshTest, SampleMaterialLoadsWithTheStaticData)
{
    const MXProjectData_Core_Raw_Material* material =
        MXProjectData_Core_Raw_Material::FindByName("sample_cube");
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->m_apTextureSlots.size(), 1u);
    EXPECT_EQ(material->m_apTextureSlots[0]->m_strSlotName, "diffuse");
    EXPECT_EQ(material->m_props.m_fSpecularStrength, 8.0f);
    EXPECT_EQ(material->m_props.m_colMaterialAmbient[0], 200);
}

TEST_F(SampleMeshTest, CookedSampleMeshBindsAndDraws)
{
    MXResource* resource = SampleCube();
    ASSERT_NE(resource, nullptr);
    auto* raw = static_cast<MXProjectData_Core_Raw_Mesh*>(resource->GetCommonRawData());
    ASSERT_NE(raw, nullptr);
    EXPECT_FALSE(raw->AcquireDeviceMesh()) << "nothing asked for the cooked mesh yet";

    // The data builder cooked it; loading the cooked part binds it on the main thread.
    m_pResources->RequestResourceLoad(resource, false, true, false);
    // The read runs in the background: update until it lands, within a bound.
    ASSERT_TRUE(UpdateResourcesUntil(
        m_pResources, [&] { return resource->GetPartState(RESOURCE_PART_COOKED) == RESOURCE_STATE_LOADED; }));
    MXRefPtr<MXCookedMeshDevice> mesh = raw->AcquireDeviceMesh();
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
    EXPECT_EQ(mesh->GetSubMesh(0).m_ulPrimCount, 12u);
    EXPECT_EQ(mesh->GetVertexBuffer()->GetDeclaration().m_usVertexStride, 48);
    EXPECT_EQ(mesh->GetIndexBuffer()->GetBytesPerIndex(), 2u);

    // Vertex inputs sit at their stream bits: position 0, normal 1.
    MXRefPtr<MXCompiledShaderPass> cooked(new MXCompiledShaderPass);
    cooked->m_strName = "sample_mesh_normals";
    cooked->m_ulStreamMask = VERTEX_STREAM_POSITION | VERTEX_STREAM_NORMAL;
    for (const char* c = kVertexShader; *c; ++c)
        cooked->m_VertexShader.m_acBytecode.push_back(static_cast<uint8_t>(*c));
    for (const char* c = kPixelShader; *c; ++c)
        cooked->m_PixelShader.m_acBytecode.push_back(static_cast<uint8_t>(*c));
    cooked->m_Rasterizer.m_eCullMode = CULL_NONE;
    cooked->m_DepthStencil.m_bDepth = false;
    MXRefPtr<MXCompiledShaderPass_GL> pass(new MXCompiledShaderPass_GL(cooked.get()));

    MXRenderInterface* renderInterface = m_pRenderer->GetRenderInterface();
    ASSERT_NE(renderInterface, nullptr);
    MXRenderTargetDesc desc;
    desc.m_strName = "sample_mesh_target";
    desc.m_ulWidth = 32;
    desc.m_ulHeight = 32;
    std::unique_ptr<MXTexture> target(static_cast<MXTexture*>(renderInterface->CreateTexture(desc)));
    renderInterface->SetRenderTarget(0, target.get(), true);
    const uint8_t black[4] = {0, 0, 0, 255};
    renderInterface->Clear(1, black, 1.0f, 0);
    renderInterface->SetShaderPass(pass.get());
    renderInterface->ResetVertexStreams();
    renderInterface->SetVertexBufferStreams(0, mesh->GetVertexBuffer(), 0xFFFFFFFF, 0);
    renderInterface->SetIndexBuffer(mesh->GetIndexBuffer());
    renderInterface->DrawIndexedPrimitive(MXRenderInterface::PRIMITIVE_TRIANGLE_LIST, 0,
                                          mesh->GetSubMesh(0).m_ulIndexRange_Start,
                                          mesh->GetSubMesh(0).m_ulPrimCount);
    renderInterface->ResetRenderTargets();

    // Seen along z the side faces are edges: the square in the middle is the last face drawn, the bottom
    // one, whose normal is (0, 0, -1); around it the clear colour.
    EXPECT_EQ(PixelAt(*target, 16, 16), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(PixelAt(*target, 2, 2), (std::array<uint8_t, 4>{0, 0, 0, 255}));

    m_pResources->RequestResourceUnload(resource, false, true, false);
    EXPECT_FALSE(raw->AcquireDeviceMesh());
    EXPECT_EQ(mesh->GetRefCount(), 1) << "the draw's reference outlives the unbind";
}
