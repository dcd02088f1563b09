/*
 * Checks three kinds of physics data: cooked mesh bytes, shapes built from a mesh source, and the
 * ids handed out for cooked meshes and heightfields. The CookedMesh tests need nothing but byte
 * vectors, while the PhysicsTest ones go through the data object of the fixture's process. Two
 * builders supply the input: a hand-written triangle for the byte format and a strip of three
 * sub-meshes for the mask and cache tests. Where a refusal should leave a message, an MXTestLog is
 * created before the calls and searched afterwards.
 */
#include "DamageSweep.h"
#include "PhysicsTestSupport.h"

#include <cstring>

namespace
{
// Shifts instead of copying memory, so the lowest byte comes first on any host: 0x01020304 is
// appended as 04 03 02 01.
void U32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void F32(std::vector<uint8_t>& out, float f)
{
    uint32_t v;
    // memcpy keeps the bit pattern without breaking the aliasing rules; 1.0f becomes 0x3F800000
    // and is appended as 00 00 80 3F.
    std::memcpy(&v, &f, 4);
    U32(out, v);
}

// One triangle, written byte by byte from the format's description.
std::vector<uint8_t> GoldenTriangle()
{
    // The result is 68 bytes: 20 of header, 36 of coordinates and 12 of indices. The indices must
    // stay last, because a test below patches the final one by its distance from the end.
    std::vector<uint8_t> bytes = {'M', 'X', 'P', 'M'};
    U32(bytes, 1); // version
    U32(bytes, 0); // triangle mesh
    U32(bytes, 3); // vertices
    U32(bytes, 1); // triangles
    for (float f : {0.0f, 0.0f, 0.0f, 100.0f, 0.0f, 0.0f, 0.0f, 100.0f, 0.0f})
        F32(bytes, f);
    for (uint32_t i : {0u, 1u, 2u})
        U32(bytes, i);
    return bytes;
}

// Three sub-meshes of 30, 12 and 60 indices over a strip of vertices.
void MakeThreeSubMeshes(MXTestMeshSource& mesh)
{
    // Each vertex takes four floats. The zigzag in y and z keeps three neighbouring vertices off a
    // common line, so the strip's triangles have an area.
    std::vector<float> positions;
    for (int i = 0; i < 40; ++i)
        positions.insert(positions.end(), {float(i * 10), float((i % 2) * 10), float((i % 3) * 5), 1.0f});
    std::vector<uint32_t> indices;
    // 34 triangles give 102 indices, which the ranges below, written as start and count, cover
    // exactly: 30 + 12 + 60. The highest index is 33 + 2 = 35, inside the 40 vertices.
    for (int t = 0; t < 34; ++t)
        indices.insert(indices.end(), {uint32_t(t), uint32_t(t + 1), uint32_t(t + 2)});
    mesh.SetGeometry(std::move(positions), std::move(indices), {{0, 30}, {30, 12}, {42, 60}});
}
} // namespace

TEST(CookedMesh, GoldenBytesReadBack)
{
    const std::vector<uint8_t> golden = GoldenTriangle();
    // Reading is checked against hand-written bytes first, so a matching change to both reader and
    // writer would still fail here.
    MXRefPtr<MXPhysicsCookedMesh> mesh = MXPhysicsCookedMesh::Create(golden);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetKind(), MXPhysicsCookedMesh::KIND_TRIANGLES);
    EXPECT_EQ(mesh->GetVertexCount(), 3u);
    EXPECT_EQ(mesh->GetTriangleCount(), 1u);
    // Our own writer produces the same bytes.
    const MXVector3 vertices[] = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}};
    const uint32_t indices[] = {0, 1, 2};
    std::vector<uint8_t> written;
    ASSERT_TRUE(MXPhysicsCookedMesh::CookTriangles(vertices, indices, written));
    EXPECT_EQ(written, golden);
}

