// Render shapes: what a mesh-shape component draws. A shape is a named list of levels of detail, each a
// list of layers, and a layer pairs one sub-mesh of a mesh with one material. Beside them a shape names its
// collision meshes, the mesh its skinned-vertex results come from, its attachment slots and a collision
// scale and offset. Shapes are stored in render-shape libraries (resources of their own type, loaded after
// the meshes and materials they refer to); a raw mesh may also own one shape.
//
// Ownership: a library owns its shapes, a shape its LODs and attachment slots, a LOD its layers. Meshes,
// materials and skeletons are cross-references.
#pragma once

#include "Geometry/MXAABB.h"
#include "Geometry/MXVector3.h"
#include "IO/MXReflectedObjCtorContext.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceDescriptor.h"

#include <cstdint>
#include <string>
#include <vector>

class MXAttachmentSlot;
class MXProjectData_Core_Raw_AnimationSkeleton;
class MXProjectData_Core_Raw_Material;
class MXProjectData_Core_Raw_Mesh;

// Marks the freed entries of an emptied list of owned records before the list lets go of them.
inline constexpr uintptr_t kDeletedEntryMarker = 0x8123;

// Deletes every record of a list it owns and empties the list.
template <typename T> void MXDeleteAllAndClear(MXArray<T*>& list)
{
    for (T*& entry : list)
    {
        delete entry;
        entry = reinterpret_cast<T*>(kDeletedEntryMarker);
    }
    list.clear();
}

class MXProjectData_Core_Raw_RenderShapeMeshLayer
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_RenderShapeMeshLayer)

    // Draws the whole index list: also any index past the mesh's sub-meshes does.
    static constexpr uint32_t kWholeMesh = 0xFFFFFFFF;

    MXProjectData_Core_Raw_Mesh* m_pMesh = nullptr;         // cross-reference
    MXProjectData_Core_Raw_Material* m_pMaterial = nullptr; // cross-reference; null: the passes' defaults
    uint32_t m_ulSubMeshIndex = kWholeMesh;
    bool m_bFlag = false; // run-time, read by the draw handlers
};

class MXProjectData_Core_Raw_RenderShapeMeshLod
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_RenderShapeMeshLod)

    // One new layer, no skeleton.
    MXProjectData_Core_Raw_RenderShapeMeshLod();
    // "By Mesh": a context naming mesh M gives M's skeleton and one layer per sub-mesh of M, with the
    // material its slot names; "NONE" gives no layers.
    explicit MXProjectData_Core_Raw_RenderShapeMeshLod(const MXReflectedObjCtorContext& context);
    explicit MXProjectData_Core_Raw_RenderShapeMeshLod(const MXProjectData_Core_Raw_Mesh* mesh);
    ~MXProjectData_Core_Raw_RenderShapeMeshLod();
    MXProjectData_Core_Raw_RenderShapeMeshLod(const MXProjectData_Core_Raw_RenderShapeMeshLod&) = delete;
    MXProjectData_Core_Raw_RenderShapeMeshLod&
    operator=(const MXProjectData_Core_Raw_RenderShapeMeshLod&) = delete;

    MXArray<MXProjectData_Core_Raw_RenderShapeMeshLayer*> m_apLayers; // owned, drawn in this order
    MXProjectData_Core_Raw_AnimationSkeleton* m_pSkeleton = nullptr;  // cross-reference
};

