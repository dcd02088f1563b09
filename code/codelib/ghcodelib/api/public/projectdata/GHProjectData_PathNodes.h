// Movement paths of the mover: nodes (a transform and a speed) under one parent transform. In the editor
// each node shows a cube through its pawn; in the game nodes have no pawns.
#pragma once

#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXArray.h"
#include "codelib/GHReflection.h"

#include <cstdint>
#include <string>

class MXProjectData_Core_Raw_EditorPawn;
class MXProjectData_Core_Raw_MXObjectTransform;
class MXProjectData_Core_Raw_RenderShapeMesh;

class GHProjectData_PathNode : public MXXRefObject<GHProjectData_PathNode>, public MXEditorPawnCallback
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_PathNode)
    GHProjectData_PathNode();
    GHProjectData_PathNode(const GHProjectData_PathNode&) = delete;
    GHProjectData_PathNode& operator=(const GHProjectData_PathNode&) = delete;
    ~GHProjectData_PathNode() override;

    // Rebuilds the editor pawn; none unless the game runs hosted by the editor.
    void CreateEditorPawn();
    // Points the pawn at the node's transform and recomputes it, finding the cube mesh when still missing.
    void UpdateEditorPawn(MXProjectData_Core_Raw_EditorPawn* pawn);
    MXProjectData_Core_Raw_EditorPawn* GetEditorPawn() const { return m_pEditorPawn; }
    void DrawEditorPawn(MXProjectData_Core_Raw_EditorPawn* pawn, uint32_t) override { UpdateEditorPawn(pawn); }

    std::string m_strName;
    MXProjectData_Core_Raw_MXObjectTransform* m_pTransform = nullptr; // owned
    float m_fSpeed = 300.0f;

private:
    MXProjectData_Core_Raw_RenderShapeMesh* m_pCubeMesh = nullptr; // run-time cache, not owned
    MXProjectData_Core_Raw_EditorPawn* m_pEditorPawn = nullptr;    // owned, editor only
};

class GHProjectData_PathNodes
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_PathNodes)
    GHProjectData_PathNodes();
    GHProjectData_PathNodes(const GHProjectData_PathNodes&) = delete;
    GHProjectData_PathNodes& operator=(const GHProjectData_PathNodes&) = delete;
    virtual ~GHProjectData_PathNodes();

    // Makes `transform` (not owned, may be null) the parent of every node and recomputes the nodes. The
    // path's own transform is deleted the first time; later calls delete nothing.
    void SetTransform(MXProjectData_Core_Raw_MXObjectTransform* transform);
    // Re-parents and recomputes the nodes and shows their pawns in that view only (none when disabled).
    void SetTransformForView(bool enabled, uint32_t viewIndex);
    bool OwnsTransform() const { return m_bOwnsTransform; }

    MXProjectData_Core_Raw_MXObjectTransform* m_pTransform = nullptr; // owned while m_bOwnsTransform
    MXArray<GHProjectData_PathNode*> m_apNodes;                       // owned, in path order

private:
    void ParentNodes();
    bool m_bOwnsTransform = true; // run-time only
};