TEST(CookedMesh, DamagedBytesAreRefusedOrReadSafely)
{
    MXTestLog log;
    int accepted = 0;
    MXForEachDamagedCopy(GoldenTriangle(),
                         [&](const std::vector<uint8_t>& bytes)
                         {
                             if (MXRefPtr<MXPhysicsCookedMesh> mesh = MXPhysicsCookedMesh::Create(bytes))
                             {
                                 ++accepted;
                                 // A damaged copy may be accepted, but a raised triangle count
                                 // must not be believed, since the bytes hold a single triangle.
                                 EXPECT_LT(mesh->GetTriangleCount(), 2u);
                             }
                         });
    // Changed coordinates still make a valid triangle; nothing else may pass.
    EXPECT_GT(accepted, 0);
    std::vector<uint8_t> bad = GoldenTriangle();
    // The last index fills the final four bytes, lowest first, so this one write turns index 2
    // into 3, just past the valid range of 0 to 2.
    bad[bad.size() - 4] = 3; // index 3 of 3 vertices
    EXPECT_FALSE(MXPhysicsCookedMesh::Create(bad));
    EXPECT_TRUE(log.Contains("beyond the 3 vertices"));
}

TEST(CookedMesh, HullsAreCheckedAndBounded)
{
    MXTestLog log;
    std::vector<uint8_t> out;
    // All five points have z = 0, so they enclose no volume and cannot form a hull.
    const std::vector<MXVector3> flat = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}};
    EXPECT_FALSE(MXPhysicsCookedMesh::CookConvex(flat, out));
    std::vector<MXVector3> withNan = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
    // Without this change the four points are a proper tetrahedron, so the refusal can only come
    // from the NaN.
    withNan[2].y = std::nanf("");
    EXPECT_FALSE(MXPhysicsCookedMesh::CookConvex(withNan, out));
    EXPECT_TRUE(log.Contains("non-finite"));

    // A sphere of 2000 points keeps at most 256 hull vertices and about its volume.
    std::vector<MXVector3> sphere;
    for (int i = 0; i < 2000; ++i)
    {
        // Even steps in z give bands of equal area on a sphere. The half step keeps z off the
        // poles: it starts at -0.9995, so the root below is taken of a positive number.
        const float z = -1.0f + 2.0f * (i + 0.5f) / 2000.0f;
        const float r = std::sqrt(1.0f - z * z);
        const float a = 2.39996f * i;
        sphere.push_back(MXVector3(r * std::cos(a), r * std::sin(a), z) * 100.0f);
    }
    ASSERT_TRUE(MXPhysicsCookedMesh::CookConvex(sphere, out));
    MXRefPtr<MXPhysicsCookedMesh> hull = MXPhysicsCookedMesh::Create(out);
    ASSERT_TRUE(hull);
    EXPECT_LE(hull->GetVertexCount(), 256u);
    // The volume of a sphere of radius 100 is 4/3 * pi * 100^3 = 4.18879e6. A hull with its
    // corners on the sphere encloses a little less, hence the 5% tolerance.
    EXPECT_NEAR(hull->GetVolume(), 4.18879e6f, 0.05f * 4.18879e6f);
}

TEST_F(PhysicsTest, MeshShapesAreSharedByGuidAndMask)
{
    MXPhysicsDataBullet& data = *m_pProcess->GetDataBullet();
    MXTestMeshSource mesh;
    MakeThreeSubMeshes(mesh);
    // Bits 0 and 2 select the first and third sub-meshes, 30 + 60 indices, and skip the middle
    // one.
    MXPhysicsCookedMesh* selected = data.GetCookedTriangleMesh(&mesh, 0b101);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->GetTriangleCount(), 30u); // 90 gathered indices
    EXPECT_EQ(data.GetCookedTriangleMesh(&mesh, 0b101), selected);
    // Bits beyond the three sub-meshes are set too and do no harm: all 102 indices are used, and
    // the different mask gets its own shape.
    MXPhysicsCookedMesh* whole = data.GetCookedTriangleMesh(&mesh, ~0ull);
    EXPECT_EQ(whole->GetTriangleCount(), 34u);
    EXPECT_NE(whole, selected);

    // Another object for the same GUID shares the shape; a new mesh at an old address does not.
    MXTestMeshSource same;
    MakeThreeSubMeshes(same);
    EXPECT_EQ(data.GetCookedTriangleMesh(&same, 0b101), selected);
    // Same object and address with a new GUID: a cache keyed by address would wrongly return the
    // earlier shape.
    mesh.m_Guid = MXGuid{2, 2};
    EXPECT_NE(data.GetCookedTriangleMesh(&mesh, 0b101), selected);
    EXPECT_NE(data.GetCookedConvexMesh(&mesh, 0b101), nullptr);
}

