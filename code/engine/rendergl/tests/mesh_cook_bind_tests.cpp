// Meshes for GL: the cooked vertex and index images, the payloads the cooker refuses, binding a cooked
// record to device buffers and drawing them.
#include "IO/MXIOStream_MemoryDynamic.h"
#include "RenderGL/MXBuffers_GL.h"
#include "RenderGL/MXProjectData_Core_Cooked_Mesh_GL.h"
#include "RenderGL/MXResourceBinder_Mesh.h"
#include "RenderGL/MXResourceCooker_Mesh.h"
#include "RenderInterfaceTestSupport.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "ResourceSystem/MXResourceSystemTypes.h"

#include <cstring>

using namespace gl_test;

namespace
{
// Makes the reflection singleton only when none exists, so each test can call it first, whether it
// runs alone or after others in the same process.
void EnsureReflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
}

// A quad of two triangles in the xy plane, 100 units wide, with normals, uvs and tangents.
void MakeQuad(MXProjectData_Core_Raw_Mesh& raw, MXProjectData_Core_Mesh_Payload& payload)
{
    // Corner order is lower left, lower right, upper left, upper right. The tests address vertices
    // by these numbers, so changing the order breaks their expected values.
    const float corners[4][2] = {{-50, -50}, {50, -50}, {-50, 50}, {50, 50}};
    for (const auto& corner : corners)
    {
        payload.m_aPositionStream.push_back({corner[0], corner[1], 0, 1});
        payload.m_aNormalStream.push_back({0, 0, -1, 0});
        // u runs from 0 at the left to 1 at the right, and v from 1 at the lower edge to 0 at the
        // upper one. Vertex 1 at (50, -50) therefore gets uv (1, 1).
        payload.m_aUVStream[0].push_back({corner[0] > 0 ? 1.0f : 0.0f, corner[1] > 0 ? 0.0f : 1.0f});
        payload.m_aTangentStream.push_back({1, 0, 0, 1});
    }
    // Both triangles share the diagonal 0-3 and wind the same way. The damage cases further down
    // count on this exact list: index 1 is vertex 1 and index 5 is vertex 2.
    for (uint32_t index : {0u, 1u, 3u, 0u, 3u, 2u})
        payload.m_aulIndices.push_back(index);
    // One sub-mesh spans all six indices, so moving its start by one already runs past the end.
    MXProjectData_Core_SubMesh& subMesh = raw.m_aSubMesh.emplace_back();
    subMesh.m_ulIndexCount = 6;
}

// Reads N floats of one vertex at a byte offset inside it. The stride comes from the handle's own
// declaration, so the same helper serves 48-byte and 80-byte vertices: vertex 2 at offset 48 with
// stride 80 starts at byte 208. Nothing is bounds-checked, so check the image size or the handle
// first.
template <size_t N>
std::array<float, N> FloatsAt(const MXProjectData_Core_Cooked_MeshHandle& handle, size_t vertex,
                              size_t offset)
{
    std::array<float, N> values;
    // Copied rather than cast, since the vertex image is plain bytes and not an array of floats.
    std::memcpy(values.data(),
                handle.m_acVertexData.data() + vertex * handle.m_pDecl->m_usVertexStride + offset,
                sizeof(values));
    return values;
}

// Takes ownership of the handle that BuildHandle returns and reports its error text on failure.
// The check is an EXPECT because gtest's ASSERT macros only work in functions returning void;
// callers have to ASSERT the result before they dereference it.
std::unique_ptr<MXProjectData_Core_Cooked_MeshHandle> Cook(const MXProjectData_Core_Raw_Mesh& raw,
                                                           const MXProjectData_Core_Mesh_Payload& payload)
{
    std::string error;
    std::unique_ptr<MXProjectData_Core_Cooked_MeshHandle> handle(
        MXResourceCooker_Mesh::BuildHandle("mesh", raw, payload, error));
    EXPECT_TRUE(handle) << error;
    return handle;
}

