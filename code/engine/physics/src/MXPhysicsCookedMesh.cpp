/*
 * Turns triangle lists and point clouds into a little-endian byte blob, and such a blob back into
 * an object that owns a Bullet shape. Both cook functions validate their input and end in the same
 * writer; Create repeats the checks on the bytes before it builds a shape. Positions stay in
 * centimetres in the blob and become Bullet units on loading. The triangle shape reads the
 * object's own arrays in place, so those must neither change nor go away while it lives, and a
 * scaled triangle shape leans on the shared one in the same way.
 */
#include "MXPhysicsCookedMesh.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include <cmath>
#include <cstring>

using namespace MXPhysicsBullet;

namespace
{
constexpr float kHullMargin = 0.004f; // Bullet units; hull margins lie outside the hull

// Writes the low byte first whatever the host's byte order. The magic 0x4D50584D thus goes out as
// 4D 58 50 4D, which reads "MXPM" in a dump.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void PutF32(std::vector<uint8_t>& out, float value)
{
    uint32_t bits;
    // Copies the bit pattern, so the value comes back exactly as it was; a pointer cast would
    // break the aliasing rules.
    std::memcpy(&bits, &value, 4);
    PutU32(out, bits);
}
// Works byte by byte, so p needs no alignment, but four readable bytes must follow it. Create
// makes sure of that with its size checks.
uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
float GetF32(const uint8_t* p)
{
    const uint32_t bits = GetU32(p);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
bool PhysicsCookedMeshIsFinite(const MXVector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Checks nothing: the callers must have validated counts and indices. The old content of out is
// replaced. A tetrahedron with 4 vertices and 4 faces takes 20 + 48 + 48 = 116 bytes, and Create
// accepts exactly that length for those counts.
void WriteBlob(std::vector<uint8_t>& out, uint32_t kind, std::span<const MXVector3> vertices,
               std::span<const uint32_t> indices)
{
    out.clear();
    out.reserve(MXPhysicsCookedMesh::kHeaderSize + vertices.size() * 12 + indices.size() * 4);
    PutU32(out, MXPhysicsCookedMesh::kMagic);
    PutU32(out, MXPhysicsCookedMesh::kVersion);
    PutU32(out, kind);
    PutU32(out, static_cast<uint32_t>(vertices.size()));
    PutU32(out, static_cast<uint32_t>(indices.size() / 3));
    for (const MXVector3& v : vertices)
    {
        PutF32(out, v.x);
        PutF32(out, v.y);
        PutF32(out, v.z);
    }
    for (uint32_t index : indices)
        PutU32(out, index);
}

// Hull vertices and triangulated faces; false when the points span no volume.
bool ComputeHull(std::span<const MXVector3> points, std::vector<MXVector3>& vertices,
                 std::vector<uint32_t>& triangles)
{
    btConvexHullComputer hull;
    // Takes the address of the first point, so the span must not be empty. The two zeros ask for
    // the hull as it is, without shrinking it by a margin.
    hull.compute(&points[0].x, sizeof(MXVector3), static_cast<int>(points.size()), 0.0f, 0.0f);
    if (hull.vertices.size() < 4 || hull.faces.size() < 4)
        return false;
    vertices.clear();
    triangles.clear();
    for (int i = 0; i < hull.vertices.size(); ++i)
        vertices.push_back({hull.vertices[i].x(), hull.vertices[i].y(), hull.vertices[i].z()});
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        // Walks round the face and cuts it into a fan from its first corner, which works because
        // hull faces are convex. Corners a, b, c, d give (a, b, c) and (a, c, d); a face of n
        // corners gives n - 2 triangles.
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const int a = first->getSourceVertex();
        const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
        int b = edge->getSourceVertex();
        edge = edge->getNextEdgeOfFace();
        while (edge != first)
        {
            const int c = edge->getSourceVertex();
            triangles.insert(triangles.end(), {uint32_t(a), uint32_t(b), uint32_t(c)});
            b = c;
            edge = edge->getNextEdgeOfFace();
        }
    }
    return !triangles.empty();
}

// Keeps the points that lie farthest apart, so that a detailed hull keeps its outline.
std::vector<MXVector3> ReducePoints(std::span<const MXVector3> points, uint32_t count)
{
    // Starts with point 0, then repeatedly takes the point whose nearest kept point is farthest
    // away. With x = 0, 1, 6, 10 and a count of 3 it keeps 0, then 10, then 6, because 6 is 4 from
    // its nearest kept point and 1 is only 1 away. The count should not exceed the number of
    // distinct points: once all distances are 0, point 0 is kept again.
    std::vector<MXVector3> kept;
    std::vector<float> distance(points.size(), FLT_MAX);
    size_t next = 0;
    for (uint32_t k = 0; k < count; ++k)
    {
        kept.push_back(points[next]);
        size_t farthest = 0;
        float farthestDistance = -1.0f;
        for (size_t i = 0; i < points.size(); ++i)
        {
            // Only the newest kept point can shorten a distance, so one comparison per point and
            // round is enough.
            distance[i] = std::min(distance[i], (points[i] - points[next]).LengthSquared());
            if (distance[i] > farthestDistance)
            {
                farthestDistance = distance[i];
                farthest = i;
            }
        }
        next = farthest;
    }
    return kept;
}
} // namespace

// Leaves out untouched on failure, since it is written only after the last check. The limits are
// those Create applies.
bool MXPhysicsCookedMesh::CookTriangles(std::span<const MXVector3> vertices,
                                        std::span<const uint32_t> indices, std::vector<uint8_t>& out)
{
    if (vertices.size() < 3 || vertices.size() > kMaxVertices)
    {
        MXWarning("Cannot cook a triangle mesh of %u vertices", static_cast<uint32_t>(vertices.size()));
        return false;
    }
    if (indices.empty() || indices.size() % 3 != 0 || indices.size() / 3 > kMaxTriangles)
    {
        MXWarning("Cannot cook a triangle mesh of %u indices", static_cast<uint32_t>(indices.size()));
        return false;
    }
    for (const MXVector3& v : vertices)
        if (!PhysicsCookedMeshIsFinite(v))
        {
            MXWarning("Cannot cook a triangle mesh with a non-finite vertex");
            return false;
        }
    for (uint32_t index : indices)
        if (index >= vertices.size())
        {
            MXWarning("Triangle index %u is beyond the %u vertices", index,
                      static_cast<uint32_t>(vertices.size()));
            return false;
        }
    WriteBlob(out, KIND_TRIANGLES, vertices, indices);
    return true;
}

// Leaves out untouched on failure. The blob holds the hull's own vertices and faces, so interior
// points are gone and the indices count into the hull's vertices, not into the caller's points.
bool MXPhysicsCookedMesh::CookConvex(std::span<const MXVector3> points, std::vector<uint8_t>& out)
{
    if (points.size() < 4)
    {
        MXWarning("Cannot cook a convex hull from %u points", static_cast<uint32_t>(points.size()));
        return false;
    }
    for (const MXVector3& p : points)
        if (!PhysicsCookedMeshIsFinite(p))
        {
            MXWarning("Cannot cook a convex hull with a non-finite point");
            return false;
        }
    std::vector<MXVector3> vertices;
    std::vector<uint32_t> triangles;
    if (!ComputeHull(points, vertices, triangles))
    {
        MXWarning("Cannot cook a convex hull from points that span no volume");
        return false;
    }
    if (vertices.size() > kMaxHullVertices)
    {
        // The hull must be computed again, because the old faces refer to vertices that were
        // dropped. A hull of 256 points has at most 256 vertices, so one pass is enough.
        const std::vector<MXVector3> reduced = ReducePoints(vertices, kMaxHullVertices);
        if (!ComputeHull(reduced, vertices, triangles))
        {
            MXWarning("Cannot cook a convex hull from points that span no volume");
            return false;
        }
    }
    WriteBlob(out, KIND_CONVEX, vertices, triangles);
    return true;
}

// The order of the checks matters. The size is tested before the header is read, the counts before
// anything is allocated by them, and the exact length before the loops, which then advance through
// the bytes without a bounds test of their own.
MXRefPtr<MXPhysicsCookedMesh> MXPhysicsCookedMesh::Create(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kHeaderSize || GetU32(&bytes[0]) != kMagic)
    {
        MXWarning("Cooked mesh data is not in the cooked mesh format");
        return nullptr;
    }
    const uint32_t version = GetU32(&bytes[4]);
    const uint32_t kind = GetU32(&bytes[8]);
    const uint32_t vertexCount = GetU32(&bytes[12]);
    const uint32_t triangleCount = GetU32(&bytes[16]);
    if (version != kVersion || kind > KIND_CONVEX)
    {
        MXWarning("Cooked mesh of version %u and kind %u is not supported", version, kind);
        return nullptr;
    }
    const uint32_t maxVertices = kind == KIND_CONVEX ? kMaxHullVertices : kMaxVertices;
    if (vertexCount < (kind == KIND_CONVEX ? 4u : 3u) || vertexCount > maxVertices || triangleCount == 0 ||
        triangleCount > kMaxTriangles)
    {
        MXWarning("Cooked mesh with %u vertices and %u triangles is out of range", vertexCount,
                  triangleCount);
        return nullptr;
    }
    const uint64_t expected =
        uint64_t(kHeaderSize) + uint64_t(vertexCount) * 12 + uint64_t(triangleCount) * 12;
    if (bytes.size() != expected)
    {
        MXWarning("Cooked mesh holds %u bytes where its counts need %u", static_cast<uint32_t>(bytes.size()),
                  static_cast<uint32_t>(expected));
        return nullptr;
    }

