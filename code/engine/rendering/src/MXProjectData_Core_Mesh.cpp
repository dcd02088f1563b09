/*
 * Declares the reflected layout of raw meshes, their payload streams and their cooked form, and
 * manages the lifetime of the objects they hold at run time. A raw mesh keeps a cooked handle and
 * a counted reference to its device buffers, both guarded by one lock. SetCookedMesh swaps the two
 * together, and AcquireDeviceMesh gives a reader its own reference, so the buffers outlast a later
 * swap. The resource descriptor at the end registers the types on first use.
 */
#include "Rendering/MXProjectData_Core_Mesh.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Rendering/MXProjectData_Core_Material.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXVertexBufferSource.h"

#include <cstddef>

namespace
{
// Boxes are stored as two plain vectors under dotted names.
template <typename T> void DeclareBox(MXReflectedTypeDeclaration<T>& declaration)
{
    // Offsets are relative to the owning type, so the box's offset is added to the vector's offset
    // inside the box. With a box at 32 and m_vMax at 12 within it, the member lands at 44.
    const uint32_t box = static_cast<uint32_t>(MXGetMemberOffset<T>(&T::m_boundingBox));
    declaration.GetBuilder().AddMember(REFLECTED_VECTOR3, 0, nullptr, "m_boundingBox.m_vMin",
                                       box + static_cast<uint32_t>(offsetof(MXAABB, m_vMin)),
                                       sizeof(MXVector3), nullptr);
    declaration.GetBuilder().AddMember(REFLECTED_VECTOR3, 0, nullptr, "m_boundingBox.m_vMax",
                                       box + static_cast<uint32_t>(offsetof(MXAABB, m_vMax)),
                                       sizeof(MXVector3), nullptr);
}

// The type a name stands for, declared empty when nothing declared it yet.
MXReflectedDataType* MeshTypeNamed(const char* name)
{
    // Looks first and declares second, so that a full declaration made earlier is the one used.
    if (MXReflectedDataType* type = MXReflectionInterface::GetInstance()->FindDataType(name))
        return type;
    return MXForwardDeclareReflectedDataType(name);
}
} // namespace

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_SubMesh, declaration)
{
    declaration.TypeAttribute<MXAttribute_Icon>("icon_mesh_submesh");
    MX_MEMBER(declaration, m_ulIndexRange_Start);
    MX_MEMBER(declaration, m_ulIndexCount);
    MX_MEMBER(declaration, m_ulMaterialIndex);
    DeclareBox(declaration);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_MaterialInfo, declaration)
{
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_diffuseTextureName);
    MX_MEMBER(declaration, m_normalTextureName);
    MX_MEMBER(declaration, m_specularTextureName);
    MX_MEMBER(declaration, m_pDefaultMaterial).With<MXAttribute_HideVirtualNode>();
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Mesh_Payload, declaration)
{
    using tClass = MXProjectData_Core_Mesh_Payload;
    MX_MEMBER(declaration, m_aulIndices).With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_aPositionStream).With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_aNormalStream).With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_aTangentStream).With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_aBiTangentStream).With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_aBoneIndexStream).With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_aBoneWeightStream).With<MXAttribute_HideInPropertyGrid>();
    // The table is sized by the stream count. If that count grows, names must be added too, or the
    // new entries are null pointers.
    static constexpr const char* kUVNames[kMeshUVStreamCount] = {
        "m_aUVStream[0]", "m_aUVStream[1]", "m_aUVStream[2]", "m_aUVStream[3]",
        "m_aUVStream[4]", "m_aUVStream[5]", "m_aUVStream[6]", "m_aUVStream[7]"};
    // The UV streams are one C array of MXArray, declared as separate members. Set 3 sits at the
    // offset of the first plus three times sizeof(MXArray<MXVector2>).
    const uint32_t first = static_cast<uint32_t>(MXGetMemberOffset<tClass>(&tClass::m_aUVStream));
    for (uint32_t set = 0; set < kMeshUVStreamCount; ++set)
    {
        const uint32_t offset = first + set * static_cast<uint32_t>(sizeof(MXArray<MXVector2>));
        declaration.GetBuilder().AddMemberArray(REFLECTED_VECTOR2, nullptr, kUVNames[set], offset,
                                                sizeof(MXArray<MXVector2>));
        // Refers to the member just added, by the same name and offset, only to attach the
        // attribute.
        MXMemberDeclaration(declaration.GetBuilder(), kUVNames[set], offset)
            .With<MXAttribute_HideInPropertyGrid>();
    }
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Cooked_SubMeshInfo, declaration)
{
    MX_MEMBER(declaration, m_ulIndexRange_Start);
    MX_MEMBER(declaration, m_ulPrimCount);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Cooked_MeshHandle, declaration)
{
    declaration.XRefKeys();
    MX_MEMBER(declaration, m_pDecl);
    MX_MEMBER(declaration, m_ulNumVertices);
    MX_MEMBER(declaration, m_ulNumIndices);
    MX_MEMBER(declaration, m_ulIndexStride);
    MX_MEMBER(declaration, m_acVertexData);
    MX_MEMBER(declaration, m_acIndexData);
    MX_MEMBER(declaration, m_aSubmesh);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_Mesh, declaration)
{
    using tClass = MXProjectData_Core_Raw_Mesh;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_Editor>("MXToolComponent_RenderView");
    declaration.TypeAttribute<MXAttribute_NativeAction>("Rendering", &tClass::GetRenderingActions);
    declaration.TypeAttribute<MXAttribute_Icon>("icon_mesh");
    declaration.XRefKeys();
    MX_MEMBER(declaration, m_aSubMesh).With<MXAttribute_HideInPropertyGrid>();
    DeclareBox(declaration);
    MX_MEMBER(declaration, m_aMaterials);
    MX_MEMBER(declaration, m_apMaterials).With<MXAttribute_HideInPropertyGrid>();
    // Declared as opaque, so reflection records where the pointer lies but not what it points to.
    // Code that uses it has to cast it to the right type.
    declaration.Member(&tClass::m_pRunResource, "m_pRunResource", REFLECTED_OPAQUE_POINTER)
        .With<MXAttribute_SetResourceHandle>();
    declaration.Member(&tClass::m_pPayloadData, "m_pPayloadData", REFLECTED_OPAQUE_POINTER)
        .With<MXAttribute_SetPayloadHandle>();
    // The skeleton and render shape are referred to by type name only, which keeps this code free
    // of their class definitions.
    declaration.Pointer(&tClass::m_pSkeleton, "m_pSkeleton",
                        MeshTypeNamed("MXProjectData_Core_Raw_AnimationSkeleton"));
    declaration.Pointer(&tClass::m_pRenderShape, "m_pRenderShape",
                        MeshTypeNamed("MXProjectData_Core_Raw_RenderShapeMesh"));
}