// A mesh resource as the resource system leaves it after loading raw data and payload.
struct tMeshResource
{
    // With withRaw false the resource gets the payload alone. The raw mesh is still made, but
    // stays with this struct, which gives the tests a resource whose raw data is missing.
    tMeshResource(bool withRaw = true)
    {
        m_Resource.SetDescriptor(MXResourceDescriptor_Core_Mesh::GetInstance());
        m_Resource.SetName("quad");
        auto* raw = new MXProjectData_Core_Raw_Mesh;
        auto* payload = new MXProjectData_Core_Mesh_Payload;
        MakeQuad(*raw, *payload);
        m_pRaw = raw;
        if (withRaw)
            m_Resource.BindRawData(raw, nullptr, true);
        m_Resource.BindPayloadData(payload, nullptr);
    }
    // The raw mesh is deleted here only if the resource does not hold it. The question can still
    // be asked because members are destroyed after this body has run.
    ~tMeshResource()
    {
        if (m_Resource.GetCommonRawData() != m_pRaw)
            delete m_pRaw;
    }
    // Members are initialised in declaration order, so this has to stay above m_Resource. The
    // comma expression is there to run the call inside an initialiser; the value true is of no
    // interest.
    bool m_bReflection = (EnsureReflection(), true); // before the resource is made
    MXResource m_Resource;
    MXProjectData_Core_Raw_Mesh* m_pRaw;
};

// Fills in the short name only, the field these tests use to tell one API from another.
MXRenderApiInfo RenderApi(const char* shortName)
{
    MXRenderApiInfo info;
    info.m_strShortName = shortName;
    return info;
}
} // namespace

// The plain vertex is a position of four floats at 0, a normal of three at 16, a uv of two at 28
// and a tangent of three at 36, which makes 48 bytes. The w of normal and tangent is not stored as
// such.
TEST(MeshCooker, VertexLayoutAndTangentSign)
{
    EnsureReflection();
    MXProjectData_Core_Raw_Mesh raw;
    MXProjectData_Core_Mesh_Payload payload;
    MakeQuad(raw, payload);
    // With three floats left for the tangent, the sign of w is kept in its length. Vertex 0 with w
    // = -1 comes out as (1.7320508, 0, 0), length sqrt(3); vertex 1 with w = 1 keeps length 1.
    payload.m_aTangentStream[0] = {1, 0, 0, -1};
    payload.m_aTangentStream[1] = {0, 1, 0, 1};
    auto plain = Cook(raw, payload);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->m_pDecl->m_usVertexStride, 48);
    EXPECT_EQ(plain->m_ulNumVertices, 4u);
    EXPECT_EQ(plain->m_acVertexData.size(), 4u * 48);
    EXPECT_EQ(FloatsAt<4>(*plain, 1, 0), (std::array<float, 4>{50, -50, 0, 1}));
    EXPECT_EQ(FloatsAt<3>(*plain, 1, 16), (std::array<float, 3>{0, 0, -1}));
    EXPECT_EQ(FloatsAt<2>(*plain, 1, 28), (std::array<float, 2>{1, 1}));
    EXPECT_EQ(FloatsAt<3>(*plain, 0, 36), (std::array<float, 3>{1.7320508f, 0, 0})); // w < 0
    EXPECT_EQ(FloatsAt<3>(*plain, 1, 36), (std::array<float, 3>{0, 1, 0}));
    // Without bone streams the two slots that skinning uses have to be marked absent, or a draw
    // could look for data beyond the 48 bytes.
    EXPECT_FALSE(plain->m_pDecl->m_uv[6].IsPresent());
    EXPECT_FALSE(plain->m_pDecl->m_uv[7].IsPresent());
    EXPECT_EQ(plain->m_pDecl->m_tangent.m_usOffset, 36);

    // Skinning adds bone indices and weights at 48 and 64.
    for (int i = 0; i < 4; ++i)
    {
        // Four indices and four weights per vertex, each stored as a float, add 2 * 16 bytes: 48 +
        // 32 = 80.
        payload.m_aBoneIndexStream.push_back({1, 2, 3, 4});
        payload.m_aBoneWeightStream.push_back({0.5f, 0.25f, 0.25f, 0});
    }
    auto skinned = Cook(raw, payload);
    ASSERT_TRUE(skinned);
    EXPECT_EQ(skinned->m_pDecl->m_usVertexStride, 80);
    EXPECT_EQ(skinned->m_pDecl->m_uv[6].m_usOffset, 48);
    EXPECT_EQ(skinned->m_pDecl->m_uv[7].m_usOffset, 64);
    EXPECT_EQ(FloatsAt<4>(*skinned, 2, 48), (std::array<float, 4>{1, 2, 3, 4}));
    EXPECT_EQ(FloatsAt<4>(*skinned, 2, 64), (std::array<float, 4>{0.5f, 0.25f, 0.25f, 0}));

    // Streams the mesh lacks stay zero.
    payload.m_aUVStream[0].clear();
    // An empty stream is allowed and leaves its bytes zero, while one that is merely too short
    // fails the cook. The offsets do not move when a stream is missing, so uv and tangent are
    // still looked up at 28 and 36.
    payload.m_aTangentStream.clear();
    auto bare = Cook(raw, payload);
    ASSERT_TRUE(bare);
    EXPECT_EQ(FloatsAt<2>(*bare, 3, 28), (std::array<float, 2>{0, 0}));
    EXPECT_EQ(FloatsAt<3>(*bare, 3, 36), (std::array<float, 3>{0, 0, 0}));
}

