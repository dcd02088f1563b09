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

namespace
{
// A box of the given half extents around `centre`: four vertices per face, so each face has its own normal,
// tangent and uvs; skinned to `bone` with full weight when `bone` is not negative.
void AddProceduralBox(const MXVector3& centre, const MXVector3& half, int32_t bone,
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
            payload.m_aPositionStream.push_back({centre.x + (n.x + t.x * u + b.x * v) * half.x,
                                                 centre.y + (n.y + t.y * u + b.y * v) * half.y,
                                                 centre.z + (n.z + t.z * u + b.z * v) * half.z, 1.0f});
            payload.m_aNormalStream.push_back({n.x, n.y, n.z, 0.0f});
            payload.m_aTangentStream.push_back({t.x, t.y, t.z, 1.0f});
            payload.m_aBiTangentStream.push_back({b.x, b.y, b.z, 0.0f});
            payload.m_aUVStream[0].push_back({(u + 1) * 0.5f, (1 - v) * 0.5f});
            if (bone >= 0)
            {
                payload.m_aBoneIndexStream.push_back({static_cast<float>(bone), 0.0f, 0.0f, 0.0f});
                payload.m_aBoneWeightStream.push_back({1.0f, 0.0f, 0.0f, 0.0f});
            }
        }
        // Counter-clockwise seen from outside.
        for (uint32_t index : {0u, 1u, 3u, 0u, 3u, 2u})
            payload.m_aulIndices.push_back(first + index);
    }
}

void AddWholeSubMesh(MXProjectData_Core_Raw_Mesh& raw, const MXProjectData_Core_Mesh_Payload& payload)
{
    MXProjectData_Core_SubMesh& subMesh = raw.m_aSubMesh.emplace_back();
    subMesh.m_ulIndexRange_Start = 0;
    subMesh.m_ulIndexCount = static_cast<uint32_t>(payload.m_aulIndices.size());
    subMesh.m_ulMaterialIndex = 0;
    subMesh.m_boundingBox = raw.m_boundingBox;
}
} // namespace

void MXBuildCubeMesh(float halfSize, MXProjectData_Core_Raw_Mesh& raw,
                     MXProjectData_Core_Mesh_Payload& payload)
{
    AddProceduralBox({0.0f, 0.0f, 0.0f}, {halfSize, halfSize, halfSize}, -1, payload);
    raw.m_boundingBox = MXAABB({-halfSize, -halfSize, -halfSize}, {halfSize, halfSize, halfSize});
    AddWholeSubMesh(raw, payload);
}

void MXBuildChainMesh(uint32_t bones, float boneLength, float halfWidth, MXProjectData_Core_Raw_Mesh& raw,
                      MXProjectData_Core_Mesh_Payload& payload)
{
    const float halfLength = boneLength * 0.5f;
    for (uint32_t j = 0; j < bones; ++j)
        AddProceduralBox({0.0f, 0.0f, boneLength * static_cast<float>(j) + halfLength},
                         {halfWidth, halfWidth, halfLength}, static_cast<int32_t>(j), payload);
    raw.m_boundingBox = MXAABB({-halfWidth, -halfWidth, 0.0f},
                               {halfWidth, halfWidth, boneLength * static_cast<float>(bones)});
    AddWholeSubMesh(raw, payload);
}
