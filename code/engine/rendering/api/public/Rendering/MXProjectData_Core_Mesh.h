// Meshes as stored data. The raw part holds the sub-mesh table, bounds, imported material slots, the mesh's
// own materials, skeleton and render shape; the payload part the vertex streams and the index list; the
// cooked part, per render API, an interleaved vertex image and an index image ready for the device.
//
// A bound mesh: the binder makes device buffers from the cooked handle and links the raw mesh to them.
// Draw code takes the buffers through AcquireDeviceMesh, which holds a reference: unbinding or unloading
// the cooked part only drops the link, and the buffers go when the last draw that took them lets go.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "Geometry/MXAABB.h"
#include "Geometry/MXVector2.h"
#include "Geometry/MXVector4.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceDescriptor.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class MXIndexBufferSource;
class MXNativeAction;
class MXProjectData_Core_Raw_AnimationSkeleton;
class MXProjectData_Core_Raw_Material;
class MXProjectData_Core_Raw_RenderShapeMesh;
class MXVertexBufferSource;
class MXVertexBufferSource_tVertexDeclaration;

inline constexpr uint32_t kMeshUVStreamCount = 8;

struct MXProjectData_Core_SubMesh
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_SubMesh)

    uint32_t m_ulIndexRange_Start = 0; // first entry in the payload's index list
    uint32_t m_ulIndexCount = 0;       // three per triangle
    uint32_t m_ulMaterialIndex = 0;    // slot in the mesh's materials
    MXAABB m_boundingBox;
};

// A material slot as the source model described it.
struct MXProjectData_Core_Raw_MaterialInfo
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_MaterialInfo)

    std::string m_strName;
    std::string m_diffuseTextureName;
    std::string m_normalTextureName;
    std::string m_specularTextureName;
    MXProjectData_Core_Raw_Material* m_pDefaultMaterial = nullptr; // not owned
};

// One element per vertex in every stream but the index list; the vertex count is the position count.
struct MXProjectData_Core_Mesh_Payload
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Mesh_Payload)

    uint32_t GetVertexCount() const { return static_cast<uint32_t>(m_aPositionStream.size()); }
    // Skinned exactly when bone indices are present.
    bool IsSkinned() const { return !m_aBoneIndexStream.empty(); }

    MXArray<uint32_t> m_aulIndices; // triangle list shared by all sub-meshes
    MXArray<MXVector4> m_aPositionStream;
    MXArray<MXVector4> m_aNormalStream;
    MXArray<MXVector4> m_aTangentStream; // w: sign of the bitangent
    MXArray<MXVector4> m_aBiTangentStream;
    MXArray<MXVector4> m_aBoneIndexStream; // four indices as floats
    MXArray<MXVector4> m_aBoneWeightStream;
    MXArray<MXVector2> m_aUVStream[kMeshUVStreamCount]; // a set the model lacks is empty
};

struct MXProjectData_Core_Cooked_SubMeshInfo
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Cooked_SubMeshInfo)

    uint32_t m_ulIndexRange_Start = 0;
    uint32_t m_ulPrimCount = 0; // triangles
};

// What draw code needs of a bound mesh: its device buffers and sub-mesh table. Owns the buffers; shared
// between the cooked handle and any draw in flight.
class MXCookedMeshDevice : public MXRefCounter
{
public:
    MXCookedMeshDevice(MXVertexBufferSource* vertices, MXIndexBufferSource* indices,
                       const MXArray<MXProjectData_Core_Cooked_SubMeshInfo>& subMeshes);
    ~MXCookedMeshDevice() override;
    MXCookedMeshDevice(const MXCookedMeshDevice&) = delete;
    MXCookedMeshDevice& operator=(const MXCookedMeshDevice&) = delete;

    MXVertexBufferSource* GetVertexBuffer() const { return m_pVertexBuffer; }
    MXIndexBufferSource* GetIndexBuffer() const { return m_pIndexBuffer; }
    uint32_t GetSubMeshCount() const { return static_cast<uint32_t>(m_aSubMeshes.size()); }
    const MXProjectData_Core_Cooked_SubMeshInfo& GetSubMesh(uint32_t index) const
    {
        return m_aSubMeshes[index];
    }

private:
    MXVertexBufferSource* m_pVertexBuffer;
    MXIndexBufferSource* m_pIndexBuffer;
    MXArray<MXProjectData_Core_Cooked_SubMeshInfo> m_aSubMeshes;
};