// Indices take two bytes only if both the count and the largest index are at most 65535. Exceeding
// either limit gives four bytes, so 65536 indices that name nothing above vertex 2 are still wide.
TEST(MeshCooker, IndexWidthFollowsCountAndLargestIndex)
{
    EnsureReflection();
    const struct
    {
        uint32_t m_ulIndexCount;
        uint32_t m_ulLargestIndex;
        uint32_t m_ulStride;
    } cases[] = {
        {65535, 2, 2}, {65536, 2, 4}, {6, 65535, 2}, {6, 65536, 4}, // few indices, but one needs 32 bits
    };
    for (const auto& entry : cases)
    {
        MXProjectData_Core_Raw_Mesh raw;
        MXProjectData_Core_Mesh_Payload payload;
        // The bound is inclusive because the largest index must name an existing vertex. Normals
        // are added in step with positions, since a shorter normal stream would fail the cook.
        for (uint32_t v = 0; v <= entry.m_ulLargestIndex; ++v)
        {
            payload.m_aPositionStream.push_back({float(v), 0, 0, 1});
            payload.m_aNormalStream.push_back({0, 0, 1, 0});
        }
        // The resize fills the list with zeros and only the last entry gets the large value, so
        // the width can be right only if the whole list is looked at.
        payload.m_aulIndices.resize(entry.m_ulIndexCount);
        payload.m_aulIndices[entry.m_ulIndexCount - 1] = entry.m_ulLargestIndex;
        auto handle = Cook(raw, payload);
        ASSERT_TRUE(handle);
        EXPECT_EQ(handle->m_ulIndexStride, entry.m_ulStride)
            << entry.m_ulIndexCount << " / " << entry.m_ulLargestIndex;
        EXPECT_EQ(handle->m_acIndexData.size(), size_t(entry.m_ulIndexCount) * entry.m_ulStride);
        // Starts at zero because a 2-byte index fills just the low half on a little-endian
        // machine. An index of 65536 cut to 16 bits would read back as 0 here.
        uint32_t last = 0;
        std::memcpy(&last, handle->m_acIndexData.data() + (entry.m_ulIndexCount - 1) * entry.m_ulStride,
                    entry.m_ulStride);
        EXPECT_EQ(last, entry.m_ulLargestIndex); // never cut to 16 bits
    }
}

TEST(MeshCooker, SubMeshesBecomeTriangleRanges)
{
    EnsureReflection();
    MXProjectData_Core_Raw_Mesh raw;
    MXProjectData_Core_Mesh_Payload payload;
    MakeQuad(raw, payload);
    // The added indices are zeros, which name vertex 0 and so are valid.
    payload.m_aulIndices.resize(18);
    raw.m_aSubMesh.clear();
    // 8 / 3 gives 2 triangles and leaves 2 indices unused.
    raw.m_aSubMesh.emplace_back().m_ulIndexCount = 8; // remainder dropped
    MXProjectData_Core_SubMesh& second = raw.m_aSubMesh.emplace_back();
    // The start is counted in indices, not triangles, and is kept as given even though 8 is no
    // multiple of 3. 10 / 3 gives 3 triangles, and 8 + 10 ends exactly at the 18 indices.
    second.m_ulIndexRange_Start = 8;
    second.m_ulIndexCount = 10;
    auto handle = Cook(raw, payload);
    ASSERT_TRUE(handle);
    ASSERT_EQ(handle->m_aSubmesh.size(), 2u);
    EXPECT_EQ(handle->m_aSubmesh[0].m_ulPrimCount, 2u);
    EXPECT_EQ(handle->m_aSubmesh[1].m_ulIndexRange_Start, 8u);
    EXPECT_EQ(handle->m_aSubmesh[1].m_ulPrimCount, 3u);

    // A mesh without sub-meshes is no error: it cooks to an empty list.
    raw.m_aSubMesh.clear();
    auto empty = Cook(raw, payload);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->m_aSubmesh.empty());
}

