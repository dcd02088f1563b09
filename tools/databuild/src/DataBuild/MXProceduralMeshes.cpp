/*
 * Appends boxes and a sphere to the vertex and index streams of a payload and records in the raw
 * mesh which index range and bounds belong to which sub-mesh. The box helper numbers its indices
 * from the vertices already present, so a builder can call it repeatedly. Cube, sphere and chain
 * end with one sub-mesh over the whole index stream; the split cube and the figure note the index
 * count around a group of boxes instead. The builders append and clear nothing, so they expect an
 * empty payload and an empty raw mesh.
 */
#include "DataBuild/MXProceduralMeshes.h"

#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Toolbox/MXToolbox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Right-handed: (1,0,0) with (0,1,0) gives (0,0,1). The face frames and the plane distances below
// rely on this argument order; swapping the arguments flips the result.
MXVector3 Cross(const MXVector3& a, const MXVector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
} // namespace

namespace
{
// Right-handed turn by an angle given as its cosine and sine, so the caller computes them once per
// box. With c = 0 and s = 1, axis 2 takes (1,0,0) to (0,1,0) and axis 1 takes it to (0,0,-1).
MXVector3 Turned(const MXVector3& v, uint32_t axis, float c, float s)
{
    switch (axis)
    {
    case 0:
        return {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
    case 1:
        return {c * v.x + s * v.z, v.y, -s * v.x + c * v.z};
    // Axis values other than 0 and 1 all turn about z; an out-of-range axis is not reported.
    default:
        return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
    }
}

// A box of the given half extents around `centre`, turned by `degrees` about `axis` around its centre: four
// vertices per face, so each face has its own normal, tangent and uvs; skinned to `bone` with full weight
// when `bone` is not negative.
void AddProceduralBox(const MXVector3& centre, const MXVector3& half, int32_t bone,
                      MXProjectData_Core_Mesh_Payload& payload, uint32_t axis = 2, float degrees = 0.0f)
{
    // The default of 0 degrees gives c = 1 and s = 0, which leaves vectors as they are, so
    // unturned boxes take the same path.
    const float radians = degrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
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
    // Corner order 0 to 3 is what the index list at the end of the face counts on: 0-1-3 and 0-3-2
    // share the diagonal from (-1,-1) to (1,1).
    const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& face : faces)
    {
        const MXVector3 n = face.m_vNormal;
        const MXVector3 t = face.m_vTangent;
        const MXVector3 b = Cross(n, t);
        // Indices are relative to the whole payload, so the face starts at the number of vertices
        // already there.
        const uint32_t first = static_cast<uint32_t>(payload.m_aPositionStream.size());
        for (const auto& corner : corners)
        {
            const float u = corner[0];
            const float v = corner[1];
            // The face vectors are unit axes, so n + t*u + b*v has components of +1 or -1, and
            // each is scaled by the half extent of its own axis. For the +x face, half extents
            // (1,2,3) and corner (1,-1) give (1,2,-3). Scaling comes before the turn; afterwards
            // the extents would apply to the wrong axes.
            const MXVector3 offset =
                Turned({(n.x + t.x * u + b.x * v) * half.x, (n.y + t.y * u + b.y * v) * half.y,
                        (n.z + t.z * u + b.z * v) * half.z},
                       axis, c, s);
            // The frame turns with the box but is neither scaled nor moved, so it stays of unit
            // length.
            const MXVector3 tn = Turned(n, axis, c, s);
            const MXVector3 tt = Turned(t, axis, c, s);
            const MXVector3 tb = Turned(b, axis, c, s);
            payload.m_aPositionStream.push_back(
                {centre.x + offset.x, centre.y + offset.y, centre.z + offset.z, 1.0f});
            payload.m_aNormalStream.push_back({tn.x, tn.y, tn.z, 0.0f});
            payload.m_aTangentStream.push_back({tt.x, tt.y, tt.z, 1.0f});
            payload.m_aBiTangentStream.push_back({tb.x, tb.y, tb.z, 0.0f});
            // Texture v runs against the bitangent: corner v = 1 maps to 0 and corner v = -1 to 1,
            // while u = -1 maps to 0 and u = 1 to 1.
            payload.m_aUVStream[0].push_back({(u + 1) * 0.5f, (1 - v) * 0.5f});
            // The bone streams get entries for skinned boxes alone. To keep them in step with the
            // positions, the boxes of one mesh must be all skinned or all unskinned.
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

// Must run last: it takes the index count from the finished payload and copies the bounds already
// set in the raw mesh. The range starts at 0, so it also covers indices that were in the payload
// before.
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
    // Set before the sub-mesh is added, which copies it.
    raw.m_boundingBox = MXAABB({-halfSize, -halfSize, -halfSize}, {halfSize, halfSize, halfSize});
    AddWholeSubMesh(raw, payload);
}

void MXBuildSplitCubeMesh(float halfSize, uint32_t split, MXProjectData_Core_Raw_Mesh& raw,
                          MXProjectData_Core_Mesh_Payload& payload)
{
    // With halfSize 1 and split 2 the step is 1 and the blocks' half size 0.45; the centres lie at
    // -0.5 and 0.5, so along an axis the blocks cover -0.95 to -0.05 and 0.05 to 0.95. The split
    // must be at least 1 for the step to be finite.
    const float step = 2.0f * halfSize / static_cast<float>(split);
    // A tenth of each block is left open, so the blocks read as pieces.
    const float half = step * 0.45f;
    for (uint32_t k = 0; k < split; ++k)
        for (uint32_t j = 0; j < split; ++j)
            for (uint32_t i = 0; i < split; ++i)
            {
                const MXVector3 centre(-halfSize + step * (static_cast<float>(i) + 0.5f),
                                       -halfSize + step * (static_cast<float>(j) + 0.5f),
                                       -halfSize + step * (static_cast<float>(k) + 0.5f));
                // Counts indices, not vertices. A block adds 36 of them, so in an empty payload
                // block 2 starts at 72.
                const auto first = static_cast<uint32_t>(payload.m_aulIndices.size());
                AddProceduralBox(centre, {half, half, half}, -1, payload);
                MXProjectData_Core_SubMesh& subMesh = raw.m_aSubMesh.emplace_back();
                subMesh.m_ulIndexRange_Start = first;
                subMesh.m_ulIndexCount = static_cast<uint32_t>(payload.m_aulIndices.size()) - first;
                subMesh.m_ulMaterialIndex = 0;
                subMesh.m_boundingBox = MXAABB({centre.x - half, centre.y - half, centre.z - half},
                                               {centre.x + half, centre.y + half, centre.z + half});
            }
    // The nominal cube, a little larger than the blocks, which stop half a gap short of it.
    raw.m_boundingBox = MXAABB({-halfSize, -halfSize, -halfSize}, {halfSize, halfSize, halfSize});
}

void MXBuildSphereMesh(float radius, MXProjectData_Core_Raw_Mesh& raw,
                       MXProjectData_Core_Mesh_Payload& payload)
{
    constexpr uint32_t kSegments = 24;
    constexpr uint32_t kRings = 12;
    constexpr float kPi = 3.14159265358979f;
    // Unit directions first, ring by ring from +z to -z, the poles repeated per segment so each ring
    // has the same vertex count.
    std::vector<MXVector3> directions;
    // Both ends are included: 13 rings of 25 directions, 325 in all. The last direction of a ring
    // repeats the first one's place so that the texture's u can reach 1 at the seam instead of
    // jumping back to 0.
    for (uint32_t ring = 0; ring <= kRings; ++ring)
    {
        const float polar = kPi * static_cast<float>(ring) / kRings;
        for (uint32_t segment = 0; segment <= kSegments; ++segment)
        {
            const float around = 2.0f * kPi * static_cast<float>(segment) / kSegments;
            directions.push_back(
                {std::sin(polar) * std::cos(around), std::sin(polar) * std::sin(around), std::cos(polar)});
        }
    }
    std::vector<uint32_t> indices;
    constexpr uint32_t kRow = kSegments + 1;
    for (uint32_t ring = 0; ring < kRings; ++ring)
        for (uint32_t segment = 0; segment < kSegments; ++segment)
        {
            // Corners of one patch: a and b are neighbours on this ring, c and d lie below them on
            // the next one.
            const uint32_t a = ring * kRow + segment;
            const uint32_t b = a + 1;
            const uint32_t c = a + kRow;
            const uint32_t d = c + 1;
            // Counter-clockwise seen from outside; the pole rows' degenerate halves are left out.
            if (ring != 0)
                indices.insert(indices.end(), {a, c, b});
            // At the last ring c and d meet in the pole, as a and b do at the first. Such
            // triangles have next to no area, and the division by the normal's length below would
            // be meaningless for them. What remains is 528 triangles.
            if (ring != kRings - 1)
                indices.insert(indices.end(), {b, c, d});
        }
    // The faces of the unit mesh lie inside the unit sphere: scale by the nearest face plane's distance.
    float nearest = 1.0f;
    for (size_t i = 0; i < indices.size(); i += 3)
    {
        const MXVector3& p = directions[indices[i]];
        const MXVector3& q = directions[indices[i + 1]];
        const MXVector3& r = directions[indices[i + 2]];
        // The normal is left unnormalised; its dot product with a corner, divided by its length,
        // is the distance of the face's plane from the origin.
        MXVector3 n = Cross({q.x - p.x, q.y - p.y, q.z - p.z}, {r.x - p.x, r.y - p.y, r.z - p.z});
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        nearest = std::min(nearest, std::fabs(n.x * p.x + n.y * p.y + n.z * p.z) / length);
    }
    // A hair more, so rounding in the transforms never lets a face cut the sphere.
    const float scale = radius / nearest * 1.0001f;
    for (size_t v = 0; v < directions.size(); ++v)
    {
        const MXVector3& n = directions[v];
        // Positions are the unit directions times the scale, so the direction itself serves as the
        // normal.
        payload.m_aPositionStream.push_back({n.x * scale, n.y * scale, n.z * scale, 1.0f});
        payload.m_aNormalStream.push_back({n.x, n.y, n.z, 0.0f});
        // Along the rings, so the tangent frame is the sphere's own (any at the poles).
        const float around = 2.0f * kPi * static_cast<float>(v % kRow) / kSegments;
        const MXVector3 t(-std::sin(around), std::cos(around), 0.0f);
        const MXVector3 b = Cross(n, t);
        payload.m_aTangentStream.push_back({t.x, t.y, t.z, 1.0f});
        payload.m_aBiTangentStream.push_back({b.x, b.y, b.z, 0.0f});
        // The remainder by 25 gives the segment and the whole quotient the ring: vertex 30 is
        // segment 5 of ring 1. Texture v grows from +z to -z, against the bitangent as on the
        // boxes.
        payload.m_aUVStream[0].push_back(
            {static_cast<float>(v % kRow) / kSegments, static_cast<float>(v / kRow) / kRings});
    }
    // These indices count from 0 and are not shifted by vertices already in the payload, unlike
    // those of the boxes.
    for (uint32_t index : indices)
        payload.m_aulIndices.push_back(index);
    // Uses the enlarged radius, since the vertices reach beyond the requested one.
    raw.m_boundingBox = MXAABB({-scale, -scale, -scale}, {scale, scale, scale});
    AddWholeSubMesh(raw, payload);
}

void MXBuildChainMesh(uint32_t bones, float boneLength, float halfWidth, MXProjectData_Core_Raw_Mesh& raw,
                      MXProjectData_Core_Mesh_Payload& payload)
{
    // Box j spans boneLength * j to boneLength * (j + 1) along z: with length 2, box 1 has its
    // centre at 3 and covers 2 to 4, so neighbouring boxes touch.
    const float halfLength = boneLength * 0.5f;
    for (uint32_t j = 0; j < bones; ++j)
        AddProceduralBox({0.0f, 0.0f, boneLength * static_cast<float>(j) + halfLength},
                         {halfWidth, halfWidth, halfLength}, static_cast<int32_t>(j), payload);
    raw.m_boundingBox = MXAABB({-halfWidth, -halfWidth, 0.0f},
                               {halfWidth, halfWidth, boneLength * static_cast<float>(bones)});
    AddWholeSubMesh(raw, payload);
}

void MXBuildFigureMesh(const std::vector<tFigureBox>& boxes, MXProjectData_Core_Raw_Mesh& raw,
                       MXProjectData_Core_Mesh_Payload& payload)
{
    // Parts are numbered from 0, so the count is the highest number plus one. An empty list gives
    // no sub-mesh and bounds collapsed at the origin.
    uint32_t parts = 0;
    for (const tFigureBox& box : boxes)
        parts = std::max(parts, box.m_ulPart + 1);
    MXVector3 low(0.0f, 0.0f, 0.0f);
    MXVector3 high(0.0f, 0.0f, 0.0f);
    bool any = false;
    for (uint32_t part = 0; part < parts; ++part)
    {
        // All boxes are scanned once per part, which keeps a part's indices in one run even when
        // the list mixes parts, and makes the sub-mesh's position equal the part number.
        const auto first = static_cast<uint32_t>(payload.m_aulIndices.size());
        const auto firstVertex = static_cast<uint32_t>(payload.m_aPositionStream.size());
        for (const tFigureBox& box : boxes)
            if (box.m_ulPart == part)
                AddProceduralBox({box.m_afCentre[0], box.m_afCentre[1], box.m_afCentre[2]},
                                 {box.m_afHalf[0], box.m_afHalf[1], box.m_afHalf[2]}, box.m_iBone, payload,
                                 box.m_ulTurnAxis, box.m_fTurnDegrees);
        // Bounds come from the written vertices because a turned box reaches beyond centre plus or
        // minus half extents. They start at the part's first vertex; starting at zero would
        // stretch them to the origin. The zero fallback is for a part that added no vertices.
        MXVector3 partLow = payload.m_aPositionStream.size() > firstVertex
                                ? MXVector3(payload.m_aPositionStream[firstVertex].x,
                                            payload.m_aPositionStream[firstVertex].y,
                                            payload.m_aPositionStream[firstVertex].z)
                                : MXVector3(0.0f, 0.0f, 0.0f);
        MXVector3 partHigh = partLow;
        for (size_t v = firstVertex; v < payload.m_aPositionStream.size(); ++v)
        {
            const MXVector4& p = payload.m_aPositionStream[v];
            partLow = {std::min(partLow.x, p.x), std::min(partLow.y, p.y), std::min(partLow.z, p.z)};
            partHigh = {std::max(partHigh.x, p.x), std::max(partHigh.y, p.y), std::max(partHigh.z, p.z)};
        }
        // The first part replaces the zero start values instead of merging with them: a figure
        // from x = 2 to 3 keeps 2 as its low x, not 0.
        low = any ? MXVector3(std::min(low.x, partLow.x), std::min(low.y, partLow.y),
                              std::min(low.z, partLow.z))
                  : partLow;
        high = any ? MXVector3(std::max(high.x, partHigh.x), std::max(high.y, partHigh.y),
                               std::max(high.z, partHigh.z))
                   : partHigh;
        any = true;
        MXProjectData_Core_SubMesh& subMesh = raw.m_aSubMesh.emplace_back();
        subMesh.m_ulIndexRange_Start = first;
        subMesh.m_ulIndexCount = static_cast<uint32_t>(payload.m_aulIndices.size()) - first;
        subMesh.m_ulMaterialIndex = 0;
        subMesh.m_boundingBox = MXAABB(partLow, partHigh);
    }
    raw.m_boundingBox = MXAABB(low, high);
}
