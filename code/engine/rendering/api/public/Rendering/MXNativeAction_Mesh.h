// The editor's rendering actions on a raw mesh: moving its materials from one geometry pass to another with
// a chosen shader, reverting those overrides, and setting a door mesh up for mesh decals. Each action keeps
// what Undo needs; the mesh's list of actions comes from MXProjectData_Core_Raw_Mesh::GetRenderingActions.
// Main thread only (editing tools).
#pragma once

#include "Reflection/MXArray.h"
#include "Reflection/MXNativeAction.h"

#include <string>
#include <vector>

class MXCompiledShaderPass_Ref;
class MXProjectData_Core_Raw_Material;
class MXProjectData_Core_Raw_MaterialPassBinding;
class MXProjectData_Core_Raw_Mesh;
class MXProjectData_Core_Raw_RenderPass;
class MXProjectData_Core_Raw_RenderShapeMesh;

// Registered objects by name: null when the name or the type is not known.
MXCompiledShaderPass_Ref* MXFindShaderPassRef(const char* name);

// Base of the two binding actions: keeps copies of every material's bindings for Undo.
class MXNativeAction_Mesh_ShaderBindingBase : public MXReflectedObjectAction
{
public:
    ~MXNativeAction_Mesh_ShaderBindingBase() override;

    const char* GetDescription() const override { return m_strDescription.c_str(); }
    void Undo() override;
    void GetAffectedObjects(std::vector<void*>& out) override;
    void GetRelatedObjects(std::vector<void*>& out) override;
    bool QueryClassFlag() const override { return false; }
    void GetChangedEntries(std::vector<tChangedEntry>& out) override;

    MXProjectData_Core_Raw_Mesh* GetMesh() const { return m_pMesh; }

protected:
    MXNativeAction_Mesh_ShaderBindingBase(const char* displayName = "",
                                          MXProjectData_Core_Raw_Mesh* mesh = nullptr);
    // Copies the bindings of every material of the mesh (dropping copies of an earlier Do).
    void KeepBindings();

    std::string m_strDescription;
    MXProjectData_Core_Raw_Mesh* m_pMesh;

private:
    struct tKept
    {
        MXProjectData_Core_Raw_Material* m_pMaterial;
        std::vector<MXProjectData_Core_Raw_MaterialPassBinding*> m_apBindings; // owned copies
    };
    void DropKept();
    std::vector<tKept> m_aKept;
};

class MXNativeAction_Mesh_OverrideShaderBinding final : public MXNativeAction_Mesh_ShaderBindingBase
{
    MX_DECLARE_TYPE(MXNativeAction_Mesh_OverrideShaderBinding)

    MXNativeAction_Mesh_OverrideShaderBinding() = default;
    // Draws the mesh's materials in the target pass with the shader, and no longer in the source pass.
    MXNativeAction_Mesh_OverrideShaderBinding(const char* displayName, MXProjectData_Core_Raw_Mesh* mesh,
                                              MXCompiledShaderPass_Ref* shader,
                                              MXProjectData_Core_Raw_RenderPass* targetPass,
                                              MXProjectData_Core_Raw_RenderPass* sourcePass);
    void Do() override;

    MXCompiledShaderPass_Ref* GetShader() const { return m_pShader; }
    MXProjectData_Core_Raw_RenderPass* GetTargetPass() const { return m_pTargetPass; }
    MXProjectData_Core_Raw_RenderPass* GetSourcePass() const { return m_pSourcePass; }

private:
    MXCompiledShaderPass_Ref* m_pShader = nullptr;
    MXProjectData_Core_Raw_RenderPass* m_pTargetPass = nullptr;
    MXProjectData_Core_Raw_RenderPass* m_pSourcePass = nullptr;
};

class MXNativeAction_Mesh_RevertShaderBinding final : public MXNativeAction_Mesh_ShaderBindingBase
{
    MX_DECLARE_TYPE(MXNativeAction_Mesh_RevertShaderBinding)

    MXNativeAction_Mesh_RevertShaderBinding() = default;
    // Removes every binding of either pass, so the materials draw with the passes' defaults again.
    MXNativeAction_Mesh_RevertShaderBinding(const char* displayName, MXProjectData_Core_Raw_Mesh* mesh,
                                            MXProjectData_Core_Raw_RenderPass* firstPass,
                                            MXProjectData_Core_Raw_RenderPass* secondPass);
    void Do() override;

private:
    MXProjectData_Core_Raw_RenderPass* m_pFirstPass = nullptr;
    MXProjectData_Core_Raw_RenderPass* m_pSecondPass = nullptr;
};

class MXNativeAction_Mesh_SetMeshDecalBindings final : public MXReflectedObjectAction
{
    MX_DECLARE_TYPE(MXNativeAction_Mesh_SetMeshDecalBindings)

    MXNativeAction_Mesh_SetMeshDecalBindings() = default;
    // Looks up the door shaders and the two decal materials it will use.
    MXNativeAction_Mesh_SetMeshDecalBindings(const char* displayName, MXProjectData_Core_Raw_Mesh* mesh);
    ~MXNativeAction_Mesh_SetMeshDecalBindings() override;

    const char* GetDescription() const override { return m_strDescription.c_str(); }
    // Only on a mesh with at least three materials: keeps the first three, adds the decal copies and
    // replaces the mesh's render shape by one of decal layers.
    void Do() override;
    void Undo() override;
    void GetAffectedObjects(std::vector<void*>& out) override;
    void GetRelatedObjects(std::vector<void*>& out) override;
    bool QueryClassFlag() const override { return false; }
    void GetChangedEntries(std::vector<tChangedEntry>& out) override;

private:
    std::string m_strDescription;
    MXProjectData_Core_Raw_Mesh* m_pMesh = nullptr;
    MXCompiledShaderPass_Ref* m_pShaderAlphaTest = nullptr;
    MXCompiledShaderPass_Ref* m_pShaderAlpha = nullptr;
    MXProjectData_Core_Raw_Material* m_pStencilTag = nullptr;
    MXProjectData_Core_Raw_Material* m_pCull = nullptr;

    // While done: the shape and materials Do took out of the mesh (owned here), and the copies it added.
    bool m_bDone = false;
    MXProjectData_Core_Raw_RenderShapeMesh* m_pOldShape = nullptr;
    std::vector<MXProjectData_Core_Raw_Material*> m_apRemoved;
    std::vector<MXProjectData_Core_Raw_Material*> m_apAdded;
};