TEST(MeshCooker, PayloadsThatDoNotFitTheMeshFailTheCook)
{
    EnsureReflection();
    const struct
    {
        const char* m_szWhat;
        // Lambdas without captures convert to this pointer type, which also settles what their
        // auto parameters are. Each one spoils a single property of a fresh, valid quad.
        void (*m_pfnBreak)(MXProjectData_Core_Raw_Mesh&, MXProjectData_Core_Mesh_Payload&);
    } cases[] = {
        {"short normals", [](auto&, auto& p) { p.m_aNormalStream.pop_back(); }},
        {"short uvs", [](auto&, auto& p) { p.m_aUVStream[0].pop_back(); }},
        {"short tangents", [](auto&, auto& p) { p.m_aTangentStream.pop_back(); }},
        {"short bone weights",
         [](auto&, auto& p)
         {
             // Four indices match the four vertices, so the weights are the only stream at fault.
             p.m_aBoneIndexStream.resize(4);
             p.m_aBoneWeightStream.resize(3);
         }},
        {"index past the vertices", [](auto&, auto& p) { p.m_aulIndices[2] = 4; }},
        {"sub-mesh past the indices", [](auto& r, auto&) { r.m_aSubMesh[0].m_ulIndexRange_Start = 1; }},
        {"sub-mesh range that wraps",
         [](auto& r, auto&)
         {
             // 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, so the sum ends up below the start.
             r.m_aSubMesh[0].m_ulIndexRange_Start = 0xFFFFFFF0u;
             r.m_aSubMesh[0].m_ulIndexCount = 0x20;
         }},
    };
    for (const auto& entry : cases)
    {
        MXProjectData_Core_Raw_Mesh raw;
        MXProjectData_Core_Mesh_Payload payload;
        MakeQuad(raw, payload);
        entry.m_pfnBreak(raw, payload);
        std::string error;
        std::unique_ptr<MXProjectData_Core_Cooked_MeshHandle> handle(
            MXResourceCooker_Mesh::BuildHandle("broken", raw, payload, error));
        EXPECT_FALSE(handle) << entry.m_szWhat;
        // The error has to contain the mesh name handed to BuildHandle, so that a failed cook can
        // be traced to its asset.
        EXPECT_NE(error.find("broken"), std::string::npos) << entry.m_szWhat << ": " << error;
    }
}

TEST(MeshCooker, CookDataAnswersAndWritesTheRecord)
{
    EnsureReflection();
    MXResourceCooker_Mesh cooker;
    EXPECT_EQ(cooker.GetDescriptor(), MXResourceDescriptor_Core_Mesh::GetInstance());
    MXRenderApiInfo ogl = RenderApi("ogl");
    // The short name is matched exactly: a change of case or a trailing space is refused.
    for (const char* other : {"dx11", "OGL", "ogl "})
    {
        MXRenderApiInfo api = RenderApi(other);
        EXPECT_FALSE(cooker.SupportsRenderApi(&api)) << other;
    }

    tMeshResource resource;
    MXIOStream_MemoryDynamic refused;
    MXRenderApiInfo dx11 = RenderApi("dx11");
    EXPECT_EQ(cooker.CookData(&refused, &resource.m_Resource, nullptr, &dx11),
              MXResourceCooker::COOK_RENDER_API_UNSUPPORTED);
    // An unsupported API is turned down before a single byte is written.
    EXPECT_EQ(refused.GetSize(), 0);
    std::string error;
    cooker.GetLastError(error);
    EXPECT_EQ(error, "Cooked didn't support rendering API");

    MXIOStream_MemoryDynamic out;
    ASSERT_EQ(cooker.CookData(&out, &resource.m_Resource, nullptr, &ogl), MXResourceCooker::COOK_OK);
    // Writing leaves the stream at its end; reading has to start from the first byte.
    out.Seek(0);
    MXReflectedDataType* type = MXProjectData_Core_Cooked_Mesh_GL::GetReflectedDataType();
    auto* record = static_cast<MXProjectData_Core_Cooked_Mesh_GL*>(
        MXReflectionInterface::GetInstance()->Deserialize(&out, &type, true, false, true));
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->m_pHandle, nullptr);
    // The name is the resource's own, carried through the cook and the read back.
    EXPECT_EQ(record->m_pHandle->m_strName, "quad");
    EXPECT_EQ(record->m_pHandle->m_ulIndexStride, 2u);
    EXPECT_EQ(record->m_pHandle->m_acVertexData.size(), 4u * 48);
    ASSERT_NE(record->m_pHandle->m_pDecl, nullptr);
    EXPECT_EQ(record->m_pHandle->m_pDecl->m_uv[0].m_usOffset, 28);
    delete record;

    tMeshResource noRaw(false);
    MXIOStream_MemoryDynamic nothing;
    // The payload is attached here, so the missing raw data alone causes the failure, and again
    // nothing is written.
    EXPECT_EQ(cooker.CookData(&nothing, &noRaw.m_Resource, nullptr, &ogl), MXResourceCooker::COOK_FAILED);
    cooker.GetLastError(error);
    EXPECT_EQ(error, "No raw data was attached to resource");
    EXPECT_EQ(nothing.GetSize(), 0);
}