    // Held by a reference from the start, so the early returns below free the half-filled mesh.
    MXRefPtr<MXPhysicsCookedMesh> mesh(new MXPhysicsCookedMesh());
    mesh->m_eKind = static_cast<tKind>(kind);
    mesh->m_afVertices.resize(size_t(vertexCount) * 3);
    // Stays in centimetres for the volume and centroid, while the member array gets Bullet units.
    std::vector<MXVector3> points(vertexCount);
    const uint8_t* p = &bytes[kHeaderSize];
    for (uint32_t i = 0; i < vertexCount; ++i, p += 12)
    {
        points[i] = {GetF32(p), GetF32(p + 4), GetF32(p + 8)};
        if (!PhysicsCookedMeshIsFinite(points[i]))
        {
            MXWarning("Cooked mesh vertex %u is not finite", i);
            return nullptr;
        }
        mesh->m_afVertices[i * 3 + 0] = points[i].x * kToBullet;
        mesh->m_afVertices[i * 3 + 1] = points[i].y * kToBullet;
        mesh->m_afVertices[i * 3 + 2] = points[i].z * kToBullet;
    }
    mesh->m_aiIndices.resize(size_t(triangleCount) * 3);
    for (size_t i = 0; i < mesh->m_aiIndices.size(); ++i, p += 4)
    {
        const uint32_t index = GetU32(p);
        if (index >= vertexCount)
        {
            MXWarning("Cooked mesh index %u is beyond the %u vertices", index, vertexCount);
            return nullptr;
        }
        mesh->m_aiIndices[i] = static_cast<int>(index);
    }