// --- Run-time objects -----------------------------------------------------------------------------------

MXCookedMeshDevice::MXCookedMeshDevice(MXVertexBufferSource* vertices, MXIndexBufferSource* indices,
                                       const MXArray<MXProjectData_Core_Cooked_SubMeshInfo>& subMeshes)
    : m_pVertexBuffer(vertices), m_pIndexBuffer(indices), m_aSubMeshes(subMeshes)
{
}

MXCookedMeshDevice::~MXCookedMeshDevice()
{
    // The device owns both buffers handed to its constructor, so the caller must not delete them
    // as well.
    delete m_pVertexBuffer;
    delete m_pIndexBuffer;
}

MXProjectData_Core_Cooked_MeshHandle::~MXProjectData_Core_Cooked_MeshHandle()
{
    // The vertex declaration belongs to the handle and goes with it.
    delete m_pDecl;
}

MXProjectData_Core_Raw_Mesh::~MXProjectData_Core_Raw_Mesh()
{
    if (m_pRenderShape)
    {
        // The shape's class belongs to the render-shape library: destroy it through its declared type.
        MXReflectedDataType* type = GetReflectedDataType();
        // The member is found by its declared name, so this string must match the one in the type
        // declaration above. The result of the lookup is used without a check.
        MXReflectedDataType* shapeType =
            type->GetMemberInfo(type->FindMemberIndex("m_pRenderShape"))->m_pPointerType;
        if (shapeType && shapeType->GetObjectConstructor())
            shapeType->GetObjectConstructor()->Destroy(m_pRenderShape);
        m_pRenderShape = nullptr;
    }
    // The mesh owns the materials in this list, so nothing else may delete them.
    for (MXProjectData_Core_Raw_Material* material : m_apMaterials)
        delete material;
    m_apMaterials.clear();
}

void MXProjectData_Core_Raw_Mesh::SetCookedMesh(MXProjectData_Core_Cooked_MeshHandle* handle)
{
    // Handle and device change under the same lock, so no reader sees a device from one handle
    // while a swap to another is half done. A null handle also drops the mesh's reference to the
    // device.
    std::lock_guard lock(m_CookedLock);
    m_pCookedMesh = handle;
    m_pDevice = handle ? handle->m_pDevice : nullptr;
}

MXProjectData_Core_Cooked_MeshHandle* MXProjectData_Core_Raw_Mesh::GetCookedMesh() const
{
    // The lock covers only the read of the pointer. The caller gets no reference and must know by
    // other means that the handle stays alive.
    std::lock_guard lock(m_CookedLock);
    return m_pCookedMesh;
}

MXRefPtr<MXCookedMeshDevice> MXProjectData_Core_Raw_Mesh::AcquireDeviceMesh() const
{
    // The returned reference is copied before the lock is released. A concurrent SetCookedMesh can
    // therefore replace the mesh's device without destroying the one the caller is drawing with.
    std::lock_guard lock(m_CookedLock);
    return m_pDevice;
}

// --- Resource type --------------------------------------------------------------------------------------

MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_Mesh, MXResource)

MXResourceDescriptor_Core_Mesh* MXResourceDescriptor_Core_Mesh::GetInstance()
{
    static MXResourceDescriptor_Core_Mesh* s_pInstance = []
    {
        static MXResourceDescriptor_Core_Mesh s_Descriptor;
        // Asking for the descriptor may be the first use of reflection, so the instance is created
        // before any type is declared.
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        s_Descriptor.m_pRawDataType = MXProjectData_Core_Raw_Mesh::GetReflectedDataType();
        // The results are unused on purpose: the calls matter because they make the cooked and
        // payload types known to reflection.
        MXProjectData_Core_Cooked_MeshHandle::GetReflectedDataType();
        MXProjectData_Core_Mesh_Payload::GetReflectedDataType();
        return &s_Descriptor;
    }();
    return s_pInstance;
}