// --- Binding and drawing
// ------------------------------------------------------------------------------------

namespace
{
// Inputs at their stream bits (position 0, normal 1, uv 5): colour = (u, v, normal.z < 0).
const char* kMeshVertexShader = R"(#version 450
layout(location = 0) in vec4 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 5) in vec2 inUV;
layout(location = 0) out vec4 vColor;
out gl_PerVertex { vec4 gl_Position; };
void main()
{
    gl_Position = vec4(inPosition.xy / 100.0, 0.5, 1.0);
    vColor = vec4(inUV, inNormal.z < 0.0 ? 1.0 : 0.0, 1.0);
}
)";

MXRefPtr<MXCompiledShaderPass> MeshPass()
{
    MXRefPtr<MXCompiledShaderPass> cooked = CookedPass("mesh", kMeshVertexShader);
    // The mask has to name the same streams the shader declares as inputs. The cooked vertex also
    // holds a tangent, which this shader does not read.
    cooked->m_ulStreamMask = VERTEX_STREAM_POSITION | VERTEX_STREAM_NORMAL | VERTEX_STREAM_UV0;
    return cooked;
}

// The cooked record as the resource system hands it to the binder: read back from the cooker's bytes.
MXProjectData_Core_Cooked_Mesh_GL* CookRecord(MXResource& resource)
{
    // Returns null if the cook fails; otherwise the caller owns the record. The resource needs its
    // raw data attached, or there is nothing to cook.
    MXResourceCooker_Mesh cooker;
    MXRenderApiInfo ogl = RenderApi("ogl");
    MXIOStream_MemoryDynamic out;
    if (cooker.CookData(&out, &resource, nullptr, &ogl) != MXResourceCooker::COOK_OK)
        return nullptr;
    out.Seek(0);
    MXReflectedDataType* type = MXProjectData_Core_Cooked_Mesh_GL::GetReflectedDataType();
    return static_cast<MXProjectData_Core_Cooked_Mesh_GL*>(
        MXReflectionInterface::GetInstance()->Deserialize(&out, &type, true, false, true));
}
} // namespace