    if (kind == KIND_TRIANGLES)
    {
        // Bullet keeps these bare pointers and copies nothing, so both vectors must already have
        // their final size here. PHY_FLOAT holds only while btScalar is a float.
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(triangleCount);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->m_aiIndices.data());
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = static_cast<int>(vertexCount);
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->m_afVertices.data());
        part.m_vertexStride = 3 * sizeof(btScalar);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        mesh->m_pArray = std::make_unique<btTriangleIndexVertexArray>();
        mesh->m_pArray->addIndexedMesh(part, PHY_INTEGER);
        // The tree is built within this constructor, so the array must already contain the part.
        // The first flag selects the quantized tree that kMaxTriangles is meant for.
        mesh->m_pTriangleShape = std::make_unique<btBvhTriangleMeshShape>(mesh->m_pArray.get(), true, true);
    }
    else
    {
        // Volume from the faces' tetrahedra against the first vertex; the winding of our own hull faces
        // may point either way, so the magnitude counts.
        // The centroid weighs each tetrahedron's centre by its signed volume.
        double volume = 0.0;
        // Example: with o at the origin and the other corners 6 along each axis, the face opposite
        // o gives 216 / 6 = 36 and the faces through o give 0. Each centre sum is 36 * 6 / 4 = 54,
        // so the centroid is 54 / 36 = 1.5 on each axis. With reversed winding both signs flip and
        // the quotient stays the same.
        double centre[3] = {0.0, 0.0, 0.0};
        const MXVector3 o = points[0];
        for (size_t t = 0; t + 2 < mesh->m_aiIndices.size(); t += 3)
        {
            const MXVector3 a = points[mesh->m_aiIndices[t]] - o;
            const MXVector3 b = points[mesh->m_aiIndices[t + 1]] - o;
            const MXVector3 c = points[mesh->m_aiIndices[t + 2]] - o;
            const double tetra =
                (double(a.x) * (b.y * c.z - b.z * c.y) - double(a.y) * (b.x * c.z - b.z * c.x) +
                 double(a.z) * (b.x * c.y - b.y * c.x)) /
                6.0;
            volume += tetra;
            centre[0] += tetra * (double(a.x) + b.x + c.x) / 4.0;
            centre[1] += tetra * (double(a.y) + b.y + c.y) / 4.0;
            centre[2] += tetra * (double(a.z) + b.z + c.z) / 4.0;
        }
        mesh->m_fVolume = static_cast<float>(std::fabs(volume));
        // A hull of zero volume keeps the centroid at the origin instead of dividing by zero.
        if (volume != 0.0)
            mesh->m_vCentroid = ToBulletPoint(MXVector3(static_cast<float>(centre[0] / volume + o.x),
                                                        static_cast<float>(centre[1] / volume + o.y),
                                                        static_cast<float>(centre[2] / volume + o.z)));
        mesh->m_pHullShape = std::make_unique<btConvexHullShape>(
            mesh->m_afVertices.data(), static_cast<int>(vertexCount), sizeof(btScalar) * 3);
        mesh->m_pHullShape->setMargin(kHullMargin);
        // The cached bounds include the margin, so they are refreshed after it is set.
        mesh->m_pHullShape->recalcLocalAabb();
    }
    return mesh;
}

