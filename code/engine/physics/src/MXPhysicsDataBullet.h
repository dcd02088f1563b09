// Collision meshes made from render meshes, shared by every body and trigger on the same mesh and the
// same choice of sub-meshes; heightfields by small ids; cooked meshes registered by id.
#pragma once

#include "MXPhysicsCookedMesh.h"
#include "Physics/MXPhysicsInterface.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

class btHeightfieldTerrainShape;

class MXPhysicsDataBullet final : public MXPhysicsDataInterface
{
public:
    // Bounds on a heightfield's rows and columns, which come from data: 64 MB of samples at most.
    static constexpr uint32_t kMaxHeightfieldSide = 8192;
    static constexpr uint64_t kMaxHeightfieldSamples = uint64_t(1) << 24;
    static constexpr uint32_t kNoHeightfield = 0xFFFFFFFF;
    // How long a mesh load may take before the shape is given up.
    static constexpr double kGeometryWaitSeconds = 10.0;

    MXPhysicsDataBullet();
    ~MXPhysicsDataBullet() override;

    // kNoHeightfield (with a warning) for rows or columns beyond the bounds.
    uint32_t CreatePhysicsHeightfield(const tPhysicsHeightfieldSource& source) override;
    bool ReleasePhysicsHeightfield(uint32_t id) override;
    uint32_t RegisterCookedMesh(const void* data, uint32_t size) override;
    bool ReleaseCookedMesh(uint32_t id) override;

    // Null (with a warning) for an id that was not created or was released.
    btHeightfieldTerrainShape* GetPhysicsHeightfield(uint32_t id);
    // A shape built on the heightfield takes it with Acquire and gives it back with Unuse; it cannot be
    // released in between. Acquire answers null (with a warning) for an unknown id.
    btHeightfieldTerrainShape* AcquirePhysicsHeightfield(uint32_t id);
    void UnusePhysicsHeightfield(uint32_t id);
    MXPhysicsCookedMesh* GetRegisteredCookedMesh(uint32_t id);

    // Cached by (mesh GUID, sub-mesh mask); a failed cook is remembered as null. Bit i (mod 64) of the
    // mask selects sub-mesh i; all ones is the whole mesh.
    MXPhysicsCookedMesh* GetCookedTriangleMesh(MXPhysicsMeshSource* mesh, uint64_t subMeshMask);
    MXPhysicsCookedMesh* GetCookedConvexMesh(MXPhysicsMeshSource* mesh, uint64_t subMeshMask);
    // Not cached: every call cooks anew.
    MXRefPtr<MXPhysicsCookedMesh> CookConvexMeshFromPoints(const std::vector<MXVector3>& points);

    uint32_t GetCachedMeshCount() const
    {
        return static_cast<uint32_t>(m_TriangleCache.size() + m_ConvexCache.size());
    }

private:
    using tCacheKey = std::pair<MXGuid, uint64_t>;
    struct tHeightfield;

    MXPhysicsCookedMesh* GetCooked(std::map<tCacheKey, MXRefPtr<MXPhysicsCookedMesh>>& cache,
                                   MXPhysicsMeshSource* mesh, uint64_t subMeshMask, bool convex);
    const tPhysicsMeshGeometry* WaitForGeometry(MXPhysicsMeshSource* mesh, bool announce);

    std::map<tCacheKey, MXRefPtr<MXPhysicsCookedMesh>> m_TriangleCache;
    std::map<tCacheKey, MXRefPtr<MXPhysicsCookedMesh>> m_ConvexCache;
    std::vector<std::unique_ptr<tHeightfield>> m_apHeightfields;
    std::vector<uint32_t> m_aulFreeHeightfieldIds;
    std::map<uint32_t, MXRefPtr<MXPhysicsCookedMesh>> m_RegisteredMeshes;
    uint32_t m_ulNextMeshId = 1;
};