TEST_F(RenderInterfaceTest, BoundMeshDrawsFromItsCookedBuffers)
{
    tMeshResource resource;
    std::unique_ptr<MXProjectData_Core_Cooked_Mesh_GL> record(CookRecord(resource.m_Resource));
    ASSERT_TRUE(record);
    // The binder gets a callable that yields the interface. It captures the fixture, so the binder
    // must not be used after the test object is gone.
    MXResourceBinder_Mesh binder([this] { return static_cast<MXRenderInterface*>(m_pInterface.get()); });
    MXReflectedDataType* type = MXProjectData_Core_Cooked_Mesh_GL::GetReflectedDataType();
    // Binding goes in steps: the state returned by one call is passed to the next. State 0 answers
    // 3, and the call with 3 makes the buffers and links the raw mesh.
    EXPECT_EQ(binder.BindData(&resource.m_Resource, 0, record.get(), type), 3); // to the main thread
    EXPECT_EQ(binder.BindData(&resource.m_Resource, 3, record.get(), type),
              MXResourceBinder_Mesh::kStateBound);
    EXPECT_EQ(resource.m_pRaw->GetCookedMesh(), record->m_pHandle);
    EXPECT_TRUE(record->m_pHandle->m_acVertexData.empty()); // the CPU images are released
    EXPECT_TRUE(record->m_pHandle->m_acIndexData.empty());

    // This reference is the test's own and is what keeps the buffers alive after the unbind and
    // the reset below.
    MXRefPtr<MXCookedMeshDevice> mesh = resource.m_pRaw->AcquireDeviceMesh();
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
    EXPECT_EQ(mesh->GetIndexBuffer()->GetBytesPerIndex(), 2u);

    auto target = Target(32, 32);
    auto pass = Compile(MeshPass().get());
    m_pInterface->SetRenderTarget(0, target.get(), true);
    ClearColor(1, {0, 0, 0, 255});
    m_pInterface->SetShaderPass(pass.get());
    m_pInterface->ResetVertexStreams();
    m_pInterface->SetVertexBufferStreams(0, mesh->GetVertexBuffer(), 0xFFFFFFFF, 0);
    m_pInterface->SetIndexBuffer(mesh->GetIndexBuffer());
    // The cooked range holds a start index and a triangle count, just what the draw call takes: 0
    // and 2 for the quad.
    const MXProjectData_Core_Cooked_SubMeshInfo& subMesh = mesh->GetSubMesh(0);
    m_pInterface->DrawIndexedPrimitive(MXRenderInterface::PRIMITIVE_TRIANGLE_LIST, 0,
                                       subMesh.m_ulIndexRange_Start, subMesh.m_ulPrimCount);

    // The quad covers the middle half of the target; uvs run across it, the normal faces -z.
    const std::vector<tPixel> pixels = ReadPixels(*target);
    // The shader divides by 100, so the corners land at -0.5 and 0.5, which is pixels 8 to 23 of
    // 32. Pixel 16 is sampled at 16.5, so u = 8.5 / 16 = 0.53, or about 135. The tolerance of 12
    // covers that, and also the 120 that v gives if it runs the other way.
    const tPixel centre = PixelAt(pixels, 32, 16, 16);
    EXPECT_NEAR(centre[0], 128, 12);
    EXPECT_NEAR(centre[1], 128, 12);
    // Blue is 255 only if the normal arrives with a negative z, which shows that its stream is
    // read from the right offset.
    EXPECT_EQ(centre[2], 255);
    EXPECT_LT(PixelAt(pixels, 32, 9, 16)[0], PixelAt(pixels, 32, 22, 16)[0]); // u grows to the right
    EXPECT_EQ(PixelAt(pixels, 32, 2, 2), (tPixel{0, 0, 0, 255}));             // outside the quad

    // Unbinding unlinks the raw mesh; a draw that holds the device mesh keeps valid buffers.
    EXPECT_EQ(binder.UnbindData(&resource.m_Resource, 0, record.get(), type),
              MXResourceBinder_Mesh::kStateUnbound);
    EXPECT_EQ(resource.m_pRaw->GetCookedMesh(), nullptr);
    EXPECT_FALSE(resource.m_pRaw->AcquireDeviceMesh());
    record.reset(); // the resource destroys the cooked part after unbinding
    // The record's handle held the other reference, so one is left once it is destroyed.
    EXPECT_EQ(mesh->GetRefCount(), 1);
    EXPECT_NE(static_cast<MXVertexBuffer*>(mesh->GetVertexBuffer())->GetBuffer(), 0u);
}

