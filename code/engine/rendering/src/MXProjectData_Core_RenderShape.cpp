/*
 * Describes render shapes to the reflection system and builds them from raw meshes. A library owns
 * shapes, a shape owns LODs and attachment slots, and a LOD owns layers, with destructors freeing
 * the level below; meshes, materials and skeletons are references that are not deleted here. The
 * "By Mesh" construction hands a context to the context constructors, which turn it back into a
 * mesh and make one layer per submesh. PostLoad then takes the shape's bounds from the first layer
 * of the first LOD. The descriptor's GetInstance() sets up reflection before it asks for the
 * library type.
 */
#include "Rendering/MXProjectData_Core_RenderShape.h"

#include "Foundation/MXError.h"
#include "ProjectData/MXAttachmentTemplates.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Rendering/MXProjectData_Core_Material.h"
#include "Rendering/MXProjectData_Core_Mesh.h"

namespace
{
// Lets the editor pick the referenced object by name.
MXAttribute* RenderShapeDropDown(int32_t iFlag)
{
    return new MXAttribute_ColumnDropDownEditor("m_strName", "", "", iFlag);
}

// Types completed by their own declarations; only their names are needed here.
MXReflectedDataType* TypeByName(const char* name)
{
    // A type that is already registered is used as it is; otherwise a forward declaration takes
    // its place, so declarations can refer to each other in whichever order they run. The
    // reflection interface has to exist by now, as it is called directly.
    MXReflectedDataType* type = MXReflectionInterface::GetInstance()->FindDataType(name);
    return type ? type : MXForwardDeclareReflectedDataType(name);
}

} // namespace

