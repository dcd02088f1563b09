// The physics view of a raw mesh: its GUID keys the physics shape caches, and its geometry is the payload's
// position stream, index list and sub-mesh ranges. Loading the geometry is loading the mesh resource's
// payload. Not thread-safe: use from the thread that builds physics shapes.
#pragma once

#include "Physics/MXPhysicsTypes.h"

#include <vector>

class MXProjectData_Core_Raw_Mesh;
class MXResourceQueryInterface;
struct MXProjectData_Core_Mesh_Payload;

class MXPhysicsMeshSource_RawMesh final : public MXPhysicsMeshSource
{
public:
    // Neither is owned; both must outlive the source.
    MXPhysicsMeshSource_RawMesh(MXProjectData_Core_Raw_Mesh* mesh, MXResourceQueryInterface* resources);

    MXGuid GetGuid() const override;
    const char* GetName() const override;
    // Null while the payload is not loaded.
    const tPhysicsMeshGeometry* GetGeometry() const override;
    // Queues the payload load; false when no resource holds the mesh.
    bool RequestGeometry() override;
    // One resource-system update; false once the payload load ended without a payload.
    bool UpdateLoading() override;

private:
    MXProjectData_Core_Raw_Mesh* m_pMesh;
    MXResourceQueryInterface* m_pResources;
    // Rebuilt whenever the payload object changes.
    mutable const MXProjectData_Core_Mesh_Payload* m_pGeometryPayload = nullptr;
    mutable std::vector<tPhysicsSubMeshRange> m_aSubMeshes;
    mutable tPhysicsMeshGeometry m_Geometry;
};