TEST_F(PhysicsTest, MeshGeometryThatCannotArrive)
{
    MXTestLog log;
    MXPhysicsDataBullet& data = *m_pProcess->GetDataBullet();
    struct tCase
    {
        bool m_bHasResource;
        bool m_bLoadFails;
        int m_iUpdatesUntilLoaded;
        bool m_bShape;
    };
    // Waits while the load progresses; no resource, or a failed load, gives no shape and no cache entry.
    for (const tCase& c :
         {tCase{true, false, 5, true}, tCase{false, false, 1, false}, tCase{true, true, 1, false}})
    {
        MXTestMeshSource mesh;
        MakeThreeSubMeshes(mesh);
        // Gives the cases separate GUIDs, {15, 2}, {11, 0} and {11, 3}, so none can be answered
        // from the cache by another's entry.
        mesh.m_Guid =
            MXGuid{uint64_t(10 + c.m_iUpdatesUntilLoaded), uint64_t(c.m_bHasResource) * 2 + c.m_bLoadFails};
        mesh.m_bLoaded = false;
        mesh.m_bHasResource = c.m_bHasResource;
        mesh.m_bLoadFails = c.m_bLoadFails;
        mesh.m_iUpdatesUntilLoaded = c.m_iUpdatesUntilLoaded;
        // Taken anew for each case, because the shape of the first case stays in the cache.
        const uint32_t cached = data.GetCachedMeshCount();
        EXPECT_EQ(data.GetCookedTriangleMesh(&mesh, ~0ull) != nullptr, c.m_bShape);
        EXPECT_EQ(data.GetCachedMeshCount(), cached + (c.m_bShape ? 1 : 0));
        EXPECT_EQ(mesh.m_iRequests, 1);
    }
    EXPECT_TRUE(log.Contains("Loading the geometry of mesh 'test_mesh' failed"));
}

TEST_F(PhysicsTest, BrokenMeshGeometryIsRefused)
{
    MXTestLog log;
    MXPhysicsDataBullet& data = *m_pProcess->GetDataBullet();
    MXTestMeshSource outside;
    MakeThreeSubMeshes(outside);
    // Replaces the strip. The second range wants 30 indices from position 3, but the list ends
    // there; mask 0b10 below selects just that range.
    outside.SetGeometry({0, 0, 0, 1, 10, 0, 0, 1, 0, 10, 0, 1}, {0, 1, 2}, {{0, 3}, {3, 30}});
    EXPECT_EQ(data.GetCookedTriangleMesh(&outside, 0b10), nullptr);
    EXPECT_TRUE(log.Contains("lies outside its index list"));

    MXTestMeshSource badIndex;
    badIndex.m_Guid = MXGuid{3, 3};
    // Index 7 points past the three vertices, and both the triangle and the convex path must
    // notice.
    badIndex.SetGeometry({0, 0, 0, 1, 10, 0, 0, 1, 0, 10, 0, 1}, {0, 1, 7}, {{0, 3}});
    EXPECT_EQ(data.GetCookedTriangleMesh(&badIndex, ~0ull), nullptr);
    EXPECT_EQ(data.GetCookedConvexMesh(&badIndex, 1), nullptr);

    MXTestMeshSource nan;
    nan.m_Guid = MXGuid{4, 4};
    nan.SetGeometry({0, 0, 0, 1, 10, 0, 0, 1, 0, 10, 0, 1, 0, 0, std::nanf(""), 1}, {0, 1, 2}, {{0, 3}});
    EXPECT_EQ(data.GetCookedConvexMesh(&nan, ~0ull), nullptr);
}