// --- Layer ----------------------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_RenderShapeMeshLayer, declaration)
{
    using tClass = MXProjectData_Core_Raw_RenderShapeMeshLayer;
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    declaration.TypeAttribute<MXAttribute_DisplayName>("Layer");
    declaration.TypeAttribute<MXAttribute_Icon>("icon_mesh_layer");
    declaration.Pointer(&tClass::m_pMesh, "m_pMesh", TypeByName("MXProjectData_Core_Raw_Mesh"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_XRef>()
        .With(RenderShapeDropDown(0));
    declaration.Pointer(&tClass::m_pMaterial, "m_pMaterial", TypeByName("MXProjectData_Core_Raw_Material"))
        .With<MXAttribute_HideVirtualNode>()
        .With(RenderShapeDropDown(0))
        .With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_ulSubMeshIndex);
}

// --- LOD ------------------------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_RenderShapeMeshLod, declaration)
{
    using tClass = MXProjectData_Core_Raw_RenderShapeMeshLod;
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_mesh_lod");
    // GetMeshContexts() fills the list of choices, and the constructor taking a context builds the
    // LOD from the one picked.
    declaration.TypeAttribute<MXAttribute_CtorByContext>(
        "By Mesh", &MXProjectData_Core_Raw_RenderShapeMesh::GetMeshContexts,
        new MXAttribute_CtorByContext::ObjectCtor<tClass>());
    declaration.TypeAttribute<MXAttribute_DisplayName>("LOD");
    MX_MEMBER(declaration, m_apLayers);
    declaration
        .Pointer(&tClass::m_pSkeleton, "m_pSkeleton", TypeByName("MXProjectData_Core_Raw_AnimationSkeleton"))
        .With<MXAttribute_HideVirtualNode>()
        .With(RenderShapeDropDown(0))
        .With<MXAttribute_XRef>();
}

// A LOD made without a mesh starts with one blank layer. The mesh constructor does not go through
// this one, so its layers come from the submeshes alone.
MXProjectData_Core_Raw_RenderShapeMeshLod::MXProjectData_Core_Raw_RenderShapeMeshLod()
{
    m_apLayers.push_back(new MXProjectData_Core_Raw_RenderShapeMeshLayer);
}

MXProjectData_Core_Raw_RenderShapeMeshLod::MXProjectData_Core_Raw_RenderShapeMeshLod(
    const MXReflectedObjCtorContext& context)
    : MXProjectData_Core_Raw_RenderShapeMeshLod(
          MXProjectData_Core_Raw_RenderShapeMesh::GetContextMesh(context))
{
}

// Makes one layer per submesh, in submesh order: a mesh with three submeshes gives layers with
// m_ulSubMeshIndex 0, 1 and 2, all pointing at that same mesh. A null mesh leaves the LOD without
// layers, a state GetFirstMesh() tests for.
MXProjectData_Core_Raw_RenderShapeMeshLod::MXProjectData_Core_Raw_RenderShapeMeshLod(
    const MXProjectData_Core_Raw_Mesh* mesh)
{
    if (!mesh)
        return;
    m_pSkeleton = mesh->m_pSkeleton;
    for (std::size_t index = 0; index < mesh->m_aSubMesh.size(); ++index)
    {
        auto* layer = new MXProjectData_Core_Raw_RenderShapeMeshLayer;
        // The layer holds a non-const pointer, hence the cast; the mesh itself is not changed
        // here.
        layer->m_pMesh = const_cast<MXProjectData_Core_Raw_Mesh*>(mesh);
        layer->m_ulSubMeshIndex = static_cast<uint32_t>(index);
        // A slot of -1 or past the mesh's material list names no material.
        const uint32_t slot = mesh->m_aSubMesh[index].m_ulMaterialIndex;
        // The slot is unsigned, so -1 arrives as 4294967295 and this one comparison rejects both
        // cases. With two materials, slots 0 and 1 pass and slot 2 does not.
        if (slot < mesh->m_aMaterials.size())
        {
            const std::string& name = mesh->m_aMaterials[slot].m_strName;
            layer->m_pMaterial = MXProjectData_Core_Raw_Material::FindByName(name.c_str());
            if (!layer->m_pMaterial)
                MXWarning("Failed to find material '%s' for mesh '%s'", name.c_str(),
                          mesh->m_strName.c_str());
        }
        // The layer is added even when no material was found, so layer i keeps matching submesh i.
        m_apLayers.push_back(layer);
    }
}

MXProjectData_Core_Raw_RenderShapeMeshLod::~MXProjectData_Core_Raw_RenderShapeMeshLod()
{
    // Only the layers are owned. The skeleton, and the meshes and materials the layers point at,
    // belong elsewhere.
    MXDeleteAllAndClear(m_apLayers);
}

// --- Shape ----------------------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE_WITH_POSTLOAD(MXProjectData_Core_Raw_RenderShapeMesh, declaration)
{
    using tClass = MXProjectData_Core_Raw_RenderShapeMesh;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_CtorByContext>("By Mesh", &tClass::GetMeshContexts,
                                                         new MXAttribute_CtorByContext::ObjectCtor<tClass>());
    declaration.TypeAttribute<MXAttribute_Editor>("MXToolComponent_RenderView");
    declaration.TypeAttribute<MXAttribute_Icon>("icon_mesh_shape");
    MX_MEMBER(declaration, m_strName)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_DisplayNameFromMember>("MeshShape: %s");
    MX_MEMBER(declaration, m_XRefGUID).With<MXAttribute_XRefKey>();
    // Takes part in cross-reference lookup beside the name and the GUID, but is not stored with
    // the shape and cannot be edited, so it must be set again at run time.
    MX_MEMBER(declaration, m_ulLocalIndex)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_NoSerialize>()
        .With<MXAttribute_ReadOnly>()
        .With<MXAttribute_HideInPropertyGrid>();
    // All four are declared with the raw-mesh type, the skeleton reference too.
    MXReflectedDataType* mesh = TypeByName("MXProjectData_Core_Raw_Mesh");
    // Pointers to members of one common type let a single loop declare these references with
    // identical attributes. A further mesh reference needs only a new row, with the string
    // matching the member's name.
    const std::pair<MXProjectData_Core_Raw_Mesh * tClass::*, const char*> meshes[] = {
        {&tClass::m_pCollisionMesh, "m_pCollisionMesh"},
        {&tClass::m_pCollisionMesh_Fallback, "m_pCollisionMesh_Fallback"},
        {&tClass::m_pSkinningResultMesh, "m_pSkinningResultMesh"},
        {&tClass::m_pAnimationSkeleton, "m_pAnimationSkeleton"},
    };
    for (const auto& [member, name] : meshes)
        declaration.Pointer(member, name, mesh)
            .With<MXAttribute_HideVirtualNode>()
            .With(RenderShapeDropDown(1))
            .With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_iLodCategory);
    MX_MEMBER(declaration, m_apLods).With<MXAttribute_DisplayName>("Lods");
    declaration.PointerArray(&tClass::m_apAttachmentSlots, "m_apAttachmentSlots",
                             TypeByName("MXAttachmentSlot"));
    MX_MEMBER(declaration, m_vLocalCollisionScale);
    MX_MEMBER(declaration, m_vCollisionOffset);
    MX_MEMBER(declaration, m_bDontImport);
}

MXProjectData_Core_Raw_RenderShapeMesh::MXProjectData_Core_Raw_RenderShapeMesh() : m_strName("DEFAULT") {}

MXProjectData_Core_Raw_RenderShapeMesh::MXProjectData_Core_Raw_RenderShapeMesh(
    const MXReflectedObjCtorContext& context)
    : MXProjectData_Core_Raw_RenderShapeMesh(GetContextMesh(context))
{
}

