// The paths mover actor codes follow: nodes with their own transform and travel speed, under a root
// transform the path owns until a mover hands it another.
#pragma once

#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXArray.h"
#include "codelib/GHReflection.h"

#include <string>

class MXProjectData_Core_Raw_MXObjectTransform;

// Content-editor pawns are not drawn by the running game, so the node's callback draws nothing.
class GHProjectData_PathNode : public MXXRefObject<GHProjectData_PathNode>, public MXEditorPawnCallback
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_PathNode)
    GHProjectData_PathNode();
    GHProjectData_PathNode(const GHProjectData_PathNode&) = delete;
    GHProjectData_PathNode& operator=(const GHProjectData_PathNode&) = delete;
    ~GHProjectData_PathNode() override;

    void DrawEditorPawn(MXProjectData_Core_Raw_EditorPawn*, uint32_t) override {}

    std::string m_strName;
    MXProjectData_Core_Raw_MXObjectTransform* m_pTransform; // owned
    float m_fSpeed = 300.0f;                                // speed toward this node
};

// A path owned by its mover. Not an XRef object: lists are only ever owned, never referred to by key.
class GHProjectData_PathNodes
{
public:
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_PathNodes)
    GHProjectData_PathNodes();
    GHProjectData_PathNodes(const GHProjectData_PathNodes&) = delete;
    GHProjectData_PathNodes& operator=(const GHProjectData_PathNodes&) = delete;
    virtual ~GHProjectData_PathNodes();

    // Takes `transform` as the root without owning it (the old root goes if it was ours) and parents
    // every node's transform to it.
    void SetTransform(MXProjectData_Core_Raw_MXObjectTransform* transform);

    MXProjectData_Core_Raw_MXObjectTransform* m_pTransform;
    MXArray<GHProjectData_PathNode*> m_apNodes; // owned, in travel order
    bool m_bOwnsTransform = true;               // run time, never declared
};
