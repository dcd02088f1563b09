// Meshes the builder makes in code rather than reading from a source: the sample game's meshes have no
// modelling tool behind them.
#pragma once

#include <cstdint>
#include <vector>

class MXProjectData_Core_Raw_Mesh;
struct MXProjectData_Core_Mesh_Payload;

// A cube of the given half size around the origin: 24 vertices (four per face, so each face has its own
// normal, tangent and uvs), 36 indices, one sub-mesh using material slot 0.
void MXBuildCubeMesh(float halfSize, MXProjectData_Core_Raw_Mesh& raw,
                     MXProjectData_Core_Mesh_Payload& payload);

// A cube of the given half size around the origin broken into `split` x `split` x `split` blocks with a
// narrow gap between them: each block is a sub-mesh of its own (with its own bounds, all using material
// slot 0), x fastest, then y, then z.
void MXBuildSplitCubeMesh(float halfSize, uint32_t split, MXProjectData_Core_Raw_Mesh& raw,
                          MXProjectData_Core_Mesh_Payload& payload);

// A column standing up along +z from the origin, one box of `boneLength` per bone of a chain skeleton whose
// bone j sits j lengths up: box j is bound to bone j alone, so each piece follows its bone rigidly.
// A closed sphere around the origin that holds the sphere of `radius` whole: 24 segments around, 12 rings
// from pole to pole, its vertices pushed out just enough that no face cuts into the sphere (a light's
// volume must cover all of its reach). One sub-mesh using material slot 0.
void MXBuildSphereMesh(float radius, MXProjectData_Core_Raw_Mesh& raw,
                       MXProjectData_Core_Mesh_Payload& payload);

void MXBuildChainMesh(uint32_t bones, float boneLength, float halfWidth, MXProjectData_Core_Raw_Mesh& raw,
                      MXProjectData_Core_Mesh_Payload& payload);

// One box of a figure: its centre and half extents, turned `turnDegrees` about `turnAxis` (0 x, 1 y, 2 z)
// around its centre, drawn in sub-mesh `part`, bound wholly to `bone` (negative: an unskinned figure).
struct tFigureBox
{
    float m_afCentre[3] = {};
    float m_afHalf[3] = {1.0f, 1.0f, 1.0f};
    uint32_t m_ulTurnAxis = 2;
    float m_fTurnDegrees = 0.0f;
    uint32_t m_ulPart = 0;
    int32_t m_iBone = -1;
};

// A figure put together from boxes: one sub-mesh per part (0 to the highest part named, each holding at
// least one box, all using material slot 0), so a render shape can draw each part with a material of its
// own; the boxes of a part keep their order.
void MXBuildFigureMesh(const std::vector<tFigureBox>& boxes, MXProjectData_Core_Raw_Mesh& raw,
                       MXProjectData_Core_Mesh_Payload& payload);