class MXProjectData_Core_Raw_RenderShapeMesh : public MXXRefObject<MXProjectData_Core_Raw_RenderShapeMesh>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_RenderShapeMesh)

    // Named "DEFAULT", no LODs.
    MXProjectData_Core_Raw_RenderShapeMesh();
    // "By Mesh": named after mesh M, one LOD built from M, M as the collision mesh; "NONE": no name, no LOD.
    explicit MXProjectData_Core_Raw_RenderShapeMesh(const MXReflectedObjCtorContext& context);
    explicit MXProjectData_Core_Raw_RenderShapeMesh(MXProjectData_Core_Raw_Mesh* mesh);
    ~MXProjectData_Core_Raw_RenderShapeMesh() override;
    MXProjectData_Core_Raw_RenderShapeMesh(const MXProjectData_Core_Raw_RenderShapeMesh&) = delete;
    MXProjectData_Core_Raw_RenderShapeMesh& operator=(const MXProjectData_Core_Raw_RenderShapeMesh&) = delete;

    // "NONE", then one context per registered raw mesh, named with its display name.
    static void GetMeshContexts(std::vector<MXReflectedObjCtorContext*>& out, void* argument0,
                                void* argument1, void* argument2);
    // The mesh a context offered, or null for "NONE" or a mesh that has gone since.
    static MXProjectData_Core_Raw_Mesh* GetContextMesh(const MXReflectedObjCtorContext& context);

    // After loading: the bounds of the first LOD's first layer's mesh, else empty.
    void PostLoad();
    // The first LOD's first layer's mesh, or null.
    MXProjectData_Core_Raw_Mesh* GetFirstMesh() const;
    const MXAABB& GetBounds() const { return m_Bounds; }

    std::string m_strName;
    MXProjectData_Core_Raw_Mesh* m_pCollisionMesh = nullptr;
    MXProjectData_Core_Raw_Mesh* m_pCollisionMesh_Fallback = nullptr;
    MXProjectData_Core_Raw_Mesh* m_pSkinningResultMesh = nullptr;
    MXProjectData_Core_Raw_Mesh* m_pAnimationSkeleton = nullptr;
    uint32_t m_iLodCategory = 0; // carried as data; only the first LOD is drawn
    MXArray<MXProjectData_Core_Raw_RenderShapeMeshLod*> m_apLods; // owned
    MXArray<MXAttachmentSlot*> m_apAttachmentSlots;               // owned
    MXVector3 m_vLocalCollisionScale{1.0f, 1.0f, 1.0f};
    MXVector3 m_vCollisionOffset{0.0f, 0.0f, 0.0f};
    bool m_bDontImport = false;

private:
    MXAABB m_Bounds; // run-time, set by PostLoad
};

// The raw data of a render-shape library resource.
class MXProjectData_Core_RenderShapeLibrary_TopLevel
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_RenderShapeLibrary_TopLevel)

    MXProjectData_Core_RenderShapeLibrary_TopLevel() = default;
    ~MXProjectData_Core_RenderShapeLibrary_TopLevel();
    MXProjectData_Core_RenderShapeLibrary_TopLevel(const MXProjectData_Core_RenderShapeLibrary_TopLevel&) =
        delete;
    MXProjectData_Core_RenderShapeLibrary_TopLevel&
    operator=(const MXProjectData_Core_RenderShapeLibrary_TopLevel&) = delete;

    MXArray<MXProjectData_Core_Raw_RenderShapeMesh*> m_apMeshShapes; // owned
};

class MXResourcePlugin_Core_RenderShapeLibrary : public MXResource
{
    MX_DECLARE_TYPE(MXResourcePlugin_Core_RenderShapeLibrary)
};

class MXResourceDescriptor_Core_RenderShapeLibrary final : public MXResourceDescriptor
{
public:
    // The one descriptor; the first call declares the library's types.
    static MXResourceDescriptor_Core_RenderShapeLibrary* GetInstance();

    const char* GetTypeName() const override { return "Rendering_RenderShapes"; }
    const char* GetShortName() const override { return "rendershapelibrary"; }
    const MXTypeInfo* GetResourceType() const override
    {
        return *MXResourcePlugin_Core_RenderShapeLibrary::GetStaticType();
    }
    MXReflectedDataType* GetRawDataType() const override { return m_pRawDataType; }
    MXReflectedDataType* GetPayloadDataType() const override { return nullptr; }
    bool CooksPerRenderApi() const override { return false; }
    bool HasPayloadPart() const override { return false; }
    bool HasCookedPart() const override { return false; }
    // After the meshes and materials the shapes refer to.
    int32_t GetRawLoadPriority() const override { return 1; }
    int32_t GetAuxiliarySetting() const override { return 2; }
    bool IsStaticByDefault() const override { return true; }
    bool IsCritical() const override { return false; }
    bool ImportsAtStartup() const override { return false; }
    bool LoadsPayloadAtStartup() const override { return true; }
};