TEST_F(PhysicsTest, CookedMeshRegistryAndHeightfieldIds)
{
    MXTestLog log;
    MXPhysicsDataInterface& data = *m_pProcess->GetDataInterface();
    const std::vector<uint8_t> golden = GoldenTriangle();
    const uint32_t id = data.RegisterCookedMesh(golden.data(), static_cast<uint32_t>(golden.size()));
    ASSERT_NE(id, 0xFFFFFFFFu);
    EXPECT_NE(id, 0u);
    // Ten of the 68 bytes end in the middle of the mesh kind field.
    EXPECT_EQ(data.RegisterCookedMesh(golden.data(), 10), 0xFFFFFFFFu);
    EXPECT_TRUE(data.ReleaseCookedMesh(id));
    // A second release of a real id merely returns false, whereas id 0, which is never valid, is a
    // fatal stop.
    EXPECT_FALSE(data.ReleaseCookedMesh(id));
    EXPECT_FATAL(data.ReleaseCookedMesh(0), "No id");
    EXPECT_FATAL(data.RegisterCookedMesh(nullptr, 0), "No data");

    tPhysicsHeightfieldSource source;
    source.m_ulRows = source.m_ulColumns = 4;
    // Heightfield ids start at 0, unlike cooked mesh ids, and a released id is handed out again.
    EXPECT_EQ(data.CreatePhysicsHeightfield(source), 0u);
    EXPECT_EQ(data.CreatePhysicsHeightfield(source), 1u);
    EXPECT_TRUE(data.ReleasePhysicsHeightfield(0));
    EXPECT_EQ(data.CreatePhysicsHeightfield(source), 0u);
    EXPECT_FALSE(data.ReleasePhysicsHeightfield(7));
    EXPECT_TRUE(log.Contains("Heightfield ID 7 wasn't present in the list!"));
}

TEST_F(PhysicsTest, AHeightfieldInUseStaysAndItsSizeIsBounded)
{
    MXTestLog log;
    MXPhysicsDataBullet& data = *m_pProcess->GetDataBullet();
    tPhysicsHeightfieldSource source;
    source.m_ulRows = source.m_ulColumns = 4;
    const uint32_t id = data.CreatePhysicsHeightfield(source);
    // Acquiring counts as a use. Until it is given back, a release is refused and the id still
    // resolves.
    ASSERT_NE(data.AcquirePhysicsHeightfield(id), nullptr);
    EXPECT_FALSE(data.ReleasePhysicsHeightfield(id));
    EXPECT_TRUE(log.Contains("Heightfield had a ref count of 1"));
    EXPECT_NE(data.GetPhysicsHeightfield(id), nullptr);
    data.UnusePhysicsHeightfield(id);
    EXPECT_TRUE(data.ReleasePhysicsHeightfield(id));
    EXPECT_EQ(data.AcquirePhysicsHeightfield(id), nullptr);
    EXPECT_FATAL(data.UnusePhysicsHeightfield(id), "given back more often than it was taken");

    // Rows and columns come from data: a size nobody can hold is refused, not allocated.
    struct tCase
    {
        uint32_t m_ulRows, m_ulColumns;
        bool m_bMade;
    };
    // Either side or the product can break the bounds: 4097 x 4096 has legal sides but makes
    // 16781312 samples, 4096 too many. An empty 0 x 0 field is allowed.
    for (const tCase& c : {tCase{8192, 2, true}, tCase{8193, 2, false}, tCase{4097, 4096, false},
                           tCase{2, 0xFFFFFFFFu, false}, tCase{8192, 8192, false}, tCase{0, 0, true}})
    {
        source.m_ulRows = c.m_ulRows;
        source.m_ulColumns = c.m_ulColumns;
        const uint32_t made = data.CreatePhysicsHeightfield(source);
        EXPECT_EQ(made != MXPhysicsDataBullet::kNoHeightfield, c.m_bMade)
            << c.m_ulRows << " x " << c.m_ulColumns;
        // Compare with the constant, not with zero, since 0 is a valid id.
        if (made != MXPhysicsDataBullet::kNoHeightfield)
        {
            EXPECT_TRUE(data.ReleasePhysicsHeightfield(made));
        }
    }
    EXPECT_EQ(log.Count(3, "is beyond the bounds (8192 a side, 16777216 in all)"), 4);
}