// Builds a shape with a single LOD and the mesh's name. A null mesh returns early, leaving the
// shape without LODs and its other members at their initial values.
MXProjectData_Core_Raw_RenderShapeMesh::MXProjectData_Core_Raw_RenderShapeMesh(
    MXProjectData_Core_Raw_Mesh* mesh)
{
    if (!mesh)
        return;
    m_strName = mesh->m_strName;
    m_apLods.push_back(new MXProjectData_Core_Raw_RenderShapeMeshLod(mesh));
    // The mesh that is drawn also serves as the collision mesh, so both references name the same
    // object.
    m_pCollisionMesh = mesh;
}

MXProjectData_Core_Raw_RenderShapeMesh::~MXProjectData_Core_Raw_RenderShapeMesh()
{
    // Deleting a LOD deletes its layers in turn. The collision, skinning and skeleton references
    // are left alone because the shape does not own them.
    MXDeleteAllAndClear(m_apLods);
    MXDeleteAllAndClear(m_apAttachmentSlots);
}

// Offers "NONE" first, a context with no type behind it, then appends the entries for the raw mesh
// type. The entries are allocated with new and handed over through the output list. LOD and shape
// share this list, so a change here affects both.
void MXProjectData_Core_Raw_RenderShapeMesh::GetMeshContexts(std::vector<MXReflectedObjCtorContext*>& out,
                                                             void* argument0, void* argument1,
                                                             void* argument2)
{
    out.push_back(new MXReflectedObjCtorContext("NONE", reinterpret_cast<uint64_t>(argument0),
                                                reinterpret_cast<uint64_t>(argument1),
                                                reinterpret_cast<uint64_t>(argument2), nullptr, 0));
    MXAttribute_CtorByContext::AppendXRefObjectContexts(
        out, MXProjectData_Core_Raw_Mesh::GetReflectedDataType(), argument0, argument1, argument2);
}

MXProjectData_Core_Raw_Mesh*
MXProjectData_Core_Raw_RenderShapeMesh::GetContextMesh(const MXReflectedObjCtorContext& context)
{
    // The lookup is made with the raw mesh type, which is what justifies the downcast. The type
    // must stay the same as the one used in GetMeshContexts().
    return static_cast<MXProjectData_Core_Raw_Mesh*>(MXAttribute_CtorByContext::GetContextXRefObject(
        context, MXProjectData_Core_Raw_Mesh::GetReflectedDataType()));
}

void MXProjectData_Core_Raw_RenderShapeMesh::PostLoad()
{
    // Reset first, so a shape without a usable first mesh ends with empty bounds rather than
    // earlier ones.
    m_Bounds.Reset();
    if (const MXProjectData_Core_Raw_Mesh* mesh = GetFirstMesh())
        m_Bounds = mesh->m_boundingBox;
}

// Returns the mesh of layer 0 in LOD 0 and does not search further: if that layer has no mesh, the
// result is null even when layer 1 has one. Arrays may be empty and may hold null entries, so each
// step is tested before the next is taken.
MXProjectData_Core_Raw_Mesh* MXProjectData_Core_Raw_RenderShapeMesh::GetFirstMesh() const
{
    if (m_apLods.empty() || !m_apLods[0] || m_apLods[0]->m_apLayers.empty() || !m_apLods[0]->m_apLayers[0])
        return nullptr;
    return m_apLods[0]->m_apLayers[0]->m_pMesh;
}

// --- Library --------------------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_RenderShapeLibrary_TopLevel, declaration)
{
    MX_MEMBER(declaration, m_apMeshShapes).With<MXAttribute_DisplayName>("Mesh Shapes");
}

MXProjectData_Core_RenderShapeLibrary_TopLevel::~MXProjectData_Core_RenderShapeLibrary_TopLevel()
{
    // Starts the chain of deletion: shapes, then their LODs and slots, then the layers.
    MXDeleteAllAndClear(m_apMeshShapes);
}

MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_RenderShapeLibrary, MXResource)

MXResourceDescriptor_Core_RenderShapeLibrary* MXResourceDescriptor_Core_RenderShapeLibrary::GetInstance()
{
    // The lambda runs once, on the first call, because it initialises a function-local static;
    // later calls just return the stored pointer.
    static MXResourceDescriptor_Core_RenderShapeLibrary* s_pInstance = []
    {
        static MXResourceDescriptor_Core_RenderShapeLibrary s_Descriptor;
        // Must come before GetReflectedDataType(), since the type declarations look up other types
        // through this interface.
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        s_Descriptor.m_pRawDataType = MXProjectData_Core_RenderShapeLibrary_TopLevel::GetReflectedDataType();
        return &s_Descriptor;
    }();
    return s_pInstance;
}