// Defined here, where the hull shape's type is complete. Members go in reverse order of
// declaration: the shapes first, then the index array, then the vectors they read.
MXPhysicsCookedMesh::~MXPhysicsCookedMesh() = default;

btCollisionShape* MXPhysicsCookedMesh::GetShape() const
{
    return m_eKind == KIND_TRIANGLES ? static_cast<btCollisionShape*>(m_pTriangleShape.get())
                                     : static_cast<btCollisionShape*>(m_pHullShape.get());
}

// For scale 1 owned is left as it is and the result belongs to this mesh; otherwise owned holds
// the result. Either way the caller should keep the mesh alive as long as the shape, since a
// scaled triangle shape only wraps the shared one and its tree.
btCollisionShape* MXPhysicsCookedMesh::CreateScaledShape(const MXVector3& scale,
                                                         std::unique_ptr<btCollisionShape>& owned) const
{
    if (scale == MXVector3(1.0f, 1.0f, 1.0f))
        return GetShape();
    if (m_eKind == KIND_TRIANGLES)
        owned = std::make_unique<btScaledBvhTriangleMeshShape>(m_pTriangleShape.get(), ToBulletVector(scale));
    else
    {
        // A separate hull, because scaling the shared one would change it for everybody who uses
        // it.
        auto hull =
            std::make_unique<btConvexHullShape>(m_afVertices.data(), GetVertexCount(), sizeof(btScalar) * 3);
        hull->setLocalScaling(ToBulletVector(scale));
        hull->setMargin(kHullMargin);
        hull->recalcLocalAabb();
        owned = std::move(hull);
    }
    return owned.get();
}
