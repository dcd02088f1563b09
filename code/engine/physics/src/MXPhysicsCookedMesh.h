// Cooked collision meshes: our own byte format, its validation and the Bullet shapes made from it.
//
// Format (little-endian, byte-exact):
//   u32 magic "MXPM", u32 version 1, u32 kind (0 triangle mesh, 1 convex hull), u32 vertex count,
//   u32 triangle count, then vertex count x 3 f32 positions (centimetres), then triangle count x 3 u32
//   vertex indices.
// A hull has at most 256 vertices and its triangles are the hull's faces. Cooked bytes are outside data
// once stored: Create checks every count, index and value against what is there.
#pragma once

#include "MXPhysicsBullet.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class btConvexHullShape;

class MXPhysicsCookedMesh final : public MXRefCounter
{
public:
    enum tKind : uint32_t
    {
        KIND_TRIANGLES = 0,
        KIND_CONVEX = 1,
    };
    static constexpr uint32_t kMagic = 0x4D50584D; // "MXPM"
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kHeaderSize = 20;
    static constexpr uint32_t kMaxHullVertices = 256;
    // The quantized tree addresses 2^21 triangles.
    static constexpr uint32_t kMaxTriangles = (1u << 21) - 1;
    static constexpr uint32_t kMaxVertices = 1u << 24;

    // Checks the geometry (finite positions, indices in range, at least one triangle) and writes the
    // cooked bytes; false with a warning otherwise.
    [[nodiscard]] static bool CookTriangles(std::span<const MXVector3> vertices,
                                            std::span<const uint32_t> indices, std::vector<uint8_t>& out);
    // The convex hull of the points, reduced to at most 256 vertices; false with a warning for non-finite
    // or degenerate (flat, too few) points.
    [[nodiscard]] static bool CookConvex(std::span<const MXVector3> points, std::vector<uint8_t>& out);
    // Reads cooked bytes into a mesh with its shape; null with a warning when they do not validate.
    static MXRefPtr<MXPhysicsCookedMesh> Create(std::span<const uint8_t> bytes);

    ~MXPhysicsCookedMesh() override;

    tKind GetKind() const { return m_eKind; }
    uint32_t GetVertexCount() const { return static_cast<uint32_t>(m_afVertices.size() / 3); }
    uint32_t GetTriangleCount() const { return static_cast<uint32_t>(m_aiIndices.size() / 3); }
    // Unscaled volume in cubic centimetres (hulls only; 0 for triangle meshes).
    float GetVolume() const { return m_fVolume; }
    // Unscaled centre of the hull's volume, Bullet units (the origin for triangle meshes).
    const btVector3& GetCentroid() const { return m_vCentroid; }
    // The shared shape; never scaled.
    btCollisionShape* GetShape() const;
    // A shape of this mesh with the scale; the shared shape itself (not owned) for scale 1.
    btCollisionShape* CreateScaledShape(const MXVector3& scale,
                                        std::unique_ptr<btCollisionShape>& owned) const;

private:
    MXPhysicsCookedMesh() = default;

    tKind m_eKind = KIND_TRIANGLES;
    std::vector<btScalar> m_afVertices; // Bullet units, three per vertex
    std::vector<int> m_aiIndices;
    float m_fVolume = 0.0f;
    btVector3 m_vCentroid{0, 0, 0};
    std::unique_ptr<btTriangleIndexVertexArray> m_pArray;
    std::unique_ptr<btBvhTriangleMeshShape> m_pTriangleShape;
    std::unique_ptr<btConvexHullShape> m_pHullShape;
};
