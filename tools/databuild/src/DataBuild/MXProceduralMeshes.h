// Meshes the builder makes in code rather than reading from a source: the sample game's meshes have no
// modelling tool behind them.
#pragma once

#include <cstdint>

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