class MXProjectData_Core_Cooked_MeshHandle : public MXXRefObject<MXProjectData_Core_Cooked_MeshHandle>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Cooked_MeshHandle)

    MXProjectData_Core_Cooked_MeshHandle() = default;
    ~MXProjectData_Core_Cooked_MeshHandle() override;
    MXProjectData_Core_Cooked_MeshHandle(const MXProjectData_Core_Cooked_MeshHandle&) = delete;
    MXProjectData_Core_Cooked_MeshHandle& operator=(const MXProjectData_Core_Cooked_MeshHandle&) = delete;

    std::string m_strName;
    MXVertexBufferSource_tVertexDeclaration* m_pDecl = nullptr; // owned
    uint32_t m_ulNumVertices = 0;
    uint32_t m_ulNumIndices = 0;
    uint32_t m_ulIndexStride = 0; // 2 or 4
    MXArray<uint8_t> m_acVertexData;
    MXArray<uint8_t> m_acIndexData;
    MXArray<MXProjectData_Core_Cooked_SubMeshInfo> m_aSubmesh;

    // Run-time: the device buffers the binder made; the byte images are released once they exist.
    MXRefPtr<MXCookedMeshDevice> m_pDevice;
};

class MXProjectData_Core_Raw_Mesh : public MXXRefObject<MXProjectData_Core_Raw_Mesh>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_Mesh)

    MXProjectData_Core_Raw_Mesh() = default;
    // Deletes the render shape and the mesh's own materials, never the skeleton or default materials.
    ~MXProjectData_Core_Raw_Mesh() override;
    MXProjectData_Core_Raw_Mesh(const MXProjectData_Core_Raw_Mesh&) = delete;
    MXProjectData_Core_Raw_Mesh& operator=(const MXProjectData_Core_Raw_Mesh&) = delete;

    // The editor's "Rendering" actions on the mesh (the last argument): the geometry-pass overrides, the
    // mesh-decal set-up and the revert, in that order. Fatal when the deferred pipeline's passes or the
    // required shaders are not registered.
    static void GetRenderingActions(std::vector<MXRefPtr<MXNativeAction>>& actions, void* context0,
                                    void* context1, void* context2, void* context3, void* object);

    // The loaded payload, or null.
    const MXProjectData_Core_Mesh_Payload* GetPayload() const
    {
        return static_cast<const MXProjectData_Core_Mesh_Payload*>(m_pPayloadData);
    }

    // Set by the mesh binder (null on unbind); any thread may acquire while the main thread sets.
    void SetCookedMesh(MXProjectData_Core_Cooked_MeshHandle* handle);
    MXProjectData_Core_Cooked_MeshHandle* GetCookedMesh() const;
    // The bound device mesh, held for the caller; null while the cooked part is not bound.
    MXRefPtr<MXCookedMeshDevice> AcquireDeviceMesh() const;

    std::string m_strName;
    MXArray<MXProjectData_Core_SubMesh> m_aSubMesh;
    MXAABB m_boundingBox;
    MXArray<MXProjectData_Core_Raw_MaterialInfo> m_aMaterials;
    MXArray<MXProjectData_Core_Raw_Material*> m_apMaterials;          // owned
    void* m_pRunResource = nullptr;                                   // the owning MXResource
    void* m_pPayloadData = nullptr;                                   // an MXProjectData_Core_Mesh_Payload
    MXProjectData_Core_Raw_AnimationSkeleton* m_pSkeleton = nullptr;  // not owned
    MXProjectData_Core_Raw_RenderShapeMesh* m_pRenderShape = nullptr; // owned

private:
    mutable std::mutex m_CookedLock;
    MXProjectData_Core_Cooked_MeshHandle* m_pCookedMesh = nullptr;
    MXRefPtr<MXCookedMeshDevice> m_pDevice;
};

class MXResourcePlugin_Core_Mesh : public MXResource
{
    MX_DECLARE_TYPE(MXResourcePlugin_Core_Mesh)
};

class MXResourceDescriptor_Core_Mesh final : public MXResourceDescriptor
{
public:
    // The one descriptor; the first call declares the raw mesh, cooked handle and payload types.
    static MXResourceDescriptor_Core_Mesh* GetInstance();

    const char* GetTypeName() const override { return "Rendering_Mesh"; }
    const char* GetShortName() const override { return "mesh"; }
    const MXTypeInfo* GetResourceType() const override
    {
        return *MXResourcePlugin_Core_Mesh::GetStaticType();
    }
    MXReflectedDataType* GetRawDataType() const override { return m_pRawDataType; }
    MXReflectedDataType* GetPayloadDataType() const override
    {
        return MXProjectData_Core_Mesh_Payload::GetReflectedDataType();
    }
    bool CooksPerRenderApi() const override { return true; }
    bool HasPayloadPart() const override { return true; }
    bool HasCookedPart() const override { return true; }
    int32_t GetRawLoadPriority() const override { return 0; }
    int32_t GetAuxiliarySetting() const override { return 2; }
    bool IsStaticByDefault() const override { return false; }
    bool IsCritical() const override { return false; }
    bool ImportsAtStartup() const override { return false; }
    bool LoadsPayloadAtStartup() const override { return true; }
};
