/*
 * Offers a raw mesh to physics as pointer-and-count views of its payload, with the sub-meshes
 * given as index ranges. A caller starts the load with RequestGeometry and drives it with
 * UpdateLoading, while GetGeometry returns null until the payload is there. The views point into
 * the payload's own arrays, so they hold only as long as that payload does.
 */
#include "Rendering/MXPhysicsMeshSource_RawMesh.h"

#include "Rendering/MXProjectData_Core_Mesh.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceSystem.h"

static_assert(sizeof(MXVector4) == 4 * sizeof(float), "positions are read as packed floats");

MXPhysicsMeshSource_RawMesh::MXPhysicsMeshSource_RawMesh(MXProjectData_Core_Raw_Mesh* mesh,
                                                         MXResourceQueryInterface* resources)
    : m_pMesh(mesh), m_pResources(resources)
{
}

MXGuid MXPhysicsMeshSource_RawMesh::GetGuid() const
{
    return m_pMesh->m_XRefGUID;
}

const char* MXPhysicsMeshSource_RawMesh::GetName() const
{
    return m_pMesh->m_strName.c_str();
}

const tPhysicsMeshGeometry* MXPhysicsMeshSource_RawMesh::GetGeometry() const
{
    const MXProjectData_Core_Mesh_Payload* payload = m_pMesh->GetPayload();
    if (!payload)
        return nullptr;
    // The payload's address is the cache key: views and ranges are rebuilt only when a different
    // payload turns up.
    if (payload != m_pGeometryPayload)
    {
        m_aSubMeshes.clear();
        for (const MXProjectData_Core_SubMesh& subMesh : m_pMesh->m_aSubMesh)
            m_aSubMeshes.push_back({subMesh.m_ulIndexRange_Start, subMesh.m_ulIndexCount});
        const MXArray<MXVector4>& positions = payload->m_aPositionStream;
        // Each position counts as four floats, so 100 positions give a count of 400, fourth
        // component included.
        m_Geometry.m_afPositions = {reinterpret_cast<const float*>(positions.data()), positions.size() * 4};
        m_Geometry.m_aulIndices = {payload->m_aulIndices.data(), payload->m_aulIndices.size()};
        m_Geometry.m_aSubMeshes = m_aSubMeshes;
        m_pGeometryPayload = payload;
    }
    return &m_Geometry;
}

bool MXPhysicsMeshSource_RawMesh::RequestGeometry()
{
    auto* resource = static_cast<MXResource*>(m_pMesh->m_pRunResource);
    if (!resource || !m_pResources)
        return false;
    m_pResources->RequestResourceLoad(resource, false, false, true);
    return true;
}

bool MXPhysicsMeshSource_RawMesh::UpdateLoading()
{
    auto* resource = static_cast<MXResource*>(m_pMesh->m_pRunResource);
    if (!resource || !m_pResources)
        return false;
    m_pResources->Update();
    // A payload file that is missing, unreadable or refused ends the load, with no payload.
    const int32_t state = resource->GetPartState(RESOURCE_PART_PAYLOAD);
    // True means still loading, or loaded with a payload present; a loaded part without a payload
    // gives false, like a failed one.
    return state == RESOURCE_STATE_LOADING || (state == RESOURCE_STATE_LOADED && m_pMesh->GetPayload());
}
