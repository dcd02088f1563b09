/*
 * Provides undoable edits of a mesh's materials and builds the list in which a mesh offers them.
 * The two binding actions store copies of all bindings before changing them, and the Undo in their
 * shared base puts copies back. The decal action swaps whole objects instead: it trims the
 * material list, adds cloned materials and replaces the render shape, with m_bDone telling who
 * owns the parts taken out. The actions hold the mesh by raw pointer, so it must be alive whenever
 * one runs.
 */
#include "Rendering/MXNativeAction_Mesh.h"

#include "Foundation/MXError.h"
#include "Rendering/MXProjectData_Core_Material.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_RenderPipeline.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"

#include <algorithm>
#include <cctype>

MX_IMPLEMENT_TYPE(MXNativeAction_Mesh_OverrideShaderBinding, MXReflectedObjectAction)
MX_IMPLEMENT_TYPE(MXNativeAction_Mesh_RevertShaderBinding, MXReflectedObjectAction)
MX_IMPLEMENT_TYPE(MXNativeAction_Mesh_SetMeshDecalBindings, MXReflectedObjectAction)

namespace
{
using tBinding = MXProjectData_Core_Raw_MaterialPassBinding;

// The first binding of the pass, made when there is none.
tBinding* FindOrAddBinding(MXProjectData_Core_Raw_Material& material, MXProjectData_Core_Raw_RenderPass* pass)
{
    // An existing binding is reused, so running an override twice does not pile up bindings for
    // one pass.
    if (tBinding* binding = material.FindBinding(pass))
        return binding;
    auto* binding = new tBinding;
    binding->m_pRenderPass = pass;
    // The material owns the binding from here on; DeleteBindings frees it with the rest.
    material.m_apBindings.push_back(binding);
    return binding;
}

void DeleteBindings(MXProjectData_Core_Raw_Material& material)
{
    MXDeleteAllAndClear(material.m_apBindings);
}

MXProjectData_Core_Raw_Material* CopyMaterial(const MXProjectData_Core_Raw_Material& source, std::string name)
{
    // The result can be null, which callers have to test; a successful copy is theirs to keep or
    // delete.
    auto* copy = static_cast<MXProjectData_Core_Raw_Material*>(MXReflectionInterface::GetInstance()->Clone(
        &source, MXProjectData_Core_Raw_Material::GetReflectedDataType()));
    if (copy)
        copy->m_strName = std::move(name);
    return copy;
}

// Material copies are clones: references still waiting to be resolved go with them.
void DeleteMaterial(MXProjectData_Core_Raw_Material* material)
{
    if (material)
        MXReflectionInterface::GetInstance()->DropPendingOf(material,
                                                            MXProjectData_Core_Raw_Material::GetReflectedDataType());
    delete material;
}

std::string Lower(std::string text)
{
    // Going through unsigned char matters: std::tolower has undefined behaviour for negative
    // values, which a plain char can hold for non-ASCII text.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
} // namespace

// Yields null without a reflection interface or a known type and otherwise hands on the result of
// the name lookup, so the caller decides whether a missing shader matters.
MXCompiledShaderPass_Ref* MXFindShaderPassRef(const char* name)
{
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    MXReflectedDataType* type = reflection ? reflection->FindDataType("MXCompiledShaderPass_Ref") : nullptr;
    return type ? static_cast<MXCompiledShaderPass_Ref*>(reflection->FindXRefObjectByName(name, type))
                : nullptr;
}

// --- Binding actions ------------------------------------------------------------------------------------

MXNativeAction_Mesh_ShaderBindingBase::MXNativeAction_Mesh_ShaderBindingBase(
    const char* displayName, MXProjectData_Core_Raw_Mesh* mesh)
    : m_strDescription(displayName ? displayName : ""), m_pMesh(mesh)
{
}

MXNativeAction_Mesh_ShaderBindingBase::~MXNativeAction_Mesh_ShaderBindingBase()
{
    DropKept();
}

void MXNativeAction_Mesh_ShaderBindingBase::DropKept()
{
    for (tKept& kept : m_aKept)
        for (tBinding* binding : kept.m_apBindings)
            delete binding;
    m_aKept.clear();
}

void MXNativeAction_Mesh_ShaderBindingBase::KeepBindings()
{
    // A repeated Do takes a new snapshot, so the old copies are freed first and Undo goes back to
    // the state just before the latest Do.
    DropKept();
    if (!m_pMesh)
        return;
    for (MXProjectData_Core_Raw_Material* material : m_pMesh->m_apMaterials)
    {
        if (!material)
            continue;
        // The snapshot refers to its material by raw pointer, so the material has to live until
        // the last Undo.
        tKept& kept = m_aKept.emplace_back(tKept{material, {}});
        for (const tBinding* binding : material->m_apBindings)
            kept.m_apBindings.push_back(new tBinding(*binding));
    }
}

void MXNativeAction_Mesh_ShaderBindingBase::Undo()
{
    for (tKept& kept : m_aKept)
    {
        // The whole binding list is replaced, so changes made since the snapshot are lost too.
        // Fresh copies are pushed while the kept ones stay, which lets Undo run again; without an
        // earlier Do there is nothing kept and nothing happens. Pointers to the material's
        // previous bindings dangle afterwards.
        DeleteBindings(*kept.m_pMaterial);
        for (const tBinding* binding : kept.m_apBindings)
            kept.m_pMaterial->m_apBindings.push_back(new tBinding(*binding));
    }
}

void MXNativeAction_Mesh_ShaderBindingBase::GetAffectedObjects(std::vector<void*>& out)
{
    if (!m_pMesh)
        return;
    for (MXProjectData_Core_Raw_Material* material : m_pMesh->m_apMaterials)
        out.push_back(material);
}

void MXNativeAction_Mesh_ShaderBindingBase::GetRelatedObjects(std::vector<void*>& out)
{
    if (m_pMesh)
        out.push_back(m_pMesh);
}

void MXNativeAction_Mesh_ShaderBindingBase::GetChangedEntries(std::vector<tChangedEntry>& out)
{
    if (!m_pMesh)
        return;
    for (MXProjectData_Core_Raw_Material* material : m_pMesh->m_apMaterials)
        out.emplace_back(MXProjectData_Core_Raw_Material::GetReflectedDataType(), material, nullptr);
}

MXNativeAction_Mesh_OverrideShaderBinding::MXNativeAction_Mesh_OverrideShaderBinding(
    const char* displayName, MXProjectData_Core_Raw_Mesh* mesh, MXCompiledShaderPass_Ref* shader,
    MXProjectData_Core_Raw_RenderPass* targetPass, MXProjectData_Core_Raw_RenderPass* sourcePass)
    : MXNativeAction_Mesh_ShaderBindingBase(displayName, mesh), m_pShader(shader), m_pTargetPass(targetPass),
      m_pSourcePass(sourcePass)
{
}

void MXNativeAction_Mesh_OverrideShaderBinding::Do()
{
    // The snapshot must come before the first change, or Undo would bring back the overridden
    // state.
    KeepBindings();
    if (!m_pMesh)
        return;
    for (MXProjectData_Core_Raw_Material* material : m_pMesh->m_apMaterials)
    {
        if (!material)
            continue;
        // The target pass gets the shader, while the source pass gets a binding with a null
        // shader, even if the material had no binding for it before.
        FindOrAddBinding(*material, m_pTargetPass)->m_pShader = m_pShader;
        FindOrAddBinding(*material, m_pSourcePass)->m_pShader = nullptr;
    }
}

MXNativeAction_Mesh_RevertShaderBinding::MXNativeAction_Mesh_RevertShaderBinding(
    const char* displayName, MXProjectData_Core_Raw_Mesh* mesh, MXProjectData_Core_Raw_RenderPass* firstPass,
    MXProjectData_Core_Raw_RenderPass* secondPass)
    : MXNativeAction_Mesh_ShaderBindingBase(displayName, mesh), m_pFirstPass(firstPass),
      m_pSecondPass(secondPass)
{
}

void MXNativeAction_Mesh_RevertShaderBinding::Do()
{
    KeepBindings();
    if (!m_pMesh)
        return;
    for (MXProjectData_Core_Raw_Material* material : m_pMesh->m_apMaterials)
    {
        if (!material)
            continue;
        // Survivors are collected in a second list, so the one being walked is not altered. Of
        // bindings for the first, the second and some third pass, only the third remains; null
        // entries are carried over.
        MXArray<tBinding*> kept;
        for (tBinding* binding : material->m_apBindings)
        {
            if (binding &&
                (binding->m_pRenderPass == m_pFirstPass || binding->m_pRenderPass == m_pSecondPass))
                delete binding;
            else
                kept.push_back(binding);
        }
        material->m_apBindings = std::move(kept);
    }
}

// --- Mesh decals ----------------------------------------------------------------------------------------

MXNativeAction_Mesh_SetMeshDecalBindings::MXNativeAction_Mesh_SetMeshDecalBindings(
    const char* displayName, MXProjectData_Core_Raw_Mesh* mesh)
    : m_strDescription(displayName ? displayName : ""), m_pMesh(mesh),
      m_pShaderAlphaTest(MXFindShaderPassRef("GH_Door_GBuffer_AlphaTest")),
      m_pShaderAlpha(MXFindShaderPassRef("GH_Door_GBuffer_Alpha")),
      m_pStencilTag(MXProjectData_Core_Raw_Material::FindByName("meshdecals\\meshdecal_stenciltag")),
      m_pCull(MXProjectData_Core_Raw_Material::FindByName("meshdecals\\meshdecal_cull"))
{
}

MXNativeAction_Mesh_SetMeshDecalBindings::~MXNativeAction_Mesh_SetMeshDecalBindings()
{
    // While done, what Do took out of the mesh belongs to the action.
    if (!m_bDone)
        return;
    // The copies in m_apAdded are not freed here: the mesh still lists them and its new shape
    // refers to them.
    delete m_pOldShape;
    for (MXProjectData_Core_Raw_Material* material : m_apRemoved)
        DeleteMaterial(material);
}

void MXNativeAction_Mesh_SetMeshDecalBindings::Do()
{
    // A second Do without Undo would overwrite m_pOldShape and m_apRemoved with a state the action
    // made itself, so it is refused. A mesh with fewer than three materials stays as it is.
    if (m_bDone || !m_pMesh || m_pMesh->m_apMaterials.size() < 3)
        return;
    MXArray<MXProjectData_Core_Raw_Material*>& materials = m_pMesh->m_apMaterials;
    // With five materials the last two move to m_apRemoved, in order, and now belong to the
    // action.
    m_apRemoved.assign(materials.begin() + 3, materials.end());
    materials.resize(3);

    // Among the three kept: "_alpha" in the name marks the exterior, any other the interior; culling
    // materials take no part.
    MXProjectData_Core_Raw_Material* interior = nullptr;
    MXProjectData_Core_Raw_Material* exterior = nullptr;
    for (MXProjectData_Core_Raw_Material* material : materials)
    {
        // A null material goes by the name cull here, so the next test skips it and it can never
        // take a role.
        const std::string name = material ? Lower(material->m_strName) : std::string("cull");
        if (name.find("cull") != std::string::npos)
            continue;
        MXProjectData_Core_Raw_Material*& role =
            name.find("_alpha") != std::string::npos ? exterior : interior;
        // The first match keeps the role; a later material of the same kind stays in the mesh but
        // is not copied.
        if (!role)
            role = material;
    }

    MXProjectData_Core_Raw_RenderPass* gbuffer = MXProjectData_Core_Raw_RenderPass::FindByName("gbuffer");
    MXProjectData_Core_Raw_RenderPass* door = MXProjectData_Core_Raw_RenderPass::FindByName("gbuffer_door");
    const char* meshName = m_pMesh->m_strName.c_str();
    const auto copy = [&](const MXProjectData_Core_Raw_Material* source, const char* suffix,
                          MXCompiledShaderPass_Ref* shader) -> MXProjectData_Core_Raw_Material*
    {
        // A role that was not filled leaves source null and gives no copy; the layer made for it
        // below is still added, with a null material.
        MXProjectData_Core_Raw_Material* material =
            source ? CopyMaterial(*source, std::string(meshName) + suffix) : nullptr;
        if (!material)
            return nullptr;
        // Drawn only in the door pass.
        DeleteBindings(*material);
        FindOrAddBinding(*material, gbuffer)->m_pShader = nullptr;
        material->m_apBindings.push_back(new tBinding);
        material->m_apBindings.back()->m_pRenderPass = door;
        material->m_apBindings.back()->m_pShader = shader;
        materials.push_back(material);
        // Entered in both lists: the mesh uses the copy, and Undo finds it through m_apAdded to
        // take it out and delete it.
        m_apAdded.push_back(material);
        return material;
    };
    MXProjectData_Core_Raw_Material* interiorCopy = copy(interior, "_meshdecal_interior", m_pShaderAlphaTest);
    MXProjectData_Core_Raw_Material* exteriorAlphaTest =
        copy(exterior, "_meshdecal_exterior_at", m_pShaderAlphaTest);
    MXProjectData_Core_Raw_Material* exteriorCopy = copy(exterior, "_meshdecal_exterior", m_pShaderAlpha);

    auto* shape =
        new MXProjectData_Core_Raw_RenderShapeMesh(static_cast<MXProjectData_Core_Raw_Mesh*>(nullptr));
    shape->m_strName = m_pMesh->m_strName;
    shape->m_bDontImport = true;
    auto* lod = new MXProjectData_Core_Raw_RenderShapeMeshLod(
        static_cast<const MXProjectData_Core_Raw_Mesh*>(nullptr));
    // Pairs of sub-mesh index and material, in layer order: sub-mesh 2 gets the stencil tag and
    // cull materials, 0 the interior copy and 1 both exterior copies.
    const std::pair<uint32_t, MXProjectData_Core_Raw_Material*> layers[] = {
        {2, m_pStencilTag}, {2, m_pCull}, {0, interiorCopy}, {1, exteriorAlphaTest}, {1, exteriorCopy},
    };
    for (const auto& [subMesh, material] : layers)
    {
        auto* layer = new MXProjectData_Core_Raw_RenderShapeMeshLayer;
        layer->m_pMesh = m_pMesh;
        layer->m_ulSubMeshIndex = subMesh;
        layer->m_pMaterial = material;
        lod->m_apLayers.push_back(layer);
    }
    shape->m_apLods.push_back(lod);
    // The old shape is kept, not deleted, since Undo puts it back; until then it belongs to the
    // action.
    m_pOldShape = m_pMesh->m_pRenderShape;
    m_pMesh->m_pRenderShape = shape;
    m_bDone = true;
}

void MXNativeAction_Mesh_SetMeshDecalBindings::Undo()
{
    if (!m_bDone)
        return;
    MXArray<MXProjectData_Core_Raw_Material*>& materials = m_pMesh->m_apMaterials;
    for (MXProjectData_Core_Raw_Material* added : m_apAdded)
    {
        // std::remove closes the gap and the resize cuts the tail, so the other materials keep
        // their order and the copy is out of the list before it is deleted.
        materials.resize(static_cast<std::size_t>(std::remove(materials.begin(), materials.end(), added) -
                                                  materials.begin()));
        DeleteMaterial(added);
    }
    // Do cut off everything after the third material, so appending in stored order brings back the
    // earlier sequence.
    for (MXProjectData_Core_Raw_Material* removed : m_apRemoved)
        materials.push_back(removed);
    // This is the shape made by Do. Resetting m_pOldShape and m_bDone afterwards gives the old
    // parts back to the mesh, so the destructor leaves them alone.
    delete m_pMesh->m_pRenderShape;
    m_pMesh->m_pRenderShape = m_pOldShape;
    m_pOldShape = nullptr;
    m_apAdded.clear();
    m_apRemoved.clear();
    m_bDone = false;
}

void MXNativeAction_Mesh_SetMeshDecalBindings::GetAffectedObjects(std::vector<void*>& out)
{
    if (m_pMesh)
        out.push_back(m_pMesh);
}

void MXNativeAction_Mesh_SetMeshDecalBindings::GetRelatedObjects(std::vector<void*>& out)
{
    if (m_pMesh)
        out.push_back(m_pMesh);
}

void MXNativeAction_Mesh_SetMeshDecalBindings::GetChangedEntries(std::vector<tChangedEntry>& out)
{
    if (m_pMesh)
        out.emplace_back(MXProjectData_Core_Raw_Mesh::GetReflectedDataType(), m_pMesh, nullptr);
}

// --- The mesh's list ------------------------------------------------------------------------------------

void MXProjectData_Core_Raw_Mesh::GetRenderingActions(std::vector<MXRefPtr<MXNativeAction>>& actions, void*,
                                                      void*, void*, void*, void* object)
{
    // The cast from void* is unchecked, so the last argument has to be a mesh; the other pointers
    // are ignored.
    auto* mesh = static_cast<MXProjectData_Core_Raw_Mesh*>(object);
    MXProjectData_Core_Raw_RenderPass* gbuffer = MXProjectData_Core_Raw_RenderPass::FindByName("gbuffer");
    MXProjectData_Core_Raw_RenderPass* noSSAO =
        MXProjectData_Core_Raw_RenderPass::FindByName("gbuffer_noSSAO");
    if (!gbuffer || !noSSAO)
        MXFatal(
            "RenderPasses no longer match hardcodeed native actions changed. Please update native actions");

    MXCompiledShaderPass_Ref* shaders[7];
    const char* const names[7] = {
        "LPP_GBuffer_Default",
        "LPP_GBuffer_Default_Skinned",
        "LPP_GBuffer_AlphaTest",
        "LPP_GBuffer_AlternateLight",
        "LPP_GBuffer_AlternateLight_Skinned",
        "LPP_GBuffer_AlternateLight_AlphaTest",
        "LPP_GBuffer_AlternateLight_Skinned_AlphaTest",
    };
    for (int i = 0; i < 7; ++i)
    {
        // The index ties the tables together: entry i of names, shaders and displayNames must
        // describe the same variant, and only i = 6 may lack its shader.
        shaders[i] = MXFindShaderPassRef(names[i]);
        // The last alternate-light shader may be missing: its action then sets no shader.
        if (!shaders[i] && i < 6)
            MXFatal(
                "Shaders no longer match hardcodeed native actions changed. Please update native actions");
    }

    const char* const displayNames[7] = {
        "Override nonSSAO",
        "Override nonSSAO Skinned",
        "Override nonSSAO AlphaTested",
        "Override nonSSAO AlternateLight",
        "Override nonSSAO AlternateLight Skinned",
        "Override nonSSAO AlternateLight AlphaTested",
        "Override nonSSAO AlternateLight Skinned AlphaTested",
    };
    // The order of the passes counts: noSSAO is the target that receives the shader, gbuffer the
    // source whose shader is set to null.
    for (int i = 0; i < 7; ++i)
        actions.emplace_back(new MXNativeAction_Mesh_OverrideShaderBinding(displayNames[i], mesh, shaders[i],
                                                                           noSSAO, gbuffer));
    actions.emplace_back(new MXNativeAction_Mesh_SetMeshDecalBindings("Set MeshDecal bindings", mesh));
    actions.emplace_back(
        new MXNativeAction_Mesh_RevertShaderBinding("Revert Shader Override", mesh, noSSAO, gbuffer));
}
