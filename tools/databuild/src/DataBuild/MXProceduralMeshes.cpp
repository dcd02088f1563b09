#include "DataBuild/MXProceduralMeshes.h"

#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Toolbox/MXToolbox.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
MXVector3 Cross(const MXVector3& a, const MXVector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
} // namespace

void MXBuildCubeMesh(float halfSize, MXProjectData_Core_Raw_Mesh& raw,
                     MXProjectData_Core_Mesh_Payload& payload)
{
    // Each face: its outward normal and the direction its u runs along; v runs along normal x tangent, so
    // the bitangent sign is +1 throughout.
    const struct
    {
        MXVector3 m_vNormal;
        MXVector3 m_vTangent;
    } faces[] = {
        {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, -1, 0}}, {{0, 1, 0}, {-1, 0, 0}},
        {{0, -1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 0}},   {{0, 0, -1}, {-1, 0, 0}},
    };
    const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& face : faces)
    {
        const MXVector3 n = face.m_vNormal;
        const MXVector3 t = face.m_vTangent;
        const MXVector3 b = Cross(n, t);
        const uint32_t first = static_cast<uint32_t>(payload.m_aPositionStream.size());
        for (const auto& corner : corners)
        {
            const float u = corner[0];
            const float v = corner[1];
            payload.m_aPositionStream.push_back({(n.x + t.x * u + b.x * v) * halfSize,
                                                 (n.y + t.y * u + b.y * v) * halfSize,
                                                 (n.z + t.z * u + b.z * v) * halfSize, 1.0f});
            payload.m_aNormalStream.push_back({n.x, n.y, n.z, 0.0f});
            payload.m_aTangentStream.push_back({t.x, t.y, t.z, 1.0f});
            payload.m_aBiTangentStream.push_back({b.x, b.y, b.z, 0.0f});
            payload.m_aUVStream[0].push_back({(u + 1) * 0.5f, (1 - v) * 0.5f});
        }
        // Counter-clockwise seen from outside.
        for (uint32_t index : {0u, 1u, 3u, 0u, 3u, 2u})
            payload.m_aulIndices.push_back(first + index);
    }

    raw.m_boundingBox = MXAABB({-halfSize, -halfSize, -halfSize}, {halfSize, halfSize, halfSize});
    MXProjectData_Core_SubMesh& subMesh = raw.m_aSubMesh.emplace_back();
    subMesh.m_ulIndexRange_Start = 0;
    subMesh.m_ulIndexCount = static_cast<uint32_t>(payload.m_aulIndices.size());
    subMesh.m_ulMaterialIndex = 0;
    subMesh.m_boundingBox = raw.m_boundingBox;
}
