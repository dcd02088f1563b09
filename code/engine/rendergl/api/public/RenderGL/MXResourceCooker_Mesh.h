// Cooks a mesh (raw mesh and payload) for the GL render API: one interleaved vertex image, 48 bytes per
// vertex (80 with skinning), an index image of 16- or 32-bit indices and the sub-mesh table, written as an
// MXProjectData_Core_Cooked_Mesh_GL record.
//
// Vertex layout: position 4 floats at 0, normal 3 at 16, uv set 0 2 at 28, tangent 3 at 36 (scaled by
// sqrt(3) when its sign w is negative, so the bitangent's sign travels in the length), and with skinning
// bone indices 4 at 48 and bone weights 4 at 64. Streams a mesh lacks leave zeros.
//
// The payload is outside input: short streams, indices past the vertices and sub-meshes past the index list
// fail the cook rather than being read or drawn out of bounds.
#pragma once

#include "ResourceSystem/MXResourceCooker.h"

#include <string>

class MXProjectData_Core_Cooked_MeshHandle;
class MXProjectData_Core_Raw_Mesh;
struct MXProjectData_Core_Mesh_Payload;

class MXResourceCooker_Mesh final : public MXResourceCooker
{
public:
    static constexpr uint32_t kStride = 48;
    static constexpr uint32_t kSkinnedStride = 80;

    MXResourceDescriptor* GetDescriptor() const override;
    int32_t CookData(MXIOStream* out, MXResource* resource, MXPlatformInfo* platform,
                     MXRenderApiInfo* renderApi) override;
    void GetLastError(std::string& out) override { out = m_strError; }
    // Exactly "ogl".
    bool SupportsRenderApi(MXRenderApiInfo* renderApi) override;

    // The handle for a raw mesh and payload, named `name`; null with the reason in `error` when the payload
    // does not fit the mesh. The caller owns the handle.
    static MXProjectData_Core_Cooked_MeshHandle* BuildHandle(const char* name,
                                                             const MXProjectData_Core_Raw_Mesh& raw,
                                                             const MXProjectData_Core_Mesh_Payload& payload,
                                                             std::string& error);

private:
    std::string m_strError;
};