TEST_F(RenderInterfaceTest, MeshWithoutRawDataFailsToBindButKeepsItsBuffers)
{
    tMeshResource cooked;
    std::unique_ptr<MXProjectData_Core_Cooked_Mesh_GL> record(CookRecord(cooked.m_Resource));
    ASSERT_TRUE(record);
    tMeshResource rawless(false);
    MXResourceBinder_Mesh binder([this] { return static_cast<MXRenderInterface*>(m_pInterface.get()); });
    MXTestLogInterface log;
    // Starts straight at state 3, the step that does the work, because the test already runs on
    // the thread with the context.
    EXPECT_EQ(binder.BindData(&rawless.m_Resource, 3, record.get(),
                              MXProjectData_Core_Cooked_Mesh_GL::GetReflectedDataType()),
              MXResourceBinder_Mesh::kStateFailed);
    EXPECT_EQ(
        log.Count("Couldn't find Raw data for quad. This is likely due to someone renaming files in P4"), 1);
    // The buffers are made although there is no raw mesh to link them to.
    EXPECT_TRUE(record->m_pHandle->m_pDevice);

    // A cooked record whose images do not match their counts is refused before any buffer is made.
    std::unique_ptr<MXProjectData_Core_Cooked_Mesh_GL> broken(CookRecord(cooked.m_Resource));
    ASSERT_TRUE(broken);
    // 400 vertices of 48 bytes would need 19200 bytes, while the image holds 192.
    broken->m_pHandle->m_ulNumVertices = 400;
    EXPECT_EQ(binder.BindData(&cooked.m_Resource, 3, broken.get(),
                              MXProjectData_Core_Cooked_Mesh_GL::GetReflectedDataType()),
              MXResourceBinder_Mesh::kStateFailed);
    EXPECT_FALSE(broken->m_pHandle->m_pDevice);
    // Still unlinked: the first bind went to the other resource and the second was refused.
    EXPECT_EQ(cooked.m_pRaw->GetCookedMesh(), nullptr);
}

// Draws read the device buffers unchecked: an index naming a vertex past the mesh, or a sub-mesh running
// past the index list, refuses the cooked record before any buffer is made.
TEST_F(RenderInterfaceTest, MeshWhoseIndicesOrSubMeshesLeaveItIsRefused)
{
    tMeshResource cooked;
    struct tCase
    {
        const char* m_szName;
        // The damage is done to the record after cooking, since the cooker itself refuses such
        // meshes and would never write one.
        void (*m_pDamage)(MXProjectData_Core_Cooked_MeshHandle&);
        const char* m_szWarning;
    };
    // With two bytes per index, byte 2 is the low half of index 1, which becomes 4. Byte 11 is the
    // high half of index 5, which turns 2 into 258, so a check of low bytes alone would miss it.
    // Three triangles need 9 of the 6 indices. The start 0xFFFFFFFE plus 6 wraps to 4 in 32 bits,
    // which would pass a plain comparison with 6.
    const tCase cases[] = {
        {"index past the vertices",
         [](MXProjectData_Core_Cooked_MeshHandle& h) { h.m_acIndexData[2] = 4; }, // the quad has 4 vertices
         "Cooked mesh quad: index 1 names a vertex past its 4 vertices."},
        {"high byte of an index", [](MXProjectData_Core_Cooked_MeshHandle& h) { h.m_acIndexData[11] = 1; },
         "Cooked mesh quad: index 5 names a vertex past its 4 vertices."},
        {"sub-mesh past the indices",
         [](MXProjectData_Core_Cooked_MeshHandle& h) { h.m_aSubmesh[0].m_ulPrimCount = 3; },
         "Cooked mesh quad: sub-mesh 0 runs past its 6 indices."},
        {"sub-mesh start past the indices",
         [](MXProjectData_Core_Cooked_MeshHandle& h) { h.m_aSubmesh[0].m_ulIndexRange_Start = 0xFFFFFFFE; },
         "Cooked mesh quad: sub-mesh 0 runs past its 6 indices."},
    };
    MXResourceBinder_Mesh binder([this] { return static_cast<MXRenderInterface*>(m_pInterface.get()); });
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        // Each case gets a newly cooked record, so damage from one does not carry over to the
        // next.
        std::unique_ptr<MXProjectData_Core_Cooked_Mesh_GL> record(CookRecord(cooked.m_Resource));
        ASSERT_TRUE(record);
        // The byte positions used by the cases are only right for 2-byte indices.
        ASSERT_EQ(record->m_pHandle->m_ulIndexStride, 2u);
        c.m_pDamage(*record->m_pHandle);
        // Made anew in each round, so the count below covers this case alone.
        MXTestLogInterface log;
        EXPECT_EQ(binder.BindData(&cooked.m_Resource, 3, record.get(),
                                  MXProjectData_Core_Cooked_Mesh_GL::GetReflectedDataType()),
                  MXResourceBinder_Mesh::kStateFailed);
        EXPECT_EQ(log.Count(c.m_szWarning), 1);
        EXPECT_FALSE(record->m_pHandle->m_pDevice);
        EXPECT_EQ(cooked.m_pRaw->GetCookedMesh(), nullptr);
    }
}
